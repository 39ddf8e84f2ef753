/*
 * Shows or collapses each local player's root layout to follow bShowHUD on that player's HUD. A
 * core ticker callback, added in Initialize and removed in Deinitialize, polls the flag, so code
 * that toggles it need not notify the UI.
 */
#include "HUD/TarnwickUIManagerSubsystem.h"

#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"
#include "GameUIPolicy.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickUIManagerSubsystem);

void UTarnwickUIManagerSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    TickHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateUObject(this, &ThisClass::Tick));
}

void UTarnwickUIManagerSubsystem::Deinitialize()
{
    Super::Deinitialize();
    FTSTicker::GetCoreTicker().RemoveTicker(TickHandle);
    TickHandle.Reset();
}

bool UTarnwickUIManagerSubsystem::Tick(float DeltaTime)
{
    // The sync uses the policy pointer without checking it, so this test must come first.
    if (GetCurrentUIPolicy()) SyncRootLayoutVisibilityToShowHUD();
    return true;
}

void UTarnwickUIManagerSubsystem::SyncRootLayoutVisibilityToShowHUD()
{
    const UGameInstance* GameInstance = GetGameInstance();
    if (!GameInstance) return;
    const UWorld* World = GameInstance->GetWorld();
    const UGameUIPolicy* Policy = GetCurrentUIPolicy();
    for (const ULocalPlayer* LocalPlayer : GameInstance->GetLocalPlayers())
    {
        UPrimaryGameLayout* Layout = Policy->GetRootLayout(LocalPlayer);
        if (!Layout) continue;
        // A controller left over from a world that is gone counts as none.
        const APlayerController* Controller = LocalPlayer->PlayerController;
        if (Controller && World && Controller->GetWorld() != World) Controller = nullptr;
        const AHUD* HUD = Controller ? Controller->GetHUD() : nullptr;
        // SelfHitTestInvisible draws the layout and lets its children take clicks while the layout
        // itself does not block them; Collapsed hides it and frees its space. With no HUD the
        // layout stays visible, so menus shown before a HUD exists are not hidden.
        const ESlateVisibility Wanted = !HUD || HUD->bShowHUD ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed;
        // Visibility is set only on a difference, which spares the widget a needless update on
        // each tick.
        if (Layout->GetVisibility() != Wanted) Layout->SetVisibility(Wanted);
    }
}
