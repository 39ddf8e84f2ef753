// The second road from a grid path to movement: the path follower, the character's navigation
// component and the grid move-to task, over a published corridor of a game world.

#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickAITask_MoveTo.h"
#include "Navigation/TarnwickNavigationComponent.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "Navigation/TarnwickPathFollower.h"
#include "Navigation/TarnwickPurroNavigationSubsystem.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "NavigationPlanTestTypes.h"

#include "AIController.h"
#include "Async/TaskGraphInterfaces.h"
#include "BrainComponent.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/WorldSettings.h"
#include "Physics/PhysicsScene.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Steers straight at the tile walked to, and counts what the follower tells it.
class UGridMoveTestFollower : public UTarnwickPathFollower
{
    DECLARE_CLASS(UGridMoveTestFollower, UTarnwickPathFollower)

public:
    // The vector runs from the agent to the segment's target and is not normalised: an agent at X
    // 30 heading for X 150 gets (120, 0, 0). Z is cleared so that a height difference between feet
    // and tile does not steer.
    FVector ReceiveOnFollowPathSegment_Implementation(float DeltaTime, const FPathSegmentData& Segment) override
    {
        ++SegmentCalls;
        const FVector To = Segment.Target_NextSegmentLocation - Segment.AgentData.CurrentLocation;
        return FVector(To.X, To.Y, 0.0);
    }
    // Not called in an update that finishes the plan or waits for its tile path; the script test
    // below holds it to one call in three updates.
    void ReceiveOnTick_Implementation(float DeltaTime) override { ++TickCalls; }
    void ReceiveOnIsBlocked_Implementation() override { ++BlockedCalls; }
    int32 SegmentCalls = 0;
    int32 TickCalls = 0;
    int32 BlockedCalls = 0;
};
IMPLEMENT_CLASS(UGridMoveTestFollower);

namespace
{
using namespace NavPlanTest;

class FFlatGround : public IPhysicsHeightField
{
public:
    explicit FFlatGround(double InZ) : Z(InZ) {}
    double GetHeight(double, double) const override { return Z; }

private:
    double Z;
};

// A character that carries its navigation component from construction, as content characters do.
class AGridMoveTestWalker : public ARZ_CharacterBase
{
    DECLARE_CLASS(AGridMoveTestWalker, ARZ_CharacterBase)

public:
    // As a default subobject the component already exists when the actor is possessed, unlike the
    // fixture's own component, which is added after possession.
    AGridMoveTestWalker() { Navigation = CreateDefaultSubobject<UTarnwickNavigationComponent>(TEXT("Navigation")); }
    TObjectPtr<UTarnwickNavigationComponent> Navigation;
};
IMPLEMENT_CLASS(AGridMoveTestWalker).Property("Navigation", &ThisClass::Navigation, CPF_None);

// A game world whose navigation holds one corridor part, tiles (0..4, 0, 0) on ground at height 10,
// and a character with a navigation component configured by a navigation data asset.
class NavigationGridMove : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The corridor stands for the whole navigation: nothing is analysed that could replace it.
        GetMutableDefault<UTarnwickNavigationDeveloperSettings>()->EnablePurroNav = false;
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("GridMoveMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->GetWorldSettings()->DefaultGameMode = ATarnwickGameMode::StaticClass();
        ASSERT_TRUE(World->SetGameMode(FURL(TEXT("GridMoveMap"))));
        World->InitializeActorsForPlay(FURL(TEXT("GridMoveMap")));
        World->BeginPlay();
        Ground = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        World->SetCollisionTerrain(Ground, MakeShared<FFlatGround>(10.0));

        Asset = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
        // The same Asset goes into NavigationData below, and through it the component arrives at
        // this very grid.
        Grid = UTarnwickNavigationFunctionLibrary::GetGridForAgent(Asset, World);
        ASSERT_NE(Grid, nullptr);
        PublishCorridor();

        NavigationData = NewObject<UNavigationComponentDataAsset>(GetTransientPackage());
        // The settings reach the component along a chain: the character points to CharacterData,
        // which lists NavigationData, which names the follower class and the generation asset.
        // Without NavigationData in that list no follower is made.
        NavigationData->PathFollower = UGridMoveTestFollower::StaticClass();
        NavigationData->NavGenerationDataAsset = Asset;
        CharacterData = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage());
        CharacterData->ComponentDataAssets.Add(NavigationData);

