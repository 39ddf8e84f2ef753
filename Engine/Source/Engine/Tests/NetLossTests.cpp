// Property updates sent unreliable under packet loss: the client ends with the server's latest
// state, for fewer bytes than the reliable path, and never goes back to an older value.

#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Net/NetPacketConnection.h"
#include "NetTestTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct FLossRun
{
    int64 BytesSent = 0;
    int64 ReliableResends = 0;
    int64 UnreliableUpdates = 0;
    int64 PropertiesResent = 0;
    // Unreliable updates known lost.
    int64 UpdatesLost = 0;
    bool bConverged = false;
    // Frames after the last change until the client had it all.
    int32 SettleFrames = 0;
    // The client saw a Health below one it had seen already.
    bool bWentBack = false;
};

// Spawns a row of actors, changes them for a while under the filter, then waits for the client to
// have the server's latest values of all of them.
FLossRun RunUnderLoss(FLoopbackNetwork::FFilter Filter, bool bUnreliable, int32 NumActors = 40, int32 ChangeFrames = 90)
{
    FLossRun Run;
    FNetTestSession Session;
    EXPECT_TRUE(Session.IsReady());
    UNetDriver* Driver = Session.ServerDriver();
    Driver->bUnreliablePropertyUpdates = bUnreliable;
    TArray<ANetTestActor*> Actors;
    for (int32 Index = 0; Index < NumActors; ++Index)
    {
        Actors.Add(Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector(100.0 * Index, 0, 0), FRotator::ZeroRotator));
    }
    auto AllArrived = [&]
    {
        for (ANetTestActor* Actor : Actors)
        {
            if (!Session.FindClientCopy(0, Actor)) return false;
        }
        return true;
    };
    EXPECT_TRUE(Session.TickUntil(AllArrived, 300));

    UNetConnection* Connection = Driver->ClientConnections[0];
    const FNetConnectionStats Before = Connection->GetPacketConnection()->GetStats();
    const int64 UnreliableBefore = Driver->UnreliableUpdatesSent;
    const int64 ResentBefore = Driver->PropertiesResent;
    Session.Network().SetFilter(std::move(Filter));
    std::vector<int32> Seen(static_cast<size_t>(NumActors), 0);
    auto Watch = [&]
    {
        for (int32 Index = 0; Index < NumActors; ++Index)
        {
            const ANetTestActor* Copy = Session.FindClientCopy(0, Actors[Index]);
            if (!Copy) continue;
            Run.bWentBack |= Copy->Health < Seen[static_cast<size_t>(Index)];
            Seen[static_cast<size_t>(Index)] = std::max(Seen[static_cast<size_t>(Index)], Copy->Health);
        }
    };
    for (int32 Frame = 0; Frame < ChangeFrames; ++Frame)
    {
        for (int32 Index = 0; Index < NumActors; ++Index)
        {
            // Health only grows; each actor's Speed changes once, each on a frame of its own, so
            // a lost update of it is never made good by a later change.
            Actors[Index]->Health = 1000 + Frame * 3 + Index % 3;
            if (Frame == Index * ChangeFrames / NumActors) Actors[Index]->Speed = static_cast<float>(Frame + 1);
        }
        Session.Tick(1);
        Watch();
    }
    auto Converged = [&]
    {
        for (ANetTestActor* Actor : Actors)
        {
            const ANetTestActor* Copy = Session.FindClientCopy(0, Actor);
            if (!Copy || Copy->Health != Actor->Health || Copy->Speed != Actor->Speed) return false;
        }
        return true;
    };
    Run.bConverged = Session.TickUntil(
        [&]
        {
            Watch();
            ++Run.SettleFrames;
            return Converged();
        },
        900);
    const FNetConnectionStats& After = Connection->GetPacketConnection()->GetStats();
    Run.BytesSent = After.BytesSent - Before.BytesSent;
    Run.ReliableResends = After.ReliableResends - Before.ReliableResends;
    Run.UnreliableUpdates = Driver->UnreliableUpdatesSent - UnreliableBefore;
    Run.PropertiesResent = Driver->PropertiesResent - ResentBefore;
    Run.UpdatesLost = After.NoticedBunchesLost - Before.NoticedBunchesLost;
    return Run;
}
}

