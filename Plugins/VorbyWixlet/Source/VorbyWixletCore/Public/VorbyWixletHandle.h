#pragma once

#include "CoreMinimal.h"

// The handle of a debug window, window instance or tab. Handles come from one counter of the
// process, whatever they name, so they are unique across kinds and never reused within a run.
struct FVorbyWixletHandle
{
    int32 Id = -1;

    bool IsValid() const { return Id != -1; }
    friend bool operator==(const FVorbyWixletHandle& A, const FVorbyWixletHandle& B) { return A.Id == B.Id; }
    friend bool operator!=(const FVorbyWixletHandle& A, const FVorbyWixletHandle& B) { return A.Id != B.Id; }

    // A handle never made before in this process.
    static FVorbyWixletHandle MakeNew();
};
