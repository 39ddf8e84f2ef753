#pragma once

#include "UObject/Object.h"
#include "Logging/LogMacros.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

// Log categories of the module. Each record is made on first use, so objects may be created (and
// errors logged) from any static initializer.
DECLARE_LOG_CATEGORY_EXTERN(LogUObjectGlobals, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogGarbage, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogProperty, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogClass, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogScript, Log, All);
FLogCategoryLogUObjectGlobals& GetLogUObjectGlobals();
FLogCategoryLogGarbage& GetLogGarbage();
FLogCategoryLogProperty& GetLogProperty();
FLogCategoryLogClass& GetLogClass();
FLogCategoryLogScript& GetLogScript();
#define LogUObjectGlobals (GetLogUObjectGlobals())
#define LogGarbage (GetLogGarbage())
#define LogProperty (GetLogProperty())
#define LogClass (GetLogClass())
#define LogScript (GetLogScript())

// The object system's own state and the operations that reach into objects' private parts.
class FObjectSystemPrivate
{
public:
    // Objects by outer and name: an intrusive hash (each object carries the index of the next in
    // its chain), so adding and removing an object allocates nothing and touches one bucket and the
    // objects of its chain. A name's numbered objects (Thing_1, Thing_2 ...) fall in neighbouring
    // buckets, so making or destroying them in sequence walks memory in order. A chain holds the
    // newest object of a name first.
    class FNameHash
    {
    public:
        UObjectBase* Find(const UObjectBase* Outer, FName Name) const;
        void Add(UObjectBase* Object);
        void Remove(UObjectBase* Object);

    private:
        size_t BucketOf(const UObjectBase* Outer, FName Name) const;
        static UObjectBase* ObjectAt(int32 Index);
        void Grow();

        std::vector<int32> Buckets;
        int32 Num = 0;
    };
    struct FTables
    {
        std::recursive_mutex Mutex;
        FNameHash ByOuterName;
        std::unordered_map<const UObjectBase*, std::vector<UObjectBase*>> ByOuter;
        std::unordered_map<const UClass*, std::vector<UObjectBase*>> ByClass;
    };
    static FTables& Tables();

    // Registration of an object's identity in the lookup tables.
    static void HashObject(UObjectBase* Object);
    static void UnhashObject(UObjectBase* Object);
    static UObjectBase* FindByOuterName(const UObjectBase* Outer, FName Name);
    static void SetIdentity(UObjectBase* Object, UClass* Class, UObject* Outer, FName Name);
    static void SetObjectFlagsRaw(UObjectBase* Object, EObjectFlags Flags) { Object->ObjectFlags = Flags; }
    static int32 GetAllocAlignment(const UObjectBase* Object);

    // Destroys an object now (used by the collector): destructor, index freed, memory released.
    static void DestroyObjectMemory(UObjectBase* Object);
    // Creates the class default object.
    static UObject* CreateDefaultObject(UClass* Class);
    static UObject*& DefaultObjectSlot(UClass* Class) { return Class->ClassDefaultObject; }
    static std::vector<UClass*>& ChildClassesOf(const UClass* Class) { return Class->ChildClasses; }

    // True while the collector runs.
    static std::atomic<bool> bGarbageCollecting;
};

namespace TW::Private
{
// Objects constructed on this thread whose property initialization waits for the outermost
// construction to finish.
struct FDeferredInit
{
    UObject* Object = nullptr;
    UObject* Archetype = nullptr;
    EPropertyFlags SkipTemplateFlags = CPF_None;
    bool bIsCDO = false;
};
}
