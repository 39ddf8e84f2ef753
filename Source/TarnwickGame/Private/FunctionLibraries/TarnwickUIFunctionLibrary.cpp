/*
 * Gives Blueprints and native code one place to reach the primary game layout and its layer
 * containers. The three layout getters forward to the static lookups of UPrimaryGameLayout, and
 * the layer getters then ask the layout for the container registered under a tag. Callers have to
 * expect null from the layer getters.
 */
#include "FunctionLibraries/TarnwickUIFunctionLibrary.h"

#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "HUD/TarnwickUIManagerSubsystem.h"
#include "UObject/ReflectionBuilder.h"
#include "Widgets/CommonActivatableWidgetContainer.h"

// All five are registered as pure, so their Blueprint nodes have no execution pin and may be
// evaluated again for each use of the result. They must therefore stay cheap lookups without side
// effects.
IMPLEMENT_CLASS(UTarnwickUIFunctionLibrary)
    .Function("GetPrimaryGameLayoutForLocalPlayer", &ThisClass::GetPrimaryGameLayoutForLocalPlayer, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"LocalPlayer"})
    .Function("GetPrimaryGameLayoutForPlayerController", &ThisClass::GetPrimaryGameLayoutForPlayerController,
              FUNC_BlueprintCallable | FUNC_BlueprintPure, {"PlayerController"})
    .Function("GetPrimaryGameLayoutForPrimaryPlayer", &ThisClass::GetPrimaryGameLayoutForPrimaryPlayer, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"WorldContextObject"})
    .Function("GetLayerWidget", &ThisClass::GetLayerWidget, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"PrimaryGameLayout", "LayerName"})
    .Function("GetLayerWidgetInPrimaryLayout", &ThisClass::GetLayerWidgetInPrimaryLayout, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"LocalPlayer", "LayerName"});

UPrimaryGameLayout* UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(const ULocalPlayer* LocalPlayer)
{
    return UPrimaryGameLayout::GetPrimaryGameLayout(LocalPlayer);
}

UPrimaryGameLayout* UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPlayerController(const APlayerController* PlayerController)
{
    return UPrimaryGameLayout::GetPrimaryGameLayout(PlayerController);
}

UPrimaryGameLayout* UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject)
{
    return UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(WorldContextObject);
}

// Only a null layout is caught here; the layer is returned just as the layout gives it.
UCommonActivatableWidgetContainerBase* UTarnwickUIFunctionLibrary::GetLayerWidget(UPrimaryGameLayout* PrimaryGameLayout, FGameplayTag LayerName)
{
    return PrimaryGameLayout ? PrimaryGameLayout->GetLayerWidget(LayerName) : nullptr;
}

// Stricter than GetLayerWidget: IsValid also turns away a layout or container that is already
// marked for destruction, so the caller gets either a live container or null.
UCommonActivatableWidgetContainerBase* UTarnwickUIFunctionLibrary::GetLayerWidgetInPrimaryLayout(ULocalPlayer* LocalPlayer, FGameplayTag LayerName)
{
    UPrimaryGameLayout* Layout = UPrimaryGameLayout::GetPrimaryGameLayout(LocalPlayer);
    if (!IsValid(Layout)) return nullptr;
    UCommonActivatableWidgetContainerBase* LayerWidget = Layout->GetLayerWidget(LayerName);
    return IsValid(LayerWidget) ? LayerWidget : nullptr;
}
