/*
 * Compares the console command that the module registers with a table of its expected name, kind,
 * flags and help text.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
// Name and help text are repeated literally, so changing either in the module means changing this
// row.
const FConsoleRow GVorbyWixletCommandsRows[] = {
    {"Vorby.Wixlet.CommandPalette", EConsoleKind::Command, "", ECVF_Default, false,
     "Shows or hides the command palette of the debug windows (Ctrl+Shift+O)."},
};
}

// The module has a command and no variables.
TEST(VorbyWixletCommandsConsoleRecords, TheCommandsAreRegisteredAsInTheTable)
{
    for (const FConsoleRow& Row : GVorbyWixletCommandsRows) ExpectRegisteredAsInTable(Row);
}
