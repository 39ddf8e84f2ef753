/*
 * Runs a grid inventory stored as a flat array of cells, row by row; a stack larger than one cell
 * repeats its instance and count in the cells it covers. Adds look for a stack to merge with, then
 * a free area, then a partly filled stack. Adds and removals go through WriteItem, which updates
 * cells, replication marks, cell index and registered instances before it broadcasts. The cell
 * index is a cache for the const searches and is rebuilt once its stamp is out of date. Resizing
 * plans a new layout before touching cells, and the last methods decide which players may use an
 * inventory.
 */
#include "Inventory/RZ_InventoryComponent.h"

#include "Engine/NetConnection.h"
#include "GameFramework/Character.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Inventory/RZ_InventoryFunctionLibrary.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "Net/RepLayout.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectedCall.h"
#include "UObject/GarbageCollection.h"
#include "UObject/GarbageMarks.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <limits>

// TopLeftIndex is saved but not sent, so a received cell is matched to its stack by the shared
// instance and not by this field.
IMPLEMENT_STRUCT(FRZ_InventoryEntry)
    .Super<FFastArraySerializerItem>()
    .Property("Instance", &ThisStruct::Instance, CPF_SaveGame | CPF_BlueprintVisible)
    .Property("StackCount", &ThisStruct::StackCount, CPF_SaveGame | CPF_BlueprintVisible)
    .Property("SlotTags", &ThisStruct::SlotTags, CPF_SaveGame | CPF_BlueprintVisible)
    .Property("TopLeftIndex", &ThisStruct::TopLeftIndex, CPF_SaveGame | CPF_BlueprintVisible | CPF_RepSkip);

IMPLEMENT_STRUCT(FTriggerPayload_Gather).Super<FRZ_CallbackSubsystemPayloadType>().Property("GatheredItem", &ThisStruct::GatheredItem);

IMPLEMENT_STRUCT(FRZ_InventoryList).Super<FFastArraySerializer>().Property("Entries", &ThisStruct::Entries, CPF_SaveGame);

IMPLEMENT_STRUCT(FRZ_DefaultInventoryItem)
    .Property("ItemDefinition", &ThisStruct::ItemDefinition, CPF_Edit)
    .Property("StackCount", &ThisStruct::StackCount, CPF_Edit);

// GetItems fills one of these per stack: a copy of the entry, the column and row it starts at, and
// the covered cells that lie inside the grid.
IMPLEMENT_STRUCT(FRZ_PopulatedInventorySlot)
    .Property("Entry", &ThisStruct::Entry, CPF_BlueprintReadOnly)
    .Property("StartSlot", &ThisStruct::StartSlot, CPF_BlueprintReadOnly)
    .Property("SlotIndices", &ThisStruct::SlotIndices, CPF_BlueprintReadOnly);

