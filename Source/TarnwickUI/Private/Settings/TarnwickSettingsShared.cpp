/*
 * Keeps one local player's shared game settings in a save game and pushes them into the running
 * systems: subtitles, background audio, color vision correction, culture and Enhanced Input.
 * LoadOrCreateSettings obtains the object and runs ApplySettings, which goes through the separate
 * apply steps and then broadcasts OnSettingsApplied. The setters defined here share ChangeValue,
 * which ignores equal values, marks the object dirty and broadcasts OnSettingChanged; some then
 * run the matching apply step at once. Writing to disk is a separate step, SaveSettings. The
 * culture is handled differently: it is a transient request that ApplyCulture carries out and
 * stores in the game user settings ini.
 */
#include "Settings/TarnwickSettingsShared.h"

#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "EnhancedInputSubsystems.h"
#include "Framework/Application/SlateApplication.h"
#include "Internationalization/Internationalization.h"
#include "Misc/App.h"
#include "Misc/ConfigCacheIni.h"
#include "Settings/TarnwickSettingsNames.h"
#include "UObject/ReflectionBuilder.h"
#include "UserSettings/EnhancedInputUserSettings.h"

DEFINE_LOG_CATEGORY_STATIC(LogTarnwickSharedSettings, Log, All);

// The numbers behind these entries matter as much as the names: ApplyColorBlindCorrection casts
// the enum straight to Slate's EColorVisionDeficiency, so each entry must keep the number of its
// Slate counterpart, with Off in the place of normal vision.
IMPLEMENT_ENUM(EColorBlindMode)
    .Value("Off", EColorBlindMode::Off)
    .Value("Deuteranope", EColorBlindMode::Deuteranope)
    .Value("Protanope", EColorBlindMode::Protanope)
    .Value("Tritanope", EColorBlindMode::Tritanope);

// ApplyBackgroundAudio compares against Off alone, so a further value added here would play at
// full volume in the background, just as AllSounds does.
IMPLEMENT_ENUM(ETarnwickAllowBackgroundAudioSetting)
    .Value("Off", ETarnwickAllowBackgroundAudioSetting::Off)
    .Value("AllSounds", ETarnwickAllowBackgroundAudioSetting::AllSounds);

IMPLEMENT_ENUM(ETarnwickGamepadSensitivity)
    .Value("Invalid", ETarnwickGamepadSensitivity::Invalid)
    .Value("Slow", ETarnwickGamepadSensitivity::Slow)
    .Value("SlowPlus", ETarnwickGamepadSensitivity::SlowPlus)
    .Value("SlowPlusPlus", ETarnwickGamepadSensitivity::SlowPlusPlus)
    .Value("Normal", ETarnwickGamepadSensitivity::Normal)
    .Value("NormalPlus", ETarnwickGamepadSensitivity::NormalPlus)
    .Value("NormalPlusPlus", ETarnwickGamepadSensitivity::NormalPlusPlus)
    .Value("Fast", ETarnwickGamepadSensitivity::Fast)
    .Value("FastPlus", ETarnwickGamepadSensitivity::FastPlus)
    .Value("FastPlusPlus", ETarnwickGamepadSensitivity::FastPlusPlus)
    .Value("Insane", ETarnwickGamepadSensitivity::Insane);

