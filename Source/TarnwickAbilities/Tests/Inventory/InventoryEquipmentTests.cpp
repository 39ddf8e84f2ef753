/*
 * Exercises what works on top of the plain grid: equipment slots, drag and drop, the static helper
 * functions and loot tables. A spawned actor supplies the equipment and drag components, while
 * bags come from the fixture. A drag takes items out of a bag into the drag component's own grid,
 * from where a drop, a cancel or the actor's destruction moves them on, so a test has to look at
 * both sides to see that nothing is lost or doubled. Failed requests are checked the same way, by
 * the counts staying as they were.
 */
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "InventoryTestTypes.h"
#include "Inventory/RZ_DragDropInstigator.h"
#include "Inventory/RZ_EquipmentComponent.h"
#include "Inventory/RZ_InventoryFunctionLibrary.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "Inventory/RZ_LootTable.h"

#include <gtest/gtest.h>

using namespace InventoryTest;

namespace
{
// Stones 30 (more than a stack), a sword and a crate.
class UInvTestPopulator : public URZ_ItemListPopulator
{
    DECLARE_CLASS(UInvTestPopulator, URZ_ItemListPopulator)

public:
    // Appends to the list without clearing it, so several populators can fill the same one. The
    // null instance leaves an entry described by its definition and count alone.
    void PopulateItemList(TArray<FRZ_ItemInformation>& ItemList) override
    {
        for (const auto& [Definition, Count] : Items) ItemList.Add({Definition, nullptr, Count});
    }
    // Compares for the exact class; a subclass of a listed definition does not match.
    bool IsItemInList(TSubclassOf<URZ_InventoryItemDefinition> Definition) const override
    {
        return std::any_of(Items.begin(), Items.end(), [&](const auto& Item) { return Item.first == Definition.Get(); });
    }
    // Filled by the test before the table is used; while it is empty the populator offers nothing.
    std::vector<std::pair<UClass*, int32>> Items;
};
}
IMPLEMENT_CLASS(UInvTestPopulator);

// Adds a freshly spawned actor to each test, so equipment and drag state never carry over from one
// test to the next.
class FInventoryEquipmentTest : public FInventoryFixture
{
protected:
    void SetUp() override
    {
        FInventoryFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the code would go on to use a world that may not exist.
        if (HasFatalFailure()) return;
        Gnome = Loop.GetWorld()->SpawnActor<AInvTestGnome>();
        ASSERT_NE(Gnome, nullptr);
    }

    // Not owned here: the world holds the actor, and a test may destroy it early.
    AInvTestGnome* Gnome = nullptr;
};

TEST_F(FInventoryEquipmentTest, SlotsAreStackedInAColumnAndTakeItemsByTag)
{
    URZ_EquipmentComponent* Equipment = Gnome->Equipment;
    EXPECT_EQ(Equipment->InventorySize, FIntPoint(2, 5));
    TArray<int32> Cells;
    EXPECT_TRUE(Equipment->GetEquipmentSlotIndicesByIndex(1, Cells));
    // With a width of 2, cells 4, 6 and 8 are column 0 of rows 2, 3 and 4. Slot 1 is 1x3 and
    // starts below the two rows of slot 0.
    EXPECT_EQ(Cells, (TArray<int32>{4, 6, 8}));
    // The slot's cells point to its top cell even while it is empty, since the slot layout fixes
    // them and not an item.
    for (const int32 Cell : Cells) EXPECT_EQ(Equipment->GetAllEntries()[Cell].TopLeftIndex, 4);

    TArray<FGameplayTagContainer> Changed;
    Equipment->OnEquipmentChanged.AddLambda([&](const FGameplayTagContainer& Tags, const FRZ_InventoryEntry&) { Changed.Add(Tags); });
    EXPECT_TRUE(Equipment->AddItemDefinition(UInvTestPlain::StaticClass(), 1));
    EXPECT_EQ(Equipment->GetAllEntries()[4].StackCount, 1);
    // The plain item is 1x1, so it fills just the top cell of the three-cell slot.
    EXPECT_FALSE(Equipment->GetAllEntries()[6].IsOccupied());
    EXPECT_EQ(Changed.Num(), 1);
    // No slot takes stones; a sword goes to the weapon slot through its parent tag.
    EXPECT_FALSE(Equipment->AddItemDefinition(UInvTestStone::StaticClass(), 1));
    EXPECT_TRUE(Equipment->AddItemDefinition(UInvTestSword::StaticClass(), 1));
    FRZ_InventoryEntry Weapon;
    EXPECT_TRUE(Equipment->GetEquipmentBySlotTag(WeaponTag(), Weapon));
    EXPECT_EQ(Weapon.StackCount, 1);
    // Slots 0 and 1 use up the five rows, so index 2 names no slot.
    EXPECT_FALSE(Equipment->GetEquipmentByIndex(2, Weapon));
    FRZ_EquipmentSlot Slot;
    EXPECT_TRUE(Equipment->GetEquipmentSlotBySlotTag(ToolTag(), Slot));
    EXPECT_EQ(Slot.Size, FIntPoint(1, 3));
    TArray<FRZ_InventoryEntry> All;
    Equipment->GetAllEquipment(All);
    EXPECT_EQ(All.Num(), 2);
    ExpectConsistent(Equipment);
}

