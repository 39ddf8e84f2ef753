/*
 * Runs a real engine loop over JSON assets in a temporary content folder and checks what the asset
 * manager knows, loads, keeps and releases. The files have to exist before the loop's Init,
 * because the manager scans the folder during it. Loads started through the manager end on a later
 * Tick, unless a test waits on the handle. The manager is global state reached through
 * UAssetManager::Get, so each test must leave none installed for the next one.
 */
#include "AssetManagerTestTypes.h"

#include "Engine/AssetManager.h"
#include "Engine/Engine.h"
#include "Engine/EngineLoop.h"
#include "Logging/LogCapture.h"
#include "Misc/ConfigCacheIni.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// Names the asset manager class in the engine configuration for one test.
struct FScopedAssetManagerClassName
{
    // Must be built before the engine loop's Init, which picks the manager class from this
    // setting.
    explicit FScopedAssetManagerClassName(const FString& ClassName)
    {
        GConfig->SetString(TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"), *ClassName, GEngineIni);
    }
    ~FScopedAssetManagerClassName() { GConfig->SetString(TEXT("/Script/Engine.Engine"), TEXT("AssetManagerClassName"), TEXT(""), GEngineIni); }
};

// The member order matters: Content is built before Loop and destroyed after it, so the project
// folder still points at the test's files for as long as the loop exists.
class FAssetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Axe, Saw and the class Hammer below make up the three primary assets of type
        // AssetTestItem that the tests count. Their weights, 5 and 3, differ from the class
        // default of 1, so a value read from the file can be told from a default.
        Content.WriteObject(TEXT("Items/Axe"), UAssetTestItem::StaticClass(), TEXT("\"Weight\": 5"));
        Content.WriteObject(TEXT("Items/Saw"), UAssetTestItem::StaticClass(), TEXT("\"Weight\": 3"));
        Content.WriteObject(TEXT("Misc/Note"), UAssetTestPlainData::StaticClass());
        Content.WriteObject(TEXT("Recipes/Bread"), UAssetTestRecipe::StaticClass());
        // "ParentClass" in place of "Class" makes this file a content class rather than an object.
        // Its path therefore ends in Hammer_C.
        Content.Write(TEXT("Kinds/Hammer"), FString::Printf(TEXT("{ \"ParentClass\": \"%s\" }"), *UAssetTestItem::StaticClass()->GetPathName()));
        // Init comes after all the writes, since its scan would not find files added later. A
        // fatal failure here skips the test body, but googletest still calls TearDown and so
        // Loop.Exit.
        ASSERT_TRUE(Loop.Init({}));
        ASSERT_TRUE(UAssetManager::IsInitialized());
    }
    void TearDown() override { Loop.Exit(); }
    // One tick of a thirtieth of a second. Pending loads finish and their callbacks run in it, and
    // so does a garbage collection that was asked for.
    void Frame() { Loop.Tick(1.0f / 30.0f); }

    // The type of a scanned asset is by default its native class name without the U prefix, so
    // UAssetTestItem gives AssetTestItem.
    static FPrimaryAssetId ItemId(const TCHAR* Name) { return FPrimaryAssetId(FPrimaryAssetType(TEXT("AssetTestItem")), FName(Name)); }

    FTempContent Content;
    FEngineLoop Loop;
};
}

