#pragma once

#include "CommonBorder.h"
#include "CommonGameDialog.h"
#include "Components/DynamicEntryBox.h"
#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "Input/Events.h"

// The game's confirmation dialog: one button per answer in ButtonsEntryBox, a zone whose click may
// close it, and the caller's callback kept from set-up to close.
class UTarnwickConfirmationScreen : public UCommonGameDialog
{
    DECLARE_CLASS(UTarnwickConfirmationScreen, UCommonGameDialog)

public:
    UTarnwickConfirmationScreen() = default;

    // Makes one button per answer the descriptor offers (confirmed, declined and cancelled answers;
    // others get none), keeps the callback and lets the content fill title and body.
    void SetupDialog(UCommonGameDialogDescriptor* Descriptor, FCommonMessagingResultDelegate ResultCallback) override;

    // With bDeactivate the dialog closes (and, when the descriptor asked, its buttons are let go);
    // then the callback, when bound, gets Result. Without bDeactivate the dialog stays up.
    void CloseWithResult(ECommonMessagingResult Result, bool bDeactivate);

    // A touch or a left click on the tap zone declines and closes the dialog.
    FEventReply HandleTapToCloseZoneMouseButtonDown(FGeometry MyGeometry, const FPointerEvent& MouseEvent);

    // The content fills title and body from the descriptor (script event).
    void BP_OnSetupDialog(UCommonGameDialogDescriptor* Descriptor);
    virtual void BP_OnSetupDialog_Implementation(UCommonGameDialogDescriptor* Descriptor) {}

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    TObjectPtr<UDynamicEntryBox> ButtonsEntryBox;
    TObjectPtr<UCommonBorder> TapToCloseZone;
    // The input action row given to the button of a cancelled answer.
    FDataTableRowHandle CancelAction;
    FCommonMessagingResultDelegate PendingResultCallback;
    bool bClearButtonsOnClose = false;

private:
    void ResetButtons(bool bDeleteWidgets);
    const FDataTableRowHandle* FindInputActionFor(ECommonMessagingResult Result) const;
};
