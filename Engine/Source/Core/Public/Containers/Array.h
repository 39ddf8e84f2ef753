#pragma once

#include "CoreTypes.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace TW::Private
{
// std::vector<bool> packs bits and hands out proxies; a TArray<bool> must give real bool addresses.
struct FArrayBool
{
    bool Value;
};
template <typename T>
using TArrayStorageElement = std::conditional_t<std::is_same_v<T, bool>, FArrayBool, T>;
}

// A contiguous array with the engine's interface. Elements live in index order.
template <typename T>
class TArray
{
    using FStorage = TW::Private::TArrayStorageElement<T>;

public:
    using ElementType = T;
    using SizeType = int32;

    TArray() = default;
    TArray(std::initializer_list<T> Init) { Reserve(static_cast<int32>(Init.size())); for (const T& E : Init) Add(E); }
    TArray(const T* Ptr, int32 Count) { Append(Ptr, Count); }

    // Size and access.
    int32 Num() const { return static_cast<int32>(Data.size()); }
    int32 Max() const { return static_cast<int32>(Data.capacity()); }
    bool IsEmpty() const { return Data.empty(); }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
    T* GetData() { return reinterpret_cast<T*>(Data.data()); }
    const T* GetData() const { return reinterpret_cast<const T*>(Data.data()); }
    static constexpr SIZE_T GetTypeSize() { return sizeof(T); }

    T& operator[](int32 Index) { checkf(IsValidIndex(Index), "Array index out of bounds"); return GetData()[Index]; }
    const T& operator[](int32 Index) const { checkf(IsValidIndex(Index), "Array index out of bounds"); return GetData()[Index]; }
    T& Last(int32 IndexFromEnd = 0) { return (*this)[Num() - 1 - IndexFromEnd]; }
    const T& Last(int32 IndexFromEnd = 0) const { return (*this)[Num() - 1 - IndexFromEnd]; }
    T& Top() { return Last(); }
    const T& Top() const { return Last(); }

    // Adding.
    int32 Add(const T& Item) { Data.push_back(Wrap(Item)); return Num() - 1; }
    int32 Add(T&& Item) { Data.push_back(Wrap(std::move(Item))); return Num() - 1; }
    template <typename... ArgsT>
    int32 Emplace(ArgsT&&... Args) { Data.push_back(Wrap(T(std::forward<ArgsT>(Args)...))); return Num() - 1; }
    template <typename... ArgsT>
    T& Emplace_GetRef(ArgsT&&... Args) { Emplace(std::forward<ArgsT>(Args)...); return Last(); }
    T& Add_GetRef(const T& Item) { Add(Item); return Last(); }
    T& Add_GetRef(T&& Item) { Add(std::move(Item)); return Last(); }
    void Push(const T& Item) { Add(Item); }
    void Push(T&& Item) { Add(std::move(Item)); }
    int32 AddUnique(const T& Item) { const int32 Found = Find(Item); return Found != INDEX_NONE ? Found : Add(Item); }
    int32 AddDefaulted(int32 Count = 1) { const int32 First = Num(); Data.resize(Data.size() + Count); return First; }
    T& AddDefaulted_GetRef() { AddDefaulted(1); return Last(); }
    int32 AddZeroed(int32 Count = 1) { return AddDefaulted(Count); }
    int32 AddUninitialized(int32 Count = 1) { return AddDefaulted(Count); }
    void Insert(const T& Item, int32 Index) { check(Index >= 0 && Index <= Num()); Data.insert(Data.begin() + Index, Wrap(Item)); }
    void Insert(T&& Item, int32 Index) { check(Index >= 0 && Index <= Num()); Data.insert(Data.begin() + Index, Wrap(std::move(Item))); }
    void Append(const TArray& Other) { Data.insert(Data.end(), Other.Data.begin(), Other.Data.end()); }
    void Append(TArray&& Other) { for (FStorage& E : Other.Data) Data.push_back(std::move(E)); Other.Data.clear(); }
    void Append(const T* Ptr, int32 Count) { for (int32 I = 0; I < Count; ++I) Add(Ptr[I]); }
    void Append(std::initializer_list<T> Init) { for (const T& E : Init) Add(E); }
    TArray& operator+=(const TArray& Other) { Append(Other); return *this; }