// Each block runs an engine of its own from Init to Exit, which also shows that a second and a
// third engine can start in the same process after the first has gone.
TEST(AssetManagerInstall, TheEngineInstallsTheConfiguredClassAndLetsGoOfItAtExit)
{
    FTempContent Content;
    {
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init({}));
        ASSERT_TRUE(UAssetManager::IsInitialized());
        EXPECT_EQ(UAssetManager::Get().GetClass(), UAssetManager::StaticClass());
        // Exit is called by hand, not left to the end of the block, so that the two checks after
        // it see the state it leaves behind.
        Loop.Exit();
        EXPECT_FALSE(UAssetManager::IsInitialized());
        EXPECT_EQ(UAssetManager::GetIfInitialized(), nullptr);
    }
    {
        // Declared before Loop, so it is destroyed after it and the setting holds for the loop's
        // whole life.
        FScopedAssetManagerClassName Configured(UAssetTestManager::StaticClass()->GetPathName());
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init({}));
        // The cast gives null for a manager of any other class, so the assert below also catches a
        // fall back to the base.
        UAssetTestManager* Manager = Cast<UAssetTestManager>(UAssetManager::GetIfInitialized());
        ASSERT_NE(Manager, nullptr);
        // One means that Init ran StartInitialLoading exactly once. The counter starts at 0 in
        // each new manager.
        EXPECT_EQ(Manager->StartCount, 1);
        // Being rooted keeps the manager alive through garbage collections even when no other
        // object refers to it.
        EXPECT_TRUE(Manager->IsRooted());
        Loop.Exit();
    }
    {
        // A class that is not an asset manager falls back to the base, with an error.
        FScopedAssetManagerClassName Configured(UAssetTestItem::StaticClass()->GetPathName());
        // Has to exist before Init, because the error is logged while Init chooses the class.
        FLogCapture Capture;
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init({}));
        EXPECT_EQ(UAssetManager::Get().GetClass(), UAssetManager::StaticClass());
        EXPECT_TRUE(Capture.Contains(TEXT("is not an asset manager class"), ELogVerbosity::Error));
        Loop.Exit();
    }
}

TEST(AssetManagerInstall, PrimaryAssetsKeptLoadedGoWithTheEngine)
{
    FTempContent Content;
    Content.WriteObject(TEXT("Items/Axe"), UAssetTestItem::StaticClass(), TEXT("\"Weight\": 5"));
    const FPrimaryAssetId Axe(FPrimaryAssetType(TEXT("AssetTestItem")), FName(TEXT("Axe")));
    // A weak pointer, so that watching the asset does not itself keep it in memory.
    TWeakObjectPtr<UObject> Loaded;
    {
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init({}));
        // The returned handle is dropped at once. The asset still loads on the next tick and
        // stays, because the manager holds on to what it was asked to load.
        UAssetManager::Get().LoadPrimaryAsset(Axe);
        Loop.Tick(1.0f / 30.0f);
        Loaded = UAssetManager::Get().GetPrimaryAssetObject(Axe);
        ASSERT_TRUE(Loaded.IsValid());
        // The asset is valid right up to this call, so its absence after the block is the work of
        // Exit and not of an earlier collection.
        Loop.Exit();
    }
    // Nothing of the session stays in memory for the next engine to find.
    EXPECT_FALSE(Loaded.IsValid());
}

TEST(AssetManagerInstall, AManagerInstalledBeforeTheEngineStartsIsKept)
{
    FTempContent Content;
    // No engine exists yet, so the test owns this manager and has to uninstall it at the end.
    UAssetManager* Manager = UAssetManager::InstallAssetManager(UAssetTestManager::StaticClass());
    ASSERT_NE(Manager, nullptr);
    // Asking again without a class returns the manager already installed and does not replace it
    // with one of the base class.
    EXPECT_EQ(UAssetManager::InstallAssetManager(), Manager);
    {
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init({}));
        EXPECT_EQ(UAssetManager::GetIfInitialized(), Manager);
        Loop.Exit();
    }
    // Exit removes a manager that Init installed, as the first test shows, but leaves one that was
    // there before the engine started.
    EXPECT_EQ(UAssetManager::GetIfInitialized(), Manager);
    // Without this the manager would outlive the test and the next engine would adopt it instead
    // of the configured class.
    UAssetManager::UninstallAssetManager();
    EXPECT_FALSE(UAssetManager::IsInitialized());
}

