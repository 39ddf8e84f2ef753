#pragma once

#include "CoreMinimal.h"
#include "GameUIManagerSubsystem.h"
#include "PrimaryGameLayout.h"
#include "Containers/Ticker.h"

// The game's UI manager: holds each local player's root layout and, every frame of the core ticker
// from its initialisation to its deinitialisation, shows it while the player has no controller, no
// HUD or a HUD with bShowHUD set, and collapses it otherwise.
class UTarnwickGameUIManagerSubsystem : public UGameUIManagerSubsystem
{
    DECLARE_CLASS(UTarnwickGameUIManagerSubsystem, UGameUIManagerSubsystem)

public:
    UTarnwickGameUIManagerSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Applies the wanted visibility to every local player's root layout now; answers true (the
    // ticker keeps calling).
    bool MatchRootLayoutsToHUD(float DeltaTime);

    FTSTicker::FDelegateHandle TickHandle;
};
