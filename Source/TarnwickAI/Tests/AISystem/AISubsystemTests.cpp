/*
 * Checks how the AI subsystem takes its path follower and grid navigation classes from the
 * settings when a game starts. The fixture writes the settings on the class default object, starts
 * an engine loop and returns the subsystem of its game instance; one tick then lets the load
 * finish and the class pointer appear. Two tests also call the load handlers directly to see what
 * a class of the wrong type leaves behind.
 */
#include "Navigation/TarnwickNavigationComponent.h"
#include "Navigation/TarnwickPurroNavigation.h"
#include "AISystem/TarnwickAISubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

class UTwHerdPathFollower : public UTarnwickPathFollower
{
    DECLARE_CLASS(UTwHerdPathFollower, UTarnwickPathFollower)
};
IMPLEMENT_CLASS(UTwHerdPathFollower);

class UTwMeadowNavigation : public UTarnwickPurroNavigation
{
    DECLARE_CLASS(UTwMeadowNavigation, UTarnwickPurroNavigation)
};
IMPLEMENT_CLASS(UTwMeadowNavigation);

namespace
{
// Starts a game with the settings naming Follower as the default path follower.
struct FAISubsystemGame : ::testing::Test
{
    FEngineLoop Loop;

    // The settings live on the class default object, which outlasts the loop, so both are reset
    // here or the next test would start with this one's classes.
    void TearDown() override
    {
        Loop.Exit();
        GetMutableDefault<UTarnwickAISystem>()->DefaultPathFollower.Reset();
        GetMutableDefault<UTarnwickAISystem>()->PurroNavigation.Reset();
    }
    UTarnwickAISubsystem* StartWith(const TSoftClassPtr<UTarnwickPathFollower>& Follower)
    {
        // The setting must be in place before Init, because starting the game is what makes the
        // subsystem request the load.
        GetMutableDefault<UTarnwickAISystem>()->DefaultPathFollower = Follower;
        EXPECT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        return Loop.GetGameInstance()->GetSubsystem<UTarnwickAISubsystem>();
    }
};

TEST_F(FAISubsystemGame, TheDefaultPathFollowerIsStoredOnceItsLoadCompletes)
{
    UTarnwickAISubsystem* AI = StartWith(TSoftClassPtr<UTarnwickPathFollower>(UTwHerdPathFollower::StaticClass()));
    ASSERT_NE(AI, nullptr);
    EXPECT_EQ(AI->PathFollowerClass.Get(), nullptr) << "not before the load completes";
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(AI->PathFollowerClass.Get(), UTwHerdPathFollower::StaticClass());
}

TEST_F(FAISubsystemGame, AClassThatIsNoPathFollowerLeavesNone)
{
    UTarnwickAISubsystem* AI = StartWith(TSoftClassPtr<UTarnwickPathFollower>(UTarnwickNavigationComponent::StaticClass()));
    ASSERT_NE(AI, nullptr);
    // Start from a valid class, so that the null expected below can come from the handler alone
    // and not from a pointer that was never set.
    AI->PathFollowerClass = UTwHerdPathFollower::StaticClass();
    AI->OnDefaultPathFollowerLoaded();
    EXPECT_EQ(AI->PathFollowerClass.Get(), nullptr);
}

TEST_F(FAISubsystemGame, NoDefaultPathFollowerLoadsNothing)
{
    UTarnwickAISubsystem* AI = StartWith(TSoftClassPtr<UTarnwickPathFollower>());
    ASSERT_NE(AI, nullptr);
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(AI->PathFollowerClass.Get(), nullptr);
}

TEST_F(FAISubsystemGame, TheGridNavigationClassIsStoredOnceItsLoadCompletes)
{
    // Set before StartWith, which writes the path follower setting and starts the game in one go.
    GetMutableDefault<UTarnwickAISystem>()->PurroNavigation = TSoftClassPtr<UTarnwickPurroNavigation>(UTwMeadowNavigation::StaticClass());
    UTarnwickAISubsystem* AI = StartWith(TSoftClassPtr<UTarnwickPathFollower>());
    ASSERT_NE(AI, nullptr);
    EXPECT_EQ(AI->PurroNavigationClass.Get(), nullptr) << "not before the load completes";
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(AI->PurroNavigationClass.Get(), UTwMeadowNavigation::StaticClass());
    EXPECT_EQ(AI->PathFollowerClass.Get(), nullptr) << "an unset path follower stays none";

    AI->PurroNavigationClass = UTwMeadowNavigation::StaticClass();
    // A path follower class is the wrong type here; the pointer seeded above must be cleared, not
    // kept.
    GetMutableDefault<UTarnwickAISystem>()->PurroNavigation = TSoftClassPtr<UTarnwickPurroNavigation>(UTwHerdPathFollower::StaticClass());
    AI->OnPurroNavigationLoaded();
    EXPECT_EQ(AI->PurroNavigationClass.Get(), nullptr) << "a class that is no grid navigation leaves none";
}

TEST(TarnwickAISettings, GetIsTheDefaultObjectShownAsTarnwickAISettings)
{
    UTarnwickAISystem* Settings = UTarnwickAISystem::Get();
    ASSERT_NE(Settings, nullptr);
    EXPECT_EQ(Settings, GetDefault<UTarnwickAISystem>());
    EXPECT_EQ(Settings->GetSectionName(), FName(TEXT("Tarnwick AI Settings")));
}
}
