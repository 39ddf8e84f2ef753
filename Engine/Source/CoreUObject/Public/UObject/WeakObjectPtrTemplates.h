#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_WEAKOBJECTPTRTEMPLATES_H
#define TW_COREUOBJECT_WEAKOBJECTPTRTEMPLATES_H

#include "UObject/WeakObjectPtr.h"
#include "UObject/ObjectPtr.h"

template <typename T>
class TWeakObjectPtr
{
public:
    using ElementType = T;

    TWeakObjectPtr() = default;
    TWeakObjectPtr(std::nullptr_t) {}
    template <typename U>
    TWeakObjectPtr(U* Object) : Weak(static_cast<const UObject*>(static_cast<const T*>(Object)))
    {
    }
    template <typename U>
    TWeakObjectPtr(const TObjectPtr<U>& Object) : TWeakObjectPtr(Object.Get())
    {
    }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : Weak(Other.GetWeakPtr())
    {
    }

    template <typename U>
    TWeakObjectPtr& operator=(U* Object)
    {
        Weak = static_cast<const UObject*>(static_cast<const T*>(Object));
        return *this;
    }
    TWeakObjectPtr& operator=(std::nullptr_t)
    {
        Weak.Reset();
        return *this;
    }

    T* Get(bool bEvenIfGarbage = false) const { return static_cast<T*>(Weak.Get(bEvenIfGarbage)); }
    T* GetEvenIfUnreachable() const { return static_cast<T*>(Weak.GetEvenIfUnreachable()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Weak.IsValid(); }
    bool IsValid(bool bEvenIfGarbage = false, bool bThreadsafeTest = false) const { return Weak.IsValid(bEvenIfGarbage, bThreadsafeTest); }
    bool IsStale(bool bIncludingGarbage = true, bool bThreadsafeTest = false) const { return Weak.IsStale(bIncludingGarbage, bThreadsafeTest); }
    bool IsExplicitlyNull() const { return Weak.IsExplicitlyNull(); }
    void Reset() { Weak.Reset(); }
    const FWeakObjectPtr& GetWeakPtr() const { return Weak; }
    bool HasSameIndexAndSerialNumber(const TWeakObjectPtr& Other) const { return Weak.HasSameIndexAndSerialNumber(Other.Weak); }

    friend bool operator==(const TWeakObjectPtr& A, const TWeakObjectPtr& B) { return A.Weak == B.Weak; }
    template <typename U>
    friend bool operator==(const TWeakObjectPtr& A, const U* B) { return A.Get() == B; }
    friend bool operator==(const TWeakObjectPtr& A, std::nullptr_t) { return !A.IsValid(); }
    friend uint32 GetTypeHash(const TWeakObjectPtr& P) { return GetTypeHash(P.Weak); }

private:
    FWeakObjectPtr Weak;
};

template <typename T>
TWeakObjectPtr<T> MakeWeakObjectPtr(T* Object)
{
    return TWeakObjectPtr<T>(Object);
}

// A weak pointer that keeps the object it last found, for the game thread's frames. While the object
// array's count of freed objects has not moved since then, the object's slot still holds it under the
// same serial number, so only a garbage or unreachable mark (which the object keeps on its own first
// line) can empty the pointer: Get answers from the object without reading its slot again. It answers
// as the weak pointer's Get() would; every assignment forgets the kept object.
template <typename T>
class TKeptWeakObjectPtr
{
public:
    TKeptWeakObjectPtr() = default;
    template <typename U>
    TKeptWeakObjectPtr& operator=(U* Object)
    {
        Weak = Object;
        Kept = nullptr;
        return *this;
    }
    TKeptWeakObjectPtr& operator=(std::nullptr_t)
    {
        Weak = nullptr;
        Kept = nullptr;
        return *this;
    }
    // Null when the object is gone, unreachable or marked as garbage. Game thread only (it keeps its answer).
    T* Get() const
    {
        const uint64 Freed = GUObjectArray.GetFreedObjectCount();
        if (Kept && KeptFreed == Freed) return ::IsValid(Kept) ? Kept : nullptr;
        Kept = Weak.Get();
        KeptFreed = Freed;
        return Kept;
    }
    bool IsValid() const { return Get() != nullptr; }
    const TWeakObjectPtr<T>& GetWeakObjectPtr() const { return Weak; }

private:
    TWeakObjectPtr<T> Weak;
    mutable T* Kept = nullptr;
    mutable uint64 KeptFreed = 0;
};

#endif
