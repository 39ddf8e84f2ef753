/*
 * Lets a subsystem that lives inside a game state use that actor's network identity. Role,
 * authority and the choice of where a function runs come from the game state, found through the
 * outer, and remote calls travel over its net driver. Play events are sent by name through the
 * reflection system to the implementations registered at the end.
 */
#include "RZ_GameStateSubsystem.h"

#include "Engine/NetDriver.h"
#include "GameFramework/GameStateBase.h"
#include "RZ_SubsystemBackedByRepActor.h"

bool URZ_GameStateSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    return Outer && RZ_IsGameWorldType(Outer->GetWorld());
}

UWorld* URZ_GameStateSubsystem::GetWorld() const
{
    return GetOuter() ? GetOuter()->GetWorld() : nullptr;
}

AGameStateBase* URZ_GameStateSubsystem::K2_GetGameState() const
{
    // Null when the outer is not a game state. GetLocalRole then gives ROLE_None, HasAuthority is
    // false and CallRemoteFunction returns false.
    return Cast<AGameStateBase>(GetOuter());
}

ENetRole URZ_GameStateSubsystem::GetLocalRole() const
{
    const AGameStateBase* GameState = K2_GetGameState();
    return GameState ? GameState->GetLocalRole() : ROLE_None;
}

bool URZ_GameStateSubsystem::HasAuthority() const
{
    return GetLocalRole() == ROLE_Authority;
}

int32 URZ_GameStateSubsystem::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
    if (AGameStateBase* GameState = K2_GetGameState())
    {
        return GameState->GetFunctionCallspace(Function, Stack);
    }
    return Super::GetFunctionCallspace(Function, Stack);
}

bool URZ_GameStateSubsystem::CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* /*OutParms*/, FFrame* /*Stack*/)
{
    // Without a net driver the call runs locally; with one it travels in the game state's channel.
    AGameStateBase* GameState = K2_GetGameState();
    UNetDriver* Driver = GameState ? GameState->GetNetDriver() : nullptr;
    if (!Driver)
    {
        return false;
    }
    // The game state supplies the channel, while the last argument names this subsystem as the
    // object the function is called on.
    Driver->ProcessRemoteFunction(GameState, Function, Parms, this);
    return true;
}

void URZ_GameStateSubsystem::BeginPlay()
{
    ReceiveBeginPlay();
}

void URZ_GameStateSubsystem::EndPlay(EEndPlayReason::Type EndPlayReason)
{
    ReceiveEndPlay(static_cast<uint8>(EndPlayReason));
}

void URZ_GameStateSubsystem::ReceiveBeginPlay()
{
    // The text must match the event name in the class registration below; the same holds for
    // ReceiveEndPlay.
    ProcessEventWithArgs(this, TEXT("ReceiveBeginPlay"));
}

void URZ_GameStateSubsystem::ReceiveEndPlay(uint8 EndPlayReason)
{
    ProcessEventWithArgs(this, TEXT("ReceiveEndPlay"), EndPlayReason);
}

IMPLEMENT_CLASS(URZ_GameStateSubsystem)
    .Abstract()
    .Function("GetLocalRole", &ThisClass::GetLocalRole, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("HasAuthority", &ThisClass::HasAuthority, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("K2_GetGameState", &ThisClass::K2_GetGameState, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Event("ReceiveBeginPlay", &ThisClass::ReceiveBeginPlay_Implementation, FUNC_None, {})
    .Event("ReceiveEndPlay", &ThisClass::ReceiveEndPlay_Implementation, FUNC_None, {"EndPlayReason"});
