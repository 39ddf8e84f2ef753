#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "LoadingProcessInterface.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Tickable.h"
#include "UObject/WeakObjectPtr.h"

// Called with true when the loading screen comes up and with false when it goes away.
DECLARE_MULTICAST_DELEGATE_OneParam(FOnLoadingScreenVisibilityChangedDelegate, bool);

// Decides once per frame whether the game instance shows its loading screen: it does while any
// registered loading processor asks for it. The widget itself belongs to the user interface; this
// class keeps the state, the reason and the change notification.
class ULoadingScreenManager : public UGameInstanceSubsystem, public FTickableGameObject
{
    DECLARE_CLASS(ULoadingScreenManager, UGameInstanceSubsystem)

public:
    ULoadingScreenManager() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // FTickableGameObject: ticks with the game instance's current world.
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override;
    ETickableTickType GetTickableTickType() const override;
    bool IsTickable() const override;
    bool IsAllowedToTick() const override;
    UWorld* GetTickableGameObjectWorld() const override;

    // Processors outside the game framework (subsystems, tasks) that may hold the loading screen up.
    // They are held weakly: one that is destroyed simply stops counting. Registering one twice keeps
    // a single entry.
    void RegisterLoadingProcessor(TScriptInterface<ILoadingProcessInterface> Interface);
    void UnregisterLoadingProcessor(TScriptInterface<ILoadingProcessInterface> Interface);
    int32 GetNumLoadingProcessors() const;

    // Asks the processors now and raises the change notification when the answer changed.
    void UpdateLoadingScreen();

    // Whether the loading screen is currently up.
    bool GetLoadingScreenDisplayStatus() const { return bCurrentlyShowingLoadingScreen; }
    // Why the loading screen is up: the reason of the first processor that asked for it (or its
    // name when it gave none); empty while it is hidden.
    const FString& GetDebugReasonForShowingOrHidingLoadingScreen() const { return DebugReasonForShowingOrHiding; }

    FOnLoadingScreenVisibilityChangedDelegate& OnLoadingScreenVisibilityChangedDelegate() { return LoadingScreenVisibilityChanged; }

private:
    bool CheckForAnyNeedToShowLoadingScreen(FString& OutReason);

    TArray<TWeakObjectPtr<UObject>> ExternalLoadingProcessors;
    FOnLoadingScreenVisibilityChangedDelegate LoadingScreenVisibilityChanged;
    FString DebugReasonForShowingOrHiding;
    bool bCurrentlyShowingLoadingScreen = false;
    bool bInitialized = false;
};
