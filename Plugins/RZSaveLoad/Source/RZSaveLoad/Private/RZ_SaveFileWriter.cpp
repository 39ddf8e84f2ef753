#include "RZ_SaveFileWriter.h"

#include "HAL/FileManager.h"
#include "Logging/StructuredLog.h"
#include "Misc/Crc.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"

#include <atomic>
#include <algorithm>
#include <limits>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RZ_SaveFileWriter
{
namespace
{
std::atomic<uint64> NextSequence{1};
std::atomic<bool> bFailBeforeRename{false};
// Under CommitMutex: the path whose save stops before it writes.
std::string StoppingWritePath;
// Under CommitMutex: the path whose writes fail, and with which error.
std::string FailingWritePath;
int FailingWriteErrno = 0;

// The number of the file in place per path, the temporary files being written now, and the lock
// under which both change. Built before main so that they outlive the worker pool, whose last writes
// can still run while the program exits.
std::mutex CommitMutex;
std::unordered_map<std::string, uint64> CommittedSequences;
// Per path: whether the write in place kept a backup of the file before it.
std::unordered_map<std::string, bool> CommittedWithBackup;
// Under CommitMutex: the writes numbered and not yet ended (number, path). A path none of them names
// and whose file is gone needs no entry above: any later write of it has a larger number than all
// before it. Such entries go once the table has grown past ForgetGonePathsAt (a host that sees many
// players come and go writes one file per player into each slot; their files are pruned).
std::unordered_map<uint64, std::string> WritesUnderWay;
size_t ForgetGonePathsAt = 256;
constexpr size_t MinForgetGonePathsAt = 256;
std::set<std::string> TemporariesInUse;

const char ChecksumPrefix[] = ",\"SaveChecksum\":\"";
constexpr size_t ChecksumDigits = 8;

FString ChecksumText(const std::string& Bytes, size_t Length)
{
    // The CRC runs in pieces: a document may be larger than one call's int32 length.
    uint32 Crc = 0;
    for (size_t Offset = 0; Offset < Length;)
    {
        const size_t Piece = std::min<size_t>(Length - Offset, size_t(1) << 30);
        Crc = FCrc::MemCrc32(Bytes.data() + Offset, static_cast<int32>(Piece), Crc);
        Offset += Piece;
    }
    return FString::Printf(TEXT("%08X"), Crc);
}

std::string Native(const FString& Path)
{
    return std::string(*Path);
}

bool WriteAll(int Descriptor, const uint8* Data, size_t Size)
{
    while (Size > 0)
    {
        const ssize_t Written = ::write(Descriptor, Data, Size);
        if (Written < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        Data += Written;
        Size -= static_cast<size_t>(Written);
    }
    return true;
}

void SyncFolder(const std::string& Folder)
{
    const int Descriptor = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Descriptor >= 0)
    {
        ::fsync(Descriptor);
        ::close(Descriptor);
    }
}

// Creates the folders from the save directory down to Folder; a step that exists must be a folder of
// its own, not a link. Folders outside the save directory are created as they are.
bool MakeFolderChainBelowRoot(const FString& Folder)
{
    const FString Root = URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory();
    std::string Path = Native(Folder);
    std::string RootPath = Native(Root);
    while (!RootPath.empty() && RootPath.back() == '/') RootPath.pop_back();
    if (Path.compare(0, RootPath.size(), RootPath) != 0 || (Path.size() > RootPath.size() && Path[RootPath.size()] != '/'))
    {
        return IFileManager::Get().MakeDirectory(*Folder, true);
    }
    if (!IFileManager::Get().MakeDirectory(*Root, true))
    {
        return false;
    }
    std::string Current = RootPath;
    size_t Position = RootPath.size();
    while (Position < Path.size())
    {
        const size_t Next = Path.find('/', Position + 1);
        const std::string Step = Path.substr(Position + 1, Next == std::string::npos ? std::string::npos : Next - Position - 1);
        Position = Next == std::string::npos ? Path.size() : Next;
        if (Step.empty()) continue;
        Current += "/" + Step;
        struct stat Status;
        if (::lstat(Current.c_str(), &Status) != 0)
        {
            if (::mkdir(Current.c_str(), 0755) != 0 && errno != EEXIST)
            {
                return false;
            }
            if (::lstat(Current.c_str(), &Status) != 0)
            {
                return false;
            }
        }
        if (!S_ISDIR(Status.st_mode))
        {
            UE_LOG(LogRZ_SaveLoad, Warning, TEXT("Save folder %s is a link or not a folder; the save is not written through it."),
                   UTF8_TO_TCHAR(Current.c_str()));
            return false;
        }
    }
    return true;
}

// Temporary files of one save file that no write of this process is using. Called under the lock.
// The process whose write a temporary file is ("<name>.json.<pid>_<n>.tmp"), 0 for a name without
// one (written before names carried it).
long WriterOfTemporary(const std::string& Name)
{
    const size_t Suffix = Name.rfind(".tmp");
    const size_t Dot = Suffix == std::string::npos || Suffix == 0 ? std::string::npos : Name.rfind('.', Suffix - 1);
    const size_t Separator = Dot == std::string::npos ? std::string::npos : Name.find('_', Dot);
    if (Separator == std::string::npos || Separator > Suffix) return 0;
    long Pid = 0;
    for (size_t Index = Dot + 1; Index < Separator && Pid < 100000000L; ++Index) Pid = Pid * 10 + (Name[Index] - '0');
    return Pid;
}

// A temporary file no write is using: none of this process's, and not one of another process that
// still runs (a run of the game saving into the same folder while this one starts).
bool IsUnusedTemporary(const std::filesystem::path& Path)
{
    if (TemporariesInUse.count(Path.string())) return false;
    const long Writer = WriterOfTemporary(Path.filename().string());
    if (Writer <= 0 || Writer == static_cast<long>(::getpid())) return true;
    return ::kill(static_cast<pid_t>(Writer), 0) != 0 && errno == ESRCH;
}

void RemoveStaleTemporaries(const std::string& Folder, const std::string& FileName)
{
    std::error_code Error;
    std::vector<std::filesystem::path> Stale;
    for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Name = It->path().filename().string();
        if (Name.size() > FileName.size() && Name.compare(0, FileName.size(), FileName) == 0 &&
            IsTemporaryFileName(UTF8_TO_TCHAR(Name.c_str())) && IsUnusedTemporary(It->path()))
        {
            Stale.push_back(It->path());
        }
    }
    for (const std::filesystem::path& Path : Stale)
    {
        std::filesystem::remove(Path, Error);
        UE_LOG(LogRZ_SaveLoad, Log, TEXT("Removed the unfinished save file %s."), UTF8_TO_TCHAR(Path.string().c_str()));
    }
}
}

