/*
 * Records in a flag that the customization screen was opened; calling the method again changes
 * nothing.
 */
#include "Player/RZ_CustomizationScreenComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CustomizationScreenComponent)
    .Function("OpenCustomizationScreenForPlayer", &ThisClass::OpenCustomizationScreenForPlayer, FUNC_BlueprintCallable);

void URZ_CustomizationScreenComponent::OpenCustomizationScreenForPlayer()
{
    bScreenOpen = true;
}
