/*
 * Draws the button that names the current view preset and the menu that changes it.
 * DrawWorldDebugViewSelector declares the anchor and its button and eases the highlight held in
 * HoverBlend; a click toggles the menu, whose widget CreateMenu makes and
 * DrawWorldDebugViewPresetMenu fills. Both sides read the shared preferences, so a preset applied
 * in the menu shows on the button at its next draw. Widgets are declared anew on each pass: row,
 * column and scroll boxes, buttons and the anchor are closed with UMM::End, while size boxes and
 * borders take a single child and get no End.
 */
#include "UI/RZ_WorldDebugViewSelector.h"

#include "Components/Button.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "MM.h"
#include "MMWidget.h"
#include "Styling/SlateTypes.h"
#include "UObject/ReflectionBuilder.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>

#include <imgui.h>

IMPLEMENT_CLASS(URZ_WorldDebugViewSelector)
    .Function("CreateMenu", &ThisClass::CreateMenu, FUNC_None);

namespace
{
// These are references, so no palette colour is copied during static initialization and each use
// reads the palette itself.
const FLinearColor& ViewSelector_Accent = FRZ_WorldDebugPalette::Accent;
const FLinearColor& ViewSelector_Muted = FRZ_WorldDebugPalette::Muted;
const FLinearColor& ViewSelector_Text = FRZ_WorldDebugPalette::Text;
const FLinearColor& ViewSelector_Panel = FRZ_WorldDebugPalette::PopupFill;
const FLinearColor& ViewSelector_Darkest = FRZ_WorldDebugPalette::DarkFill;

FLinearColor ViewSelector_LayerColor(ERZ_WorldDebugLayer Layer)
{
    // A layer without a definition gets the muted colour, so callers need no null check of their
    // own.
    const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Layer);
    return Definition ? Definition->Color : ViewSelector_Muted;
}

FLinearColor ViewSelector_Lighter(const FLinearColor& Color, float Amount)
{
    // Adds the amount to each colour channel and keeps alpha, without clamping: 0.98 plus 0.05
    // gives 1.03.
    return FLinearColor(Color.R + Amount, Color.G + Amount, Color.B + Amount, Color.A);
}

// A list row's button: its normal background, a little lighter under the mouse and pressed.
void ViewSelector_StyleRow(UButton& Button, const FLinearColor& Normal)
{
    // Works on a copy and sets it only when something differs. The menu calls this for its rows on
    // each draw, while a row's background changes only when its selection does.
    FButtonStyle Style = Button.GetStyle();
    Style.Normal.TintColor = Normal;
    Style.Hovered.TintColor = ViewSelector_Lighter(Normal, 0.03f);
    Style.Pressed.TintColor = ViewSelector_Lighter(Normal, 0.05f);
    Style.Disabled.TintColor = Normal;
    if (!(Style == Button.GetStyle())) Button.SetStyle(Style);
}

// The label of the first preset the view matches (by Id or Label), else "Customized".
FString ViewSelector_CurrentLabel(const URZ_WorldDebugViewState& View)
{
    for (const FRZ_WorldDebugViewPreset& Preset : GetWorldDebugViewPresetRegistry().GetSorted())
    {
        if (MatchesCurrentViewPreset(View, Preset)) return Preset.Label;
    }
    return TEXT("Customized");
}
} // namespace

URZ_WorldDebugViewSelector::URZ_WorldDebugViewSelector()
{
    // The menu maker is bound by name, so this text must stay the same as the one registered with
    // IMPLEMENT_CLASS above.
    BindMenuContent(this, FName(TEXT("CreateMenu")));
}

