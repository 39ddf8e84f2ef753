/*
 * Tests the console command that writes the paths of the loaded assets to a collection file, both
 * in parts and as a whole. The functions for the base name, the text, the suffix filter and the
 * path list are called directly, while the writer and the command produce real files.
 * FTemporarySavedDir sends those files to a temporary folder and must therefore be set up before
 * anything is written. The command's outcome is read from its LogTarnwick messages, from which the
 * tests cut the path of the file.
 */
#include "CoreMinimal.h"
#include "Debug/TarnwickMemoryDebugCommands.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

using namespace TarnwickMemoryDebug;

namespace
{
// Points the saved-data folder at a fresh temporary folder for one test.
struct FTemporarySavedDir
{
    FTemporarySavedDir()
    {
        // A writable array is needed, because mkdtemp replaces the X characters in place with the
        // name it has chosen.
        char Template[] = "/tmp/tarnwick-collection-XXXXXX";
        Directory = mkdtemp(Template);
        // Read before the new folder is set; otherwise the destructor would restore the temporary
        // one.
        Previous = FPaths::ProjectSavedDir();
        FPaths::SetProjectSavedDir(FString(Directory + "/"));
    }
    // Puts the old folder back before deleting the temporary one. The overload with an error code
    // is used so that a failed removal does not throw out of a destructor.
    ~FTemporarySavedDir()
    {
        FPaths::SetProjectSavedDir(Previous);
        std::error_code Error;
        std::filesystem::remove_all(Directory, Error);
    }
    std::string SnapshotDir() const { return Directory + "/Profiling/AssetSnapshots"; }

    std::string Directory;
    FString Previous;
};

// Binary mode leaves the carriage returns as they are, which the format checks depend on. A file
// that cannot be opened yields an empty string, not an error.
std::string ReadBytes(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    std::stringstream Buffer;
    Buffer << File.rdbuf();
    return Buffer.str();
}
}

TEST(LoadedAssetsCollection, BaseNameHasTheTimeTheMapAndTheOptionalSuffix)
{
    const FString Boss(TEXT("Boss"));
    // Hour, minute and second are padded to two digits each, so 14, 5 and 9 become 140509. A null
    // suffix pointer adds nothing, not even an underscore.
    EXPECT_STREQ(*MakeCollectionBaseName(14, 5, 9, TEXT("Main"), nullptr), "_LoadedAssets_140509_Main");
    EXPECT_STREQ(*MakeCollectionBaseName(14, 5, 9, TEXT("Main"), &Boss), "_LoadedAssets_140509_Main_Boss");
    // With an empty map name the underscore in front of it stays.
    EXPECT_STREQ(*MakeCollectionBaseName(0, 0, 0, TEXT(""), nullptr), "_LoadedAssets_000000_");
}

TEST(LoadedAssetsCollection, TextHasTheHeaderThenOnePathPerLineAllEndedByCrLf)
{
    // The accented letter takes two bytes in UTF-8 but comes out as a single question mark, so the
    // replacement works by character and not by byte.
    const FString Text = MakeCollectionText({TEXT("/Game/A/B.B"), TEXT("/Game/Caf\xC3\xA9.Caf\xC3\xA9")}, TEXT("0123ABCD-0000-1111-2222-333344445555"));
    EXPECT_EQ(Text.ToStdString(), "FileVersion:2\r\nType:Static\r\nGuid:0123ABCD-0000-1111-2222-333344445555\r\n\r\n"
                                  "/Game/A/B.B\r\n/Game/Caf?.Caf?\r\n");
    // Without any paths the text is just the header, still closed by its blank line.
    EXPECT_EQ(MakeCollectionText({}, TEXT("G")).ToStdString(), "FileVersion:2\r\nType:Static\r\nGuid:G\r\n\r\n");
}

