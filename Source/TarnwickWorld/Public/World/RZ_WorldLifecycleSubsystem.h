#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "World/RZ_WorldLifecycleTypes.h"

class UGameInstance;

// How creating a new world's metadata went.
// The step at which a world's metadata file was refused.
enum class ERZ_MetadataReadFailure : uint8
{
    None,
    Load,
    Deserialize,
    CreationTime,
    // Read, but its name or seed is not one a world can have.
    Value,
};

enum class ERZ_CreateWorldResult : uint8
{
    Created,
    // No name or no creation time.
    InvalidWorldInfo,
    // The name cannot be a folder name.
    InvalidName,
    // A world of that name is known, or another process created its metadata file first.
    AlreadyExists,
    WriteFailed,
};

// Knows the worlds the player has. Every world is a folder under the save-game directory, named after
// the world, holding its save files and the metadata file "World_Metadata.json" with the world's name,
// seed and creation time. The metadata is read when the game instance starts and kept in step by
// creation and deletion. Also holds the information of the world being played.
//
// World names become folder names, so only a name that is one plain path component is accepted,
// whether typed by a player or read back from a metadata file. A world is its folder: only
// "<save-game directory>/<World>/World_Metadata.json" whose "WorldName" is the folder's name counts.
// Seeds follow one rule wherever they come from (IsValidWorldSeed); a metadata file may also hold
// 0, a world whose seed is not chosen yet.
class URZ_WorldLifecycleSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(URZ_WorldLifecycleSubsystem, UGameInstanceSubsystem)

public:
    URZ_WorldLifecycleSubsystem() = default;

    static URZ_WorldLifecycleSubsystem* Get(const UGameInstance* GameInstance);

    void Initialize(FSubsystemCollectionBase& Collection) override;

    // Reads every "*_Metadata.json" below the save-game directory into the known metadata.
    void GetAllExistingMetadataFiles();
    // The metadata files the last listing could not read (damaged, cut short, bad values), newest first.
    const TArray<FString>& GetUnreadableMetadataFiles() const { return UnreadableMetadataFiles; }
    // Why the listing could not read a metadata file ("its \"WorldSeed\" is not a world seed ...");
    // empty for a file it read or never met.
    FString GetUnreadableMetadataReason(const FString& File) const
    {
        const FString* Reason = UnreadableMetadataReasons.Find(File);
        return Reason ? *Reason : FString();
    }
    // Reads one world's metadata file: its creation time, its name (which must be its folder's) and
    // its seed (a whole number from 1 to 2147483647; 0, a seed not chosen yet, only with
    // bSeedMayBeUnchosen). False with the reason otherwise.
    // OutFailure, when given, says which step refused the file.
    static bool ReadMetadataFile(const FString& File, FRZ_WorldInfo& OutInfo, FString& OutReason, bool bSeedMayBeUnchosen = false,
                                 ERZ_MetadataReadFailure* OutFailure = nullptr);

    // A new world created now: writes its metadata file and makes it the current world.
    void CreateNewWorldInfo(const FString& WorldName, int32 Seed);
    // CreateNewWorldInfo with its outcome. The metadata file is created exclusively: of several
    // processes creating one world at once, one succeeds and the others answer AlreadyExists.
    ERZ_CreateWorldResult CreateNewWorld(const FString& WorldName, int32 Seed);
    // Undoes the creation of the current world when its creation did not finish: removes its
    // metadata file (and its folder when nothing else is in it), forgets it and empties the current
    // world information, so the name can be used again and nothing continues a half-made world.
    // bWithItsSaves: the whole folder goes, the saves the run made in it too (a run that failed once
    // its world was made).
    bool DiscardUnfinishedWorld(const FString& WorldName, bool bWithItsSaves = false);
    // World creation of the current world finished: it is a world to continue from now on. Until
    // then its folder holds a creation marker that this process keeps locked, so a world whose
    // creating process died (killed, crashed) is known as unfinished: not listed, and its name may
    // be created again (the half-made world is discarded then).
    void MarkWorldCreationFinished(const FString& WorldName);
    // The creation marker of a world's folder.
    static FString GetCreationMarkerPath(const FString& WorldName);
    // Deletes the world's folder with everything in it and forgets the world.
    void DeleteWorld(const FString& WorldName);
    // Whether the known metadata holds a world of that name (without regard to case).
    bool DoesMetadataExistOnDisk(const FString& WorldName) const;
    // The known worlds (editor play worlds excepted) with their save files; newest first when sorted.
    void GetAllWorldSaves(TArray<FRZ_WorldSaveData>& OutWorldSaveData, bool bSortByDate) const;
    // The most recently played world; true when it has at least one save file.
    bool GetMostRecentSavedWorld(FRZ_WorldSaveData& OutSaveData) const;
    const TArray<FRZ_WorldInfo>& GetMetaDataFiles() const { return MetadataFiles; }

    // Takes the world for this process, for as long as it lives or until it takes another: a lock
    // on the world folder's "World_InUse.lock", which the system lets go when the process ends. False,
    // with OutReason "world '<name>' is in use by another process", when another process holds it.
    bool ClaimWorld(const FString& WorldName, FString* OutReason = nullptr);
    void ReleaseWorldClaim();
    static FString GetInUseMarkerPath(const FString& WorldName);

    const FRZ_WorldInfo& GetWorldInfo() const { return CurrentWorldInfo; }
    void SetWorldInfo(const FRZ_WorldInfo& NewSessionData) { CurrentWorldInfo = NewSessionData; }
    bool HasValidWorldInfo() const { return CurrentWorldInfo.IsValid(); }
    void InvalidateWorldInfo() { CurrentWorldInfo = FRZ_WorldInfo(); }

    // Records the seed that world creation chose for the current world, in the current world
    // information, its known metadata and its metadata file, so the world regenerates the same when
    // it is played again. False when there is no valid current world or the file cannot be written.
    bool SetCurrentWorldSeed(int32 NewSeed);

    // The folder of a world and the path of its metadata file.
    static FString GetWorldFolder(const FString& WorldName);
    static FString GetMetadataFilePath(const FString& WorldName);
    // Whether the name can be a world folder: one path component, not "." or "..", no separator or
    // character the file systems refuse. OutReason says why not.
    static bool IsValidWorldName(const FString& WorldName, FString* OutReason = nullptr);
    // Whether a new world may take the name: a valid world name that the save path can hold (at most
    // RZ_SaveUtilities::MaxPathComponentLength bytes) and that no folder of the save directory is kept
    // for (the local players' saves, the slots saved outside any world: "AutoSave_..."). Worlds made
    // before keep the names they have.
    static bool IsUsableNewWorldName(const FString& WorldName, FString* OutReason = nullptr);
    // Whether the number is a world seed: a whole number from 1 to 2147483647 (0 means "none yet",
    // -1 "unknown" elsewhere). OutReason says why not.
    static bool IsValidWorldSeed(double Seed, FString* OutReason = nullptr);

