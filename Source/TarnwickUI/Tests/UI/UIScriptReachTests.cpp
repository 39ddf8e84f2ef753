// What scripts reach of the user interface's game side: the UI visibility component, the shared
// settings, the local settings (with the engine's video settings), drag and drop, the customization buttons and
// the settings registry with its settings and values. A script hears a visibility broadcast.

#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UI/RZ_UIVisibilityComponent.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
// The name by which the tables below pick the class a script snippet is compiled against.
constexpr const char* Visibility = "URZ_UIVisibilityComponent";
// The local settings' getters and setters, every one open to scripts.
constexpr const char* LocalSettings = "UTarnwickSettingsLocal";
// Each row asks whether one name of the class can be reached from a script as a function. It looks
// for names only, so a changed parameter type would not show here; the snippets in the next table
// cover the signatures. A function newly opened to scripts needs its own row to be checked.
const FScriptNameEntry LocalSettingsNames[] = {
    {LocalSettings, "GetOverallVolume", EScriptName::Function},
    {LocalSettings, "SetOverallVolume", EScriptName::Function},
    {LocalSettings, "GetMusicVolume", EScriptName::Function},
    {LocalSettings, "SetMusicVolume", EScriptName::Function},
    {LocalSettings, "GetAmbientVolume", EScriptName::Function},
    {LocalSettings, "SetAmbientVolume", EScriptName::Function},
    {LocalSettings, "GetSoundFXVolume", EScriptName::Function},
    {LocalSettings, "SetSoundFXVolume", EScriptName::Function},
    {LocalSettings, "ReloadVolumes", EScriptName::Function},
    {LocalSettings, "GetAudioOutputDeviceId", EScriptName::Function},
    {LocalSettings, "SetAudioOutputDeviceId", EScriptName::Function},
    {LocalSettings, "IsHDRAudioModeEnabled", EScriptName::Function},
    {LocalSettings, "SetHDRAudioModeEnabled", EScriptName::Function},
    {LocalSettings, "IsHeadphoneModeEnabled", EScriptName::Function},
    {LocalSettings, "SetHeadphoneModeEnabled", EScriptName::Function},
    {LocalSettings, "CanModifyHeadphoneModeEnabled", EScriptName::Function},
    {LocalSettings, "GetUseCustomFrameRateLimit", EScriptName::Function},
    {LocalSettings, "SetUseCustomFrameRateLimit", EScriptName::Function},
    {LocalSettings, "GetFrameRateLimit_Always", EScriptName::Function},
    {LocalSettings, "SetFrameRateLimit_Always", EScriptName::Function},
    {LocalSettings, "GetDesiredDeviceProfileQualitySuffix", EScriptName::Function},
    {LocalSettings, "SetDesiredDeviceProfileQualitySuffix", EScriptName::Function},
    {LocalSettings, "GetControllerPlatform", EScriptName::Function},
    {LocalSettings, "SetControllerPlatform", EScriptName::Function},
    {LocalSettings, "GetUpscalingMode", EScriptName::Function},
    {LocalSettings, "SetUpscalingMode", EScriptName::Function},
    {LocalSettings, "GetUpscalingQuality", EScriptName::Function},
    {LocalSettings, "SetUpscalingQuality", EScriptName::Function},
    {LocalSettings, "IsDLSSFrameGenerationEnabled", EScriptName::Function},
    {LocalSettings, "SetDLSSFrameGenerationEnabled", EScriptName::Function},
    {LocalSettings, "IsRayTracingEnabled", EScriptName::Function},
    {LocalSettings, "SetRayTracingEnabled", EScriptName::Function},
    {LocalSettings, "GetRayTracingQuality", EScriptName::Function},
    {LocalSettings, "SetRayTracingQuality", EScriptName::Function},
    {LocalSettings, "GetDisplayGamma", EScriptName::Function},
    {LocalSettings, "SetDisplayGamma", EScriptName::Function},
    {LocalSettings, "SetResolutionScaleNormalized_Fixed", EScriptName::Function},
    {LocalSettings, "SetWindowMode", EScriptName::Function},
    {LocalSettings, "GetAppliedRenderingSettingsSummary", EScriptName::Function},
    {LocalSettings, "CanRunAutoBenchmark", EScriptName::Function},
    {LocalSettings, "ShouldRunAutoBenchmarkAtStartup", EScriptName::Function},
    {LocalSettings, "RunAutoBenchmark", EScriptName::Function},
};

