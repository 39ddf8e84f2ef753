#pragma once

// Flags of objects, classes, properties and functions (the engine's bit values), and the macros that
// declare reflected types next to their C++ definitions.
//
//   class UMyThing : public UObject
//   {
//       DECLARE_CLASS(UMyThing, UObject)
//   public:
//       int32 Count = 0;
//   };
//   // in the .cpp:
//   IMPLEMENT_CLASS(UMyThing)
//       .Property("Count", &ThisClass::Count, CPF_SaveGame);
//
// Structs: DECLARE_STRUCT(FFoo) in the body (or TW_STRUCT(FFoo) after a struct that cannot be edited)
// and IMPLEMENT_STRUCT(FFoo).Property(...) in a .cpp. Enums: DECLARE_ENUM(EFoo) at global scope after
// the enum and IMPLEMENT_ENUM(EFoo).Value("A", EFoo::A)... in a .cpp. The builders are in
// UObject/ReflectionBuilder.h.

#include "CoreTypes.h"

#include <type_traits>

#define TW_UOBJECT_ENUM_FLAGS(Enum) \
    inline constexpr Enum operator|(Enum A, Enum B) { return static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(A) | static_cast<std::underlying_type_t<Enum>>(B)); } \
    inline constexpr Enum operator&(Enum A, Enum B) { return static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(A) & static_cast<std::underlying_type_t<Enum>>(B)); } \
    inline constexpr Enum operator^(Enum A, Enum B) { return static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(A) ^ static_cast<std::underlying_type_t<Enum>>(B)); } \
    inline constexpr Enum operator~(Enum A) { return static_cast<Enum>(~static_cast<std::underlying_type_t<Enum>>(A)); } \
    inline constexpr Enum& operator|=(Enum& A, Enum B) { return A = A | B; } \
    inline constexpr Enum& operator&=(Enum& A, Enum B) { return A = A & B; } \
    inline constexpr Enum& operator^=(Enum& A, Enum B) { return A = A ^ B; } \
    inline constexpr bool operator!(Enum A) { return static_cast<std::underlying_type_t<Enum>>(A) == 0; }

// ---------------------------------------------------------------------------------------------
// Object flags.
enum EObjectFlags : uint32
{
    RF_NoFlags = 0x00000000,
    RF_Public = 0x00000001,
    RF_Standalone = 0x00000002,
    RF_MarkAsNative = 0x00000004,
    RF_Transactional = 0x00000008,
    RF_ClassDefaultObject = 0x00000010,
    RF_ArchetypeObject = 0x00000020,
    RF_Transient = 0x00000040,
    RF_MarkAsRootSet = 0x00000080,
    RF_TagGarbageTemp = 0x00000100,
    RF_NeedInitialization = 0x00000200,
    RF_NeedLoad = 0x00000400,
    RF_KeepForCooker = 0x00000800,
    RF_NeedPostLoad = 0x00001000,
    RF_NeedPostLoadSubobjects = 0x00002000,
    RF_NewerVersionExists = 0x00004000,
    RF_BeginDestroyed = 0x00008000,
    RF_FinishDestroyed = 0x00010000,
    RF_BeingRegenerated = 0x00020000,
    RF_DefaultSubObject = 0x00040000,
    RF_WasLoaded = 0x00080000,
    RF_TextExportTransient = 0x00100000,
    RF_LoadCompleted = 0x00200000,
    RF_InheritableComponentTemplate = 0x00400000,
    RF_DuplicateTransient = 0x00800000,
    RF_StrongRefOnFrame = 0x01000000,
    RF_NonPIEDuplicateTransient = 0x02000000,
    RF_WillBeLoaded = 0x08000000,
    RF_HasExternalPackage = 0x10000000,
    RF_AllocatedInSharedPage = 0x80000000,
};
TW_UOBJECT_ENUM_FLAGS(EObjectFlags)

// Flags a new sub-object inherits from the object it is created in.
inline constexpr EObjectFlags RF_PropagateToSubObjects = RF_Public | RF_ArchetypeObject | RF_Transactional | RF_Transient;
inline constexpr EObjectFlags RF_AllFlags = static_cast<EObjectFlags>(0xFFFFFFFFu);
// Objects with these flags survive a collection that is given them as keep flags.
inline constexpr EObjectFlags GARBAGE_COLLECTION_KEEPFLAGS = RF_NoFlags;

