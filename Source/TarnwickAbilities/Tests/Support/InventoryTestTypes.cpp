/*
 * Builds the item definitions, actors and checks that the inventory tests share. The definitions
 * differ in stack size, footprint and fragments, so the tests can choose whether items stack, fill
 * several cells or carry stats. The fixture spawns a chest for each inventory and sizes it. The
 * consistency check reads an inventory's cells, its item list and its replication list, and
 * reports the first disagreement between them as text.
 */
#include "InventoryTestTypes.h"
#include "Inventory/RZ_InventoryComponent.h"

#include "NativeGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(InvTest_Durability, "Test.Inventory.Durability");
UE_DEFINE_GAMEPLAY_TAG_STATIC(InvTest_Weapon, "Test.Inventory.Item.Weapon");
// A child of the weapon tag, so a sword also matches a non-exact query for InvTest_Weapon; the
// tool tag is a sibling and does not match.
UE_DEFINE_GAMEPLAY_TAG_STATIC(InvTest_WeaponSword, "Test.Inventory.Item.Weapon.Sword");
UE_DEFINE_GAMEPLAY_TAG_STATIC(InvTest_Tool, "Test.Inventory.Item.Tool");

// To be called from a definition's constructor only, because default subobjects can be created
// nowhere else. The subobject name is fixed, so call it once for each definition.
URZ_ItemFragment_InventoryData* AddInventoryData(URZ_InventoryItemDefinition* Definition, int32 MaxStack, FIntPoint Size, int32 Weight)
{
    URZ_ItemFragment_InventoryData* Data = Definition->CreateDefaultSubobject<URZ_ItemFragment_InventoryData>(TEXT("InventoryData"));
    Data->MaxStackSize = MaxStack;
    Data->ItemSize = Size;
    Data->ItemWeight = Weight;
    Definition->Fragments.Add(Data);
    return Data;
}
}

namespace InventoryTest
{
FGameplayTag DurabilityTag() { return InvTest_Durability; }
FGameplayTag WeaponTag() { return InvTest_Weapon; }
FGameplayTag WeaponSwordTag() { return InvTest_WeaponSword; }
FGameplayTag ToolTag() { return InvTest_Tool; }
}

IMPLEMENT_CLASS(UInvTestStone);
IMPLEMENT_CLASS(UInvTestStick);
IMPLEMENT_CLASS(UInvTestCrate);
IMPLEMENT_CLASS(UInvTestSword);
IMPLEMENT_CLASS(UInvTestPlain);
IMPLEMENT_CLASS(AInvTestHolder);
// OnIndices has to be reflected, because a dynamic delegate finds its target by function name.
IMPLEMENT_CLASS(UInvTestIndicesListener).Function("OnIndices", &ThisClass::OnIndices, FUNC_None, {"InventoryComponent", "ModifiedIndices"});

UInvTestIndicesListener* UInvTestIndicesListener::Listen(URZ_InventoryComponent* Inventory)
{
    UInvTestIndicesListener* Listener = NewObject<UInvTestIndicesListener>(Inventory);
    Inventory->OnIndicesModified.AddDynamic(Listener, &UInvTestIndicesListener::OnIndices);
    return Listener;
}

UInvTestStone::UInvTestStone() { AddInventoryData(this, 20, FIntPoint(1, 1), 2); }
UInvTestStick::UInvTestStick() { AddInventoryData(this, 10, FIntPoint(1, 1), 1); }
UInvTestCrate::UInvTestCrate() { AddInventoryData(this, 5, FIntPoint(2, 2), 10); }

UInvTestSword::UInvTestSword()
{
    ItemTags.AddTag(InventoryTest::WeaponSwordTag());
    AddInventoryData(this, 50, FIntPoint(1, 1), 3);
    URZ_InventoryFragment_Stats* Stats = CreateDefaultSubobject<URZ_InventoryFragment_Stats>(TEXT("Stats"));
    // The starting value that the tests subtract wear from: 10 - 7 leaves 3, and 10 - 4 leaves 6.
    Stats->ItemStats.Add(InventoryTest::DurabilityTag(), 10.0f);
    Fragments.Add(Stats);
}

