/*
 * Lets scripts set the widget class of a widget component.
 */
#include "FunctionLibraries/RZ_WidgetComponentFunctionLibrary.h"

#include "Components/WidgetComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_WidgetComponentFunctionLibrary)
    .Function("SetWidgetClass", &ThisClass::SetWidgetClass, FUNC_BlueprintCallable, {"WidgetComponent", "InWidgetClass"});

void URZ_WidgetComponentFunctionLibrary::SetWidgetClass(UWidgetComponent* WidgetComponent, TSubclassOf<UUserWidget> InWidgetClass)
{
    // An invalid component is ignored silently, while a null widget class is still passed on to
    // the component.
    if (!IsValid(WidgetComponent)) return;
    WidgetComponent->SetWidgetClass(InWidgetClass.Get());
}