// The strings are the names Unreal's reflection knows. Tagged property serialization matches
// stored values by name, so changing a property string makes existing saves lose that value.
// PendingCulture and bResetToDefaultCulture are transient because they are requests waiting for
// ApplyCulture, not settings to restore from the slot.
IMPLEMENT_CLASS(UTarnwickSettingsShared)
    .Property("ColorBlindMode", &ThisClass::ColorBlindMode, CPF_SaveGame)
    .Property("ColorBlindStrength", &ThisClass::ColorBlindStrength, CPF_SaveGame)
    .Property("EnableInteractionFeedback", &ThisClass::EnableInteractionFeedback, CPF_SaveGame)
    .Property("StaminaMeterVisible", &ThisClass::StaminaMeterVisible, CPF_SaveGame)
    .Property("HotbarVisible", &ThisClass::HotbarVisible, CPF_SaveGame)
    .Property("InputLegendVisible", &ThisClass::InputLegendVisible, CPF_SaveGame)
    .Property("ToastersVisible", &ThisClass::ToastersVisible, CPF_SaveGame)
    .Property("QuestTrackerVisible", &ThisClass::QuestTrackerVisible, CPF_SaveGame)
    .Property("ShortcutsVisible", &ThisClass::ShortcutsVisible, CPF_SaveGame)
    .Property("TimeOfDayVisible", &ThisClass::TimeOfDayVisible, CPF_SaveGame)
    .Property("WeaponInfoVisible", &ThisClass::WeaponInfoVisible, CPF_SaveGame)
    .Property("InteractionWidgetsVisible", &ThisClass::InteractionWidgetsVisible, CPF_SaveGame)
    .Property("FloaterWidgetsVisible", &ThisClass::FloaterWidgetsVisible, CPF_SaveGame)
    .Property("EnableSubtitles", &ThisClass::EnableSubtitles, CPF_SaveGame)
    .Property("SubtitleDisplaySpeed", &ThisClass::SubtitleDisplaySpeed, CPF_SaveGame)
    .Property("SubtitleTextSize", &ThisClass::SubtitleTextSize, CPF_SaveGame)
    .Property("AllowAudioInBackground", &ThisClass::AllowAudioInBackground, CPF_SaveGame)
    .Property("PendingCulture", &ThisClass::PendingCulture, CPF_Transient)
    .Property("bResetToDefaultCulture", &ThisClass::bResetToDefaultCulture, CPF_Transient)
    .Property("MouseSensitivityX", &ThisClass::MouseSensitivityX, CPF_SaveGame)
    .Property("MouseSensitivityY", &ThisClass::MouseSensitivityY, CPF_SaveGame)
    .Property("InvertVerticalAxis", &ThisClass::InvertVerticalAxis, CPF_SaveGame)
    .Property("GamepadLookSensitivityPreset", &ThisClass::GamepadLookSensitivityPreset, CPF_SaveGame)
    .Property("GamepadTargetingSensitivityPreset", &ThisClass::GamepadTargetingSensitivityPreset, CPF_SaveGame)
    .Property("OnSettingsApplied", &ThisClass::OnSettingsApplied, CPF_BlueprintAssignable)
    .Function("ApplySettings", &ThisClass::ApplySettings, FUNC_BlueprintCallable)
    .Function("SaveSettings", &ThisClass::SaveSettings, FUNC_BlueprintCallable)
    .Function("ApplyDefaultMode", &ThisClass::ApplyDefaultMode, FUNC_BlueprintCallable)
    .Function("ApplyImmersiveMode", &ThisClass::ApplyImmersiveMode, FUNC_BlueprintCallable)
    .Function("GetColorBlindMode", &ThisClass::GetColorBlindMode, FUNC_BlueprintCallable)
    .Function("SetColorBlindMode", &ThisClass::SetColorBlindMode, FUNC_BlueprintCallable, {"InMode"})
    .Function("GetColorBlindStrength", &ThisClass::GetColorBlindStrength, FUNC_BlueprintCallable)
    .Function("SetColorBlindStrength", &ThisClass::SetColorBlindStrength, FUNC_BlueprintCallable, {"InStrength"})
    .Function("GetInteractionFeedbackEnabled", &ThisClass::GetInteractionFeedbackEnabled, FUNC_BlueprintCallable)
    .Function("SetInteractionFeedbackEnabled", &ThisClass::SetInteractionFeedbackEnabled, FUNC_BlueprintCallable, {"Value"})
    .Function("GetStaminaMeterVisible", &ThisClass::GetStaminaMeterVisible, FUNC_BlueprintCallable)
    .Function("SetStaminaMeterVisible", &ThisClass::SetStaminaMeterVisible, FUNC_BlueprintCallable, {"Value"})
    .Function("GetHotbarVisible", &ThisClass::GetHotbarVisible, FUNC_BlueprintCallable)
    .Function("SetHotbarVisible", &ThisClass::SetHotbarVisible, FUNC_BlueprintCallable, {"Value"})
    .Function("GetInputLegendVisible", &ThisClass::GetInputLegendVisible, FUNC_BlueprintCallable)
    .Function("SetInputLegendVisible", &ThisClass::SetInputLegendVisible, FUNC_BlueprintCallable, {"Value"})
    .Function("GetToastersVisible", &ThisClass::GetToastersVisible, FUNC_BlueprintCallable)
    .Function("SetToastersVisible", &ThisClass::SetToastersVisible, FUNC_BlueprintCallable, {"Value"})
    .Function("GetQuestTrackerVisible", &ThisClass::GetQuestTrackerVisible, FUNC_BlueprintCallable)
    .Function("SetQuestTrackerVisible", &ThisClass::SetQuestTrackerVisible, FUNC_BlueprintCallable, {"Value"})
    .Function("GetShortcutsVisible", &ThisClass::GetShortcutsVisible, FUNC_BlueprintCallable)
    .Function("SetShortcutsVisible", &ThisClass::SetShortcutsVisible, FUNC_BlueprintCallable, {"Value"})
    .Function("GetTimeOfDayVisible", &ThisClass::GetTimeOfDayVisible, FUNC_BlueprintCallable)
    .Function("SetTimeOfDayVisible", &ThisClass::SetTimeOfDayVisible, FUNC_BlueprintCallable, {"Value"})
    .Function("GetWeaponInfoVisible", &ThisClass::GetWeaponInfoVisible, FUNC_BlueprintCallable)
    .Function("SetWeaponInfoVisible", &ThisClass::SetWeaponInfoVisible, FUNC_BlueprintCallable, {"Value"})
    .Function("GetInteractionWidgetsVisible", &ThisClass::GetInteractionWidgetsVisible, FUNC_BlueprintCallable)
    .Function("SetInteractionWidgetsVisible", &ThisClass::SetInteractionWidgetsVisible, FUNC_BlueprintCallable, {"Value"})
    .Function("GetFloaterWidgetsVisible", &ThisClass::GetFloaterWidgetsVisible, FUNC_BlueprintCallable)
    .Function("SetFloaterWidgetsVisible", &ThisClass::SetFloaterWidgetsVisible, FUNC_BlueprintCallable, {"Value"})
    .Function("GetSubtitlesEnabled", &ThisClass::GetSubtitlesEnabled, FUNC_BlueprintCallable)
    .Function("SetSubtitlesEnabled", &ThisClass::SetSubtitlesEnabled, FUNC_BlueprintCallable, {"Value"})
    .Function("GetSubtitleDisplaySpeed", &ThisClass::GetSubtitleDisplaySpeed, FUNC_BlueprintCallable)
    .Function("SetSubtitleDisplaySpeed", &ThisClass::SetSubtitleDisplaySpeed, FUNC_BlueprintCallable, {"Value"})
    .Function("GetSubtitlesTextSize", &ThisClass::GetSubtitlesTextSize, FUNC_BlueprintCallable)
    .Function("SetSubtitlesTextSize", &ThisClass::SetSubtitlesTextSize, FUNC_BlueprintCallable, {"Value"})
    .Function("GetAllowAudioInBackgroundSetting", &ThisClass::GetAllowAudioInBackgroundSetting, FUNC_BlueprintCallable)
    .Function("SetAllowAudioInBackgroundSetting", &ThisClass::SetAllowAudioInBackgroundSetting, FUNC_BlueprintCallable, {"NewValue"})
    .Function("GetMouseSensitivityX", &ThisClass::GetMouseSensitivityX, FUNC_BlueprintCallable)
    .Function("SetMouseSensitivityX", &ThisClass::SetMouseSensitivityX, FUNC_BlueprintCallable, {"NewValue"})
    .Function("GetMouseSensitivityY", &ThisClass::GetMouseSensitivityY, FUNC_BlueprintCallable)
    .Function("SetMouseSensitivityY", &ThisClass::SetMouseSensitivityY, FUNC_BlueprintCallable, {"NewValue"})
    .Function("GetInvertVerticalAxis", &ThisClass::GetInvertVerticalAxis, FUNC_BlueprintCallable)
    .Function("SetInvertVerticalAxis", &ThisClass::SetInvertVerticalAxis, FUNC_BlueprintCallable, {"NewValue"});

