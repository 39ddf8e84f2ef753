/*
 * Assigns origin points to biomes and outputs one point per placed stamp, with its asset path,
 * size and noise values as attributes. ExecuteInternal gathers the origins into one pool, reads
 * and filters the biome rows, shuffles the pool and then serves the rows in order. SelectPoints
 * removes what it picks from the pool, so earlier rows choose first and an origin is used at most
 * once. Picks follow the world seed, while the shuffle and the sizes follow the context's seed.
 * Optional debug delegates are broadcast along the way.
 */
#include "PCG/RZ_BiomeStampSpawner.h"

#include "Internationalization/Text.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "Misc/Crc.h"
#include "PCGData.h"
#include "RZ_WorldSeedSubsystem.h"
#include "Templates/TypeHash.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
// The pin declarations and the lookups in ExecuteInternal and ReadStartLocation share these names,
// so both sides change together.
const FName OriginPointsPin(TEXT("OriginPoints"));
const FName MicrobiomeDataPin(TEXT("MicrobiomeData"));
const FName StartLocationPin(TEXT("StartLocation"));
const FName OutputPointsPin(TEXT("OutputPoints"));

#define RZ_STAMP_TEXT(Key, Text) NSLOCTEXT("RZ_BiomeStampSpawner", Key, Text)
const FText StampMissingInputText = RZ_STAMP_TEXT("MissingInput", "OriginPoints and MicrobiomeData are required.");
const FText StampInvalidOriginsText = RZ_STAMP_TEXT("InvalidOrigins", "OriginPoints must contain non-null point data.");
const FText StampInvalidOriginTransformText = RZ_STAMP_TEXT("InvalidOriginTransform", "OriginPoints contains an invalid transform.");
const FText StampEmptyOriginsText = RZ_STAMP_TEXT("EmptyOrigins", "OriginPoints contains no points to place biomes on.");
const FText StampInvalidBiomeDataText = RZ_STAMP_TEXT("InvalidBiomeData", "MicrobiomeData must contain non-null parameter data with metadata.");
const FText StampBiomeDataReadFailedText = RZ_STAMP_TEXT("BiomeDataReadFailed", "Unable to prepare MicrobiomeData for reading.");
const FText StampInvalidBiomeAttributeText = RZ_STAMP_TEXT(
    "InvalidBiomeAttribute", "Unable to read MicrobiomeData attribute '{0}' at row {1}. Check that it exists and has the expected type.");
const FText StampInvalidBiomePathText = RZ_STAMP_TEXT("InvalidBiomePath", "Skipping MicrobiomeData row {0}: VoxelMetadata must be a non-empty asset path.");
const FText StampInvalidBiomeValuesText =
    RZ_STAMP_TEXT("InvalidBiomeValues", "Skipping MicrobiomeData row {0}: use a non-negative Amount, height in [0, 1], non-negative distance/spread, "
                                        "positive ordered size ranges, positive noise feature scale, and finite values.");
const FText StampEmptyBiomesText = RZ_STAMP_TEXT("EmptyBiomes", "MicrobiomeData contains no valid biomes with a positive Amount.");
const FText StampOutputAttributesFailedText = RZ_STAMP_TEXT("OutputAttributesFailed", "Unable to create biome output attributes.");
const FText StampMissingStartLocationText = RZ_STAMP_TEXT("MissingStartLocation", "Provide exactly one StartLocation parameter dataset.");
const FText StampInvalidStartLocationDataText =
    RZ_STAMP_TEXT("InvalidStartLocationData", "StartLocation must contain parameter data with exactly one metadata row.");
const FText StampStartLocationReadFailedText = RZ_STAMP_TEXT("StartLocationReadFailed", "Unable to prepare StartLocation for reading.");
const FText StampInvalidStartLocationAttributeText = RZ_STAMP_TEXT("InvalidStartLocationAttribute", "Unable to read the required StartLocation attribute.");
const FText StampNotEnoughSuitablePointsText = RZ_STAMP_TEXT("NotEnoughSuitablePoints", "Not enough suitable points were found for biome {0}.");
#undef RZ_STAMP_TEXT

bool StampLogShows(ELogVerbosity::Type Verbosity)
{
    // Asked before any text is converted or formatted, so suppressed messages cost almost nothing.
    return !LogPCG.IsSuppressed(Verbosity);
}

