#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/BitArray.h"
#include "Containers/ContainersFwd.h"
#include "Templates/Less.h"
#include "Templates/Sorting.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#if TW_CHECK_SLOW
// The iterator a ranged for over a sparse array, a set or a map gets in checked builds: the container's
// iterator, remembering the storage's state when the loop began; it stops the program when elements
// were added or removed since (an add inside the loop may be visited by it, or move the storage).
template <typename IteratorT, typename SparseArrayT>
class TCheckedSparseIterator : public IteratorT
{
public:
    TCheckedSparseIterator(const IteratorT& It, const SparseArrayT& InArray) : IteratorT(It), Array(&InArray), Initial(InArray.GetLayoutStamp()) {}

    decltype(auto) operator*() const { CheckUnchanged(); return IteratorT::operator*(); }
    decltype(auto) operator->() const { CheckUnchanged(); return IteratorT::operator->(); }
    TCheckedSparseIterator& operator++()
    {
        IteratorT::operator++();
        return *this;
    }
    friend bool operator==(const TCheckedSparseIterator& A, const TCheckedSparseIterator& B)
    {
        A.CheckUnchanged();
        return static_cast<const IteratorT&>(A) == static_cast<const IteratorT&>(B);
    }
    friend bool operator!=(const TCheckedSparseIterator& A, const TCheckedSparseIterator& B) { return !(A == B); }

private:
    void CheckUnchanged() const
    {
        checkf(Array->GetLayoutStamp() == Initial, "Container has changed during ranged-for iteration (elements added or removed inside the loop)");
    }

    const SparseArrayT* Array;
    typename SparseArrayT::FLayoutStamp Initial;
};
#endif

// An array whose elements keep their index: removing an element leaves a free slot, and the next
// addition reuses the most recently freed slot. GetMaxIndex() counts every slot, free ones included;
// iteration visits the live elements in index order.
template <typename InElementType, typename Allocator>
class TSparseArray
{
    union FSlot
    {
        FSlot() : Link{INDEX_NONE, INDEX_NONE} {}
        ~FSlot() {}
        InElementType Element;
        struct
        {
            int32 PrevFreeIndex;
            int32 NextFreeIndex;
        } Link;
    };

    template <bool bConst>
    class TBaseIterator
    {
        using FArray = std::conditional_t<bConst, const TSparseArray, TSparseArray>;
        using FElement = std::conditional_t<bConst, const InElementType, InElementType>;

    public:
        TBaseIterator(FArray& InArray, int32 StartIndex)
            : Array(&InArray), Index(InArray.AllocationFlags.FindFrom(true, StartIndex))
        {
        }

        TBaseIterator& operator++()
        {
            Index = Array->AllocationFlags.FindFrom(true, Index + 1);
            return *this;
        }
        explicit operator bool() const { return Index != INDEX_NONE; }
        bool operator!() const { return Index == INDEX_NONE; }
        FElement& operator*() const { return Array->Slots[Index].Element; }
        FElement* operator->() const { return &Array->Slots[Index].Element; }
        int32 GetIndex() const { return Index; }
        friend bool operator==(const TBaseIterator& A, const TBaseIterator& B) { return A.Array == B.Array && A.Index == B.Index; }

    protected:
        FArray* Array;
        int32 Index;
    };

public:
    using ElementType = InElementType;

    // Iteration over the live elements with removal of the current one.
    class TIterator : public TBaseIterator<false>
    {
    public:
        explicit TIterator(TSparseArray& InArray, int32 StartIndex = 0) : TBaseIterator<false>(InArray, StartIndex) {}
        // Frees the current slot; the next ++ moves on to the following live element.
        void RemoveCurrent() { this->Array->RemoveAt(this->Index); }
    };
    class TConstIterator : public TBaseIterator<true>
    {
    public:
        explicit TConstIterator(const TSparseArray& InArray, int32 StartIndex = 0) : TBaseIterator<true>(InArray, StartIndex) {}
    };

