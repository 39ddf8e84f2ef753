// The video collection of the settings registry: display mode and resolution, frame-rate limiting,
// the quality presets with the scalability groups, and the advanced rendering options. Every value
// here is the machine's: all are read and written through the local settings ("GetLocalSettings").

#include "GameFramework/GameUserSettings.h"
#include "GameSettingAction.h"
#include "GameSettingValueScalar.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "RZ_SettingTreeBuilder.h"
#include "Settings/RZ_EditCondition_FramePacingMode.h"
#include "Settings/RZ_SettingValueDiscrete_OverallQuality.h"
#include "Settings/RZ_SettingValueDiscrete_Resolution.h"
#include "Settings/TarnwickPlatformSpecificRenderingSettings.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "System/TarnwickGameplayTags.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/UObjectGlobals.h"

namespace
{
const TCHAR* const LocalSettings = TEXT("GetLocalSettings");

// The texts of levels 0 to 3 of a scalability group's list: the common labels, Off for no shadows,
// and nullptr for a level the game does not offer.
using FLevelKeys = const TCHAR* const[4];
const FLevelKeys CommonLevels = {TEXT("MENU_Settings_Selection_Low"), TEXT("MENU_Settings_Selection_Medium"), TEXT("MENU_Settings_Selection_High"),
                                 TEXT("MENU_Settings_Selection_Epic")};
// Global illumination stays at Medium or above.
const FLevelKeys GlobalIlluminationLevels = {nullptr, TEXT("MENU_Settings_Selection_Medium"), TEXT("MENU_Settings_Selection_High"),
                                             TEXT("MENU_Settings_Selection_Epic")};
const FLevelKeys ShadowLevels = {TEXT("MENU_Settings_Selection_Off"), TEXT("MENU_Settings_Selection_Medium"), TEXT("MENU_Settings_Selection_High"),
                                 TEXT("MENU_Settings_Selection_Epic")};
const FLevelKeys ViewDistanceLevels = {nullptr, TEXT("MENU_Settings_Selection_Normal"), TEXT("MENU_Settings_Selection_Far"),
                                       TEXT("MENU_Settings_Selection_VeryFar")};

// A scalability group's list: its dev name, the key of its texts, the engine settings' getter and
// setter, and the texts of its levels.
struct FQualityGroup
{
    const TCHAR* DevName;
    const TCHAR* Key;
    const TCHAR* Getter;
    const TCHAR* Setter;
    const FLevelKeys* Levels;
};

// The seven groups that follow the quality preset, in build order.
const FQualityGroup PresetGroups[] = {
    {TEXT("GlobalIlluminationQuality"), TEXT("GlobalIlluminationQuality"), TEXT("GetGlobalIlluminationQuality"), TEXT("SetGlobalIlluminationQuality"),
     &GlobalIlluminationLevels},
    {TEXT("Shadows"), TEXT("ShadowQuality"), TEXT("GetShadowQuality"), TEXT("SetShadowQuality"), &ShadowLevels},
    {TEXT("TextureQuality"), TEXT("TextureQuality"), TEXT("GetTextureQuality"), TEXT("SetTextureQuality"), &CommonLevels},
    {TEXT("VisualEffectQuality"), TEXT("VFXQuality"), TEXT("GetVisualEffectQuality"), TEXT("SetVisualEffectQuality"), &CommonLevels},
    {TEXT("ReflectionQuality"), TEXT("ReflectionQuality"), TEXT("GetReflectionQuality"), TEXT("SetReflectionQuality"), &CommonLevels},
    {TEXT("PostProcessingQuality"), TEXT("PostProcessingQuality"), TEXT("GetPostProcessingQuality"), TEXT("SetPostProcessingQuality"), &CommonLevels},
    {TEXT("ViewDistance"), TEXT("ViewDistance"), TEXT("GetViewDistanceQuality"), TEXT("SetViewDistanceQuality"), &ViewDistanceLevels},
};
const FQualityGroup AntiAliasingGroup = {TEXT("AntiAliasingQuality"), TEXT("AntiAliasingQuality"), TEXT("GetAntiAliasingQuality"),
                                         TEXT("SetAntiAliasingQuality"), &CommonLevels};

// Disables a setting with Reason while IsDisabled() holds.
TSharedRef<FGameSettingEditCondition> DisableWhile(TFunction<bool()> IsDisabled, const FText& Reason)
{
    return MakeShared<FWhenCondition>([IsDisabled = MoveTemp(IsDisabled), Reason](const ULocalPlayer*, FGameSettingEditableState& State) {
        if (IsDisabled()) State.Disable(Reason);
    });
}

// Builds the video tree for one player with the registry's texts.
class FVideoBuilder : public FRZ_SettingTreeBuilder
{
public:
    using FRZ_SettingTreeBuilder::FRZ_SettingTreeBuilder;

