#pragma once

// The debugger's transport on each player controller, through which a client asks the host for a
// capture or a fast travel.
//
// The host serves a peer only when it authorises that player: the host's own player, or a client
// whose controller has a cheat manager (the host allows client cheats). Others are refused, a
// teleport of everyone (bAll) is refused to any player but the host's own, requests are rate
// limited per transport, and the keys a peer sends are capped in length and count; a key is only
// ever compared with the observations of loaded objects, never used to load anything.

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Math/Vector.h"
#include "Model/RZ_WorldDebugTypes.h"

#include <functional>

class APlayerController;
class URZ_WorldDebugSession;

// The debugger's transport: a component of the player controller.
class URZ_WorldDebugTransport : public UActorComponent
{
    DECLARE_CLASS(URZ_WorldDebugTransport, UActorComponent)

public:
    static constexpr int32 MaxKeyLength = 2048;
    static constexpr int32 MaxSelectedKeys = 64;
    static constexpr int32 MaxRequestsPerSecond = 8;

    URZ_WorldDebugTransport();

    // The transport of a player controller, or null.
    static URZ_WorldDebugTransport* ForPlayer(const APlayerController* Controller);
    // Null when the controller has none yet.
    static URZ_WorldDebugTransport* FindOrAddForPlayer(APlayerController* Controller);

    // Tells the session "Fast travel: requesting destination." and sends ServerTeleport, or
    // "Fast travel rejected: debugger disabled.".
    void RequestFastTravel(URZ_WorldDebugSession& Session, double X, double Y, bool bAll, bool bSkipLoading);

    // Reliable to the server: fast travel to Position for the owner (everyone with bAll).
    void ServerTeleport(const FVector& Position, bool bAll, bool bSkipLoading);
    void ServerTeleport_Implementation(const FVector& Position, bool bAll, bool bSkipLoading);
    // Reliable to the server: a capture of the server's world for the owner.
    void ServerRequest(const FString& SelectedKey, const TArray<FString>& SelectedKeys, int32 LayerMask, int32 ObservationLimit,
                       const FVector& BoundsMin, const FVector& BoundsMax);
    void ServerRequest_Implementation(const FString& SelectedKey, const TArray<FString>& SelectedKeys, int32 LayerMask, int32 ObservationLimit,
                                      const FVector& BoundsMin, const FVector& BoundsMax);

    // Whether the server serves the owning player: its own local player, or a client it gave cheats.
    bool IsOwnerAuthorised() const;
    // A peer's query made safe: keys capped in length and count, the limit clamped.
    static FRZ_WorldDebugQuery SanitizePeerQuery(const FRZ_WorldDebugQuery& Query);

    // What the server did with the last requests (the report goes back with the report codec).
    FRZ_WorldDebugFrame LastServedFrame;
    int32 ServedRequests = 0;
    int32 RefusedRequests = 0;
    int32 ServedTeleports = 0;
    int32 RefusedTeleports = 0;
    // The last travel feedback the server gave (also logged on LogRZWorldDebugTravel).
    FString LastTravelFeedback;
    // The rate limit's clock in seconds (the platform clock when unset).
    std::function<double()> Clock;

private:
    APlayerController* GetOwningController() const;
    // Counts a request from the peer against the rate limit; false when over it.
    bool TakeRequestAllowance();
    TArray<double> RecentRequestTimes;
};
