/*
 * Manages saved worlds as folders in the save directory, each described by a JSON metadata file.
 * Initialize scans them into MetadataFiles, the list that lookups, listings and deletions work
 * from. Creating a world takes a locked marker file first, then writes the metadata;
 * MarkWorldCreationFinished removes the marker, and one left unlocked means the creation died, so
 * the world is cleared away. A second lock file, taken by ClaimWorld, keeps two processes from
 * using one world. Both locks last as long as their file descriptors stay open, so those must be
 * closed only through the release methods.
 */
#include "World/RZ_WorldLifecycleSubsystem.h"

#include "Dom/JsonObject.h"
#include "Engine/GameInstance.h"
#include "HAL/FileManager.h"
#include "Logging/StructuredLog.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_SaveUtilities.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "World/RZ_WorldMetadataNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Worlds of editor play sessions live under this prefix and are never offered to the player.
const FString PlayInEditorPrefix = TEXT("PIE/");

bool IsPlayInEditorWorld(const FRZ_WorldInfo& WorldInfo)
{
    return WorldInfo.Name.StartsWith(PlayInEditorPrefix, ESearchCase::IgnoreCase);
}

// The seed is stored as a JSON number and read back truncated towards zero.
int32 SeedFromNumber(double Number)
{
    // The range must be checked beforehand, as ReadMetadataFile does with IsValidWorldSeed,
    // because casting a double that does not fit into int32 is undefined.
    return static_cast<int32>(std::trunc(Number));
}

std::filesystem::path ToPath(const FString& Text)
{
    return std::filesystem::path(Text.ToStdString());
}

// Last write times of files, newest first, so that of worlds that tie on their time the one written
// last comes first (and wins); ties of the write time go by path.
void SortNewestWriteFirst(TArray<FString>& Files)
{
    TArray<std::pair<std::filesystem::file_time_type, FString>> Stamped;
    for (const FString& File : Files)
    {
        std::error_code Error;
        // A file whose time cannot be read gets the smallest possible time and so ends up last.
        Stamped.Add({std::filesystem::last_write_time(ToPath(File), Error), File});
    }
    Stamped.Sort([](const auto& A, const auto& B) { return A.first != B.first ? A.first > B.first : A.second.Compare(B.second, ESearchCase::CaseSensitive) < 0; });
    Files.Reset();
    for (const auto& Entry : Stamped) Files.Add(Entry.second);
}
}

// Treats the local clock reading as if it were UTC to split it into calendar fields, then lets
// mktime read those fields as local time. In a zone two hours ahead of UTC, 12:00 becomes 10:00.
// The part below one second is set aside and added back, since time_t holds whole seconds here.
FDateTime LocalDateTimeToUtc(const FDateTime& Local)
{
    const int64 Ticks = Local.GetTicks() - FDateTime(1970, 1, 1).GetTicks();
    // Rounds down for times before 1970 as well, where plain division would round towards zero.
    // For -1 tick this gives -1 second, leaving a fraction of 9999999 ticks, so the fraction is
    // never negative.
    const int64 Seconds = Ticks >= 0 ? Ticks / ETimespan::TicksPerSecond : -((-Ticks + ETimespan::TicksPerSecond - 1) / ETimespan::TicksPerSecond);
    const int64 Fraction = Ticks - Seconds * ETimespan::TicksPerSecond;
    // The local wall-clock fields, read back through the zone rules.
    const time_t AsIfUtc = static_cast<time_t>(Seconds);
    std::tm Fields{};
    gmtime_r(&AsIfUtc, &Fields);
    // A value of -1 makes mktime work out from the zone rules whether daylight saving applied at
    // that time.
    Fields.tm_isdst = -1;
    const time_t Utc = std::mktime(&Fields);
    return FDateTime(FDateTime::FromUnixTimestamp(static_cast<int64>(Utc)).GetTicks() + Fraction);
}

// The newest save decides, and the creation time counts only for a world without saves. Creation
// times are recorded in local time, so they are converted to UTC before being compared with file
// times.
FDateTime FRZ_WorldSaveData::GetMostRecentTime() const
{
    if (SaveFiles.Num() == 0)
    {
        // No creation time is no time in any zone.
        return WorldInfo.CreationTime.GetTicks() == 0 ? WorldInfo.CreationTime : LocalDateTimeToUtc(WorldInfo.CreationTime);
    }
    FDateTime Latest = SaveFiles[0].LastModified;
    for (const FRZ_SaveFileInfo& SaveFile : SaveFiles)
    {
        if (SaveFile.LastModified > Latest)
        {
            Latest = SaveFile.LastModified;
        }
    }
    return Latest;
}

URZ_WorldLifecycleSubsystem* URZ_WorldLifecycleSubsystem::Get(const UGameInstance* GameInstance)
{
    return UGameInstance::GetSubsystem<URZ_WorldLifecycleSubsystem>(GameInstance);
}

void URZ_WorldLifecycleSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    GetAllExistingMetadataFiles();
}

FString URZ_WorldLifecycleSubsystem::GetWorldFolder(const FString& WorldName)
{
    return FPaths::Combine(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), WorldName);
}

FString URZ_WorldLifecycleSubsystem::GetCreationMarkerPath(const FString& WorldName)
{
    return FPaths::Combine(GetWorldFolder(WorldName), TEXT("World_Creating.lock"));
}

