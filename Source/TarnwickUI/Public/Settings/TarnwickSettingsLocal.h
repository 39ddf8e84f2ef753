#pragma once

#include "CoreMinimal.h"
#include "Scalability.h"
#include "UObject/Object.h"

enum class ETarnwickUpscalingMode : uint8
{
    FXAA,
    TAA,
    TSR,
    DLSS,
};
DECLARE_ENUM(ETarnwickUpscalingMode)

enum class ETarnwickUpscalingQuality : uint8
{
    UltraQuality,
    Quality,
    Balanced,
    Performance,
};
DECLARE_ENUM(ETarnwickUpscalingQuality)

enum class ETarnwickRayTracingQuality : uint8
{
    Low,
    Medium,
    High,
    Epic,
};
DECLARE_ENUM(ETarnwickRayTracingQuality)

// The machine's settings: for now the scalability levels, the last benchmark results, upscaling and
// ray-tracing quality, and the automatic quality benchmark. Kept in the "GameUserSettings"
// configuration file.
class UTarnwickSettingsLocal : public UObject
{
    DECLARE_CLASS(UTarnwickSettingsLocal, UObject)

public:
    UTarnwickSettingsLocal() = default;

    // The machine's settings object, made on first use (the engine keeps no user settings of its own).
    static UTarnwickSettingsLocal* Get();

    // Caps every scalability group at MaxLevel (a negative cap counts as 0) and keeps global
    // illumination between 1 and MaxLevel. Resolution quality is left alone.
    void LimitQualityLevels(int32 MaxLevel);
    // Pushes the upscaling mode and quality to "r.NGX.DLSS.Enable", "r.AntiAliasingMethod" and
    // "r.ScreenPercentage"; a variable that does not exist is skipped.
    void ApplyUpscalingSettings();
    // Writes the settings to the "GameUserSettings" configuration file.
    virtual void SaveSettings();
    // Whether the graphics hardware can run DLSS. No upscaler kit is present here: never.
    virtual bool IsDLSSSupported() const { return false; }

    bool CanRunAutoBenchmark() const;
    // True when the benchmark is offered and has never run (the last CPU result is still -1).
    bool ShouldRunAutoBenchmarkAtStartup() const;
    // Benchmarks the machine, caps the levels at High, lowers Epic ray tracing to High, applies the
    // levels, picks DLSS where the hardware has it, and saves when SaveImmediately.
    void RunAutoBenchmark(bool SaveImmediately);

    ETarnwickUpscalingMode UpscalingMode = ETarnwickUpscalingMode::TSR;
    ETarnwickUpscalingQuality UpscalingQuality = ETarnwickUpscalingQuality::Quality;
    ETarnwickRayTracingQuality RayTracingQuality = ETarnwickRayTracingQuality::Medium;
    Scalability::FQualityLevels ScalabilityQuality;
    float LastCPUBenchmarkResult = -1.0f;
    float LastGPUBenchmarkResult = -1.0f;
};
