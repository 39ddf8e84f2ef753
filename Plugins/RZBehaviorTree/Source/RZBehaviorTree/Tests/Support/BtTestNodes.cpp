/*
 * Supplies what the behavior tree tests share: nodes with settable answers, shorthands that
 * declare and start trees, and a library that scripts can call. A test makes a declaration from
 * the shorthands, StartTree compiles it and starts a fresh instance over it, and the test then
 * steers the scripted nodes and reads their counters. The build counters and the list of kept
 * objects are static, so they carry over from one test to the next unless a test clears them.
 */
#include "BtTestNodes.h"

#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "GameFramework/Actor.h"
#include "GameplayTagsManager.h"

#include <gtest/gtest.h>

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UBtTestTask);
IMPLEMENT_CLASS(UBtTestAbstractTask).Abstract();
IMPLEMENT_CLASS(UBtTestRefusingTask);
IMPLEMENT_CLASS(UBtTestGuard);
IMPLEMENT_CLASS(UBtTestSubtree);
IMPLEMENT_CLASS(UBtTestEmptySubtree);
IMPLEMENT_CLASS(UBtTestRecursiveSubtree);

int32 UBtTestSubtree::BuildCount = 0;

UBtNodeDefinition* UBtTestSubtree::Build_Implementation() const
{
    ++BuildCount;
    return UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("Inner"))->AddClass(UBtTestTask::StaticClass());
}

UBtNodeDefinition* UBtTestRecursiveSubtree::Build_Implementation() const
{
    // Names the class instead of calling Build, so one call returns after one level; the recursion
    // only appears to whoever expands the class.
    return UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("Again"))->AddClass(UBtTestRecursiveSubtree::StaticClass());
}

namespace BtTest
{
UBtNodeDefinition* Task(const TCHAR* Label)
{
    return UBtNodeDefinition::MakeNode(UBtTestTask::StaticClass(), FName(Label));
}

UBtNodeDefinition* Sequence(const TCHAR* Label)
{
    return UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, FName(Label));
}

FString CompileError(UBtNodeDefinition* Root)
{
    // A fresh definition for each call, so the error text can't stem from an earlier compile.
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    Definition->Compile(Root);
    return Definition->GetLastError();
}
}

IMPLEMENT_CLASS(UBtTestScriptedTask);
IMPLEMENT_CLASS(UBtTestIntSlot);

EBtResult UBtTestScriptedTask::Enter_Implementation()
{
    ++Enters;
    if (OnEnter) OnEnter(*this);
    // Read after the hook, so OnEnter can still choose the result of this very call.
    return EnterResult;
}

EBtResult UBtTestScriptedTask::Tick_Implementation(double DeltaTime)
{
    ++Ticks;
    LastTickTime = DeltaTime;
    // The counter is already raised here: a hook that sets TickResult to Success when Ticks is 3
    // ends the task on its third tick.
    if (OnTick) OnTick(*this);
    return TickResult;
}

bool UBtTestScriptedTask::Cancel_Implementation(EBtExitReason Reason)
{
    ++Cancels;
    LastCancelReason = Reason;
    return bCancelDone;
}

void UBtTestScriptedTask::Exit_Implementation(EBtExitReason Reason)
{
    ++Exits;
    LastExitReason = Reason;
}

void UBtTestScriptedTask::OnEvent_Implementation(const FBtEvent& Event)
{
    ++Events;
}

namespace BtTest
{
FRunningTree StartTree(UBtNodeDefinition* Root, const TArray<UBtNodeDefinition*>& Globals, int32 Seed)
{
    FRunningTree Tree;
    Tree.Definition = NewObject<UBtDefinition>();
    const bool bCompiled = Tree.Definition->CompileWithGlobals(Root, Globals);
    // EXPECT and not ASSERT, because the fatal form needs a function that returns void; after a
    // failure the code below still runs.
    EXPECT_TRUE(bCompiled) << *Tree.Definition->GetLastError();
    Tree.Context = NewObject<UBtContext>();
    Tree.Instance = NewObject<UBtInstance>();
    // Set before Initialize and Start, so the seed is in place whichever of them first needs it.
    Tree.Instance->RandomSeed = Seed;
    EXPECT_TRUE(Tree.Instance->Initialize(Tree.Definition, Tree.Context)) << *Tree.Instance->GetLastError();
    EXPECT_TRUE(Tree.Instance->Start());
    return Tree;
}

UBtNodeDefinition* ScriptedTask(const TCHAR* Label)
{
    return UBtNodeDefinition::MakeNode(UBtTestScriptedTask::StaticClass(), FName(Label));
}

FGameplayTag TestTag(const TCHAR* Name)
{
    // Registered before the request, which passes false so that an unknown name gives an empty tag
    // and no error.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name), false);
}
}