TEST(NetLoss, TheClientEndsWithTheLatestStateAndNeverGoesBack)
{
    struct FCase
    {
        const char* Name;
        FLoopbackNetwork::FFilter Filter;
        bool bLossy;
    };
    const FCase Cases[] = {
        {"no loss", nullptr, false},
        {"1% lost", FLoopbackNetwork::DropRandomly(0.01, 21), true},
        {"5% lost", FLoopbackNetwork::DropRandomly(0.05, 22), true},
        {"20% lost in bursts", FLoopbackNetwork::Combine({FLoopbackNetwork::DropRandomly(0.15, 23), FLoopbackNetwork::DropRange(300, 40)}), true},
        {"lost, delayed and duplicated",
         FLoopbackNetwork::Combine({FLoopbackNetwork::DropRandomly(0.05, 24), FLoopbackNetwork::DelayRandomly(0.1, 25),
                                    FLoopbackNetwork::DuplicateEveryNth(9)}),
         true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const FLossRun Run = RunUnderLoss(Case.Filter, /*bUnreliable*/ true);
        EXPECT_TRUE(Run.bConverged);
        EXPECT_FALSE(Run.bWentBack) << "an older update never wins over a newer one";
        EXPECT_GT(Run.UnreliableUpdates, 1000);
        if (Case.bLossy)
        {
            EXPECT_GT(Run.UpdatesLost, 0);
        }
        else
        {
            EXPECT_EQ(Run.UpdatesLost, 0);
            EXPECT_EQ(Run.PropertiesResent, 0);
            EXPECT_EQ(Run.ReliableResends, 0);
        }
    }
}

TEST(NetLoss, UnderLossUnreliableUpdatesCostLessThanReliableOnes)
{
    for (const double Loss : {0.05, 0.2})
    {
        SCOPED_TRACE(Loss);
        const FLossRun Reliable = RunUnderLoss(FLoopbackNetwork::DropRandomly(Loss, 31), /*bUnreliable*/ false);
        const FLossRun Unreliable = RunUnderLoss(FLoopbackNetwork::DropRandomly(Loss, 31), /*bUnreliable*/ true);
        ASSERT_TRUE(Reliable.bConverged);
        ASSERT_TRUE(Unreliable.bConverged);
        EXPECT_EQ(Reliable.UnreliableUpdates, 0);
        EXPECT_GT(Reliable.ReliableResends, 100) << "the reliable path sends old bytes again";
        EXPECT_GT(Unreliable.PropertiesResent, 0) << "what a lost update carried went again";
        // Lost values that a later update replaced are never sent again.
        EXPECT_LT(Unreliable.ReliableResends + Unreliable.PropertiesResent, Reliable.ReliableResends / 4);
        EXPECT_LT(Unreliable.BytesSent, Reliable.BytesSent * 9 / 10);
        EXPECT_FALSE(Unreliable.bWentBack);
    }
}

TEST(NetLoss, OpensClosesAndReliableCallsStayReliable)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    Session.Network().SetFilter(FLoopbackNetwork::DropRandomly(0.2, 41));
    FActorSpawnParameters Params;
    Params.Owner = Session.ServerControllerOf(0);
    TArray<ANetTestActor*> Actors;
    for (int32 Index = 0; Index < 20; ++Index)
    {
        Actors.Add(Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), FVector(50.0 * Index, 0, 0), FRotator::ZeroRotator, Params));
    }
    ASSERT_TRUE(Session.TickUntil(
        [&]
        {
            for (ANetTestActor* Actor : Actors)
            {
                if (!Session.FindClientCopy(0, Actor)) return false;
            }
            return true;
        },
        600));
    for (int32 Index = 0; Index < 20; ++Index)
    {
        Actors[Index]->Health = Index;
        Actors[Index]->ClientNote(Index);
    }
    ANetTestActor* Doomed = Actors[3];
    const TWeakObjectPtr<ANetTestActor> DoomedCopy = Session.FindClientCopy(0, Doomed);
    ASSERT_TRUE(DoomedCopy.IsValid());
    Session.Tick(2);
    Doomed->Destroy();
    ASSERT_TRUE(Session.TickUntil([&] { return !DoomedCopy.IsValid() || DoomedCopy->IsActorBeingDestroyed(); }, 600));
    for (int32 Index = 0; Index < 20; ++Index)
    {
        if (Index == 3) continue;
        ANetTestActor* Copy = Session.FindClientCopy(0, Actors[Index]);
        ASSERT_NE(Copy, nullptr);
        ASSERT_TRUE(Session.TickUntil([&] { return Copy->ClientReceived.Num() == 1 && Copy->Health == Index; }, 300)) << Index;
        EXPECT_EQ(Copy->ClientReceived, (TArray<int32>{Index}));
    }
    // A change made once the calls are through goes unreliable, and arrives all the same.
    EXPECT_EQ(Session.ServerDriver()->UnreliableUpdatesSent, 0) << "updates wait behind the reliable calls of their channel";
    for (ANetTestActor* Actor : Actors) Actor->Health += 100;
    ASSERT_TRUE(Session.TickUntil(
        [&]
        {
            for (int32 Index = 0; Index < 20; ++Index)
            {
                if (Index != 3 && Session.FindClientCopy(0, Actors[Index])->Health != Index + 100) return false;
            }
            return true;
        },
        600));
    EXPECT_GE(Session.ServerDriver()->UnreliableUpdatesSent, 19);
}
