/*
 * Lists both clock console variables by hand and feeds them to the shared record-table tests, so a
 * changed name, default or help text must be changed here too.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZTimeOfDayRows[] = {
    {"tw.time.hour", EConsoleKind::Float, "8.0", ECVF_Default, false, "forces the time to be a certain hour between 0-24"},
    {"tw.time.timespeedscale", EConsoleKind::Float, "1.0", ECVF_Default, false, "Sets the time speed scale of the time"},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(RZTimeOfDay, RZTimeOfDayConsoleRecords, GRZTimeOfDayRows)
