#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"

// A border around content; the game reads its clicks.
class UCommonBorder : public UWidget
{
    DECLARE_CLASS(UCommonBorder, UWidget)

public:
    UCommonBorder() = default;
};
