#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class APawn;

// Methods of pawns in scripts; a missing pawn gives false or the zero vector.
class URZ_PawnScriptMixinLibrary : public UObject
{
    DECLARE_CLASS(URZ_PawnScriptMixinLibrary, UObject)

public:
    URZ_PawnScriptMixinLibrary() = default;

    // The character's head offset; zero for a pawn that is not one of the game's characters.
    static FVector GetCharacterHeadOffset(const APawn* Pawn);
    static bool IsLocalPlayerController(const APawn* Pawn);
    static bool TryTeleportTo(APawn* Pawn, const FVector& InDestination, const FRotator& InRotation, bool IsATest, bool NoCheck);
};
