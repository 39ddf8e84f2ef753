// The state-tree nodes that find grid paths and move creatures, over the grid navigation of a game world.

#include "AISystem/Components/RZ_StateTreeComponent.h"
#include "AISystem/StateTree/RZ_StateTreeNavigationTasks.h"
#include "AISystem/TarnwickAIController.h"
#include "Navigation/RZ_PathFollowingComponent.h"
#include "Navigation/RZ_RequestPathTask.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "NavigationPlanTestTypes.h"

#include "AIController.h"
#include "Async/TaskGraphInterfaces.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/Character.h"
#include "GameFramework/WorldSettings.h"
#include "StateTree.h"
#include "StateTreeExecutionContext.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// A character with the state-tree brain, as the creatures have it.
class ATwStateTreeNavCreature : public ACharacter
{
    DECLARE_CLASS(ATwStateTreeNavCreature, ACharacter)

public:
    // Created as a default subobject, so an instance has its brain as soon as it is constructed,
    // before a controller possesses it.
    ATwStateTreeNavCreature() { Brain = CreateDefaultSubobject<URZ_StateTreeComponent>(TEXT("StateTreeBrain")); }
    TObjectPtr<URZ_StateTreeComponent> Brain;
};
IMPLEMENT_CLASS(ATwStateTreeNavCreature).Property("Brain", &ThisClass::Brain);

namespace
{
using namespace NavPlanTest;

// A game world whose navigation holds one corridor part, tiles (0..4, 0, 0), for the asset; an AI
// controlled creature with its registered asset stands on the first tile.
class NavigationStateTree : public ::testing::Test
{
protected:
    // Follows the same order as the request-path fixture: game mode, actor initialisation and
    // BeginPlay come before the first spawn. The differences are a creature with a brain, the
    // game's own AI controller and an asset registered for the creature.
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("StateTreeNavMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->GetWorldSettings()->DefaultGameMode = ATarnwickGameMode::StaticClass();
        ASSERT_TRUE(World->SetGameMode(FURL(TEXT("StateTreeNavMap"))));
        World->InitializeActorsForPlay(FURL(TEXT("StateTreeNavMap")));
        World->BeginPlay();
        Asset = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
        URZ_WorldGridController* Grid = UTarnwickNavigationFunctionLibrary::GetGridForAgent(Asset, World);
        ASSERT_NE(Grid, nullptr);
        FPlanWorld Plan;
        Plan.Place(MakeCorridor(5), 1);
        // The snapshots go to the grid belonging to Asset, so pawns registered with another asset,
        // or with none, do not find this corridor.
        Grid->PublishSnapshots(Plan.Publish());
        Creature = Spawn(ATwStateTreeNavCreature::StaticClass(), PlanTileFloor({0, 0, 0}));
        AI = World->SpawnActor<ATarnwickAIController>(ATarnwickAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        AI->Possess(Creature);
        // The find-path data built below names no asset, so the node depends on this registration;
        // without it the node already fails on entry, as a later test shows.
        UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Creature, Asset, World);
        Tree = NewObject<UStateTree>(GetTransientPackage());
        Tree->Schema = NewObject<UStateTreeSchema>(Tree);
        // The tree is held only by a raw pointer in the fixture, and Context dereferences it, so
        // it must survive any collection until TearDown.
        Tree->AddToRoot();
    }
    void TearDown() override
    {
        // The tree leaves the root set before the collection; otherwise it would outlive the test.
        // The null checks cover a SetUp that stopped at an ASSERT.
        if (Tree) Tree->RemoveFromRoot();
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }
    // Takes the class as a parameter so that plain characters and creatures with a brain are
    // placed by the same feet correction.
    ACharacter* Spawn(UClass* Class, const FVector& Feet) const
    {
        ACharacter* Spawned = World->SpawnActor<ACharacter>(Class, FTransform(Feet));
        const FVector Offset = Feet - URZ_CharacterFunctionLibrary::GetFeetTransform(Spawned).GetLocation();
        Spawned->SetActorLocation(Spawned->GetActorLocation() + Offset);
        return Spawned;
    }
    // Reads the brain of the fixture's creature, whichever pawn a test gives to a node. The cast
    // holds because SetUp spawns Creature as ATwStateTreeNavCreature.
    URZ_StateTreeComponent* Brain() const { return Cast<ATwStateTreeNavCreature>(Creature)->Brain.Get(); }
    FStateTreeExecutionContext Context() const { return FStateTreeExecutionContext(*Creature, *Tree); }

