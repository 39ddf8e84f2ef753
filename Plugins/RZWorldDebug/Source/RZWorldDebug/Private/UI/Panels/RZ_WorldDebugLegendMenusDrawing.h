#pragma once

// The small drawing steps the legend and the two menus share beside the panel building blocks: the
// pointer test against where a widget was drawn in the last frame, the path of widgets under the
// pointer, the glyph widget, the labelled check box, and a slider row that edits only when moved.

#include "Components/PanelWidget.h"
#include "Components/TextBlock.h"
#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "ImGuiIntegration.h"
#include "MM.h"
#include "MMWidget.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"

#include <imgui.h>

namespace RZWorldDebugLegendMenus
{
inline const FLinearColor& Accent = FRZ_WorldDebugPalette::Accent;
inline const FLinearColor& Muted = FRZ_WorldDebugPalette::Muted;
inline const FLinearColor& Idle = FRZ_WorldDebugPalette::Text;
inline const FLinearColor Clear(0.0f, 0.0f, 0.0f, 0.0f);
inline const FLinearColor& RowBackground = FRZ_WorldDebugPalette::PopupFill;
inline const FLinearColor& MenuBackground = FRZ_WorldDebugPalette::DarkFill;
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

// A 24 x 24 glyph widget known by Key, with a tool tip of the title and the body.
inline UWidget* DrawGlyph(const FString& Key, const FRZ_WorldDebugGlyphSettings& Settings, const FString& Title, const FString& Body)
{
    URZ_WorldDebugGlyph* Glyph = Cast<URZ_WorldDebugGlyph>(UMM::AddWidget(URZ_WorldDebugGlyph::StaticClass(), Key));
    if (!Glyph) return nullptr;
    Glyph->Kind = Settings.Kind;
    Glyph->Color = Settings.Color;
    Glyph->SecondColor = Settings.SecondColor;
    Glyph->Layer = Settings.Layer;
    Glyph->NetKind = Settings.NetKind;
    Glyph->Trigger = Settings.Trigger;
    Glyph->Text = Settings.Text;
    if (!Title.IsEmpty() || !Body.IsEmpty()) SetWorldDebugTooltip(Glyph, Title, Body);
    return Glyph;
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

// The slider row of the building blocks, taking the slider's value only when the user moved it: a
// value outside the range (an older settings file, a preset) stays as it is until then.
inline void SliderRow(const FString& Label, double& Value, double Min, double Max)
{
    double Shown = Value;
    DrawWorldDebugSliderRow(Label, Shown, Min, Max);
    if (Shown != FMath::Clamp(Value, Min, Max)) Value = Shown;
}
}
