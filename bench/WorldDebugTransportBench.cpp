// The world debugger's report transport over a listen server and a joined client on the loopback
// network, against the same bytes sent the way one would without it.
//
// BM_ReportTransfer: one report of the largest size (786,432 bytes) from the server's transport of
// the client to the client's copy: 1,024-byte chunks, at most 4 a tick and 4,096 bytes
// unacknowledged, each acknowledged by the client. The reference sends the same bytes from a plain
// component as 768 reliable remote calls of 1,024 bytes at once and lets the connection pace them.
// Each side's time runs from the send to the frame in which the client holds every byte (frames are
// stepped as fast as the machine goes). Counters: ns per transfer for each and engine / reference;
// "packets" is the transport's chunks per transfer, "frames" and "ref_frames" the frames each took.

#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/PlayerController.h"
#include "Transport/RZ_WorldDebugTransport.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include "BenchPair.h"

#include <benchmark/benchmark.h>

#include <random>

// The reference: a plain replicated component with one reliable call that carries bytes.
class UBenchChunkSink : public UActorComponent
{
    DECLARE_CLASS(UBenchChunkSink, UActorComponent)

public:
    UBenchChunkSink() { SetIsReplicatedByDefault(true); }
    void ClientChunk(const TArray<uint8>& Bytes) { ProcessEventWithArgs(this, TEXT("ClientChunk"), Bytes); }
    void ClientChunk_Implementation(const TArray<uint8>& Bytes) { Received += Bytes.Num(); }
    int64 Received = 0;
};
IMPLEMENT_CLASS(UBenchChunkSink)
    .Event("ClientChunk", &ThisClass::ClientChunk_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Bytes"});

// The client's end: counts the chunks it takes and what completes; decoding is not measured here.
class UBenchTransport : public URZ_WorldDebugTransport
{
    DECLARE_CLASS(UBenchTransport, URZ_WorldDebugTransport)

public:
    UBenchTransport() = default;
    void ClientPacket_Implementation(const FRZ_WorldDebugPacket& Packet) override
    {
        ++Packets;
        URZ_WorldDebugTransport::ClientPacket_Implementation(Packet);
    }
    bool DecodeReport(const TArray<uint8>& Bytes, FRZ_WorldDebugFrame& OutFrame, FString& OutFailure) override
    {
        Completed += Bytes.Num();
        return true;
    }
    int64 Packets = 0;
    int64 Completed = 0;
};
IMPLEMENT_CLASS(UBenchTransport);

static void BM_ReportTransfer(benchmark::State& State)
{
    FNetTestSession Session(FNetTestSession::FParams{.NumClients = 1});
    if (!Session.IsReady())
    {
        State.SkipWithError("the client did not join");
        return;
    }
    APlayerController* OnServer = Session.ServerControllerOf(0);
    OnServer->CheatManager = NewObject<UCheatManager>(OnServer);
    UBenchTransport* Sender = NewObject<UBenchTransport>(OnServer, NAME_None, RF_Transient);
    Sender->RegisterComponent();
    UBenchChunkSink* Plain = NewObject<UBenchChunkSink>(OnServer, NAME_None, RF_Transient);
    Plain->RegisterComponent();
    UBenchTransport* Receiver = nullptr;
    UBenchChunkSink* PlainReceiver = nullptr;
    Session.TickUntil([&] {
        Receiver = Session.ClientController(0)->FindComponentByClass<UBenchTransport>();
        PlainReceiver = Session.ClientController(0)->FindComponentByClass<UBenchChunkSink>();
        return Receiver && PlainReceiver;
    });
    if (!Receiver || !PlainReceiver)
    {
        State.SkipWithError("the components did not reach the client");
        return;
    }

    TArray<uint8> Report;
    Report.SetNum(RZWorldDebugTransport::MaxReportBytes);
    std::mt19937 Random(83);
    for (uint8& Byte : Report) Byte = static_cast<uint8>(Random());
    int64 Frames = 0;
    int64 ReferenceFrames = 0;
    int64 Packets = 0;
    bool bFailed = false;
    TW::Bench::RunPaired(
        State, 1,
        [&](TW::Bench::FStopwatch& Watch) {
            const FGuid Request = FGuid::NewGuid();
            Receiver->RequestId = Request;
            Receiver->LastRequestTime = 0.0;
            const int64 Before = Receiver->Completed;
            const int64 PacketsBefore = Receiver->Packets;
            Watch.Start();
            Sender->QueueReportBytes(Request, Report, true, false);
            const bool bArrived = Session.TickUntil([&] { return Receiver->Completed > Before; }, 5000);
            Watch.Stop();
            bFailed |= !bArrived;
            Packets += Receiver->Packets - PacketsBefore;
            // The sender drops the acknowledged transfer at its next tick.
            Session.TickUntil([&] { return Sender->OutgoingTransfers.IsEmpty(); }, 100);
        },
        [&](TW::Bench::FStopwatch& Watch) {
            const int64 Target = PlainReceiver->Received + Report.Num();
            TArray<uint8> Chunk;
            Watch.Start();
            for (int32 Offset = 0; Offset < Report.Num(); Offset += RZWorldDebugTransport::MaxPacketBytes)
            {
                Chunk.Reset();
                Chunk.Append(Report.GetData() + Offset, FMath::Min(RZWorldDebugTransport::MaxPacketBytes, Report.Num() - Offset));
                Plain->ClientChunk(Chunk);
            }
            const bool bArrived = Session.TickUntil([&] { return PlainReceiver->Received >= Target; }, 5000);
            Watch.Stop();
            bFailed |= !bArrived;
        });
    if (bFailed)
    {
        State.SkipWithError("a transfer did not arrive");
        return;
    }
    // Frames are counted in a run of their own, outside the timed pairs.
    {
        const FGuid Request = FGuid::NewGuid();
        Receiver->RequestId = Request;
        const int64 Before = Receiver->Completed;
        Sender->QueueReportBytes(Request, Report, true, false);
        while (Receiver->Completed == Before && Frames < 5000)
        {
            Session.Tick();
            ++Frames;
        }
        const int64 Target = PlainReceiver->Received + Report.Num();
        TArray<uint8> Chunk;
        for (int32 Offset = 0; Offset < Report.Num(); Offset += RZWorldDebugTransport::MaxPacketBytes)
        {
            Chunk.Reset();
            Chunk.Append(Report.GetData() + Offset, FMath::Min(RZWorldDebugTransport::MaxPacketBytes, Report.Num() - Offset));
            Plain->ClientChunk(Chunk);
        }
        while (PlainReceiver->Received < Target && ReferenceFrames < 5000)
        {
            Session.Tick();
            ++ReferenceFrames;
        }
    }
    State.counters["packets"] = static_cast<double>(Packets) / static_cast<double>(State.iterations());
    State.counters["frames"] = static_cast<double>(Frames);
    State.counters["ref_frames"] = static_cast<double>(ReferenceFrames);
}
BENCHMARK(BM_ReportTransfer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
