/*
 * Runs drag and drop for widgets, with a world subsystem holding the one drag object in progress.
 * A press on a drag widget asks Blueprint for a drag object and hands it to the subsystem, which
 * announces it and moves its visual to the cursor on each tick. While a drag is active, mouse
 * events on drag widgets go to the drag events instead of the base class. Ending or cancelling
 * goes through one shared routine, which runs the object's events, removes the visual, tells
 * listeners and then discards the object.
 */
#include "UI/RZ_DragDrop.h"

#include "Blueprint/GameViewportSubsystem.h"
#include "Blueprint/UserWidget.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Sound/SoundBase.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_DragDropObject)
    .Property("PlayerController", &ThisClass::PlayerController, CPF_Transient | CPF_BlueprintVisible)
    .Property("DragDropWidget", &ThisClass::DragDropWidget, CPF_Transient | CPF_BlueprintVisible)
    .Property("DragDropWidgetOrigo", &ThisClass::DragDropWidgetOrigo, CPF_BlueprintVisible)
    .Property("StartDragAndDropSound", &ThisClass::StartDragAndDropSound, CPF_Edit | CPF_BlueprintVisible)
    .Property("StopDragAndDropSound", &ThisClass::StopDragAndDropSound, CPF_Edit | CPF_BlueprintVisible)
    .Function("SetDragDropWidget", &ThisClass::SetDragDropWidget, FUNC_BlueprintCallable, {"InDragDropWidget", "InWidgetOrigo"})
    .Function("SetStartDragAndDropSound", &ThisClass::SetStartDragAndDropSound, FUNC_BlueprintCallable, {"Sound"})
    .Function("SetStopDragAndDropSound", &ThisClass::SetStopDragAndDropSound, FUNC_BlueprintCallable, {"Sound"})
    .Event("K2_OnEndDragDrop", &ThisClass::K2_OnEndDragDrop_Implementation, FUNC_BlueprintEvent)
    .Event("K2_OnCancelDragDrop", &ThisClass::K2_OnCancelDragDrop_Implementation, FUNC_BlueprintEvent);

