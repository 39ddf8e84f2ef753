/*
 * Turns an actor into a spawn point that can be listed, saved and referred to by a persistent
 * identity. On the server, the component sets up its provider and state at begin play, binds its
 * identity, adds an entry to the game state's registry and then publishes the reference. Later
 * edits change both the component's own state and its registry entry. Clients receive state and
 * identity by replication and bind them locally. A restored level or a loaded record starts
 * registration over, because the identity may have changed.
 */
#include "RZ_SpawnPointComponent.h"

#include "Components/SceneComponent.h"
#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "Kismet/GameplayStatics.h"
#include "RZPlayerStartLog.h"
#include "RZ_ReferenceSubsystem.h"
#include "RZ_RestoreBarrierSubsystem.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SpawnPointRegistryComponent.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// The base class registers the event itself, so finding the function proves nothing. Only a
// function owned by another class counts as an implementation, and purely native classes are ruled
// out beforehand.
bool ProviderImplementsScriptEvent(const UObject& Object)
{
    const UClass* Class = Object.GetClass();
    if (!Class || (Class->IsNative() && !Class->HasAnyClassFlags(CLASS_CompiledFromBlueprint))) return false;
    const UFunction* Function = Class->FindFunctionByName(FName(TEXT("K2_OnGetSpawnPoint")));
    return Function && Function->GetOwnerClass() != URZ_SpawnPointProvider::StaticClass();
}

// Falls back to the origin when there is no actor or no root component.
FVector SpawnPointActorLocation(const AActor* Actor)
{
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

FString OwnerNameOf(const UActorComponent& Component)
{
    const AActor* Owner = Component.GetOwner();
    return Owner ? Owner->GetName() : FString(TEXT("None"));
}

URZ_RestoreBarrierSubsystem* RestoreBarrierOf(const UWorld* World)
{
    return World ? World->GetSubsystem<URZ_RestoreBarrierSubsystem>() : nullptr;
}

// Levels whose saved state is not tracked by a barrier are ready.
bool IsOwnerLevelReady(const AActor* Owner)
{
    // A null owner also ends up with no barrier and so counts as ready; callers that need an owner
    // must check for it themselves.
    const URZ_RestoreBarrierSubsystem* Barrier = Owner ? RestoreBarrierOf(Owner->GetWorld()) : nullptr;
    return !Barrier || Barrier->IsReady(Owner->GetLevel());
}
}

// ---------------------------------------------------------------------------------------------
// Provider

URZ_SpawnPointProvider::URZ_SpawnPointProvider()
{
    // Looked up once per instance, so that GetSpawnPoint does not search the class on each call.
    bImplementsOnGetSpawnPoint = ProviderImplementsScriptEvent(*this);
}

AActor* URZ_SpawnPointProvider::GetSpawnPoint() const
{
    if (bImplementsOnGetSpawnPoint)
    {
        // Event dispatch needs a non-const object, although the event is declared const.
        return ProcessEventWithArgs<AActor*>(const_cast<URZ_SpawnPointProvider*>(this), FName(TEXT("K2_OnGetSpawnPoint")));
    }
    // Without a script event the spawn point is the actor that carries the component. The
    // component is null if it is already gone.
    const URZ_SpawnPointComponent* Component = SpawnPointComponent.Get();
    return Component ? Component->GetOwner() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Component

URZ_SpawnPointComponent::URZ_SpawnPointComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
    SetIsReplicatedByDefault(true);
    SpawnPointProviderClass = URZ_SpawnPointProvider::StaticClass();
}

bool URZ_SpawnPointComponent::HasAuthority() const
{
    const AActor* Owner = GetOwner();
    return Owner && Owner->HasAuthority();
}

// The registry lives on the game state, so it can be null while no game state exists. Callers
// treat that as nothing to update.
URZ_SpawnPointRegistryComponent* URZ_SpawnPointComponent::GetSpawnPointRegistry() const
{
    const UWorld* World = GetWorld();
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    return GameState ? GameState->FindComponentByClass<URZ_SpawnPointRegistryComponent>() : nullptr;
}