// Flags kept in the global object array next to each object.
enum class EInternalObjectFlags : int32
{
    None = 0,
    Garbage = 1 << 21,
    ReachableInCluster = 1 << 23,
    ClusterRoot = 1 << 24,
    // A native type, or a package holding native types: never collected.
    Native = 1 << 25,
    Async = 1 << 26,
    AsyncLoading = 1 << 27,
    Unreachable = 1 << 28,
    RootSet = 1 << 30,
    PendingConstruction = static_cast<int32>(1u << 31),
};
TW_UOBJECT_ENUM_FLAGS(EInternalObjectFlags)

// ---------------------------------------------------------------------------------------------
// Class flags.
enum EClassFlags : uint32
{
    CLASS_None = 0x00000000u,
    CLASS_Abstract = 0x00000001u,
    CLASS_DefaultConfig = 0x00000002u,
    CLASS_Config = 0x00000004u,
    CLASS_Transient = 0x00000008u,
    CLASS_Optional = 0x00000010u,
    CLASS_MatchedSerializers = 0x00000020u,
    CLASS_ProjectUserConfig = 0x00000040u,
    CLASS_Native = 0x00000080u,
    CLASS_NotPlaceable = 0x00000200u,
    CLASS_PerObjectConfig = 0x00000400u,
    CLASS_ReplicationDataIsSetUp = 0x00000800u,
    CLASS_EditInlineNew = 0x00001000u,
    CLASS_CollapseCategories = 0x00002000u,
    CLASS_Interface = 0x00004000u,
    CLASS_Const = 0x00010000u,
    CLASS_NeedsDeferredDependencyLoading = 0x00020000u,
    CLASS_CompiledFromBlueprint = 0x00040000u,
    CLASS_MinimalAPI = 0x00080000u,
    CLASS_RequiredAPI = 0x00100000u,
    CLASS_DefaultToInstanced = 0x00200000u,
    CLASS_TokenStreamAssembled = 0x00400000u,
    CLASS_HasInstancedReference = 0x00800000u,
    CLASS_Hidden = 0x01000000u,
    CLASS_Deprecated = 0x02000000u,
    CLASS_HideDropDown = 0x04000000u,
    CLASS_GlobalUserConfig = 0x08000000u,
    CLASS_Intrinsic = 0x10000000u,
    CLASS_Constructed = 0x20000000u,
    CLASS_ConfigDoNotCheckDefaults = 0x40000000u,
    CLASS_NewerVersionExists = 0x80000000u,
};
TW_UOBJECT_ENUM_FLAGS(EClassFlags)

// Flags a class passes on to its subclasses.
inline constexpr EClassFlags CLASS_Inherit = CLASS_Transient | CLASS_Optional | CLASS_DefaultConfig | CLASS_Config |
                                             CLASS_PerObjectConfig | CLASS_ConfigDoNotCheckDefaults | CLASS_NotPlaceable |
                                             CLASS_Const | CLASS_HasInstancedReference | CLASS_Deprecated |
                                             CLASS_DefaultToInstanced | CLASS_GlobalUserConfig | CLASS_ProjectUserConfig;

