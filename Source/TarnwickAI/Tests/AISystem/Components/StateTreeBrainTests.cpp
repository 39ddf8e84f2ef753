/*
 * These tests spawn a creature in a test world and check its state-tree brain from selection to
 * running states. Most cases build a behaviour asset, spawn the creature with it, then read the
 * brain or the recording task inside its tree. Spawning already picks the brain and starts it, so
 * a tree must be fully set up before the spawn, and a test about starting stops the brain first.
 * Refusals and missing parts are checked through the running flag and captured log messages. The
 * last tests check the schema, the class defaults and a two-state tree that moves by its own
 * transition.
 */
#include "AIController.h"
#include "AISystem/StateTree/RZ_StateTreeFunctionLibrary.h"
#include "AISystem/StateTree/RZ_StateTreeSchema.h"
#include "AISystem/TarnwickAIController.h"
#include "AbilitySystemComponent.h"
#include "BrainTestWorld.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "Logging/LogCapture.h"
#include "Navigation/TarnwickNavigationComponent.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
using FStateTreeBrainTest = FBrainWorldTest;

TEST_F(FStateTreeBrainTest, TheSelectedBrainRunsFromSpawnByAssetKindAndInitialBrain)
{
    struct FCase
    {
        const char* Name;
        std::optional<ERZ_BrainKind> AssetKind; // none: no behaviour data asset
        ERZ_InitialBrain InitialBrain;
        // The expected outcome: true when the state-tree brain is selected, false when the
        // scriptable tree is. An override that names the other kind wins over the asset, so "tree
        // asset, state tree override" expects true.
        bool bStateTree;
    };
    using enum ERZ_BrainKind;
    const FCase Cases[] = {
        {"no asset", std::nullopt, ERZ_InitialBrain::CharacterDefault, true},
        {"no asset, tree override", std::nullopt, ERZ_InitialBrain::ScriptableBehaviorTree, false},
        {"state tree asset", LegacyStateTree, ERZ_InitialBrain::CharacterDefault, true},
        {"state tree asset, tree override", LegacyStateTree, ERZ_InitialBrain::ScriptableBehaviorTree, false},
        {"tree asset", ScriptableBehaviorTree, ERZ_InitialBrain::CharacterDefault, false},
        {"tree asset, state tree override", ScriptableBehaviorTree, ERZ_InitialBrain::LegacyStateTree, true},
        {"tree asset, tree override", ScriptableBehaviorTree, ERZ_InitialBrain::ScriptableBehaviorTree, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ATwBrainCreature* Creature = SpawnCreature(Case.AssetKind ? MakeBehaviour(*Case.AssetKind) : nullptr, Case.InitialBrain);
        ASSERT_NE(Creature, nullptr);
        // The choice shows in two components at once: a flag on the state-tree brain, and the
        // selected kind on the tree brain together with a stop held under "BrainSelection". The
        // stop count must be exactly 1 when the state tree is chosen and 0 otherwise.
        EXPECT_EQ(Creature->StateTreeBrain->bBrainSelected, Case.bStateTree);
        EXPECT_EQ(Creature->TreeBrain->GetSelectedBrain(), Case.bStateTree ? LegacyStateTree : ScriptableBehaviorTree);
        EXPECT_EQ(Creature->TreeBrain->GetStopCount(FName(TEXT("BrainSelection"))), Case.bStateTree ? 1 : 0);
        // Selection happens even without an asset, but nothing can run: "no asset" expects
        // bStateTree true and still finds the brain not running. The checks below need a
        // controller and a tree, so these cases end here.
        if (!Case.AssetKind)
        {
            EXPECT_EQ(Creature->GetController(), nullptr) << "no asset, no default controller";
            EXPECT_FALSE(Creature->StateTreeBrain->IsRunning());
            continue;
        }
        EXPECT_NE(Cast<ATarnwickAIController>(Creature->GetController()), nullptr);
        EXPECT_TRUE(Creature->StateTreeBrain->StateTreeRef.IsValid()) << "the tree is assigned whichever brain runs";
        // The state-tree brain is read before any frame has passed, because it must run from the
        // spawn itself. The scriptable tree's state is read only after one frame.
        EXPECT_EQ(Creature->StateTreeBrain->IsRunning(), Case.bStateTree);
        Frame();
        // The comparison with Running is made first and its result compared with the expectation,
        // so the line also proves that the tree brain is not running when the state tree was
        // chosen. The last error is printed to give the reason for a failed start.
        EXPECT_EQ(Creature->TreeBrain->GetState() == EBtComponentState::Running, !Case.bStateTree) << *Creature->TreeBrain->GetLastError();
    }
}

TEST_F(FStateTreeBrainTest, PreInitializeWithoutAnAssetWarnsAndAssignsNothing)
{
    // The capture has to exist before the spawn, since the warning is logged while the creature is
    // being set up.
    FLogCapture Capture;
    ATwBrainCreature* Creature = SpawnCreature(nullptr);
    ASSERT_NE(Creature, nullptr);
    EXPECT_FALSE(Creature->StateTreeBrain->StateTreeRef.IsValid());
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Warning,
                                 TEXT("URZ_StateTreeComponent::PreInitialize When initializing the StateTreeComponent's Data Asset, non was found. "
                                      "Remove component if this was intended")));
}