IMPLEMENT_CLASS(URZ_DragDropSubsystem)
    .Property("OnDragDropStarted", &ThisClass::OnDragDropStarted, CPF_BlueprintAssignable)
    .Property("OnDragDropEnded", &ThisClass::OnDragDropEnded, CPF_BlueprintAssignable)
    .Property("DragDropObject", &ThisClass::DragDropObject, CPF_Transient | CPF_BlueprintVisible)
    .Property("DragHoverCount", &ThisClass::DragHoverCount, CPF_Transient | CPF_BlueprintVisible)
    .Property("DragStartRealTimeSeconds", &ThisClass::DragStartRealTimeSeconds, CPF_Transient | CPF_BlueprintVisible)
    .Function("Get", &ThisClass::Get, FUNC_BlueprintCallable | FUNC_Static, {"WorldContextObject"})
    .Function("StartDragDrop", &ThisClass::StartDragDrop, FUNC_BlueprintCallable, {"InDragDropObject"})
    .Function("EndDragDrop", &ThisClass::EndDragDrop, FUNC_BlueprintCallable)
    .Function("CancelDragDrop", &ThisClass::CancelDragDrop, FUNC_BlueprintCallable)
    .Function("IsDragging", &ThisClass::IsDragging, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetDragDropObject", &ThisClass::GetDragDropObject, FUNC_BlueprintCallable | FUNC_BlueprintPure);

IMPLEMENT_CLASS(URZ_DragDropWidget)
    .Event("K2_OnDragDropDetected", &ThisClass::K2_OnDragDropDetected_Implementation, FUNC_BlueprintEvent, {"MyGeometry", "PointerEvent"})
    .Event("K2_DragDropClick", &ThisClass::K2_DragDropClick_Implementation, FUNC_BlueprintEvent, {"InGeometry", "InMouseEvent", "DragDropObject"})
    .Event("K2_DragDropRelease", &ThisClass::K2_DragDropRelease_Implementation, FUNC_BlueprintEvent,
           {"InGeometry", "InMouseEvent", "DragDropObject"})
    .Event("K2_DragDropEnter", &ThisClass::K2_DragDropEnter_Implementation, FUNC_BlueprintEvent, {"InGeometry", "InMouseEvent", "DragDropObject"})
    .Event("K2_DragDropLeave", &ThisClass::K2_DragDropLeave_Implementation, FUNC_BlueprintEvent, {"InMouseEvent", "DragDropObject"});

// Drag-and-drop object

UWorld* URZ_DragDropObject::GetWorld() const
{
    // Starts at the outer because asking this object for its world would call this same function
    // again. The nearest outer that has a world wins.
    for (UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
    {
        if (UWorld* World = Outer->GetWorld()) return World;
    }
    return nullptr;
}

void URZ_DragDropObject::SetDragDropWidget(UUserWidget* InDragDropWidget, FVector2D InWidgetOrigo)
{
    const UWorld* World = GetWorld();
    PlayerController = World ? World->GetFirstPlayerController() : nullptr;
    DragDropWidget = InDragDropWidget;
    DragDropWidgetOrigo = InWidgetOrigo;
    if (DragDropWidget)
    {
        // Hit-test invisible, so the visual under the cursor doesn't catch the mouse events meant
        // for the widgets beneath it.
        DragDropWidget->SetVisibility(ESlateVisibility::HitTestInvisible);
        DragDropWidget->AddToViewport(0);
    }
    // Placed right away, so the visual doesn't wait at a default position for the subsystem's next
    // tick.
    PlaceWidgetAtCursor();
    if (IsValid(StartDragAndDropSound)) USoundPlaybackSubsystem::PlaySound2D(this, StartDragAndDropSound);
}

void URZ_DragDropObject::PlaceWidgetAtCursor()
{
    if (!DragDropWidget) return;
    const UGameViewportSubsystem* Viewport = UGameViewportSubsystem::Get(DragDropWidget->GetOwningLocalPlayer());
    if (!Viewport) return;
    // The grab offset is in unscaled widget units, so it is multiplied by the viewport scale to
    // match the mouse position. With the mouse at (500, 300), an offset of (20, 10) and a scale of
    // 1.5, the result is (470, 285).
    const FVector2D Position = Viewport->GetMousePosition() - DragDropWidgetOrigo * static_cast<double>(Viewport->GetViewportScale());
    // Passing true has the DPI scale taken out of the position again.
    DragDropWidget->SetPositionInViewport(Position, true);
}

void URZ_DragDropObject::K2_OnEndDragDrop()
{
    // Dispatched by name, so a Blueprint override runs in place of the native implementation.
    ProcessEventWithArgs(this, TEXT("K2_OnEndDragDrop"));
}

void URZ_DragDropObject::K2_OnCancelDragDrop()
{
    ProcessEventWithArgs(this, TEXT("K2_OnCancelDragDrop"));
}

// Subsystem

URZ_DragDropSubsystem* URZ_DragDropSubsystem::Get(const UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    // A world being torn down counts as having no subsystem, so callers must handle null.
    if (!World || World->IsTearingDown()) return nullptr;
    return World->GetSubsystem<URZ_DragDropSubsystem>();
}

void URZ_DragDropSubsystem::StartDragDrop(URZ_DragDropObject* InDragDropObject)
{
    // A new drag replaces the one in progress only once that one has ended, so its widget never
    // stays behind on the viewport.
    if (IsDragging()) CancelDragDrop();
    const UWorld* World = GetWorld();
    DragStartRealTimeSeconds = World ? World->GetRealTimeSeconds() : 0.0;
    DragHoverCount = 0;
    // Set before the broadcast, so listeners that look at the subsystem find the new drag. A null
    // object still cancels the previous drag and resets the counters, but announces nothing.
    DragDropObject = InDragDropObject;
    if (DragDropObject) OnDragDropStarted.Broadcast(DragDropObject);
}

void URZ_DragDropSubsystem::EndDragDrop()
{
    FinishDragDrop(false);
}

void URZ_DragDropSubsystem::CancelDragDrop()
{
    FinishDragDrop(true);
}

// Shared end of a drag; without a drag object it does nothing, so ending twice in a row is
// harmless.
void URZ_DragDropSubsystem::FinishDragDrop(bool bCancelled)
{
    URZ_DragDropObject* Object = DragDropObject;
    if (!Object) return;
    // A cancelled drag gets both events, cancel first and then end, so cleanup common to both
    // outcomes belongs in the end event.
    if (bCancelled) Object->K2_OnCancelDragDrop();
    Object->K2_OnEndDragDrop();
    // A drag object without a widget (or whose widget went) ends all the same.
    if (UUserWidget* Widget = Object->DragDropWidget)
    {
        Widget->RemoveFromParent();
        Widget->MarkAsGarbage();
        Object->DragDropWidget = nullptr;
    }
    if (IsValid(Object->StopDragAndDropSound)) USoundPlaybackSubsystem::PlaySound2D(Object, Object->StopDragAndDropSound);
    // Listeners receive the object before it is marked as garbage, but its widget is already gone.
    // They shouldn't keep the pointer afterwards.
    OnDragDropEnded.Broadcast(Object);
    Object->MarkAsGarbage();
    // The field still holds the finished object during the callbacks above. The comparison leaves
    // a different object alone if one has been put there meanwhile.
    if (DragDropObject == Object) DragDropObject = nullptr;
}

double URZ_DragDropSubsystem::GetSecondsSinceDragStart() const
{
    const UWorld* World = GetWorld();
    // Without a world the elapsed time is 0, so it can't count as a long hold.
    return World ? World->GetRealTimeSeconds() - DragStartRealTimeSeconds : 0.0;
}

void URZ_DragDropSubsystem::Tick(float DeltaTime)
{
    if (DragDropObject) DragDropObject->PlaceWidgetAtCursor();
}

TStatId URZ_DragDropSubsystem::GetStatId() const
{
    RETURN_QUICK_DECLARE_CYCLE_STAT(URZ_DragDropSubsystem, STATGROUP_Tickables);
}

// Drag-and-drop widget

URZ_DragDropSubsystem* URZ_DragDropWidget::GetDragDrop() const
{
    const ULocalPlayer* Player = GetOwningLocalPlayer();
    // The local player is the preferred context for finding the world; the widget itself serves
    // when it has no player.
    return URZ_DragDropSubsystem::Get(Player ? static_cast<const UObject*>(Player) : this);
}

URZ_DragDropSubsystem* URZ_DragDropWidget::GetActiveDragDrop() const
{
    URZ_DragDropSubsystem* DragDrop = GetDragDrop();
    // Folds "no subsystem" and "no drag" into null, so the mouse handlers need a single test.
    return DragDrop && DragDrop->IsDragging() ? DragDrop : nullptr;
}

FReply URZ_DragDropWidget::ToReply(const FEventReply& Reply)
{
    // Only the handled flag is carried over to the Slate reply.
    return Reply.IsEventHandled() ? FReply::Handled() : FReply::Unhandled();
}

FReply URZ_DragDropWidget::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    if (URZ_DragDropSubsystem* Active = GetActiveDragDrop())
    {
        // With a drag already in hand, a press is a click on a possible target: it can't start a
        // second drag, and the base class doesn't see it.
        return ToReply(K2_DragDropClick(InGeometry, InMouseEvent, Active->GetDragDropObject()));
    }
    const FReply Reply = Super::NativeOnMouseButtonDown(InGeometry, InMouseEvent);
    // A press the base class has handled never starts a drag.
    if (Reply.IsEventHandled()) return Reply;
    const FKey Button = InMouseEvent.GetEffectingButton();
    const bool bDragButton = Button == EKeys::LeftMouseButton || Button == EKeys::MiddleMouseButton;
    if (!bDragButton || !InMouseEvent.IsMouseButtonDown(Button)) return Reply;
    // The drag starts on the press itself, and the press is then handled.
    URZ_DragDropObject* Detected = K2_OnDragDropDetected(InGeometry, InMouseEvent);
    // Blueprint refuses the drag by returning null, and the press then stays unhandled.
    URZ_DragDropSubsystem* DragDrop = IsValid(Detected) ? GetDragDrop() : nullptr;
    if (!DragDrop) return Reply;
    DragDrop->StartDragDrop(Detected);
    return FReply::Handled();
}

FReply URZ_DragDropWidget::NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    URZ_DragDropSubsystem* Active = GetActiveDragDrop();
    // Tells a drop from the release of the press that began the drag. A quick release with an
    // enter count of 1 goes to the base class and the drag stays in hand, to be placed by a later
    // click. A second entry, or a hold longer than MinSecondsBeforeDrop, makes the release a drop;
    // a hold of exactly that length doesn't.
    if (Active && (Active->GetEnterCount() > 1 || Active->GetSecondsSinceDragStart() > MinSecondsBeforeDrop))
    {
        return ToReply(K2_DragDropRelease(InGeometry, InMouseEvent, Active->GetDragDropObject()));
    }
    return Super::NativeOnMouseButtonUp(InGeometry, InMouseEvent);
}

