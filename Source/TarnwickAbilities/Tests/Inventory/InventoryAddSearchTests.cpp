// The searches of the adds start from the inventory's index of its cells instead of walking from the
// first cell, and whether a cell holds an instance is answered from the index's count of the cells
// holding each. Whatever happened to the cells, each search and each such answer must be what the
// walk over every cell answers: the walks are written out here and compared with the index's
// answers after every step of each layout.
#include "Engine/World.h"
#include "InventoryTestTypes.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace InventoryTest;

// An inventory whose search for a stack with room the tests may call.
class UInvTestSearchedInventory : public URZ_InventoryComponent
{
    // The using declarations below only widen access, so the tests run the component's own
    // searches and not a copy of them.
    DECLARE_CLASS(UInvTestSearchedInventory, URZ_InventoryComponent)

public:
    using URZ_InventoryComponent::FindStackWithRoom;
    using URZ_InventoryComponent::IsHeldHere;
};
IMPLEMENT_CLASS(UInvTestSearchedInventory);

class AInvTestSearchedChest : public AActor
{
    DECLARE_CLASS(AInvTestSearchedChest, AActor)

public:
    AInvTestSearchedChest()
    {
        bReplicates = true;
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Inventory = CreateDefaultSubobject<UInvTestSearchedInventory>(TEXT("Inventory"));
    }
    TObjectPtr<UInvTestSearchedInventory> Inventory;
};
// The garbage collector follows references it knows through reflection, and one case collects
// garbage while its chest is still in use, so the member is registered as a property.
IMPLEMENT_CLASS(AInvTestSearchedChest).Property("Inventory", &ThisClass::Inventory);

