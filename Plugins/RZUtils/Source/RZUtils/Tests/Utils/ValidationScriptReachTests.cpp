// What scripts reach of the validation context: its two appends and its lists. A script reports
// two errors and a warning into one context.

#include "ScriptHost.h"
#include "ScriptReach.h"
#include "Utils/RZ_ValidationContext.h"

#include <angelscript.h>

#include <gtest/gtest.h>

namespace
{
// The library's two appends and the context's two lists.
const FScriptNameEntry ValidationNames[] = {
    {"URZ_ValidationFunctionLibrary", "AddError", EScriptName::Function},
    {"URZ_ValidationFunctionLibrary", "AddWarning", EScriptName::Function},
    {"FRZ_ValidationContext", "Errors", EScriptName::Property},
    {"FRZ_ValidationContext", "Warnings", EScriptName::Property},
};
const FScriptReachEntry ValidationReach[] = {
    {"FRZ_ValidationContext", "RZ_ValidationFunctionLibrary::AddError(Self, \"E\"); RZ_ValidationFunctionLibrary::AddWarning(Self, \"W\");"},
    {"FRZ_ValidationContext", "int N = Self.Errors.length() + Self.Warnings.length();"},
};
}

TEST(ValidationScripts, EveryNameTheValidationContextGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(ValidationNames), TArray<FString>());
}

TEST(ValidationScripts, EveryNameTheValidationContextGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ValidationReach"), ValidationReach));
}

// Each append keeps what the context held before it.
TEST(ValidationScripts, AScriptReportsIntoOneContext)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Report"), TEXT("Report.as"), R"(
        int Run()
        {
            FRZ_ValidationContext Context;
            RZ_ValidationFunctionLibrary::AddError(Context, "No root");
            RZ_ValidationFunctionLibrary::AddWarning(Context, "Unused node");
            RZ_ValidationFunctionLibrary::AddError(Context, "Loop");
            if (Context.Errors.length() != 2 || Context.Warnings.length() != 1) return 0;
            return Context.Errors[0] == "No root" && Context.Errors[1] == "Loop" && Context.Warnings[0] == "Unused node" ? 1 : 2;
        }
    )"));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Report"), "int Run()"), TOptional<int32>(1));
}
