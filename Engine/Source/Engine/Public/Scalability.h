#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

// The engine's scalability groups (0 Low, 1 Medium, 2 High, 3 Epic) and its hardware benchmark.
namespace Scalability
{
struct FQualityLevels
{
    float ResolutionQuality = 100.0f;
    int32 ViewDistanceQuality = 3;
    int32 AntiAliasingQuality = 3;
    int32 ShadowQuality = 3;
    int32 GlobalIlluminationQuality = 3;
    int32 ReflectionQuality = 3;
    int32 PostProcessQuality = 3;
    int32 TextureQuality = 3;
    int32 EffectsQuality = 3;
    int32 FoliageQuality = 3;
    int32 ShadingQuality = 3;
    int32 LandscapeQuality = 3;
    // The performance indices the benchmark measured (100 is the reference machine); -1 before one ran.
    float CPUBenchmarkResults = -1.0f;
    float GPUBenchmarkResults = -1.0f;

    bool operator==(const FQualityLevels& Other) const = default;

    // The level every group shares (view distance through landscape; resolution quality does not
    // count), or -1 when they differ.
    int32 GetSingleQualityLevel() const;
    // Every group to Value (clamped to 0..4, Cinematic being 4); resolution quality to 100.
    void SetFromSingleQualityLevel(int32 Value);
    // The eleven group levels, view distance first, global illumination fourth.
    TArray<int32*> GetGroupLevels();
};

// The engine's name of an overall level: "Low", "Medium", "High", "Epic", "Cinematic"; "Custom" for
// -1 or anything above 4.
FText GetScalabilityNameFromQualityLevel(int32 QualityLevel);

// Rates the machine and picks a level per group. There is no graphics hardware to time here: the
// machine rates as the reference machine (index 100) scaled by the multipliers, and the levels
// follow from the index (below 20 Low, below 50 Medium, below 70 High, else Epic).
FQualityLevels BenchmarkQualityLevels(uint32 WorkScale = 10, float CPUMultiplier = 1.0f, float GPUMultiplier = 1.0f);

DECLARE_MULTICAST_DELEGATE_OneParam(FOnScalabilitySettingsChanged, const FQualityLevels&);
// Told the new levels whenever SetQualityLevels applies a change (or is forced).
FOnScalabilitySettingsChanged& OnScalabilitySettingsChanged();

// The levels in force; SetQualityLevels applies new ones (bForce applies even unchanged groups).
void SetQualityLevels(const FQualityLevels& QualityLevels, bool bForce = false);
FQualityLevels GetQualityLevels();
}
