#pragma once

#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"

class UPrimaryGameLayout;
class UWidget;

// The root layouts of the game's players drawn with Dear ImGui in the window's frame, from what the
// widget stand-ins record: the displayed screen of each layer of the first local player's layout,
// bottom layer first, as a panel in the middle of the window. A screen's widget tree is drawn from
// its root: a text block as a centred line, a button as a button (labelled with the first text of
// its own tree) that clicks it, a panel's children in order and a nested user widget's tree; hidden
// and collapsed widgets are left out. A collapsed layout draws nothing. Game thread only.
class FTarnwickLayoutImGuiView
{
public:
    // The name of the ImGui window of the layer whose tag it is named after.
    static FString GetWindowName(const FString& LayerTag);

    // Draws the layout's displayed screens into the current ImGui frame; the number of screens
    // drawn (none without a frame in progress).
    static int32 DrawLayout(const UPrimaryGameLayout& Layout);
    // Draws one widget and what it holds at the cursor of the current ImGui window.
    static void DrawWidget(UWidget& Widget);

    // The layout of the first local player of each game world, every frame of the core ticker
    // once the engine loop has started (while a frame is in progress).
    static void Register();
    static void Unregister();

    // The screens' font: this TrueType file at ScreenFontSize pixels, ImGui's default font while it
    // is not loaded or cannot be read.
    static constexpr const TCHAR* ScreenFontFile = TEXT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    static constexpr float ScreenFontSize = 20.0f;
    // The width of a screen's panel, in pixels.
    static constexpr float ScreenWidth = 520.0f;

private:
    static FDelegateHandle EngineLoopInitHandle;
    static FTSTicker::FDelegateHandle TickerHandle;
};
