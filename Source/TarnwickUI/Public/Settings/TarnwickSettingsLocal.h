#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameFramework/GameUserSettings.h"
#include "Internationalization/Text.h"
#include "Scalability.h"
#include "UObject/ObjectPtr.h"

class USoundControlBus;
class USoundControlBusMix;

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

enum class ETarnwickStatDisplayMode : uint8
{
    Hidden,
    TextOnly,
    GraphOnly,
    TextAndGraph,
};
DECLARE_ENUM(ETarnwickStatDisplayMode)

enum class ETarnwickDisplayablePerformanceStat : uint8
{
    ClientFPS,
    ServerFPS,
    IdleTime,
    FrameTime,
    FrameTime_GameThread,
    FrameTime_RenderThread,
    FrameTime_RHIThread,
    FrameTime_GPU,
    Ping,
    PacketLoss_Incoming,
    PacketLoss_Outgoing,
    PacketRate_Incoming,
    PacketRate_Outgoing,
    PacketSize_Incoming,
    PacketSize_Outgoing,
    // The number of statistics; no statistic.
    Count,
};
DECLARE_ENUM(ETarnwickDisplayablePerformanceStat)

// The engine's quality levels as a device profile would give them, with the benchmark results.
struct FTarnwickScalabilitySnapshot
{
    DECLARE_STRUCT(FTarnwickScalabilitySnapshot)

    FTarnwickScalabilitySnapshot();

    Scalability::FQualityLevels Qualities;
    bool bActive = false;
    bool bHasOverrides = false;
};

// The rendering settings in force, as plain texts (the preset is localised).
struct FRZ_RenderingSettingsSummary
{
    DECLARE_STRUCT(FRZ_RenderingSettingsSummary)

    FText HardwareRayTracing;
    FText AAUpscaling;
    FText QualityPreset;
    FText GlobalRayTracingQuality;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnTarnwickLocalSettingsEvent);
DECLARE_MULTICAST_DELEGATE(FOnTarnwickPerfStatSettingsChanged);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnTarnwickAudioOutputDeviceChanged, const FString& /*DeviceId*/);

// The machine's settings: the engine's game-user settings (resolution, window mode, frame-rate
// limit, scalability, benchmark) with the volumes and their control-bus mix, the audio device, HDR
// audio and headphone mode, frame-rate caps, the device-profile quality suffix and frame pacing,
// upscaling, frame generation, ray tracing, display gamma and the rendering summary. Kept in the
// "GameUserSettings" file (UGameUserSettings says how a damaged file is refused); setters change
// what is in force at once or at the next apply, and never save, except the headphone mode, the
// first-run upscaler and a benchmark asked to.
class UTarnwickSettingsLocal : public UGameUserSettings
{
    DECLARE_CLASS(UTarnwickSettingsLocal, UGameUserSettings)

public:
    UTarnwickSettingsLocal();

    // The engine's game-user settings as this class; null without an engine or when they are of
    // another class.
    static UTarnwickSettingsLocal* Get();

    void BeginDestroy() override;

    // The engine's operations.
    void ApplyNonResolutionSettings() override;
    void ConfirmVideoMode() override;
    void SetOverallScalabilityLevel(int32 Value) override;
    int32 GetOverallScalabilityLevel() const override;
    void LoadSettings(bool bForceReload = false) override;
    void ResetToCurrentSettings() override;
    void SetToDefaults() override;
    float GetEffectiveFrameRateLimit() override;

    // Volumes: stored, then pushed to the control-bus mix at once (never saved here).
    float GetOverallVolume() const { return OverallVolume; }
    void SetOverallVolume(float InVolume);
    float GetMusicVolume() const { return MusicVolume; }
    void SetMusicVolume(float InVolume);
    float GetAmbientVolume() const { return AmbientVolume; }
    void SetAmbientVolume(float InVolume);
    float GetSoundFXVolume() const { return SoundFXVolume; }
    void SetSoundFXVolume(float InVolume);
    // Loads the mix if needed, activates it again and pushes the four volumes.
    void ReloadVolumes();

    FString GetAudioOutputDeviceId() const { return AudioOutputDeviceId; }
    void SetAudioOutputDeviceId(const FString& InAudioOutputDeviceId);
    bool IsHDRAudioModeEnabled() const { return UseHDRAudioMode; }
    void SetHDRAudioModeEnabled(bool Enabled);
    bool IsHeadphoneModeEnabled() const { return UseHeadphoneMode; }
    // Puts the mode in force and, when it changes, stores it and saves the settings (unless a
    // FHeadphoneSaveDeferral lives).
    void SetHeadphoneModeEnabled(bool Enabled);
    bool CanModifyHeadphoneModeEnabled() const;

