// The accessibility collection of the settings registry. Every value here is the player's own: it is
// read and written through the shared settings ("GetSharedSettings"); the defaults are those of the
// shared settings' class default object.

#include "GameSettingValueScalar.h"
#include "RZ_SettingTreeBuilder.h"
#include "Settings/RZ_SettingValueDiscrete_UIVisibilityMode.h"
#include "Settings/TarnwickSettingsShared.h"
#include "Subtitles/SubtitleDisplaySubsystem.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/UObjectGlobals.h"

namespace
{
// A HUD switch: its dev name (also the key of its texts) and the shared settings' getter, setter and
// default.
struct FHudSwitch
{
    const TCHAR* DevName;
    // Getter and setter are passed on as names, so the compiler does not catch a misspelling; they
    // must match the shared settings' members exactly.
    const TCHAR* Getter;
    const TCHAR* Setter;
    // A pointer to member, so the table holds no values: the default is read from the class
    // default object when the tree is built.
    bool UTarnwickSettingsShared::*Default;
};

// HudVisibility makes one switch per row, in this order. The dev name cannot be derived from the
// accessors: StaminaMeterVisibility goes with GetStaminaMeterVisible.
const FHudSwitch HudSwitches[] = {
    {TEXT("StaminaMeterVisibility"), TEXT("GetStaminaMeterVisible"), TEXT("SetStaminaMeterVisible"),
     &UTarnwickSettingsShared::StaminaMeterVisible},
    {TEXT("HotbarVisible"), TEXT("GetHotbarVisible"), TEXT("SetHotbarVisible"), &UTarnwickSettingsShared::HotbarVisible},
    {TEXT("InputLegendVisible"), TEXT("GetInputLegendVisible"), TEXT("SetInputLegendVisible"),
     &UTarnwickSettingsShared::InputLegendVisible},
    {TEXT("ToastersVisible"), TEXT("GetToastersVisible"), TEXT("SetToastersVisible"), &UTarnwickSettingsShared::ToastersVisible},
    {TEXT("QuestTrackerVisible"), TEXT("GetQuestTrackerVisible"), TEXT("SetQuestTrackerVisible"),
     &UTarnwickSettingsShared::QuestTrackerVisible},
    {TEXT("ShortcutsVisible"), TEXT("GetShortcutsVisible"), TEXT("SetShortcutsVisible"), &UTarnwickSettingsShared::ShortcutsVisible},
    {TEXT("TimeOfDayVisible"), TEXT("GetTimeOfDayVisible"), TEXT("SetTimeOfDayVisible"), &UTarnwickSettingsShared::TimeOfDayVisible},
    {TEXT("WeaponInfoVisible"), TEXT("GetWeaponInfoVisible"), TEXT("SetWeaponInfoVisible"),
     &UTarnwickSettingsShared::WeaponInfoVisible},
    {TEXT("InteractionWidgetsVisible"), TEXT("GetInteractionWidgetsVisible"), TEXT("SetInteractionWidgetsVisible"),
     &UTarnwickSettingsShared::InteractionWidgetsVisible},
    {TEXT("FloaterWidgetsVisible"), TEXT("GetFloaterWidgetsVisible"), TEXT("SetFloaterWidgetsVisible"),
     &UTarnwickSettingsShared::FloaterWidgetsVisible},
};

// Builds the accessibility tree for one player with the registry's texts.
class FAccessibilityBuilder : public FRZ_SettingTreeBuilder
{
public:
    using FRZ_SettingTreeBuilder::FRZ_SettingTreeBuilder;