// Returns true for a marker that exists but is not locked, and sets bOutInProgress for one that
// is. Without a marker both are false, which is the state of a finished world. The test briefly
// takes the lock itself; closing the descriptor gives it back.
bool URZ_WorldLifecycleSubsystem::IsAbandonedCreation(const FString& WorldName, bool& bOutInProgress)
{
    bOutInProgress = false;
    const std::string Marker = GetCreationMarkerPath(WorldName).ToStdString();
    const int Fd = ::open(Marker.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0) return false;
    // The creating process holds the lock for as long as it lives; a marker nobody holds is left
    // from a creation that died.
    const bool bLocked = ::flock(Fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(Fd);
    bOutInProgress = bLocked;
    return !bLocked;
}

// Clears away a world whose creation died and returns true only if it did so. The lock must be
// held from the check to the removal, and the open file must still be the one at that path:
// comparing device and inode reveals a marker that was removed or replaced between opening and
// locking.
bool URZ_WorldLifecycleSubsystem::RemoveAbandonedCreation(const FString& WorldName)
{
    const FString Folder = ResolveDeletableWorldFolder(WorldName);
    if (Folder.IsEmpty()) return false;
    const std::string Marker = GetCreationMarkerPath(WorldName).ToStdString();
    const int Fd = ::open(Marker.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0) return false;
    // Under the lock no creation of the name can start or end. A marker no longer on disk is one a
    // creation removed as it finished: that world is whole.
    struct stat Held{};
    struct stat OnDisk{};
    const bool bAbandoned = ::flock(Fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(Fd, &Held) == 0 && ::stat(Marker.c_str(), &OnDisk) == 0 &&
                            Held.st_dev == OnDisk.st_dev && Held.st_ino == OnDisk.st_ino;
    std::error_code Error;
    if (bAbandoned)
    {
        // The metadata goes before the marker. If the process stops between the two steps, the
        // marker still tells the next run that the world is unfinished.
        std::filesystem::remove(ToPath(Folder) / ToPath(RZ_WorldMetadataNames::MetadataFileName), Error);
        ::unlink(Marker.c_str());
    }
    ::close(Fd);
    // The folder goes only when the creation left nothing else in it.
    if (bAbandoned) std::filesystem::remove(ToPath(Folder), Error);
    return bAbandoned;
}

// Closing the descriptor drops the lock. With bRemove the creation is over and leaves no trace;
// without it the unlocked marker stays behind and reads as an abandoned creation. A second call
// does nothing, because the descriptor is then -1.
void URZ_WorldLifecycleSubsystem::ReleaseCreationMarker(bool bRemove)
{
    if (CreationMarkerFd < 0) return;
    // Unlinked while still locked, so no other process can lock the marker in between and take the
    // world for abandoned.
    if (bRemove) ::unlink(GetCreationMarkerPath(CreationMarkerWorld).ToStdString().c_str());
    ::close(CreationMarkerFd);
    CreationMarkerFd = -1;
    CreationMarkerWorld.Empty();
}

FString URZ_WorldLifecycleSubsystem::GetInUseMarkerPath(const FString& WorldName)
{
    return FPaths::Combine(GetWorldFolder(WorldName), TEXT("World_InUse.lock"));
}

// Takes the world for this process by locking its in-use marker, which needs the world's folder to
// exist. Claiming the world already held succeeds at once, in any letter case. One claim is held
// at a time, and a failed attempt leaves the earlier one in place.
bool URZ_WorldLifecycleSubsystem::ClaimWorld(const FString& WorldName, FString* OutReason)
{
    if (InUseFd >= 0 && InUseWorld.Equals(WorldName, ESearchCase::IgnoreCase)) return true;
    const auto Fail = [&](const FString& Reason)
    {
        if (OutReason) *OutReason = Reason;
        UE_LOGFMT(LogWorldLifecycle, Warning, "ClaimWorld: {0}", Reason);
        return false;
    };
    if (!IsValidWorldName(WorldName)) return Fail(FString::Printf(TEXT("the world name '%s' cannot be a folder name"), *WorldName));
    const std::string Marker = GetInUseMarkerPath(WorldName).ToStdString();
    const int Fd = ::open(Marker.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (Fd < 0) return Fail(FString::Printf(TEXT("the world '%s' cannot be taken: %s"), *WorldName, std::strerror(errno)));
    if (::flock(Fd, LOCK_EX | LOCK_NB) != 0)
    {
        // Saved at once, because close may overwrite errno before the message is built.
        const int Error = errno;
        ::close(Fd);
        return Fail(Error == EWOULDBLOCK ? FString::Printf(TEXT("world '%s' is in use by another process"), *WorldName)
                                         : FString::Printf(TEXT("the world '%s' cannot be taken: %s"), *WorldName, std::strerror(Error)));
    }
    // The old claim is given up only now that the new lock is held.
    ReleaseWorldClaim();
    InUseFd = Fd;
    InUseWorld = WorldName;
    return true;
}

void URZ_WorldLifecycleSubsystem::ReleaseWorldClaim()
{
    if (InUseFd < 0) return;
    // The marker stays: removing it could let two processes lock two different files of one name.
    ::close(InUseFd);
    InUseFd = -1;
    InUseWorld.Empty();
}

// Ignores any world other than the one this process is creating, so it can be called for every
// finished world, loaded ones included.
void URZ_WorldLifecycleSubsystem::MarkWorldCreationFinished(const FString& WorldName)
{
    if (CreationMarkerFd < 0 || !CreationMarkerWorld.Equals(WorldName, ESearchCase::CaseSensitive)) return;
    ReleaseCreationMarker(/*bRemove*/ true);
    UE_LOGFMT(LogWorldLifecycle, Log, "World '{0}' finished its creation", WorldName);
}

void URZ_WorldLifecycleSubsystem::Deinitialize()
{
    // The marker stays on disk: a world that did finish has already had it removed by
    // MarkWorldCreationFinished.
    ReleaseCreationMarker(/*bRemove*/ false);
    ReleaseWorldClaim();
    Super::Deinitialize();
}

void URZ_WorldLifecycleSubsystem::BeginDestroy()
{
    // A creation still unfinished keeps its marker: the next run knows the world is half-made.
    ReleaseCreationMarker(/*bRemove*/ false);
    ReleaseWorldClaim();
    Super::BeginDestroy();
}

FString URZ_WorldLifecycleSubsystem::GetMetadataFilePath(const FString& WorldName)
{
    return FPaths::Combine(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), WorldName, RZ_WorldMetadataNames::MetadataFileName);
}

bool URZ_WorldLifecycleSubsystem::IsValidWorldName(const FString& WorldName, FString* OutReason)
{
    return FPaths::IsValidPathComponent(WorldName, OutReason);
}

// Stricter than IsValidWorldName, which is also applied to worlds already on disk. The length
// limit and the reserved names bind new worlds only, so existing ones stay readable.
bool URZ_WorldLifecycleSubsystem::IsUsableNewWorldName(const FString& WorldName, FString* OutReason)
{
    if (!IsValidWorldName(WorldName, OutReason)) return false;
    // The limit is in bytes, not in characters.
    if (WorldName.NumBytes() > RZ_SaveUtilities::MaxPathComponentLength)
    {
        if (OutReason) *OutReason = FString::Printf(TEXT("a world name has at most %d bytes"), RZ_SaveUtilities::MaxPathComponentLength);
        return false;
    }
    // Folders of the save directory that hold what is no world's: a world of such a name would share
    // its folder, or its slots' files, with them.
    static const TCHAR* const Reserved[] = {TEXT("LocalPlayerData")};
    for (const TCHAR* Name : Reserved)
    {
        if (WorldName.Equals(Name, ESearchCase::IgnoreCase))
        {
            if (OutReason) *OutReason = FString::Printf(TEXT("the save folder '%s' is kept for the game's own saves"), Name);
            return false;
        }
    }
    if (WorldName.StartsWith(TEXT("AutoSave_"), ESearchCase::IgnoreCase))
    {
        if (OutReason) *OutReason = TEXT("names beginning with 'AutoSave_' are kept for save slots");
        return false;
    }
    return true;
}

// Takes a double so that a number from JSON can be judged before it is narrowed. 2.5 fails the
// whole-number test, 0 and 2147483648 fail the range, and NaN fails every comparison.
bool URZ_WorldLifecycleSubsystem::IsValidWorldSeed(double Seed, FString* OutReason)
{
    if (Seed >= 1.0 && Seed <= static_cast<double>(std::numeric_limits<int32>::max()) && Seed == std::trunc(Seed)) return true;
    if (OutReason) *OutReason = TEXT("a world seed is a whole number from 1 to 2147483647");
    return false;
}

// Rebuilds the list of worlds from disk. Each file found is passed over if it lies in the wrong
// place, removed if its creation died, skipped if its creation is still running, put on the
// unreadable lists with a reason, or added to MetadataFiles. The scan therefore changes the disk
// as well as the lists.
void URZ_WorldLifecycleSubsystem::GetAllExistingMetadataFiles()
{
    const FString SaveDirectory = URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory();
    TArray<FString> Files;
    IFileManager::Get().FindFilesRecursive(Files, *SaveDirectory, *(FString(TEXT("*")) + RZ_WorldMetadataNames::MetadataFileSuffix), true,
                                           false);
    MetadataFiles.Empty();
    UnreadableMetadataFiles.Empty();
    UnreadableMetadataReasons.Empty();
    // Sets the order of MetadataFiles, which the stable sort in GetAllWorldSaves keeps for worlds
    // with equal times.
    SortNewestWriteFirst(Files);

    FString SaveDirectoryNormalized = SaveDirectory;
    // Brings the directory into the form GetPath returns, without a trailing slash, so the
    // comparison below can match.
    FPaths::NormalizeDirectoryName(SaveDirectoryNormalized);
    for (const FString& File : Files)
    {
        // A world is its folder: only "<World>/World_Metadata.json" right below the save-game
        // directory counts, not a file deeper down or one whose name merely ends the same.
        const FString Folder = FPaths::GetPath(File);
        // With a save directory of /Saves, /Saves/Oak/World_Metadata.json passes, while
        // /Saves/Oak/Backup/World_Metadata.json fails because its folder's parent is /Saves/Oak.
        if (FPaths::GetCleanFilename(File) != RZ_WorldMetadataNames::MetadataFileName || FPaths::GetPath(Folder) != SaveDirectoryNormalized)
        {
            UE_LOGFMT(LogWorldLifecycle, Warning,
                      "GetAllExistingMetadataFiles: Skipped {0}: a world's metadata file is {1} in the world's folder right below {2}", File,
                      RZ_WorldMetadataNames::MetadataFileName, SaveDirectory);
            continue;
        }
        const FString FolderNameOfFile = FPaths::GetCleanFilename(Folder);
        bool bInProgress = false;
        // The marker this process holds would look locked when opened a second time, since flock
        // ties a lock to the open file and not to the process. Without this exception the scan
        // would skip the world being created here.
        const bool bOwnCreation = CreationMarkerFd >= 0 && CreationMarkerWorld.Equals(FolderNameOfFile, ESearchCase::CaseSensitive);
        // A creation that died half-way is no world: it goes, and the next listing does not see it.
        if (!bOwnCreation && IsValidWorldName(FolderNameOfFile) && RemoveAbandonedCreation(FolderNameOfFile))
        {
            UE_LOGFMT(LogWorldLifecycle, Warning, "GetAllExistingMetadataFiles: Removed the world '{0}', whose creation never finished",
                      FolderNameOfFile);
            continue;
        }
        // Reached when nothing was removed: either another creation holds the lock, or the marker
        // is abandoned but the world could not be cleared away. Neither is listed.
        if (!bOwnCreation && IsValidWorldName(FolderNameOfFile) &&
            (IsAbandonedCreation(FolderNameOfFile, bInProgress) || bInProgress))
        {
            UE_LOGFMT(LogWorldLifecycle, Warning, "GetAllExistingMetadataFiles: Skipped the world '{0}': its creation {1}", FolderNameOfFile,
                      bInProgress ? TEXT("is still running") : TEXT("never finished"));
            continue;
        }
        FRZ_WorldInfo WorldInfo;
        FString Reason;
        // A seed of 0 is a world whose seed is not chosen yet: only this process's own creation has one.
        ERZ_MetadataReadFailure Failure = ERZ_MetadataReadFailure::None;
        if (!ReadMetadataFile(File, WorldInfo, Reason, /*bSeedMayBeUnchosen*/ bOwnCreation, &Failure))
        {
            switch (Failure)
            {
            case ERZ_MetadataReadFailure::Load:
                UE_LOGFMT(LogWorldLifecycle, Warning, "GetAllExistingMetadataFiles: Failed to load metadata file at path {0}", File);
                break;
            case ERZ_MetadataReadFailure::Deserialize:
                UE_LOGFMT(LogWorldLifecycle, Warning, "GetAllExistingMetadataFiles: Failed to deserialize metadata file at path {0}", File);
                break;
            case ERZ_MetadataReadFailure::CreationTime:
                UE_LOGFMT(LogWorldLifecycle, Warning, "GetAllExistingMetadataFiles: Failed to parse creation time for metadata file at path {0}",
                          File);
                break;
            default:
                break;
            }
            UE_LOGFMT(LogWorldLifecycle, Warning, "GetAllExistingMetadataFiles: The metadata file {0} cannot be read: {1}", File, Reason);
            // Unreadable files are remembered together with the reason and left on disk untouched.
            UnreadableMetadataFiles.Add(File);
            UnreadableMetadataReasons.Add(File, Reason);
            continue;
        }
        MetadataFiles.Add(WorldInfo);
    }
}

// Fills OutInfo from one file and stops at the first problem, in the order load, JSON, creation
// time, name, seed. On failure OutInfo may hold the fields read so far, so callers must go by the
// return value. OutFailure gives the kind of problem and OutReason the text for it.
bool URZ_WorldLifecycleSubsystem::ReadMetadataFile(const FString& File, FRZ_WorldInfo& OutInfo, FString& OutReason, bool bSeedMayBeUnchosen,
                                                   ERZ_MetadataReadFailure* OutFailure)
{
    OutInfo = FRZ_WorldInfo();
    const auto Fail = [&](ERZ_MetadataReadFailure Failure, FString Reason)
    {
        if (OutFailure) *OutFailure = Failure;
        OutReason = MoveTemp(Reason);
        return false;
    };
    if (OutFailure) *OutFailure = ERZ_MetadataReadFailure::None;
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, *File)) return Fail(ERZ_MetadataReadFailure::Load, TEXT("the file cannot be read"));
    TSharedPtr<FJsonObject> Root;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root) || !Root)
    {
        return Fail(ERZ_MetadataReadFailure::Deserialize, TEXT("it is not a JSON object"));
    }
    FString CreationText;
    if (!Root->TryGetStringField(RZ_WorldMetadataNames::CreationTimeKey, CreationText) || !FDateTime::Parse(CreationText, OutInfo.CreationTime))
    {
        return Fail(ERZ_MetadataReadFailure::CreationTime,
                    FString::Printf(TEXT("its \"%s\" is not a time"), *RZ_WorldMetadataNames::CreationTimeKey));
    }
    OutInfo.Name = Root->GetStringField(RZ_WorldMetadataNames::WorldNameKey);
    // The name is used as a folder name later on (listing, deleting): a file that names a place
    // outside its own folder is not a world of ours.
    FString Reason;
    if (!IsValidWorldName(OutInfo.Name, &Reason))
    {
        return Fail(ERZ_MetadataReadFailure::Value,
                    FString::Printf(TEXT("its world name '%s' is not usable: %s"), *OutInfo.Name.Left(64), *Reason));
    }
    const FString FolderName = FPaths::GetCleanFilename(FPaths::GetPath(File));
    // The comparison is exact, so a folder that was copied or renamed by hand is refused until its
    // metadata names it. Otherwise two folders could claim one world name, and deleting one could
    // hit the other.
    if (!OutInfo.Name.Equals(FolderName, ESearchCase::CaseSensitive))
    {
        return Fail(ERZ_MetadataReadFailure::Value,
                    FString::Printf(TEXT("it names the world '%s', not its folder '%s'"), *OutInfo.Name.Left(64), *FolderName));
    }
    // The seed the world was made with, as it was written: a whole number from 1 to 2147483647
    // (never re-drawn: another seed is another terrain under the saved world).
    const TSharedPtr<FJsonValue> SeedValue = Root->TryGetField(RZ_WorldMetadataNames::WorldSeedKey);
    double Seed = 0.0;
    // The JSON type is checked as well, so a seed written as text, such as "123", is refused.
    const bool bNumber = SeedValue && SeedValue->Type == EJson::Number && SeedValue->TryGetNumber(Seed);
    // Accepted before the range check, which would turn 0 down.
    if (bNumber && Seed == 0.0 && bSeedMayBeUnchosen)
    {
        OutInfo.Seed = 0;
        return true;
    }
    if (!bNumber)
    {
        return Fail(ERZ_MetadataReadFailure::Value,
                    FString::Printf(TEXT("its \"%s\" is not a number"), *RZ_WorldMetadataNames::WorldSeedKey));
    }
    if (!IsValidWorldSeed(Seed, &Reason))
    {
        return Fail(ERZ_MetadataReadFailure::Value,
                    FString::Printf(TEXT("its \"%s\" is not a world seed (%s)"), *RZ_WorldMetadataNames::WorldSeedKey, *Reason));
    }
    OutInfo.Seed = SeedFromNumber(Seed);
    return true;
}

