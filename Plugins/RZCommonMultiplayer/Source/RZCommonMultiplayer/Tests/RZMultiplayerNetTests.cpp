/*
 * Runs a server with one or two clients in one process and follows sub-objects across the
 * connection. One test sends objects through a replication manager, has the owning client call the
 * server, and then destroys the object everywhere. The other checks that a game-state subsystem
 * made separately on each machine is treated as one network object. Server changes reach clients
 * only while the session ticks, so client expectations are wrapped in TickUntil.
 */
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "RZ_GameStateSubsystem.h"
#include "RZ_ObjectReplicationManager.h"
#include "RZ_ReplicatedObject.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A replicated object with a value and a request to the server.
class URZNetTestObject : public URZ_ReplicatedObject
{
    DECLARE_CLASS(URZNetTestObject, URZ_ReplicatedObject)

public:
    int32 Count = 0;
    TArray<int32> Requests;
    // Goes through event dispatch by name so that the net flags decide where the body runs;
    // calling the _Implementation directly would run it on the calling machine.
    void ServerBump(int32 By) { ProcessEventWithArgs(this, TEXT("ServerBump"), By); }
    void ServerBump_Implementation(int32 By)
    {
        Requests.Add(By);
        Count += By;
    }
};
IMPLEMENT_CLASS(URZNetTestObject)
    .Property("Count", &ThisClass::Count)
        .Replicated()
    .Event("ServerBump", &ThisClass::ServerBump_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"By"});

// Actor whose manager is a default subobject, so the server's actor and each client copy construct
// it under the same name.
class ARZNetTestObjectOwner : public AActor
{
    DECLARE_CLASS(ARZNetTestObjectOwner, AActor)

public:
    ARZNetTestObjectOwner()
    {
        bReplicates = true;
        Manager = CreateDefaultSubobject<URZ_ObjectReplicationManager>(TEXT("Manager"));
    }
    TObjectPtr<URZ_ObjectReplicationManager> Manager;
};
IMPLEMENT_CLASS(ARZNetTestObjectOwner).Property("Manager", &ThisClass::Manager);

// A game-state subsystem with state for everybody and a message from the server.
class URZNetTestGameStateSubsystem : public URZ_GameStateSubsystem
{
    DECLARE_CLASS(URZNetTestGameStateSubsystem, URZ_GameStateSubsystem)

public:
    int32 Score = 0;
    int32 Cheers = 0;
    void MulticastCheer() { ProcessEventWithArgs(this, TEXT("MulticastCheer")); }
    void MulticastCheer_Implementation() { ++Cheers; }
};
IMPLEMENT_CLASS(URZNetTestGameStateSubsystem)
    .Property("Score", &ThisClass::Score)
        .Replicated()
    .Event("MulticastCheer", &ThisClass::MulticastCheer_Implementation, FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable, {});

// Holds one game-state subsystem under a fixed name on every machine, as the game's game state does
// with its collection, and registers it for replication on the authority.
class ARZNetTestGameState : public AGameStateBase
{
    DECLARE_CLASS(ARZNetTestGameState, AGameStateBase)

public:
    TObjectPtr<URZNetTestGameStateSubsystem> Subsystem;
    // Runs on server and client alike and before BeginPlay, so the subsystem already exists under
    // its fixed name when replicated data for it arrives.
    void PostInitializeComponents() override
    {
        Super::PostInitializeComponents();
        Subsystem = NewObject<URZNetTestGameStateSubsystem>(this, URZNetTestGameStateSubsystem::StaticClass(), FName(TEXT("NetTestSubsystem")));
    }
    void BeginPlay() override
    {
        Super::BeginPlay();
        // Only the authority fills the replication list; the client just holds the object that
        // incoming data is matched to.
        if (HasAuthority()) AddReplicatedSubObject(Subsystem);
        Subsystem->BeginPlay();
    }
};
IMPLEMENT_CLASS(ARZNetTestGameState).Property("Subsystem", &ThisClass::Subsystem, CPF_Transient);

class ARZNetTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(ARZNetTestGameMode, AGameModeBase)

public:
    // Swapping the game state class here is what brings the test subsystem into the session.
    ARZNetTestGameMode() { GameStateClass = ARZNetTestGameState::StaticClass(); }
};
IMPLEMENT_CLASS(ARZNetTestGameMode);

