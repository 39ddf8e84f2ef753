#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "UObject/DynamicDelegates.h"

// Identifies one timer of a timer manager. A default handle is invalid; every timer a manager
// creates gets a handle no other timer of this run shares, so a stale handle never finds a newer
// timer.
struct FTimerHandle
{
    DECLARE_STRUCT(FTimerHandle)

    FTimerHandle() = default;

    bool IsValid() const { return Handle != 0; }
    void Invalidate() { Handle = 0; }
    FString ToString() const { return FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(Handle)); }

    friend bool operator==(const FTimerHandle& A, const FTimerHandle& B) { return A.Handle == B.Handle; }
    friend bool operator!=(const FTimerHandle& A, const FTimerHandle& B) { return A.Handle != B.Handle; }
    friend uint32 GetTypeHash(const FTimerHandle& H) { return static_cast<uint32>(H.Handle ^ (H.Handle >> 32)); }

private:
    friend class FTimerManager;
    uint64 Handle = 0;
};

// What a timer calls.
DECLARE_DELEGATE(FTimerDelegate);
DECLARE_DYNAMIC_DELEGATE(FTimerDynamicDelegate);
