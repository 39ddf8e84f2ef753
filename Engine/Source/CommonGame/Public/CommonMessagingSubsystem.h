#pragma once

#include "CommonGameDialog.h"
#include "CoreMinimal.h"
#include "Subsystems/LocalPlayerSubsystem.h"

enum class ECommonMessageKind : uint8
{
    Confirmation,
    Error,
};

// One dialog put in front of the player.
struct FCommonMessageDescriptor
{
    ECommonMessageKind Kind = ECommonMessageKind::Confirmation;
    FText Header;
    FText Body;
};

// A local player's confirmation and error dialogs. A game derives its own messaging, which shows the
// dialogs; only the most derived messaging class is made for a player. Every dialog asked for is
// kept in order of asking, so the front end (or a test) can read what the player was told. The base
// has no user interface: it logs the dialog and answers Killed.
class UCommonMessagingSubsystem : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(UCommonMessagingSubsystem, ULocalPlayerSubsystem)

public:
    UCommonMessagingSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;

    virtual void ShowConfirmation(UCommonGameDialogDescriptor* DialogDescriptor, FCommonMessagingResultDelegate ResultCallback = {});
    virtual void ShowError(UCommonGameDialogDescriptor* DialogDescriptor, FCommonMessagingResultDelegate ResultCallback = {});

    const TArray<FCommonMessageDescriptor>& GetShownMessages() const { return ShownMessages; }
    void ClearShownMessages() { ShownMessages.Reset(); }

protected:
    // Keeps the dialog among the shown messages.
    void NoteShown(ECommonMessageKind Kind, const UCommonGameDialogDescriptor* DialogDescriptor);

private:
    TArray<FCommonMessageDescriptor> ShownMessages;
};
