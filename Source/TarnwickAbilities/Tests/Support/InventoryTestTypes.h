#pragma once

// Item types and a holder actor shared by the inventory tests.

#include "Components/SceneComponent.h"
#include "Engine/EngineLoop.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Pawn.h"
#include "GameplayTagContainer.h"
#include "Inventory/RZ_InventoryItemDefinition.h"

#include <gtest/gtest.h>

namespace InventoryTest
{
FGameplayTag DurabilityTag();
FGameplayTag WeaponTag();
FGameplayTag WeaponSwordTag();
FGameplayTag ToolTag();
}

// 1 x 1, stacks to 20, weighs 2.
class UInvTestStone : public URZ_InventoryItemDefinition
{
    DECLARE_CLASS(UInvTestStone, URZ_InventoryItemDefinition)

public:
    UInvTestStone();
};

// 1 x 1, stacks to 10, weighs 1.
class UInvTestStick : public URZ_InventoryItemDefinition
{
    DECLARE_CLASS(UInvTestStick, URZ_InventoryItemDefinition)

public:
    UInvTestStick();
};

// 2 x 2, stacks to 5, weighs 10.
class UInvTestCrate : public URZ_InventoryItemDefinition
{
    DECLARE_CLASS(UInvTestCrate, URZ_InventoryItemDefinition)

public:
    UInvTestCrate();
};

// A sword with a durability of 10 (a stats fragment: never stacks) and stack data saying 50; tagged Item.Weapon.Sword.
class UInvTestSword : public URZ_InventoryItemDefinition
{
    DECLARE_CLASS(UInvTestSword, URZ_InventoryItemDefinition)

public:
    UInvTestSword();
};

// No fragments at all; tagged Item.Tool.
class UInvTestPlain : public URZ_InventoryItemDefinition
{
    DECLARE_CLASS(UInvTestPlain, URZ_InventoryItemDefinition)

public:
    UInvTestPlain() { ItemTags.AddTag(InventoryTest::ToolTag()); }
};

// An actor with a root, for holding components and instances.
class AInvTestHolder : public AActor
{
    DECLARE_CLASS(AInvTestHolder, AActor)

public:
    AInvTestHolder() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};

class URZ_InventoryComponent;

// Hears an inventory's changed cells: the last announcement, every index announced, and how often.
class UInvTestIndicesListener : public UObject
{
    DECLARE_CLASS(UInvTestIndicesListener, UObject)

public:
    void OnIndices(URZ_InventoryComponent* InventoryComponent, const TArray<int32>& ModifiedIndices)
    {
        Last = ModifiedIndices;
        All.Append(ModifiedIndices);
        ++Calls;
    }
    // A new listener (in the inventory) bound to the inventory's announcement.
    static UInvTestIndicesListener* Listen(URZ_InventoryComponent* Inventory);
    TArray<int32> Last;
    TArray<int32> All;
    int32 Calls = 0;
};

// An actor holding one inventory made with it.
class AInvTestChest : public AActor
{
    DECLARE_CLASS(AInvTestChest, AActor)

public:
    AInvTestChest();
    TObjectPtr<URZ_InventoryComponent> Inventory;
};

namespace InventoryTest
{
// Every item's footprint holds one instance, count and top-left index; the instances the cells
// hold are exactly those registered for replication with the inventory. The message says what is wrong.
FString DescribeInconsistency(const URZ_InventoryComponent& Inventory);
// The counts per definition (by class name) across the inventories.
TMap<FString, int32> CountsByDefinition(std::initializer_list<const URZ_InventoryComponent*> Inventories);
}

class URZ_EquipmentComponent;
class URZ_DragDropInstigator;
class URZ_ItemTransferor;

// A pawn with an inventory, equipment (slots 2 x 2 for weapons, 1 x 3 for tools), a drag
// instigator and an item transferor.
class AInvTestGnome : public APawn
{
    DECLARE_CLASS(AInvTestGnome, APawn)

public:
    AInvTestGnome();
    TObjectPtr<URZ_InventoryComponent> Inventory;
    TObjectPtr<URZ_EquipmentComponent> Equipment;
    TObjectPtr<URZ_DragDropInstigator> Drag;
    TObjectPtr<URZ_ItemTransferor> Transferor;
};

// A running engine, with chests of any size made on demand.
class FInventoryFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Loop.Init({})); }
    void TearDown() override { Loop.Exit(); }
    // A new chest's inventory of this size.
    URZ_InventoryComponent* MakeInventory(FIntPoint Size);
    static void ExpectConsistent(const URZ_InventoryComponent* Inventory);

    FEngineLoop Loop;
};
