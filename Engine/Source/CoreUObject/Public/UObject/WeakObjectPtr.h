#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_WEAKOBJECTPTR_H
#define TW_COREUOBJECT_WEAKOBJECTPTR_H

#include "Delegates/DelegateLiveness.h"

// A reference that does not keep its object alive: the object's index and serial number in the
// global object array. Answers null once the object is destroyed or marked as garbage. Resolving
// reads the array atomically, so worker threads may call Get and IsValid.
struct FWeakObjectPtr
{
    FWeakObjectPtr() = default;
    FWeakObjectPtr(std::nullptr_t) {}
    FWeakObjectPtr(const UObject* Object) { *this = Object; }

    FWeakObjectPtr& operator=(const UObject* Object);
    FWeakObjectPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // Null when the object is gone, unreachable, or (unless bEvenIfGarbage) marked as garbage.
    UObject* Get(bool bEvenIfGarbage = false) const;
    UObject* GetEvenIfUnreachable() const;
    bool IsValid(bool bEvenIfGarbage = false, bool bThreadsafeTest = false) const;
    // True when it once pointed at an object that is now gone.
    bool IsStale(bool bIncludingGarbage = true, bool bThreadsafeTest = false) const;
    bool IsExplicitlyNull() const { return ObjectIndex == INDEX_NONE; }
    void Reset()
    {
        ObjectIndex = INDEX_NONE;
        ObjectSerialNumber = 0;
    }
    bool HasSameIndexAndSerialNumber(const FWeakObjectPtr& Other) const
    {
        return ObjectIndex == Other.ObjectIndex && ObjectSerialNumber == Other.ObjectSerialNumber;
    }
    int32 GetObjectIndex() const { return ObjectIndex; }
    int32 GetObjectSerialNumber() const { return ObjectSerialNumber; }

    // Two stale pointers compare equal, as two nulls do.
    friend bool operator==(const FWeakObjectPtr& A, const FWeakObjectPtr& B)
    {
        return A.HasSameIndexAndSerialNumber(B) || (!A.IsValid(true) && !B.IsValid(true));
    }
    friend uint32 GetTypeHash(const FWeakObjectPtr& P)
    {
        return static_cast<uint32>(P.ObjectIndex) ^ static_cast<uint32>(P.ObjectSerialNumber);
    }

private:
    UObject* Internal_Get(bool bEvenIfGarbage) const;

    int32 ObjectIndex = INDEX_NONE;
    int32 ObjectSerialNumber = 0;
};

// Liveness of UObject bindings of native delegates: alive while a weak pointer to it resolves.
FDelegateLiveness MakeDelegateLiveness(const UObjectBase* Object);

#endif
