#pragma once

#include "CoreTypes.h"

// Identifies one binding of a delegate. A default handle is invalid; every new binding gets a
// handle that no other binding of this run shares.
class FDelegateHandle
{
public:
    enum EGenerateNewHandleType { GenerateNewHandle };

    FDelegateHandle() = default;
    explicit FDelegateHandle(EGenerateNewHandleType) : ID(GenerateNewID()) {}

    bool IsValid() const { return ID != 0; }
    void Reset() { ID = 0; }

    friend bool operator==(const FDelegateHandle& A, const FDelegateHandle& B) { return A.ID == B.ID; }
    friend bool operator!=(const FDelegateHandle& A, const FDelegateHandle& B) { return A.ID != B.ID; }
    friend uint32 GetTypeHash(const FDelegateHandle& H) { return static_cast<uint32>(H.ID ^ (H.ID >> 32)); }

private:
    static uint64 GenerateNewID();

    uint64 ID = 0;
};
