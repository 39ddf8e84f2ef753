// Movement replication: where the server moves an actor, its simulated copies follow.

#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "NetTestTypes.h"

#include <gtest/gtest.h>

namespace
{
ANetTestActor* SpawnAt(FNetTestSession& Session, const FVector& Location, bool bReplicateMovement, AActor* Owner = nullptr)
{
    FActorSpawnParameters Params;
    Params.Owner = Owner;
    ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>(ANetTestActor::StaticClass(), Location, FRotator::ZeroRotator, Params);
    Actor->SetReplicateMovement(bReplicateMovement);
    return Actor;
}
}

TEST(NetMovement, SimulatedCopiesFollowWhereTheServerMovesTheActor)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* Moving = SpawnAt(Session, FVector(100, 0, 0), true);
    ANetTestActor* Still = SpawnAt(Session, FVector(100, 0, 0), false);
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(1, Moving) && Session.FindClientCopy(1, Still); }));

    const FVector Target(250, -40, 12);
    const FRotator Facing(0, 90, 0);
    Moving->SetActorLocationAndRotation(Target, Facing);
    Still->SetActorLocationAndRotation(Target, Facing);
    for (int32 ClientIndex = 0; ClientIndex < 2; ++ClientIndex)
    {
        ANetTestActor* Copy = Session.FindClientCopy(ClientIndex, Moving);
        ASSERT_TRUE(Session.TickUntil([&] { return Copy->GetActorLocation().Equals(Target); }, 60)) << ClientIndex;
        EXPECT_TRUE(Copy->GetActorRotation().Equals(Facing));
    }
    Session.Tick(10);
    // Without movement replication a copy stays where it was made.
    EXPECT_TRUE(Session.FindClientCopy(0, Still)->GetActorLocation().Equals(FVector(100, 0, 0)));
}

TEST(NetMovement, TheOwnersAutonomousCopyIsNotMovedByTheServer)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestPawn* Pawn = Session.Server()->SpawnActor<ANetTestPawn>(ANetTestPawn::StaticClass(), FVector(0, 0, 0), FRotator::ZeroRotator);
    Pawn->SetReplicateMovement(true);
    Session.ServerControllerOf(0)->Possess(Pawn);
    ANetTestPawn* Copy = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] { return (Copy = Session.FindClientCopy(0, Pawn)) && Copy->GetLocalRole() == ROLE_AutonomousProxy; }));
    // The owner moves its own copy (it predicts); the server's position is not forced on it.
    Copy->SetActorLocation(FVector(5, 5, 5));
    Pawn->SetActorLocation(FVector(300, 0, 0));
    Session.Tick(10);
    EXPECT_TRUE(Copy->GetActorLocation().Equals(FVector(5, 5, 5)));
}