namespace
{
// Section and key of the culture entry in the game user settings ini. Unreal reads the same entry
// at startup when it chooses the culture, so renaming either one would make the player's choice
// fail to survive a restart.
const TCHAR* const CultureSection = TEXT("Internationalization");
const TCHAR* const CultureKey = TEXT("Culture");
}

// Returns null for a null player. The const_cast is needed because calling a reflected function
// takes a non-const object. The name is resolved at run time, so a rename of GetSharedSettings on
// the player class is not caught by the compiler.
UTarnwickSettingsShared* UTarnwickSettingsShared::GetForLocalPlayer(const ULocalPlayer* LocalPlayer)
{
    if (!LocalPlayer) return nullptr;
    // The game's local player class lives above this module: it is reached by its function's name.
    return ProcessEventWithArgs<UTarnwickSettingsShared*>(const_cast<ULocalPlayer*>(LocalPlayer), TEXT("GetSharedSettings")).GetValue();
}

// Loads the player's slot, or creates a fresh object when there is nothing usable in it, and
// applies the result before returning it. Returns null for a null player or when no settings
// object could be made, so callers have to check.
UTarnwickSettingsShared* UTarnwickSettingsShared::LoadOrCreateSettings(const ULocalPlayer* LocalPlayer)
{
    if (!LocalPlayer) return nullptr;
    const FString& Slot = TarnwickSettingsNames::SharedSettingsSaveSlot;
    ULocalPlayerSaveGame* Loaded = LoadOrCreateSaveGameForLocalPlayer(StaticClass(), LocalPlayer, Slot);
    UTarnwickSettingsShared* Settings = Cast<UTarnwickSettingsShared>(Loaded);
    // The cast gives null both when nothing came back and when the object is of another class; the
    // two cases part again below through Loaded.
    if (!Settings)
    {
        // The slot holds some other save game: start from the defaults (the next save replaces it).
        UE_LOG(LogTarnwickSharedSettings, Warning, TEXT("The slot '%s' holds a %s, not shared settings; the defaults are used"), *Slot,
               Loaded ? *Loaded->GetClass()->GetName() : TEXT("nothing"));
        // The rejected object is marked only after the log line has read its class name. Nothing
        // refers to it from here on, so it can be collected.
        if (Loaded) Loaded->MarkAsGarbage();
        Settings = Cast<UTarnwickSettingsShared>(CreateNewSaveGameForLocalPlayer(StaticClass(), LocalPlayer, Slot));
    }
    // Applying comes last because the apply steps find their targets through GetLocalPlayer, and
    // the load and create calls above are what tie the object to its player.
    if (Settings) Settings->ApplySettings();
    return Settings;
}