    // TaskOwner and RequestPathTask are left unset, since entering the node fills them in. Tests
    // that need another controller overwrite AIController afterwards.
    FStateTreeRZRequestPathInstanceData FindPathData(const FVector& Goal) const
    {
        FStateTreeRZRequestPathInstanceData Data;
        Data.AIController = AI;
        Data.Destination = Goal;
        return Data;
    }
    // Enters and ticks the find-path node once, as a state does.
    EStateTreeRunStatus RunFindPath(FStateTreeRZRequestPathInstanceData& Data) const
    {
        FStateTreeExecutionContext Ctx = Context();
        // The node is const and keeps no progress of its own; what must last from entry to tick
        // lives in Data. A fresh node on each call therefore makes no difference.
        const FStateTree_RZ_PurroFindPath Node;
        const EStateTreeRunStatus Entered = Node.EnterState(Ctx, Data);
        // A state whose entry did not report Running is not ticked, so the entry status is the
        // final one.
        if (Entered != EStateTreeRunStatus::Running) return Entered;
        return Node.Tick(Ctx, Data, 0.1f);
    }
    FStateTreeRZMoveToTaskInstanceData MoveData(const FVector& Goal) const
    {
        FStateTreeRZMoveToTaskInstanceData Data;
        Data.AIController = AI;
        Data.Destination = Goal;
        return Data;
    }

    UWorld* World = nullptr;
    UNavGenerationDataAsset* Asset = nullptr;
    ACharacter* Creature = nullptr;
    ATarnwickAIController* AI = nullptr;
    UStateTree* Tree = nullptr;
};

// Stands for a path left over from an earlier search. The values are easy to recognise, so a test
// can tell whether the points were kept, replaced, appended to or cleared.
const TArray<FVector> EarlierPoints = {FVector(1, 2, 3), FVector(4, 5, 6)};

TEST_F(NavigationStateTree, FindPathHandsOverThePointsOfTheTilePathInWalkingOrder)
{
    // Seeded so that the count check below also proves replacement: appending would give two
    // points more than the tile path has.
    Brain()->SetPathPoints(EarlierPoints);
    FStateTreeRZRequestPathInstanceData Data = FindPathData(PlanTileFloor({4, 0, 0}));
    EXPECT_EQ(RunFindPath(Data), EStateTreeRunStatus::Succeeded);
    ASSERT_NE(Data.RequestPathTask, nullptr);
    EXPECT_EQ(Data.TaskOwner.GetObject(), AI) << "a controller without owner components owns the task itself";
    const FRZ_TilePath& Path = Data.RequestPathTask->PathPlan.TilePath;
    ASSERT_GE(Path.Num(), 2);
    const TArray<FVector>& Points = Brain()->GetPathPoints();
    ASSERT_EQ(Points.Num(), Path.Num()) << "the earlier points are replaced, not added to";
    // Exact equality: the node hands over the tile path's locations unchanged, with none dropped
    // or smoothed.
    for (int32 I = 0; I < Path.Num(); ++I) EXPECT_EQ(Points[I], Path.Points[I].Location) << I;
    // The loop above would also pass if the tile path itself ran backwards. This compares both
    // ends with the start tile, so the first point must be the nearer one.
    EXPECT_LT(FVector::Dist2D(Points[0], PlanTileFloor({0, 0, 0})), FVector::Dist2D(Points.Last(), PlanTileFloor({0, 0, 0})));
    EXPECT_EQ(Path.GetLastPathPoint(), TOptional<FTarnwickTile>(FTarnwickTile(4, 0, 0)));
}

TEST_F(NavigationStateTree, FindPathSucceedsForACreatureAlreadyAtItsGoal)
{
    Brain()->SetPathPoints(EarlierPoints);
    // Puts the creature 2 units from the goal, close enough that no tiles are planned.
    Creature->SetActorLocation(FVector(52, 50, 50));
    FStateTreeRZRequestPathInstanceData Data = FindPathData(FVector(50, 50, 50));
    // The request task ends such a plan as Invalid, yet the node counts it as success: arriving
    // without walking is not an error for the state tree.
    EXPECT_EQ(RunFindPath(Data), EStateTreeRunStatus::Succeeded);
    ASSERT_NE(Data.RequestPathTask, nullptr);
    EXPECT_FALSE(Data.RequestPathTask->PathPlan.IsValid()) << "at the goal the plan has no tiles to walk";
    // Stale points would otherwise send a following move along the old path.
    EXPECT_TRUE(Brain()->GetPathPoints().IsEmpty()) << "no earlier path is left to walk";
}

TEST_F(NavigationStateTree, FindPathFailsAndKeepsEarlierPoints)
{
    // Each extra pawn lacks one thing the working creature has. Plain has a controller and a
    // registered asset but no brain; Unregistered has a brain and a controller but no asset.
    ACharacter* Plain = Spawn(ACharacter::StaticClass(), PlanTileFloor({1, 0, 0}));
    AAIController* PlainAI = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    PlainAI->Possess(Plain);
    UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Plain, Asset, World);
    ACharacter* Unregistered = Spawn(ATwStateTreeNavCreature::StaticClass(), PlanTileFloor({2, 0, 0}));
    AAIController* UnregisteredAI = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    UnregisteredAI->Possess(Unregistered);

