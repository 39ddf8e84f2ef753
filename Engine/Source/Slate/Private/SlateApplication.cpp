/*
 * Holds the state of the Slate users and routes mouse events through the widget tree. Each mouse
 * event is hit tested into a path from the root to the deepest widget, which first updates hover,
 * then receives the event, and last decides the tool tip. Handlers answer with a reply, and a
 * handled reply may set or release the mouse capture that steers later events. Mouse routing and
 * capture use user 0, while focus is kept per user. Hovered widgets are held weakly, so hovering
 * does not keep them alive.
 */
#include "Framework/Application/SlateApplication.h"

#include "Math/UnrealMathUtility.h"
#include "Widgets/SToolTip.h"
#include "Widgets/SWidget.h"

FSlateApplication& FSlateApplication::Get()
{
    // Built on the first call and shared by all callers from then on.
    static FSlateApplication Application;
    return Application;
}

void FSlateRenderer::SetColorVisionDeficiencyType(EColorVisionDeficiency Type, int32 Severity, bool bCorrect, bool bShowCorrection)
{
    DeficiencyType = Type;
    // Severity is kept within 0 to 10, so 14 is stored as 10.
    DeficiencySeverity = FMath::Clamp(Severity, 0, 10);
    bCorrectDeficiency = bCorrect;
    bShowCorrectionWithDeficiency = bShowCorrection;
    ++NumChanges;
}

void FSlateRenderer::ResetColorVisionDeficiency()
{
    *this = FSlateRenderer();
}

// Users are made on demand and without gaps: asking for index 2 on an empty list makes users 0, 1
// and 2. A negative index gives null.
FSlateUser* FSlateApplication::GetUser(int32 UserIndex)
{
    if (UserIndex < 0) return nullptr;
    while (Users.Num() <= UserIndex) Users.Add(MakeUnique<FSlateUser>(Users.Num()));
    return Users[UserIndex].get();
}

void FSlateApplication::SetUserFocus(int32 UserIndex, const TSharedPtr<SWidget>& Widget, EFocusCause Cause)
{
    FSlateUser* User = GetUser(UserIndex);
    if (!User) return;
    const TSharedPtr<SWidget> Previous = User->GetFocusedWidget();
    // Listeners are told before the focus is stored, so a listener that asks the user still sees
    // the previous widget.
    FocusChangingEvent.Broadcast(UserIndex, Previous, Widget, Cause);
    User->FocusedWidget = Widget;
    // Focusing the same widget again still broadcasts, but the widget is not told a second time. A
    // null widget clears the focus.
    if (Widget && Widget != Previous) Widget->OnFocusReceived(FFocusEvent(Cause, static_cast<uint32>(UserIndex)));
}

void FSlateApplication::SetActive(bool bInActive)
{
    if (bActive == bInActive) return;
    bActive = bInActive;
    ActivationStateChangedEvent.Broadcast(bActive);
}

void FSlateApplication::ResetUsers()
{
    HoverPath.Empty();
    // Moving the pointer out first means no tool tip counts as active while OnClosed runs.
    if (const TSharedPtr<SToolTip> Closing = MoveTemp(ActiveToolTip)) Closing->OnClosed();
    Menus.Empty();
    Users.Empty();
    bInitialized = false;
    // Set directly and not through SetActive, so no activation event goes out.
    bActive = true;
}

// Returns the hit widgets from the root down to the deepest one, or an empty path when the point
// misses the root or the root's visibility rules it out.
TArray<FArrangedWidget> FSlateApplication::FindPathUnderLocation(const TSharedRef<SWidget>& Root, const FGeometry& RootGeometry, const FVector2D& Point)
{
    TArray<FArrangedWidget> Path;
    if (!RootGeometry.IsUnderLocation(Point)) return Path;
    const EVisibility RootVisibility = Root->GetVisibility();
    if (RootVisibility == EVisibility::Collapsed || RootVisibility == EVisibility::Hidden || RootVisibility == EVisibility::HitTestInvisible) return Path;
    FArrangedWidget Current{Root.ToSharedPtr(), RootGeometry};
    while (Current.Widget)
    {
        // Hit testing refreshes the cached geometry of the widgets it passes through.
        Current.Widget->SetCachedGeometry(Current.Geometry);
        Path.Add(Current);
        TArray<FArrangedWidget> Children;
        Current.Widget->ArrangeChildren(Current.Geometry, Children);
        FArrangedWidget Next;
        // Top-most first.
        for (int32 Index = Children.Num() - 1; Index >= 0 && !Next.Widget; --Index)
        {
            const FArrangedWidget& Child = Children[Index];
            const EVisibility Visibility = Child.Widget->GetVisibility();
            // These three states cut off the whole subtree. A widget that only fails
            // IsHitTestVisible is still searched for children and leaves the path at the end.
            if (Visibility == EVisibility::Collapsed || Visibility == EVisibility::Hidden || Visibility == EVisibility::HitTestInvisible) continue;
            if (Child.Geometry.IsUnderLocation(Point)) Next = Child;
        }
        // When no child is hit, Next holds no widget and the loop ends.
        Current = Next;
    }
    // Widgets that are not hit themselves stay on the path only as parents.
    Path.RemoveAll([](const FArrangedWidget& Entry) { return !Entry.Widget->IsHitTestVisible(); });
    return Path;
}

TSharedPtr<SWidget> FSlateApplication::GetMouseCaptor() const
{
    return Users.IsEmpty() ? nullptr : Users[0]->GetMouseCaptor();
}