TEST_F(FAssetManagerTest, InitialLoadingKnowsThePrimaryAssetsOfTheContentFolderWithoutLoadingThem)
{
    UAssetManager& Manager = UAssetManager::Get();
    TArray<FPrimaryAssetId> Items;
    ASSERT_TRUE(Manager.GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("AssetTestItem")), Items));
    // The list follows the content paths and not the names: Items/Axe, Items/Saw, Kinds/Hammer.
    // Sorted by name, Hammer would come before Saw.
    ASSERT_EQ(Items.Num(), 3);
    EXPECT_EQ(Items[0], ItemId(TEXT("Axe")));
    EXPECT_EQ(Items[1], ItemId(TEXT("Saw")));
    // The content class is known by its native class and its asset's name, at its class path.
    EXPECT_EQ(Items[2], ItemId(TEXT("Hammer")));
    // The id uses the plain name Hammer, while the path leads to the class object Hammer_C.
    EXPECT_EQ(Manager.GetPrimaryAssetPath(ItemId(TEXT("Hammer"))), FSoftObjectPath(TEXT("/Game/Kinds/Hammer.Hammer_C")));

    EXPECT_EQ(Manager.GetPrimaryAssetPath(ItemId(TEXT("Axe"))), FSoftObjectPath(TEXT("/Game/Items/Axe.Axe")));
    EXPECT_EQ(Manager.GetPrimaryAssetIdForPath(FSoftObjectPath(TEXT("/Game/Items/Saw.Saw"))), ItemId(TEXT("Saw")));
    // The id and its path are known from the scan, but no object is in memory until something
    // loads it.
    EXPECT_EQ(Manager.GetPrimaryAssetObject(ItemId(TEXT("Axe"))), nullptr);
    // Plain data assets are no primary assets; unknown types and ids give nothing.
    TArray<FPrimaryAssetId> None;
    // A type without assets is reported by the result false, and the array stays empty.
    EXPECT_FALSE(Manager.GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("AssetTestPlainData")), None));
    EXPECT_TRUE(None.IsEmpty());
    EXPECT_TRUE(Manager.GetPrimaryAssetPath(ItemId(TEXT("Nothing"))).IsNull());
    EXPECT_FALSE(Manager.GetPrimaryAssetIdForPath(FSoftObjectPath(TEXT("/Game/Misc/Note.Note"))).IsValid());
}

TEST_F(FAssetManagerTest, AClassThatNamesItsAssetTypeIsScannedUnderThatType)
{
    UAssetManager& Manager = UAssetManager::Get();
    TArray<FPrimaryAssetId> Recipes;
    // The type Recipe comes from the class's own GetPrimaryAssetId, while the name Bread is the
    // name of the asset.
    ASSERT_TRUE(Manager.GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("Recipe")), Recipes));
    ASSERT_EQ(Recipes.Num(), 1);
    EXPECT_EQ(Recipes[0], FPrimaryAssetId(FPrimaryAssetType(TEXT("Recipe")), FName(TEXT("Bread"))));
    TArray<FPrimaryAssetId> ByClassName;
    // The type named after the class does not exist beside it, so each recipe is listed once and
    // under one type.
    EXPECT_FALSE(Manager.GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("AssetTestRecipe")), ByClassName));
}

