/*
 * Places one height graph stamp per input point in the voxel stamp component of a target actor.
 * The inputs are forwarded first; then the target is found, the stamps are built from the
 * settings, the point's transform and its metadata, and they are added to the component. The same
 * shared stamp pointers are kept in a managed resource on the source component. Its Release uses
 * them to take out just these stamps and leave the others in place.
 */
#include "Elements/PCGVoxelStampSpawner.h"

#include "Async/TaskGraphInterfaces.h"
#include "EngineUtils.h"
#include "GameFramework/Actor.h"
#include "Metadata/PCGMetadata.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPath.h"
#include "VoxelAssets.h"
#include "VoxelStampComponent.h"

namespace
{
// Needs an existing attribute whose type is exactly T, which ReadOverride ensures by switching on
// the type id first. The result is narrowed to float, so large integers lose precision: 16777217
// becomes 16777216.
template <typename T>
float NumberOf(const UPCGMetadata& Metadata, FName Name, int64 Entry)
{
    return static_cast<float>(Metadata.GetConstTypedAttribute<T>(Name)->GetValueFromItemKey(Entry));
}

// The override an attribute gives for one entry; false when the attribute overrides nothing there.
bool ReadOverride(FPCGContext& Context, const UPCGMetadata& Metadata, FName Name, int64 Entry, FVoxelPinValue& Out)
{
    // The name must come from this metadata's own attribute list, as the lookup result is used
    // directly.
    switch (Metadata.GetConstAttribute(Name)->GetTypeId())
    {
    case EPCGMetadataTypes::Float: Out = FVoxelPinValue::MakeFloat(NumberOf<float>(Metadata, Name, Entry)); return true;
    case EPCGMetadataTypes::Double: Out = FVoxelPinValue::MakeFloat(NumberOf<double>(Metadata, Name, Entry)); return true;
    case EPCGMetadataTypes::Integer32: Out = FVoxelPinValue::MakeFloat(NumberOf<int32>(Metadata, Name, Entry)); return true;
    case EPCGMetadataTypes::Integer64: Out = FVoxelPinValue::MakeFloat(NumberOf<int64>(Metadata, Name, Entry)); return true;
    case EPCGMetadataTypes::Boolean:
        // Booleans are passed on as numbers, 1 for true and 0 for false.
        Out = FVoxelPinValue::MakeFloat(Metadata.GetConstTypedAttribute<bool>(Name)->GetValueFromItemKey(Entry) ? 1.0f : 0.0f);
        return true;
    case EPCGMetadataTypes::SoftObjectPath:
    {
        const FSoftObjectPath Path = Metadata.GetConstTypedAttribute<FSoftObjectPath>(Name)->GetValueFromItemKey(Entry);
        // An empty path means that this point overrides nothing, so it is skipped silently. A path
        // that is set but does not load is reported, once for each point that carries it.
        if (Path.IsNull()) return false;
        UObject* Object = Path.TryLoad();
        if (!Object)
        {
            PCGLog::LogMessage(&Context, ELogVerbosity::Warning,
                               FString::Printf(TEXT("Unable to load '%s' for the stamp parameter '%s'"), *Path.ToString(), *Name.ToString()));
            return false;
        }
        Out = FVoxelPinValue::MakeObject(Object);
        return true;
    }
    // Vectors, strings, names and the other remaining types are skipped without a message, so
    // points may carry attributes meant for other nodes.
    default: return false;
    }
}

// Without a tag the target is the owner of the generating component. With a tag it is the first
// live actor the iteration meets, so if several share the tag, the iteration order decides.
AActor* FindTarget(const FPCGContext& Context, const UPCGVoxelStampSpawnerSettings& Settings)
{
    const UPCGComponent* Component = Context.SourceComponent.Get();
    if (Settings.TargetActorTag.IsNone()) return Component ? Component->GetOwner() : nullptr;
    for (TActorIterator<AActor> It(Context.GetWorld()); It; ++It)
    {
        if (IsValid(*It) && !It->IsActorBeingDestroyed() && It->ActorHasTag(Settings.TargetActorTag)) return *It;
    }
    return nullptr;
}

// Keeps no state of its own; the stamps of a run are collected in the managed resource it creates.
class FPCGVoxelStampSpawnerElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        // Edits a component of the world: game thread only (the scheduler runs elements there).
        check(IsInGameThread());
        const UPCGVoxelStampSpawnerSettings* Settings = Context->GetInputSettings<UPCGVoxelStampSpawnerSettings>();
        const TArray<FPCGTaggedData> Inputs = Context->InputData.GetInputsByPin(PCGPinConstants::DefaultInputLabel());
        // Every input is forwarded before anything can fail, including data that is not points, so
        // a missing target does not cut off the next nodes.
        for (const FPCGTaggedData& Item : Inputs) Context->OutputData.Add(Item.Data, PCGPinConstants::DefaultOutputLabel(), Item.Tags);
        // With no input the target is not looked up, so an idle node logs no error about a missing
        // actor or component.
        if (!Settings || Inputs.IsEmpty()) return true;

