#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ULocalPlayer;

// The player-facing settings of one local player. Only its creation is built: the registry is
// initialised for its owning player; the setting collections come with the settings screens.
class URZ_GameSettingRegistry : public UObject
{
    DECLARE_CLASS(URZ_GameSettingRegistry, UObject)

public:
    URZ_GameSettingRegistry() = default;

    // Makes InLocalPlayer the player whose settings the registry holds.
    void Initialize(ULocalPlayer* InLocalPlayer);
    ULocalPlayer* GetOwningLocalPlayer() const;
    bool IsInitialized() const { return bInitialized; }

private:
    TWeakObjectPtr<ULocalPlayer> OwningLocalPlayer;
    bool bInitialized = false;
};
