/*
 * Builds small state trees in code, runs them and checks how the runs start, tick, change state
 * and end. Trees run in two ways: through a UStateTreeComponent on a spawned actor, or directly
 * through FStateTreeExecutionContext with an FStateTreeInstanceData. The countdown task is the
 * probe in both: its settings are put on the template in the tree, and the assertions read the
 * counters of the copy that the run makes. A component test must give the component its tree
 * before StartLogic and can fetch the copies only afterwards. Ticks are issued by hand, so each
 * expected count is exact.
 */
#include "AIController.h"
#include "Components/StateTreeComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "StateTree.h"
#include "StateTreeExecutionContext.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"
#include "NativeGameplayTags.h"

#include <gtest/gtest.h>

// A task that ends its state after a number of ticks (0: runs until stopped) and counts the events it saw.
class UTwCountdownTask : public UStateTreeTaskBlueprintBase
{
    DECLARE_CLASS(UTwCountdownTask, UStateTreeTaskBlueprintBase)

public:
    UTwCountdownTask() = default;

    // Records the target state and source tree of the transition, so a test can tell which state
    // the run entered. RunStatus is returned after the optional FinishTask(false), so a failure on
    // entry is reported by this very call and not by a later tick.
    EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) override
    {
        Super::EnterState(Context, Transition);
        EnteredState = Transition.TargetState;
        EnteredTree = Transition.SourceStateTree.Get();
        if (bFailOnEnter) FinishTask(false);
        return RunStatus;
    }
    EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) override
    {
        // Counted before the finish check, so events that arrive on the task's last tick are
        // included.
        EventsSeen += Context.GetEventsToProcess().Num();
        Super::Tick(Context, DeltaTime);
        // Super::Tick has to come first, because the check relies on this tick already being
        // counted. With TicksToFinish 3 the count reads 1, 2, 3 and the third call finishes the
        // task. Zero and negative values fail the first condition, so such a task never ends by
        // counting.
        if (TicksToFinish > 0 && GetTickCount() >= TicksToFinish) FinishTask(bSucceed);
        return RunStatus;
    }
    void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) override
    {
        // Tests compare this with 1 to show that a task is exited exactly once, whether it ended
        // by itself or was stopped.
        ++Exits;
        Super::ExitState(Context, Transition);
    }

    int32 TicksToFinish = 0;
    bool bSucceed = true;
    // MakeStatesTree sets this for a negative tick count; the other builders leave it false.
    bool bFailOnEnter = false;
    int32 EventsSeen = 0;
    int32 Exits = 0;
    FStateTreeStateHandle EnteredState;
    // Used only to compare identity with the tree under test; it is not dereferenced.
    const UStateTree* EnteredTree = nullptr;
};

// Only the three settings are registered as properties. The counters and the entered state and
// tree are plain members that reflection does not list.
IMPLEMENT_CLASS(UTwCountdownTask)
    .Property("TicksToFinish", &ThisClass::TicksToFinish)
    .Property("bSucceed", &ThisClass::bSucceed)
    .Property("bFailOnEnter", &ThisClass::bFailOnEnter);

class ATwStateTreeActor : public AActor
{
    DECLARE_CLASS(ATwStateTreeActor, AActor)

public:
    // Creating the component in the constructor means it exists as soon as SpawnActor returns,
    // which SpawnWith relies on when it assigns the tree.
    ATwStateTreeActor() { Brain = CreateDefaultSubobject<UStateTreeComponent>(TEXT("StateTree")); }
    TObjectPtr<UStateTreeComponent> Brain;
};
IMPLEMENT_CLASS(ATwStateTreeActor);

