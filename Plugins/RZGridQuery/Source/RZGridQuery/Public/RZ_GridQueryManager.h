#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Math/Box.h"
#include "RZ_GridQueryTypes.h"
#include "UObject/Object.h"

// Registers boxes ("instances") in the grid of its tag on behalf of one owner object. The
// manager's operations change the grid of the subsystem that is its outer, never the manager.
class URZ_GridQueryManager : public UObject
{
    DECLARE_CLASS(URZ_GridQueryManager, UObject)

public:
    URZ_GridQueryManager() = default;

    // Stores a box for the owner's instance; the stored item, or the empty item when the box is
    // invalid or wider than any level of the grid.
    FRZ_GridQueryItem AddInstance(const FBox& InBounds, int32 InstanceIndex) const;
    // Removes this manager's item of InstanceId from the cell that InBounds maps to (pass the box
    // that was registered: with another box the item is missed and stays).
    void RemoveInstance(const FBox& InBounds, int32 InstanceId) const;
    // Removes OldItem from the cell of OldBounds and adds NewItem at the cell of NewBounds, without
    // a size check (a box too wide for every level goes to the overflow list). Always true.
    bool Move(const FRZ_GridQueryItem& OldItem, const FRZ_GridQueryItem& NewItem, const FBox& OldBounds, const FBox& NewBounds) const;
    // The class is usable, the owner is alive and of that class (or derives from it).
    bool IsOfType(UClass* InObject) const;

    int32 GetManagerID() const { return ManagerID; }
    UObject* GetOwner() const { return Owner.Get(); }
    const FGameplayTag& GetGridTag() const { return GridTag; }

    TObjectPtr<UObject> Owner;
    int32 ManagerID = 0;
    FGameplayTag GridTag;

private:
    class URZ_GridQuerySubsystem* GetSubsystem() const;
};
