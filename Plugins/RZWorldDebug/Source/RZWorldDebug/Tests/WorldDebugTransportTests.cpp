// The debugger's transport: chunked, acknowledged report transfers between two transports wired to
// each other in one world (each end's remote calls land on itself without a network, and the test
// class hands them to the other end), the client's request rules, what the server serves and
// refuses, and whole requests over a listen server with clients joined through the loopback network.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugServices.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/PlayerState.h"
#include "TempSavedFolder.h"
#include "Transport/RZ_WorldDebugReportCodec.h"
#include "Transport/RZ_WorldDebugTransport.h"
#include "WorldDebugTestSupport.h"

#include <limits>

namespace
{
// One acknowledgement as a transport end issued it, with the arguments in call order. EndOffset is
// the end of the unbroken run of bytes taken so far: after a first 1024-byte chunk it is 1024, and
// a packet refused for an old request is answered with 0 and bCancelled set.
struct FTwAck
{
    FGuid Transfer;
    int32 EndOffset = 0;
    bool bCancelled = false;
};
}

// A transport whose outgoing packets and acknowledgements go to Peer (when set and delivering), and
// which remembers what it sent, what it decoded and the answers it was given.
class UTwTransportPeer : public URZ_WorldDebugTransport
{
    DECLARE_CLASS(UTwTransportPeer, URZ_WorldDebugTransport)

public:
    UTwTransportPeer() = default;

    // The packet is recorded before the delivery check, so Packets also counts what an unwired end
    // sent. The second argument tells the receiver which role it has: false here, where a client
    // receives, true in ServerPacket below. Delivery is a plain call, so the receiver's
    // acknowledgement comes back into this end while it is still sending.
    void ClientPacket_Implementation(const FRZ_WorldDebugPacket& Packet) override
    {
        Packets.Add(Packet);
        if (Peer && bDeliver) Peer->ReceivePacket(Packet, false);
    }
    void ServerPacket_Implementation(const FRZ_WorldDebugPacket& Packet) override
    {
        Packets.Add(Packet);
        if (Peer && bDeliver) Peer->ReceivePacket(Packet, true);
    }
    // Both acknowledgement calls reach the peer's HandleAck inside the same call stack. A
    // cancellation can therefore take a transfer out of the sender's queue before the sender's own
    // Tick has returned.
    void ServerAck_Implementation(const FGuid& Transfer, int32 EndOffset, bool bCancelled) override
    {
        Acks.Add({Transfer, EndOffset, bCancelled});
        if (Peer && bDeliver) Peer->HandleAck(Transfer, EndOffset, bCancelled);
    }
    void ClientAck_Implementation(const FGuid& Transfer, int32 EndOffset, bool bCancelled) override
    {
        Acks.Add({Transfer, EndOffset, bCancelled});
        if (Peer && bDeliver) Peer->HandleAck(Transfer, EndOffset, bCancelled);
    }
    // The message is kept before the base sees it, so Failures holds what was sent whether or not
    // the base finds that InRequestId is the request this end is waiting for.
    void ClientReportFailed_Implementation(const FGuid& InRequestId, bool bAuthority, const FString& Message) override
    {
        Failures.Add(Message);
        URZ_WorldDebugTransport::ClientReportFailed_Implementation(InRequestId, bAuthority, Message);
    }
    void ClientCapture_Implementation(const FGuid& InRequestId, const FVector2D& Center, const FVector2D& Extent,
                                      const FRZ_WorldDebugQuery& Query) override
    {
        ++Captures;
        URZ_WorldDebugTransport::ClientCapture_Implementation(InRequestId, Center, Extent, Query);
    }
    // With bServeRequests off the request is noted and left unanswered, which keeps the requesting
    // end waiting. The spacing and timeout tests depend on that, as an answer would end the wait.
    void ServerRequest_Implementation(const FGuid& InRequestId, const FVector2D& Center, const FVector2D& Extent,
                                      const FRZ_WorldDebugQuery& Query) override
    {
        Requests.Add(InRequestId);
        if (bServeRequests) URZ_WorldDebugTransport::ServerRequest_Implementation(InRequestId, Center, Extent, Query);
    }
    void ClientObserve_Implementation() override
    {
        ++Observes;
        URZ_WorldDebugTransport::ClientObserve_Implementation();
    }
    // The bytes are kept first, so Decoded counts assembled reports, including those that then
    // fail. By default a blank frame is handed back and bDecodes gives the verdict, which lets
    // patterned bytes stand for a report. bRealDecoding passes the bytes to the transport's own
    // decoding instead.
    bool DecodeReport(const TArray<uint8>& Bytes, FRZ_WorldDebugFrame& OutFrame, FString& OutFailure) override
    {
        Decoded.Add(Bytes);
        if (bRealDecoding) return URZ_WorldDebugTransport::DecodeReport(Bytes, OutFrame, OutFailure);
        OutFrame = FRZ_WorldDebugFrame();
        return bDecodes;
    }
    // Makes this end the client awaiting Request.
    void Await(const FGuid& Request)
    {
        RequestId = Request;
        LastRequestTime = Now;
        // Just the server's report is awaited after this. A test that also expects a player's
        // report has to set bAwaitingClientReport itself.
        bAwaitingServerReport = true;
    }
    // Runs one step of sending and expiry without ticking the world. The zero delta does no harm
    // to the timing, because the lifetimes tested here go by Clock, which reads Now.
    void Tick() { TickComponent(0.0f, LEVELTICK_All, nullptr); }

    // One direction of the wiring: both ends need theirs set for packets and acknowledgements to
    // make the round trip. Null cuts this end off just as bDeliver = false does, and what it sends
    // is still recorded.
    UTwTransportPeer* Peer = nullptr;
    bool bDeliver = true;
    bool bDecodes = true;
    bool bRealDecoding = false;
    bool bServeRequests = true;
    // This end's time in seconds, moved by hand. Every transport has its own, so a test can
    // advance one requester while the others stand still.
    double Now = 0.0;
    TArray<FRZ_WorldDebugPacket> Packets;
    TArray<FTwAck> Acks;
    TArray<TArray<uint8>> Decoded;
    TArray<FString> Failures;
    TArray<FGuid> Requests;
    int32 Captures = 0;
    int32 Observes = 0;
};
IMPLEMENT_CLASS(UTwTransportPeer);

namespace
{
// Byte values climb by 7 from 3 and wrap at 256: index 0 gives 3, 36 gives 255, 37 gives 6. The
// pattern repeats every 256 bytes, so full 1024-byte chunks of it are alike; the order of chunks
// shows in their offsets, not in their content.
TArray<uint8> TransportTest_Bytes(int32 Count)
{
    TArray<uint8> Bytes;
    Bytes.SetNum(Count);
    for (int32 Index = 0; Index < Count; ++Index) Bytes[Index] = static_cast<uint8>((Index * 7 + 3) & 0xFF);
    return Bytes;
}

// Any id but the zero one would do: FGuid() is what RequestId holds when nothing is being
// requested.
const FGuid TransportTest_Request(1, 2, 3, 4);
}

// Two wired transports in one listen-server world. Server belongs to a remote player's controller
// and sends; Client belongs to the host's local controller and receives. Tests either let the pair
// talk, or cut the link and feed one end packets or acknowledgements by hand, then look at its
// queues and status text.
class FWorldDebugTransportTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        // A listen server: a controller without a local player is a client's.
        World->SetNetMode(NM_ListenServer);
        // The guest's player id is 4, so a query with ClientId 4 that arrives on Server is the
        // guest asking for its own world.
        Guest = AddRemoteController(4, TEXT("Guest"));
        // The cheat manager is what gets a remote player served. Without it the requests that
        // tests make on Server would be refused.
        Guest->CheatManager = NewObject<UCheatManager>(Guest);
        Server = Make(Guest);
        Client = Make(Controller);
        Server->Peer = Client;
        Client->Peer = Server;
        // A packet is taken only when its request is the one the client is on. Without this,
        // everything sent for TransportTest_Request would be answered with a cancellation.
        Client->Await(TransportTest_Request);
    }
    // Makes a further transport on Owner and leaves any earlier one in place, so the host's
    // controller can carry both Client and a transport made within a test.
    UTwTransportPeer* Make(APlayerController* Owner)
    {
        UTwTransportPeer* Transport = NewObject<UTwTransportPeer>(Owner);
        Transport->RegisterComponent();
        // The lambda holds the pointer and reads Now at each call, so a later change of Now takes
        // effect without setting the clock again.
        Transport->Clock = [Transport] { return Transport->Now; };
        return Transport;
    }
    // Moves the fixture's pair alone. A transport made within a test keeps its own Now, at 0 until
    // the test sets it.
    void SetNow(double Now)
    {
        Server->Now = Now;
        Client->Now = Now;
    }
    // Ticks the sender until its queue is empty (at most Ticks times).
    void Drain(UTwTransportPeer* Sender, int32 Ticks = 1000)
    {
        // The tick limit turns a stalled transfer into a failed expectation instead of an endless
        // loop. A wholly acknowledged transfer leaves the queue on a tick of its sender, not on
        // the acknowledgement, so the loop watches the queue and not the bytes sent.
        for (int32 Tick = 0; Tick < Ticks && !Sender->OutgoingTransfers.IsEmpty(); ++Tick) Sender->Tick();
    }
    // Offset, Payload and Total are not checked against one another, so packets that break the
    // limits can be built too. Calls that leave Transfer at its default make chunks of one and the
    // same transfer. The payload starts the byte pattern afresh whatever the offset.
    FRZ_WorldDebugPacket PacketOf(int32 Offset, int32 Payload, int32 Total, const FGuid& Transfer = FGuid(9, 9, 9, 9))
    {
        FRZ_WorldDebugPacket Packet;
        Packet.Transfer = Transfer;
        Packet.Request = TransportTest_Request;
        Packet.bAuthority = true;
        Packet.Offset = Offset;
        Packet.Total = Total;
        Packet.Bytes = TransportTest_Bytes(Payload);
        return Packet;
    }

    // Made before the engine starts in SetUp.
    FTempSavedFolder Saved{"tw-world-debug-transport"};
    APlayerController* Guest = nullptr;
    UTwTransportPeer* Server = nullptr;
    UTwTransportPeer* Client = nullptr;
};

