// A world whose creation has finished has its mesh-blend activator restarted.

#include "Engine/World.h"
#include "MeshBlendActivatorSubsystem.h"
#include "PCGPartitionActor.h"
#include "PCGVolume.h"
#include "World/RZ_WorldCreationSubsystem.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

using FWorldCreationMeshBlend = FGameWorldTest;

TEST_F(FWorldCreationMeshBlend, TheEndOfTheWorldsCreationRestartsItsMeshBlendActivator)
{
    URZ_WorldCreationSubsystem* Creation = World->GetSubsystem<URZ_WorldCreationSubsystem>();
    ASSERT_NE(Creation, nullptr);
    UMeshBlendActivatorSubsystem* MeshBlend = UMeshBlendActivatorSubsystem::GetInstance(World);
    ASSERT_NE(MeshBlend, nullptr);
    ASSERT_FALSE(MeshBlend->IsRestartPending());

    Creation->OnWorldCreated(FRZ_TaskHandle(0));
    EXPECT_TRUE(MeshBlend->IsRestartPending());
}

// The generated world's procedural-generation volumes and partition actors are the activator's
// pooled actors: their classes are found by name in the program.
TEST_F(FWorldCreationMeshBlend, TheProceduralGenerationClassesAreFoundByName)
{
    FMeshBlendPCGHelper Helper;
    AActor* Volume = World->SpawnActor<APCGVolume>();
    AActor* Partition = World->SpawnActor<APCGPartitionActor>();
    AActor* Plain = World->SpawnActor<AActor>();
    EXPECT_TRUE(Helper.IsPCGActor(Volume));
    EXPECT_TRUE(Helper.bClassesFound);
    EXPECT_TRUE(Helper.IsPCGActor(Partition));
    EXPECT_FALSE(Helper.IsPCGActor(Plain));
}
