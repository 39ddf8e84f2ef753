#include "HUD/TarnwickGameUIManagerSubsystem.h"

#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UPrimaryGameLayout);
IMPLEMENT_CLASS(UTarnwickGameUIManagerSubsystem);

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    const UTarnwickGameUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UTarnwickGameUIManagerSubsystem>() : nullptr;
    return UIManager ? UIManager->GetRootLayout(GameInstance->GetFirstGamePlayer()) : nullptr;
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayout(const ULocalPlayer* LocalPlayer)
{
    UGameInstance* GameInstance = IsValid(LocalPlayer) ? LocalPlayer->GetGameInstance() : nullptr;
    const UTarnwickGameUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UTarnwickGameUIManagerSubsystem>() : nullptr;
    return UIManager ? UIManager->GetRootLayout(LocalPlayer) : nullptr;
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayout(const APlayerController* PlayerController)
{
    return IsValid(PlayerController) ? GetPrimaryGameLayout(PlayerController->GetLocalPlayer()) : nullptr;
}

void UTarnwickGameUIManagerSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    bInitialized = true;
}

void UTarnwickGameUIManagerSubsystem::Deinitialize()
{
    bInitialized = false;
    RootLayouts.Reset();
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

void UTarnwickGameUIManagerSubsystem::SetRootLayout(const ULocalPlayer* LocalPlayer, UPrimaryGameLayout* Layout)
{
    if (!LocalPlayer) return;
    if (Layout)
        RootLayouts.Add(TWeakObjectPtr<const ULocalPlayer>(LocalPlayer), Layout);
    else
        RootLayouts.Remove(TWeakObjectPtr<const ULocalPlayer>(LocalPlayer));
}

UPrimaryGameLayout* UTarnwickGameUIManagerSubsystem::GetRootLayout(const ULocalPlayer* LocalPlayer) const
{
    if (!LocalPlayer) return nullptr;
    const TObjectPtr<UPrimaryGameLayout>* Found = RootLayouts.Find(TWeakObjectPtr<const ULocalPlayer>(LocalPlayer));
    return Found ? Found->Get() : nullptr;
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

void UTarnwickGameUIManagerSubsystem::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UTarnwickGameUIManagerSubsystem* This = static_cast<UTarnwickGameUIManagerSubsystem*>(InThis);
    for (auto& Entry : This->RootLayouts) Collector.AddReferencedObject(Entry.Value, This);
    Super::AddReferencedObjects(InThis, Collector);
}
