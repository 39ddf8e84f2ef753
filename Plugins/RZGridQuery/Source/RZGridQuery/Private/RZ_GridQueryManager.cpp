/*
 * Gives one owner object a handle for putting its instances into a tagged grid. The manager
 * supplies its own ID and grid tag, and the subsystem that created it does the storage. Callers
 * must keep the bounds they last registered, since removing and moving find the old cell from
 * them.
 */
#include "RZ_GridQueryManager.h"

#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZGridQueryLog.h"
#include "RZ_GridQuerySubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_GridQueryManager)
    .Property("Owner", &ThisClass::Owner)
    .Property("ManagerID", &ThisClass::ManagerID)
    .Property("GridTag", &ThisClass::GridTag)
    .Function("AddInstance", &ThisClass::AddInstance, FUNC_BlueprintCallable | FUNC_Const, {"InBounds", "InstanceIndex"})
    .Function("RemoveInstance", &ThisClass::RemoveInstance, FUNC_BlueprintCallable | FUNC_Const, {"InBounds", "InstanceId"})
    .Function("Move", &ThisClass::Move, FUNC_BlueprintCallable | FUNC_Const, {"OldItem", "NewItem", "OldBounds", "NewBounds"})
    .Function("IsOfType", &ThisClass::IsOfType, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"InObject"})
    .Function("GetManagerID", &ThisClass::GetManagerID, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {})
    .Function("GetOwner", &ThisClass::GetOwner, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {});

URZ_GridQuerySubsystem* URZ_GridQueryManager::GetSubsystem() const
{
    // Works because AddNewManager creates the manager with the subsystem as its outer; with any
    // other outer this is null and adding or removing does nothing.
    return Cast<URZ_GridQuerySubsystem>(GetOuter());
}

// On failure the result is a default item, not one carrying this manager's ID. On success it is a
// copy of what was stored.
FRZ_GridQueryItem URZ_GridQueryManager::AddInstance(const FBox& InBounds, int32 InstanceIndex) const
{
    if (!InBounds.IsValid)
    {
        UE_LOG(LogRZGridQuery, Warning, TEXT("URZ_GridQueryManager::AddInstance - Invalid bounds provided"));
        return FRZ_GridQueryItem();
    }
    URZ_GridQuerySubsystem* Subsystem = GetSubsystem();
    if (!Subsystem) return FRZ_GridQueryItem();
    FRZ_GridQueryItem Item;
    const UObject* OwnerObject = Owner.Get();
    // The class is recorded at the time of adding, so class filters can work on items without
    // resolving the manager.
    Item.ClassType = OwnerObject ? OwnerObject->GetClass() : nullptr;
    Item.BoundingBox = InBounds;
    Item.ManagerID = ManagerID;
    Item.InstanceIndex = InstanceIndex;
    if (!Subsystem->AddInstance(GridTag, Item))
    {
        UE_LOG(LogRZGridQuery, Warning,
               TEXT("URZ_GridQueryManager::AddInstance - Failed to add instance to grid query subsystem. ManagerID: %d, InstanceIndex: %d"),
               ManagerID, InstanceIndex);
        return FRZ_GridQueryItem();
    }
    return Item;
}

void URZ_GridQueryManager::RemoveInstance(const FBox& InBounds, int32 InstanceId) const
{
    URZ_GridQuerySubsystem* Subsystem = GetSubsystem();
    if (!Subsystem) return;
    // The two IDs suffice, because the grid compares nothing else; InBounds only serves to locate
    // the cell.
    FRZ_GridQueryItem Item;
    Item.ManagerID = ManagerID;
    Item.InstanceIndex = InstanceId;
    Subsystem->RemoveInstance(GridTag, Item, InBounds);
}

bool URZ_GridQueryManager::Move(const FRZ_GridQueryItem& OldItem, const FRZ_GridQueryItem& NewItem, const FBox& OldBounds,
                                const FBox& NewBounds) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQueryManager::Move");
    // Both steps use this manager's GridTag, so a move cannot carry an instance into another tag's
    // grid.
    if (URZ_GridQuerySubsystem* Subsystem = GetSubsystem()) Subsystem->Move(GridTag, OldItem, NewItem, OldBounds, NewBounds);
    return true;
}

bool URZ_GridQueryManager::IsOfType(UClass* InObject) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQueryManager::IsOfType");
    const UObject* OwnerObject = Owner.Get();
    // Subclasses count as a match. A missing owner or a null class gives false.
    return IsValid(InObject) && IsValid(OwnerObject) && OwnerObject->GetClass()->IsChildOf(InObject);
}
