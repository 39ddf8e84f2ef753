#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"
#include "Scalability.h"
#include "UObject/Object.h"

// How the game's window covers the display.
namespace EWindowMode
{
enum Type : uint8
{
    Fullscreen = 0,
    WindowedFullscreen = 1,
    Windowed = 2,
};
// A stored number as a mode; anything out of range is WindowedFullscreen.
Type ConvertIntToWindowMode(int32 InWindowMode);
}
DECLARE_ENUM(EWindowMode::Type)

// The resolution and window mode the engine runs with (what the last applied settings asked).
struct FSystemResolution
{
    int32 ResX = 1280;
    int32 ResY = 720;
    EWindowMode::Type WindowMode = EWindowMode::WindowedFullscreen;
    // How many times settings were applied to it.
    int32 NumApplied = 0;
};
extern FSystemResolution GSystemResolution;

// The machine's user settings: resolution, window mode, vertical sync, frame-rate limit, the
// scalability levels and the benchmark results. One object per engine (UEngine::GetGameUserSettings,
// of the class "GameUserSettingsClassName" of [/Script/Engine.Engine] names), kept in the
// "GameUserSettings" configuration file under the saved-data folder: its configuration properties
// in the section of its class, the scalability levels in [ScalabilityGroups].
//
// Loading refuses a section that is damaged (a value that does not read as its property's type, a
// window mode, resolution or level out of range, a settings version other than this one's): a
// warning names the file, every value keeps its default, and the file is left as it is. Saving
// rewrites only this object's keys: the file's other sections stay.
class UGameUserSettings : public UObject
{
    DECLARE_CLASS(UGameUserSettings, UObject)

public:
    UGameUserSettings();

    // The engine's object (null without an engine).
    static UGameUserSettings* GetGameUserSettings();

    // The version written with the settings; a file of another version is refused.
    static constexpr int32 CurrentVersion = 5;

    virtual void LoadSettings(bool bForceReload = false);
    virtual void SaveSettings();
    // ApplyResolutionSettings, ApplyNonResolutionSettings, then SaveSettings.
    virtual void ApplySettings(bool bCheckForCommandLineOverrides);
    virtual void ApplyNonResolutionSettings();
    virtual void ApplyResolutionSettings(bool bCheckForCommandLineOverrides);
    // The applied resolution and window mode become the confirmed ones.
    virtual void ConfirmVideoMode();
    // Back to what is in force: the confirmed resolution and window mode, the engine's levels.
    virtual void ResetToCurrentSettings();
    virtual void SetToDefaults();
    // Brings values out of range back into it (window mode, resolution, levels).
    virtual void ValidateSettings();

    FIntPoint GetScreenResolution() const { return FIntPoint(ResolutionSizeX, ResolutionSizeY); }
    void SetScreenResolution(FIntPoint Resolution);
    FIntPoint GetLastConfirmedScreenResolution() const { return FIntPoint(LastUserConfirmedResolutionSizeX, LastUserConfirmedResolutionSizeY); }
    EWindowMode::Type GetFullscreenMode() const { return EWindowMode::ConvertIntToWindowMode(FullscreenMode); }
    EWindowMode::Type GetLastConfirmedFullscreenMode() const { return EWindowMode::ConvertIntToWindowMode(LastConfirmedFullscreenMode); }
    void SetFullscreenMode(EWindowMode::Type InFullscreenMode);
    bool IsVSyncEnabled() const { return bUseVSync; }
    void SetVSyncEnabled(bool bEnable) { bUseVSync = bEnable; }
    float GetFrameRateLimit() const { return FrameRateLimit; }
    void SetFrameRateLimit(float NewLimit) { FrameRateLimit = NewLimit; }
    // The limit the engine should run at (0: none); the game may combine it with others.
    virtual float GetEffectiveFrameRateLimit();

