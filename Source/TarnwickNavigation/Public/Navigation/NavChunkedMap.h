#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Templates/SharedPointer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <type_traits>
#include <mutex>
#include <utility>
#include <vector>

// Which chunk a key goes to is a hash of the key's cell. By default a key is a cell of its own; a map
// whose callers write keys that lie near each other (neighbouring grid tiles, objects made one after
// the other) names a cell of a few such keys, so that what one caller touches lands in one chunk
// and its path of nodes, warm from the last write, instead of in a chunk anywhere in the map.
template <typename KeyType>
struct TNavChunkKeyCell
{
    static uint64 Of(const KeyType& Key) { return static_cast<uint64>(GetTypeHash(Key)); }
};

// A map split by the hash of a key's cell into chunks, written by one thread, whose immutable
// snapshots share every chunk the writer has not touched since the last snapshot. A snapshot holds
// its chunks through a tree of nodes of up to NodeFanOut entries each, and shares every node whose
// chunks are all untouched. The chunk count doubles as the map grows (about ChunkTarget entries a
// chunk), so publishing costs the touched chunks and the nodes above them (one node copied a level,
// one level more each time the chunks grow eightfold), a small fraction of the map, instead of a
// copy of the whole map or of a list of all its chunks. The writer lists the chunks it touches, so
// a publication walks down only the paths to them.
//
// The nodes, the published chunks and the published values live in a store owned by the map (and
// kept by its snapshots as long as any is held). A snapshot reaches them by plain pointers, so
// sharing a node costs no count on it, and a published chunk lists its keys beside pointers to
// their values, so a touched chunk copies only the values written since the last snapshot. The
// blocks a publish replaces are handed to the previous snapshot's retirement, which gives them back
// to the store for reuse once that snapshot and every older one are let go; the store keeps their
// memory, so a map that publishes after each small change reuses the same few warm blocks instead
// of allocating and freeing them. A snapshot lives inside its retirement, and both come from the
// store's records in one block, whose lists keep their room from one publication to the next: a
// publication allocates nothing once the store holds enough blocks.
//
// The keys of one cell share a chunk, so a cell should hold at most about half of ChunkTarget keys:
// a chunk holds the whole cells hashed to it, and its first ChunkTarget slots are its own.
template <typename KeyType, typename ValueType, int32 ChunkTarget = 8, typename CellType = TNavChunkKeyCell<KeyType>>
class TNavChunkedMap
{
public:
    static constexpr int32 NodeFanOut = 8;
    static constexpr int32 FanOutBits = 3;

private:
    // A published value, never changed while a snapshot can reach it.
    struct FCell
    {
        ValueType Value{};
    };
    // The writer's entry: its value and the cell that published it, none once written since.
    struct FEntry
    {
        ValueType Value{};
        const FCell* Published = nullptr;
    };
    // A writer chunk: its first ChunkTarget slots inside the chunk itself (keys, then their entries),
    // the rest in two blocks of its own. A lookup in a large map lands on a chunk anywhere in it, so
    // the chunk's keys and entries are on the chunk's own lines and page rather than on two blocks
    // elsewhere; the keys are scanned for a lookup (a chunk holds about ChunkTarget) and the entry
    // read only for the key found. A removed entry leaves a hole that the next entry added fills,
    // the most recently freed first, and entries are visited in slot order: the order of a hashed
    // set's slots.
    class FChunk
    {
    public:
        // A slot's key, and whether it is in use: Live, or the next free slot after it (INDEX_NONE: none).
        struct FKeySlot
        {
            KeyType Key{};
            int32 Free = Live;
        };
        static constexpr int32 Live = -2;
        static constexpr size_t InlineSlots = static_cast<size_t>(ChunkTarget);

        const FEntry* Find(const KeyType& Key) const
        {
            const int32 Index = IndexOf(Key);
            return Index == INDEX_NONE ? nullptr : &EntryAt(static_cast<size_t>(Index));
        }
        FEntry* Find(const KeyType& Key) { return const_cast<FEntry*>(std::as_const(*this).Find(Key)); }
        // The key must be missing.
        FEntry& AddNew(const KeyType& Key, FEntry&& Entry)
        {
            ++NumLive;
            if (FirstFree != INDEX_NONE)
            {
                const size_t Index = static_cast<size_t>(FirstFree);
                FirstFree = KeyAt(Index).Free;
                KeyAt(Index) = FKeySlot{Key, Live};
                EntryAt(Index) = MoveTemp(Entry);
                return EntryAt(Index);
            }
            const size_t Index = NumSlots++;
            if (Index < InlineSlots)
            {
                InlineKeys[Index] = FKeySlot{Key, Live};
                InlineEntries[Index] = MoveTemp(Entry);
                return InlineEntries[Index];
            }
            MoreKeys.push_back(FKeySlot{Key, Live});
            MoreEntries.push_back(MoveTemp(Entry));
            return MoreEntries.back();
        }
        // The key must be present; its value is let go now.
        void Remove(const KeyType& Key)
        {
            const size_t Index = static_cast<size_t>(IndexOf(Key));
            KeyAt(Index) = FKeySlot{KeyType{}, FirstFree};
            EntryAt(Index) = FEntry{};
            FirstFree = static_cast<int32>(Index);
            --NumLive;
        }
        int32 Num() const { return NumLive; }
        bool IsEmpty() const { return NumLive == 0; }

