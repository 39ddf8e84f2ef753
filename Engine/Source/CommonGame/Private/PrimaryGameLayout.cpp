/*
 * Keeps a player's UI layers, each a gameplay tag paired with a widget container, and pushes
 * activatable widgets onto them. RegisterLayer fills Layers, and the other layer methods find
 * their entry through FindLayer. The asynchronous push waits for a ticker, loads the class and
 * then takes the same path as the direct push. The static getters reach a layout through the game
 * instance's UGameUIManagerSubsystem and return null when a link on the way is missing.
 */
#include "PrimaryGameLayout.h"

#include "Containers/Ticker.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameUIManagerSubsystem.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/CommonActivatableWidgetContainer.h"

// RegisterLayer is overloaded, so the cast picks the form that takes a container; without it the
// address would be ambiguous.
IMPLEMENT_CLASS(UPrimaryGameLayout)
    .Event("OnInitialized", &ThisClass::OnInitialized_Implementation, FUNC_BlueprintEvent)
    .Function("RegisterLayer", static_cast<void (UPrimaryGameLayout::*)(FGameplayTag, UCommonActivatableWidgetContainerBase*)>(&ThisClass::RegisterLayer),
              FUNC_BlueprintCallable, {"LayerTag", "LayerWidget"})
    .Function("GetLayerWidget", &ThisClass::GetLayerWidget, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"LayerTag"});

