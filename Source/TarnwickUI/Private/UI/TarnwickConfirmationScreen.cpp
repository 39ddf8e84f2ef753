/*
 * Builds a confirmation dialog from a descriptor and reports the player's choice through a
 * callback. SetupDialog clears the old buttons, creates one for each action that has an input
 * binding, stores the callback, lets script finish the layout and then arms or disarms the tap
 * zone. Buttons and tap zone both end in CloseWithResult, which closes the screen if asked to and
 * runs the callback.
 */
#include "UI/TarnwickConfirmationScreen.h"

#include "CommonInputSettings.h"
#include "UI/TarnwickButtonBase.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickConfirmationScreen)
    .Property("ButtonsEntryBox", &ThisClass::ButtonsEntryBox, CPF_None)
    .Property("TapToCloseZone", &ThisClass::TapToCloseZone, CPF_None)
    .Function("CloseWithResult", &ThisClass::CloseWithResult, FUNC_BlueprintCallable, {"Result", "bDeactivate"})
    .Event("BP_OnSetupDialog", &ThisClass::BP_OnSetupDialog_Implementation, FUNC_BlueprintEvent, {"Descriptor"});

void UTarnwickConfirmationScreen::SetupDialog(UCommonGameDialogDescriptor* Descriptor, FCommonMessagingResultDelegate ResultCallback)
{
    Super::SetupDialog(Descriptor, ResultCallback);
    // A screen can be set up more than once, so entries from the previous dialog go first. Passing
    // false keeps their widgets for reuse by CreateEntry.
    ResetButtons(false);
    bClearButtonsOnClose = Descriptor && Descriptor->bResetButtonsOnClose;
    if (Descriptor && ButtonsEntryBox)
    {
        for (const FConfirmationDialogAction& Action : Descriptor->ButtonActions)
        {
            const FDataTableRowHandle* InputAction = FindInputActionFor(Action.Result);
            // A result outside the three that FindInputActionFor knows gets no button.
            if (!InputAction) continue;
            UTarnwickButtonBase* Button = ButtonsEntryBox->CreateEntry<UTarnwickButtonBase>();
            if (!Button) continue;
            Button->SetTriggeringInputAction(*InputAction);
            Button->OnClicked().AddUObject(this, &ThisClass::CloseWithResult, Action.Result, Action.bDeactivateWindow);
            // With an empty display text the button shows the text of the input action set above.
            Button->SetButtonText(Action.OptionalDisplayText);
        }
    }
    // The move empties the parameter, so it must come after the parent has received the callback.
    // It comes before the script event, so a script that closes the dialog during setup already
    // reaches the new callback.
    PendingResultCallback = MoveTemp(ResultCallback);
    BP_OnSetupDialog(Descriptor);
    if (TapToCloseZone)
    {
        if (Descriptor && Descriptor->bAllowTapToClose)
            TapToCloseZone->OnMouseButtonDownEvent.BindUObject(this, &ThisClass::HandleTapToCloseZoneMouseButtonDown);
        else
            TapToCloseZone->OnMouseButtonDownEvent.Unbind();
    }
}

// The pointer refers to the shared input settings or to this screen's own CancelAction, so the
// caller must not keep it longer than those live. Null means that the result has no action.
const FDataTableRowHandle* UTarnwickConfirmationScreen::FindInputActionFor(ECommonMessagingResult Result) const
{
    switch (Result)
    {
    case ECommonMessagingResult::Confirmed: return &UCommonInputSettings::Get().GetDefaultClickAction();
    case ECommonMessagingResult::Declined: return &UCommonInputSettings::Get().GetDefaultBackAction();
    case ECommonMessagingResult::Cancelled: return &CancelAction;
    default: return nullptr;
    }
}

void UTarnwickConfirmationScreen::CloseWithResult(ECommonMessagingResult Result, bool bDeactivate)
{
    // The screen is told to deactivate before the callback runs, so a callback that opens another
    // dialog does not find this one still active. With bDeactivate false the dialog stays open,
    // and a later click runs the callback again.
    if (bDeactivate)
    {
        DeactivateWidget();
        if (bClearButtonsOnClose) ResetButtons(true);
    }
    PendingResultCallback.ExecuteIfBound(Result);
}

FEventReply UTarnwickConfirmationScreen::HandleTapToCloseZoneMouseButtonDown(FGeometry MyGeometry, const FPointerEvent& MouseEvent)
{
    // A touch counts whatever button it reports, while a mouse has to use the left one. Other
    // clicks stay unhandled and can travel on to other widgets.
    if (MouseEvent.IsTouchEvent() || MouseEvent.GetEffectingButton() == EKeys::LeftMouseButton)
    {
        CloseWithResult(ECommonMessagingResult::Declined, true);
        return FEventReply::Handled();
    }
    return FEventReply::Unhandled();
}

void UTarnwickConfirmationScreen::BP_OnSetupDialog(UCommonGameDialogDescriptor* Descriptor)
{
    ProcessEventWithArgs(this, TEXT("BP_OnSetupDialog"), Descriptor);
}

void UTarnwickConfirmationScreen::ResetButtons(bool bDeleteWidgets)
{
    if (!ButtonsEntryBox) return;
    // Click handlers are cleared because released entries may be handed out again; a reused button
    // would otherwise still run the handler of its former action.
    ButtonsEntryBox->Reset<UTarnwickButtonBase>([](UTarnwickButtonBase& Button) { Button.OnClicked().Clear(); }, bDeleteWidgets);
}

// Reports the held objects to the garbage collector. The data table is listed separately because
// it sits inside the CancelAction handle.
void UTarnwickConfirmationScreen::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UTarnwickConfirmationScreen* This = static_cast<UTarnwickConfirmationScreen*>(InThis);
    Collector.AddReferencedObject(This->ButtonsEntryBox, This);
    Collector.AddReferencedObject(This->TapToCloseZone, This);
    Collector.AddReferencedObject(This->CancelAction.DataTable, This);
    Super::AddReferencedObjects(InThis, Collector);
}
