/*
 * Keeps the machine's video, audio, frame-rate and input choices and turns them into console
 * variables, control-bus levels, a device profile and engine limits. LoadSettings reads the stored
 * values and corrects some of them. Many setters act at once, while the headphone mode and the
 * device-profile suffix also have a pending Desired value that ApplyNonResolutionSettings puts
 * into force. That method is the main path: audio first, then rendering where the process can
 * render, then the notifications. The volume code shares one mix that is loaded on demand, and
 * frame-rate changes go through GetEffectiveFrameRateLimit.
 */
#include "Settings/TarnwickSettingsLocal.h"

#include "AudioModulation.h"
#include "CommonInputPlatformSettings.h"
#include "CommonInputSubsystem.h"
#include "DeveloperSettings/TarnwickAudioSettings.h"
#include "DeviceProfiles/DeviceProfileManager.h"
#include "Engine/Engine.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "Misc/App.h"
#include "Misc/CString.h"
#include "Misc/CommandLine.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Parse.h"
#include "Modules/ModuleManager.h"
#include "ProfilingDebugging/CsvProfiler.h"
#include "Rendering/RenderingPlatform.h"
#include "Settings/TarnwickPlatformConsoleVariables.h"
#include "Settings/TarnwickPlatformSpecificRenderingSettings.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

DEFINE_LOG_CATEGORY_STATIC(LogTarnwickLocalSettings, Log, All);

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

IMPLEMENT_ENUM(ETarnwickStatDisplayMode)
    .Value("Hidden", ETarnwickStatDisplayMode::Hidden)
    .Value("TextOnly", ETarnwickStatDisplayMode::TextOnly)
    .Value("GraphOnly", ETarnwickStatDisplayMode::GraphOnly)
    .Value("TextAndGraph", ETarnwickStatDisplayMode::TextAndGraph);

IMPLEMENT_ENUM(ETarnwickDisplayablePerformanceStat)
    .Value("ClientFPS", ETarnwickDisplayablePerformanceStat::ClientFPS)
    .Value("ServerFPS", ETarnwickDisplayablePerformanceStat::ServerFPS)
    .Value("IdleTime", ETarnwickDisplayablePerformanceStat::IdleTime)
    .Value("FrameTime", ETarnwickDisplayablePerformanceStat::FrameTime)
    .Value("FrameTime_GameThread", ETarnwickDisplayablePerformanceStat::FrameTime_GameThread)
    .Value("FrameTime_RenderThread", ETarnwickDisplayablePerformanceStat::FrameTime_RenderThread)
    .Value("FrameTime_RHIThread", ETarnwickDisplayablePerformanceStat::FrameTime_RHIThread)
    .Value("FrameTime_GPU", ETarnwickDisplayablePerformanceStat::FrameTime_GPU)
    .Value("Ping", ETarnwickDisplayablePerformanceStat::Ping)
    .Value("PacketLoss_Incoming", ETarnwickDisplayablePerformanceStat::PacketLoss_Incoming)
    .Value("PacketLoss_Outgoing", ETarnwickDisplayablePerformanceStat::PacketLoss_Outgoing)
    .Value("PacketRate_Incoming", ETarnwickDisplayablePerformanceStat::PacketRate_Incoming)
    .Value("PacketRate_Outgoing", ETarnwickDisplayablePerformanceStat::PacketRate_Outgoing)
    .Value("PacketSize_Incoming", ETarnwickDisplayablePerformanceStat::PacketSize_Incoming)
    .Value("PacketSize_Outgoing", ETarnwickDisplayablePerformanceStat::PacketSize_Outgoing)
    .Value("Count", ETarnwickDisplayablePerformanceStat::Count);

// Only the two flags are registered for reflection; the quality levels in the snapshot are plain
// data.
IMPLEMENT_STRUCT(FTarnwickScalabilitySnapshot)
    .Property("bActive", &FTarnwickScalabilitySnapshot::bActive)
    .Property("bHasOverrides", &FTarnwickScalabilitySnapshot::bHasOverrides);

IMPLEMENT_STRUCT(FRZ_RenderingSettingsSummary)
    .Property("HardwareRayTracing", &FRZ_RenderingSettingsSummary::HardwareRayTracing)
    .Property("AAUpscaling", &FRZ_RenderingSettingsSummary::AAUpscaling)
    .Property("QualityPreset", &FRZ_RenderingSettingsSummary::QualityPreset)
    .Property("GlobalRayTracingQuality", &FRZ_RenderingSettingsSummary::GlobalRayTracingQuality);