// Subscribes to culture changes so that a pending request is dropped once the culture has changed
// by whatever route. Templates such as the class default object return early: they are not a
// player's settings and must not react to the event. Their handle stays invalid, which
// BeginDestroy checks for.
void UTarnwickSettingsShared::PostInitProperties()
{
    Super::PostInitProperties();
    if (IsTemplate()) return;
    CultureChangedHandle = FInternationalization::Get().OnCultureChanged().AddUObject(this, &ThisClass::HandleCultureChanged);
}

// Undoes the subscription from PostInitProperties before the base class tears the object down. The
// handle is reset afterwards, so a repeated call would find nothing to remove.
void UTarnwickSettingsShared::BeginDestroy()
{
    if (CultureChangedHandle.IsValid()) FInternationalization::Get().OnCultureChanged().Remove(CultureChangedHandle);
    CultureChangedHandle.Reset();
    Super::BeginDestroy();
}

// Clears both culture requests. It can run in the middle of ApplyCulture, since SetCurrentCulture
// raises this event before it returns; ApplyCulture therefore must not rely on PendingCulture
// after that call.
void UTarnwickSettingsShared::HandleCultureChanged()
{
    PendingCulture.Empty();
    bResetToDefaultCulture = false;
}

// Stores a value only when it differs and reports whether it did, which lets setters skip needless
// apply work. Both arguments have to deduce to the same T, so a setter must pass exactly the
// field's type. The template body lives in this source file, so other source files can't
// instantiate it.
template <typename T>
bool UTarnwickSettingsShared::ChangeValue(T& Stored, T NewValue)
{
    if (Stored == NewValue) return false;
    // The value and the dirty flag are set before the broadcast, so a listener that reads the
    // settings or saves them from its handler sees the new state.
    Stored = NewValue;
    bIsDirty = true;
    OnSettingChanged.Broadcast(this);
    return true;
}