        // Moves the live entries for which GoesUp(Key) holds into Upper (empty), in slot order, and
        // closes up the rest in slot order, its holes gone: both chunks as if their entries had been
        // added one after the other to empty chunks in this chunk's visiting order.
        template <typename PredicateType>
        void SplitInto(FChunk& Upper, PredicateType&& GoesUp)
        {
            size_t Kept = 0;
            for (size_t Index = 0; Index < NumSlots; ++Index)
            {
                FKeySlot& Slot = KeyAt(Index);
                if (Slot.Free != Live) continue;
                if (GoesUp(std::as_const(Slot.Key)))
                {
                    Upper.AddNew(Slot.Key, MoveTemp(EntryAt(Index)));
                }
                else
                {
                    if (Kept != Index)
                    {
                        KeyAt(Kept) = MoveTemp(Slot);
                        EntryAt(Kept) = MoveTemp(EntryAt(Index));
                    }
                    ++Kept;
                }
            }
            for (size_t Index = Kept; Index < std::min(NumSlots, InlineSlots); ++Index)
            {
                InlineKeys[Index] = FKeySlot{};
                InlineEntries[Index] = FEntry{};
            }
            const size_t KeptMore = Kept > InlineSlots ? Kept - InlineSlots : 0;
            MoreKeys.resize(KeptMore);
            MoreEntries.resize(KeptMore);
            NumSlots = Kept;
            NumLive = static_cast<int32>(Kept);
            FirstFree = INDEX_NONE;
        }

        // Visits the live slots in order: Fn(Key, Entry).
        template <typename FnType>
        void ForEach(FnType&& Fn)
        {
            for (size_t Index = 0; Index < NumSlots; ++Index)
            {
                if (KeyAt(Index).Free == Live) Fn(KeyAt(Index).Key, EntryAt(Index));
            }
        }
        template <typename FnType>
        void ForEach(FnType&& Fn) const
        {
            for (size_t Index = 0; Index < NumSlots; ++Index)
            {
                if (KeyAt(Index).Free == Live) Fn(KeyAt(Index).Key, EntryAt(Index));
            }
        }

    private:
        const FKeySlot& KeyAt(size_t Index) const { return Index < InlineSlots ? InlineKeys[Index] : MoreKeys[Index - InlineSlots]; }
        FKeySlot& KeyAt(size_t Index) { return const_cast<FKeySlot&>(std::as_const(*this).KeyAt(Index)); }
        const FEntry& EntryAt(size_t Index) const { return Index < InlineSlots ? InlineEntries[Index] : MoreEntries[Index - InlineSlots]; }
        FEntry& EntryAt(size_t Index) { return const_cast<FEntry&>(std::as_const(*this).EntryAt(Index)); }

        int32 IndexOf(const KeyType& Key) const
        {
            const size_t NumInline = std::min(NumSlots, InlineSlots);
            for (size_t Index = 0; Index < NumInline; ++Index)
            {
                if (InlineKeys[Index].Free == Live && InlineKeys[Index].Key == Key) return static_cast<int32>(Index);
            }
            for (size_t Index = 0; Index < MoreKeys.size(); ++Index)
            {
                if (MoreKeys[Index].Free == Live && MoreKeys[Index].Key == Key) return static_cast<int32>(InlineSlots + Index);
            }
            return INDEX_NONE;
        }

