#pragma once

// The small drawing steps the legend and the two menus share, through the immediate-mode kit: the
// pointer test against where a widget was drawn in the last frame, the path of widgets under the
// pointer, the glyph box, and the text lines, toggles and slider rows in the debugger's looks.

#include "Components/PanelWidget.h"
#include "Components/TextBlock.h"
#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "ImGuiIntegration.h"
#include "MM.h"
#include "MMWidget.h"
#include "Map/RZ_WorldDebugImGuiReplay.h"
#include "Map/RZ_WorldDebugPainter.h"

#include <imgui.h>

namespace RZWorldDebugLegendMenus
{
inline const FLinearColor Accent(0.28f, 0.84f, 1.0f, 1.0f);
inline const FLinearColor Muted(0.34f, 0.43f, 0.52f, 1.0f);
inline const FLinearColor Idle(0.75f, 0.83f, 0.9f, 1.0f);
inline const FLinearColor Clear(0.0f, 0.0f, 0.0f, 0.0f);
inline const FLinearColor RowBackground(0.019f, 0.029f, 0.042f, 1.0f);
inline const FLinearColor MenuBackground(0.009f, 0.013f, 0.02f, 1.0f);
inline const FLinearColor MenuOutline(0.34f, 0.43f, 0.52f, 0.4f);
inline const FLinearColor HoveredRowOutline(0.28f, 0.84f, 1.0f, 0.5f);

// The pointer of the ImGui frame in progress, or none outside one.
inline TOptional<FVector2D> PointerPosition()
{
    if (!ImGui::GetCurrentContext() || !FImGuiIntegration::IsFrameInProgress()) return TOptional<FVector2D>();
    const ImVec2 Mouse = ImGui::GetIO().MousePos;
    return FVector2D(Mouse.x, Mouse.y);
}

inline bool Contains(const FMMDrawnRect& Rect, const FVector2D& Point)
{
    return Point.X >= Rect.Min.X && Point.X < Rect.Max.X && Point.Y >= Rect.Min.Y && Point.Y < Rect.Max.Y;
}

// The pointer rests where the widget was drawn in the last frame.
inline bool IsPointerOver(const UWidget* Widget)
{
    UMMWidget* Active = UMMWidget::GetActive();
    const TOptional<FVector2D> Pointer = PointerPosition();
    if (!Active || !Widget || !Pointer) return false;
    const TOptional<FMMDrawnRect> Rect = Active->GetDrawnRect(Widget);
    return Rect && Contains(*Rect, *Pointer);
}

// The widgets of the active drawing whose last drawn place holds the pointer, outermost first.
inline TArray<const FMMDeclaration*> PointerPath()
{
    TArray<const FMMDeclaration*> Path;
    UMMWidget* Active = UMMWidget::GetActive();
    const TOptional<FVector2D> Pointer = PointerPosition();
    if (!Active || !Pointer) return Path;
    for (const FMMDeclaration& Declaration : Active->GetDeclarations())
    {
        const TOptional<FMMDrawnRect> Rect = Declaration.Widget ? Active->GetDrawnRect(Declaration.Widget) : TOptional<FMMDrawnRect>();
        if (Rect && Contains(*Rect, *Pointer)) Path.Add(&Declaration);
    }
    return Path;
}

// A 24 x 24 glyph painted by the glyph painters, with a tool tip of the title and the body.
inline UWidget* DrawGlyph(const FString& Key, const FRZ_WorldDebugGlyphSettings& Settings, const FString& Title, const FString& Body)
{
    UWidget* Glyph = UMM::Paint(Key, 24.0f, 24.0f,
                                [Settings](const FMMDrawnRect& Rect)
                                {
                                    FRZ_WorldDebugDrawList Elements;
                                    FRZ_WorldDebugGeometry Geometry;
                                    Geometry.LocalSize = FVector2D(24.0, 24.0);
                                    Geometry.Offset = Rect.Min;
                                    FRZ_WorldDebugPainter Painter(Geometry, Elements);
                                    PaintWorldDebugGlyphKind(Painter, Settings);
                                    ReplayWorldDebugDrawList(*ImGui::GetWindowDrawList(), Elements, Geometry);
                                });
    if (!Title.IsEmpty() || !Body.IsEmpty()) UMM::ToolTip(Body.IsEmpty() ? Title : Title + TEXT("\n") + Body);
    return Glyph;
}

inline void SectionHeader(const FString& Title)
{
    UMM::Padding(0.0f, 12.0f, 0.0f, 5.0f);
    UMM::Text(Title.ToUpper(), 10.0f, Accent, false, false);
}

inline void MutedText(const FString& Text, const FString& Tooltip)
{
    UMM::Text(Text, 9.0f, Muted, true, false);
    if (!Tooltip.IsEmpty()) UMM::ToolTip(Tooltip);
}

inline UWidget* LabelRow(const FString& Text, float Size, const FLinearColor& Color, const FString& Tooltip)
{
    UWidget* Label = UMM::Text(Text, Size, Color, true, false);
    if (!Tooltip.IsEmpty()) UMM::ToolTip(Tooltip);
    return Label;
}

inline void InfoRow(const FString& Label, const FString& Value)
{
    UMM::Padding(0.0f, 1.0f, 0.0f, 1.0f);
    UMM::BeginHorizontalBox();
    UMM::Fill(0.4f);
    UMM::Padding(0.0f, 0.0f, 8.0f, 0.0f);
    UMM::Text(Label, 9.0f, Muted, true, false);
    UMM::Fill(0.6f);
    UMM::Text(Value, 9.0f, Idle, true, false);
    UMM::End();
}

// A check box bound to the bool, with its label; answers the row (for the pointer test).
inline UWidget* Toggle(bool& bValue, const FString& Label, const FString& Key, const FString& Tooltip)
{
    UPanelWidget* Row = UMM::BeginHorizontalBox();
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    bValue = UMM::CheckBox(Key, bValue);
    if (!Tooltip.IsEmpty()) UMM::ToolTip(Tooltip);
    UMM::Padding(6.0f, 0.0f, 0.0f, 0.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Fill(1.0f);
    UMM::Text(Label, 10.0f, Idle, true, false);
    if (!Tooltip.IsEmpty()) UMM::ToolTip(Tooltip);
    UMM::End();
    return Row;
}

// A bordered row: the label and the value as "%.2f" above a 24-high slider. The value changes only
// when the user moved the slider, and then stays within Min..Max.
inline void SliderRow(const FString& Label, double& Value, double Min, double Max)
{
    UMM::Padding(0.0f, 2.0f, 0.0f, 2.0f);
    UMM::BeginRoundedBorder(RowBackground, 4.0f, MenuOutline, 1.0f);
    UMM::PaddingHV(8.0f, 5.0f);
    UMM::BeginVerticalBox();
    UMM::BeginHorizontalBox();
    UMM::Fill(1.0f);
    UMM::Text(Label, 10.0f, Idle, true, false);
    UMM::Text(FString::Printf("%.2f", Value), 10.0f, Accent, false, false);
    UMM::End();
    UMM::BeginSizeBox(-1.0f, 24.0f);
    const double Given = FMath::Clamp(Value, Min, Max);
    const double Shown = UMM::Slider(TEXT("slider:") + Label, Value, Min, Max);
    UMM::End();
    if (Shown != Given) Value = Shown;
}
}