void URZ_SpawnPointComponent::BeginPlay()
{
    Super::BeginPlay();
    // Must come before InitializeState, which asks the provider for the location, and before
    // AddSpawnPoint, which refuses to run without a provider.
    InitializeSpawnPointProvider();
    if (!HasAuthority())
    {
        // Clients do not register. The replicated values may have arrived before begin play, when
        // RefreshClientBinding still turned them away, so it is tried again here.
        RefreshClientBinding();
        return;
    }
    if (URZ_RestoreBarrierSubsystem* Barrier = RestoreBarrierOf(GetWorld()))
    {
        // If the level is still being restored, AddSpawnPoint below gives up, and this event is
        // what registers the spawn point later. EndPlay removes the handler.
        Barrier->OnLevelRestored.AddUObject(this, &URZ_SpawnPointComponent::HandleLevelRestored);
    }
    // A state that came from a save is already marked initialized and must not be overwritten with
    // defaults.
    if (!SpawnPointState.bInitialized) InitializeState();
    if (DefaultSpawnPointTag.IsValid()) AddSpawnPoint();
}

void URZ_SpawnPointComponent::InitializeSpawnPointProvider()
{
    UClass* ProviderClass = SpawnPointProviderClass.Get();
    // Without a usable class the instance stays unset, so the component exists but AddSpawnPoint
    // will not register it.
    if (!ProviderClass || !ProviderClass->IsChildOf(URZ_SpawnPointProvider::StaticClass()))
    {
        UE_LOG(LogRZPlayerStart, Warning,
               TEXT("InitializeSpawnPointProvider: SpawnPointProviderClass is not set on %s. Cannot initialize SpawnPointProvider."),
               *OwnerNameOf(*this));
        return;
    }
    SpawnPointProviderInstance = NewObject<URZ_SpawnPointProvider>(this, ProviderClass);
    SpawnPointProviderInstance->SpawnPointComponent = this;
}

void URZ_SpawnPointComponent::InitializeState()
{
    const URZ_SpawnPointPrimaryDataAsset* DataAsset = URZ_SpawnPointBlueprintFunctionLibrary::GetSpawnPointDataAsset(DefaultSpawnPointTag);
    // -1 means no limit: ConsumeSpawnPointCharge only lowers positive counts, and
    // IsAvailableForIdentity rejects only 0. An asset with a respawn amount of 3 allows three
    // uses.
    SpawnPointState.Charges = DataAsset && DataAsset->HasRespawnAmount ? DataAsset->RespawnAmount : -1;
    SpawnPointState.Location = SpawnPointActorLocation(GetSpawnPoint());
    SpawnPointState.Name = FText::GetEmpty();
    SpawnPointState.Owner = nullptr;
    SpawnPointState.bInitialized = true;
}

// Null until begin play has created the provider, or if its class was not usable.
AActor* URZ_SpawnPointComponent::GetSpawnPoint() const
{
    const URZ_SpawnPointProvider* Provider = SpawnPointProviderInstance.Get();
    return IsValid(Provider) ? Provider->GetSpawnPoint() : nullptr;
}

