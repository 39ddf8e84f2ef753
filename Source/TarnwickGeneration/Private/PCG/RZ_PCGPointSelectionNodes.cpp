/*
 * Implements two PCG nodes over points: one picks a seeded random subset that keeps a minimum
 * spacing, the other ends a river where it meets another. Both elements first forward each input
 * to their output and swap in new data only once a result exists, so an input that fails a check
 * passes through unchanged. The algorithms in RZPointSelection work on plain arrays and know
 * nothing of the PCG context. Their results go back through NewPointDataFrom, which keeps the link
 * to the input's metadata.
 */
#include "PCG/RZ_PCGPointSelectionNodes.h"

#include "Metadata/PCGMetadata.h"
#include "Internationalization/Text.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "PCGData.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <set>

namespace
{
const FName SelectedPointsLabel(TEXT("Selected Points"));
const FName JunctionOutputLabel(TEXT("Output points"));

const FText SelectionTargetIsZeroText = NSLOCTEXT("RZ_SelectRandomPoints", "SkippedTargetNumberIsZero", "Skipped - Target point number is zero");
const FText SelectionInvalidInputText = NSLOCTEXT("RZ_SelectRandomPoints", "InvalidInputData", "Invalid input data");
const FText SelectionNoPointDataText = NSLOCTEXT("RZ_SelectRandomPoints", "NoPointDataInInput", "Unable to get point data from input");
const FText SelectionTargetAboveCountText =
    NSLOCTEXT("RZ_SelectRandomPoints", "SkippedRatioHigherThanOne", "Skipped - Target point number higher than original");
const FText SelectionTargetNotReachedText =
    NSLOCTEXT("RZ_SelectRandomPoints", "SkippedTargetPointAmountNotReached", "Skipped - Target point amount not reached");
const FText JunctionInvalidInputText = NSLOCTEXT("RZ_PCGRemoveDuplicates2D", "InvalidInputData", "Invalid input data");
const FText JunctionNoPointDataText = NSLOCTEXT("RZ_PCGRemoveDuplicates2D", "NoPointDataInInput", "Unable to get point data from input");

void ReportSelection(FPCGContext* Context, ELogVerbosity::Type Verbosity, const FText& Text)
{
    PCGLog::LogMessage(Context, Verbosity, Text.ToString());
}

// A new point data following Input (its metadata inherited), holding Points.
UPCGPointData* NewPointDataFrom(FPCGContext* Context, const UPCGPointData& Input, TArray<FPCGPoint> Points)
{
    UPCGPointData* Output = Context->NewData<UPCGPointData>();
    // The points still carry entry keys of Input's metadata, and inheriting from that metadata is
    // what keeps those keys meaningful.
    Output->InitializeFromData(&Input);
    Output->SetPoints(MoveTemp(Points));
    return Output;
}

class FRZ_PCGSelectRandomPointsElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const URZ_PCGSelectRandomPoints* Settings = Context->GetInputSettings<URZ_PCGSelectRandomPoints>();
        if (!Settings) return true;
        // A zero target returns before any input is forwarded, so the node then outputs nothing,
        // unlike the checks in the loop, which let the input through.
        if (Settings->TargetPointAmount == 0)
        {
            ReportSelection(Context, ELogVerbosity::Verbose, SelectionTargetIsZeroText);
            return true;
        }
        const int32 Seed = Context->GetSeed();
        for (const FPCGTaggedData& Item : Context->InputData.GetAllInputs())
        {
            // Output refers to an element of TaggedData, so it holds only until the array grows
            // again, which happens in the next iteration.
            FPCGTaggedData& Output = Context->OutputData.TaggedData.Add_GetRef(FPCGTaggedData{Item.Data, Item.Tags, SelectedPointsLabel});
            const UPCGSpatialData* Spatial = Cast<UPCGSpatialData>(Item.Data);
            if (!Spatial)
            {
                ReportSelection(Context, ELogVerbosity::Error, SelectionInvalidInputText);
                continue;
            }
            const UPCGPointData* Input = Spatial->ToPointData(Context);
            if (!Input)
            {
                ReportSelection(Context, ELogVerbosity::Error, SelectionNoPointDataText);
                continue;
            }
            // An input with exactly the target number of points goes on, since all of them may
            // still fit the spacing.
            if (Input->GetNumPoints() < Settings->TargetPointAmount)
            {
                ReportSelection(Context, ELogVerbosity::Verbose, SelectionTargetAboveCountText);
                continue;
            }
            TArray<FPCGPoint> Rest;
            TArray<FPCGPoint> Selected = RZPointSelection::SelectSpread(Input->GetPoints(), Seed, Settings->TargetPointAmount, Settings->MinimumAllowedDistance, Rest);
            // The result is all or nothing: with a target of 5 and room for only 4 spaced points,
            // the whole input passes on instead of those 4.
            if (Selected.Num() < Settings->TargetPointAmount)
            {
                ReportSelection(Context, ELogVerbosity::Verbose, SelectionTargetNotReachedText);
                continue;
            }
            // The inverted output holds the points refused for spacing as well as those never
            // reached.
            Output.Data = NewPointDataFrom(Context, *Input, Settings->InvertSelection ? MoveTemp(Rest) : MoveTemp(Selected));
        }
        return true;
    }
};

