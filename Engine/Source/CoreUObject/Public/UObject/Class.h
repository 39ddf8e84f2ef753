#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_CLASS_H
#define TW_COREUOBJECT_CLASS_H

#include "UObject/Field.h"

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

class FProperty;
class UFunction;
class FBitArchive;
class UPackageMap;
struct FNetDeltaSerializeInfo;

// A call's frame: the function, the object and the parameter buffer ("locals").
struct FFrame
{
    UFunction* Node = nullptr;
    UObject* Object = nullptr;
    uint8* Locals = nullptr;
    FFrame* PreviousFrame = nullptr;
    FOutParmRec* OutParms = nullptr;

    FFrame() = default;
    FFrame(UObject* InObject, UFunction* InNode, void* InLocals, FFrame* InPrevious = nullptr)
        : Node(InNode), Object(InObject), Locals(static_cast<uint8*>(InLocals)), PreviousFrame(InPrevious)
    {
    }
};

struct FOutParmRec
{
    FProperty* Property = nullptr;
    uint8* PropAddr = nullptr;
    FOutParmRec* NextOutParm = nullptr;
};

#define RESULT_PARAM Z_Param__Result
#define RESULT_DECL void* const RESULT_PARAM

// Key/value text attached to a field or type.
class FMetaDataMap
{
public:
    bool Has(const FName& Key) const { return Find(Key) != nullptr; }
    const FString* Find(const FName& Key) const;
    const FString& Get(const FName& Key) const;
    void Set(const FName& Key, const FString& Value);

private:
    std::vector<std::pair<FName, FString>> Entries;
};

// The base of reflected types and functions.
class UField : public UObject
{
    DECLARE_CLASS(UField, UObject)

public:
    UField() = default;

    // The next function of the same struct, in declaration order.
    UField* Next = nullptr;

    UClass* GetOwnerClass() const;
    UStruct* GetOwnerStruct() const;

    bool HasMetaData(const FName& Key) const { return MetaData.Has(Key); }
    const FString& GetMetaData(const FName& Key) const { return MetaData.Get(Key); }
    const FString* FindMetaData(const FName& Key) const { return MetaData.Find(Key); }
    void SetMetaData(const FName& Key, const FString& Value) { MetaData.Set(Key, Value); }

private:
    FMetaDataMap MetaData;
};

// A reflected aggregate: properties in declaration order, functions, and a parent.
class UStruct : public UField
{
    DECLARE_CLASS(UStruct, UField)

public:
    UStruct() = default;
    ~UStruct() override;

    UStruct* GetSuperStruct() const { return SuperStruct; }
    virtual void SetSuperStruct(UStruct* NewSuperStruct);
    bool IsChildOf(const UStruct* SomeBase) const;
    template <typename T>
    bool IsChildOf() const { return IsChildOf(T::StaticClass()); }
    // 0 for a struct without parent.
    int32 GetInheritanceDepth() const { return static_cast<int32>(Ancestors.size()) - 1; }

    int32 GetPropertiesSize() const { return PropertiesSize; }
    int32 GetMinAlignment() const { return MinAlignment; }
    int32 GetStructureSize() const;
    void SetPropertiesSize(int32 Size) { PropertiesSize = Size; }
    void SetMinAlignment(int32 Alignment) { MinAlignment = Alignment; }

    // Own properties, declaration order (linked through FField::Next).
    FField* ChildProperties = nullptr;
    // Own functions, declaration order (linked through UField::Next).
    UField* Children = nullptr;

    // Takes ownership of a new property of this struct, appended after the others.
    void AddCppProperty(FProperty* Property);
    // Appends a function (or other field object) to Children.
    void AddChildField(UField* Field);
    // Finds a property of this struct or one of its parents (the struct's own first). Hashed per
    // struct once it has more than a few properties.
    FProperty* FindPropertyByName(FName InName) const;
    // Finds a property of this struct only.
    FProperty* FindOwnPropertyByName(FName InName) const;

    // All properties, this struct's first and then each parent's.
    const TArray<FProperty*>& GetPropertyLink() const;
    // The properties (own and inherited) whose values can hold strong object references.
    const TArray<FProperty*>& GetRefLink() const;
    // The properties (own and inherited) that are not part of the native C++ type and that the
    // object system must construct and destroy itself.
    const TArray<FProperty*>& GetNonNativePropertyLink() const;
    // Marks the cached property lists of every struct out of date (after properties are added).
    static void InvalidateAllLinks();

