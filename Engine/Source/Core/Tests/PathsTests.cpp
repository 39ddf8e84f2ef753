/*
 * Checks path handling: splitting, joining, collapsing, comparing and validating paths, and
 * finding the project's folders. Most tests work on text alone and need no such files on disk.
 * Some expectations depend on the process's working directory, and the last test also looks at
 * real folders and changes the project folder settings, which the whole process shares, so it must
 * put them back. Checks where letter case matters use Equals, because == on strings ignores case.
 */
#include "Misc/Paths.h"

#include "HAL/PlatformProcess.h"
#include "PlatformTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
TEST(PathsTest, FilenameParts)
{
    struct FCase
    {
        const char* Path;
        const char* Extension;
        const char* Base;
        const char* Clean;
        const char* Dir;
    };
    // The extension follows the last dot of the last component, so the dot in "dir.d" does not
    // count. A trailing separator means an empty file name, and ".hidden" is all extension with an
    // empty base.
    const FCase Cases[] = {
        {"Saved/SaveGames/World/World.json", "json", "World", "World.json", "Saved/SaveGames/World"},
        {"C:\\Game\\Data.tar.gz", "gz", "Data.tar", "Data.tar.gz", "C:\\Game"},
        {"/abs/dir.d/noext", "", "noext", "noext", "/abs/dir.d"},
        {"file", "", "file", "file", ""},
        {"dir/", "", "", "", "dir"},
        {".hidden", "hidden", "", ".hidden", ""},
    };
    for (const FCase& Case : Cases)
    {
        const FString Path(Case.Path);
        EXPECT_EQ(FPaths::GetExtension(Path), FString(Case.Extension)) << Case.Path;
        EXPECT_EQ(FPaths::GetBaseFilename(Path), FString(Case.Base)) << Case.Path;
        EXPECT_EQ(FPaths::GetCleanFilename(Path), FString(Case.Clean)) << Case.Path;
        EXPECT_EQ(FPaths::GetPath(Path), FString(Case.Dir)) << Case.Path;
    }
    EXPECT_EQ(FPaths::GetExtension(FString("a/b.json"), true), FString(".json"));
    // Passing false keeps the folder part; a dot inside that folder must survive.
    EXPECT_EQ(FPaths::GetBaseFilename(FString("a.b/c.json"), false), FString("a.b/c"));
    EXPECT_EQ(FPaths::GetBaseFilename(FString("a.b/c"), false), FString("a.b/c"));

    // ChangeExtension only replaces or, given an empty one, removes an extension. SetExtension
    // also adds one where there is none. Both take the new extension with or without its dot.
    EXPECT_EQ(FPaths::ChangeExtension(FString("a/b.json"), FString("bak")), FString("a/b.bak"));
    EXPECT_EQ(FPaths::ChangeExtension(FString("a/b.json"), FString(".bak")), FString("a/b.bak"));
    EXPECT_EQ(FPaths::ChangeExtension(FString("a/b.json"), FString()), FString("a/b"));
    EXPECT_EQ(FPaths::ChangeExtension(FString("a.d/b"), FString("bak")), FString("a.d/b")) << "no extension to change";
    EXPECT_EQ(FPaths::SetExtension(FString("a.d/b"), FString("bak")), FString("a.d/b.bak"));
    EXPECT_EQ(FPaths::SetExtension(FString("a/b.json"), FString(".tmp")), FString("a/b.tmp"));
}

TEST(PathsTest, CombineJoinsWithOneSeparator)
{
    EXPECT_TRUE(FPaths::Combine("a", "b", "c.json").Equals("a/b/c.json"));
    EXPECT_TRUE(FPaths::Combine(FString("a/"), "/b/", FString("c")).Equals("a/b/c"));
    // An empty part adds no separator; otherwise "b" would turn into the absolute path "/b".
    EXPECT_TRUE(FPaths::Combine("", "b").Equals("b"));
    EXPECT_TRUE(FPaths::Combine("a", "").Equals("a"));
    // A lone "/" is kept as the root, although separators at the joints are otherwise merged.
    EXPECT_TRUE(FPaths::Combine("/", "etc").Equals("/etc"));
    EXPECT_TRUE(FPaths::Combine(FString("Saved"), FString("SaveGames")).Equals("Saved/SaveGames"));
}

