/*
 * Extends the game viewport with a console choice, per-frame significance updates and input
 * handling on focus changes. Each tick passes the view points of the world's player controllers to
 * the significance manager; losing focus releases held keys, and regaining it reapplies the active
 * UI input configuration. The bind and unbind functions give the world-rendering tasks access to a
 * client's bDisableWorldRendering through a global hook.
 */
#include "Viewport/TarnwickGameViewportClient.h"

#include "CommonActivatableWidget.h"
#include "EnhancedInputSubsystems.h"
#include "EnhancedPlayerInput.h"
#include "Engine/Console.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Input/CommonUIActionRouterBase.h"
#include "SignificanceManager.h"
#include "TaskSystem/RZ_WorldRenderingTasks.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectIterator.h"

IMPLEMENT_CLASS(UTarnwickGameViewportClient);

TFunction<bool()> UTarnwickGameViewportClient::IsDeveloperConsoleEnabled;

void UTarnwickGameViewportClient::Init(UGameInstance* InGameInstance, UClass* ConsoleClass)
{
    // An unset function counts as no, and is tested first because an empty one must not be called.
    // The plain UConsole class is then used in place of ConsoleClass.
    const bool bDeveloperConsole = IsDeveloperConsoleEnabled && IsDeveloperConsoleEnabled();
    Super::Init(InGameInstance, bDeveloperConsole ? ConsoleClass : UConsole::StaticClass());
}

void UTarnwickGameViewportClient::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    UpdateSignificanceManager();
}

void UTarnwickGameViewportClient::UpdateSignificanceManager()
{
    UWorld* World = GetWorld();
    if (!IsValid(World)) return;
    // The reference is weak, so the lookup runs again once the controller is gone. Until a first
    // local controller exists, no update takes place.
    if (!CachedPlayerController.IsValid())
    {
        UGameInstance* Instance = GetGameInstance();
        APlayerController* First = Instance ? Instance->GetFirstLocalPlayerController(World) : nullptr;
        if (!First) return;
        CachedPlayerController = First;
    }
    if (!IsValid(CachedPlayerController.Get())) return;
    USignificanceManager* Significance = USignificanceManager::Get(World);
    if (!Significance) return;
    TArray<FTransform> ViewPoints;
    for (const APlayerController* Controller : World->GetPlayerControllers())
    {
        if (!IsValid(Controller)) continue;
        FVector Location;
        FRotator Rotation;
        Controller->GetPlayerViewPoint(Location, Rotation);
        ViewPoints.Add(FTransform(Rotation, Location, FVector(1.0, 1.0, 1.0)));
    }
    Significance->Update(ViewPoints);
}

void UTarnwickGameViewportClient::LostFocus()
{
    Super::LostFocus();
    UWorld* World = GetWorld();
    if (!IsValid(World) || World->IsTearingDown()) return;
    for (APlayerController* Controller : World->GetPlayerControllers())
    {
        if (IsValid(Controller)) FlushPressedKeys(*Controller);
    }
}

void UTarnwickGameViewportClient::ReceivedFocus()
{
    Super::ReceivedFocus();
    UWorld* World = GetWorld();
    if (!IsValid(World) || World->IsTearingDown()) return;
    for (APlayerController* Controller : World->GetPlayerControllers())
    {
        const ULocalPlayer* Player = IsValid(Controller) ? Controller->GetLocalPlayer() : nullptr;
        if (UCommonUIActionRouterBase* Router = UCommonUIActionRouterBase::Get(Player)) Router->ReapplyActiveUIInputConfig();
    }
}

void UTarnwickGameViewportClient::FlushPressedKeys(APlayerController& Controller)
{
    const ULocalPlayer* Player = Controller.GetLocalPlayer();
    const UEnhancedInputLocalPlayerSubsystem* Input = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
    // A key let go while the window has no focus sends no release here, so without this it would
    // stay pressed.
    if (UEnhancedPlayerInput* PlayerInput = Input ? Input->GetPlayerInput() : nullptr) PlayerInput->ReleaseAllKeys();
}

UTarnwickGameViewportClient* UTarnwickGameViewportClient::FindFor(const UGameInstance& GameInstance)
{
    if (UTarnwickGameViewportClient* Client = Cast<UTarnwickGameViewportClient>(GameInstance.GetGameViewportClient()); IsValid(Client))
    {
        return Client;
    }
    // Covers a client that exists but is not, or not yet, the one its game instance returns.
    for (TObjectIterator<UTarnwickGameViewportClient> It; It; ++It)
    {
        if (It->GetGameInstance() == &GameInstance) return *It;
    }
    return nullptr;
}

void UTarnwickGameViewportClient::BindWorldRenderingFlag()
{
    // Hands out a pointer into the client itself, valid only while that client lives, so look it
    // up for each use. Null means the instance has no such client.
    RZ_WorldRendering::FindDisableWorldRenderingFlag = [](UGameInstance& GameInstance) -> bool* {
        UTarnwickGameViewportClient* Client = FindFor(GameInstance);
        return Client ? &Client->bDisableWorldRendering : nullptr;
    };
}

void UTarnwickGameViewportClient::UnbindWorldRenderingFlag()
{
    RZ_WorldRendering::FindDisableWorldRenderingFlag = nullptr;
}
