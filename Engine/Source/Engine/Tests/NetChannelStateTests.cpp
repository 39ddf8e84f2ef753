// What a tool may read of an actor's channel to one client: whether the client has its open, and
// whether the actor sleeps for that client.

#include "Engine/ActorChannel.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "NetTestTypes.h"

#include <gtest/gtest.h>

namespace
{
UNetConnection* ConnectionOf(FNetTestSession& Session, int32 ClientIndex)
{
    return Session.ServerControllerOf(ClientIndex)->GetNetConnection();
}
}

TEST(NetChannelState, AnOpenIsAcknowledgedOnceTheClientHasItAndStaysSoUnderLaterReliableBunches)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    // Lose everything for a while: the open cannot be acknowledged.
    Session.Network().SetFilter([](const FLoopbackDatagramInfo&) { return ELoopbackFate::Drop; });
    ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    UNetConnection* Connection = ConnectionOf(Session, 0);
    ASSERT_NE(Connection, nullptr);
    Session.Tick(3);
    FActorChannel* Channel = Connection->FindActorChannel(Actor);
    ASSERT_NE(Channel, nullptr);
    EXPECT_FALSE(Session.ServerDriver()->IsChannelOpenAcknowledged(*Channel)) << "the open was sent but never arrived";

    Session.Network().ClearFilter();
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Actor) != nullptr; }));
    ASSERT_TRUE(Session.TickUntil([&] { return Session.ServerDriver()->IsChannelOpenAcknowledged(*Channel); }, 120));

    // A dormant actor's updates go reliable; one queued and unacknowledged does not undo the open.
    Actor->SetNetDormancy(DORM_DormantAll);
    Actor->Health = 7;
    Actor->FlushNetDormancy();
    Session.Network().SetFilter([](const FLoopbackDatagramInfo&) { return ELoopbackFate::Drop; });
    Session.Tick(2);
    EXPECT_TRUE(Session.ServerDriver()->IsChannelOpenAcknowledged(*Channel));
    Session.Network().ClearFilter();

    // The client's channels were opened by the server.
    ANetTestActor* Copy = Session.FindClientCopy(0, Actor);
    ASSERT_NE(Copy, nullptr);
    FActorChannel* ClientChannel = Session.ClientDriver(0)->ServerConnection->FindActorChannel(Copy);
    ASSERT_NE(ClientChannel, nullptr);
    EXPECT_TRUE(Session.ClientDriver(0)->IsChannelOpenAcknowledged(*ClientChannel));
}

TEST(NetChannelState, ADormantActorSleepsForAClientOnceItHasTheStateOfTheLastFlush)
{
    FNetTestSession Session(FNetTestSession::FParams{.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    UNetDriver* Driver = Session.ServerDriver();
    UNetConnection* First = ConnectionOf(Session, 0);
    UNetConnection* Second = ConnectionOf(Session, 1);
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Actor) && Session.FindClientCopy(1, Actor); }));
    EXPECT_FALSE(Driver->IsActorDormantFor(*Actor, *First)) << "awake";

    Actor->SetNetDormancy(DORM_DormantAll);
    ASSERT_TRUE(Session.TickUntil([&] { return Driver->IsActorDormantFor(*Actor, *First) && Driver->IsActorDormantFor(*Actor, *Second); }, 60));

    // A flush wakes it for every client until each has the new state.
    Actor->Health = 3;
    Actor->FlushNetDormancy();
    EXPECT_FALSE(Driver->IsActorDormantFor(*Actor, *First));
    EXPECT_FALSE(Driver->IsActorDormantFor(*Actor, *Second));
    ASSERT_TRUE(Session.TickUntil([&] { return Driver->IsActorDormantFor(*Actor, *First) && Driver->IsActorDormantFor(*Actor, *Second); }, 60));
    // It sleeps once the server sent the flushed state; the client reads it as it arrives.
    EXPECT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Actor)->Health == 3; }, 30));

    Actor->SetNetDormancy(DORM_Awake);
    EXPECT_FALSE(Driver->IsActorDormantFor(*Actor, *First));
    // A client's driver holds no dormancy of its own.
    EXPECT_FALSE(Session.ClientDriver(0)->IsActorDormantFor(*Session.FindClientCopy(0, Actor), *Session.ClientDriver(0)->ServerConnection));
}

TEST(NetChannelState, ASubObjectCountsAsSentOnceTheActorsUpdateCarriedItThere)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    UNetDriver* Driver = Session.ServerDriver();
    UNetConnection* Connection = ConnectionOf(Session, 0);
    ASSERT_NE(Connection, nullptr);
    ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    EXPECT_FALSE(Driver->HasSentSubObject(*Connection, *Actor, *Actor->Part)) << "no channel yet";
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Actor) != nullptr; }));
    EXPECT_TRUE(Driver->HasSentSubObject(*Connection, *Actor, *Actor->Part)) << "went with the open";

    // An actor updated every 5 s: a component added now waits for its next update.
    Actor->NetUpdateFrequency = 0.2f;
    Session.Tick(2);
    UNetTestComponent* Runtime = NewObject<UNetTestComponent>(Actor, UNetTestComponent::StaticClass(), FName(TEXT("Runtime")));
    Runtime->RegisterComponent();
    EXPECT_FALSE(Driver->HasSentSubObject(*Connection, *Actor, *Runtime));
    Session.Tick(30);
    EXPECT_FALSE(Driver->HasSentSubObject(*Connection, *Actor, *Runtime)) << "the update is not due yet";
    EXPECT_EQ(Session.FindClientCopy(0, Runtime), nullptr);
    // Sent, not yet received: lost for a while, it still goes first on the channel.
    Session.Network().SetFilter([](const FLoopbackDatagramInfo&) { return ELoopbackFate::Drop; });
    ASSERT_TRUE(Session.TickUntil([&] { return Driver->HasSentSubObject(*Connection, *Actor, *Runtime); }, 300));
    EXPECT_EQ(Session.FindClientCopy(0, Runtime), nullptr);
    Session.Network().ClearFilter();
    EXPECT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Runtime) != nullptr; }, 300));

    // Not the actor's, or asked of a client: never.
    UNetTestSubObject* Elsewhere = NewObject<UNetTestSubObject>(Session.ServerControllerOf(0), UNetTestSubObject::StaticClass());
    EXPECT_FALSE(Driver->HasSentSubObject(*Connection, *Actor, *Elsewhere));
    ANetTestActor* Copy = Session.FindClientCopy(0, Actor);
    ASSERT_NE(Copy, nullptr);
    EXPECT_FALSE(Session.ClientDriver(0)->HasSentSubObject(*Session.ClientDriver(0)->ServerConnection, *Copy, *Copy->Part));
}