namespace
{
// Under CommitMutex.
void ForgetGonePathsIfGrown()
{
    if (CommittedSequences.size() < ForgetGonePathsAt) return;
    std::unordered_set<std::string> UnderWay;
    for (const auto& [Sequence, Path] : WritesUnderWay) UnderWay.insert(Path);
    for (auto It = CommittedSequences.begin(); It != CommittedSequences.end();)
    {
        struct stat Status;
        if (UnderWay.count(It->first) != 0 || ::lstat(It->first.c_str(), &Status) == 0 || errno != ENOENT)
        {
            ++It;
            continue;
        }
        CommittedWithBackup.erase(It->first);
        It = CommittedSequences.erase(It);
    }
    ForgetGonePathsAt = std::max(MinForgetGonePathsAt, CommittedSequences.size() * 2);
}
}

bool MakeFolderChain(const FString& Folder)
{
    return MakeFolderChainBelowRoot(Folder);
}

bool IsLink(const FString& Path)
{
    struct stat Status;
    return ::lstat(Native(Path).c_str(), &Status) == 0 && S_ISLNK(Status.st_mode);
}

uint64 BeginWrite(const FString& Path)
{
    const uint64 Sequence = NextSequence.fetch_add(1);
    std::lock_guard<std::mutex> Lock(CommitMutex);
    WritesUnderWay.emplace(Sequence, Native(Path));
    return Sequence;
}

