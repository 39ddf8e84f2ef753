#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "UObject/SoftObjectPtr.h"

class UGameUIPolicy;
class ULocalPlayer;
class UPrimaryGameLayout;

// The base of a game's UI manager: holds the current UI policy, which owns each local player's root
// layout that the primary game layout lookups read. A policy is current from initialisation to
// deinitialisation unless the game switches it: one of DefaultUIPolicyClass (configuration "Game",
// the manager's section) when that loads, else a plain policy. Abstract: the game derives its own
// manager, and that one is made.
class UGameUIManagerSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(UGameUIManagerSubsystem, UGameInstanceSubsystem)

public:
    UGameUIManagerSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    UGameUIPolicy* GetCurrentUIPolicy() const { return CurrentPolicy.Get(); }
    // Makes Policy current (null leaves none: no player has a root layout then).
    void SwitchToPolicy(UGameUIPolicy* Policy);

    // The player's root layout in the current policy (null removes it); nothing without a policy.
    void SetRootLayout(const ULocalPlayer* LocalPlayer, UPrimaryGameLayout* Layout);
    UPrimaryGameLayout* GetRootLayout(const ULocalPlayer* LocalPlayer) const;

    // The game instance added or removed a local player: the current policy makes its root layout
    // or lets it go.
    virtual void NotifyPlayerAdded(ULocalPlayer* LocalPlayer);
    virtual void NotifyPlayerDestroyed(ULocalPlayer* LocalPlayer);

    // The policy class made at initialisation; none makes a plain policy.
    TSoftClassPtr<UGameUIPolicy> DefaultUIPolicyClass;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    TObjectPtr<UGameUIPolicy> CurrentPolicy;
};