TEST_F(FAssetManagerTest, LoadingPrimaryAssetsEndsOnALaterFrameAndKeepsThemLoaded)
{
    UAssetManager& Manager = UAssetManager::Get();
    int32 Calls = 0;
    // The lambda holds Calls by reference, so the callback has to run before the test returns. The
    // Frame below sees to that.
    TSharedPtr<FStreamableHandle> Handle =
        Manager.LoadPrimaryAsset(ItemId(TEXT("Axe")), {}, FStreamableDelegate::CreateLambda([&Calls]() { ++Calls; }));
    ASSERT_TRUE(Handle);
    // Even a small asset isn't there directly after the call. Code that needs it must wait for the
    // callback or for the handle.
    EXPECT_EQ(Manager.GetPrimaryAssetObject(ItemId(TEXT("Axe"))), nullptr);
    // Giving up the caller's handle before the load ends neither cancels the load nor loses the
    // callback, because the manager keeps the request going.
    Handle.reset();
    Frame();
    EXPECT_EQ(Calls, 1);
    UAssetTestItem* Axe = Manager.GetPrimaryAssetObject<UAssetTestItem>(ItemId(TEXT("Axe")));
    ASSERT_NE(Axe, nullptr);
    EXPECT_EQ(Axe->Weight, 5);

    // Kept across collections until unloaded.
    const TWeakObjectPtr<UAssetTestItem> Weak(Axe);
    // This only asks for a collection and the next tick carries it out, so a Frame has to come
    // before the check.
    GEngine->ForceGarbageCollection();
    Frame();
    EXPECT_TRUE(Weak.IsValid());
    // The result counts the assets that were really released: 1 the first time, then 0 because the
    // manager no longer holds the asset.
    EXPECT_EQ(Manager.UnloadPrimaryAssets({ItemId(TEXT("Axe"))}), 1);
    EXPECT_EQ(Manager.UnloadPrimaryAssets({ItemId(TEXT("Axe"))}), 0);
    // Unloading only drops the manager's hold. The object leaves memory with the next collection,
    // so the weak pointer is checked after one.
    GEngine->ForceGarbageCollection();
    Frame();
    EXPECT_FALSE(Weak.IsValid());
}

TEST_F(FAssetManagerTest, LoadingATypeLoadsEveryAssetOfItAndSkipsUnknownIds)
{
    UAssetManager& Manager = UAssetManager::Get();
    TSharedPtr<FStreamableHandle> Handle = Manager.LoadPrimaryAssetsWithType(FPrimaryAssetType(TEXT("AssetTestItem")));
    ASSERT_TRUE(Handle);
    Frame();
    TArray<UObject*> Loaded;
    Handle->GetLoadedAssets(Loaded);
    // The three are the objects Axe and Saw and the class Hammer_C, which counts as a loaded asset
    // like the others.
    ASSERT_EQ(Loaded.Num(), 3);
    EXPECT_NE(Manager.GetPrimaryAssetObject(ItemId(TEXT("Saw"))), nullptr);
    // A class asset is asked for as a class. It is no instance of UAssetTestItem, so the object
    // getter would not fit it.
    EXPECT_NE(Manager.GetPrimaryAssetObjectClass<UAssetTestItem>(ItemId(TEXT("Hammer"))), nullptr);
    // A request for several assets has one handle, and each asset it loaded answers with that same
    // handle.
    EXPECT_EQ(Manager.GetPrimaryAssetHandle(ItemId(TEXT("Saw"))), Handle);

    FLogCapture Capture;
    // With nothing left to load there is no handle, so callers must check the result before they
    // use it.
    EXPECT_EQ(Manager.LoadPrimaryAsset(ItemId(TEXT("Nothing"))), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("LoadPrimaryAssets: AssetTestItem:Nothing is not a known primary asset"), ELogVerbosity::Warning));
    EXPECT_EQ(Manager.LoadPrimaryAssetsWithType(FPrimaryAssetType(TEXT("NoSuchType"))), nullptr);
}

TEST_F(FAssetManagerTest, ALaterRequestForTheSameAssetDoesNotSwallowTheEarlierCallback)
{
    UAssetManager& Manager = UAssetManager::Get();
    bool bFirst = false;
    bool bSecond = false;
    Manager.LoadPrimaryAsset(ItemId(TEXT("Saw")), {}, FStreamableDelegate::CreateLambda([&bFirst]() { bFirst = true; }));
    // Both requests are made before any tick, so the second arrives while the first is still
    // pending. Each has its own callback and the one Frame has to run both.
    Manager.LoadPrimaryAsset(ItemId(TEXT("Saw")), {}, FStreamableDelegate::CreateLambda([&bSecond]() { bSecond = true; }));
    Frame();
    EXPECT_TRUE(bFirst);
    EXPECT_TRUE(bSecond);
}

