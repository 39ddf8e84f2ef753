#pragma once

#include "Components/PanelWidget.h"
#include "CoreMinimal.h"

// A panel whose children are laid out one below the other, in order.
class UVerticalBox : public UPanelWidget
{
    DECLARE_CLASS(UVerticalBox, UPanelWidget)

public:
    UVerticalBox() = default;
};
