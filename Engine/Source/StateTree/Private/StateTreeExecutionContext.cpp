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
        const bool bSet = Desc.ScriptStruct ? GetContextStructByName(Desc.Name, Desc.ScriptStruct) != nullptr : ::IsValid(GetContextDataByName(Desc.Name));
        if (!bSet) return false;
    }
    return true;
}

namespace
{
bool Ends(EStateTreeRunStatus Status)
{
    return Status == EStateTreeRunStatus::Succeeded || Status == EStateTreeRunStatus::Failed;
}
}

EStateTreeRunStatus FStateTreeExecutionContext::Start(FStateTreeInstanceData& InstanceData, UObject& Outer)
{
    if (InstanceData.Status == EStateTreeRunStatus::Running) Stop(InstanceData);
    InstanceData.Tasks.Reset();
    for (const TObjectPtr<UStateTreeTaskBlueprintBase>& Template : StateTree->Tasks)
    {
        if (Template) InstanceData.Tasks.Add(DuplicateObject(Template.Get(), &Outer));
    }
    InstanceData.Status = EStateTreeRunStatus::Running;
    const FStateTreeTransitionResult Transition = StateTree->MakeStartTransition();
    for (const TObjectPtr<UStateTreeTaskBlueprintBase>& Task : InstanceData.Tasks)
    {
        const EStateTreeRunStatus TaskStatus = Task->EnterState(*this, Transition);
        if (Ends(TaskStatus)) return Stop(InstanceData, TaskStatus);
    }
    return InstanceData.Status;
}

EStateTreeRunStatus FStateTreeExecutionContext::Tick(FStateTreeInstanceData& InstanceData, float DeltaTime)
{
    if (InstanceData.Status != EStateTreeRunStatus::Running) return InstanceData.Status;
    for (const TObjectPtr<UStateTreeTaskBlueprintBase>& Task : InstanceData.Tasks)
    {
        const EStateTreeRunStatus TaskStatus = Task->Tick(*this, DeltaTime);
        if (Ends(TaskStatus)) return Stop(InstanceData, TaskStatus);
    }
    return InstanceData.Status;
}

EStateTreeRunStatus FStateTreeExecutionContext::Stop(FStateTreeInstanceData& InstanceData, EStateTreeRunStatus Status)
{
    if (InstanceData.Status != EStateTreeRunStatus::Running) return InstanceData.Status;
    InstanceData.Status = Status;
    const FStateTreeTransitionResult Transition{Status};
    for (const TObjectPtr<UStateTreeTaskBlueprintBase>& Task : InstanceData.Tasks) Task->ExitState(*this, Transition);
    return Status;
}

bool FStateTreeExecutionContext::CollectExternalData()
{
    ExternalDataViews.Init(nullptr, StateTree->ExternalDataDescs.Num());
    if (!CollectExternalDataCallback) return StateTree->ExternalDataDescs.IsEmpty();
    return CollectExternalDataCallback(*this, StateTree, StateTree->ExternalDataDescs, ExternalDataViews);
}

UObject* FStateTreeExecutionContext::GetExternalData(UClass* Class) const
{
    for (int32 Index = 0; Index < ExternalDataViews.Num(); ++Index)
    {
        if (StateTree->ExternalDataDescs[Index].Struct == Class) return ExternalDataViews[Index];
    }
    return nullptr;
}