TEST_F(FAssetManagerTest, AssetsAddedByHandAreKnownAndLoadable)
{
    UAssetManager& Manager = UAssetManager::Get();
    // An id needs both a type and a name, and the path must not be null. The two refused calls
    // each break one of these rules and leave nothing registered.
    EXPECT_FALSE(Manager.AddPrimaryAsset(FPrimaryAssetId(), FSoftObjectPath(TEXT("/Game/Misc/Note.Note"))));
    EXPECT_FALSE(Manager.AddPrimaryAsset(FPrimaryAssetId(FPrimaryAssetType(TEXT("Note")), FName(TEXT("One"))), FSoftObjectPath()));
    const FPrimaryAssetId NoteId(FPrimaryAssetType(TEXT("Note")), FName(TEXT("One")));
    // The scan passes over this file because its class is plain data. Adding it by hand gives it
    // an id under a type that no class defines.
    ASSERT_TRUE(Manager.AddPrimaryAsset(NoteId, FSoftObjectPath(TEXT("/Game/Misc/Note.Note"))));
    TSharedPtr<FStreamableHandle> Handle = Manager.LoadPrimaryAsset(NoteId);
    ASSERT_TRUE(Handle);
    // Finishes the load inside this call, so no Frame is needed before the object is looked up.
    Handle->WaitUntilComplete();
    EXPECT_NE(Manager.GetPrimaryAssetObject<UAssetTestPlainData>(NoteId), nullptr);
}

namespace
{
// Content whose assets give themselves ids of their own, next to the kinds the scan knew before.
class FOwnPrimaryAssetIdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const FString Class = UAssetTestTaggedItem::StaticClass()->GetPathName();
        // The hare refers to other assets by hard and soft references: the scan loads none of them.
        Content.WriteObject(TEXT("Creatures/DA_Hare"), UAssetTestTaggedItem::StaticClass(),
                            TEXT("\"IdName\": \"Hare\", \"Other\": \"/Game/Misc/Note.Note\", \"Others\": [\"/Game/Misc/Note.Note\"], "
                                 "\"Related\": \"/Game/Misc/Note.Note\", \"NoSuchProperty\": 1"));
        // Its own id is in the type it is scanned under, under another name.
        Content.WriteObject(TEXT("Creatures/DA_Stag"), UAssetTestTaggedItem::StaticClass(),
                            TEXT("\"IdType\": \"AssetTestTaggedItem\", \"IdName\": \"Stag\""));
        // Names no id of its own: known as before only.
        Content.WriteObject(TEXT("Creatures/DA_Plain"), UAssetTestTaggedItem::StaticClass());
        // Gives itself the hare's id: the first keeps it.
        Content.WriteObject(TEXT("Other/DA_FakeHare"), UAssetTestTaggedItem::StaticClass(), TEXT("\"IdName\": \"Hare\""));
        // An inline object is not made for the scan either.
        Content.WriteObject(TEXT("Creatures/DA_Fox"), UAssetTestTaggedItem::StaticClass(),
                            FString::Printf(TEXT("\"IdName\": \"Fox\", \"Other\": { \"Class\": \"%s\" }"),
                                            *UAssetTestNode::StaticClass()->GetPathName()));
        Content.WriteObject(TEXT("Misc/Note"), UAssetTestPlainData::StaticClass());
        Content.WriteObject(TEXT("Items/Axe"), UAssetTestItem::StaticClass(), TEXT("\"Weight\": 5"));
        Content.WriteObject(TEXT("Recipes/Bread"), UAssetTestRecipe::StaticClass());
        // Made only now, just before Init, so that it records the messages of the scan. The
        // pointer allows this late start although Capture is a member.
        Capture = std::make_unique<FLogCapture>();
        ASSERT_TRUE(Loop.Init({}));
    }
    void TearDown() override { Loop.Exit(); }

    static FPrimaryAssetId Id(const TCHAR* Type, const TCHAR* Name) { return FPrimaryAssetId(FPrimaryAssetType(Type), FName(Name)); }
    // The result of the query is ignored on purpose of brevity in the checks: an unknown type
    // simply gives an empty list.
    static TArray<FPrimaryAssetId> List(const TCHAR* Type)
    {
        TArray<FPrimaryAssetId> Ids;
        UAssetManager::Get().GetPrimaryAssetIdList(FPrimaryAssetType(Type), Ids);
        return Ids;
    }

    // Members are destroyed in reverse order: first the loop, then the capture, and last the
    // content folder with the project path it had set.
    FTempContent Content;
    std::unique_ptr<FLogCapture> Capture;
    FEngineLoop Loop;
};
}

