#pragma once

#include "BehaviorTree/BtControls.h"
#include "BehaviorTree/BtDeclarations.h"
#include "BehaviorTree/BtInstance.h"
#include "CoreMinimal.h"

#include <functional>

class UBtDefinition;
class UBtContext;

// Small node classes for the tests of declarations and compile.

class UBtTestTask : public UBtTask
{
    DECLARE_CLASS(UBtTestTask, UBtTask)

public:
    UBtTestTask() = default;
};

class UBtTestAbstractTask : public UBtTask
{
    DECLARE_CLASS(UBtTestAbstractTask, UBtTask)

public:
    UBtTestAbstractTask() = default;
};

// A task that refuses every declaration, as a script override of the validation would.
class UBtTestRefusingTask : public UBtTask
{
    DECLARE_CLASS(UBtTestRefusingTask, UBtTask)

public:
    UBtTestRefusingTask() = default;
    bool ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const override
    {
        Error = TEXT("Refused by the test task.");
        return false;
    }
};

class UBtTestGuard : public UBtGuard
{
    DECLARE_CLASS(UBtTestGuard, UBtGuard)

public:
    UBtTestGuard() = default;
};

// A subtree class whose body is a sequence of one test task; counts its builds.
class UBtTestSubtree : public UBtSubtree
{
    DECLARE_CLASS(UBtTestSubtree, UBtSubtree)

public:
    UBtTestSubtree() = default;
    UBtNodeDefinition* Build_Implementation() const override;
    static int32 BuildCount;
};

// A subtree class that builds nothing.
class UBtTestEmptySubtree : public UBtSubtree
{
    DECLARE_CLASS(UBtTestEmptySubtree, UBtSubtree)

public:
    UBtTestEmptySubtree() = default;
};

// A subtree class whose body calls the class again.
class UBtTestRecursiveSubtree : public UBtSubtree
{
    DECLARE_CLASS(UBtTestRecursiveSubtree, UBtSubtree)

public:
    UBtTestRecursiveSubtree() = default;
    UBtNodeDefinition* Build_Implementation() const override;
};

// Declaration shorthands of the tests.
namespace BtTest
{
UBtNodeDefinition* Task(const TCHAR* Label = TEXT("T"));
UBtNodeDefinition* Sequence(const TCHAR* Label);
// The LastError of compiling Root into a new definition (empty on success).
FString CompileError(UBtNodeDefinition* Root);
}

// A task whose answers a test sets on the node object, counting every call the instance makes.
class UBtTestScriptedTask : public UBtTask
{
    DECLARE_CLASS(UBtTestScriptedTask, UBtTask)

public:
    UBtTestScriptedTask() = default;

    bool CanEnter_Implementation() const override { return bCanEnter; }
    bool CanContinue_Implementation() const override { return bCanContinue; }
    EBtResult Enter_Implementation() override;
    EBtResult Tick_Implementation(double DeltaTime) override;
    bool Cancel_Implementation(EBtExitReason Reason) override;
    void Exit_Implementation(EBtExitReason Reason) override;
    void OnEvent_Implementation(const FBtEvent& Event) override;

    bool bCanEnter = true;
    bool bCanContinue = true;
    EBtResult EnterResult = EBtResult::Running;
    EBtResult TickResult = EBtResult::Running;
    bool bCancelDone = true;
    // Runs inside Enter when set (reads and writes through the node's own view).
    std::function<void(UBtTestScriptedTask&)> OnEnter;
    // Runs inside Tick when set.
    std::function<void(UBtTestScriptedTask&)> OnTick;
    int32 Enters = 0;
    int32 Ticks = 0;
    int32 Cancels = 0;
    int32 Exits = 0;
    int32 Events = 0;
    double LastTickTime = -1.0;
    EBtExitReason LastExitReason = EBtExitReason::Succeeded;
    EBtExitReason LastCancelReason = EBtExitReason::Succeeded;
};

// An int slot that keeps its value on the test's side.
class UBtTestIntSlot : public UBtIntSlot
{
    DECLARE_CLASS(UBtTestIntSlot, UBtIntSlot)

public:
    UBtTestIntSlot() = default;
    bool Evaluate_Implementation(const FBtProviderContext& Inputs, int32& Value) const override
    {
        Value = Stored;
        return true;
    }
    bool EvaluateWrite_Implementation(const FBtProviderContext& Inputs, int32 Value) const override
    {
        Stored = Value;
        return true;
    }
    mutable int32 Stored = 0;
};