// The sizes sit on both sides of a chunk's end and of the four-chunk window: 1025 needs a second
// chunk of 1 byte, and 5000 = 4 * 1024 + 904 needs a fifth once the first four are acknowledged.
TEST_F(FWorldDebugTransportTest, AReportTravelsInChunksOfAtMost1024BytesAndArrivesWhole)
{
    struct FCase
    {
        int32 Size;
        TArray<int32> Chunks;
    };
    const FCase Cases[] = {
        {1, {1}}, {1024, {1024}}, {1025, {1024, 1}}, {4096, {1024, 1024, 1024, 1024}}, {5000, {1024, 1024, 1024, 1024, 904}},
    };
    for (const FCase& Case : Cases)
    {
        Server->Packets.Reset();
        Client->Decoded.Reset();
        // Clearing the last case's report makes the later null check speak for this case. The
        // request stays the same throughout, and further reports of it are still taken after the
        // first has ended the wait.
        Client->ServerReport.reset();
        const TArray<uint8> Report = TransportTest_Bytes(Case.Size);
        // The last two arguments are whether the report is the authority's and whether it goes to
        // the server. Here it is the server's own report on its way to a client.
        ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, Report, true, false)) << Case.Size;
        EXPECT_TRUE(Server->IsComponentTickEnabled());
        Drain(Server);
        ASSERT_EQ(Server->Packets.Num(), Case.Chunks.Num()) << Case.Size;
        for (int32 Index = 0; Index < Case.Chunks.Num(); ++Index)
        {
            EXPECT_EQ(Server->Packets[Index].Bytes.Num(), Case.Chunks[Index]) << Case.Size;
            EXPECT_EQ(Server->Packets[Index].Offset, Index * 1024) << Case.Size;
            EXPECT_EQ(Server->Packets[Index].Total, Case.Size);
        }
        ASSERT_EQ(Client->Decoded.Num(), 1) << Case.Size;
        EXPECT_EQ(Client->Decoded[0], Report) << Case.Size;
        ASSERT_NE(Client->ServerReport, nullptr) << Case.Size;
        EXPECT_TRUE(Client->IncomingTransfers.IsEmpty());
        EXPECT_TRUE(Server->OutgoingTransfers.IsEmpty()) << "dropped once wholly acknowledged";
    }
    // The loop above stops as soon as the queue is empty. It is a tick which finds no work that
    // switches ticking off, hence one more.
    Server->Tick();
    EXPECT_FALSE(Server->IsComponentTickEnabled()) << "an idle transport does not tick";
}

// Two reports of one request are sent 1.5 s after it was dispatched (14.0 against 12.5). Both must
// carry 12.5: the peer captured at some unknown moment after dispatch, so an age counted from
// there can be too high but not too low.
TEST_F(FWorldDebugTransportTest, AReceivedReportIsDatedByItsRequestAndCoversTheRequestedArea)
{
    Client->LastRequestTime = 12.5;
    Client->RequestCenter = FVector2D(10.0, 20.0);
    Client->RequestExtent = FVector2D(300.0, 400.0);
    Client->RequestKey = TEXT("player:7");
    SetNow(14.0);
    ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(10), true, false));
    // The same request's second report, marked as not the authority's, so it must land in
    // ClientReport and be named after RequestKey instead of the server.
    ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(10), false, false));
    // Set before the queue is drained, so that the clearing of this flag further down is the work
    // of the arriving report.
    Client->bAwaitingClientReport = true;
    Drain(Server);
    ASSERT_NE(Client->ServerReport, nullptr);
    ASSERT_NE(Client->ClientReport, nullptr);
    EXPECT_EQ(Client->ServerReport->Observer, TEXT("Server report"));
    EXPECT_EQ(Client->ClientReport->Observer, TEXT("player:7 report"));
    for (const TSharedPtr<const FRZ_WorldDebugFrame>& Report : {Client->ServerReport, Client->ClientReport})
    {
        EXPECT_EQ(Report->CapturedAt, 12.5) << "the request's time, never the peer's clock";
        EXPECT_EQ(Report->CoverageCenter, FVector2D(10.0, 20.0));
        EXPECT_EQ(Report->CoverageExtent, FVector2D(300.0, 400.0));
        ASSERT_FALSE(Report->Availability.IsEmpty());
        EXPECT_EQ(Report->Availability.Last().Label, TEXT("Remote age"));
        EXPECT_EQ(Report->Availability.Last().Value, TEXT("Upper bound from request dispatch"));
    }
    // The arrival time is the receiver's own clock, kept apart from CapturedAt: 14.0 here against
    // 12.5.
    EXPECT_EQ(Client->ServerReportReceivedAt, 14.0);
    EXPECT_FALSE(Client->bAwaitingServerReport);
    EXPECT_FALSE(Client->bAwaitingClientReport);
}

// Packets are handed straight to the client, with its peer cut off. Of 3000 bytes the first 1024
// arrive, so the next chunk it can take starts at exactly 1024; a repeat, a gap or a changed
// header must leave both the received bytes and the acknowledgements as they are.
TEST_F(FWorldDebugTransportTest, ADuplicateChunkIsTakenOnceAndOneThatSkipsAheadIsIgnoredUntilItExpires)
{
    Client->Peer = nullptr;
    const FRZ_WorldDebugPacket First = PacketOf(0, 1024, 3000);
    Client->ReceivePacket(First, false);
    Client->ReceivePacket(First, false);
    ASSERT_EQ(Client->Acks.Num(), 1) << "acknowledged once";
    EXPECT_EQ(Client->Acks[0].EndOffset, 1024);
    EXPECT_FALSE(Client->Acks[0].bCancelled);
    ASSERT_TRUE(Client->IncomingTransfers.Contains(First.Transfer));
    EXPECT_EQ(Client->IncomingTransfers[First.Transfer].Received.Num(), 1024) << "appended once";

    // In itself a valid last chunk, as 2048 + 952 = 3000, but it leaves 1024 to 2047 open.
    // Appending it would put its bytes in the wrong place.
    Client->ReceivePacket(PacketOf(2048, 952, 3000), false);
    EXPECT_EQ(Client->Acks.Num(), 1) << "out of order: not acknowledged";
    EXPECT_EQ(Client->IncomingTransfers[First.Transfer].Received.Num(), 1024);
    // A chunk that claims another length or kind than the transfer's first is not taken either.
    FRZ_WorldDebugPacket Other = PacketOf(1024, 1024, 4000);
    Client->ReceivePacket(Other, false);
    Other = PacketOf(1024, 1024, 3000);
    // The length is right again here, so the differing kind is the one thing left that can have
    // the chunk turned away.
    Other.bAuthority = false;
    Client->ReceivePacket(Other, false);
    EXPECT_EQ(Client->Acks.Num(), 1);

    // The first chunk came at 0, so the transfer is still held at 29.9 and goes at exactly 30.0.
    // Without expiry, a sender that fell silent would hold one of the limited places for good.
    SetNow(29.9);
    Client->Tick();
    EXPECT_TRUE(Client->IncomingTransfers.Contains(First.Transfer));
    SetNow(30.0);
    Client->Tick();
    EXPECT_TRUE(Client->IncomingTransfers.IsEmpty()) << "expired 30 s after its first chunk";
    EXPECT_TRUE(Client->Decoded.IsEmpty());
}

