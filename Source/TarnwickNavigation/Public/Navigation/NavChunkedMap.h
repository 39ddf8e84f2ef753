#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Templates/SharedPointer.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

// A map split by key hash into chunks, written by one thread, whose immutable snapshots share every
// chunk the writer has not touched since the last snapshot. A snapshot holds its chunks through a
// tree of nodes of up to NodeFanOut entries each, and shares every node whose chunks are all
// untouched. The chunk count doubles as the map grows (about ChunkTarget entries a chunk), so
// publishing costs the touched chunks and the nodes above them (NodeFanOut pointers a level, one
// level more each time the chunks grow eightfold), a small fraction of the map, instead of a copy
// of the whole map or of a list of all its chunks.
//
// The nodes, the published chunks and the published values live in a store owned by the map (and
// kept by its snapshots as long as any is held). A snapshot reaches them by plain pointers, so
// sharing a node costs no count on it, and a published chunk lists its keys beside pointers to
// their values, so a touched chunk copies only the values written since the last snapshot. The
// blocks a publish replaces are handed to the previous snapshot's retirement, which gives them back
// to the store for reuse once that snapshot and every older one are let go; the store keeps their
// memory, so a map that publishes after each small change reuses the same few warm blocks instead
// of allocating and freeing them.
template <typename KeyType, typename ValueType, int32 ChunkTarget = 8>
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
    using FChunk = TMap<KeyType, FEntry>;
    // A published chunk: its keys in the order of the writer's chunk with their values' cells.
    struct FLeaf
    {
        std::vector<std::pair<KeyType, const FCell*>> Entries;
    };
    // The lowest level holds chunks, the others nodes; a missing entry has nothing under it. One
    // cache line a node.
    struct alignas(64) FNode
    {
        const void* Slots[NodeFanOut];
        const FLeaf* Chunk(int32 Slot) const { return static_cast<const FLeaf*>(Slots[Slot]); }
        const FNode* Child(int32 Slot) const { return static_cast<const FNode*>(Slots[Slot]); }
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

        void GiveBack(std::vector<FNode*>& InNodes, std::vector<FLeaf*>& InLeaves, std::vector<FCell*>& InCells)
        {
            // The values are let go outside the lock: they may hold other maps' snapshots.
            for (FLeaf* Leaf : InLeaves)
            {
                Leaf->Entries.clear();
            }
            for (FCell* Cell : InCells)
            {
                Cell->Value = ValueType{};
            }
            const std::lock_guard<std::mutex> Guard(FreeLock);
            FreeNodes.insert(FreeNodes.end(), InNodes.begin(), InNodes.end());
            FreeLeaves.insert(FreeLeaves.end(), InLeaves.begin(), InLeaves.end());
            FreeCells.insert(FreeCells.end(), InCells.begin(), InCells.end());
        }
    };

    // The blocks a publish replaced, still reachable from the snapshot before it and perhaps from
    // older ones. Each retirement keeps the next one, so a retirement (and every later one) lasts
    // while any snapshot up to its own is held: a reader that keeps an old snapshot while the map
    // publishes keeps every block retired since, values included, until it lets go.
    struct FRetired
    {
        TSharedPtr<FStore> Store;
        std::vector<FNode*> Nodes;
        std::vector<FLeaf*> Leaves;
        std::vector<FCell*> Cells;
        TSharedPtr<FRetired> Next;

        explicit FRetired(TSharedPtr<FStore> InStore) : Store(MoveTemp(InStore)) {}
        FRetired(const FRetired&) = delete;
        FRetired& operator=(const FRetired&) = delete;
        ~FRetired()
        {
            Store->GiveBack(Nodes, Leaves, Cells);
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
            for (const auto& Entry : Chunk->Entries)
            {
                if (Entry.first == Key) return &Entry.second->Value;
            }
            return nullptr;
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
                    for (const auto& Entry : Node.Chunk(Slot)->Entries)
                    {
                        Fn(Entry.first, std::as_const(Entry.second->Value));
                    }
                }
            }
        }
        const FNode* Root = nullptr;
        // What keeps the blocks this snapshot reaches from being reused.
        TSharedPtr<FRetired> Retired;
        // Levels of nodes from the root to those that hold chunks (1: the root holds them).
        int32 Levels = 1;
        int32 NumChunks = 1;
        int32 Count = 0;
    };

    TNavChunkedMap() { Reshape(1); }
    // A copy has the same entries and a store of its own; its first snapshot publishes every chunk.
    TNavChunkedMap(const TNavChunkedMap& Other)
        : Chunks(Other.Chunks), Dirty(Other.Dirty), DirtyNodes(Other.DirtyNodes), Levels(Other.Levels), Count(Other.Count)
    {
        for (FChunk& Chunk : Chunks)
        {
            for (auto& Pair : Chunk)
            {
                Pair.Value.Published = nullptr;
            }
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
        if (!Contains(Key) && Count + 1 > ChunkTarget * Chunks.Num())
        {
            Grow();
        }
        const int32 C = ChunkOf(Key);
        MarkDirty(C);
        const int32 Before = Chunks[C].Num();
        FEntry& Entry = Chunks[C].FindOrAdd(Key);
        Count += Chunks[C].Num() - Before;
        Unpublish(Entry);
        return Entry.Value;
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
        for (FChunk& Chunk : Chunks)
        {
            for (auto& Pair : Chunk)
            {
                Unpublish(Pair.Value);
            }
        }
        Count = 0;
        Reshape(1);
    }

    // A snapshot of the map now: touched chunks are copied and the nodes above them made anew, the
    // rest shared with the last snapshot.
    TSharedPtr<const FSnapshot> Publish()
    {
        if (!Store)
        {
            Store = std::make_shared<FStore>();
        }
        TSharedPtr<FSnapshot> Next = std::make_shared<FSnapshot>();
        Next->NumChunks = Chunks.Num();
        Next->Levels = Levels;
        Next->Count = Count;
        const bool bSameLayout = Last && !bRepublishAll && Last->NumChunks == Chunks.Num();
        // What the last snapshot reaches and this one will not goes to the last snapshot's retirement.
        FRetired* Retiring = Last ? Last->Retired.get() : nullptr;
        if (Retiring && Last->Root)
        {
            if (bSameLayout)
            {
                Retiring->Nodes.push_back(const_cast<FNode*>(Last->Root));
            }
            else
            {
                RetireTree(*Retiring, *Last->Root, Last->Levels);
            }
        }
        if (Retiring)
        {
            Retiring->Cells.insert(Retiring->Cells.end(), ReplacedCells.begin(), ReplacedCells.end());
        }
        ReplacedCells.clear();
        LastPublishedPointers = 0;
        Next->Root = Build(Levels, 0, bSameLayout ? Last->Root : nullptr, bSameLayout, Retiring);
        bRepublishAll = false;
        Next->Retired = std::make_shared<FRetired>(Store);
        if (Retiring)
        {
            Retiring->Next = Next->Retired;
        }
        Last = Next;
        return Next;
    }

    // The chunk and node pointers the last Publish wrote (what it did not share).
    int32 GetLastPublishedPointers() const { return LastPublishedPointers; }

    template <typename FnType>
    void ForEach(FnType&& Fn) const
    {
        for (const FChunk& Chunk : Chunks)
        {
            for (const auto& Pair : Chunk)
            {
                Fn(Pair.Key, Pair.Value.Value);
            }
        }
    }

private:
    static int32 ChunkOf(const KeyType& Key, int32 NumChunks)
    {
        uint64 H = static_cast<uint64>(GetTypeHash(Key));
        H ^= H >> 17;
        H *= 0x9E3779B97F4A7C15ull;
        return static_cast<int32>((H >> 32) % static_cast<uint64>(NumChunks));
    }
    int32 ChunkOf(const KeyType& Key) const { return ChunkOf(Key, Chunks.Num()); }

    // Free blocks are taken from the writer's own list, refilled from the store's in one go.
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
        Leaf->Entries.reserve(static_cast<size_t>(Chunk.Num()));
        for (auto& Pair : Chunk)
        {
            if (!Pair.Value.Published)
            {
                FCell* Cell = TakeCell();
                Cell->Value = Pair.Value.Value;
                Pair.Value.Published = Cell;
            }
            Leaf->Entries.emplace_back(Pair.Key, Pair.Value.Published);
        }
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
        Retiring.Nodes.push_back(const_cast<FNode*>(&Node));
        for (int32 Slot = 0; Slot < NodeFanOut; ++Slot)
        {
            if (Level > 1)
            {
                if (Node.Child(Slot)) RetireTree(Retiring, *Node.Child(Slot), Level - 1);
            }
            else if (Node.Chunk(Slot))
            {
                Retiring.Leaves.push_back(const_cast<FLeaf*>(Node.Chunk(Slot)));
            }
        }
    }

    // The node of Level whose first chunk is First, made anew where something under it is dirty
    // (then its dirt is cleared) and shared from the last snapshot's node LastNode otherwise. The
    // last snapshot's blocks this one replaces go to Retiring.
    const FNode* Build(int32 Level, int32 First, const FNode* LastNode, bool bSameLayout, FRetired* Retiring)
    {
        FNode* Node = TakeNode();
        const int32 Span = 1 << (FanOutBits * (Level - 1));
        for (int32 Slot = 0; Slot < NodeFanOut; ++Slot)
        {
            const int32 Start = First + Slot * Span;
            if (Start >= Chunks.Num()) break;
            ++LastPublishedPointers;
            if (Level == 1)
            {
                if (Dirty[Start] || !bSameLayout)
                {
                    if (bSameLayout && LastNode && LastNode->Chunk(Slot) && Retiring)
                    {
                        Retiring->Leaves.push_back(const_cast<FLeaf*>(LastNode->Chunk(Slot)));
                    }
                    Node->Slots[Slot] = PublishChunk(Chunks[Start]);
                    Dirty[Start] = 0;
                }
                else
                {
                    Node->Slots[Slot] = LastNode->Chunk(Slot);
                }
                continue;
            }
            uint8& ChildDirty = DirtyNodes[static_cast<size_t>(Level - 2)][static_cast<size_t>(Start / Span)];
            const FNode* LastChild = bSameLayout && LastNode ? LastNode->Child(Slot) : nullptr;
            if (ChildDirty || !LastChild)
            {
                if (LastChild && Retiring)
                {
                    Retiring->Nodes.push_back(const_cast<FNode*>(LastChild));
                }
                Node->Slots[Slot] = Build(Level - 1, Start, LastChild, bSameLayout, Retiring);
                ChildDirty = 0;
            }
            else
            {
                Node->Slots[Slot] = LastChild;
            }
        }
        return Node;
    }

    void MarkDirty(int32 C)
    {
        Dirty[C] = 1;
        for (size_t Level = 0; Level < DirtyNodes.size(); ++Level)
        {
            DirtyNodes[Level][static_cast<size_t>(C >> (FanOutBits * (Level + 1)))] = 1;
        }
    }

    // Empty chunks of the new count, all to be published anew.
    void Reshape(int32 NumChunks)
    {
        Chunks.Reset();
        Chunks.SetNum(NumChunks);
        Dirty.Reset();
        Dirty.SetNum(NumChunks);
        for (uint8& D : Dirty)
        {
            D = 1;
        }
        Levels = 1;
        while ((1ll << (FanOutBits * Levels)) < NumChunks) ++Levels;
        // DirtyNodes[L]: the nodes of level L + 1 (each over NodeFanOut^(L + 1) chunks), below the root.
        DirtyNodes.assign(static_cast<size_t>(Levels - 1), {});
        for (int32 Level = 0; Level < Levels - 1; ++Level)
        {
            const int32 Span = 1 << (FanOutBits * (Level + 1));
            DirtyNodes[static_cast<size_t>(Level)].assign(static_cast<size_t>((NumChunks + Span - 1) / Span), 1);
        }
        bRepublishAll = true;
    }

    // Doubles the chunk count; the next snapshot copies every chunk once.
    void Grow()
    {
        TArray<FChunk> Old = MoveTemp(Chunks);
        Reshape(Old.Num() * 2);
        for (FChunk& Chunk : Old)
        {
            for (auto& Pair : Chunk)
            {
                Chunks[ChunkOf(Pair.Key)].Add(Pair.Key, MoveTemp(Pair.Value));
            }
        }
    }

    TArray<FChunk> Chunks;
    TArray<uint8> Dirty;
    std::vector<std::vector<uint8>> DirtyNodes;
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
