#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Framework/Application/SlateUser.h"
#include "Input/Events.h"
#include "Input/Reply.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ULocalPlayer;
class SWidget;
class UUserWidgetExtension;
class UWidgetTree;

// A widget made of other widgets. The owner runs the lifecycle: pre-construction (also at design
// time), construction when it is shown, a tick per frame, destruction when it leaves the screen.
class UUserWidget : public UWidget
{
    DECLARE_CLASS(UUserWidget, UWidget)

public:
    UUserWidget() = default;

    // Made once by whoever makes the widget (the widget containers do): the widget gets its tree,
    // then NativeOnInitialized runs. False when it had been initialized already.
    bool Initialize();
    bool IsInitialized() const { return bInitialized; }
    // The base runs the OnInitialized event, in which content builds the widget's tree.
    virtual void NativeOnInitialized();
    void OnInitialized();
    virtual void OnInitialized_Implementation() {}

    virtual void NativePreConstruct() {}
    virtual void NativeConstruct() {}
    virtual void NativeTick(float InDeltaTime) {}
    virtual void NativeDestruct() {}

    // Pointer handlers, run by whoever routes input to the widget. The base leaves a button
    // press unhandled and does nothing on enter and leave.
    virtual FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    virtual void NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) {}
    virtual void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) {}
    virtual FReply NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    // Hands the widget's properties to what shows it (after an edit and before it is shown).
    virtual void SynchronizeProperties() {}

    // A user's focus reached the widget's Slate widget (TakeWidget), with its cause. The base runs
    // the OnFocusReceived event, which content may implement, and answers its reply.
    virtual FReply NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent);
    FEventReply OnFocusReceived(FGeometry MyGeometry, FFocusEvent InFocusEvent);
    virtual FEventReply OnFocusReceived_Implementation(FGeometry MyGeometry, FFocusEvent InFocusEvent) { return FEventReply::Unhandled(); }

    // The Slate widget that stands for this widget (TakeWidget, made on first use): focus the
    // application gives it reaches NativeOnFocusReceived.
    TSharedRef<SWidget> RebuildWidget() override;

    // The child that should take focus when the widget does; null for the widget itself.
    UWidget* GetDesiredFocusWidget() const { return DesiredFocusWidget; }
    void SetDesiredFocusWidget(UWidget* InWidget) { DesiredFocusWidget = InWidget; }

    TObjectPtr<UWidget> DesiredFocusWidget;
    // The widgets this widget is made of; none until it is initialized.
    TObjectPtr<UWidgetTree> WidgetTree;

    // The top of the widget's own tree (its layout); null for a widget that shows nothing of its own.
    UWidget* GetRootWidget() const { return RootWidget; }
    void SetRootWidget(UWidget* InRootWidget) { RootWidget = InRootWidget; }
    TObjectPtr<UWidget> RootWidget;

    // Extensions: made with the widget as their outer and kept while it lives. GetExtension gives
    // the first of the class (or a subclass), null when none.
    UUserWidgetExtension* AddExtension(UClass* ExtensionClass);
    UUserWidgetExtension* GetExtension(UClass* ExtensionClass) const;
    template <typename ExtensionT>
    ExtensionT* GetExtension() const
    {
        return static_cast<ExtensionT*>(GetExtension(ExtensionT::StaticClass()));
    }
    TArray<TObjectPtr<UUserWidgetExtension>> Extensions;

    // Puts the widget on the owning player's game viewport (above the widgets of lower z-order).
    // Nothing happens without an owning player or when it is there already.
    void AddToViewport(int32 ZOrder = 0);
    // Where the widget's top left corner is on the viewport; with bRemoveDPIScale the position is
    // taken in pixels and divided by the viewport's scale.
    void SetPositionInViewport(FVector2D Position, bool bRemoveDPIScale = true);
    bool IsInViewport() const;
    // Off the viewport as well as out of a panel.
    void RemoveFromParent() override;

    // The local player the widget was made for; null for a widget of no player.
    ULocalPlayer* GetOwningLocalPlayer() const;
    void SetOwningLocalPlayer(ULocalPlayer* InLocalPlayer);
    // Whether the widget is being shown in a widget editor rather than in the game.
    bool IsDesignTime() const { return bDesignTime; }
    void SetDesignTime(bool bInDesignTime) { bDesignTime = bInDesignTime; }

private:
    TWeakObjectPtr<ULocalPlayer> OwningLocalPlayer;
    bool bDesignTime = false;
    bool bInitialized = false;
};
