/*
 * Deletes a save's folder and copies the files that accompany one save into another save's folder.
 * Deletion turns a save file's path into its folder, resolves links and relative steps, and goes
 * ahead only when the result lies below the save directory. Copying walks the source folder,
 * leaves out the source's own save file and hands the other files one by one to RZ_SaveFileWriter.
 * The CRC of each file copied or kept travels back in a map, which CopySaveGame passes on to the
 * destination object even when the copy stopped early.
 */
#include "HAL/FileManager.h"
#include "Logging/StructuredLog.h"
#include "Misc/Paths.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveFileWriter.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveUtilities.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

namespace
{
// The path with relative steps and links resolved as far as it exists; empty when it cannot be.
std::filesystem::path ResolvedPath(const FString& Path)
{
    std::error_code Error;
    const std::filesystem::path Absolute = std::filesystem::absolute(std::filesystem::path(std::string(*Path.Replace(TEXT("\\"), TEXT("/")))), Error);
    if (Error)
    {
        return {};
    }
    // Resolves links in the part that exists and tidies the rest as text, so a folder not yet made
    // still gets a usable path.
    std::filesystem::path Resolved = std::filesystem::weakly_canonical(Absolute, Error);
    if (Error)
    {
        return {};
    }
    // "a/b/" and "a/b" are the same folder.
    if (!Resolved.has_filename() && Resolved.has_parent_path())
    {
        // The trailing slash leaves an empty last component, which IsInsideSaveDirectory would
        // compare as a step of its own: a root "/s/" would then not contain "/s/A".
        Resolved = Resolved.parent_path();
    }
    return Resolved;
}
}

namespace RZ_SaveUtilities
{
bool IsSafePathComponent(const FString& Name)
{
    // The limit counts bytes, so a name with wide characters reaches it in fewer characters.
    return Name.NumBytes() <= MaxPathComponentLength && FPaths::IsValidPathComponent(Name);
}

// Compares whole components, not text: "/saves2/A" is not inside "/saves", though it begins with
// the same letters. A path that cannot be resolved counts as outside.
bool IsInsideSaveDirectory(const FString& Path)
{
    const std::filesystem::path Root = ResolvedPath(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory());
    const std::filesystem::path Target = ResolvedPath(Path);
    if (Root.empty() || Target.empty())
    {
        return false;
    }
    auto RootIt = Root.begin();
    auto TargetIt = Target.begin();
    for (; RootIt != Root.end(); ++RootIt, ++TargetIt)
    {
        if (TargetIt == Target.end() || *RootIt != *TargetIt)
        {
            return false;
        }
    }
    // At least one step below the root.
    return TargetIt != Target.end();
}

// Takes the path of a save file but deletes the whole folder that holds it.
void DeleteSave(const FString& Path)
{
    int32 LastSlash = INDEX_NONE;
    int32 LastBackslash = INDEX_NONE;
    Path.FindLastChar('/', LastSlash);
    Path.FindLastChar('\\', LastBackslash);
    // INDEX_NONE is -1, so the larger value is the last separator of either kind. "S/A/x.json" is
    // cut at 3, giving the folder "S/A".
    const int32 Cut = FMath::Max(LastSlash, LastBackslash);
    const FString Folder = Cut == INDEX_NONE ? FString() : Path.Left(Cut);
    // A file lying directly in the save directory is refused too, since its folder is the root and
    // deleting that would take every save.
    if (Folder.IsEmpty() || !IsInsideSaveDirectory(Folder))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "DeleteSave: Refusing to delete '{0}': only folders inside the save directory are deleted.",
                  Folder.IsEmpty() ? Path : Folder);
        return;
    }
    // The folder as the file system reaches it, relative steps and links resolved.
    const FString Resolved(ResolvedPath(Folder).string().c_str());
    IFileManager& FileManager = IFileManager::Get();
    if (!FileManager.DirectoryExists(*Resolved))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "DeleteSave: Directory '{0}' does not exist.", Folder);
        return;
    }
    if (!FileManager.DeleteDirectory(*Resolved, false, true))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Error, "DeleteSave: Failed to delete directory '{0}'.", Folder);
    }
}

