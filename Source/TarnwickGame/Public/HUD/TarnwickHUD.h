#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameFramework/HUD.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APawn;
class APlayerState;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FTarnwickOnNewPlayerPawnSet, APawn*, NewPawn, APawn*, OldPawn);

// How keyboard and gamepad move the focus of the user interface. There is no widget layer: the HUD
// installs the record that the menus would be navigated by.
struct FTarnwickNavigationConfig
{
    bool bTabNavigation = true;
    bool bKeyNavigation = true;
    bool bAnalogNavigation = true;

    // The application's configuration in force.
    static FTarnwickNavigationConfig& Current();
};

// The game's HUD: menus move the focus with arrow keys and the stick, never with Tab; it follows
// the owning player's pawn and tells scripts when to set the HUD up (InitializeHUD, once per pawn
// whose player state is known while the player's root layout exists) and when to start over
// (ResetHUD, after the controller's client initialization).
class ATarnwickHUD : public AHUD
{
    DECLARE_CLASS(ATarnwickHUD, AHUD)

public:
    ATarnwickHUD() = default;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    void OnPossessedPawnChanged(APawn* OldPawn, APawn* NewPawn);
    // Bound to the watched character's player-state announcement.
    void OnPlayerStateChanged(APawn* InPawn, APlayerState* InNewPlayerState);
    // Called by the player controller's client initialization.
    void ReinitializeForPlayer();
    FTarnwickOnNewPlayerPawnSet& OnNewPlayerPawnSetDelegate() { return OnNewPlayerPawnSet; }

    // Script events.
    virtual void InitializeHUD_Implementation() {}
    virtual void ResetHUD_Implementation() {}

    FTarnwickOnNewPlayerPawnSet OnNewPlayerPawnSet;

private:
    FDelegateHandle PawnChangedHandle;
    TWeakObjectPtr<APawn> PlayerStateWatchedPawn;
};
