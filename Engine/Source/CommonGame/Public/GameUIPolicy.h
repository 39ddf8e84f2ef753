#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ULocalPlayer;
class UPrimaryGameLayout;

// The UI policy: owns each local player's root layout. The UI manager holds the current policy;
// the layout lookups and the manager's visibility work go through it. When a local player is added
// the policy makes the player's root layout of LayoutClass (content sets it on a policy class of its
// own); without a layout class that loads, the player has none until one is set.
class UGameUIPolicy : public UObject
{
    DECLARE_CLASS(UGameUIPolicy, UObject)

public:
    UGameUIPolicy() = default;

    // The user interface made the player's root layout (null removes it). The layout makes its
    // widgets for that player.
    void SetRootLayout(const ULocalPlayer* LocalPlayer, UPrimaryGameLayout* Layout);
    UPrimaryGameLayout* GetRootLayout(const ULocalPlayer* LocalPlayer) const;
    // Lets every layout go.
    void RemoveAllLayouts() { RootLayouts.Reset(); }

    // A local player was added: its root layout is made of LayoutClass (for the player, its
    // OnInitialized run) unless it has one. A player removed loses its layout.
    virtual void NotifyPlayerAdded(ULocalPlayer& LocalPlayer);
    virtual void NotifyPlayerDestroyed(ULocalPlayer& LocalPlayer);

    // The class of the players' root layouts.
    TSoftClassPtr<UPrimaryGameLayout> LayoutClass;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    TMap<TWeakObjectPtr<const ULocalPlayer>, TObjectPtr<UPrimaryGameLayout>> RootLayouts;
};
