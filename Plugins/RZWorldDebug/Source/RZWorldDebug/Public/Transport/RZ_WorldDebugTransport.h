#pragma once

// The debugger's transport on each player controller: a client asks the host for a capture of the
// host's world (an authority report) or of another player's world (a client report, forwarded by the
// host), keeps those worlds observed while its window is open, and asks for fast travel.
//
// Reports travel encoded, in chunks of at most 1,024 bytes, each acknowledged; a sender keeps at most
// 4,096 bytes unacknowledged, sends at most 4 packets a tick, queues at most 4 reports; a receiver
// holds at most 8 incoming reports; everything expires 30 s after it started.
//
// The host serves a player only when it authorises that player: the host's own (or a standalone
// game's) player, or a client whose controller has a cheat manager (the host allows client cheats).
// A teleport of everyone and a capture of another player's world are served for the host's own
// player only; every refusal is answered and logged. Everything a peer sends is bounded before use:
// queries and areas are checked, packets are checked against the limits, texts are clamped to 1,024
// characters and stripped of control characters.

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Misc/Guid.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Templates/SharedPointer.h"
#include "UObject/NoExportTypes.h"

#include <functional>
#include <memory>
#include <optional>

class APlayerController;
class URZ_WorldDebugSession;
class URZ_WorldDebugTransport;

// The query travels as a remote call's parameter.
TW_STRUCT(FRZ_WorldDebugQuery)

// One chunk of a report transfer: the argument of ServerPacket and ClientPacket.
struct FRZ_WorldDebugPacket
{
    DECLARE_STRUCT(FRZ_WorldDebugPacket)

    // The transfer this chunk belongs to; never zero.
    FGuid Transfer;
    // The request the report answers.
    FGuid Request;
    bool bAuthority = false;
    // Where the chunk lies in the report, and the report's length.
    int32 Offset = 0;
    int32 Total = 0;
    TArray<uint8> Bytes;
};

// One report queued for sending.
struct FRZ_WorldDebugOutgoingTransfer
{
    // Transfer id, request, bAuthority and Total; Offset 0 and no bytes.
    FRZ_WorldDebugPacket Header;
    TArray<uint8> Report;
    // Bytes handed to packets, and bytes the receiver acknowledged.
    int32 Sent = 0;
    int32 Acked = 0;
    double Deadline = 0.0;
    // Sent with ServerPacket, else with ClientPacket.
    bool bToServer = false;
};

// One report being received.
struct FRZ_WorldDebugIncomingTransfer
{
    // The header of the transfer's first packet, without its bytes.
    FRZ_WorldDebugPacket Header;
    TArray<uint8> Received;
    double Deadline = 0.0;
};

// A client report that this client's transport owes another player (kept on the server).
struct FRZ_WorldDebugForwardedRequest
{
    TWeakObjectPtr<URZ_WorldDebugTransport> Requester;
    double Deadline = 0.0;
};

// The transport's limits.
namespace RZWorldDebugTransport
{
inline constexpr int32 MaxPacketBytes = 1024;
inline constexpr int32 MaxReportBytes = 786432;
// Sending stops while more than this is unacknowledged.
inline constexpr int32 MaxUnackedBytes = 4095;
inline constexpr int32 MaxPacketsPerTick = 4;
inline constexpr int32 MaxOutgoing = 4;
inline constexpr int32 MaxIncoming = 8;
inline constexpr int32 MaxForwarded = 8;
inline constexpr double TransferLifetime = 30.0;
inline constexpr double RequestSpacing = 1.0;
inline constexpr double ServeSpacing = 0.8;
inline constexpr double TeleportSpacing = 0.5;
inline constexpr double ObserveSeconds = 6.0;
inline constexpr double MaxCenter = 1.0e9;
inline constexpr double MaxExtent = 2000000.0;
inline constexpr double MaxTravelPosition = 1.0e9;
inline constexpr double TravelSpacing = 150.0;
// The longest text taken from a peer.
inline constexpr int32 MaxPeerTextLength = 1024;

// Centre and half size of a requested area within the limits (finite, |centre| < 1e9, 0 < half size <= 2e6).
bool IsValidArea(const FVector2D& Center, const FVector2D& Extent);
// A peer's text: control characters removed, at most MaxPeerTextLength characters.
FString SanitizePeerText(const FString& Text);
}

