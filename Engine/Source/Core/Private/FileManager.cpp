/*
 * Implements the file manager interface for Linux on top of std::filesystem, with statx and
 * utimensat for the details and times it needs. Paths from callers pass through ToPath, which
 * normalises them and maps null to an empty path, and failures come back as return values instead
 * of exceptions. The directory iteration methods share one recursive walk, and the overloads that
 * take a function wrap it in a visitor adapter and call the matching virtual method. One static
 * instance serves the whole process.
 */
#include "HAL/FileManager.h"

#include "Logging/LogMacros.h"
#include "Misc/Paths.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogFileManager, Log, All);

namespace fs = std::filesystem;

namespace
{
// Ticks (100 ns) from 0001-01-01 to the Unix epoch.
constexpr int64 UnixEpochTicks = 621355968000000000LL;
constexpr int64 TicksPerSecond = 10000000LL;

// A tick is 100 ns, so the last two digits of the nanoseconds are lost.
FDateTime FromTimespec(const struct timespec& Time)
{
    return FDateTime(UnixEpochTicks + static_cast<int64>(Time.tv_sec) * TicksPerSecond + static_cast<int64>(Time.tv_nsec) / 100);
}

struct timespec ToTimespec(const FDateTime& Time)
{
    const int64 SinceEpoch = Time.GetTicks() - UnixEpochTicks;
    int64 Seconds = SinceEpoch / TicksPerSecond;
    int64 Remainder = SinceEpoch % TicksPerSecond;
    // tv_nsec must not be negative, but division truncates towards zero for times before 1970. One
    // tick before the epoch gives 0 seconds and remainder -1, which becomes second -1 and
    // 999999900 ns.
    if (Remainder < 0)
    {
        Remainder += TicksPerSecond;
        --Seconds;
    }
    struct timespec Out{};
    Out.tv_sec = static_cast<time_t>(Seconds);
    Out.tv_nsec = static_cast<long>(Remainder * 100);
    return Out;
}

// A null path becomes an empty one, which many callers test for before they touch the disk.
fs::path ToPath(const TCHAR* Path)
{
    FString Normalized(Path ? Path : "");
    FPaths::NormalizeFilename(Normalized);
    return fs::path(Normalized.ToStdString());
}

char Lower(char C)
{
    // tolower is undefined for negative values other than EOF, and a plain char can be negative,
    // hence the cast. The comparison works byte by byte.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
}

// '*' matches any run, '?' one character; letters without regard to case.
bool MatchesWildcard(const std::string& Name, const std::string& Pattern)
{
    // StarP and StarN remember the last '*' and where its run currently ends in the name. Going
    // back to the last star alone is enough, because an earlier one gains nothing by taking more.
    size_t N = 0, P = 0, StarP = std::string::npos, StarN = 0;
    while (N < Name.size())
    {
        if (P < Pattern.size() && (Pattern[P] == '?' || Lower(Pattern[P]) == Lower(Name[N])))
        {
            ++N;
            ++P;
        }
        else if (P < Pattern.size() && Pattern[P] == '*')
        {
            StarP = P++;
            StarN = N;
        }
        else if (StarP != std::string::npos)
        {
            // After a mismatch the star takes one more character and matching resumes behind it.
            // For "aab" against "*ab", the 'b' fails at the second 'a', the star then covers the
            // first 'a', and "ab" matches.
            P = StarP + 1;
            N = ++StarN;
        }
        else
        {
            return false;
        }
    }
    while (P < Pattern.size() && Pattern[P] == '*') ++P;
    // Trailing stars can match nothing and were skipped above. Any other pattern character left
    // over means the name was too short.
    return P == Pattern.size();
}

// Follows symbolic links, so the data describes the target. If the call fails, the
// default-constructed data is returned without bIsValid being set here.
FFileStatData StatOf(const fs::path& Path)
{
    FFileStatData Data;
    struct statx Info{};
    if (::statx(AT_FDCWD, Path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &Info) != 0) return Data;
    const auto ToTs = [](const struct statx_timestamp& T)
    {
        struct timespec Ts{};
        Ts.tv_sec = static_cast<time_t>(T.tv_sec);
        Ts.tv_nsec = static_cast<long>(T.tv_nsec);
        return Ts;
    };
    Data.ModificationTime = FromTimespec(ToTs(Info.stx_mtime));
    Data.AccessTime = FromTimespec(ToTs(Info.stx_atime));
    // Not every file system records a creation time. The mask tells whether one was delivered, and
    // the modification time stands in otherwise.
    Data.CreationTime = (Info.stx_mask & STATX_BTIME) ? FromTimespec(ToTs(Info.stx_btime)) : Data.ModificationTime;
    Data.bIsDirectory = S_ISDIR(Info.stx_mode);
    // Folders report -1, the same value FileSize gives for anything that is not a regular file.
    Data.FileSize = Data.bIsDirectory ? -1 : static_cast<int64>(Info.stx_size);
    // Looks only at the owner's write bit, which does not tell whether this process may write.
    Data.bIsReadOnly = (Info.stx_mode & S_IWUSR) == 0;
    Data.bIsValid = true;
    return Data;
}

FString JoinPath(const TCHAR* Directory, const std::string& Name)
{
    return FPaths::Combine(FString(Directory ? Directory : ""), FString(Name));
}

// Has no data members, so calls share no state within the object. The overrides would hide the
// base class overloads that take a function, and the using declarations keep those callable on
// this type.
class FFileManagerLinux final : public IFileManager
{
public:
    using IFileManager::IterateDirectory;
    using IFileManager::IterateDirectoryRecursively;
    using IFileManager::IterateDirectoryStat;
    using IFileManager::IterateDirectoryStatRecursively;

