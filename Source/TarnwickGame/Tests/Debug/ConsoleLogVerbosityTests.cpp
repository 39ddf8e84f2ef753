// The in-game console's minimum log verbosity: the setter, and the scope that raises it while it lives
// (from native code and from a script).

#include "Debug/RZ_ConsoleLogVerbosity.h"
#include "HAL/IConsoleManager.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Lets a script read the variable while it holds a scope.
class UTwLogVerbosityProbe : public UObject
{
    DECLARE_CLASS(UTwLogVerbosityProbe, UObject)

public:
    UTwLogVerbosityProbe() = default;
    int32 Read() const { return IConsoleManager::Get().FindConsoleVariable(TEXT("con.MinLogVerbosity"))->GetInt(); }
};
// Registers Read by name so that the script below can call it on the probe object it is given.
IMPLEMENT_CLASS(UTwLogVerbosityProbe).Function("Read", &ThisClass::Read, FUNC_BlueprintCallable | FUNC_BlueprintPure);

namespace
{
IConsoleVariable& MinLogVerbosity()
{
    IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("con.MinLogVerbosity"));
    EXPECT_NE(Variable, nullptr);
    return *Variable;
}

// Each test starts from 0 and leaves the value it found.
class FTwConsoleLogVerbosityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before the set that follows, which would otherwise overwrite the value TearDown has
        // to put back.
        Saved = MinLogVerbosity().GetInt();
        MinLogVerbosity().Set(0, ECVF_SetByCode);
    }
    void TearDown() override { MinLogVerbosity().Set(Saved, ECVF_SetByCode); }

    int32 Saved = 0;
};
}

TEST_F(FTwConsoleLogVerbosityTest, SetMinLogVerbositySetsTheConsoleVariable)
{
    // The levels go down as well as up, so a setter that only ever raised the value would fail at
    // 2.
    for (const int32 Level : {5, 2, 7, 0})
    {
        SetMinLogVerbosity(Level);
        EXPECT_EQ(MinLogVerbosity().GetInt(), Level);
        EXPECT_EQ(MinLogVerbosity().GetString(), FString::FromInt(Level));
    }
}

// The value goes 3, 5, 7, 5, 3. Each scope returns to what it found when it was made: the inner
// one to 5, the outer one to 3, and neither to a fixed default.
TEST_F(FTwConsoleLogVerbosityTest, AScopeRaisesTheVerbosityAndPutsBackWhatItFound)
{
    SetMinLogVerbosity(3);
    {
        const FScopedConsoleLog Scope;
        EXPECT_EQ(MinLogVerbosity().GetInt(), 5) << "Log by default";
        {
            const FScopedConsoleLog Inner(7);
            EXPECT_EQ(MinLogVerbosity().GetInt(), 7);
        }
        EXPECT_EQ(MinLogVerbosity().GetInt(), 5) << "nested scopes unwind in order";
    }
    EXPECT_EQ(MinLogVerbosity().GetInt(), 3);
}

// The script reads 5 while its local scope is alive. When Run returns, the scope goes with the
// function's other locals, and the variable is back at 2 for the last check.
TEST_F(FTwConsoleLogVerbosityTest, AScriptHoldsAScopeForAsLongAsItsFunctionRuns)
{
    FScriptHost Host;
    const FScriptReachEntry Reach[] = {{"AActor", "FScopedConsoleLog Scope;"}};
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ConsoleLogReach"), Reach));
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("ConsoleLog"), TEXT("ConsoleLog.as"), R"(
int Run(UTwLogVerbosityProbe@ Probe)
{
    FScopedConsoleLog Scope;
    return Probe.Read();
}
)"));
    SetMinLogVerbosity(2);
    UTwLogVerbosityProbe* Probe = NewObject<UTwLogVerbosityProbe>();
    // The result is optional, so a run that yields no value differs from 5 and fails here too.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("ConsoleLog"), "int Run(UTwLogVerbosityProbe@)", {Probe}), TOptional<int32>(5));
    EXPECT_EQ(MinLogVerbosity().GetInt(), 2);
}
