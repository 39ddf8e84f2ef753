#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Misc/DateTime.h"

#include <functional>

enum ECopyResult : uint32
{
    COPY_OK = 0,
    COPY_Fail = 1,
    COPY_Canceled = 2,
};

// What the file system knows of one file or folder. Times are UTC.
struct FFileStatData
{
    FDateTime CreationTime;
    FDateTime AccessTime;
    FDateTime ModificationTime;
    // -1 for folders and missing entries.
    int64 FileSize = -1;
    bool bIsDirectory = false;
    bool bIsReadOnly = false;
    bool bIsValid = false;
};

// Visitors of IterateDirectory: answer false to stop the walk.
class FDirectoryVisitor
{
public:
    virtual ~FDirectoryVisitor() = default;
    virtual bool Visit(const TCHAR* FilenameOrDirectory, bool bIsDirectory) = 0;
};
class FDirectoryStatVisitor
{
public:
    virtual ~FDirectoryStatVisitor() = default;
    virtual bool Visit(const TCHAR* FilenameOrDirectory, const FFileStatData& StatData) = 0;
};
using FDirectoryVisitorFunc = std::function<bool(const TCHAR* FilenameOrDirectory, bool bIsDirectory)>;
using FDirectoryStatVisitorFunc = std::function<bool(const TCHAR* FilenameOrDirectory, const FFileStatData& StatData)>;

// The file system. Paths use '/' (a '\' is read as one); relative paths are against the
// working directory. Failures answer false / -1 / COPY_Fail; nothing throws.
class IFileManager
{
public:
    static IFileManager& Get();

    virtual ~IFileManager() = default;

    // Creates the folder; with Tree, every missing folder of the chain. True when it exists after.
    virtual bool MakeDirectory(const TCHAR* Path, bool Tree = false) = 0;
    virtual bool DirectoryExists(const TCHAR* Path) = 0;
    // True for regular files only (not folders).
    virtual bool FileExists(const TCHAR* Filename) = 0;
    // The size in bytes; -1 when there is no such file (or it is a folder).
    virtual int64 FileSize(const TCHAR* Filename) = 0;
    // The modification time (UTC); FDateTime::MinValue() when there is no such file.
    virtual FDateTime GetTimeStamp(const TCHAR* Filename) = 0;
    virtual bool SetTimeStamp(const TCHAR* Filename, const FDateTime& DateTime) = 0;
    virtual FFileStatData GetStatData(const TCHAR* FilenameOrDirectory) = 0;

    // Deletes a file. A missing file counts as deleted unless RequireExists.
    virtual bool Delete(const TCHAR* Filename, bool RequireExists = false, bool EvenReadOnly = false, bool Quiet = false) = 0;
    // Deletes a folder: an empty one, or with Tree everything below it too. A missing folder
    // counts as deleted unless RequireExists.
    virtual bool DeleteDirectory(const TCHAR* Path, bool RequireExists = false, bool Tree = false) = 0;
    // Renames Src to Dest (across file systems by copying), replacing Dest when Replace; the
    // folder chain of Dest is created.
    virtual bool Move(const TCHAR* Dest, const TCHAR* Src, bool Replace = true, bool EvenIfReadOnly = false,
                      bool Attributes = false, bool bDoNotRetryOrError = false) = 0;
    // Copies a file, replacing Dest when Replace; the folder chain of Dest is created.
    virtual uint32 Copy(const TCHAR* Dest, const TCHAR* Src, bool Replace = true, bool EvenIfReadOnly = false,
                        bool Attributes = false) = 0;

    // Names (without folder) of the entries matching the wildcard path ("Dir/*.json", "Dir/*"),
    // '*' and '?' matched without regard to case; appended in the file system's order.
    virtual void FindFiles(TArray<FString>& FileNames, const TCHAR* Filename, bool Files, bool Directories) = 0;
    // Names of the files in Directory with the extension ("json" or ".json"; all when null/empty).
    virtual void FindFiles(TArray<FString>& FoundFiles, const TCHAR* Directory, const TCHAR* FileExtension = nullptr) = 0;
    // Full paths of the entries below StartDirectory, at any depth, whose names match Filename.
    virtual void FindFilesRecursive(TArray<FString>& FileNames, const TCHAR* StartDirectory, const TCHAR* Filename,
                                    bool Files, bool Directories, bool bClearFileNames = true) = 0;

    // Visits the entries directly in Directory with their full paths. False when the folder
    // cannot be read or a visitor stopped the walk.
    virtual bool IterateDirectory(const TCHAR* Directory, FDirectoryVisitor& Visitor) = 0;
    virtual bool IterateDirectoryRecursively(const TCHAR* Directory, FDirectoryVisitor& Visitor) = 0;
    virtual bool IterateDirectoryStat(const TCHAR* Directory, FDirectoryStatVisitor& Visitor) = 0;
    virtual bool IterateDirectoryStatRecursively(const TCHAR* Directory, FDirectoryStatVisitor& Visitor) = 0;
    bool IterateDirectory(const TCHAR* Directory, FDirectoryVisitorFunc Visitor);
    bool IterateDirectoryRecursively(const TCHAR* Directory, FDirectoryVisitorFunc Visitor);
    bool IterateDirectoryStat(const TCHAR* Directory, FDirectoryStatVisitorFunc Visitor);
    bool IterateDirectoryStatRecursively(const TCHAR* Directory, FDirectoryStatVisitorFunc Visitor);
};
