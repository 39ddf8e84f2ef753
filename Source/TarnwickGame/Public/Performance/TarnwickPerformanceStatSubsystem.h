#pragma once

#include "ChartingPerformance.h"
#include "CoreMinimal.h"
#include "Performance/TarnwickPerformanceSettings.h"
#include "Subsystems/GameInstanceSubsystem.h"

class UTarnwickPerformanceStatSubsystem;
struct FNetConnectionStats;

// The figures of a network connection the overlay shows, from its counters over a span of time.
struct FTarnwickConnectionRates
{
    // Percent of the packets in the span that were lost on the way in and on the way out.
    float PacketLossIncoming = 0.0f;
    float PacketLossOutgoing = 0.0f;
    float PacketRateIncoming = 0.0f;
    float PacketRateOutgoing = 0.0f;
    // Bytes per packet (0 without packets).
    float PacketSizeIncoming = 0.0f;
    float PacketSizeOutgoing = 0.0f;

    static FTarnwickConnectionRates Between(const FNetConnectionStats& Earlier, const FNetConnectionStats& Later, double Seconds);
};

// Each frame's timing as the engine hands it, with the network figures of the game instance's player,
// kept for the overlay until the next frame.
class FTarnwickPerformanceStatCache : public IPerformanceDataConsumer
{
public:
    explicit FTarnwickPerformanceStatCache(UTarnwickPerformanceStatSubsystem* InSubsystem) : MySubsystem(InSubsystem) {}

    void StartCharting() override {}
    void ProcessFrame(const FFrameData& FrameData) override;
    void StopCharting() override {}

    double GetCachedStat(ETarnwickDisplayablePerformanceStat Stat) const;

    // The span over which a connection's rates are measured.
    static constexpr double RateSpanSeconds = 1.0;

private:
    FFrameData CachedData;
    UTarnwickPerformanceStatSubsystem* MySubsystem = nullptr;
    float CachedServerFPS = 0.0f;
    float CachedPingMS = 0.0f;
    FTarnwickConnectionRates CachedRates;
    // The connection's counters at the start of the span being measured, and the span's time so far.
    struct FRateSample;
    TSharedPtr<FRateSample> RateSample;
};

// The performance statistics of a game instance, cached once a frame: frame times, the server's
// frame rate and the player's connection.
class UTarnwickPerformanceStatSubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(UTarnwickPerformanceStatSubsystem, UGameInstanceSubsystem)

public:
    UTarnwickPerformanceStatSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // The statistic of the last frame (seconds for times); 0 for Count, and for everything before
    // the first frame.
    double GetCachedStat(ETarnwickDisplayablePerformanceStat Stat) const;
    const TSharedPtr<FTarnwickPerformanceStatCache>& GetTracker() const { return Tracker; }

private:
    TSharedPtr<FTarnwickPerformanceStatCache> Tracker;
};
