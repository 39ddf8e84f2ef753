#pragma once

#include "CommonActivatableWidget.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"

class APlayerController;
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
// whether it is shown (self-hit-test-invisible) or collapsed, and of its layers, each a stack of
// activatable widgets addressed by a gameplay tag whose top widget is the active one. The game's UI
// manager (a UGameUIManagerSubsystem) holds each player's layout.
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

    bool IsShown() const { return bShown; }
    void SetShown(bool bInShown) { bShown = bInShown; }

    // Adds an empty layer under LayerTag (an existing one is kept).
    void RegisterLayer(FGameplayTag LayerTag);
    bool HasLayer(FGameplayTag LayerTag) const;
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
        TArray<TObjectPtr<UCommonActivatableWidget>> Stack;
    };
    FLayer* FindLayer(FGameplayTag LayerTag);
    const FLayer* FindLayer(FGameplayTag LayerTag) const;
    void HandleWidgetDeactivated(FGameplayTag LayerTag, UCommonActivatableWidget* Widget);
    void FinishAsyncPush(FGameplayTag LayerTag, bool bSuspended, const TSoftClassPtr<UCommonActivatableWidget>& WidgetClass,
                         const FAsyncPushCallback& Callback);

    TArray<FLayer> Layers;
    TWeakObjectPtr<ULocalPlayer> OwningLocalPlayer;
    int32 InputSuspensions = 0;
    bool bShown = true;
};
