/*
 * Lays the configured equipment slots out as one inventory grid, each slot below the previous one,
 * so that the inherited cell storage can hold the equipment. BuildSlots sizes the grid and stamps
 * tags on the cells; lookups and adds then start from a slot's top-left cell, where its item is
 * kept. Adds run through AddToSlots, which fills accepting slots in order, and changes to a
 * top-left cell are passed on as OnEquipmentChanged. The grid must be built before slots can
 * accept items.
 */
#include "Inventory/RZ_EquipmentComponent.h"

#include "GameFramework/Actor.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

IMPLEMENT_STRUCT(FRZ_EquipmentSlot)
    .Property("Size", &ThisStruct::Size, CPF_Edit | CPF_BlueprintVisible)
    .Property("SlotTags", &ThisStruct::SlotTags, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_EquipmentComponent)
    .Property("EquipmentSlots", &ThisClass::EquipmentSlots, CPF_Edit | CPF_BlueprintReadOnly)
    .Function("OnInventoryIndicesChanges", &ThisClass::OnInventoryIndicesChanges, FUNC_None, {"InventoryComponent", "ChangedIndices"});

URZ_EquipmentComponent::URZ_EquipmentComponent()
{
    bOverrideSlotSize = true;
    SlotSizeOverride = FIntPoint(1, 1);
}

// With slot sizes 2x2 and 1x3 the grid is 2 wide and 5 high, and slot 1 starts at 2 rows * 2 = 4.
// The result depends on InventorySize.X, so it holds once BuildSlots has set that.
int32 URZ_EquipmentComponent::GetSlotTopLeftIndex(int32 SlotIndex) const
{
    if (!EquipmentSlots.IsValidIndex(SlotIndex)) return INDEX_NONE;
    int32 Rows = 0;
    for (int32 I = 0; I < SlotIndex; ++I) Rows += EquipmentSlots[I].Size.Y;
    return Rows * InventorySize.X;
}

void URZ_EquipmentComponent::BeginPlay()
{
    Super::BeginPlay();
    if (!bListening)
    {
        // Bound before the slots are built and the default items added, so that changes announced
        // during those steps are heard as well.
        OnIndicesModified.AddUniqueDynamic(this, &URZ_EquipmentComponent::OnInventoryIndicesChanges);
        bListening = true;
    }
    BuildSlots();
    const AActor* Owner = GetOwner();
    if (!Owner || !Owner->HasAuthority()) return;
    for (const FRZ_DefaultInventoryItem& Item : DefaultItems)
    {
        if (URZ_InventoryItemDefinition::IsValidDefinition(Item.ItemDefinition.Get()) && Item.StackCount > 0)
        {
            AddItemDefinition(Item.ItemDefinition, Item.StackCount);
        }
    }
}

void URZ_EquipmentComponent::BuildSlots()
{
    FIntPoint Size(0, 0);
    for (const FRZ_EquipmentSlot& Slot : EquipmentSlots)
    {
        Size.X = std::max(Size.X, Slot.Size.X);
        Size.Y += Slot.Size.Y;
    }
    if (OwnsCells()) ResizeCells(Size);
    // Set before the loop below, since the top-left and cell indices are computed from the width.
    InventorySize = Size;
    const AActor* Owner = GetOwner();
    // Clients set the size but leave the tags and top-left indices to the authority, whose entries
    // are marked dirty for replication.
    if (!Owner || !Owner->HasAuthority() || !OwnsCells()) return;
    for (int32 SlotIndex = 0; SlotIndex < EquipmentSlots.Num(); ++SlotIndex)
    {
        const int32 TopLeft = GetSlotTopLeftIndex(SlotIndex);
        TArray<int32> Cells;
        GetEquipmentSlotIndicesByIndex(SlotIndex, Cells);
        for (const int32 Cell : Cells)
        {
            FRZ_InventoryEntry& Entry = InventoryList.Entries[Cell];
            Entry.SlotTags = EquipmentSlots[SlotIndex].SlotTags;
            // For a 1x3 slot starting at cell 4 in a grid 2 wide, cells 4, 6 and 8 get
            // TopLeftIndex 4.
            Entry.TopLeftIndex = TopLeft;
            InventoryList.MarkItemDirty(Entry);
        }
    }
}