// Each row pairs a class with a piece of script in which Self is an object of that class. Feeding
// a getter into its setter, as in SetUpscalingQuality(GetUpscalingQuality()), compiles only if the
// result type fits the parameter. Null listeners and made-up function names are enough, since the
// rows are there to be compiled. One class may have several rows, which keeps a failure close to
// the names that caused it.
const FScriptReachEntry UIReach[] = {
    {Visibility, "Self.OnUIGameplayTagVisibilityEvent.AddUFunction(null, FName(\"X\")); Self.OnVisibleUIGameplayTagsChangedEvent.AddUFunction(null, FName(\"Y\"));"},
    {Visibility, "Self.AddVisibleUIGameplayTag(FGameplayTag()); bool B = Self.HasVisibleUIGameplayTag(FGameplayTag()); Self.BroadcastVisibleUIGameplayTagEvent(FGameplayTag(), true);"},
    {"UTarnwickSettingsShared", "Self.SetQuestTrackerVisible(true); Self.SetShortcutsVisible(false); Self.SetStaminaMeterVisible(true);"},
    {"UTarnwickSettingsShared", "Self.SetColorBlindMode(EColorBlindMode::Protanope); Self.SetColorBlindStrength(3); Self.SetSubtitleDisplaySpeed(ESubtitleDisplaySpeed::Fast); Self.SetSubtitlesTextSize(ESubtitleDisplayTextSize::Large);"},
    {"UTarnwickSettingsShared", "Self.SetAllowAudioInBackgroundSetting(ETarnwickAllowBackgroundAudioSetting::AllSounds); Self.ApplyImmersiveMode(); Self.ApplyDefaultMode(); Self.ApplySettings(); Self.SaveSettings(); double X = Self.GetMouseSensitivityX(); bool I = Self.GetInvertVerticalAxis(); Self.OnSettingsApplied.AddUFunction(null, FName(\"Z\"));"},
    {"UTarnwickSettingsLocal", "bool B = Self.CanRunAutoBenchmark() || Self.ShouldRunAutoBenchmarkAtStartup();"},
    {"UTarnwickSettingsLocal", "Self.SetOverallVolume(0.5f); Self.SetMusicVolume(Self.GetMusicVolume()); Self.SetAmbientVolume(1.0f); Self.SetSoundFXVolume(1.0f); Self.ReloadVolumes(); float O = Self.GetOverallVolume() + Self.GetAmbientVolume() + Self.GetSoundFXVolume();"},
    {"UTarnwickSettingsLocal", "Self.SetAudioOutputDeviceId(Self.GetAudioOutputDeviceId()); Self.SetHDRAudioModeEnabled(Self.IsHDRAudioModeEnabled()); bool H = Self.CanModifyHeadphoneModeEnabled(); Self.SetHeadphoneModeEnabled(Self.IsHeadphoneModeEnabled());"},
    {"UTarnwickSettingsLocal", "Self.SetUseCustomFrameRateLimit(Self.GetUseCustomFrameRateLimit()); Self.SetFrameRateLimit_Always(Self.GetFrameRateLimit_Always()); Self.SetDesiredDeviceProfileQualitySuffix(Self.GetDesiredDeviceProfileQualitySuffix()); Self.SetControllerPlatform(Self.GetControllerPlatform());"},
    {"UTarnwickSettingsLocal", "Self.SetUpscalingMode(ETarnwickUpscalingMode::TSR); Self.SetUpscalingQuality(Self.GetUpscalingQuality()); Self.SetDLSSFrameGenerationEnabled(Self.IsDLSSFrameGenerationEnabled()); Self.SetRayTracingEnabled(Self.IsRayTracingEnabled()); Self.SetRayTracingQuality(ETarnwickRayTracingQuality::High);"},
    {"UTarnwickSettingsLocal", "Self.SetDisplayGamma(Self.GetDisplayGamma()); Self.SetResolutionScaleNormalized_Fixed(0.5f); Self.SetWindowMode(1); FRZ_RenderingSettingsSummary S = Self.GetAppliedRenderingSettingsSummary(); FText T = S.AAUpscaling; Self.RunAutoBenchmark(false);"},
    {"UTarnwickSettingsLocal", "Self.bHasCompletedGammaCalibration = true; Self.OnGammaCalibrationRequested.AddUFunction(null, FName(\"G\")); Self.OnSettingsApplied.AddUFunction(null, FName(\"A\")); Self.ApplySettings(false); Self.SaveSettings(); Self.LoadSettings(false); int L = Self.GetOverallScalabilityLevel();"},
    {"URZ_DragDropSubsystem", "Self.StartDragDrop(null); Self.EndDragDrop(); Self.CancelDragDrop(); bool B = Self.IsDragging(); URZ_DragDropObject@ O = Self.GetDragDropObject(); Self.OnDragDropStarted.AddUFunction(null, FName(\"X\")); Self.OnDragDropEnded.AddUFunction(null, FName(\"Y\"));"},
    {"URZ_DragDropObject", "Self.SetDragDropWidget(null, FVector2D()); Self.SetStartDragAndDropSound(null); Self.SetStopDragAndDropSound(null); FVector2D V = Self.DragDropWidgetOrigo;"},
    {"URZ_CharacterCustomizationGenericButton", "Self.SetNamedAssetToPresent(FName(\"A\"), null); Self.SetUnamedAssetToPresent(null); FName N = Self.GetAssetName(); Self.SetIconImage(null);"},
    {"URZ_CharacterCustomizationColorPicker", "Self.PickColor = FLinearColor(); Self.OnSelectedColor.AddUFunction(null, FName(\"Z\"));"},
    {Visibility, "FGameplayTagContainer C; Self.AddVisibleUIGameplayTags(C); Self.RemoveVisibleUIGameplayTags(C); Self.RemoveVisibleUIGameplayTag(FGameplayTag());"},
    {"URZ_CommonUserWidget", "Self.WidgetGameplayTag = FGameplayTag(); Self.WidgetLockedVisibility = ESlateVisibility::Collapsed; Self.AddUIVisibilityBindings(); ESlateVisibility V = Self.GetPreferedVisibility();"},
    {"UTarnwickActivatableWidget", "Self.AdditionalUIWidgets = FGameplayTagContainer(); Self.WidgetUnlockedVisibility = ESlateVisibility::Visible;"},
    {"UTarnwickButtonBase", "FText T; Self.SetButtonText(T); Self.Override_ButtonText = true;"},
    {"UTarnwickConfirmationScreen", "Self.CloseWithResult(ECommonMessagingResult::Declined, true);"},
    {"UGameSetting", "FName N = Self.GetDevName(); FText D = Self.GetDisplayName(); FText R = Self.GetDescriptionRich(); FText X = Self.GetDynamicDetails();"},
    {"UGameSettingValueDiscrete", "Self.SetDiscreteOptionByIndex(1); int I = Self.GetDiscreteOptionIndex() + Self.GetDiscreteOptionDefaultIndex(); array<FText>@ O = Self.GetDiscreteOptions();"},
    {"UGameSettingValueDiscreteDynamic", "FString V = Self.GetValueAsString(); Self.SetDiscreteOptionByIndex(0);"},
    {"UGameSettingValueScalar", "Self.SetValueNormalized(0.5); double V = Self.GetValueNormalized() + Self.GetNormalizedStepSize(); FText T = Self.GetFormattedText();"},
    {"UGameSettingAction", "Self.ExecuteAction(); FText T = Self.GetActionText();"},
    {"URZ_GameSettingRegistry", "UGameSetting@ S = Self.FindSettingByDevName(FName(\"UIVisibilityMode\")); Self.SaveChanges(); FText T = Self.GetSettingsText(\"MENU_Settings_Selection_On\");"},
    {"URZ_GameSettingRegistry", "Self.Initialize(null);"},
    {"UTarnwickSettingsLocal", "EWindowMode M = Self.GetFullscreenMode(); Self.SetFullscreenMode(EWindowMode::Windowed); Self.SetVSyncEnabled(Self.IsVSyncEnabled());"},
    {"UTarnwickSettingsLocal", "Self.SetGlobalIlluminationQuality(Self.GetGlobalIlluminationQuality()); Self.SetShadowQuality(Self.GetShadowQuality()); Self.SetTextureQuality(Self.GetTextureQuality()); Self.SetVisualEffectQuality(Self.GetVisualEffectQuality());"},
    {"UTarnwickSettingsLocal", "Self.SetReflectionQuality(Self.GetReflectionQuality()); Self.SetPostProcessingQuality(Self.GetPostProcessingQuality()); Self.SetViewDistanceQuality(Self.GetViewDistanceQuality()); Self.SetAntiAliasingQuality(Self.GetAntiAliasingQuality());"},
    {"URZ_SettingValueDiscrete_UIVisibilityMode", "Self.SetDiscreteOptionByIndex(0); int I = Self.GetDiscreteOptionIndex(); array<FText>@ O = Self.GetDiscreteOptions();"},
    {"UObject", "TarnwickCommonUILibrary::SetHasSeenNDAPrompt(); bool B = TarnwickCommonUILibrary::GetHasSeenNDAPrompt(); TarnwickCommonUILibrary::ActivateAsyncAction(null);"},
    {"UTarnwickFrontendStateComponent", "@Self.PressStartScreenClass = Self.MainScreenClass; Self.RegisterComponent(); bool R = Self.IsRegistered();"},
    {"UUserWidget", "UWidget@ W = Self.WidgetTree.ConstructWidget(VerticalBox::StaticClass(), FName(\"Column\")); @Self.WidgetTree.RootWidget = W; UWidget@ F = Self.WidgetTree.FindWidget(FName(\"Column\"));"},
    {"UPrimaryGameLayout", "FGameplayTag Menu; Menu.TagName = FName(\"UI.Layer.Menu\"); Self.RegisterLayer(Menu, null); UCommonActivatableWidgetContainerBase@ L = Self.GetLayerWidget(Menu);"},
    {"UCommonButtonBase", "Self.OnButtonBaseClicked.AddUFunction(null, FName(\"X\"));"},
};