TEST_F(FInventoryEquipmentTest, EquipmentHoldsNoMoreThanAStackAndReportsTheRest)
{
    URZ_EquipmentComponent* Equipment = Gnome->Equipment;
    // Tools stack to 1: two do not fit in the one tool slot, so nothing is added.
    EXPECT_FALSE(Equipment->AddItemDefinition(UInvTestPlain::StaticClass(), 2));
    EXPECT_FALSE(Equipment->GetAllEntries()[4].IsOccupied());
    // The partial form takes the one that fits and returns 1, where the call above refused both.
    EXPECT_EQ(Equipment->AddItemDefinitionUpTo(UInvTestPlain::StaticClass(), 2), 1);
    EXPECT_EQ(Equipment->GetAllEntries()[4].StackCount, 1);
    // A transfer into equipment moves only what a slot took.
    URZ_InventoryComponent* Bag = MakeInventory({2, 1});
    // Swords stack to 1 by definition. The override lets this bag hold five in one cell, which
    // gives the transfer more than the weapon slot can take.
    Bag->bOverrideMaxStackSize = true;
    Bag->MaxStackSizeOverride = 5;
    ASSERT_TRUE(Bag->AddItemDefinition(UInvTestSword::StaticClass(), 5));
    Bag->Server_TransferAllItems({Equipment});
    EXPECT_EQ(Equipment->GetItemCountByDefinition(UInvTestSword::StaticClass()), 1);
    // One sword was equipped and 4 stay behind, so the total is still 5.
    EXPECT_EQ(Bag->GetItemCountByDefinition(UInvTestSword::StaticClass()), 4);
    ExpectConsistent(Equipment);
    ExpectConsistent(Bag);
}

TEST_F(FInventoryEquipmentTest, DroppingFiveOnEighteenOfTwentyMovesTwoAndLeavesThree)
{
    URZ_InventoryComponent* Bag = MakeInventory({3, 1});
    ASSERT_TRUE(Bag->AddItemDefinition(UInvTestStone::StaticClass(), 5));
    // Adding stones by definition would merge them into cell 0, so the second stack is made by
    // copying the entry to cell 1 and then raised from 5 to 18.
    Bag->AddEntryToIndex(1, Bag->GetEntryByIndex(0));
    ASSERT_TRUE(Bag->AddToExistingStack(1, 13));
    URZ_DragDropInstigator* Drag = Gnome->Drag;
    Drag->ServerStartDragDrop(Bag, {0}, 5);
    EXPECT_EQ(Drag->GetAllEntries()[0].StackCount, 5);
    EXPECT_FALSE(Bag->GetAllEntries()[0].IsOccupied());
    Drag->DropAll(Bag, 1);
    // 18 + 5 = 23 is three over the maximum of 20, so 2 move and 3 stay on the drag.
    EXPECT_EQ(Bag->GetAllEntries()[1].StackCount, 20);
    EXPECT_EQ(Drag->GetAllEntries()[0].StackCount, 3);
    // Cancelling puts the 3 back into cell 0, where the drag began, and forgets the source
    // inventory.
    Drag->ServerCancelDragDrop();
    EXPECT_EQ(Bag->GetAllEntries()[0].StackCount, 3);
    EXPECT_FALSE(Drag->GetAllEntries()[0].IsOccupied());
    EXPECT_EQ(Drag->GetLastInventory(), nullptr);
    ExpectConsistent(Bag);
    ExpectConsistent(Drag);
}

TEST_F(FInventoryEquipmentTest, WhatIsStillDraggedWhenThePlayerLeavesGoesBack)
{
    URZ_InventoryComponent* Bag = MakeInventory({2, 1});
    ASSERT_TRUE(Bag->AddItemDefinition(UInvTestStone::StaticClass(), 9));
    Gnome->Drag->ServerStartDragDrop(Bag, {0}, 4);
    ASSERT_EQ(Bag->GetItemCount(), 5);
    Gnome->Destroy();
    // The 4 dragged stones join the 5 left in the bag. Nothing runs between the two lines, so the
    // return has to happen inside Destroy().
    EXPECT_EQ(Bag->GetItemCount(), 9);
    ExpectConsistent(Bag);
}

