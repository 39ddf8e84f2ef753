#pragma once

#include "Blueprint/UserWidget.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "Layout/Margin.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "Misc/Optional.h"
#include "Templates/Function.h"
#include "Types/SlateEnums.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ObjectPtr.h"

#include <string>

class UPanelWidget;
class UVerticalBox;
class UMMCallbackView;

// What scripts give a drop-down to draw its rows: a function of the option's text and its place,
// declaring the row's content through the kit (UMM::BindComboRowContent).
DECLARE_DYNAMIC_DELEGATE_TwoParams(FMMComboRowContent, const FString&, Option, int32, Index);

// Where a declared widget was drawn in the last frame, in screen coordinates.
struct FMMDrawnRect
{
    FVector2D Min = FVector2D::ZeroVector;
    FVector2D Max = FVector2D::ZeroVector;
    FVector2D GetSize() const { return Max - Min; }
    FVector2D GetCenter() const { return (Min + Max) * 0.5; }
};

// How a drop-down looks: its button (resting and hovered fill, content padding) and its open list
// (background and outline, the rows' fills resting, hovered and selected, their padding, and the
// text colours of rows and of the selected row).
struct FMMComboLook
{
    FLinearColor ButtonColor = FLinearColor(0.2f, 0.2f, 0.2f, 1.0f);
    FLinearColor HoveredButtonColor = FLinearColor(0.3f, 0.3f, 0.3f, 1.0f);
    FMargin ContentPadding = FMargin(4.0f, 2.0f);
    FLinearColor MenuColor = FLinearColor(0.1f, 0.1f, 0.1f, 1.0f);
    FLinearColor MenuOutlineColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    float MenuCornerRadius = 0.0f;
    FLinearColor RowColor = FLinearColor(0.1f, 0.1f, 0.1f, 1.0f);
    FLinearColor HoveredRowColor = FLinearColor(0.3f, 0.3f, 0.3f, 1.0f);
    FLinearColor SelectedRowColor = FLinearColor(0.2f, 0.3f, 0.5f, 1.0f);
    FMargin RowPadding = FMargin(4.0f, 2.0f);
    FLinearColor TextColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor SelectedTextColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    bool operator==(const FMMComboLook& Other) const = default;
};

// What one drawing pass declared, in declaration order: a panel, text, button or other widget with
// the slot settings given before it, and the widget that stands for it. The drawing code of a
// UMMWidget declares the same things every frame; the kit keeps the widgets alive between frames
// by identity, so a widget's state (a button's press, a field's typing) carries over.
enum class EMMDeclarationKind : uint8
{
    VerticalBox,
    HorizontalBox,
    WrapBox,
    Border,
    SizeBox,
    Button,
    MenuAnchor,
    Text,
    EditableText,
    Spacer,
    Widget,
    CheckBox,
    Slider,
    ComboBox,
    ListView,
    Paint,
    ScrollBox,
};

struct FMMDeclaration
{
    EMMDeclarationKind Kind = EMMDeclarationKind::Widget;
    // The panel it was declared in (an index into the same list), INDEX_NONE at the top.
    int32 Parent = INDEX_NONE;
    int32 Depth = 0;
    // The widget's identity: its panel's, then its class and either its key's number or its place
    // among its panel's unkeyed children of that class.
    FString Identity;
    UWidget* Widget = nullptr;

    // Slot settings.
    FMargin Padding;
    // Share of the panel's room left over (0: the widget's own size).
    float FillWeight = 0.0f;
    EHorizontalAlignment HAlign = EHorizontalAlignment::HAlign_Fill;
    EVerticalAlignment VAlign = EVerticalAlignment::VAlign_Fill;

    // Texts and editable texts.
    FString Text;
    float FontSize = 10.0f;
    FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    bool bWrap = false;
    bool bBold = false;
    // Borders.
    FLinearColor BrushColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float CornerRadius = 0.0f;
    FLinearColor OutlineColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    float OutlineWidth = 0.0f;
    // Size boxes (unset: the child's own size) and spacers.
    TOptional<float> WidthOverride;
    TOptional<float> HeightOverride;
    FVector2D Size = FVector2D::ZeroVector;

    // Texts: 0 runs on, 1 clips, 2 ends with an ellipsis; wrapping may break inside words.
    uint8 Overflow = 0;
    bool bWrapPerCharacter = false;

    FString ToolTip;
    // A rich tool tip: declares its content through the kit when it shows (GetToolTipView).
    TFunction<void()> ToolTipContent;
    // Buttons and list entries: a click reached it since the previous frame. Editable texts,
    // check boxes, sliders and drop-downs: the user changed it since then (Text, bChecked, Value and
    // SelectedIndex hold the result).
    bool bClicked = false;
    bool bEdited = false;

