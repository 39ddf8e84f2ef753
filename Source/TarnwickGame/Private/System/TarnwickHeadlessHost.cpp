/*
 * Hosts a world with no player controller, ticking the engine loop itself until the session exists
 * and world creation has finished, and returns either the details of the hosted world or an error
 * text. It creates a new world or continues a saved one; for the latter,
 * TarnwickChooseSaveToContinue picks the newest slot that still loads and lists the damaged ones
 * passed over. Hosting itself runs through the game instance, and its outcome comes back through
 * the session event. All waiting shares one frame budget, and a failure after a new world was made
 * discards that world. The small helpers supply texts and lists for the errors and the result.
 */
#include "System/TarnwickHeadlessHost.h"

#include "CommonSessionSubsystem.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Misc/DateTime.h"
#include "HAL/FileManager.h"
#include "Misc/Paths.h"
#include "GameFlow/RZ_GameFlowTasks.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_TasksCollection.h"
#include "RZ_VoxelWorldSettings.h"
#include "RZ_WorldSeedSubsystem.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "System/TarnwickGameInstance.h"
#include "TarnwickGameLog.h"
#include "World/RZ_WorldCreationSubsystem.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

#include <filesystem>
#include <system_error>

namespace
{
// Fills in nothing but Error; the other fields keep their defaults, so a failed run does not
// report the frames it used.
FTarnwickHeadlessHostResult Fail(const FString& Error)
{
    // The caller reports the failure (the result carries it); the log keeps it for the record.
    UE_LOG(LogTarnwick, Log, TEXT("TarnwickHostWorldHeadless: %s"), *Error);
    FTarnwickHeadlessHostResult Result;
    Result.Error = Error;
    return Result;
}

FString DescribeId(const FPrimaryAssetId& Id)
{
    // Gives type and name joined by a colon: type Map and name Island become Map:Island.
    return FString::Printf(TEXT("%s:%s"), *Id.PrimaryAssetType.ToString(), *Id.PrimaryAssetName.ToString());
}

// The unreadable metadata files written after the world's own metadata.
TArray<FString> UnreadableNewerThan(const URZ_WorldLifecycleSubsystem& Lifecycle, const FString& WorldName)
{
    TArray<FString> Newer;
    std::error_code Error;
    const auto Own = std::filesystem::last_write_time(std::string(*URZ_WorldLifecycleSubsystem::GetMetadataFilePath(WorldName)), Error);
    // Without a time for the world's own metadata there is nothing to compare with, so no file is
    // reported.
    if (Error) return Newer;
    for (const FString& File : Lifecycle.GetUnreadableMetadataFiles())
    {
        // The call clears Error when it succeeds, so one file whose time cannot be read is left
        // out without affecting the next. A file with exactly the same time does not count as
        // newer.
        const auto Written = std::filesystem::last_write_time(std::string(*File), Error);
        if (!Error && Written > Own) Newer.Add(File);
    }
    return Newer;
}
}

namespace
{
// Why the world named Name has no readable metadata, when its folder holds a metadata file: that
// file and its reason; empty otherwise.
FString MetadataProblemOf(const FString& Name)
{
    const FString File = URZ_WorldLifecycleSubsystem::GetMetadataFilePath(Name);
    FRZ_WorldInfo Info;
    FString Reason;
    // A missing file and a readable one both give the empty string, so callers can tell only that
    // there is no problem to report. Info is needed for the call and then dropped.
    if (!IFileManager::Get().FileExists(*File) || URZ_WorldLifecycleSubsystem::ReadMetadataFile(File, Info, Reason)) return FString();
    return FString::Printf(TEXT("its metadata %s cannot be read: %s"), *File, *Reason);
}

// What a world folder holds besides its metadata and its lock, for a message: a few files by their
// path below it.
FString WhatIsLeftIn(const FString& WorldFolder)
{
    TArray<FString> Files;
    // Asks for files and not directories, so a tree of empty folders counts as nothing left.
    IFileManager::Get().FindFilesRecursive(Files, *WorldFolder, TEXT("*"), true, false);
    TArray<FString> Left;
    // Taken by value, because the path is rewritten in place below.
    for (FString File : Files)
    {
        // The trailing slash matters: the function takes the directory part of its second
        // argument, so without it the world folder's own name would stay in front of each path and
        // the comparisons below would never match.
        FPaths::MakePathRelativeTo(File, *(WorldFolder + TEXT("/")));
        if (File == TEXT("World_Metadata.json") || File == TEXT("World_InUse.lock") || File.StartsWith(TEXT("Staging/"))) continue;
        Left.Add(File);
    }
    // Sorted before it is cut, so the same folder always gives the same names in the message.
    Left.Sort();
    constexpr int32 MostNamed = 6;
    if (Left.IsEmpty()) return TEXT("nothing but its metadata");
    // With 8 files left, the first 6 are named and the text ends in "and 2 more".
    FString Named = FString::Join(TArray<FString>(Left.GetData(), FMath::Min(Left.Num(), MostNamed)), TEXT(", "));
    if (Left.Num() > MostNamed) Named += FString::Printf(TEXT(" and %d more"), Left.Num() - MostNamed);
    return TEXT("only ") + Named;
}
}

