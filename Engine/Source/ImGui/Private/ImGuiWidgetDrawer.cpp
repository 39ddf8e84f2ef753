#include "ImGuiWidgetDrawer.h"

#include "ImGuiSlateRenderer.h"
#include "Widgets/SWidget.h"

#include "Blueprint/UserWidget.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ComboBoxString.h"
#include "Components/EditableText.h"
#include "Components/HorizontalBox.h"
#include "Components/RichTextBlock.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"

#include <cstring>
#include <vector>

namespace
{
ImVec4 ToImVec4(const FLinearColor& Color)
{
    return ImVec4(Color.R, Color.G, Color.B, Color.A);
}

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

void DrawRichText(const URichTextBlock& Block)
{
    bool bLineStarted = false;
    for (const URichTextBlock::FRun& Run : URichTextBlock::ParseRuns(Block.GetText().ToString()))
    {
        const FImGuiWidgetDrawer::FTextStyle Style = FImGuiWidgetDrawer::GetTextStyle(Run.Style);
        const std::string& Text = Run.Text.ToStdString();
        size_t Start = 0;
        while (Start <= Text.size())
        {
            const size_t Break = Text.find('\n', Start);
            const size_t End = Break == std::string::npos ? Text.size() : Break;
            if (End > Start)
            {
                if (bLineStarted) ImGui::SameLine(0.0f, 0.0f);
                ImGui::SetWindowFontScale(Style.Scale);
                ImGui::PushStyleColor(ImGuiCol_Text, Style.Color);
                ImGui::TextUnformatted(Text.data() + Start, Text.data() + End);
                ImGui::PopStyleColor();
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

struct FDrawPass
{
    std::vector<TWeakObjectPtr<UButton>> Clicked;

    void Draw(UWidget* Widget)
    {
        if (!Widget || !IsDrawn(*Widget)) return;
        ImGui::PushID(Widget);
        const bool bDisabled = !Widget->GetIsEnabled();
        if (bDisabled) ImGui::BeginDisabled();
        DrawWidget(*Widget);
        if (bDisabled) ImGui::EndDisabled();
        ImGui::PopID();
    }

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
            ImGui::TextUnformatted(*Shown, *Shown + Shown.Len());
        }
        else if (UComboBoxString* Combo = Cast<UComboBoxString>(&Widget))
        {
            ImGui::SetNextItemWidth(220.0f);
            const FString Preview = Combo->GetSelectedOption();
            if (ImGui::BeginCombo("##Options", *Preview))
            {
                for (int32 Index = 0; Index < Combo->GetOptionCount(); ++Index)
                {
                    const FString Option = Combo->GetOptionAtIndex(Index);
                    if (ImGui::Selectable(*Option, Index == Combo->GetSelectedIndex())) Combo->SetSelectedIndex(Index);
                }
                ImGui::EndCombo();
            }
        }
        else if (UEditableText* Field = Cast<UEditableText>(&Widget))
        {
            char Buffer[256];
            const FString Current = Field->GetText().ToString();
            std::strncpy(Buffer, *Current, sizeof(Buffer) - 1);
            Buffer[sizeof(Buffer) - 1] = '\0';
            ImGui::SetNextItemWidth(120.0f);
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
            for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index) Draw(Panel->GetChildAt(Index));
            ImGui::EndGroup();
        }
        else
        {
            // A widget of its own kind: its Slate widget at its desired size.
            const TSharedRef<SWidget> Native = Widget.TakeWidget();
            const FVector2D Desired = Native->GetDesiredSize();
            if (Desired.X > 0.0 && Desired.Y > 0.0) FImGuiSlateRenderer::DrawWidget("##Native", Native, ImVec2(static_cast<float>(Desired.X), static_cast<float>(Desired.Y)));
        }
    }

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
            if (ImGui::BeginTable("Columns", Row.GetChildrenCount(), ImGuiTableFlags_SizingStretchSame))
            {
                ImGui::TableNextRow();
                for (int32 Index = 0; Index < Row.GetChildrenCount(); ++Index)
                {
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
            if (!Child || !IsDrawn(*Child)) continue;
            if (!bFirst)
            {
                const float Next = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + EstimateWidth(Child);
                if (Next <= Right) ImGui::SameLine();
            }
            bFirst = false;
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
            return ImGui::CalcTextSize(*Caption, *Caption + Caption.Len()).x + Style.FramePadding.x * 2.0f;
        }
        if (const URichTextBlock* Rich = Cast<URichTextBlock>(Widget))
        {
            const FString Plain = Rich->GetPlainText();
            return ImGui::CalcTextSize(*Plain, *Plain + Plain.Len()).x;
        }
        if (Cast<UComboBoxString>(Widget)) return 220.0f;
        if (Cast<UEditableText>(Widget)) return 120.0f;
        if (const UPanelWidget* Panel = Cast<UPanelWidget>(Widget))
        {
            const bool bRow = Cast<UHorizontalBox>(Widget) != nullptr;
            float Width = 0.0f;
            for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index)
            {
                const float Child = EstimateWidth(Panel->GetChildAt(Index));
                Width = bRow ? Width + Child + Style.ItemSpacing.x : FMath::Max(Width, Child);
            }
            return Width;
        }
        return 0.0f;
    }
};
}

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

void FImGuiWidgetDrawer::Draw(UWidget* Widget)
{
    FDrawPass Pass;
    Pass.Draw(Widget);
    for (const TWeakObjectPtr<UButton>& Button : Pass.Clicked)
    {
        if (UButton* Live = Button.Get()) Live->HandleClicked();
    }
}
