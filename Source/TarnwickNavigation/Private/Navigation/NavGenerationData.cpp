/*
 * Supplies the settings that navigation grid generation runs on: capsule sizes, trace profiles
 * prepared for workers and a check of the grid dimensions. The asset that carries them also keeps
 * a list of editor navigation systems and passes a grid reset on to those still alive. The list
 * holds weak pointers, so registering does not keep a system from being destroyed.
 */
#include "Navigation/NavGenerationData.h"

#include "Navigation/TarnwickEditorNavSystem.h"

#include "TarnwickGameLog.h"

#include "Templates/Casts.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
constexpr float CapsuleTolerance = 0.05f;

// A size of exactly zero is returned unchanged, so a capsule without a size does not gain one; 34
// becomes 34.05.
float WithTolerance(float Size, bool bWithTolerance)
{
    return bWithTolerance && Size != 0.0f ? Size + CapsuleTolerance : Size;
}
}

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

FNavTraceProfileSet FNavGenerationData::MakeWorkerTraceProfiles() const
{
    // Copied by value, so the profile name set below stays out of the shared TraceProfiles object.
    // A null TraceProfiles gives default profiles.
    FNavTraceProfileSet Copy = TraceProfiles ? TraceProfiles->Profiles : FNavTraceProfileSet{};
    Copy.SetCollisionProfile(CollisionProfile);
    return Copy;
}

IMPLEMENT_CLASS(UNavGenerationDataTraceProfiles);
bool FNavGenerationData::IsValidForAnalysis() const
{
    // The bit test accepts powers of two: 16 & 15 is 0, while 48 & 47 is 32. Zero would pass it
    // too, hence the lower bound.
    return GridSize >= 1 && GridSize <= 64 && (GridSize & (GridSize - 1)) == 0 && TileSize > 0;
}

void UNavGenerationDataAsset::PostLoad()
{
    Super::PostLoad();
    if (!NavGenerationData.IsValidForAnalysis())
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s: GridSize %d (TileSize %d) cannot be analysed: GridSize must be a power of two from 1 to 64"),
               *GetName(), NavGenerationData.GridSize, NavGenerationData.TileSize);
    }
}

IMPLEMENT_CLASS(UNavGenerationDataAsset)
    // A reference natively, a copy to scripts.
    .Function("GetNavGenerationData", &ThisClass::GetNavGenerationData, FUNC_BlueprintCallable | FUNC_Const)
    .Function("ResetGrid", &ThisClass::ResetGrid, FUNC_BlueprintCallable);

void UNavGenerationDataAsset::RegisterEditorNavSystem(ATarnwickEditorNavSystem* Tester)
{
    const TWeakObjectPtr<ATarnwickEditorNavSystem> Entry(Tester);
    if (!EditorNavSystems.Contains(Entry))
    {
        EditorNavSystems.Add(Entry);
    }
    // Dead entries are cleared on registration, which also drops a null Tester added just above.
    EditorNavSystems.RemoveAll([](const TWeakObjectPtr<ATarnwickEditorNavSystem>& Weak) { return !Weak.IsValid(); });
}

void UNavGenerationDataAsset::ResetGrid()
{
    // A reset may not change the list; walk a copy.
    const TArray<TWeakObjectPtr<ATarnwickEditorNavSystem>> Testers = EditorNavSystems;
    for (const TWeakObjectPtr<ATarnwickEditorNavSystem>& Weak : Testers)
    {
        if (ATarnwickEditorNavSystem* Tester = Weak.Get())
        {
            Tester->ResetGridFromAsset();
        }
    }
}
