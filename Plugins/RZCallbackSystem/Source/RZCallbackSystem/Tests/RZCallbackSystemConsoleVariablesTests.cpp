/*
 * Checks the module's one console variable against a table row with its name, kind, default text,
 * flags and help, through a table-driven test macro.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZCallbackSystemRows[] = {
    {"RZ.CallbackSystem.TypeCallbackPayloads", EConsoleKind::Bool, "true", ECVF_Default, false,
     "Determines whether to test whether callback payload type matches registered type when emitting a callback."},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(RZCallbackSystem, RZCallbackSystemConsoleRecords, GRZCallbackSystemRows)
