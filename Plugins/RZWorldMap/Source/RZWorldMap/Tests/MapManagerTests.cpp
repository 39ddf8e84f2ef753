/*
 * Exercises the map manager component in a small game world: the material instance made at begin
 * play, the map bounds and the generate-once rule. The fixture builds a world that has begun play
 * with one owner actor, and AddManager puts a configured manager on that owner. Registration is
 * what makes the component begin play, so whatever begin play depends on (the material, the
 * rendering switch, a log capture) has to be in place before AddManager runs.
 */
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/App.h"
#include "RZ_MapManager.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

// The process as a headless program runs it: it can never render, until the scope ends.
struct FNeverRenderingScope
{
    // The rendering switch is global to the process. The destructor writes true, not a remembered
    // value, so these scopes must not be nested: the end of the inner one would end the outer one
    // too.
    FNeverRenderingScope() { FApp::SetCanEverRender(false); }
    ~FNeverRenderingScope() { FApp::SetCanEverRender(true); }
    FNeverRenderingScope(const FNeverRenderingScope&) = delete;
    FNeverRenderingScope& operator=(const FNeverRenderingScope&) = delete;
};

// A manager whose generation ends when the test says so.
class URZTestGeneratingMapManager : public URZ_MapManager
{
    DECLARE_CLASS(URZTestGeneratingMapManager, URZ_MapManager)

public:
    URZTestGeneratingMapManager() = default;

    void Finish() { SetMapGenerated(); }
    int32 Generations = 0;

protected:
    // Returns true without calling SetMapGenerated, so a started generation stays open until the
    // test calls Finish. Generations counts the requests that GenerateMap let through.
    bool GenerateMapInternal() override
    {
        ++Generations;
        return true;
    }
};
IMPLEMENT_CLASS(URZTestGeneratingMapManager);

namespace
{
class FMapManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("MapManagerMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        // The world is playing before the owner is spawned, which is why registering a component
        // later is enough to make it begin play.
        World->BeginPlay();
        Owner = World->SpawnActor<AActor>();
        ASSERT_NE(Owner, nullptr);
    }

    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        // Runs after the world is destroyed, so its objects can be reclaimed before the next test
        // makes its own under the same names.
        CollectGarbage();
    }

    // A manager on the owner, registered (so it begins play) after Configure ran on it.
    template <typename T = URZ_MapManager, typename FConfigure>
    T* AddManager(FConfigure&& Configure)
    {
        T* Manager = NewObject<T>(Owner, FName(TEXT("MapManager")));
        Configure(*Manager);
        Owner->AddOwnedComponent(Manager);
        Manager->RegisterComponent();
        return Manager;
    }

    UWorld* World = nullptr;
    AActor* Owner = nullptr;
};
}

TEST_F(FMapManagerTest, TheMapMaterialGetsItsDynamicInstanceAtBeginPlay)
{
    UMaterial* Material = NewObject<UMaterial>(GetTransientPackage(), FName(TEXT("M_WorldMap")));
    URZ_MapManager* Manager = AddManager([&](URZ_MapManager& Made) { Made.MapMaterial = Material; });
    UMaterialInstanceDynamic* Instance = Manager->GetMapMaterial();
    ASSERT_NE(Instance, nullptr);
    EXPECT_EQ(Instance->Parent, Material);
    EXPECT_EQ(Instance->GetOuter(), Manager) << "the instance belongs to the component";
    EXPECT_TRUE(Manager->GetIsReplicated());
}

TEST_F(FMapManagerTest, WithoutAMapMaterialBeginPlayWarnsAndMakesNoInstance)
{
    FLogCapture Capture;
    URZ_MapManager* Manager = AddManager([](URZ_MapManager&) {});
    EXPECT_EQ(Manager->GetMapMaterial(), nullptr);
    const FString Expected = FString::Printf(TEXT("URZ_MapManager on %s: MapMaterial is not set, no dynamic material instance created."), *Owner->GetName());
    EXPECT_TRUE(Capture.Contains(*Expected, ELogVerbosity::Warning));
}

TEST_F(FMapManagerTest, AProcessThatNeverRendersExpectsNoMapMaterialAndSaysSoAtLogLevel)
{
    // Declared before the manager so that begin play finds the process headless. As a scope object
    // it turns rendering back on however the test is left.
    const FNeverRenderingScope Headless;
    FLogCapture Capture;
    URZ_MapManager* Manager = AddManager([](URZ_MapManager&) {});
    EXPECT_EQ(Manager->GetMapMaterial(), nullptr);
    const FString Expected = FString::Printf(TEXT("URZ_MapManager on %s: MapMaterial is not set, no dynamic material instance created."), *Owner->GetName());
    EXPECT_TRUE(Capture.Contains(*Expected, ELogVerbosity::Log));
    EXPECT_FALSE(Capture.Contains(*Expected, ELogVerbosity::Warning));
}

TEST_F(FMapManagerTest, TheMapShowsASquareOfItsWorldSizeAroundTheOrigin)
{
    URZ_MapManager* Manager = AddManager([](URZ_MapManager&) {});
    EXPECT_FLOAT_EQ(Manager->MapWorldSize, 100000.0f);
    EXPECT_FLOAT_EQ(Manager->Resolution, 1024.0f);
    // Set after begin play, so the bounds must follow the present value: a width of 3000 gives
    // 3000 / 2 = 1500 on each side of zero.
    Manager->MapWorldSize = 3000.0f;
    const FBox2D Bounds = Manager->GetMapBounds();
    EXPECT_TRUE(Bounds.bIsValid);
    EXPECT_EQ(Bounds.Min, FVector2D(-1500.0, -1500.0));
    EXPECT_EQ(Bounds.Max, FVector2D(1500.0, 1500.0));
}

TEST_F(FMapManagerTest, TheMapIsGeneratedOnceAndAnnouncedOnce)
{
    URZTestGeneratingMapManager* Manager = AddManager<URZTestGeneratingMapManager>([](URZTestGeneratingMapManager&) {});
    int32 Announced = 0;
    Manager->OnMapGenerated.AddLambda([&](URZ_MapManager* Generated) {
        EXPECT_EQ(Generated, Manager);
        ++Announced;
    });
    Manager->GenerateMap();
    EXPECT_EQ(Manager->Generations, 1);
    EXPECT_FALSE(Manager->IsGenerated()) << "generated only when the subclass says so";
    // Asked again before it is done, the subclass decides (it may refuse a second generation).
    Manager->GenerateMap();
    EXPECT_EQ(Manager->Generations, 2);

    Manager->Finish();
    // The second call finds the map generated already and must not announce it again, hence the
    // count of 1 below.
    Manager->Finish();
    EXPECT_TRUE(Manager->IsGenerated());
    EXPECT_EQ(Announced, 1);
    Manager->GenerateMap();
    EXPECT_EQ(Manager->Generations, 2) << "a generated map is not generated again";

    // The base manager generates nothing and never becomes generated.
    URZ_MapManager* Plain = NewObject<URZ_MapManager>(Owner);
    // This manager is not registered, so GenerateMap is called here on a component that has not
    // begun play.
    Plain->GenerateMap();
    EXPECT_FALSE(Plain->IsGenerated());
}
