/*
 * Stores bools as bits of 32-bit words: bit Index sits in word Index / 32 at position Index % 32,
 * counted from the lowest bit. Two invariants hold between calls: Words has exactly as many words
 * as NumBits needs, and the unused high bits of the last word are zero. Equality and growth by
 * zero bits depend on them, so code that changes the size must restore both. Forward searches run
 * through FindFrom, which passes over a word at a time and also drives TConstSetBitIterator.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/ContainersFwd.h"

#include <bit>
#include <vector>

// A reference to one bit of a TBitArray.
class FBitReference
{
public:
    FBitReference(uint32& InWord, uint32 InMask) : Word(InWord), Mask(InMask) {}

    operator bool() const { return (Word & Mask) != 0; }
    FBitReference& operator=(bool bValue)
    {
        if (bValue) Word |= Mask;
        else Word &= ~Mask;
        return *this;
    }
    // Copies the bit's value, not the binding, so Bits[0] = Bits[1] changes bit 0. Without this
    // overload the implicit copy assignment would be deleted, because of the reference member.
    FBitReference& operator=(const FBitReference& Other) { return *this = static_cast<bool>(Other); }
    FBitReference(const FBitReference&) = default;
    FBitReference& operator|=(bool bValue) { if (bValue) Word |= Mask; return *this; }
    FBitReference& operator&=(bool bValue) { if (!bValue) Word &= ~Mask; return *this; }

private:
    // Refers into the array's storage, so an FBitReference must not be kept across calls that
    // resize the array.
    uint32& Word;
    uint32 Mask;
};

// A packed array of bits. Bits past Num() in the last word are kept zero.
template <typename Allocator>
class TBitArray
{
public:
    static constexpr int32 NumBitsPerWord = 32;

    TBitArray() = default;
    TBitArray(bool bValue, int32 InNumBits) { Init(bValue, InNumBits); }

    int32 Num() const { return NumBits; }
    int32 Max() const { return static_cast<int32>(Words.capacity()) * NumBitsPerWord; }
    bool IsEmpty() const { return NumBits == 0; }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < NumBits; }
    // Writes through this pointer must leave the bits past Num() zero, since operator== compares
    // whole words.
    uint32* GetData() { return Words.data(); }
    const uint32* GetData() const { return Words.data(); }
    SIZE_T GetAllocatedSize() const { return Words.capacity() * sizeof(uint32); }

    FBitReference operator[](int32 Index)
    {
        checkf(IsValidIndex(Index), "Bit index out of bounds");
        // Index 37 gives word 1 and mask 1u << 5.
        return FBitReference(Words[Index / NumBitsPerWord], 1u << (Index % NumBitsPerWord));
    }
    bool operator[](int32 Index) const
    {
        checkf(IsValidIndex(Index), "Bit index out of bounds");
        return GetBitUnchecked(Index);
    }
    bool GetBitUnchecked(int32 Index) const { return (Words[Index / NumBitsPerWord] >> (Index % NumBitsPerWord)) & 1u; }
    void SetBitUnchecked(int32 Index, bool bValue)
    {
        const uint32 Mask = 1u << (Index % NumBitsPerWord);
        uint32& Word = Words[Index / NumBitsPerWord];
        Word = bValue ? (Word | Mask) : (Word & ~Mask);
    }

    int32 Add(bool bValue)
    {
        const int32 Index = NumBits;
        // A multiple of 32 means that the present words are full or that there are none, so the
        // new bit needs a fresh word.
        if (NumBits % NumBitsPerWord == 0) Words.push_back(0);
        ++NumBits;
        SetBitUnchecked(Index, bValue);
        return Index;
    }
    int32 Add(bool bValue, int32 Count)
    {
        check(Count >= 0);
        const int32 Index = NumBits;
        SetNum(NumBits + Count, bValue);
        return Index;
    }
    void Insert(bool bValue, int32 Index)
    {
        check(Index >= 0 && Index <= NumBits);
        // Adds a placeholder bit, then shifts from the top down so that each bit is read before it
        // is overwritten. Inserting b at 1 into 1,0,1 gives 1,b,0,1.
        Add(false);
        for (int32 I = NumBits - 1; I > Index; --I) SetBitUnchecked(I, GetBitUnchecked(I - 1));
        SetBitUnchecked(Index, bValue);
    }
    void RemoveAt(int32 Index, int32 Count = 1)
    {
        check(Index >= 0 && Count >= 0 && Index + Count <= NumBits);
        // Shifts from the bottom up, so each source bit is read before it is overwritten. SetNum
        // then cuts the stale tail.
        for (int32 I = Index; I + Count < NumBits; ++I) SetBitUnchecked(I, GetBitUnchecked(I + Count));
        SetNum(NumBits - Count, false);
    }
    void RemoveAtSwap(int32 Index, int32 Count = 1)
    {
        check(Index >= 0 && Count >= 0 && Index + Count <= NumBits);
        const int32 NumAfterHole = NumBits - (Index + Count);
        // Fills the hole from the end, so order is not kept. With 10 bits, Index 2 and Count 3,
        // bits 7 to 9 move to 2 to 4; with Index 6, only bit 9 lies after the hole and moves to 6.
        const int32 NumToMove = NumAfterHole < Count ? NumAfterHole : Count;
        for (int32 I = 0; I < NumToMove; ++I) SetBitUnchecked(Index + I, GetBitUnchecked(NumBits - NumToMove + I));
        SetNum(NumBits - Count, false);
    }

    void Init(bool bValue, int32 InNumBits)
    {
        check(InNumBits >= 0);
        Words.assign(WordsFor(InNumBits), bValue ? ~0u : 0u);
        NumBits = InNumBits;
        ClearSlackBits();
    }
    // Grows with bValue bits or cuts at NewNum.
    void SetNum(int32 NewNum, bool bValue)
    {
        check(NewNum >= 0);
        if (NewNum > NumBits)
        {
            const int32 OldNum = NumBits;
            // The fill value reaches only the words that resize adds. Growing from 30 to 70 with
            // true fills words 1 and 2 here, the loop below sets bits 30 and 31, and
            // ClearSlackBits leaves 6 bits in word 2.
            Words.resize(WordsFor(NewNum), bValue ? ~0u : 0u);
            NumBits = NewNum;
            if (bValue)
            {
                // The old last word's slack bits were zero; fill them.
                for (int32 I = OldNum; I < NewNum && (I % NumBitsPerWord) != 0; ++I) SetBitUnchecked(I, true);
            }
        }
        else
        {
            Words.resize(WordsFor(NewNum));
            NumBits = NewNum;
        }
        ClearSlackBits();
    }
    void SetRange(int32 Index, int32 Count, bool bValue)
    {
        check(Index >= 0 && Count >= 0 && Index + Count <= NumBits);
        for (int32 I = Index; I < Index + Count; ++I) SetBitUnchecked(I, bValue);
    }
    void Empty(int32 ExpectedNumBits = 0)
    {
        Words.clear();
        // shrink_to_fit asks for the memory to be given back; Reset, by contrast, keeps the
        // capacity for reuse.
        if (ExpectedNumBits == 0) Words.shrink_to_fit();
        else Words.reserve(WordsFor(ExpectedNumBits));
        NumBits = 0;
    }
    void Reset() { Words.clear(); NumBits = 0; }
    void Reserve(int32 Count) { Words.reserve(WordsFor(Count)); }
    void Shrink() { Words.shrink_to_fit(); }

    // The first bit at StartIndex or after with the value, or INDEX_NONE.
    int32 FindFrom(bool bValue, int32 StartIndex) const
    {
        if (StartIndex < 0) StartIndex = 0;
        if (StartIndex >= NumBits) return INDEX_NONE;
        int32 WordIndex = StartIndex / NumBitsPerWord;
        // The XOR turns a search for zeros into a search for ones, so one loop serves both.
        const uint32 Flip = bValue ? 0u : ~0u;
        // The mask drops the bits below StartIndex and applies to the first word only: start 35
        // clears bits 0 to 2 of word 1.
        uint32 Word = (Words[WordIndex] ^ Flip) & (~0u << (StartIndex % NumBitsPerWord));
        const int32 NumWords = static_cast<int32>(Words.size());
        for (;;)
        {
            if (Word != 0)
            {
                const int32 Index = WordIndex * NumBitsPerWord + std::countr_zero(Word);
                // In a search for zeros the slack bits flip to ones, so a hit past the end means
                // none was found. With 40 bits all set, the hit is at 40 and the result is
                // INDEX_NONE.
                return Index < NumBits ? Index : INDEX_NONE;
            }
            if (++WordIndex >= NumWords) return INDEX_NONE;
            Word = Words[WordIndex] ^ Flip;
        }
    }
    int32 Find(bool bValue) const { return FindFrom(bValue, 0); }
    int32 FindLast(bool bValue) const
    {
        for (int32 I = NumBits - 1; I >= 0; --I) if (GetBitUnchecked(I) == bValue) return I;
        return INDEX_NONE;
    }
    bool Contains(bool bValue) const { return Find(bValue) != INDEX_NONE; }
    // Finds the first zero bit at StartIndex or after, sets it and returns its index (INDEX_NONE if none).
    int32 FindAndSetFirstZeroBit(int32 StartIndex = 0)
    {
        // The array does not grow here; if every bit from StartIndex on is set, the caller has to
        // add one.
        const int32 Index = FindFrom(false, StartIndex);
        if (Index != INDEX_NONE) SetBitUnchecked(Index, true);
        return Index;
    }
    int32 FindAndSetLastZeroBit()
    {
        const int32 Index = FindLast(false);
        if (Index != INDEX_NONE) SetBitUnchecked(Index, true);
        return Index;
    }
    // Counts the set bits in [FromIndex, ToIndex).
    int32 CountSetBits(int32 FromIndex = 0, int32 ToIndex = INDEX_NONE) const
    {
        if (ToIndex == INDEX_NONE) ToIndex = NumBits;
        check(FromIndex >= 0 && FromIndex <= ToIndex && ToIndex <= NumBits);
        int32 Count = 0;
        int32 I = FromIndex;
        // Single bits up to a word boundary, then whole words, then the remaining bits. For [30,
        // 70) that is bits 30 and 31, word 1, and bits 64 to 69.
        for (; I < ToIndex && (I % NumBitsPerWord) != 0; ++I) Count += GetBitUnchecked(I);
        for (; I + NumBitsPerWord <= ToIndex; I += NumBitsPerWord) Count += std::popcount(Words[I / NumBitsPerWord]);
        for (; I < ToIndex; ++I) Count += GetBitUnchecked(I);
        return Count;
    }

    friend bool operator==(const TBitArray& A, const TBitArray& B) { return A.NumBits == B.NumBits && A.Words == B.Words; }

private:
    // Rounds up: 0 bits need 0 words, 32 need 1 and 33 need 2.
    static size_t WordsFor(int32 Bits) { return static_cast<size_t>((Bits + NumBitsPerWord - 1) / NumBitsPerWord); }
    void ClearSlackBits()
    {
        const int32 Used = NumBits % NumBitsPerWord;
        // Used is 0 when the last word is full or there are no words, and back() must not be
        // called on an empty vector. For 40 bits the mask is 0xFF.
        if (Used != 0) Words.back() &= (1u << Used) - 1u;
    }

    std::vector<uint32> Words;
    int32 NumBits = 0;
};

// Visits the indices of the set bits in order: for (TConstSetBitIterator<> It(Bits); It; ++It) It.GetIndex();
template <typename Allocator = FDefaultBitArrayAllocator>
class TConstSetBitIterator
{
public:
    explicit TConstSetBitIterator(const TBitArray<Allocator>& InArray, int32 StartIndex = 0)
        : Array(InArray), Index(InArray.FindFrom(true, StartIndex))
    {
    }
    TConstSetBitIterator& operator++()
    {
        // Searches afresh from the next index, so bits changed further on are noticed. Advance
        // only while the iterator is true: from INDEX_NONE the search would begin again at 0.
        Index = Array.FindFrom(true, Index + 1);
        return *this;
    }
    explicit operator bool() const { return Index != INDEX_NONE; }
    int32 GetIndex() const { return Index; }

private:
    const TBitArray<Allocator>& Array;
    int32 Index;
};