    // Values laid out as this struct.
    virtual void InitializeStruct(void* Dest, int32 ArrayDim = 1) const;
    virtual void DestroyStruct(void* Dest, int32 ArrayDim = 1) const;

    // "F" for structs, "U"/"A" for classes.
    virtual FString GetPrefixCPP() const { return FString(); }
    FString GetStructCPPName() const { return GetPrefixCPP() + GetName(); }
    // The name of the C++ type as written ("ARZ_Crate"); empty for non-native types.
    const FString& GetNativeCppName() const { return NativeCppName; }
    void SetNativeCppName(const FString& Name) { NativeCppName = Name; }
    bool IsNativeStruct() const { return bNativeType; }
    void SetNativeType(bool bNative) { bNativeType = bNative; }

    // The property of this struct (not parents) that has this offset in the native layout. Used to
    // name the member a builder refers to by pointer.
    FProperty* FindOwnPropertyByOffset(int32 Offset) const;

protected:
    void RebuildAncestors();
    void LinkIfNeeded() const;

    UStruct* SuperStruct = nullptr;
    std::vector<const UStruct*> Ancestors{this};
    int32 PropertiesSize = 0;
    int32 MinAlignment = 1;
    FString NativeCppName;
    bool bNativeType = false;
    std::vector<std::unique_ptr<FProperty>> OwnedProperties;
    // Own properties by name (the first of a name), kept once there are more than a few.
    std::unordered_map<FName, FProperty*> OwnPropertyIndex;
    FField* LastChildProperty = nullptr;
    UField* LastChild = nullptr;

    mutable uint32 LinkGeneration = 0;
    mutable TArray<FProperty*> PropertyLink;
    mutable TArray<FProperty*> RefLink;
    mutable TArray<FProperty*> NonNativeLink;
};

// What a script struct's C++ type can do, captured from the type when it is registered.
class ICppStructOps
{
public:
    ICppStructOps(int32 InSize, int32 InAlignment) : Size(InSize), Alignment(InAlignment) {}
    virtual ~ICppStructOps() = default;

    int32 GetSize() const { return Size; }
    int32 GetAlignment() const { return Alignment; }

    virtual void Construct(void* Dest) const = 0;
    virtual void Destruct(void* Dest) const = 0;
    virtual void Copy(void* Dest, const void* Src, int32 ArrayDim) const = 0;
    virtual bool HasZeroConstructor() const = 0;
    virtual bool HasDestructor() const = 0;
    virtual bool IsPlainOldData() const = 0;
    virtual bool HasIdentical() const = 0;
    virtual bool Identical(const void* A, const void* B, uint32 PortFlags, bool& bOutResult) const = 0;
    virtual bool HasExportTextItem() const = 0;
    // Whether the text export only formats the members (the struct stays a member-wise struct, in JSON too).
    virtual bool ExportsMemberwiseText() const { return false; }
    virtual bool ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                                int32 PortFlags, UObject* ExportRootScope) const = 0;
    virtual bool HasImportTextItem() const = 0;
    virtual bool ImportTextItem(const TCHAR*& Buffer, void* Data, int32 PortFlags, UObject* OwnerObject,
                                FOutputDevice* ErrorText) const = 0;
    virtual bool HasAddStructReferencedObjects() const = 0;
    virtual void AddStructReferencedObjects(void* Data, FReferenceCollector& Collector) const = 0;
    virtual bool HasGetTypeHash() const = 0;
    virtual uint32 GetStructTypeHash(const void* Src) const = 0;
    // The type's own network form: bool NetSerialize(FBitArchive&, UPackageMap*, bool& bOutSuccess).
    virtual bool HasNetSerializer() const { return false; }
    virtual bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess, void* Data) const { return false; }
    // The type's own delta form: bool NetDeltaSerialize(FNetDeltaSerializeInfo&).
    virtual bool HasNetDeltaSerializer() const { return false; }
    virtual bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms, void* Data) const { return false; }

private:
    int32 Size;
    int32 Alignment;
};

