// Scripts author and run trees through the reflection of the runner's classes.

#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "Logging/LogCapture.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

// Every expectation of the script logs an error when it fails.
TEST(BtScriptReach, AScriptBuildsCompilesAndRunsATree)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("BtReach"), TEXT("BtReach.as"), R"(
        void Expect(bool Condition, const FString& in What) { if (!Condition) Error("failed: " + What); }

        void main()
        {
            FBtDuration Half;
            Half.Seconds = 0.5;
            UBtNodeDefinition@ Wait = BtNodeDefinition::MakeCollection(EBtNodeKind::Wait, FName("W"))
                .With(FName("Duration"), BtDurationProvider::Constant(Half));
            UBtNodeDefinition@ Root = BtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, FName("Root"));
            Expect(Root.AddChild(Wait) is Root, "AddChild chains");
            UBtDefinition@ Definition = BtScriptTestLibrary::NewDefinition();
            Expect(Definition.Compile(Root), "compiles");
            Expect(Definition.GetOccurrencePath(1) == "Root/0:W", "its paths");
            Expect(Root.IsSealed() && Wait.IsSealed(), "seals what it used");

            UBtInstance@ Instance = BtScriptTestLibrary::NewInstance();
            Expect(Instance.Initialize(Definition, BtScriptTestLibrary::NewContext()), "initializes");
            Expect(Instance.Start(), "starts");
            Expect(Instance.Tick(0.25) == EBtResult::Running, "waits");
            Expect(Instance.Tick(0.5) == EBtResult::Success, "ends at the deadline");

            UBtDefinition@ Bad = BtScriptTestLibrary::NewDefinition();
            Expect(!Bad.Compile(null), "refuses a null root");
            Expect(Bad.GetLastError() == "Root: Missing node declaration.", "with its message");
        }
    )"));
    FLogCapture Capture;
    EXPECT_TRUE(Host.CallFunction(TEXT("BtReach"), TEXT("void main()")));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    EXPECT_FALSE(Capture.Contains(TEXT("failed:")));
}
