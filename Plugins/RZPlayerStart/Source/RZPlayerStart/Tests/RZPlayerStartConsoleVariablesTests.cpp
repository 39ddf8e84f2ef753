/*
 * Checks that PlayerStart.SimulateSpawnFlow is a Bool console variable that defaults to false and
 * has the expected flags and help text.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZPlayerStartRows[] = {
    {"PlayerStart.SimulateSpawnFlow", EConsoleKind::Bool, "false", ECVF_Default, false, "Simulate spawn flow"},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(RZPlayerStart, RZPlayerStartConsoleRecords, GRZPlayerStartRows)
