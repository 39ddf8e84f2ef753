#include "GameFlow/RZ_GameFlowTasks.h"

#include "Character/RZ_PlayerSpawnComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "HAL/FileManager.h"
#include "Misc/Paths.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "RZ_SaveLoadObject.h"
#include "Save/RZ_AutoSaveComponent.h"
#include "RZ_SaveSessionComponent.h"
#include "RZ_SaveSubsystem.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "System/TarnwickHeadlessHost.h"
#include "TarnwickGameLog.h"
#include "Character/RZ_CharacterBase.h"
#include "System/RZ_GenerationMemory.h"
#include "FunctionLibraries/RZ_SaveFunctionLibrary.h"
#include "Components/RZ_CustomizationScreenComponent.h"
#include "Player/TarnwickPlayerController.h"
#include "Engine/LevelStreaming.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "World/TarnwickWorldGenerationConsoleVariables.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"
#include "Voxel/RZ_VoxelTerrainProbe.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

IMPLEMENT_CLASS(URZ_LoadGame_Task)
    .Property("AutoSaveInterval", &ThisClass::AutoSaveInterval, CPF_Edit)
    .Property("AutoSaveFileName", &ThisClass::AutoSaveFileName, CPF_Edit)
    .Property("MaxAutoSaves", &ThisClass::MaxAutoSaves, CPF_Edit);
IMPLEMENT_CLASS(URZ_SpawnPlayerCharacter_Task);
IMPLEMENT_CLASS(URZ_WaitForLevelStreaming_Task);
IMPLEMENT_CLASS(URZ_StartCustomization_Task);
IMPLEMENT_CLASS(URZ_WaitForLocations_Task)
    .Property("PinLegacyLocations", &ThisClass::PinLegacyLocations, CPF_Edit);

namespace
{
// A save file that reads whole but does not restore would be the one a continue picks again, and
// fail again: it is kept aside, so the next continue takes the save before it. A file that cannot
// be read (damaged, of a newer game) is passed over by a continue anyway and stays where it is.
bool KeepUnrestoredFileAside(const URZ_SaveLoadObject& Failed)
{
    const FString Whole = URZ_SaveLoadObject::FindLoadableFile(Failed.GetSaveFilePath());
    if (Whole.IsEmpty()) return true;
    if (const FString Aside = URZ_SaveLoadObject::KeepFileAside(Whole); !Aside.IsEmpty())
    {
        UE_LOG(LogTarnwick, Warning, TEXT("URZ_LoadGame_Task: %s does not restore; it is kept as %s, and the save before it is taken."), *Whole,
               *Aside);
        return true;
    }
    return false;
}
}

TArray<FString>& URZ_LoadGame_Task::SkippedSaves()
{
    static TArray<FString> Skipped;
    return Skipped;
}

namespace
{
}

