/*
 * Stores pairs in one array held in strictly ascending key order, with SortPredicate as the only
 * judge of order and of whether two keys are the same. Operations that take a key first ask
 * LowerBound for a position, then IsMatch whether the key is already there. Insertion happens at
 * that same position, so no separate sorting step exists, but the pairs behind it have to shift.
 * References, pointers and iterator positions therefore hold only until the next insertion or
 * removal.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainersFwd.h"
#include "Containers/Set.h"
#include "Templates/Less.h"
#include "Templates/Tuple.h"

#include <initializer_list>
#include <type_traits>
#include <utility>

// A map kept as an array of pairs sorted by key: binary-search lookup, iteration in key order, no
// hashing. Suits small maps and maps that are read in order.
template <typename KeyType, typename ValueType, typename ArrayAllocator, typename SortPredicate>
class TSortedMap
{
public:
    using ElementType = TPair<KeyType, ValueType>;
    using KeyInitType = const KeyType&;
    using ValueInitType = const ValueType&;

private:
    using FPairArray = TArray<ElementType, ArrayAllocator>;

    // Shared base of the two iterators; bConst picks const or mutable access to the map, pair and
    // value. It keeps the map and an index rather than a pointer into the pairs, so its position
    // is still usable after the array's storage moves.
    template <bool bConst>
    class TBaseIterator
    {
        using FMap = std::conditional_t<bConst, const TSortedMap, TSortedMap>;
        using FPair = std::conditional_t<bConst, const ElementType, ElementType>;
        using FValue = std::conditional_t<bConst, const ValueType, ValueType>;

    public:
        TBaseIterator(FMap& InMap, int32 StartIndex) : Map(&InMap), Index(StartIndex) {}

        TBaseIterator& operator++()
        {
            ++Index;
            return *this;
        }
        // The end is not stored: the iterator tests false as soon as its index is outside the
        // current pairs, so removals during a loop are taken into account.
        explicit operator bool() const { return Map->Pairs.IsValidIndex(Index); }
        bool operator!() const { return !Map->Pairs.IsValidIndex(Index); }
        FPair& operator*() const { return Map->Pairs[Index]; }
        FPair* operator->() const { return &Map->Pairs[Index]; }
        // Keys are not to be changed in place: the order depends on them.
        const KeyType& Key() const { return Map->Pairs[Index].Key; }
        FValue& Value() const { return Map->Pairs[Index].Value; }
        int32 GetIndex() const { return Index; }

    protected:
        FMap* Map;
        int32 Index;
    };

public:
    class TIterator : public TBaseIterator<false>
    {
    public:
        explicit TIterator(TSortedMap& InMap, int32 StartIndex = 0) : TBaseIterator<false>(InMap, StartIndex) {}
        // Removes the current pair; the next ++ moves on to the pair that followed it.
        void RemoveCurrent()
        {
            this->Map->Pairs.RemoveAt(this->Index);
            // The later pairs have shifted down by one. After removing index 2, the former pair 3
            // sits at 2, so the index goes to 1 and ++ brings it back to 2. Removing the first
            // pair leaves -1, which tests false, so advance before testing or dereferencing again.
            --this->Index;
        }
    };
    class TConstIterator : public TBaseIterator<true>
    {
    public:
        explicit TConstIterator(const TSortedMap& InMap, int32 StartIndex = 0) : TBaseIterator<true>(InMap, StartIndex) {}
    };

    TSortedMap() = default;
    TSortedMap(std::initializer_list<ElementType> Init)
    {
        // The input may be unsorted. With a repeated key the last entry wins: {1, A}, {1, B} gives
        // one pair holding B.
        for (const ElementType& Pair : Init) Add(Pair.Key, Pair.Value);
    }

    int32 Num() const { return Pairs.Num(); }
    bool IsEmpty() const { return Pairs.IsEmpty(); }
    int32 Max() const { return Pairs.Max(); }
    SIZE_T GetAllocatedSize() const { return Pairs.GetAllocatedSize(); }

    // Sets the value of the key (the present pair is replaced in place); returns it.
    ValueType& Add(const KeyType& Key, const ValueType& Value) { return EmplaceImpl(Key, Value); }
    ValueType& Add(const KeyType& Key, ValueType&& Value) { return EmplaceImpl(Key, std::move(Value)); }
    ValueType& Add(KeyType&& Key, const ValueType& Value) { return EmplaceImpl(std::move(Key), Value); }
    ValueType& Add(KeyType&& Key, ValueType&& Value) { return EmplaceImpl(std::move(Key), std::move(Value)); }
    // A key already present has its value overwritten with a default one; FindOrAdd leaves it
    // alone.
    ValueType& Add(const KeyType& Key) { return EmplaceImpl(Key, ValueType()); }
    ValueType& Add(KeyType&& Key) { return EmplaceImpl(std::move(Key), ValueType()); }
    template <typename KeyArg, typename ValueArg>
    ValueType& Emplace(KeyArg&& Key, ValueArg&& Value)
    {
        return EmplaceImpl(KeyType(std::forward<KeyArg>(Key)), ValueType(std::forward<ValueArg>(Value)));
    }
    template <typename KeyArg>
    ValueType& Emplace(KeyArg&& Key) { return EmplaceImpl(KeyType(std::forward<KeyArg>(Key)), ValueType()); }

    ValueType& FindOrAdd(const KeyType& Key)
    {
        // One search serves both outcomes: on a miss, Index is exactly where the key belongs.
        const int32 Index = LowerBound(Key);
        if (IsMatch(Index, Key)) return Pairs[Index].Value;
        Pairs.EmplaceAt(Index, Key, ValueType());
        // Indexes again after the insertion, since EmplaceAt may have moved the storage.
        return Pairs[Index].Value;
    }
    ValueType& FindOrAdd(KeyType&& Key)
    {
        const int32 Index = LowerBound(Key);
        if (IsMatch(Index, Key)) return Pairs[Index].Value;
        Pairs.EmplaceAt(Index, std::move(Key), ValueType());
        return Pairs[Index].Value;
    }
    // Value is used only when the key is missing; for a present key it is neither converted nor
    // moved from.
    template <typename ValueArg>
    ValueType& FindOrAdd(const KeyType& Key, ValueArg&& Value)
    {
        const int32 Index = LowerBound(Key);
        if (IsMatch(Index, Key)) return Pairs[Index].Value;
        Pairs.EmplaceAt(Index, Key, ValueType(std::forward<ValueArg>(Value)));
        return Pairs[Index].Value;
    }

    ValueType* Find(KeyInitType Key)
    {
        const int32 Index = LowerBound(Key);
        return IsMatch(Index, Key) ? &Pairs[Index].Value : nullptr;
    }
    // The cast only reuses the search above, which changes nothing in the map.
    const ValueType* Find(KeyInitType Key) const { return const_cast<TSortedMap*>(this)->Find(Key); }
    ValueType& FindChecked(KeyInitType Key)
    {
        ValueType* Value = Find(Key);
        checkf(Value != nullptr, "Key not found in sorted map");
        return *Value;
    }
    const ValueType& FindChecked(KeyInitType Key) const { return const_cast<TSortedMap*>(this)->FindChecked(Key); }
    ValueType FindRef(KeyInitType Key) const
    {
        const ValueType* Value = Find(Key);
        return Value ? *Value : ValueType();
    }
    ValueType FindRef(KeyInitType Key, ValueType DefaultValue) const
    {
        const ValueType* Value = Find(Key);
        return Value ? *Value : DefaultValue;
    }
    // The key of the first pair (in key order) holding Value.
    const KeyType* FindKey(ValueInitType Value) const
    {
        // The order says nothing about values, so this is a linear scan from the front.
        for (const ElementType& Pair : Pairs)
        {
            if (Pair.Value == Value) return &Pair.Key;
        }
        return nullptr;
    }
    bool Contains(KeyInitType Key) const { return IsMatch(LowerBound(Key), Key); }
    // Never inserts: a missing key fails the check in FindChecked.
    ValueType& operator[](KeyInitType Key) { return FindChecked(Key); }
    const ValueType& operator[](KeyInitType Key) const { return FindChecked(Key); }

    // Returns how many pairs went (0 or 1).
    int32 Remove(KeyInitType Key)
    {
        const int32 Index = LowerBound(Key);
        if (!IsMatch(Index, Key)) return 0;
        Pairs.RemoveAt(Index);
        return 1;
    }
    bool RemoveAndCopyValue(KeyInitType Key, ValueType& OutRemovedValue)
    {
        const int32 Index = LowerBound(Key);
        // On a miss OutRemovedValue keeps what it held.
        if (!IsMatch(Index, Key)) return false;
        OutRemovedValue = std::move(Pairs[Index].Value);
        Pairs.RemoveAt(Index);
        return true;
    }
    ValueType FindAndRemoveChecked(KeyInitType Key)
    {
        const int32 Index = LowerBound(Key);
        checkf(IsMatch(Index, Key), "Key not found in sorted map");
        // The value has to be moved out before RemoveAt destroys its pair.
        ValueType Result = std::move(Pairs[Index].Value);
        Pairs.RemoveAt(Index);
        return Result;
    }

    void Empty(int32 ExpectedNumElements = 0) { Pairs.Empty(ExpectedNumElements); }
    void Reset() { Pairs.Reset(); }
    void Reserve(int32 Number) { Pairs.Reserve(Number); }
    void Shrink() { Pairs.Shrink(); }

    template <typename OtherAllocator>
    void Append(const TSortedMap<KeyType, ValueType, OtherAllocator, SortPredicate>& Other)
    {
        // For keys in both maps the value from Other wins. Each pair is searched for separately.
        for (const ElementType& Pair : Other) Add(Pair.Key, Pair.Value);
    }

    // Keys and values in key order.
    template <typename OutAllocator>
    int32 GetKeys(TArray<KeyType, OutAllocator>& OutKeys) const
    {
        OutKeys.Reset();
        OutKeys.Reserve(Num());
        for (const ElementType& Pair : Pairs) OutKeys.Add(Pair.Key);
        return OutKeys.Num();
    }
    template <typename OtherKeyFuncs, typename OtherAllocator>
    int32 GetKeys(TSet<KeyType, OtherKeyFuncs, OtherAllocator>& OutKeys) const
    {
        OutKeys.Reset();
        for (const ElementType& Pair : Pairs) OutKeys.Add(Pair.Key);
        // Counts what the set holds, which is less than Num() if its key functions treat as equal
        // some keys that SortPredicate tells apart.
        return OutKeys.Num();
    }
    template <typename OutAllocator>
    void GenerateKeyArray(TArray<KeyType, OutAllocator>& OutArray) const
    {
        OutArray.Empty(Num());
        for (const ElementType& Pair : Pairs) OutArray.Add(Pair.Key);
    }
    template <typename OutAllocator>
    void GenerateValueArray(TArray<ValueType, OutAllocator>& OutArray) const
    {
        OutArray.Empty(Num());
        for (const ElementType& Pair : Pairs) OutArray.Add(Pair.Value);
    }

    TIterator CreateIterator() { return TIterator(*this); }
    TConstIterator CreateConstIterator() const { return TConstIterator(*this); }
    // Plain pointers into the array, giving mutable pairs. Keys must not be changed through them,
    // as nothing sorts the array again.
    ElementType* begin() { return Pairs.begin(); }
    ElementType* end() { return Pairs.end(); }
    const ElementType* begin() const { return Pairs.begin(); }
    const ElementType* end() const { return Pairs.end(); }

    friend bool operator==(const TSortedMap& A, const TSortedMap& B)
    {
        if (A.Num() != B.Num()) return false;
        for (int32 I = 0; I < A.Num(); ++I)
        {
            if (!A.IsMatch(I, B.Pairs[I].Key) || !(A.Pairs[I].Value == B.Pairs[I].Value)) return false;
        }
        return true;
    }

private:
    // The first index whose key is not ordered before Key.
    int32 LowerBound(KeyInitType Key) const
    {
        // The answer always lies in [First, First + Count]. With keys 10, 20, 30, 40 and Key 30,
        // Step 2 finds 30, not before Key, so Count becomes 2; Step 1 finds 20, so First becomes 2
        // and Count 0, returning 2. Key 50 returns 4, one past the end, and an empty map returns 0
        // without reading Data.
        int32 First = 0;
        int32 Count = Pairs.Num();
        const ElementType* Data = Pairs.GetData();
        while (Count > 0)
        {
            const int32 Step = Count / 2;
            if (SortPredicate()(Data[First + Step].Key, Key))
            {
                First += Step + 1;
                Count -= Step + 1;
            }
            else
            {
                Count = Step;
            }
        }
        return First;
    }
    // Expects Index to come from LowerBound(Key). That already rules out the stored key being
    // ordered before Key, so one comparison the other way settles the match. The bounds test comes
    // first because LowerBound may return Num().
    bool IsMatch(int32 Index, KeyInitType Key) const
    {
        return Index < Pairs.Num() && !SortPredicate()(Key, Pairs.GetData()[Index].Key);
    }

    template <typename KeyArg, typename ValueArg>
    ValueType& EmplaceImpl(KeyArg&& Key, ValueArg&& Value)
    {
        const int32 Index = LowerBound(Key);
        if (IsMatch(Index, Key))
        {
            ElementType& Pair = Pairs[Index];
            // The key is replaced too, which shows when the predicate ignores a difference: under
            // a case-insensitive order, adding "abc" over "ABC" stores "abc". The address tests
            // avoid assigning an object to itself when the caller passes in the stored pair's own
            // key or value.
            if (&Pair.Key != &Key) Pair.Key = std::forward<KeyArg>(Key);
            if (&Pair.Value != &Value) Pair.Value = std::forward<ValueArg>(Value);
            return Pair.Value;
        }
        // Key is forwarded only here or in the branch above, after both searches have read it,
        // since forwarding may empty it.
        Pairs.EmplaceAt(Index, std::forward<KeyArg>(Key), std::forward<ValueArg>(Value));
        return Pairs[Index].Value;
    }

    // Must stay sorted with no two equivalent keys; LowerBound gives wrong positions otherwise.
    FPairArray Pairs;
};
