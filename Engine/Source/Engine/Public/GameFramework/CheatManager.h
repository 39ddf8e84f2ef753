#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class APlayerController;
class UWorld;

// The cheats of one player controller (its outer). Cheats are the Exec functions of the class and
// its subclasses, reached through APlayerController::ConsoleCommand before the controller's own.
class UCheatManager : public UObject
{
    DECLARE_CLASS(UCheatManager, UObject)

public:
    UCheatManager() = default;

    APlayerController* GetOuterAPlayerController() const;
    APlayerController* GetPlayerController() const { return GetOuterAPlayerController(); }
    UWorld* GetWorld() const override;

    // Called once after the controller made it.
    virtual void InitCheatManager() {}
    virtual bool ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor);

    bool bInitialized = false;
};
