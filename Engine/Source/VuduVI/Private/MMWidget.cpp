/*
 * Turns a layout that is declared anew each frame into kept UWidgets and draws it with ImGui.
 * Declare runs DrawWidget, during which Place records a flat list of declarations linked into a
 * tree and reuses the widget kept under the same identity text; what was not declared again is
 * dropped afterwards. Render walks that record, draws the nodes and notes where they landed and
 * what the user did. The two halves meet in maps keyed by identity: rectangles and content heights
 * of one drawing serve the next, and clicks, edits and selections reach the layout at the next
 * Declare. Declare has to run before Render, and an identity has to stay the same from frame to
 * frame for its state to survive.
 */
#include "MMWidget.h"

#include "Components/Border.h"
#include "Blueprint/IUserObjectListEntry.h"
#include "Components/Button.h"
#include "Components/ComboBoxString.h"
#include "Components/Slider.h"
#include "Components/EditableText.h"
#include "Components/HorizontalBox.h"
#include "Components/MenuAnchor.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WrapBox.h"
#include "ImGuiIntegration.h"
#include "ImGuiWidgetDrawer.h"
#include "MMImmediateWidget.h"
#include "MMWidgets.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <imgui.h>
#include <limits>
#include <vector>

// DrawWidget is registered as an event, so a Blueprint can supply the layout in place of the
// native implementation; the other three are plain calls a Blueprint layout can make.
IMPLEMENT_CLASS(UMMWidget)
    .Event("DrawWidget", &ThisClass::DrawWidget_Implementation, FUNC_BlueprintEvent)
    .Function("DrawFrame", &ThisClass::DrawFrame, FUNC_BlueprintCallable)
    .Function("GetKeyIdentity", &ThisClass::GetKeyIdentity, FUNC_BlueprintCallable, {"Key"})
    .Function("GetFrameCount", &ThisClass::GetFrameCount, FUNC_BlueprintCallable | FUNC_BlueprintPure);

namespace
{
// The drawing passes in progress, innermost last (a placed immediate-mode widget declares inside its parent's pass).
TArray<UMMWidget*>& ActiveStack()
{
    // One stack shared by all widgets, built at first use. Declare pushes and pops it around
    // DrawWidget, so the entries are raw pointers that live no longer than the pass they stand
    // for.
    static TArray<UMMWidget*> Stack;
    return Stack;
}

// Tells Place which kinds hold children of their own. A panel kind left out of this list would get
// bLaysChildren false and would not be cleared either, so its children would be appended on every
// frame with nothing trimming them.
bool IsPanelKind(EMMDeclarationKind Kind)
{
    switch (Kind)
    {
    case EMMDeclarationKind::VerticalBox:
    case EMMDeclarationKind::HorizontalBox:
    case EMMDeclarationKind::WrapBox:
    case EMMDeclarationKind::Border:
    case EMMDeclarationKind::SizeBox:
    case EMMDeclarationKind::Button:
    case EMMDeclarationKind::MenuAnchor:
    case EMMDeclarationKind::ListView:
    case EMMDeclarationKind::ScrollBox:
        return true;
    default:
        return false;
    }
}

// The default font's size in pixels: text sizes scale from it.
constexpr float BaseFontPixels = 13.0f;

// For colours pushed on ImGui's style stack. ImGui applies the style's alpha to those itself when
// it draws, so multiplying it in here as ToDrawColor does would fade them twice.
ImU32 ToImColor(const FLinearColor& Color)
{
    return ImGui::ColorConvertFloat4ToU32(ImVec4(Color.R, Color.G, Color.B, Color.A));
}

FVector2D ToVector(const ImVec2& V)
{
    return FVector2D(V.x, V.y);
}

// A colour drawn straight into the draw list, faded like the widgets ImGui draws itself (the style's
// alpha carries the render opacity of the panels around).
ImU32 ToDrawColor(const FLinearColor& Color)
{
    return ImGui::ColorConvertFloat4ToU32(ImVec4(Color.R, Color.G, Color.B, Color.A * ImGui::GetStyle().Alpha));
}
}

// Estimates without a font: 7 pixels a character at the base size of 13, scaled in proportion.
// "Hello" at size 26 has scale 2 and gives 5 * 7 * 2 = 70 by 26; bold adds one pixel for the
// second, shifted drawing of the text. An empty text keeps width 0 even in bold but still has its
// height.
FVector2D UMMWidget::MeasureText(const FString& Text, float FontSize, bool bBold)
{
    const double Scale = double(FontSize) / BaseFontPixels;
    const double Width = double(Text.Len()) * 7.0 * Scale;
    return FVector2D(Width > 0.0 && bBold ? Width + 1.0 : Width, BaseFontPixels * Scale);
}

// The innermost widget whose DrawWidget is running, or null outside any declaring pass.
UMMWidget* UMMWidget::GetActive()
{
    return ActiveStack().IsEmpty() ? nullptr : ActiveStack().Last();
}

// The event call goes first, so an override of DrawWidget wins; the native layout runs only when
// nothing took the call.
void UMMWidget::DrawWidget()
{
    if (!ProcessEventWithArgs(this, TEXT("DrawWidget")).WasCalled()) DrawWidget_Implementation();
}

// Declaring does not need ImGui, so the record and the widget tree are brought up to date even
// when no frame is in progress; only the drawing is skipped then, and sizes come from
// EstimateSize.
void UMMWidget::DrawFrame()
{
    Declare();
    if (FImGuiIntegration::IsFrameInProgress() && ImGui::GetCurrentContext()) Render();
}

// Rebuilds the record from nothing, while the widgets themselves live on in Kept. The steps are
// ordered: the input of the last drawing is moved in before DrawWidget so that Place and the Take
// methods can find it, and the sweeps come after DrawWidget because only then is it known what was
// declared.
void UMMWidget::Declare()
{
    // A widget already declaring (a layout placing itself) declares nothing more.
    if (bDeclaring) return;
    if (!RootBox) RootBox = NewObject<UVerticalBox>(this);
    SetRootWidget(RootBox);

    Declarations.Reset();
    Links.Reset();
    // The top level has no declaration of its own, so its child links live in TopLinks, and its
    // children are laid in RootBox like those of any panel.
    TopLinks = FChildLinks();
    TopLinks.bLaysChildren = true;
    DeclarationByWidget.Reset();
    Open.Reset();
    SiblingCounts.Reset();
    // Slot settings left over from an earlier pass must not stick to the first widget of this one.
    PendingSlot = FMMDeclaration();
    // What the last drawing saw becomes this frame's clicks and edits.
    Clicked = MoveTemp(PendingClicks);
    // A moved-from container is only promised to be valid, so each pending one is emptied
    // explicitly before the next drawing fills it again.
    PendingClicks.Reset();
    Checks = MoveTemp(PendingChecks);
    PendingChecks.Reset();
    Values = MoveTemp(PendingValues);
    PendingValues.Reset();
    Selections = MoveTemp(PendingSelections);
    PendingSelections.Reset();
    ++FrameCount;

    bDeclaring = true;
    // The push and the pop frame the layout call, so GetActive answers with this widget during it,
    // and with the outer widget again after a nested one is done.
    ActiveStack().Add(this);
    DrawWidget();
    ActiveStack().Pop();
    bDeclaring = false;
    // Panels the layout did not close are closed here, so they cannot become parents in a later
    // pass.
    Open.Reset();
    // The panels' children not laid again this frame are let go.
    KeepFirstChildren(*RootBox, TopLinks.Placed);
    for (int32 Index = 0; Index < Declarations.Num(); ++Index)
    {
        // List views are passed over: Place emptied them when they were declared, so they hold
        // only this frame's entries.
        if (!Links[Index].bLaysChildren) continue;
        if (UPanelWidget* Panel = Cast<UPanelWidget>(Declarations[Index].Widget)) KeepFirstChildren(*Panel, Links[Index].Placed);
    }
    // A drop-down that keeps its own options may have been given them after it was placed.
    for (FMMDeclaration& Declaration : Declarations)
    {
        const UComboBoxString* Combo = Declaration.bOwnOptions ? Cast<UComboBoxString>(Declaration.Widget) : nullptr;
        if (!Combo) continue;
        Declaration.Options = Combo->Options;
        Declaration.SelectedIndex = Combo->GetSelectedIndex();
        Declaration.Text = Combo->GetSelectedOption();
    }

    // Widgets not declared this frame are let go (a kept widget is declared under its own identity).
    for (auto It = Kept.CreateIterator(); It; ++It)
    {
        // The map is searched by widget, not by identity, because DeclarationByWidget is what this
        // pass filled. An entry whose widget is null falls through and is removed as well.
        if (It.Value() && DeclarationByWidget.Contains(It.Value().Get())) continue;
        // A nested widget keeps widgets and views of its own, so it is told to release them before
        // the last hold on it here goes.
        if (UMMWidget* Nested = Cast<UMMWidget>(It.Value().Get())) Nested->ReleaseSlateResources(true);
        if (It.Value()) It.Value()->RemoveFromParent();
        It.RemoveCurrent();
    }
    // What is kept now is what was declared: each declaration keeps its widget under its identity.
    const TMap<FString, TObjectPtr<UWidget>>& Declared = Kept;
    // These sweeps tie drawing state to the life of a declaration: a widget that is left out for
    // one frame and then comes back starts without a known rectangle, edit buffer, content height
    // or view.
    for (auto It = LastRects.CreateIterator(); It; ++It)
    {
        if (!Declared.Contains(It.Key())) It.RemoveCurrent();
    }
    for (auto It = EditBuffers.CreateIterator(); It; ++It)
    {
        if (!Declared.Contains(It.Key())) It.RemoveCurrent();
    }
    for (auto It = ContentHeights.CreateIterator(); It; ++It)
    {
        if (!Declared.Contains(It.Key())) It.RemoveCurrent();
    }
    for (auto It = ToolTipViews.CreateIterator(); It; ++It)
    {
        if (!Declared.Contains(It.Key())) It.RemoveCurrent();
    }
    for (auto It = ComboRowViews.CreateIterator(); It; ++It)
    {
        if (!Declared.Contains(It.Key())) It.RemoveCurrent();
    }
    // Input is offered for exactly one pass. Left in place, the same click or edit would be seen
    // again by the next Declare.
    PendingEdits.Reset();
    Clicked.Reset();
    Checks.Reset();
    Values.Reset();
    Selections.Reset();
}