void URZ_LoadGame_Task::OnStartTask()
{
    UWorld* World = GetWorld();
    if (!HasServerWorld() || !World->IsGameWorld())
    {
        FinishTask();
        return;
    }

    UGameInstance* GameInstance = World->GetGameInstance();
    const URZ_WorldLifecycleSubsystem* Lifecycle = GameInstance ? URZ_WorldLifecycleSubsystem::Get(GameInstance) : nullptr;
    const AGameStateBase* GameState = World->GetGameState();
    URZ_SaveSessionComponent* Session = GameState ? GameState->FindComponentByClass<URZ_SaveSessionComponent>() : nullptr;
    if (Session && Lifecycle) Session->SetSessionID(Lifecycle->GetWorldInfo().Name);

    URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    if (Saves)
    {
        // The load runs to its end before the staging save is written, so the staging save holds
        // what was loaded.
        SkippedSaves().Reset();
        for (URZ_SaveLoadObject* Outermost = Saves->GetOutermostSaveObject(); IsValid(Outermost) && Outermost->ExistsOnDisk();)
        {
            // Hosting from a save makes its object before travelling to the game map, so it still
            // points at the level of the world it came from (gone by now): the top save is pointed
            // at this world's persistent level before it loads.
            Outermost->Initialize(this, Outermost->GetSaveFileName(), nullptr, Outermost->GetFolderName());
            // A player's file of the save that does not load is looked for in the older saves.
            Outermost->SetSourceSaveFolders(URZ_GameSaveLoadObject::EarlierSaveFolders(*Outermost));
            Outermost->Load();
            if (Outermost->DidLoadSucceed()) break;
            UE_LOG(LogTarnwick, Error, TEXT("URZ_LoadGame_Task: the world save '%s' did not load (%s)."), *Outermost->GetSaveFileName(),
                   *Outermost->GetOperationError());
            // A save that does not load is handled as a damaged one: kept aside, and the newest
            // save before it that can be read is loaded in its place (a slot of another world's
            // folder, or one that does not name its world, is left alone).
            const bool bKeptAside = KeepUnrestoredFileAside(*Outermost);
            FRZ_SaveFileInfo Next;
            TArray<FString> Skipped;
            bool bFromBackup = false;
            const FString WorldFolder = FPaths::GetPath(Outermost->GetSaveFolderPath());
            constexpr int32 MostSavesTried = 16;
            if (!bKeptAside || SkippedSaves().Num() >= MostSavesTried || !TarnwickChooseSaveToContinue(WorldFolder, Next, Skipped, bFromBackup))
            {
                // Saving now would put the world as it stands (fresh, mostly) over the saves that
                // are still good: nothing is saved, and the world's saves stay as they are.
                UE_LOG(LogTarnwick, Error, TEXT("URZ_LoadGame_Task: no save of the world loads; nothing is saved."));
                FinishTask();
                return;
            }
            SkippedSaves().Add(Outermost->GetSaveFileName());
            URZ_SaveLoadObject* Replacement = NewGameSaveLoadObject(Saves, this, Next, URZ_GameSaveLoadObject::StaticClass(), nullptr);
            if (!Replacement)
            {
                FinishTask();
                return;
            }
            Saves->SetOutermostSaveObject(Replacement);
            Outermost = Replacement;
        }
        // The saves the staging copy continues, newest first: a player's file it holds that does not
        // load is looked for there before the player gets a new character.
        TArray<FString> Sources;
        if (URZ_SaveLoadObject* Loaded = Saves->GetOutermostSaveObject(); IsValid(Loaded) && Loaded->HasLoadCompleted())
        {
            Sources = Loaded->GetSourceSaveFolders();
        }
        URZ_GameSaveLoadObject* Staging = NewObject<URZ_GameSaveLoadObject>(Saves);
        Staging->Initialize(this, TEXT("StagingSave"), nullptr, FString());
        // Its own folder "Staging", inside the world's folder as every save of the world is: not among
        // the slots, and never another world's (processes playing other worlds share the save directory).
        Staging->SetFolderName(URZ_GameSaveLoadObject::JoinWorldFolder(Lifecycle ? Lifecycle->GetWorldInfo().Name : FString(), TEXT("Staging")));
        // A staging copy of an earlier run goes; a new world has none.
        if (IFileManager::Get().DirectoryExists(*Staging->GetSaveFolderPath())) Staging->DeleteSaveFileFromDisk();
        Staging->SetSourceSaveFolders(Sources);
        Staging->Save();
        Saves->SetOutermostSaveObject(Staging);
    }

    const AGameModeBase* GameMode = World->GetAuthGameMode();
    if (URZ_AutoSaveComponent* AutoSave = GameMode ? GameMode->FindComponentByClass<URZ_AutoSaveComponent>() : nullptr)
    {
        AutoSave->InitializeAutoSave(AutoSaveInterval, AutoSaveFileName, MaxAutoSaves);
    }
    FinishTask();
}

