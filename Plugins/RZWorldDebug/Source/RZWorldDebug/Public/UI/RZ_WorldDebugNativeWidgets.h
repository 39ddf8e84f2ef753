#pragma once

// The bridge between the debugger's immediate-mode widgets and the windowing layer, and the few
// native widgets the debugger needs for custom painting or raw mouse input. Every native widget is
// a pair: a UMG widget that immediate-mode code creates and sets fields on each frame, and the
// Slate widget it builds (RebuildWidget), which keeps a weak pointer to its owner and reads the
// owner's fields when it paints or handles input, so a changed field shows at the next paint.
// Game thread only.

#include "Components/MenuAnchor.h"
#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Extensions/UserWidgetExtension.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "MMWidget.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"
#include "Styling/SlateTypes.h"
#include "Widgets/SToolTip.h"
#include "Widgets/SWidget.h"

// The base of every immediate-mode debugger widget (the window, its menus and panels, views).
class URZ_WorldDebugEmmsWidget : public UMMWidget
{
    DECLARE_CLASS(URZ_WorldDebugEmmsWidget, UMMWidget)

public:
    URZ_WorldDebugEmmsWidget() = default;

    // The kit's release, then the Slate resources of the widget's layout root and of its own Slate
    // widget (each once; the widget tree's root is left to the tree).
    void ReleaseSlateResources(bool bReleaseChildren) override;
};

// A view that runs one drawing callback as its immediate-mode content (a vertical box at its root).
// A view whose DrawCallback is empty draws nothing.
class URZ_WorldDebugEmmsView : public URZ_WorldDebugEmmsWidget
{
    DECLARE_CLASS(URZ_WorldDebugEmmsView, URZ_WorldDebugEmmsWidget)

public:
    URZ_WorldDebugEmmsView() = default;

    void DrawWidget_Implementation() override;

    TFunction<void()> DrawCallback;
};

// Per-widget storage the panel building blocks attach to immediate-mode widgets.
class URZ_WorldDebugEmmsExtension : public UUserWidgetExtension
{
    DECLARE_CLASS(URZ_WorldDebugEmmsExtension, UUserWidgetExtension)

public:
    URZ_WorldDebugEmmsExtension() = default;
};

// Shows an immediate-mode drawing callback inside any Slate layout (combo-box rows, tool tips). The
// host keeps its view in the root set from construction to destruction.
class SEmmsHost : public SCompoundWidget
{
public:
    explicit SEmmsHost(TFunction<void()> Content);
    ~SEmmsHost() override;
    SEmmsHost(const SEmmsHost&) = delete;
    SEmmsHost& operator=(const SEmmsHost&) = delete;

    // Makes a new view for Content (letting a previous one go) and shows it.
    void Construct(TFunction<void()> Content);
    URZ_WorldDebugEmmsView* GetView() const { return View; }

    // The view's last drawn size, else its estimate.
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    // A custom element that draws the view's frame where the host is (in the window's ImGui pass).
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const override;

private:
    URZ_WorldDebugEmmsView* View = nullptr;
};

// A tool tip whose content is an immediate-mode drawing callback, drawn only while the tool tip is
// open (into a box of WrapWidth). While its content is drawn the process-wide flag
// (IsDrawingWorldDebugTooltipContent) is raised, so the content attaches no nested tool tips.
class SEmmsTooltip : public SToolTip
{
public:
    SEmmsTooltip(TFunction<void()> InContentCallback, float InWrapWidth = 440.0f);

    bool IsEmpty() const override { return false; }
    // Makes the host that draws the content.
    void OnOpening() override;
    // Lets the host and its view go.
    void OnClosed() override;

    // The content's drawing: the flag raised, a size box of WrapWidth with a vertical box, the
    // callback, the boxes closed, the flag back as it was.
    void DrawContent() const;

    TFunction<void()> ContentCallback;
    float WrapWidth = 440.0f;

    // The shared border: a rounded box (0.012, 0.022, 0.035) with corner radius 4 and a 1-wide
    // outline (0.12, 0.27, 0.35).
    static const FSlateBrush& GetBorderBrush();
};

// Whether tool tip content is being drawn right now (the flag SEmmsTooltip raises).
bool IsDrawingWorldDebugTooltipContent();