        Character = World->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FTransform(PlanTileFloor({0, 0, 0}) + FVector(0, 0, 100)));
        Character->CharacterDataAsset = CharacterData;
        AI = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        AI->Possess(Character);
        // The end of a move is reported as a message to the controller's brain. This component is
        // there so that tests can count and read what arrives in MessagesToProcess.
        Brain = NewObject<UBrainComponent>(AI);
        Brain->RegisterComponent();
        AI->BrainComponent = Brain;
        Navigation = NewObject<UTarnwickNavigationComponent>(Character);
        Navigation->RegisterComponent();
        // The character was possessed before this component existed, so the hook and the restart
        // are called by hand. The hook must come first: Restart makes the follower from the data
        // that the hook picks up.
        Navigation->OnCharacterPrimaryDataAssetSet();
        Navigation->Restart();
        // One second of frames, so that a character spawned above the floor has landed before the
        // test body runs.
        Tick(30);
    }
    void TearDown() override
    {
        // These settings and the flag below are global and outlive the world, so they are restored
        // here, where it happens even if an assertion ended the test early.
        GetMutableDefault<UTarnwickNavigationDeveloperSettings>()->MarkCountUntilTileRemoval = SavedMarkCount;
        GetMutableDefault<UTarnwickNavigationDeveloperSettings>()->EnablePurroNav = true;
        PurroNavigationDebug::bAllowedToMove = true;
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }
    void PublishCorridor()
    {
        Corridor = MakeCorridor(5);
        FPlanWorld Plan;
        Plan.Place(Corridor, 1);
        // A new publication takes the place of the old one; the failed replan test uses this to
        // take the corridor away.
        Grid->PublishSnapshots(Plan.Publish());
    }
    void Tick(int32 Frames, float Dt = 1.0f / 30.0f)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame) World->Tick(LEVELTICK_All, Dt);
    }
    FVector Feet() const { return URZ_CharacterFunctionLibrary::GetFeetTransform(Character).GetLocation(); }
    // Null before a restart has made a follower, and also if the follower is of another class.
    UGridMoveTestFollower* Follower() const { return Cast<UGridMoveTestFollower>(Navigation->GetPathFollower()); }
    // The corridor's plan from tile 0 to tile 4.
    TSharedPtr<FPathPlan> CorridorPlan() const
    {
        // The search runs between two floor points, independent of where the character stands. The
        // result is wrapped in a plan of its own at each call, so a test can change it, as with
        // bTilePathPending, without touching another.
        const FPathPlan Found = UTarnwickNavigationFunctionLibrary::TryFindPath(World, PlanTileFloor({0, 0, 0}), PlanTileFloor({4, 0, 0}), Asset, Grid);
        return MakeShared<FPathPlan>(Found);
    }
    FAgentMovementData AgentAt(const FVector& Feet) const
    {
        // Only the location is filled in. Tests pass this to the follower to place an agent
        // anywhere without moving the character.
        FAgentMovementData Data;
        Data.CurrentLocation = Feet;
        return Data;
    }
    // A grid move of the character to Goal, set up as its starter must.
    UTarnwickAITask_MoveTo* MakeMoveTask(const FVector& Goal, int32 Id = 7)
    {
        auto* Task = NewObject<UTarnwickAITask_MoveTo>(GetTransientPackage());
        Task->InitAITask(*AI, *AI, EAITaskPriority::High);
        Task->MessageReceiver = Character;
        Task->NavigationComponent = Navigation;
        Task->Pawn = Character;
        Task->RequestId = Id;
        Task->MoveRequest = UTarnwickNavigationFunctionLibrary::MakeMoveRequest(Asset, Goal);
        // The component and the task must carry the same id, because BeginMovement refuses a plan
        // whose id does not match its own. The id also comes back in the finish message, where the
        // walking test expects the default of 7.
        Navigation->RequestId = Id;
        Navigation->ActiveMoveTask = Task;
        Navigation->MoveRequest = Task->MoveRequest;
        // The task is returned before activation, so a test can still arrange things and then call
        // ReadyForActivation itself.
        return Task;
    }
    FString StateLine() const
    {
        // No line at all reads as an empty string, so a comparison fails plainly instead of
        // following a null pointer.
        const FTarnwickNavigationStateMessage* Line = Navigation->GetOnScreenNavigationStateMessages().Find(UTarnwickNavigationComponent::StateLineKey);
        return Line ? Line->Text : FString();
    }

    UWorld* World = nullptr;
    AActor* Ground = nullptr;
    UNavGenerationDataAsset* Asset = nullptr;
    URZ_WorldGridController* Grid = nullptr;
    FPartRef Corridor;
    UNavigationComponentDataAsset* NavigationData = nullptr;
    UCharacterPrimaryDataAsset* CharacterData = nullptr;
    ARZ_CharacterBase* Character = nullptr;
    AAIController* AI = nullptr;
    UBrainComponent* Brain = nullptr;
    UTarnwickNavigationComponent* Navigation = nullptr;
    // Read when the fixture is constructed, ahead of SetUp and the test body, so it holds the
    // value from before the blocked report test lowers it.
    int32 SavedMarkCount = UTarnwickNavigationDeveloperSettings::Get()->MarkCountUntilTileRemoval;
};

