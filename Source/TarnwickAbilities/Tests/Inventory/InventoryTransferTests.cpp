/*
 * Runs inventories through sorts, resizes, transfers, clears and a load, and checks that items are
 * neither lost nor duplicated. Most tests build small grids whose cells can be worked out by hand,
 * run one operation and compare counts taken before and after. Wear on a sword's durability shows
 * whether its stats survived, and pointer comparison shows whether the object itself did.
 * ExpectConsistent then checks the grid and the replication list as a whole, which the single
 * assertions do not cover.
 */
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "InventoryTestTypes.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "Inventory/RZ_InventoryItemInstance.h"

#include <gtest/gtest.h>

using namespace InventoryTest;

// Sorting, resizing, loading and the server transfers: nothing is lost, nothing is made, and the
// instances (with their stats) travel with their items.
class FInventoryMoveTest : public FInventoryFixture
{
protected:
    // Returns the first match, or null when there is none. The tests that use it put at most one
    // sword in an inventory, so the result is unambiguous.
    static URZ_InventoryItemInstance* FindSword(const URZ_InventoryComponent* Inventory)
    {
        for (URZ_InventoryItemInstance* Instance : Inventory->GetAllItems())
        {
            if (Instance->ItemDefinition.Get() == UInvTestSword::StaticClass()) return Instance;
        }
        return nullptr;
    }
};

TEST_F(FInventoryMoveTest, SortingKeepsEveryItemAndItsInstanceAndMergesWholeStacks)
{
    URZ_InventoryComponent* Inventory = MakeInventory({3, 3});
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 3));
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestSword::StaticClass(), 1));
    URZ_InventoryItemInstance* Sword = FindSword(Inventory);
    // Wear of 7 from a durability of 10 leaves 3. A sword made anew by the sort would be back at
    // 10, so the value tells the two apart.
    Sword->RemoveStatTagStack(DurabilityTag(), 7.0f);
    // Placed by index to force a separate stack: 3 + 3 fits within the stone's maximum of 20, so
    // the sort has something to merge.
    Inventory->AddEntryToIndex(2, Inventory->GetEntryByIndex(0)); // a second stone stack of 3
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestCrate::StaticClass(), 2));
    // Holds 6 stones, 1 sword and 2 crates. Counting by definition ignores cells and stacks, which
    // the sort is free to change.
    const TMap<FString, int32> Before = CountsByDefinition({Inventory});

    Inventory->SortInventoryByItemSize(true);
    EXPECT_EQ(CountsByDefinition({Inventory}), Before);
    // The crate comes first; the two stone stacks became one; the sword is the same object with its wear.
    EXPECT_EQ(Inventory->GetAllEntries()[0].Instance->ItemDefinition.Get(), UInvTestCrate::StaticClass());
    // The crate covers cells 0, 1, 3 and 4 of the 3 x 3 grid, so cell 2 is the next free one and
    // holds the merged 3 + 3 stones.
    EXPECT_EQ(Inventory->GetAllEntries()[2].StackCount, 6);
    EXPECT_EQ(FindSword(Inventory), Sword);
    EXPECT_FLOAT_EQ(Sword->GetStatTagStackCount(DurabilityTag()), 3.0f);
    ExpectConsistent(Inventory);
}

TEST_F(FInventoryMoveTest, ASortWhoseOrderDoesNotFitLeavesTheInventoryAsItWas)
{
    // Two crates fit in a 5 x 2 grid only around the column of small items between them; smallest
    // first puts the small items in the first two columns.
    URZ_InventoryComponent* Inventory = MakeInventory({5, 2});
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestCrate::StaticClass(), 1)); // cells 0, 1, 5, 6
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStick::StaticClass(), 2)); // cell 2
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestCrate::StaticClass(), 5)); // cells 3, 4, 8, 9
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 1)); // cell 7
    // Guards the layout: the second crate must be a stack of its own starting at cell 3. With any
    // other arrangement the sort below would not be testing the case described above.
    ASSERT_EQ(Inventory->GetAllEntries()[3].StackCount, 5);
    // A copy, not a reference, so the sort cannot change the values it is compared with.
    const TArray<FRZ_InventoryEntry> Cells = Inventory->GetAllEntries();
    // With the two small items in cells 0 and 1, a crate can take columns 2 and 3, but then no 2 x
    // 2 block is left for the other one, although 4 cells are still free.
    Inventory->SortInventoryByItemSize(false);
    for (int32 Index = 0; Index < Cells.Num(); ++Index)
    {
        // Compares pointers cell by cell, so putting back equal items with new instances would not
        // pass.
        EXPECT_EQ(Inventory->GetAllEntries()[Index].Instance, Cells[Index].Instance) << Index;
        EXPECT_EQ(Inventory->GetAllEntries()[Index].StackCount, Cells[Index].StackCount) << Index;
    }
    ExpectConsistent(Inventory);
}

