// The AI task that performs a claimed slot's activity: the requests it refuses, a tree that succeeds, an
// activity the slot lacks, a slot disabled while the tree runs, and a tree of the wrong schema. Every
// end releases the context and the claim.

#include "AISystem/SmartObjects/RZ_ActivityContext.h"
#include "AISystem/SmartObjects/RZ_SmartObjectSubsystem.h"
#include "AISystem/SmartObjects/RZ_UseActivityDefinitionStateTree.h"
#include "SmartObjectActivityTestTypes.h"

#include "AIController.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "Logging/LogCapture.h"
#include "StateTreeExecutionContext.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

// Slot user data of a kind derived from the engine's, as a game could keep on its slots.
struct FTwNamedSlotUser : FGameplayInteractionSlotUserData
{
    DECLARE_STRUCT(FTwNamedSlotUser)
    FString Note;
};
// Naming the parent struct in the reflection data lets a lookup by the engine's type find a record
// of this type. The last test depends on it.
IMPLEMENT_STRUCT(FTwNamedSlotUser).Super<FGameplayInteractionSlotUserData>().Property("Note", &ThisStruct::Note);

// Ends after TicksToFinish ticks (0: runs on); notes the abort reason and the activity context it saw.
class UTwActivityStep : public UStateTreeTaskBlueprintBase
{
    DECLARE_CLASS(UTwActivityStep, UStateTreeTaskBlueprintBase)

public:
    EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) override
    {
        // Runs before the tick count is read. With TicksToFinish at 2 the step carries on after
        // its first tick and finishes in the second, when the count is 2.
        Super::Tick(Context, DeltaTime);
        SeenContext = Context.GetContextDataByName(FName(TEXT("Activity Context")));
        if (TicksToFinish > 0 && GetTickCount() >= TicksToFinish) FinishTask(bSucceed);
        return RunStatus;
    }
    void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) override
    {
        // Null when the tree offers no such struct under this name; the reason is then noted as
        // Unset.
        const auto* Abort = Context.GetContextStructByName<FGameplayInteractionAbortContext>(FName(TEXT("AbortContext")));
        AbortSeen = Abort ? Abort->Reason : EGameplayInteractionAbortReason::Unset;
        ExitStatus = Transition.CurrentRunStatus;
        Super::ExitState(Context, Transition);
    }
    int32 TicksToFinish = 0;
    bool bSucceed = true;
    UObject* SeenContext = nullptr;
    EGameplayInteractionAbortReason AbortSeen = EGameplayInteractionAbortReason::Unset;
    EStateTreeRunStatus ExitStatus = EStateTreeRunStatus::Unset;
};
// The task runs a copy of the step, so the two settings are reflected properties that belong to
// the template. The noted results are plain members, to be read from the running copy.
IMPLEMENT_CLASS(UTwActivityStep).Property("TicksToFinish", &ThisClass::TicksToFinish).Property("bSucceed", &ThisClass::bSucceed);

// A valid activity class that no slot offers, for asking a slot for something it lacks.
class UTwOtherActivity : public UTwActivity
{
    DECLARE_CLASS(UTwOtherActivity, UTwActivity)
};
IMPLEMENT_CLASS(UTwOtherActivity);

// Writes down the task's notifications in order.
class UTwActivityListener : public UObject
{
    DECLARE_CLASS(UTwActivityListener, UObject)

public:
    void Succeeded() { Heard.Add(TEXT("succeeded")); }
    void Failed() { Heard.Add(TEXT("failed")); }
    void Finished() { Heard.Add(TEXT("finished")); }
    TArray<FString> Heard;
};
// Start binds the task's delegates by these names, so both places must agree.
IMPLEMENT_CLASS(UTwActivityListener)
    .Function("Succeeded", &ThisClass::Succeeded, FUNC_None)
    .Function("Failed", &ThisClass::Failed, FUNC_None)
    .Function("Finished", &ThisClass::Finished, FUNC_None);