// Every case would open a transfer if its check were missing or its neighbour's were relied on.
// Silence is the right answer: an acknowledgement would tell the sender that the bytes had been
// taken.
TEST_F(FWorldDebugTransportTest, APacketOutsideTheLimitsIsIgnoredWithoutAnAcknowledgement)
{
    Client->Peer = nullptr;
    struct FCase
    {
        const char* Name;
        FRZ_WorldDebugPacket Packet;
    };
    FRZ_WorldDebugPacket NoTransfer = PacketOf(0, 10, 10);
    NoTransfer.Transfer = FGuid();
    // Some cases miss by one: 1000 + 24 = 1024 passes a total of 1023, and 786,433 is one over 768
    // * 1024. At the largest offset, adding the 10 payload bytes overflows int32, so the bound has
    // to be tested in a way that does not wrap to a negative end.
    const FCase Cases[] = {
        {"no payload", PacketOf(0, 0, 10)},
        {"1025 bytes", PacketOf(0, 1025, 2000)},
        {"a total of 0", PacketOf(0, 1, 0)},
        {"a total of 786,433", PacketOf(0, 1024, 786433)},
        {"beyond the total", PacketOf(1000, 24, 1023)},
        {"a negative offset", PacketOf(-1, 10, 100)},
        {"the largest offset", PacketOf(std::numeric_limits<int32>::max(), 10, 100)},
        {"no transfer id", NoTransfer},
    };
    for (const FCase& Case : Cases)
    {
        Client->ReceivePacket(Case.Packet, false);
        EXPECT_TRUE(Client->Acks.IsEmpty()) << Case.Name;
        EXPECT_TRUE(Client->IncomingTransfers.IsEmpty()) << Case.Name;
    }
    // The largest report is taken.
    Client->ReceivePacket(PacketOf(786432 - 1024, 1024, 786432), false);
    EXPECT_TRUE(Client->Acks.IsEmpty()) << "not a first chunk: no transfer of it yet";
    Client->ReceivePacket(PacketOf(0, 1024, 786432), false);
    EXPECT_EQ(Client->Acks.Num(), 1);
}

// Each packet is the first half of a 2048-byte report under its own transfer id, so none completes
// and each one taken holds its place. The ninth finds no place and gets no acknowledgement.
TEST_F(FWorldDebugTransportTest, AtMostEightReportsAreReceivedAtOnce)
{
    Client->Peer = nullptr;
    for (uint32 Index = 1; Index <= 9; ++Index) Client->ReceivePacket(PacketOf(0, 1024, 2048, FGuid(7, 7, 7, Index)), false);
    EXPECT_EQ(Client->IncomingTransfers.Num(), 8);
    EXPECT_EQ(Client->Acks.Num(), 8);
    EXPECT_FALSE(Client->IncomingTransfers.Contains(FGuid(7, 7, 7, 9)));
}

// Acknowledgements are made by hand against a sender that reaches nobody. One tick puts out all
// 4000 bytes (3 * 1024 + 928), so Sent is 4000 and the sender alone decides which offsets count.
TEST_F(FWorldDebugTransportTest, AcknowledgementsMoveOnlyForwardOnChunkBoundariesWithinWhatWasSent)
{
    Server->bDeliver = false;
    ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(4000), true, false));
    Server->Tick();
    FRZ_WorldDebugOutgoingTransfer& Transfer = Server->OutgoingTransfers[0];
    ASSERT_EQ(Transfer.Sent, 4000);
    // The id is copied because the transfer it is read from is dropped from the queue later.
    const FGuid Id = Transfer.Header.Transfer;
    struct FCase
    {
        int32 EndOffset;
        int32 AckedAfter;
    };
    // In this order: off a boundary, forward, backward (an acknowledgement that came late), the end,
    // beyond what was sent.
    const FCase Cases[] = {{1500, 0}, {2048, 2048}, {1024, 2048}, {4000, 4000}, {4096, 4000}};
    // Acked runs 0, 2048, 2048, 4000, 4000. 1500 is neither a multiple of 1024 nor the end; 1024
    // lies behind 2048; 4000 is no multiple but counts as the report's end; 4096 is a multiple but
    // more than was sent. The cases build on one another, so their order matters.
    for (const FCase& Case : Cases)
    {
        Server->HandleAck(Id, Case.EndOffset, false);
        EXPECT_EQ(Server->OutgoingTransfers[0].Acked, Case.AckedAfter) << Case.EndOffset;
    }
    Server->HandleAck(FGuid(5, 5, 5, 5), 4000, true);
    EXPECT_EQ(Server->OutgoingTransfers.Num(), 1) << "another transfer's cancellation";
    Server->Tick();
    EXPECT_TRUE(Server->OutgoingTransfers.IsEmpty()) << "wholly acknowledged";
}

// Follows the window through 10,000 bytes, which are nine chunks of 1024 and one of 784. Sending
// may run 4096 bytes past the last acknowledged offset, by at most four packets a tick, and the
// second report has to wait for the first.
TEST_F(FWorldDebugTransportTest, ASenderKeepsAtMost4096BytesUnacknowledgedAndSendsFourPacketsATick)
{
    Server->bDeliver = false;
    ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(10000), true, false));
    ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(10), true, false));
    Server->Tick();
    EXPECT_EQ(Server->Packets.Num(), 4);
    Server->Tick();
    EXPECT_EQ(Server->Packets.Num(), 4) << "4096 bytes wait for their acknowledgement";
    const FGuid Head = Server->OutgoingTransfers[0].Header.Transfer;
    // Acknowledging 1024 moves the window's end from 4096 to 5120, which is room for one chunk:
    // the fifth packet.
    Server->HandleAck(Head, 1024, false);
    Server->Tick();
    EXPECT_EQ(Server->Packets.Num(), 5) << "one chunk's room";
    // Now 5120 are sent and acknowledged, so the window reaches 9216 and four more chunks go, nine
    // in all.
    Server->HandleAck(Head, 5120, false);
    Server->Tick();
    ASSERT_EQ(Server->Packets.Num(), 9);
    for (const FRZ_WorldDebugPacket& Packet : Server->Packets) EXPECT_EQ(Packet.Transfer, Head) << "only the head transfer is sent";
    // What is left is 10,000 - 9216 = 784 bytes. The window has room to spare after them, but the
    // second report still does not start in this tick.
    Server->HandleAck(Head, 9216, false);
    Server->Tick();
    EXPECT_EQ(Server->Packets.Last().Bytes.Num(), 784);
    EXPECT_EQ(Server->Packets.Last().Transfer, Head);
    // With its end acknowledged, the head is dropped and the next transfer's packet goes out in
    // the same tick, so index 0 now names the second report.
    Server->HandleAck(Head, 10000, false);
    Server->Tick();
    EXPECT_EQ(Server->Packets.Last().Transfer, Server->OutgoingTransfers[0].Header.Transfer) << "the next one starts";
    EXPECT_NE(Server->Packets.Last().Transfer, Head);
}

// The queue holds four transfers. QueueReportBytes turns a fifth away by its return value;
// SendReport also leaves a reason in LastSendFailure; and a request served in that state has to
// tell its client, who would otherwise wait for a report that cannot come.
TEST_F(FWorldDebugTransportTest, AFifthQueuedReportIsRefusedAndTheRequesterIsTold)
{
    // These go to the server on purpose, as reports to the client would be cleared by the request
    // made below and leave room.
    for (int32 Index = 0; Index < 4; ++Index) ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(10), true, true));
    EXPECT_FALSE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(10), true, false));
    EXPECT_FALSE(Server->SendReport(TransportTest_Request, FRZ_WorldDebugFrame(), true, false));
    EXPECT_FALSE(Server->LastSendFailure.IsEmpty());
    EXPECT_EQ(Server->OutgoingTransfers.Num(), 4);

    // A request served while the queue is full of reports for the server (which a request does not
    // supersede): the authority refusal.
    Server->RequestId = TransportTest_Request;
    // Without a network, the failure sent to the client lands on Server itself. With RequestId set
    // to this request, the base takes the message as its own and shows it in TransportStatus.
    Server->ServerRequest_Implementation(TransportTest_Request, FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), FRZ_WorldDebugQuery());
    ASSERT_EQ(Server->Failures.Num(), 1);
    EXPECT_EQ(Server->Failures[0],
              TEXT("Authority report unavailable: full selected details exceed the byte limit or transport queue is full."));
    EXPECT_EQ(Server->TransportStatus, Server->Failures[0]);
}

// One report is queued in each direction, then a new request arrives. The one still going to the
// client answers a request the client has left, so it makes way for the new report; the one going
// to the server belongs to someone else's request and keeps its place in the queue.
TEST_F(FWorldDebugTransportTest, ARequestSupersedesTheReportsStillOnTheirWayToItsClient)
{
    Server->bDeliver = false;
    ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(10), true, false));
    ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(10), false, true));
    // Saved by id because the removal below moves this transfer from index 1 to index 0.
    const FGuid ToServer = Server->OutgoingTransfers[1].Header.Transfer;
    Server->ServerRequest_Implementation(FGuid(8, 8, 8, 8), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), FRZ_WorldDebugQuery());
    ASSERT_EQ(Server->OutgoingTransfers.Num(), 2);
    EXPECT_EQ(Server->OutgoingTransfers[0].Header.Transfer, ToServer) << "a report to the server stays";
    EXPECT_EQ(Server->OutgoingTransfers[1].Header.Request, FGuid(8, 8, 8, 8)) << "the new request's report";
}

