#pragma once

#include "CoreMinimal.h"
#include "PlayerComponents/TarnwickPlayerControllerActorComponent.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

class UInputAction;
class UTarnwickUWDebugMenuPage;

// Opens the in-game debug menu page of a local player and lets the player free the mouse cursor,
// each with an input action. Does nothing on controllers of remote players.
class UTarnwickDebugMenuComponent : public UTarnwickPlayerControllerActorComponent
{
    DECLARE_CLASS(UTarnwickDebugMenuComponent, UTarnwickPlayerControllerActorComponent)

public:
    UTarnwickDebugMenuComponent();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    // Ticks the page while it is shown (its texts refresh on their interval).
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // The input handlers: the page's visibility, and the free cursor with game-and-UI input.
    void ToggleDebugMenu();
    void ToggleShowMouseCursor();
    bool IsMouseCursorShown() const { return bMouseCursorShown; }

    TSubclassOf<UTarnwickUWDebugMenuPage> DebugMenuPageClass;
    TObjectPtr<UTarnwickUWDebugMenuPage> DebugMenuPage;
    TObjectPtr<UInputAction> InputActionToggleDebugMenu;
    TObjectPtr<UInputAction> InputActionToggleShowMouseCursor;

private:
    bool bMouseCursorShown = false;
};
