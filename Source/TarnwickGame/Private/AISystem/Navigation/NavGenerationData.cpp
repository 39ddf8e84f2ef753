/*
 * Holds the behaviour behind the navigation generation data: capsule sizes with an optional
 * margin, the trace profiles handed to workers, and the test whether a grid can be analysed at
 * all. The data asset runs that test on load and keeps weak references to the editor actors
 * registered with it, so that a grid reset can reach them. Cost and tuning values live apart, in
 * developer settings that are read through Get.
 */
#include "AISystem/Navigation/NavGenerationData.h"

#include "AISystem/Navigation/TarnwickEditorNavSystem.h"

#include "TarnwickGameLog.h"

#include "Templates/Casts.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// Margin added to a capsule size on request: a radius of 34 becomes 34.05.
constexpr float CapsuleTolerance = 0.05f;

// A size of exactly 0 stays 0 even when the margin is asked for, so an unset capsule does not turn
// into one of 0.05.
float WithTolerance(float Size, bool bWithTolerance)
{
    return bWithTolerance && Size != 0.0f ? Size + CapsuleTolerance : Size;
}
}

// Writes one profile name into the five trace profiles and leaves their other fields alone. A
// profile added to the set must be added to this list too, or it keeps its old name.
void FNavTraceProfileSet::SetCollisionProfile(FName CollisionProfile)
{
    for (FTraceProfile* Profile : {&OctreeOverlapProfile, &NeighborTraceProfile, &SurfaceTraceProfile,
                                   &CharacterCapsuleOverlapProfile, &GridConnectionProfile})
    {
        Profile->CollisionProfile = CollisionProfile;
    }
}

float FNavGenerationData::GetCapsuleHalfHeight(bool bWithTolerance) const
{
    return WithTolerance(CharacterCapsuleHalfHeight, bWithTolerance);
}

float FNavGenerationData::GetCapsuleRadius(bool bWithTolerance) const
{
    return WithTolerance(CharacterCapsuleRadius, bWithTolerance);
}

// Works on a copy, so the shared trace profile asset keeps its own profile names while the copy
// takes the one from this data. Without an asset the copy starts from a default set.
FNavTraceProfileSet FNavGenerationData::MakeWorkerTraceProfiles() const
{
    FNavTraceProfileSet Copy = TraceProfiles ? TraceProfiles->Profiles : FNavTraceProfileSet{};
    Copy.SetCollisionProfile(CollisionProfile);
    return Copy;
}

UTarnwickNavigationDeveloperSettings::UTarnwickNavigationDeveloperSettings()
{
    SectionName = FName(TEXT("Purro Navigation"));
}

// Reads the class default object, created on demand through the true argument, so callers share
// one instance for the whole process.
const UTarnwickNavigationDeveloperSettings* UTarnwickNavigationDeveloperSettings::Get()
{
    return Cast<UTarnwickNavigationDeveloperSettings>(StaticClass()->GetDefaultObject(true));
}

IMPLEMENT_CLASS(UNavGenerationDataTraceProfiles);
// The bit test clears the lowest set bit: 32 & 31 is 0 and passes, 48 & 47 is 32 and fails. It
// would let 0 through, hence the separate lower bound.
bool FNavGenerationData::IsValidForAnalysis() const
{
    return GridSize >= 1 && GridSize <= 64 && (GridSize & (GridSize - 1)) == 0 && TileSize > 0;
}

// A bad asset is reported but not corrected or unloaded, so its values stay as they were saved.
void UNavGenerationDataAsset::PostLoad()
{
    Super::PostLoad();
    if (!NavGenerationData.IsValidForAnalysis())
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s: GridSize %d (TileSize %d) cannot be analysed: GridSize must be a power of two from 1 to 64"),
               *GetName(), NavGenerationData.GridSize, NavGenerationData.TileSize);
    }
}

IMPLEMENT_CLASS(UNavGenerationDataAsset);

// Registering an actor twice keeps one entry. Entries whose actor is gone are dropped after the
// add, which also removes the one a null Tester leaves.
void UNavGenerationDataAsset::RegisterEditorNavSystem(ATarnwickEditorNavSystem* Tester)
{
    const TWeakObjectPtr<ATarnwickEditorNavSystem> Entry(Tester);
    if (!EditorNavSystems.Contains(Entry))
    {
        EditorNavSystems.Add(Entry);
    }
    EditorNavSystems.RemoveAll([](const TWeakObjectPtr<ATarnwickEditorNavSystem>& Weak) { return !Weak.IsValid(); });
}

