// Changes are found once a frame for all connections; each connection still gets every change of
// what it replicates, whoever else it is shared with and whenever it joined.

#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "NetTestTypes.h"

#include <gtest/gtest.h>

TEST(NetSharedChanges, EveryClientGetsEachChangeOfTheActorAndItsComponents)
{
    FNetTestSession Session({.NumClients = 3});
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_TRUE(Session.TickUntil([&] {
        for (int32 Client = 0; Client < 3; ++Client)
        {
            if (!Session.FindClientCopy(Client, Actor)) return false;
        }
        return true;
    }));
    for (int32 Round = 1; Round <= 6; ++Round)
    {
        SCOPED_TRACE(Round);
        // Idle frames between changes, then a change of the actor or of its component.
        Session.Tick(3);
        if (Round % 2) Actor->Health = 100 + Round;
        else Actor->Part->Level = Round;
        ASSERT_TRUE(Session.TickUntil([&] {
            for (int32 Client = 0; Client < 3; ++Client)
            {
                const ANetTestActor* Copy = Session.FindClientCopy(Client, Actor);
                if (Round % 2 ? Copy->Health != 100 + Round : Copy->Part->Level != Round) return false;
            }
            return true;
        }, 30));
    }
    // A value that changes and changes back between sends still ends where the server is.
    Actor->Health = 1;
    Session.Tick(1);
    Actor->Health = 2;
    Session.Tick(1);
    Actor->Health = 1;
    Session.Tick(5);
    for (int32 Client = 0; Client < 3; ++Client) EXPECT_EQ(Session.FindClientCopy(Client, Actor)->Health, 1);

    // A client that joins after many idle frames gets the state as it stands.
    Session.Tick(20);
    const int32 Late = Session.AddClient(TEXT("?Name=Late"));
    ASSERT_NE(Late, INDEX_NONE);
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(Late, Actor) != nullptr; }));
    Session.Tick(2);
    EXPECT_EQ(Session.FindClientCopy(Late, Actor)->Health, 1);
    EXPECT_EQ(Session.FindClientCopy(Late, Actor)->Part->Level, 6);
}

TEST(NetSharedChanges, ADormantActorEveryClientHasIsPassedByUntilFlushed)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    Actor->SetNetDormancy(DORM_DormantAll);
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Actor) && Session.FindClientCopy(1, Actor); }));
    Session.Tick(3);
    // Asleep: not even prepared for replication any more.
    const int32 Prepared = Actor->PreReplicationCount;
    Actor->Health = 5;
    Session.Tick(10);
    EXPECT_EQ(Actor->PreReplicationCount, Prepared);
    EXPECT_NE(Session.FindClientCopy(0, Actor)->Health, 5);

    // A flush wakes it, the change goes to both, and it sleeps again.
    Actor->FlushNetDormancy();
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Actor)->Health == 5 && Session.FindClientCopy(1, Actor)->Health == 5; }, 30));
    Session.Tick(3);
    const int32 AfterFlush = Actor->PreReplicationCount;
    Session.Tick(10);
    EXPECT_EQ(Actor->PreReplicationCount, AfterFlush);

    // A client that joins later gets it all the same.
    const int32 Late = Session.AddClient(TEXT("?Name=Late"));
    ASSERT_NE(Late, INDEX_NONE);
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(Late, Actor) != nullptr; }));
    Session.Tick(2);
    EXPECT_EQ(Session.FindClientCopy(Late, Actor)->Health, 5);
}
