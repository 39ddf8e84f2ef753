/*
 * Builds, splits, compares and checks file paths, mostly as text, and keeps the process-wide
 * project and saved folders from which the other standard folders derive. Those two sit in one
 * mutex-guarded object: the setters store a full path ending in '/', and the getters fall back to
 * a search or a default while a setting is empty. Functions that need full paths normalize
 * separators to '/', put the working directory in front of relative paths, and then fold away "."
 * and "..". The comparisons work on that result, so they judge spelling and do not resolve links.
 * Only the project search and the two existence checks look at folders or files on disk.
 */
#include "Misc/Paths.h"
#include "Internationalization/TextCase.h"

#include "HAL/PlatformProcess.h"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace
{
// Mutex guards the folder strings. An empty string means "not set": an empty ProjectDir triggers a
// search on the next read, an empty SavedDir selects the default below the project.
struct FPathSettings
{
    std::mutex Mutex;
    FString ProjectDir;
    FString SavedDir;
    FString LaunchDir;
};

FPathSettings& Settings()
{
    // Built on the first call, so code that runs during static initialization can use it too; the
    // language makes that first construction thread-safe.
    static FPathSettings Instance;
    return Instance;
}
// The working directory at start-up.
const FString GLaunchDirAtStart = FPlatformProcess::GetCurrentWorkingDirectory();

bool IsSlash(char C)
{
    return C == '/' || C == '\\';
}

// Gives the position in characters, not bytes, so that it can be compared with FindLastChar and
// passed to Left and RightChop. The scan itself runs over bytes, and the text before the slash is
// then counted: "a/b/c" gives 3.
int32 LastSlash(const FString& Path)
{
    const std::string& S = Path.ToStdString();
    for (int32 I = static_cast<int32>(S.size()) - 1; I >= 0; --I)
    {
        if (IsSlash(S[I])) return TW::TextCase::NumCharacters(std::string_view(S).substr(0, static_cast<size_t>(I)));
    }
    return INDEX_NONE;
}

FString WithTrailingSlash(FString Dir)
{
    if (!Dir.IsEmpty() && !Dir.EndsWith("/")) Dir += "/";
    return Dir;
}

bool HasContentFolder(const std::filesystem::path& Dir)
{
    // With an error code the check does not throw; a folder that cannot be examined counts as
    // having no Content/.
    std::error_code Error;
    return std::filesystem::is_directory(Dir / "Content", Error);
}

// The nearest folder at or above Start that holds a Content/ folder; empty if none.
FString FindProjectFrom(const FString& Start)
{
    if (Start.IsEmpty()) return FString();
    std::error_code Error;
    std::filesystem::path Dir = std::filesystem::absolute(std::filesystem::path(Start.ToStdString()), Error);
    if (Error) return FString();
    // The climb ends at the root, where parent_path returns the path itself, or after 64 levels at
    // the latest. From "/w/game/bin", with Content/ in "/w/game", the second pass returns
    // "/w/game/".
    for (int32 Depth = 0; Depth < 64 && !Dir.empty(); ++Depth)
    {
        if (HasContentFolder(Dir)) return WithTrailingSlash(FString(Dir.lexically_normal().string()));
        const std::filesystem::path Parent = Dir.parent_path();
        if (Parent == Dir) break;
        Dir = Parent;
    }
    return FString();
}

// Empty input stays empty instead of becoming the working directory, so passing an empty folder to
// a setter clears the setting and brings the default back.
FString MakeDirSetting(const FString& Dir)
{
    if (Dir.IsEmpty()) return FString();
    FString Full = FPaths::ConvertRelativePathToFull(Dir);
    return WithTrailingSlash(Full);
}

// Splits on '/' (after normalizing), dropping empty parts.
std::vector<std::string> SplitPath(const FString& Path)
{
    std::vector<std::string> Parts;
    std::string Current;
    for (char C : Path.ToStdString())
    {
        if (IsSlash(C))
        {
            // Empty parts are dropped, so "/a//b/" gives "a" and "b". The leading and trailing
            // slashes are lost with them; a caller that rebuilds the path has to remember them
            // itself.
            if (!Current.empty()) Parts.push_back(Current);
            Current.clear();
        }
        else
        {
            Current += C;
        }
    }
    if (!Current.empty()) Parts.push_back(Current);
    return Parts;
}

// Full, normalized and collapsed, without a trailing '/'; false when ".." climbs above the root.
bool MakeComparable(const FString& InPath, FString& Out)
{
    // Works on a copy, and Out is written only on success.
    FString Path = InPath;
    FPaths::NormalizeFilename(Path);
    if (FPaths::IsRelative(Path)) Path = FPaths::Combine(FPlatformProcess::GetCurrentWorkingDirectory(), Path);
    if (!FPaths::CollapseRelativeDirectories(Path)) return false;
    FPaths::NormalizeDirectoryName(Path);
    Out = Path;
    return true;
}
}

