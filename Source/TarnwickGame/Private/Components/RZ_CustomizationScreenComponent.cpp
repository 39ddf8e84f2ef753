#include "Components/RZ_CustomizationScreenComponent.h"

#include "GameFramework/PlayerController.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CustomizationScreenComponent)
    .Property("CustomizationWidgetClass", &ThisClass::CustomizationWidgetClass, CPF_Edit)
    .Property("LayerTag", &ThisClass::LayerTag, CPF_Edit)
    .Function("OpenCustomizationScreenForPlayer", &ThisClass::OpenCustomizationScreenForPlayer, FUNC_BlueprintCallable);

URZ_CustomizationScreenComponent::FPushContentToLayer URZ_CustomizationScreenComponent::PushContentToLayerForPlayer;

void URZ_CustomizationScreenComponent::OpenCustomizationScreenForPlayer()
{
    if (CustomizationWidgetClass.IsNull() || !LayerTag.IsValid())
    {
        UE_LOG(LogTarnwick, Warning, TEXT("OpenCustomizationScreenForPlayer: CustomizationWidgetClass or LayerTag is not valid. WidgetClass: %s, LayerTag: %s"),
               *CustomizationWidgetClass.ToString(), *LayerTag.ToString());
        return;
    }
    bScreenOpen = true;
    if (PushContentToLayerForPlayer) PushContentToLayerForPlayer(Cast<APlayerController>(GetOwner()), CustomizationWidgetClass, LayerTag);
}
