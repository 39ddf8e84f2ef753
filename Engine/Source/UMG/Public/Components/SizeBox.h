#pragma once

#include "Components/PanelWidget.h"
#include "CoreMinimal.h"

// A frame of a given size around at most one child: a width or height override replaces what the
// child asks for; without one the child's own size counts.
class USizeBox : public UPanelWidget
{
    DECLARE_CLASS(USizeBox, UPanelWidget)

public:
    USizeBox() = default;

    void SetContent(UWidget* Content);
    UWidget* GetContent() const { return GetChildAt(0); }
    void SetWidthOverride(float InWidth)
    {
        WidthOverride = InWidth;
        bOverride_WidthOverride = true;
    }
    void ClearWidthOverride() { bOverride_WidthOverride = false; }
    void SetHeightOverride(float InHeight)
    {
        HeightOverride = InHeight;
        bOverride_HeightOverride = true;
    }
    void ClearHeightOverride() { bOverride_HeightOverride = false; }
    // The largest height the child gets, whatever it asks for.
    void SetMaxDesiredHeight(float InMaxHeight)
    {
        MaxDesiredHeight = InMaxHeight;
        bOverride_MaxDesiredHeight = true;
    }
    void ClearMaxDesiredHeight() { bOverride_MaxDesiredHeight = false; }

    float WidthOverride = 0.0f;
    float HeightOverride = 0.0f;
    bool bOverride_WidthOverride = false;
    bool bOverride_HeightOverride = false;
    float MaxDesiredHeight = 0.0f;
    bool bOverride_MaxDesiredHeight = false;
};