// A slot of each value type that keeps the last value written to it on the test's side; reading it
// before any write fails.
#define TW_BT_DECLARE_TEST_STORE(TypeName, ValueT, PlainT, StorageT)                                              \
    class UBtTest##TypeName##Store : public UBt##TypeName##Slot                                                 \
    {                                                                                                           \
        DECLARE_CLASS(UBtTest##TypeName##Store, UBt##TypeName##Slot)                                            \
                                                                                                                \
    public:                                                                                                     \
        UBtTest##TypeName##Store() = default;                                                                   \
        bool Evaluate_Implementation(const FBtProviderContext& Inputs, PlainT& Value) const override             \
        {                                                                                                       \
            Value = Stored;                                                                                     \
            return bWritten;                                                                                    \
        }                                                                                                       \
        bool EvaluateWrite_Implementation(const FBtProviderContext& Inputs, ValueT Value) const override        \
        {                                                                                                       \
            Stored = Value;                                                                                     \
            bWritten = true;                                                                                    \
            return true;                                                                                        \
        }                                                                                                       \
        mutable StorageT Stored{};                                                                              \
        mutable bool bWritten = false;                                                                          \
    };

TW_BT_DECLARE_TEST_STORE(Vector, const FVector&, FVector, FVector)
TW_BT_DECLARE_TEST_STORE(Actor, AActor*, AActor*, TObjectPtr<AActor>)
TW_BT_DECLARE_TEST_STORE(Object, UObject*, UObject*, TObjectPtr<UObject>)
TW_BT_DECLARE_TEST_STORE(Class, TSubclassOf<UObject>, TSubclassOf<UObject>, TSubclassOf<UObject>)
TW_BT_DECLARE_TEST_STORE(Bool, bool, bool, bool)
TW_BT_DECLARE_TEST_STORE(Int, int32, int32, int32)
TW_BT_DECLARE_TEST_STORE(Float, double, double, double)
TW_BT_DECLARE_TEST_STORE(Name, FName, FName, FName)
TW_BT_DECLARE_TEST_STORE(Duration, const FBtDuration&, FBtDuration, FBtDuration)
TW_BT_DECLARE_TEST_STORE(Tag, const FGameplayTag&, FGameplayTag, FGameplayTag)
TW_BT_DECLARE_TEST_STORE(Tags, const FGameplayTagContainer&, FGameplayTagContainer, FGameplayTagContainer)

#undef TW_BT_DECLARE_TEST_STORE

namespace BtTest
{
// A compiled definition of Root (asserting that it compiles) and a started instance over it.
struct FRunningTree
{
    UBtDefinition* Definition = nullptr;
    UBtContext* Context = nullptr;
    UBtInstance* Instance = nullptr;
    template <typename T = UBtTestScriptedTask>
    T* Node(int32 Occurrence) const
    {
        return Cast<T>(Instance->GetNode(Occurrence));
    }
};
FRunningTree StartTree(UBtNodeDefinition* Root, const TArray<UBtNodeDefinition*>& Globals = {}, int32 Seed = 0);
UBtNodeDefinition* ScriptedTask(const TCHAR* Label = TEXT("T"));
FGameplayTag TestTag(const TCHAR* Name);
}

// A factory of a one-task tree of UBtTestScriptedTask; counts its builds.
class UBtTestDefinitionFactory : public UBtDefinitionFactory
{
    DECLARE_CLASS(UBtTestDefinitionFactory, UBtDefinitionFactory)

public:
    UBtTestDefinitionFactory() = default;
    UBtDefinition* Build_Implementation() const override;
    static int32 BuildCount;
};

// A factory whose definition does not compile.
class UBtTestBrokenFactory : public UBtDefinitionFactory
{
    DECLARE_CLASS(UBtTestBrokenFactory, UBtDefinitionFactory)

public:
    UBtTestBrokenFactory() = default;
    UBtDefinition* Build_Implementation() const override;
};

// What scripts cannot make themselves in the tests: new definitions, instances and contexts.
class UBtScriptTestLibrary : public UObject
{
    DECLARE_CLASS(UBtScriptTestLibrary, UObject)

public:
    UBtScriptTestLibrary() = default;
    static UBtDefinition* NewDefinition();
    static UBtInstance* NewInstance();
    static UBtContext* NewContext();
    // An actor outside any world, held from collection until ClearKept.
    static AActor* NewActor();
    // The test tag of that name (registered on first use), and a container of just that tag.
    static FGameplayTag TestTag(FName Name);
    static FGameplayTagContainer TestTags(FName Name);
    // Objects a script hands back, in order, held from collection until ClearKept.
    static void Keep(UObject* Object);
    static TArray<UObject*>& Kept();
    static void ClearKept();
};