// Registers at most once and may be called at any time: it returns quietly until every condition
// holds. The order is bind, list, publish, so the reference becomes available only once the entry
// is in place.
void URZ_SpawnPointComponent::AddSpawnPoint()
{
    if (bIsRegisteredSpawnPoint || !HasAuthority() || !HasBegunPlay() || !SpawnPointState.bInitialized || !DefaultSpawnPointTag.IsValid()) return;
    // A level still being restored could yet change the saved GUID and state, so registration
    // waits for HandleLevelRestored.
    if (!IsValid(SpawnPointProviderInstance.Get()) || !IsOwnerLevelReady(GetOwner())) return;
    URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(this);
    if (!References) return;

    // The identity is the component's save GUID, which lets a reference find the spawn point again
    // after a load.
    Binding = References->BeginSavedBinding(this);
    if (!Binding.Id.IsValid()) return;
    // This property is replicated, and clients bind the same identity from it.
    PersistentReference.Id = Binding.Id;

    FRZ_SpawnPointEntry Entry;
    Entry.SpawnPointTag = DefaultSpawnPointTag;
    // The entry holds its own copy of the state. Every later change therefore has to go through
    // UpdateRegistryEntry as well.
    Entry.SpawnPointState = SpawnPointState;
    Entry.PersistentReference = PersistentReference;
    Entry.ActorClass = GetOwner()->GetClass();
    Entry.Map = FName(UGameplayStatics::GetCurrentLevelName(this, true));
    // Set before the broadcast, so a listener that calls AddSpawnPoint again returns at the first
    // check.
    bIsRegisteredSpawnPoint = true;

    if (URZ_SpawnPointRegistryComponent* Registry = GetSpawnPointRegistry())
    {
        Registry->GetMutableList().AddOrUpdateEntry(Entry);
        // Follows the list change and comes before the broadcast, so listeners hear of the entry
        // after the observations have been refreshed.
        Registry->RefreshReferenceObservations();
        Registry->BroadcastSpawnPointListUpdated();
    }
    // A listener of the list may have ended the binding meanwhile; a spawn point whose reference
    // cannot become available must not stay listed as registered.
    if (!References->Publish(Binding)) RollBackRegistration();
}

// Undoes what AddSpawnPoint did after binding. The flag and the binding are cleared, so a later
// call can try again from the start.
void URZ_SpawnPointComponent::RollBackRegistration()
{
    UE_LOG(LogRZPlayerStart, Warning, TEXT("AddSpawnPoint: the persistent reference of %s could not be published; the spawn point stays unregistered."),
           *OwnerNameOf(*this));
    if (URZ_SpawnPointRegistryComponent* Registry = GetSpawnPointRegistry()) Registry->RemoveSpawnPointEntry(this);
    if (URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(this)) References->Withdraw(Binding);
    bIsRegisteredSpawnPoint = false;
    Binding = FRZ_ReferenceBinding();
}

// True only if the identity resolves to this very component under the generation it was bound
// with. If Binding holds generation 1 and the registry has moved on to 2, the component no longer
// speaks for the identity.
bool URZ_SpawnPointComponent::IsReferenceCurrent() const
{
    const URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(this);
    if (!References) return false;
    // Only the server checks the level, since clients merely follow what was replicated to them.
    if (HasAuthority() && !IsOwnerLevelReady(GetOwner())) return false;
    const FRZ_ReferenceResolution Resolution = References->Resolve(PersistentReference.Id, URZ_SpawnPointComponent::StaticClass(), nullptr);
    return Resolution.Object == this && Resolution.Generation == Binding.Generation;
}

bool URZ_SpawnPointComponent::IsAvailableForIdentity(URZ_SpawnPointOwner* Identity) const
{
    const AActor* Owner = GetOwner();
    // Only a count of exactly 0 is used up; -1 passes.
    if (!IsValid(Owner) || Owner->IsActorBeingDestroyed() || SpawnPointState.Charges == 0 || !IsReferenceCurrent()) return false;
    const URZ_SpawnPointOwner* CurrentOwner = SpawnPointState.Owner.Get();
    // A spawn point without an owner is open to everyone, even to a null Identity. Once owned, it
    // is open to that owner alone.
    if (!IsValid(CurrentOwner)) return true;
    return IsValid(Identity) && Identity == CurrentOwner;
}

// Applies one edit to this component's registry entry. The entry must be marked dirty after the
// edit, or the replicated list would not send the change. Listeners are told even if no entry was
// found, but not if there is no registry.
template <typename FEdit>
void URZ_SpawnPointComponent::UpdateRegistryEntry(FEdit&& Edit)
{
    URZ_SpawnPointRegistryComponent* Registry = GetSpawnPointRegistry();
    if (!Registry) return;
    if (FRZ_SpawnPointEntry* Entry = Registry->GetMutableList().FindEntry(this))
    {
        Edit(*Entry);
        Registry->GetMutableList().MarkItemDirty(*Entry);
    }
    Registry->BroadcastSpawnPointListUpdated();
}

