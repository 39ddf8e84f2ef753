#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"

class APlayerController;
class ULocalPlayer;

// The sizes the game's render targets follow. There is no window: the system resolution is what
// the program starts with, and a local player's viewport keeps that size until the window layer
// reports another one (SetViewportSize).
namespace RZ_ViewportSize
{
// 1280 x 720 until set.
FIntPoint GetSystemResolution();
void SetSystemResolution(FIntPoint Resolution);
// The viewport of the controller's local player; (0, 0) for a controller without one.
FIntPoint GetViewportSize(const APlayerController* PlayerController);
void SetViewportSize(const ULocalPlayer* LocalPlayer, FIntPoint Size);
// Forgets every reported viewport size and restores the default resolution.
void Reset();
}
