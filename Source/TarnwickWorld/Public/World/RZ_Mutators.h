#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

// The settings of one session that the host chooses and joining players receive.
struct FRZ_Mutators
{
    DECLARE_STRUCT(FRZ_Mutators)

    // Overrides the world seed; -1 = no override.
    int32 Seed = -1;
    int32 SpawnCharactersModifier = 0;
    bool SkipTutorial = false;
    bool UsePOICameras = false;

    friend bool operator==(const FRZ_Mutators& A, const FRZ_Mutators& B)
    {
        return A.Seed == B.Seed && A.SpawnCharactersModifier == B.SpawnCharactersModifier && A.SkipTutorial == B.SkipTutorial &&
               A.UsePOICameras == B.UsePOICameras;
    }
    friend bool operator!=(const FRZ_Mutators& A, const FRZ_Mutators& B) { return !(A == B); }
};
