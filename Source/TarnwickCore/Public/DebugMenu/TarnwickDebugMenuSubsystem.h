#pragma once

#include "CoreMinimal.h"
#include "DebugMenu/TarnwickDebugMenu.h"
#include "Delegates/DelegateCombinations.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Tickable.h"

class UGameInstance;

DECLARE_DELEGATE(FTarnwickOnDebugMenuInterfaceRemoved);

// The debug-menu providers of a game instance, in registration order. A provider whose object goes
// away is dropped on the next frame.
class UTarnwickDebugMenuSubsystem : public UGameInstanceSubsystem, public FTickableGameObject
{
    DECLARE_CLASS(UTarnwickDebugMenuSubsystem, UGameInstanceSubsystem)

public:
    UTarnwickDebugMenuSubsystem() = default;

    static UTarnwickDebugMenuSubsystem* Get(const UGameInstance* GameInstance);

    // Ignored unless both the object and the interface are set; an entry already there is kept once.
    void AddDebugMenuInterface(TScriptInterface<ITarnwickDebugMenu> InInterface);
    // Removes every entry of that provider, keeping the order of the others.
    void RemoveDebugMenuInterface(TScriptInterface<ITarnwickDebugMenu> InInterface);
    // A copy of the providers, in registration order.
    TArray<TScriptInterface<ITarnwickDebugMenu>> CopyPathEntries() const { return DebugDataInterfaces; }

    // Prunes providers that are gone, running OnDebugMenuInterfaceRemoved once for each.
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UTarnwickDebugMenuSubsystem, STATGROUP_Tickables); }
    ETickableTickType GetTickableTickType() const override;
    bool IsAllowedToTick() const override;
    // Ticks with the game instance's world.
    UWorld* GetTickableGameObjectWorld() const override;

    FTarnwickOnDebugMenuInterfaceRemoved OnDebugMenuInterfaceRemoved;
    TArray<TScriptInterface<ITarnwickDebugMenu>> DebugDataInterfaces;
};