enum EStructFlags : uint32
{
    STRUCT_NoFlags = 0x00000000,
    STRUCT_Native = 0x00000001,
    STRUCT_IdenticalNative = 0x00000002,
    STRUCT_HasInstancedReference = 0x00000004,
    STRUCT_NoExport = 0x00000008,
    STRUCT_Atomic = 0x00000010,
    STRUCT_Immutable = 0x00000020,
    STRUCT_AddStructReferencedObjects = 0x00000040,
    STRUCT_RequiredAPI = 0x00000200,
    STRUCT_NetSerializeNative = 0x00000400,
    STRUCT_SerializeNative = 0x00000800,
    STRUCT_CopyNative = 0x00001000,
    STRUCT_IsPlainOldData = 0x00002000,
    STRUCT_NoDestructor = 0x00004000,
    STRUCT_ZeroConstructor = 0x00008000,
    STRUCT_ExportTextItemNative = 0x00010000,
    STRUCT_ImportTextItemNative = 0x00020000,
    STRUCT_PostSerializeNative = 0x00040000,
    STRUCT_SerializeFromMismatchedTag = 0x00080000,
    STRUCT_NetDeltaSerializeNative = 0x00100000,
    STRUCT_PostScriptConstruct = 0x00200000,
    STRUCT_NetSharedSerialization = 0x00400000,
    STRUCT_Trashed = 0x00800000,
    STRUCT_NewerVersionExists = 0x01000000,
};
TW_UOBJECT_ENUM_FLAGS(EStructFlags)

// A reflected struct type (FVector, FGuid, FMyRecord ...).
class UScriptStruct : public UStruct
{
    DECLARE_CLASS(UScriptStruct, UStruct)

public:
    UScriptStruct() = default;

    EStructFlags StructFlags = STRUCT_NoFlags;

    ICppStructOps* GetCppStructOps() const { return CppStructOps.get(); }
    void SetCppStructOps(std::unique_ptr<ICppStructOps> Ops);
    bool HasStructFlags(EStructFlags Flags) const { return (StructFlags & Flags) != 0; }

    FString GetPrefixCPP() const override { return TEXT("F"); }

    void InitializeStruct(void* Dest, int32 ArrayDim = 1) const override;
    void DestroyStruct(void* Dest, int32 ArrayDim = 1) const override;
    void CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim = 1) const;
    // True when both values are the same (the type's == when it has one, else member by member).
    bool CompareScriptStruct(const void* A, const void* B, uint32 PortFlags = 0) const;
    uint32 GetStructTypeHash(const void* Src) const;

    // "(A=1,B=2)" (or the type's own text form).
    void ExportText(FString& ValueStr, const void* Value, const void* Defaults, UObject* OwnerObject, int32 PortFlags,
                    UObject* ExportRootScope, bool bAllowNativeOverride = true) const;
    // Returns the text after the value, or null when the text is no value of this struct.
    const TCHAR* ImportText(const TCHAR* Buffer, void* Value, UObject* OwnerObject, int32 PortFlags,
                            FOutputDevice* ErrorText, const FString& StructName, bool bAllowNativeOverride = true) const;

private:
    std::unique_ptr<ICppStructOps> CppStructOps;
};

// A reflected enumeration. Names are kept in full ("EFoo::A" for enum classes and namespaced
// enums, "A" for plain enums); the short name drops everything up to "::".
class UEnum : public UField
{
    DECLARE_CLASS(UEnum, UField)

public:
    enum class ECppForm : uint8
    {
        Regular,
        Namespaced,
        EnumClass
    };
    enum class EGetByNameFlags : uint8
    {
        None = 0,
        ErrorIfNotFound = 1,
        CaseSensitive = 2,
        CheckAuthoredName = 4,
    };

    UEnum() = default;

    ECppForm GetCppForm() const { return CppForm; }
    const FString& CppType() const { return CppTypeName; }
    void SetCppType(const FString& In) { CppTypeName = In; }

    // Replaces the entries. Adds "<Enum>_MAX" (one above the highest value) when asked and missing.
    void SetEnums(const TArray<std::pair<FName, int64>>& InNames, ECppForm InCppForm, bool bAddMaxKeyIfMissing = true);
    void SetAuthoredName(int32 Index, const FString& Name);
    void SetDisplayName(int32 Index, const FString& Name);

