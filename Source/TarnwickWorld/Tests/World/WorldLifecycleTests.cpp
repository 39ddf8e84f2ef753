/*
 * Exercises the world lifecycle subsystem against real folders on disk: creating, listing,
 * ordering, discarding, deleting and reseeding worlds, each of them a folder holding
 * World_Metadata.json. A global environment points the saved directory at a temporary folder of
 * this process, and the fixture empties the save-game directory in it before each of its tests. A
 * test that needs existing worlds mostly writes their files first and then starts a game instance,
 * because the subsystem reads the folders at start. Starting a second instance checks that a
 * result is on disk and not just in memory. Many refusals are checked by their log text, so that
 * wording is under test too.
 */
#include "Dom/JsonObject.h"
#include "Engine/GameInstance.h"
#include "HAL/FileManager.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "TarnwickGameLog.h"
#include "UObject/UObjectGlobals.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// The save-game directory is fixed on first use, so the whole program uses one temporary saved-data
// folder; each test empties it.
class FTempSavedDirEnvironment : public ::testing::Environment
{
public:
    static fs::path Root()
    {
        // The process id in the name keeps two test programs running at the same time out of each
        // other's files. The function-local static gives every caller the same path.
        static const fs::path Path = fs::temp_directory_path() / ("tw_world_lifecycle_" + std::to_string(::getpid()));
        return Path;
    }
    void SetUp() override
    {
        // Process ids are reused, so a run that was killed earlier may have left a folder of this
        // very name behind.
        fs::remove_all(Root());
        fs::create_directories(Root() / "Saved");
        // googletest sets up environments before the first test runs, so the path is in place
        // before anything asks for the save-game directory.
        FPaths::SetProjectSavedDir(FString((Root() / "Saved").string().c_str()) + TEXT("/"));
    }
    void TearDown() override
    {
        // The error_code overload does not throw, so a file that cannot be removed does not turn a
        // finished run into a failed one.
        std::error_code Ignored;
        fs::remove_all(Root(), Ignored);
    }
};
// The registration is a side effect of initialising this variable before main runs its tests.
// googletest takes ownership of the environment and deletes it, so nothing here may do so.
[[maybe_unused]] ::testing::Environment* const SavedDirEnvironment = ::testing::AddGlobalTestEnvironment(new FTempSavedDirEnvironment);

fs::path ToFs(const FString& Text)
{
    return fs::path(Text.ToStdString());
}

// Owns at most one running game instance and offers helpers that write worlds by hand, as another
// process or an earlier run would have left them.
class FWorldLifecycleFixture : public ::testing::Test
{
protected:
    // Null while no instance runs. The garbage collector does not see a raw pointer in a class
    // that is no UObject, so StartGameInstance adds the object to the root set and
    // StopGameInstance takes it out again.
    UGameInstance* GameInstance = nullptr;
    fs::path SaveDir;

    void SetUp() override
    {
        SaveDir = ToFs(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory());
        // Guards the deletion below. The directory must lie exactly two levels under the temporary
        // root, so if the saved directory had not been redirected, the test would stop here before
        // remove_all reached real saves.
        ASSERT_EQ(SaveDir.parent_path().parent_path(), FTempSavedDirEnvironment::Root());
        std::error_code Ignored;
        fs::remove_all(SaveDir, Ignored);
        // "Outside" lies next to the saved folder, out of the save-game directory. Tests use it as
        // the place that a bad name or a link must not reach, so a copy left by an earlier test
        // has to go.
        fs::remove_all(FTempSavedDirEnvironment::Root() / "Outside", Ignored);
        fs::create_directories(SaveDir);
    }
    void TearDown() override { StopGameInstance(); }

    // A new game instance reads the metadata as the game does when it starts.
    URZ_WorldLifecycleSubsystem* StartGameInstance()
    {
        // Subsystem pointers from an earlier call belong to the instance stopped here. Tests that
        // restart therefore have to take the returned pointer and drop the old one, along with
        // references into its world list.
        StopGameInstance();
        GameInstance = NewObject<UGameInstance>();
        GameInstance->AddToRoot();
        GameInstance->Init();
        return URZ_WorldLifecycleSubsystem::Get(GameInstance);
    }
    void StopGameInstance()
    {
        // Makes a second call harmless: StartGameInstance calls this before the first instance
        // exists, and TearDown calls it whether or not the test started one.
        if (!GameInstance) return;
        GameInstance->Shutdown();
        GameInstance->RemoveFromRoot();
        GameInstance = nullptr;
    }

