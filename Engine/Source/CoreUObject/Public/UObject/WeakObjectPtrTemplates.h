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

#endif
