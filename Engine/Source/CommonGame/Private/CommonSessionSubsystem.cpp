/*
 * Hosts and joins sessions by turning requests into map travel, a listening world or a connection
 * to a server. HostSession checks and stores the request and queues a game-thread task;
 * CreatePendingSession then travels, listens unless the mode is Offline, and reports through
 * NotifyCreateSessionComplete. JoinSession does its work at once and broadcasts before it returns.
 * RequestSerial ties a queued task to its request: a newer HostSession, CleanUpSessions or
 * Deinitialize raises it, and the older task then ends without a broadcast.
 */
#include "CommonSessionSubsystem.h"

#include "Async/Async.h"
#include "CommonGameLog.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtrTemplates.h"

IMPLEMENT_CLASS(UCommonSessionSubsystem)
    .Property("PendingHostRequest", &ThisClass::PendingHostRequest, CPF_Transient);

void UCommonSessionSubsystem::Deinitialize()
{
    // A task still queued holds the old serial, so it does nothing if it runs before this object
    // is collected.
    ++RequestSerial;
    PendingHostRequest = nullptr;
    bHasSession = false;
    Super::Deinitialize();
}

UCommonSession_HostSessionRequest* UCommonSessionSubsystem::CreateOnlineHostSessionRequest()
{
    UCommonSession_HostSessionRequest* Request = NewObject<UCommonSession_HostSessionRequest>(this);
    Request->OnlineMode = ECommonSessionOnlineMode::Online;
    Request->bUsePresence = true;
    return Request;
}

UCommonSession_HostSessionRequest* UCommonSessionSubsystem::CreateOfflineHostSessionRequest()
{
    UCommonSession_HostSessionRequest* Request = NewObject<UCommonSession_HostSessionRequest>(this);
    Request->OnlineMode = ECommonSessionOnlineMode::Offline;
    Request->bUsePresence = false;
    Request->MaxPlayerCount = 1;
    return Request;
}

void UCommonSessionSubsystem::HostSession(APlayerController* HostingPlayer, UCommonSession_HostSessionRequest* Request)
{
    // Every call takes a new serial, refused ones too. If two calls in a row get 5 and 6, the task
    // of 5 finds 6 and stops, and listeners hear one result, that of 6.
    const uint32 Serial = ++RequestSerial;
    FOnlineResultInformation Refusal;
    if (!Request)
    {
        Refusal.FromError(TEXT("InvalidHostRequest"), FText::FromString(TEXT("No hosting request was given.")));
    }
    else if (HostingPlayer && !HostingPlayer->IsLocalController())
    {
        Refusal.FromError(TEXT("InvalidHostingPlayer"), FText::FromString(TEXT("Only a local player can host a session.")));
    }
    // A fresh result counts as success until FromError fills it, so Refusal serves both as the
    // check here and as the answer sent later. A refused call also clears a request that was still
    // waiting.
    PendingHostRequest = Refusal.bWasSuccessful ? Request : nullptr;
    UE_LOG(LogCommonSession, Log, TEXT("HostSession: %s"), Request ? *Request->GetMapName() : TEXT("(no request)"));

    // Creation answers on the next frame, outside the world's tick, failures included.
    TWeakObjectPtr<UCommonSessionSubsystem> WeakThis(this);
    // Refusal is captured by value because this call's locals are gone when the task runs, and the
    // weak pointer lets the task skip a subsystem that was collected in between.
    AsyncTask(ENamedThreads::GameThread, [WeakThis, Serial, Refusal]() {
        UCommonSessionSubsystem* This = WeakThis.Get();
        if (!This || Serial != This->RequestSerial) return;
        if (!Refusal.bWasSuccessful)
        {
            This->NotifyCreateSessionComplete(Refusal);
            return;
        }
        This->CreatePendingSession(Serial);
    });
}

