/*
 * Carries world-debug reports between players and the server through a replicated component on
 * each player controller. A client's request reaches the server, which captures its own world and,
 * if the query names a client, has that client's component capture too; the server decodes that
 * second report and sends it on to the requester. Reports are queued as byte transfers, cut into
 * packets and paced by acknowledgements, while the tick sends them and expires old work. A fresh
 * id per request ties packets and failures to it, so late answers are dropped. Fast travel and the
 * observation keep-alive pass through the same authority check.
 */
#include "Transport/RZ_WorldDebugTransport.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugServices.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "Subsystems/SubsystemCollection.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "RZWorldDebugLog.h"
#include "Session/RZ_WorldDebugSession.h"
#include "TransportPacketReassembly.h"
#include "UObject/Class.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_STRUCT(FRZ_WorldDebugQuery)
    .Property("bStats", &ThisStruct::bStats)
    .Property("ObservationLimit", &ThisStruct::ObservationLimit)
    .Property("LayerMask", &ThisStruct::LayerMask)
    .Property("SelectedKey", &ThisStruct::SelectedKey)
    .Property("SelectedKeys", &ThisStruct::SelectedKeys)
    .Property("SelectedLocation", &ThisStruct::SelectedLocation)
    .Property("bHasClient", &ThisStruct::bHasClient)
    .Property("ClientId", &ThisStruct::ClientId)
    .Property("Grid", &ThisStruct::Grid);

IMPLEMENT_STRUCT(FRZ_WorldDebugPacket)
    .Property("Transfer", &ThisStruct::Transfer)
    .Property("Request", &ThisStruct::Request)
    .Property("bAuthority", &ThisStruct::bAuthority)
    .Property("Offset", &ThisStruct::Offset)
    .Property("Total", &ThisStruct::Total)
    .Property("Bytes", &ThisStruct::Bytes);