FComboButtonStyle URZ_WorldDebugViewSelector::GetComboButtonStyle() const
{
    FComboButtonStyle Style = MakeWorldDebugComboButtonStyle();
    Style.ButtonStyle = MakeWorldDebugButtonStyle(true);
    Style.ButtonStyle.Hovered = FSlateRoundedBoxBrush(FLinearColor(0.045f, 0.14f, 0.19f, 1.0f), 4.0f, ViewSelector_Accent, 1.5f);
    Style.ButtonStyle.NormalPadding = FMargin(0.0f, 0.0f, 0.0f, 0.0f);
    // The two sides cancel out, 1 + -1 = 0, so a press moves the content one unit right and down
    // without changing the button's size.
    Style.ButtonStyle.PressedPadding = FMargin(1.0f, 1.0f, -1.0f, -1.0f);
    Style.ContentPadding = FMargin(10.0f, 5.0f, 10.0f, 5.0f);
    Style.MenuBorderBrush = FSlateRoundedBoxBrush(ViewSelector_Darkest, 4.0f, FLinearColor(0.28f, 0.84f, 1.0f, 0.65f), 1.0f);
    return Style;
}

UWidget* URZ_WorldDebugViewSelector::CreateMenu()
{
    URZ_WorldDebugEmmsView* Menu = NewObject<URZ_WorldDebugEmmsView>(this);
    // The callback holds the selector weakly and so does not keep it alive. Once the selector is
    // gone Get returns null, which the menu drawing accepts: it then only skips the Close.
    const TWeakObjectPtr<URZ_WorldDebugViewSelector> Weak(this);
    Menu->DrawCallback = [Weak] { DrawWorldDebugViewPresetMenu(Weak.Get()); };
    return Menu;
}

void DrawWorldDebugLayerGlyph(ERZ_WorldDebugLayer Layer, const FLinearColor& Color)
{
    UMM::BeginSizeBox(24.0f, 24.0f);
    URZ_WorldDebugGlyph* Glyph = Cast<URZ_WorldDebugGlyph>(UMM::AddWidget(URZ_WorldDebugGlyph::StaticClass(), TEXT("glyph")));
    if (!Glyph) return;
    if (Glyph->Layer != Layer) Glyph->Layer = Layer;
    if (!Glyph->Color.Equals(Color)) Glyph->Color = Color;
}