    // Check boxes.
    bool bChecked = false;
    // Sliders. With a look (UMM::SliderLook): BrushColor and OutlineColor are the bar's normal and
    // hovered colours, Color the thumb's, Size the thumb's and OutlineWidth the bar's thickness.
    bool bHasLook = false;
    double Value = 0.0;
    double MinValue = 0.0;
    double MaxValue = 1.0;
    // Drop-downs: the options, the selected one's index (INDEX_NONE: none) and its text in Text.
    TArray<FString> Options;
    int32 SelectedIndex = INDEX_NONE;
    TFunction<void(const FString&, int32)> OnSelectionChanged;
    TOptional<FMMComboLook> ComboLook;
    // A drop-down that keeps its own options (UMM::AddComboBox): its options and selection are
    // recorded as the layout leaves the widget at the end of the pass.
    bool bOwnOptions = false;
    // Declares the content of the row showing an option (its text and place) through the kit, for
    // the open list and for the drop-down's button (the selected option); unset: the option's text.
    TFunction<void(const FString& Option, int32 Index)> RowContent;
    // Paint widgets.
    TFunction<void(const FMMDrawnRect&)> PaintCallback;
    // Size boxes: the largest height their child gets (unset: no limit).
    TOptional<float> MaxHeight;
    // Any widget: the opacity it and its content are drawn at (a slot setting, like padding).
    float RenderOpacity = 1.0f;
};

// The base of every widget drawn in immediate mode: each frame its DrawWidget event (C++ or a script
// subclass) declares boxes, texts, buttons and other widgets in order through the kit's calls (UMM,
// MM.h), and DrawFrame keeps the real widgets of those declarations alive by identity, hangs them
// under the widget's root vertical box, and keeps the list of what was declared. While an ImGui frame
// is being built (a window host or an off-screen context), the declarations are drawn into the
// current ImGui window and the user's clicks and typing come back to the next frame's declarations.
// Game thread only.
class UMMWidget : public UUserWidget
{
    DECLARE_CLASS(UMMWidget, UUserWidget)

public:
    UMMWidget() = default;

    // One frame: the declarations, then the drawing when an ImGui frame is in progress.
    void DrawFrame();
    // Declarations only; DrawFrame calls it, and so does a parent that places this widget.
    void Declare();
    // Draws the last declarations into the current ImGui window; nothing without an ImGui frame.
    void Render();

    // The layout: runs between the kit's frame brackets. Script subclasses override it.
    void DrawWidget();
    virtual void DrawWidget_Implementation() {}

    const TArray<FMMDeclaration>& GetDeclarations() const { return Declarations; }
    int32 GetFrameCount() const { return FrameCount; }
    // The first declaration of that kind showing Text (texts, editable texts), or null.
    const FMMDeclaration* FindText(const FString& Text) const;
    // The declaration of the widget in the last frame, or null.
    const FMMDeclaration* FindDeclaration(const UWidget* Widget) const;
    // The children of declaration Index (INDEX_NONE: the top level), in order.
    TArray<int32> GetChildren(int32 Index) const;
    TOptional<FMMDrawnRect> GetDrawnRect(const UWidget* Widget) const;
    // A widget's size: as last drawn, else estimated from what it shows (texts, spacers, size boxes,
    // panels from their children).
    FVector2D GetDesiredSize(const UWidget* Widget) const;

    // The widget that draws the rich tool tip of a declaration (its content declared now), or null
    // when the widget has none.
    UMMCallbackView* GetToolTipView(const UWidget* Widget);
    // The widget that draws the row of option Index of a drop-down with row content (declared now),
    // or with INDEX_NONE the content of its button (the selected option); null when the drop-down
    // has no row content or no such option.
    UMMCallbackView* GetComboRowView(const UWidget* Combo, int32 Index);

    // The stable number of a text key in this widget: keys are numbered from 1 in the order they are
    // first seen and never forgotten while the widget lives.
    int32 GetKeyIdentity(const FString& Key);

    // A one-line text's size in the kit's font: the default font is fixed-width, 7 pixels a character
    // at 13 pixels, scaled to FontSize; bold is drawn a pixel wider.
    static FVector2D MeasureText(const FString& Text, float FontSize, bool bBold);

    // The widget being declared (the innermost drawing pass), or null outside one.
    static UMMWidget* GetActive();