    UGameSettingCollection* Build()
    {
        UGameSettingCollection* Video = Collection(TEXT("VideoCollection"), TEXT("MENU_Settings_Tab_Video"));
        Video->AddSetting(DisplaySection());
        UGameSettingCollection* Quality = Collection(TEXT("GraphicsQuality"), TEXT("MENU_Settings_Section_GraphicsQuality"));
        Video->AddSetting(Quality);
        FillGraphicsQuality(*Quality);
        Video->AddSetting(AdvancedSection());
        return Video;
    }

private:
    template <typename T>
    T* Value(const TCHAR* DevName, const TCHAR* Key, const TCHAR* Getter, const TCHAR* Setter)
    {
        return FRZ_SettingTreeBuilder::Value<T>(DevName, Key, LocalSettings, Getter, Setter);
    }

    UGameSettingValueDiscreteDynamic_Bool* Switch(const TCHAR* DevName, const TCHAR* Getter, const TCHAR* Setter, bool bDefault)
    {
        return FRZ_SettingTreeBuilder::Switch(DevName, DevName, LocalSettings, Getter, Setter, bDefault);
    }

    // A bare button named "MENU_Settings_Option_<DevName>" with its action text.
    UGameSettingAction* Action(const TCHAR* DevName, TFunction<void(ULocalPlayer*)> OnPress, bool bDirties)
    {
        UGameSettingAction* Made = NewObject<UGameSettingAction>(&Registry);
        Made->SetDevName(FName(DevName));
        Made->SetDisplayName(Text(FString(TEXT("MENU_Settings_Option_")) + DevName));
        Made->SetDescriptionRich(Text(FString(TEXT("MENU_Settings_Option_")) + DevName + TEXT("_Description")));
        Made->SetActionText(Text(FString(TEXT("MENU_Settings_Action_")) + DevName));
        Made->SetCustomAction(MoveTemp(OnPress));
        Made->SetDoesActionDirtySettings(bDirties);
        Made->SetShowAsButton(true);
        return Made;
    }

    // Display: gamma calibration, window mode, resolution, vertical sync and the frame-rate limit.
    UGameSettingCollection* DisplaySection()
    {
        UGameSettingCollection* Section = Collection(TEXT("DisplayCollection"), TEXT("MENU_Settings_Section_Display"));
        Section->AddSetting(Finish(Action(
            TEXT("GammaCalibration"),
            [](ULocalPlayer*) {
                if (UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get()) Local->OnGammaCalibrationRequested.Broadcast();
            },
            false)));
        UGameSettingValueDiscreteDynamic_Enum* WindowMode = WindowModeSetting();
        Section->AddSetting(Finish(WindowMode));
        Section->AddSetting(Finish(ResolutionSetting(WindowMode)));
        Section->AddSetting(Finish(Switch(TEXT("VerticalSync"), TEXT("IsVSyncEnabled"), TEXT("SetVSyncEnabled"), false)));
        UGameSettingValueDiscreteDynamic_Bool* CustomFrameRate =
            Switch(TEXT("CustomFrameRate"), TEXT("GetUseCustomFrameRateLimit"), TEXT("SetUseCustomFrameRateLimit"), false);
        CustomFrameRate->AddEditCondition(WhenDesktopPacing());
        Section->AddSetting(Finish(CustomFrameRate));
        Section->AddSetting(Finish(FrameRateLimitSetting(CustomFrameRate)));
        return Section;
    }

