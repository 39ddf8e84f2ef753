#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "Logging/LogMacros.h"
#include "StructUtils/InstancedStruct.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

class AActor;
struct FStateTreeExecutionContext;

DECLARE_LOG_CATEGORY_EXTERN(LogStateTree, Log, All);

// A countdown that lets something happen at most once per interval (seconds).
struct FIntervalCountdown
{
    DECLARE_STRUCT(FIntervalCountdown)

    float Interval = 0.0f;
    float TimeLeft = 0.0f;
};

enum class EStateTreeRunStatus : uint8
{
    Running = 0,
    Stopped = 1,
    Succeeded = 2,
    Failed = 3,
    Unset = 4,
};
DECLARE_ENUM(EStateTreeRunStatus)

enum class EStateTreeDataRequirement : uint8
{
    Required = 0,
    Optional = 1,
};
DECLARE_ENUM(EStateTreeDataRequirement)

// A message to a running tree: a tag, an optional payload and who sent it.
struct FStateTreeEvent
{
    DECLARE_STRUCT(FStateTreeEvent)

    FGameplayTag Tag;
    FInstancedStruct Payload;
    FName Origin;
};

// A named piece of data a tree is given (context data) or asks for (external data), by object class.
struct FStateTreeExternalDataDesc
{
    DECLARE_STRUCT(FStateTreeExternalDataDesc)

    FName Name;
    UClass* Struct = nullptr;
    EStateTreeDataRequirement Requirement = EStateTreeDataRequirement::Required;
    // Set for data that is a structure value rather than an object (Struct is then unused).
    const UScriptStruct* ScriptStruct = nullptr;
};

// What a tree runs against: the context data it receives, by name and class.
class UStateTreeSchema : public UObject
{
    DECLARE_CLASS(UStateTreeSchema, UObject)

public:
    UStateTreeSchema() = default;

    const TArray<FStateTreeExternalDataDesc>& GetContextDataDescs() const { return ContextDataDescs; }
    const FStateTreeExternalDataDesc* FindContextDataDesc(FName Name) const;

    TArray<FStateTreeExternalDataDesc> ContextDataDescs;
};

// The schema of trees run by a state-tree component: "Actor", of the context actor class.
class UStateTreeComponentSchema : public UStateTreeSchema
{
    DECLARE_CLASS(UStateTreeComponentSchema, UStateTreeSchema)

public:
    UStateTreeComponentSchema();

    TSubclassOf<AActor> ContextActorClass;
};

// The component schema of AI brains: also "AIController".
class UStateTreeAIComponentSchema : public UStateTreeComponentSchema
{
    DECLARE_CLASS(UStateTreeAIComponentSchema, UStateTreeComponentSchema)

public:
    UStateTreeAIComponentSchema();
};

class UStateTree;

// Names one state of a tree by its index in the tree's states; Invalid names none.
struct FStateTreeStateHandle
{
    DECLARE_STRUCT(FStateTreeStateHandle)

    static constexpr uint16 InvalidIndex = 0xFFFF;
    static const FStateTreeStateHandle Invalid;
    static const FStateTreeStateHandle Root;

    bool IsValid() const { return Index != InvalidIndex; }
    bool operator==(const FStateTreeStateHandle&) const = default;

    uint16 Index = InvalidIndex;
};

// What makes a state's transition happen: its state completing (succeeded or failed), only succeeding,
// only failing, or an event of a tag arriving while the state is active.
enum class EStateTreeTransitionTrigger : uint8
{
    OnStateCompleted = 0,
    OnStateSucceeded = 1,
    OnStateFailed = 2,
    OnEvent = 3,
};
DECLARE_ENUM(EStateTreeTransitionTrigger)

// A way out of a state: when its trigger happens, the state's tasks exit and State's tasks enter. A
// completion with no transition of its own, or one to no state, ends the run with the completion's
// status.
struct FStateTreeTransition
{
    DECLARE_STRUCT(FStateTreeTransition)

    EStateTreeTransitionTrigger Trigger = EStateTreeTransitionTrigger::OnStateCompleted;
    // For OnEvent: the event's tag (exact match).
    FGameplayTag EventTag;
    FStateTreeStateHandle State;
};

// One state of a tree as the running tree knows it: its name, the tasks that run while it is active
// (indices into the tree's tasks) and its transitions, taken in order (the first that applies).
struct FCompactStateTreeState
{
    DECLARE_STRUCT(FCompactStateTreeState)

