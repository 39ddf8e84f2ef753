#pragma once

#include "CoreMinimal.h"
#include "StateTree.h"
#include "Templates/Function.h"

class UWorld;

// The views one run of a tree sees: its owner (the actor of the running component), the context data set by name, and the external data
// that the owner's callback resolves from the tree's descriptors.
struct FStateTreeExecutionContext
{
    using FCollectExternalDataCallback = TFunction<bool(const FStateTreeExecutionContext& Context, const UStateTree* StateTree,
                                                        const TArray<FStateTreeExternalDataDesc>& Descs, TArray<UObject*>& OutDataViews)>;

    FStateTreeExecutionContext(UObject& InOwner, const UStateTree& InStateTree);

    UObject* GetOwner() const { return Owner; }
    UWorld* GetWorld() const;
    const UStateTree* GetStateTree() const { return StateTree; }
    bool IsValid() const { return StateTree->IsReadyToRun(); }

    // False (nothing set) for a name the schema does not declare, or an object not of its class.
    bool SetContextDataByName(FName Name, UObject* View);
    UObject* GetContextDataByName(FName Name) const;
    // Structure context data: false (nothing set) unless the schema declares Name as that structure.
    // The context keeps a view of Memory; the caller keeps the value alive while the context runs.
    bool SetContextStructByName(FName Name, const UScriptStruct* Struct, void* Memory);
    void* GetContextStructByName(FName Name, const UScriptStruct* Struct) const;
    template <typename T>
    bool SetContextStructByName(FName Name, T& Value)
    {
        return SetContextStructByName(Name, ::StaticStruct<T>(), &Value);
    }
    template <typename T>
    T* GetContextStructByName(FName Name) const
    {
        return static_cast<T*>(GetContextStructByName(Name, ::StaticStruct<T>()));
    }
    // Every required context data view is set.
    bool AreContextDataViewsValid() const;

    void SetCollectExternalDataCallback(FCollectExternalDataCallback Callback) { CollectExternalDataCallback = MoveTemp(Callback); }
    // Resolves the tree's external data through the callback; false without one or when it fails.
    bool CollectExternalData();
    const TArray<UObject*>& GetExternalDataViews() const { return ExternalDataViews; }
    UObject* GetExternalData(UClass* Class) const;

    // Runs the tree into InstanceData (task copies made with Outer): Start enters every task (the first
    // that ends ends the run), Tick ticks a running run, Stop ends a running one with Status. Each
    // answers the run's status; a run ends by exiting every task.
    EStateTreeRunStatus Start(FStateTreeInstanceData& InstanceData, UObject& Outer);
    EStateTreeRunStatus Tick(FStateTreeInstanceData& InstanceData, float DeltaTime);
    EStateTreeRunStatus Stop(FStateTreeInstanceData& InstanceData, EStateTreeRunStatus Status = EStateTreeRunStatus::Stopped);

    // The steps both runners share, over the copies of the tree's tasks (in the tree's order) and the
    // run's active state. Only the active state's tasks run. When one of them ends, the state completes:
    // its transition for that end (exit the state's tasks, enter the target's) keeps the run going,
    // and without one the run ends with the task's status. While no task ended, an event of the tick
    // that an OnEvent transition of the state waits for changes the state. Each answers the run's
    // status; a run that ends leaves its last state's tasks for the caller to exit.
    using FTaskCopies = TArray<TObjectPtr<UStateTreeTaskBlueprintBase>>;
    EStateTreeRunStatus EnterStateTasks(const FTaskCopies& Tasks, FStateTreeStateHandle& ActiveState, const FStateTreeTransitionResult& Transition);
    EStateTreeRunStatus TickStateTasks(const FTaskCopies& Tasks, FStateTreeStateHandle& ActiveState, float DeltaTime);
    void ExitStateTasks(const FTaskCopies& Tasks, FStateTreeStateHandle ActiveState, const FStateTreeTransitionResult& Transition);
    // State changes one step may make before the run is taken for a loop and fails.
    static constexpr int32 MaxStateChangesPerStep = 32;

    const TArray<FStateTreeEvent>& GetEventsToProcess() const { return Events; }
    void SetEventsToProcess(TArray<FStateTreeEvent> InEvents) { Events = MoveTemp(InEvents); }

private:
    EStateTreeRunStatus EnterState(const FTaskCopies& Tasks, FStateTreeStateHandle& ActiveState, const FStateTreeTransitionResult& Transition, int32 Changes);
    // The active state completed with Status (or, Running, an event asked to leave it): follows its
    // transition, or answers Status when it has none.
    EStateTreeRunStatus LeaveState(const FTaskCopies& Tasks, FStateTreeStateHandle& ActiveState, EStateTreeRunStatus Status, int32 Changes);

    UObject* Owner = nullptr;
    const UStateTree* StateTree = nullptr;
    TMap<FName, UObject*> ContextData;
    TMap<FName, void*> ContextStructs;
    TArray<UObject*> ExternalDataViews;
    TArray<FStateTreeEvent> Events;
    FCollectExternalDataCallback CollectExternalDataCallback;
};
