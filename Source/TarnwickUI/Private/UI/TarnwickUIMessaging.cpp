#include "UI/TarnwickUIMessaging.h"

#include "Engine/LocalPlayer.h"
#include "GameplayTagContainer.h"
#include "PrimaryGameLayout.h"
#include "UObject/ReflectionBuilder.h"

DEFINE_LOG_CATEGORY_STATIC(LogTarnwickUIMessaging, Log, All);

namespace
{
// A dialog no one saw, for the log: its header and body.
FString NotShownText(const UCommonGameDialogDescriptor* Descriptor)
{
    if (!Descriptor) return TEXT("(no dialog shown)");
    return FString::Printf(TEXT("%s: %s (no dialog shown)"), *Descriptor->Header.ToString(), *Descriptor->Body.ToString());
}
}

IMPLEMENT_CLASS(UTarnwickUIMessaging)
    .Property("ConfirmationDialogClass", &ThisClass::ConfirmationDialogClass, CPF_Config | CPF_Edit)
    .Property("ErrorDialogClass", &ThisClass::ErrorDialogClass, CPF_Config | CPF_Edit)
    .Property("ConfirmationDialogClassPtr", &ThisClass::ConfirmationDialogClassPtr, CPF_Transient)
    .Property("ErrorDialogClassPtr", &ThisClass::ErrorDialogClassPtr, CPF_Transient)
    .Property("ActiveDialog", &ThisClass::ActiveDialog, CPF_Transient);

UTarnwickUIMessaging* UTarnwickUIMessaging::Get(const ULocalPlayer* LocalPlayer)
{
    return LocalPlayer ? LocalPlayer->GetSubsystem<UTarnwickUIMessaging>() : nullptr;
}

void UTarnwickUIMessaging::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // A class in memory is taken as it is, else loaded; the typed pointer answers null for an empty
    // reference and for any class that is no game dialog.
    ConfirmationDialogClassPtr = ConfirmationDialogClass.LoadSynchronous();
    ErrorDialogClassPtr = ErrorDialogClass.LoadSynchronous();
}

void UTarnwickUIMessaging::ShowConfirmation(UCommonGameDialogDescriptor* DialogDescriptor, FCommonMessagingResultDelegate ResultCallback)
{
    NoteShown(ECommonMessageKind::Confirmation, DialogDescriptor);
    if (!ShowDialog(ConfirmationDialogClassPtr.Get(), DialogDescriptor, MoveTemp(ResultCallback)))
    {
        UE_LOG(LogTarnwickUIMessaging, Log, TEXT("%s"), *NotShownText(DialogDescriptor));
    }
}

void UTarnwickUIMessaging::ShowError(UCommonGameDialogDescriptor* DialogDescriptor, FCommonMessagingResultDelegate ResultCallback)
{
    NoteShown(ECommonMessageKind::Error, DialogDescriptor);
    if (!ShowDialog(ErrorDialogClassPtr.Get(), DialogDescriptor, MoveTemp(ResultCallback)))
    {
        UE_LOG(LogTarnwickUIMessaging, Error, TEXT("%s"), *NotShownText(DialogDescriptor));
    }
}

bool UTarnwickUIMessaging::ShowDialog(UClass* DialogClass, UCommonGameDialogDescriptor* DialogDescriptor,
                                      FCommonMessagingResultDelegate ResultCallback)
{
    UPrimaryGameLayout* Layout = UPrimaryGameLayout::GetPrimaryGameLayout(GetLocalPlayer());
    const FGameplayTag ModalLayer = FGameplayTag::RequestGameplayTag(FName(TEXT("UI.Layer.Modal")), false);
    // Once a dialog is set up it holds the callback and answers it.
    bool bSetUp = false;
    if (Layout && DialogClass && DialogClass->IsChildOf(UCommonGameDialog::StaticClass()))
    {
        Layout->PushWidgetToLayerStack(ModalLayer, DialogClass, [&](UCommonActivatableWidget& Widget) {
            UCommonGameDialog& Dialog = static_cast<UCommonGameDialog&>(Widget);
            ActiveDialog = &Dialog;
            Dialog.SetupDialog(DialogDescriptor, ResultCallback);
            bSetUp = true;
        });
    }
    // A caller waiting for an answer is told that no dialog will give one.
    if (!bSetUp) ResultCallback.ExecuteIfBound(ECommonMessagingResult::Killed);
    return bSetUp;
}

void UTarnwickUIMessaging::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UTarnwickUIMessaging* This = static_cast<UTarnwickUIMessaging*>(InThis);
    Collector.AddReferencedObject(This->ActiveDialog, This);
    Super::AddReferencedObjects(InThis, Collector);
}
