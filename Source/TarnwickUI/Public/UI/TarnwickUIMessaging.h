#pragma once

#include "CommonGameDialog.h"
#include "CommonMessagingSubsystem.h"
#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"

// A local player's dialogs: the configured confirmation and error dialog classes, resolved when the
// subsystem starts, pushed onto the "UI.Layer.Modal" layer of the player's root layout. The game's
// messaging: the common game instance's system messages (a failed session creation) come here.
class UTarnwickUIMessaging : public UCommonMessagingSubsystem
{
    DECLARE_CLASS(UTarnwickUIMessaging, UCommonMessagingSubsystem)

public:
    UTarnwickUIMessaging() = default;

    // The messaging subsystem of the local player, or null.
    static UTarnwickUIMessaging* Get(const ULocalPlayer* LocalPlayer);

    // Resolves both dialog classes, loading them when they are not in memory. A reference that is
    // empty, does not load or names no game dialog class resolves to none.
    void Initialize(FSubsystemCollectionBase& Collection) override;

    // Pushes a dialog of the confirmation (error) class onto the modal layer, set up with the
    // descriptor and the callback, and keeps it as ActiveDialog. When no dialog can be shown (no
    // root layout, no modal layer, no dialog class) the callback is told Killed at once.
    // Every dialog asked for is also kept among the shown messages; one that no dialog can show is logged.
    void ShowConfirmation(UCommonGameDialogDescriptor* DialogDescriptor, FCommonMessagingResultDelegate ResultCallback = {}) override;
    void ShowError(UCommonGameDialogDescriptor* DialogDescriptor, FCommonMessagingResultDelegate ResultCallback = {}) override;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    TSoftClassPtr<UCommonGameDialog> ConfirmationDialogClass;
    TSoftClassPtr<UCommonGameDialog> ErrorDialogClass;
    TSubclassOf<UCommonGameDialog> ConfirmationDialogClassPtr;
    TSubclassOf<UCommonGameDialog> ErrorDialogClassPtr;
    // The dialog this subsystem pushed last; whoever closes it from outside clears it.
    TObjectPtr<UCommonGameDialog> ActiveDialog;

private:
    // True when a dialog was set up with the callback.
    bool ShowDialog(UClass* DialogClass, UCommonGameDialogDescriptor* DialogDescriptor, FCommonMessagingResultDelegate ResultCallback);
};