    UGameSettingValueDiscreteDynamic_Enum* WindowModeSetting()
    {
        // Exclusive fullscreen is never offered: the fullscreen label stands for windowed fullscreen.
        UGameSettingValueDiscreteDynamic_Enum* Made =
            Value<UGameSettingValueDiscreteDynamic_Enum>(TEXT("WindowMode"), TEXT("WindowMode"), TEXT("GetFullscreenMode"), TEXT("SetWindowMode"));
        Made->AddEnumOption(EWindowMode::WindowedFullscreen, Text(TEXT("MENU_Settings_Selection_WindowMode_Fullscreen")));
        Made->AddEnumOption(EWindowMode::Windowed, Text(TEXT("MENU_Settings_Selection_WindowMode_Windowed")));
        Made->AddEditCondition(WhenWindowedModeSupported());
        return Made;
    }

    URZ_SettingValueDiscrete_Resolution* ResolutionSetting(UGameSettingValueDiscreteDynamic_Enum* WindowMode)
    {
        URZ_SettingValueDiscrete_Resolution* Made = NewObject<URZ_SettingValueDiscrete_Resolution>(&Registry);
        Made->SetDevName(FName(TEXT("Resolution")));
        Made->SetDisplayName(Text(TEXT("MENU_Settings_Option_Resolution")));
        Made->SetDescriptionRich(Text(TEXT("MENU_Settings_Option_Resolution_Description")));
        Made->AddEditCondition(WhenWindowedModeSupported());
        // The window mode chosen, applied or not, decides.
        const TWeakObjectPtr<UGameSettingValueDiscreteDynamic_Enum> WeakMode = WindowMode;
        Made->AddEditCondition(DisableWhile(
            [WeakMode] {
                const UGameSettingValueDiscreteDynamic_Enum* Mode = WeakMode.Get();
                return Mode && Mode->GetValue<EWindowMode::Type>() == EWindowMode::WindowedFullscreen;
            },
            Text(TEXT("MENU_Settings_Option_Warning_Fullscreen"))));
        Made->AddEditDependency(WindowMode);
        return Made;
    }

    UGameSettingValueScalarDynamic* FrameRateLimitSetting(UGameSettingValueDiscreteDynamic_Bool* CustomFrameRate)
    {
        UGameSettingValueScalarDynamic* Made = Value<UGameSettingValueScalarDynamic>(TEXT("FrameRateLimit_Always"), TEXT("FrameRateLimit"),
                                                                                    TEXT("GetFrameRateLimit_Always"), TEXT("SetFrameRateLimit_Always"));
        Made->SetDefaultValue(LocalDefaults->GetFrameRateLimit_Always());
        Made->SetSourceRangeAndStep(30.0, 240.0, 5.0);
        Made->SetMinimumLimit(30.0);
        Made->SetDisplayFormat(&UGameSettingValueScalarDynamic::WholeNumberFormat);
        Made->AddEditCondition(WhenDesktopPacing());
        Made->AddEditCondition(DisableWhile(
            [] {
                const UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get();
                return !Local || !Local->GetUseCustomFrameRateLimit();
            },
            Text(TEXT("MENU_Settings_Option_FrameRateLimit_Warning"))));
        Made->AddEditDependency(CustomFrameRate);
        return Made;
    }

