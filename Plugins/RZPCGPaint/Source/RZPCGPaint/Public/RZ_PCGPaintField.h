#pragma once

#include "GameFramework/Actor.h"
#include "Math/Transform.h"
#include "TimerManager.h"
#include "UObject/SoftObjectPtr.h"

class AVoxelWorld;
class UBoxComponent;
class UPCGComponent;
class UPCGGraph;
class UPCGStaticMeshSpawnerSettings;
class UVoxelLayer;
class UVoxelLayerStack;
class UStaticMesh;
class USceneComponent;

enum class ERZ_PCGPaintSurfaces : uint8
{
    VoxelOnly = 0,
    StaticMeshesOnly = 1,
    Both = 2,
};

enum class ERZ_PCGPaintPlacementMode : uint8
{
    // The placements are used as saved; nothing happens at run time.
    SavedPlacement = 0,
    // Voxel-terrain placements are put back onto the terrain that exists at run time.
    ReprojectOnSpawn = 1,
};

// One painted placement, relative to its field.
struct FRZ_PCGPaintPlacement
{
    DECLARE_STRUCT(FRZ_PCGPaintPlacement)

    FTransform LocalTransform;
    FVector LocalNormal = FVector(0.0, 0.0, 1.0);
    TSoftObjectPtr<UStaticMesh> Mesh;
    int32 Seed = 0;
    // Painted on a static mesh (restored as saved) rather than on voxel terrain (reprojected).
    bool bStaticMeshSurface = false;
};

// An actor carrying hand-painted mesh placements inside its bounds. The painting itself is an editing
// tool; at run time the field holds the saved placements, which the painted-point generation nodes
// turn back into points: voxel-terrain placements to be projected onto the terrain, static-mesh
// placements restored as saved.
class ARZ_PCGPaintField : public AActor
{
    DECLARE_CLASS(ARZ_PCGPaintField, AActor)

public:
    ARZ_PCGPaintField();

    // A scale the placements can be composed with: X above 1e-8, Y and Z within 1e-8 of X.
    static bool IsUsableScale(const FVector& Scale);
    bool HasUsableScale() const { return IsUsableScale(GetActorScale3D()); }
    // The field's world transform (its root's; the identity without a root).
    FTransform GetFieldTransform() const;
    // A placement's transform in the world: LocalTransform composed with the field's transform.
    FTransform ComposePlacement(const FRZ_PCGPaintPlacement& Placement) const;
    // A placement's surface normal in the world: the field's rotation applied to LocalNormal.
    FVector PlacementWorldNormal(const FRZ_PCGPaintPlacement& Placement) const;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Starts putting the saved placements back into the world with a generation graph built for the
    // purpose: voxel-terrain placements projected onto the terrain that exists, static-mesh ones as
    // saved. True when started (or when there was nothing to restore); false, with a Status, when
    // refused.
    bool ReprojectAtRuntime();
    // The end of the runtime generation, from the component's graph-generated event.
    void OnRuntimeGenerated(UPCGComponent* GeneratedComponent);

    TObjectPtr<UPCGComponent> PCGComponent;
    // Painting settings: used by the painting tool, only stored at run time.
    ERZ_PCGPaintSurfaces PaintSurfaces = ERZ_PCGPaintSurfaces::VoxelOnly;
    TSoftObjectPtr<AVoxelWorld> VoxelWorld;
    float BrushRadius = 300.0f;
    float BrushFalloff = 0.25f;
    float BrushDepth = 100.0f;
    int32 RandomSeed = 1337;
    float KeepPercentage = 1.0f;
    FVector OffsetMin = FVector(-25.0, -25.0, 0.0);
    FVector OffsetMax = FVector(25.0, 25.0, 0.0);
    FRotator RotationMin = FRotator(-3.0, 0.0, -3.0);
    FRotator RotationMax = FRotator(3.0, 360.0, 3.0);
    FVector ScaleMin = FVector(1.0, 1.0, 1.0);
    FVector ScaleMax = FVector(1.0, 1.0, 1.0);
    bool bUniformScale = true;
    bool bAlignToSurface = false;

    ERZ_PCGPaintPlacementMode PlacementMode = ERZ_PCGPaintPlacementMode::SavedPlacement;
    bool bAutoReprojectOnBeginPlay = true;
    // The largest move of a reprojected placement, world units.
    float MaxReprojectionDistance = 100.0f;
    float RuntimeTimeoutSeconds = 120.0f;
    // The terrain the voxel placements are projected onto.
    TSoftObjectPtr<UVoxelLayerStack> RuntimeLayerStack = TSoftObjectPtr<UVoxelLayerStack>(FSoftObjectPath(TEXT("/Game/Voxel/VLS_DefaultStack.VLS_DefaultStack")));
    TSoftObjectPtr<UVoxelLayer> RuntimeLayer = TSoftObjectPtr<UVoxelLayer>(FSoftObjectPath(TEXT("/Game/Voxel/Layers/VVL_Caves.VVL_Caves")));
    // The spawner the runtime graph ends in (instanced, not copied); it must select meshes by the
    // attribute "Mesh".
    TSoftObjectPtr<UPCGStaticMeshSpawnerSettings> SpawnerTemplate = TSoftObjectPtr<UPCGStaticMeshSpawnerSettings>(
        FSoftObjectPath(TEXT("/Game/PCG/NodeTemplates/Spawner_Resources.Spawner_Resources")));
    bool bHasSavedPlacements = false;
    TArray<FRZ_PCGPaintPlacement> SavedPlacements;
    FString Status = TEXT("Choose a collection type and collection, then click Paint.");
    TObjectPtr<UBoxComponent> FieldBounds;
    TObjectPtr<UPCGGraph> PaintGraph;
    TSoftObjectPtr<UPCGStaticMeshSpawnerSettings> GraphSpawnerTemplate;
    TObjectPtr<UPCGGraph> RuntimeGraph;

    // Written by the projection filter at the end of its execution.
    int32 VoxelReprojectedCount = 0;
    int32 StaticMeshRetainedCount = 0;

private:
    void TickReprojection();
    void FailReprojection(const FString& Message);
    // The engine's immediate cleanup of what the component generated.
    void CleanupGenerated();
    // Seconds of the world's clock.
    double NowSeconds() const;

    FTimerHandle ReprojectionTimer;
    FDelegateHandle GeneratedHandle;
    double ReprojectionStartSeconds = 0.0;
    bool bRuntimeGenerationStarted = false;
    bool bNeedsVoxelTerrain = false;
};
