#pragma once

#include "CoreMinimal.h"
#include "Environment/RZ_FoliageInstancedStaticMeshComponentBase.h"
#include "Math/Box.h"
#include "PhysicsEngine/BodySetup.h"
#include "Templates/SharedPointer.h"
#include "UObject/ObjectPtr.h"

class URZ_GridQueryManager;
class USceneComponent;

// Foliage that players interact with one by one. From begin play to end play each instance stands in
// the instanced-foliage grid of the grid queries under its own index, so that box and tag queries
// find single instances, and the component takes part in the foliage replacement: instances recorded
// as removed are filtered out of every batch of new instances that comes with custom data. An
// instance gets a body of its own only when something asks for it, so untouched foliage costs no
// physics.
class URZ_InteractableFoliageStaticMeshComponent : public URZ_FoliageInstancedStaticMeshComponentBase
{
    DECLARE_CLASS(URZ_InteractableFoliageStaticMeshComponent, URZ_FoliageInstancedStaticMeshComponentBase)

public:
    URZ_InteractableFoliageStaticMeshComponent() = default;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Every add keeps the grid in step; only the batch that comes with custom data is filtered
    // (outside a restore) against the removals of the foliage replacement, and loses the custom data
    // of the transforms it drops.
    using Super::AddInstances;
    int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false) override;
    TArray<int32> AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices, bool bWorldSpace = false,
                               bool bUpdateNavigation = true) override;
    TArray<int32> AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices, FInstancedStaticMeshCustomDataBlock& CustomData,
                               bool bWorldSpace = false, bool bUpdateNavigation = true) override;
    // The last instance moves into the freed index; its grid entry and body move with it. False (and
    // nothing changed) for an index that names no instance.
    bool RemoveInstance(int32 InstanceIndex) override;
    // Takes every instance's grid entry and body with it.
    void ClearInstances() override;

    // Widens every instance's custom data to Count floats, keeping the values it had and adding zeros.
    // Nothing changes when it already has as many, when procedural generation made the component, or
    // when there are no instances.
    void EnsureCustomDataSlots(int32 Count);
    // Script-callable. The float at CustomDataIndex + InstanceIndex * floats per instance of the
    // flat custom data; 0 outside it.
    float GetCustomDataValue(int32 InstanceIndex, int32 CustomDataIndex) const;
    int32 GetNumCustomDataFloatsForScript() const { return GetNumCustomDataFloats(); }

    // Creates the body of instance Index, with the component's collision setup, when its slot is
    // empty. The slot list follows the instance count; an index outside it does nothing.
    void InitInstanceBody(int32 Index);
    // The body of instance Index, or null when it has none.
    const FBodyInstance* GetInstanceBody(int32 Index) const;

    URZ_GridQueryManager* GetGridQueryManager() const { return GridQueryManager; }
    const FBox& GetMeshBoundingBox() const { return MeshBoundingBox; }
    bool IsRegisteredForReplacement() const { return bRegisteredForReplacement; }

    // The tag procedural generation gives the components it makes.
    static const FName PCGGeneratedComponentTag;
    // Custom-data floats every instance gets when the mesh carries static-mesh actor settings.
    static constexpr int32 ActorSettingsCustomDataFloats = 12;

private:
    void InitializeGridQueryManager();
    void DeregisterGridQueryManager();
    void OnComponentTransformUpdated(USceneComponent* UpdatedComponent);
    // Enters the instances from FirstIndex on into the grid.
    void EnterInstancesFrom(int32 FirstIndex);
    // Moves every grid entry to the box of its instance where the component stands now.
    void ReenterInstances();
    // Once registered for replacement, the component is found under the cell of every transform of a
    // batch, kept or dropped.
    void RegisterCellsOf(const TArray<FTransform>& InstanceTransforms, bool bWorldSpace);
    FBox InstanceBox(int32 InstanceIndex) const;
    bool HasUsableGrid() const;
    class URZ_FoliageReplacementWorldSubsystem* GetUsableReplacement() const;

    // The component's own grid of instance boxes; made at begin play.
    TObjectPtr<URZ_GridQueryManager> GridQueryManager;
    // The mesh's local box, copied at begin play; an instance's grid box is this box placed by the
    // instance's world transform.
    FBox MeshBoundingBox;
    bool bRegisteredForReplacement = false;
    // The box each instance was entered with, by instance index (what its entry is removed by).
    TArray<FBox> EnteredBoxes;
    TArray<TSharedPtr<FBodyInstance>> InstanceBodies;
};