TEST(LoadedAssetsCollection, WriterPutsTheFileUnderTheProfilingFolderWithANewGuid)
{
    FTemporarySavedDir Saved;
    const FString Written = WriteCollection(TEXT("_LoadedAssets_140509_Main"), {TEXT("/Game/A.A"), TEXT("/Game/B.B")});
    const std::string Expected = Saved.SnapshotDir() + "/_LoadedAssets_140509_Main.collection";
    ASSERT_FALSE(Written.IsEmpty());
    // Compares the files themselves and not the spelling of the two paths, which may differ.
    EXPECT_TRUE(std::filesystem::equivalent(Written.ToStdString(), Expected));
    EXPECT_FALSE(FPaths::IsRelative(Written));

    const std::string Bytes = ReadBytes(Expected);
    // The whole file has to match: a GUID in upper-case hex digits grouped 8-4-4-4-12, a blank
    // line, then the paths in the order given.
    const std::regex Format("FileVersion:2\r\nType:Static\r\nGuid:[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\r\n\r\n"
                            "/Game/A\\.A\r\n/Game/B\\.B\r\n");
    EXPECT_TRUE(std::regex_match(Bytes, Format)) << Bytes;

    // A second and a third write of the same name (snapshots within one second) go to files of their
    // own, each with a GUID of its own; the first file stays as it was.
    const FString Second = WriteCollection(TEXT("_LoadedAssets_140509_Main"), {});
    const FString Third = WriteCollection(TEXT("_LoadedAssets_140509_Main"), {});
    EXPECT_EQ(std::filesystem::path(Second.ToStdString()).filename(), "_LoadedAssets_140509_Main_2.collection");
    EXPECT_EQ(std::filesystem::path(Third.ToStdString()).filename(), "_LoadedAssets_140509_Main_3.collection");
    // The later writes must not have touched the first file.
    EXPECT_EQ(ReadBytes(Expected), Bytes);
    const std::string SecondBytes = ReadBytes(Second.ToStdString());
    // The header without a GUID, plus the 36 characters of one: 32 digits and 4 hyphens. An empty
    // list adds nothing more.
    EXPECT_EQ(SecondBytes.size(), std::string("FileVersion:2\r\nType:Static\r\nGuid:\r\n\r\n").size() + 36);
    // The GUID starts at offset 33: 15 bytes for the version line and 13 for the type line, line
    // ends included, then 5 for "Guid:".
    EXPECT_NE(SecondBytes.substr(33, 36), Bytes.substr(33, 36));
}

TEST(LoadedAssetsCollection, WriterAnswersEmptyWhenTheFileCannotBeWritten)
{
    FTemporarySavedDir Saved;
    // A file where the snapshot folder should be.
    std::filesystem::create_directories(Saved.Directory + "/Profiling");
    // The stream is a temporary that closes at the end of this statement, so the blocking file is
    // in place before the writer runs.
    std::ofstream(Saved.SnapshotDir()) << "in the way";
    EXPECT_TRUE(WriteCollection(TEXT("_LoadedAssets_000000_"), {}).IsEmpty());
}

TEST(LoadedAssetsCollection, CommandWritesTheFileAndLogsWhereItWent)
{
    FTemporarySavedDir Saved;
    FLogCapture Capture;
    FStringOutputDevice Output;
    // No world is passed, so the map name is empty. That explains the double underscore in the
    // name checked below: one stands before the missing map, the other before the suffix.
    ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("TW.ObjListToCollection Boss"), Output, nullptr));

    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(FName("LogTarnwick"));
    ASSERT_EQ(Messages.Num(), 1);
    // Success is logged as a warning; a failed write is logged as an error.
    EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Warning);
    const std::string Message = Messages[0].Message.ToStdString();
    const std::string Prefix = "Wrote collection of loaded assets to ";
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // message begins with the prefix.
    ASSERT_EQ(Message.rfind(Prefix, 0), 0u) << Message;
    const std::string Path = Message.substr(Prefix.size());
    EXPECT_TRUE(std::regex_match(std::filesystem::path(Path).filename().string(),
                                 std::regex("_LoadedAssets_[0-9]{6}__Boss\\.collection")))
        << Path;
    EXPECT_TRUE(std::filesystem::exists(Path));
    EXPECT_EQ(std::filesystem::path(Path).parent_path(), std::filesystem::path(Saved.SnapshotDir()));
}

