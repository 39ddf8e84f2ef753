#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Templates/SharedPointer.h"

#include <cstdint>

// A map split by key hash into chunks, written by one thread, whose immutable snapshots share every
// chunk the writer has not touched since the last snapshot. Chunks are grouped in pages of 64, and
// untouched pages are shared too. The chunk count doubles as the map grows (about ChunkTarget
// entries a chunk), so publishing costs the pages plus the touched chunks and their pages, a small
// fraction of the map, instead of a copy of the whole map.
template <typename KeyType, typename ValueType, int32 ChunkTarget = 64>
class TNavChunkedMap
{
public:
    using FChunk = TMap<KeyType, ValueType>;
    static constexpr int32 ChunksPerPage = 64;

    // An immutable snapshot; readers on any thread hold it as long as they read it.
    class FSnapshot
    {
    public:
        const ValueType* Find(const KeyType& Key) const
        {
            const int32 C = ChunkOf(Key, NumChunks);
            const TSharedPtr<const FChunk>& Chunk = (*Pages[C / ChunksPerPage])[C % ChunksPerPage];
            return Chunk ? Chunk->Find(Key) : nullptr;
        }
        int32 Num() const { return Count; }
        template <typename FnType>
        void ForEach(FnType&& Fn) const
        {
            for (const TSharedPtr<const FPage>& Page : Pages)
            {
                for (const TSharedPtr<const FChunk>& Chunk : *Page)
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
        }

    private:
        friend class TNavChunkedMap;
        using FPage = TArray<TSharedPtr<const FChunk>>;
        TArray<TSharedPtr<const FPage>> Pages;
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

    // A snapshot of the map now: touched chunks are copied, the others shared with the last snapshot.
    TSharedPtr<const FSnapshot> Publish()
    {
        TSharedPtr<FSnapshot> Next = std::make_shared<FSnapshot>();
        const int32 NumChunks = Chunks.Num();
        const int32 NumPages = (NumChunks + ChunksPerPage - 1) / ChunksPerPage;
        const bool bSameLayout = Last && Last->NumChunks == NumChunks;
        Next->NumChunks = NumChunks;
        Next->Count = Count;
        Next->Pages.SetNum(NumPages);
        for (int32 P = 0; P < NumPages; ++P)
        {
            if (bSameLayout && !DirtyPages[P])
            {
                Next->Pages[P] = Last->Pages[P];
                continue;
            }
            TSharedPtr<typename FSnapshot::FPage> Page = std::make_shared<typename FSnapshot::FPage>();
            const int32 First = P * ChunksPerPage;
            const int32 End = FMath::Min(First + ChunksPerPage, NumChunks);
            Page->SetNum(End - First);
            for (int32 C = First; C < End; ++C)
            {
                if (Dirty[C] || !bSameLayout)
                {
                    (*Page)[C - First] = Chunks[C].IsEmpty() ? nullptr : std::make_shared<const FChunk>(Chunks[C]);
                    Dirty[C] = 0;
                }
                else
                {
                    (*Page)[C - First] = (*Last->Pages[P])[C - First];
                }
            }
            DirtyPages[P] = 0;
            Next->Pages[P] = Page;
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

    void MarkDirty(int32 C)
    {
        Dirty[C] = 1;
        DirtyPages[C / ChunksPerPage] = 1;
    }

    // Empty chunks of the new count, all to be published anew.
    void Reshape(int32 NumChunks)
    {
        Chunks.Reset();
        Chunks.SetNum(NumChunks);
        Dirty.Reset();
        Dirty.SetNum(NumChunks);
        DirtyPages.Reset();
        DirtyPages.SetNum((NumChunks + ChunksPerPage - 1) / ChunksPerPage);
        for (uint8& D : Dirty)
        {
            D = 1;
        }
        for (uint8& D : DirtyPages)
        {
            D = 1;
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
    TArray<uint8> DirtyPages;
    int32 Count = 0;
    TSharedPtr<const FSnapshot> Last;
};
