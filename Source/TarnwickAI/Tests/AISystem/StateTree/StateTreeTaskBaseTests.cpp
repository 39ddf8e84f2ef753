/*
 * Drives a script state-tree task through a real component in a test world and checks how often it
 * ticks, which events reach the tree and which warnings a refused event logs. RunTask builds
 * actor, component, tree and task template, starts the logic and hands back the running instance;
 * Tick then advances the component by hand, so each test chooses its own frame times. The tests
 * read the instance's counters and the fixture's Brain. The closing tests need no world: they wrap
 * a struct in gameplay event data and read it back.
 */
#include "AISystem/StateTree/RZ_InstancedStructEventData.h"
#include "AISystem/StateTree/RZ_StateTreeTaskBlueprintBase.h"
#include "Components/StateTreeComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameplayTagsManager.h"
#include "Logging/LogCapture.h"
#include "NativeGameplayTags.h"
#include "StateTreeExecutionContext.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwTest_StateTree_Event, "TwTest.StateTree.Event");

// A script task stand-in: counts the events its ticks saw.
class UTwIntervalTask : public URZ_StateTreeTaskBlueprintBase
{
    DECLARE_CLASS(UTwIntervalTask, URZ_StateTreeTaskBlueprintBase)

public:
    UTwIntervalTask() = default;
    EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) override
    {
        // The queue is counted before the base class ticks, and the base's result is returned
        // unchanged, so counting does not alter the run status.
        EventsSeen += Context.GetEventsToProcess().Num();
        return Super::Tick(Context, DeltaTime);
    }
    int32 EventsSeen = 0;
};
IMPLEMENT_CLASS(UTwIntervalTask);

// An integer and a string together show that the round trip copies plain data as well as a member
// that owns memory.
struct FTwEventPayload
{
    DECLARE_STRUCT(FTwEventPayload)
    int32 Count = 0;
    FString Label;
};
IMPLEMENT_STRUCT(FTwEventPayload).Property("Count", &FTwEventPayload::Count).Property("Label", &FTwEventPayload::Label);

namespace
{
class FStateTreeTaskBaseTest : public FGameWorldTest
{
protected:
    // A plain actor whose state-tree component runs one interval task.
    UTwIntervalTask* RunTask(float Interval)
    {
        AActor* Actor = World->SpawnActor<AActor>();
        Brain = NewObject<UStateTreeComponent>(Actor);
        // Automatic start is switched off before registration because the component has no tree
        // yet; StartLogic is called once the tree is in place.
        Brain->SetStartLogicAutomatically(false);
        Brain->RegisterComponent();
        UStateTree* Tree = NewObject<UStateTree>(GetTransientPackage());
        Tree->Schema = NewObject<UStateTreeComponentSchema>(Tree);
        UTwIntervalTask* Template = NewObject<UTwIntervalTask>(Tree);
        // The interval goes on the template before the logic starts, since the running task is an
        // instance made from it.
        Template->TickInterval.Interval = Interval;
        Tree->Tasks.Add(Template);
        Brain->StateTreeRef.SetStateTree(Tree);
        Brain->StartLogic();
        // The counters live on the component's instance, not on the template in the tree. Null
        // means that nothing was started, which the callers assert against.
        return Brain->GetTaskInstances().IsEmpty() ? nullptr : Cast<UTwIntervalTask>(Brain->GetTaskInstances()[0].Get());
    }
    void Tick(float DeltaTime) { Brain->TickComponent(DeltaTime, LEVELTICK_All, nullptr); }

