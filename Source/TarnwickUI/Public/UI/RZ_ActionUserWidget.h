#pragma once

#include "Blueprint/UserWidget.h"
#include "CommonInputTypeEnum.h"
#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "Input/CommonBoundActionButton.h"
#include "Input/UIActionBinding.h"
#include "InputCoreTypes.h"
#include "Misc/Optional.h"
#include "Styling/SlateBrush.h"
#include "Templates/SubclassOf.h"
#include "UObject/DynamicDelegates.h"

class UCommonBorder;
class UCommonInputSubsystem;
class UCommonTextBlock;
class UEnhancedInputLocalPlayerSubsystem;
class UImage;
class UInputAction;
class UInputMappingContext;
class UMaterialInstanceDynamic;
class UOverlay;
struct FCommonInputActionDataBase;
struct FInputActionInstance;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnInputMethodChanged, bool, bIsGamepad);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRZ_OnActionWidgetEvent);

// The prompt that shows which key or button triggers an action: a key label on a key-cap background
// or an icon, with a fill for a held action's progress. It is given a row of the input action
// tables, an Enhanced Input action (optionally limited to one mapping context), an action binding or
// a plain key, shows the key the current kind of input would use and follows rebinding, settings and
// input changes; presses and releases of its Enhanced Input action reach the content.
class URZ_ActionUserWidget : public UUserWidget
{
    DECLARE_CLASS(URZ_ActionUserWidget, UUserWidget)

public:
    URZ_ActionUserWidget() = default;

    void NativeConstruct() override;
    void NativeDestruct() override;
    void SynchronizeProperties() override;

    void SetInputAction(FDataTableRowHandle Row);
    void SetInputActions(TArray<FDataTableRowHandle> Rows);
    void SetEnhancedInputAction(UInputAction* Action);
    void SetEnhancedInputMappingContext(UInputMappingContext* Context);
    void SetInputActionKeyIndex(int32 Index);
    void SetKey(FKey Key);
    void SetInputActionBinding(FUIActionBindingHandle Binding);

    // The key the current kind of input would use; invalid when none.
    FKey GetResolvedKey() const;
    FText GetDisplayText() const;
    FSlateBrush GetIcon() const;
    UMaterialInstanceDynamic* GetIconDynamicMaterial();
    bool IsBoundToAnyKey() const;
    bool IsHeldAction() const;
    bool GetIsDesignTime() const { return IsDesignTime(); }

    // The hold's progress (0 to 1) into ProgressMaterialParam of the progress material.
    void SetHoldProgress(float Progress);
    void ResetHoldProgress() { SetHoldProgress(0.0f); }

    void OnInputStarted(const FInputActionInstance& Instance);
    void OnInputEnded(const FInputActionInstance& Instance);
    void OnInputControlBindingsChanged();
    void OnInputSettingsChanged();

    // Content events.
    void BP_OnActionPressed();
    void BP_OnActionReleased();
    void BP_OnActionUpdated();
    virtual void BP_OnActionPressed_Implementation() {}
    virtual void BP_OnActionReleased_Implementation() {}
    virtual void BP_OnActionUpdated_Implementation() {}

    FRZ_OnInputMethodChanged OnInputMethodChanged;
    FRZ_OnActionWidgetEvent OnInputIconUpdated;
    FRZ_OnActionWidgetEvent OnInputActionBoundKeyUpdated;

    FSlateBrush ProgressMaterialBrush;
    FName ProgressMaterialParam;
    FSlateBrush IconRimBrush;
    FSlateBrush SingleCharKeyBackgroundBrush;
    FSlateBrush MultiCharKeyBackgroundBrush;
    TArray<FDataTableRowHandle> InputActions;
    TObjectPtr<UInputAction> EnhancedInputAction;
    TObjectPtr<UInputMappingContext> EnhancedInputMappingContext;
    int32 InputKeyIndex = -1;
    FKey InputKey;
    bool bUseLongKeyNames = false;
    TObjectPtr<UMaterialInstanceDynamic> ProgressDynamicMaterial;

    // The visual parts, bound by name.
    TObjectPtr<UOverlay> RootContainer;
    TObjectPtr<UImage> InputIcon;
    TObjectPtr<UImage> ProgressImage;
    TObjectPtr<UCommonBorder> KeyboardKeyBackground;
    TObjectPtr<UCommonTextBlock> KeyboardKeyLabel;

    TOptional<uint32> OnInputStartedBinding;
    TOptional<uint32> OnInputCompletedBinding;
    TOptional<uint32> OnInputCanceledBinding;
    FSlateBrush Icon;

private:
    ULocalPlayer* GetInputLocalPlayer() const;
    UCommonInputSubsystem* GetCommonInput() const;
    UEnhancedInputLocalPlayerSubsystem* GetEnhancedInput() const;
    bool IsGamepadInput() const;
    // The keys the mapping context (when set and mapping the action) or all applied contexts map to
    // the Enhanced Input action.
    TArray<FKey> GetCandidateKeys() const;
    const FCommonInputActionDataBase* GetRow(const FDataTableRowHandle& Row) const;
    FText GetKeyDisplayName(const FKey& Key) const;
    void Refresh();
    void RefreshAndAnnounce();
    void UpdateEnhancedInputBindings(bool bBind);
    void HandleInputMethodChanged(ECommonInputType InputType);
    void SubscribeInputMethod();
    void UnsubscribeInputMethod();

    FUIActionBindingHandle BindingHandle;
    FDelegateHandle InputMethodHandle;
    FDelegateHandle SettingsHandle;
    FDelegateHandle RebuildHandle;
};

// The button of action bars: shows its binding through an action prompt, shown only for the kinds
// of input in ShowActionWidgetForInputType, and takes a button style per kind of input.
class URZ_BoundActionButton : public UCommonBoundActionButton
{
    DECLARE_CLASS(URZ_BoundActionButton, UCommonBoundActionButton)

public:
    URZ_BoundActionButton() = default;

    void NativeConstruct() override;
    void NativeDestruct() override;

    // Bit 0 keyboard and mouse, bit 1 gamepad, bit 2 touch.
    int32 ShowActionWidgetForInputType = 7;
    TSubclassOf<UCommonButtonStyle> KeyboardStyle;
    TSubclassOf<UCommonButtonStyle> GamepadStyle;
    TSubclassOf<UCommonButtonStyle> TouchStyle;
    TObjectPtr<URZ_ActionUserWidget> GameInputActionWidget;

protected:
    void NativeOnCurrentInputMethodChanged(ECommonInputType CurrentInputType) override;
    void UpdateInputActionWidget() override;
    FText GetActionDisplayName() const override;

private:
    ECommonInputType GetInputType() const;
    bool ShowsActionWidgetFor(ECommonInputType InputType) const;

    FDelegateHandle InputMethodHandle;
};
