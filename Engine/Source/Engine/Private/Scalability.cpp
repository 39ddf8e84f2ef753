#include "Scalability.h"

namespace
{
Scalability::FQualityLevels& CurrentLevels()
{
    static Scalability::FQualityLevels Levels;
    return Levels;
}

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
    const bool bChanged = !(CurrentLevels() == QualityLevels);
    CurrentLevels() = QualityLevels;
    if (bChanged || bForce) OnScalabilitySettingsChanged().Broadcast(QualityLevels);
}

Scalability::FQualityLevels Scalability::GetQualityLevels()
{
    return CurrentLevels();
}
