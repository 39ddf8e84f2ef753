// The lore cheats against a world whose game state carries the lore component.

#include "Compendium/RZ_LoreComponent.h"
#include "Compendium/RZ_LoreSettings.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Game/TarnwickGameState.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Entries of the category "Creature", and of one the compendium does not list.
class UTwCheatCreatureLore : public URZ_LoreDataAsset
{
    DECLARE_CLASS(UTwCheatCreatureLore, URZ_LoreDataAsset)

public:
    FName GetPrimaryAssetType() const override { return FName(TEXT("Creature")); }
    // The object's own name becomes the asset name, so the object created as Troll has the id made
    // of Creature and Troll.
    FName GetPrimaryAssetName() const override { return GetFName(); }
};
// Inherits the naming rule and changes only the type, which SetUp leaves out of the configured
// types.
class UTwCheatUnlistedLore : public UTwCheatCreatureLore
{
    DECLARE_CLASS(UTwCheatUnlistedLore, UTwCheatCreatureLore)

public:
    FName GetPrimaryAssetType() const override { return FName(TEXT("Unlisted")); }
};
IMPLEMENT_CLASS(UTwCheatCreatureLore);
IMPLEMENT_CLASS(UTwCheatUnlistedLore);

namespace
{
// Swallows what a command prints to the console. The tests look at the lore component and the
// captured log instead.
class FLoreCheatNullOutput : public FOutputDevice
{
public:
    void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override {}
};

class FLoreCheatWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        ASSERT_NE(UAssetManager::InstallAssetManager(), nullptr);
        // The default settings are one object shared by the whole process, so the old list is kept
        // for TearDown to put back.
        SavedTypes = URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes;
        URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes = {FPrimaryAssetType(TEXT("Creature"))};
        // The asset manager has to be installed by now, and the entries must be known to it before
        // the game state with its lore component is spawned.
        Troll = AddEntry(UTwCheatCreatureLore::StaticClass(), TEXT("Troll"));
        Gnome = AddEntry(UTwCheatCreatureLore::StaticClass(), TEXT("Gnome"));
        Comet = AddEntry(UTwCheatUnlistedLore::StaticClass(), TEXT("Comet"));
        World = Loop.GetWorld();
        ATarnwickGameState* State = World->SpawnActor<ATarnwickGameState>();
        ASSERT_NE(State, nullptr);
        World->SetGameState(State);
        Lore = State->LoreComponent;
        // Loading may take several frames, so this ticks up to ten times. Two is the full number:
        // Troll and Gnome are of the configured type, Comet is not.
        for (int32 Frame = 0; Frame < 10 && Lore->LoadedLorePrimaryAssets.Num() < 2; ++Frame) Loop.Tick(0.1f);
        ASSERT_EQ(Lore->LoadedLorePrimaryAssets.Num(), 2);
    }
    // The loop ends first, so that the world is gone before the asset manager is removed.
    // Collecting garbage comes last, when the engine no longer uses the entries.
    void TearDown() override
    {
        Loop.Exit();
        UAssetManager::UninstallAssetManager();
        URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes = SavedTypes;
        CollectGarbage();
    }
    // Makes an entry in memory in a package of its own, for example /Game/LoreCheatTests/Troll,
    // and registers its id with that path. The loaded flags on package and entry make them look as
    // if they came from a file.
    static URZ_LoreDataAsset* AddEntry(UClass* Class, const TCHAR* Name)
    {
        UPackage* Package = CreatePackage(*(FString(TEXT("/Game/LoreCheatTests/")) + Name));
        Package->SetFlags(RF_WasLoaded);
        URZ_LoreDataAsset* Entry = NewObject<URZ_LoreDataAsset>(Package, Class, FName(Name), RF_Public | RF_WasLoaded);
        UAssetManager::Get().AddPrimaryAsset(Entry->GetPrimaryAssetId(), FSoftObjectPath(Entry));
        return Entry;
    }
    // The result tells whether the console took the line, not whether the cheat unlocked
    // something: the refused lines below return true as well.
    bool Run(const TCHAR* Line)
    {
        FLoreCheatNullOutput Output;
        return IConsoleManager::Get().ProcessUserConsoleInput(Line, Output, World);
    }

    FEngineLoop Loop;
    TArray<FPrimaryAssetType> SavedTypes;
    UWorld* World = nullptr;
    URZ_LoreComponent* Lore = nullptr;
    URZ_LoreDataAsset* Troll = nullptr;
    URZ_LoreDataAsset* Gnome = nullptr;
    URZ_LoreDataAsset* Comet = nullptr;
};
}

TEST_F(FLoreCheatWorldTest, RevealLoreUnlocksTheEntryNamedByTypeAndName)
{
    struct FCase
    {
        const TCHAR* Line;
        const char* Why;
    };
    // These run before the valid line because each of them is checked against a completely empty
    // list of unlocked entries.
    const FCase Refused[] = {
        {TEXT("RevealLore Creature Dragon"), "no such entry"},
        {TEXT("RevealLore Unlisted Troll"), "the name under another type"},
        {TEXT("RevealLore \"\" Troll"), "an empty type"},
    };
    for (const FCase& Case : Refused)
    {
        EXPECT_TRUE(Run(Case.Line));
        EXPECT_TRUE(Lore->GetAllUnlockedLoreEntries().IsEmpty()) << Case.Why;
    }
    EXPECT_TRUE(Run(TEXT("RevealLore Creature Troll")));
    EXPECT_EQ(Lore->GetAllUnlockedLoreEntries(), TArray<FPrimaryAssetId>{Troll->GetPrimaryAssetId()});
    EXPECT_TRUE(Lore->WasLoreEntryFirstTimeUnlocked(Troll->GetPrimaryAssetId()));
}

TEST_F(FLoreCheatWorldTest, RevealAllLoreUnlocksEveryEntryInMemoryAndLogsEach)
{
    // Has to exist before the command runs, or its messages would be missed.
    FLogCapture Capture;
    EXPECT_TRUE(Run(TEXT("RevealAllLore")));
    EXPECT_TRUE(Lore->IsLoreEntryUnlocked(Troll));
    EXPECT_TRUE(Lore->IsLoreEntryUnlocked(Gnome));
    EXPECT_TRUE(Lore->IsLoreEntryUnlocked(Comet)) << "an entry the component did not load";
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTemp")), ELogVerbosity::Log, TEXT("CmdDiscoverAllLore: PrimaryAssetType Creature PrimaryAssetName Troll")));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTemp")), ELogVerbosity::Log, TEXT("CmdDiscoverAllLore: PrimaryAssetType Unlisted PrimaryAssetName Comet")));
    // Unreal names class default objects with this prefix. The test classes use the object name as
    // the asset name, so a default that was not skipped would show up in the log like this.
    EXPECT_EQ(Capture.Count(TEXT("PrimaryAssetName Default__")), 0) << "class defaults are skipped";
}
