// The layers and canvas menus' drawing through the immediate-mode kit; their rows and edits are in
// RZ_WorldDebugMenus.cpp.

#include "Layers/RZ_WorldDebugViewState.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "RZ_WorldDebugLegendMenusDrawing.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugMenus.h"

namespace
{
namespace MenusDraw = RZWorldDebugLegendMenus;
using ECanvasRow = ERZ_WorldDebugCanvasRowKind;

void MenusPanel_StyleLastComboBox()
{
    UMMWidget* Active = UMMWidget::GetActive();
    const FMMDeclaration* Declared = Active ? Active->GetLastDeclaration() : nullptr;
    if (Declared) ApplyWorldDebugComboBoxStyle(Declared->Widget);
}

// The rows of the layers menu; true when a layer was shown or hidden.
bool MenusPanel_LayersBody(URZ_WorldDebugSession& Session, URZ_WorldDebugPreferences& Prefs)
{
    bool bChanged = false;
    // Set again below while a row is hovered: the spotlight lasts only while the pointer rests on a row.
    const std::optional<ERZ_WorldDebugLayer> Previous = BeginWorldDebugLayersMenuFrame(Session);
    for (const FRZ_WorldDebugLayerMenuRow& Row : BuildWorldDebugLayerMenuRows(Prefs, Previous))
    {
        UMM::Padding(0.0f, 3.0f, 0.0f, 3.0f);
        UMM::BeginRoundedBorder(MenusDraw::RowBackground, 3.0f, Row.bOutlined ? MenusDraw::HoveredRowOutline : MenusDraw::Clear, 1.0f);
        UMM::PaddingUniform(5.0f);
        UMM::BeginHorizontalBox();
        FRZ_WorldDebugGlyphSettings Settings;
        Settings.Layer = Row.Layer;
        Settings.Color = Row.GlyphColor;
        UMM::BeginSizeBox(24.0f, 24.0f);
        UWidget* Glyph = MenusDraw::DrawGlyph(TEXT("glyph:") + Row.Id, Settings, FString(), FString());
        UMM::Fill(1.0f);
        bool bVisible = Row.bVisible;
        UWidget* Toggle = MenusDraw::Toggle(bVisible, Row.Label, Row.Id, FString());
        UMM::End();
        if (MenusDraw::IsPointerOver(Toggle) || MenusDraw::IsPointerOver(Glyph)) Session.FocusedLayer = Row.Layer;
        if (bVisible != Row.bVisible && SetWorldDebugLayerVisible(Prefs, Row.Layer, bVisible)) bChanged = true;
    }
    return bChanged;
}

// The settings rows of the canvas menu; true when a setting changed that customises the view.
bool MenusPanel_CanvasBody(URZ_WorldDebugSession& Session, URZ_WorldDebugPreferences& Prefs, const FVector2D& MapSize)
{
    bool bChanged = false;
    const FRZ_WorldDebugFrame& Frame = Session.CurrentFrame;
    for (const FRZ_WorldDebugCanvasRow& Row : GetWorldDebugCanvasMenuRows())
    {
        switch (Row.Kind)
        {
        case ECanvasRow::Section:
            DrawWorldDebugSectionHeader(Row.Label);
            break;
        case ECanvasRow::Note:
            UMM::PaddingHV(0.0f, 3.0f);
            DrawWorldDebugLabelRow(Row.Label, 9.0f, MenusDraw::Muted);
            break;
        case ECanvasRow::Toggle:
        {
            bool& bValue = Prefs.*Row.Flag;
            const bool bBefore = bValue;
            MenusDraw::Toggle(bValue, Row.Label, Row.Id, Row.Tooltip);
            if (bValue == bBefore) break;
            if (Row.bNotifyAtOnce) Prefs.NotifyChanged(false);
            else bChanged = true;
            break;
        }
        case ECanvasRow::Slider:
        {
            double& Value = Prefs.*Row.Value;
            const double Before = Value;
            MenusDraw::SliderRow(Row.Label, Value, Row.Min, Row.Max);
            bChanged = bChanged || Value != Before;
            break;
        }
        case ECanvasRow::GridChooser:
        {
            const FRZ_WorldDebugGridChoices Choices = BuildWorldDebugGridChoices(Frame, Prefs);
            const FString Chosen = UMM::ComboBox(TEXT("canvas.grid"), Choices.Labels, Choices.Labels[Choices.Current]);
            MenusPanel_StyleLastComboBox();
            bChanged = ApplyWorldDebugGridChoice(Prefs, Choices, Chosen) || bChanged;
            break;
        }
        case ECanvasRow::WorldSize:
            if (Frame.WorldSize <= 0.0) break;
            DrawWorldDebugInfoRow(Row.Label, FormatWorldDebugAuthoredWorld(Frame.WorldSize));
            if (DrawWorldDebugButton(TEXT("Fit world"), FString(), TEXT("canvas.fit-world"), false, false)) FitWorldDebugWorld(Session, Frame.WorldSize, MapSize);
            break;
        case ECanvasRow::MapMaterial:
            // The session keeps no text about its background map yet; the row waits for it.
            break;
        case ECanvasRow::ProfileChooser:
        {
            const FRZ_WorldDebugProfileChoices Choices = BuildWorldDebugProfileChoices(Frame, Prefs);
            // A profile no observation carries stays the shown choice without being offered.
            const FString Chosen = UMM::ComboBox(TEXT("canvas.profile"), Choices.Items, Choices.Current);
            MenusPanel_StyleLastComboBox();
            bChanged = ApplyWorldDebugProfileChoice(Prefs, Choices, Chosen) || bChanged;
            break;
        }
        }
    }
    return bChanged;
}
}

void DrawWorldDebugWindowMenu(URZ_WorldDebugSession& Session, uint8 MenuKind, const FVector2D& MapSize)
{
    URZ_WorldDebugPreferences& Prefs = GetWorldDebugPreferences();
    const bool bLayers = MenuKind == 1;
    // The kit has no scroll box: the menu's own window scrolls what does not fit.
    UMM::BeginSizeBox(330.0f, bLayers ? 490.0f : 580.0f);
    UMM::BeginRoundedBorder(MenusDraw::MenuBackground, 4.0f, MenusDraw::MenuOutline, 1.0f);
    UMM::PaddingUniform(14.0f);
    UMM::BeginVerticalBox();
    DrawWorldDebugSectionHeader(bLayers ? TEXT("Visible layers") : TEXT("Canvas preferences"));
    DrawWorldDebugMutedText(bLayers ? TEXT("Hover a row to spotlight its observations.") : TEXT("Saved as your last view settings. Changes customize this view."));
    const bool bChanged = bLayers ? MenusPanel_LayersBody(Session, Prefs) : MenusPanel_CanvasBody(Session, Prefs, MapSize);
    UMM::End();
    if (bChanged) Prefs.NotifyChanged(true);
}

void EndWorldDebugMenuSpotlight(URZ_WorldDebugSession* Session)
{
    if (Session && Session->FocusedLayer) Session->FocusedLayer.reset();
}
