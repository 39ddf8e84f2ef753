// Scripts author and run trees through the reflection of the runner's classes.

#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "Logging/LogCapture.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

// Every expectation of the script logs an error when it fails.
TEST(BtScriptReach, AScriptBuildsCompilesAndRunsATree)
{
    // The script walks the path from authoring to result in the order the runner uses: declare
    // nodes, compile them into a definition, initialize an instance with that definition and a
    // context, start it, then tick it. Its checks on the way build on each other. AddChild must
    // return the parent itself, not a copy, for chained calls to keep working on the same node,
    // and a successful compile seals both declarations it used.
    FScriptHost Host;
    // Loading is asserted because nothing below makes sense without the module. In the script,
    // occurrence 1 is the wait, since the root takes 0, and its path Root/0:W is made of the
    // root's label, the child's index and the child's label. The wait lasts 0.5 seconds: the first
    // tick of 0.25 leaves the tree Running, and the second of 0.5 brings the sum to 0.75, which
    // ends the wait and with it the sequence, whose one child has succeeded.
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
    // The capture is created after the module has loaded and before the call, so the checks below
    // look at what the run of main logs and not at messages from loading the source.
    FLogCapture Capture;
    // The module name and the declaration text must match what was loaded above, or there is
    // nothing to call. A true result is not enough to pass: the script's Expect logs its failure
    // and returns, so main carries on and can finish normally with expectations that did not hold.
    // The two log checks below are what turn such a failure into a failed test.
    EXPECT_TRUE(Host.CallFunction(TEXT("BtReach"), TEXT("void main()")));
    // This counts errors from the whole run, not just those of Expect. The script also compiles a
    // null root on purpose, so that refusal has to come back as a false result and a text in
    // GetLastError; an error logged for it would fail the test here.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    // Looks for the prefix that Expect puts before its text, which ties a failure to an
    // expectation of the script rather than to an error logged by the runner. The prefix here and
    // the one in the script must stay the same, or this check passes without testing anything.
    EXPECT_FALSE(Capture.Contains(TEXT("failed:")));
}