TEST_F(FInventoryMoveTest, ResizingMovesItemsOrRefusesAndNeverDropsThem)
{
    struct FCase
    {
        const char* What;
        FIntPoint NewSize;
        bool bAccepted;
    };
    // The items need 7 cells: 4 for the crate, 1 for the sword and 2 for the stones, as 30 splits
    // into 20 and 10. So 5 x 2 and 2 x 4 have room, and 2 x 2 does not.
    const FCase Cases[] = {
        {"wider", {5, 2}, true},
        {"narrower, still room", {2, 4}, true},
        {"too small", {2, 2}, false},
        {"negative", {-1, 4}, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        // A new inventory for each case, so one resize never starts from the result of another.
        URZ_InventoryComponent* Inventory = MakeInventory({3, 3});
        ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestCrate::StaticClass(), 2));
        ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestSword::StaticClass(), 1));
        ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 30));
        const TMap<FString, int32> Before = CountsByDefinition({Inventory});
        URZ_InventoryItemInstance* Sword = FindSword(Inventory);
        EXPECT_EQ(Inventory->SetInventorySize(Case.NewSize), Case.bAccepted);
        // A refused resize must keep the old size as well as the items.
        EXPECT_EQ(Inventory->InventorySize, Case.bAccepted ? Case.NewSize : FIntPoint(3, 3));
        EXPECT_EQ(CountsByDefinition({Inventory}), Before);
        EXPECT_EQ(FindSword(Inventory), Sword);
        ExpectConsistent(Inventory);
    }
}

TEST_F(FInventoryMoveTest, TransfersMoveOnlyWhatTheTargetTookAndCarryTheInstance)
{
    URZ_InventoryComponent* Source = MakeInventory({3, 1});
    URZ_InventoryComponent* Target = MakeInventory({1, 1});
    // The source stacks to 30 through its override; the target holds at most 10 per stack.
    Source->bOverrideMaxStackSize = true;
    Source->MaxStackSizeOverride = 30;
    // Needs the override set first: at the stick's own maximum of 10, the 30 sticks would fill all
    // three cells and leave none for the sword.
    ASSERT_TRUE(Source->AddItemDefinition(UInvTestStick::StaticClass(), 30));
    ASSERT_TRUE(Source->AddItemDefinition(UInvTestSword::StaticClass(), 1));
    URZ_InventoryItemInstance* Sword = FindSword(Source);
    Sword->RemoveStatTagStack(DurabilityTag(), 4.0f);

    // The single target cell takes one stack of 10, so 20 sticks stay behind and the sword finds
    // the cell occupied.
    Source->Server_TransferAllItems({Target});
    EXPECT_EQ(Target->GetItemCountByDefinition(UInvTestStick::StaticClass()), 10);
    EXPECT_EQ(Source->GetItemCountByDefinition(UInvTestStick::StaticClass()), 20);
    EXPECT_EQ(Source->GetItemCountByDefinition(UInvTestSword::StaticClass()), 1); // no room left for it

    URZ_InventoryComponent* Second = MakeInventory({2, 2});
    // Index 1 is the sword's cell. The null target is passed over and the full one takes nothing,
    // so the sword must reach the third in the list.
    Source->Server_TransferItemByIndex({nullptr, Target, Second}, 1);
    // The sword arrives as a copy for the new owner, with its stats.
    URZ_InventoryItemInstance* Moved = FindSword(Second);
    ASSERT_NE(Moved, nullptr);
    // The starting 10 less the wear of 4; a copy made from the definition alone would show 10.
    EXPECT_FLOAT_EQ(Moved->GetStatTagStackCount(DurabilityTag()), 6.0f);
    EXPECT_EQ(Source->GetItemCountByDefinition(UInvTestSword::StaticClass()), 0);
    for (const URZ_InventoryComponent* Inventory : {Source, Target, Second}) ExpectConsistent(Inventory);
    // 30 sticks and 1 sword, now spread over three inventories.
    EXPECT_EQ(Source->GetItemCount() + Target->GetItemCount() + Second->GetItemCount(), 31);
}

TEST_F(FInventoryMoveTest, ExistingStacksAreToppedUpToTheTargetsOwnMaximum)
{
    URZ_InventoryComponent* Source = MakeInventory({2, 1});
    URZ_InventoryComponent* Target = MakeInventory({2, 1});
    Source->bOverrideMaxStackSize = true;
    Source->MaxStackSizeOverride = 50;
    ASSERT_TRUE(Source->AddItemDefinition(UInvTestStick::StaticClass(), 40));
    ASSERT_TRUE(Target->AddItemDefinition(UInvTestStick::StaticClass(), 4));
    Source->Server_TransferExistingStacksOnly(Target);
    // The target's stack had room for 10 - 4 = 6, so the source drops from 40 to 34. The source's
    // own maximum of 50 plays no part in what the target accepts.
    EXPECT_EQ(Target->GetAllEntries()[0].StackCount, 10);
    EXPECT_EQ(Source->GetAllEntries()[0].StackCount, 34);
    // A full first target stack takes nothing, even when a later one has room.
    ASSERT_TRUE(Target->AddItemDefinition(UInvTestStick::StaticClass(), 2));
    // The target now holds 10 and 2, so there is room for 8 more in its second stack, yet both
    // totals stay as they are.
    Source->Server_TransferExistingStacksOnly(Target);
    EXPECT_EQ(Target->GetItemCount(), 12);
    EXPECT_EQ(Source->GetItemCount(), 34);
    // A null target is accepted and moves nothing.
    Source->Server_TransferExistingStacksOnly(nullptr);
    EXPECT_EQ(Source->GetItemCount(), 34);
}

