// The location save bridge: snapshots restored when a location is shown, written with the world
// save, kept when a restore did not succeed, and left alone for hidden locations.

#include "Async/TaskGraphInterfaces.h"
#include "Engine/EngineLoop.h"
#include "Engine/Level.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Locations/RZ_LocationsSaveSubsystem.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "PCGPoint.h"
#include "RZ_LevelSaveLoadObject.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_RestoreBarrierSubsystem.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// An actor class with a single saved number. The camp document names it, so a chest appears
// whenever a location's level is shown, and the tests follow its number through the snapshot.
class ALocationsSaveTestChest : public AActor
{
    DECLARE_CLASS(ALocationsSaveTestChest, AActor)

public:
    // A chest made from the camp document starts at 0, so any other value after a reload can only
    // have come from the snapshot.
    int32 Coins = 0;
};
// CPF_SaveGame marks the property as one that belongs in a save. Its registered name is also what
// the first test looks for in the text of the snapshot file.
IMPLEMENT_CLASS(ALocationsSaveTestChest).Property("Coins", &ThisClass::Coins, CPF_SaveGame);

namespace
{
// The level every test location shows: one actor called "Chest". The Chest() helper finds it by
// that name, so the two must change together.
const TCHAR* CampLevel = TEXT(R"({ "Actors": [ { "Class": "LocationsSaveTestChest", "Name": "Chest" } ] })");
// The location's name is appended and the whole text is compared with the world save's error, so
// the wording must match to the last character, including the closing space.
const FString RestoreFailed = TEXT("Location restore failed; previous snapshot retained: ");

// A temporary folder of this process for one test, holding the project content and the saved data;
// the earlier folders come back when it goes.
class FScopedLocationsSaveFolders
{
public:
    // The initialisers take the current folders before the body replaces them; the destructor can
    // only put back what was read here.
    FScopedLocationsSaveFolders() : PreviousProjectDir(FPaths::ProjectDir()), PreviousSavedDir(FPaths::ProjectSavedDir())
    {
        // The counter sets apart several folders of one process, the process id those of test
        // programs running side by side: process 4711 gets "tw_locationsave_4711_1", then
        // "tw_locationsave_4711_2".
        static int32 Counter = 0;
        Root = std::filesystem::temp_directory_path() /
               ("tw_locationsave_" + std::to_string(static_cast<long long>(::getpid())) + "_" + std::to_string(++Counter));
        // Process ids are reused, so a folder of this name may be left from an earlier run. Its
        // old snapshots would break the tests that expect no file.
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root / "Content" / "Locations");
        std::filesystem::create_directories(Root / "Saved");
        FPaths::SetProjectDir(FString(Root.string().c_str()) + TEXT("/"));
        FPaths::SetProjectSavedDir(FString((Root / "Saved").string().c_str()) + TEXT("/"));
    }
    // The paths go back before the folder is deleted, so they never name a missing directory. The
    // error_code overload keeps a failed deletion from throwing out of a destructor, which would
    // end the process.
    ~FScopedLocationsSaveFolders()
    {
        FPaths::SetProjectDir(PreviousProjectDir);
        FPaths::SetProjectSavedDir(PreviousSavedDir);
        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);
    }
    // A copy would restore the paths and delete the folder while the original was still in use.
    FScopedLocationsSaveFolders(const FScopedLocationsSaveFolders&) = delete;
    FScopedLocationsSaveFolders& operator=(const FScopedLocationsSaveFolders&) = delete;

private:
    std::filesystem::path Root;
    FString PreviousProjectDir;
    FString PreviousSavedDir;
};

// The load result is dropped on purpose: a missing file reads as empty text. Callers that must
// tell a missing file from an empty one also ask whether it exists.
FString ReadText(const FString& Path)
{
    FString Text;
    FFileHelper::LoadFileToString(Text, *Path);
    return Text;
}
}

