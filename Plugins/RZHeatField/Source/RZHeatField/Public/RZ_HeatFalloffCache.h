#pragma once

#include "CoreMinimal.h"
#include "Curves/CurveFloat.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <array>

class URZ_HeatSourceComponent;

// The falloff of a source as the heat field's kernel reads it: 32 values in 0..1, sample j belonging to
// the fraction j / 31 of the radius measured inward from the rim (sample 0 at the rim, 31 at the centre).
inline constexpr int32 RZHeatFalloffSampleCount = 32;
using FRZ_HeatFalloffSamples = std::array<float, RZHeatFalloffSampleCount>;

// Falloff samples of curves, kept per curve and made again only when the curve's data changes.
// Owned by the heat field renderer; game thread only.
class FRZ_HeatFalloffCache
{
public:
    FRZ_HeatFalloffCache();

    // At the start of each renderer update: a new stamp, and the entries of curves that are gone dropped.
    void BeginUpdate();
    // The source's 32 samples; valid until the cache changes.
    const FRZ_HeatFalloffSamples& GetSamples(const URZ_HeatSourceComponent& Source);

    int32 GetNumEntries() const { return Entries.Num(); }
    // How often samples were made from a curve, and how often a curve's data was compared with the copy.
    int32 GetNumBakes() const { return NumBakes; }
    int32 GetNumComparisons() const { return NumComparisons; }

private:
    struct FEntry
    {
        TArray<FRichCurveKey> Keys;
        FRZ_HeatFalloffSamples Samples{};
        bool bHasSamples = false;
        uint64 Stamp = 0;
    };
    void Bake(FEntry& Entry, const UCurveFloat* Curve, bool bLinearIntensity);

    TMap<TWeakObjectPtr<UCurveFloat>, FEntry> Entries;
    FRZ_HeatFalloffSamples LinearRamp{};
    FRZ_HeatFalloffSamples Flat{};
    uint64 Stamp = 0;
    int32 NumBakes = 0;
    int32 NumComparisons = 0;
};

// The samples of a source through the cache.
const FRZ_HeatFalloffSamples& GetHeatFalloffSamples(FRZ_HeatFalloffCache& Cache, const URZ_HeatSourceComponent& Source);