// Drops the result, so callers of this one learn of a failure only from the log; CreateNewWorld
// returns it.
void URZ_WorldLifecycleSubsystem::CreateNewWorldInfo(const FString& WorldName, int32 Seed)
{
    CreateNewWorld(WorldName, Seed);
}

// A seed of 0 leaves the choice open; the real one is written later through SetCurrentWorldSeed.
ERZ_CreateWorldResult URZ_WorldLifecycleSubsystem::CreateNewWorld(const FString& WorldName, int32 Seed)
{
    FRZ_WorldInfo NewWorldInfo;
    NewWorldInfo.Name = WorldName;
    NewWorldInfo.Seed = Seed;
    // This is local time, which is why GetMostRecentTime converts it.
    NewWorldInfo.CreationTime = FDateTime::Now();
    return TryCreateNewWorldMetadata(NewWorldInfo);
}

// Returns true once the file is in place. Without bExclusive an existing file is overwritten, as a
// seed change needs. With it an existing file is left alone, and OutExisted tells that case apart
// from a failed write.
bool URZ_WorldLifecycleSubsystem::WriteMetadataFile(const FRZ_WorldInfo& WorldInfo, const TCHAR* Context, bool bExclusive, bool* OutExisted)
{
    if (OutExisted) *OutExisted = false;
    const TSharedRef<FJsonObject> Root = MakeShared<FJsonObject>();
    Root->SetStringField(RZ_WorldMetadataNames::WorldNameKey, WorldInfo.Name);
    Root->SetNumberField(RZ_WorldMetadataNames::WorldSeedKey, WorldInfo.Seed);
    Root->SetStringField(RZ_WorldMetadataNames::CreationTimeKey, WorldInfo.CreationTime.ToString());

    FString Text;
    if (!FJsonSerializer::Serialize(Root, TJsonWriterFactory<>::Create(&Text)))
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "{0}: Failed to serialize session data to JSON string.", Context);
        return false;
    }
    const FString Path = GetMetadataFilePath(WorldInfo.Name);
    // An exclusive write goes to a file of this process first and is then linked under the final
    // name, which fails when that name exists: readers never see half a file, and of several
    // processes creating one world exactly one gets it.
    const FString WritePath = bExclusive ? FString::Printf(TEXT("%s.%d.tmp"), *Path, static_cast<int32>(::getpid())) : Path;
    if (!FFileHelper::SaveStringToFile(Text, *WritePath))
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "{0}: Failed to write metadata file to path {1}", Context, Path);
        return false;
    }
    if (bExclusive)
    {
        const int Linked = ::link(WritePath.ToStdString().c_str(), Path.ToStdString().c_str());
        // Kept before the unlink, which may change errno. The temporary name goes whether or not
        // the link worked; after a successful link the data lives on under the final name.
        const int LinkError = errno;
        ::unlink(WritePath.ToStdString().c_str());
        if (Linked != 0)
        {
            if (LinkError == EEXIST)
            {
                // Not logged here, because the caller reports an existing world itself.
                if (OutExisted) *OutExisted = true;
                return false;
            }
            UE_LOGFMT(LogWorldLifecycle, Warning, "{0}: Failed to write metadata file to path {1}", Context, Path);
            return false;
        }
    }
    return true;
}

