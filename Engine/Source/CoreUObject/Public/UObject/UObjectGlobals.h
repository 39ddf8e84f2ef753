#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_UOBJECTGLOBALS_H
#define TW_COREUOBJECT_UOBJECTGLOBALS_H

#include "UObject/Class.h"

#include <functional>
#include <mutex>
#include <vector>

class UPackage;
struct FStaticConstructObjectParameters;
UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params);

// The identity of an object being constructed, and the template its properties are copied from.
// NewObject pushes one for the duration of the C++ constructor.
class FObjectInitializer
{
public:
    FObjectInitializer(UObject* InObj, UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags,
                       UObject* InArchetype, bool bInCopyTransientsFromClassDefaults = false);
    ~FObjectInitializer();
    FObjectInitializer(const FObjectInitializer&) = delete;
    FObjectInitializer& operator=(const FObjectInitializer&) = delete;

    UObject* GetObj() const { return Obj; }
    UClass* GetClass() const { return Class; }
    UObject* GetArchetype() const { return Archetype; }
    UObject* GetOuter() const { return Outer; }
    FName GetName() const { return Name; }
    EObjectFlags GetFlags() const { return Flags; }

    template <typename TReturnType>
    TReturnType* CreateDefaultSubobject(UObject* InOuter, FName SubobjectName, bool bTransient = false) const
    {
        return static_cast<TReturnType*>(CreateDefaultSubobject(InOuter, SubobjectName, TReturnType::StaticClass(),
                                                                TReturnType::StaticClass(), true, bTransient));
    }
    UObject* CreateDefaultSubobject(UObject* InOuter, FName SubobjectName, UClass* ReturnType, UClass* ClassToCreateByDefault,
                                    bool bIsRequired, bool bIsTransient) const;

    // The initializer of the object whose constructor is running on this thread, or null.
    static FObjectInitializer* Get();

private:
    friend class FObjectSystemPrivate;
    friend class UObjectBase;
    friend UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params);

    UObject* Obj;
    UClass* Class;
    UObject* Outer;
    FName Name;
    EObjectFlags Flags;
    UObject* Archetype;
    // Kept from the construction parameters; property initialisation does not consult it yet.
    [[maybe_unused]] bool bCopyTransientsFromClassDefaults;
    bool bClaimed = false;
    // Default sub-objects made during this construction, initialized after it.
    mutable std::vector<UObject*> Subobjects;
    FObjectInitializer* Parent = nullptr;
    // The lookup tables' lock, held from the check of an explicit name until the object is hashed.
    std::unique_lock<std::recursive_mutex>* HeldNameLock = nullptr;
};

template <typename TReturnType>
TReturnType* UObject::CreateDefaultSubobject(FName SubobjectName, bool bTransient)
{
    return static_cast<TReturnType*>(CreateDefaultSubobject(SubobjectName, TReturnType::StaticClass(), TReturnType::StaticClass(), true, bTransient));
}

struct FStaticConstructObjectParameters
{
    explicit FStaticConstructObjectParameters(const UClass* InClass) : Class(InClass) {}

    const UClass* Class;
    UObject* Outer = nullptr;
    FName Name = NAME_None;
    EObjectFlags SetFlags = RF_NoFlags;
    EInternalObjectFlags InternalSetFlags = EInternalObjectFlags::None;
    UObject* Template = nullptr;
    bool bCopyTransientsFromClassDefaults = false;
    // Properties with any of these flags are not copied from the template (they keep the class
    // default object's value).
    EPropertyFlags SkipTemplateFlags = CPF_None;
};

// Makes an object (in the transient package when Outer is null): runs the class's constructor, then copies every reflected property from the
// template (the class default object when there is none), then PostInitProperties. Null, with an
// error, for an abstract class, a class that may not live in Outer, or a name that a live object of
// Outer already has (a name held only by an object marked as garbage is taken over: that object is
// renamed aside).
UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params);

UPackage* GetTransientPackage();
// Finds the package of that name or makes it.
UPackage* CreatePackage(const TCHAR* PackageName);
UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName);

