#pragma once

#include "CommonGameDialog.h"
#include "CoreMinimal.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"

// A local player's dialogs: the configured confirmation and error dialog classes, resolved when the
// subsystem starts.
class UTarnwickUIMessaging : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(UTarnwickUIMessaging, ULocalPlayerSubsystem)

public:
    UTarnwickUIMessaging() = default;

    // The messaging subsystem of the local player, or null.
    static UTarnwickUIMessaging* Get(const ULocalPlayer* LocalPlayer);

    // Resolves both dialog classes, loading them when they are not in memory. A reference that is
    // empty, does not load or names no game dialog class resolves to none.
    void Initialize(FSubsystemCollectionBase& Collection) override;

    TSoftClassPtr<UCommonGameDialog> ConfirmationDialogClass;
    TSoftClassPtr<UCommonGameDialog> ErrorDialogClass;
    TSubclassOf<UCommonGameDialog> ConfirmationDialogClassPtr;
    TSubclassOf<UCommonGameDialog> ErrorDialogClassPtr;
};
