#pragma once

#include "CoreMinimal.h"
#include "RZ_Task.h"
#include "Templates/Function.h"

class AGameStateBase;
class UMaterialInstanceDynamic;
class URZ_GeneratedWorldMapManager;

// Switches the fog of war on with the world map's size and twice its resolution, and shows the
// mask on the map's material (not on a dedicated server). Started before the game state exists
// (a client whose game state has not replicated yet), it waits for the world's game state and then
// initializes once. Without a fog-of-war subsystem it finishes at once.
class URZ_ActivateFogOfWar_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_ActivateFogOfWar_Task, URZ_Task)

public:
    URZ_ActivateFogOfWar_Task() = default;

    void OnStartTask() override;

    // World units revealed around each gen source.
    int32 ExploreRadius = 15000;

    // What the fog of war takes from the generated world map.
    struct FMapInputs
    {
        float MapWorldSize = 0.0f;
        float Resolution = 0.0f;
        UMaterialInstanceDynamic* MapMaterialInstance = nullptr;
    };
    using FMapInputsReader = TFunction<FMapInputs(const URZ_GeneratedWorldMapManager&)>;
    // The inputs of a map manager: through the bound reader, else the manager's fields (its
    // material through the reflected property "MapMaterialInstance").
    static FMapInputs ReadMapInputs(const URZ_GeneratedWorldMapManager& Manager);
    // Binds another reader; an empty one restores the fields.
    static void SetMapInputsReader(FMapInputsReader Reader);

    // A map figure as the fog's integer: truncated toward zero, 0 for NaN, saturated outside int32.
    static int32 TruncateMapFigure(double Value);

private:
    void OnGameStateSet(AGameStateBase* GameState);
    void ActivateFogOfWar(AGameStateBase* GameState);

    FDelegateHandle GameStateSetHandle;
};