// A new SEmmsTooltip of the callback and wrap width; callers attach it with SetToolTip.
TSharedPtr<SEmmsTooltip> MakeEmmsTooltip(TFunction<void()> ContentCallback, float WrapWidth);

// ---- The health icon

// A 14 x 14 icon of a health level: 0 Unchecked, 1 Healthy, 2 Warning, 3 Error, 4 Notice.
class URZ_WorldDebugHealthIcon : public UWidget
{
    DECLARE_CLASS(URZ_WorldDebugHealthIcon, UWidget)

public:
    URZ_WorldDebugHealthIcon() = default;

    TSharedRef<SWidget> RebuildWidget() override;

    uint8 Level = 0;
};

class SHealthIcon : public SLeafWidget
{
public:
    // Level is read through the attribute at every paint; unbound, the last value stays.
    explicit SHealthIcon(TFunction<uint8()> InLevelAttribute) : LevelAttribute(MoveTemp(InLevelAttribute)) {}

    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override { return FVector2D(14.0, 14.0); }
    // The level's shapes as anti-aliased 1.4-thick polylines in the level's tint, radius 6 around the
    // centre, all on the given layer.
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const override;

    uint8 GetLevel() const { return Level; }

private:
    TFunction<uint8()> LevelAttribute;
    mutable uint8 Level = 0;
};

// The polylines of a level's icon in units of the icon radius (y down), and its tint. A level
// outside 0..4 draws as 0.
TArray<TArray<FVector2D>> GetWorldDebugHealthIconShapes(uint8 Level);
FLinearColor GetWorldDebugHealthIconTint(uint8 Level);

// ---- The glyph widget

// A 24 x 24 glyph of a marker style's shape code and its inputs (kind 2 and the accent colour when
// new).
class URZ_WorldDebugGlyph : public UWidget
{
    DECLARE_CLASS(URZ_WorldDebugGlyph, UWidget)

public:
    URZ_WorldDebugGlyph() = default;

    TSharedRef<SWidget> RebuildWidget() override;
    FRZ_WorldDebugGlyphSettings GetSettings() const;

    uint8 Kind = 2;
    FLinearColor Color = FLinearColor(0.28f, 0.84f, 1.0f, 1.0f);
    FLinearColor SecondColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    ERZ_WorldDebugLayer Layer = ERZ_WorldDebugLayer::Streaming;
    ERZ_WorldDebugNetKind NetKind = ERZ_WorldDebugNetKind::Other;
    ERZ_WorldDebugPCGTrigger Trigger = ERZ_WorldDebugPCGTrigger::Unknown;
    FString Text;
};

class SRZ_WorldDebugGlyph : public SLeafWidget
{
public:
    explicit SRZ_WorldDebugGlyph(URZ_WorldDebugGlyph* InOwner) : Owner(InOwner) {}

    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override { return FVector2D(24.0, 24.0); }
    // The owner's glyph painted into its box (nothing once the owner is gone), as one custom element.
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const override;

private:
    TWeakObjectPtr<URZ_WorldDebugGlyph> Owner;
};

// ---- The panel resize handle

// A 7 x 24 handle on a side panel's edge: a left drag sets the panel's width in the preferences
// (bStats: the statistics panel; else bLegend: the legend; else the inspector), within
// [least, max(MaxWidth, least)], least 240 for the statistics panel and 140 for the others
// (RZWorldDebugStats::GetResizeMinWidth). The creator refreshes Width and MaxWidth every frame.
class URZ_WorldDebugResizeHandle : public UWidget
{
    DECLARE_CLASS(URZ_WorldDebugResizeHandle, UWidget)

public:
    URZ_WorldDebugResizeHandle() = default;

    // The handle with the left-right resize cursor, without a tick.
    TSharedRef<SWidget> RebuildWidget() override;

    bool bLegend = false;
    bool bStats = false;
    double Width = 0.0;
    double MaxWidth = 0.0;
};

class SRZ_WorldDebugResizeHandle : public SLeafWidget
{
public:
    explicit SRZ_WorldDebugResizeHandle(URZ_WorldDebugResizeHandle* InOwner) : Owner(InOwner) {}

    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override { return FVector2D(7.0, 24.0); }
    // A left press while the owner exists starts the drag with the capture.
    FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    // While dragging: the new width goes to the preferences at every move.
    FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    // A 2-wide bar at x 2, accent while hovered or dragged.
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const override;

