// Counting, capacity, weight, sorting and transfers of the inventory component.

#include "Inventory/RZ_InventoryComponent.h"
#include "GameFramework/Actor.h"
#include "Inventory/RZ_InventoryFunctionLibrary.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "UObject/ReflectedCall.h"

#include <algorithm>

namespace
{
// Gives null for an empty cell and for a dying instance, so callers can compare classes without
// checking the instance first.
UClass* EntryDefinition(const FRZ_InventoryEntry& Entry)
{
    return IsValid(Entry.Instance.Get()) ? Entry.Instance->ItemDefinition.Get() : nullptr;
}

int32 WeightOf(UClass* Definition)
{
    return URZ_InventoryFunctionLibrary::GetItemDefinitionWeight(Definition);
}

// Asks the default object, which may run a script event on each call. An unusable class gives an
// empty id.
FPrimaryAssetId IdOf(const UClass* Definition)
{
    const URZ_InventoryItemDefinition* Defaults = URZ_InventoryItemDefinition::GetDefaults(Definition);
    return Defaults ? Defaults->GetPrimaryAssetId() : FPrimaryAssetId();
}
}

TArray<URZ_InventoryItemInstance*> URZ_InventoryComponent::GetAllItems() const
{
    TArray<URZ_InventoryItemInstance*> Out;
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32) {
        Out.Add(Entry.Instance.Get());
        return true;
    });
    return Out;
}

TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32> URZ_InventoryComponent::FindItemsWithTag(const FGameplayTagContainer& InTagContainer) const
{
    TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32> Out;
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32) {
        // A key seen for the first time starts at 0, so stacks of 5 and 3 of the same class end up
        // as one pair with 8. The instance is used unchecked here, which relies on VisitItems
        // passing only entries that hold one.
        if (Entry.Instance->HasAnyItemTag(InTagContainer)) Out.FindOrAdd(TSubclassOf<URZ_InventoryItemDefinition>(EntryDefinition(Entry))) += Entry.StackCount;
        return true;
    });
    return Out;
}

int32 URZ_InventoryComponent::GetItemCount() const
{
    int32 Sum = 0;
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32) {
        Sum += Entry.StackCount;
        return true;
    });
    return Sum;
}

int32 URZ_InventoryComponent::GetItemCountById(const FPrimaryAssetId& ItemId) const
{
    // IdOf returns an empty id for an entry without a usable definition; without this test an
    // empty ItemId would match such entries.
    if (!ItemId.IsValid()) return 0;
    int32 Sum = 0;
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32) {
        // Matches by id, not by class: if script gives two definitions the same id, their stacks
        // are counted together.
        if (IdOf(EntryDefinition(Entry)) == ItemId) Sum += Entry.StackCount;
        return true;
    });
    return Sum;
}

int32 URZ_InventoryComponent::GetItemCountByDefinition(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const
{
    // Counts through the id as well, so it includes items of another class that reports the same
    // id.
    return URZ_InventoryItemDefinition::IsValidDefinition(ItemDefinition.Get()) ? GetItemCountById(IdOf(ItemDefinition.Get())) : 0;
}

int32 URZ_InventoryComponent::GetItemCountByInstance(const URZ_InventoryItemInstance* Instance) const
{
    int32 Sum = 0;
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32) {
        if (Entry.Instance.Get() == Instance) Sum += Entry.StackCount;
        return true;
    });
    return Sum;
}

int32 URZ_InventoryComponent::GetItemCountByTags(const FGameplayTagContainer& InTags) const
{
    int32 Sum = 0;
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32) {
        if (Entry.Instance->HasAnyItemTag(InTags)) Sum += Entry.StackCount;
        return true;
    });
    return Sum;
}

bool URZ_InventoryComponent::HasItem(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 ItemCount) const
{
    // An ItemCount of 0 or less is met by any definition, even an invalid one, because the count
    // is then 0.
    return GetItemCountByDefinition(ItemDefinition) >= ItemCount;
}

