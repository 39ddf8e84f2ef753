#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Engine/LocalPlayer.h"
#include "PocketLevel.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UPocketLevelInstance;

DECLARE_MULTICAST_DELEGATE_OneParam(FPocketLevelInstanceEvent, UPocketLevelInstance*);

// One local player's instance of a pocket level: streamed in or out on request; the ready callbacks
// run once the level is loaded and shown (at once for a callback added to a ready level).
class UPocketLevelInstance : public UObject
{
    DECLARE_CLASS(UPocketLevelInstance, UObject)

public:
    UPocketLevelInstance() = default;

    // Made by the pocket level subsystem for one player and level, at a place in the world.
    void Initialize(ULocalPlayer* InLocalPlayer, UPocketLevel* InPocketLevel, const FVector& InLocation);
    ULocalPlayer* GetLocalPlayer() const { return LocalPlayer.Get(); }
    UPocketLevel* GetPocketLevel() const { return PocketLevel.Get(); }
    const FVector& GetLocation() const { return Location; }

    void StreamIn();
    void StreamOut();
    bool IsStreamedIn() const { return bStreamedIn; }
    bool IsReady() const { return bReady; }

    FDelegateHandle AddReadyCallback(FPocketLevelInstanceEvent::FDelegate Callback);
    void RemoveReadyCallback(FDelegateHandle CallbackToRemove);

    // Told by the streaming when the level is loaded and shown, or no longer shown.
    void HandleLevelShown();
    void HandleLevelHidden();

private:
    TWeakObjectPtr<ULocalPlayer> LocalPlayer;
    TWeakObjectPtr<UPocketLevel> PocketLevel;
    FVector Location = FVector::ZeroVector;
    FPocketLevelInstanceEvent OnReadyEvent;
    bool bStreamedIn = false;
    bool bReady = false;
};
