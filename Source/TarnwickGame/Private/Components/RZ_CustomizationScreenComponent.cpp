/*
 * Asks the user interface to show the customization screen for the player that owns this
 * component. The component knows nothing of the layer system itself; it checks its two settings
 * and hands them to a static hook shared by all instances.
 */
#include "Components/RZ_CustomizationScreenComponent.h"

#include "GameFramework/PlayerController.h"
#include "Misc/App.h"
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
        const FString Message = FString::Printf(TEXT("OpenCustomizationScreenForPlayer: CustomizationWidgetClass or LayerTag is not valid. WidgetClass: %s, LayerTag: %s"),
                                                *CustomizationWidgetClass.ToString(), *LayerTag.ToString());
        // A process that never renders has no screens to push: no widget class is expected there.
        if (FApp::CanEverRender()) UE_LOG(LogTarnwick, Warning, TEXT("%s"), *Message);
        else UE_LOG(LogTarnwick, Log, TEXT("%s"), *Message);
        return;
    }
    // Set once the settings pass the check, even if no hook is bound to show the screen.
    bScreenOpen = true;
    // The cast gives null when the owner is not a player controller, so the hook has to cope with
    // a null player.
    if (PushContentToLayerForPlayer) PushContentToLayerForPlayer(Cast<APlayerController>(GetOwner()), CustomizationWidgetClass, LayerTag);
}
