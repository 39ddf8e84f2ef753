/*
 * Turns benchmark results into quality levels, and holds the current levels for the whole process.
 * SetQualityLevels stores a new set and broadcasts it; GetQualityLevels returns a copy. Operations
 * that treat all groups alike go through GetGroupLevels, so a new group must be added there to
 * take part.
 */
#include "Scalability.h"

namespace
{
Scalability::FQualityLevels& CurrentLevels()
{
    static Scalability::FQualityLevels Levels;
    return Levels;
}

// Each lower bound is inclusive: 19.9 gives 0, 20 gives 1, 50 gives 2 and 70 gives 3. Level 4 is
// never chosen automatically.
int32 LevelForIndex(float PerformanceIndex)
{
    if (PerformanceIndex < 20.0f) return 0;
    if (PerformanceIndex < 50.0f) return 1;
    if (PerformanceIndex < 70.0f) return 2;
    return 3;
}
}

Scalability::FQualityLevels Scalability::BenchmarkQualityLevels(uint32 WorkScale, float CPUMultiplier, float GPUMultiplier)
{
    constexpr float ReferenceIndex = 100.0f;
    FQualityLevels Result;
    Result.CPUBenchmarkResults = ReferenceIndex * CPUMultiplier;
    Result.GPUBenchmarkResults = ReferenceIndex * GPUMultiplier;
    const int32 CPULevel = LevelForIndex(Result.CPUBenchmarkResults);
    const int32 GPULevel = LevelForIndex(Result.GPUBenchmarkResults);
    // Groups that load both processors follow the weaker one. Multipliers of 0.4 for CPU and 1.0
    // for GPU give indices 40 and 100, levels 1 and 3, and so BothLevel 1.
    const int32 BothLevel = FMath::Min(CPULevel, GPULevel);
    Result.ViewDistanceQuality = BothLevel;
    Result.AntiAliasingQuality = GPULevel;
    Result.ShadowQuality = BothLevel;
    Result.GlobalIlluminationQuality = GPULevel;
    Result.ReflectionQuality = GPULevel;
    Result.PostProcessQuality = GPULevel;
    Result.TextureQuality = GPULevel;
    Result.EffectsQuality = BothLevel;
    Result.FoliageQuality = BothLevel;
    Result.ShadingQuality = GPULevel;
    Result.LandscapeQuality = BothLevel;
    return Result;
}

Scalability::FOnScalabilitySettingsChanged& Scalability::OnScalabilitySettingsChanged()
{
    static FOnScalabilitySettingsChanged Changed;
    return Changed;
}

void Scalability::SetQualityLevels(const FQualityLevels& QualityLevels, bool bForce)
{
    // The comparison has to come before the store, or it would always find the levels equal.
    const bool bChanged = !(CurrentLevels() == QualityLevels);
    CurrentLevels() = QualityLevels;
    // Listeners run after the store, so GetQualityLevels already returns the new set to them.
    // bForce notifies even when nothing changed.
    if (bChanged || bForce) OnScalabilitySettingsChanged().Broadcast(QualityLevels);
}

Scalability::FQualityLevels Scalability::GetQualityLevels()
{
    return CurrentLevels();
}

TArray<int32*> Scalability::FQualityLevels::GetGroupLevels()
{
    // The pointers refer to this object's own fields and are valid only while it lives.
    return {&ViewDistanceQuality, &AntiAliasingQuality, &ShadowQuality,   &GlobalIlluminationQuality,
            &ReflectionQuality,   &PostProcessQuality,  &TextureQuality,  &EffectsQuality,
            &FoliageQuality,      &ShadingQuality,      &LandscapeQuality};
}

int32 Scalability::FQualityLevels::GetSingleQualityLevel() const
{
    // The cast only allows reuse of the group list; nothing is written through it.
    TArray<int32*> Levels = const_cast<FQualityLevels*>(this)->GetGroupLevels();
    const int32 First = *Levels[0];
    for (int32* Level : Levels)
    {
        // Mixed levels give -1, which GetScalabilityNameFromQualityLevel shows as "Custom".
        // ResolutionQuality is not compared.
        if (*Level != First) return -1;
    }
    return First;
}

void Scalability::FQualityLevels::SetFromSingleQualityLevel(int32 Value)
{
    // Out-of-range values are clamped, so 7 becomes 4 and -1 becomes 0.
    const int32 Level = FMath::Clamp(Value, 0, 4);
    for (int32* Group : GetGroupLevels()) *Group = Level;
    ResolutionQuality = 100.0f;
}

FText Scalability::GetScalabilityNameFromQualityLevel(int32 QualityLevel)
{
    switch (QualityLevel)
    {
    case 0: return NSLOCTEXT("EngineScalabiltySettings", "QualityLowLabel", "Low");
    case 1: return NSLOCTEXT("EngineScalabiltySettings", "QualityMediumLabel", "Medium");
    case 2: return NSLOCTEXT("EngineScalabiltySettings", "QualityHighLabel", "High");
    case 3: return NSLOCTEXT("EngineScalabiltySettings", "QualityEpicLabel", "Epic");
    case 4: return NSLOCTEXT("EngineScalabiltySettings", "QualityCineLabel", "Cinematic");
    default: return NSLOCTEXT("EngineScalabiltySettings", "QualityCustomLabel", "Custom");
    }
}