template <typename T>
T* NewObject(UObject* Outer, const UClass* Class, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags,
             UObject* Template = nullptr, bool bCopyTransientsFromClassDefaults = false)
{
    if (!Class)
    {
        Class = T::StaticClass();
    }
    if (!Class->IsChildOf(T::StaticClass()))
    {
        return nullptr;
    }
    FStaticConstructObjectParameters Params(Class);
    Params.Outer = Outer; // null: the transient package
    Params.Name = Name;
    Params.SetFlags = Flags;
    Params.Template = Template;
    Params.bCopyTransientsFromClassDefaults = bCopyTransientsFromClassDefaults;
    return static_cast<T*>(StaticConstructObject_Internal(Params));
}
template <typename T>
T* NewObject(UObject* Outer = nullptr)
{
    return NewObject<T>(Outer, T::StaticClass());
}
template <typename T>
T* NewObject(UObject* Outer, FName Name, EObjectFlags Flags = RF_NoFlags, UObject* Template = nullptr)
{
    return NewObject<T>(Outer, T::StaticClass(), Name, Flags, Template);
}

// A copy of Source under Outer: objects inside Source (its sub-objects, at any depth) are copied too
// and references among them point at the copies; references to other objects are shared.
// Properties flagged CPF_DuplicateTransient keep the class default.
UObject* StaticDuplicateObject(const UObject* Source, UObject* DestOuter, FName DestName = NAME_None,
                               EObjectFlags FlagMask = RF_AllFlags, UClass* DestClass = nullptr);
template <typename T>
T* DuplicateObject(const T* Source, UObject* Outer, FName Name = NAME_None)
{
    return Source ? static_cast<T*>(StaticDuplicateObject(Source, Outer, Name)) : nullptr;
}

// Finds by outer and name (no path parsing). Skips objects marked as garbage.
UObject* StaticFindObjectFast(UClass* Class, UObject* InOuter, FName InName, bool bExactClass = false,
                              EObjectFlags ExclusiveFlags = RF_NoFlags,
                              EInternalObjectFlags ExclusiveInternalFlags = EInternalObjectFlags::None);
// Finds by path ("/Script/Mod.Class", "Package.Object:Sub.Deeper", also "Class'Path'") or, with an
// outer, by a name or sub path below it.
UObject* StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* Name, bool bExactClass = false);
// Finds the object at a full path only ("/Script/Mod.Class", "/Game/Map.Map:Level.Actor"): each name
// is looked up under the one before it, and a name nobody made is none (nothing is added to the
// name table). A path that does not begin with "/", has an empty part or carries decorations names
// nothing: text from another machine never makes this search every object, as a bare name asks of
// StaticFindObject.
UObject* StaticFindObjectByFullPath(UClass* Class, const FString& Path);
template <typename T>
T* FindObject(UObject* Outer, const TCHAR* Name, bool bExactClass = false)
{
    return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, Name, bExactClass));
}
template <typename T>
T* FindObject(UObject* Outer, const FString& Name, bool bExactClass = false)
{
    return FindObject<T>(Outer, *Name, bExactClass);
}
template <typename T>
T* FindObjectFast(UObject* Outer, FName Name, bool bExactClass = false)
{
    return static_cast<T*>(StaticFindObjectFast(T::StaticClass(), Outer, Name, bExactClass));
}
template <typename T>
T* FindObjectChecked(UObject* Outer, const TCHAR* Name)
{
    T* Result = FindObject<T>(Outer, Name);
    checkf(Result, "FindObjectChecked failed");
    return Result;
}
// The first object of that (unqualified or full) name anywhere.
UObject* StaticFindFirstObject(UClass* Class, const TCHAR* Name);
template <typename T>
T* FindFirstObject(const TCHAR* Name)
{
    return static_cast<T*>(StaticFindFirstObject(T::StaticClass(), Name));
}

// Loading: an object already in memory is found by path; otherwise each registered asset loader is
// asked in turn. Null when nothing provides it.
using FAssetLoaderHook = std::function<UObject*(UClass* Class, const FString& Path)>;
int32 AddAssetLoaderHook(FAssetLoaderHook Hook);
void RemoveAssetLoaderHook(int32 Handle);
UObject* StaticLoadObject(UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename = nullptr,
                          uint32 LoadFlags = 0);