    // Success is judged by whether the folder exists afterwards, so one that was already there
    // counts as success. Without Tree the parent must exist.
    bool MakeDirectory(const TCHAR* Path, bool Tree) override
    {
        const fs::path Dir = ToPath(Path);
        if (Dir.empty()) return false;
        std::error_code Error;
        if (Tree) fs::create_directories(Dir, Error);
        else fs::create_directory(Dir, Error);
        return fs::is_directory(Dir, Error);
    }

    bool DirectoryExists(const TCHAR* Path) override
    {
        std::error_code Error;
        const fs::path Dir = ToPath(Path);
        return !Dir.empty() && fs::is_directory(Dir, Error);
    }

    bool FileExists(const TCHAR* Filename) override
    {
        std::error_code Error;
        const fs::path File = ToPath(Filename);
        return !File.empty() && fs::is_regular_file(File, Error);
    }

    int64 FileSize(const TCHAR* Filename) override
    {
        std::error_code Error;
        const fs::path File = ToPath(Filename);
        if (File.empty() || !fs::is_regular_file(File, Error)) return -1;
        const uintmax_t Size = fs::file_size(File, Error);
        return Error ? -1 : static_cast<int64>(Size);
    }

    // A missing or unreadable entry gives MinValue, so it compares as older than any real file.
    FDateTime GetTimeStamp(const TCHAR* Filename) override
    {
        const FFileStatData Data = StatOf(ToPath(Filename));
        return Data.bIsValid ? Data.ModificationTime : FDateTime::MinValue();
    }

    bool SetTimeStamp(const TCHAR* Filename, const FDateTime& DateTime) override
    {
        // utimensat expects the access time first and the modification time second. UTIME_OMIT
        // leaves the access time as it is.
        struct timespec Times[2];
        Times[0].tv_sec = 0;
        Times[0].tv_nsec = UTIME_OMIT;
        Times[1] = ToTimespec(DateTime);
        return ::utimensat(AT_FDCWD, ToPath(Filename).c_str(), Times, 0) == 0;
    }

    FFileStatData GetStatData(const TCHAR* FilenameOrDirectory) override { return StatOf(ToPath(FilenameOrDirectory)); }

