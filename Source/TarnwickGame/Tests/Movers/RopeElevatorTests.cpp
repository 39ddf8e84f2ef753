/*
 * Drives a rope elevator through a rider's trip: the rope is measured down to the floor, an
 * interaction puts a character on it, a delay passes, and riders are then carried to the top. When
 * the last rider leaves, the rope waits again and returns to full length. The single-world tests
 * step frames and read state and positions between them, while the network test sends the
 * interaction as a client request and checks what the server accepts. The heights rest on a floor
 * surface at Z 0 and elevators placed at Z 1000.
 */
#include "Components/StaticMeshComponent.h"
#include "Components/BoxComponent.h"
#include "Engine/NetTestSession.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "Movers/TarnwickRopeElevator.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
AActor* SpawnFloor(UWorld* World)
{
    AActor* Floor = World->SpawnActor<AActor>(AActor::StaticClass(), FVector(0.0, 0.0, -50.0), FRotator::ZeroRotator);
    UBoxComponent* Box = NewObject<UBoxComponent>(Floor, TEXT("Box"));
    // These are half extents: the slab is 100 thick and centred at Z -50, so its top lies at Z 0
    // and a height in these tests is also the distance to the floor.
    Box->SetBoxExtent(FVector(5000.0, 5000.0, 50.0));
    Floor->SetRootComponent(Box);
    Box->RegisterComponent();
    // The actor was spawned without a root component and had nothing to hold its location, so the
    // location is set again now that the box is the root.
    Floor->SetActorLocation(FVector(0.0, 0.0, -50.0));
    return Floor;
}

ACharacter* SpawnRider(UWorld* World, const FVector& Location)
{
    ACharacter* Rider = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), Location, FRotator::ZeroRotator);
    // Riders move in the external movement mode their ability starts; flying without gravity stands in.
    Rider->GetCharacterMovement()->SetMovementMode(MOVE_Flying);
    return Rider;
}

class FRopeElevator : public FWorldGenerationFixture
{
protected:
    ATarnwickRopeElevator* SpawnElevator(const FVector& Top)
    {
        return World->SpawnActor<ATarnwickRopeElevator>(ATarnwickRopeElevator::StaticClass(), Top, FRotator::ZeroRotator);
    }
};
}

TEST_F(FRopeElevator, TheRopeHangsToTheFloorOrToTheEndOfTheTrace)
{
    ATarnwickRopeElevator* Hanging = SpawnElevator(FVector(0.0, 0.0, 1000.0));
    // Read before the floor is spawned: with nothing below, the rope takes the full length of the
    // trace.
    EXPECT_NEAR(Hanging->GetMaxRopeLength(), 100000.0f, 1e-3f);
    SpawnFloor(World);
    ATarnwickRopeElevator* Elevator = SpawnElevator(FVector(100.0, 0.0, 1000.0));
    // The top is 1000 above the floor and the rope ends 20 short of it, which gives 980 and puts
    // the bottom sphere at Z 20.
    EXPECT_NEAR(Elevator->GetMaxRopeLength(), 980.0f, 1e-2f);
    EXPECT_NEAR(Elevator->BottomSphereComponent->GetComponentLocation().Z, 20.0, 1e-2);
    // The scale is the length divided by 100 and negated: 980 becomes -9.8.
    EXPECT_NEAR(Elevator->RopeMeshActor->GetRelativeScale3D().Z, -9.8, 1e-3);
}

TEST_F(FRopeElevator, ARiderIsPulledUpOnceAndNobodyPassesTheTop)
{
    SpawnFloor(World);
    ATarnwickRopeElevator* Elevator = SpawnElevator(FVector(0.0, 0.0, 1000.0));
    ACharacter* Low = SpawnRider(World, FVector(40.0, 30.0, 100.0));
    ACharacter* High = SpawnRider(World, FVector(-40.0, 0.0, 600.0));
    const double LowZ = Low->GetActorLocation().Z;
    Elevator->OnInteract(Low);
    EXPECT_EQ(Low->GetActorLocation(), FVector(0.0, 0.0, LowZ)); // onto the rope's line, at its own height
    EXPECT_EQ(Elevator->GetElevatorState(), ERopeElevatorState::GoingUp);
    // The state changes at once, but the climb itself waits for this one-second delay.
    EXPECT_FLOAT_EQ(Elevator->GetDelayRemaining(), 1.0f);
    Elevator->OnInteract(Low); // a second interaction of a rider is ignored
    Elevator->OnInteract(High);
    // Three interactions leave two riders, because the repeated one from Low adds no second entry.
    EXPECT_EQ(Elevator->GetRiders().Num(), 2);

    double HighestSeen = 0.0;
    // The limit of 200 frames makes an elevator that never stops fail the Idle check below instead
    // of hanging the test.
    for (int32 Frame = 0; Frame < 200 && Elevator->GetElevatorState() != ERopeElevatorState::Idle; ++Frame)
    {
        Frames(1);
        // Heights are sampled on every frame, because a check at the end alone would miss a rider
        // who overshoots the top and is then put back.
        HighestSeen = FMath::Max(HighestSeen, FMath::Max(Low->GetActorLocation().Z, High->GetActorLocation().Z));
    }
    EXPECT_EQ(Elevator->GetElevatorState(), ERopeElevatorState::Idle);
    EXPECT_LE(HighestSeen, 1000.0 + 1e-6);
    // High boards at about 600 and has to end exactly at the top, with no velocity left to carry
    // it further.
    EXPECT_DOUBLE_EQ(High->GetActorLocation().Z, 1000.0);
    EXPECT_EQ(High->GetCharacterMovement()->Velocity, FVector::ZeroVector);
}

