/*
 * Spawns a start point and checks that its root is the scene component it exposes, under a fixed
 * name.
 */
#include "Components/SceneComponent.h"
#include "LocalPlayerGameFixture.h"
#include "World/RZ_StartPointActor.h"

#include <gtest/gtest.h>

// A start point is a transform only.
using FTwStartPointTest = FLocalPlayerGameFixture;

TEST_F(FTwStartPointTest, ItsRootIsTheNamedSceneComponent)
{
    ARZ_StartPointActor* Start = World->SpawnActor<ARZ_StartPointActor>(ARZ_StartPointActor::StaticClass(), FVector(100.0, 20.0, 5.0), FRotator::ZeroRotator);
    ASSERT_NE(Start, nullptr);
    ASSERT_NE(Start->SceneRootComponent, nullptr);
    EXPECT_EQ(Start->GetRootComponent(), Start->SceneRootComponent);
    EXPECT_EQ(Start->SceneRootComponent->GetFName(), FName(TEXT("SceneRootComponent")));
    // The location is held by the root component, so this shows the spawn transform reached it.
    EXPECT_EQ(Start->GetActorLocation(), FVector(100.0, 20.0, 5.0));
}
