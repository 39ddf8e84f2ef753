// Rules of the instance no other test names: a node that refuses its context undoes the whole
// initialization, and an event sent from a callback that may not change anything is refused.

#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

using BtTest::ScriptedTask;
using BtTest::StartTree;

// A task that refuses every context it is initialized with.
class UBtTestContextRefusingTask : public UBtTask
{
    DECLARE_CLASS(UBtTestContextRefusingTask, UBtTask)

public:
    UBtTestContextRefusingTask() = default;
    bool Initialize_Implementation(UBtContext* InContext) override { return false; }
};
IMPLEMENT_CLASS(UBtTestContextRefusingTask);

// A task that sends an event from its continuation check (a pure callback) and from its tick.
class UBtTestEventSendingTask : public UBtTask
{
    DECLARE_CLASS(UBtTestEventSendingTask, UBtTask)

public:
    UBtTestEventSendingTask() = default;
    bool CanContinue_Implementation() const override
    {
        if (bSendFromCheck) bSentFromCheck = const_cast<UBtTestEventSendingTask*>(this)->SendEvent({Tag, {}});
        return true;
    }
    EBtResult Tick_Implementation(double DeltaTime) override
    {
        if (bSendFromTick) bSentFromTick = SendEvent({Tag, {}});
        return EBtResult::Running;
    }
    FGameplayTag Tag;
    bool bSendFromCheck = false;
    bool bSendFromTick = false;
    mutable bool bSentFromCheck = true;
    bool bSentFromTick = false;
};
IMPLEMENT_CLASS(UBtTestEventSendingTask);

namespace
{
bool HasInstanceTrace(const UBtInstance* Instance, EBtTraceKind Kind, const FString& Detail)
{
    return Instance->GetTraceEvents().ContainsByPredicate([&](const FBtTraceEvent& Event) { return Event.Kind == Kind && Event.Detail == Detail; });
}
}

// The refusing node's path names the fault; the instance is left uninitialized and its context free.
TEST(BtInstanceRules, ANodeThatRefusesItsContextUndoesTheInitialization)
{
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->CompileWithGlobals(UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("S"))
                                                   ->AddChild(ScriptedTask(TEXT("Fine")))
                                                   ->AddChild(UBtNodeDefinition::MakeNode(UBtTestContextRefusingTask::StaticClass(), TEXT("Picky"))),
                                               {}))
        << *Definition->GetLastError();
    UBtContext* Context = NewObject<UBtContext>();
    UBtInstance* Instance = NewObject<UBtInstance>();
    EXPECT_FALSE(Instance->Initialize(Definition, Context));
    EXPECT_EQ(Instance->GetLastError(), Definition->GetOccurrencePath(2) + TEXT(": node rejected the context."));
    EXPECT_FALSE(Instance->IsInitialized());
    EXPECT_EQ(Instance->GetNodeCount(), 0);
    EXPECT_FALSE(Instance->Start());

    // The context belongs to nobody: another instance may take it.
    UBtDefinition* Plain = NewObject<UBtDefinition>();
    ASSERT_TRUE(Plain->CompileWithGlobals(ScriptedTask(TEXT("Only")), {}));
    UBtInstance* Other = NewObject<UBtInstance>();
    EXPECT_TRUE(Other->Initialize(Plain, Context)) << *Other->GetLastError();
}

// An event sent from a continuation check is refused and traced as rejected; from a tick it is queued.
TEST(BtInstanceRules, AnEventFromAPureCallbackIsRejected)
{
    const FGameplayTag Poke = BtTest::TestTag(TEXT("Test.Rules.Poke"));
    BtTest::FRunningTree Tree = StartTree(UBtNodeDefinition::MakeNode(UBtTestEventSendingTask::StaticClass(), TEXT("Sender")));
    UBtTestEventSendingTask* Sender = Tree.Node<UBtTestEventSendingTask>(0);
    ASSERT_NE(Sender, nullptr);
    Sender->Tag = Poke;
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);

    Sender->bSendFromCheck = true;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_FALSE(Sender->bSentFromCheck);
    EXPECT_TRUE(HasInstanceTrace(Tree.Instance, EBtTraceKind::EventRejected, TEXT("Test.Rules.Poke")));
    EXPECT_FALSE(HasInstanceTrace(Tree.Instance, EBtTraceKind::EventQueued, TEXT("Test.Rules.Poke")));

    Sender->bSendFromCheck = false;
    Sender->bSendFromTick = true;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_TRUE(Sender->bSentFromTick);
    EXPECT_TRUE(HasInstanceTrace(Tree.Instance, EBtTraceKind::EventQueued, TEXT("Test.Rules.Poke")));
    EXPECT_EQ(Tree.Instance->GetState(), EBtInstanceState::Running);
}
