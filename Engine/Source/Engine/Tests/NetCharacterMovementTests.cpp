// Moves over the network: the owning client predicts, the server checks and corrects, and the
// other clients see a smoothed simulated copy.

#include "CharacterMovementTestTypes.h"
#include "Engine/NetTestSession.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "Engine/NetConnection.h"
#include "GameFramework/PlayerController.h"
#include "Net/NetPacketConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double HalfHeight = 88.0;

struct FPossessedCharacter
{
    AMovementTestCharacter* Server = nullptr;
    // The owning client's copy (client 0) and another client's (client 1).
    AMovementTestCharacter* Owner = nullptr;
    AMovementTestCharacter* Other = nullptr;
};

class FNetCharacterMovementTest : public ::testing::Test
{
protected:
    FNetCharacterMovementTest() : Session({.NumClients = 2})
    {
        if (!Session.IsReady()) return;
        SetTestTerrain(*Session.Server(), [](double, double) { return 0.0; });
        for (int32 Index = 0; Index < Session.NumClients(); ++Index)
        {
            ClientTerrains.Add(SetTestTerrain(*Session.Client(Index), [](double, double) { return 0.0; }));
        }
    }

    FPossessedCharacter SpawnPossessed()
    {
        FPossessedCharacter Result;
        Result.Server = Session.Server()->SpawnActor<AMovementTestCharacter>(AMovementTestCharacter::StaticClass(),
                                                                             FVector(0.0, 0.0, HalfHeight + 2.0), FRotator::ZeroRotator);
        Session.ServerControllerOf(0)->Possess(Result.Server);
        Session.TickUntil([&] {
            Result.Owner = Session.FindClientCopy(0, Result.Server);
            Result.Other = Session.FindClientCopy(1, Result.Server);
            return Result.Owner && Result.Owner->GetLocalRole() == ROLE_AutonomousProxy && Result.Other;
        });
        Session.Tick(10);
        return Result;
    }

    // The owning client walks along Direction for Frames frames.
    void WalkOwner(AMovementTestCharacter* Owner, const FVector& Direction, int32 Frames)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            Owner->AddMovementInput(Direction);
            Session.Tick();
        }
    }

    FNetTestSession Session;
    TArray<AActor*> ClientTerrains;
};
}

TEST_F(FNetCharacterMovementTest, TheOwnersPredictedWalkMatchesTheServersWithoutCorrections)
{
    ASSERT_TRUE(Session.IsReady());
    const FPossessedCharacter Character = SpawnPossessed();
    ASSERT_NE(Character.Owner, nullptr);
    UCharacterMovementComponent* ServerMovement = Character.Server->GetCharacterMovement();
    UCharacterMovementComponent* OwnerMovement = Character.Owner->GetCharacterMovement();
    const FVector Start = Character.Server->GetActorLocation();

    WalkOwner(Character.Owner, FVector(1.0, 0.5, 0.0).GetSafeNormal(), 45);
    Character.Owner->Jump();
    WalkOwner(Character.Owner, FVector(0.0, 1.0, 0.0), 45);
    Session.Tick(20);

    // The server ran the same moves: it went where the client predicted.
    const FVector ServerLocation = Character.Server->GetActorLocation();
    EXPECT_GT((ServerLocation - Start).Size2D(), 600.0);
    EXPECT_LT((ServerLocation - Character.Owner->GetActorLocation()).Size(), std::sqrt(ServerMovement->MaxPositionErrorSquared));
    EXPECT_EQ(ServerMovement->NumCorrectionsSent, 0);
    EXPECT_EQ(OwnerMovement->NumCorrectionsReceived, 0);
    EXPECT_EQ(Character.Server->NumJumps, 1);
    EXPECT_EQ(ServerMovement->MovementMode, MOVE_Walking);
    // Every move was answered but the few still on their way.
    EXPECT_LE(OwnerMovement->SavedMoves.Num(), 3);
}

