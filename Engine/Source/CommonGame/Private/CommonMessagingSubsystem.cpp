#include "CommonMessagingSubsystem.h"

#include "CommonGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonMessagingSubsystem);

void UCommonMessagingSubsystem::ShowConfirmation(const FText& Header, const FText& Body)
{
    UE_LOG(LogCommonGame, Log, TEXT("%s: %s"), *Header.ToString(), *Body.ToString());
    ShownMessages.Add({ECommonMessageKind::Confirmation, Header, Body});
}

void UCommonMessagingSubsystem::ShowError(const FText& Header, const FText& Body)
{
    UE_LOG(LogCommonGame, Error, TEXT("%s: %s"), *Header.ToString(), *Body.ToString());
    ShownMessages.Add({ECommonMessageKind::Error, Header, Body});
}