// Each case goes through three phases: a control in which the brain may run, the stop applied, and
// the stop lifted. Without the control, a brain blocked for some other reason would pass the
// middle phase.
TEST_F(FStateTreeBrainTest, CanRunBrainRefusesEachStopAndALaterStartSucceeds)
{
    struct FCase
    {
        const char* Name;
        // Called with true to impose the stop and with false to lift it. The two flags on the
        // brain are permissions, so their cases store the opposite of bOn.
        void (*Apply)(ATwBrainCreature&, bool bOn);
    };
    const FCase Cases[] = {
        {"execution not allowed", [](ATwBrainCreature& C, bool bOn) { C.StateTreeBrain->bAllowStateTreeExecution = !bOn; }},
        {"brain not selected", [](ATwBrainCreature& C, bool bOn) { C.StateTreeBrain->bBrainSelected = !bOn; }},
        {"dead", [](ATwBrainCreature& C, bool bOn) { C.SetIsDead(bOn); }},
        {"brain-stop tag", [](ATwBrainCreature& C, bool bOn)
         {
             // Loose tags are counted, so the one added here needs exactly one removal to clear
             // the stop.
             if (bOn) C.GetTarnwickAbilitySystemComponent()->AddLooseGameplayTag(StopTag());
             else C.GetTarnwickAbilitySystemComponent()->RemoveLooseGameplayTag(StopTag());
         }},
        {"client", [](ATwBrainCreature& C, bool bOn) { C.GetWorld()->SetNetMode(bOn ? NM_Client : NM_Standalone); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new creature for each case keeps flags, death and tags from leaking into the next one.
        // The net mode belongs to the world instead, so only the lifting phase puts that back.
        ATwBrainCreature* Creature = SpawnCreature(MakeBehaviour(ERZ_BrainKind::LegacyStateTree));
        ASSERT_NE(Creature, nullptr);
        URZ_StateTreeComponent* Brain = Creature->StateTreeBrain;
        // The brain has been running since the spawn. It is stopped here so that a later IsRunning
        // of false means a refused start.
        Brain->StopStateTree();
        EXPECT_TRUE(Brain->CanRunBrain()) << "control";

        Case.Apply(*Creature, true);
        EXPECT_FALSE(Brain->CanRunBrain());
        // Both ways of starting are tried while the stop holds; neither may get past CanRunBrain.
        Brain->RunStateTree();
        Brain->RestartLogic();
        EXPECT_FALSE(Brain->IsRunning());

        Case.Apply(*Creature, false);
        EXPECT_TRUE(Brain->CanRunBrain());
        Brain->RunStateTree();
        EXPECT_TRUE(Brain->IsRunning());
    }
}

// A plain actor has no death state and no ability system to ask, so only the brain's own flags and
// the net mode are left, and their defaults let it run.
TEST_F(FStateTreeBrainTest, ABrainOnAnActorThatIsNotACharacterSkipsTheCharacterChecks)
{
    AActor* Actor = World->SpawnActor<AActor>();
    ASSERT_NE(Actor, nullptr);
    URZ_StateTreeComponent* Brain = NewObject<URZ_StateTreeComponent>(Actor);
    Brain->RegisterComponent();
    EXPECT_TRUE(Brain->CanRunBrain());
}

TEST_F(FStateTreeBrainTest, RunStateTreeReportsAMissingControllerOrTree)
{
    struct FCase
    {
        const char* Name;
        bool bUnpossess;
        bool bClearTree;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {"no controller", true, false, TEXT("URZ_StateTreeComponent::RunStateTree When trying to run state tree, the AI Controller was not found")},
        {"no tree", false, true, TEXT("URZ_StateTreeComponent::RunStateTree When trying to run state tree, the StateTreeRef was not found")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ATwBrainCreature* Creature = SpawnCreature(MakeBehaviour(ERZ_BrainKind::LegacyStateTree));
        ASSERT_NE(Creature, nullptr);
        URZ_StateTreeComponent* Brain = Creature->StateTreeBrain;
        // The creature's own brain is stopped so that the fresh one below is the only brain trying
        // to start.
        Brain->StopStateTree();
        // A fresh brain on the same creature (not registered, so nothing runs it) has no cached controller yet.
        URZ_StateTreeComponent* Fresh = NewObject<URZ_StateTreeComponent>(Creature);
        // The fresh brain gets a valid tree first, so that each case takes away just one thing:
        // the controller in the first, the tree in the second.
        Fresh->StateTreeRef = Brain->StateTreeRef;
        if (Case.bUnpossess) Creature->GetController()->UnPossess();
        // This clears the reference held by the fresh brain; the creature's own brain keeps its
        // tree.
        if (Case.bClearTree) Fresh->StateTreeRef.SetStateTree(nullptr);

        // Opened after the setup, so that the expected error comes from RunStateTree and not from
        // the spawn or the unpossessing.
        FLogCapture Capture;
        Fresh->RunStateTree();
        EXPECT_FALSE(Fresh->IsRunning());
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Error, Case.Message));
    }
}

TEST_F(FStateTreeBrainTest, TheTreeSeesTheCharacterItsControllerAndAbilitySystem)
{
    ATwBrainCreature* Creature = SpawnCreature(MakeBehaviour(ERZ_BrainKind::LegacyStateTree));
    ASSERT_NE(Creature, nullptr);
    ASSERT_TRUE(Creature->StateTreeBrain->IsRunning());
    const UTwRecordingTask* Task = RunningTask(Creature->StateTreeBrain);
    ASSERT_NE(Task, nullptr);
    EXPECT_EQ(Task->SeenActor, Creature);
    EXPECT_EQ(Task->SeenController, Creature->GetController());
    // The cast proves that there is an ability system of the expected class. Without it, the
    // comparison below would also pass if both sides were null.
    ASSERT_NE(Cast<UTarnwickAbilitySystemComponent>(Creature->GetTarnwickAbilitySystemComponent()), nullptr);
    EXPECT_EQ(Task->SeenAbilitySystem, Creature->GetTarnwickAbilitySystemComponent());
}

// With the plain schema, the "Actor" entry stays null although the creature exists, while
// "AIController" is still filled in.
TEST_F(FStateTreeBrainTest, WithASchemaThatIsNotAComponentSchemaTheActorIsNoneAndTheControllerSet)
{
    UBehaviourComponentDataAsset* Behaviour = MakeBehaviour(ERZ_BrainKind::LegacyStateTree, UStateTreeSchema::StaticClass());
    UStateTreeSchema* Schema = Behaviour->BaseStateTree.GetMutableStateTree()->Schema;
    // Both entries are optional, so the null actor does not keep the tree from starting. They are
    // added before the spawn because the tree collects its context when it starts.
    Schema->ContextDataDescs.Add({FName(TEXT("Actor")), AActor::StaticClass(), EStateTreeDataRequirement::Optional});
    Schema->ContextDataDescs.Add({FName(TEXT("AIController")), AAIController::StaticClass(), EStateTreeDataRequirement::Optional});
    ATwBrainCreature* Creature = SpawnCreature(Behaviour);
    ASSERT_NE(Creature, nullptr);
    const UTwRecordingTask* Task = RunningTask(Creature->StateTreeBrain);
    ASSERT_NE(Task, nullptr);
    EXPECT_EQ(Task->SeenActor, nullptr);
    EXPECT_EQ(Task->SeenController, Creature->GetController());
}

TEST_F(FStateTreeBrainTest, ExternalDataResolvesByTypeFromTheCharacter)
{
    struct FCase
    {
        const char* Name;
        UClass* Type;
        // A function rather than a pointer, because the table is built before the creature it
        // refers to has been spawned.
        UObject* (*Expected)(ATwBrainCreature&);
    };
    const FCase Cases[] = {
        {"world subsystem", UTwBrainTestWorldSubsystem::StaticClass(),
         [](ATwBrainCreature& C) -> UObject* { return C.GetWorld()->GetSubsystem<UTwBrainTestWorldSubsystem>(); }},
        {"component the character has", UTarnwickSignificanceComponent::StaticClass(), [](ATwBrainCreature& C) -> UObject* { return C.Significance; }},
        {"component the character lacks", UTarnwickNavigationComponent::StaticClass(), [](ATwBrainCreature&) -> UObject* { return nullptr; }},
        {"pawn", APawn::StaticClass(), [](ATwBrainCreature& C) -> UObject* { return &C; }},
        {"AI controller: the owner is none", AAIController::StaticClass(), [](ATwBrainCreature&) -> UObject* { return nullptr; }},
        {"actor", AActor::StaticClass(), [](ATwBrainCreature& C) -> UObject* { return &C; }},
        {"anything else", UStateTree::StaticClass(), [](ATwBrainCreature&) -> UObject* { return nullptr; }},
    };
    UBehaviourComponentDataAsset* Behaviour = MakeBehaviour(ERZ_BrainKind::LegacyStateTree);
    for (const FCase& Case : Cases)
    {
        // One descriptor per case, added in table order, so that index N in SeenExternalData
        // answers Cases[N]. Being optional, those that resolve to null do not stop the run.
        Behaviour->BaseStateTree.GetMutableStateTree()->ExternalDataDescs.Add({FName(Case.Name), Case.Type, EStateTreeDataRequirement::Optional});
    }
    ATwBrainCreature* Creature = SpawnCreature(Behaviour);
    ASSERT_NE(Creature, nullptr);
    // If the subsystem were missing, the first case would compare null with null and prove
    // nothing.
    ASSERT_NE(World->GetSubsystem<UTwBrainTestWorldSubsystem>(), nullptr);
    const UTwRecordingTask* Task = RunningTask(Creature->StateTreeBrain);
    ASSERT_NE(Task, nullptr) << "the run started, so the collection answered true";
    // Unresolved entries keep their slot as null. Were they skipped, the count would fall short
    // and the later indices would no longer match their cases.
    ASSERT_EQ(Task->SeenExternalData.Num(), static_cast<int32>(std::size(Cases)));
    for (int32 Index = 0; Index < Task->SeenExternalData.Num(); ++Index)
    {
        EXPECT_EQ(Task->SeenExternalData[Index], Cases[Index].Expected(*Creature)) << Cases[Index].Name;
    }
}

TEST_F(FStateTreeBrainTest, PathPointsAreTakenOutOnce)
{
    ATwBrainCreature* Creature = SpawnCreature(MakeBehaviour(ERZ_BrainKind::LegacyStateTree));
    ASSERT_NE(Creature, nullptr);
    Creature->StateTreeBrain->SetPathPoints({FVector(1.0, 0.0, 0.0), FVector(2.0, 0.0, 0.0)});
    // Starting with one point tells appending from replacing: 1 already there plus 2 path points
    // gives 3, where a replaced array would hold 2.
    TArray<FVector> Out{FVector(9.0, 0.0, 0.0)};
    Creature->StateTreeBrain->ReplaceTrackedArray(Out);
    EXPECT_EQ(Out.Num(), 3) << "appended to what the caller had";
    // The brain's own list is empty afterwards, so the points are moved out to the caller and not
    // copied.
    EXPECT_TRUE(Creature->StateTreeBrain->GetPathPoints().IsEmpty());
}

TEST(RZStateTreeSchema, DeclaresTheCharacterItsControllerAndAbilitySystem)
{
    const URZ_StateTreeSchema* Schema = NewObject<URZ_StateTreeSchema>(GetTransientPackage());
    EXPECT_EQ(Schema->ContextActorClass.Get(), ARZ_CharacterBase::StaticClass());
    struct FCase
    {
        const TCHAR* Name;
        UClass* Type;
    };
    const FCase Cases[] = {{TEXT("Actor"), ARZ_CharacterBase::StaticClass()},
                           {TEXT("AIController"), AAIController::StaticClass()},
                           {TEXT("AbilitySystemComponent"), UTarnwickAbilitySystemComponent::StaticClass()}};
    for (const FCase& Case : Cases)
    {
        const FStateTreeExternalDataDesc* Desc = Schema->FindContextDataDesc(FName(Case.Name));
        ASSERT_NE(Desc, nullptr) << *FString(Case.Name);
        EXPECT_EQ(Desc->Struct, Case.Type);
        // All three are required here, unlike the optional entries the tests above add by hand.
        EXPECT_EQ(Desc->Requirement, EStateTreeDataRequirement::Required);
    }
}
}