// The first call searches upwards from the executable's base folder, then from the working
// directory, and finally settles for the working directory itself. The result is kept, so later
// changes of the working directory do not move the project. The lock is held during the search, so
// threads arriving together do not repeat it.
FString FPaths::ProjectDir()
{
    FPathSettings& S = Settings();
    std::lock_guard Lock(S.Mutex);
    if (S.ProjectDir.IsEmpty())
    {
        FString Found = FindProjectFrom(FPlatformProcess::BaseDir());
        if (Found.IsEmpty()) Found = FindProjectFrom(FPlatformProcess::GetCurrentWorkingDirectory());
        if (Found.IsEmpty()) Found = WithTrailingSlash(FPlatformProcess::GetCurrentWorkingDirectory());
        S.ProjectDir = Found;
    }
    return S.ProjectDir;
}

FString FPaths::FindProjectDirAbove(const FString& Start)
{
    return FindProjectFrom(Start);
}

void FPaths::SetProjectDir(const FString& Dir)
{
    // Resolved before the lock is taken, against the working directory at the time of the call.
    const FString Value = MakeDirSetting(Dir);
    FPathSettings& S = Settings();
    std::lock_guard Lock(S.Mutex);
    S.ProjectDir = Value;
}

// These are computed on each call, so a new project or saved folder takes effect at once. They can
// simply append because the folder they start from already ends in '/'.
FString FPaths::ProjectContentDir() { return ProjectDir() + "Content/"; }
FString FPaths::ProjectConfigDir() { return ProjectDir() + "Config/"; }
FString FPaths::ProjectPluginsDir() { return ProjectDir() + "Plugins/"; }
FString FPaths::EngineDir() { return ProjectDir() + "Engine/"; }
FString FPaths::EngineConfigDir() { return EngineDir() + "Config/"; }
FString FPaths::ProjectLogDir() { return ProjectSavedDir() + "Logs/"; }

FString FPaths::LaunchDir()
{
    return WithTrailingSlash(GLaunchDirAtStart);
}

FString FPaths::ProjectSavedDir()
{
    {
        FPathSettings& S = Settings();
        std::lock_guard Lock(S.Mutex);
        if (!S.SavedDir.IsEmpty()) return S.SavedDir;
    }
    // The lock must be released by now: ProjectDir takes the same non-recursive mutex, and calling
    // it from inside the block above would deadlock.
    return ProjectDir() + "Saved/";
}

void FPaths::SetProjectSavedDir(const FString& Dir)
{
    const FString Value = MakeDirSetting(Dir);
    FPathSettings& S = Settings();
    std::lock_guard Lock(S.Mutex);
    S.SavedDir = Value;
}

// Joins the non-empty parts with a '/' between them. Only the first one keeps its leading slashes,
// so a later absolute part is appended and does not replace what came before: "/a" and "/b" give
// "/a/b".
FString FPaths::CombineInternal(const FString* Parts, int32 Count)
{
    std::string Result;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const std::string& Part = Parts[Index].ToStdString();
        if (Part.empty()) continue;
        if (Result.empty())
        {
            Result = Part;
            continue;
        }
        size_t Start = 0;
        while (Start < Part.size() && IsSlash(Part[Start])) ++Start;
        if (!IsSlash(Result.back())) Result += '/';
        Result.append(Part, Start, std::string::npos);
    }
    return FString(std::move(Result));
}

FString FPaths::GetCleanFilename(const FString& InPath)
{
    const int32 Slash = LastSlash(InPath);
    return Slash == INDEX_NONE ? InPath : InPath.RightChop(Slash + 1);
}

