#include "Navigation/NavGridPathPlanner.h"

#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "PurroNavTimers.h"

#include "Navigation/GridTilePartTypes.h"
#include "Navigation/PurroGridTilePart.h"
#include "Navigation/PurroTrace.h"
#include "Engine/CollisionQueryParams.h"
#include "Engine/World.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace NavGridPathPlanner
{
namespace
{
struct FTileHeapEntry
{
    int32 Node = 0;
    float F = 0.0f;
};

// The open list: a two-child array heap with the smallest F on top. A pop walks the hole the top
// leaves down to the bottom along the smaller children, then sifts the last entry up from there (fewer
// comparisons than a plain sift-down), choosing each child without a branch: the search's sums make
// that choice unpredictable. Equal sums leave in the order this walk gives them.
inline void TileHeapSiftUp(FTileHeapEntry* Heap, size_t Hole, FTileHeapEntry Value)
{
    while (Hole > 0)
    {
        const size_t Parent = (Hole - 1) / 2;
        if (!(Heap[Parent].F > Value.F))
        {
            break;
        }
        Heap[Hole] = Heap[Parent];
        Hole = Parent;
    }
    Heap[Hole] = Value;
}

inline void TileHeapPush(std::vector<FTileHeapEntry>& Heap, const FTileHeapEntry& Entry)
{
    Heap.push_back(Entry);
    TileHeapSiftUp(Heap.data(), Heap.size() - 1, Entry);
}

// Takes the entry with the smallest F off a heap that is not empty.
inline FTileHeapEntry TileHeapPop(std::vector<FTileHeapEntry>& Heap)
{
    FTileHeapEntry* H = Heap.data();
    const FTileHeapEntry Top = H[0];
    // The entries that stay, and the last of them, which refills the hole.
    const size_t Left = Heap.size() - 1;
    const FTileHeapEntry Last = H[Left];
    if (Left > 0)
    {
        size_t Hole = 0;
        size_t Child = 0;
        while (Child < (Left - 1) / 2)
        {
            Child = 2 * (Child + 1);
            Child -= H[Child].F > H[Child - 1].F ? 1 : 0;
            H[Hole] = H[Child];
            Hole = Child;
        }
        if ((Left & 1) == 0 && Child == (Left - 2) / 2)
        {
            Child = 2 * (Child + 1);
            H[Hole] = H[Child - 1];
            Hole = Child - 1;
        }
        TileHeapSiftUp(H, Hole, Last);
    }
    Heap.pop_back();
    return Top;
}

size_t TileSearchHash(const FTarnwickTile& Tile, uint64 Salt)
{
    uint64 H = (static_cast<uint64>(static_cast<uint32>(Tile.X)) << 32 | static_cast<uint32>(Tile.Y)) ^
               ((static_cast<uint64>(static_cast<uint32>(Tile.Z)) << 32 | static_cast<uint32>(Salt)) * 0x9E3779B97F4A7C15ull);
    H ^= H >> 33;
    H *= 0xFF51AFD7ED558CCDull;
    H ^= H >> 33;
    H *= 0xC4CEB9FE1A85EC53ull;
    H ^= H >> 33;
    return static_cast<size_t>(H);
}

// What the tile search reads of one path-tile snapshot, packed into one stream of words so that an
// expansion reads one short run of memory: per tile a record of its tile, the index of its first
// link, its neighbour count and border flag, then per walk-link neighbour (in the map's order) the
// neighbour, its link count and the number of its own record in this snapshot (-1 when the snapshot
// does not have it; records are numbered from 0 in the map's order), followed by the cost and distance of each of its links (in list order). A neighbour is stored
// as its offset from the tile in one word when every offset of the tile fits in a byte and no
// neighbour has more than 255 links, else in full. The points the links reach
// are kept apart: only the path the search keeps needs them. Snapshots never change, so one copy
// serves every search over the same snapshot.
class FTileSearchGraph
{
public:
    explicit FTileSearchGraph(const FPathTileMap& Map)
    {
        const size_t Count = static_cast<size_t>(Map.Num());
        Offsets.reserve(Count);
        // Where each neighbour's record word goes, filled in once every record is placed.
        std::vector<std::pair<size_t, FTarnwickTile>> RecordWords;
        for (const auto& [Tile, Data] : Map)
        {
            bool bNarrow = true;
            for (const auto& [NeighborTile, Links] : Data.WalkLinks)
            {
                bNarrow = bNarrow && FitsByte(NeighborTile.X - Tile.X) && FitsByte(NeighborTile.Y - Tile.Y) && FitsByte(NeighborTile.Z - Tile.Z) &&
                          Links.Num() <= 0xFF;
            }
            Offsets.push_back(static_cast<uint32>(Stream.size()));
            Lower = FTarnwickTile(std::min(Lower.X, Tile.X), std::min(Lower.Y, Tile.Y), std::min(Lower.Z, Tile.Z));
            Upper = FTarnwickTile(std::max(Upper.X, Tile.X), std::max(Upper.Y, Tile.Y), std::max(Upper.Z, Tile.Z));
            Stream.push_back(static_cast<uint32>(Tile.X));
            Stream.push_back(static_cast<uint32>(Tile.Y));
            Stream.push_back(static_cast<uint32>(Tile.Z));
            Stream.push_back(static_cast<uint32>(LinkPoints.size()));
            Stream.push_back(static_cast<uint32>(Data.WalkLinks.Num()) | (Data.IsBorderTile ? BorderFlag : 0u) | (bNarrow ? 0u : WideFlag));
            for (const auto& [NeighborTile, Links] : Data.WalkLinks)
            {
                if (bNarrow)
                {
                    Stream.push_back(static_cast<uint32>(static_cast<uint8>(NeighborTile.X - Tile.X)) |
                                     static_cast<uint32>(static_cast<uint8>(NeighborTile.Y - Tile.Y)) << 8 |
                                     static_cast<uint32>(static_cast<uint8>(NeighborTile.Z - Tile.Z)) << 16 |
                                     static_cast<uint32>(Links.Num()) << 24);
                }
                else
                {
                    Stream.push_back(static_cast<uint32>(NeighborTile.X));
                    Stream.push_back(static_cast<uint32>(NeighborTile.Y));
                    Stream.push_back(static_cast<uint32>(NeighborTile.Z));
                    Stream.push_back(static_cast<uint32>(Links.Num()));
                }
                RecordWords.emplace_back(Stream.size(), NeighborTile);
                Stream.push_back(0);
                for (const FTarnwickWalkLink& Link : Links)
                {
                    Stream.push_back(std::bit_cast<uint32>(Link.Cost));
                    Stream.push_back(std::bit_cast<uint32>(Link.Distance));
                    LinkPoints.push_back(Link.To);
                }
            }
        }
        size_t Size = 16;
        while (Size < Count * 2)
        {
            Size *= 2;
        }
        Index.assign(Size, -1);
        Mask = Size - 1;
        for (size_t Record = 0; Record < Offsets.size(); ++Record)
        {
            size_t Cell = TileSearchHash(TileAt(static_cast<int32>(Record)), 0) & Mask;
            while (Index[Cell] >= 0)
            {
                Cell = (Cell + 1) & Mask;
            }
            Index[Cell] = static_cast<int32>(Record);
        }
        for (const auto& [Word, Tile] : RecordWords)
        {
            Stream[Word] = static_cast<uint32>(Find(Tile));
        }
    }

    // The tile's record, or -1 when the snapshot does not have it. A tile outside the box of the
    // snapshot's tiles is known to be missing without looking.
    int32 Find(const FTarnwickTile& Tile) const
    {
        if (Tile.X < Lower.X || Tile.Y < Lower.Y || Tile.Z < Lower.Z || Tile.X > Upper.X || Tile.Y > Upper.Y || Tile.Z > Upper.Z)
        {
            return -1;
        }
        for (size_t Cell = TileSearchHash(Tile, 0) & Mask;; Cell = (Cell + 1) & Mask)
        {
            const int32 Record = Index[Cell];
            if (Record < 0 || TileAt(Record) == Tile)
            {
                return Record;
            }
        }
    }
    // The number of records; records are numbered from 0 in the map's order.
    int32 Num() const { return static_cast<int32>(Offsets.size()); }
    // Asks for the record's words ahead of their use.
    void Prefetch(int32 Record) const { __builtin_prefetch(Stream.data() + Offsets[static_cast<size_t>(Record)]); }
    bool IsBorder(int32 Record) const { return (Stream[Offsets[static_cast<size_t>(Record)] + 4] & BorderFlag) != 0; }

    // Calls Visit(neighbour tile, the neighbour's record, first link index, link count, the links'
    // cost and distance words) for each neighbour of the record, in order.
    template <typename VisitT>
    void ForEachNeighbor(int32 Record, VisitT&& Visit) const
    {
        const uint32* W = Stream.data() + Offsets[static_cast<size_t>(Record)];
        const FTarnwickTile Tile(static_cast<int32>(W[0]), static_cast<int32>(W[1]), static_cast<int32>(W[2]));
        int32 Link = static_cast<int32>(W[3]);
        const uint32 Header = W[4];
        const uint32 Neighbors = Header & CountMask;
        const bool bWide = (Header & WideFlag) != 0;
        W += 5;
        for (uint32 N = 0; N < Neighbors; ++N)
        {
            FTarnwickTile Neighbor;
            int32 Links = 0;
            if (bWide)
            {
                Neighbor = FTarnwickTile(static_cast<int32>(W[0]), static_cast<int32>(W[1]), static_cast<int32>(W[2]));
                Links = static_cast<int32>(W[3]);
                W += 4;
            }
            else
            {
                const uint32 Packed = W[0];
                Neighbor = FTarnwickTile(Tile.X + static_cast<int8>(Packed & 0xFFu), Tile.Y + static_cast<int8>((Packed >> 8) & 0xFFu),
                                         Tile.Z + static_cast<int8>((Packed >> 16) & 0xFFu));
                Links = static_cast<int32>(Packed >> 24);
                W += 1;
            }
            const int32 NeighborRecord = static_cast<int32>(W[0]);
            ++W;
            Visit(Neighbor, NeighborRecord, Link, Links, W);
            Link += Links;
            W += 2 * Links;
        }
    }
    static float LinkCost(const uint32* Words, int32 I) { return std::bit_cast<float>(Words[2 * I]); }
    static float LinkDistance(const uint32* Words, int32 I) { return std::bit_cast<float>(Words[2 * I + 1]); }
    const FVector& LinkPoint(int32 Link) const { return LinkPoints[static_cast<size_t>(Link)]; }

private:
    // The header word: the neighbour count below the two flags.
    static constexpr uint32 BorderFlag = 1u << 31;
    static constexpr uint32 WideFlag = 1u << 30;
    static constexpr uint32 CountMask = WideFlag - 1;

    static bool FitsByte(int32 V) { return V >= -128 && V <= 127; }
    FTarnwickTile TileAt(int32 Record) const
    {
        const uint32* W = Stream.data() + Offsets[static_cast<size_t>(Record)];
        return FTarnwickTile(static_cast<int32>(W[0]), static_cast<int32>(W[1]), static_cast<int32>(W[2]));
    }

    // The box of the snapshot's tiles; empty (Lower above Upper) without tiles.
    FTarnwickTile Lower{INT32_MAX, INT32_MAX, INT32_MAX};
    FTarnwickTile Upper{INT32_MIN, INT32_MIN, INT32_MIN};
    std::vector<uint32> Stream;
    // Where each record starts in the stream.
    std::vector<uint32> Offsets;
    std::vector<FVector> LinkPoints;
    std::vector<int32> Index;
    size_t Mask = 0;
};

// The graphs of the snapshots this thread searched, keyed by the snapshot. An entry lives while its
// snapshot does: the weak reference tells a snapshot that is gone (and one whose address was reused)
// apart, and gone entries are dropped whenever the cache has doubled since the last sweep.
class FTileSearchGraphCache
{
public:
    TSharedPtr<const FTileSearchGraph> Get(const TSharedPtr<const FPathTileMap>& Snapshot)
    {
        if (const auto It = Entries.find(Snapshot.get()); It != Entries.end() && !It->second.Snapshot.expired())
        {
            return It->second.Graph;
        }
        if (Entries.size() >= SweepAt)
        {
            std::erase_if(Entries, [](const auto& Pair) { return Pair.second.Snapshot.expired(); });
            SweepAt = std::max<size_t>(64, Entries.size() * 2);
        }
        FEntry& Entry = Entries[Snapshot.get()];
        Entry.Snapshot = Snapshot;
        Entry.Graph = std::make_shared<const FTileSearchGraph>(*Snapshot);
        return Entry.Graph;
    }

private:
    struct FEntry
    {
        TWeakPtr<const FPathTileMap> Snapshot;
        TSharedPtr<const FTileSearchGraph> Graph;
    };
    std::unordered_map<const FPathTileMap*, FEntry> Entries;
    size_t SweepAt = 64;
};

FTileSearchGraphCache& ThreadGraphCache()
{
    static thread_local FTileSearchGraphCache Cache;
    return Cache;
}

// The working storage of tile searches, kept per thread and reused: nodes in a plain array, the heap,
// and the part slots with the path tiles each part had when the search began. A node whose tile its
// part's graph has is found by the tile's record in that graph (one array per slot); the others, tiles
// a walk link leads to outside the part, through an open addressing index from (tile, part slot) to
// node. Index cells carry the stamp of the search that wrote them, so a new search starts with an
// empty index without clearing it.
class FTileSearchScratch
{
public:
    // A node while the search runs: its point is looked up only for the nodes the path keeps.
    struct FNode : FTileSearchNodeState
    {
        // The link (in its part's graph) that last improved it; -1 for none.
        int32 Link = -1;
        // Its tile's record in its part's graph; -1 when that part does not have the tile.
        int32 Record = -1;
    };
    std::vector<FNode> Nodes;
    // The path's nodes from its end back to its start, as the retrace reads them.
    std::vector<FTileSearchNode> PathNodes;
    std::vector<FTileHeapEntry> Heap;
    std::vector<const PurroGridTilePart*> SlotParts;
    std::vector<TSharedPtr<const FPathTileMap>> SlotTiles;
    std::vector<TSharedPtr<const FTileSearchGraph>> SlotGraphs;
    // Per slot, the node of each record of its graph (-1 for none yet); only the first SlotParts.size()
    // are in use, the rest keep their storage for later searches.
    std::vector<std::vector<int32>> SlotNodes;
    // The slots of the chain's parts in chain order (a part listed twice keeps its first slot).
    std::vector<int32> ChainSlots;
    bool bInUse = false;

    void Begin(int32 ExpectedNodes)
    {
        Nodes.clear();
        PathNodes.clear();
        Heap.clear();
        SlotParts.clear();
        SlotTiles.clear();
        SlotGraphs.clear();
        ChainSlots.clear();
        Hashed = 0;
        if (ExpectedNodes > 0)
        {
            Nodes.reserve(static_cast<size_t>(ExpectedNodes));
            Heap.reserve(static_cast<size_t>(ExpectedNodes));
            Grow(static_cast<size_t>(ExpectedNodes) * 2);
        }
        if (Cells.empty())
        {
            Grow(1024);
        }
        if (++Stamp == 0)
        {
            std::fill(Cells.begin(), Cells.end(), FCell{});
            Stamp = 1;
        }
    }

    // Drops the parts' snapshots once the search is done.
    void End()
    {
        SlotTiles.clear();
        SlotGraphs.clear();
        SlotParts.clear();
    }

    int32 SlotOf(const PurroGridTilePart* Part)
    {
        for (size_t I = 0; I < SlotParts.size(); ++I)
        {
            if (SlotParts[I] == Part)
            {
                return static_cast<int32>(I);
            }
        }
        SlotParts.push_back(Part);
        SlotTiles.push_back(Part->GetPathTiles());
        SlotGraphs.push_back(ThreadGraphCache().Get(SlotTiles.back()));
        if (SlotNodes.size() < SlotParts.size())
        {
            SlotNodes.emplace_back();
        }
        SlotNodes[SlotParts.size() - 1].assign(static_cast<size_t>(SlotGraphs.back()->Num()), -1);
        return static_cast<int32>(SlotParts.size() - 1);
    }

    // The node of (Tile, Slot), or -1; Record is the tile's record in the slot's graph (-1 when the
    // graph does not have the tile).
    int32 Find(const FTarnwickTile& Tile, int32 Slot, int32 Record) const
    {
        if (Record >= 0)
        {
            return SlotNodes[static_cast<size_t>(Slot)][static_cast<size_t>(Record)];
        }
        for (size_t I = HashOf(Tile, Slot) & Mask;; I = (I + 1) & Mask)
        {
            const FCell& Cell = Cells[I];
            if (Cell.Stamp != Stamp)
            {
                return -1;
            }
            const FNode& Node = Nodes[static_cast<size_t>(Cell.Node)];
            if (Node.Tile == Tile && Node.Part == Slot)
            {
                return Cell.Node;
            }
        }
    }

    // Appends a node for a pair that has none yet.
    int32 Add(const FNode& Node)
    {
        const int32 Index = static_cast<int32>(Nodes.size());
        Nodes.push_back(Node);
        if (Node.Record >= 0)
        {
            SlotNodes[static_cast<size_t>(Node.Part)][static_cast<size_t>(Node.Record)] = Index;
            return Index;
        }
        if ((Hashed + 1) * 2 > Cells.size())
        {
            Grow(Cells.size() * 2);
        }
        ++Hashed;
        Insert(Index);
        return Index;
    }

private:
    struct FCell
    {
        int32 Node = 0;
        uint32 Stamp = 0;
    };
    std::vector<FCell> Cells;
    size_t Mask = 0;
    uint32 Stamp = 0;
    // How many nodes of this search went into the index.
    size_t Hashed = 0;

    static size_t HashOf(const FTarnwickTile& Tile, int32 Slot) { return TileSearchHash(Tile, static_cast<uint64>(Slot) + 1); }

    void Insert(int32 Index)
    {
        const FNode& Node = Nodes[static_cast<size_t>(Index)];
        size_t I = HashOf(Node.Tile, Node.Part) & Mask;
        while (Cells[I].Stamp == Stamp)
        {
            I = (I + 1) & Mask;
        }
        Cells[I] = FCell{Index, Stamp};
    }

    void Grow(size_t AtLeast)
    {
        size_t Size = Cells.empty() ? 1024 : Cells.size();
        while (Size < AtLeast)
        {
            Size *= 2;
        }
        if (Size == Cells.size())
        {
            return;
        }
        Cells.assign(Size, FCell{});
        Mask = Size - 1;
        if (Stamp == 0)
        {
            Stamp = 1;
        }
        for (size_t I = 0; I < Nodes.size(); ++I)
        {
            if (Nodes[I].Record < 0)
            {
                Insert(static_cast<int32>(I));
            }
        }
    }
};

// The calling thread's scratch, or a fresh one when a search runs inside another on the same thread
// (a sweep that plans).
class FTileSearchScratchLease
{
public:
    FTileSearchScratchLease()
    {
        static thread_local FTileSearchScratch Shared;
        if (Shared.bInUse)
        {
            Own = std::make_unique<FTileSearchScratch>();
            Scratch = Own.get();
        }
        else
        {
            Scratch = &Shared;
        }
        Scratch->bInUse = true;
    }
    ~FTileSearchScratchLease()
    {
        Scratch->End();
        Scratch->bInUse = false;
    }
    FTileSearchScratchLease(const FTileSearchScratchLease&) = delete;
    FTileSearchScratchLease& operator=(const FTileSearchScratchLease&) = delete;
    FTileSearchScratch& operator*() const { return *Scratch; }

private:
    std::unique_ptr<FTileSearchScratch> Own;
    FTileSearchScratch* Scratch = nullptr;
};

inline int32 TileSearchHeuristic(const FVector& Point, const FVector& Target, double HeightSpan, const FTileSearchConfig& Config)
{
    double Estimate = 0.0;
    if (HeightSpan >= Config.MinZDistanceToAcknowledge)
    {
        const double V = std::abs(Point.Z - Target.Z);
        const double D = FVector::Dist2D(Point, Target);
        const double Ratio = std::clamp(V / (HeightSpan + 1.0), 0.0, 1.0);
        const double Factor = 1.0 + (Config.MinVerticalFactor - 1.0) * Ratio;
        Estimate = D + V * Factor;
    }
    else
    {
        Estimate = Config.bUse2DHeuristics ? FVector::Dist2D(Point, Target) : FVector::Dist(Point, Target);
    }
    return static_cast<int32>(std::floor(Estimate + 0.5));
}

// The tile's centre, as UTileFunctionLibrary::GetWorldByTile gives it (single-precision sums), kept
// here so that the search's inner loop inlines it.
inline FVector TileSearchCentre(const FTarnwickTile& Tile, int32 TileSize)
{
    const float Half = static_cast<float>(TileSize) * 0.5f;
    return FVector(static_cast<double>(static_cast<float>(TileSize * Tile.X) + Half), static_cast<double>(static_cast<float>(TileSize * Tile.Y) + Half),
                   static_cast<double>(static_cast<float>(TileSize * Tile.Z) + Half));
}

FVector RetraceDirection(const FVector& From, const FVector& To)
{
    const FVector D = To - From;
    const double SizeSquared = D.SizeSquared();
    if (SizeSquared == 1.0)
    {
        return D;
    }
    if (SizeSquared < 1e-8)
    {
        return FVector::ZeroVector;
    }
    return D / std::sqrt(SizeSquared);
}
}

FTileSearchConfig FTileSearchConfig::FromDeveloperSettings()
{
    FTileSearchConfig Config;
    if (const UTarnwickNavigationDeveloperSettings* Settings = UTarnwickNavigationDeveloperSettings::Get())
    {
        Config.bPreallocateEstimations = Settings->PreallocateEstimations;
        Config.bUse2DHeuristics = Settings->Use2DHeuristics;
        Config.PathDirectionDegreeSensitivity = Settings->PathDirectionDegreeSensitivity;
        Config.MinVerticalFactor = Settings->NavCostConfig.MinVerticalFactor;
        Config.MinZDistanceToAcknowledge = Settings->NavCostConfig.MinZDistanceToAcknowledge;
    }
    return Config;
}

FFunnelSweep MakeNavigationWorldSweep(float Radius, uint8 Channel)
{
    // The query's parameters (and their tag's name) are made once per sweep function, not per sweep.
    const FCollisionQueryParams Params(FName(TEXT("FunnelTrace")), true);
    return [Radius, Channel, Params](const FVector& A, const FVector& B) {
        const UWorld* World = PurroTrace::GetNavigationWorld();
        if (!World)
        {
            return false;
        }
        return World->SweepTestByChannel(A, B, FQuat::Identity, static_cast<ECollisionChannel>(Channel), FCollisionShape::MakeSphere(Radius),
                                         Params);
    };
}

int32 CalculateHeuristic(const FVector& Point, const FVector& Target, double HeightSpan, const FTileSearchConfig& Config)
{
    return TileSearchHeuristic(Point, Target, HeightSpan, Config);
}

void RetraceTilePath(FRZ_TilePathResult& Result, TArrayView<const FTileSearchNode> Nodes, int32 StartIndex, int32 EndIndex,
                     float PathDirectionDegreeSensitivity)
{
    const float Threshold = std::cos(PathDirectionDegreeSensitivity * 0.017453292f);
    const bool bKeepAll = PathDirectionDegreeSensitivity <= 0.0f;
    TArray<FTilePathPoint>& Points = Result.TilePath.Points;
    Points.Reset();
    const auto IsNode = [&Nodes](int32 Index) { return Index >= 0 && Index < Nodes.Num(); };
    FVector LastKeptDirection = FVector::ZeroVector;
    int32 Index = IsNode(EndIndex) ? EndIndex : -1;
    bool bFirst = true;
    // Each node is visited once: parents always point at nodes closed earlier. Points are gathered end
    // first and turned round at the end.
    for (int32 Steps = 0; Index >= 0 && Index != StartIndex && Steps <= Nodes.Num(); ++Steps)
    {
        const FTileSearchNode& Node = Nodes[Index];
        const int32 ParentIndex = IsNode(Node.Parent) ? Node.Parent : -1;
        const FVector Direction = ParentIndex >= 0 ? RetraceDirection(Node.Location, Nodes[ParentIndex].Location) : FVector::ZeroVector;
        const float Dot = static_cast<float>(Direction | LastKeptDirection);
        if (bFirst || bKeepAll || Dot < Threshold)
        {
            Points.Add(FTilePathPoint{Node.Tile, Node.Location});
            LastKeptDirection = Direction;
        }
        bFirst = false;
        Index = ParentIndex;
    }
    if (IsNode(StartIndex))
    {
        Points.Add(FTilePathPoint{Nodes[StartIndex].Tile, Nodes[StartIndex].Location});
    }
    for (int32 L = 0, R = Points.Num() - 1; L < R; ++L, --R)
    {
        Swap(Points[L], Points[R]);
    }
}

void FunnelTrace(FRZ_TilePathResult& Result, const FFunnelSweep& Sweep)
{
    TArray<FTilePathPoint>& Points = Result.TilePath.Points;
    // A pass stops at the first clear sweep and removes the middle point. Sweeps before I - 1 joined
    // points the removal did not touch and hit before, so the next pass starts at I - 1: the outcome of
    // restarting from the first point, without repeating its sweeps.
    int32 I = 0;
    while (I + 2 < Points.Num())
    {
        if (!Sweep || !Sweep(Points[I].Location, Points[I + 2].Location))
        {
            Points.RemoveAt(I + 1);
            I = FMath::Max(0, I - 1);
        }
        else
        {
            ++I;
        }
    }
    for (FTilePathPoint& P : Points)
    {
        P.Tile = UTileFunctionLibrary::GetTileByWorld(P.Location, Result.TilePath.TileSize);
    }
}

namespace
{
thread_local TArray<FTarnwickTile>* GClosedSetTiles = nullptr;
}

FTileSearchClosedSetRecorder::FTileSearchClosedSetRecorder(TArray<FTarnwickTile>& InTiles) : Previous(GClosedSetTiles)
{
    GClosedSetTiles = &InTiles;
}

FTileSearchClosedSetRecorder::~FTileSearchClosedSetRecorder()
{
    GClosedSetTiles = Previous;
}

TArray<FTarnwickTile>* FTileSearchClosedSetRecorder::Current()
{
    return GClosedSetTiles;
}

void FindPath(const FRZ_GridTilePartPath& Chain, FRZ_TilePathResult& Result, const FTarnwickTile& StartTile, const FTarnwickTile& TargetTile,
              const FPartRef& StartPart, int32 TileSize, const FTarnwickMoveRequest& Settings, const FTileSearchConfig& Config,
              const FFunnelSweep& Sweep)
{
    Result = FRZ_TilePathResult{};
    if (!StartPart)
    {
        return;
    }
    const FVector StartCentre = TileSearchCentre(StartTile, TileSize);
    const FVector TargetCentre = TileSearchCentre(TargetTile, TileSize);
    const double HeightSpan = std::abs(TargetCentre.Z - StartCentre.Z);

    const FTileSearchScratchLease Lease;
    FTileSearchScratch& S = *Lease;
    TArray<FTarnwickTile>* const ClosedSetTiles = FTileSearchClosedSetRecorder::Current();
    int32 Expected = 0;
    if (Config.bPreallocateEstimations)
    {
        for (const FPartRef& Part : Chain.GridTileParts)
        {
            Expected += Part ? Part->GetPathTiles()->Num() : 0;
        }
    }
    S.Begin(Expected);
    for (const FPartRef& Part : Chain.GridTileParts)
    {
        if (Part)
        {
            S.ChainSlots.push_back(S.SlotOf(Part.get()));
        }
    }

    int32 CurrentSlot = S.SlotOf(StartPart.get());
    const FTileSearchGraph* CurrentGraph = S.SlotGraphs[static_cast<size_t>(CurrentSlot)].get();
    FVector StartLocation = StartCentre;
    if (const FTarnwickPathTileData* Data = S.SlotTiles[static_cast<size_t>(CurrentSlot)]->Find(StartTile);
        Data && !Data->ImpactPointLocations.IsEmpty())
    {
        StartLocation = Data->ImpactPointLocations[0];
    }
    FTileSearchScratch::FNode Start;
    Start.Tile = StartTile;
    Start.Part = CurrentSlot;
    Start.G = 0.0f;
    Start.H = static_cast<float>(CalculateHeuristic(StartLocation, TargetCentre, HeightSpan, Config));
    Start.Record = CurrentGraph->Find(StartTile);
    const int32 StartIndex = S.Add(Start);
    S.Heap.push_back(FTileHeapEntry{StartIndex, Start.H});
    float BestEstimate = Start.H;
    int32 EndIndex = -1;
    const float Greediness = Settings.TilePathfindingGreediness;
    const float TileSizeF = static_cast<float>(TileSize);
    static UTarnwickPerformanceDebugMenu::FTimerRef ReEvaluateTimer(TEXT("ReEvaluatePathTileMapPointer"));
    static UTarnwickPerformanceDebugMenu::FTimerRef LoopTimer(TEXT("FindPath::A* Search Loop"));
    {
        const FPurroNavTimerScope LoopScope(LoopTimer);
        while (!S.Heap.empty())
        {
            const int32 PoppedIndex = TileHeapPop(S.Heap).Node;
            const FTarnwickTile Tile = S.Nodes[static_cast<size_t>(PoppedIndex)].Tile;

            // The tile in the current part: known already when the node was made in that part.
            int32 Local = S.Nodes[static_cast<size_t>(PoppedIndex)].Part == CurrentSlot ? S.Nodes[static_cast<size_t>(PoppedIndex)].Record
                                                                                         : CurrentGraph->Find(Tile);
            if (Local < 0 || CurrentGraph->IsBorder(Local))
            {
                const bool bCurrentLacks = Local < 0;
                const FPurroNavTimerScope Timer(ReEvaluateTimer);
                for (const int32 Slot : S.ChainSlots)
                {
                    const FTileSearchGraph* Graph = S.SlotGraphs[static_cast<size_t>(Slot)].get();
                    const int32 Candidate = Graph->Find(Tile);
                    if (Candidate >= 0 && (!Graph->IsBorder(Candidate) || bCurrentLacks))
                    {
                        CurrentSlot = Slot;
                        CurrentGraph = Graph;
                        Local = Candidate;
                        break;
                    }
                }
            }
            if (Local < 0)
            {
                continue;
            }
            FTileSearchScratch::FNode& Popped = S.Nodes[static_cast<size_t>(PoppedIndex)];
            if (Popped.bClosed)
            {
                continue;
            }
            Popped.bClosed = true;
            if (ClosedSetTiles) ClosedSetTiles->Add(Tile);
            if (Tile == TargetTile)
            {
                EndIndex = PoppedIndex;
                break;
            }
            if (Popped.H < BestEstimate && !(Tile == StartTile))
            {
                BestEstimate = Popped.H;
                EndIndex = PoppedIndex;
            }
            const float PoppedG = Popped.G;
            CurrentGraph->ForEachNeighbor(Local, [&](const FTarnwickTile& NeighborTile, int32 NeighborRecord, int32 FirstLink, int32 LinkCount,
                                                         const uint32* Words) {
                int32 NeighborIndex = S.Find(NeighborTile, CurrentSlot, NeighborRecord);
                if (NeighborIndex >= 0 && S.Nodes[static_cast<size_t>(NeighborIndex)].bClosed)
                {
                    return;
                }
                // The estimate depends on the tile alone: made once, when the node is made.
                if (NeighborIndex < 0)
                {
                    FTileSearchScratch::FNode Fresh;
                    Fresh.Tile = NeighborTile;
                    Fresh.Part = CurrentSlot;
                    Fresh.H = static_cast<float>(TileSearchHeuristic(TileSearchCentre(NeighborTile, TileSize), TargetCentre, HeightSpan, Config));
                    Fresh.Record = NeighborRecord;
                    NeighborIndex = S.Add(Fresh);
                }
                FTileSearchScratch::FNode& Neighbor = S.Nodes[static_cast<size_t>(NeighborIndex)];
                for (int32 L = 0; L < LinkCount; ++L)
                {
                    const float Step = PoppedG + FTileSearchGraph::LinkCost(Words, L) + FTileSearchGraph::LinkDistance(Words, L) / TileSizeF;
                    const float G = Step * (1.0f - Greediness) + PoppedG * Greediness;
                    if (G < Neighbor.G)
                    {
                        Neighbor.G = G;
                        Neighbor.Parent = PoppedIndex;
                        Neighbor.Link = FirstLink + L;
                        if (NeighborRecord >= 0)
                        {
                            CurrentGraph->Prefetch(NeighborRecord);
                        }
                        TileHeapPush(S.Heap, FTileHeapEntry{NeighborIndex, G + Neighbor.H});
                    }
                }
            });
        }
    }

    if (EndIndex < 0)
    {
        return;
    }
    // The way back from the end, each node with its point (the start's own, else the point of the link
    // that last improved it), each node's parent the next one.
    bool bReachedStart = false;
    for (int32 I = EndIndex, Steps = 0; I >= 0 && Steps <= static_cast<int32>(S.Nodes.size()); I = S.Nodes[static_cast<size_t>(I)].Parent, ++Steps)
    {
        const FTileSearchScratch::FNode& Node = S.Nodes[static_cast<size_t>(I)];
        FTileSearchNode& Kept = S.PathNodes.emplace_back();
        static_cast<FTileSearchNodeState&>(Kept) = Node;
        Kept.Parent = Node.Parent >= 0 && I != StartIndex ? static_cast<int32>(S.PathNodes.size()) : -1;
        Kept.Location = I == StartIndex ? StartLocation
                        : Node.Link >= 0 ? S.SlotGraphs[static_cast<size_t>(Node.Part)]->LinkPoint(Node.Link)
                                         : FVector::ZeroVector;
        if (I == StartIndex)
        {
            bReachedStart = true;
            break;
        }
    }
    // Parents always lead back to the start; should a walk stop short, the start still closes the path.
    if (!bReachedStart)
    {
        FTileSearchNode& Kept = S.PathNodes.emplace_back();
        static_cast<FTileSearchNodeState&>(Kept) = S.Nodes[static_cast<size_t>(StartIndex)];
        Kept.Parent = -1;
        Kept.Location = StartLocation;
    }
    const int32 PathStart = static_cast<int32>(S.PathNodes.size()) - 1;
    const FTileSearchScratch::FNode& End = S.Nodes[static_cast<size_t>(EndIndex)];
    Result.StartTile = StartTile;
    Result.ReachedTile = End.Tile;
    Result.TargetTile = TargetTile;
    Result.TilePath.Points.Reset();
    Result.TilePath.TileSize = TileSize;
    Result.TilePath.TargetTile = TargetTile;
    {
        static UTarnwickPerformanceDebugMenu::FTimerRef ReconstructionTimer(TEXT("FindPath::Path Reconstruction"));
        const FPurroNavTimerScope Timer(ReconstructionTimer);
        RetraceTilePath(Result, TArrayView<const FTileSearchNode>(S.PathNodes.data(), static_cast<int32>(S.PathNodes.size())), PathStart, 0,
                        Config.PathDirectionDegreeSensitivity);
        Result.IsCompletePath = End.Tile == TargetTile;
        Result.TilePath.bIsCompletePath = Result.IsCompletePath;
    }
    if (Settings.UseFunnelSmoothing)
    {
        static UTarnwickPerformanceDebugMenu::FTimerRef PostProcessingTimer(TEXT("FindPath:: Optional Post-Processing"));
        const FPurroNavTimerScope Timer(PostProcessingTimer);
        FunnelTrace(Result, Sweep);
    }
}

EPathPlanRequestResult FindPathForPlan(const TSharedPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& Settings, const FTarnwickTile& StartTile,
                                       const FPartRef& StartPart, int32 TileSize, bool bStartAfresh, const FTileSearchConfig& Config,
                                       const FFunnelSweep& Sweep)
{
    if (!Plan)
    {
        return EPathPlanRequestResult::Failed_Invalid;
    }
    if (!StartPart)
    {
        return EPathPlanRequestResult::Failed_InvalidGridTilePart;
    }
    if (Plan->GridTilePartPath.GridTileParts.IsEmpty())
    {
        return EPathPlanRequestResult::Failed_NoPathTiles;
    }
    if (bStartAfresh)
    {
        Plan->TilePath.Reset();
        Plan->bTilePathPending = true;
    }
    if (!Plan->GridTilePartPath.GridTileParts.Contains(StartPart))
    {
        return EPathPlanRequestResult::Failed_InvalidGridTilePart;
    }
    FRZ_TilePathResult Result;
    {
        static UTarnwickPerformanceDebugMenu::FTimerRef FindPathTimer(TEXT("FindPath"));
        const FPurroNavTimerScope Timer(FindPathTimer);
        FindPath(Plan->GridTilePartPath, Result, StartTile, Plan->GridTilePartPath.TargetTile, StartPart, TileSize, Settings, Config, Sweep);
    }
    Plan->TilePath.SetFromResult(Result);
    Plan->bTilePathPending = false;
    return Plan->TilePath.IsEmpty() ? EPathPlanRequestResult::Failed_NoValidPath : EPathPlanRequestResult::Success_PathFound;
}

EPathPlanRequestResult TryFindTilePathToClosestTile(const TWeakPtr<FPathPlan>& WeakPlan, const FTarnwickMoveRequest& Settings,
                                                    const FVector& StartLocation, const FSnapshots& Snapshots, const FNavGenerationData& Data,
                                                    const FTileSearchConfig& Config, const FFunnelSweep& Sweep)
{
    const TSharedPtr<FPathPlan> Plan = WeakPlan.lock();
    if (!Plan)
    {
        return EPathPlanRequestResult::Failed_Invalid;
    }
    const FTarnwickTile StartTile = UTileFunctionLibrary::GetTileByWorld(StartLocation, Data.TileSize);
    const auto Start = FindClosestGridTilePartAndTile(StartTile, Snapshots, Data);
    if (!Start.IsSet())
    {
        return EPathPlanRequestResult::Failed_InvalidGridTilePart;
    }
    return FindPathForPlan(Plan, Settings, Start->Value, Start->Key, Data.TileSize, true, Config, Sweep);
}
}