void AbandonWrite(uint64 Sequence)
{
    std::lock_guard<std::mutex> Lock(CommitMutex);
    WritesUnderWay.erase(Sequence);
}

int32 NumTrackedPaths()
{
    std::lock_guard<std::mutex> Lock(CommitMutex);
    return static_cast<int32>(CommittedSequences.size());
}

const FString& ChecksumMemberName()
{
    static const FString Name(TEXT("SaveChecksum"));
    return Name;
}

void AppendChecksum(FString& Text)
{
    const std::string& Bytes = Text.ToStdString();
    if (Bytes.size() < 2 || Bytes.back() != '}')
    {
        return;
    }
    const FString Checksum = ChecksumText(Bytes, Bytes.size());
    // "{}" gets no leading comma.
    const bool bEmpty = Bytes.size() == 2;
    Text = Text.Left(Text.Len() - 1) + (bEmpty ? FString(ChecksumPrefix + 1) : FString(ChecksumPrefix)) + Checksum + TEXT("\"}");
}

EChecksum CheckChecksum(const FString& Text)
{
    const std::string& Bytes = Text.ToStdString();
    const size_t PrefixLength = sizeof(ChecksumPrefix) - 1;
    const size_t Tail = PrefixLength + ChecksumDigits + 2;
    if (Bytes.size() < Tail + 1)
    {
        return EChecksum::Absent;
    }
    // The tail against the member's form: the prefix, eight hexadecimal digits and "\"}". A file
    // written without the member ends otherwise in most of those bytes; one whose member was hit by
    // a flipped bit or two differs in a few.
    constexpr size_t MostDamagedBytes = 3;
    size_t Differing = 0;
    const size_t Start = Bytes.size() - Tail;
    for (size_t Index = 0; Index < Tail; ++Index)
    {
        const char Byte = Bytes[Start + Index];
        bool bFits = false;
        if (Index < PrefixLength) bFits = Byte == ChecksumPrefix[Index];
        else if (Index < PrefixLength + ChecksumDigits) bFits = (Byte >= '0' && Byte <= '9') || (Byte >= 'A' && Byte <= 'F');
        else bFits = Byte == "\"}"[Index - PrefixLength - ChecksumDigits];
        if (!bFits) ++Differing;
    }
    if (Differing > MostDamagedBytes)
    {
        return EChecksum::Absent;
    }
    if (Differing > 0)
    {
        return EChecksum::Mismatch;
    }
    std::string Original = Bytes.substr(0, Bytes.size() - Tail);
    Original += '}';
    const FString Saved = UTF8_TO_TCHAR(Bytes.substr(Bytes.size() - ChecksumDigits - 2, ChecksumDigits).c_str());
    return ChecksumText(Original, Original.size()).Equals(Saved, ESearchCase::CaseSensitive) ? EChecksum::Valid : EChecksum::Mismatch;
}

