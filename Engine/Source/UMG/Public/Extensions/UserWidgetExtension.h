#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class UUserWidget;

// Storage or behaviour attached to one user widget (UUserWidget::AddExtension); its outer is the
// widget.
class UUserWidgetExtension : public UObject
{
    DECLARE_CLASS(UUserWidgetExtension, UObject)

public:
    UUserWidgetExtension() = default;

    UUserWidget* GetUserWidget() const;
};