// Pushes the whole object into the running systems, whether or not anything changed.
// OnSettingsApplied goes out last, so its listeners find the steps already carried out. Nothing is
// written to the save slot here; only ApplyCulture touches a file, and only when a culture request
// is waiting.
void UTarnwickSettingsShared::ApplySettings()
{
    ApplySubtitleOptions();
    ApplyBackgroundAudio();
    ApplyColorBlindCorrection();
    ApplyCulture();
    ApplyInputSettings();
    OnSettingsApplied.Broadcast();
}

// Starts an asynchronous save, so the slot may not be written yet when this returns. Key bindings
// live in Enhanced Input's own user settings object and are saved by a second call, which is
// skipped when the player, subsystem or settings object is absent.
void UTarnwickSettingsShared::SaveSettings()
{
    AsyncSaveGameToSlotForLocalPlayer();
    ULocalPlayer* Player = GetLocalPlayer();
    UEnhancedInputLocalPlayerSubsystem* Input = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
    if (UEnhancedInputUserSettings* InputSettings = Input ? Input->GetUserSettings() : nullptr) InputSettings->AsyncSaveSettings();
}

// Maps the speed choice to a reading rate, two characters per second apart from step to step:
// VerySlow gives 8, Medium 12, VeryFast 16. A value outside the five yields -1, which
// ApplySubtitleOptions takes as "leave the dialogue rate alone".
int32 UTarnwickSettingsShared::GetSubtitleCharactersPerSecond(ESubtitleDisplaySpeed Speed)
{
    switch (Speed)
    {
    case ESubtitleDisplaySpeed::VerySlow: return 8;
    case ESubtitleDisplaySpeed::Slow: return 10;
    case ESubtitleDisplaySpeed::Medium: return 12;
    case ESubtitleDisplaySpeed::Fast: return 14;
    case ESubtitleDisplaySpeed::VeryFast: return 16;
    default: return -1;
    }
}

// Serves two consumers from the same settings: the subtitle display subsystem gets a full format,
// and the dialogue subsystem gets the rate in characters per second. Either may be absent without
// holding up the other. Without a local player nothing happens.
void UTarnwickSettingsShared::ApplySubtitleOptions()
{
    ULocalPlayer* Player = GetLocalPlayer();
    if (!Player) return;
    if (USubtitleDisplaySubsystem* Subtitles = USubtitleDisplaySubsystem::Get(Player->GetGameInstance()))
    {
        // Only the size and speed come from the player's settings. Color, border and background
        // opacity are fixed here, and each call sends them again, overwriting other values set on
        // the subsystem.
        FSubtitleFormat Format;
        Format.SubtitleTextSize = SubtitleTextSize;
        Format.SubtitleDisplaySpeed = SubtitleDisplaySpeed;
        Format.SubtitleTextColor = ESubtitleDisplayTextColor::White;
        Format.SubtitleTextBorder = ESubtitleDisplayTextBorder::None;
        Format.SubtitleBackgroundOpacity = ESubtitleDisplayBackgroundOpacity::Medium;
        Subtitles->SetSubtitleDisplayOptions(Format);
    }
    const int32 CharactersPerSecond = GetSubtitleCharactersPerSecond(SubtitleDisplaySpeed);
    // The dialogue subsystem is looked up only when the player has a world, which may not be so
    // while settings are loaded early.
    URZ_DialogueSubsystem* Dialogue = Player->GetWorld() ? URZ_DialogueSubsystem::Get(Player) : nullptr;
    if (Dialogue && CharactersPerSecond > 0) Dialogue->SubtitleCharactersPerSecond = CharactersPerSecond;
}