// A running game world whose world save is the save subsystem's outermost save object, with the
// chest and the locations save subsystem (with its handler) listed for saving.
class FLocationsSaveTest : public ::testing::Test
{
protected:
    // The order matters. The temporary folders come first so that the camp document lands in them,
    // the save settings are in place before the engine loop creates the world, and the world save
    // can only be made once that world exists.
    void SetUp() override
    {
        Folders = MakeUnique<FScopedLocationsSaveFolders>();
        ASSERT_TRUE(FFileHelper::SaveStringToFile(CampLevel, *FPaths::Combine(FPaths::ProjectContentDir(), TEXT("Locations/Camp.json"))));
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        // The settings are the class default object, shared by every test in the process, so the
        // list is copied before it is emptied and TearDown writes it back.
        SavedClasses = Settings->ClassesToSave;
        Settings->ClassesToSave.Empty();
        Settings->ClassesToSave.Add(Listed(ALocationsSaveTestChest::StaticClass()));
        Settings->ClassesToSave.Add(Listed(URZ_LocationsSaveSubsystem::StaticClass(), URZ_LocationSubsystem_SaveLoadHandler::StaticClass()));
        // The list was edited directly, so the table made from it has to be rebuilt; TearDown does
        // the same after putting the old list back.
        Settings->RebuildHandlerTable();

        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        Locations = URZ_LocationsWorldSubsystem::Get(World);
        Bridge = World->GetSubsystem<URZ_LocationsSaveSubsystem>();
        Barrier = World->GetSubsystem<URZ_RestoreBarrierSubsystem>();
        ASSERT_NE(Locations, nullptr);
        ASSERT_NE(Bridge, nullptr);
        ASSERT_NE(Barrier, nullptr);

        WorldSave = NewObject<URZ_LevelSaveLoadObject>(URZ_SaveSubsystem::Get());
        WorldSave->Initialize(World, FString::Printf(TEXT("World%d"), static_cast<int>(::getpid())), nullptr, FString());
        // This is how the bridge comes to know the world save. With null here, as one test below
        // sets it, locations are still restored but nothing is written.
        URZ_SaveSubsystem::Get()->SetOutermostSaveObject(WorldSave);

        // The name is made unique because assets of earlier tests may still sit in the transient
        // package, and a new object of the same name would take an old one's place.
        Type = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), MakeUniqueObjectName(GetTransientPackage(), URZ_LocationPrimaryDataAsset::StaticClass(), FName(TEXT("Camp"))));
        Type->LevelBounds = FBox(FVector(-50.0), FVector(50.0));
        // The asset path stands for Content/Locations/Camp.json, the document written at the start
        // of SetUp.
        Type->Level = TSoftObjectPtr<UWorld>(FSoftObjectPath(TEXT("/Game/Locations/Camp.Camp")));
    }
    // gtest calls this even when an assertion stopped SetUp, hence the check for a missing
    // subsystem. The world save is detached while the engine still runs, and the folders go last
    // so that anything written during the exit still lands in the temporary place.
    void TearDown() override
    {
        if (URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get()) Subsystem->SetOutermostSaveObject(nullptr);
        Loop.Exit();
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        Settings->ClassesToSave = SavedClasses;
        Settings->RebuildHandlerTable();
        Folders = nullptr;
    }

    static FSaveLoadHandlerInfo Listed(UClass* Class, UClass* Handler = nullptr)
    {
        FSaveLoadHandlerInfo Info;
        Info.Class = Class;
        if (Handler) Info.Handler = Handler;
        return Info;
    }

    // Registers a location on the X axis without showing it. A helper that returns a value cannot
    // use ASSERT, so a failure is only recorded here and the caller still receives the null.
    URZ_Location* Place(double X)
    {
        FPCGPoint Point;
        Point.Transform = FTransform(FVector(X, 0.0, 0.0));
        URZ_Location* Location = Locations->RegisterLocation(Type, Point);
        EXPECT_NE(Location, nullptr);
        return Location;
    }
    // Runs at most 16 frames, about half a second of world time. The condition is asked before
    // each frame and once more at the end, so one already met costs no frame and one met by the
    // last frame still counts. It is called repeatedly and must not change anything.
    bool TickUntil(const TFunction<bool()>& Done)
    {
        for (int32 Frame = 0; Frame < 16 && !Done(); ++Frame) Loop.Tick(1.0f / 30.0f);
        return Done();
    }
    // Activates the location and runs frames until its level is shown.
    bool Show(URZ_Location* Location)
    {
        Location->Activate();
        // There may be no streaming level yet, so the pointer is tested before its visibility is
        // asked.
        return TickUntil([Location] { return Location->GetStreamingDynamic() && Location->GetStreamingDynamic()->IsLevelVisible(); });
    }
    // The worker pool is emptied first, since its tasks may queue work for the game thread; the
    // other way round, that work would still be waiting when a test looks at the files or at the
    // save's result.
    static void FinishWrites()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }
    void SaveWorld()
    {
        WorldSave->Save();
        FinishWrites();
    }
    // Where the location's snapshot lies: "Locations" under the world save's folder.
    FString SnapshotPath(const URZ_Location* Location) const
    {
        // Put together here and not asked of the bridge, so that comparing it with the save
        // object's own path is a real check.
        return FPaths::Combine(WorldSave->GetSaveFolderPath(), TEXT("Locations"), Location->GetName() + TEXT(".json"));
    }
    // Gives null when the level is not loaded or holds no such actor. Ask again after every
    // reload, because the new level has a new chest and the old pointer is stale.
    static ALocationsSaveTestChest* Chest(const URZ_Location* Location)
    {
        ULevel* Level = Location->GetLevel();
        if (!Level) return nullptr;
        for (AActor* Actor : Level->Actors)
        {
            if (Actor && Actor->GetName() == TEXT("Chest")) return Cast<ALocationsSaveTestChest>(Actor);
        }
        return nullptr;
    }
    // Unset means that the barrier knows nothing of the level, which differs from Pending and is
    // the answer once the location has been unloaded.
    TOptional<ERZ_LevelRestoreState> RestoreState(const URZ_Location* Location) const { return Barrier->GetRestoreState(Location->GetStreamingDynamic()); }

    TUniquePtr<FScopedLocationsSaveFolders> Folders;
    TSet<FSaveLoadHandlerInfo> SavedClasses;
    FEngineLoop Loop;
    // From here on, the pointers refer to objects of the engine and are only good between
    // Loop.Init in SetUp and Loop.Exit in TearDown.
    UWorld* World = nullptr;
    URZ_LocationsWorldSubsystem* Locations = nullptr;
    URZ_LocationsSaveSubsystem* Bridge = nullptr;
    URZ_RestoreBarrierSubsystem* Barrier = nullptr;
    URZ_LevelSaveLoadObject* WorldSave = nullptr;
    URZ_LocationPrimaryDataAsset* Type = nullptr;
};