// Gives each different key a small number, counted from 1: the first key seen gets 1, the next new
// one 2, and asking again for the first returns 1. Neither Declare nor ReleaseSlateResources
// clears the numbers, so a key that goes away and comes back builds the same identity again.
int32 UMMWidget::GetKeyIdentity(const FString& Key)
{
    if (const int32* Found = KeyIdentities.Find(Key)) return *Found;
    const int32 Identity = KeyIdentities.Num() + 1;
    KeyIdentities.Add(Key, Identity);
    return Identity;
}

// The single way a widget enters the record. It works out the identity, takes the kept widget or
// makes a new one, hangs it in the retained tree and links its declaration to its siblings. It
// returns null outside a declaring pass or for a class that is not a UWidget, and then nothing has
// been recorded.
UWidget* UMMWidget::Place(EMMDeclarationKind Kind, UClass* Class, const FString& Key)
{
    if (!bDeclaring || !Class || !Class->IsChildOf(UWidget::StaticClass())) return nullptr;
    const int32 ParentIndex = Open.IsEmpty() ? INDEX_NONE : Open.Last().Declaration;
    static const FString RootIdentity(TEXT("Root"));
    // This refers into Declarations, so it may be read only until the new declaration is added
    // below, which can move the array.
    const FString& ParentIdentity = ParentIndex == INDEX_NONE ? RootIdentity : Declarations[ParentIndex].Identity;
    // "<parent>/<class>@<key's number>", or "<parent>/<class>#<place among the unkeyed>".
    const FString ClassName = Class->GetName();
    FString Identity;
    Identity.Reserve(ParentIdentity.NumBytes() + ClassName.NumBytes() + 16);
    Identity += ParentIdentity;
    Identity += TEXT("/");
    Identity += ClassName;
    // The counts go by the panel's place in this frame's record (one place, one identity) and the
    // class's name, then the key's number: a short text to look up in place of the identity.
    FString CountKey;
    CountKey.Reserve(ClassName.NumBytes() + 24);
    CountKey.AppendInt(ParentIndex);
    CountKey += TEXT("/");
    CountKey += ClassName;
    if (!Key.IsEmpty())
    {
        // Keyed widgets can change order without losing their state, as the number depends on the
        // key alone: the first Button with a key numbered 1 at the top level is "Root/Button@1"
        // wherever it stands among its siblings.
        const int32 KeyNumber = GetKeyIdentity(Key);
        Identity += TEXT("@");
        Identity.AppendInt(KeyNumber);
        CountKey += TEXT("@");
        CountKey.AppendInt(KeyNumber);
        // The same key twice in one panel: the second is a widget of its own.
        int32& Count = SiblingCounts.FindOrAdd(MoveTemp(CountKey));
        // The first use raises the count from 0 to 1 and adds nothing. The second finds 1, raises
        // it to 2 and appends "~2", so "Root/Button@1" is followed by "Root/Button@1~2".
        if (Count++ > 0)
        {
            Identity += TEXT("~");
            Identity.AppendInt(Count);
        }
    }
    else
    {
        // Unkeyed widgets are told apart by their place among those of the same class in the same
        // panel: the first Button is "#0", the second "#1". Leaving out the first makes the second
        // take over its identity, and with it its widget and state; siblings of other classes are
        // not affected.
        int32& Count = SiblingCounts.FindOrAdd(MoveTemp(CountKey));
        Identity += TEXT("#");
        Identity.AppendInt(Count++);
    }

    TObjectPtr<UWidget>& Widget = Kept.FindOrAdd(Identity);
    // The identity holds only the class's name, so the class itself is compared too: two classes
    // can share a name, and a widget of the wrong one must not be reused.
    if (!Widget || Widget->GetClass() != Class) Widget = NewObject<UWidget>(this, Class);

    // The slot settings gathered before this call belong to this widget alone, so they are copied
    // and then cleared for the next one.
    FMMDeclaration Declaration = PendingSlot;
    PendingSlot = FMMDeclaration();
    Declaration.Kind = Kind;
    Declaration.Parent = ParentIndex;
    Declaration.Depth = Open.Num();
    Declaration.Identity = Identity;
    Declaration.Widget = Widget.Get();
    // The click was noted by the last drawing under this identity. It is copied into the
    // declaration because Clicked is emptied at the end of the pass, while WasClicked can still be
    // asked later.
    Declaration.bClicked = !Clicked.IsEmpty() && Clicked.Contains(Identity);

    // The widget hangs from its panel as in a retained layout; a one-child panel gets it as content.
    // A panel lays its children again each frame (keeping those that come again in their places); a
    // list's entries are laid afresh.
    FChildLinks& ParentLinks = ParentIndex == INDEX_NONE ? TopLinks : Links[ParentIndex];
    UPanelWidget* ParentPanel = ParentIndex == INDEX_NONE ? RootBox.Get() : Cast<UPanelWidget>(Declarations[ParentIndex].Widget);
    // A class that does not fit its kind gives null here, and is then treated as having no
    // children to lay.
    UPanelWidget* OwnPanel = IsPanelKind(Kind) ? Cast<UPanelWidget>(Widget.Get()) : nullptr;
    const bool bLaysChildren = OwnPanel && Kind != EMMDeclarationKind::ListView;
    if (OwnPanel && !bLaysChildren) OwnPanel->ClearChildren();
    if (ParentPanel)
    {
        const bool bSingle = ParentIndex != INDEX_NONE && (Cast<UBorder>(ParentPanel) || Cast<USizeBox>(ParentPanel) || Cast<UButton>(ParentPanel) ||
                                                          Cast<UMenuAnchor>(ParentPanel));
        if (bSingle || ParentLinks.bLaysChildren)
        {
            // A one-child panel uses place 0 every time, so a second child replaces the first;
            // other panels go on from the count of children laid so far in this pass.
            const int32 At = bSingle ? 0 : ParentLinks.Placed;
            // If the panel already holds this very widget it is kept, and LayChild then finds it
            // in place and leaves its slot alone. Otherwise the old content goes first, so the
            // panel is never asked to hold two.
            if (bSingle) KeepFirstChildren(*ParentPanel, ParentPanel->GetChildAt(0) == Widget.Get() ? 1 : 0);
            LayChild(*ParentPanel, At, *Widget);
            ParentLinks.Placed = At + 1;
        }
        else ParentPanel->AddChild(Widget.Get());
    }
    // The declaration, its links and the lookup by widget share this index, so Declarations and
    // Links have to grow together.
    const int32 Index = Declarations.Num();
    DeclarationByWidget.Add(Widget.Get(), Index);
    Declarations.Add(MoveTemp(Declaration));
    Links.AddDefaulted();
    Links[Index].bLaysChildren = bLaysChildren;
    // Adding may have moved the links: the parent's are taken again.
    FChildLinks& Siblings = ParentIndex == INDEX_NONE ? TopLinks : Links[ParentIndex];
    // Siblings form a chain through Next, from First to Last, in the order they were declared.
    // GetChildren follows it, and so does the drawing.
    if (Siblings.Last == INDEX_NONE) Siblings.First = Index;
    else Links[Siblings.Last].Next = Index;
    Siblings.Last = Index;
    return Widget.Get();
}

// Puts a widget at a place without touching what already fits. If a panel held A, B, C and now
// gets A, C, then A stays; at place 1 C finds B, so B and C are cut off and C is added again. The
// slot's parent is checked too, as a widget may have been taken into another panel meanwhile.
void UMMWidget::LayChild(UPanelWidget& Panel, int32 Place, UWidget& Widget)
{
    if (Panel.GetChildAt(Place) == &Widget && Widget.Slot && Widget.Slot->Parent == &Panel) return;
    KeepFirstChildren(Panel, Place);
    Panel.AddChild(&Widget);
}

// Cuts a panel down to its first Count children. Removal runs from the end so that the places of
// those kept do not shift; a Count of zero or less empties the panel.
void UMMWidget::KeepFirstChildren(UPanelWidget& Panel, int32 Count)
{
    if (Panel.GetChildrenCount() <= Count) return;
    if (Count <= 0)
    {
        Panel.ClearChildren();
        return;
    }
    while (Panel.GetChildrenCount() > Count)
    {
        UWidget* Last = Panel.GetChildAt(Panel.GetChildrenCount() - 1);
        if (Last && Panel.RemoveChild(Last)) continue;
        // A slot without its widget: the kept ones are laid again.
        TArray<UWidget*> Kept;
        // The widgets to keep are gathered before the clear, since afterwards the panel can no
        // longer name them. Adding them again gives them new slots.
        for (int32 Index = 0; Index < Count; ++Index) Kept.Add(Panel.GetChildAt(Index));
        Panel.ClearChildren();
        for (UWidget* Each : Kept) Panel.AddChild(Each);
        return;
    }
}