    const struct
    {
        const char* Name;
        AAIController* Controller;
        FVector Goal;
        // Separates what the node can refuse on entry, a missing controller or asset, from what
        // shows only on the tick, a missing path or brain.
        bool bEntryFails;
    } Cases[] = {
        {"no controller", nullptr, PlanTileFloor({4, 0, 0}), true},
        {"no registered generation data", UnregisteredAI, PlanTileFloor({4, 0, 0}), true},
        {"no path to the goal", AI, FVector(5000, 5000, 10), false},
        {"no state-tree component", PlainAI, PlanTileFloor({4, 0, 0}), false},
        {"control: a path", AI, PlanTileFloor({4, 0, 0}), false},
    };
    for (const auto& C : Cases)
    {
        // Restored for each row, so that no row depends on what the one before it did to the
        // points.
        Brain()->SetPathPoints(EarlierPoints);
        FStateTreeRZRequestPathInstanceData Data = FindPathData(C.Goal);
        Data.AIController = C.Controller;
        FStateTreeExecutionContext Ctx = Context();
        const FStateTree_RZ_PurroFindPath Node;
        const EStateTreeRunStatus Entered = Node.EnterState(Ctx, Data);
        // True only for the last row: the no-path row has the right controller but another goal,
        // and the row without a component has the right goal but another controller.
        const bool bControl = C.Controller == AI && C.Goal == PlanTileFloor({4, 0, 0});
        if (C.bEntryFails)
        {
            EXPECT_EQ(Entered, EStateTreeRunStatus::Failed) << C.Name;
            EXPECT_EQ(Data.RequestPathTask, nullptr) << C.Name;
            // Ticking after a failed entry finds no task in the data and must report failure
            // rather than dereference it.
            EXPECT_EQ(Node.Tick(Ctx, Data, 0.1f), EStateTreeRunStatus::Failed) << C.Name;
        }
        else
        {
            EXPECT_EQ(Entered, EStateTreeRunStatus::Running) << C.Name;
            EXPECT_EQ(Node.Tick(Ctx, Data, 0.1f), bControl ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Failed) << C.Name;
        }
        // The comparison flips for the control, where the points must have changed. It reads the
        // fixture creature's brain in all rows, including those where another pawn asks.
        EXPECT_EQ(Brain()->GetPathPoints() == EarlierPoints, !bControl) << C.Name;
    }
}

