/*
 * Runs the file manager against real files and folders and pins down its answers for ordinary,
 * missing and unsuitable paths. The fixture gives each test a new temporary folder, which is
 * filled through WriteBytes so that the setup does not depend on the calls under test. Several
 * checks look at the disk by other means, with stat or ReadBytes, so that an error shared by a
 * setter and its getter cannot hide. Much of the detail concerns flags that decide whether a
 * missing source, an existing target or a read-only file counts as failure.
 */
#include "HAL/FileManager.h"

#include "Logging/LogCapture.h"
#include "Misc/Paths.h"
#include "PlatformTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>

namespace
{
// The test framework builds a new fixture object for each test, so Temp is never shared between
// them.
class FileManagerTest : public ::testing::Test
{
protected:
    IFileManager& Files = IFileManager::Get();
    FTempFolder Temp;

    // Directory listings come back in no promised order, so results are sorted before they are
    // compared. The array is taken by value, which leaves the caller's list as it was.
    TArray<FString> Sorted(TArray<FString> Names)
    {
        Names.Sort([](const FString& A, const FString& B) { return A.Compare(B, ESearchCase::CaseSensitive) < 0; });
        return Names;
    }
};

TEST_F(FileManagerTest, FoldersFilesAndSizes)
{
    EXPECT_FALSE(Files.MakeDirectory(*(Temp / "a/b/c"))) << "the parent chain is missing";
    EXPECT_TRUE(Files.MakeDirectory(*(Temp / "a/b/c"), true));
    EXPECT_TRUE(Files.MakeDirectory(*(Temp / "a/b/c"), true)) << "an existing folder is fine";
    EXPECT_TRUE(Files.DirectoryExists(*(Temp / "a/b")));
    EXPECT_FALSE(Files.FileExists(*(Temp / "a/b")));

    Temp.WriteBytes("a/file.bin", std::string(1536, 'x'));
    EXPECT_TRUE(Files.FileExists(*(Temp / "a/file.bin")));
    // On a POSIX system a backslash is an ordinary character in a file name, so this succeeds only
    // if the path is converted first.
    EXPECT_TRUE(Files.FileExists(*(Temp / "a\\file.bin"))) << "backslashes are separators";
    EXPECT_FALSE(Files.DirectoryExists(*(Temp / "a/file.bin")));
    EXPECT_EQ(Files.FileSize(*(Temp / "a/file.bin")), 1536);
    EXPECT_EQ(Files.FileSize(*(Temp / "a/missing.bin")), -1);
    EXPECT_EQ(Files.FileSize(*(Temp / "a")), -1) << "folders have no file size";
    Temp.WriteBytes("empty", "");
    // An empty file gives 0 while a missing one gives -1, so callers can tell the two apart.
    EXPECT_EQ(Files.FileSize(*(Temp / "empty")), 0);
}

TEST_F(FileManagerTest, TimeStampsAreUtcTicks)
{
    Temp.WriteBytes("save.json", "{}");
    // 2025-03-14 09:30:12.5 UTC: 1741944612.5 s after the Unix epoch.
    const int64 Ticks = 621355968000000000LL + 1741944612LL * 10000000LL + 5000000LL;
    // A tick is 100 ns, counted from the start of year 1. The first term of the sum moves the Unix
    // epoch onto that scale, and the last, 5000000 ticks, is the half second.
    ASSERT_TRUE(Files.SetTimeStamp(*(Temp / "save.json"), FDateTime(Ticks)));
    EXPECT_EQ(Files.GetTimeStamp(*(Temp / "save.json")).GetTicks(), Ticks);
    struct stat Info{};
    // Asks the system directly. If setting and getting were wrong by the same offset, the check
    // above would still pass but this one would not. The 5000000 ticks must appear as 500000000
    // ns.
    ASSERT_EQ(::stat(*(Temp / "save.json"), &Info), 0);
    EXPECT_EQ(Info.st_mtim.tv_sec, 1741944612) << "the file system holds the same moment";
    EXPECT_EQ(Info.st_mtim.tv_nsec, 500000000);

    const FFileStatData Stat = Files.GetStatData(*(Temp / "save.json"));
    EXPECT_TRUE(Stat.bIsValid);
    EXPECT_FALSE(Stat.bIsDirectory);
    EXPECT_EQ(Stat.FileSize, 2);
    EXPECT_EQ(Stat.ModificationTime.GetTicks(), Ticks);

    // A missing file has no separate error result here; the minimum date stands for it.
    EXPECT_EQ(Files.GetTimeStamp(*(Temp / "missing.json")).GetTicks(), FDateTime::MinValue().GetTicks());
    EXPECT_FALSE(Files.GetStatData(*(Temp / "missing.json")).bIsValid);
    EXPECT_FALSE(Files.SetTimeStamp(*(Temp / "missing.json"), FDateTime(Ticks)));
    const FFileStatData DirStat = Files.GetStatData(*Temp.Get());
    EXPECT_TRUE(DirStat.bIsValid && DirStat.bIsDirectory);
    EXPECT_EQ(DirStat.FileSize, -1);
}

TEST_F(FileManagerTest, DeleteFilesAndFolders)
{
    FLogCapture Capture;
    // Deleting something that is not there counts as success unless the second argument demands
    // that it exists.
    EXPECT_TRUE(Files.Delete(*(Temp / "missing")));
    EXPECT_FALSE(Files.Delete(*(Temp / "missing"), true));
    Temp.WriteBytes("f.txt", "x");
    EXPECT_TRUE(Files.Delete(*(Temp / "f.txt"), true));
    EXPECT_FALSE(Files.FileExists(*(Temp / "f.txt")));

    Temp.WriteBytes("ro.txt", "x");
    // POSIX lets a file be unlinked according to the permissions of its folder, not its own, so
    // the refusal below has to come from a check in the file manager. The third argument of Delete
    // overrides it.
    std::filesystem::permissions(*(Temp / "ro.txt"), std::filesystem::perms::owner_read);
    EXPECT_FALSE(Files.Delete(*(Temp / "ro.txt")));
    EXPECT_TRUE(Files.FileExists(*(Temp / "ro.txt")));
    EXPECT_TRUE(Files.Delete(*(Temp / "ro.txt"), false, true));

    Temp.WriteBytes("W/S/S.json", "{}");
    Temp.WriteBytes("W/S/Sub/A.json", "{}");
    EXPECT_FALSE(Files.Delete(*(Temp / "W"))) << "Delete is for files";
    EXPECT_FALSE(Files.DeleteDirectory(*(Temp / "W/S"))) << "not empty";
    EXPECT_TRUE(Files.DirectoryExists(*(Temp / "W/S")));
    // The last argument removes the contents too, and the one before it requires the folder to
    // exist. Only the named folder goes; its parent W stays.
    EXPECT_TRUE(Files.DeleteDirectory(*(Temp / "W/S"), true, true));
    EXPECT_FALSE(Files.DirectoryExists(*(Temp / "W/S")));
    EXPECT_TRUE(Files.DirectoryExists(*(Temp / "W")));
    // W is empty by now, so a plain delete is enough. The repeat also succeeds because a missing
    // folder is accepted, until the last call requires it to exist.
    EXPECT_TRUE(Files.DeleteDirectory(*(Temp / "W")));
    EXPECT_TRUE(Files.DeleteDirectory(*(Temp / "W")));
    EXPECT_FALSE(Files.DeleteDirectory(*(Temp / "W"), true));
}

TEST_F(FileManagerTest, MoveAndCopy)
{
    FLogCapture Capture;
    Temp.WriteBytes("src.tmp", "new");
    Temp.WriteBytes("dst.json", "old");
    // The destination comes first and the source second, in Copy as well. With replacing turned
    // off, the move is refused and the source stays, which is why the next move can still use it.
    EXPECT_FALSE(Files.Move(*(Temp / "dst.json"), *(Temp / "src.tmp"), false));
    EXPECT_EQ(Temp.ReadBytes("dst.json"), "old");
    EXPECT_TRUE(Files.Move(*(Temp / "dst.json"), *(Temp / "src.tmp")));
    EXPECT_EQ(Temp.ReadBytes("dst.json"), "new");
    EXPECT_FALSE(Files.FileExists(*(Temp / "src.tmp")));
    // The folders deeper/chain do not exist yet, so the move must create them.
    EXPECT_TRUE(Files.Move(*(Temp / "deeper/chain/moved.json"), *(Temp / "dst.json")));
    EXPECT_EQ(Temp.ReadBytes("deeper/chain/moved.json"), "new");
    EXPECT_FALSE(Files.Move(*(Temp / "x"), *(Temp / "nothing-here")));

    Temp.WriteBytes("a.json", "A");
    EXPECT_EQ(Files.Copy(*(Temp / "copies/b.json"), *(Temp / "a.json")), COPY_OK);
    EXPECT_EQ(Temp.ReadBytes("copies/b.json"), "A");
    Temp.WriteBytes("c.json", "C");
    EXPECT_EQ(Files.Copy(*(Temp / "copies/b.json"), *(Temp / "c.json"), false), COPY_Fail);
    EXPECT_EQ(Temp.ReadBytes("copies/b.json"), "A");
    EXPECT_EQ(Files.Copy(*(Temp / "copies/b.json"), *(Temp / "c.json")), COPY_OK);
    EXPECT_EQ(Temp.ReadBytes("copies/b.json"), "C");
    // Opening the target for writing first would empty the source, as they are the same file. The
    // next check confirms that the content survived.
    EXPECT_EQ(Files.Copy(*(Temp / "a.json"), *(Temp / "a.json")), COPY_Fail) << "a file cannot replace itself";
    EXPECT_EQ(Temp.ReadBytes("a.json"), "A");
    EXPECT_EQ(Files.Copy(*(Temp / "z.json"), *(Temp / "missing.json")), COPY_Fail);
}

TEST_F(FileManagerTest, FindFilesByWildcardAndRecursively)
{
    // The tree covers the cases at once: a nested match, an extension in capitals, names that do
    // not match, and a folder without any JSON file.
    Temp.WriteBytes("Base/Slot1/Slot1.json", "1");
    Temp.WriteBytes("Base/Slot1/Other.JSON", "2");
    Temp.WriteBytes("Base/Slot1/notes.txt", "3");
    Temp.WriteBytes("Base/Slot1/Deep/Inner.json", "4");
    Temp.WriteBytes("Base/Slot2/readme", "5");
    Temp.WriteBytes("Base/Loose.json", "6");

    TArray<FString> Found;
    // The two flags select files and folders in that order. Results are bare names, unlike the
    // recursive search below, which returns full paths.
    Files.FindFiles(Found, *(Temp / "Base/*"), false, true);
    EXPECT_EQ(Sorted(Found), (TArray<FString>{"Slot1", "Slot2"}));
    Found.Reset();
    Files.FindFiles(Found, *(Temp / "Base/*"), true, false);
    EXPECT_EQ(Sorted(Found), (TArray<FString>{"Loose.json"}));
    Found.Reset();
    Files.FindFiles(Found, *(Temp / "Base/Slot1/*.json"), true, false);
    EXPECT_EQ(Sorted(Found), (TArray<FString>{"Other.JSON", "Slot1.json"})) << "not recursive; case ignored";
    Found.Reset();
    Files.FindFiles(Found, *(Temp / "Base/Slot1/Slot?.json"), true, false);
    EXPECT_EQ(Found, (TArray<FString>{"Slot1.json"}));
    Found.Reset();
    Files.FindFiles(Found, *(Temp / "Base/Slot1"), TEXT(".txt"));
    EXPECT_EQ(Found, (TArray<FString>{"notes.txt"}));
    Found.Reset();
    Files.FindFiles(Found, *(Temp / "NoSuchFolder/*"), true, true);
    EXPECT_EQ(Found.Num(), 0);

    // Holds an old entry to show that the recursive search empties the array by default.
    TArray<FString> Recursive{"stale"};
    Files.FindFilesRecursive(Recursive, *(Temp / "Base"), TEXT("*.json"), true, false);
    EXPECT_EQ(Sorted(Recursive), Sorted({Temp / "Base/Loose.json", Temp / "Base/Slot1/Deep/Inner.json",
                                         Temp / "Base/Slot1/Other.JSON", Temp / "Base/Slot1/Slot1.json"}));
    Files.FindFilesRecursive(Recursive, *(Temp / "Base/"), TEXT("*"), false, true, false);
    // Four JSON files from the first search plus the folders Slot1, Slot1/Deep and Slot2 make 7.
    // The final false kept the earlier results.
    EXPECT_EQ(Recursive.Num(), 7) << "directories appended to the files";
    EXPECT_TRUE(Recursive.Contains(Temp / "Base/Slot1/Deep"));
}

TEST_F(FileManagerTest, IterateDirectoryWithStatsAndStopping)
{
    Temp.WriteBytes("Slot/A.json", "12345");
    Temp.WriteBytes("Slot/Sub/B.bin", std::string(100, 'b'));
    Temp.WriteBytes("Slot/Sub/Deeper/C.bin", std::string(10, 'c'));

    std::map<std::string, int64> Seen;
    EXPECT_TRUE(Files.IterateDirectoryStatRecursively(*(Temp / "Slot"), [&](const TCHAR* Path, const FFileStatData& Stat)
    {
        // Cuts off the temporary folder's path and the slash after it, leaving a stable key.
        // Folders are stored as -2 so they cannot be confused with the -1 used for a missing size.
        Seen[FString(Path).RightChop(Temp.Get().Len() + 1).ToStdString()] = Stat.bIsDirectory ? -2 : Stat.FileSize;
        return true;
    }));
    const std::map<std::string, int64> Expected{{"Slot/A.json", 5}, {"Slot/Sub", -2}, {"Slot/Sub/B.bin", 100},
                                                {"Slot/Sub/Deeper", -2}, {"Slot/Sub/Deeper/C.bin", 10}};
    EXPECT_EQ(Seen, Expected);

    int32 Direct = 0;
    EXPECT_TRUE(Files.IterateDirectory(*(Temp / "Slot"), [&](const TCHAR*, bool) { ++Direct; return true; }));
    // Only A.json and Sub lie directly in the folder; what is inside Sub is not visited.
    EXPECT_EQ(Direct, 2);

    int32 Visits = 0;
    EXPECT_FALSE(Files.IterateDirectoryRecursively(*(Temp / "Slot"), [&](const TCHAR*, bool) { ++Visits; return false; }));
    EXPECT_EQ(Visits, 1) << "a visitor answering false stops the walk";

    // The visitor would answer true, so this false comes from the missing folder. A false result
    // can therefore mean either a stopped walk or a folder that could not be walked.
    EXPECT_FALSE(Files.IterateDirectory(*(Temp / "Missing"), [](const TCHAR*, bool) { return true; }));
}
}
