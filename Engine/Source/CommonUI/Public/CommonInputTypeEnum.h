#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

// The kind of input the player last used.
enum class ECommonInputType : uint8
{
    MouseAndKeyboard,
    Gamepad,
    Touch,
};
DECLARE_ENUM(ECommonInputType)