// The debugger's transport: a component of the player controller.
class URZ_WorldDebugTransport : public UActorComponent
{
    DECLARE_CLASS(URZ_WorldDebugTransport, UActorComponent)

public:
    URZ_WorldDebugTransport();

    // The transport of a player controller, or null (GetWorldDebugTransport).
    static URZ_WorldDebugTransport* ForPlayer(const APlayerController* Controller);

    // ---- What the session uses.

    // Asks the server for a report of the area (centre and half size) for the query: at most one
    // request a second; an identical outstanding request is not repeated for 30 s.
    void RequestReport(const FVector2D& Center, const FVector2D& Extent, const FRZ_WorldDebugQuery& Query);
    // "Fast travel: requesting destination.", then ServerTeleport (or "Fast travel rejected: debugger disabled.").
    void RequestFastTravel(const FVector2D& Position, bool bAll, bool bSkipLoading);
    // The same for the session's queued travel: the session's FeedbackText takes the travel feedback.
    void RequestFastTravel(URZ_WorldDebugSession& Session, double X, double Y, bool bAll, bool bSkipLoading);
    // Forgets the reports and the current request (the send queue stays).
    void ResetTransfers();
    // Drops the incoming transfers of a request.
    void DropIncomingTransfers(const FGuid& Request);

    // ---- Serving (the server's copy of a player's transport).

    // The debugger is enabled and the owner is an authority controller this host serves: its own
    // player (a local controller) or a client it gave a cheat manager.
    bool CanServeReports() const;
    // Encodes the frame (details stripped unless bAuthority) and queues it; false when 4 are queued
    // or the frame cannot be encoded or validated (LastSendFailure then says why).
    bool SendReport(const FGuid& Request, FRZ_WorldDebugFrame Frame, bool bAuthority, bool bToServer);
    // Queues encoded report bytes (1 to 786,432 of them) for sending; false when 4 are queued.
    bool QueueReportBytes(const FGuid& Request, TArray<uint8> Report, bool bAuthority, bool bToServer);
    // A chunk that arrived (on the server from ServerPacket, on the client from ClientPacket).
    void ReceivePacket(const FRZ_WorldDebugPacket& Packet, bool bAsServer);
    // An acknowledgement that arrived (ServerAck or ClientAck).
    void HandleAck(const FGuid& Transfer, int32 EndOffset, bool bCancelled);

    // ---- The remote calls (each sends; its _Implementation is the receiving side).

    void ServerRequest(const FGuid& InRequestId, const FVector2D& Center, const FVector2D& Extent, const FRZ_WorldDebugQuery& Query);
    void ServerReportFailed(const FGuid& InRequestId);
    void ServerTeleport(const FVector2D& Position, bool bAll, bool bSkipLoading);
    void ServerPacket(const FRZ_WorldDebugPacket& Packet);
    void ServerAck(const FGuid& Transfer, int32 EndOffset, bool bCancelled);
    void ServerObserve(bool bHasClient, int32 ClientId);
    void ClientCapture(const FGuid& InRequestId, const FVector2D& Center, const FVector2D& Extent, const FRZ_WorldDebugQuery& Query);
    void ClientPacket(const FRZ_WorldDebugPacket& Packet);
    void ClientReportFailed(const FGuid& InRequestId, bool bAuthority, const FString& Message);
    void ClientFeedback(const FString& Message);
    void ClientTravelFeedback(const FString& Message);
    void ClientAck(const FGuid& Transfer, int32 EndOffset, bool bCancelled);
    void ClientObserve();

