/*
 * Models a drag as a one-cell inventory: starting a drag moves items from a source inventory into
 * cell 0, dropping moves them on to a target, and cancelling puts them back. LastInventory and
 * LastSlotIndices remember the source between these requests, for cancelling and for swaps. The
 * public request methods go through named server events, whose _Implementation bodies do the
 * checks and the moves. A drop first tries to place or merge; if the rules for that refuse, it
 * tries to exchange the dragged item with the one lying there, which then goes to the remembered
 * source cell.
 */
#include "Inventory/RZ_DragDropInstigator.h"

#include "GameFramework/Actor.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

IMPLEMENT_STRUCT(FRZ_InventoryItemTargetData)
    .Property("TargetedInventory", &ThisStruct::TargetedInventory, CPF_BlueprintVisible)
    .Property("TargetedInstance", &ThisStruct::TargetedInstance, CPF_BlueprintVisible)
    .Property("TargetedStackCount", &ThisStruct::TargetedStackCount, CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_DragDropInstigator)
    .Event("DropAll", &ThisClass::DropAll_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"TargetInventory", "TargetSlotIndex"})
    .Event("DropItemCount", &ThisClass::DropItemCount_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"TargetInventory", "TargetSlotIndex", "Count"})
    .Event("ServerCancelDragDrop", &ThisClass::ServerCancelDragDrop_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {})
    .Event("ServerStartDragDrop", &ThisClass::ServerStartDragDrop_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"InLastInventory", "InLastSlotIndices", "InStackCount"});

URZ_DragDropInstigator::URZ_DragDropInstigator()
{
    // One cell whatever the item's own size, so cell 0 is the whole dragged stack and the code
    // below can address it directly.
    InventorySize = FIntPoint(1, 1);
    bOverrideSlotSize = true;
    SlotSizeOverride = FIntPoint(1, 1);
    // The dragged cell is the dragging player's business only.
    OnlyReplicateToOwner = true;
}

void URZ_DragDropInstigator::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    const AActor* Owner = GetOwner();
    // Returns the items to the source before the component goes; the body is called directly
    // because this already runs on the authority.
    if (Owner && Owner->HasAuthority() && DraggedEntry().IsOccupied()) ServerCancelDragDrop_Implementation();
    Super::EndPlay(EndPlayReason);
}

void URZ_DragDropInstigator::ServerStartDragDrop(URZ_InventoryComponent* InLastInventory, const TArray<int32>& InLastSlotIndices, int32 InStackCount)
{
    ProcessEventWithArgs(this, TEXT("ServerStartDragDrop"), InLastInventory, InLastSlotIndices, InStackCount);
}

void URZ_DragDropInstigator::ServerCancelDragDrop()
{
    ProcessEventWithArgs(this, TEXT("ServerCancelDragDrop"));
}

void URZ_DragDropInstigator::DropItemCount(URZ_InventoryComponent* TargetInventory, int32 TargetSlotIndex, int32 Count)
{
    ProcessEventWithArgs(this, TEXT("DropItemCount"), TargetInventory, TargetSlotIndex, Count);
}

void URZ_DragDropInstigator::DropAll(URZ_InventoryComponent* TargetInventory, int32 TargetSlotIndex)
{
    ProcessEventWithArgs(this, TEXT("DropAll"), TargetInventory, TargetSlotIndex);
}

URZ_InventoryItemInstance* URZ_DragDropInstigator::GetDraggedItemInstance() const
{
    return GetAllEntries().IsEmpty() ? nullptr : GetAllEntries()[0].Instance.Get();
}

TOptional<FRZ_InventoryItemTargetData> URZ_DragDropInstigator::GetDraggedItemTargetData() const
{
    const FRZ_InventoryEntry Dragged = DraggedEntry();
    if (!IsValid(Dragged.Instance.Get())) return NullOpt;
    FRZ_InventoryItemTargetData Data;
    Data.TargetedInventory = const_cast<URZ_DragDropInstigator*>(this);
    Data.TargetedInstance = Dragged.Instance;
    Data.TargetedStackCount = Dragged.StackCount;
    return Data;
}

