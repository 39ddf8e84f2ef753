#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VoxelStamp.h"

// A component that puts one stamp on the terrain. The stamp's own transform is relative to the
// component. After changing the stamp or moving the component, call UpdateStamp.
class UVoxelStampComponent : public USceneComponent
{
    DECLARE_CLASS(UVoxelStampComponent, USceneComponent)

public:
    TSharedPtr<FVoxelStamp> GetStamp() const { return Stamp; }
    void SetStamp(TSharedPtr<FVoxelStamp> NewStamp);
    // Tells the voxel worlds that the stamp or its place changed.
    void UpdateStamp();

    void OnRegister() override;
    void OnUnregister() override;

private:
    TSharedPtr<FVoxelStamp> Stamp;
};

// A component with many stamps, each placed relative to the component.
class UVoxelInstancedStampComponent : public USceneComponent
{
    DECLARE_CLASS(UVoxelInstancedStampComponent, USceneComponent)

public:
    int32 GetNumStamps() const { return Stamps.Num(); }
    // Null for an index out of range.
    TSharedPtr<FVoxelStamp> GetStamp(int32 Index) const;
    // Answers the new stamp's index.
    int32 AddStamp(TSharedPtr<FVoxelStamp> NewStamp);
    bool RemoveStamp(int32 Index);
    void ClearStamps();
    void UpdateStamps();

    void OnRegister() override;
    void OnUnregister() override;

private:
    TArray<TSharedPtr<FVoxelStamp>> Stamps;
};

// An actor placed to stamp the terrain.
class AVoxelStampActor : public AActor
{
    DECLARE_CLASS(AVoxelStampActor, AActor)

public:
    AVoxelStampActor();

    UVoxelStampComponent* GetStampComponent() const { return StampComponent; }

    TObjectPtr<UVoxelStampComponent> StampComponent;
};

// Keeps terrain collision built around its owner within Radius.
class UVoxelCollisionInvokerComponent : public USceneComponent
{
    DECLARE_CLASS(UVoxelCollisionInvokerComponent, USceneComponent)

public:
    float Radius = 5000.0f;
};
