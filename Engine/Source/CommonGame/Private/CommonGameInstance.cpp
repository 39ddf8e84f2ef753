#include "CommonGameInstance.h"

#include "CommonGameTags.h"
#include "CommonMessagingSubsystem.h"
#include "CommonSessionSubsystem.h"
#include "CommonUserSubsystem.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonGameInstance);

void UCommonGameInstance::Init()
{
    Super::Init();
    if (UCommonUserSubsystem* Users = GetUserSubsystem())
    {
        Users->OnHandleSystemMessage.AddUObject(this, &UCommonGameInstance::HandleSystemMessage);
    }
}

void UCommonGameInstance::Shutdown()
{
    if (UCommonUserSubsystem* Users = GetUserSubsystem())
    {
        Users->OnHandleSystemMessage.RemoveAll(this);
    }
    LastKnownWorld.Reset();
    Super::Shutdown();
}

void UCommonGameInstance::HandleSystemMessage(FGameplayTag MessageType, FText Title, FText Message)
{
    UCommonMessagingSubsystem* Messaging = GetSubsystem<UCommonMessagingSubsystem>();
    if (!Messaging) return;
    if (MessageType.MatchesTag(TAG_SystemMessage_Error))
    {
        Messaging->ShowError(Title, Message);
    }
    else
    {
        Messaging->ShowConfirmation(Title, Message);
    }
}

UCommonSessionSubsystem* UCommonGameInstance::GetSessionSubsystem() const
{
    return GetSubsystem<UCommonSessionSubsystem>();
}

UCommonUserSubsystem* UCommonGameInstance::GetUserSubsystem() const
{
    return GetSubsystem<UCommonUserSubsystem>();
}

void UCommonGameInstance::NotifyWorldInitialized(UWorld* NewWorld)
{
    // The previous world may already be torn down (marked as garbage) but is still in memory.
    UWorld* OldWorld = Cast<UWorld>(LastKnownWorld.Get(true));
    if (OldWorld == NewWorld) return;
    LastKnownWorld = NewWorld;
    OnWorldChanged(OldWorld, NewWorld);
}