    static void WriteText(const fs::path& Path, const std::string& Text)
    {
        // The paths often lie in folders that do not exist yet, so the save has to create them. A
        // failed assertion leaves only this helper: the test is marked as failed but runs on.
        ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(Text.c_str()), *FString(Path.string().c_str())));
    }
    // Folder and Name are separate so that a test can write a file that contradicts its folder, as
    // WriteMetadata("Bad", "Good", ...) does. Name goes into the JSON without escaping, so it must
    // not hold quotes or backslashes.
    void WriteMetadata(const std::string& Folder, const std::string& Name, int32 Seed, const FDateTime& Created)
    {
        WriteText(SaveDir / Folder / "World_Metadata.json",
                  "{\"WorldName\":\"" + Name + "\",\"WorldSeed\":" + std::to_string(Seed) + ",\"CreationTime\":\"" +
                      Created.ToString().ToStdString() + "\"}");
    }
    // A save slot of the world, as the save system lays them out, with its time stamp.
    void WriteSave(const std::string& World, const std::string& Slot, const FDateTime& Modified)
    {
        // The slot name appears twice: world "Saved" with slot "GameSave" gives
        // Saved/GameSave/GameSave.json under the save-game directory.
        const fs::path Path = SaveDir / World / Slot / (Slot + ".json");
        WriteText(Path, "{}");
        // The stamp has to follow the write, which would set the file's time to the present.
        ASSERT_TRUE(IFileManager::Get().SetTimeStamp(*FString(Path.string().c_str()), Modified));
    }
    // Keeps the order of the list, so comparing the result with an expected array checks the
    // sorting as well as the contents.
    static TArray<FString> Names(const TArray<FRZ_WorldSaveData>& Worlds)
    {
        TArray<FString> Result;
        for (const FRZ_WorldSaveData& World : Worlds) Result.Add(World.WorldInfo.Name);
        return Result;
    }
};

// In whole seconds, because tests expect to read exactly this value back from the metadata text,
// which holds no fractions.
const FDateTime Base(2026, 12, 18, 7, 45, 12);
}

TEST_F(FWorldLifecycleFixture, CreatingAWorldWritesItsMetadataFileAndMakesItCurrent)
{
    URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
    ASSERT_NE(Lifecycle, nullptr);
    // Starting an instance only lists worlds. None is current until one is created or handed to
    // SetWorldInfo.
    EXPECT_FALSE(Lifecycle->HasValidWorldInfo());

    FLogCapture Capture;
    Lifecycle->CreateNewWorldInfo(TEXT("Test"), 1234);
    // Until this call the new world carries a creation marker, which a later listing would take as
    // the sign of a creation that is running or has died.
    Lifecycle->MarkWorldCreationFinished(TEXT("Test"));

    const fs::path File = SaveDir / "Test" / "World_Metadata.json";
    ASSERT_TRUE(fs::is_regular_file(File));
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FString(File.string().c_str())));
    TSharedPtr<FJsonObject> Root;
    ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root));
    ASSERT_TRUE(Root);
    // Exactly these members, in this order.
    const std::string Raw = Text.ToStdString();
    // The order can only be seen in the raw text, not in the parsed object. npos is the largest
    // size_t, so once TimePos is known to be found, the two less-than checks also prove that the
    // other two names were found.
    const size_t NamePos = Raw.find("\"WorldName\"");
    const size_t SeedPos = Raw.find("\"WorldSeed\"");
    const size_t TimePos = Raw.find("\"CreationTime\"");
    ASSERT_NE(TimePos, std::string::npos);
    EXPECT_LT(NamePos, SeedPos);
    EXPECT_LT(SeedPos, TimePos);
    EXPECT_EQ(Root->Values.Num(), 3);
    EXPECT_EQ(Root->GetStringField(TEXT("WorldName")), FString(TEXT("Test")));
    EXPECT_EQ(Root->GetNumberField(TEXT("WorldSeed")), 1234.0);
    ASSERT_TRUE(Root->TryGetField(TEXT("WorldSeed")));

    const FRZ_WorldInfo& Current = Lifecycle->GetWorldInfo();
    EXPECT_TRUE(Lifecycle->HasValidWorldInfo());
    EXPECT_EQ(Current.Name, FString(TEXT("Test")));
    EXPECT_EQ(Current.Seed, 1234);
    // Compared as text, since the file holds only what ToString prints, while a time taken from
    // the clock can carry a fraction of a second.
    EXPECT_EQ(Root->GetStringField(TEXT("CreationTime")), Current.CreationTime.ToString());
    // Creation times are local, hence Now() and not UtcNow(). A minute leaves room for a slow
    // machine.
    EXPECT_LE((FDateTime::Now() - Current.CreationTime).GetTotalSeconds(), 60.0);
    ASSERT_EQ(Lifecycle->GetMetaDataFiles().Num(), 1);
    EXPECT_TRUE(Capture.Contains(LogWorldLifecycle.GetCategoryName(), ELogVerbosity::Log,
                                 FString::Printf(TEXT("Created new world metadata file for world 'Test' at path %s"),
                                                 *URZ_WorldLifecycleSubsystem::GetMetadataFilePath(TEXT("Test")))));

    // The same name in another case is the same world.
    Capture.Clear();
    // A refused creation must change nothing: the list keeps one entry and the current world keeps
    // seed 1234 instead of taking 5.
    Lifecycle->CreateNewWorldInfo(TEXT("test"), 5);
    EXPECT_TRUE(Capture.Contains(LogWorldLifecycle.GetCategoryName(), ELogVerbosity::Warning,
                                 TEXT("TryCreateNewWorldMetadata: Metadata already exists for world 'test'. Cannot create new metadata.")));
    EXPECT_EQ(Lifecycle->GetMetaDataFiles().Num(), 1);
    EXPECT_EQ(Lifecycle->GetWorldInfo().Seed, 1234);
    // On a file system that tells case apart, "test" would be a second folder. Its absence shows
    // that the refusal came before anything was created.
    EXPECT_FALSE(fs::exists(SaveDir / "test"));
    EXPECT_TRUE(Lifecycle->DoesMetadataExistOnDisk(TEXT("TEST")));

    // A new game instance reads the world back.
    Lifecycle = StartGameInstance();
    ASSERT_EQ(Lifecycle->GetMetaDataFiles().Num(), 1);
    const FRZ_WorldInfo& Read = Lifecycle->GetMetaDataFiles()[0];
    EXPECT_EQ(Read.Name, FString(TEXT("Test")));
    EXPECT_EQ(Read.Seed, 1234);
    EXPECT_EQ(Read.CreationTime.ToString(), Root->GetStringField(TEXT("CreationTime")));
    EXPECT_FALSE(Lifecycle->HasValidWorldInfo());
}