    bool Delete(const TCHAR* Filename, bool RequireExists, bool EvenReadOnly, bool Quiet) override
    {
        const fs::path File = ToPath(Filename);
        std::error_code Error;
        // symlink_status looks at the link itself, so a dangling link can still be deleted and a
        // link to a folder is not mistaken for the folder.
        const fs::file_status Status = fs::symlink_status(File, Error);
        // A file that is already gone counts as success unless the caller requires it to exist.
        if (File.empty() || !fs::exists(Status)) return !RequireExists;
        if (fs::is_directory(Status))
        {
            if (!Quiet) UE_LOG(LogFileManager, Warning, TEXT("Delete: '%s' is a folder."), Filename);
            return false;
        }
        // Linux lets a read-only file be removed when its folder is writable, so the protection
        // has to be tested here explicitly.
        if (!EvenReadOnly && StatOf(File).bIsReadOnly)
        {
            if (!Quiet) UE_LOG(LogFileManager, Warning, TEXT("Delete: '%s' is read-only."), Filename);
            return false;
        }
        fs::remove(File, Error);
        if (Error && !Quiet) UE_LOG(LogFileManager, Warning, TEXT("Delete: '%s' failed: %s"), Filename, Error.message().c_str());
        return !Error;
    }

    // Without Tree only an empty folder can be removed. A symbolic link to a folder is refused,
    // because its own type is link, not directory.
    bool DeleteDirectory(const TCHAR* Path, bool RequireExists, bool Tree) override
    {
        const fs::path Dir = ToPath(Path);
        std::error_code Error;
        if (Dir.empty() || !fs::exists(fs::symlink_status(Dir, Error))) return !RequireExists;
        if (!fs::is_directory(fs::symlink_status(Dir, Error))) return false;
        if (Tree) fs::remove_all(Dir, Error);
        else fs::remove(Dir, Error);
        // The result comes from looking again, so a tree that was only partly removed counts as
        // failure.
        return !fs::exists(fs::symlink_status(Dir, Error));
    }

    // An existing destination is refused unless Replace is set, and an existing folder is refused
    // in either case. Missing parent folders of the destination are created.
    bool Move(const TCHAR* Dest, const TCHAR* Src, bool Replace, bool EvenIfReadOnly, bool Attributes, bool bDoNotRetryOrError) override
    {
        const fs::path From = ToPath(Src), To = ToPath(Dest);
        std::error_code Error;
        if (From.empty() || To.empty() || !fs::exists(fs::symlink_status(From, Error))) return false;
        if (fs::exists(fs::symlink_status(To, Error)))
        {
            if (!Replace || fs::is_directory(To, Error)) return false;
            if (fs::equivalent(From, To, Error)) return true; // already in place
        }
        if (To.has_parent_path()) fs::create_directories(To.parent_path(), Error);
        fs::rename(From, To, Error);
        if (!Error) return true;
        // rename cannot cross file systems. Only regular files are copied over instead, so moving
        // a folder to another file system fails.
        if (Error == std::errc::cross_device_link && fs::is_regular_file(From, Error))
        {
            // Another file system: copy, then remove the original.
            std::error_code CopyError;
            fs::copy_file(From, To, fs::copy_options::overwrite_existing, CopyError);
            if (CopyError) return false;
            fs::remove(From, CopyError);
            return true;
        }
        if (!bDoNotRetryOrError) UE_LOG(LogFileManager, Warning, TEXT("Move '%s' to '%s' failed: %s"), Src, Dest, Error.message().c_str());
        return false;
    }

    uint32 Copy(const TCHAR* Dest, const TCHAR* Src, bool Replace, bool EvenIfReadOnly, bool Attributes) override
    {
        const fs::path From = ToPath(Src), To = ToPath(Dest);
        std::error_code Error;
        if (From.empty() || To.empty() || !fs::is_regular_file(From, Error)) return COPY_Fail;
        if (fs::exists(To, Error))
        {
            // Source and destination being the same file is a failure here, whereas Move treats it
            // as already done. The test must come before the copy, which would otherwise work on
            // its own source.
            if (!Replace || fs::equivalent(From, To, Error) || fs::is_directory(To, Error)) return COPY_Fail;
        }
        if (To.has_parent_path()) fs::create_directories(To.parent_path(), Error);
        fs::copy_file(From, To, fs::copy_options::overwrite_existing, Error);
        if (Error)
        {
            UE_LOG(LogFileManager, Warning, TEXT("Copy '%s' to '%s' failed: %s"), Src, Dest, Error.message().c_str());
            return COPY_Fail;
        }
        return COPY_OK;
    }

