#pragma once

#include "CommonActivatableWidget.h"
#include "CoreMinimal.h"
#include "InputCoreTypes.h"

using FOnKeySelected = TMulticastDelegate<void(FKey)>;
using FOnKeySelectionCanceled = TMulticastDelegate<void()>;

// The panel that waits for the player's next key: a key raises OnKeySelected, escape raises
// OnKeySelectionCanceled; either closes the panel.
class UGameSettingPressAnyKey : public UCommonActivatableWidget
{
    DECLARE_CLASS(UGameSettingPressAnyKey, UCommonActivatableWidget)

public:
    UGameSettingPressAnyKey() = default;

    void HandleKeySelected(FKey InKey);
    void HandleKeySelectionCanceled();

    FOnKeySelected OnKeySelected;
    FOnKeySelectionCanceled OnKeySelectionCanceled;
};

// The panel shown before a key already in use is bound: its texts say which actions use it.
class UKeyAlreadyBoundWarning : public UGameSettingPressAnyKey
{
    DECLARE_CLASS(UKeyAlreadyBoundWarning, UGameSettingPressAnyKey)

public:
    UKeyAlreadyBoundWarning() = default;

    void SetWarningText(const FText& InText) { WarningText = InText; }
    void SetCancelText(const FText& InText) { CancelText = InText; }

    FText WarningText;
    FText CancelText;
};
