/*
 * Runs a user widget from its one-time set-up to its place on the viewport. Events start in a
 * native method and are then called by name through ProcessEventWithArgs, which lets a blueprint
 * override answer instead of the _Implementation method. Focus from Slate enters through
 * SObjectWidget and takes the same path. The viewport methods look up UGameViewportSubsystem
 * through the owning local player, so that player has to be set first; without it they do nothing.
 */
#include "Blueprint/UserWidget.h"

#include "Blueprint/GameViewportSubsystem.h"
#include "Blueprint/WidgetTree.h"
#include "Extensions/UserWidgetExtension.h"
#include "Engine/LocalPlayer.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "Widgets/SWidget.h"

// The event names must equal the strings passed to ProcessEventWithArgs below, since the call
// finds its function by name.
IMPLEMENT_CLASS(UUserWidget)
    .Property("DesiredFocusWidget", &ThisClass::DesiredFocusWidget, CPF_Edit | CPF_BlueprintVisible)
    .Property("RootWidget", &ThisClass::RootWidget, CPF_Transient)
    .Property("Extensions", &ThisClass::Extensions, CPF_Transient)
    .Property("WidgetTree", &ThisClass::WidgetTree, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Event("OnFocusReceived", &ThisClass::OnFocusReceived_Implementation, FUNC_BlueprintEvent, {"MyGeometry", "InFocusEvent"})
    .Event("OnInitialized", &ThisClass::OnInitialized_Implementation, FUNC_BlueprintEvent);

namespace
{
// The Slate side of a user widget: hands the focus it receives to the widget while it exists.
class SObjectWidget : public SWidget
{
public:
    explicit SObjectWidget(UUserWidget& InOwner) : Owner(&InOwner) {}

    void OnFocusReceived(const FFocusEvent& InFocusEvent) override
    {
        // Slate's focus call carries no geometry, so an empty one is passed on, and the reply is
        // dropped because this override returns nothing.
        if (UUserWidget* Widget = Owner.Get()) Widget->NativeOnFocusReceived(FGeometry(), InFocusEvent);
    }

private:
    // Weak, so that a Slate widget that outlives the user widget neither keeps it alive nor calls
    // into a destroyed object.
    TWeakObjectPtr<UUserWidget> Owner;
};
}

bool UUserWidget::Initialize()
{
    if (bInitialized) return false;
    // Set before the event runs, so an OnInitialized handler that calls Initialize again gets
    // false instead of recursing.
    bInitialized = true;
    // A tree that is already present is kept.
    if (!WidgetTree) WidgetTree = NewObject<UWidgetTree>(this, FName(TEXT("WidgetTree")), RF_Transient);
    NativeOnInitialized();
    return true;
}

void UUserWidget::NativeOnInitialized()
{
    OnInitialized();
}

void UUserWidget::OnInitialized()
{
    ProcessEventWithArgs(this, TEXT("OnInitialized"));
}

FReply UUserWidget::NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent)
{
    // Only the handled flag crosses over; anything else in the event reply is lost.
    return OnFocusReceived(InGeometry, InFocusEvent).IsEventHandled() ? FReply::Handled() : FReply::Unhandled();
}

FEventReply UUserWidget::OnFocusReceived(FGeometry MyGeometry, FFocusEvent InFocusEvent)
{
    return ProcessEventWithArgs<FEventReply>(this, TEXT("OnFocusReceived"), MyGeometry, InFocusEvent);
}

IMPLEMENT_CLASS(UUserWidgetExtension);

UUserWidget* UUserWidgetExtension::GetUserWidget() const
{
    // Works because AddExtension creates each extension with the user widget as its outer.
    return Cast<UUserWidget>(GetOuter());
}

UUserWidgetExtension* UUserWidget::AddExtension(UClass* ExtensionClass)
{
    // This check is what allows the static_cast below. Adding the same class twice is accepted and
    // makes two extensions.
    if (!ExtensionClass || !ExtensionClass->IsChildOf(UUserWidgetExtension::StaticClass())) return nullptr;
    UUserWidgetExtension* Extension = static_cast<UUserWidgetExtension*>(NewObject<UObject>(this, ExtensionClass));
    Extensions.Add(Extension);
    return Extension;
}

UUserWidgetExtension* UUserWidget::GetExtension(UClass* ExtensionClass) const
{
    for (const TObjectPtr<UUserWidgetExtension>& Extension : Extensions)
    {
        // A derived class matches as well, and the extension added first wins. A null class finds
        // nothing.
        if (Extension && ExtensionClass && Extension->GetClass()->IsChildOf(ExtensionClass)) return Extension.Get();
    }
    return nullptr;
}

TSharedRef<SWidget> UUserWidget::RebuildWidget()
{
    return MakeShared<SObjectWidget>(*this);
}

ULocalPlayer* UUserWidget::GetOwningLocalPlayer() const
{
    return OwningLocalPlayer.Get();
}

void UUserWidget::SetOwningLocalPlayer(ULocalPlayer* InLocalPlayer)
{
    OwningLocalPlayer = InLocalPlayer;
}

void UUserWidget::AddToViewport(int32 ZOrder)
{
    if (UGameViewportSubsystem* Viewport = UGameViewportSubsystem::Get(GetOwningLocalPlayer())) Viewport->AddWidget(this, ZOrder);
}

void UUserWidget::SetPositionInViewport(FVector2D Position, bool bRemoveDPIScale)
{
    UGameViewportSubsystem* Viewport = UGameViewportSubsystem::Get(GetOwningLocalPlayer());
    if (!Viewport) return;
    // With the scale removed, a position in pixels becomes one in viewport units: at scale 2,
    // (200, 100) is stored as (100, 50). Call this after AddToViewport, since the subsystem drops
    // positions for widgets it does not hold.
    Viewport->SetWidgetPosition(this, bRemoveDPIScale ? Position / static_cast<double>(Viewport->GetViewportScale()) : Position);
}

bool UUserWidget::IsInViewport() const
{
    const UGameViewportSubsystem* Viewport = UGameViewportSubsystem::Get(GetOwningLocalPlayer());
    return Viewport && Viewport->IsWidgetAdded(this);
}

void UUserWidget::RemoveFromParent()
{
    if (UGameViewportSubsystem* Viewport = UGameViewportSubsystem::Get(GetOwningLocalPlayer())) Viewport->RemoveWidget(this);
    Super::RemoveFromParent();
}