        size_t NumSlots = 0;
        int32 FirstFree = INDEX_NONE;
        int32 NumLive = 0;
        std::array<FKeySlot, InlineSlots> InlineKeys;
        std::array<FEntry, InlineSlots> InlineEntries;
        std::vector<FKeySlot> MoreKeys;
        std::vector<FEntry> MoreEntries;
    };
    // The writer's chunks by index, in segments that never move: the first holds chunk 0 and the
    // segment k (k >= 1) chunks [2^(k-1), 2^k). Doubling the count adds one segment as large as all
    // the others; the chunks already made keep their memory (no array twice the size made and
    // filled while the old one is let go, all of it fresh memory in a large map). The segments'
    // pointers are held in place, so a lookup reads one pointer before its chunk, as into one array.
    class FChunkArray
    {
    public:
        FChunkArray() = default;
        FChunkArray(const FChunkArray& Other) : NumSegments(Other.NumSegments), Count(Other.Count)
        {
            for (size_t Segment = 0; Segment < NumSegments; ++Segment)
            {
                const int32 Size = SegmentSize(Segment);
                Segments[Segment] = std::make_unique<FChunk[]>(static_cast<size_t>(Size));
                std::copy(Other.Segments[Segment].get(), Other.Segments[Segment].get() + Size, Segments[Segment].get());
            }
        }
        FChunkArray& operator=(const FChunkArray&) = delete;
        // The moved-from array holds no chunk, as an emptied array does.
        FChunkArray(FChunkArray&& Other) noexcept
            : Segments(std::move(Other.Segments)), NumSegments(std::exchange(Other.NumSegments, 0)), Count(std::exchange(Other.Count, 0))
        {
        }
        FChunkArray& operator=(FChunkArray&& Other) noexcept
        {
            Segments = std::move(Other.Segments);
            NumSegments = std::exchange(Other.NumSegments, 0);
            Count = std::exchange(Other.Count, 0);
            return *this;
        }

        int32 Num() const { return Count; }
        const FChunk& operator[](int32 Index) const
        {
            const uint32 Segment = static_cast<uint32>(std::bit_width(static_cast<uint32>(Index)));
            const int32 First = Segment == 0 ? 0 : 1 << (Segment - 1);
            return Segments[Segment][static_cast<size_t>(Index - First)];
        }
        FChunk& operator[](int32 Index) { return const_cast<FChunk&>(std::as_const(*this)[Index]); }

        // One empty chunk.
        void Reset()
        {
            for (size_t Segment = 1; Segment < NumSegments; ++Segment)
            {
                Segments[Segment].reset();
            }
            Segments[0] = std::make_unique<FChunk[]>(1);
            NumSegments = 1;
            Count = 1;
        }
        // Count empty chunks more, numbered after the present ones.
        void Double()
        {
            checkf(NumSegments < MaxSegments, "A chunked map holds at most 2^30 chunks");
            Segments[NumSegments++] = std::make_unique<FChunk[]>(static_cast<size_t>(Count));
            Count *= 2;
        }

    private:
        static constexpr size_t MaxSegments = 31;
        static int32 SegmentSize(size_t Segment) { return Segment == 0 ? 1 : 1 << (Segment - 1); }

        std::array<std::unique_ptr<FChunk[]>, MaxSegments> Segments;
        size_t NumSegments = 0;
        int32 Count = 0;
    };

    // A published chunk: its keys in the order of the writer's chunk with their values' cells, the
    // first ChunkTarget of them inside the leaf's own block and the rest in a list of its own. Only
    // the first Num entries are the leaf's: a leaf given back is not touched (its stale entries are
    // plain keys and pointers, written over when it is taken again), so a publication that gives
    // back a leaf last written long ago does not read it, and a leaf taken again is only written.
    struct FLeaf
    {
        using FPair = std::pair<KeyType, const FCell*>;
        static constexpr int32 InlineEntries = ChunkTarget;

        int32 Num = 0;
        std::array<FPair, static_cast<size_t>(InlineEntries)> Inline;
        std::vector<FPair> More;

        // Fn(Key, Cell) for each entry in order, until Fn returns true; whether it did.
        template <typename FnType>
        bool AnyOf(FnType&& Fn) const
        {
            const int32 NumInline = std::min(Num, InlineEntries);
            for (int32 Index = 0; Index < NumInline; ++Index)
            {
                if (Fn(Inline[Index].first, *Inline[Index].second)) return true;
            }
            for (int32 Index = NumInline; Index < Num; ++Index)
            {
                const FPair& Entry = More[static_cast<size_t>(Index - InlineEntries)];
                if (Fn(Entry.first, *Entry.second)) return true;
            }
            return false;
        }
    };
    static_assert(std::is_trivially_destructible_v<KeyType>,
                  "a given-back leaf keeps its stale keys until it is written again: keys must be plain values");
    // The lowest level holds chunks, the others nodes; a missing entry has nothing under it. One
    // cache line a node.
    struct alignas(64) FNode
    {
        const void* Slots[NodeFanOut];
        const FLeaf* Chunk(int32 Slot) const { return static_cast<const FLeaf*>(Slots[Slot]); }
        const FNode* Child(int32 Slot) const { return static_cast<const FNode*>(Slots[Slot]); }
    };

