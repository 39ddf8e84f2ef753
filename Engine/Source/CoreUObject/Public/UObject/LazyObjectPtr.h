#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_LAZYOBJECTPTR_H
#define TW_COREUOBJECT_LAZYOBJECTPTR_H

#include "UObject/WeakObjectPtrTemplates.h"

// The identity of an object that lazy pointers find it by. Objects receive one on first request
// (GetOrCreateIDForObject); the registry forgets an object when it is destroyed.
struct FUniqueObjectGuid
{
    FUniqueObjectGuid() = default;
    FUniqueObjectGuid(uint32 InA, uint32 InB, uint32 InC, uint32 InD) : A(InA), B(InB), C(InC), D(InD) {}

    bool IsValid() const { return (A | B | C | D) != 0; }
    void Invalidate() { A = B = C = D = 0; }
    // 32 upper-case hexadecimal digits.
    FString ToString() const;
    static bool Parse(const FString& Text, FUniqueObjectGuid& Out);
    // The live object registered under this id, or null.
    UObject* ResolveObject() const;
    static FUniqueObjectGuid GetOrCreateIDForObject(const UObject* Object);
    static FUniqueObjectGuid FindIDForObject(const UObject* Object);
    // Registers Object under this id (a load restoring a saved id).
    void AssignToObject(const UObject* Object) const;

    friend bool operator==(const FUniqueObjectGuid& X, const FUniqueObjectGuid& Y)
    {
        return X.A == Y.A && X.B == Y.B && X.C == Y.C && X.D == Y.D;
    }
    friend uint32 GetTypeHash(const FUniqueObjectGuid& G) { return HashCombine(HashCombine(G.A, G.B), HashCombine(G.C, G.D)); }

    uint32 A = 0;
    uint32 B = 0;
    uint32 C = 0;
    uint32 D = 0;
};

// A weak pointer plus the object's unique id, so that the reference survives the object being
// destroyed and made again under the same id.
struct FLazyObjectPtr
{
    FLazyObjectPtr() = default;
    FLazyObjectPtr(std::nullptr_t) {}
    FLazyObjectPtr(const UObject* Object) { *this = Object; }

    FLazyObjectPtr& operator=(const UObject* Object)
    {
        Id = Object ? FUniqueObjectGuid::GetOrCreateIDForObject(Object) : FUniqueObjectGuid();
        Weak = Object;
        return *this;
    }
    FLazyObjectPtr& operator=(const FUniqueObjectGuid& InId)
    {
        Id = InId;
        Weak.Reset();
        return *this;
    }

    UObject* Get() const;
    bool IsValid() const { return Get() != nullptr; }
    bool IsNull() const { return !Id.IsValid(); }
    bool IsPending() const { return Id.IsValid() && Get() == nullptr; }
    bool IsStale() const { return Weak.IsStale(); }
    void Reset()
    {
        Id.Invalidate();
        Weak.Reset();
    }
    const FUniqueObjectGuid& GetUniqueID() const { return Id; }

    friend bool operator==(const FLazyObjectPtr& X, const FLazyObjectPtr& Y) { return X.Id == Y.Id; }
    friend uint32 GetTypeHash(const FLazyObjectPtr& P) { return GetTypeHash(P.Id); }

private:
    FUniqueObjectGuid Id;
    mutable FWeakObjectPtr Weak;
};

template <typename T>
class TLazyObjectPtr
{
public:
    using ElementType = T;

    TLazyObjectPtr() = default;
    TLazyObjectPtr(std::nullptr_t) {}
    template <typename U>
    TLazyObjectPtr(const U* Object) : Ptr(static_cast<const UObject*>(static_cast<const T*>(Object)))
    {
    }
    template <typename U>
    TLazyObjectPtr& operator=(const U* Object)
    {
        Ptr = static_cast<const UObject*>(static_cast<const T*>(Object));
        return *this;
    }
    TLazyObjectPtr& operator=(std::nullptr_t)
    {
        Ptr.Reset();
        return *this;
    }
    TLazyObjectPtr& operator=(const FUniqueObjectGuid& Id)
    {
        Ptr = Id;
        return *this;
    }

    T* Get() const { return static_cast<T*>(Ptr.Get()); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsValid() const { return Ptr.IsValid(); }
    bool IsNull() const { return Ptr.IsNull(); }
    bool IsPending() const { return Ptr.IsPending(); }
    void Reset() { Ptr.Reset(); }
    const FUniqueObjectGuid& GetUniqueID() const { return Ptr.GetUniqueID(); }

    friend bool operator==(const TLazyObjectPtr& X, const TLazyObjectPtr& Y) { return X.Ptr == Y.Ptr; }
    friend uint32 GetTypeHash(const TLazyObjectPtr& P) { return GetTypeHash(P.Ptr); }

private:
    FLazyObjectPtr Ptr;
};

#endif
