#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "UObject/WeakObjectPtrTemplates.h"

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

// The game mode's grid-navigation component: creates the system controller at begin play and, every
// frame, ticks it and then the world's navigation subsystem (which hands finished work back). A world
// whose game mode lacks this component merges no navigation work.
class UTarnwickPurroNavigation : public UActorComponent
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

    UTarnwickNavGridSystemController* GetNavGridSystemController() const { return NavGridSystemController.Get(); }
    UTarnwickPurroNavigationSubsystem* GetNavigationSubsystem() const;

    // The name of the performance timer around the system controller's tick (empty category).
    static const TCHAR* const TickTimerName;

    TObjectPtr<UTarnwickNavGridSystemController> NavGridSystemController;

private:
    TWeakObjectPtr<UTarnwickPurroNavigationSubsystem> NavigationSubsystem;
};
