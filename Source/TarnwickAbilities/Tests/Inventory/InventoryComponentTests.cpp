/*
 * Drives an inventory component through its public calls and checks the cells, counts, weights and
 * notifications that result. A grid is one row-major array of entries, so cell (x, y) has index y
 * * width + x, and an item larger than one cell repeats its instance and count in each cell it
 * covers. A test typically builds a fresh grid, fills it by adding definitions, then reads single
 * cells or asks the summary queries. Adding picks the cells itself, so the indices expected later
 * depend on the order of the adds. Many tests end with the fixture's consistency check on the
 * whole grid.
 */
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "InventoryTestTypes.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

using namespace InventoryTest;

class FInventoryTest : public FInventoryFixture
{
protected:
    // Returns the raw count of a cell. A cell emptied by a removal reads -1 here, so use Counts()
    // where empty should read as 0.
    static int32 Count(const URZ_InventoryComponent* Inventory, int32 Index) { return Inventory->GetAllEntries()[Index].StackCount; }
    static URZ_InventoryItemInstance* At(const URZ_InventoryComponent* Inventory, int32 Index)
    {
        return Inventory->GetAllEntries()[Index].Instance.Get();
    }
    // Gives one number per cell in index order, with each unoccupied cell as 0 whatever its entry
    // stores. An item that covers several cells shows its count in each of them, so the sum is the
    // item total only for one-cell items.
    static TArray<int32> Counts(const URZ_InventoryComponent* Inventory)
    {
        TArray<int32> Out;
        for (const FRZ_InventoryEntry& Entry : Inventory->GetAllEntries()) Out.Add(Entry.IsOccupied() ? Entry.StackCount : 0);
        return Out;
    }
};

TEST_F(FInventoryTest, ATwoByTwoItemTakesFourCellsAndIsListedOnce)
{
    URZ_InventoryComponent* Inventory = MakeInventory({5, 5});
    // The listener has to be attached before the add, since it can record only what is announced
    // afterwards.
    const UInvTestIndicesListener* Listener = UInvTestIndicesListener::Listen(Inventory);
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestCrate::StaticClass(), 3));
    EXPECT_EQ(Listener->Last, (TArray<int32>{0, 1, 5, 6}));
    for (const int32 Index : {0, 1, 5, 6})
    {
        // The four cells share one instance and each carries the full 3. Adding up the cells would
        // give 12, so code that totals a grid must count an item once, at its top-left cell.
        EXPECT_EQ(At(Inventory, Index), At(Inventory, 0));
        EXPECT_EQ(Count(Inventory, Index), 3);
        EXPECT_EQ(Inventory->GetAllEntries()[Index].TopLeftIndex, 0);
    }
    EXPECT_FALSE(Inventory->GetAllEntries()[2].IsOccupied());
    TArray<FRZ_PopulatedInventorySlot> Items;
    Inventory->GetItems(Items);
    ASSERT_EQ(Items.Num(), 1);
    EXPECT_EQ(Items[0].StartSlot, FIntPoint(0, 0));
    EXPECT_EQ(Items[0].SlotIndices, (TArray<int32>{0, 1, 5, 6}));
    ExpectConsistent(Inventory);
}

TEST_F(FInventoryTest, AddsMergeOnlyWhenTheWholeShareFitsAndSpreadAboveTheMaximum)
{
    struct FCase
    {
        const char* What;
        TArray<int32> Adds;     // stones added one call after the other
        TArray<int32> Expected; // the counts of the first cells afterwards
    };
    // Stones stack to 20. In the second case 15 + 10 = 25 is over that, so cell 0 stays at 15 and
    // is not topped up to 20. In the last case 8 does not fit on 15 (23) but fits on 10, which
    // gives 18 in cell 1.
    const FCase Cases[] = {
        {"merges when it fits", {15, 5}, {20, 0, 0}},
        {"a new stack when it does not", {15, 10}, {15, 10, 0}},
        {"above the maximum: further stacks", {45}, {20, 20, 5}},
        {"the rest merges into a later stack", {15, 10, 8}, {15, 18, 0}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        URZ_InventoryComponent* Inventory = MakeInventory({3, 3});
        for (const int32 Add : Case.Adds) EXPECT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), Add));
        // The 3x3 grid gives nine counts; only the first three are compared.
        TArray<int32> First = Counts(Inventory);
        First.SetNum(3);
        EXPECT_EQ(First, Case.Expected);
        // The total covers the whole grid, so a stone that landed beyond the three compared cells
        // would still show up as a difference.
        int32 Total = 0;
        for (const int32 Add : Case.Adds) Total += Add;
        EXPECT_EQ(Inventory->GetItemCount(), Total);
        ExpectConsistent(Inventory);
    }
}

