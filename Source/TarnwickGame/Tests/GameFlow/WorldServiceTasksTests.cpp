/*
 * Checks the tasks that start world services, map generation and AI spawning, together with the
 * map manager behind the first. The manager creates a layer per configured class and calls
 * GenerateLayer; the layers report back through OnLayerCompleted, and the last report binds their
 * textures to the material and marks the map generated. Two test layers control that timing: one
 * reports from within GenerateLayer, the other waits for FinishJob. The tests set the manager's
 * layer classes themselves before generating, and those that need a finished map or bound textures
 * supply a material instance too.
 */
#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "Game/TarnwickGameState.h"
#include "GameFlow/RZ_WorldServiceTasks.h"
#include "GameFlowTestFixture.h"
#include "Logging/LogCapture.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/App.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

// The process as a headless program runs it: it can never render, until the scope ends.
struct FNeverRenderingScope
{
    // The flag belongs to the whole process, so it has to be turned back on when the scope ends,
    // or later tests would run as headless too.
    FNeverRenderingScope() { FApp::SetCanEverRender(false); }
    ~FNeverRenderingScope() { FApp::SetCanEverRender(true); }
    // A copy would run the destructor a second time and switch rendering back on while the
    // original scope is still open.
    FNeverRenderingScope(const FNeverRenderingScope&) = delete;
    FNeverRenderingScope& operator=(const FNeverRenderingScope&) = delete;
};

// A layer whose one texture, named by the test, is ready at once.
class URZTestInstantMapLayer : public URZ_GeneratedWorldMapLayer
{
    DECLARE_CLASS(URZTestInstantMapLayer, URZ_GeneratedWorldMapLayer)

public:
    URZTestInstantMapLayer() = default;

    // Shared with the deferred layer below, so that both can offer a texture under the same name.
    static inline FName TextureName = FName(TEXT("BiomeTexture"));

    void GenerateLayer() override
    {
        // The texture goes in before the report, because the last report makes the manager bind
        // what the layers hold.
        GeneratedTextures.Add(TextureName, NewObject<UTexture>(this));
        // Reports while the manager is still inside GenerateMap. The layer's outer has to be the
        // manager, as the cast result is used directly.
        Cast<URZ_GeneratedWorldMapManager>(GetOuter())->OnLayerCompleted(this);
    }
};
IMPLEMENT_CLASS(URZTestInstantMapLayer);

// A layer that starts a job and reports only when the test finishes it.
class URZTestDeferredMapLayer : public URZ_GeneratedWorldMapLayer
{
    DECLARE_CLASS(URZTestDeferredMapLayer, URZ_GeneratedWorldMapLayer)

public:
    URZTestDeferredMapLayer() = default;

    void GenerateLayer() override
    {
        // Both textures exist before the job is finished, so a test can tell that binding waits
        // for the report and not for the texture.
        GeneratedTextures.Add(FName(TEXT("MicroBiomeTexture")), NewObject<UTexture>(this));
        GeneratedTextures.Add(URZTestInstantMapLayer::TextureName, NewObject<UTexture>(this));
        ++PendingTasks;
    }
    void FinishJob()
    {
        // The count is back at 0 before the report, so the layer has no job pending when the
        // manager hears from it. Call this once for each GenerateLayer.
        --PendingTasks;
        Cast<URZ_GeneratedWorldMapManager>(GetOuter())->OnLayerCompleted(this);
    }
};
IMPLEMENT_CLASS(URZTestDeferredMapLayer);

namespace
{
struct FWorldServiceTasksTest : FGameFlowTestFixture
{
    // Goes through the game state, so it cannot be called after a test has removed that; such a
    // test fetches the manager beforehand.
    URZ_GeneratedWorldMapManager* Map() const { return World->GetGameState<ATarnwickGameState>()->MapManager; }

    // Gives the map manager a material instance, as a map material on the class defaults would.
    UMaterialInstanceDynamic* GiveMapMaterial() const
    {
        UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(GetTransientPackage()), Map());
        Map()->MapMaterialInstance = Instance;
        return Instance;
    }
};
}

