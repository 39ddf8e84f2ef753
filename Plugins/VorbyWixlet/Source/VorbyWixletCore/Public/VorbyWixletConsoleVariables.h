#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

namespace VorbyWixletCVars
{
// Shows the demo window that ships with the immediate-mode GUI library.
extern TAutoConsoleVariable<bool> ShowImGuiDemoWindow; // "Vorby.Wixlet.ShowImGuiDemoWindow"
}