// COND_Dynamic leaves the choice of who receives the cells to run time; BeginPlay makes it. Each
// net event is registered under its plain name but bound to the _Implementation method, so a call
// that should travel over the network has to go through the event's name.
IMPLEMENT_CLASS(URZ_InventoryComponent)
    // Saved and replicated with the cells: the cells mean nothing without the width they were laid out in.
    .Property("InventorySize", &ThisClass::InventorySize, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SaveGame)
        .Replicated()
    .Property("DefaultItems", &ThisClass::DefaultItems, CPF_Edit)
    .Property("bOverrideSlotSize", &ThisClass::bOverrideSlotSize, CPF_Edit)
    .Property("SlotSizeOverride", &ThisClass::SlotSizeOverride, CPF_Edit)
    .Property("bOverrideMaxStackSize", &ThisClass::bOverrideMaxStackSize, CPF_Edit)
    .Property("MaxStackSizeOverride", &ThisClass::MaxStackSizeOverride, CPF_Edit)
    .Property("OnIndicesModified", &ThisClass::OnIndicesModified, CPF_BlueprintAssignable)
    .Property("InventoryList", &ThisClass::InventoryList, CPF_SaveGame)
        .Replicated(COND_Dynamic)
    .Property("OnlyReplicateToOwner", &ThisClass::OnlyReplicateToOwner, CPF_Edit)
    .Property("ContainerUseRange", &ThisClass::ContainerUseRange, CPF_Edit)
    .Event("ClientTryAddInventoryShortcut", &ThisClass::ClientTryAddInventoryShortcut_Implementation, FUNC_Net | FUNC_NetClient)
    .Event("SortInventoryByItemSize", &ThisClass::SortInventoryByItemSize_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"BiggestFirst"})
    .Event("Server_TransferAllItems", &ThisClass::Server_TransferAllItems_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"Targets"})
    .Event("Server_TransferExistingStacksOnly", &ThisClass::Server_TransferExistingStacksOnly_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Target"})
    .Event("Server_TransferItemByIndex", &ThisClass::Server_TransferItemByIndex_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"Targets", "SourceSlotIndex"})
    .Event("Server_TryTransferItemToInventory", &ThisClass::Server_TryTransferItemToInventory_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"FromInventory", "ToInventory", "ItemDefinition", "Count"})
    // What scripts call; the adds and the resize only where the component's owner has authority.
    .Function("AddItemDefinition", &ThisClass::AddItemDefinition, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly, {"ItemDefinition", "StackCount"})
    .Function("AddItemInstance", &ThisClass::AddItemInstance, FUNC_BlueprintCallable, {"ItemInstance", "StackCountToAdd"})
    .Function("RemoveItemByIndex", &ThisClass::RemoveItemByIndex, FUNC_BlueprintCallable, {"Index", "StackCountToRemove"})
    .Function("RemoveItemByInstance", &ThisClass::RemoveItemByInstance, FUNC_BlueprintCallable, {"Instance", "StackCountToRemove"})
    .Function("RemoveItemDefinition", &ThisClass::RemoveItemDefinition, FUNC_BlueprintCallable, {"ItemDefinition", "ItemCountToRemove"})
    .Function("RemoveAllItemsFromInventory", &ThisClass::RemoveAllItemsFromInventory, FUNC_BlueprintCallable)
    .Function("SetInventorySize", &ThisClass::SetInventorySize, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly, {"Size"})
    .Function("GetEntryByIndex", &ThisClass::GetEntryByIndex, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Index"})
    .Function("GetIndex", &ThisClass::GetIndex, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Index"})
    .Function("GetItems", &ThisClass::GetItems, FUNC_BlueprintCallable, {"ItemsToSlot"})
    .Function("GetCellCount", &ThisClass::GetCellCount, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsSlotPositionOutOfBounds", &ThisClass::IsSlotPositionOutOfBounds, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"SlotPosition"})
    .Function("IsOutOfBounds", &ThisClass::IsOutOfBounds, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"StartIndex", "Size"})
    .Function("IsAreaEmpty", &ThisClass::IsAreaEmpty, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"StartIndex", "Size"})
    .Function("AddItemsToInventory", &ThisClass::AddItemsToInventory, FUNC_BlueprintCallable, {"ItemsToAdd"})
        .Meta(TEXT("ScriptInOut"), TEXT("ItemsToAdd"))
    .Function("RemoveItemsFromInventory", &ThisClass::RemoveItemsFromInventory, FUNC_BlueprintCallable, {"ItemsToRemove"})
        .Meta(TEXT("ScriptInOut"), TEXT("ItemsToRemove"))
    .Function("AddEntryToIndex", &ThisClass::AddEntryToIndex, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly, {"Index", "Entry"})
    .Function("AddToExistingStack", &ThisClass::AddToExistingStack, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly, {"TopLeftIndex", "StackCount"})
    .Function("RemoveFromExistingStack", &ThisClass::RemoveFromExistingStack, FUNC_BlueprintCallable | FUNC_BlueprintAuthorityOnly,
              {"TopLeftIndex", "StackCountToRemove"})
    .Function("GetSlotPositionIndexIfInBounds", &ThisClass::GetSlotPositionIndexIfInBounds, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"SlotPosition"})
    .Function("TryGetInBoundsItemSlotIndexes", &ThisClass::TryGetInBoundsItemSlotIndexes, FUNC_BlueprintCallable,
              {"ItemDefinition", "Slots", "TopLeftIndex"})
    .Function("GetSlotSize", &ThisClass::GetSlotSize, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"ItemDefinition"})
    .Function("GetEntrySlotSize", &ThisClass::GetEntrySlotSize, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"ItemEntry"})
    .Function("GetMaxStackSize", &ThisClass::GetMaxStackSize, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"ItemDefinition"})
    .Function("GetEntryMaxStackSize", &ThisClass::GetEntryMaxStackSize, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"ItemEntry"})
    .Function("IsTypeEverAllowed", &ThisClass::IsTypeEverAllowed, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"ItemDefinition"})
    .Function("IsTypeEverAllowedAtInventoryIndex", &ThisClass::IsTypeEverAllowedAtInventoryIndex, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"StartIndex", "ItemDefinition"})
    .Function("FindStartIndex", &ThisClass::FindStartIndex, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Item", "ItemStackToAdd"})
    .Function("FindStartIndexToMergeWith", &ThisClass::FindStartIndexToMergeWith, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Item", "ItemStackToAdd"})
    .Function("FindStartIndexForFreeSlot", &ThisClass::FindStartIndexForFreeSlot, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Item", "ItemStackToAdd"});

// --- Entries and the list ------------------------------------------------------------------

bool FRZ_InventoryEntry::IsOccupied() const
{
    // Both halves are needed: a cleared cell has no instance, and an instance that was marked as
    // garbage no longer counts even though its count is still there.
    return IsValid(Instance.Get()) && StackCount >= 1;
}

FRZ_InventoryEntry FRZ_InventoryEntry::MakeCopy() const
{
    return *this; // a copy has no replication identity
}

namespace
{
void NotifyOwner(FRZ_InventoryList& List, const TArrayView<int32>& Indices)
{
    // Without an owner or without indices there is nobody to tell or nothing to tell, so no
    // broadcast is made.
    if (!List.OwnerComponent || Indices.Num() == 0) return;
    TArray<int32> Copy;
    for (const int32 Index : Indices) Copy.Add(Index);
    List.OwnerComponent->OnIndicesModified.Broadcast(List.OwnerComponent, Copy);
}

const URZ_InventoryItemDefinition* DefaultsOf(TSubclassOf<URZ_InventoryItemDefinition> Definition)
{
    return URZ_InventoryItemDefinition::GetDefaults(Definition.Get());
}

// Drops the pairs whose count fell below one.
void RemoveSettled(TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32>& Items)
{
    // The keys are collected first because removing from the map while walking it would upset the
    // walk.
    TArray<TSubclassOf<URZ_InventoryItemDefinition>> Done;
    for (const auto& Pair : Items)
    {
        if (Pair.Value < 1) Done.Add(Pair.Key);
    }
    for (const auto& Key : Done) Items.Remove(Key);
}

// Gives null for a cell without a valid instance, so callers can compare the result without
// checking the cell first.
UClass* DefinitionOf(const FRZ_InventoryEntry& Entry)
{
    return IsValid(Entry.Instance.Get()) ? Entry.Instance->ItemDefinition.Get() : nullptr;
}
}

// Cells received from the server: the owner's index of them no longer holds.
void FRZ_InventoryList::PreReplicatedRemove(const TArrayView<int32>& RemovedIndices, int32 FinalSize)
{
    if (OwnerComponent) OwnerComponent->DropCellIndex();
    // This runs before the cells leave the array, so a listener can still read what the indices
    // held.
    NotifyOwner(*this, RemovedIndices);
}
void FRZ_InventoryList::PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize)
{
    // The index goes first, so a listener that searches during the broadcast gets one built from
    // the received cells.
    if (OwnerComponent) OwnerComponent->DropCellIndex();
    NotifyOwner(*this, AddedIndices);
}
void FRZ_InventoryList::PostReplicatedChange(const TArrayView<int32>& ChangedIndices, int32 FinalSize)
{
    if (OwnerComponent) OwnerComponent->DropCellIndex();
    NotifyOwner(*this, ChangedIndices);
}

// --- Component -----------------------------------------------------------------------------

URZ_InventoryComponent::URZ_InventoryComponent()
{
    SetIsReplicatedByDefault(true);
    InventoryList.OwnerComponent = this;
}

bool URZ_InventoryComponent::OwnsCells() const
{
    // The class template, a component without a world and a network client do not own cells. For
    // them SetInventorySize only records the size, and IsHeldHere scans instead of using the
    // index.
    if (IsTemplate()) return false;
    const UWorld* World = GetWorld();
    return World && GetNetMode() != NM_Client;
}

void URZ_InventoryComponent::BeginPlay()
{
    Super::BeginPlay();
    // The replication callbacks reach the component's index and its listeners through this pointer
    // and skip both when it is null.
    InventoryList.OwnerComponent = this;
    const AActor* Owner = GetOwner();
    if (!Owner || !Owner->HasAuthority()) return;
    // This creates the cells for the configured size. It has to come before the default items,
    // which would find no cell to go into.
    SetInventorySize(InventorySize);
    for (const FRZ_DefaultInventoryItem& Item : DefaultItems)
    {
        // Each default item is added whole or not at all, so one that does not fit leaves nothing
        // behind and the later ones still get their turn.
        if (URZ_InventoryItemDefinition::IsValidDefinition(Item.ItemDefinition.Get()) && Item.StackCount > 0)
        {
            AddItemDefinition(Item.ItemDefinition, Item.StackCount);
        }
    }
    // Settles the dynamic condition of the list: the cells go to the owning connection alone, or
    // to everyone the actor replicates to.
    DOREPDYNAMICCONDITION_SETCONDITION_FAST(URZ_InventoryComponent, InventoryList, OnlyReplicateToOwner ? COND_OwnerOnly : COND_None);
}

// --- Walks ---------------------------------------------------------------------------------

void URZ_InventoryComponent::VisitArea(int32 Start, FIntPoint Size, TFunctionRef<bool(FIntPoint, bool)> Visitor) const
{
    // Walks an area row by row and hands the visitor each position and whether it lies in the
    // grid, until the visitor returns false. In a grid 5 wide, start 7 with size 2 by 2 gives
    // (2,1), (3,1), (2,2) and (3,2). An area without extent calls the visitor not once.
    if (Size.X <= 0 || Size.Y <= 0) return;
    const int32 W = InventorySize.X;
    const int32 H = InventorySize.Y;
    if (W <= 0)
    {
        // Without a width the division below is impossible. One call with an outside position lets
        // callers still learn that the area does not fit.
        Visitor(FIntPoint(Start, 0), false);
        return;
    }
    // A negative start yields a negative column or row, or both, as the remainder keeps the sign:
    // -1 in a width of 5 gives column -1, which counts as outside.
    const int32 X0 = Start % W;
    const int32 Y0 = Start / W;
    for (int32 R = 0; R < Size.Y; ++R)
    {
        for (int32 C = 0; C < Size.X; ++C)
        {
            const FIntPoint P(X0 + C, Y0 + R);
            const bool bInside = P.X >= 0 && P.X < W && P.Y >= 0 && P.Y < H;
            if (!Visitor(P, bInside)) return;
        }
    }
}

void URZ_InventoryComponent::VisitCells(int32 Start, FIntPoint Size, TFunctionRef<bool(int32, const FRZ_InventoryEntry&)> Visitor) const
{
    const int32 W = InventorySize.X;
    const int32 N = InventoryList.Entries.Num();
    VisitArea(Start, Size, [&](FIntPoint P, bool bInside) {
        // The walk ends at the first position outside the grid or past the array, so the visitor
        // sees only the cells before it. Start 4 with size 2 by 1 in a width of 5 visits cell 4
        // and stops.
        if (!bInside) return false;
        const int32 Index = P.X + P.Y * W;
        if (Index >= N) return false;
        return Visitor(Index, InventoryList.Entries[Index]);
    });
}

void URZ_InventoryComponent::VisitItems(TFunctionRef<bool(const FRZ_InventoryEntry&, int32)> Visitor) const
{
    // One instance stands for one stack, so the first cell that holds it speaks for all its cells.
    // As areas reach only right and down, that lowest index is the stack's top-left cell.
    TSet<const URZ_InventoryItemInstance*> Seen;
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    for (int32 Index = 0; Index < Entries.Num(); ++Index)
    {
        // The cells are read live: a stack that the visitor cleared further on is not visited any
        // more.
        if (!CellAt(Index).IsOccupied()) continue;
        const FRZ_InventoryEntry& Entry = Entries[Index];
        bool bAlready = false;
        Seen.Add(Entry.Instance.Get(), &bAlready);
        if (bAlready) continue;
        // A copy: the visitor may change the cells.
        const FRZ_InventoryEntry Copy = Entry.MakeCopy();
        if (!Visitor(Copy, Index)) return;
    }
}

// --- Writing cells -------------------------------------------------------------------------

void URZ_InventoryComponent::ClearCell(FRZ_InventoryEntry& Entry)
{
    // Makes the cell empty, with -1 as the count. It neither marks the cell dirty nor releases the
    // instance; the caller has to do both.
    Entry.Instance = nullptr;
    Entry.StackCount = -1;
    // A cell with slot tags keeps the top-left index it last had, so that field alone does not
    // show whether a cell is taken.
    if (Entry.SlotTags.IsEmpty()) Entry.TopLeftIndex = INDEX_NONE;
}

// Reads a cell into plain values, so validity, definition and count can be tested together without
// copying the entry. The index is not checked here and must lie within the array.
URZ_InventoryComponent::FCellView URZ_InventoryComponent::CellAt(int32 Index) const
{
    const FRZ_InventoryEntry& Entry = InventoryList.Entries[Index];
    FCellView View;
    View.Instance = Entry.Instance.Get();
    View.Count = Entry.StackCount;
    View.bValid = IsValid(View.Instance);
    View.Definition = View.bValid ? View.Instance->ItemDefinition.Get() : nullptr;
    return View;
}

bool URZ_InventoryComponent::IsHeldHere(const URZ_InventoryItemInstance* Instance) const
{
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    // Where the cells arrive by replication, a plain scan is used instead of the counts.
    if (!OwnsCells())
    {
        for (const FRZ_InventoryEntry& Entry : Entries)
        {
            if (Entry.Instance.Get() == Instance) return true;
        }
        return false;
    }
    EnsureCellIndex();
    if (!CellIndex.bHoldersCounted)
    {
        // The counts are taken on the first question after a rebuild. Empty cells are counted too,
        // under null. CountedAt remembers what was counted per cell, so that CountHolder can later
        // take back exactly that.
        CellIndex.Holders.Reset();
        CellIndex.CountedAt.SetNum(Entries.Num());
        for (int32 Index = 0; Index < Entries.Num(); ++Index)
        {
            const URZ_InventoryItemInstance* Held = Entries[Index].Instance.Get();
            CellIndex.CountedAt[Index] = Held;
            ++CellIndex.Holders.FindOrAdd(Held);
        }
        CellIndex.bHoldersCounted = true;
    }
    return CellIndex.Holders.Contains(Instance);
}

void URZ_InventoryComponent::RegisterInstance(URZ_InventoryItemInstance* Instance)
{
    // Registration is what lets the instance replicate along with the component; the check keeps
    // it to one registration.
    if (IsValid(Instance) && !IsReplicatedSubObjectRegistered(Instance)) AddReplicatedSubObject(Instance);
}

void URZ_InventoryComponent::ReleaseIfUnused(URZ_InventoryItemInstance* Instance)
{
    // The cells must already show the new state when this is called. While a single cell still
    // holds the instance, it stays registered.
    if (Instance && !IsHeldHere(Instance) && IsReplicatedSubObjectRegistered(Instance)) RemoveReplicatedSubObject(Instance);
}

// Writes one stack over its whole footprint, or clears the footprint when the instance is invalid
// or the count is below one. Callers pass the size because a cleared cell no longer has an
// instance to ask for it.
void URZ_InventoryComponent::WriteItem(URZ_InventoryItemInstance* Instance, int32 Count, FIntPoint Size, int32 TopLeft)
{
    const bool bClear = !IsValid(Instance) || Count < 1;
    // A stack change rewrites the instance its top-left cell holds already: it is registered.
    const bool bNewHere = !bClear && !(InventoryList.Entries.IsValidIndex(TopLeft) && InventoryList.Entries[TopLeft].Instance.Get() == Instance);
    // The index follows this write only when it was in step with the cells before it.
    const bool bIndexInStep = IsCellIndexInStep();
    TArray<int32> Changed;
    TArray<URZ_InventoryItemInstance*> Replaced;
    TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    VisitCells(TopLeft, Size, [&](int32 Index, const FRZ_InventoryEntry&) {
        FRZ_InventoryEntry& Entry = Entries[Index];
        URZ_InventoryItemInstance* Held = Entry.Instance.Get();
        // Another instance found under the footprint loses these cells. It is noted once, however
        // many cells it had, and checked for release after the walk.
        if (IsValid(Held) && Held != Instance) Replaced.AddUnique(Held);
        if (bClear)
        {
            // When clearing, the stack's own instance is also a candidate for release, which the
            // test above leaves out.
            if (IsValid(Held)) Replaced.AddUnique(Held);
            ClearCell(Entry);
        }
        else
        {
            // Every covered cell gets the same instance, count and top-left index, so any of them
            // can answer for the stack.
            Entry.Instance = Instance;
            Entry.StackCount = Count;
            Entry.TopLeftIndex = TopLeft;
        }
        InventoryList.MarkItemDirty(Entry);
        Changed.Add(Index);
        return true;
    });
    if (bIndexInStep)
    {
        // Marking the cells dirty has moved the list on from the old stamp. Updating just the
        // changed cells and taking a new stamp saves a rebuild; an index that was already out of
        // step is left for EnsureCellIndex.
        for (const int32 Index : Changed) IndexCell(Index);
        CellIndex.Seen = CellIndexStamp();
    }
    if (bNewHere && !Changed.IsEmpty()) RegisterInstance(Instance);
    // Releasing asks whether any cell still holds the instance, so it has to wait until cells and
    // index are both up to date.
    for (URZ_InventoryItemInstance* Held : Replaced) ReleaseIfUnused(Held);
    // Listeners are told last, so they find cells, index and registrations in their final state.
    OnIndicesModified.Broadcast(this, Changed);
}

URZ_InventoryItemInstance* URZ_InventoryComponent::CreateInstance(TSubclassOf<URZ_InventoryItemDefinition> Definition)
{
    // The instance is registered at once, before any cell holds it, so WriteItem finds it
    // registered already.
    URZ_InventoryItemInstance* Instance = URZ_InventoryItemInstance::CreateForDefinition(GetOwner(), Definition);
    RegisterInstance(Instance);
    return Instance;
}

URZ_InventoryItemInstance* URZ_InventoryComponent::GetOrCopyInstanceForList(URZ_InventoryItemInstance* Instance)
{
    if (!IsValid(Instance)) return nullptr;
    // An instance that already belongs to this owner is used as it is. One with another outer is
    // copied, and the original stays with its holder.
    if (Instance->GetOuter() == GetOwner()) return Instance;
    URZ_InventoryItemInstance* Copy = Instance->CopyFor(GetOwner());
    RegisterInstance(Copy);
    return Copy;
}

TOptional<FRZ_InventoryEntry> URZ_InventoryComponent::AddToExistingStack(int32 TopLeftIndex, int32 StackCount)
{
    TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    if (!Entries.IsValidIndex(TopLeftIndex) || !Entries[TopLeftIndex].IsOccupied()) return NullOpt;
    const FRZ_InventoryEntry& Entry = Entries[TopLeftIndex];
    // The sum is capped at the maximum and floored at zero. With a maximum of 10, 7 plus 5 gives
    // 10; 3 minus 5 gives 0, and WriteItem then clears the stack.
    int32 NewCount = std::min(Entry.StackCount + StackCount, GetEntryMaxStackSize(Entry));
    if (NewCount < 1) NewCount = 0;
    // The instance and the size are read from the entry before WriteItem runs, since it may clear
    // that very entry.
    WriteItem(Entry.Instance.Get(), NewCount, GetEntrySlotSize(Entry), TopLeftIndex);
    // The copy is taken after the write. A stack that was used up therefore comes back with no
    // instance and a count of -1, not 0.
    return Entries[TopLeftIndex].MakeCopy();
}

TOptional<FRZ_InventoryEntry> URZ_InventoryComponent::RemoveFromExistingStack(int32 TopLeftIndex, int32 StackCountToRemove)
{
    // A removal is an add with the sign turned, so it shares the cap, the clearing and the
    // broadcast.
    return AddToExistingStack(TopLeftIndex, -StackCountToRemove);
}

void URZ_InventoryComponent::AddEntryToIndex(int32 Index, const FRZ_InventoryEntry& Entry)
{
    TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    // The index must exist and the entry must hold a valid instance with a count of at least one;
    // otherwise nothing changes.
    if (!Entries.IsValidIndex(Index) || !IsValid(Entry.Instance.Get()) || Entry.StackCount < 1) return;
    URZ_InventoryItemInstance* Instance = GetOrCopyInstanceForList(Entry.Instance.Get());
    if (IsValid(Entries[Index].Instance.Get())) RemoveFromExistingStack(Index, Entries[Index].StackCount);
    // One instance stands for one stack: an instance another stack here holds is copied.
    if (IsHeldHere(Instance)) Instance = Instance->CopyFor(GetOwner());
    WriteItem(Instance, Entry.StackCount, GetSlotSize(Instance->ItemDefinition), Index);
}

// --- Adding --------------------------------------------------------------------------------

int32 URZ_InventoryComponent::AddUpTo(TSubclassOf<URZ_InventoryItemDefinition> Definition, URZ_InventoryItemInstance* Instance, int32 Count,
                                      TArray<FAddStep>* Steps)
{
    // Places as much of the count as will fit and returns that amount, noting each placement in
    // Steps if the caller wants to undo it. A bad definition, a count below one or an item without
    // extent adds nothing.
    if (!URZ_InventoryItemDefinition::IsValidDefinition(Definition.Get()) || Count < 1) return 0;
    const FIntPoint Size = GetSlotSize(Definition);
    if (Size.X < 1 || Size.Y < 1) return 0;
    // The given instance goes into one stack only; further stacks get copies (with its stats), and so
    // does a stack made from an instance this inventory already holds elsewhere.
    bool bInstanceUsed = Instance && IsHeldHere(Instance);
    int32 Added = 0;
    while (Added < Count)
    {
        // Each round handles at most one full stack. With a maximum of 10, a count of 25 is placed
        // in shares of 10, 10 and 5 if there is room.
        int32 K = std::min(Count - Added, GetMaxStackSize(Definition));
        if (K < 1) break;
        int32 Start = FindStartIndex(Definition, K);
        if (Start == INDEX_NONE)
        {
            // No stack takes the whole share and no place is free: top up a stack with room.
            Start = FindStackWithRoom(Definition);
            if (Start == INDEX_NONE) break;
            // Suppose a share of 5, a maximum of 10 and only a stack of 7 left: the share shrinks
            // to 3, and the next round tries to place the remaining 2.
            const FRZ_InventoryEntry& Partial = InventoryList.Entries[Start];
            K = std::min(K, GetEntryMaxStackSize(Partial) - Partial.StackCount);
        }
        const FRZ_InventoryEntry& Cell = InventoryList.Entries[Start];
        // The found cell is either part of a stack of the same item, which grows, or the start of
        // a free area, which gets a new stack.
        if (Cell.IsOccupied() && DefinitionOf(Cell) == Definition.Get())
        {
            if (!AddToExistingStack(Start, K)) break;
        }
        else
        {
            URZ_InventoryItemInstance* Placed = nullptr;
            if (!Instance) Placed = CreateInstance(Definition);
            else if (bInstanceUsed) Placed = Instance->CopyFor(GetOwner());
            else Placed = GetOrCopyInstanceForList(Instance);
            // From here on the given instance is taken, and every further stack gets a copy.
            // Without a given instance the flag stays false and each stack gets a new one.
            bInstanceUsed = Instance != nullptr;
            // Ends the adding when no instance could be had; what was placed in earlier rounds
            // stays and is counted.
            if (!Placed) break;
            WriteItem(Placed, K, Size, Start);
        }
        if (Steps) Steps->Add({Start, K});
        Added += K;
    }
    return Added;
}

// Accepts only the top-left cell, so that the result can be passed on to AddToExistingStack, which
// writes the footprint from the index it is given.
bool URZ_InventoryComponent::IsStackWithRoom(int32 Index, TSubclassOf<URZ_InventoryItemDefinition> Definition) const
{
    const FCellView Cell = CellAt(Index);
    return Cell.IsOccupied() && InventoryList.Entries[Index].TopLeftIndex == Index && Cell.Definition == Definition.Get() &&
           Cell.Count < GetMaxStackSize(Definition) && IsTypeEverAllowedAtInventoryIndex(Index, Definition);
}

int32 URZ_InventoryComponent::FindStackWithRoom(TSubclassOf<URZ_InventoryItemDefinition> Definition) const
{
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    // ListedIn uses null for a cell that is in no room, so a null definition cannot have a room of
    // its own and is compared cell by cell.
    if (!Definition.Get())
    {
        for (int32 Index = 0; Index < Entries.Num(); ++Index)
        {
            if (IsStackWithRoom(Index, Definition)) return Index;
        }
        return INDEX_NONE;
    }
    // Only a stack below its maximum qualifies: the definition's room lists every such cell.
    EnsureCellIndex();
    const int32 Max = GetMaxStackSize(Definition);
    const FCellIndex::FRoom& Room = RoomOf(Definition.Get(), Max);
    // The limit of one below the maximum admits any stack that can take at least one more.
    // Candidates are still tested, because a room does not know about top-left cells or slot tags.
    for (int32 Index = Room.FindFirst(0, Max - 1); Index != INDEX_NONE; Index = Room.FindFirst(Index + 1, Max - 1))
    {
        if (IsStackWithRoom(Index, Definition)) return Index;
    }
    return INDEX_NONE;
}

void URZ_InventoryComponent::UndoAdds(const TArray<FAddStep>& Steps)
{
    // Goes from the last step to the first, so each removal meets the stack as its add left it. A
    // stack that the adds created is cleared once its own first step is undone.
    for (int32 I = Steps.Num() - 1; I >= 0; --I) RemoveFromExistingStack(Steps[I].TopLeft, Steps[I].Count);
}

int32 URZ_InventoryComponent::AddItemDefinitionUpTo(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 StackCount)
{
    // The partial variant: it keeps whatever fits, returns that amount and sends no gather notice.
    return AddUpTo(ItemDefinition, nullptr, StackCount, nullptr);
}

bool URZ_InventoryComponent::AddItemDefinition(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 StackCount)
{
    TArray<FAddStep> Steps;
    // Adds everything or nothing. The cells really are written and broadcast on the way, so on
    // failure listeners see the adds and then the removals.
    const int32 Added = AddUpTo(ItemDefinition, nullptr, StackCount, &Steps);
    // The first test also turns down a requested count of zero, for which nothing added would
    // otherwise pass as complete.
    if (Added > 0 && Added == StackCount)
    {
        NotifyGathered(ItemDefinition);
        return true;
    }
    UndoAdds(Steps);
    return false;
}

int32 URZ_InventoryComponent::AddItemInstanceUpTo(URZ_InventoryItemInstance* ItemInstance, int32 StackCountToAdd)
{
    if (!IsValid(ItemInstance)) return 0;
    return AddUpTo(ItemInstance->ItemDefinition, ItemInstance, StackCountToAdd, nullptr);
}

bool URZ_InventoryComponent::AddItemInstance(URZ_InventoryItemInstance* ItemInstance, int32 StackCountToAdd)
{
    if (!IsValid(ItemInstance)) return false;
    TArray<FAddStep> Steps;
    // The definition is kept aside so that the notice after the adds uses the same one the adds
    // were made with.
    const TSubclassOf<URZ_InventoryItemDefinition> Definition = ItemInstance->ItemDefinition;
    const int32 Added = AddUpTo(Definition, ItemInstance, StackCountToAdd, &Steps);
    if (Added > 0 && Added == StackCountToAdd)
    {
        NotifyGathered(Definition);
        return true;
    }
    UndoAdds(Steps);
    return false;
}

void URZ_InventoryComponent::NotifyGathered(TSubclassOf<URZ_InventoryItemDefinition> Definition)
{
    // Only an inventory owned by a character with a player state announces what it gathered; for a
    // chest or the like nothing is sent. The payload carries the definition and the player state
    // but no count.
    const ACharacter* Character = Cast<ACharacter>(GetOwner());
    if (!IsValid(Character)) return;
    APlayerState* PlayerState = Character->GetPlayerState();
    if (!IsValid(PlayerState)) return;
    if (URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(Character))
    {
        FTriggerPayload_Gather Payload;
        Payload.GatheredItem = URZ_InventoryItemDefinition::IsValidDefinition(Definition.Get()) ? Definition : nullptr;
        Payload.PlayerContext = PlayerState;
        Callbacks->EmitCallback(TarnwickGameplayTags::Triggers_Gather, FInstancedStruct::Make(Payload));
    }
    RevealShortcuts(*Character, *PlayerState);
}

FRZ_InventoryUIVisibilityHooks& URZ_InventoryComponent::UIVisibilityHooks()
{
    // One set of hooks is shared by all components. Until it is bound, the visibility code in this
    // component does nothing.
    static FRZ_InventoryUIVisibilityHooks Hooks;
    return Hooks;
}

void URZ_InventoryComponent::RevealShortcuts(const ACharacter& Character, APlayerState& PlayerState)
{
    const FRZ_InventoryUIVisibilityHooks& Hooks = UIVisibilityHooks();
    if (!Hooks.IsBound()) return;
    UActorComponent* Visibility = Hooks.FindComponent(&PlayerState);
    if (!IsValid(Visibility)) return;
    // A locally controlled character takes the way through the client event, which checks what is
    // visible already. For any other character the four tags are added directly to the component
    // found for the player state.
    if (Character.IsLocallyControlled())
    {
        ClientTryAddInventoryShortcut();
        return;
    }
    const FGameplayTag Tags[] = {TarnwickGameplayTags::UI_HUD_Shortcut_Inventory, TarnwickGameplayTags::UI_HUD_WidgetSelector_Inventory,
                                 TarnwickGameplayTags::UI_HUD_Shortcut_Crafting, TarnwickGameplayTags::UI_HUD_WidgetSelector_Crafting};
    for (const FGameplayTag& Tag : Tags) Hooks.AddVisibleTag(Visibility, Tag);
}

UActorComponent* URZ_InventoryComponent::FindOwnersUIVisibility() const
{
    // Returns null as soon as one link is absent: bound hooks, a character as owner, its player
    // state, or the component itself.
    const FRZ_InventoryUIVisibilityHooks& Hooks = UIVisibilityHooks();
    const ACharacter* Character = Cast<ACharacter>(GetOwner());
    if (!Hooks.IsBound() || !IsValid(Character)) return nullptr;
    APlayerState* PlayerState = Character->GetPlayerState();
    if (!IsValid(PlayerState)) return nullptr;
    UActorComponent* Visibility = Hooks.FindComponent(PlayerState);
    return IsValid(Visibility) ? Visibility : nullptr;
}

void URZ_InventoryComponent::ClientTryAddInventoryShortcut()
{
    // Calls the event by its registered name, so the engine can route it to the owning client
    // before the _Implementation method runs. The text has to match the name given in the class
    // registration.
    ProcessEventWithArgs(this, TEXT("ClientTryAddInventoryShortcut"));
}

void URZ_InventoryComponent::ClientTryAddInventoryShortcut_Implementation()
{
    UActorComponent* Visibility = FindOwnersUIVisibility();
    if (!Visibility) return;
    const FRZ_InventoryUIVisibilityHooks& Hooks = UIVisibilityHooks();
    const auto RevealPair = [&](const FGameplayTag& Shortcut, const FGameplayTag& Selector) {
        // The shortcut tag stands for the pair: if it is visible, the selector is not added again
        // either.
        if (Hooks.HasVisibleTag(Visibility, Shortcut)) return;
        Hooks.AddVisibleTag(Visibility, Shortcut);
        Hooks.AddVisibleTag(Visibility, Selector);
    };
    RevealPair(TarnwickGameplayTags::UI_HUD_Shortcut_Inventory, TarnwickGameplayTags::UI_HUD_WidgetSelector_Inventory);
    RevealPair(TarnwickGameplayTags::UI_HUD_Shortcut_Crafting, TarnwickGameplayTags::UI_HUD_WidgetSelector_Crafting);
}

void URZ_InventoryComponent::AddItemsToInventory(TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32>& ItemsToAdd)
{
    // Top up the existing stacks first.
    const int32 N = InventoryList.Entries.Num();
    // Partly filled stacks are filled in cell order, so new cells are taken only for what is left
    // over. The loop ends early only on an empty map, as settled pairs stay in it until the end.
    for (int32 Index = 0; Index < N && !ItemsToAdd.IsEmpty(); ++Index)
    {
        const FRZ_InventoryEntry& Entry = InventoryList.Entries[Index];
        // Only the top-left cell is considered, otherwise a stack of several cells would be looked
        // at once per cell.
        if (!Entry.IsOccupied() || Entry.TopLeftIndex != Index) continue;
        int32* Count = ItemsToAdd.Find(TSubclassOf<URZ_InventoryItemDefinition>(DefinitionOf(Entry)));
        if (!Count || *Count <= 0) continue;
        // With a maximum of 10, a stack of 8 and 5 to add, the room is 2; the stack becomes 10 and
        // 3 remain for later stacks.
        const int32 Room = GetMaxStackSize(DefinitionOf(Entry)) - Entry.StackCount;
        if (Room <= 0) continue;
        const int32 A = std::min(Room, *Count);
        AddToExistingStack(Index, A);
        *Count -= A;
    }
    // Then new stacks.
    for (auto& Pair : ItemsToAdd)
    {
        // AddUpTo returns what it placed, so the pair is left with the rest. Nothing is undone
        // here: the caller reads from the map what did not fit.
        if (Pair.Value >= 1) Pair.Value -= AddUpTo(Pair.Key, nullptr, Pair.Value, nullptr);
    }
    RemoveSettled(ItemsToAdd);
    ItemsToAdd.Compact();
}

// --- Removing ------------------------------------------------------------------------------

int32 URZ_InventoryComponent::ResolveTopLeft(int32 Index) const
{
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    // Any cell of a stack leads to its top-left cell. An index outside the array or a cell without
    // a recorded one comes back unchanged.
    if (Entries.IsValidIndex(Index) && Entries[Index].TopLeftIndex != INDEX_NONE) return Entries[Index].TopLeftIndex;
    return Index;
}

bool URZ_InventoryComponent::RemoveItemByIndex(int32 Index, int32 StackCountToRemove)
{
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    // A negative removal would add items out of nothing.
    if (StackCountToRemove < 1 || !Entries.IsValidIndex(Index) || !Entries[Index].IsOccupied()) return false;
    const int32 Before = Entries[Index].StackCount;
    // Asking for more than the stack holds is no failure: a stack of 5 is cleared by a removal of
    // 9, and the result is true. Callers that need an exact amount must compare the counts first.
    const TOptional<FRZ_InventoryEntry> After = RemoveFromExistingStack(Entries[Index].TopLeftIndex, StackCountToRemove);
    if (!After) return false;
    return After->StackCount != Before || !After->IsOccupied();
}

bool URZ_InventoryComponent::RemoveItemByInstance(URZ_InventoryItemInstance* Instance, int32 StackCountToRemove)
{
    if (!IsValid(Instance) || StackCountToRemove < 1) return false;
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    for (int32 Index = 0; Index < Entries.Num(); ++Index)
    {
        // The first cell with the instance is enough, since RemoveItemByIndex goes on to the
        // stack's top-left cell by itself.
        if (Entries[Index].IsOccupied() && Entries[Index].Instance.Get() == Instance) return RemoveItemByIndex(Index, StackCountToRemove);
    }
    return false;
}

void URZ_InventoryComponent::RemoveItemsFromInventory(TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32>& ItemsToRemove)
{
    // Works on a copy, so the caller's map is not touched during the walk and gets its result in
    // one pass afterwards. Requests below one never enter the copy.
    TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32> Remaining;
    for (const auto& Pair : ItemsToRemove)
    {
        if (Pair.Value >= 1) Remaining.Add(Pair.Key, Pair.Value);
    }
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32 Index) {
        if (Remaining.IsEmpty()) return false;
        const TSubclassOf<URZ_InventoryItemDefinition> Definition(DefinitionOf(Entry));
        int32* Left = Remaining.Find(Definition);
        if (!Left) return true;
        // Asks the stack for all that is still wanted and lets the floor at zero limit it. With
        // stacks of 4 and 6 and 7 wanted, the first gives 4 and is cleared, the second gives 3 and
        // keeps 3.
        const TOptional<FRZ_InventoryEntry> After = RemoveFromExistingStack(Index, *Left);
        if (!After) return false;
        // A cleared stack reports -1, which would make the amount removed one too large, so it is
        // counted as zero.
        const int32 NewCount = After->IsOccupied() ? After->StackCount : 0;
        const int32 Removed = std::min(Entry.StackCount - NewCount, Entry.StackCount);
        if (Removed > 0) *Left -= Removed;
        if (*Left < 1) Remaining.Remove(Definition);
        return true;
    });
    for (auto& Pair : ItemsToRemove)
    {
        const int32* Left = Remaining.Find(Pair.Key);
        // A definition that has left the copy was fully removed and becomes 0. What stays in the
        // map after RemoveSettled is the part the inventory could not supply.
        Pair.Value = Pair.Value >= 1 ? (Left ? *Left : 0) : Pair.Value;
    }
    RemoveSettled(ItemsToRemove);
}

