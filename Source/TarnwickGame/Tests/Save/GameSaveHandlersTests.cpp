/*
 * Calls the load handlers of the inventory and of the identity library directly, to check the work
 * they do on an object after a load. The records passed in are empty, so what is seen comes from
 * the state of the object itself. Each handler gets an object of its own kind, one of another
 * class, a null and one marked as garbage, and a listener or a counter on the object's delegate
 * shows whether it acted.
 */
#include "InventoryTestTypes.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "Save/RZ_InventoryComponentSaveLoadHandler.h"
#include "Save/RZ_TovelkIdentityLibraryState_SaveLoadHandler.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityLibraryState.h"
#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

using namespace InventoryTest;

namespace
{
// An inventory as a load leaves it: the first cell's count ran out, the second holds five stones.
struct FLoadedInventory
{
    URZ_InventoryComponent* Inventory = nullptr;
};
}

class FInventorySaveHandlerTest : public FInventoryFixture
{
protected:
    // The order of the two additions decides the cells: the sword lands in entry 0 and the five
    // stones in entry 1, which the cases rely on.
    FLoadedInventory MakeLoaded()
    {
        FLoadedInventory Loaded;
        Loaded.Inventory = MakeInventory({3, 3});
        EXPECT_TRUE(Loaded.Inventory->AddItemDefinition(UInvTestSword::StaticClass(), 1));
        EXPECT_TRUE(Loaded.Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 5));
        // Written straight into the entry, so the sword's instance stays behind with a count of 0,
        // the state the handler has to clear.
        Loaded.Inventory->InventoryList.Entries[0].StackCount = 0;
        return Loaded;
    }
    URZ_InventoryComponentSaveLoadHandler* Handler = nullptr;
};

TEST_F(FInventorySaveHandlerTest, ALoadedInventoryDropsCellsWhoseCountRanOutAndAnnouncesEveryCell)
{
    Handler = NewObject<URZ_InventoryComponentSaveLoadHandler>();
    FLoadedInventory Loaded = MakeLoaded();
    const UInvTestIndicesListener* Listener = UInvTestIndicesListener::Listen(Loaded.Inventory);
    Handler->OnLoaded(Loaded.Inventory, MakeShared<FJsonObject>());
    // A 3 by 3 grid has 9 cells: the one just emptied, the one with the stones and seven that held
    // nothing are all announced.
    EXPECT_EQ(Listener->Last.Num(), 9);
    EXPECT_EQ(Loaded.Inventory->GetAllEntries()[0].Instance, nullptr);
    ASSERT_NE(Loaded.Inventory->GetAllEntries()[1].Instance, nullptr);
    EXPECT_EQ(Loaded.Inventory->GetAllEntries()[1].StackCount, 5);
    ExpectConsistent(Loaded.Inventory);
}

TEST_F(FInventorySaveHandlerTest, OtherObjectsAndInventoriesMarkedAsGarbageAreLeftAlone)
{
    Handler = NewObject<URZ_InventoryComponentSaveLoadHandler>();
    FLoadedInventory Loaded = MakeLoaded();
    // Attached after the items are added, so their own announcements are not counted.
    const UInvTestIndicesListener* Listener = UInvTestIndicesListener::Listen(Loaded.Inventory);
    // The inventory's owner is no inventory.
    Handler->OnLoaded(Loaded.Inventory->GetOwner(), MakeShared<FJsonObject>());
    Handler->OnLoaded(nullptr, MakeShared<FJsonObject>());
    EXPECT_EQ(Listener->Calls, 0);
    EXPECT_NE(Loaded.Inventory->GetAllEntries()[0].Instance, nullptr);

    // The pointer stays non-null and the memory readable until garbage is collected, so a plain
    // null check in the handler would not be enough to pass this.
    Loaded.Inventory->MarkAsGarbage();
    Handler->OnLoaded(Loaded.Inventory, MakeShared<FJsonObject>());
    EXPECT_EQ(Listener->Calls, 0);
    EXPECT_NE(Loaded.Inventory->GetAllEntries()[0].Instance, nullptr);
}

TEST_F(FInventorySaveHandlerTest, ARestoredIdentityLibraryAdoptsItsIdentitiesAndOtherObjectsAreLeftAlone)
{
    ARZ_TovelkIdentityLibraryState* Library = Loop.GetWorld()->SpawnActor<ARZ_TovelkIdentityLibraryState>();
    ASSERT_NE(Library, nullptr);
    int32 Restored = 0;
    Library->OnIdentityLibraryRestoredFromSave.AddLambda([&] { ++Restored; });
    URZ_TovelkIdentityLibraryState_SaveLoadHandler* IdentityHandler = NewObject<URZ_TovelkIdentityLibraryState_SaveLoadHandler>();
    IdentityHandler->OnLoaded(MakeInventory({1, 1}), MakeShared<FJsonObject>());
    IdentityHandler->OnLoaded(nullptr, MakeShared<FJsonObject>());
    EXPECT_EQ(Restored, 0);
    IdentityHandler->OnLoaded(Library, MakeShared<FJsonObject>());
    EXPECT_EQ(Restored, 1);
    EXPECT_TRUE(Library->AreRuntimesAdopted());
    // Adoption already ran once for this library; a second run would take the counter to 2.
    Library->MarkAsGarbage();
    IdentityHandler->OnLoaded(Library, MakeShared<FJsonObject>());
    EXPECT_EQ(Restored, 1);
}