TEST_F(FInventoryEquipmentTest, ADraggedItemKeepsItsStatsAndSwapsOnlyIntoFreeCells)
{
    URZ_InventoryComponent* Bag = MakeInventory({3, 2});
    ASSERT_TRUE(Bag->AddItemDefinition(UInvTestSword::StaticClass(), 1)); // cell 0
    ASSERT_TRUE(Bag->AddItemDefinition(UInvTestCrate::StaticClass(), 2)); // cells 1, 2, 4, 5
    // Leaves the sword's durability at 4. A newly made sword would not have that value, so finding
    // 4 later shows that the stats travelled with the item.
    Bag->GetAllEntries()[0].Instance->RemoveStatTagStack(DurabilityTag(), 6.0f);
    URZ_DragDropInstigator* Drag = Gnome->Drag;
    Drag->ServerStartDragDrop(Bag, {0}, 1);
    ASSERT_NE(Drag->GetDraggedItemInstance(), nullptr);
    EXPECT_FLOAT_EQ(Drag->GetDraggedItemInstance()->GetStatTagStackCount(DurabilityTag()), 4.0f);
    ASSERT_TRUE(Drag->GetDraggedItemTargetData().IsSet());
    EXPECT_EQ(Drag->GetDraggedItemTargetData()->TargetedStackCount, 1);

    // The crate would need the cells it covers now at the sword's old cell: no swap, nothing changes.
    Drag->DropAll(Bag, 4);
    // Moved to cell 0, the crate would need cells 0, 1, 3 and 4, and it still covers 1 and 4
    // itself.
    EXPECT_EQ(Bag->GetItemCountByDefinition(UInvTestCrate::StaticClass()), 2);
    EXPECT_EQ(Drag->GetAllEntries()[0].StackCount, 1);

    // Onto a stone in another inventory: the stone takes the sword's old cell, the sword its place.
    URZ_InventoryComponent* Other = MakeInventory({2, 1});
    ASSERT_TRUE(Other->AddItemDefinition(UInvTestStone::StaticClass(), 7));
    Drag->DropAll(Other, 0);
    EXPECT_EQ(Other->GetAllEntries()[0].Instance->ItemDefinition.Get(), UInvTestSword::StaticClass());
    EXPECT_FLOAT_EQ(Other->GetAllEntries()[0].Instance->GetStatTagStackCount(DurabilityTag()), 4.0f);
    EXPECT_FALSE(Drag->GetAllEntries()[0].IsOccupied());
    // The 7 stones went to the bag the drag started from, not to the inventory where the drop was
    // made.
    EXPECT_EQ(Bag->GetAllEntries()[0].StackCount, 7);
    EXPECT_EQ(Bag->GetItemCountByDefinition(UInvTestStone::StaticClass()), 7);
    ExpectConsistent(Other);
    ExpectConsistent(Bag);
    ExpectConsistent(Drag);
}

TEST_F(FInventoryEquipmentTest, BadDragRequestsChangeNothing)
{
    URZ_InventoryComponent* Bag = MakeInventory({2, 2});
    ASSERT_TRUE(Bag->AddItemDefinition(UInvTestStone::StaticClass(), 6));
    URZ_DragDropInstigator* Drag = Gnome->Drag;
    struct FStart
    {
        const char* What;
        TArray<int32> Indices;
        int32 Count;
    };
    // The stones are in cell 0 of a four-cell bag, so index 3 is valid but empty while 9 and -1
    // are outside. Each start must leave the bag untouched, because all cases share it.
    const FStart Starts[] = {{"no index", {}, 2}, {"index out of range", {9}, 2}, {"negative index", {-1}, 2}, {"empty cell", {3}, 2},
                             {"no count", {0}, 0}, {"negative count", {0}, -4}};
    for (const FStart& Start : Starts)
    {
        SCOPED_TRACE(Start.What);
        Drag->ServerStartDragDrop(Bag, Start.Indices, Start.Count);
        EXPECT_EQ(Bag->GetItemCount(), 6);
        EXPECT_TRUE(Drag->IsEmpty());
    }
    // More than there is: only what there is.
    Drag->ServerStartDragDrop(Bag, {0}, 50);
    EXPECT_EQ(Drag->GetItemCount(), 6);
    EXPECT_EQ(Bag->GetItemCount(), 0);
    // Three drops that must be ignored: a target outside the grid, a negative count and no
    // inventory. The 6 stones stay on the drag.
    Drag->DropItemCount(Bag, 7, 3);
    Drag->DropItemCount(Bag, 1, -3);
    Drag->DropItemCount(nullptr, 1, 3);
    EXPECT_EQ(Drag->GetItemCount(), 6);
    // A count above what is dragged is cut to the 6 that are there.
    Drag->DropItemCount(Bag, 1, 99);
    EXPECT_EQ(Bag->GetItemCount(), 6);
    EXPECT_TRUE(Drag->IsEmpty());
}