// Properties marked CPF_Config are kept in the GameUserSettings config, while the two Desired
// values are transient and are set again from the stored ones on load. The function strings matter
// as well: settings bound by getter and setter paths find these functions by name.
IMPLEMENT_CLASS(UTarnwickSettingsLocal)
    .Property("DisplayStatList", &ThisClass::DisplayStatList, CPF_Config)
    .Property("bHasCompletedGammaCalibration", &ThisClass::bHasCompletedGammaCalibration, CPF_Config | CPF_BlueprintVisible)
    .Property("DisplayGamma", &ThisClass::DisplayGamma, CPF_Config)
    .Property("bUseCustomFrameRateLimit", &ThisClass::bUseCustomFrameRateLimit, CPF_Config)
    .Property("UpscalingMode", &ThisClass::UpscalingMode, CPF_Config)
    .Property("bHasAutoSelectedInitialUpscaler", &ThisClass::bHasAutoSelectedInitialUpscaler, CPF_Config)
    .Property("UpscalingQuality", &ThisClass::UpscalingQuality, CPF_Config)
    .Property("bDLSSFrameGenerationEnabled", &ThisClass::bDLSSFrameGenerationEnabled, CPF_Config)
    .Property("FrameRateLimit_OnBattery", &ThisClass::FrameRateLimit_OnBattery, CPF_Config)
    .Property("FrameRateLimit_InMenu", &ThisClass::FrameRateLimit_InMenu, CPF_Config)
    .Property("FrameRateLimit_WhenBackgrounded", &ThisClass::FrameRateLimit_WhenBackgrounded, CPF_Config)
    .Property("bRayTracingEnabled", &ThisClass::bRayTracingEnabled, CPF_Config)
    .Property("RayTracingQuality", &ThisClass::RayTracingQuality, CPF_Config)
    .Property("UserChosenDeviceProfileSuffix", &ThisClass::UserChosenDeviceProfileSuffix, CPF_Config)
    .Property("UseHeadphoneMode", &ThisClass::UseHeadphoneMode, CPF_Config)
    .Property("UseHDRAudioMode", &ThisClass::UseHDRAudioMode, CPF_Config)
    .Property("AudioOutputDeviceId", &ThisClass::AudioOutputDeviceId, CPF_Config)
    .Property("OverallVolume", &ThisClass::OverallVolume, CPF_Config)
    .Property("MusicVolume", &ThisClass::MusicVolume, CPF_Config)
    .Property("AmbientVolume", &ThisClass::AmbientVolume, CPF_Config)
    .Property("SoundFXVolume", &ThisClass::SoundFXVolume, CPF_Config)
    .Property("SafeZoneScale", &ThisClass::SafeZoneScale, CPF_Config)
    .Property("ControllerPlatform", &ThisClass::ControllerPlatform, CPF_Config)
    .Property("ControllerPreset", &ThisClass::ControllerPreset, CPF_Config)
    .Property("InputConfigName", &ThisClass::InputConfigName, CPF_Config)
    .Property("OnGammaCalibrationRequested", &ThisClass::OnGammaCalibrationRequested, CPF_BlueprintAssignable)
    .Property("OnSettingsApplied", &ThisClass::OnSettingsApplied, CPF_BlueprintAssignable)
    .Property("DesiredHeadphoneMode", &ThisClass::DesiredHeadphoneMode, CPF_Transient)
    .Property("DesiredUserChosenDeviceProfileSuffix", &ThisClass::DesiredUserChosenDeviceProfileSuffix, CPF_Transient)
    .Function("GetOverallVolume", &ThisClass::GetOverallVolume, FUNC_BlueprintCallable)
    .Function("SetOverallVolume", &ThisClass::SetOverallVolume, FUNC_BlueprintCallable, {"InVolume"})
    .Function("GetMusicVolume", &ThisClass::GetMusicVolume, FUNC_BlueprintCallable)
    .Function("SetMusicVolume", &ThisClass::SetMusicVolume, FUNC_BlueprintCallable, {"InVolume"})
    .Function("GetAmbientVolume", &ThisClass::GetAmbientVolume, FUNC_BlueprintCallable)
    .Function("SetAmbientVolume", &ThisClass::SetAmbientVolume, FUNC_BlueprintCallable, {"InVolume"})
    .Function("GetSoundFXVolume", &ThisClass::GetSoundFXVolume, FUNC_BlueprintCallable)
    .Function("SetSoundFXVolume", &ThisClass::SetSoundFXVolume, FUNC_BlueprintCallable, {"InVolume"})
    .Function("ReloadVolumes", &ThisClass::ReloadVolumes, FUNC_BlueprintCallable)
    .Function("GetAudioOutputDeviceId", &ThisClass::GetAudioOutputDeviceId, FUNC_BlueprintCallable)
    .Function("SetAudioOutputDeviceId", &ThisClass::SetAudioOutputDeviceId, FUNC_BlueprintCallable, {"InAudioOutputDeviceId"})
    .Function("IsHDRAudioModeEnabled", &ThisClass::IsHDRAudioModeEnabled, FUNC_BlueprintCallable)
    .Function("SetHDRAudioModeEnabled", &ThisClass::SetHDRAudioModeEnabled, FUNC_BlueprintCallable, {"Enabled"})
    .Function("IsHeadphoneModeEnabled", &ThisClass::IsHeadphoneModeEnabled, FUNC_BlueprintCallable)
    .Function("SetHeadphoneModeEnabled", &ThisClass::SetHeadphoneModeEnabled, FUNC_BlueprintCallable, {"Enabled"})
    .Function("CanModifyHeadphoneModeEnabled", &ThisClass::CanModifyHeadphoneModeEnabled, FUNC_BlueprintCallable)
    .Function("GetUseCustomFrameRateLimit", &ThisClass::GetUseCustomFrameRateLimit, FUNC_BlueprintCallable)
    .Function("SetUseCustomFrameRateLimit", &ThisClass::SetUseCustomFrameRateLimit, FUNC_BlueprintCallable, {"bEnabled"})
    .Function("GetFrameRateLimit_Always", &ThisClass::GetFrameRateLimit_Always, FUNC_BlueprintCallable)
    .Function("SetFrameRateLimit_Always", &ThisClass::SetFrameRateLimit_Always, FUNC_BlueprintCallable, {"NewLimitFPS"})
    .Function("GetDesiredDeviceProfileQualitySuffix", &ThisClass::GetDesiredDeviceProfileQualitySuffix, FUNC_BlueprintCallable)
    .Function("SetDesiredDeviceProfileQualitySuffix", &ThisClass::SetDesiredDeviceProfileQualitySuffix, FUNC_BlueprintCallable, {"InDesiredSuffix"})
    .Function("GetControllerPlatform", &ThisClass::GetControllerPlatform, FUNC_BlueprintCallable)
    .Function("SetControllerPlatform", &ThisClass::SetControllerPlatform, FUNC_BlueprintCallable, {"InControllerPlatform"})
    .Function("GetUpscalingMode", &ThisClass::GetUpscalingMode, FUNC_BlueprintCallable)
    .Function("SetUpscalingMode", &ThisClass::SetUpscalingMode, FUNC_BlueprintCallable, {"InMode"})
    .Function("GetUpscalingQuality", &ThisClass::GetUpscalingQuality, FUNC_BlueprintCallable)
    .Function("SetUpscalingQuality", &ThisClass::SetUpscalingQuality, FUNC_BlueprintCallable, {"InQuality"})
    .Function("IsDLSSFrameGenerationEnabled", &ThisClass::IsDLSSFrameGenerationEnabled, FUNC_BlueprintCallable)
    .Function("SetDLSSFrameGenerationEnabled", &ThisClass::SetDLSSFrameGenerationEnabled, FUNC_BlueprintCallable, {"bEnabled"})
    .Function("IsRayTracingEnabled", &ThisClass::IsRayTracingEnabled, FUNC_BlueprintCallable)
    .Function("SetRayTracingEnabled", &ThisClass::SetRayTracingEnabled, FUNC_BlueprintCallable, {"bEnabled"})
    .Function("GetRayTracingQuality", &ThisClass::GetRayTracingQuality, FUNC_BlueprintCallable)
    .Function("SetRayTracingQuality", &ThisClass::SetRayTracingQuality, FUNC_BlueprintCallable, {"InQuality"})
    .Function("GetDisplayGamma", &ThisClass::GetDisplayGamma, FUNC_BlueprintCallable)
    .Function("SetDisplayGamma", &ThisClass::SetDisplayGamma, FUNC_BlueprintCallable, {"InGamma"})
    .Function("SetResolutionScaleNormalized_Fixed", &ThisClass::SetResolutionScaleNormalized_Fixed, FUNC_BlueprintCallable, {"NewScaleNormalized"})
    .Function("SetWindowMode", &ThisClass::SetWindowMode, FUNC_BlueprintCallable, {"InWindowMode"})
    .Function("GetAppliedRenderingSettingsSummary", &ThisClass::GetAppliedRenderingSettingsSummary, FUNC_BlueprintCallable)
    .Function("CanRunAutoBenchmark", &ThisClass::CanRunAutoBenchmark, FUNC_BlueprintCallable)
    .Function("ShouldRunAutoBenchmarkAtStartup", &ThisClass::ShouldRunAutoBenchmarkAtStartup, FUNC_BlueprintCallable)
    .Function("RunAutoBenchmark", &ThisClass::RunAutoBenchmark, FUNC_BlueprintCallable, {"SaveImmediately"})
    .Config("GameUserSettings");

namespace
{
// The variable disables the feature, so its value is the opposite of the headphone mode.
const TCHAR* const BinauralVariable = TEXT("au.DisableBinauralSpatialization");

IConsoleVariable* FindVariable(const TCHAR* Name)
{
    return IConsoleManager::Get().FindConsoleVariable(Name);
}

// A variable that is not registered, for example because its plugin is absent, is skipped
// silently. One last set at a higher priority keeps its value, so the priority passed in decides
// whether the write takes effect.
void SetIfPresent(const TCHAR* Name, const FString& Value, EConsoleVariableFlags Priority)
{
    if (IConsoleVariable* Variable = FindVariable(Name)) Variable->Set(*Value, Priority);
}

const UTarnwickPlatformSpecificRenderingSettings* PlatformSettings()
{
    return UTarnwickPlatformSpecificRenderingSettings::Get();
}

ETarnwickFramePacingMode FramePacing()
{
    const UTarnwickPlatformSpecificRenderingSettings* Platform = PlatformSettings();
    return Platform ? Platform->FramePacingMode : ETarnwickFramePacingMode::DesktopStyle;
}

FString DefaultDeviceProfileSuffix()
{
    const UTarnwickPlatformSpecificRenderingSettings* Platform = PlatformSettings();
    return Platform ? Platform->DefaultDeviceProfileSuffix : FString();
}

// Two limits combined: a limit of 0 or less is no limit.
float CombineFrameRateLimits(float First, float Second)
{
    // Limits of 0 and 60 give 60, and 144 and 30 give 30. When neither limits anything the result
    // is again 0 or less, so calls can be chained.
    if (First <= 0.0f) return Second;
    if (Second <= 0.0f) return First;
    return FMath::Min(First, Second);
}

UWorld* CurrentPlayWorld()
{
    return GEngine ? GEngine->GetCurrentPlayWorld() : nullptr;
}

// Ties a channel's name to the member that holds its volume and to the setting that holds its bus
// path. The name is also the key in ControlBusMap, so loading and pushing have to use the same
// one.
struct FVolumeChannel
{
    const TCHAR* Name;
    float UTarnwickSettingsLocal::*Volume;
    FSoftObjectPath UTarnwickAudioSettings::*Bus;
};
// Loading and pushing both walk this table, so a channel added here takes part in both without
// further code there.
const FVolumeChannel VolumeChannels[] = {
    {TEXT("Overall"), &UTarnwickSettingsLocal::OverallVolume, &UTarnwickAudioSettings::OverallVolumeControlBus},
    {TEXT("Music"), &UTarnwickSettingsLocal::MusicVolume, &UTarnwickAudioSettings::MusicVolumeControlBus},
    {TEXT("Ambient"), &UTarnwickSettingsLocal::AmbientVolume, &UTarnwickAudioSettings::AmbientVolumeControlBus},
    {TEXT("SoundFX"), &UTarnwickSettingsLocal::SoundFXVolume, &UTarnwickAudioSettings::SoundFXVolumeControlBus},
};

// The index is the value of r.AntiAliasingMethod, so 4 gives TSR. The upper bound in the check has
// to grow with the array.
const TCHAR* AntiAliasingMethodName(int32 Method)
{
    static const TCHAR* const Names[] = {TEXT("None"), TEXT("FXAA"), TEXT("TAA"), TEXT("MSAA"), TEXT("TSR"), TEXT("SMAA")};
    return Method >= 0 && Method <= 5 ? Names[Method] : TEXT("Unknown");
}
}