    // Only the last part of the path may hold wildcards, and results are bare names without the
    // folder. They are appended, so existing elements of FileNames stay.
    void FindFiles(TArray<FString>& FileNames, const TCHAR* Filename, bool Files, bool Directories) override
    {
        FString Wildcard(Filename ? Filename : "");
        FPaths::NormalizeFilename(Wildcard);
        FString Dir = FPaths::GetPath(Wildcard);
        const FString Clean = FPaths::GetCleanFilename(Wildcard);
        // A path that ends in a slash has no last part and lists the whole folder.
        const std::string Pattern = Clean.IsEmpty() ? std::string(1, '*') : Clean.ToStdString();
        // A pattern without a folder searches the current directory, or the root when it begins
        // with a slash.
        if (Dir.IsEmpty()) Dir = Wildcard.StartsWith("/") ? FString("/") : FString(".");
        std::error_code Error;
        for (fs::directory_iterator It(Dir.ToStdString(), fs::directory_options::skip_permission_denied, Error), End; !Error && It != End;
             It.increment(Error))
        {
            const std::string Name = It->path().filename().string();
            const bool bIsDir = It->is_directory(Error);
            if ((bIsDir ? Directories : Files) && MatchesWildcard(Name, Pattern)) FileNames.Add(FString(Name));
        }
    }

    void FindFiles(TArray<FString>& FoundFiles, const TCHAR* Directory, const TCHAR* FileExtension) override
    {
        std::string Extension = FileExtension ? FileExtension : "";
        // Both "txt" and ".txt" end up as the pattern "*.txt", and an empty extension matches each
        // file. Folders are left out.
        if (!Extension.empty() && Extension[0] == '.') Extension.erase(0, 1);
        const std::string Pattern = Extension.empty() ? "*" : "*." + Extension;
        FindFiles(FoundFiles, *JoinPath(Directory, Pattern), true, false);
    }

    // The pattern is tested against the name alone, but results are paths that begin with
    // StartDirectory, unlike in FindFiles. A missing start folder yields nothing.
    void FindFilesRecursive(TArray<FString>& FileNames, const TCHAR* StartDirectory, const TCHAR* Filename, bool Files,
                            bool Directories, bool bClearFileNames) override
    {
        if (bClearFileNames) FileNames.Reset();
        const std::string Pattern = (Filename && *Filename) ? Filename : "*";
        FString Start(StartDirectory ? StartDirectory : "");
        FPaths::NormalizeDirectoryName(Start);
        std::error_code Error;
        for (fs::recursive_directory_iterator It(ToPath(*Start), fs::directory_options::skip_permission_denied, Error), End;
             !Error && It != End; It.increment(Error))
        {
            const bool bIsDir = It->is_directory(Error);
            // Skipping an entry affects only the report. The iterator still descends into folders
            // that are not wanted or do not match.
            if (!(bIsDir ? Directories : Files)) continue;
            if (!MatchesWildcard(It->path().filename().string(), Pattern)) continue;
            const std::string Relative = It->path().lexically_relative(ToPath(*Start)).string();
            FileNames.Add(JoinPath(*Start, Relative));
        }
    }

    // The visitor ends the walk by returning false, which also becomes the result, so false can
    // mean either an early stop or an error.
    bool IterateDirectory(const TCHAR* Directory, FDirectoryVisitor& Visitor) override
    {
        return Walk(Directory, false, [&Visitor](const FString& Path, const fs::directory_entry& Entry)
                    {
                        std::error_code Error;
                        return Visitor.Visit(*Path, Entry.is_directory(Error));
                    });
    }

    bool IterateDirectoryRecursively(const TCHAR* Directory, FDirectoryVisitor& Visitor) override
    {
        return Walk(Directory, true, [&Visitor](const FString& Path, const fs::directory_entry& Entry)
                    {
                        std::error_code Error;
                        return Visitor.Visit(*Path, Entry.is_directory(Error));
                    });
    }

    bool IterateDirectoryStat(const TCHAR* Directory, FDirectoryStatVisitor& Visitor) override
    {
        // Each entry costs an extra statx call. It follows links, so a link is reported with the
        // data of its target.
        return Walk(Directory, false, [&Visitor](const FString& Path, const fs::directory_entry& Entry)
                    { return Visitor.Visit(*Path, StatOf(Entry.path())); });
    }