namespace
{
using FDefinition = TSubclassOf<URZ_InventoryItemDefinition>;

UClass* DefinitionAt(const FRZ_InventoryEntry& Entry)
{
    // IsValid is false both for null and for an instance marked as garbage, so a marked item has
    // no definition here and matches no search.
    return IsValid(Entry.Instance.Get()) ? Entry.Instance->ItemDefinition.Get() : nullptr;
}

// The walks from the first cell, over every cell.
int32 WalkForMerge(const URZ_InventoryComponent& Inventory, FDefinition Item, int32 Count)
{
    // Only a count of zero is refused. A negative one goes on to the comparison below, and the
    // index has to agree with the walk there too.
    if (!URZ_InventoryItemDefinition::IsValidDefinition(Item.Get()) || Count == 0) return INDEX_NONE;
    const int32 Max = Inventory.GetMaxStackSize(Item);
    const TArray<FRZ_InventoryEntry>& Entries = Inventory.GetAllEntries();
    for (int32 Index = 0; Index < Entries.Num(); ++Index)
    {
        const FRZ_InventoryEntry& Entry = Entries[Index];
        // The share must fit whole. With a maximum of 20, a stack of 14 is passed over for a share
        // of 7, since 21 is too many, but takes a share of 5. A share of -2 fits even a full
        // stack, because 18 is within the maximum.
        if (Entry.StackCount < 1 || Max < Count + Entry.StackCount) continue;
        if (Entry.IsOccupied() && DefinitionAt(Entry) == Item.Get() && Inventory.IsTypeEverAllowedAtInventoryIndex(Index, Item)) return Index;
    }
    return INDEX_NONE;
}

int32 WalkForFreeArea(const URZ_InventoryComponent& Inventory, FDefinition Item, int32 Count)
{
    if (!URZ_InventoryItemDefinition::IsValidDefinition(Item.Get()) || Count == 0) return INDEX_NONE;
    const FIntPoint Size = Inventory.GetSlotSize(Item);
    const TArray<FRZ_InventoryEntry>& Entries = Inventory.GetAllEntries();
    // An item without a positive width and height covers no cell, so the first index answers even
    // if that cell is occupied.
    if (Size.X <= 0 || Size.Y <= 0) return Entries.IsEmpty() ? INDEX_NONE : 0;
    const int32 W = Inventory.InventorySize.X;
    const int32 H = Inventory.InventorySize.Y;
    for (int32 Index = 0; Index < Entries.Num(); ++Index)
    {
        // Cells are numbered row by row: in a grid 6 wide, index 8 is column 2 of row 1.
        const int32 X = Index % W;
        const int32 Y = Index / W;
        // Without the width check an area could wrap into the next row: in a grid 5 wide, an item
        // 2 wide starting at index 4 would claim cell 5, which begins row 1.
        if (X + Size.X > W || Y + Size.Y > H) continue;
        bool bFree = true;
        for (int32 R = 0; R < Size.Y && bFree; ++R)
        {
            for (int32 C = 0; C < Size.X && bFree; ++C)
            {
                const int32 Cell = (X + C) + (Y + R) * W;
                // A cell whose instance is marked as garbage counts as free, although the pointer
                // is still there. The bound keeps the read inside the list, and both loops stop at
                // the first blocked cell.
                bFree = Cell < Entries.Num() && !IsValid(Entries[Cell].Instance.Get());
            }
        }
        if (bFree) return Index;
    }
    return INDEX_NONE;
}

int32 WalkForStackWithRoom(const URZ_InventoryComponent& Inventory, FDefinition Item)
{
    const TArray<FRZ_InventoryEntry>& Entries = Inventory.GetAllEntries();
    for (int32 Index = 0; Index < Entries.Num(); ++Index)
    {
        const FRZ_InventoryEntry& Entry = Entries[Index];
        // Unlike the merge walk, this asks for room for a single item, not for the whole share, so
        // a stack of 14 out of 20 answers whatever the size of the add. Comparing TopLeftIndex
        // limits the answer to the cell where an item starts, leaving out the other cells it
        // covers.
        if (Entry.IsOccupied() && Entry.TopLeftIndex == Index && DefinitionAt(Entry) == Item.Get() &&
            Entry.StackCount < Inventory.GetMaxStackSize(Item) && Inventory.IsTypeEverAllowedAtInventoryIndex(Index, Item))
        {
            return Index;
        }
    }
    return INDEX_NONE;
}

bool WalkForHeld(const URZ_InventoryComponent& Inventory, const URZ_InventoryItemInstance* Instance)
{
    for (const FRZ_InventoryEntry& Entry : Inventory.GetAllEntries())
    {
        // Plain pointer comparison without IsValid: an instance marked as garbage is still held
        // while a cell points to it, even though the area walk calls that cell free. For a null
        // Instance the answer is true as long as some cell is empty.
        if (Entry.Instance.Get() == Instance) return true;
    }
    return false;
}

// Every search for every definition and share against its walk; and whether the cells hold each
// instance they held at some step of the case (Probes gathers them), one never put in, and none.
void ExpectSearchesAsWalks(UInvTestSearchedInventory& Inventory, const std::string& Step, std::vector<const URZ_InventoryItemInstance*>& Probes)
{
    SCOPED_TRACE(Step);
    for (const FRZ_InventoryEntry& Entry : Inventory.GetAllEntries())
    {
        // Probes grows over the steps of a case and loses nothing, so an instance taken out in one
        // step is still asked about in later ones, where the answer has to turn false. The find
        // keeps an item that covers several cells from being listed more than once.
        if (Entry.Instance.Get() && std::find(Probes.begin(), Probes.end(), Entry.Instance.Get()) == Probes.end()) Probes.push_back(Entry.Instance.Get());
    }
    // (An instance collected since is only compared by its address.)
    for (size_t Probe = 0; Probe < Probes.size(); ++Probe)
    {
        EXPECT_EQ(Inventory.IsHeldHere(Probes[Probe]), WalkForHeld(Inventory, Probes[Probe])) << "probe " << Probe;
    }
    const FDefinition Definitions[] = {UInvTestStone::StaticClass(), UInvTestStick::StaticClass(), UInvTestCrate::StaticClass()};
    for (const FDefinition& Definition : Definitions)
    {
        SCOPED_TRACE(std::string(TCHAR_TO_UTF8(*Definition.Get()->GetName())));
        // The shares run from one that fits nearly anywhere to ones too large for some stacks:
        // under a maximum of 12, a share of 14 or more can merge with nothing. The -2 covers the
        // negative path of the walks.
        for (const int32 Count : {1, 2, 3, 5, 7, 10, 14, 20, 25, -2})
        {
            SCOPED_TRACE(Count);
            EXPECT_EQ(Inventory.FindStartIndexToMergeWith(Definition, Count), WalkForMerge(Inventory, Definition, Count));
            EXPECT_EQ(Inventory.FindStartIndexForFreeSlot(Definition, Count), WalkForFreeArea(Inventory, Definition, Count));
        }
        EXPECT_EQ(Inventory.FindStackWithRoom(Definition), WalkForStackWithRoom(Inventory, Definition));
    }
}

FDefinition Stone() { return UInvTestStone::StaticClass(); }
FDefinition Stick() { return UInvTestStick::StaticClass(); }
FDefinition Crate() { return UInvTestCrate::StaticClass(); }

// The first cell holding an item of the definition, or -1.
int32 FirstCellOf(const URZ_InventoryComponent& Inventory, FDefinition Definition)
{
    const TArray<FRZ_InventoryEntry>& Entries = Inventory.GetAllEntries();
    for (int32 Index = 0; Index < Entries.Num(); ++Index)
    {
        // Marked instances are skipped, because DefinitionAt gives null for them. Several steps
        // use the result directly as an index, so an item of the definition must be in the grid
        // when they run.
        if (Entries[Index].IsOccupied() && DefinitionAt(Entries[Index]) == Definition.Get()) return Index;
    }
    return INDEX_NONE;
}

// Fills the grid as the adds of a game do: stones of 7 (stacking to 14 and 20 in turn), sticks, and a
// crate every fourth add, until Adds adds were made.
void AddMixed(URZ_InventoryComponent& Inventory, int32 Adds)
{
    // Crates come at I = 0, 4, 8, 12 with counts 1, 2, 3, 1, as I % 3 moves on by one from crate
    // to crate. Sticks come at 3, 7, 11 and stones in between. Results are ignored, so callers may
    // ask for more adds than the grid can take.
    for (int32 I = 0; I < Adds; ++I)
    {
        if (I % 4 == 0) Inventory.AddItemDefinition(Crate(), 1 + I % 3);
        else if (I % 4 == 3) Inventory.AddItemDefinition(Stick(), 4);
        else Inventory.AddItemDefinition(Stone(), 7);
    }
}
}

