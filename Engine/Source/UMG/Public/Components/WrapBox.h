#pragma once

#include "Components/PanelWidget.h"
#include "CoreMinimal.h"
#include "Math/Vector2D.h"

// A panel whose children stand side by side and go on to a new line where the next one would pass
// the wrap size; InnerSlotPadding is the room between children (X) and between lines (Y).
class UWrapBox : public UPanelWidget
{
    DECLARE_CLASS(UWrapBox, UPanelWidget)

public:
    UWrapBox() = default;

    void SetInnerSlotPadding(FVector2D InPadding) { InnerSlotPadding = InPadding; }
    // An explicit wrap size is used instead of the width the box is given.
    void SetWrapSize(float InWrapSize) { WrapSize = InWrapSize; }
    void SetExplicitWrapSize(bool bInExplicitWrapSize) { bExplicitWrapSize = bInExplicitWrapSize; }

    // Where each child's top-left corner lies when the children have these sizes, and the size the
    // whole box needs, at wrap width Width (at least 1).
    struct FArrangement
    {
        TArray<FVector2D> Positions;
        FVector2D DesiredSize = FVector2D::ZeroVector;
    };
    FArrangement Arrange(const TArray<FVector2D>& ChildSizes, float Width) const;

    FVector2D InnerSlotPadding = FVector2D::ZeroVector;
    float WrapSize = 500.0f;
    bool bExplicitWrapSize = false;
};
