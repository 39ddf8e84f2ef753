/*
 * Registers the compilation state enum, the validation context and its two script functions with
 * reflection, under the names given as strings.
 */
#include "Utils/RZ_ValidationContext.h"

#include "UObject/ReflectionBuilder.h"

// The rows are written out by hand, so a new enumerator needs its own row here to be known to
// reflection.
IMPLEMENT_ENUM(ERZ_CompilationState)
    .Value("Uncompiled", ERZ_CompilationState::Uncompiled)
    .Value("Compiled", ERZ_CompilationState::Compiled)
    .Value("Warning", ERZ_CompilationState::Warning)
    .Value("Error", ERZ_CompilationState::Error);
// Both lists are registered as editable and visible to blueprints.
IMPLEMENT_STRUCT(FRZ_ValidationContext)
    .Property("Errors", &ThisStruct::Errors, CPF_Edit | CPF_BlueprintVisible)
    .Property("Warnings", &ThisStruct::Warnings, CPF_Edit | CPF_BlueprintVisible);
// The context goes in and comes back out, so that what was reported before stays.
IMPLEMENT_CLASS(URZ_ValidationFunctionLibrary)
    .Function("AddError", &ThisClass::AddError, FUNC_Static | FUNC_BlueprintCallable, {"Context", "ErrorMessage"})
        .Meta(TEXT("ScriptInOut"), TEXT("Context"))
    .Function("AddWarning", &ThisClass::AddWarning, FUNC_Static | FUNC_BlueprintCallable, {"Context", "WarningMessage"})
        .Meta(TEXT("ScriptInOut"), TEXT("Context"));
