/*
 * Turns the sampled surface points of tiles into links between neighbouring tiles. Points of two
 * tiles are paired, a pair is tested by height, slope or trace, and what passes goes into the
 * WalkLinks of the source tile, keyed by the target tile. FindAndConnectNeighbors has to run
 * first, since it replaces a tile's path entry and would wipe links made before it.
 * FindAndConnectClimbableSurfaces then adds climbs inside one tile map, and
 * FindAndConnectBorderTiles joins outer tiles to own ones and notes the joined pairs in
 * BorderTiles.
 */
#include "Navigation/PurroNavGridSurface.h"

#include "Navigation/PurroTrace.h"
#include "Engine/HitResult.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "NavGridMath.h"

namespace PurroNavGrid
{
namespace
{
constexpr double MinLinkLength = 1e-4;

// Stricter than GetWalkableImpactPointIndices: a FoundImpactPointWrongTile record fails here
// though a walk link may still use it, so the point lists of a path tile can lack a point that its
// links start from.
bool IsUsableRecord(const FTarnwickTileData& D, int32 I)
{
    return D.ImpactPointTypes[I] == EImpactPointType::FoundImpactPoint &&
           (D.SurfaceTypes[I] == ETileSurfaceType::Walkable || D.SurfaceTypes[I] == ETileSurfaceType::Climbable);
}

FTarnwickPathTileData MakeFreshPathTile(const FTarnwickTile& Tile, int32 TileSize)
{
    FTarnwickPathTileData P;
    P.Tile = Tile;
    P.TileSize = TileSize;
    return P;
}

// An existing entry is returned as it stands, and TileSize then has no effect. The reference
// points into the map, so callers finish with it before they add another tile, which may move the
// storage.
FTarnwickPathTileData& FindOrAddPathTile(FPathTileMap& PathTiles, const FTarnwickTile& Tile, int32 TileSize)
{
    if (FTarnwickPathTileData* Found = PathTiles.Find(Tile))
    {
        return *Found;
    }
    return PathTiles.Add(Tile, MakeFreshPathTile(Tile, TileSize));
}
}

// On false Out is left untouched. From (0,0,0) to (30,40,0) gives Distance 50 and Direction (0.6,
// 0.8, 0).
bool MakeLink(FTarnwickWalkLink& Out, const FVector& From, const FVector& To, const FVector& Normal, EPathConnectionType Type)
{
    // Two points at one spot make no move: a link of length 0 would have no direction.
    const double Length = (To - From).Size();
    if (Length < MinLinkLength)
    {
        return false;
    }
    Out.From = From;
    Out.To = To;
    Out.Normal = Normal;
    Out.Distance = static_cast<float>(Length);
    Out.Direction = (To - From) * (1.0 / static_cast<double>(Out.Distance));
    Out.Cost = 999.0f;
    Out.ConnectionType = Type;
    return true;
}

// SurfaceType picks the surface, so despite the name the result need not be walkable. The returned
// numbers are record indices in rising order, valid for points, normals and types alike because
// AddImpactPoint grows those arrays together.
TArray<int32> GetWalkableImpactPointIndices(const FTarnwickTileData& Data, ETileSurfaceType SurfaceType)
{
    TArray<int32> Out;
    for (int32 I = 0; I < Data.SurfaceTypes.Num(); ++I)
    {
        const EImpactPointType Type = Data.ImpactPointTypes[I];
        if (Data.SurfaceTypes[I] == SurfaceType &&
            (Type == EImpactPointType::FoundImpactPoint || Type == EImpactPointType::FoundImpactPointWrongTile))
        {
            Out.Add(I);
        }
    }
    return Out;
}

// Tests the Walkable source points against the Walkable target points pair by pair, so one
// neighbour can receive several links. They run one way; the way back needs a second call with the
// tiles swapped.
void TryWalkTo(const FNavAnalysisContext& Context, FTarnwickPathTileData& Path, const FTarnwickTile& NeighborTile,
               const FTarnwickTileData& TargetData, const FTarnwickTileData& SourceData, const FTraceProfile& Profile)
{
    // An entry for the neighbour, of whatever link type, ends the call. That keeps a repeated call
    // from doubling links, but a climb link stored first would also block the walk links.
    if (!Context.Profiles || Path.WalkLinks.Contains(NeighborTile))
    {
        return;
    }
    const FNavGenerationData& Data = *Context.Data;
    const TArray<int32> Sources = GetWalkableImpactPointIndices(SourceData, ETileSurfaceType::Walkable);
    const TArray<int32> Targets = GetWalkableImpactPointIndices(TargetData, ETileSurfaceType::Walkable);
    for (const int32 S : Sources)
    {
        const FVector& SP = SourceData.ImpactPoints[S];
        const FVector& SN = SourceData.ImpactNormals[S];
        for (const int32 T : Targets)
        {
            const FVector& TP = TargetData.ImpactPoints[T];
            // Positive when the source lies higher. With MaxStepHeight 45, Z 100 to Z 70 gives 30
            // and goes on, while Z 100 to Z 40 gives 60 and is dropped before CanWalkTo is asked.
            const float DZ = static_cast<float>(SP.Z - TP.Z);
            if (std::abs(DZ) > Data.MaxStepHeight)
            {
                continue;
            }
            // A short drop onto a NoOverlap point of walkable slope is accepted without CanWalkTo.
            // Taken upwards, the same pair has a negative DZ and must pass CanWalkTo, so a link
            // may exist in one direction alone.
            const bool bStepDown = TargetData.ImpactPointComplexityType[T] == EImpactPointComplexityType::NoOverlap && DZ > 0.0f &&
                                   !(DZ > Data.MaxStepHeight) &&
                                   !(NavGridMath::SlopeSingle(TargetData.ImpactNormals[T]) > Data.MaxWalkableSlopeAngle);
            if (!bStepDown && !CanWalkTo(Context, SP, TP, Profile))
            {
                continue;
            }
            FVector Normal = (SN + TargetData.ImpactNormals[T]) * 0.5;
            // Opposed normals cancel to a sum near zero, which has no usable direction to scale
            // up; it is stored as it is.
            if (Normal.SizeSquared() > 1e-8)
            {
                Normal = Normal / Normal.Size();
            }
            FTarnwickWalkLink Link;
            if (MakeLink(Link, SP, TP, Normal, EPathConnectionType::Walkable))
            {
                Path.WalkLinks.FindOrAdd(NeighborTile).Add(Link);
            }
        }
    }
}

// Returns true when the end of Tiles is reached or there are no profiles, and false when tiles
// remain or the cursor gives no starting place. The caller sets Cursor to a key of Tiles to begin;
// it is cleared at the end.
bool FindAndConnectNeighbors(const FNavAnalysisContext& Context, FPathTileMap& PathTiles, const FTileDataMap& Tiles,
                             TOptional<FTarnwickTile>& Cursor, int32 Budget, bool bIsBorder)
{
    if (!Context.Profiles)
    {
        return true;
    }
    if (!Cursor)
    {
        return false;
    }
    // The starting place is found by walking the map, so Tiles must keep its iteration order
    // between runs, or tiles could be skipped.
    FTileDataMap::TConstIterator It(Tiles);
    while (It && It.Key() != *Cursor)
    {
        ++It;
    }
    if (!It)
    {
        return false;
    }
    PathTiles.Reserve(PathTiles.Num() + Tiles.Num());
    const int32 TileSize = Context.TileSize();
    TArray<FTarnwickTile> Neighbors;
    // A Budget of zero or below still handles one tile. The iterator moves on before the budget is
    // checked, so a run that ends exactly on the last tile already counts as finished.
    for (int32 Done = 0; It && Done < FMath::Max(1, Budget); ++It, ++Done)
    {
        const FTarnwickTile K = It.Key();
        const FTarnwickTileData& D = It.Value();
        Cursor = K;
        FTarnwickPathTileData& Path = PathTiles.FindOrAdd(K);
        // Starting from a fresh value lets a tile be handled twice without doubling its points or
        // links.
        Path = MakeFreshPathTile(K, TileSize);
        Path.IsBorderTile = bIsBorder;
        for (int32 I = 0; I < D.ImpactPoints.Num(); ++I)
        {
            if (IsUsableRecord(D, I))
            {
                Path.ImpactPointLocations.Add(D.ImpactPoints[I]);
                Path.ImpactPointNormals.Add(D.ImpactNormals[I]);
                Path.SurfaceTypes.Add(D.SurfaceTypes[I]);
            }
        }
        Neighbors.Reset();
        TarnwickTileNeighbors::GetAllNeighbors(K, Neighbors);
        // Links go from K outwards. The reverse ones are made when N is itself the tile being
        // handled.
        for (const FTarnwickTile& N : Neighbors)
        {
            if (const FTarnwickTileData* ND = Tiles.Find(N))
            {
                TryWalkTo(Context, Path, N, *ND, D, Context.Profiles->GridConnectionProfile);
            }
        }
    }
    if (!It)
    {
        Cursor.Reset();
        return true;
    }
    return false;
}

// Both ends are moved off their surfaces along the normals by HalfHeight. The trace is then read
// in opposite ways: a Walkable target needs a hit, a Climbable one needs a clear sweep.
bool CanClimbTo(const FNavAnalysisContext& Context, const FVector& From, const FVector& To, const FVector& FromNormal,
                const FVector& ToNormal, ETileSurfaceType ToSurfaceType, float HalfHeight, const FTraceProfile& Profile,
                FTraceShapeArgs Shape)
{
    const FVector FromOff = From + FromNormal * HalfHeight;
    const FVector ToOff = To + ToNormal * HalfHeight;
    TArray<FHitResult> Hits;
    const auto Record = [&Hits](const FVector& Start, const FVector& End) {
        if (FNavTestTraceRecords* Records = FNavTestTraceRecorder::Current())
        {
            const FHitResult* Hit = NavGridMath::EarliestHit(Hits);
            Records->ClimbingTraces.Add(FNavTestTrace{Start, End, Hit ? Hit->Location : End, Hit != nullptr});
        }
    };
    if (ToSurfaceType == ETileSurfaceType::Walkable)
    {
        const FVector Start = NavGridMath::UpBy(FromOff, 2.0);
        // Ends below the ground so that the line has to cross it. With HalfHeight 90 and a floor
        // point at Z 200 whose normal is straight up, ToOff lies at 290 and End at 110, which is
        // 90 under the floor.
        const FVector End = NavGridMath::UpBy(ToOff, -2.0 * HalfHeight);
        const bool bHit = PurroTrace::DoLineTrace(Context.Collision, Hits, Start, End, Profile);
        Record(Start, End);
        return bHit || !Hits.IsEmpty();
    }
    // Shape is a copy, so halving the radius leaves the caller's shape as it was.
    Shape.Radius *= 0.5f;
    const bool bHit = PurroTrace::DoSweepTrace(Context.Collision, Hits, FromOff, ToOff, Profile, Shape);
    Record(FromOff, ToOff);
    return !bHit && Hits.IsEmpty();
}

namespace
{
// The climb record from A's point to B's point and its reverse; false for points at one spot.
bool MakeClimbLinks(FTarnwickWalkLink& Up, FTarnwickWalkLink& Back, const FVector& A, const FVector& B, const FVector& NA, const FVector& NB)
{
    const FVector Normal = NavGridMath::SafeUnit(NA + NB);
    if (!MakeLink(Up, A, B, Normal, EPathConnectionType::Climbable))
    {
        return false;
    }
    // Distance, Normal, Cost and type hold for both ways; the ends and the direction are what
    // differ.
    Back = Up;
    Back.From = B;
    Back.To = A;
    Back.Direction = -Up.Direction;
    return true;
}
}

// Climbs start at Climbable points of TileA, so swapping the tiles can change the result. A pair
// that passes gets a link each way. Earlier links are not looked for, so a second call for the
// same tiles would double them.
void ConnectClimbableTiles(const FNavAnalysisContext& Context, const FTarnwickTile& TileA, const FTarnwickTileData& DataA,
                           const FTarnwickTile& TileB, const FTarnwickTileData& DataB, FPathTileMap& PathTiles, FBorderTileMap& BorderTiles)
{
    if (!Context.Profiles)
    {
        return;
    }
    const FNavGenerationData& Data = *Context.Data;
    const int32 TileSize = Context.TileSize();
    // Both entries are made up front so that the FindChecked calls below succeed. The links are
    // written through new lookups because the second add may move the first entry.
    FindOrAddPathTile(PathTiles, TileA, TileSize);
    FindOrAddPathTile(PathTiles, TileB, TileSize);
    const FTraceProfile& Profile = Context.Profiles->NeighborTraceProfile;
    bool bAny = false;
    for (int32 I = 0; I < DataA.SurfaceTypes.Num(); ++I)
    {
        if (DataA.SurfaceTypes[I] != ETileSurfaceType::Climbable)
        {
            continue;
        }
        for (int32 J = 0; J < DataB.SurfaceTypes.Num(); ++J)
        {
            const ETileSurfaceType SJ = DataB.SurfaceTypes[J];
            if (SJ != ETileSurfaceType::Walkable && SJ != ETileSurfaceType::Climbable)
            {
                continue;
            }
            const FTraceShapeArgs Shape = PurroTrace::MakeAgentShape(Profile, Data.GetCapsuleRadius(false), -1.0f);
            if (!CanClimbTo(Context, DataA.ImpactPoints[I], DataB.ImpactPoints[J], DataA.ImpactNormals[I], DataB.ImpactNormals[J], SJ,
                            Data.GetCapsuleHalfHeight(false), Profile, Shape))
            {
                continue;
            }
            FTarnwickWalkLink Up;
            FTarnwickWalkLink Back;
            if (!MakeClimbLinks(Up, Back, DataA.ImpactPoints[I], DataB.ImpactPoints[J], DataA.ImpactNormals[I], DataB.ImpactNormals[J]))
            {
                continue;
            }
            bAny = true;
            PathTiles.FindChecked(TileA).WalkLinks.FindOrAdd(TileB).Add(Up);
            PathTiles.FindChecked(TileB).WalkLinks.FindOrAdd(TileA).Add(Back);
        }
    }
    if (bAny && PathTiles.FindChecked(TileB).WalkLinks.Contains(TileA))
    {
        BorderTiles.FindOrAdd(TileB).ConnectedOuterBorderTiles.Add(TileA);
    }
}

void ConnectBorderTile(const FNavAnalysisContext& Context, const FTarnwickTile& OuterTile, const FTarnwickTileData& OuterData,
                       const TArray<FTarnwickTile>& AdjacentTiles, FPathTileMap& PathTiles, FBorderTileMap& BorderTiles,
                       const FTileDataMap& OwnTiles)
{
    const FTraceProfile& Profile = Context.Profiles->GridConnectionProfile;
    const int32 TileSize = Context.TileSize();
    for (const FTarnwickTile& T : AdjacentTiles)
    {
        const FTarnwickTileData* TD = OwnTiles.Find(T);
        if (!TD)
        {
            continue;
        }
        // Walk links in both directions come before ConnectClimbableTiles, whose links would make
        // TryWalkTo return early.
        TryWalkTo(Context, FindOrAddPathTile(PathTiles, OuterTile, TileSize), T, *TD, OuterData, Profile);
        FTarnwickPathTileData& Inner = FindOrAddPathTile(PathTiles, T, TileSize);
        TryWalkTo(Context, Inner, OuterTile, OuterData, *TD, Profile);
        if (PathTiles.FindChecked(T).WalkLinks.Contains(OuterTile))
        {
            BorderTiles.FindOrAdd(T).ConnectedOuterBorderTiles.Add(OuterTile);
        }
        ConnectClimbableTiles(Context, OuterTile, OuterData, T, *TD, PathTiles, BorderTiles);
    }
}
}