int32 URZ_InventoryComponent::RemoveItemDefinition(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 ItemCountToRemove)
{
    if (!URZ_InventoryItemDefinition::IsValidDefinition(ItemDefinition.Get()) || ItemCountToRemove < 1) return 0;
    TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32> Map;
    Map.Add(ItemDefinition, ItemCountToRemove);
    RemoveItemsFromInventory(Map);
    const int32* Left = Map.Find(ItemDefinition);
    // If the pair is gone from the map, the full amount was removed; otherwise the rest is taken
    // off. Asking for 7 with 5 in stock returns 5.
    return ItemCountToRemove - (Left ? *Left : 0);
}

void URZ_InventoryComponent::RemoveAllItemsFromInventory()
{
    VisitItems([&](const FRZ_InventoryEntry& Entry, int32 Index) {
        // The entry is the walk's own copy, so its count still holds the full stack while the
        // cells are being cleared.
        RemoveFromExistingStack(Index, Entry.StackCount);
        return true;
    });
}

// --- Size ----------------------------------------------------------------------------------

void URZ_InventoryComponent::ResizeCells(FIntPoint Size)
{
    TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    // Only the length of the array and the size change here. Items are not moved, so the caller
    // must have made sure that no stack is cut off or read under a wrong width.
    const int32 NewNum = Size.X * Size.Y;
    if (Entries.Num() > NewNum)
    {
        // The cells that went cannot be marked one by one, so the array is marked instead.
        Entries.SetNum(NewNum);
        InventoryList.MarkArrayDirty();
    }
    while (Entries.Num() < NewNum)
    {
        FRZ_InventoryEntry& Added = Entries.AddDefaulted_GetRef();
        InventoryList.MarkItemDirty(Added);
    }
    InventorySize = Size;
}

