#pragma once

#include "Components/PanelWidget.h"
#include "CoreMinimal.h"

// A panel whose children lie on top of each other.
class UOverlay : public UPanelWidget
{
    DECLARE_CLASS(UOverlay, UPanelWidget)

public:
    UOverlay() = default;
};
