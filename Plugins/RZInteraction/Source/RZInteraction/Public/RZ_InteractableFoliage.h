#pragma once

#include "CollisionHandling/InteractableCollisionSettings.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "GameFramework/Actor.h"
#include "Math/Box.h"
#include "Math/Color.h"
#include "UObject/ObjectPtr.h"

class IConsoleVariable;

// An actor standing on one instance of an instanced static mesh component, carrying the instance's
// mesh with query collision so that traces and overlaps find that one plant. Its mesh is hidden in
// game; "tw.Interactable.ShowFoliageActor" shows it and draws its debug box.
class ARZ_InteractableFoliage : public AActor
{
    DECLARE_CLASS(ARZ_InteractableFoliage, AActor)

public:
    ARZ_InteractableFoliage();

    // Debug colours: newly made, standing on an instance, waiting in the pool, and handed a
    // component without a mesh.
    static const FLinearColor NewColor;
    static const FLinearColor ActiveColor;
    static const FLinearColor PooledColor;
    static const FLinearColor InvalidColor;

    // Stands the actor on instance Index of Component, at Transform, carrying the component's mesh.
    // Nothing happens for a null or dying component; a component without a live mesh only marks the
    // debug display as invalid.
    void InitializeFrom(UInstancedStaticMeshComponent* Component, int32 InIndex, const FTransform& Transform);
    // Query-only collision for the mesh component, blocking the settings' channel, with overlaps.
    void SetupPhysicsSettings(const FInteractableCollisionSettings& Settings);
    // Leaves the instance: no component, index -1, at the world origin, in the pooled colour.
    void ClearInstance();

    void GetComponentAndIndex(UInstancedStaticMeshComponent*& OutComponent, int32& OutIndex) const;
    // The mesh of the instance stood on while that component lives, else the actor's own mesh.
    UStaticMesh* GetMesh() const;
    UStaticMeshComponent* GetMeshComponent() const { return MeshComponent; }

    const FBox& GetDebugBox() const { return DebugBox; }
    const FLinearColor& GetDebugColor() const { return DebugColor; }
    void SetDebugColor(const FLinearColor& Color) { DebugColor = Color; }

    void Tick(float DeltaSeconds) override;

    TObjectPtr<UStaticMeshComponent> MeshComponent;

protected:
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    TObjectPtr<UInstancedStaticMeshComponent> InstancedStaticMeshComponent;
    int32 Index = INDEX_NONE;

private:
    void ApplyShowFoliageActor(IConsoleVariable* Variable);

    FBox DebugBox;
    FLinearColor DebugColor = NewColor;
    FDelegateHandle ShowFoliageActorHandle;
};