    // What one retirement hands back: the lists keep their room when they go back to the store.
    struct FRetiredBlocks
    {
        std::vector<FNode*> Nodes;
        std::vector<FLeaf*> Leaves;
        std::vector<FCell*> Cells;
    };

    // The blocks of one map; free blocks are handed back from whichever thread lets a snapshot go.
    struct FStore
    {
        std::deque<FNode> Nodes;
        std::deque<FLeaf> Leaves;
        std::deque<FCell> Cells;
        std::mutex FreeLock;
        std::vector<FNode*> FreeNodes;
        std::vector<FLeaf*> FreeLeaves;
        std::vector<FCell*> FreeCells;
        // Emptied retirement lists and the memory of retirements let go (each record holds one
        // retirement with its snapshot and count, all of one size).
        std::vector<FRetiredBlocks> FreeLists;
        std::vector<void*> FreeRecords;
        // Touched by the writer alone: records taken from FreeRecords in one go, and every record made.
        std::vector<void*> SpareRecords;
        std::vector<std::unique_ptr<std::byte[]>> Records;
        size_t RecordBytes = 0;

        FStore() = default;
        FStore(const FStore&) = delete;
        FStore& operator=(const FStore&) = delete;

        void GiveBack(FRetiredBlocks& Blocks)
        {
            // The values are let go outside the lock: they may hold other maps' snapshots. The
            // leaves hold only keys and pointers to cells and are left as they are.
            for (FCell* Cell : Blocks.Cells)
            {
                Cell->Value = ValueType{};
            }
            const std::lock_guard<std::mutex> Guard(FreeLock);
            FreeNodes.insert(FreeNodes.end(), Blocks.Nodes.begin(), Blocks.Nodes.end());
            FreeLeaves.insert(FreeLeaves.end(), Blocks.Leaves.begin(), Blocks.Leaves.end());
            FreeCells.insert(FreeCells.end(), Blocks.Cells.begin(), Blocks.Cells.end());
            Blocks.Nodes.clear();
            Blocks.Leaves.clear();
            Blocks.Cells.clear();
            FreeLists.push_back(MoveTemp(Blocks));
        }

        // Writer side, once a publication: the blocks given back since the last one go on top of the
        // writer's free lists, so the next blocks taken are the ones the last snapshots let go (still
        // in cache) rather than older ones (such as a whole tree replaced when the chunk count
        // doubled, cold in a large map). Returns emptied lists for a new retirement, new ones while
        // none came back.
        FRetiredBlocks TakeFreed(std::vector<FNode*>& SpareNodes, std::vector<FLeaf*>& SpareLeaves, std::vector<FCell*>& SpareCells)
        {
            const std::lock_guard<std::mutex> Guard(FreeLock);
            OnTop(SpareNodes, FreeNodes);
            OnTop(SpareLeaves, FreeLeaves);
            OnTop(SpareCells, FreeCells);
            if (FreeLists.empty())
            {
                return {};
            }
            FRetiredBlocks Lists = MoveTemp(FreeLists.back());
            FreeLists.pop_back();
            return Lists;
        }

        template <typename BlockType>
        static void OnTop(std::vector<BlockType*>& Spare, std::vector<BlockType*>& Freed)
        {
            if (Spare.empty())
            {
                Spare.swap(Freed);
                return;
            }
            Spare.insert(Spare.end(), Freed.begin(), Freed.end());
            Freed.clear();
        }

        void* TakeRecord(size_t Bytes)
        {
            checkf(RecordBytes == 0 || RecordBytes == Bytes, "A chunked map's records are all of one size");
            RecordBytes = Bytes;
            if (SpareRecords.empty())
            {
                const std::lock_guard<std::mutex> Guard(FreeLock);
                SpareRecords.swap(FreeRecords);
            }
            if (SpareRecords.empty())
            {
                Records.push_back(std::make_unique_for_overwrite<std::byte[]>(Bytes));
                return Records.back().get();
            }
            void* Record = SpareRecords.back();
            SpareRecords.pop_back();
            return Record;
        }
        void GiveRecord(void* Record)
        {
            const std::lock_guard<std::mutex> Guard(FreeLock);
            FreeRecords.push_back(Record);
        }
    };

    // Allocates a retirement with its count from the store's records; each copy keeps the store, so
    // the record goes back to a live store whichever thread lets the last snapshot go.
    template <typename T>
    struct TRecordAllocator
    {
        using value_type = T;
        TSharedPtr<FStore> Store;

