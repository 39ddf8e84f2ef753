#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_SUBCLASSOF_H
#define TW_COREUOBJECT_SUBCLASSOF_H

#include "UObject/Class.h"

// A class that is T or derives from it (reflected as a class property with T as meta class).
template <typename T>
class TSubclassOf
{
public:
    using ElementType = T;

    TSubclassOf() = default;
    TSubclassOf(std::nullptr_t) {}
    TSubclassOf(UClass* InClass) : Class(InClass) {}
    template <typename U>
        requires std::is_base_of_v<T, U>
    TSubclassOf(const TSubclassOf<U>& Other) : Class(Other.Get())
    {
    }

    TSubclassOf& operator=(UClass* InClass)
    {
        Class = InClass;
        return *this;
    }

    // Null when the held class does not derive from T.
    UClass* Get() const { return Class && Class->IsChildOf(T::StaticClass()) ? Class : nullptr; }
    operator UClass*() const { return Get(); }
    UClass* operator->() const { return Get(); }
    UClass& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    T* GetDefaultObject() const
    {
        UClass* C = Get();
        return C ? static_cast<T*>(C->GetDefaultObject()) : nullptr;
    }

    friend bool operator==(const TSubclassOf& A, const TSubclassOf& B) { return A.Class == B.Class; }
    friend bool operator==(const TSubclassOf& A, const UClass* B) { return A.Class == B; }
    friend uint32 GetTypeHash(const TSubclassOf& S) { return GetTypeHash(static_cast<const void*>(S.Class)); }

private:
    UClass* Class = nullptr;
};

#endif