TEST_F(NavigationGridMove, RestartMakesTheFollowerAndRegistersTheCharacter)
{
    UGridMoveTestFollower* Made = Follower();
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->NavigationComponent.Get(), Navigation);
    EXPECT_EQ(Made->Character.Get(), Character);
    // The follower's values come from two places: the tile size from the generation asset, the
    // block detection settings from the navigation data asset.
    EXPECT_EQ(Made->TileSize, Asset->GetNavGenerationData().TileSize);
    EXPECT_EQ(Made->BlockDetectionSampleCount, NavigationData->BlockDetectionSampleCount);
    EXPECT_EQ(Navigation->GetWorldGridController(), Grid);
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::GetNavGridAgent(Character), Asset);

    // A character data asset without navigation data: a state message and no follower on restart.
    Character->CharacterDataAsset = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage());
    // A second component on the same character. The fixture's component has already read its data,
    // so the swapped asset matters to this one alone.
    UTarnwickNavigationComponent* Bare = NewObject<UTarnwickNavigationComponent>(Character);
    Bare->RegisterComponent();
    Bare->OnCharacterPrimaryDataAssetSet();
    Bare->Restart();
    EXPECT_EQ(Bare->GetPathFollower(), nullptr);
    const FTarnwickNavigationStateMessage* Line = Bare->GetOnScreenNavigationStateMessages().Find(-1);
    ASSERT_NE(Line, nullptr);
    EXPECT_EQ(Line->Text, TEXT("Has no NavigationComponentDataAsset in its CharacterPrimaryDataAsset"));
}

