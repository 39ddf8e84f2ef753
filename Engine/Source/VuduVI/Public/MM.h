#pragma once

#include "CoreMinimal.h"
#include "Layout/Margin.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "Types/SlateEnums.h"
#include "Templates/Function.h"
#include "UObject/Object.h"

struct FMMDrawnRect;
class FMMComboRowContent;

class UButton;
class UComboBoxString;
class UMenuAnchor;
class UMMCheckBox;
class UMMListView;
class UMMScrollBox;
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
    // A rich tool tip for the widget declared last: Content declares the tip's widgets through the
    // kit each time it shows (Text stays its plain form in the record).
    static void ToolTipContent(const FString& Text, TFunction<void()> Content);

    // A check box; answers its state: what the user made it since the previous frame, else bChecked.
    static bool CheckBox(const FString& Key, bool bChecked);
    // A slider from Min to Max; answers where the user dragged it since the previous frame, else
    // Value (clamped to the range).
    static double Slider(const FString& Key, double Value, double Min, double Max);
    // The look of the slider declared last: its bar (normal and hovered), its thumb's colour and size,
    // and the bar's thickness.
    static void SliderLook(const FLinearColor& BarColor, const FLinearColor& HoveredBarColor, const FLinearColor& ThumbColor, FVector2D ThumbSize,
                           float BarThickness);
    // A drop-down of Options showing Selected; answers the option the user chose since the previous
    // frame, else Selected.
    static FString ComboBox(const FString& Key, const TArray<FString>& Options, const FString& Selected);
    // A drop-down widget of that class (a UComboBoxString or a subclass) that keeps its own options
    // and selection, known by Key; the user's choice selects the option and reaches the handler of
    // OnSelectionChanged after the layout is drawn.
    static UComboBoxString* AddComboBox(UClass* ComboClass, const FString& Key);
    // The look of the drop-down widget Combo declared in this pass (native code).
    static void ComboLook(const UWidget* Combo, const struct FMMComboLook& Look);
    // The handler of the drop-down declared last (native code).
    static void OnSelectionChanged(TFunction<void(const FString& Option, int32 Index)> Handler);
    // The row content of the drop-down declared last (native code): Content declares, through the
    // kit, what the row of an option (its text and place) shows, in the open list and in the
    // drop-down's button for the selected option, in place of the option's text.
    static void ComboRowContent(TFunction<void(const FString& Option, int32 Index)> Content);
    // The same for scripts: the bound function declares the row's content.
    static void BindComboRowContent(const FMMComboRowContent& Content);
    // A list of Items, one entry widget of EntryClass per item (entries implementing
    // IUserObjectListEntry are given their item; immediate-mode entries declare their own content).
    // A click on an entry selects its item and reaches the list's OnItemClicked after the layout is
    // drawn.
    static UMMListView* ListView(const FString& Key, const TArray<UObject*>& Items, UClass* EntryClass);
    // A widget of Width x Height whose look is drawn by Paint (native code) into the current ImGui
    // window at its place, each frame it is drawn.
    static UWidget* Paint(const FString& Key, float Width, float Height, TFunction<void(const FMMDrawnRect& Rect)> Paint);
    // How the text declared last handles more text than its room: 0 lets it run on, 1 clips it, 2 ends
    // it with an ellipsis; bPerCharacter lets wrapping break inside words.
    static void TextOverflow(uint8 Policy, bool bPerCharacter);
    // A widget of any widget class; an immediate-mode widget placed so draws its own declarations
    // inside this one.
    static UWidget* AddWidget(UClass* WidgetClass, const FString& Key);
    // The size a one-line text takes in the kit's font at that size (bold a pixel wider), as the
    // kit draws it; works outside a drawing pass.
    static FVector2D MeasureText(const FString& Text, float FontSize, bool bBold);
    // The stable number of a text key in the widget being drawn (0 outside a drawing pass).
    static int32 KeyIdentity(const FString& Key);
    static UMMWidget* GetCurrentWidget();

    // A region that shows its children one under the other and scrolls them when they are taller
    // than the room it has: the height of the size box around it (its height or largest height)
    // less what the panels between take. Open until End.
    static UMMScrollBox* BeginScrollBox(const FString& Key);
    // The largest height of the size box declared last: its child gets at most that much room (a
    // scroll box inside scrolls the rest; other content is cut off).
    static void MaxHeight(float Height);
    // The next widget and everything in it are drawn at this opacity (0 to 1), within what the
    // panels around it already fade.
    static void RenderOpacity(float Opacity);
};
