#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// Debug drawing switches of the grid query subsystem and its anisotropic filter.
namespace RZ_GridQueryCVars
{
extern TAutoConsoleVariable<bool> DebugBounds;            // "tw.Grid.DebugBounds"
extern TAutoConsoleVariable<bool> DebugFilterByDistance;  // "tw.Grid.DebugFilterByDistance"
extern TAutoConsoleVariable<int32> AnisoShow;             // "tw.GridFilter.Aniso.Show"
extern TAutoConsoleVariable<float> AnisoRange;            // "tw.GridFilter.Aniso.Range"
extern TAutoConsoleVariable<int32> AnisoSegments;         // "tw.GridFilter.Aniso.Segments"
extern TAutoConsoleVariable<int32> AnisoSlices;           // "tw.GridFilter.Aniso.Slices"
extern TAutoConsoleVariable<float> AnisoVisualStartOffset; // "tw.GridFilter.Aniso.VisualStartOffset"
// Per-item test points and boxes: for all items, for accepted items, for rejected items.
extern TAutoConsoleVariable<int32> AnisoPerItemAll;       // "tw.GridFilter.Aniso.PerItemAll"
extern TAutoConsoleVariable<int32> AnisoPerItemAccepted;  // "tw.GridFilter.Aniso.PerItemAccepted"
extern TAutoConsoleVariable<int32> AnisoPerItemRejected;  // "tw.GridFilter.Aniso.PerItemRejected"
}
