/*
 * Exercises the file side of saving: where saves go, how slots are named and shown, deletion,
 * copying between save folders and automatic saves. Tests that need save objects or files of their
 * own use FSaveFilesTest, whose Base name keeps one test's files apart from the next one's under
 * the same save directory. They plant files with WriteFile, often at the paths a save object
 * reports, make one call, then compare the disk, the captured log and the operation result. The
 * auto-save tests must run FinishWrites before they look, because it drains the thread pool and
 * the game-thread tasks.
 */
#include "Async/TaskGraphInterfaces.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveFileWriter.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveUtilities.h"
#include "SaveTestSupport.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace SaveTestSupport;

// The class automatic saves use in these tests: it writes its actors.
class USaveFilesTestAutoSave : public URZ_SaveLoadObject
{
    // Overrides nothing: being a class other than URZ_SaveLoadObject is what lets an automatic
    // save accept it where the base class is refused.
    DECLARE_CLASS(USaveFilesTestAutoSave, URZ_SaveLoadObject)
};
IMPLEMENT_CLASS(USaveFilesTestAutoSave);

namespace
{
// Asked anew at each use rather than kept in a constant, because the directory follows the
// project's saved-data folder, which a test can change.
FString SaveDir()
{
    return URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory();
}

// The default text is an empty JSON object, enough for tests that only look at whether a file is
// there. A failed ASSERT leaves only this helper, not the calling test, which then goes on without
// the file.
void WriteFile(const FString& Path, const FString& Text = TEXT("{}"))
{
    IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true);
    ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *Path));
}

// True for a file or a folder, so a false answer after a deletion rules out both.
bool Exists(const FString& Path)
{
    return IFileManager::Get().FileExists(*Path) || IFileManager::Get().DirectoryExists(*Path);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. An unreadable file
// is reported here and then gives whatever text was loaded, normally none, so the caller's
// comparison fails too.
FString ReadText(const FString& Path)
{
    FString Text;
    EXPECT_TRUE(FFileHelper::LoadFileToString(Text, *Path));
    return Text;
}

// The order matters: work in the pool may queue game-thread tasks, and running those first would
// leave the late ones pending. It is a single pass, so pool work started by a game-thread task is
// not waited for.
void FinishWrites()
{
    GThreadPool->WaitForIdle();
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
}
}

TEST(SaveFiles, TheSaveDirectoryIsUnderTheSavedDataFolderInUseAndStaysWhileItDoes)
{
    // The saved-data folder is shared by the whole process and has to be put back. The checks in
    // between are EXPECT, which do not leave the function, so the last line is reached even when
    // one fails.
    const FString Previous = FPaths::ProjectSavedDir();
    FPaths::SetProjectSavedDir(TEXT("/tmp/tw-save-root-a/"));
    const FString First = URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory();
    // The folder is set with a trailing slash; the result joins it with a single slash and ends
    // without one.
    EXPECT_EQ(First, FString(TEXT("/tmp/tw-save-root-a/SaveGames")));
    EXPECT_EQ(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), First);
    // A folder set anew (the next test's) is followed: no save of one goes into the other's.
    FPaths::SetProjectSavedDir(TEXT("/tmp/tw-save-root-b/"));
    EXPECT_EQ(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), FString(TEXT("/tmp/tw-save-root-b/SaveGames")));
    FPaths::SetProjectSavedDir(Previous);
}

