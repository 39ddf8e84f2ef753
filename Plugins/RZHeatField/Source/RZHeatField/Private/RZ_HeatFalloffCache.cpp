/*
 * Turns a heat source's intensity curve into a fixed table of samples and keeps it until the
 * curve's keys change. BeginUpdate opens an update, after which GetSamples compares each curve's
 * keys at most once, however many sources share it. Sources without a valid curve share two tables
 * built by the constructor.
 */
#include "RZ_HeatFalloffCache.h"

#include "RZ_HeatSourceComponent.h"

#include <cmath>

namespace
{
bool SameKeys(const TArray<FRichCurveKey>& A, const TArray<FRichCurveKey>& B)
{
    if (A.Num() != B.Num()) return false;
    for (int32 Index = 0; Index < A.Num(); ++Index)
    {
        if (A[Index].Time != B[Index].Time || A[Index].Value != B[Index].Value) return false;
    }
    return true;
}

// Spreads the samples evenly over 0 to 1, both ends included.
float SampleFraction(int32 Index) { return static_cast<float>(Index) / static_cast<float>(RZHeatFalloffSampleCount - 1); }
}

FRZ_HeatFalloffCache::FRZ_HeatFalloffCache()
{
    for (int32 Index = 0; Index < RZHeatFalloffSampleCount; ++Index)
    {
        LinearRamp[Index] = SampleFraction(Index);
        Flat[Index] = 1.0f;
    }
}

void FRZ_HeatFalloffCache::BeginUpdate()
{
    // Makes the stamps of all entries old, so each curve is compared again at its next use.
    ++Stamp;
    int32 NumRemoved = 0;
    for (auto It = Entries.CreateIterator(); It; ++It)
    {
        if (!It->Key.IsValid())
        {
            It.RemoveCurrent();
            ++NumRemoved;
        }
    }
    if (NumRemoved > 0)
    {
        Entries.Compact();
        Entries.Shrink();
    }
}

void FRZ_HeatFalloffCache::Bake(FEntry& Entry, const UCurveFloat* Curve, bool bLinearIntensity)
{
    ++NumBakes;
    Entry.Keys = Curve ? Curve->Keys : TArray<FRichCurveKey>();
    for (int32 Index = 0; Index < RZHeatFalloffSampleCount; ++Index)
    {
        const float Fraction = SampleFraction(Index);
        const float Value = Curve ? Curve->GetFloatValue(Fraction) : (bLinearIntensity ? Fraction : 1.0f);
        // Consumers can rely on samples within 0 to 1; a NaN or infinite curve value becomes 0.
        Entry.Samples[Index] = std::isfinite(Value) ? FMath::Clamp(Value, 0.0f, 1.0f) : 0.0f;
    }
    Entry.bHasSamples = true;
}

const FRZ_HeatFalloffSamples& FRZ_HeatFalloffCache::GetSamples(const URZ_HeatSourceComponent& Source)
{
    UCurveFloat* Curve = Source.IntensityCurve.Get();
    if (!IsValid(Curve)) return Source.bLinearIntensity ? LinearRamp : Flat;
    FEntry& Entry = Entries.FindOrAdd(TWeakObjectPtr<UCurveFloat>(Curve));
    // The flag is needed too, as a new entry's stamp alone does not prove that it was baked.
    if (Entry.Stamp == Stamp && Entry.bHasSamples) return Entry.Samples;
    ++NumComparisons;
    if (!Entry.bHasSamples || !SameKeys(Entry.Keys, Curve->Keys)) Bake(Entry, Curve, Source.bLinearIntensity);
    Entry.Stamp = Stamp;
    return Entry.Samples;
}

const FRZ_HeatFalloffSamples& GetHeatFalloffSamples(FRZ_HeatFalloffCache& Cache, const URZ_HeatSourceComponent& Source)
{
    return Cache.GetSamples(Source);
}
