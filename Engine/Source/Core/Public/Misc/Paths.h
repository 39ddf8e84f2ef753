#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

#include <utility>

// Path text in the engine's form: '/' separates (a '\' is read as one), folders returned by
// the *Dir functions end with '/'.
//
// The project folder is the one holding the program's Content/ folder, looked for from the
// executable's folder upwards and then from the working directory upwards (the working
// directory itself when neither has one); SetProjectDir overrides it. The saved-data folder is
// ProjectDir()/Saved/ unless SetProjectSavedDir set another (tests use a temporary folder).
class FPaths
{
public:
    static FString ProjectDir();
    static void SetProjectDir(const FString& Dir);
    // The first of Start and the folders above it that holds a Content/ folder (with a trailing
    // '/'); empty when none does.
    static FString FindProjectDirAbove(const FString& Start);
    static FString ProjectContentDir();
    static FString ProjectConfigDir();
    static FString ProjectSavedDir();
    static void SetProjectSavedDir(const FString& Dir);
    static FString ProjectLogDir();
    static FString ProjectPluginsDir();
    // The engine's own folder (ProjectDir()/Engine/) and its configuration folder.
    static FString EngineDir();
    static FString EngineConfigDir();
    static FString LaunchDir();

    // Joins parts with exactly one '/' between them; empty parts are skipped.
    template <typename... PathTypes>
    static FString Combine(PathTypes&&... InPaths)
    {
        const FString Parts[] = {FString(std::forward<PathTypes>(InPaths))...};
        return CombineInternal(Parts, static_cast<int32>(sizeof...(PathTypes)));
    }

    // "Dir/Name.ext" -> "ext" (".ext" with bIncludeDot); "" when the file name has no dot.
    static FString GetExtension(const FString& InPath, bool bIncludeDot = false);
    // "Dir/Name.ext" -> "Name" (with bRemovePath false: "Dir/Name").
    static FString GetBaseFilename(const FString& InPath, bool bRemovePath = true);
    // "Dir/Name.ext" -> "Name.ext".
    static FString GetCleanFilename(const FString& InPath);
    // "Dir/Name.ext" -> "Dir": everything before the last separator ("" without one).
    static FString GetPath(const FString& InPath);
    // Replaces the extension; an empty extension removes it. A path without one is unchanged.
    static FString ChangeExtension(const FString& InPath, const FString& InNewExtension);
    // Adds the extension, or replaces the one there is.
    static FString SetExtension(const FString& InPath, const FString& InNewExtension);

    // Turns '\' into '/' (and "//" runs into one '/', keeping a leading "//" of network paths).
    static void NormalizeFilename(FString& InPath);
    // NormalizeFilename, and no trailing '/' (except the root "/").
    static void NormalizeDirectoryName(FString& InPath);
    // Removes "." parts and folds "Dir/.." pairs. Answers false, leaving the path unchanged,
    // when a ".." would climb above the start of the path.
    static bool CollapseRelativeDirectories(FString& InPath);
    // Makes the path absolute against BasePath (default: the working directory, against which
    // the file functions resolve relative paths too), normalizes and collapses it.
    static FString ConvertRelativePathToFull(const FString& InPath);
    static FString ConvertRelativePathToFull(const FString& BasePath, const FString& InPath);
    static bool IsRelative(const FString& InPath);
    static bool IsDrive(const FString& InPath);

    static bool FileExists(const FString& InPath);
    static bool DirectoryExists(const FString& InPath);

    // Rewrites InPath relative to InRelativeTo. InRelativeTo is a folder when it ends with '/',
    // otherwise the folder holding that file. Answers false when the two share no root.
    static bool MakePathRelativeTo(FString& InPath, const TCHAR* InRelativeTo);
    // Whether two paths name the same place after making them full and collapsed.
    static bool IsSamePath(const FString& PathA, const FString& PathB);
    // Whether Path is Directory itself or lies below it, after both are made full and collapsed
    // (so "Dir/../Other" is not under "Dir"). Case-sensitive, as Linux file names are.
    static bool IsUnderDirectory(const FString& InPath, const FString& InDirectory);

    // Whether the text can be one part of a path (no separators, no characters the file systems
    // of the platforms refuse, not "." or ".."); OutReason says why not.
    static bool IsValidPathComponent(const FString& InPathComponent, FString* OutReason = nullptr);
    // Whether every part of the path is valid.
    static bool ValidatePath(const FString& InPath, FString* OutReason = nullptr);

    // The separator-free file-name characters this class refuses in path parts.
    static const TCHAR* GetInvalidFileSystemChars();

private:
    static FString CombineInternal(const FString* Parts, int32 Count);
};
