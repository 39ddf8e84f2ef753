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
#include <set>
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

namespace
{
// Every joined connection's state records agree with its channels: each open channel of an actor
// sits in the record of its actor's slot, under its actor's GUID, and every record that names a
// channel names one the connection finds by that GUID. No two live actors share a slot.
void ExpectRecordsMatchChannels(UNetDriver& Driver, const TCHAR* Step)
{
    SCOPED_TRACE(Step);
    for (UNetConnection* Connection : Driver.ClientConnections)
    {
        if (!Connection || Connection->IsClosed()) continue;
        int32 NumChannels = 0;
        std::set<int32> Slots;
        for (FActorChannel* Channel : Connection->GetChannels())
        {
            ++NumChannels;
            AActor* Actor = Channel->GetActor();
            ASSERT_NE(Actor, nullptr);
            const int32 Slot = Driver.FindActorSlot(Actor);
            ASSERT_NE(Slot, INDEX_NONE) << *Actor->GetName();
            EXPECT_TRUE(Slots.insert(Slot).second) << "two actors in slot " << Slot;
            const FActorChannelState* Record = Connection->FindChannelState(Slot);
            ASSERT_NE(Record, nullptr) << *Actor->GetName();
            EXPECT_EQ(Record->Channel, Channel) << *Actor->GetName();
            EXPECT_EQ(Record->ActorGuid, Channel->GetActorGUID().Value);
            EXPECT_EQ(&Channel->GetState(), Record) << "the channel writes another record than the walk reads";
            EXPECT_EQ(Connection->FindChannelStateFor(Slot, Driver.GetGUID(Actor).Value), Record);
        }
        int32 NumRecords = 0;
        for (int32 Slot = 0; Slot < Connection->GetNumChannelStates(); ++Slot)
        {
            const FActorChannelState* Record = Connection->FindChannelState(Slot);
            ASSERT_NE(Record, nullptr);
            if (!Record->Channel) continue;
            ++NumRecords;
            EXPECT_EQ(Connection->FindActorChannel(FNetworkGUID(Record->ActorGuid)), Record->Channel) << "slot " << Slot;
        }
        EXPECT_EQ(NumRecords, NumChannels) << "a record left behind by a closed channel, or a channel without one";
    }
}
}

TEST(NetChannelState, TheConnectionsStateRecordsFollowTheirChannelsAsActorsAndConnectionsComeAndGo)
{
    FNetTestSession Session(FNetTestSession::FParams{.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    UNetDriver* Driver = Session.ServerDriver();
    Driver->RelevantTimeout = 0.1f;
    std::vector<ANetTestActor*> Actors;
    auto Spawn = [&](int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Actors.push_back(Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator));
        }
    };
    auto EveryClientHas = [&](const ANetTestActor* Actor)
    {
        for (int32 Client = 0; Client < Session.NumClients(); ++Client)
        {
            const APlayerController* Controller = Session.ServerControllerOf(Client);
            const UNetConnection* Connection = Controller ? Controller->GetNetConnection() : nullptr;
            if (!Connection || Connection->IsClosed()) continue;
            if (!Session.FindClientCopy(Client, Actor)) return false;
        }
        return true;
    };
    auto ChannelsTo = [&](const AActor* Actor)
    {
        int32 Count = 0;
        for (UNetConnection* Connection : Driver->ClientConnections)
        {
            if (Connection && !Connection->IsClosed() && Connection->FindActorChannel(Actor)) ++Count;
        }
        return Count;
    };
    struct FStep
    {
        const TCHAR* Name;
        TFunction<void()> Do;
        TFunction<bool()> Done;
    };
    std::vector<int32> GoneSlots;
    const std::vector<FStep> Steps = {
        {TEXT("channels opened"), [&] { Spawn(12); }, [&] { return EveryClientHas(Actors.back()); }},
        {TEXT("actors destroyed"),
         [&]
         {
             for (int32 Index : {1, 4, 5, 9})
             {
                 GoneSlots.push_back(Driver->FindActorSlot(Actors[Index]));
                 Actors[Index]->Destroy();
                 Actors[Index] = nullptr;
             }
         },
         [] { return true; }},
        {TEXT("their slots reused"), [&] { Spawn(6); }, [&] { return EveryClientHas(Actors.back()); }},
        {TEXT("channels closed by relevancy"),
         [&]
         {
             Actors[2]->SetActorHiddenInGame(true);
             Actors[7]->SetActorHiddenInGame(true);
         },
         [&] { return ChannelsTo(Actors[2]) == 0 && ChannelsTo(Actors[7]) == 0; }},
        {TEXT("channels opened again"),
         [&]
         {
             Actors[2]->SetActorHiddenInGame(false);
             Actors[7]->SetActorHiddenInGame(false);
         },
         [&] { return ChannelsTo(Actors[2]) == 2 && ChannelsTo(Actors[7]) == 2; }},
        {TEXT("a connection closed"), [&] { Session.ServerControllerOf(1)->GetNetConnection()->Close(); },
         [&] { return Driver->GetNumOpenClientConnections() == 1; }},
        {TEXT("actors destroyed and spawned after it"),
         [&]
         {
             Actors[0]->Destroy();
             Actors[0] = nullptr;
             Spawn(3);
         },
         [&] { return EveryClientHas(Actors.back()); }},
    };
    for (const FStep& Step : Steps)
    {
        Step.Do();
        ASSERT_TRUE(Session.TickUntil(Step.Done, 120)) << *FString(Step.Name);
        Session.Tick(2);
        ExpectRecordsMatchChannels(*Driver, Step.Name);
    }
    // The destroyed actors' slots went to the actors spawned after them.
    for (const int32 Slot : GoneSlots)
    {
        EXPECT_TRUE(std::any_of(Actors.begin(), Actors.end(), [&](const AActor* Actor) { return Actor && Driver->FindActorSlot(Actor) == Slot; }))
            << "slot " << Slot << " was not handed out again";
    }
}
