/*
 * A game flow task that starts the fog of war from the figures of the generated world map. It
 * waits for a game state if there is none yet, looks up the map manager on it, initializes the fog
 * subsystem and hands it the map material. The task finishes even when the map or the subsystem is
 * absent, so the flow goes on without fog.
 */
#include "GameFlow/RZ_ActivateFogOfWarTask.h"

#include "Engine/World.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "GameFramework/GameStateBase.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "RZ_FogOfWarSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>
#include <limits>

IMPLEMENT_CLASS(URZ_ActivateFogOfWar_Task)
    .Property("ExploreRadius", &ThisClass::ExploreRadius, CPF_Edit);

namespace
{
// One reader for the whole process, created on first use; while it is empty, the manager itself is
// read.
URZ_ActivateFogOfWar_Task::FMapInputsReader& FogMapInputsReader()
{
    static URZ_ActivateFogOfWar_Task::FMapInputsReader Reader;
    return Reader;
}

URZ_FogOfWarSubsystem* FindLiveFogOfWar(const UWorld* World)
{
    URZ_FogOfWarSubsystem* Fog = UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(World);
    return IsValid(Fog) ? Fog : nullptr;
}
}

// Converting a double outside the int32 range is undefined in C++, so the limits are handled
// before the cast. 3.9 gives 3, -3.9 gives -3, 1e12 gives 2147483647, and NaN gives 0.
int32 URZ_ActivateFogOfWar_Task::TruncateMapFigure(double Value)
{
    if (std::isnan(Value)) return 0;
    if (Value >= static_cast<double>(std::numeric_limits<int32>::max())) return std::numeric_limits<int32>::max();
    if (Value <= static_cast<double>(std::numeric_limits<int32>::min())) return std::numeric_limits<int32>::min();
    return static_cast<int32>(Value);
}

URZ_ActivateFogOfWar_Task::FMapInputs URZ_ActivateFogOfWar_Task::ReadMapInputs(const URZ_GeneratedWorldMapManager& Manager)
{
    if (const FMapInputsReader& Reader = FogMapInputsReader()) return Reader(Manager);
    FMapInputs Inputs;
    Inputs.MapWorldSize = Manager.MapWorldSize;
    Inputs.Resolution = Manager.Resolution;
    Inputs.MapMaterialInstance = Manager.MapMaterialInstance;
    return Inputs;
}

// Replaces the reading for every later task, not just one; passing an empty reader restores the
// default.
void URZ_ActivateFogOfWar_Task::SetMapInputsReader(FMapInputsReader Reader)
{
    FogMapInputsReader() = std::move(Reader);
}

void URZ_ActivateFogOfWar_Task::OnStartTask()
{
    UWorld* World = GetWorld();
    // Finding the subsystem also shows that World is not null, which the lines below rely on.
    if (!FindLiveFogOfWar(World))
    {
        FinishTask();
        return;
    }
    if (AGameStateBase* GameState = World->GetGameState())
    {
        ActivateFogOfWar(GameState);
        return;
    }
    GameStateSetHandle = World->GameStateSetEvent.AddUObject(this, &ThisClass::OnGameStateSet);
}

void URZ_ActivateFogOfWar_Task::OnGameStateSet(AGameStateBase* GameState)
{
    // A game state cleared is none yet: keep waiting.
    if (!IsValid(GameState)) return;
    // Once: a later change of game state must not initialize again.
    if (UWorld* World = GetWorld()) World->GameStateSetEvent.Remove(GameStateSetHandle);
    // Cleared so the handle no longer refers to the removed binding.
    GameStateSetHandle.Reset();
    ActivateFogOfWar(GameState);
}

void URZ_ActivateFogOfWar_Task::ActivateFogOfWar(AGameStateBase* GameState)
{
    URZ_FogOfWarSubsystem* Fog = FindLiveFogOfWar(GetWorld());
    const URZ_GeneratedWorldMapManager* Map = IsValid(GameState) ? GameState->FindComponentByClass<URZ_GeneratedWorldMapManager>() : nullptr;
    if (IsValid(Map) && Fog)
    {
        const FMapInputs Inputs = ReadMapInputs(*Map);
        // The resolution is doubled as a double, so 1024 becomes 2048 and a huge value is clamped
        // instead of overflowing. Initialization comes before the material is applied.
        Fog->InitializeFogOfWar(TruncateMapFigure(Inputs.MapWorldSize), TruncateMapFigure(double(Inputs.Resolution) * 2.0), ExploreRadius);
        // The subsystem shows no mask on a dedicated server.
        Fog->ApplyFogOfWarToMaterial(Inputs.MapMaterialInstance);
    }
    FinishTask();
}