namespace
{
// Sets up one bench with one slot and one activity, and a possessed pawn to use it. A test
// normally calls GiveTree, then Start, then looks at the task, the context and what the listener
// heard.
class FUseActivity : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        World->InitializeActorsForPlay(FURL(TEXT("UseActivityTestMap")));
        World->BeginPlay();
        // Made without a tree. A test that wants the activity to run must call GiveTree before
        // Start.
        Sit = ActivityTest::Activity("Activity.Rest.Sit");
        USmartObjectDefinition* Slots = NewObject<USmartObjectDefinition>(GetTransientPackage());
        Slots->Slots.Add(FSmartObjectSlotDefinition{FVector(50, 0, 0), FRotator::ZeroRotator, {Sit}});
        Bench = World->SpawnActorDeferred<ATwActivityBench>(ATwActivityBench::StaticClass(), FTransform());
        Bench->SmartObject->SetDefinition(Slots);
        Bench->FinishSpawning(FTransform());
        Pawn = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(-200, 0, 100)));
        Controller = World->SpawnActor<AAIController>(AAIController::StaticClass(), FTransform());
        Controller->Possess(Pawn);
        Subsystem = USmartObjectSubsystem::GetCurrent(World);
        // The registered handle exists only once the bench has finished spawning with its
        // definition.
        Slot = FSmartObjectSlotHandle{Bench->SmartObject->GetRegisteredHandle(), 0};
        Listener = NewObject<UTwActivityListener>();
    }
    // The activity's tree: one step, on the activity schema unless another is given.
    UTwActivityStep* GiveTree(int32 TicksToFinish, bool bSucceed, UStateTreeSchema* Schema = nullptr)
    {
        UStateTree* Tree = NewObject<UStateTree>(GetTransientPackage());
        Tree->Schema = Schema ? Schema : NewObject<URZ_ActivityStateTreeSchema>(Tree);
        UTwActivityStep* Step = NewObject<UTwActivityStep>(Tree);
        Step->TicksToFinish = TicksToFinish;
        Step->bSucceed = bSucceed;
        Tree->Tasks.Add(Step);
        Sit->StateTree.SetStateTree(Tree);
        // This is the tree's template. The step that actually runs is found in the task's
        // StateTreeInstanceData.
        return Step;
    }
    // Claims the slot, creates the task, binds the listener and only then activates. A task can
    // fail inside ReadyForActivation, and a listener bound afterwards would miss its
    // notifications.
    URZ_UseActivityDefinitionStateTree* Start(UClass* ActivityClass = UTwActivity::StaticClass())
    {
        Claim = Bench->SmartObject->MarkSlotAsClaimed(Slot, Pawn);
        EXPECT_TRUE(Claim.IsValid());
        URZ_UseActivityDefinitionStateTree* Task = URZ_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(Controller, Claim, ActivityClass);
        EXPECT_NE(Task, nullptr);
        if (!Task) return nullptr;
        for (auto [Delegate, Name] : {std::pair{&Task->OnSucceeded, TEXT("Succeeded")}, std::pair{&Task->OnFailed, TEXT("Failed")},
                                      std::pair{&Task->OnFinished, TEXT("Finished")}})
        {
            FScriptDelegate Bound;
            Bound.BindUFunction(Listener, FName(Name));
            Delegate->Add(Bound);
        }
        Task->ReadyForActivation();
        return Task;
    }
    URZ_ActivityContext* Context() const { return Bench->SmartObject->ActivityContexts[0]; }
    // The context and the slot are free again.
    void ExpectReleased(const char* Name) const
    {
        EXPECT_EQ(Context()->GetActivityState(), EActivityContextState::Ready) << Name;
        EXPECT_EQ(Context()->TaskPerformer.Get(), nullptr) << Name;
        EXPECT_EQ(Context()->GetTaskOwner(), nullptr) << Name;
        EXPECT_FALSE(Context()->OptionalPayload.IsValid()) << Name;
        // Not compared with Free, because the test that disables the slot also ends here.
        EXPECT_NE(Subsystem->GetSlotState(Slot), ESmartObjectSlotState::Claimed) << Name;
    }

    UTwActivity* Sit = nullptr;
    ATwActivityBench* Bench = nullptr;
    ACharacter* Pawn = nullptr;
    AAIController* Controller = nullptr;
    USmartObjectSubsystem* Subsystem = nullptr;
    FSmartObjectSlotHandle Slot;
    FSmartObjectClaimHandle Claim;
    UTwActivityListener* Listener = nullptr;
};