TEST_F(NavigationStateTree, FindPathRunsWhileItsTaskAwaitsActivationAndMakesANewTaskForAnEndedOne)
{
    FStateTreeRZRequestPathInstanceData Data = FindPathData(PlanTileFloor({4, 0, 0}));
    FStateTreeExecutionContext Ctx = Context();
    const FStateTree_RZ_PurroFindPath Node;
    // Set by hand because PrepareRequestPathTask is called directly below, without the entry that
    // normally finds the owner.
    Data.TaskOwner = FindTaskOwnerOfController(*AI);
    // Preparing creates the task but does not activate it. That leaves it in the waiting state,
    // which a tick must answer with Running.
    URZ_RequestPathTask* Waiting = Node.PrepareRequestPathTask(Ctx, Data, *AI, nullptr);
    ASSERT_NE(Waiting, nullptr);
    Data.RequestPathTask = Waiting;
    EXPECT_EQ(Waiting->GetState(), EGameplayTaskState::AwaitingActivation);
    EXPECT_EQ(Node.Tick(Ctx, Data, 0.1f), EStateTreeRunStatus::Running);

    // Entry keeps the waiting task and activates it, so the tick that follows already finds a
    // finished plan.
    ASSERT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Running);
    EXPECT_EQ(Data.RequestPathTask, Waiting) << "a task that has not ended is reused";
    EXPECT_EQ(Node.Tick(Ctx, Data, 0.1f), EStateTreeRunStatus::Succeeded);
    ASSERT_TRUE(Waiting->IsFinished());
    // The data still holds the finished task. Reusing it would repeat the old result, so entry has
    // to make a new one.
    ASSERT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Running);
    EXPECT_NE(Data.RequestPathTask, Waiting) << "an ended task is replaced";
}

TEST_F(NavigationStateTree, PurroMoveToWalksTheFoundPointsWithTheControllersPathFollowing)
{
    // The move node does not search for a path itself; it walks the points that find-path left in
    // the brain, so that node has to run first.
    FStateTreeRZRequestPathInstanceData Found = FindPathData(PlanTileFloor({4, 0, 0}));
    ASSERT_EQ(RunFindPath(Found), EStateTreeRunStatus::Succeeded);
    // A copy, not a reference: entering the move empties the brain's array, and the comparison
    // below needs the points as they were.
    const TArray<FVector> Points = Brain()->GetPathPoints();
    ASSERT_GE(Points.Num(), 2);

    FStateTreeRZPurroMoveToInstanceData Data;
    Data.AIController = AI;
    Data.Destination = PlanTileFloor({4, 0, 0});
    FStateTreeExecutionContext Ctx = Context();
    const FStateTree_RZ_PurroMoveTo Node;
    // Success here means the move was started, not that the creature arrived: the controller's
    // status is Moving right after it, and a tick reports Running.
    EXPECT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Succeeded);
    EXPECT_EQ(Data.PathFollowingComponent, AI->GetPathFollowingComponent());
    EXPECT_TRUE(Brain()->GetPathPoints().IsEmpty()) << "the move takes the points";
    EXPECT_EQ(AI->GetMoveStatus(), EPathFollowingStatus::Moving);
    const FNavPathSharedPtr& Path = AI->GetPathFollowingComponent()->GetPath();
    ASSERT_TRUE(Path);
    ASSERT_EQ(Path->GetPathPoints().Num(), Points.Num());
    // The followed path has the found points one for one, which shows that the controller did not
    // plan a route of its own.
    for (int32 I = 0; I < Points.Num(); ++I) EXPECT_EQ(Path->GetPathPoints()[I].Location, Points[I]) << I;
    EXPECT_EQ(Node.Tick(Ctx, Data, 0.1f), EStateTreeRunStatus::Running);

    // Nothing left to walk, and a pawn without the state-tree brain, fail.
    EXPECT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Failed);
    ACharacter* Plain = Spawn(ACharacter::StaticClass(), PlanTileFloor({1, 0, 0}));
    AAIController* PlainAI = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    PlainAI->Possess(Plain);
    // The same data is entered with only the controller exchanged, first for one whose pawn has no
    // brain and then for none at all.
    Data.AIController = PlainAI;
    EXPECT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Failed);
    Data.AIController = nullptr;
    EXPECT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Failed);
}

