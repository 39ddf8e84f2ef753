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

// Writes its input "Out" from its continuation check, a pure callback.
class UBtTestPureWriterTask : public UBtTask
{
    DECLARE_CLASS(UBtTestPureWriterTask, UBtTask)

public:
    UBtTestPureWriterTask() = default;
    bool CanContinue_Implementation() const override
    {
        if (Slot) bWrote = Slot->Write(GetInputs(), 5);
        return true;
    }
    UBtIntSlot* Slot = nullptr;
    mutable bool bWrote = true;
};
IMPLEMENT_CLASS(UBtTestPureWriterTask);

namespace
{
FString ProviderTrace(const UBtInstance* Instance, EBtTraceKind Kind)
{
    FString Detail;
    for (const FBtTraceEvent& Event : Instance->GetTraceEvents())
    {
        if (Event.Kind == Kind) Detail = Event.Detail;
    }
    return Detail;
}
}

// A write from a pure callback is refused and traced as forbidden; a view kept from an earlier
// callback reads nothing and is traced as expired; a new callback's accesses count from zero again.
TEST(BtInstanceRules, ProviderAccessesAreRefusedOutsideTheirFrameAndCountedPerFrame)
{
    UBtTestIntSlot* Slot = NewObject<UBtTestIntSlot>();
    BtTest::FRunningTree Pure = StartTree(UBtNodeDefinition::MakeNode(UBtTestPureWriterTask::StaticClass(), TEXT("Pure"))->With(TEXT("Out"), Slot));
    UBtTestPureWriterTask* Writer = Pure.Node<UBtTestPureWriterTask>(0);
    ASSERT_NE(Writer, nullptr);
    ASSERT_EQ(Pure.Instance->Tick(0.1), EBtResult::Running);
    Writer->Slot = Slot;
    Pure.Instance->Tick(0.1);
    EXPECT_FALSE(Writer->bWrote);
    EXPECT_EQ(Slot->Stored, 0);
    EXPECT_TRUE(ProviderTrace(Pure.Instance, EBtTraceKind::ProviderWrite)
                    .StartsWith(TEXT("EBtTraceKind::CanContinue: Write forbidden in a pure check/read, or provider access budget exceeded")))
        << *ProviderTrace(Pure.Instance, EBtTraceKind::ProviderWrite);

    // A view kept from the first Enter, used in the next tick's Tick.
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root"))->With(TEXT("In"), UBtIntProvider::Constant(3)));
    UBtIntProvider* Three = Cast<UBtIntProvider>(Tree.Definition->GetOccurrenceDefinition(0)->GetProvider(TEXT("In")));
    ASSERT_NE(Three, nullptr);
    FBtProviderContext Kept;
    int32 Succeeded = 0;
    Tree.Node(0)->OnEnter = [&](UBtTestScriptedTask& Node) {
        Kept = Node.GetInputs();
        for (int32 Index = 0; Index < 300; ++Index)
        {
            int32 Value = 0;
            Succeeded += Three->Read(Kept, Value) ? 1 : 0;
        }
    };
    bool bKeptRead = true;
    bool bFreshRead = false;
    Tree.Node(0)->OnTick = [&](UBtTestScriptedTask& Node) {
        int32 Value = 0;
        bKeptRead = Three->Read(Kept, Value);
        bFreshRead = Three->Read(Node.GetInputs(), Value) && Value == 3;
    };
    Tree.Instance->Tick(0.1);
    EXPECT_EQ(Succeeded, 256);
    Tree.Instance->Tick(0.1);
    EXPECT_FALSE(bKeptRead);
    EXPECT_TRUE(bFreshRead) << "the tick's frame counts its accesses from zero";
    EXPECT_TRUE(Tree.Instance->GetTraceEvents().ContainsByPredicate([](const FBtTraceEvent& Event) {
        return Event.Kind == EBtTraceKind::ProviderRead && Event.Detail == TEXT("EBtTraceKind::Tick: Expired or foreign provider context = Read failed");
    }));
}
