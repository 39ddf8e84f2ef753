/*
 * Gives three Unreal cheat-manager exec commands a state that the console can read back. A
 * constant table drives it: Define finds the command for each row's function, builds a state from
 * the row and attaches it. The readers are bound by name, so a row's reader string, the name
 * registered with the class and the method behind it have to agree. Given a context, a reader
 * reports one result through it: a value, or a reason for being unavailable when an object it
 * needs is missing.
 */
#include "RZ_ConsoleEngineStates.h"

#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/PlayerController.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "RZ_ConsoleSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleEngineStates)
    .Function("ReadMovement", &ThisClass::ReadMovement, FUNC_Const | FUNC_BlueprintCallable, {"Context"})
    .Function("ReadPlayersOnly", &ThisClass::ReadPlayersOnly, FUNC_Const | FUNC_BlueprintCallable, {"Context"})
    .Function("ReadDebugCamera", &ThisClass::ReadDebugCamera, FUNC_Const | FUNC_BlueprintCallable, {"Context"});

namespace
{
struct FEngineState
{
    const TCHAR* Function;
    const TCHAR* Id;
    ERZ_ConsoleStateKind Kind;
    const TCHAR* Label;
    // The baseline in place of the factory's, when set.
    const TCHAR* Baseline;
    // Left unset, the state keeps the category its builder came with.
    TOptional<ERZ_ConsoleStateCategory> Category;
    const TCHAR* Reader;
};

// The baseline "Off" has to stay the same text that ReadMovement reports when no cheat movement is
// on.
const FEngineState EngineStates[] = {
    {TEXT("Fly"), TEXT("CheatMovement"), ERZ_ConsoleStateKind::Text, TEXT("Cheat movement"), TEXT("Off"), {}, TEXT("ReadMovement")},
    {TEXT("PlayersOnly"), TEXT("PlayersOnly"), ERZ_ConsoleStateKind::Boolean, TEXT("Players only"), nullptr, {}, TEXT("ReadPlayersOnly")},
    {TEXT("ToggleDebugCamera"), TEXT("DebugCamera"), ERZ_ConsoleStateKind::Boolean, TEXT("Debug camera"), nullptr,
     ERZ_ConsoleStateCategory::DebugTools, TEXT("ReadDebugCamera")},
};
} // namespace

void URZ_ConsoleEngineStates::Define(URZ_ConsoleRegistry* Registry) const
{
    if (!Registry) return;
    UClass* CheatManagerClass = UCheatManager::StaticClass();
    for (const FEngineState& Row : EngineStates)
    {
        // Invalid when there is no cheat-manager class.
        URZ_ConsoleCommandBuilder* Command = Registry->ExecByName(CheatManagerClass, FName(Row.Function));
        Command->Origin(ERZ_ConsoleOrigin::Unreal);
        URZ_ConsoleStateBuilder* State =
            Row.Kind == ERZ_ConsoleStateKind::Text ? URZ_ConsoleState::Text(FName(Row.Id)) : URZ_ConsoleState::Boolean(FName(Row.Id));
        State->Local()->Label(Row.Label);
        if (Row.Baseline) State->Default(Row.Baseline);
        if (Row.Category) State->Category(*Row.Category);
        // The reader is only a name here; the class set on the next line tells where that name is
        // to be found.
        State->ReadByName(FName(Row.Reader));
        State->NativeReaderClass = StaticClass();
        Command->State(State);
    }
}

void URZ_ConsoleEngineStates::ReadMovement(URZ_ConsoleStateContext* Context) const
{
    if (!Context) return;
    const APlayerController* Controller = Context->GetPlayerController();
    const ACharacter* Character = Controller ? Cast<ACharacter>(Controller->GetPawn()) : nullptr;
    const UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr;
    if (!Movement)
    {
        Context->Unavailable(TEXT("No character movement component."));
        return;
    }
    // Flying decides first: collision switched off without bCheatFlying still reads "Off". With
    // bCheatFlying set, collision on reads "Fly" and collision off reads "Ghost".
    if (!Movement->bCheatFlying) Context->Text(TEXT("Off"));
    else Context->Text(Character->GetActorEnableCollision() ? TEXT("Fly") : TEXT("Ghost"));
}

void URZ_ConsoleEngineStates::ReadPlayersOnly(URZ_ConsoleStateContext* Context) const
{
    if (!Context) return;
    const UWorld* World = Context->GetWorld();
    if (!World)
    {
        Context->Unavailable(TEXT("No world."));
        return;
    }
    // The engine raises the pending flag first and applies it on a later world tick, so counting
    // both makes the state true right after the command ran.
    Context->Boolean(World->bPlayersOnly || World->bPlayersOnlyPending);
}

void URZ_ConsoleEngineStates::ReadDebugCamera(URZ_ConsoleStateContext* Context) const
{
    if (!Context) return;
    APlayerController* Controller = Context->GetPlayerController();
    if (!Controller || !Controller->CheatManager)
    {
        Context->Unavailable(TEXT("No cheat manager."));
        return;
    }
    // The sampler hands readers the player's own controller, also while the player looks through
    // the debug camera that controller made: the camera's cheat manager is the one that tells.
    const APlayerController* Viewing = RZ_Console::GetCommandController(Controller);
    // The fallback cannot be null, because the player's own cheat manager was checked above. It
    // answers when the viewing controller is missing or has no cheat manager.
    const UCheatManager* CheatManager = Viewing && Viewing->CheatManager ? Viewing->CheatManager : Controller->CheatManager;
    Context->Boolean(CheatManager->IsDebugCameraActive());
}
