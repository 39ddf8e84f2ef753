/*
 * Starts the HUD once the owning player has a pawn, a player state and a root layout. A possession
 * change arrives from the controller; if the pawn already has its player state, initialization
 * runs at once, otherwise the HUD watches that pawn until the state arrives. At most one pawn is
 * remembered as watched, and EndPlay drops both subscriptions.
 */
#include "HUD/TarnwickHUD.h"

#include "Character/RZ_CharacterBase.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "Player/TarnwickPlayerController.h"
#include "HUD/TarnwickUIManagerSubsystem.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickHUD)
    .Property("OnNewPlayerPawnSet", &ThisClass::OnNewPlayerPawnSet, CPF_BlueprintAssignable)
    .Function("OnPlayerStateChanged", &ThisClass::OnPlayerStateChanged, FUNC_None, {"InPawn", "InNewPlayerState"})
    .Event("InitializeHUD", &ThisClass::InitializeHUD_Implementation, FUNC_BlueprintEvent)
    .Event("ResetHUD", &ThisClass::ResetHUD_Implementation, FUNC_BlueprintEvent);

// One shared instance, built on first use; the returned reference lets callers replace the
// settings for the whole process.
FTarnwickNavigationConfig& FTarnwickNavigationConfig::Current()
{
    static FTarnwickNavigationConfig Config;
    return Config;
}

namespace
{
// Each link from controller to UI manager may be missing, and any gap gives false rather than a
// null access.
bool HasRootLayout(const APlayerController* Controller)
{
    const ULocalPlayer* LocalPlayer = Controller ? Controller->GetLocalPlayer() : nullptr;
    const UWorld* World = Controller ? Controller->GetWorld() : nullptr;
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    const UTarnwickUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UTarnwickUIManagerSubsystem>() : nullptr;
    return UIManager && UIManager->GetRootLayout(LocalPlayer);
}
}

void ATarnwickHUD::BeginPlay()
{
    Super::BeginPlay();
    FTarnwickNavigationConfig Navigation;
    Navigation.bTabNavigation = false;
    Navigation.bKeyNavigation = true;
    Navigation.bAnalogNavigation = true;
    FTarnwickNavigationConfig::Current() = Navigation;
    if (ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(GetOwningPlayerController()); IsValid(Controller))
    {
        PawnChangedHandle = Controller->OnPossessedPawnChanged.AddUObject(this, &ThisClass::OnPossessedPawnChanged);
        // The controller may have possessed a pawn before this subscription existed, so the
        // current pawn is passed through the same path by hand. A null pawn only reaches the
        // broadcast.
        OnPossessedPawnChanged(nullptr, Controller->GetPawn());
    }
}

void ATarnwickHUD::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(GetOwningPlayerController());
        IsValid(Controller) && PawnChangedHandle.IsValid())
    {
        Controller->OnPossessedPawnChanged.Remove(PawnChangedHandle);
    }
    PawnChangedHandle.Reset();
    if (ARZ_CharacterBase* Watched = Cast<ARZ_CharacterBase>(PlayerStateWatchedPawn.Get())) Watched->OnPlayerStateChange.RemoveDynamic(this, &ThisClass::OnPlayerStateChanged);
    PlayerStateWatchedPawn.Reset();
    Super::EndPlay(EndPlayReason);
}

void ATarnwickHUD::OnPossessedPawnChanged(APawn* OldPawn, APawn* NewPawn)
{
    // Listeners get the new pawn first and the old one second, the reverse of this method's
    // parameters. They are told about a null pawn too.
    OnNewPlayerPawnSet.Broadcast(NewPawn, OldPawn);
    if (!IsValid(NewPawn)) return;
    if (IsValid(NewPawn->GetPlayerState()))
    {
        OnPlayerStateChanged(NewPawn, NewPawn->GetPlayerState());
        return;
    }
    ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(NewPawn);
    // A pawn already being watched needs no second subscription.
    if (!Character || PlayerStateWatchedPawn.Get() == Character) return;
    // The former pawn is released before the new one is remembered, since PlayerStateWatchedPawn
    // holds just one.
    if (ARZ_CharacterBase* Watched = Cast<ARZ_CharacterBase>(PlayerStateWatchedPawn.Get())) Watched->OnPlayerStateChange.RemoveDynamic(this, &ThisClass::OnPlayerStateChanged);
    Character->OnPlayerStateChange.AddUniqueDynamic(this, &ThisClass::OnPlayerStateChanged);
    PlayerStateWatchedPawn = Character;
}

void ATarnwickHUD::OnPlayerStateChanged(APawn* InPawn, APlayerState* InNewPlayerState)
{
    // Leaving here keeps the watch in place, so a later player state change on that pawn can try
    // again, for example when the root layout did not exist yet.
    if (!IsValid(InPawn) || !IsValid(InNewPlayerState) || !HasRootLayout(GetOwningPlayerController())) return;
    // The event is called by name through reflection, so a Blueprint override runs in place of the
    // native body.
    ProcessEventWithArgs(this, TEXT("InitializeHUD"));
    // The watch has done its job once the HUD is initialized. A call for some other pawn leaves it
    // alone.
    if (InPawn == PlayerStateWatchedPawn.Get())
    {
        if (ARZ_CharacterBase* Watched = Cast<ARZ_CharacterBase>(InPawn)) Watched->OnPlayerStateChange.RemoveDynamic(this, &ThisClass::OnPlayerStateChanged);
        PlayerStateWatchedPawn.Reset();
    }
}

void ATarnwickHUD::ReinitializeForPlayer()
{
    if (!HasActorBegunPlay()) return;
    ProcessEventWithArgs(this, TEXT("ResetHUD"));
    const APlayerController* Controller = GetOwningPlayerController();
    // The player state may still be null here; OnPlayerStateChanged rejects that, leaving the HUD
    // reset but not initialized.
    if (IsValid(Controller) && Controller->GetPawn()) OnPlayerStateChanged(Controller->GetPawn(), Controller->GetPawn()->GetPlayerState());
}
