#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Templates/SharedPointer.h"

#include <cstdint>
#include <vector>

// A map split by key hash into chunks, written by one thread, whose immutable snapshots share every
// chunk the writer has not touched since the last snapshot. A snapshot holds its chunks through a
// tree of nodes of up to NodeFanOut entries each, and shares every node whose chunks are all
// untouched. The chunk count doubles as the map grows (about ChunkTarget entries a chunk), so
// publishing costs the touched chunks and the nodes above them (NodeFanOut pointers a level, one
// level more each time the chunks grow eightfold), a small fraction of the map, instead of a copy
// of the whole map or of a list of all its chunks.
template <typename KeyType, typename ValueType, int32 ChunkTarget = 8>
class TNavChunkedMap
{
public:
    using FChunk = TMap<KeyType, ValueType>;
    static constexpr int32 NodeFanOut = 8;
    static constexpr int32 FanOutBits = 3;

    // An immutable snapshot; readers on any thread hold it as long as they read it.
    class FSnapshot
    {
    public:
        const ValueType* Find(const KeyType& Key) const
        {
            const int32 C = ChunkOf(Key, NumChunks);
            const FNode* Node = Root.get();
            for (int32 Level = Levels - 1; Level > 0 && Node; --Level)
            {
                Node = Node->Children[(C >> (FanOutBits * Level)) & (NodeFanOut - 1)].get();
            }
            if (!Node) return nullptr;
            const TSharedPtr<const FChunk>& Chunk = Node->Chunks[C & (NodeFanOut - 1)];
            return Chunk ? Chunk->Find(Key) : nullptr;
        }
        int32 Num() const { return Count; }
        template <typename FnType>
        void ForEach(FnType&& Fn) const
        {
            if (Root) ForEachIn(*Root, Levels, Fn);
        }

    private:
        friend class TNavChunkedMap;
        // The lowest level holds chunks, the others nodes; a missing entry has nothing under it.
        struct FNode
        {
            TSharedPtr<const FChunk> Chunks[NodeFanOut];
            TSharedPtr<const FNode> Children[NodeFanOut];
        };
        template <typename FnType>
        static void ForEachIn(const FNode& Node, int32 Level, FnType& Fn)
        {
            for (int32 Slot = 0; Slot < NodeFanOut; ++Slot)
            {
                if (Level > 1)
                {
                    if (Node.Children[Slot]) ForEachIn(*Node.Children[Slot], Level - 1, Fn);
                }
                else if (Node.Chunks[Slot])
                {
                    for (const auto& Pair : *Node.Chunks[Slot])
                    {
                        Fn(Pair.Key, Pair.Value);
                    }
                }
            }
        }
        TSharedPtr<const FNode> Root;
        // Levels of nodes from the root to those that hold chunks (1: the root holds them).
        int32 Levels = 1;
        int32 NumChunks = 1;
        int32 Count = 0;
    };

    TNavChunkedMap() { Reshape(1); }

    const ValueType* Find(const KeyType& Key) const { return Chunks[ChunkOf(Key)].Find(Key); }
    bool Contains(const KeyType& Key) const { return Find(Key) != nullptr; }
    // Writes mark the key's chunk for the next snapshot.
    ValueType* FindMutable(const KeyType& Key)
    {
        const int32 C = ChunkOf(Key);
        ValueType* Found = Chunks[C].Find(Key);
        if (Found)
        {
            MarkDirty(C);
        }
        return Found;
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
        ValueType& Value = Chunks[C].FindOrAdd(Key);
        Count += Chunks[C].Num() - Before;
        return Value;
    }
    void Add(const KeyType& Key, ValueType Value) { FindOrAdd(Key) = MoveTemp(Value); }
    bool Remove(const KeyType& Key)
    {
        const int32 C = ChunkOf(Key);
        const bool bRemoved = Chunks[C].Remove(Key) > 0;
        if (bRemoved)
        {
            MarkDirty(C);
            --Count;
        }
        return bRemoved;
    }
    int32 Num() const { return Count; }
    void Empty()
    {
        Count = 0;
        Reshape(1);
    }

    // A snapshot of the map now: touched chunks are copied and the nodes above them made anew, the
    // rest shared with the last snapshot.
    TSharedPtr<const FSnapshot> Publish()
    {
        TSharedPtr<FSnapshot> Next = std::make_shared<FSnapshot>();
        Next->NumChunks = Chunks.Num();
        Next->Levels = Levels;
        Next->Count = Count;
        const bool bSameLayout = Last && Last->NumChunks == Chunks.Num();
        LastPublishedPointers = 0;
        Next->Root = Build(Levels, 0, bSameLayout ? Last->Root.get() : nullptr, bSameLayout);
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
                Fn(Pair.Key, Pair.Value);
            }
        }
    }

private:
    using FNode = typename FSnapshot::FNode;

    static int32 ChunkOf(const KeyType& Key, int32 NumChunks)
    {
        uint64 H = static_cast<uint64>(GetTypeHash(Key));
        H ^= H >> 17;
        H *= 0x9E3779B97F4A7C15ull;
        return static_cast<int32>((H >> 32) % static_cast<uint64>(NumChunks));
    }
    int32 ChunkOf(const KeyType& Key) const { return ChunkOf(Key, Chunks.Num()); }

    // The node of Level whose first chunk is First, made anew where something under it is dirty
    // (then its dirt is cleared) and shared from the last snapshot's node LastNode otherwise.
    TSharedPtr<const FNode> Build(int32 Level, int32 First, const FNode* LastNode, bool bSameLayout)
    {
        TSharedPtr<FNode> Node = std::make_shared<FNode>();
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
                    Node->Chunks[Slot] = Chunks[Start].IsEmpty() ? nullptr : std::make_shared<const FChunk>(Chunks[Start]);
                    Dirty[Start] = 0;
                }
                else
                {
                    Node->Chunks[Slot] = LastNode->Chunks[Slot];
                }
                continue;
            }
            uint8& ChildDirty = DirtyNodes[static_cast<size_t>(Level - 2)][static_cast<size_t>(Start / Span)];
            const TSharedPtr<const FNode>* LastChild = bSameLayout && LastNode ? &LastNode->Children[Slot] : nullptr;
            if (ChildDirty || !LastChild || !*LastChild)
            {
                Node->Children[Slot] = Build(Level - 1, Start, LastChild ? LastChild->get() : nullptr, bSameLayout);
                ChildDirty = 0;
            }
            else
            {
                Node->Children[Slot] = *LastChild;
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
        Last.reset();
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
    TSharedPtr<const FSnapshot> Last;
};