#include "Engine/World.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "Inventory/RZ_InventoryItemInstance.h"

IMPLEMENT_CLASS(AInvTestChest).Property("Inventory", &ThisClass::Inventory);

AInvTestChest::AInvTestChest()
{
    bReplicates = true;
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    Inventory = CreateDefaultSubobject<URZ_InventoryComponent>(TEXT("Inventory"));
}

namespace InventoryTest
{
// Returns an empty string when all is well, otherwise the first problem found. The order matters:
// later checks index the cells and rely on what earlier ones established.
FString DescribeInconsistency(const URZ_InventoryComponent& Inventory)
{
    const TArray<FRZ_InventoryEntry>& Entries = Inventory.GetAllEntries();
    const int32 W = Inventory.InventorySize.X;
    // Checked first, since the row and column arithmetic below only holds when there is one entry
    // for each grid cell.
    if (Entries.Num() != Inventory.GetCellCount()) return FString::Printf(TEXT("%d cells for a grid of %d"), Entries.Num(), Inventory.GetCellCount());
    TSet<const UObject*> Held;
    for (int32 Index = 0; Index < Entries.Num(); ++Index)
    {
        const FRZ_InventoryEntry& Entry = Entries[Index];
        if (!Entry.IsOccupied())
        {
            if (Entry.Instance.Get()) return FString::Printf(TEXT("cell %d holds an instance without items"), Index);
            continue;
        }
        Held.Add(Entry.Instance.Get());
        const int32 Top = Entry.TopLeftIndex;
        // Must come before Entries[Top] is read, as an invalid index there would go out of bounds.
        if (!Entries.IsValidIndex(Top)) return FString::Printf(TEXT("cell %d has top-left %d"), Index, Top);
        const FRZ_InventoryEntry& First = Entries[Top];
        // The top-left cell must also name itself, so a cell cannot point to another cell that in
        // turn points elsewhere.
        if (First.Instance != Entry.Instance || First.StackCount != Entry.StackCount || First.TopLeftIndex != Top)
        {
            return FString::Printf(TEXT("cell %d differs from its top-left cell %d"), Index, Top);
        }
        if (Entry.StackCount > Inventory.GetEntryMaxStackSize(Entry)) return FString::Printf(TEXT("cell %d holds more than a stack"), Index);
        const FIntPoint Size = Inventory.GetEntrySlotSize(Entry);
        // Offsets from the top-left cell. In a grid 3 wide, a 2 x 2 item at cell 0 gives cell 4
        // the offsets 1 and 1, which is inside, and cell 2 the offset 2, which is outside.
        // Splitting into column and row also catches a footprint that wraps: cell 3 with top-left
        // 1 gives DX = -1.
        const int32 DX = Index % W - Top % W;
        const int32 DY = Index / W - Top / W;
        if (DX < 0 || DY < 0 || DX >= Size.X || DY >= Size.Y) return FString::Printf(TEXT("cell %d lies outside its item's footprint"), Index);
    }
    // Each item's footprint is whole: every cell of it holds the item; no instance stands for two items.
    TArray<FRZ_PopulatedInventorySlot> Items;
    // The loop above goes from each cell to its item and so cannot notice a footprint cell left
    // empty. This one goes from each item to its cells.
    Inventory.GetItems(Items);
    TSet<const UObject*> Listed;
    for (const FRZ_PopulatedInventorySlot& Item : Items)
    {
        bool bTwice = false;
        // The second argument is set to true when the instance was already in the set.
        Listed.Add(Item.Entry.Instance.Get(), &bTwice);
        if (bTwice) return FString::Printf(TEXT("%s stands for two items"), *Item.Entry.Instance->GetName());
        for (const int32 Index : Item.SlotIndices)
        {
            if (Entries[Index].Instance != Item.Entry.Instance) return FString::Printf(TEXT("cell %d misses its item"), Index);
        }
    }
    TSet<const UObject*> Registered;
    for (const FReplicatedSubObjectInfo& Info : Inventory.GetReplicatedSubObjects())
    {
        // Entries whose object is gone are skipped and count as not registered.
        if (Info.SubObject.Get()) Registered.Add(Info.SubObject.Get());
    }
    // Both directions are needed for the sets to be equal: this loop finds held instances missing
    // from the replication list, the next finds registered ones left behind by removed items.
    for (const UObject* Object : Held)
    {
        if (!Registered.Contains(Object)) return FString::Printf(TEXT("%s is held but not registered"), *Object->GetName());
    }
    for (const UObject* Object : Registered)
    {
        if (!Held.Contains(Object)) return FString::Printf(TEXT("%s is registered but no cell holds it"), *Object->GetName());
    }
    return FString();
}

// Adds up items, not cells, so a stack of 2 crates counts as 2 and not as 8 for its four cells.
// Stacks of one definition are summed, which makes the result independent of how they are split or
// merged.
TMap<FString, int32> CountsByDefinition(std::initializer_list<const URZ_InventoryComponent*> Inventories)
{
    TMap<FString, int32> Counts;
    for (const URZ_InventoryComponent* Inventory : Inventories)
    {
        TArray<FRZ_PopulatedInventorySlot> Items;
        Inventory->GetItems(Items);
        for (const FRZ_PopulatedInventorySlot& Item : Items) Counts.FindOrAdd(Item.Entry.Instance->ItemDefinition->GetName()) += Item.Entry.StackCount;
    }
    return Counts;
}
}

