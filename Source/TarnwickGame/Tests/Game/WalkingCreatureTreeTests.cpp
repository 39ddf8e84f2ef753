// The walking creature's whole road in a game world: spawned from its character data asset, its
// controller comes from the behaviour data asset, its behaviour-tree brain takes the controller's brain
// slot and runs the tree the content script builds, which walks it 12 m ahead over the grid navigation
// and rests there. A creature the grid navigation does not know gets no path and stays.

#include "AISystem/Components/RZ_BtCharacterComponent.h"
#include "AISystem/RZ_BtCreature.h"
#include "AISystem/TarnwickAIController.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtInstance.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "NavigationPlanTestTypes.h"

#include "AIController.h"
#include "Components/CapsuleComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "Misc/Paths.h"
#include "Physics/PhysicsScene.h"
#include "ScriptHost.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
using namespace NavPlanTest;

class FWalkingFlatGround : public IPhysicsHeightField
{
public:
    double GetHeight(double, double) const override { return 10.0; }
};

class WalkingCreatureTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The corridor stands for the whole navigation: nothing is analysed that could replace it.
        GetMutableDefault<UTarnwickNavigationDeveloperSettings>()->EnablePurroNav = false;
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ATarnwickGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        ASSERT_TRUE(World->HasBegunPlay());
        AActor* Ground = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        World->SetCollisionTerrain(Ground, MakeShared<FWalkingFlatGround>());

        Navigation = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
        URZ_WorldGridController* Grid = UTarnwickNavigationFunctionLibrary::GetGridForAgent(Navigation, World);
        ASSERT_NE(Grid, nullptr);
        FPlanWorld Plan;
        Plan.Place(MakeCorridor(16), 1);
        Grid->PublishSnapshots(Plan.Publish());

        ASSERT_TRUE(Host.LoadModuleFile(FPaths::Combine(FScriptHost::GetContentScriptsFolder(), TEXT("CreatureWalk.as"))));
        Factory = Host.FindScriptClass(TEXT("UCreatureWalkTree"));
        ASSERT_NE(Factory, nullptr);
    }
    void TearDown() override
    {
        GetMutableDefault<UTarnwickNavigationDeveloperSettings>()->EnablePurroNav = true;
        World = nullptr;
        Loop.Exit();
    }
    void Tick(int32 Frames)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame) Loop.Tick(1.0f / 30.0f);
    }
    // The creature at the corridor's west end, facing east, with the content tree as its brain; its
    // grid navigation registered when bOnTheGrid.
    ARZ_BtCreature* Spawn(bool bOnTheGrid)
    {
        UBehaviourComponentDataAsset* Behaviour = NewObject<UBehaviourComponentDataAsset>(GetTransientPackage());
        Behaviour->BrainKind = ERZ_BrainKind::ScriptableBehaviorTree;
        Behaviour->ScriptableBehavior = Factory;
        Behaviour->BehaviorContextFactory = UBtContextFactory::StaticClass();
        Behaviour->AIController = ATarnwickAIController::StaticClass();
        UCharacterPrimaryDataAsset* Asset = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage());
        Asset->ComponentDataAssets.Add(Behaviour);
        const double HalfHeight = GetDefault<ARZ_BtCreature>()->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
        const FTransform Where(FRotator::ZeroRotator, PlanTileFloor({0, 0, 0}) + FVector(0.0, 0.0, HalfHeight + 2.0));
        ARZ_BtCreature* Creature =
            World->SpawnActorDeferred<ARZ_BtCreature>(ARZ_BtCreature::StaticClass(), Where, nullptr, nullptr, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
        if (!Creature) return nullptr;
        Creature->CharacterDataAsset = Asset;
        if (bOnTheGrid) UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Creature, Navigation, World);
        Creature->FinishSpawning(Where);
        return Creature;
    }
    static FVector Feet(const ARZ_BtCreature* Creature) { return URZ_CharacterFunctionLibrary::GetFeetTransform(Creature).GetLocation(); }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    UNavGenerationDataAsset* Navigation = nullptr;
    FScriptHost Host;
    UClass* Factory = nullptr;
};
}

TEST_F(WalkingCreatureTree, TheContentTreeWalksTheCreatureAheadOverTheGridAndRestsThere)
{
    ARZ_BtCreature* Creature = Spawn(true);
    ASSERT_NE(Creature, nullptr);
    const AAIController* Controller = Cast<ATarnwickAIController>(Creature->GetController());
    ASSERT_NE(Controller, nullptr) << "the controller of its behaviour data asset possesses it";
    Tick(2);
    EXPECT_EQ(Creature->BehaviourTreeBrain->GetSelectedBrain(), ERZ_BrainKind::ScriptableBehaviorTree);
    EXPECT_EQ(Controller->GetBrainComponent(), Creature->BehaviourTreeBrain.Get()) << "the brain holds the controller's brain slot";
    EXPECT_TRUE(Creature->BehaviourTreeBrain->IsRunning());

    const double StartX = Feet(Creature).X;
    bool bWalked = false;
    for (int32 Frame = 0; Frame < 900 && !(bWalked && Controller->GetMoveStatus() == EPathFollowingStatus::Idle); ++Frame)
    {
        Tick(1);
        bWalked = bWalked || Controller->GetMoveStatus() != EPathFollowingStatus::Idle;
    }
    ASSERT_TRUE(bWalked) << "its tree moved it";
    const FVector Arrived = Feet(Creature);
    // 12 m ahead, give or take the move's acceptance and the capsule.
    EXPECT_NEAR(Arrived.X - StartX, 1200.0, 60.0);
    EXPECT_NEAR(Arrived.Y, PlanTileFloor({0, 0, 0}).Y, 20.0) << "along the corridor";
    // It rests there with its brain running: the goal was fixed when the walk began.
    Tick(90);
    EXPECT_LT(FVector::Dist2D(Feet(Creature), Arrived), 50.0) << "no second walk";
    EXPECT_TRUE(Creature->BehaviourTreeBrain->IsRunning());
    EXPECT_EQ(Controller->GetMoveStatus(), EPathFollowingStatus::Idle);
}

TEST_F(WalkingCreatureTree, ACreatureTheGridDoesNotKnowGetsNoPathAndStays)
{
    ARZ_BtCreature* Creature = Spawn(false);
    ASSERT_NE(Creature, nullptr);
    ASSERT_NE(Creature->GetController(), nullptr);
    const FVector Start = Feet(Creature);
    Tick(150);
    EXPECT_LT(FVector::Dist2D(Feet(Creature), Start), 5.0) << "no straight walk without the grid's path";
}
