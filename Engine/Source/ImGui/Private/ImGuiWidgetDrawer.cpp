/*
 * Draws a widget tree with immediate-mode ImGui calls and feeds the user's input back into the
 * widgets. A draw pass walks the tree from the root: Draw handles what is common to all kinds
 * (visibility, id, disabled state), and DrawWidget picks the drawing by type and calls Draw again
 * for children. Edits and selections reach their widget during the walk, while button clicks are
 * only collected and handled once the walk is over. Rows break into lines by an estimated width,
 * so the estimate has to follow the sizes used for drawing.
 */
#include "ImGuiWidgetDrawer.h"

#include "ImGuiSlateRenderer.h"
#include "Widgets/SWidget.h"

#include "Blueprint/UserWidget.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ComboBoxString.h"
#include "Components/EditableText.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/RichTextBlock.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
ImVec4 ToImVec4(const FLinearColor& Color)
{
    return ImVec4(Color.R, Color.G, Color.B, Color.A);
}

// Hidden widgets are treated like collapsed ones: neither takes up space in the layout.
bool IsDrawn(const UWidget& Widget)
{
    const ESlateVisibility Visibility = Widget.GetVisibility();
    return Visibility != ESlateVisibility::Collapsed && Visibility != ESlateVisibility::Hidden;
}

// The caption of a button: the text of its content.
FString CaptionOf(const UWidget* Content)
{
    if (const URichTextBlock* Rich = Cast<URichTextBlock>(Content)) return Rich->GetPlainText();
    if (const UTextBlock* Plain = Cast<UTextBlock>(Content)) return Plain->GetText().ToString();
    return FString();
}

// Draws runs of different styles as one flowing text. Each run is cut at its line breaks, and a
// piece joins the previous one only while the line is unbroken: the runs "A\nB" and "C" give A on
// the first line and BC on the second.
void DrawRichText(const URichTextBlock& Block)
{
    // Kept across runs, since a line may be made up of several of them.
    bool bLineStarted = false;
    for (const URichTextBlock::FRun& Run : URichTextBlock::ParseRuns(Block.GetText().ToString()))
    {
        const FImGuiWidgetDrawer::FTextStyle Style = FImGuiWidgetDrawer::GetTextStyle(Run.Style);
        const std::string& Text = Run.Text.ToStdString();
        size_t Start = 0;
        // The start may equal the length, for an empty run or one that ends in a line break;
        // nothing is drawn then and the loop ends at the missing break.
        while (Start <= Text.size())
        {
            const size_t Break = Text.find('\n', Start);
            const size_t End = Break == std::string::npos ? Text.size() : Break;
            if (End > Start)
            {
                // ImGui moves to a new line after each item; this goes back with no gap, so that
                // the pieces read as one line.
                if (bLineStarted) ImGui::SameLine(0.0f, 0.0f);
                ImGui::SetWindowFontScale(Style.Scale);
                ImGui::PushStyleColor(ImGuiCol_Text, Style.Color);
                ImGui::TextUnformatted(Text.data() + Start, Text.data() + End);
                ImGui::PopStyleColor();
                // The scale belongs to the whole window, so it is put back before anything else is
                // drawn.
                ImGui::SetWindowFontScale(1.0f);
                bLineStarted = true;
            }
            if (Break == std::string::npos) break;
            // A new line: the next run starts below.
            bLineStarted = false;
            Start = Break + 1;
        }
    }
}

// One walk over a widget tree. It lives for a single FImGuiWidgetDrawer::Draw call and gathers the
// buttons clicked on the way.
struct FDrawPass
{
    // Weak, because the handler of one button may destroy another that is still waiting here.
    std::vector<TWeakObjectPtr<UButton>> Clicked;