IMPLEMENT_CLASS(UBtTestDefinitionFactory);
IMPLEMENT_CLASS(UBtTestBrokenFactory);

int32 UBtTestDefinitionFactory::BuildCount = 0;

UBtDefinition* UBtTestDefinitionFactory::Build_Implementation() const
{
    ++BuildCount;
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    Definition->Compile(BtTest::ScriptedTask(TEXT("Root")));
    return Definition;
}

UBtDefinition* UBtTestBrokenFactory::Build_Implementation() const
{
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    // The null root makes the compile fail, yet the caller still gets a definition object, so a
    // null check alone does not detect the failure.
    Definition->Compile(nullptr);
    return Definition;
}

// Kept and ClearKept are not registered, so reading and releasing the kept objects is left to the
// C++ side.
IMPLEMENT_CLASS(UBtScriptTestLibrary)
    .Function("NewDefinition", &ThisClass::NewDefinition, FUNC_BlueprintCallable | FUNC_Static)
    .Function("NewInstance", &ThisClass::NewInstance, FUNC_BlueprintCallable | FUNC_Static)
    .Function("NewContext", &ThisClass::NewContext, FUNC_BlueprintCallable | FUNC_Static)
    .Function("NewActor", &ThisClass::NewActor, FUNC_BlueprintCallable | FUNC_Static)
    .Function("TestTag", &ThisClass::TestTag, FUNC_BlueprintCallable | FUNC_Static, {"Name"})
    .Function("TestTags", &ThisClass::TestTags, FUNC_BlueprintCallable | FUNC_Static, {"Name"})
    .Function("Keep", &ThisClass::Keep, FUNC_BlueprintCallable | FUNC_Static, {"Object"});

IMPLEMENT_CLASS(UBtTestVectorStore);
IMPLEMENT_CLASS(UBtTestActorStore);
IMPLEMENT_CLASS(UBtTestObjectStore);
IMPLEMENT_CLASS(UBtTestClassStore);
IMPLEMENT_CLASS(UBtTestBoolStore);
IMPLEMENT_CLASS(UBtTestIntStore);
IMPLEMENT_CLASS(UBtTestFloatStore);
IMPLEMENT_CLASS(UBtTestNameStore);
IMPLEMENT_CLASS(UBtTestDurationStore);
IMPLEMENT_CLASS(UBtTestTagStore);
IMPLEMENT_CLASS(UBtTestTagsStore);

AActor* UBtScriptTestLibrary::NewActor()
{
    AActor* Actor = NewObject<AActor>();
    // This also puts the actor into Kept(), in order among the objects that a script hands back.
    Keep(Actor);
    return Actor;
}

FGameplayTag UBtScriptTestLibrary::TestTag(FName Name)
{
    return BtTest::TestTag(*Name.ToString());
}

FGameplayTagContainer UBtScriptTestLibrary::TestTags(FName Name)
{
    FGameplayTagContainer Tags;
    Tags.AddTag(TestTag(Name));
    return Tags;
}

TArray<UObject*>& UBtScriptTestLibrary::Kept()
{
    static TArray<UObject*> Objects;
    return Objects;
}

void UBtScriptTestLibrary::Keep(UObject* Object)
{
    if (Object) Object->AddToRoot();
    // A null is recorded too, only not rooted: keeping A, null and B gives three entries with the
    // null at index 1.
    Kept().Add(Object);
}

void UBtScriptTestLibrary::ClearKept()
{
    for (UObject* Object : Kept())
    {
        // Unrooted before the list is emptied, since the list is what remembers which objects were
        // rooted.
        if (Object) Object->RemoveFromRoot();
    }
    Kept().Reset();
}

UBtDefinition* UBtScriptTestLibrary::NewDefinition()
{
    return NewObject<UBtDefinition>();
}

UBtInstance* UBtScriptTestLibrary::NewInstance()
{
    return NewObject<UBtInstance>();
}

UBtContext* UBtScriptTestLibrary::NewContext()
{
    return NewObject<UBtContext>();
}