    TSparseArray() = default;
    TSparseArray(std::initializer_list<InElementType> Init)
    {
        Reserve(static_cast<int32>(Init.size()));
        for (const InElementType& E : Init) Add(E);
    }
    TSparseArray(const TSparseArray& Other) { CopyFrom(Other); }
    TSparseArray(TSparseArray&& Other) noexcept { TakeFrom(Other); }
    TSparseArray& operator=(const TSparseArray& Other)
    {
        if (this != &Other)
        {
            Release();
            CopyFrom(Other);
        }
        return *this;
    }
    TSparseArray& operator=(TSparseArray&& Other) noexcept
    {
        if (this != &Other)
        {
            Release();
            TakeFrom(Other);
        }
        return *this;
    }
    ~TSparseArray() { Release(); }

    // Live elements.
    int32 Num() const { return NumSlots - NumFreeIndices; }
    bool IsEmpty() const { return Num() == 0; }
    // Slots, free ones included: one past the highest index ever handed out and not shrunk away.
    int32 GetMaxIndex() const { return NumSlots; }
    int32 Max() const { return Capacity; }
    int32 GetNumFreeIndices() const { return NumFreeIndices; }
    bool IsAllocated(int32 Index) const { return AllocationFlags.GetBitUnchecked(Index); }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < NumSlots && AllocationFlags.GetBitUnchecked(Index); }
    const TBitArray<>& GetAllocationFlags() const { return AllocationFlags; }
    SIZE_T GetAllocatedSize() const { return static_cast<SIZE_T>(Capacity) * sizeof(FSlot) + AllocationFlags.GetAllocatedSize(); }

    InElementType& operator[](int32 Index)
    {
        checkf(IsValidIndex(Index), "Sparse array index is not a live element");
        return Slots[Index].Element;
    }
    const InElementType& operator[](int32 Index) const
    {
        checkf(IsValidIndex(Index), "Sparse array index is not a live element");
        return Slots[Index].Element;
    }
    // Element access without the liveness check, for containers built on this one.
    InElementType& GetUnchecked(int32 Index) { return Slots[Index].Element; }
    const InElementType& GetUnchecked(int32 Index) const { return Slots[Index].Element; }

    // Adds into the most recently freed slot, or at the end. Returns the index.
    int32 Add(const InElementType& Element) { return Emplace(Element); }
    int32 Add(InElementType&& Element) { return Emplace(std::move(Element)); }
    template <typename... ArgTypes>
    int32 Emplace(ArgTypes&&... Args)
    {
        if (NumFreeIndices > 0)
        {
            const int32 Index = FirstFreeIndex;
            UnlinkFree(Index);
            std::construct_at(&Slots[Index].Element, std::forward<ArgTypes>(Args)...);
            AllocationFlags.SetBitUnchecked(Index, true);
            return Index;
        }
        return EmplaceAtEnd(std::forward<ArgTypes>(Args)...);
    }
    // Adds at a given index, which must be free or at or beyond the end (slots in between become free).
    int32 Insert(int32 Index, const InElementType& Element) { return EmplaceAt(Index, Element); }
    int32 Insert(int32 Index, InElementType&& Element) { return EmplaceAt(Index, std::move(Element)); }
    template <typename... ArgTypes>
    int32 EmplaceAt(int32 Index, ArgTypes&&... Args)
    {
        check(Index >= 0);
        if (Index >= NumSlots)
        {
            // The value may refer into this array; build it before any reallocation.
            InElementType Value(std::forward<ArgTypes>(Args)...);
            Reserve(Index + 1);
            while (NumSlots <= Index)
            {
                std::construct_at(Slots + NumSlots);
                AllocationFlags.Add(false);
                ++NumSlots;
                PushFree(NumSlots - 1);
            }
            UnlinkFree(Index);
            std::construct_at(&Slots[Index].Element, std::move(Value));
        }
        else
        {
            checkf(!IsAllocated(Index), "Inserting into a sparse array slot that is in use");
            UnlinkFree(Index);
            std::construct_at(&Slots[Index].Element, std::forward<ArgTypes>(Args)...);
        }
        AllocationFlags.SetBitUnchecked(Index, true);
        return Index;
    }

    // Frees Count slots from Index; each becomes the first to be reused.
    void RemoveAt(int32 Index, int32 Count = 1)
    {
        for (; Count > 0; --Count, ++Index)
        {
            checkf(IsValidIndex(Index), "Removing a sparse array slot that is not in use");
            std::destroy_at(&Slots[Index].Element);
            AllocationFlags.SetBitUnchecked(Index, false);
            PushFree(Index);
        }
    }

    // Removes every element; ExpectedNumElements sets the capacity kept.
    void Empty(int32 ExpectedNumElements = 0)
    {
        DestroyElements();
        NumSlots = 0;
        FirstFreeIndex = INDEX_NONE;
        NumFreeIndices = 0;
        AllocationFlags.Empty(ExpectedNumElements);
        if (ExpectedNumElements != Capacity) Reallocate(ExpectedNumElements);
    }
    // Removes every element and keeps the memory.
    void Reset()
    {
        DestroyElements();
        NumSlots = 0;
        FirstFreeIndex = INDEX_NONE;
        NumFreeIndices = 0;
        AllocationFlags.Reset();
    }
    void Reserve(int32 ExpectedNumElements)
    {
        if (ExpectedNumElements > Capacity) Reallocate(ExpectedNumElements);
        AllocationFlags.Reserve(ExpectedNumElements);
    }
    // Drops the free slots at the end and gives back unused memory.
    void Shrink()
    {
        const int32 LastAllocated = AllocationFlags.FindLast(true);
        for (int32 Index = NumSlots - 1; Index > LastAllocated; --Index)
        {
            UnlinkFree(Index);
        }
        NumSlots = LastAllocated + 1;
        AllocationFlags.SetNum(NumSlots, false);
        AllocationFlags.Shrink();
        if (Capacity != NumSlots) Reallocate(NumSlots);
    }

    // Fills the free slots with elements from the end (in the order the slots were freed, most recent
    // first), leaving no free slots. Elements that move change order. Returns whether any moved.
    bool Compact()
    {
        if (NumFreeIndices == 0) return false;
        bool bMoved = false;
        int32 EndIndex = NumSlots;
        const int32 TargetIndex = NumSlots - NumFreeIndices;
        for (int32 FreeIndex = FirstFreeIndex; FreeIndex != INDEX_NONE;)
        {
            const int32 NextFreeIndex = Slots[FreeIndex].Link.NextFreeIndex;
            if (FreeIndex < TargetIndex)
            {
                do { --EndIndex; } while (!IsAllocated(EndIndex));
                RelocateElement(FreeIndex, EndIndex);
                AllocationFlags.SetBitUnchecked(FreeIndex, true);
                AllocationFlags.SetBitUnchecked(EndIndex, false);
                bMoved = true;
            }
            FreeIndex = NextFreeIndex;
        }
        NumSlots = TargetIndex;
        AllocationFlags.SetNum(NumSlots, false);
        FirstFreeIndex = INDEX_NONE;
        NumFreeIndices = 0;
        return bMoved;
    }
    // Closes the free slots keeping the elements' order. Returns whether any moved.
    bool CompactStable()
    {
        if (NumFreeIndices == 0) return false;
        int32 Target = 0;
        for (int32 Index = 0; Index < NumSlots; ++Index)
        {
            if (!IsAllocated(Index)) continue;
            if (Index != Target) RelocateElement(Target, Index);
            ++Target;
        }
        NumSlots = Target;
        AllocationFlags.Init(true, NumSlots);
        FirstFreeIndex = INDEX_NONE;
        NumFreeIndices = 0;
        return true;
    }

    // Sorting closes the free slots first, then orders the elements.
    template <typename PredicateT>
    void Sort(const PredicateT& Predicate) { SortImpl(Predicate, false); }
    void Sort() { Sort(TLess<>()); }
    template <typename PredicateT>
    void StableSort(const PredicateT& Predicate) { SortImpl(Predicate, true); }
    void StableSort() { StableSort(TLess<>()); }

    TIterator CreateIterator() { return TIterator(*this); }
    TConstIterator CreateConstIterator() const { return TConstIterator(*this); }

    // Range-for over the live elements.
    // What changes when elements are added or removed (not when they are changed in place).
    struct FLayoutStamp
    {
        const void* Slots;
        int32 NumSlots;
        int32 NumFreeIndices;
        int32 FirstFreeIndex;
        friend bool operator==(const FLayoutStamp&, const FLayoutStamp&) = default;
    };
    FLayoutStamp GetLayoutStamp() const { return FLayoutStamp{Slots, NumSlots, NumFreeIndices, FirstFreeIndex}; }

    // In checked builds (TW_CHECK_SLOW) a ranged for stops the program when the array is added to or
    // removed from inside it (see TCheckedSparseIterator).
