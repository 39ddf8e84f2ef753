// What scripts reach of the aggression module: the state enumeration, by name and with the values
// the debugger's thresholds give.

#include "GAS/Aggression/AggressionDebugger.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The module gives scripts one enumeration and no function, property or event, so it has no name
// table beside this one: the enumeration's values are checked by compiling.
const FScriptReachEntry AggressionReach[] = {
    {"UObject", "EAggressionState S = EAggressionState::Neutral; S = EAggressionState::Threatening; S = EAggressionState::Dangerous;"},
};
}

TEST(AggressionScripts, EveryNameTheAggressionModuleGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("AggressionReach"), AggressionReach));
}

// A script's states carry the native values (Neutral 0, Threatening 1, Dangerous 2).
TEST(AggressionScripts, AScriptSeesTheNativeStateValues)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("States"), TEXT("States.as"), R"(
        int Run()
        {
            return int(EAggressionState::Neutral) * 100 + int(EAggressionState::Threatening) * 10 + int(EAggressionState::Dangerous);
        }
    )"));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("States"), "int Run()"), TOptional<int32>(12));
}
