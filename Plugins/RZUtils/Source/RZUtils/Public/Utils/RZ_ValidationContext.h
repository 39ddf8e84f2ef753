#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// Where a validated asset stands, as editors and graph assets show it.
enum class ERZ_CompilationState : uint8
{
    Uncompiled = 0,
    Compiled = 1,
    Warning = 2,
    Error = 3,
};
DECLARE_ENUM(ERZ_CompilationState)

// What a validation found: errors and warnings in the order they were reported. An empty context
// means valid. Messages are the reporter's own text; nothing is added to them.
struct FRZ_ValidationContext
{
    DECLARE_STRUCT(FRZ_ValidationContext)

    TArray<FString> Errors;
    TArray<FString> Warnings;

    void AddError(const FString& ErrorMessage) { Errors.Add(ErrorMessage); }
    void AddWarning(const FString& WarningMessage) { Warnings.Add(WarningMessage); }
    bool IsValid() const { return Errors.Num() == 0 && Warnings.Num() == 0; }
};

// The appends for scripts.
class URZ_ValidationFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_ValidationFunctionLibrary, UObject)

public:
    URZ_ValidationFunctionLibrary() = default;

    static void AddError(FRZ_ValidationContext& Context, const FString& ErrorMessage) { Context.AddError(ErrorMessage); }
    static void AddWarning(FRZ_ValidationContext& Context, const FString& WarningMessage) { Context.AddWarning(WarningMessage); }
};
