#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainersFwd.h"
#include "Containers/SparseArray.h"
#include "Templates/Less.h"
#include "Templates/Sorting.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <bit>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

// The storage slot of an element of a set or map. Slots are stable: an element keeps its slot until
// it is removed or the container is compacted, sorted or emptied.
class FSetElementId
{
public:
    constexpr FSetElementId() = default;

    constexpr bool IsValidId() const { return Index != INDEX_NONE; }
    constexpr int32 AsInteger() const { return Index; }
    static constexpr FSetElementId FromInteger(int32 Integer) { return FSetElementId(Integer); }

    friend constexpr bool operator==(FSetElementId A, FSetElementId B) { return A.Index == B.Index; }
    friend constexpr uint32 GetTypeHash(FSetElementId Id) { return static_cast<uint32>(Id.Index); }

private:
    explicit constexpr FSetElementId(int32 InIndex) : Index(InIndex) {}

    int32 Index = INDEX_NONE;
};

// How a set finds the key of an element, compares keys and hashes them.
template <typename ElementType, typename InKeyType, bool bInAllowDuplicateKeys = false>
struct BaseKeyFuncs
{
    using KeyType = InKeyType;
    using KeyInitType = const InKeyType&;
    using ElementInitType = const ElementType&;
    static constexpr bool bAllowDuplicateKeys = bInAllowDuplicateKeys;
};

// Elements are their own keys, compared with operator== and hashed with GetTypeHash.
template <typename ElementType, bool bInAllowDuplicateKeys>
struct DefaultKeyFuncs : BaseKeyFuncs<ElementType, ElementType, bInAllowDuplicateKeys>
{
    using KeyInitType = const ElementType&;
    using ElementInitType = const ElementType&;

    static KeyInitType GetSetKey(ElementInitType Element) { return Element; }
    template <typename ComparableKey>
    static bool Matches(KeyInitType A, const ComparableKey& B) { return A == B; }
    static uint32 GetKeyHash(KeyInitType Key) { return GetTypeHash(Key); }
};

// An element in the set's storage with its link in the chain of its hash bucket. The link and the
// hash come before the value, so that a lookup's hash and key comparison (the key leads a map's pair)
// read the same cache line however large the value is.
template <typename InElementType>
class TSetElement
{
public:
    template <typename... ArgTypes>
    explicit TSetElement(EInPlace, ArgTypes&&... Args) : Value(std::forward<ArgTypes>(Args)...)
    {
    }

    int32 HashNextId = INDEX_NONE;
    uint32 KeyHash = 0;
    InElementType Value;

    friend bool operator==(const TSetElement& A, const TSetElement& B) { return A.Value == B.Value; }
};

// A set on a sparse array of elements with a hash index over it (chains per power-of-two bucket, linked
// through the elements themselves). Elements live in storage order: adds fill the most recently freed
// slot first, and iteration runs over the live slots in index order. Adding an element whose key is
// present replaces that element in its slot.
template <typename InElementType, typename KeyFuncs, typename Allocator>
class TSet
{
    using FSetElement = TSetElement<InElementType>;
    using FElementArray = TSparseArray<FSetElement>;

    template <typename, typename, typename, typename>
    friend class TMapBase;

    template <bool bConst>
    class TBaseIterator
    {
        using FSetType = std::conditional_t<bConst, const TSet, TSet>;
        using FElement = std::conditional_t<bConst, const InElementType, InElementType>;
        using FElementIt = std::conditional_t<bConst, typename FElementArray::TConstIterator, typename FElementArray::TIterator>;

    public:
        TBaseIterator(FSetType& InSet, int32 StartIndex) : Set(&InSet), ElementIt(InSet.Elements, StartIndex) {}

        TBaseIterator& operator++()
        {
            ++ElementIt;
            return *this;
        }
        explicit operator bool() const { return static_cast<bool>(ElementIt); }
        bool operator!() const { return !ElementIt; }
        FElement& operator*() const { return (*ElementIt).Value; }
        FElement* operator->() const { return &(*ElementIt).Value; }
        FSetElementId GetId() const { return FSetElementId::FromInteger(ElementIt.GetIndex()); }
        friend bool operator==(const TBaseIterator& A, const TBaseIterator& B) { return A.ElementIt == B.ElementIt; }

