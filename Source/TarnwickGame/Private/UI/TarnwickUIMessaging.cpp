/*
 * Turns the two configured dialog classes into loaded ones when the local player's subsystem
 * initializes, and keeps them in transient pointers. An unset entry leaves its pointer null.
 */
#include "UI/TarnwickUIMessaging.h"

#include "Engine/LocalPlayer.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickUIMessaging)
    .Property("ConfirmationDialogClass", &ThisClass::ConfirmationDialogClass, CPF_Config | CPF_Edit)
    .Property("ErrorDialogClass", &ThisClass::ErrorDialogClass, CPF_Config | CPF_Edit)
    .Property("ConfirmationDialogClassPtr", &ThisClass::ConfirmationDialogClassPtr, CPF_Transient)
    .Property("ErrorDialogClassPtr", &ThisClass::ErrorDialogClassPtr, CPF_Transient);

namespace
{
UClass* ResolveGameDialogClass(const TSoftClassPtr<UCommonGameDialog>& DialogClass)
{
    if (DialogClass.IsNull()) return nullptr;
    // A class already in memory is taken as it is; the typed pointer answers null for any class that
    // is no game dialog.
    if (UClass* Loaded = DialogClass.Get()) return Loaded;
    // Blocks until the class is loaded, which happens during Initialize and not when a dialog is
    // first needed.
    return DialogClass.LoadSynchronous();
}
}

UTarnwickUIMessaging* UTarnwickUIMessaging::Get(const ULocalPlayer* LocalPlayer)
{
    // Null without a local player, so callers have to check the result.
    return LocalPlayer ? LocalPlayer->GetSubsystem<UTarnwickUIMessaging>() : nullptr;
}

void UTarnwickUIMessaging::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    ConfirmationDialogClassPtr = ResolveGameDialogClass(ConfirmationDialogClass);
    ErrorDialogClassPtr = ResolveGameDialogClass(ErrorDialogClass);
}