TEST_F(FNetCharacterMovementTest, ACheatingClientIsCorrectedNotBelieved)
{
    ASSERT_TRUE(Session.IsReady());
    struct FCase
    {
        const char* Label;
        // Breaks the owning client's next move.
        void (*Cheat)(AMovementTestCharacter& Owner);
    };
    const FCase Cases[] = {
        {"teleport-sized move", [](AMovementTestCharacter& Owner) { Owner.SetActorLocation(Owner.GetActorLocation() + FVector(2000.0, 0.0, 0.0)); }},
        {"flying while the server walks",
         [](AMovementTestCharacter& Owner) {
             Owner.GetCharacterMovement()->SetMovementMode(MOVE_Flying);
             Owner.GetCharacterMovement()->Velocity = FVector(0.0, 0.0, 500.0);
         }},
        {"faster than the walk speed", [](AMovementTestCharacter& Owner) { Owner.GetCharacterMovement()->MaxWalkSpeed = 3000.0f; }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        const FPossessedCharacter Character = SpawnPossessed();
        ASSERT_NE(Character.Owner, nullptr);
        UCharacterMovementComponent* ServerMovement = Character.Server->GetCharacterMovement();
        const FVector Start = Character.Server->GetActorLocation();
        Case.Cheat(*Character.Owner);
        WalkOwner(Character.Owner, FVector(1.0, 0.0, 0.0), 30);
        Session.Tick(10);

        EXPECT_GT(ServerMovement->NumCorrectionsSent, 0);
        EXPECT_GT(Character.Owner->GetCharacterMovement()->NumCorrectionsReceived, 0);
        // The server walked at its own speed on its own ground...
        const FVector ServerLocation = Character.Server->GetActorLocation();
        EXPECT_LE(ServerLocation.X - Start.X, ServerMovement->MaxWalkSpeed * 30 * Session.GetDeltaSeconds() + 1.0);
        EXPECT_NEAR(ServerLocation.Z, Start.Z, 3.0);
        EXPECT_EQ(ServerMovement->MovementMode, MOVE_Walking);
        // ... and the client was put back there.
        EXPECT_EQ(Character.Owner->GetCharacterMovement()->MovementMode, MOVE_Walking);
        if (Character.Owner->GetCharacterMovement()->MaxWalkSpeed <= ServerMovement->MaxWalkSpeed)
        {
            EXPECT_LT((Character.Owner->GetActorLocation() - ServerLocation).Size(), 3.0);
        }
        Session.ServerControllerOf(0)->UnPossess();
        Character.Server->Destroy();
        Session.Tick(5);
    }
}

TEST_F(FNetCharacterMovementTest, AClientWhoseClockRunsFastGetsNoMoreTimeThanThePassedOnTheServer)
{
    ASSERT_TRUE(Session.IsReady());
    const FPossessedCharacter Character = SpawnPossessed();
    ASSERT_NE(Character.Owner, nullptr);
    UCharacterMovementComponent* ServerMovement = Character.Server->GetCharacterMovement();
    const FVector Start = Character.Server->GetActorLocation();
    // Each frame a move claiming a tenth of a second (three times the frame), at full speed.
    const int32 Frames = 60;
    float TimeStamp = 1000.0f;
    for (int32 Frame = 0; Frame < Frames; ++Frame)
    {
        TimeStamp += 0.1f;
        Character.Owner->ServerMove(TimeStamp, FVector(1.0e6, 0.0, 0.0), Start + FVector(60.0 * (Frame + 1), 0.0, 0.0), 0, MOVE_Walking);
        Session.Tick();
    }
    Session.Tick(5);
    const double Elapsed = Frames * Session.GetDeltaSeconds();
    const double Walked = Character.Server->GetActorLocation().X - Start.X;
    // At most the walk speed over the time that passed (and the little the budget allows ahead).
    EXPECT_LE(Walked, ServerMovement->MaxWalkSpeed * (Elapsed + ServerMovement->MaxTimeAheadOfServer + ServerMovement->MaxMoveDeltaTime));
    EXPECT_GT(Walked, 300.0);
    EXPECT_GT(ServerMovement->NumCorrectionsSent, 0);
}

TEST_F(FNetCharacterMovementTest, OtherClientsSeeASmoothedCopyThatEndsWhereTheServerIs)
{
    ASSERT_TRUE(Session.IsReady());
    const FPossessedCharacter Character = SpawnPossessed();
    ASSERT_NE(Character.Other, nullptr);
    ASSERT_EQ(Character.Other->GetLocalRole(), ROLE_SimulatedProxy);
    // Few updates, so that the copy runs on its own between them.
    Character.Server->NetUpdateFrequency = 5.0f;
    UCharacterMovementComponent* OtherMovement = Character.Other->GetCharacterMovement();
    double MaxRawStep = 0.0;
    double MaxSmoothStep = 0.0;
    FVector LastRaw = Character.Other->GetActorLocation();
    FVector LastSmooth = OtherMovement->GetSmoothedLocation();
    // A walk that turns all the time: the copy's straight guesses go wrong and are corrected.
    for (int32 Frame = 0; Frame < 120; ++Frame)
    {
        const double Angle = Frame * 0.08;
        Character.Owner->AddMovementInput(FVector(std::cos(Angle), std::sin(Angle), 0.0));
        Session.Tick();
        const FVector Raw = Character.Other->GetActorLocation();
        const FVector Smooth = OtherMovement->GetSmoothedLocation();
        MaxRawStep = FMath::Max(MaxRawStep, (Raw - LastRaw).Size());
        MaxSmoothStep = FMath::Max(MaxSmoothStep, (Smooth - LastSmooth).Size());
        LastRaw = Raw;
        LastSmooth = Smooth;
    }
    // The capsule jumps by more than twice a frame's walk when an update corrects its guess; where
    // the copy is drawn moves by less, the jump spread over the next frames.
    const double FrameWalk = Character.Server->GetCharacterMovement()->MaxWalkSpeed * Session.GetDeltaSeconds();
    EXPECT_GT(MaxRawStep, FrameWalk * 2.0);
    EXPECT_LT(MaxSmoothStep, FrameWalk * 2.0);
    EXPECT_LT(MaxSmoothStep, MaxRawStep * 0.7);
    Session.Tick(45);
    EXPECT_LT((Character.Other->GetActorLocation() - Character.Server->GetActorLocation()).Size(), 5.0);
    EXPECT_LT((OtherMovement->GetSmoothedLocation() - Character.Server->GetActorLocation()).Size(), 5.0);
    EXPECT_EQ(OtherMovement->MovementMode, MOVE_Walking);
}

TEST_F(FNetCharacterMovementTest, AMoveWithNumbersThatAreNotFiniteCutsTheClientOffWithoutMoving)
{
    ASSERT_TRUE(Session.IsReady());
    const FPossessedCharacter Character = SpawnPossessed();
    ASSERT_NE(Character.Owner, nullptr);
    const FVector Before = Character.Server->GetActorLocation();
    Character.Owner->ServerMove(1.0f, FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0), Before, 0, MOVE_Walking);
    UNetConnection* ToClient = Session.ServerDriver()->ClientConnections[0];
    ASSERT_TRUE(Session.TickUntil([&] { return ToClient->IsClosed(); }, 60));
    EXPECT_EQ(ToClient->GetPacketConnection()->GetCloseReason(), ENetCloseReason::ProtocolViolation);
    EXPECT_TRUE(Character.Server->GetActorLocation().Equals(Before, 0.01));
}

