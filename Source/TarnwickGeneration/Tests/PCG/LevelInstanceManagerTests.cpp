/*
 * Checks that ARZ_LevelInstanceManager passes the events of its streaming component on to the
 * streaming level it holds. The fixture provides a world that is already playing, so a manager
 * binds its handlers as soon as its spawning finishes. The tests then broadcast the delegates
 * themselves, with no real streaming, and read the level's wish to be loaded.
 */
#include "Components/SceneComponent.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "PCG/RZ_LevelInstanceManager.h"
#include "RZ_SpatialStreamingComponent.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
class FLevelInstanceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("LevelInstanceManagerMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        // Play has to begin before a test spawns a manager; the delegates are bound at the
        // manager's begin play.
        World->BeginPlay();
    }

    void TearDown() override
    {
        World->DestroyWorld(false);
        CollectGarbage();
    }

    UWorld* World = nullptr;
};
}

TEST_F(FLevelInstanceManagerTest, IsAHiddenElementOfTheOuterGridWithoutTick)
{
    ARZ_LevelInstanceManager* Manager = World->SpawnActor<ARZ_LevelInstanceManager>(ARZ_LevelInstanceManager::StaticClass(), FTransform());
    ASSERT_NE(Manager, nullptr);
    ASSERT_NE(Manager->DefaultSceneRoot, nullptr);
    EXPECT_EQ(Manager->GetRootComponent(), Manager->DefaultSceneRoot.Get());
    EXPECT_EQ(Manager->DefaultSceneRoot->GetFName(), FName(TEXT("DefaultSceneRoot")));
    ASSERT_NE(Manager->StreamingComponent, nullptr);
    EXPECT_EQ(Manager->StreamingComponent->GetFName(), FName(TEXT("StreamingComponent")));
    // The name is compared as text, so the grid set up elsewhere must be spelled the same way.
    EXPECT_EQ(Manager->StreamingComponent->GridName, FName(TEXT("OuterGrid")));
    EXPECT_EQ(Manager->StreamingComponent->StreamingType, ERZ_StreamingType::Hidden);
    EXPECT_FALSE(Manager->StreamingComponent->PrimaryComponentTick.bCanEverTick);
}

TEST_F(FLevelInstanceManagerTest, StreamingInAndOutLoadsAndUnloadsItsLevel)
{
    // Deferred, so that the level can be assigned before the manager begins play.
    ARZ_LevelInstanceManager* Manager = World->SpawnActorDeferred<ARZ_LevelInstanceManager>(ARZ_LevelInstanceManager::StaticClass(), FTransform());
    ASSERT_NE(Manager, nullptr);
    ULevelStreamingDynamic* Streaming = NewObject<ULevelStreamingDynamic>(World);
    Manager->LevelStreaming = Streaming;
    Manager->FinishSpawning(FTransform());

    // Bound when play began: what the streaming component broadcasts reaches the level.
    Manager->StreamingComponent->OnStreamedDelegate.Broadcast();
    // Only the request is checked. ShouldBeLoaded tells what the level is asked to do, not that
    // any package has been loaded.
    EXPECT_TRUE(Streaming->ShouldBeLoaded());
    Manager->StreamingComponent->OnUnloadedDelegate.Broadcast();
    EXPECT_FALSE(Streaming->ShouldBeLoaded());
    // A second round shows that unloading leaves the binding and the level reference in place.
    Manager->StreamingComponent->OnStreamedDelegate.Broadcast();
    EXPECT_TRUE(Streaming->ShouldBeLoaded());

    // Without a streaming object both do nothing.
    ARZ_LevelInstanceManager* Empty = World->SpawnActor<ARZ_LevelInstanceManager>(ARZ_LevelInstanceManager::StaticClass(), FTransform());
    ASSERT_NE(Empty, nullptr);
    // The handlers are bound here too, so these calls reach them with LevelStreaming null.
    Empty->StreamingComponent->OnStreamedDelegate.Broadcast();
    Empty->StreamingComponent->OnUnloadedDelegate.Broadcast();
    EXPECT_EQ(Empty->LevelStreaming, nullptr);
    EXPECT_TRUE(Streaming->ShouldBeLoaded()) << "another manager's level is not touched";
}