FString FPaths::GetExtension(const FString& InPath, bool bIncludeDot)
{
    // Searching only the file name keeps a dot in a folder from counting: "v1.2/readme" has no
    // extension.
    const FString Filename = GetCleanFilename(InPath);
    int32 Dot = INDEX_NONE;
    if (!Filename.FindLastChar('.', Dot)) return FString();
    return Filename.Mid(Dot + (bIncludeDot ? 0 : 1));
}

FString FPaths::GetBaseFilename(const FString& InPath, bool bRemovePath)
{
    FString Result = bRemovePath ? GetCleanFilename(InPath) : InPath;
    int32 Dot = INDEX_NONE;
    // Only the last extension goes: "a.tar.gz" becomes "a.tar". The slash test matters when the
    // path is kept, as "v1.2/readme" would otherwise be cut to "v1".
    if (Result.FindLastChar('.', Dot) && Dot > LastSlash(Result)) Result = Result.Left(Dot);
    return Result;
}

FString FPaths::GetPath(const FString& InPath)
{
    const int32 Slash = LastSlash(InPath);
    return Slash == INDEX_NONE ? FString() : InPath.Left(Slash);
}

namespace
{
// The position of the extension's dot, when the file name has one.
int32 ExtensionDot(const FString& InPath)
{
    int32 Dot = INDEX_NONE;
    if (!InPath.FindLastChar('.', Dot)) return INDEX_NONE;
    return Dot > LastSlash(InPath) ? Dot : INDEX_NONE;
}

// Accepts the extension with or without its dot. An empty one adds nothing, which lets the callers
// below strip an extension.
FString AppendExtension(FString Base, const FString& Extension)
{
    if (!Extension.IsEmpty() && Extension[0] != '.') Base += ".";
    Base += Extension;
    return Base;
}
}

// Leaves a path without an extension alone, where SetExtension would add one: with "txt", "a/b"
// stays "a/b" here and becomes "a/b.txt" there.
FString FPaths::ChangeExtension(const FString& InPath, const FString& InNewExtension)
{
    const int32 Dot = ExtensionDot(InPath);
    if (Dot == INDEX_NONE) return InPath;
    return AppendExtension(InPath.Left(Dot), InNewExtension);
}

FString FPaths::SetExtension(const FString& InPath, const FString& InNewExtension)
{
    const int32 Dot = ExtensionDot(InPath);
    return AppendExtension(Dot == INDEX_NONE ? InPath : InPath.Left(Dot), InNewExtension);
}

void FPaths::NormalizeFilename(FString& InPath)
{
    const std::string& S = InPath.ToStdString();
    std::string Out;
    Out.reserve(S.size());
    for (size_t I = 0; I < S.size(); ++I)
    {
        const char C = IsSlash(S[I]) ? '/' : S[I];
        // A run of separators is one, except the leading pair of a network path.
        if (C == '/' && !Out.empty() && Out.back() == '/' && !(I == 1)) continue;
        // "a\\b//c" comes out as "a/b/c", while "//host//x" becomes "//host/x": the slash at index
        // 1 is exempt from the skip, the later one is not.
        Out += C;
    }
    InPath = FString(std::move(Out));
}

void FPaths::NormalizeDirectoryName(FString& InPath)
{
    NormalizeFilename(InPath);
    // Stops at roots, whose slash carries meaning: "/", "//" and "C:/" stay, while "a/b/" becomes
    // "a/b".
    while (InPath.Len() > 1 && InPath.EndsWith("/") && !(InPath.Len() == 3 && InPath[1] == ':') && InPath != FString("//"))
    {
        InPath = InPath.LeftChop(1);
    }
}

