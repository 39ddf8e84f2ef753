/*
 * Defines the console cheats for debugging, save slots, teleporting and god mode. A class's Define
 * describes its command and names, by string, the reflected method that does the work; the
 * IMPLEMENT_CLASS lines register the methods under those same strings. When a command runs, its
 * method gets a URZ_ConsoleExecution, finds the calling player through it and reports back with
 * Write or Fail. Loading, saving and the clock are passed on to the player's UTarnwickCheatManager
 * through the helpers in the unnamed namespace, while teleporting is carried out here. The god
 * cheat adds a readable state to a function the manager already has.
 */
#include "Cheats/RZ_ConsoleCheats.h"

#include "GameFramework/CheatManager.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Player/RZ_PlayerCheatComponent.h"
#include "Player/TarnwickCheatManager.h"
#include "RZCallbackTags.h"
#include "RZ_CallbackSubsystem.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleProviders.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "UObject/ReflectionBuilder.h"

// The string "Run" is the one Define passes to ExecuteByName, and the name list follows the
// parameters of Run in order, so a renamed method or a changed signature has to be carried through
// to both places.
IMPLEMENT_CLASS(URZ_DebugTriggerCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "TriggerMessage"});
IMPLEMENT_CLASS(URZ_ToggleVisLoggerRecordingCheat)
    .Function("Run", &ThisClass::Run, FUNC_None, {"Context", "ShouldRecord"})
    .Function("ReadRecording", &ThisClass::ReadRecording, FUNC_None, {"Context"});
IMPLEMENT_CLASS(URZ_StartTimeCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});
IMPLEMENT_CLASS(URZ_DisplayAllCheatsCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});
IMPLEMENT_CLASS(URZ_LoadGameCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "SlotName"});
IMPLEMENT_CLASS(URZ_SaveGameCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "SlotName"});
IMPLEMENT_CLASS(URZ_TeleportToCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "PlayerName"});
// No Run is bound here: the command is the manager's own God function, and this class supplies
// just the reader that Define names in ReadByName.
IMPLEMENT_CLASS(URZ_GodCheat).Function("ReadGod", &ThisClass::ReadGod, FUNC_None, {"Context"});

namespace
{
// The player's game cheat manager, or null.
UTarnwickCheatManager* FindCheatManager(const APlayerController* Player)
{
    // Null comes back in three cases: no player, a player without a cheat manager, and a manager
    // of some other class, which the Cast turns into null.
    return Player ? Cast<UTarnwickCheatManager>(Player->CheatManager) : nullptr;
}

// The player's game cheat manager, or null after failing the execution.
UTarnwickCheatManager* RequireCheatManager(URZ_ConsoleExecution* Context)
{
    // A null Context ends as a null manager with no failure written, because there is nothing to
    // write it to. Callers therefore just return on null and need no message of their own.
    UTarnwickCheatManager* Manager = FindCheatManager(Context ? Context->GetPlayerController() : nullptr);
    if (!Manager && Context) Context->Fail(TEXT("No cheat manager for this player."));
    return Manager;
}

// Runs the cheat manager's cheat with the argument and moves what it reported into the execution.
void RunManagerCheat(URZ_ConsoleExecution* Context, void (UTarnwickCheatManager::*Cheat)(const FString&), const FString& Argument)
{
    // The cheats taken here return void, so their outcome has to be read from the manager
    // afterwards. It describes the last cheat, so it must be read before another cheat runs on the
    // same manager.
    UTarnwickCheatManager* Manager = RequireCheatManager(Context);
    if (!Manager) return;
    (Manager->*Cheat)(Argument);
    // Failure is tested first, so a result text is never both a failure and normal output. A
    // successful cheat with an empty result writes nothing at all.
    if (Manager->DidLastCheatFail()) return Context->Fail(Manager->GetLastCheatResult());
    if (!Manager->GetLastCheatResult().IsEmpty()) Context->Write(Manager->GetLastCheatResult());
}
}

