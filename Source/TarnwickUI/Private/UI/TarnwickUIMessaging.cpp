#include "UI/TarnwickUIMessaging.h"

#include "Engine/LocalPlayer.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickUIMessaging)
    .Property("ConfirmationDialogClass", &ThisClass::ConfirmationDialogClass, CPF_Config | CPF_Edit)
    .Property("ErrorDialogClass", &ThisClass::ErrorDialogClass, CPF_Config | CPF_Edit)
    .Property("ConfirmationDialogClassPtr", &ThisClass::ConfirmationDialogClassPtr, CPF_Transient)
    .Property("ErrorDialogClassPtr", &ThisClass::ErrorDialogClassPtr, CPF_Transient);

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
