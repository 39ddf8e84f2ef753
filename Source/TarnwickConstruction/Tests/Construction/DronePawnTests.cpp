/*
 * Checks two behaviours of the drone pawn in a game world: the hidden flag that drives its mesh
 * and the components attached to it, and the leash that keeps it inside a sphere around the pawn
 * it was launched from. One fixture hangs an extra component on the mesh to show that a change
 * reaches the children. The other puts a launcher at the origin with the drone 990 units away, and
 * moves the drone through its movement component. Both call the shared world fixture's SetUp
 * first, because nothing can be spawned before the world exists.
 */
#include "Components/SceneComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Construction/RZ_DronePawn.h"
#include "Engine/World.h"
#include "UObject/GarbageCollection.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class FDronePawn : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        Drone = World->SpawnActor<ARZ_DronePawn>(ARZ_DronePawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_NE(Drone, nullptr);
        ASSERT_NE(Drone->SkeletalMeshComponent, nullptr);
        // A child of the mesh, so the tests can see whether a change of visibility goes past the
        // mesh itself.
        Light = NewObject<USceneComponent>(Drone, TEXT("Light"));
        Light->SetupAttachment(Drone->SkeletalMeshComponent);
        Light->RegisterComponent();
    }

    ARZ_DronePawn* Drone = nullptr;
    USceneComponent* Light = nullptr;
};

TEST_F(FDronePawn, TheAuthorityFlipsTheMeshAndItsChildren)
{
    // The mesh starts hidden.
    EXPECT_TRUE(Drone->MeshHiddenInGame);
    EXPECT_TRUE(Drone->SkeletalMeshComponent->bHiddenInGame);
    Drone->ToggleShowMesh();
    EXPECT_FALSE(Drone->MeshHiddenInGame);
    EXPECT_FALSE(Drone->SkeletalMeshComponent->bHiddenInGame);
    EXPECT_FALSE(Light->bHiddenInGame);
    Drone->ToggleShowMesh();
    EXPECT_TRUE(Drone->MeshHiddenInGame);
    EXPECT_TRUE(Drone->SkeletalMeshComponent->bHiddenInGame);
    EXPECT_TRUE(Light->bHiddenInGame);
}

TEST_F(FDronePawn, AClientCopyOnlyFollowsTheReplicatedFlag)
{
    Drone->SetRole(ROLE_SimulatedProxy);
    // With the role lowered to a simulated proxy, the toggle must leave both the flag and the mesh
    // as they were.
    Drone->ToggleShowMesh();
    EXPECT_TRUE(Drone->MeshHiddenInGame);
    EXPECT_TRUE(Drone->SkeletalMeshComponent->bHiddenInGame);

    // Writing the flag directly imitates replication. Nothing reaches the mesh or its child until
    // the notify is called.
    Drone->MeshHiddenInGame = false;
    Drone->OnRep_bMeshHiddenInGame();
    EXPECT_FALSE(Drone->SkeletalMeshComponent->bHiddenInGame);
    EXPECT_FALSE(Light->bHiddenInGame);
}
}

#include "Construction/RZ_DroneMovementComponent.h"
#include "GameFramework/Pawn.h"

namespace
{
// A drone launched from a pawn standing at the origin.
class FDroneLeash : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        Launcher = World->SpawnActor<APawn>(APawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_NE(Launcher, nullptr);
        // A plain APawn has no root component, and without one it has no location to move or
        // measure from.
        Launcher->SetRootComponent(NewObject<USceneComponent>(Launcher, TEXT("LauncherRoot")));
        Launcher->GetRootComponent()->RegisterComponent();
        Drone = World->SpawnActor<ARZ_DronePawn>(ARZ_DronePawn::StaticClass(), FVector(990.0, 0.0, 0.0), FRotator::ZeroRotator);
        ASSERT_NE(Drone, nullptr);
        ASSERT_NE(Drone->MovementComponent, nullptr);
        Drone->OriginalPawn = Launcher;
    }
    FVector MoveBy(const FVector& Delta)
    {
        // The move does not sweep, so collision cannot shorten it and only the leash can.
        Drone->MovementComponent->MoveUpdatedComponent(Delta, FQuat::Identity, false);
        return Drone->GetActorLocation();
    }

public:
    // Public because the case lambdas reach these through an FDroneLeash reference, which C++ does
    // not let a derived test class do with protected members.
    APawn* Launcher = nullptr;
    ARZ_DronePawn* Drone = nullptr;
};