    // While one lives, a headphone-mode change is put in force and stored but not written: applying
    // display values the player has not kept yet must not save them with it. The save that follows
    // (the settings screen's on Keep) writes the mode with the rest.
    class FHeadphoneSaveDeferral
    {
    public:
        explicit FHeadphoneSaveDeferral(UTarnwickSettingsLocal& InSettings) : Settings(InSettings) { ++Settings.HeadphoneSaveDeferrals; }
        ~FHeadphoneSaveDeferral() { --Settings.HeadphoneSaveDeferrals; }
        FHeadphoneSaveDeferral(const FHeadphoneSaveDeferral&) = delete;
        FHeadphoneSaveDeferral& operator=(const FHeadphoneSaveDeferral&) = delete;

    private:
        UTarnwickSettingsLocal& Settings;
    };

    bool GetUseCustomFrameRateLimit() const { return bUseCustomFrameRateLimit; }
    void SetUseCustomFrameRateLimit(bool bEnabled);
    float GetFrameRateLimit_Always() const { return GetFrameRateLimit(); }
    void SetFrameRateLimit_Always(float NewLimitFPS);

    FString GetDesiredDeviceProfileQualitySuffix() const { return DesiredUserChosenDeviceProfileSuffix; }
    void SetDesiredDeviceProfileQualitySuffix(const FString& InDesiredSuffix) { DesiredUserChosenDeviceProfileSuffix = InDesiredSuffix; }

    FName GetControllerPlatform() const { return ControllerPlatform; }
    void SetControllerPlatform(FName InControllerPlatform);

    ETarnwickUpscalingMode GetUpscalingMode() const { return UpscalingMode; }
    void SetUpscalingMode(ETarnwickUpscalingMode InMode);
    ETarnwickUpscalingQuality GetUpscalingQuality() const { return UpscalingQuality; }
    void SetUpscalingQuality(ETarnwickUpscalingQuality InQuality);
    bool IsDLSSFrameGenerationEnabled() const { return bDLSSFrameGenerationEnabled; }
    void SetDLSSFrameGenerationEnabled(bool bEnabled) { bDLSSFrameGenerationEnabled = bEnabled; }
    bool IsRayTracingEnabled() const { return bRayTracingEnabled; }
    void SetRayTracingEnabled(bool bEnabled) { bRayTracingEnabled = bEnabled; }
    ETarnwickRayTracingQuality GetRayTracingQuality() const { return RayTracingQuality; }
    void SetRayTracingQuality(ETarnwickRayTracingQuality InQuality) { RayTracingQuality = InQuality; }

    float GetDisplayGamma() const { return DisplayGamma; }
    void SetDisplayGamma(float InGamma);
    // Percentage = normalized x 100, and 33 % is applied as 34 %.
    void SetResolutionScaleNormalized_Fixed(float NewScaleNormalized);
    // Exclusive fullscreen (0) is stored as windowed fullscreen (1).
    void SetWindowMode(int32 InWindowMode);

    FRZ_RenderingSettingsSummary GetAppliedRenderingSettingsSummary() const;

    // The automatic quality benchmark.
    bool CanRunAutoBenchmark() const;
    // True when the benchmark is offered and has never run (the last CPU result is still -1).
    bool ShouldRunAutoBenchmarkAtStartup() const;
    // Benchmarks the machine, caps the levels at High, lowers Epic ray tracing to High, applies the
    // levels, picks DLSS where the hardware has it, and saves when SaveImmediately.
    void RunAutoBenchmark(bool SaveImmediately);
    // Caps every scalability group at MaxLevel (a negative cap counts as 0) and keeps global
    // illumination between 1 and MaxLevel. Resolution quality is left alone.
    void LimitQualityLevels(int32 MaxLevel);

    // Pushes the upscaling mode and quality to "r.NGX.DLSS.Enable", "r.AntiAliasingMethod" and
    // "r.ScreenPercentage"; a variable that does not exist is skipped.
    void ApplyUpscalingSettings();
    // Pushes the ray-tracing quality's variables (game-override priority).
    void ApplyRayTracingQuality();
    // Whether the graphics hardware can run DLSS and its frame generation. No upscaler kit is
    // present here: never.
    virtual bool IsDLSSSupported() const { return false; }
    virtual bool IsDLSSFrameGenerationSupported() const { return false; }

