/*
 * Runs short-lived game worlds to check how the generation wait holds back the navigation build.
 * Each world gets its wait settings before it is initialised and begins play, and the lock state
 * is then read from the engine's navigation system. Advancing the world's time drives the release,
 * and the rebuild counter shows whether removing the last lock started a build.
 */
#include "AI/NavigationSystem.h"
#include "Navigation/TarnwickPurroNavigationSubsystem.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "World/TarnwickWorldSettings.h"
#include "PCGSubsystem.h"

#include <gtest/gtest.h>

namespace
{
// A game world of the game's settings that has begun play, so its navigation has initialised.
struct FNavigationBuildLockWorld
{
    UWorld* World = nullptr;
    UNavigationSystemV1* Navigation = nullptr;

    FNavigationBuildLockWorld(const TCHAR* Name, bool bForceWait, float WaitSeconds)
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(Name));
        // The settings are filled in and attached before InitWorld and BeginPlay because the wait
        // is decided while the world starts up; the tests expect its outcome as soon as this
        // constructor returns.
        ATarnwickWorldSettings* Settings = World->SpawnActor<ATarnwickWorldSettings>(ATarnwickWorldSettings::StaticClass());
        Settings->ForceWaitNavigationGeneration = bForceWait;
        Settings->WaitWithGenerationTime = WaitSeconds;
        World->PersistentLevel->SetWorldSettings(Settings);
        World->InitWorld();
        Navigation = UNavigationSystemV1::GetCurrent(World);
        World->BeginPlay();
    }
    // Destroys the world when the test's scope ends, also after a failed ASSERT, so the cases of a
    // loop never share a world.
    ~FNavigationBuildLockWorld() { World->DestroyWorld(false); }
    void Advance(float Seconds, int32 Frames)
    {
        // Splits the time into equal frames: 4.9 seconds in 49 frames ticks 0.1 seconds each.
        for (int32 Frame = 0; Frame < Frames; ++Frame) World->Tick(LEVELTICK_All, Seconds / Frames);
    }
};
}

TEST(PurroNavigationBuildLock, HoldsTheBuildForTheGenerationWaitThenRebuilds)
{
    FNavigationBuildLockWorld Game(TEXT("NavLockWait"), true, 5.0f);
    ASSERT_NE(Game.Navigation, nullptr);
    ASSERT_NE(UPCGSubsystem::GetInstance(Game.World), nullptr);
    EXPECT_TRUE(Game.Navigation->IsInitialized());
    EXPECT_TRUE(Game.Navigation->bInitialBuildingLocked);
    // Equality, not a bit test: the generation wait's flag must be the only lock held.
    EXPECT_EQ(Game.Navigation->GetNavBuildingLockFlags(), UTarnwickPurroNavigationSubsystem::GenerationWaitBuildLock);

    // Stops at 4.9 of the 5 seconds, where the lock must still hold. The next 0.2 seconds bring
    // the total to 5.1 and pass the end of the wait.
    Game.Advance(4.9f, 49);
    EXPECT_TRUE(Game.Navigation->IsNavigationBuildingLocked());
    EXPECT_EQ(Game.Navigation->GetNumRebuilds(), 0);

    Game.Advance(0.2f, 2);
    EXPECT_FALSE(Game.Navigation->IsNavigationBuildingLocked());
    EXPECT_EQ(Game.Navigation->GetNumRebuilds(), 1);
}

TEST(PurroNavigationBuildLock, AnotherLockDefersTheRebuild)
{
    FNavigationBuildLockWorld Game(TEXT("NavLockOther"), true, 1.0f);
    ASSERT_NE(Game.Navigation, nullptr);
    Game.Navigation->AddNavigationBuildLock(ENavigationBuildLock::Custom);
    // By 1.5 seconds the 1-second wait is over and has removed its own flag only. The Custom lock
    // keeps the rebuild pending until it is removed too.
    Game.Advance(1.5f, 3);
    EXPECT_EQ(Game.Navigation->GetNavBuildingLockFlags(), ENavigationBuildLock::Custom);
    EXPECT_EQ(Game.Navigation->GetNumRebuilds(), 0);
    Game.Navigation->RemoveNavigationBuildLock(ENavigationBuildLock::Custom);
    EXPECT_EQ(Game.Navigation->GetNumRebuilds(), 1);
}

TEST(PurroNavigationBuildLock, NoWaitOrAWaitOfZeroOrLessLeavesTheBuildFree)
{
    struct FCase
    {
        const TCHAR* Name;
        bool bForceWait;
        float WaitSeconds;
        int32 ExpectedRebuilds;
    };
    // Without the wait no lock is taken, so nothing triggers a rebuild. A wait of zero or less
    // does take the lock and releases it at once, and that release accounts for the one rebuild.
    const FCase Cases[] = {
        {TEXT("NavLockOff"), false, 5.0f, 0},
        {TEXT("NavLockZero"), true, 0.0f, 1},
        {TEXT("NavLockNegative"), true, -2.0f, 1},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
        FNavigationBuildLockWorld Game(Case.Name, Case.bForceWait, Case.WaitSeconds);
        ASSERT_NE(Game.Navigation, nullptr);
        EXPECT_FALSE(Game.Navigation->IsNavigationBuildingLocked()) << "before any frame";
        EXPECT_EQ(Game.Navigation->GetNumRebuilds(), Case.ExpectedRebuilds);
    }
}

TEST(PurroNavigationBuildLock, TheHandlerRunsOnceAndUnbinds)
{
    FNavigationBuildLockWorld Game(TEXT("NavLockOnce"), true, 1.0f);
    ASSERT_NE(Game.Navigation, nullptr);
    Game.Advance(1.5f, 3);
    ASSERT_FALSE(Game.Navigation->IsNavigationBuildingLocked());
    // The event is static and can be broadcast again by hand. A handler that was still bound would
    // take the lock for another second, which the check right after it would see.
    UNavigationSystemBase::OnNavigationInitDone().Broadcast();
    EXPECT_FALSE(Game.Navigation->IsNavigationBuildingLocked()) << "a second announcement locks nothing";
}