TEST_F(FInventoryTest, AnAddThatDoesNotFitChangesNothingAndTheUpToFormSaysWhatItTook)
{
    URZ_InventoryComponent* Inventory = MakeInventory({2, 1});
    UInvTestIndicesListener* Listener = UInvTestIndicesListener::Listen(Inventory);
    EXPECT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 5));
    // There is room for 15 more stones in cell 0 and 20 in cell 1, together 35. Forty do not fit,
    // and this form adds all or nothing, so the 5 stay alone.
    EXPECT_FALSE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 40));
    EXPECT_EQ(Counts(Inventory), (TArray<int32>{5, 0}));
    // The same request in the partial form takes the 35 that fit and returns that number, not the
    // 5 left over.
    EXPECT_EQ(Inventory->AddItemDefinitionUpTo(UInvTestStone::StaticClass(), 40), 35);
    EXPECT_EQ(Counts(Inventory), (TArray<int32>{20, 20}));
    // Full now: nothing is taken and no cell is touched.
    Listener->Calls = 0;
    // The call counter was set back to 0 just before, so the check below sees only notifications
    // caused by these two refused adds.
    EXPECT_FALSE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 1));
    EXPECT_FALSE(Inventory->AddItemDefinition(UInvTestCrate::StaticClass(), 1));
    EXPECT_EQ(Listener->Calls, 0);
    EXPECT_TRUE(Inventory->IsFull());
    // Invalid input.
    EXPECT_FALSE(Inventory->AddItemDefinition(nullptr, 1));
    EXPECT_FALSE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 0));
    // A negative request reports 0 taken. Passing -3 back would make a caller's "asked minus
    // taken" arithmetic wrong.
    EXPECT_EQ(Inventory->AddItemDefinitionUpTo(UInvTestStone::StaticClass(), -3), 0);
    ExpectConsistent(Inventory);
}

TEST_F(FInventoryTest, StackSizesFootprintsAndOverrides)
{
    URZ_InventoryComponent* Inventory = MakeInventory({3, 3});
    EXPECT_EQ(Inventory->GetMaxStackSize(UInvTestSword::StaticClass()), 1); // a stats fragment never stacks
    EXPECT_EQ(Inventory->GetMaxStackSize(UInvTestPlain::StaticClass()), 1);
    EXPECT_EQ(Inventory->GetSlotSize(UInvTestPlain::StaticClass()), FIntPoint(1, 1));
    // A null definition gives a stack size of 0 and a footprint without cells, which differs from
    // the 1 and 1x1 of a definition that sets neither.
    EXPECT_EQ(Inventory->GetMaxStackSize(nullptr), 0);
    EXPECT_EQ(Inventory->GetSlotSize(nullptr), FIntPoint(0, 0));
    Inventory->bOverrideMaxStackSize = true;
    Inventory->MaxStackSizeOverride = 7;
    Inventory->bOverrideSlotSize = true;
    Inventory->SlotSizeOverride = FIntPoint(1, 1);
    // Each override replaces the definition's own value for the whole inventory: the sword goes
    // from 1 to 7 and the 2x2 crate shrinks to one cell. The grid itself keeps its nine cells.
    EXPECT_EQ(Inventory->GetMaxStackSize(UInvTestSword::StaticClass()), 7);
    EXPECT_EQ(Inventory->GetSlotSize(UInvTestCrate::StaticClass()), FIntPoint(1, 1));
    EXPECT_EQ(Inventory->GetCellCount(), 9);
}