    // Counts the generated _MAX entry too.
    int32 NumEnums() const { return Names.Num(); }
    FName GetNameByIndex(int32 Index) const;
    int64 GetValueByIndex(int32 Index) const;
    FString GetNameStringByIndex(int32 Index) const;
    FString GetAuthoredNameStringByIndex(int32 Index) const;
    FString GetDisplayNameStringByIndex(int32 Index) const;
    int32 GetIndexByValue(int64 Value) const;
    int32 GetIndexByName(const FName InName, EGetByNameFlags Flags = EGetByNameFlags::None) const;
    int32 GetIndexByNameString(const FString& SearchString, EGetByNameFlags Flags = EGetByNameFlags::None) const;

    FName GetNameByValue(int64 Value) const;
    // The short name of the value; empty when no entry has it.
    FString GetNameStringByValue(int64 Value) const;
    FString GetAuthoredNameStringByValue(int64 Value) const;
    FString GetDisplayNameStringByValue(int64 Value) const;
    // INDEX_NONE when no entry has the name.
    int64 GetValueByName(FName InName, EGetByNameFlags Flags = EGetByNameFlags::None) const;
    // Takes the short or the full name.
    int64 GetValueByNameString(const FString& SearchString, EGetByNameFlags Flags = EGetByNameFlags::None) const;
    bool IsValidEnumValue(int64 Value) const { return GetIndexByValue(Value) != INDEX_NONE; }
    bool IsValidEnumName(FName InName) const { return GetIndexByName(InName) != INDEX_NONE; }
    int64 GetMaxEnumValue() const;
    bool ContainsExistingMax() const;
    FString GenerateFullEnumName(const TCHAR* InEnumName) const;

    // "EFoo::A" for a value of a registered enum type.
    template <typename T>
    static FString GetValueAsString(const T EnumeratorValue);
    template <typename T>
    static FString GetDisplayValueAsString(const T EnumeratorValue);

private:
    TArray<std::pair<FName, int64>> Names;
    // The names without their "EFoo::" prefix, made once: saves and loads ask for them per value.
    TArray<FString> ShortNames;
    TArray<FString> AuthoredNames;
    TArray<FString> DisplayNames;
    ECppForm CppForm = ECppForm::Regular;
    FString CppTypeName;
};
TW_UOBJECT_ENUM_FLAGS(UEnum::EGetByNameFlags)

// A reflected function. Its properties are its parameters, laid out in a parameter struct of
// ParmsSize bytes; the return value (if any) is the last one.
class UFunction : public UStruct
{
    DECLARE_CLASS(UFunction, UStruct)

public:
    using FNativeFuncPtr = void (*)(UObject* Context, FFrame& Stack, RESULT_DECL);

    UFunction() = default;

    EFunctionFlags FunctionFlags = FUNC_None;
    uint8 NumParms = 0;
    uint16 ParmsSize = 0;
    uint16 ReturnValueOffset = 0xFFFF;
    uint16 RPCId = 0;
    uint16 RPCResponseId = 0;

    bool HasAnyFunctionFlags(EFunctionFlags Flags) const { return (FunctionFlags & Flags) != 0; }
    bool HasAllFunctionFlags(EFunctionFlags Flags) const { return (FunctionFlags & Flags) == Flags; }
    UClass* GetOuterUClass() const;
    UClass* GetOwnerClass() const { return GetOuterUClass(); }
    UFunction* GetSuperFunction() const;
    FProperty* GetReturnProperty() const;
    // Whether a parameter buffer of Other can be handed to this function: the same parameters in
    // the same order and places, each of the same type and direction (in, out, return).
    bool IsSignatureCompatibleWith(const UFunction* Other) const;

    void SetNativeFunc(FNativeFuncPtr InFunc) { Func = InFunc; }
    FNativeFuncPtr GetNativeFunc() const { return Func; }
    // Runs the function body on Obj with the parameter buffer in Stack.Locals.
    void Invoke(UObject* Obj, FFrame& Stack, RESULT_DECL);

    // Constructs / destroys every parameter in a buffer of ParmsSize bytes.
    void InitializeParms(void* Parms) const;
    void DestroyParms(void* Parms) const;
    // Recomputes NumParms, ReturnValueOffset and FUNC_HasOutParms / FUNC_HasDefaults from the
    // parameters.
    void FinishParameters();

