#pragma once

#include "CoreMinimal.h"
#include "Input/Events.h"
#include "Math/Vector2D.h"
#include "Subsystems/WorldSubsystem.h"
#include "UI/TarnwickActivatableWidget.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/Object.h"

class APlayerController;
class URZ_DragDropObject;
class USoundBase;
class UUserWidget;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnDragDropEvent, URZ_DragDropObject*, DragDropObject);

// One drag in progress: the widget that follows the cursor, where it was grabbed, and the sounds of
// its start and end. The content's subclasses carry what is dragged and hear the end of the drag.
class URZ_DragDropObject : public UObject
{
    DECLARE_CLASS(URZ_DragDropObject, UObject)

public:
    URZ_DragDropObject() = default;

    // Puts the widget on the viewport (hit-test invisible, z-order 0) under the cursor, grabbed at
    // InWidgetOrigo, and plays the start sound.
    void SetDragDropWidget(UUserWidget* InDragDropWidget, FVector2D InWidgetOrigo);
    void SetStartDragAndDropSound(USoundBase* Sound) { StartDragAndDropSound = Sound; }
    void SetStopDragAndDropSound(USoundBase* Sound) { StopDragAndDropSound = Sound; }
    // Moves the widget so that its grab point is under the cursor.
    void PlaceWidgetAtCursor();

    void K2_OnEndDragDrop();
    void K2_OnCancelDragDrop();

    UWorld* GetWorld() const override;

    TObjectPtr<APlayerController> PlayerController;
    TObjectPtr<UUserWidget> DragDropWidget;
    FVector2D DragDropWidgetOrigo = FVector2D::ZeroVector;
    TObjectPtr<USoundBase> StartDragAndDropSound;
    TObjectPtr<USoundBase> StopDragAndDropSound;

protected:
    virtual void K2_OnEndDragDrop_Implementation() {}
    virtual void K2_OnCancelDragDrop_Implementation() {}
};

// The world's drag in progress, if any: starts, ends and cancels it, and moves its widget with the
// cursor every frame.
class URZ_DragDropSubsystem : public UTickableWorldSubsystem
{
    DECLARE_CLASS(URZ_DragDropSubsystem, UTickableWorldSubsystem)

public:
    URZ_DragDropSubsystem() = default;

    // The subsystem of the context's world; null for a missing context or a world being torn down.
    static URZ_DragDropSubsystem* Get(const UObject* WorldContextObject);

    // Starts a drag with the object. A drag still in progress is cancelled first, so that its widget
    // never stays behind on the viewport.
    void StartDragDrop(URZ_DragDropObject* InDragDropObject);
    // Ends the drag in progress: the object hears its end, its widget (when it has one) leaves the
    // viewport and goes, the stop sound plays, OnDragDropEnded is told and the object goes. Nothing
    // without a drag.
    void EndDragDrop();
    // As EndDragDrop, the object hearing the cancel before the end.
    void CancelDragDrop();
    bool IsDragging() const { return DragDropObject != nullptr; }
    URZ_DragDropObject* GetDragDropObject() const { return DragDropObject; }

    // Seconds of the world's real time since the drag started.
    double GetSecondsSinceDragStart() const;
    int32 GetEnterCount() const { return DragHoverCount; }
    void NoteDragDropWidgetEntered() { ++DragHoverCount; }

    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override;

    FRZ_OnDragDropEvent OnDragDropStarted;
    FRZ_OnDragDropEvent OnDragDropEnded;
    TObjectPtr<URZ_DragDropObject> DragDropObject;
    // The drag-aware widgets the cursor entered during the drag.
    int32 DragHoverCount = 0;
    double DragStartRealTimeSeconds = 0.0;

private:
    void FinishDragDrop(bool bCancelled);
};

// A screen whose mouse events drive drag and drop: a left or middle press the base leaves unhandled
// may start a drag (the content's K2_OnDragDropDetected answers the object), and during a drag
// presses, releases, enters and leaves go to the content's drag-and-drop events.
class URZ_DragDropWidget : public UTarnwickActivatableWidget
{
    DECLARE_CLASS(URZ_DragDropWidget, UTarnwickActivatableWidget)

public:
    URZ_DragDropWidget() = default;

    // A release this soon after the start of a drag (before the cursor entered two drag-and-drop
    // widgets) is no drop: the drag goes on.
    static constexpr double MinSecondsBeforeDrop = 0.3;

    FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    FReply NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    // A double click is a press.
    FReply NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    void NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
    void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) override;

    URZ_DragDropObject* K2_OnDragDropDetected(FGeometry MyGeometry, const FPointerEvent& PointerEvent);
    FEventReply K2_DragDropClick(FGeometry InGeometry, const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject);
    FEventReply K2_DragDropRelease(FGeometry InGeometry, const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject);
    void K2_DragDropEnter(FGeometry InGeometry, const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject);
    void K2_DragDropLeave(const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject);

protected:
    virtual URZ_DragDropObject* K2_OnDragDropDetected_Implementation(FGeometry MyGeometry, const FPointerEvent& PointerEvent) { return nullptr; }
    virtual FEventReply K2_DragDropClick_Implementation(FGeometry InGeometry, const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject)
    {
        return FEventReply::Unhandled();
    }
    virtual FEventReply K2_DragDropRelease_Implementation(FGeometry InGeometry, const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject)
    {
        return FEventReply::Unhandled();
    }
    virtual void K2_DragDropEnter_Implementation(FGeometry InGeometry, const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject) {}
    virtual void K2_DragDropLeave_Implementation(const FPointerEvent& InMouseEvent, URZ_DragDropObject* DragDropObject) {}

private:
    URZ_DragDropSubsystem* GetDragDrop() const;
    // The subsystem while it has a drag in progress, else null.
    URZ_DragDropSubsystem* GetActiveDragDrop() const;
    static FReply ToReply(const FEventReply& Reply);
};