TEST_F(FDroneLeash, AMoveOutOfTheSphereEndsOnIt)
{
    EXPECT_EQ(Drone->MovementComponent->FlyRadius, 1000.0);
    // 990 + 50 = 1040 would lie outside the radius of 1000, so only 10 of the 50 units are left.
    EXPECT_TRUE(Drone->MovementComponent->LeashDelta(FVector(990.0, 0.0, 0.0), FVector(50.0, 0.0, 0.0)).Equals(FVector(10.0, 0.0, 0.0)));
    EXPECT_TRUE(MoveBy(FVector(50.0, 0.0, 0.0)).Equals(FVector(1000.0, 0.0, 0.0), 1e-9));
    // Toward a point 1200 away at an angle: on the line from the launcher to that point.
    const FVector Target(600.0, 960.0, 600.0);
    // The drone now stands at (1000, 0, 0) after the first move, so the delta is taken from its
    // current location.
    const FVector Ended = MoveBy(Target - Drone->GetActorLocation());
    EXPECT_NEAR(Ended.Size(), 1000.0, 1e-6);
    EXPECT_TRUE(Ended.GetSafeNormal().Equals(Target.GetSafeNormal(), 1e-9));
}

TEST_F(FDroneLeash, ADroneOutsideIsPulledBackEvenByAStillMove)
{
    // This puts the drone 2990 units from its launcher. The zero move must then bring it to -2000
    // + 1000 = -1000.
    Launcher->SetActorLocation(FVector(-2000.0, 0.0, 0.0));
    EXPECT_TRUE(MoveBy(FVector::ZeroVector).Equals(FVector(-1000.0, 0.0, 0.0), 1e-9));
    // Exactly on the sphere: unchanged.
    EXPECT_TRUE(Drone->MovementComponent->LeashDelta(FVector(-1010.0, 0.0, 0.0), FVector(10.0, 0.0, 0.0)).Equals(FVector(10.0, 0.0, 0.0)));
}

TEST_F(FDroneLeash, WithoutALauncherOrARadiusTheDroneFliesFree)
{
    struct FCase
    {
        const char* Name;
        void (*Set)(FDroneLeash&);
    };
    // The destroyed launcher comes last because the reset at the end of the loop cannot bring it
    // back for another case.
    const FCase Cases[] = {
        {"radius 0", [](FDroneLeash& T) { T.Drone->MovementComponent->FlyRadius = 0.0; }},
        {"negative radius", [](FDroneLeash& T) { T.Drone->MovementComponent->FlyRadius = -5.0; }},
        {"no launcher", [](FDroneLeash& T) { T.Drone->OriginalPawn = nullptr; }},
        {"launcher being destroyed", [](FDroneLeash& T) { T.Launcher->Destroy(); }},
    };
    for (const FCase& Case : Cases)
    {
        // Each case starts again at 990, as the one before ended at 1490, which is past the usual
        // radius of 1000.
        Drone->SetActorLocation(FVector(990.0, 0.0, 0.0));
        Case.Set(*this);
        EXPECT_TRUE(MoveBy(FVector(500.0, 0.0, 0.0)).Equals(FVector(1490.0, 0.0, 0.0), 1e-9)) << Case.Name;
        Drone->MovementComponent->FlyRadius = 1000.0;
        Drone->OriginalPawn = Launcher;
    }
}
}
