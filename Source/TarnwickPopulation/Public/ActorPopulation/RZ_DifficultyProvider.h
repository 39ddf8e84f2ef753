#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// The base of the classes that give a biome or a location its difficulty: an authored offset from
// DifficultyOffsetBase to DifficultyOffsetBase + DifficultyOffsetRandomness.
class URZ_DifficultyProvider : public UObject
{
    DECLARE_CLASS(URZ_DifficultyProvider, UObject)

public:
    URZ_DifficultyProvider() = default;

    float DifficultyOffsetBase = 0.0f;
    float DifficultyOffsetRandomness = 0.0f;
};
