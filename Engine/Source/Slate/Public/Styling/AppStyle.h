#pragma once

#include "CoreMinimal.h"
#include "Styling/SlateBrush.h"

// The application's style: its named brushes. "WhiteBrush" is a plain white image; any other name
// gives the style's default brush (also white, named "Default").
class FAppStyle
{
public:
    static const FSlateBrush* GetBrush(FName Name);
};
