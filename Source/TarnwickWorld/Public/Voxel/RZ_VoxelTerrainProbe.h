#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VoxelAssets.h"
#include "VoxelStamp.h"
#include "VoxelTerrain.h"

class UWorld;

// One probe of the terrain: a square of samples around a centre on one height layer.
struct FRZ_VoxelProbeRequest
{
    FString Label;
    FVector Center = FVector::ZeroVector;
    // Where the centre came from ("cvar", "camera", "explicit", a start-location source).
    FString CenterSource;
    FVoxelStackHeightLayer Layer;
    FString LayerName;
    // Centimetres, before their floors (100 and 10) are applied.
    float HalfExtent = 0.0f;
    float Spacing = 0.0f;
    double StartTime = 0.0;
    TArray<TWeakObjectPtr<UVoxelMetadata>> Metadata;
};

// What a probe's samples come to.
struct FRZ_VoxelProbeFingerprint
{
    int32 NumSamples = 0;
    uint32 HeightCrc = 0;
    double MinHeight = 0.0;
    double MaxHeight = 0.0;
    double MeanHeight = 0.0;
    // ", surface CRC ..." and one ", <metadata> CRC ..." per metadata; empty without metadata.
    FString MetadataSuffix;
};

// A registered voxel stamp as the tie report sees it.
struct FRZ_VoxelStampRecord
{
    FVoxelStampSortKey Key;
    FBox Bounds;
    FString TypeName;
    // "<owner>/<component>", with "#<instance>" for an instanced stamp.
    FString Label;
};

// Two tied stamps whose bounds overlap.
struct FRZ_VoxelStampOverlap
{
    int32 First = INDEX_NONE;
    int32 Second = INDEX_NONE;
    FVector Location = FVector::ZeroVector;
};

// Stamps sorted by their whole key, the runs of tied stamps among them and the overlapping pairs
// inside those runs (sorted by location).
struct FRZ_VoxelStampTieReport
{
    TArray<FRZ_VoxelStampRecord> Stamps;
    // Index ranges into Stamps: first index and count.
    TArray<TPair<int32, int32>> Groups;
    TArray<FRZ_VoxelStampOverlap> Overlaps;
    int32 NumTiedStamps = 0;
};

// Generation diagnostics: fingerprints of the voxel terrain so that two runs, or two machines, can
// be compared from their logs. Everything is steered by the "tw.Voxel.TerrainProbe." and
// "tw.Voxel.StampTies." console variables and logs to LogTarnwick.
class URZ_VoxelTerrainProbe : public UObject
{
    DECLARE_CLASS(URZ_VoxelTerrainProbe, UObject)

public:
    URZ_VoxelTerrainProbe() = default;

    // The stamp tie report, then (when enabled) the probe around the start location.
    static void Run(UWorld* World, const FString& Label);
    // The label of the console command: its arguments joined by single spaces, or "console".
    static FString MakeCommandLabel(const TArray<FString>& Args);

    // Starts the asynchronous query of one probe; it reports on the game thread.
    static void Probe(UWorld* World, FRZ_VoxelProbeRequest Request);
    // Height CRC, extremes, mean and the metadata suffix of a probe's results.
    static FRZ_VoxelProbeFingerprint Fingerprint(const FVoxelQueryResults& Results,
                                                 TArrayView<const UVoxelMetadata* const> Metadata);
    // The CRC of the heights alone, each as height x 10 rounded half up.
    static uint32 HeightCrc(TArrayView<const FVoxelQueryResult> Results);
    // Writes the samples when DumpDirectory asks for it; answers the file written (empty when none).
    static FString WriteDump(const FRZ_VoxelProbeRequest& Request, TArrayView<const FVoxelQueryResult> Results);
    // Logs the fingerprint of a finished probe and writes its dump.
    static void CompleteProbe(const FRZ_VoxelProbeRequest& Request, const FVoxelQueryResults& Results);

    // Every registered stamp of the world with its sort key, bounds, type and label.
    static TArray<FRZ_VoxelStampRecord> CollectStamps(const UWorld* World);
    static FRZ_VoxelStampTieReport BuildTieReport(TArray<FRZ_VoxelStampRecord> Stamps, bool bIgnoreHash);
    // The stamp tie report of "tw.Voxel.StampTies.Mode" (nothing when it is 0).
    static void RunStampTieReport(UWorld* World, const FString& Label);
};
