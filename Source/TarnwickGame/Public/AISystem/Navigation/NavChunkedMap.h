#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Templates/SharedPointer.h"

#include <cstdint>
#include <functional>

// A map split by key hash into a fixed number of chunks, written by one thread, whose immutable
// snapshots share every chunk the writer has not touched since the last snapshot. Publishing costs
// the number of chunks plus the size of the touched ones, not the size of the whole map, so a map
// that grows by a few entries per publication is published in linear total time.
template <typename KeyType, typename ValueType, int32 NumChunks = 256>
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
            const TSharedPtr<const FChunk>& Chunk = Chunks[ChunkOf(Key)];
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

    TNavChunkedMap() : Chunks(), Dirty()
    {
        Chunks.SetNum(NumChunks);
        Dirty.SetNum(NumChunks);
        for (uint8& D : Dirty)
        {
            D = 1;
        }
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
        const int32 C = ChunkOf(Key);
        Dirty[C] = 1;
        return Chunks[C].FindOrAdd(Key);
    }
    void Add(const KeyType& Key, ValueType Value) { FindOrAdd(Key) = MoveTemp(Value); }
    bool Remove(const KeyType& Key)
    {
        const int32 C = ChunkOf(Key);
        const bool bRemoved = Chunks[C].Remove(Key) > 0;
        Dirty[C] = (Dirty[C] != 0 || bRemoved) ? 1 : 0;
        return bRemoved;
    }
    int32 Num() const
    {
        int32 Count = 0;
        for (const FChunk& Chunk : Chunks)
        {
            Count += Chunk.Num();
        }
        return Count;
    }
    void Empty()
    {
        for (int32 C = 0; C < NumChunks; ++C)
        {
            Chunks[C].Empty();
            Dirty[C] = 1;
        }
        Last.reset();
    }

    // A snapshot of the map now: touched chunks are copied, the others shared with the last snapshot.
    TSharedPtr<const FSnapshot> Publish()
    {
        TSharedPtr<FSnapshot> Next = std::make_shared<FSnapshot>();
        Next->Chunks.SetNum(NumChunks);
        for (int32 C = 0; C < NumChunks; ++C)
        {
            if (Dirty[C] || !Last)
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
    static int32 ChunkOf(const KeyType& Key)
    {
        uint64 H = static_cast<uint64>(GetTypeHash(Key));
        H ^= H >> 17;
        H *= 0x9E3779B97F4A7C15ull;
        return static_cast<int32>((H >> 32) % static_cast<uint64>(NumChunks));
    }

    TArray<FChunk> Chunks;
    TArray<uint8> Dirty;
    TSharedPtr<const FSnapshot> Last;
};