void URZ_SpawnPointComponent::ConsumeSpawnPointCharge()
{
    if (!HasAuthority() || !IsReferenceCurrent()) return;
    // Leaves 0 and negative counts alone, so an unlimited -1 stays -1 and a used-up spawn point
    // does not turn into an unlimited one.
    auto UseOne = [](int32& Charges) {
        if (Charges > 0) --Charges;
    };
    UseOne(SpawnPointState.Charges);
    // Component and entry hold separate counts, so each is lowered by one: 3 becomes 2 in both.
    UpdateRegistryEntry([&](FRZ_SpawnPointEntry& Entry) { UseOne(Entry.SpawnPointState.Charges); });
    OnStateChanged.Broadcast();
}

void URZ_SpawnPointComponent::SetSpawnPointName(const FText& NewName)
{
    if (!HasAuthority()) return;
    SpawnPointState.Name = NewName;
    // While unregistered, only the component's state changes; AddSpawnPoint copies it into the
    // entry later.
    if (IsReferenceCurrent()) UpdateRegistryEntry([&](FRZ_SpawnPointEntry& Entry) { Entry.SpawnPointState.Name = NewName; });
    OnStateChanged.Broadcast();
}

// Null is accepted and clears the owner. The result says whether the component took the change,
// not whether a registry entry was updated.
bool URZ_SpawnPointComponent::SetSpawnPointOwner(URZ_SpawnPointOwner* NewOwner)
{
    const AActor* Owner = GetOwner();
    if (!HasAuthority() || !HasBegunPlay() || !Owner || Owner->IsActorBeingDestroyed()) return false;
    // An owner from another world is refused before anything has been changed.
    if (IsValid(NewOwner) && NewOwner->GetWorld() != GetWorld()) return false;
    SpawnPointState.Owner = NewOwner;
    if (IsReferenceCurrent()) UpdateRegistryEntry([&](FRZ_SpawnPointEntry& Entry) { Entry.SpawnPointState.Owner = NewOwner; });
    OnStateChanged.Broadcast();
    return true;
}

// The caller cannot assign a new identity here: Reference must equal the one already held. What
// can really change is the entry's map name.
bool URZ_SpawnPointComponent::PublishPersistentReference(const FGuid& Reference, FName Map)
{
    if (!HasAuthority() || !Reference.IsValid() || Map.IsNone() || !IsReferenceCurrent() || Reference != PersistentReference.Id) return false;
    UpdateRegistryEntry([&](FRZ_SpawnPointEntry& Entry) {
        Entry.Map = Map;
        Entry.PersistentReference = PersistentReference;
    });
    return true;
}

// Takes the spawn point off the list but keeps its identity usable. Binding is deliberately left
// set: a withdrawn binding is still current, and EndPlay needs it for RemovePermanently.
void URZ_SpawnPointComponent::RemoveSpawnPoint()
{
    URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(this);
    // If another binding has taken over the identity, the entry is no longer this component's to
    // remove.
    if (!HasAuthority() || !bIsRegisteredSpawnPoint || !References || !References->IsBindingCurrent(Binding)) return;
    if (URZ_SpawnPointRegistryComponent* Registry = GetSpawnPointRegistry()) Registry->RemoveSpawnPointEntry(this);
    References->Withdraw(Binding);
    bIsRegisteredSpawnPoint = false;
}