// Checks the info and the name, clears away a dead creation of that name, takes the marker, writes
// the metadata and only then makes the world the current one. Until that last step no member of
// this object refers to the new world, so every failure return has to close the descriptor itself.
// On success the descriptor passes to CreationMarkerFd and the lock stays held until the creation
// ends.
ERZ_CreateWorldResult URZ_WorldLifecycleSubsystem::TryCreateNewWorldMetadata(const FRZ_WorldInfo& NewWorldInfo)
{
    if (!NewWorldInfo.IsValid())
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "TryCreateNewWorldMetadata: Session data is not valid. Cannot create world metadata.");
        return ERZ_CreateWorldResult::InvalidWorldInfo;
    }
    FString Reason;
    if (!IsUsableNewWorldName(NewWorldInfo.Name, &Reason))
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "TryCreateNewWorldMetadata: World name '{0}' cannot be a folder name: {1}", NewWorldInfo.Name,
                  Reason);
        return ERZ_CreateWorldResult::InvalidName;
    }
    // A world whose creation died half-way is no world: its name is free again.
    if (RemoveAbandonedCreation(NewWorldInfo.Name))
    {
        // The list must forget the discarded world too, or the check below would still report its
        // name as taken.
        MetadataFiles.RemoveAll([&NewWorldInfo](const FRZ_WorldInfo& Known)
                                { return Known.Name.Equals(NewWorldInfo.Name, ESearchCase::CaseSensitive); });
        UE_LOGFMT(LogWorldLifecycle, Warning, "TryCreateNewWorldMetadata: Discarded the world '{0}', whose creation never finished",
                  NewWorldInfo.Name);
    }
    bool bInProgress = false;
    IsAbandonedCreation(NewWorldInfo.Name, bInProgress);
    // Only a first check against the list in memory. A world another process made since the last
    // scan is caught by the lock or by the exclusive write further down.
    bool bExisted = bInProgress || DoesMetadataExistOnDisk(NewWorldInfo.Name);
    // The marker first, locked for as long as this creation runs; then the metadata.
    int MarkerFd = -1;
    bool bCreatedMarker = false;
    if (!bExisted)
    {
        std::error_code Error;
        // A world folder is a folder of the save directory, never one reached through a link.
        if (std::filesystem::is_symlink(ToPath(GetWorldFolder(NewWorldInfo.Name)), Error))
        {
            UE_LOGFMT(LogWorldLifecycle, Warning, "TryCreateNewWorldMetadata: The world folder {0} is a link; nothing is written through it",
                      GetWorldFolder(NewWorldInfo.Name));
            return ERZ_CreateWorldResult::WriteFailed;
        }
        // The error is not looked at here: without the folder, opening the marker fails and is
        // reported below.
        std::filesystem::create_directories(ToPath(GetWorldFolder(NewWorldInfo.Name)), Error);
        const std::string MarkerPath = GetCreationMarkerPath(NewWorldInfo.Name).ToStdString();
        MarkerFd = ::open(MarkerPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        bCreatedMarker = MarkerFd >= 0;
        // The marker already exists, so it is opened without creating it. bCreatedMarker stays
        // false, which later keeps a file made by someone else from being deleted here.
        if (MarkerFd < 0 && errno == EEXIST) MarkerFd = ::open(MarkerPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (MarkerFd < 0)
        {
            UE_LOGFMT(LogWorldLifecycle, Warning, "TryCreateNewWorldMetadata: Failed to write the creation marker {0}",
                      GetCreationMarkerPath(NewWorldInfo.Name));
            return ERZ_CreateWorldResult::WriteFailed;
        }
        // Someone else holds the lock and is creating this very world, so it counts as existing.
        if (::flock(MarkerFd, LOCK_EX | LOCK_NB) != 0)
        {
            ::close(MarkerFd);
            MarkerFd = -1;
            bExisted = true;
        }
    }
    // bExisted is tested again after the write, which may have set it. A name that turned out to
    // be taken skips this branch and is handled by the next one; only a real write failure ends
    // here.
    if (!bExisted && !WriteMetadataFile(NewWorldInfo, TEXT("TryCreateNewWorldMetadata"), true, &bExisted) && !bExisted)
    {
        if (bCreatedMarker) ::unlink(GetCreationMarkerPath(NewWorldInfo.Name).ToStdString().c_str());
        ::close(MarkerFd);
        return ERZ_CreateWorldResult::WriteFailed;
    }
    if (bExisted && MarkerFd >= 0)
    {
        // Another process's world of that name: a marker made just now goes again, any other stays.
        if (bCreatedMarker) ::unlink(GetCreationMarkerPath(NewWorldInfo.Name).ToStdString().c_str());
        ::close(MarkerFd);
        MarkerFd = -1;
    }
    if (bExisted)
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "TryCreateNewWorldMetadata: Metadata already exists for world '{0}'. Cannot create new metadata.",
                  NewWorldInfo.Name);
        return ERZ_CreateWorldResult::AlreadyExists;
    }
    // Lets go of a marker from an earlier creation first, since its descriptor would otherwise be
    // lost. That marker stays on disk, so a world left unfinished is still recognised as such.
    ReleaseCreationMarker(/*bRemove*/ false);
    CreationMarkerFd = MarkerFd;
    CreationMarkerWorld = NewWorldInfo.Name;
    CurrentWorldInfo = NewWorldInfo;
    MetadataFiles.Add(NewWorldInfo);
    UE_LOGFMT(LogWorldLifecycle, Log, "Created new world metadata file for world '{0}' at path {1}", NewWorldInfo.Name,
              GetMetadataFilePath(NewWorldInfo.Name));
    return ERZ_CreateWorldResult::Created;
}

