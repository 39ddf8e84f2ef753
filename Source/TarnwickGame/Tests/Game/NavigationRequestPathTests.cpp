// The request-path task over the grid navigation of a game world: who may ask, what it reports.

#include "Navigation/RZ_RequestPathTask.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "Navigation/TarnwickPurroNavigation.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "NavigationPlanTestTypes.h"

#include "AIController.h"
#include "Async/TaskGraphInterfaces.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/WorldSettings.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Counts the events of a request-path task.
class URequestPathTestListener : public UObject
{
    DECLARE_CLASS(URequestPathTestListener, UObject)

public:
    void OnFailed() { ++Failed; }
    void OnFinished(uint8 Result, AAIController* Controller)
    {
        // Results and Controllers grow together, so the same index in both arrays describes one
        // finish event.
        Results.Add(Result);
        Controllers.Add(Controller);
    }
    // Kept apart from Results so that a test can tell a request that failed from one that finished
    // with an Invalid result.
    int32 Failed = 0;
    TArray<uint8> Results;
    TArray<AAIController*> Controllers;
};
// Both handlers are registered with reflection because Request binds them with AddDynamic, which
// finds its target by function name.
IMPLEMENT_CLASS(URequestPathTestListener)
    .Function("OnFailed", &ThisClass::OnFailed, FUNC_None)
    .Function("OnFinished", &ThisClass::OnFinished, FUNC_None, {"Result", "AIController"});

namespace
{
using namespace NavPlanTest;

// A game world whose navigation holds one corridor part, tiles (0..4, 0, 0), for the asset; an AI
// controlled character stands on its first tile.
class NavigationRequestPath : public ::testing::Test
{
protected:
    // A failed ASSERT here ends SetUp early and skips the test body, but gtest still runs
    // TearDown. That is why TearDown tests Listener and World before using them.
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("RequestPathMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        // This has to be set before SetGameMode, which falls back to the world settings when the
        // URL names no game mode.
        World->GetWorldSettings()->DefaultGameMode = ATarnwickGameMode::StaticClass();
        ASSERT_TRUE(World->SetGameMode(FURL(TEXT("RequestPathMap"))));
        World->InitializeActorsForPlay(FURL(TEXT("RequestPathMap")));
        World->BeginPlay();
        Asset = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
        // The grid is looked up by asset, so a request reaches the corridor published below only
        // if it resolves to this same Asset. The asset is not registered for the character here,
        // and the missing-asset test depends on that.
        URZ_WorldGridController* Controller = UTarnwickNavigationFunctionLibrary::GetGridForAgent(Asset, World);
        ASSERT_NE(Controller, nullptr);
        Corridor = MakeCorridor(5);
        FPlanWorld Plan;
        Plan.Place(Corridor, 1);
        Controller->PublishSnapshots(Plan.Publish());
        Character = SpawnCharacterAt(PlanTileFloor({0, 0, 0}));
        AI = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        AI->Possess(Character);
        Listener = NewObject<URequestPathTestListener>(GetTransientPackage());
        // The fixture's raw pointer does not keep the object alive for the garbage collector, so
        // the listener stays in the root set until TearDown.
        Listener->AddToRoot();
    }
    void TearDown() override
    {
        // The listener leaves the root set and the world is destroyed before the collection, so
        // that both can be reclaimed by it. Tasks still queued for the game thread run last and do
        // not spill into the next test.
        if (Listener) Listener->RemoveFromRoot();
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }
    ACharacter* SpawnCharacterAt(const FVector& Feet) const
    {
        ACharacter* Spawned = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(Feet));
        // A character's actor location is not at its feet, so the error is measured after spawning
        // and then added. If the feet come out at Z -90 for a wanted Z of 0, the offset is +90 and
        // the actor moves up by that much.
        const FVector Offset = Feet - URZ_CharacterFunctionLibrary::GetFeetTransform(Spawned).GetLocation();
        Spawned->SetActorLocation(Spawned->GetActorLocation() + Offset);
        return Spawned;
    }
    URZ_RequestPathTask* Request(const FVector& Goal, UNavGenerationDataAsset* GivenAsset)
    {
        // Null means the request was refused, and it is passed on to the caller. An accepted task
        // is returned without being activated, so each test decides when planning happens.
        URZ_RequestPathTask* Task = URZ_RequestPathTask::RequestPath(Character, Goal, GivenAsset, nullptr);
        if (Task)
        {
            // Both events are bound before activation because the task plans and reports inside
            // ReadyForActivation; a later binding would miss them.
            Task->OnRequestFailed.AddDynamic(Listener, &URequestPathTestListener::OnFailed);
            Task->OnRequestFinished.AddDynamic(Listener, &URequestPathTestListener::OnFinished);
        }
        return Task;
    }

    UWorld* World = nullptr;
    UNavGenerationDataAsset* Asset = nullptr;
    FPartRef Corridor;
    ACharacter* Character = nullptr;
    AAIController* AI = nullptr;
    URequestPathTestListener* Listener = nullptr;
};

