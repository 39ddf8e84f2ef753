#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Input/UIActionRouterTypes.h"
#include "Misc/Optional.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UCommonActivatableWidget;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnActiveInputModeChanged, ECommonInputMode);

// A local player's router of input between the game and its menus. It keeps the input
// configuration in force and the root of the player's active widget tree, whose configuration it
// applies. A game's router derives from it; the base is then not made for the player.
class UCommonUIActionRouterBase : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(UCommonUIActionRouterBase, ULocalPlayerSubsystem)

public:
    UCommonUIActionRouterBase() = default;

    // The router of that local player, or null.
    static UCommonUIActionRouterBase* Get(const ULocalPlayer* LocalPlayer);

    // Only the most derived router class is made.
    bool ShouldCreateSubsystem(UObject* Outer) const override;

    // Applies the configuration when none is in force or it differs from the one in force.
    void SetActiveUIInputConfig(const FUIInputConfig& NewConfig);
    const TOptional<FUIInputConfig>& GetActiveInputConfig() const { return ActiveInputConfig; }
    // The input mode in force, or Default when no configuration is.
    ECommonInputMode GetActiveInputMode(ECommonInputMode Default = ECommonInputMode::All) const;
    // Applies the configuration in force again, even though it did not change (for example after
    // the window regained focus and the platform forgot the capture and cursor it asked for); none in
    // force, nothing happens.
    void ReapplyActiveUIInputConfig();
    FOnActiveInputModeChanged& OnActiveInputModeChanged() { return ActiveInputModeChangedEvent; }

    // The root of the active widget tree: making a widget the root applies its desired
    // configuration when it has one.
    void SetActiveRoot(UCommonActivatableWidget* NewRoot);
    UCommonActivatableWidget* GetActiveRoot() const { return ActiveRoot.Get(); }
    // Lets go of a root that is gone; a live root's configuration is applied again.
    void RefreshActivatableTree();

    // Whether the active widget tree is in use (off while something outside it owns input).
    bool IsActivatableTreeEnabled() const { return bActivatableTreeEnabled; }
    void SetActivatableTreeEnabled(bool bEnabled) { bActivatableTreeEnabled = bEnabled; }
    // Whether the tree is being changed and its root is not settled yet (set by who changes it).
    bool HasPendingTreeWork() const { return bPendingTreeWork; }
    void SetPendingTreeWork(bool bPending) { bPendingTreeWork = bPending; }
    // Whether the platform's input keeps the cursor visible whatever the configuration says (for
    // example while a mouse is the only pointer of a touch-less desktop with a cursor-driven menu).
    virtual bool ShouldAlwaysShowCursor() const { return bAlwaysShowCursor; }
    void SetAlwaysShowCursor(bool bAlways) { bAlwaysShowCursor = bAlways; }

protected:
    // Makes the configuration the one in force and tells OnActiveInputModeChanged().
    virtual void ApplyUIInputConfig(const FUIInputConfig& NewConfig, bool bForceRefresh);
    // Forgets the configuration in force, so that the next one counts as a change.
    void ForgetActiveInputConfig() { ActiveInputConfig.Reset(); }

    TOptional<FUIInputConfig> ActiveInputConfig;
    FOnActiveInputModeChanged ActiveInputModeChangedEvent;

private:
    TWeakObjectPtr<UCommonActivatableWidget> ActiveRoot;
    bool bActivatableTreeEnabled = true;
    bool bPendingTreeWork = false;
    bool bAlwaysShowCursor = false;
};
