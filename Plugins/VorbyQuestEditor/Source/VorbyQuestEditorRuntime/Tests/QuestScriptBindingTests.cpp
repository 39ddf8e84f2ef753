// GetScriptClass hands scripts the reflected struct of a struct value; any other value stops the script.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

TEST(QuestScriptBindings, GetScriptClassGivesTheStructOfAValue)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Quest"), TEXT("Quest.as"), R"(
        class Plain { int A; }
        int Struct()
        {
            FGuid Id;
            UScriptStruct@ Struct = GetScriptClass(Id);
            return Struct !is null && Struct.GetName() == "Guid" ? 1 : 0;
        }
        void Number() { int Value = 3; GetScriptClass(Value); }
        void ScriptClass() { Plain Value; GetScriptClass(Value); }
        void Array() { array<int> Values; GetScriptClass(Values); }
    )"));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Quest"), "int Struct()"), TOptional<int32>(1));
    // Values of no script type, or of a type that is no reflected struct, stop the script.
    struct FCase
    {
        const TCHAR* Function;
        const TCHAR* Expected;
    } Cases[] = {
        {TEXT("void Number()"), TEXT("Not a valid USTRUCT")},
        {TEXT("void ScriptClass()"), TEXT("Not a valid UScriptStruct")},
        {TEXT("void Array()"), TEXT("Not a valid UScriptStruct")},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        EXPECT_FALSE(Host.CallFunction(TEXT("Quest"), Case.Function)) << Case.Function;
        EXPECT_TRUE(Capture.Contains(Case.Expected, ELogVerbosity::Error)) << Case.Function;
    }
}