bool URZ_InventoryComponent::SetInventorySize(FIntPoint Size)
{
    if (Size.X < 0 || Size.Y < 0) return false;
    // Without cells of its own the component just takes over the size; the cells come from the
    // server.
    if (!OwnsCells())
    {
        InventorySize = Size;
        return true;
    }
    TArray<FRZ_PopulatedInventorySlot> Items;
    GetItems(Items);
    bool bPlain = Items.IsEmpty();
    if (!bPlain && Size.X == InventorySize.X)
    {
        // Same width: the cells keep their positions; only cells past the end may not hold items.
        bPlain = true;
        const int32 NewNum = Size.X * Size.Y;
        for (const FRZ_PopulatedInventorySlot& Item : Items)
        {
            // Going from 5 by 4 to 5 by 3 leaves cells 0 to 14. An item on cells 9 and 14 can
            // stay, while one that reaches cell 15 makes a new layout necessary.
            for (const int32 Index : Item.SlotIndices) bPlain = bPlain && Index < NewNum;
        }
    }
    if (bPlain)
    {
        ResizeCells(Size);
        return true;
    }
    TArray<FPlacement> Plan;
    // Planning changes no cell, so if an item finds no place the inventory stays as it was, with
    // its old size.
    if (!PlanPlacement(Items, Size, false, Plan)) return false;
    ApplyPlacement(Items, Size, Plan);
    return true;
}

