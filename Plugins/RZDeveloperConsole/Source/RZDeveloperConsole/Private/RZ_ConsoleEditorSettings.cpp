/*
 * Holds the console's editor preferences on one shared object, the class default object, and keeps
 * them in step with the configuration. Static setters reject or clamp a value, skip unchanged ones
 * and hand the property name to SaveProperty, which updates the configuration cache and, on
 * request, the file. Getters clamp again on reading, because a stored value may not have come
 * through a setter. The shortcut takes its own path as a hand-formatted text, while favourites and
 * groups are replaced whole and announced through two static delegates once saved.
 */
#include "RZ_ConsoleEditorSettings.h"

#include "Misc/ConfigCacheIni.h"
#include "RZ_ConsoleCommands.h"
#include "UObject/UnrealType.h"

#include <cmath>

IMPLEMENT_STRUCT(FRZ_ConsoleCommandGroup)
    .Property("Name", &FRZ_ConsoleCommandGroup::Name, CPF_Edit | CPF_BlueprintVisible)
    .Property("Commands", &FRZ_ConsoleCommandGroup::Commands, CPF_Edit | CPF_BlueprintVisible);

namespace
{
// CPF_Config is the flag SaveConfig is asked to write in SaveProperty, so a setting registered
// without it would be skipped by a full save.
constexpr EPropertyFlags Saved = CPF_Config | CPF_Edit;
constexpr EPropertyFlags SavedAndRead = CPF_Config | CPF_Edit | CPF_BlueprintVisible;
// The class registration names the same configuration in its Config entry; change both together,
// or values are loaded from one place and saved to another.
const TCHAR* const SettingsFile = TEXT("EditorPerProjectUserSettings");

// The finite test has to come first, since a NaN fails every ordered comparison and clamping
// cannot be relied on to bring it into range. Infinities also give the fallback rather than the
// nearest limit.
float ClampOr(float Value, float Min, float Max, float Fallback)
{
    return std::isfinite(Value) ? FMath::Clamp(Value, Min, Max) : Fallback;
}

// Writes one configuration property of the object into its section of the configuration.
void SaveOneProperty(UObject& Settings, FProperty& Property)
{
    // The class path is the section name here and in the shortcut functions, so the entries of
    // this object stay together.
    const FString Section = Settings.GetClass()->GetPathName();
    // Arrays are stored as a list of entries, one text per element, so they cannot go through the
    // single-string path below. An empty array stores an empty list.
    if (FArrayProperty* Array = CastField<FArrayProperty>(&Property))
    {
        FScriptArrayHelper Helper(Array, Array->ContainerPtrToValuePtr<void>(&Settings));
        TArray<FString> Values;
        for (int32 Index = 0; Index < Helper.Num(); ++Index)
        {
            FString Value;
            // No default value is passed for comparison, so the element is written out in full
            // rather than as a difference.
            Array->Inner->ExportTextItem_Direct(Value, Helper.GetRawPtr(Index), nullptr, &Settings, PPF_None);
            Values.Add(Value);
        }
        GConfig->SetArray(*Section, *Property.GetName(), Values, SettingsFile);
        return;
    }
    FString Value;
    Property.ExportText_InContainer(0, Value, &Settings, nullptr, &Settings, PPF_None);
    GConfig->SetString(*Section, *Property.GetName(), *Value, SettingsFile);
}
} // namespace

IMPLEMENT_ENUM(ERZ_ConsoleUIToggle)
    .Value("None", ERZ_ConsoleUIToggle::None)
    .Value("History", ERZ_ConsoleUIToggle::History)
    .Value("Log", ERZ_ConsoleUIToggle::Log)
    .Value("Common", ERZ_ConsoleUIToggle::Common)
    .Value("Favourites", ERZ_ConsoleUIToggle::Favourites)
    .Value("Maximize", ERZ_ConsoleUIToggle::Maximize)
    .Value("AutoClose", ERZ_ConsoleUIToggle::AutoClose)
    .Value("AutoScroll", ERZ_ConsoleUIToggle::AutoScroll)
    .Value("StateSummary", ERZ_ConsoleUIToggle::StateSummary)
    .Value("OverrideDefaultConsole", ERZ_ConsoleUIToggle::OverrideDefaultConsole)
    .Value("Groups", ERZ_ConsoleUIToggle::Groups);