class FRZ_PCGRemoveDuplicates2DElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const URZ_PCGRemoveDuplicates2D* Settings = Context->GetInputSettings<URZ_PCGRemoveDuplicates2D>();
        if (!Settings) return true;
        for (const FPCGTaggedData& Item : Context->InputData.GetAllInputs())
        {
            FPCGTaggedData& Output = Context->OutputData.TaggedData.Add_GetRef(FPCGTaggedData{Item.Data, Item.Tags, JunctionOutputLabel});
            // Only point data is accepted here, whereas the selection node also converts other
            // spatial data to points.
            const UPCGPointData* PointInput = Cast<UPCGPointData>(Item.Data);
            if (!PointInput)
            {
                ReportSelection(Context, ELogVerbosity::Error, JunctionInvalidInputText);
                continue;
            }
            const UPCGPointData* Input = PointInput->ToPointData(Context);
            if (!Input)
            {
                ReportSelection(Context, ELogVerbosity::Error, JunctionNoPointDataText);
                continue;
            }
            const UPCGMetadata* Metadata = Input->ConstMetadata();
            if (!Metadata || !Metadata->HasAttribute(FName(TEXT("RiverIndex"))))
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Warning, TEXT("Input has no RiverIndex attribute; it passes unchanged"));
                continue;
            }
            TArray<FPCGPoint> Points = Input->GetPoints();
            // Runs parallel to Points: the index at a position belongs to the point at that
            // position, and JoinRivers removes from both arrays together.
            TArray<double> Indices;
            Indices.Reserve(Points.Num());
            for (const FPCGPoint& Point : Points)
            {
                // An attribute of a type that ReadNumber does not handle gives 0 for each point,
                // and as rivers are walked from 1, nothing is then joined.
                Indices.Add(RZPCGAttributes::ReadNumber(*Metadata, FName(TEXT("RiverIndex")), Point.MetadataEntry).Get(0.0));
            }
            RZPointSelection::JoinRivers(Points, Indices, Settings->ProximityThreshold);
            Output.Data = NewPointDataFrom(Context, *Input, MoveTemp(Points));
        }
        return true;
    }
};
}

