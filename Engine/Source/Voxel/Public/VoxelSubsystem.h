#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"
#include "VoxelTerrain.h"

class AVoxelWorld;
class USceneComponent;

// The voxel terrain of one world: the stamp components that edit it, and queries and traces
// against the first voxel world that has a runtime for the requested layer stack.
class UVoxelSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(UVoxelSubsystem, UWorldSubsystem)

public:
    static UVoxelSubsystem* Get(const UObject* WorldContextObject);

    // Stamp components register while they are registered; each change bumps the revision.
    void RegisterStampComponent(USceneComponent* Component);
    void UnregisterStampComponent(USceneComponent* Component);
    void MarkStampsChanged() { ++StampRevision; }
    uint64 GetStampRevision() const { return StampRevision; }
    // Copies of every registered stamp with its world transform, in registration order.
    TArray<TSharedPtr<const FVoxelStamp>> CollectStamps() const;

    // The first voxel world of this world with a runtime whose stack is Stack (any stack when null).
    AVoxelWorld* FindVoxelWorld(const UVoxelLayerStack* Stack) const;

    // Queries points of a height layer. The future completes on the thread chosen: with one result
    // per point, or with none when no voxel world has the layer.
    TFuture<FVoxelQueryResults> MultiQuery(const FVoxelStackHeightLayer& Layer, TArray<FVector> Points, TArray<const UVoxelMetadata*> Metadata,
                                           double GradientStep, EVoxelFutureThread Thread = EVoxelFutureThread::GameThread) const;
    // The points are shared with the workers, not copied.
    TFuture<FVoxelQueryResults> MultiQuery(const FVoxelStackHeightLayer& Layer, TSharedPtr<const TArray<FVector>> Points,
                                           TArray<const UVoxelMetadata*> Metadata, double GradientStep,
                                           EVoxelFutureThread Thread = EVoxelFutureThread::GameThread) const;
    // Queries one point: the future holds its result (with its metadata values), or none when no voxel
    // world has the layer.
    TFuture<FVoxelQueryResults> Query(const FVoxelStackHeightLayer& Layer, const FVector& Point, TArray<const UVoxelMetadata*> Metadata,
                                      double GradientStep, EVoxelFutureThread Thread = EVoxelFutureThread::GameThread) const;
    bool LineTrace(const FVoxelStackHeightLayer& Layer, const FVector& Start, const FVector& End, FVoxelHitResult& OutHit) const;

private:
    TArray<TWeakObjectPtr<USceneComponent>> StampComponents;
    uint64 StampRevision = 1;
};

// A future that is already complete with no results, delivered on the thread chosen.
TFuture<FVoxelQueryResults> MakeEmptyVoxelQuery(EVoxelFutureThread Thread);
