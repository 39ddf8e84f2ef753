// A script declares a subtree parameter of every kind, uses each in the subtree's body, binds them
// at the call and runs the tree: inputs read the caller's value or the default, in-out parameters
// write through to the caller's slots.

#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtParameters.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "ScriptHost.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

namespace
{
// One value type: the script expression of its parameter's default ("null": the call must bind it),
// of the caller's binding ("": the call leaves the default), and what the caller's slot must hold.
struct FParameterKind
{
    // Spliced into the names the script uses: Int makes UBtIntProvider, IntInput, IntInOut and
    // UBtTestIntStore, so it must match those names exactly.
    const char* Type;
    // Script code, not a value. It may use the locals Here, There, Someone and Long, which main
    // declares ahead of the generated lines.
    const char* Default;
    // Where both are given it differs from the default, so the stored value tells which one
    // arrived: Int has the default 1 and is bound to 42, and its check wants 42.
    const char* Bound;
    std::function<bool(UObject* Store, AActor* Someone)> Check;
};

// Returns null for a missing object, for one of another type and for a store that was not written.
// A check therefore can't pass on a value the store merely started with, and it must test the
// result before reading Stored.
template <typename T>
T* StoreOf(UObject* Object)
{
    T* Store = Cast<T>(Object);
    return Store && Store->bWritten ? Store : nullptr;
}

// The order counts: main expects parameter 0 to be VectorIn and 21 to be TagsOut, and the stores
// are found by table index. A twelfth kind would make 24 parameters, so the numbers in the script
// have to change with the table. 2.5 and 1.5 are exact in binary, so comparing them with == is
// fine.
const FParameterKind Kinds[] = {
    {"Vector", "BtVectorProvider::Constant(Here)", "BtVectorProvider::Constant(There)",
     [](UObject* O, AActor*) { auto* S = StoreOf<UBtTestVectorStore>(O); return S && S->Stored == FVector(4.0, 5.0, 6.0); }},
    {"Actor", "null", "BtActorProvider::Constant(Someone)",
     [](UObject* O, AActor* Someone) { auto* S = StoreOf<UBtTestActorStore>(O); return S && S->Stored.Get() == Someone; }},
    {"Object", "BtObjectProvider::Constant(Someone)", "",
     [](UObject* O, AActor* Someone) { auto* S = StoreOf<UBtTestObjectStore>(O); return S && S->Stored.Get() == Someone; }},
    {"Class", "BtClassProvider::Constant(BtTestTask::StaticClass())", "BtClassProvider::Constant(BtTestScriptedTask::StaticClass())",
     [](UObject* O, AActor*) { auto* S = StoreOf<UBtTestClassStore>(O); return S && S->Stored.Get() == UBtTestScriptedTask::StaticClass(); }},
    {"Bool", "BtBoolProvider::Constant(true)", "",
     [](UObject* O, AActor*) { auto* S = StoreOf<UBtTestBoolStore>(O); return S && S->Stored; }},
    {"Int", "BtIntProvider::Constant(1)", "BtIntProvider::Constant(42)",
     [](UObject* O, AActor*) { auto* S = StoreOf<UBtTestIntStore>(O); return S && S->Stored == 42; }},
    {"Float", "BtFloatProvider::Constant(2.5)", "",
     [](UObject* O, AActor*) { auto* S = StoreOf<UBtTestFloatStore>(O); return S && S->Stored == 2.5; }},
    {"Name", "BtNameProvider::Constant(FName(\"Away\"))", "BtNameProvider::Constant(FName(\"Home\"))",
     [](UObject* O, AActor*) { auto* S = StoreOf<UBtTestNameStore>(O); return S && S->Stored == FName(TEXT("Home")); }},
    {"Duration", "BtDurationProvider::Constant(Long)", "",
     [](UObject* O, AActor*) { auto* S = StoreOf<UBtTestDurationStore>(O); return S && S->Stored.Seconds == 1.5; }},
    {"Tag", "null", "BtTagProvider::Constant(BtScriptTestLibrary::TestTag(FName(\"BtParam.Tag\")))",
     [](UObject* O, AActor*) { auto* S = StoreOf<UBtTestTagStore>(O); return S && S->Stored == BtTest::TestTag(TEXT("BtParam.Tag")); }},
    {"Tags", "BtTagsProvider::Constant(BtScriptTestLibrary::TestTags(FName(\"BtParam.Tags\")))", "",
     [](UObject* O, AActor*) {
         // Exactly one tag, and that very one: a second tag, or only a child of the wanted tag,
         // fails the check.
         auto* S = StoreOf<UBtTestTagsStore>(O);
         return S && S->Stored.Num() == 1 && S->Stored.HasTagExact(BtTest::TestTag(TEXT("BtParam.Tags")));
     }},
};

// The script: for each kind an input and an in-out parameter, a SetTo node in the body copying the
// one into the other, and a caller's store bound to the in-out parameter (and a value to the input
// when the kind has one). Kept: the actor, then one store per kind in table order.
std::string ScriptOfEveryKind()
{
    std::string Declare, Bind;
    for (const FParameterKind& Kind : Kinds)
    {
        const std::string T = Kind.Type;
        // The input is declared before the in-out parameter, so kind number i has the entries 2i
        // and 2i + 1; eleven kinds fill 0 to 21.
        Declare += "    UBt" + T + "Provider@ " + T + "In = P." + T + "Input(FName(\"" + T + "In\"), " + Kind.Default + ");\n";
        Declare += "    UBt" + T + "Slot@ " + T + "Out = P." + T + "InOut(FName(\"" + T + "Out\"), null);\n";
        Declare += "    Expect(" + T + "In !is null && " + T + "Out !is null, \"" + T + " parameters are made\");\n";
        Declare += "    Expect(" + T + "In.IsParameter() && !" + T + "In.IsWritable() && " + T + "Out.IsWritable(), \"" + T + " kinds\");\n";
        Declare += "    Expect(" + T + "Out.GetParameterName() == FName(\"" + T + "Out\"), \"" + T + " name\");\n";
        // This copy joins the two ends: the caller's store gets the right value only if the input
        // was resolved and the in-out parameter wrote through.
        Declare += "    Body.AddChild(BtNodeDefinition::MakeNode(BtSetTo::StaticClass(), FName(\"" + T + "\"))"
                   ".With(FName(\"Source\"), " + T + "In).With(FName(\"Destination\"), " + T + "Out));\n";
        Bind += "    UBtTest" + T + "Store@ " + T + "Store = cast<UBtTest" + T + "Store>(NewObject(null, BtTest" + T + "Store::StaticClass()));\n";
        // The stores are kept in table order behind the actor, which makes Kept[Index + 1] the
        // store of Kinds[Index].
        Bind += "    BtScriptTestLibrary::Keep(" + T + "Store);\n";
        Bind += "    @Call = Call.Bind(" + T + "Out, " + T + "Store);\n";
        // Nothing is emitted for an empty Bound. For Bool the call then binds only the in-out
        // parameter, and the default true has to reach the store.
        if (*Kind.Bound) Bind += "    @Call = Call.Bind(" + T + "In, " + Kind.Bound + ");\n";
    }
    // Declare has to stand before SetRoot and MakeCall. Bind comes after MakeCall because it uses
    // Call, and both come before Compile, which seals the schema against further parameters.
    return std::string(R"(
void Expect(bool Condition, const FString& in What) { if (!Condition) Error("failed: " + What); }

void main()
{
    AActor@ Someone = BtScriptTestLibrary::NewActor();
    FVector Here; Here.X = 1; Here.Y = 2; Here.Z = 3;
    FVector There; There.X = 4; There.Y = 5; There.Z = 6;
    FBtDuration Long; Long.Seconds = 1.5;
    UBtSubtreeDefinition@ Sub = BtSubtreeDefinition::Create(FName("EveryKind"));
    UBtParameters@ P = Sub.Parameters;
    UBtNodeDefinition@ Body = BtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, FName("Body"));
)") + Declare + R"(
    Sub.SetRoot(Body);
    Expect(P.GetCount() == 22, "one entry per parameter");
    Expect(P.GetParameter(0) is VectorIn && P.GetParameter(21) is TagsOut && P.GetParameter(22) is null, "in declaration order");
    Expect(P.GetLastError() == "", "no error");
    UBtNodeDefinition@ Call = BtNodeDefinition::MakeCall(Sub);
)" + Bind + R"(
    UBtNodeDefinition@ Root = BtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, FName("Root")).AddChild(Call);
    UBtDefinition@ Definition = BtScriptTestLibrary::NewDefinition();
    Expect(Definition.Compile(Root), "compiles: " + Definition.GetLastError());
    Expect(P.IsSealed(), "the compile seals the schema");
    Expect(P.FloatInput(FName("Late"), null) is null && P.GetLastError() == "", "a sealed schema refuses silently");

    UBtInstance@ Instance = BtScriptTestLibrary::NewInstance();
    Expect(Instance.Initialize(Definition, BtScriptTestLibrary::NewContext()), "initializes");
    Expect(Instance.Start(), "starts");
    Instance.Tick(0.1);

    UBtParameters@ Twice = BtSubtreeDefinition::Create(FName("Twice")).Parameters;
    Expect(Twice.TagInput(FName("Same"), null) !is null, "the first of a name");
    Expect(Twice.ClassInOut(FName("Same"), null) is null, "the second is refused");
    Expect(Twice.NameInput(FName(), null) is null, "no name is refused");
    Expect(Twice.GetLastError() == "Parameter names must be nonempty and unique; maximum 64 parameters per schema.", "with its message");
}
)";
}
}

