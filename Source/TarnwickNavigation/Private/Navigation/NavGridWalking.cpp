/*
 * Decides where an agent capsule can stand and whether it can walk between two points, using
 * overlap, sweep and line queries against a collision snapshot. For standing, one pass marks
 * walkable impact points whose capsule overlaps something, and another tries to move points
 * carrying that mark, or the opposite-normal mark, to a nearby spot that fits. For walking,
 * CanWalkTo first tries a single direct or sideways step and falls back to a step-by-step movement
 * simulation. The passes and the simulation keep no state between calls, except that they append
 * to a per-thread test record when a recorder is active.
 */
#include "Navigation/PurroNavGridSurface.h"

#include "Navigation/PurroTrace.h"
#include "Engine/HitResult.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "NavGridMath.h"

namespace
{
// Null unless a recorder is alive on this thread, so each recording site must test it first. Being
// thread-local, it keeps queries running on other threads out of a test's records.
thread_local FNavTestTraceRecords* GTestTraceRecords = nullptr;

// Without a hit the stored location is the end of the trace, so the flag in the last field is what
// tells a miss from a hit exactly at the end.
FNavTestTrace MakeTestTrace(const FVector& Start, const FVector& End, const TArray<FHitResult>& Hits)
{
    const FHitResult* Hit = NavGridMath::EarliestHit(Hits);
    return FNavTestTrace{Start, End, Hit ? Hit->Location : End, Hit != nullptr};
}
}

// Keeps the records that were active before, so recorders can nest. Only a reference is taken, so
// InRecords must outlive the recorder.
FNavTestTraceRecorder::FNavTestTraceRecorder(FNavTestTraceRecords& InRecords) : Previous(GTestTraceRecords)
{
    GTestTraceRecords = &InRecords;
}

FNavTestTraceRecorder::~FNavTestTraceRecorder()
{
    // Puts the outer records back, which works only if recorders on a thread are destroyed in
    // reverse order of creation, as scoped locals are.
    GTestTraceRecords = Previous;
}

FNavTestTraceRecords* FNavTestTraceRecorder::Current()
{
    return GTestTraceRecords;
}

