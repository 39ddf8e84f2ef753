#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Math/IntVector.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "Navigation/PurroTraceTypes.h"

// The five trace profiles of the surface analysis and the connection building, with their tolerances.
// A worker works on its own copy (FNavGenerationData::MakeWorkerTraceProfiles), never on the asset.
struct FNavTraceProfileSet
{
    FTraceProfile OctreeOverlapProfile;
    FTraceProfile NeighborTraceProfile;
    float MergeImpactPointsTolerance = 10.0f;
    float MergeNormalsTolerance = 0.8f;
    FTraceProfile SurfaceTraceProfile;
    int32 CapsuleTries = 5;
    FTraceProfile CharacterCapsuleOverlapProfile;
    float DistanceToTargetThreshold = 2.0f;
    FTraceProfile GridConnectionProfile;

    // Writes the collision profile into all five profiles, in declaration order.
    void SetCollisionProfile(FName CollisionProfile);
};

// The shared content asset of the trace profiles. It is read by many grids at once and is never written
// while navigation runs.
class UNavGenerationDataTraceProfiles : public UDataAsset
{
    DECLARE_CLASS(UNavGenerationDataTraceProfiles, UDataAsset)

public:
    UNavGenerationDataTraceProfiles() = default;

    FNavTraceProfileSet Profiles;
};

// Lattice and body parameters of one kind of character; copied by value into every controller, grid
// and worker.
struct FNavGenerationData
{
    int32 GridSize = 16;
    int32 TileSize = 100;
    // Per axis, how many grid tiles on each side of a character's grid tile are kept.
    FIntVector CharacterGridCoverage = FIntVector(1, 1, 1);
    float MaxWalkableSlopeAngle = 35.0f;
    float MaxHangingAngle = 91.0f;
    float MaxStepHeight = 35.0f;
    bool TraceMoveSimulationAsync = false;
    int32 TileIterationsPerGameFrame = 10;
    FName CollisionProfile = FName(TEXT("Nav_SmallCharacter"));
    // The shared asset; read only. Workers take MakeWorkerTraceProfiles instead.
    TObjectPtr<UNavGenerationDataTraceProfiles> TraceProfiles;

    // The capsule sizes; with the tolerance, 0.05 is added to a size that is not 0.
    float GetCapsuleHalfHeight(bool bWithTolerance) const;
    float GetCapsuleRadius(bool bWithTolerance) const;
    void SetCapsule(float HalfHeight, float Radius)
    {
        CharacterCapsuleHalfHeight = HalfHeight;
        CharacterCapsuleRadius = Radius;
    }

    // Whether grids of this data can be analysed: GridSize a power of two from 1 to 64, TileSize positive.
    bool IsValidForAnalysis() const;

    // A grid tile's edge in world units.
    int32 GetGridTileEdge() const { return GridSize * TileSize; }

    // The trace profiles a worker runs with: a copy of the asset's profiles carrying this data's
    // collision profile; the asset itself stays untouched. Without an asset, the profiles' defaults
    // with the collision profile.
    FNavTraceProfileSet MakeWorkerTraceProfiles() const;

protected:
    float CharacterCapsuleHalfHeight = 50.0f;
    float CharacterCapsuleRadius = 25.0f;
};
TW_STRUCT(FNavGenerationData)

// The generation data of one kind of character and its planner's search parameters. One world grid
// controller exists per asset.
class ATarnwickEditorNavSystem;

class UNavGenerationDataAsset : public UDataAsset
{
    DECLARE_CLASS(UNavGenerationDataAsset, UDataAsset)

public:
    UNavGenerationDataAsset() = default;

    // Reports a GridSize that the analysis cannot tile (not a power of two from 1 to 64); grids of
    // such data are never analysed.
    void PostLoad() override;

    const FNavGenerationData& GetNavGenerationData() const { return NavGenerationData; }
    FNavGenerationData& EditNavGenerationData() { return NavGenerationData; }

    // Keeps the navigation testers that use this asset (each ticking tester registers itself; testers
    // that no longer exist are dropped, the order of the rest kept).
    void RegisterEditorNavSystem(ATarnwickEditorNavSystem* Tester);
    // Resets the grids of every live tester that uses this asset, in the order they registered.
    void ResetGrid();
    int32 GetNumEditorNavSystems() const { return EditorNavSystems.Num(); }

    float DefaultAcceptableRadius = 5.0f;
    int32 GridTileSearches = 2;
    float GridTilePartPathfindingGreediness = 0.0f;
    float TilePathfindingGreediness = 0.0f;
    bool UseFunnelSmoothing = true;
    bool UseHierarchicalSearch = false;
    int32 HierarchicalRefinementPasses = 1;
    float LOSCheckRadius = 50.0f;
    // The engine's visibility channel.
    uint8 LOSCollisionChannel = 3;

protected:
    FNavGenerationData NavGenerationData;

private:
    TArray<TWeakObjectPtr<ATarnwickEditorNavSystem>> EditorNavSystems;
};
