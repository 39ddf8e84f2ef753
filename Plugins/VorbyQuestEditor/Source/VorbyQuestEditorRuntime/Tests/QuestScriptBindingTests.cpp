// GetScriptClass hands scripts the reflected struct of a struct value, and nothing for other values.

#include "ScriptHost.h"

#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

TEST(QuestScriptBindings, GetScriptClassGivesTheStructOfAValue)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Quest"), TEXT("Quest.as"), R"(
        void main()
        {
            FGuid Id;
            UScriptStruct@ Struct = GetScriptClass(Id);
            if (Struct is null || Struct.GetName() != "Guid") Error("no struct for FGuid");
            int Number = 3;
            if (GetScriptClass(Number) !is null) Error("a struct for an int");
        }
    )"));
    FLogCapture Capture;
    EXPECT_TRUE(Host.CallFunction(TEXT("Quest"), TEXT("void main()")));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
}