TEST(PathsTest, NormalizeAndCollapse)
{
    FString P("a\\b//c\\");
    // This turns backslashes into slashes and merges doubled ones but keeps the trailing slash,
    // which NormalizeDirectoryName then removes.
    FPaths::NormalizeFilename(P);
    EXPECT_TRUE(P.Equals("a/b/c/"));
    FPaths::NormalizeDirectoryName(P);
    EXPECT_TRUE(P.Equals("a/b/c"));
    // The root is the exception: without its slash nothing would be left.
    FString Root("/");
    FPaths::NormalizeDirectoryName(Root);
    EXPECT_TRUE(Root.Equals("/"));

    struct FCase
    {
        const char* In;
        bool bOk;
        const char* Out;
    };
    // A path that climbs above its start, its root or its drive is refused and left as it was.
    // "a/.." climbs exactly back to the start, so it succeeds with an empty result.
    const FCase Cases[] = {
        {"a/b/../c", true, "a/c"},
        {"/a/./b/./c/", true, "/a/b/c/"},
        {"/a/b/../../c", true, "/c"},
        {"a/..", true, ""},
        {"a\\b\\..\\c", true, "a/c"},
        {"../a", false, "../a"},
        {"/a/../../b", false, "/a/../../b"},
        {"C:/x/../..", false, "C:/x/../.."},
        {"", true, ""},
    };
    for (const FCase& Case : Cases)
    {
        FString Path(Case.In);
        EXPECT_EQ(FPaths::CollapseRelativeDirectories(Path), Case.bOk) << Case.In;
        EXPECT_TRUE(Path.Equals(FString(Case.Out))) << Case.In << " -> " << *Path;
    }
}

TEST(PathsTest, RelativeAndFullPaths)
{
    EXPECT_TRUE(FPaths::IsRelative(FString("a/b")));
    EXPECT_TRUE(FPaths::IsRelative(FString("./a")));
    EXPECT_FALSE(FPaths::IsRelative(FString("/a")));
    // A drive letter makes a path absolute on Linux too.
    EXPECT_FALSE(FPaths::IsRelative(FString("C:/a")));
    EXPECT_TRUE(FPaths::IsDrive(FString("C:")));
    EXPECT_FALSE(FPaths::IsDrive(FString("C:/a")));

    // The base counts as a folder: "/base/dir/../x/./y" collapses to "/base/x/y". An absolute
    // path, as in the next check, ignores the base but is still collapsed.
    EXPECT_TRUE(FPaths::ConvertRelativePathToFull(FString("/base/dir"), FString("../x/./y")).Equals("/base/x/y"));
    EXPECT_TRUE(FPaths::ConvertRelativePathToFull(FString("/base"), FString("/abs/../z")).Equals("/z"));
    const FString Cwd = FPlatformProcess::GetCurrentWorkingDirectory();
    EXPECT_TRUE(FPaths::ConvertRelativePathToFull(FString("rel")).Equals(FPaths::Combine(Cwd, "rel")));

    // Both sides are made full and collapsed first, so neither "..", a trailing slash nor a
    // relative form makes a difference.
    EXPECT_TRUE(FPaths::IsSamePath(FString("/a/b/../c/"), FString("/a/c")));
    EXPECT_TRUE(FPaths::IsSamePath(FString("rel/x"), FPaths::Combine(Cwd, "rel/x")));
    EXPECT_FALSE(FPaths::IsSamePath(FString("/a/C"), FString("/a/c"))) << "Linux file names keep case";
}