UClass* StaticLoadClass(UClass* BaseClass, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename = nullptr,
                        uint32 LoadFlags = 0);
template <typename T>
T* LoadObject(UObject* Outer, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = 0)
{
    return static_cast<T*>(StaticLoadObject(T::StaticClass(), Outer, Name, Filename, LoadFlags));
}
template <typename T>
UClass* LoadClass(UObject* Outer, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = 0)
{
    return StaticLoadClass(T::StaticClass(), Outer, Name, Filename, LoadFlags);
}

// "ClassName_N", the lowest N of the class's counter not taken in Outer.
FName MakeUniqueObjectName(UObject* Outer, const UClass* Class, FName BaseName = NAME_None);

// Object queries. Objects marked as garbage are skipped unless asked for.
void ForEachObjectWithOuter(const UObject* Outer, const std::function<void(UObject*)>& Operation,
                            bool bIncludeNestedObjects = true, EObjectFlags ExclusionFlags = RF_NoFlags,
                            EInternalObjectFlags ExclusionInternalFlags = EInternalObjectFlags::Garbage);
void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& Results, bool bIncludeNestedObjects = true,
                         EObjectFlags ExclusionFlags = RF_NoFlags,
                         EInternalObjectFlags ExclusionInternalFlags = EInternalObjectFlags::Garbage);
void ForEachObjectOfClass(const UClass* ClassToLookFor, const std::function<void(UObject*)>& Operation,
                          bool bIncludeDerivedClasses = true, EObjectFlags ExclusionFlags = RF_ClassDefaultObject,
                          EInternalObjectFlags ExclusionInternalFlags = EInternalObjectFlags::Garbage);
void GetObjectsOfClass(const UClass* ClassToLookFor, TArray<UObject*>& Results, bool bIncludeDerivedClasses = true,
                       EObjectFlags ExclusionFlags = RF_ClassDefaultObject,
                       EInternalObjectFlags ExclusionInternalFlags = EInternalObjectFlags::Garbage);

template <typename T>
const T* GetDefault()
{
    return static_cast<const T*>(T::StaticClass()->GetDefaultObject());
}
template <typename T>
const T* GetDefault(UClass* Class)
{
    return static_cast<const T*>(Class->GetDefaultObject());
}
template <typename T>
T* GetMutableDefault()
{
    return static_cast<T*>(T::StaticClass()->GetDefaultObject());
}
template <typename T>
T* GetMutableDefault(UClass* Class)
{
    return static_cast<T*>(Class->GetDefaultObject());
}

// Hooks of the object system. Each list is called in the order of addition.
template <typename... ArgTypes>
class TObjectSystemEvent
{
public:
    using FCallback = std::function<void(ArgTypes...)>;
    int32 Add(FCallback Callback)
    {
        const int32 Handle = ++LastHandle;
        Callbacks.push_back({Handle, std::move(Callback)});
        return Handle;
    }
    int32 AddLambda(FCallback Callback) { return Add(std::move(Callback)); }
    void Remove(int32 Handle)
    {
        std::erase_if(Callbacks, [Handle](const auto& Entry) { return Entry.first == Handle; });
    }
    void Broadcast(ArgTypes... Args) const
    {
        const auto Copy = Callbacks;
        for (const auto& Entry : Copy) Entry.second(Args...);
    }
    bool IsBound() const { return !Callbacks.empty(); }

private:
    std::vector<std::pair<int32, FCallback>> Callbacks;
    int32 LastHandle = 0;
};

struct FCoreUObjectDelegates
{
    static TObjectSystemEvent<>& GetPreGarbageCollectDelegate();
    static TObjectSystemEvent<>& GetPostGarbageCollect();
    // After a class default object was constructed and initialized.
    static TObjectSystemEvent<UObject*>& OnClassDefaultObjectCreated();
    // After every object construction (PostInitProperties has run).
    static TObjectSystemEvent<UObject*>& OnObjectConstructed();
};

#endif
