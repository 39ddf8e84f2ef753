#pragma once

#include "Components/Slider.h"
#include "CoreMinimal.h"

// A slider whose stepping by mouse can be switched while it runs.
class UTarnwickSlider : public USlider
{
    DECLARE_CLASS(UTarnwickSlider, USlider)

public:
    UTarnwickSlider() = default;

    // Stores the value and hands it to the screen widget when there is one.
    void SetMouseUsesStep(bool bMouseUsesStep);
};
