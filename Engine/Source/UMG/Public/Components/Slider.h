#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"

#include <memory>

// What the slider's screen widget holds once the slider has made it (nothing is drawn).
struct FSlateSliderRecord
{
    bool bMouseUsesStep = false;
};

// A slider of a value between two bounds; with MouseUsesStep a drag moves it by whole steps.
class USlider : public UWidget
{
    DECLARE_CLASS(USlider, UWidget)

public:
    USlider() = default;

    // Makes the screen widget (once) with the slider's properties.
    void TakeWidget()
    {
        if (!MySlider) MySlider = std::make_unique<FSlateSliderRecord>();
        MySlider->bMouseUsesStep = MouseUsesStep;
    }
    const FSlateSliderRecord* GetSlateSlider() const { return MySlider.get(); }

    bool MouseUsesStep = false;

protected:
    std::unique_ptr<FSlateSliderRecord> MySlider;
};
