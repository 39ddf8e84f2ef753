#pragma once

#include "CoreMinimal.h"
#include "Framework/Commands/UICommandInfo.h"
#include "RZ_ConsoleEditorSettings.h"
#include "UObject/ReflectionBuilder.h"

#include <array>
#include <memory>

// One of the console's built-in everyday command lines.
struct FRZ_ConsoleCommonCommand
{
    DECLARE_STRUCT(FRZ_ConsoleCommonCommand)

    FString Id;
    FString Label;
    FString Command;
};

// A built-in entry with the key of its shortcut (always held with Ctrl).
struct FRZ_ConsoleCommonEntry
{
    FRZ_ConsoleCommonCommand Command;
    FKey Key;
};

namespace RZ_Console
{
// The common commands in display order, built once.
const TArray<FRZ_ConsoleCommonEntry>& GetCommonCommandTable();
TArray<FRZ_ConsoleCommonCommand> GetCommonCommands();
// Whether a key is a mouse button or a key of a gamepad.
bool IsMouseOrGamepadKey(const FKey& Key);
// The first console key of the engine's input settings ("ConsoleKeys" of
// "/Script/Engine.InputSettings" in the input configuration); an invalid key when none is listed.
FKey GetFirstConsoleKey();
// Every console key of the engine's input settings, in order.
TArray<FKey> GetConsoleKeys();
}

// Every keyboard shortcut of the developer console: a UI command of the binding context
// "RZDeveloperConsole" with its label, tool tip and default chord. The commands carry no actions;
// the console matches key presses against their active chords itself. Each command keeps at most
// one active chord (its primary), which starts at the default; ToggleConsole's can be changed
// (SetConsoleShortcut of the settings) and is kept in the settings. Game thread only.
class FRZ_ConsoleCommands : public TCommands<FRZ_ConsoleCommands>
{
public:
    static constexpr int32 NumFavouriteSlots = 10;

    FRZ_ConsoleCommands();
    void RegisterCommands() override;

    // Makes and registers the command set on first call (then the stored console shortcut is
    // applied); later calls return the same set.
    static const FRZ_ConsoleCommands* RegisterConsoleCommands();
    static void UnregisterConsoleCommands();
    // The registered set, or null.
    static const FRZ_ConsoleCommands* Find();

    // Lookups; each empty when the set is not registered.
    static FString GetToggleLabel(ERZ_ConsoleUIToggle Toggle);
    static FString GetToggleShortcut(ERZ_ConsoleUIToggle Toggle);
    static FString GetCommonShortcut(const FString& Id);
    // Slot index 0 is the first favourite; 10 and above have no shortcut.
    static FString GetFavouriteShortcut(int32 SlotIndex);
    static FInputChord GetToggleChord(ERZ_ConsoleUIToggle Toggle);
    static FInputChord GetCommonChord(const FString& Id);
    static FInputChord GetFavouriteChord(int32 SlotIndex);
    static FInputChord GetConsoleShortcut();
    static FInputChord GetDefaultConsoleShortcut();

    // Applies a chord to ToggleConsole: the empty text on success, else the reason. An equal chord
    // changes nothing; an empty or invalid key removes the shortcut; mouse, gamepad and modifier keys
    // and chords another console command uses are refused. A change is stored in the settings.
    static FText ApplyConsoleShortcut(const FInputChord& Chord);

    // How many times a shortcut's display text was built (each chord change builds it once).
    static int32 GetDisplayTextBuilds();

    std::shared_ptr<FUICommandInfo> ToggleConsole;
    // By toggle value; None has no command, nor have toggles without one.
    std::array<std::shared_ptr<FUICommandInfo>, 11> Toggles;
    TArray<std::shared_ptr<FUICommandInfo>> FavouriteSlots;
    // By the common command's Id.
    TMap<FString, std::shared_ptr<FUICommandInfo>> Common;

private:
    struct FCachedText
    {
        FInputChord Chord;
        FString Text;
    };
    const FInputChord& ActiveChord(const FUICommandInfo& Command) const;
    FString DisplayText(const FUICommandInfo* Command) const;
    const FUICommandInfo* FindToggle(ERZ_ConsoleUIToggle Toggle) const;
    // The label of another command of the context whose active chord is this one.
    const FUICommandInfo* FindChordOwner(const FInputChord& Chord, const FUICommandInfo& Except) const;

    // Each command's one active chord, by command name.
    mutable TMap<FName, FInputChord> ActiveChords;
    mutable TMap<FName, FCachedText> TextCache;
};