        UVoxelInstancedStampComponent* Target = FindTargetComponent(*Context, *Settings);
        if (!Target) return true;
        UPCGManagedVoxelStamps* Managed = NewObject<UPCGManagedVoxelStamps>(Context->SourceComponent.Get());
        Managed->Component = Target;
        for (const FPCGTaggedData& Item : Inputs)
        {
            const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data);
            if (!Points)
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Error, TEXT("Invalid input data"));
                continue;
            }
            for (const FPCGPoint& Point : Points->GetPoints()) Managed->Stamps.Add(MakeStamp(*Context, *Settings, *Target, *Points, Point));
        }
        // Stamps are added after all inputs have been turned into stamps, in the order of inputs
        // and points.
        for (const TSharedPtr<FVoxelStamp>& Stamp : Managed->Stamps) Target->AddStamp(Stamp);
        // An empty record would have nothing to release, so it is not registered.
        if (UPCGComponent* Component = Context->SourceComponent.Get(); Component && !Managed->Stamps.IsEmpty()) Component->AddToManagedResources(Managed);
        return true;
    }

private:
    // Returns null after logging which step failed: no actor, or an actor without the component.
    static UVoxelInstancedStampComponent* FindTargetComponent(FPCGContext& Context, const UPCGVoxelStampSpawnerSettings& Settings)
    {
        AActor* Actor = FindTarget(Context, Settings);
        if (!Actor)
        {
            PCGLog::LogMessage(&Context, ELogVerbosity::Error,
                               Settings.TargetActorTag.IsNone() ? FString(TEXT("No generating actor to place voxel stamps in"))
                                                                : FString::Printf(TEXT("No actor tagged '%s' to place voxel stamps in"),
                                                                                  *Settings.TargetActorTag.ToString()));
            return nullptr;
        }
        // If the actor has several such components, just the one returned by this search receives
        // stamps.
        UVoxelInstancedStampComponent* Component = Actor->FindComponentByClass<UVoxelInstancedStampComponent>();
        if (!IsValid(Component))
        {
            PCGLog::LogMessage(&Context, ELogVerbosity::Error,
                               FString::Printf(TEXT("'%s' has no voxel instanced stamp component"), *Actor->GetName()));
            return nullptr;
        }
        return Component;
    }

    // Settings give the values shared by all stamps; the point gives the transform and, through
    // its metadata entry, the parameter overrides.
    static TSharedPtr<FVoxelStamp> MakeStamp(FPCGContext& Context, const UPCGVoxelStampSpawnerSettings& Settings,
                                             const UVoxelInstancedStampComponent& Target, const UPCGPointData& Points, const FPCGPoint& Point)
    {
        TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
        Stamp->Graph = Settings.Graph;
        Stamp->Layer = Settings.Layer;
        Stamp->Priority = Settings.Priority;
        Stamp->BlendMode = Settings.BlendMode;
        Stamp->Height = Settings.Height;
        Stamp->Radius = Settings.Radius;
        Stamp->Falloff = Settings.Falloff;
        // Converts the point from world space into the component's space. With an unrotated,
        // unscaled component at X = 1000, a point at X = 1200 gives a stamp at X = 200.
        Stamp->Transform = Point.Transform.GetRelativeTransform(Target.GetComponentTransform());
        if (const UPCGMetadata* Metadata = Points.ConstMetadata())
        {
            for (const FName Name : Metadata->GetAttributeNames())
            {
                FVoxelPinValue Value;
                // The attribute name serves as the parameter name. It is not compared with the
                // graph's parameters here.
                if (ReadOverride(Context, *Metadata, Name, Point.MetadataEntry, Value)) Stamp->ParameterOverrides.Add(Name, Value);
            }
        }
        return Stamp;
    }
};
}

FPCGElementPtr UPCGVoxelStampSpawnerSettings::CreateElement() const { return MakeShared<FPCGVoxelStampSpawnerElement>(); }

// Removes the recorded stamps by pointer, since indices shift when other stamps are added or
// removed. If the component is gone, there is nothing to remove and the record is just cleared. It
// returns true on every path, so the owning component drops the resource from its list, and a
// second call finds nothing to do.
bool UPCGManagedVoxelStamps::Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete)
{
    if (UVoxelInstancedStampComponent* Target = Component.Get(); IsValid(Target))
    {
        // From the last index down, so the indices still to visit do not move.
        for (int32 Index = Target->GetNumStamps() - 1; Index >= 0; --Index)
        {
            if (Stamps.Contains(Target->GetStamp(Index))) Target->RemoveStamp(Index);
        }
    }
    Stamps.Reset();
    Component.Reset();
    return true;
}

IMPLEMENT_CLASS(UPCGVoxelStampSpawnerSettings)
    .Property("TargetActorTag", &ThisClass::TargetActorTag, CPF_Edit)
    .Property("Graph", &ThisClass::Graph, CPF_Edit)
    .Property("Layer", &ThisClass::Layer, CPF_Edit)
    .Property("Priority", &ThisClass::Priority, CPF_Edit)
    .Property("BlendMode", &ThisClass::BlendMode, CPF_Edit)
    .Property("Height", &ThisClass::Height, CPF_Edit)
    .Property("Radius", &ThisClass::Radius, CPF_Edit)
    .Property("Falloff", &ThisClass::Falloff, CPF_Edit);
IMPLEMENT_CLASS(UPCGManagedVoxelStamps);