    // The order of these calls is the order of the sections; they share no settings, so one can be
    // moved without touching the others.
    UGameSettingCollection* Build()
    {
        UGameSettingCollection* Accessibility = Collection(TEXT("AccessibilityCollection"), TEXT("MENU_Settings_Tab_Accessibility"));
        Accessibility->AddSetting(InteractionFeedback());
        Accessibility->AddSetting(Subtitles());
        Accessibility->AddSetting(MouseSensitivity());
        Accessibility->AddSetting(ColorBlindness());
        Accessibility->AddSetting(HudVisibility());
        return Accessibility;
    }

private:
    // A value of the shared settings, named after Key.
    template <typename T>
    T* Value(const TCHAR* DevName, const FString& Key, const TCHAR* Getter, const TCHAR* Setter)
    {
        // The qualification is needed: this template hides the base one of the same name, and an
        // unqualified call with five arguments would not compile.
        return FRZ_SettingTreeBuilder::Value<T>(DevName, Key, TEXT("GetSharedSettings"), Getter, Setter);
    }

    UGameSettingValueDiscreteDynamic_Bool* Switch(const TCHAR* DevName, const FString& Key, const TCHAR* Getter, const TCHAR* Setter, bool bDefault)
    {
        return FRZ_SettingTreeBuilder::Switch(DevName, Key, TEXT("GetSharedSettings"), Getter, Setter, bDefault);
    }

    // Returned without Finish, so that the caller can still set range, format and conditions
    // first.
    UGameSettingValueScalarDynamic* Slider(const TCHAR* DevName, const FString& Key, const TCHAR* Getter, const TCHAR* Setter, double Default)
    {
        UGameSettingValueScalarDynamic* Made = Value<UGameSettingValueScalarDynamic>(DevName, Key, Getter, Setter);
        Made->SetDefaultValue(Default);
        return Made;
    }

    UGameSettingCollection* InteractionFeedback()
    {
        UGameSettingCollection* Section = Collection(TEXT("InteractionFeedbackCollection"), TEXT("MENU_Settings_Section_InteractionFeedback"));
        // The dev name and the text key differ here: the setting is InteractionFeedbackEnabled,
        // its texts are found under InteractionFeedback.
        Section->AddSetting(Finish(Switch(TEXT("InteractionFeedbackEnabled"), TEXT("InteractionFeedback"), TEXT("GetInteractionFeedbackEnabled"),
                                          TEXT("SetInteractionFeedbackEnabled"), Defaults->EnableInteractionFeedback)));
        return Section;
    }

    UGameSettingCollection* Subtitles()
    {
        UGameSettingCollection* Section = Collection(TEXT("SubtitlesCollection"), TEXT("MENU_Settings_Section_Subtitles"));
        // The default is a literal here, so a change to the class default does not reach this
        // switch.
        Section->AddSetting(Finish(Switch(TEXT("SubtitlesEnabled"), TEXT("SubtitlesEnabled"), TEXT("GetSubtitlesEnabled"), TEXT("SetSubtitlesEnabled"), true)));

        UGameSettingValueDiscreteDynamic_Enum* Size =
            Value<UGameSettingValueDiscreteDynamic_Enum>(TEXT("SubtitlesTextSize"), TEXT("SubtitlesSize"), TEXT("GetSubtitlesTextSize"), TEXT("SetSubtitlesTextSize"));
        // Sizes are offered one by one; a value added to the enum needs its own line here before a
        // player can pick it.
        Size->AddEnumOption(ESubtitleDisplayTextSize::ExtraSmall, Text(TEXT("MENU_Settings_Selection_ExtraSmall")));
        Size->AddEnumOption(ESubtitleDisplayTextSize::Small, Text(TEXT("MENU_Settings_Selection_Small")));
        Size->AddEnumOption(ESubtitleDisplayTextSize::Medium, Text(TEXT("MENU_Settings_Selection_Medium")));
        Size->AddEnumOption(ESubtitleDisplayTextSize::Large, Text(TEXT("MENU_Settings_Selection_Large")));
        Size->AddEnumOption(ESubtitleDisplayTextSize::ExtraLarge, Text(TEXT("MENU_Settings_Selection_ExtraLarge")));
        Size->SetDefaultValue(Defaults->SubtitleTextSize);
        Section->AddSetting(Finish(Size));
        return Section;
    }