void FSlateApplication::ReleaseAllPointerCapture()
{
    FSlateUser* User = GetUser(0);
    // Taken before the release, which clears it, and told afterwards, so the handler runs when the
    // capture is already gone.
    const TSharedPtr<SWidget> Captor = User->GetMouseCaptor();
    User->ReleaseMouseCapture();
    if (Captor) Captor->OnMouseCaptureLost();
}

FReply FSlateApplication::RouteMouseEvent(ESlateMouseEventType Type, const TSharedRef<SWidget>& Root, const FGeometry& RootGeometry, const FPointerEvent& Event)
{
    FSlateUser* User = GetUser(0);
    User->SetCursorPosition(Event.GetScreenSpacePosition());
    const TArray<FArrangedWidget> Path = FindPathUnderLocation(Root, RootGeometry, Event.GetScreenSpacePosition());

    // Hover: leave what the cursor left (deepest first), enter what it reached.
    for (int32 Index = HoverPath.Num() - 1; Index >= 0; --Index)
    {
        const TSharedPtr<SWidget> Widget = HoverPath[Index].lock();
        // Hovered widgets that were destroyed in the meantime are skipped.
        if (Widget && !Path.ContainsByPredicate([&Widget](const FArrangedWidget& Entry) { return Entry.Widget == Widget; })) Widget->OnMouseLeave(Event);
    }
    TArray<TWeakPtr<SWidget>> NewHover;
    for (const FArrangedWidget& Entry : Path)
    {
        const bool bWasHovered = HoverPath.ContainsByPredicate([&Entry](const TWeakPtr<SWidget>& Old) { return Old.lock() == Entry.Widget; });
        // The path runs from the root down, so a parent is entered before its child.
        if (!bWasHovered) Entry.Widget->OnMouseEnter(Entry.Geometry, Event);
        NewHover.Add(Entry.Widget);
    }
    HoverPath = MoveTemp(NewHover);

    auto Dispatch = [Type, &Event](SWidget& Widget, const FGeometry& Geometry) {
        switch (Type)
        {
        case ESlateMouseEventType::ButtonDown: return Widget.OnMouseButtonDown(Geometry, Event);
        case ESlateMouseEventType::ButtonUp: return Widget.OnMouseButtonUp(Geometry, Event);
        case ESlateMouseEventType::Move: return Widget.OnMouseMove(Geometry, Event);
        case ESlateMouseEventType::Wheel: return Widget.OnMouseWheel(Geometry, Event);
        }
        return FReply::Unhandled();
    };
    FReply Reply = FReply::Unhandled();
    // A captor gets the event alone, wherever the cursor is, and its reply does not bubble. Hover
    // above still follows the cursor.
    if (const TSharedPtr<SWidget> Captor = User->GetMouseCaptor())
    {
        // The captor may not be on the path, so its last cached geometry stands in for a
        // hit-tested one.
        Reply = Dispatch(*Captor, Captor->GetCachedGeometry());
    }
    else
    {
        // Bubbles from the deepest widget towards the root until one handles it. With a path of
        // window, panel and button, the button is asked first and the window last.
        for (int32 Index = Path.Num() - 1; Index >= 0 && !Reply.IsEventHandled(); --Index) Reply = Dispatch(*Path[Index].Widget, Path[Index].Geometry);
    }
    if (Reply.IsEventHandled())
    {
        // A reply that names a captor wins over one that also asks for a release.
        if (const TSharedPtr<SWidget> NewCaptor = Reply.GetMouseCaptor()) User->SetMouseCaptor(ToSharedRef(NewCaptor));
        else if (Reply.ShouldReleaseMouse()) User->ReleaseMouseCapture();
    }

    // The tool tip of the deepest hovered widget that has one; none during a capture.
    TSharedPtr<SToolTip> Wanted;
    // Checked after the reply is applied, so a press that captures the mouse closes the tool tip
    // within the same event.
    if (!User->GetMouseCaptor())
    {
        for (int32 Index = Path.Num() - 1; Index >= 0 && !Wanted; --Index) Wanted = Path[Index].Widget->GetToolTip();
    }
    UpdateToolTip(Wanted);
    return Reply;
}

void FSlateApplication::RouteMouseLeave(const FPointerEvent& Event)
{
    for (int32 Index = HoverPath.Num() - 1; Index >= 0; --Index)
    {
        if (const TSharedPtr<SWidget> Widget = HoverPath[Index].lock()) Widget->OnMouseLeave(Event);
    }
    HoverPath.Empty();
    CloseToolTip();
}

void FSlateApplication::UpdateToolTip(const TSharedPtr<SToolTip>& ToolTip)
{
    // An empty tool tip counts as none, so it closes the active one and opens nothing.
    const TSharedPtr<SToolTip> Next = ToolTip && !ToolTip->IsEmpty() ? ToolTip : nullptr;
    // Moving within the same tool tip's widget neither closes nor reopens it.
    if (Next == ActiveToolTip) return;
    if (const TSharedPtr<SToolTip> Closing = MoveTemp(ActiveToolTip)) Closing->OnClosed();
    ActiveToolTip = Next;
    if (ActiveToolTip) ActiveToolTip->OnOpening();
}

void FSlateApplication::PushMenu(const TSharedRef<SWidget>& Parent, const TSharedRef<SWidget>& Content, const FVector2D& SummonLocation, bool bFocusImmediately)
{
    // The reference points into the array and holds only until the next menu is added, so it is
    // filled at once.
    FSlateMenu& Menu = Menus.AddDefaulted_GetRef();
    Menu.Parent = Parent.ToSharedPtr();
    Menu.Content = Content.ToSharedPtr();
    Menu.SummonLocation = SummonLocation;
    Menu.bFocusImmediately = bFocusImmediately;
}