// Fast type tests for the engine's base classes and the field classes.
enum EClassCastFlags : uint64
{
    CASTCLASS_None = 0x0000000000000000ull,
    CASTCLASS_UField = 0x0000000000000001ull,
    CASTCLASS_FInt8Property = 0x0000000000000002ull,
    CASTCLASS_UEnum = 0x0000000000000004ull,
    CASTCLASS_UStruct = 0x0000000000000008ull,
    CASTCLASS_UScriptStruct = 0x0000000000000010ull,
    CASTCLASS_UClass = 0x0000000000000020ull,
    CASTCLASS_FByteProperty = 0x0000000000000040ull,
    CASTCLASS_FIntProperty = 0x0000000000000080ull,
    CASTCLASS_FFloatProperty = 0x0000000000000100ull,
    CASTCLASS_FUInt64Property = 0x0000000000000200ull,
    CASTCLASS_FClassProperty = 0x0000000000000400ull,
    CASTCLASS_FUInt32Property = 0x0000000000000800ull,
    CASTCLASS_FInterfaceProperty = 0x0000000000001000ull,
    CASTCLASS_FNameProperty = 0x0000000000002000ull,
    CASTCLASS_FStrProperty = 0x0000000000004000ull,
    CASTCLASS_FProperty = 0x0000000000008000ull,
    CASTCLASS_FObjectProperty = 0x0000000000010000ull,
    CASTCLASS_FBoolProperty = 0x0000000000020000ull,
    CASTCLASS_FUInt16Property = 0x0000000000040000ull,
    CASTCLASS_UFunction = 0x0000000000080000ull,
    CASTCLASS_FStructProperty = 0x0000000000100000ull,
    CASTCLASS_FArrayProperty = 0x0000000000200000ull,
    CASTCLASS_FInt64Property = 0x0000000000400000ull,
    CASTCLASS_FDelegateProperty = 0x0000000000800000ull,
    CASTCLASS_FNumericProperty = 0x0000000001000000ull,
    CASTCLASS_FMulticastDelegateProperty = 0x0000000002000000ull,
    CASTCLASS_FObjectPropertyBase = 0x0000000004000000ull,
    CASTCLASS_FWeakObjectProperty = 0x0000000008000000ull,
    CASTCLASS_FLazyObjectProperty = 0x0000000010000000ull,
    CASTCLASS_FSoftObjectProperty = 0x0000000020000000ull,
    CASTCLASS_FTextProperty = 0x0000000040000000ull,
    CASTCLASS_FInt16Property = 0x0000000080000000ull,
    CASTCLASS_FDoubleProperty = 0x0000000100000000ull,
    CASTCLASS_FSoftClassProperty = 0x0000000200000000ull,
    CASTCLASS_UPackage = 0x0000000400000000ull,
    CASTCLASS_ULevel = 0x0000000800000000ull,
    CASTCLASS_AActor = 0x0000001000000000ull,
    CASTCLASS_APlayerController = 0x0000002000000000ull,
    CASTCLASS_APawn = 0x0000004000000000ull,
    CASTCLASS_USceneComponent = 0x0000008000000000ull,
    CASTCLASS_UPrimitiveComponent = 0x0000010000000000ull,
    CASTCLASS_FMapProperty = 0x0000400000000000ull,
    CASTCLASS_FSetProperty = 0x0000800000000000ull,
    CASTCLASS_FEnumProperty = 0x0001000000000000ull,
    CASTCLASS_FMulticastInlineDelegateProperty = 0x0004000000000000ull,
    CASTCLASS_FMulticastSparseDelegateProperty = 0x0008000000000000ull,
    CASTCLASS_FFieldPathProperty = 0x0010000000000000ull,
    CASTCLASS_FOptionalProperty = 0x0100000000000000ull,
};
TW_UOBJECT_ENUM_FLAGS(EClassCastFlags)

