/*
 * Keeps each local player's root layout shown or hidden in step with the bShowHUD flag of that
 * player's HUD. Initialize hooks a function onto the core ticker, which compares the two on each
 * tick until Deinitialize removes it.
 */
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
    TickHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateUObject(this, &ThisClass::MatchRootLayoutsToHUD));
}

void UTarnwickGameUIManagerSubsystem::Deinitialize()
{
    Super::Deinitialize();
    FTSTicker::GetCoreTicker().RemoveTicker(TickHandle);
    TickHandle.Reset();
}

bool UTarnwickGameUIManagerSubsystem::MatchRootLayoutsToHUD(float DeltaTime)
{
    const UGameInstance* GameInstance = GetGameInstance();
    if (!GameInstance) return true;
    const UWorld* World = GameInstance->GetWorld();
    for (const ULocalPlayer* LocalPlayer : GameInstance->GetLocalPlayers())
    {
        UPrimaryGameLayout* Layout = GetRootLayout(LocalPlayer);
        if (!Layout) continue;
        const APlayerController* Controller = LocalPlayer->PlayerController;
        // A controller from another world counts as none, so its HUD flag is not read.
        if (Controller && World && Controller->GetWorld() != World) Controller = nullptr;
        const AHUD* HUD = Controller ? Controller->GetHUD() : nullptr;
        // Without a HUD the layout is shown; only a HUD with bShowHUD off hides it.
        const bool bWantShown = !HUD || HUD->bShowHUD;
        if (Layout->IsShown() != bWantShown) Layout->SetShown(bWantShown);
    }
    // Returning true keeps the ticker registered; false would end it after one call.
    return true;
}