TEST(SaveFiles, AgesReadInTheLargestWholeUnit)
{
    const FDateTime Now(2025, 3, 14, 9, 30, 12);
    struct FRow
    {
        double SecondsAgo;
        const TCHAR* Expected;
    };
    // Rows sit on both sides of the unit limits, and fractions are cut, not rounded: 119 s is 1.98
    // minutes and reads 1m. 364 days is 12.13 months of 30 days and reads 12mo, since years begin
    // at 365 days. 0.4 s and the negative row are held at the least value, 1s.
    const FRow Rows[] = {
        {0.4, TEXT("1s ago")},          {59.0, TEXT("59s ago")},         {119.0, TEXT("1m ago")},
        {300.0, TEXT("5m ago")},        {3599.0, TEXT("59m ago")},       {3600.0, TEXT("1h ago")},
        {86399.0, TEXT("23h ago")},     {86400.0, TEXT("1d ago")},       {30.0 * 86400.0, TEXT("1mo ago")},
        {364.0 * 86400.0, TEXT("12mo ago")}, {365.0 * 86400.0, TEXT("1y ago")}, {-50.0, TEXT("1s ago")},
    };
    for (const FRow& Row : Rows)
    {
        // A negative row puts the modification time after Now, as happens when a clock is set
        // back.
        const FDateTime Modified = Now - FTimespan::FromSeconds(Row.SecondsAgo);
        EXPECT_EQ(URZ_SaveBlueprintFunctionLibrary::FormatSaveAge(Modified, Now).ToString(), Row.Expected) << Row.SecondsAgo;
    }
    FRZ_SaveFileInfo Recent;
    // This variant reads the clock itself, so the time is given in UTC. As fractions are cut, 300
    // s leaves nearly a minute of slack before the answer would turn into 6m.
    Recent.LastModified = FDateTime::UtcNow() - FTimespan::FromSeconds(300.0);
    EXPECT_EQ(URZ_SaveBlueprintFunctionLibrary::GetFormattedDateTime(Recent).ToString(), TEXT("5m ago"));
}

TEST(SaveFiles, SizesReadInPowersOf1024WithOneFractionalDigit)
{
    struct FRow
    {
        int64 Size;
        const TCHAR* Expected;
    };
    // 1536 / 1024 gives 1.5. 3 MiB plus a quarter is 3.25, exactly between two tenths, and must
    // read 3.2, so a half is not rounded up. A whole number drops its fraction, as in 5 GiB. The
    // ll suffix keeps that product in 64 bits; it would overflow a 32-bit int.
    const FRow Rows[] = {
        {0, TEXT("0 B")},
        {512, TEXT("512 B")},
        {1536, TEXT("1.5 KiB")},
        {1024 * 1024 * 3 + 1024 * 1024 / 4, TEXT("3.2 MiB")},
        {5ll * 1024 * 1024 * 1024, TEXT("5 GiB")},
    };
    for (const FRow& Row : Rows)
    {
        FRZ_SaveFileInfo Info;
        Info.Size = Row.Size;
        EXPECT_EQ(URZ_SaveBlueprintFunctionLibrary::GetFormattedFileSize(Info).ToString(), Row.Expected) << Row.Size;
    }
}

TEST(SaveFiles, AutoSaveSlotsAreNamedAfterTheLocalTime)
{
    // Year first and zero-padded fields (09 for nine o'clock) make names sort by time. The name
    // resolves to seconds, so two times within the same second give the same slot. It has no colon
    // or slash and passes the path component check of the next test.
    EXPECT_EQ(URZ_SaveBlueprintFunctionLibrary::MakeAutoSaveSlotName(FDateTime(2025, 3, 14, 9, 30, 12)), TEXT("AutoSave_20250314-093012"));
}

TEST(SaveFiles, PathComponentsMustBeOneSafeName)
{
    struct FRow
    {
        FString Name;
        bool bSafe;
    };
    // The length limit is tested on both sides: a name of exactly MaxPathComponentLength passes
    // and one character more is refused. Backslash and colon are refused on every platform, also
    // where the file system would take them as plain characters.
    const FRow Rows[] = {
        {TEXT("World 1"), true},    {TEXT("AutoSave_20250314-093012"), true}, {FString::ChrN(RZ_SaveUtilities::MaxPathComponentLength, 'a'), true},
        {TEXT(""), false},          {TEXT("."), false},                       {TEXT(".."), false},
        {TEXT("../up"), false},     {TEXT("a/b"), false},                     {TEXT("a\\b"), false},
        {TEXT("/etc"), false},      {TEXT("C:"), false},                      {TEXT("tab\there"), false},
        {FString::ChrN(RZ_SaveUtilities::MaxPathComponentLength + 1, 'a'), false},
    };
    for (const FRow& Row : Rows)
    {
        // The message shows only the first 20 characters, which keeps the rows of maximum length
        // readable.
        EXPECT_EQ(RZ_SaveUtilities::IsSafePathComponent(Row.Name), Row.bSafe) << *Row.Name.Left(20);
    }
}

