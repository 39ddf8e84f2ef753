/*
 * Builds one player's game settings as five top-level collections, and passes accepted changes on
 * to the settings objects that store them. OnInitialize makes and registers the collections, and
 * SaveChanges later applies and saves the local settings and then the shared ones. GetSettingsText
 * serves strings from the registry's own table, and the mouse-and-keyboard condition is a reusable
 * rule that settings can attach to themselves.
 */
#include "UI/RZ_GameSettingRegistry.h"

#include "CommonInputPlatformSettings.h"
#include "GameSettingCollection.h"
#include "Settings/RZ_KeyBindingOrderDataAsset.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "Settings/TarnwickSettingsShared.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_GameSettingRegistry)
    .Property("AccessibilitySettings", &ThisClass::AccessibilitySettings, CPF_Transient)
    .Property("VideoSettings", &ThisClass::VideoSettings, CPF_Transient)
    .Property("GammaSettings", &ThisClass::GammaSettings, CPF_Transient)
    .Property("AudioSettings", &ThisClass::AudioSettings, CPF_Transient)
    .Property("ControlSettings", &ThisClass::ControlSettings, CPF_Transient)
    .Property("KeyBindingOrder", &ThisClass::KeyBindingOrder, CPF_Transient)
    .Function("GetSettingsText", &ThisClass::GetSettingsText, FUNC_BlueprintCallable, {"Key"});

void URZ_GameSettingRegistry::OnInitialize(ULocalPlayer* InLocalPlayer)
{
    AccessibilitySettings = InitializeAccessibilitySettings(InLocalPlayer);
    RegisterSetting(AccessibilitySettings);
    VideoSettings = InitializeVideoSettings(InLocalPlayer);
    RegisterSetting(VideoSettings);
    GammaSettings = InitializeGammaSettings(InLocalPlayer);
    RegisterSetting(GammaSettings);
    AudioSettings = InitializeAudioSettings(InLocalPlayer);
    RegisterSetting(AudioSettings);
    ControlSettings = InitializeMouseAndKeyboardSettings(InLocalPlayer);
    RegisterSetting(ControlSettings);
}

void URZ_GameSettingRegistry::SaveChanges()
{
    // The base class handles its own save first, before either settings object is applied and
    // written.
    Super::SaveChanges();
    if (UTarnwickSettingsLocal* Local = UTarnwickSettingsLocal::Get())
    {
        // Makes the stored resolution, window mode and levels take effect, then writes the file.
        Local->ApplySettings(false);
        Local->SaveSettings();
    }
    // The shared settings are looked up through the owning player. When there are none, the return
    // below skips only this half, as the local settings are already saved by then.
    UTarnwickSettingsShared* Shared = UTarnwickSettingsShared::GetForLocalPlayer(GetOwningLocalPlayer());
    if (!Shared) return;
    Shared->ApplySettings();
    Shared->SaveSettings();
}

FText URZ_GameSettingRegistry::GetSettingsText(const FString& Key) const
{
    return SettingsTable.GetText(Key);
}

TSharedRef<FGameSettingEditCondition> URZ_GameSettingRegistry::MakeWhenPlatformSupportsMouseAndKeyboard()
{
    return MakeShared<FWhenCondition>([](const ULocalPlayer*, FGameSettingEditableState& State) {
        const UCommonInputPlatformSettings* Platform = UCommonInputPlatformSettings::Get();
        // Missing platform settings count as no support, and that test comes first so the null
        // pointer is never followed.
        if (!Platform || !Platform->SupportsInputType(ECommonInputType::MouseAndKeyboard)) State.Kill(TEXT("Platform does not support mouse and keyboard"));
    });
}