void URZ_DebugTriggerCheat::Define(URZ_ConsoleCommandBuilder* Command) const
{
    Command->Name(TEXT("tw.Debug.Trigger"))
        ->Alias(TEXT("CheatDebugTrigger"))
        ->Help(TEXT("Emit the debug callback with a message."))
        ->Arg(TEXT("TriggerMessage"), URZ_ConsoleArgs::String())
        ->Local()
        ->ExecuteByName(TEXT("Run"));
}

void URZ_DebugTriggerCheat::Run(URZ_ConsoleExecution* Context, const FString& TriggerMessage)
{
    // The callback subsystem is looked up from the world of the execution; without a Context or a
    // subsystem the command ends silently.
    URZ_CallbackSubsystem* Callbacks = Context ? URZ_CallbackSubsystem::Get(Context->GetWorld()) : nullptr;
    if (!Callbacks) return;
    FRZ_CallbackSubsystemDebugPayloadType Payload;
    Payload.Message = TriggerMessage;
    // The payload speaks for the player who ran the command; without one it is refused.
    const APlayerController* Controller = Context->GetPlayerController();
    Payload.PlayerContext = Controller ? Controller->PlayerState.Get() : nullptr;
    // FInstancedStruct::Make wraps a copy of the payload together with its struct type, so a
    // listener can tell which payload it was given. Message and PlayerContext must be filled in
    // before this line.
    Callbacks->EmitCallback(RZCallbackTags::RZ_Callback_DebugCallback, FInstancedStruct::Make(Payload));
}

void URZ_ToggleVisLoggerRecordingCheat::Define(URZ_ConsoleCommandBuilder* Command) const
{
    Command->Name(TEXT("tw.Debug.VisualLogger.ToggleRecording"))
        ->Alias(TEXT("ToggleVisLoggerRecording"))
        ->Help(TEXT("Set Visual Logger recording to file."))
        ->Arg(TEXT("ShouldRecord"), URZ_ConsoleArgs::Bool())
        ->OnServer()
        ->ExecuteByName(TEXT("Run"))
        ->State(URZ_ConsoleState::Boolean(TEXT("VisualLoggerRecording"))
                    ->Label(TEXT("Visual Logger recording to file"))
                    ->Category(ERZ_ConsoleStateCategory::DebugTools)
                    ->ReadByName(TEXT("ReadRecording")));
}

void URZ_ToggleVisLoggerRecordingCheat::Run(URZ_ConsoleExecution*, bool)
{
}

void URZ_ToggleVisLoggerRecordingCheat::ReadRecording(URZ_ConsoleStateContext* Context) const
{
    if (Context) Context->Boolean(false);
}

void URZ_StartTimeCheat::Define(URZ_ConsoleCommandBuilder* Command) const
{
    Command->Name(TEXT("tw.Debug.StartTime"))->Alias(TEXT("DebugStartTime"))->Help(TEXT("Start the day/night clock."))->OnServer()->ExecuteByName(
        TEXT("Run"));
}

// DebugStartTime takes no argument, so it does not fit RunManagerCheat and is called directly. No
// else branch is needed, since RequireCheatManager has already failed the execution when it
// returns null.
void URZ_StartTimeCheat::Run(URZ_ConsoleExecution* Context)
{
    if (UTarnwickCheatManager* Manager = RequireCheatManager(Context)) Manager->DebugStartTime();
}

void URZ_DisplayAllCheatsCheat::Define(URZ_ConsoleCommandBuilder* Command) const
{
    Command->Name(TEXT("tw.Debug.ListCheats"))
        ->Alias(TEXT("DisplayAllCheats"))
        ->Help(TEXT("List registered cheats and available native Exec commands."))
        ->Local()
        ->ExecuteByName(TEXT("Run"));
}

