/*
 * Runs long random sequences of inventory operations against a simple ledger of item counts. Each
 * step picks an operation, applies it to real inventories, and updates the ledger only where items
 * are meant to appear or disappear. Afterwards the totals over all inventories must equal the
 * ledger, and each inventory must pass a consistency check. Saving copies the ledger and loading
 * brings that copy back, so the save system is held to the same rule. The fixture swaps the global
 * save settings for its own list of classes and puts the old list back at the end.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineLoop.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "InventoryTestTypes.h"
#include "Inventory/RZ_DragDropInstigator.h"
#include "Inventory/RZ_EquipmentComponent.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "TempSavedFolder.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <random>

using namespace InventoryTest;

namespace
{
// Writes every gnome and chest of the level; restores every record.
class UInvTestWorldSave : public URZ_SaveLoadObject
{
    DECLARE_CLASS(UInvTestWorldSave, URZ_SaveLoadObject)

public:
    void SaveData() override
    {
        for (AActor* Actor : GetLoadLevel()->Actors)
        {
            // Cast answers null for a null entry, so the && keeps IsGarbage from being called on
            // one. Destroyed actors are left out of the save.
            if ((Cast<AInvTestGnome>(Actor) || Cast<AInvTestChest>(Actor)) && !Actor->IsGarbage()) SaveObjectToJson(Actor, SerializedData);
        }
    }
    void LoadData() override
    {
        for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries()) StartLoadingObject(Entry);
    }
};

// What the game's inventory handler does after a load.
class UInvTestInventoryHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(UInvTestInventoryHandler, URZ_SaveLoadHandler)

public:
    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override
    {
        // The cast is needed because the handler receives a plain UObject; SetUp lists this
        // handler for inventory components only.
        if (URZ_InventoryComponent* Inventory = Cast<URZ_InventoryComponent>(Object)) Inventory->URZ_InventoryComponent_OnLoadedFromSave();
    }
};
}
IMPLEMENT_CLASS(UInvTestWorldSave);
IMPLEMENT_CLASS(UInvTestInventoryHandler);

// Random sequences of adds, removals, transfers, sorts, resizes, drags, equips, saves and loads.
// After every step the count of each item type across all inventories is what was added minus what
// was removed, and every inventory's cells and registrations are consistent.
class FInventoryPropertyTest : public ::testing::TestWithParam<uint32>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        // The settings are the class default object, shared by the whole process. The old list is
        // kept so that TearDown can restore it for tests that run later.
        SavedClasses = Settings->ClassesToSave;
        Settings->ClassesToSave.Empty();
        auto List = [&](UClass* Class, UClass* Handler) {
            FSaveLoadHandlerInfo Info;
            Info.Class = Class;
            // Without a handler the field keeps its default value.
            if (Handler) Info.Handler = Handler;
            Settings->ClassesToSave.Add(Info);
        };
        List(AInvTestGnome::StaticClass(), nullptr);
        List(AInvTestChest::StaticClass(), nullptr);
        List(URZ_InventoryComponent::StaticClass(), UInvTestInventoryHandler::StaticClass());
        List(URZ_InventoryItemInstance::StaticClass(), nullptr);
        // The handler table has to be rebuilt after ClassesToSave changes, here and again in
        // TearDown.
        Settings->RebuildHandlerTable();

        UWorld* World = Loop.GetWorld();
        for (int32 I = 0; I < 2; ++I)
        {
            AInvTestGnome* Gnome = World->SpawnActor<AInvTestGnome>();
            // A grid of 12 cells is small enough that random adds of up to 30 items often meet a
            // full inventory.
            ASSERT_TRUE(Gnome->Inventory->SetInventorySize({4, 3}));
            Gnomes.Add(Gnome);
            // Plain holds the inventories that steps may resize or place entries into directly.
            // Equipment and drag inventories go into All but not here.
            Plain.Add(Gnome->Inventory);
            Drags.Add(Gnome->Drag);
            All.Add(Gnome->Inventory);
            All.Add(Gnome->Equipment);
            All.Add(Gnome->Drag);
        }
        AInvTestChest* Chest = World->SpawnActor<AInvTestChest>();
        ASSERT_TRUE(Chest->Inventory->SetInventorySize({3, 3}));
        Plain.Add(Chest->Inventory);
        All.Add(Chest->Inventory);
        Chests.Add(Chest);
    }
    void TearDown() override
    {
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        Settings->ClassesToSave = SavedClasses;
        Settings->RebuildHandlerTable();
        Loop.Exit();
    }

    // Sums each definition over every inventory in All. Zero counts are dropped because the ledger
    // holds none either, and the two maps are compared whole.
    TMap<FString, int32> Totals() const
    {
        TMap<FString, int32> Counts;
        for (const URZ_InventoryComponent* Inventory : All)
        {
            for (const auto& Pair : CountsByDefinition({Inventory})) Counts.FindOrAdd(Pair.Key) += Pair.Value;
        }
        TMap<FString, int32> NonZero;
        for (const auto& Pair : Counts)
        {
            if (Pair.Value != 0) NonZero.Add(Pair.Key, Pair.Value);
        }
        return NonZero;
    }
    // Keeps the ledger free of zero entries: 5 stones changed by -5 removes the key. A name not
    // yet present counts as 0. A negative result stays in the map, where it cannot match the
    // totals.
    static void Change(TMap<FString, int32>& Ledger, const FString& Name, int32 Delta)
    {
        const int32 Now = Ledger.FindRef(Name) + Delta;
        if (Now == 0) Ledger.Remove(Name);
        else Ledger.Add(Name, Now);
    }

    bool SaveWorld(const FString& Slot)
    {
        UInvTestWorldSave* Save = NewObject<UInvTestWorldSave>(URZ_SaveSubsystem::Get());
        Save->Initialize(Loop.GetWorld(), Slot, nullptr, TEXT(""));
        Save->Save();
        // The order matters: work in the pool may queue tasks for the game thread, so the pool is
        // drained first, then the game thread's queue, and only then is the result read.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
        return Save->DidSaveSucceed();
    }
    bool LoadWorld(const FString& Slot)
    {
        UInvTestWorldSave* Load = NewObject<UInvTestWorldSave>(URZ_SaveSubsystem::Get());
        Load->Initialize(Loop.GetWorld(), Slot, nullptr, TEXT(""));
        Load->Load();
        // Unlike SaveWorld, this reads the result straight after the call, without waiting for
        // other threads.
        return Load->DidLoadSucceed();
    }

    // Declared before Loop, so it is constructed first and destroyed after it; the folder outlives
    // the engine loop.
    FTempSavedFolder Saved{"tarnwick-inventory"};
    FEngineLoop Loop;
    TSet<FSaveLoadHandlerInfo> SavedClasses;
    // The pointers in these arrays are gathered once in SetUp and used again after each load and
    // garbage collection, so the test relies on both leaving the same actors and components in
    // place.
    TArray<AInvTestGnome*> Gnomes;
    TArray<AInvTestChest*> Chests;
    TArray<URZ_InventoryComponent*> Plain;
    TArray<URZ_DragDropInstigator*> Drags;
    TArray<URZ_InventoryComponent*> All;
};

TEST_P(FInventoryPropertyTest, NothingIsEverDuplicatedOrLost)
{
    // The seed fixes the sequence for a given build. Adding, removing or reordering a Pick changes
    // all later steps, and the standard leaves the distribution's mapping to the library, so
    // another toolchain may run different steps.
    std::mt19937 Random(GetParam());
    auto Pick = [&](int32 Lo, int32 Hi) { return std::uniform_int_distribution<int32>(Lo, Hi)(Random); };
    UClass* const Definitions[] = {UInvTestStone::StaticClass(), UInvTestStick::StaticClass(), UInvTestCrate::StaticClass(),
                                   UInvTestSword::StaticClass(), UInvTestPlain::StaticClass()};
    auto AnyDefinition = [&] { return Definitions[Pick(0, 4)]; };
    auto AnyInventory = [&] { return All[Pick(0, All.Num() - 1)]; };
    // Reaches one past each end on purpose: with 12 cells it gives -1 to 12, of which 0 to 11 are
    // valid.
    auto AnyCell = [&](const URZ_InventoryComponent* Inventory) { return Pick(-1, Inventory->GetAllEntries().Num()); };
    auto AnyTargets = [&] {
        TArray<URZ_InventoryComponent*> Targets;
        // One target in seven is null. The same inventory can come up twice, and it can be the
        // source itself.
        for (int32 N = Pick(1, 3); N > 0; --N) Targets.Add(Pick(0, 6) == 0 ? nullptr : AnyInventory());
        return Targets;
    };

    TMap<FString, int32> Ledger;
    TMap<FString, int32> SavedLedger;
    bool bSaved = false;
    int32 Saves = 0;
    int32 Loads = 0;
    const FString Slot = FString::Printf(TEXT("InventoryProperty%u"), GetParam());
    constexpr int32 Steps = 2000;
    for (int32 Step = 0; Step < Steps; ++Step)
    {
        // Both ends are included, so each of the 19 operations has the same chance. 17 has no
        // branch of its own and falls through to the load at the end.
        const int32 Op = Pick(0, 18);
        FString What;
        if (Op <= 2)
        {
            URZ_InventoryComponent* Inventory = AnyInventory();
            UClass* Definition = AnyDefinition();
            const int32 Count = Pick(-2, 30);
            What = FString::Printf(TEXT("add %d %s to %s"), Count, *Definition->GetName(), *Inventory->GetName());
            if (Op == 0)
            {
                // This form reports only success or failure, so the ledger takes the full count or
                // nothing. A partial add would show up in the totals.
                if (Inventory->AddItemDefinition(Definition, Count)) Change(Ledger, Definition->GetName(), Count);
            }
            else
            {
                // This form answers how many were placed: if 30 are offered and 12 fit, the ledger
                // grows by 12.
                Change(Ledger, Definition->GetName(), Inventory->AddItemDefinitionUpTo(Definition, Count));
            }
        }
        else if (Op <= 4)
        {
            // Removals take away, never add: the ledger follows what the inventory lost.
            URZ_InventoryComponent* Inventory = AnyInventory();
            const TMap<FString, int32> Before = CountsByDefinition({Inventory});
            if (Op == 3)
            {
                const int32 Cell = AnyCell(Inventory);
                const int32 Count = Pick(-3, 25);
                What = FString::Printf(TEXT("remove %d at %d of %s"), Count, Cell, *Inventory->GetName());
                // The answer is not used; the loss is measured by comparing counts before and
                // after. Asking for 25 from a stack of 6 that is the only one changes the ledger
                // by -6.
                Inventory->RemoveItemByIndex(Cell, Count);
            }
            else
            {
                UClass* Definition = AnyDefinition();
                const int32 Count = Pick(-3, 25);
                What = FString::Printf(TEXT("remove %d %s from %s"), Count, *Definition->GetName(), *Inventory->GetName());
                const int32 Removed = Inventory->RemoveItemDefinition(Definition, Count);
                const int32 Lost = Before.FindRef(Definition->GetName()) - CountsByDefinition({Inventory}).FindRef(Definition->GetName());
                // The reported number must match the measured loss, also when the requested count
                // is zero or negative.
                ASSERT_EQ(Removed, Lost) << *What;
            }
            const TMap<FString, int32> After = CountsByDefinition({Inventory});
            for (const auto& Pair : Before)
            {
                ASSERT_LE(After.FindRef(Pair.Key), Pair.Value) << *What;
                Change(Ledger, Pair.Key, After.FindRef(Pair.Key) - Pair.Value);
            }
            // The loop above sees only definitions present before the removal, so this one catches
            // a definition that newly appeared.
            for (const auto& Pair : After) ASSERT_TRUE(Before.Contains(Pair.Key)) << *What;
        }
        else if (Op == 5)
        {
            // Operations 5 to 15 do not touch the ledger. They may move, split or merge stacks, or
            // be refused, but the totals must stay the same.
            URZ_InventoryComponent* Source = AnyInventory();
            What = TEXT("transfer all");
            Source->Server_TransferAllItems(AnyTargets());
        }
        else if (Op == 6)
        {
            URZ_InventoryComponent* Source = AnyInventory();
            What = TEXT("transfer one");
            Source->Server_TransferItemByIndex(AnyTargets(), AnyCell(Source));
        }
        else if (Op == 7)
        {
            What = TEXT("top up");
            AnyInventory()->Server_TransferExistingStacksOnly(Pick(0, 5) == 0 ? nullptr : AnyInventory());
        }
        else if (Op == 8)
        {
            What = TEXT("transfer a count");
            // The inventory that receives the call is picked separately, so it may be neither the
            // source nor the target.
            AnyInventory()->Server_TryTransferItemToInventory(AnyInventory(), AnyInventory(), AnyDefinition(), Pick(-2, 40));
        }
        else if (Op == 9)
        {
            What = TEXT("sort");
            AnyInventory()->SortInventoryByItemSize(Pick(0, 1) == 1);
        }
        else if (Op == 10)
        {
            URZ_InventoryComponent* Inventory = Plain[Pick(0, Plain.Num() - 1)];
            const FIntPoint Size(Pick(1, 5), Pick(1, 5));
            What = FString::Printf(TEXT("resize %s to %dx%d"), *Inventory->GetName(), Size.X, Size.Y);
            // The new size can be too small for the contents, such as 1x1. The answer is ignored,
            // since either outcome must keep the items.
            Inventory->SetInventorySize(Size);
        }
        else if (Op <= 13)
        {
            URZ_DragDropInstigator* Drag = Drags[Pick(0, Drags.Num() - 1)];
            URZ_InventoryComponent* Other = AnyInventory();
            if (Op == 11)
            {
                What = TEXT("start a drag");
                // The cell may be out of range and the count zero or negative; such a request must
                // leave the totals alone.
                Drag->ServerStartDragDrop(Other, {AnyCell(Other)}, Pick(-2, 25));
            }
            else if (Op == 12)
            {
                What = TEXT("drop");
                if (Pick(0, 1) == 0) Drag->DropItemCount(Other, AnyCell(Other), Pick(-2, 25));
                else Drag->DropAll(Other, AnyCell(Other));
            }
            else
            {
                What = TEXT("cancel a drag");
                Drag->ServerCancelDragDrop();
            }
        }
        else if (Op == 14)
        {
            AInvTestGnome* Gnome = Gnomes[Pick(0, 1)];
            What = TEXT("equip");
            Gnome->Inventory->Server_TransferItemByIndex({Gnome->Equipment}, AnyCell(Gnome->Inventory));
        }
        else if (Op == 15)
        {
            What = TEXT("move into a stack");
            URZ_InventoryComponent* Inventory = AnyInventory();
            const int32 Cell = AnyCell(Inventory);
            if (Inventory->GetAllEntries().IsValidIndex(Cell) && Inventory->GetAllEntries()[Cell].IsOccupied())
            {
                // MoveItemTo is called only for an occupied cell, and with the top-left index,
                // because the picked cell may be another part of a larger item.
                Inventory->MoveItemTo(Inventory->ResolveTopLeft(Cell), Pick(-2, 25), *AnyInventory());
            }
        }
        else if (Op == 16)
        {
            What = TEXT("save");
            ASSERT_TRUE(SaveWorld(Slot));
            // Copied only after the save is known to have succeeded, so it describes what the slot
            // holds.
            SavedLedger = Ledger;
            bSaved = true;
            ++Saves;
        }
        else if (Op == 18)
        {
            // What drag and drop does: a collection, then an instance placed straight into a free area.
            CollectGarbage();
            URZ_InventoryComponent* Inventory = Plain[Pick(0, Plain.Num() - 1)];
            UClass* Definition = AnyDefinition();
            const int32 Cell = AnyCell(Inventory);
            const FIntPoint Size = Inventory->GetSlotSize(Definition);
            // The entry is placed as it is, with nothing here to split it, so the count stays
            // within one stack. The maximum must be at least 1, or the range given to Pick would
            // be invalid.
            const int32 Count = Pick(1, Inventory->GetMaxStackSize(Definition));
            What = FString::Printf(TEXT("collect, place %d %s at %d of %s"), Count, *Definition->GetName(), Cell, *Inventory->GetName());
            // The index is tested first so that -1 or one past the end does not reach the two area
            // checks.
            if (Inventory->GetAllEntries().IsValidIndex(Cell) && !Inventory->IsOutOfBounds(Cell, Size) && Inventory->IsAreaEmpty(Cell, Size))
            {
                // Created after the collection above, so the instance cannot be collected before
                // the inventory holds it.
                URZ_InventoryItemInstance* Placed = NewObject<URZ_InventoryItemInstance>(Inventory->GetOwner());
                Placed->ItemDefinition = Definition;
                FRZ_InventoryEntry Entry;
                Entry.Instance = Placed;
                Entry.StackCount = Count;
                Inventory->AddEntryToIndex(Cell, Entry);
                Change(Ledger, Definition->GetName(), Count);
            }
        }
        else if (bSaved)
        {
            // Reached only once a save exists; before that, operation 17 does nothing and What
            // stays empty.
            What = TEXT("load");
            ASSERT_TRUE(LoadWorld(Slot));
            // A load undoes everything since the save: with 5 stones saved and 8 now, the totals
            // must be back at 5.
            Ledger = SavedLedger;
            ++Loads;
        }
        // Checked after each step, even one that did nothing, so a failure names the first step
        // that broke the count.
        ASSERT_EQ(Totals(), Ledger) << "step " << Step << ": " << *What;
        for (const URZ_InventoryComponent* Inventory : All)
        {
            const FString Problem = DescribeInconsistency(*Inventory);
            ASSERT_TRUE(Problem.IsEmpty()) << "step " << Step << ": " << *What << ": " << *Inventory->GetName() << ": " << *Problem;
        }
    }
    // With 2000 steps and 19 operations, about 105 saves are expected and slightly fewer loads.
    // These limits guard against a run that hardly exercises saving.
    EXPECT_GT(Saves, 10);
    EXPECT_GT(Loads, 10);
    EXPECT_FALSE(Ledger.IsEmpty());
}

// Each seed runs as its own test with a new fixture, and the seed is part of the slot name.
INSTANTIATE_TEST_SUITE_P(Seeds, FInventoryPropertyTest, ::testing::Values(1u, 7u, 2026u));