// Resolves "." and ".." purely as text: "/a/./b/../c/" becomes "/a/c/". Returns false and leaves
// InPath untouched when a ".." has nothing to remove, which includes relative paths such as
// "../a". On success InPath is also normalized.
bool FPaths::CollapseRelativeDirectories(FString& InPath)
{
    FString Normalized = InPath;
    NormalizeFilename(Normalized);
    const std::string& S = Normalized.ToStdString();
    if (S.empty()) return true;
    const bool bAbsolute = S[0] == '/';
    const bool bTrailingSlash = S.size() > 1 && S.back() == '/';
    std::vector<std::string> Stack;
    for (const std::string& Part : SplitPath(Normalized))
    {
        if (Part == ".") continue;
        if (Part == "..")
        {
            // A drive ("C:") is a root: nothing climbs above it.
            if (Stack.empty() || Stack.back() == ".." || (Stack.size() == 1 && Stack[0].size() == 2 && Stack[0][1] == ':'))
            {
                return false;
            }
            Stack.pop_back();
            continue;
        }
        Stack.push_back(Part);
    }
    // SplitPath dropped the leading slashes, so the root is put back here, keeping a network
    // path's pair.
    std::string Out = bAbsolute ? (S.rfind("//", 0) == 0 ? "//" : "/") : "";
    for (size_t I = 0; I < Stack.size(); ++I)
    {
        if (I > 0) Out += '/';
        Out += Stack[I];
    }
    // Without the check for an empty stack, "/a/../" would turn into "//", which reads as the
    // start of a network path, and "a/../" would become the root.
    if (bTrailingSlash && !Stack.empty()) Out += '/';
    InPath = FString(std::move(Out));
    return true;
}

bool FPaths::IsDrive(const FString& InPath)
{
    const std::string& S = InPath.ToStdString();
    return (S.size() == 2 || (S.size() == 3 && IsSlash(S[2]))) && S[1] == ':' && std::isalpha(static_cast<unsigned char>(S[0]));
}

// A leading slash or a drive letter with a colon makes a path absolute, so "C:x" counts as
// absolute as well. An empty path is relative.
bool FPaths::IsRelative(const FString& InPath)
{
    const std::string& S = InPath.ToStdString();
    if (S.empty()) return true;
    if (IsSlash(S[0])) return false;
    if (S.size() >= 2 && S[1] == ':' && std::isalpha(static_cast<unsigned char>(S[0]))) return false;
    return true;
}

FString FPaths::ConvertRelativePathToFull(const FString& InPath)
{
    return ConvertRelativePathToFull(FPlatformProcess::GetCurrentWorkingDirectory(), InPath);
}

// The result is only as full as BasePath: a relative base gives a relative result. A trailing
// slash on InPath survives.
FString FPaths::ConvertRelativePathToFull(const FString& BasePath, const FString& InPath)
{
    FString Path = InPath;
    NormalizeFilename(Path);
    FString Full;
    if (IsRelative(Path))
    {
        FString Base = BasePath;
        NormalizeFilename(Base);
        Full = Combine(Base, Path);
    }
    else
    {
        Full = Path;
    }
    // A path whose ".." climbs above the root stays as it is, uncollapsed.
    CollapseRelativeDirectories(Full);
    return Full;
}

bool FPaths::FileExists(const FString& InPath)
{
    // The error code keeps failures from throwing; they are reported as "does not exist".
    std::error_code Error;
    return !InPath.IsEmpty() && std::filesystem::is_regular_file(std::filesystem::path(InPath.ToStdString()), Error);
}

bool FPaths::DirectoryExists(const FString& InPath)
{
    std::error_code Error;
    return !InPath.IsEmpty() && std::filesystem::is_directory(std::filesystem::path(InPath.ToStdString()), Error);
}

// InRelativeTo is taken as a file: GetPath drops its last part, so a folder must be passed with a
// trailing slash. "/p/a/x.txt" relative to "/p/b/y.txt" shares "p", climbs once out of "b" and
// gives "../a/x.txt". Paths on different drives return false and leave InPath unchanged.
bool FPaths::MakePathRelativeTo(FString& InPath, const TCHAR* InRelativeTo)
{
    const FString Target = ConvertRelativePathToFull(InPath);
    const FString Source = GetPath(ConvertRelativePathToFull(FString(InRelativeTo ? InRelativeTo : "")));
    std::vector<std::string> TargetParts = SplitPath(Target);
    std::vector<std::string> SourceParts = SplitPath(Source);
    const auto IsDriveName = [](const std::string& Part) { return Part.size() == 2 && Part[1] == ':'; };
    if (!TargetParts.empty() && !SourceParts.empty() && IsDriveName(TargetParts[0]) && IsDriveName(SourceParts[0]) &&
        std::toupper(static_cast<unsigned char>(TargetParts[0][0])) != std::toupper(static_cast<unsigned char>(SourceParts[0][0])))
    {
        return false;
    }
    size_t Common = 0;
    while (Common < TargetParts.size() && Common < SourceParts.size() && TargetParts[Common] == SourceParts[Common]) ++Common;
    std::string Result;
    for (size_t I = Common; I < SourceParts.size(); ++I) Result += "../";
    for (size_t I = Common; I < TargetParts.size(); ++I)
    {
        Result += TargetParts[I];
        if (I + 1 < TargetParts.size()) Result += '/';
    }
    InPath = FString(std::move(Result));
    return true;
}

