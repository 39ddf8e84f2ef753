#pragma once

// Lore entries, slots and a listener for the lore tests, a world whose actor holds a lore component,
// and the fixture of a running world whose compendium lists the test category.

#include "Compendium/RZ_LoreComponent.h"
#include "Compendium/RZ_LoreDataAsset.h"
#include "Compendium/RZ_LoreSettings.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerState.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

// An entry of the test category "TestCreature", named by its object name.
class UTestCreatureLore : public URZ_LoreDataAsset
{
    DECLARE_CLASS(UTestCreatureLore, URZ_LoreDataAsset)

public:
    FName GetPrimaryAssetType() const override { return FName(TEXT("TestCreature")); }
    FName GetPrimaryAssetName() const override { return GetFName(); }
};

// An entry of a category the compendium settings do not list.
class UTestUnlistedLore : public UTestCreatureLore
{
    DECLARE_CLASS(UTestUnlistedLore, UTestCreatureLore)

public:
    FName GetPrimaryAssetType() const override { return FName(TEXT("TestUnlisted")); }
};

class UTestLoreSlot : public URZ_LoreAdditionalSlotData
{
    DECLARE_CLASS(UTestLoreSlot, URZ_LoreAdditionalSlotData)
};

// Records the lore component's events in the order they came.
class UTestLoreListener : public UObject
{
    DECLARE_CLASS(UTestLoreListener, UObject)

public:
    void OnEntry(URZ_LoreDataAsset* LoreDataAsset, bool UnlockedByDefault) { Events.Add(FString(TEXT("Entry:")) + LoreDataAsset->GetName()); }
    void OnSlot(URZ_LoreDataAsset* LoreDataAsset, bool UnlockedByDefault) { Events.Add(FString(TEXT("Slot:")) + LoreDataAsset->GetName()); }
    void OnEntriesChanged() { Events.Add(TEXT("EntriesChanged")); }
    void OnSlotsChanged() { Events.Add(TEXT("SlotsChanged")); }
    void OnFirstTimeChanged() { Events.Add(TEXT("FirstTimeChanged")); }
    void Listen(URZ_LoreComponent* Lore);
    int32 CountOf(const TCHAR* Event) const;

    TArray<FString> Events;
};

// A game state that carries a lore component, as the game's own does.
class ATestLoreGameState : public AGameStateBase
{
    DECLARE_CLASS(ATestLoreGameState, AGameStateBase)

public:
    ATestLoreGameState();
    TObjectPtr<URZ_LoreComponent> Lore;
};

namespace LoreTesting
{
FGameplayTag Tag(const TCHAR* Name);
// A lore entry in a package of its own flagged as loaded content, known to the asset manager.
// With a trigger message, it carries a debug trigger that expects that message.
template <typename T = UTestCreatureLore>
T* AddEntry(const TCHAR* Name, const TCHAR* TriggerMessage = nullptr, bool bUnlockedByDefault = false);
// Adds a slot with a tag (and, with a message, a debug trigger) to an entry.
UTestLoreSlot* AddSlot(URZ_LoreDataAsset* Entry, FGameplayTag SlotTag, const TCHAR* TriggerMessage = nullptr);
URZ_LoreDataAsset* AddEntryOfClass(UClass* Class, const TCHAR* Name, const TCHAR* TriggerMessage, bool bUnlockedByDefault);
template <typename T>
T* AddEntry(const TCHAR* Name, const TCHAR* TriggerMessage, bool bUnlockedByDefault)
{
    return static_cast<T*>(AddEntryOfClass(T::StaticClass(), Name, TriggerMessage, bUnlockedByDefault));
}
// Emits a debug callback with the message for the player.
void EmitDebug(UWorld* World, APlayerState* Player, const TCHAR* Message);
}

// A running engine with the asset manager installed, the compendium listing only "TestCreature" (the
// settings' list is put back afterwards), its world and a player state.
class FLoreWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        SavedTypes = URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes;
        URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes = {FPrimaryAssetType(TEXT("TestCreature"))};
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        Player = World->SpawnActor<APlayerState>();
    }

    void TearDown() override
    {
        Loop.Exit();
        UAssetManager::UninstallAssetManager();
        URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes = SavedTypes;
        CollectGarbage();
    }

    FEngineLoop Loop;
    TArray<FPrimaryAssetType> SavedTypes;
    UWorld* World = nullptr;
    APlayerState* Player = nullptr;
};