TEST_F(FOwnPrimaryAssetIdTest, ADataAssetIsKnownByTheIdItGivesItselfAndByItsScannedId)
{
    UAssetManager& Manager = UAssetManager::Get();
    const FSoftObjectPath Hare(TEXT("/Game/Creatures/DA_Hare.DA_Hare"));
    // The file gives IdName Hare and no IdType, so GetPrimaryAssetId falls back to the type Tagged
    // and the id is Tagged:Hare.
    EXPECT_EQ(Manager.GetPrimaryAssetPath(Id(TEXT("Tagged"), TEXT("Hare"))), Hare);
    EXPECT_EQ(Manager.GetPrimaryAssetPath(Id(TEXT("Tagged"), TEXT("Fox"))), FSoftObjectPath(TEXT("/Game/Creatures/DA_Fox.DA_Fox")));
    // The id it was known by stays, and a path still answers it.
    EXPECT_EQ(Manager.GetPrimaryAssetPath(Id(TEXT("AssetTestTaggedItem"), TEXT("DA_Hare"))), Hare);
    EXPECT_EQ(Manager.GetPrimaryAssetIdForPath(Hare), Id(TEXT("AssetTestTaggedItem"), TEXT("DA_Hare")));
    // In path order Creatures/DA_Fox comes before Creatures/DA_Hare. Other/DA_FakeHare is missing
    // because the id it gives was already taken.
    EXPECT_EQ(List(TEXT("Tagged")), (TArray<FPrimaryAssetId>{Id(TEXT("Tagged"), TEXT("Fox")), Id(TEXT("Tagged"), TEXT("Hare"))}));
    // One entry per asset in a type's list, even when both of its ids are of that type.
    EXPECT_EQ(Manager.GetPrimaryAssetPath(Id(TEXT("AssetTestTaggedItem"), TEXT("Stag"))), FSoftObjectPath(TEXT("/Game/Creatures/DA_Stag.DA_Stag")));
    // The four assets under Creatures come first, then the one under Other. DA_Stag also answers
    // to the id Stag of this type, but the list holds it once, under its scanned name.
    EXPECT_EQ(List(TEXT("AssetTestTaggedItem")),
              (TArray<FPrimaryAssetId>{Id(TEXT("AssetTestTaggedItem"), TEXT("DA_Fox")), Id(TEXT("AssetTestTaggedItem"), TEXT("DA_Hare")),
                                       Id(TEXT("AssetTestTaggedItem"), TEXT("DA_Plain")), Id(TEXT("AssetTestTaggedItem"), TEXT("DA_Stag")),
                                       Id(TEXT("AssetTestTaggedItem"), TEXT("DA_FakeHare"))}));
    // The kinds the scan knew before are unchanged.
    EXPECT_EQ(Manager.GetPrimaryAssetPath(Id(TEXT("AssetTestItem"), TEXT("Axe"))), FSoftObjectPath(TEXT("/Game/Items/Axe.Axe")));
    EXPECT_EQ(List(TEXT("Recipe")), (TArray<FPrimaryAssetId>{Id(TEXT("Recipe"), TEXT("Bread"))}));
}

