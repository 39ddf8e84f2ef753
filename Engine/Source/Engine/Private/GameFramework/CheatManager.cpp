/*
 * Runs console cheats for the player controller that owns the cheat manager. A command is offered
 * to the registered extensions first and falls back to the manager's own exec functions, which
 * change the possessed character's movement, freeze play for all but players, or toggle the debug
 * camera. Controller and world are looked up through the outer object on each use, so a manager
 * without a player controller as outer finds neither. A shared delegate tells listeners about
 * managers, including those that existed before they registered.
 */
#include "GameFramework/CheatManager.h"

#include "Engine/DebugCameraController.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectIterator.h"

IMPLEMENT_CLASS(UCheatManagerExtension)
    .ClassWithin<UCheatManager>();

IMPLEMENT_CLASS(UCheatManager)
    .Property("CheatManagerExtensions", &ThisClass::CheatManagerExtensions, CPF_Transient)
    .Function("Fly", &ThisClass::Fly, FUNC_Exec)
    .Function("Ghost", &ThisClass::Ghost, FUNC_Exec)
    .Function("Walk", &ThisClass::Walk, FUNC_Exec)
    .Function("PlayersOnly", &ThisClass::PlayersOnly, FUNC_Exec)
    .Function("ToggleDebugCamera", &ThisClass::ToggleDebugCamera, FUNC_Exec)
    .ClassWithin<APlayerController>();

// ---------------------------------------------------------------------------------------------
// Extensions.

UCheatManager* UCheatManagerExtension::GetOuterUCheatManager() const
{
    return Cast<UCheatManager>(GetOuter());
}

APlayerController* UCheatManagerExtension::GetPlayerController() const
{
    UCheatManager* CheatManager = GetOuterUCheatManager();
    return CheatManager ? CheatManager->GetOuterAPlayerController() : nullptr;
}

UWorld* UCheatManagerExtension::GetWorld() const
{
    UCheatManager* CheatManager = GetOuterUCheatManager();
    return CheatManager ? CheatManager->GetWorld() : nullptr;
}

bool UCheatManagerExtension::ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor)
{
    // The command text is matched by name against this extension's own functions; a true result
    // stops the manager from looking further.
    return CallFunctionByNameWithArguments(Cmd, Ar, Executor);
}

// ---------------------------------------------------------------------------------------------
// Cheat manager.

APlayerController* UCheatManager::GetOuterAPlayerController() const
{
    return Cast<APlayerController>(GetOuter());
}

UWorld* UCheatManager::GetWorld() const
{
    APlayerController* PC = GetOuterAPlayerController();
    return PC ? PC->GetWorld() : nullptr;
}

bool UCheatManager::ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor)
{
    // A handler may add or remove extensions; walk a copy.
    const TArray<TObjectPtr<UCheatManagerExtension>> Extensions = CheatManagerExtensions;
    for (UCheatManagerExtension* Extension : Extensions)
    {
        // The first extension that handles the command ends the search, so with two that know the
        // same command the one added earlier gets it, and an extension can take over a command of
        // the manager itself.
        if (IsValid(Extension) && Extension->ProcessConsoleExec(Cmd, Ar, Executor)) return true;
    }
    return CallFunctionByNameWithArguments(Cmd, Ar, Executor);
}

namespace
{
// The character the cheat manager's controller possesses and its movement, or null.
UCharacterMovementComponent* CheatMovement(const UCheatManager& CheatManager)
{
    const APlayerController* Controller = CheatManager.GetOuterAPlayerController();
    const ACharacter* Character = Controller ? Cast<ACharacter>(Controller->GetPawn()) : nullptr;
    return Character ? Character->GetCharacterMovement() : nullptr;
}

void SetCheatFlight(const UCheatManager& CheatManager, bool bFlying, bool bCollision)
{
    UCharacterMovementComponent* Movement = CheatMovement(CheatManager);
    if (!Movement) return;
    // Collision is set on every call, not just when it changes, so Fly after Ghost makes the
    // character solid again.
    Movement->GetCharacterOwner()->SetActorEnableCollision(bCollision);
    Movement->bCheatFlying = bFlying;
    // Leaving flight goes to falling rather than walking, because the character may be in mid-air.
    Movement->SetMovementMode(bFlying ? MOVE_Flying : MOVE_Falling);
}
} // namespace

void UCheatManager::Fly()
{
    SetCheatFlight(*this, true, true);
}

void UCheatManager::Ghost()
{
    SetCheatFlight(*this, true, false);
}

void UCheatManager::Walk()
{
    SetCheatFlight(*this, false, true);
}