// The quoted property names are also used as lookup keys by ToggleProperty and the setters. After
// a rename on one side only, SaveProperty finds no property and falls back to saving the whole
// object.
IMPLEMENT_CLASS(URZ_ConsoleEditorSettings)
    .Config("EditorPerProjectUserSettings")
    .Property("bEnabled", &ThisClass::bEnabled, Saved)
    .Property("bOverrideDefaultConsole", &ThisClass::bOverrideDefaultConsole, SavedAndRead)
    .Property("bShowHistory", &ThisClass::bShowHistory, Saved)
    .Property("bShowLog", &ThisClass::bShowLog, Saved)
    .Property("bShowGroups", &ThisClass::bShowGroups, Saved)
    .Property("bShowFavourites", &ThisClass::bShowFavourites, Saved)
    .Property("bShowCommon", &ThisClass::bShowCommon, Saved)
    .Property("bShowStateSummary", &ThisClass::bShowStateSummary, Saved)
    .Property("bAutoCloseOnExecute", &ThisClass::bAutoCloseOnExecute, SavedAndRead)
    .Property("bAutoCloseOnFocusLost", &ThisClass::bAutoCloseOnFocusLost, SavedAndRead)
    .Property("CommandFeedbackDuration", &ThisClass::CommandFeedbackDuration, Saved)
    .Property("bMaximized", &ThisClass::bMaximized, Saved)
    .Property("bAutoScrollToLatest", &ThisClass::bAutoScrollToLatest, Saved)
    .Property("PanelHeight", &ThisClass::PanelHeight, Saved)
    .Property("BackgroundOpacity", &ThisClass::BackgroundOpacity, Saved)
    .Property("MirefoldState", &ThisClass::MirefoldState, Saved)
    .Property("UnrealState", &ThisClass::UnrealState, Saved)
    .Property("FavouriteCommands", &ThisClass::FavouriteCommands, Saved)
    .Property("CommandGroups", &ThisClass::CommandGroups, Saved)
    .Function("Get", &ThisClass::Get, FUNC_Static | FUNC_BlueprintCallable)
    .Function("GetBackgroundOpacity", &ThisClass::GetBackgroundOpacity, FUNC_Static | FUNC_BlueprintCallable)
    .Function("GetCommandFeedbackDuration", &ThisClass::GetCommandFeedbackDuration, FUNC_Static | FUNC_BlueprintCallable)
    .Function("GetMaxCommandFeedbackDuration", &ThisClass::GetMaxCommandFeedbackDuration, FUNC_Static | FUNC_BlueprintCallable)
    .Function("SetToggle", &ThisClass::SetToggle, FUNC_Static | FUNC_BlueprintCallable, {"Toggle", "bValue"})
    .Function("SetAutoCloseOnFocusLost", &ThisClass::SetAutoCloseOnFocusLost, FUNC_Static | FUNC_BlueprintCallable, {"bValue"})
    .Function("SetBackgroundOpacity", &ThisClass::SetBackgroundOpacity, FUNC_Static | FUNC_BlueprintCallable, {"Opacity"})
    .Function("SetCommandFeedbackDuration", &ThisClass::SetCommandFeedbackDuration, FUNC_Static | FUNC_BlueprintCallable, {"Seconds"})
    .Function("GetConsoleShortcut", &ThisClass::GetConsoleShortcut, FUNC_Static | FUNC_BlueprintCallable)
    .Function("GetDefaultConsoleShortcut", &ThisClass::GetDefaultConsoleShortcut, FUNC_Static | FUNC_BlueprintCallable)
    .Function("SetConsoleShortcut", &ThisClass::SetConsoleShortcut, FUNC_Static | FUNC_BlueprintCallable, {"Chord"})
    .Function("FlushPreferences", &ThisClass::FlushPreferences, FUNC_Static | FUNC_BlueprintCallable);

