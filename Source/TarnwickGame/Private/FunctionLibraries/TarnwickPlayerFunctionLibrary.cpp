/*
 * Looks up players, their controllers and their local player objects for scripts and other
 * libraries. There are two routes: the game state's player list, which feeds
 * GetAllPlayerControllers and then GetRandomPlayer, and the game instance's local players, used
 * for the local controller. Lookups that fail return null or an empty array, without a log line.
 */
#include "FunctionLibraries/TarnwickPlayerFunctionLibrary.h"

#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Math/UnrealMathUtility.h"
#include "Player/TarnwickPlayerController.h"
#include "System/ScriptLibraryWorld.h"
#include "UObject/ReflectionBuilder.h"

TArray<APlayerState*> UTarnwickPlayerFunctionLibrary::GetAllValidPlayerStates(const UObject* WorldContextObject)
{
    TArray<APlayerState*> Result;
    const UWorld* World = ScriptLibraryWorldOf(WorldContextObject);
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    // A client has no game state until it has been replicated, so an empty result early on is
    // normal.
    if (!IsValid(GameState)) return Result;
    for (APlayerState* PlayerState : GameState->PlayerArray)
    {
        if (IsValid(PlayerState)) Result.Add(PlayerState);
    }
    return Result;
}

TArray<APlayerController*> UTarnwickPlayerFunctionLibrary::GetAllPlayerControllers(const UObject* WorldContextObject)
{
    TArray<APlayerController*> Result;
    for (const APlayerState* PlayerState : GetAllValidPlayerStates(WorldContextObject))
    {
        APlayerController* Controller = PlayerState->GetPlayerController();
        // On a client, other players' states have no controller, so the result there covers local
        // players at most.
        if (IsValid(Controller)) Result.Add(Controller);
    }
    return Result;
}

ULocalPlayer* UTarnwickPlayerFunctionLibrary::GetLocalPlayer(const AController* Controller)
{
    const APlayerController* PlayerController = Cast<APlayerController>(Controller);
    if (!IsValid(PlayerController)) return nullptr;
    // The player behind a controller can also be a network connection, as for remote players on a
    // server; the cast then gives null.
    return Cast<ULocalPlayer>(PlayerController->GetPlayer());
}

// Returns the first local player's valid controller, so with split screen the others are not
// reported.
APlayerController* UTarnwickPlayerFunctionLibrary::GetLocalPlayerController(const UObject* WorldContextObject)
{
    const UWorld* World = ScriptLibraryWorldOf(WorldContextObject);
    const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    if (!IsValid(GameInstance)) return nullptr;
    for (const ULocalPlayer* LocalPlayer : GameInstance->GetLocalPlayers())
    {
        if (!IsValid(LocalPlayer)) continue;
        APlayerController* Controller = LocalPlayer->PlayerController;
        if (IsValid(Controller)) return Controller;
    }
    return nullptr;
}

ATarnwickPlayerController* UTarnwickPlayerFunctionLibrary::GetRandomPlayer(const UObject* WorldContextObject)
{
    const TArray<APlayerController*> Controllers = GetAllPlayerControllers(WorldContextObject);
    // Must come before the random pick, which would otherwise index into an empty array.
    if (Controllers.IsEmpty()) return nullptr;
    // RandRange includes both ends, hence Num() - 1: 3 controllers give an index from 0 to 2. The
    // result is null if the chosen controller is of another class; no second pick is made.
    return Cast<ATarnwickPlayerController>(Controllers[FMath::RandRange(0, Controllers.Num() - 1)]);
}

// Null for an invalid pawn, for one without a controller and for one driven by another controller
// class, such as an AI.
ATarnwickPlayerController* UTarnwickPlayerFunctionLibrary::GetTarnwickPlayerController(const APawn* InPawn)
{
    if (!IsValid(InPawn)) return nullptr;
    ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(InPawn->GetController());
    return IsValid(Controller) ? Controller : nullptr;
}

// NewShow is passed on to the controller, and Caller is ignored. Nothing happens if the pawn has
// no ATarnwickPlayerController.
void UTarnwickPlayerFunctionLibrary::ToggleShowMouseCursor(const APawn* InPawn, bool NewShow, const FString& /*Caller*/)
{
    if (ATarnwickPlayerController* Controller = GetTarnwickPlayerController(InPawn)) Controller->ToggleShowMouseCursor(NewShow);
}

// GetRandomPlayer is not marked pure: a pure node is evaluated again for each node that reads it,
// which could give each a different player.
IMPLEMENT_CLASS(UTarnwickPlayerFunctionLibrary)
    .Function("GetAllValidPlayerStates", &UTarnwickPlayerFunctionLibrary::GetAllValidPlayerStates, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"WorldContextObject"})
    .Function("GetAllPlayerControllers", &UTarnwickPlayerFunctionLibrary::GetAllPlayerControllers, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"WorldContextObject"})
    .Function("GetLocalPlayer", &UTarnwickPlayerFunctionLibrary::GetLocalPlayer, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Controller"})
    .Function("GetLocalPlayerController", &UTarnwickPlayerFunctionLibrary::GetLocalPlayerController, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"WorldContextObject"})
    .Function("GetRandomPlayer", &UTarnwickPlayerFunctionLibrary::GetRandomPlayer, FUNC_BlueprintCallable, {"WorldContextObject"})
    .Function("GetTarnwickPlayerController", &UTarnwickPlayerFunctionLibrary::GetTarnwickPlayerController, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"InPawn"})
    .Function("ToggleShowMouseCursor", &UTarnwickPlayerFunctionLibrary::ToggleShowMouseCursor, FUNC_BlueprintCallable, {"InPawn", "NewShow", "Caller"});