// A typed suffix keeps only its letters, digits, '_' and '-', at most 64 of them, so the file
// always lands directly in the snapshot folder, whatever was typed.
TEST(LoadedAssetsCollection, AHostileSuffixKeepsOnlyItsPlainCharactersAndStaysInTheFolder)
{
    FTemporarySavedDir Saved;
    // Well beyond the limit of 64, to show that the rest is cut off and the suffix is not refused.
    const std::string Long(200, 'x');
    struct FCase
    {
        std::string Typed;
        std::string Kept;
    };
    const FCase Cases[] = {
        {"Boss", "Boss"},
        {"../../../elsewhere/x", "elsewherex"},
        {"a/b", "ab"},
        {"a\\b", "ab"},
        {"Boss;Fight!", "BossFight"},
        {"Caf\xC3\xA9-2_b", "Caf-2_b"},
        {"..", ""},
        {Long, std::string(64, 'x')},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Typed);
        // Checks the filter by itself first. The rest of the loop then sends the same text through
        // the command, to show that the filter is applied there too.
        EXPECT_EQ(FilterSuffix(FString(Case.Typed.c_str())).ToStdString(), Case.Kept);
        // A new capture for each case, so that the single message found belongs to this case.
        FLogCapture Capture;
        FStringOutputDevice Output;
        ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(*(FString(TEXT("TW.ObjListToCollection ")) + FString(Case.Typed.c_str())), Output,
                                                                   nullptr));
        const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(FName("LogTarnwick"));
        ASSERT_EQ(Messages.Num(), 1);
        const std::string Path = Messages[0].Message.ToStdString().substr(std::string("Wrote collection of loaded assets to ").size());
        EXPECT_EQ(std::filesystem::path(Path).parent_path(), std::filesystem::path(Saved.SnapshotDir()));
        // Nothing of what was filtered out is left, and nothing was asked for when nothing is kept.
        const std::string Expected = Case.Kept.empty() ? "_LoadedAssets_[0-9]{6}_(_[0-9]+)?\\.collection"
                                                       : "_LoadedAssets_[0-9]{6}__" + Case.Kept + "(_[0-9]+)?\\.collection";
        // The optional number covers names that are already taken. "a/b" and "a\b" both become
        // "ab", so if both run within the same second the later file gets "_2".
        EXPECT_TRUE(std::regex_match(std::filesystem::path(Path).filename().string(), std::regex(Expected))) << Path;
    }
    EXPECT_FALSE(std::filesystem::exists(Saved.Directory + "/elsewhere"));
    int32 Files = 0;
    for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator(Saved.SnapshotDir())) ++Files;
    // One file for each of the eight cases, so cases that end up with the same suffix did not
    // overwrite one another.
    EXPECT_EQ(Files, 8);
}

// A snapshot that cannot be written is an error, not a file that was "written" to nowhere.
TEST(LoadedAssetsCollection, ACollectionThatCannotBeWrittenIsLoggedAsAnError)
{
    FTemporarySavedDir Saved;
    std::filesystem::create_directories(Saved.Directory + "/Profiling");
    std::ofstream(Saved.SnapshotDir()) << "in the way";
    FLogCapture Capture;
    FStringOutputDevice Output;
    // The console still reports the line as handled; the failed write shows only in the log.
    ASSERT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("TW.ObjListToCollection Boss"), Output, nullptr));
    EXPECT_TRUE(Capture.Contains(FName("LogTarnwick"), ELogVerbosity::Error, TEXT("Could not write the collection of loaded assets")));
    EXPECT_FALSE(Capture.Contains(TEXT("Wrote collection of loaded assets")));
}