// Works only for the current world and only with its exact name. It returns whether the metadata
// file was removed; the markers, the list entry and the current world are dropped even if that is
// false. With bWithItsSaves the whole folder goes, otherwise only an empty one.
bool URZ_WorldLifecycleSubsystem::DiscardUnfinishedWorld(const FString& WorldName, bool bWithItsSaves)
{
    if (!CurrentWorldInfo.IsValid() || !CurrentWorldInfo.Name.Equals(WorldName, ESearchCase::CaseSensitive) || !IsValidWorldName(WorldName))
    {
        return false;
    }
    const FString Folder = ResolveDeletableWorldFolder(WorldName);
    if (Folder.IsEmpty()) return false;
    std::error_code Error;
    const bool bRemoved = std::filesystem::remove(ToPath(Folder) / ToPath(RZ_WorldMetadataNames::MetadataFileName), Error) && !Error;
    // The markers lie in the world's folder, so they have to go before it: a plain remove fails on
    // a folder that is not empty.
    if (CreationMarkerWorld.Equals(WorldName, ESearchCase::CaseSensitive)) ReleaseCreationMarker(/*bRemove*/ true);
    if (InUseFd >= 0 && InUseWorld.Equals(WorldName, ESearchCase::CaseSensitive))
    {
        // Nobody plays a world that is not there: its marker goes with it.
        ::unlink(GetInUseMarkerPath(WorldName).ToStdString().c_str());
        ReleaseWorldClaim();
    }
    // The folder goes only when the world left nothing else in it (or what it left is the failed
    // run's own saves).
    if (bWithItsSaves) std::filesystem::remove_all(ToPath(Folder), Error);
    else std::filesystem::remove(ToPath(Folder), Error);
    MetadataFiles.RemoveAll([&WorldName](const FRZ_WorldInfo& Known) { return Known.Name.Equals(WorldName, ESearchCase::CaseSensitive); });
    InvalidateWorldInfo();
    UE_LOGFMT(LogWorldLifecycle, Log, "Discarded the unfinished world '{0}'", WorldName);
    return bRemoved;
}