// For a climbable tile and one neighbour this tries just the closest pair of points, unlike
// ConnectClimbableTiles. If that pair fails the trace, the neighbour gets no climb from this tile.
void NavGrid::FindAndConnectClimbableSurfaces(const FNavAnalysisContext& Context, FPathTileMap& PathTiles, const FTileDataMap& Tiles)
{
    if (!Context.Profiles)
    {
        return;
    }
    const FNavGenerationData& Data = *Context.Data;
    const int32 TileSize = Context.TileSize();
    const FTraceProfile& Profile = Context.Profiles->NeighborTraceProfile;
    TArray<FTarnwickTile> Neighbors;
    for (const auto& Entry : Tiles)
    {
        const FTarnwickTileData& D = Entry.Value;
        if (!D.SurfaceTypes.Contains(ETileSurfaceType::Climbable))
        {
            continue;
        }
        Neighbors.Reset();
        TarnwickTileNeighbors::GetAllNeighbors(Entry.Key, Neighbors);
        for (const FTarnwickTile& N : Neighbors)
        {
            const FTarnwickTileData* E = Tiles.Find(N);
            if (!E)
            {
                continue;
            }
            int32 BestI = INDEX_NONE;
            int32 BestJ = INDEX_NONE;
            float Best = 0.0f;
            for (int32 I = 0; I < D.SurfaceTypes.Num(); ++I)
            {
                if (D.SurfaceTypes[I] != ETileSurfaceType::Climbable)
                {
                    continue;
                }
                for (int32 J = 0; J < E->SurfaceTypes.Num(); ++J)
                {
                    if (E->SurfaceTypes[J] != ETileSurfaceType::Walkable && E->SurfaceTypes[J] != ETileSurfaceType::Climbable)
                    {
                        continue;
                    }
                    const float Sq = static_cast<float>(FVector::DistSquared(D.ImpactPoints[I], E->ImpactPoints[J]));
                    // The INDEX_NONE test lets the first pair in, as Best starts at 0. Pairs 40
                    // and 30 units apart give 1600 and 900, so the second wins; on a tie the
                    // earlier pair stays.
                    if (BestI == INDEX_NONE || Sq < Best)
                    {
                        BestI = I;
                        BestJ = J;
                        Best = Sq;
                    }
                }
            }
            if (BestI == INDEX_NONE)
            {
                continue;
            }
            const FTraceShapeArgs Shape = PurroTrace::MakeAgentShape(Profile, Data.GetCapsuleRadius(false), -1.0f);
            if (!PurroNavGrid::CanClimbTo(Context, D.ImpactPoints[BestI], E->ImpactPoints[BestJ], D.ImpactNormals[BestI],
                                          E->ImpactNormals[BestJ], E->SurfaceTypes[BestJ], Data.GetCapsuleHalfHeight(false), Profile, Shape))
            {
                continue;
            }
            FTarnwickWalkLink Up;
            FTarnwickWalkLink Back;
            if (!PurroNavGrid::MakeClimbLinks(Up, Back, D.ImpactPoints[BestI], E->ImpactPoints[BestJ], D.ImpactNormals[BestI], E->ImpactNormals[BestJ]))
            {
                continue;
            }
            FTarnwickPathTileData& From = PurroNavGrid::FindOrAddPathTile(PathTiles, Entry.Key, TileSize);
            From.WalkLinks.FindOrAdd(N).Add(Up);
            From.IsClimbable = true;
            // A tile with no Climbable point is skipped by the outer loop, so the way back from a
            // Walkable target is stored here. A Climbable target lies in a tile the loop visits
            // itself, where it looks for its own climbs.
            if (E->SurfaceTypes[BestJ] == ETileSurfaceType::Walkable)
            {
                FTarnwickPathTileData& To = PurroNavGrid::FindOrAddPathTile(PathTiles, N, TileSize);
                To.WalkLinks.FindOrAdd(Entry.Key).Add(Back);
                To.IsClimbable = true;
            }
        }
    }
}