    // Quality caps of mobile-style pacing and the device profile's own levels.
    int32 GetMaxSupportedOverallQualityLevel() const;
    int32 GetLowestQualityWithFrameRateLimit();
    static void FillScalabilitySettingsFromDeviceProfile(FTarnwickScalabilitySnapshot& Snapshot, const FString& Suffix);

    // Applies the chosen device-profile suffix (the nearest the display's refresh rate allows) and
    // the frame pacing.
    void UpdateGameModeDeviceProfileAndFps();

    // The engine's events this object follows (only the engine's own object acts on them).
    void HandleAppActivationStateChanged(bool bIsActive);
    void HandlePostEngineInit();

    // At game-module start-up: an AMD adapter turns hardware ray tracing off.
    static void ApplyGraphicsAdapterRule(const FString& VendorName);

    // Kept in the file.
    TMap<ETarnwickDisplayablePerformanceStat, ETarnwickStatDisplayMode> DisplayStatList;
    bool bHasCompletedGammaCalibration = false;
    float DisplayGamma = 2.2f;
    bool bUseCustomFrameRateLimit = false;
    ETarnwickUpscalingMode UpscalingMode = ETarnwickUpscalingMode::TSR;
    bool bHasAutoSelectedInitialUpscaler = false;
    ETarnwickUpscalingQuality UpscalingQuality = ETarnwickUpscalingQuality::Quality;
    bool bDLSSFrameGenerationEnabled = false;
    float FrameRateLimit_OnBattery = 60.0f;
    float FrameRateLimit_InMenu = 144.0f;
    float FrameRateLimit_WhenBackgrounded = 30.0f;
    bool bRayTracingEnabled = true;
    ETarnwickRayTracingQuality RayTracingQuality = ETarnwickRayTracingQuality::Medium;
    FString UserChosenDeviceProfileSuffix;
    bool UseHeadphoneMode = false;
    bool UseHDRAudioMode = false;
    FString AudioOutputDeviceId;
    float OverallVolume = 1.0f;
    float MusicVolume = 1.0f;
    float AmbientVolume = 1.0f;
    float SoundFXVolume = 1.0f;
    float SafeZoneScale = -1.0f;
    FName ControllerPlatform;
    FName ControllerPreset = FName(TEXT("Default"));
    FName InputConfigName = FName(TEXT("Default"));

    // In memory only.
    FOnTarnwickLocalSettingsEvent OnGammaCalibrationRequested;
    FOnTarnwickLocalSettingsEvent OnSettingsApplied;
    FOnTarnwickPerfStatSettingsChanged OnPerfStatSettingsChanged;
    FOnTarnwickAudioOutputDeviceChanged OnAudioOutputDeviceIdChanged;
    ETarnwickRayTracingQuality AppliedRayTracingQuality = ETarnwickRayTracingQuality::Medium;
    bool bRayTracingQualityApplied = false;
    FTarnwickScalabilitySnapshot DeviceDefaultScalability;
    bool bApplyingOverallQuality = false;
    FString DesiredUserChosenDeviceProfileSuffix;
    FString CurrentAppliedDeviceProfileOverrideSuffix;
    bool DesiredHeadphoneMode = false;
    // Live FHeadphoneSaveDeferral scopes.
    int32 HeadphoneSaveDeferrals = 0;
    TMap<FName, TObjectPtr<USoundControlBus>> ControlBusMap;
    TObjectPtr<USoundControlBusMix> ControlBusMix;
    bool SoundControlBusMixLoaded = false;
    bool bFrontEndPerformanceMode = false;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    bool IsReadStateValid(FString& Why) const override;

private:
    bool IsEnginesSettings() const;
    void EnforceWindowedFullscreen();
    void RaiseGlobalIlluminationToMedium();
    void PushEffectiveFrameRateLimit();
    bool CanApplyRendering() const;
    void ApplyFrameGeneration();
    void LoadUserControlBusMix();
    void ActivateControlBusMix();
    void ApplyControlBusVolumes();
    void StoreVolumeAndPush(float& Volume, float InVolume);
    void PushControllerPlatform();

    FDelegateHandle OnApplicationActivationStateChangedHandle;
    FDelegateHandle OnPostEngineInitHandle;
    // The quality-limit list last parsed, with its source text.
    TArray<TPair<int32, int32>> OverallQualityLimits;
    FString OverallQualityLimitsText;
    bool bOverallQualityLimitsParsed = false;
};

// Parses "FPS:Value,FPS2:Value2,..." into pairs sorted by frame rate; a malformed text logs an error
// naming Name and gives no pairs.
TArray<TPair<int32, int32>> ParseTarnwickQualityLimitList(const TCHAR* Name, const FString& Text);