namespace
{
// Context data is looked up by name, so these two must match the names that the AI component
// schema declares.
const FName ActorName(TEXT("Actor"));
const FName ControllerName(TEXT("AIController"));

// Adds tree building, spawning and manual ticking to the world fixture, which supplies World.
class FStateTreeComponentTest : public FGameWorldTest
{
protected:
    // Makes a tree with one task and no states, and leaves the template in Task so that a test can
    // compare it with the running copy. The schema and the task have the tree as their outer.
    UStateTree* MakeTree(UClass* SchemaClass, int32 TicksToFinish, bool bSucceed = true)
    {
        UStateTree* Tree = NewObject<UStateTree>(GetTransientPackage());
        Tree->Schema = NewObject<UStateTreeSchema>(Tree, SchemaClass);
        Task = NewObject<UTwCountdownTask>(Tree);
        Task->TicksToFinish = TicksToFinish;
        Task->bSucceed = bSucceed;
        Tree->Tasks.Add(Task);
        return Tree;
    }
    UStateTreeComponent* SpawnWith(UStateTree* Tree)
    {
        ATwStateTreeActor* Actor = World->SpawnActor<ATwStateTreeActor>(ATwStateTreeActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        // The function returns a value, so it cannot use a fatal gtest assertion itself. It hands
        // back null and every caller asserts on the result before using it.
        if (!Actor) return nullptr;
        Actor->Brain->StateTreeRef.SetStateTree(Tree);
        return Actor->Brain;
    }
    // Gives the run's copy of the first task, not the template. The result is null when the
    // component holds no task instances or the first one is of another class.
    static UTwCountdownTask* RunningTask(const UStateTreeComponent* Brain)
    {
        return Brain->GetTaskInstances().IsEmpty() ? nullptr : Cast<UTwCountdownTask>(Brain->GetTaskInstances()[0].Get());
    }
    // Calls the component directly instead of ticking the world, so Times is exactly the number of
    // ticks it receives. The 0.1 second step does not matter to the countdown, which counts calls.
    static void Tick(UStateTreeComponent* Brain, int32 Times)
    {
        for (int32 Index = 0; Index < Times; ++Index) Brain->TickComponent(0.1f, LEVELTICK_All, nullptr);
    }

    // Each MakeTree call overwrites this, so it refers to the template of the latest tree only.
    UTwCountdownTask* Task = nullptr;
};

TEST_F(FStateTreeComponentTest, ARunTicksCopiesOfTheTasksAndTheEndingTaskGivesTheStatus)
{
    struct FCase
    {
        const char* Name;
        bool bSucceed;
        EStateTreeRunStatus Expected;
    };
    // Both cases use the same three-tick countdown and differ only in the result the task reports,
    // which must become the status of the whole run.
    const FCase Cases[] = {{"succeeds", true, EStateTreeRunStatus::Succeeded}, {"fails", false, EStateTreeRunStatus::Failed}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UStateTreeComponent* Brain = SpawnWith(MakeTree(UStateTreeComponentSchema::StaticClass(), 3, Case.bSucceed));
        ASSERT_NE(Brain, nullptr);
        Brain->StartLogic();
        ASSERT_TRUE(Brain->IsRunning());
        UTwCountdownTask* Instance = RunningTask(Brain);
        ASSERT_NE(Instance, nullptr);
        EXPECT_NE(Instance, Task) << "the run has its own copy";
        EXPECT_EQ(Instance->TicksToFinish, 3);

        // Two ticks leave the countdown one short of its end, so the run must still be going; the
        // single tick after that completes it.
        Tick(Brain, 2);
        EXPECT_EQ(Brain->GetStateTreeRunStatus(), EStateTreeRunStatus::Running);
        Tick(Brain, 1);
        EXPECT_EQ(Brain->GetStateTreeRunStatus(), Case.Expected);
        EXPECT_EQ(Instance->Exits, 1);
        EXPECT_EQ(Task->GetTickCount(), 0) << "the template is never ticked";
        // Five ticks have been sent by now, but the count must stay at the 3 that ended the run.
        Tick(Brain, 2);
        EXPECT_EQ(Instance->GetTickCount(), 3) << "an ended run does not tick";
    }
}

TEST_F(FStateTreeComponentTest, ACollectionKeepsTheTasksOfARunningTree)
{
    UStateTreeComponent* Brain = SpawnWith(MakeTree(UStateTreeComponentSchema::StaticClass(), 3));
    ASSERT_NE(Brain, nullptr);
    Brain->StartLogic();
    // A weak pointer does not keep the copy alive, so only the run's own references can carry it
    // through the collection. It also turns invalid if the object is collected, where a raw
    // pointer would dangle.
    const TWeakObjectPtr<UTwCountdownTask> Instance(RunningTask(Brain));
    ASSERT_TRUE(Instance.IsValid());
    CollectGarbage();
    ASSERT_TRUE(Instance.IsValid()) << "the running copy was collected while its tree runs";
    // Surviving is not enough: the copy must also still count from zero to three and end the run
    // as usual.
    Tick(Brain, 3);
    EXPECT_EQ(Brain->GetStateTreeRunStatus(), EStateTreeRunStatus::Succeeded);
    EXPECT_EQ(Instance->GetTickCount(), 3);
}

TEST_F(FStateTreeComponentTest, ATreeWithoutItsContextDataOrSchemaDoesNotStart)
{
    struct FCase
    {
        const char* Name;
        UClass* SchemaClass;
        bool bExpectRunning;
    };
    // The AI schema requires a controller, which the base component does not set.
    const FCase Cases[] = {{"component schema (control)", UStateTreeComponentSchema::StaticClass(), true},
                           {"AI schema without a controller", UStateTreeAIComponentSchema::StaticClass(), false},
                           {"no schema", nullptr, false}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // MakeTree always creates a schema, so the case without one builds with the base class and
        // then clears the pointer. Zero ticks keep a started tree running, so IsRunning reflects
        // only whether the start was accepted.
        UStateTree* Tree = MakeTree(Case.SchemaClass ? Case.SchemaClass : UStateTreeSchema::StaticClass(), 0);
        if (!Case.SchemaClass) Tree->Schema = nullptr;
        UStateTreeComponent* Brain = SpawnWith(Tree);
        ASSERT_NE(Brain, nullptr);
        Brain->StartLogic();
        EXPECT_EQ(Brain->IsRunning(), Case.bExpectRunning);
        // A refused start must not be counted either.
        EXPECT_EQ(Brain->GetStartCount(), Case.bExpectRunning ? 1 : 0);
    }
}

TEST_F(FStateTreeComponentTest, EventsReachTheTasksAtTheNextTickOnlyWhileRunning)
{
    UStateTreeComponent* Brain = SpawnWith(MakeTree(UStateTreeComponentSchema::StaticClass(), 0));
    ASSERT_NE(Brain, nullptr);
    FStateTreeEvent Event;
    Brain->SendStateTreeEvent(Event);
    Brain->StartLogic();
    UTwCountdownTask* Instance = RunningTask(Brain);
    ASSERT_NE(Instance, nullptr);
    // Without this tick the next check would prove nothing, since events are only seen during a
    // tick.
    Tick(Brain, 1);
    EXPECT_EQ(Instance->EventsSeen, 0) << "an event sent before the start is dropped";

    Brain->SendStateTreeEvent(Event);
    Brain->SendStateTreeEvent(Event);
    EXPECT_EQ(Instance->EventsSeen, 0);
    // The first tick sees both events and the second sees none, giving 2. If the events were not
    // cleared after a tick, the total would be 4.
    Tick(Brain, 2);
    EXPECT_EQ(Instance->EventsSeen, 2) << "each event is seen once, at the next tick";
}

TEST_F(FStateTreeComponentTest, PausingHoldsTheTicksAndStoppingExitsTheTasks)
{
    UStateTreeComponent* Brain = SpawnWith(MakeTree(UStateTreeComponentSchema::StaticClass(), 0));
    ASSERT_NE(Brain, nullptr);
    Brain->StartLogic();
    UTwCountdownTask* Instance = RunningTask(Brain);
    ASSERT_NE(Instance, nullptr);
    Brain->PauseLogic(TEXT("test"));
    Tick(Brain, 2);
    EXPECT_EQ(Instance->GetTickCount(), 0);
    Brain->ResumeLogic(TEXT("test"));
    // The two ticks sent during the pause are lost, not made up: after resuming, one tick gives a
    // count of 1 and not 3.
    Tick(Brain, 1);
    EXPECT_EQ(Instance->GetTickCount(), 1);

    Brain->StopLogic(TEXT("done"));
    EXPECT_FALSE(Brain->IsRunning());
    EXPECT_EQ(Brain->GetStateTreeRunStatus(), EStateTreeRunStatus::Stopped);
    EXPECT_EQ(Brain->GetLastStopReason(), TEXT("done"));
    EXPECT_EQ(Instance->Exits, 1);
    // The second stop comes with a different reason, yet the task must not be exited again.
    Brain->StopLogic(TEXT("again"));
    EXPECT_EQ(Instance->Exits, 1) << "stopping a stopped tree does nothing";

    // A stopped component can be started again, and the start count goes on from 1 to 2. Instance
    // was fetched from the first run, so it is not read after this point.
    Brain->StartLogic();
    EXPECT_TRUE(Brain->IsRunning());
    EXPECT_EQ(Brain->GetStartCount(), 2);
}

TEST_F(FStateTreeComponentTest, BeginPlayStartsTheTreeOnlyWhenAskedTo)
{
    for (const bool bAutomatic : {true, false})
    {
        SCOPED_TRACE(bAutomatic ? "automatic" : "manual");
        UStateTreeComponent* Brain = SpawnWith(MakeTree(UStateTreeComponentSchema::StaticClass(), 0));
        ASSERT_NE(Brain, nullptr);
        // The flag has to be set before BeginPlay, which is where it takes effect.
        Brain->SetStartLogicAutomatically(bAutomatic);
        Brain->BeginPlay();
        EXPECT_EQ(Brain->IsRunning(), bAutomatic);
    }
}

TEST(StateTreeExecutionContextTest, ContextDataIsSetOnlyByDeclaredNameAndClass)
{
    UStateTree* Tree = NewObject<UStateTree>(GetTransientPackage());
    Tree->Schema = NewObject<UStateTreeAIComponentSchema>(Tree);
    // A valid object that is not an actor, so the refusal under the actor's name can only come
    // from its class.
    UObject* NotAnActor = NewObject<UStateTree>(GetTransientPackage());
    FStateTreeExecutionContext Context(*Tree, *Tree);

    EXPECT_FALSE(Context.SetContextDataByName(FName(TEXT("Undeclared")), NotAnActor));
    EXPECT_FALSE(Context.SetContextDataByName(ActorName, NotAnActor)) << "an object of another class is refused";
    EXPECT_EQ(Context.GetContextDataByName(ActorName), nullptr);
    EXPECT_FALSE(Context.AreContextDataViewsValid());
    // Accepting null and being complete are separate matters: the call succeeds, but the required
    // view stays empty, so the validity check below still fails.
    EXPECT_TRUE(Context.SetContextDataByName(ControllerName, nullptr)) << "none is a value";
    EXPECT_FALSE(Context.AreContextDataViewsValid()) << "a required view left none";
}
}

// A tree run into instance data outside a component: the run's copies, its end by a task, a stop, and
// structure context data next to object context data.
struct FTwClaim
{
    DECLARE_STRUCT(FTwClaim)
    int32 Id = 0;
};
IMPLEMENT_STRUCT(FTwClaim).Property("Id", &ThisStruct::Id);

namespace
{
// Makes a tree whose schema declares one object view, "Actor", and one structure view, "Claim",
// with a single countdown task and no states.
UStateTree* ClaimTree(int32 TicksToFinish, bool bSucceed)
{
    UStateTree* Tree = NewObject<UStateTree>(GetTransientPackage());
    Tree->Schema = NewObject<UStateTreeSchema>(Tree);
    Tree->Schema->ContextDataDescs.Add(FStateTreeExternalDataDesc{FName(TEXT("Actor")), AActor::StaticClass()});
    FStateTreeExternalDataDesc Claim{FName(TEXT("Claim"))};
    // Setting ScriptStruct in place of an object class is what makes this entry a structure view.
    Claim.ScriptStruct = FTwClaim::StaticStruct();
    Tree->Schema->ContextDataDescs.Add(Claim);
    UTwCountdownTask* Task = NewObject<UTwCountdownTask>(Tree);
    Task->TicksToFinish = TicksToFinish;
    Task->bSucceed = bSucceed;
    Tree->Tasks.Add(Task);
    return Tree;
}

TEST(StateTreeInstanceData, ARunLivesInItsInstanceDataUntilATaskEndsItOrItIsStopped)
{
    // Any object will do as owner here; the run's task copies get it as their outer.
    UObject* Owner = NewObject<UTwCountdownTask>();
    struct FCase
    {
        const char* Name;
        int32 TicksToFinish;
        bool bSucceed;
        int32 Ticks;
        EStateTreeRunStatus Status;
    };
    // In the first case tick 1 leaves the count at 1 and the run going, and tick 2 reaches 2 and
    // ends it with one exit. The last case has no countdown, so three ticks leave it running with
    // no exit.
    const FCase Cases[] = {
        {"succeeds on its second tick", 2, true, 2, EStateTreeRunStatus::Succeeded},
        {"fails on its first", 1, false, 1, EStateTreeRunStatus::Failed},
        {"still running", 0, true, 3, EStateTreeRunStatus::Running},
    };
    for (const FCase& C : Cases)
    {
        UStateTree* Tree = ClaimTree(C.TicksToFinish, C.bSucceed);
        FStateTreeExecutionContext Context(*Owner, *Tree);
        FStateTreeInstanceData Data;
        // The run is expected to start although neither declared view has been set.
        ASSERT_EQ(Context.Start(Data, *Owner), EStateTreeRunStatus::Running) << C.Name;
        ASSERT_EQ(Data.Tasks.Num(), 1) << C.Name;
        EXPECT_NE(Data.Tasks[0].Get(), Tree->Tasks[0].Get()) << C.Name << ": the run has its own copy";
        EXPECT_EQ(Data.Tasks[0]->GetOuter(), Owner) << C.Name;
        EStateTreeRunStatus Status = EStateTreeRunStatus::Unset;
        for (int32 I = 0; I < C.Ticks; ++I) Status = Context.Tick(Data, 0.1f);
        EXPECT_EQ(Status, C.Status) << C.Name;
        const auto* Copy = Cast<UTwCountdownTask>(Data.Tasks[0].Get());
        EXPECT_EQ(Copy->Exits, C.Status == EStateTreeRunStatus::Running ? 0 : 1) << C.Name;
        // One tick more than the case asks for must return the same status, with an ended run
        // keeping its result.
        EXPECT_EQ(Context.Tick(Data, 0.1f), C.Status) << C.Name << ": an ended run stays ended";
    }
    UStateTree* Tree = ClaimTree(0, true);
    FStateTreeExecutionContext Context(*Owner, *Tree);
    FStateTreeInstanceData Data;
    Context.Start(Data, *Owner);
    EXPECT_EQ(Context.Stop(Data, EStateTreeRunStatus::Failed), EStateTreeRunStatus::Failed);
    EXPECT_EQ(Cast<UTwCountdownTask>(Data.Tasks[0].Get())->Exits, 1);
    // The second call asks for no particular status and gets the Failed of the first stop, so a
    // later stop does not overwrite how the run ended.
    EXPECT_EQ(Context.Stop(Data), EStateTreeRunStatus::Failed) << "stopped once";
}

TEST(StateTreeInstanceData, StructureContextDataIsSetOnlyUnderItsOwnDeclaration)
{
    UStateTree* Tree = ClaimTree(0, true);
    AActor* Actor = NewObject<AActor>();
    FStateTreeExecutionContext Context(*Actor, *Tree);
    // Aggregate initialization sets Id to 7, the value read back through the context at the end.
    FTwClaim Claim{7};
    FIntervalCountdown Other;
    EXPECT_FALSE(Context.SetContextStructByName(FName(TEXT("Claim")), Other)) << "another structure";
    EXPECT_FALSE(Context.SetContextStructByName(FName(TEXT("Actor")), Claim)) << "an object's name";
    EXPECT_TRUE(Context.SetContextDataByName(FName(TEXT("Actor")), Actor));
    EXPECT_FALSE(Context.AreContextDataViewsValid()) << "the claim is missing";
    EXPECT_TRUE(Context.SetContextStructByName(FName(TEXT("Claim")), Claim));
    EXPECT_TRUE(Context.AreContextDataViewsValid());
    ASSERT_NE(Context.GetContextStructByName<FTwClaim>(FName(TEXT("Claim"))), nullptr);
    EXPECT_EQ(Context.GetContextStructByName<FTwClaim>(FName(TEXT("Claim")))->Id, 7);
    // Asking for the view as another structure type gives null instead of reinterpreting the
    // stored data.
    EXPECT_EQ(Context.GetContextStructByName<FIntervalCountdown>(FName(TEXT("Claim"))), nullptr);
}
}

namespace
{
TEST(StateTreeStates, AHandleNamesAStateOfItsTreeAndARunEntersTheFirst)
{
    UStateTree* Tree = ClaimTree(0, true);
    Tree->States = {FCompactStateTreeState{FName(TEXT("Wander"))}, FCompactStateTreeState{FName(TEXT("Rest"))}};
    struct FCase
    {
        uint16 Index;
        const TCHAR* Name;
    };
    // Indices 0 and 1 name states, 2 is one past the end, and the last is the reserved invalid
    // index; both of the latter must give null.
    for (const FCase& C : {FCase{0, TEXT("Wander")}, FCase{1, TEXT("Rest")}, FCase{2, nullptr}, FCase{FStateTreeStateHandle::InvalidIndex, nullptr}})
    {
        const FCompactStateTreeState* State = Tree->GetStateFromHandle(FStateTreeStateHandle{C.Index});
        EXPECT_EQ(State ? State->Name : NAME_None, C.Name ? FName(C.Name) : NAME_None) << C.Index;
    }

    UObject* Owner = NewObject<UTwCountdownTask>();
    // The order matters: the pass without states empties the shared tree, so the pass with states
    // has to run first.
    for (const bool bWithStates : {true, false})
    {
        if (!bWithStates) Tree->States.Reset();
        FStateTreeExecutionContext Context(*Owner, *Tree);
        FStateTreeInstanceData Data;
        ASSERT_EQ(Context.Start(Data, *Owner), EStateTreeRunStatus::Running);
        const auto* Running = Cast<UTwCountdownTask>(Data.Tasks[0].Get());
        // A tree without states still runs its task, which is then entered with the invalid handle
        // as its target.
        EXPECT_EQ(Running->EnteredState, bWithStates ? FStateTreeStateHandle::Root : FStateTreeStateHandle::Invalid) << bWithStates;
        EXPECT_EQ(Running->EnteredTree, Tree) << bWithStates;
    }
}
}

TEST_F(FStateTreeComponentTest, TheComponentsRunEntersTheTreesFirstState)
{
    UStateTree* Tree = MakeTree(UStateTreeComponentSchema::StaticClass(), 0);
    Tree->States = {FCompactStateTreeState{FName(TEXT("Idle"))}};
    UStateTreeComponent* Brain = SpawnWith(Tree);
    ASSERT_NE(Brain, nullptr);
    Brain->StartLogic();
    ASSERT_NE(RunningTask(Brain), nullptr);
    EXPECT_EQ(RunningTask(Brain)->EnteredState, FStateTreeStateHandle::Root);
    EXPECT_EQ(RunningTask(Brain)->EnteredTree, Tree);
}

// ---- States and their transitions.

UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwStateTreeTest_Wake, "StateTreeTest.Wake");
// The two tags are siblings under one parent, so neither matches the other, even hierarchically.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwStateTreeTest_Other, "StateTreeTest.Other");