EReadResult ReadSaveFile(const FString& Path, int64 MaxBytes, FString& OutText, int64& OutSize)
{
    OutText.Reset();
    OutSize = 0;
    const int Descriptor = ::open(Native(Path).c_str(), O_RDONLY | O_CLOEXEC);
    if (Descriptor < 0)
    {
        return errno == ENOENT ? EReadResult::Missing : EReadResult::Unreadable;
    }
    struct stat Status;
    if (::fstat(Descriptor, &Status) != 0 || !S_ISREG(Status.st_mode))
    {
        ::close(Descriptor);
        return EReadResult::Unreadable;
    }
    OutSize = static_cast<int64>(Status.st_size);
    // The text decoder takes an int32 length: larger files are never read whatever the limit.
    if (OutSize > MaxBytes || OutSize > int64(std::numeric_limits<int32>::max()))
    {
        ::close(Descriptor);
        return EReadResult::TooLarge;
    }
    // Read straight into the text: a file of 7-bit characters (what the writer makes unless the
    // document holds wider ones) is its own text, and is then held once.
    std::string& Bytes = OutText.GetStdString();
    Bytes.resize(static_cast<size_t>(OutSize));
    size_t Done = 0;
    while (Done < Bytes.size())
    {
        const ssize_t Read = ::read(Descriptor, Bytes.data() + Done, Bytes.size() - Done);
        if (Read < 0 && errno == EINTR) continue;
        if (Read <= 0) break;
        Done += static_cast<size_t>(Read);
    }
    ::close(Descriptor);
    if (Done != Bytes.size())
    {
        OutText.Reset();
        return EReadResult::Unreadable;
    }
    // Anything else (byte-order marks, UTF-16, 8-bit text) goes through the engine's decoder.
    if (std::any_of(Bytes.begin(), Bytes.end(), [](char Byte) { return static_cast<unsigned char>(Byte) >= 0x80; }))
    {
        const std::string Raw = std::move(Bytes);
        OutText.Reset();
        FFileHelper::BufferToString(OutText, reinterpret_cast<const uint8*>(Raw.data()), static_cast<int32>(Raw.size()));
    }
    return EReadResult::Ok;
}

FString BackupPathOf(const FString& Path)
{
    return Path + TEXT(".bak");
}

bool IsTemporaryFileName(const FString& FileName)
{
    // "<name>.json.<digits>.tmp", or "<name>.json.<digits>_<digits>.tmp" (the writer's process and
    // its write)
    const std::string& Name = FileName.ToStdString();
    const size_t Suffix = Name.rfind(".tmp");
    if (Suffix == std::string::npos || Suffix + 4 != Name.size())
    {
        return false;
    }
    const size_t Dot = Name.rfind('.', Suffix - 1);
    if (Dot == std::string::npos || Dot + 1 >= Suffix || Dot < 5 || Name.compare(Dot - 5, 5, ".json") != 0)
    {
        return false;
    }
    bool bSeparated = false;
    for (size_t Index = Dot + 1; Index < Suffix; ++Index)
    {
        const bool bSeparator = Name[Index] == '_' && !bSeparated && Index > Dot + 1 && Index + 1 < Suffix;
        if (bSeparator) bSeparated = true;
        else if (Name[Index] < '0' || Name[Index] > '9') return false;
    }
    return true;
}

int32 RemoveStaleTemporaryFiles(const FString& Root)
{
    std::error_code Error;
    std::vector<std::filesystem::path> Stale;
    std::lock_guard<std::mutex> Lock(CommitMutex);
    for (std::filesystem::recursive_directory_iterator It(Native(Root), Error), End; !Error && It != End; It.increment(Error))
    {
        if (It->is_regular_file(Error) && IsTemporaryFileName(UTF8_TO_TCHAR(It->path().filename().string().c_str())) &&
            IsUnusedTemporary(It->path()))
        {
            Stale.push_back(It->path());
        }
    }
    for (const std::filesystem::path& Path : Stale)
    {
        std::filesystem::remove(Path, Error);
        UE_LOG(LogRZ_SaveLoad, Log, TEXT("Removed the unfinished save file %s."), UTF8_TO_TCHAR(Path.string().c_str()));
    }
    return static_cast<int32>(Stale.size());
}

void RemoveStaleTemporaryFilesOnce()
{
    static std::once_flag Once;
    std::call_once(Once, []() { RemoveStaleTemporaryFiles(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory()); });
}

bool WriteAtomically(const FString& Text, const FString& Path, uint64 Sequence, FString* OutError)
{
    return WriteBytesAtomically(FFileHelper::EncodeString(Text, FFileHelper::EEncodingOptions::AutoDetect), Path, Sequence, OutError);
}