// Places a panel and makes it the parent of what is declared until it closes. Borders and size
// boxes are marked as wrapping and close by themselves after one child; other kinds wait for
// ClosePanel. When null comes back nothing was opened, so a ClosePanel after it would close the
// panel around.
UPanelWidget* UMMWidget::OpenPanel(EMMDeclarationKind Kind, UClass* Class, const FString& Key)
{
    UPanelWidget* Panel = Cast<UPanelWidget>(Place(Kind, Class, Key));
    if (!Panel) return nullptr;
    // Place has just appended the panel's declaration, so it is the last one in the record.
    Open.Add({Declarations.Num() - 1, Kind == EMMDeclarationKind::Border || Kind == EMMDeclarationKind::SizeBox});
    return Panel;
}

// Places a widget that takes no children from this layout, then reports it complete, which may
// close the wrapping panels around it.
UWidget* UMMWidget::AddLeaf(EMMDeclarationKind Kind, UClass* Class, const FString& Key)
{
    UWidget* Widget = Place(Kind, Class, Key);
    if (!Widget) return nullptr;
    // An immediate-mode widget placed here declares its own content now.
    if (UMMWidget* Nested = Cast<UMMWidget>(Widget))
    {
        // The player is handed on before the nested Declare, so the nested layout can already ask
        // for it while it runs.
        Nested->SetOwningLocalPlayer(GetOwningLocalPlayer());
        Nested->Declare();
    }
    ChildCompleted();
    return Widget;
}

// Like AddLeaf, but for a list's entry, which also stands for an item. The item is set before a
// nested entry declares, so its layout describes the right one, and only when it differs, so an
// entry that keeps its item is not told again each frame.
UWidget* UMMWidget::PlaceEntry(UClass* EntryClass, const FString& Key, UObject* Item)
{
    UWidget* Widget = Place(EMMDeclarationKind::Widget, EntryClass, Key);
    if (!Widget) return nullptr;
    if (IUserObjectListEntry* Entry = dynamic_cast<IUserObjectListEntry*>(Widget); Entry && Entry->GetListItemObject() != Item) Entry->SetListItemObject(Item);
    if (UMMWidget* Nested = Cast<UMMWidget>(Widget))
    {
        Nested->SetOwningLocalPlayer(GetOwningLocalPlayer());
        Nested->Declare();
    }
    ChildCompleted();
    return Widget;
}

// Called whenever a leaf or a closed panel is finished. For a Border around a SizeBox around a
// Text, completing the Text closes the SizeBox and then the Border, and the next widget lands
// beside the Border. The loop stops at the first panel that is not wrapping, or at a wrapper that
// has no child yet.
void UMMWidget::ChildCompleted()
{
    // Wrapping panels close once their child is complete, and so may the wrapper around them.
    while (!Open.IsEmpty() && Open.Last().bWrapping)
    {
        const int32 Panel = Open.Last().Declaration;
        if (GetLinks(Panel).First == INDEX_NONE) break;
        Open.Pop();
    }
}

// Closes the innermost open panel, which is itself a finished child of the one around it, so
// wrappers outside may close in turn. With nothing open it does nothing.
void UMMWidget::ClosePanel()
{
    if (Open.IsEmpty()) return;
    Open.Pop();
    ChildCompleted();
}

// The pointer leads into Declarations, so it holds only until the next widget is placed, which may
// move the array, or until the next Declare.
FMMDeclaration* UMMWidget::FindDeclarationMutable(const UWidget* Widget)
{
    const int32* Index = DeclarationByWidget.Find(Widget);
    return Index ? &Declarations[*Index] : nullptr;
}

const FMMDeclaration* UMMWidget::FindDeclaration(const UWidget* Widget) const
{
    const int32* Index = DeclarationByWidget.Find(Widget);
    return Index ? &Declarations[*Index] : nullptr;
}

// Finds the first declaration, in declared order, whose text matches exactly. Only plain and
// editable texts are looked at, so a combo box showing the same words is not found; no match gives
// null.
const FMMDeclaration* UMMWidget::FindText(const FString& Text) const
{
    for (const FMMDeclaration& Declaration : Declarations)
    {
        if ((Declaration.Kind == EMMDeclarationKind::Text || Declaration.Kind == EMMDeclarationKind::EditableText) && Declaration.Text == Text)
        {
            return &Declaration;
        }
    }
    return nullptr;
}

// Collects the indices of a panel's direct children in declared order. INDEX_NONE stands for the
// top level; an index outside the record gives an empty list.
TArray<int32> UMMWidget::GetChildren(int32 Index) const
{
    TArray<int32> Children;
    if (Index != INDEX_NONE && !Links.IsValidIndex(Index)) return Children;
    for (int32 Child = GetLinks(Index).First; Child != INDEX_NONE; Child = Links[Child].Next) Children.Add(Child);
    return Children;
}

// True for the one pass that follows the drawing in which the press was completed, and false for a
// widget not declared in the current record.
bool UMMWidget::WasClicked(const UWidget* Button) const
{
    const FMMDeclaration* Declaration = FindDeclaration(Button);
    return Declaration && Declaration->bClicked;
}

// Returns what the last drawing saw typed in this field, or nothing if it was not edited. The
// entry is not removed here: asking twice in one pass gives the same text, and Declare drops it at
// its end. The three methods that follow work the same way on Checks, Values and Selections.
TOptional<FString> UMMWidget::TakeEdit(const FString& Identity)
{
    if (FString* Edit = PendingEdits.Find(Identity)) return *Edit;
    return {};
}

TOptional<bool> UMMWidget::TakeCheck(const FString& Identity) const
{
    if (const bool* Checked = Checks.Find(Identity)) return *Checked;
    return {};
}

TOptional<double> UMMWidget::TakeValue(const FString& Identity) const
{
    if (const double* Value = Values.Find(Identity)) return *Value;
    return {};
}

TOptional<int32> UMMWidget::TakeSelection(const FString& Identity) const
{
    if (const int32* Index = Selections.Find(Identity)) return *Index;
    return {};
}

// Brings a widget's rich tip up to date by running its callback as a small layout of its own. The
// view is made once for each identity and reused, so state inside the tip lasts while the widget
// stays declared. Null means the widget is undeclared or has no rich tip.
UMMCallbackView* UMMWidget::GetToolTipView(const UWidget* Widget)
{
    const FMMDeclaration* Declaration = FindDeclaration(Widget);
    if (!Declaration || !Declaration->ToolTipContent) return nullptr;
    TObjectPtr<UMMCallbackView>& View = ToolTipViews.FindOrAdd(Declaration->Identity);
    if (!View) View = NewObject<UMMCallbackView>(this);
    View->SetOwningLocalPlayer(GetOwningLocalPlayer());
    View->Callback = Declaration->ToolTipContent;
    View->Declare();
    return View.Get();
}

// Declares the content of one option's row and returns the view that draws it. INDEX_NONE asks for
// the selected option as shown on the closed button. Null comes back when the widget is not a
// combo box with row content, or when the option is out of range, as with nothing selected.
UMMCallbackView* UMMWidget::GetComboRowView(const UWidget* Combo, int32 Index)
{
    const FMMDeclaration* Declaration = FindDeclaration(Combo);
    if (!Declaration || Declaration->Kind != EMMDeclarationKind::ComboBox || !Declaration->RowContent) return nullptr;
    const int32 Option = Index == INDEX_NONE ? Declaration->SelectedIndex : Index;
    if (!Declaration->Options.IsValidIndex(Option)) return nullptr;
    // The button's view has a name of its own: with option 2 selected and the menu open, "#shown"
    // and "#2" show the same option in one frame and must not share a view.
    const FString Row = Index == INDEX_NONE ? FString(TEXT("#shown")) : FString::Printf(TEXT("#%d"), Index);
    TObjectPtr<UMMCallbackView>& View = ComboRowViews.FindOrAdd(Declaration->Identity).FindOrAdd(Row);
    if (!View) View = NewObject<UMMCallbackView>(this);
    View->SetOwningLocalPlayer(GetOwningLocalPlayer());
    // The content function and the text are copied into the callback, as the view keeps it beyond
    // this call while the declaration it came from is replaced at the next Declare.
    View->Callback = [Content = Declaration->RowContent, Text = Declaration->Options[Option], Option] { Content(Text, Option); };
    View->Declare();
    return View.Get();
}

// The rectangle of the last drawing, in screen coordinates and without the widget's padding. It is
// empty for a widget that is undeclared or not yet drawn.
TOptional<FMMDrawnRect> UMMWidget::GetDrawnRect(const UWidget* Widget) const
{
    const FMMDeclaration* Declaration = FindDeclaration(Widget);
    if (!Declaration) return {};
    if (const FMMDrawnRect* Rect = LastRects.Find(Declaration->Identity)) return *Rect;
    return {};
}

// Prefers measured facts to guesses: the size last drawn, then an estimate from the declaration,
// then the size of a spacer that is not part of this layout, and zero for anything else.
FVector2D UMMWidget::GetDesiredSize(const UWidget* Widget) const
{
    if (TOptional<FMMDrawnRect> Rect = GetDrawnRect(Widget)) return Rect->GetSize();
    if (const int32* Index = DeclarationByWidget.Find(Widget)) return EstimateSize(*Index);
    if (const USpacer* Spacer = Cast<USpacer>(Widget)) return Spacer->Size;
    return FVector2D::ZeroVector;
}

