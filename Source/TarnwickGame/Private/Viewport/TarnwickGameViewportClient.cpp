#include "Viewport/TarnwickGameViewportClient.h"

#include "Camera/PlayerCameraManager.h"
#include "EnhancedInputSubsystems.h"
#include "EnhancedPlayerInput.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "TaskSystem/RZ_WorldRenderingTasks.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectIterator.h"

IMPLEMENT_CLASS(UTarnwickGameViewportClient)
    .Property("OwningGameInstance", &ThisClass::OwningGameInstance, CPF_Transient);

UTarnwickGameViewportClient::FSignificanceUpdate UTarnwickGameViewportClient::UpdateSignificance;

namespace
{
// Where the player looks from: the camera, else the view target, else the controller itself.
FTransform TarnwickViewPointOf(const APlayerController& Controller)
{
    if (const APlayerCameraManager* Camera = Controller.PlayerCameraManager.Get())
    {
        return FTransform(Camera->GetCameraRotation(), Camera->GetCameraLocation(), FVector(1.0, 1.0, 1.0));
    }
    const AActor* Viewer = Controller.GetViewTarget();
    if (!Viewer) Viewer = &Controller;
    return FTransform(Viewer->GetActorRotation(), Viewer->GetActorLocation(), FVector(1.0, 1.0, 1.0));
}
}

void UTarnwickGameViewportClient::Init(UGameInstance* InOwningGameInstance)
{
    OwningGameInstance = InOwningGameInstance;
}

UWorld* UTarnwickGameViewportClient::GetWorld() const
{
    return IsValid(OwningGameInstance) ? OwningGameInstance->GetWorld() : nullptr;
}

void UTarnwickGameViewportClient::Tick(float /*DeltaTime*/)
{
    UpdateSignificanceManager();
}

void UTarnwickGameViewportClient::UpdateSignificanceManager()
{
    UWorld* World = GetWorld();
    if (!IsValid(World)) return;
    if (!CachedPlayerController.IsValid())
    {
        APlayerController* First = OwningGameInstance->GetFirstLocalPlayerController(World);
        if (!First) return;
        CachedPlayerController = First;
    }
    if (!IsValid(CachedPlayerController.Get())) return;
    if (!UpdateSignificance) return;
    TArray<FTransform> ViewPoints;
    for (const APlayerController* Controller : World->GetPlayerControllers())
    {
        if (IsValid(Controller)) ViewPoints.Add(TarnwickViewPointOf(*Controller));
    }
    UpdateSignificance(*World, ViewPoints);
}

void UTarnwickGameViewportClient::LostFocus()
{
    UWorld* World = GetWorld();
    if (!IsValid(World) || World->IsTearingDown()) return;
    for (APlayerController* Controller : World->GetPlayerControllers())
    {
        if (IsValid(Controller)) FlushPressedKeys(*Controller);
    }
}

void UTarnwickGameViewportClient::FlushPressedKeys(APlayerController& Controller)
{
    const ULocalPlayer* Player = Controller.GetLocalPlayer();
    const UEnhancedInputLocalPlayerSubsystem* Input = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
    if (UEnhancedPlayerInput* PlayerInput = Input ? Input->GetPlayerInput() : nullptr) PlayerInput->ReleaseAllKeys();
}

UTarnwickGameViewportClient* UTarnwickGameViewportClient::FindFor(const UGameInstance& GameInstance)
{
    for (TObjectIterator<UTarnwickGameViewportClient> It; It; ++It)
    {
        if (It->OwningGameInstance.Get() == &GameInstance) return *It;
    }
    return nullptr;
}

void UTarnwickGameViewportClient::BindWorldRenderingFlag()
{
    RZ_WorldRendering::FindDisableWorldRenderingFlag = [](UGameInstance& GameInstance) -> bool* {
        UTarnwickGameViewportClient* Client = FindFor(GameInstance);
        return Client ? &Client->bDisableWorldRendering : nullptr;
    };
}

void UTarnwickGameViewportClient::UnbindWorldRenderingFlag()
{
    RZ_WorldRendering::FindDisableWorldRenderingFlag = nullptr;
}