        explicit TRecordAllocator(TSharedPtr<FStore> InStore) : Store(MoveTemp(InStore)) {}
        template <typename U>
        TRecordAllocator(const TRecordAllocator<U>& Other) : Store(Other.Store)
        {
        }
        T* allocate(size_t Num)
        {
            static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "records are aligned as operator new aligns");
            return static_cast<T*>(Store->TakeRecord(sizeof(T) * Num));
        }
        void deallocate(T* Record, size_t) { Store->GiveRecord(Record); }
        template <typename U>
        bool operator==(const TRecordAllocator<U>& Other) const
        {
            return Store == Other.Store;
        }
    };

    struct FRetired;

public:
    // An immutable snapshot; readers on any thread hold it as long as they read it.
    class FSnapshot
    {
    public:
        const ValueType* Find(const KeyType& Key) const
        {
            const int32 C = ChunkOf(Key, NumChunks);
            const FNode* Node = Root;
            for (int32 Level = Levels - 1; Level > 0 && Node; --Level)
            {
                Node = Node->Child((C >> (FanOutBits * Level)) & (NodeFanOut - 1));
            }
            if (!Node) return nullptr;
            const FLeaf* Chunk = Node->Chunk(C & (NodeFanOut - 1));
            if (!Chunk) return nullptr;
            const ValueType* Found = nullptr;
            Chunk->AnyOf([&Key, &Found](const KeyType& EntryKey, const FCell& Cell) {
                if (!(EntryKey == Key)) return false;
                Found = &Cell.Value;
                return true;
            });
            return Found;
        }
        int32 Num() const { return Count; }
        template <typename FnType>
        void ForEach(FnType&& Fn) const
        {
            if (Root) ForEachIn(*Root, Levels, Fn);
        }

    private:
        friend class TNavChunkedMap;
        template <typename FnType>
        static void ForEachIn(const FNode& Node, int32 Level, FnType& Fn)
        {
            for (int32 Slot = 0; Slot < NodeFanOut; ++Slot)
            {
                if (Level > 1)
                {
                    if (Node.Child(Slot)) ForEachIn(*Node.Child(Slot), Level - 1, Fn);
                }
                else if (Node.Chunk(Slot))
                {
                    Node.Chunk(Slot)->AnyOf([&Fn](const KeyType& Key, const FCell& Cell) {
                        Fn(Key, std::as_const(Cell.Value));
                        return false;
                    });
                }
            }
        }
        const FNode* Root = nullptr;
        // The retirement this snapshot lives in: what keeps the blocks it reaches from being reused.
        FRetired* Retired = nullptr;
        // Levels of nodes from the root to those that hold chunks (1: the root holds them).
        int32 Levels = 1;
        int32 NumChunks = 1;
        int32 Count = 0;
    };

private:
    // The blocks a publish replaced, still reachable from the snapshot before it and perhaps from
    // older ones, with that snapshot itself. Each retirement keeps the next one, so a retirement (and
    // every later one) lasts while any snapshot up to its own is held: a reader that keeps an old
    // snapshot while the map publishes keeps every block retired since, values included, until it
    // lets go.
    struct FRetired
    {
        FSnapshot Snapshot;
        FStore* Store;
        FRetiredBlocks Blocks;
        TSharedPtr<FRetired> Next;

        FRetired(FStore& InStore, FRetiredBlocks InBlocks) : Store(&InStore), Blocks(MoveTemp(InBlocks)) { Snapshot.Retired = this; }
        FRetired(const FRetired&) = delete;
        FRetired& operator=(const FRetired&) = delete;
        ~FRetired()
        {
            Store->GiveBack(Blocks);
            // The later retirements that only this one keeps go too, one after the other rather than
            // nested, however long the chain an old snapshot kept: a retirement let go inside this loop
            // hands its own later one to the loop instead of letting it go itself. Each is read only
            // once its last holder has let it go, so the reference count's release orders every read.
            if (DeferredLater)
            {
                *DeferredLater = MoveTemp(Next);
                return;
            }
            TSharedPtr<FRetired> Handed;
            struct FDeferScope
            {
                explicit FDeferScope(TSharedPtr<FRetired>* Slot) { DeferredLater = Slot; }
                ~FDeferScope() { DeferredLater = nullptr; }
            } Scope(&Handed);
            TSharedPtr<FRetired> Later = MoveTemp(Next);
            while (Later)
            {
                Later.reset();
                Later = MoveTemp(Handed);
            }
        }
        // While this thread lets a chain of retirements go: where the one being let go leaves its later one.
        static inline thread_local TSharedPtr<FRetired>* DeferredLater = nullptr;
    };

