/*
 * Wraps one std::vector in an int32-indexed array interface, and the vector is the only state a
 * TArray has. Elements go in through Wrap and come out through GetData(), which views the storage
 * as plain T, so searching, sorting and the heap methods all work on raw T pointers. Removal
 * either closes the gap in order or fills it from the end, and keeps the capacity. The heap
 * methods treat the same elements as a binary tree and need the same predicate from Heapify or the
 * first HeapPush onwards. Checked builds swap the ranged-for pointers for iterators that detect
 * changes to the array.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/ContainersFwd.h"
#include "Templates/Less.h"
#include "Templates/Sorting.h"
#include "Templates/TypeHash.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace TW::Private
{
// std::vector<bool> packs bits and hands out proxies; a TArray<bool> must give real bool addresses.
struct FArrayBool
{
    // The bool is the only member, so an FArrayBool has the address of its bool; GetData() relies
    // on this when it reinterprets the storage as bool*. Adding another member would break that
    // view.
    FArrayBool() = default;
    FArrayBool(bool InValue) : Value(InValue) {}
    bool Value = false;
};
// Only bool is replaced; for other types the stored type is T itself and the casts between the two
// change nothing.
template <typename T>
using TArrayStorageElement = std::conditional_t<std::is_same_v<T, bool>, FArrayBool, T>;

// A range that offers GetData() and Num() over contiguous elements of type T (array views, other arrays).
template <typename RangeT, typename T>
concept TContiguousRangeOf = requires(const RangeT& Range) {
    { Range.GetData() } -> std::convertible_to<const T*>;
    { Range.Num() } -> std::convertible_to<int64>;
};
}

// Used to keep the contiguous-range overloads from competing with the ones written for TArray,
// which also offers GetData() and Num(). References are not stripped here, so callers apply
// std::decay_t first.
template <typename T>
struct TIsTArray : std::false_type {};
template <typename T, typename Allocator>
struct TIsTArray<TArray<T, Allocator>> : std::true_type {};
template <typename T>
struct TIsTArray<const T> : TIsTArray<T> {};

// Whether an operation that removes elements may give memory back. Accepted for the engine's
// signatures; memory is kept unless Shrink() is asked for.
enum class EAllowShrinking : uint8
{
    No,
    Yes,
    // Has the same value as Yes, so the two cannot be told apart.
    Default = Yes,
};

#if TW_CHECK_SLOW
// The iterator a ranged for gets in checked builds: a pointer that remembers the array's storage and
// size when the loop began and stops the program if either has changed (adding to or removing from
// an array inside its own ranged for frees or shifts the elements under the loop).
template <typename ArrayT, typename ElementT>
class TCheckedArrayIterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_cv_t<ElementT>;
    using difference_type = std::ptrdiff_t;
    using pointer = ElementT*;
    using reference = ElementT&;

    // A default iterator has no array, and CheckUnchanged lets a null Array pass, so it can be
    // created and compared before it is assigned.
    TCheckedArrayIterator() = default;
    // The snapshot is taken at construction. A ranged for builds begin and end once, before the
    // first pass, so later changes are measured against the array as it was when the loop started.
    TCheckedArrayIterator(ArrayT& InArray, ElementT* InPtr)
        : Array(&InArray), Ptr(InPtr), InitialData(InArray.GetData()), InitialNum(InArray.Num())
    {
    }

    // Code that wants the plain pointer still gets it.
    operator ElementT*() const { return Ptr; }

    // Reads through the iterator check first, because after a reallocation Ptr would point into
    // freed storage. Moving the iterator does not check, as it only changes the pointer.
    ElementT& operator*() const { CheckUnchanged(); return *Ptr; }
    ElementT* operator->() const { CheckUnchanged(); return Ptr; }
    ElementT& operator[](difference_type Offset) const { CheckUnchanged(); return Ptr[Offset]; }
    TCheckedArrayIterator& operator++() { ++Ptr; return *this; }
    TCheckedArrayIterator operator++(int) { TCheckedArrayIterator Old = *this; ++Ptr; return Old; }
    TCheckedArrayIterator& operator--() { --Ptr; return *this; }
    TCheckedArrayIterator operator--(int) { TCheckedArrayIterator Old = *this; --Ptr; return Old; }
    TCheckedArrayIterator& operator+=(difference_type Offset) { Ptr += Offset; return *this; }
    TCheckedArrayIterator& operator-=(difference_type Offset) { Ptr -= Offset; return *this; }
    friend TCheckedArrayIterator operator+(TCheckedArrayIterator It, difference_type Offset) { It.Ptr += Offset; return It; }
    friend TCheckedArrayIterator operator+(difference_type Offset, TCheckedArrayIterator It) { It.Ptr += Offset; return It; }
    friend TCheckedArrayIterator operator-(TCheckedArrayIterator It, difference_type Offset) { It.Ptr -= Offset; return It; }
    friend difference_type operator-(const TCheckedArrayIterator& A, const TCheckedArrayIterator& B) { return A.Ptr - B.Ptr; }
    // Checking here matters for the last pass: the loop compares against end after the body runs,
    // so a change made there is caught even though no element is read again.
    friend bool operator==(const TCheckedArrayIterator& A, const TCheckedArrayIterator& B) { A.CheckUnchanged(); return A.Ptr == B.Ptr; }
    friend bool operator!=(const TCheckedArrayIterator& A, const TCheckedArrayIterator& B) { return !(A == B); }
    friend bool operator<(const TCheckedArrayIterator& A, const TCheckedArrayIterator& B) { A.CheckUnchanged(); return A.Ptr < B.Ptr; }
    friend bool operator>(const TCheckedArrayIterator& A, const TCheckedArrayIterator& B) { return B < A; }
    friend bool operator<=(const TCheckedArrayIterator& A, const TCheckedArrayIterator& B) { return !(B < A); }
    friend bool operator>=(const TCheckedArrayIterator& A, const TCheckedArrayIterator& B) { return !(A < B); }

private:
    void CheckUnchanged() const
    {
        // Compares both address and size: an Add within the spare capacity leaves the address
        // alone but changes Num, while a reallocation changes the address. Overwriting elements in
        // place alters neither and is allowed.
        checkf(!Array || (Array->GetData() == InitialData && Array->Num() == InitialNum),
               "Array has changed during ranged-for iteration (elements added or removed inside the loop)");
    }

    ArrayT* Array = nullptr;
    ElementT* Ptr = nullptr;
    const ElementT* InitialData = nullptr;
    int32 InitialNum = 0;
};
#endif

// Index-based iterator with removal of the current element (CreateIterator / CreateConstIterator).
template <typename ContainerT, typename ElementT>
class TIndexedContainerIterator
{
public:
    // Holds the container by reference, so the container must outlive the iterator. The position
    // is an index rather than a pointer, so it survives a reallocation of the storage.
    TIndexedContainerIterator(ContainerT& InContainer, int32 StartIndex = 0) : Container(InContainer), Index(StartIndex) {}

    TIndexedContainerIterator& operator++() { ++Index; return *this; }
    TIndexedContainerIterator& operator--() { --Index; return *this; }
    TIndexedContainerIterator& operator+=(int32 Offset) { Index += Offset; return *this; }
    TIndexedContainerIterator& operator-=(int32 Offset) { Index -= Offset; return *this; }

    ElementT& operator*() const { return Container[Index]; }
    ElementT* operator->() const { return &Container[Index]; }
    // False once the index leaves the valid range at either end, which ends a loop of the form for
    // (It; It; ++It) and also works when counting down.
    explicit operator bool() const { return Container.IsValidIndex(Index); }

    int32 GetIndex() const { return Index; }
    void Reset() { Index = 0; }
    // Sets the index one past the last element, so a backward loop has to apply -- before it reads
    // anything.
    void SetToEnd() { Index = Container.Num(); }

    // Removes the current element; the next ++ moves on to the element that followed it.
    void RemoveCurrent()
    {
        // With five elements and Index 2, the old element 3 slides down to 2 and Index becomes 1,
        // so the next ++ lands on 2 again. Removing element 0 leaves Index at -1, so do not
        // dereference before advancing.
        Container.RemoveAt(Index);
        --Index;
    }
    // Removes the current element by swapping the last one into its place.
    void RemoveCurrentSwap()
    {
        Container.RemoveAtSwap(Index);
        // The former last element now sits at the removed position and has not been visited;
        // stepping back makes the next ++ land on it.
        --Index;
    }

    friend bool operator==(const TIndexedContainerIterator& A, const TIndexedContainerIterator& B)
    {
        // Compares the identity of the containers, not their contents: equal indices into two
        // arrays with the same elements are still different.
        return &A.Container == &B.Container && A.Index == B.Index;
    }

private:
    ContainerT& Container;
    int32 Index;
};

// A contiguous array with the engine's interface. Elements live in index order.
template <typename T, typename InAllocatorType>
class TArray
{
    using FStorage = TW::Private::TArrayStorageElement<T>;

    // The allocator is part of the type but not of the storage, so arrays that differ only in
    // allocator hold the same vector type. Friendship lets them copy or take each other's Data
    // directly.
    template <typename OtherT, typename OtherAllocator>
    friend class TArray;

public:
    using ElementType = T;
    using SizeType = int32;
    using AllocatorType = InAllocatorType;
    using TIterator = TIndexedContainerIterator<TArray, T>;
    using TConstIterator = TIndexedContainerIterator<const TArray, const T>;

    TArray() = default;
    TArray(std::initializer_list<T> Init) { Append(Init); }
    TArray(const T* Ptr, int32 Count) { Append(Ptr, Count); }
    TArray(const TArray&) = default;
    TArray(TArray&&) noexcept = default;
    TArray& operator=(const TArray&) = default;
    TArray& operator=(TArray&&) noexcept = default;
    TArray& operator=(std::initializer_list<T> Init)
    {
        // Reset keeps the capacity, so assigning a list that fits does not allocate for the array.
        Reset();
        Append(Init);
        return *this;
    }

    // From an array with another allocator.
    template <typename OtherAllocator>
        requires(!std::is_same_v<OtherAllocator, InAllocatorType>)
    TArray(const TArray<T, OtherAllocator>& Other) : Data(Other.Data)
    {
    }
    // Takes over the vector's buffer without touching the elements; the clear afterwards makes the
    // source empty for certain.
    template <typename OtherAllocator>
        requires(!std::is_same_v<OtherAllocator, InAllocatorType>)
    TArray(TArray<T, OtherAllocator>&& Other) : Data(std::move(Other.Data))
    {
        Other.Data.clear();
    }
    template <typename OtherAllocator>
        requires(!std::is_same_v<OtherAllocator, InAllocatorType>)
    TArray& operator=(const TArray<T, OtherAllocator>& Other)
    {
        Data = Other.Data;
        return *this;
    }
    template <typename OtherAllocator>
        requires(!std::is_same_v<OtherAllocator, InAllocatorType>)
    TArray& operator=(TArray<T, OtherAllocator>&& Other)
    {
        Data = std::move(Other.Data);
        // A moved-from vector is only promised to be in a valid state after assignment, so the
        // clear is what guarantees that Other ends up empty.
        Other.Data.clear();
        return *this;
    }

    // From an array of another element type that converts.
    template <typename OtherT, typename OtherAllocator>
        requires(!std::is_same_v<OtherT, T> && std::is_constructible_v<T, const OtherT&>)
    explicit TArray(const TArray<OtherT, OtherAllocator>& Other)
    {
        // Reserving the full count up front means the elements are converted one by one without
        // the storage moving in between.
        Reserve(Other.Num());
        for (const OtherT& E : Other) Emplace(E);
    }

    // From any contiguous range with GetData() and Num() (array views).
    template <typename RangeT>
        requires(!TIsTArray<std::decay_t<RangeT>>::value && TW::Private::TContiguousRangeOf<RangeT, T>)
    explicit TArray(const RangeT& Range)
    {
        Append(Range.GetData(), static_cast<int32>(Range.Num()));
    }

    // Size and access.
    int32 Num() const { return static_cast<int32>(Data.size()); }
    // The capacity, that is, how many elements fit before the next reallocation; GetSlack is what
    // remains of it.
    int32 Max() const { return static_cast<int32>(Data.capacity()); }
    int32 GetSlack() const { return Max() - Num(); }
    bool IsEmpty() const { return Data.empty(); }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
    // Checks whatever the build, unlike operator[]; use it where a bad index must stop a release
    // build too.
    void RangeCheck(int32 Index) const { checkf(IsValidIndex(Index), "Array index out of bounds"); }
    void CheckInvariants() const {}
    // The cast matters only for bool, where the storage holds FArrayBool. The pointer is
    // invalidated by anything that reallocates, and may be null for an empty array.
    T* GetData() { return reinterpret_cast<T*>(Data.data()); }
    const T* GetData() const { return reinterpret_cast<const T*>(Data.data()); }
    static constexpr SIZE_T GetTypeSize() { return sizeof(T); }
    // Counts the capacity, not just the elements in use, and leaves out memory that the elements
    // own themselves.
    SIZE_T GetAllocatedSize() const { return Data.capacity() * sizeof(FStorage); }

    // Bounds are checked in debug and sanitizer builds (TW_CHECK_SLOW); RangeCheck checks in every build.
    T& operator[](int32 Index) { checkfSlow(IsValidIndex(Index), "Array index out of bounds"); return GetData()[Index]; }
    const T& operator[](int32 Index) const { checkfSlow(IsValidIndex(Index), "Array index out of bounds"); return GetData()[Index]; }
    // Counts back from the end: with five elements, Last() is index 4 and Last(1) is index 3. The
    // array must hold more than IndexFromEnd elements, so an empty one has no Last.
    T& Last(int32 IndexFromEnd = 0) { return (*this)[Num() - 1 - IndexFromEnd]; }
    const T& Last(int32 IndexFromEnd = 0) const { return (*this)[Num() - 1 - IndexFromEnd]; }
    T& Top() { return Last(); }
    const T& Top() const { return Last(); }

    // Adding.
    int32 Add(const T& Item) { Data.push_back(Wrap(Item)); return Num() - 1; }
    int32 Add(T&& Item) { Data.push_back(Wrap(std::move(Item))); return Num() - 1; }
    // Builds the element in place at the end and returns its index. For bool the value is made
    // first, because the stored FArrayBool can only be constructed from a single bool.
    template <typename... ArgsT>
    int32 Emplace(ArgsT&&... Args)
    {
        if constexpr (std::is_same_v<T, bool>) Data.push_back(Wrap(T(std::forward<ArgsT>(Args)...)));
        else Data.emplace_back(std::forward<ArgsT>(Args)...);
        return Num() - 1;
    }
    template <typename... ArgsT>
    T& Emplace_GetRef(ArgsT&&... Args) { Emplace(std::forward<ArgsT>(Args)...); return Last(); }
    template <typename... ArgsT>
    void EmplaceAt(int32 Index, ArgsT&&... Args)
    {
        // Index may equal Num(), which appends; anything further would leave a gap.
        check(Index >= 0 && Index <= Num());
        if constexpr (std::is_same_v<T, bool>) Data.insert(Data.begin() + Index, Wrap(T(std::forward<ArgsT>(Args)...)));
        else Data.emplace(Data.begin() + Index, std::forward<ArgsT>(Args)...);
    }
    template <typename... ArgsT>
    T& EmplaceAt_GetRef(int32 Index, ArgsT&&... Args) { EmplaceAt(Index, std::forward<ArgsT>(Args)...); return (*this)[Index]; }
    T& Add_GetRef(const T& Item) { Add(Item); return Last(); }
    T& Add_GetRef(T&& Item) { Add(std::move(Item)); return Last(); }
    void Push(const T& Item) { Add(Item); }
    void Push(T&& Item) { Add(std::move(Item)); }
    // A linear search with operator==, so filling an array this way takes quadratic time. A
    // duplicate adds nothing and the index of the first match is returned.
    int32 AddUnique(const T& Item) { const int32 Found = Find(Item); return Found != INDEX_NONE ? Found : Add(Item); }
    // Item is moved from only when no match is found; otherwise the caller's object keeps its
    // value.
    int32 AddUnique(T&& Item) { const int32 Found = Find(Item); return Found != INDEX_NONE ? Found : Add(std::move(Item)); }
    // Returns the index of the first new element. The vector value-initialises what it adds, so
    // new ints are 0 and class types run their default constructor; a Count of 0 returns Num() and
    // adds nothing.
    int32 AddDefaulted(int32 Count = 1) { check(Count >= 0); const int32 First = Num(); Data.resize(Data.size() + Count); return First; }
    T& AddDefaulted_GetRef() { AddDefaulted(1); return Last(); }
    // New elements are value-initialised, so zeroed for plain data.
    int32 AddZeroed(int32 Count = 1) { return AddDefaulted(Count); }
    T& AddZeroed_GetRef() { AddZeroed(1); return Last(); }
    // The elements are initialised all the same, so this costs as much as AddDefaulted and reading
    // them before writing is well defined.
    int32 AddUninitialized(int32 Count = 1) { return AddDefaulted(Count); }

    // Wrap makes a separate copy before the vector shifts its elements, so Item may refer to an
    // element of this array.
    int32 Insert(const T& Item, int32 Index) { check(Index >= 0 && Index <= Num()); Data.insert(Data.begin() + Index, Wrap(Item)); return Index; }
    int32 Insert(T&& Item, int32 Index) { check(Index >= 0 && Index <= Num()); Data.insert(Data.begin() + Index, Wrap(std::move(Item))); return Index; }
    int32 Insert(const T* Ptr, int32 Count, int32 Index)
    {
        check(Index >= 0 && Index <= Num() && Count >= 0);
        if (Count == 0) return Index;
        // Inserting shifts elements and may reallocate, which would change or free the source
        // while it is being read. A source that starts inside this array is therefore copied
        // first, and the copy goes to the array overload.
        if (Ptr >= GetData() && Ptr < GetData() + Num())
        {
            const TArray Copy(Ptr, Count); // inserting a part of ourselves
            return Insert(Copy, Index);
        }
        Data.insert(Data.begin() + Index, reinterpret_cast<const FStorage*>(Ptr), reinterpret_cast<const FStorage*>(Ptr) + Count);
        return Index;
    }
    template <typename OtherAllocator>
    int32 Insert(const TArray<T, OtherAllocator>& Items, int32 Index)
    {
        check(Index >= 0 && Index <= Num());
        // The two arrays may differ in allocator type, so the addresses are compared as void
        // pointers. A vector must not be given its own iterators as the source of an insert, hence
        // the copy.
        if (static_cast<const void*>(&Items) == static_cast<const void*>(this))
        {
            const TArray Copy(Items);
            Data.insert(Data.begin() + Index, Copy.Data.begin(), Copy.Data.end());
        }
        else
        {
            Data.insert(Data.begin() + Index, Items.Data.begin(), Items.Data.end());
        }
        return Index;
    }
    int32 Insert(TArray&& Items, int32 Index)
    {
        check(Index >= 0 && Index <= Num());
        // Moves the elements one at a time, so types that cannot be copied work too. Items is then
        // cleared rather than left holding moved-from elements.
        Data.insert(Data.begin() + Index, std::make_move_iterator(Items.Data.begin()), std::make_move_iterator(Items.Data.end()));
        Items.Data.clear();
        return Index;
    }
    int32 Insert(std::initializer_list<T> Items, int32 Index)
    {
        check(Index >= 0 && Index <= Num());
        int32 At = Index;
        // At advances with each element to keep the list's order: putting {7, 8} at index 1 of {1,
        // 2} places 7 at 1, then 8 at 2, giving {1, 7, 8, 2}. Each step shifts the tail again, so
        // this suits short lists.
        for (const T& E : Items) Data.insert(Data.begin() + At++, Wrap(E));
        return Index;
    }
    int32 InsertDefaulted(int32 Index, int32 Count = 1)
    {
        check(Index >= 0 && Index <= Num() && Count >= 0);
        // The vector fills the gap with copies of one value-initialised element, so T must be
        // copyable here, unlike in AddDefaulted.
        Data.insert(Data.begin() + Index, static_cast<size_t>(Count), FStorage());
        return Index;
    }
    T& InsertDefaulted_GetRef(int32 Index) { InsertDefaulted(Index); return (*this)[Index]; }
    int32 InsertZeroed(int32 Index, int32 Count = 1) { return InsertDefaulted(Index, Count); }
    T& InsertZeroed_GetRef(int32 Index) { InsertDefaulted(Index); return (*this)[Index]; }
    int32 InsertUninitialized(int32 Index, int32 Count = 1) { return InsertDefaulted(Index, Count); }

    template <typename OtherAllocator>
    void Append(const TArray<T, OtherAllocator>& Other)
    {
        if (static_cast<const void*>(&Other) == static_cast<const void*>(this))
        {
            // Appending an array to itself doubles it; the copy keeps the source stable while the
            // vector grows.
            const TArray Copy(*this);
            Data.insert(Data.end(), Copy.Data.begin(), Copy.Data.end());
        }
        else
        {
            Data.insert(Data.end(), Other.Data.begin(), Other.Data.end());
        }
    }
    template <typename OtherAllocator>
    void Append(TArray<T, OtherAllocator>&& Other)
    {
        // The elements are moved onto the end and Other is left empty; this array's existing
        // contents stay in front.
        Data.insert(Data.end(), std::make_move_iterator(Other.Data.begin()), std::make_move_iterator(Other.Data.end()));
        Other.Data.clear();
    }
    // Grows geometrically, so appending a few elements at a time costs amortised constant time per
    // element; a part of the array itself is copied out before the storage may move.
    void Append(const T* Ptr, int32 Count)
    {
        check(Count >= 0);
        if (Count == 0) return;
        if (Ptr >= GetData() && Ptr < GetData() + Num())
        {
            const TArray Part(Ptr, Count);
            // Part has its own storage, so this second call fails the overlap test and goes on to
            // the loop below.
            Append(Part.GetData(), Count);
            return;
        }
        // Growing once here means that the Add calls below do not reallocate.
        GrowFor(Count);
        for (int32 I = 0; I < Count; ++I) Add(Ptr[I]);
    }
    void Append(std::initializer_list<T> Init)
    {
        GrowFor(static_cast<int32>(Init.size()));
        for (const T& E : Init) Add(E);
    }
    // TArray arguments are excluded so that they reach the overloads above, which handle
    // self-append and moving.
    template <typename RangeT>
        requires(!TIsTArray<std::decay_t<RangeT>>::value && TW::Private::TContiguousRangeOf<RangeT, T>)
    void Append(const RangeT& Range)
    {
        Append(Range.GetData(), static_cast<int32>(Range.Num()));
    }
    template <typename OtherAllocator>
    TArray& operator+=(const TArray<T, OtherAllocator>& Other) { Append(Other); return *this; }
    TArray& operator+=(TArray&& Other) { Append(std::move(Other)); return *this; }
    TArray& operator+=(std::initializer_list<T> Init) { Append(Init); return *this; }

    // Removing. The shrinking arguments of the engine's signatures are accepted; memory is kept.
    void RemoveAt(int32 Index, int32 Count = 1)
    {
        // Removes Count elements and closes the gap, keeping the order of the rest, at a cost that
        // grows with the number of elements behind it. A Count of 0 changes nothing.
        checkf(Index >= 0 && Count >= 0 && Index + Count <= Num(), "Array RemoveAt out of bounds");
        Data.erase(Data.begin() + Index, Data.begin() + Index + Count);
    }
    void RemoveAt(int32 Index, int32 Count, bool /*bAllowShrinking*/) { RemoveAt(Index, Count); }
    void RemoveAt(int32 Index, int32 Count, EAllowShrinking /*AllowShrinking*/) { RemoveAt(Index, Count); }
    void RemoveAt(int32 Index, EAllowShrinking /*AllowShrinking*/) { RemoveAt(Index, 1); }
    // Constant time, but the order changes: removing index 1 from {A, B, C, D} gives {A, D, C}.
    // Removing the last element just drops it.
    void RemoveAtSwap(int32 Index)
    {
        checkfSlow(Index >= 0 && Index < Num(), "Array RemoveAtSwap out of bounds");
        FStorage* Elements = Data.data();
        const size_t LastIndex = Data.size() - 1;
        // Plain data is copied over even onto itself (no branch); other types are not moved onto themselves.
        if constexpr (std::is_trivially_copyable_v<FStorage>) Elements[Index] = Elements[LastIndex];
        else if (static_cast<size_t>(Index) != LastIndex) Elements[Index] = std::move(Elements[LastIndex]);
        Data.pop_back();
    }
    void RemoveAtSwap(int32 Index, int32 Count)
    {
        checkf(Index >= 0 && Count >= 0 && Index + Count <= Num(), "Array RemoveAtSwap out of bounds");
        // The last Count elements (those not being removed) fill the hole, as the engine does.
        const int32 NumAfterHole = Num() - (Index + Count);
        // With 10 elements, Index 2 and Count 3, five follow the hole, so 7, 8 and 9 move to 2, 3
        // and 4. With Index 6 only element 9 follows, so it alone moves to 6. The minimum keeps
        // the sources from overlapping the hole; either way the last Count slots are then erased.
        const int32 NumToMove = std::min(Count, NumAfterHole);
        FStorage* Elements = Data.data();
        const int32 MoveFrom = Num() - NumToMove;
        for (int32 I = 0; I < NumToMove; ++I) Elements[Index + I] = std::move(Elements[MoveFrom + I]);
        Data.erase(Data.end() - Count, Data.end());
    }
    void RemoveAtSwap(int32 Index, int32 Count, bool /*bAllowShrinking*/) { RemoveAtSwap(Index, Count); }
    void RemoveAtSwap(int32 Index, int32 Count, EAllowShrinking /*AllowShrinking*/) { RemoveAtSwap(Index, Count); }
    void RemoveAtSwap(int32 Index, EAllowShrinking /*AllowShrinking*/) { RemoveAtSwap(Index); }
    int32 Remove(const T& Item)
    {
        if constexpr (std::is_copy_constructible_v<T>)
        {
            // Compaction moves later elements over earlier ones, so a reference into this array
            // could change value halfway through and match the wrong elements.
            const T Copy = Item; // Item may be an element of this array
            return RemoveAll([&Copy](const T& E) { return E == Copy; });
        }
        else
        {
            // A type that cannot be copied is compared by reference, so here Item must not be an
            // element of this array.
            return RemoveAll([&Item](const T& E) { return E == Item; });
        }
    }
    // Removes only the first match and keeps the order of the rest. Returns 1 or 0, the number
    // removed, not an index.
    int32 RemoveSingle(const T& Item)
    {
        const int32 Index = Find(Item);
        if (Index == INDEX_NONE) return 0;
        RemoveAt(Index);
        return 1;
    }
    int32 RemoveSwap(const T& Item)
    {
        if constexpr (std::is_copy_constructible_v<T>)
        {
            // Each removal may overwrite the slot Item refers to with the last element, so the
            // value is saved before the scan.
            const T Copy = Item; // Item may be an element of this array
            return RemoveAllSwap([&Copy](const T& E) { return E == Copy; });
        }
        else
        {
            return RemoveAllSwap([&Item](const T& E) { return E == Item; });
        }
    }
    // Like RemoveSingle, but the last element fills the hole, so only the search depends on the
    // array's length.
    int32 RemoveSingleSwap(const T& Item)
    {
        const int32 Index = Find(Item);
        if (Index == INDEX_NONE) return 0;
        RemoveAtSwap(Index);
        return 1;
    }
    template <typename PredicateT>
    int32 RemoveAll(PredicateT Predicate)
    {
        const int32 Before = Num();
        // remove_if packs the kept elements at the front in their order, and erase then drops the
        // leftover tail, so the whole pass is linear however many match. Removing the even numbers
        // from {1, 2, 3, 4} leaves {1, 3} and returns 2.
        Data.erase(std::remove_if(Data.begin(), Data.end(),
                                  [&](FStorage& E) { return Predicate(reinterpret_cast<const T&>(E)); }),
                   Data.end());
        return Before - Num();
    }
    template <typename PredicateT>
    int32 RemoveAllSwap(PredicateT Predicate)
    {
        int32 Removed = 0;
        for (int32 I = 0; I < Num();)
        {
            if (Predicate(GetData()[I])) { RemoveAtSwap(I); ++Removed; } else { ++I; }
        }
        return Removed;
    }
    // The value is moved out before the slot is destroyed, so this also works for move-only types.
    T Pop() { checkf(!IsEmpty(), "Pop on an empty array"); T Result = std::move(Last()); Data.pop_back(); return Result; }
    T Pop(bool /*bAllowShrinking*/) { return Pop(); }
    T Pop(EAllowShrinking /*AllowShrinking*/) { return Pop(); }
    // With no slack this asks the vector to give its memory back; with slack it ensures room for
    // that many elements. Reset is the one to use when the array will be refilled, since it keeps
    // the memory.
    void Empty(int32 Slack = 0) { Data.clear(); if (Slack == 0) Data.shrink_to_fit(); else Data.reserve(Slack); }
    void Reset(int32 NewSize = 0) { Data.clear(); if (NewSize > 0) Data.reserve(NewSize); }
    // Shrinking destroys the elements at the end and keeps the capacity; growing adds
    // value-initialised ones. The variants below all come here, so zeroed and uninitialised growth
    // behave alike.
    void SetNum(int32 NewNum) { check(NewNum >= 0); Data.resize(NewNum); }
    void SetNum(int32 NewNum, bool /*bAllowShrinking*/) { SetNum(NewNum); }
    void SetNum(int32 NewNum, EAllowShrinking /*AllowShrinking*/) { SetNum(NewNum); }
    void SetNumZeroed(int32 NewNum, bool /*bAllowShrinking*/ = true) { SetNum(NewNum); }
    void SetNumZeroed(int32 NewNum, EAllowShrinking /*AllowShrinking*/) { SetNum(NewNum); }
    void SetNumUninitialized(int32 NewNum, bool /*bAllowShrinking*/ = true) { SetNum(NewNum); }
    void SetNumUninitialized(int32 NewNum, EAllowShrinking /*AllowShrinking*/) { SetNum(NewNum); }
    // Replaces the whole contents with Count copies. Value is copied by Wrap first, so it may be
    // an element of the array being overwritten.
    void Init(const T& Value, int32 Count) { check(Count >= 0); Data.assign(Count, Wrap(Value)); }
    // Count is the total capacity wanted, not the number of extra elements, and it never reduces
    // the capacity. Zero and negative counts are ignored.
    void Reserve(int32 Count) { if (Count > 0) Data.reserve(Count); }
    void Shrink() { Data.shrink_to_fit(); }

    // Searching.
    int32 Find(const T& Item) const
    {
        const T* Elements = GetData();
        const T* Found = std::find(Elements, Elements + Num(), Item);
        return Found == Elements + Num() ? INDEX_NONE : static_cast<int32>(Found - Elements);
    }
    // OutIndex is written in both cases and holds INDEX_NONE when nothing is found.
    bool Find(const T& Item, int32& OutIndex) const { OutIndex = Find(Item); return OutIndex != INDEX_NONE; }
    int32 FindLast(const T& Item) const
    {
        const T* Elements = GetData();
        for (int32 I = Num() - 1; I >= 0; --I) if (Elements[I] == Item) return I;
        return INDEX_NONE;
    }
    bool FindLast(const T& Item, int32& OutIndex) const { OutIndex = FindLast(Item); return OutIndex != INDEX_NONE; }
    // StartIndex is exclusive: 3 tests elements 2, 1 and 0. It must not exceed Num(), as it is not
    // checked; zero or less finds nothing.
    template <typename PredicateT>
    int32 FindLastByPredicate(PredicateT Predicate, int32 StartIndex) const
    {
        const T* Elements = GetData();
        for (int32 I = StartIndex - 1; I >= 0; --I) if (Predicate(Elements[I])) return I;
        return INDEX_NONE;
    }
    template <typename PredicateT>
    int32 FindLastByPredicate(PredicateT Predicate) const { return FindLastByPredicate(Predicate, Num()); }
    // Compares each element with the key by operator==, so an array of structs can be searched by
    // a name or id without building a whole T.
    template <typename KeyT>
    int32 IndexOfByKey(const KeyT& Key) const
    {
        const T* Elements = GetData();
        const T* Found = std::find_if(Elements, Elements + Num(), [&Key](const T& E) { return E == Key; });
        return Found == Elements + Num() ? INDEX_NONE : static_cast<int32>(Found - Elements);
    }
    template <typename PredicateT>
    int32 IndexOfByPredicate(PredicateT Predicate) const
    {
        const T* Elements = GetData();
        const T* Found = std::find_if(Elements, Elements + Num(), Predicate);
        return Found == Elements + Num() ? INDEX_NONE : static_cast<int32>(Found - Elements);
    }
    // Returns null when nothing matches. The pointer refers into the storage, so adding or
    // removing elements can leave it dangling or pointing at a different element.
    template <typename PredicateT>
    T* FindByPredicate(PredicateT Predicate) { const int32 I = IndexOfByPredicate(Predicate); return I == INDEX_NONE ? nullptr : &(*this)[I]; }
    template <typename PredicateT>
    const T* FindByPredicate(PredicateT Predicate) const { const int32 I = IndexOfByPredicate(Predicate); return I == INDEX_NONE ? nullptr : &(*this)[I]; }
    template <typename KeyT>
    T* FindByKey(const KeyT& Key) { const int32 I = IndexOfByKey(Key); return I == INDEX_NONE ? nullptr : &(*this)[I]; }
    template <typename KeyT>
    const T* FindByKey(const KeyT& Key) const { const int32 I = IndexOfByKey(Key); return I == INDEX_NONE ? nullptr : &(*this)[I]; }
    template <typename PredicateT>
    TArray FilterByPredicate(PredicateT Predicate) const
    {
        TArray Result;
        const T* Elements = GetData();
        for (int32 I = 0; I < Num(); ++I) if (Predicate(Elements[I])) Result.Add(Elements[I]);
        return Result;
    }
    bool Contains(const T& Item) const { return Find(Item) != INDEX_NONE; }
    // Takes keys of other types through operator==(T, KeyT); the constraint leaves arguments of
    // type T to the overload above.
    template <typename KeyT>
        requires(!std::is_same_v<KeyT, T>)
    bool Contains(const KeyT& Key) const { return IndexOfByKey(Key) != INDEX_NONE; }
    template <typename PredicateT>
    bool ContainsByPredicate(PredicateT Predicate) const { return IndexOfByPredicate(Predicate) != INDEX_NONE; }

    // Ordering. Sort uses operator< unless given a predicate; StableSort keeps equal elements in order.
    // Arrays of pointers pass the pointees to a predicate that takes references, as the engine does.
    void Sort() { Sort(TLess<>()); }
    // Equal elements may change their relative order. The predicate must be a strict ordering that
    // answers false for equal elements, since std::sort has undefined behaviour otherwise.
    template <typename PredicateT>
    void Sort(const PredicateT& Predicate) { std::sort(GetData(), GetData() + Num(), TDereferenceWrapper<T, PredicateT>(Predicate)); }
    void StableSort() { StableSort(TLess<>()); }
    template <typename PredicateT>
    void StableSort(const PredicateT& Predicate) { std::stable_sort(GetData(), GetData() + Num(), TDereferenceWrapper<T, PredicateT>(Predicate)); }
    // Both indices are checked in every build before anything is exchanged.
    void Swap(int32 A, int32 B) { RangeCheck(A); RangeCheck(B); std::swap(GetData()[A], GetData()[B]); }
    void SwapMemory(int32 A, int32 B) { Swap(A, B); }

    // Binary heap in the array: the top is the element no other is less than (by the predicate).
    template <typename PredicateT>
    void Heapify(const PredicateT& Predicate)
    {
        const TDereferenceWrapper<T, PredicateT> Less(Predicate);
        // Leaves are already heaps, so the work starts at the last parent and goes back to the
        // root. With six elements that is index 2, then 1 and 0; with none or one HeapParent gives
        // -1 and the loop does not run.
        for (int32 Index = HeapParent(Num() - 1); Index >= 0; --Index) HeapSiftDown(Index, Num(), Less);
    }
    void Heapify() { Heapify(TLess<>()); }
    // Needs a heap already ordered by the same predicate. The new element goes in at the end and
    // rises past each parent it is less than; the result is the index where it settled.
    template <typename PredicateT>
    int32 HeapPush(const T& Item, const PredicateT& Predicate)
    {
        Add(Item);
        return HeapSiftUp(0, Num() - 1, TDereferenceWrapper<T, PredicateT>(Predicate));
    }
    template <typename PredicateT>
    int32 HeapPush(T&& Item, const PredicateT& Predicate)
    {
        Add(std::move(Item));
        return HeapSiftUp(0, Num() - 1, TDereferenceWrapper<T, PredicateT>(Predicate));
    }
    int32 HeapPush(const T& Item) { return HeapPush(Item, TLess<>()); }
    int32 HeapPush(T&& Item) { return HeapPush(std::move(Item), TLess<>()); }
    template <typename PredicateT>
    void HeapPop(T& OutItem, const PredicateT& Predicate, bool /*bAllowShrinking*/ = true)
    {
        checkf(!IsEmpty(), "HeapPop on an empty array");
        // Leaves slot 0 moved-from for the moment; HeapPopDiscard then fills it with the last
        // element or drops it.
        OutItem = std::move((*this)[0]);
        HeapPopDiscard(Predicate);
    }
    template <typename PredicateT>
    void HeapPop(T& OutItem, const PredicateT& Predicate, EAllowShrinking /*AllowShrinking*/) { HeapPop(OutItem, Predicate); }
    void HeapPop(T& OutItem, bool bAllowShrinking = true) { HeapPop(OutItem, TLess<>(), bAllowShrinking); }
    template <typename PredicateT>
    void HeapPopDiscard(const PredicateT& Predicate, bool /*bAllowShrinking*/ = true)
    {
        checkf(!IsEmpty(), "HeapPopDiscard on an empty array");
        // The last element takes the root's place and then sinks to where it belongs, which keeps
        // the tree without gaps. When the removed element was the only one, the sift finds no
        // children and returns at once.
        RemoveAtSwap(0);
        HeapSiftDown(0, Num(), TDereferenceWrapper<T, PredicateT>(Predicate));
    }
    void HeapPopDiscard(bool bAllowShrinking = true) { HeapPopDiscard(TLess<>(), bAllowShrinking); }
    T& HeapTop() { return (*this)[0]; }
    const T& HeapTop() const { return (*this)[0]; }
    template <typename PredicateT>
    void HeapRemoveAt(int32 Index, const PredicateT& Predicate, bool /*bAllowShrinking*/ = true)
    {
        RangeCheck(Index);
        const TDereferenceWrapper<T, PredicateT> Less(Predicate);
        RemoveAtSwap(Index);
        // False when the removed element was the last one: nothing was moved into its place, so
        // the heap is still in order.
        if (Index < Num())
        {
            HeapSiftDown(Index, Num(), Less);
            // The replacement may come from another branch and be less than its new parent.
            // Removing index 3 from {1, 10, 2, 11, 12, 3} puts 3 under 10; sifting down does
            // nothing and sifting up gives {1, 3, 2, 10, 12}. If it sank instead, this call
            // changes nothing.
            HeapSiftUp(0, std::min(Index, Num() - 1), Less);
        }
    }
    void HeapRemoveAt(int32 Index, bool bAllowShrinking = true) { HeapRemoveAt(Index, TLess<>(), bAllowShrinking); }
    // Sorts ascending by the predicate, through a heap.
    template <typename PredicateT>
    void HeapSort(const PredicateT& Predicate)
    {
        // With the predicate reversed the greatest element is on top; moving it to the back each step sorts ascending.
        const TDereferenceWrapper<T, PredicateT> Less(Predicate);
        // Swapping the arguments turns the order round, so the sift routine written for a
        // least-first heap builds a greatest-first one.
        const auto Greater = [&Less](const T& A, const T& B) { return Less(B, A); };
        for (int32 Index = HeapParent(Num() - 1); Index >= 0; --Index) HeapSiftDown(Index, Num(), Greater);
        // Slots from End + 1 onwards are final. {3, 1, 2} starts with 3 on top; it swaps with the
        // back to give {2, 1, 3}, then 2 does the same for {1, 2, 3}. The array need not be a heap
        // beforehand, and the ascending result is itself a valid heap for the same predicate.
        for (int32 End = Num() - 1; End > 0; --End)
        {
            std::swap(GetData()[0], GetData()[End]);
            HeapSiftDown(0, End, Greater);
        }
    }
    void HeapSort() { HeapSort(TLess<>()); }

    // Iteration.
    TIterator CreateIterator() { return TIterator(*this); }
    TConstIterator CreateConstIterator() const { return TConstIterator(*this); }

    template <typename OtherAllocator>
    friend bool operator==(const TArray& A, const TArray<T, OtherAllocator>& B)
    {
        // Arrays are equal when they have the same length and equal elements at each index;
        // capacity and allocator play no part. Checking the length first keeps the loop inside
        // both arrays.
        if (A.Num() != B.Num()) return false;
        const T* ElementsA = A.GetData();
        const T* ElementsB = B.GetData();
        for (int32 I = 0; I < A.Num(); ++I) if (!(ElementsA[I] == ElementsB[I])) return false;
        return true;
    }

    // In checked builds (TW_CHECK_SLOW) the iterators stop the program when the array is changed inside
    // a ranged for over it; otherwise they are plain pointers.
