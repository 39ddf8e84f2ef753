// Reflected functions without the callable or pure flag: only those whose "ScriptCallable" metadata is
// set are reached by scripts; the others stay with native code and the reflection.

#include "CoreMinimal.h"
#include "ScriptHost.h"
#include "UObject/Object.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Compiles one-line scripts against a probe class that pairs an opened and a closed function, once
// as members and once as statics, and compares each compile result with a table.
class UScriptCallableProbe : public UObject
{
    DECLARE_CLASS(UScriptCallableProbe, UObject)

public:
    int32 Opened() const { return 1; }
    int32 Closed() const { return 2; }
    static int32 OpenedStatic() { return 3; }
    static int32 ClosedStatic() { return 4; }
};
// No entry carries a callable or pure flag, so within each pair the metadata is the only
// registered difference that can decide the outcome.
IMPLEMENT_CLASS(UScriptCallableProbe)
    .Function("Opened", &ThisClass::Opened, FUNC_Const)
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("Closed", &ThisClass::Closed, FUNC_Const)
    .Function("OpenedStatic", &ThisClass::OpenedStatic, FUNC_Static)
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("ClosedStatic", &ThisClass::ClosedStatic, FUNC_Static);

TEST(ScriptCallableMetadata, OnlyFunctionsItOpensReachScripts)
{
    const struct
    {
        const char* Statement;
        bool bCompiles;
    } Cases[] = {
        {"int A = Self.Opened();", true},
        {"int A = ScriptCallableProbe::OpenedStatic();", true},
        {"int A = Self.Closed();", false},
        {"int A = ScriptCallableProbe::ClosedStatic();", false},
    };
    FScriptHost Host;
    int32 Index = 0;
    for (const auto& Case : Cases)
    {
        const FString Module = FString::Printf(TEXT("Probe%d"), Index++);
        // The script is only compiled, not run, so the functions' return values play no part; the
        // static cases simply leave Self unused.
        const FString Source = FString(TEXT("void Run(UScriptCallableProbe@ Self) { ")) + FString(Case.Statement) + TEXT(" }");
        EXPECT_EQ(Host.LoadModuleSource(Module, Module + TEXT(".as"), Source), Case.bCompiles) << Case.Statement;
        Host.DiscardModule(Module);
    }
    // A misspelled or unregistered name would fail to compile too; finding Closed here shows its
    // refusal comes from the missing metadata.
    const UFunction* Closed = UScriptCallableProbe::StaticClass()->FindFunctionByName(FName(TEXT("Closed")));
    ASSERT_NE(Closed, nullptr) << "a closed function is still reflected";
}