FReply URZ_DragDropWidget::NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    // The second press of a fast pair arrives as a double click, so it is passed on as a normal
    // press; otherwise it would be lost to dragging.
    return NativeOnMouseButtonDown(InGeometry, InMouseEvent);
}

void URZ_DragDropWidget::NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
    if (URZ_DragDropSubsystem* Active = GetActiveDragDrop())
    {
        K2_DragDropEnter(InGeometry, InMouseEvent, Active->GetDragDropObject());
        // Noted after the event, so the entry isn't yet counted while Blueprint handles it. This
        // count feeds the drop test in NativeOnMouseButtonUp.
        Active->NoteDragDropWidgetEntered();
        return;
    }
    Super::NativeOnMouseEnter(InGeometry, InMouseEvent);
}

void URZ_DragDropWidget::NativeOnMouseLeave(const FPointerEvent& InMouseEvent)
{
    if (URZ_DragDropSubsystem* Active = GetActiveDragDrop())
    {
        // Leaving sends the event but doesn't touch the enter count or end the drag.
        K2_DragDropLeave(InMouseEvent, Active->GetDragDropObject());
        return;
    }
    Super::NativeOnMouseLeave(InMouseEvent);
}

URZ_DragDropObject* URZ_DragDropWidget::K2_OnDragDropDetected(FGeometry MyGeometry, const FPointerEvent& PointerEvent)
{
    // The returned object becomes the drag object, so the override has to create it and set up its
    // widget.
    return ProcessEventWithArgs<URZ_DragDropObject*>(this, TEXT("K2_OnDragDropDetected"), MyGeometry, PointerEvent);
}

FEventReply URZ_DragDropWidget::K2_DragDropClick(FGeometry InGeometry, const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject)
{
    // The reply decides whether the click counts as handled. The calling handler doesn't finish
    // the drag, so an override that accepts the drop should call EndDragDrop.
    return ProcessEventWithArgs<FEventReply>(this, TEXT("K2_DragDropClick"), InGeometry, InMouseEvent, DragDropObject);
}

FEventReply URZ_DragDropWidget::K2_DragDropRelease(FGeometry InGeometry, const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject)
{
    return ProcessEventWithArgs<FEventReply>(this, TEXT("K2_DragDropRelease"), InGeometry, InMouseEvent, DragDropObject);
}

void URZ_DragDropWidget::K2_DragDropEnter(FGeometry InGeometry, const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject)
{
    ProcessEventWithArgs(this, TEXT("K2_DragDropEnter"), InGeometry, InMouseEvent, DragDropObject);
}

void URZ_DragDropWidget::K2_DragDropLeave(const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject)
{
    ProcessEventWithArgs(this, TEXT("K2_DragDropLeave"), InMouseEvent, DragDropObject);
}
