#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "UObject/Object.h"

class APlayerController;
class UCommonActivatableWidgetContainerBase;
class ULocalPlayer;
class UPrimaryGameLayout;

// Finds a player's root layout of the user interface, and its layer widgets, for scripts. Null
// without the player, its game instance's UI manager or a layout.
class UTarnwickUIFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickUIFunctionLibrary, UObject)

public:
    UTarnwickUIFunctionLibrary() = default;

    static UPrimaryGameLayout* GetPrimaryGameLayoutForLocalPlayer(const ULocalPlayer* LocalPlayer);
    static UPrimaryGameLayout* GetPrimaryGameLayoutForPlayerController(const APlayerController* PlayerController);
    // That of the game instance's first local player.
    static UPrimaryGameLayout* GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject);

    // The layout's widget container of the layer LayerName; null without the layout or the layer.
    static UCommonActivatableWidgetContainerBase* GetLayerWidget(UPrimaryGameLayout* PrimaryGameLayout, FGameplayTag LayerName);
    // That of the local player's root layout; null when the layout or the container is missing or
    // being destroyed.
    static UCommonActivatableWidgetContainerBase* GetLayerWidgetInPrimaryLayout(ULocalPlayer* LocalPlayer, FGameplayTag LayerName);
};
