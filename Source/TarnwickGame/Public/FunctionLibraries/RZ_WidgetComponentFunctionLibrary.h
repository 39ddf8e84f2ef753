#pragma once

#include "Blueprint/UserWidget.h"
#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class UWidgetComponent;

// Widget components for scripts.
class URZ_WidgetComponentFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_WidgetComponentFunctionLibrary, UObject)

public:
    URZ_WidgetComponentFunctionLibrary() = default;

    // Gives a valid widget component the widget class; nothing for a missing or dying component.
    static void SetWidgetClass(UWidgetComponent* WidgetComponent, TSubclassOf<UUserWidget> InWidgetClass);
};