TEST_F(FLocationsSaveTest, ALocationShownWithoutASnapshotIsRestoredAndItsStateComesBackAfterItWasLetGo)
{
    URZ_Location* Camp = Place(0.0);
    ASSERT_TRUE(Show(Camp));
    // Having no snapshot counts as a successful restore. Otherwise a location shown for the first
    // time would be refused by the world save, as the failed and pending ones are in the next
    // test.
    EXPECT_EQ(RestoreState(Camp), ERZ_LevelRestoreState::Restored);
    EXPECT_TRUE(Barrier->IsReady(Camp->GetLevel()));
    EXPECT_FALSE(std::filesystem::exists(*SnapshotPath(Camp)));

    ASSERT_NE(Chest(Camp), nullptr);
    Chest(Camp)->Coins = 7;
    // Letting the location go writes its snapshot under "Locations" in the world save's folder.
    Camp->Deactivate();
    FinishWrites();
    ASSERT_TRUE(std::filesystem::exists(*SnapshotPath(Camp)));
    EXPECT_TRUE(ReadText(SnapshotPath(Camp)).Contains(TEXT("Coins")));
    // The level has to be gone before it is shown again, or the old chest, still holding 7 in
    // memory, would pass the check without any restore.
    ASSERT_TRUE(TickUntil([Camp] { return Camp->GetLevel() == nullptr; }));
    EXPECT_FALSE(RestoreState(Camp).IsSet());

    // The level comes back from its document with an empty chest; the snapshot fills it.
    ASSERT_TRUE(Show(Camp));
    ASSERT_NE(Chest(Camp), nullptr);
    EXPECT_EQ(Chest(Camp)->Coins, 7);
    EXPECT_EQ(RestoreState(Camp), ERZ_LevelRestoreState::Restored);
}