void StampReport(const FPCGContext* Context, ELogVerbosity::Type Verbosity, const FText& Text)
{
    if (StampLogShows(Verbosity)) PCGLog::LogMessage(Context, Verbosity, Text.ToString());
}

// A message with arguments, built only when the log shows it.
template <typename... ArgTypes>
void StampReportFormatted(const FPCGContext* Context, ELogVerbosity::Type Verbosity, const FText& Text, ArgTypes&&... Args)
{
    if (StampLogShows(Verbosity)) PCGLog::LogMessage(Context, Verbosity, FText::Format(Text, std::forward<ArgTypes>(Args)...).ToString());
}

bool IsFinite(float Value)
{
    return std::isfinite(Value);
}

// Accepts a transform whose location, scale and rotation are finite and whose quaternion is close
// to unit length. The tolerance applies to the squared length: 1.005 passes, 1.02 fails.
bool IsValidOriginTransform(const FTransform& Transform)
{
    const FVector Location = Transform.GetLocation();
    const FVector Scale = Transform.GetScale3D();
    const FQuat Rotation = Transform.GetRotation();
    for (const double Value : {Location.X, Location.Y, Location.Z, Scale.X, Scale.Y, Scale.Z, Rotation.X, Rotation.Y, Rotation.Z, Rotation.W})
    {
        if (!std::isfinite(Value)) return false;
    }
    const double SizeSquared = Rotation.X * Rotation.X + Rotation.Y * Rotation.Y + Rotation.Z * Rotation.Z + Rotation.W * Rotation.W;
    return FMath::Abs(1.0 - SizeSquared) <= 0.01;
}

void ReportReadFailure(const FPCGContext* Context, FName Column, int64 Row)
{
    StampReportFormatted(Context, ELogVerbosity::Error, StampInvalidBiomeAttributeText, FText::FromName(Column), Row);
}

// Reads a numeric cell as T and reports the column and row on failure. Out is written only on
// success. Non-finite floats pass through here, and ValidateRow rejects them where the row uses
// them.
template <typename T>
bool ReadNumberAs(const FPCGContext* Context, const UPCGMetadata& Metadata, FName Column, int64 Row, T& Out)
{
    const TOptional<double> Read = Row >= 0 && Row < Metadata.GetNumEntries() ? RZPCGAttributes::ReadNumber(Metadata, Column, Row) : TOptional<double>();
    if (!Read)
    {
        ReportReadFailure(Context, Column, Row);
        return false;
    }
    const double Value = *Read;
    if constexpr (std::is_same_v<T, int32>)
    {
        // Converting a double outside the int32 range is undefined behaviour, so the range is
        // checked before the cast. Fractions are cut towards zero: 2.7 is read as 2.
        if (!std::isfinite(Value) || Value < -2147483648.0 || Value > 2147483647.0)
        {
            ReportReadFailure(Context, Column, Row);
            return false;
        }
    }
    Out = static_cast<T>(Value);
    return true;
}

// The row filter; false (with the message) for a row that is skipped.
bool ValidateRow(const FPCGContext* Context, const FRZ_BiomeStampRow& Row, int64 Index)
{
    // Both ends must be finite and positive, and Min may equal Max for a fixed size.
    auto SizeRangeValid = [](float Min, float Max) { return IsFinite(Min) && IsFinite(Max) && 0.0f < Min && Min <= Max; };
    // The height and distance targets are checked only when their switch is on, so a row may hold
    // unusable values in fields it does not use. The sizes and noise values are checked for every
    // row that gets here.
    const bool bValid = Row.Amount >= 0 &&
                        (!Row.UseTargetWorldHeight || (IsFinite(Row.TargetWorldHeight) && Row.TargetWorldHeight >= 0.0f && Row.TargetWorldHeight <= 1.0f)) &&
                        (!Row.UseTargetDistanceFromStart ||
                         (IsFinite(Row.TargetDistanceFromStart) && Row.TargetDistanceFromStart >= 0.0f && IsFinite(Row.Spread) && Row.Spread >= 0.0f)) &&
                        SizeRangeValid(Row.SizeXMin, Row.SizeXMax) && SizeRangeValid(Row.SizeYMin, Row.SizeYMax) && IsFinite(Row.NoiseAmplitude) &&
                        IsFinite(Row.NoiseFeatureScale) && Row.NoiseFeatureScale > 0.0f;
    if (!bValid)
    {
        StampReportFormatted(Context, ELogVerbosity::Error, StampInvalidBiomeValuesText, Index);
    }
    return bValid;
}