// ---------------------------------------------------------------------------------------------
// Property flags.
enum EPropertyFlags : uint64
{
    CPF_None = 0,
    CPF_Edit = 0x0000000000000001ull,
    CPF_ConstParm = 0x0000000000000002ull,
    CPF_BlueprintVisible = 0x0000000000000004ull,
    CPF_ExportObject = 0x0000000000000008ull,
    CPF_BlueprintReadOnly = 0x0000000000000010ull,
    CPF_Net = 0x0000000000000020ull,
    CPF_EditFixedSize = 0x0000000000000040ull,
    CPF_Parm = 0x0000000000000080ull,
    CPF_OutParm = 0x0000000000000100ull,
    CPF_ZeroConstructor = 0x0000000000000200ull,
    CPF_ReturnParm = 0x0000000000000400ull,
    CPF_DisableEditOnTemplate = 0x0000000000000800ull,
    CPF_NonNullable = 0x0000000000001000ull,
    CPF_Transient = 0x0000000000002000ull,
    CPF_Config = 0x0000000000004000ull,
    CPF_RequiredParm = 0x0000000000008000ull,
    CPF_DisableEditOnInstance = 0x0000000000010000ull,
    CPF_EditConst = 0x0000000000020000ull,
    CPF_GlobalConfig = 0x0000000000040000ull,
    CPF_InstancedReference = 0x0000000000080000ull,
    CPF_DuplicateTransient = 0x0000000000200000ull,
    CPF_SaveGame = 0x0000000001000000ull,
    CPF_NoClear = 0x0000000002000000ull,
    CPF_ReferenceParm = 0x0000000008000000ull,
    CPF_BlueprintAssignable = 0x0000000010000000ull,
    CPF_Deprecated = 0x0000000020000000ull,
    CPF_IsPlainOldData = 0x0000000040000000ull,
    CPF_RepSkip = 0x0000000080000000ull,
    CPF_RepNotify = 0x0000000100000000ull,
    CPF_Interp = 0x0000000200000000ull,
    CPF_NonTransactional = 0x0000000400000000ull,
    CPF_EditorOnly = 0x0000000800000000ull,
    CPF_NoDestructor = 0x0000001000000000ull,
    CPF_AutoWeak = 0x0000004000000000ull,
    CPF_ContainsInstancedReference = 0x0000008000000000ull,
    CPF_AssetRegistrySearchable = 0x0000010000000000ull,
    CPF_SimpleDisplay = 0x0000020000000000ull,
    CPF_AdvancedDisplay = 0x0000040000000000ull,
    CPF_Protected = 0x0000080000000000ull,
    CPF_BlueprintCallable = 0x0000100000000000ull,
    CPF_BlueprintAuthorityOnly = 0x0000200000000000ull,
    CPF_TextExportTransient = 0x0000400000000000ull,
    CPF_NonPIEDuplicateTransient = 0x0000800000000000ull,
    CPF_ExposeOnSpawn = 0x0001000000000000ull,
    CPF_PersistentInstance = 0x0002000000000000ull,
    CPF_UObjectWrapper = 0x0004000000000000ull,
    CPF_HasGetValueTypeHash = 0x0008000000000000ull,
    CPF_NativeAccessSpecifierPublic = 0x0010000000000000ull,
    CPF_NativeAccessSpecifierProtected = 0x0020000000000000ull,
    CPF_NativeAccessSpecifierPrivate = 0x0040000000000000ull,
    CPF_SkipSerialization = 0x0080000000000000ull,
    CPF_AllFlags = 0xFFFFFFFFFFFFFFFFull,
};
TW_UOBJECT_ENUM_FLAGS(EPropertyFlags)

// Flags that a container's inner property takes over from the container.
inline constexpr EPropertyFlags CPF_PropagateToArrayInner = CPF_ExportObject | CPF_PersistentInstance | CPF_InstancedReference |
                                                            CPF_ContainsInstancedReference | CPF_Config | CPF_EditConst |
                                                            CPF_Deprecated | CPF_EditorOnly | CPF_AutoWeak | CPF_UObjectWrapper;
inline constexpr EPropertyFlags CPF_PropagateToSetElement = CPF_PropagateToArrayInner;
inline constexpr EPropertyFlags CPF_PropagateToMapKey = CPF_PropagateToArrayInner;
inline constexpr EPropertyFlags CPF_PropagateToMapValue = CPF_PropagateToArrayInner;
inline constexpr EPropertyFlags CPF_PropagateToOptionalInner = CPF_PropagateToArrayInner;
inline constexpr EPropertyFlags CPF_ParmFlags = CPF_Parm | CPF_OutParm | CPF_ReturnParm | CPF_RequiredParm |
                                                CPF_ReferenceParm | CPF_ConstParm;