    UGameSettingCollection* MouseSensitivity()
    {
        UGameSettingCollection* Section = Collection(TEXT("MouseSensitivityCollection"), TEXT("MENU_Settings_Section_Sensitivity"));
        // One condition object is shared by both sliders and the invert switch, so the three
        // become editable or not together.
        const TSharedRef<FGameSettingEditCondition> WhenMouseAndKeyboard = URZ_GameSettingRegistry::MakeWhenPlatformSupportsMouseAndKeyboard();
        // Builds both axes alike, so that yaw and pitch cannot drift apart in range, limit or
        // format. Capturing by reference is fine because the lambda is used only inside this
        // function.
        auto Sensitivity = [&](const TCHAR* DevName, const TCHAR* Key, const TCHAR* Getter, const TCHAR* Setter, double Default) {
            UGameSettingValueScalarDynamic* Made = Slider(DevName, Key, Getter, Setter, Default);
            Made->SetSourceRangeAndStep(0.0, 10.0, 0.01);
            // One step above the start of the range: the track still begins at 0, but a drag to
            // its far end gives 0.01, since a sensitivity of zero would make the mouse do nothing.
            Made->SetMinimumLimit(0.01);
            Made->SetDisplayFormat(&UGameSettingValueScalarDynamic::TwoDecimalsFormat);
            Made->AddEditCondition(WhenMouseAndKeyboard);
            return Finish(Made);
        };
        // Yaw is stored as the X sensitivity and pitch, below, as the Y sensitivity.
        Section->AddSetting(Sensitivity(TEXT("MouseSensitivityYaw"), TEXT("MouseSensitivityYaw"), TEXT("GetMouseSensitivityX"), TEXT("SetMouseSensitivityX"),
                                        Defaults->MouseSensitivityX));
        Section->AddSetting(Sensitivity(TEXT("MouseSensitivityPitch"), TEXT("MouseSensitivityPitch"), TEXT("GetMouseSensitivityY"), TEXT("SetMouseSensitivityY"),
                                        Defaults->MouseSensitivityY));
        UGameSettingValueDiscreteDynamic_Bool* Invert =
            Switch(TEXT("InvertVerticalAxis"), TEXT("InvertVerticalAxis"), TEXT("GetInvertVerticalAxis"), TEXT("SetInvertVerticalAxis"), Defaults->InvertVerticalAxis);
        Invert->AddEditCondition(WhenMouseAndKeyboard);
        Section->AddSetting(Finish(Invert));
        return Section;
    }

