#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// Switches of the pooled interactable foliage actors.
namespace RZ_InteractionCVars
{
// "tw.Interactable.ShowFoliageActor": true shows the pooled actors' meshes (their owner-only-see flag).
extern TAutoConsoleVariable<bool> ShowFoliageActor;
// "tw.Interactable.LogPoolState" and "tw.Interactable.ShowPoolState": 0 off, 1 on screen.
extern TAutoConsoleVariable<int32> LogPoolState;
extern TAutoConsoleVariable<int32> ShowPoolState;
}
