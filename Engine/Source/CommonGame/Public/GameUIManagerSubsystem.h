#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ULocalPlayer;
class UPrimaryGameLayout;

// The base of a game's UI manager: holds each local player's root layout, which the primary game
// layout lookups read. Abstract: the game derives its own manager, and that one is made.
class UGameUIManagerSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(UGameUIManagerSubsystem, UGameInstanceSubsystem)

public:
    UGameUIManagerSubsystem() = default;

    void Deinitialize() override;

    // The user interface made the player's root layout (null removes it).
    void SetRootLayout(const ULocalPlayer* LocalPlayer, UPrimaryGameLayout* Layout);
    UPrimaryGameLayout* GetRootLayout(const ULocalPlayer* LocalPlayer) const;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    TMap<TWeakObjectPtr<const ULocalPlayer>, TObjectPtr<UPrimaryGameLayout>> RootLayouts;
};
