// Nodes whose class is a script class: the tick asks their script overrides, native nodes beside them
// keep their own answers.

#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDeclarations.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "Logging/LogCapture.h"
#include "ScriptHost.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
// One class that never lets itself be entered, one that never lets itself continue.
const char* const GScriptTasks = R"(
class UScriptClosedTask : UBtTask
{
    bool CanEnter() const override
    {
        return false;
    }
}
class UScriptShortTask : UBtTask
{
    bool CanContinue() const override
    {
        return false;
    }
}
// Does its own work: succeeds on its second tick.
class UScriptCountingTask : UBtTask
{
    int Ticks = 0;
    EBtResult Enter() override
    {
        Ticks = 0;
        return EBtResult::Running;
    }
    EBtResult Tick(double DeltaTime) override
    {
        Ticks += 1;
        return Ticks >= 2 ? EBtResult::Success : EBtResult::Running;
    }
}
)";

// Counts the events that match on kind, occurrence and result together. Callers compare the count
// with 1, so a check that was traced twice fails the test just as a missing one does.
int32 CountTraces(const UBtInstance& Instance, EBtTraceKind Kind, int32 Occurrence, EBtResult Result)
{
    int32 Count = 0;
    for (const FBtTraceEvent& Event : Instance.GetTraceEvents())
    {
        // The conditional binds more loosely than &&, so the whole match picks 1 or 0 before the
        // addition.
        Count += Event.Kind == Kind && Event.Token.Occurrence == Occurrence && Event.Result == Result ? 1 : 0;
    }
    return Count;
}

// Compiles, initializes and starts a tree, in the order each step needs the one before. It returns
// a value, so it can only use EXPECT, which does not stop the test; callers therefore assert
// IsInitialized before they tick. Nothing is rooted, so the instance is only good until the next
// collection.
UBtInstance* Started(UBtNodeDefinition* Root)
{
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    EXPECT_TRUE(Definition->Compile(Root)) << *Definition->GetLastError();
    UBtInstance* Instance = NewObject<UBtInstance>();
    EXPECT_TRUE(Instance->Initialize(Definition, NewObject<UBtContext>())) << *Instance->GetLastError();
    EXPECT_TRUE(Instance->Start());
    return Instance;
}
}

TEST(BtScriptNodes, TheTickAsksAScriptNodesOverridesAndANativeNodeItsOwnAnswers)
{
    FScriptHost Host;
    FLogCapture Capture;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("ScriptNodes"), TEXT("ScriptNodes.as"), GScriptTasks));
    UClass* Closed = Host.FindScriptClass(TEXT("UScriptClosedTask"));
    UClass* Short = Host.FindScriptClass(TEXT("UScriptShortTask"));
    ASSERT_NE(Closed, nullptr);
    ASSERT_NE(Short, nullptr);
    // Makes sure the class under test really is a script class; a native one would pass through
    // the ordinary virtual calls and prove nothing.
    ASSERT_FALSE(Closed->HasAnyClassFlags(CLASS_Native));

    // The selector cannot enter the script task, so it takes the native one behind it.
    UBtInstance* Choice = Started(UBtNodeDefinition::MakeCollection(EBtNodeKind::Selector, TEXT("S"))
                                      ->AddClass(Closed)
                                      ->AddChild(UBtNodeDefinition::MakeNode(UBtTestScriptedTask::StaticClass(), TEXT("Native"))));
    // Occurrences are numbered from the root: 0 is the collection, 1 the script task, 2 the native
    // task. The checks below use these numbers.
    ASSERT_TRUE(Choice->IsInitialized());
    EXPECT_EQ(Choice->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(CountTraces(*Choice, EBtTraceKind::CanEnter, 1, EBtResult::Failure), 1);
    // A refused child ends in phase Complete, the same phase a finished one has; the CanEnter
    // trace above is what tells the two apart.
    EXPECT_EQ(Choice->GetPhase(1), EBtPhase::Complete);
    EXPECT_EQ(Choice->GetPhase(2), EBtPhase::Running);
    EXPECT_EQ(CastChecked<UBtTestScriptedTask>(Choice->GetNode(2))->Enters, 1);

    // Entered (the native answer it inherits), the script task is stopped by its own continuation check.
    UBtInstance* Stopped = Started(UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("P"))
                                       ->AddClass(Short)
                                       ->AddChild(UBtNodeDefinition::MakeNode(UBtTestScriptedTask::StaticClass(), TEXT("Native"))));
    ASSERT_TRUE(Stopped->IsInitialized());
    // The entering tick does not end the task although its CanContinue returns false: occurrence 1
    // is still Running afterwards. The check takes effect on the next tick.
    EXPECT_EQ(Stopped->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Stopped->GetPhase(1), EBtPhase::Running);
    Stopped->Tick(0.1);
    EXPECT_EQ(CountTraces(*Stopped, EBtTraceKind::CanContinue, 1, EBtResult::Failure), 1);
    // The native sibling is asked in the same tick and passes, so one child's failed check neither
    // skips nor changes the other's.
    EXPECT_EQ(CountTraces(*Stopped, EBtTraceKind::CanContinue, 2, EBtResult::Success), 1);
    EXPECT_EQ(Stopped->GetOccurrenceState(1)->ExitReason, EBtExitReason::ContinuationFailed);
    // A script that answers false is an ordinary outcome and must not be logged as an error.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    CollectGarbage();
}