namespace RZPointSelection
{
// The key depends only on the seed and the whole part of X + Y + Z, so (1.2, 2.3, 0) and (3.9, 0,
// 0), both truncated to 3, share a key.
uint32 SelectionKey(const FPCGPoint& Point, int32 Seed)
{
    const FVector Location = Point.Transform.GetLocation();
    const double Sum = (Location.X + Location.Y) + Location.Z;
    // Converting a non-finite or out-of-range double to int64 is undefined, hence the 0 and the
    // clamp. The limit of 9.0e18 also leaves room to add any 32-bit seed without overflow.
    const int64 Whole = std::isfinite(Sum) ? static_cast<int64>(FMath::Clamp(std::trunc(Sum), -9.0e18, 9.0e18)) : 0;
    const uint32 Mixed = static_cast<uint32>(static_cast<int64>(Seed) + Whole);
    // Unsigned arithmetic wraps modulo 2^32, and because the multiplier is odd, different mixed
    // values never give the same key.
    return Mixed * 196314165u + 907633515u;
}

// Greedy pick: candidates are visited in key order and accepted if they keep the distance to those
// already accepted. Rest is appended to, not cleared. Both arrays come out in key order, not in
// input order.
TArray<FPCGPoint> SelectSpread(const TArray<FPCGPoint>& Points, int32 Seed, int32 Target, float MinimumDistance, TArray<FPCGPoint>& Rest)
{
    TArray<TPair<uint32, int32>> Order;
    Order.Reserve(Points.Num());
    for (int32 Index = 0; Index < Points.Num(); ++Index) Order.Add({SelectionKey(Points[Index], Seed), Index});
    // Equal keys are common, and the stable sort keeps them in input order, so the same points and
    // seed give the same selection.
    std::stable_sort(Order.begin(), Order.end(), [](const TPair<uint32, int32>& A, const TPair<uint32, int32>& B) { return A.Key < B.Key; });

    TArray<FPCGPoint> Accepted;
    int32 Position = 0;
    for (; Position < Order.Num() && Accepted.Num() < Target; ++Position)
    {
        const FPCGPoint& Candidate = Points[Order[Position].Value];
        const FVector Location = Candidate.Transform.GetLocation();
        // The distance is measured in three dimensions and the test is strict: a point exactly
        // MinimumDistance away is accepted, and a distance of 0 accepts even coincident points.
        const bool bFree = std::none_of(Accepted.begin(), Accepted.end(), [&](const FPCGPoint& Other)
                                        { return static_cast<float>(FVector::Dist(Location, Other.Transform.GetLocation())) < MinimumDistance; });
        if (bFree)
        {
            Accepted.Add(Candidate);
        }
        else
        {
            Rest.Add(Candidate);
        }
    }
    // Candidates left over once the target is met also go to Rest, so Accepted and what is added
    // to Rest together hold each input point once.
    for (; Position < Order.Num(); ++Position) Rest.Add(Points[Order[Position].Value]);
    return Accepted;
}

// Ends each river at its first point that lies near another river, snaps that point onto the other
// and drops the points after it. RiverIndex must be as long as Points, and a river's points are
// expected to stand together in order of flow, since the height correction walks back through
// neighbouring positions.
void JoinRivers(TArray<FPCGPoint>& Points, TArray<double>& RiverIndex, float Threshold)
{
    double Largest = 0.0;
    for (const double Index : RiverIndex) Largest = FMath::Max(Largest, Index);
    // Rivers already joined are no longer targets: once river 1 ends on river 2, river 2 cannot in
    // turn be cut short on river 1.
    std::set<int64> Merged;
    for (int64 River = 1; static_cast<double>(River) <= Largest; ++River)
    {
        const double Value = static_cast<double>(River);
        bool bJoined = false;
        TArray<int32> Removed;
        for (int32 Index = 0; Index < Points.Num(); ++Index)
        {
            // The comparison is exact, so a fractional index such as 1.5 is never walked as a
            // river, though its points can still be joined onto.
            if (RiverIndex[Index] != Value) continue;
            if (bJoined)
            {
                Removed.Add(Index);
                continue;
            }
            const FVector Here = Points[Index].Transform.GetLocation();
            // The first match in array order is taken, not the nearest one.
            for (int32 Other = 0; Other < Points.Num(); ++Other)
            {
                const double OtherIndex = RiverIndex[Other];
                // The finite test has to come before the cast, which is undefined for NaN and
                // infinity.
                if (OtherIndex == Value || !std::isfinite(OtherIndex) || Merged.count(static_cast<int64>(OtherIndex)) > 0) continue;
                const FVector There = Points[Other].Transform.GetLocation();
                // This tests a square in X and Y and ignores height. With a threshold of 100, an
                // offset of (100, 100) still matches although it is about 141 away.
                if (FMath::Abs(static_cast<float>(There.X) - static_cast<float>(Here.X)) > Threshold ||
                    FMath::Abs(static_cast<float>(There.Y) - static_cast<float>(Here.Y)) > Threshold)
                {
                    continue;
                }
                const double Lift = static_cast<float>(FMath::Abs(There.Z - Here.Z));
                // Lifts the stretch leading up to the junction. With Here.Z 10 and There.Z 14 the
                // lift is 4: earlier points at 8 and 13 move to 12 and 17, while one at 20 stays.
                for (int32 Back = Index; Back >= 0 && RiverIndex[Back] == Value; --Back)
                {
                    FVector Location = Points[Back].Transform.GetLocation();
                    if (Location.Z < There.Z)
                    {
                        Location.Z += Lift;
                        Points[Back].Transform.SetLocation(Location);
                    }
                }
                const FTransform Junction = Points[Other].Transform;
                // The whole transform is taken over, rotation and scale included, so the river's
                // last point coincides with the other river's point.
                Points[Index].Transform = Junction;
                Merged.insert(River);
                bJoined = true;
                break;
            }
        }
        // Removal waits until the scan is over so that its indices hold, and runs from the back:
        // with 3 and 5 marked, removing 5 first leaves 3 valid. Later rivers no longer see the
        // dropped points.
        for (int32 Position = Removed.Num() - 1; Position >= 0; --Position)
        {
            Points.RemoveAt(Removed[Position]);
            RiverIndex.RemoveAt(Removed[Position]);
        }
    }
}
}

FPCGElementPtr URZ_PCGSelectRandomPoints::CreateElement() const
{
    return MakeShared<FRZ_PCGSelectRandomPointsElement>();
}

FPCGElementPtr URZ_PCGRemoveDuplicates2D::CreateElement() const
{
    return MakeShared<FRZ_PCGRemoveDuplicates2DElement>();
}

IMPLEMENT_CLASS(URZ_PCGSelectRandomPoints)
    .Property("TargetPointAmount", &ThisClass::TargetPointAmount, CPF_Edit)
    .Property("MinimumAllowedDistance", &ThisClass::MinimumAllowedDistance, CPF_Edit)
    .Property("InvertSelection", &ThisClass::InvertSelection, CPF_Edit);

IMPLEMENT_CLASS(URZ_PCGRemoveDuplicates2D)
    .Property("ProximityThreshold", &ThisClass::ProximityThreshold, CPF_Edit);
