#pragma once

#include "CoreMinimal.h"
#include "Debug/TarnwickUWDebugMenuWidgets.h"
#include "DebugMenu/TarnwickDebugMenu.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerController;
class UButton;
class UTarnwickDebugMenuSubsystem;
class UVerticalBox;

// The in-game debug menu of one player: a full-screen page with one panel per registered provider of
// the game instance's debug-menu subsystem, in two columns (left, right, left ...), and a grid of
// system buttons (8 to a row), one per panel headline, that show and collapse the panels. The system
// buttons outlive closing the page, so a panel of the same headline comes back as it was. While shown,
// the panels' texts refresh every UpdateIntervalTime and the panels of providers that are gone leave.
class UTarnwickUWDebugMenuPage : public UTarnwickUWDebugWidget
{
    DECLARE_CLASS(UTarnwickUWDebugMenuPage, UTarnwickUWDebugWidget)

public:
    UTarnwickUWDebugMenuPage();

    static constexpr int32 SystemButtonsPerRow = 8;

    // A page of the class for the controller's player, initialized; null without a controller or for
    // a class that is no page.
    static UTarnwickUWDebugMenuPage* CreatePage(APlayerController* Owner, UClass* PageClass);

    void NativeOnInitialized() override;
    void NativeTick(float InDeltaTime) override;

    // Shows the page, building its panels from the providers of now, or hides it.
    void ToggleDebugMenuVisibility();
    void OnCloseButtonClicked() { ToggleDebugMenuVisibility(); }
    // Every system button goes off and its panel is collapsed.
    void OnHideAllButtonClicked();
    // Takes every panel away and the page off the viewport.
    void ClearPage();
    // Takes the panel and its system button away (both marked as garbage).
    void RemoveDataPanel(UTarnwickUWDebugMenuDataPanel* Panel);

    // The player whose viewport shows the page.
    APlayerController* GetOwningPlayer() const { return OwningPlayer; }
    TObjectPtr<APlayerController> OwningPlayer;

    TObjectPtr<UVerticalBox> LeftVerticalBox;
    TObjectPtr<UVerticalBox> RightVerticalBox;
    TObjectPtr<UVerticalBox> SystemButtonVerticalBox;
    TObjectPtr<UButton> CloseButton;
    TObjectPtr<UButton> HideAllButton;
    TArray<TObjectPtr<UTarnwickUWDebugMenuDataPanel>> DebugMenuDataPanels;
    TSubclassOf<UTarnwickUWDebugMenuDataPanel> DebugMenuDataPanelClass;
    TSubclassOf<UTarnwickUWDebugSystemButton> ButtonObjectClass;
    TArray<TObjectPtr<UTarnwickUWDebugSystemButton>> DebugSystemButtons;
    float UpdateIntervalTime = 0.5f;

    UTarnwickUWDebugSystemButton* FindSystemButton(FName PanelName) const;

private:
    UTarnwickUWDebugMenuDataPanel* CreateDataPanel();
    void AddSystemButton(const FText& Headline, UTarnwickUWDebugMenuDataPanel* Panel);
    // Bound to the subsystem's removal notice while the page is shown.
    void PruneDataPanels();

    TWeakObjectPtr<UTarnwickDebugMenuSubsystem> DebugMenuSubsystem;
    float RefreshTimer = 0.0f;
    bool bNextPanelRight = false;
    bool bButtonsBound = false;
};