bool URZ_InventoryComponent::HasItems(const TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32>& ItemsToCheck) const
{
    // All pairs must be met, and the first shortfall ends the check. An empty map gives true.
    for (const auto& Pair : ItemsToCheck)
    {
        if (!HasItem(Pair.Key, Pair.Value)) return false;
    }
    return true;
}

bool URZ_InventoryComponent::IsEmpty() const
{
    for (const FRZ_InventoryEntry& Entry : InventoryList.Entries)
    {
        // Looks at the raw cells and at the count alone, without asking whether the instance is
        // still valid.
        if (Entry.StackCount > 0) return false;
    }
    return true;
}

bool URZ_InventoryComponent::HasPartialStackCapacity() const
{
    for (const FRZ_InventoryEntry& Entry : InventoryList.Entries)
    {
        // Says only that some stack has room, not which item type would fit; a stack of 7 with a
        // maximum of 10 is enough.
        if (Entry.IsOccupied() && Entry.StackCount < GetEntryMaxStackSize(Entry)) return true;
    }
    return false;
}

bool URZ_InventoryComponent::IsFull() const
{
    // Not being full is no promise that a given item fits: one free cell makes this false, yet a
    // 2x2 item still finds no place.
    return !HasPartialStackCapacity() && !HasFreeGridCell();
}

bool URZ_InventoryComponent::HasFreeGridCell() const
{
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    const int32 W = InventorySize.X;
    TArray<bool> Taken;
    // One flag per cell, because an item can cover several. The clamp keeps a negative cell count
    // from reaching the array.
    Taken.SetNumZeroed(std::max(0, GetCellCount()));
    int32 Marked = 0;
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32) {
        // An entry without a top-left cell has no place on the grid and covers nothing.
        if (Entry.TopLeftIndex == INDEX_NONE) return true;
        VisitArea(Entry.TopLeftIndex, GetEntrySlotSize(Entry), [&](FIntPoint P, bool bInside) {
            const int32 Index = P.X + P.Y * W;
            // The inside test is needed because the index is flat: in a grid 4 wide, the outside
            // point (4,0) would give index 4, which is cell (0,1). Testing Taken keeps a cell
            // covered twice from being counted twice.
            if (bInside && Taken.IsValidIndex(Index) && !Taken[Index])
            {
                Taken[Index] = true;
                ++Marked;
            }
            return true;
        });
        return true;
    });
    (void)Entries;
    // In a 4x3 grid, two separate 2x2 items mark 8 of 12 cells, so there is room. A grid without
    // cells gives 0 < 0 and so has no free cell.
    return Marked < Taken.Num();
}

int32 URZ_InventoryComponent::GetAvailableCapacityInExistingStacks(TSubclassOf<URZ_InventoryItemDefinition> InItemDefinitionType) const
{
    if (!URZ_InventoryItemDefinition::IsValidDefinition(InItemDefinitionType.Get())) return 0;
    const int32 Max = GetMaxStackSize(InItemDefinitionType);
    int32 Room = 0;
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32 Index) {
        // The class must match exactly; a subclass does not count. Stacks at or above Max are left
        // out, so they cannot lower the sum: with Max 10, stacks of 7 and 10 leave room for 3.
        if (EntryDefinition(Entry) == InItemDefinitionType.Get() && Entry.StackCount < Max && IsTypeEverAllowedAtInventoryIndex(Index, InItemDefinitionType))
        {
            Room += Max - Entry.StackCount;
        }
        return true;
    });
    return Room;
}