TEST_F(FNetCharacterMovementTest, ACopyOfACharacterStandingOnTheServerStaysWhereItStandsWithNoFloorHere)
{
    ASSERT_TRUE(Session.IsReady());
    const FPossessedCharacter Character = SpawnPossessed();
    ASSERT_NE(Character.Other, nullptr);
    ASSERT_EQ(Character.Other->GetLocalRole(), ROLE_SimulatedProxy);
    WalkOwner(Character.Owner, FVector(1.0, 0.0, 0.0), 20);
    Session.Tick(60);
    const FVector Standing = Character.Server->GetActorLocation();
    ASSERT_GT(Standing.X, 50.0);
    ASSERT_EQ(Character.Server->GetCharacterMovement()->MovementMode, MOVE_Walking);
    ASSERT_LT((Character.Other->GetActorLocation() - Standing).Size(), 5.0);
    // The other client's ground goes away under the copy (its terrain not made yet, say): nothing
    // more comes from the server, which has the character standing still.
    Session.Client(1)->SetCollisionTerrain(ClientTerrains[1], nullptr);
    Session.Tick(120);
    EXPECT_LT((Character.Other->GetActorLocation() - Standing).Size(), 5.0);
    EXPECT_EQ(Character.Other->GetCharacterMovement()->MovementMode, MOVE_Walking);
    EXPECT_EQ(Character.Other->GetCharacterMovement()->Velocity, FVector::ZeroVector);
}