public:
    TNavChunkedMap() { Reshape(); }
    // A copy has the same entries and a store of its own; its first snapshot publishes every chunk.
    TNavChunkedMap(const TNavChunkedMap& Other)
        : Chunks(Other.Chunks), Dirty(Other.Dirty), DirtyChunks(Other.DirtyChunks), Levels(Other.Levels), Count(Other.Count)
    {
        for (int32 C = 0; C < Chunks.Num(); ++C)
        {
            Chunks[C].ForEach([](const KeyType&, FEntry& Entry) { Entry.Published = nullptr; });
        }
        bRepublishAll = true;
    }
    TNavChunkedMap& operator=(const TNavChunkedMap& Other)
    {
        if (this != &Other)
        {
            TNavChunkedMap Copy(Other);
            *this = MoveTemp(Copy);
        }
        return *this;
    }
    TNavChunkedMap(TNavChunkedMap&&) noexcept = default;
    TNavChunkedMap& operator=(TNavChunkedMap&&) noexcept = default;
    ~TNavChunkedMap() = default;

    const ValueType* Find(const KeyType& Key) const
    {
        const FEntry* Found = Chunks[ChunkOf(Key)].Find(Key);
        return Found ? &Found->Value : nullptr;
    }
    bool Contains(const KeyType& Key) const { return Find(Key) != nullptr; }
    // Writes mark the key's chunk for the next snapshot.
    ValueType* FindMutable(const KeyType& Key)
    {
        const int32 C = ChunkOf(Key);
        FEntry* Found = Chunks[C].Find(Key);
        if (!Found)
        {
            return nullptr;
        }
        MarkDirty(C);
        Unpublish(*Found);
        return &Found->Value;
    }
    ValueType& FindOrAdd(const KeyType& Key)
    {
        int32 C = ChunkOf(Key);
        FEntry* Found = Chunks[C].Find(Key);
        if (!Found)
        {
            if (Count + 1 > ChunkTarget * Chunks.Num())
            {
                Grow();
                C = ChunkOf(Key);
            }
            Found = &Chunks[C].AddNew(Key, FEntry{});
            ++Count;
        }
        MarkDirty(C);
        Unpublish(*Found);
        return Found->Value;
    }
    void Add(const KeyType& Key, ValueType Value) { FindOrAdd(Key) = MoveTemp(Value); }
    bool Remove(const KeyType& Key)
    {
        const int32 C = ChunkOf(Key);
        FEntry* Found = Chunks[C].Find(Key);
        if (!Found)
        {
            return false;
        }
        Unpublish(*Found);
        Chunks[C].Remove(Key);
        MarkDirty(C);
        --Count;
        return true;
    }
    int32 Num() const { return Count; }
    void Empty()
    {
        for (int32 C = 0; C < Chunks.Num(); ++C)
        {
            Chunks[C].ForEach([this](const KeyType&, FEntry& Entry) { Unpublish(Entry); });
        }
        Count = 0;
        Reshape();
    }

    // A snapshot of the map now: touched chunks are copied and the nodes above them made anew, the
    // rest shared with the last snapshot.
    TSharedPtr<const FSnapshot> Publish()
    {
        if (!Store)
        {
            Store = std::make_shared<FStore>();
        }
        TSharedPtr<FRetired> Retired =
            std::allocate_shared<FRetired>(TRecordAllocator<FRetired>(Store), *Store, Store->TakeFreed(SpareNodes, SpareLeaves, SpareCells));
        FSnapshot& Next = Retired->Snapshot;
        Next.NumChunks = Chunks.Num();
        Next.Levels = Levels;
        Next.Count = Count;
        const bool bSameLayout = Last && !bRepublishAll && Last->NumChunks == Chunks.Num();
        // What the last snapshot reaches and this one will not goes to the last snapshot's retirement.
        FRetired* Retiring = Last ? Last->Retired : nullptr;
        if (Retiring)
        {
            Retiring->Blocks.Cells.insert(Retiring->Blocks.Cells.end(), ReplacedCells.begin(), ReplacedCells.end());
        }
        ReplacedCells.clear();
        LastPublishedPointers = 0;
        if (bSameLayout)
        {
            // Only the paths down to the touched chunks are new; with none touched the whole tree is shared.
            std::sort(DirtyChunks.begin(), DirtyChunks.end());
            Next.Root = DirtyChunks.empty() ? Last->Root
                                            : Rebuild(Levels, Last->Root, DirtyChunks.data(), DirtyChunks.data() + DirtyChunks.size(), *Retiring);
            if (Retiring && Next.Root != Last->Root && Last->Root)
            {
                Retiring->Blocks.Nodes.push_back(const_cast<FNode*>(Last->Root));
            }
        }
        else
        {
            if (Retiring && Last->Root)
            {
                RetireTree(*Retiring, *Last->Root, Last->Levels);
            }
            Next.Root = BuildAll(Levels, 0);
        }
        for (const int32 C : DirtyChunks)
        {
            Dirty[C] = 0;
        }
        DirtyChunks.clear();
        bRepublishAll = false;
        if (Retiring)
        {
            Retiring->Next = Retired;
        }
        Last = TSharedPtr<const FSnapshot>(Retired, &Retired->Snapshot);
        return Last;
    }

    // The chunk and node pointers the last Publish wrote (what it did not share).
    int32 GetLastPublishedPointers() const { return LastPublishedPointers; }

    template <typename FnType>
    void ForEach(FnType&& Fn) const
    {
        for (int32 C = 0; C < Chunks.Num(); ++C)
        {
            Chunks[C].ForEach([&Fn](const KeyType& Key, const FEntry& Entry) { Fn(Key, Entry.Value); });
        }
    }