TEST_F(FWorldServiceTasksTest, TheGeneratedMapIsDoneWhenEveryLayerHasReported)
{
    URZ_GeneratedWorldMapManager* Manager = Map();
    UMaterialInstanceDynamic* Material = GiveMapMaterial();
    // A fraction above one half tells truncation from rounding: 1025.7 becomes 1025, where
    // rounding would give 1026.
    Manager->Resolution = 1025.7f;
    // The deferred layer is listed first but completes last, which makes the two orders differ:
    // instances are deferred, instant; completions are instant, deferred. For the shared name, the
    // material ends with the deferred texture because it is bound last, and GetLayerTexture
    // returns the same one because that layer comes first among the instances.
    Manager->LayerClasses = {URZTestDeferredMapLayer::StaticClass(), URZTestInstantMapLayer::StaticClass()};
    int32 Announced = 0;
    Manager->OnMapGenerated.AddLambda([&](URZ_MapManager*) { ++Announced; });

    Manager->GenerateMap();
    ASSERT_EQ(Manager->LayerInstances.Num(), 2);
    URZTestDeferredMapLayer* Deferred = Cast<URZTestDeferredMapLayer>(Manager->LayerInstances[0]);
    ASSERT_NE(Deferred, nullptr);
    const URZ_GeneratedWorldMapLayer* Instant = Manager->LayerInstances[1];
    EXPECT_TRUE(Instant->IsA<URZTestInstantMapLayer>());
    for (const URZ_GeneratedWorldMapLayer* Layer : Manager->LayerInstances)
    {
        EXPECT_EQ(Layer->GetOuter(), Manager);
        EXPECT_EQ(Layer->Resolution, 1025) << "the resolution truncated";
        EXPECT_EQ(Layer->MapTexture, Material);
    }
    EXPECT_FALSE(Manager->IsGenerated()) << "one layer is still at work";
    // The instant layer already holds a texture of this name and has reported, so null here means
    // that binding really waits.
    EXPECT_EQ(Material->K2_GetTextureParameterValue(FName(TEXT("BiomeTexture"))), nullptr) << "nothing is bound before the last layer";

    Deferred->FinishJob();
    EXPECT_TRUE(Manager->IsGenerated());
    EXPECT_EQ(Announced, 1);
    ASSERT_EQ(Manager->CompletedLayers.Num(), 2);
    // Index 1 here, though the same layer has index 0 in LayerInstances.
    EXPECT_EQ(Manager->CompletedLayers[1], Deferred);
    // Bound in completion order: the later layer's texture of a shared name wins.
    EXPECT_EQ(Material->K2_GetTextureParameterValue(FName(TEXT("BiomeTexture"))), Deferred->GeneratedTextures.FindRef(FName(TEXT("BiomeTexture"))));
    EXPECT_EQ(Material->K2_GetTextureParameterValue(FName(TEXT("MicroBiomeTexture"))), Deferred->GeneratedTextures.FindRef(FName(TEXT("MicroBiomeTexture"))));
    // The first layer holding a name answers for it, whatever the case of the name asked for.
    EXPECT_EQ(Manager->GetLayerTexture(FName(TEXT("biometexture"))), Deferred->GeneratedTextures.FindRef(FName(TEXT("BiomeTexture"))));
    // A name that no layer holds gives null.
    EXPECT_EQ(Manager->GetLayerTexture(FName(TEXT("HeightTexture"))), nullptr);
}

TEST_F(FWorldServiceTasksTest, GenerationIsRefusedWithoutLayerClassesOrWhenLayersExist)
{
    URZ_GeneratedWorldMapManager* Manager = Map();
    GiveMapMaterial();
    // The shipped configuration gives the manager its layers: this one has none.
    Manager->LayerClasses.Empty();
    {
        // Captured per block, so that the messages of one refusal are not mistaken for those of
        // the other.
        FLogCapture Capture;
        Manager->GenerateMap();
        EXPECT_TRUE(Capture.Contains(TEXT("GeneratedWorldMapManager has no LayerClasses assigned!"), ELogVerbosity::Warning));
        EXPECT_TRUE(Manager->LayerInstances.IsEmpty());
        EXPECT_FALSE(Manager->IsGenerated());
    }
    // The deferred layer is left unfinished, so the second refusal rests on layers existing and
    // not on the map being generated.
    Manager->LayerClasses = {URZTestDeferredMapLayer::StaticClass()};
    Manager->GenerateMap();
    ASSERT_EQ(Manager->LayerInstances.Num(), 1);
    {
        FLogCapture Capture;
        Manager->GenerateMap();
        EXPECT_TRUE(Capture.Contains(TEXT("GeneratedWorldMapManager has already generated layers!"), ELogVerbosity::Warning));
        EXPECT_EQ(Manager->LayerInstances.Num(), 1) << "nothing changes";
    }
}

