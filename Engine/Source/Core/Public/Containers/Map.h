/*
 * Implements hash maps on top of one TSet of pairs, called Pairs, that hashes and compares the key
 * alone. The Add and Emplace methods funnel into EmplaceImpl and FindOrAdd into FindOrAddImpl;
 * both hash the key once and fall through to AddNewPair when a new pair is needed.
 * KeyFuncs::bAllowDuplicateKeys decides at compile time whether EmplaceImpl looks for a present
 * key first, which is the main difference between TMap and TMultiMap. Lookups, iterators and
 * removal forward to the set, and FSetElementId names a pair's slot throughout.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainersFwd.h"
#include "Containers/Set.h"
#include "Templates/Less.h"
#include "Templates/Sorting.h"
#include "Templates/Tuple.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <initializer_list>
#include <type_traits>
#include <utility>

// Key functions of a map: the set of pairs is keyed by the pair's Key.
template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys>
struct TDefaultMapKeyFuncs : BaseKeyFuncs<TPair<KeyType, ValueType>, KeyType, bInAllowDuplicateKeys>
{
    using KeyInitType = const KeyType&;
    using ElementInitType = const TPair<KeyType, ValueType>&;

    // Only Key takes part in hashing and matching, so a value may be changed in place freely,
    // while a changed key needs Rehash().
    static KeyInitType GetSetKey(ElementInitType Element) { return Element.Key; }
    template <typename ComparableKey>
    static bool Matches(KeyInitType A, const ComparableKey& B) { return A == B; }
    // Must agree with ==: keys that compare equal need equal hashes, or a lookup by hash will miss
    // them.
    static uint32 GetKeyHash(KeyInitType Key) { return GetTypeHash(Key); }
};
// Adds nothing to its base; it is a separate type that serves as the default KeyFuncs of both
// maps.
template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys>
struct TDefaultMapHashableKeyFuncs : TDefaultMapKeyFuncs<KeyType, ValueType, bInAllowDuplicateKeys>
{
};

// What TMap and TMultiMap share: a TSet of TPair<Key, Value> keyed by Key, in sparse storage. Pairs
// keep their slots; removal frees a slot that the next add reuses; iteration runs in storage order.
template <typename KeyType, typename ValueType, typename SetAllocator, typename KeyFuncs>
class TMapBase
{
public:
    using ElementType = TPair<KeyType, ValueType>;
    using KeyInitType = const KeyType&;
    using ValueInitType = const ValueType&;
    using FPairSet = TSet<ElementType, KeyFuncs, SetAllocator>;

protected:
    // One template serves both iterators: bConst picks the set's const or mutable iterator and
    // adds const to the map, pair, key and value types to match.
    template <bool bConst>
    class TBaseIterator
    {
        using FPairIt = std::conditional_t<bConst, typename FPairSet::TConstIterator, typename FPairSet::TIterator>;
        using FMap = std::conditional_t<bConst, const TMapBase, TMapBase>;
        using FPair = std::conditional_t<bConst, const ElementType, ElementType>;
        using FKey = std::conditional_t<bConst, const KeyType, KeyType>;
        using FValue = std::conditional_t<bConst, const ValueType, ValueType>;

    public:
        TBaseIterator(FMap& InMap, int32 StartIndex) : PairIt(InMap.Pairs, StartIndex) {}

        TBaseIterator& operator++()
        {
            ++PairIt;
            return *this;
        }
        explicit operator bool() const { return static_cast<bool>(PairIt); }
        bool operator!() const { return !PairIt; }
        FPair& operator*() const { return *PairIt; }
        FPair* operator->() const { return &*PairIt; }
        // The mutable iterator hands out a mutable key. A change that alters its hash or equality
        // leaves the index stale until Rehash() is called.
        FKey& Key() const { return PairIt->Key; }
        FValue& Value() const { return PairIt->Value; }
        FSetElementId GetId() const { return PairIt.GetId(); }
        friend bool operator==(const TBaseIterator& A, const TBaseIterator& B) { return A.PairIt == B.PairIt; }

    protected:
        FPairIt PairIt;
    };

    // The counterpart of TBaseIterator for the pairs of a single key, built on the set's key
    // iterators.
    template <bool bConst>
    class TBaseKeyIterator
    {
        using FKeyIt = std::conditional_t<bConst, typename FPairSet::TConstKeyIterator, typename FPairSet::TKeyIterator>;
        using FMap = std::conditional_t<bConst, const TMapBase, TMapBase>;
        using FPair = std::conditional_t<bConst, const ElementType, ElementType>;
        using FValue = std::conditional_t<bConst, const ValueType, ValueType>;

    public:
        TBaseKeyIterator(FMap& InMap, KeyInitType InKey) : KeyIt(InMap.Pairs, InKey) {}

        TBaseKeyIterator& operator++()
        {
            ++KeyIt;
            return *this;
        }
        explicit operator bool() const { return static_cast<bool>(KeyIt); }
        bool operator!() const { return !KeyIt; }
        FPair& operator*() const { return *KeyIt; }
        FPair* operator->() const { return &*KeyIt; }
        // Const in both forms, unlike Key() of TBaseIterator, though the pair from operator* is
        // mutable in the mutable form.
        const KeyType& Key() const { return KeyIt->Key; }
        FValue& Value() const { return KeyIt->Value; }
        FSetElementId GetId() const { return KeyIt.GetId(); }

    protected:
        FKeyIt KeyIt;
    };

public:
    class TIterator : public TBaseIterator<false>
    {
    public:
        explicit TIterator(TMapBase& InMap, int32 StartIndex = 0) : TBaseIterator<false>(InMap, StartIndex), Map(InMap) {}
        // Removes the current pair; the next ++ moves on to the following pair.
        void RemoveCurrent() { Map.Pairs.Remove(this->GetId()); }

    private:
        // Needed by RemoveCurrent, which removes through the map's set; the base class keeps only
        // the pair iterator.
        TMapBase& Map;
    };
    class TConstIterator : public TBaseIterator<true>
    {
    public:
        explicit TConstIterator(const TMapBase& InMap, int32 StartIndex = 0) : TBaseIterator<true>(InMap, StartIndex) {}
    };
    // Visits the pairs with one key (several in a TMultiMap).
    class TKeyIterator : public TBaseKeyIterator<false>
    {
    public:
        TKeyIterator(TMapBase& InMap, KeyInitType InKey) : TBaseKeyIterator<false>(InMap, InKey), Map(InMap) {}
        // Removes by slot id and not by key, so where several pairs share the key only the current
        // one goes.
        void RemoveCurrent() { Map.Pairs.Remove(this->GetId()); }

    private:
        TMapBase& Map;
    };
    class TConstKeyIterator : public TBaseKeyIterator<true>
    {
    public:
        TConstKeyIterator(const TMapBase& InMap, KeyInitType InKey) : TBaseKeyIterator<true>(InMap, InKey) {}
    };

    // Size.
    int32 Num() const { return Pairs.Num(); }
    bool IsEmpty() const { return Pairs.IsEmpty(); }
    SIZE_T GetAllocatedSize() const { return Pairs.GetAllocatedSize(); }

    // Storage slots.
    int32 GetMaxIndex() const { return Pairs.GetMaxIndex(); }
    // Removal leaves gaps among the slots, so a loop from 0 to GetMaxIndex() must test each id
    // here before calling Get.
    bool IsValidId(FSetElementId Id) const { return Pairs.IsValidId(Id); }
    ElementType& Get(FSetElementId Id) { return Pairs.Get(Id); }
    const ElementType& Get(FSetElementId Id) const { return Pairs.Get(Id); }
    ElementType& operator[](FSetElementId Id) { return Pairs.Get(Id); }
    const ElementType& operator[](FSetElementId Id) const { return Pairs.Get(Id); }
    void Remove(FSetElementId Id) { Pairs.Remove(Id); }

    // Lookup.
    ValueType* Find(KeyInitType Key)
    {
        // The set returns the whole pair or null. With duplicate keys this reaches one value only;
        // TMultiMap::MultiFind collects them all.
        ElementType* Pair = Pairs.Find(Key);
        return Pair ? &Pair->Value : nullptr;
    }
    // The cast merely shares code: the mutable Find changes nothing, and the result becomes const
    // again here.
    const ValueType* Find(KeyInitType Key) const { return const_cast<TMapBase*>(this)->Find(Key); }
    ValueType& FindChecked(KeyInitType Key)
    {
        // For keys that must be present. Where a key may be missing, Find returns null and FindRef
        // a default instead.
        ValueType* Value = Find(Key);
        checkf(Value != nullptr, "Key not found in map");
        return *Value;
    }
    const ValueType& FindChecked(KeyInitType Key) const { return const_cast<TMapBase*>(this)->FindChecked(Key); }
    // A copy of the value, or a default-constructed one.
    ValueType FindRef(KeyInitType Key) const
    {
        const ValueType* Value = Find(Key);
        // A missing key looks the same as a stored default: for int32 values both give 0. Use Find
        // or Contains to tell them apart.
        return Value ? *Value : ValueType();
    }
    ValueType FindRef(KeyInitType Key, ValueType DefaultValue) const
    {
        const ValueType* Value = Find(Key);
        return Value ? *Value : DefaultValue;
    }
    // The key of the first pair (in storage order) holding Value.
    const KeyType* FindKey(ValueInitType Value) const
    {
        // Values are not indexed, so this walks the pairs one by one and needs == on ValueType. If
        // several pairs hold the value, the lowest slot wins.
        for (const ElementType& Pair : Pairs)
        {
            if (Pair.Value == Value) return &Pair.Key;
        }
        return nullptr;
    }
    FSetElementId FindId(KeyInitType Key) const { return Pairs.FindId(Key); }
    bool Contains(KeyInitType Key) const { return Pairs.Contains(Key); }

    // Removal frees the pairs' slots; returns how many pairs went.
    int32 Remove(KeyInitType Key) { return Pairs.Remove(Key); }

    // Emptying and memory.
    void Empty(int32 ExpectedNumElements = 0) { Pairs.Empty(ExpectedNumElements); }
    void Reset() { Pairs.Reset(); }
    void Reserve(int32 Number) { Pairs.Reserve(Number); }
    void Shrink() { Pairs.Shrink(); }
    // Closing gaps moves pairs to other slots, so an FSetElementId taken earlier must not be used
    // afterwards.
    void Compact() { Pairs.Compact(); }
    void CompactStable() { Pairs.CompactStable(); }
    // Rebuilds the hash index after keys were changed in place (see TSet::Rehash).
    void Rehash() { Pairs.Rehash(); }

    // The distinct keys, in storage order; returns their count.
    template <typename ArrayAllocator>
    int32 GetKeys(TArray<KeyType, ArrayAllocator>& OutKeys) const
    {
        OutKeys.Reset();
        if constexpr (!KeyFuncs::bAllowDuplicateKeys)
        {
            // Keys are unique here, so each pair yields one key and the final size is known in
            // advance.
            OutKeys.Reserve(Num());
            for (const ElementType& Pair : Pairs) OutKeys.Add(Pair.Key);
        }
        else
        {
            // Keys may repeat, so Visited remembers those already written: keys A, B, A in storage
            // give A, B. This branch also needs KeyType to work with TSet's default key functions.
            TSet<KeyType> Visited;
            Visited.Reserve(Num());
            for (const ElementType& Pair : Pairs)
            {
                bool bAlreadyVisited = false;
                Visited.Add(Pair.Key, &bAlreadyVisited);
                if (!bAlreadyVisited) OutKeys.Add(Pair.Key);
            }
        }
        return OutKeys.Num();
    }
    template <typename OtherKeyFuncs, typename OtherAllocator>
    int32 GetKeys(TSet<KeyType, OtherKeyFuncs, OtherAllocator>& OutKeys) const
    {
        OutKeys.Reset();
        OutKeys.Reserve(Num());
        // A set with unique keys drops repeats itself, so for a TMultiMap the returned count can
        // be lower than Num().
        for (const ElementType& Pair : Pairs) OutKeys.Add(Pair.Key);
        return OutKeys.Num();
    }
    // Every pair's key (duplicates of a multimap included), in storage order.
    template <typename ArrayAllocator>
    void GenerateKeyArray(TArray<KeyType, ArrayAllocator>& OutArray) const
    {
        OutArray.Empty(Num());
        for (const ElementType& Pair : Pairs) OutArray.Add(Pair.Key);
    }
    template <typename ArrayAllocator>
    void GenerateValueArray(TArray<ValueType, ArrayAllocator>& OutArray) const
    {
        OutArray.Empty(Num());
        for (const ElementType& Pair : Pairs) OutArray.Add(Pair.Value);
    }
    // The pairs in storage order.
    TArray<ElementType> Array() const { return Pairs.Array(); }

    // Ordering of the storage (closes the free slots).
    template <typename PredicateT>
    void KeySort(const PredicateT& Predicate)
    {
        // The set sorts whole pairs, so the lambda picks out the keys for the predicate. Pairs
        // change slots, which makes earlier ids stale, and the order is not kept up by later adds.
        const TDereferenceWrapper<KeyType, PredicateT> Less(Predicate);
        Pairs.Sort([&Less](const ElementType& A, const ElementType& B) { return Less(A.Key, B.Key); });
    }
    template <typename PredicateT>
    void ValueSort(const PredicateT& Predicate)
    {
        const TDereferenceWrapper<ValueType, PredicateT> Less(Predicate);
        Pairs.Sort([&Less](const ElementType& A, const ElementType& B) { return Less(A.Value, B.Value); });
    }
    template <typename PredicateT>
    void KeyStableSort(const PredicateT& Predicate)
    {
        const TDereferenceWrapper<KeyType, PredicateT> Less(Predicate);
        Pairs.StableSort([&Less](const ElementType& A, const ElementType& B) { return Less(A.Key, B.Key); });
    }
    // Pairs with equal values keep their earlier order, so KeySort followed by ValueStableSort
    // orders by value and, within equal values, by key.
    template <typename PredicateT>
    void ValueStableSort(const PredicateT& Predicate)
    {
        const TDereferenceWrapper<ValueType, PredicateT> Less(Predicate);
        Pairs.StableSort([&Less](const ElementType& A, const ElementType& B) { return Less(A.Value, B.Value); });
    }

    // Iteration in storage order; range-for yields TPair<Key, Value>&.
    TIterator CreateIterator() { return TIterator(*this); }
    TConstIterator CreateConstIterator() const { return TConstIterator(*this); }
    TKeyIterator CreateKeyIterator(KeyInitType Key) { return TKeyIterator(*this, Key); }
    TConstKeyIterator CreateConstKeyIterator(KeyInitType Key) const { return TConstKeyIterator(*this, Key); }
    // Checked in checked builds as a set's ranged for is.
    typename FPairSet::RangedForIteratorType begin() { return Pairs.begin(); }
    typename FPairSet::RangedForIteratorType end() { return Pairs.end(); }
    typename FPairSet::RangedForConstIteratorType begin() const { return Pairs.begin(); }
    typename FPairSet::RangedForConstIteratorType end() const { return Pairs.end(); }

protected:
    TMapBase() = default;
    TMapBase(const TMapBase&) = default;
    TMapBase(TMapBase&&) noexcept = default;
    TMapBase& operator=(const TMapBase&) = default;
    TMapBase& operator=(TMapBase&&) noexcept = default;
    // Protected because it is not virtual: outside code cannot destroy a TMap or TMultiMap through
    // a TMapBase pointer.
    ~TMapBase() = default;

    // Adds a pair, or with unique keys replaces key and value of the present pair in its slot.
    template <typename KeyArg, typename... ValueArgs>
    ValueType& EmplaceImpl(KeyArg&& InKey, ValueArgs&&... InValue)
    {
        static_assert(sizeof...(ValueArgs) <= 1, "A map value is built from at most one argument");
        // A key of another type is converted once and the call repeated, so that hashing and
        // comparison act on the very KeyType that will be stored. The temporary is then passed on
        // as an rvalue and can be moved into the map.
        if constexpr (!std::is_same_v<std::remove_cvref_t<KeyArg>, KeyType>)
        {
            return EmplaceImpl(KeyType(std::forward<KeyArg>(InKey)), std::forward<ValueArgs>(InValue)...);
        }
        else
        {
            // Taken before InKey can be moved from, and used for both the lookup and the
            // insertion.
            const uint32 Hash = KeyFuncs::GetKeyHash(InKey);
            // With duplicate keys allowed, the lookup is compiled out and each call adds a pair,
            // even if an equal one is present.
            if constexpr (!KeyFuncs::bAllowDuplicateKeys)
            {
                const int32 Existing = Pairs.FindIndexByHash(Hash, InKey);
                if (Existing != INDEX_NONE)
                {
                    // The pair stays in its slot, so its id and its place in the iteration order
                    // hold. The index needs no update, since equal keys hash alike.
                    ElementType& Pair = Pairs.Elements.GetUnchecked(Existing).Value;
                    // Keys that compare equal can still differ, for instance in letter case under
                    // a case-insensitive ==, so the stored key is replaced too. The address test
                    // avoids assigning the stored key to itself when the caller passes a reference
                    // to it.
                    if (&Pair.Key != &InKey) Pair.Key = std::forward<KeyArg>(InKey);
                    AssignValue(Pair.Value, std::forward<ValueArgs>(InValue)...);
                    return Pair.Value;
                }
            }
            return AddNewPair(Hash, std::forward<KeyArg>(InKey), std::forward<ValueArgs>(InValue)...);
        }
    }

    // Leaves a present pair untouched, where EmplaceImpl overwrites it; InValue counts only if the
    // key is missing. With A = 1 in the map, FindOrAdd(A, 5) returns 1, while Add(A, 5) stores 5.
    template <typename KeyArg, typename... ValueArgs>
    ValueType& FindOrAddImpl(KeyArg&& InKey, ValueArgs&&... InValue)
    {
        if constexpr (!std::is_same_v<std::remove_cvref_t<KeyArg>, KeyType>)
        {
            return FindOrAddImpl(KeyType(std::forward<KeyArg>(InKey)), std::forward<ValueArgs>(InValue)...);
        }
        else
        {
            const uint32 Hash = KeyFuncs::GetKeyHash(InKey);
            const int32 Existing = Pairs.FindIndexByHash(Hash, InKey);
            // The first Value is the set element's payload, a TPair; the second is the value
            // inside that pair.
            if (Existing != INDEX_NONE) return Pairs.Elements.GetUnchecked(Existing).Value.Value;
            return AddNewPair(Hash, std::forward<KeyArg>(InKey), std::forward<ValueArgs>(InValue)...);
        }
    }

    // Does no lookup: the caller must have made sure that the key is absent or may repeat, and
    // Hash must be the hash of InKey. A wrong hash would file the pair where lookups do not
    // search.
    template <typename KeyArg, typename... ValueArgs>
    ValueType& AddNewPair(uint32 Hash, KeyArg&& InKey, ValueArgs&&... InValue)
    {
        int32 Index;
        if constexpr (sizeof...(ValueArgs) == 0)
        {
            // ValueType() is passed explicitly so that plain types are initialized as well; an
            // int32 value starts at 0.
            Index = Pairs.AddNew(Hash, std::forward<KeyArg>(InKey), ValueType());
        }
        else
        {
            Index = Pairs.AddNew(Hash, std::forward<KeyArg>(InKey), std::forward<ValueArgs>(InValue)...);
        }
        return Pairs.Elements.GetUnchecked(Index).Value.Value;
    }

    // Chosen when only a key was given: the present value is reset, not kept. Use FindOrAdd to
    // keep it.
    static void AssignValue(ValueType& Target) { Target = ValueType(); }
    template <typename ValueArg>
    static void AssignValue(ValueType& Target, ValueArg&& InValue)
    {
        if constexpr (std::is_same_v<std::remove_cvref_t<ValueArg>, ValueType>)
        {
            // The value may be a reference to the target itself, as in Map.Add(Key, Map[Key]);
            // moving an object onto itself could lose its contents.
            if (&Target != &InValue) Target = std::forward<ValueArg>(InValue);
        }
        else
        {
            // Explicit construction also admits types that ValueType accepts only through an
            // explicit constructor.
            Target = ValueType(std::forward<ValueArg>(InValue));
        }
    }

    bool PairsEqual(const TMapBase& Other) const
    {
        if (Num() != Other.Num()) return false;
        // With unique keys and equal counts, finding each of these pairs in the other map is
        // enough, and no pass in the other direction is needed. Slots and gaps play no part.
        for (const ElementType& Pair : Pairs)
        {
            const ValueType* OtherValue = Other.Find(Pair.Key);
            if (!OtherValue || !(*OtherValue == Pair.Value)) return false;
        }
        return true;
    }

    // The map's only state, so the defaulted copy and move operations come down to those of the
    // set.
    FPairSet Pairs;
};

// A map from unique keys to values. Add of a present key replaces its pair in place (same slot).
template <typename KeyType, typename ValueType, typename SetAllocator, typename KeyFuncs>
class TMap : public TMapBase<KeyType, ValueType, SetAllocator, KeyFuncs>
{
    using Super = TMapBase<KeyType, ValueType, SetAllocator, KeyFuncs>;
    static_assert(!KeyFuncs::bAllowDuplicateKeys, "TMap keys are unique; use TMultiMap for duplicate keys");

public:
    using typename Super::ElementType;
    using typename Super::KeyInitType;
    using typename Super::ValueInitType;
    using Super::Remove;

    TMap() = default;
    TMap(const TMap&) = default;
    TMap(TMap&&) noexcept = default;
    TMap& operator=(const TMap&) = default;
    TMap& operator=(TMap&&) noexcept = default;
    TMap(std::initializer_list<ElementType> Init)
    {
        // The list length is an upper bound, as keys may repeat. Pairs go in by list order, so the
        // last one wins: {{A, 1}, {A, 2}} ends as A = 2 with Num() 1.
        this->Reserve(static_cast<int32>(Init.size()));
        for (const ElementType& Pair : Init) Add(Pair.Key, Pair.Value);
    }
    TMap& operator=(std::initializer_list<ElementType> Init)
    {
        // The old pairs go first, so the map ends up with the list's contents and not a merge of
        // both.
        this->Reset();
        for (const ElementType& Pair : Init) Add(Pair.Key, Pair.Value);
        return *this;
    }

    // Sets the value of the key; returns it.
    ValueType& Add(const KeyType& Key, const ValueType& Value) { return this->EmplaceImpl(Key, Value); }
    ValueType& Add(const KeyType& Key, ValueType&& Value) { return this->EmplaceImpl(Key, std::move(Value)); }
    ValueType& Add(KeyType&& Key, const ValueType& Value) { return this->EmplaceImpl(std::move(Key), Value); }
    ValueType& Add(KeyType&& Key, ValueType&& Value) { return this->EmplaceImpl(std::move(Key), std::move(Value)); }
    // Sets the key's value to a default-constructed one.
    ValueType& Add(const KeyType& Key) { return this->EmplaceImpl(Key); }
    ValueType& Add(KeyType&& Key) { return this->EmplaceImpl(std::move(Key)); }
    ValueType& Add(const ElementType& Pair) { return this->EmplaceImpl(Pair.Key, Pair.Value); }
    ValueType& Add(ElementType&& Pair) { return this->EmplaceImpl(std::move(Pair.Key), std::move(Pair.Value)); }
    template <typename KeyArg, typename ValueArg>
    ValueType& Emplace(KeyArg&& Key, ValueArg&& Value) { return this->EmplaceImpl(std::forward<KeyArg>(Key), std::forward<ValueArg>(Value)); }
    template <typename KeyArg>
    ValueType& Emplace(KeyArg&& Key) { return this->EmplaceImpl(std::forward<KeyArg>(Key)); }

    // The key's value, added (default-constructed, or from Value) when missing.
    ValueType& FindOrAdd(const KeyType& Key) { return this->FindOrAddImpl(Key); }
    ValueType& FindOrAdd(KeyType&& Key) { return this->FindOrAddImpl(std::move(Key)); }
    // The argument is evaluated before the call, whether or not the key is present. A default that
    // is costly to build is better made after Find has returned null.
    template <typename ValueArg>
    ValueType& FindOrAdd(const KeyType& Key, ValueArg&& Value) { return this->FindOrAddImpl(Key, std::forward<ValueArg>(Value)); }
    template <typename ValueArg>
    ValueType& FindOrAdd(KeyType&& Key, ValueArg&& Value) { return this->FindOrAddImpl(std::move(Key), std::forward<ValueArg>(Value)); }

    // Copies the value out and removes the pair; false when the key is missing.
    bool RemoveAndCopyValue(KeyInitType Key, ValueType& OutRemovedValue)
    {
        // One lookup yields the id, which then serves for both reading and removing.
        const FSetElementId Id = this->Pairs.FindId(Key);
        if (!Id.IsValidId()) return false;
        // Must come before Remove, which destroys the pair. The value is moved, not copied, and
        // OutRemovedValue stays as it was when the key is missing.
        OutRemovedValue = std::move(this->Pairs.Get(Id).Value);
        this->Pairs.Remove(Id);
        return true;
    }
    // Removes the pair, which must be present, and returns its value.
    ValueType FindAndRemoveChecked(KeyInitType Key)
    {
        const FSetElementId Id = this->Pairs.FindId(Key);
        checkf(Id.IsValidId(), "Key not found in map");
        // The value is moved into a local because its pair is gone by the time the function
        // returns.
        ValueType Result = std::move(this->Pairs.Get(Id).Value);
        this->Pairs.Remove(Id);
        return Result;
    }

    // The value of a key that must be present.
    ValueType& operator[](KeyInitType Key) { return this->FindChecked(Key); }
    // The key overloads declared here would hide the base's overloads for FSetElementId; the using
    // declaration below brings those back.
    const ValueType& operator[](KeyInitType Key) const { return this->FindChecked(Key); }
    using Super::operator[];

    // Adds (or replaces) every pair of the other map.
    template <typename OtherAllocator, typename OtherKeyFuncs>
    void Append(const TMap<KeyType, ValueType, OtherAllocator, OtherKeyFuncs>& OtherMap)
    {
        // Room for the case where no keys coincide: maps of 3 and 4 pairs reserve 7, even if a
        // shared key leaves 6. For shared keys the other map's value wins.
        this->Reserve(this->Num() + OtherMap.Num());
        for (const ElementType& Pair : OtherMap) Add(Pair.Key, Pair.Value);
    }
    void Append(TMap&& OtherMap)
    {
        this->Reserve(this->Num() + OtherMap.Num());
        for (ElementType& Pair : OtherMap) Add(std::move(Pair.Key), std::move(Pair.Value));
        // The loop leaves moved-from keys and values in OtherMap, still filed under their old
        // hashes, so it has to be emptied before it is used again.
        OtherMap.Reset();
    }

    // A new map with the pairs that pass the predicate.
    template <typename PredicateT>
    TMap FilterByPredicate(PredicateT Predicate) const
    {
        TMap Result;
        for (const ElementType& Pair : *this)
        {
            // The predicate sees the whole pair, so it can test key, value or both. Passing pairs
            // are copied and this map stays as it is.
            if (Predicate(Pair)) Result.Add(Pair.Key, Pair.Value);
        }
        return Result;
    }

    // Equal when both hold the same keys with equal values, whatever the order.
    friend bool operator==(const TMap& A, const TMap& B) { return A.PairsEqual(B); }
};

// A map whose keys may repeat. Add always adds a pair.
template <typename KeyType, typename ValueType, typename SetAllocator, typename KeyFuncs>
class TMultiMap : public TMapBase<KeyType, ValueType, SetAllocator, KeyFuncs>
{
    using Super = TMapBase<KeyType, ValueType, SetAllocator, KeyFuncs>;
    static_assert(KeyFuncs::bAllowDuplicateKeys, "TMultiMap needs key functions that allow duplicate keys");

public:
    using typename Super::ElementType;
    using typename Super::KeyInitType;
    using typename Super::ValueInitType;
    using Super::Remove;
    using Super::Num;

    TMultiMap() = default;
    TMultiMap(std::initializer_list<ElementType> Init)
    {
        // Repeated keys are all kept: {{A, 1}, {A, 2}} gives Num() 2, where a TMap would end with
        // 1.
        for (const ElementType& Pair : Init) Add(Pair.Key, Pair.Value);
    }

    ValueType& Add(const KeyType& Key, const ValueType& Value) { return this->EmplaceImpl(Key, Value); }
    ValueType& Add(const KeyType& Key, ValueType&& Value) { return this->EmplaceImpl(Key, std::move(Value)); }
    ValueType& Add(KeyType&& Key, const ValueType& Value) { return this->EmplaceImpl(std::move(Key), Value); }
    ValueType& Add(KeyType&& Key, ValueType&& Value) { return this->EmplaceImpl(std::move(Key), std::move(Value)); }
    ValueType& Add(const KeyType& Key) { return this->EmplaceImpl(Key); }
    template <typename KeyArg, typename ValueArg>
    ValueType& Emplace(KeyArg&& Key, ValueArg&& Value) { return this->EmplaceImpl(std::forward<KeyArg>(Key), std::forward<ValueArg>(Value)); }

    // Adds the pair unless an equal pair is present; returns the value in the map.
    ValueType& AddUnique(const KeyType& Key, const ValueType& Value)
    {
        // Compares Value with each value of this key in turn, so it needs == on ValueType and
        // slows down as pairs gather under one key.
        if (ValueType* Found = FindPair(Key, Value)) return *Found;
        return Add(Key, Value);
    }

    // The values of the key. Lookup order is newest first; bMaintainOrder gives them in the order added.
    template <typename ArrayAllocator>
    void MultiFind(KeyInitType Key, TArray<ValueType, ArrayAllocator>& OutValues, bool bMaintainOrder = false) const
    {
        // Results are appended, so earlier entries of OutValues stay. First marks where the new
        // ones begin, and only those are reversed: with 2 entries before and 3 found, entries 2 to
        // 4 are turned round.
        const int32 First = OutValues.Num();
        for (typename Super::TConstKeyIterator It(*this, Key); It; ++It) OutValues.Add(It.Value());
        if (bMaintainOrder) std::reverse(OutValues.GetData() + First, OutValues.GetData() + OutValues.Num());
    }
    template <typename ArrayAllocator>
    void MultiFindPointer(KeyInitType Key, TArray<ValueType*, ArrayAllocator>& OutValues, bool bMaintainOrder = false)
    {
        const int32 First = OutValues.Num();
        // These point at the values inside the map, so they must not be used once their pairs are
        // removed or moved to other storage.
        for (typename Super::TKeyIterator It(*this, Key); It; ++It) OutValues.Add(&It.Value());
        if (bMaintainOrder) std::reverse(OutValues.GetData() + First, OutValues.GetData() + OutValues.Num());
    }
    ValueType* FindPair(KeyInitType Key, ValueInitType Value)
    {
        for (typename Super::TKeyIterator It(*this, Key); It; ++It)
        {
            // The first match in lookup order is returned, which among equal pairs is the newest.
            if (It.Value() == Value) return &It.Value();
        }
        return nullptr;
    }
    const ValueType* FindPair(KeyInitType Key, ValueInitType Value) const { return const_cast<TMultiMap*>(this)->FindPair(Key, Value); }
    // How many pairs have the key.
    int32 Num(KeyInitType Key) const
    {
        int32 Count = 0;
        // The count is not stored but walked each time, so prefer Contains when only presence
        // matters. The using declaration above keeps the Num() without arguments visible beside
        // this overload.
        for (typename Super::TConstKeyIterator It(*this, Key); It; ++It) ++Count;
        return Count;
    }
    // Removes every pair with the key and value; returns how many.
    int32 Remove(KeyInitType Key, ValueInitType Value)
    {
        int32 NumRemoved = 0;
        for (typename Super::TKeyIterator It(*this, Key); It; ++It)
        {
            if (It.Value() == Value)
            {
                // The loop still advances with ++It after a removal, so it relies on the set's key
                // iterator being able to step on from a pair that is gone.
                It.RemoveCurrent();
                ++NumRemoved;
            }
        }
        return NumRemoved;
    }
    // Removes the first pair found with the key and value; returns how many (0 or 1).
    int32 RemoveSingle(KeyInitType Key, ValueInitType Value)
    {
        for (typename Super::TKeyIterator It(*this, Key); It; ++It)
        {
            if (It.Value() == Value)
            {
                // Returns at once, so the iterator is not advanced after the removal and other
                // equal pairs stay.
                It.RemoveCurrent();
                return 1;
            }
        }
        return 0;
    }

    friend bool operator==(const TMultiMap& A, const TMultiMap& B)
    {
        // Needed for the result, not just for speed: the loop looks only at A's pairs, so an extra
        // pair in B would go unnoticed without it.
        if (A.Num() != B.Num()) return false;
        for (const ElementType& Pair : A)
        {
            // Equal pairs must occur equally often: A=1, A=1, A=2 differs from A=1, A=2, A=2
            // although the totals match. Both counts walk all pairs of the key, so comparing gets
            // slow when many pairs share one.
            if (A.CountPair(Pair.Key, Pair.Value) != B.CountPair(Pair.Key, Pair.Value)) return false;
        }
        return true;
    }

private:
    int32 CountPair(KeyInitType Key, ValueInitType Value) const
    {
        int32 Count = 0;
        for (typename Super::TConstKeyIterator It(*this, Key); It; ++It)
        {
            if (It.Value() == Value) ++Count;
        }
        return Count;
    }
};

// Tells at compile time whether a type is a TMap or TMultiMap, whatever its template arguments. A
// const or reference type does not match the specializations, so strip qualifiers before asking.
template <typename T>
struct TIsTMap : std::false_type {};
template <typename K, typename V, typename A, typename F>
struct TIsTMap<TMap<K, V, A, F>> : std::true_type {};
template <typename K, typename V, typename A, typename F>
struct TIsTMap<TMultiMap<K, V, A, F>> : std::true_type {};