bool RevertWrite(const FString& Path, uint64 Sequence)
{
    const std::string Target = Native(Path);
    std::lock_guard<std::mutex> Lock(CommitMutex);
    const auto Committed = CommittedSequences.find(Target);
    if (Committed == CommittedSequences.end() || Committed->second != Sequence)
    {
        return false;
    }
    const bool bHadBackup = CommittedWithBackup[Target];
    const std::string Backup = Native(BackupPathOf(Path));
    const bool bReverted = bHadBackup ? ::rename(Backup.c_str(), Target.c_str()) == 0 : ::unlink(Target.c_str()) == 0 || errno == ENOENT;
    if (bReverted)
    {
        SyncFolder(Native(FPaths::GetPath(Path)));
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("%s: the save it belonged to was not written whole; the file before it is back."), *Path);
    }
    return bReverted;
}

uint32 CrcOfBytes(const TArray<uint8>& Bytes)
{
    uint32 Crc = 0;
    const uint8* Data = Bytes.GetData();
    for (int64 Offset = 0, Size = Bytes.Num(); Offset < Size;)
    {
        const int64 Piece = std::min<int64>(Size - Offset, int64(1) << 30);
        Crc = FCrc::MemCrc32(Data + Offset, static_cast<int32>(Piece), Crc);
        Offset += Piece;
    }
    return Crc;
}

bool CrcOfFile(const FString& Path, int64 MaxBytes, uint32& OutCrc, bool* bOutMissing)
{
    if (bOutMissing) *bOutMissing = false;
    struct stat Status;
    if (::stat(Native(Path).c_str(), &Status) != 0)
    {
        if (bOutMissing) *bOutMissing = errno == ENOENT;
        return false;
    }
    TArray<uint8> Bytes;
    if (!S_ISREG(Status.st_mode) || static_cast<int64>(Status.st_size) > MaxBytes || !FFileHelper::LoadFileToArray(Bytes, *Path))
    {
        return false;
    }
    OutCrc = CrcOfBytes(Bytes);
    return true;
}

bool CopyAtomically(const FString& Source, const FString& Target, FString* OutError, uint32* OutCrc, bool* bOutDamaged)
{
    if (bOutDamaged) *bOutDamaged = false;
    const uint64 Sequence = BeginWrite(Target);
    TArray<uint8> Bytes;
    errno = 0;
    if (!FFileHelper::LoadFileToArray(Bytes, *Source))
    {
        AbandonWrite(Sequence);
        if (OutError) *OutError = FString::Printf(TEXT("it could not be read: %s"), std::strerror(errno != 0 ? errno : EIO));
        return false;
    }
    if (bOutDamaged)
    {
        FString Text;
        FFileHelper::BufferToString(Text, Bytes.GetData(), Bytes.Num());
        if (CheckChecksum(Text) == EChecksum::Mismatch)
        {
            AbandonWrite(Sequence);
            *bOutDamaged = true;
            return true;
        }
    }
    if (OutCrc) *OutCrc = CrcOfBytes(Bytes);
    return WriteBytesAtomically(Bytes, Target, Sequence, OutError);
}