TEST_F(FWorldLifecycleFixture, NamesThatAreNotOneFolderAreRefused)
{
    URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
    const fs::path Absolute = FTempSavedDirEnvironment::Root() / "Outside";
    // Needs a name of its own because the table below keeps only its c_str() pointer, so the
    // string has to live as long as the table.
    const std::string AbsoluteText = Absolute.string();
    struct FCase
    {
        const char* Name;
        bool bValid;
    };
    // The refused names cover the empty name, the folder itself, its parent, both kinds of
    // separator, a trailing dot and an absolute path. Spaces and digits are fine.
    const FCase Cases[] = {
        {"Meadow", true},         {"My World 2", true}, {"", false},      {".", false},       {"..", false},
        {"a/b", false},           {"a\\b", false},      {"../Up", false}, {"Trailing.", false}, {AbsoluteText.c_str(), false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const FString Name(Case.Name);
        EXPECT_EQ(URZ_WorldLifecycleSubsystem::IsValidWorldName(Name), Case.bValid);
        // Valid names are only asked about and never created, which is why the world count after
        // the loop is 0.
        if (Case.bValid) continue;
        // A capture for each round, so the count of 1 means one warning for this name and not a
        // sum over earlier ones.
        FLogCapture Capture;
        Lifecycle->CreateNewWorldInfo(Name, 7);
        EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 1);
        EXPECT_FALSE(Lifecycle->HasValidWorldInfo());
    }
    // Nothing was written anywhere but for the valid name.
    EXPECT_FALSE(fs::exists(Absolute));
    // Joined to the save-game directory, "../Up" would land beside it, in its parent folder.
    EXPECT_FALSE(fs::exists(SaveDir.parent_path() / "Up"));
    EXPECT_EQ(Lifecycle->GetMetaDataFiles().Num(), 0);

    FLogCapture Capture;
    Lifecycle->CreateNewWorldInfo(TEXT(""), 7);
    EXPECT_TRUE(Capture.Contains(TEXT("TryCreateNewWorldMetadata: Session data is not valid. Cannot create world metadata.")));
}

TEST_F(FWorldLifecycleFixture, NewWorldsMayNotTakeTheSaveDirectorysOwnFoldersNorNamesTheSavePathCannotHold)
{
    URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
    struct FCase
    {
        FString Name;
        bool bUsable;
    };
    // Lengths 200 and 201 pin the limit from both sides. The reserved names are refused in any
    // case, and "AutoSaved" shows that the autosave rule needs the underscore: sharing the first
    // eight letters is not enough.
    const FCase Cases[] = {
        {TEXT("Meadow"), true},
        {FString::ChrN(200, 'w'), true},
        {TEXT("AutoSaved"), true},
        {FString::ChrN(201, 'w'), false},
        {FString::ChrN(255, 'w'), false},
        {TEXT("LocalPlayerData"), false},
        {TEXT("localplayerdata"), false},
        {TEXT("Staging"), true},
        {TEXT("AutoSave_1"), false},
        {TEXT("autosave_20250314-093012"), false},
    };
    int32 Created = 0;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(*Case.Name.Left(40));
        FString Reason;
        EXPECT_EQ(URZ_WorldLifecycleSubsystem::IsUsableNewWorldName(Case.Name, &Reason), Case.bUsable);
        // The reason is filled in exactly when the name is refused.
        EXPECT_EQ(Reason.IsEmpty(), Case.bUsable);
        EXPECT_EQ(Lifecycle->CreateNewWorld(Case.Name, 7), Case.bUsable ? ERZ_CreateWorldResult::Created : ERZ_CreateWorldResult::InvalidName);
        EXPECT_EQ(fs::exists(SaveDir / std::string(*Case.Name) / "World_Metadata.json"), Case.bUsable);
        if (Case.bUsable) ++Created;
    }
    // Four names in the table are usable, so Created is 4 here. None of these worlds was marked as
    // finished, yet the instance that created them lists them.
    EXPECT_EQ(Lifecycle->GetMetaDataFiles().Num(), Created);
}

