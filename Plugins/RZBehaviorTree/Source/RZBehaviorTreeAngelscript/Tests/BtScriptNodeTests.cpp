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

int32 CountTraces(const UBtInstance& Instance, EBtTraceKind Kind, int32 Occurrence, EBtResult Result)
{
    int32 Count = 0;
    for (const FBtTraceEvent& Event : Instance.GetTraceEvents())
    {
        Count += Event.Kind == Kind && Event.Token.Occurrence == Occurrence && Event.Result == Result ? 1 : 0;
    }
    return Count;
}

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
    ASSERT_FALSE(Closed->HasAnyClassFlags(CLASS_Native));

    // The selector cannot enter the script task, so it takes the native one behind it.
    UBtInstance* Choice = Started(UBtNodeDefinition::MakeCollection(EBtNodeKind::Selector, TEXT("S"))
                                      ->AddClass(Closed)
                                      ->AddChild(UBtNodeDefinition::MakeNode(UBtTestScriptedTask::StaticClass(), TEXT("Native"))));
    ASSERT_TRUE(Choice->IsInitialized());
    EXPECT_EQ(Choice->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(CountTraces(*Choice, EBtTraceKind::CanEnter, 1, EBtResult::Failure), 1);
    EXPECT_EQ(Choice->GetPhase(1), EBtPhase::Complete);
    EXPECT_EQ(Choice->GetPhase(2), EBtPhase::Running);
    EXPECT_EQ(CastChecked<UBtTestScriptedTask>(Choice->GetNode(2))->Enters, 1);

    // Entered (the native answer it inherits), the script task is stopped by its own continuation check.
    UBtInstance* Stopped = Started(UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("P"))
                                       ->AddClass(Short)
                                       ->AddChild(UBtNodeDefinition::MakeNode(UBtTestScriptedTask::StaticClass(), TEXT("Native"))));
    ASSERT_TRUE(Stopped->IsInitialized());
    EXPECT_EQ(Stopped->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Stopped->GetPhase(1), EBtPhase::Running);
    Stopped->Tick(0.1);
    EXPECT_EQ(CountTraces(*Stopped, EBtTraceKind::CanContinue, 1, EBtResult::Failure), 1);
    EXPECT_EQ(CountTraces(*Stopped, EBtTraceKind::CanContinue, 2, EBtResult::Success), 1);
    EXPECT_EQ(Stopped->GetOccurrenceState(1)->ExitReason, EBtExitReason::ContinuationFailed);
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
    EXPECT_TRUE(Host.DoesScriptOverride(Counting, TEXT("Enter")));
    EXPECT_TRUE(Host.DoesScriptOverride(Counting, TEXT("Tick")));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);

    UBtInstance* Instance = Started(UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("S"))->AddClass(Counting));
    ASSERT_TRUE(Instance->IsInitialized());
    // Entered on the first tick; its own Tick runs from the next one on and succeeds on its second.
    EXPECT_EQ(Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Instance->Tick(0.1), EBtResult::Success);
    EXPECT_EQ(Instance->GetPhase(1), EBtPhase::Complete);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    CollectGarbage();
}