bool URZ_InventoryComponent::PlanPlacement(const TArray<FRZ_PopulatedInventorySlot>& Items, FIntPoint GridSize, bool bMerge,
                                           TArray<FPlacement>& Out) const
{
    const int32 W = GridSize.X;
    const int32 H = GridSize.Y;
    TArray<bool> Taken;
    // The plan has its own map of taken cells for the new grid, independent of what the real cells
    // hold.
    Taken.SetNumZeroed(std::max(0, W * H));
    Out.Reset();
    for (const FRZ_PopulatedInventorySlot& Item : Items)
    {
        const FRZ_InventoryEntry& Entry = Item.Entry;
        const UClass* Definition = DefinitionOf(Entry);
        if (bMerge)
        {
            const int32 Max = GetEntryMaxStackSize(Entry);
            bool bMerged = false;
            for (FPlacement& Placed : Out)
            {
                // Only whole stacks are joined. With a maximum of 10, stacks of 6 and 4 become
                // one, but 6 and 5 stay apart. The joined stack keeps the instance that was placed
                // first.
                if (Max > 1 && Placed.Instance->ItemDefinition.Get() == Definition && Placed.Count + Entry.StackCount <= Max)
                {
                    Placed.Count += Entry.StackCount;
                    bMerged = true;
                    break;
                }
            }
            if (bMerged) continue;
        }
        const FIntPoint Size = GetEntrySlotSize(Entry);
        if (Size.X < 1 || Size.Y < 1) return false;
        int32 Found = INDEX_NONE;
        // Takes the first position, row by row, where the item lies wholly within the grid and on
        // free cells. The order of the items therefore shapes the result: a large item that comes
        // late may find no place that it would have had earlier.
        for (int32 Y = 0; Y + Size.Y <= H && Found == INDEX_NONE; ++Y)
        {
            for (int32 X = 0; X + Size.X <= W && Found == INDEX_NONE; ++X)
            {
                bool bFree = true;
                for (int32 R = 0; R < Size.Y && bFree; ++R)
                {
                    for (int32 C = 0; C < Size.X && bFree; ++C) bFree = !Taken[(X + C) + (Y + R) * W];
                }
                if (!bFree) continue;
                for (int32 R = 0; R < Size.Y; ++R)
                {
                    for (int32 C = 0; C < Size.X; ++C) Taken[(X + C) + (Y + R) * W] = true;
                }
                Found = X + Y * W;
            }
        }
        // One item without a place ends the whole plan. Out may hold earlier placements by then,
        // so it is of use only when the result is true.
        if (Found == INDEX_NONE) return false;
        Out.Add({Entry.Instance.Get(), Entry.StackCount, Size, Found});
    }
    return true;
}