TEST_F(NavigationGridMove, ACharacterHandsItsDataAssetToItsNavigationComponentBeforeItsRestart)
{
    // Spawned as population and character spawning do: the data asset is in place before the
    // components initialize, and nothing calls the component's hook but the character.
    auto SpawnWalker = [this](UCharacterPrimaryDataAsset* Data) {
        const FTransform Where(PlanTileFloor({1, 0, 0}) + FVector(0, 0, 100));
        // Deferred spawning leaves a gap between construction and initialization, and the data
        // asset is set in that gap. An ordinary spawn would initialize the components before the
        // asset could be assigned.
        AGridMoveTestWalker* Walker = World->SpawnActorDeferred<AGridMoveTestWalker>(AGridMoveTestWalker::StaticClass(), Where);
        Walker->CharacterDataAsset = Data;
        Walker->FinishSpawning(Where);
        AAIController* Controller = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        // Possession is what restarts the navigation component here; the test calls neither the
        // hook nor Restart.
        Controller->Possess(Walker);
        return Walker;
    };
    const AGridMoveTestWalker* Walker = SpawnWalker(CharacterData);
    ASSERT_NE(Walker, nullptr);
    const UGridMoveTestFollower* Made = Cast<UGridMoveTestFollower>(Walker->Navigation->GetPathFollower());
    ASSERT_NE(Made, nullptr) << "the possession's restart found no navigation data";
    EXPECT_EQ(Made->BlockDetectionSampleCount, NavigationData->BlockDetectionSampleCount);
    EXPECT_EQ(Walker->Navigation->GetWorldGridController(), Grid);
    EXPECT_EQ(UTarnwickNavigationFunctionLibrary::GetNavGridAgent(Walker), Asset);

    // A data asset without navigation data: the component says so and makes no follower.
    const AGridMoveTestWalker* Bare = SpawnWalker(NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage()));
    ASSERT_NE(Bare, nullptr);
    EXPECT_EQ(Bare->Navigation->GetPathFollower(), nullptr);
    const FTarnwickNavigationStateMessage* Line = Bare->Navigation->GetOnScreenNavigationStateMessages().Find(UTarnwickNavigationComponent::StateLineKey);
    ASSERT_NE(Line, nullptr);
    EXPECT_EQ(Line->Text, TEXT("Has no NavigationComponentDataAsset in its CharacterPrimaryDataAsset"));
}

TEST_F(NavigationGridMove, BeginMovementTakesOnlyAMatchingRequestIdWithZeroAsAWildcard)
{
    struct FCase
    {
        int32 Mine;
        int32 Given;
        bool bBegins;
    };
    // Equal ids match, and 0 on either side matches a positive id, so {0, 5} and {5, 0} begin. An
    // id of -1 matches nothing, not even the wildcard, as {-1, 0} shows.
    const FCase Cases[] = {{5, 5, true}, {0, 5, true}, {5, 0, true}, {5, 6, false}, {-1, 5, false}, {5, -1, false}, {-1, 0, false}};
    for (const FCase& C : Cases)
    {
        // Ends the move of the case before. Without this, {5, 0} would leave the component moving
        // with a plan, and {5, 6}, which must be refused, would look as if it had begun.
        Navigation->EndMovement(0, FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::None));
        Navigation->RequestId = C.Mine;
        Navigation->BeginMovement(CorridorPlan(), C.Given);
        EXPECT_EQ(Navigation->GetMovementStatus() == EPathFollowingStatus::Moving, C.bBegins) << C.Mine << " " << C.Given;
        // Status and plan have to agree: a refused call neither starts the movement nor hands the
        // follower a plan.
        EXPECT_EQ(Follower()->GetPathPlan() != nullptr, C.bBegins) << C.Mine << " " << C.Given;
    }
}