namespace
{
// The authoring side: events, providers and slots of every value type, the subtree
// parameters, declarations and subtree definitions, subtrees, guards, factories and the
// controls' operations. The builder's creators and modifiers reach scripts through the
// behaviour-tree script bindings, not the reflection (their own table compiles them).
const FScriptNameEntry AuthoringNames[] = {
    {"FBtEvent", "Tag", EScriptName::Property},
    {"FBtEvent", "Payload", EScriptName::Property},
    {"FBtQueuedCallback", "Event", EScriptName::Property},
    {"UBtProvider", "GetValueType", EScriptName::Function},
    {"UBtProvider", "IsWritable", EScriptName::Function},
    {"UBtProvider", "IsParameter", EScriptName::Function},
    {"UBtProvider", "GetParameterName", EScriptName::Function},
    {"UBtVectorProvider", "Read", EScriptName::Function},
    {"UBtVectorProvider", "Evaluate", EScriptName::Override},
    {"UBtVectorSlot", "Write", EScriptName::Function},
    {"UBtVectorSlot", "EvaluateWrite", EScriptName::Override},
    {"UBtActorProvider", "Read", EScriptName::Function},
    {"UBtActorProvider", "Evaluate", EScriptName::Override},
    {"UBtActorSlot", "Write", EScriptName::Function},
    {"UBtActorSlot", "EvaluateWrite", EScriptName::Override},
    {"UBtActorSlot", "Clear", EScriptName::Function},
    {"UBtObjectProvider", "Read", EScriptName::Function},
    {"UBtObjectProvider", "Evaluate", EScriptName::Override},
    {"UBtObjectSlot", "Write", EScriptName::Function},
    {"UBtObjectSlot", "EvaluateWrite", EScriptName::Override},
    {"UBtObjectSlot", "Clear", EScriptName::Function},
    {"UBtClassProvider", "Read", EScriptName::Function},
    {"UBtClassProvider", "Evaluate", EScriptName::Override},
    {"UBtClassSlot", "Write", EScriptName::Function},
    {"UBtClassSlot", "EvaluateWrite", EScriptName::Override},
    {"UBtBoolProvider", "Read", EScriptName::Function},
    {"UBtBoolProvider", "Evaluate", EScriptName::Override},
    {"UBtBoolSlot", "Write", EScriptName::Function},
    {"UBtBoolSlot", "EvaluateWrite", EScriptName::Override},
    {"UBtIntProvider", "Read", EScriptName::Function},
    {"UBtIntProvider", "Evaluate", EScriptName::Override},
    {"UBtIntSlot", "Write", EScriptName::Function},
    {"UBtIntSlot", "EvaluateWrite", EScriptName::Override},
    {"UBtFloatProvider", "Read", EScriptName::Function},
    {"UBtFloatProvider", "Evaluate", EScriptName::Override},
    {"UBtFloatSlot", "Write", EScriptName::Function},
    {"UBtFloatSlot", "EvaluateWrite", EScriptName::Override},
    {"UBtNameProvider", "Read", EScriptName::Function},
    {"UBtNameProvider", "Evaluate", EScriptName::Override},
    {"UBtNameSlot", "Write", EScriptName::Function},
    {"UBtNameSlot", "EvaluateWrite", EScriptName::Override},
    {"UBtDurationProvider", "Read", EScriptName::Function},
    {"UBtDurationProvider", "Evaluate", EScriptName::Override},
    {"UBtDurationSlot", "Write", EScriptName::Function},
    {"UBtDurationSlot", "EvaluateWrite", EScriptName::Override},
    {"UBtTagProvider", "Read", EScriptName::Function},
    {"UBtTagProvider", "Evaluate", EScriptName::Override},
    {"UBtTagSlot", "Write", EScriptName::Function},
    {"UBtTagSlot", "EvaluateWrite", EScriptName::Override},
    {"UBtTagsProvider", "Read", EScriptName::Function},
    {"UBtTagsProvider", "Evaluate", EScriptName::Override},
    {"UBtTagsSlot", "Write", EScriptName::Function},
    {"UBtTagsSlot", "EvaluateWrite", EScriptName::Override},
    {"UBtParameters", "VectorInput", EScriptName::Function},
    {"UBtParameters", "VectorInOut", EScriptName::Function},
    {"UBtParameters", "ActorInput", EScriptName::Function},
    {"UBtParameters", "ActorInOut", EScriptName::Function},
    {"UBtParameters", "ObjectInput", EScriptName::Function},
    {"UBtParameters", "ObjectInOut", EScriptName::Function},
    {"UBtParameters", "ClassInput", EScriptName::Function},
    {"UBtParameters", "ClassInOut", EScriptName::Function},
    {"UBtParameters", "BoolInput", EScriptName::Function},
    {"UBtParameters", "BoolInOut", EScriptName::Function},
    {"UBtParameters", "IntInput", EScriptName::Function},
    {"UBtParameters", "IntInOut", EScriptName::Function},
    {"UBtParameters", "FloatInput", EScriptName::Function},
    {"UBtParameters", "FloatInOut", EScriptName::Function},
    {"UBtParameters", "NameInput", EScriptName::Function},
    {"UBtParameters", "NameInOut", EScriptName::Function},
    {"UBtParameters", "DurationInput", EScriptName::Function},
    {"UBtParameters", "DurationInOut", EScriptName::Function},
    {"UBtParameters", "TagInput", EScriptName::Function},
    {"UBtParameters", "TagInOut", EScriptName::Function},
    {"UBtParameters", "TagsInput", EScriptName::Function},
    {"UBtParameters", "TagsInOut", EScriptName::Function},
    {"UBtParameters", "GetCount", EScriptName::Function},
    {"UBtParameters", "GetParameter", EScriptName::Function},
    {"UBtParameters", "GetLastError", EScriptName::Function},
    {"UBtParameters", "IsSealed", EScriptName::Function},
    {"UBtSubtreeDefinition", "Parameters", EScriptName::Property},
    {"UBtNodeDefinition", "GetChild", EScriptName::Function},
    {"UBtNodeDefinition", "GetChildCount", EScriptName::Function},
    {"UBtNodeDefinition", "GetKind", EScriptName::Function},
    {"UBtNodeDefinition", "GetLabel", EScriptName::Function},
    {"UBtNodeDefinition", "GetProtectionReason", EScriptName::Function},
    {"UBtNodeDefinition", "GetProvider", EScriptName::Function},
    {"UBtNodeDefinition", "IsSealed", EScriptName::Function},
    {"UBtNodeDefinition", "IsUninterruptible", EScriptName::Function},
    {"UBtSubtreeDefinition", "GetLabel", EScriptName::Function},
    {"UBtSubtreeDefinition", "GetRoot", EScriptName::Function},
    {"UBtSubtreeDefinition", "IsSealed", EScriptName::Function},
    {"UBtSubtreeDefinition", "SetRoot", EScriptName::Function},
    {"UBtSubtreeDefinition", "TrySetRoot", EScriptName::Function},
    {"UBtSubtree", "Build", EScriptName::Override},
    {"UBtGuard", "CanEnter", EScriptName::Override},
    {"UBtGuard", "CanContinue", EScriptName::Override},
    {"UBtDefinitionFactory", "Build", EScriptName::Override},
    {"UBtControl", "ProbeChildren", EScriptName::Override},
    {"UBtControl", "CheckStatus", EScriptName::Override},
    {"UBtControl", "EvaluateChildren", EScriptName::Override},
    {"UBtControl", "EvaluateChild", EScriptName::Function},
    {"UBtControl", "ProbeChild", EScriptName::Function},
    {"UBtControl", "ResetChild", EScriptName::Function},
    {"UBtControl", "TryCancelChild", EScriptName::Function},
    {"UBtControl", "ClaimResource", EScriptName::Function},
    {"UBtControl", "DrawRandom", EScriptName::Function},
    {"UBtControl", "TraceDecision", EScriptName::Function},
    {"UBtControl", "WasCancelled", EScriptName::Function},
    {"UBtControl", "GetChildCount", EScriptName::Function},
    {"UBtControl", "GetChildDeclaration", EScriptName::Function},
    {"UBtControl", "GetChildInputs", EScriptName::Function},
    {"UBtControl", "GetChildPhase", EScriptName::Function},
    {"UBtControl", "GetChildResult", EScriptName::Function},
    {"UBtControl", "IsChildActive", EScriptName::Function},
    {"UBtControl", "IsChildProtected", EScriptName::Function},
    {"UBtControl", "GetGameTime", EScriptName::Function},
    {"UBtControl", "GetTickNumber", EScriptName::Function},
};
// Class names that repeat over many rows of the table below have a constant, while the context
// factory and the runtime subsystem, with one and two rows, keep their literals. The text is the
// C++ class name with its U prefix, as in the authoring table. The three settings of this class
// are listed as AssignableProperty, where the authoring table lists its properties as plain
// Property.
constexpr const char* Instance = "UBtInstance";
// The kind of a row depends on the class as well as on the name. Tick and Initialize are Override
// rows here, because a script node supplies them, but Function rows on the instance, where a
// script calls them. Complete, SendEvent and GetActivationToken are Function rows on both classes.
// A row moved from one class to the other therefore needs its kind checked again.
constexpr const char* Node = "UBtRuntimeNode";
// The component's rows are functions a script calls, except IsContextReady, which is listed as an
// Override. GetState and GetLastError appear here and on the instance as well; they are separate
// entries, since a name is looked up together with its class.
constexpr const char* Brain = "URZ_BtComponent";
// The names the runner's design gives scripts: the instance (its settings, lifecycle, queries,
// callbacks and debug capture), the node base (its overridable operations and its own functions),
// the brain component and the runtime subsystem.
const FScriptNameEntry RunnerNames[] = {
    {Instance, "RandomSeed", EScriptName::AssignableProperty},
    {Instance, "MaxWorkPerTick", EScriptName::AssignableProperty},
    {Instance, "CancellationTimeout", EScriptName::AssignableProperty},
    {Instance, "Initialize", EScriptName::Function},
    {Instance, "IsInitialized", EScriptName::Function},
    {Instance, "Start", EScriptName::Function},
    {Instance, "Stop", EScriptName::Function},
    {Instance, "Reset", EScriptName::Function},
    {Instance, "Tick", EScriptName::Function},
    {Instance, "GetState", EScriptName::Function},
    {Instance, "HasActiveWork", EScriptName::Function},
    {Instance, "GetNode", EScriptName::Function},
    {Instance, "GetNodeCount", EScriptName::Function},
    {Instance, "GetPhase", EScriptName::Function},
    {Instance, "GetResult", EScriptName::Function},
    {Instance, "GetActivationToken", EScriptName::Function},
    {Instance, "GetContext", EScriptName::Function},
    {Instance, "GetDefinition", EScriptName::Function},
    {Instance, "GetGameTime", EScriptName::Function},
    {Instance, "GetLastError", EScriptName::Function},
    {Instance, "GetTraceEvents", EScriptName::Function},
    {Instance, "GetDroppedTraceEvents", EScriptName::Function},
    {Instance, "Complete", EScriptName::Function},
    {Instance, "AcknowledgeCancellation", EScriptName::Function},
    {Instance, "SendEvent", EScriptName::Function},
    {Instance, "SetDebugCaptureEnabled", EScriptName::Function},
    {Instance, "GetDebugSnapshot", EScriptName::Function},
    {Node, "ValidateDeclaration", EScriptName::Override},
    {Node, "Initialize", EScriptName::Override},
    {Node, "CanEnter", EScriptName::Override},
    {Node, "CanContinue", EScriptName::Override},
    {Node, "Enter", EScriptName::Override},
    {Node, "Tick", EScriptName::Override},
    {Node, "Cancel", EScriptName::Override},
    {Node, "Exit", EScriptName::Override},
    {Node, "OnEvent", EScriptName::Override},
    {Node, "GetActivationToken", EScriptName::Function},
    {Node, "Complete", EScriptName::Function},
    {Node, "AcknowledgeCancellation", EScriptName::Function},
    {Node, "SendEvent", EScriptName::Function},
    {Node, "GetContext", EScriptName::Function},
    {Node, "GetOccurrenceId", EScriptName::Function},
    {Node, "GetDeclaration", EScriptName::Function},
    {Node, "GetInputs", EScriptName::Function},
    {Node, "RecordDebugValue", EScriptName::Function},
    {Node, "RecordDebugTimer", EScriptName::Function},
    {"UBtContextFactory", "CreateContext", EScriptName::Override},
    {Brain, "Advance", EScriptName::Function},
    {Brain, "Configure", EScriptName::Function},
    {Brain, "ConfigureFactories", EScriptName::Function},
    {Brain, "RebuildDefinition", EScriptName::Function},
    {Brain, "SetTickRate", EScriptName::Function},
    {Brain, "GetTickRate", EScriptName::Function},
    {Brain, "SetStopCount", EScriptName::Function},
    {Brain, "HasStopReasons", EScriptName::Function},
    {Brain, "PauseBrain", EScriptName::Function},
    {Brain, "ResumeBrain", EScriptName::Function},
    {Brain, "DebugStep", EScriptName::Function},
    {Brain, "GetInstance", EScriptName::Function},
    {Brain, "GetLastError", EScriptName::Function},
    {Brain, "GetState", EScriptName::Function},
    {Brain, "IsAuthorityOwner", EScriptName::Function},
    {Brain, "IsContextReady", EScriptName::Override},
    {"UBtRuntimeSubsystem", "InvalidateDefinitions", EScriptName::Function},
    {"UBtRuntimeSubsystem", "GetPendingCleanupCount", EScriptName::Function},
};
}

