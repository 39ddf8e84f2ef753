/*
 * Declares a subsystem base that lives inside a game state and answers role, authority and world
 * queries through it. The networking overrides return true, so an instance is matched by its path
 * of names and not created anew on the client; server and client must therefore make it under the
 * same name and outer. BeginPlay and EndPlay lead to the Receive events, whose empty
 * _Implementation bodies subclasses override.
 */
#pragma once

#include "Engine/EngineTypes.h"
#include "Subsystems/Subsystem.h"

class AGameStateBase;

// Subsystem owned by the game state; addressable over the network through it.
class URZ_GameStateSubsystem : public USubsystem
{
    DECLARE_CLASS(URZ_GameStateSubsystem, USubsystem)

public:
    URZ_GameStateSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    UWorld* GetWorld() const override;
    bool IsNameStableForNetworking() const override { return true; }
    bool IsFullNameStableForNetworking() const override { return true; }
    bool IsSupportedForNetworking() const override { return true; }
    int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
    bool CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack) override;

    virtual void BeginPlay();
    virtual void EndPlay(EEndPlayReason::Type EndPlayReason);

    // ROLE_None when the outer is not a game state.
    ENetRole GetLocalRole() const;
    bool HasAuthority() const;
    AGameStateBase* K2_GetGameState() const;

    void ReceiveBeginPlay();
    void ReceiveEndPlay(uint8 EndPlayReason);
    virtual void ReceiveBeginPlay_Implementation() {}
    virtual void ReceiveEndPlay_Implementation(uint8 EndPlayReason) {}
};
