/*
 * Flattens rises in an ordered list of points: where a point lies above the one before it, the
 * stretch up to the next point at or below the starting height becomes a straight ramp. The
 * element does this for each input that converts to point data, and passes other inputs through
 * unchanged after logging an error.
 */
#include "PCG/RZ_PCGAdjustRiverPoints.h"

#include "Internationalization/Text.h"
#include "Metadata/PCGMetadata.h"
#include "PCGData.h"
#include "UObject/ReflectionBuilder.h"


namespace
{
const FText AdjustInvalidInputText = NSLOCTEXT("RZ_PCGAdjustRiverPoints", "InvalidInputData", "Invalid input data");
const FText AdjustNoPointDataText = NSLOCTEXT("RZ_PCGAdjustRiverPoints", "NoPointDataInInput", "Unable to get point data from input");

class FRZ_PCGAdjustRiverPointsElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(PCGPinConstants::DefaultInputLabel()))
        {
            // The input is added as it is, so both error paths below leave it passed through, and
            // success swaps in the adjusted data. The reference is good until the next iteration
            // adds to the array, which may move its storage.
            FPCGTaggedData& Output = Context->OutputData.TaggedData.Add_GetRef(FPCGTaggedData{Item.Data, Item.Tags, PCGPinConstants::DefaultOutputLabel()});
            const UPCGSpatialData* Spatial = Cast<UPCGSpatialData>(Item.Data);
            if (!Spatial)
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Error, AdjustInvalidInputText.ToString());
                continue;
            }
            const UPCGPointData* Input = Spatial->ToPointData(Context);
            if (!Input)
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Error, AdjustNoPointDataText.ToString());
                continue;
            }
            UPCGPointData* Adjusted = Context->NewData<UPCGPointData>();
            Adjusted->InitializeFromData(Input);
            Adjusted->SetPoints(RZRiverPoints::AdjustRiverPoints(Input->GetPoints()));
            Output.Data = Adjusted;
        }
        return true;
    }
};
}

namespace RZRiverPoints
{
// Compares the heights of the input, not the adjusted ones. With heights 10, 12, 13, 8 the rise
// starts after 10, the scan stops at 8 and Length is 2. The point at 12 is left out, the one at 13
// moves to 10 + 0.5 * (8 - 10) = 9, and the result is 10, 9, 8.
TArray<FPCGPoint> AdjustRiverPoints(const TArray<FPCGPoint>& Points)
{
    TArray<FPCGPoint> Result;
    const int32 Num = Points.Num();
    if (Num == 0) return Result;
    Result.Reserve(Num);
    Result.Add(Points[0]);
    auto Z = [&](int32 Index) { return Points[Index].Transform.GetLocation().Z; };
    // Consumed indices only ever lie ahead of the walk, in increasing order.
    int32 ConsumedUntil = 0;
    for (int32 Index = 1; Index < Num; ++Index)
    {
        if (Index < ConsumedUntil) continue;
        if (Z(Index - 1) >= Z(Index))
        {
            Result.Add(Points[Index]);
            continue;
        }
        const double Start = Z(Index - 1);
        int32 Ahead = Index + 1;
        int32 Length = 1;
        double End = 0.0;
        for (;;)
        {
            if (Ahead == Num)
            {
                // No later point comes down to Start, so the ramp aims at the last point's own
                // height: 10, 12, 14 gives 10, 12.
                End = Z(Num - 1);
                break;
            }
            if (Z(Ahead) <= Start)
            {
                End = Z(Ahead);
                break;
            }
            ++Ahead;
            ++Length;
        }
        // This equals Ahead. Unless the list has ended, the walk resumes at that point and keeps
        // it, because its predecessor in the input lies above Start and it does not.
        ConsumedUntil = Index + Length;
        for (int32 Step = 1; Step < Length; ++Step)
        {
            const FPCGPoint& Source = Points[Index + Step];
            const float Fraction = static_cast<float>(Step) / static_cast<float>(Length);
            FTransform Transform = Source.Transform;
            const FVector Location = Source.Transform.GetLocation();
            Transform.SetLocation(FVector(Location.X, Location.Y, Start + Fraction * (End - Start)));
            // Transform, density and seed carry over; other properties, such as the metadata
            // entry, take the constructor's values.
            Result.Add(FPCGPoint(Transform, Source.Density, Source.Seed));
        }
    }
    return Result;
}
}

FPCGElementPtr URZ_PCGAdjustRiverPoints::CreateElement() const
{
    return MakeShared<FRZ_PCGAdjustRiverPointsElement>();
}

IMPLEMENT_CLASS(URZ_PCGAdjustRiverPoints);
