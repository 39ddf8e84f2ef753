#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Math/Color.h"
#include "Misc/OutputDevice.h"
#include "UObject/NoExportTypes.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class UGameViewportClient;
class ULocalPlayer;

// One line of the console's auto-complete list: the command text offered and what it does.
struct FAutoCompleteCommand
{
    DECLARE_STRUCT(FAutoCompleteCommand)

    FString Command;
    FString Desc;
    FColor Color = FColor(180, 180, 180);
};

// The auto-complete lines the project lists by hand. Its defaults are read from the "Input"
// configuration, section "/Script/Engine.ConsoleSettings", one line per entry:
//     +ManualAutoCompleteList=(Command="stat fps",Desc="Shows the frame rate")
class UConsoleSettings : public UObject
{
    DECLARE_CLASS(UConsoleSettings, UObject)

public:
    UConsoleSettings() = default;

    TArray<FAutoCompleteCommand> ManualAutoCompleteList;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FRegisterConsoleAutoCompleteEntries, TArray<FAutoCompleteCommand>&);

// The engine's own console of a game viewport: typed lines are kept in a history buffer (saved with
// the input configuration) and run for the console's player; what it prints is kept in its
// scrollback. Nothing draws it; it is open while its state is not None. Game thread only.
//
// Every console (not the class default) listens to the log: a message logged on the game thread
// whose verbosity is at or below "con.MinLogVerbosity" (0, the default, shows none; 5 shows Log and
// everything more severe) joins the scrollback as "Category: text". Messages of other threads are
// not shown.
class UConsole : public UObject, public FOutputDevice
{
    DECLARE_CLASS(UConsole, UObject)

public:
    static constexpr int32 MaxHistoryEntries = 50;
    static constexpr int32 MaxScrollbackLines = 1024;
    static inline const FName Typing = FName(TEXT("Typing"));
    static inline const FName Open = FName(TEXT("Open"));

    UConsole() = default;
    ~UConsole() override;
    UConsole(const UConsole&) = delete;
    UConsole& operator=(const UConsole&) = delete;

    void PostInitProperties() override;
    void BeginDestroy() override;
    // A log message (see above).
    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;

    // Runs a typed line: it joins the history, is echoed as ">>> line <<<" and runs through the
    // player's controller, whose answer is printed.
    virtual void ConsoleCommand(const FString& Command);
    // Prints text into the scrollback, one entry per line.
    virtual void OutputText(const FString& Text);
    // Puts the line at the end of the history (an equal entry goes first), keeping at most
    // MaxHistoryEntries, and saves the history.
    void AddToHistory(const FString& Command);

    // None (closed), Typing or Open.
    void FakeGotoState(FName NextState) { ConsoleState = NextState; }
    FName GetConsoleState() const { return ConsoleState; }
    bool IsOpen() const { return ConsoleState != NAME_None; }

    // Fills AutoCompleteList: the settings' manual list, the entries the listeners of
    // RegisterConsoleAutoCompleteEntries add, then AugmentRuntimeAutoCompleteList.
    void BuildRuntimeAutoCompleteList();
    // A console class's own additions to an auto-complete list.
    virtual void AugmentRuntimeAutoCompleteList(TArray<FAutoCompleteCommand>& List) {}

    // The viewport client the console belongs to (its outer).
    UGameViewportClient* GetViewportClient() const;

    // Listeners add their lines to every auto-complete list the engine builds.
    static FRegisterConsoleAutoCompleteEntries RegisterConsoleAutoCompleteEntries;

    // Oldest first; saved in the "Input" configuration.
    TArray<FString> HistoryBuffer;
    // The printed lines, oldest first.
    TArray<FString> Scrollback;
    TArray<FAutoCompleteCommand> AutoCompleteList;
    // The player the console runs lines for.
    TObjectPtr<ULocalPlayer> ConsoleTargetPlayer;

private:
    FName ConsoleState;
};
