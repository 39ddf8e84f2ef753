// The builder as scripts write it: the "bt" functions, the Add overloads, and the argument
// structures made from plain values and providers.

#include "BehaviorTree/BtDeclarations.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtProviders.h"
#include "BtScriptTestTypes.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "Logging/LogCapture.h"
#include "ScriptHost.h"
#include "UObject/GarbageCollection.h"

#include <angelscript.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Runs a script in a fresh host and lets C++ look at what it built. The script passes objects to
// Keep, which appends them to a static list; the test then reads them back through Kept by the
// order of those calls. Run must therefore come before any Kept.
class FBtScriptBuilderTest : public ::testing::Test
{
protected:
    // The list is static and outlives a fixture, so it is emptied before a test as well as after
    // it; otherwise index 0 could be an object of an earlier test.
    void SetUp() override { UBtBuilderScriptTestLibrary::Clear(); }
    void TearDown() override
    {
        // Clear comes before the collection so that the list no longer refers to the kept objects
        // when garbage is collected. Host is still alive here, since members are destroyed after
        // TearDown.
        UBtBuilderScriptTestLibrary::Clear();
        CollectGarbage();
    }
    // Compiles and runs Source's main; true when it ran without any error logged.
    bool Run(const char* Source)
    {
        // The capture opens before the load and lasts until the return, so an error logged by a
        // script that still runs to its end also makes Run false.
        FLogCapture Capture;
        if (!Host.LoadModuleSource(TEXT("Builder"), TEXT("Builder.as"), Source)) return false;
        const bool bRan = Host.CallFunction(TEXT("Builder"), TEXT("void main()"));
        // Discarded whether or not main succeeded, because the next Run in the same test loads
        // under the same module name.
        Host.DiscardModule(TEXT("Builder"));
        return bRan && Capture.Count(ELogVerbosity::Error) == 0;
    }
    template <typename T>
    static T* Kept(int32 Index)
    {
        // Gives null for an index past the end and for an object of another class, so callers can
        // test one pointer for both. Index must not be negative, as only the upper bound is
        // checked.
        TArray<UObject*>& Objects = UBtBuilderScriptTestLibrary::Kept();
        return Index < Objects.Num() ? Cast<T>(Objects[Index]) : nullptr;
    }

    // gtest builds a new fixture for each test, so modules and registrations of one test are not
    // seen by the next.
    FScriptHost Host;
};
}

