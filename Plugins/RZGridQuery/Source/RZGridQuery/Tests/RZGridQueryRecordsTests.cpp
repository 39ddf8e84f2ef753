/*
 * Checks what the module registers with the engine: its console variables, its module entry and
 * its log category. The expected values stand in tables, which shared helpers compare with the
 * live registrations.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

#include <vector>

#include <cctype>
#include <typeinfo>

using namespace TarnwickRecordTesting;

namespace
{
// Defaults are written as text whatever the kind of the variable. A variable added to or changed
// in the module needs the same change in its row here.
const FConsoleRow GRZGridQueryRows[] = {
    {"tw.Grid.DebugBounds", EConsoleKind::Bool, "false", ECVF_Default, false, "Draw debug bounds for grid instances in the editor."},
    {"tw.Grid.DebugFilterByDistance", EConsoleKind::Bool, "false", ECVF_Default, false, "Draw an arrow that goes from the requester of the filter distance to the target location. Green when itpasses the filter, red when it fails the filter. Also print the class name of the target."},
    {"tw.GridFilter.Aniso.Show", EConsoleKind::Int, "0", ECVF_Default, false, "Toggle aniso volume debug."},
    {"tw.GridFilter.Aniso.Range", EConsoleKind::Float, "5000.0", ECVF_Default, false, "Max forward range for debug volume."},
    {"tw.GridFilter.Aniso.Segments", EConsoleKind::Int, "64", ECVF_Default, false, "Segments per ellipse."},
    {"tw.GridFilter.Aniso.Slices", EConsoleKind::Int, "7", ECVF_Default, false, "How many ellipse slices to draw."},
    {"tw.GridFilter.Aniso.VisualStartOffset", EConsoleKind::Float, "225.0", ECVF_Default, false, "Offsets the debugger lines."},
    {"tw.GridFilter.Aniso.PerItemAll", EConsoleKind::Int, "0", ECVF_Default, false, "Draw per-item test points and boxes."},
    {"tw.GridFilter.Aniso.PerItemAccepted", EConsoleKind::Int, "0", ECVF_Default, false, "Draw per-item test points and boxes."},
    {"tw.GridFilter.Aniso.PerItemRejected", EConsoleKind::Int, "0", ECVF_Default, false, "Draw per-item test points and boxes."},
};

}

// Generates the tests for the table, so rows need no test of their own.
TW_CONSOLE_RECORD_TABLE_TESTS(RZGridQuery, RZGridQueryRecords, GRZGridQueryRows)

TEST(RZGridQueryRecords, TheModuleIsRegisteredAsADefaultModule)
{
    IModuleInterface* Module = ExpectModuleRegistered("RZGridQuery");
    // Stops the test here on null, since the lines below dereference the pointer.
    ASSERT_NE(Module, nullptr);
    EXPECT_FALSE(Module->IsGameModule());
    // Compares the exact dynamic type, so a class derived from FDefaultModuleImpl would fail too.
    EXPECT_TRUE(typeid(*Module) == typeid(FDefaultModuleImpl));
}

TEST(RZGridQueryRecords, LogCategoriesStartAtLogAndCompileUpToVeryVerbose)
{
    // A further log category takes one more row.
    const FLogCategoryRow Rows[] = {
    {"LogRZGridQuery", ELogVerbosity::Log, 1},
    };
    for (const FLogCategoryRow& Row : Rows)
    {
        ExpectLogCategoryAsInTable(Row);
    }
}