TEST_F(FRopeElevator, TheLastRiderLeavingHalfWaySendsTheRopeDownAfterTheDelay)
{
    SpawnFloor(World);
    ATarnwickRopeElevator* Elevator = SpawnElevator(FVector(0.0, 0.0, 1000.0));
    ACharacter* Rider = SpawnRider(World, FVector(0.0, 0.0, 100.0));
    Elevator->OnInteract(Rider);
    Frames(40); // one second of delay, then some climbing
    const float Length = Elevator->GetRopeLength();
    // A rope shorter than its maximum shows that the climb has begun. Without that, the return
    // checked below would have no distance to cover.
    ASSERT_LT(Length, Elevator->GetMaxRopeLength());
    Elevator->ActorLeavesMover(Rider);
    EXPECT_EQ(Elevator->GetElevatorState(), ERopeElevatorState::Returning);
    EXPECT_TRUE(Elevator->GetRiders().IsEmpty());
    Frames(28); // within the delay: the rope waits
    EXPECT_FLOAT_EQ(Elevator->GetRopeLength(), Length);
    // By now 68 frames have passed since the rider left, enough for the delay to run out and the
    // rope to reach its full length.
    Frames(40);
    EXPECT_FLOAT_EQ(Elevator->GetRopeLength(), Elevator->GetMaxRopeLength());
    // Reaching full length does not have to end the trip in the same frame, so one more is allowed
    // before the state must be Idle.
    Frames(1);
    EXPECT_EQ(Elevator->GetElevatorState(), ERopeElevatorState::Idle);
}

// The server takes a client's request for the caller's own pawn only, and only within range.
TEST(RopeElevatorNet, AClientRidesWithItsOwnPawnNeverWithAnActorItNames)
{
    FNetTestSession::FParams Params;
    Params.NumClients = 2;
    FNetTestSession Session(Params);
    ASSERT_TRUE(Session.IsReady());
    UWorld* Server = Session.Server();
    SpawnFloor(Server);
    ACharacter* Pawns[2] = {};
    for (int32 I = 0; I < 2; ++I)
    {
        FActorSpawnParameters Spawn;
        Spawn.Owner = Session.ServerControllerOf(I);
        // The pawns start at X 2000 and 2100 while the elevator stands at the origin, so client
        // 0's own pawn is out of range at first.
        Pawns[I] = Server->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(2000.0 + 100.0 * I, 0.0, 100.0), FRotator::ZeroRotator, Spawn);
        Pawns[I]->GetCharacterMovement()->SetMovementMode(MOVE_Flying);
        Session.ServerControllerOf(I)->Possess(Pawns[I]);
    }
    FActorSpawnParameters Spawn;
    Spawn.Owner = Session.ServerControllerOf(0); // the elevator's requests come through client 0's connection
    ATarnwickRopeElevator* Elevator =
        Server->SpawnActor<ATarnwickRopeElevator>(ATarnwickRopeElevator::StaticClass(), FVector(0.0, 0.0, 1000.0), FRotator::ZeroRotator, Spawn);
    ATarnwickRopeElevator* ClientElevator = nullptr;
    ACharacter* OtherOnClient = nullptr;
    ACharacter* MineOnClient = nullptr;
    ASSERT_TRUE(Session.TickUntil([&] {
        ClientElevator = Session.FindClientCopy(0, Elevator);
        OtherOnClient = Session.FindClientCopy(0, Pawns[1]);
        MineOnClient = Session.FindClientCopy(0, Pawns[0]);
        // The owner is awaited too: a client can call a server function only on an actor that its
        // own connection owns, so a request sent earlier would be dropped.
        return ClientElevator && OtherOnClient && MineOnClient && ClientElevator->GetOwner();
    }));

    FLogCapture Capture;
    ClientElevator->ServerOnInteract(OtherOnClient); // another player's pawn
    ClientElevator->ServerOnInteract(MineOnClient);  // its own pawn, but 2000 units away
    // The ticks let both requests reach the server. The empty rider list alone would prove nothing
    // if they had not arrived; the two logged refusals show that they did.
    Session.Tick(10);
    EXPECT_TRUE(Elevator->GetRiders().IsEmpty());
    EXPECT_EQ(Capture.Count(TEXT("Rope elevator request refused")), 2);

    // Moves the server's own pawn to 150 units from the rope's line, which is within range. The
    // next two requests then differ only in the actor they name.
    Pawns[0]->SetActorLocation(FVector(150.0, 0.0, 100.0));
    ClientElevator->ServerOnInteract(OtherOnClient); // still names someone else: refused
    Session.Tick(10);
    EXPECT_TRUE(Elevator->GetRiders().IsEmpty());
    ClientElevator->ServerOnInteract(MineOnClient);
    ASSERT_TRUE(Session.TickUntil([&] { return Elevator->GetRiders().Num() == 1; }));
    // The client named its local copy, and the server has to resolve that to its own pawn object.
    EXPECT_EQ(Elevator->GetRiders()[0], Pawns[0]);
    // The state change reaches the client through the multicast.
    EXPECT_TRUE(Session.TickUntil([&] { return ClientElevator->GetElevatorState() == ERopeElevatorState::GoingUp; }));
}