bool WriteBytesAtomically(const TArray<uint8>& Bytes, const FString& Path, uint64 Sequence, FString* OutError)
{
    // However it ends, this write is no longer under way.
    struct FEnded
    {
        uint64 Sequence;
        ~FEnded() { AbandonWrite(Sequence); }
    } Ended{Sequence};
    RemoveStaleTemporaryFilesOnce();
    // The cause of a failed step: the system's text for errno as the step left it.
    const auto Fail = [OutError](const char* Step)
    {
        const int Error = errno;
        if (OutError) *OutError = FString::Printf(TEXT("%s: %s"), Step, std::strerror(Error));
        return false;
    };
    const FString Folder = FPaths::GetPath(Path);
    errno = 0;
    if (!MakeFolderChainBelowRoot(Folder))
    {
        if (errno == 0) errno = ENOTDIR;
        return Fail("its folder could not be made");
    }
    const std::string Target = Native(Path);
    const std::string Temporary = Target + "." + std::to_string(static_cast<long long>(::getpid())) + "_" +
                                  std::to_string(static_cast<unsigned long long>(Sequence)) + ".tmp";
    const std::string FolderPath = Native(Folder);
    const std::string FileName = Native(FPaths::GetCleanFilename(Path));
    {
        std::lock_guard<std::mutex> Lock(CommitMutex);
        RemoveStaleTemporaries(FolderPath, FileName);
        TemporariesInUse.insert(Temporary);
    }
    struct FInUse
    {
        const std::string& Name;
        ~FInUse()
        {
            std::lock_guard<std::mutex> Lock(CommitMutex);
            TemporariesInUse.erase(Name);
        }
    } InUse{Temporary};

    // A new file of its own: never a link or a file someone placed under the temporary name.
    const int Descriptor = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (Descriptor < 0)
    {
        return Fail("it could not be created");
    }
    bool bWritten = WriteAll(Descriptor, Bytes.GetData(), static_cast<size_t>(Bytes.Num())) && ::fsync(Descriptor) == 0;
    int WriteError = errno;
    {
        std::lock_guard<std::mutex> Lock(CommitMutex);
        if (!FailingWritePath.empty() && FailingWritePath == Target)
        {
            bWritten = false;
            WriteError = FailingWriteErrno;
        }
    }
    ::close(Descriptor);
    if (!bWritten)
    {
        ::unlink(Temporary.c_str());
        errno = WriteError;
        return Fail("it could not be written");
    }
    if (bFailBeforeRename.load())
    {
        ::unlink(Temporary.c_str());
        errno = EIO;
        return Fail("it could not be put in place");
    }

    std::lock_guard<std::mutex> Lock(CommitMutex);
    uint64& Committed = CommittedSequences[Target];
    if (Committed > Sequence)
    {
        // A save that started later is in place already; this older one gives way.
        ::unlink(Temporary.c_str());
        UE_LOG(LogRZ_SaveLoad, Verbose, TEXT("A newer save of %s is in place; an older write was dropped."), *Path);
        return true;
    }
    // The file in place becomes the backup: a second name for its bytes, so the target itself never
    // goes missing.
    struct stat Status;
    bool bBackedUp = false;
    if (::lstat(Target.c_str(), &Status) == 0 && S_ISREG(Status.st_mode))
    {
        const std::string Backup = Native(BackupPathOf(Path));
        const std::string BackupTemporary = Backup + ".new";
        ::unlink(BackupTemporary.c_str());
        if (::link(Target.c_str(), BackupTemporary.c_str()) == 0)
        {
            bBackedUp = ::rename(BackupTemporary.c_str(), Backup.c_str()) == 0;
        }
    }
    // The rename replaces whatever has the target's name (a link included) and follows nothing.
    if (::rename(Temporary.c_str(), Target.c_str()) != 0)
    {
        const int RenameError = errno;
        ::unlink(Temporary.c_str());
        errno = RenameError;
        return Fail("it could not be put in place");
    }
    SyncFolder(FolderPath);
    Committed = Sequence;
    CommittedWithBackup[Target] = bBackedUp;
    WritesUnderWay.erase(Sequence);
    ForgetGonePathsIfGrown();
    return true;
}

void SetFailBeforeRenameForTesting(bool bFail)
{
    bFailBeforeRename.store(bFail);
}

void SetStopBeforeWriteOfForTesting(const FString& Path)
{
    std::lock_guard<std::mutex> Lock(CommitMutex);
    StoppingWritePath = Native(Path);
}

bool ShouldStopBeforeWriteOf(const FString& Path)
{
    std::lock_guard<std::mutex> Lock(CommitMutex);
    return !StoppingWritePath.empty() && StoppingWritePath == Native(Path);
}

void SetFailWritesOfForTesting(const FString& Path, int Errno)
{
    std::lock_guard<std::mutex> Lock(CommitMutex);
    FailingWritePath = Native(Path);
    FailingWriteErrno = Errno;
}
}