// Separates a table that cannot be read, which ends the whole execution, from a single bad row,
// which is reported and skipped while reading goes on.
enum class EReadRows
{
    Done,
    Failed,
};

// Appends the valid rows of one attribute set; Failed ends the execution.
EReadRows ReadRows(const FPCGContext* Context, const UPCGMetadata& Metadata, TArray<FRZ_BiomeStampRow>& Rows)
{
    for (int64 Index = 0; Index < Metadata.GetNumEntries(); ++Index)
    {
        FRZ_BiomeStampRow Row;
        FString Path;
        // The chain stops at the first unreadable column, so one failure gives one message. All
        // thirteen columns must be readable in each row, even those whose switch is off and even
        // when Amount is 0.
        const bool bRead = ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("VoxelMetadata")), Index, Path) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("Amount")), Index, Row.Amount) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("UseTargetWorldHeight")), Index, Row.UseTargetWorldHeight) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("TargetWorldHeight")), Index, Row.TargetWorldHeight) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("UseTargetDistanceFromStart")), Index, Row.UseTargetDistanceFromStart) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("TargetDistanceFromStart")), Index, Row.TargetDistanceFromStart) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("Spread")), Index, Row.Spread) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("SizeXMin")), Index, Row.SizeXMin) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("SizeXMax")), Index, Row.SizeXMax) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("SizeYMin")), Index, Row.SizeYMin) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("SizeYMax")), Index, Row.SizeYMax) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("NoiseAmplitude")), Index, Row.NoiseAmplitude) &&
                           ReadMicrobiomeDataAttribute(Context, Metadata, FName(TEXT("NoiseFeatureScale")), Index, Row.NoiseFeatureScale);
        if (!bRead) return EReadRows::Failed;
        // An Amount of 0 switches a biome off. Testing it before the path means that such a row is
        // dropped without an error, even if its path is empty.
        if (Row.Amount == 0) continue;
        Row.VoxelMetadata = FSoftObjectPath(Path);
        if (!Row.VoxelMetadata.IsAsset())
        {
            StampReportFormatted(Context, ELogVerbosity::Error, StampInvalidBiomePathText, Index);
            continue;
        }
        // A rejected row has already been reported by ValidateRow. Rows that pass keep their table
        // order, which later decides which biome chooses first.
        if (ValidateRow(Context, Row, Index)) Rows.Add(MoveTemp(Row));
    }
    return EReadRows::Done;
}

// The single start location, or an error message and nothing.
TOptional<FVector2D> ReadStartLocation(const FPCGContext* Context)
{
    const TArray<FPCGTaggedData> Inputs = Context->InputData.GetInputsByPin(StartLocationPin);
    // Exactly one dataset is accepted, because two would leave it open which location counts.
    if (Inputs.Num() != 1)
    {
        StampReport(Context, ELogVerbosity::Error, StampMissingStartLocationText);
        return {};
    }
    const UPCGParamData* Data = Cast<UPCGParamData>(Inputs[0].Data);
    if (!Data || !Data->ConstMetadata() || Data->ConstMetadata()->GetNumEntries() != 1)
    {
        StampReport(Context, ELogVerbosity::Error, StampInvalidStartLocationDataText);
        return {};
    }
    // The value is read from a duplicate, as with the biome rows, so the input data is left alone.
    // The row count is checked again on the copy before key 0 is read.
    const UPCGData* Copy = Data->DuplicateData();
    const UPCGMetadata* Metadata = Copy ? Copy->ConstMetadata() : nullptr;
    if (!Metadata)
    {
        StampReport(Context, ELogVerbosity::Error, StampStartLocationReadFailedText);
        return {};
    }
    const FName Name(TEXT("StartLocation"));
    TOptional<FVector2D> Location;
    if (Metadata->GetNumEntries() == 1)
    {
        // The attribute may be a 2D or a 3D vector. For a 3D one Z is dropped, since
        // ScoreCandidate measures distance in the XY plane only.
        if (const auto* Attribute = Metadata->GetConstTypedAttribute<FVector2D>(Name)) Location = Attribute->GetValueFromItemKey(0);
        if (const auto* Attribute = Metadata->GetConstTypedAttribute<FVector>(Name))
        {
            const FVector Value = Attribute->GetValueFromItemKey(0);
            Location = FVector2D(Value.X, Value.Y);
        }
    }
    if (!Location || !std::isfinite(Location->X) || !std::isfinite(Location->Y))
    {
        StampReport(Context, ELogVerbosity::Error, StampInvalidStartLocationAttributeText);
        return {};
    }
    return Location;
}

}