private:
    ERZ_CreateWorldResult TryCreateNewWorldMetadata(const FRZ_WorldInfo& NewWorldInfo);
    // Writes the file whole; with bExclusive it fails (OutExisted set) when the file already exists.
    static bool WriteMetadataFile(const FRZ_WorldInfo& WorldInfo, const TCHAR* Context, bool bExclusive = false, bool* OutExisted = nullptr);
    // The folder of the world when it lies directly in the save-game directory once links and
    // relative parts are resolved; empty otherwise.
    static FString ResolveDeletableWorldFolder(const FString& WorldName);

    // Whether the world's folder holds a creation marker that no live process holds: a creation
    // that died half-way. bOutInProgress: another process is creating it now.
    static bool IsAbandonedCreation(const FString& WorldName, bool& bOutInProgress);
    // Removes the metadata and the marker of a creation that died half-way (and the world's folder
    // when nothing else is in it); true when it did. A creation still running, or one that finished
    // meanwhile, is left alone.
    static bool RemoveAbandonedCreation(const FString& WorldName);
    void ReleaseCreationMarker(bool bRemove);

    FRZ_WorldInfo CurrentWorldInfo;
    TArray<FRZ_WorldInfo> MetadataFiles;
    TArray<FString> UnreadableMetadataFiles;
    TMap<FString, FString> UnreadableMetadataReasons;
    // The marker of the world this process is creating (its descriptor holds the lock).
    int CreationMarkerFd = -1;
    FString CreationMarkerWorld;
    // The lock of the world this process plays.
    int InUseFd = -1;
    FString InUseWorld;
public:
    void Deinitialize() override;
    void BeginDestroy() override;
};