TEST_F(NavigationGridMove, TheReachTestIncludesItsBoundsAndASinglePartPlanKnowsItsEndAtOnce)
{
    UGridMoveTestFollower* Walker = Follower();
    const TSharedPtr<FPathPlan> Plan = CorridorPlan();
    const FVector End = Plan->TilePath.GetLastTileLocation();
    // The radius is the agent's 25 times 1.05 plus the request's 5, in single precision (just under
    // 31.25); the height tolerance is a tile, 100.
    const double Radius = 25.0f * 1.05f + 5.0f;
    struct FCase
    {
        const char* Name;
        FVector Offset;
        bool bReached;
    };
    const FCase Cases[] = {
        {"at the radius", FVector(Radius, 0, 0), true},
        {"past the radius", FVector(Radius + 0.01, 0, 0), false},
        {"a tile above", FVector(0, 0, 100), true},
        {"more than a tile above", FVector(0, 0, 100.01), false},
    };
    for (const FCase& C : Cases)
    {
        // The plan is set again for each case because reaching the end drops it from the follower.
        Walker->SetPathPlan(Plan, UTarnwickNavigationFunctionLibrary::MakeMoveRequest(Asset, End), AgentAt(PlanTileFloor({0, 0, 0})));
        ASSERT_NE(Walker->GetPathPlan(), nullptr) << C.Name;
        EXPECT_EQ(Walker->GetPathSegmentData().Target_EndLocation, End) << "one part: the end is known on entry";
        // The agent is put straight at its test position instead of walking there. A cleared plan
        // is the sign of arrival, so 31.25 away counts as reached and 0.01 more does not.
        Walker->UpdatePathing(AgentAt(End + C.Offset), 0.1f);
        EXPECT_EQ(Walker->GetPathPlan() == nullptr, C.bReached) << C.Name;
    }
}

TEST_F(NavigationGridMove, TheScriptIsNotAskedInTheTickThatFinishedNorWhileTheTilePathIsPending)
{
    UGridMoveTestFollower* Walker = Follower();
    const TSharedPtr<FPathPlan> Plan = CorridorPlan();
    Walker->SetPathPlan(Plan, FTarnwickMoveRequest(), AgentAt(PlanTileFloor({0, 0, 0})));
    // The agent stands 20 west of the first tile's centre. Whether the follower aims at that tile
    // or the next one, some distance remains, so the steering vector cannot be zero.
    Walker->UpdatePathing(AgentAt(PlanTileFloor({0, 0, 0}) + FVector(-20, 0, 0)), 0.1f);
    EXPECT_EQ(Walker->SegmentCalls, 1);
    const FVector Steered = Walker->GetNextMoveLocation();
    EXPECT_FALSE(Steered.IsZero());

    Plan->bTilePathPending = true;
    // While the tile path is pending the script is not asked and the last steering result is kept,
    // so the agent would go on in its old direction.
    Walker->UpdatePathing(AgentAt(PlanTileFloor({0, 0, 0})), 0.1f);
    EXPECT_EQ(Walker->SegmentCalls, 1) << "pending";
    EXPECT_EQ(Walker->GetNextMoveLocation(), Steered);
    // Cleared before the next update, since a pending plan would keep the follower from noticing
    // that it has arrived.
    Plan->bTilePathPending = false;

    // Arrival is found before the script's turn in the same update, so neither counter moves and
    // the stored steering result is reset to zero.
    Walker->UpdatePathing(AgentAt(Plan->TilePath.GetLastTileLocation()), 0.1f);
    EXPECT_EQ(Walker->GetPathPlan(), nullptr) << "reached the end";
    EXPECT_EQ(Walker->SegmentCalls, 1) << "no script input after the finish";
    EXPECT_EQ(Walker->TickCalls, 1);
    EXPECT_EQ(Walker->GetNextMoveLocation(), FVector::ZeroVector);

    // A plan without tiles is not followed at all.
    const TSharedPtr<FPathPlan> Empty = MakeShared<FPathPlan>(*Plan);
    // The copy keeps the original plan's tiles intact. With no tiles there is no end to reach, and
    // SetPathPlan leaves the follower without a plan.
    Empty->TilePath.Reset();
    Walker->SetPathPlan(Empty, FTarnwickMoveRequest(), AgentAt(PlanTileFloor({0, 0, 0})));
    EXPECT_EQ(Walker->GetPathPlan(), nullptr);
}