TEST_F(FWorldLifecycleFixture, BadMetadataFilesOnlyHideThemselves)
{
    WriteMetadata("Good", "Good", 11, Base);
    // Two levels down. Only folders directly inside the save-game directory count as worlds, so
    // this file is warned about and left out.
    WriteMetadata("Deep/Er", "Er", 12, Base);
    WriteText(SaveDir / "BadTime" / "World_Metadata.json", "{\"WorldName\":\"BadTime\",\"WorldSeed\":1,\"CreationTime\":\"yesterday\"}");
    WriteText(SaveDir / "NotJson" / "World_Metadata.json", "{not json");
    // Valid JSON, but no object at the top, so it is reported with the same message as text that
    // is no JSON at all.
    WriteText(SaveDir / "Array" / "World_Metadata.json", "[1,2]");
    WriteText(SaveDir / "NoSeed" / "World_Metadata.json",
              "{\"WorldName\":\"NoSeed\",\"CreationTime\":\"" + Base.ToString().ToStdString() + "\"}");
    // 1e20 is far beyond what an int32 seed can hold. It has to be refused and not cut down to
    // some other number.
    WriteText(SaveDir / "Huge" / "World_Metadata.json",
              "{\"WorldName\":\"Huge\",\"WorldSeed\":1e20,\"CreationTime\":\"" + Base.ToString().ToStdString() + "\"}");
    WriteText(SaveDir / "Negative" / "World_Metadata.json",
              "{\"WorldName\":\"Negative\",\"WorldSeed\":-5.7,\"CreationTime\":\"" + Base.ToString().ToStdString() + "\"}");
    WriteMetadata("Escape", "../../Outside", 13, Base);
    // The name holds a separator and differs from its folder. No message is checked for it; it
    // counts only through the total of one world at the end.
    WriteMetadata("Editor", "PIE/Editor", 14, Base);
    // Other files of a world are not metadata, not even those whose names end like it.
    WriteText(SaveDir / "Good" / "Notes.json", "{}");
    // Replaces the file written first, so seed 11 is gone and 15 is the one to be read.
    WriteMetadata("Good", "Good", 15, Base);
    WriteText(SaveDir / "Good" / "Old_Metadata.json",
              "{\"WorldName\":\"Good\",\"WorldSeed\":16,\"CreationTime\":\"" + Base.ToString().ToStdString() + "\"}");
    WriteMetadata("Good/Nested", "Nested", 17, Base);
    // A file naming another world than its folder is not that world.
    WriteMetadata("Bad", "Good", 18, Base);

    // The worlds are read while the instance starts, so the capture has to exist before that or
    // the messages would be missed.
    FLogCapture Capture;
    URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
    const auto Path = [this](const char* Folder)
    { return FString(fs::path(SaveDir / Folder / "World_Metadata.json").string().c_str()); };
    EXPECT_TRUE(Capture.ContainsExact(
        FString::Printf(TEXT("GetAllExistingMetadataFiles: Failed to parse creation time for metadata file at path %s"), *Path("BadTime"))));
    EXPECT_TRUE(Capture.ContainsExact(
        FString::Printf(TEXT("GetAllExistingMetadataFiles: Failed to deserialize metadata file at path %s"), *Path("NotJson"))));
    EXPECT_TRUE(Capture.ContainsExact(
        FString::Printf(TEXT("GetAllExistingMetadataFiles: Failed to deserialize metadata file at path %s"), *Path("Array"))));
    const auto Refused = [&](const char* Folder, const TCHAR* Reason)
    { return Capture.Contains(FString::Printf(TEXT("The metadata file %s cannot be read: %s"), *Path(Folder), Reason)); };
    EXPECT_TRUE(Refused("Escape", TEXT("its world name '../../Outside' is not usable")));
    // Seeds the command line would refuse are refused here too, and a world without its seed is
    // damaged: drawing a new one would put another terrain under the saved world.
    EXPECT_TRUE(Refused("Huge", TEXT("its \"WorldSeed\" is not a world seed")));
    EXPECT_TRUE(Refused("Negative", TEXT("its \"WorldSeed\" is not a world seed")));
    EXPECT_TRUE(Refused("NoSeed", TEXT("its \"WorldSeed\" is not a number")));
    EXPECT_TRUE(Refused("Bad", TEXT("it names the world 'Good', not its folder 'Bad'")));
    // Besides logging, the subsystem keeps the path of each refused file and a reason that can be
    // asked for later.
    for (const char* Folder : {"BadTime", "NotJson", "Array", "Escape", "Huge", "Negative", "NoSeed", "Bad"})
    {
        EXPECT_TRUE(Lifecycle->GetUnreadableMetadataFiles().Contains(Path(Folder))) << Folder;
        EXPECT_FALSE(Lifecycle->GetUnreadableMetadataReason(Path(Folder)).IsEmpty()) << Folder;
    }
    EXPECT_TRUE(Capture.Contains(LogWorldLifecycle.GetCategoryName(), ELogVerbosity::Warning, TEXT("Old_Metadata.json")));
    EXPECT_TRUE(Capture.Contains(LogWorldLifecycle.GetCategoryName(), ELogVerbosity::Warning, *Path("Good/Nested")));
    EXPECT_TRUE(Capture.Contains(LogWorldLifecycle.GetCategoryName(), ELogVerbosity::Warning, *Path("Deep/Er")));

    // Only "Good" is left. Seed 15 shows that neither Old_Metadata.json with 16 nor the nested
    // world with 17 took its place.
    ASSERT_EQ(Lifecycle->GetMetaDataFiles().Num(), 1);
    const FRZ_WorldInfo& Good = Lifecycle->GetMetaDataFiles()[0];
    EXPECT_EQ(Good.Name, TEXT("Good"));
    EXPECT_EQ(Good.Seed, 15);
    EXPECT_EQ(Good.CreationTime, Base);
}

