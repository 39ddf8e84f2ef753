#include "RZ_ProximitySpawnManager.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_ProximitySpawnDebugEvents.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ProximitySpawnManager)
    .Property("ActorTypeSettings", &ThisClass::ActorTypeSettings, CPF_SaveGame);

void URZ_ProximitySpawnManager::InitializeForActorType(URZ_ActorTypeSettings* InActorTypeSettings)
{
    ActorTypeSettings = InActorTypeSettings;
}

void URZ_ProximitySpawnManager::SampleProximityForSpawning()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_ProximitySpawnManager::SampleProximityForSpawning");
    TArray<FVector> PlayerLocations;
    GetPlayerLocations(GetWorld(), PlayerLocations);
    if (ProximitySpawnDebugEvents::ListenerCount > 0) ProximitySpawnDebugEvents::OnSampleProximity().Broadcast(this, PlayerLocations);
    if (ProximitySpawnDebugEvents::ListenerCount > 0) ProximitySpawnDebugEvents::OnBudgetResolutionState().Broadcast(this);
}

void URZ_ProximitySpawnManager::GetPlayerLocations(const UWorld* World, TArray<FVector>& OutPlayerLocations)
{
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    if (!IsValid(GameState) || GameState->IsActorBeingDestroyed()) return;
    OutPlayerLocations.Reset();
    OutPlayerLocations.Reserve(GameState->PlayerArray.Num());
    for (const APlayerState* Player : GameState->PlayerArray)
    {
        const APawn* Pawn = Player ? Player->GetPawn() : nullptr;
        if (!IsValid(Pawn) || Pawn->IsActorBeingDestroyed()) continue;
        const USceneComponent* Root = Pawn->GetRootComponent();
        OutPlayerLocations.Add(Root ? Root->GetComponentLocation() : FVector::ZeroVector);
    }
}
