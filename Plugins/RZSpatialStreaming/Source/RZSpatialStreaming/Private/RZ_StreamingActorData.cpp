/*
 * Keeps an actor's place while the actor itself comes and goes. Unload writes the actor's
 * properties to JSON bytes, records its transform and destroys it; Load spawns the same class,
 * applies those bytes and binds the new actor. BindActor must have run once before Load can work,
 * since it supplies the class to spawn. The visibility variant keeps the actor alive and only
 * toggles whether it is hidden.
 */
#include "RZ_StreamingActorData.h"

#include "Components/SceneComponent.h"
#include "Dom/JsonObject.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "JsonObjectConverter.h"
#include "RZSpatialStreamingLog.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingComponent.h"
#include "RZ_SpatialStreamingDebugDelegates.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "UObject/UnrealType.h"

#include <cstring>

namespace
{
bool IsLive(const AActor* Actor)
{
    return Actor && IsValid(Actor) && !Actor->IsActorBeingDestroyed();
}
}

// Null leaves OutBytes empty, which Load takes to mean that there is no state to restore.
void URZ_StreamingActorData::SaveActorState(const AActor* InActor, TArray<uint8>& OutBytes)
{
    OutBytes.Reset();
    if (!InActor)
    {
        return;
    }
    UClass* Class = InActor->GetClass();
    TSharedRef<FJsonObject> State = MakeShared<FJsonObject>();
    FJsonObjectConverter::UStructToJsonObject(Class, InActor, State, 0, CPF_Transient);
    // The actor's own components and sub-objects die with it; a respawned actor makes its own, so
    // pointing it at the old ones would leave it holding garbage. Such references, alone or in
    // arrays, are left out.
    auto IsOwnPart = [InActor](const FObjectPropertyBase* Property, const void* Value)
    {
        // A soft reference holds a path rather than a pointer, so it is kept even if it names a
        // part of this actor.
        if (CastField<FSoftObjectProperty>(Property))
        {
            return false;
        }
        const UObject* Target = Property->GetObjectPropertyValue(Value);
        // IsIn follows the whole outer chain, so sub-objects nested inside a component count as
        // well.
        return Target && (Target == InActor || Target->IsIn(InActor));
    };
    for (TFieldIterator<FProperty> It(Class); It; ++It)
    {
        const FProperty* Property = *It;
        const void* Value = Property->ContainerPtrToValuePtr<void>(InActor);
        bool bOwnPart = false;
        if (const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(Property))
        {
            bOwnPart = IsOwnPart(Object, Value);
        }
        else if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
        {
            if (const FObjectPropertyBase* Inner = CastField<FObjectPropertyBase>(Array->Inner))
            {
                const FScriptArrayHelper Helper(Array, Value);
                // One own part is enough to drop the whole array. An array holding one of the
                // actor's components and one foreign actor is not saved at all, and the respawned
                // actor keeps the array it built itself.
                for (int32 Index = 0; Index < Helper.Num() && !bOwnPart; ++Index)
                {
                    bOwnPart = IsOwnPart(Inner, Helper.GetRawPtr(Index));
                }
            }
        }
        if (bOwnPart)
        {
            // The converter writes field names in its standard case, TestMesh as testMesh, so
            // removal has to use the same form to find the field.
            State->RemoveField(FJsonObjectConverter::StandardizeCase(Property->GetName()));
        }
    }
    FString Text;
    FJsonSerializer::Serialize(State, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
    OutBytes.SetNumUninitialized(Text.NumBytes());
    if (Text.NumBytes() > 0)
    {
        std::memcpy(OutBytes.GetData(), *Text, static_cast<size_t>(Text.NumBytes()));
    }
}

// Fields absent from the JSON keep the values the new actor was constructed with. A false result
// may come after some fields were already written.
bool URZ_StreamingActorData::LoadActorState(AActor* InActor, const TArray<uint8>& Bytes)
{
    if (!InActor || Bytes.IsEmpty())
    {
        return false;
    }
    const FString Text(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.Num());
    TSharedPtr<FJsonObject> State;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), State) || !State)
    {
        return false;
    }
    return FJsonObjectConverter::JsonObjectToUStruct(ToSharedRef(State), InActor->GetClass(), InActor, 0, CPF_Transient);
}

void URZ_StreamingActorData::BindActor(AActor* InActor)
{
    // Sent before the fields change, so a listener still sees the previously bound actor on this
    // element.
    if (FRZ_SpatialStreamingDebugDelegates::ComponentListenerCount > 0)
    {
        FRZ_SpatialStreamingDebugDelegates::OnComponentElement.Broadcast(this, InActor);
    }
    Actor = InActor;
    ActorClass = InActor ? InActor->GetClass() : nullptr;
    ReferencedActorClass = ActorClass.Get();
    // Looked up afresh for each actor, as a respawned one has a new component. If there is none,
    // the streamed and unloaded broadcasts do nothing.
    StreamingComponent = InActor ? InActor->FindComponentByClass<URZ_SpatialStreamingComponent>() : nullptr;
}