void URZ_SpawnPlayerCharacter_Task::OnStartTask()
{
    const UWorld* World = GetWorld();
    if (World && World->GetNetMode() != NM_DedicatedServer)
    {
        const UGameInstance* GameInstance = World->GetGameInstance();
        APlayerController* Controller = GameInstance ? GameInstance->GetFirstLocalPlayerController(World) : nullptr;
        if (URZ_PlayerSpawnComponent* Spawn = Controller ? Controller->FindComponentByClass<URZ_PlayerSpawnComponent>() : nullptr)
        {
            Spawn->SpawnPlayerCharacter();
        }
    }
    FinishTask();
}

URZ_WaitForLocations_Task::URZ_WaitForLocations_Task()
{
    OptionalTaskName = FName(TEXT("Wait For Locations"));
}

void URZ_WaitForLocations_Task::OnStartTask()
{
    UWorld* World = GetWorld();
    URZ_LocationsWorldSubsystem* Locations = World ? URZ_LocationsWorldSubsystem::Get(World) : nullptr;
    if (!Locations)
    {
        UE_LOG(LogTarnwick, Warning, TEXT("Wait For Locations: no locations subsystem, nothing to wait for."));
        FinishTask();
        return;
    }
    if (TarnwickWorldGenCVars::WaitForLocationsMode.GetValueOnGameThread() == 1)
    {
        UE_LOG(LogTarnwick, Log, TEXT("Wait For Locations skipped (tw.Tasks.WaitForLocations.Mode=1); %d generation levels still loading."),
               Locations->GetPendingGenerationLoadCount());
        FinishTask();
        return;
    }
    if (PinLegacyLocations)
    {
        UE_LOG(LogTarnwick, Display, TEXT("Wait For Locations: pinned %d legacy locations until the End stage."), Locations->PinLegacyLocations());
    }
    UE_LOG(LogTarnwick, Display, TEXT("Wait For Locations: waiting for %d generation levels."), Locations->GetPendingGenerationLoadCount());
    int32 Records = 0;
    const uint32 Crc = Locations->ComputePlacementCrc(Records);
    UE_LOG(LogTarnwick, Display, TEXT("Wait For Locations: %d records placed, placement CRC %08X."), Records, Crc);
    RZ_GenerationMemory::LogMemoryLine(TEXT("Wait For Locations start"));
    WaitStartTime = LastLogTime = World->GetTimeSeconds();
    ScheduleNextPoll();
}

void URZ_WaitForLocations_Task::ScheduleNextPoll()
{
    if (UWorld* World = GetWorld()) World->GetTimerManager().SetTimerForNextTick(this, &ThisClass::Poll);
}

void URZ_WaitForLocations_Task::Poll()
{
    UWorld* World = GetWorld();
    URZ_LocationsWorldSubsystem* Locations = World ? URZ_LocationsWorldSubsystem::Get(World) : nullptr;
    const int32 Pending = Locations ? Locations->GetPendingGenerationLoadCount() : 0;
    const double Now = World ? World->GetTimeSeconds() : WaitStartTime;
    const double Waited = Now - WaitStartTime;
    if (Pending > 0)
    {
        const float Timeout = TarnwickWorldGenCVars::WaitForLocationsTimeoutSeconds.GetValueOnGameThread();
        if (Timeout > 0.0f && Waited >= Timeout)
        {
            UE_LOG(LogTarnwick, Error, TEXT("Wait For Locations: %d generation levels still not shown after %.1f s; world generation continues without them."),
                   Pending, Waited);
            FinishTask();
            return;
        }
        const float Interval = TarnwickWorldGenCVars::WaitForLocationsLogIntervalSeconds.GetValueOnGameThread();
        if (Interval > 0.0f && Now - LastLogTime >= Interval)
        {
            LastLogTime = Now;
            UE_LOG(LogTarnwick, Log, TEXT("Wait For Locations: %d generation levels still loading (%.1f s)."), Pending, Waited);
        }
        ScheduleNextPoll();
        return;
    }
    UE_LOG(LogTarnwick, Display, TEXT("Wait For Locations: every generation level shown after %.1f s."), Waited);
    RZ_GenerationMemory::LogMemoryLine(TEXT("Wait For Locations end"));
    if (World) URZ_VoxelTerrainProbe::Run(World, TEXT("after Wait For Locations"));
    FinishTask();
}