// Works out a size from the record alone, for layouts not drawn yet. Leaves use fixed proportions;
// panels add up their children along their direction and take the largest across it. A button
// around the text "Hello" at size 13 comes to 35 by 15 for the text, then 43 by 19 with its inset.
// The padding is added last, outside any override.
FVector2D UMMWidget::EstimateSize(int32 Index) const
{
    const FMMDeclaration& D = Declarations[Index];
    FVector2D Size = FVector2D::ZeroVector;
    switch (D.Kind)
    {
    case EMMDeclarationKind::Text:
    case EMMDeclarationKind::EditableText:
    {
        // Without a drawing, the default font's proportions.
        Size = MeasureText(D.Text, D.FontSize, false) + FVector2D(0.0, 2.0);
        // A field is at least 200 wide however short its text, and 6 higher than plain text: at
        // size 13 that is 13 + 2 + 6 = 21.
        if (D.Kind == EMMDeclarationKind::EditableText) Size = FVector2D(std::max(Size.X, 200.0), Size.Y + 6.0);
        break;
    }
    case EMMDeclarationKind::Spacer:
    case EMMDeclarationKind::Paint:
        Size = D.Size;
        break;
    case EMMDeclarationKind::CheckBox:
        Size = FVector2D(BaseFontPixels + 6.0, BaseFontPixels + 6.0);
        break;
    case EMMDeclarationKind::Slider:
        Size = FVector2D(120.0, BaseFontPixels + 6.0);
        break;
    case EMMDeclarationKind::ComboBox:
    {
        double Widest = 40.0;
        // The widest option sets the width, with 30 added to its text: ten characters give 100,
        // while a combo box without options stays at 40.
        for (const FString& Option : D.Options) Widest = std::max(Widest, double(Option.Len()) * 7.0 + 30.0);
        Size = FVector2D(Widest, BaseFontPixels + 6.0);
        break;
    }
    case EMMDeclarationKind::Widget:
        if (const USpacer* Spacer = Cast<USpacer>(D.Widget)) Size = Spacer->Size;
        else if (const UMMWidget* Nested = Cast<UMMWidget>(D.Widget))
        {
            // A nested widget has its own record, so its indices mean something only there. Its
            // top level stacks like a vertical box.
            for (int32 Child : Nested->GetChildren(INDEX_NONE))
            {
                const FVector2D ChildSize = Nested->EstimateSize(Child);
                Size = FVector2D(std::max(Size.X, ChildSize.X), Size.Y + ChildSize.Y);
            }
        }
        break;
    default:
    {
        // A wrap box is estimated as a single row, since the width at which it would break is not
        // known here.
        const bool bRow = D.Kind == EMMDeclarationKind::HorizontalBox || D.Kind == EMMDeclarationKind::WrapBox;
        for (int32 Child : GetChildren(Index))
        {
            const FVector2D ChildSize = EstimateSize(Child);
            Size = bRow ? FVector2D(Size.X + ChildSize.X, std::max(Size.Y, ChildSize.Y)) : FVector2D(std::max(Size.X, ChildSize.X), Size.Y + ChildSize.Y);
        }
        if (D.Kind == EMMDeclarationKind::Button) Size += FVector2D(8.0, 4.0);
        // Overrides replace what the children asked for, and the maximum is applied after them, so
        // a height override of 300 with a maximum of 200 gives 200.
        if (D.WidthOverride) Size.X = *D.WidthOverride;
        if (D.HeightOverride) Size.Y = *D.HeightOverride;
        if (D.MaxHeight) Size.Y = std::min(Size.Y, double(*D.MaxHeight));
        break;
    }
    }
    return Size + FVector2D(D.Padding.GetTotalWidth(), D.Padding.GetTotalHeight());
}

// Drops the kept widgets, the record and the state gathered by drawing, so the next Declare starts
// afresh. Nested widgets are told before Kept lets go of them. The record has to go along with
// Kept, since its declarations point at the widgets Kept holds. RootBox itself stays and is only
// emptied.
void UMMWidget::ReleaseSlateResources(bool bReleaseChildren)
{
    for (auto& Pair : Kept)
    {
        if (UMMWidget* Nested = Cast<UMMWidget>(Pair.Value.Get()); Nested && bReleaseChildren) Nested->ReleaseSlateResources(true);
    }
    Kept.Reset();
    ToolTipViews.Reset();
    ComboRowViews.Reset();
    EventsToDeliver.Reset();
    PendingChecks.Reset();
    PendingValues.Reset();
    PendingSelections.Reset();
    Declarations.Reset();
    Links.Reset();
    TopLinks = FChildLinks();
    DeclarationByWidget.Reset();
    LastRects.Reset();
    ContentHeights.Reset();
    EditBuffers.Reset();
    FocusedMenus.Reset();
    PendingClicks.Reset();
    PendingEdits.Reset();
    if (RootBox) RootBox->ClearChildren();
}

// Reports to the garbage collector the objects held in this widget's containers. The widget
// pointers in Declarations are not reported: they are covered because the same widgets are in
// Kept. A new container that is the only holder of an object needs a line here, or its objects may
// be collected while in use.
void UMMWidget::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UMMWidget* This = static_cast<UMMWidget*>(InThis);
    for (auto& Pair : This->Kept) Collector.AddReferencedObject(Pair.Value);
    Collector.AddReferencedObject(This->RootBox);
    for (TObjectPtr<UWidget>& Widget : This->ClicksToDeliver) Collector.AddReferencedObject(Widget);
    for (auto& Pair : This->ToolTipViews) Collector.AddReferencedObject(Pair.Value);
    for (auto& Pair : This->ComboRowViews)
    {
        for (auto& Row : Pair.Value) Collector.AddReferencedObject(Row.Value);
    }
    Super::AddReferencedObjects(InThis, Collector);
}

// Drawing: each declaration is an ImGui group at the cursor; boxes stack (vertical) or line up
// (horizontal, wrap) their children, fill weights share what is left of a row, paddings are room
// around the group. Backgrounds (borders, buttons) are drawn where the widget was drawn the frame
// before, under its content.
void UMMWidget::Render()
{
    if (!ImGui::GetCurrentContext() || !FImGuiIntegration::IsFrameInProgress()) return;
    // The path name keeps ImGui's ids apart when two of these widgets hold nodes with the same
    // identity, as both would have a "Root/Button#0".
    ImGui::PushID(TCHAR_TO_UTF8(*GetPathName()));
    RenderChildren(INDEX_NONE, ImGui::GetContentRegionAvail().x);
    ImGui::PopID();
    // Clicks reach the buttons after the whole layout is drawn, so their handlers see it whole.
    TArray<TObjectPtr<UWidget>> Deliver = MoveTemp(ClicksToDeliver);
    ClicksToDeliver.Reset();
    for (TObjectPtr<UWidget>& Widget : Deliver)
    {
        if (UButton* Button = Cast<UButton>(Widget.Get())) Button->HandleClicked();
    }
    TArray<TFunction<void()>> Events = MoveTemp(EventsToDeliver);
    EventsToDeliver.Reset();
    for (TFunction<void()>& Event : Events) Event();
}

bool UMMWidget::RenderComboRow(const FMMDeclaration& D, int32 Option, bool bSelected)
{
    // The row's content is drawn over the row's own selectable, which is as tall as the content.
    UMMCallbackView* View = GetComboRowView(D.Widget, Option);
    ImDrawList* DrawList = ImGui::GetWindowDrawList();
    const ImVec2 Start = ImGui::GetCursorScreenPos();
    const float Width = ImGui::GetContentRegionAvail().x;
    // The selectable's height is known only after the content is drawn, yet it belongs beneath it.
    // So the content goes into channel 1 first, the fill and the selectable follow in channel 0,
    // and merging puts channel 0 underneath.
    ImDrawListSplitter Layers;
    Layers.Split(DrawList, 2);
    Layers.SetCurrentChannel(DrawList, 1);
    ImGui::BeginGroup();
    if (View) View->Render();
    ImGui::EndGroup();
    // A row is never lower than a line of text, so an option with empty content or without a view
    // can still be picked.
    const float Height = std::max(ImGui::GetTextLineHeight(), ImGui::GetItemRectMax().y - Start.y);
    Layers.SetCurrentChannel(DrawList, 0);
    if (D.ComboLook) DrawList->AddRectFilled(Start, ImVec2(Start.x + Width, Start.y + Height), ToDrawColor(D.ComboLook->RowColor));
    ImGui::SetCursorScreenPos(Start);
    // The label is the same for all rows; the id the caller pushes for each option keeps them
    // apart. Overlap is allowed so that widgets within the row's content are not shut out by the
    // selectable.
    const bool bChosen = ImGui::Selectable("##row", bSelected, ImGuiSelectableFlags_AllowItemOverlap, ImVec2(0.0f, Height));
    Layers.Merge(DrawList);
    return bChosen;
}

void UMMWidget::DeliverComboChoice(const FMMDeclaration& D, int32 Option)
{
    // This copy answers TakeSelection in the next Declare, while the event below tells the widget
    // and its handler at the end of this Render.
    PendingSelections.Add(D.Identity, Option);
    // The event runs later, so it holds the combo box weakly and carries its own copies of the
    // text and the handler. If the widget has gone by then the handler is still called. The widget
    // is updated first, so the handler already sees the new selection.
    TWeakObjectPtr<UComboBoxString> Weak(Cast<UComboBoxString>(D.Widget));
    const FString Chosen = D.Options[Option];
    EventsToDeliver.Add([Weak, Chosen, Option, Handler = D.OnSelectionChanged]() {
        if (UComboBoxString* Target = Weak.Get()) Target->SetSelectedIndex(Option);
        if (Handler) Handler(Chosen, Option);
    });
}