    // Drops the kept widgets and the frame's declarations; they are made again on the next frame.
    virtual void ReleaseSlateResources(bool bReleaseChildren);

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    // The kit's calls (MM.h) land here on the active widget.
    UPanelWidget* OpenPanel(EMMDeclarationKind Kind, UClass* Class, const FString& Key);
    void ClosePanel();
    UWidget* AddLeaf(EMMDeclarationKind Kind, UClass* Class, const FString& Key);
    // A list's entry widget for Item (known by Key), given its item before it declares.
    UWidget* PlaceEntry(UClass* EntryClass, const FString& Key, UObject* Item);
    FMMDeclaration* GetLastDeclaration() { return Declarations.IsEmpty() ? nullptr : &Declarations.Last(); }
    FMMDeclaration* FindDeclarationMutable(const UWidget* Widget);
    // The next widget's slot settings.
    FMMDeclaration& GetPendingSlot() { return PendingSlot; }
    bool WasClicked(const UWidget* Button) const;
    // The user's typing into the field since the previous frame, if any.
    TOptional<FString> TakeEdit(const FString& Identity);
    // The user's change of a check box, slider or drop-down since the previous frame, if any.
    TOptional<bool> TakeCheck(const FString& Identity) const;
    TOptional<double> TakeValue(const FString& Identity) const;
    TOptional<int32> TakeSelection(const FString& Identity) const;
    // Runs Event once the layout being drawn is drawn whole (after the clicks of this frame).
    void DeliverAfterDraw(TFunction<void()> Event) { EventsToDeliver.Add(MoveTemp(Event)); }

private:
    struct FOpenPanel
    {
        int32 Declaration = INDEX_NONE;
        // Borders and size boxes close themselves after their one child.
        bool bWrapping = false;
    };
    UWidget* Place(EMMDeclarationKind Kind, UClass* Class, const FString& Key);
    void ChildCompleted();
    // Each declaration's first and last child and its next sibling (INDEX_NONE where none), in order.
    struct FChildLinks
    {
        int32 First = INDEX_NONE;
        int32 Last = INDEX_NONE;
        int32 Next = INDEX_NONE;
        // Its widget's children as laid this frame: a panel keeps the children (and their slots)
        // that come again in the same places, and lets go of the rest once the frame is declared.
        int32 Placed = 0;
        bool bLaysChildren = false;
    };
    // Lays Widget as child Place of Panel (a panel whose children this frame lays again).
    static void LayChild(UPanelWidget& Panel, int32 Place, UWidget& Widget);
    // Keeps the first Count children of Panel.
    static void KeepFirstChildren(UPanelWidget& Panel, int32 Count);
    const FChildLinks& GetLinks(int32 Index) const { return Index == INDEX_NONE ? TopLinks : Links[Index]; }
    void RenderNode(int32 Index, float AvailableWidth);
    void RenderChildren(int32 Index, float AvailableWidth);
    FVector2D EstimateSize(int32 Index) const;
    // The room a scroll box has: the nearest size box's height (or largest height) above it, less
    // the paddings and the other children of the panels between; negative without such a box.
    float GetHeightLimit(int32 Index) const;
    // A child's height in its panel: as drawn with its padding, else its estimate.
    float GetSlotHeight(int32 Index) const;
    void RenderScrollBox(int32 Index, float Width);
    void RenderMaxHeightBox(int32 Index, float Width);
    // One row of an open drop-down drawn through its row content; true when it was chosen.
    bool RenderComboRow(const FMMDeclaration& D, int32 Option, bool bSelected);
    // A choice in an open drop-down: selects the option and reaches the handler after the layout.
    void DeliverComboChoice(const FMMDeclaration& D, int32 Option);

    // The kept widgets by identity.
    TMap<FString, TObjectPtr<UWidget>> Kept;
    TObjectPtr<UVerticalBox> RootBox;
    TMap<FString, int32> KeyIdentities;
    TArray<FMMDeclaration> Declarations;
    // Parallel to Declarations; TopLinks holds the top level's.
    TArray<FChildLinks> Links;
    FChildLinks TopLinks;
    TMap<const UWidget*, int32> DeclarationByWidget;
    TArray<FOpenPanel> Open;
    // Unkeyed children seen so far per panel identity and class, this frame.
    TMap<FString, int32> SiblingCounts;
    FMMDeclaration PendingSlot;
    // Carried from one frame's drawing to the next frame's declarations.
    TSet<FString> PendingClicks;
    TSet<FString> Clicked;
    TMap<FString, FString> PendingEdits;
    TMap<FString, FMMDrawnRect> LastRects;
    // Heights of scroll boxes' and limited size boxes' content as last drawn, by identity.
    TMap<FString, float> ContentHeights;
    TMap<FString, std::string> EditBuffers;
    TMap<FString, bool> PendingChecks;
    TMap<FString, double> PendingValues;
    TMap<FString, int32> PendingSelections;
    TMap<FString, bool> Checks;
    TMap<FString, double> Values;
    TMap<FString, int32> Selections;
    // Handlers to run once the layout is drawn: drop-down choices and list clicks.
    TArray<TFunction<void()>> EventsToDeliver;
    // The views that draw rich tool tips, by the identity of their widget.
    TMap<FString, TObjectPtr<UMMCallbackView>> ToolTipViews;
    // The views that draw drop-downs' rows, by the drop-down's identity, then the row ("#" and its
    // place, or "#shown" for the button).
    TMap<FString, TMap<FString, TObjectPtr<UMMCallbackView>>> ComboRowViews;
    // Open menus that were given the focus as they opened.
    TSet<FString> FocusedMenus;
    TArray<TObjectPtr<UWidget>> ClicksToDeliver;
    int32 FrameCount = 0;
    bool bDeclaring = false;
};