class FInventoryAddSearchTest : public FInventoryFixture
{
protected:
    UInvTestSearchedInventory* MakeSearched(FIntPoint Size)
    {
        // Each call spawns a chest of its own, so no cells or index are shared between two
        // inventories made here.
        AInvTestSearchedChest* Chest = Loop.GetWorld()->SpawnActor<AInvTestSearchedChest>();
        EXPECT_TRUE(Chest->Inventory->SetInventorySize(Size));
        return Chest->Inventory;
    }
};

TEST_F(FInventoryAddSearchTest, EverySearchAnswersAsTheWalkOverEveryCellWhateverChangedTheCells)
{
    using FStep = std::function<void(UInvTestSearchedInventory&)>;
    // A case is one inventory taken through its steps in order, each acting on what the earlier
    // ones left. Setup does nothing unless a case supplies it as the fourth member.
    struct FCase
    {
        const char* What;
        FIntPoint Size;
        std::vector<std::pair<const char*, FStep>> Steps;
        // What is set on the new inventory before its first search.
        FStep Setup = [](UInvTestSearchedInventory&) {};
    };
    const FCase Cases[] = {
        {"a grid filled by mixed adds",
         {7, 6},
         {{"mixed adds", [](auto& I) { AddMixed(I, 30); }}, {"more than fits", [](auto& I) { AddMixed(I, 30); }}}},
        {"holes opened behind the searches",
         {6, 6},
         {{"filled", [](auto& I) { AddMixed(I, 40); }},
          {"cells emptied in the middle",
           [](auto& I) {
               for (const int32 Cell : {3, 8, 9, 14, 15, 20})
               {
                   // Occupancy is read again for each cell, since an earlier removal may have
                   // emptied this one as part of a larger item. Passing the full stack count takes
                   // the whole stack out.
                   if (I.GetAllEntries()[Cell].IsOccupied()) I.RemoveItemByIndex(Cell, I.GetAllEntries()[Cell].StackCount);
               }
           }},
          {"stacks taken down below their maximum",
           [](auto& I) {
               for (int32 Cell = 0; Cell < I.GetCellCount(); Cell += 5)
               {
                   // Taking a single item leaves a larger stack in place with room in it, so cells
                   // the searches had to pass over may become answers again, while a stack of one
                   // disappears.
                   if (I.GetAllEntries()[Cell].IsOccupied()) I.RemoveItemByIndex(Cell, 1);
               }
           }},
          {"the holes filled again", [](auto& I) { AddMixed(I, 12); }}}},
        {"crates against the right edge of an odd width",
         {5, 4},
         {{"crates", [](auto& I) { I.AddItemDefinition(Crate(), 12); }},
          {"stones", [](auto& I) { I.AddItemDefinition(Stone(), 45); }},
          {"the first crate emptied", [](auto& I) { I.RemoveItemByIndex(FirstCellOf(I, Crate()), 5); }},
          {"a crate again", [](auto& I) { I.AddItemDefinition(Crate(), 2); }}}},
        {"an instance marked as garbage frees its cells for the walk",
         {5, 5},
         {{"filled", [](auto& I) { AddMixed(I, 16); }},
          {"a stone marked", [](auto& I) { I.GetAllEntries()[FirstCellOf(I, Stone())].Instance->MarkAsGarbage(); }},
          {"a crate marked", [](auto& I) { I.GetAllEntries()[FirstCellOf(I, Crate())].Instance->MarkAsGarbage(); }}}},
        {"cells tagged by another writer that marks them",
         {4, 4},
         {{"stones", [](auto& I) { I.AddItemDefinition(Stone(), 30); }},
          {"the first cells take tools only",
           [](auto& I) {
               for (const int32 Cell : {0, 1, 2})
               {
                   // The tag goes straight into the list entry without a method of the inventory,
                   // so MarkItemDirty is the only notice that the cell changed. No item moves, yet
                   // the answers can change, because the walks ask for each candidate whether the
                   // type is allowed at that index.
                   FRZ_InventoryEntry& Entry = I.InventoryList.Entries[Cell];
                   Entry.SlotTags.AddTag(ToolTag());
                   I.InventoryList.MarkItemDirty(Entry);
               }
           }}}},
        {"a resize to another width and a sort",
         {6, 4},
         {{"filled", [](auto& I) { AddMixed(I, 14); }},
          {"narrower", [](auto& I) { EXPECT_TRUE(I.SetInventorySize(FIntPoint(4, 8))); }},
          {"sorted", [](auto& I) { I.SortInventoryByItemSize(false); }},
          {"more", [](auto& I) { AddMixed(I, 6); }}}},
        {"the maximum stack changed under the stacks",
         {5, 3},
         {{"stones stacked to 12", [](auto& I) { I.AddItemDefinition(Stone(), 30); }},
          {"back to each definition's own", [](auto& I) { I.bOverrideMaxStackSize = false; }},
          {"stones again", [](auto& I) { I.AddItemDefinition(Stone(), 7); }},
          {"every stack to 12 again",
           [](auto& I) {
               // Only public fields are written, with no call that could tell the index. The
               // searches must still go by the current maximum: a stack of 12 is full now, though
               // it may have had room a step before.
               I.bOverrideMaxStackSize = true;
               I.MaxStackSizeOverride = 12;
           }}},
         // Every stack to 12 from the start.
         [](auto& I) {
             // Runs before the search of the empty grid, so the first step already stacks 30
             // stones as 12, 12 and 6.
             I.bOverrideMaxStackSize = true;
             I.MaxStackSizeOverride = 12;
         }},
        {"an instance given another definition",
         {4, 3},
         {{"stones and sticks", [](auto& I) {
               // The next step changes the definition inside the stone's instance and touches no
               // cell, so an answer remembered by definition would go stale: the 7 stones must
               // then be found as sticks.
               I.AddItemDefinition(Stone(), 7);
               I.AddItemDefinition(Stick(), 3);
           }},
          {"the stone becomes a stick", [](auto& I) { I.GetAllEntries()[FirstCellOf(I, Stone())].Instance->SetItemDefinition(Stick()); }}}},
        {"an entry written over part of a crate",
         {4, 4},
         {{"crates", [](auto& I) { I.AddItemDefinition(Crate(), 6); }},
          {"a stone over the crate's lower right cell",
           [](auto& I) {
               // In a grid 4 wide, cell 5 is column 1 of row 1, the lower right of a crate
               // starting at cell 0. Writing there disturbs an item that covers other cells as
               // well.
               FRZ_InventoryEntry Entry;
               Entry.Instance = URZ_InventoryItemInstance::CreateForDefinition(I.GetOwner(), Stone());
               Entry.StackCount = 3;
               I.AddEntryToIndex(5, Entry);
           }},
          {"emptied and refilled",
           [](auto& I) {
               // Emptying and refilling shows whether anything of the half-covered crate stays
               // behind in the index.
               I.RemoveAllItemsFromInventory();
               AddMixed(I, 8);
           }}}},
        {"instances put in, copied, taken out and collected",
         {5, 4},
         {{"a stone instance of 30 (two stacks: the second a copy)",
           [](auto& I) { EXPECT_TRUE(I.AddItemInstance(URZ_InventoryItemInstance::CreateForDefinition(I.GetOwner(), Stone()), 30)); }},
          {"the instance held already, added again",
           [](auto& I) {
               URZ_InventoryItemInstance* Held = I.GetAllEntries()[FirstCellOf(I, Stone())].Instance.Get();
               // All 20 must be accepted although the instance already sits in a cell.
               EXPECT_EQ(I.AddItemInstanceUpTo(Held, 20), 20);
           }},
          {"a crate instance", [](auto& I) { EXPECT_TRUE(I.AddItemInstance(URZ_InventoryItemInstance::CreateForDefinition(I.GetOwner(), Crate()), 3)); }},
          {"the first stone stack taken out", [](auto& I) { I.RemoveItemByIndex(FirstCellOf(I, Stone()), 20); }},
          {"a stone marked and collected",
           [](auto& I) {
               // The earlier garbage case only marks. Here the object is collected as well, so
               // what the cells hold can change without any call to the inventory.
               I.GetAllEntries()[FirstCellOf(I, Stone())].Instance->MarkAsGarbage();
               CollectGarbage();
           }},
          {"every item taken out", [](auto& I) { I.RemoveAllItemsFromInventory(); }},
          {"the crate instance put back over the stones",
           [](auto& I) {
               AddMixed(I, 6);
               FRZ_InventoryEntry Entry;
               Entry.Instance = URZ_InventoryItemInstance::CreateForDefinition(I.GetOwner(), Crate());
               Entry.StackCount = 2;
               I.AddEntryToIndex(1, Entry);
               // Cell 11 is column 1 of row 2 in a grid 5 wide. The copied entry carries the same
               // instance pointer, so one instance is now held from two places, and the index has
               // to count cells per instance instead of noting a single position.
               I.AddEntryToIndex(11, I.GetAllEntries()[1]);
           }}}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        UInvTestSearchedInventory* Inventory = MakeSearched(Case.Size);
        Case.Setup(*Inventory);
        // Null stands for the cells holding nothing; the last never enters the cells.
        std::vector<const URZ_InventoryItemInstance*> Probes{nullptr, URZ_InventoryItemInstance::CreateForDefinition(Inventory->GetOwner(), Stone())};
        // With no item in the grid yet, the null probe must be reported as held and the unused
        // instance as not held.
        ExpectSearchesAsWalks(*Inventory, "empty", Probes);
        for (const auto& [What, Step] : Case.Steps)
        {
            Step(*Inventory);
            // Comparing after every step, not just at the end, ties a stale answer to the change
            // that caused it.
            ExpectSearchesAsWalks(*Inventory, What, Probes);
        }
    }
}

// The adds place every item where adds made through walks from the first cell placed it: the
// layout of a filled grid, cell by cell, as the walks choose it.
TEST_F(FInventoryAddSearchTest, AddsChooseTheCellsTheWalksChoose)
{
    UInvTestSearchedInventory* Inventory = MakeSearched({6, 5});
    int32 Refused = 0;
    for (int32 I = 0; I < 40; ++I)
    {
        const FDefinition Definition = I % 4 == 0 ? Crate() : (I % 4 == 3 ? Stick() : Stone());
        const int32 Count = I % 4 == 0 ? 1 + I % 3 : (I % 4 == 3 ? 4 : 7);
        // Where the walks put the share (each share fits in one stack here).
        int32 Expected = Inventory->GetMaxStackSize(Definition) > 1 ? WalkForMerge(*Inventory, Definition, Count) : INDEX_NONE;
        // The order matters. With a maximum of 20, 7 stones do not fit whole on a stack of 14, so
        // a free cell is preferred. Only when no area is free does the stack with room take part
        // of them, here 6.
        if (Expected == INDEX_NONE) Expected = WalkForFreeArea(*Inventory, Definition, Count);
        if (Expected == INDEX_NONE) Expected = WalkForStackWithRoom(*Inventory, Definition);
        // Read before the add, because the add changes this very cell; a free cell counts as 0.
        const int32 Before = Expected == INDEX_NONE ? 0 : (Inventory->GetAllEntries()[Expected].IsOccupied() ? Inventory->GetAllEntries()[Expected].StackCount : 0);
        const bool bAdded = Inventory->AddItemDefinitionUpTo(Definition, Count) > 0;
        SCOPED_TRACE(I);
        // Fatal on purpose: if an add succeeded where the walks found nothing, the code below
        // would index the entries with INDEX_NONE.
        ASSERT_EQ(bAdded, Expected != INDEX_NONE);
        Refused += bAdded ? 0 : 1;
        if (!bAdded) continue;
        const FRZ_InventoryEntry& At = Inventory->GetAllEntries()[Expected];
        EXPECT_EQ(DefinitionAt(At), Definition.Get());
        // The item must start at the expected cell, not merely cover it.
        EXPECT_EQ(At.TopLeftIndex, Expected);
        // Only growth is required, not the full count, since a last partial add may place fewer
        // items than asked.
        EXPECT_GT(At.StackCount, Before);
    }
    // The grid filled up: the last crates found no place.
    EXPECT_GT(Refused, 0);
    ExpectConsistent(Inventory);
}