// Changes the current world, its entry in the list and its file together, so that a listing agrees
// with what is played. The result tells only whether the file was written; the values in memory
// are changed before that.
bool URZ_WorldLifecycleSubsystem::SetCurrentWorldSeed(int32 NewSeed)
{
    if (!CurrentWorldInfo.IsValid() || !IsValidWorldName(CurrentWorldInfo.Name))
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "SetCurrentWorldSeed: There is no valid current world to store seed {0} in.", NewSeed);
        return false;
    }
    CurrentWorldInfo.Seed = NewSeed;
    for (FRZ_WorldInfo& Known : MetadataFiles)
    {
        if (Known.Name.Equals(CurrentWorldInfo.Name, ESearchCase::IgnoreCase))
        {
            Known.Seed = NewSeed;
            break;
        }
    }
    // Not exclusive, because the file already exists and is meant to be replaced.
    return WriteMetadataFile(CurrentWorldInfo, TEXT("SetCurrentWorldSeed"));
}

// Answers from the list of the last scan and later changes, without reading the disk. Letter case
// is ignored, so Oak and oak count as one world.
bool URZ_WorldLifecycleSubsystem::DoesMetadataExistOnDisk(const FString& WorldName) const
{
    for (const FRZ_WorldInfo& Known : MetadataFiles)
    {
        if (Known.Name.Equals(WorldName, ESearchCase::IgnoreCase))
        {
            return true;
        }
    }
    return false;
}

