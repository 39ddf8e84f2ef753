/*
 * Lists the console variables the module is expected to have, one row for each with its name,
 * kind, default, flags and help text, and hands the rows to a shared macro that sets them against
 * RZLocationsConsoleRecords.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
// Defaults are written as text whatever the kind, so a Bool row holds "true" and not a C++ bool.
const FConsoleRow GRZLocationsRows[] = {
    {"Locations.EnableStreaming", EConsoleKind::Bool, "true", ECVF_Default, false, "Enable streaming"},
    {"Locations.EnableStreamingInEditorWorld", EConsoleKind::Bool, "true", ECVF_Default, false, "Enable streaming in editor world"},
    {"Locations.UseLegacyLevels", EConsoleKind::Bool, "false", ECVF_Default, false,
     "1 = every location asset streams its Level as before the Gen/Content split, GenLevel and ContentLevel are ignored. Baseline and comparison runs only."},
    {"Locations.LegacyLevelAssets", EConsoleKind::String, "", ECVF_Default, false,
     "Semicolon-separated location asset names that stream their Level as before the Gen/Content split while every other migrated asset uses GenLevel and ContentLevel. Comparison runs and per-asset rollback."},
    {"Locations.DebugLocationBounds", EConsoleKind::Bool, "false", ECVF_Default, false, "Debug location bounds"},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(RZLocations, RZLocationsConsoleRecords, GRZLocationsRows)
