#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/UObjectArray.h"

class UObject;
class UClass;
class UStruct;
class UFunction;
class UPackage;
class UWorld;
class FObjectInitializer;
class FReferenceCollector;
class FOutputDevice;
struct FFrame;
struct FOutParmRec;
struct FLifetimeProperty;

// How Rename treats the object.
enum ERenameFlags : uint32
{
    REN_None = 0x0000,
    REN_ForceNoResetLoaders = 0x0001,
    REN_Test = 0x0002,
    REN_DoNotDirty = 0x0004,
    REN_DontCreateRedirectors = 0x0010,
    REN_NonTransactional = 0x0020,
    REN_ForceGlobalUnique = 0x0040,
};

// The part of every object that the object system itself keeps: name, outer, class, flags and the
// slot in the global object array. Objects are made with NewObject, which hands this constructor
// the object's identity through the thread's current FObjectInitializer.
class UObjectBase
{
public:
    UObjectBase();
    virtual ~UObjectBase();
    UObjectBase(const UObjectBase&) = delete;
    UObjectBase& operator=(const UObjectBase&) = delete;

    UClass* GetClass() const { return ClassPrivate; }
    UObject* GetOuter() const { return OuterPrivate; }
    FName GetFName() const { return NamePrivate; }
    // The object's index in the global object array.
    uint32 GetUniqueID() const { return static_cast<uint32>(InternalIndex); }
    int32 GetInternalIndex() const { return InternalIndex; }

    EObjectFlags GetFlags() const { return ObjectFlags; }
    bool HasAnyFlags(EObjectFlags Flags) const { return (ObjectFlags & Flags) != 0; }
    bool HasAllFlags(EObjectFlags Flags) const { return (ObjectFlags & Flags) == Flags; }
    void SetFlags(EObjectFlags Flags) { ObjectFlags = ObjectFlags | Flags; }
    void ClearFlags(EObjectFlags Flags) { ObjectFlags = ObjectFlags & ~Flags; }

    EInternalObjectFlags GetInternalFlags() const;
    bool HasAnyInternalFlags(EInternalObjectFlags Flags) const;
    void SetInternalFlags(EInternalObjectFlags Flags) const;
    void ClearInternalFlags(EInternalObjectFlags Flags) const;

    // Non-null, registered in its slot and with a class.
    bool IsValidLowLevel() const;
    bool IsValidLowLevelFast(bool bRecursive = true) const;
    bool IsUnreachable() const { return HasLifeFlags(EInternalObjectFlags::Unreachable); }
    // Any of the garbage and unreachable marks, read from the object itself: the same answer as
    // HasAnyInternalFlags without the object array's slot.
    bool HasLifeFlags(EInternalObjectFlags Flags) const
    {
        return (LifeFlags.load(std::memory_order_acquire) & static_cast<int32>(Flags & LifeInternalFlags)) != 0;
    }

    // The internal flags the object keeps a copy of beside its slot's.
    static constexpr EInternalObjectFlags LifeInternalFlags = EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable;

    // Where its own fields end, read from its start: through the class (the class's table, the flags a
    // validity check reads, the class) and through the outer (an actor finds its level and world through
    // it). For callers that ask the memory ahead for the lines a later use of the object reads.
    const void* GetFieldsThroughClass() const { return &ClassPrivate + 1; }
    const void* GetFieldsThroughOuter() const { return &OuterPrivate + 1; }

private:
    friend class FObjectSystemPrivate;
    friend class UObject;
    friend class UClass;
    friend struct FUObjectItem;
    friend class FUObjectArray;

    EObjectFlags ObjectFlags = RF_NoFlags;
    int32 InternalIndex = INDEX_NONE;
    // The slot's garbage and unreachable flags, copied by the slot at each change (FUObjectItem::SetFlags
    // and ClearFlags, the only writers of a slot's flags) and cleared with the slot: a check of an object
    // that is about to be used reads the line the use reads anyway.
    std::atomic<int32> LifeFlags{0};
    // The index of the next object in this one's chain of the outer-and-name hash.
    int32 NameHashNext = INDEX_NONE;
    UClass* ClassPrivate = nullptr;
    FName NamePrivate;
    // Positions in the per-outer and per-class object lists, for constant-time removal.
    int32 OuterListIndex = INDEX_NONE;
    UObject* OuterPrivate = nullptr;
    int32 ClassListIndex = INDEX_NONE;
};

// The base of every reflected object.
class UObject : public UObjectBase
{
    DECLARE_CLASS(UObject, UObject)

public:
    UObject();
    explicit UObject(const FObjectInitializer& ObjectInitializer);
    ~UObject() override;