void UPrimaryGameLayout::OnInitialized()
{
    // Calls the event by its registered name so that a Blueprint override can run; a direct call
    // to OnInitialized_Implementation would bypass it.
    ProcessEventWithArgs(this, TEXT("OnInitialized"));
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    const UGameUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UGameUIManagerSubsystem>() : nullptr;
    // With no local player yet, the lookup is made with a null player, for which the policy
    // returns null.
    return UIManager ? UIManager->GetRootLayout(GameInstance->GetFirstGamePlayer()) : nullptr;
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayout(const ULocalPlayer* LocalPlayer)
{
    // IsValid also turns away a player already marked for destruction, which a plain null check
    // would let through.
    UGameInstance* GameInstance = IsValid(LocalPlayer) ? LocalPlayer->GetGameInstance() : nullptr;
    const UGameUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UGameUIManagerSubsystem>() : nullptr;
    return UIManager ? UIManager->GetRootLayout(LocalPlayer) : nullptr;
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayout(const APlayerController* PlayerController)
{
    // A controller without a local player, such as a remote player's on a server, passes null to
    // the overload above and gets null back.
    return IsValid(PlayerController) ? GetPrimaryGameLayout(PlayerController->GetLocalPlayer()) : nullptr;
}

void UPrimaryGameLayout::RegisterLayer(FGameplayTag LayerTag)
{
    // A tag that is already registered keeps its container and the widgets in it, unlike in the
    // overload below, which replaces the container.
    if (!LayerTag.IsValid() || FindLayer(LayerTag)) return;
    Layers.Add(FLayer{LayerTag, NewObject<UCommonActivatableWidgetStack>(this)});
}

void UPrimaryGameLayout::RegisterLayer(FGameplayTag LayerTag, UCommonActivatableWidgetContainerBase* LayerWidget)
{
    if (!LayerTag.IsValid() || !LayerWidget) return;
    // Replacing the container keeps the layer's place in Layers. Widgets in the old container
    // aren't moved to the new one.
    if (FLayer* Layer = FindLayer(LayerTag))
        Layer->Container = LayerWidget;
    else
        Layers.Add(FLayer{LayerTag, LayerWidget});
}

bool UPrimaryGameLayout::HasLayer(FGameplayTag LayerTag) const
{
    return FindLayer(LayerTag) != nullptr;
}

TArray<FGameplayTag> UPrimaryGameLayout::GetLayerTags() const
{
    TArray<FGameplayTag> Tags;
    // The tags come out in the order in which the layers were first registered.
    for (const FLayer& Layer : Layers) Tags.Add(Layer.Tag);
    return Tags;
}

UCommonActivatableWidgetContainerBase* UPrimaryGameLayout::GetLayerWidget(FGameplayTag LayerTag) const
{
    const FLayer* Layer = FindLayer(LayerTag);
    return Layer ? Layer->Container.Get() : nullptr;
}

TArray<UCommonActivatableWidget*> UPrimaryGameLayout::GetLayerWidgets(FGameplayTag LayerTag) const
{
    TArray<UCommonActivatableWidget*> Widgets;
    if (const UCommonActivatableWidgetContainerBase* Container = GetLayerWidget(LayerTag))
    {
        // The list is copied, so a caller can push or remove widgets while looping over the
        // result.
        for (const TObjectPtr<UCommonActivatableWidget>& Widget : Container->GetWidgetList()) Widgets.Add(Widget.Get());
    }
    return Widgets;
}

UCommonActivatableWidget* UPrimaryGameLayout::PushWidgetToLayerStack(FGameplayTag LayerTag, UClass* WidgetClass)
{
    return PushWidgetToLayerStack(LayerTag, WidgetClass, [](UCommonActivatableWidget&) {});
}

UCommonActivatableWidget* UPrimaryGameLayout::PushWidgetToLayerStack(FGameplayTag LayerTag, UClass* WidgetClass,
                                                                     TFunctionRef<void(UCommonActivatableWidget&)> InitFunc)
{
    UCommonActivatableWidgetContainerBase* Container = GetLayerWidget(LayerTag);
    // An unknown layer, a null class or a class of another kind returns null without calling
    // InitFunc.
    if (!Container || !WidgetClass || !WidgetClass->IsChildOf(UCommonActivatableWidget::StaticClass())) return nullptr;
    return Container->AddWidget(TSubclassOf<UCommonActivatableWidget>(WidgetClass), [&](UCommonActivatableWidget& Widget) {
        // The owner is set before InitFunc, so the initializer can use it. InitFunc is a
        // non-owning reference and must not be stored beyond this call.
        Widget.SetOwningLocalPlayer(GetOwningLocalPlayer());
        InitFunc(Widget);
    });
}

void UPrimaryGameLayout::PushWidgetToLayerStackAsync(FGameplayTag LayerTag, bool bSuspendInputUntilComplete,
                                                     TSoftClassPtr<UCommonActivatableWidget> WidgetClass, FAsyncPushCallback Callback)
{
    // A count, not a flag, lets pushes overlap: two pending ones make it 2, and after the first
    // finishes it is still 1.
    if (bSuspendInputUntilComplete) ++InputSuspensions;
    TWeakObjectPtr<UPrimaryGameLayout> WeakThis(this);
    FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda(
        [WeakThis, LayerTag, bSuspendInputUntilComplete, WidgetClass, Callback](float) {
            if (UPrimaryGameLayout* Self = WeakThis.Get())
            {
                Self->FinishAsyncPush(LayerTag, bSuspendInputUntilComplete, WidgetClass, Callback);
            }
            else if (Callback)
            {
                // The layout is gone, but the caller still hears Canceled and isn't left waiting.
                Callback(EAsyncWidgetLayerState::Canceled, nullptr);
            }
            // False makes this a one-shot ticker; otherwise the widget would be pushed again on
            // later ticks.
            return false;
        }));
}

void UPrimaryGameLayout::FinishAsyncPush(FGameplayTag LayerTag, bool bSuspended, const TSoftClassPtr<UCommonActivatableWidget>& WidgetClass,
                                         const FAsyncPushCallback& Callback)
{
    // Undone before anything can return early, so a failed load also gives back the suspension
    // taken when the push was queued.
    if (bSuspended) --InputSuspensions;
    UClass* Loaded = WidgetClass.LoadSynchronous();
    if (!Loaded || !Loaded->IsChildOf(UCommonActivatableWidget::StaticClass()))
    {
        if (Callback) Callback(EAsyncWidgetLayerState::Canceled, nullptr);
        return;
    }
    UCommonActivatableWidget* Pushed = PushWidgetToLayerStack(LayerTag, Loaded, [&Callback](UCommonActivatableWidget& Widget) {
        if (Callback) Callback(EAsyncWidgetLayerState::Initialize, &Widget);
    });
    // A successful push reports Initialize and then AfterPush. With an unknown layer, Initialize
    // is skipped and AfterPush carries null, so callbacks must check the widget. An unusable class
    // reports Canceled alone.
    if (Callback) Callback(EAsyncWidgetLayerState::AfterPush, Pushed);
}

void UPrimaryGameLayout::SetOwningLocalPlayer(ULocalPlayer* InLocalPlayer)
{
    OwningLocalPlayer = InLocalPlayer;
}

ULocalPlayer* UPrimaryGameLayout::GetOwningLocalPlayer() const
{
    return OwningLocalPlayer.Get();
}

UPrimaryGameLayout::FLayer* UPrimaryGameLayout::FindLayer(FGameplayTag LayerTag)
{
    // The pointer leads into the Layers array and holds until that array is changed, so use it at
    // once and don't keep it.
    return Layers.FindByPredicate([&](const FLayer& Layer) { return Layer.Tag == LayerTag; });
}

const UPrimaryGameLayout::FLayer* UPrimaryGameLayout::FindLayer(FGameplayTag LayerTag) const
{
    return Layers.FindByPredicate([&](const FLayer& Layer) { return Layer.Tag == LayerTag; });
}

void UPrimaryGameLayout::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UPrimaryGameLayout* This = static_cast<UPrimaryGameLayout*>(InThis);
    // Layers isn't a registered property, so each container is reported here to keep the garbage
    // collector from freeing it while its layer exists.
    for (FLayer& Layer : This->Layers) Collector.AddReferencedObject(Layer.Container, This);
    Super::AddReferencedObjects(InThis, Collector);
}