    // Removing.
    void RemoveAt(int32 Index, int32 Count = 1)
    {
        check(Index >= 0 && Count >= 0 && Index + Count <= Num());
        Data.erase(Data.begin() + Index, Data.begin() + Index + Count);
    }
    void RemoveAtSwap(int32 Index, int32 Count = 1)
    {
        check(Index >= 0 && Count >= 0 && Index + Count <= Num());
        for (int32 I = 0; I < Count; ++I)
        {
            const int32 LastIndex = Num() - 1;
            if (Index + I != LastIndex) std::swap(Data[Index + I], Data[LastIndex]);
            Data.pop_back();
        }
    }
    int32 Remove(const T& Item) { return RemoveAll([&Item](const T& E) { return E == Item; }); }
    int32 RemoveSingle(const T& Item)
    {
        const int32 Index = Find(Item);
        if (Index == INDEX_NONE) return 0;
        RemoveAt(Index);
        return 1;
    }
    int32 RemoveSwap(const T& Item)
    {
        int32 Removed = 0;
        for (int32 I = 0; I < Num();)
        {
            if ((*this)[I] == Item) { RemoveAtSwap(I); ++Removed; } else { ++I; }
        }
        return Removed;
    }
    template <typename PredicateT>
    int32 RemoveAll(PredicateT Predicate)
    {
        const int32 Before = Num();
        Data.erase(std::remove_if(Data.begin(), Data.end(),
                                  [&](FStorage& E) { return Predicate(reinterpret_cast<const T&>(E)); }),
                   Data.end());
        return Before - Num();
    }
    T Pop() { T Result = std::move(Last()); Data.pop_back(); return Result; }
    void Empty(int32 Slack = 0) { Data.clear(); if (Slack == 0) Data.shrink_to_fit(); else Data.reserve(Slack); }
    void Reset(int32 NewSize = 0) { Data.clear(); if (NewSize > 0) Data.reserve(NewSize); }
    void SetNum(int32 NewNum) { check(NewNum >= 0); Data.resize(NewNum); }
    void SetNumZeroed(int32 NewNum) { SetNum(NewNum); }
    void SetNumUninitialized(int32 NewNum) { SetNum(NewNum); }
    void Init(const T& Value, int32 Count) { Data.assign(Count, Wrap(Value)); }
    void Reserve(int32 Count) { if (Count > 0) Data.reserve(Count); }
    void Shrink() { Data.shrink_to_fit(); }

    // Searching.
    int32 Find(const T& Item) const
    {
        for (int32 I = 0; I < Num(); ++I) if ((*this)[I] == Item) return I;
        return INDEX_NONE;
    }
    bool Find(const T& Item, int32& OutIndex) const { OutIndex = Find(Item); return OutIndex != INDEX_NONE; }
    int32 FindLast(const T& Item) const
    {
        for (int32 I = Num() - 1; I >= 0; --I) if ((*this)[I] == Item) return I;
        return INDEX_NONE;
    }
    template <typename KeyT>
    int32 IndexOfByKey(const KeyT& Key) const
    {
        for (int32 I = 0; I < Num(); ++I) if ((*this)[I] == Key) return I;
        return INDEX_NONE;
    }
    template <typename PredicateT>
    int32 IndexOfByPredicate(PredicateT Predicate) const
    {
        for (int32 I = 0; I < Num(); ++I) if (Predicate((*this)[I])) return I;
        return INDEX_NONE;
    }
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
        for (const T& E : *this) if (Predicate(E)) Result.Add(E);
        return Result;
    }
    bool Contains(const T& Item) const { return Find(Item) != INDEX_NONE; }
    template <typename PredicateT>
    bool ContainsByPredicate(PredicateT Predicate) const { return IndexOfByPredicate(Predicate) != INDEX_NONE; }

    // Ordering. Sort uses operator< unless given a predicate; StableSort keeps equal elements in order.
    void Sort() { std::sort(begin(), end(), std::less<>()); }
    template <typename PredicateT>
    void Sort(PredicateT Predicate) { std::sort(begin(), end(), Predicate); }
    void StableSort() { std::stable_sort(begin(), end(), std::less<>()); }
    template <typename PredicateT>
    void StableSort(PredicateT Predicate) { std::stable_sort(begin(), end(), Predicate); }
    void Swap(int32 A, int32 B) { std::swap((*this)[A], (*this)[B]); }

    bool operator==(const TArray& Other) const
    {
        if (Num() != Other.Num()) return false;
        for (int32 I = 0; I < Num(); ++I) if (!((*this)[I] == Other[I])) return false;
        return true;
    }

    T* begin() { return GetData(); }
    T* end() { return GetData() + Num(); }
    const T* begin() const { return GetData(); }
    const T* end() const { return GetData() + Num(); }

private:
    template <typename U>
    static FStorage Wrap(U&& Value)
    {
        if constexpr (std::is_same_v<T, bool>) return FStorage{static_cast<bool>(Value)};
        else return FStorage(std::forward<U>(Value));
    }

    std::vector<FStorage> Data;
};

template <typename T>
struct TIsTArray : std::false_type {};
template <typename T>
struct TIsTArray<TArray<T>> : std::true_type {};