void URZ_SpawnPointComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    UWorld* World = GetWorld();
    if (World)
    {
        if (URZ_RestoreBarrierSubsystem* Barrier = RestoreBarrierOf(World)) Barrier->OnLevelRestored.RemoveAll(this);
        if (URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(this))
        {
            const AActor* Owner = GetOwner();
            // Only destruction on the server ends the identity for good. When a level is merely
            // unloaded, the reference is withdrawn and the registry entry is left alone, so the
            // spawn point can return under the same identity.
            if (IsValid(Owner) && Owner->HasAuthority() && EndPlayReason == EEndPlayReason::Destroyed)
            {
                // Comes before the permanent removal, because RemoveSpawnPoint acts only while the
                // binding is current and would otherwise leave the entry listed.
                RemoveSpawnPoint();
                References->RemovePermanently(Binding);
            }
            // Covers unloading and clients. After a permanent removal the binding is no longer
            // current and this changes nothing.
            References->Withdraw(Binding);
        }
    }
    bIsRegisteredSpawnPoint = false;
    Binding = FRZ_ReferenceBinding();
    Super::EndPlay(EndPlayReason);
}

void URZ_SpawnPointComponent::HandleLevelRestored(ULevel* Level)
{
    const AActor* Owner = GetOwner();
    // The barrier reports every restored level, so the others are ignored.
    if (!Owner || Level != Owner->GetLevel()) return;
    ReregisterSpawnPoint();
}

// Starts registration over after a load. It also serves a component that was never registered, for
// which it amounts to a first attempt.
void URZ_SpawnPointComponent::ReregisterSpawnPoint()
{
    URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(this);
    URZ_SaveSubsystem* Save = URZ_SaveSubsystem::Get();
    // A load may have given the component another GUID. The entry under the old identity must then
    // go, as the new one would be listed beside it. With an unchanged GUID the entry stays and
    // AddSpawnPoint updates it.
    if (bIsRegisteredSpawnPoint && Save && References && PersistentReference.Id != Save->FindOrAddGuidByObject(this) && References->IsBindingCurrent(Binding))
    {
        if (URZ_SpawnPointRegistryComponent* Registry = GetSpawnPointRegistry()) Registry->RemoveSpawnPointEntry(this);
    }
    // Withdrawing first makes the next binding of the same component a new generation.
    if (References) References->Withdraw(Binding);
    // AddSpawnPoint returns at once while this flag is set, so it has to be cleared first.
    bIsRegisteredSpawnPoint = false;
    Binding = FRZ_ReferenceBinding();
    AddSpawnPoint();
    // Sent even if registration did not succeed, because the loaded state itself may differ.
    OnStateChanged.Broadcast();
}

// State and identity are separate replicated properties and can arrive in either order, before or
// after begin play. Each of these events calls this method, and only the call that finds
// everything present binds.
void URZ_SpawnPointComponent::RefreshClientBinding()
{
    const AActor* Owner = GetOwner();
    if (!HasBegunPlay() || !IsValid(Owner) || !GetWorld() || Owner->HasAuthority() || !SpawnPointState.bInitialized || !PersistentReference.Id.IsValid()) return;
    URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(this);
    if (!References) return;
    // Rebinds only when the identity differs; the old one is withdrawn first so that it stops
    // leading here. With the same identity only Publish is repeated, which changes nothing if it
    // is already published.
    if (Binding.Id != PersistentReference.Id)
    {
        References->Withdraw(Binding);
        Binding = References->BeginBinding(this, PersistentReference);
    }
    References->Publish(Binding);
}

void URZ_SpawnPointComponent::OnRep_SpawnPointState()
{
    RefreshClientBinding();
    OnStateChanged.Broadcast();
}

void URZ_SpawnPointComponent::OnRep_PersistentReference()
{
    RefreshClientBinding();
    OnStateChanged.Broadcast();
}

// ---------------------------------------------------------------------------------------------
// Provider actor, library, save handler

ARZ_SpawnPointProviderActor::ARZ_SpawnPointProviderActor()
{
    PrimaryActorTick.bCanEverTick = false;
    // Its spawn point's state and identity reach every player.
    bReplicates = true;
    // The root gives the provider actor a location, which InitializeState reads for the spawn
    // point.
    Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    RootComponent = Root;
    SpawnPointComponent = CreateDefaultSubobject<URZ_SpawnPointComponent>(TEXT("SpawnPointComponent"));
}

