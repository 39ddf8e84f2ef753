#include "System/TarnwickHeadlessHost.h"

#include "CommonSessionSubsystem.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Misc/DateTime.h"
#include "RZ_TasksCollection.h"
#include "RZ_VoxelWorldSettings.h"
#include "RZ_WorldSeedSubsystem.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "System/TarnwickGameInstance.h"
#include "TarnwickGameLog.h"
#include "World/RZ_WorldCreationSubsystem.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

namespace
{
FTarnwickHeadlessHostResult Fail(const FString& Error)
{
    UE_LOG(LogTarnwick, Error, TEXT("TarnwickHostWorldHeadless: %s"), *Error);
    FTarnwickHeadlessHostResult Result;
    Result.Error = Error;
    return Result;
}

FString DescribeId(const FPrimaryAssetId& Id)
{
    return FString::Printf(TEXT("%s:%s"), *Id.PrimaryAssetType.ToString(), *Id.PrimaryAssetName.ToString());
}
}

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
    if (Assets.GetPrimaryAssetPath(CollectionId).IsNull())
    {
        return Fail(FString::Printf(TEXT("the task collection '%s' was not found in the content folder"), *DescribeId(CollectionId)));
    }
    const TSharedPtr<FStreamableHandle> CollectionLoad = Assets.LoadPrimaryAsset(CollectionId);
    int32 Frames = 0;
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

    if (Options.MapId.IsValid()) GameInstance->MainMap = Options.MapId;
    if (!GameInstance->MainMap.IsValid()) return Fail(TEXT("no map to host was given and the game instance has no main map"));

    TOptional<FOnlineResultInformation> SessionResult;
    const FDelegateHandle SessionHandle =
        Sessions->OnCreateSessionCompleteEvent.AddLambda([&SessionResult](const FOnlineResultInformation& Result) { SessionResult = Result; });
    Sessions->SetNetTransport(Options.Transport);
    Sessions->SetListenPort(Options.Port);

    if (Options.bContinueMostRecentWorld)
    {
        FRZ_WorldSaveData SaveData;
        Lifecycle->GetAllExistingMetadataFiles();
        // A world without save files yet is continued too: it regenerates from its seed.
        Lifecycle->GetMostRecentSavedWorld(SaveData);
        if (!SaveData.WorldInfo.IsValid())
        {
            Sessions->OnCreateSessionCompleteEvent.Remove(SessionHandle);
            return Fail(TEXT("there is no saved world to continue"));
        }
        if (SaveData.SaveFiles.IsEmpty())
        {
            Lifecycle->SetWorldInfo(SaveData.WorldInfo);
            GameInstance->HostGameWithLobby(nullptr, GameInstance->MainMap);
        }
        else
        {
            FRZ_SaveFileInfo Newest = SaveData.SaveFiles[0];
            for (const FRZ_SaveFileInfo& File : SaveData.SaveFiles)
            {
                if (File.LastModified > Newest.LastModified) Newest = File;
            }
            GameInstance->HostGameFromSave(nullptr, Newest, SaveData.WorldInfo);
        }
    }
    else
    {
        const FString WorldName =
            Options.WorldName.IsEmpty() ? FString::Printf(TEXT("World_%s"), *FDateTime::Now().ToString(TEXT("%Y%m%d-%H%M%S"))) : Options.WorldName;
        FString Reason;
        if (!URZ_WorldLifecycleSubsystem::IsValidWorldName(WorldName, &Reason))
        {
            Sessions->OnCreateSessionCompleteEvent.Remove(SessionHandle);
            return Fail(FString::Printf(TEXT("the world name '%s' cannot be used: %s"), *WorldName, *Reason));
        }
        if (Lifecycle->DoesMetadataExistOnDisk(WorldName))
        {
            Sessions->OnCreateSessionCompleteEvent.Remove(SessionHandle);
            return Fail(FString::Printf(TEXT("a world named '%s' already exists"), *WorldName));
        }
        Lifecycle->CreateNewWorldInfo(WorldName, Options.Seed);
        if (!Lifecycle->HasValidWorldInfo() || !Lifecycle->GetWorldInfo().Name.Equals(WorldName, ESearchCase::CaseSensitive))
        {
            Sessions->OnCreateSessionCompleteEvent.Remove(SessionHandle);
            return Fail(FString::Printf(TEXT("the metadata of the world '%s' could not be written"), *WorldName));
        }
        GameInstance->HostGameWithLobby(nullptr, GameInstance->MainMap);
    }

    FTarnwickHeadlessHostResult Result;
    URZ_WorldCreationSubsystem* Creation = nullptr;
    for (; Frames < Options.MaxFrames; ++Frames)
    {
        Loop.Tick(Options.DeltaSeconds);
        if (SessionResult && !SessionResult->bWasSuccessful) break;
        UWorld* World = SessionResult ? GameInstance->GetWorld() : nullptr;
        Creation = World ? World->GetSubsystem<URZ_WorldCreationSubsystem>() : nullptr;
        if (Creation && Creation->GetHasFinishedWorldCreation()) break;
    }
    Sessions->OnCreateSessionCompleteEvent.Remove(SessionHandle);
    Result.Frames = Frames;
    if (!SessionResult) return Fail(TEXT("the session was not created in time"));
    if (!SessionResult->bWasSuccessful)
    {
        return Fail(FString::Printf(TEXT("the session could not be created: %s"), *SessionResult->ErrorText.ToString()));
    }
    if (!Creation || !Creation->GetHasFinishedWorldCreation())
    {
        const bool bStarted = Creation && Creation->GetWorldCreationTaskHandle().IsValid();
        return Fail(bStarted ? FString::Printf(TEXT("world creation did not finish within %d frames"), Options.MaxFrames)
                             : TEXT("world creation did not start (the map has no voxel world, or the seed never arrived)"));
    }
    const ARZ_WorldSeedSubsystemActor* SeedActor = URZ_WorldSeedSubsystem::GetWorldSeedActor(GameInstance->GetWorld());
    Result.bSuccess = true;
    Result.Seed = SeedActor ? SeedActor->WorldSeed : -1;
    Result.WorldInfo = Lifecycle->GetWorldInfo();
    return Result;
}