    UGameSettingCollection* ColorBlindness()
    {
        UGameSettingCollection* Section = Collection(TEXT("ColorBlindSettings"), TEXT("MENU_Settings_Section_ColorBlindness"));
        UGameSettingValueDiscreteDynamic_Enum* Mode =
            Value<UGameSettingValueDiscreteDynamic_Enum>(TEXT("ColorBlindMode"), TEXT("ColorBlindMode"), TEXT("GetColorBlindMode"), TEXT("SetColorBlindMode"));
        // Off is also the value that the strength slider's condition tests for below.
        Mode->AddEnumOption(EColorBlindMode::Off, Text(TEXT("MENU_Settings_Selection_Off")));
        Mode->AddEnumOption(EColorBlindMode::Deuteranope, Text(TEXT("MENU_Settings_Selection_ColorBlindness_Deuteranope")));
        Mode->AddEnumOption(EColorBlindMode::Protanope, Text(TEXT("MENU_Settings_Selection_ColorBlindness_Protanope")));
        Mode->AddEnumOption(EColorBlindMode::Tritanope, Text(TEXT("MENU_Settings_Selection_ColorBlindness_Tritanope")));
        Mode->SetDefaultValue(Defaults->ColorBlindMode);
        // In split screen, a second local player cannot change the mode; the strength slider
        // carries the same condition.
        Mode->AddEditCondition(FWhenPlayingAsPrimaryPlayer::Get());
        Section->AddSetting(Finish(Mode));

        UGameSettingValueScalarDynamic* Strength = Slider(TEXT("ColorBlindStrength"), TEXT("ColorBlindStrength"), TEXT("GetColorBlindStrength"),
                                                          TEXT("SetColorBlindStrength"), Defaults->ColorBlindStrength);
        // Eleven positions, 0 to 10. With a step of 1 the whole-number format hides nothing.
        Strength->SetSourceRangeAndStep(0.0, 10.0, 1.0);
        Strength->SetDisplayFormat(&UGameSettingValueScalarDynamic::WholeNumberFormat);
        Strength->AddEditCondition(FWhenPlayingAsPrimaryPlayer::Get());
        // Read from the mode setting, so that a mode chosen but not yet applied counts.
        const TWeakObjectPtr<UGameSettingValueDiscreteDynamic_Enum> WeakMode = Mode;
        // Looked up now and captured by value, because Text belongs to the builder, which is gone
        // by the time the condition runs.
        const FText Warning = Text(TEXT("MENU_Settings_Option_ColorBlindStrength_Warning"));
        Strength->AddEditCondition(MakeShared<FWhenCondition>([WeakMode, Warning](const ULocalPlayer*, FGameSettingEditableState& State) {
            const UGameSettingValueDiscreteDynamic_Enum* ModeSetting = WeakMode.Get();
            // Disable keeps the slider visible with the warning as its reason, where Kill would
            // remove it. With Off the slider is disabled, with Protanope it is left as it was.
            if (ModeSetting && ModeSetting->GetValue<EColorBlindMode>() == EColorBlindMode::Off) State.Disable(Warning);
        }));
        // Has the slider's conditions evaluated again when the mode changes; otherwise it would
        // stay disabled after a switch from Off to Tritanope.
        Strength->AddEditDependency(Mode);
        Section->AddSetting(Finish(Strength));
        return Section;
    }

    UGameSettingCollection* HudVisibility()
    {
        UGameSettingCollection* Section = Collection(TEXT("UIVisibilityCollection"), TEXT("MENU_Settings_Section_UI"));
        // Created directly, since it has no single getter and setter to pass to Value; its name
        // and texts are therefore set by hand.
        URZ_SettingValueDiscrete_UIVisibilityMode* Mode = NewObject<URZ_SettingValueDiscrete_UIVisibilityMode>(&Registry);
        Mode->SetDevName(FName(TEXT("UIVisibilityMode")));
        Mode->SetDisplayName(Text(TEXT("MENU_Settings_Option_UIVisibilityMode")));
        Mode->SetDescriptionRich(Text(TEXT("MENU_Settings_Option_UIVisibilityMode_Description")));
        // The preset comes before the loop, so it stands above the switches.
        Section->AddSetting(Finish(Mode));
        for (const FHudSwitch& Hud : HudSwitches)
        {
            // The dev name is passed twice, the second time as text key. Member access binds
            // tighter than the pointer-to-member operator, so the last argument reads the field
            // that this row's Default points to.
            UGameSettingValueDiscreteDynamic_Bool* Made = Switch(Hud.DevName, Hud.DevName, Hud.Getter, Hud.Setter, Defaults->*Hud.Default);
            // Each follows the other: a preset rewrites the switches, a switch makes the preset look again.
            Made->AddEditDependency(Mode);
            // Ten rows give twenty links, all through the preset; the switches do not depend on
            // one another.
            Mode->AddEditDependency(Made);
            Section->AddSetting(Finish(Made));
        }
        return Section;
    }

    // Initialised here, so the inherited constructors suffice. The class default object does not
    // carry the player's saved choices, which is why defaults come from it.
    const UTarnwickSettingsShared* Defaults = GetDefault<UTarnwickSettingsShared>();
};
}

UGameSettingCollection* URZ_GameSettingRegistry::InitializeAccessibilitySettings(ULocalPlayer* InLocalPlayer)
{
    // The builder is a temporary that dies with this statement, so a callback stored in a setting
    // must not capture it or its members by reference.
    return FAccessibilityBuilder(*this, InLocalPlayer).Build();
}