// Gives a test the engine and world of FSaveEngineTest, a name of its own for its files and a
// short way to make save objects.
class FSaveFilesTest : public FSaveEngineTest
{
protected:
    void SetUp() override
    {
        FSaveEngineTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        ++Counter;
        Base = FString::Printf(TEXT("Files%d"), Counter);
    }
    // Each call makes a new object, even for a slot and folder already used, so two objects can
    // stand for the same files. With an empty Folder the location follows from the slot and the
    // parent.
    URZ_SaveLoadObject* Make(const FString& Slot, URZ_SaveLoadObject* Parent = nullptr, const FString& Folder = FString())
    {
        URZ_SaveLoadObject* Save = NewObject<URZ_SaveLoadObject>(Subsystem);
        Save->Initialize(GetWorld(), Slot, Parent, Folder);
        return Save;
    }
    // Static because gtest builds a new fixture object for each test; a plain member would give
    // every test the name Files1.
    static inline int32 Counter = 0;
    FString Base;
};

TEST_F(FSaveFilesTest, AnOccupiedSlotIsItsOwnFileInItsOwnFolder)
{
    WriteFile(SaveDir() / Base / (Base + TEXT(".json")));
    // A file with the right name but directly in the save directory does not occupy a slot: the
    // slot's file has to lie in a folder of the same name.
    WriteFile(SaveDir() / (Base + TEXT("Loose.json")));
    EXPECT_TRUE(URZ_SaveBlueprintFunctionLibrary::IsSlotOccupied(Base));
    EXPECT_FALSE(URZ_SaveBlueprintFunctionLibrary::IsSlotOccupied(Base + TEXT("Loose")));
    // Names that are not a single path component are answered with false instead of being
    // resolved. The wrapping in FString is needed because a braced list in a range-for must have
    // one element type.
    for (const FString& Bad : {FString(), FString(TEXT("..")), TEXT("../") + Base, Base + TEXT("/") + Base, SaveDir() / Base,
                               FString::ChrN(300, 'q')})
    {
        EXPECT_FALSE(URZ_SaveBlueprintFunctionLibrary::IsSlotOccupied(Bad)) << *Bad.Left(40);
    }
}

TEST_F(FSaveFilesTest, DeletingRemovesTheFolderThatHoldsThePath)
{
    const FString World = SaveDir() / Base;
    WriteFile(World / TEXT("S/S.json"));
    WriteFile(World / TEXT("S/Sub/Child.json"));
    WriteFile(World / TEXT("T/T.json"));
    // The path names a file, but the unit removed is its folder, with the nested Sub folder in it.
    // The neighbour T has to stay.
    URZ_SaveBlueprintFunctionLibrary::DeleteSave(World / TEXT("S/S.json"));
    EXPECT_FALSE(Exists(World / TEXT("S")));
    EXPECT_TRUE(Exists(World / TEXT("T/T.json")));
    // A path without a file name: the folder that holds it.
    URZ_SaveBlueprintFunctionLibrary::DeleteSave(World / TEXT("T"));
    // The last component is cut off as if it were a file name, so a path ending in T stands for
    // the world folder: the whole world goes, not just T.
    EXPECT_FALSE(Exists(World));

    FLogCapture Capture;
    URZ_SaveBlueprintFunctionLibrary::DeleteSave(World / TEXT("Gone/Gone.json"));
    // A folder that is already gone gives a warning that names the folder, not the file passed in.
    EXPECT_TRUE(Capture.Contains(TEXT("DeleteSave: Directory '") + World / TEXT("Gone") + TEXT("' does not exist."), ELogVerbosity::Warning));
}

TEST_F(FSaveFilesTest, DeletingNeverLeavesTheSaveDirectoryNorRemovesIt)
{
    // Something beside the save directory that a bad path would reach.
    const FString Outside = FPaths::GetPath(SaveDir()) / (Base + TEXT("Outside"));
    WriteFile(Outside / TEXT("Keep/Keep.json"));
    WriteFile(SaveDir() / Base / TEXT("Keep/Keep.json"));
    const FString Paths[] = {
        SaveDir() / TEXT("Top.json"),                                    // the directory itself
        SaveDir(),                                                       // its parent folder
        SaveDir() / TEXT("../") + Base + TEXT("Outside/Keep/Keep.json"), // climbs out
        Outside / TEXT("Keep/Keep.json"),                                // an absolute path elsewhere
        SaveDir() / Base / TEXT("..") / TEXT("x.json"),                  // resolves to the directory itself
        TEXT("Keep.json"),                                               // no folder at all
        FString(),
    };
    FLogCapture Capture;
    for (const FString& Path : Paths)
    {
        URZ_SaveBlueprintFunctionLibrary::DeleteSave(Path);
    }
    EXPECT_TRUE(Exists(SaveDir() / Base / TEXT("Keep/Keep.json")));
    EXPECT_TRUE(Exists(Outside / TEXT("Keep/Keep.json")));
    // One refusal for each of the seven paths. The count matters because a path that merely led
    // nowhere would also leave both files alone while getting a different message. It has to
    // change along with the list.
    EXPECT_EQ(Capture.Count(TEXT("DeleteSave: Refusing to delete")), 7);
    // Removed directly through the file manager, since DeleteSave refuses anything outside the
    // save directory.
    IFileManager::Get().DeleteDirectory(*Outside, false, true);

    // A path with relative steps that stays inside is accepted.
    URZ_SaveBlueprintFunctionLibrary::DeleteSave(SaveDir() / Base / TEXT("Other/../Keep/Keep.json"));
    // Nothing created the folder Other, so the steps have to be resolved in the path text:
    // Other/../Keep becomes Keep.
    EXPECT_FALSE(Exists(SaveDir() / Base / TEXT("Keep")));
}