TEST(RZMultiplayerNet, ReplicatedObjectsTravelThroughTheirManagerAndCarryRequests)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    FActorSpawnParameters Params;
    // Client 0's controller owns the actor, which gives that client, and not client 1, the right
    // to send server calls through it.
    Params.Owner = Session.ServerControllerOf(0);
    ARZNetTestObjectOwner* Owner = Session.Server()->SpawnActor<ARZNetTestObjectOwner>(ARZNetTestObjectOwner::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
    URZNetTestObject* Object = NewObject<URZNetTestObject>(Owner->Manager.Get());
    Object->Count = 3;
    ASSERT_TRUE(Owner->Manager->RegisterReplicatedObject(Object));
    URZNetTestObject* Hidden = NewObject<URZNetTestObject>(Owner->Manager.Get());
    // Set before registering, so the object is never offered to clients. Registration still
    // succeeds, since the state governs networking and not membership.
    Hidden->ReplicationState = ERZ_ReplicationState::DoNotReplicate;
    ASSERT_TRUE(Owner->Manager->RegisterReplicatedObject(Hidden));

    URZNetTestObject* Copy = nullptr;
    // The copy may arrive before its actor's owner does. Waiting for both matters because the
    // later ServerBump can only be sent from a client that knows it owns the actor.
    ASSERT_TRUE(Session.TickUntil([&] { return (Copy = Session.FindClientCopy(0, Object)) != nullptr && Copy->GetOwningActor()->GetOwner(); }));
    EXPECT_EQ(Copy->Count, 3);
    EXPECT_EQ(Copy->GetOwningActor(), Session.FindClientCopy(0, Owner));
    // Both objects were registered before these ticks, so once Object has arrived the absence of
    // Hidden means something.
    EXPECT_EQ(Session.FindClientCopy(0, Hidden), nullptr);
    URZNetTestObject* OtherCopy = nullptr;
    // Client 1 owns nothing here but still receives the object: ownership limits calls to the
    // server, not replication.
    ASSERT_TRUE(Session.TickUntil([&] { return (OtherCopy = Session.FindClientCopy(1, Object)) != nullptr; }));

    // The owner's request reaches the server through the owning actor; the result comes back to both.
    Copy->ServerBump(4);
    // The server starts at 3 and adds 4, giving 7.
    ASSERT_TRUE(Session.TickUntil([&] { return Object->Count == 7; }, 60));
    EXPECT_EQ(Object->Requests, TArray<int32>({4}));
    // The body ran on the server only, so the client recorded no request; its Count changes
    // through replication alone.
    EXPECT_TRUE(Copy->Requests.IsEmpty());
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->Count == 7 && OtherCopy->Count == 7; }, 60));

    // Unregistering with destruction removes it on the clients too.
    TWeakObjectPtr<URZNetTestObject> WeakCopy(Copy);
    // The client copy may be garbage collected while the session ticks, so the wait below reads it
    // through the weak pointer and not through Copy.
    ASSERT_TRUE(Owner->Manager->UnregisterReplicatedObject(Object, true));
    ASSERT_TRUE(Session.TickUntil([&] { return !IsValid(WeakCopy.Get()); }, 60));
}

// Score tests state flowing from server to client, and MulticastCheer tests a call taking the same
// route; both rely on the two subsystems being resolved by name.
TEST(RZMultiplayerNet, GameStateSubsystemsReplicateAndReceiveCallsThroughTheGameState)
{
    FNetTestSession Session({.NumClients = 1, .GameModeClass = ARZNetTestGameMode::StaticClass()});
    ASSERT_TRUE(Session.IsReady());
    ARZNetTestGameState* ServerState = Session.Server()->GetGameState<ARZNetTestGameState>();
    ASSERT_NE(ServerState, nullptr);
    URZNetTestGameStateSubsystem* ServerSubsystem = ServerState->Subsystem;
    // Set on the server only, so a 12 on the client can have come only through replication.
    ServerSubsystem->Score = 12;

    ARZNetTestGameState* ClientState = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] { return (ClientState = Session.Client(0)->GetGameState<ARZNetTestGameState>()) != nullptr; }));
    // This pointer comes from the client's own game state, where PostInitializeComponents made the
    // object locally.
    URZNetTestGameStateSubsystem* ClientSubsystem = ClientState->Subsystem;
    ASSERT_NE(ClientSubsystem, nullptr);
    // Found by its name inside the client's game state, not made again.
    ASSERT_TRUE(Session.TickUntil([&] { return ClientSubsystem->Score == 12; }, 60));
    // If replication had created a second object instead of finding the named one, this lookup
    // would return a different pointer.
    EXPECT_EQ(Session.FindClientCopy(0, ServerSubsystem), ClientSubsystem);
    EXPECT_TRUE(ServerSubsystem->HasAuthority());
    EXPECT_FALSE(ClientSubsystem->HasAuthority());
    EXPECT_EQ(ClientSubsystem->K2_GetGameState(), ClientState);

    ServerSubsystem->MulticastCheer();
    // A multicast runs on the server at once, hence no tick before this check; the client hears it
    // only after ticking.
    EXPECT_EQ(ServerSubsystem->Cheers, 1);
    ASSERT_TRUE(Session.TickUntil([&] { return ClientSubsystem->Cheers == 1; }, 60));
}