// ---------------------------------------------------------------------------------------------
// Function flags.
enum EFunctionFlags : uint32
{
    FUNC_None = 0x00000000u,
    FUNC_Final = 0x00000001u,
    FUNC_RequiredAPI = 0x00000002u,
    FUNC_BlueprintAuthorityOnly = 0x00000004u,
    FUNC_BlueprintCosmetic = 0x00000008u,
    FUNC_Net = 0x00000040u,
    FUNC_NetReliable = 0x00000080u,
    FUNC_NetRequest = 0x00000100u,
    FUNC_Exec = 0x00000200u,
    FUNC_Native = 0x00000400u,
    FUNC_Event = 0x00000800u,
    FUNC_NetResponse = 0x00001000u,
    FUNC_Static = 0x00002000u,
    FUNC_NetMulticast = 0x00004000u,
    FUNC_UbergraphFunction = 0x00008000u,
    FUNC_MulticastDelegate = 0x00010000u,
    FUNC_Public = 0x00020000u,
    FUNC_Private = 0x00040000u,
    FUNC_Protected = 0x00080000u,
    FUNC_Delegate = 0x00100000u,
    FUNC_NetServer = 0x00200000u,
    FUNC_HasOutParms = 0x00400000u,
    FUNC_HasDefaults = 0x00800000u,
    FUNC_NetClient = 0x01000000u,
    FUNC_DLLImport = 0x02000000u,
    FUNC_BlueprintCallable = 0x04000000u,
    FUNC_BlueprintEvent = 0x08000000u,
    FUNC_BlueprintPure = 0x10000000u,
    FUNC_EditorOnly = 0x20000000u,
    FUNC_Const = 0x40000000u,
    FUNC_NetValidate = 0x80000000u,
    FUNC_AllFlags = 0xFFFFFFFFu,
};
TW_UOBJECT_ENUM_FLAGS(EFunctionFlags)

inline constexpr EFunctionFlags FUNC_NetFuncFlags = FUNC_Net | FUNC_NetReliable | FUNC_NetServer | FUNC_NetClient | FUNC_NetMulticast;

// Where a call of a function runs (GetFunctionCallspace).
namespace FunctionCallspace
{
enum Type
{
    Absorbed = 0x0,
    Remote = 0x1,
    Local = 0x2,
};
}

// Text import/export options.
enum EPropertyPortFlags : uint32
{
    PPF_None = 0,
    PPF_Localized = 0x00000001,
    // Strings and names are written with quotes, as inside structs and containers.
    PPF_Delimited = 0x00000002,
    PPF_CheckReferences = 0x00000004,
    PPF_ExportsNotFullyQualified = 0x00000008,
    PPF_AttemptNonQualifiedSearch = 0x00000010,
    PPF_RestrictImportTypes = 0x00000020,
    PPF_SubobjectsOnly = 0x00000100,
    PPF_DeepComparison = 0x00000200,
    PPF_DeepCompareInstances = 0x00000400,
    PPF_Copy = 0x00000800,
    PPF_Duplicate = 0x00001000,
    PPF_SimpleObjectText = 0x00002000,
    PPF_ParsingDefaultProperties = 0x00008000,
    PPF_IncludeTransient = 0x00020000,
    PPF_PropertyWindow = 0x00080000,
    PPF_NoInternalArcheType = 0x00100000,
};

// How a property iteration walks a struct hierarchy.
enum class EFieldIterationFlags : uint8
{
    None = 0,
    IncludeSuper = 1 << 0,
    IncludeDeprecated = 1 << 1,
    IncludeInterfaces = 1 << 2,
    IncludeAll = IncludeSuper | IncludeDeprecated | IncludeInterfaces,
    Default = IncludeSuper | IncludeDeprecated,
};
TW_UOBJECT_ENUM_FLAGS(EFieldIterationFlags)

namespace EFieldIteratorFlags
{
enum SuperClassFlags
{
    ExcludeSuper = 0,
    IncludeSuper
};
enum DeprecatedPropertyFlags
{
    ExcludeDeprecated = 0,
    IncludeDeprecated
};
enum InterfaceClassFlags
{
    ExcludeInterfaces = 0,
    IncludeInterfaces
};
}

enum class EIncludeSuperFlag
{
    ExcludeSuper,
    IncludeSuper
};

// ---------------------------------------------------------------------------------------------
// Reflection declaration macros.

class UClass;
class UScriptStruct;
class UEnum;
class FObjectInitializer;
class FReferenceCollector;
namespace TW::Reflection
{
template <typename T>
class TClassBuilder;
template <typename T>
class TStructBuilder;
template <typename T>
class TEnumBuilder;
// Specialized by DECLARE_ENUM; defined by IMPLEMENT_ENUM.
template <typename T>
struct TEnumStatics;
// The script struct of T: found through TW_GetStaticStruct(T*), which IMPLEMENT_STRUCT defines and
// DECLARE_STRUCT / TW_STRUCT declare.
template <typename T>
UScriptStruct* StaticStructOf()
{
    return TW_GetStaticStruct(static_cast<T*>(nullptr));
}
// Records that a class's, struct's or enum's builder calls have run.
struct FClassRegistrar
{
};
struct FStructRegistrar
{
};
struct FEnumRegistrar
{
};
template <typename T>
struct TStructRegistrarHolder
{
    using ThisStruct = T;
    static FStructRegistrar Value;
};
}