URZ_ConsoleEditorSettings::URZ_ConsoleEditorSettings()
{
    CategoryName = TEXT("Tarnwick");
}

// Returns the class default object in mutable form, so a change made through one caller is seen at
// once by the others.
URZ_ConsoleEditorSettings* URZ_ConsoleEditorSettings::Get()
{
    return GetMutableDefault<URZ_ConsoleEditorSettings>();
}

// Switches off six categories; any other member keeps the default given by the struct itself.
FRZ_ConsoleStateCategories URZ_ConsoleEditorSettings::EngineStateDefaults()
{
    FRZ_ConsoleStateCategories Categories;
    Categories.DebugTools = Categories.Rendering = Categories.Scalability = false;
    Categories.Audio = Categories.Networking = Categories.Other = false;
    return Categories;
}

// The delegate is a function-local static, created on the first call and shared by all callers, so
// listeners can bind without holding the settings object.
TMulticastDelegate<void()>& URZ_ConsoleEditorSettings::OnFavouritesChanged()
{
    static TMulticastDelegate<void()> Event;
    return Event;
}

TMulticastDelegate<void()>& URZ_ConsoleEditorSettings::OnGroupsChanged()
{
    static TMulticastDelegate<void()> Event;
    return Event;
}

// Reads through a clamp without changing the stored value: a stored 1.7 reads as 1.0, and a NaN
// reads as the default.
float URZ_ConsoleEditorSettings::GetBackgroundOpacity()
{
    return ClampOr(Get()->BackgroundOpacity, 0.0f, 1.0f, DefaultBackgroundOpacity);
}

// Zero is a valid duration. A value that is not finite falls back to the maximum, which serves as
// both upper limit and default here.
float URZ_ConsoleEditorSettings::GetCommandFeedbackDuration()
{
    return ClampOr(Get()->CommandFeedbackDuration, 0.0f, MaxCommandFeedbackDuration, MaxCommandFeedbackDuration);
}

float URZ_ConsoleEditorSettings::GetPanelHeight()
{
    return ClampOr(Get()->PanelHeight, MinPanelHeight, MaxPanelHeight, DefaultPanelHeight);
}

// Maps a toggle to the member that stores it, giving SetToggle and GetToggle one shared lookup.
// None, or a value outside the enum, gives null, which callers must check.
bool* URZ_ConsoleEditorSettings::FindToggle(ERZ_ConsoleUIToggle Toggle)
{
    switch (Toggle)
    {
    case ERZ_ConsoleUIToggle::OverrideDefaultConsole: return &bOverrideDefaultConsole;
    case ERZ_ConsoleUIToggle::History: return &bShowHistory;
    case ERZ_ConsoleUIToggle::Log: return &bShowLog;
    case ERZ_ConsoleUIToggle::Common: return &bShowCommon;
    case ERZ_ConsoleUIToggle::Favourites: return &bShowFavourites;
    case ERZ_ConsoleUIToggle::Groups: return &bShowGroups;
    case ERZ_ConsoleUIToggle::StateSummary: return &bShowStateSummary;
    case ERZ_ConsoleUIToggle::Maximize: return &bMaximized;
    case ERZ_ConsoleUIToggle::AutoClose: return &bAutoCloseOnExecute;
    case ERZ_ConsoleUIToggle::AutoScroll: return &bAutoScrollToLatest;
    case ERZ_ConsoleUIToggle::None: break;
    }
    return nullptr;
}