TEST_F(FSaveFilesTest, ASaveObjectDeletesItsFolderWithTheFoldersOfItsChildren)
{
    URZ_SaveLoadObject* Parent = Make(Base);
    // Made with a parent and no folder, so its file lies inside the parent's folder and goes with
    // it.
    URZ_SaveLoadObject* Child = Make(TEXT("Child"), Parent);
    WriteFile(Parent->GetSaveFilePath());
    WriteFile(Child->GetSaveFilePath());
    Parent->DeleteSaveFileFromDisk();
    EXPECT_FALSE(Exists(Parent->GetSaveFolderPath()));
    EXPECT_FALSE(Parent->ExistsOnDisk());
    // Nothing was called on the child, so its answer has to come from the disk and not from
    // remembered state.
    EXPECT_FALSE(Child->ExistsOnDisk());
}

TEST_F(FSaveFilesTest, CopyingCarriesTheSupportingFilesButNotTheSourcesOwnFile)
{
    URZ_SaveLoadObject* Source = Make(TEXT("Running"), nullptr, Base / TEXT("Source"));
    URZ_SaveLoadObject* Destination = Make(TEXT("World"), nullptr, Base / TEXT("Destination"));
    WriteFile(Source->GetSaveFilePath(), TEXT("{\"Main\":1}"));
    WriteFile(Source->GetSaveFolderPath() / TEXT("Level/Level.json"), TEXT("{\"Level\":1}"));
    WriteFile(Source->GetSaveFolderPath() / TEXT("ServerPlayerData/P1.json"), TEXT("{\"P1\":1}"));
    WriteFile(Source->GetSaveFolderPath() / TEXT("notes.txt"), TEXT("not a save"));
    // The destination already has this file, so the two copies below show what the last argument
    // decides: false keeps it, true replaces it.
    WriteFile(Destination->GetSaveFolderPath() / TEXT("Level/Level.json"), TEXT("{\"Kept\":1}"));

    RZ_SaveUtilities::CopySaveGame(Source, Destination, false);
    const FString To = Destination->GetSaveFolderPath();
    EXPECT_EQ(ReadText(To / TEXT("Level/Level.json")), TEXT("{\"Kept\":1}"));
    EXPECT_EQ(ReadText(To / TEXT("ServerPlayerData/P1.json")), TEXT("{\"P1\":1}"));
    // The source's main file, named after its slot, stays behind: the destination has a main file
    // of its own, named World.
    EXPECT_FALSE(Exists(To / TEXT("Running.json")));
    EXPECT_FALSE(Exists(To / TEXT("notes.txt")));
    EXPECT_TRUE(Destination->GetOperationResult().bSuccess);

    RZ_SaveUtilities::CopySaveGame(Source, Destination, true);
    EXPECT_EQ(ReadText(To / TEXT("Level/Level.json")), TEXT("{\"Level\":1}"));

    // Into itself: nothing happens.
    RZ_SaveUtilities::CopySaveGame(Source, Source, true);
    // Copying with replacement on would read and write the same files, so the source must come out
    // unchanged.
    EXPECT_EQ(ReadText(Source->GetSaveFilePath()), TEXT("{\"Main\":1}"));

    // A missing source only warns.
    FLogCapture Capture;
    URZ_SaveLoadObject* Missing = Make(TEXT("Nothing"), nullptr, Base / TEXT("Nothing"));
    RZ_SaveUtilities::CopySaveGame(Missing, Destination, true);
    EXPECT_TRUE(Capture.Contains(TEXT("CopySaveGame: Source path does not exist: ") + Missing->GetSaveFolderPath(), ELogVerbosity::Warning));
    // A missing source does not count as a failure of the destination; only the log tells that
    // nothing was copied.
    EXPECT_TRUE(Destination->GetOperationResult().bSuccess);
}