// Lays out the children of one panel, or of the top level for INDEX_NONE, by moving ImGui's cursor
// between them. It decides only the place and the width each child gets; RenderNode does the
// drawing.
void UMMWidget::RenderChildren(int32 Index, float AvailableWidth)
{
    const TArray<int32> Children = GetChildren(Index);
    const EMMDeclarationKind Kind = Index == INDEX_NONE ? EMMDeclarationKind::VerticalBox : Declarations[Index].Kind;
    const bool bRow = Kind == EMMDeclarationKind::HorizontalBox;
    const bool bWrapRow = Kind == EMMDeclarationKind::WrapBox;

    // A row's fill children share the width its automatic children leave.
    float FixedWidth = 0.0f;
    float TotalWeight = 0.0f;
    if (bRow)
    {
        for (int32 Child : Children)
        {
            if (Declarations[Child].FillWeight > 0.0f) TotalWeight += Declarations[Child].FillWeight;
            else FixedWidth += float(GetDesiredSize(Declarations[Child].Widget).X);
        }
    }
    const float Left = ImGui::GetCursorScreenPos().x;
    FVector2D WrapPadding = FVector2D::ZeroVector;
    float WrapWidth = AvailableWidth;
    if (bWrapRow)
    {
        if (const UWrapBox* Box = Cast<UWrapBox>(Declarations[Index].Widget))
        {
            WrapPadding = Box->InnerSlotPadding;
            if (Box->bExplicitWrapSize) WrapWidth = Box->WrapSize;
        }
    }

    bool bFirst = true;
    for (int32 Child : Children)
    {
        const FMMDeclaration& D = Declarations[Child];
        if (D.Widget && D.Widget->GetVisibility() == ESlateVisibility::Collapsed) continue;
        float ChildWidth = AvailableWidth;
        if (bRow)
        {
            if (!bFirst) ImGui::SameLine(0.0f, 0.0f);
            // With 300 available and 100 taken by automatic children, fill weights 1 and 3 share
            // the remaining 200 as 50 and 150. If the automatic children already need more than
            // the row has, fill children get 0 and not a negative width.
            ChildWidth = D.FillWeight > 0.0f && TotalWeight > 0.0f ? std::max(0.0f, AvailableWidth - FixedWidth) * D.FillWeight / TotalWeight
                                                                   : float(GetDesiredSize(D.Widget).X);
        }
        else if (bWrapRow)
        {
            const float Width = float(GetDesiredSize(D.Widget).X);
            // Used is the right edge of the child drawn last, measured from the row's left. With
            // 150 used, a padding of 10 and a limit of 200, a child of width 40 just fits at
            // exactly 200 and stays on the line; one of 41 goes to the next line after the
            // vertical padding.
            const float Used = ImGui::GetItemRectMax().x - Left;
            if (!bFirst && Used + float(WrapPadding.X) + Width <= WrapWidth) ImGui::SameLine(0.0f, float(WrapPadding.X));
            else if (!bFirst) ImGui::Dummy(ImVec2(0.0f, float(WrapPadding.Y)));
            ChildWidth = Width;
        }
        else if (D.HAlign == EHorizontalAlignment::HAlign_Right || D.HAlign == EHorizontalAlignment::HAlign_Center)
        {
            const float Width = float(GetDesiredSize(D.Widget).X);
            // An aligned child gets its own width and is moved by what is left over: with 200
            // available and a width of 50, right alignment moves it by 150 and centring by 75. A
            // child wider than the room is not moved.
            const float Offset = std::max(0.0f, AvailableWidth - Width) * (D.HAlign == EHorizontalAlignment::HAlign_Right ? 1.0f : 0.5f);
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + Offset);
            ChildWidth = Width;
        }
        RenderNode(Child, ChildWidth);
        bFirst = false;
    }
}