    // Names and places.
    FString GetName() const { return GetFName().ToString(); }
    // "/Script/Module.Class" for a native type, "Package.Object" for an object in a package,
    // "Package.Asset:Sub" below a package's top-level object and "Outer.Sub" further down.
    FString GetPathName(const UObject* StopOuter = nullptr) const;
    // "ClassName PathName".
    FString GetFullName(const UObject* StopOuter = nullptr) const;
    template <typename T>
    T* GetTypedOuter() const;
    UObject* GetTypedOuter(const UClass* Target) const;
    UPackage* GetOutermost() const;
    UPackage* GetPackage() const { return GetOutermost(); }
    // The object just below the package (the top-level asset this object lives in).
    UObject* GetOutermostObject() const;
    bool IsIn(const UObject* SomeOuter) const;
    // Gives the object a new name and/or outer. Null NewName keeps the name (or makes a unique one
    // when NewOuter already holds it). Fails, with an error, when the name is taken there.
    bool Rename(const TCHAR* NewName = nullptr, UObject* NewOuter = nullptr, ERenameFlags Flags = REN_None);

    // Classes.
    bool IsA(const UClass* SomeBase) const;
    template <typename T>
    bool IsA() const;
    bool IsTemplate(EObjectFlags TemplateTypes = RF_ArchetypeObject | RF_ClassDefaultObject) const;
    UObject* GetArchetype() const;
    bool IsDefaultSubobject() const;
    // A public, non-transient object directly inside a package that is not transient.
    virtual bool IsAsset() const;
    // The address of the native interface InterfaceClass stands for, when this object's class
    // implements it; null otherwise.
    void* GetInterfaceAddress(UClass* InterfaceClass) const;

    // Life cycle hooks.
    virtual void PostInitProperties() {}
    virtual void PostCDOContruct() {}
    virtual void PostLoad() {}
    virtual void PostDuplicate(bool bDuplicateForPIE) {}
    virtual void PostRename(UObject* OldOuter, FName OldName) {}
    virtual void BeginDestroy();
    virtual bool IsReadyForFinishDestroy() { return true; }
    virtual void FinishDestroy();
    virtual bool Modify(bool bAlwaysMarkDirty = true) { return false; }

    // The world this object belongs to; null for objects outside a world.
    virtual UWorld* GetWorld() const { return nullptr; }

    // Networking hooks the replication layer asks.
    virtual bool IsSupportedForNetworking() const { return false; }
    virtual bool IsNameStableForNetworking() const;
    virtual bool IsFullNameStableForNetworking() const;
    virtual int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) { return FunctionCallspace::Local; }
    virtual bool CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack) { return false; }
    virtual void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const {}

    // References this class holds outside reflected properties; each class that declares one calls
    // Super::AddReferencedObjects.
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector) {}

    // Garbage and the root set.
    void MarkAsGarbage();
    void ClearGarbage();
    bool IsGarbage() const { return HasLifeFlags(EInternalObjectFlags::Garbage); }
    bool IsPendingKillOrUnreachable() const { return HasLifeFlags(EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable); }
    void AddToRoot();
    void RemoveFromRoot();
    bool IsRooted() const { return HasAnyInternalFlags(EInternalObjectFlags::RootSet); }
    bool HasAnyMarks() const { return false; }

    // Reflected functions.
    UFunction* FindFunction(FName InName) const;
    UFunction* FindFunctionChecked(FName InName) const;
    // Calls Function with Parms laid out as the function's parameter struct. Remote functions are
    // first offered to CallRemoteFunction as GetFunctionCallspace says.
    virtual void ProcessEvent(UFunction* Function, void* Parms);
    // "FunctionName Arg1 Arg2 ...": parameters are imported from text, missing ones take their
    // defaults. Only Exec functions unless forced.
    bool CallFunctionByNameWithArguments(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor = nullptr,
                                         bool bForceCallWithNonExec = false);

    // Default sub-objects, made in constructors. The sub-object's template is the sub-object of the
    // same name in this object's template (or its class default object).
    UObject* CreateDefaultSubobject(FName SubobjectName, UClass* ReturnType, UClass* ClassToCreateByDefault,
                                    bool bIsRequired = true, bool bIsTransient = false);
    template <typename TReturnType>
    TReturnType* CreateDefaultSubobject(FName SubobjectName, bool bTransient = false);

    // Configuration: the CPF_Config properties of the class read from its config file section.
    void LoadConfig(UClass* ConfigClass = nullptr, const TCHAR* Filename = nullptr);
    void SaveConfig(EPropertyFlags Flags = CPF_Config, const TCHAR* Filename = nullptr);
    FString GetDefaultConfigSection() const;
};

// True for a non-null object that is neither marked as garbage nor unreachable.
inline bool IsValid(const UObject* Test)
{
    return Test && !Test->HasLifeFlags(UObjectBase::LifeInternalFlags);
}

#include "UObject/CoreUObjectReflection.h"