TEST_F(FWorldLifecycleFixture, AMetadataFileWrittenByAnotherProcessMeanwhileIsNotOverwritten)
{
    URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
    // Another process creates the world after this one read the worlds.
    WriteMetadata("Race", "Race", 111, Base);
    FLogCapture Capture;
    // This instance listed the worlds before the file appeared, so its own list does not know
    // "Race". The refusal has to come from looking at the disk when the file is written.
    EXPECT_EQ(Lifecycle->CreateNewWorld(TEXT("Race"), 222), ERZ_CreateWorldResult::AlreadyExists);
    EXPECT_TRUE(Capture.Contains(TEXT("Metadata already exists for world 'Race'")));
    EXPECT_FALSE(Lifecycle->HasValidWorldInfo());
    Lifecycle = StartGameInstance();
    ASSERT_EQ(Lifecycle->GetMetaDataFiles().Num(), 1);
    EXPECT_EQ(Lifecycle->GetMetaDataFiles()[0].Seed, 111);
    // The exclusive write leaves no file of its own behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(SaveDir / "Race"), fs::directory_iterator()), 1);

    EXPECT_EQ(Lifecycle->CreateNewWorld(TEXT("Fresh"), 3), ERZ_CreateWorldResult::Created);
    Lifecycle->MarkWorldCreationFinished(TEXT("Fresh"));
    EXPECT_EQ(std::distance(fs::directory_iterator(SaveDir / "Fresh"), fs::directory_iterator()), 1);
}

TEST_F(FWorldLifecycleFixture, AnUnfinishedWorldIsDiscardedAndItsNameFreed)
{
    URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
    ASSERT_EQ(Lifecycle->CreateNewWorld(TEXT("Half"), 0), ERZ_CreateWorldResult::Created);
    // No creation is running under this name, so the answer is false. The unfinished "Half" is not
    // touched, as the next call shows.
    EXPECT_FALSE(Lifecycle->DiscardUnfinishedWorld(TEXT("Other")));
    EXPECT_TRUE(Lifecycle->DiscardUnfinishedWorld(TEXT("Half")));
    EXPECT_FALSE(fs::exists(SaveDir / "Half"));
    EXPECT_FALSE(Lifecycle->HasValidWorldInfo());
    EXPECT_FALSE(Lifecycle->DoesMetadataExistOnDisk(TEXT("Half")));
    // Works within the same instance, so the discard has cleared the entry in memory as well as
    // the folder.
    EXPECT_EQ(Lifecycle->CreateNewWorld(TEXT("Half"), 5), ERZ_CreateWorldResult::Created);

    // What else is in the folder stays, with the folder.
    WriteText(SaveDir / "Half" / "Keep.txt", "keep me");
    // The discard removes the files of the creation itself and drops the folder only if nothing
    // else is in it.
    EXPECT_TRUE(Lifecycle->DiscardUnfinishedWorld(TEXT("Half")));
    EXPECT_TRUE(fs::exists(SaveDir / "Half" / "Keep.txt"));
    EXPECT_FALSE(fs::exists(SaveDir / "Half" / "World_Metadata.json"));
    Lifecycle = StartGameInstance();
    // The folder still exists because of Keep.txt, but without a metadata file it is no world.
    EXPECT_EQ(Lifecycle->GetMetaDataFiles().Num(), 0);
}

TEST_F(FWorldLifecycleFixture, AWorldWhoseCreationDiedIsRemovedByTheNextListingAndItsNameIsFreeAgain)
{
    // A creation killed half-way leaves its metadata and its marker, which nobody holds any more.
    WriteMetadata("Dead", "Dead", 7, Base);
    WriteText(SaveDir / "Dead" / "World_Creating.lock", "");
    // The counterpart: metadata without a marker belongs to a finished world and must survive the
    // same listing.
    WriteMetadata("Done", "Done", 8, Base);
    FLogCapture Capture;
    URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
    ASSERT_EQ(Lifecycle->GetMetaDataFiles().Num(), 1);
    EXPECT_EQ(Lifecycle->GetMetaDataFiles()[0].Name, FString(TEXT("Done")));
    EXPECT_TRUE(Capture.Contains(TEXT("Removed the world 'Dead', whose creation never finished")));
    EXPECT_FALSE(fs::exists(SaveDir / "Dead" / "World_Metadata.json"));
    EXPECT_FALSE(fs::exists(SaveDir / "Dead" / "World_Creating.lock"));
    EXPECT_FALSE(fs::exists(SaveDir / "Dead"));
    // Said once: the next listing finds nothing of it.
    FLogCapture Again;
    Lifecycle->GetAllExistingMetadataFiles();
    EXPECT_FALSE(Again.Contains(TEXT("'Dead'")));
    EXPECT_EQ(Lifecycle->CreateNewWorld(TEXT("Dead"), 9), ERZ_CreateWorldResult::Created);
    // Seed 9 and not 7: nothing from the dead world's metadata is taken over.
    EXPECT_EQ(Lifecycle->GetWorldInfo().Seed, 9);
}