    void Draw(UWidget* Widget)
    {
        if (!Widget || !IsDrawn(*Widget)) return;
        // The labels below are fixed or may repeat, such as "##Button" and "##Options"; the
        // widget's address in the id stack keeps two widgets of one kind apart and stays the same
        // from frame to frame.
        ImGui::PushID(Widget);
        const bool bDisabled = !Widget->GetIsEnabled();
        // Children are drawn inside this pair too, so disabling a panel disables its whole
        // content.
        if (bDisabled) ImGui::BeginDisabled();
        DrawWidget(*Widget);
        if (bDisabled) ImGui::EndDisabled();
        ImGui::PopID();
    }

    // The first matching type wins. Special kinds therefore stand before UPanelWidget: a
    // horizontal box that reached the panel branch would have its children stacked instead of set
    // side by side.
    void DrawWidget(UWidget& Widget)
    {
        if (UUserWidget* User = Cast<UUserWidget>(&Widget))
        {
            Draw(User->GetRootWidget());
        }
        else if (UButton* Button = Cast<UButton>(&Widget))
        {
            const FButtonStyle& Style = Button->GetStyle();
            ImGui::PushStyleColor(ImGuiCol_Button, ToImVec4(Style.Normal.TintColor));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ToImVec4(Style.Hovered.TintColor));
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, ToImVec4(Style.Pressed.TintColor));
            const FString Caption = CaptionOf(Button->GetContent());
            // ImGui needs a label that is not empty to form an id; what follows "##" is part of
            // the id but is not shown. The click is only noted here, as its handler could change
            // the tree being walked.
            if (ImGui::Button(Caption.IsEmpty() ? "##Button" : *Caption)) Clicked.push_back(Button);
            ImGui::PopStyleColor(3);
        }
        else if (const URichTextBlock* Rich = Cast<URichTextBlock>(&Widget))
        {
            DrawRichText(*Rich);
        }
        else if (const UTextBlock* Text = Cast<UTextBlock>(&Widget))
        {
            const FString Shown = Text->GetText().ToString();
            // Passed with its end and without formatting, so a percent sign in the text is shown
            // as it stands.
            ImGui::TextUnformatted(*Shown, *Shown + Shown.Len());
        }
        else if (UComboBoxString* Combo = Cast<UComboBoxString>(&Widget))
        {
            ImGui::SetNextItemWidth(220.0f);
            const FString Preview = Combo->GetSelectedOption();
            const bool bOpen = ImGui::BeginCombo("##Options", *Preview);
            // Told in both states, so the combo box also learns that its list has closed.
            Combo->NoteDrawnOpen(bOpen);
            if (bOpen)
            {
                for (int32 Index = 0; Index < Combo->GetOptionCount(); ++Index)
                {
                    const FString Option = Combo->GetOptionAtIndex(Index);
                    // Selectable returns true on the click, and only then is the selection
                    // changed.
                    if (ImGui::Selectable(*Option, Index == Combo->GetSelectedIndex())) Combo->SetSelectedIndex(Index);
                }
                ImGui::EndCombo();
            }
        }
        else if (UEditableTextBox* Box = Cast<UEditableTextBox>(&Widget))
        {
            DrawTextBox(*Box);
        }
        else if (UEditableText* Field = Cast<UEditableText>(&Widget))
        {
            char Buffer[256];
            const FString Current = Field->GetText().ToString();
            std::strncpy(Buffer, *Current, sizeof(Buffer) - 1);
            // strncpy writes no terminator when the text fills the 255 bytes it may copy.
            Buffer[sizeof(Buffer) - 1] = '\0';
            ImGui::SetNextItemWidth(120.0f);
            // InputText reports true only in frames where the user changed the buffer, so the
            // widget's text is not set again in every frame.
            if (ImGui::InputText("##Field", Buffer, sizeof(Buffer))) Field->SetText(FText::FromString(FString(Buffer)));
        }
        else if (UHorizontalBox* Row = Cast<UHorizontalBox>(&Widget))
        {
            DrawRow(*Row);
        }
        else if (UPanelWidget* Panel = Cast<UPanelWidget>(&Widget))
        {
            // Vertical boxes, borders and other panels: their children one below the other.
            ImGui::BeginGroup();
            // The group around the children makes the panel a single item, so a row can place its
            // next child beside the whole panel and not just beside its last line.
            for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index) Draw(Panel->GetChildAt(Index));
            ImGui::EndGroup();
        }
        else
        {
            // A widget of its own kind: its Slate widget at its desired size.
            const TSharedRef<SWidget> Native = Widget.TakeWidget();
            const FVector2D Desired = Native->GetDesiredSize();
            // A widget with no extent on either axis is skipped.
            if (Desired.X > 0.0 && Desired.Y > 0.0) FImGuiSlateRenderer::DrawWidget("##Native", Native, ImVec2(static_cast<float>(Desired.X), static_cast<float>(Desired.Y)));
        }
    }

    // A text box in its style: the background of its state (focused, hovered, at rest) behind the
    // field, the text in the style's colour and size, the hint in that colour at half strength
    // while the box holds no text; typing reaches the box. Clipped to the box.
    void DrawTextBox(UEditableTextBox& Box)
    {
        const FEditableTextBoxStyle& Style = Box.WidgetStyle;
        // Sized as the immediate-mode kit sizes its texts: the default font is 13 pixels high.
        const float Scale = Style.Font.Size > 0.0f ? Style.Font.Size / 13.0f : 1.0f;
        const FMargin& Padding = Style.Padding;
        // The same minimum of 40 is used in EstimateWidth; the two must change together, or rows
        // would break at the wrong place.
        const float Width = std::max(Box.MinimumDesiredWidth, 40.0f);
        const ImVec2 Min = ImGui::GetCursorScreenPos();
        // A font size of 26 gives a scale of 2, and with 4 pixels of padding above and below a
        // height of 26 + 4 + 4 = 34.
        const float Height = 13.0f * Scale + Padding.Top + Padding.Bottom;
        const ImVec2 Max(Min.x + Width, Min.y + Height);
        ImDrawList& DrawList = *ImGui::GetWindowDrawList();
        // The field goes on top; its background is drawn beneath once its state is known.
        DrawList.ChannelsSplit(2);
        // Channel 1 ends up above channel 0 after the merge, so the background can be added last
        // and still lie behind the text.
        DrawList.ChannelsSetCurrent(1);
        ImGui::PushClipRect(Min, Max, true);
        ImGui::SetCursorScreenPos(ImVec2(Min.x + Padding.Left, Min.y + Padding.Top));
        FLinearColor Hint = Style.ForegroundColor;
        Hint.A *= 0.5f;
        // ImGui's own frame is made transparent in its three states, since it would otherwise
        // cover the brush drawn in channel 0.
        ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
        ImGui::PushStyleColor(ImGuiCol_Text, ToImVec4(Style.ForegroundColor));
        // InputTextWithHint draws its hint in the disabled text colour.
        ImGui::PushStyleColor(ImGuiCol_TextDisabled, ToImVec4(Hint));
        // The cursor has already been moved by the style's padding; ImGui's own padding would add
        // to it.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
        ImGui::SetWindowFontScale(Scale);
        const std::string Current = TCHAR_TO_UTF8(*Box.GetText().ToString());
        const std::string HintText = TCHAR_TO_UTF8(*Box.GetHintText().ToString());
        // Leaves room to type, at least 8192 bytes or twice the present text: 100 bytes of text
        // get 8192, 5000 bytes get 10001. The zero fill also terminates the copied text.
        std::vector<char> Buffer(std::max<size_t>(8192, Current.size() * 2 + 1), '\0');
        std::copy(Current.begin(), Current.end(), Buffer.begin());
        ImGui::SetNextItemWidth(std::max(1.0f, Width - Padding.Left - Padding.Right));
        const bool bEdited = ImGui::InputTextWithHint("##TextBox", HintText.c_str(), Buffer.data(), Buffer.size());
        // Both questions concern the last item submitted, so they are asked before any other item
        // follows.
        const bool bFocused = ImGui::IsItemActive();
        const bool bHovered = ImGui::IsItemHovered();
        ImGui::SetWindowFontScale(1.0f);
        // The counts must match the pushes above: two style variables here and five colours on the
        // next line.
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(5);
        ImGui::PopClipRect();
        DrawList.ChannelsSetCurrent(0);
        // Focus wins over hovering, so a box being typed in keeps its look when the mouse passes
        // over it.
        const FSlateBrush& Brush = bFocused ? Style.BackgroundImageFocused : bHovered ? Style.BackgroundImageHovered : Style.BackgroundImageNormal;
        const float Rounding = Brush.DrawAs == ESlateBrushDrawType::RoundedBox ? Brush.OutlineSettings.CornerRadius : 0.0f;
        if (Brush.DrawAs != ESlateBrushDrawType::NoDrawType) DrawList.AddRectFilled(Min, Max, ImGui::GetColorU32(ToImVec4(Brush.TintColor)), Rounding);
        if (Brush.DrawAs == ESlateBrushDrawType::RoundedBox && Brush.OutlineSettings.Width > 0.0f)
        {
            DrawList.AddRect(Min, Max, ImGui::GetColorU32(ToImVec4(Brush.OutlineSettings.Color)), Rounding, 0, Brush.OutlineSettings.Width);
        }
        DrawList.ChannelsMerge();
        // The box's whole area is its item.
        ImGui::SetCursorScreenPos(Min);
        // Covers the full box, padding included: what follows is laid out below it, and DrawRow
        // can read its right edge as that of the last item.
        ImGui::Dummy(ImVec2(Width, Height));
        // Handed over last, when the style and brush, which are references into the box, are no
        // longer read; the handler may change the box.
        if (bEdited) Box.HandleUserText(FText::FromString(FString(UTF8_TO_TCHAR(Buffer.data()))));
    }

    // Lays out a row in one of two ways. If at least one child has a Fill slot, the children
    // become columns of a table; otherwise they flow from left to right and wrap.
    void DrawRow(UHorizontalBox& Row)
    {
        int32 Filling = 0;
        for (int32 Index = 0; Index < Row.GetChildrenCount(); ++Index)
        {
            const UWidget* Child = Row.GetChildAt(Index);
            const UHorizontalBoxSlot* Slot = Child ? Cast<UHorizontalBoxSlot>(Child->Slot.Get()) : nullptr;
            if (Slot && Slot->SizeRule == ESlateSizeRule::Fill) ++Filling;
        }
        if (Filling > 0 && Row.GetChildrenCount() > 0)
        {
            // All columns get the same width, those of children without a Fill slot as well: three
            // children in 300 pixels get about 100 each. EndTable may only be called when
            // BeginTable returned true.
            if (ImGui::BeginTable("Columns", Row.GetChildrenCount(), ImGuiTableFlags_SizingStretchSame))
            {
                ImGui::TableNextRow();
                for (int32 Index = 0; Index < Row.GetChildrenCount(); ++Index)
                {
                    // The column follows the child's index, so a hidden child leaves its column
                    // empty and the others keep their places.
                    ImGui::TableSetColumnIndex(Index);
                    Draw(Row.GetChildAt(Index));
                }
                ImGui::EndTable();
            }
            return;
        }
        // Side by side while they fit the width; a child that would not goes to the next line.
        const float Right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
        bool bFirst = true;
        for (int32 Index = 0; Index < Row.GetChildrenCount(); ++Index)
        {
            UWidget* Child = Row.GetChildAt(Index);
            // Skipped before bFirst is touched, so a hidden leading child does not count as the
            // start of the row.
            if (!Child || !IsDrawn(*Child)) continue;
            if (!bFirst)
            {
                // The last item is the group of the previous child. If it ends at 300, with a
                // spacing of 8 and an estimate of 100, the next child would reach 408; with the
                // right edge at 400 SameLine is not called and the child starts a new line.
                const float Next = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + EstimateWidth(Child);
                if (Next <= Right) ImGui::SameLine();
            }
            bFirst = false;
            // Grouped so that a child made of several items has one rectangle, which the next
            // round measures from.
            ImGui::BeginGroup();
            Draw(Child);
            ImGui::EndGroup();
        }
    }

    // About how wide a widget draws, to decide where a row breaks.
    static float EstimateWidth(const UWidget* Widget)
    {
        if (!Widget || !IsDrawn(*Widget)) return 0.0f;
        const ImGuiStyle& Style = ImGui::GetStyle();
        if (const UUserWidget* User = Cast<UUserWidget>(Widget)) return EstimateWidth(User->GetRootWidget());
        if (const UButton* Button = Cast<UButton>(Widget))
        {
            const FString Caption = CaptionOf(Button->GetContent());
            // The caption plus the frame padding on both sides: 60 pixels of text with a padding
            // of 4 give 68.
            return ImGui::CalcTextSize(*Caption, *Caption + Caption.Len()).x + Style.FramePadding.x * 2.0f;
        }
        if (const URichTextBlock* Rich = Cast<URichTextBlock>(Widget))
        {
            const FString Plain = Rich->GetPlainText();
            return ImGui::CalcTextSize(*Plain, *Plain + Plain.Len()).x;
        }
        // This width and the 120 below repeat the ones set in DrawWidget and must follow them.
        if (Cast<UComboBoxString>(Widget)) return 220.0f;
        if (Cast<UEditableText>(Widget)) return 120.0f;
        if (const UEditableTextBox* Box = Cast<UEditableTextBox>(Widget)) return std::max(Box->MinimumDesiredWidth, 40.0f);
        if (const UPanelWidget* Panel = Cast<UPanelWidget>(Widget))
        {
            const bool bRow = Cast<UHorizontalBox>(Widget) != nullptr;
            float Width = 0.0f;
            for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index)
            {
                const float Child = EstimateWidth(Panel->GetChildAt(Index));
                // A row adds up its children, with a spacing after each, the last included: two
                // children of 50 with a spacing of 8 give 116. Other panels stack, so the widest
                // child decides.
                Width = bRow ? Width + Child + Style.ItemSpacing.x : FMath::Max(Width, Child);
            }
            return Width;
        }
        return 0.0f;
    }
};
}

