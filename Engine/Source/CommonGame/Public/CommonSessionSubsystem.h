#pragma once

#include "CommonSessionTypes.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "UObject/ObjectPtr.h"

class APlayerController;
class INetTransport;

// The name of this machine's game session.
#define NAME_GameSession FName(TEXT("GameSession"))

DECLARE_MULTICAST_DELEGATE_OneParam(FCommonSessionOnCreateSessionComplete, const FOnlineResultInformation& /*Result*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FCommonSessionOnJoinSessionComplete, const FOnlineResultInformation& /*Result*/);

// Hosts and joins sessions for the game instance. A session here is the game instance's world on
// this machine's networks: hosting travels to the request's map and, unless offline, makes the new
// world a listen server through its net driver; joining connects to a host's address.
//
// Creation completes on the next frame (as the online services answer later), outside every world's
// tick, so the travel never tears down a world that is ticking. The create-session-complete event
// is raised once per request, on failure as on success.
class UCommonSessionSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(UCommonSessionSubsystem, UGameInstanceSubsystem)

public:
    UCommonSessionSubsystem() = default;

    void Deinitialize() override;

    // A request with this subsystem's defaults (online, presence on).
    virtual UCommonSession_HostSessionRequest* CreateOnlineHostSessionRequest();
    // A request for a game nobody joins.
    virtual UCommonSession_HostSessionRequest* CreateOfflineHostSessionRequest();

    // Creates the session and travels to the request's map. HostingPlayer may be null (a headless
    // host); when given it must be a local player's controller.
    virtual void HostSession(APlayerController* HostingPlayer, UCommonSession_HostSessionRequest* Request);
    // Joins the host the result names.
    virtual void JoinSession(APlayerController* JoiningPlayer, UCommonSession_SearchResult* Request);
    // Ends the current session and drops a creation still pending.
    virtual void CleanUpSessions();

    // The transport the listen server and joins use; null uses UDP. Not owned.
    void SetNetTransport(INetTransport* InTransport) { NetTransport = InTransport; }
    INetTransport* GetNetTransport() const { return NetTransport; }
    // The port a hosted session listens on (0 takes any free one).
    void SetListenPort(int32 InPort) { ListenPort = InPort; }
    int32 GetListenPort() const { return ListenPort; }

    bool HasSession() const { return bHasSession; }
    bool IsCreatingSession() const { return PendingHostRequest != nullptr; }
    // The URL of the last travel this subsystem started (empty before the first).
    const FString& GetLastTravelURL() const { return LastTravelURL; }

    // The platform overlay's invite dialog for a local user and a session: recorded, as no overlay is
    // drawn here. False, recording nothing, unless the session is this machine's current one.
    struct FInviteUIRequest
    {
        int32 LocalUserNum = 0;
        FName SessionName;
    };
    bool ShowInviteUI(int32 LocalUserNum, FName SessionName);
    const TArray<FInviteUIRequest>& GetInviteUIRequests() const { return InviteUIRequests; }

    // Raised once per hosting request when the session was created (and the travel done) or not.
    FCommonSessionOnCreateSessionComplete OnCreateSessionCompleteEvent;
    FCommonSessionOnJoinSessionComplete OnJoinSessionCompleteEvent;


protected:
    // Runs the pending request: travel, then listening; the result goes to the event.
    void CreatePendingSession(uint32 RequestSerial);
    void NotifyCreateSessionComplete(const FOnlineResultInformation& Result);

public:
    // The request whose creation is queued; null when none is.
    TObjectPtr<UCommonSession_HostSessionRequest> PendingHostRequest;

private:
    INetTransport* NetTransport = nullptr;
    int32 ListenPort = 7777;
    FString LastTravelURL;
    // Bumped by every request and clean-up, so a creation queued for an older request does nothing.
    uint32 RequestSerial = 0;
    bool bHasSession = false;
    TArray<FInviteUIRequest> InviteUIRequests;
};