TEST_F(FWorldDebugTransportTest, PacketsOfAnOldRequestOrAfterAnIdleResetAreCancelledAndTheSenderDropsThem)
{
    ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(3000), true, false));
    // The client has moved on to another request.
    Client->Await(FGuid(6, 6, 6, 6));
    // The client refuses the first chunk with a cancellation, and as the wiring answers within the
    // send, the sender has dropped the transfer before this tick ends. No second tick is needed.
    Server->Tick();
    ASSERT_FALSE(Client->Acks.IsEmpty());
    EXPECT_TRUE(Client->Acks[0].bCancelled);
    EXPECT_EQ(Client->Acks[0].EndOffset, 0);
    EXPECT_TRUE(Server->OutgoingTransfers.IsEmpty()) << "removed at once";
    EXPECT_TRUE(Client->IncomingTransfers.IsEmpty());

    // Idle: the session stopped renewing ObserveUntil.
    Client->ObserveUntil = 5.0;
    // A report and a key are put in place so that the reset has something to clear.
    Client->ServerReport = std::make_shared<const FRZ_WorldDebugFrame>();
    Client->RequestKey = TEXT("player:3");
    // Exactly ObserveUntil: the observation counts as over at that moment, not after it.
    SetNow(5.0);
    Client->Tick();
    EXPECT_EQ(Client->ServerReport, nullptr);
    EXPECT_EQ(Client->RequestId, FGuid());
    EXPECT_FALSE(Client->LastRequestTime.has_value());
    EXPECT_FALSE(Client->ObserveUntil.has_value());
    EXPECT_TRUE(Client->RequestKey.IsEmpty());
    EXPECT_TRUE(Client->LastRequestQuery == FRZ_WorldDebugQuery());
    Client->Acks.Reset();
    // After the reset RequestId is the zero id, so a packet of the former request no longer
    // matches. It is answered with a cancellation, not with silence, so that its sender can stop.
    Client->ReceivePacket(PacketOf(0, 10, 10), false);
    ASSERT_EQ(Client->Acks.Num(), 1);
    EXPECT_TRUE(Client->Acks[0].bCancelled);
}

// The bytes arrive whole in both halves, so the failure comes from decoding alone. It must end the
// wait and leave a text, or the client would sit out the full 30 s without knowing why.
TEST_F(FWorldDebugTransportTest, AReportThatDoesNotDecodeIsRejectedWithItsText)
{
    Client->bDecodes = false;
    ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(100), true, false));
    Drain(Server);
    EXPECT_EQ(Client->ServerReport, nullptr);
    EXPECT_FALSE(Client->bAwaitingServerReport);
    EXPECT_EQ(Client->TransportStatus, TEXT("Report rejected: incompatible format or invalid bounded data. Rebuild both peers."));

    // The same for random bytes through the transport's own decoding.
    Client->bRealDecoding = true;
    // The rejection ended the wait, so the client is set waiting again and the text is cleared.
    // The second half then cannot pass on what the first left behind.
    Client->Await(TransportTest_Request);
    Client->TransportStatus.Reset();
    ASSERT_TRUE(Server->QueueReportBytes(TransportTest_Request, TransportTest_Bytes(2000), true, false));
    Drain(Server);
    EXPECT_EQ(Client->ServerReport, nullptr);
    EXPECT_EQ(Client->TransportStatus, TEXT("Report rejected: incompatible format or invalid bounded data. Rebuild both peers."));
}

// The one test that takes a filled frame through the real encoding, the chunks and the real
// decoding.
TEST_F(FWorldDebugTransportTest, AFrameSentAndReceivedKeepsItsObservationsAndFacts)
{
    Client->bRealDecoding = true;
    FRZ_WorldDebugFrame Frame;
    for (int32 Index = 0; Index < 3; ++Index)
    {
        FRZ_WorldDebugEntry& Entry = Frame.Entries.AddDefaulted_GetRef();
        Entry.Key = FString::Printf(TEXT("player:%d"), Index);
        Entry.Layer = ERZ_WorldDebugLayer::Clients;
        Entry.Position = FVector(Index, 2.0, 3.0);
    }
    FRZ_WorldDebugFact Fact(TEXT("Server capture"), TEXT("Fresh"));
    Fact.Id = FName(TEXT("capture.server"));
    Frame.Availability.Add(Fact);
    ASSERT_TRUE(Server->SendReport(TransportTest_Request, MoveTemp(Frame), true, false));
    Drain(Server);
    ASSERT_NE(Client->ServerReport, nullptr);
    ASSERT_EQ(Client->ServerReport->Entries.Num(), 3);
    EXPECT_EQ(Client->ServerReport->Entries[2].Key, TEXT("player:2"));
    EXPECT_EQ(Client->ServerReport->Entries[2].Position, FVector(2.0, 2.0, 3.0));
    // At least one, not exactly one: the receiver adds its own fact about the remote age at the
    // end, so the sender's fact stays at index 0.
    ASSERT_GE(Client->ServerReport->Availability.Num(), 1);
    EXPECT_EQ(Client->ServerReport->Availability[0].Id, FName(TEXT("capture.server")));
}

// ---- The client's requests

TEST_F(FWorldDebugTransportTest, ARequestOutsideTheLimitsIsRejectedAndNothingIsSent)
{
    Client->Peer = nullptr;
    Client->bServeRequests = false;
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    FRZ_WorldDebugQuery Negative;
    Negative.bHasClient = true;
    Negative.ClientId = -1;
    FRZ_WorldDebugQuery Limit;
    Limit.ObservationLimit = 0;
    FRZ_WorldDebugQuery Mask;
    // 0x80000 is 1 << 19, a mask with bit 19 alone.
    Mask.LayerMask = 0x80000;
    FRZ_WorldDebugQuery LongKey;
    LongKey.SelectedKeys.Add(FString::ChrN(513, TEXT('k')));
    FRZ_WorldDebugQuery ManyKeys;
    for (int32 Index = 0; Index < 513; ++Index) ManyKeys.SelectedKeys.Add(TEXT("k"));
    FRZ_WorldDebugQuery LongGrid;
    LongGrid.Grid = FString::ChrN(129, TEXT('g'));
    struct FCase
    {
        const char* Name;
        FVector2D Center;
        FVector2D Extent;
        FRZ_WorldDebugQuery Query;
    };
    // Each case breaks one rule and keeps to the others, so a request that gets through points at
    // the rule that let it.
    const FCase Cases[] = {
        {"no width", FVector2D(0.0, 0.0), FVector2D(0.0, 10.0), FRZ_WorldDebugQuery()},
        {"NaN", FVector2D(NaN, 0.0), FVector2D(10.0, 10.0), FRZ_WorldDebugQuery()},
        {"centre at 1e9", FVector2D(0.0, 1.0e9), FVector2D(10.0, 10.0), FRZ_WorldDebugQuery()},
        {"half size 2,000,001", FVector2D(0.0, 0.0), FVector2D(2000001.0, 10.0), FRZ_WorldDebugQuery()},
        {"client -1", FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), Negative},
        {"limit 0", FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), Limit},
        {"layer bit 19", FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), Mask},
        {"a key of 513", FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), LongKey},
        {"513 keys", FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), ManyKeys},
        {"a grid of 129", FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), LongGrid},
    };
    // No request and no last request time, so spacing cannot be what holds the cases back, and an
    // id that appears would show that a rejected request had been taken up.
    Client->RequestId = FGuid();
    Client->LastRequestTime.reset();
    for (const FCase& Case : Cases)
    {
        Client->TransportStatus.Reset();
        Client->RequestReport(Case.Center, Case.Extent, Case.Query);
        EXPECT_EQ(Client->TransportStatus, TEXT("Capture request rejected: invalid bounds or query.")) << Case.Name;
        EXPECT_TRUE(Client->Requests.IsEmpty()) << Case.Name;
        EXPECT_EQ(Client->RequestId, FGuid()) << Case.Name;
    }
    // Just inside: a centre one short of 1e9, a half size of exactly 2,000,000 and a height barely
    // above 0. The clock has not moved since the cases above, so its going out also shows that
    // rejected requests do not start the one-second spacing.
    Client->RequestReport(FVector2D(-999999999.0, 0.0), FVector2D(2000000.0, 0.001), FRZ_WorldDebugQuery());
    EXPECT_EQ(Client->Requests.Num(), 1) << "the edges of the limits";
}