    // Graphics quality: the device-profile presets (when there is a choice), the automatic quality,
    // the overall preset and the seven groups it sets, each following the other.
    void FillGraphicsQuality(UGameSettingCollection& Section)
    {
        // Built in any case, shown only when there is a choice.
        UGameSettingValueDiscreteDynamic* Suffix = Finish(DeviceProfileSuffixSetting());
        if (Suffix->GetDynamicOptions().Num() > 1) Section.AddSetting(Suffix);

        UGameSettingAction* AutoQuality = Action(
            TEXT("AutoSetQuality"),
            [](ULocalPlayer*) {
                // Saved with the rest when the player applies.
                if (UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get()) Local->RunAutoBenchmark(false);
            },
            true);
        AutoQuality->AddEditCondition(MakeShared<FWhenCondition>([](const ULocalPlayer*, FGameSettingEditableState& State) {
            const UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get();
            if (!Local || !Local->CanRunAutoBenchmark()) State.Kill(TEXT("Auto quality not supported"));
        }));
        Section.AddSetting(Finish(AutoQuality));

        URZ_SettingValueDiscrete_OverallQuality* Preset = NewObject<URZ_SettingValueDiscrete_OverallQuality>(&Registry);
        Preset->SetDevName(FName(TEXT("GraphicsQualityPresets")));
        Preset->SetDisplayName(Text(TEXT("MENU_Settings_Option_QualityPresets")));
        Preset->SetDescriptionRich(Text(TEXT("MENU_Settings_Option_QualityPresets_Description")));
        Preset->AddEditCondition(MakeShared<FRZ_EditCondition_FramePacingMode>(ERZ_FramePacingMode::ConsoleStyle, ERZ_FramePacingEditCondition::DisableIf));
        Preset->AddEditDependency(AutoQuality);
        Section.AddSetting(Finish(Preset));

        for (const FQualityGroup& Group : PresetGroups)
        {
            UGameSettingValueDiscreteDynamic_Number* List = QualityList(Group);
            List->AddEditDependency(AutoQuality);
            List->AddEditDependency(Preset);
            Preset->AddEditDependency(List);
            Section.AddSetting(Finish(List));
        }
    }

    UGameSettingValueDiscreteDynamic* DeviceProfileSuffixSetting()
    {
        UGameSettingValueDiscreteDynamic* Made = Value<UGameSettingValueDiscreteDynamic>(
            TEXT("DeviceProfileSuffix"), TEXT("QualityPresets"), TEXT("GetDesiredDeviceProfileQualitySuffix"), TEXT("SetDesiredDeviceProfileQualitySuffix"));
        const URZ_PlatformSpecificRenderingSettings* Platform = URZ_PlatformSpecificRenderingSettings::Get();
        if (!Platform) return Made;
        Made->SetDefaultValueFromString(Platform->DefaultDeviceProfileSuffix);
        const int32 RefreshRate = FPlatformMisc::GetMaxRefreshRate();
        for (const FTarnwickQualityDeviceProfileVariant& Variant : Platform->UserFacingDeviceProfileOptions)
        {
            if (RefreshRate >= Variant.MinRefreshRate) Made->AddDynamicOption(Variant.DeviceProfileSuffix, Variant.DisplayName);
        }
        return Made;
    }

    UGameSettingValueDiscreteDynamic_Number* QualityList(const FQualityGroup& Group)
    {
        UGameSettingValueDiscreteDynamic_Number* Made = Value<UGameSettingValueDiscreteDynamic_Number>(Group.DevName, Group.Key, Group.Getter, Group.Setter);
        // Stored as the group's level, 0 to 3.
        for (int32 Level = 0; Level < 4; ++Level)
        {
            if (const TCHAR* Key = (*Group.Levels)[Level]) Made->AddOption(Level, Text(Key));
        }
        return Made;
    }

