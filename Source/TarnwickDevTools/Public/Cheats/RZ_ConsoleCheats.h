#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsoleDefinitions.h"

class URZ_ConsoleCommandBuilder;
class URZ_ConsoleExecution;
class URZ_ConsoleRegistry;
class URZ_ConsoleStateContext;

// The game's console cheats. Most run the player's cheat manager's cheat of the same purpose; the
// server-routed ones reach the server through the player's console transport, which runs them only
// for a player the server gave a cheat manager.

// "tw.Debug.Trigger": emits the debug callback with a message, where it is typed.
class URZ_DebugTriggerCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(URZ_DebugTriggerCheat, URZ_ConsoleCheat)

public:
    URZ_DebugTriggerCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override;
    void Run(URZ_ConsoleExecution* Context, const FString& TriggerMessage);
};

// "tw.Debug.VisualLogger.ToggleRecording" and its state "VisualLoggerRecording". This build carries no
// visual logger (as a release build), so the command does nothing and the state reads false.
class URZ_ToggleVisLoggerRecordingCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(URZ_ToggleVisLoggerRecordingCheat, URZ_ConsoleCheat)

public:
    URZ_ToggleVisLoggerRecordingCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override;
    void Run(URZ_ConsoleExecution* Context, bool ShouldRecord);
    void ReadRecording(URZ_ConsoleStateContext* Context) const;
};

// "tw.Debug.StartTime": starts the day/night clock.
class URZ_StartTimeCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(URZ_StartTimeCheat, URZ_ConsoleCheat)

public:
    URZ_StartTimeCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override;
    void Run(URZ_ConsoleExecution* Context);
};

// "tw.Debug.ListCheats": lists the declared commands and the exec functions of the cheat manager.
class URZ_DisplayAllCheatsCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(URZ_DisplayAllCheatsCheat, URZ_ConsoleCheat)

public:
    URZ_DisplayAllCheatsCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override;
    void Run(URZ_ConsoleExecution* Context);
};

// "tw.Game.Load": loads the named save slot.
class URZ_LoadGameCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(URZ_LoadGameCheat, URZ_ConsoleCheat)

public:
    URZ_LoadGameCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override;
    void Run(URZ_ConsoleExecution* Context, const FString& SlotName);
};

// "tw.Game.Save": saves the current level to the named slot.
class URZ_SaveGameCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(URZ_SaveGameCheat, URZ_ConsoleCheat)

public:
    URZ_SaveGameCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override;
    void Run(URZ_ConsoleExecution* Context, const FString& SlotName);
};

// "tw.Teleport.TeleportTo": moves the own pawn (of the player the command runs for, on the server the
// controller of the sending connection) onto the named player's pawn, keeping its own rotation.
class URZ_TeleportToCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(URZ_TeleportToCheat, URZ_ConsoleCheat)

public:
    URZ_TeleportToCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override;
    void Run(URZ_ConsoleExecution* Context, const FString& PlayerName);
};

// "God" (the cheat manager's exec God, run on the server) and its state "God".
class URZ_GodCheat : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(URZ_GodCheat, URZ_ConsoleDefinitions)

public:
    URZ_GodCheat() = default;
    void Define(URZ_ConsoleRegistry* Registry) const override;
    void ReadGod(URZ_ConsoleStateContext* Context) const;
};
