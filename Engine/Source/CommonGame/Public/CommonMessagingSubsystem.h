#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"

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

// Shows confirmation and error dialogs. Without a user interface the dialogs are logged and kept in
// order of showing, so the front end (or a test) can read what the player was told.
class UCommonMessagingSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(UCommonMessagingSubsystem, UGameInstanceSubsystem)

public:
    UCommonMessagingSubsystem() = default;

    virtual void ShowConfirmation(const FText& Header, const FText& Body);
    virtual void ShowError(const FText& Header, const FText& Body);

    const TArray<FCommonMessageDescriptor>& GetShownMessages() const { return ShownMessages; }
    void ClearShownMessages() { ShownMessages.Reset(); }

private:
    TArray<FCommonMessageDescriptor> ShownMessages;
};