namespace PurroNavGrid
{
namespace
{
float CapsuleRadius(const FNavAnalysisContext& Context) { return Context.Data->GetCapsuleRadius(true); }
float CapsuleHalfHeight(const FNavAnalysisContext& Context) { return Context.Data->GetCapsuleHalfHeight(true); }

// Ignores Z. The root is taken before narrowing to float, so precision is lost only in the final
// result.
float Horizontal(const FVector& A, const FVector& B) { return static_cast<float>(std::sqrt(FVector::DistSquared2D(A, B))); }
}

// Writes one output point per input point, in the same order, and leaves Out untouched when there
// are no profiles. Surfaces that are neither climbable nor walkable are copied with their type,
// origin and complexity unchanged.
void EvaluateStandingImpactPointsByOverlap(const FNavAnalysisContext& Context, FTileDataMap& Out, const FTileDataMap& In)
{
    if (!Context.Profiles)
    {
        return;
    }
    const float R = CapsuleRadius(Context);
    const float H = CapsuleHalfHeight(Context);
    const FTraceProfile& Profile = Context.Profiles->CharacterCapsuleOverlapProfile;
    const FTraceShapeArgs Shape = PurroTrace::MakeAgentShape(Profile, R, H);
    Out.Reserve(Out.Num() + In.Num());
    TArray<FOverlapResult> Overlaps;
    for (const auto& Entry : In)
    {
        FTarnwickTileData& O = Out.Add(Entry.Key, FTarnwickTileData());
        const FTarnwickTileData& D = Entry.Value;
        for (int32 I = 0; I < D.ImpactPoints.Num(); ++I)
        {
            EImpactPointType Type = D.ImpactPointTypes[I];
            FVector TracedFrom = D.TracedFromPoints[I];
            EImpactPointComplexityType Complexity = D.ImpactPointComplexityType[I];
            // Climbable points are accepted without a collision test, whatever type they arrived
            // with.
            if (D.SurfaceTypes[I] == ETileSurfaceType::Climbable)
            {
                Type = EImpactPointType::FoundImpactPoint;
                Complexity = EImpactPointComplexityType::NoOverlap;
            }
            else if (D.SurfaceTypes[I] == ETileSurfaceType::Walkable)
            {
                // The capsule centre is one unit more than a half height above the point, so its
                // bottom clears flat ground instead of counting it as an overlap. With H = 90 and
                // a point at Z = 100, the centre is at 191 and the bottom at 101.
                Overlaps.Reset();
                const bool bOverlaps = PurroTrace::DoOverlappingTest(Context.Collision, Overlaps,
                                                                     NavGridMath::UpBy(D.ImpactPoints[I], H + 1.0), Profile, Shape);
                Type = bOverlaps ? EImpactPointType::IsOverlapping : Type;
                // A walkable point now counts as traced from itself, whether or not it overlaps;
                // the earlier origin is dropped.
                TracedFrom = D.ImpactPoints[I];
                Complexity = bOverlaps ? EImpactPointComplexityType::Overlap : EImpactPointComplexityType::NoOverlap;
            }
            AddImpactPoint(O, D.TraceFromTiles[I], D.TraceToTiles[I], D.TraceHitTiles[I], D.ImpactPoints[I], D.ImpactNormals[I], Type,
                           D.SurfaceTypes[I], TracedFrom, Complexity);
        }
    }
}

// Sends only walkable points marked as opposite-normal or overlapping to the correction and passes
// the rest through, so the costly sweeps are spent on doubtful points alone. The number and order
// of points stay the same, because a failed correction still emits the original point.
void EvaluateStandingImpactPointsByTraces(const FNavAnalysisContext& Context, FTileDataMap& Out, const FTileDataMap& In)
{
    if (!Context.Profiles)
    {
        return;
    }
    const FNavGenerationData& Data = *Context.Data;
    const float R = CapsuleRadius(Context);
    const float H = CapsuleHalfHeight(Context);
    Out.Reserve(Out.Num() + In.Num());
    for (const auto& Entry : In)
    {
        FTarnwickTileData& O = Out.FindOrAdd(Entry.Key);
        const FTarnwickTileData& D = Entry.Value;
        for (int32 I = 0; I < D.ImpactPoints.Num(); ++I)
        {
            const EImpactPointType Type = D.ImpactPointTypes[I];
            if (D.SurfaceTypes[I] != ETileSurfaceType::Walkable)
            {
                AddImpactPoint(O, D.TraceFromTiles[I], D.TraceToTiles[I], D.TraceHitTiles[I], D.ImpactPoints[I], D.ImpactNormals[I], Type,
                               D.SurfaceTypes[I], D.TracedFromPoints[I], D.ImpactPointComplexityType[I]);
                continue;
            }
            if (Type != EImpactPointType::FoundImpactPointOppositeNormal && Type != EImpactPointType::IsOverlapping)
            {
                AddImpactPoint(O, D.TraceFromTiles[I], D.TraceToTiles[I], D.TraceHitTiles[I], D.ImpactPoints[I], D.ImpactNormals[I], Type,
                               D.SurfaceTypes[I], D.TracedFromPoints[I], EImpactPointComplexityType::NoOverlap);
                continue;
            }
            // Must be added before the correction runs, since the correction and its clearance
            // sweeps attach their traces to the last standing test.
            if (FNavTestTraceRecords* Records = GTestTraceRecords)
            {
                Records->StandingTests.Add(FStandingTestRecord{Entry.Key, I, {}});
            }
            const FStandingCorrection C =
                TryCorrectStandingImpactPoint(Context, D.ImpactPoints[I], Context.Profiles->CharacterCapsuleOverlapProfile,
                                              Data.MaxWalkableSlopeAngle, Data.MaxStepHeight, Context.Profiles->CapsuleTries, R, H);
            // A corrected point takes the new location and normal but keeps its tiles and trace
            // origin. Its surface type becomes Unknown, as it does for a failed one, because the
            // old classification belonged to the uncorrected point.
            if (C.bResult && C.Location)
            {
                AddImpactPoint(O, D.TraceFromTiles[I], D.TraceToTiles[I], D.TraceHitTiles[I], *C.Location, C.Normal.Get(FVector::ZeroVector),
                               EImpactPointType::FoundImpactPoint, ETileSurfaceType::Unknown, D.TracedFromPoints[I],
                               C.bFirstTryWalkable ? EImpactPointComplexityType::NoOverlap : EImpactPointComplexityType::CorrectedOverlap);
            }
            else
            {
                AddImpactPoint(O, D.TraceFromTiles[I], D.TraceToTiles[I], D.TraceHitTiles[I], D.ImpactPoints[I], D.ImpactNormals[I],
                               EImpactPointType::IsOverlapping, ETileSurfaceType::Unknown, D.TracedFromPoints[I],
                               EImpactPointComplexityType::Overlap);
            }
        }
    }
}

// Sweeps a capsule of half the agent's half height down through the point and looks for a foot
// position with room above it. The first try may accept ground straight below; each failed try
// shifts the sweep sideways, away from what it hit. With Tries below 1 no sweep is made.
FStandingCorrection TryCorrectStandingImpactPoint(const FNavAnalysisContext& Context, const FVector& Point, const FTraceProfile& Profile,
                                                  float MaxSlope, float MaxStep, int32 Tries, float Radius, float HalfHeight)
{
    FStandingCorrection Result;
    const int32 TileSize = Context.TileSize();
    const float G = HalfHeight * 0.5f;
    const FTraceShapeArgs Shape = PurroTrace::MakeAgentShape(Profile, Radius, G);
    // The sweep starts above the lower half of the standing agent. With HalfHeight = 90, G is 45,
    // the centre starts 136 above the point and the capsule's bottom 91 above it. It ends with the
    // centre at the bottom of the point's tile.
    FVector Start = NavGridMath::UpBy(Point, 3.0 * G + 1.0);
    const double Bottom = UTileFunctionLibrary::GetWorldByTileAnchor(Point, ETileAnchor::CenterBottom, TileSize, 1).Z;
    FVector End(Point.X, Point.Y, Bottom);
    const FTarnwickTile PointTile = UTileFunctionLibrary::GetTileByWorld(Point, TileSize);
    TArray<FHitResult> Hits;
    for (int32 Try = 0; Try < Tries; ++Try)
    {
        Hits.Reset();
        const bool bSwept = PurroTrace::DoSweepTrace(Context.Collision, Hits, Start, End, Profile, Shape);
        if (FNavTestTraceRecords* Records = GTestTraceRecords; Records && !Records->StandingTests.IsEmpty())
        {
            Records->StandingTests.Last().Tries.Add(FStandingTestTry{MakeTestTrace(Start, End, Hits), {}});
        }
        if (!bSwept && Hits.IsEmpty())
        {
            // Nothing to stand on below the point: no correction.
            return Result;
        }
        if (Try == 0)
        {
            // Picks the highest contact no more than MaxStep above the point, provided that no hit
            // is too steep. With the point at Z = 100 and MaxStep = 45, contacts at 110, 130 and
            // 150 give 130, since 150 is over the limit of 145.
            const FHitResult* Candidate = nullptr;
            float Highest = 0.0f;
            const float StepLimit = static_cast<float>(Point.Z) + MaxStep;
            for (const FHitResult& Hit : Hits)
            {
                // This flag keeps the first try's verdict through later tries. The caller reads it
                // to choose between NoOverlap and CorrectedOverlap, so later tries must not change
                // it.
                Result.bFirstTryWalkable = true;
                if (NavGridMath::SlopeSingle(Hit.ImpactNormal) > MaxSlope)
                {
                    Result.bFirstTryWalkable = false;
                    break;
                }
                const float Z = static_cast<float>(Hit.ImpactPoint.Z);
                if (!(Z > StepLimit) && (!Candidate || Z > Highest))
                {
                    Candidate = &Hit;
                    Highest = Z;
                }
            }
            // One steep hit discards the candidate, even if it was chosen before the steep hit was
            // reached.
            if (Candidate && Result.bFirstTryWalkable)
            {
                const double F = Bottom + static_cast<double>(static_cast<float>(std::abs(Candidate->ImpactPoint.Z - Bottom)));
                // A true result means blocked, hence the negation. F is the foot height, so F + G
                // is the centre of the short capsule standing there.
                if (!DoVerticalClearanceTrace(Context, FVector(End.X, End.Y, F + G), G, Profile, Shape))
                {
                    Result.bResult = true;
                    Result.Location = FVector(End.X, End.Y, F);
                    Result.Normal = Candidate->ImpactNormal;
                    return Result;
                }
            }
        }
        const FHitResult& Hit = *NavGridMath::EarliestHit(Hits);
        // The hit location is the capsule's centre at contact, so going down by G gives its foot.
        const FVector Foot = NavGridMath::UpBy(Hit.Location, -G);
        const FVector Dir = NavGridMath::SafeUnit(FVector(Hit.ImpactPoint.X - Foot.X, Hit.ImpactPoint.Y - Foot.Y, 0.0));
        // Rim is the point on the capsule's edge, at foot height, in the direction of the contact.
        // Offset is then how far inside that edge the contact lies: with Radius = 35 and a contact
        // 20 from the axis it is 15, giving a push of 16.
        const FVector Rim = Foot + Dir * Radius;
        const float Offset = Horizontal(Hit.ImpactPoint, Rim);
        // The shifted foot must still lie in the tile of the original point, as the result is
        // stored under that tile. This cheap test comes first and spares the clearance sweep when
        // it fails.
        if (UTileFunctionLibrary::GetTileByWorld(Foot, TileSize) == PointTile &&
            !DoVerticalClearanceTrace(Context, Hit.Location, G, Profile, Shape) && !(GetSurfaceSlopeDegrees(Hit.ImpactNormal) > MaxSlope))
        {
            Result.bResult = true;
            Result.Location = Foot;
            Result.Normal = Hit.ImpactNormal;
            return Result;
        }
        const float Push = Offset + 1.0f;
        // Only the horizontal part of the normal moves the sweep, so a contact facing straight up
        // causes no shift.
        const double NX = Hit.Location.X + Hit.Normal.X * Push;
        const double NY = Hit.Location.Y + Hit.Normal.Y * Push;
        // Start and End move together and keep their heights, so the next sweep is vertical too.
        Start.X = End.X = NX;
        Start.Y = End.Y = NY;
    }
    return Result;
}

// Returns true when something is in the way. Point is the capsule's centre, and the sweep starts
// one unit higher to leave the surface it rests on. With HalfHeight = 45 and a centre at Z = 145,
// the centre travels from 146 to 280.
bool DoVerticalClearanceTrace(const FNavAnalysisContext& Context, const FVector& Point, float HalfHeight, const FTraceProfile& Profile,
                              const FTraceShapeArgs& Shape)
{
    TArray<FHitResult> Hits;
    const FVector Start = NavGridMath::UpBy(Point, 1.0);
    const FVector End = NavGridMath::UpBy(Point, 3.0f * HalfHeight);
    const bool bBlocked = PurroTrace::DoSweepTrace(Context.Collision, Hits, Start, End, Profile, Shape);
    // A clearance sweep of a standing correction belongs to its latest try.
    if (FNavTestTraceRecords* Records = GTestTraceRecords; Records && !Records->StandingTests.IsEmpty() && !Records->StandingTests.Last().Tries.IsEmpty())
    {
        Records->StandingTests.Last().Tries.Last().ClearanceTraces.Add(MakeTestTrace(Start, End, Hits));
    }
    return bBlocked || !Hits.IsEmpty();
}

bool CanStepUp(const FHitResult& Hit, float MaxStepHeight, float MaxSlope)
{
    if (NavGridMath::SlopeDouble(Hit.ImpactNormal) > MaxSlope)
    {
        return false;
    }
    // The rise is measured from the start of the sweep to the capsule's centre at contact, not to
    // the contact point. A rise of exactly MaxStepHeight passes, and so does a descent.
    return !(static_cast<float>(Hit.Location.Z - Hit.TraceStart.Z) > MaxStepHeight);
}

bool CanWalkTo(const FNavAnalysisContext& Context, const FVector& From, const FVector& To, const FTraceProfile& Profile)
{
    const FNavGenerationData& Data = *Context.Data;
    const float R = CapsuleRadius(Context);
    const float H = CapsuleHalfHeight(Context);
    // The direct step needs only a few queries, so it goes first; the simulation may need one or
    // two sweeps per step. Passing -1 lets the simulation derive its step count from the distance.
    if (TryStepTo(Context, From, To, Profile, Data.MaxWalkableSlopeAngle, Data.MaxStepHeight, R, H))
    {
        return true;
    }
    const float Threshold = Context.Profiles ? Context.Profiles->DistanceToTargetThreshold : 2.0f;
    return TraceMoveSimulation(Context, From, To, Profile, Threshold, Data.MaxWalkableSlopeAngle, Data.MaxStepHeight, R, H, -1);
}

bool TryStepTo(const FNavAnalysisContext& Context, const FVector& From, const FVector& To, const FTraceProfile& Profile, float MaxSlope,
               float MaxStep, float Radius, float HalfHeight)
{
    if (std::abs(static_cast<float>(To.Z - From.Z)) > MaxStep)
    {
        return false;
    }
    const FTraceShapeArgs Shape = PurroTrace::MakeAgentShape(Profile, Radius, HalfHeight);
    // The capsule stands with its bottom 2 units above each point (its centre a half height higher):
    // a capsule centred on the point would start inside the ground, and the sweep's contact with the
    // ground at its start would hide any wall between the points. The ground probes below reach the
    // half height and a step further down for that reason.
    const FVector Start = NavGridMath::UpBy(From, HalfHeight + 2.0);
    const FVector End = NavGridMath::UpBy(To, HalfHeight + 2.0);
    TArray<FHitResult> Hits;
    // The return value is not needed, because the hits alone decide what follows.
    PurroTrace::DoSweepTrace(Context.Collision, Hits, Start, End, Profile, Shape);
    if (Hits.IsEmpty())
    {
        return HasWalkableGroundBetween(Context, Start, End, Profile, MaxSlope, MaxStep, HalfHeight);
    }
    const FHitResult& Hit = *NavGridMath::EarliestHit(Hits);
    const float Length = static_cast<float>((End - Start).Size());
    // Only an obstacle in the last fifth of the way may be stepped onto directly. Over a length of
    // 100, a hit at 85 qualifies, while one at 75 goes on to the side step. A zero length gives 0
    // and also goes there, without a division.
    const float Fraction = Length > 0.0f ? Hit.Distance / Length : 0.0f;
    if (Fraction > 0.8f && CanStepUp(Hit, MaxStep, MaxSlope) &&
        HasWalkableGroundBetween(Context, Start, NavGridMath::UpBy(End, MaxStep), Profile, MaxSlope, MaxStep, HalfHeight))
    {
        return true;
    }
    return TrySideStepTo(Context, Start, End, Hit, Profile, MaxSlope, MaxStep, Radius, HalfHeight);
}

// Probes the ground at one third and two thirds of the way from A to B, not at the ends. Both
// probes must find a surface within the slope limit, so a gap under either one fails the move.
bool HasWalkableGroundBetween(const FNavAnalysisContext& Context, const FVector& A, const FVector& B, const FTraceProfile& Profile,
                              float MaxSlope, float MaxStep, float HalfHeight)
{
    // A and B are expected at HalfHeight + 2 above the ground, so this depth reaches MaxStep below
    // the line between the ground points. When the caller raises B by MaxStep, the probes start
    // higher and reach less far down: with MaxStep = 45 the second starts 30 higher and reaches
    // only 15 below.
    const float Depth = MaxStep + HalfHeight + 2.0f;
    TArray<FHitResult> Hits;
    for (const int32 I : {1, 2})
    {
        const FVector P = A + (B - A) * static_cast<double>(static_cast<float>(I) * 0.33333334f);
        Hits.Reset();
        PurroTrace::DoLineTrace(Context.Collision, Hits, P, NavGridMath::UpBy(P, -Depth), Profile);
        const FHitResult* Hit = NavGridMath::EarliestHit(Hits);
        if (!Hit || NavGridMath::SlopeSingle(Hit->Normal) > MaxSlope)
        {
            return false;
        }
    }
    return true;
}

// Start and End are capsule centres already lifted off the ground. Success means that a spot
// beside End can be reached, not End itself.
bool TrySideStepTo(const FNavAnalysisContext& Context, const FVector& Start, const FVector& End, const FHitResult& Hit,
                   const FTraceProfile& Profile, float MaxSlope, float MaxStep, float Radius, float HalfHeight)
{
    // Turns the obstacle's normal a quarter turn in the horizontal plane, which gives a direction
    // along its face. Both tries go to this same side.
    const FVector Side = NavGridMath::SafeUnit(FVector(Hit.Normal.Y, -Hit.Normal.X, 0.0));
    const FTraceShapeArgs Shape = PurroTrace::MakeAgentShape(Profile, Radius, HalfHeight);
    TArray<FHitResult> Hits;
    for (const int32 I : {1, 2})
    {
        // With Radius = 35 the targets lie 17.5 and then 70 units beside End.
        FVector Target = End + Side * static_cast<double>(I == 1 ? 0.5f * Radius : 2.0f * Radius);
        Hits.Reset();
        PurroTrace::DoSweepTrace(Context.Collision, Hits, Start, Target, Profile, Shape);
        if (const FHitResult* SideHit = NavGridMath::EarliestHit(Hits))
        {
            if (!CanStepUp(*SideHit, MaxStep, MaxSlope))
            {
                continue;
            }
            // A low enough obstacle is treated as climbed, so the ground probes run toward a
            // raised target.
            Target.Z += MaxStep;
        }
        if (HasWalkableGroundBetween(Context, Start, Target, Profile, MaxSlope, MaxStep, HalfHeight))
        {
            return true;
        }
    }
    return false;
}

// Moves half a radius toward the goal. It stays level unless the flag asks to aim at the goal's
// height, and the flag is cleared here, so it lasts for one step.
FVector GetNextSimulationStep(const FVector& Current, const FVector& Goal, float Radius, bool& bAimAtGoalHeight)
{
    const double AimZ = bAimAtGoalHeight ? Goal.Z : Current.Z;
    bAimAtGoalHeight = false;
    const FVector Aim(Goal.X, Goal.Y, AimZ);
    const FVector Dir = NavGridMath::SafeUnit(Aim - Current);
    const FVector Next = Current + Dir * static_cast<double>(Radius * 0.5f);
    const FVector Onward = NavGridMath::SafeUnit(Aim - Next);
    // If the direction to the aim changes after the step, the step went past it, and the goal is
    // returned instead. With Radius = 35 and 10 units left, the 17.5 step overshoots, the dot
    // product is -1 and the agent lands on Goal, at the goal's own height.
    if (std::abs(static_cast<float>(FVector::DotProduct(Onward, Dir)) - 1.0f) > 0.0001f)
    {
        return Goal;
    }
    return Next;
}

bool SnapSimulationToGround(const FNavAnalysisContext& Context, FVector& Position, float HalfHeight, float MaxSlope, float Ref,
                            const FTraceProfile& Profile, const FTraceShapeArgs& Shape)
{
    TArray<FHitResult> Hits;
    PurroTrace::DoSweepTrace(Context.Collision, Hits, Position, NavGridMath::UpBy(Position, -HalfHeight), Profile, Shape);
    const FHitResult* Hit = NavGridMath::EarliestHit(Hits);
    // No ground within a half height counts as success and leaves the position where it is.
    if (!Hit)
    {
        return true;
    }
    Position = NavGridMath::UpBy(Hit->Location, 1.0);
    // Fails only if both normals are too steep and the agent ended above Ref, so sliding down a
    // steep face is allowed but climbing it is not. Position has been moved by then even when the
    // result is false.
    const bool bSteep = NavGridMath::SlopeDouble(Hit->Normal) > MaxSlope && NavGridMath::SlopeDouble(Hit->ImpactNormal) > MaxSlope;
    return !(bSteep && static_cast<double>(Ref) < Position.Z);
}

bool TraceMoveSimulation(const FNavAnalysisContext& Context, const FVector& From, const FVector& To, const FTraceProfile& Profile,
                         float DistanceThreshold, float MaxSlope, float MaxStep, float Radius, float HalfHeight, int32 Steps, int32* OutSteps)
{
    const FTraceShapeArgs Shape = PurroTrace::MakeAgentShape(Profile, Radius, HalfHeight);
    const FVector Start = NavGridMath::UpBy(From, HalfHeight + 1.0);
    const FVector Goal = NavGridMath::UpBy(To, HalfHeight + 1.0);
    if (Steps == -1)
    {
        // Allows about twice the steps a straight walk needs, leaving some for detours and pushes.
        // A distance of 320 with Radius = 32 gives 40 steps, though 20 steps of 16 would cover it.
        Steps = static_cast<int32>(std::ceil(static_cast<float>((Goal - Start).Size()) * (4.0f / Radius)));
    }
    // Written before the early return, so the caller gets the count even when no step is
    // simulated.
    if (OutSteps)
    {
        *OutSteps = Steps;
    }
    if (Steps < 1)
    {
        return false;
    }
    FVector Current = Start;
    TArray<FVector>* Positions = GTestTraceRecords && GTestTraceRecords->bRecordSimulations ? &GTestTraceRecords->SimulationPositions : nullptr;
    if (Positions)
    {
        Positions->Add(Current);
    }
    // Each step's end position, however the step ends.
    const auto Stepped = [&Positions, &Current] {
        if (Positions) Positions->Add(Current);
    };
    // Ref is the height that later positions are compared with, and Acc the distance gathered
    // since it was taken. Together they limit the height change over a stretch, not just within
    // one step.
    float Ref = static_cast<float>(Current.Z);
    float Acc = 0.0f;
    bool bAimAtGoalHeight = false;
    const float T = DistanceThreshold * DistanceThreshold;
    const auto Arrived = [&Goal, T](const FVector& P) { return !(FVector::DistSquared(Goal, P) > static_cast<double>(T)); };
    TArray<FHitResult> Hits;
    for (int32 Step = 0; Step < Steps; ++Step)
    {
        // Catches a start already within the threshold and positions that a previous step's lift,
        // push or ground snap brought there.
        if (Arrived(Current))
        {
            return true;
        }
        const FVector Previous = Current;
        const FVector Next = GetNextSimulationStep(Current, Goal, Radius, bAimAtGoalHeight);
        Hits.Reset();
        PurroTrace::DoSweepTrace(Context.Collision, Hits, Current, Next, Profile, Shape);
        if (!Hits.IsEmpty())
        {
            const FHitResult& Hit = Hits[0];
            Current = Hit.Location;
            if (Arrived(Current))
            {
                Stepped();
                return true;
            }
            const float H = Horizontal(Current, Previous);
            // Only climbs are checked. A purely vertical rise has no horizontal distance to divide
            // by and is left to the MaxStep check below.
            if (Current.Z > Previous.Z && H != 0.0f)
            {
                const float Rise = std::atan(std::abs(static_cast<float>(Current.Z - Previous.Z)) / H) * NavGridMath::RadToDeg;
                if (Rise > MaxSlope)
                {
                    Stepped();
                    return false;
                }
            }
            const float Slope = NavGridMath::SlopeSingle(Hit.Normal);
            float Lift = 0.0f;
            if (Slope > MaxSlope)
            {
                // Height of the contact above the capsule's bottom. With HalfHeight = 90, a centre
                // at Z = 191 and a contact at 121, it is 20, so the agent is lifted by 21 to clear
                // the edge. A contact higher than MaxStep is a wall and gives no lift.
                const float Contact = static_cast<float>(Hit.ImpactPoint.Z - (Hit.Location.Z - HalfHeight));
                Lift = (Contact > 0.0f && Contact <= MaxStep) ? Contact + 1.0f : 0.0f;
            }
            else
            {
                // On a walkable slope the lift is the rise over the whole planned step, even if
                // the sweep stopped early: 17.5 units at 30 degrees give about 10.1.
                Lift = static_cast<float>((Next - Previous).Size()) * std::tan(Slope / NavGridMath::RadToDeg);
                if (std::abs(Lift) > MaxStep)
                {
                    Lift = 0.0f;
                }
            }
            if (Lift > 0.0f)
            {
                // After a lift the next step heads for the goal's height instead of staying level.
                bAimAtGoalHeight = true;
            }
            float Push = 0.0f;
            if (Hit.Normal.Z <= 0.0001)
            {
                // Moves the agent off vertical or overhanging faces, by between a tenth and half
                // of the radius. With Radius = 35, a contact 40 from the previous position gives
                // 5, and one 36 away gives the minimum of 3.5.
                Push = std::max(std::min(Horizontal(Hit.ImpactPoint, Previous) - Radius, Radius * 0.5f), Radius * 0.1f);
            }
            Current.X += Hit.Normal.X * Push;
            Current.Y += Hit.Normal.Y * Push;
            Current.Z = Hit.Location.Z + Lift;
            Stepped();
            // Compared before Ref is renewed, otherwise each step would be measured against itself
            // and any climb would pass.
            if (std::abs(Ref - static_cast<float>(Current.Z)) > MaxStep)
            {
                return false;
            }
            Acc += Hit.Distance;
            if (Acc >= Radius * 0.5f)
            {
                Ref = static_cast<float>(Current.Z);
                Acc = 0.0f;
            }
        }
        else
        {
            Current = Next;
            // Tested before the ground snap, because the snap may change the height and carry the
            // agent out of the threshold.
            if (Arrived(Current))
            {
                Stepped();
                return true;
            }
            const bool bGrounded = SnapSimulationToGround(Context, Current, HalfHeight, MaxSlope, Ref, Profile, Shape);
            Stepped();
            if (!bGrounded)
            {
                return false;
            }
            // A free step only adds to Acc; Ref itself is renewed by a later step that hits
            // something.
            Acc += Radius * 0.25f;
        }
    }
    // The steps ran out before the goal was reached.
    return false;
}
}