private:
    static int32 ChunkOf(const KeyType& Key, int32 NumChunks)
    {
        uint64 H = CellType::Of(Key);
        H ^= H >> 17;
        H *= 0x9E3779B97F4A7C15ull;
        return static_cast<int32>((H >> 32) % static_cast<uint64>(NumChunks));
    }
    int32 ChunkOf(const KeyType& Key) const { return ChunkOf(Key, Chunks.Num()); }

    // Free blocks are taken from the writer's own list, the most recently given back first, refilled
    // from the store's in one go when it runs out.
    template <typename BlockType>
    BlockType* TakeBlock(std::vector<BlockType*>& Spare, std::vector<BlockType*>& StoreFree, std::deque<BlockType>& StoreBlocks)
    {
        if (Spare.empty())
        {
            const std::lock_guard<std::mutex> Guard(Store->FreeLock);
            Spare.swap(StoreFree);
        }
        if (Spare.empty())
        {
            return &StoreBlocks.emplace_back();
        }
        BlockType* Block = Spare.back();
        Spare.pop_back();
        return Block;
    }
    FNode* TakeNode()
    {
        FNode* Node = TakeBlock(SpareNodes, Store->FreeNodes, Store->Nodes);
        for (int32 Slot = 0; Slot < NodeFanOut; ++Slot)
        {
            Node->Slots[Slot] = nullptr;
        }
        return Node;
    }
    FLeaf* TakeLeaf() { return TakeBlock(SpareLeaves, Store->FreeLeaves, Store->Leaves); }
    FCell* TakeCell() { return TakeBlock(SpareCells, Store->FreeCells, Store->Cells); }
    // The chunk's keys with their cells; only the values written since their last publication are
    // copied into new cells.
    const FLeaf* PublishChunk(FChunk& Chunk)
    {
        if (Chunk.IsEmpty())
        {
            return nullptr;
        }
        FLeaf* Leaf = TakeLeaf();
        Leaf->Num = Chunk.Num();
        if (Leaf->Num > FLeaf::InlineEntries)
        {
            // Room for the next power of two: a chunk that gains a key between publications fits in the
            // leaf it gave back the time before, instead of reallocating it each time.
            const size_t NeededMore = static_cast<size_t>(Leaf->Num - FLeaf::InlineEntries);
            Leaf->More.clear();
            if (Leaf->More.capacity() < NeededMore)
            {
                Leaf->More.reserve(std::bit_ceil(NeededMore));
            }
        }
        int32 Index = 0;
        Chunk.ForEach([this, Leaf, &Index](const KeyType& Key, FEntry& Entry) {
            if (!Entry.Published)
            {
                FCell* Cell = TakeCell();
                Cell->Value = Entry.Value;
                Entry.Published = Cell;
            }
            if (Index < FLeaf::InlineEntries)
            {
                Leaf->Inline[static_cast<size_t>(Index)] = typename FLeaf::FPair(Key, Entry.Published);
            }
            else
            {
                Leaf->More.emplace_back(Key, Entry.Published);
            }
            ++Index;
        });
        return Leaf;
    }
    // The entry is about to change: the snapshots that hold its cell keep it, the next one will not.
    void Unpublish(FEntry& Entry)
    {
        if (Entry.Published)
        {
            ReplacedCells.push_back(const_cast<FCell*>(Entry.Published));
            Entry.Published = nullptr;
        }
    }

    // Every block of a tree the next snapshot does not share.
    static void RetireTree(FRetired& Retiring, const FNode& Node, int32 Level)
    {
        Retiring.Blocks.Nodes.push_back(const_cast<FNode*>(&Node));
        for (int32 Slot = 0; Slot < NodeFanOut; ++Slot)
        {
            if (Level > 1)
            {
                if (Node.Child(Slot)) RetireTree(Retiring, *Node.Child(Slot), Level - 1);
            }
            else if (Node.Chunk(Slot))
            {
                Retiring.Blocks.Leaves.push_back(const_cast<FLeaf*>(Node.Chunk(Slot)));
            }
        }
    }

    // The node of Level whose first chunk is First, with every chunk under it published anew.
    const FNode* BuildAll(int32 Level, int32 First)
    {
        FNode* Node = TakeNode();
        const int32 Span = 1 << (FanOutBits * (Level - 1));
        for (int32 Slot = 0; Slot < NodeFanOut; ++Slot)
        {
            const int32 Start = First + Slot * Span;
            if (Start >= Chunks.Num()) break;
            ++LastPublishedPointers;
            Node->Slots[Slot] = Level == 1 ? static_cast<const void*>(PublishChunk(Chunks[Start])) : BuildAll(Level - 1, Start);
        }
        return Node;
    }

    // A copy of the last snapshot's node LastNode of Level (none: nothing was under it) whose slots
    // over the touched chunks [Begin, End) are made anew; those chunks are in order and all under
    // this node. The last snapshot's blocks this one replaces go to Retiring.
    const FNode* Rebuild(int32 Level, const FNode* LastNode, const int32* Begin, const int32* End, FRetired& Retiring)
    {
        FNode* Node = TakeNode();
        if (LastNode)
        {
            std::memcpy(Node->Slots, LastNode->Slots, sizeof(Node->Slots));
        }
        const int32 Shift = FanOutBits * (Level - 1);
        for (const int32* It = Begin; It != End;)
        {
            const int32 Slot = (*It >> Shift) & (NodeFanOut - 1);
            const int32* Under = It + 1;
            while (Under != End && ((*Under >> Shift) & (NodeFanOut - 1)) == Slot)
            {
                ++Under;
            }
            ++LastPublishedPointers;
            const void* Replaced = LastNode ? LastNode->Slots[Slot] : nullptr;
            if (Level == 1)
            {
                if (Replaced)
                {
                    Retiring.Blocks.Leaves.push_back(static_cast<FLeaf*>(const_cast<void*>(Replaced)));
                }
                Node->Slots[Slot] = PublishChunk(Chunks[*It]);
            }
            else
            {
                if (Replaced)
                {
                    Retiring.Blocks.Nodes.push_back(static_cast<FNode*>(const_cast<void*>(Replaced)));
                }
                Node->Slots[Slot] = Rebuild(Level - 1, static_cast<const FNode*>(Replaced), It, Under, Retiring);
            }
            It = Under;
        }
        return Node;
    }

    void MarkDirty(int32 C)
    {
        if (!Dirty[C])
        {
            Dirty[C] = 1;
            DirtyChunks.push_back(C);
        }
    }

    // One empty chunk, to be published anew.
    void Reshape()
    {
        Chunks.Reset();
        Relayout();
    }

    // The flags and levels of the present chunk count; every chunk is to be published anew.
    void Relayout()
    {
        const int32 NumChunks = Chunks.Num();
        Dirty.Reset();
        Dirty.SetNum(NumChunks);
        for (uint8& D : Dirty)
        {
            D = 0;
        }
        DirtyChunks.clear();
        Levels = 1;
        while ((1ll << (FanOutBits * Levels)) < NumChunks) ++Levels;
        bRepublishAll = true;
    }

    // Doubles the chunk count; the next snapshot copies every chunk once. The count is a power of
    // two, so a key of chunk C goes to C or to C + the old count: each chunk splits in place into
    // itself and a new one, in the order and slots a refill of empty chunks in visiting order gives.
    void Grow()
    {
        const int32 Old = Chunks.Num();
        Chunks.Double();
        Relayout();
        for (int32 C = 0; C < Old; ++C)
        {
            Chunks[C].SplitInto(Chunks[C + Old], [this, C](const KeyType& Key) {
                const int32 To = ChunkOf(Key);
                checkSlow(To == C || To == C + Chunks.Num() / 2);
                return To != C;
            });
        }
    }

    FChunkArray Chunks;
    // The chunks written since the last snapshot, each listed once (its flag set).
    TArray<uint8> Dirty;
    std::vector<int32> DirtyChunks;
    int32 Levels = 1;
    int32 Count = 0;
    int32 LastPublishedPointers = 0;
    // The next snapshot publishes every chunk and shares nothing with the last one.
    bool bRepublishAll = true;
    TSharedPtr<FStore> Store;
    // Free blocks only the writer takes from.
    std::vector<FNode*> SpareNodes;
    std::vector<FLeaf*> SpareLeaves;
    std::vector<FCell*> SpareCells;
    // Published cells of entries written or removed since the last snapshot.
    std::vector<FCell*> ReplacedCells;
    TSharedPtr<const FSnapshot> Last;
};