// Searches the asset manager's spawn point assets and returns the first one with exactly this tag.
// Null if the manager does not exist yet or nothing matches.
URZ_SpawnPointPrimaryDataAsset* URZ_SpawnPointBlueprintFunctionLibrary::GetSpawnPointDataAsset(FGameplayTag SpawnPointTag)
{
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    if (!Manager) return nullptr;
    // Taken from the default object, so the type stays the one that GetPrimaryAssetId reports.
    const FPrimaryAssetType Type = GetDefault<URZ_SpawnPointPrimaryDataAsset>()->GetPrimaryAssetId().PrimaryAssetType;
    TArray<FPrimaryAssetId> Ids;
    Manager->GetPrimaryAssetIdList(Type, Ids);
    for (const FPrimaryAssetId& Id : Ids)
    {
        // Returns only assets already in memory; one that is known but not loaded is skipped and
        // does not match.
        URZ_SpawnPointPrimaryDataAsset* Asset = Manager->GetPrimaryAssetObject<URZ_SpawnPointPrimaryDataAsset>(Id);
        if (IsValid(Asset) && Asset->SpawnPointTag == SpawnPointTag) return Asset;
    }
    return nullptr;
}

// Any status other than Available gives null, so an entry whose level is unloaded can be listed
// without leading to a component.
URZ_SpawnPointComponent* URZ_SpawnPointBlueprintFunctionLibrary::ResolveEntry(UObject* WorldContextObject, const FRZ_SpawnPointEntry& Entry)
{
    const URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(WorldContextObject);
    if (!References) return nullptr;
    const FRZ_ReferenceResolution Resolution = References->Resolve(Entry.GetIdentity(), URZ_SpawnPointComponent::StaticClass(), nullptr);
    return Resolution.Status == ERZ_ReferenceStatus::Available ? Cast<URZ_SpawnPointComponent>(Resolution.Object) : nullptr;
}

FGuid URZ_SpawnPointBlueprintFunctionLibrary::GetEntryReferenceIdentity(const FRZ_SpawnPointEntry& Entry)
{
    return Entry.GetIdentity();
}

void URZ_SpawnPointComponent_SaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnLoaded(Object, Record);
    // Runs after the base handler, so that registration copies the loaded state into the registry
    // entry and not the earlier one.
    if (URZ_SpawnPointComponent* SpawnPoint = Cast<URZ_SpawnPointComponent>(Object)) SpawnPoint->ReregisterSpawnPoint();
}

// ---------------------------------------------------------------------------------------------
// Reflection

const FPrimaryAssetType URZ_SpawnPointPrimaryDataAsset::SpawnPointAssetType(TEXT("SpawnPoint"));

FPrimaryAssetId URZ_SpawnPointPrimaryDataAsset::GetPrimaryAssetId() const
{
    // The name part is the asset's own object name, so two assets of this type need different
    // names to be told apart.
    return FPrimaryAssetId(SpawnPointAssetType, GetFName());
}

IMPLEMENT_CLASS(URZ_SpawnPointOwner).Abstract();