TEST_F(FSaveFilesTest, ACopyStoppedBeforeItEndsLeavesTheDestinationsFileWhole)
{
    // A process killed while a save takes over the current save's files must not leave half a
    // player file where the destination's own was.
    URZ_SaveLoadObject* Source = Make(TEXT("Running"), nullptr, Base / TEXT("Source"));
    URZ_SaveLoadObject* Destination = Make(TEXT("World"), nullptr, Base / TEXT("Destination"));
    WriteFile(Source->GetSaveFolderPath() / TEXT("ServerPlayerData/P1.json"), TEXT("{\"New\":1}"));
    WriteFile(Destination->GetSaveFolderPath() / TEXT("ServerPlayerData/P1.json"), TEXT("{\"Previous\":1}"));
    // The switch is set for all writes, not for one object, so it is turned off straight after the
    // copy and before any check. With it on, the new content is written but never renamed over the
    // target.
    RZ_SaveFileWriter::SetFailBeforeRenameForTesting(true);
    RZ_SaveUtilities::CopySaveGame(Source, Destination, true);
    RZ_SaveFileWriter::SetFailBeforeRenameForTesting(false);
    const FString Target = Destination->GetSaveFolderPath() / TEXT("ServerPlayerData/P1.json");
    EXPECT_EQ(ReadText(Target), TEXT("{\"Previous\":1}"));
    EXPECT_FALSE(Destination->GetOperationResult().bSuccess);
    TArray<FString> Left;
    // The unfinished temporary file would lie beside the target, and the failed copy has to clean
    // it up.
    IFileManager::Get().FindFiles(Left, *(FPaths::GetPath(Target) / TEXT("*.tmp")), true, false);
    EXPECT_TRUE(Left.IsEmpty());

    // Done to the end, the copy replaces the file and keeps the one it replaced as the backup.
    RZ_SaveUtilities::CopySaveGame(Source, Make(TEXT("World"), nullptr, Base / TEXT("Destination")), true);
    EXPECT_EQ(ReadText(Target), TEXT("{\"New\":1}"));
    EXPECT_EQ(ReadText(Target + TEXT(".bak")), TEXT("{\"Previous\":1}"));
}

TEST_F(FSaveFilesTest, TheLatestSaveIsTheNewestAndAnEmptyFolderLeavesTheSlotAsItWas)
{
    WriteFile(SaveDir() / Base / TEXT("Old/Old.json"));
    WriteFile(SaveDir() / Base / TEXT("New/New.json"));
    // Both files are written within moments of each other, so their times are set by hand to make
    // the order certain.
    IFileManager::Get().SetTimeStamp(*(SaveDir() / Base / TEXT("Old/Old.json")), FDateTime(2020, 1, 1));
    IFileManager::Get().SetTimeStamp(*(SaveDir() / Base / TEXT("New/New.json")), FDateTime(2024, 1, 1));
    FRZ_SaveFileInfo Latest;
    URZ_SaveBlueprintFunctionLibrary::GetLatestModifiedSaveFile(SaveDir() / Base, Latest);
    EXPECT_EQ(Latest.Name, TEXT("New"));

    // The out parameter starts with a known name, which shows that it is left untouched when
    // nothing is found. No folder Empty is created, so this is the case of a folder that is
    // missing.
    FRZ_SaveFileInfo Kept;
    Kept.Name = TEXT("Before");
    URZ_SaveBlueprintFunctionLibrary::GetLatestModifiedSaveFile(SaveDir() / Base / TEXT("Empty"), Kept);
    EXPECT_EQ(Kept.Name, TEXT("Before"));
}

