#pragma once

#include "Components/PanelWidget.h"
#include "CoreMinimal.h"

// A frame around at most one child (a content widget): adding a child replaces the one it held.
class UBorder : public UPanelWidget
{
    DECLARE_CLASS(UBorder, UPanelWidget)

public:
    UBorder() = default;

    void SetContent(UWidget* Content);
    UWidget* GetContent() const { return GetChildAt(0); }
};