void URZ_InventoryComponent::ApplyPlacement(const TArray<FRZ_PopulatedInventorySlot>& Items, FIntPoint GridSize, const TArray<FPlacement>& Plan)
{
    // The instances stay registered while they move; only those merged away are let go.
    for (FRZ_InventoryEntry& Entry : InventoryList.Entries)
    {
        // Cells that are empty already are not marked, so they are not sent again for nothing.
        if (IsValid(Entry.Instance.Get()) || Entry.StackCount != -1 || Entry.TopLeftIndex != INDEX_NONE)
        {
            ClearCell(Entry);
            InventoryList.MarkItemDirty(Entry);
        }
    }
    ResizeCells(GridSize);
    // The new size has to be set by now, because WriteItem turns the top-left index into a column
    // and row with the current width.
    for (const FPlacement& Placed : Plan) WriteItem(Placed.Instance, Placed.Count, Placed.Size, Placed.TopLeft);
    // Instances that found a place are still held by a cell and stay registered; the others are
    // released.
    for (const FRZ_PopulatedInventorySlot& Item : Items) ReleaseIfUnused(Item.Entry.Instance.Get());
    TArray<int32> All;
    // Any cell may have changed its content, so all indices are reported, after the separate
    // broadcasts of the writes.
    for (int32 Index = 0; Index < InventoryList.Entries.Num(); ++Index) All.Add(Index);
    OnIndicesModified.Broadcast(this, All);
}

// --- Queries -------------------------------------------------------------------------------

FRZ_InventoryEntry URZ_InventoryComponent::GetEntryByIndex(int32 Index) const
{
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    // An index outside the array gives a default entry instead of a failure, and changes to the
    // copy do not reach the cells.
    return Entries.IsValidIndex(Index) ? Entries[Index].MakeCopy() : FRZ_InventoryEntry();
}

void URZ_InventoryComponent::GetItems(TArray<FRZ_PopulatedInventorySlot>& ItemsToSlot) const
{
    // Lists each stack once, in the order of its first cell. The results are appended, so a caller
    // that wants only these must pass an empty array.
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    const int32 W = InventorySize.X;
    TArray<bool> Visited;
    Visited.SetNumZeroed(Entries.Num());
    for (int32 Index = 0; Index < Entries.Num(); ++Index)
    {
        if (Visited[Index] || !CellAt(Index).IsOccupied()) continue;
        FRZ_PopulatedInventorySlot& Slot = ItemsToSlot.AddDefaulted_GetRef();
        Slot.Entry = Entries[Index].MakeCopy();
        // Turns the index into column and row: in a width of 5, index 7 is column 2 of row 1.
        Slot.StartSlot = W > 0 ? FIntPoint(Index % W, Index / W) : FIntPoint(0, 0);
        VisitArea(Index, GetEntrySlotSize(Entries[Index]), [&](FIntPoint P, bool bInside) {
            if (bInside) Slot.SlotIndices.Add(P.X + P.Y * W);
            return true;
        });
        // Marks the whole footprint, so the stack's other cells are not listed as further items.
        for (const int32 Covered : Slot.SlotIndices)
        {
            if (Visited.IsValidIndex(Covered)) Visited[Covered] = true;
        }
    }
}

TOptional<int32> URZ_InventoryComponent::GetSlotPositionIndexIfInBounds(FIntPoint SlotPosition) const
{
    // Only a position inside the grid has an index. Column 5 in a width of 5 would otherwise pass
    // as the first cell of the next row.
    if (IsSlotPositionOutOfBounds(SlotPosition)) return NullOpt;
    return SlotPosition.X + SlotPosition.Y * InventorySize.X;
}

bool URZ_InventoryComponent::IsSlotPositionOutOfBounds(FIntPoint P) const
{
    return P.X < 0 || P.X >= InventorySize.X || P.Y < 0 || P.Y >= InventorySize.Y;
}

bool URZ_InventoryComponent::IsOutOfBounds(int32 StartIndex, FIntPoint Size) const
{
    // The walk's answer without walking: some position of a non-empty area lies outside.
    if (Size.X <= 0 || Size.Y <= 0) return false;
    if (InventorySize.X > 0)
    {
        // In a grid of 5 by 4, start 4 with size 2 by 1 is outside, because column 4 plus 2
        // exceeds 5; the area does not wrap into the next row.
        const int32 X0 = StartIndex % InventorySize.X;
        const int32 Y0 = StartIndex / InventorySize.X;
        return X0 < 0 || Y0 < 0 || X0 + Size.X > InventorySize.X || Y0 + Size.Y > InventorySize.Y;
    }
    bool bOut = false;
    // With a width of zero the walk reports one outside position, so any area with extent is out
    // of bounds.
    VisitArea(StartIndex, Size, [&](FIntPoint, bool bInside) {
        bOut = !bInside;
        return bInside;
    });
    return bOut;
}

bool URZ_InventoryComponent::IsAreaEmpty(int32 StartIndex, FIntPoint Size) const
{
    // Speaks only about the cells the walk reaches, and an area without extent counts as empty.
    // Whether the area fits the grid is a question for IsOutOfBounds.
    bool bEmpty = true;
    VisitCells(StartIndex, Size, [&](int32 Index, const FRZ_InventoryEntry&) {
        bEmpty = !CellAt(Index).IsOccupied();
        return bEmpty;
    });
    return bEmpty;
}

bool URZ_InventoryComponent::TryGetInBoundsItemSlotIndexes(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, TArray<int32>& Slots,
                                                           int32 TopLeftIndex) const
{
    // The list is all or nothing: if a single position is outside, it comes back empty with false.
    // An item without extent gives true with an empty list.
    Slots.Reset();
    bool bInside = true;
    VisitArea(TopLeftIndex, GetSlotSize(ItemDefinition), [&](FIntPoint P, bool bIn) {
        if (!bIn)
        {
            bInside = false;
            return false;
        }
        Slots.Add(P.X + P.Y * InventorySize.X);
        return true;
    });
    if (!bInside) Slots.Reset();
    return bInside;
}