TEST(LoadedAssetsCollection, TheFileIsNamedAfterTheCommandsWorld)
{
    FTemporarySavedDir Saved;
    // The world's name is what should appear as the map part of the file name.
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName("Main"));
    ASSERT_NE(World, nullptr);
    FLogCapture Capture;
    FStringOutputDevice Output;
    IConsoleManager::Get().ProcessUserConsoleInput(TEXT("TW.ObjListToCollection"), Output, World);
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(FName("LogTarnwick"));
    ASSERT_EQ(Messages.Num(), 1);
    const std::string Path = Messages[0].Message.ToStdString().substr(std::string("Wrote collection of loaded assets to ").size());
    // No suffix was typed, so the name ends right after the map without a further underscore.
    EXPECT_TRUE(std::regex_match(std::filesystem::path(Path).filename().string(), std::regex("_LoadedAssets_[0-9]{6}_Main\\.collection")))
        << Path;
    World->DestroyWorld(false);
}

TEST(LoadedAssetsCollection, ListsAssetsAndBlueprintClassesByTheirAssetPathsSorted)
{
    UPackage* RockPackage = CreatePackage(TEXT("/Game/Tests/Rock"));
    UObject* Rock = NewObject<UObject>(RockPackage, FName("Rock"), RF_Public);
    // Holds the Apple asset, whatever the variable's name suggests. It is created after Rock, so
    // creation order differs from the sorted order.
    UPackage* TreePackage = CreatePackage(TEXT("/Game/Tests/Apple"));
    UObject* Apple = NewObject<UObject>(TreePackage, FName("Apple"), RF_Public);
    UClass* Generated = NewObject<UClass>(TreePackage, FName("Apple_C"), RF_Public);
    // This flag marks the hand-made class as one generated from a blueprint. Its name is the
    // blueprint's name with "_C" added.
    Generated->ClassFlags = Generated->ClassFlags | CLASS_CompiledFromBlueprint;
    // Not assets: a private object, a sub-object and a transient object.
    UObject* Hidden = NewObject<UObject>(RockPackage, FName("Hidden"));
    // Public, but its outer is Rock and not a package, which gives it the path
    // "/Game/Tests/Rock.Rock:Part".
    UObject* Sub = NewObject<UObject>(Rock, FName("Part"), RF_Public);
    UObject* Scratch = NewObject<UObject>(GetTransientPackage(), FName("Scratch"), RF_Public);

    // The list covers everything loaded in the process, including what other tests left behind.
    // That is why the checks count single paths and not the total.
    const TArray<FString> Paths = GatherLoadedAssetPaths();
    auto Count = [&](const char* Path) {
        int32 N = 0;
        for (const FString& Each : Paths) N += Each.Equals(FString(Path), ESearchCase::CaseSensitive) ? 1 : 0;
        return N;
    };
    EXPECT_EQ(Count("/Game/Tests/Rock.Rock"), 1);
    // The blueprint class names its blueprint: listed under the blueprint's path, duplicates kept.
    EXPECT_EQ(Count("/Game/Tests/Apple.Apple"), 2);
    EXPECT_EQ(Count("/Game/Tests/Apple.Apple_C"), 0);
    EXPECT_EQ(Count("/Game/Tests/Rock.Hidden"), 0);
    EXPECT_EQ(Count("/Game/Tests/Rock.Rock:Part"), 0);
    for (const FString& Path : Paths)
    {
        EXPECT_FALSE(Path.Contains(TEXT("Scratch"))) << *Path;
    }
    for (int32 Index = 1; Index < Paths.Num(); ++Index)
    {
        // Only a step downwards fails. Equal neighbours are allowed, as the Apple path is listed
        // twice.
        EXPECT_FALSE(Paths[Index] < Paths[Index - 1]) << *Paths[Index - 1] << " before " << *Paths[Index];
    }

    // The objects were never rooted and are only marked here; a later garbage collection frees
    // them. The cast gives all list elements the one type that the loop needs.
    for (UObject* Object : {Sub, Hidden, Scratch, static_cast<UObject*>(Generated), Apple, Rock})
    {
        Object->MarkAsGarbage();
    }
}
