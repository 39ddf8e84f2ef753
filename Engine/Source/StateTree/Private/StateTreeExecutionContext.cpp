#include "StateTreeExecutionContext.h"

#include "Engine/World.h"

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

bool FStateTreeExecutionContext::AreContextDataViewsValid() const
{
    const UStateTreeSchema* Schema = StateTree->GetSchema();
    if (!Schema) return false;
    for (const FStateTreeExternalDataDesc& Desc : Schema->GetContextDataDescs())
    {
        if (Desc.Requirement == EStateTreeDataRequirement::Required && !::IsValid(GetContextDataByName(Desc.Name))) return false;
    }
    return true;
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
