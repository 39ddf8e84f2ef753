#include "RZ_ProximitySpawningSubsystem.h"

#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_DynamicSpawningConsoleVariables.h"
#include "RZ_ProximitySpawnManager.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ProximitySpawningSubsystem)
    .Property("ProximitySpawnManagers", &ThisClass::ProximitySpawnManagers, CPF_SaveGame);

bool URZ_ProximitySpawningSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    return Super::ShouldCreateSubsystem(Outer) && World && World->IsGameWorld() && World->GetNetMode() != NM_Client;
}

void URZ_ProximitySpawningSubsystem::StartSpawning()
{
    CreateManagers();
    if (UWorld* World = GetWorld())
    {
        World->GetTimerManager().SetTimer(UpdateTimerHandle, this, &ThisClass::UpdateManagers,
                                          RZ_DynamicSpawningCVars::ProximitySpawningUpdateIntervalSeconds, true);
    }
    UpdateManagers();
}

void URZ_ProximitySpawningSubsystem::CreateManagers()
{
    // Managers restored from the save keep their records and stay as they are.
    if (!ProximitySpawnManagers.IsEmpty()) return;
    const UAssetManager* Assets = UAssetManager::GetIfInitialized();
    TArray<FPrimaryAssetId> TypeIds;
    if (!Assets || !Assets->GetPrimaryAssetIdList(URZ_ActorTypeSettings::PrimaryAssetType, TypeIds)) return;
    for (const FPrimaryAssetId& Id : TypeIds)
    {
        // Types not in memory now get no manager for the life of this world.
        URZ_ActorTypeSettings* Type = Assets->GetPrimaryAssetObject<URZ_ActorTypeSettings>(Id);
        if (!IsValid(Type) || !Type->Enabled) continue;
        URZ_ProximitySpawnManager* Manager = NewObject<URZ_ProximitySpawnManager>(this);
        Manager->InitializeForActorType(Type);
        ProximitySpawnManagers.Add(Manager);
    }
}

void URZ_ProximitySpawningSubsystem::UpdateManagers()
{
    for (URZ_ProximitySpawnManager* Manager : ProximitySpawnManagers)
    {
        if (IsValid(Manager)) Manager->SampleProximityForSpawning();
    }
}