TEST_F(FUseActivity, ATaskNeedsAControllerAndAValidClaim)
{
    FLogCapture Capture;
    // A real claim, so the missing controller is the only reason for the first refusal.
    const FSmartObjectClaimHandle Valid = Bench->SmartObject->MarkSlotAsClaimed(Slot, Pawn);
    EXPECT_EQ(URZ_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(nullptr, Valid, UTwActivity::StaticClass()), nullptr);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogSmartObject")), ELogVerbosity::Error, TEXT("AI Controller required to use smart object.")));
    EXPECT_EQ(URZ_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(Controller, FSmartObjectClaimHandle(), UTwActivity::StaticClass()), nullptr);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogSmartObject")), ELogVerbosity::Error, TEXT("Valid claimed handle required to use smart object.")));

    // A null class is not an error: it widens to the base definition class.
    URZ_UseActivityDefinitionStateTree* Task = URZ_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(Controller, Valid, nullptr);
    ASSERT_NE(Task, nullptr);
    EXPECT_EQ(Task->GetActivityDefinitionClass(), URZ_SmartObjectActivityDefinition::StaticClass()) << "any activity";
    EXPECT_EQ(Task->GetPriority(), EAITaskPriority::High);
    EXPECT_EQ(Task->GetAIController(), Controller);
    // Creating the task does not start it; it waits for ReadyForActivation, which this test never
    // calls.
    EXPECT_EQ(Task->GetState(), EGameplayTaskState::AwaitingActivation);
}

// Walks through a full run: while the tree runs, the context and the slot name their user, and
// when it succeeds all of that is taken back.
TEST_F(FUseActivity, ASucceedingTreePerformsTheActivityAndThenReleasesItAll)
{
    UTwActivityStep* Template = GiveTree(2, true);
    URZ_UseActivityDefinitionStateTree* Task = Start();
    ASSERT_TRUE(Task->IsActive());
    EXPECT_EQ(Context()->GetActivityState(), EActivityContextState::Continue);
    EXPECT_EQ(Context()->GetTaskOwner(), Task);
    EXPECT_EQ(Context()->TaskPerformer.Get(), Pawn);
    const auto* User = Subsystem->GetMutableSlotData<FGameplayInteractionSlotUserData>(Slot);
    ASSERT_NE(User, nullptr);
    EXPECT_EQ(User->UserActor.Get(), Pawn);
    ASSERT_EQ(Task->TaskDefinitionContext.StateTreeInstanceData.Tasks.Num(), 1);
    // Fetched while the task is active, since this copy and not the template takes the ticks and
    // notes the context.
    auto* Step = Cast<UTwActivityStep>(Task->TaskDefinitionContext.StateTreeInstanceData.Tasks[0].Get());
    ASSERT_NE(Step, nullptr);
    EXPECT_NE(Step, Template);

    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_TRUE(Task->IsActive()) << "the tree runs on";
    EXPECT_EQ(Step->SeenContext, Context()) << "the tree sees its activity context";
    // The second tick reaches TicksToFinish, so the tree ends and the task finishes within the
    // same world tick.
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_TRUE(Task->IsFinished());
    // The outcome is announced first, then the general end.
    EXPECT_EQ(Listener->Heard, TArray<FString>({TEXT("succeeded"), TEXT("finished")}));
    EXPECT_EQ(Step->GetTickCount(), 2);
    ExpectReleased("succeeded");
    // The user record itself stays on the slot; only the actor in it is cleared.
    EXPECT_EQ(Subsystem->GetMutableSlotData<FGameplayInteractionSlotUserData>(Slot)->UserActor.Get(), nullptr);
    EXPECT_TRUE(Bench->SmartObject->MarkSlotAsClaimed(Slot, Pawn).IsValid()) << "the claim was freed";
}

TEST_F(FUseActivity, AnActivityTheSlotLacksEndsTheTaskAtOnce)
{
    // The slot's own activity has a working tree, so the failure can only come from the class
    // asked for.
    GiveTree(2, true);
    URZ_UseActivityDefinitionStateTree* Task = Start(UTwOtherActivity::StaticClass());
    // Already finished when Start returns, with no world tick in between.
    EXPECT_TRUE(Task->IsFinished());
    EXPECT_EQ(Listener->Heard, TArray<FString>({TEXT("failed"), TEXT("finished")}));
    EXPECT_EQ(Subsystem->GetSlotState(Slot), ESmartObjectSlotState::Free);
    EXPECT_EQ(Context()->GetActivityState(), EActivityContextState::Ready);
}