namespace
{
TEST(RZStateTreeComponentDefaults, ItCanTickButStartsItsTreeItself)
{
    // Reads the class default object, so no world or creature is needed.
    const URZ_StateTreeComponent* Brain = GetDefault<URZ_StateTreeComponent>();
    EXPECT_TRUE(Brain->bAllowStateTreeExecution);
    EXPECT_TRUE(Brain->bBrainSelected);
    // The engine's component starts its logic by itself, as the last check shows. This one must
    // not, because its start depends on the brain selection and on CanRunBrain.
    EXPECT_FALSE(Brain->GetStartLogicAutomatically());
    EXPECT_TRUE(Brain->PrimaryComponentTick.bCanEverTick);
    EXPECT_EQ(Brain->GetCachedAIController(), nullptr);
    EXPECT_TRUE(GetDefault<UStateTreeComponent>()->GetStartLogicAutomatically()) << "the engine brain starts by itself";
}
}

// Ends its state at its first tick; keeps the name of the state each entry went into.
class UTwStateNameTask : public UStateTreeTaskBlueprintBase
{
    DECLARE_CLASS(UTwStateNameTask, UStateTreeTaskBlueprintBase)

public:
    UTwStateNameTask() = default;
    EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) override
    {
        // The name is taken from the transition passed in, so the list shows what the function
        // library makes of a real transition.
        Entered.Add(URZ_StateTreeFunctionLibrary::GetStateName(Transition));
        return Super::EnterState(Context, Transition);
    }
    EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) override
    {
        Super::Tick(Context, DeltaTime);
        // Finishing comes before the return, so that the status handed back in this same tick can
        // already report the end.
        if (bEndAtFirstTick) FinishTask(true);
        return RunStatus;
    }
    bool bEndAtFirstTick = true;
    TArray<FName> Entered;
};
IMPLEMENT_CLASS(UTwStateNameTask).Property("bEndAtFirstTick", &ThisClass::bEndAtFirstTick);

