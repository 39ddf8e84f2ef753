#pragma once

// The toolbar's two drop-down menus: "Layers" switches layers on and off and spotlights the layer
// whose row the pointer rests on; "Canvas" holds every setting of how the map is drawn. The menus
// keep no state: each frame reads and writes the live view state (the preferences object) and the
// session, and a change goes through the view state's change notification, which saves it and,
// for a hand-made change, makes the current view the custom one. Game thread only.

#include "Containers/Array.h"
#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "Model/RZ_WorldDebugEnums.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UObject/ObjectPtr.h"

#include <optional>

class URZ_WorldDebugPreferences;
class URZ_WorldDebugSession;
class URZ_WorldDebugViewState;
class URZ_WorldDebugWindow;
struct FRZ_WorldDebugFrame;

// "Spatial streaming grid" for "PCGStreamGrid" (case ignored), otherwise the grid's own name.
FString GetStreamingGridLabel(const FString& Grid);

// One row of the layers menu.
struct FRZ_WorldDebugLayerMenuRow
{
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Streaming;
    FString Label;
    // "layer:" and the layer's number.
    FString Id;
    bool bVisible = false;
    // The layer's colour, faint while the layer is hidden.
    FLinearColor GlyphColor;
    // The row was hovered in the previous frame: its outline shows.
    bool bOutlined = false;
};

// The 19 rows in layer order; Previous is the layer spotlighted in the previous frame.
TArray<FRZ_WorldDebugLayerMenuRow> BuildWorldDebugLayerMenuRows(const URZ_WorldDebugViewState& View, std::optional<ERZ_WorldDebugLayer> Previous);
// The start of a layers-menu frame: answers the spotlighted layer and ends the spotlight (a hovered
// row sets it again in the same frame).
std::optional<ERZ_WorldDebugLayer> BeginWorldDebugLayersMenuFrame(URZ_WorldDebugSession& Session);
// Shows or hides one layer; true when that changed the visible layers.
bool SetWorldDebugLayerVisible(URZ_WorldDebugViewState& View, ERZ_WorldDebugLayer Layer, bool bVisible);

// The grid chooser: an empty name first ("All spatial grids"), the frame's distinct grids in frame
// order, then the view's grid when no observation carries it.
struct FRZ_WorldDebugGridChoices
{
    TArray<FString> Names;
    TArray<FString> Labels;
    // The position of the view's grid.
    int32 Current = 0;
};
FRZ_WorldDebugGridChoices BuildWorldDebugGridChoices(const FRZ_WorldDebugFrame& Frame, const URZ_WorldDebugViewState& View);
// Takes the chosen label: the view's grid becomes the name at its first position; true when changed.
bool ApplyWorldDebugGridChoice(URZ_WorldDebugViewState& View, const FRZ_WorldDebugGridChoices& Choices, const FString& ChosenLabel);

// The PCG profile chooser: "All PCG graphs / grids", then the frame's distinct profiles.
struct FRZ_WorldDebugProfileChoices
{
    TArray<FString> Items;
    // The view's profile, or the first item while it is empty (shown even when no item is it).
    FString Current;
};
FRZ_WorldDebugProfileChoices BuildWorldDebugProfileChoices(const FRZ_WorldDebugFrame& Frame, const URZ_WorldDebugViewState& View);
bool ApplyWorldDebugProfileChoice(URZ_WorldDebugViewState& View, const FRZ_WorldDebugProfileChoices& Choices, const FString& Chosen);

// "Authored world": the world's side in km, "%.2f x %.2f km".
FString FormatWorldDebugAuthoredWorld(double WorldSize);
// The scale that fits the world into the map: WorldSize / max(min(width, height) - 60, 1), clamped
// to 1..20000 (cm per pixel).
double ComputeWorldDebugFitWorldScale(double WorldSize, const FVector2D& ViewSize);
// Centres the session's view on the world's origin at the fitting scale.
void FitWorldDebugWorld(URZ_WorldDebugSession& Session, double WorldSize, const FVector2D& ViewSize);

// The settings rows of the canvas menu, in order.
enum class ERZ_WorldDebugCanvasRowKind : uint8
{
    Section,
    Toggle,
    Slider,
    // A muted line of text.
    Note,
    // The grid chooser.
    GridChooser,
    // "Authored world" with "Fit world", while the frame knows the world's size.
    WorldSize,
    // "Map material" and the session's background map status.
    MapMaterial,
    // The PCG profile chooser.
    ProfileChooser,
};

struct FRZ_WorldDebugCanvasRow
{
    ERZ_WorldDebugCanvasRowKind Kind = ERZ_WorldDebugCanvasRowKind::Section;
    FString Label;
    // Toggles: "preference." and the property's name.
    FString Id;
    FString Tooltip;
    bool URZ_WorldDebugPreferences::* Flag = nullptr;
    double URZ_WorldDebugPreferences::* Value = nullptr;
    double Min = 0.0;
    double Max = 1.0;
    // A change is announced at once as not customising the view, and does not count as the menu's
    // change ("Inspector panel").
    bool bNotifyAtOnce = false;
};
const TArray<FRZ_WorldDebugCanvasRow>& GetWorldDebugCanvasMenuRows();

// A slider's value after an edit: within the row's range.
double ClampWorldDebugCanvasValue(const FRZ_WorldDebugCanvasRow& Row, double Value);


// The content of both menus, drawn inside an immediate-mode pass each frame the menu is open:
// MenuKind 0 the canvas menu, 1 the layers menu. MapSize is the map's size in pixels (the session's
// view size), which "Fit world" fits the world into. After any hand-made change the view state is
// notified as customised; "Inspector panel" notifies at once, not customised.
void DrawWorldDebugWindowMenu(URZ_WorldDebugSession& Session, uint8 MenuKind, const FVector2D& MapSize);
// What closing a menu does: a layer spotlight ends at once.
void EndWorldDebugMenuSpotlight(URZ_WorldDebugSession* Session);

// One of the toolbar's drop-down menus, made by the window each time its anchor opens: the canvas
// menu (MenuKind 0), the layers menu (MenuKind 1) or, with bQuickSelect, the Quick-Select menu. It
// draws the menu of its window's session every frame it is open; without a window (or with one
// marked as garbage) it is empty.
class URZ_WorldDebugMenu : public URZ_WorldDebugEmmsWidget
{
    DECLARE_CLASS(URZ_WorldDebugMenu, URZ_WorldDebugEmmsWidget)

public:
    URZ_WorldDebugMenu() = default;

    void DrawWidget_Implementation() override { Draw(); }
    // The canvas or layers menu (DrawWorldDebugWindowMenu), or the Quick-Select menu 600 wide.
    void Draw();
    // Closing any menu ends the layer spotlight at once.
    void NativeDestruct() override;

    TObjectPtr<URZ_WorldDebugWindow> Window;
    uint8 MenuKind = 0;
    bool bQuickSelect = false;
};