#if TW_CHECK_SLOW
    using RangedForIteratorType = TCheckedSparseIterator<TIterator, TSparseArray>;
    using RangedForConstIteratorType = TCheckedSparseIterator<TConstIterator, TSparseArray>;
    RangedForIteratorType begin() { return RangedForIteratorType(TIterator(*this, 0), *this); }
    RangedForIteratorType end() { return RangedForIteratorType(TIterator(*this, NumSlots), *this); }
    RangedForConstIteratorType begin() const { return RangedForConstIteratorType(TConstIterator(*this, 0), *this); }
    RangedForConstIteratorType end() const { return RangedForConstIteratorType(TConstIterator(*this, NumSlots), *this); }
#else
    using RangedForIteratorType = TIterator;
    using RangedForConstIteratorType = TConstIterator;
    TIterator begin() { return TIterator(*this, 0); }
    TIterator end() { return TIterator(*this, NumSlots); }
    TConstIterator begin() const { return TConstIterator(*this, 0); }
    TConstIterator end() const { return TConstIterator(*this, NumSlots); }
#endif

    // Equal when the same slots are live and hold equal elements.
    friend bool operator==(const TSparseArray& A, const TSparseArray& B)
    {
        if (A.NumSlots != B.NumSlots || A.Num() != B.Num()) return false;
        for (int32 Index = 0; Index < A.NumSlots; ++Index)
        {
            const bool bAllocated = A.IsAllocated(Index);
            if (bAllocated != B.IsAllocated(Index)) return false;
            if (bAllocated && !(A.Slots[Index].Element == B.Slots[Index].Element)) return false;
        }
        return true;
    }