int32 URZ_InventoryComponent::GetNewStackCapacity(TSubclassOf<URZ_InventoryItemDefinition> InItemDefinitionType) const
{
    if (!URZ_InventoryItemDefinition::IsValidDefinition(InItemDefinitionType.Get()) || !IsTypeEverAllowed(InItemDefinitionType)) return 0;
    const FIntPoint Size = GetSlotSize(InItemDefinitionType);
    const int32 Max = GetMaxStackSize(InItemDefinitionType);
    const int32 W = InventorySize.X;
    const int32 H = InventorySize.Y;
    if (Size.X < 1 || Size.Y < 1 || W < 1 || H < 1) return 0;
    TArray<bool> Taken;
    Taken.SetNumZeroed(W * H);
    // Shared by the items already placed and by the trial placements below, so both block cells in
    // the same way.
    auto Mark = [&](int32 Start, FIntPoint Area) {
        VisitArea(Start, Area, [&](FIntPoint P, bool bInside) {
            if (bInside) Taken[P.X + P.Y * W] = true;
            return true;
        });
    };
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32) {
        if (Entry.TopLeftIndex != INDEX_NONE) Mark(Entry.TopLeftIndex, GetEntrySlotSize(Entry));
        return true;
    });
    int32 Count = 0;
    // Tries start cells row by row and takes each place that fits. The bounds keep the whole item
    // inside the grid, so the Taken lookups below need no range check.
    for (int32 Y = 0; Y + Size.Y <= H; ++Y)
    {
        for (int32 X = 0; X + Size.X <= W; ++X)
        {
            const int32 Start = X + Y * W;
            // Only the start cell is tested against the type rules here, not the other cells the
            // item would cover.
            if (!IsTypeEverAllowedAtInventoryIndex(Start, InItemDefinitionType)) continue;
            bool bFree = true;
            for (int32 R = 0; R < Size.Y && bFree; ++R)
            {
                for (int32 C = 0; C < Size.X && bFree; ++C) bFree = !Taken[(X + C) + (Y + R) * W];
            }
            if (!bFree) continue;
            // Reserves the place so that the next start cell cannot use it again. In an empty 5x2
            // grid a 2x1 item fits at x 0 and 2 in each row, which makes 4 places; with Max 10
            // that is room for 40.
            Mark(Start, Size);
            ++Count;
        }
    }
    // The size is used as given, without trying a rotated item, and places are taken first come,
    // first served, so another arrangement might hold more.
    return Count * Max;
}

int32 URZ_InventoryComponent::GetAvailableCapacityForItemDefinition(TSubclassOf<URZ_InventoryItemDefinition> InItemDefinitionType) const
{
    // The two parts do not overlap: one fills up stacks that exist, the other uses only cells that
    // no item covers.
    return GetAvailableCapacityInExistingStacks(InItemDefinitionType) + GetNewStackCapacity(InItemDefinitionType);
}

int32 URZ_InventoryComponent::GetTotalWeight() const
{
    int32 Sum = 0;
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32) {
        Sum += Entry.StackCount * WeightOf(EntryDefinition(Entry));
        return true;
    });
    return Sum;
}

int32 URZ_InventoryComponent::GetTotalWeightIfItemAdded(TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd) const
{
    // At most one full stack is considered: asking for 15 with a maximum of 10 is treated as 10.
    const int32 K = std::min(ItemStackToAdd, GetMaxStackSize(Item));
    // If no start cell is found the item would not be added, so the weight stays as it is.
    if (FindStartIndex(Item, K) == INDEX_NONE) return GetTotalWeight();
    const int32 Room = GetAvailableCapacityInExistingStacks(Item) + GetNewStackCapacity(Item);
    // Only units that find room add weight. With a current weight of 20, a unit weight of 3, K 10
    // and Room 6, the result is 20 + 3 * 6 = 38.
    return GetTotalWeight() + WeightOf(Item.Get()) * std::min(K, Room);
}

int32 URZ_InventoryComponent::GetNumberOfOccupiedCells_SLOW() const
{
    TArray<FRZ_PopulatedInventorySlot> Items;
    GetItems(Items);
    int32 Sum = 0;
    // Counts cells, not items: a 2x2 item listed with its four slots adds 4, whatever its stack
    // count.
    for (const FRZ_PopulatedInventorySlot& Item : Items) Sum += Item.SlotIndices.Num();
    return Sum;
}

float URZ_InventoryComponent::GetOccupiedCellsPercentage_SLOW() const
{
    const int32 Cells = GetCellCount();
    // A fraction, not a number out of 100: 6 of 24 cells give 0.25. A grid without cells gives 0
    // instead of dividing by zero.
    return Cells > 0 ? static_cast<float>(GetNumberOfOccupiedCells_SLOW()) / static_cast<float>(Cells) : 0.0f;
}