// The script checks the schema and runs the tree; the values that reached the caller's stores are
// checked here afterwards.
TEST(BtSubtreeParameterScript, AScriptUsesEveryParameterKindThroughACall)
{
    // Objects kept by an earlier test would shift the indexes used below.
    UBtScriptTestLibrary::ClearKept();
    const std::string Source = ScriptOfEveryKind();
    FScriptHost Host;
    // The source is generated, so it is printed when it doesn't load; there is no script file to
    // look at.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("BtParameters"), TEXT("BtParameters.as"), Source.c_str())) << Source;
    {
        // The block limits the capture to the script's run. Expect reports a failed condition
        // through Error, so the log is checked for its text as well as the call for its result.
        FLogCapture Capture;
        EXPECT_TRUE(Host.CallFunction(TEXT("BtParameters"), TEXT("void main()")));
        EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
        EXPECT_FALSE(Capture.Contains(TEXT("failed:")));
    }
    const TArray<UObject*>& Kept = UBtScriptTestLibrary::Kept();
    // One actor and eleven stores make 12. ASSERT ends the test on another count, as the loop
    // below would index past the end or pair stores with the wrong kinds.
    ASSERT_EQ(Kept.Num(), 1 + static_cast<int32>(std::size(Kinds)));
    AActor* Someone = Cast<AActor>(Kept[0]);
    ASSERT_NE(Someone, nullptr);
    for (int32 Index = 0; Index < static_cast<int32>(std::size(Kinds)); ++Index)
    {
        // Names the kind in the message, since the checks are lambdas and a failure would not say
        // which one it was.
        EXPECT_TRUE(Kinds[Index].Check(Kept[Index + 1], Someone)) << Kinds[Index].Type;
    }
    // The module and the kept list let go of their objects before the collection, so that it can
    // free them. Kept and Someone must not be used from here on.
    Host.DiscardModule(TEXT("BtParameters"));
    UBtScriptTestLibrary::ClearKept();
    CollectGarbage();
}