// The thirteen remote calls, in the order of their virtual handlers. All are reliable but the two
// keep-alive calls.
IMPLEMENT_CLASS(URZ_WorldDebugTransport)
    .Event("ServerReportFailed", &ThisClass::ServerReportFailed_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"RequestId"})
    .Event("ClientReportFailed", &ThisClass::ClientReportFailed_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable,
           {"RequestId", "bAuthority", "Message"})
    .Event("ClientTravelFeedback", &ThisClass::ClientTravelFeedback_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Message"})
    .Event("ClientFeedback", &ThisClass::ClientFeedback_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Message"})
    .Event("ServerTeleport", &ThisClass::ServerTeleport_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"Position", "bAll", "bSkipLoading"})
    .Event("ServerAck", &ThisClass::ServerAck_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Transfer", "EndOffset", "bCancelled"})
    .Event("ClientAck", &ThisClass::ClientAck_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Transfer", "EndOffset", "bCancelled"})
    .Event("ClientPacket", &ThisClass::ClientPacket_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Packet"})
    .Event("ServerPacket", &ThisClass::ServerPacket_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Packet"})
    .Event("ClientCapture", &ThisClass::ClientCapture_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable,
           {"RequestId", "Center", "Extent", "Query"})
    .Event("ServerRequest", &ThisClass::ServerRequest_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"RequestId", "Center", "Extent", "Query"})
    .Event("ClientObserve", &ThisClass::ClientObserve_Implementation, FUNC_Net | FUNC_NetClient)
    .Event("ServerObserve", &ThisClass::ServerObserve_Implementation, FUNC_Net | FUNC_NetServer, {"bHasClient", "ClientId"});

DEFINE_LOG_CATEGORY_STATIC(LogRZWorldDebugTransport, Log, All);

namespace
{
const TCHAR* const TransportText_RequestRejected = TEXT("Capture request rejected: invalid bounds or query.");
const TCHAR* const TransportText_TimedOut = TEXT("Report timed out. Last completed observations may be stale.");
const TCHAR* const TransportText_Unavailable = TEXT("Server inspection unavailable: debug authority or valid query required.");
const TCHAR* const TransportText_Busy = TEXT("Server busy: request not served; retry in a moment.");
// Sent whichever way SendReport failed; the exact cause stays on the server, in LastSendFailure
// and its log.
const TCHAR* const TransportText_AuthorityFailed =
    TEXT("Authority report unavailable: full selected details exceed the byte limit or transport queue is full.");
const TCHAR* const TransportText_ClientGone = TEXT("Selected client is no longer connected or has no debug transport.");
const TCHAR* const TransportText_NoTransport = TEXT("Selected controller has no debug transport.");
const TCHAR* const TransportText_Starting = TEXT("Selected client's debug transport is starting; retry in a moment.");
const TCHAR* const TransportText_QueueFull = TEXT("Client report queue full.");
const TCHAR* const TransportText_OthersRefused = TEXT("Client report refused: only the host inspects other players.");
const TCHAR* const TransportText_ClientFailed = TEXT("Client report unavailable: byte limit or full capture queue.");
// Used at both receiving ends: by the server for a client's report it cannot decode, and by the
// requester for one that reaches it.
const TCHAR* const TransportText_Rejected = TEXT("Report rejected: incompatible format or invalid bounded data. Rebuild both peers.");
const TCHAR* const TransportText_ForwardFull = TEXT("Client report forwarding queue full.");

// The default id stands for "no request": ResetTransfers goes back to it and ServerRequest refuses
// it.
bool Transport_IsZero(const FGuid& Id)
{
    return Id == FGuid();
}

// Draws again if the new id equals the default one, since ServerRequest would refuse that as no
// request at all.
FGuid Transport_NewId()
{
    FGuid Id = FGuid::NewGuid();
    while (Transport_IsZero(Id)) Id = FGuid::NewGuid();
    return Id;
}

// Gives -1 for a null controller or one without a player state. A search for -1 would therefore
// match any such controller, which is why ServerObserve turns negative ids away before searching.
int32 Transport_PlayerIdOf(const APlayerController* Controller)
{
    const APlayerState* State = Controller ? Controller->GetPlayerState<APlayerState>() : nullptr;
    return State ? State->GetPlayerId() : -1;
}
}

// Finiteness is tested first because a NaN centre would make the ">= MaxCenter" comparison false
// and so pass it. The centre limit is exclusive and the extent limit inclusive; a zero or negative
// extent is refused on either axis.
bool RZWorldDebugTransport::IsValidArea(const FVector2D& Center, const FVector2D& Extent)
{
    if (!std::isfinite(Center.X) || !std::isfinite(Center.Y) || !std::isfinite(Extent.X) || !std::isfinite(Extent.Y)) return false;
    if (FMath::Max(FMath::Abs(Center.X), FMath::Abs(Center.Y)) >= MaxCenter) return false;
    return Extent.X > 0.0 && Extent.Y > 0.0 && FMath::Max(Extent.X, Extent.Y) <= MaxExtent;
}

// Filters first and cuts second, so removed characters do not use up the length limit. Tabs and
// line breaks go too, which keeps a peer's message on one log line: "a", a line break and "b"
// become "ab".
FString RZWorldDebugTransport::SanitizePeerText(const FString& Text)
{
    // Control characters are single bytes that never occur inside a character of several bytes.
    FString Clean;
    Clean.Reserve(Text.NumBytes());
    for (const TCHAR Character : Text)
    {
        // The cast keeps bytes from 0x80 up. Where char is signed they would be negative, fail the
        // 0x20 test and break every character of several bytes.
        const uint8 Code = static_cast<uint8>(Character);
        if (Code >= 0x20 && Code != 0x7F) Clean.AppendChar(Character);
    }
    return Clean.Left(MaxPeerTextLength);
}

// The tick starts disabled and runs only while something must be sent or expired. Code that adds
// such work has to enable it, as QueueReportBytes and ReceivePacket do; UpdateTickEnabled turns it
// off again.
URZ_WorldDebugTransport::URZ_WorldDebugTransport()
{
    SetIsReplicatedByDefault(true);
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = false;
}

URZ_WorldDebugTransport* URZ_WorldDebugTransport::ForPlayer(const APlayerController* Controller)
{
    return IsValid(Controller) ? Controller->FindComponentByClass<URZ_WorldDebugTransport>() : nullptr;
}

URZ_WorldDebugTransport* GetWorldDebugTransport(const APlayerController* Controller)
{
    return URZ_WorldDebugTransport::ForPlayer(Controller);
}

// Creates a transport only with authority; a client has to wait for the replicated one. An
// existing transport is returned first, so repeated calls add no second one. A null controller is
// accepted and gives null, which lets ServerObserve pass in the result of a failed search.
URZ_WorldDebugTransport* GetOrCreateWorldDebugTransport(APlayerController* Controller)
{
    if (!IsWorldDebugEnabled() || !IsValid(Controller) || Controller->IsActorBeingDestroyed() || !Controller->HasAuthority()) return nullptr;
    if (URZ_WorldDebugTransport* Existing = GetWorldDebugTransport(Controller)) return Existing;
    URZ_WorldDebugTransport* Transport = NewObject<URZ_WorldDebugTransport>(Controller, NAME_None, RF_Transient);
    Transport->RegisterComponent();
    return Transport;
}

// Clock, when set, replaces the debugger's time, and the spacings and deadlines below then follow
// it. Stored times are comparable only while the same source stays in use.
double URZ_WorldDebugTransport::Now() const
{
    return Clock ? Clock() : WorldDebugNow();
}

APlayerController* URZ_WorldDebugTransport::GetOwningController() const
{
    return Cast<APlayerController>(GetOwner());
}

bool URZ_WorldDebugTransport::IsOwnerLocal() const
{
    const APlayerController* Owner = GetOwningController();
    return Owner && Owner->IsLocalController();
}

// False on a remote client whatever cheat manager it has, because it lacks authority over its
// controller. ServerRequest, ServerTeleport and ServerObserve call this first; once it has
// returned true, the owner is known to be valid and they use it without a null check.
bool URZ_WorldDebugTransport::CanServeReports() const
{
    const APlayerController* Owner = GetOwningController();
    if (!IsWorldDebugEnabled() || !IsValid(Owner) || !Owner->HasAuthority()) return false;
    // The host's (or a standalone game's) own player, or a client the host gave a cheat manager.
    return Owner->IsLocalController() || Owner->CheatManager != nullptr;
}

// Skips controllers being destroyed, so no capture is forwarded to a player who is leaving. The
// first match wins.
APlayerController* URZ_WorldDebugTransport::FindPlayerController(int32 PlayerId) const
{
    const UWorld* World = GetWorld();
    if (!World) return nullptr;
    for (APlayerController* Controller : World->GetPlayerControllers())
    {
        if (IsValid(Controller) && !Controller->IsActorBeingDestroyed() && Transport_PlayerIdOf(Controller) == PlayerId) return Controller;
    }
    return nullptr;
}

// Returning true also spends the allowance, so call it only when a line will surely be written;
// ReceivePacket tests for the failure first for that reason. Capture, packet and travel refusals
// share it: refusals at 10.0, 10.4 and 11.0 seconds log the first and the third.
bool URZ_WorldDebugTransport::TakeRefusalLogAllowance()
{
    // A peer that keeps asking for what it may not have fills no log: one line a second.
    const double Time = Now();
    if (LastRefusalLogged && Time - *LastRefusalLogged < 1.0) return false;
    LastRefusalLogged = Time;
    return true;
}

// Run at the end of each tick, once expired entries are gone. Any new kind of timed or queued work
// must be added to this test, or its deadline would not be looked at while the tick is off.
void URZ_WorldDebugTransport::UpdateTickEnabled()
{
    const bool bWork = ObserveUntil.has_value() || !OutgoingTransfers.IsEmpty() || !IncomingTransfers.IsEmpty() || !ForwardedRequests.IsEmpty();
    if (bWork != IsComponentTickEnabled()) SetComponentTickEnabled(bWork);
}

// ---- Requests (the client).

void URZ_WorldDebugTransport::RequestReport(const FVector2D& Center, const FVector2D& Extent, const FRZ_WorldDebugQuery& Query)
{
    // Checked before anything is stored, so a bad request leaves the running request and the held
    // reports as they were and changes only the status.
    if (!IsWorldDebugEnabled() || !RZWorldDebugTransport::IsValidArea(Center, Extent) || !Query.IsValid())
    {
        TransportStatus = TransportText_RequestRejected;
        return;
    }
    // Tells whose client report is held: "player:7" for client 7, empty when no client is chosen.
    const FString Key = Query.bHasClient ? FString::Printf(TEXT("player:%d"), Query.ClientId) : FString();
    const double Time = Now();
    // Dropped without a status text, so a caller may repeat its request more often than
    // RequestSpacing.
    if (LastRequestTime && Time - *LastRequestTime < RZWorldDebugTransport::RequestSpacing) return;
    const bool bAwaiting = bAwaitingServerReport || bAwaitingClientReport;
    // The same query for the same client is not sent again while an answer is due and
    // TransferLifetime has not run out. The area is not compared, so a moved centre alone waits
    // for that answer too; a changed query goes out at once.
    if (Key.Equals(RequestKey, ESearchCase::IgnoreCase) && Query == LastRequestQuery && bAwaiting && LastRequestTime &&
        Time - *LastRequestTime < RZWorldDebugTransport::TransferLifetime)
    {
        return;
    }
    if (bAwaiting && LastRequestTime && Time - *LastRequestTime >= RZWorldDebugTransport::TransferLifetime) TransportStatus = TransportText_TimedOut;
    // Must come before RequestId changes, since the old transfers are found by the old id. Packets
    // of that request arriving later are cancelled by ReceivePacket.
    DropIncomingTransfers(RequestId);
    LastRequestTime = Time;
    RequestId = Transport_NewId();
    LastRequestQuery = Query;
    RequestCenter = Center;
    RequestExtent = Extent;
    const APlayerController* Owner = GetOwningController();
    // With authority the owner already has the server's world, and ServerRequest sends no
    // authority report to a local owner. Waiting for one would hold back repeats until the
    // lifetime ran out.
    bAwaitingServerReport = !(Owner && Owner->HasAuthority());
    bAwaitingClientReport = Query.bHasClient;
    if (!Key.Equals(RequestKey, ESearchCase::IgnoreCase))
    {
        // The held report belongs to another client and must not be shown for the new one. The
        // server report stays, as it does not depend on the chosen client.
        ClientReport.reset();
        ClientReportReceivedAt = 0.0;
        RequestKey = Key;
    }
    // Sent last, when all request state is in place: on a host the handler may run at once, and a
    // failure it returns is matched against RequestId.
    ServerRequest(RequestId, Center, Extent, Query);
}

void URZ_WorldDebugTransport::RequestFastTravel(const FVector2D& Position, bool bAll, bool bSkipLoading)
{
    // Goes through the handler itself so the text is also logged. It is set before the call
    // because an answer given at once would otherwise be overwritten.
    ClientTravelFeedback_Implementation(TEXT("Fast travel: requesting destination."));
    if (!IsWorldDebugEnabled())
    {
        TravelFeedback = TEXT("Fast travel rejected: debugger disabled.");
        return;
    }
    ServerTeleport(Position, bAll, bSkipLoading);
}

// Copies the feedback as it stands when the call returns. For a remote server that is still the
// "requesting" text, since the answer comes later and lands only in TravelFeedback.
void URZ_WorldDebugTransport::RequestFastTravel(URZ_WorldDebugSession& Session, double X, double Y, bool bAll, bool bSkipLoading)
{
    RequestFastTravel(FVector2D(X, Y), bAll, bSkipLoading);
    Session.FeedbackText = TravelFeedback;
}

// Puts the requesting side back to the state before its first request. Clearing LastRequestTime
// also makes ReceivePacket cancel reports still on their way. Outgoing transfers and forwarded
// requests stay, as they serve other peers and end by their own deadlines.
void URZ_WorldDebugTransport::ResetTransfers()
{
    ServerReport.reset();
    ClientReport.reset();
    ServerReportReceivedAt = 0.0;
    ClientReportReceivedAt = 0.0;
    RequestKey.Reset();
    // Needs the old RequestId, so it runs before the id is cleared.
    DropIncomingTransfers(RequestId);
    RequestId = FGuid();
    LastRequestQuery = FRZ_WorldDebugQuery();
    LastRequestTime.reset();
    bAwaitingServerReport = false;
    bAwaitingClientReport = false;
    ObserveUntil.reset();
    LastObserveSent.reset();
}

// One request can have two transfers under way, the server's report and the client's, so the whole
// map is walked instead of stopping at the first match.
void URZ_WorldDebugTransport::DropIncomingTransfers(const FGuid& Request)
{
    for (auto It = IncomingTransfers.CreateIterator(); It; ++It)
    {
        if (It.Value().Header.Request == Request) It.RemoveCurrent();
    }
}

// ---- Serving a request (the server).

void URZ_WorldDebugTransport::ServerRequest_Implementation(const FGuid& InRequestId, const FVector2D& Center, const FVector2D& Extent,
                                                           const FRZ_WorldDebugQuery& InQuery)
{
    // Without a client, the client id means nothing: a peer's stray id is not held against it.
    FRZ_WorldDebugQuery Query = InQuery;
    if (!Query.bHasClient) Query.ClientId = 0;
    // The arguments come from a peer, so the checks made in RequestReport are repeated here, where
    // they decide.
    if (!CanServeReports() || Transport_IsZero(InRequestId) || !RZWorldDebugTransport::IsValidArea(Center, Extent) || !Query.IsValid())
    {
        ++RefusedRequests;
        const APlayerController* Owner = GetOwningController();
        if (TakeRefusalLogAllowance())
        {
            UE_LOG(LogRZWorldDebugTransport, Warning, TEXT("URZ_WorldDebugTransport::ServerRequest: refused for %s (%s)"),
                   Owner ? *Owner->GetName() : TEXT("None"), CanServeReports() ? TEXT("bad request") : TEXT("player not authorised"));
        }
        ClientFeedback(TransportText_Unavailable);
        return;
    }
    const double Time = Now();
    // Measured from the last request that was served. One refused here does not move that time, so
    // fast repeats cannot push the next service further away.
    if (LastRequestServed && Time - *LastRequestServed < RZWorldDebugTransport::ServeSpacing)
    {
        // Too soon after the last one: told, so the client asks again at its next cycle.
        ++RefusedRequests;
        // Each half the requester waits for needs its own failure, matching the two flags set in
        // RequestReport. The host's own player waits for no authority report and is sent none.
        if (!IsOwnerLocal()) ClientReportFailed(InRequestId, true, TransportText_Busy);
        if (Query.bHasClient) ClientReportFailed(InRequestId, false, TransportText_Busy);
        return;
    }
    LastRequestServed = Time;
    ++ServedRequests;
    // A newly served request replaces reports still queued for this client, which also frees queue
    // places for the new ones. Transfers towards the server answer someone else's request and are
    // kept.
    OutgoingTransfers.RemoveAll([](const FRZ_WorldDebugOutgoingTransfer& Transfer) { return !Transfer.bToServer; });

    // The host's own player captures its world itself.
    if (!IsOwnerLocal())
    {
        // The extent is half the size: centre (100, 0) with extent (50, 20) covers (50, -20) to
        // (150, 20).
        const FBox2D Bounds(Center - Extent, Center + Extent);
        if (!SendReport(InRequestId, FRZ_WorldDebugCapture::Capture(GetWorld(), Bounds, Query), true, false))
        {
            UE_LOG(LogRZWorldDebugTransport, Warning, TEXT("URZ_WorldDebugTransport::ServerRequest: authority report not queued: %s"), *LastSendFailure);
            ClientReportFailed(InRequestId, true, TransportText_AuthorityFailed);
        }
    }
    // The rest concerns only the chosen client's report. Failures from here on carry bAuthority
    // false, so the wait for the server's report goes on.
    if (!Query.bHasClient) return;

    APlayerController* Target = FindPlayerController(Query.ClientId);
    if (!Target)
    {
        ClientReportFailed(InRequestId, false, TransportText_ClientGone);
        return;
    }
    APlayerController* Owner = GetOwningController();
    // A remote player may choose only itself, even with a cheat manager; the host's player may
    // choose anyone.
    if (Target != Owner && !IsOwnerLocal())
    {
        if (TakeRefusalLogAllowance())
        {
            UE_LOG(LogRZWorldDebugTransport, Warning, TEXT("URZ_WorldDebugTransport::ServerRequest: %s may not inspect %s's world; refused"),
                   *Owner->GetName(), *Target->GetName());
        }
        ClientReportFailed(InRequestId, false, TransportText_OthersRefused);
        return;
    }
    URZ_WorldDebugTransport* TargetTransport = GetOrCreateWorldDebugTransport(Target);
    if (!TargetTransport)
    {
        ClientReportFailed(InRequestId, false, TransportText_NoTransport);
        return;
    }
    // A transport made for a remote player reaches it with a later update of its controller, which
    // may take several frames: a capture call sent before that would be dropped there and the
    // requester would wait out the whole lifetime. Told to retry until the transport has been sent.
    if (const UNetConnection* Connection = Target->GetNetConnection())
    {
        // A controller with no connection skips this test, as there is no remote copy of the
        // transport to wait for. A missing driver counts as not sent yet.
        const UNetDriver* Driver = Connection->GetDriver();
        if (!Driver || !Driver->HasSentSubObject(*Connection, *Target, *TargetTransport))
        {
            ClientReportFailed(InRequestId, false, TransportText_Starting);
            return;
        }
    }
    // Works on the target's map, not this one's. Dropping this requester's earlier entry leaves it
    // at most one per target, so a single requester asking again and again cannot fill the queue.
    // A report for the dropped entry is cancelled when its packets arrive.
    for (auto It = TargetTransport->ForwardedRequests.CreateIterator(); It; ++It)
    {
        if (It.Value().Deadline <= Time || It.Value().Requester.Get() == this) It.RemoveCurrent();
    }
    if (TargetTransport->ForwardedRequests.Num() >= RZWorldDebugTransport::MaxForwarded)
    {
        ClientReportFailed(InRequestId, false, TransportText_QueueFull);
        return;
    }
    // Added before the capture call, because the server accepts the target's packets only while
    // this entry exists, and a local target may answer at once. The requester is checked for
    // validity before each later use, as it may leave in the meantime.
    TargetTransport->ForwardedRequests.Add(InRequestId, FRZ_WorldDebugForwardedRequest{this, Time + RZWorldDebugTransport::TransferLifetime});
    // The target's tick has to run for the entry to expire if no answer comes.
    TargetTransport->SetComponentTickEnabled(true);
    TargetTransport->ClientCapture(InRequestId, Center, Extent, Query);
}

// ---- Queueing, sending and receiving reports.

bool URZ_WorldDebugTransport::SendReport(const FGuid& Request, FRZ_WorldDebugFrame Frame, bool bAuthority, bool bToServer)
{
    // On false, LastSendFailure holds the reason. The queue is checked before encoding to spare
    // that work, although QueueReportBytes checks it again.
    LastSendFailure.Reset();
    if (OutgoingTransfers.Num() >= RZWorldDebugTransport::MaxOutgoing)
    {
        LastSendFailure = TEXT("transport queue full");
        return false;
    }
    TArray<uint8> Bytes;
    FString Failure;
    if (!EncodeReport(Frame, Bytes, !bAuthority, Failure))
    {
        LastSendFailure = Failure.IsEmpty() ? FString(TEXT("report not encoded")) : Failure;
        return false;
    }
    if (!QueueReportBytes(Request, MoveTemp(Bytes), bAuthority, bToServer))
    {
        LastSendFailure = TEXT("report size out of bounds");
        return false;
    }
    return true;
}

// Takes over the bytes and gives them a transfer id of their own, so two reports for one request
// stay apart. An empty report is refused: it would yield no packet, and the receiver would never
// learn of it.
bool URZ_WorldDebugTransport::QueueReportBytes(const FGuid& Request, TArray<uint8> Report, bool bAuthority, bool bToServer)
{
    if (OutgoingTransfers.Num() >= RZWorldDebugTransport::MaxOutgoing) return false;
    if (Report.Num() < 1 || Report.Num() > RZWorldDebugTransport::MaxReportBytes) return false;
    FRZ_WorldDebugOutgoingTransfer& Transfer = OutgoingTransfers.AddDefaulted_GetRef();
    Transfer.Header.Transfer = Transport_NewId();
    Transfer.Header.Request = Request;
    Transfer.Header.bAuthority = bAuthority;
    // Read before the move below, which takes the array's contents.
    Transfer.Header.Total = Report.Num();
    Transfer.Report = MoveTemp(Report);
    Transfer.Deadline = Now() + RZWorldDebugTransport::TransferLifetime;
    Transfer.bToServer = bToServer;
    SetComponentTickEnabled(true);
    return true;
}

// Serves both ends: with bAsServer a client's report arrives at the server to be forwarded,
// otherwise a report arrives at the player who asked. A packet out of bounds gets no answer, so
// its transfer ends at the sender's deadline.
void URZ_WorldDebugTransport::ReceivePacket(const FRZ_WorldDebugPacket& Packet, bool bAsServer)
{
    if (!IsWorldDebugEnabled() || !RZWorldDebugTransport::IsPacketInBounds(Packet)) return;
    const double Time = Now();
    if (bAsServer)
    {
        const FRZ_WorldDebugForwardedRequest* Forwarded = ForwardedRequests.Find(Packet.Request);
        // The server takes packets only for a request it forwarded to this client, before the
        // deadline and while the requester exists. A client may not mark its report as the
        // server's. The cancelling acknowledgement makes the sender drop the whole transfer.
        if (!Forwarded || Forwarded->Deadline <= Time || !Forwarded->Requester.IsValid() || Packet.bAuthority)
        {
            ClientAck(Packet.Transfer, 0, true);
            return;
        }
    }
    else if (Packet.Request != RequestId || !LastRequestTime)
    {
        // A late report, or one for an older request: the sender drops it.
        ServerAck(Packet.Transfer, 0, true);
        return;
    }
    TArray<uint8> Report;
    const RZWorldDebugTransport::EReassembly Result = RZWorldDebugTransport::ReassemblePacket(IncomingTransfers, Packet, Time, Report);
    if (Result == RZWorldDebugTransport::EReassembly::Ignored) return;
    // An unfinished transfer needs the tick, which drops it at its deadline.
    if (!IncomingTransfers.IsEmpty()) SetComponentTickEnabled(true);
    // Acknowledges the end of this packet, not its length: a last packet of 500 bytes at offset
    // 2000 is acknowledged as 2500, the transfer's Total.
    const int32 EndOffset = Packet.Offset + Packet.Bytes.Num();
    if (bAsServer)
    {
        ClientAck(Packet.Transfer, EndOffset, false);
    }
    else
    {
        ServerAck(Packet.Transfer, EndOffset, false);
    }
    // The last packet has been acknowledged by now, so the sender finishes its transfer even if
    // decoding fails; a failure is reported by a separate call.
    if (Result != RZWorldDebugTransport::EReassembly::Complete) return;

    FRZ_WorldDebugFrame Frame;
    FString Failure;
    const bool bDecoded = DecodeReport(Report, Frame, Failure);
    if (!bDecoded && TakeRefusalLogAllowance())
    {
        UE_LOG(LogRZWorldDebugTransport, Warning, TEXT("URZ_WorldDebugTransport::ReceivePacket: a report of %d bytes was refused: %s"), Report.Num(),
               *Failure);
    }
    if (bAsServer)
    {
        // The forwarded request may have gone while the acknowledgement went out.
        const FRZ_WorldDebugForwardedRequest* Still = ForwardedRequests.Find(Packet.Request);
        URZ_WorldDebugTransport* Requester = Still ? Still->Requester.Get() : nullptr;
        if (!Requester) return;
        // The report is forwarded as a decoded frame that SendReport encodes anew, not as the
        // client's raw bytes. It joins the requester's own queue, which may be full.
        if (!bDecoded)
        {
            Requester->ClientReportFailed(Packet.Request, false, TransportText_Rejected);
        }
        else if (!Requester->SendReport(Packet.Request, MoveTemp(Frame), false, false))
        {
            Requester->ClientReportFailed(Packet.Request, false, TransportText_ForwardFull);
        }
        return;
    }
    if (!bDecoded)
    {
        ClientReportFailed_Implementation(Packet.Request, Packet.bAuthority, TransportText_Rejected);
        return;
    }
    // Checked again, as the request may have changed since the check at the top, and the time is
    // dereferenced below.
    if (Packet.Request != RequestId || !LastRequestTime) return;
    // Observer, time and coverage are overwritten with what this side knows, whatever the peer
    // wrote: for client 7 the observer reads "player:7 report".
    Frame.Observer = Packet.bAuthority ? FString(TEXT("Server report")) : RequestKey + TEXT(" report");
    // How old the report is cannot be known here: its request's dispatch bounds it.
    Frame.CapturedAt = *LastRequestTime;
    // The area asked for with the current request, which the check above has matched to this
    // packet.
    Frame.CoverageCenter = RequestCenter;
    Frame.CoverageExtent = RequestExtent;
    Frame.Availability.Emplace(TEXT("Remote age"), TEXT("Upper bound from request dispatch"));
    // The first report after none is told in the log; the ones after it only verbosely.
    const bool bFirst = Packet.bAuthority ? !ServerReport : !ClientReport;
    if (bFirst)
    {
        UE_LOG(LogRZWorldDebugTransport, Log, TEXT("%s received: %d observations in %d bytes"), *Frame.Observer, Frame.Entries.Num(), Report.Num());
    }
    else
    {
        UE_LOG(LogRZWorldDebugTransport, Verbose, TEXT("%s received: %d observations in %d bytes"), *Frame.Observer, Frame.Entries.Num(),
               Report.Num());
    }
    if (Packet.bAuthority)
    {
        // A new frame replaces the pointer instead of changing the old frame, so a reader still
        // holding the old one sees it unchanged. For a request sent at 10.0 and answered at 10.4,
        // CapturedAt is 10.0 and the time of receipt 10.4.
        ServerReport = std::make_shared<const FRZ_WorldDebugFrame>(MoveTemp(Frame));
        ServerReportReceivedAt = Time;
        bAwaitingServerReport = false;
    }
    else
    {
        ClientReport = std::make_shared<const FRZ_WorldDebugFrame>(MoveTemp(Frame));
        ClientReportReceivedAt = Time;
        bAwaitingClientReport = false;
    }
}

// Moves a transfer's window forward, or removes the transfer on cancellation. An unknown id is
// ignored, since the transfer may have expired or been replaced while the acknowledgement was on
// its way.
void URZ_WorldDebugTransport::HandleAck(const FGuid& Transfer, int32 EndOffset, bool bCancelled)
{
    if (bCancelled)
    {
        OutgoingTransfers.RemoveAll([&Transfer](const FRZ_WorldDebugOutgoingTransfer& Queued) { return Queued.Header.Transfer == Transfer; });
        return;
    }
    FRZ_WorldDebugOutgoingTransfer* Queued =
        OutgoingTransfers.FindByPredicate([&Transfer](const FRZ_WorldDebugOutgoingTransfer& Each) { return Each.Header.Transfer == Transfer; });
    if (!Queued) return;
    // Only the end of a packet is a valid offset. With packets of 1000 bytes and a Total of 2500
    // these are 1000, 2000 and 2500.
    const bool bOnBoundary = EndOffset % RZWorldDebugTransport::MaxPacketBytes == 0 || EndOffset == Queued->Header.Total;
    // Moves only forward and never past what was sent, so a repeated, late or invented
    // acknowledgement changes nothing.
    if (Queued->Acked < EndOffset && EndOffset <= Queued->Sent && bOnBoundary) Queued->Acked = EndOffset;
}

// Sends from the head of the queue only. The next transfer starts once the tick has removed the
// head, when it is fully acknowledged, expired or cancelled, so a slow receiver also holds back
// the reports behind it.
void URZ_WorldDebugTransport::SendPackets()
{
    int32 SentThisTick = 0;
    while (!OutgoingTransfers.IsEmpty() && SentThisTick < RZWorldDebugTransport::MaxPacketsPerTick)
    {
        FRZ_WorldDebugOutgoingTransfer& Head = OutgoingTransfers[0];
        // The window is tested before a packet is added, so the bytes under way can pass the limit
        // by one packet: with a limit of 4000 and packets of 1000, up to 5000.
        if (Head.Sent >= Head.Header.Total || Head.Sent - Head.Acked > RZWorldDebugTransport::MaxUnackedBytes) break;
        FRZ_WorldDebugPacket Packet = Head.Header;
        Packet.Offset = Head.Sent;
        const int32 Length = FMath::Min(RZWorldDebugTransport::MaxPacketBytes, Head.Header.Total - Head.Sent);
        Packet.Bytes.Append(Head.Report.GetData() + Head.Sent, Length);
        // Advanced before the call, because HandleAck refuses an offset beyond Sent and the
        // acknowledgement may arrive inside the call.
        Head.Sent += Length;
        const bool bToServer = Head.bToServer;
        ++SentThisTick;
        // The call may come back at once (a local peer acknowledging), so the head is not used after it.
        if (bToServer)
        {
            ServerPacket(Packet);
        }
        else
        {
            ClientPacket(Packet);
        }
    }
}

void URZ_WorldDebugTransport::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    // The order matters: finished and expired transfers go before SendPackets, so the next report
    // can start in the same tick, and the tick's own need is judged last, on what remains.
    const double Time = Now();
    // Once observation has run out, the held reports are dropped along with the request. The reset
    // clears ObserveUntil, so this happens once per observation.
    if (ObserveUntil && Time >= *ObserveUntil) ResetTransfers();
    OutgoingTransfers.RemoveAll(
        [Time](const FRZ_WorldDebugOutgoingTransfer& Transfer) { return Transfer.Deadline <= Time || Transfer.Acked == Transfer.Header.Total; });
    for (auto It = IncomingTransfers.CreateIterator(); It; ++It)
    {
        if (It.Value().Deadline <= Time) It.RemoveCurrent();
    }
    for (auto It = ForwardedRequests.CreateIterator(); It; ++It)
    {
        if (It.Value().Deadline <= Time) It.RemoveCurrent();
    }
    SendPackets();
    UpdateTickEnabled();
}

// ---- The client's side of a forwarded request.

void URZ_WorldDebugTransport::ClientCapture_Implementation(const FGuid& InRequestId, const FVector2D& Center, const FVector2D& Extent,
                                                           const FRZ_WorldDebugQuery& Query)
{
    if (!IsWorldDebugEnabled() || !RZWorldDebugTransport::IsValidArea(Center, Extent) || !Query.IsValid()) return;
    const FBox2D Bounds(Center - Extent, Center + Extent);
    // The flags mark it as a client's report going to the server. If it cannot be queued the
    // server is told, so the requester need not wait out the lifetime.
    if (!SendReport(InRequestId, FRZ_WorldDebugCapture::Capture(GetWorld(), Bounds, Query), false, true)) ServerReportFailed(InRequestId);
}

// Finding the id in this component's own map means a client can fail only a request that was
// forwarded to it. With no entry, or with the requester gone, nothing is sent.
void URZ_WorldDebugTransport::ServerReportFailed_Implementation(const FGuid& InRequestId)
{
    const FRZ_WorldDebugForwardedRequest* Forwarded = ForwardedRequests.Find(InRequestId);
    if (URZ_WorldDebugTransport* Requester = Forwarded ? Forwarded->Requester.Get() : nullptr)
    {
        Requester->ClientReportFailed(InRequestId, false, TransportText_ClientFailed);
    }
}

// ---- Answers (the client).

void URZ_WorldDebugTransport::ClientReportFailed_Implementation(const FGuid& InRequestId, bool bAuthority, const FString& Message)
{
    // A failure of an older request must not end the wait for the current one.
    if (InRequestId != RequestId) return;
    // Ends only the half that failed; the other report may still arrive.
    if (bAuthority)
    {
        bAwaitingServerReport = false;
    }
    else
    {
        bAwaitingClientReport = false;
    }
    TransportStatus = RZWorldDebugTransport::SanitizePeerText(Message);
}

// Carries no request id, so it changes the status text whatever request is current and leaves both
// waiting flags alone.
void URZ_WorldDebugTransport::ClientFeedback_Implementation(const FString& Message)
{
    TransportStatus = RZWorldDebugTransport::SanitizePeerText(Message);
}

void URZ_WorldDebugTransport::ClientTravelFeedback_Implementation(const FString& Message)
{
    TravelFeedback = RZWorldDebugTransport::SanitizePeerText(Message);
    UE_LOG(LogRZWorldDebugTravel, Log, TEXT("%s"), *TravelFeedback);
}

// Sent by a client about packets it got from the server; ClientAck goes the other way. Either one
// acts on the OutgoingTransfers of the component that receives it.
void URZ_WorldDebugTransport::ServerAck_Implementation(const FGuid& Transfer, int32 EndOffset, bool bCancelled)
{
    HandleAck(Transfer, EndOffset, bCancelled);
}

void URZ_WorldDebugTransport::ClientAck_Implementation(const FGuid& Transfer, int32 EndOffset, bool bCancelled)
{
    HandleAck(Transfer, EndOffset, bCancelled);
}

void URZ_WorldDebugTransport::ClientPacket_Implementation(const FRZ_WorldDebugPacket& Packet)
{
    ReceivePacket(Packet, false);
}

void URZ_WorldDebugTransport::ServerPacket_Implementation(const FRZ_WorldDebugPacket& Packet)
{
    ReceivePacket(Packet, true);
}

// ---- Keep-alive.

void URZ_WorldDebugTransport::ServerObserve_Implementation(bool bHasClient, int32 ClientId)
{
    // Refused without a message or a log line. A negative id is refused even when bHasClient is
    // false, so senders must always pass zero or more.
    if (!CanServeReports() || ClientId < 0) return;
    const double Time = Now();
    if (LastObserveServed && Time - *LastObserveServed < RZWorldDebugTransport::ServeSpacing) return;
    LastObserveServed = Time;
    URZ_WorldDebugObserver::ObserveWorld(GetWorld(), RZWorldDebugTransport::ObserveSeconds);
    if (!bHasClient) return;
    // A client that has left gives a null controller, then a null transport, and is simply
    // skipped.
    if (URZ_WorldDebugTransport* Target = GetOrCreateWorldDebugTransport(FindPlayerController(ClientId))) Target->ClientObserve();
}

void URZ_WorldDebugTransport::ClientObserve_Implementation()
{
    if (IsWorldDebugEnabled()) URZ_WorldDebugObserver::ObserveWorld(GetWorld(), RZWorldDebugTransport::ObserveSeconds);
}

// ---- Fast travel (the server).

void URZ_WorldDebugTransport::ServerTeleport_Implementation(const FVector2D& Position, bool bAll, bool bSkipLoading)
{
    APlayerController* Owner = GetOwningController();
    const bool bFinite = std::isfinite(Position.X) && std::isfinite(Position.Y);
    const bool bInRange = bFinite && FMath::Abs(Position.X) <= RZWorldDebugTransport::MaxTravelPosition &&
                          FMath::Abs(Position.Y) <= RZWorldDebugTransport::MaxTravelPosition;
    // The position limits are inclusive, and only the host's player may move everyone. The owner
    // can be null inside this block, hence the "None" below, but not after it.
    if (!CanServeReports() || !bInRange || (bAll && !IsOwnerLocal()))
    {
        ++RefusedTeleports;
        if (TakeRefusalLogAllowance())
        {
            UE_LOG(LogRZWorldDebugTravel, Warning, TEXT("URZ_WorldDebugTransport::ServerTeleport: refused for %s (%s)"),
                   Owner ? *Owner->GetName() : TEXT("None"),
                   !CanServeReports() ? TEXT("player not authorised") : (!bInRange ? TEXT("bad destination") : TEXT("only the host moves everyone")));
        }
        ClientTravelFeedback(TEXT("Fast travel rejected: debug authority or valid destination required."));
        return;
    }
    const double Time = Now();
    // Counted from the last travel served, so refused attempts do not lengthen the wait.
    if (LastTeleportServed && Time - *LastTeleportServed < RZWorldDebugTransport::TeleportSpacing)
    {
        ++RefusedTeleports;
        ClientTravelFeedback(TEXT("Fast travel: retry in a moment."));
        return;
    }
    LastTeleportServed = Time;
    ++ServedTeleports;

    UWorld* World = GetWorld();
    TArray<APlayerController*> Travellers;
    if (bAll && World)
    {
        Travellers = World->GetPlayerControllers();
    }
    else
    {
        Travellers.Add(Owner);
    }
    TArray<URZ_WorldDebugActionProvider*> Providers;
    if (World)
    {
        Providers = World->GetSubsystemCollection().GetSubsystemArray<URZ_WorldDebugActionProvider>();
    }
    // Counts travellers with a pawn and spreads them along X so they do not share one spot. With X
    // at 1000 and a spacing of 200 they go to 1000, 1200 and 1400. A player without a pawn takes
    // no place, but one whom no provider accepts still does.
    int32 WithPawn = 0;
    for (APlayerController* Traveller : Travellers)
    {
        if (!IsValid(Traveller) || Traveller->IsActorBeingDestroyed()) continue;
        const FString Name = Traveller->GetName();
        if (!Traveller->GetPawn())
        {
            ClientTravelFeedback(Name + TEXT(": fast travel unavailable: no controlled pawn."));
            continue;
        }
        const FVector2D Destination(Position.X + RZWorldDebugTransport::TravelSpacing * WithPawn, Position.Y);
        ++WithPawn;
        // The first provider that accepts the traveller gets the request; if it then declines, no
        // other is tried.
        URZ_WorldDebugActionProvider* const* Taker =
            Providers.FindByPredicate([Traveller](const URZ_WorldDebugActionProvider* Provider) { return Provider->CanQuickTravel(Traveller); });
        if (!Taker)
        {
            ClientTravelFeedback(Name + TEXT(": game quick travel unavailable for this player."));
            continue;
        }
        ClientTravelFeedback(Name + TEXT(": requesting game quick travel."));
        // The travel may finish after this component or the traveller is gone, so the callback
        // holds a weak pointer and its own copy of the name.
        TWeakObjectPtr<URZ_WorldDebugTransport> Weak(this);
        const auto Done = [Weak, Name](bool bSuccess, const FString& Message) {
            URZ_WorldDebugTransport* Self = Weak.Get();
            // Authority is checked again, as the player may have lost it since the travel began.
            if (!Self || !Self->CanServeReports()) return;
            Self->ClientTravelFeedback(Name + (bSuccess ? TEXT(": ") : TEXT(": travel failed: ")) + Message);
        };
        if (!(*Taker)->RequestQuickTravel(Traveller, Destination, bSkipLoading, Done))
        {
            ClientTravelFeedback(Name + TEXT(": game quick travel unavailable for this player."));
        }
    }
}

// ---- The senders of the remote calls.

void URZ_WorldDebugTransport::ServerRequest(const FGuid& InRequestId, const FVector2D& Center, const FVector2D& Extent,
                                            const FRZ_WorldDebugQuery& Query)
{
    // In this and the senders below, the name must match an event registered at the top, and the
    // arguments must follow its handler's order. The event's flags decide which side runs it;
    // calling the _Implementation directly stays on this machine, as ReceivePacket does for a
    // report it refuses itself.
    ProcessEventWithArgs(this, TEXT("ServerRequest"), InRequestId, Center, Extent, Query);
}

void URZ_WorldDebugTransport::ServerReportFailed(const FGuid& InRequestId)
{
    ProcessEventWithArgs(this, TEXT("ServerReportFailed"), InRequestId);
}

void URZ_WorldDebugTransport::ServerTeleport(const FVector2D& Position, bool bAll, bool bSkipLoading)
{
    ProcessEventWithArgs(this, TEXT("ServerTeleport"), Position, bAll, bSkipLoading);
}

void URZ_WorldDebugTransport::ServerPacket(const FRZ_WorldDebugPacket& Packet)
{
    ProcessEventWithArgs(this, TEXT("ServerPacket"), Packet);
}

void URZ_WorldDebugTransport::ServerAck(const FGuid& Transfer, int32 EndOffset, bool bCancelled)
{
    ProcessEventWithArgs(this, TEXT("ServerAck"), Transfer, EndOffset, bCancelled);
}

void URZ_WorldDebugTransport::ServerObserve(bool bHasClient, int32 ClientId)
{
    ProcessEventWithArgs(this, TEXT("ServerObserve"), bHasClient, ClientId);
}

void URZ_WorldDebugTransport::ClientCapture(const FGuid& InRequestId, const FVector2D& Center, const FVector2D& Extent,
                                            const FRZ_WorldDebugQuery& Query)
{
    ProcessEventWithArgs(this, TEXT("ClientCapture"), InRequestId, Center, Extent, Query);
}

// Called on the requester's component for both kinds of report; bAuthority in the packet tells
// them apart.
void URZ_WorldDebugTransport::ClientPacket(const FRZ_WorldDebugPacket& Packet)
{
    ProcessEventWithArgs(this, TEXT("ClientPacket"), Packet);
}

void URZ_WorldDebugTransport::ClientReportFailed(const FGuid& InRequestId, bool bAuthority, const FString& Message)
{
    ProcessEventWithArgs(this, TEXT("ClientReportFailed"), InRequestId, bAuthority, Message);
}

void URZ_WorldDebugTransport::ClientFeedback(const FString& Message)
{
    ProcessEventWithArgs(this, TEXT("ClientFeedback"), Message);
}

void URZ_WorldDebugTransport::ClientTravelFeedback(const FString& Message)
{
    ProcessEventWithArgs(this, TEXT("ClientTravelFeedback"), Message);
}

void URZ_WorldDebugTransport::ClientAck(const FGuid& Transfer, int32 EndOffset, bool bCancelled)
{
    ProcessEventWithArgs(this, TEXT("ClientAck"), Transfer, EndOffset, bCancelled);
}

// Carries no duration: the receiving client applies its own ObserveSeconds.
void URZ_WorldDebugTransport::ClientObserve()
{
    ProcessEventWithArgs(this, TEXT("ClientObserve"));
}