TEST(PathsTest, MakePathRelativeTo)
{
    struct FCase
    {
        const char* Path;
        const char* RelativeTo;
        const char* Expected;
    };
    // Whatever follows the last slash of RelativeTo is taken as a file name and dropped, so a
    // folder must end in a slash. From "/s/World/" to "/t/x" the path climbs out of World and s,
    // hence two "..".
    const FCase Cases[] = {
        {"/s/World/Sub/A.json", "/s/World/", "Sub/A.json"},
        {"/s/World/Sub/A.json", "/s/World/World.json", "Sub/A.json"}, // relative to the file's folder
        {"/s/Other/A.json", "/s/World/", "../Other/A.json"},
        {"/s/World", "/s/World/", ""},
        {"/t/x", "/s/World/", "../../t/x"},
    };
    for (const FCase& Case : Cases)
    {
        FString Path(Case.Path);
        EXPECT_TRUE(FPaths::MakePathRelativeTo(Path, Case.RelativeTo)) << Case.Path;
        EXPECT_TRUE(Path.Equals(FString(Case.Expected))) << Case.Path << " -> " << *Path;
    }
    FString OtherDrive("D:/a");
    // No relative path leads from one drive to another, so the call reports failure.
    EXPECT_FALSE(FPaths::MakePathRelativeTo(OtherDrive, "C:/b/"));
}

TEST(PathsTest, IsUnderDirectoryCollapsesDotDotFirst)
{
    struct FCase
    {
        const char* Path;
        const char* Dir;
        bool bUnder;
    };
    // Comparison happens after collapsing and only at whole components, and a folder counts as
    // under itself. For example "/save/SaveGames/W/../../.." collapses to "/", which is outside.
    // An empty path or folder never matches.
    const FCase Cases[] = {
        {"/save/SaveGames/W/S/S.json", "/save/SaveGames", true},
        {"/save/SaveGames", "/save/SaveGames/", true},
        {"/save/SaveGames/W/../W2", "/save/SaveGames", true},
        {"/save/SaveGamesOther/x", "/save/SaveGames", false}, // a common prefix is not a parent
        {"/save/SaveGames/../Config/Game.ini", "/save/SaveGames", false},
        {"/save/SaveGames/W/../../..", "/save/SaveGames", false},
        {"/save/SaveGames/../../../../../etc/passwd", "/save/SaveGames", false}, // climbs above the root
        {"/save/SaveGames\\..\\Config", "/save/SaveGames", false},               // backslashes are separators
        {"/save/savegames/W", "/save/SaveGames", false},
        {"", "/save", false},
        {"/save/x", "", false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FPaths::IsUnderDirectory(FString(Case.Path), FString(Case.Dir)), Case.bUnder) << Case.Path << " in " << Case.Dir;
    }
    // Relative paths are resolved against the working directory, so "sub/file" is inside it and
    // "../file" is not.
    EXPECT_TRUE(FPaths::IsUnderDirectory(FString("sub/file"), FPlatformProcess::GetCurrentWorkingDirectory()));
    EXPECT_FALSE(FPaths::IsUnderDirectory(FString("../file"), FPlatformProcess::GetCurrentWorkingDirectory()));
}

TEST(PathsTest, PathComponentValidation)
{
    struct FCase
    {
        const char* Component;
        bool bValid;
    };
    // The rules are those of Windows, applied on each platform: device names are refused in either
    // case and with an extension, but "Console" only starts like one. Control characters,
    // including 0x7f, and a trailing dot are refused as well.
    const FCase Cases[] = {
        {"World_01", true}, {"My World", true}, {"", false},       {".", false},      {"..", false},  {"a/b", false},
        {"a\\b", false},    {"a:b", false},     {"what?", false},  {"trailing.", false}, {"CON", false}, {"con.txt", false},
        {"Console", true},  {"tab\there", false}, {"del\x7f", false},
    };
    for (const FCase& Case : Cases)
    {
        FString Reason;
        EXPECT_EQ(FPaths::IsValidPathComponent(FString(Case.Component), &Reason), Case.bValid) << Case.Component;
        // The reason is filled in exactly when the component is refused.
        EXPECT_EQ(Reason.IsEmpty(), Case.bValid) << Case.Component;
    }
    // For a whole path ".." and the colon of a drive are allowed, though each would be refused as
    // a single component.
    EXPECT_TRUE(FPaths::ValidatePath(FString("/save/SaveGames/W/../S.json")));
    EXPECT_TRUE(FPaths::ValidatePath(FString("C:/Games/S.json")));
    EXPECT_FALSE(FPaths::ValidatePath(FString("/save/bad|name/S.json")));
}

