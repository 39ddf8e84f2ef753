/*
 * Lists the expected type, default, flags and help text of the core module's console variable for
 * the shared table tests.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GVorbyWixletCoreRows[] = {
    {"Vorby.Wixlet.ShowImGuiDemoWindow", EConsoleKind::Bool, "false", ECVF_Default, false,
     "Shows the ImGui Demo Window that ships with ImGui."},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(VorbyWixletCore, VorbyWixletCoreConsoleRecords, GVorbyWixletCoreRows)