TEST_F(FWorldLifecycleFixture, AWorldBeingCreatedIsNeitherListedNorCreatedAgainUntilItsCreationFinishes)
{
    // Another process is creating "Busy": it holds the lock of the world's marker.
    WriteMetadata("Busy", "Busy", 3, Base);
    WriteText(SaveDir / "Busy" / "World_Creating.lock", "");
    // A flock belongs to the open file description, not to the process. A second open of the same
    // file therefore conflicts even within this program, which lets one test play both processes.
    const int Held = ::open((SaveDir / "Busy" / "World_Creating.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(Held, 0);
    ASSERT_EQ(::flock(Held, LOCK_EX | LOCK_NB), 0);
    FLogCapture Capture;
    URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
    EXPECT_EQ(Lifecycle->GetMetaDataFiles().Num(), 0);
    EXPECT_TRUE(Capture.Contains(TEXT("Skipped the world 'Busy': its creation is still running")));
    EXPECT_EQ(Lifecycle->CreateNewWorld(TEXT("Busy"), 5), ERZ_CreateWorldResult::AlreadyExists);
    // Unlike the marker of a dead creation, one that is still locked has to stay, with the listing
    // and the refused creation both leaving it alone.
    EXPECT_TRUE(fs::exists(SaveDir / "Busy" / "World_Creating.lock"));
    ::close(Held);

    // This process's own creation holds its marker until the creation finishes.
    ASSERT_EQ(Lifecycle->CreateNewWorld(TEXT("Own"), 4), ERZ_CreateWorldResult::Created);
    const int Probe = ::open((SaveDir / "Own" / "World_Creating.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Probe, 0);
    // LOCK_NB makes the call fail at once when the lock is taken. Without it the test would wait
    // forever, as the holder is this same process.
    EXPECT_NE(::flock(Probe, LOCK_EX | LOCK_NB), 0);
    ::close(Probe);
    Lifecycle->MarkWorldCreationFinished(TEXT("Own"));
    EXPECT_FALSE(fs::exists(SaveDir / "Own" / "World_Creating.lock"));
    Lifecycle = StartGameInstance();
    // "Busy" is gone too. Closing Held released its lock, so this start finds a marker that nobody
    // holds and treats the world as one whose creation died.
    ASSERT_EQ(Lifecycle->GetMetaDataFiles().Num(), 1);
    EXPECT_EQ(Lifecycle->GetMetaDataFiles()[0].Name, FString(TEXT("Own")));
}

TEST_F(FWorldLifecycleFixture, WorldsCreatedInTheSameSecondGoByTheLaterWrite)
{
    WriteMetadata("First", "First", 1, Base);
    WriteMetadata("Second", "Second", 2, Base);
    // Moves only the file's modification time. The creation times inside both files stay equal, so
    // the file times must decide.
    const auto Stamp = [this](const char* World, int Seconds)
    {
        fs::last_write_time(SaveDir / World / "World_Metadata.json", fs::file_time_type::clock::now() + std::chrono::seconds(Seconds));
    };
    // Runs both ways round, so neither the names nor the order of reading the folders can give the
    // right answer by chance.
    for (const bool bSecondIsLater : {true, false})
    {
        SCOPED_TRACE(bSecondIsLater);
        Stamp("First", bSecondIsLater ? -20 : -10);
        Stamp("Second", bSecondIsLater ? -10 : -20);
        URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
        FRZ_WorldSaveData Recent;
        // The result is false because neither world has a save, yet Recent is still filled with
        // the newest world.
        EXPECT_FALSE(Lifecycle->GetMostRecentSavedWorld(Recent));
        EXPECT_EQ(Recent.WorldInfo.Name, FString(bSecondIsLater ? TEXT("Second") : TEXT("First")));
    }
}

// Runs the body with the process's time zone set to Zone (POSIX form, so no zone files are needed).
class FTimeZoneScope
{
public:
    explicit FTimeZoneScope(const char* Zone)
    {
        const char* Previous = std::getenv("TZ");
        // Tells an unset TZ from one set to an empty text, so that the destructor can remove the
        // variable instead of leaving it empty.
        bHadPrevious = Previous != nullptr;
        // Copied before setenv runs, which may invalidate the pointer that getenv returned.
        if (bHadPrevious) PreviousZone = Previous;
        ::setenv("TZ", Zone, 1);
        ::tzset();
    }
    // Runs even when a failed assertion leaves the test early, so the zone does not leak into
    // later tests. The tzset call makes the C library read the variable again.
    ~FTimeZoneScope()
    {
        if (bHadPrevious) ::setenv("TZ", PreviousZone.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would restore the old zone a second time, at a moment when another zone may be
    // wanted.
    FTimeZoneScope(const FTimeZoneScope&) = delete;
    FTimeZoneScope& operator=(const FTimeZoneScope&) = delete;

private:
    bool bHadPrevious = false;
    std::string PreviousZone;
};

TEST_F(FWorldLifecycleFixture, CreationAndSaveTimesAreComparedInOneTimeBase)
{
    // Creation times are local, save times UTC. East of UTC, a save made a minute ago is newer than a
    // world created an hour ago; west of UTC, a world created an hour ago is newer than a save made
    // two hours ago.
    struct FCase
    {
        const char* Zone;
        double OffsetHours;
        FTimespan SaveAge;
        bool bSavedIsNewest;
    };
    // POSIX zones count westwards, so "JST-9" lies nine hours ahead of UTC and "EST5" five behind.
    // Compared without conversion, both orders would come out wrong: in the first case the
    // creation time would read as UTC plus 8 hours and beat the save, in the second as UTC minus 6
    // hours and lose to a save at minus 2.
    const FCase Cases[] = {
        {"JST-9", 9.0, FTimespan::FromMinutes(1), true},
        {"EST5", -5.0, FTimespan::FromHours(2), false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Zone);
        // Called by hand to clear away the worlds of the round before, which would otherwise show
        // up in this round's list.
        SetUp();
        FTimeZoneScope Zone(Case.Zone);
        const FDateTime LocalNow = FDateTime::Now();
        // Makes sure the zone really took effect. The tolerance of 0.01 hours is 36 seconds,
        // enough for the gap between the two clock readings.
        ASSERT_NEAR((LocalNow - FDateTime::UtcNow()).GetTotalHours(), Case.OffsetHours, 0.01);
        WriteMetadata("Created", "Created", 1, LocalNow - FTimespan::FromHours(1));
        // Created two days ago, so only its save can make this world the newest.
        WriteMetadata("Saved", "Saved", 2, LocalNow - FTimespan::FromDays(2));
        WriteSave("Saved", "GameSave", FDateTime::UtcNow() - Case.SaveAge);
        URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
        TArray<FRZ_WorldSaveData> Worlds;
        Lifecycle->GetAllWorldSaves(Worlds, true);
        const TArray<FString> Expected = Case.bSavedIsNewest ? TArray<FString>{TEXT("Saved"), TEXT("Created")}
                                                             : TArray<FString>{TEXT("Created"), TEXT("Saved")};
        EXPECT_EQ(Names(Worlds), Expected);
        FRZ_WorldSaveData Recent;
        // The result says whether the newest world has a save. In the second case "Created" is
        // newest and has none, so the answer is false although Recent is filled.
        EXPECT_EQ(Lifecycle->GetMostRecentSavedWorld(Recent), Case.bSavedIsNewest);
        EXPECT_EQ(Recent.WorldInfo.Name, Expected[0]);
        // A new world's file keeps its creation time as local time.
        ASSERT_EQ(Lifecycle->CreateNewWorld(TEXT("Made"), 3), ERZ_CreateWorldResult::Created);
        Lifecycle->MarkWorldCreationFinished(TEXT("Made"));
        Lifecycle = StartGameInstance();
        const FRZ_WorldInfo* Made = Lifecycle->GetMetaDataFiles().FindByPredicate([](const FRZ_WorldInfo& Info) { return Info.Name == TEXT("Made"); });
        ASSERT_NE(Made, nullptr);
        // Read back after a restart, so this is the time from the file. Stored as UTC, it would be
        // off by 9 or 5 hours, far beyond the 60 seconds allowed.
        EXPECT_LT(std::abs((Made->CreationTime - LocalNow).GetTotalSeconds()), 60.0);
    }
}

TEST_F(FWorldLifecycleFixture, DeletingAWorldRemovesItsFolderWithAllSaves)
{
    WriteMetadata("Doomed", "Doomed", 1, Base);
    WriteSave("Doomed", "GameSave", Base);
    WriteMetadata("Kept", "Kept", 2, Base);
    URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();

    Lifecycle->DeleteWorld(TEXT("DOOMED"));
    EXPECT_FALSE(fs::exists(SaveDir / "Doomed"));
    EXPECT_FALSE(Lifecycle->DoesMetadataExistOnDisk(TEXT("Doomed")));
    EXPECT_TRUE(Lifecycle->DoesMetadataExistOnDisk(TEXT("Kept")));
    EXPECT_TRUE(fs::exists(SaveDir / "Kept" / "World_Metadata.json"));

    // Unknown names, and names that are no single folder, delete nothing.
    const fs::path Outside = FTempSavedDirEnvironment::Root() / "Outside";
    WriteText(Outside / "Precious.txt", "keep me");
    const std::string OutsideText = Outside.string();
    // "." and "Kept/.." would resolve to the save-game directory itself, ".." to its parent, and
    // the absolute path to the folder of Precious.txt. The checks below look at each of those
    // places.
    for (const char* Name : {"Nobody", "", "..", ".", "a/b", "../Outside", "Kept/..", OutsideText.c_str()})
    {
        SCOPED_TRACE(Name);
        Lifecycle->DeleteWorld(FString(Name));
    }
    EXPECT_TRUE(fs::exists(Outside / "Precious.txt"));
    EXPECT_TRUE(fs::exists(SaveDir / "Kept" / "World_Metadata.json"));
    EXPECT_TRUE(fs::exists(SaveDir));
    EXPECT_EQ(Lifecycle->GetMetaDataFiles().Num(), 1);
}

TEST_F(FWorldLifecycleFixture, DeletingThroughALinkedFolderIsRefused)
{
    // "Linked"'s metadata lives in another folder; its own folder is a link to a folder outside the
    // save-game directory, and "Alias" links to another world's folder.
    const fs::path Outside = FTempSavedDirEnvironment::Root() / "Outside";
    WriteText(Outside / "Precious.txt", "keep me");
    WriteMetadata("Victim", "Victim", 2, Base);
    URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
    // Worlds known to this game instance whose folders are replaced by links meanwhile.
    ASSERT_EQ(Lifecycle->CreateNewWorld(TEXT("Linked"), 1), ERZ_CreateWorldResult::Created);
    ASSERT_EQ(Lifecycle->CreateNewWorld(TEXT("Alias"), 3), ERZ_CreateWorldResult::Created);
    // Done behind the subsystem's back: its list still holds both worlds, so DeleteWorld gets as
    // far as looking at the folders.
    fs::remove_all(SaveDir / "Linked");
    fs::remove_all(SaveDir / "Alias");
    fs::create_directory_symlink(Outside, SaveDir / "Linked");
    fs::create_directory_symlink(SaveDir / "Victim", SaveDir / "Alias");

    for (const TCHAR* Name : {TEXT("Linked"), TEXT("Alias")})
    {
        FLogCapture Capture;
        Lifecycle->DeleteWorld(Name);
        EXPECT_TRUE(Capture.Contains(LogWorldLifecycle.GetCategoryName(), ELogVerbosity::Warning, TEXT("Nothing was deleted.")));
        // "Linked" has no metadata file behind its folder any more, so true means that the
        // instance still remembers the world after the refusal.
        EXPECT_TRUE(Lifecycle->DoesMetadataExistOnDisk(Name));
    }
    EXPECT_TRUE(fs::exists(Outside / "Precious.txt"));
    // A deletion that followed the link would have emptied this folder through "Alias".
    EXPECT_TRUE(fs::exists(SaveDir / "Victim" / "World_Metadata.json"));
}

TEST_F(FWorldLifecycleFixture, ChosenSeedIsStoredForTheNextPlay)
{
    URZ_WorldLifecycleSubsystem* Lifecycle = StartGameInstance();
    FLogCapture Capture;
    // Without a current world there is nothing to store the seed in: the call answers false and
    // warns once.
    EXPECT_FALSE(Lifecycle->SetCurrentWorldSeed(5));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 1);

    Lifecycle->CreateNewWorldInfo(TEXT("Unseeded"), 0);
    Lifecycle->MarkWorldCreationFinished(TEXT("Unseeded"));
    EXPECT_TRUE(Lifecycle->SetCurrentWorldSeed(20417));
    EXPECT_EQ(Lifecycle->GetWorldInfo().Seed, 20417);
    // The seed is kept in the current world and in the list entry, and both have to change
    // together.
    EXPECT_EQ(Lifecycle->GetMetaDataFiles()[0].Seed, 20417);

    Lifecycle = StartGameInstance();
    ASSERT_EQ(Lifecycle->GetMetaDataFiles().Num(), 1);
    // The restart shows that the seed also reached the metadata file.
    EXPECT_EQ(Lifecycle->GetMetaDataFiles()[0].Seed, 20417);

    // Hosting from that world hands the stored seed to world creation.
    Lifecycle->SetWorldInfo(Lifecycle->GetMetaDataFiles()[0]);
    EXPECT_EQ(Lifecycle->GetWorldInfo().Seed, 20417);
    Lifecycle->InvalidateWorldInfo();
    EXPECT_FALSE(Lifecycle->HasValidWorldInfo());
    EXPECT_TRUE(Lifecycle->GetWorldInfo().Name.IsEmpty());
}

TEST(WorldLifecycle, GetAnswersNullWithoutAGameInstance)
{
    EXPECT_EQ(URZ_WorldLifecycleSubsystem::Get(nullptr), nullptr);
    FRZ_WorldInfo Info;
    EXPECT_FALSE(Info.IsValid());
    Info.Name = TEXT("Named");
    // A world is valid only with both a name and a creation time; a default time counts as not
    // set. The seed plays no part, as it is never set here.
    EXPECT_FALSE(Info.IsValid());
    Info.CreationTime = Base;
    EXPECT_TRUE(Info.IsValid());
}
