#include "DebugMenu/RZ_DebugTextInWorldSubsystem.h"

#include "Engine/World.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_DebugTextInWorldSubsystem)
    .Function("AddDebugTextInLocation", &ThisClass::AddDebugTextInLocation, FUNC_BlueprintCallable,
              {"InPlayerController", "TextHolder", "Location", "TextToDisplay", "TextColor"})
    .Function("AddDebugTextOnTopOfActor", &ThisClass::AddDebugTextOnTopOfActor, FUNC_BlueprintCallable,
              {"InPlayerController", "TextHolder", "TextToDisplay", "TextColor"});

URZ_DebugTextInWorldSubsystem* URZ_DebugTextInWorldSubsystem::Get(const UWorld* World)
{
    return World ? World->GetSubsystem<URZ_DebugTextInWorldSubsystem>() : nullptr;
}

void URZ_DebugTextInWorldSubsystem::AddDebugTextInLocation(APlayerController* InPlayerController, AActor* TextHolder, const FVector& Location,
                                                           const FString& TextToDisplay, FColor TextColor)
{
    AHUD* HUD = IsValid(InPlayerController) ? InPlayerController->GetHUD() : nullptr;
    if (!IsValid(HUD) || !IsValid(TextHolder)) return;
    HUD->AddDebugText(TextToDisplay, TextHolder, /*Duration=*/0.0f, Location, Location, TextColor, /*bSkipOverwriteCheck=*/false,
                      /*bAbsoluteLocation=*/true, /*bKeepAttachedToActor=*/false, /*FontScale=*/1.0f, /*bDrawShadow=*/true);
}

void URZ_DebugTextInWorldSubsystem::AddDebugTextOnTopOfActor(APlayerController* InPlayerController, AActor* TextHolder, const FString& TextToDisplay,
                                                             FColor TextColor)
{
    AHUD* HUD = IsValid(InPlayerController) ? InPlayerController->GetHUD() : nullptr;
    if (!IsValid(HUD) || !IsValid(TextHolder)) return;
    HUD->AddDebugText(TextToDisplay, TextHolder, /*Duration=*/0.0f, FVector::ZeroVector, FVector::ZeroVector, TextColor, /*bSkipOverwriteCheck=*/false,
                      /*bAbsoluteLocation=*/false, /*bKeepAttachedToActor=*/true, /*FontScale=*/1.0f, /*bDrawShadow=*/true);
}
