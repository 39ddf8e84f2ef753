#include "PrimaryGameLayout.h"

#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameUIManagerSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UPrimaryGameLayout);

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    const UGameUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UGameUIManagerSubsystem>() : nullptr;
    return UIManager ? UIManager->GetRootLayout(GameInstance->GetFirstGamePlayer()) : nullptr;
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayout(const ULocalPlayer* LocalPlayer)
{
    UGameInstance* GameInstance = IsValid(LocalPlayer) ? LocalPlayer->GetGameInstance() : nullptr;
    const UGameUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UGameUIManagerSubsystem>() : nullptr;
    return UIManager ? UIManager->GetRootLayout(LocalPlayer) : nullptr;
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayout(const APlayerController* PlayerController)
{
    return IsValid(PlayerController) ? GetPrimaryGameLayout(PlayerController->GetLocalPlayer()) : nullptr;
}
