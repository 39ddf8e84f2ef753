#pragma once

#include "CoreMinimal.h"
#include "RZ_Task.h"
#include "Templates/Function.h"

class UGameInstance;

namespace RZ_WorldRendering
{
// The disable-world-rendering flag of a game instance's game viewport client; null when it has no
// viewport client. The viewport client binds this; unbound, no game instance has one.
extern TFunction<bool*(UGameInstance&)> FindDisableWorldRenderingFlag;
}

// Switches the rendering of the game world off, so the loading screen is all the player sees.
class URZ_DisableWorldRendering_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_DisableWorldRendering_Task, URZ_Task)

public:
    URZ_DisableWorldRendering_Task();

    void OnStartTask() override;
};

// Switches the rendering of the game world back on once no voxel world is processing a new state,
// checking once per frame.
class URZ_EnableWorldRendering_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_EnableWorldRendering_Task, URZ_Task)

public:
    URZ_EnableWorldRendering_Task();

    void OnStartTask() override;

    // Platform seconds when the task began waiting; 0 while it has not waited.
    double WaitStartTime = 0.0;
};
