#pragma once

#include "CoreMinimal.h"
#include "GameUIManagerSubsystem.h"
#include "PrimaryGameLayout.h"
#include "Containers/Ticker.h"

// The game's UI manager. From its initialisation to its deinitialisation a core ticker runs every
// frame: while a UI policy is current it shows each local player's root layout while the player has
// no controller, no HUD or a HUD with bShowHUD set, and collapses it otherwise, touching a layout
// only when its visibility differs.
class UTarnwickUIManagerSubsystem : public UGameUIManagerSubsystem
{
    DECLARE_CLASS(UTarnwickUIManagerSubsystem, UGameUIManagerSubsystem)

public:
    UTarnwickUIManagerSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // One tick of the ticker: applies the wanted visibility to every local player's root layout;
    // answers true (the ticker keeps calling).
    bool Tick(float DeltaTime);
    bool IsTicking() const { return TickHandle.IsValid(); }

private:
    void SyncRootLayoutVisibilityToShowHUD();

    FTSTicker::FDelegateHandle TickHandle;
};
