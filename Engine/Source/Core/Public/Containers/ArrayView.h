/*
 * Lets code read and write a run of elements held elsewhere, without copying or owning them. The
 * constructors reduce arrays, C arrays, lists and other views to DataPtr and ArrayNum, which
 * change afterwards only when a whole view is assigned. Left, Right, Mid and the Chop methods
 * clamp their arguments and meet in Slice, which checks the range; forward searches by value rest
 * on Find, and those by predicate on IndexOfByPredicate. Const methods hand out InElementType&, so
 * whether elements can be changed depends on the element type, not on the constness of the view.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainersFwd.h"

#include <initializer_list>
#include <type_traits>

// A non-owning view of contiguous elements: a pointer and a count. The viewed memory must outlive the
// view. TConstArrayView<T> is TArrayView<const T>.
template <typename InElementType, typename InSizeType>
class TArrayView
{
public:
    using ElementType = InElementType;
    using SizeType = InSizeType;

    constexpr TArrayView() = default;
    // The caller vouches that InData points at InNum elements; only the sign of the count is
    // checked.
    constexpr TArrayView(InElementType* InData, SizeType InNum) : DataPtr(InData), ArrayNum(InNum) { check(InNum >= 0); }

    // From an array of the same (or less const) elements.
    template <typename OtherElementType, typename Allocator>
        requires(std::is_convertible_v<OtherElementType (*)[], InElementType (*)[]>)
    TArrayView(TArray<OtherElementType, Allocator>& Other) : DataPtr(Other.GetData()), ArrayNum(Other.Num())
    {
    }
    // A const array yields const elements, so this overload serves only views of const. The
    // pointer-to-array test accepts added const but refuses Derived to Base, where a different
    // element size would break indexing.
    template <typename OtherElementType, typename Allocator>
        requires(std::is_convertible_v<const OtherElementType (*)[], InElementType (*)[]>)
    TArrayView(const TArray<OtherElementType, Allocator>& Other) : DataPtr(Other.GetData()), ArrayNum(Other.Num())
    {
    }
    // From another view of compatible elements (a mutable view converts to a const one).
    template <typename OtherElementType>
        requires(!std::is_same_v<OtherElementType, InElementType> && std::is_convertible_v<OtherElementType (*)[], InElementType (*)[]>)
    constexpr TArrayView(const TArrayView<OtherElementType, SizeType>& Other) : DataPtr(Other.GetData()), ArrayNum(Other.Num())
    {
    }
    // The count is the full array bound, so a string literal includes its terminator: "abc" gives
    // Num() 4.
    template <typename OtherElementType, size_t N>
        requires(std::is_convertible_v<OtherElementType (*)[], InElementType (*)[]>)
    constexpr TArrayView(OtherElementType (&CArray)[N]) : DataPtr(CArray), ArrayNum(static_cast<SizeType>(N))
    {
    }
    // Only for a view that is used within the full expression that made the list.
    constexpr TArrayView(std::initializer_list<std::remove_const_t<InElementType>> List)
        requires(std::is_const_v<InElementType>)
        : DataPtr(List.begin()), ArrayNum(static_cast<SizeType>(List.size()))
    {
    }

    constexpr InElementType* GetData() const { return DataPtr; }
    constexpr SizeType Num() const { return ArrayNum; }
    constexpr bool IsEmpty() const { return ArrayNum == 0; }
    constexpr bool IsValidIndex(SizeType Index) const { return Index >= 0 && Index < ArrayNum; }
    static constexpr size_t GetTypeSize() { return sizeof(InElementType); }

    InElementType& operator[](SizeType Index) const
    {
        checkf(IsValidIndex(Index), "Array view index out of bounds");
        return DataPtr[Index];
    }
    // Counts back from the end: with 5 elements, Last() is index 4 and Last(1) is index 3. On an
    // empty view the index is -1, which fails the check in operator[].
    InElementType& Last(SizeType IndexFromEnd = 0) const { return (*this)[ArrayNum - 1 - IndexFromEnd]; }

    // Sub-views.
    TArrayView Slice(SizeType Index, SizeType InNum) const
    {
        // Nothing is clamped here. Index may equal ArrayNum if InNum is 0, which gives an empty
        // view at the end.
        check(InNum >= 0 && Index >= 0 && Index + InNum <= ArrayNum);
        return TArrayView(DataPtr + Index, InNum);
    }
    // With 5 elements, Left(9) gives all 5 and Left(-1) gives none.
    TArrayView Left(SizeType Count) const { return Slice(0, Clamp(Count)); }
    TArrayView LeftChop(SizeType Count) const { return Slice(0, ArrayNum - Clamp(Count)); }
    TArrayView Right(SizeType Count) const { const SizeType N = Clamp(Count); return Slice(ArrayNum - N, N); }
    // Drops from the front: with 5 elements, RightChop(2) starts at index 2 and keeps 3.
    TArrayView RightChop(SizeType Count) const { const SizeType N = Clamp(Count); return Slice(N, ArrayNum - N); }
    TArrayView Mid(SizeType Index, SizeType Count) const
    {
        // Start is clamped first, so Available cannot be negative. With 5 elements, Mid(3, 10)
        // gives indices 3 and 4, while Mid(-2, 3) starts at 0 and still takes 3.
        const SizeType Start = Clamp(Index);
        const SizeType Available = ArrayNum - Start;
        // Comparing Count with Available, instead of adding it to Start, avoids overflow when a
        // caller passes the largest SizeType to mean the rest.
        return Slice(Start, Count < 0 ? 0 : (Count > Available ? Available : Count));
    }

    // Searching.
    template <typename ComparisonType>
    SizeType Find(const ComparisonType& Item) const
    {
        for (SizeType I = 0; I < ArrayNum; ++I) if (DataPtr[I] == Item) return I;
        return INDEX_NONE;
    }
    template <typename ComparisonType>
    bool Find(const ComparisonType& Item, SizeType& OutIndex) const { OutIndex = Find(Item); return OutIndex != INDEX_NONE; }
    template <typename ComparisonType>
    SizeType FindLast(const ComparisonType& Item) const
    {
        for (SizeType I = ArrayNum - 1; I >= 0; --I) if (DataPtr[I] == Item) return I;
        return INDEX_NONE;
    }
    template <typename KeyType>
    SizeType IndexOfByKey(const KeyType& Key) const { return Find(Key); }
    template <typename PredicateT>
    SizeType IndexOfByPredicate(PredicateT Predicate) const
    {
        for (SizeType I = 0; I < ArrayNum; ++I) if (Predicate(DataPtr[I])) return I;
        return INDEX_NONE;
    }
    template <typename KeyType>
    InElementType* FindByKey(const KeyType& Key) const { const SizeType I = Find(Key); return I == INDEX_NONE ? nullptr : DataPtr + I; }
    template <typename PredicateT>
    InElementType* FindByPredicate(PredicateT Predicate) const
    {
        const SizeType I = IndexOfByPredicate(Predicate);
        return I == INDEX_NONE ? nullptr : DataPtr + I;
    }
    template <typename ComparisonType>
    bool Contains(const ComparisonType& Item) const { return Find(Item) != INDEX_NONE; }
    template <typename PredicateT>
    bool ContainsByPredicate(PredicateT Predicate) const { return IndexOfByPredicate(Predicate) != INDEX_NONE; }
    template <typename PredicateT>
    TArray<std::remove_const_t<InElementType>> FilterByPredicate(PredicateT Predicate) const
    {
        // The result owns copies of the elements, in view order, with const stripped so that the
        // array can hold them.
        TArray<std::remove_const_t<InElementType>> Result;
        for (const InElementType& E : *this) if (Predicate(E)) Result.Add(E);
        return Result;
    }

    constexpr InElementType* begin() const { return DataPtr; }
    constexpr InElementType* end() const { return DataPtr + ArrayNum; }

    // Element-wise equality.
    friend bool operator==(TArrayView A, TArrayView B)
    {
        // Comparing counts first keeps the loop from reading past the end of B. Two empty views
        // are equal whatever their pointers.
        if (A.ArrayNum != B.ArrayNum) return false;
        for (SizeType I = 0; I < A.ArrayNum; ++I) if (!(A.DataPtr[I] == B.DataPtr[I])) return false;
        return true;
    }

private:
    // ArrayNum itself is allowed, since the result serves as a count or an end position, not as an
    // element index.
    SizeType Clamp(SizeType Count) const { return Count < 0 ? 0 : (Count > ArrayNum ? ArrayNum : Count); }

    InElementType* DataPtr = nullptr;
    SizeType ArrayNum = 0;
};

template <typename ElementType, typename Allocator>
TArrayView<ElementType> MakeArrayView(TArray<ElementType, Allocator>& Array) { return TArrayView<ElementType>(Array); }
template <typename ElementType, typename Allocator>
TArrayView<const ElementType> MakeArrayView(const TArray<ElementType, Allocator>& Array) { return TArrayView<const ElementType>(Array); }
template <typename ElementType>
TArrayView<ElementType> MakeArrayView(ElementType* Data, int32 Num) { return TArrayView<ElementType>(Data, Num); }
template <typename ElementType, size_t N>
TArrayView<ElementType> MakeArrayView(ElementType (&CArray)[N]) { return TArrayView<ElementType>(CArray); }
// The view points into the list's temporary array, so it suits a function argument but not a
// stored variable.
template <typename ElementType>
TArrayView<const ElementType> MakeArrayView(std::initializer_list<ElementType> List) { return TArrayView<const ElementType>(List.begin(), static_cast<int32>(List.size())); }