// Checks whether the type is allowed there; the occupancy and stack checks come with the drop, in
// CanPlace and Place.
bool URZ_DragDropInstigator::IsValidDropTarget(URZ_InventoryComponent* TargetInventory, int32 TargetSlotIndex) const
{
    const FRZ_InventoryEntry Dragged = DraggedEntry();
    return Dragged.IsOccupied() && IsValid(TargetInventory) &&
           TargetInventory->IsTypeEverAllowedAtInventoryIndex(TopLeftIn(*TargetInventory, TargetSlotIndex), Dragged.Instance->ItemDefinition);
}

// Discards the dragged stack: nothing goes back to the source, unlike a cancel.
void URZ_DragDropInstigator::InvalidateDragDrop()
{
    const FRZ_InventoryEntry Dragged = DraggedEntry();
    if (Dragged.IsOccupied()) RemoveFromExistingStack(0, Dragged.StackCount);
}

void URZ_DragDropInstigator::ServerStartDragDrop_Implementation(URZ_InventoryComponent* InLastInventory, const TArray<int32>& InLastSlotIndices,
                                                                int32 InStackCount)
{
    // A drag needs another inventory as its source: a request naming this component, an empty cell
    // list or a count below one is ignored.
    if (!IsValid(InLastInventory) || InLastInventory == this || InLastSlotIndices.IsEmpty() || InStackCount < 1) return;
    if (!RequesterMayUse({this, InLastInventory})) return;
    const int32 Cell = InLastSlotIndices[0];
    if (!InLastInventory->GetAllEntries().IsValidIndex(Cell) || !InLastInventory->GetAllEntries()[Cell].IsOccupied()) return;
    // The stack is rewritten from its top-left cell, whichever of its cells was named.
    const int32 TopLeft = TopLeftIn(*InLastInventory, Cell);
    // The dragged items are the source's own (its instance with its stats when the whole stack
    // goes); the source loses exactly what the dragged cell took.
    if (InLastInventory->MoveItemTo(TopLeft, InStackCount, *this) < 1) return;
    // Set after the move has succeeded, so a refused start leaves the remembered source as it was.
    LastInventory = InLastInventory;
    LastSlotIndices = InLastSlotIndices;
    // Cancel and swap read element 0 as the place to return to, so it must be the top-left cell
    // and not the one that was named.
    LastSlotIndices[0] = TopLeft;
}

// Tells whether the entry fits at Index without displacing anything: its whole footprint must lie
// inside the grid and be either free or touched by a single item of the same definition that also
// occupies Index. Room in the stack is not checked here; Place finds that out.
bool URZ_DragDropInstigator::CanPlace(const FRZ_InventoryEntry& Entry, int32 Index, const URZ_InventoryComponent& Target)
{
    if (!Entry.IsOccupied()) return false;
    const TSubclassOf<URZ_InventoryItemDefinition> Definition = Entry.Instance->ItemDefinition;
    const FIntPoint Size = Target.GetSlotSize(Definition);
    if (!Target.GetAllEntries().IsValidIndex(Index) || Target.IsOutOfBounds(Index, Size) || !Target.IsTypeEverAllowedAtInventoryIndex(Index, Definition))
    {
        return false;
    }
    TArray<const URZ_InventoryItemInstance*> Found;
    TArray<int32> Cells;
    if (!Target.TryGetInBoundsItemSlotIndexes(Definition, Cells, Index)) return false;
    for (const int32 Cell : Cells)
    {
        const URZ_InventoryItemInstance* Held = Target.GetAllEntries()[Cell].Instance.Get();
        if (IsValid(Held)) Found.AddUnique(Held);
    }
    if (Found.IsEmpty()) return true;
    if (Found.Num() > 1) return false;
    // The item found must be held at Index itself, because that is the stack Place adds to;
    // touching it with a farther cell of the footprint is not enough.
    const FRZ_InventoryEntry& At = Target.GetAllEntries()[Index];
    return IsValid(At.Instance.Get()) && At.Instance->ItemDefinition.Get() == Definition.Get();
}

