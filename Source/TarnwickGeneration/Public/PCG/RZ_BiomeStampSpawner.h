#pragma once

#include "CoreMinimal.h"
#include "Delegates/MulticastDelegate.h"
#include "Math/RandomStream.h"
#include "PCGAsyncLoadingContext.h"
#include "PCGContext.h"
#include "PCGPoint.h"
#include "PCGSettings.h"
#include "UObject/SoftObjectPath.h"

class UPCGMetadata;

// One validated microbiome row of the "MicrobiomeData" input.
struct FRZ_BiomeStampRow
{
    FSoftObjectPath VoxelMetadata;
    int32 Amount = 0;
    bool UseTargetWorldHeight = false;
    float TargetWorldHeight = 0.0f;
    bool UseTargetDistanceFromStart = false;
    float TargetDistanceFromStart = 0.0f;
    float Spread = 0.0f;
    float SizeXMin = 0.0f;
    float SizeXMax = 0.0f;
    float SizeYMin = 0.0f;
    float SizeYMax = 0.0f;
    float NoiseAmplitude = 0.0f;
    float NoiseFeatureScale = 0.0f;
};

// Places the microbiomes of "MicrobiomeData" (one row each, Amount stamps wanted) on points taken from
// the "OriginPoints" pool, preferring points near a target height and a target distance from the
// "StartLocation"; one "OutputPoints" point per stamp with its metadata asset, size and noise values.
class URZ_BiomeStampSpawner : public UPCGSettings
{
    DECLARE_CLASS(URZ_BiomeStampSpawner, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// The spawner's execution context: the engine's loading state beside the plain context; the node
// keeps nothing in it.
struct FRZ_BiomeStampSpawnerContext : public FPCGContext, public IPCGAsyncLoadingContext
{
};

class FRZ_BiomeStampSpawnerElement : public IPCGElement
{
public:
    TUniquePtr<FPCGContext> CreateContext() const override { return MakeUnique<FRZ_BiomeStampSpawnerContext>(); }
    // The chosen points, best first; they leave the pool (a ranked choice leaves the pool sorted).
    static TArray<FPCGPoint> SelectPoints(const FRZ_BiomeStampRow& Row, const FVector2D& StartLocation, TArray<FPCGPoint>& Pool, int32 Amount);
    // The ordering of the ranked choice: true when A scores higher (worse) than B.
    static bool CompareStampCandidates(const FPCGPoint& A, const FPCGPoint& B, const FRZ_BiomeStampRow& Row, float TargetHeight,
                                       const FVector2D& StartLocation);
    // A candidate's score: its height distance from the target plus its distance-band score.
    static float ScoreCandidate(const FPCGPoint& Point, const FRZ_BiomeStampRow& Row, float TargetHeight, const FVector2D& StartLocation);
    // A stamp size in [ceil(Min), floor(Max)], or Min when that range holds no whole number.
    static float DrawSize(const FRandomStream& Stream, float Min, float Max);

protected:
    bool ExecuteInternal(FPCGContext* Context) const override;
};

// Events for the world debugger's generation preview; broadcast only while NumListeners > 0.
namespace BiomeStampSpawnerDebugEvents
{
extern int32 NumListeners;
TMulticastDelegate<void(const FPCGContext*)>& OnBegin();
TMulticastDelegate<void(const FPCGContext*, int32 BiomeIndex, const FRZ_BiomeStampRow& Row, int32 Amount)>& OnOriginPoint();
TMulticastDelegate<void(const FPCGContext*, int32 BiomeIndex, int32 PointsInPool)>& OnStampCandidate();
TMulticastDelegate<void(const FPCGContext*, int32 BiomeIndex, int32 PointsChosen)>& OnStampBuilt();
TMulticastDelegate<void(const FPCGContext*)>& OnEnd();
}

// Typed reads of one column of a microbiome attribute set (numbers convert among themselves); false,
// with an error naming the column and row, when the column is missing, of another type or the row is
// past its end.
bool ReadMicrobiomeDataAttribute(const FPCGContext* Context, const UPCGMetadata& Metadata, FName Column, int64 Row, int32& Out);
bool ReadMicrobiomeDataAttribute(const FPCGContext* Context, const UPCGMetadata& Metadata, FName Column, int64 Row, float& Out);
bool ReadMicrobiomeDataAttribute(const FPCGContext* Context, const UPCGMetadata& Metadata, FName Column, int64 Row, bool& Out);
bool ReadMicrobiomeDataAttribute(const FPCGContext* Context, const UPCGMetadata& Metadata, FName Column, int64 Row, FString& Out);
