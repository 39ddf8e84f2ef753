#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Templates/Function.h"
#include "UObject/SoftObjectPtr.h"

class APlayerController;

// Opens the character customization screen for its player (placed on player controllers).
class URZ_CustomizationScreenComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_CustomizationScreenComponent, UActorComponent)

public:
    URZ_CustomizationScreenComponent() = default;

    // Pushes CustomizationWidgetClass onto the LayerTag layer of the owning controller's game
    // layout, input suspended until the push completes; warns when either is not set. A pushed screen
    // counts as open (IsScreenOpen) until the user interface closes it.
    void OpenCustomizationScreenForPlayer();
    void CloseCustomizationScreen() { bScreenOpen = false; }
    bool IsScreenOpen() const { return bScreenOpen; }

    // The screen widget class (an activatable widget class) and the UI layer to push it on.
    TSoftClassPtr<UObject> CustomizationWidgetClass;
    FGameplayTag LayerTag;

    // The UI layer's asynchronous push of a widget class onto a layer of a player's game layout.
    // The game has no UI layer yet; until it binds this, nothing is pushed.
    using FPushContentToLayer = TFunction<void(APlayerController* Player, const TSoftClassPtr<UObject>& WidgetClass, FGameplayTag Layer)>;
    static FPushContentToLayer PushContentToLayerForPlayer;

private:
    bool bScreenOpen = false;
};
