#include "HUD/TarnwickGameUIManagerSubsystem.h"

#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickGameUIManagerSubsystem);

void UTarnwickGameUIManagerSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    bInitialized = true;
}

void UTarnwickGameUIManagerSubsystem::Deinitialize()
{
    bInitialized = false;
    Super::Deinitialize();
}

TStatId UTarnwickGameUIManagerSubsystem::GetStatId() const
{
    RETURN_QUICK_DECLARE_CYCLE_STAT(UTarnwickGameUIManagerSubsystem, STATGROUP_Tickables);
}

UWorld* UTarnwickGameUIManagerSubsystem::GetTickableGameObjectWorld() const
{
    const UGameInstance* GameInstance = bInitialized ? GetGameInstance() : nullptr;
    return GameInstance ? GameInstance->GetWorld() : nullptr;
}

void UTarnwickGameUIManagerSubsystem::Tick(float DeltaTime)
{
    SyncRootLayoutVisibility();
}

void UTarnwickGameUIManagerSubsystem::SyncRootLayoutVisibility()
{
    const UGameInstance* GameInstance = GetGameInstance();
    if (!GameInstance) return;
    const UWorld* World = GameInstance->GetWorld();
    for (const ULocalPlayer* LocalPlayer : GameInstance->GetLocalPlayers())
    {
        UPrimaryGameLayout* Layout = GetRootLayout(LocalPlayer);
        if (!Layout) continue;
        const APlayerController* Controller = LocalPlayer->PlayerController;
        if (Controller && World && Controller->GetWorld() != World) Controller = nullptr;
        const AHUD* HUD = Controller ? Controller->GetHUD() : nullptr;
        const bool bWantShown = !HUD || HUD->bShowHUD;
        if (Layout->IsShown() != bWantShown) Layout->SetShown(bWantShown);
    }
}