void URZ_InventoryComponent::URZ_InventoryComponent_OnLoadedFromSave()
{
    const AActor* Owner = GetOwner();
    // Only the authority repairs and re-registers the loaded cells; elsewhere the call does
    // nothing.
    if (!Owner || !Owner->HasAuthority()) return;
    InventoryList.OwnerComponent = this;
    // The cells came from the saved document, not through this component.
    DropCellIndex();
    TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    TArray<URZ_InventoryItemInstance*> Cleared;
    for (FRZ_InventoryEntry& Entry : Entries)
    {
        if (Entry.Instance.Get() && Entry.StackCount < 1)
        {
            // The pointer is noted before the cell is cleared. AddUnique keeps an instance found
            // in several such cells from being released more than once in the loop below.
            Cleared.AddUnique(Entry.Instance.Get());
            ClearCell(Entry);
            InventoryList.MarkItemDirty(Entry);
        }
    }
    // The loaded cells are new to the list: each gets its replication identity again, and the
    // instances they hold replicate through this component.
    for (FRZ_InventoryEntry& Entry : Entries)
    {
        InventoryList.MarkItemDirty(Entry);
        if (Entry.IsOccupied()) RegisterInstance(Entry.Instance.Get());
    }
    // Waits until the remaining occupied cells have been registered, as another cell may still
    // hold the same instance.
    for (URZ_InventoryItemInstance* Instance : Cleared) ReleaseIfUnused(Instance);
    // Instances the cells held before the load and hold no more stop replicating through this list.
    TArray<URZ_InventoryItemInstance*> Registered;
    // Collected into a separate array first, because releasing an instance can change the list
    // being walked here.
    for (const FReplicatedSubObjectInfo& Info : GetReplicatedSubObjects())
    {
        if (URZ_InventoryItemInstance* Instance = Cast<URZ_InventoryItemInstance>(Info.SubObject.Get())) Registered.Add(Instance);
    }
    for (URZ_InventoryItemInstance* Instance : Registered) ReleaseIfUnused(Instance);
    if (Entries.IsEmpty()) return;
    TArray<int32> All;
    for (int32 Index = 0; Index < Entries.Num(); ++Index) All.Add(Index);
    // Any cell may differ after a load, so all indices are reported, and only once the cells and
    // registrations are settled.
    OnIndicesModified.Broadcast(this, All);
}

// --- Sorting -------------------------------------------------------------------------------

void URZ_InventoryComponent::SortInventoryByItemSize(bool BiggestFirst)
{
    // Goes through the engine's event dispatch by name instead of calling the implementation
    // directly; the name must match the reflected function.
    ProcessEventWithArgs(this, TEXT("SortInventoryByItemSize"), BiggestFirst);
}

void URZ_InventoryComponent::SortInventoryByItemSize_Implementation(bool BiggestFirst)
{
    if (!RequesterMayUse({this})) return;
    // Sorting and planning work on this copy; the cells themselves are not touched until
    // ApplyPlacement.
    TArray<FRZ_PopulatedInventorySlot> Items;
    GetItems(Items);
    std::sort(Items.begin(), Items.end(), [&](const FRZ_PopulatedInventorySlot& A, const FRZ_PopulatedInventorySlot& B) {
        const FIntPoint SA = GetEntrySlotSize(A.Entry);
        const FIntPoint SB = GetEntrySlotSize(B.Entry);
        if (SA == SB) return A.Entry.StackCount > B.Entry.StackCount;
        const int32 AreaA = SA.X * SA.Y;
        const int32 AreaB = SB.X * SB.Y;
        return BiggestFirst ? AreaA > AreaB : AreaA < AreaB;
    });
    // The items keep their instances (and so their stat tag stacks); an order in which some item
    // finds no place leaves the inventory as it was.
    TArray<FPlacement> Plan;
    if (!PlanPlacement(Items, InventorySize, true, Plan)) return;
    ApplyPlacement(Items, InventorySize, Plan);
}