namespace
{
// The property name of the setting a toggle writes.
FName ToggleProperty(ERZ_ConsoleUIToggle Toggle)
{
    switch (Toggle)
    {
    case ERZ_ConsoleUIToggle::OverrideDefaultConsole: return TEXT("bOverrideDefaultConsole");
    case ERZ_ConsoleUIToggle::History: return TEXT("bShowHistory");
    case ERZ_ConsoleUIToggle::Log: return TEXT("bShowLog");
    case ERZ_ConsoleUIToggle::Common: return TEXT("bShowCommon");
    case ERZ_ConsoleUIToggle::Favourites: return TEXT("bShowFavourites");
    case ERZ_ConsoleUIToggle::Groups: return TEXT("bShowGroups");
    case ERZ_ConsoleUIToggle::StateSummary: return TEXT("bShowStateSummary");
    case ERZ_ConsoleUIToggle::Maximize: return TEXT("bMaximized");
    case ERZ_ConsoleUIToggle::AutoClose: return TEXT("bAutoCloseOnExecute");
    case ERZ_ConsoleUIToggle::AutoScroll: return TEXT("bAutoScrollToLatest");
    case ERZ_ConsoleUIToggle::None: break;
    }
    return NAME_None;
}
} // namespace

bool URZ_ConsoleEditorSettings::GetToggle(ERZ_ConsoleUIToggle Toggle)
{
    const bool* Setting = Get()->FindToggle(Toggle);
    return Setting && *Setting;
}

// Changes the setting in memory and in the configuration cache only; the file is written by a
// later flush. An unknown toggle or an unchanged value does nothing.
void URZ_ConsoleEditorSettings::SetToggle(ERZ_ConsoleUIToggle Toggle, bool bValue)
{
    bool* Setting = Get()->FindToggle(Toggle);
    if (!Setting || *Setting == bValue) return;
    *Setting = bValue;
    SaveProperty(ToggleProperty(Toggle), false);
}

void URZ_ConsoleEditorSettings::SetAutoCloseOnFocusLost(bool bValue)
{
    URZ_ConsoleEditorSettings* Settings = Get();
    if (Settings->bAutoCloseOnFocusLost == bValue) return;
    Settings->bAutoCloseOnFocusLost = bValue;
    SaveProperty(TEXT("bAutoCloseOnFocusLost"), false);
}

void URZ_ConsoleEditorSettings::SetBackgroundOpacity(float Opacity)
{
    // A value that is not finite is dropped and the current setting kept, unlike in the getter,
    // which substitutes the default.
    if (!std::isfinite(Opacity)) return;
    URZ_ConsoleEditorSettings* Settings = Get();
    const float Clamped = FMath::Clamp(Opacity, 0.0f, 1.0f);
    // Compares after clamping, so dragging past the limit does not save repeatedly: with 1.0
    // stored, a request for 1.3 becomes 1.0 and stops here.
    if (Settings->BackgroundOpacity == Clamped) return;
    Settings->BackgroundOpacity = Clamped;
    SaveProperty(TEXT("BackgroundOpacity"), false);
}

void URZ_ConsoleEditorSettings::SetCommandFeedbackDuration(float Seconds)
{
    if (!std::isfinite(Seconds)) return;
    URZ_ConsoleEditorSettings* Settings = Get();
    const float Clamped = FMath::Clamp(Seconds, 0.0f, MaxCommandFeedbackDuration);
    if (Settings->CommandFeedbackDuration == Clamped) return;
    Settings->CommandFeedbackDuration = Clamped;
    SaveProperty(TEXT("CommandFeedbackDuration"), false);
}

// Takes the height unchecked because SaveProperty clamps it before anything is written. There is
// no test for an unchanged value, so each call writes to the file.
void URZ_ConsoleEditorSettings::FlushPanelHeight(float Height)
{
    Get()->PanelHeight = Height;
    SaveProperty(TEXT("PanelHeight"), true);
}

void URZ_ConsoleEditorSettings::FlushPreferences()
{
    GConfig->Flush(false, SettingsFile);
}