TEST_F(NavigationStateTree, MoveToReusesItsRunningTaskAndReplacesAnEndedOneOnTheNextEntry)
{
    FStateTreeRZMoveToTaskInstanceData Data = MoveData(PlanTileFloor({4, 0, 0}));
    FStateTreeExecutionContext Ctx = Context();
    const FStateTree_RZ_MoveTo Node;
    ASSERT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Running);
    URZ_AITask_MoveTo* First = Data.MoveToTask.Get();
    ASSERT_NE(First, nullptr);
    EXPECT_TRUE(First->IsActive());
    EXPECT_EQ(AI->GetMoveStatus(), EPathFollowingStatus::Moving);

    // Entering again while the move runs gives the existing task the new goal, so the request
    // below names tile 3 although the task was made for tile 4.
    Data.Destination = PlanTileFloor({3, 0, 0});
    ASSERT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Running);
    EXPECT_EQ(Data.MoveToTask, First) << "no second task while the first runs";
    EXPECT_EQ(First->GetMoveRequest().GetGoalLocation(), PlanTileFloor({3, 0, 0}));

    // Cancelling leaves the ended task in Data, which the next entry has to deal with.
    Node.ExitState(Ctx, Data);
    EXPECT_TRUE(First->IsFinished()) << "leaving the state cancels the running move";
    EXPECT_EQ(AI->GetMoveStatus(), EPathFollowingStatus::Idle);
    // Replacement takes two entries. This one finds the ended task, reports Failed and clears the
    // reference; only the entry after it makes a new task and runs.
    EXPECT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Failed);
    EXPECT_EQ(Data.MoveToTask, nullptr);
    EXPECT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Running);
    ASSERT_NE(Data.MoveToTask, nullptr);
    EXPECT_NE(Data.MoveToTask, First);
}

TEST_F(NavigationStateTree, MoveToEntryResults)
{
    AActor* Marker = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform(PlanTileFloor({4, 0, 0})));
    AActor* Gone = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform(PlanTileFloor({4, 0, 0})));
    // Gone stays a non-null pointer to a destroyed actor. Its row also carries a reachable
    // destination, so the expected failure shows that the node does not fall back to the location.
    Gone->Destroy();
    // Read from the creature rather than computed from the tile, so that the arrival row asks for
    // the very spot where the feet are.
    const FVector Feet = URZ_CharacterFunctionLibrary::GetFeetTransform(Creature).GetLocation();
    const struct
    {
        const char* Name;
        bool bController;
        FVector Destination;
        AActor* Target;
        EStateTreeRunStatus Expected;
        // Tells whether a task remains after entry. A creature already at its goal succeeds at
        // once and still has a task, while the failed rows have none.
        bool bTask;
    } Cases[] = {
        {"no controller", false, PlanTileFloor({4, 0, 0}), nullptr, EStateTreeRunStatus::Failed, false},
        {"a goal actor that is gone", true, PlanTileFloor({4, 0, 0}), Gone, EStateTreeRunStatus::Failed, false},
        {"already at the goal", true, Feet, nullptr, EStateTreeRunStatus::Succeeded, true},
        {"control: a goal further on", true, PlanTileFloor({4, 0, 0}), nullptr, EStateTreeRunStatus::Running, true},
        {"a goal actor", true, FVector::ZeroVector, Marker, EStateTreeRunStatus::Running, true},
    };
    for (const auto& C : Cases)
    {
        FStateTreeRZMoveToTaskInstanceData Data = MoveData(C.Destination);
        Data.AIController = C.bController ? AI : nullptr;
        Data.TargetActor = C.Target;
        FStateTreeExecutionContext Ctx = Context();
        const FStateTree_RZ_MoveTo Node;
        EXPECT_EQ(Node.EnterState(Ctx, Data), C.Expected) << C.Name;
        EXPECT_EQ(Data.MoveToTask != nullptr, C.bTask) << C.Name;
        // Ends the move before the next row starts, as all rows share one controller. It also runs
        // for rows without a task, so leaving must accept a null one.
        Node.ExitState(Ctx, Data);
    }
}