    double GetPressX() const { return PressX; }
    double GetStartWidth() const { return StartWidth; }

private:
    TWeakObjectPtr<URZ_WorldDebugResizeHandle> Owner;
    double PressX = 0.0;
    double StartWidth = 0.0;
};

// The width a drag of Delta layout pixels gives a panel that was StartWidth wide: the inspector
// (on the right) widens when dragged left; the result lies within [140, max(MaxWidth, 140)].
double ComputeWorldDebugResizedWidth(double StartWidth, double Delta, double MaxWidth, bool bInspector, bool bStats = false);
// Stores the width of the panel the flags name into the preferences and notifies the change
// (not customised).
void ApplyWorldDebugPanelWidth(bool bLegend, bool bStats, double Width);

// ---- The combo-button menu anchor

class SBox;
class SComboButton;

// A menu anchor whose Slate widget is a combo button in the debugger's look: the button shows the
// anchor's content (through ContentBox), opens the menu the anchor's content handler makes, and is
// the Slate anchor the menu anchor's open, close and query operations act on.
class URZ_WorldDebugMenuAnchor : public UMenuAnchor
{
    DECLARE_CLASS(URZ_WorldDebugMenuAnchor, UMenuAnchor)

public:
    URZ_WorldDebugMenuAnchor() = default;

    // The combo-button style to build with: the debugger's (MakeWorldDebugComboButtonStyle).
    virtual FComboButtonStyle GetComboButtonStyle() const;
    // The style copied, a new ContentBox, the combo button around it bound weakly to this anchor's
    // menu handlers; the content slot's widget (the null widget without one) goes into the box.
    TSharedRef<SWidget> RebuildWidget() override;
    // The base's release, then ContentBox is let go.
    void ReleaseSlateResources(bool bReleaseChildren) override;

    // The menu's content comes from the reflected function of that name on Object (returning a
    // widget), held weakly: nothing opens once Object is gone or has no such function.
    void BindMenuContent(UObject* Object, FName FunctionName);

    // The combo button built last, null before the first rebuild.
    SComboButton* GetComboButton() const;

    FComboButtonStyle ComboButtonStyle;
    TSharedPtr<SBox> ContentBox;

protected:
    // The content slot's widget goes into ContentBox (the null widget when it leaves); nothing
    // before the first rebuild.
    void OnSlotAdded(UPanelSlot* InSlot) override;
    void OnSlotRemoved(UPanelSlot* InSlot) override;
};

// Opens a menu anchor of AnchorClass (URZ_WorldDebugMenuAnchor or a subclass) in the current panel,
// known by Key, with its Slate widget built; End closes it. Null outside a drawing pass or for
// another class.
URZ_WorldDebugMenuAnchor* BeginWorldDebugMenuAnchor(UClass* AnchorClass, const FString& Key);

// ---- Painter elements in a Slate list

// A painter's recorded elements, carried by a Slate custom element and replayed into the window's
// draw list with the geometry they were painted for.
class FRZ_WorldDebugSlateElement;
class FRZ_WorldDebugKeptReplay;
// Adds the painter's list as one custom element on Layer; returns the element's payload. With
// bKeepReplay (a paint that is drawn again as it was, from a cache) the payload keeps what its
// replay appended to the window's draw list and appends it again while it holds
// (FRZ_WorldDebugKeptReplay).
const FRZ_WorldDebugSlateElement& AddWorldDebugPainterElement(FSlateWindowElementList& OutDrawElements, int32 Layer,
                                                              const FRZ_WorldDebugGeometry& Geometry, FRZ_WorldDebugDrawList&& Elements,
                                                              bool bKeepReplay = false);
// The painter elements of every custom element of the list that carries them, in list order.
TArray<const FRZ_WorldDebugDrawList*> FindWorldDebugPainterElements(const FSlateWindowElementList& List);
// The kept replays of the same elements, in the same order (null for an element that keeps none).
TArray<const FRZ_WorldDebugKeptReplay*> FindWorldDebugKeptReplays(const FSlateWindowElementList& List);
// The painter's geometry for a Slate geometry: local size, absolute position and scale.
FRZ_WorldDebugGeometry ToWorldDebugGeometry(const FGeometry& Geometry);
