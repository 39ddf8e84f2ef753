/*
 * Keeps the list of components that carry stamps, turns them into stamps placed in the world, and
 * passes queries and line traces on to the terrain of a matching voxel world. Components are held
 * weakly, so the list does not keep them alive. A query works on the terrain it got when it was
 * made. Without a world or terrain, a query still returns a future, which completes with empty
 * results, and a trace reports no hit.
 */
#include "VoxelSubsystem.h"

#include "Async/Async.h"
#include "Components/SceneComponent.h"
#include "EngineUtils.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelStampComponent.h"
#include "VoxelWorld.h"

namespace
{
TSharedPtr<const FVoxelStamp> PlaceStamp(const FVoxelStamp& Stamp, const FTransform& ComponentTransform)
{
    // Placed on a clone, so the component's own stamp stays in local space and can be placed
    // again. For an unrotated component at X 100 with scale 2, a stamp at local X 10 lands at 120.
    TSharedPtr<FVoxelStamp> Copy = Stamp.Clone();
    const FTransform& Local = Stamp.Transform;
    Copy->Transform.SetLocation(ComponentTransform.TransformPosition(Local.GetLocation()));
    Copy->Transform.SetScale3D(ComponentTransform.GetScale3D() * Local.GetScale3D());
    Copy->Transform.SetRotation(ComponentTransform.GetRotation() * Local.GetRotation());
    return Copy;
}
}

UVoxelSubsystem* UVoxelSubsystem::Get(const UObject* WorldContextObject)
{
    if (!WorldContextObject) return nullptr;
    return UWorld::GetSubsystem<UVoxelSubsystem>(WorldContextObject->GetWorld());
}

void UVoxelSubsystem::RegisterStampComponent(USceneComponent* Component)
{
    if (!Component) return;
    for (const TWeakObjectPtr<USceneComponent>& Entry : StampComponents)
    {
        // A component listed twice would have its stamps collected, and applied, twice.
        if (Entry.Get() == Component) return;
    }
    StampComponents.Add(Component);
    MarkStampsChanged();
}

void UVoxelSubsystem::UnregisterStampComponent(USceneComponent* Component)
{
    // Entries whose component is gone are swept out too, so the count can be above 0 even when
    // this component was not listed.
    const int32 Removed = StampComponents.RemoveAll([Component](const TWeakObjectPtr<USceneComponent>& Entry)
                                                    { return !Entry.IsValid() || Entry.Get() == Component; });
    if (Removed > 0) MarkStampsChanged();
}

TArray<TSharedPtr<const FVoxelStamp>> UVoxelSubsystem::CollectStamps() const
{
    TArray<TSharedPtr<const FVoxelStamp>> Stamps;
    for (const TWeakObjectPtr<USceneComponent>& Entry : StampComponents)
    {
        USceneComponent* Component = Entry.Get();
        // Entries may outlive their component, since they are cleared only on the next
        // unregistration.
        if (!IsValid(Component)) continue;
        const FTransform ComponentTransform = Component->GetComponentTransform();
        if (const UVoxelStampComponent* Single = Cast<UVoxelStampComponent>(Component))
        {
            // A component may hold no stamp yet, and an instanced one may hold null entries; both
            // are passed over.
            if (const TSharedPtr<FVoxelStamp> Stamp = Single->GetStamp()) Stamps.Add(PlaceStamp(*Stamp, ComponentTransform));
        }
        else if (const UVoxelInstancedStampComponent* Instanced = Cast<UVoxelInstancedStampComponent>(Component))
        {
            for (int32 Index = 0; Index < Instanced->GetNumStamps(); ++Index)
            {
                if (const TSharedPtr<FVoxelStamp> Stamp = Instanced->GetStamp(Index)) Stamps.Add(PlaceStamp(*Stamp, ComponentTransform));
            }
        }
    }
    return Stamps;
}

AVoxelWorld* UVoxelSubsystem::FindVoxelWorld(const UVoxelLayerStack* Stack) const
{
    UWorld* World = GetWorld();
    if (!World) return nullptr;
    for (TActorIterator<AVoxelWorld> It(World); It; ++It)
    {
        AVoxelWorld* VoxelWorld = *It;
        // A null stack accepts any runtime-created world, so the first one the iterator reaches is
        // taken.
        if (VoxelWorld->IsRuntimeCreated() && (!Stack || VoxelWorld->LayerStack == Stack)) return VoxelWorld;
    }
    return nullptr;
}

TFuture<FVoxelQueryResults> MakeEmptyVoxelQuery(EVoxelFutureThread Thread)
{
    // Keeps to the requested thread even with nothing to query: AnyThread gets a future that is
    // already complete, while the other case is completed by a task on the game thread.
    if (Thread == EVoxelFutureThread::AnyThread)
    {
        TPromise<FVoxelQueryResults> Promise;
        TFuture<FVoxelQueryResults> Future = Promise.GetFuture();
        Promise.EmplaceValue();
        return Future;
    }
    return Async(EAsyncExecution::TaskGraphMainThread, []() { return FVoxelQueryResults(); });
}

TFuture<FVoxelQueryResults> UVoxelSubsystem::MultiQuery(const FVoxelStackHeightLayer& Layer, TArray<FVector> Points,
                                                        TArray<const UVoxelMetadata*> Metadata, double GradientStep, EVoxelFutureThread Thread) const
{
    // Sharing the array lets the query hold the points until its workers are done, without copying
    // them.
    return MultiQuery(Layer, MakeShared<const TArray<FVector>>(MoveTemp(Points)), MoveTemp(Metadata), GradientStep, Thread);
}

TFuture<FVoxelQueryResults> UVoxelSubsystem::MultiQuery(const FVoxelStackHeightLayer& Layer, TSharedPtr<const TArray<FVector>> Points,
                                                        TArray<const UVoxelMetadata*> Metadata, double GradientStep, EVoxelFutureThread Thread) const
{
    const AVoxelWorld* VoxelWorld = FindVoxelWorld(Layer.Stack.Get());
    const TSharedPtr<const FVoxelTerrain> Terrain = VoxelWorld ? VoxelWorld->GetTerrain() : nullptr;
    if (!Terrain) return MakeEmptyVoxelQuery(Thread);
    return Terrain->QueryAsync(Layer.Layer.Get(), MoveTemp(Points), MoveTemp(Metadata), GradientStep, Thread);
}

TFuture<FVoxelQueryResults> UVoxelSubsystem::Query(const FVoxelStackHeightLayer& Layer, const FVector& Point, TArray<const UVoxelMetadata*> Metadata,
                                                   double GradientStep, EVoxelFutureThread Thread) const
{
    // A single point takes the batch path, so the thread rules and the empty result are the same.
    return MultiQuery(Layer, TArray<FVector>{Point}, MoveTemp(Metadata), GradientStep, Thread);
}

bool UVoxelSubsystem::LineTrace(const FVoxelStackHeightLayer& Layer, const FVector& Start, const FVector& End, FVoxelHitResult& OutHit) const
{
    // Cleared first, so a miss leaves nothing of an earlier hit.
    OutHit = FVoxelHitResult();
    const AVoxelWorld* VoxelWorld = FindVoxelWorld(Layer.Stack.Get());
    const TSharedPtr<const FVoxelTerrain> Terrain = VoxelWorld ? VoxelWorld->GetTerrain() : nullptr;
    return Terrain && Terrain->LineTrace(Layer.Layer.Get(), Start, End, OutHit);
}

IMPLEMENT_CLASS(UVoxelSubsystem);