TEST_F(NavigationStateTree, MoveToAnActorNotTrackedTakesItsLocationAtEntry)
{
    AActor* Marker = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(PlanTileFloor({4, 0, 0})));
    FStateTreeRZMoveToTaskInstanceData Data = MoveData(FVector::ZeroVector);
    Data.TargetActor = Marker;
    // Without tracking, the actor is read once on entry and turned into a plain location goal,
    // which is why the request below is not a move-to-actor request.
    Data.bTrackMovingGoal = false;
    FStateTreeExecutionContext Ctx = Context();
    const FStateTree_RZ_MoveTo Node;
    ASSERT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Running);
    const FAIMoveRequest& Request = Data.MoveToTask->GetMoveRequest();
    EXPECT_FALSE(Request.IsMoveToActorRequest());
    // Moves the marker from tile 4 to tile 2 after entry; the goal must stay at tile 4.
    Marker->SetActorLocation(PlanTileFloor({2, 0, 0}));
    EXPECT_EQ(Request.GetGoalLocation(), PlanTileFloor({4, 0, 0}));
    EXPECT_EQ(Node.Tick(Ctx, Data, 0.1f), EStateTreeRunStatus::Running);
    // Data.Destination is still the zero vector here. A tick that compared it with the goal would
    // restart the move towards the origin, so the destination check must not apply when a goal
    // actor is set.
    EXPECT_EQ(Data.MoveToTask->GetMoveRequest().GetGoalLocation(), PlanTileFloor({4, 0, 0})) << "a goal actor is never re-issued";
    Node.ExitState(Ctx, Data);
}

TEST_F(NavigationStateTree, MoveToTickRestartsOnlyForADestinationMovedBeyondTheTolerance)
{
    FStateTreeRZMoveToTaskInstanceData Data = MoveData(PlanTileFloor({4, 0, 0}));
    Data.DestinationMoveTolerance = 30.0f;
    FStateTreeExecutionContext Ctx = Context();
    const FStateTree_RZ_MoveTo Node;
    ASSERT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Running);
    URZ_AITask_MoveTo* Task = Data.MoveToTask.Get();
    // Kept by value as the mark of the first request: a restart keeps the task object but gives it
    // a new request id.
    const FAIRequestID FirstId = Task->GetMoveRequestID();

    // A shift of 20 is below the tolerance of 30, so the move is not issued again.
    Data.Destination = PlanTileFloor({4, 0, 0}) + FVector(20, 0, 0);
    EXPECT_EQ(Node.Tick(Ctx, Data, 0.1f), EStateTreeRunStatus::Running);
    EXPECT_EQ(Task->GetMoveRequestID(), FirstId) << "within the tolerance the move goes on";

    // One tile back is beyond the tolerance. The running task is restarted in place: same object,
    // new id and new goal, and the output data reports the new destination.
    Data.Destination = PlanTileFloor({3, 0, 0});
    EXPECT_EQ(Node.Tick(Ctx, Data, 0.1f), EStateTreeRunStatus::Running);
    EXPECT_EQ(Data.MoveToTask, Task);
    EXPECT_NE(Task->GetMoveRequestID(), FirstId);
    EXPECT_EQ(Task->GetMoveRequest().GetGoalLocation(), PlanTileFloor({3, 0, 0}));
    EXPECT_EQ(Data.MoveToOutputData.Destination, PlanTileFloor({3, 0, 0}));
    Node.ExitState(Ctx, Data);
}

