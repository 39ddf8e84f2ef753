/*
 * Traces a stream downhill through a cloud of points and then shapes such a path into terraces.
 * The pathfinding element hands its first start point and the candidates to
 * SampleBiomePointsAlongPath, which moves from low point to lower point until none is in reach.
 * The stepping element hands a path to StepPath, which walks it from its last point back to its
 * first, flattens stretches to a common height and inserts a point where the height jumps. Both
 * algorithms work on plain point arrays and leave their inputs unchanged; the elements only check
 * the inputs and write the result.
 */
#include "PCG/RZ_StreamPathNodes.h"

#include "Math/RandomStream.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "PCGData.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
const FName PathfindingPointsPin(TEXT("PathfindingPoints"));
const FName StartPointPin(TEXT("StartPoint"));
const FName StreamPointsPin(TEXT("StreamPoints"));
const FName ResultingPointsPin(TEXT("ResultingPoints"));


// The first point data on the pin, or null.
const UPCGPointData* FirstPointInput(const FPCGContext& Context, FName Pin)
{
    const TArray<FPCGTaggedData> Items = Context.InputData.GetInputsByPin(Pin);
    // Only the first item is examined: if it is not point data the result is null, even when a
    // later item would fit.
    return Items.IsEmpty() ? nullptr : Cast<UPCGPointData>(Items[0].Data);
}

// The point on the infinite line through A and B closest to P (A when the line collapses).
FVector ClosestPointOnLine(const FVector& A, const FVector& B, const FVector& P)
{
    const FVector Direction = B - A;
    const double LengthSquared = Direction.SizeSquared();
    // Without this, coinciding A and B would divide by zero below.
    if (LengthSquared < 1e-8) return A;
    // The factor is not clamped, so the result may lie outside the segment. With A = (0, 0, 0), B
    // = (10, 0, 0) and P = (3, 4, 0) it is 30 / 100 = 0.3, giving (3, 0, 0).
    return A + Direction * ((P - A).Dot(Direction) / LengthSquared);
}

// A float setting as a whole number of the int32 range (NaN as 0).
int32 TruncToClampedInt(float Value)
{
    // NaN is the one value that differs from itself, and converting it to an integer is undefined.
    if (!(Value == Value)) return 0;
    // Clamping is done in double because float cannot hold 2147483647 and would round it up out of
    // range. The cast drops the fraction: 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<int32>(FMath::Clamp(static_cast<double>(Value), -2147483648.0, 2147483647.0));
}

class FRZ_StreamPathfindingElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const URZ_StreamPathfinding* Settings = Context->GetInputSettings<URZ_StreamPathfinding>();
        const UPCGPointData* Candidates = FirstPointInput(*Context, PathfindingPointsPin);
        const UPCGPointData* Start = FirstPointInput(*Context, StartPointPin);
        // A missing input ends the node without output and without a message.
        if (!Settings || !Candidates || !Start) return true;
        if (Start->GetPoints().IsEmpty())
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Error, TEXT("StartPoint contains no point."));
            return true;
        }
        RZPCGPointOutput::Add(*Context, ResultingPointsPin,
                              RZStreamPath::SampleBiomePointsAlongPath(Start->GetPoints()[0], Candidates->GetPoints(), Settings->SearchDistance,
                                                                       Settings->LastPointSearchDistanceMultiplier));
        return true;
    }
};

class FRZ_StreamPathSteppingElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const URZ_StreamPathStepping* Settings = Context->GetInputSettings<URZ_StreamPathStepping>();
        const UPCGPointData* Stream = FirstPointInput(*Context, StreamPointsPin);
        if (!Settings || !Stream || Stream->GetPoints().IsEmpty()) return true;
        // Written as a negated comparison so that NaN is refused too.
        if (!(Settings->StepHeightMin > 0.0f))
        {
            PCGLog::LogMessage(Context, ELogVerbosity::Error,
                               FString::Printf(TEXT("StepHeightMin must be above 0 (it is %g); no stream is written."), Settings->StepHeightMin));
            return true;
        }
        RZPCGPointOutput::Add(*Context, ResultingPointsPin, RZStreamPath::StepPath(Stream->GetPoints(), *Settings, Context->GetSeed()));
        return true;
    }
};
}


