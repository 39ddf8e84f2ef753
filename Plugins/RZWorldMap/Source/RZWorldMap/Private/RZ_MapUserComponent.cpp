/*
 * Keeps a stack of map managers whose last entry is the current map. Adding and removing both note
 * the top first, edit the stack, and let AnnounceIfChanged notify listeners only if the top is now
 * a different map. The stack is neither replicated nor saved.
 */
#include "RZ_MapUserComponent.h"

#include "RZ_MapManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MapUserComponent)
    .Property("MapStack", &ThisClass::MapStack, CPF_Transient)
    .Function("AddMapToStack", &ThisClass::AddMapToStack, FUNC_BlueprintCallable, {"Manager"})
    .Function("RemoveMapFromStack", &ThisClass::RemoveMapFromStack, FUNC_BlueprintCallable, {"Manager"})
    .Function("GetTopMap", &ThisClass::GetTopMap, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetStackSize", &ThisClass::GetStackSize, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsMapOnStack", &ThisClass::IsMapOnStack, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Manager"})
    .Function("AddOnTopMapChangedDynamic", &ThisClass::AddOnTopMapChangedDynamic, FUNC_BlueprintCallable, {"Delegate"});

URZ_MapUserComponent::URZ_MapUserComponent()
{
    SetIsReplicatedByDefault(false);
    PrimaryComponentTick.bCanEverTick = false;
}

// The same map may be stacked more than once. Adding the map that is already on top lengthens the
// stack but announces nothing.
void URZ_MapUserComponent::AddMapToStack(URZ_MapManager* Manager)
{
    if (!IsValid(Manager)) return;
    const URZ_MapManager* PreviousTop = GetTopMap();
    MapStack.Add(Manager);
    AnnounceIfChanged(PreviousTop);
}

void URZ_MapUserComponent::RemoveMapFromStack(URZ_MapManager* Manager)
{
    if (!IsValid(Manager)) return;
    const URZ_MapManager* PreviousTop = GetTopMap();
    // Removes every occurrence: with A, B, A, removing A leaves B, which is announced as the new
    // top. Removing B instead leaves A on top and stays silent.
    MapStack.RemoveAll([Manager](const TObjectPtr<URZ_MapManager>& Entry) { return Entry.Get() == Manager; });
    AnnounceIfChanged(PreviousTop);
}

URZ_MapManager* URZ_MapUserComponent::GetTopMap() const
{
    // Last must not be called on an empty array, so an empty stack gives null.
    return MapStack.IsEmpty() ? nullptr : MapStack.Last().Get();
}

bool URZ_MapUserComponent::IsMapOnStack(URZ_MapManager* Manager) const
{
    if (!Manager) return false;
    return MapStack.ContainsByPredicate([Manager](const TObjectPtr<URZ_MapManager>& Entry) { return Entry.Get() == Manager; });
}

void URZ_MapUserComponent::AddOnTopMapChangedDynamic(const RZ_OnTopMapChangedDynamic& Delegate)
{
    UObject* Target = Delegate.GetUObject();
    if (!Delegate.IsBound() || !IsValid(Target)) return;
    // No handle is returned; the binding ends with the life of Target.
    OnTopMapChanged.AddWeakLambda(Target, [Delegate](URZ_MapManager* NewTopMap) { Delegate.ExecuteIfBound(NewTopMap); });
}

// Listeners must accept null, which is sent when the last map leaves the stack.
void URZ_MapUserComponent::AnnounceIfChanged(const URZ_MapManager* PreviousTop)
{
    URZ_MapManager* NewTop = GetTopMap();
    if (NewTop != PreviousTop) OnTopMapChanged.Broadcast(NewTop);
}