// ---------------------------------------------------------------------------------------------
// Construction, lifetime and the engine's object.

FTarnwickScalabilitySnapshot::FTarnwickScalabilitySnapshot()
{
    // -1 marks a level as not given. The search for the highest level relies on this, since any
    // real level is greater.
    Qualities.ResolutionQuality = -1.0f;
    for (int32* Level : Qualities.GetGroupLevels()) *Level = -1;
}

// Defaults are set for every instance, but the class default object returns before subscribing, so
// it never reacts to application or engine events.
UTarnwickSettingsLocal::UTarnwickSettingsLocal()
{
    SetToDefaults();
    if (HasAnyFlags(RF_ClassDefaultObject)) return;
    OnApplicationActivationStateChangedHandle =
        FSlateApplication::Get().OnApplicationActivationStateChanged().AddUObject(this, &ThisClass::HandleAppActivationStateChanged);
    OnPostEngineInitHandle = FCoreDelegates::GetOnFEngineLoopInitComplete().AddUObject(this, &ThisClass::HandlePostEngineInit);
}

// Both subscriptions from the constructor are removed before the base class continues the
// destruction, so neither delegate keeps an entry for this object.
void UTarnwickSettingsLocal::BeginDestroy()
{
    FSlateApplication::Get().OnApplicationActivationStateChanged().Remove(OnApplicationActivationStateChangedHandle);
    FCoreDelegates::GetOnFEngineLoopInitComplete().Remove(OnPostEngineInitHandle);
    OnApplicationActivationStateChangedHandle.Reset();
    OnPostEngineInitHandle.Reset();
    Super::BeginDestroy();
}

// Gives null before the engine exists, and also when the engine's user settings are of another
// class, so callers have to check the result.
UTarnwickSettingsLocal* UTarnwickSettingsLocal::Get()
{
    return GEngine ? Cast<UTarnwickSettingsLocal>(GEngine->GetGameUserSettings()) : nullptr;
}

// The buses and the mix are not among the properties registered above. Without this report the
// garbage collector could free them while ControlBusMap and ControlBusMix still point to them.
void UTarnwickSettingsLocal::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    ThisClass* This = static_cast<ThisClass*>(InThis);
    for (TPair<FName, TObjectPtr<USoundControlBus>>& Bus : This->ControlBusMap) Collector.AddReferencedObject(Bus.Value, This);
    Collector.AddReferencedObject(This->ControlBusMix, This);
    Super::AddReferencedObjects(InThis, Collector);
}

