#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Engine/DataAsset.h"
#include "Inventory/RZ_InventoryTypes.h"
#include "Misc/Optional.h"
#include "RZ_CallbackSubsystem.h"
#include "Templates/Function.h"
#include "UObject/DynamicDelegates.h"

class ACharacter;
class APlayerController;
class APlayerState;

// How an inventory reaches its player's visible UI tags. The UI visibility component lives in a
// module above this one, so the game binds these; unbound, the inventory reveals nothing.
struct FRZ_InventoryUIVisibilityHooks
{
    // The player state's UI visibility component, or null when it has none.
    TFunction<UActorComponent*(APlayerState*)> FindComponent;
    TFunction<bool(UActorComponent*, FGameplayTag)> HasVisibleTag;
    TFunction<void(UActorComponent*, FGameplayTag)> AddVisibleTag;

    bool IsBound() const { return FindComponent && HasVisibleTag && AddVisibleTag; }
};

// The payload of "Triggers.Gather": the definition a player's character put into its inventory.
struct FTriggerPayload_Gather : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FTriggerPayload_Gather)

    TSubclassOf<URZ_InventoryItemDefinition> GatheredItem;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRZ_OnInventoryIndicesModified, URZ_InventoryComponent*, InventoryComponent, const TArray<int32>&, ModifiedIndices);

// A rectangular grid of cells holding items. An item covers the rectangle of its definition's
// footprint from its top-left cell; a cell holds at most one stack. Every change is made on the
// server and reaches clients as changed cells of the replicated list.
//
// Nothing is created or destroyed by moving items around: adds report what they took, moves and
// transfers take from their source exactly what the target took, and item instances (with their
// stat tag stacks) travel with the items.
class URZ_InventoryComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_InventoryComponent, UActorComponent)

