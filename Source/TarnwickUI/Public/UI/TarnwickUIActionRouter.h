#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "TimerManager.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UWorld;

// A local player's router of input between the game and the menus. Only the end of a pending
// restore of the input configuration is built: the restore itself waits for the input
// configuration layer.
class UTarnwickUIActionRouter : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(UTarnwickUIActionRouter, ULocalPlayerSubsystem)

public:
    UTarnwickUIActionRouter() = default;

    // Cancels a pending restore, then the base behaviour.
    void Deinitialize() override;

    // Ends a pending restore: its recovery tick is cleared from the restore's world and the
    // application bindings are let go.
    void CancelPendingInputConfigRestore();
    bool IsRestorePending() const { return bRestorePending; }

    // The state of a restore while it is pending.
    bool bRestorePending = false;
    TWeakObjectPtr<UWorld> RestoreWorld;
    FTimerHandle RestoreTickHandle;
    FDelegateHandle FocusChangingHandle;
    FDelegateHandle ActivationChangedHandle;
};