// Case matters, and a path that cannot be collapsed equals nothing, not even itself.
bool FPaths::IsSamePath(const FString& PathA, const FString& PathB)
{
    FString A, B;
    if (!MakeComparable(PathA, A) || !MakeComparable(PathB, B)) return false;
    return A.Equals(B, ESearchCase::CaseSensitive);
}

bool FPaths::IsUnderDirectory(const FString& InPath, const FString& InDirectory)
{
    FString Path, Dir;
    // Checked first because MakeComparable would turn an empty path into the working directory.
    if (InPath.IsEmpty() || InDirectory.IsEmpty()) return false;
    if (!MakeComparable(InPath, Path) || !MakeComparable(InDirectory, Dir)) return false;
    if (Path.Equals(Dir, ESearchCase::CaseSensitive)) return true;
    // The slash at the end keeps "/a/bc" from counting as under "/a/b"; a root such as "/" already
    // has it.
    const FString Prefix = Dir.EndsWith("/") ? Dir : Dir + "/";
    return Path.StartsWith(Prefix, ESearchCase::CaseSensitive);
}

const TCHAR* FPaths::GetInvalidFileSystemChars()
{
    return TEXT("\\/:*?\"<>|");
}

bool FPaths::IsValidPathComponent(const FString& InPathComponent, FString* OutReason)
{
    const auto Fail = [OutReason](const FString& Reason)
    {
        if (OutReason) *OutReason = Reason;
        return false;
    };
    const std::string& S = InPathComponent.ToStdString();
    if (S.empty()) return Fail("The name is empty.");
    if (S == "." || S == "..") return Fail("The name cannot be '.' or '..'.");
    const std::string Invalid = GetInvalidFileSystemChars();
    for (char C : S)
    {
        // The cast matters where char is signed: bytes of non-ASCII letters would be negative
        // there and be refused as control characters.
        if (static_cast<unsigned char>(C) < 32 || C == 0x7F) return Fail("The name contains a control character.");
        if (Invalid.find(C) != std::string::npos) return Fail(FString::Printf("The name contains the character '%c'.", C));
    }
    if (S.back() == '.' || S.back() == ' ') return Fail("The name cannot end with '.' or a space.");
    // Device names the Windows file system reserves, with or without an extension.
    FString Stem = GetBaseFilename(InPathComponent).ToUpper();
    static const char* const Reserved[] = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6",
                                           "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",
                                           "LPT8", "LPT9"};
    for (const char* Name : Reserved)
    {
        if (Stem.Equals(FString(Name), ESearchCase::CaseSensitive)) return Fail(FString::Printf("'%s' is a reserved name.", Name));
    }
    return true;
}

bool FPaths::ValidatePath(const FString& InPath, FString* OutReason)
{
    FString Path = InPath;
    NormalizeFilename(Path);
    if (Path.IsEmpty())
    {
        if (OutReason) *OutReason = "The path is empty.";
        return false;
    }
    std::vector<std::string> Parts = SplitPath(Path);
    for (size_t I = 0; I < Parts.size(); ++I)
    {
        const std::string& Part = Parts[I];
        // Allowed as path steps here, although IsValidPathComponent refuses them as names.
        if (Part == "." || Part == "..") continue;
        // Only the first part may be a drive; anywhere else the ':' is an invalid character.
        if (I == 0 && Part.size() == 2 && Part[1] == ':' && std::isalpha(static_cast<unsigned char>(Part[0]))) continue;
        if (!IsValidPathComponent(FString(Part), OutReason)) return false;
    }
    return true;
}