// Saves in one of two ways. A named property without bWriteNow updates just its own cache entry;
// NAME_None, an unknown name or bWriteNow saves the whole object. Only bWriteNow also flushes to
// the file.
void URZ_ConsoleEditorSettings::SaveProperty(FName Property, bool bWriteNow)
{
    URZ_ConsoleEditorSettings* Settings = Get();
    // Repairs both values in the object itself, whichever property is being saved, so a full save
    // cannot store a height or opacity outside its range.
    Settings->PanelHeight = ClampOr(Settings->PanelHeight, MinPanelHeight, MaxPanelHeight, DefaultPanelHeight);
    Settings->BackgroundOpacity = ClampOr(Settings->BackgroundOpacity, 0.0f, 1.0f, DefaultBackgroundOpacity);
    // The configuration cache keeps what is saved in memory; only a flush writes the file.
    FProperty* One = Property.IsNone() || bWriteNow ? nullptr : Settings->GetClass()->FindPropertyByName(Property);
    if (One) SaveOneProperty(*Settings, *One);
    else Settings->SaveConfig(CPF_Config, SettingsFile);
    if (bWriteNow) FlushPreferences();
    // Broadcast comes last, so listeners that read the settings find the new list already in
    // memory and in the cache.
    if (Property == TEXT("FavouriteCommands")) OnFavouritesChanged().Broadcast();
    else if (Property == TEXT("CommandGroups")) OnGroupsChanged().Broadcast();
}

FInputChord URZ_ConsoleEditorSettings::GetConsoleShortcut()
{
    return FRZ_ConsoleCommands::GetConsoleShortcut();
}

FInputChord URZ_ConsoleEditorSettings::GetDefaultConsoleShortcut()
{
    return FRZ_ConsoleCommands::GetDefaultConsoleShortcut();
}

FText URZ_ConsoleEditorSettings::SetConsoleShortcut(const FInputChord& Chord)
{
    return FRZ_ConsoleCommands::ApplyConsoleShortcut(Chord);
}

namespace
{
const TCHAR* const ShortcutKey = TEXT("ConsoleShortcut");

// Writes the form ParseChord reads back. Ctrl+Tab becomes
// (Key=Tab,bShift=False,bCtrl=True,bAlt=False,bCmd=False), and an invalid key leaves the text
// after Key= empty.
FString ChordText(const FInputChord& Chord)
{
    auto Bool = [](bool bValue) { return bValue ? TEXT("True") : TEXT("False"); };
    return FString::Printf(TEXT("(Key=%s,bShift=%s,bCtrl=%s,bAlt=%s,bCmd=%s)"), Chord.Key.IsValid() ? *Chord.Key.ToString() : TEXT(""),
                           Bool(Chord.bShift), Bool(Chord.bCtrl), Bool(Chord.bAlt), Bool(Chord.bCmd));
}

// The chord of a "(Key=...,bShift=...)" text; unset when the text is not of that form.
TOptional<FInputChord> ParseChord(FString Text)
{
    Text.TrimStartAndEndInline();
    if (!Text.StartsWith(TEXT("(")) || !Text.EndsWith(TEXT(")"))) return {};
    TArray<FString> Fields;
    // Drops the outer brackets before splitting, so "(Key=Tab,bCtrl=True)" gives two fields.
    // Fields may come in any order, and a missing one keeps the chord's default.
    Text.Mid(1, Text.Len() - 2).ParseIntoArray(Fields, TEXT(","));
    FInputChord Chord;
    for (const FString& Field : Fields)
    {
        FString Name, Value;
        // One malformed or unknown field rejects the whole text, so a half-read chord is never
        // returned.
        if (!Field.Split(TEXT("="), &Name, &Value)) return {};
        Name.TrimStartAndEndInline();
        Value.TrimStartAndEndInline();
        if (Name == TEXT("Key")) Chord.Key = Value.IsEmpty() ? FKey() : FKey(*Value);
        else if (Name == TEXT("bShift")) Chord.bShift = FConfigCacheIni::ParseBool(Value);
        else if (Name == TEXT("bCtrl")) Chord.bCtrl = FConfigCacheIni::ParseBool(Value);
        else if (Name == TEXT("bAlt")) Chord.bAlt = FConfigCacheIni::ParseBool(Value);
        else if (Name == TEXT("bCmd")) Chord.bCmd = FConfigCacheIni::ParseBool(Value);
        else return {};
    }
    return Chord;
}
} // namespace

