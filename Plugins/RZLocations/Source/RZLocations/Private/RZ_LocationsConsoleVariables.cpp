/*
 * Defines the console switches for location streaming and their defaults.
 * URZ_LocationPrimaryDataAsset::UsesSplitLevels reads the two legacy ones on each call, and the
 * subsystem's tick reads those for streaming and debug bounds, so a changed value takes effect
 * without a restart.
 */
#include "RZ_LocationsConsoleVariables.h"

namespace RZ_LocationsCVars
{
// Off stops both activation and deactivation, so locations already active stay as they are.
TAutoConsoleVariable<bool> EnableStreaming(TEXT("Locations.EnableStreaming"), true, TEXT("Enable streaming"), ECVF_Default);
TAutoConsoleVariable<bool> EnableStreamingInEditorWorld(TEXT("Locations.EnableStreamingInEditorWorld"), true,
                                                        TEXT("Enable streaming in editor world"), ECVF_Default);
TAutoConsoleVariable<bool> UseLegacyLevels(
    TEXT("Locations.UseLegacyLevels"), false,
    TEXT("1 = every location asset streams its Level as before the Gen/Content split, GenLevel and ContentLevel are ignored. Baseline and comparison runs only."),
    ECVF_Default);
// Empty by default, which sends no asset back by name.
TAutoConsoleVariable<FString> LegacyLevelAssets(
    TEXT("Locations.LegacyLevelAssets"), FString(),
    TEXT("Semicolon-separated location asset names that stream their Level as before the Gen/Content split while every other migrated asset uses GenLevel and ContentLevel. Comparison runs and per-asset rollback."),
    ECVF_Default);
TAutoConsoleVariable<bool> DebugLocationBounds(TEXT("Locations.DebugLocationBounds"), false, TEXT("Debug location bounds"), ECVF_Default);
}
