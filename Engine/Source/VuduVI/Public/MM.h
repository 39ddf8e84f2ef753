#pragma once

#include "CoreMinimal.h"
#include "Layout/Margin.h"
#include "Math/Color.h"
#include "Types/SlateEnums.h"
#include "UObject/Object.h"

class UButton;
class UMenuAnchor;
class UPanelWidget;
class USpacer;
class UTextBlock;
class UWidget;
class UMMWidget;

// The immediate-mode kit's calls, for the widget being drawn (UMMWidget::GetActive; outside a
// drawing pass every call does nothing and answers null, false or empty). Slot settings (padding,
// fill, alignment) apply to the next widget declared. Boxes, buttons and menu anchors stay open until
// End; a border or size box takes exactly one child and closes itself after it. Keys give a widget an
// identity that holds when other widgets before it come and go; without a key a widget is known by
// its place among its panel's children of its class. Scripts call them as MM::Text(...) and so on.
class UMM : public UObject
{
    DECLARE_CLASS(UMM, UObject)

public:
    UMM() = default;

    static UPanelWidget* BeginVerticalBox();
    static UPanelWidget* BeginHorizontalBox();
    // Children side by side, going on to a new line at the panel's width.
    static UPanelWidget* BeginWrapBox(const FString& Key);
    // A border filled with Color around the next widget.
    static UPanelWidget* BeginBorder(const FLinearColor& Color);
    // A rounded border: fill, corner radius, outline colour and width.
    static UPanelWidget* BeginRoundedBorder(const FLinearColor& Color, float CornerRadius, const FLinearColor& OutlineColor, float OutlineWidth);
    // A size box around the next widget; a negative width or height leaves that side to the child.
    static UPanelWidget* BeginSizeBox(float Width, float Height);
    static UButton* BeginButton(const FString& Key);
    static UMenuAnchor* BeginMenuAnchor(const FString& Key);
    // Closes the innermost open box, button or anchor.
    static void End();

    static void Padding(float Left, float Top, float Right, float Bottom);
    static void PaddingHV(float Horizontal, float Vertical);
    static void PaddingUniform(float Uniform);
    // The next widget takes Weight's share of what its box has left.
    static void Fill(float Weight);
    static void AutoSize();
    static void HAlign(EHorizontalAlignment Alignment);
    static void VAlign(EVerticalAlignment Alignment);

    // A text block of that size (the "Bold" face when bBold) and colour, wrapping at its slot's width
    // when bWrap.
    static UTextBlock* Text(const FString& Text, float FontSize, const FLinearColor& Color, bool bWrap, bool bBold);
    // A button showing Label (its identity from Key, else from Label); true when it was clicked since
    // the previous frame.
    static bool Button(const FString& Label, const FString& Key);
    static bool WasClicked(const UButton* Button);
    // A one-line field: shows Text, or what the user typed since the previous frame, which it answers.
    static FString EditableText(const FString& Key, const FString& Text);
    static USpacer* Spacer(float Width, float Height);
    // The tool tip of the widget declared last.
    static void ToolTip(const FString& Text);
    // A widget of any widget class; an immediate-mode widget placed so draws its own declarations
    // inside this one.
    static UWidget* AddWidget(UClass* WidgetClass, const FString& Key);
    // The stable number of a text key in the widget being drawn (0 outside a drawing pass).
    static int32 KeyIdentity(const FString& Key);
    static UMMWidget* GetCurrentWidget();
};