private:
    void PushFree(int32 Index)
    {
        if (NumFreeIndices > 0) Slots[FirstFreeIndex].Link.PrevFreeIndex = Index;
        Slots[Index].Link.PrevFreeIndex = INDEX_NONE;
        Slots[Index].Link.NextFreeIndex = NumFreeIndices > 0 ? FirstFreeIndex : INDEX_NONE;
        FirstFreeIndex = Index;
        ++NumFreeIndices;
    }
    void UnlinkFree(int32 Index)
    {
        const int32 Prev = Slots[Index].Link.PrevFreeIndex;
        const int32 Next = Slots[Index].Link.NextFreeIndex;
        if (Prev != INDEX_NONE) Slots[Prev].Link.NextFreeIndex = Next;
        else FirstFreeIndex = Next;
        if (Next != INDEX_NONE) Slots[Next].Link.PrevFreeIndex = Prev;
        --NumFreeIndices;
    }

    template <typename... ArgTypes>
    int32 EmplaceAtEnd(ArgTypes&&... Args)
    {
        const int32 Index = NumSlots;
        if (NumSlots == Capacity)
        {
            // Build the new element in the new block first: the arguments may refer into the old one.
            const int32 NewCapacity = Capacity < 4 ? 4 : Capacity * 2;
            FSlot* NewSlots = AllocateSlots(NewCapacity);
            std::construct_at(NewSlots + Index);
            std::construct_at(&NewSlots[Index].Element, std::forward<ArgTypes>(Args)...);
            MoveSlotsInto(NewSlots);
            FreeSlots(Slots, Capacity);
            Slots = NewSlots;
            Capacity = NewCapacity;
        }
        else
        {
            std::construct_at(Slots + Index);
            std::construct_at(&Slots[Index].Element, std::forward<ArgTypes>(Args)...);
        }
        ++NumSlots;
        AllocationFlags.Add(true);
        return Index;
    }

    void RelocateElement(int32 ToIndex, int32 FromIndex)
    {
        std::construct_at(&Slots[ToIndex].Element, std::move(Slots[FromIndex].Element));
        std::destroy_at(&Slots[FromIndex].Element);
        Slots[FromIndex].Link = {INDEX_NONE, INDEX_NONE};
    }

    template <typename PredicateT>
    void SortImpl(const PredicateT& Predicate, bool bStable)
    {
        if (Num() == 0) return;
        CompactStable();
        std::vector<InElementType> Sorted;
        Sorted.reserve(NumSlots);
        for (int32 Index = 0; Index < NumSlots; ++Index) Sorted.push_back(std::move(Slots[Index].Element));
        const TDereferenceWrapper<InElementType, PredicateT> Less(Predicate);
        if (bStable) std::stable_sort(Sorted.begin(), Sorted.end(), Less);
        else std::sort(Sorted.begin(), Sorted.end(), Less);
        for (int32 Index = 0; Index < NumSlots; ++Index) Slots[Index].Element = std::move(Sorted[Index]);
    }

    static FSlot* AllocateSlots(int32 Count) { return Count > 0 ? std::allocator<FSlot>().allocate(static_cast<size_t>(Count)) : nullptr; }
    static void FreeSlots(FSlot* Block, int32 Count)
    {
        if (Block) std::allocator<FSlot>().deallocate(Block, static_cast<size_t>(Count));
    }
    // Moves the slots [0, NumSlots) into NewSlots and ends them in the old block.
    void MoveSlotsInto(FSlot* NewSlots)
    {
        for (int32 Index = 0; Index < NumSlots; ++Index)
        {
            std::construct_at(NewSlots + Index);
            if (IsAllocated(Index))
            {
                std::construct_at(&NewSlots[Index].Element, std::move(Slots[Index].Element));
                std::destroy_at(&Slots[Index].Element);
            }
            else
            {
                NewSlots[Index].Link = Slots[Index].Link;
            }
            std::destroy_at(Slots + Index);
        }
    }
    void Reallocate(int32 NewCapacity)
    {
        check(NewCapacity >= NumSlots);
        FSlot* NewSlots = AllocateSlots(NewCapacity);
        MoveSlotsInto(NewSlots);
        FreeSlots(Slots, Capacity);
        Slots = NewSlots;
        Capacity = NewCapacity;
    }
    void DestroyElements()
    {
        for (int32 Index = 0; Index < NumSlots; ++Index)
        {
            if (IsAllocated(Index)) std::destroy_at(&Slots[Index].Element);
            std::destroy_at(Slots + Index);
        }
    }
    void Release()
    {
        DestroyElements();
        FreeSlots(Slots, Capacity);
        Slots = nullptr;
        Capacity = 0;
        NumSlots = 0;
        FirstFreeIndex = INDEX_NONE;
        NumFreeIndices = 0;
        AllocationFlags.Empty();
    }
    void CopyFrom(const TSparseArray& Other)
    {
        Slots = AllocateSlots(Other.NumSlots);
        Capacity = Other.NumSlots;
        for (int32 Index = 0; Index < Other.NumSlots; ++Index)
        {
            std::construct_at(Slots + Index);
            if (Other.IsAllocated(Index)) std::construct_at(&Slots[Index].Element, Other.Slots[Index].Element);
            else Slots[Index].Link = Other.Slots[Index].Link;
        }
        NumSlots = Other.NumSlots;
        FirstFreeIndex = Other.FirstFreeIndex;
        NumFreeIndices = Other.NumFreeIndices;
        AllocationFlags = Other.AllocationFlags;
    }
    void TakeFrom(TSparseArray& Other)
    {
        Slots = std::exchange(Other.Slots, nullptr);
        Capacity = std::exchange(Other.Capacity, 0);
        NumSlots = std::exchange(Other.NumSlots, 0);
        FirstFreeIndex = std::exchange(Other.FirstFreeIndex, INDEX_NONE);
        NumFreeIndices = std::exchange(Other.NumFreeIndices, 0);
        AllocationFlags = std::move(Other.AllocationFlags);
        Other.AllocationFlags.Empty();
    }

    FSlot* Slots = nullptr;
    int32 Capacity = 0;
    int32 NumSlots = 0;
    int32 FirstFreeIndex = INDEX_NONE;
    int32 NumFreeIndices = 0;
    TBitArray<> AllocationFlags;
};
