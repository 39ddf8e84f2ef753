#pragma once

#include "CoreMinimal.h"
#include "DebugMenu/TarnwickDebugData.h"
#include "DebugMenu/TarnwickDebugMenu.h"
#include "UObject/Object.h"

// Builds the pages that debug-menu providers hand to the in-game debug menu, and registers providers
// with the game instance's debug-menu subsystem. Every added button gets the index it has in the
// page's button list and exactly one kind flag.
class UTarnwickDebugMenuFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickDebugMenuFunctionLibrary, UObject)

public:
    UTarnwickDebugMenuFunctionLibrary() = default;

    static FDebugButtonData& AddButtonAsVoid(FDebugData& InDebugData, const FText& ButtonName);
    static FDebugButtonData& AddButtonAsGameplayTag(FDebugData& InDebugData, const FText& InText, FGameplayTag InTagCategory);
    static FDebugButtonData& AddButtonAsFloat(FDebugData& InDebugData, const FText& InText);
    static FDebugButtonData& AddButtonAsInt(FDebugData& InDebugData, const FText& InText);
    static FDebugButtonData& AddButtonAsToggle(FDebugData& InDebugData, const FText& InText, bool StartValue);
    // Appends the paragraph to the last section; an untitled section is made first when there is none.
    static void AddParagraph(FDebugData& InDebugData, const FText& InParagraph);
    static void AddTitleWithParagraph(FDebugData& InDebugData, const FTitleWithParagraph& InTitleWithParagraph);
    static FTitleWithParagraph GetTitleWithParagraph(const FText& InOptionalTitleText);
    // The number without superfluous trailing zeros but with at least InMinFractionalUnits fractional
    // digits (0 to MaxFractionalUnits; counts outside are clamped).
    static FText SanitizeFloatToText(float InFloat, int32 InMinFractionalUnits);
    static constexpr int32 MaxFractionalUnits = 16;

    // Register and unregister a provider with the debug-menu subsystem of the context's game
    // instance; nothing happens without a valid context, world, game instance or subsystem.
    static void AddDebugContext(TScriptInterface<ITarnwickDebugMenu> DebugMenu, const UObject* WorldContextObject);
    static void RemoveDebugContext(TScriptInterface<ITarnwickDebugMenu> DebugMenu, const UObject* WorldContextObject);
};