    bool IterateDirectoryStatRecursively(const TCHAR* Directory, FDirectoryStatVisitor& Visitor) override
    {
        return Walk(Directory, true, [&Visitor](const FString& Path, const fs::directory_entry& Entry)
                    { return Visitor.Visit(*Path, StatOf(Entry.path())); });
    }

private:
    // Visits the entries of Directory (and, recursively, of its folders after each folder itself).
    template <typename VisitType>
    static bool Walk(const TCHAR* Directory, bool bRecursive, const VisitType& Visit)
    {
        FString Dir(Directory ? Directory : "");
        FPaths::NormalizeDirectoryName(Dir);
        std::error_code Error;
        // Unreadable folders are passed over as if empty, while a missing folder sets Error and
        // fails the walk.
        fs::directory_iterator It(ToPath(*Dir), fs::directory_options::skip_permission_denied, Error);
        if (Error) return false;
        for (fs::directory_iterator End; It != End; It.increment(Error))
        {
            if (Error) return false;
            // The path is rebuilt from the caller's folder, so a relative start gives relative
            // results.
            const FString Path = JoinPath(*Dir, It->path().filename().string());
            // A false return passes up through each level of the recursion, so one refusal ends
            // the whole walk.
            if (!Visit(Path, *It)) return false;
            std::error_code DirError;
            // Links to folders are visited but not entered, since a link to a parent folder would
            // make the recursion endless.
            if (bRecursive && It->is_directory(DirError) && !It->is_symlink(DirError))
            {
                if (!Walk(*Path, true, Visit)) return false;
            }
        }
        // A failed step can also end the loop, so reaching the end does not by itself prove that
        // the listing is complete.
        return !Error;
    }
};
}

IFileManager& IFileManager::Get()
{
    // Built on the first call, and the language guarantees a single construction even when threads
    // race for it.
    static FFileManagerLinux Instance;
    return Instance;
}

namespace
{
// Lets a plain function serve where a visitor object is expected. It holds only a reference, so
// the function must outlive the adapter. In the wrappers below it is their own parameter, which
// lives until the walk returns.
class FDirectoryVisitorAdapter final : public FDirectoryVisitor
{
public:
    explicit FDirectoryVisitorAdapter(FDirectoryVisitorFunc& InFunc) : Func(InFunc) {}
    bool Visit(const TCHAR* FilenameOrDirectory, bool bIsDirectory) override { return Func(FilenameOrDirectory, bIsDirectory); }

private:
    FDirectoryVisitorFunc& Func;
};

// The same bridge for visitors that receive the stat data of an entry.
class FDirectoryStatVisitorAdapter final : public FDirectoryStatVisitor
{
public:
    explicit FDirectoryStatVisitorAdapter(FDirectoryStatVisitorFunc& InFunc) : Func(InFunc) {}
    bool Visit(const TCHAR* FilenameOrDirectory, const FFileStatData& StatData) override { return Func(FilenameOrDirectory, StatData); }

private:
    FDirectoryStatVisitorFunc& Func;
};
}

bool IFileManager::IterateDirectory(const TCHAR* Directory, FDirectoryVisitorFunc Visitor)
{
    FDirectoryVisitorAdapter Adapter(Visitor);
    // The cast selects the overload that takes a visitor object, which is the virtual one the
    // Linux class overrides.
    return IterateDirectory(Directory, static_cast<FDirectoryVisitor&>(Adapter));
}

bool IFileManager::IterateDirectoryRecursively(const TCHAR* Directory, FDirectoryVisitorFunc Visitor)
{
    FDirectoryVisitorAdapter Adapter(Visitor);
    return IterateDirectoryRecursively(Directory, static_cast<FDirectoryVisitor&>(Adapter));
}

bool IFileManager::IterateDirectoryStat(const TCHAR* Directory, FDirectoryStatVisitorFunc Visitor)
{
    FDirectoryStatVisitorAdapter Adapter(Visitor);
    return IterateDirectoryStat(Directory, static_cast<FDirectoryStatVisitor&>(Adapter));
}

bool IFileManager::IterateDirectoryStatRecursively(const TCHAR* Directory, FDirectoryStatVisitorFunc Visitor)
{
    FDirectoryStatVisitorAdapter Adapter(Visitor);
    // The walk finishes before this returns, so keeping the adapter on the stack is enough.
    return IterateDirectoryStatRecursively(Directory, static_cast<FDirectoryStatVisitor&>(Adapter));
}