void UNavGenerationDataAsset::ResetGrid()
{
    // A reset may not change the list; walk a copy.
    const TArray<TWeakObjectPtr<ATarnwickEditorNavSystem>> Testers = EditorNavSystems;
    for (const TWeakObjectPtr<ATarnwickEditorNavSystem>& Weak : Testers)
    {
        // A listed actor may have been destroyed since it registered, so each weak pointer is
        // resolved just before its use.
        if (ATarnwickEditorNavSystem* Tester = Weak.Get())
        {
            Tester->ResetGridFromAsset();
        }
    }
}

IMPLEMENT_STRUCT(FNavCostConfig)
    .Property("DefaultSurfaceCost", &FNavCostConfig::DefaultSurfaceCost, CPF_Config | CPF_Edit)
    .Property("BorderTileCost", &FNavCostConfig::BorderTileCost, CPF_Config | CPF_Edit)
    .Property("ClimbableTileCost", &FNavCostConfig::ClimbableTileCost, CPF_Config | CPF_Edit)
    .Property("SurfaceBaseCosts", &FNavCostConfig::SurfaceBaseCosts, CPF_Config | CPF_Edit)
    .Property("TileDirectionsConsideredAsOpenArea", &FNavCostConfig::TileDirectionsConsideredAsOpenArea, CPF_Config | CPF_Edit)
    .Property("DirectionCosts", &FNavCostConfig::DirectionCosts, CPF_Config | CPF_Edit)
    .Property("MinVerticalFactor", &FNavCostConfig::MinVerticalFactor, CPF_Config | CPF_Edit)
    .Property("MinZDistanceToAcknowledge", &FNavCostConfig::MinZDistanceToAcknowledge, CPF_Config | CPF_Edit);

// CPF_Config marks the fields loaded from the config. The quoted names serve as keys there, so
// renaming one orphans values already saved under it.
IMPLEMENT_CLASS(UTarnwickNavigationDeveloperSettings)
    .Config("TarnwickNavigation")
    .DefaultConfig()
    .Property("NavCostConfig", &ThisClass::NavCostConfig, CPF_Config | CPF_Edit)
    .Property("SurfaceAnalyzeWorkerStartPoolCount", &ThisClass::SurfaceAnalyzeWorkerStartPoolCount, CPF_Config | CPF_Edit)
    .Property("WorldGridTaskWorkerStartPoolCount", &ThisClass::WorldGridTaskWorkerStartPoolCount, CPF_Config | CPF_Edit)
    .Property("NavigationInvokerGenerationRadius", &ThisClass::NavigationInvokerGenerationRadius, CPF_Config | CPF_Edit)
    .Property("NavigationInvokerRemovalRadius", &ThisClass::NavigationInvokerRemovalRadius, CPF_Config | CPF_Edit)
    .Property("VoxelLandscapeNavigationInvokerRadius", &ThisClass::VoxelLandscapeNavigationInvokerRadius, CPF_Config | CPF_Edit)
    .Property("VoxelLandscapeCollisionInvokerRadius", &ThisClass::VoxelLandscapeCollisionInvokerRadius, CPF_Config | CPF_Edit)
    .Property("PathDirectionDegreeSensitivity", &ThisClass::PathDirectionDegreeSensitivity, CPF_Config | CPF_Edit)
    .Property("MarkCountUntilTileRemoval", &ThisClass::MarkCountUntilTileRemoval, CPF_Config | CPF_Edit)
    .Property("StuckTeleportTimeThreshold", &ThisClass::StuckTeleportTimeThreshold, CPF_Config | CPF_Edit)
    .Property("MaxAStarLoops", &ThisClass::MaxAStarLoops, CPF_Config | CPF_Edit)
    .Property("PopulateClosedSet", &ThisClass::PopulateClosedSet, CPF_Config | CPF_Edit)
    .Property("Use2DHeuristics", &ThisClass::Use2DHeuristics, CPF_Config | CPF_Edit)
    .Property("PreallocateEstimations", &ThisClass::PreallocateEstimations, CPF_Config | CPF_Edit)
    .Property("EnablePurroNav", &ThisClass::EnablePurroNav, CPF_Config | CPF_Edit);