// bInitialized is saved with the rest, which is how BeginPlay recognizes a loaded state and keeps
// its charges, name and owner.
IMPLEMENT_STRUCT(FRZ_SpawnPointState)
    .Property("Charges", &ThisStruct::Charges, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Name", &ThisStruct::Name, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Location", &ThisStruct::Location, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Owner", &ThisStruct::Owner, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("bInitialized", &ThisStruct::bInitialized, CPF_SaveGame);

IMPLEMENT_CLASS(URZ_SpawnPointPrimaryDataAsset)
    .Property("SpawnPointTag", &ThisClass::SpawnPointTag, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("HasRespawnAmount", &ThisClass::HasRespawnAmount, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("RespawnAmount", &ThisClass::RespawnAmount, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("DisplayName", &ThisClass::DisplayName, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Thumbnail", &ThisClass::Thumbnail, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(URZ_SpawnPointProvider)
    .Property("SpawnPointComponent", &ThisClass::SpawnPointComponent, CPF_Transient | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Function("GetSpawnPoint", &ThisClass::GetSpawnPoint, FUNC_BlueprintCallable | FUNC_Const)
    .Event("K2_OnGetSpawnPoint", &ThisClass::K2_OnGetSpawnPoint, FUNC_BlueprintEvent | FUNC_Const);

// SpawnPointState is both saved and replicated. PersistentReference is replicated but transient,
// since AddSpawnPoint derives it again from the save GUID. Each has its own notification, and both
// lead to RefreshClientBinding.
IMPLEMENT_CLASS(URZ_SpawnPointComponent)
    .Property("OnStateChanged", &ThisClass::OnStateChanged, CPF_BlueprintAssignable | CPF_BlueprintVisible)
    .Property("DefaultSpawnPointTag", &ThisClass::DefaultSpawnPointTag, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SpawnPointProviderClass", &ThisClass::SpawnPointProviderClass, CPF_Edit)
    .Property("SpawnPointProviderInstance", &ThisClass::SpawnPointProviderInstance, CPF_Transient)
    .Property("SpawnPointState", &ThisClass::SpawnPointState, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated(COND_None, &ThisClass::OnRep_SpawnPointState, TEXT("OnRep_SpawnPointState"))
    .Property("PersistentReference", &ThisClass::PersistentReference, CPF_Transient | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated(COND_None, &ThisClass::OnRep_PersistentReference, TEXT("OnRep_PersistentReference"))
    .Function("AddSpawnPoint", &ThisClass::AddSpawnPoint, FUNC_BlueprintCallable)
    .Function("RemoveSpawnPoint", &ThisClass::RemoveSpawnPoint, FUNC_BlueprintCallable)
    .Function("ConsumeSpawnPointCharge", &ThisClass::ConsumeSpawnPointCharge, FUNC_BlueprintCallable)
    .Function("SetSpawnPointName", &ThisClass::SetSpawnPointName, FUNC_BlueprintCallable, {"NewName"})
    .Function("SetSpawnPointOwner", &ThisClass::SetSpawnPointOwner, FUNC_BlueprintCallable, {"NewOwner"})
    .Function("PublishPersistentReference", &ThisClass::PublishPersistentReference, FUNC_BlueprintCallable, {"Reference", "Map"})
    .Function("IsAvailableForIdentity", &ThisClass::IsAvailableForIdentity, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Identity"})
    .Function("IsRegisteredSpawnPoint", &ThisClass::IsRegisteredSpawnPoint, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSpawnPointOwner", &ThisClass::GetSpawnPointOwner, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSpawnPointTag", &ThisClass::GetSpawnPointTag, FUNC_BlueprintCallable)
    .Function("GetReferenceIdentity", &ThisClass::GetReferenceIdentity, FUNC_BlueprintCallable)
    .Function("GetSpawnPoint", &ThisClass::GetSpawnPoint, FUNC_BlueprintCallable);

IMPLEMENT_CLASS(ARZ_SpawnPointProviderActor)
    .Property("Root", &ThisClass::Root, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SpawnPointComponent", &ThisClass::SpawnPointComponent, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(URZ_SpawnPointBlueprintFunctionLibrary)
    .Function("GetSpawnPointDataAsset", &ThisClass::GetSpawnPointDataAsset, FUNC_Static | FUNC_BlueprintCallable, {"SpawnPointTag"})
    .Function("ResolveEntry", &ThisClass::ResolveEntry, FUNC_Static | FUNC_BlueprintCallable, {"WorldContextObject", "Entry"})
    .Function("GetEntryReferenceIdentity", &ThisClass::GetEntryReferenceIdentity, FUNC_Static | FUNC_BlueprintCallable, {"Entry"});

IMPLEMENT_CLASS(URZ_SpawnPointComponent_SaveLoadHandler);