TEST(BtScriptNodes, AScriptTaskEntersAndTicksThroughItsOwnOverrides)
{
    FScriptHost Host;
    FLogCapture Capture;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("ScriptNodes"), TEXT("ScriptNodes.as"), GScriptTasks));
    UClass* Counting = Host.FindScriptClass(TEXT("UScriptCountingTask"));
    ASSERT_NE(Counting, nullptr);
    // Checked before the tree runs, so that a wrong tick result below points at the calls and not
    // at overrides the host never recognised.
    EXPECT_TRUE(Host.DoesScriptOverride(Counting, TEXT("Enter")));
    EXPECT_TRUE(Host.DoesScriptOverride(Counting, TEXT("Tick")));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);

    UBtInstance* Instance = Started(UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("S"))->AddClass(Counting));
    ASSERT_TRUE(Instance->IsInitialized());
    // Entered on the first tick; its own Tick runs from the next one on and succeeds on its second.
    EXPECT_EQ(Instance->Tick(0.1), EBtResult::Running);
    // Enter set Ticks to 0 on the first tick. This one raises it to 1, and 1 >= 2 is false, so the
    // task stays Running; the next raises it to 2 and returns Success, which also completes the
    // sequence because it has no other child.
    EXPECT_EQ(Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Instance->Tick(0.1), EBtResult::Success);
    EXPECT_EQ(Instance->GetPhase(1), EBtPhase::Complete);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    CollectGarbage();
}

namespace
{
// Script tasks whose calls fail in Enter or in Tick, and one that runs on as the control.
const char* const GFailingScriptTasks = R"(
class UScriptThrowingTask : UBtTask
{
    EBtResult Enter() override
    {
        int Zero = 0;
        return 1 / Zero == 0 ? EBtResult::Success : EBtResult::Running;
    }
}
class UScriptEndlessTask : UBtTask
{
    EBtResult Tick(double DeltaTime) override
    {
        int Spins = 0;
        while (Spins >= 0) Spins = (Spins + 1) % 1000;
        return EBtResult::Success;
    }
}
class UScriptRecursiveTask : UBtTask
{
    int Deeper(int Depth)
    {
        return Deeper(Depth + 1) + 1;
    }
    EBtResult Enter() override
    {
        return Deeper(0) > 0 ? EBtResult::Success : EBtResult::Running;
    }
}
class UScriptSteadyTask : UBtTask
{
    EBtResult Tick(double DeltaTime) override
    {
        return EBtResult::Running;
    }
}
)";
}

