/*
 * Lists the expected kind, default text, flags and help of one console variable and hands the row
 * to the shared table tests.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZSaveLoadRows[] = {
    {"rz.SaveLoad.OverrideCurrentVersion", EConsoleKind::Int, "-1", ECVF_Default, false,
     "Override the current save version for testing. Set to -1 to use the actual current version."},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(RZSaveLoad, RZSaveLoadConsoleRecords, GRZSaveLoadRows)