TEST(PathsTest, ProjectFoldersAndTheSavedFolderSetting)
{
    // Taken before any setting is changed, because the checks after each reset compare against it.
    const FString ProjectDir = FPaths::ProjectDir();
    EXPECT_TRUE(ProjectDir.EndsWith("/"));
    EXPECT_TRUE(FPaths::ProjectContentDir().Equals(ProjectDir + "Content/"));
    EXPECT_TRUE(FPaths::ProjectConfigDir().Equals(ProjectDir + "Config/"));
    // The nearest folder holding Content/, from the executable's folder up, then from the working directory up.
    const auto FindUp = [](FString Dir) -> FString
    {
        for (int32 Depth = 0; Depth < 64 && !Dir.IsEmpty(); ++Depth)
        {
            // Without the trailing slash GetPath really moves up; for "dir/" it would return
            // "dir", the same folder again.
            FPaths::NormalizeDirectoryName(Dir);
            if (FPaths::DirectoryExists(FPaths::Combine(Dir, "Content"))) return Dir == FString("/") ? Dir : Dir + "/";
            // The root was just searched and has no parent, so the walk ends here.
            if (Dir == FString("/")) break;
            FString Parent = FPaths::GetPath(Dir);
            // An empty parent becomes the root, so that the root is searched too before the walk
            // ends.
            Dir = Parent.IsEmpty() ? FString("/") : std::move(Parent);
        }
        return FString();
    };
    // The order of these fallbacks matters: a Content folder above the executable wins over one
    // above the working directory, which itself serves when neither search succeeds.
    FString Expected = FindUp(FPlatformProcess::BaseDir());
    if (Expected.IsEmpty()) Expected = FindUp(FPlatformProcess::GetCurrentWorkingDirectory());
    if (Expected.IsEmpty()) Expected = FPlatformProcess::GetCurrentWorkingDirectory() + "/";
    EXPECT_TRUE(ProjectDir.Equals(Expected)) << *ProjectDir << " vs " << *Expected;

    FTempFolder Temp;
    FPaths::SetProjectSavedDir(Temp.Get());
    EXPECT_TRUE(FPaths::ProjectSavedDir().Equals(Temp.Get() + "/"));
    EXPECT_TRUE(FPaths::ProjectLogDir().Equals(Temp.Get() + "/Logs/"));
    // An empty string drops the override, and the saved folder follows the project folder again.
    FPaths::SetProjectSavedDir(FString());
    EXPECT_TRUE(FPaths::ProjectSavedDir().Equals(ProjectDir + "Saved/"));

    FPaths::SetProjectDir(Temp.Get());
    EXPECT_TRUE(FPaths::ProjectDir().Equals(Temp.Get() + "/"));
    // With no saved folder of its own set, changing the project folder moves the saved folder
    // along.
    EXPECT_TRUE(FPaths::ProjectSavedDir().Equals(Temp.Get() + "/Saved/"));
    // Needed for later tests in the same process, which would otherwise keep using the temporary
    // folder.
    FPaths::SetProjectDir(FString());
    EXPECT_TRUE(FPaths::ProjectDir().Equals(ProjectDir));

    EXPECT_TRUE(FPaths::FileExists(FPlatformProcess::ExecutablePath()));
    // A folder is not a file, and the other way round; this check holds whether or not Content
    // exists.
    EXPECT_FALSE(FPaths::FileExists(FPaths::ProjectContentDir()));
    EXPECT_FALSE(FPaths::DirectoryExists(FPlatformProcess::ExecutablePath()));
}
}