    protected:
        FSetType* Set;
        FElementIt ElementIt;
    };

    // Visits the elements whose key matches, along the key's hash chain.
    template <bool bConst>
    class TBaseKeyIterator
    {
        using FSetType = std::conditional_t<bConst, const TSet, TSet>;
        using FElement = std::conditional_t<bConst, const InElementType, InElementType>;
        using FKey = std::remove_cvref_t<typename KeyFuncs::KeyInitType>;

    public:
        TBaseKeyIterator(FSetType& InSet, typename KeyFuncs::KeyInitType InKey)
            : Set(&InSet), Key(InKey), KeyHash(KeyFuncs::GetKeyHash(InKey))
        {
            Index = InSet.HashSize ? InSet.Buckets[InSet.BucketOf(KeyHash)] : INDEX_NONE;
            NextIndex = Index;
            Advance();
        }

        TBaseKeyIterator& operator++()
        {
            Advance();
            return *this;
        }
        explicit operator bool() const { return Index != INDEX_NONE; }
        bool operator!() const { return Index == INDEX_NONE; }
        FElement& operator*() const { return Set->Elements.GetUnchecked(Index).Value; }
        FElement* operator->() const { return &Set->Elements.GetUnchecked(Index).Value; }
        FSetElementId GetId() const { return FSetElementId::FromInteger(Index); }

    protected:
        // Finds the next match from NextIndex; remembers its successor first so that removing the
        // current element does not end the walk.
        void Advance()
        {
            Index = INDEX_NONE;
            while (NextIndex != INDEX_NONE)
            {
                const int32 Candidate = NextIndex;
                const FSetElement& Element = Set->Elements.GetUnchecked(Candidate);
                NextIndex = Element.HashNextId;
                if (Element.KeyHash == KeyHash && KeyFuncs::Matches(KeyFuncs::GetSetKey(Element.Value), Key))
                {
                    Index = Candidate;
                    return;
                }
            }
        }

        FSetType* Set;
        const FKey& Key;
        uint32 KeyHash;
        int32 Index = INDEX_NONE;
        int32 NextIndex = INDEX_NONE;
    };

public:
    using ElementType = InElementType;
    using KeyFuncsType = KeyFuncs;
    using KeyInitType = typename KeyFuncs::KeyInitType;
    using ElementInitType = typename KeyFuncs::ElementInitType;

    class TIterator : public TBaseIterator<false>
    {
    public:
        explicit TIterator(TSet& InSet, int32 StartIndex = 0) : TBaseIterator<false>(InSet, StartIndex) {}
        // Removes the current element; the next ++ moves on to the following element.
        void RemoveCurrent() { this->Set->Remove(this->GetId()); }
    };
    class TConstIterator : public TBaseIterator<true>
    {
    public:
        explicit TConstIterator(const TSet& InSet, int32 StartIndex = 0) : TBaseIterator<true>(InSet, StartIndex) {}
    };
    class TKeyIterator : public TBaseKeyIterator<false>
    {
    public:
        TKeyIterator(TSet& InSet, KeyInitType InKey) : TBaseKeyIterator<false>(InSet, InKey) {}
        void RemoveCurrent() { this->Set->Remove(this->GetId()); }
    };
    class TConstKeyIterator : public TBaseKeyIterator<true>
    {
    public:
        TConstKeyIterator(const TSet& InSet, KeyInitType InKey) : TBaseKeyIterator<true>(InSet, InKey) {}
    };

    TSet() = default;
    TSet(std::initializer_list<InElementType> Init) { Append(Init); }
    template <typename ArrayAllocator>
    TSet(const TArray<InElementType, ArrayAllocator>& Init) { Append(Init); }
    template <typename ArrayAllocator>
    TSet(TArray<InElementType, ArrayAllocator>&& Init) { Append(std::move(Init)); }
    TSet(const TSet& Other) : Elements(Other.Elements) { CopyHashFrom(Other); }
    TSet(TSet&& Other) noexcept : Elements(std::move(Other.Elements)) { TakeHashFrom(Other); }
    TSet& operator=(const TSet& Other)
    {
        if (this != &Other)
        {
            Elements = Other.Elements;
            CopyHashFrom(Other);
        }
        return *this;
    }
    TSet& operator=(TSet&& Other) noexcept
    {
        if (this != &Other)
        {
            Elements = std::move(Other.Elements);
            TakeHashFrom(Other);
        }
        return *this;
    }
    TSet& operator=(std::initializer_list<InElementType> Init)
    {
        Reset();
        Append(Init);
        return *this;
    }