void CopySaveGame(URZ_SaveLoadObject* Source, URZ_SaveLoadObject* Destination, bool bOverwrite)
{
    if (!Source || Source->IsGarbage() || !Destination || Destination->IsGarbage())
    {
        return;
    }
    const FString SourceFolder = Source->GetSaveFolderPath();
    if (!IFileManager::Get().DirectoryExists(*SourceFolder))
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "CopySaveGame: Source path does not exist: {0}", SourceFolder);
        return;
    }
    const FString DestinationFolder = Destination->GetSaveFolderPath();
    if (FPaths::IsSamePath(SourceFolder, DestinationFolder))
    {
        return;
    }
    FString Error;
    TMap<FString, uint32> Copied;
    const bool bCopied = CopySupportingSaveFiles(SourceFolder, DestinationFolder, bOverwrite, Source->GetSaveFilePath(), Error, &Copied);
    for (const TPair<FString, uint32>& File : Copied)
    {
        Destination->NoteCopiedSaveFile(File.Key, File.Value);
    }
    if (!bCopied)
    {
        Destination->ReportFailure(Error);
    }
}

// Stops at the first failure without undoing earlier copies; OutCopied then still names the files
// already handled.
bool CopySupportingSaveFiles(const FString& SourceFolder, const FString& DestinationFolder, bool bOverwrite, const FString& SourceSaveFile,
                             FString& OutError, TMap<FString, uint32>* OutCopied)
{
    OutError.Reset();
    IFileManager& FileManager = IFileManager::Get();
    FString Source = SourceFolder;
    FPaths::NormalizeDirectoryName(Source);
    TArray<FString> Files;
    FileManager.FindFilesRecursive(Files, *Source, TEXT("*.json"), true, false);
    for (const FString& File : Files)
    {
        if (FPaths::IsSamePath(File, SourceSaveFile))
        {
            continue;
        }
        FString Relative = File;
        // The slash marks Source as a folder: "S/A/w/x.json" becomes "w/x.json", where without it
        // the last folder would stay in the result as "A/w/x.json".
        if (!FPaths::MakePathRelativeTo(Relative, *(Source + TEXT("/"))) || Relative.StartsWith(TEXT("../"), ESearchCase::IgnoreCase) ||
            !FPaths::IsRelative(Relative))
        {
            OutError = FString(TEXT("Could not resolve supporting save file path: ")) + File;
            return false;
        }
        const FString Target = FPaths::Combine(DestinationFolder, Relative);
        if (!bOverwrite && FileManager.FileExists(*Target))
        {
            uint32 Kept = 0;
            // A kept file is recorded with the CRC of its own contents, not the source's.
            if (OutCopied && RZ_SaveFileWriter::CrcOfFile(Target, std::numeric_limits<int64>::max(), Kept)) OutCopied->Add(Relative, Kept);
            continue;
        }
        const FString TargetFolder = FPaths::GetPath(Target);
        // Never written through a link: neither a folder on the way nor the target itself.
        errno = 0;
        if (!RZ_SaveFileWriter::MakeFolderChain(TargetFolder))
        {
            // A link can be refused without any system call failing, which leaves errno at 0; the
            // fixed text covers that case.
            OutError = FString(TEXT("Could not create supporting save directory: ")) + TargetFolder + TEXT(": ") +
                       (errno != 0 ? std::strerror(errno) : "a step of it is a link or not a folder");
            return false;
        }
        // Replaced whole: a process stopped while copying leaves the file that was there.
        FString Cause;
        uint32 Crc = 0;
        // The writer's rename would replace a link with a regular file, so the link is caught
        // first. A filled Cause skips the copy below.
        if (RZ_SaveFileWriter::IsLink(Target))
        {
            Cause = TEXT("the target is a link");
        }
        bool bDamaged = false;
        if (!Cause.IsEmpty() || !RZ_SaveFileWriter::CopyAtomically(File, Target, &Cause, &Crc, &bDamaged))
        {
            OutError = FString(TEXT("Could not copy supporting save file: ")) + File + TEXT(" -> ") + Target + TEXT(": ") + Cause;
            return false;
        }
        // CopyAtomically answers true for a damaged source as well, so only this flag shows that
        // nothing was written and Crc is still 0.
        if (bDamaged)
        {
            // A damaged file is never carried into another save: the copies there stay as they were
            // (a player's load looks for them).
            UE_LOGFMT(LogRZ_SaveLoad, Warning, "Save file {0} is damaged: its checksum does not match its contents; it is not copied to {1}.", File, Target);
            continue;
        }
        if (OutCopied) OutCopied->Add(Relative, Crc);
    }
    return true;
}
}

void URZ_SaveLoadObject::DeleteSaveFileFromDisk() const
{
    RZ_SaveUtilities::DeleteSave(GetSaveFilePath());
}
