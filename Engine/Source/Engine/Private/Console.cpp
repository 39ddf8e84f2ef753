/*
 * Runs the in-game console: it takes commands, keeps their history and collects output lines in a
 * bounded scrollback. Each console instance is also an output device on the global log, from
 * PostInitProperties until BeginDestroy, and Serialize filters what arrives there. Log messages,
 * echoed commands and their answers all end up in OutputText. Autocomplete entries come from the
 * settings, a delegate and a final augmenting step.
 */
#include "Engine/Console.h"

#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Async/TaskGraphInterfaces.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Misc/OutputDeviceRedirector.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FAutoCompleteCommand)
    .Property("Command", &ThisStruct::Command, CPF_Edit)
    .Property("Desc", &ThisStruct::Desc, CPF_Edit)
    .Property("Color", &ThisStruct::Color, CPF_Edit);

IMPLEMENT_CLASS(UConsoleSettings)
    .Property("ManualAutoCompleteList", &ThisClass::ManualAutoCompleteList, CPF_Config | CPF_Edit)
    .Config("Input")
    .DefaultConfig();

IMPLEMENT_CLASS(UConsole)
    .Property("HistoryBuffer", &ThisClass::HistoryBuffer, CPF_Config)
    .Property("ConsoleTargetPlayer", &ThisClass::ConsoleTargetPlayer, CPF_Transient)
    .Transient()
    .Config("Input");

FRegisterConsoleAutoCompleteEntries UConsole::RegisterConsoleAutoCompleteEntries;

namespace
{
TAutoConsoleVariable<int32> CVarMinLogVerbosity(TEXT("con.MinLogVerbosity"), 0,
                                                TEXT("The most verbose log messages the in-game console shows: 0 none, 1 fatal, 2 errors, 3 "
                                                     "warnings, 4 display, 5 log, 6 verbose, 7 very verbose."));
}

UConsole::~UConsole()
{
    // A console freed without being destroyed first (at the program's end) must not stay on the log.
    GLog->RemoveOutputDevice(this);
}

void UConsole::PostInitProperties()
{
    Super::PostInitProperties();
    // The class default object is only a template and must not collect log output.
    if (!HasAnyFlags(RF_ClassDefaultObject)) GLog->AddOutputDevice(this);
}

void UConsole::BeginDestroy()
{
    GLog->RemoveOutputDevice(this);
    Super::BeginDestroy();
}

void UConsole::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category)
{
    const int32 Level = Verbosity & ELogVerbosity::VerbosityMask;
    // Smaller levels are more severe, so a setting of 3 lets 1 to 3 through, and the default 0
    // shows nothing. Messages from other threads are dropped, because Scrollback is changed
    // without a lock.
    if (Level == ELogVerbosity::NoLogging || Level > CVarMinLogVerbosity.GetValueOnAnyThread() || !IsInGameThread()) return;
    const FString Message = Text ? FString(Text) : FString();
    OutputText(Category.IsNone() ? Message : Category.ToString() + TEXT(": ") + Message);
}

void UConsole::ConsoleCommand(const FString& Command)
{
    // History and echo come before the player lookup, so a command is recorded even when no
    // controller can run it.
    AddToHistory(Command);
    OutputText(TEXT(">>> ") + Command + TEXT(" <<<"));
    APlayerController* Controller = ConsoleTargetPlayer ? ConsoleTargetPlayer->PlayerController.Get() : nullptr;
    if (!Controller) return;
    const FString Answer = Controller->ConsoleCommand(Command).TrimEnd();
    if (!Answer.IsEmpty()) OutputText(Answer);
}

void UConsole::OutputText(const FString& Text)
{
    TArray<FString> Lines;
    // False keeps empty lines, so blank lines in the text survive. Carriage returns are stripped
    // afterwards: "a\r\nb" gives the lines "a" and "b".
    Text.ParseIntoArray(Lines, TEXT("\n"), false);
    for (FString& Line : Lines) Scrollback.Add(Line.Replace(TEXT("\r"), TEXT("")));
    // The oldest lines sit at the front and are the ones dropped.
    if (Scrollback.Num() > MaxScrollbackLines) Scrollback.RemoveAt(0, Scrollback.Num() - MaxScrollbackLines);
}

void UConsole::AddToHistory(const FString& Command)
{
    // Removing an earlier copy first moves a repeated command to the newest place instead of
    // listing it twice.
    HistoryBuffer.Remove(Command);
    HistoryBuffer.Add(Command);
    while (HistoryBuffer.Num() > MaxHistoryEntries) HistoryBuffer.RemoveAt(0);
    // HistoryBuffer is a config property, so saving here lets the history outlast the session.
    SaveConfig();
}

void UConsole::BuildRuntimeAutoCompleteList()
{
    // Assigning replaces the old list, so rebuilding does not pile up duplicates from the
    // delegate.
    AutoCompleteList = GetDefault<UConsoleSettings>()->ManualAutoCompleteList;
    RegisterConsoleAutoCompleteEntries.Broadcast(AutoCompleteList);
    AugmentRuntimeAutoCompleteList(AutoCompleteList);
}

UGameViewportClient* UConsole::GetViewportClient() const
{
    return Cast<UGameViewportClient>(GetOuter());
}