// The table is the whole input of this test: a name added to a provider, slot, parameter,
// declaration or control class is not covered until it gets a row. The kind in the row matters as
// much as the name, since the same provider has Read as a Function for scripts to call and
// Evaluate as an Override for them to supply.
TEST(BtScriptReach, EveryNameTheAuthoringSideGivesScriptsIsReachable)
{
    // The helper returns the names it could not reach as a list instead of a single flag, so one
    // run can gather several of them. The test passes when that list is empty.
    EXPECT_EQ(FindNamesScriptsCannotReach(AuthoringNames), TArray<FString>());
}

// Covers the running side in the same way, from the instance and the node base to the component
// and the subsystem. It is separate from the authoring test so that a failure already tells which
// of the two tables has the unreachable name. Removing or renaming one of these functions or
// settings in C++ means changing its row too, and scripts that use the old name stop working.
TEST(BtScriptReach, EveryNameTheRunnerGivesScriptsIsReachable)
{
    // Some of these names, such as GetDebugSnapshot and RecordDebugTimer, are also looked up
    // directly in the reflection tests. Here they go through the script helper together with their
    // kind, so a function that is found by name still has to be reachable in the way its row says.
    EXPECT_EQ(FindNamesScriptsCannotReach(RunnerNames), TArray<FString>());
}