// Finds the colour and scale of a named rich text style. Case is ignored, and an unknown or empty
// name gives the default FTextStyle.
FImGuiWidgetDrawer::FTextStyle FImGuiWidgetDrawer::GetTextStyle(const FString& Style)
{
    struct FNamed
    {
        const TCHAR* Name;
        FTextStyle Style;
    };
    static const FNamed Styles[] = {
        {TEXT("Headline"), {IM_COL32(255, 214, 176, 255), 1.3f}},
        {TEXT("Title"), {IM_COL32(120, 200, 255, 255), 1.0f}},
        {TEXT("Paragraph"), {IM_COL32(220, 220, 220, 255), 1.0f}},
        {TEXT("PerformanceText"), {IM_COL32(150, 255, 150, 255), 1.0f}},
        {TEXT("BigButton"), {IM_COL32(255, 255, 255, 255), 1.15f}},
    };
    for (const FNamed& Named : Styles)
    {
        if (Style.Equals(Named.Name, ESearchCase::IgnoreCase)) return Named.Style;
    }
    return FTextStyle();
}

// Draws first and runs the click handlers afterwards, so a handler may close or rebuild the
// widgets without pulling the tree from under the walk.
void FImGuiWidgetDrawer::Draw(UWidget* Widget)
{
    FDrawPass Pass;
    Pass.Draw(Widget);
    for (const TWeakObjectPtr<UButton>& Button : Pass.Clicked)
    {
        // A button destroyed by an earlier handler yields null here and its click is dropped.
        if (UButton* Live = Button.Get()) Live->HandleClicked();
    }
}
