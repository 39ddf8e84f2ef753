/*
 * Wraps a single raw pointer that converts implicitly from and to T*, so it can stand wherever a
 * T* is expected. Comparison, hashing and ToRawPtr work on the held address alone and never read
 * the object.
 */
#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_OBJECTPTR_H
#define TW_COREUOBJECT_OBJECTPTR_H

#include <cstddef>
#include <type_traits>

// A reference to an object held in a reflected property: a plain pointer with the engine's
// interface. The collector traces it like a raw pointer and clears it when its object is destroyed.
template <typename T>
class TObjectPtr
{
public:
    using ElementType = T;

    TObjectPtr() = default;
    TObjectPtr(std::nullptr_t) {}
    TObjectPtr(T* InPtr) : Ptr(InPtr) {}
    // Accepts a derived-to-base conversion but not the reverse. It reads through Get() because
    // TObjectPtr<U> is a separate class whose Ptr is private here.
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    TObjectPtr(const TObjectPtr<U>& Other) : Ptr(Other.Get())
    {
    }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    TObjectPtr(U* InPtr) : Ptr(InPtr)
    {
    }

    TObjectPtr& operator=(T* InPtr)
    {
        Ptr = InPtr;
        return *this;
    }
    TObjectPtr& operator=(std::nullptr_t)
    {
        Ptr = nullptr;
        return *this;
    }

    T* Get() const { return Ptr; }
    operator T*() const { return Ptr; }
    T* operator->() const { return Ptr; }
    // Does no null check, so test the pointer first.
    T& operator*() const { return *Ptr; }
    explicit operator bool() const { return Ptr != nullptr; }

    template <typename U>
    friend bool operator==(const TObjectPtr& A, const TObjectPtr<U>& B)
    {
        return A.Get() == B.Get();
    }
    template <typename U>
    friend bool operator==(const TObjectPtr& A, U* B)
    {
        return A.Ptr == B;
    }
    friend bool operator==(const TObjectPtr& A, std::nullptr_t) { return A.Ptr == nullptr; }
    // Depends only on the address, so two equal pointers of one type hash alike and changes to the
    // object leave the hash unchanged.
    friend uint32 GetTypeHash(const TObjectPtr& P) { return GetTypeHash(static_cast<const void*>(P.Ptr)); }

private:
    T* Ptr = nullptr;
};

template <typename T>
T* ToRawPtr(const TObjectPtr<T>& P)
{
    return P.Get();
}
// Lets generic code call ToRawPtr on either pointer form.
template <typename T>
T* ToRawPtr(T* P)
{
    return P;
}

template <typename T>
struct TIsTObjectPtr : std::false_type
{
};
// Matches the exact type only: a const or reference-qualified TObjectPtr gives false, so decay the
// type first.
template <typename T>
struct TIsTObjectPtr<TObjectPtr<T>> : std::true_type
{
};

#endif