// --- Transfers -----------------------------------------------------------------------------

int32 URZ_InventoryComponent::MoveItemTo(int32 TopLeft, int32 Count, URZ_InventoryComponent& Target)
{
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    // Rejecting this component as target matters to the transfer calls, which may list the source
    // among their targets; it then simply moves 0.
    if (&Target == this || Target.IsGarbage() || !Entries.IsValidIndex(TopLeft) || !Entries[TopLeft].IsOccupied()) return 0;
    const FRZ_InventoryEntry& Entry = Entries[TopLeft];
    // Asking for 8 from a stack of 5 moves at most 5, and a negative Count becomes 0.
    const int32 N = std::clamp(Count, 0, Entry.StackCount);
    if (N < 1) return 0;
    URZ_InventoryItemInstance* Instance = Entry.Instance.Get();
    // Part of a stack moves as a copy (with the same stats), so no instance ends up in two stacks.
    URZ_InventoryItemInstance* Moving = N < Entry.StackCount ? Instance->CopyFor(Target.GetOwner()) : Instance;
    const int32 Added = Target.AddItemInstanceUpTo(Moving, N);
    // Removal follows the add and uses what the target really took: if 5 are offered and 3
    // accepted, 2 stay here. If nothing was accepted, the source is untouched.
    if (Added > 0) RemoveFromExistingStack(TopLeft, Added);
    return Added;
}

void URZ_InventoryComponent::Server_TransferAllItems(const TArray<URZ_InventoryComponent*>& Targets)
{
    // Event dispatch lets the engine send a function marked as a server call to the server rather
    // than run it locally.
    ProcessEventWithArgs(this, TEXT("Server_TransferAllItems"), Targets);
}

void URZ_InventoryComponent::Server_TransferAllItems_Implementation(const TArray<URZ_InventoryComponent*>& Targets)
{
    // Access is checked for the source and for the whole target list before anything moves, so a
    // refusal leaves no half-done transfer.
    if (!RequesterMayUse({this}) || !RequesterMayUseAll(Targets)) return;
    TArray<FRZ_PopulatedInventorySlot> Items;
    GetItems(Items);
    // Walks a copy of the item list, since moving stacks changes the cells. MoveItemTo looks at
    // the live cell again before it takes anything.
    for (const FRZ_PopulatedInventorySlot& Item : Items)
    {
        if (Item.SlotIndices.IsEmpty()) continue;
        const int32 TopLeft = Item.SlotIndices[0];
        int32 Left = Item.Entry.StackCount;
        for (URZ_InventoryComponent* Target : Targets)
        {
            // Targets are filled in list order and each is offered only the rest: from a stack of
            // 10, a first target that takes 6 leaves 4 for the next.
            if (!IsValid(Target) || Left < 1) continue;
            Left -= MoveItemTo(TopLeft, Left, *Target);
        }
    }
}

void URZ_InventoryComponent::Server_TransferItemByIndex(const TArray<URZ_InventoryComponent*>& Targets, int32 SourceSlotIndex)
{
    ProcessEventWithArgs(this, TEXT("Server_TransferItemByIndex"), Targets, SourceSlotIndex);
}

void URZ_InventoryComponent::Server_TransferItemByIndex_Implementation(const TArray<URZ_InventoryComponent*>& Targets, int32 SourceSlotIndex)
{
    if (!RequesterMayUse({this}) || !RequesterMayUseAll(Targets)) return;
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    if (!Entries.IsValidIndex(SourceSlotIndex) || !Entries[SourceSlotIndex].IsOccupied()) return;
    // The given slot may be any cell of a larger item, while MoveItemTo works from its top-left
    // cell.
    const int32 TopLeft = ResolveTopLeft(SourceSlotIndex);
    for (URZ_InventoryComponent* Target : Targets)
    {
        // Checked again for each target, because an earlier one may have taken the whole stack.
        if (!IsValid(Target) || !Entries.IsValidIndex(TopLeft) || !Entries[TopLeft].IsOccupied()) continue;
        // Reads the count afresh, so each target is offered what the ones before it left behind.
        MoveItemTo(TopLeft, Entries[TopLeft].StackCount, *Target);
    }
}

