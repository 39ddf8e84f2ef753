#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ObjectPtr.h"

class URZ_MapManager;

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnTopMapChanged, URZ_MapManager* /*NewTopMap*/);
DECLARE_DYNAMIC_DELEGATE_OneParam(RZ_OnTopMapChangedDynamic, URZ_MapManager*, NewTopMap);

// The maps someone looks at, as a stack local to this machine: the last one pushed is the map in
// use. Listeners hear when the top changes.
class URZ_MapUserComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_MapUserComponent, UActorComponent)

public:
    URZ_MapUserComponent();

    // Pushes Manager (again, when it is on the stack already).
    void AddMapToStack(URZ_MapManager* Manager);
    // Removes every occurrence of Manager.
    void RemoveMapFromStack(URZ_MapManager* Manager);
    URZ_MapManager* GetTopMap() const;
    int32 GetStackSize() const { return MapStack.Num(); }
    bool IsMapOnStack(URZ_MapManager* Manager) const;
    // Weak: a binding ends with its object. Unresolvable delegates are not bound.
    void AddOnTopMapChangedDynamic(const RZ_OnTopMapChangedDynamic& Delegate);

    // Null when the stack became empty.
    FRZ_OnTopMapChanged OnTopMapChanged;

    // Bottom first, top last.
    TArray<TObjectPtr<URZ_MapManager>> MapStack;

private:
    void AnnounceIfChanged(const URZ_MapManager* PreviousTop);
};