TEST_F(FWorldServiceTasksTest, AProcessThatNeverRendersExpectsNoLayerClassesAndSaysSoAtLogLevel)
{
    // Has to outlive the GenerateMap call below, which is where the process's ability to render
    // makes a difference.
    const FNeverRenderingScope Headless;
    URZ_GeneratedWorldMapManager* Manager = Map();
    Manager->LayerClasses.Empty();
    FLogCapture Capture;
    Manager->GenerateMap();
    EXPECT_TRUE(Capture.Contains(TEXT("GeneratedWorldMapManager has no LayerClasses assigned!"), ELogVerbosity::Log));
    // The same text is looked for at both levels, so a message logged twice, once as a warning,
    // would fail.
    EXPECT_FALSE(Capture.Contains(TEXT("GeneratedWorldMapManager has no LayerClasses assigned!"), ELogVerbosity::Warning));
    EXPECT_TRUE(Manager->LayerInstances.IsEmpty());
    EXPECT_FALSE(Manager->IsGenerated());
}

// All layers reporting is not enough to finish the map: the one layer is counted as completed, yet
// without a material instance IsGenerated stays false.
TEST_F(FWorldServiceTasksTest, WithoutAMaterialInstanceTheLastLayerLeavesTheMapUngenerated)
{
    URZ_GeneratedWorldMapManager* Manager = Map();
    Manager->MapMaterialInstance = nullptr;
    Manager->LayerClasses = {URZTestInstantMapLayer::StaticClass()};
    Manager->GenerateMap();
    EXPECT_EQ(Manager->CompletedLayers.Num(), 1);
    EXPECT_FALSE(Manager->IsGenerated());
}

TEST_F(FWorldServiceTasksTest, TheMapTaskAsksTheGameStatesManagerAndFinishesAtOnce)
{
    URZ_GeneratedWorldMapManager* Manager = Map();
    GiveMapMaterial();
    Manager->LayerClasses = {URZTestDeferredMapLayer::StaticClass()};
    URZ_GenerateMap_Task* Task = Start<URZ_GenerateMap_Task>();
    EXPECT_EQ(Task->GetTaskName(), FName(TEXT("Generate World Map")));
    EXPECT_EQ(Finished, 1) << "the task does not wait for the layers";
    EXPECT_EQ(Manager->LayerInstances.Num(), 1);
    EXPECT_FALSE(Manager->IsGenerated());

    // Without the game state's manager the task says so and finishes all the same.
    World->SetGameState(nullptr);
    // Set up after the first task has run, so the error found below comes from the second one.
    FLogCapture Capture;
    Start<URZ_GenerateMap_Task>();
    EXPECT_EQ(Finished, 2);
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_GenerateMap_Task::OnStartTask: GeneratedMapManager is not valid."), ELogVerbosity::Error));
}

TEST_F(FWorldServiceTasksTest, TheAISpawningTaskStartsSpawningOnTheServerOnly)
{
    URZ_ProximitySpawningSubsystem* Spawning = World->GetSubsystem<URZ_ProximitySpawningSubsystem>();
    ASSERT_NE(Spawning, nullptr);
    URZ_ActorTypeSettings* Deer = NewObject<URZ_ActorTypeSettings>(CreatePackage(TEXT("/Game/Spawning/AT_TaskDeer")), FName(TEXT("AT_TaskDeer")));
    // Makes the type known to the asset manager; its name is expected among the spawn managers at
    // the end.
    ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(Deer->GetPrimaryAssetId(), FSoftObjectPath(Deer)));

    // The client run comes first, because the server run leaves managers behind and the check for
    // an empty list would then fail.
    World->SetNetMode(NM_Client);
    URZ_StartAISpawning_Task* Task = Start<URZ_StartAISpawning_Task>();
    World->SetNetMode(NM_Standalone);
    EXPECT_EQ(Task->GetTaskName(), FName(TEXT("Start AI Spawning Task")));
    EXPECT_EQ(Finished, 1);
    EXPECT_TRUE(Spawning->GetProximitySpawnManagers().IsEmpty()) << "a client starts nothing";

    Start<URZ_StartAISpawning_Task>();
    EXPECT_EQ(Finished, 2);
    // The loaded type, and the content's wildlife, which the task loads with the microbiomes that budget it.
    TArray<FString> Types;
    for (const URZ_ProximitySpawnManager* Manager : Spawning->GetProximitySpawnManagers())
    {
        // A missing manager or missing settings becomes an empty name, so the comparison below
        // fails with a readable list instead of a null access.
        Types.Add(Manager && Manager->GetActorTypeSettings() ? Manager->GetActorTypeSettings()->GetName() : FString());
    }
    // Sorted, so the comparison does not depend on the order in which the managers were created.
    Types.Sort();
    // The whole list is compared, so an extra or a duplicate manager fails as well as a missing
    // one.
    ASSERT_EQ(Types, (TArray<FString>{TEXT("AT_TaskDeer"), TEXT("AT_Wildlife")}));
}