// A script call that fails (an exception, the time limit, a recursion without end) faults its node and
// the instance with the script's error, where it used to answer the default Running forever.
TEST(BtScriptNodes, AFailedScriptCallFaultsItsNodeWithTheScriptsError)
{
    FScriptHost Host;
    // Kept short because the endless task can end no other way: its counter goes from 999 back to
    // 0 and never turns negative, so the loop condition stays true and each run costs the full
    // limit.
    Host.SetTimeLimitSeconds(0.2);
    // 16 << 20 is 16777216 bytes, a small bound so that the unbounded recursion is stopped early.
    Host.SetMemoryLimitBytes(std::size_t(16) << 20);
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("FailingNodes"), TEXT("FailingNodes.as"), GFailingScriptTasks));
    // One row per script class. A null Operation marks the control row, which has to keep running
    // without an error; ErrorPart is then unused.
    struct FCase
    {
        const TCHAR* Class;
        const TCHAR* Operation;
        const TCHAR* ErrorPart;
    };
    // Operation names the override that fails and ErrorPart a piece of the script's own message.
    // The recursion row only asks for the script's file name, so it does not depend on which limit
    // ends the recursion.
    const FCase Cases[] = {
        {TEXT("UScriptThrowingTask"), TEXT("Enter failed in script: "), TEXT("Divide by zero")},
        {TEXT("UScriptEndlessTask"), TEXT("Tick failed in script: "), TEXT("time limit")},
        {TEXT("UScriptRecursiveTask"), TEXT("Enter failed in script: "), TEXT("FailingNodes.as")},
        {TEXT("UScriptSteadyTask"), nullptr, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        // Made anew for each row, so errors logged by the failing rows before it do not count
        // against the control.
        FLogCapture Capture;
        UClass* Class = Host.FindScriptClass(Case.Class);
        ASSERT_NE(Class, nullptr) << Case.Class;
        UBtInstance* Instance = Started(UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("S"))->AddClass(Class));
        ASSERT_TRUE(Instance->IsInitialized()) << Case.Class;
        // Two ticks reach every failure: a failing Enter faults on the first, a failing Tick only
        // on the second, since a node's Tick starts the tick after it was entered. For the Enter
        // rows, Second is thus the answer of an instance that had already faulted.
        Instance->Tick(0.1);
        const EBtResult Second = Instance->Tick(0.1);
        if (!Case.Operation)
        {
            EXPECT_EQ(Instance->GetState(), EBtInstanceState::Running) << Case.Class;
            EXPECT_EQ(Instance->GetLastError(), TEXT("")) << Case.Class;
            EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0) << Case.Class;
            continue;
        }
        EXPECT_EQ(Instance->GetState(), EBtInstanceState::Faulted) << Case.Class;
        // The error begins with the path of occurrence 1, so the message names the node that
        // failed, then for example ": Enter failed in script: " and the script's text.
        const FString Prefix = Instance->GetDefinition()->GetOccurrencePath(1) + TEXT(": ") + Case.Operation;
        EXPECT_TRUE(Instance->GetLastError().StartsWith(Prefix)) << Case.Class << ": " << *Instance->GetLastError();
        EXPECT_TRUE(Instance->GetLastError().Contains(Case.ErrorPart)) << Case.Class << ": " << *Instance->GetLastError();
        EXPECT_EQ(Second, EBtResult::Failure) << Case.Class;
        // A fault also has to end the work in progress, so that nothing of the tree is left active
        // after it.
        EXPECT_FALSE(Instance->HasActiveWork()) << Case.Class;
        EXPECT_EQ(Instance->GetOccurrenceState(1)->ExitReason, EBtExitReason::Faulted) << Case.Class;
    }
    CollectGarbage();
}