// Builds one entry per known world, with its save slots read from disk on every call. Worlds
// without saves are included; those of editor sessions are left out.
void URZ_WorldLifecycleSubsystem::GetAllWorldSaves(TArray<FRZ_WorldSaveData>& OutWorldSaveData, bool bSortByDate) const
{
    OutWorldSaveData.Empty();
    for (const FRZ_WorldInfo& Known : MetadataFiles)
    {
        if (IsPlayInEditorWorld(Known))
        {
            continue;
        }
        FRZ_WorldSaveData Entry;
        Entry.WorldInfo = Known;
        URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(GetWorldFolder(Known.Name), Entry.SaveFiles, true);
        OutWorldSaveData.Add(MoveTemp(Entry));
    }
    if (bSortByDate)
    {
        // Newest first; the stable sort leaves worlds with equal times in list order.
        OutWorldSaveData.StableSort([](const FRZ_WorldSaveData& A, const FRZ_WorldSaveData& B)
                                    { return A.GetMostRecentTime() > B.GetMostRecentTime(); });
    }
}

// Copies the world with the latest time into OutSaveData and returns whether it has a save file.
// If a freshly created world without saves is the latest, the result is false although OutSaveData
// describes it.
bool URZ_WorldLifecycleSubsystem::GetMostRecentSavedWorld(FRZ_WorldSaveData& OutSaveData) const
{
    // Whatever the caller's variable held before must not take part in the choice.
    OutSaveData = FRZ_WorldSaveData();
    TArray<FRZ_WorldSaveData> Worlds;
    GetAllWorldSaves(Worlds, true);
    for (const FRZ_WorldSaveData& World : Worlds)
    {
        // Only a strictly later time replaces the choice, so the first of several equal worlds
        // wins.
        if (World.GetMostRecentTime() > OutSaveData.GetMostRecentTime())
        {
            OutSaveData = World;
        }
    }
    return OutSaveData.SaveFiles.Num() > 0;
}

