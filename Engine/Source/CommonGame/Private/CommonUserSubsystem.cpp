#include "CommonUserSubsystem.h"

#include "CommonGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonUserSubsystem);

void UCommonUserSubsystem::SendSystemMessage(FGameplayTag MessageType, FText TitleText, FText BodyText)
{
    UE_LOG(LogCommonUser, Log, TEXT("System message %s: %s: %s"), *MessageType.ToString(), *TitleText.ToString(), *BodyText.ToString());
    OnHandleSystemMessage.Broadcast(MessageType, TitleText, BodyText);
}