// Returns false when no slot can be loaded, and OutSlot is then left as the caller passed it. The
// skipped lists are filled in that case too, so the caller can name what was unreadable.
// OutDamagedFiles may be null.
bool TarnwickChooseSaveToContinue(const FString& WorldFolder, FRZ_SaveFileInfo& OutSlot, TArray<FString>& OutSkipped, bool& bOutFromBackup,
                                  TArray<FString>* OutDamagedFiles)
{
    OutSkipped.Reset();
    if (OutDamagedFiles) OutDamagedFiles->Reset();
    bOutFromBackup = false;
    TArray<FRZ_SaveFileInfo> Slots;
    URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(WorldFolder, Slots, false);
    struct FCandidate
    {
        FRZ_SaveFileInfo Slot;
        // Time of the file that would really be loaded, which is the backup's time when the slot's
        // own file is damaged. The best slot is chosen by this one.
        FDateTime SavedAt;
        // The time of the slot's own file, which a damaged one has too.
        FDateTime NewestAt;
        bool bLoadable = false;
        bool bFromBackup = false;
        // Set by FindLoadableFile. It changes the wording of the skipped entry and keeps the file
        // out of OutDamagedFiles, so a save of a newer game is not moved aside as damaged.
        bool bNotForThisGame = false;
    };
    TArray<FCandidate> Candidates;
    IFileManager& Files = IFileManager::Get();
    for (const FRZ_SaveFileInfo& Slot : Slots)
    {
        // A slot is a folder holding its own file; the staging save is only the copy a run made of
        // what it loaded.
        const FString Own = FPaths::Combine(WorldFolder, Slot.Name, Slot.Name + TEXT(".json"));
        // For a slot named Slot1 the own file is Slot1/Slot1.json below the world folder; an entry
        // with any other path is ignored.
        if (Slot.Name == TEXT("StagingSave") || !FPaths::IsSamePath(Slot.Path, Own)) continue;
        FCandidate Candidate{Slot, FDateTime(), Files.GetTimeStamp(*Own)};
        const FString Loadable = URZ_SaveLoadObject::FindLoadableFile(Own, &Candidate.bNotForThisGame);
        Candidate.bLoadable = !Loadable.IsEmpty();
        // A loadable file other than the slot's own one means that a backup stands in for it.
        Candidate.bFromBackup = Candidate.bLoadable && !FPaths::IsSamePath(Loadable, Own);
        Candidate.SavedAt = Candidate.bLoadable ? Files.GetTimeStamp(*Loadable) : Candidate.NewestAt;
        Candidates.Add(MoveTemp(Candidate));
    }
    const FCandidate* Best = nullptr;
    for (const FCandidate& Candidate : Candidates)
    {
        // The comparison is strict, so of two saves with the same time the one listed first wins.
        if (Candidate.bLoadable && (!Best || Candidate.SavedAt > Best->SavedAt)) Best = &Candidate;
    }
    // Best points into Candidates, and the sort below moves the elements, after which the pointer
    // would refer to another slot. Everything needed from it is copied out before that.
    const FString BestName = Best ? Best->Slot.Name : FString();
    const FDateTime BestAt = Best ? Best->SavedAt : FDateTime();
    if (Best)
    {
        OutSlot = Best->Slot;
        bOutFromBackup = Best->bFromBackup;
    }
    // Newest first, which is also the order of the entries in OutSkipped.
    Candidates.Sort([](const FCandidate& A, const FCandidate& B) { return A.NewestAt > B.NewestAt; });
    for (const FCandidate& Candidate : Candidates)
    {
        const bool bDamaged = !Candidate.bLoadable || Candidate.bFromBackup;
        // Reports a damaged slot only if its own file is at least as new as the save chosen. Say A
        // loads and is from 10:00, B was damaged at 11:00 and C at 09:00: A is chosen, B is listed
        // and C is not, as A is newer anyway. If B has a backup from 10:30, B itself is chosen
        // from that backup and is not listed. With nothing loadable, every damaged slot is listed.
        if (bDamaged && Candidate.Slot.Name != BestName && (BestName.IsEmpty() || Candidate.NewestAt >= BestAt)) 
        {
            OutSkipped.Add(Candidate.bNotForThisGame ? FString::Printf(TEXT("the save %s of a newer game"), *Candidate.Slot.Name)
                                                     : FString::Printf(TEXT("the damaged save %s"), *Candidate.Slot.Name));
            if (OutDamagedFiles && !Candidate.bNotForThisGame)
            {
                OutDamagedFiles->Add(FPaths::Combine(WorldFolder, Candidate.Slot.Name, Candidate.Slot.Name + TEXT(".json")));
            }
        }
    }
    return !BestName.IsEmpty();
}

