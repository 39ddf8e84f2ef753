// The unlocked lore goes into the world save with the project's save settings and comes back on load.

#include "Async/TaskGraphInterfaces.h"
#include "Compendium/RZ_LoreComponent.h"
#include "Compendium/RZ_LoreSaveObject.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Game/TarnwickGameState.h"
#include "GameplayTagsManager.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveSubsystem.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "TempSavedFolder.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A lore asset with an asset type of its own for these tests. The asset name is the object's name,
// so entries need different object names to be told apart.
class UTwSaveTestLore : public URZ_LoreDataAsset
{
    DECLARE_CLASS(UTwSaveTestLore, URZ_LoreDataAsset)

public:
    FName GetPrimaryAssetType() const override { return FName(TEXT("SaveTestLore")); }
    FName GetPrimaryAssetName() const override { return GetFName(); }
};
IMPLEMENT_CLASS(UTwSaveTestLore);

namespace
{
struct FLoreWorldSaveTest : ::testing::Test
{
    // Declared before Loop, so it is built first and destroyed last, and the temporary folder
    // outlasts the engine loop.
    FTempSavedFolder Saved{"tarnwick-loresave"};
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_LoreComponent* Lore = nullptr;
    URZ_GameSaveLoadObject* Save = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        World = Loop.GetWorld();
        ATarnwickGameState* State = World->GetGameState<ATarnwickGameState>();
        // A game state is spawned only when the world has none, so the lore component under test
        // is the one the world's current game state owns.
        if (!State)
        {
            State = World->SpawnActor<ATarnwickGameState>();
            World->SetGameState(State);
        }
        ASSERT_NE(State, nullptr);
        Lore = State->LoreComponent;
        ASSERT_NE(Lore, nullptr);
        ASSERT_NE(Lore->SaveObject, nullptr);
        Save = NewObject<URZ_GameSaveLoadObject>(URZ_SaveSubsystem::Get());
        Save->Initialize(World, TEXT("LoreWorld"), nullptr, TEXT("LoreWorld"));
    }
    void TearDown() override
    {
        // The loop ends while the asset manager is still installed, and the collection comes last,
        // when objects held only by those two can go.
        Loop.Exit();
        UAssetManager::UninstallAssetManager();
        CollectGarbage();
    }
    // Builds an entry in memory that passes for a loaded asset: it sits in a package under /Game,
    // carries RF_WasLoaded and is registered with the asset manager, so its id leads back to it.
    // Names should not repeat, since CreatePackage returns a package that already exists.
    static URZ_LoreDataAsset* AddEntry(const TCHAR* Name)
    {
        UPackage* Package = CreatePackage(*(FString(TEXT("/Game/LoreSaveTests/")) + Name));
        Package->SetFlags(RF_WasLoaded);
        URZ_LoreDataAsset* Entry = NewObject<UTwSaveTestLore>(Package, FName(Name), RF_Public | RF_WasLoaded);
        UAssetManager::Get().AddPrimaryAsset(Entry->GetPrimaryAssetId(), FSoftObjectPath(Entry));
        return Entry;
    }
    // Call it after Save or Load and before reading the outcome. The order matters: work in the
    // pool may queue tasks for the game thread, and draining that queue first could leave them
    // waiting.
    static void SettleSaves()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }
};
}

TEST_F(FLoreWorldSaveTest, TheWorldSaveRestoresUnlockedEntriesAndSlotsWithoutFirstTimeMarks)
{
    URZ_LoreDataAsset* Owl = AddEntry(TEXT("Lore_WorldSaveOwl"));
    URZ_LoreDataAsset* Elk = AddEntry(TEXT("Lore_WorldSaveElk"));
    // The tag has to be registered before it is requested, as RequestGameplayTag finds only known
    // tags.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Test.LoreSave.Slot")));
    const FGameplayTag Slot = FGameplayTag::RequestGameplayTag(FName(TEXT("Test.LoreSave.Slot")));
    Lore->UnlockLoreEntry(Owl->GetPrimaryAssetId());
    Lore->UnlockAdditionalSlot(Owl->GetPrimaryAssetId(), Slot);
    ASSERT_TRUE(Lore->IsLoreEntryUnlocked(Owl));
    Save->Save();
    SettleSaves();
    ASSERT_TRUE(Save->GetOperationResult().bSuccess) << *Save->GetOperationResult().Error;

    // Unlocked after the save; the load takes the session back to the saved lore.
    Lore->UnlockLoreEntry(Elk->GetPrimaryAssetId());
    // With the slots emptied, the slot found after the load can only have come from the save.
    Lore->UnlockedAdditionalSlots.Reset();
    // Clears marks left by the unlocks above, so a count of 0 at the end shows that restoring an
    // entry does not mark it as new.
    Lore->FirstTimeUnlockedLoreAssets.Reset();
    Save->Load();
    SettleSaves();
    ASSERT_TRUE(Save->DidLoadSucceed());
    // Comparing the whole list also shows that Elk is gone: the load replaces the unlocked entries
    // instead of adding to them.
    EXPECT_EQ(Lore->GetAllUnlockedLoreEntries(), TArray<FPrimaryAssetId>{Owl->GetPrimaryAssetId()});
    EXPECT_TRUE(Lore->IsAdditionalSlotUnlockedByTag(Slot));
    EXPECT_EQ(Lore->GetFirstTimeUnlockedCount(), 0);
}