namespace
{
// A tree of the named states; each state runs the countdown task of the same index (Ticks[Index] ticks
// to its end, Succeed[Index] its result) and has the transitions given for it.
struct FStateSpec
{
    const TCHAR* Name;
    // Zero means the state never ends by itself, and a negative value makes its task fail on
    // entry.
    int32 Ticks;
    bool bSucceed;
    // Order counts: when a state ends, the first entry that applies is taken.
    TArray<FStateTreeTransition> Transitions;
};

UStateTree* MakeStatesTree(const TArray<FStateSpec>& Specs)
{
    UStateTree* Tree = NewObject<UStateTree>(GetTransientPackage());
    Tree->Schema = NewObject<UStateTreeSchema>(Tree, UStateTreeComponentSchema::StaticClass());
    for (int32 Index = 0; Index < Specs.Num(); ++Index)
    {
        UTwCountdownTask* Task = NewObject<UTwCountdownTask>(Tree);
        Task->TicksToFinish = Specs[Index].Ticks;
        Task->bSucceed = Specs[Index].bSucceed;
        Task->bFailOnEnter = Specs[Index].Ticks < 0;
        Tree->Tasks.Add(Task);
        FCompactStateTreeState State;
        State.Name = FName(Specs[Index].Name);
        // A state refers to its tasks by index into the tree's list. One task and one state are
        // added per pass, so both share the same index, which is what lets TaskOf take a state's
        // index.
        State.Tasks.Add(Index);
        State.Transitions = Specs[Index].Transitions;
        Tree->States.Add(State);
    }
    return Tree;
}

// The target index is not checked here, so a test can point a transition at a state that does not
// exist, as To(9) does. The tag is left empty for triggers that do not wait for an event.
FStateTreeTransition To(uint16 State, EStateTreeTransitionTrigger Trigger = EStateTreeTransitionTrigger::OnStateCompleted, FGameplayTag Tag = {})
{
    FStateTreeTransition Transition;
    Transition.Trigger = Trigger;
    Transition.EventTag = Tag;
    Transition.State.Index = State;
    return Transition;
}

// Copies exist for the tasks of all states from the start, so a state's task can be read before
// the run enters it.
UTwCountdownTask* TaskOf(const UStateTreeComponent* Brain, int32 Index)
{
    return Brain->GetTaskInstances().IsValidIndex(Index) ? Cast<UTwCountdownTask>(Brain->GetTaskInstances()[Index].Get()) : nullptr;
}
}

