#pragma once

// Game dialogs: what a dialog shows, how the player answered and the dialog screen itself.

#include "CommonActivatableWidget.h"
#include "CommonTextBlock.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "UObject/Object.h"

// How the player answered a dialog.
enum class ECommonMessagingResult : uint8
{
    Confirmed,
    Declined,
    Cancelled,
    Killed,
    Unknown,
};
DECLARE_ENUM(ECommonMessagingResult)

DECLARE_DELEGATE_OneParam(FCommonMessagingResultDelegate, ECommonMessagingResult /*Result*/);

// One answer a dialog offers: the result it gives, its button's text (empty: the input action's
// name) and whether answering closes the dialog.
struct FConfirmationDialogAction
{
    ECommonMessagingResult Result = ECommonMessagingResult::Unknown;
    FText OptionalDisplayText;
    bool bDeactivateWindow = true;
};

// What a dialog shows and which answers it offers.
class UCommonGameDialogDescriptor : public UObject
{
    DECLARE_CLASS(UCommonGameDialogDescriptor, UObject)

public:
    UCommonGameDialogDescriptor() = default;

    FText Header;
    FText Body;
    TArray<FConfirmationDialogAction> ButtonActions;
    // A click outside the dialog's content declines it.
    bool bAllowTapToClose = true;
    // The buttons are let go when the dialog closes, not kept for its next showing.
    bool bResetButtonsOnClose = true;
    TSubclassOf<UCommonTextStyle> TitleStyle;
    TSubclassOf<UCommonTextStyle> BodyStyle;
};

// A dialog: set up with what to show and whom to tell the answer.
class UCommonGameDialog : public UCommonActivatableWidget
{
    DECLARE_CLASS(UCommonGameDialog, UCommonActivatableWidget)

public:
    UCommonGameDialog() = default;

    virtual void SetupDialog(UCommonGameDialogDescriptor* Descriptor, FCommonMessagingResultDelegate ResultCallback) {}
    // Closes the dialog without an answer.
    virtual void KillDialog() {}
};