TEST_F(NavigationStateTree, MoveToTickReportsTheFinishedMove)
{
    // With the goal at the creature's own feet the move ends during entry, so the tick can report
    // a finished move without the world having to simulate any walking.
    const FVector Feet = URZ_CharacterFunctionLibrary::GetFeetTransform(Creature).GetLocation();
    const struct
    {
        const char* Name;
        bool bTask;
        bool bPartial;
        bool bPartialFails;
        EStateTreeRunStatus Expected;
        // The path-following result is listed apart from the node's status because the two can
        // differ: in the last row the move itself succeeds while the node reports Failed.
        uint8 Result;
    } Cases[] = {
        {"no task", false, false, false, EStateTreeRunStatus::Failed, EPathFollowingResult::Invalid},
        {"arrived", true, false, false, EStateTreeRunStatus::Succeeded, EPathFollowingResult::Success},
        {"arrived on a partial path", true, true, false, EStateTreeRunStatus::Succeeded, EPathFollowingResult::Success},
        {"a partial path counts as failed", true, true, true, EStateTreeRunStatus::Failed, EPathFollowingResult::Success},
    };
    for (const auto& C : Cases)
    {
        FStateTreeRZMoveToTaskInstanceData Data = MoveData(Feet);
        FStateTreeExecutionContext Ctx = Context();
        const FStateTree_RZ_MoveTo Node;
        // The row without a task skips entry, so the tick meets a null MoveToTask. It fails with
        // an Invalid result but still writes the destination to the output.
        if (C.bTask)
        {
            ASSERT_EQ(Node.EnterState(Ctx, Data), EStateTreeRunStatus::Succeeded) << C.Name;
        }
        // Set after entry, so that nothing written there on entry can change the case. IsPartial
        // is passed on to the output in each row, while ReportPartialAsFailed affects only the
        // status.
        Data.IsPartial = C.bPartial;
        Data.ReportPartialAsFailed = C.bPartialFails;
        EXPECT_EQ(Node.Tick(Ctx, Data, 0.1f), C.Expected) << C.Name;
        EXPECT_EQ(Data.MoveToOutputData.MoveResult, C.Result) << C.Name;
        EXPECT_EQ(Data.MoveToOutputData.WasPartialPath, C.bPartial) << C.Name;
        EXPECT_EQ(Data.MoveToOutputData.Destination, Feet) << C.Name;
    }
}

TEST_F(NavigationStateTree, TheGameControllerFollowsPathsWithTheGameComponent)
{
    UPathFollowingComponent* Following = AI->GetPathFollowingComponent();
    ASSERT_NE(Following, nullptr);
    EXPECT_TRUE(Following->IsA<URZ_PathFollowingComponent>());
    // The component keeps the engine's default name, so code that looks it up by that name finds
    // the game's component.
    EXPECT_EQ(Following->GetFName(), FName(TEXT("PathFollowingComponent")));
    // The type check above would also pass if the default component were still present beside the
    // new one; counting the followers rules that out.
    int32 Followers = 0;
    for (UActorComponent* Component : AI->GetComponents()) Followers += Cast<UPathFollowingComponent>(Component) ? 1 : 0;
    EXPECT_EQ(Followers, 1) << "made in place of the default one";
    // A stock controller keeps the engine's component, so the replacement belongs to the game's
    // controller class and does not reach AI controllers in general.
    AAIController* Plain = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    EXPECT_FALSE(Plain->GetPathFollowingComponent()->IsA<URZ_PathFollowingComponent>());
}
} // namespace
