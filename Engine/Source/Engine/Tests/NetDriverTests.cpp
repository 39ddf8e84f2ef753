/*
 * Joins two clients to a listen server in one session and checks who owns what from both sides:
 * network modes, roles, controllers, player identities and names. What the server holds is checked
 * as soon as the session is ready, while the player states a client sees are waited for by
 * ticking.
 */
#include "Engine/ActorChannel.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Logging/LogCapture.h"
#include "NetTestTypes.h"

#include <gtest/gtest.h>

TEST(NetSession, ClientsJoinWithTheirOwnControllersAndPlayerStates)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    EXPECT_EQ(Session.Server()->GetNetMode(), NM_ListenServer);
    for (int32 Index = 0; Index < 2; ++Index)
    {
        UWorld* Client = Session.Client(Index);
        ASSERT_NE(Client, nullptr);
        EXPECT_EQ(Client->GetNetMode(), NM_Client);
        APlayerController* PC = Session.ClientController(Index);
        ASSERT_NE(PC, nullptr);
        EXPECT_EQ(PC->GetLocalRole(), ROLE_AutonomousProxy);
        APlayerController* ServerPC = Session.ServerControllerOf(Index);
        ASSERT_NE(ServerPC, nullptr);
        // On the server a remote player's controller is driven by its connection, so the cast
        // tells it from the host's own controller.
        EXPECT_TRUE(Cast<UNetConnection>(ServerPC->GetPlayer()) != nullptr);
        EXPECT_EQ(ServerPC->GetRemoteRole(), ROLE_AutonomousProxy);
    }
    // Server: its own controller plus one per client.
    EXPECT_EQ(Session.Server()->GetNumPlayerControllers(), 3);
    // A client only has its own controller.
    EXPECT_EQ(Session.Client(0)->GetNumPlayerControllers(), 1);
    EXPECT_NE(Session.ServerControllerOf(0), Session.ServerControllerOf(1));
    // Each remote player has an identity of its own.
    const FString FirstId = Session.ServerControllerOf(0)->PlayerState->GetUniqueId();
    EXPECT_FALSE(FirstId.IsEmpty());
    EXPECT_NE(FirstId, Session.ServerControllerOf(1)->PlayerState->GetUniqueId());

    // Every client sees every player's state, with the name it asked for.
    ASSERT_TRUE(Session.TickUntil([&] {
        // The game state can still be null on early ticks, so it is tested before its array is
        // read. Three entries are the host and two clients.
        AGameStateBase* GameState = Session.Client(1)->GetGameState();
        return GameState && GameState->PlayerArray.Num() == 3;
    }));
    APlayerState* Mine = Session.ClientController(1)->PlayerState;
    // The controller's pointer to its player state may arrive later than the array entries, so
    // each try reads it again into Mine.
    ASSERT_TRUE(Session.TickUntil([&] { return (Mine = Session.ClientController(1)->PlayerState) != nullptr; }));
    EXPECT_EQ(Mine->GetPlayerName(), TEXT("Player3"));
}