// Draws one declaration, with its children if it has any, into two nested groups. The outer group
// includes the padding and is what the parent lays out around; the inner one covers the content
// alone and gives the rectangle stored for the next frame. The pushes of ids, styles and groups
// here must be matched on the way out, which is why the hidden case returns before the first of
// them.
void UMMWidget::RenderNode(int32 Index, float AvailableWidth)
{
    FMMDeclaration& D = Declarations[Index];
    // A hidden widget draws nothing but keeps its room, unlike a collapsed one, which
    // RenderChildren skips altogether.
    if (D.Widget && D.Widget->GetVisibility() == ESlateVisibility::Hidden)
    {
        const FVector2D Size = GetDesiredSize(D.Widget);
        ImGui::Dummy(ImVec2(float(Size.X), float(Size.Y)));
        return;
    }
    ImGui::PushID(TCHAR_TO_UTF8(*D.Identity));
    // A faded widget fades everything drawn inside it, on top of what its panels fade.
    const bool bFaded = D.RenderOpacity < 1.0f;
    if (bFaded) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * std::max(0.0f, D.RenderOpacity));
    ImDrawList* DrawList = ImGui::GetWindowDrawList();
    // Where it was drawn before; the same slot takes where it is drawn now.
    const FSetElementId LastId = LastRects.FindId(D.Identity);
    // This points into LastRects, and drawing children may add to that map and move its storage,
    // so the cases below read it only before they draw their content.
    const FMMDrawnRect* Last = LastRects.IsValidId(LastId) ? &LastRects.Get(LastId).Value : nullptr;
    // The width left for the content: 200 available with paddings of 10 on either side leaves 180.
    // Paddings wider than the room give 0.
    const float Inner = std::max(0.0f, AvailableWidth - D.Padding.Left - D.Padding.Right);

    ImGui::BeginGroup();
    if (D.Padding.Top > 0.0f) ImGui::Dummy(ImVec2(0.0f, D.Padding.Top));
    if (D.Padding.Left > 0.0f)
    {
        ImGui::Dummy(ImVec2(D.Padding.Left, 0.0f));
        ImGui::SameLine(0.0f, 0.0f);
    }
    const ImVec2 Start = ImGui::GetCursorScreenPos();
    ImGui::BeginGroup();
    switch (D.Kind)
    {
    case EMMDeclarationKind::Text:
    {
        // The scale belongs to the whole ImGui window, so it is put back to 1 after the text;
        // otherwise what follows would be drawn at this size too.
        ImGui::SetWindowFontScale(D.FontSize / BaseFontPixels);
        ImGui::PushStyleColor(ImGuiCol_Text, ToImColor(D.Color));
        std::string Text = TCHAR_TO_UTF8(*D.Text);
        if (!D.bWrap && D.Overflow == 2 && Inner > 0.0f && ImGui::CalcTextSize(Text.c_str()).x > Inner)
        {
            // Cut at a character boundary until the text and its ellipsis fit.
            while (!Text.empty() && ImGui::CalcTextSize((Text + "...").c_str()).x > Inner)
            {
                // The text is UTF-8, so a character may take several bytes. For one ending in "é"
                // (C3 A9) the loop removes A9 and stops at C3, which is not a continuation byte;
                // the next line removes C3, so no half character is left before the dots.
                do Text.pop_back();
                while (!Text.empty() && (static_cast<unsigned char>(Text.back()) & 0xC0) == 0x80);
                if (!Text.empty() && (static_cast<unsigned char>(Text.back()) & 0x80)) Text.pop_back();
            }
            Text += "...";
        }
        const bool bClip = !D.bWrap && D.Overflow != 0 && Inner > 0.0f;
        if (bClip)
        {
            const ImVec2 At = ImGui::GetCursorScreenPos();
            // The clip is two lines high, which leaves room below the baseline while cutting at
            // the content's right edge.
            ImGui::PushClipRect(At, ImVec2(At.x + Inner, At.y + ImGui::GetFontSize() * 2.0f), true);
        }
        // ImGui takes the wrap position from the window's left, not from the cursor, so the
        // cursor's own position is added to the width.
        if (D.bWrap) ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(1.0f, Inner));
        ImGui::TextUnformatted(Text.c_str());
        if (D.bBold)
        {
            // The default font has no bold face: the text is drawn once more a pixel to the right.
            const ImVec2 Min = ImGui::GetItemRectMin();
            DrawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(Min.x + 1.0f, Min.y), ToDrawColor(D.Color), Text.c_str(), nullptr,
                              D.bWrap ? std::max(1.0f, Inner) : 0.0f);
        }
        if (D.bWrap) ImGui::PopTextWrapPos();
        if (bClip) ImGui::PopClipRect();
        ImGui::PopStyleColor();
        ImGui::SetWindowFontScale(1.0f);
        break;
    }
    case EMMDeclarationKind::EditableText:
    {
        // The field's text as the layout gave it; ImGui keeps its own copy while the field is active.
        std::string& Shown = EditBuffers.FindOrAdd(D.Identity);
        Shown = TCHAR_TO_UTF8(*D.Text);
        // ImGui writes into a buffer of fixed size and takes no more than fits. A short text gets
        // 8192 bytes; one of 5000 bytes gets 10001, so there is room to go on typing.
        std::vector<char> Buffer(std::max<size_t>(8192, Shown.size() * 2 + 1), '\0');
        std::copy(Shown.begin(), Shown.end(), Buffer.begin());
        ImGui::SetNextItemWidth(std::max(40.0f, Inner));
        if (ImGui::InputText("##field", Buffer.data(), Buffer.size()))
        {
            const FString Typed = UTF8_TO_TCHAR(Buffer.data());
            // The edit waits here for TakeEdit in the next Declare. The retained field gets the
            // text at once as well, so a layout that reads the field sees it without asking for
            // the edit.
            PendingEdits.Add(D.Identity, Typed);
            if (UEditableText* Field = Cast<UEditableText>(D.Widget)) Field->SetText(FText::FromString(Typed));
        }
        break;
    }
    case EMMDeclarationKind::Spacer:
        ImGui::Dummy(ImVec2(float(D.Size.X), float(D.Size.Y)));
        break;
    case EMMDeclarationKind::Paint:
    {
        ImGui::Dummy(ImVec2(float(D.Size.X), float(D.Size.Y)));
        // The callback gets the screen rectangle that the dummy has just reserved, so the layout
        // already accounts for whatever it draws inside it.
        if (D.PaintCallback) D.PaintCallback(FMMDrawnRect{ToVector(ImGui::GetItemRectMin()), ToVector(ImGui::GetItemRectMax())});
        break;
    }
    case EMMDeclarationKind::CheckBox:
    {
        // ImGui toggles a local copy. The declaration keeps its value, so the box shows the new
        // state only once the layout takes the check and declares it. For a disabled widget the
        // change is dropped.
        bool bChecked = D.bChecked;
        const bool bEnabled = !D.Widget || D.Widget->GetIsEnabled();
        if (ImGui::Checkbox("##check", &bChecked) && bEnabled) PendingChecks.Add(D.Identity, bChecked);
        break;
    }
    case EMMDeclarationKind::Slider:
    {
        double Value = D.Value;
        ImGui::SetNextItemWidth(std::max(40.0f, Inner));
        int32 Pushed = 0;
        if (D.bHasLook)
        {
            ImGui::PushStyleColor(ImGuiCol_FrameBg, ToImColor(D.BrushColor));
            ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ToImColor(D.OutlineColor));
            ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ToImColor(D.OutlineColor));
            ImGui::PushStyleColor(ImGuiCol_SliderGrab, ToImColor(D.Color));
            ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, ToImColor(D.Color));
            ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, std::max(1.0f, float(D.Size.X)));
            // OutlineWidth serves as the height of the slider's frame here, and ImGui makes a
            // frame as high as the font plus twice this padding. A height of 21 with a font of 13
            // gives (21 - 13) / 2 = 4 above and below; a height below the font's gives no padding.
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, std::max(0.0f, (D.OutlineWidth - ImGui::GetFontSize()) * 0.5f)));
            // This has to equal the number of colours pushed above. It also marks that the two
            // style variables were pushed, so a slider without a look pops nothing.
            Pushed = 5;
        }
        // The empty format keeps ImGui from writing the number on the slider.
        if (ImGui::SliderScalar("##slider", ImGuiDataType_Double, &Value, &D.MinValue, &D.MaxValue, "") && (!D.Widget || D.Widget->GetIsEnabled()))
        {
            PendingValues.Add(D.Identity, Value);
        }
        if (Pushed)
        {
            ImGui::PopStyleVar(2);
            ImGui::PopStyleColor(Pushed);
        }
        break;
    }
    case EMMDeclarationKind::ComboBox:
    {
        ImGui::SetNextItemWidth(std::max(40.0f, Inner));
        int32 Colours = 0;
        int32 Vars = 0;
        if (D.ComboLook)
        {
            const FMMComboLook& Look = *D.ComboLook;
            ImGui::PushStyleColor(ImGuiCol_FrameBg, ToImColor(Look.ButtonColor));
            ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ToImColor(Look.HoveredButtonColor));
            ImGui::PushStyleColor(ImGuiCol_Button, ToImColor(Look.ButtonColor));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ToImColor(Look.HoveredButtonColor));
            ImGui::PushStyleColor(ImGuiCol_PopupBg, ToImColor(Look.MenuColor));
            ImGui::PushStyleColor(ImGuiCol_Border, ToImColor(Look.MenuOutlineColor));
            ImGui::PushStyleColor(ImGuiCol_Header, ToImColor(Look.SelectedRowColor));
            ImGui::PushStyleColor(ImGuiCol_HeaderHovered, ToImColor(Look.HoveredRowColor));
            ImGui::PushStyleColor(ImGuiCol_HeaderActive, ToImColor(Look.HoveredRowColor));
            ImGui::PushStyleColor(ImGuiCol_Text, ToImColor(Look.TextColor));
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(Look.ContentPadding.Left, Look.ContentPadding.Top));
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, Look.RowPadding.Top + Look.RowPadding.Bottom));
            ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, Look.MenuCornerRadius);
            // These counts have to follow the pushes above when one is added or removed, as
            // ImGui's style stacks must be balanced at the end.
            Colours = 10;
            Vars = 3;
        }
        // With row content the button shows the selected option's row in place of its text.
        const bool bRows = bool(D.RowContent);
        const std::string Preview = bRows ? std::string() : std::string(TCHAR_TO_UTF8(*D.Text));
        // The button's place and measures are taken before it is drawn, because the selected row
        // is laid over it later, when the cursor has moved on.
        const ImVec2 FrameMin = ImGui::GetCursorScreenPos();
        const ImVec2 FrameSize(std::max(40.0f, Inner), ImGui::GetFrameHeight());
        const ImVec2 ContentPadding = ImGui::GetStyle().FramePadding;
        const bool bOpen = ImGui::BeginCombo("##combo", Preview.c_str());
        // The widget is told on each drawing whether its menu is open, closed frames included.
        if (UComboBoxString* Combo = Cast<UComboBoxString>(D.Widget)) Combo->NoteDrawnOpen(bOpen);
        if (bOpen)
        {
            for (int32 Option = 0; Option < D.Options.Num(); ++Option)
            {
                // The index serves as the id, so two options with the same text remain separate
                // rows. The branch for row content leaves the loop early and has to pop it itself.
                ImGui::PushID(Option);
                const bool bSelected = Option == D.SelectedIndex;
                if (bRows)
                {
                    if (RenderComboRow(D, Option, bSelected)) DeliverComboChoice(D, Option);
                    ImGui::PopID();
                    continue;
                }
                if (D.ComboLook)
                {
                    // Rows rest on the row fill; the selected one's text is its own colour.
                    const ImVec2 At = ImGui::GetCursorScreenPos();
                    const float Height = ImGui::GetTextLineHeight();
                    ImGui::GetWindowDrawList()->AddRectFilled(At, ImVec2(At.x + ImGui::GetContentRegionAvail().x, At.y + Height),
                                                              ToDrawColor(D.ComboLook->RowColor));
                }
                if (D.ComboLook && bSelected) ImGui::PushStyleColor(ImGuiCol_Text, ToImColor(D.ComboLook->SelectedTextColor));
                const bool bChosen = ImGui::Selectable(TCHAR_TO_UTF8(*D.Options[Option]), bSelected);
                if (D.ComboLook && bSelected) ImGui::PopStyleColor();
                if (bChosen) DeliverComboChoice(D, Option);
                ImGui::PopID();
            }
            ImGui::EndCombo();
            // Rows of options that went away are let go.
            if (TMap<FString, TObjectPtr<UMMCallbackView>>* Rows = ComboRowViews.Find(D.Identity))
            {
                for (auto It = Rows->CreateIterator(); It; ++It)
                {
                    const FString& Row = It.Key();
                    // Skipping the "#" leaves the option's number. When five options become three,
                    // the rows "#3" and "#4" go and "#2" stays; the button's own view has no
                    // number and is always kept.
                    if (Row != TEXT("#shown") && FCString::Atoi(*Row + 1) >= D.Options.Num()) It.RemoveCurrent();
                }
            }
        }
        if (bRows)
        {
            // The selected option's row, clipped to the button less its padding and its arrow.
            const ImVec2 After = ImGui::GetCursorScreenPos();
            const ImVec2 ContentMin(FrameMin.x + ContentPadding.x, FrameMin.y + ContentPadding.y);
            // The arrow takes a square as wide as the button is high: a button of 200 by 21 leaves
            // the row 179, less the padding on the left. The check below skips the row when
            // nothing is left.
            const ImVec2 ContentMax(FrameMin.x + FrameSize.x - FrameSize.y, FrameMin.y + FrameSize.y - ContentPadding.y);
            if (ContentMax.x > ContentMin.x)
            {
                if (UMMCallbackView* Shown = GetComboRowView(D.Widget, INDEX_NONE))
                {
                    ImGui::PushClipRect(ContentMin, ContentMax, true);
                    ImGui::SetCursorScreenPos(ContentMin);
                    ImGui::BeginGroup();
                    ImGui::PushItemWidth(ContentMax.x - ContentMin.x);
                    Shown->Render();
                    ImGui::PopItemWidth();
                    ImGui::EndGroup();
                    ImGui::PopClipRect();
                }
            }
            // Drawing the row moved the cursor back over the button; this returns it to where the
            // combo box ended, so the next widget follows as usual.
            ImGui::SetCursorScreenPos(After);
        }
        if (Vars) ImGui::PopStyleVar(Vars);
        if (Colours) ImGui::PopStyleColor(Colours);
        break;
    }
    case EMMDeclarationKind::ListView:
    {
        UMMListView* List = Cast<UMMListView>(D.Widget);
        for (int32 Child : GetChildren(Index))
        {
            const FMMDeclaration& Entry = Declarations[Child];
            const FMMDrawnRect* EntryRect = LastRects.Find(Entry.Identity);
            // The highlight goes beneath the entry, so it is drawn first and uses the entry's
            // rectangle from the last drawing. An entry drawn for the first time has none and gets
            // no highlight in that frame.
            if (EntryRect && (Entry.bChecked || ImGui::IsMouseHoveringRect(ImVec2(float(EntryRect->Min.X), float(EntryRect->Min.Y)),
                                                                          ImVec2(float(EntryRect->Max.X), float(EntryRect->Max.Y)))))
            {
                DrawList->AddRectFilled(ImVec2(float(EntryRect->Min.X), float(EntryRect->Min.Y)), ImVec2(float(EntryRect->Max.X), float(EntryRect->Max.Y)),
                                        ImGui::GetColorU32(Entry.bChecked ? ImGuiCol_Header : ImGuiCol_HeaderHovered));
            }
            RenderNode(Child, Inner);
            // A click on the entry (press and release over it, not taken by a widget inside it) picks its item.
            const ImVec2 Min = ImGui::GetItemRectMin();
            const ImVec2 Max = ImGui::GetItemRectMax();
            if (List && ImGui::IsMouseHoveringRect(Min, Max) && ImGui::IsMouseReleased(ImGuiMouseButton_Left) && !ImGui::IsAnyItemActive() &&
                !ImGui::IsAnyItemHovered())
            {
                UObject* Item = nullptr;
                if (const IUserObjectListEntry* Shown = dynamic_cast<const IUserObjectListEntry*>(Entry.Widget)) Item = Shown->GetListItemObject();
                // The identity makes the entry's declaration report bClicked in the next pass; the
                // event tells the list itself at the end of this Render.
                PendingClicks.Add(Entry.Identity);
                // Both are held weakly, since an earlier handler may let go of the list or the
                // item before this event runs. Without its list the event does nothing; without
                // its item it passes null.
                TWeakObjectPtr<UMMListView> Weak(List);
                TWeakObjectPtr<UObject> WeakItem(Item);
                EventsToDeliver.Add([Weak, WeakItem]() {
                    UMMListView* Target = Weak.Get();
                    if (!Target) return;
                    Target->SetSelectedItem(WeakItem.Get());
                    if (Target->OnItemClicked) Target->OnItemClicked(WeakItem.Get());
                });
            }
        }
        if (List) List->bScrollToTop = false;
        break;
    }
    case EMMDeclarationKind::Border:
        if (Last)
        {
            const ImVec2 Min(float(Last->Min.X), float(Last->Min.Y));
            const ImVec2 Max(float(Last->Max.X), float(Last->Max.Y));
            DrawList->AddRectFilled(Min, Max, ToDrawColor(D.BrushColor), D.CornerRadius);
            if (D.OutlineWidth > 0.0f) DrawList->AddRect(Min, Max, ToDrawColor(D.OutlineColor), D.CornerRadius, 0, D.OutlineWidth);
        }
        RenderChildren(Index, Inner);
        break;
    case EMMDeclarationKind::ScrollBox:
        RenderScrollBox(Index, Inner);
        break;
    case EMMDeclarationKind::SizeBox:
    {
        // A maximum needs the child's full height, known only from an earlier drawing, so this
        // case has its own method.
        if (D.MaxHeight)
        {
            RenderMaxHeightBox(Index, D.WidthOverride ? *D.WidthOverride : Inner);
            break;
        }
        const float Width = D.WidthOverride ? *D.WidthOverride : Inner;
        if (D.WidthOverride) ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + Width);
        RenderChildren(Index, Width);
        if (D.WidthOverride) ImGui::PopTextWrapPos();
        const ImVec2 Size = ImGui::GetItemRectSize();
        if ((D.WidthOverride && Size.x < *D.WidthOverride) || (D.HeightOverride && Size.y < *D.HeightOverride))
        {
            // A child smaller than the override is padded by a dummy laid over it from the same
            // start, which widens the group: an override of 200 by 50 around a child of 120 by 20
            // gives 200 by 50. A child that is larger is not cut.
            ImGui::SetCursorScreenPos(Start);
            ImGui::Dummy(ImVec2(D.WidthOverride ? *D.WidthOverride : Size.x, D.HeightOverride ? *D.HeightOverride : Size.y));
        }
        break;
    }
    case EMMDeclarationKind::Button:
    {
        if (Last)
        {
            const ImVec2 Min(float(Last->Min.X), float(Last->Min.Y));
            const ImVec2 Max(float(Last->Max.X), float(Last->Max.Y));
            const bool bHovered = ImGui::IsMouseHoveringRect(Min, Max);
            const bool bPressed = bHovered && ImGui::IsMouseDown(ImGuiMouseButton_Left);
            static const FButtonStyle DefaultStyle = FButtonStyle::GetDefault();
            const UButton* Button = Cast<UButton>(D.Widget);
            if (Button && !(Button->GetStyle() == DefaultStyle))
            {
                // A styled button shows its state's brush colour.
                const FButtonStyle& Style = Button->GetStyle();
                // The order of the tests is the precedence: disabled hides every other state, and
                // pressed comes before hovered because a pressed button is hovered too.
                const FSlateBrush& Brush = !Button->GetIsEnabled() ? Style.Disabled : bPressed ? Style.Pressed : bHovered ? Style.Hovered : Style.Normal;
                DrawList->AddRectFilled(Min, Max, ToDrawColor(Brush.TintColor), 3.0f);
            }
            else
            {
                const ImGuiCol Color = bPressed ? ImGuiCol_ButtonActive : bHovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
                DrawList->AddRectFilled(Min, Max, ImGui::GetColorU32(Color), 3.0f);
            }
        }
        ImGui::Dummy(ImVec2(0.0f, 2.0f));
        ImGui::Dummy(ImVec2(4.0f, 0.0f));
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::BeginGroup();
        // The insets of 4 on either side are taken off the width. EstimateSize adds the same 8 by
        // 4, and GetHeightLimit counts the 4 of height, so the three have to change together.
        RenderChildren(Index, std::max(0.0f, Inner - 8.0f));
        ImGui::EndGroup();
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::Dummy(ImVec2(4.0f, 0.0f));
        ImGui::Dummy(ImVec2(0.0f, 2.0f));
        break;
    }
    case EMMDeclarationKind::MenuAnchor:
        RenderChildren(Index, Inner);
        break;
    case EMMDeclarationKind::Widget:
        if (UMMWidget* Nested = Cast<UMMWidget>(D.Widget)) Nested->Render();
        else if (IMMImmediateWidget* Own = dynamic_cast<IMMImmediateWidget*>(D.Widget))
        {
            // It draws itself in its slot's width, and in the height of a size box it sits in.
            FMMImmediateArea Area{this, Inner, {}};
            // Only a fixed height directly around the widget is passed on; otherwise the area's
            // height stays unset.
            if (Declarations.IsValidIndex(D.Parent) && Declarations[D.Parent].Kind == EMMDeclarationKind::SizeBox) Area.Height = Declarations[D.Parent].HeightOverride;
            Own->DrawImmediate(Area);
        }
        else if (D.Widget) FImGuiWidgetDrawer::Draw(D.Widget);
        break;
    default:
        RenderChildren(Index, Inner);
        break;
    }
    ImGui::EndGroup();
    const ImVec2 ContentMin = ImGui::GetItemRectMin();
    const ImVec2 ContentMax = ImGui::GetItemRectMax();
    if (D.Kind == EMMDeclarationKind::Button)
    {
        // The whole button area takes the press; a click is a release over it.
        ImGui::SetCursorScreenPos(ContentMin);
        // ImGui does not accept an invisible button without width or height, so an empty button
        // still gets one pixel each way.
        const ImVec2 Size(std::max(1.0f, ContentMax.x - ContentMin.x), std::max(1.0f, ContentMax.y - ContentMin.y));
        const bool bEnabled = !D.Widget || D.Widget->GetIsEnabled();
        if (ImGui::InvisibleButton("##press", Size) && bEnabled)
        {
            // A click goes two ways: the identity makes WasClicked true in the next Declare, and
            // the widget has its handler called at the end of this Render. A disabled button takes
            // the press but reports nothing.
            PendingClicks.Add(D.Identity);
            ClicksToDeliver.Add(D.Widget);
        }
    }
    if (D.Padding.Right > 0.0f)
    {
        ImGui::SameLine(0.0f, 0.0f);
        ImGui::Dummy(ImVec2(D.Padding.Right, 0.0f));
    }
    if (D.Padding.Bottom > 0.0f) ImGui::Dummy(ImVec2(0.0f, D.Padding.Bottom));
    ImGui::EndGroup();
    const FMMDrawnRect Drawn{ToVector(ContentMin), ToVector(ContentMax)};
    // Drawing the children may have added to the map, so the slot found at the start is used again
    // only if it still carries this identity. This saves a second search by text for nodes drawn
    // before; a first drawing adds its entry.
    if (LastRects.IsValidId(LastId) && LastRects.Get(LastId).Key.Equals(D.Identity)) LastRects.Get(LastId).Value = Drawn;
    else LastRects.Add(D.Identity, Drawn);
    // The widget's own fade ends here, so its tip and its menu, which are windows of their own,
    // are not faded by it.
    if (bFaded) ImGui::PopStyleVar();
    if (D.ToolTipContent && ImGui::IsMouseHoveringRect(ContentMin, ContentMax))
    {
        // The rich tip declares its content as it shows, and is drawn in the tip's window.
        if (UMMCallbackView* View = GetToolTipView(D.Widget))
        {
            ImGui::BeginTooltip();
            View->Render();
            ImGui::EndTooltip();
        }
    }
    else if (!D.ToolTip.IsEmpty() && ImGui::IsMouseHoveringRect(ContentMin, ContentMax)) ImGui::SetTooltip("%s", TCHAR_TO_UTF8(*D.ToolTip));

    // An open menu shows as a window of its own below its anchor.
    if (D.Kind == EMMDeclarationKind::MenuAnchor)
    {
        UMenuAnchor* Anchor = Cast<UMenuAnchor>(D.Widget);
        // Forgetting a closed menu lets it take the focus again the next time it opens.
        if (!Anchor || !Anchor->IsOpen()) FocusedMenus.Remove(D.Identity);
        if (Anchor && Anchor->IsOpen())
        {
            ImGui::SetNextWindowPos(ImVec2(ContentMin.x, ContentMax.y));
            // A window's name is not affected by the ids pushed around it, so the identity is put
            // in the name to keep the menus of different anchors apart.
            const std::string Name = std::string("##menu") + TCHAR_TO_UTF8(*D.Identity);
            // The menu takes the focus once, as it opens; taking it every frame would cancel the
            // presses of the window behind it.
            if (Anchor->IsMenuFocused() && !FocusedMenus.Contains(D.Identity)) ImGui::SetNextWindowFocus();
            FocusedMenus.Add(D.Identity);
            if (ImGui::Begin(Name.c_str(), nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings))
            {
                UWidget* Menu = Anchor->GetMenuWidget();
                // The menu's widget is not part of this record and was not declared with it, so it
                // is both declared and drawn here.
                if (UMMWidget* MenuWidget = Cast<UMMWidget>(Menu)) MenuWidget->DrawFrame();
                else if (Menu) FImGuiWidgetDrawer::Draw(Menu);
            }
            // ImGui wants End after every Begin, even when Begin reports that nothing needs
            // drawing.
            ImGui::End();
        }
    }
    ImGui::PopID();
}