TEST_F(NavigationRequestPath, APathIsPlannedAtActivationAndReportedWithTheController)
{
    URZ_RequestPathTask* Task = Request(PlanTileFloor({4, 0, 0}), Asset);
    ASSERT_NE(Task, nullptr);
    EXPECT_EQ(Task->GetState(), EGameplayTaskState::AwaitingActivation);
    EXPECT_EQ(Task->GetPriority(), EAITaskPriority::High);
    EXPECT_FALSE(Task->PathPlan.IsValid());
    Task->ReadyForActivation();
    // The world is not ticked between activation and this check, so the plan and its report must
    // be complete when ReadyForActivation returns.
    EXPECT_TRUE(Task->IsFinished());
    // An ASSERT, because the next lines read index 0 of both arrays.
    ASSERT_EQ(Listener->Results.Num(), 1);
    EXPECT_EQ(Listener->Results[0], EPathFollowingResult::Success);
    EXPECT_EQ(Listener->Controllers[0], AI);
    EXPECT_EQ(Listener->Failed, 0);
    ASSERT_TRUE(Task->PathPlan.IsValid());
    EXPECT_EQ(Task->PathPlan.TilePath.GetLastPathPoint(), TOptional<FTarnwickTile>(FTarnwickTile(4, 0, 0)));
}

TEST_F(NavigationRequestPath, TheRegisteredAssetStandsInForAMissingOneAndNoAssetFails)
{
    URZ_RequestPathTask* Unregistered = Request(PlanTileFloor({4, 0, 0}), nullptr);
    ASSERT_NE(Unregistered, nullptr);
    Unregistered->ReadyForActivation();
    EXPECT_EQ(Listener->Failed, 1);
    EXPECT_TRUE(Listener->Results.IsEmpty()) << "a missing asset raises only the failure";
    EXPECT_TRUE(Unregistered->IsFinished());

    // Registration comes only after the first request has failed, so the same null argument is
    // tried without and with a registered asset.
    UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Character, Asset, World);
    URZ_RequestPathTask* Registered = Request(PlanTileFloor({4, 0, 0}), nullptr);
    Registered->ReadyForActivation();
    EXPECT_EQ(Registered->NavGenerationDataAsset, Asset);
    // The failed request added no result, so the single entry must come from the second request.
    ASSERT_EQ(Listener->Results.Num(), 1);
    EXPECT_EQ(Listener->Results[0], EPathFollowingResult::Success);
}

TEST_F(NavigationRequestPath, AGoalWithoutAPathFinishesInvalidAndAtTheGoalThePlanIsNotValid)
{
    const struct
    {
        const char* Name;
        FVector Goal;
    } Cases[] = {
        {"off the grid", FVector(5000, 5000, 10)},
        // Already there (the query starts at the character's location, here within the acceptable
        // radius of the goal tile's centre): the plan holds the part but no tiles.
        {"at the goal", FVector(50, 50, 50)},
    };
    for (const auto& C : Cases)
    {
        // Set again for each case: the character stands 2 units from the second goal in X and far
        // from the first.
        Character->SetActorLocation(FVector(52, 50, 50));
        // Clearing the results lets each case expect exactly one.
        Listener->Results.Reset();
        URZ_RequestPathTask* Task = Request(C.Goal, Asset);
        Task->ReadyForActivation();
        ASSERT_EQ(Listener->Results.Num(), 1) << C.Name;
        EXPECT_EQ(Listener->Results[0], EPathFollowingResult::Invalid) << C.Name;
        EXPECT_FALSE(Task->PathPlan.IsValid()) << C.Name;
    }
    // Checked over both cases: a goal that yields no tiles ends in an Invalid finish and does not
    // raise the failure event.
    EXPECT_EQ(Listener->Failed, 0);
}

TEST_F(NavigationRequestPath, OnlyAILivingCharactersMayAsk)
{
    // The control uses the same goal and asset as the refusals below, so those can only be due to
    // the character.
    EXPECT_NE(URZ_RequestPathTask::RequestPath(Character, FVector::ZeroVector, Asset, nullptr), nullptr) << "the control";
    EXPECT_EQ(URZ_RequestPathTask::RequestPath(nullptr, FVector::ZeroVector, Asset, nullptr), nullptr);
    ACharacter* Uncontrolled = SpawnCharacterAt(PlanTileFloor({1, 0, 0}));
    EXPECT_EQ(URZ_RequestPathTask::RequestPath(Uncontrolled, FVector::ZeroVector, Asset, nullptr), nullptr);
    // The character refused for having no controller now gets one, which shows that the controller
    // must be an AI controller and not just present.
    APlayerController* Player = World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    Player->Possess(Uncontrolled);
    EXPECT_EQ(URZ_RequestPathTask::RequestPath(Uncontrolled, FVector::ZeroVector, Asset, nullptr), nullptr) << "a player controller";
    // The pointer stays non-null after Destroy, so a plain null check would not refuse this
    // request. It comes last because it uses up the fixture's character.
    Character->Destroy();
    EXPECT_EQ(URZ_RequestPathTask::RequestPath(Character, FVector::ZeroVector, Asset, nullptr), nullptr) << "a destroyed character";
}
}
