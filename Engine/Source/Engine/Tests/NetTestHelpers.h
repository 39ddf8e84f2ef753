#pragma once

// Helpers the net driver tests share.

#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "NetTestTypes.h"

namespace NetTestHelpers
{
// An actor owned by a client's controller, and that client's copy of it.
struct FOwnedActor
{
    ANetTestActor* Server = nullptr;
    ANetTestActor* Client = nullptr;
};

// Spawns the actor on the server, owned by the client's controller, and ticks until the client's copy knows its owner.
inline FOwnedActor SpawnOwnedBy(FNetTestSession& Session, int32 ClientIndex)
{
    FOwnedActor Result;
    FActorSpawnParameters Params;
    Params.Owner = Session.ServerControllerOf(ClientIndex);
    Result.Server = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
    Session.TickUntil([&] {
        Result.Client = Session.FindClientCopy(ClientIndex, Result.Server);
        return Result.Client && Result.Client->GetOwner() != nullptr;
    });
    return Result;
}
}
