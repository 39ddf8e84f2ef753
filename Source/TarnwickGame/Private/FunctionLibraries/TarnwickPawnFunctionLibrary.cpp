/*
 * Finds player pawns by way of UTarnwickPlayerFunctionLibrary: all of them through the player
 * states, or the local one through its controller.
 */
#include "FunctionLibraries/TarnwickPawnFunctionLibrary.h"

#include "FunctionLibraries/TarnwickPlayerFunctionLibrary.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "UObject/ReflectionBuilder.h"

TArray<APawn*> UTarnwickPawnFunctionLibrary::GetAllPlayerPawns(const UObject* WorldContextObject)
{
    TArray<APawn*> Result;
    // Player states are replicated to every client, but other players' controllers are not, so
    // this route finds remote pawns on clients too.
    for (const APlayerState* PlayerState : UTarnwickPlayerFunctionLibrary::GetAllValidPlayerStates(WorldContextObject))
    {
        APawn* Pawn = PlayerState->GetPawn();
        // A player without a pawn is left out, so the result can be shorter than the player list
        // and its indices don't match it.
        if (IsValid(Pawn)) Result.Add(Pawn);
    }
    return Result;
}

// With several local players this is the pawn of the first valid controller; if that one has no
// pawn, the result is null and the others aren't tried.
APawn* UTarnwickPawnFunctionLibrary::GetLocalPlayerPawn(const UObject* WorldContextObject)
{
    const APlayerController* Controller = UTarnwickPlayerFunctionLibrary::GetLocalPlayerController(WorldContextObject);
    if (!IsValid(Controller)) return nullptr;
    APawn* Pawn = Controller->GetPawn();
    return IsValid(Pawn) ? Pawn : nullptr;
}

IMPLEMENT_CLASS(UTarnwickPawnFunctionLibrary)
    .Function("GetAllPlayerPawns", &UTarnwickPawnFunctionLibrary::GetAllPlayerPawns, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"WorldContextObject"})
    .Function("GetLocalPlayerPawn", &UTarnwickPawnFunctionLibrary::GetLocalPlayerPawn, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"WorldContextObject"});