// The counters are marked UPROPERTY so that C++ can find them by name through reflection. Heard
// must take the same parameters as the event, a tag and a bool, because it is bound only by its
// name. Run binds before it broadcasts, or the first call would go unheard, and sends true, false,
// true: Shown ends at 2 and Hidden at 1.
const char* const WatcherScript = R"(
class UVisibilityWatcher : UObject
{
    UPROPERTY() int Shown = 0;
    UPROPERTY() int Hidden = 0;
    void Heard(const FGameplayTag&in UIGameplayTag, bool Visible)
    {
        if (Visible) Shown += 1;
        else Hidden += 1;
    }
}

void Run(URZ_UIVisibilityComponent@ Component, UObject@ Watcher)
{
    Component.OnUIGameplayTagVisibilityEvent.AddUFunction(Watcher, FName("Heard"));
    Component.BroadcastVisibleUIGameplayTagEvent(FGameplayTag(), true);
    Component.BroadcastVisibleUIGameplayTagEvent(FGameplayTag(), false);
    Component.BroadcastVisibleUIGameplayTagEvent(FGameplayTag(), true);
}
)";
}

TEST(UIScripts, EveryNameTheLocalSettingsGiveScriptsIsReachable)
{
    // The result is the list of names that could not be reached. Comparing it with an empty list,
    // instead of testing a flag, makes a failure print exactly which names are missing.
    EXPECT_EQ(FindNamesScriptsCannotReach(LocalSettingsNames), TArray<FString>());
}