    // Advanced: upscaling, anti-aliasing, frame generation and ray tracing, the primary player's only.
    UGameSettingCollection* AdvancedSection()
    {
        UGameSettingCollection* Section = Collection(TEXT("AdvancedGraphics"), TEXT("MENU_Settings_Section_AdvancedGraphics"));
        UGameSettingValueDiscreteDynamic_Enum* Method = UpscalingMethodSetting();
        Section->AddSetting(Finish(Method));

        UGameSettingValueDiscreteDynamic_Number* AntiAliasing = QualityList(AntiAliasingGroup);
        AntiAliasing->AddEditCondition(FWhenPlayingAsPrimaryPlayer::Get());
        Section->AddSetting(Finish(AntiAliasing));

        Section->AddSetting(Finish(UpscalingQualitySetting(Method)));

        UGameSettingValueDiscreteDynamic_Bool* FrameGeneration =
            Switch(TEXT("DLSSFrameGeneration"), TEXT("IsDLSSFrameGenerationEnabled"), TEXT("SetDLSSFrameGenerationEnabled"), false);
        FrameGeneration->AddEditCondition(DisableWhile(
            [] {
                const UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get();
                return !Local || !Local->IsDLSSFrameGenerationSupported();
            },
            Text(TEXT("MENU_Settings_Option_DLSSFrameGeneration_Warning"))));
        FrameGeneration->AddEditCondition(FWhenPlayingAsPrimaryPlayer::Get());
        Section->AddSetting(Finish(FrameGeneration));

        UGameSettingValueDiscreteDynamic_Bool* RayTracing = Switch(TEXT("RayTracing"), TEXT("IsRayTracingEnabled"), TEXT("SetRayTracingEnabled"), true);
        Section->AddSetting(Finish(RayTracing));
        Section->AddSetting(Finish(RayTracingQualitySetting(RayTracing)));
        return Section;
    }

    UGameSettingValueDiscreteDynamic_Enum* UpscalingMethodSetting()
    {
        UGameSettingValueDiscreteDynamic_Enum* Made =
            Value<UGameSettingValueDiscreteDynamic_Enum>(TEXT("UpscalingMethod"), TEXT("UpscalingMethod"), TEXT("GetUpscalingMode"), TEXT("SetUpscalingMode"));
        Made->AddEnumOption(ETarnwickUpscalingMode::FXAA, Text(TEXT("MENU_Settings_Selection_UpscalingMethod_FXAA")));
        Made->AddEnumOption(ETarnwickUpscalingMode::TAA, Text(TEXT("MENU_Settings_Selection_UpscalingMethod_TAA")));
        Made->AddEnumOption(ETarnwickUpscalingMode::TSR, Text(TEXT("MENU_Settings_Selection_UpscalingMethod_TSR")));
        // DLSS only where its plugin registered its variable.
        if (IConsoleManager::Get().FindConsoleVariable(TEXT("r.NGX.DLSS.Enable")))
        {
            Made->AddEnumOption(ETarnwickUpscalingMode::DLSS, Text(TEXT("MENU_Settings_Selection_UpscalingMethod_DLSS")));
        }
        Made->SetDefaultValue(ETarnwickUpscalingMode::TSR);
        Made->AddEditCondition(FWhenPlayingAsPrimaryPlayer::Get());
        return Made;
    }

