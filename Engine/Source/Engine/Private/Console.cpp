#include "Engine/Console.h"

#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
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

void UConsole::ConsoleCommand(const FString& Command)
{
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
    Text.ParseIntoArray(Lines, TEXT("\n"), false);
    for (FString& Line : Lines) Scrollback.Add(Line.Replace(TEXT("\r"), TEXT("")));
    if (Scrollback.Num() > MaxScrollbackLines) Scrollback.RemoveAt(0, Scrollback.Num() - MaxScrollbackLines);
}

void UConsole::AddToHistory(const FString& Command)
{
    HistoryBuffer.Remove(Command);
    HistoryBuffer.Add(Command);
    while (HistoryBuffer.Num() > MaxHistoryEntries) HistoryBuffer.RemoveAt(0);
    SaveConfig();
}

void UConsole::BuildRuntimeAutoCompleteList()
{
    AutoCompleteList = GetDefault<UConsoleSettings>()->ManualAutoCompleteList;
    RegisterConsoleAutoCompleteEntries.Broadcast(AutoCompleteList);
    AugmentRuntimeAutoCompleteList(AutoCompleteList);
}

UGameViewportClient* UConsole::GetViewportClient() const
{
    return Cast<UGameViewportClient>(GetOuter());
}
