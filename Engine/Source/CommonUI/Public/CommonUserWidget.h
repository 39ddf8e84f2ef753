#pragma once

#include "Blueprint/UserWidget.h"
#include "CoreMinimal.h"

// The user widget of the common UI kit: the base of its screens and buttons.
class UCommonUserWidget : public UUserWidget
{
    DECLARE_CLASS(UCommonUserWidget, UUserWidget)

public:
    UCommonUserWidget() = default;
};
