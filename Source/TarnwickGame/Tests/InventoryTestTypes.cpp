/*
 * Defines test items with fixed stack sizes, grid sizes and weights, so expected inventory results
 * can be worked out by hand. The stone, stick, crate and sword constructors share one helper that
 * creates an inventory data fragment and appends it to the definition's fragment list; the sword
 * also gets an item tag and a second fragment with a durability stat. The tag variables have
 * internal linkage, so other files reach them through the InventoryTest accessors.
 */
#include "InventoryTestTypes.h"

#include "NativeGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(InvTest_Durability, "Test.Inventory.Durability");
UE_DEFINE_GAMEPLAY_TAG_STATIC(InvTest_Weapon, "Test.Inventory.Item.Weapon");
UE_DEFINE_GAMEPLAY_TAG_STATIC(InvTest_WeaponSword, "Test.Inventory.Item.Weapon.Sword");
UE_DEFINE_GAMEPLAY_TAG_STATIC(InvTest_Tool, "Test.Inventory.Item.Tool");

// Call it only from the definition's constructor, because CreateDefaultSubobject works only while
// its object is being constructed. The subobject name is fixed, so one definition can take one
// call.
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

UInvTestStone::UInvTestStone() { AddInventoryData(this, 20, FIntPoint(1, 1), 2); }
UInvTestStick::UInvTestStick() { AddInventoryData(this, 10, FIntPoint(1, 1), 1); }
UInvTestCrate::UInvTestCrate() { AddInventoryData(this, 5, FIntPoint(2, 2), 10); }

UInvTestSword::UInvTestSword()
{
    ItemTags.AddTag(InventoryTest::WeaponSwordTag());
    AddInventoryData(this, 50, FIntPoint(1, 1), 3);
    URZ_InventoryFragment_Stats* Stats = CreateDefaultSubobject<URZ_InventoryFragment_Stats>(TEXT("Stats"));
    Stats->ItemStats.Add(InventoryTest::DurabilityTag(), 10.0f);
    Fragments.Add(Stats);
}
