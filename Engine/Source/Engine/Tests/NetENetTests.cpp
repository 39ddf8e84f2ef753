#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "NetTestTypes.h"

#include <gtest/gtest.h>

// The same join and replication over real UDP on this machine. ENet keeps its own time, so each
// poll waits a couple of milliseconds; the frame counts only bound the test.
TEST(NetOverUDP, AClientJoinsAndReceivesActorsAndCalls)
{
    FNetTestSession Session({.NumClients = 1, .JoinFrames = 400, .bUseENet = true});
    ASSERT_TRUE(Session.IsReady());
    EXPECT_NE(Session.GetPort(), 0);
    ASSERT_NE(Session.ClientController(0), nullptr);
    EXPECT_EQ(Session.ClientController(0)->GetLocalRole(), ROLE_AutonomousProxy);

    FActorSpawnParameters Params;
    Params.Owner = Session.ServerControllerOf(0);
    ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector(1, 2, 3), FRotator::ZeroRotator, Params);
    Actor->Health = 64;
    ANetTestActor* Copy = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] { return (Copy = Session.FindClientCopy(0, Actor)) != nullptr && Copy->GetOwner(); }, 400));
    EXPECT_EQ(Copy->Health, 64);
    Copy->ServerAdd(5);
    ASSERT_TRUE(Session.TickUntil([&] { return Actor->ServerReceived.Num() == 1; }, 400));
    EXPECT_EQ(Actor->ServerReceived[0], 5);
}