// The unfocused volume multiplier belongs to the whole process, not to a player. With several
// local players only the first one's choice is applied; otherwise the last settings object to load
// would decide for everyone.
void UTarnwickSettingsShared::ApplyBackgroundAudio()
{
    ULocalPlayer* Player = GetLocalPlayer();
    UGameInstance* GameInstance = Player ? Player->GetGameInstance() : nullptr;
    if (!GameInstance || GameInstance->GetFirstGamePlayer() != Player) return;
    FApp::SetUnfocusedVolumeMultiplier(AllowAudioInBackground != ETarnwickAllowBackgroundAudioSetting::Off ? 1.0f : 0.0f);
}

// Needs a running Slate application with a renderer. The strength is kept within 0 to 10 by its
// setter. The two flags ask Slate to correct the colors for the deficiency and not to simulate the
// deficiency on top.
void UTarnwickSettingsShared::ApplyColorBlindCorrection()
{
    FSlateApplication::Get().GetRenderer()->SetColorVisionDeficiencyType(static_cast<EColorVisionDeficiency>(ColorBlindMode),
                                                                         ColorBlindStrength, true, false);
}

// Carries out at most one request per call, and a reset to the default wins over a pending
// culture. The ini is changed only after the switch succeeded, so a culture that can't be set is
// never remembered. The request is dropped either way and is not retried on the next apply.
void UTarnwickSettingsShared::ApplyCulture()
{
    FInternationalization& Internationalization = FInternationalization::Get();
    if (bResetToDefaultCulture)
    {
        if (Internationalization.SetCurrentCulture(Internationalization.GetDefaultCulture()))
        {
            // Removing the key, not writing the default's name, leaves no override in the file, so
            // a later change of the default still reaches this player.
            GConfig->RemoveKey(CultureSection, CultureKey, GGameUserSettingsIni);
            GConfig->Flush(false, GGameUserSettingsIni);
        }
        // HandleCultureChanged clears the flag only if a change event was raised. This line covers
        // a failed switch and one where the default culture was already active.
        bResetToDefaultCulture = false;
    }
    else if (!PendingCulture.IsEmpty())
    {
        // The copy is essential: a successful SetCurrentCulture runs HandleCultureChanged, which
        // empties PendingCulture, and the SetString call below would then store an empty culture.
        const FString Culture = PendingCulture;
        if (Internationalization.SetCurrentCulture(Culture))
        {
            GConfig->SetString(CultureSection, CultureKey, *Culture, GGameUserSettingsIni);
            GConfig->Flush(false, GGameUserSettingsIni);
        }
        PendingCulture.Empty();
    }
}

// Asks Enhanced Input's user settings to apply themselves. Their OnSettingsApplied event is
// separate from the one on this class.
void UTarnwickSettingsShared::ApplyInputSettings()
{
    ULocalPlayer* Player = GetLocalPlayer();
    UEnhancedInputLocalPlayerSubsystem* Input = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
    if (UEnhancedInputUserSettings* InputSettings = Input ? Input->GetUserSettings() : nullptr) InputSettings->ApplySettings();
}

// Sets the ten HUD flags through their setters, so listeners hear only about real changes.
// Starting with everything shown, the immersive preset turns eight flags off and causes eight
// broadcasts; the hotbar and the interaction widgets are on in both presets. Nothing is saved
// here.
void UTarnwickSettingsShared::ApplyHudPreset(bool bImmersive)
{
    const bool bShown = !bImmersive;
    SetStaminaMeterVisible(bShown);
    SetHotbarVisible(true);
    SetInputLegendVisible(bShown);
    SetToastersVisible(bShown);
    SetQuestTrackerVisible(bShown);
    SetShortcutsVisible(bShown);
    SetTimeOfDayVisible(bShown);
    SetWeaponInfoVisible(bShown);
    SetInteractionWidgetsVisible(true);
    SetFloaterWidgetsVisible(bShown);
}