FRZ_InventoryEntry URZ_DragDropInstigator::Portion(int32 Count, const URZ_InventoryComponent& Target) const
{
    FRZ_InventoryEntry Entry = DraggedEntry();
    // Splitting a stack needs a second instance: with 10 dragged and Count 4 the portion gets a
    // copy, while Count 10 hands over the dragged instance itself.
    if (Count < Entry.StackCount) Entry.Instance = Entry.Instance->CopyFor(Target.GetOwner());
    Entry.StackCount = Count;
    return Entry;
}

// Expects CanPlace to have accepted the same arguments, as Index is used unchecked. Returns how
// many items moved, which can be fewer than Entry holds; the rest stays in the dragged cell.
int32 URZ_DragDropInstigator::Place(const FRZ_InventoryEntry& Entry, int32 Index, URZ_InventoryComponent& Target)
{
    const FRZ_InventoryEntry& At = Target.GetAllEntries()[Index];
    int32 Moved = 0;
    if (IsValid(At.Instance.Get()))
    {
        // A merge takes what the target stack has room for.
        Moved = std::min(Entry.StackCount, Target.GetEntryMaxStackSize(At) - At.StackCount);
        // With 5 dragged onto a stack of 8 and a maximum of 10, Moved is min(5, 2) = 2 and 3
        // remain dragged.
        if (Moved < 1) return 0;
        Target.AddToExistingStack(Index, Moved);
    }
    else
    {
        Moved = std::min(Entry.StackCount, Target.GetMaxStackSize(Entry.Instance->ItemDefinition));
        if (Moved < 1) return 0;
        // Must be taken before the removal below, because Portion compares with the current
        // dragged count to choose between copy and original.
        FRZ_InventoryEntry Placed = Portion(Moved, Target);
        Target.AddEntryToIndex(Index, Placed);
    }
    RemoveFromExistingStack(0, Moved);
    return Moved;
}

// Two stacks of one definition are left to merging, so a swap needs different definitions. The
// dragged item may cover free cells and cells of Other, and Other must find its footprint at the
// source cell empty.
bool URZ_DragDropInstigator::CanSwap(const FRZ_InventoryEntry& Entry, int32 Index, const URZ_InventoryComponent& Target,
                                     const URZ_InventoryComponent& Source, int32 SourceIndex)
{
    const TArray<FRZ_InventoryEntry>& TargetCells = Target.GetAllEntries();
    if (!TargetCells.IsValidIndex(Index) || !Source.GetAllEntries().IsValidIndex(SourceIndex)) return false;
    const FRZ_InventoryEntry& Other = TargetCells[Index];
    if (!Entry.IsOccupied() || !Other.IsOccupied() || Other.Instance->ItemDefinition.Get() == Entry.Instance->ItemDefinition.Get()) return false;
    if (!Target.IsTypeEverAllowedAtInventoryIndex(Index, Entry.Instance->ItemDefinition)) return false;
    if (!Source.IsTypeEverAllowedAtInventoryIndex(SourceIndex, Other.Instance->ItemDefinition)) return false;
    TArray<int32> EntryCells;
    TArray<int32> OtherCells;
    if (!Target.TryGetInBoundsItemSlotIndexes(Entry.Instance->ItemDefinition, EntryCells, Index)) return false;
    if (!Source.TryGetInBoundsItemSlotIndexes(Other.Instance->ItemDefinition, OtherCells, SourceIndex)) return false;
    for (const int32 Cell : EntryCells)
    {
        const FRZ_InventoryEntry& C = TargetCells[Cell];
        // A cell of a third item, or of an item whose top-left is not Index, blocks the swap.
        if (IsValid(C.Instance.Get()) && (C.Instance != Other.Instance || C.TopLeftIndex != Index)) return false;
    }
    for (const int32 Cell : OtherCells)
    {
        if (IsValid(Source.GetAllEntries()[Cell].Instance.Get())) return false;
        // Within one inventory the two footprints must not overlap, since both items are written
        // to the same grid.
        if (&Source == &Target && EntryCells.Contains(Cell)) return false;
    }
    return true;
}