// Reads the tags stamped on the cell and not the configuration, so it is false until they are
// there, and a slot without tags accepts nothing. One tag shared with the item is enough.
bool URZ_EquipmentComponent::SlotAccepts(int32 SlotIndex, TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const
{
    const int32 TopLeft = GetSlotTopLeftIndex(SlotIndex);
    const TArray<FRZ_InventoryEntry>& Entries = GetAllEntries();
    if (!Entries.IsValidIndex(TopLeft) || Entries[TopLeft].SlotTags.IsEmpty()) return false;
    const UClass* Class = ItemDefinition.Get();
    if (!URZ_InventoryItemDefinition::IsValidDefinition(Class)) return false;
    return Class->GetDefaultObject<URZ_InventoryItemDefinition>()->ItemTags.HasAny(Entries[TopLeft].SlotTags);
}

// On top of the inherited rule, StartIndex must be a slot's top-left cell and the item's footprint
// must fit in that slot, so the slot's other cells are refused.
bool URZ_EquipmentComponent::IsTypeEverAllowedAtInventoryIndex(int32 StartIndex, TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const
{
    if (!Super::IsTypeEverAllowedAtInventoryIndex(StartIndex, ItemDefinition)) return false;
    const FIntPoint Footprint = GetSlotSize(ItemDefinition);
    for (int32 SlotIndex = 0; SlotIndex < EquipmentSlots.Num(); ++SlotIndex)
    {
        const FRZ_EquipmentSlot& Slot = EquipmentSlots[SlotIndex];
        if (GetSlotTopLeftIndex(SlotIndex) == StartIndex && Slot.Size.X >= Footprint.X && Slot.Size.Y >= Footprint.Y) return true;
    }
    return false;
}

int32 URZ_EquipmentComponent::FindStartIndex(TSubclassOf<URZ_InventoryItemDefinition> Item, int32 ItemStackToAdd) const
{
    const int32 Max = GetMaxStackSize(Item);
    const TArray<FRZ_InventoryEntry>& Entries = GetAllEntries();
    for (int32 SlotIndex = 0; SlotIndex < EquipmentSlots.Num(); ++SlotIndex)
    {
        if (!SlotAccepts(SlotIndex, Item)) continue;
        const int32 TopLeft = GetSlotTopLeftIndex(SlotIndex);
        if (!IsTypeEverAllowedAtInventoryIndex(TopLeft, Item)) continue;
        const FRZ_InventoryEntry& Entry = Entries[TopLeft];
        // An empty slot is returned without comparing ItemStackToAdd to Max, so a caller has to
        // cap the amount, as URZ_DragDropInstigator::Place does.
        if (!Entry.IsOccupied()) return TopLeft;
        if (Entry.Instance->ItemDefinition.Get() == Item.Get() && Max >= ItemStackToAdd + Entry.StackCount) return TopLeft;
    }
    return INDEX_NONE;
}

// Returns how many were added, which may be fewer than asked: 25 items with a maximum of 10 go as
// 10, 10 and 5 into three empty accepting slots, and with two such slots the result is 20. Steps,
// when given, records each slot and amount so that AddItemDefinition can undo a partial add.
int32 URZ_EquipmentComponent::AddToSlots(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 StackCount, TArray<FAddStep>* Steps)
{
    if (!URZ_InventoryItemDefinition::IsValidDefinition(ItemDefinition.Get()) || StackCount < 1) return 0;
    const int32 Max = GetMaxStackSize(ItemDefinition);
    int32 Left = StackCount;
    for (int32 SlotIndex = 0; SlotIndex < EquipmentSlots.Num() && Left > 0; ++SlotIndex)
    {
        if (!SlotAccepts(SlotIndex, ItemDefinition)) continue;
        const int32 TopLeft = GetSlotTopLeftIndex(SlotIndex);
        const FRZ_InventoryEntry& Entry = GetAllEntries()[TopLeft];
        int32 Taken = 0;
        if (!Entry.IsOccupied())
        {
            // A slot holds at most one full stack; the rest goes on to the next accepting slot.
            Taken = std::min(Left, Max);
            // A maximum below one holds for later slots too, so the search ends; a full stack
            // below just moves on to the next slot.
            if (Taken < 1) break;
            WriteItem(CreateInstance(ItemDefinition), Taken, FIntPoint(1, 1), TopLeft);
        }
        else if (Entry.Instance->ItemDefinition.Get() == ItemDefinition.Get())
        {
            Taken = std::min(Left, Max - Entry.StackCount);
            if (Taken < 1) continue;
            AddToExistingStack(TopLeft, Taken);
        }
        else
        {
            continue;
        }
        if (Steps) Steps->Add({TopLeft, Taken});
        Left -= Taken;
    }
    return StackCount - Left;
}

int32 URZ_EquipmentComponent::AddItemDefinitionUpTo(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 StackCount)
{
    return AddToSlots(ItemDefinition, StackCount, nullptr);
}

bool URZ_EquipmentComponent::AddItemDefinition(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition, int32 StackCount)
{
    TArray<FAddStep> Steps;
    const int32 Added = AddToSlots(ItemDefinition, StackCount, &Steps);
    if (Added > 0 && Added == StackCount) return true;
    UndoAdds(Steps);
    return false;
}

// True means the slot is configured, even if it holds no item; without cells for it, OutEntry
// comes back as a default entry. An Index out of range leaves OutEntry untouched.
bool URZ_EquipmentComponent::GetEquipmentByIndex(int32 Index, FRZ_InventoryEntry& OutEntry) const
{
    if (!EquipmentSlots.IsValidIndex(Index)) return false;
    const TArray<FRZ_InventoryEntry>& Entries = GetAllEntries();
    const int32 TopLeft = GetSlotTopLeftIndex(Index);
    OutEntry = FRZ_InventoryEntry();
    if (Entries.IsValidIndex(TopLeft))
    {
        OutEntry.Instance = Entries[TopLeft].Instance;
        OutEntry.StackCount = Entries[TopLeft].StackCount;
        OutEntry.SlotTags = Entries[TopLeft].SlotTags;
        OutEntry.TopLeftIndex = Entries[TopLeft].TopLeftIndex;
    }
    return true;
}

// Matches the tags on the cells, while GetEquipmentSlotBySlotTag matches the configured ones; the
// first matching slot wins.
bool URZ_EquipmentComponent::GetEquipmentBySlotTag(FGameplayTag Tag, FRZ_InventoryEntry& OutEntry) const
{
    const TArray<FRZ_InventoryEntry>& Entries = GetAllEntries();
    for (int32 SlotIndex = 0; SlotIndex < EquipmentSlots.Num(); ++SlotIndex)
    {
        const int32 TopLeft = GetSlotTopLeftIndex(SlotIndex);
        if (Entries.IsValidIndex(TopLeft) && Entries[TopLeft].SlotTags.HasTag(Tag)) return GetEquipmentByIndex(SlotIndex, OutEntry);
    }
    return false;
}

bool URZ_EquipmentComponent::GetEquipmentSlotBySlotTag(FGameplayTag Tag, FRZ_EquipmentSlot& OutSlot) const
{
    for (const FRZ_EquipmentSlot& Slot : EquipmentSlots)
    {
        if (Slot.SlotTags.HasTag(Tag))
        {
            OutSlot = Slot;
            return true;
        }
    }
    return false;
}

// Cells are appended to OutIndices, which is not cleared first. If the area leaves the grid, the
// visit stops and the result is false, but the cells gathered so far remain.
bool URZ_EquipmentComponent::GetEquipmentSlotIndicesByIndex(int32 Index, TArray<int32>& OutIndices) const
{
    if (!EquipmentSlots.IsValidIndex(Index)) return false;
    bool bInside = true;
    VisitArea(GetSlotTopLeftIndex(Index), EquipmentSlots[Index].Size, [&](FIntPoint P, bool bIn) {
        if (!bIn)
        {
            bInside = false;
            return false;
        }
        OutIndices.Add(P.X + P.Y * InventorySize.X);
        return true;
    });
    return bInside;
}

bool URZ_EquipmentComponent::GetEquipmentSlotIndicesBySlotTag(FGameplayTag Tag, TArray<int32>& OutIndices) const
{
    const TArray<FRZ_InventoryEntry>& Entries = GetAllEntries();
    for (int32 SlotIndex = 0; SlotIndex < EquipmentSlots.Num(); ++SlotIndex)
    {
        const int32 TopLeft = GetSlotTopLeftIndex(SlotIndex);
        if (Entries.IsValidIndex(TopLeft) && Entries[TopLeft].SlotTags.HasTag(Tag)) return GetEquipmentSlotIndicesByIndex(SlotIndex, OutIndices);
    }
    return false;
}

// Adds one entry per slot, empty ones included, so positions match slot indices when OutEntries
// starts empty.
void URZ_EquipmentComponent::GetAllEquipment(TArray<FRZ_InventoryEntry>& OutEntries) const
{
    for (int32 SlotIndex = 0; SlotIndex < EquipmentSlots.Num(); ++SlotIndex)
    {
        FRZ_InventoryEntry Entry;
        GetEquipmentByIndex(SlotIndex, Entry);
        OutEntries.Add(Entry);
    }
}

void URZ_EquipmentComponent::OnInventoryIndicesChanges(URZ_InventoryComponent* InventoryComponent, const TArray<int32>& ChangedIndices)
{
    if (!InventoryComponent) return;
    for (int32 SlotIndex = 0; SlotIndex < EquipmentSlots.Num(); ++SlotIndex)
    {
        const int32 TopLeft = GetSlotTopLeftIndex(SlotIndex);
        // The slot's item is read from its top-left cell, so a change to its other cells alone
        // sends no event.
        if (!ChangedIndices.Contains(TopLeft)) continue;
        const FRZ_InventoryEntry Entry = InventoryComponent->GetEntryByIndex(TopLeft);
        OnEquipmentChanged.Broadcast(Entry.SlotTags, Entry);
    }
}
