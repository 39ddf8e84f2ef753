/*
 * Refers to an object by path, so holding the reference does not keep the object in memory, and
 * remembers the object weakly once known. The untyped struct owns the path and the cached weak
 * pointer; the two templates wrap it and add type checks for objects and for classes. Identity
 * rests on the path alone, while the checks against T run when the object or class is read. Get
 * only looks at what is in memory, whereas LoadSynchronous may load.
 */
#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_SOFTOBJECTPTR_H
#define TW_COREUOBJECT_SOFTOBJECTPTR_H

#include "UObject/SoftObjectPath.h"
#include "UObject/WeakObjectPtrTemplates.h"

// A soft path plus a cached weak pointer to the object once it has been found.
struct FSoftObjectPtr
{
    FSoftObjectPtr() = default;
    FSoftObjectPtr(std::nullptr_t) {}
    FSoftObjectPtr(const FSoftObjectPath& Path) : ObjectPath(Path) {}
    FSoftObjectPtr(const UObject* Object) { *this = Object; }

    FSoftObjectPtr& operator=(const UObject* Object)
    {
        ObjectPath = FSoftObjectPath(Object);
        WeakPtr = Object;
        return *this;
    }
    FSoftObjectPtr& operator=(const FSoftObjectPath& Path)
    {
        ObjectPath = Path;
        // The cached object belonged to the old path; left in place, it could stand in for the
        // object the new path names.
        WeakPtr.Reset();
        return *this;
    }

    UObject* Get() const;
    UObject* LoadSynchronous() const;
    bool IsValid() const { return Get() != nullptr; }
    bool IsNull() const { return ObjectPath.IsNull(); }
    // A path that names an object which is not in memory.
    bool IsPending() const { return !IsNull() && Get() == nullptr; }
    // Asks the cached weak pointer alone; the path plays no part.
    bool IsStale() const { return WeakPtr.IsStale(); }
    void Reset()
    {
        ObjectPath.Reset();
        WeakPtr.Reset();
    }
    const FSoftObjectPath& ToSoftObjectPath() const { return ObjectPath; }
    const FSoftObjectPath& GetUniqueID() const { return ObjectPath; }
    FString ToString() const { return ObjectPath.ToString(); }
    FString GetAssetName() const { return ObjectPath.GetAssetName(); }
    FString GetLongPackageName() const { return ObjectPath.GetLongPackageName(); }

    friend bool operator==(const FSoftObjectPtr& A, const FSoftObjectPtr& B) { return A.ObjectPath == B.ObjectPath; }
    // Hashing the path, as equality does, keeps a key stable while its object is loaded, found or
    // destroyed.
    friend uint32 GetTypeHash(const FSoftObjectPtr& P) { return GetTypeHash(P.ObjectPath); }

private:
    FSoftObjectPath ObjectPath;
    // Mutable so that const lookups can fill the cache; it is no part of the value that is
    // compared.
    mutable FWeakObjectPtr WeakPtr;
};

template <typename T>
class TSoftObjectPtr
{
public:
    using ElementType = T;

    TSoftObjectPtr() = default;
    TSoftObjectPtr(std::nullptr_t) {}
    TSoftObjectPtr(const FSoftObjectPath& Path) : Ptr(Path) {}
    // Going through const T* makes a pointer to an unrelated type fail to compile, and lets the
    // compiler adjust the address on the way to UObject.
    template <typename U>
    TSoftObjectPtr(const U* Object) : Ptr(static_cast<const UObject*>(static_cast<const T*>(Object)))
    {
    }
    template <typename U>
    TSoftObjectPtr(const TObjectPtr<U>& Object) : TSoftObjectPtr(Object.Get())
    {
    }

    template <typename U>
    TSoftObjectPtr& operator=(const U* Object)
    {
        Ptr = static_cast<const UObject*>(static_cast<const T*>(Object));
        return *this;
    }
    TSoftObjectPtr& operator=(const FSoftObjectPath& Path)
    {
        Ptr = Path;
        return *this;
    }
    // Needed because nullptr cannot deduce U in the template assignment above.
    TSoftObjectPtr& operator=(std::nullptr_t)
    {
        Ptr.Reset();
        return *this;
    }