    // The default text of a parameter ("" when none).
    FString GetParameterDefault(FName ParamName) const;
    void SetParameterDefault(FName ParamName, const FString& DefaultText);

    // The member function a native function was made from, as bytes (to find a function by its
    // pointer).
    std::array<uint8, 16> NativeMethodKey{};
    bool bHasNativeMethodKey = false;

private:
    FNativeFuncPtr Func = nullptr;
};

// A reflected class.
class UClass : public UStruct
{
    DECLARE_CLASS(UClass, UStruct)

public:
    using ClassConstructorType = void (*)(const FObjectInitializer&);
    using ClassAddReferencedObjectsType = void (*)(UObject*, FReferenceCollector&);

    struct FImplementedInterface
    {
        UClass* Class = nullptr;
        // Offset of the interface's C++ base within the object.
        int32 PointerOffset = 0;
        bool bImplementedByK2 = false;
    };

    UClass() = default;

    ClassConstructorType ClassConstructor = nullptr;
    ClassAddReferencedObjectsType ClassAddReferencedObjects = nullptr;
    EClassFlags ClassFlags = CLASS_None;
    EClassCastFlags ClassCastFlags = CASTCLASS_None;
    UClass* ClassWithin = nullptr;
    FName ClassConfigName;
    int32 ClassUnique = 0;
    TArray<FImplementedInterface> Interfaces;

    UClass* GetSuperClass() const;
    void SetSuperStruct(UStruct* NewSuperStruct) override;
    bool HasAnyClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) != 0; }
    bool HasAllClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) == Flags; }
    bool HasAnyCastFlag(EClassCastFlags Flags) const { return (ClassCastFlags & Flags) != 0; }
    bool IsNative() const { return HasAnyClassFlags(CLASS_Native); }
    FString GetPrefixCPP() const override;

    // The class default object, made on first use.
    UObject* GetDefaultObject(bool bCreateIfNeeded = true) const;
    template <typename T>
    T* GetDefaultObject() const { return static_cast<T*>(GetDefaultObject()); }
    FName GetDefaultObjectName() const;
    // The config file's name ("Game") for CLASS_Config classes.
    FString GetConfigName() const { return ClassConfigName.ToString(); }

    UFunction* FindFunctionByName(FName InName, EIncludeSuperFlag IncludeSuper = EIncludeSuperFlag::IncludeSuper) const;
    void AddFunctionToFunctionMap(UFunction* Function, FName FuncName);
    // The first function of this class (not parents) that was made from this member pointer.
    UFunction* FindFunctionByNativeKey(const std::array<uint8, 16>& Key) const;

    bool ImplementsInterface(const UClass* SomeInterface) const;
    // The direct subclasses that are loaded now.
    TArray<UClass*> GetChildClasses() const;

    // Sub-objects to create with the default object (none by default).
    UObject* CreateDefaultObject();

private:
    friend class FObjectSystemPrivate;
    mutable UObject* ClassDefaultObject = nullptr;
    std::unordered_map<FName, UFunction*> FuncMap;
    mutable std::vector<UClass*> ChildClasses;
};

// Iterates the fields of a struct: its own first (declaration order), then its parent's, and so on
// up. T is FProperty (or a property class) for properties, UFunction for functions.
template <typename T>
class TFieldIterator
{
    static constexpr bool bIsProperty = std::is_base_of_v<FField, T>;
    using FFieldType = std::conditional_t<bIsProperty, FField, UField>;

public:
    explicit TFieldIterator(const UStruct* InStruct, EFieldIterationFlags InFlags = EFieldIterationFlags::Default)
        : Struct(InStruct), bIncludeSuper((InFlags & EFieldIterationFlags::IncludeSuper) != EFieldIterationFlags::None)
    {
        Current = Struct ? FirstOf(Struct) : nullptr;
        SkipToMatch();
    }
    TFieldIterator(const UStruct* InStruct, EFieldIteratorFlags::SuperClassFlags SuperFlags,
                   EFieldIteratorFlags::DeprecatedPropertyFlags = EFieldIteratorFlags::IncludeDeprecated,
                   EFieldIteratorFlags::InterfaceClassFlags = EFieldIteratorFlags::ExcludeInterfaces)
        : TFieldIterator(InStruct, SuperFlags == EFieldIteratorFlags::IncludeSuper ? EFieldIterationFlags::Default : EFieldIterationFlags::IncludeDeprecated)
    {
    }