// On false, OutTransform is left untouched, so Unload keeps the last known Transform.
bool URZ_StreamingActorData::GetCurrentTransform(FTransform& OutTransform) const
{
    const AActor* Live = Actor.Get();
    const USceneComponent* Root = IsLive(Live) ? Live->GetRootComponent() : nullptr;
    if (!Root || !IsValid(Root))
    {
        return false;
    }
    OutTransform = Root->GetComponentTransform();
    return true;
}

void URZ_StreamingActorData::BroadcastUnloaded() const
{
    if (URZ_SpatialStreamingComponent* Component = StreamingComponent.Get())
    {
        Component->OnUnloadedDelegate.Broadcast();
    }
}

void URZ_StreamingActorData::BroadcastStreamed() const
{
    if (URZ_SpatialStreamingComponent* Component = StreamingComponent.Get())
    {
        Component->OnStreamedDelegate.Broadcast();
    }
}

void URZ_StreamingActorData::Unload(URZ_SpatialLoadingSubsystem* Subsystem)
{
    AActor* Live = Actor.Get();
    // An actor that is already gone is only forgotten: nothing is saved and no event is sent.
    if (!IsLive(Live))
    {
        Actor.Reset();
        return;
    }
    // Saved before the broadcast, so changes made by OnUnloadedDelegate handlers are not part of
    // the snapshot.
    SaveActorState(Live, SavedActorData);
    // The actor comes back where it was when it went, not where it was registered.
    FTransform Current;
    if (GetCurrentTransform(Current))
    {
        Transform = Current;
        if (Subsystem)
        {
            Subsystem->OnElementTransformUpdated(this, Current);
        }
    }
    // The component dies with its actor, so listeners have to be told before Destroy. Destroy in
    // turn runs the component's EndPlay, which calls UnregisterElement on the subsystem while this
    // Unload is still in progress.
    BroadcastUnloaded();
    Live->Destroy(false, true);
    Actor.Reset();
}

void URZ_StreamingActorData::Load(URZ_SpatialLoadingSubsystem* Subsystem)
{
    UWorld* World = Subsystem ? Subsystem->GetWorld() : nullptr;
    UClass* Class = ActorClass.Get();
    // The IsLoaded check keeps a repeated call from spawning a second copy of the actor.
    if (!World || !Class || IsLoaded())
    {
        return;
    }
    // Deferred spawning holds back construction scripts and BeginPlay until FinishSpawning, so
    // both see the restored state.
    AActor* Spawned = World->SpawnActorDeferred<AActor>(Class, Transform);
    if (!Spawned)
    {
        UE_LOG(LogRZSpatialStreaming, Warning, TEXT("URZ_StreamingActorData::Load: Could not spawn %s for element %d."), *Class->GetName(),
               Handle.Handle);
        return;
    }
    // A failed restore is only logged; the actor still comes back, with whatever could be applied.
    if (!SavedActorData.IsEmpty() && !LoadActorState(Spawned, SavedActorData))
    {
        UE_LOG(LogRZSpatialStreaming, Warning, TEXT("URZ_StreamingActorData::Load: The saved state of element %d could not be read in full."),
               Handle.Handle);
    }
    // Must precede FinishSpawning, which can run the component's BeginPlay and so call into the
    // subsystem; by then this element already reports itself loaded.
    BindActor(Spawned);
    Spawned->FinishSpawning(Transform);
    BroadcastStreamed();
}

bool URZ_StreamingActorData::IsLoaded() const
{
    return IsLive(Actor.Get());
}

// Drops the references without destroying the actor. With the class gone, a later Load does
// nothing.
void URZ_StreamingActorData::Release(URZ_SpatialLoadingSubsystem* Subsystem)
{
    Actor.Reset();
    ActorClass.Reset();
    ReferencedActorClass = nullptr;
    StreamingComponent.Reset();
}

IMPLEMENT_CLASS(URZ_StreamingActorData)
    .Property("SavedActorData", &ThisClass::SavedActorData, CPF_None)
    .Property("StreamingComponent", &ThisClass::StreamingComponent, CPF_None)
    .Property("ActorClass", &ThisClass::ActorClass, CPF_None)
    .Property("Actor", &ThisClass::Actor, CPF_None)
    .Property("ReferencedActorClass", &ThisClass::ReferencedActorClass, CPF_Transient);

// Nothing is spawned here, so an actor destroyed in the meantime does not come back.
void URZ_VisibilityActorData::Load(URZ_SpatialLoadingSubsystem* Subsystem)
{
    AActor* Live = Actor.Get();
    if (!IsLive(Live))
    {
        return;
    }
    Live->SetActorHiddenInGame(false);
    BroadcastStreamed();
}

void URZ_VisibilityActorData::Unload(URZ_SpatialLoadingSubsystem* Subsystem)
{
    AActor* Live = Actor.Get();
    if (!IsLive(Live))
    {
        return;
    }
    // As in the base class, listeners are told first, while the actor is still visible.
    BroadcastUnloaded();
    Live->SetActorHiddenInGame(true);
}

bool URZ_VisibilityActorData::IsLoaded() const
{
    const AActor* Live = Actor.Get();
    // The hidden flag is the only record of the state, so an actor hidden by other code also
    // counts as unloaded.
    return IsLive(Live) && !Live->IsHidden();
}

IMPLEMENT_CLASS(URZ_VisibilityActorData);