void URZ_DragDropInstigator::Swap(const FRZ_InventoryEntry& Entry, int32 Index, URZ_InventoryComponent& Target, URZ_InventoryComponent& Source,
                                  int32 SourceIndex)
{
    // Copied before the write to Index replaces the target's entry.
    const FRZ_InventoryEntry Other = Target.GetEntryByIndex(Index);
    const int32 OtherMax = Source.GetMaxStackSize(Other.Instance->ItemDefinition);
    const int32 EntryMax = Target.GetMaxStackSize(Entry.Instance->ItemDefinition);
    // Either side holding less than it would have to take leaves the swap undone.
    if (Other.StackCount > OtherMax || Entry.StackCount > EntryMax) return;
    Target.AddEntryToIndex(Index, Portion(Entry.StackCount, Target));
    Source.AddEntryToIndex(SourceIndex, Other);
    RemoveFromExistingStack(0, Entry.StackCount);
}

void URZ_DragDropInstigator::DropItemCount_Implementation(URZ_InventoryComponent* TargetInventory, int32 TargetSlotIndex, int32 Count)
{
    if (!IsValid(TargetInventory) || TargetInventory == this || !RequesterMayUse({TargetInventory})) return;
    const FRZ_InventoryEntry Dragged = DraggedEntry();
    if (!Dragged.IsOccupied() || !TargetInventory->GetAllEntries().IsValidIndex(TargetSlotIndex)) return;
    // Naming a lower cell of a multi-cell item still aims at that item's stack.
    const int32 Index = TopLeftIn(*TargetInventory, TargetSlotIndex);
    if (!TargetInventory->IsTypeEverAllowedAtInventoryIndex(Index, Dragged.Instance->ItemDefinition)) return;
    // No more than is dragged, and nothing for a count below one.
    const int32 N = std::min(Count, Dragged.StackCount);
    if (N < 1) return;
    FRZ_InventoryEntry Entry = Dragged;
    Entry.StackCount = N;
    if (CanPlace(Entry, Index, *TargetInventory))
    {
        Place(Entry, Index, *TargetInventory);
        return;
    }
    URZ_InventoryComponent* Source = LastInventory.Get();
    if (IsValid(Source) && !LastSlotIndices.IsEmpty() && CanSwap(Entry, Index, *TargetInventory, *Source, LastSlotIndices[0]))
    {
        Swap(Entry, Index, *TargetInventory, *Source, LastSlotIndices[0]);
    }
}

void URZ_DragDropInstigator::DropAll_Implementation(URZ_InventoryComponent* TargetInventory, int32 TargetSlotIndex)
{
    const FRZ_InventoryEntry Dragged = DraggedEntry();
    DropItemCount_Implementation(TargetInventory, TargetSlotIndex, Dragged.IsOccupied() ? Dragged.StackCount : 0);
}

void URZ_DragDropInstigator::ServerCancelDragDrop_Implementation()
{
    URZ_InventoryComponent* Source = LastInventory.Get();
    if (!IsValid(Source) || LastSlotIndices.IsEmpty()) return;
    // Back where it came from, then wherever the source has room, until it is all back or no place is left.
    for (int32 Attempt = 0; Attempt < 64; ++Attempt)
    {
        const FRZ_InventoryEntry Dragged = DraggedEntry();
        if (!Dragged.IsOccupied()) break;
        int32 Index = LastSlotIndices[0];
        // The remembered cell is used on the first pass alone. Suppose it holds 95 of at most 100
        // and 10 are dragged: 5 merge there, and the second pass looks for a place for the other 5
        // and, failing that, for one with room for a single item.
        if (!CanPlace(Dragged, Index, *Source) || Attempt > 0) Index = Source->FindStartIndex(Dragged.Instance->ItemDefinition, Dragged.StackCount);
        if (Index == INDEX_NONE && Attempt > 0)
        {
            Index = Source->FindStartIndex(Dragged.Instance->ItemDefinition, 1);
        }
        // A pass that moves nothing ends the loop, so it cannot spin on the same cell; what could
        // not be placed stays dragged.
        if (Index == INDEX_NONE || !CanPlace(Dragged, Index, *Source) || Place(Dragged, Index, *Source) < 1) break;
    }
    // The source is forgotten once the dragged cell is empty; with items left over it is kept, so
    // another cancel can try again.
    if (!DraggedEntry().IsOccupied())
    {
        LastInventory = nullptr;
        LastSlotIndices.Empty();
    }
}