// Requests are recorded but not answered. The first goes at 0; at 0.9 even a different query is
// too soon; at 1.0 the same query is held back as still awaited while a different one goes; that
// one is repeated at 31.0, 30 s later, but not at 30.9.
TEST_F(FWorldDebugTransportTest, RequestsAreSpacedBySecondsAndAnOutstandingOneIsNotRepeatedFor30Seconds)
{
    Client->bServeRequests = false;
    Client->RequestId = FGuid();
    Client->LastRequestTime.reset();
    Client->bAwaitingServerReport = false;
    const FVector2D Center(0.0, 0.0);
    const FVector2D Extent(100.0, 100.0);
    FRZ_WorldDebugQuery Query;
    Query.bHasClient = true;
    Query.ClientId = 3;
    Client->RequestReport(Center, Extent, Query);
    ASSERT_EQ(Client->Requests.Num(), 1);
    EXPECT_EQ(Client->Requests[0], Client->RequestId);
    EXPECT_NE(Client->RequestId, FGuid());
    EXPECT_EQ(Client->RequestKey, TEXT("player:3"));
    EXPECT_TRUE(Client->bAwaitingClientReport);
    EXPECT_FALSE(Client->bAwaitingServerReport) << "the owner is the authority itself";

    FRZ_WorldDebugQuery Other = Query;
    // One changed flag is enough to make this another request than the one awaited.
    Other.bStats = true;
    SetNow(0.9);
    Client->RequestReport(Center, Extent, Other);
    EXPECT_EQ(Client->Requests.Num(), 1) << "within a second";
    SetNow(1.0);
    Client->RequestReport(Center, Extent, Query);
    EXPECT_EQ(Client->Requests.Num(), 1) << "the same request is still awaited";
    Client->RequestReport(Center, Extent, Other);
    ASSERT_EQ(Client->Requests.Num(), 2) << "a different one goes";
    // A fresh id for each request lets packets that arrive late for the former one be recognised
    // and cancelled.
    EXPECT_NE(Client->Requests[1], Client->Requests[0]) << "under a new id";

    SetNow(30.9);
    Client->RequestReport(Center, Extent, Other);
    EXPECT_EQ(Client->Requests.Num(), 2);
    EXPECT_TRUE(Client->TransportStatus.IsEmpty());
    SetNow(31.0);
    Client->RequestReport(Center, Extent, Other);
    EXPECT_EQ(Client->Requests.Num(), 3) << "30 s on, the identical request goes again";
    EXPECT_EQ(Client->TransportStatus, TEXT("Report timed out. Last completed observations may be stale."));

    // Another client: the last one's report goes.
    Client->ClientReport = std::make_shared<const FRZ_WorldDebugFrame>();
    Client->ClientReportReceivedAt = 31.0;
    FRZ_WorldDebugQuery Fourth = Other;
    Fourth.ClientId = 4;
    // One second after the request at 31.0, so the spacing lets it through. The held report shows
    // player 3 and must not stay on view under player 4's key.
    SetNow(32.0);
    Client->RequestReport(Center, Extent, Fourth);
    EXPECT_EQ(Client->ClientReport, nullptr);
    EXPECT_EQ(Client->ClientReportReceivedAt, 0.0);
    EXPECT_EQ(Client->RequestKey, TEXT("player:4"));
}

TEST_F(FWorldDebugTransportTest, ANewRequestDropsThePartialReportsOfTheOldOne)
{
    Client->Peer = nullptr;
    Client->bServeRequests = false;
    Client->ReceivePacket(PacketOf(0, 1024, 3000), false);
    ASSERT_EQ(Client->IncomingTransfers.Num(), 1);
    // SetUp left the client waiting since 0, so at 2.0 the spacing is over but a repeat of the
    // awaited request would be held back. The flag set on the query below keeps it from counting
    // as one.
    SetNow(2.0);
    FRZ_WorldDebugQuery Query;
    Query.bStats = true;
    Client->RequestReport(FVector2D(0.0, 0.0), FVector2D(10.0, 10.0), Query);
    ASSERT_EQ(Client->Requests.Num(), 1);
    // The 1024 bytes received belong to the old id. Their other chunks would now be cancelled, so
    // the transfer could not complete and would take up a place until it expired.
    EXPECT_TRUE(Client->IncomingTransfers.IsEmpty());
}

// ---- What the server serves

TEST_F(FWorldDebugTransportTest, TheServerServesOnlyPlayersItAuthorisesAndTellsTheOthers)
{
    // This player gets no cheat manager, and that is all that sets it apart from Guest.
    APlayerController* Stranger = AddRemoteController(5, TEXT("Stranger"));
    struct FCase
    {
        const char* Name;
        APlayerController* Owner;
        bool bServed;
        int32 Queued;
    };
    // The host's own player captures locally: served, nothing to send.
    const FCase Cases[] = {{"host", Controller, true, 0}, {"client with cheats", Guest, true, 1}, {"client without cheats", Stranger, false, 0}};
    for (const FCase& Case : Cases)
    {
        // A new transport for each case, so ServedRequests starts at 0 and no earlier request can
        // make this one too soon.
        UTwTransportPeer* Transport = Make(Case.Owner);
        EXPECT_EQ(Transport->CanServeReports(), Case.bServed) << Case.Name;
        Transport->ServerRequest_Implementation(FGuid(1, 1, 1, 1), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), FRZ_WorldDebugQuery());
        EXPECT_EQ(Transport->ServedRequests, Case.bServed ? 1 : 0) << Case.Name;
        EXPECT_EQ(Transport->OutgoingTransfers.Num(), Case.Queued) << Case.Name;
        EXPECT_EQ(Transport->TransportStatus,
                  Case.bServed ? FString() : FString(TEXT("Server inspection unavailable: debug authority or valid query required.")))
            << Case.Name;
        Transport->DestroyComponent();
    }
    // A bad request from a served player.
    Server->ServerRequest_Implementation(FGuid(), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), FRZ_WorldDebugQuery());
    EXPECT_EQ(Server->TransportStatus, TEXT("Server inspection unavailable: debug authority or valid query required."));
    EXPECT_EQ(Server->ServedRequests, 0);
}

// Spacing on the server's side is 0.8 s, shorter than the second the client keeps, so an orderly
// client has some slack. A request that comes sooner is answered, because silence would leave the
// client waiting 30 s.
TEST_F(FWorldDebugTransportTest, ARequestTooSoonAfterTheLastIsAnsweredBusyNeverDropped)
{
    Server->bDeliver = false;
    Server->RequestId = FGuid(1, 1, 1, 1);
    FRZ_WorldDebugQuery Query;
    Query.bHasClient = true;
    Query.ClientId = 4;
    Server->ServerRequest_Implementation(FGuid(1, 1, 1, 1), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), Query);
    EXPECT_EQ(Server->ServedRequests, 1);
    // Clears whatever the first request may have reported, so the count below is that of the busy
    // answer alone.
    Server->Failures.Reset();
    Server->RequestId = FGuid(2, 2, 2, 2);
    SetNow(0.79);
    Server->ServerRequest_Implementation(FGuid(2, 2, 2, 2), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), Query);
    EXPECT_EQ(Server->ServedRequests, 1);
    // The query names a player, so the client waits for two reports, and each wait needs its own
    // failure to end it.
    ASSERT_EQ(Server->Failures.Num(), 2) << "the authority report and the client report";
    EXPECT_EQ(Server->Failures[0], TEXT("Server busy: request not served; retry in a moment."));
    SetNow(0.8);
    // Served 0.8 s after the first request but just 0.01 s after the busy one: the spacing counts
    // from the last request served, so a refused try does not push the next one back.
    Server->ServerRequest_Implementation(FGuid(3, 3, 3, 3), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), Query);
    EXPECT_EQ(Server->ServedRequests, 2);
}