TEST_F(NavigationGridMove, TheFourthBlockedSampleRaisesTheBlockedEventAndEveryLaterOne)
{
    UGridMoveTestFollower* Walker = Follower();
    // Set directly on the follower to make the sums simple: two samples are compared, taken at
    // least 0.5 s apart, and moving less than 5 counts as blocked.
    Walker->BlockDetectionSampleCount = 2;
    Walker->BlockDetectionInterval = 0.5f;
    Walker->BlockDetectionDistance = 5.0f;
    Walker->SetPathPlan(CorridorPlan(), FTarnwickMoveRequest(), AgentAt(PlanTileFloor({0, 0, 0})));
    // Standing between tiles, out of reach of any, never moving.
    const FVector Stuck = PlanTileFloor({1, 0, 0}) + FVector(0, 45, 0);
    TArray<int32> Raised;
    for (int32 Sample = 0; Sample < 7; ++Sample)
    {
        // The clock is moved by hand and the world is not ticked, so the component does not update
        // the follower as well. One second exceeds the interval of 0.5 s, which makes each call
        // below take a sample.
        World->TimeSeconds += 1.0;
        Walker->UpdatePathing(AgentAt(Stuck), 0.1f);
        Raised.Add(Walker->BlockedCalls);
    }
    // Samples 2..4 are blocked and counted, the fifth sample is the fourth blocked one.
    EXPECT_EQ(Raised, (TArray<int32>{0, 0, 0, 0, 1, 2, 3}));
    // Samples 2, 3 and 4 raised the count to 3, where it stays. Samples 5, 6 and 7 raised the
    // event instead, so BlockedCalls also ends at 3, but for a different reason.
    EXPECT_EQ(Walker->GetBlockedCount(), 3);
    EXPECT_TRUE(Walker->IsBlocked());

    // The agent still has not moved, so it is the sample count of zero that switches detection
    // off.
    Walker->BlockDetectionSampleCount = 0;
    EXPECT_FALSE(Walker->IsBlocked()) << "no samples, no blocking";
}

TEST_F(NavigationGridMove, ATimedMessageShowsForItsDurationAndTheStateLineStays)
{
    World->TimeSeconds = 10.0;
    // The negative duration keeps this message in place however late it gets. The last argument is
    // the key: -1 is the state line, 3 an entry beside it.
    Navigation->AddOnScreenNavigationStateMessage(TEXT("State"), -1.0f, -1);
    Navigation->AddOnScreenNavigationStateMessage(TEXT("Timed"), 2.0f, 3);
    const FString Tag = Character->GetCharacterTag().ToString();
    EXPECT_EQ(Navigation->TakeNavigationStateText(), Tag + TEXT("\nState\nTimed"));
    World->TimeSeconds = 11.5;
    EXPECT_EQ(Navigation->TakeNavigationStateText(), Tag + TEXT("\nState\nTimed")) << "shown while younger than its duration";
    World->TimeSeconds = 12.5;
    EXPECT_EQ(Navigation->TakeNavigationStateText(), Tag + TEXT("\nState\nTimed")) << "shown a last time";
    // Taking the text also drops what has expired, after the text is built. At 12.5 the timed
    // message is 2.5 s old against a duration of 2, so the call above showed it once more and this
    // one, at the same time, does not.
    EXPECT_EQ(Navigation->TakeNavigationStateText(), Tag + TEXT("\nState\n"));
    EXPECT_TRUE(Navigation->GetOnScreenNavigationStateMessages().Contains(-1));
}