// ---- Scroll boxes and limited heights

float UMMWidget::GetSlotHeight(int32 Index) const
{
    const FMMDeclaration& D = Declarations[Index];
    if (const FMMDrawnRect* Rect = LastRects.Find(D.Identity)) return float(Rect->GetSize().Y) + D.Padding.GetTotalHeight();
    return float(EstimateSize(Index).Y);
}

// Walks up from a scroll box to the nearest size box with a fixed or maximum height and returns
// what that leaves for it, or -1 when no such box is around. In a size box of 300, beside a header
// of 40 in a vertical box with a spacing of 4, it gets 300 - 44 = 256. The result is at least 1,
// so a caller can tell a tight limit from none.
float UMMWidget::GetHeightLimit(int32 Index) const
{
    // What the scroll box's own padding and the panels between it and the size box take; a padding
    // is laid out as a gap followed by the line spacing.
    const float Spacing = ImGui::GetCurrentContext() ? ImGui::GetStyle().ItemSpacing.y : 0.0f;
    const auto PaddingHeight = [Spacing](const FMargin& Padding) {
        // Paddings of 8 above and 8 below with a spacing of 4 take 24, not 16. A side without
        // padding draws no gap and so adds no spacing.
        return Padding.GetTotalHeight() + (Padding.Top > 0.0f ? Spacing : 0.0f) + (Padding.Bottom > 0.0f ? Spacing : 0.0f);
    };
    float Taken = PaddingHeight(Declarations[Index].Padding);
    int32 Child = Index;
    // Child follows one step behind Parent, so that at each vertical box the branch being climbed
    // is not counted among the siblings that take room.
    for (int32 Parent = Declarations[Index].Parent; Parent != INDEX_NONE; Child = Parent, Parent = Declarations[Parent].Parent)
    {
        const FMMDeclaration& Panel = Declarations[Parent];
        if (Panel.Kind == EMMDeclarationKind::SizeBox && (Panel.HeightOverride || Panel.MaxHeight))
        {
            // With both heights set the smaller one counts. The size box's own padding is not
            // subtracted, as it lies outside the height it gives.
            float Room = Panel.HeightOverride ? *Panel.HeightOverride : std::numeric_limits<float>::max();
            if (Panel.MaxHeight) Room = std::min(Room, *Panel.MaxHeight);
            return std::max(1.0f, Room - Taken);
        }
        if (Panel.Kind == EMMDeclarationKind::VerticalBox)
        {
            for (int32 Sibling : GetChildren(Parent))
            {
                if (Sibling == Child) continue;
                const UWidget* Widget = Declarations[Sibling].Widget;
                if (Widget && Widget->GetVisibility() == ESlateVisibility::Collapsed) continue;
                Taken += GetSlotHeight(Sibling) + Spacing;
            }
        }
        // A button's content sits 2 below its top and 2 above its bottom.
        if (Panel.Kind == EMMDeclarationKind::Button) Taken += 4.0f;
        Taken += PaddingHeight(Panel.Padding);
    }
    return -1.0f;
}