namespace BiomeStampSpawnerDebugEvents
{
// Gate for all the broadcasts in ExecuteInternal: a delegate bound while this is 0 is not called.
int32 NumListeners = 0;

// The events are function-local statics, built on first use, so binding from another static
// initialiser does not depend on initialisation order.
TMulticastDelegate<void(const FPCGContext*)>& OnBegin()
{
    static TMulticastDelegate<void(const FPCGContext*)> Event;
    return Event;
}
// Sent once per accepted biome row, before any placement, with the row's index, the row itself and
// its requested Amount.
TMulticastDelegate<void(const FPCGContext*, int32, const FRZ_BiomeStampRow&, int32)>& OnOriginPoint()
{
    static TMulticastDelegate<void(const FPCGContext*, int32, const FRZ_BiomeStampRow&, int32)> Event;
    return Event;
}
// Sent before a biome selects its points, with the biome's index and the number of origins still
// in the pool.
TMulticastDelegate<void(const FPCGContext*, int32, int32)>& OnStampCandidate()
{
    static TMulticastDelegate<void(const FPCGContext*, int32, int32)> Event;
    return Event;
}
// Sent after the selection, with the biome's index and the number of points it received.
TMulticastDelegate<void(const FPCGContext*, int32, int32)>& OnStampBuilt()
{
    static TMulticastDelegate<void(const FPCGContext*, int32, int32)> Event;
    return Event;
}
TMulticastDelegate<void(const FPCGContext*)>& OnEnd()
{
    static TMulticastDelegate<void(const FPCGContext*)> Event;
    return Event;
}
}

bool ReadMicrobiomeDataAttribute(const FPCGContext* Context, const UPCGMetadata& Metadata, FName Column, int64 Row, int32& Out)
{
    return ReadNumberAs(Context, Metadata, Column, Row, Out);
}

bool ReadMicrobiomeDataAttribute(const FPCGContext* Context, const UPCGMetadata& Metadata, FName Column, int64 Row, float& Out)
{
    return ReadNumberAs(Context, Metadata, Column, Row, Out);
}

bool ReadMicrobiomeDataAttribute(const FPCGContext* Context, const UPCGMetadata& Metadata, FName Column, int64 Row, bool& Out)
{
    // Booleans go through the numeric reader, so any non-zero number counts as true.
    double Value = 0.0;
    if (!ReadNumberAs(Context, Metadata, Column, Row, Value)) return false;
    Out = Value != 0.0;
    return true;
}

bool ReadMicrobiomeDataAttribute(const FPCGContext* Context, const UPCGMetadata& Metadata, FName Column, int64 Row, FString& Out)
{
    // The row range is checked first; a row out of range and an unreadable attribute end in the
    // same error message.
    if (Row >= 0 && Row < Metadata.GetNumEntries())
    {
        if (TOptional<FString> Read = RZPCGAttributes::ReadString(Metadata, Column, Row))
        {
            Out = MoveTemp(*Read);
            return true;
        }
    }
    ReportReadFailure(Context, Column, Row);
    return false;
}

// Rates how badly a point fits a row: lower is better. The height and distance errors are added
// without weights, so both count in world units. A target that is switched off contributes 0.
float FRZ_BiomeStampSpawnerElement::ScoreCandidate(const FPCGPoint& Point, const FRZ_BiomeStampRow& Row, float TargetHeight, const FVector2D& StartLocation)
{
    const FVector Location = Point.Transform.GetLocation();
    const float HeightScore = Row.UseTargetWorldHeight ? static_cast<float>(FMath::Abs(Location.Z - TargetHeight)) : 0.0f;
    float DistanceScore = 0.0f;
    if (Row.UseTargetDistanceFromStart)
    {
        const double DX = StartLocation.X - Location.X;
        const double DY = StartLocation.Y - Location.Y;
        const double Off = FMath::Abs(std::sqrt(DX * DX + DY * DY) - static_cast<double>(Row.TargetDistanceFromStart));
        // Inside the spread all points count as equally good and get a random score in (-1, 0],
        // which beats any distance score from outside. With a target of 1000 and a spread of 100,
        // a point at 1050 is inside the band, while one at 1300 scores 300. With a spread of 0 the
        // plain distance error is used.
        if (Off >= Row.Spread)
        {
            DistanceScore = static_cast<float>(Off);
        }
        else
        {
            static_assert(sizeof(FVector) == 24, "the band hash reads the three doubles of a location");
            // The random score comes from the location and the world seed, not from a running
            // stream. The same point therefore scores the same whenever it is asked, which keeps
            // comparisons consistent during a sort.
            const uint32 Hash = HashCombineFast(FCrc::MemCrc32(&Location, 24, 0), static_cast<uint32>(URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed()));
            DistanceScore = -FRandomStream(static_cast<int32>(Hash)).GetFraction();
        }
    }
    return HeightScore + DistanceScore;
}

