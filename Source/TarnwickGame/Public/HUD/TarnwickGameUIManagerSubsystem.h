#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Tickable.h"
#include "UObject/Object.h"

class APlayerController;
class ULocalPlayer;

// A local player's root layout of the user interface. There is no widget layer: the layout is a
// record of whether it is shown (self-hit-test-invisible) or collapsed.
class UPrimaryGameLayout : public UObject
{
    DECLARE_CLASS(UPrimaryGameLayout, UObject)

public:
    UPrimaryGameLayout() = default;

    // The root layout of the game instance's first local player, or null.
    static UPrimaryGameLayout* GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject);
    // The root layout of the local player (of the player controller's local player); null without one.
    static UPrimaryGameLayout* GetPrimaryGameLayout(const ULocalPlayer* LocalPlayer);
    static UPrimaryGameLayout* GetPrimaryGameLayout(const APlayerController* PlayerController);

    bool IsShown() const { return bShown; }
    void SetShown(bool bInShown) { bShown = bInShown; }

private:
    bool bShown = true;
};

// The game's UI manager: holds each local player's root layout and, every frame, shows it while the
// player has no controller, no HUD or a HUD with bShowHUD set, and collapses it otherwise.
class UTarnwickGameUIManagerSubsystem : public UGameInstanceSubsystem, public FTickableGameObject
{
    DECLARE_CLASS(UTarnwickGameUIManagerSubsystem, UGameInstanceSubsystem)

public:
    UTarnwickGameUIManagerSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override;
    ETickableTickType GetTickableTickType() const override { return ETickableTickType::Conditional; }
    bool IsTickable() const override { return bInitialized; }
    bool IsAllowedToTick() const override { return !HasAnyFlags(RF_ClassDefaultObject); }
    UWorld* GetTickableGameObjectWorld() const override;

    // The user interface made the player's root layout (null removes it).
    void SetRootLayout(const ULocalPlayer* LocalPlayer, UPrimaryGameLayout* Layout);
    UPrimaryGameLayout* GetRootLayout(const ULocalPlayer* LocalPlayer) const;
    // Applies the wanted visibility to every local player's root layout now.
    void SyncRootLayoutVisibility();

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    TMap<TWeakObjectPtr<const ULocalPlayer>, TObjectPtr<UPrimaryGameLayout>> RootLayouts;
    bool bInitialized = false;
};
