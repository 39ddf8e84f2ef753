#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Templates/SharedPointer.h"

#include <cstdint>
#include <functional>

// A map split by key hash into chunks, written by one thread, whose immutable snapshots share every
// chunk the writer has not touched since the last snapshot. The chunk count doubles as the map grows
// (about ChunkTarget entries a chunk), so publishing costs the chunk count plus the touched chunks,
// a small fraction of the map, instead of a copy of the whole map.
template <typename KeyType, typename ValueType, int32 ChunkTarget = 64>
class TNavChunkedMap
{
public:
    using FChunk = TMap<KeyType, ValueType>;

    // An immutable snapshot; readers on any thread hold it as long as they read it.
    class FSnapshot
    {
    public:
        const ValueType* Find(const KeyType& Key) const
        {
            const TSharedPtr<const FChunk>& Chunk = Chunks[ChunkOf(Key, Chunks.Num())];
            return Chunk ? Chunk->Find(Key) : nullptr;
        }
        int32 Num() const { return Count; }
        template <typename FnType>
        void ForEach(FnType&& Fn) const
        {
            for (const TSharedPtr<const FChunk>& Chunk : Chunks)
            {
                if (Chunk)
                {
                    for (const auto& Pair : *Chunk)
                    {
                        Fn(Pair.Key, Pair.Value);
                    }
                }
            }
        }

    private:
        friend class TNavChunkedMap;
        TArray<TSharedPtr<const FChunk>> Chunks;
        int32 Count = 0;
    };

    TNavChunkedMap()
    {
        Chunks.SetNum(1);
        Dirty.SetNum(1);
        Dirty[0] = 1;
    }

    const ValueType* Find(const KeyType& Key) const { return Chunks[ChunkOf(Key)].Find(Key); }
    bool Contains(const KeyType& Key) const { return Find(Key) != nullptr; }
    // Writes mark the key's chunk for the next snapshot.
    ValueType* FindMutable(const KeyType& Key)
    {
        const int32 C = ChunkOf(Key);
        ValueType* Found = Chunks[C].Find(Key);
        if (Found)
        {
            Dirty[C] = 1;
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
        Dirty[C] = 1;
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
        Dirty[C] = (Dirty[C] != 0 || bRemoved) ? 1 : 0;
        Count -= bRemoved ? 1 : 0;
        return bRemoved;
    }
    int32 Num() const { return Count; }
    void Empty()
    {
        Chunks.Reset();
        Chunks.SetNum(1);
        Dirty.Reset();
        Dirty.SetNum(1);
        Dirty[0] = 1;
        Count = 0;
        Last.reset();
    }

    // A snapshot of the map now: touched chunks are copied, the others shared with the last snapshot.
    TSharedPtr<const FSnapshot> Publish()
    {
        TSharedPtr<FSnapshot> Next = std::make_shared<FSnapshot>();
        const int32 NumChunks = Chunks.Num();
        Next->Chunks.SetNum(NumChunks);
        const bool bSameLayout = Last && Last->Chunks.Num() == NumChunks;
        for (int32 C = 0; C < NumChunks; ++C)
        {
            if (Dirty[C] || !bSameLayout)
            {
                Next->Chunks[C] = Chunks[C].IsEmpty() ? nullptr : std::make_shared<const FChunk>(Chunks[C]);
                Dirty[C] = 0;
            }
            else
            {
                Next->Chunks[C] = Last->Chunks[C];
            }
            Next->Count += Chunks[C].Num();
        }
        Last = Next;
        return Next;
    }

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
    static int32 ChunkOf(const KeyType& Key, int32 NumChunks)
    {
        uint64 H = static_cast<uint64>(GetTypeHash(Key));
        H ^= H >> 17;
        H *= 0x9E3779B97F4A7C15ull;
        return static_cast<int32>((H >> 32) % static_cast<uint64>(NumChunks));
    }
    int32 ChunkOf(const KeyType& Key) const { return ChunkOf(Key, Chunks.Num()); }

    // Doubles the chunk count; every chunk is new, so the next snapshot copies them all once.
    void Grow()
    {
        TArray<FChunk> Old = MoveTemp(Chunks);
        Chunks.Reset();
        Chunks.SetNum(Old.Num() * 2);
        Dirty.Reset();
        Dirty.SetNum(Chunks.Num());
        for (uint8& D : Dirty)
        {
            D = 1;
        }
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
    int32 Count = 0;
    TSharedPtr<const FSnapshot> Last;
};