TEST_F(FInventoryTest, RemovalsEmptyTheFootprintAndNeverAddItems)
{
    URZ_InventoryComponent* Inventory = MakeInventory({3, 3});
    // The crate covers cells 0, 1, 3 and 4, which leaves cell 2 as the first free one for the
    // stones. Index 4 below is therefore the crate's bottom-right cell, not its top-left.
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestCrate::StaticClass(), 4));
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 10));
    // A negative or empty removal would create items: refused.
    EXPECT_FALSE(Inventory->RemoveItemByIndex(4, -5));
    EXPECT_FALSE(Inventory->RemoveItemByIndex(4, 0));
    EXPECT_FALSE(Inventory->RemoveItemByIndex(99, 1));
    EXPECT_FALSE(Inventory->RemoveItemByIndex(-1, 1));
    // The 4 crates and 10 stones are all still there after the four refused calls.
    EXPECT_EQ(Inventory->GetItemCount(), 14);
    // Any cell of the crate removes from the crate; more than it holds empties it.
    EXPECT_TRUE(Inventory->RemoveItemByIndex(4, 100));
    for (const int32 Index : {0, 1, 3, 4})
    {
        // A removal leaves -1 as the count of an emptied cell, in the whole footprint and not just
        // at the index that was passed.
        EXPECT_EQ(Count(Inventory, Index), -1);
        EXPECT_EQ(At(Inventory, Index), nullptr);
    }
    EXPECT_EQ(Inventory->RemoveItemDefinition(UInvTestStone::StaticClass(), 4), 4);
    // Six stones remain after the first 4 are gone, so a request for 40 returns 6. The return
    // value is what was really removed.
    EXPECT_EQ(Inventory->RemoveItemDefinition(UInvTestStone::StaticClass(), 40), 6);
    EXPECT_TRUE(Inventory->IsEmpty());
    ExpectConsistent(Inventory);
}

TEST_F(FInventoryTest, ManyAtOnceLeaveWhatDidNotFitInTheMap)
{
    URZ_InventoryComponent* Inventory = MakeInventory({2, 1});
    // Sticks stack to 10, so two cells hold 20. With 4 inside there is room for 6 + 10 = 16 of the
    // 20 added below.
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStick::StaticClass(), 4));
    TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32> Add;
    Add.Add(UInvTestStick::StaticClass(), 20);
    Inventory->AddItemsToInventory(Add);
    EXPECT_EQ(Counts(Inventory), (TArray<int32>{10, 10}));
    ASSERT_EQ(Add.Num(), 1);
    // The map is both input and output: it comes back with the 4 sticks that found no place.
    EXPECT_EQ(Add[UInvTestStick::StaticClass()], 4);

    TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32> Remove;
    Remove.Add(UInvTestStick::StaticClass(), 25);
    Remove.Add(UInvTestStone::StaticClass(), 2);
    Inventory->RemoveItemsFromInventory(Remove);
    EXPECT_TRUE(Inventory->IsEmpty());
    // 20 of the 25 sticks were there, so 5 stay in the map. The stones were never held, and their
    // entry keeps its full 2.
    EXPECT_EQ(Remove[UInvTestStick::StaticClass()], 5);
    EXPECT_EQ(Remove[UInvTestStone::StaticClass()], 2);
}

TEST_F(FInventoryTest, GridQueries)
{
    URZ_InventoryComponent* Inventory = MakeInventory({3, 3});
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 1));  // cell 0
    // A second AddItemDefinition would merge into cell 0, so the separate stack is placed by
    // index.
    Inventory->AddEntryToIndex(5, Inventory->GetEntryByIndex(0));                 // a copy at cell 5
    // The second stack gets an instance of its own, so both count.
    EXPECT_NE(At(Inventory, 5), At(Inventory, 0));
    EXPECT_EQ(Inventory->GetItemCount(), 2);
    ExpectConsistent(Inventory);
    // Cell 2 is the last column of row 0, so a width of 2 would need column 3. Cell 4 is the
    // centre, and 2x2 from there ends exactly at the corner, cell 8.
    EXPECT_TRUE(Inventory->IsOutOfBounds(2, {2, 1}));
    EXPECT_FALSE(Inventory->IsOutOfBounds(4, {2, 2}));
    // An area with no width covers no cells, so its height of 3 cannot take it out of the grid.
    EXPECT_FALSE(Inventory->IsOutOfBounds(4, {0, 3}));
    // The first row runs past the right edge: only its inside cells are looked at.
    EXPECT_TRUE(Inventory->IsAreaEmpty(1, {3, 2}));
    EXPECT_FALSE(Inventory->IsAreaEmpty(4, {2, 1}));
    TArray<int32> Slots;
    // Cell 5 is occupied, yet the call succeeds: it answers only whether the footprint lies inside
    // the grid, not whether it is free.
    EXPECT_TRUE(Inventory->TryGetInBoundsItemSlotIndexes(UInvTestCrate::StaticClass(), Slots, 4));
    EXPECT_EQ(Slots, (TArray<int32>{4, 5, 7, 8}));
    EXPECT_FALSE(Inventory->TryGetInBoundsItemSlotIndexes(UInvTestCrate::StaticClass(), Slots, 5));
    // A failed query clears the array, so the four indices of the earlier call do not survive in
    // it.
    EXPECT_TRUE(Slots.IsEmpty());
    // Position (2, 1) is 1 * 3 + 2 = 5. An x of 3 would compute to the valid index 3 in the next
    // row, so the column has to be checked before the index is formed.
    EXPECT_EQ(Inventory->GetSlotPositionIndexIfInBounds({2, 1}).GetValue(), 5);
    EXPECT_FALSE(Inventory->GetSlotPositionIndexIfInBounds({3, 0}).IsSet());
    // An index outside the grid yields an entry with count 0 and no top-left cell, unlike the -1
    // of an emptied cell.
    EXPECT_EQ(Inventory->GetEntryByIndex(42).StackCount, 0);
    EXPECT_EQ(Inventory->GetEntryByIndex(42).TopLeftIndex, INDEX_NONE);
}