// The same query is made by two askers. The guest (player 4) is refused player 6 and nothing
// reaches that player; the host gets it. For its own id the guest is both requester and target.
TEST_F(FWorldDebugTransportTest, AClientMayHaveItsOwnWorldCapturedButOnlyTheHostInspectsOtherPlayers)
{
    APlayerController* Other = AddRemoteController(6, TEXT("Other"));
    UTwTransportPeer* OtherTransport = Make(Other);
    NamePlayer(Controller, 1, TEXT("Host"));
    FRZ_WorldDebugQuery Query;
    Query.bHasClient = true;
    Query.ClientId = 6;
    Server->RequestId = FGuid(1, 1, 1, 1);
    Server->ServerRequest_Implementation(FGuid(1, 1, 1, 1), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), Query);
    ASSERT_EQ(Server->Failures.Num(), 1);
    EXPECT_EQ(Server->Failures[0], TEXT("Client report refused: only the host inspects other players."));
    EXPECT_EQ(OtherTransport->Captures, 0);
    EXPECT_TRUE(OtherTransport->ForwardedRequests.IsEmpty());

    // Its own world: forwarded to itself.
    Query.ClientId = 4;
    SetNow(1.0);
    Server->ServerRequest_Implementation(FGuid(2, 2, 2, 2), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), Query);
    // The capture call is made on the target's transport, here Server itself. The forwarded
    // request is kept there too, because that is the end the captured report will come back to.
    EXPECT_EQ(Server->Captures, 1);
    EXPECT_TRUE(Server->ForwardedRequests.Contains(FGuid(2, 2, 2, 2)));

    // The host inspects anyone; a player id nobody has is told.
    UTwTransportPeer* Host = Make(Controller);
    Query.ClientId = 6;
    // SetNow moved the fixture's pair and not Host, whose clock is still 0. Hence the deadline of
    // 0 + 30 = 30.0.
    Host->ServerRequest_Implementation(FGuid(3, 3, 3, 3), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), Query);
    EXPECT_EQ(OtherTransport->Captures, 1);
    ASSERT_TRUE(OtherTransport->ForwardedRequests.Contains(FGuid(3, 3, 3, 3)));
    EXPECT_EQ(OtherTransport->ForwardedRequests[FGuid(3, 3, 3, 3)].Requester.Get(), Host);
    EXPECT_EQ(OtherTransport->ForwardedRequests[FGuid(3, 3, 3, 3)].Deadline, 30.0);
    Query.ClientId = 99;
    // Past the spacing since Host's request at 0, so the failure is about the unknown player and
    // not about a busy server.
    Host->Now = 2.0;
    Host->RequestId = FGuid(4, 4, 4, 4);
    Host->ServerRequest_Implementation(FGuid(4, 4, 4, 4), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), Query);
    ASSERT_EQ(Host->Failures.Num(), 1);
    EXPECT_EQ(Host->Failures[0], TEXT("Selected client is no longer connected or has no debug transport."));
}

TEST_F(FWorldDebugTransportTest, AClientHoldsAtMostEightForwardedRequestsAndTheSameRequesterReplacesItsOwn)
{
    APlayerController* Other = AddRemoteController(6, TEXT("Other"));
    UTwTransportPeer* Target = Make(Other);
    UTwTransportPeer* Host = Make(Controller);
    for (uint32 Index = 0; Index < 8; ++Index)
    {
        // Fills the eight places with requests held for another requester, so none of them can
        // give way as the host's own.
        Target->ForwardedRequests.Add(FGuid(5, 5, 5, Index), FRZ_WorldDebugForwardedRequest{Server, 30.0});
    }
    FRZ_WorldDebugQuery Query;
    Query.bHasClient = true;
    Query.ClientId = 6;
    Host->RequestId = FGuid(1, 1, 1, 1);
    // With no place free the capture is not asked for at all. A report without a forwarded request
    // would be refused on its return.
    Host->ServerRequest_Implementation(FGuid(1, 1, 1, 1), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), Query);
    ASSERT_EQ(Host->Failures.Num(), 1);
    EXPECT_EQ(Host->Failures[0], TEXT("Client report queue full."));
    EXPECT_EQ(Target->Captures, 0);

    // Requests past their deadline make room; the host's own earlier one is replaced.
    Host->Now = 30.0;
    Host->RequestId = FGuid(2, 2, 2, 2);
    // At 30.0 the eight have reached their deadline and go, leaving the new one. Target's own
    // clock still reads 0, so this clean-up goes by the time of the transport that serves the
    // request.
    Host->ServerRequest_Implementation(FGuid(2, 2, 2, 2), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), Query);
    EXPECT_EQ(Target->ForwardedRequests.Num(), 1);
    Host->Now = 31.0;
    // The host's request made at 30.0 is far from its deadline, so it goes because the same
    // requester asks again and not because it has run out.
    Host->ServerRequest_Implementation(FGuid(3, 3, 3, 3), FVector2D(0.0, 0.0), FVector2D(100.0, 100.0), Query);
    ASSERT_EQ(Target->ForwardedRequests.Num(), 1);
    EXPECT_TRUE(Target->ForwardedRequests.Contains(FGuid(3, 3, 3, 3)));
}

TEST_F(FWorldDebugTransportTest, ForwardedReportsAreRefusedWithoutTheirRequestAndPassedOnWithIt)
{
    // The server end receives from a client: only reports of a forwarded request it holds.
    Client->bDeliver = false;
    Server->Acks.Reset();
    FRZ_WorldDebugPacket Packet = PacketOf(0, 10, 10);
    Packet.bAuthority = false;
    // The second argument makes Server the receiving server end. A client may not push reports
    // unasked: what is accepted is the answer to a request recorded in ForwardedRequests.
    Server->ReceivePacket(Packet, true);
    ASSERT_EQ(Server->Acks.Num(), 1);
    EXPECT_TRUE(Server->Acks[0].bCancelled) << "no forwarded request";

    UTwTransportPeer* Requester = Make(Controller);
    Requester->bDeliver = false;
    Server->ForwardedRequests.Add(TransportTest_Request, FRZ_WorldDebugForwardedRequest{Requester, 30.0});
    FRZ_WorldDebugPacket Claimed = Packet;
    Claimed.bAuthority = true;
    Claimed.Transfer = FGuid(3, 3, 3, 3);
    // The forwarded request exists by now, so the authority claim alone gets this packet
    // cancelled. Passed on, it would show a player's data as the server's. Its own transfer id
    // keeps it apart from the other packets.
    Server->ReceivePacket(Claimed, true);
    ASSERT_EQ(Server->Acks.Num(), 2);
    EXPECT_TRUE(Server->Acks[1].bCancelled) << "a client's report claiming authority";

    // The packet cancelled above, sent again under the same transfer id: the earlier refusal left
    // nothing that blocks it. Its 10 bytes are a whole report, so it is decoded and queued for the
    // requester within this call.
    Server->ReceivePacket(Packet, true);
    ASSERT_EQ(Server->Acks.Num(), 3);
    EXPECT_FALSE(Server->Acks[2].bCancelled);
    ASSERT_EQ(Requester->OutgoingTransfers.Num(), 1) << "re-encoded for the requester";
    EXPECT_FALSE(Requester->OutgoingTransfers[0].Header.bAuthority);
    EXPECT_FALSE(Requester->OutgoingTransfers[0].bToServer);
    EXPECT_EQ(Requester->OutgoingTransfers[0].Header.Request, TransportTest_Request);
    EXPECT_TRUE(Server->ForwardedRequests.Contains(TransportTest_Request)) << "kept until its deadline";

    // A report that does not decode: the requester is told.
    Server->bDecodes = false;
    Requester->RequestId = TransportTest_Request;
    Packet.Transfer = FGuid(4, 4, 4, 4);
    // The request is still held after its first report, which is how the requester can be found
    // and told when this one fails to decode.
    Server->ReceivePacket(Packet, true);
    ASSERT_EQ(Requester->Failures.Num(), 1);
    EXPECT_EQ(Requester->Failures[0], TEXT("Report rejected: incompatible format or invalid bounded data. Rebuild both peers."));

    // The client could not capture: the requester is told.
    Server->ServerReportFailed_Implementation(TransportTest_Request);
    ASSERT_EQ(Requester->Failures.Num(), 2);
    EXPECT_EQ(Requester->Failures[1], TEXT("Client report unavailable: byte limit or full capture queue."));

    // Past its deadline the request is gone and its packets cancelled.
    SetNow(30.0);
    Server->Tick();
    EXPECT_TRUE(Server->ForwardedRequests.IsEmpty());
}