TEST_F(FInventoryEquipmentTest, FunctionLibraryStackSizesAndWeights)
{
    // These helpers take only a definition, so no inventory's overrides play a part in the result.
    EXPECT_EQ(URZ_InventoryFunctionLibrary::GetItemDefinitionMaxStackSize(UInvTestSword::StaticClass()), 1);
    EXPECT_EQ(URZ_InventoryFunctionLibrary::GetItemDefinitionMaxStackSize(UInvTestStone::StaticClass()), 20);
    EXPECT_EQ(URZ_InventoryFunctionLibrary::GetItemDefinitionMaxStackSize(UInvTestPlain::StaticClass()), 1);
    EXPECT_EQ(URZ_InventoryFunctionLibrary::GetItemDefinitionMaxStackSize(nullptr), 0);
    EXPECT_EQ(URZ_InventoryFunctionLibrary::CalculateItemCountTotalWeight(UInvTestStone::StaticClass(), 7), 14);
    EXPECT_EQ(URZ_InventoryFunctionLibrary::CalculateItemCountTotalWeight(UInvTestPlain::StaticClass(), 7), 0);
    FRZ_InventoryEntry Empty;
    // An emptied cell carries a count of -1, which must weigh nothing and not a negative amount.
    Empty.StackCount = -1;
    EXPECT_EQ(URZ_InventoryFunctionLibrary::CalculateEntryTotalWeight(Empty), 0);

    URZ_InventoryItemInstance* Sword = URZ_InventoryItemInstance::CreateForDefinition(Gnome, UInvTestSword::StaticClass());
    // The parameter type accepts an instance or a definition. From an instance it also yields the
    // definition; from a definition there is no instance to give.
    EXPECT_EQ(FInventoryItemParam(Sword).GetDefinition().Get(), UInvTestSword::StaticClass());
    EXPECT_EQ(FInventoryItemParam(Sword).GetInstance(), Sword);
    EXPECT_EQ(FInventoryItemParam(TSubclassOf<URZ_InventoryItemDefinition>(UInvTestStone::StaticClass())).GetInstance(), nullptr);
    // The cast selects the instance form, where a null instance must lead to a null definition.
    EXPECT_EQ(FInventoryItemParam(static_cast<URZ_InventoryItemInstance*>(nullptr)).GetDefinition().Get(), nullptr);
}

TEST_F(FInventoryEquipmentTest, LootGoesWholeToTheFirstInventoryThatTakesIt)
{
    URZ_LootTablePrimaryDataAsset* Table = NewObject<URZ_LootTablePrimaryDataAsset>();
    UInvTestPopulator* Populator = NewObject<UInvTestPopulator>(Table);
    // Thirty stones are more than one stack of 20, so an inventory needs two cells for them and a
    // free 2x2 place for the crate.
    Populator->Items = {{UInvTestStone::StaticClass(), 30}, {UInvTestCrate::StaticClass(), 1}};
    Table->ItemListPopulators.Add(Populator);
    // A null populator in the list must be passed over by the lookup and by the handing out.
    Table->ItemListPopulators.Add(nullptr);
    EXPECT_TRUE(Table->IsItemInAnyPopulator(UInvTestCrate::StaticClass()));
    EXPECT_FALSE(Table->IsItemInAnyPopulator(UInvTestSword::StaticClass()));

    URZ_InventoryComponent* Full = MakeInventory({1, 1});
    ASSERT_TRUE(Full->AddItemDefinition(UInvTestSword::StaticClass(), 1));
    URZ_InventoryComponent* Open = MakeInventory({3, 3});
    // The full inventory comes first and can take nothing, the null one is skipped, and both items
    // end up in the third.
    const TArray<FRZ_ItemInformation> Taken = Table->GiveTableToInventories({Full, nullptr, Open});
    ASSERT_EQ(Taken.Num(), 2);
    EXPECT_EQ(Open->GetItemCountByDefinition(UInvTestStone::StaticClass()), 30);
    EXPECT_EQ(Open->GetItemCountByDefinition(UInvTestCrate::StaticClass()), 1);
    // With no inventory that has room the result is empty, and the full one still holds just its
    // sword.
    EXPECT_TRUE(Table->GiveTableToInventories({Full}).IsEmpty());
    EXPECT_EQ(Full->GetItemCount(), 1);
}