TEST_F(FUseActivity, ASlotDisabledWhileTheTreeRunsAbortsItFromInside)
{
    // With 0 the step never ends by itself, so only disabling the slot can end the run.
    GiveTree(0, true);
    URZ_UseActivityDefinitionStateTree* Task = Start();
    ASSERT_TRUE(Task->IsActive());
    auto* Step = Cast<UTwActivityStep>(Task->TaskDefinitionContext.StateTreeInstanceData.Tasks[0].Get());
    World->Tick(LEVELTICK_All, 0.1f);
    // The task ends inside this call; the checks below follow without another tick.
    ASSERT_TRUE(Subsystem->SetSlotEnabled(Slot, false));
    EXPECT_TRUE(Task->IsFinished());
    EXPECT_EQ(Task->AbortContext.Reason, EGameplayInteractionAbortReason::InternalAbort);
    // The abort reason has to be in the context before the tree is stopped, or ExitState would
    // still read the old value.
    EXPECT_EQ(Step->AbortSeen, EGameplayInteractionAbortReason::InternalAbort) << "the tree sees the abort";
    EXPECT_EQ(Step->ExitStatus, EStateTreeRunStatus::Failed);
    EXPECT_EQ(Listener->Heard, TArray<FString>({TEXT("failed"), TEXT("finished")}));
    ExpectReleased("disabled");
}

TEST_F(FUseActivity, ATreeOfAnotherSchemaIsRefusedWithTheSchemaItNeeds)
{
    FLogCapture Capture;
    // The tree and its step are otherwise complete, so the schema alone causes the refusal.
    UTwActivityStep* Step = GiveTree(2, true, NewObject<UStateTreeSchema>(GetTransientPackage()));
    const UStateTree* Tree = Sit->StateTree.GetStateTree();
    URZ_UseActivityDefinitionStateTree* Task = Start();
    EXPECT_TRUE(Task->IsFinished());
    // The message names the pawn and the tree, so both names are read from the objects instead of
    // being written out.
    const FString Expected = FString::Printf(TEXT("Failed to activate interaction for %s. Expecting GameplayInteractionStateTreeSchema schema for StateTree asset: %s."),
                                             *Pawn->GetName(), *Tree->GetName());
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogGameplayInteractions")), ELogVerbosity::Error, Expected)) << *Expected;
    EXPECT_EQ(Listener->Heard, TArray<FString>({TEXT("failed"), TEXT("finished")}));
    EXPECT_EQ(Step->GetTickCount(), 0);
    ExpectReleased("refused");
}

// An activity without a tree is refused with the definition it names; the task fails and frees it all.
TEST_F(FUseActivity, AnActivityWithoutATreeIsRefusedAndReleased)
{
    FLogCapture Capture;
    // GiveTree is left out on purpose. Sit is new for each test, so no tree from another test can
    // be on it.
    URZ_UseActivityDefinitionStateTree* Task = Start();
    EXPECT_TRUE(Task->IsFinished());
    const FString Expected = FString::Printf(TEXT("Failed to activate interaction for %s. Definition %s doesn't point to a valid StateTree asset."),
                                             *Pawn->GetName(), *Sit->GetFullName());
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogGameplayInteractions")), ELogVerbosity::Error, Expected)) << *Expected;
    EXPECT_EQ(Listener->Heard, TArray<FString>({TEXT("failed"), TEXT("finished")}));
    ExpectReleased("no tree");
}

TEST_F(FUseActivity, TheSlotsOwnUserRecordOfADerivedKindNamesThePerformer)
{
    FTwNamedSlotUser Earlier;
    Earlier.Note = TEXT("kept");
    // Added before the task starts, so the task meets an existing user record and has to use it.
    ASSERT_TRUE(Subsystem->AddSlotData(Slot, FInstancedStruct::Make(Earlier)));
    GiveTree(0, true);
    URZ_UseActivityDefinitionStateTree* Task = Start();
    ASSERT_TRUE(Task->IsActive());
    const auto* Named = Subsystem->GetMutableSlotData<FTwNamedSlotUser>(Slot);
    ASSERT_NE(Named, nullptr);
    EXPECT_EQ(Named->UserActor.Get(), Pawn) << "the derived record is the slot's user record";
    // The note survives, so the record was updated in place and not replaced by a fresh one.
    EXPECT_EQ(Named->Note, TEXT("kept"));
    // Asking by the base type gives the same address as asking by the derived type.
    EXPECT_EQ(Subsystem->GetMutableSlotData<FGameplayInteractionSlotUserData>(Slot), Named) << "no second record was added";
    Task->ExternalCancel();
    // Cancelling from outside clears the user as a normal end does, while the record stays on the
    // slot and can still be read.
    EXPECT_EQ(Named->UserActor.Get(), nullptr);
}
}