#include "Inventory/RZ_DragDropInstigator.h"
#include "Inventory/RZ_EquipmentComponent.h"
#include "Inventory/RZ_ItemTransferor.h"

IMPLEMENT_CLASS(AInvTestGnome)
    .Property("Inventory", &ThisClass::Inventory)
    .Property("Equipment", &ThisClass::Equipment)
    .Property("Drag", &ThisClass::Drag)
    .Property("Transferor", &ThisClass::Transferor);

AInvTestGnome::AInvTestGnome()
{
    bReplicates = true;
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    Inventory = CreateDefaultSubobject<URZ_InventoryComponent>(TEXT("Inventory"));
    Equipment = CreateDefaultSubobject<URZ_EquipmentComponent>(TEXT("Equipment"));
    Drag = CreateDefaultSubobject<URZ_DragDropInstigator>(TEXT("Drag"));
    Transferor = CreateDefaultSubobject<URZ_ItemTransferor>(TEXT("Transferor"));
    FRZ_EquipmentSlot Weapons;
    Weapons.Size = FIntPoint(2, 2);
    Weapons.SlotTags.AddTag(InventoryTest::WeaponTag());
    FRZ_EquipmentSlot Tools;
    Tools.Size = FIntPoint(1, 3);
    Tools.SlotTags.AddTag(InventoryTest::ToolTag());
    // The slots are copied in, so their sizes and tags must be complete by now. Weapons has index
    // 0 and Tools index 1.
    Equipment->EquipmentSlots = {Weapons, Tools};
}

// Spawns a new chest on each call, so inventories in one test share nothing. The size is checked
// with EXPECT because ASSERT cannot be used in a function that returns a value.
URZ_InventoryComponent* FInventoryFixture::MakeInventory(FIntPoint Size)
{
    AInvTestChest* Chest = Loop.GetWorld()->SpawnActor<AInvTestChest>();
    EXPECT_TRUE(Chest->Inventory->SetInventorySize(Size));
    return Chest->Inventory;
}

// Puts the description of the problem into the failure message and lets the test go on.
void FInventoryFixture::ExpectConsistent(const URZ_InventoryComponent* Inventory)
{
    const FString Problem = InventoryTest::DescribeInconsistency(*Inventory);
    EXPECT_TRUE(Problem.IsEmpty()) << *Problem;
}