// Orders the worse candidate first, the same order that SelectPoints produces from its stored
// scores, so the best points end up last.
bool FRZ_BiomeStampSpawnerElement::CompareStampCandidates(const FPCGPoint& A, const FPCGPoint& B, const FRZ_BiomeStampRow& Row, float TargetHeight,
                                                          const FVector2D& StartLocation)
{
    return ScoreCandidate(A, Row, TargetHeight, StartLocation) > ScoreCandidate(B, Row, TargetHeight, StartLocation);
}

// Moves up to Amount points from Pool into the result. Pool is changed: the chosen points leave
// it, and in the scored case the rest stay sorted for this row. A zero or negative Amount, or an
// empty pool, gives an empty result and leaves Pool as it was.
TArray<FPCGPoint> FRZ_BiomeStampSpawnerElement::SelectPoints(const FRZ_BiomeStampRow& Row, const FVector2D& StartLocation, TArray<FPCGPoint>& Pool,
                                                             int32 Amount)
{
    TArray<FPCGPoint> Chosen;
    const int32 Count = FMath::Min(Amount, Pool.Num());
    if (Count <= 0) return Chosen;
    Chosen.Reserve(Count);

    if (!Row.UseTargetWorldHeight && !Row.UseTargetDistanceFromStart)
    {
        // The stream starts afresh from the world seed on each call, so the picks differ between
        // rows only through the pool's size and content.
        const FRandomStream Stream(URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed());
        for (int32 Index = 0; Index < Count; ++Index)
        {
            const int32 Pick = Stream.RandHelper(Pool.Num());
            Chosen.Add(Pool[Pick]);
            // Removing the pick at once prevents the same origin from being drawn twice; the next
            // draw uses the reduced count.
            Pool.RemoveAt(Pick);
        }
        return Chosen;
    }

    float MinZ = std::numeric_limits<float>::max();
    float MaxZ = -std::numeric_limits<float>::max();
    for (const FPCGPoint& Point : Pool)
    {
        const float Z = static_cast<float>(Point.Transform.GetLocation().Z);
        MinZ = FMath::Min(MinZ, Z);
        MaxZ = FMath::Max(MaxZ, Z);
    }
    // The target is a fraction of the height range of the points still in the pool, not of the
    // world, so it can shift as earlier biomes take points. With heights from 100 to 500, a target
    // of 0.25 means 200.
    const float TargetHeight = (MaxZ - MinZ) * Row.TargetWorldHeight + MinZ;

    // Scores are pure functions of a point, so each is computed once; the sort is stable so that equal
    // scores keep the pool's order on every platform.
    TArray<TPair<float, int32>> Scores;
    Scores.Reserve(Pool.Num());
    for (int32 Index = 0; Index < Pool.Num(); ++Index) Scores.Add({ScoreCandidate(Pool[Index], Row, TargetHeight, StartLocation), Index});
    std::stable_sort(Scores.begin(), Scores.end(), [](const TPair<float, int32>& A, const TPair<float, int32>& B) { return A.Key > B.Key; });
    TArray<FPCGPoint> Sorted;
    Sorted.Reserve(Pool.Num());
    // Each index occurs once in Scores, so no point is read after it has been moved out. Pool is
    // replaced by the sorted array right after.
    for (const TPair<float, int32>& Score : Scores) Sorted.Add(MoveTemp(Pool[Score.Value]));
    Pool = MoveTemp(Sorted);

    // The lowest scores are at the end, so Pop takes the best point first without shifting the
    // array. Among equal scores, the one later in the pool goes first.
    for (int32 Index = 0; Index < Count; ++Index) Chosen.Add(Pool.Pop());
    return Chosen;
}

