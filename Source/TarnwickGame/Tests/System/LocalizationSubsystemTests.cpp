// The localization subsystem takes the settings' data assets when a world starts (loading those not in
// memory, skipping what is no localization data asset) and loads the string tables marked for preload.

#include "DeveloperSettings/RZ_LocalizationDeveloperSettings.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Internationalization/StringTable.h"
#include "System/RZ_LocalizationSubsystem.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// Settings set for one test (put back afterwards) and a loader that counts what it was asked for.
struct FLocalizationTest : ::testing::Test
{
    // The settings are the class's default object, which the whole process shares, so a change
    // would leak into later tests. The two copies below are taken while the fixture is
    // constructed, before a test body runs, and read Settings, so they must stay declared after
    // it.
    URZ_LocalizationDeveloperSettings* Settings = GetMutableDefault<URZ_LocalizationDeveloperSettings>();
    TArray<TSoftObjectPtr<URZ_LocalizationDataAsset>> SavedAssets = Settings->LocalizationDataAssets;
    TMap<FName, FReferencedStringTableData> SavedTables = Settings->StringTableReferences;
    struct FLoadable
    {
        UObject* Object = nullptr;
        FString Name;
        UPackage* Package = nullptr;
    };
    // What the loader hook can bring, keyed by full object path. Loaded lists the paths it did
    // bring, in order; a path that is not in this map is refused and leaves no trace there.
    TMap<FString, FLoadable> Loadable;
    TArray<FString> Loaded;
    int32 Hook = INDEX_NONE;
    FEngineLoop Loop;
    bool bRunning = false;

    void SetUp() override
    {
        Hook = AddAssetLoaderHook([this](UClass*, const FString& Path) -> UObject* {
            FLoadable* Found = Loadable.Find(Path);
            if (!Found) return nullptr;
            Loaded.Add(Path);
            // Loading puts the asset where its path says.
            Found->Object->Rename(*Found->Name, Found->Package);
            return Found->Object;
        });
    }
    void TearDown() override
    {
        // The loop ends first, while the hook and the assets it may use still exist. The hook
        // captures this fixture, so it has to be removed before the fixture goes. Taking the
        // assets off the root comes last.
        if (bRunning) Loop.Exit();
        RemoveAssetLoaderHook(Hook);
        Settings->LocalizationDataAssets = SavedAssets;
        Settings->StringTableReferences = SavedTables;
        for (auto& [Path, Entry] : Loadable) Entry.Object->RemoveFromRoot();
    }
    // Makes a rooted asset for the path PathOf gives. With bInMemory false it is renamed to
    // "<Name>_Unloaded" in the transient package, so a lookup by path misses it and must go
    // through the hook, which moves it back. Assets in memory are registered as loadable too, so a
    // needless load of one would show in Loaded.
    template <typename T>
    T* Asset(const TCHAR* Name, bool bInMemory)
    {
        const FString PackageName = FString(TEXT("/Game/Localization/")) + Name;
        UPackage* Package = CreatePackage(*PackageName);
        T* Object = NewObject<T>(Package, FName(Name), RF_Public);
        Object->AddToRoot();
        const FString Path = PackageName + TEXT(".") + Name;
        // An asset not in memory is one the loader brings: it waits elsewhere until then.
        Loadable.Add(Path, FLoadable{Object, Name, Package});
        if (!bInMemory) Object->Rename(*(FString(Name) + TEXT("_Unloaded")), GetTransientPackage());
        return Object;
    }
    static FSoftObjectPath PathOf(const TCHAR* Name) { return FSoftObjectPath(FString(TEXT("/Game/Localization/")) + Name + TEXT(".") + Name); }
    // Tests call this after they have filled the settings, since the subsystem reads them when the
    // world starts. A failed Init returns at the ASSERT, which leaves bRunning false and keeps
    // TearDown from exiting a loop that never ran.
    void Start()
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        bRunning = true;
    }
    URZ_LocalizationSubsystem* Subsystem() const { return Loop.GetWorld()->GetSubsystem<URZ_LocalizationSubsystem>(); }
};
}

