/*
 * Links the game instance to its subsystems. Local players are announced to the UI manager, system
 * messages become dialogs or log lines, and a requested session is passed on to be joined. Init
 * binds the message handler and Shutdown unbinds it. Subsystems are looked up at each use and may
 * be null, in which case that step is skipped or, for messages, goes to the log.
 */
#include "CommonGameInstance.h"

#include "CommonGameLog.h"
#include "CommonGameTags.h"
#include "CommonMessagingSubsystem.h"
#include "CommonSessionSubsystem.h"
#include "CommonUserSubsystem.h"
#include "GameUIManagerSubsystem.h"
#include "CommonSessionTypes.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "UObject/Package.h"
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

int32 UCommonGameInstance::AddLocalPlayer(ULocalPlayer* NewPlayer)
{
    // Must be worked out before the base call adds the player, after which Contains would be true
    // for a new player as well.
    const bool bNew = NewPlayer && !LocalPlayers.Contains(NewPlayer);
    const int32 Index = Super::AddLocalPlayer(NewPlayer);
    if (UGameUIManagerSubsystem* UIManager = bNew && Index != INDEX_NONE ? GetSubsystem<UGameUIManagerSubsystem>() : nullptr)
    {
        UIManager->NotifyPlayerAdded(NewPlayer);
    }
    return Index;
}

bool UCommonGameInstance::RemoveLocalPlayer(ULocalPlayer* ExistingPlayer)
{
    // The notice goes out before the base call, while the player is still in LocalPlayers; a
    // player not in the list gives no notice.
    if (UGameUIManagerSubsystem* UIManager = ExistingPlayer && LocalPlayers.Contains(ExistingPlayer) ? GetSubsystem<UGameUIManagerSubsystem>() : nullptr)
    {
        UIManager->NotifyPlayerDestroyed(ExistingPlayer);
    }
    return Super::RemoveLocalPlayer(ExistingPlayer);
}

void UCommonGameInstance::HandleSystemMessage(FGameplayTag MessageType, FText Title, FText Message)
{
    // MatchesTag also accepts child tags, so a tag below SystemMessage.Error counts as an error.
    const bool bError = MessageType.MatchesTag(TAG_SystemMessage_Error);
    const ULocalPlayer* Player = GetFirstGamePlayer();
    UCommonMessagingSubsystem* Messaging = Player ? Player->GetSubsystem<UCommonMessagingSubsystem>() : nullptr;
    if (!Messaging)
    {
        // No player to show it to (a server, a headless run): the log keeps it.
        if (bError) UE_LOG(LogCommonGame, Error, TEXT("%s: %s"), *Title.ToString(), *Message.ToString());
        else UE_LOG(LogCommonGame, Log, TEXT("%s: %s"), *Title.ToString(), *Message.ToString());
        return;
    }
    UCommonGameDialogDescriptor* Descriptor = NewObject<UCommonGameDialogDescriptor>(GetTransientPackage());
    Descriptor->Header = Title;
    Descriptor->Body = Message;
    Descriptor->ButtonActions.Add(FConfirmationDialogAction{ECommonMessagingResult::Confirmed, FText::GetEmpty(), true});
    // Anything that is not an error, warnings included, is shown as a confirmation.
    if (bError) Messaging->ShowError(Descriptor);
    else Messaging->ShowConfirmation(Descriptor);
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
    // A repeated notice for the same world stops here and raises no change.
    if (OldWorld == NewWorld) return;
    // Stored before the callback, so a nested notice for the same world returns early.
    LastKnownWorld = NewWorld;
    OnWorldChanged(OldWorld, NewWorld);
}

void UCommonGameInstance::JoinRequestedSession()
{
    UCommonSession_SearchResult* Requested = RequestedSession.Get();
    if (!Requested) return;
    // Cleared before joining, so one request leads to at most one join; it is also used up when
    // there is no session subsystem.
    RequestedSession = nullptr;
    UCommonSessionSubsystem* Sessions = GetSessionSubsystem();
    const ULocalPlayer* First = GetFirstGamePlayer();
    // Without a local player the join is still made, with a null controller.
    if (Sessions) Sessions->JoinSession(First ? First->PlayerController.Get() : nullptr, Requested);
}

void UCommonGameInstance::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UCommonGameInstance* This = static_cast<UCommonGameInstance*>(InThis);
    // Reports the requested session to the garbage collector, which keeps it alive until
    // JoinRequestedSession takes it.
    Collector.AddReferencedObject(This->RequestedSession, This);
    Super::AddReferencedObjects(InThis, Collector);
}
