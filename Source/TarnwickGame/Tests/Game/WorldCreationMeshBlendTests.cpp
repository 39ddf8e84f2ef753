// A world whose creation has finished has its mesh-blend activator restarted.

#include "Engine/World.h"
#include "MeshBlendActivatorSubsystem.h"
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
