#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Character.h"

// The kit's character base: an engine character that the terrain kit knows as a character (the
// game's characters derive from it and add their own collision invoker).
class AVoxelCharacter : public ACharacter
{
    DECLARE_CLASS(AVoxelCharacter, ACharacter)
};
