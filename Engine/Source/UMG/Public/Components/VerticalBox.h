#pragma once

#include "Components/PanelWidget.h"
#include "CoreMinimal.h"

// A panel whose children stand one below the other, in the order they were added.
class UVerticalBox : public UPanelWidget
{
    DECLARE_CLASS(UVerticalBox, UPanelWidget)

public:
    UVerticalBox() = default;
};