namespace
{
// Whether the level is where it was asked to be.
bool IsStreamingLevelSettled(const ULevelStreaming* Level)
{
    if (!IsValid(Level)) return true;
    const bool bWantLoaded = Level->ShouldBeLoaded() && !Level->GetIsRequestingUnloadAndRemoval();
    const bool bWantVisible = bWantLoaded && Level->GetShouldBeVisibleFlag();
    return Level->IsLevelLoaded() == bWantLoaded && Level->IsLevelVisible() == bWantVisible;
}

int32 CountUnsettledStreamingLevels(const UWorld& World)
{
    int32 Count = 0;
    for (const ULevelStreaming* Level : World.GetStreamingLevels())
    {
        if (!IsStreamingLevelSettled(Level)) ++Count;
    }
    return Count;
}
}

void URZ_WaitForLevelStreaming_Task::OnStartTask()
{
    if (UWorld* World = GetWorld())
    {
        int32 Passes = 0;
        while (CountUnsettledStreamingLevels(*World) > 0 && Passes < MaxStreamingPasses)
        {
            World->UpdateLevelStreaming();
            ++Passes;
        }
        if (const int32 Unsettled = CountUnsettledStreamingLevels(*World); Unsettled > 0)
        {
            UE_LOG(LogTarnwick, Warning, TEXT("URZ_WaitForLevelStreaming_Task: %d streaming levels did not reach their state after %d updates."),
                   Unsettled, Passes);
        }
    }
    FinishTask();
}

void URZ_StartCustomization_Task::OnStartTask()
{
    const UWorld* World = GetWorld();
    const UGameInstance* GameInstance = World && World->GetNetMode() != NM_DedicatedServer ? World->GetGameInstance() : nullptr;
    ATarnwickPlayerController* Controller = GameInstance ? Cast<ATarnwickPlayerController>(GameInstance->GetFirstLocalPlayerController(World)) : nullptr;
    if (!IsValid(Controller) || URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(Controller))
    {
        FinishTask();
        return;
    }
    BoundController = Controller;
    PawnChangedHandle = Controller->OnPossessedPawnChanged.AddUObject(this, &ThisClass::OnPossessedPawnChanged);
    OnPossessedPawnChanged(nullptr, Controller->GetPawn());
}

void URZ_StartCustomization_Task::OnPossessedPawnChanged(APawn* OldPawn, APawn* NewPawn)
{
    ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(NewPawn);
    if (!IsValid(Character)) return;
    Character->Server_SetCharacterHiddenInGame(true);
    if (ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(Character->GetController()); IsValid(Controller))
    {
        if (ATarnwickPlayerController* Bound = Cast<ATarnwickPlayerController>(BoundController.Get())) Bound->OnPossessedPawnChanged.Remove(PawnChangedHandle);
        PawnChangedHandle.Reset();
        BoundController.Reset();
        URZ_CustomizationScreenComponent* Screen = Controller->FindComponentByClass<URZ_CustomizationScreenComponent>();
        if (Screen) Screen->OpenCustomizationScreenForPlayer();
        // The screen shows the character again when the player is done; a screen that did not open
        // never will, so the character is not left hidden.
        if (!Screen || !Screen->IsScreenOpen()) Character->Server_SetCharacterHiddenInGame(false);
        URZ_SaveFunctionLibrary::MarkLocalPlayerInitialized(Controller);
    }
    FinishTask();
}
