#pragma once

#include "CoreMinimal.h"

#include <bit>

// A bag of elements kept in separately allocated chunks of ChunkCapacity elements, walked a little at
// a time from a cursor that survives between walks. It is no first-in-first-out queue: a walk takes
// the element at the cursor and moves on, an element is removed where the walk found it (the last
// element of its chunk takes its place and is taken next), and a new element goes into the first
// chunk with room, also one before the cursor (the walk under way then meets it only when it starts
// over). A chunk is allocated with its full capacity and freed once it holds nothing, except the
// last remaining one, so a growing queue never moves its elements; no operation moves more than one
// element (freeing a chunk moves the later chunk pointers down by one place).
//
//   for (;;)
//   {
//       if (Queue.IsWalkEnded()) { Queue.ResetCursor(); break; }
//       FItem& Item = Queue.TakeNext();
//       if (IsPastDeadline()) { Queue.StepBack(); break; }   // taken again by the next walk
//       if (IsDone(Item)) Queue.RemoveCurrent();
//   }
//
// Game thread only, as its owners.
template <typename ElementType, int32 ChunkCapacity>
class TChunkedQueue
{
    static_assert(ChunkCapacity > 0, "a chunk holds at least one element");

public:
    using FChunk = TArray<ElementType>;

    TChunkedQueue() = default;
    TChunkedQueue(const TChunkedQueue& Other) { *this = Other; }
    TChunkedQueue& operator=(const TChunkedQueue& Other)
    {
        if (this == &Other) return *this;
        Chunks.Reset();
        for (const TUniquePtr<FChunk>& Chunk : Other.Chunks)
        {
            TUniquePtr<FChunk> Copy = MakeUnique<FChunk>();
            Copy->Reserve(ChunkCapacity);
            Copy->Append(*Chunk);
            Chunks.Add(MoveTemp(Copy));
        }
        ChunkIndex = Other.ChunkIndex;
        ItemIndex = Other.ItemIndex;
        NumElements = Other.NumElements;
        RoomBits = Other.RoomBits;
        FirstRoomWord = Other.FirstRoomWord;
        return *this;
    }
    TChunkedQueue(TChunkedQueue&&) = default;
    TChunkedQueue& operator=(TChunkedQueue&&) = default;

    // Adds a copy to the first chunk with room (a new chunk when every chunk is full).
    void Enqueue(const ElementType& Element) { ChunkWithRoom().Add(Element); }
    void Enqueue(ElementType&& Element) { ChunkWithRoom().Add(MoveTemp(Element)); }

    // The cursor is past the last element of its chunk, or past the last chunk.
    bool IsWalkEnded() const { return ChunkIndex >= Chunks.Num() || ItemIndex >= Chunks[ChunkIndex]->Num(); }

    // The element at the cursor; the cursor moves to the next one. The walk must not have ended.
    ElementType& TakeNext()
    {
        check(!IsWalkEnded());
        FChunk& Chunk = *Chunks[ChunkIndex];
        ElementType& Element = Chunk[ItemIndex];
        if (++ItemIndex >= Chunk.Num())
        {
            ++ChunkIndex;
            ItemIndex = 0;
        }
        return Element;
    }

    // Moves the cursor one element back (to the last element of the chunk before when it is at the
    // start of one; it stays at (0, 0)).
    void StepBack()
    {
        if (--ItemIndex >= 0) return;
        if (--ChunkIndex < 0)
        {
            ChunkIndex = 0;
            ItemIndex = 0;
            return;
        }
        ItemIndex = ChunkIndex < Chunks.Num() ? FMath::Max(Chunks[ChunkIndex]->Num() - 1, 0) : 0;
    }

    // Removes the element taken last: the last element of its chunk moves into its place and is
    // taken next. A chunk left empty is freed (unless it is the only one), and the walk then takes
    // the last element of the chunk before once more. Nothing happens when the cursor names no
    // element.
    void RemoveCurrent()
    {
        StepBack();
        if (ChunkIndex >= Chunks.Num()) return;
        FChunk& Chunk = *Chunks[ChunkIndex];
        if (ItemIndex >= Chunk.Num()) return;
        Chunk.RemoveAtSwap(ItemIndex);
        --NumElements;
        SetRoom(ChunkIndex, true);
        if (Chunk.IsEmpty())
        {
            if (Chunks.Num() == 1)
            {
                ChunkIndex = 0;
                ItemIndex = 0;
                return;
            }
            Chunks.RemoveAt(ChunkIndex);
            Chunks.Shrink();
            RemoveRoomBit(ChunkIndex);
            if (ChunkIndex == 0)
            {
                ItemIndex = 0;
                return;
            }
            --ChunkIndex;
            ItemIndex = FMath::Max(Chunks[ChunkIndex]->Num() - 1, 0);
            return;
        }
        if (ItemIndex >= Chunk.Num())
        {
            ++ChunkIndex;
            ItemIndex = 0;
        }
    }

