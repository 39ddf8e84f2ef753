#include "Utils/RZ_ValidationContext.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_CompilationState)
    .Value("Uncompiled", ERZ_CompilationState::Uncompiled)
    .Value("Compiled", ERZ_CompilationState::Compiled)
    .Value("Warning", ERZ_CompilationState::Warning)
    .Value("Error", ERZ_CompilationState::Error);
IMPLEMENT_STRUCT(FRZ_ValidationContext)
    .Property("Errors", &ThisStruct::Errors, CPF_Edit | CPF_BlueprintVisible)
    .Property("Warnings", &ThisStruct::Warnings, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_CLASS(URZ_ValidationFunctionLibrary);