// In the body of a class derived from UObject: names the class and its parent. Gives StaticClass(),
// ThisClass, Super and the registration hook. Reflected types live in the global namespace.
#define DECLARE_CLASS(TClass, TSuperClass) \
private: \
    static ::TW::Reflection::FClassRegistrar TW_Registrar; \
    friend class ::TW::Reflection::TClassBuilder<TClass>; \
\
public: \
    using ThisClass = TClass; \
    using Super = TSuperClass; \
    static UClass* StaticClass(); \
    static constexpr const TCHAR* StaticClassCppName() { return TEXT(#TClass); } \
\
private:

// In a .cpp file, followed by builder calls (.Property(...), .Function(...), .Abstract() ...) and ';'.
// The module of the class is the module that compiles this line. The builder calls run in the
// class's scope, so private members can be named.
#define IMPLEMENT_CLASS(TClass) \
    UClass* TClass::StaticClass() { return ::TW::Reflection::TClassBuilder<TClass>::GetClass(TEXT(TW_MODULE_NAME)); } \
    ::TW::Reflection::FClassRegistrar TClass::TW_Registrar = ::TW::Reflection::TClassBuilder<TClass>::Begin(TEXT(TW_MODULE_NAME))

// In the body of a struct: gives StaticStruct() and ThisStruct.
#define DECLARE_STRUCT(TStruct) \
public: \
    using ThisStruct = TStruct; \
    friend struct ::TW::Reflection::TStructRegistrarHolder<TStruct>; \
    friend UScriptStruct* TW_GetStaticStruct(TStruct*); \
    static UScriptStruct* StaticStruct() { return TW_GetStaticStruct(static_cast<TStruct*>(nullptr)); }

// After a struct that cannot carry DECLARE_STRUCT (a type of another module), at global scope:
// TBaseStructure<TStruct>::Get() and StaticStruct<TStruct>() then find it.
#define TW_STRUCT(TStruct) UScriptStruct* TW_GetStaticStruct(TStruct*);

// In a .cpp file at global scope, followed by .Property(...) calls and ';'. Works for both forms.
#define IMPLEMENT_STRUCT(TStruct) \
    UScriptStruct* TW_GetStaticStruct(TStruct*) \
    { \
        return ::TW::Reflection::TStructBuilder<TStruct>::GetStruct(TEXT(#TStruct), TEXT(TW_MODULE_NAME)); \
    } \
    template <> \
    ::TW::Reflection::FStructRegistrar TW::Reflection::TStructRegistrarHolder<TStruct>::Value = \
        ::TW::Reflection::TStructBuilder<TStruct>::Begin(TEXT(#TStruct), TEXT(TW_MODULE_NAME))

// At global scope after the enum (enum class, plain enum, or the Type of a namespaced enum).
#define DECLARE_ENUM(TEnum) \
    template <> \
    struct TW::Reflection::TEnumStatics<TEnum> \
    { \
        static UEnum* Get(); \
    };

// In a .cpp file at global scope, followed by .Value("A", EFoo::A) calls and ';'.
#define IMPLEMENT_ENUM(TEnum) \
    UEnum* TW::Reflection::TEnumStatics<TEnum>::Get() { return ::TW::Reflection::TEnumBuilder<TEnum>::GetEnum(TEXT(#TEnum), TEXT(TW_MODULE_NAME)); } \
    static ::TW::Reflection::FEnumRegistrar TW_PREPROCESSOR_JOIN(TW_EnumRegistrar_, __COUNTER__) = \
        ::TW::Reflection::TEnumBuilder<TEnum>::Begin(TEXT(#TEnum), TEXT(TW_MODULE_NAME))

#define TW_PREPROCESSOR_JOIN_INNER(A, B) A##B
#define TW_PREPROCESSOR_JOIN(A, B) TW_PREPROCESSOR_JOIN_INNER(A, B)

#ifndef TW_MODULE_NAME
#define TW_MODULE_NAME "Unknown"
#endif
