/*
 * Turns collision sweeps between tiles into classified surface data for a navigation grid. A sweep
 * from one tile toward another yields impact points, each marked by whether it lies in the target
 * tile and which way its normal faces. Other steps sort those records into tiles to trace again,
 * keep outside tiles that touch the grid's own faces, merge near-identical points and label
 * surfaces by slope. Results travel in maps keyed by tile, whose records hold parallel arrays read
 * with one shared index. The functions keep no results of their own between calls; they write to
 * containers supplied by the caller.
 */
#include "Navigation/PurroNavGridSurface.h"

#include "Navigation/GridTilePartBuilding.h"
#include "Navigation/PurroTrace.h"
#include "Engine/HitResult.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "NavGridMath.h"

namespace PurroNavGrid
{
namespace
{
// The sweep IdentifyTileCollisionPoints makes from FromTile toward ToTile: calls Visit(HitTile,
// Point, Normal, Type, TracedFrom) for each hit, or once with no impact point when nothing is hit.
// The hits go straight to the caller's record, without a record of their own in between.
template <typename FVisit>
void TraceTileCollisionPoints(const FNavAnalysisContext& Context, const FTarnwickTile& FromTile, const FTarnwickTile& ToTile,
                              const FTraceProfile& Profile, FVisit&& Visit)
{
    const int32 TileSize = Context.TileSize();
    const FVector Start = UTileFunctionLibrary::GetWorldByTile(FromTile, TileSize, true);
    FVector Target = UTileFunctionLibrary::GetWorldByTile(ToTile, TileSize, true);
    if (FromTile == ToTile)
    {
        // With equal tiles, Target - Start would be zero and give no direction. One unit down
        // makes the sweep go straight down: with a TileSize of 50 it ends 1 + 25 = 26 units below
        // the centre.
        Target.Z -= 1.0;
    }
    const FVector Direction = NavGridMath::SafeUnit(Target - Start);
    // Runs half a tile beyond the target centre, so that surfaces in the far half of the tile are
    // reached as well.
    const FVector End = Target + Direction * (TileSize * 0.5);
    const FTraceShapeArgs Shape = PurroTrace::MakeAgentShape(Profile, static_cast<float>(TileSize) * 0.5f, -1.0f);
    // One list per thread, kept between sweeps (Visit traces nothing).
    static thread_local TArray<FHitResult> Hits;
    Hits.Reset();
    PurroTrace::DoSweepTrace(Context.Collision, Hits, Start, End, Profile, Shape);
    for (const FHitResult& Hit : Hits)
    {
        const FTarnwickTile HitTile = UTileFunctionLibrary::GetTileByWorld(Hit.ImpactPoint, TileSize);
        EImpactPointType Type = EImpactPointType::FoundImpactPoint;
        // The tile test comes first, so a hit outside ToTile is reported as wrong tile whatever
        // its normal. Within ToTile, a normal at right angles to the sweep gives a dot product of
        // 0 and counts as opposite.
        if (HitTile != ToTile)
        {
            Type = EImpactPointType::FoundImpactPointWrongTile;
        }
        else if (static_cast<float>(FVector::DotProduct(Hit.Normal, Direction)) >= 0.0f)
        {
            Type = EImpactPointType::FoundImpactPointOppositeNormal;
        }
        Visit(HitTile, Hit.ImpactPoint, Hit.Normal, Type, Start);
    }
    if (Hits.IsEmpty())
    {
        // The zero vectors are placeholders, not a hit at the world origin; readers must look at
        // the type before using the point or normal.
        Visit(ToTile, FVector::ZeroVector, FVector::ZeroVector, EImpactPointType::NoImpactPoint, Start);
    }
}
}

FTarnwickTileData IdentifyTileCollisionPoints(const FNavAnalysisContext& Context, const FTarnwickTile& FromTile,
                                              const FTarnwickTile& ToTile, const FTraceProfile& Profile)
{
    // All hits of the sweep share this one record, even those in other tiles;
    // CategorizeImpactPoints splits them up by tile instead.
    FTarnwickTileData Out;
    TraceTileCollisionPoints(Context, FromTile, ToTile, Profile,
                             [&](const FTarnwickTile& HitTile, const FVector& Point, const FVector& Normal, EImpactPointType Type, const FVector& From)
                             {
                                 AddImpactPoint(Out, FromTile, ToTile, HitTile, Point, Normal, Type, ETileSurfaceType::Unknown, From,
                                                EImpactPointComplexityType::NoData);
                             });
    return Out;
}

void CategorizeImpactPoints(const FNavAnalysisContext& Context, FTileDataMap& Out, const FTarnwickTile& FromTile,
                            const FTarnwickTile& ToTile, const FTraceProfile& Profile)
{
    // Each impact point goes to the record of the tile it lies in.
    TraceTileCollisionPoints(Context, FromTile, ToTile, Profile,
                             [&](const FTarnwickTile& HitTile, const FVector& Point, const FVector& Normal, EImpactPointType Type, const FVector& From)
                             {
                                 AddImpactPoint(Out.FindOrAdd(HitTile), FromTile, ToTile, HitTile, Point, Normal, Type, ETileSurfaceType::Unknown,
                                                From, EImpactPointComplexityType::NoData);
                             });
}

void TraceForSurfacesFromNeighborTiles(const FNavAnalysisContext& Context, FTileDataMap& Out, const TSet<FTarnwickTile>& SkipTiles,
                                       const FTileDataMap& TraceFrom, const FTraceProfile& Profile)
{
    // The key is the tile to sweep toward and its TraceFromTiles are the starting points. Out must
    // be a different map, since the sweeps add keys to it while TraceFrom is being walked.
    for (const auto& Entry : TraceFrom)
    {
        for (const FTarnwickTile& From : Entry.Value.TraceFromTiles)
        {
            if (!SkipTiles.Contains(From))
            {
                CategorizeImpactPoints(Context, Out, From, Entry.Key, Profile);
            }
        }
    }
}

void SortImpactPointTilesAndNeighbors(const FNavAnalysisContext& Context, FTileDataMap& Out, TArray<FTarnwickTile>& NoImpactTiles,
                                      TSet<FTarnwickTile>& OverlappingTiles, TArray<FTarnwickTile>& OppositeNormalTiles,
                                      const FTileDataMap& In, const FVector& GridLocation)
{
    // Without profiles there is nothing to test overlaps with, so all the output containers stay
    // as they were.
    if (!Context.Profiles)
    {
        return;
    }
    const FNavGenerationData& Data = *Context.Data;
    Out.Reserve(In.Num());
    const FTraceProfile& Profile = Context.Profiles->NeighborTraceProfile;
    const FTraceShapeArgs Shape = PurroTrace::MakeAgentShape(Profile, static_cast<float>(Data.TileSize) * 0.5f, -1.0f);
    TArray<FOverlapResult> Overlaps;
    for (const auto& Entry : In)
    {
        const FTarnwickTile& K = Entry.Key;
        if (!UTileFunctionLibrary::IsTileInsideGridTile(K, GridLocation, Data.GridSize, Data.TileSize))
        {
            continue;
        }
        const FTarnwickTileData& D = Entry.Value;
        for (int32 I = 0; I < D.ImpactPointTypes.Num(); ++I)
        {
            FTarnwickTileData& OutEntry = Out.FindOrAdd(K);
            const EImpactPointType Type = D.ImpactPointTypes[I];
            if (Type == EImpactPointType::IsOverlapping || Type == EImpactPointType::IsOverlappingOutsideGrid)
            {
                // A point recorded as overlapping is tested again with the neighbour profile. If
                // the shape still overlaps at the source tile, that tile is noted and the point is
                // dropped; otherwise the point carries on and its source is kept below like that
                // of an ordinary hit.
                Overlaps.Reset();
                const FVector FromCentre = UTileFunctionLibrary::GetWorldByTile(D.TraceFromTiles[I], Data.TileSize, true);
                if (PurroTrace::DoOverlappingTest(Context.Collision, Overlaps, FromCentre, Profile, Shape))
                {
                    OverlappingTiles.Add(D.TraceFromTiles[I]);
                    continue;
                }
            }
            FTarnwickTile Source = D.TraceFromTiles[I];
            // The trace ended in a tile other than its target, so the next one starts from between
            // source and target instead of repeating the same path.
            if (D.TraceToTiles[I] != D.TraceHitTiles[I])
            {
                Source = TarnwickTileNeighbors::Midpoint(D.TraceFromTiles[I], D.TraceToTiles[I]);
            }
            if (Type == EImpactPointType::NoImpactPoint)
            {
                NoImpactTiles.Add(D.TraceHitTiles[I]);
            }
            else if (Type == EImpactPointType::FoundImpactPointOppositeNormal)
            {
                OppositeNormalTiles.Add(D.TraceHitTiles[I]);
            }
            else
            {
                // Only TraceFromTiles is filled in these records. That is enough for
                // TraceForSurfacesFromNeighborTiles, but code that indexes the other arrays must
                // not be given them.
                OutEntry.TraceFromTiles.Add(Source);
            }
        }
    }
    for (const auto& Entry : Out)
    {
        NoImpactTiles.RemoveAll([&Entry](const FTarnwickTile& T) { return T == Entry.Key; });
    }
}

TSet<FTarnwickTile> GetTilesOnGridFaces(const TSet<FTarnwickTile>& Tiles, const FTarnwickTile& GridTile, const FNavGenerationData& Data)
{
    // A set, because an edge tile lies on two faces and a corner tile on three.
    TSet<FTarnwickTile> Out;
    for (const ETileDirection Direction : {ETileDirection::Forward, ETileDirection::Backward, ETileDirection::Left, ETileDirection::Right,
                                           ETileDirection::Up, ETileDirection::Down})
    {
        for (const FTarnwickTile& T : GridTilePart::GetBorderTilesOnGridFace(Direction, GridTile, Tiles, Data.TileSize, Data.GridSize))
        {
            Out.Add(T);
        }
    }
    return Out;
}

void FilterInvalidNeighborGridTiles(FTileDataMap& Out, const FTileDataMap& In, const FTarnwickTile& GridTile,
                                    const TSet<FTarnwickTile>& OwnTiles, const FNavGenerationData& Data)
{
    const TSet<FTarnwickTile> FaceTiles = GetTilesOnGridFaces(OwnTiles, GridTile, Data);
    const FVector GridCentre = UTileFunctionLibrary::GetWorldByGridTile(GridTile, Data.GridSize, Data.TileSize, true);
    TArray<FTarnwickTile> Neighbors;
    for (const auto& Entry : In)
    {
        // Tiles inside the grid are left out; what remains must border one of the grid's own face
        // tiles to be kept.
        if (UTileFunctionLibrary::IsTileInsideGridTile(Entry.Key, GridCentre, Data.GridSize, Data.TileSize))
        {
            continue;
        }
        Neighbors.Reset();
        TarnwickTileNeighbors::GetSideAndVerticalNeighbors(Entry.Key, Neighbors);
        for (const FTarnwickTile& N : Neighbors)
        {
            if (FaceTiles.Contains(N))
            {
                Out.Add(Entry.Key, Entry.Value);
                // One touching neighbour is enough, so the entry is copied once at most.
                break;
            }
        }
    }
}

namespace
{
// A group of merged records; the count is 32-bit, so a large group cannot wrap.
struct FImpactCluster
{
    // Sums are stored rather than means, so a point joins by plain addition and the mean is found
    // by dividing by Count. First is the index of the point that opened the group; its tiles and
    // type stand for the whole group.
    FVector PointSum;
    FVector NormalSum;
    int32 Count = 0;
    int32 First = 0;
};
}

void CombineSimilarImpactPointResults(const FNavAnalysisContext& Context, FTileDataMap& Out, const FTileDataMap& In)
{
    if (!Context.Profiles)
    {
        return;
    }
    const float P = Context.Profiles->MergeImpactPointsTolerance;
    const float PSquared = P * P;
    // This is a lower limit on a dot product, not an angle: a higher value merges fewer normals.
    const float N = Context.Profiles->MergeNormalsTolerance;
    Out.Reserve(Out.Num() + In.Num());
    TArray<FImpactCluster> Clusters;
    for (const auto& Entry : In)
    {
        const FTarnwickTileData& D = Entry.Value;
        Clusters.Reset();
        Clusters.Reserve(D.ImpactPoints.Num());
        for (int32 I = 0; I < D.ImpactPoints.Num(); ++I)
        {
            // A miss holds a zero point and normal, which would distort the means.
            if (D.ImpactPointTypes[I] == EImpactPointType::NoImpactPoint)
            {
                continue;
            }
            // The first group that accepts the point takes it, and each addition moves that
            // group's mean, so input order matters. With a tolerance of 10 and equal normals,
            // points at 0, 8 and 16 give {0, 8} and {16}: the mean is 4 by then, and 16 is 12
            // away. In reverse order 16 and 8 pair up instead.
            FImpactCluster* Accepting = nullptr;
            for (FImpactCluster& C : Clusters)
            {
                const FVector MeanPoint = C.PointSum / static_cast<double>(C.Count);
                // The mean is not scaled back to unit length. Normals that differ make it shorter,
                // which lowers the dot product and makes the group stricter about new members.
                const FVector MeanNormal = C.NormalSum / static_cast<double>(C.Count);
                if (FVector::DistSquared(D.ImpactPoints[I], MeanPoint) <= static_cast<double>(PSquared) &&
                    static_cast<float>(FVector::DotProduct(D.ImpactNormals[I], MeanNormal)) >= N)
                {
                    Accepting = &C;
                    break;
                }
            }
            if (Accepting)
            {
                Accepting->PointSum += D.ImpactPoints[I];
                Accepting->NormalSum += D.ImpactNormals[I];
                ++Accepting->Count;
            }
            else
            {
                Clusters.Add(FImpactCluster{D.ImpactPoints[I], D.ImpactNormals[I], 1, I});
            }
        }
        // A tile with nothing but misses gets no entry, and a tile already in Out keeps its
        // existing record rather than being merged with this one.
        if (Clusters.IsEmpty() || Out.Contains(Entry.Key))
        {
            continue;
        }
        FTarnwickTileData Merged;
        for (const FImpactCluster& C : Clusters)
        {
            const int32 F = C.First;
            // The averaged normal is made unit length again for the slope test, and the type is
            // set to Unknown so that AnalyzeTileSurfaceTypes will classify the merged point.
            AddImpactPoint(Merged, D.TraceFromTiles[F], D.TraceToTiles[F], D.TraceHitTiles[F], C.PointSum / static_cast<double>(C.Count),
                           NavGridMath::SafeUnit(C.NormalSum / static_cast<double>(C.Count)), D.ImpactPointTypes[F],
                           ETileSurfaceType::Unknown, D.TracedFromPoints[F], D.ImpactPointComplexityType[F]);
        }
        Out.Add(Entry.Key, MoveTemp(Merged));
    }
}

ETileSurfaceType ClassifySurface(const FVector& Normal, const FNavGenerationData& Data)
{
    // The cosine is clamped: a normal a little longer than one must not give a NaN angle, which
    // would pass every comparison below as walkable.
    const float Angle = NavGridMath::SlopeSingle(Normal);
    // The order of the tests matters, as each relies on the ones before. With limits of 45 and
    // 120, an angle of 45 is walkable, 80 climbable and 130 hangable, while exactly 120 stays
    // Unknown.
    if (Angle <= Data.MaxWalkableSlopeAngle)
    {
        return ETileSurfaceType::Walkable;
    }
    if (Angle < Data.MaxHangingAngle)
    {
        return ETileSurfaceType::Climbable;
    }
    if (Angle > Data.MaxHangingAngle)
    {
        return ETileSurfaceType::Hangable;
    }
    return ETileSurfaceType::Unknown;
}

void AnalyzeTileSurfaceTypes(FTileDataMap& Map, const FNavGenerationData& Data)
{
    for (auto& Entry : Map)
    {
        FTarnwickTileData& D = Entry.Value;
        for (int32 I = 0; I < D.SurfaceTypes.Num(); ++I)
        {
            // Types already decided are left alone, so a second pass over the same map with the
            // same settings changes nothing.
            if (D.SurfaceTypes[I] == ETileSurfaceType::Unknown)
            {
                D.SurfaceTypes[I] = ClassifySurface(D.ImpactNormals[I], Data);
            }
        }
    }
}

float GetSurfaceSlopeDegrees(const FVector& Normal)
{
    // The normal is scaled to unit length first, so callers may pass one of another length;
    // ClassifySurface uses its normal as given.
    return NavGridMath::SlopeSingle(NavGridMath::SafeUnit(Normal));
}
}