// The shortcut is not among the registered properties, so SaveProperty does not cover it; its
// entry is written by hand and flushed at once.
void URZ_ConsoleEditorSettings::StoreConsoleShortcut(const FInputChord& Chord)
{
    URZ_ConsoleEditorSettings* Settings = Get();
    Settings->ConsoleShortcut = Chord;
    GConfig->SetString(*Settings->GetClass()->GetPathName(), ShortcutKey, *ChordText(Chord), SettingsFile);
    FlushPreferences();
}

void URZ_ConsoleEditorSettings::LoadConsoleShortcut()
{
    URZ_ConsoleEditorSettings* Settings = Get();
    FString Text;
    // A missing entry leaves the current shortcut alone, whereas an entry that cannot be parsed
    // unsets it.
    if (GConfig->GetString(*Settings->GetClass()->GetPathName(), ShortcutKey, Text, SettingsFile)) Settings->ConsoleShortcut = ParseChord(Text);
}

// IsValid rejects both a null pointer and an object marked for destruction, which lets the two
// replace functions report failure instead of writing to it.
URZ_ConsoleEditorSettings* URZ_ConsoleEditorSettings::GetIfAlive()
{
    URZ_ConsoleEditorSettings* Settings = Get();
    return IsValid(Settings) ? Settings : nullptr;
}

// Returns false only when the settings object is gone; an unchanged list counts as success,
// without a save or a broadcast. Order matters, but case does not: replacing "Stat FPS" with "stat
// fps" keeps the old spelling.
bool URZ_ConsoleEditorSettings::ReplaceFavourites(const TArray<FString>& Commands)
{
    URZ_ConsoleEditorSettings* Settings = GetIfAlive();
    if (!Settings) return false;
    const TArray<FString>& Stored = Settings->FavouriteCommands;
    bool bSame = Stored.Num() == Commands.Num();
    for (int32 Index = 0; bSame && Index < Stored.Num(); ++Index) bSame = Stored[Index].Equals(Commands[Index], ESearchCase::IgnoreCase);
    if (bSame) return true;
    Settings->FavouriteCommands = Commands;
    SaveProperty(TEXT("FavouriteCommands"), true);
    return true;
}

// Works like ReplaceFavourites but compares with case, so changing only the capitals in a group
// name or command is saved and announced.
bool URZ_ConsoleEditorSettings::ReplaceGroups(const TArray<FRZ_ConsoleCommandGroup>& NewGroups)
{
    URZ_ConsoleEditorSettings* Settings = GetIfAlive();
    if (!Settings) return false;
    const TArray<FRZ_ConsoleCommandGroup>& Stored = Settings->CommandGroups;
    bool bSame = Stored.Num() == NewGroups.Num();
    for (int32 Index = 0; bSame && Index < Stored.Num(); ++Index)
    {
        const TArray<FString>& A = Stored[Index].Commands;
        const TArray<FString>& B = NewGroups[Index].Commands;
        // The count is compared before the loop below indexes both lists with one index; with
        // unequal counts bSame is false and the loop never starts.
        bSame = Stored[Index].Name.Equals(NewGroups[Index].Name, ESearchCase::CaseSensitive) && A.Num() == B.Num();
        for (int32 Line = 0; bSame && Line < A.Num(); ++Line) bSame = A[Line].Equals(B[Line], ESearchCase::CaseSensitive);
    }
    if (bSame) return true;
    Settings->CommandGroups = NewGroups;
    SaveProperty(TEXT("CommandGroups"), true);
    return true;
}
