#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "DebugMenu/TarnwickDebugMenu.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ATarnwickGridNavigationData;
class UTarnwickNavGridSystemController;
class UTarnwickPurroNavigationSubsystem;

// An option of the navigation debug page that changed: its position in the page, its name and, for
// check boxes, its new value.
struct FNavigationDebugOption
{
    int32 Position = 0;
    FString Name;
    bool bValue = false;
};

// The game mode's grid-navigation component: creates the system controller (and the grid navigation
// data of the engine's navigation queries) at begin play and, every
// frame, ticks it and then the world's navigation subsystem (which hands finished work back). A world
// whose game mode lacks this component merges no navigation work. While it plays it is the debug
// menu's "Purro Navigation" page.
class UTarnwickPurroNavigation : public UActorComponent, public ITarnwickDebugMenu
{
    DECLARE_CLASS(UTarnwickPurroNavigation, UActorComponent)

public:
    UTarnwickPurroNavigation();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // Sets the navigation debug switches by the option's name ("Draw Navigation State", "Allowed To
    // Move", "Force All Movement As Blocked", "Teleport", "Generate"); other names change nothing.
    static void OnDebugOptionChanged(const FNavigationDebugOption& Option);

    // The page: the headline, the debug switches as buttons 0 to 4, the workers' counts and one section
    // per world grid controller.
    FDebugData GetDebugData() override;
    // A button of the page: handled by its name (OnDebugOptionChanged).
    void OnDebugButtonPressed(const FDebugButtonData& Button) override;

    UTarnwickNavGridSystemController* GetNavGridSystemController() const { return NavGridSystemController.Get(); }
    UTarnwickPurroNavigationSubsystem* GetNavigationSubsystem() const;

    // The name of the performance timer around the system controller's tick (empty category).
    static const TCHAR* const TickTimerName;

    TObjectPtr<UTarnwickNavGridSystemController> NavGridSystemController;

    // The grid navigation that answers the world's engine navigation queries (see
    // ATarnwickGridNavigationData); made at begin play when the world has no main navigation data.
    ATarnwickGridNavigationData* GetGridNavigationData() const;

private:
    void RegisterGridNavigationData();
    void UnregisterGridNavigationData();

    TWeakObjectPtr<UTarnwickPurroNavigationSubsystem> NavigationSubsystem;
    TWeakObjectPtr<ATarnwickGridNavigationData> GridNavigationData;
};