TEST_F(FStateTreeComponentTest, ACompletedStateMovesTheRunToItsTransitionsState)
{
    using enum EStateTreeTransitionTrigger;
    struct FCase
    {
        const char* Name;
        bool bSucceed;
        TArray<FStateTreeTransition> Transitions;
        // The state the run is in after the first state's end (none: the run ended with Status).
        int32 ThenState;
        EStateTreeRunStatus Status;
    };
    // In "the first that applies" the state fails, so the success entry is skipped, the failure
    // entry leads to state 2 and the last entry is not reached. Where nothing applies, or index 9
    // names none of the three states, the run ends with the state's own result.
    const FCase Cases[] = {
        {"completed, succeeded", true, {To(1)}, 1, EStateTreeRunStatus::Running},
        {"completed, failed", false, {To(1)}, 1, EStateTreeRunStatus::Running},
        {"on success only, succeeded", true, {To(1, OnStateSucceeded)}, 1, EStateTreeRunStatus::Running},
        {"on success only, failed", false, {To(1, OnStateSucceeded)}, -1, EStateTreeRunStatus::Failed},
        {"the first that applies", false, {To(1, OnStateSucceeded), To(2, OnStateFailed), To(1)}, 2, EStateTreeRunStatus::Running},
        {"no transition", true, {}, -1, EStateTreeRunStatus::Succeeded},
        {"to no state", true, {To(9)}, -1, EStateTreeRunStatus::Succeeded},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UStateTree* Tree = MakeStatesTree({{TEXT("Wander"), 2, Case.bSucceed, Case.Transitions}, {TEXT("Rest"), 0, true, {}}, {TEXT("Flee"), 0, true, {}}});
        UStateTreeComponent* Brain = SpawnWith(Tree);
        ASSERT_NE(Brain, nullptr);
        Brain->StartLogic();
        ASSERT_TRUE(Brain->IsRunning());
        UTwCountdownTask* Wander = TaskOf(Brain, 0);
        ASSERT_NE(Wander, nullptr);
        EXPECT_EQ(Brain->GetActiveState(), FStateTreeStateHandle::Root);
        EXPECT_EQ(TaskOf(Brain, 1)->GetTickCount(), 0) << "only the active state's tasks run";
        // The second tick both finishes the first state and makes the transition, so the new state
        // is already active when this returns.
        Tick(Brain, 2);
        EXPECT_EQ(Brain->GetStateTreeRunStatus(), Case.Status);
        EXPECT_EQ(Wander->Exits, 1);
        if (Case.ThenState < 0) continue;
        EXPECT_EQ(Brain->GetActiveState().Index, Case.ThenState);
        UTwCountdownTask* Next = TaskOf(Brain, Case.ThenState);
        EXPECT_EQ(Next->EnteredState.Index, Case.ThenState) << "the entered state is the transition's target";
        EXPECT_EQ(Next->EnteredTree, Tree);
        EXPECT_EQ(Tree->GetStateFromHandle(Next->EnteredState)->Name, FName(Case.ThenState == 1 ? TEXT("Rest") : TEXT("Flee")));
        Tick(Brain, 3);
        // Three ticks give exactly 3, so the new state was entered but not ticked during the tick
        // that moved the run.
        EXPECT_EQ(Next->GetTickCount(), 3);
        EXPECT_EQ(Wander->GetTickCount(), 2) << "the state left does not tick";
        Brain->StopLogic(TEXT("Test"));
        EXPECT_EQ(Next->Exits, 1);
        EXPECT_EQ(Wander->Exits, 1) << "stopping exits only the active state";
    }
}