#if TW_CHECK_SLOW
    using RangedForIteratorType = TCheckedArrayIterator<TArray, T>;
    using RangedForConstIteratorType = TCheckedArrayIterator<const TArray, const T>;
    // Each iterator is given the array as well as the pointer, so that it can compare the current
    // storage and size with those at the start.
    RangedForIteratorType begin() { return RangedForIteratorType(*this, GetData()); }
    RangedForIteratorType end() { return RangedForIteratorType(*this, GetData() + Num()); }
    RangedForConstIteratorType begin() const { return RangedForConstIteratorType(*this, GetData()); }
    RangedForConstIteratorType end() const { return RangedForConstIteratorType(*this, GetData() + Num()); }
#else
    T* begin() { return GetData(); }
    T* end() { return GetData() + Num(); }
    const T* begin() const { return GetData(); }
    const T* end() const { return GetData() + Num(); }
#endif

private:
    // Room for More elements beyond Num, at least doubling the storage when it must grow.
    void GrowFor(int32 More)
    {
        // With 6 elements, capacity 8 and More 3, 9 are needed and the capacity goes to 16; with
        // More 20 it goes to 26. Reserving just the needed size could reallocate on every small
        // append.
        const size_t Needed = Data.size() + static_cast<size_t>(More);
        if (Needed > Data.capacity()) Data.reserve(std::max(Needed, Data.capacity() * 2));
    }
    // Returns a new stored element by value, copied or moved from Value according to how it was
    // passed. Because it exists before the vector is changed, callers may pass elements of this
    // same array.
    template <typename U>
    static FStorage Wrap(U&& Value)
    {
        if constexpr (std::is_same_v<T, bool>) return FStorage{static_cast<bool>(Value)};
        else return FStorage(std::forward<U>(Value));
    }

    // Slots 3 and 4 share parent 1, and 5 has parent 2. The root and the -1 of an empty array give
    // -1, which ends the loops that count down from here.
    static int32 HeapParent(int32 Index) { return Index <= 0 ? -1 : (Index - 1) / 2; }

    // Swaps the element with its lesser child until neither child is less than it. Both subtrees
    // must already be heaps. Count limits the heap to the front of the array, which lets HeapSort
    // leave its sorted tail alone.
    template <typename LessT>
    void HeapSiftDown(int32 Index, int32 Count, const LessT& Less)
    {
        T* Heap = GetData();
        for (;;)
        {
            const int32 Left = Index * 2 + 1;
            if (Left >= Count) return;
            const int32 Right = Left + 1;
            // The children of slot 1 are 3 and 4. Right is tested against Count before it is read,
            // since the last parent may have only a left child. Taking the lesser child keeps the
            // one that moves up from being greater than its sibling.
            const int32 Child = (Right < Count && Less(Heap[Right], Heap[Left])) ? Right : Left;
            if (!Less(Heap[Child], Heap[Index])) return;
            std::swap(Heap[Child], Heap[Index]);
            Index = Child;
        }
    }
    // Assumes that everything except the element at Index is in order. It stops at the first
    // parent the element is not less than, so equal elements do not swap, and it never goes above
    // RootIndex.
    template <typename LessT>
    int32 HeapSiftUp(int32 RootIndex, int32 Index, const LessT& Less)
    {
        T* Heap = GetData();
        while (Index > RootIndex)
        {
            const int32 Parent = (Index - 1) / 2;
            if (!Less(Heap[Index], Heap[Parent])) break;
            std::swap(Heap[Index], Heap[Parent]);
            Index = Parent;
        }
        return Index;
    }

    // Its size is Num() and its capacity Max(). Sizes are reported as int32, so the array must
    // stay within that range.
    std::vector<FStorage> Data;
};

// Folds the element hashes in index order, starting from 0, which is also the hash of an empty
// array. Elements that compare equal must hash alike for equal arrays to do so.
template <typename T, typename Allocator>
uint32 GetTypeHash(const TArray<T, Allocator>& Array)
{
    uint32 Hash = 0;
    for (const T& Element : Array) Hash = HashCombine(Hash, GetTypeHash(Element));
    return Hash;
}

// Free-function forms of the members, for generic code that calls GetData(X) and GetNum(X) without
// depending on the container's own interface.
template <typename T, typename Allocator>
T* GetData(TArray<T, Allocator>& Array) { return Array.GetData(); }
template <typename T, typename Allocator>
const T* GetData(const TArray<T, Allocator>& Array) { return Array.GetData(); }
template <typename T, typename Allocator>
int32 GetNum(const TArray<T, Allocator>& Array) { return Array.Num(); }
