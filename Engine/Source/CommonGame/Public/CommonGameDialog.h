#pragma once

// Game dialogs: what a dialog shows, how the player answered and the dialog screen itself.

#include "CommonActivatableWidget.h"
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

// What a dialog shows.
class UCommonGameDialogDescriptor : public UObject
{
    DECLARE_CLASS(UCommonGameDialogDescriptor, UObject)

public:
    UCommonGameDialogDescriptor() = default;

    FText Header;
    FText Body;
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
