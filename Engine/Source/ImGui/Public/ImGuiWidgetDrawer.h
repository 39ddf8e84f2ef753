#pragma once

#include "CoreMinimal.h"

#include <imgui.h>

class UWidget;

// Draws a tree of the widget layer into the ImGui window being built, and hands the user's input
// back to the widgets: a click on a button reaches UButton::HandleClicked (after the whole tree is
// drawn, so the tree does not change under the walk), a choice in a combo box selects its option, a
// field's typing sets its text. Vertical boxes stack their children; horizontal boxes put theirs side
// by side, or in columns sharing the width when a child's slot fills; user widgets draw their root;
// collapsed and hidden widgets are left out, disabled ones are drawn dimmed. Rich texts draw their
// styled runs (a style set maps run styles to colours and sizes). Game thread only.
class FImGuiWidgetDrawer
{
public:
    struct FTextStyle
    {
        ImU32 Color = IM_COL32(255, 255, 255, 255);
        float Scale = 1.0f;
    };

    // The style of a rich-text run by its tag ("" for untagged text: the default).
    static FTextStyle GetTextStyle(const FString& Style);
    // Draws the widget and its children; clicks are delivered before it returns.
    static void Draw(UWidget* Widget);
};