TEST_F(FInventoryMoveTest, ACountBetweenTwoInventoriesMovesWhatFitsAndKeepsTheRest)
{
    URZ_InventoryComponent* From = MakeInventory({3, 1});
    URZ_InventoryComponent* To = MakeInventory({1, 1});
    ASSERT_TRUE(From->AddItemDefinition(UInvTestStick::StaticClass(), 25));
    ASSERT_TRUE(To->AddItemDefinition(UInvTestStick::StaticClass(), 6));
    From->Server_TryTransferItemToInventory(From, To, UInvTestStick::StaticClass(), 12);
    // Of the 12 asked for, only 10 - 6 = 4 fit, and the source loses exactly those: 25 - 4 = 21.
    EXPECT_EQ(To->GetItemCount(), 10);
    EXPECT_EQ(From->GetItemCount(), 21);
    From->Server_TryTransferItemToInventory(From, To, UInvTestStick::StaticClass(), -4);
    From->Server_TryTransferItemToInventory(nullptr, To, UInvTestStick::StaticClass(), 4);
    // Neither the negative count nor the null source changes the total of 25 + 6.
    EXPECT_EQ(From->GetItemCount() + To->GetItemCount(), 31);
    ExpectConsistent(From);
    ExpectConsistent(To);
}

TEST_F(FInventoryMoveTest, AnyCellOfABigItemMovesTheWholeItem)
{
    URZ_InventoryComponent* Source = MakeInventory({3, 3});
    URZ_InventoryComponent* Target = MakeInventory({3, 3});
    ASSERT_TRUE(Source->AddItemDefinition(UInvTestCrate::StaticClass(), 3));
    // Cell 4 is the crate's bottom-right cell, as its footprint in a grid 3 wide is 0, 1, 3 and 4.
    Source->Server_TransferItemByIndex({Target}, 4);
    EXPECT_TRUE(Source->IsEmpty());
    // Every cell of the footprint is emptied, not only the one named or the top-left one; an
    // emptied cell has a count of -1.
    for (const int32 Index : {0, 1, 3, 4}) EXPECT_EQ(Source->GetAllEntries()[Index].StackCount, -1);
    EXPECT_EQ(Target->GetItemCount(), 3);
    ExpectConsistent(Source);
    ExpectConsistent(Target);
}

TEST_F(FInventoryMoveTest, ClearsLetGoOfTheirInstancesAndALoadClearsEmptyCells)
{
    URZ_InventoryComponent* Inventory = MakeInventory({3, 3});
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestSword::StaticClass(), 1));
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 5));
    Inventory->RemoveAllItemsFromInventory();
    EXPECT_TRUE(Inventory->GetReplicatedSubObjects().IsEmpty());
    ExpectConsistent(Inventory);

    // As a load leaves it: a cell whose count ran out, and an instance not registered yet.
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestSword::StaticClass(), 1));
    ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 5));
    // Both pointers are taken before the load, which clears cell 0; afterwards the sword could no
    // longer be reached through its entry.
    URZ_InventoryItemInstance* Stone = Inventory->GetAllEntries()[1].Instance.Get();
    URZ_InventoryItemInstance* Sword = Inventory->GetAllEntries()[0].Instance.Get();
    // Cell 0 now has a count of 0 but still names the sword, which stays registered. Together with
    // the next line this gives the load one registration to drop and one to add.
    Inventory->InventoryList.Entries[0].StackCount = 0;
    Inventory->RemoveReplicatedSubObject(Stone);
    // Bound just before the load, so Last starts empty and can only be filled by what follows.
    const UInvTestIndicesListener* Listener = UInvTestIndicesListener::Listen(Inventory);
    Inventory->URZ_InventoryComponent_OnLoadedFromSave();
    // All cells of the 3 x 3 grid are announced at once, not just the one that was cleared.
    EXPECT_EQ(Listener->Last.Num(), 9);
    EXPECT_EQ(Inventory->GetAllEntries()[0].Instance, nullptr);
    EXPECT_FALSE(Inventory->IsReplicatedSubObjectRegistered(Sword));
    EXPECT_TRUE(Inventory->IsReplicatedSubObjectRegistered(Stone));
    ExpectConsistent(Inventory);
}
