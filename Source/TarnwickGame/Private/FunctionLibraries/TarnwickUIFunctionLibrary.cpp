#include "FunctionLibraries/TarnwickUIFunctionLibrary.h"

#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "HUD/TarnwickGameUIManagerSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickUIFunctionLibrary)
    .Function("GetPrimaryGameLayoutForLocalPlayer", &ThisClass::GetPrimaryGameLayoutForLocalPlayer, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"LocalPlayer"})
    .Function("GetPrimaryGameLayoutForPlayerController", &ThisClass::GetPrimaryGameLayoutForPlayerController,
              FUNC_BlueprintCallable | FUNC_BlueprintPure, {"PlayerController"})
    .Function("GetPrimaryGameLayoutForPrimaryPlayer", &ThisClass::GetPrimaryGameLayoutForPrimaryPlayer, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"WorldContextObject"});

UPrimaryGameLayout* UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(const ULocalPlayer* LocalPlayer)
{
    return UPrimaryGameLayout::GetPrimaryGameLayout(LocalPlayer);
}

UPrimaryGameLayout* UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPlayerController(const APlayerController* PlayerController)
{
    return UPrimaryGameLayout::GetPrimaryGameLayout(PlayerController);
}

UPrimaryGameLayout* UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject)
{
    return UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(WorldContextObject);
}
