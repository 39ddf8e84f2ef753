#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"

// The player controller's way to the customization screen. There is no widget layer: opening the
// screen is recorded (IsScreenOpen) for the user interface to show.
class URZ_CustomizationScreenComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_CustomizationScreenComponent, UActorComponent)

public:
    URZ_CustomizationScreenComponent() = default;

    void OpenCustomizationScreenForPlayer();
    void CloseCustomizationScreen() { bScreenOpen = false; }
    bool IsScreenOpen() const { return bScreenOpen; }

private:
    bool bScreenOpen = false;
};
