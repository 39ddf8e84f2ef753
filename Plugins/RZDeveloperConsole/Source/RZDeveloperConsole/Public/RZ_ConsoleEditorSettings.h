#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Engine/DeveloperSettings.h"
#include "Framework/Commands/InputChord.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleStateSampler.h"
#include "UObject/ReflectionBuilder.h"

// A saved, named list of console command lines.
struct FRZ_ConsoleCommandGroup
{
    DECLARE_STRUCT(FRZ_ConsoleCommandGroup)

    FString Name;
    TArray<FString> Commands;
};

// The console's switches that a shortcut or the view toggles; each writes one setting.
enum class ERZ_ConsoleUIToggle : uint8
{
    None = 0,
    History = 1,
    Log = 2,
    Common = 3,
    Favourites = 4,
    Maximize = 5,
    AutoClose = 6,
    AutoScroll = 7,
    StateSummary = 8,
    OverrideDefaultConsole = 9,
    Groups = 10,
};
DECLARE_ENUM(ERZ_ConsoleUIToggle)

// The developer console's preferences, kept in the per-project user settings
// ("EditorPerProjectUserSettings"). The default object is the one live copy: every part of the
// console reads it there and changes it through the setters below, which clamp, save the changed
// property into the configuration (the file itself only for the write-now saves and at
// FlushPreferences) and announce changed favourites and groups.
class URZ_ConsoleEditorSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_ConsoleEditorSettings, UDeveloperSettings)

public:
    static constexpr float MaxCommandFeedbackDuration = 2.0f;
    static constexpr float DefaultBackgroundOpacity = 0.85f;
    static constexpr float DefaultPanelHeight = 360.0f;
    static constexpr float MinPanelHeight = 160.0f;
    static constexpr float MaxPanelHeight = 1600.0f;

    URZ_ConsoleEditorSettings();

    static URZ_ConsoleEditorSettings* Get();
    FName GetContainerName() const override { return TEXT("Editor"); }

    // The opacity within 0 to 1; 0.85 for a value that is not a finite number.
    static float GetBackgroundOpacity();
    // The toast's duration in seconds: 0 to 2, and 2 for a value that is not a finite number.
    static float GetCommandFeedbackDuration();
    static float GetMaxCommandFeedbackDuration() { return MaxCommandFeedbackDuration; }
    // The panel height within 160 to 1600; 360 for a value that is not a finite number.
    static float GetPanelHeight();

    // Stores the toggle's setting when it differs and saves it into the configuration; None does nothing.
    static void SetToggle(ERZ_ConsoleUIToggle Toggle, bool bValue);
    // The value of the setting a toggle writes; false for None.
    static bool GetToggle(ERZ_ConsoleUIToggle Toggle);
    static void SetAutoCloseOnFocusLost(bool bValue);
    // Ignores a value that is not a finite number; clamps to 0 to 1.
    static void SetBackgroundOpacity(float Opacity);
    // Ignores a value that is not a finite number; clamps to 0 to 2.
    static void SetCommandFeedbackDuration(float Seconds);
    // Stores the panel height (clamped) and writes the settings file at once.
    static void FlushPanelHeight(float Height);
    // Writes the settings' configuration file now.
    static void FlushPreferences();

    // Saves one property (every configuration property for NAME_None) into the configuration;
    // bWriteNow also writes the file. Clamps the height and opacity first; saving the favourites or
    // the groups announces them.
    static void SaveProperty(FName Property, bool bWriteNow);

    // The current chord of the console's ToggleConsole command and its default; empty chords when
    // the console's shortcuts are not registered.
    static FInputChord GetConsoleShortcut();
    static FInputChord GetDefaultConsoleShortcut();
    // Applies a chord to ToggleConsole; the empty text on success, else the reason.
    static FText SetConsoleShortcut(const FInputChord& Chord);
    // ToggleConsole's chord changed: kept in ConsoleShortcut (now set) and written at once.
    static void StoreConsoleShortcut(const FInputChord& Chord);
    // Reads ConsoleShortcut from the configuration (registering the shortcuts does, before applying it).
    static void LoadConsoleShortcut();

    // Replace the favourites or the groups and write them at once, unless the new list equals the
    // stored one (favourites ignoring case, groups exactly). False without settings (shutdown).
    static bool ReplaceFavourites(const TArray<FString>& Commands);
    static bool ReplaceGroups(const TArray<FRZ_ConsoleCommandGroup>& NewGroups);
    // The settings' default object while it lives (not during shutdown).
    static URZ_ConsoleEditorSettings* GetIfAlive();

    // Announced after the favourites or the groups were saved.
    static TMulticastDelegate<void()>& OnFavouritesChanged();
    static TMulticastDelegate<void()>& OnGroupsChanged();

    // The chord chosen for ToggleConsole; unset: the command's default. Kept in the configuration
    // as "(Key=...,bShift=...,bCtrl=...,bAlt=...,bCmd=...)" under "ConsoleShortcut".
    TOptional<FInputChord> ConsoleShortcut;
    // The console exists (read once per process).
    bool bEnabled = true;
    // The plain console key (no modifier) opens and closes the developer console.
    bool bOverrideDefaultConsole = false;
    bool bShowHistory = false;
    bool bShowLog = false;
    bool bShowGroups = true;
    bool bShowFavourites = true;
    bool bShowCommon = true;
    // The state summary is shown and sampled.
    bool bShowStateSummary = true;
    // The view closes after running a command.
    bool bAutoCloseOnExecute = true;
    // The view closes when keyboard focus leaves it.
    bool bAutoCloseOnFocusLost = true;
    float CommandFeedbackDuration = 2.0f;
    // The view uses the full available height.
    bool bMaximized = false;
    // Output panels follow the latest output.
    bool bAutoScrollToLatest = true;
    float PanelHeight = DefaultPanelHeight;
    float BackgroundOpacity = DefaultBackgroundOpacity;
    // Summary categories shown for the project's states and for the engine's.
    FRZ_ConsoleStateCategories MirefoldState;
    FRZ_ConsoleStateCategories UnrealState = EngineStateDefaults();
    TArray<FString> FavouriteCommands;
    TArray<FRZ_ConsoleCommandGroup> CommandGroups;

private:
    static FRZ_ConsoleStateCategories EngineStateDefaults();
    // The bool setting a toggle writes, or null.
    bool* FindToggle(ERZ_ConsoleUIToggle Toggle);
};