TEST_F(FLocationsSaveTest, ALocationWhoseRestoreDidNotSucceedKeepsItsSnapshotAndTheWorldSaveSaysSo)
{
    const struct
    {
        const char* Name;
        bool bUnreadableSnapshot;
        ERZ_LevelRestoreState StateAtSave;
    } Cases[] = {
        {"snapshot failed to load", true, ERZ_LevelRestoreState::Failed},
        {"restore never ran", false, ERZ_LevelRestoreState::Pending},
    };
    double X = 0.0;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each case gets a place of its own, X 1000 and then 2000, well clear of the other since
        // the bounds are only 100 units wide.
        URZ_Location* Camp = Place(X += 1000.0);
        const FString Path = SnapshotPath(Camp);
        const FString Unreadable = TEXT("this is not a save");
        if (Case.bUnreadableSnapshot)
        {
            // No save has run yet, so the "Locations" folder must be made before the unreadable
            // file can be put where the restore will look.
            std::filesystem::create_directories(std::filesystem::path(*Path).parent_path());
            ASSERT_TRUE(FFileHelper::SaveStringToFile(Unreadable, *Path));
        }
        ASSERT_TRUE(Show(Camp));
        if (!Case.bUnreadableSnapshot)
        {
            // The level was shown and then asked to be restored again; that restore has not run.
            Barrier->RegisterPendingLevel(Camp->GetStreamingDynamic());
        }
        ASSERT_EQ(RestoreState(Camp), Case.StateAtSave);
        ASSERT_NE(Chest(Camp), nullptr);
        Chest(Camp)->Coins = 3;

        SaveWorld();
        // One location that was not restored fails the whole world save, and the error names it.
        // Saving its fresh state would replace a snapshot that was never applied.
        EXPECT_FALSE(WorldSave->DidSaveSucceed());
        EXPECT_EQ(WorldSave->GetOperationError(), RestoreFailed + Camp->GetName());
        // What was on disk before the save is still all there is.
        const FString Before = Case.bUnreadableSnapshot ? Unreadable : FString();
        // In the pending case there was no file at all. Missing and empty both read as empty text,
        // so existence is checked separately from the content.
        EXPECT_EQ(std::filesystem::exists(*Path), Case.bUnreadableSnapshot);
        EXPECT_EQ(ReadText(Path), Before);
        // Letting the location go does not write over it either.
        Camp->Deactivate();
        FinishWrites();
        EXPECT_EQ(std::filesystem::exists(*Path), Case.bUnreadableSnapshot);
        EXPECT_EQ(ReadText(Path), Before);
        // Taken out so that the next case's world save has only its own location to report.
        Locations->UnregisterLocation(Camp);
    }
}

TEST_F(FLocationsSaveTest, AWorldWhoseSaveDidNotLoadWritesNoSnapshots)
{
    const std::filesystem::path File(*WorldSave->GetSaveFilePath());
    std::filesystem::create_directories(File.parent_path());
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("this is not a save"), *WorldSave->GetSaveFilePath()));
    WorldSave->Load();
    // Completed and succeeded are separate answers: the load ran to its end but could not read the
    // file. That is the state in which the bridge must not write.
    ASSERT_TRUE(WorldSave->HasLoadCompleted());
    ASSERT_FALSE(WorldSave->DidLoadSucceed());

    URZ_Location* Camp = Place(0.0);
    ASSERT_TRUE(Show(Camp));
    ASSERT_NE(Chest(Camp), nullptr);
    Chest(Camp)->Coins = 3;
    Camp->Deactivate();
    FinishWrites();
    EXPECT_FALSE(std::filesystem::exists(*SnapshotPath(Camp))) << "nothing goes under the save that failed";
}

TEST_F(FLocationsSaveTest, OneWorldSaveWritesTheSnapshotOfEveryLoadedLocationAsItsChild)
{
    URZ_Location* Loaded[] = {Place(0.0), Place(2000.0), Place(4000.0)};
    URZ_Location* NeverShown = Place(6000.0);
    for (URZ_Location* Location : Loaded)
    {
        ASSERT_TRUE(Show(Location));
    }

    SaveWorld();
    ASSERT_TRUE(WorldSave->DidSaveSucceed()) << *WorldSave->GetOperationError();
    for (URZ_Location* Location : Loaded)
    {
        SCOPED_TRACE(*Location->GetName());
        URZ_LevelSaveLoadObject* Snapshot = Bridge->FindLocationSaveObject(Location);
        ASSERT_NE(Snapshot, nullptr);
        EXPECT_EQ(Snapshot->GetParentSaveLoadObject(), WorldSave);
        EXPECT_EQ(Snapshot->GetTargetLevel(), Location->GetLevel());
        EXPECT_EQ(Snapshot->GetSaveFilePath(), SnapshotPath(Location));
        EXPECT_TRUE(Snapshot->DidSaveSucceed()) << *Snapshot->GetOperationError();
        EXPECT_TRUE(std::filesystem::exists(*SnapshotPath(Location)));
    }
    // A location that was never shown has no level to save, so it gets neither a save object nor a
    // file, and the world save still succeeds.
    EXPECT_EQ(Bridge->FindLocationSaveObject(NeverShown), nullptr);
    EXPECT_FALSE(std::filesystem::exists(*SnapshotPath(NeverShown)));
}

