#pragma once

#include "GameFramework/Actor.h"

class APlayerController;
class APawn;

// A local player's head-up display. Nothing is drawn here; it keeps its owner and the debug
// categories turned on with ShowDebug.
class AHUD : public AActor
{
    DECLARE_CLASS(AHUD, AActor)

public:
    AHUD();

    APlayerController* GetOwningPlayerController() const;
    APawn* GetOwningPawn() const;
    // Toggles a debug category ("None" or no name clears them all).
    virtual void ShowDebug(FName DebugType);
    bool ShouldDisplayDebug(FName DebugType) const;
    virtual void ShowHUD() { bShowHUD = !bShowHUD; }

    void SetOwner(AActor* NewOwner) override;

    TObjectPtr<APlayerController> PlayerOwner;
    TArray<FName> DebugDisplay;
    bool bShowHUD = true;
    bool bShowDebugInfo = false;
};