    FName Name;
    TArray<int32> Tasks;
    TArray<FStateTreeTransition> Transitions;
};

// The change of state that enters or leaves a task: the run status, the state entered (at the start
// of a run, the tree's first state when it has states) and the tree that state belongs to.
struct FStateTreeTransitionResult
{
    DECLARE_STRUCT(FStateTreeTransitionResult)

    EStateTreeRunStatus CurrentRunStatus = EStateTreeRunStatus::Unset;
    FStateTreeStateHandle TargetState;
    TObjectPtr<const UStateTree> SourceStateTree;
};

// A task written as an object: each run of a tree gets its own copy of the task (its instance data).
// The script events ReceiveEnterState, ReceiveTick and ReceiveExitState run inside the native steps;
// FinishTask ends the task's state with success or failure.
class UStateTreeTaskBlueprintBase : public UObject
{
    DECLARE_CLASS(UStateTreeTaskBlueprintBase, UObject)

public:
    UStateTreeTaskBlueprintBase() = default;

    virtual EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition);
    virtual EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime);
    virtual void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition);

    void FinishTask(bool bSucceeded = true);
    EStateTreeRunStatus GetRunStatus() const { return RunStatus; }
    int32 GetTickCount() const { return TickCount; }
    float GetLastTickDeltaTime() const { return LastTickDeltaTime; }

    void ReceiveEnterState();
    void ReceiveTick(float DeltaTime);
    void ReceiveExitState();
    void ReceiveEnterState_Implementation() {}
    void ReceiveTick_Implementation(float DeltaTime) {}
    void ReceiveExitState_Implementation() {}

protected:
    EStateTreeRunStatus RunStatus = EStateTreeRunStatus::Unset;

private:
    int32 TickCount = 0;
    float LastTickDeltaTime = 0.0f;
};

// A state tree that runs one state: its tasks run side by side, and the first task that ends the state
// gives the tree's result. The tree is ready to run when it has a schema.
class UStateTree : public UDataAsset
{
    DECLARE_CLASS(UStateTree, UDataAsset)

public:
    UStateTree() = default;

    bool IsReadyToRun() const { return bReadyToRun && Schema != nullptr; }
    const UStateTreeSchema* GetSchema() const { return Schema.Get(); }
    // The state the handle names; null for an invalid handle or one beyond the tree's states.
    const FCompactStateTreeState* GetStateFromHandle(FStateTreeStateHandle Handle) const;
    // The transition that starts a run: into the first state (none when the tree has no states).
    FStateTreeTransitionResult MakeStartTransition() const;
    // The indices of the tasks that run while State is active. A tree whose states name no tasks runs
    // every task in its first state (and one without states, too).
    TArray<int32> GetStateTasks(FStateTreeStateHandle State) const;
    // The transition out of State for its completion with Status (Succeeded or Failed), or, for
    // Running, for the first of Events that one of its OnEvent transitions waits for; null when none.
    const FStateTreeTransition* FindTransition(FStateTreeStateHandle State, EStateTreeRunStatus Status, const TArray<FStateTreeEvent>& Events) const;

    TObjectPtr<UStateTreeSchema> Schema;
    TArray<FStateTreeExternalDataDesc> ExternalDataDescs;
    TArray<TObjectPtr<UStateTreeTaskBlueprintBase>> Tasks;
    // The tree's states; a run starts in the first one and moves between them by their transitions.
    TArray<FCompactStateTreeState> States;
    bool bReadyToRun = true;
};

// A tree named by a component or an asset, with the tree's parameters.
struct FStateTreeReference
{
    DECLARE_STRUCT(FStateTreeReference)

    bool IsValid() const { return StateTree != nullptr; }
    UStateTree* GetMutableStateTree() const { return StateTree.Get(); }
    const UStateTree* GetStateTree() const { return StateTree.Get(); }
    void SetStateTree(UStateTree* NewStateTree) { StateTree = NewStateTree; }
    // Keeps the parameters matching the tree's; the least tree declares none, so nothing to do.
    void SyncParameters() {}

    TObjectPtr<UStateTree> StateTree;
};

// The state of one run of a tree outside a state-tree component: the run's task copies and its status.
struct FStateTreeInstanceData
{
    DECLARE_STRUCT(FStateTreeInstanceData)

    TArray<TObjectPtr<UStateTreeTaskBlueprintBase>> Tasks;
    EStateTreeRunStatus Status = EStateTreeRunStatus::Unset;
    // The state whose tasks run.
    FStateTreeStateHandle ActiveState;
};