TEST_F(FSaveFilesTest, AnAutoSaveWithoutAConfiguredClassFailsAndWritesNothing)
{
    // The settings are the class default object, shared by everything in the process, so the
    // configured class is remembered here and restored on the last line.
    URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
    const TSoftClassPtr<URZ_SaveLoadObject> Configured = Settings->AutoSaveObjectClass;
    Settings->AutoSaveObjectClass = TSoftClassPtr<URZ_SaveLoadObject>();

    FLogCapture Capture;
    URZ_SaveBlueprintFunctionLibrary::RequestAutoSave(GetWorld(), Base);
    // Needed for the negative case as well: a write queued by mistake would otherwise land only
    // after the check.
    FinishWrites();
    EXPECT_TRUE(Capture.Contains(TEXT("RequestAutoSave: No auto-save class is configured; nothing was saved."), ELogVerbosity::Error));
    EXPECT_FALSE(URZ_SaveBlueprintFunctionLibrary::IsSlotOccupied(Base));

    // With a class the save is written into the named slot.
    Settings->AutoSaveObjectClass = USaveFilesTestAutoSave::StaticClass();
    // Drops the messages of the first request, so that the next check sees only the second.
    Capture.Clear();
    URZ_SaveBlueprintFunctionLibrary::RequestAutoSave(GetWorld(), Base);
    FinishWrites();
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("RequestAutoSave: Auto-saved game to slot '%s' with SaveLoadObject class 'SaveFilesTestAutoSave'."),
                                                 *Base),
                                 ELogVerbosity::Log));
    EXPECT_TRUE(URZ_SaveBlueprintFunctionLibrary::IsSlotOccupied(Base));
    Settings->AutoSaveObjectClass = Configured;
}

TEST_F(FSaveFilesTest, AnAutoSaveWithTheBaseSaveClassFailsAndWritesNothing)
{
    // The base class writes no objects: its file would be an empty save reported as a success.
    URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
    const TSoftClassPtr<URZ_SaveLoadObject> Configured = Settings->AutoSaveObjectClass;
    Settings->AutoSaveObjectClass = URZ_SaveLoadObject::StaticClass();
    FLogCapture Capture;
    URZ_SaveBlueprintFunctionLibrary::RequestAutoSave(GetWorld(), Base);
    FinishWrites();
    // Restored before the checks, as soon as the request has run to its end.
    Settings->AutoSaveObjectClass = Configured;
    EXPECT_TRUE(Capture.Contains(TEXT("RequestAutoSave: The auto-save class 'RZ_SaveLoadObject' saves no objects; nothing was saved."),
                                 ELogVerbosity::Error));
    // An error alone is not enough; the success message must be absent too.
    EXPECT_FALSE(Capture.Contains(TEXT("Auto-saved game"), ELogVerbosity::Log));
    EXPECT_FALSE(URZ_SaveBlueprintFunctionLibrary::IsSlotOccupied(Base));
}

TEST_F(FSaveFilesTest, CopyingNeverWritesThroughALinkInTheDestination)
{
    namespace fs = std::filesystem;
    URZ_SaveLoadObject* Source = Make(TEXT("Running"), nullptr, Base / TEXT("Source"));
    URZ_SaveLoadObject* Destination = Make(TEXT("World"), nullptr, Base / TEXT("Destination"));
    WriteFile(Source->GetSaveFilePath(), TEXT("{\"Main\":1}"));
    WriteFile(Source->GetSaveFolderPath() / TEXT("Level/Level.json"), TEXT("{\"Level\":1}"));
    WriteFile(Source->GetSaveFolderPath() / TEXT("Other/Other.json"), TEXT("{\"Other\":1}"));
    const fs::path Outside = fs::path(std::string(*SaveDir())).parent_path() / (std::string(*Base) + "Outside");
    fs::create_directories(Outside);
    const fs::path To(std::string(*Destination->GetSaveFolderPath()));
    // Makes the destination folder as well, which must exist before links can be created in it.
    fs::create_directories(To / "Other");
    // A folder of the destination, and a file of it, that lead out of the save directory.
    fs::create_symlink(Outside, To / "Level");
    // The target of this link does not exist. Writing through it would create Other.json in the
    // outside folder, so the one emptiness check below covers both links.
    fs::create_symlink(Outside / "Other.json", To / "Other" / "Other.json");

    // Replacement is on, so entries that already exist cannot be the reason why nothing was
    // written.
    RZ_SaveUtilities::CopySaveGame(Source, Destination, true);
    EXPECT_FALSE(Destination->GetOperationResult().bSuccess);
    EXPECT_TRUE(fs::is_empty(Outside));
    fs::remove_all(Outside);
}
