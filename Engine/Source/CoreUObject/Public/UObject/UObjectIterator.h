/*
 * Loops over the objects in the global object array, narrowed by class and flags. FObjectIterator
 * keeps an index and the current object, and moves to its first match while being constructed.
 * TObjectIterator wraps it for a type T and can step over objects of derived classes. TObjectRange
 * adapts that to range-based for, whose end is simply the iterator testing false.
 */
#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_UOBJECTITERATOR_H
#define TW_COREUOBJECT_UOBJECTITERATOR_H

#include "UObject/Class.h"

enum class EObjectIteratorThreadSafetyOptions : uint8
{
    None,
    ThreadSafe
};

// Walks the global object array in index order. Skips objects marked as garbage (and unreachable
// ones) unless the exclusion flags say otherwise.
class FObjectIterator
{
public:
    // Unreachable is added to whatever internal flags are passed, so even None as the exclusion
    // still skips unreachable objects.
    explicit FObjectIterator(UClass* InClass = UObject::StaticClass(), bool bOnlyGCedObjects = false,
                             EObjectFlags AdditionalExclusionFlags = RF_NoFlags,
                             EInternalObjectFlags InInternalExclusionFlags = EInternalObjectFlags::Garbage)
        : Class(InClass), ExclusionFlags(AdditionalExclusionFlags),
          InternalExclusionFlags(InInternalExclusionFlags | EInternalObjectFlags::Unreachable)
    {
        Advance();
    }

    explicit operator bool() const { return Current != nullptr; }
    bool operator!() const { return Current == nullptr; }
    FObjectIterator& operator++()
    {
        Advance();
        return *this;
    }
    UObject* operator*() const { return Current; }
    UObject* operator->() const { return Current; }

private:
    void Advance();

    UClass* Class;
    EObjectFlags ExclusionFlags;
    EInternalObjectFlags InternalExclusionFlags;
    // One before the first slot, index 0.
    int32 Index = -1;
    UObject* Current = nullptr;
};

template <typename T>
class TObjectIterator
{
public:
    explicit TObjectIterator(EObjectFlags AdditionalExclusionFlags = RF_ClassDefaultObject, bool bIncludeDerivedClasses = true,
                             EInternalObjectFlags InInternalExclusionFlags = EInternalObjectFlags::Garbage)
        : It(T::StaticClass(), false, AdditionalExclusionFlags, InInternalExclusionFlags), bDerived(bIncludeDerivedClasses)
    {
        // The first object found may already be of a derived class, so the filter has to run here
        // as well as after each step.
        SkipExact();
    }

    explicit operator bool() const { return static_cast<bool>(It); }
    bool operator!() const { return !It; }
    TObjectIterator& operator++()
    {
        ++It;
        SkipExact();
        return *this;
    }
    T* operator*() const { return static_cast<T*>(*It); }
    T* operator->() const { return static_cast<T*>(*It); }

private:
    void SkipExact()
    {
        if (bDerived) return;
        while (It && (*It)->GetClass() != T::StaticClass()) ++It;
    }
    FObjectIterator It;
    bool bDerived;
};

// for (UMyThing* Thing : TObjectRange<UMyThing>()) ...
template <typename T>
class TObjectRange
{
public:
    explicit TObjectRange(EObjectFlags AdditionalExclusionFlags = RF_ClassDefaultObject, bool bIncludeDerivedClasses = true,
                          EInternalObjectFlags InInternalExclusionFlags = EInternalObjectFlags::Garbage)
        : It(AdditionalExclusionFlags, bIncludeDerivedClasses, InInternalExclusionFlags)
    {
    }
    // An empty end marker: FIter's comparison ignores it and asks only whether an object is left.
    struct FEnd
    {
    };
    struct FIter
    {
        TObjectIterator<T> It;
        T* operator*() const { return *It; }
        FIter& operator++()
        {
            ++It;
            return *this;
        }
        bool operator!=(FEnd) const { return static_cast<bool>(It); }
    };
    // Hands out a copy of the stored iterator, so the range itself stays at its start and can be
    // looped again.
    FIter begin() const { return FIter{It}; }
    FEnd end() const { return FEnd{}; }

private:
    TObjectIterator<T> It;
};

#endif
