/*
 * Checks which server actors get a copy on a client, when that copy goes away and how often the
 * driver considers an actor. Each test starts a session of one server and its clients, sets
 * relevancy, dormancy or frequency on the server's actor, ticks, and asks FindClientCopy what a
 * client holds; null means no copy. Absences are checked after a fixed number of frames, arrivals
 * are mostly waited for with a limit.
 */
#include "Engine/ActorChannel.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "NetTestTypes.h"

#include <gtest/gtest.h>

namespace
{
ANetTestActor* SpawnAt(FNetTestSession& Session, const FVector& Location)
{
    return Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), Location, FRotator::ZeroRotator);
}

// Gives client 0 a pawn at the origin, so that distances count from there.
ANetTestPawn* GivePawn(FNetTestSession& Session)
{
    ANetTestPawn* Pawn = Session.Server()->SpawnActor<ANetTestPawn>(ANetTestPawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    Session.ServerControllerOf(0)->Possess(Pawn);
    Session.TickUntil([&] { return Session.FindClientCopy(0, Pawn) != nullptr; });
    return Pawn;
}
}

TEST(NetRelevancy, ActorsBeyondTheCullDistanceOfThePawnAreNotSent)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    GivePawn(Session);
    ANetTestActor* Far = SpawnAt(Session, FVector(1000, 0, 0));
    // Distances are compared squared: 1000 units off gives 1000000, which is more than 250000, so
    // the actor is out of range.
    Far->NetCullDistanceSquared = 500.0f * 500.0f;
    // A control with the same place and cull distance; its arrival shows that ten frames were
    // enough and that distance kept the other back.
    ANetTestActor* FarButAlways = SpawnAt(Session, FVector(1000, 0, 0));
    FarButAlways->NetCullDistanceSquared = 500.0f * 500.0f;
    FarButAlways->bAlwaysRelevant = true;
    Session.Tick(10);
    EXPECT_EQ(Session.FindClientCopy(0, Far), nullptr);
    EXPECT_NE(Session.FindClientCopy(0, FarButAlways), nullptr);

    // Coming near opens its channel; going away closes it after the grace time.
    Far->SetActorLocation(FVector(100, 0, 0));
    ANetTestActor* Copy = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] { return (Copy = Session.FindClientCopy(0, Far)) != nullptr; }, 30));
    // The copy should be destroyed during the coming ticks, which a raw pointer could not tell.
    TWeakObjectPtr<ANetTestActor> WeakCopy(Copy);
    Far->SetActorLocation(FVector(2000, 0, 0));
    const float Grace = Session.ServerDriver()->RelevantTimeout;
    // Seconds divided by seconds per frame gives frames, halved to stay inside the grace time: 3
    // seconds at 30 frames a second would give 45 ticks.
    Session.Tick(static_cast<int32>(Grace / Session.GetDeltaSeconds() * 0.5f));
    EXPECT_TRUE(WeakCopy.IsValid() && !WeakCopy->IsActorBeingDestroyed());
    ASSERT_TRUE(Session.TickUntil([&] { return !WeakCopy.IsValid() || WeakCopy->IsActorBeingDestroyed(); },
                                  static_cast<int32>(Grace / Session.GetDeltaSeconds()) + 30));
    // And it comes back when near again, with its current state.
    Far->Health = 77;
    Far->SetActorLocation(FVector(10, 0, 0));
    ASSERT_TRUE(Session.TickUntil([&] { return (Copy = Session.FindClientCopy(0, Far)) != nullptr; }, 30));
    EXPECT_EQ(Copy->Health, 77);
}

