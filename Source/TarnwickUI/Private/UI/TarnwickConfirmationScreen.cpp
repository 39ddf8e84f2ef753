#include "UI/TarnwickConfirmationScreen.h"

#include "CommonButtonBase.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickConfirmationScreen)
    .Property("CancelAction", &ThisClass::CancelAction, CPF_Edit)
    .Function("CloseWithResult", &ThisClass::CloseWithResult, FUNC_BlueprintCallable, {"Result", "bDeactivate"});

void UTarnwickConfirmationScreen::SetupDialog(UCommonGameDialogDescriptor* Descriptor, FCommonMessagingResultDelegate ResultCallback)
{
    Super::SetupDialog(Descriptor, ResultCallback);
    PendingResultCallback = MoveTemp(ResultCallback);
}

void UTarnwickConfirmationScreen::CloseWithResult(ECommonMessagingResult Result, bool bDeactivate)
{
    if (bDeactivate)
    {
        DeactivateWidget();
        if (ButtonsEntryBox)
        {
            ButtonsEntryBox->Reset<UCommonButtonBase>([](UCommonButtonBase& Button) { Button.OnClicked().Clear(); }, true);
        }
    }
    PendingResultCallback.ExecuteIfBound(Result);
}

void UTarnwickConfirmationScreen::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UTarnwickConfirmationScreen* This = static_cast<UTarnwickConfirmationScreen*>(InThis);
    Collector.AddReferencedObject(This->ButtonsEntryBox, This);
    Collector.AddReferencedObject(This->TapToCloseZone, This);
    Super::AddReferencedObjects(InThis, Collector);
}