    // Every scalability group to one level (clamped 0..4); -1 when the groups differ.
    virtual void SetOverallScalabilityLevel(int32 Value);
    virtual int32 GetOverallScalabilityLevel() const;
    // One scalability group each (a level is kept between 0 and 4).
    void SetViewDistanceQuality(int32 Value) { ScalabilityQuality.ViewDistanceQuality = ClampLevel(Value); }
    int32 GetViewDistanceQuality() const { return ScalabilityQuality.ViewDistanceQuality; }
    void SetAntiAliasingQuality(int32 Value) { ScalabilityQuality.AntiAliasingQuality = ClampLevel(Value); }
    int32 GetAntiAliasingQuality() const { return ScalabilityQuality.AntiAliasingQuality; }
    void SetShadowQuality(int32 Value) { ScalabilityQuality.ShadowQuality = ClampLevel(Value); }
    int32 GetShadowQuality() const { return ScalabilityQuality.ShadowQuality; }
    void SetGlobalIlluminationQuality(int32 Value) { ScalabilityQuality.GlobalIlluminationQuality = ClampLevel(Value); }
    int32 GetGlobalIlluminationQuality() const { return ScalabilityQuality.GlobalIlluminationQuality; }
    void SetReflectionQuality(int32 Value) { ScalabilityQuality.ReflectionQuality = ClampLevel(Value); }
    int32 GetReflectionQuality() const { return ScalabilityQuality.ReflectionQuality; }
    void SetPostProcessingQuality(int32 Value) { ScalabilityQuality.PostProcessQuality = ClampLevel(Value); }
    int32 GetPostProcessingQuality() const { return ScalabilityQuality.PostProcessQuality; }
    void SetTextureQuality(int32 Value) { ScalabilityQuality.TextureQuality = ClampLevel(Value); }
    int32 GetTextureQuality() const { return ScalabilityQuality.TextureQuality; }
    void SetVisualEffectQuality(int32 Value) { ScalabilityQuality.EffectsQuality = ClampLevel(Value); }
    int32 GetVisualEffectQuality() const { return ScalabilityQuality.EffectsQuality; }
    // The resolution quality as a percentage (kept between 10 and 100).
    void SetResolutionScaleValueEx(float NewScaleValue);
    float GetResolutionScaleValueEx() const { return ScalabilityQuality.ResolutionQuality; }

    // Rates the machine into the levels and the last results (nothing is applied).
    void RunHardwareBenchmark(int32 WorkScale = 10, float CPUMultiplier = 1.0f, float GPUMultiplier = 1.0f);
    // Applies the levels now and saves.
    void ApplyHardwareBenchmarkResults();

    // What LoadSettings did with the file the last time: whether it read the section, and whether
    // it refused it as damaged.
    bool WasLoadedFromFile() const { return bLoadedFromFile; }
    bool WasFileRefused() const { return bFileRefused; }

    // Kept in the file.
    bool bUseVSync = false;
    int32 ResolutionSizeX = 1280;
    int32 ResolutionSizeY = 720;
    int32 LastUserConfirmedResolutionSizeX = 1280;
    int32 LastUserConfirmedResolutionSizeY = 720;
    int32 FullscreenMode = EWindowMode::WindowedFullscreen;
    int32 LastConfirmedFullscreenMode = EWindowMode::WindowedFullscreen;
    int32 Version = 0;
    float FrameRateLimit = 0.0f;
    float LastCPUBenchmarkResult = -1.0f;
    float LastGPUBenchmarkResult = -1.0f;
    // In [ScalabilityGroups], as the engine's "sg." keys.
    Scalability::FQualityLevels ScalabilityQuality;

protected:
    static int32 ClampLevel(int32 Value) { return FMath::Clamp(Value, 0, 4); }
    // A game's extra check of what was just read; false (with Why) refuses the file.
    virtual bool IsReadStateValid(FString& Why) const;

private:
    // Reads the section into this object; false with Why when a value does not read.
    bool ReadFromFile(FString& Why, bool& bFoundSection);
    TArray<TPair<FProperty*, FString>> ExportConfigValues() const;
    void ImportConfigValues(const TArray<TPair<FProperty*, FString>>& Values);

    bool bLoadedFromFile = false;
    bool bFileRefused = false;
};
