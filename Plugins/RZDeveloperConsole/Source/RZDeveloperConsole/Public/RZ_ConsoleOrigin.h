#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

// Whether a console name or state belongs to the project or to the engine.
enum class ERZ_ConsoleOrigin : uint8
{
    Unreal = 0,
    Project = 1,
};
DECLARE_ENUM(ERZ_ConsoleOrigin)
