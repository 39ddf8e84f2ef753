#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Vector.h"
#include "UObject/Object.h"

class AActor;

// Debug output for scripts and native code: texts in the world on every player's HUD, keyed
// on-screen messages and context-prefixed messages.
class UTarnwickDebugFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickDebugFunctionLibrary, UObject)

public:
    UTarnwickDebugFunctionLibrary() = default;

    // Shows the text at InLocation, attached to TextHolder, on the HUD of every player of the
    // holder's world; nothing without a holder or world, or on a dedicated server.
    static void DrawTextInWorld(AActor* TextHolder, FVector InLocation, const FString& InTextToDisplay, FColor InColor, float Duration,
                                float FontScale);
    // An on-screen message that replaces the previous one of the same Key.
    static void PrintKey(const FString& Message, FName Key, float Duration, FColor Color);
    // "[Context] Text": on screen (never replacing another message) and in LogTarnwick.
    static void PrintMessage(const FString& Text, const FString& Context, float Duration = 2.0f, FColor Color = FColor::Cyan);
};