// Each line of the script keeps one provider; the table says what it must be. Plain values become
// new constants, a provider passed as an argument stays itself.
TEST_F(FBtScriptBuilderTest, ConstantsAndArgumentsMakeTheProvidersTheyName)
{
    // The order of the K calls is the order of the Cases table below, so a line added here needs a
    // row at the same place there. PassFloat(2.5) covers both directions: the literal becomes an
    // FBtFloatArg through the double constructor, and the return converts it back to its provider.
    // PassDuration(1.5) takes the constructor from seconds, PassDuration(Half) the one from
    // FBtDuration.
    ASSERT_TRUE(Run(R"(
        UBtFloatProvider@ PassFloat(FBtFloatArg Arg) { return Arg; }
        UBtDurationProvider@ PassDuration(FBtDurationArg Arg) { return Arg; }
        void K(UObject@ Object) { BtBuilderScriptTestLibrary::Keep(Object); }

        void main()
        {
            FBtDuration Half;
            Half.Seconds = 0.5;
            FVector Where;
            Where.X = 1; Where.Y = 2; Where.Z = 3;
            K(bt::Float(2.5));
            K(PassFloat(2.5));
            FBtFloatArg FromInt = 3;           UBtFloatProvider@ F3 = FromInt;   K(F3);
            K(PassDuration(1.5));
            K(PassDuration(Half));
            K(bt::Duration(Half));
            K(bt::Int(-3));
            FBtIntArg Seven = 7;               UBtIntProvider@ I7 = Seven;       K(I7);
            FBtBoolArg Yes = true;             UBtBoolProvider@ B = Yes;         K(B);
            K(bt::Name(FName("Home")));
            FBtNameArg Home = FName("Home");   UBtNameProvider@ N = Home;        K(N);
            K(bt::Vector(Where));
            FBtVectorArg There = Where;        UBtVectorProvider@ V = There;     K(V);
            FBtClassArg Task = BtTestScriptedTask::StaticClass(); UBtClassProvider@ C = Task; K(C);
            K(bt::Object(BtBuilderScriptTestLibrary::GetHolder()));
            UBtObjectProvider@ Given = bt::Object(null);
            FBtObjectArg Wrapped = Given;      UBtObjectProvider@ Same = Wrapped; K(Same);
            K(Given);
            K(bt::Actor(null));
            K(bt::Tag(FGameplayTag()));
            K(bt::Tags(FGameplayTagContainer()));
            K(bt::Class(BtTestTask::StaticClass()));
            K(bt::Bool(false));
        }
    )"));

    // The "bt::Object" row compares addresses, so GetHolder has to return the same object here as
    // it did inside the script.
    UObject* Holder = UBtBuilderScriptTestLibrary::GetHolder();
    const struct
    {
        const char* What;
        // A std::function rather than a plain function pointer, because the "bt::Object" check
        // captures Holder. The checks cast first and test the result, so a null or an object of
        // the wrong class gives false instead of a crash.
        std::function<bool(UObject*)> Check;
    } Cases[] = {
        {"bt::Float(2.5)", [](UObject* O) { auto* P = Cast<UBtFloatProvider>(O); return P && P->HasConstant() && P->ConstantValue == 2.5; }},
        {"2.5 as FBtFloatArg", [](UObject* O) { auto* P = Cast<UBtFloatProvider>(O); return P && P->HasConstant() && P->ConstantValue == 2.5; }},
        {"3 as FBtFloatArg", [](UObject* O) { auto* P = Cast<UBtFloatProvider>(O); return P && P->ConstantValue == 3.0; }},
        {"1.5 s as FBtDurationArg", [](UObject* O) { auto* P = Cast<UBtDurationProvider>(O); return P && P->HasConstant() && P->ConstantValue.Seconds == 1.5; }},
        {"FBtDuration as FBtDurationArg", [](UObject* O) { auto* P = Cast<UBtDurationProvider>(O); return P && P->ConstantValue.Seconds == 0.5; }},
        {"bt::Duration", [](UObject* O) { auto* P = Cast<UBtDurationProvider>(O); return P && P->ConstantValue.Seconds == 0.5; }},
        {"bt::Int(-3)", [](UObject* O) { auto* P = Cast<UBtIntProvider>(O); return P && P->ConstantValue == -3; }},
        {"7 as FBtIntArg", [](UObject* O) { auto* P = Cast<UBtIntProvider>(O); return P && P->ConstantValue == 7; }},
        {"true as FBtBoolArg", [](UObject* O) { auto* P = Cast<UBtBoolProvider>(O); return P && P->HasConstant() && P->ConstantValue; }},
        {"bt::Name", [](UObject* O) { auto* P = Cast<UBtNameProvider>(O); return P && P->ConstantValue == FName(TEXT("Home")); }},
        {"FName as FBtNameArg", [](UObject* O) { auto* P = Cast<UBtNameProvider>(O); return P && P->ConstantValue == FName(TEXT("Home")); }},
        {"bt::Vector", [](UObject* O) { auto* P = Cast<UBtVectorProvider>(O); return P && P->ConstantValue == FVector(1, 2, 3); }},
        {"FVector as FBtVectorArg", [](UObject* O) { auto* P = Cast<UBtVectorProvider>(O); return P && P->ConstantValue == FVector(1, 2, 3); }},
        {"UClass as FBtClassArg",
         [](UObject* O) { auto* P = Cast<UBtClassProvider>(O); return P && P->ConstantValue.Get() == UBtTestScriptedTask::StaticClass(); }},
        {"bt::Object", [Holder](UObject* O) { auto* P = Cast<UBtObjectProvider>(O); return P && P->ConstantValue.Get() == Holder; }},
        {"provider through FBtObjectArg", [](UObject* O) { return Cast<UBtObjectProvider>(O) && O == UBtBuilderScriptTestLibrary::Kept()[16]; }},
        {"the provider given", [](UObject* O) { auto* P = Cast<UBtObjectProvider>(O); return P && P->HasConstant() && !P->ConstantValue; }},
        {"bt::Actor(null)", [](UObject* O) { auto* P = Cast<UBtActorProvider>(O); return P && P->HasConstant() && !P->ConstantValue; }},
        {"bt::Tag", [](UObject* O) { auto* P = Cast<UBtTagProvider>(O); return P && P->HasConstant() && !P->ConstantValue.IsValid(); }},
        {"bt::Tags", [](UObject* O) { auto* P = Cast<UBtTagsProvider>(O); return P && P->HasConstant() && P->ConstantValue.IsEmpty(); }},
        {"bt::Class", [](UObject* O) { auto* P = Cast<UBtClassProvider>(O); return P && P->ConstantValue.Get() == UBtTestTask::StaticClass(); }},
        {"bt::Bool(false)", [](UObject* O) { auto* P = Cast<UBtBoolProvider>(O); return P && P->HasConstant() && !P->ConstantValue; }},
    };
    // Has to stop the test before the loop: the "provider through FBtObjectArg" row, index 15,
    // reads Kept()[16] without a bounds check, and a missing Keep would shift the later rows onto
    // the wrong providers.
    ASSERT_EQ(UBtBuilderScriptTestLibrary::Kept().Num(), static_cast<int32>(std::size(Cases)));
    for (int32 Index = 0; Index < static_cast<int32>(std::size(Cases)); ++Index)
    {
        // A check yields only a bool, so the row's text is what identifies a failure.
        EXPECT_TRUE(Cases[Index].Check(Kept<UObject>(Index))) << Cases[Index].What;
    }
    // Every constant is an object of its own.
    EXPECT_NE(Kept<UObject>(0), Kept<UObject>(1));
    // Indices 9 and 10 both hold "Home", as 0 and 1 both hold 2.5: equal values must not end up
    // sharing one provider.
    EXPECT_NE(Kept<UObject>(9), Kept<UObject>(10));
}

// An object argument is only ever a provider: a plain object does not convert.
TEST_F(FBtScriptBuilderTest, AnObjectArgumentIsNotMadeFromAPlainObject)
{
    FLogCapture Capture;
    // Loaded through the host directly and not through Run, because here the load itself is
    // expected to fail and to log an error.
    EXPECT_FALSE(Host.LoadModuleSource(TEXT("Plain"), TEXT("Plain.as"), R"(
        void main()
        {
            FBtObjectArg Arg = BtBuilderScriptTestLibrary::GetHolder();
        }
    )"));
    EXPECT_TRUE(Capture.Contains(TEXT("Plain.as(4,"), ELogVerbosity::Error));
    // The counterpart: the same holder wrapped by bt::Object compiles, which pins the failure
    // above on the missing conversion and not on GetHolder. Loading is enough, so main is not run.
    EXPECT_TRUE(Host.LoadModuleSource(TEXT("Wrapped"), TEXT("Wrapped.as"), R"(
        void main()
        {
            FBtObjectArg Arg = bt::Object(BtBuilderScriptTestLibrary::GetHolder());
        }
    )"));
}

// A tree written with the script vocabulary compiles to what its native operations build: Add
// takes a declaration or a class and returns the parent, or null from a declaration that takes no
// children; a node without a label is labelled with its class.
TEST_F(FBtScriptBuilderTest, AScriptWritesATreeWithTheBuilderVocabulary)
{
    // A failed Expect calls Error, so that Run's count of error lines turns it into a test
    // failure. The operator "is" compares handles, so these lines ask for the very same parent
    // object, not an equal one. Root is kept at index 0 and Leaf at index 1.
    ASSERT_TRUE(Run(R"(
        void Expect(bool Condition, const FString& in What) { if (!Condition) Error("failed: " + What); }

        void main()
        {
            UClass@ Task = BtTestScriptedTask::StaticClass();
            UBtSubtreeDefinition@ Sub = bt::DefineSubtree(FName("Patrol"));
            Sub.SetRoot(bt::Node(Task, FName("Step")));
            UBtNodeDefinition@ Root = bt::MakeCollection(EBtNodeKind::Sequence, FName("Root"));
            UBtNodeDefinition@ Waiting = bt::MakeCollection(EBtNodeKind::Wait, FName("W")).With(FName("Duration"), bt::Duration(FBtDuration()));
            Expect(Root.Add(bt::Node(Task)) is Root, "Add(declaration) returns the parent");
            Expect(Root.Add(Task) is Root, "Add(class) returns the parent");
            Expect(Root.Add(bt::Call(Sub)) is Root, "a call is a child");
            Expect(Root.Add(Waiting.Uninterruptible()) is Root, "Uninterruptible copies");
            UBtNodeDefinition@ Leaf = bt::Node(Task, FName("Leaf"));
            Expect(Leaf.Add(Task) is null, "a task takes no children");
            Expect(Leaf.Add(Root) is null, "nor declarations");
            BtBuilderScriptTestLibrary::Keep(Root);
            BtBuilderScriptTestLibrary::Keep(Leaf);
        }
    )"));
    auto* Root = Kept<UBtNodeDefinition>(0);
    ASSERT_NE(Root, nullptr);
    // One child for each accepted Add, in call order: the unlabelled node, the bare class, the
    // call of Sub, and the uninterruptible copy of Waiting. The assert also guards the GetChild
    // calls up to index 3.
    ASSERT_EQ(Root->GetChildCount(), 4);
    EXPECT_EQ(Root->GetChild(0)->GetLabel(), FName(*UBtTestScriptedTask::StaticClass()->GetName()));
    // Child 1 was added as a class alone, so AddClass has to have made a task declaration around
    // it.
    EXPECT_EQ(Root->GetChild(1)->GetKind(), EBtNodeKind::Task);
    EXPECT_EQ(Root->GetChild(1)->NodeClass.Get(), UBtTestScriptedTask::StaticClass());
    EXPECT_EQ(Root->GetChild(2)->GetKind(), EBtNodeKind::Subtree);
    EXPECT_TRUE(Root->GetChild(3)->IsUninterruptible());
    // The Duration provider was set before Uninterruptible() made its copy, so the copy must carry
    // the providers over.
    EXPECT_NE(Root->GetChild(3)->GetProvider(FName(TEXT("Duration"))), nullptr);
    // Leaf was offered a class and a declaration; both refusals must leave it without children.
    EXPECT_EQ(Kept<UBtNodeDefinition>(1)->GetChildCount(), 0);

    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->Compile(Root)) << *Definition->GetLastError();
    // Occurrences count from the root as 0, so the two tasks are 1 and 2 and the call is 3. In the
    // path, "2" is the call's zero-based place under Root, and "Patrol" is the label of the
    // subtree it calls.
    EXPECT_EQ(Definition->GetOccurrencePath(3), TEXT("Root/2:Patrol"));
}

// Mistakes in a script-built tree end in the compile's LastError, never in a crash: a node without a
// class or of a class that is no node, a call of no subtree, a missing child, a cycle.
TEST_F(FBtScriptBuilderTest, MistakesInAScriptBuiltTreeEndInTheCompileError)
{
    const struct
    {
        // Statements for the body of main, which must leave a handle named Root. The null child
        // goes through a typed variable because a bare null would fit both Add overloads.
        const char* Build;
        // The exact LastError, or empty for a tree that must compile. It starts with the path to
        // the faulty node: "S/0:None" is an unlabelled node at child 0 of S, while "S/0:<null>"
        // means there is no node there at all.
        const char* Error;
    } Cases[] = {
        {"UBtNodeDefinition@ Root = bt::Node(null, FName(\"Loose\"));", "Loose: Node requires a concrete task, subtree or control class."},
        {"UBtNodeDefinition@ Root = bt::Node(BtContext::StaticClass(), FName(\"Odd\"));", "Odd: Node requires a concrete task, subtree or control class."},
        {"UBtNodeDefinition@ Root = bt::MakeCollection(EBtNodeKind::Sequence, FName(\"S\")).Add(bt::Call(null));", "S/0:None: Missing shared subtree definition."},
        {"UBtNodeDefinition@ Child = null; UBtNodeDefinition@ Root = bt::MakeCollection(EBtNodeKind::Sequence, FName(\"S\")).Add(Child);",
         "S/0:<null>: Missing node declaration."},
        {"UBtNodeDefinition@ Root = bt::MakeCollection(EBtNodeKind::Sequence, FName(\"S\")); Root.Add(Root);", "S/0:S: Cycle in shared node declarations."},
        // The control: a good tree compiles.
        {"UBtNodeDefinition@ Root = bt::MakeCollection(EBtNodeKind::Sequence, FName(\"S\")).Add(BtTestTask::StaticClass());", ""},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Build);
        // SetUp clears only once for the whole test, so without this Kept(0) would still be the
        // definition of the first case.
        UBtBuilderScriptTestLibrary::Clear();
        // The script does the compiling itself and ignores its result; keeping the definition lets
        // C++ read the outcome afterwards. The cast is there because the variable needs the
        // derived type.
        const std::string Source = std::string("void main()\n{\n    ") + Case.Build +
                                   "\n    UBtDefinition@ Definition = cast<UBtDefinition>(NewObject(null, BtDefinition::StaticClass()));\n"
                                   "    Definition.Compile(Root);\n    BtBuilderScriptTestLibrary::Keep(Definition);\n}\n";
        // Holds for the faulty trees too: a failed Compile may neither stop the script nor log an
        // error, since Run would then return false.
        ASSERT_TRUE(Run(Source.c_str()));
        const UBtDefinition* Definition = Kept<UBtDefinition>(0);
        ASSERT_NE(Definition, nullptr);
        EXPECT_EQ(Definition->GetLastError(), FString(Case.Error));
        // An empty expected error stands for success, so this one line demands IsCompiled for the
        // control and its opposite for the others.
        EXPECT_EQ(Definition->IsCompiled(), FString(Case.Error).IsEmpty());
    }
}

// Every binding names the native operation it forwards to.
TEST_F(FBtScriptBuilderTest, EachBindingNamesItsNativeOperation)
{
    AngelScript::asIScriptEngine* Engine = Host.GetEngine();
    const AngelScript::asITypeInfo* Declaration = Engine->GetTypeInfoByName("UBtNodeDefinition");
    const AngelScript::asITypeInfo* Duration = Engine->GetTypeInfoByName("FBtDurationArg");
    // The table and the Seconds lambda call through these two pointers, so a missing type has to
    // end the test here.
    ASSERT_NE(Declaration, nullptr);
    ASSERT_NE(Duration, nullptr);
    // The lookup by declaration searches the engine's default namespace, so it is switched to "bt"
    // for the call and put back at once, leaving later lookups in the global one.
    auto Global = [Engine](const char* Decl) {
        Engine->SetDefaultNamespace("bt");
        const AngelScript::asIScriptFunction* Function = Engine->GetGlobalFunctionByDecl(Decl);
        Engine->SetDefaultNamespace("");
        return Function;
    };
    // Constructors are registered as behaviours, not methods, so GetMethodByDecl cannot find them
    // and the list is searched instead. FBtDurationArg has several constructors, and the
    // declaration text picks the one from seconds. The return type is written out because a
    // function pointer and nullptr would not deduce to one type.
    auto Seconds = [Duration]() -> const AngelScript::asIScriptFunction* {
        for (AngelScript::asUINT Index = 0; Index < Duration->GetBehaviourCount(); ++Index)
        {
            AngelScript::asEBehaviours Kind;
            const AngelScript::asIScriptFunction* Function = Duration->GetBehaviourByIndex(Index, &Kind);
            if (Function && Kind == AngelScript::asBEHAVE_CONSTRUCT && std::string(Function->GetDeclaration(false)) == "FBtDurationArg(double)")
            {
                return Function;
            }
        }
        return nullptr;
    };
    const struct
    {
        const char* What;
        // Filled while the table is built. A declaration that matches nothing leaves null here,
        // which the loop reports under the row's name. Parameter names and defaults are left out
        // of the lookup text: Node is registered with "FName Label = FName()" and found as
        // "FName".
        const AngelScript::asIScriptFunction* Function;
        const char* Native;
    } Cases[] = {
        {"Add(declaration)", Declaration->GetMethodByDecl("UBtNodeDefinition@ Add(UBtNodeDefinition@)"), "UBtNodeDefinition::AddChild"},
        {"Add(class)", Declaration->GetMethodByDecl("UBtNodeDefinition@ Add(UClass@)"), "UBtNodeDefinition::AddClass"},
        {"Uninterruptible()", Declaration->GetMethodByDecl("UBtNodeDefinition@ Uninterruptible() const"), "UBtNodeDefinition::Uninterruptible"},
        {"bt::DefineSubtree", Global("UBtSubtreeDefinition@ DefineSubtree(FName)"), "UBtSubtreeDefinition::Create"},
        {"bt::Call", Global("UBtNodeDefinition@ Call(UBtSubtreeDefinition@)"), "UBtNodeDefinition::MakeCall"},
        {"bt::Node", Global("UBtNodeDefinition@ Node(UClass@, FName)"), "UBtNodeDefinition::MakeNode"},
        {"bt::Float", Global("UBtFloatProvider@ Float(double)"), "UBtFloatProvider::Constant"},
        {"bt::Tags", Global("UBtTagsProvider@ Tags(const FGameplayTagContainer&in)"), "UBtTagsProvider::Constant"},
        {"FBtDurationArg(double)", Seconds(), "UBtDurationProvider::Constant"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        ASSERT_NE(Case.Function, nullptr);
        const char* Native = FScriptHost::GetNativeName(Case.Function);
        ASSERT_NE(Native, nullptr);
        EXPECT_STREQ(Native, Case.Native);
    }
}
