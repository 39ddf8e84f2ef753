/*
 * Keeps one shared record of the system resolution and of the viewport size reported for each
 * local player. A lookup returns the player's own reported size and falls back to the system
 * resolution when none was reported.
 */
#include "PocketWorlds/RZ_ViewportSize.h"

#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "UObject/WeakObjectPtrTemplates.h"

namespace
{
const FIntPoint GDefaultSystemResolution(1280, 720);

struct FReportedViewport
{
    // Weak, so that a report does not keep a departed player alive.
    TWeakObjectPtr<const ULocalPlayer> Player;
    FIntPoint Size;
};

struct FViewportSizes
{
    FIntPoint SystemResolution = GDefaultSystemResolution;
    TArray<FReportedViewport> Reported;
};

FViewportSizes& ViewportSizes()
{
    static FViewportSizes Sizes;
    return Sizes;
}
}

FIntPoint RZ_ViewportSize::GetSystemResolution()
{
    return ViewportSizes().SystemResolution;
}

void RZ_ViewportSize::SetSystemResolution(FIntPoint Resolution)
{
    ViewportSizes().SystemResolution = Resolution;
}

FIntPoint RZ_ViewportSize::GetViewportSize(const APlayerController* PlayerController)
{
    const ULocalPlayer* LocalPlayer = IsValid(PlayerController) ? PlayerController->GetLocalPlayer() : nullptr;
    // Zero marks a controller that is invalid or has no local player, as opposed to a player
    // without a report.
    if (!LocalPlayer) return FIntPoint(0, 0);
    for (const FReportedViewport& Viewport : ViewportSizes().Reported)
    {
        if (Viewport.Player.Get() == LocalPlayer) return Viewport.Size;
    }
    return ViewportSizes().SystemResolution;
}

void RZ_ViewportSize::SetViewportSize(const ULocalPlayer* LocalPlayer, FIntPoint Size)
{
    if (!LocalPlayer) return;
    TArray<FReportedViewport>& Reported = ViewportSizes().Reported;
    // Entries of destroyed players are dropped on each write, which keeps the list from growing as
    // players come and go.
    Reported.RemoveAll([](const FReportedViewport& Viewport) { return !Viewport.Player.IsValid(); });
    for (FReportedViewport& Viewport : Reported)
    {
        if (Viewport.Player.Get() == LocalPlayer)
        {
            Viewport.Size = Size;
            return;
        }
    }
    Reported.Add({LocalPlayer, Size});
}

void RZ_ViewportSize::Reset()
{
    // Brings back 1280 by 720 and forgets all reports.
    ViewportSizes() = FViewportSizes();
}
