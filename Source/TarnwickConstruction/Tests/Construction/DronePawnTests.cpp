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
        Light = NewObject<USceneComponent>(Drone, TEXT("Light"));
        Light->SetupAttachment(Drone->SkeletalMeshComponent);
        Light->RegisterComponent();
    }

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

    Drone->MeshHiddenInGame = true;
    Drone->OnRep_bMeshHiddenInGame();
    EXPECT_TRUE(Drone->SkeletalMeshComponent->bHiddenInGame);
    EXPECT_TRUE(Light->bHiddenInGame);
}
}