    explicit operator bool() const { return Current != nullptr; }
    bool operator!() const { return Current == nullptr; }
    TFieldIterator& operator++()
    {
        Current = Current->Next;
        SkipToMatch();
        return *this;
    }
    T* operator*() const { return static_cast<T*>(Current); }
    T* operator->() const { return static_cast<T*>(Current); }
    // The struct whose field is current.
    const UStruct* GetStruct() const { return Struct; }

private:
    static FFieldType* FirstOf(const UStruct* S)
    {
        if constexpr (bIsProperty) return S->ChildProperties;
        else return S->Children;
    }
    static bool Matches(FFieldType* F)
    {
        if constexpr (bIsProperty) return F->template IsA<T>();
        else return F->IsA(T::StaticClass());
    }
    void SkipToMatch()
    {
        for (;;)
        {
            while (Current && !Matches(Current)) Current = Current->Next;
            if (Current || !bIncludeSuper || !Struct) return;
            Struct = Struct->GetSuperStruct();
            if (!Struct) return;
            Current = FirstOf(Struct);
        }
    }

    const UStruct* Struct;
    FFieldType* Current = nullptr;
    bool bIncludeSuper;
};

// for (FProperty* P : TFieldRange<FProperty>(Struct)) ...
template <typename T>
class TFieldRange
{
public:
    explicit TFieldRange(const UStruct* InStruct, EFieldIterationFlags InFlags = EFieldIterationFlags::Default)
        : Begin(InStruct, InFlags)
    {
    }
    struct FEnd
    {
    };
    struct FIter
    {
        TFieldIterator<T> It;
        T* operator*() const { return *It; }
        FIter& operator++()
        {
            ++It;
            return *this;
        }
        bool operator!=(FEnd) const { return static_cast<bool>(It); }
    };
    FIter begin() const { return FIter{Begin}; }
    FEnd end() const { return FEnd{}; }

private:
    TFieldIterator<T> Begin;
};

// All loaded classes derived from ClassToLookFor (not the class itself); all levels when recursive.
void GetDerivedClasses(const UClass* ClassToLookFor, TArray<UClass*>& Results, bool bRecursive = true);

// Reflected types of C++ types.
template <typename T>
UClass* StaticClass()
{
    return T::StaticClass();
}
template <typename T>
UScriptStruct* StaticStruct()
{
    return ::TW::Reflection::StaticStructOf<T>();
}
template <typename T>
UEnum* StaticEnum()
{
    return ::TW::Reflection::TEnumStatics<T>::Get();
}
// The engine's way to name the script struct of a core type.
template <typename T>
struct TBaseStructure
{
    static UScriptStruct* Get() { return ::TW::Reflection::StaticStructOf<T>(); }
};

template <typename T>
FString UEnum::GetValueAsString(const T EnumeratorValue)
{
    UEnum* Enum = StaticEnum<T>();
    return Enum ? Enum->GetNameByValue(static_cast<int64>(EnumeratorValue)).ToString() : FString();
}
template <typename T>
FString UEnum::GetDisplayValueAsString(const T EnumeratorValue)
{
    UEnum* Enum = StaticEnum<T>();
    return Enum ? Enum->GetDisplayNameStringByValue(static_cast<int64>(EnumeratorValue)) : FString();
}

template <typename T>
bool UObject::IsA() const
{
    return IsA(T::StaticClass());
}

template <typename T>
T* UObject::GetTypedOuter() const
{
    return static_cast<T*>(GetTypedOuter(T::StaticClass()));
}

template <typename T>
T* FField::GetOwner() const
{
    if constexpr (std::is_base_of_v<UObject, T>)
    {
        UObject* Obj = Owner.ToUObject();
        return Obj && Obj->IsA<T>() ? static_cast<T*>(Obj) : nullptr;
    }
    else
    {
        FField* F = Owner.ToField();
        return F && F->IsA<T>() ? static_cast<T*>(F) : nullptr;
    }
}

#endif
