/*
 * Shows the loading screen manager's debug reason on the loading screen while a console variable
 * asks for it. NativeConstruct finds the manager through the game instance and hides the text, and
 * NativeTick then refreshes both visibility and text.
 */
#include "UI/RZ_LoadingScreenWidget.h"

#include "Components/TextBlock.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "LoadingScreenManager.h"
#include "System/TarnwickDebugConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_LoadingScreenWidget)
    .Property("LoadingReasonText", &ThisClass::LoadingReasonText, CPF_BlueprintVisible)
    .Property("LoadingScreenManager", &ThisClass::LoadingScreenManager, CPF_Transient);

namespace
{
UGameInstance* GameInstanceOf(const UUserWidget& Widget)
{
    // The owning player is asked first; a widget without one falls back to its world, and with
    // neither the result is null.
    if (const ULocalPlayer* Player = Widget.GetOwningLocalPlayer()) return Player->GetGameInstance();
    const UWorld* World = Widget.GetWorld();
    return World ? World->GetGameInstance() : nullptr;
}
} // namespace

void URZ_LoadingScreenWidget::NativeConstruct()
{
    Super::NativeConstruct();
    const UGameInstance* GameInstance = GameInstanceOf(*this);
    LoadingScreenManager = GameInstance ? GameInstance->GetSubsystem<ULoadingScreenManager>() : nullptr;
    if (LoadingReasonText) LoadingReasonText->SetVisibility(ESlateVisibility::Collapsed);
}

void URZ_LoadingScreenWidget::NativeTick(float InDeltaTime)
{
    Super::NativeTick(InDeltaTime);
    // Without a manager the text stays collapsed, as NativeConstruct left it.
    if (!LoadingScreenManager || !LoadingReasonText) return;
    // Read on each tick, so switching the variable takes effect while the screen is up.
    const bool bShowReason = TarnwickDebugCVars::ShowLoadingScreenReason.GetValueOnGameThread();
    LoadingReasonText->SetVisibility(bShowReason ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
    LoadingReasonText->SetText(FText::FromString(LoadingScreenManager->GetDebugReasonForShowingOrHidingLoadingScreen()));
}