    // Size.
    int32 Num() const { return Elements.Num(); }
    bool IsEmpty() const { return Elements.Num() == 0; }
    SIZE_T GetAllocatedSize() const { return Elements.GetAllocatedSize() + static_cast<SIZE_T>(HashSize) * sizeof(int32); }

    // Storage slots.
    int32 GetMaxIndex() const { return Elements.GetMaxIndex(); }
    bool IsValidId(FSetElementId Id) const { return Elements.IsValidIndex(Id.AsInteger()); }
    InElementType& Get(FSetElementId Id) { return Elements[Id.AsInteger()].Value; }
    const InElementType& Get(FSetElementId Id) const { return Elements[Id.AsInteger()].Value; }
    InElementType& operator[](FSetElementId Id) { return Get(Id); }
    const InElementType& operator[](FSetElementId Id) const { return Get(Id); }

    // Adding. An element whose key is already present replaces the present one in its slot.
    FSetElementId Add(const InElementType& InElement, bool* bIsAlreadyInSetPtr = nullptr)
    {
        return AddImpl(KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(InElement)), InElement, bIsAlreadyInSetPtr);
    }
    FSetElementId Add(InElementType&& InElement, bool* bIsAlreadyInSetPtr = nullptr)
    {
        const uint32 Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(InElement));
        return AddImpl(Hash, std::move(InElement), bIsAlreadyInSetPtr);
    }
    FSetElementId AddByHash(uint32 KeyHash, const InElementType& InElement, bool* bIsAlreadyInSetPtr = nullptr)
    {
        return AddImpl(KeyHash, InElement, bIsAlreadyInSetPtr);
    }
    FSetElementId AddByHash(uint32 KeyHash, InElementType&& InElement, bool* bIsAlreadyInSetPtr = nullptr)
    {
        return AddImpl(KeyHash, std::move(InElement), bIsAlreadyInSetPtr);
    }
    // Constructs the element from Args, then adds it as Add does.
    template <typename ArgType>
    FSetElementId Emplace(ArgType&& Arg, bool* bIsAlreadyInSetPtr = nullptr)
    {
        InElementType Element(std::forward<ArgType>(Arg));
        const uint32 Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Element));
        return AddImpl(Hash, std::move(Element), bIsAlreadyInSetPtr);
    }
    template <typename ArgType>
    FSetElementId EmplaceByHash(uint32 KeyHash, ArgType&& Arg, bool* bIsAlreadyInSetPtr = nullptr)
    {
        return AddImpl(KeyHash, InElementType(std::forward<ArgType>(Arg)), bIsAlreadyInSetPtr);
    }
    // The present element with the element's key, or the element added.
    InElementType& FindOrAdd(const InElementType& InElement, bool* bIsAlreadyInSetPtr = nullptr)
    {
        return FindOrAddByHash(KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(InElement)), InElement, bIsAlreadyInSetPtr);
    }
    InElementType& FindOrAdd(InElementType&& InElement, bool* bIsAlreadyInSetPtr = nullptr)
    {
        const uint32 Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(InElement));
        return FindOrAddByHash(Hash, std::move(InElement), bIsAlreadyInSetPtr);
    }
    template <typename ArgType>
    InElementType& FindOrAddByHash(uint32 KeyHash, ArgType&& InElement, bool* bIsAlreadyInSetPtr = nullptr)
    {
        const int32 Existing = FindIndexByHash(KeyHash, KeyFuncs::GetSetKey(InElement));
        if (bIsAlreadyInSetPtr) *bIsAlreadyInSetPtr = Existing != INDEX_NONE;
        if (Existing != INDEX_NONE) return Elements.GetUnchecked(Existing).Value;
        return Elements.GetUnchecked(AddNew(KeyHash, std::forward<ArgType>(InElement))).Value;
    }
    template <typename ArrayAllocator>
    void Append(const TArray<InElementType, ArrayAllocator>& InElements)
    {
        Reserve(Num() + InElements.Num());
        for (const InElementType& Element : InElements) Add(Element);
    }
    template <typename ArrayAllocator>
    void Append(TArray<InElementType, ArrayAllocator>&& InElements)
    {
        Reserve(Num() + InElements.Num());
        for (InElementType& Element : InElements) Add(std::move(Element));
        InElements.Reset();
    }
    void Append(std::initializer_list<InElementType> InElements)
    {
        Reserve(Num() + static_cast<int32>(InElements.size()));
        for (const InElementType& Element : InElements) Add(Element);
    }
    template <typename OtherKeyFuncs, typename OtherAllocator>
    void Append(const TSet<InElementType, OtherKeyFuncs, OtherAllocator>& OtherSet)
    {
        Reserve(Num() + OtherSet.Num());
        for (const InElementType& Element : OtherSet) Add(Element);
    }
    void Append(TSet&& OtherSet)
    {
        Reserve(Num() + OtherSet.Num());
        for (InElementType& Element : OtherSet) Add(std::move(Element));
        OtherSet.Reset();
    }

    // Adds without looking for an equal element and without entering it into the hash index. For code
    // that fills elements in place (loading): call Rehash() before the next lookup.
    template <typename... ArgTypes>
    FSetElementId AddUnhashed(ArgTypes&&... Args)
    {
        const int32 Index = Elements.Emplace(InPlace, std::forward<ArgTypes>(Args)...);
        return FSetElementId::FromInteger(Index);
    }

    // Lookup.
    FSetElementId FindId(KeyInitType Key) const { return FSetElementId::FromInteger(FindIndexByHash(KeyFuncs::GetKeyHash(Key), Key)); }
    template <typename ComparableKey>
    FSetElementId FindIdByHash(uint32 KeyHash, const ComparableKey& Key) const
    {
        return FSetElementId::FromInteger(FindIndexByHash(KeyHash, Key));
    }
    InElementType* Find(KeyInitType Key)
    {
        const int32 Index = FindIndexByHash(KeyFuncs::GetKeyHash(Key), Key);
        return Index != INDEX_NONE ? &Elements.GetUnchecked(Index).Value : nullptr;
    }
    const InElementType* Find(KeyInitType Key) const { return const_cast<TSet*>(this)->Find(Key); }
    template <typename ComparableKey>
    InElementType* FindByHash(uint32 KeyHash, const ComparableKey& Key)
    {
        const int32 Index = FindIndexByHash(KeyHash, Key);
        return Index != INDEX_NONE ? &Elements.GetUnchecked(Index).Value : nullptr;
    }
    template <typename ComparableKey>
    const InElementType* FindByHash(uint32 KeyHash, const ComparableKey& Key) const
    {
        return const_cast<TSet*>(this)->FindByHash(KeyHash, Key);
    }
    bool Contains(KeyInitType Key) const { return FindIndexByHash(KeyFuncs::GetKeyHash(Key), Key) != INDEX_NONE; }
    template <typename ComparableKey>
    bool ContainsByHash(uint32 KeyHash, const ComparableKey& Key) const { return FindIndexByHash(KeyHash, Key) != INDEX_NONE; }
    // Any element (the first in storage), or null when empty.
    InElementType* FindArbitraryElement()
    {
        typename FElementArray::TIterator It(Elements);
        return It ? &(*It).Value : nullptr;
    }
    const InElementType* FindArbitraryElement() const { return const_cast<TSet*>(this)->FindArbitraryElement(); }

    // Removing leaves the slot free for the next add.
    void Remove(FSetElementId Id)
    {
        checkf(IsValidId(Id), "Removing an invalid set element id");
        const int32 Index = Id.AsInteger();
        Unlink(Index);
        Elements.RemoveAt(Index);
    }
    // Removes the elements with the key; returns how many.
    int32 Remove(KeyInitType Key) { return RemoveByHash(KeyFuncs::GetKeyHash(Key), Key); }
    template <typename ComparableKey>
    int32 RemoveByHash(uint32 KeyHash, const ComparableKey& Key)
    {
        if (HashSize == 0) return 0;
        int32 NumRemoved = 0;
        int32* Link = &Buckets[BucketOf(KeyHash)];
        while (*Link != INDEX_NONE)
        {
            const int32 Index = *Link;
            FSetElement& Element = Elements.GetUnchecked(Index);
            if (Element.KeyHash == KeyHash && KeyFuncs::Matches(KeyFuncs::GetSetKey(Element.Value), Key))
            {
                *Link = Element.HashNextId;
                Elements.RemoveAt(Index);
                ++NumRemoved;
                if constexpr (!KeyFuncs::bAllowDuplicateKeys) break;
            }
            else
            {
                Link = &Element.HashNextId;
            }
        }
        return NumRemoved;
    }

    // Emptying. Empty frees memory beyond ExpectedNumElements; Reset keeps it.
    void Empty(int32 ExpectedNumElements = 0)
    {
        Elements.Empty(ExpectedNumElements);
        ResizeHash(DesiredHashSize(ExpectedNumElements));
    }
    void Reset()
    {
        Elements.Reset();
        ClearBuckets();
    }
    void Reserve(int32 ExpectedNumElements)
    {
        if (ExpectedNumElements > Elements.Max()) Elements.Reserve(ExpectedNumElements);
        const int32 Desired = DesiredHashSize(ExpectedNumElements);
        if (Desired > HashSize) ResizeHash(Desired);
    }
    // Drops the free slots at the end of storage and fits the hash index to the elements.
    void Shrink()
    {
        Elements.Shrink();
        const int32 Desired = DesiredHashSize(Num());
        if (Desired != HashSize) ResizeHash(Desired);
    }
    // Closes the free slots by moving elements from the end into them (changes the order).
    void Compact()
    {
        if (Elements.Compact()) Rehash();
    }
    // Closes the free slots keeping the order.
    void CompactStable()
    {
        if (Elements.CompactStable()) Rehash();
    }
    // Rebuilds the hash index from the current keys, after keys were changed in place. Should two
    // elements now share a key, the later one's value goes into the earlier one's slot and the later
    // slot is freed, as adding them one after the other would have done.
    void Rehash()
    {
        const int32 Desired = DesiredHashSize(Num());
        if (Desired > HashSize) ResizeHash(Desired);
        ClearBuckets();
        if (HashSize == 0) return;
        for (typename FElementArray::TIterator It(Elements); It; ++It)
        {
            FSetElement& Element = *It;
            Element.KeyHash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Element.Value));
            if constexpr (!KeyFuncs::bAllowDuplicateKeys)
            {
                const int32 Existing = FindIndexByHash(Element.KeyHash, KeyFuncs::GetSetKey(Element.Value));
                if (Existing != INDEX_NONE)
                {
                    Elements.GetUnchecked(Existing).Value = std::move(Element.Value);
                    It.RemoveCurrent();
                    continue;
                }
            }
            LinkIndex(It.GetIndex());
        }
    }

    // Orders the storage by the elements (closing the free slots).
    template <typename PredicateT>
    void Sort(const PredicateT& Predicate)
    {
        const TDereferenceWrapper<InElementType, PredicateT> Less(Predicate);
        Elements.Sort([&Less](const FSetElement& A, const FSetElement& B) { return Less(A.Value, B.Value); });
        Rehash();
    }
    void Sort() { Sort(TLess<>()); }
    template <typename PredicateT>
    void StableSort(const PredicateT& Predicate)
    {
        const TDereferenceWrapper<InElementType, PredicateT> Less(Predicate);
        Elements.StableSort([&Less](const FSetElement& A, const FSetElement& B) { return Less(A.Value, B.Value); });
        Rehash();
    }
    void StableSort() { StableSort(TLess<>()); }

    // The elements in storage order.
    TArray<InElementType> Array() const
    {
        TArray<InElementType> Result;
        Result.Reserve(Num());
        for (const InElementType& Element : *this) Result.Add(Element);
        return Result;
    }

    // Set algebra. Union keeps this set's order, then adds the other's new elements.
    TSet Union(const TSet& OtherSet) const
    {
        TSet Result;
        Result.Reserve(Num() + OtherSet.Num());
        for (const InElementType& Element : *this) Result.Add(Element);
        for (const InElementType& Element : OtherSet) Result.Add(Element);
        return Result;
    }
    // The elements in both, in the order of the smaller set.
    TSet Intersect(const TSet& OtherSet) const
    {
        const bool bOtherSmaller = Num() > OtherSet.Num();
        const TSet& A = bOtherSmaller ? OtherSet : *this;
        const TSet& B = bOtherSmaller ? *this : OtherSet;
        TSet Result;
        Result.Reserve(A.Num());
        for (const InElementType& Element : A)
        {
            if (B.Contains(KeyFuncs::GetSetKey(Element))) Result.Add(Element);
        }
        return Result;
    }
    // The elements of this set that the other lacks.
    TSet Difference(const TSet& OtherSet) const
    {
        TSet Result;
        Result.Reserve(Num());
        for (const InElementType& Element : *this)
        {
            if (!OtherSet.Contains(KeyFuncs::GetSetKey(Element))) Result.Add(Element);
        }
        return Result;
    }
    // Whether every element of the other set is in this one.
    bool Includes(const TSet& OtherSet) const
    {
        if (OtherSet.Num() > Num()) return false;
        for (const InElementType& Element : OtherSet)
        {
            if (!Contains(KeyFuncs::GetSetKey(Element))) return false;
        }
        return true;
    }

    // Iteration over the live elements in storage order.
    TIterator CreateIterator() { return TIterator(*this); }
    TConstIterator CreateConstIterator() const { return TConstIterator(*this); }
    // In checked builds (TW_CHECK_SLOW) a ranged for stops the program when the set is added to or
    // removed from inside it (see TCheckedSparseIterator).
