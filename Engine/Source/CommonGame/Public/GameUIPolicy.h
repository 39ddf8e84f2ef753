#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ULocalPlayer;
class UPrimaryGameLayout;

// The UI policy: owns each local player's root layout. The UI manager holds the current policy;
// the layout lookups and the manager's visibility work go through it.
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

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    TMap<TWeakObjectPtr<const ULocalPlayer>, TObjectPtr<UPrimaryGameLayout>> RootLayouts;
};
