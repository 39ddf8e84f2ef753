/*
 * Checks through the shared table macro that the module's console variable has the name, kind,
 * default, flags and help text listed.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZSpatialStreamingRows[] = {
    {"SpatialLoading.DebugGrid", EConsoleKind::Int, "0", ECVF_Default, false, "Enable debug grid visualization"},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(RZSpatialStreaming, RZSpatialStreamingConsoleRecords, GRZSpatialStreamingRows)