#if TW_CHECK_SLOW
    using RangedForIteratorType = TCheckedSparseIterator<TIterator, FElementArray>;
    using RangedForConstIteratorType = TCheckedSparseIterator<TConstIterator, FElementArray>;
    RangedForIteratorType begin() { return RangedForIteratorType(TIterator(*this, 0), Elements); }
    RangedForIteratorType end() { return RangedForIteratorType(TIterator(*this, Elements.GetMaxIndex()), Elements); }
    RangedForConstIteratorType begin() const { return RangedForConstIteratorType(TConstIterator(*this, 0), Elements); }
    RangedForConstIteratorType end() const { return RangedForConstIteratorType(TConstIterator(*this, Elements.GetMaxIndex()), Elements); }
#else
    using RangedForIteratorType = TIterator;
    using RangedForConstIteratorType = TConstIterator;
    TIterator begin() { return TIterator(*this, 0); }
    TIterator end() { return TIterator(*this, Elements.GetMaxIndex()); }
    TConstIterator begin() const { return TConstIterator(*this, 0); }
    TConstIterator end() const { return TConstIterator(*this, Elements.GetMaxIndex()); }
#endif

    // Set equality: the same elements, whatever their slots.
    friend bool operator==(const TSet& A, const TSet& B)
    {
        if (A.Num() != B.Num()) return false;
        for (const InElementType& Element : A)
        {
            const InElementType* Other = B.Find(KeyFuncs::GetSetKey(Element));
            if (!Other || !(*Other == Element)) return false;
        }
        return true;
    }