TEST(UIScripts, EveryNameTheUIGivesScriptsCompiles)
{
    // A host of its own, so the compiled snippets share no modules with the other tests.
    FScriptHost Host;
    // Covers the whole table in one call, so a single row that does not compile fails the test.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("UIReach"), UIReach));
}

// The script's watcher hears each broadcast with its visibility.
TEST(UIScripts, AScriptHearsVisibilityBroadcasts)
{
    URZ_UIVisibilityComponent* Component = NewObject<URZ_UIVisibilityComponent>();
    // Nothing else that the garbage collector knows of refers to the component, so it is rooted
    // for as long as the test works with it. The call must be paired with RemoveFromRoot, or the
    // object would stay for the rest of the process.
    Component->AddToRoot();
    {
        // The inner braces end the host's life before the component is taken off the root set, so
        // the component outlasts the scripts that use it.
        FScriptHost Host;
        // The module name given here is the one RunScriptFunction asks for below, so the two must
        // stay the same. Nothing after this can work without the module, hence the fatal check.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Visibility"), TEXT("Visibility.as"), WatcherScript));
        // The class exists only once the module is loaded, and it goes by the name the script
        // declares, with its prefix.
        UClass* WatcherClass = Host.FindScriptClass(TEXT("UVisibilityWatcher"));
        ASSERT_NE(WatcherClass, nullptr);
        // There is no C++ type for the script's class, so the object is made from the class found
        // at run time and held as a plain UObject. The component serves as its outer.
        UObject* Watcher = NewObject<UObject>(Component, WatcherClass);
        // The declaration must match Run in the script, including the handle signs, and the
        // arguments follow in the same order: first the component that broadcasts, then the
        // watcher that listens.
        EXPECT_TRUE(RunScriptFunction(Host, TEXT("Visibility"), "void Run(URZ_UIVisibilityComponent@, UObject@)", {Component, Watcher}));
        // Reads one of the watcher's counters by name, since C++ has no member to access. A
        // property that is missing or of another type gives -1, a value no counter can reach, so
        // it cannot be mistaken for a counter still at 0.
        const auto Count = [&](const TCHAR* Name) {
            // CastField gives null for a null property as well as for one of another kind, so the
            // single check below covers both.
            const FIntProperty* Property = CastField<FIntProperty>(WatcherClass->FindPropertyByName(Name));
            // The property knows its offset within the object, so the watcher's address is all
            // that is needed to reach the value.
            return Property ? *Property->ContainerPtrToValuePtr<int32>(Watcher) : -1;
        };
        // The first and third broadcasts carry true and the second false. Swapped counts would
        // mean the bool was passed wrongly, and two zeros that the binding never took hold.
        EXPECT_EQ(Count(TEXT("Shown")), 2);
        EXPECT_EQ(Count(TEXT("Hidden")), 1);
    }
    // Gives the component back to the garbage collector once the host is gone.
    Component->RemoveFromRoot();
}