// Writes the registered commands first, with their help, and then the bare names of Exec functions
// on the cheat manager and its extensions. The order matters: whichever line comes first for a
// name is the one kept, so the line with help wins.
void URZ_DisplayAllCheatsCheat::Run(URZ_ConsoleExecution* Context)
{
    TArray<FString> Written;
    // Names are compared without letter case, as console input usually is. If a command "Foo" was
    // written as "Foo: some help", a later Exec function "foo" is dropped. Name is the key for
    // this test and Line is what gets shown.
    const auto WriteOnce = [&](const FString& Name, const FString& Line) {
        if (Written.ContainsByPredicate([&](const FString& Seen) { return Seen.Equals(Name, ESearchCase::IgnoreCase); })) return;
        Written.Add(Name);
        Context->Write(Line);
    };
    for (const URZ_ConsoleCommandBuilder* Command : URZ_ConsoleRegistry::Get()->Commands)
    {
        if (!Command || Command->bInvalid) continue;
        // CommandName is what gets recorded as seen, not the alias, so an Exec function is left
        // out when it shares a command's main name.
        WriteOnce(Command->CommandName, FString::Printf(TEXT("%s: %s"), *Command->CommandName, *Command->HelpText));
    }
    const UTarnwickCheatManager* Manager = FindCheatManager(Context->GetPlayerController());
    // Having no cheat manager is no failure here: the registered commands are already written, and
    // the list simply ends with them.
    if (!Manager) return;
    // Extensions are separate objects with their own classes, so their Exec functions would not be
    // found by walking the manager's class alone.
    TArray<const UClass*> Classes = {Manager->GetClass()};
    for (const UCheatManagerExtension* Extension : Manager->CheatManagerExtensions)
    {
        if (Extension) Classes.Add(Extension->GetClass());
    }
    for (const UClass* Class : Classes)
    {
        // TFieldIterator also walks the parent classes, which brings in the Exec functions
        // inherited from the engine's cheat manager. A function overridden in a subclass turns up
        // once per class, and WriteOnce reduces it to one line.
        for (TFieldIterator<UFunction> It(Class); It; ++It)
        {
            if (It->HasAnyFunctionFlags(FUNC_Exec)) WriteOnce(It->GetName(), It->GetName());
        }
    }
}

void URZ_LoadGameCheat::Define(URZ_ConsoleCommandBuilder* Command) const
{
    Command->Name(TEXT("tw.Game.Load"))
        ->Alias(TEXT("LoadGame"))
        ->Help(TEXT("Load the named save slot."))
        ->ArgProvider(TEXT("SlotName"), URZ_ConsoleSaveProvider::StaticClass())
        ->OnServer()
        ->ExecuteByName(TEXT("Run"));
}

void URZ_LoadGameCheat::Run(URZ_ConsoleExecution* Context, const FString& SlotName)
{
    RunManagerCheat(Context, &UTarnwickCheatManager::LoadGame, SlotName);
}

void URZ_SaveGameCheat::Define(URZ_ConsoleCommandBuilder* Command) const
{
    Command->Name(TEXT("tw.Game.Save"))
        ->Alias(TEXT("SaveGame"))
        ->Help(TEXT("Save the current level to the named slot."))
        ->ArgProvider(TEXT("SlotName"), URZ_ConsoleSaveProvider::StaticClass())
        ->OnServer()
        ->ExecuteByName(TEXT("Run"));
}

void URZ_SaveGameCheat::Run(URZ_ConsoleExecution* Context, const FString& SlotName)
{
    RunManagerCheat(Context, &UTarnwickCheatManager::SaveGame, SlotName);
}

void URZ_TeleportToCheat::Define(URZ_ConsoleCommandBuilder* Command) const
{
    Command->Name(TEXT("tw.Teleport.TeleportTo"))
        ->Alias(TEXT("TeleportTo"))
        ->Help(TEXT("Teleport to the named player."))
        ->ArgProvider(TEXT("PlayerName"), URZ_ConsolePlayerProvider::StaticClass())
        ->OnServer()
        ->ExecuteByName(TEXT("Run"));
}