void UCommonSessionSubsystem::CreatePendingSession(uint32 Serial)
{
    if (Serial != RequestSerial || !PendingHostRequest) return;
    UCommonSession_HostSessionRequest* Request = PendingHostRequest;
    // Cleared before travelling, so that a HostSession call made during travel or from a
    // completion listener keeps its own pending request.
    PendingHostRequest = nullptr;

    FOnlineResultInformation Result;
    FText URLError;
    const FString TravelURL = Request->ConstructTravelURL(&URLError);
    UGameInstance* GameInstance = GetGameInstance();
    FWorldContext* Context = GEngine && GameInstance ? GEngine->GetWorldContextFromGameInstance(GameInstance) : nullptr;
    // An empty URL is how ConstructTravelURL reports failure, with the reason in URLError.
    if (TravelURL.IsEmpty())
    {
        Result.FromError(TEXT("InvalidHostRequest"), URLError);
    }
    else if (!Context)
    {
        Result.FromError(TEXT("NoWorldContext"), FText::FromString(TEXT("The game has no world to host in.")));
    }
    else
    {
        LastTravelURL = TravelURL;
        FString TravelError;
        if (!GEngine->Browse(*Context, FURL(*TravelURL), TravelError))
        {
            Result.FromError(TEXT("TravelFailed"), FText::FromString(FString::Printf(TEXT("Could not open the map: %s"), *TravelError)));
        }
        else if (Request->OnlineMode != ECommonSessionOnlineMode::Offline)
        {
            // Browse can replace the context's world, so the world to listen on is read after it;
            // a pointer taken earlier could be the old map's.
            UWorld* World = Context->World();
            FURL ListenURL = World ? World->URL : FURL();
            ListenURL.Port = ListenPort;
            if (!World || !World->Listen(ListenURL, NetTransport))
            {
                Result.FromError(TEXT("ListenFailed"),
                                 FText::FromString(FString::Printf(TEXT("Could not listen for players on port %d."), ListenPort)));
            }
            else
            {
                // Listening works with a copy of the URL, so the world's own URL takes the port
                // once listening has succeeded.
                World->URL.Port = ListenURL.Port;
            }
        }
    }
    // Set before the broadcast, so a listener that calls ShowInviteUI sees the new state. A failed
    // listen counts as no session, although the map has already been opened.
    bHasSession = Result.bWasSuccessful;
    NotifyCreateSessionComplete(Result);
}

bool UCommonSessionSubsystem::ShowInviteUI(int32 LocalUserNum, FName SessionName)
{
    if (!bHasSession || SessionName != NAME_GameSession) return false;
    // The request is just recorded, and true means that it was accepted for the current game
    // session.
    InviteUIRequests.Add({LocalUserNum, SessionName});
    return true;
}

void UCommonSessionSubsystem::NotifyCreateSessionComplete(const FOnlineResultInformation& Result)
{
    if (Result.bWasSuccessful)
    {
        UE_LOG(LogCommonSession, Log, TEXT("Session created: %s"), *LastTravelURL);
    }
    else
    {
        UE_LOG(LogCommonSession, Warning, TEXT("Session creation failed (%s): %s"), *Result.ErrorId, *Result.ErrorText.ToString());
    }
    OnCreateSessionCompleteEvent.Broadcast(Result);
}

void UCommonSessionSubsystem::JoinSession(APlayerController* JoiningPlayer, UCommonSession_SearchResult* Request)
{
    FOnlineResultInformation Result;
    UGameInstance* GameInstance = GetGameInstance();
    FWorldContext* Context = GEngine && GameInstance ? GEngine->GetWorldContextFromGameInstance(GameInstance) : nullptr;
    // A null request is parsed as an empty address and refused below. An address without a host,
    // or one that carries options of its own, is refused as well.
    const FURL HostURL(Request ? *Request->HostAddress : TEXT(""));
    if (!Request || !HostURL.Valid() || HostURL.Host.IsEmpty() || !HostURL.Op.IsEmpty())
    {
        Result.FromError(TEXT("InvalidJoinRequest"), FText::FromString(TEXT("The session to join has no valid address.")));
    }
    else if (JoiningPlayer && !JoiningPlayer->IsLocalController())
    {
        Result.FromError(TEXT("InvalidJoiningPlayer"), FText::FromString(TEXT("Only a local player can join a session.")));
    }
    else if (!Context)
    {
        Result.FromError(TEXT("NoWorldContext"), FText::FromString(TEXT("The game has no world to join with.")));
    }
    else
    {
        // Runs after all checks, so a refused join leaves the current session and a pending host
        // request alone, whereas a connection that fails has already given them up.
        CleanUpSessions();
        FString Error;
        if (!GEngine->ConnectToServer(*Context, HostURL, NetTransport, Error))
        {
            Result.FromError(TEXT("ConnectFailed"), FText::FromString(Error));
        }
    }
    if (!Result.bWasSuccessful)
    {
        UE_LOG(LogCommonSession, Warning, TEXT("JoinSession failed (%s): %s"), *Result.ErrorId, *Result.ErrorText.ToString());
    }
    OnJoinSessionCompleteEvent.Broadcast(Result);
}

void UCommonSessionSubsystem::CleanUpSessions()
{
    // Clearing the pending request stops a queued creation; raising the serial also silences a
    // queued refusal, which doesn't depend on that request.
    ++RequestSerial;
    PendingHostRequest = nullptr;
    bHasSession = false;
}