TEST(NetRelevancy, OwnershipHiddennessAndOwnerRelevancyDecide)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    APlayerController* OwnerPC = Session.ServerControllerOf(0);

    FActorSpawnParameters OwnedParams;
    OwnedParams.Owner = OwnerPC;
    ANetTestActor* OwnerOnly = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, OwnedParams);
    OwnerOnly->bOnlyRelevantToOwner = true;
    ANetTestActor* Hidden = SpawnAt(Session, FVector::ZeroVector);
    Hidden->SetActorHiddenInGame(true);
    // Follows its owner, which only its owner sees.
    FActorSpawnParameters FollowParams;
    FollowParams.Owner = OwnerOnly;
    ANetTestActor* Follower = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, FollowParams);
    // The follower has no owner-only switch of its own; client 1 misses it only because the
    // question is passed on to OwnerOnly.
    Follower->bNetUseOwnerRelevancy = true;
    // An absence can't be waited for, but the copies client 0 does get show that this time
    // sufficed.
    Session.Tick(10);

    EXPECT_NE(Session.FindClientCopy(0, OwnerOnly), nullptr);
    EXPECT_EQ(Session.FindClientCopy(1, OwnerOnly), nullptr);
    EXPECT_EQ(Session.FindClientCopy(0, Hidden), nullptr);
    EXPECT_EQ(Session.FindClientCopy(1, Hidden), nullptr);
    EXPECT_NE(Session.FindClientCopy(0, Follower), nullptr);
    EXPECT_EQ(Session.FindClientCopy(1, Follower), nullptr);
}

TEST(NetRelevancy, DormantActorsSendOnlyWhenFlushedOrWoken)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnAt(Session, FVector::ZeroVector);
    Actor->SetNetDormancy(DORM_DormantAll);
    Actor->Health = 1;
    ANetTestActor* Copy = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] { return (Copy = Session.FindClientCopy(0, Actor)) != nullptr; }));
    EXPECT_EQ(Copy->Health, 1);

    Actor->Health = 2;
    Session.Tick(20);
    EXPECT_EQ(Copy->Health, 1);

    // A flush lets out the 2 that was held back but leaves the actor dormant, so the 3 written
    // afterwards stays behind.
    Actor->FlushNetDormancy();
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->Health == 2; }, 30));
    Actor->Health = 3;
    Session.Tick(20);
    EXPECT_EQ(Copy->Health, 2);

    // Waking sends the held 3, and from then on plain writes such as the 4 go out without a flush.
    Actor->SetNetDormancy(DORM_Awake);
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->Health == 3; }, 30));
    Actor->Health = 4;
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->Health == 4; }, 30));
}

TEST(NetRelevancy, UpdateFrequencyLimitsHowOftenAnActorIsConsidered)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Actor = SpawnAt(Session, FVector::ZeroVector);
    Actor->NetUpdateFrequency = 2.0f;
    ANetTestActor* Copy = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] { return (Copy = Session.FindClientCopy(0, Actor)) != nullptr; }));
    const int32 Before = Actor->PreReplicationCount;
    Session.Tick(30);  // one second of world time
    const int32 InOneSecond = Actor->PreReplicationCount - Before;
    // Two updates a second should give about 2; one either way allows for where the window falls.
    EXPECT_GE(InOneSecond, 1);
    EXPECT_LE(InOneSecond, 3);

    // Considered at the next flush after ForceNetUpdate, not half a second later.
    Session.Tick(1);
    Actor->Health = 9;
    Actor->ForceNetUpdate();
    // Read between the call and the tick, so the rise of one must come from the very next frame;
    // the ordinary wait is about 15 frames.
    const int32 Forced = Actor->PreReplicationCount;
    Session.Tick(1);
    EXPECT_EQ(Actor->PreReplicationCount, Forced + 1);
    Session.Tick(2);
    EXPECT_EQ(Copy->Health, 9);
}

TEST(NetRelevancy, ActorsSpawnedWhileTheDriverAsksForReplicationAreSentNextTime)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Spawner = SpawnAt(Session, FVector::ZeroVector);
    Spawner->SpawnInPreReplication = 64;
    Session.Tick(3);
    int32 Copies = 0;
    ASSERT_TRUE(Session.TickUntil([&] {
        // The condition is evaluated repeatedly, so the count starts over; otherwise copies found
        // earlier would be added again.
        Copies = 0;
        for (AActor* Actor : Session.Server()->PersistentLevel->Actors)
        {
            if (Cast<ANetTestActor>(Actor) && Session.FindClientCopy(0, Actor)) ++Copies;
        }
        // The spawner itself plus its 64 make 65.
        return Copies == 65;
    }, 30));
}