namespace RZStreamPath
{
// Distance is measured in plan, ignoring height, and the radius itself is excluded. The search
// starts with Point as its own best, so the result is either a strictly lower candidate or a copy
// of Point; callers detect "nothing lower" by comparing heights. Among equally low candidates the
// first one wins.
FPCGPoint FindLowestPointWithinRadius(const FPCGPoint& Point, const TArray<FPCGPoint>& Candidates, float Radius)
{
    const FVector Origin = Point.Transform.GetLocation();
    const float RadiusSquared = Radius * Radius;
    const FPCGPoint* Lowest = &Point;
    double LowestZ = Origin.Z;
    for (const FPCGPoint& Candidate : Candidates)
    {
        const FVector Location = Candidate.Transform.GetLocation();
        const float DistanceSquared = static_cast<float>(FVector::DistSquared2D(Origin, Location));
        if (DistanceSquared < RadiusSquared && Location.Z < LowestZ)
        {
            Lowest = &Candidate;
            LowestZ = Location.Z;
        }
    }
    return *Lowest;
}

// A greedy descent: the nearby search is repeated from each point found, and the wider search is
// tried only when it fails. Start itself is not added to the result. The loop ends because Current
// gets strictly lower on each round and the candidates are finite.
TArray<FPCGPoint> SampleBiomePointsAlongPath(const FPCGPoint& Start, const TArray<FPCGPoint>& Candidates, float SearchDistance,
                                             float LastPointSearchDistanceMultiplier)
{
    TArray<FPCGPoint> Result;
    FPCGPoint Current = Start;
    const float Radius = SearchDistance;
    for (;;)
    {
        FPCGPoint Found = FindLowestPointWithinRadius(Current, Candidates, Radius);
        FRotator Rotation = Found.Transform.GetRotation().Rotator();
        Rotation.Roll = 0.0;
        Found.Transform.SetRotation(Rotation.Quaternion());
        if (Found.Transform.GetLocation().Z < Current.Transform.GetLocation().Z)
        {
            Result.Add(Found);
            Current = MoveTemp(Found);
            continue;
        }

        // When nothing lower is in the wider radius either, Far is a copy of Current, the distance
        // is 0 and no fillers are added before the return.
        const FPCGPoint Far = FindLowestPointWithinRadius(Current, Candidates, Radius * LastPointSearchDistanceMultiplier);
        const FVector From = Current.Transform.GetLocation();
        const FVector To = Far.Transform.GetLocation();
        const double Distance = FVector::Dist(From, To);
        if (Distance > Radius)
        {
            // Distance 300 with Radius 100 gives 3 * 0.8 = 2.4, rounded up to 3, plus 1 = 4
            // sections: fillers at 75, 150 and 225. Index stops before Count because Far is added
            // separately.
            const int64 Count = FMath::CeilToInt(Distance / Radius * static_cast<double>(0.8f)) + 1;
            const float Step = 1.0f / static_cast<float>(Count);
            for (int64 Index = 1; Index < Count; ++Index)
            {
                const float T = static_cast<float>(Index) * Step;
                // A filler takes everything but its location from the point before the gap.
                FPCGPoint& Filler = Result.Add_GetRef(Current);
                Filler.Transform.SetLocation(From + (To - From) * static_cast<double>(T));
            }
        }
        if (!(To.Z < From.Z)) return Result;
        Result.Add(Far);
        Current = Far;
    }
}

// Height is the level of the terrace being walked and Threshold the difference that ends it. A
// point beyond the threshold starts a new terrace at its own height, after a step point has been
// recorded between it and its downstream neighbour. Points within the threshold are only pulled
// towards Height.
TArray<FPCGPoint> StepPath(const TArray<FPCGPoint>& Points, const URZ_StreamPathStepping& Settings, int32 Seed)
{
    const int32 Num = Points.Num();
    if (Num == 0) return {};

    // The walk only moves locations: it runs over a compact array of them, and the points are copied
    // once, straight into their final places, when the steps are known.
    TArray<FVector> Locations;
    Locations.SetNumUninitialized(Num);
    for (int32 Index = 0; Index < Num; ++Index) Locations[Index] = Points[Index].Transform.GetLocation();

    struct FStep
    {
        // The step goes in before the point of this index, and copies that point.
        int32 Index;
        FVector Location;
    };
    TArray<FStep> Steps;
    double Threshold = Settings.StepHeightMin;
    double Height = static_cast<float>(Locations[Num - 1].Z);
    const int32 MinHeight = TruncToClampedInt(Settings.StepHeightMin);
    const int32 MaxHeight = TruncToClampedInt(Settings.StepHeightMax);
    // Index 0 is left out: it has no upstream neighbour for B, and so the first point of the path
    // stays where it is.
    for (int32 Index = Num - 1; Index >= 1; --Index)
    {
        FVector& Location = Locations[Index];
        // The last point has no downstream neighbour to step from.
        if (Index < Num - 1 && FMath::Abs(Location.Z - Height) > Threshold)
        {
            // A was already moved and snapped by the previous round, while B still has its
            // original location.
            const FVector A = Locations[Index + 1];
            const FVector B = Locations[Index - 1];
            // Q lies between A and this point in plan, at A's height: a position factor of 0.5
            // puts it halfway.
            const FVector Q(A.X + Settings.StepPointsPositionFactor * (Location.X - A.X), A.Y + Settings.StepPointsPositionFactor * (Location.Y - A.Y), A.Z);
            const FVector K = ClosestPointOnLine(A, B, Q);
            // Index + 1 places the step after this point in path order. Its height is measured
            // from A to B: 100 and 300 with a height factor of 0.25 give 150.
            Steps.Add(FStep{Index + 1, FVector(Q.X + Settings.StraightenStepSections * (K.X - Q.X), Q.Y + Settings.StraightenStepSections * (K.Y - Q.Y),
                                               static_cast<float>(A.Z + Settings.StepPointsHeightFactor * (B.Z - A.Z)))});
            const FVector KPoint = ClosestPointOnLine(A, B, Location);
            Location.X += Settings.StraightenStepSections * (KPoint.X - Location.X);
            Location.Y += Settings.StraightenStepSections * (KPoint.Y - Location.Y);
            Height = static_cast<float>(Location.Z);
            // The sum is unsigned so that a large seed wraps instead of overflowing. Seeding by
            // index makes a draw independent of how many steps came before it.
            const FRandomStream Stream(static_cast<int32>(static_cast<uint32>(Seed) + static_cast<uint32>(Index)));
            // Both ends are included: 50 and 80 give a span of 31 and thresholds from 50 to 80.
            // The full int32 range has 4294967296 values, hence int64. A maximum below the minimum
            // leaves the minimum as threshold.
            const int64 Span = static_cast<int64>(MaxHeight) - MinHeight + 1;
            Threshold = MinHeight + (Span > 0 ? static_cast<int64>(Stream.RandHelper(static_cast<int32>(FMath::Min<int64>(Span, int64(2147483647))))) : 0);
        }
        // A snap factor of 0 keeps the height and 1 flattens it fully; Z 130 with Height 100 and
        // factor 0.5 becomes 115.
        Location.Z = static_cast<float>(Location.Z + Settings.SnapToStepHeight * (Height - Location.Z));
    }

    // The steps were recorded from the highest index down: taken from the back of their list they
    // come in the order of the path.
    TArray<FPCGPoint> Path;
    Path.Reserve(Num + Steps.Num());
    int32 NextStep = Steps.Num() - 1;
    for (int32 Index = 0; Index < Num; ++Index)
    {
        // One test per index is enough, since each round of the walk records at most one step and
        // no two rounds share an index.
        if (NextStep >= 0 && Steps[NextStep].Index == Index)
        {
            FPCGPoint& StepPoint = Path.Add_GetRef(Points[Index]);
            StepPoint.Transform.SetLocation(Steps[NextStep--].Location);
        }
        FPCGPoint& Point = Path.Add_GetRef(Points[Index]);
        Point.Transform.SetLocation(Locations[Index]);
    }
    return Path;
}
}