    void ResetCursor()
    {
        ChunkIndex = 0;
        ItemIndex = 0;
    }

    // Frees every chunk; the cursor goes back to (0, 0).
    void Empty()
    {
        Chunks.Empty();
        Chunks.Shrink();
        RoomBits.Empty();
        FirstRoomWord = 0;
        NumElements = 0;
        ResetCursor();
    }

    // Callers that search the queue visit every element of every chunk, in order.
    const TArray<TUniquePtr<FChunk>>& GetChunks() const { return Chunks; }
    int32 GetChunkIndex() const { return ChunkIndex; }
    int32 GetItemIndex() const { return ItemIndex; }
    int32 Num() const { return NumElements; }
    bool IsEmpty() const { return NumElements == 0; }
    static constexpr int32 GetChunkCapacity() { return ChunkCapacity; }

    template <typename PredicateType>
    bool ContainsByPredicate(PredicateType&& Predicate) const
    {
        for (const TUniquePtr<FChunk>& Chunk : Chunks)
        {
            for (const ElementType& Element : *Chunk)
            {
                if (Predicate(Element)) return true;
            }
        }
        return false;
    }

private:
    FChunk& ChunkWithRoom()
    {
        int32 Found = INDEX_NONE;
        for (int32 Word = FirstRoomWord; Word < RoomBits.Num(); ++Word)
        {
            if (RoomBits[Word] == 0) continue;
            FirstRoomWord = Word;
            Found = Word * 64 + std::countr_zero(RoomBits[Word]);
            break;
        }
        if (Found == INDEX_NONE)
        {
            TUniquePtr<FChunk> Chunk = MakeUnique<FChunk>();
            Chunk->Reserve(ChunkCapacity);
            Found = Chunks.Add(MoveTemp(Chunk));
            SetRoom(Found, true);
        }
        FChunk& Chunk = *Chunks[Found];
        ++NumElements;
        // The element is added by the caller: the chunk is full once it holds one more.
        if (Chunk.Num() + 1 >= ChunkCapacity) SetRoom(Found, false);
        return Chunk;
    }

    // Bit i of RoomBits is set while chunk i has room; FirstRoomWord is at or before the first word
    // with a set bit.
    void SetRoom(int32 Chunk, bool bHasRoom)
    {
        const int32 Word = Chunk / 64;
        while (RoomBits.Num() <= Word) RoomBits.Add(0);
        const uint64 Bit = uint64(1) << (Chunk % 64);
        if (bHasRoom)
        {
            RoomBits[Word] |= Bit;
            FirstRoomWord = FMath::Min(FirstRoomWord, Word);
        }
        else
        {
            RoomBits[Word] &= ~Bit;
        }
    }

    // Drops the bit of a freed chunk; the bits of the chunks after it move down by one.
    void RemoveRoomBit(int32 Chunk)
    {
        const int32 Word = Chunk / 64;
        if (Word >= RoomBits.Num()) return;
        const int32 Bit = Chunk % 64;
        const uint64 Below = Bit == 0 ? 0 : (RoomBits[Word] & ((uint64(1) << Bit) - 1));
        const uint64 Above = Bit == 63 ? 0 : (RoomBits[Word] >> (Bit + 1)) << Bit;
        RoomBits[Word] = Below | Above;
        for (int32 Next = Word + 1; Next < RoomBits.Num(); ++Next)
        {
            RoomBits[Next - 1] |= (RoomBits[Next] & 1) << 63;
            RoomBits[Next] >>= 1;
        }
        while (!RoomBits.IsEmpty() && RoomBits.Num() * 64 > Chunks.Num() + 63) RoomBits.Pop();
        FirstRoomWord = FMath::Min(FirstRoomWord, Word);
    }

    TArray<TUniquePtr<FChunk>> Chunks;
    int32 ChunkIndex = 0;
    int32 ItemIndex = 0;
    int32 NumElements = 0;
    TArray<uint64> RoomBits;
    int32 FirstRoomWord = 0;
};