void UCheatManager::PlayersOnly()
{
    UWorld* World = GetWorld();
    if (!World) return;
    // Pending counts as on, so a second call cancels a request that has not taken effect yet.
    // Turning on sets just the pending flag, while turning off clears both at once.
    if (World->bPlayersOnly || World->bPlayersOnlyPending)
    {
        World->bPlayersOnly = false;
        World->bPlayersOnlyPending = false;
    }
    else
    {
        World->bPlayersOnlyPending = true;
    }
}

void UCheatManager::ToggleDebugCamera()
{
    // When the outer is itself a debug camera controller, the camera is already on and this
    // manager belongs to it, so the toggle means switching off.
    if (ADebugCameraController* Debug = Cast<ADebugCameraController>(GetOuter()))
    {
        Debug->Deactivate();
        return;
    }
    APlayerController* Controller = GetOuterAPlayerController();
    UWorld* World = GetWorld();
    if (!Controller || !Controller->Player || !World) return;
    // If the spawn fails, nothing is activated and the player keeps the current controller.
    if (ADebugCameraController* Debug = World->SpawnActor<ADebugCameraController>(ADebugCameraController::StaticClass()))
    {
        Debug->Activate(*Controller);
        DebugCameraControllerRef = Debug;
    }
}

bool UCheatManager::IsDebugCameraActive() const
{
    return Cast<ADebugCameraController>(GetOuter()) != nullptr;
}

bool UCheatManager::AddCheatManagerExtension(UCheatManagerExtension* Extension)
{
    // Refusing duplicates keeps AddedToCheatManager to one call per registration.
    if (!IsValid(Extension) || CheatManagerExtensions.Contains(Extension)) return false;
    CheatManagerExtensions.Add(Extension);
    Extension->AddedToCheatManager();
    return true;
}

void UCheatManager::RemoveCheatManagerExtension(UCheatManagerExtension* Extension)
{
    // The callback depends on something really having been removed, so removing an unregistered
    // extension does nothing.
    if (Extension && CheatManagerExtensions.Remove(Extension) > 0) Extension->RemovedFromCheatManager();
}

UCheatManagerExtension* UCheatManager::FindCheatManagerExtension(const UClass* InClass) const
{
    for (UCheatManagerExtension* Extension : CheatManagerExtensions)
    {
        // IsA also accepts subclasses, so asking for a base class returns the earliest added
        // extension derived from it.
        if (IsValid(Extension) && InClass && Extension->IsA(InClass)) return Extension;
    }
    return nullptr;
}

FOnCheatManagerCreated& UCheatManager::GetOnCheatManagerCreated()
{
    // A function-local static is built on first use, so code that registers during static
    // initialization still finds a constructed delegate.
    static FOnCheatManagerCreated OnCreated;
    return OnCreated;
}

FDelegateHandle UCheatManager::RegisterForOnCheatManagerCreated(FOnCheatManagerCreated::FDelegate&& Delegate)
{
    // Those that exist already get the call at once.
    TArray<UCheatManager*> Existing;
    // Matches are gathered before any delegate runs, because a handler could create or destroy
    // objects while the iterator is still walking them.
    for (TObjectIterator<UCheatManager> It; It; ++It)
    {
        UCheatManager* CheatManager = *It;
        // Managers that are not initialized or have no player controller as outer are passed over,
        // which also leaves out the class default object.
        if (IsValid(CheatManager) && CheatManager->bInitialized && Cast<APlayerController>(CheatManager->GetOuter()))
        {
            Existing.Add(CheatManager);
        }
    }
    for (UCheatManager* CheatManager : Existing)
    {
        Delegate.ExecuteIfBound(CheatManager);
    }
    // The move comes last, since the delegate must still be bound while it is executed for the
    // existing managers.
    return GetOnCheatManagerCreated().Add(MoveTemp(Delegate));
}

void UCheatManager::UnregisterFromOnCheatManagerCreated(FDelegateHandle DelegateHandle)
{
    GetOnCheatManagerCreated().Remove(DelegateHandle);
}

void UCheatManager::NotifyCheatManagerCreated(UCheatManager* CheatManager)
{
    if (IsValid(CheatManager)) GetOnCheatManagerCreated().Broadcast(CheatManager);
}

void UCheatManager::CreateExtensionDefaultObjects()
{
    TArray<UClass*> Classes;
    GetDerivedClasses(UCheatManagerExtension::StaticClass(), Classes, true);
    for (UClass* Class : Classes)
    {
        // The result is dropped on purpose: the call matters because GetDefaultObject creates the
        // class default object if there is none, which runs the extension's constructor.
        if (Class) Class->GetDefaultObject();
    }
}