// Draws a scroll box in an ImGui child window that is as high as its content, or as high as
// GetHeightLimit allows. Content of 400 under a limit of 256 gives a window of 256 that scrolls;
// content of 100 gives one of 100 without a scroll bar. Without a limit the box grows with its
// content.
void UMMWidget::RenderScrollBox(int32 Index, float Width)
{
    const FMMDeclaration& D = Declarations[Index];
    UMMScrollBox* Box = Cast<UMMScrollBox>(D.Widget);
    // The first drawing lays the content out whole to learn its height; later ones show what fits.
    const float* Drawn = ContentHeights.Find(D.Identity);
    if (!Drawn)
    {
        ImGui::BeginGroup();
        RenderChildren(Index, std::max(0.0f, Width));
        ImGui::EndGroup();
        ContentHeights.Add(D.Identity, ImGui::GetItemRectSize().y);
        return;
    }
    // Copied at once, as drawing the children may add to ContentHeights and leave the pointer
    // stale.
    const float Content = *Drawn;
    const float Limit = GetHeightLimit(Index);
    const float Height = std::max(1.0f, Limit > 0.0f ? std::min(Content, Limit) : Content);
    // Half a pixel of tolerance keeps rounding from bringing up a scroll bar when the content just
    // fits.
    const bool bScrolls = Content > Height + 0.5f;
    ImGuiWindowFlags Flags = ImGuiWindowFlags_NoBackground;
    if (!bScrolls) Flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    const float Room = std::max(1.0f, Width);
    if (ImGui::BeginChild("##scroll", ImVec2(Room, Height), false, Flags))
    {
        if (Box && Box->PendingOffset)
        {
            // The offset has to be set inside the child window, since ImGui applies it to the
            // current one. It is then cleared, so the request acts once and the user can scroll on
            // from there.
            ImGui::SetScrollY(*Box->PendingOffset);
            Box->PendingOffset.Reset();
        }
        ImGui::BeginGroup();
        RenderChildren(Index, std::max(0.0f, Room - (bScrolls ? ImGui::GetStyle().ScrollbarSize : 0.0f)));
        ImGui::EndGroup();
        // Measured again on each drawing, so content that grows or shrinks changes the box one
        // frame later.
        ContentHeights.Add(D.Identity, ImGui::GetItemRectSize().y);
        if (Box)
        {
            // The position is handed back to the widget after the content is drawn, so code
            // holding the scroll box can read where it stands and how far it can go.
            Box->ScrollOffset = ImGui::GetScrollY();
            Box->ScrollOffsetOfEnd = ImGui::GetScrollMaxY();
        }
    }
    ImGui::EndChild();
}

// Draws a size box that has a maximum height. MaxHeight has to be set, as it is read without a
// test; RenderNode calls this only when it is.
void UMMWidget::RenderMaxHeightBox(int32 Index, float Width)
{
    const FMMDeclaration& D = Declarations[Index];
    // As a scroll box: the first drawing lays the child out whole to learn its height.
    const float* Drawn = ContentHeights.Find(D.Identity);
    if (!Drawn)
    {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + Width);
        ImGui::BeginGroup();
        RenderChildren(Index, std::max(0.0f, Width));
        ImGui::EndGroup();
        ImGui::PopTextWrapPos();
        ContentHeights.Add(D.Identity, ImGui::GetItemRectSize().y);
        return;
    }
    const float Content = *Drawn;
    float Height = D.HeightOverride ? *D.HeightOverride : Content;
    // Content of 500 under a maximum of 200 gives 200, while content of 80 keeps its 80. A height
    // override of 120 gives 120 in both cases, and one above the maximum is brought down to it.
    Height = std::max(1.0f, std::min(Height, *D.MaxHeight));
    // The child is laid out in a region of that height: what lies below it is cut off.
    const float Room = std::max(1.0f, Width);
    if (ImGui::BeginChild("##limit", ImVec2(Room, Height), false, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
    {
        // The wrap position belongs to a window, so it is pushed inside the child window and
        // popped before that window ends.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + Room);
        ImGui::BeginGroup();
        RenderChildren(Index, Room);
        ImGui::EndGroup();
        ImGui::PopTextWrapPos();
        ContentHeights.Add(D.Identity, ImGui::GetItemRectSize().y);
    }
    ImGui::EndChild();
}