TEST_F(FStateTreeComponentTest, AnEventTheStateWaitsForMovesTheRunAtTheNextTick)
{
    // An invalid tag would leave the transition without a real tag to match, and the checks below
    // would say nothing about matching.
    ASSERT_TRUE(TAG_TwStateTreeTest_Wake.GetTag().IsValid());
    // Neither state has a countdown, so only the event can move the run.
    UStateTree* Tree = MakeStatesTree({{TEXT("Sleep"), 0, true, {To(1, EStateTreeTransitionTrigger::OnEvent, TAG_TwStateTreeTest_Wake)}},
                                       {TEXT("Forage"), 0, true, {}}});
    UStateTreeComponent* Brain = SpawnWith(Tree);
    ASSERT_NE(Brain, nullptr);
    Brain->StartLogic();
    FStateTreeEvent Other;
    Other.Tag = TAG_TwStateTreeTest_Other;
    Brain->SendStateTreeEvent(Other);
    Tick(Brain, 1);
    EXPECT_EQ(Brain->GetActiveState(), FStateTreeStateHandle::Root) << "another tag does not wake it";
    FStateTreeEvent Wake;
    Wake.Tag = TAG_TwStateTreeTest_Wake;
    Brain->SendStateTreeEvent(Wake);
    EXPECT_EQ(Brain->GetActiveState(), FStateTreeStateHandle::Root) << "not before the next tick";
    Tick(Brain, 1);
    EXPECT_EQ(Brain->GetActiveState().Index, 1);
    EXPECT_EQ(TaskOf(Brain, 0)->Exits, 1);
    EXPECT_EQ(TaskOf(Brain, 1)->EnteredState.Index, 1);
    EXPECT_TRUE(Brain->IsRunning());
    // Events are counted in Tick, so the new state needs a tick of its own before the zero below
    // means anything.
    Tick(Brain, 1);
    EXPECT_EQ(TaskOf(Brain, 1)->EventsSeen, 0) << "the event that moved the run is spent";
}

