// Channels the server must find without looking over every channel each frame: those of actors
// gone without the world telling the driver, and those of actors that left a pawn's range.
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "NetTestTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
ANetTestActor* Spawn(FNetTestSession& Session, const FVector& Location)
{
    return Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), Location, FRotator::ZeroRotator);
}

bool CopyGone(const TWeakObjectPtr<ANetTestActor>& Copy)
{
    return !Copy.IsValid() || Copy->IsActorBeingDestroyed();
}
}

// An actor marked as garbage stays in its level until a collection; another one marked while it
// lingers still has its channel closed on the next frames.
TEST(NetChannelUpkeep, EachActorGoneUntoldClosesItsChannelWhileAnotherLingers)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Kept = Spawn(Session, FVector(10, 0, 0));
    ANetTestActor* First = Spawn(Session, FVector(20, 0, 0));
    ANetTestActor* Second = Spawn(Session, FVector(30, 0, 0));
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Kept) && Session.FindClientCopy(0, First) && Session.FindClientCopy(0, Second); }));
    Session.Tick(5);
    UNetConnection* Connection = Session.ServerDriver()->ClientConnections[0];
    const int32 ChannelsBefore = Connection->GetNumChannels();
    const TWeakObjectPtr<ANetTestActor> FirstCopy(Session.FindClientCopy(0, First));
    const TWeakObjectPtr<ANetTestActor> SecondCopy(Session.FindClientCopy(0, Second));

    First->MarkAsGarbage();
    ASSERT_TRUE(Session.TickUntil([&] { return CopyGone(FirstCopy); }, 60));
    EXPECT_EQ(Connection->GetNumChannels(), ChannelsBefore - 1);
    // The first still lingers in its level (no collection ran).
    Session.Tick(5);
    Second->MarkAsGarbage();
    ASSERT_TRUE(Session.TickUntil([&] { return CopyGone(SecondCopy); }, 60));
    EXPECT_EQ(Connection->GetNumChannels(), ChannelsBefore - 2);
    EXPECT_NE(Session.FindClientCopy(0, Kept), nullptr);
}

// A connection with a pawn and many channels (always relevant actors) among few actors culled by
// distance: those that leave the pawn's range close their channels after the timeout, with the
// grid as with the scan of every actor, and the rest stay.
TEST(NetChannelUpkeep, ActorsLeavingThePawnsRangeCloseAmongManyChannels)
{
    for (const bool bGrid : {true, false})
    {
        SCOPED_TRACE(bGrid ? "grid" : "scan");
        FNetTestSession Session;
        ASSERT_TRUE(Session.IsReady());
        UNetDriver* Driver = Session.ServerDriver();
        Driver->bUseRelevancyGrid = bGrid;
        Driver->MaxClientRate = 0.0f;
        Driver->RelevantTimeout = 0.2f;
        ANetTestPawn* Pawn = Session.Server()->SpawnActor<ANetTestPawn>(ANetTestPawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Session.ServerControllerOf(0)->Possess(Pawn);
        std::vector<ANetTestActor*> Everywhere;
        for (int32 Index = 0; Index < 30; ++Index)
        {
            ANetTestActor* Actor = Spawn(Session, FVector(100.0 * Index, 0, 0));
            Actor->bAlwaysRelevant = true;
            Everywhere.push_back(Actor);
        }
        std::vector<ANetTestActor*> Near;
        for (int32 Index = 0; Index < 3; ++Index)
        {
            ANetTestActor* Actor = Spawn(Session, FVector(300.0 + 100.0 * Index, 0, 0));
            Actor->NetCullDistanceSquared = 1000.0f * 1000.0f;
            Near.push_back(Actor);
        }
        ASSERT_TRUE(Session.TickUntil(
            [&]
            {
                for (ANetTestActor* Actor : Near)
                {
                    if (!Session.FindClientCopy(0, Actor)) return false;
                }
                return Session.FindClientCopy(0, Everywhere.back()) != nullptr;
            }));
        Session.Tick(5);
        UNetConnection* Connection = Driver->ClientConnections[0];
        const int32 ChannelsBefore = Connection->GetNumChannels();
        ASSERT_GT(ChannelsBefore, 30);
        std::vector<TWeakObjectPtr<ANetTestActor>> NearCopies;
        for (ANetTestActor* Actor : Near) NearCopies.emplace_back(Session.FindClientCopy(0, Actor));

        // Two leave, one stays.
        Near[0]->SetActorLocation(FVector(50000, 0, 0));
        Near[1]->SetActorLocation(FVector(0, -60000, 0));
        ASSERT_TRUE(Session.TickUntil([&] { return CopyGone(NearCopies[0]) && CopyGone(NearCopies[1]); }, 120));
        Session.Tick(20);
        EXPECT_FALSE(CopyGone(NearCopies[2]));
        EXPECT_EQ(Connection->GetNumChannels(), ChannelsBefore - 2);
        for (ANetTestActor* Actor : Everywhere) EXPECT_NE(Session.FindClientCopy(0, Actor), nullptr);
    }
}