TEST_F(NavigationGridMove, TheFirstBlockedReportCountsItsStuckTimeFromNow)
{
    // A single report is now enough to remove a tile from the grid.
    GetMutableDefault<UTarnwickNavigationDeveloperSettings>()->MarkCountUntilTileRemoval = 1;
    Navigation->PushRecentLocation(FTarnwickTile(0, 0, 0));
    // A clock far from zero matters here: if the first report measured its stuck time from zero,
    // it would come to 100 seconds and the character would be teleported.
    World->TimeSeconds = 100.0;
    const FVector Before = Character->GetActorLocation();
    Navigation->ReportBlockedTile(FTarnwickTile(2, 0, 0), nullptr);
    const FNonNavigatableTileData* Entry = Navigation->GetBlockedTiles().Find(FTarnwickTile(2, 0, 0));
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Count, 1);
    EXPECT_DOUBLE_EQ(Entry->TimeLastAccessed, 100.0);
    EXPECT_TRUE(Grid->GetRemovedTiles().Contains(FTarnwickTile(2, 0, 0))) << "the count was reached";
    EXPECT_EQ(Character->GetActorLocation(), Before) << "not stuck long yet: no teleport";
    EXPECT_EQ(Navigation->GetRecentTiles().Num(), 1);

    // A second report of the same tile keeps the first time.
    World->TimeSeconds = 101.0;
    // The count rises to 2, but the time stays at 100 although the clock says 101. Despite its
    // name, TimeLastAccessed keeps the moment of the first report, from which the stuck time runs.
    Navigation->ReportBlockedTile(FTarnwickTile(2, 0, 0), nullptr);
    EXPECT_EQ(Navigation->GetBlockedTiles().Find(FTarnwickTile(2, 0, 0))->Count, 2);
    EXPECT_DOUBLE_EQ(Navigation->GetBlockedTiles().Find(FTarnwickTile(2, 0, 0))->TimeLastAccessed, 100.0);
}

TEST_F(NavigationGridMove, TheMoveTaskWalksTheCharacterToItsGoalAndFinishesOnce)
{
    const FVector Goal = PlanTileFloor({4, 0, 0});
    UTarnwickAITask_MoveTo* Task = MakeMoveTask(Goal);
    Task->ReadyForActivation();
    // Three frames are 0.1 s, half of the delay before the move begins.
    Tick(3);
    EXPECT_EQ(Navigation->GetMovementStatus(), EPathFollowingStatus::Idle) << "the move starts 0.2 s after activation";
    // Allows up to 20 seconds for the 400 units from the first tile's centre to the last.
    for (int32 Frame = 0; Frame < 600 && !Task->IsFinished(); ++Frame) Tick(1);
    ASSERT_TRUE(Task->IsFinished());
    EXPECT_EQ(Task->GetResult(), EPathFollowingResult::Success);
    // The reach radius of 31.25, with 1 more for movement after the arrival was noticed.
    EXPECT_LT(FVector::Dist2D(Feet(), Goal), 31.25 + 1.0);
    EXPECT_EQ(Navigation->GetMovementStatus(), EPathFollowingStatus::Idle);
    EXPECT_EQ(Navigation->ActiveMoveTask, nullptr);
    EXPECT_EQ(StateLine(), TEXT("Idling"));
    EXPECT_EQ(Navigation->LastGoalLocation, Goal);
    ASSERT_EQ(Brain->MessagesToProcess.Num(), 1);
    EXPECT_EQ(Brain->MessagesToProcess[0].MessageName, FAIMessage::MoveFinished);
    EXPECT_EQ(Brain->MessagesToProcess[0].RequestID.GetID(), 7u);
    EXPECT_TRUE(Brain->MessagesToProcess[0].bSuccess);
}

