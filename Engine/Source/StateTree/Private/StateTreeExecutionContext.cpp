/*
 * Moves a run through the states of its tree and answers whether it goes on. EnterState and
 * LeaveState call each other: a task that ends on entry makes LeaveState follow a transition into
 * the next state, until a state keeps running or the run ends. Start, Tick and Stop wrap these
 * steps for a run held in FStateTreeInstanceData; a caller with its own task copies uses the steps
 * directly and exits the last state itself.
 */
#include "StateTreeExecutionContext.h"

#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"

FStateTreeExecutionContext::FStateTreeExecutionContext(UObject& InOwner, const UStateTree& InStateTree)
    : Owner(&InOwner), StateTree(&InStateTree)
{
}

UWorld* FStateTreeExecutionContext::GetWorld() const
{
    return Owner->GetWorld();
}

bool FStateTreeExecutionContext::SetContextDataByName(FName Name, UObject* View)
{
    const UStateTreeSchema* Schema = StateTree->GetSchema();
    const FStateTreeExternalDataDesc* Desc = Schema ? Schema->FindContextDataDesc(Name) : nullptr;
    if (!Desc) return false;
    // A null View passes and replaces an earlier value, so a required entry can become unset
    // again; a descriptor without a class accepts any object.
    if (View && Desc->Struct && !View->IsA(Desc->Struct)) return false;
    ContextData.Add(Name, View);
    return true;
}

UObject* FStateTreeExecutionContext::GetContextDataByName(FName Name) const
{
    UObject* const* Found = ContextData.Find(Name);
    return Found ? *Found : nullptr;
}

bool FStateTreeExecutionContext::SetContextStructByName(FName Name, const UScriptStruct* Struct, void* Memory)
{
    const UStateTreeSchema* Schema = StateTree->GetSchema();
    const FStateTreeExternalDataDesc* Desc = Schema ? Schema->FindContextDataDesc(Name) : nullptr;
    if (!Desc || !Desc->ScriptStruct || Desc->ScriptStruct != Struct) return false;
    ContextStructs.Add(Name, Memory);
    return true;
}

void* FStateTreeExecutionContext::GetContextStructByName(FName Name, const UScriptStruct* Struct) const
{
    const UStateTreeSchema* Schema = StateTree->GetSchema();
    const FStateTreeExternalDataDesc* Desc = Schema ? Schema->FindContextDataDesc(Name) : nullptr;
    void* const* Found = ContextStructs.Find(Name);
    return Desc && Desc->ScriptStruct == Struct && Found ? *Found : nullptr;
}

bool FStateTreeExecutionContext::AreContextDataViewsValid() const
{
    const UStateTreeSchema* Schema = StateTree->GetSchema();
    if (!Schema) return false;
    for (const FStateTreeExternalDataDesc& Desc : Schema->GetContextDataDescs())
    {
        if (Desc.Requirement != EStateTreeDataRequirement::Required) continue;
        // Structures and objects are kept in separate maps, and ScriptStruct picks which one to
        // ask. The leading :: reaches the global IsValid, which this class's own IsValid would
        // hide.
        const bool bSet = Desc.ScriptStruct ? GetContextStructByName(Desc.Name, Desc.ScriptStruct) != nullptr : ::IsValid(GetContextDataByName(Desc.Name));
        if (!bSet) return false;
    }
    return true;
}

namespace
{
// Stopped and Unset do not count as an end, so a task that answers Unset keeps its state running.
bool Ends(EStateTreeRunStatus Status)
{
    return Status == EStateTreeRunStatus::Succeeded || Status == EStateTreeRunStatus::Failed;
}
}

EStateTreeRunStatus FStateTreeExecutionContext::EnterStateTasks(const FTaskCopies& Tasks, FStateTreeStateHandle& ActiveState,
                                                             const FStateTreeTransitionResult& Transition)
{
    return EnterState(Tasks, ActiveState, Transition, 0);
}

EStateTreeRunStatus FStateTreeExecutionContext::EnterState(const FTaskCopies& Tasks, FStateTreeStateHandle& ActiveState, const FStateTreeTransitionResult& Transition,
                                                        int32 Changes)
{
    // Set before any task enters, so LeaveState looks up the new state's transitions and a caller
    // that ends the run exits the right tasks.
    ActiveState = Transition.TargetState;
    for (const int32 Index : StateTree->GetStateTasks(ActiveState))
    {
        UStateTreeTaskBlueprintBase* Task = Tasks.IsValidIndex(Index) ? Tasks[Index].Get() : nullptr;
        if (!Task) continue;
        const EStateTreeRunStatus TaskStatus = Task->EnterState(*this, Transition);
        if (Ends(TaskStatus)) return LeaveState(Tasks, ActiveState, TaskStatus, Changes);
    }
    return EStateTreeRunStatus::Running;
}

EStateTreeRunStatus FStateTreeExecutionContext::TickStateTasks(const FTaskCopies& Tasks, FStateTreeStateHandle& ActiveState, float DeltaTime)
{
    for (const int32 Index : StateTree->GetStateTasks(ActiveState))
    {
        UStateTreeTaskBlueprintBase* Task = Tasks.IsValidIndex(Index) ? Tasks[Index].Get() : nullptr;
        if (!Task) continue;
        const EStateTreeRunStatus TaskStatus = Task->Tick(*this, DeltaTime);
        if (Ends(TaskStatus)) return LeaveState(Tasks, ActiveState, TaskStatus, 0);
    }
    // Events are looked at after the state's tasks have ticked without ending, so a completion
    // takes precedence over an event in the same tick. A state entered from here gets its first
    // Tick on the next call.
    return StateTree->FindTransition(ActiveState, EStateTreeRunStatus::Running, Events) ? LeaveState(Tasks, ActiveState, EStateTreeRunStatus::Running, 0)
                                                                                      : EStateTreeRunStatus::Running;
}

