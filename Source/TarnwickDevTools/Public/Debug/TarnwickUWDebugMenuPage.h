#pragma once

#include "CoreMinimal.h"
#include "DebugMenu/TarnwickDebugMenu.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerController;

// One provider's panel on the debug menu page: the provider and the page it gave when the menu opened.
struct FTarnwickDebugMenuPanel
{
    // Weak: a provider may go away while the page is shown.
    TWeakObjectPtr<UObject> Provider;
    FDebugData Data;
};

// The in-game debug menu page of one player. There is no widget layer: the page is the record of
// whether it is shown and of the panels it built, one per registered provider.
class UTarnwickUWDebugMenuPage : public UObject
{
    DECLARE_CLASS(UTarnwickUWDebugMenuPage, UObject)

public:
    UTarnwickUWDebugMenuPage() = default;

    // Shows the page, building one panel per provider of the game instance's debug-menu subsystem,
    // or hides it.
    void ToggleDebugMenuVisibility();
    // Forgets the panels and hides the page when it is shown.
    void ClearPage();

    bool IsInViewport() const { return bInViewport; }
    const TArray<FTarnwickDebugMenuPanel>& GetPanels() const { return Panels; }
    APlayerController* GetOwningPlayer() const { return OwningPlayer; }

    TObjectPtr<APlayerController> OwningPlayer;

private:
    TArray<FTarnwickDebugMenuPanel> Panels;
    bool bInViewport = false;
};
