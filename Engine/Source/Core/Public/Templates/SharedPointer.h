/*
 * Names the standard smart pointers in the engine's style and adds TSharedRef, which checks for
 * null once, on construction from a pointer, so that its users can dereference without a test.
 * MakeShared returns such a ref, which converts to a TSharedPtr where one is needed; ToSharedRef
 * goes the other way.
 */
#pragma once

#include "CoreTypes.h"

#include <memory>
#include <utility>

// The engine's reference-counted pointers, on the standard library's (thread-safe counts).
template <typename T>
using TSharedPtr = std::shared_ptr<T>;
template <typename T>
using TWeakPtr = std::weak_ptr<T>;
template <typename T>
using TUniquePtr = std::unique_ptr<T>;
template <typename T>
using TSharedFromThis = std::enable_shared_from_this<T>;

// A shared pointer that always points at an object.
template <typename T>
class TSharedRef
{
public:
    // Implicit, so passing a TSharedPtr where a ref is expected compiles, and a null one stops at
    // the check.
    TSharedRef(std::shared_ptr<T> InPtr) : Ptr(std::move(InPtr)) { check(Ptr); }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    TSharedRef(const TSharedRef<U>& Other) : Ptr(Other.ToSharedPtr()) {}

    T& Get() const { return *Ptr; }
    T* operator->() const { return Ptr.get(); }
    T& operator*() const { return *Ptr; }
    const std::shared_ptr<T>& ToSharedPtr() const { return Ptr; }
    operator std::shared_ptr<T>() const { return Ptr; }
    template <typename U>
        requires std::is_convertible_v<T*, U*>
    operator std::shared_ptr<U>() const { return Ptr; }
    // Compares addresses, not the objects.
    friend bool operator==(const TSharedRef& A, const TSharedRef& B) { return A.Ptr == B.Ptr; }

private:
    std::shared_ptr<T> Ptr;
};

template <typename T, typename... ArgsT>
TSharedRef<T> MakeShared(ArgsT&&... Args)
{
    return TSharedRef<T>(std::make_shared<T>(std::forward<ArgsT>(Args)...));
}

template <typename T, typename... ArgsT>
TUniquePtr<T> MakeUnique(ArgsT&&... Args)
{
    return std::make_unique<T>(std::forward<ArgsT>(Args)...);
}

template <typename T>
TSharedRef<T> ToSharedRef(const TSharedPtr<T>& Ptr)
{
    return TSharedRef<T>(Ptr);
}

// Makes no runtime test: the object must really be a To. The result shares the count, and null
// stays null.
template <typename To, typename From>
TSharedPtr<To> StaticCastSharedPtr(const TSharedPtr<From>& Ptr)
{
    return std::static_pointer_cast<To>(Ptr);
}