void FStateTreeExecutionContext::ExitStateTasks(const FTaskCopies& Tasks, FStateTreeStateHandle ActiveState, const FStateTreeTransitionResult& Transition)
{
    for (const int32 Index : StateTree->GetStateTasks(ActiveState))
    {
        if (UStateTreeTaskBlueprintBase* Task = Tasks.IsValidIndex(Index) ? Tasks[Index].Get() : nullptr) Task->ExitState(*this, Transition);
    }
}

EStateTreeRunStatus FStateTreeExecutionContext::LeaveState(const FTaskCopies& Tasks, FStateTreeStateHandle& ActiveState, EStateTreeRunStatus Status, int32 Changes)
{
    const FStateTreeTransition* Transition = StateTree->FindTransition(ActiveState, Status, Events);
    // For Running, a transition to no state leaves the run where it is; for a completion, it ends
    // the run.
    if (!Transition || !StateTree->GetStateFromHandle(Transition->State)) return Status;
    // Changes counts the moves already made in this step. Moves tried at counts 0 to 31 go
    // through, which makes 32; the next, tried at 32, fails. The current state's tasks are not
    // exited here, as the caller does that.
    if (Changes >= MaxStateChangesPerStep)
    {
        UE_LOG(LogStateTree, Warning, TEXT("%s: more than %d state changes in one step; the run fails"), *StateTree->GetName(), MaxStateChangesPerStep);
        return EStateTreeRunStatus::Failed;
    }
    FStateTreeTransitionResult Change;
    Change.CurrentRunStatus = Status;
    Change.TargetState = Transition->State;
    Change.SourceStateTree = StateTree;
    // Leaving tasks see the status that caused the change, entering tasks see Running. The exit
    // must come before EnterState overwrites ActiveState, or the wrong tasks would be exited.
    ExitStateTasks(Tasks, ActiveState, Change);
    // The events that moved the run out of a state are spent.
    if (Status == EStateTreeRunStatus::Running) Events.Reset();
    Change.CurrentRunStatus = EStateTreeRunStatus::Running;
    return EnterState(Tasks, ActiveState, Change, Changes + 1);
}

EStateTreeRunStatus FStateTreeExecutionContext::Start(FStateTreeInstanceData& InstanceData, UObject& Outer)
{
    // The old run's tasks must exit before their copies are dropped below.
    if (InstanceData.Status == EStateTreeRunStatus::Running) Stop(InstanceData);
    InstanceData.Tasks.Reset();
    for (const TObjectPtr<UStateTreeTaskBlueprintBase>& Template : StateTree->Tasks)
    {
        InstanceData.Tasks.Add(Template ? DuplicateObject(Template.Get(), &Outer) : nullptr);
    }
    // Stop does nothing unless the status is Running, so this comes before entering; otherwise a
    // task that ends on entry would leave the run without its exit calls.
    InstanceData.Status = EStateTreeRunStatus::Running;
    const EStateTreeRunStatus Status = EnterStateTasks(InstanceData.Tasks, InstanceData.ActiveState, StateTree->MakeStartTransition());
    return Ends(Status) ? Stop(InstanceData, Status) : InstanceData.Status;
}

EStateTreeRunStatus FStateTreeExecutionContext::Tick(FStateTreeInstanceData& InstanceData, float DeltaTime)
{
    if (InstanceData.Status != EStateTreeRunStatus::Running) return InstanceData.Status;
    const EStateTreeRunStatus Status = TickStateTasks(InstanceData.Tasks, InstanceData.ActiveState, DeltaTime);
    return Ends(Status) ? Stop(InstanceData, Status) : InstanceData.Status;
}

EStateTreeRunStatus FStateTreeExecutionContext::Stop(FStateTreeInstanceData& InstanceData, EStateTreeRunStatus Status)
{
    if (InstanceData.Status != EStateTreeRunStatus::Running) return InstanceData.Status;
    // Recorded before the tasks exit, so a nested Stop from a task's ExitState returns at once
    // instead of exiting the tasks again.
    InstanceData.Status = Status;
    const FStateTreeTransitionResult Transition{Status};
    ExitStateTasks(InstanceData.Tasks, InstanceData.ActiveState, Transition);
    return Status;
}

bool FStateTreeExecutionContext::CollectExternalData()
{
    ExternalDataViews.Init(nullptr, StateTree->ExternalDataDescs.Num());
    // Without a callback, a tree that asks for no external data still succeeds.
    if (!CollectExternalDataCallback) return StateTree->ExternalDataDescs.IsEmpty();
    return CollectExternalDataCallback(*this, StateTree, StateTree->ExternalDataDescs, ExternalDataViews);
}

UObject* FStateTreeExecutionContext::GetExternalData(UClass* Class) const
{
    for (int32 Index = 0; Index < ExternalDataViews.Num(); ++Index)
    {
        // The class must match exactly: asking for a base class does not find a descriptor of a
        // derived one. Of two descriptors with the same class, the first answers, even if its view
        // is null.
        if (StateTree->ExternalDataDescs[Index].Struct == Class) return ExternalDataViews[Index];
    }
    return nullptr;
}