URZ_WorldDebugViewSelector* DrawWorldDebugViewSelector(float DeltaSeconds)
{
    UMMWidget* Active = UMMWidget::GetActive();
    // Without an active widget this leaves before the first Begin call, so no box is left open.
    if (!Active) return nullptr;
    const URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    const FRZ_WorldDebugViewPreset* Current = FindCurrentViewPreset(Preferences);
    const ERZ_WorldDebugLayer GlyphLayer = Current ? Current->IconLayer : ERZ_WorldDebugLayer::Streaming;
    const FLinearColor GlyphColor = Current ? ViewSelector_LayerColor(Current->IconLayer) : ViewSelector_Muted;

    UMM::BeginSizeBox(240.0f, -1.0f);
    URZ_WorldDebugViewSelector* Selector =
        Cast<URZ_WorldDebugViewSelector>(BeginWorldDebugMenuAnchor(URZ_WorldDebugViewSelector::StaticClass(), TEXT("view.selector")));
    if (!Selector) return nullptr;
    UMM::ToolTip(TEXT("Choose a view preset. Choosing it again restores its defaults."));

    // The hover highlight eases toward 1 while the selector is hovered or its menu open.
    bool bHovered = false;
    if (ImGui::GetCurrentContext())
    {
        if (const TOptional<FMMDrawnRect> Drawn = Active->GetDrawnRect(Selector))
        {
            const ImVec2 Mouse = ImGui::GetIO().MousePos;
            // The right and bottom edges are excluded, so a point where two rects touch belongs to
            // only one of them.
            bHovered = Mouse.x >= Drawn->Min.X && Mouse.x < Drawn->Max.X && Mouse.y >= Drawn->Min.Y && Mouse.y < Drawn->Max.Y;
        }
    }
    const bool bLit = bHovered || Selector->IsOpen();
    const float Target = bLit ? 1.0f : 0.0f;
    // The share of the remaining gap covered in this draw. At 0.016 s it is 14 * 0.016 = 0.224; at
    // 0.1 s it would be 1.4 and is held at 1, so the blend cannot overshoot. A negative time
    // counts as 0.
    const float Step = std::min(1.0f, 14.0f * std::max(0.0f, DeltaSeconds));
    Selector->HoverBlend += (Target - Selector->HoverBlend) * Step;
    // Compares the squared distance: closer than 0.0001 the blend snaps to its target, which
    // easing by a fraction would only creep towards.
    if ((Target - Selector->HoverBlend) * (Target - Selector->HoverBlend) < 1e-8f) Selector->HoverBlend = Target;

    UButton* Button = UMM::BeginButton(TEXT("view.selector.button"));
    if (Button && UMM::WasClicked(Button)) Selector->ToggleOpen(true);
    UMM::BeginHorizontalBox();
    const float Lift = 0.25f * Selector->HoverBlend;
    // Moves each channel part of its way to white. At full highlight Lift is 0.25, so a channel of
    // 0.2 becomes 0.2 + 0.8 * 0.25 = 0.4 and one at 1 stays at 1.
    const FLinearColor Lit(GlyphColor.R + (1.0f - GlyphColor.R) * Lift, GlyphColor.G + (1.0f - GlyphColor.G) * Lift,
                           GlyphColor.B + (1.0f - GlyphColor.B) * Lift, GlyphColor.A);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    DrawWorldDebugLayerGlyph(GlyphLayer, Lit);
    UMM::Fill(1.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Text(ViewSelector_CurrentLabel(Preferences), 10.0f, bLit ? FLinearColor(1.0f, 1.0f, 1.0f, 1.0f) : ViewSelector_Text, false, false);
    UMM::TextOverflow(2, false);
    UMM::End();
    UMM::End();
    UMM::End();
    return Selector;
}

void DrawWorldDebugViewPresetMenu(URZ_WorldDebugViewSelector* Selector)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    UMM::BeginSizeBox(290.0f, -1.0f);
    UMM::MaxHeight(460.0f);
    UMM::BeginBorder(ViewSelector_Darkest);
    UMM::PaddingUniform(4.0f);
    UMM::BeginScrollBox(TEXT("view.presets"));
    UMM::BeginVerticalBox();

    UMM::Padding(0.0f, 12.0f, 0.0f, 5.0f);
    DrawWorldDebugLabelRow(FString(TEXT("View presets")).ToUpper(), 10.0f, ViewSelector_Accent, TEXT("View presets"), false, TEXT("View presets"));

    FString Chosen;
    for (const FRZ_WorldDebugViewPreset& Preset : GetWorldDebugViewPresetRegistry().GetSorted())
    {
        const FString Id = Preset.Id.ToString();
        // The stored view is compared with the Id without regard to case, so "Default" and
        // "default" would select the same row.
        const bool bSelected = Preferences.View.Equals(Id, ESearchCase::IgnoreCase);
        UMM::Padding(0.0f, 1.0f, 0.0f, 1.0f);
        UMM::HAlign(EHorizontalAlignment::HAlign_Fill);
        UButton* Row = UMM::BeginButton(TEXT("preset:") + Id);
        if (Row)
        {
            ViewSelector_StyleRow(*Row, bSelected ? ViewSelector_Panel : ViewSelector_Darkest);
            // Only noted here. Applying the preset inside the loop could change Preferences.View
            // while later rows are still compared with it, and two rows might then be drawn as
            // active.
            if (UMM::WasClicked(Row)) Chosen = Id;
        }
        UMM::PaddingHV(8.0f, 4.0f);
        UMM::BeginHorizontalBox();
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        DrawWorldDebugLayerGlyph(Preset.IconLayer, ViewSelector_LayerColor(Preset.IconLayer));
        UMM::Fill(1.0f);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::Text(Preset.Label, 10.0f, ViewSelector_Text, false, false);
        UMM::TextOverflow(2, false);
        if (bSelected)
        {
            UMM::Padding(8.0f, 0.0f, 0.0f, 0.0f);
            UMM::VAlign(EVerticalAlignment::VAlign_Center);
            UMM::Text(TEXT("Active"), 8.0f, ViewSelector_Accent, false, false);
            UMM::TextOverflow(2, false);
        }
        UMM::End();
        UMM::End();
    }
    UMM::End();
    UMM::End();

    // A click seen this frame: applied once the rows are declared.
    if (!Chosen.IsEmpty())
    {
        // There is no test for the preset already in use, so choosing it again applies it again.
        ApplyWorldDebugViewPreset(Preferences, Chosen);
        if (Selector) Selector->Close();
    }
}
