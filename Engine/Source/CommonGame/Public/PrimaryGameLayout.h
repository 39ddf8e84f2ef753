#pragma once

#include "CommonActivatableWidget.h"
#include "Components/SlateWrapperTypes.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"

class APlayerController;
class UCommonActivatableWidgetContainerBase;
class ULocalPlayer;

// The states an asynchronous push reports: the class did not load (or the layout went away), the
// widget was made and may be set up, the widget is on its layer.
enum class EAsyncWidgetLayerState : uint8
{
    Canceled,
    Initialize,
    AfterPush,
};

// A local player's root layout of the user interface. Nothing is drawn: the layout is a record of
// whether it is shown (self-hit-test-invisible) or collapsed, and of its layers, each a widget
// container of activatable widgets (a stack unless a container is registered) addressed by a
// gameplay tag. The UI policy of the game's UI manager (a UGameUIManagerSubsystem) holds each
// player's layout.
class UPrimaryGameLayout : public UObject
{
    DECLARE_CLASS(UPrimaryGameLayout, UObject)

public:
    using FAsyncPushCallback = TFunction<void(EAsyncWidgetLayerState, UCommonActivatableWidget*)>;

    UPrimaryGameLayout() = default;

    // The root layout of the game instance's first local player, or null.
    static UPrimaryGameLayout* GetPrimaryGameLayoutForPrimaryPlayer(const UObject* WorldContextObject);
    // The root layout of the local player (of the player controller's local player); null without one.
    static UPrimaryGameLayout* GetPrimaryGameLayout(const ULocalPlayer* LocalPlayer);
    static UPrimaryGameLayout* GetPrimaryGameLayout(const APlayerController* PlayerController);

    // Self-hit-test-invisible while shown, collapsed while hidden.
    ESlateVisibility GetVisibility() const { return Visibility; }
    virtual void SetVisibility(ESlateVisibility InVisibility) { Visibility = InVisibility; }
    bool IsShown() const { return Visibility != ESlateVisibility::Collapsed && Visibility != ESlateVisibility::Hidden; }
    void SetShown(bool bInShown) { SetVisibility(bInShown ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed); }

    // Made for its player by the UI policy: content registers the layout's layers here.
    void OnInitialized();
    virtual void OnInitialized_Implementation() {}

    // Adds an empty layer under LayerTag, a widget stack made by the layout (an existing one is kept).
    void RegisterLayer(FGameplayTag LayerTag);
    // Makes LayerWidget the layer's container under LayerTag, in place of an earlier one.
    void RegisterLayer(FGameplayTag LayerTag, UCommonActivatableWidgetContainerBase* LayerWidget);
    bool HasLayer(FGameplayTag LayerTag) const;
    // The layers' tags in the order they were registered.
    TArray<FGameplayTag> GetLayerTags() const;
    // The layer's widget container, or null for an unknown tag.
    UCommonActivatableWidgetContainerBase* GetLayerWidget(FGameplayTag LayerTag) const;
    // The layer's widgets, bottom first; empty for an unknown layer.
    TArray<UCommonActivatableWidget*> GetLayerWidgets(FGameplayTag LayerTag) const;

    // Makes a widget of WidgetClass for the layout's owning player, lets InitFunc set it up, puts it
    // on top of the layer and activates it (the widget below deactivates). A widget that deactivates
    // leaves its layer and the one below becomes active again. Null without the layer or class.
    UCommonActivatableWidget* PushWidgetToLayerStack(FGameplayTag LayerTag, UClass* WidgetClass,
                                                     TFunctionRef<void(UCommonActivatableWidget&)> InitFunc);
    UCommonActivatableWidget* PushWidgetToLayerStack(FGameplayTag LayerTag, UClass* WidgetClass);

    // Loads WidgetClass on the next frame of the core ticker and pushes it: Canceled when the class
    // does not load to an activatable widget or the layout is gone, else Initialize with the new
    // widget and AfterPush (the widget is null when the layer does not exist). With
    // bSuspendInputUntilComplete the layout's input stays suspended until the push ends.
    void PushWidgetToLayerStackAsync(FGameplayTag LayerTag, bool bSuspendInputUntilComplete,
                                     TSoftClassPtr<UCommonActivatableWidget> WidgetClass, FAsyncPushCallback Callback);

    // Whether an asynchronous push holds the input.
    bool IsInputSuspended() const { return InputSuspensions > 0; }
    void SetOwningLocalPlayer(ULocalPlayer* InLocalPlayer);
    ULocalPlayer* GetOwningLocalPlayer() const;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
    struct FLayer
    {
        FGameplayTag Tag;
        TObjectPtr<UCommonActivatableWidgetContainerBase> Container;
    };
    FLayer* FindLayer(FGameplayTag LayerTag);
    const FLayer* FindLayer(FGameplayTag LayerTag) const;
    void FinishAsyncPush(FGameplayTag LayerTag, bool bSuspended, const TSoftClassPtr<UCommonActivatableWidget>& WidgetClass,
                         const FAsyncPushCallback& Callback);

    TArray<FLayer> Layers;
    TWeakObjectPtr<ULocalPlayer> OwningLocalPlayer;
    int32 InputSuspensions = 0;
    ESlateVisibility Visibility = ESlateVisibility::SelfHitTestInvisible;
};
