#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

// The identity of one running task list. Handles are issued from one counter shared by every task
// runner of the process, starting at 0; INDEX_NONE (-1) means "no handle" and is never issued.
struct FRZ_TaskHandle
{
    DECLARE_STRUCT(FRZ_TaskHandle)

    FRZ_TaskHandle() = default;
    explicit FRZ_TaskHandle(int32 InValue) : Value(InValue) {}

    bool IsValid() const { return Value != INDEX_NONE; }

    friend bool operator==(const FRZ_TaskHandle& A, const FRZ_TaskHandle& B) { return A.Value == B.Value; }
    friend bool operator!=(const FRZ_TaskHandle& A, const FRZ_TaskHandle& B) { return A.Value != B.Value; }
    friend uint32 GetTypeHash(const FRZ_TaskHandle& Handle) { return GetTypeHash(Handle.Value); }

    int32 Value = INDEX_NONE;
};