    UGameSettingValueDiscreteDynamic_Enum* UpscalingQualitySetting(UGameSettingValueDiscreteDynamic_Enum* Method)
    {
        UGameSettingValueDiscreteDynamic_Enum* Made = Value<UGameSettingValueDiscreteDynamic_Enum>(TEXT("UpscalingQuality"), TEXT("UpscalingQuality"),
                                                                                                   TEXT("GetUpscalingQuality"), TEXT("SetUpscalingQuality"));
        Made->AddEnumOption(ETarnwickUpscalingQuality::UltraQuality, Text(TEXT("MENU_Settings_Selection_UpscalingQuality_UltraQuality")));
        Made->AddEnumOption(ETarnwickUpscalingQuality::Quality, Text(TEXT("MENU_Settings_Selection_UpscalingQuality_Quality")));
        Made->AddEnumOption(ETarnwickUpscalingQuality::Balanced, Text(TEXT("MENU_Settings_Selection_UpscalingQuality_Balanced")));
        Made->AddEnumOption(ETarnwickUpscalingQuality::Performance, Text(TEXT("MENU_Settings_Selection_UpscalingQuality_Performance")));
        Made->SetDefaultValue(ETarnwickUpscalingQuality::Quality);
        // The method chosen, applied or not, decides: FXAA and TAA do not upscale.
        const TWeakObjectPtr<UGameSettingValueDiscreteDynamic_Enum> WeakMethod = Method;
        Made->AddEditCondition(DisableWhile(
            [WeakMethod] {
                const UGameSettingValueDiscreteDynamic_Enum* Chosen = WeakMethod.Get();
                if (!Chosen) return false;
                const ETarnwickUpscalingMode Mode = Chosen->GetValue<ETarnwickUpscalingMode>();
                return Mode == ETarnwickUpscalingMode::FXAA || Mode == ETarnwickUpscalingMode::TAA;
            },
            Text(TEXT("MENU_Settings_Option_UpscalingQuality_Warning"))));
        Made->AddEditCondition(FWhenPlayingAsPrimaryPlayer::Get());
        Made->AddEditDependency(Method);
        return Made;
    }

    UGameSettingValueDiscreteDynamic_Enum* RayTracingQualitySetting(UGameSettingValueDiscreteDynamic_Bool* RayTracing)
    {
        UGameSettingValueDiscreteDynamic_Enum* Made = Value<UGameSettingValueDiscreteDynamic_Enum>(
            TEXT("RayTracingQuality"), TEXT("RayTracingQuality"), TEXT("GetRayTracingQuality"), TEXT("SetRayTracingQuality"));
        Made->AddEnumOption(ETarnwickRayTracingQuality::Low, Text(TEXT("MENU_Settings_Selection_Low")));
        Made->AddEnumOption(ETarnwickRayTracingQuality::Medium, Text(TEXT("MENU_Settings_Selection_Medium")));
        Made->AddEnumOption(ETarnwickRayTracingQuality::High, Text(TEXT("MENU_Settings_Selection_High")));
        Made->AddEnumOption(ETarnwickRayTracingQuality::Epic, Text(TEXT("MENU_Settings_Selection_Epic")));
        Made->SetDefaultValue(ETarnwickRayTracingQuality::Medium);
        const TWeakObjectPtr<UGameSettingValueDiscreteDynamic_Bool> WeakSwitch = RayTracing;
        Made->AddEditCondition(DisableWhile(
            [WeakSwitch] {
                const UGameSettingValueDiscreteDynamic_Bool* Switch = WeakSwitch.Get();
                return Switch && !Switch->GetValue();
            },
            Text(TEXT("MENU_Settings_Option_RayTracingQuality_Warning"))));
        Made->AddEditCondition(FWhenPlayingAsPrimaryPlayer::Get());
        Made->AddEditDependency(RayTracing);
        return Made;
    }

    static TSharedRef<FGameSettingEditCondition> WhenWindowedModeSupported()
    {
        return URZ_GameSettingRegistry::MakeWhenPlatformHasTrait(TarnwickGameplayTags::Platform_Trait_SupportsWindowedMode,
                                                                 TEXT("Platform does not support window mode"));
    }

    static TSharedRef<FGameSettingEditCondition> WhenDesktopPacing()
    {
        return MakeShared<FRZ_EditCondition_FramePacingMode>(ERZ_FramePacingMode::DesktopStyle, ERZ_FramePacingEditCondition::EnableIf);
    }

    const UTarnwickSettingsLocal* LocalDefaults = GetDefault<UTarnwickSettingsLocal>();
};
}

UGameSettingCollection* URZ_GameSettingRegistry::InitializeVideoSettings(ULocalPlayer* InLocalPlayer)
{
    return FVideoBuilder(*this, InLocalPlayer).Build();
}