TEST_F(FInventoryTest, CapacityAndOccupancy)
{
    struct FCase
    {
        const char* What;
        FIntPoint Grid;
        TSubclassOf<URZ_InventoryItemDefinition> Held;
        int32 HeldCount;
        TSubclassOf<URZ_InventoryItemDefinition> Asked;
        int32 Expected;
    };
    // The stick cases are 4 cells * 10 = 40, and 6 left on the started stack plus 3 * 10 = 36. A
    // 3x3 grid has four positions for a 2x2 item, but they all share the centre cell, so one stack
    // of 5 crates is the answer.
    const FCase Cases[] = {
        {"empty 2x2, sticks of 10", {2, 2}, nullptr, 0, UInvTestStick::StaticClass(), 40},
        {"a stack of 4 in it", {2, 2}, UInvTestStick::StaticClass(), 4, UInvTestStick::StaticClass(), 36},
        {"a 2x2 in an empty 3x3: one place", {3, 3}, nullptr, 0, UInvTestCrate::StaticClass(), 5},
        {"no room for a crate beside a stone", {2, 2}, UInvTestStone::StaticClass(), 1, UInvTestCrate::StaticClass(), 0},
        {"no definition", {2, 2}, nullptr, 0, nullptr, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        URZ_InventoryComponent* Inventory = MakeInventory(Case.Grid);
        // A null Held means the case starts from an empty grid.
        if (Case.Held)
        {
            ASSERT_TRUE(Inventory->AddItemDefinition(Case.Held, Case.HeldCount));
        }
        EXPECT_EQ(Inventory->GetAvailableCapacityForItemDefinition(Case.Asked), Case.Expected);
    }
    URZ_InventoryComponent* Small = MakeInventory({2, 2});
    ASSERT_TRUE(Small->AddItemDefinition(UInvTestStone::StaticClass(), 3));
    // One stack in four cells is 0.25; how full the stack is plays no part.
    EXPECT_FLOAT_EQ(Small->GetOccupiedCellsPercentage_SLOW(), 0.25f);
    EXPECT_TRUE(Small->HasFreeGridCell());
    EXPECT_TRUE(Small->HasPartialStackCapacity());
    EXPECT_FALSE(Small->IsFull());
    // A grid without cells must give 0 and not a division by zero.
    EXPECT_FLOAT_EQ(MakeInventory({0, 0})->GetOccupiedCellsPercentage_SLOW(), 0.0f);
}

TEST_F(FInventoryTest, CountsAndWeights)
{
    URZ_InventoryComponent* Inventory = MakeInventory({3, 3});
    // The 25 stones become stacks of 20 and 5 in cells 0 and 1. With the sword and the plain item
    // that makes four entries but 27 items, and a weight of 25 * 2 + 3 = 53.
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 25)); // weight 2 each
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestSword::StaticClass(), 1));  // weight 3
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestPlain::StaticClass(), 1));  // no weight
    EXPECT_EQ(Inventory->GetItemCount(), 27);
    EXPECT_EQ(Inventory->GetItemCountByDefinition(UInvTestStone::StaticClass()), 25);
    EXPECT_EQ(Inventory->GetItemCountById(GetDefault<UInvTestStone>()->GetPrimaryAssetId()), 25);
    EXPECT_EQ(Inventory->GetItemCountByDefinition(nullptr), 0);
    // Each stack has its own instance, so counting by the instance in cell 0 finds 20 and misses
    // the 5 in cell 1.
    EXPECT_EQ(Inventory->GetItemCountByInstance(At(Inventory, 0)), 20);
    FGameplayTagContainer Weapons;
    Weapons.AddTag(WeaponTag());
    EXPECT_EQ(Inventory->GetItemCountByTags(Weapons), 1);
    EXPECT_TRUE(Inventory->HasItemWithTag(Weapons));
    EXPECT_EQ(Inventory->FindItemsWithTag(Weapons)[UInvTestSword::StaticClass()], 1);
    EXPECT_TRUE(Inventory->HasItem(UInvTestStone::StaticClass(), 25));
    EXPECT_FALSE(Inventory->HasItem(UInvTestStone::StaticClass(), 26));
    TMap<TSubclassOf<URZ_InventoryItemDefinition>, int32> Both;
    Both.Add(UInvTestStone::StaticClass(), 5);
    Both.Add(UInvTestCrate::StaticClass(), 1);
    // There are enough stones but no crate, and every entry of the map must be met.
    EXPECT_FALSE(Inventory->HasItems(Both));
    EXPECT_EQ(Inventory->GetAllItems().Num(), 4);
    EXPECT_EQ(Inventory->GetTotalWeight(), 53);
    // The question is about 30 stones, but the expected rise is the weight of 20, one full stack,
    // although five cells are free.
    EXPECT_EQ(Inventory->GetTotalWeightIfItemAdded(UInvTestStone::StaticClass(), 30), 53 + 2 * 20);
    // A crate finds no 2x2 place here any more: the weight stays.
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStick::StaticClass(), 10));
    // Cells 0 to 3 were taken before; the sticks fill 4 and 5. Only the bottom row is left, one
    // cell high.
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStick::StaticClass(), 10));
    EXPECT_EQ(Inventory->GetTotalWeightIfItemAdded(UInvTestCrate::StaticClass(), 1), Inventory->GetTotalWeight());
}