    // Replaced by each RunTask call, so Tick drives the component made last.
    UStateTreeComponent* Brain = nullptr;
};

TEST_F(FStateTreeTaskBaseTest, TheScriptTicksOncePerIntervalWithTheTimeGathered)
{
    UTwIntervalTask* Task = RunTask(0.5f);
    ASSERT_NE(Task, nullptr);
    struct FStep
    {
        int32 Ticks;
        float Elapsed;
    };
    // Calls every 0.2 s: the first ticks with 0.7, then every third call with the 0.6 s gathered.
    const FStep Steps[] = {{1, 0.7f}, {1, 0.7f}, {1, 0.7f}, {2, 0.6f}, {2, 0.6f}, {2, 0.6f}, {3, 0.6f}};
    for (int32 Call = 0; Call < static_cast<int32>(std::size(Steps)); ++Call)
    {
        Tick(0.2f);
        EXPECT_EQ(Task->GetTickCount(), Steps[Call].Ticks) << "call " << Call + 1;
        // The tolerance absorbs the rounding of repeated 0.2f additions.
        EXPECT_NEAR(Task->GetLastTickDeltaTime(), Steps[Call].Elapsed, 1e-4f) << "call " << Call + 1;
    }
    EXPECT_EQ(Brain->GetStateTreeRunStatus(), EStateTreeRunStatus::Running) << "between ticks the stored status is returned";
}

// A negative interval turns the gathering off. The second call must report its own 0.3, not the
// 0.5 that both frames add up to.
TEST_F(FStateTreeTaskBaseTest, WithoutAnIntervalEveryCallTicksWithTheFrameTime)
{
    UTwIntervalTask* Task = RunTask(-1.0f);
    ASSERT_NE(Task, nullptr);
    Tick(0.2f);
    Tick(0.3f);
    EXPECT_EQ(Task->GetTickCount(), 2);
    EXPECT_FLOAT_EQ(Task->GetLastTickDeltaTime(), 0.3f);
}

TEST_F(FStateTreeTaskBaseTest, SafeEventsReachTheRunningTree)
{
    UTwIntervalTask* Task = RunTask(-1.0f);
    ASSERT_NE(Task, nullptr);
    EXPECT_EQ(Task->GetStateTreeComponent(), Brain);
    // Capturing starts before the send, so a warning from the send or from the following tick
    // would be counted.
    FLogCapture Capture;
    Task->SendEventWithTag_Safe(TAG_TwTest_StateTree_Event);
    Tick(0.1f);
    EXPECT_EQ(Task->EventsSeen, 1);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
}

TEST_F(FStateTreeTaskBaseTest, UnsafeEventsAreNotSentAndSayWhy)
{
    struct FCase
    {
        const char* Name;
        bool bEntered;
        FGameplayTag Tag;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {"empty tag", true, FGameplayTag(), TEXT("URZ_StateTreeTaskBlueprintBase::SendEvent_Safe: sending the event in the task %s failed since the EventTag was invalid")},
        {"never entered", false, TAG_TwTest_StateTree_Event,
         TEXT("URZ_StateTreeTaskBlueprintBase::SendEvent_Safe: sending the event in the task %s failed since the fetching of the StateTreeComponent failed")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A running task is needed in both rows: it is the witness that no event arrived, even
        // when another object does the sending.
        UTwIntervalTask* Running = RunTask(-1.0f);
        ASSERT_NE(Running, nullptr);
        // A task made straight in the transient package was not entered by any tree, so it has no
        // component to send through.
        UTwIntervalTask* Task = Case.bEntered ? Running : NewObject<UTwIntervalTask>(GetTransientPackage());
        FLogCapture Capture;
        Task->SendEventWithTag_Safe(Case.Tag);
        // The tick gives a wrongly queued event the chance to show up in EventsSeen.
        Tick(0.1f);
        EXPECT_EQ(Running->EventsSeen, 0);
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogStateTree")), ELogVerbosity::Warning, FString::Printf(Case.Message, *Task->GetName())));
    }
}

TEST(InstancedStructEventData, AValueGoesInAndComesOutEqual)
{
    FTwEventPayload Payload;
    Payload.Count = 7;
    Payload.Label = TEXT("seven");
    const FGameplayEventData EventData = URZ_InstancedStructEventDataLibrary::CreateEventDataFromInstancedStruct(FInstancedStruct::Make(Payload));
    // The struct travels in the target data alone; tag and magnitude keep their empty values.
    EXPECT_FALSE(EventData.EventTag.IsValid());
    EXPECT_EQ(EventData.EventMagnitude, 0.0f);
    ASSERT_EQ(EventData.TargetData.Num(), 1);
    const FInstancedStruct Out = URZ_InstancedStructEventDataLibrary::GetInstancedStructFromEventData(EventData);
    const FTwEventPayload* Read = Out.GetPtr<FTwEventPayload>();
    // GetPtr gives null when the held struct is of another type, so this must stop the test before
    // Read is used.
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->Count, 7);
    EXPECT_EQ(Read->Label, TEXT("seven"));
}

TEST(InstancedStructEventData, TheFirstEntryOfTheKindIsReadAndOtherDataGivesNothing)
{
    FTwEventPayload First;
    First.Count = 1;
    FTwEventPayload Second;
    Second.Count = 2;
    FGameplayEventData EventData = URZ_InstancedStructEventDataLibrary::CreateEventDataFromInstancedStruct(FInstancedStruct::Make(First));
    // Appends the second payload's entry behind the first, so one event carries two entries of the
    // same kind and the order decides which is read.
    EventData.TargetData.Add(URZ_InstancedStructEventDataLibrary::CreateEventDataFromInstancedStruct(FInstancedStruct::Make(Second)).TargetData.Data[0]);
    const FInstancedStruct Out = URZ_InstancedStructEventDataLibrary::GetInstancedStructFromEventData(EventData);
    ASSERT_NE(Out.GetPtr<FTwEventPayload>(), nullptr);
    EXPECT_EQ(Out.GetPtr<FTwEventPayload>()->Count, 1);

    EXPECT_FALSE(URZ_InstancedStructEventDataLibrary::GetInstancedStructFromEventData(FGameplayEventData()).IsValid());
    // Wrapping an empty struct still adds an entry, but reading it back gives an invalid struct,
    // the same answer as an event with no entries.
    const FGameplayEventData Empty = URZ_InstancedStructEventDataLibrary::CreateEventDataFromInstancedStruct(FInstancedStruct());
    EXPECT_EQ(Empty.TargetData.Num(), 1) << "an empty value still makes its entry";
    EXPECT_FALSE(URZ_InstancedStructEventDataLibrary::GetInstancedStructFromEventData(Empty).IsValid());
}
}