FIntPoint URZ_InventoryComponent::GetSlotSize(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const
{
    // The override wins over everything, even an absent definition. Otherwise no definition means
    // no extent, and a definition without inventory data takes one cell.
    if (bOverrideSlotSize) return SlotSizeOverride;
    const URZ_InventoryItemDefinition* Defaults = DefaultsOf(ItemDefinition);
    if (!Defaults) return FIntPoint(0, 0);
    const URZ_ItemFragment_InventoryData* Data = Defaults->FindFragmentByClass<URZ_ItemFragment_InventoryData>();
    return Data ? Data->ItemSize : FIntPoint(1, 1);
}

FIntPoint URZ_InventoryComponent::GetEntrySlotSize(const FRZ_InventoryEntry& ItemEntry) const
{
    return IsValid(ItemEntry.Instance.Get()) ? GetSlotSize(ItemEntry.Instance->ItemDefinition) : FIntPoint(0, 0);
}

int32 URZ_InventoryComponent::GetMaxStackSize(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const
{
    // The override applies to all items alike, so a component can, for example, hold bigger or
    // smaller stacks than the definition allows elsewhere.
    return bOverrideMaxStackSize ? MaxStackSizeOverride : URZ_InventoryFunctionLibrary::GetItemDefinitionMaxStackSize(ItemDefinition);
}

int32 URZ_InventoryComponent::GetEntryMaxStackSize(const FRZ_InventoryEntry& ItemEntry) const
{
    // An entry without a valid instance has a maximum of 0, so nothing can be added to it.
    return IsValid(ItemEntry.Instance.Get()) ? GetMaxStackSize(ItemEntry.Instance->ItemDefinition) : 0;
}

bool URZ_InventoryComponent::IsTypeEverAllowedAtInventoryIndex(int32 StartIndex, TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const
{
    const URZ_InventoryItemDefinition* Defaults = DefaultsOf(ItemDefinition);
    if (!Defaults) return false;
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    // A cell without slot tags takes any item; one with tags needs at least one in common with the
    // item. Only the start cell's tags are compared. Whether the cell is taken does not matter
    // here.
    if (Entries.IsValidIndex(StartIndex) && !Entries[StartIndex].SlotTags.IsEmpty() && !Defaults->ItemTags.HasAny(Entries[StartIndex].SlotTags))
    {
        return false;
    }
    return !IsOutOfBounds(StartIndex, GetSlotSize(ItemDefinition));
}

bool URZ_InventoryComponent::IsTypeEverAllowed(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const
{
    for (int32 Index = 0; Index < InventoryList.Entries.Num(); ++Index)
    {
        // One start cell that would take the item on an empty grid is enough, so true does not
        // mean there is room now.
        if (IsTypeEverAllowedAtInventoryIndex(Index, ItemDefinition)) return true;
    }
    return false;
}

int32 URZ_InventoryComponent::FindStartIndex(TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd) const
{
    // With a maximum of 1 no stack can grow, so the search for a merge is skipped.
    if (GetMaxStackSize(Item) > 1)
    {
        const int32 Merge = FindStartIndexToMergeWith(Item, ItemStackToAdd);
        if (Merge != INDEX_NONE) return Merge;
    }
    return FindStartIndexForFreeSlot(Item, ItemStackToAdd);
}

bool URZ_InventoryComponent::IsMergeTarget(int32 Index, TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd, int32 MaxStack) const
{
    // Plain fields first: most cells are ruled out without their instance.
    const FRZ_InventoryEntry& Entry = InventoryList.Entries[Index];
    // With a maximum of 10 and 4 to add, a stack of 6 passes and one of 7 does not. The whole
    // share has to fit; splitting it is left to AddUpTo.
    if (Entry.StackCount < 1 || MaxStack < ItemStackToAdd + Entry.StackCount || !Entry.Instance.Get()) return false;
    const FCellView Cell = CellAt(Index);
    return Cell.IsOccupied() && Cell.Definition == Item.Get() && IsTypeEverAllowedAtInventoryIndex(Index, Item);
}

int32 URZ_InventoryComponent::FindStartIndexToMergeWith(TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd) const
{
    if (!URZ_InventoryItemDefinition::IsValidDefinition(Item.Get()) || ItemStackToAdd == 0) return INDEX_NONE;
    const int32 Max = GetMaxStackSize(Item);
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    // For a negative amount the sum test passes for stacks at their maximum as well, so every cell
    // has to be looked at.
    if (ItemStackToAdd < 0)
    {
        // Taking away fits full stacks too, which no room lists.
        for (int32 Index = 0; Index < Entries.Num(); ++Index)
        {
            if (IsMergeTarget(Index, Item, ItemStackToAdd, Max)) return Index;
        }
        return INDEX_NONE;
    }
    // A stack that takes the share is below its maximum by at least the share: its definition's
    // room lists it with that count.
    if (Max - ItemStackToAdd < 1) return INDEX_NONE;
    EnsureCellIndex();
    // With a maximum of 10 and a share of 4, the limit is 6: stacks holding 6 or fewer can take
    // it.
    const int32 Limit = Max - ItemStackToAdd;
    const FCellIndex::FRoom& Room = RoomOf(Item.Get(), Max);
    // The room gives the candidates in cell order, and the test on each adds what the room does
    // not know, such as the slot tags.
    for (int32 Index = Room.FindFirst(0, Limit); Index != INDEX_NONE; Index = Room.FindFirst(Index + 1, Limit))
    {
        if (IsMergeTarget(Index, Item, ItemStackToAdd, Max)) return Index;
    }
    return INDEX_NONE;
}

// Needs a grid width above zero and an index that is not negative, since both go into the division
// unchecked.
bool URZ_InventoryComponent::IsFreeAreaAt(int32 Index, FIntPoint Size) const
{
    const int32 W = InventorySize.X;
    const int32 H = InventorySize.Y;
    const int32 N = InventoryList.Entries.Num();
    const int32 X = Index % W;
    const int32 Y = Index / W;
    // Checked before any cell, as the index sums below would otherwise run over the row's end into
    // the next row.
    if (X + Size.X > W || Y + Size.Y > H) return false;
    for (int32 R = 0; R < Size.Y; ++R)
    {
        for (int32 C = 0; C < Size.X; ++C)
        {
            const int32 Cell = (X + C) + (Y + R) * W;
            // The array may be shorter than the size suggests, so a cell past its end counts as
            // not free. Any valid instance blocks the area, whatever its count.
            if (Cell >= N || CellAt(Cell).bValid) return false;
        }
    }
    return true;
}

int32 URZ_InventoryComponent::FindStartIndexForFreeSlot(TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd) const
{
    if (!URZ_InventoryItemDefinition::IsValidDefinition(Item.Get()) || ItemStackToAdd == 0) return INDEX_NONE;
    const FIntPoint Size = GetSlotSize(Item);
    const TArray<FRZ_InventoryEntry>& Entries = InventoryList.Entries;
    // An item without extent needs no free cell, so the first one is as good as any. AddUpTo
    // refuses such items before it gets here.
    if (Size.X <= 0 || Size.Y <= 0) return Entries.IsEmpty() ? INDEX_NONE : 0;
    // Cells without a grid width to place them in hold no area.
    if (InventorySize.X <= 0) return INDEX_NONE;
    EnsureCellIndex();
    FCellIndex::FFreeFrom* Hint = CellIndex.FreeFrom.FindByPredicate([&](const FCellIndex::FFreeFrom& Free) { return Free.Size == Size; });
    if (!Hint) Hint = &CellIndex.FreeFrom.Add_GetRef(FCellIndex::FFreeFrom{Size, 0});
    // For each footprint the hint records that no area before it is free, so the search can start
    // there. IndexCell moves the hint back when a cell becomes free, and without that a freed
    // place would be missed.
    int32 Index = Hint->From;
    while (Index < Entries.Num() && !IsFreeAreaAt(Index, Size)) ++Index;
    // After a search in vain the hint stands at the end, so the next search for this footprint is
    // over at once until a cell is freed.
    Hint->From = Index;
    return Index < Entries.Num() ? Index : INDEX_NONE;
}

// --- The index of the adds -----------------------------------------------------------------

URZ_InventoryComponent::FCellIndex::FStamp URZ_InventoryComponent::CellIndexStamp() const
{
    // Collects what the index depends on. If any of it differs from the stamp kept in the index,
    // the index no longer describes these cells.
    FCellIndex::FStamp Stamp;
    Stamp.ArrayKey = InventoryList.GetArrayReplicationKey();
    Stamp.NumCells = InventoryList.Entries.Num();
    Stamp.Cells = InventoryList.Entries.GetData();
    Stamp.GridSize = InventorySize;
    // An instance can become invalid without a write to its cell. After a collection its address
    // may also belong to another object, and the index keeps plain pointers.
    Stamp.GarbageMarks = GetGarbageMarkSerial();
    Stamp.Collections = GetNumGarbageCollections();
    Stamp.DefinitionChanges = URZ_InventoryItemInstance::GetDefinitionChanges();
    return Stamp;
}

void URZ_InventoryComponent::EnsureCellIndex() const
{
    // Called before each use of the index, so the cost of a rebuild falls on the first search
    // after a change from outside WriteItem.
    if (IsCellIndexInStep()) return;
    // The searches start from the first cell again, and each definition's room is listed anew
    // when it is next asked for.
    CellIndex.FreeFrom.Reset();
    CellIndex.Rooms.Reset();
    // Sized to the current cells, since RoomOf and IndexCell use cell indices in it without a
    // check.
    CellIndex.ListedIn.Init(nullptr, InventoryList.Entries.Num());
    CellIndex.bHoldersCounted = false;
    CellIndex.Holders.Reset();
    CellIndex.CountedAt.Reset();
    CellIndex.Seen = CellIndexStamp();
    CellIndex.bBuilt = true;
}

// Gives the room of a definition, listing its stacks below the maximum on first use.
// EnsureCellIndex has to run first. The reference points into the map of rooms, so it must not be
// held across another call that may add a room.
const URZ_InventoryComponent::FCellIndex::FRoom& URZ_InventoryComponent::RoomOf(UClass* Definition, int32 MaxStack) const
{
    FCellIndex::FRoom* Room = CellIndex.Rooms.Find(Definition);
    // The maximum can change without a write to any cell, for example through the override, so a
    // room made for another maximum is listed anew.
    if (Room && Room->MaxStack == MaxStack) return *Room;
    if (!Room) Room = &CellIndex.Rooms.Add(Definition);
    const int32 NumCells = InventoryList.Entries.Num();
    Room->Reset(NumCells, MaxStack);
    for (int32 Index = 0; Index < NumCells; ++Index)
    {
        const FCellView Cell = CellAt(Index);
        // Takes back this definition's earlier listing, so that a stack that no longer qualifies
        // is not left marked as listed.
        if (CellIndex.ListedIn[Index] == Definition) CellIndex.ListedIn[Index] = nullptr;
        if (Cell.IsOccupied() && Cell.Definition == Definition && Cell.Count < MaxStack)
        {
            Room->Set(Index, Cell.Count);
            CellIndex.ListedIn[Index] = Definition;
        }
    }
    return *Room;
}

void URZ_InventoryComponent::CountHolder(int32 Index) const
{
    const URZ_InventoryItemInstance* Held = InventoryList.Entries[Index].Instance.Get();
    const URZ_InventoryItemInstance*& Counted = CellIndex.CountedAt[Index];
    // A mere change of count leaves the holder as it was, so nothing has to be counted.
    if (Counted == Held) return;
    // An instance leaves the map with its last cell, because IsHeldHere asks only whether the key
    // exists.
    if (int32* Cells = CellIndex.Holders.Find(Counted); Cells && --*Cells < 1) CellIndex.Holders.Remove(Counted);
    ++CellIndex.Holders.FindOrAdd(Held);
    Counted = Held;
}

// Brings the index up to date for one cell after it was written: first the old listing is taken
// out, then the new content is entered. It expects an index that was in step before the write.
void URZ_InventoryComponent::IndexCell(int32 Index) const
{
    if (CellIndex.bHoldersCounted) CountHolder(Index);
    UClass*& Listed = CellIndex.ListedIn[Index];
    if (Listed)
    {
        // The cell is taken out of the room it was listed in, which may belong to another item
        // than the one it holds now.
        if (FCellIndex::FRoom* Room = CellIndex.Rooms.Find(Listed)) Room->Set(Index, -1);
        Listed = nullptr;
    }
    const FCellView Cell = CellAt(Index);
    if (!Cell.bValid)
    {
        // A free cell: an area covering it may start as far back as its footprint reaches.
        const int32 W = InventorySize.X;
        for (FCellIndex::FFreeFrom& Free : CellIndex.FreeFrom)
        {
            // In a width of 5, a 2 by 2 area covering cell 13 starts at the earliest 5 plus 1
            // cells before it, at cell 7, which covers 7, 8, 12 and 13. The hint moves back to 7
            // if it was further on. Filling a cell needs no such step, since it frees nothing
            // before the hint.
            const int32 Back = std::max(0, Free.Size.Y - 1) * W + std::max(0, Free.Size.X - 1);
            Free.From = std::min(Free.From, std::max(0, Index - Back));
        }
        return;
    }
    if (!Cell.IsOccupied() || !Cell.Definition) return;
    // A definition without a room gets one, from every cell, when it is next asked for.
    FCellIndex::FRoom* Room = CellIndex.Rooms.Find(Cell.Definition);
    // A stack at its maximum is not listed, so it drops out when it fills up and returns when
    // something is taken from it.
    if (!Room || Cell.Count >= Room->MaxStack) return;
    Room->Set(Index, Cell.Count);
    Listed = Cell.Definition;
}

namespace
{
// Above every limit the searches use, so a cell with this value never matches and never wins a
// minimum against a real count.
constexpr int32 NotListed = std::numeric_limits<int32>::max();
}

void URZ_InventoryComponent::FCellIndex::FRoom::Reset(int32 NumCells, int32 InMaxStack)
{
    // The room is a binary tree in one array: node 1 is the root, node n has the children 2n and
    // 2n + 1, and cell i is leaf Leaves + i. For 20 cells there are 32 leaves and 64 entries, of
    // which entry 0 is not used.
    MaxStack = InMaxStack;
    Leaves = 1;
    while (Leaves < NumCells) Leaves *= 2;
    Least.Init(NotListed, 2 * Leaves);
}

void URZ_InventoryComponent::FCellIndex::FRoom::Set(int32 Index, int32 Count)
{
    // A negative count takes the cell out of the room.
    int32 Node = Leaves + Index;
    Least[Node] = Count < 0 ? NotListed : Count;
    // Each node above the leaf holds the least count below it. With 8 leaves, cell 5 is node 13,
    // and nodes 6, 3 and 1 are worked out again.
    for (Node /= 2; Node >= 1; Node /= 2) Least[Node] = std::min(Least[2 * Node], Least[2 * Node + 1]);
}

int32 URZ_InventoryComponent::FCellIndex::FRoom::FindFirst(int32 From, int32 Limit) const
{
    // Finds the lowest cell from From on whose count is at most Limit, in steps that grow with the
    // tree's height and not with the number of cells. The root's minimum settles at once whether
    // any cell qualifies. From may equal Leaves, as callers pass the last hit plus one.
    if (From < 0 || From >= Leaves || Least[1] > Limit) return INDEX_NONE;
    // Up from the leaf at From until a run to the right holds a count within the limit...
    int32 Node = Leaves + From;
    // Take 8 leaves, cell 2 with 9, cell 5 with 4, and a search from 0 with limit 6. The climb
    // goes from node 8 over 9 and 5 to 3, whose minimum is 4; the descent goes over 6 to 13, which
    // is cell 5.
    if (Least[Node] > Limit)
    {
        while (true)
        {
            // A left child's right sibling covers the cells right after it.
            while (Node % 2 == 1)
            {
                Node /= 2;
                // Reaching the root from a right child means that no cells are left to the right.
                if (Node <= 1) return INDEX_NONE;
            }
            ++Node;
            if (Least[Node] <= Limit) break;
        }
        // ...then down to the first leaf of that run within the limit.
        while (Node < Leaves) Node = Least[2 * Node] <= Limit ? 2 * Node : 2 * Node + 1;
    }
    return Node - Leaves;
}

// --- Access --------------------------------------------------------------------------------

APlayerController* URZ_InventoryComponent::GetRemoteRequester() const
{
    return GetRemoteRequesterOf(this);
}

APlayerController* URZ_InventoryComponent::GetRemoteRequesterOf(const UActorComponent* Component)
{
    const AActor* Owner = Component ? Component->GetOwner() : nullptr;
    // The question makes sense only where requests arrive, so a client gets null, as does a
    // component without an owner.
    if (!Owner || Component->GetNetMode() == NM_Client) return nullptr;
    const UNetConnection* Connection = Owner->GetNetConnection();
    APlayerController* Player = Connection ? Cast<APlayerController>(Connection->OwningActor.Get()) : nullptr;
    // Null stands for "no remote player behind this owner": there is no connection, or its
    // controller is local. The checks below let such calls pass.
    return Player && !Player->IsLocalController() ? Player : nullptr;
}

bool URZ_InventoryComponent::CanBeUsedBy(const APlayerController* Player) const
{
    // Access is limited only for a given player; a call without one is not restricted.
    if (!Player) return true;
    const AActor* Owner = GetOwner();
    if (!Owner || IsGarbage()) return false;
    // A player's own pawn and player state are usable at any distance and without being opened.
    if (Owner == Player->GetPawn() || Owner == Player->GetPlayerState<APlayerState>()) return true;
    // Follows the owner links upwards, so an item or actor that belongs to the controller through
    // several steps counts as the player's own.
    for (const AActor* Chain = Owner; Chain; Chain = Chain->GetOwner())
    {
        if (Chain == Player) return true;
    }
    const bool bOpened = std::any_of(OpenedFor.begin(), OpenedFor.end(), [&](const TWeakObjectPtr<APlayerController>& Opened) { return Opened.Get() == Player; });
    const APawn* Pawn = Player->GetPawn();
    // Any other inventory must have been opened for the player, and the pawn must be within range
    // at the time of each request. Walking away thus ends the use even if it was never closed.
    return bOpened && Pawn && Pawn->GetDistanceTo(Owner) <= ContainerUseRange;
}

void URZ_InventoryComponent::OpenForPlayer(APlayerController* Player)
{
    if (!Player) return;
    // Closing first keeps the player in the list once, so a single close is enough after repeated
    // opens.
    CloseForPlayer(Player);
    OpenedFor.Add(Player);
}

void URZ_InventoryComponent::CloseForPlayer(APlayerController* Player)
{
    // Also clears out players who no longer exist, so the list does not grow with those who left
    // without closing.
    OpenedFor.RemoveAll([&](const TWeakObjectPtr<APlayerController>& Opened) { return !Opened.IsValid() || Opened.Get() == Player; });
}

bool URZ_InventoryComponent::RequesterMayUse(std::initializer_list<const URZ_InventoryComponent*> Inventories) const
{
    // The requester comes from this component's owner, while the test is put to each inventory in
    // the list. Null inventories are passed over, and one that refuses is enough to turn the
    // request down.
    const APlayerController* Requester = GetRemoteRequester();
    return !Requester || std::all_of(Inventories.begin(), Inventories.end(), [&](const URZ_InventoryComponent* Inventory) {
        return !Inventory || Inventory->CanBeUsedBy(Requester);
    });
}

bool URZ_InventoryComponent::RequesterMayUseAll(const TArray<URZ_InventoryComponent*>& Inventories) const
{
    // Applies the same rule to an array built at run time; an empty one passes.
    const APlayerController* Requester = GetRemoteRequester();
    return !Requester || std::all_of(Inventories.begin(), Inventories.end(), [&](const URZ_InventoryComponent* Inventory) {
        return !Inventory || Inventory->CanBeUsedBy(Requester);
    });
}