// Runs in a fixed order: check the subsystems, load the task collection, settle the map, listen
// for the session result, prepare the world and start hosting, then tick until creation ends. The
// engine loop must already be running, and this call blocks while it ticks it.
FTarnwickHeadlessHostResult TarnwickHostWorldHeadless(FEngineLoop& Loop, const FTarnwickHeadlessHostOptions& Options)
{
    UTarnwickGameInstance* GameInstance = Cast<UTarnwickGameInstance>(Loop.GetGameInstance());
    if (!Loop.IsRunning() || !GameInstance) return Fail(TEXT("the engine is not running with the game's game instance"));
    URZ_WorldLifecycleSubsystem* Lifecycle = GameInstance->GetSubsystem<URZ_WorldLifecycleSubsystem>();
    UCommonSessionSubsystem* Sessions = GameInstance->GetSessionSubsystem();
    if (!Lifecycle || !Sessions) return Fail(TEXT("the game instance has no world lifecycle or session subsystem"));

    // The collection world creation runs must be configured, known and in memory.
    const FPrimaryAssetId CollectionId = GetDefault<URZ_VoxelWorldSettings>()->VoxelTaskCollectionId;
    if (!CollectionId.IsValid())
    {
        return Fail(TEXT("no world-creation task collection is configured (VoxelTaskCollectionId of "
                         "[/Script/RZVoxel.RZ_VoxelWorldSettings] in the Game configuration)"));
    }
    if (!UAssetManager::IsInitialized()) return Fail(TEXT("no asset manager is installed"));
    UAssetManager& Assets = UAssetManager::Get();
    // Checked apart from the load, so that an unknown id and a collection that fails to load give
    // different errors.
    if (Assets.GetPrimaryAssetPath(CollectionId).IsNull())
    {
        return Fail(FString::Printf(TEXT("the task collection '%s' was not found in the content folder %s"), *DescribeId(CollectionId),
                                    *FPaths::ProjectContentDir()));
    }
    const TSharedPtr<FStreamableHandle> CollectionLoad = Assets.LoadPrimaryAsset(CollectionId);
    // Counts on through the hosting loop below, so both share MaxFrames: with a limit of 600 and
    // 40 frames spent on loading, 560 remain for the session and world creation.
    int32 Frames = 0;
    // Loading advances while the engine ticks, so waiting without ticking could stall. The loop
    // also ends when there is no handle or the load has stopped; the check after it decides
    // whether the collection is really there.
    while (!Cast<URZ_TasksCollection>(Assets.GetPrimaryAssetObject(CollectionId)) && CollectionLoad && CollectionLoad->IsLoadingInProgress() &&
           Frames < Options.MaxFrames)
    {
        Loop.Tick(Options.DeltaSeconds);
        ++Frames;
    }
    if (!Cast<URZ_TasksCollection>(Assets.GetPrimaryAssetObject(CollectionId)))
    {
        return Fail(FString::Printf(TEXT("the task collection '%s' could not be loaded as a tasks collection"), *DescribeId(CollectionId)));
    }

    // Written to the game instance rather than kept locally, because HostGameFromSave reads the
    // map from there.
    if (Options.MapId.IsValid()) GameInstance->MainMap = Options.MapId;
    if (!GameInstance->MainMap.IsValid()) return Fail(TEXT("no map to host was given and the game instance has no main map"));

    // Stays unset until the event fires, which later separates a session that never answered from
    // one that failed.
    TOptional<FOnlineResultInformation> SessionResult;
    // The lambda writes to a local variable, so it must be unbound before this function returns.
    // FailAndDiscard does that on the failing paths and the end of the function on the successful
    // one; any new return after this point has to do the same.
    const FDelegateHandle SessionHandle =
        Sessions->OnCreateSessionCompleteEvent.AddLambda([&SessionResult](const FOnlineResultInformation& Result) { SessionResult = Result; });
    // Transport and port are set before either branch starts hosting.
    Sessions->SetNetTransport(Options.Transport);
    Sessions->SetListenPort(Options.Port);

    // Filled only once a new world has been written. It stays empty while continuing, which is
    // what keeps FailAndDiscard from deleting a saved world.
    FString CreatedWorld;
    TArray<FString> NewerUnreadable;
    FString ContinuedSlot;
    TArray<FString> SkippedSaves;
    bool bFromBackup = false;
    auto FailAndDiscard = [&](const FString& Error)
    {
        Sessions->OnCreateSessionCompleteEvent.Remove(SessionHandle);
        // A world whose creation did not finish is not left behind for -continue to pick up.
        if (!CreatedWorld.IsEmpty()) Lifecycle->DiscardUnfinishedWorld(CreatedWorld);
        return Fail(Error);
    };
    if (Options.bContinueMostRecentWorld)
    {
        FRZ_WorldSaveData SaveData;
        Lifecycle->GetAllExistingMetadataFiles();
        if (Options.WorldName.IsEmpty())
        {
            // A world without save files yet is continued too: it regenerates from its seed.
            Lifecycle->GetMostRecentSavedWorld(SaveData);
            if (!SaveData.WorldInfo.IsValid())
            {
                // Worlds whose metadata cannot be read are worlds all the same: they are named, with why.
                TArray<FString> Damaged;
                for (const FString& File : Lifecycle->GetUnreadableMetadataFiles())
                {
                    Damaged.Add(FString::Printf(TEXT("the metadata %s cannot be read: %s"), *File, *Lifecycle->GetUnreadableMetadataReason(File)));
                }
                return FailAndDiscard(Damaged.IsEmpty() ? FString(TEXT("there is no saved world to continue"))
                                                        : FString::Printf(TEXT("there is no saved world to continue: %s"), *FString::Join(Damaged, TEXT("; "))));
            }
            // Only the automatic choice needs this: a newer world with unreadable metadata may be
            // the one the user expected, so it is reported in the result.
            NewerUnreadable = UnreadableNewerThan(*Lifecycle, SaveData.WorldInfo.Name);
        }
        else
        {
            TArray<FRZ_WorldSaveData> Worlds;
            Lifecycle->GetAllWorldSaves(Worlds, true);
            // Case is ignored, so myworld finds MyWorld. From here on the spelling stored in the
            // metadata is used, not the one from the options.
            const FRZ_WorldSaveData* Named = Worlds.FindByPredicate(
                [&Options](const FRZ_WorldSaveData& World) { return World.WorldInfo.Name.Equals(Options.WorldName, ESearchCase::IgnoreCase); });
            if (!Named)
            {
                // The name comes from the options, so it is checked before a file path is built
                // from it.
                const FString Problem = URZ_WorldLifecycleSubsystem::IsValidWorldName(Options.WorldName) ? MetadataProblemOf(Options.WorldName) : FString();
                return FailAndDiscard(Problem.IsEmpty() ? FString::Printf(TEXT("there is no saved world named '%s' to continue"), *Options.WorldName)
                                                        : FString::Printf(TEXT("the world '%s' cannot be continued: %s"), *Options.WorldName, *Problem));
            }
            SaveData = *Named;
        }
        // One world is played by one process: its saves would interleave with another's.
        FString InUse;
        // Claimed before the saves are examined, so no damaged file is moved aside in a world that
        // another process is playing. HostGameFromSave claims the same world again later.
        if (!Lifecycle->ClaimWorld(SaveData.WorldInfo.Name, &InUse)) return FailAndDiscard(InUse);
        const FString WorldFolder = URZ_WorldLifecycleSubsystem::GetWorldFolder(SaveData.WorldInfo.Name);
        TArray<FRZ_SaveFileInfo> Slots;
        // Read here only to tell the two failures below apart: no slots at all, or slots of which
        // none loads.
        URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(WorldFolder, Slots, false);
        FRZ_SaveFileInfo Chosen;
        TArray<FString> DamagedFiles;
        if (TarnwickChooseSaveToContinue(WorldFolder, Chosen, SkippedSaves, bFromBackup, &DamagedFiles))
        {
            // A damaged save passed over is kept aside, as it is, before the world saves into its slot again.
            for (const FString& File : DamagedFiles)
            {
                // An empty result means no copy was kept; that file is then passed over without a
                // log line and hosting goes on.
                if (const FString Aside = URZ_SaveLoadObject::KeepFileAside(File); !Aside.IsEmpty())
                {
                    UE_LOG(LogTarnwick, Warning, TEXT("TarnwickHostWorldHeadless: the damaged save %s is kept as %s."), *File, *Aside);
                }
            }
            ContinuedSlot = Chosen.Name;
            // Only starts hosting; the session and the world come about in the tick loop below.
            GameInstance->HostGameFromSave(nullptr, Chosen, SaveData.WorldInfo);
        }
        else if (Slots.IsEmpty())
        {
            // A world without a save is never played as if new: its saved state is gone, not empty.
            return FailAndDiscard(FString::Printf(TEXT("the world '%s' has no save to continue: its folder %s holds %s"), *SaveData.WorldInfo.Name,
                                                  *WorldFolder, *WhatIsLeftIn(WorldFolder)));
        }
        else
        {
            // Saves that cannot be read are never played over: a fresh world would replace them.
            return FailAndDiscard(FString::Printf(TEXT("none of the saves of the world '%s' can be read (%s); nothing was saved over them"),
                                                  *SaveData.WorldInfo.Name, *FString::Join(SkippedSaves, TEXT(", "))));
        }
    }
    else
    {
        const bool bDefaultName = Options.WorldName.IsEmpty();
        const FString BaseName = bDefaultName ? FString::Printf(TEXT("World_%s"), *FDateTime::Now().ToString(TEXT("%Y%m%d-%H%M%S"))) : Options.WorldName;
        FString Reason;
        // Checked before CreateNewWorld, so an unusable name leaves nothing on disk.
        if (!URZ_WorldLifecycleSubsystem::IsUsableNewWorldName(BaseName, &Reason))
        {
            return FailAndDiscard(FString::Printf(TEXT("the world name '%s' cannot be used: %s"), *BaseName, *Reason));
        }
        // A default name that is taken (two runs in one second) gets a number; a chosen one fails.
        constexpr int32 MaxDefaultNameTries = 1000;
        FString WorldName = BaseName;
        ERZ_CreateWorldResult Created = Lifecycle->CreateNewWorld(WorldName, Options.Seed);
        // The base name is followed by the suffixes _2 to _1000, which makes 1000 names tried in
        // all. Any other result than AlreadyExists ends the search at once.
        for (int32 Suffix = 2; bDefaultName && Created == ERZ_CreateWorldResult::AlreadyExists && Suffix <= MaxDefaultNameTries; ++Suffix)
        {
            WorldName = FString::Printf(TEXT("%s_%d"), *BaseName, Suffix);
            Created = Lifecycle->CreateNewWorld(WorldName, Options.Seed);
        }
        // Either a chosen name is taken or all default names are. A folder with unreadable
        // metadata also holds its name, so that reason is added where there is one.
        if (Created == ERZ_CreateWorldResult::AlreadyExists)
        {
            const FString Problem = MetadataProblemOf(WorldName);
            return FailAndDiscard(Problem.IsEmpty() ? FString::Printf(TEXT("a world named '%s' already exists"), *WorldName)
                                                    : FString::Printf(TEXT("a world named '%s' already exists (%s)"), *WorldName, *Problem));
        }
        if (Created != ERZ_CreateWorldResult::Created)
        {
            return FailAndDiscard(FString::Printf(TEXT("the metadata of the world '%s' could not be written"), *WorldName));
        }
        // Set before the claim, so that a refused claim also discards the world just created.
        CreatedWorld = WorldName;
        FString InUse;
        if (!Lifecycle->ClaimWorld(WorldName, &InUse)) return FailAndDiscard(InUse);
        GameInstance->HostGameWithLobby(nullptr, GameInstance->MainMap);
    }

    FTarnwickHeadlessHostResult Result;
    // Looked up again after each tick, because hosting changes the world and the subsystem belongs
    // to the world it was found in.
    URZ_WorldCreationSubsystem* Creation = nullptr;
    // A null StopRequested means that the run cannot be interrupted.
    const auto Stopped = [&Options] { return Options.StopRequested && Options.StopRequested->load(); };
    for (; Frames < Options.MaxFrames && !Stopped(); ++Frames)
    {
        Loop.Tick(Options.DeltaSeconds);
        if (SessionResult && !SessionResult->bWasSuccessful) break;
        // Until the session has answered, the current world may still be the one from before
        // hosting, so it is not examined.
        UWorld* World = SessionResult ? GameInstance->GetWorld() : nullptr;
        Creation = World ? World->GetSubsystem<URZ_WorldCreationSubsystem>() : nullptr;
        if (Creation && Creation->GetHasFinishedWorldCreation()) break;
    }
    Result.Frames = Frames;
    // A stop that arrives as creation finishes does not undo it: the finished world is still
    // returned as a success. This test comes first, so that an interrupted run is not reported as
    // a timeout.
    if (Stopped() && !(Creation && Creation->GetHasFinishedWorldCreation())) return FailAndDiscard(TEXT("interrupted"));
    if (!SessionResult) return FailAndDiscard(TEXT("the session was not created in time"));
    if (!SessionResult->bWasSuccessful)
    {
        return FailAndDiscard(FString::Printf(TEXT("the session could not be created: %s"), *SessionResult->ErrorText.ToString()));
    }
    if (!Creation || !Creation->GetHasFinishedWorldCreation())
    {
        // A valid task handle shows that creation began, which separates running out of frames
        // from never starting.
        const bool bStarted = Creation && Creation->GetWorldCreationTaskHandle().IsValid();
        return FailAndDiscard(bStarted ? FString::Printf(TEXT("world creation did not finish within %d frames"), Options.MaxFrames)
                                       : FString(TEXT("world creation did not start (the map has no voxel world, or the seed never arrived)")));
    }
    // SessionResult goes out of scope on return, so its listener is removed first.
    Sessions->OnCreateSessionCompleteEvent.Remove(SessionHandle);
    const ARZ_WorldSeedSubsystemActor* SeedActor = URZ_WorldSeedSubsystem::GetWorldSeedActor(GameInstance->GetWorld());
    Result.bSuccess = true;
    Result.bContinued = Options.bContinueMostRecentWorld;
    // A seed of -1 stands for a world in which no seed actor was found.
    Result.Seed = SeedActor ? SeedActor->WorldSeed : -1;
    Result.WorldInfo = Lifecycle->GetWorldInfo();
    Result.NewerUnreadableMetadata = MoveTemp(NewerUnreadable);
    Result.ContinuedSlot = ContinuedSlot;
    Result.SkippedDamagedSaves = SkippedSaves;
    // The saves the game flow's load passed over, as it loaded the one before each.
    if (Options.bContinueMostRecentWorld)
    {
        for (const FString& Slot : URZ_LoadGame_Task::SkippedSaves()) Result.SkippedDamagedSaves.Add(FString::Printf(TEXT("the damaged save %s"), *Slot));
        // The running save continues the one that loaded in their place.
        const URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
        // Looked up only if the load skipped something; otherwise the slot chosen before hosting
        // stands.
        const URZ_SaveLoadObject* Running = Saves && !URZ_LoadGame_Task::SkippedSaves().IsEmpty() ? Saves->GetOutermostSaveObject() : nullptr;
        // The last part of the first source folder's path is the slot's name: a folder
        // MyWorld/Slot2 gives Slot2.
        if (Running && !Running->GetSourceSaveFolders().IsEmpty()) Result.ContinuedSlot = FPaths::GetCleanFilename(Running->GetSourceSaveFolders()[0]);
    }
    Result.bContinuedFromBackup = bFromBackup;
    return Result;
}