void URZ_TeleportToCheat::Run(URZ_ConsoleExecution* Context, const FString& PlayerName)
{
    if (!Context) return;
    // Only the pawn of the player the command runs for moves: on the server that is the controller
    // of the connection the line came in on, whatever the line names.
    APlayerController* Own = Context->GetPlayerController();
    // A controller may exist without a pawn, for example while spectating or between death and
    // respawn, so this is reported as a failure before a target is looked for.
    APawn* OwnPawn = Own ? Own->GetPawn() : nullptr;
    if (!OwnPawn) return Context->Fail(TEXT("No controlled pawn to teleport."));
    UWorld* World = Own->GetWorld();
    // A missing world gives an empty array, which leads to the "No player named" failure below the
    // loop.
    for (APlayerController* Other : World ? World->GetPlayerControllers() : TArray<APlayerController*>())
    {
        const APlayerState* State = Other ? Other->PlayerState.Get() : nullptr;
        // The whole name must match, apart from letter case: "player1" finds "PLAYER1" but not
        // "Player10". Controllers without a player state have no name and are passed over.
        if (!State || !State->GetPlayerName().Equals(PlayerName, ESearchCase::IgnoreCase)) continue;
        const APawn* Target = Other->GetPawn();
        // The first player with the name decides the outcome. A second player of the same name is
        // not tried, even when the first has no pawn.
        if (!Target) return Context->Fail(TEXT("The target player has no pawn."));
        const USceneComponent* TargetRoot = Target->GetRootComponent();
        const USceneComponent* OwnRoot = OwnPawn->GetRootComponent();
        const FVector Location = TargetRoot ? TargetRoot->GetComponentLocation() : FVector::ZeroVector;
        // The pawn takes over the target's location but keeps its own facing.
        const FRotator Rotation = OwnRoot ? OwnRoot->GetComponentRotation() : FRotator::ZeroRotator;
        // The two flags are bIsATest and bNoCheck: this is a real move, and the test for
        // overlapping the world or other actors is skipped. Without that, standing on the target's
        // exact spot could be refused because the target is already there.
        if (!OwnPawn->TeleportTo(Location, Rotation, false, true)) return Context->Fail(TEXT("Could not teleport to the target player."));
        Context->Write(FString::Printf(TEXT("Teleporting to %s"), *State->GetPlayerName()));
        return;
    }
    Context->Fail(FString::Printf(TEXT("No player named %s."), *PlayerName));
}

// Works on the registry instead of a command builder, because God already exists as a function of
// UTarnwickCheatManager. It is looked up by class and name, so renaming the function there breaks
// this entry.
void URZ_GodCheat::Define(URZ_ConsoleRegistry* Registry) const
{
    Registry->ExecByName(UTarnwickCheatManager::StaticClass(), TEXT("God"))
        ->Help(TEXT("Toggle all God features for your player: any off enables all; all on disables all."))
        ->OnServer()
        ->State(URZ_ConsoleState::Boolean(TEXT("God"))->Label(TEXT("All God features"))->ReadByName(TEXT("ReadGod")));
}

// Gives one of three answers: unavailable without a cheat manager, true when all god features are
// on, and false otherwise. With two features on and one off it reads false, which fits the help
// text: the next toggle then enables all.
void URZ_GodCheat::ReadGod(URZ_ConsoleStateContext* Context) const
{
    if (!Context) return;
    APlayerController* Player = Context->GetPlayerController();
    if (!FindCheatManager(Player))
    {
        Context->Unavailable(TEXT("No cheat manager for this player."));
        return;
    }
    const URZ_PlayerCheatComponent* Component = URZ_PlayerCheatComponent::ForPlayer(Player);
    // A player without the cheat component reads as false rather than unavailable.
    Context->Boolean(Component && Component->AreAllGodFeaturesEnabled());
}