// Draws a whole-number size between Min and Max, both ends included. A range of 1.5 to 4.2 gives
// 2, 3 or 4.
float FRZ_BiomeStampSpawnerElement::DrawSize(const FRandomStream& Stream, float Min, float Max)
{
    const double Low = std::ceil(static_cast<double>(Min));
    const double High = std::floor(static_cast<double>(Max));
    // No whole number lies in the range, as with 1.2 to 1.8. Min is returned and the stream does
    // not advance.
    if (Low > High) return Min;
    const auto Clamp = [](double Value) { return static_cast<int32>(FMath::Clamp(Value, -2147483648.0, 2147483647.0)); };
    const int32 LowInt = Clamp(Low);
    // Counted in 64 bits, because the number of values between two int32 limits can exceed int32.
    // RandHelper takes an int32, so the span is capped below.
    const int64 Span = static_cast<int64>(Clamp(High)) - LowInt + 1;
    return static_cast<float>(static_cast<int64>(LowInt) + Stream.RandHelper(static_cast<int32>(FMath::Min<int64>(Span, int64(2147483647)))));
}

// Returns true on every path, including errors: the work is then finished, just without output.
// Problems are told through the log.
bool FRZ_BiomeStampSpawnerElement::ExecuteInternal(FPCGContext* Context) const
{
    const TArray<FPCGTaggedData> OriginInputs = Context->InputData.GetInputsByPin(OriginPointsPin);
    const TArray<FPCGTaggedData> BiomeInputs = Context->InputData.GetInputsByPin(MicrobiomeDataPin);
    if (OriginInputs.IsEmpty() || BiomeInputs.IsEmpty())
    {
        StampReport(Context, ELogVerbosity::Error, StampMissingInputText);
        return true;
    }

    TArray<FPCGPoint> Pool;
    for (const FPCGTaggedData& Item : OriginInputs)
    {
        const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data);
        if (!Points)
        {
            StampReport(Context, ELogVerbosity::Error, StampInvalidOriginsText);
            return true;
        }
        for (const FPCGPoint& Point : Points->GetPoints())
        {
            // One bad origin stops the run instead of being skipped, so nothing is placed from a
            // partly valid set.
            if (!IsValidOriginTransform(Point.Transform))
            {
                StampReport(Context, ELogVerbosity::Error, StampInvalidOriginTransformText);
                return true;
            }
            Pool.Add(Point);
        }
    }
    if (Pool.IsEmpty())
    {
        StampReport(Context, ELogVerbosity::Warning, StampEmptyOriginsText);
        return true;
    }

    TArray<FRZ_BiomeStampRow> Rows;
    for (const FPCGTaggedData& Item : BiomeInputs)
    {
        const UPCGParamData* Data = Cast<UPCGParamData>(Item.Data);
        if (!Data || !Data->ConstMetadata())
        {
            StampReport(Context, ELogVerbosity::Error, StampInvalidBiomeDataText);
            return true;
        }
        if (Data->ConstMetadata()->GetNumEntries() == 0) continue;
        // Rows are read from a copy of the set, so that the input is never touched.
        const UPCGData* Copy = Data->DuplicateData();
        if (!Copy || !Copy->ConstMetadata())
        {
            StampReport(Context, ELogVerbosity::Error, StampBiomeDataReadFailedText);
            return true;
        }
        if (ReadRows(Context, *Copy->ConstMetadata(), Rows) == EReadRows::Failed) return true;
    }

    using namespace BiomeStampSpawnerDebugEvents;
    // Read once, so OnBegin and OnEnd are sent as a pair even if a listener comes or goes during
    // the run.
    const bool bListening = NumListeners > 0;
    if (bListening)
    {
        OnBegin().Broadcast(Context);
        for (int32 Index = 0; Index < Rows.Num(); ++Index) OnOriginPoint().Broadcast(Context, Index, Rows[Index], Rows[Index].Amount);
    }
    // The work sits in a lambda so that its early returns still reach the OnEnd broadcast below.
    [&]
    {
        if (Rows.IsEmpty())
        {
            StampReport(Context, ELogVerbosity::Warning, StampEmptyBiomesText);
            return;
        }
        UPCGPointData* Output = Context->NewData<UPCGPointData>();
        UPCGMetadata* Metadata = Output ? Output->MutableMetadata() : nullptr;
        auto Create = [Metadata](const TCHAR* Name, const auto& Default) { return Metadata ? Metadata->CreateAttribute(FName(Name), Default) : nullptr; };
        auto* MicrobiomeMetadata = Create(TEXT("MicrobiomeMetadata"), FSoftObjectPath(TEXT("None")));
        auto* SizeX = Create(TEXT("SizeX"), 10000.0f);
        auto* SizeY = Create(TEXT("SizeY"), 10000.0f);
        auto* NoiseAmplitude = Create(TEXT("NoiseAmplitude"), 1000.0f);
        auto* NoiseFeatureScale = Create(TEXT("NoiseFeatureScale"), 2000.0f);
        // Create returns null when there is no metadata, so this check also covers a missing
        // Output before it is used further down.
        if (!MicrobiomeMetadata || !SizeX || !SizeY || !NoiseAmplitude || !NoiseFeatureScale)
        {
            StampReport(Context, ELogVerbosity::Error, StampOutputAttributesFailedText);
            return;
        }
        // Required even when no row uses the distance target; without it nothing is placed.
        const TOptional<FVector2D> StartLocation = ReadStartLocation(Context);
        if (!StartLocation) return;

        // One stream serves the shuffle and all size draws, in that order. An added or removed
        // draw changes every later size for the same seed.
        const FRandomStream Stream(Context->GetSeed());
        // A Fisher-Yates shuffle, so that ties in the scored selection are settled by the seed and
        // not by the order of the input points.
        for (int32 Index = Pool.Num() - 1; Index >= 1; --Index)
        {
            const int32 Other = Stream.RandRange(0, Index);
            if (Other != Index) Swap(Pool[Index], Pool[Other]);
        }

        TArray<FPCGPoint> Points;
        Points.Reserve(Pool.Num());
        for (int32 BiomeIndex = 0; BiomeIndex < Rows.Num(); ++BiomeIndex)
        {
            FRZ_BiomeStampRow& Row = Rows[BiomeIndex];
            if (bListening) OnStampCandidate().Broadcast(Context, BiomeIndex, Pool.Num());
            // A biome that wants more than is left takes the rest: 5 wanted with 3 in the pool
            // becomes 3. Later rows then find an empty pool, warn as well and place nothing.
            if (Pool.Num() < Row.Amount)
            {
                Row.Amount = Pool.Num();
                StampReportFormatted(Context, ELogVerbosity::Warning, StampNotEnoughSuitablePointsText, FText::FromString(Row.VoxelMetadata.GetAssetName()));
            }
            const TArray<FPCGPoint> Chosen = SelectPoints(Row, *StartLocation, Pool, Row.Amount);
            if (bListening) OnStampBuilt().Broadcast(Context, BiomeIndex, Chosen.Num());
            for (const FPCGPoint& Point : Chosen)
            {
                const int64 Key = Metadata->AddEntry();
                MicrobiomeMetadata->SetValue(Key, Row.VoxelMetadata);
                // X is drawn before Y for each point; swapping these lines would exchange the
                // random numbers they receive.
                SizeX->SetValue(Key, DrawSize(Stream, Row.SizeXMin, Row.SizeXMax));
                SizeY->SetValue(Key, DrawSize(Stream, Row.SizeYMin, Row.SizeYMax));
                NoiseAmplitude->SetValue(Key, Row.NoiseAmplitude);
                NoiseFeatureScale->SetValue(Key, Row.NoiseFeatureScale);
                FPCGPoint& Placed = Points.Add_GetRef(Point);
                // The copied point still carries the key of its origin's metadata, which does not
                // belong to Output. Without the new key it would not find the attributes written
                // above.
                Placed.MetadataEntry = Key;
            }
        }
        Output->SetPoints(MoveTemp(Points));
        Context->OutputData.Add(Output, OutputPointsPin);
    }();
    if (bListening) OnEnd().Broadcast(Context);
    return true;
}

TArray<FPCGPinProperties> URZ_BiomeStampSpawner::InputPinProperties() const
{
    return {RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Point, OriginPointsPin), RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Param, MicrobiomeDataPin),
            RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Param, StartLocationPin)};
}

TArray<FPCGPinProperties> URZ_BiomeStampSpawner::OutputPinProperties() const
{
    return {FPCGPinProperties(OutputPointsPin, EPCGDataType::Point)};
}

FPCGElementPtr URZ_BiomeStampSpawner::CreateElement() const
{
    return MakeShared<FRZ_BiomeStampSpawnerElement>();
}

IMPLEMENT_CLASS(URZ_BiomeStampSpawner);