void UTarnwickSettingsShared::ApplyDefaultMode()
{
    ApplyHudPreset(false);
}

void UTarnwickSettingsShared::ApplyImmersiveMode()
{
    ApplyHudPreset(true);
}

void UTarnwickSettingsShared::SetColorBlindMode(EColorBlindMode InMode)
{
    if (ChangeValue(ColorBlindMode, InMode)) ApplyColorBlindCorrection();
}

// Clamps before comparing, so an out-of-range request can be a no-op: with 10 stored, a call with
// 15 becomes 10, equals the stored value, and neither broadcasts nor touches the renderer.
void UTarnwickSettingsShared::SetColorBlindStrength(int32 InStrength)
{
    if (ChangeValue(ColorBlindStrength, FMath::Clamp(InStrength, 0, 10))) ApplyColorBlindCorrection();
}

// Runs the apply step even when the size is unchanged, so each call sends the whole subtitle
// format again, including the current display speed.
void UTarnwickSettingsShared::SetSubtitlesTextSize(ESubtitleDisplayTextSize Value)
{
    ChangeValue(SubtitleTextSize, Value);
    ApplySubtitleOptions();
}

void UTarnwickSettingsShared::SetAllowAudioInBackgroundSetting(ETarnwickAllowBackgroundAudioSetting NewValue)
{
    if (ChangeValue(AllowAudioInBackground, NewValue)) ApplyBackgroundAudio();
}

// This setter and those after it only store and announce through ChangeValue. Code that depends on
// such a value has to listen to OnSettingChanged or read the getter.
void UTarnwickSettingsShared::SetInteractionFeedbackEnabled(bool Value) { ChangeValue(EnableInteractionFeedback, Value); }
void UTarnwickSettingsShared::SetStaminaMeterVisible(bool Value) { ChangeValue(StaminaMeterVisible, Value); }
void UTarnwickSettingsShared::SetHotbarVisible(bool Value) { ChangeValue(HotbarVisible, Value); }
void UTarnwickSettingsShared::SetInputLegendVisible(bool Value) { ChangeValue(InputLegendVisible, Value); }
void UTarnwickSettingsShared::SetToastersVisible(bool Value) { ChangeValue(ToastersVisible, Value); }
void UTarnwickSettingsShared::SetQuestTrackerVisible(bool Value) { ChangeValue(QuestTrackerVisible, Value); }
void UTarnwickSettingsShared::SetShortcutsVisible(bool Value) { ChangeValue(ShortcutsVisible, Value); }
void UTarnwickSettingsShared::SetTimeOfDayVisible(bool Value) { ChangeValue(TimeOfDayVisible, Value); }
void UTarnwickSettingsShared::SetWeaponInfoVisible(bool Value) { ChangeValue(WeaponInfoVisible, Value); }
void UTarnwickSettingsShared::SetInteractionWidgetsVisible(bool Value) { ChangeValue(InteractionWidgetsVisible, Value); }
void UTarnwickSettingsShared::SetFloaterWidgetsVisible(bool Value) { ChangeValue(FloaterWidgetsVisible, Value); }
void UTarnwickSettingsShared::SetSubtitlesEnabled(bool Value) { ChangeValue(EnableSubtitles, Value); }
void UTarnwickSettingsShared::SetSubtitleDisplaySpeed(ESubtitleDisplaySpeed Value) { ChangeValue(SubtitleDisplaySpeed, Value); }
// The comparison in ChangeValue is exact, so for these doubles even a tiny step, such as 1.0 to
// 1.0001, counts as a change and is broadcast.
void UTarnwickSettingsShared::SetMouseSensitivityX(double NewValue) { ChangeValue(MouseSensitivityX, NewValue); }
void UTarnwickSettingsShared::SetMouseSensitivityY(double NewValue) { ChangeValue(MouseSensitivityY, NewValue); }
void UTarnwickSettingsShared::SetInvertVerticalAxis(bool NewValue) { ChangeValue(InvertVerticalAxis, NewValue); }