// Gives the real path of a world's folder, or an empty string when it must not be deleted. Callers
// have to test for the empty string before they remove anything.
FString URZ_WorldLifecycleSubsystem::ResolveDeletableWorldFolder(const FString& WorldName)
{
    if (!IsValidWorldName(WorldName))
    {
        return FString();
    }
    std::error_code Error;
    const std::filesystem::path SaveDirectory =
        std::filesystem::weakly_canonical(std::filesystem::absolute(ToPath(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory()), Error), Error);
    if (Error)
    {
        return FString();
    }
    // Links are resolved too: a world folder that is a link to anywhere else (another world's folder
    // included) is not deleted through it.
    const std::filesystem::path Expected = SaveDirectory / ToPath(WorldName);
    // A link resolves to its target and so differs from Expected. A name such as .. would fail in
    // the same way: Expected still contains it, while the resolved path is the parent directory. A
    // folder that does not exist still resolves, as only the existing part of the path has to be
    // real.
    const std::filesystem::path Folder = std::filesystem::weakly_canonical(Expected, Error);
    if (Error || Folder != Expected || Folder.parent_path() != SaveDirectory)
    {
        return FString();
    }
    return FString(Folder.string().c_str());
}

// Deletes a listed world with everything in its folder. A name not on the list is ignored, so
// nothing is removed for a folder the scan did not accept.
void URZ_WorldLifecycleSubsystem::DeleteWorld(const FString& WorldName)
{
    const int32 Index = MetadataFiles.IndexOfByPredicate([&WorldName](const FRZ_WorldInfo& Known)
                                                         { return Known.Name.Equals(WorldName, ESearchCase::IgnoreCase); });
    if (Index == INDEX_NONE)
    {
        return;
    }
    // The name as stored, not as passed in: the lookup ignores letter case, but the folder on disk
    // may be spelled in only one way.
    const FString KnownName = MetadataFiles[Index].Name;
    const FString Folder = ResolveDeletableWorldFolder(KnownName);
    if (Folder.IsEmpty())
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "DeleteWorld: The folder of world '{0}' is not a folder of the save-game directory. Nothing was deleted.",
                  KnownName);
        return;
    }
    if (!IFileManager::Get().DeleteDirectory(*Folder, false, true))
    {
        UE_LOGFMT(LogWorldLifecycle, Warning, "DeleteWorld: Failed to delete the folder {0} of world '{1}'.", Folder, KnownName);
        return;
    }
    // Taken off the list only after the folder is gone, so a world that could not be deleted stays
    // visible and can be tried again.
    MetadataFiles.RemoveAt(Index);
}

IMPLEMENT_STRUCT(FRZ_WorldInfo)
    .Property("Name", &FRZ_WorldInfo::Name, CPF_Edit)
    .Property("Seed", &FRZ_WorldInfo::Seed, CPF_Edit)
    .Property("CreationTime", &FRZ_WorldInfo::CreationTime, CPF_Edit);

IMPLEMENT_STRUCT(FRZ_WorldSaveData)
    .Property("WorldInfo", &FRZ_WorldSaveData::WorldInfo, CPF_Edit)
    .Property("SaveFiles", &FRZ_WorldSaveData::SaveFiles, CPF_Edit);

IMPLEMENT_CLASS(URZ_WorldLifecycleSubsystem)
    .Function("CreateNewWorldInfo", &ThisClass::CreateNewWorldInfo, FUNC_BlueprintCallable, {"WorldName", "Seed"})
    .Function("DeleteWorld", &ThisClass::DeleteWorld, FUNC_BlueprintCallable, {"WorldName"})
    .Function("DoesMetadataExistOnDisk", &ThisClass::DoesMetadataExistOnDisk, FUNC_BlueprintCallable, {"WorldName"})
    .Function("GetAllWorldSaves", &ThisClass::GetAllWorldSaves, FUNC_BlueprintCallable, {"OutWorldSaveData", "bSortByDate"})
    .Function("GetMostRecentSavedWorld", &ThisClass::GetMostRecentSavedWorld, FUNC_BlueprintCallable, {"OutSaveData"})
    .Function("GetMetaDataFiles", &ThisClass::GetMetaDataFiles, FUNC_BlueprintCallable)
    .Function("GetWorldInfo", &ThisClass::GetWorldInfo, FUNC_BlueprintCallable)
    .Function("SetWorldInfo", &ThisClass::SetWorldInfo, FUNC_BlueprintCallable, {"NewSessionData"})
    .Function("HasValidWorldInfo", &ThisClass::HasValidWorldInfo, FUNC_BlueprintCallable)
    .Function("InvalidateWorldInfo", &ThisClass::InvalidateWorldInfo, FUNC_BlueprintCallable)
    .Function("SetCurrentWorldSeed", &ThisClass::SetCurrentWorldSeed, FUNC_BlueprintCallable, {"NewSeed"});