// Rejects infinite and NaN values, which would otherwise spread through the volume and frame-rate
// calculations, where comparisons with NaN are false. Why is written by this method only on
// failure. A new float setting has to be added to the list to be covered.
bool UTarnwickSettingsLocal::IsReadStateValid(FString& Why) const
{
    if (!Super::IsReadStateValid(Why)) return false;
    for (const float Value : {DisplayGamma, OverallVolume, MusicVolume, AmbientVolume, SoundFXVolume, FrameRateLimit_OnBattery,
                              FrameRateLimit_InMenu, FrameRateLimit_WhenBackgrounded, SafeZoneScale})
    {
        if (!FMath::IsFinite(Value))
        {
            Why = TEXT("a number that is not finite");
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Defaults, load, reset and apply.

void UTarnwickSettingsLocal::EnforceWindowedFullscreen()
{
    SetIfPresent(TEXT("r.FullScreenMode"), TEXT("1"), ECVF_SetByGameSetting);
    // Exclusive fullscreen is replaced by windowed fullscreen. Confirming the mode makes it the
    // one the base class goes back to, so a later revert does not bring fullscreen back.
    if (GetFullscreenMode() == EWindowMode::Fullscreen)
    {
        SetFullscreenMode(EWindowMode::WindowedFullscreen);
        ConfirmVideoMode();
    }
}

// Keeps global illumination at level 1 or higher: 0 becomes 1, while 3 stays 3.
// GetOverallScalabilityLevel has to allow for this, because Low then no longer has all groups
// equal.
void UTarnwickSettingsLocal::RaiseGlobalIlluminationToMedium()
{
    SetGlobalIlluminationQuality(FMath::Max(GetGlobalIlluminationQuality(), 1));
}

void UTarnwickSettingsLocal::SetToDefaults()
{
    Super::SetToDefaults();
    UseHeadphoneMode = false;
    UseHDRAudioMode = false;
    // Clearing the flag makes the next apply or volume change load the buses and the mix again.
    SoundControlBusMixLoaded = false;
    RaiseGlobalIlluminationToMedium();
    bHasAutoSelectedInitialUpscaler = false;
    bDLSSFrameGenerationEnabled = false;
    EnforceWindowedFullscreen();
    // The chosen and the pending suffix are set together, so a reset leaves no profile change
    // waiting for the next apply.
    UserChosenDeviceProfileSuffix = DesiredUserChosenDeviceProfileSuffix = DefaultDeviceProfileSuffix();
    FrameRateLimit_InMenu = 144.0f;
    FrameRateLimit_WhenBackgrounded = 30.0f;
    FrameRateLimit_OnBattery = 60.0f;
}

// The base class loads first, because the corrections below would otherwise be overwritten by the
// stored values. The pending headphone mode and suffix are then set to the loaded ones, so that
// loading alone does not look like a change by the user.
void UTarnwickSettingsLocal::LoadSettings(bool bForceReload)
{
    Super::LoadSettings(bForceReload);
    RaiseGlobalIlluminationToMedium();
    EnforceWindowedFullscreen();
    // With console pacing the effective limit is always 0, so a stored limit is dropped as well.
    if (FramePacing() == ETarnwickFramePacingMode::ConsoleStyle) SetFrameRateLimit(0.0f);
    DesiredHeadphoneMode = UseHeadphoneMode;
    SetHeadphoneModeEnabled(UseHeadphoneMode);
    DesiredUserChosenDeviceProfileSuffix = UserChosenDeviceProfileSuffix;
    // With an empty suffix the plain sg. names are read. The snapshot later supplies the highest
    // quality level offered on mobile.
    FillScalabilitySettingsFromDeviceProfile(DeviceDefaultScalability, FString());
    OnPerfStatSettingsChanged.Broadcast();
}

void UTarnwickSettingsLocal::ResetToCurrentSettings()
{
    Super::ResetToCurrentSettings();
    // Drops a headphone choice that has not been applied yet.
    DesiredHeadphoneMode = UseHeadphoneMode;
    // The pending choice goes back to the one in force, as the headphone mode does.
    DesiredUserChosenDeviceProfileSuffix = UserChosenDeviceProfileSuffix;
}

void UTarnwickSettingsLocal::ConfirmVideoMode()
{
    Super::ConfirmVideoMode();
}

// False for a process that cannot render, for a dedicated server and for a run with -nullrhi. A
// missing world does not count against rendering, so this can be true before any world is in play.
bool UTarnwickSettingsLocal::CanApplyRendering() const
{
    const UWorld* World = CurrentPlayWorld();
    const bool bDedicatedServer = World && World->GetNetMode() == NM_DedicatedServer;
    return FApp::CanEverRender() && !bDedicatedServer && !FParse::Param(FCommandLine::Get(), TEXT("nullrhi"));
}

// Audio is applied even where rendering is not, for example on a dedicated server. Both
// notifications come last and are sent in either case, so listeners see the finished state.
void UTarnwickSettingsLocal::ApplyNonResolutionSettings()
{
    Super::ApplyNonResolutionSettings();
    if (UWorld* World = CurrentPlayWorld())
    {
        UE_LOG(LogTarnwickLocalSettings, Verbose, TEXT("AudioSystem : ApplyNonResolutionSettings World %s"), *World->GetName());
    }
    // The mix has to be loaded before it can be activated, and the volumes are pushed after that.
    if (!SoundControlBusMixLoaded) LoadUserControlBusMix();
    ActivateControlBusMix();
    ApplyControlBusVolumes();
    PushControllerPlatform();
    // The setter does the storing and the saving. Where the platform does not allow the change, it
    // returns early and UseHeadphoneMode keeps its value.
    if (DesiredHeadphoneMode != UseHeadphoneMode) SetHeadphoneModeEnabled(DesiredHeadphoneMode);
    // The suffix has to be taken over before UpdateGameModeDeviceProfileAndFps runs below, since
    // that method reads UserChosenDeviceProfileSuffix. Case is ignored here as it is in the lookup
    // there.
    if (!DesiredUserChosenDeviceProfileSuffix.Equals(UserChosenDeviceProfileSuffix, ESearchCase::IgnoreCase))
    {
        UserChosenDeviceProfileSuffix = DesiredUserChosenDeviceProfileSuffix;
    }
    if (CanApplyRendering())
    {
        if (GEngine) GEngine->DisplayGamma = DisplayGamma;
        UpdateGameModeDeviceProfileAndFps();
        // The upscaling variables are written after the device profile has been switched, so they
        // follow whatever the new profile sets.
        ApplyUpscalingSettings();
        ApplyFrameGeneration();
        if (IConsoleVariable* RayTracing = FindVariable(TEXT("r.RayTracing.Enable")))
        {
            RayTracing->Set(bRayTracingEnabled, ECVF_SetByGameSetting);
            // The value is read back because a higher-priority setter can make the variable keep
            // its old value, in which case the two numbers in the log differ.
            UE_LOG(LogTarnwickLocalSettings, Verbose, TEXT("RT.Enable requested %d, cvar now reads %d"), bRayTracingEnabled ? 1 : 0, RayTracing->GetInt());
        }
        ApplyRayTracingQuality();
    }
    OnPerfStatSettingsChanged.Broadcast();
    OnSettingsApplied.Broadcast();
}

void UTarnwickSettingsLocal::PushControllerPlatform()
{
    const ULocalPlayer* LocalPlayer = GetTypedOuter<ULocalPlayer>();
    if (UCommonInputSubsystem* CommonInput = LocalPlayer ? UCommonInputSubsystem::Get(LocalPlayer) : nullptr)
    {
        CommonInput->SetGamepadInputType(ControllerPlatform);
    }
}

// ---------------------------------------------------------------------------------------------
// Volumes and the control-bus mix.

void UTarnwickSettingsLocal::LoadUserControlBusMix()
{
    UWorld* World = CurrentPlayWorld();
    // Without a world nothing can be loaded; the loaded flag stays false, so a later call tries
    // again.
    if (!GEngine || !World) return;
    const UTarnwickAudioSettings* Audio = GetDefault<UTarnwickAudioSettings>();
    ControlBusMap.Empty();
    for (const FVolumeChannel& Channel : VolumeChannels)
    {
        const FSoftObjectPath& Path = Audio->*Channel.Bus;
        // A bus that fails to load is reported and left out of the map, and the remaining channels
        // carry on without it.
        if (USoundControlBus* Bus = Cast<USoundControlBus>(Path.TryLoad())) ControlBusMap.Add(FName(Channel.Name), Bus);
        else UE_LOG(LogTarnwickLocalSettings, Warning, TEXT("Control bus %s (%s) is not a sound control bus"), Channel.Name, *Path.ToString());
    }
    USoundControlBusMix* Mix = Cast<USoundControlBusMix>(Audio->UserSettingsControlBusMix.TryLoad());
    // Without the mix the flag also stays false, although the map of buses has been filled by now.
    // The next attempt empties that map and starts over.
    if (!Mix) return;
    UE_LOG(LogTarnwickLocalSettings, Verbose, TEXT("AudioSystem : LoadUserControlBusMix World %s"), *World->GetName());
    ControlBusMix = Mix;
    TArray<FSoundControlBusMixStage> Stages;
    for (const FVolumeChannel& Channel : VolumeChannels)
    {
        const TObjectPtr<USoundControlBus>* Bus = ControlBusMap.Find(FName(Channel.Name));
        if (!Bus) UE_LOG(LogTarnwickLocalSettings, Warning, TEXT("SetVolumeForControlBus No Control Bus Mix for buss %s"), Channel.Name);
        else if (!IsValid(Bus->Get())) UE_LOG(LogTarnwickLocalSettings, Warning, TEXT("SetVolumeForControlBus No Control Bus Mix Pointer for buss %s"), Channel.Name);
        else Stages.Add(UAudioModulationStatics::CreateBusMixStage(World, Bus->Get(), this->*Channel.Volume, 0.1f, 0.1f));
    }
    UAudioModulationStatics::UpdateMix(World, ControlBusMix, Stages);
    // Set only when the mix has been found and updated; the other audio methods take it as the
    // sign that both ControlBusMix and the map can be used.
    SoundControlBusMixLoaded = true;
}

void UTarnwickSettingsLocal::ActivateControlBusMix()
{
    UWorld* World = CurrentPlayWorld();
    if (!IsValid(World)) return;
    // Every active bus mix in the world is switched off first, not only this one, so a mix
    // activated by other code has to be activated again afterwards.
    UAudioModulationStatics::DeactivateAllBusMixes(World);
    UAudioModulationStatics::ActivateBusMix(World, ControlBusMix);
    UE_LOG(LogTarnwickLocalSettings, Verbose, TEXT("AudioSystem : Control Bus Mix Activated"));
}

void UTarnwickSettingsLocal::ApplyControlBusVolumes()
{
    // Gives loading one more chance, for example when the earlier attempt was made before a world
    // existed. If it fails again the method gives up with a warning, and the stored volumes wait
    // for the next call.
    if (!SoundControlBusMixLoaded)
    {
        LoadUserControlBusMix();
        ActivateControlBusMix();
    }
    if (!SoundControlBusMixLoaded)
    {
        UE_LOG(LogTarnwickLocalSettings, Warning, TEXT("UserControlBusMix Settings Failed to Load."));
        return;
    }
    UWorld* World = CurrentPlayWorld();
    UE_LOG(LogTarnwickLocalSettings, Verbose, TEXT("AudioSystem : SetVolumeForControlBus World %s"), World ? *World->GetName() : TEXT("None"));
    TArray<FSoundControlBusMixStage> Stages;
    // Builds one stage per usable channel and sends them together. A missing or invalid bus costs
    // only its own channel.
    for (const FVolumeChannel& Channel : VolumeChannels)
    {
        const TObjectPtr<USoundControlBus>* Bus = ControlBusMap.Find(FName(Channel.Name));
        if (!Bus)
        {
            UE_LOG(LogTarnwickLocalSettings, Warning, TEXT("SetVolumeForControlBus No Control Bus Mix for buss %s"), Channel.Name);
            continue;
        }
        if (!IsValid(Bus->Get()))
        {
            UE_LOG(LogTarnwickLocalSettings, Warning, TEXT("SetVolumeForControlBus No Control Bus Mix Pointer for buss %s"), Channel.Name);
            continue;
        }
        UE_LOG(LogTarnwickLocalSettings, Verbose, TEXT("AudioSystem : SetVolumeForControlBus Vol %s to %f"), Channel.Name, this->*Channel.Volume);
        Stages.Add(UAudioModulationStatics::CreateBusMixStage(World, Bus->Get(), this->*Channel.Volume, 0.01f, 0.01f));
    }
    UAudioModulationStatics::UpdateMix(World, ControlBusMix, Stages);
}

// Volume refers to one of the volume members. It has to be stored before the mix is loaded,
// because loading and pushing read the members through the channel table and not InVolume. All
// usable channels are pushed, not just the changed one. If loading fails the value is still kept.
void UTarnwickSettingsLocal::StoreVolumeAndPush(float& Volume, float InVolume)
{
    Volume = InVolume;
    if (!SoundControlBusMixLoaded) LoadUserControlBusMix();
    if (!SoundControlBusMixLoaded) UE_LOG(LogTarnwickLocalSettings, Warning, TEXT("UserControlBusMix Settings Failed to Load."));
    ActivateControlBusMix();
    ApplyControlBusVolumes();
}

// The four volume setters differ only in the member they pass. No range is enforced here, and the
// same value is pushed again if it is set twice.
void UTarnwickSettingsLocal::SetOverallVolume(float InVolume) { StoreVolumeAndPush(OverallVolume, InVolume); }
void UTarnwickSettingsLocal::SetMusicVolume(float InVolume) { StoreVolumeAndPush(MusicVolume, InVolume); }
void UTarnwickSettingsLocal::SetAmbientVolume(float InVolume) { StoreVolumeAndPush(AmbientVolume, InVolume); }
void UTarnwickSettingsLocal::SetSoundFXVolume(float InVolume) { StoreVolumeAndPush(SoundFXVolume, InVolume); }

// Sends the stored volumes again without changing them.
void UTarnwickSettingsLocal::ReloadVolumes()
{
    if (!SoundControlBusMixLoaded) LoadUserControlBusMix();
    ActivateControlBusMix();
    ApplyControlBusVolumes();
}

// ---------------------------------------------------------------------------------------------
// Audio device, HDR audio and headphones.

void UTarnwickSettingsLocal::SetAudioOutputDeviceId(const FString& InAudioOutputDeviceId)
{
    AudioOutputDeviceId = InAudioOutputDeviceId;
    // Changing the device is left to the listeners. There is no test for an equal id, so setting
    // the same one notifies them again.
    OnAudioOutputDeviceIdChanged.Broadcast(InAudioOutputDeviceId);
}

void UTarnwickSettingsLocal::SetHDRAudioModeEnabled(bool Enabled)
{
    // The choice is stored before the world is looked up, so it is kept even when there is nothing
    // to apply it to yet.
    UseHDRAudioMode = Enabled;
    UWorld* World = CurrentPlayWorld();
    if (!World) return;
    // The audio layer's mix-effects subsystem lives in the game module above this one: it is reached
    // by class and function name.
    static const FString SubsystemPath = TEXT("/Script/TarnwickGame.TarnwickAudioMixEffectsSubsystem");
    // FindObject finds only a class that is already loaded. If the class, the subsystem or the
    // function is absent, the method ends quietly with the setting stored.
    UClass* SubsystemClass = FindObject<UClass>(nullptr, *SubsystemPath);
    UObject* Subsystem = SubsystemClass ? World->GetSubsystemObject(SubsystemClass) : nullptr;
    UFunction* Apply = Subsystem ? Subsystem->FindFunction(FName(TEXT("ApplySubmixEffectChain"))) : nullptr;
    if (!Apply) return;
    // ProcessEvent reads the arguments from raw memory, so this struct has to match the parameters
    // of ApplySubmixEffectChain in order and type.
    struct
    {
        bool bHDR;
    } Parms{Enabled};
    Subsystem->ProcessEvent(Apply, &Parms);
}

// The mode can be changed only if the variable exists, was not last set at a priority above the
// game setting, such as from the console, and the platform does not leave the choice to its
// operating system.
bool UTarnwickSettingsLocal::CanModifyHeadphoneModeEnabled() const
{
    IConsoleVariable* Binaural = FindVariable(BinauralVariable);
    if (!Binaural || Binaural->GetSetBy() > ECVF_SetByGameSetting) return false;
    const UCommonInputPlatformSettings* Platform = UCommonInputPlatformSettings::Get();
    return !(Platform && Platform->HasPlatformTrait(TarnwickGameplayTags::Platform_Trait_BinauralSettingControlledByOS));
}

void UTarnwickSettingsLocal::SetHeadphoneModeEnabled(bool Enabled)
{
    // This check also guarantees that the variable exists, which is why the next line uses the
    // lookup without a null test.
    if (!CanModifyHeadphoneModeEnabled()) return;
    // The sense is reversed: turning headphones on writes false to the disabling variable.
    FindVariable(BinauralVariable)->Set(!Enabled, ECVF_SetByGameSetting);
    if (Enabled != UseHeadphoneMode)
    {
        UseHeadphoneMode = Enabled;
        // Saving waits while HeadphoneSaveDeferrals is above zero; the new value is still in the
        // member by then. An unchanged value causes no save.
        if (HeadphoneSaveDeferrals == 0) SaveSettings();
    }
}

// ---------------------------------------------------------------------------------------------
// Frame rate.

float UTarnwickSettingsLocal::GetEffectiveFrameRateLimit()
{
    // Starts from the user's limit, or from 0 for none, and then only tightens it. Without a
    // custom limit, on battery and in the background, the result goes from 0 to 60 and then to 30.
    // Console pacing ignores all of this and returns 0.
    float Limit = bUseCustomFrameRateLimit ? Super::GetEffectiveFrameRateLimit() : 0.0f;
    const ETarnwickFramePacingMode Pacing = FramePacing();
    if (Pacing == ETarnwickFramePacingMode::ConsoleStyle) return 0.0f;
    // The menu limit applies to desktop and mobile pacing; the battery and background limits below
    // apply to desktop pacing only.
    if (bFrontEndPerformanceMode) Limit = CombineFrameRateLimits(Limit, FrameRateLimit_InMenu);
    if (Pacing == ETarnwickFramePacingMode::DesktopStyle)
    {
        if (FPlatformMisc::IsRunningOnBattery()) Limit = CombineFrameRateLimits(Limit, FrameRateLimit_OnBattery);
        // Slate has to be tested first, because this method can run before the application object
        // exists.
        if (FSlateApplication::IsInitialized() && !FSlateApplication::Get().IsActive())
        {
            Limit = CombineFrameRateLimits(Limit, FrameRateLimit_WhenBackgrounded);
        }
    }
    const int32 RefreshRate = FPlatformMisc::GetMaxRefreshRate();
    // Without a custom limit the display's refresh rate is the ceiling: in the menu a 165 Hz
    // display gives 144 and a 120 Hz display gives 120. A custom limit may exceed the refresh
    // rate.
    if (!bUseCustomFrameRateLimit && RefreshRate > 0)
    {
        return Limit > 0.0f ? FMath::Min(static_cast<float>(RefreshRate), Limit) : static_cast<float>(RefreshRate);
    }
    return Limit;
}

void UTarnwickSettingsLocal::PushEffectiveFrameRateLimit()
{
    // The engine takes 0 as no limit, so negative results are raised to it.
    if (GEngine) GEngine->SetMaxFPS(FMath::Max(GetEffectiveFrameRateLimit(), 0.0f));
}

// The flag passed in is not needed: the limit is calculated afresh, and that calculation asks
// Slate whether the application is active.
void UTarnwickSettingsLocal::HandleAppActivationStateChanged(bool bIsActive)
{
    if (IsEnginesSettings()) PushEffectiveFrameRateLimit();
}

bool UTarnwickSettingsLocal::IsEnginesSettings() const
{
    // Only the engine's own object answers the engine's events: another instance (a copy a tool or
    // test made) is no machine's settings.
    return GEngine && GetOuter() == GEngine;
}

void UTarnwickSettingsLocal::SetUseCustomFrameRateLimit(bool bEnabled)
{
    // An unchanged value returns early, so the engine's limit is not set again.
    if (bEnabled == bUseCustomFrameRateLimit) return;
    bUseCustomFrameRateLimit = bEnabled;
    PushEffectiveFrameRateLimit();
}

// The base class stores the limit and the push makes it take effect at once. While the custom
// limit is switched off the number is stored but leaves the result unchanged.
void UTarnwickSettingsLocal::SetFrameRateLimit_Always(float NewLimitFPS)
{
    SetFrameRateLimit(NewLimitFPS);
    PushEffectiveFrameRateLimit();
}

// ---------------------------------------------------------------------------------------------
// Input, upscaling, gamma, resolution scale and window mode.

void UTarnwickSettingsLocal::SetControllerPlatform(FName InControllerPlatform)
{
    // The input system is told only about a real change; the apply path sends the stored platform
    // regardless.
    if (ControllerPlatform == InControllerPlatform) return;
    ControllerPlatform = InControllerPlatform;
    PushControllerPlatform();
}

void UTarnwickSettingsLocal::SetUpscalingMode(ETarnwickUpscalingMode InMode)
{
    // A new mode takes effect immediately, without waiting for the settings to be applied. The
    // quality setter below works the same way.
    if (UpscalingMode == InMode) return;
    UpscalingMode = InMode;
    ApplyUpscalingSettings();
}

void UTarnwickSettingsLocal::SetUpscalingQuality(ETarnwickUpscalingQuality InQuality)
{
    if (UpscalingQuality == InQuality) return;
    UpscalingQuality = InQuality;
    ApplyUpscalingSettings();
}

void UTarnwickSettingsLocal::ApplyUpscalingSettings()
{
    // Render scale in percent, indexed by the upscaling quality from UltraQuality to Performance.
    // TSR with Balanced gives 58, so a 3840-pixel width is rendered at about 2227. The tables
    // differ only in the first entry.
    static constexpr float TSRPercentages[] = {75.0f, 66.7f, 58.0f, 50.0f};
    static constexpr float DLSSPercentages[] = {77.0f, 66.7f, 58.0f, 50.0f};
    // A value above the last quality, for example from an edited config, falls back to the last
    // entry instead of reading past the tables.
    const int32 QualityIndex = FMath::Min(static_cast<int32>(UpscalingQuality), 3);
    bool bDLSS = false;
    int32 Method = 0;
    float ScreenPercentage = 100.0f;
    switch (UpscalingMode)
    {
    // FXAA and TAA ignore the upscaling quality and keep the full 100 percent.
    case ETarnwickUpscalingMode::FXAA: Method = 1; break;
    case ETarnwickUpscalingMode::TAA: Method = 2; break;
    case ETarnwickUpscalingMode::TSR:
        Method = 4;
        ScreenPercentage = TSRPercentages[QualityIndex];
        break;
    case ETarnwickUpscalingMode::DLSS:
        // DLSS uses the same method number as TSR; only r.NGX.DLSS.Enable tells the two apart.
        Method = 4;
        bDLSS = true;
        ScreenPercentage = DLSSPercentages[QualityIndex];
        break;
    // An unknown mode leaves before any variable is written, so the previous state stays whole.
    default: return;
    }
    // DLSS is switched off before the method changes and switched on after it, so it is never
    // enabled while the old method is still set.
    if (!bDLSS) SetIfPresent(TEXT("r.NGX.DLSS.Enable"), TEXT("0"), ECVF_SetByDeviceProfile);
    SetIfPresent(TEXT("r.AntiAliasingMethod"), FString::FromInt(Method), ECVF_SetByDeviceProfile);
    if (bDLSS) SetIfPresent(TEXT("r.NGX.DLSS.Enable"), TEXT("1"), ECVF_SetByDeviceProfile);
    // This is written at console priority, above the device-profile priority of the others, so a
    // later write from a profile or from scalability does not replace the percentage.
    SetIfPresent(TEXT("r.ScreenPercentage"), FString::Printf(TEXT("%g"), static_cast<double>(ScreenPercentage)), ECVF_SetByConsole);
}

void UTarnwickSettingsLocal::ApplyFrameGeneration()
{
    // Frame generation belongs to the NVIDIA Streamline kit, which is not part of this program: with
    // its module absent nothing is set.
    if (!FModuleManager::Get().IsModuleLoaded(FName(TEXT("StreamlineDLSSGBlueprint")))) return;
    // A stored wish for frame generation that the machine does not support writes 0; the stored
    // choice itself is left as it is.
    const int32 Mode = bDLSSFrameGenerationEnabled && IsDLSSFrameGenerationSupported() ? 17 : 0;
    SetIfPresent(TEXT("r.Streamline.DLSSG.Enable"), FString::FromInt(Mode), ECVF_SetByGameSetting);
}

void UTarnwickSettingsLocal::ApplyRayTracingQuality()
{
    struct FRow
    {
        const TCHAR* Angle;
        const TCHAR* Radius;
        const TCHAR* AcceptFirstHit;
        const TCHAR* LightingMode;
        const TCHAR* Samples;
    };
    // One row per quality, in the order of the enum, because the quality is used as the index.
    // High, for example, takes the third row: a culling radius of 7500 and four samples.
    static const FRow Rows[] = {
        {TEXT("5"), TEXT("5000"), TEXT("1"), TEXT("0"), TEXT("2")},   // Low
        {TEXT("1"), TEXT("5000"), TEXT("1"), TEXT("0"), TEXT("2")},   // Medium
        {TEXT("1"), TEXT("7500"), TEXT("0"), TEXT("2"), TEXT("4")},   // High
        {TEXT("1"), TEXT("10000"), TEXT("0"), TEXT("1"), TEXT("4")},  // Epic
    };
    // A value beyond Epic uses the Epic row.
    const FRow& Row = Rows[FMath::Min(static_cast<int32>(RayTracingQuality), 3)];
    // These writes use the game override priority, which ranks above device profiles and game
    // settings, so neither can replace them later.
    SetIfPresent(TEXT("r.RayTracing.Culling.Angle"), Row.Angle, ECVF_SetByGameOverride);
    SetIfPresent(TEXT("r.RayTracing.Culling.Radius"), Row.Radius, ECVF_SetByGameOverride);
    SetIfPresent(TEXT("r.RayTracing.Shadows.AcceptFirstHit"), Row.AcceptFirstHit, ECVF_SetByGameOverride);
    SetIfPresent(TEXT("r.Lumen.HardwareRayTracing.LightingMode"), Row.LightingMode, ECVF_SetByGameOverride);
    SetIfPresent(TEXT("r.MegaLights.NumSamplesPerPixel"), Row.Samples, ECVF_SetByGameOverride);
    SetIfPresent(TEXT("r.Lumen.Reflections.HardwareRayTracing"), TEXT("1"), ECVF_SetByGameOverride);
    SetIfPresent(TEXT("r.RayTracing.Geometry.StaticMeshes.WPO"), TEXT("1"), ECVF_SetByGameOverride);
    // Records what was really pushed. RayTracingQuality may change afterwards without being
    // applied, and the summary is meant to show the applied value.
    AppliedRayTracingQuality = RayTracingQuality;
    bRayTracingQualityApplied = true;
}

// Stores the value and hands it to the engine at once, so the change is visible while it is being
// adjusted. No range is enforced.
void UTarnwickSettingsLocal::SetDisplayGamma(float InGamma)
{
    DisplayGamma = InGamma;
    if (GEngine) GEngine->DisplayGamma = InGamma;
}

void UTarnwickSettingsLocal::SetResolutionScaleNormalized_Fixed(float NewScaleNormalized)
{
    float Percentage = NewScaleNormalized * 100.0f;
    // Any percentage from 33 up to just below 34 becomes 34, so 0.333 is stored as 34; other
    // values pass unchanged.
    if (FMath::FloorToInt(Percentage) == 33) Percentage = 34.0f;
    SetResolutionScaleValueEx(Percentage);
}

void UTarnwickSettingsLocal::SetWindowMode(int32 InWindowMode)
{
    // Exclusive fullscreen is turned into windowed fullscreen here as well, in line with the rule
    // applied on load and reset.
    SetFullscreenMode(InWindowMode == EWindowMode::Fullscreen ? EWindowMode::WindowedFullscreen : EWindowMode::ConvertIntToWindowMode(InWindowMode));
}

// ---------------------------------------------------------------------------------------------
// Overall quality and its limits.

void UTarnwickSettingsLocal::SetOverallScalabilityLevel(int32 Value)
{
    // The guard sets the flag for the length of this call and restores it on each way out.
    TGuardValue<bool> Guard(bApplyingOverallQuality, true);
    // The base call may change the resolution quality along with the groups. On mobile it is
    // chosen separately, so the earlier value is put back at the end.
    const float ResolutionQualityBefore = ScalabilityQuality.ResolutionQuality;
    const int32 Level = FMath::Clamp(Value, 0, 3);
    Super::SetOverallScalabilityLevel(Level);
    // Level 0 sets the groups to Low but leaves global illumination at 1, the minimum that loading
    // and resetting also keep.
    if (Level < 1) SetGlobalIlluminationQuality(1);
    if (FramePacing() == ETarnwickFramePacingMode::MobileStyle) ScalabilityQuality.ResolutionQuality = ResolutionQualityBefore;
}

int32 UTarnwickSettingsLocal::GetOverallScalabilityLevel() const
{
    // On mobile the groups may differ from each other, so the highest one stands for the whole.
    // The last group in the list is left out of the search, and -1 is returned when none of the
    // others is set.
    if (FramePacing() == ETarnwickFramePacingMode::MobileStyle)
    {
        int32 Highest = -1;
        TArray<int32*> Levels = const_cast<Scalability::FQualityLevels&>(ScalabilityQuality).GetGroupLevels();
        for (int32 Index = 0; Index < Levels.Num() - 1; ++Index) Highest = FMath::Max(Highest, *Levels[Index]);  // view distance to shading
        return Highest < 0 ? -1 : Highest;
    }
    const int32 Level = Super::GetOverallScalabilityLevel();
    // Recognises Low in spite of the raised global illumination. With all other groups at 0 and
    // this one at 1 the base class reports -1 for mixed; the copy with 0 gives 0. If the other
    // groups are at 2, the copy is still mixed and the result stays -1.
    if (Level != -1 || ScalabilityQuality.GlobalIlluminationQuality != 1) return Level;
    Scalability::FQualityLevels Copy = ScalabilityQuality;
    Copy.GlobalIlluminationQuality = 0;
    return Copy.GetSingleQualityLevel();
}

// Without mobile pacing, or when the profile sets no quality, all levels up to 3 are available. If
// the profile sets only the resolution quality, no group has a level and the result is -1, which
// the overall quality setting treats as no limit.
int32 UTarnwickSettingsLocal::GetMaxSupportedOverallQualityLevel() const
{
    if (FramePacing() != ETarnwickFramePacingMode::MobileStyle || !DeviceDefaultScalability.bHasOverrides) return 3;
    int32 Highest = -1;
    TArray<int32*> Levels = const_cast<Scalability::FQualityLevels&>(DeviceDefaultScalability.Qualities).GetGroupLevels();
    for (int32 Index = 0; Index < Levels.Num() - 1; ++Index) Highest = FMath::Max(Highest, *Levels[Index]);
    return Highest < 0 ? -1 : Highest;
}

// Turns "60:2,30:3" into the pairs (30, 3) and (60, 2), sorted by threshold. Empty text gives an
// empty list, and a comma at the end is harmless. Parts that are not numbers are read as 0 by
// Atoi.
TArray<TPair<int32, int32>> ParseTarnwickQualityLimitList(const TCHAR* Name, const FString& Text)
{
    TArray<TPair<int32, int32>> Pairs;
    int32 Position = 0;
    while (Position < Text.Len())
    {
        const int32 Colon = Text.Find(TEXT(":"), ESearchCase::CaseSensitive, ESearchDir::FromStart, Position);
        // One entry without a colon discards the whole list, including the pairs already read, so
        // a half-understood limit is never used. A colon as the very first character is refused
        // too.
        if (Colon <= 0)
        {
            UE_LOG(LogTarnwickLocalSettings, Error, TEXT("Malformed value for '%s'='%s', expecting a ':'"), Name, *Text);
            return {};
        }
        int32 Comma = Text.Find(TEXT(","), ESearchCase::CaseSensitive, ESearchDir::FromStart, Colon);
        // The last pair has no comma after it, so it runs to the end of the text; the next
        // position then lies past the end and stops the loop.
        if (Comma == INDEX_NONE) Comma = Text.Len();
        const int32 Threshold = FCString::Atoi(*Text.Mid(Position, Colon - Position));
        const int32 Value = FCString::Atoi(*Text.Mid(Colon + 1, Comma - Colon - 1));
        Pairs.Add({Threshold, Value});
        Position = Comma + 1;
    }
    Pairs.Sort([](const TPair<int32, int32>& A, const TPair<int32, int32>& B) { return A.Key < B.Key; });
    return Pairs;
}

int32 UTarnwickSettingsLocal::GetLowestQualityWithFrameRateLimit()
{
    const FString Text = TarnwickPlatformCVars::MobileOverallQualityLimits.GetValueOnGameThread();
    // The text is parsed again only when it has changed, which also keeps a malformed value from
    // being logged on every call. The flag is needed so that the first call parses even if the
    // text equals the initial cached one.
    if (!bOverallQualityLimitsParsed || !Text.Equals(OverallQualityLimitsText, ESearchCase::IgnoreCase))
    {
        OverallQualityLimits = ParseTarnwickQualityLimitList(TEXT("TW.DeviceProfile.Mobile.OverallQualityLimits"), Text);
        OverallQualityLimitsText = Text;
        bOverallQualityLimitsParsed = true;
    }
    int32 Lowest = -1;
    // The frame rates are ignored and only the strictest quality counts: "30:3,60:2" gives 2. An
    // empty list leaves -1.
    for (const TPair<int32, int32>& Pair : OverallQualityLimits) Lowest = Lowest < 0 ? Pair.Value : FMath::Min(Lowest, Pair.Value);
    return Lowest;
}

void UTarnwickSettingsLocal::FillScalabilitySettingsFromDeviceProfile(FTarnwickScalabilitySnapshot& Snapshot, const FString& Suffix)
{
    // The snapshot is cleared first, so values from an earlier profile do not survive; without an
    // active profile it stays at -1 with no overrides.
    Snapshot = FTarnwickScalabilitySnapshot();
    UDeviceProfile* Profile = UDeviceProfileManager::Get().GetActiveProfile();
    if (!Profile) return;
    FString Text;
    if (Profile->GetConsolidatedCVarValue(*(TEXT("sg.ResolutionQuality") + Suffix), Text))
    {
        Snapshot.Qualities.ResolutionQuality = FCString::Atof(*Text);
        Snapshot.bHasOverrides = true;
    }
    // The names have to be in the same order as the pointers from GetGroupLevels, because the two
    // are matched by index alone. A name in the wrong place would fill another group without any
    // error.
    static const TCHAR* const Groups[] = {TEXT("sg.ViewDistanceQuality"), TEXT("sg.AntiAliasingQuality"), TEXT("sg.ShadowQuality"),
                                          TEXT("sg.GlobalIlluminationQuality"), TEXT("sg.ReflectionQuality"), TEXT("sg.PostProcessQuality"),
                                          TEXT("sg.TextureQuality"), TEXT("sg.EffectsQuality"), TEXT("sg.FoliageQuality"),
                                          TEXT("sg.ShadingQuality")};
    // The pointers lead into the snapshot, so writing through them changes its levels directly.
    // Groups the profile does not mention keep -1.
    TArray<int32*> Levels = Snapshot.Qualities.GetGroupLevels();
    for (int32 Index = 0; Index < static_cast<int32>(UE_ARRAY_COUNT(Groups)); ++Index)
    {
        if (Profile->GetConsolidatedCVarValue(*(Groups[Index] + Suffix), Text))
        {
            *Levels[Index] = FCString::Atoi(*Text);
            Snapshot.bHasOverrides = true;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Device profile and frame pacing.

void UTarnwickSettingsLocal::UpdateGameModeDeviceProfileAndFps()
{
    const UTarnwickPlatformSpecificRenderingSettings* Platform = PlatformSettings();
    const TArray<FTarnwickQualityDeviceProfileVariant> Options = Platform ? Platform->UserFacingDeviceProfileOptions : TArray<FTarnwickQualityDeviceProfileVariant>();
    const int32 RefreshRate = FPlatformMisc::GetMaxRefreshRate();

    // Finds the user's choice, then steps back towards the start of the list while the display is
    // too slow for it. With minimum rates of 0, 60 and 120, the third option on a 60 Hz display
    // becomes the second. This relies on less demanding options coming first.
    int32 Index = Options.IndexOfByPredicate([this](const FTarnwickQualityDeviceProfileVariant& Option) {
        return Option.DeviceProfileSuffix.Equals(UserChosenDeviceProfileSuffix, ESearchCase::IgnoreCase);
    });
    while (Options.IsValidIndex(Index) && RefreshRate < Options[Index].MinRefreshRate) --Index;
    // An unknown suffix, or a walk past the start of the list, leads to the platform's default
    // suffix. The user's stored choice is not changed, so it comes back on a faster display.
    const FString EffectiveSuffix = Options.IsValidIndex(Index) ? Options[Index].DeviceProfileSuffix : DefaultDeviceProfileSuffix();

    const FString Base = UDeviceProfileManager::GetPlatformDeviceProfileName();
    const FString ExperienceSuffix;
    TArray<FString> Candidates;
    if (!ExperienceSuffix.IsEmpty() && !EffectiveSuffix.IsEmpty()) Candidates.Add(Base + TEXT("_") + ExperienceSuffix + TEXT("_") + EffectiveSuffix);
    if (!EffectiveSuffix.IsEmpty()) Candidates.Add(Base + TEXT("_") + EffectiveSuffix);
    if (!ExperienceSuffix.IsEmpty()) Candidates.Add(Base + TEXT("_") + ExperienceSuffix);

    UDeviceProfileManager& Manager = UDeviceProfileManager::Get();
    FString Chosen;
    // The first candidate that can be loaded wins, so the order in which they were added is their
    // priority. If none can be loaded, Chosen stays empty.
    for (const FString& Candidate : Candidates)
    {
        if (!Manager.HasLoadableProfileName(Candidate, FName(*Base))) continue;
        Chosen = Candidate;
        Manager.FindProfile(Chosen, true);
        UE_LOG(LogTarnwickLocalSettings, Log, TEXT("Profile %s exists"), *Chosen);
        break;
    }
    UE_LOG(LogTarnwickLocalSettings, Log,
           TEXT("UpdateGameModeDeviceProfileAndFps MaxRefreshRate=%d, ExperienceSuffix='%s', UserPicked='%s'->'%s', PlatformBase='%s', AppliedActual='%s'"),
           RefreshRate, *ExperienceSuffix, *UserChosenDeviceProfileSuffix, *EffectiveSuffix, *Base, *Chosen);

    // Remembering the last choice avoids switching profiles on every apply when nothing has
    // changed.
    if (Chosen != CurrentAppliedDeviceProfileOverrideSuffix)
    {
        if (Manager.GetActiveDeviceProfileName() != Chosen)
        {
            // Going back to the default first removes an earlier override. The name is then
            // checked again, because the default may already be the chosen profile and need no
            // override.
            Manager.RestoreDefaultDeviceProfile();
            if (Manager.GetActiveDeviceProfileName() != Chosen)
            {
                UDeviceProfile* Profile = Manager.FindProfile(Chosen, true);
                UE_LOG(LogTarnwickLocalSettings, Log, TEXT("Overriding device profile to %s"), *Chosen);
                Manager.SetOverrideDeviceProfile(Profile);
            }
        }
        CurrentAppliedDeviceProfileOverrideSuffix = Chosen;
    }

    switch (FramePacing())
    {
    case ETarnwickFramePacingMode::DesktopStyle:
    {
        float Target = GetEffectiveFrameRateLimit();
        // The budget is based on 30 to 60 frames per second, with 60 assumed when there is no
        // limit. A limit of 144 gives 1000 / 60, about 16.67 ms, and a limit of 30 gives 33.33 ms.
        // The clamp also rules out a division by zero.
        Target = Target <= 0.0f ? 60.0f : FMath::Clamp(Target, 30.0f, 60.0f);
        SetIfPresent(TEXT("r.DynamicRes.FrameTimeBudget"), FString::Printf(TEXT("%g"), 1000.0 / static_cast<double>(Target)), ECVF_SetByGameSetting);
        break;
    }
    case ETarnwickFramePacingMode::ConsoleStyle:
    {
        const int32 SyncType = TarnwickPlatformCVars::ConsoleFrameSyncType.GetValueOnGameThread();
        // The variable is touched only if the device profile supplied a value; code priority then
        // places it above settings and profiles.
        if (SyncType != -1)
        {
            UE_LOG(LogTarnwickLocalSettings, Log, TEXT("Setting frame sync mode to %d."), SyncType);
            SetIfPresent(TEXT("r.GTSyncType"), FString::FromInt(SyncType), ECVF_SetByCode);
        }
        const int32 TargetFPS = TarnwickPlatformCVars::ConsoleTargetFPS.GetValueOnGameThread();
        if (TargetFPS != -1)
        {
            UE_LOG(LogTarnwickLocalSettings, Log, TEXT("Setting frame pace to %d Hz."), TargetFPS);
            FPlatformRHIFramePacer::SetFramePace(TargetFPS);
            // The target is recorded with the profiling data, so a capture shows which frame rate
            // was aimed at.
            FCsvProfiler::Get()->SetMetadata(TEXT("TargetFramerate"), *FString::FromInt(TargetFPS));
        }
        break;
    }
    case ETarnwickFramePacingMode::MobileStyle: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up.

void UTarnwickSettingsLocal::HandlePostEngineInit()
{
    // Copies of the settings and processes that cannot render must not choose an upscaler or save.
    if (!IsEnginesSettings() || !CanApplyRendering()) return;
    ApplyFrameGeneration();
    // The automatic choice is made once. Without this test a user who moved away from DLSS would
    // get it back at every start.
    if (bHasAutoSelectedInitialUpscaler) return;
    if (IsDLSSSupported() && UpscalingMode != ETarnwickUpscalingMode::DLSS)
    {
        UpscalingMode = ETarnwickUpscalingMode::DLSS;
        ApplyUpscalingSettings();
    }
    // The flag is set and saved even where DLSS is not supported, so the choice is not made again
    // if support appears later.
    bHasAutoSelectedInitialUpscaler = true;
    SaveSettings();
}

// For a matching vendor name, switches hardware ray tracing off at code priority. The later write
// of r.RayTracing.Enable in ApplyNonResolutionSettings uses the lower game-setting priority and so
// cannot turn it on again, whatever the user has stored.
void UTarnwickSettingsLocal::ApplyGraphicsAdapterRule(const FString& VendorName)
{
    if (!VendorName.Contains(TEXT("AMD"), ESearchCase::IgnoreCase)) return;
    for (const TCHAR* Name : {TEXT("r.Lumen.HardwareRayTracing"), TEXT("r.RayTracing.Enable")})
    {
        IConsoleVariable* Variable = FindVariable(Name);
        // A missing first variable ends the method, so the second is then left as it was.
        if (!Variable) return;
        Variable->Set(TEXT("false"), ECVF_SetByCode);
    }
}

// ---------------------------------------------------------------------------------------------
// The rendering summary and the benchmark.

FRZ_RenderingSettingsSummary UTarnwickSettingsLocal::GetAppliedRenderingSettingsSummary() const
{
    // Reports the live state from console variables and the engine, not the stored choices, so a
    // value that was refused or overridden shows as it really is.
    FRZ_RenderingSettingsSummary Summary;
    const bool bRendering = FApp::CanEverRender() && !FParse::Param(FCommandLine::Get(), TEXT("nullrhi"));
    // The leading :: selects the global engine function; without it the call would go to this
    // class's getter, which returns the stored choice.
    Summary.HardwareRayTracing = FText::FromString(bRendering && ::IsRayTracingEnabled() ? TEXT("On") : TEXT("Off"));

    IConsoleVariable* DLSS = FindVariable(TEXT("r.NGX.DLSS.Enable"));
    IConsoleVariable* Method = FindVariable(TEXT("r.AntiAliasingMethod"));
    // DLSS is tested first because it runs with method 4, which would otherwise be reported as
    // TSR.
    if (DLSS && DLSS->GetInt() != 0) Summary.AAUpscaling = FText::FromString(TEXT("DLSS"));
    else if (Method) Summary.AAUpscaling = FText::FromString(AntiAliasingMethodName(Method->GetInt()));
    else Summary.AAUpscaling = FText::FromString(TEXT("Unavailable"));

    Summary.QualityPreset = Scalability::GetScalabilityNameFromQualityLevel(Scalability::GetQualityLevels().GetSingleQualityLevel());
    // Until ApplyRayTracingQuality has run once there is no applied quality to name.
    if (bRayTracingQualityApplied)
    {
        const UEnum* Enum = StaticEnum<ETarnwickRayTracingQuality>();
        Summary.GlobalRayTracingQuality =
            FText::FromString(Enum ? Enum->GetDisplayNameStringByValue(static_cast<int64>(AppliedRayTracingQuality)) : FString());
    }
    else
    {
        Summary.GlobalRayTracingQuality = FText::FromString(TEXT("Unavailable"));
    }
    return Summary;
}

bool UTarnwickSettingsLocal::CanRunAutoBenchmark() const
{
    const UTarnwickPlatformSpecificRenderingSettings* Platform = PlatformSettings();
    return Platform && Platform->bSupportsAutomaticVideoQualityBenchmark;
}

bool UTarnwickSettingsLocal::ShouldRunAutoBenchmarkAtStartup() const
{
    // A stored CPU result of -1 means that no benchmark has been recorded yet, so a machine that
    // has one is not measured again at start-up.
    return CanRunAutoBenchmark() && LastCPUBenchmarkResult == -1.0f;
}

// Caps the stored groups without applying them. With a cap of 2, a level of 3 becomes 2 and an
// unset -1 becomes 0. Global illumination is handled apart, as it must not fall below 1: even a
// cap of 0 leaves it at 1.
void UTarnwickSettingsLocal::LimitQualityLevels(int32 MaxLevel)
{
    const int32 Cap = FMath::Max(MaxLevel, 0);
    TArray<int32*> Levels = ScalabilityQuality.GetGroupLevels();
    for (int32* Level : Levels)
    {
        // Comparing addresses picks out the one group that has its own lower bound.
        if (Level == &ScalabilityQuality.GlobalIlluminationQuality) continue;
        *Level = FMath::Max(0, FMath::Min(*Level, Cap));
    }
    ScalabilityQuality.GlobalIlluminationQuality = FMath::Max(1, FMath::Min(ScalabilityQuality.GlobalIlluminationQuality, Cap));
}

void UTarnwickSettingsLocal::RunAutoBenchmark(bool SaveImmediately)
{
    RunHardwareBenchmark(10, 1.0f, 1.0f);
    // The measured levels are held to 2, so the automatic result never goes above High, even on a
    // fast machine. Ray tracing is lowered from Epic to High for the same reason.
    LimitQualityLevels(2);
    if (RayTracingQuality == ETarnwickRayTracingQuality::Epic) RayTracingQuality = ETarnwickRayTracingQuality::High;
    // The capped levels are made live only now, after the limit. The ray-tracing quality is
    // changed in the stored value alone and reaches its console variables at the next apply.
    Scalability::SetQualityLevels(ScalabilityQuality, false);
    if (IsDLSSSupported() && UpscalingMode != ETarnwickUpscalingMode::DLSS)
    {
        UpscalingMode = ETarnwickUpscalingMode::DLSS;
        ApplyUpscalingSettings();
    }
    // A caller that passes false has to save later, or the results are lost when the program ends.
    if (SaveImmediately) SaveSettings();
}