TArray<FPCGPinProperties> URZ_StreamPathfinding::InputPinProperties() const
{
    // Single connections suit the element, which reads only the first item of each pin.
    return {RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Point, PathfindingPointsPin), RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Point, StartPointPin)};
}

TArray<FPCGPinProperties> URZ_StreamPathfinding::OutputPinProperties() const
{
    return {FPCGPinProperties(ResultingPointsPin, EPCGDataType::Point)};
}

FPCGElementPtr URZ_StreamPathfinding::CreateElement() const
{
    return MakeShared<FRZ_StreamPathfindingElement>();
}

TArray<FPCGPinProperties> URZ_StreamPathStepping::InputPinProperties() const
{
    return {RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Point, StreamPointsPin)};
}

TArray<FPCGPinProperties> URZ_StreamPathStepping::OutputPinProperties() const
{
    return {FPCGPinProperties(ResultingPointsPin, EPCGDataType::Point)};
}

FPCGElementPtr URZ_StreamPathStepping::CreateElement() const
{
    return MakeShared<FRZ_StreamPathSteppingElement>();
}

IMPLEMENT_CLASS(URZ_StreamPathfinding)
    .Property("SearchDistance", &ThisClass::SearchDistance, CPF_Edit)
    .Property("LastPointSearchDistanceMultiplier", &ThisClass::LastPointSearchDistanceMultiplier, CPF_Edit);

IMPLEMENT_CLASS(URZ_StreamPathStepping)
    .Property("StepHeightMin", &ThisClass::StepHeightMin, CPF_Edit)
    .Property("StepHeightMax", &ThisClass::StepHeightMax, CPF_Edit)
    .Property("SnapToStepHeight", &ThisClass::SnapToStepHeight, CPF_Edit)
    .Property("StraightenStepSections", &ThisClass::StraightenStepSections, CPF_Edit)
    .Property("StepPointsHeightFactor", &ThisClass::StepPointsHeightFactor, CPF_Edit)
    .Property("StepPointsPositionFactor", &ThisClass::StepPointsPositionFactor, CPF_Edit);
