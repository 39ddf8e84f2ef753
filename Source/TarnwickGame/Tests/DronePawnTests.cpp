/*
 * Checks on a drone pawn in a bare game world that one call hides or shows the skeletal mesh with
 * whatever hangs below it. The fixture attaches a light to the mesh, so each test can watch both
 * components. One test toggles with authority; the other lowers the role first, then drives the
 * replication handler by hand.
 */
#include "Components/SceneComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Construction/RZ_DronePawn.h"
#include "Engine/World.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
class FDronePawn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("DronePawnMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        Drone = World->SpawnActor<ARZ_DronePawn>(ARZ_DronePawn::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_NE(Drone, nullptr);
        ASSERT_NE(Drone->SkeletalMeshComponent, nullptr);
        Light = NewObject<USceneComponent>(Drone, TEXT("Light"));
        Light->SetupAttachment(Drone->SkeletalMeshComponent);
        Light->RegisterComponent();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed assertion, so World may still be null
        // here.
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }

    UWorld* World = nullptr;
    ARZ_DronePawn* Drone = nullptr;
    USceneComponent* Light = nullptr;
};

TEST_F(FDronePawn, TheAuthorityFlipsTheMeshAndItsChildren)
{
    Drone->ToggleShowMesh();
    EXPECT_TRUE(Drone->MeshHiddenInGame);
    EXPECT_TRUE(Drone->SkeletalMeshComponent->bHiddenInGame);
    EXPECT_TRUE(Light->bHiddenInGame);
    Drone->ToggleShowMesh();
    EXPECT_FALSE(Drone->MeshHiddenInGame);
    EXPECT_FALSE(Drone->SkeletalMeshComponent->bHiddenInGame);
    EXPECT_FALSE(Light->bHiddenInGame);
}

TEST_F(FDronePawn, AClientCopyOnlyFollowsTheReplicatedFlag)
{
    Drone->SetRole(ROLE_SimulatedProxy);
    Drone->ToggleShowMesh();
    EXPECT_FALSE(Drone->MeshHiddenInGame);
    EXPECT_FALSE(Drone->SkeletalMeshComponent->bHiddenInGame);

    // No network runs here, so the test writes the flag and calls its handler itself.
    Drone->MeshHiddenInGame = true;
    Drone->OnRep_bMeshHiddenInGame();
    EXPECT_TRUE(Drone->SkeletalMeshComponent->bHiddenInGame);
    EXPECT_TRUE(Light->bHiddenInGame);
}
}
