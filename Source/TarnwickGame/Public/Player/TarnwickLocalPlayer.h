#pragma once

#include "CoreMinimal.h"
#include "Engine/LocalPlayer.h"
#include "UObject/ObjectPtr.h"

class APlayerController;
class UTarnwickSettingsLocal;
class UTarnwickSettingsShared;

// A human player of this machine: gives scripts the machine's settings and the player's own shared
// settings, and tells them whenever it receives a player controller.
class UTarnwickLocalPlayer : public ULocalPlayer
{
    DECLARE_CLASS(UTarnwickLocalPlayer, ULocalPlayer)

public:
    UTarnwickLocalPlayer() = default;

    UTarnwickSettingsLocal* GetLocalSettings() const;
    // The player's shared settings, read from the player's slot (or made) and applied on first use.
    UTarnwickSettingsShared* GetSharedSettings() const;

    void ReceivedPlayerController(APlayerController* NewController) override;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    // Script event, raised after the engine's handling of a newly received controller.
    void K2_PlayerControllerReceived(APlayerController* PlayerController);
    virtual void K2_PlayerControllerReceived_Implementation(APlayerController* PlayerController) {}

private:
    mutable TObjectPtr<UTarnwickSettingsShared> SharedSettings;
};
