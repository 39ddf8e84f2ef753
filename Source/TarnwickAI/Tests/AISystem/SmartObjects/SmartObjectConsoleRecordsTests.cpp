// The smart objects' debug switches: their names, kinds, defaults and help texts.

#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GSmartObjectRows[] = {
    {"tw.stt.ShowSmartObject", EConsoleKind::Bool, "false", ECVF_Default, false, "Shows Debug Data above each smart object"},
    {"tw.stt.ShowSmartObjectDistance", EConsoleKind::Float, "2500.0", ECVF_Default, false,
     "Threshold on how far away from the player we show the debug data"},
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(TarnwickAISmartObjects, TarnwickAISmartObjectConsoleRecords, GSmartObjectRows)