void URZ_InventoryComponent::Server_TransferExistingStacksOnly(URZ_InventoryComponent* Target)
{
    ProcessEventWithArgs(this, TEXT("Server_TransferExistingStacksOnly"), Target);
}

void URZ_InventoryComponent::Server_TransferExistingStacksOnly_Implementation(URZ_InventoryComponent* Target)
{
    if (!IsValid(Target) || Target == this || !RequesterMayUse({this, Target})) return;
    TArray<FRZ_PopulatedInventorySlot> Mine;
    TArray<FRZ_PopulatedInventorySlot> Theirs;
    GetItems(Mine);
    Target->GetItems(Theirs);
    for (const FRZ_PopulatedInventorySlot& Item : Mine)
    {
        // A maximum of 1 leaves no room in an existing stack, so such items are skipped early.
        if (Item.SlotIndices.IsEmpty() || GetEntryMaxStackSize(Item.Entry) == 1) continue;
        const UClass* Definition = EntryDefinition(Item.Entry);
        for (const FRZ_PopulatedInventorySlot& Other : Theirs)
        {
            if (EntryDefinition(Other.Entry) != Definition || Other.SlotIndices.IsEmpty()) continue;
            // The room is the target's: its stack takes no more than its own maximum.
            const FRZ_InventoryEntry Current = Target->GetEntryByIndex(Other.SlotIndices[0]);
            // Read anew rather than from the copies taken above, because earlier rounds may have
            // changed this stack.
            const FRZ_InventoryEntry Source = GetEntryByIndex(Item.SlotIndices[0]);
            const int32 Room = Target->GetEntryMaxStackSize(Current) - Current.StackCount;
            // With 7 of 10 in the target stack and 5 in the source, Room is 3, so 3 move and 2
            // stay.
            const int32 A = std::min(Room, Source.IsOccupied() ? Source.StackCount : 0);
            // Room can be 0 or below for a full or overfull stack, and an emptied source gives 0;
            // neither moves anything.
            if (A > 0)
            {
                Target->AddToExistingStack(Other.SlotIndices[0], A);
                RemoveFromExistingStack(Item.SlotIndices[0], A);
            }
            break;
        }
    }
}

void URZ_InventoryComponent::Server_TryTransferItemToInventory(URZ_InventoryComponent* FromInventory, URZ_InventoryComponent* ToInventory,
                                                               TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 Count)
{
    ProcessEventWithArgs(this, TEXT("Server_TryTransferItemToInventory"), FromInventory, ToInventory, ItemDefinition, Count);
}

void URZ_InventoryComponent::Server_TryTransferItemToInventory_Implementation(URZ_InventoryComponent* FromInventory, URZ_InventoryComponent* ToInventory,
                                                                              TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 Count)
{
    if (!IsValid(FromInventory) || !IsValid(ToInventory) || FromInventory == ToInventory || Count < 1) return;
    // Neither inventory has to be this component, so the requester needs access to both of them.
    if (!URZ_InventoryItemDefinition::IsValidDefinition(ItemDefinition.Get()) || !RequesterMayUse({FromInventory, ToInventory})) return;
    TArray<FRZ_PopulatedInventorySlot> Items;
    FromInventory->GetItems(Items);
    int32 Left = Count;
    for (const FRZ_PopulatedInventorySlot& Item : Items)
    {
        if (Left < 1) break;
        if (EntryDefinition(Item.Entry) != ItemDefinition.Get() || Item.SlotIndices.IsEmpty()) continue;
        // A Count of 12 over stacks of 10 and 5 asks for 10 from the first and 2 from the second.
        const int32 Want = std::min(Left, Item.Entry.StackCount);
        const int32 Moved = FromInventory->MoveItemTo(Item.SlotIndices[0], Want, *ToInventory);
        Left -= Moved;
        // A short move means the target did not take all it was offered, so the remaining stacks
        // are not tried.
        if (Moved < Want) break;
    }
}
