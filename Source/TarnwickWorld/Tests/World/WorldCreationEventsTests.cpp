// The end of a world's creation: first the event every world raises (with the world), then the world's own.

#include "Engine/World.h"
#include "World/RZ_WorldCreationSubsystem.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using FWorldCreationEvents = FGameWorldTest;

TEST_F(FWorldCreationEvents, TheEventOfEveryWorldComesWithTheWorldBeforeTheWorldsOwn)
{
    URZ_WorldCreationSubsystem* Creation = World->GetSubsystem<URZ_WorldCreationSubsystem>();
    ASSERT_NE(Creation, nullptr);
    // Both handlers append to one list, so it records their order as well as their number.
    std::vector<std::string> Heard;
    UWorld* HeardWorld = nullptr;
    const FDelegateHandle Any = URZ_WorldCreationSubsystem::OnAnyWorldCreationFinished().AddLambda([&](UWorld* Finished) {
        Heard.push_back("any");
        HeardWorld = Finished;
    });
    const FDelegateHandle Own = Creation->OnWorldCreationFinished().AddLambda([&] { Heard.push_back("own"); });

    // Called directly, so no real world creation has to run.
    Creation->OnWorldCreated(FRZ_TaskHandle(0));
    // The event for every world is static and outlives this one; its handler refers to locals of
    // this test and must be removed before they go.
    URZ_WorldCreationSubsystem::OnAnyWorldCreationFinished().Remove(Any);
    Creation->OnWorldCreationFinished().Remove(Own);

    // Also fails if either event fires twice.
    EXPECT_EQ(Heard, (std::vector<std::string>{"any", "own"}));
    EXPECT_EQ(HeardWorld, World);
    EXPECT_TRUE(Creation->GetHasFinishedWorldCreation());
}
