#include "GameFlow/RZ_GameFlowTasks.h"

#include "Character/RZ_PlayerSpawnComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Game/TarnwickFrameworkComponents.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerController.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSessionComponent.h"
#include "RZ_SaveSubsystem.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

IMPLEMENT_CLASS(URZ_LoadGame_Task)
    .Property("AutoSaveInterval", &ThisClass::AutoSaveInterval, CPF_Edit)
    .Property("AutoSaveFileName", &ThisClass::AutoSaveFileName, CPF_Edit)
    .Property("MaxAutoSaves", &ThisClass::MaxAutoSaves, CPF_Edit);
IMPLEMENT_CLASS(URZ_SpawnPlayerCharacter_Task);

TFunction<void(URZ_AutoSaveComponent&, float, const FString&, int32)>& URZ_LoadGame_Task::StartAutoSaveLink()
{
    static TFunction<void(URZ_AutoSaveComponent&, float, const FString&, int32)> Link;
    return Link;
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
        if (URZ_SaveLoadObject* Outermost = Saves->GetOutermostSaveObject(); IsValid(Outermost) && Outermost->ExistsOnDisk())
        {
            Outermost->Load();
            if (!Outermost->HasLoadCompleted())
            {
                UE_LOG(LogTarnwick, Warning, TEXT("URZ_LoadGame_Task: the world save did not finish loading; staging from the world as it is."));
            }
        }
        URZ_GameSaveLoadObject* Staging = NewObject<URZ_GameSaveLoadObject>(Saves);
        Staging->Initialize(this, TEXT("StagingSave"), nullptr, TEXT("Staging"));
        Staging->DeleteSaveFileFromDisk();
        Staging->Save();
        Saves->SetOutermostSaveObject(Staging);
    }

    const AGameModeBase* GameMode = World->GetAuthGameMode();
    if (URZ_AutoSaveComponent* AutoSave = GameMode ? GameMode->FindComponentByClass<URZ_AutoSaveComponent>() : nullptr)
    {
        if (const auto& Start = StartAutoSaveLink()) Start(*AutoSave, AutoSaveInterval, AutoSaveFileName, MaxAutoSaves);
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
