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

#include <algorithm>
#include <vector>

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

TEST(NetChannelState, TheActorsStateIsOneOfTheChannelsObjectsInGuidOrderWhereverItsGuidFalls)
{
    // The actor's own state lives in the channel, the others' in its map: every look-up, removal
    // and walk must see them as one set in GUID order, whether the actor's GUID is below, among
    // or above its sub-objects', and an entry made under the actor's GUID before the channel
    // had its actor stays the one found.
    struct FCase
    {
        const char* Name;
        uint32 ActorGuid;
        bool bEntryBeforeActor;
    };
    const FCase Cases[] = {
        {"below", 2, false}, {"among", 7, false}, {"above", 12, false}, {"made before the actor", 7, true},
    };
    const uint32 SubGuids[] = {4, 10, 6};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ANetTestActor* Actor = NewObject<ANetTestActor>(GetTransientPackage());
        FActorChannel Channel(nullptr, 1);
        const FNetworkGUID ActorGuid(Case.ActorGuid);
        FActorChannel::FObjectState* Early = Case.bEntryBeforeActor ? &Channel.FindOrAddObject(Actor, ActorGuid, true) : nullptr;
        Channel.SetActor(Actor, ActorGuid);
        std::vector<UObject*> Subs;
        for (const uint32 Guid : SubGuids)
        {
            Subs.push_back(NewObject<ANetTestActor>(GetTransientPackage()));
            Channel.FindOrAddObject(Subs.back(), FNetworkGUID(Guid), true);
        }
        FActorChannel::FObjectState& ActorState = Channel.FindOrAddActorState(true);
        if (Early) { EXPECT_EQ(&ActorState, Early); }
        EXPECT_EQ(ActorState.Object.Get(), Actor);
        EXPECT_EQ(ActorState.GUID, ActorGuid);
        EXPECT_EQ(&Channel.FindOrAddActorState(true), &ActorState) << "found again, not made anew";
        EXPECT_EQ(&Channel.FindOrAddObject(Actor, ActorGuid, true), &ActorState);
        EXPECT_EQ(Channel.FindObject(ActorGuid), &ActorState);
        ActorState.bSentInitial = true;

        const auto Walked = [&]
        {
            std::vector<uint32> Guids;
            Channel.ForEachObject(
                [&](uint32 Guid, FActorChannel::FObjectState& State)
                {
                    EXPECT_EQ(State.GUID.Value, Guid);
                    EXPECT_EQ(Channel.FindObject(FNetworkGUID(Guid)), &State);
                    Guids.push_back(Guid);
                });
            return Guids;
        };
        std::vector<uint32> Expected = {SubGuids[0], SubGuids[1], SubGuids[2], Case.ActorGuid};
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(Walked(), Expected);

        // The actor's state removed: gone from every look-up, and made fresh when asked for again.
        Channel.RemoveObject(ActorGuid);
        EXPECT_EQ(Channel.FindObject(ActorGuid), nullptr);
        Expected.erase(std::find(Expected.begin(), Expected.end(), Case.ActorGuid));
        EXPECT_EQ(Walked(), Expected);
        FActorChannel::FObjectState& Again = Channel.FindOrAddActorState(true);
        EXPECT_FALSE(Again.bSentInitial);
        EXPECT_FALSE(Again.bCreatedHere);
        ASSERT_TRUE(Again.Replicator.has_value());
        EXPECT_EQ(Again.Replicator->GetObject(), Actor);
        Expected.push_back(Case.ActorGuid);
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(Walked(), Expected);

        // A sub-object removed leaves the actor's state as it is.
        Channel.RemoveObject(FNetworkGUID(SubGuids[1]));
        EXPECT_EQ(Channel.FindObject(FNetworkGUID(SubGuids[1])), nullptr);
        EXPECT_EQ(Channel.FindObject(ActorGuid), &Again);
        Expected.erase(std::find(Expected.begin(), Expected.end(), SubGuids[1]));
        EXPECT_EQ(Walked(), Expected);
    }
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
