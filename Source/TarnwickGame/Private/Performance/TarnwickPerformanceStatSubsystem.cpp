/*
 * Keeps the latest frame timings and network rates ready, so that a single number can be read at
 * any time without measuring. The subsystem registers a cache object with the engine as a
 * performance data consumer. For each frame it is given, the cache copies the timings, reads the
 * server's frame rate from the game state and turns the connection's running counters into rates.
 * GetCachedStat returns what the last processed frame left behind. The cache exists only between
 * Initialize and Deinitialize, and a read outside that span gives 0.
 */
#include "Performance/TarnwickPerformanceStatSubsystem.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "Game/TarnwickGameState.h"
#include "GameFramework/PlayerController.h"
#include "Net/NetConnectionTypes.h"
#include "Net/NetPacketConnection.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickPerformanceStatSubsystem)
    .Function("GetCachedStat", &ThisClass::GetCachedStat, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Stat"});

// Subtracts two snapshots of running counters taken Seconds apart, so Earlier must be the older
// one and both must come from the same connection.
FTarnwickConnectionRates FTarnwickConnectionRates::Between(const FNetConnectionStats& Earlier, const FNetConnectionStats& Later, double Seconds)
{
    FTarnwickConnectionRates Rates;
    // The rates below divide by Seconds, so a span without length returns the default values
    // instead.
    if (Seconds <= 0.0) return Rates;
    const double Received = static_cast<double>(Later.PacketsReceived - Earlier.PacketsReceived);
    const double Dropped = static_cast<double>(Later.PacketsDropped - Earlier.PacketsDropped);
    const double Sent = static_cast<double>(Later.PacketsSent - Earlier.PacketsSent);
    const double Lost = static_cast<double>(Later.PacketsLost - Earlier.PacketsLost);
    const double BytesIn = static_cast<double>(Later.BytesReceived - Earlier.BytesReceived);
    const double BytesOut = static_cast<double>(Later.BytesSent - Earlier.BytesSent);
    // Dropped packets are counted apart from received ones, so the share is taken of their sum: 95
    // received and 5 dropped give 5 percent. No traffic gives 0.
    Rates.PacketLossIncoming = Received + Dropped > 0.0 ? static_cast<float>(100.0 * Dropped / (Received + Dropped)) : 0.0f;
    // Lost is capped at Sent to keep the result within 100: 2 sent and 3 lost give 100, not 150.
    Rates.PacketLossOutgoing = Sent > 0.0 ? static_cast<float>(100.0 * FMath::Min(Lost, Sent) / Sent) : 0.0f;
    Rates.PacketRateIncoming = static_cast<float>(Received / Seconds);
    Rates.PacketRateOutgoing = static_cast<float>(Sent / Seconds);
    // Bytes a second over packets a second: bytes a packet, 0 without packets.
    Rates.PacketSizeIncoming = Rates.PacketRateIncoming == 0.0f ? 0.0f : static_cast<float>((BytesIn / Seconds) / Rates.PacketRateIncoming);
    // For example, 6000 bytes in 50 packets over 2 seconds are 3000 bytes a second over 25 packets
    // a second, so 120 bytes a packet.
    Rates.PacketSizeOutgoing = Rates.PacketRateOutgoing == 0.0f ? 0.0f : static_cast<float>((BytesOut / Seconds) / Rates.PacketRateOutgoing);
    return Rates;
}

// The start of the span being measured. The connection is held weakly, so the sample does not keep
// a closed one alive.
struct FTarnwickPerformanceStatCache::FRateSample
{
    TWeakObjectPtr<UNetConnection> Connection;
    FNetConnectionStats AtStart;
    double Seconds = 0.0;
};

void FTarnwickPerformanceStatCache::ProcessFrame(const FFrameData& FrameData)
{
    CachedData = FrameData;
    // Cleared before the early returns, so a frame without a world or without this game state
    // reports 0 and not the previous value.
    CachedServerFPS = 0.0f;
    CachedPingMS = 0.0f;
    const UGameInstance* GameInstance = MySubsystem ? MySubsystem->GetGameInstance() : nullptr;
    UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
    if (!World)
    {
        CachedRates = FTarnwickConnectionRates();
        return;
    }
    if (const ATarnwickGameState* GameState = Cast<ATarnwickGameState>(World->GetGameState())) CachedServerFPS = GameState->GetServerFPS();
    const APlayerController* Controller = World->GetFirstPlayerController();
    UNetConnection* Connection = Controller ? Controller->GetNetConnection() : nullptr;
    const FNetPacketConnection* Packets = Connection ? Connection->GetPacketConnection() : nullptr;
    if (!Packets)
    {
        CachedRates = FTarnwickConnectionRates();
        // Dropping the sample makes the next connection start with its own baseline.
        RateSample.reset();
        return;
    }
    // The connection keeps counters: its rates are measured over spans of about a second and shown
    // until the next span is done.
    if (!RateSample || RateSample->Connection.Get() != Connection)
    {
        // The first frame on a connection only takes the baseline. Counters of two different
        // connections cannot be subtracted, so a change of connection also starts over, and the
        // rates read 0 until the first span is done.
        RateSample = MakeShared<FRateSample>();
        RateSample->Connection = Connection;
        RateSample->AtStart = Packets->GetStats();
        CachedRates = FTarnwickConnectionRates();
        return;
    }
    RateSample->Seconds += FrameData.TrueDeltaSeconds;
    if (RateSample->Seconds < RateSpanSeconds) return;
    // Divides by the time really summed up, which can run past RateSpanSeconds by part of a frame.
    CachedRates = FTarnwickConnectionRates::Between(RateSample->AtStart, Packets->GetStats(), RateSample->Seconds);
    // The end of this span is the start of the next one.
    RateSample->AtStart = Packets->GetStats();
    RateSample->Seconds = 0.0;
}

double FTarnwickPerformanceStatCache::GetCachedStat(ETarnwickDisplayablePerformanceStat Stat) const
{
    switch (Stat)
    {
    // Before the first frame the delta is 0 and so is the result. A delta of 0.02 seconds gives
    // 50.
    case ETarnwickDisplayablePerformanceStat::ClientFPS: return CachedData.TrueDeltaSeconds == 0.0 ? 0.0 : 1.0 / CachedData.TrueDeltaSeconds;
    case ETarnwickDisplayablePerformanceStat::ServerFPS: return CachedServerFPS;
    case ETarnwickDisplayablePerformanceStat::IdleTime: return CachedData.IdleSeconds;
    case ETarnwickDisplayablePerformanceStat::FrameTime: return CachedData.TrueDeltaSeconds;
    case ETarnwickDisplayablePerformanceStat::FrameTime_GameThread: return CachedData.GameThreadTimeSeconds;
    case ETarnwickDisplayablePerformanceStat::FrameTime_RenderThread: return CachedData.RenderThreadTimeSeconds;
    case ETarnwickDisplayablePerformanceStat::FrameTime_RHIThread: return CachedData.RHIThreadTimeSeconds;
    case ETarnwickDisplayablePerformanceStat::FrameTime_GPU: return CachedData.GPUTimeSeconds;
    case ETarnwickDisplayablePerformanceStat::Ping: return CachedPingMS;
    case ETarnwickDisplayablePerformanceStat::PacketLoss_Incoming: return CachedRates.PacketLossIncoming;
    case ETarnwickDisplayablePerformanceStat::PacketLoss_Outgoing: return CachedRates.PacketLossOutgoing;
    case ETarnwickDisplayablePerformanceStat::PacketRate_Incoming: return CachedRates.PacketRateIncoming;
    case ETarnwickDisplayablePerformanceStat::PacketRate_Outgoing: return CachedRates.PacketRateOutgoing;
    case ETarnwickDisplayablePerformanceStat::PacketSize_Incoming: return CachedRates.PacketSizeIncoming;
    case ETarnwickDisplayablePerformanceStat::PacketSize_Outgoing: return CachedRates.PacketSizeOutgoing;
    default: return 0.0;
    }
}

void UTarnwickPerformanceStatSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    Tracker = MakeShared<FTarnwickPerformanceStatCache>(this);
    if (GEngine) GEngine->AddPerformanceDataConsumer(Tracker);
}

void UTarnwickPerformanceStatSubsystem::Deinitialize()
{
    // The engine was given this same shared pointer, so it has to be unregistered while Tracker
    // still holds it; resetting the member first would leave nothing to remove by.
    if (GEngine) GEngine->RemovePerformanceDataConsumer(Tracker);
    Tracker.reset();
    Super::Deinitialize();
}

double UTarnwickPerformanceStatSubsystem::GetCachedStat(ETarnwickDisplayablePerformanceStat Stat) const
{
    return Tracker ? Tracker->GetCachedStat(Stat) : 0.0;
}