    virtual void ServerReportFailed_Implementation(const FGuid& InRequestId);
    virtual void ClientReportFailed_Implementation(const FGuid& InRequestId, bool bAuthority, const FString& Message);
    virtual void ClientTravelFeedback_Implementation(const FString& Message);
    virtual void ClientFeedback_Implementation(const FString& Message);
    virtual void ServerTeleport_Implementation(const FVector2D& Position, bool bAll, bool bSkipLoading);
    virtual void ServerAck_Implementation(const FGuid& Transfer, int32 EndOffset, bool bCancelled);
    virtual void ClientAck_Implementation(const FGuid& Transfer, int32 EndOffset, bool bCancelled);
    virtual void ClientPacket_Implementation(const FRZ_WorldDebugPacket& Packet);
    virtual void ServerPacket_Implementation(const FRZ_WorldDebugPacket& Packet);
    virtual void ClientCapture_Implementation(const FGuid& InRequestId, const FVector2D& Center, const FVector2D& Extent,
                                              const FRZ_WorldDebugQuery& Query);
    virtual void ServerRequest_Implementation(const FGuid& InRequestId, const FVector2D& Center, const FVector2D& Extent,
                                              const FRZ_WorldDebugQuery& Query);
    virtual void ClientObserve_Implementation();
    virtual void ServerObserve_Implementation(bool bHasClient, int32 ClientId);

    // Sends, expires and drops transfers; resets the request once ObserveUntil has passed.
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // ---- State.

    // The last complete authority report, and when it arrived (0 when none).
    TSharedPtr<const FRZ_WorldDebugFrame> ServerReport;
    double ServerReportReceivedAt = 0.0;
    // The last complete client report, and when it arrived.
    TSharedPtr<const FRZ_WorldDebugFrame> ClientReport;
    double ClientReportReceivedAt = 0.0;
    // "player:%d" of the requested client, or empty.
    FString RequestKey;
    // The last status or failure text; the last fast-travel text.
    FString TransportStatus;
    FString TravelFeedback;
    // The current request; all zero when none.
    FGuid RequestId;
    TArray<FRZ_WorldDebugOutgoingTransfer> OutgoingTransfers;
    TMap<FGuid, FRZ_WorldDebugIncomingTransfer> IncomingTransfers;
    TMap<FGuid, FRZ_WorldDebugForwardedRequest> ForwardedRequests;
    FRZ_WorldDebugQuery LastRequestQuery;
    FVector2D RequestCenter = FVector2D(0.0, 0.0);
    FVector2D RequestExtent = FVector2D(0.0, 0.0);
    std::optional<double> LastObserveSent;
    std::optional<double> LastObserveServed;
    std::optional<double> ObserveUntil;
    std::optional<double> LastRequestServed;
    std::optional<double> LastTeleportServed;
    std::optional<double> LastRequestTime;
    bool bAwaitingServerReport = false;
    bool bAwaitingClientReport = false;

    // What the server did with this player's requests, and why the last report could not be queued.
    int32 ServedRequests = 0;
    int32 RefusedRequests = 0;
    int32 ServedTeleports = 0;
    int32 RefusedTeleports = 0;
    FString LastSendFailure;

    // The transport's clock in seconds (the debugger's clock when unset).
    std::function<double()> Clock;

protected:
    // The report codec, through which every report goes out and comes in.
    virtual bool EncodeReport(FRZ_WorldDebugFrame& Frame, TArray<uint8>& OutBytes, bool bClientReport, FString& OutFailure);
    virtual bool DecodeReport(const TArray<uint8>& Bytes, FRZ_WorldDebugFrame& OutFrame, FString& OutFailure);

private:
    double Now() const;
    APlayerController* GetOwningController() const;
    bool IsOwnerLocal() const;
    // Whether a refusal may be logged now (at most one line a second).
    bool TakeRefusalLogAllowance();
    std::optional<double> LastRefusalLogged;
    // Keeps ticking while there is work.
    void UpdateTickEnabled();
    void SendPackets();
    // The world's first live player controller with that player id, or null.
    APlayerController* FindPlayerController(int32 PlayerId) const;
};

// The controller's transport, or null.
URZ_WorldDebugTransport* GetWorldDebugTransport(const APlayerController* Controller);
// Null when the debugger is disabled, the controller is null or dying, or not an authority; else the
// controller's transport, made and registered when it has none.
URZ_WorldDebugTransport* GetOrCreateWorldDebugTransport(APlayerController* Controller);
