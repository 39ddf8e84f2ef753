#include "PrimaryGameLayout.h"

#include "Containers/Ticker.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameUIManagerSubsystem.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UPrimaryGameLayout);

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    const UGameUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UGameUIManagerSubsystem>() : nullptr;
    return UIManager ? UIManager->GetRootLayout(GameInstance->GetFirstGamePlayer()) : nullptr;
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayout(const ULocalPlayer* LocalPlayer)
{
    UGameInstance* GameInstance = IsValid(LocalPlayer) ? LocalPlayer->GetGameInstance() : nullptr;
    const UGameUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UGameUIManagerSubsystem>() : nullptr;
    return UIManager ? UIManager->GetRootLayout(LocalPlayer) : nullptr;
}

UPrimaryGameLayout* UPrimaryGameLayout::GetPrimaryGameLayout(const APlayerController* PlayerController)
{
    return IsValid(PlayerController) ? GetPrimaryGameLayout(PlayerController->GetLocalPlayer()) : nullptr;
}

void UPrimaryGameLayout::RegisterLayer(FGameplayTag LayerTag)
{
    if (!LayerTag.IsValid() || FindLayer(LayerTag)) return;
    Layers.Add(FLayer{LayerTag, {}});
}

bool UPrimaryGameLayout::HasLayer(FGameplayTag LayerTag) const
{
    return FindLayer(LayerTag) != nullptr;
}

TArray<UCommonActivatableWidget*> UPrimaryGameLayout::GetLayerWidgets(FGameplayTag LayerTag) const
{
    TArray<UCommonActivatableWidget*> Widgets;
    if (const FLayer* Layer = FindLayer(LayerTag))
    {
        for (const TObjectPtr<UCommonActivatableWidget>& Widget : Layer->Stack) Widgets.Add(Widget.Get());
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
    if (!FindLayer(LayerTag) || !WidgetClass || !WidgetClass->IsChildOf(UCommonActivatableWidget::StaticClass())) return nullptr;
    UCommonActivatableWidget* Widget = NewObject<UCommonActivatableWidget>(this, WidgetClass);
    Widget->SetOwningLocalPlayer(GetOwningLocalPlayer());
    InitFunc(*Widget);
    // The set-up may have changed the layers; look the layer up again.
    FLayer* Layer = FindLayer(LayerTag);
    if (!Layer) return nullptr;
    // The new widget goes on top first, so the one below stays on its layer when it deactivates.
    UCommonActivatableWidget* Below = Layer->Stack.IsEmpty() ? nullptr : Layer->Stack.Last().Get();
    Layer->Stack.Add(Widget);
    if (Below) Below->DeactivateWidget();
    TWeakObjectPtr<UPrimaryGameLayout> WeakThis(this);
    TWeakObjectPtr<UCommonActivatableWidget> WeakWidget(Widget);
    Widget->OnDeactivated().AddLambda([WeakThis, WeakWidget, LayerTag] {
        if (UPrimaryGameLayout* Self = WeakThis.Get()) Self->HandleWidgetDeactivated(LayerTag, WeakWidget.Get());
    });
    Widget->ActivateWidget();
    return Widget;
}

void UPrimaryGameLayout::HandleWidgetDeactivated(FGameplayTag LayerTag, UCommonActivatableWidget* Widget)
{
    FLayer* Layer = FindLayer(LayerTag);
    if (!Layer || !Widget || Layer->Stack.IsEmpty()) return;
    // Only the top widget leaves on deactivation: one below was deactivated by the push above it.
    if (Layer->Stack.Last().Get() != Widget) return;
    Widget->OnDeactivated().Clear();
    Layer->Stack.Pop();
    if (!Layer->Stack.IsEmpty())
    {
        if (UCommonActivatableWidget* Top = Layer->Stack.Last().Get()) Top->ActivateWidget();
    }
}

void UPrimaryGameLayout::PushWidgetToLayerStackAsync(FGameplayTag LayerTag, bool bSuspendInputUntilComplete,
                                                     TSoftClassPtr<UCommonActivatableWidget> WidgetClass, FAsyncPushCallback Callback)
{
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
                Callback(EAsyncWidgetLayerState::Canceled, nullptr);
            }
            return false;
        }));
}

void UPrimaryGameLayout::FinishAsyncPush(FGameplayTag LayerTag, bool bSuspended, const TSoftClassPtr<UCommonActivatableWidget>& WidgetClass,
                                         const FAsyncPushCallback& Callback)
{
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
    return Layers.FindByPredicate([&](const FLayer& Layer) { return Layer.Tag == LayerTag; });
}

const UPrimaryGameLayout::FLayer* UPrimaryGameLayout::FindLayer(FGameplayTag LayerTag) const
{
    return Layers.FindByPredicate([&](const FLayer& Layer) { return Layer.Tag == LayerTag; });
}

void UPrimaryGameLayout::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UPrimaryGameLayout* This = static_cast<UPrimaryGameLayout*>(InThis);
    for (FLayer& Layer : This->Layers)
    {
        for (TObjectPtr<UCommonActivatableWidget>& Widget : Layer.Stack) Collector.AddReferencedObject(Widget, This);
    }
    Super::AddReferencedObjects(InThis, Collector);
}