// The server must not rely on the client to trim its report. A report that still has the
// selection's command and details is uploaded, and the one queued for the requester is decoded to
// see what is left of it.
TEST_F(FWorldDebugTransportTest, AForwardedReportTravelsOnWithEveryDetailStrippedEvenTheSelectedOnes)
{
    UTwTransportPeer* Requester = Make(Controller);
    Requester->bDeliver = false;
    Server->bRealDecoding = true;
    Server->ForwardedRequests.Add(TransportTest_Request, FRZ_WorldDebugForwardedRequest{Requester, 30.0});
    // The client's own report, as it would come if it kept its selection's details.
    FRZ_WorldDebugFrame Frame;
    Frame.Query.SelectedKey = TEXT("player:4");
    FRZ_WorldDebugEntry& Entry = Frame.Entries.AddDefaulted_GetRef();
    Entry.Key = TEXT("player:4");
    Entry.Layer = ERZ_WorldDebugLayer::Clients;
    Entry.Command = TEXT("tw.Debug.Something");
    Entry.AddFact(TEXT("Detail"), TEXT("only for the selection"));
    FRZ_WorldDebugFact Summary(TEXT("Summary"), TEXT("kept"));
    // The one mark that tells the two facts apart: a fact that carries it survives the stripping,
    // the unmarked one is removed.
    Summary.bRetainInSummary = true;
    Entry.Facts.Add(Summary);
    TArray<uint8> Report;
    ASSERT_TRUE(FRZ_WorldDebugReportCodec::Encode(Frame, Report, false, nullptr));
    FRZ_WorldDebugFrame Check;
    ASSERT_TRUE(FRZ_WorldDebugReportCodec::Decode(Report, Check, nullptr));
    ASSERT_EQ(Check.Entries.Num(), 1);
    ASSERT_EQ(Check.Entries[0].Facts.Num(), 2) << "the control: the selection's details were in the client's report";

    for (int32 Offset = 0; Offset < Report.Num(); Offset += 1024)
    {
        FRZ_WorldDebugPacket Packet = PacketOf(Offset, 0, Report.Num());
        Packet.bAuthority = false;
        // Chunks are cut as a sender would cut them, the last one taking what is left: 1500 bytes
        // would go as 1024 and 476. PacketOf is asked for an empty payload so that only the
        // report's bytes are in the packet.
        Packet.Bytes.Append(Report.GetData() + Offset, FMath::Min(1024, Report.Num() - Offset));
        Server->ReceivePacket(Packet, true);
    }
    ASSERT_EQ(Requester->OutgoingTransfers.Num(), 1);
    FRZ_WorldDebugFrame Forwarded;
    // Decodes the report from the queue before any chunk of it is sent, so this is exactly what
    // the requester would receive.
    ASSERT_TRUE(FRZ_WorldDebugReportCodec::Decode(Requester->OutgoingTransfers[0].Report, Forwarded, nullptr));
    ASSERT_EQ(Forwarded.Entries.Num(), 1);
    const FRZ_WorldDebugEntry& Stripped = Forwarded.Entries[0];
    EXPECT_TRUE(Stripped.Command.IsEmpty());
    EXPECT_FALSE(Stripped.bDetailsAvailable);
    ASSERT_EQ(Stripped.Facts.Num(), 1);
    EXPECT_EQ(Stripped.Facts[0].Label, TEXT("Summary"));
}

// The host's repeated calls keep its world observed and pass the notice on to the chosen player's
// transport. Player 4 is Guest, so the notices arrive on Server and are counted there.
TEST_F(FWorldDebugTransportTest, KeepAliveObservesTheHostsWorldAndTheChosenPlayersAtMostEvery800Milliseconds)
{
    UTwTransportPeer* Host = Make(Controller);
    ASSERT_FALSE(URZ_WorldDebugObserver::IsWorldObserved(World));
    struct FCase
    {
        const char* Name;
        double Now;
        bool bHasClient;
        int32 ClientId;
        int32 ObservesAfter;
    };
    // In this order: the chosen player is told; too soon; a negative id; in time without a client;
    // in time with one.
    const FCase Cases[] = {
        {"chosen", 0.0, true, 4, 1}, {"too soon", 0.79, true, 4, 1}, {"negative", 2.0, true, -1, 1}, {"no client", 2.0, false, 4, 1},
        {"again", 3.0, true, 4, 2},
    };
    for (const FCase& Case : Cases)
    {
        Host->Now = Case.Now;
        Host->ServerObserve_Implementation(Case.bHasClient, Case.ClientId);
        // The count runs on across the cases, so 1 means nothing was added since the first. It
        // reaches 2 at 3.0, once the interval has passed and a valid player is named.
        EXPECT_EQ(Server->Observes, Case.ObservesAfter) << Case.Name;
    }
    EXPECT_TRUE(URZ_WorldDebugObserver::IsWorldObserved(World));
    EXPECT_EQ(Host->LastObserveServed, 3.0);

    // A player the host does not serve keeps nothing observed and reaches nobody.
    APlayerController* Stranger = AddRemoteController(5, TEXT("Stranger"));
    UTwTransportPeer* Unserved = Make(Stranger);
    Unserved->ServerObserve_Implementation(true, 4);
    EXPECT_EQ(Server->Observes, 2);
    // Being refused leaves the time unset, so the refusal does not count as a served observation.
    EXPECT_FALSE(Unserved->LastObserveServed.has_value());
}

// Texts from the other end are shown to a person, so length and control characters are limited on
// arrival. Line breaks, tabs and escape codes go; the printable rest of an escape sequence, such
// as [31m, stays.
TEST_F(FWorldDebugTransportTest, APeersTextsAreClampedAndStrippedOfControlCharacters)
{
    FString Long = TEXT("a\nb\tc\x1b[31m");
    Long += FString::ChrN(2000, TEXT('x'));
    Client->ClientFeedback_Implementation(Long);
    // Three characters are stripped from the 2010, which leaves 2007, and the text is then cut to
    // 1024. Cutting first and stripping afterwards would leave 1021.
    EXPECT_EQ(Client->TransportStatus.Len(), 1024);
    EXPECT_TRUE(Client->TransportStatus.StartsWith(TEXT("abc[31mxxx")));
    Client->ClientTravelFeedback_Implementation(TEXT("Guest: arrived\r\n"));
    EXPECT_EQ(Client->TravelFeedback, TEXT("Guest: arrived"));
    Client->ClientReportFailed_Implementation(TransportTest_Request, true, TEXT("no\x07pe"));
    EXPECT_EQ(Client->TransportStatus, TEXT("nope"));
    // Another request's failure is not this one's.
    Client->ClientReportFailed_Implementation(FGuid(3, 3, 3, 3), false, TEXT("other"));
    EXPECT_EQ(Client->TransportStatus, TEXT("nope"));
    // Ended by the first failure, which named the awaited request and the authority's report. The
    // second named another request and changed nothing.
    EXPECT_FALSE(Client->bAwaitingServerReport);
}

TEST_F(FWorldDebugTransportTest, AControllerGetsOneTransportOnlyWhereItHasAuthority)
{
    URZ_WorldDebugTransport* Made = GetOrCreateWorldDebugTransport(Controller);
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(GetOrCreateWorldDebugTransport(Controller), Made);
    EXPECT_EQ(GetWorldDebugTransport(Controller), Made);
    EXPECT_TRUE(Made->IsRegistered());
    EXPECT_TRUE(Made->HasAnyFlags(RF_Transient));
    EXPECT_TRUE(Made->GetIsReplicated());
    EXPECT_FALSE(Made->IsComponentTickEnabled()) << "idle until it has work";
    EXPECT_EQ(GetOrCreateWorldDebugTransport(nullptr), nullptr);
    APlayerController* Copy = AddRemoteController(8, TEXT("Copy"));
    // A simulated proxy has no authority over its controller. A transport made there would exist
    // on that machine alone, with no counterpart for its remote calls.
    Copy->SetRole(ROLE_SimulatedProxy);
    EXPECT_EQ(GetOrCreateWorldDebugTransport(Copy), nullptr);
}

// ---- Over the loopback network

class FWorldDebugTransportNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Session.IsReady());
        // The debugger's clock follows the server's frames, so request spacing and lifetimes count
        // in frames, whatever the machine's speed.
        SetWorldDebugClockForTesting([this] { return 1000.0 + Session.Server()->GetTimeSeconds(); });
        for (APlayerController* Each : Session.Server()->GetPlayerControllers())
        {
            // On a listen server the local controller is the host's own; those of the joined
            // players are remote.
            if (Each && Each->IsLocalController()) Host = Each;
        }
        ASSERT_NE(Host, nullptr);
    }
    // The server's transport of a client and the client's copy of it.
    URZ_WorldDebugTransport* Connect(int32 ClientIndex, bool bCheats)
    {
        APlayerController* OnServer = Session.ServerControllerOf(ClientIndex);
        // Authority is judged on the server's copy of the controller, so the cheat manager is set
        // or removed there. An existing one is kept.
        if (bCheats && !OnServer->CheatManager) OnServer->CheatManager = NewObject<UCheatManager>(OnServer);
        if (!bCheats) OnServer->CheatManager = nullptr;
        if (!GetOrCreateWorldDebugTransport(OnServer)) return nullptr;
        URZ_WorldDebugTransport* Copy = nullptr;
        // The transport is made on the server and reaches the client by replication, some frames
        // later. If it does not arrive in time Copy stays null, which the callers check for.
        Session.TickUntil([&] { return (Copy = GetWorldDebugTransport(Session.ClientController(ClientIndex))) != nullptr; });
        return Copy;
    }
    void TearDown() override
    {
        // The clock set in SetUp captures this fixture and reads its session, so it has to be
        // taken away before both are destroyed.
        SetWorldDebugClockForTesting(nullptr);
        ResetWorldDebugObservationForTesting();
    }
    // Read from the server's player state because ids are handed out as players join; a fixed
    // number in a query could name the wrong player.
    int32 PlayerIdOf(int32 ClientIndex) const
    {
        return Session.ServerControllerOf(ClientIndex)->GetPlayerState<APlayerState>()->GetPlayerId();
    }

    // Declared before Session so that it is built first and destroyed last: the folder is in place
    // for the whole life of the session.
    FTempSavedFolder Saved{"tw-world-debug-transport-net"};
    FNetTestSession Session{FNetTestSession::FParams{.NumClients = 2}};
    APlayerController* Host = nullptr;
};