public:
    URZ_InventoryComponent();

    void BeginPlay() override;

    // --- Adding and changing stacks -------------------------------------------------------

    // Adds the whole count of a definition, merging into a stack where the whole of a stack's
    // share fits and starting further stacks as needed. All or nothing: false changes nothing.
    virtual bool AddItemDefinition(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 StackCount);
    // Adds as much of the count as fits (in stacks, as AddItemDefinition) and answers how much.
    virtual int32 AddItemDefinitionUpTo(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 StackCount);
    // As AddItemDefinition, placing the given instance (or a copy for this owner, stats included)
    // where a new stack is needed.
    bool AddItemInstance(URZ_InventoryItemInstance* ItemInstance, int32 StackCountToAdd);
    int32 AddItemInstanceUpTo(URZ_InventoryItemInstance* ItemInstance, int32 StackCountToAdd);
    // Adds many; what did not fit stays in the map.
    void AddItemsToInventory(TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32>& ItemsToAdd);
    // Places an entry's instance and count with Index as top-left, replacing the stack there.
    void AddEntryToIndex(int32 Index, const FRZ_InventoryEntry& Entry);
    TOptional<FRZ_InventoryEntry> AddToExistingStack(int32 TopLeftIndex, int32 StackCount);
    TOptional<FRZ_InventoryEntry> RemoveFromExistingStack(int32 TopLeftIndex, int32 StackCountToRemove);
    bool RemoveItemByIndex(int32 Index, int32 StackCountToRemove);
    bool RemoveItemByInstance(URZ_InventoryItemInstance* Instance, int32 StackCountToRemove);
    // Answers how many were removed.
    int32 RemoveItemDefinition(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 ItemCountToRemove);
    void RemoveItemsFromInventory(TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32>& ItemsToRemove);
    void RemoveAllItemsFromInventory();
    // Resizes the grid. Items are moved into the new grid in their order; a size they do not all
    // fit into (or a negative one) is refused with false and nothing changes.
    bool SetInventorySize(FIntPoint Size);

    // --- Server calls ---------------------------------------------------------------------
    // A call that arrives from a client's connection is checked: every inventory it names must be
    // one that player may use (its own pawn, controller or player state, an actor it owns, or a
    // container opened for it within ContainerUseRange); indices and counts are checked against
    // what is there. A refused call changes nothing.

    void SortInventoryByItemSize(bool BiggestFirst);
    void Server_TransferAllItems(const TArray<URZ_InventoryComponent*>& Targets);
    void Server_TransferExistingStacksOnly(URZ_InventoryComponent* Target);
    void Server_TransferItemByIndex(const TArray<URZ_InventoryComponent*>& Targets, int32 SourceSlotIndex);
    void Server_TryTransferItemToInventory(URZ_InventoryComponent* FromInventory, URZ_InventoryComponent* ToInventory,
                                           TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 Count);

    virtual void SortInventoryByItemSize_Implementation(bool BiggestFirst);
    virtual void Server_TransferExistingStacksOnly_Implementation(URZ_InventoryComponent* Target);
    virtual void Server_TransferItemByIndex_Implementation(const TArray<URZ_InventoryComponent*>& Targets, int32 SourceSlotIndex);
    virtual void Server_TransferAllItems_Implementation(const TArray<URZ_InventoryComponent*>& Targets);
    virtual void Server_TryTransferItemToInventory_Implementation(URZ_InventoryComponent* FromInventory, URZ_InventoryComponent* ToInventory,
                                                                  TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 Count);

    // Reveals the HUD's inventory and crafting shortcuts on the owning client (unreliable).
    void ClientTryAddInventoryShortcut();
    virtual void ClientTryAddInventoryShortcut_Implementation();
    static FRZ_InventoryUIVisibilityHooks& UIVisibilityHooks();

    // --- Access ---------------------------------------------------------------------------

    // The remote player whose connection sent the server call this component is running, or
    // null when the call is the server's own.
    APlayerController* GetRemoteRequester() const;
    // Whether the player may use this inventory (null: the server itself, always).
    bool CanBeUsedBy(const APlayerController* Player) const;
    // Containers: the server opens one for a player (and closes it again).
    void OpenForPlayer(APlayerController* Player);
    void CloseForPlayer(APlayerController* Player);

    // --- Cell queries ---------------------------------------------------------------------

    const TArray<FRZ_InventoryEntry>& GetAllEntries() const { return InventoryList.Entries; }
    FRZ_InventoryEntry GetEntryByIndex(int32 Index) const;
    FRZ_InventoryEntry GetIndex(int32 Index) const { return GetEntryByIndex(Index); }
    void GetItems(TArray<FRZ_PopulatedInventorySlot>& ItemsToSlot) const;
    int32 GetCellCount() const { return InventorySize.X * InventorySize.Y; }
    TOptional<int32> GetSlotPositionIndexIfInBounds(FIntPoint SlotPosition) const;
    bool IsSlotPositionOutOfBounds(FIntPoint SlotPosition) const;
    bool IsOutOfBounds(int32 StartIndex, FIntPoint Size) const;
    bool IsAreaEmpty(int32 StartIndex, FIntPoint Size) const;
    bool TryGetInBoundsItemSlotIndexes(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, TArray<int32>& Slots, int32 TopLeftIndex) const;
    virtual FIntPoint GetSlotSize(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const;
    FIntPoint GetEntrySlotSize(const FRZ_InventoryEntry& ItemEntry) const;
    virtual int32 GetMaxStackSize(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const;
    virtual int32 GetEntryMaxStackSize(const FRZ_InventoryEntry& ItemEntry) const;
    virtual bool IsTypeEverAllowed(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const;
    virtual bool IsTypeEverAllowedAtInventoryIndex(int32 StartIndex, TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const;
    virtual int32 FindStartIndex(TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd) const;
    virtual int32 FindStartIndexToMergeWith(TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd) const;
    virtual int32 FindStartIndexForFreeSlot(TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd) const;

    // --- Counting, capacity and weight ----------------------------------------------------

    TArray<URZ_InventoryItemInstance*> GetAllItems() const;
    TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32> FindItemsWithTag(const FGameplayTagContainer& InTagContainer) const;
    int32 GetItemCount() const;
    int32 GetItemCountByDefinition(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const;
    int32 GetItemCountById(const FPrimaryAssetId& ItemId) const;
    int32 GetItemCountByInstance(const URZ_InventoryItemInstance* Instance) const;
    int32 GetItemCountByTags(const FGameplayTagContainer& InTags) const;
    bool HasItem(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 ItemCount) const;
    bool HasItems(const TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32>& ItemsToCheck) const;
    bool HasItemWithTag(const FGameplayTagContainer& InTagContainer) const { return GetItemCountByTags(InTagContainer) > 0; }
    bool IsEmpty() const;
    bool IsFull() const;
    bool HasFreeGridCell() const;
    bool HasPartialStackCapacity() const;
    int32 GetAvailableCapacityInExistingStacks(TSubclassOf<URZ_InventoryItemDefinition> InItemDefinitionType) const;
    int32 GetNewStackCapacity(TSubclassOf<URZ_InventoryItemDefinition> InItemDefinitionType) const;
    int32 GetAvailableCapacityForItemDefinition(TSubclassOf<URZ_InventoryItemDefinition> InItemDefinitionType) const;
    int32 GetTotalWeight() const;
    int32 GetTotalWeightIfItemAdded(TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd) const;
    int32 GetNumberOfOccupiedCells_SLOW() const;
    float GetOccupiedCellsPercentage_SLOW() const;

    // After the saved properties were applied: registers the loaded instances for replication,
    // clears cells whose count ran out and tells listeners that every cell changed.
    void URZ_InventoryComponent_OnLoadedFromSave();

    // The replicated cells (for the save and the replication tests).
    const FRZ_InventoryList& GetInventoryList() const { return InventoryList; }

    FIntPoint InventorySize = FIntPoint(5, 5);
    TArray<FRZ_DefaultInventoryItem> DefaultItems;
    bool bOverrideSlotSize = false;
    FIntPoint SlotSizeOverride = FIntPoint(0, 0);
    bool bOverrideMaxStackSize = false;
    int32 MaxStackSizeOverride = 0;
    FRZ_OnInventoryIndicesModified OnIndicesModified;
    FRZ_InventoryList InventoryList;
    bool OnlyReplicateToOwner = false;
    // How far (in world units) a player's pawn may be from a container opened for it.
    float ContainerUseRange = 500.0f;

    // The top-left cell of the item covering Index (Index itself when it has none).
    int32 ResolveTopLeft(int32 Index) const;
    // Moves up to Count of the item at TopLeft into Target (the instance when the whole stack goes, a
    // copy with its stats otherwise); the source loses exactly what the target took, which is answered.
    int32 MoveItemTo(int32 TopLeft, int32 Count, URZ_InventoryComponent& Target);
    // The remote player whose connection sent the server call a component of its actor is running.
    static APlayerController* GetRemoteRequesterOf(const UActorComponent* Component);

protected:
    // What a cell holds, as the scans read it, taken from the cell itself each time: an instance
    // freed and another made at its address, or an instance marked as garbage, is never read stale.
    struct FCellView
    {
        const URZ_InventoryItemInstance* Instance = nullptr;
        int32 Count = 0;
        UClass* Definition = nullptr;
        bool bValid = false;
        bool IsOccupied() const { return bValid && Count >= 1; }
    };
    FCellView CellAt(int32 Index) const;
    // Tells the quests that the owning player character gathered items of a definition, and
    // reveals the HUD's inventory and crafting shortcuts to that player.
    void NotifyGathered(TSubclassOf<URZ_InventoryItemDefinition> Definition);
    void RevealShortcuts(const ACharacter& Character, APlayerState& PlayerState);
    // The UI visibility component of the owning character's player state, or null.
    UActorComponent* FindOwnersUIVisibility() const;

    // Writes instance I with count k over footprint Size from top-left t (k < 1 or no instance: clears).
    void WriteItem(URZ_InventoryItemInstance* Instance, int32 Count, FIntPoint Size, int32 TopLeft);
    // An instance for this list: Instance when its outer is the owner, otherwise a copy with its stats.
    URZ_InventoryItemInstance* GetOrCopyInstanceForList(URZ_InventoryItemInstance* Instance);
    URZ_InventoryItemInstance* CreateInstance(TSubclassOf<URZ_InventoryItemDefinition> Definition);
    void RegisterInstance(URZ_InventoryItemInstance* Instance);
    // Clears a cell's fields (slot tags and a tagged cell's top-left index stay).
    static void ClearCell(FRZ_InventoryEntry& Entry);
    // Cells exist here: not a class default object, archetype or network client.
    bool OwnsCells() const;
    // No cell of this inventory holds the instance any more: it stops replicating through it.
    void ReleaseIfUnused(URZ_InventoryItemInstance* Instance);
    bool IsHeldHere(const URZ_InventoryItemInstance* Instance) const;
    // Sets the number of cells (new cells are empty); items are not moved.
    void ResizeCells(FIntPoint Size);

    // One add the adds made, undone when an all-or-nothing add does not fit.
    struct FAddStep
    {
        int32 TopLeft = INDEX_NONE;
        int32 Count = 0;
    };
    int32 AddUpTo(TSubclassOf<URZ_InventoryItemDefinition> Definition, URZ_InventoryItemInstance* Instance, int32 Count, TArray<FAddStep>* Steps);
    void UndoAdds(const TArray<FAddStep>& Steps);
    // The first top-left cell of a stack of Definition below its maximum, or -1.
    int32 FindStackWithRoom(TSubclassOf<URZ_InventoryItemDefinition> Definition) const;
    // Every requested inventory may be used by the remote requester (when there is one).
    bool RequesterMayUse(std::initializer_list<const URZ_InventoryComponent*> Inventories) const;
    bool RequesterMayUseAll(const TArray<URZ_InventoryComponent*>& Inventories) const;

    // Walks an area of Size from Start: position visitor (every position) or cell visitor (cells inside).
    void VisitArea(int32 Start, FIntPoint Size, TFunctionRef<bool(FIntPoint, bool bInside)> Visitor) const;
    void VisitCells(int32 Start, FIntPoint Size, TFunctionRef<bool(int32, const FRZ_InventoryEntry&)> Visitor) const;
    // Each occupied item once, at its first cell in index order.
    void VisitItems(TFunctionRef<bool(const FRZ_InventoryEntry&, int32)> Visitor) const;

private:
    friend struct FRZ_InventoryList;

    // Where the searches of the adds begin, so that an add costs the cells it looks at rather than a
    // walk from the first cell. The index only lets the searches skip cells their walk would pass
    // over; every cell it offers is checked as the walk checks it, so the answers are the walk's.
    // It follows the cells through this component's own writes and is rebuilt from the cells when
    // they may have changed otherwise: the list's replication key moved past what it saw (a writer
    // that marks what it changed, as every writer of a replicated list does), the number of cells,
    // their storage or the grid's size changed, an object was marked as garbage or had the mark
    // cleared, a collection ran, or an item instance was given another definition (SetItemDefinition);
    // and when cells arrive from the server or from a save.
    struct FCellIndex
    {
        struct FStamp
        {
            int32 ArrayKey = 0;
            int32 NumCells = -1;
            const void* Cells = nullptr;
            FIntPoint GridSize = FIntPoint(0, 0);
            uint64 GarbageMarks = 0;
            int32 Collections = 0;
            uint64 DefinitionChanges = 0;
            bool operator==(const FStamp&) const = default;
        };
        // No top-left cell before From has a free area of Size.
        struct FFreeFrom
        {
            FIntPoint Size;
            int32 From = 0;
        };
        // The cells holding a stack of one definition below MaxStack: each such cell's count, and
        // above them the least count of each run of cells, so that the first cell at or after a
        // place whose count is at most a limit is found without walking the cells between.
        struct FRoom
        {
            int32 MaxStack = 0;
            int32 Leaves = 0;
            TArray<int32> Least;
            void Reset(int32 NumCells, int32 InMaxStack);
            // Count: the cell's count, or -1 when the room does not list it.
            void Set(int32 Index, int32 Count);
            // The first listed cell at or after From whose count is at most Limit, or -1.
            int32 FindFirst(int32 From, int32 Limit) const;
        };
        bool bBuilt = false;
        FStamp Seen;
        TArray<FFreeFrom> FreeFrom;
        TMap<UClass*, FRoom> Rooms;
        // The definition whose room lists each cell, or null.
        TArray<UClass*> ListedIn;
        // How many cells hold each instance (null for the cells holding none), and the instance each
        // cell was counted under; counted from every cell when first asked for.
        bool bHoldersCounted = false;
        TMap<const URZ_InventoryItemInstance*, int32> Holders;
        TArray<const URZ_InventoryItemInstance*> CountedAt;
    };
    FCellIndex::FStamp CellIndexStamp() const;
    // Rebuilds the index when the cells may have changed behind it.
    void EnsureCellIndex() const;
    // Where the cells arrive from elsewhere (a client's copy) the index is never taken as in step.
    bool IsCellIndexInStep() const { return CellIndex.bBuilt && CellIndex.Seen == CellIndexStamp() && OwnsCells(); }
    // The room of a definition, rebuilt when its maximum stack changed since it was listed.
    const FCellIndex::FRoom& RoomOf(UClass* Definition, int32 MaxStack) const;
    // Lists one cell as it now is (after a write of this component).
    void IndexCell(int32 Index) const;
    // Counts a cell under the instance it holds now, in place of the one it was counted under.
    void CountHolder(int32 Index) const;
    void DropCellIndex() const { CellIndex.bBuilt = false; }
    // One cell as each search's walk checks it.
    bool IsMergeTarget(int32 Index, TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd, int32 MaxStack) const;
    bool IsFreeAreaAt(int32 Index, FIntPoint Size) const;
    bool IsStackWithRoom(int32 Index, TSubclassOf<URZ_InventoryItemDefinition> Definition) const;
    mutable FCellIndex CellIndex;

    struct FPlacement
    {
        URZ_InventoryItemInstance* Instance = nullptr;
        int32 Count = 0;
        FIntPoint Size;
        int32 TopLeft = INDEX_NONE;
    };
    // Where the listed items go, in their order, in a grid of GridSize (merging whole stacks of one
    // definition when bMerge); false when one finds no place.
    bool PlanPlacement(const TArray<FRZ_PopulatedInventorySlot>& Items, FIntPoint GridSize, bool bMerge, TArray<FPlacement>& Out) const;
    // Clears every cell, resizes to GridSize and writes the planned items.
    void ApplyPlacement(const TArray<FRZ_PopulatedInventorySlot>& Items, FIntPoint GridSize, const TArray<FPlacement>& Plan);
    TArray<TWeakObjectPtr<APlayerController>> OpenedFor;
};
