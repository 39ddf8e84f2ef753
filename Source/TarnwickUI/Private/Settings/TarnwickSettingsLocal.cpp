#include "Settings/TarnwickSettingsLocal.h"

#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Settings/TarnwickPlatformSpecificRenderingSettings.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
void SetIfPresent(const TCHAR* Name, const FString& Value, EConsoleVariableFlags Priority)
{
    if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name)) Variable->Set(*Value, Priority);
}
}

IMPLEMENT_ENUM(ETarnwickUpscalingMode)
    .Value("FXAA", ETarnwickUpscalingMode::FXAA)
    .Value("TAA", ETarnwickUpscalingMode::TAA)
    .Value("TSR", ETarnwickUpscalingMode::TSR)
    .Value("DLSS", ETarnwickUpscalingMode::DLSS);

IMPLEMENT_ENUM(ETarnwickUpscalingQuality)
    .Value("UltraQuality", ETarnwickUpscalingQuality::UltraQuality)
    .Value("Quality", ETarnwickUpscalingQuality::Quality)
    .Value("Balanced", ETarnwickUpscalingQuality::Balanced)
    .Value("Performance", ETarnwickUpscalingQuality::Performance);

IMPLEMENT_ENUM(ETarnwickRayTracingQuality)
    .Value("Low", ETarnwickRayTracingQuality::Low)
    .Value("Medium", ETarnwickRayTracingQuality::Medium)
    .Value("High", ETarnwickRayTracingQuality::High)
    .Value("Epic", ETarnwickRayTracingQuality::Epic);

IMPLEMENT_CLASS(UTarnwickSettingsLocal)
    .Property("UpscalingMode", &ThisClass::UpscalingMode, CPF_Config)
    .Property("UpscalingQuality", &ThisClass::UpscalingQuality, CPF_Config)
    .Property("RayTracingQuality", &ThisClass::RayTracingQuality, CPF_Config)
    .Property("LastCPUBenchmarkResult", &ThisClass::LastCPUBenchmarkResult, CPF_Config)
    .Property("LastGPUBenchmarkResult", &ThisClass::LastGPUBenchmarkResult, CPF_Config)
    .Function("CanRunAutoBenchmark", &ThisClass::CanRunAutoBenchmark, FUNC_BlueprintCallable)
    .Function("ShouldRunAutoBenchmarkAtStartup", &ThisClass::ShouldRunAutoBenchmarkAtStartup, FUNC_BlueprintCallable)
    .Function("RunAutoBenchmark", &ThisClass::RunAutoBenchmark, FUNC_BlueprintCallable, {"SaveImmediately"})
    .Config("GameUserSettings");

UTarnwickSettingsLocal* UTarnwickSettingsLocal::Get()
{
    static UTarnwickSettingsLocal* Settings = nullptr;
    if (!Settings)
    {
        Settings = NewObject<UTarnwickSettingsLocal>();
        Settings->AddToRoot();
    }
    return Settings;
}

IMPLEMENT_CLASS(UTarnwickPlatformSpecificRenderingSettings)
    .Property("bSupportsAutomaticVideoQualityBenchmark", &ThisClass::bSupportsAutomaticVideoQualityBenchmark, CPF_Config)
    .Config("Game");

const UTarnwickPlatformSpecificRenderingSettings* UTarnwickPlatformSpecificRenderingSettings::Get()
{
    return GetDefault<UTarnwickPlatformSpecificRenderingSettings>();
}

void UTarnwickSettingsLocal::LimitQualityLevels(int32 MaxLevel)
{
    const int32 Cap = FMath::Max(MaxLevel, 0);
    Scalability::FQualityLevels& Q = ScalabilityQuality;
    for (int32* Level : {&Q.ViewDistanceQuality, &Q.AntiAliasingQuality, &Q.ShadowQuality, &Q.ReflectionQuality, &Q.PostProcessQuality,
                         &Q.TextureQuality, &Q.EffectsQuality, &Q.FoliageQuality, &Q.ShadingQuality, &Q.LandscapeQuality})
    {
        *Level = FMath::Max(0, FMath::Min(*Level, Cap));
    }
    Q.GlobalIlluminationQuality = FMath::Max(1, FMath::Min(Q.GlobalIlluminationQuality, Cap));
}

void UTarnwickSettingsLocal::ApplyUpscalingSettings()
{
    static constexpr float TSRPercentages[] = {75.0f, 66.7f, 58.0f, 50.0f};
    static constexpr float DLSSPercentages[] = {77.0f, 66.7f, 58.0f, 50.0f};
    const int32 QualityIndex = FMath::Min(static_cast<int32>(UpscalingQuality), 3);
    bool bDLSS = false;
    int32 Method = 0;
    float ScreenPercentage = 100.0f;
    switch (UpscalingMode)
    {
    case ETarnwickUpscalingMode::FXAA: Method = 1; break;
    case ETarnwickUpscalingMode::TAA: Method = 2; break;
    case ETarnwickUpscalingMode::TSR:
        Method = 4;
        ScreenPercentage = TSRPercentages[QualityIndex];
        break;
    case ETarnwickUpscalingMode::DLSS:
        Method = 4;
        bDLSS = true;
        ScreenPercentage = DLSSPercentages[QualityIndex];
        break;
    default: return;
    }
    if (!bDLSS) SetIfPresent(TEXT("r.NGX.DLSS.Enable"), TEXT("0"), ECVF_SetByDeviceProfile);
    SetIfPresent(TEXT("r.AntiAliasingMethod"), FString::FromInt(Method), ECVF_SetByDeviceProfile);
    if (bDLSS) SetIfPresent(TEXT("r.NGX.DLSS.Enable"), TEXT("1"), ECVF_SetByDeviceProfile);
    SetIfPresent(TEXT("r.ScreenPercentage"), FString::Printf(TEXT("%g"), static_cast<double>(ScreenPercentage)), ECVF_SetByConsole);
}

void UTarnwickSettingsLocal::SaveSettings()
{
    SaveConfig();
    GConfig->Flush(false, GGameUserSettingsIni);
}

bool UTarnwickSettingsLocal::CanRunAutoBenchmark() const
{
    const UTarnwickPlatformSpecificRenderingSettings* Platform = UTarnwickPlatformSpecificRenderingSettings::Get();
    return Platform && Platform->bSupportsAutomaticVideoQualityBenchmark;
}

bool UTarnwickSettingsLocal::ShouldRunAutoBenchmarkAtStartup() const
{
    return CanRunAutoBenchmark() && LastCPUBenchmarkResult == -1.0f;
}

void UTarnwickSettingsLocal::RunAutoBenchmark(bool SaveImmediately)
{
    ScalabilityQuality = Scalability::BenchmarkQualityLevels(10, 1.0f, 1.0f);
    LastCPUBenchmarkResult = ScalabilityQuality.CPUBenchmarkResults;
    LastGPUBenchmarkResult = ScalabilityQuality.GPUBenchmarkResults;
    LimitQualityLevels(2);
    if (RayTracingQuality == ETarnwickRayTracingQuality::Epic) RayTracingQuality = ETarnwickRayTracingQuality::High;
    Scalability::SetQualityLevels(ScalabilityQuality, false);
    if (IsDLSSSupported() && UpscalingMode != ETarnwickUpscalingMode::DLSS)
    {
        UpscalingMode = ETarnwickUpscalingMode::DLSS;
        ApplyUpscalingSettings();
    }
    if (SaveImmediately) SaveSettings();
}
