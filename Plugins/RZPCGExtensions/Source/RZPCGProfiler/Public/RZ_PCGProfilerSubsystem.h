#pragma once

#include "CoreMinimal.h"
#include "Logging/LogMacros.h"
#include "Math/IntVector.h"
#include "Misc/DateTime.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"

class UPCGComponent;

DECLARE_LOG_CATEGORY_EXTERN(LogRZPCGProfiler, Log, All);

// A generation that started and has not ended.
struct FRZ_PCGInFlightGeneration
{
    uint64 StartFrame = 0;
    double StartSeconds = 0.0;
    FDateTime StartUtc;
    // Taken when the component was hooked, not from its start event.
    bool bStartApprox = false;
    uint32 StartMemMB = 0;
};

// One ended generation.
struct FRZ_PCGGenerationRecord
{
    FString Graph;
    FString Owner;
    FString Level;
    uint32 GridSize = 0;
    bool bHasGridCoord = false;
    FIntVector GridCoord = FIntVector(0, 0, 0);
    bool bPartition = false;
    bool bCancelled = false;
    bool bStartApprox = false;
    uint64 StartFrame = 0;
    uint64 EndFrame = 0;
    double StartSeconds = 0.0;
    double EndSeconds = 0.0;
    FDateTime StartUtc;
    FDateTime EndUtc;
    bool bHasFingerprint = false;
    uint32 ResourceCrc = 0;
    int32 Instances = 0;
    int32 Actors = 0;
    uint32 StartMemMB = 0;
    uint32 EndMemMB = 0;
};

// Per-graph totals, built on demand.
struct FRZ_PCGGraphGenerationStats
{
    FString Graph;
    int32 Partitions = 0;
    double PartitionWall = 0.0;
    double PartitionMax = 0.0;
    uint64 PartitionFrames = 0;
    int32 Originals = 0;
    double OriginalWall = 0.0;
    double OriginalMax = 0.0;
    int32 Cancelled = 0;
    int32 ApproximateStarts = 0;
};

// Times every generation of every generation component of a game world: scans for components, binds to
// their start, generated and cancelled events and keeps one record per ended generation. Exists only
// when "tw.PCGProfiler.Enabled" was not 0 when the world made its subsystems. Game thread only.
class URZ_PCGProfilerSubsystem : public UTickableWorldSubsystem
{
    DECLARE_CLASS(URZ_PCGProfilerSubsystem, UTickableWorldSubsystem)

public:
    bool ShouldCreateSubsystem(UObject* Outer) const override;
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override;
    void Deinitialize() override;

    // Null (with a warning) for a null world or one without a profiler.
    static URZ_PCGProfilerSubsystem* FindProfiler(UWorld* World);

    void DiscoverComponents();
    void HookComponent(UPCGComponent* Component);
    void UnhookAll();
    void OnGenerationStarted(UPCGComponent* Component);
    void OnGenerationFinished(UPCGComponent* Component, bool bCancelled);

    void Dump(const FString& Reason) const;
    void Reset();
    // Largest total wall time first.
    TArray<FRZ_PCGGraphGenerationStats> BuildGraphStats() const;

    // The rows and summary files; false (paths untouched) with no records, or when the directory is
    // refused or a write fails.
    bool WriteCsv(FString& OutRowsPath, FString& OutSummaryPath) const;
    // "tw.PCGProfiler.CsvDirectory" when set, else <saved>/Profiling/PCG.
    static FString GetCsvDirectory();
    // The full directory the files go to; empty (with a warning) when the configured one is not inside
    // the saved-data folder.
    static FString ResolveCsvDirectory();

    const TArray<FRZ_PCGGenerationRecord>& GetRecords() const { return Records; }
    int32 GetNumInFlight() const { return InFlight.Num(); }
    int32 GetNumHooked() const { return HookedComponents.Num(); }
    uint32 GetPeakUsedMB() const { return PeakUsedMB; }

    // The clocks: seconds of the high-resolution clock, UTC now, local now. Tests drive them.
    struct FClocks
    {
        TFunction<double()> Seconds;
        TFunction<FDateTime()> UtcNow;
        TFunction<FDateTime()> LocalNow;
    };
    void SetClocks(FClocks InClocks) { Clocks = MoveTemp(InClocks); }

    // The text of the two CSV files and of a fingerprint dump (exactly what is written).
    FString BuildRowsText() const;
    FString BuildSummaryText() const;
    static FString GridSizeText(uint32 GridSize);
    // "<Level>_<Owner>_<end time>.txt", or "<Level>_<Graph>_<grid>_<x>_<y>_<z>_<end time>.txt" for a partition
    // cell (its owner's name changes between runs), without the characters file names cannot hold.
    static FString FingerprintDumpFileName(const FRZ_PCGGenerationRecord& Record);

private:
    double NowSeconds() const;
    FDateTime NowUtc() const;
    FDateTime NowLocal() const;
    uint64 FrameNow() const;
    void WriteFingerprintDump(const FRZ_PCGGenerationRecord& Record, const struct FRZ_PCGResourceFingerprint& Fingerprint,
                              const TArray<FString>& Lines) const;

    TSet<TWeakObjectPtr<UPCGComponent>> HookedComponents;
    TMap<TWeakObjectPtr<UPCGComponent>, FRZ_PCGInFlightGeneration> InFlight;
    TArray<FRZ_PCGGenerationRecord> Records;
    float DiscoveryCountdown = 0.0f;
    int32 GenerationsCompletedThisTick = 0;
    double WallMsCompletedThisTick = 0.0;
    uint32 PeakUsedMB = 0;
    FClocks Clocks;
};