private:
    // Buckets: a power of two, at least one per element, none while nothing was ever added.
    static int32 DesiredHashSize(int32 NumElements)
    {
        if (NumElements <= 0) return 0;
        return NumElements <= 8 ? 8 : static_cast<int32>(std::bit_ceil(static_cast<uint32>(NumElements)));
    }
    // Fibonacci hashing: the top bits of the hash times 2^32/phi pick the bucket, so that keys with equal
    // low bits (pointers, multiples) still spread.
    int32 BucketOf(uint32 KeyHash) const { return static_cast<int32>((KeyHash * 0x9E3779B9u) >> HashShift); }

    template <typename ComparableKey>
    int32 FindIndexByHash(uint32 KeyHash, const ComparableKey& Key) const
    {
        if (HashSize == 0) return INDEX_NONE;
        for (int32 Index = Buckets[BucketOf(KeyHash)]; Index != INDEX_NONE;)
        {
            const FSetElement& Element = Elements.GetUnchecked(Index);
            if (Element.KeyHash == KeyHash && KeyFuncs::Matches(KeyFuncs::GetSetKey(Element.Value), Key)) return Index;
            Index = Element.HashNextId;
        }
        return INDEX_NONE;
    }

    template <typename ArgType>
    FSetElementId AddImpl(uint32 KeyHash, ArgType&& InElement, bool* bIsAlreadyInSetPtr)
    {
        if constexpr (!KeyFuncs::bAllowDuplicateKeys)
        {
            const int32 Existing = FindIndexByHash(KeyHash, KeyFuncs::GetSetKey(InElement));
            if (Existing != INDEX_NONE)
            {
                if (bIsAlreadyInSetPtr) *bIsAlreadyInSetPtr = true;
                InElementType& Present = Elements.GetUnchecked(Existing).Value;
                if (&Present != &InElement) Present = std::forward<ArgType>(InElement);
                return FSetElementId::FromInteger(Existing);
            }
        }
        if (bIsAlreadyInSetPtr) *bIsAlreadyInSetPtr = false;
        return FSetElementId::FromInteger(AddNew(KeyHash, std::forward<ArgType>(InElement)));
    }

    // Adds an element known to be new; returns its index.
    template <typename... ArgTypes>
    int32 AddNew(uint32 KeyHash, ArgTypes&&... Args)
    {
        const int32 Index = Elements.Emplace(InPlace, std::forward<ArgTypes>(Args)...);
        Elements.GetUnchecked(Index).KeyHash = KeyHash;
        const int32 Desired = DesiredHashSize(Elements.Num());
        if (Desired > HashSize) ResizeHash(Desired); // links every element, the new one included
        else LinkIndex(Index);
        return Index;
    }

    void LinkIndex(int32 Index)
    {
        FSetElement& Element = Elements.GetUnchecked(Index);
        int32& Head = Buckets[BucketOf(Element.KeyHash)];
        Element.HashNextId = Head;
        Head = Index;
    }
    void Unlink(int32 Index)
    {
        const FSetElement& Element = Elements.GetUnchecked(Index);
        int32* Link = &Buckets[BucketOf(Element.KeyHash)];
        while (*Link != Index)
        {
            checkf(*Link != INDEX_NONE, "Set element missing from its hash chain");
            Link = &Elements.GetUnchecked(*Link).HashNextId;
        }
        *Link = Element.HashNextId;
    }

    void ClearBuckets()
    {
        for (int32 I = 0; I < HashSize; ++I) Buckets[I] = INDEX_NONE;
    }
    // Sets the bucket count and relinks every element by its stored hash.
    void ResizeHash(int32 NewHashSize)
    {
        if (NewHashSize != HashSize)
        {
            Buckets = NewHashSize > 0 ? std::make_unique_for_overwrite<int32[]>(static_cast<size_t>(NewHashSize)) : nullptr;
            HashSize = NewHashSize;
            HashShift = NewHashSize > 0 ? 32 - std::countr_zero(static_cast<uint32>(NewHashSize)) : 0;
        }
        ClearBuckets();
        if (HashSize == 0) return;
        for (typename FElementArray::TIterator It(Elements); It; ++It) LinkIndex(It.GetIndex());
    }

    void CopyHashFrom(const TSet& Other)
    {
        HashSize = Other.HashSize;
        HashShift = Other.HashShift;
        Buckets = HashSize > 0 ? std::make_unique_for_overwrite<int32[]>(static_cast<size_t>(HashSize)) : nullptr;
        for (int32 I = 0; I < HashSize; ++I) Buckets[I] = Other.Buckets[I];
    }
    void TakeHashFrom(TSet& Other)
    {
        Buckets = std::move(Other.Buckets);
        HashSize = std::exchange(Other.HashSize, 0);
        HashShift = std::exchange(Other.HashShift, 0);
    }

    FElementArray Elements;
    std::unique_ptr<int32[]> Buckets;
    int32 HashSize = 0;
    int32 HashShift = 0;
};

template <typename T>
struct TIsTSet : std::false_type {};
template <typename T, typename KeyFuncs, typename Allocator>
struct TIsTSet<TSet<T, KeyFuncs, Allocator>> : std::true_type {};