void FindAndConnectBorderTiles(const FNavAnalysisContext& Context, FPathTileMap& PathTiles, FBorderTileMap& BorderTiles,
                               const FTileDataMap& OuterTiles, const FTileDataMap& OwnTiles, const TSet<FTarnwickTile>& PathTileKeys,
                               const FTarnwickTile& GridTile)
{
    if (!Context.Profiles)
    {
        return;
    }
    const FNavGenerationData& Data = *Context.Data;
    // Taken before the loop, because ConnectBorderTile adds outer tiles to PathTiles as it goes. A
    // neighbour must be in this fixed set and in PathTiles to be joined.
    const TSet<FTarnwickTile> FaceTiles = PurroNavGrid::GetTilesOnGridFaces(PathTileKeys, GridTile, Data);
    TArray<FTarnwickTile> GridNeighbors;
    TarnwickTileNeighbors::GetAllNeighbors(GridTile, GridNeighbors);
    TArray<FTarnwickTile> Neighbors;
    TArray<FTarnwickTile> Adjacent;
    for (const auto& Entry : OuterTiles)
    {
        // Diagonal neighbours of GridTile count too. Tiles of GridTile itself are passed over, as
        // the neighbour list leaves out its centre.
        if (!GridNeighbors.Contains(UTileFunctionLibrary::GetGridTileByTile(Entry.Key, Data.GridSize, Data.TileSize)))
        {
            continue;
        }
        Neighbors.Reset();
        Adjacent.Reset();
        TarnwickTileNeighbors::GetAllNeighbors(Entry.Key, Neighbors);
        for (const FTarnwickTile& N : Neighbors)
        {
            if (FaceTiles.Contains(N) && PathTiles.Contains(N))
            {
                Adjacent.Add(N);
            }
        }
        if (!Adjacent.IsEmpty())
        {
            PurroNavGrid::ConnectBorderTile(Context, Entry.Key, Entry.Value, Adjacent, PathTiles, BorderTiles, OwnTiles);
        }
    }
}
