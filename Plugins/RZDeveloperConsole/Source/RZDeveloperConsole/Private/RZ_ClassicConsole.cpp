/*
 * Sends a line from the engine's classic console to the developer console subsystem, and hands it
 * to the base class instead when the console is disabled or the player, subsystem or transport is
 * not there.
 */
#include "RZ_ClassicConsole.h"

#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "RZ_ConsoleSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ClassicConsole);

void URZ_ClassicConsole::ConsoleCommand(const FString& Command)
{
    const ULocalPlayer* Player = ConsoleTargetPlayer.Get();
    URZ_ConsoleSubsystem* Console = RZ_DeveloperConsole::IsEnabled() && Player ? Player->GetSubsystem<URZ_ConsoleSubsystem>() : nullptr;
    if (!Console || !RZ_Console::FindTransport(Player->PlayerController.Get()))
    {
        Super::ConsoleCommand(Command);
        return;
    }
    // The base call is skipped on this path, so history and the echoed line are written here,
    // before any output.
    AddToHistory(Command);
    OutputText(TEXT(">>> ") + Command);
    Console->Execute(Command, Source, false);
}