TEST_F(NavigationGridMove, WhileMovingIsNotAllowedTheFollowerIsNotAskedAndNothingMoves)
{
    UTarnwickAITask_MoveTo* Task = MakeMoveTask(PlanTileFloor({4, 0, 0}));
    Task->ReadyForActivation();
    // Eight frames are about 0.27 s, just past the 0.2 s delay, so the character has set off but
    // is still far from its goal.
    Tick(8);
    ASSERT_EQ(Navigation->GetMovementStatus(), EPathFollowingStatus::Moving);
    PurroNavigationDebug::bAllowedToMove = false;
    // Taken after the flag is cleared and before the next tick, so any later call to the script
    // shows up as a difference.
    const int32 Asked = Follower()->SegmentCalls;
    // Without input the character brakes to a stop, and then stays.
    Tick(15);
    const FVector Before = Feet();
    Tick(30);
    // Allowed again before the checks, yet no tick runs until they are done, so the counter and
    // the position still describe the halted time. The task must survive it: the halt suspends the
    // move and does not end it.
    PurroNavigationDebug::bAllowedToMove = true;
    EXPECT_EQ(Follower()->SegmentCalls, Asked);
    EXPECT_LT(FVector::Dist2D(Feet(), Before), 1.0);
    EXPECT_FALSE(Task->IsFinished());
    // The control: allowed again, it walks on.
    Tick(30);
    EXPECT_GT(Follower()->SegmentCalls, Asked);
    EXPECT_GT(FVector::Dist2D(Feet(), Before), 50.0);
}

TEST_F(NavigationGridMove, AMoveOfAPawnAlreadyAtItsGoalSucceedsAtOnce)
{
    // Standing within the acceptable radius of the goal tile's centre.
    Asset->DefaultAcceptableRadius = 50.0f;
    // The goal is 1 unit from the feet, against a radius of 50. The radius has to be set on the
    // asset before this call, because MakeMoveTask builds the move request from the asset.
    UTarnwickAITask_MoveTo* Task = MakeMoveTask(Feet() + FVector(1, 0, 0));
    Task->ReadyForActivation();
    Tick(10);
    ASSERT_TRUE(Task->IsFinished());
    EXPECT_EQ(Task->GetResult(), EPathFollowingResult::Success);
    EXPECT_EQ(StateLine(), TEXT("MoveToTask: Already at goal"));
    // A move that never walked still sends its one finish message, so whoever waits for it is
    // released.
    EXPECT_EQ(Brain->MessagesToProcess.Num(), 1);
}

TEST_F(NavigationGridMove, APawnWithoutGenerationDataEndsInvalid)
{
    // The request made below still comes from Asset, yet the task ends Invalid: it takes the
    // generation data from the character's registration, not from the request. Ten frames then
    // carry it past the start delay.
    UTarnwickNavigationFunctionLibrary::UnregisterNavGridAgent(Character, World);
    UTarnwickAITask_MoveTo* Task = MakeMoveTask(PlanTileFloor({4, 0, 0}));
    Task->ReadyForActivation();
    Tick(10);
    ASSERT_TRUE(Task->IsFinished());
    EXPECT_EQ(Task->GetResult(), EPathFollowingResult::Invalid);
    EXPECT_EQ(StateLine(), TEXT("MoveToTask: NavGenerationDataAsset is nullptr"));
}

TEST_F(NavigationGridMove, AFailedReplanEndsTheMoveBlockedOnce)
{
    UTarnwickAITask_MoveTo* Task = MakeMoveTask(PlanTileFloor({4, 0, 0}));
    Task->ReadyForActivation();
    Tick(8);
    ASSERT_EQ(Navigation->GetMovementStatus(), EPathFollowingStatus::Moving);
    // The corridor is gone: nothing can be planned from where the pawn stands.
    FPlanWorld Nothing;
    Grid->PublishSnapshots(Nothing.Publish());
    // The replan is settled within this call; the task is checked straight afterwards with no tick
    // between. It also clears the follower's plan and returns the component to Idle, so the
    // character does not go on along the old corridor.
    Task->TryRepath(TOptional<FVector>());
    ASSERT_TRUE(Task->IsFinished());
    EXPECT_EQ(Task->GetResult(), EPathFollowingResult::Blocked);
    ASSERT_EQ(Brain->MessagesToProcess.Num(), 1) << "one finish, one message";
    EXPECT_EQ(Navigation->GetMovementStatus(), EPathFollowingStatus::Idle);
    EXPECT_EQ(Follower()->GetPathPlan(), nullptr);
}
}