TEST_F(FWorldDebugTransportNetTest, AJoinedPlayerWithCheatsGetsTheHostsReportOfItsArea)
{
    URZ_WorldDebugTransport* Client = Connect(0, true);
    ASSERT_NE(Client, nullptr);
    FRZ_WorldDebugQuery Query;
    Client->RequestReport(FVector2D(0.0, 0.0), FVector2D(100000.0, 100000.0), Query);
    EXPECT_TRUE(Client->bAwaitingServerReport);
    ASSERT_TRUE(Session.TickUntil([&] { return Client->ServerReport != nullptr; })) << *Client->TransportStatus;
    EXPECT_EQ(Client->ServerReport->Observer, TEXT("Server report"));
    EXPECT_EQ(Client->ServerReport->CapturedAt, *Client->LastRequestTime);
    EXPECT_FALSE(Client->bAwaitingServerReport);
    const FRZ_WorldDebugFrame Direct =
        FRZ_WorldDebugCapture::Capture(Session.Server(), FBox2D(FVector2D(-100000.0, -100000.0), FVector2D(100000.0, 100000.0)), Query);
    EXPECT_EQ(Client->ServerReport->Entries.Num(), Direct.Entries.Num());
    URZ_WorldDebugTransport* OnServer = GetWorldDebugTransport(Session.ServerControllerOf(0));
    ASSERT_NE(OnServer, nullptr);
    // The client can have the whole report while its last acknowledgement is still on the way, so
    // the server's queue is given time to empty.
    ASSERT_TRUE(Session.TickUntil([&] { return OnServer->OutgoingTransfers.IsEmpty(); })) << "acknowledged and dropped";
}

TEST_F(FWorldDebugTransportNetTest, AJoinedPlayerWithoutCheatsIsRefusedAndTold)
{
    URZ_WorldDebugTransport* Client = Connect(0, false);
    ASSERT_NE(Client, nullptr);
    Client->RequestReport(FVector2D(0.0, 0.0), FVector2D(1000.0, 1000.0), FRZ_WorldDebugQuery());
    ASSERT_TRUE(Session.TickUntil([&] { return !Client->TransportStatus.IsEmpty(); }));
    EXPECT_EQ(Client->TransportStatus, TEXT("Server inspection unavailable: debug authority or valid query required."));
    // Thirty more frames give a report that was sent in spite of the refusal time to show up.
    Session.Tick(30);
    EXPECT_EQ(Client->ServerReport, nullptr);
    Client->RequestFastTravel(FVector2D(1.0, 2.0), false, false);
    // The request first puts its own waiting text in TravelFeedback, so the test waits for that
    // text to change and not for the field to be filled.
    ASSERT_TRUE(Session.TickUntil([&] { return Client->TravelFeedback != TEXT("Fast travel: requesting destination."); }));
    EXPECT_EQ(Client->TravelFeedback, TEXT("Fast travel rejected: debug authority or valid destination required."));
}

TEST_F(FWorldDebugTransportNetTest, TheHostGetsAPlayersOwnCaptureForwardedAndAPlayerCannotAskForAnothers)
{
    URZ_WorldDebugTransport* First = Connect(0, true);
    URZ_WorldDebugTransport* Second = Connect(1, true);
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    URZ_WorldDebugTransport* OnHost = GetOrCreateWorldDebugTransport(Host);
    ASSERT_NE(OnHost, nullptr);
    FRZ_WorldDebugQuery Query;
    Query.bHasClient = true;
    Query.ClientId = PlayerIdOf(1);
    // The whole relay: the host's transport serves the request, the player's transport is asked to
    // capture, the report travels up in chunks and is handed on to the host, named after the
    // player.
    OnHost->RequestReport(FVector2D(0.0, 0.0), FVector2D(100000.0, 100000.0), Query);
    EXPECT_FALSE(OnHost->bAwaitingServerReport) << "the host captures its own world";
    EXPECT_TRUE(OnHost->bAwaitingClientReport);
    ASSERT_TRUE(Session.TickUntil([&] { return OnHost->ClientReport != nullptr; })) << *OnHost->TransportStatus;
    EXPECT_EQ(OnHost->ClientReport->Observer, FString::Printf(TEXT("player:%d report"), Query.ClientId));
    EXPECT_EQ(OnHost->ServerReport, nullptr);

    // The same query from another player. The refusal covers the player's report alone; the
    // server's own report is served as usual, which is why both outcomes are checked.
    First->RequestReport(FVector2D(0.0, 0.0), FVector2D(1000.0, 1000.0), Query);
    ASSERT_TRUE(Session.TickUntil([&] { return First->TransportStatus == TEXT("Client report refused: only the host inspects other players."); }))
        << *First->TransportStatus;
    EXPECT_FALSE(First->bAwaitingClientReport);
    ASSERT_TRUE(Session.TickUntil([&] { return First->ServerReport != nullptr; })) << "its own report still comes";
    EXPECT_EQ(First->ClientReport, nullptr);
}

TEST_F(FWorldDebugTransportNetTest, APlayerWhoseTransportIsMadeForTheRequestIsAskedOnceTheTransportHasReachedIt)
{
    URZ_WorldDebugTransport* OnHost = GetOrCreateWorldDebugTransport(Host);
    ASSERT_NE(OnHost, nullptr);
    ASSERT_EQ(GetWorldDebugTransport(Session.ServerControllerOf(1)), nullptr) << "the control: the player has none yet";
    FRZ_WorldDebugQuery Query;
    Query.bHasClient = true;
    Query.ClientId = PlayerIdOf(1);
    // No transport exists for the player yet. The request makes one on the server, but a capture
    // call cannot reach a component the player's machine does not have, so the host is told to
    // retry.
    OnHost->RequestReport(FVector2D(0.0, 0.0), FVector2D(100000.0, 100000.0), Query);
    EXPECT_EQ(OnHost->TransportStatus, TEXT("Selected client's debug transport is starting; retry in a moment."));
    EXPECT_FALSE(OnHost->bAwaitingClientReport) << "told at once, not left waiting 30 s";
    EXPECT_NE(GetWorldDebugTransport(Session.ServerControllerOf(1)), nullptr) << "made for the next request";
    // Asks on every frame and leaves the pace to the request rules: calls within a second of the
    // last request are dropped by the transport itself.
    ASSERT_TRUE(Session.TickUntil([&] {
        OnHost->RequestReport(FVector2D(0.0, 0.0), FVector2D(100000.0, 100000.0), Query);
        return OnHost->ClientReport != nullptr;
    }, 100000)) << *OnHost->TransportStatus;
}

TEST_F(FWorldDebugTransportNetTest, ACaptureIsNotForwardedBeforeTheNewTransportHasBeenSentToItsPlayer)
{
    URZ_WorldDebugTransport* OnHost = GetOrCreateWorldDebugTransport(Host);
    ASSERT_NE(OnHost, nullptr);
    // The player's controller is updated 10 s apart: the transport made for it waits that long.
    APlayerController* Target = Session.ServerControllerOf(1);
    // 0.1 updates a second is one in 10 s. This stretches the time in which the transport exists
    // on the server but not on the player's machine.
    Target->NetUpdateFrequency = 0.1f;
    Session.Tick(2);
    FRZ_WorldDebugQuery Query;
    Query.bHasClient = true;
    Query.ClientId = PlayerIdOf(1);
    const auto Request = [&] { OnHost->RequestReport(FVector2D(0.0, 0.0), FVector2D(100000.0, 100000.0), Query); };
    Request();
    EXPECT_EQ(OnHost->TransportStatus, TEXT("Selected client's debug transport is starting; retry in a moment."));
    ASSERT_NE(GetWorldDebugTransport(Target), nullptr);

    // The next request, past the spacing: the transport has still not gone, so it is told again.
    Session.Tick(40);
    ASSERT_EQ(GetWorldDebugTransport(Session.ClientController(1)), nullptr) << "the control: not on the player yet";
    // Cleared so that the text checked next must come from the second request.
    OnHost->TransportStatus.Reset();
    Request();
    EXPECT_EQ(OnHost->TransportStatus, TEXT("Selected client's debug transport is starting; retry in a moment."));
    EXPECT_FALSE(OnHost->bAwaitingClientReport) << "not left waiting for a capture the player would drop";

    // Asked again and again, the report comes well within a transfer's lifetime.
    const int32 Frames = static_cast<int32>(20.0 / Session.GetDeltaSeconds());
    ASSERT_TRUE(Session.TickUntil([&] {
        Request();
        return OnHost->ClientReport != nullptr;
    }, Frames)) << *OnHost->TransportStatus;
    EXPECT_NE(GetWorldDebugTransport(Session.ClientController(1)), nullptr);
}
