#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ADebugCameraController;
class APlayerController;
class UCheatManager;
class UWorld;

// An object that adds cheats to a cheat manager (its outer): its Exec functions are reached from
// the console through the cheat manager, before the cheat manager's own.
class UCheatManagerExtension : public UObject
{
    DECLARE_CLASS(UCheatManagerExtension, UObject)

public:
    UCheatManagerExtension() = default;

    UCheatManager* GetOuterUCheatManager() const;
    APlayerController* GetPlayerController() const;
    UWorld* GetWorld() const override;

    // Called when added to or taken out of a cheat manager's extensions.
    virtual void AddedToCheatManager() {}
    virtual void RemovedFromCheatManager() {}

    // Runs the Exec function the command names, with its arguments read from the rest of the text.
    virtual bool ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor);
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnCheatManagerCreated, UCheatManager*);

// The cheats of one player controller (its outer). Cheats are the Exec functions of the class and
// its subclasses and of its extensions, reached through APlayerController::ConsoleCommand before the
// controller's own.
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

    // ---- The engine's cheats (Exec functions) and what they leave for others to read.
    // The controller's character flies (collision on), flies through everything (collision off),
    // or walks again.
    virtual void Fly();
    virtual void Ghost();
    virtual void Walk();
    // Turns players-only mode on (at the world's next tick) or off.
    virtual void PlayersOnly();
    // Switches the player to a debug camera controller, or back to the controller it replaced.
    virtual void ToggleDebugCamera();
    // Whether this cheat manager belongs to a debug camera controller.
    bool IsDebugCameraActive() const;
    // The debug camera controller this cheat manager's controller handed its player to, while it
    // has it.
    TWeakObjectPtr<ADebugCameraController> DebugCameraControllerRef;
    // The extensions' Exec functions first, in array order, then the cheat manager's own.
    virtual bool ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor);

    bool bInitialized = false;

    // Extensions, in the order they were added.
    TArray<TObjectPtr<UCheatManagerExtension>> CheatManagerExtensions;
    // Appends an extension (once); false for null or one already present.
    bool AddCheatManagerExtension(UCheatManagerExtension* Extension);
    void RemoveCheatManagerExtension(UCheatManagerExtension* Extension);
    // The first extension of that class or a subclass of it.
    UCheatManagerExtension* FindCheatManagerExtension(const UClass* InClass) const;

    // Calls Delegate at once for every live cheat manager whose outer is a player controller, then
    // for every cheat manager made later (after its InitCheatManager).
    static FDelegateHandle RegisterForOnCheatManagerCreated(FOnCheatManagerCreated::FDelegate&& Delegate);
    static void UnregisterFromOnCheatManagerCreated(FDelegateHandle DelegateHandle);
    // Raised by the player controller once its new cheat manager is initialized.
    static void NotifyCheatManagerCreated(UCheatManager* CheatManager);
    // Makes the default objects of all extension classes there are, as loading their modules would;
    // their construction may register for the creation notification.
    static void CreateExtensionDefaultObjects();

private:
    static FOnCheatManagerCreated& GetOnCheatManagerCreated();
};
