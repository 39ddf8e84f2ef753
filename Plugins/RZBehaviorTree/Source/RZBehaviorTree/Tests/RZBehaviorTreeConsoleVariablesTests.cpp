/*
 * Checks the plugin's console variable records against a table of expected rows, which the shared
 * macro at the end turns into tests.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZBehaviorTreeRows[] = {
    {"bt.Trace.Filter", EConsoleKind::String, "", ECVF_Default, false,
     "Only emit BT snapshots whose owner/component path contains this text. Empty records all instances."},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(RZBehaviorTree, RZBehaviorTreeConsoleRecords, GRZBehaviorTreeRows)