TEST_F(FOwnPrimaryAssetIdTest, TheScanLoadsNothingAndReportsOnlyATakenId)
{
    UAssetManager& Manager = UAssetManager::Get();
    // StaticFindObject looks in memory only and loads nothing, so it can tell whether the scan
    // made an object. Note is in the list because the hare refers to it.
    for (const TCHAR* Path : {TEXT("/Game/Creatures/DA_Hare.DA_Hare"), TEXT("/Game/Creatures/DA_Fox.DA_Fox"), TEXT("/Game/Misc/Note.Note")})
    {
        EXPECT_EQ(StaticFindObject(nullptr, nullptr, Path), nullptr) << Path;
    }
    EXPECT_EQ(Manager.GetPrimaryAssetObject(Id(TEXT("Tagged"), TEXT("Hare"))), nullptr);
    // Loading the asset reports its unknown property; the scan did not.
    EXPECT_FALSE(Capture->Contains(TEXT("NoSuchProperty")));
    // Files are taken in path order, so Creatures/DA_Hare claims Tagged:Hare before
    // Other/DA_FakeHare asks for it.
    EXPECT_TRUE(Capture->Contains(TEXT("Primary asset Tagged:Hare of /Game/Other/DA_FakeHare.DA_FakeHare is already "
                                       "/Game/Creatures/DA_Hare.DA_Hare; the id stays with the first"),
                                  ELogVerbosity::Warning));
    // The second asset is still known by its scanned id.
    EXPECT_EQ(Manager.GetPrimaryAssetPath(Id(TEXT("AssetTestTaggedItem"), TEXT("DA_FakeHare"))),
              FSoftObjectPath(TEXT("/Game/Other/DA_FakeHare.DA_FakeHare")));
}

TEST_F(FOwnPrimaryAssetIdTest, AnAssetIsLoadedByItsOwnIdAndALoadedAssetAnswersAGivenScan)
{
    UAssetManager& Manager = UAssetManager::Get();
    TSharedPtr<FStreamableHandle> Handle = Manager.LoadPrimaryAsset(Id(TEXT("Tagged"), TEXT("Hare")));
    ASSERT_TRUE(Handle);
    Handle->WaitUntilComplete();
    UAssetTestTaggedItem* Hare = Manager.GetPrimaryAssetObject<UAssetTestTaggedItem>(Id(TEXT("Tagged"), TEXT("Hare")));
    ASSERT_NE(Hare, nullptr);
    // Both ids lead to one object, so a load through either of them serves the other.
    EXPECT_EQ(Hare, Manager.GetPrimaryAssetObject(Id(TEXT("AssetTestTaggedItem"), TEXT("DA_Hare"))));
    // Unlike the scan, a real load follows the hard reference and brings the note into memory.
    EXPECT_EQ(Hare->Other, StaticFindObject(nullptr, nullptr, TEXT("/Game/Misc/Note.Note")));
    // A rescan asks the asset in memory, not its file.
    Hare->IdName = FName(TEXT("Leveret"));
    // The file still says Hare, so an id of Leveret after this scan can only come from the changed
    // object in memory.
    Manager.ScanPrimaryAssetsFromContent();
    EXPECT_EQ(Manager.GetPrimaryAssetPath(Id(TEXT("Tagged"), TEXT("Leveret"))), FSoftObjectPath(TEXT("/Game/Creatures/DA_Hare.DA_Hare")));
    // Its old id is free now, so the other asset that gives it holds it.
    EXPECT_EQ(Manager.GetPrimaryAssetPath(Id(TEXT("Tagged"), TEXT("Hare"))), FSoftObjectPath(TEXT("/Game/Other/DA_FakeHare.DA_FakeHare")));
}
