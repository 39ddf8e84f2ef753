#pragma once

#include "CommonBorder.h"
#include "CommonGameDialog.h"
#include "Components/DynamicEntryBox.h"
#include "CoreMinimal.h"

// The game's confirmation dialog: one button per answer in ButtonsEntryBox, a zone whose click may
// close it, and the caller's callback kept from set-up to close.
class UTarnwickConfirmationScreen : public UCommonGameDialog
{
    DECLARE_CLASS(UTarnwickConfirmationScreen, UCommonGameDialog)

public:
    UTarnwickConfirmationScreen() = default;

    // Keeps the callback that CloseWithResult answers.
    void SetupDialog(UCommonGameDialogDescriptor* Descriptor, FCommonMessagingResultDelegate ResultCallback) override;

    // With bDeactivate the dialog closes and its buttons are let go (their click bindings cleared
    // first); then the callback, when bound, gets Result. Without bDeactivate the dialog stays up.
    void CloseWithResult(ECommonMessagingResult Result, bool bDeactivate);

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    TObjectPtr<UDynamicEntryBox> ButtonsEntryBox;
    TObjectPtr<UCommonBorder> TapToCloseZone;
    // The input action row given to the button of a cancelled answer.
    FName CancelAction;
    FCommonMessagingResultDelegate PendingResultCallback;
};
