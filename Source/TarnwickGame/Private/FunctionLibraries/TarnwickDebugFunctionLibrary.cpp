/*
 * Shows debug text in the world, through each player's HUD, or on the screen, through the engine's
 * message list. The on-screen methods differ in their key: PrintKey reuses a slot, while
 * PrintMessage adds a new line and also writes to the log.
 */
#include "FunctionLibraries/TarnwickDebugFunctionLibrary.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "System/ScriptLibraryWorld.h"
#include "GameFramework/Actor.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

// Parameter names follow the order of the C++ signatures. PrintMessage is not listed, so this
// table doesn't expose it to scripts.
IMPLEMENT_CLASS(UTarnwickDebugFunctionLibrary)
    .Function("DrawTextInWorld", &ThisClass::DrawTextInWorld, FUNC_BlueprintCallable,
              {"TextHolder", "InLocation", "InTextToDisplay", "InColor", "Duration", "FontScale"})
    .Function("PrintKey", &ThisClass::PrintKey, FUNC_BlueprintCallable, {"Message", "Key", "Duration", "Color"});

void UTarnwickDebugFunctionLibrary::DrawTextInWorld(AActor* TextHolder, FVector InLocation, const FString& InTextToDisplay, FColor InColor,
                                                    float Duration, float FontScale)
{
    UWorld* World = ScriptLibraryWorldOf(TextHolder);
    // A dedicated server has no screen to draw on.
    if (!World || World->IsNetMode(NM_DedicatedServer)) return;
    for (APlayerController* Controller : World->GetPlayerControllers())
    {
        AHUD* HUD = IsValid(Controller) ? Controller->GetHUD() : nullptr;
        if (!IsValid(HUD) || !Controller->GetPlayer()) continue;
        // The location is passed as both start and end offset, so the text doesn't drift during
        // its duration.
        HUD->AddDebugText(InTextToDisplay, TextHolder, Duration, InLocation, InLocation, InColor, /*bSkipOverwriteCheck=*/true,
                          /*bAbsoluteLocation=*/true, /*bKeepAttachedToActor=*/true, FontScale, /*bDrawShadow=*/true);
    }
}

void UTarnwickDebugFunctionLibrary::PrintKey(const FString& Message, FName Key, float Duration, FColor Color)
{
    // A later message with the same key replaces the earlier one, which suits values printed every
    // frame.
    if (GEngine) GEngine->AddOnScreenDebugMessage(GetTypeHash(Key), Duration, Color, Message, true, FVector2D(1.0, 1.0));
}

void UTarnwickDebugFunctionLibrary::PrintMessage(const FString& Text, const FString& Context, float Duration, FColor Color)
{
    const FString Prefix = FString::Printf(TEXT("[%s] "), *Context);
    // The key of -1 means no slot, so messages pile up instead of replacing each other. PrintKey
    // can't produce it, since its hash has 32 bits.
    if (GEngine) GEngine->AddOnScreenDebugMessage(uint64(-1), Duration, Color, Prefix + Text, true, FVector2D(1.0, 1.0));
    // Runs without GEngine too, so the text reaches the log even if there is no screen.
    UE_LOG(LogTarnwick, Log, TEXT("%s%s"), *Prefix, *Text);
}
