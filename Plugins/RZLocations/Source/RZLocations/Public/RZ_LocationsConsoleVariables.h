#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// Streaming and debugging switches of the placed locations.
namespace RZ_LocationsCVars
{
extern TAutoConsoleVariable<bool> EnableStreaming;              // "Locations.EnableStreaming"
extern TAutoConsoleVariable<bool> EnableStreamingInEditorWorld; // "Locations.EnableStreamingInEditorWorld"
// Every location asset streams its single legacy level, whatever LegacyLevelAssets lists.
extern TAutoConsoleVariable<bool> UseLegacyLevels;              // "Locations.UseLegacyLevels"
// Semicolon-separated asset names that stream their legacy level; empty: none does.
extern TAutoConsoleVariable<FString> LegacyLevelAssets;         // "Locations.LegacyLevelAssets"
extern TAutoConsoleVariable<bool> DebugLocationBounds;          // "Locations.DebugLocationBounds"
}