TEST_F(FLocationsSaveTest, AHiddenLocationIsNeitherSavedNorRestored)
{
    URZ_Location* Camp = Place(0.0);
    ASSERT_TRUE(Show(Camp));
    ULevelStreamingDynamic* Streaming = Camp->GetStreamingDynamic();
    // Hides the level without unloading it. Its actors stay in memory, so visibility is all that
    // sets this location apart from one that would be saved.
    Streaming->SetShouldBeVisible(false);
    ASSERT_TRUE(TickUntil([Streaming] { return Streaming->GetLevelStreamingState() == ELevelStreamingState::LoadedNotVisible; }));
    ASSERT_NE(Camp->GetLevel(), nullptr);

    SaveWorld();
    ASSERT_TRUE(WorldSave->DidSaveSucceed()) << *WorldSave->GetOperationError();
    EXPECT_FALSE(std::filesystem::exists(*SnapshotPath(Camp)));

    Barrier->RegisterPendingLevel(Streaming);
    // The flag picks the direction: true asks for a restore, false for a save. The level was made
    // pending by hand just before, so a restore that ran would show as a change of state.
    Bridge->SaveOrRestoreLocation(Camp, true, WorldSave);
    EXPECT_EQ(RestoreState(Camp), ERZ_LevelRestoreState::Pending);
    Bridge->SaveOrRestoreLocation(Camp, false, WorldSave);
    FinishWrites();
    EXPECT_FALSE(std::filesystem::exists(*SnapshotPath(Camp)));
    // Passing over a hidden location is not a failure, so the result of the earlier save stands.
    EXPECT_TRUE(WorldSave->DidSaveSucceed());
}

TEST_F(FLocationsSaveTest, WithoutAWorldSaveAShownLocationIsRestoredAndNothingIsWritten)
{
    // Only the link is cut. The save object from SetUp still exists, so SnapshotPath can still say
    // where a file would have appeared.
    URZ_SaveSubsystem::Get()->SetOutermostSaveObject(nullptr);
    URZ_Location* Camp = Place(0.0);
    ASSERT_TRUE(Show(Camp));
    EXPECT_EQ(RestoreState(Camp), ERZ_LevelRestoreState::Restored);
    EXPECT_EQ(Bridge->FindLocationSaveObject(Camp), nullptr);
    Camp->Deactivate();
    FinishWrites();
    EXPECT_EQ(Bridge->FindLocationSaveObject(Camp), nullptr);
    EXPECT_FALSE(std::filesystem::exists(*SnapshotPath(Camp)));
}

TEST(LocationsSaveConfiguration, TheShippedConfigurationSavesTheSubsystemThroughItsHandler)
{
    URZ_SaveSettings* Settings = NewObject<URZ_SaveSettings>();
    // Emptied first so that whatever is in the list afterwards came from the configuration file
    // and not from the class defaults.
    Settings->ClassesToSave.Empty();
    Settings->LoadConfig(nullptr, *(FPaths::ProjectConfigDir() + TEXT("DefaultGame.ini")));
    Settings->RebuildHandlerTable();
    EXPECT_TRUE(Settings->CanSaveClass(URZ_LocationsSaveSubsystem::StaticClass()));
    UObject* Outer = NewObject<UObject>();
    URZ_LocationsSaveSubsystem* Subsystem = NewObject<URZ_LocationsSaveSubsystem>(Outer);
    // The cast fails for a missing handler as well as for one of another class, so this one check
    // covers both.
    EXPECT_NE(Cast<URZ_LocationSubsystem_SaveLoadHandler>(Settings->GetSaveLoadHandler(Outer, Subsystem)), nullptr);
}
