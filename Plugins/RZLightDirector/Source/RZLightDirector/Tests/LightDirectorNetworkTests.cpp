// The light director on clients of a listen server: each machine's director follows its own
// player's pawn as the server gives that player other pawns.

#include "Components/LD_TrackingSourceComponent.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/PlayerController.h"
#include "RZ_LightDirector.h"

#include <gtest/gtest.h>

namespace
{
ARZ_LightDirector* SpawnDirector(UWorld* World)
{
    return World->SpawnActor<ARZ_LightDirector>(ARZ_LightDirector::StaticClass(), FTransform());
}

APawn* SpawnPawnAt(FNetTestSession& Session, const FVector& Location)
{
    return Session.Server()->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), Location, FRotator::ZeroRotator);
}

// The client's copy of the pawn its controller has on the server, once that copy is the client
// controller's pawn there.
bool ClientHasItsServerPawn(FNetTestSession& Session, int32 ClientIndex)
{
    APawn* OnServer = Session.ServerControllerOf(ClientIndex)->GetPawn();
    APawn* OnClient = Session.ClientController(ClientIndex)->GetPawn();
    if (!OnServer) return OnClient == nullptr;
    return OnClient && OnClient == Session.FindClientCopy(ClientIndex, OnServer);
}
}

TEST(LightDirectorNetwork, EachClientsDirectorFollowsThePawnsTheServerGivesItsPlayer)
{
    int32 TargetChanges = 0;
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    ASSERT_TRUE(Session.TickUntil([&] { return ClientHasItsServerPawn(Session, 0) && ClientHasItsServerPawn(Session, 1); }, 120));

    ARZ_LightDirector* Directors[2] = {SpawnDirector(Session.Client(0)), SpawnDirector(Session.Client(1))};
    for (int32 Index = 0; Index < 2; ++Index)
    {
        ASSERT_NE(Directors[Index], nullptr);
        Directors[Index]->RegisterPlayerController(Session.ClientController(Index));
        EXPECT_EQ(Directors[Index]->GetTrackingSource()->TrackingTarget.Get(), Session.ClientController(Index)->GetPawn()) << Index;
    }
    Directors[0]->GetTrackingSource()->OnTrackingTargetChanged.AddLambda([&] { ++TargetChanges; });

    // The server gives the first player a new pawn: only that player's director moves to it.
    APawn* Other = Session.ClientController(1)->GetPawn();
    APawn* NewPawn = SpawnPawnAt(Session, FVector(300, 40, 0));
    Session.ServerControllerOf(0)->Possess(NewPawn);
    ASSERT_TRUE(Session.TickUntil([&] { return ClientHasItsServerPawn(Session, 0); }, 120));
    APawn* NewCopy = Session.FindClientCopy(0, NewPawn);
    ASSERT_NE(NewCopy, nullptr);
    EXPECT_EQ(Directors[0]->GetTrackingSource()->TrackingTarget.Get(), NewCopy);
    EXPECT_EQ(TargetChanges, 1);
    EXPECT_EQ(Directors[1]->GetTrackingSource()->TrackingTarget.Get(), Other);
    Session.Tick(2);
    FVector Tracked;
    ASSERT_TRUE(Directors[0]->GetTrackingSource()->TryGetTrackedLocation(Tracked));
    EXPECT_TRUE(Tracked.Equals(FVector(300, 40, 0))) << TCHAR_TO_UTF8(*Tracked.ToString());

    // Losing the pawn clears the explicit target.
    Session.ServerControllerOf(0)->UnPossess();
    ASSERT_TRUE(Session.TickUntil([&] { return Session.ClientController(0)->GetPawn() == nullptr; }, 120));
    EXPECT_FALSE(Directors[0]->GetTrackingSource()->HasExplicitTarget());
    EXPECT_EQ(TargetChanges, 2);

    // Once unregistered, the director no longer hears the controller.
    Directors[0]->UnregisterPlayerController(Session.ClientController(0));
    Session.ServerControllerOf(0)->Possess(NewPawn);
    ASSERT_TRUE(Session.TickUntil([&] { return ClientHasItsServerPawn(Session, 0) && Session.ClientController(0)->GetPawn(); }, 120));
    EXPECT_FALSE(Directors[0]->GetTrackingSource()->HasExplicitTarget());
    EXPECT_EQ(TargetChanges, 2);
}