TEST_F(FLocalizationTest, TheDataAssetsAreTakenInOrderAndOnlyLocalizationOnesKept)
{
    URZ_LocalizationDataAsset* InMemory = Asset<URZ_LocalizationDataAsset>(TEXT("LA_Menus"), true);
    URZ_LocalizationDataAsset* OnDisk = Asset<URZ_LocalizationDataAsset>(TEXT("LA_Lore"), false);
    Asset<UStringTable>(TEXT("DA_Other"), true);
    // Two of the four references survive: DA_Other leads to a string table and LA_Missing to
    // nothing. The result follows this list and not the order of creation, so LA_Lore comes first
    // although it was made second.
    Settings->LocalizationDataAssets = {TSoftObjectPtr<URZ_LocalizationDataAsset>(PathOf(TEXT("LA_Lore"))),
                                        TSoftObjectPtr<URZ_LocalizationDataAsset>(PathOf(TEXT("DA_Other"))),
                                        TSoftObjectPtr<URZ_LocalizationDataAsset>(PathOf(TEXT("LA_Missing"))),
                                        TSoftObjectPtr<URZ_LocalizationDataAsset>(PathOf(TEXT("LA_Menus")))};
    Start();
    ASSERT_NE(Subsystem(), nullptr);
    ASSERT_EQ(Subsystem()->LocalizationDataAssets.Num(), 2);
    EXPECT_EQ(Subsystem()->LocalizationDataAssets[0], OnDisk) << "loaded when not in memory";
    EXPECT_EQ(Subsystem()->LocalizationDataAssets[1], InMemory);
    EXPECT_FALSE(Loaded.Contains(PathOf(TEXT("LA_Menus")).ToString())) << "what is in memory is not loaded again";
}

TEST_F(FLocalizationTest, OnlyTheStringTablesMarkedForPreloadAreLoaded)
{
    UStringTable* Keys = Asset<UStringTable>(TEXT("ST_InputKeys"), false);
    // Only this table gets an id of its own; the others show the fallback to the object path.
    Keys->StringTableId = FName(TEXT("InputKeys"));
    Asset<UStringTable>(TEXT("ST_TwLaterSettings"), false);
    Asset<UStringTable>(TEXT("ST_Loaded"), true);
    FReferencedStringTableData Preloaded;
    Preloaded.StringTable = TSoftObjectPtr<UStringTable>(PathOf(TEXT("ST_InputKeys")));
    Preloaded.bPreload = true;
    FReferencedStringTableData Later;
    Later.StringTable = TSoftObjectPtr<UStringTable>(PathOf(TEXT("ST_TwLaterSettings")));
    FReferencedStringTableData InMemory;
    InMemory.StringTable = TSoftObjectPtr<UStringTable>(PathOf(TEXT("ST_Loaded")));
    InMemory.bPreload = true;
    Settings->StringTableReferences = {{FName(TEXT("InputKeys")), Preloaded}, {FName(TEXT("Settings")), Later}, {FName(TEXT("Loaded")), InMemory}};
    Start();
    // One load is expected of three references: ST_TwLaterSettings is not marked for preload, and
    // ST_Loaded is marked but already in memory.
    EXPECT_EQ(Loaded, TArray<FString>({PathOf(TEXT("ST_InputKeys")).ToString()}));
    EXPECT_TRUE(Subsystem()->LocalizationDataAssets.IsEmpty());

    // The settings resolve a table's reference for its id, loading the table when it is not in memory.
    EXPECT_EQ(Settings->GetStringTableIdFromReferencedData(FName(TEXT("InputKeys"))), FName(TEXT("InputKeys")));
    // This lookup must come before the next one: it only finds a table in memory, while asking for
    // the id loads it and so adds the second entry to Loaded.
    EXPECT_EQ(Settings->GetReferencedStringTable(FName(TEXT("Settings"))), nullptr) << "not in memory yet";
    EXPECT_EQ(Settings->GetStringTableIdFromReferencedData(FName(TEXT("Settings"))), FName(*PathOf(TEXT("ST_TwLaterSettings")).ToString())) << "loaded";
    EXPECT_EQ(Loaded, TArray<FString>({PathOf(TEXT("ST_InputKeys")).ToString(), PathOf(TEXT("ST_TwLaterSettings")).ToString()}));
    EXPECT_EQ(Settings->GetStringTableIdFromReferencedData(FName(TEXT("Unknown"))), NAME_None);
    EXPECT_EQ(Settings->GetStringTableIdFromReferencedData(FName(TEXT("Loaded"))), FName(*PathOf(TEXT("ST_Loaded")).ToString()))
        << "a table without an id of its own goes by its path";
    EXPECT_EQ(Loaded.Num(), 2) << "what is in memory is not loaded again";

    // A reference to something that is no string table has no id.
    Asset<URZ_LocalizationDataAsset>(TEXT("LA_NotATable"), false);
    // The asset is loadable, so the missing id comes from its class and not from a failed load.
    FReferencedStringTableData Wrong;
    Wrong.StringTable = TSoftObjectPtr<UStringTable>(PathOf(TEXT("LA_NotATable")));
    Settings->StringTableReferences.Add(FName(TEXT("Wrong")), Wrong);
    EXPECT_EQ(Settings->GetStringTableIdFromReferencedData(FName(TEXT("Wrong"))), NAME_None);
}
