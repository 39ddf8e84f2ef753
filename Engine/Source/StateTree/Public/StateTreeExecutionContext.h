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
    // Every required context data view is set.
    bool AreContextDataViewsValid() const;

    void SetCollectExternalDataCallback(FCollectExternalDataCallback Callback) { CollectExternalDataCallback = MoveTemp(Callback); }
    // Resolves the tree's external data through the callback; false without one or when it fails.
    bool CollectExternalData();
    const TArray<UObject*>& GetExternalDataViews() const { return ExternalDataViews; }
    UObject* GetExternalData(UClass* Class) const;

    const TArray<FStateTreeEvent>& GetEventsToProcess() const { return Events; }
    void SetEventsToProcess(TArray<FStateTreeEvent> InEvents) { Events = MoveTemp(InEvents); }

private:
    UObject* Owner = nullptr;
    const UStateTree* StateTree = nullptr;
    TMap<FName, UObject*> ContextData;
    TArray<UObject*> ExternalDataViews;
    TArray<FStateTreeEvent> Events;
    FCollectExternalDataCallback CollectExternalDataCallback;
};
