#pragma once

// The toolbar's view selector and its menu of view presets. The selector shows the current preset
// (its glyph and label, "Customized" when the view names no preset); its menu lists every preset in
// menu order, marks the active one, and choosing one (the active one too) resets the view to its
// defaults and applies the preset.

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Model/RZ_WorldDebugEnums.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UObject/WeakObjectPtr.h"

class URZ_WorldDebugViewSelector : public URZ_WorldDebugMenuAnchor
{
    DECLARE_CLASS(URZ_WorldDebugViewSelector, URZ_WorldDebugMenuAnchor)

public:
    // Its menu is made by CreateMenu (bound by name).
    URZ_WorldDebugViewSelector();

    // The debugger's combo-button style, highlighted: a brighter rounded hover with an accent
    // outline, no resting padding and a pressed shift of one pixel, content padded 10 x 5, the menu
    // on the darkest rounded box with an accent outline.
    FComboButtonStyle GetComboButtonStyle() const override;

    // The menu widget: a view owned by the selector that draws the preset menu every frame (holding
    // the selector weakly).
    UWidget* CreateMenu();

    // 0 to 1: how far the hover highlight has come in.
    float HoverBlend = 0.0f;
};

// The toolbar's selector, 240 wide; DeltaSeconds moves its hover highlight.
URZ_WorldDebugViewSelector* DrawWorldDebugViewSelector(float DeltaSeconds);
// The menu's content; a chosen preset is applied to the preferences and the selector's menu closed
// (when the selector still exists).
void DrawWorldDebugViewPresetMenu(URZ_WorldDebugViewSelector* Selector);
// A layer's glyph in a 24 x 24 box, in Color.
void DrawWorldDebugLayerGlyph(ERZ_WorldDebugLayer Layer, const FLinearColor& Color);