namespace
{
// The creature's state-tree brain moves between its tree's named states: "Graze" ends, its transition
// enters "Rest", and the entered state's name is what the transition names.
TEST_F(FStateTreeBrainTest, TheBrainMovesBetweenNamedStatesAndTheTransitionNamesTheState)
{
    UBehaviourComponentDataAsset* Behaviour = MakeBehaviour(ERZ_BrainKind::LegacyStateTree);
    UStateTree* Tree = Behaviour->BaseStateTree.GetMutableStateTree();
    Tree->Tasks.Reset();
    UTwStateNameTask* Graze = NewObject<UTwStateNameTask>(Tree);
    UTwStateNameTask* Rest = NewObject<UTwStateNameTask>(Tree);
    // Rest must never finish, or the tree would leave state 1 before the test looks at it.
    Rest->bEndAtFirstTick = false;
    Tree->Tasks = {Graze, Rest};
    FCompactStateTreeState GrazeState;
    GrazeState.Name = FName(TEXT("Graze"));
    // States refer to tasks by their index in Tree->Tasks: 0 is the Graze task and 1 the Rest
    // task.
    GrazeState.Tasks = {0};
    FStateTreeTransition ToRest;
    // An index into Tree->States, which is filled only further down. Rest has to stay second in
    // that list for this transition to reach it.
    ToRest.State.Index = 1;
    GrazeState.Transitions.Add(ToRest);
    FCompactStateTreeState RestState;
    RestState.Name = FName(TEXT("Rest"));
    RestState.Tasks = {1};
    Tree->States = {GrazeState, RestState};

    ATwBrainCreature* Creature = SpawnCreature(Behaviour);
    ASSERT_NE(Creature, nullptr);
    ASSERT_TRUE(Creature->StateTreeBrain->IsRunning());
    const auto TaskOf = [Creature](int32 Index) { return Cast<UTwStateNameTask>(Creature->StateTreeBrain->GetTaskInstances()[Index].Get()); };
    ASSERT_EQ(Creature->StateTreeBrain->GetTaskInstances().Num(), 2);
    // The first state is entered during the spawn, before any frame. Rest has not been entered
    // yet.
    EXPECT_EQ(TaskOf(0)->Entered, TArray<FName>({FName(TEXT("Graze"))}));
    EXPECT_TRUE(TaskOf(1)->Entered.IsEmpty());
    // Graze ends at its first tick and the transition leads to Rest. The remaining frames would
    // raise Graze's tick count above 1 if a state that was left still ticked.
    Frame(3);
    EXPECT_TRUE(Creature->StateTreeBrain->IsRunning());
    EXPECT_EQ(Creature->StateTreeBrain->GetActiveState().Index, 1);
    EXPECT_EQ(TaskOf(1)->Entered, TArray<FName>({FName(TEXT("Rest"))}));
    EXPECT_EQ(TaskOf(0)->GetTickCount(), 1) << "the state left does not tick";
}
}