// The scans read each cell as it is now: a stone freed by the collector and a stick made in its
// place must not be taken for the stone, and an instance marked as garbage holds nothing.
TEST_F(FInventoryTest, CellsAreReadAsTheyAreNowAfterACollectionOrAGarbageMark)
{
    URZ_InventoryComponent* Inventory = MakeInventory({2, 1});
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 4));
    // Counting while the stone is present gives a scan the chance to remember it, which the checks
    // after the collection would expose.
    ASSERT_EQ(Inventory->GetItemCount(), 4);
    ASSERT_TRUE(Inventory->RemoveItemByIndex(0, 4));
    // The removal emptied the cell, so the collector can free the stone's instance and its address
    // may be used again for the stick below.
    CollectGarbage();
    URZ_InventoryItemInstance* Stick = NewObject<URZ_InventoryItemInstance>(Inventory->GetOwner());
    Stick->ItemDefinition = UInvTestStick::StaticClass();
    FRZ_InventoryEntry Entry;
    Entry.Instance = Stick;
    Entry.StackCount = 4;
    Inventory->AddEntryToIndex(0, Entry);
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 4));
    // The instance that was handed in is the one in the cell, and the stones went to cell 1
    // instead of merging with the 4 sticks.
    EXPECT_EQ(At(Inventory, 0), Stick);
    EXPECT_EQ(Counts(Inventory), (TArray<int32>{4, 4}));
    EXPECT_EQ(CountsByDefinition({Inventory}), (TMap<FString, int32>{{UInvTestStick::StaticClass()->GetName(), 4}, {UInvTestStone::StaticClass()->GetName(), 4}}));
    ExpectConsistent(Inventory);

    URZ_InventoryComponent* Other = MakeInventory({2, 1});
    ASSERT_TRUE(Other->AddItemDefinition(UInvTestStone::StaticClass(), 3));
    ASSERT_EQ(Other->GetItemCount(), 3);
    // While the stone is valid, cell 0 is taken and the first free cell is 1. After the mark the
    // same query must return 0, although no removal was called.
    ASSERT_EQ(Other->FindStartIndexForFreeSlot(UInvTestStone::StaticClass(), 1), 1);
    At(Other, 0)->MarkAsGarbage();
    EXPECT_EQ(Other->GetItemCount(), 0);
    EXPECT_EQ(Other->FindStartIndexForFreeSlot(UInvTestStone::StaticClass(), 1), 0);
}