TEST_F(FStateTreeComponentTest, StatesThatEndAsTheyEnterAndLeadToEachOtherFailTheRun)
{
    // Each state's task fails as it enters; each leads to the other.
    UStateTree* Tree = MakeStatesTree({{TEXT("Ping"), -1, false, {To(1)}}, {TEXT("Pong"), -1, false, {To(0)}}});
    UStateTreeComponent* Brain = SpawnWith(Tree);
    ASSERT_NE(Brain, nullptr);
    // No tick is needed: each entry fails at once and triggers the next transition, so the whole
    // chain runs inside the start until the limit fails the run.
    Brain->StartLogic();
    EXPECT_EQ(Brain->GetStateTreeRunStatus(), EStateTreeRunStatus::Failed);
    // The first entry adds one exit and each permitted change adds another. With a limit of 4, for
    // example, the run would enter Ping, Pong, Ping, Pong, Ping and make 5 exits.
    EXPECT_EQ(TaskOf(Brain, 0)->Exits + TaskOf(Brain, 1)->Exits, FStateTreeExecutionContext::MaxStateChangesPerStep + 1);
}

TEST(StateTreeInstanceData, ARunInItsInstanceDataMovesBetweenStatesToo)
{
    UObject* Owner = NewObject<UTwCountdownTask>();
    UStateTree* Tree = MakeStatesTree({{TEXT("Walk"), 1, true, {To(1)}}, {TEXT("Rest"), 2, true, {}}});
    FStateTreeExecutionContext Context(*Owner, *Tree);
    FStateTreeInstanceData Data;
    ASSERT_EQ(Context.Start(Data, *Owner), EStateTreeRunStatus::Running);
    EXPECT_EQ(Data.ActiveState, FStateTreeStateHandle::Root);
    // Walk ends on this tick, but its transition keeps the run going. Rest then needs two ticks of
    // its own, so the run ends on the third call and not on the second.
    EXPECT_EQ(Context.Tick(Data, 0.1f), EStateTreeRunStatus::Running);
    EXPECT_EQ(Data.ActiveState.Index, 1);
    EXPECT_EQ(Context.Tick(Data, 0.1f), EStateTreeRunStatus::Running);
    EXPECT_EQ(Context.Tick(Data, 0.1f), EStateTreeRunStatus::Succeeded) << "the last state's end ends the run";
    EXPECT_EQ(Cast<UTwCountdownTask>(Data.Tasks[0].Get())->Exits, 1);
    EXPECT_EQ(Cast<UTwCountdownTask>(Data.Tasks[1].Get())->Exits, 1);
}