    // The path may name an object of another type, so the type is checked here on reading and a
    // mismatch gives null.
    T* Get() const { return Cast<T>(Ptr.Get()); }
    T* LoadSynchronous() const { return Cast<T>(Ptr.LoadSynchronous()); }
    T* operator->() const { return Get(); }
    bool IsValid() const { return Get() != nullptr; }
    bool IsNull() const { return Ptr.IsNull(); }
    // Answered without regard to T. If the path names a loaded object that is not a T, IsValid,
    // IsNull and IsPending are all false, so a false IsPending does not promise a usable Get.
    bool IsPending() const { return Ptr.IsPending(); }
    bool IsStale() const { return Ptr.IsStale(); }
    explicit operator bool() const { return IsValid(); }
    void Reset() { Ptr.Reset(); }
    const FSoftObjectPath& ToSoftObjectPath() const { return Ptr.ToSoftObjectPath(); }
    FString ToString() const { return Ptr.ToString(); }
    FString GetAssetName() const { return Ptr.GetAssetName(); }
    FString GetLongPackageName() const { return Ptr.GetLongPackageName(); }

    friend bool operator==(const TSoftObjectPtr& A, const TSoftObjectPtr& B) { return A.Ptr == B.Ptr; }
    friend uint32 GetTypeHash(const TSoftObjectPtr& P) { return GetTypeHash(P.Ptr); }

private:
    FSoftObjectPtr Ptr;
};

template <typename T>
class TSoftClassPtr
{
public:
    using ElementType = T;

    TSoftClassPtr() = default;
    TSoftClassPtr(std::nullptr_t) {}
    TSoftClassPtr(const FSoftObjectPath& Path) : Ptr(Path) {}
    // The reinterpret_cast keeps the address as it is, which relies on the UObject part lying at
    // the very start of UClass.
    TSoftClassPtr(const UClass* Class) : Ptr(reinterpret_cast<const UObject*>(Class)) {}

    TSoftClassPtr& operator=(const UClass* Class)
    {
        Ptr = reinterpret_cast<const UObject*>(Class);
        return *this;
    }
    TSoftClassPtr& operator=(const FSoftObjectPath& Path)
    {
        Ptr = Path;
        return *this;
    }

    // The class when it is loaded and derives from T.
    UClass* Get() const
    {
        UClass* Class = Cast<UClass>(Ptr.Get());
        // Assignment accepts any class, so the base is enforced here: a loaded class outside T's
        // hierarchy reads as null, as does an object that is not a class. T itself passes.
        return Class && Class->IsChildOf(T::StaticClass()) ? Class : nullptr;
    }
    UClass* LoadSynchronous() const
    {
        UClass* Class = Cast<UClass>(Ptr.LoadSynchronous());
        // Null can mean that nothing was loaded or that what was loaded does not derive from T.
        return Class && Class->IsChildOf(T::StaticClass()) ? Class : nullptr;
    }
    bool IsValid() const { return Get() != nullptr; }
    bool IsNull() const { return Ptr.IsNull(); }
    // Looks only at whether the path's object is in memory, so a loaded class that Get rejects is
    // not pending.
    bool IsPending() const { return Ptr.IsPending(); }
    explicit operator bool() const { return IsValid(); }
    void Reset() { Ptr.Reset(); }
    const FSoftObjectPath& ToSoftObjectPath() const { return Ptr.ToSoftObjectPath(); }
    FString ToString() const { return Ptr.ToString(); }
    FString GetAssetName() const { return Ptr.GetAssetName(); }

    friend bool operator==(const TSoftClassPtr& A, const TSoftClassPtr& B) { return A.Ptr == B.Ptr; }
    friend uint32 GetTypeHash(const TSoftClassPtr& P) { return GetTypeHash(P.Ptr); }

private:
    FSoftObjectPtr Ptr;
};

// The template is declared with FSoftClassPath but defined here, so code that calls it has to
// include this header. T must provide StaticClass, and a loaded class that does not derive from it
// gives null.
template <typename T>
UClass* FSoftClassPath::TryLoadClass() const
{
    UClass* Class = Cast<UClass>(TryLoad());
    return Class && Class->IsChildOf(T::StaticClass()) ? Class : nullptr;
}

#endif
