// A client's share of the server's sends: a rate in bytes per second, filled by priority.

#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Net/NetPacketConnection.h"
#include "NetTestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
TArray<ANetTestActor*> SpawnRow(FNetTestSession& Session, int32 Count, double Spacing)
{
    TArray<ANetTestActor*> Actors;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        Actors.Add(Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector(Spacing * (Index + 1), 0, 0),
                                                                FRotator::ZeroRotator));
    }
    return Actors;
}
}

TEST(NetBandwidth, EachFrameSendsAboutItsShareOfTheClientsRateAndEverythingArrives)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    UNetDriver* Driver = Session.ServerDriver();
    Driver->MaxClientRate = 30.0f * 1500.0f;  // about 1,500 bytes a frame at 30 frames a second
    const TArray<ANetTestActor*> Actors = SpawnRow(Session, 120, 100.0);
    int32 Frames = 0;
    const bool bAll = Session.TickUntil(
        [&]
        {
            ++Frames;
            for (ANetTestActor* Actor : Actors)
            {
                if (!Session.FindClientCopy(0, Actor)) return false;
            }
            return true;
        },
        600);
    ASSERT_TRUE(bAll);
    // Not all at once: the row took many frames.
    EXPECT_GT(Frames, 10);
    // A change to every actor goes out over frames, none of which sends much more than its share.
    for (ANetTestActor* Actor : Actors) Actor->Health = 7;
    int64 LargestFrame = 0;
    for (int32 Frame = 0; Frame < 40; ++Frame)
    {
        Session.Tick(1);
        LargestFrame = std::max(LargestFrame, (Driver->LastFlushBits + 7) / 8);
    }
    EXPECT_LE(LargestFrame, 1500 + 400);
    for (ANetTestActor* Actor : Actors) EXPECT_EQ(Session.FindClientCopy(0, Actor)->Health, 7);
}

TEST(NetBandwidth, TheNearestActorsGoFirst)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestPawn* Pawn = Session.Server()->SpawnActor<ANetTestPawn>(ANetTestPawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    Session.ServerControllerOf(0)->Possess(Pawn);
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Pawn) != nullptr; }));
    Session.ServerDriver()->MaxClientRate = 30.0f * 600.0f;
    // Spawned far to near (all within the cull distance): the near ones are sent first all the same.
    TArray<ANetTestActor*> Actors;
    for (int32 Index = 20; Index > 0; --Index)
    {
        Actors.Add(Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector(Index * 700.0, 0, 0), FRotator::ZeroRotator));
    }
    ANetTestActor* Nearest = Actors.Last();
    ANetTestActor* Farthest = Actors[0];
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Nearest) != nullptr; }, 300));
    EXPECT_EQ(Session.FindClientCopy(0, Farthest), nullptr);
    EXPECT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Farthest) != nullptr; }, 600));
}
