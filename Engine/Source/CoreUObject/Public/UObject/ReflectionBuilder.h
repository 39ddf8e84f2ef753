/*
 * Builds the runtime description of C++ classes, structs and enums out of their types and member
 * pointers. A builder chain starts from the one class, struct or enum object of its type, and each
 * call makes a property, function or value, has it checked, then attaches it or leaves it out.
 * Property kinds are chosen at compile time by CreatePropertyFor, which calls itself for container
 * elements and function parameters. Type-erased tables and virtual operations let code without the
 * C++ type handle values. Functions are called through a shared thunk whose frame offsets come
 * from the same layout as their parameter properties.
 */
#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_REFLECTIONBUILDER_H
#define TW_COREUOBJECT_REFLECTIONBUILDER_H

// The builders behind IMPLEMENT_CLASS, IMPLEMENT_STRUCT and IMPLEMENT_ENUM, the deduction of a
// property's kind from its C++ type, native function thunks, and the dynamic delegate types.
//
//   IMPLEMENT_CLASS(ARZ_Crate)
//       .Property("Count", &ThisClass::Count, CPF_SaveGame | CPF_Edit)
//       .Property("Tags", &ThisClass::Tags, CPF_SaveGame)            // TArray<FName>
//       .BitProperty("bOpen", &ThisClass::Flags, 0x04, CPF_SaveGame)  // one bit of a uint8
//       .Property("Seed", &ThisClass::Seed, CPF_None)
//           .Replicated(COND_InitialOnly, &ThisClass::OnRep_Seed)
//       .Function("Open", &ThisClass::Open, FUNC_BlueprintCallable, {"Force", {"Delay", "0.5"}})
//       .Event("ReceiveOpened", &ThisClass::ReceiveOpened_Implementation, FUNC_None, {"ByWhom"})
//       .Config("Game");

#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/ParamLayout.h"
#include "UObject/Package.h"
#include "StructUtils/InstancedStruct.h"
#include "Templates/SubclassOf.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Misc/Optional.h"
#include "Templates/Tuple.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

// An enum value kept in a uint8 (reflected as a byte property bound to the enum).
template <typename TEnum>
class TEnumAsByte
{
public:
    using EnumType = TEnum;

    TEnumAsByte() = default;
    // Implicit, so an enumerator can be assigned or passed directly. The cast keeps the low eight
    // bits, so an enumerator of 257 would be stored as 1.
    TEnumAsByte(TEnum InValue) : Value(static_cast<uint8>(InValue)) {}
    // The integer constructors are explicit, so a raw number becomes an enum value only where the
    // caller says so.
    explicit TEnumAsByte(int32 InValue) : Value(static_cast<uint8>(InValue)) {}
    explicit TEnumAsByte(uint8 InValue) : Value(InValue) {}

    TEnumAsByte& operator=(TEnum InValue)
    {
        Value = static_cast<uint8>(InValue);
        return *this;
    }
    // Implicit as well, which lets the wrapper stand in a switch or a comparison that expects the
    // enum itself.
    operator TEnum() const { return static_cast<TEnum>(Value); }
    TEnum GetValue() const { return static_cast<TEnum>(Value); }
    uint8 GetIntValue() const { return Value; }
    friend bool operator==(TEnumAsByte A, TEnumAsByte B) { return A.Value == B.Value; }
    friend bool operator==(TEnumAsByte A, TEnum B) { return A.Value == static_cast<uint8>(B); }
    // The byte is its own hash. Having this friend makes the type satisfy CHashable, so its
    // properties get CPF_HasGetValueTypeHash.
    friend uint32 GetTypeHash(const TEnumAsByte& E) { return E.Value; }

private:
    uint8 Value = 0;
};

namespace TW::Reflection
{
// ---------------------------------------------------------------------------------------------
// Object-system services the builders use (defined in the module).

struct FNativeClassParams
{
    const TCHAR* CppName = nullptr;
    const TCHAR* ModuleName = nullptr;
    int32 Size = 0;
    int32 Alignment = 1;
    // Stays null for a C++ abstract class, which cannot be instantiated; TClassBuilder::GetClass
    // then sets CLASS_Abstract instead.
    UClass::ClassConstructorType Constructor = nullptr;
    UClass::ClassAddReferencedObjectsType AddReferencedObjects = nullptr;
    // A function rather than a finished UClass pointer, so that filling in these parameters does
    // not already force the parent to be created. It stays null for the root, whose Super is
    // itself.
    UClass* (*GetSuperClass)() = nullptr;
    EClassFlags Flags = CLASS_None;
    EClassCastFlags CastFlags = CASTCLASS_None;
};
// Makes the class object; stores it in OutSlot before its parent is resolved, so classes whose
// registration refers back to them (UObject, UClass) are built without recursion.
void CreateNativeClass(UClass*& OutSlot, const FNativeClassParams& Params);
// Takes over the operations object; TStructBuilder reads it back through GetCppStructOps() to set
// the net serialization flags.
UScriptStruct* CreateNativeStruct(const TCHAR* CppName, const TCHAR* ModuleName, std::unique_ptr<ICppStructOps> Ops);
UEnum* CreateNativeEnum(const TCHAR* CppName, const TCHAR* ModuleName, UEnum::ECppForm Form);
// MakeNativeFunction treats a null result as a refusal and passes the null on to the builder.
UFunction* CreateNativeFunction(UObject* Outer, FName Name);
// A name for the n-th unnamed parameter.
FName MakeParamName(int32 Index);
// Strips "&UFoo::" from a member-function text ("&UFoo::OnHit" -> "OnHit").
FName FunctionNameFromText(const TCHAR* Text);
void ReportReflectionError(const FString& Message);
// Registration checks. Each reports what it refuses (an error in the log at start-up, naming the
// type and the member) and returns false; the builder then leaves the member out.
// A property must have a valid name that no other property of the struct and no function of the
// class has (a parent's property it may hide), and must not describe a member that another property
// of the struct or its parents already describes.
bool CheckNewProperty(const UStruct* Owner, const FProperty* Property);
// A function must have a valid name, new in its class and no property's.
bool CheckNewFunction(const UClass* Class, FName Name);
// The parameters of a function must have valid names, each once.
bool CheckParameterNames(const UFunction* Function);
// Binds a byte property to an enum; anything else is refused.
bool BindPropertyToEnum(const UStruct* Owner, FProperty* Property, UEnum* Enum);
// Refuses a value name the enum has already, or one that is no valid name.
bool AddEnumEntry(UEnum* Enum, const FString& ShortName, int64 Value, const TCHAR* AuthoredName);
// Passes a class's inheritable flags, config name and outer restriction on to the subclasses that
// were made before its registration ran.
void PropagateToSubclasses(UClass* Class);

// ---------------------------------------------------------------------------------------------
// Type classification.

template <typename T>
concept CReflectedClass = std::is_base_of_v<UObject, T>;
// The probe passes a T*, so the TW_GetStaticStruct overload declared beside the struct is found by
// argument-dependent lookup. UObject types are ruled out first, because they are reflected by
// reference and not as embedded values.
template <typename T>
concept CReflectedStruct = !std::is_base_of_v<UObject, T> && requires(T* P) {
    { TW_GetStaticStruct(P) } -> std::same_as<UScriptStruct*>;
};
// Holds only for enums with a usable TEnumStatics specialization. Other enums fail it without a
// compile error and are reflected as their plain underlying integer.
template <typename T>
concept CReflectedEnum = std::is_enum_v<T> && requires { TEnumStatics<T>::Get(); };
template <typename T>
concept CNativeInterfaceType = requires { typename T::UClassType; } && !std::is_base_of_v<UObject, T>;

// These traits match the exact type. A reference or a const container does not match, which is why
// parameter types are decayed before a property is made for them.
template <typename T>
struct TIsTArrayType : std::false_type
{
};
template <typename E>
struct TIsTArrayType<TArray<E>> : std::true_type
{
};

template <typename T>
struct TIsTSetType : std::false_type
{
};
// The pack accepts whatever further template arguments the set has, such as a custom key function
// type.
template <typename... A>
struct TIsTSetType<TSet<A...>> : std::true_type
{
};
template <typename T>
struct TMapTypes
{
    static constexpr bool bIsMap = false;
};
// Rest absorbs any arguments after key and value, so a map with a custom allocator or key
// functions still yields its Key and Value.
template <typename K, typename V, typename... Rest>
struct TMapTypes<TMap<K, V, Rest...>>
{
    static constexpr bool bIsMap = true;
    using Key = K;
    using Value = V;
};
template <typename T>
struct TIsTOptionalType : std::false_type
{
};
template <typename E>
struct TIsTOptionalType<TOptional<E>> : std::true_type
{
};
template <typename T>
concept CSetType = TIsTSetType<T>::value;
template <typename T>
concept CMapType = TMapTypes<T>::bIsMap;
template <typename T>
concept COptionalType = TIsTOptionalType<T>::value;
// Both conditions are needed: the marker shows that the type can supply a signature function, and
// the base separates single-cast from multicast. A bare FScriptDelegate is matched by a later
// branch of its own and gets a null signature.
template <typename T>
concept CDynamicDelegate = requires { T::TW_bIsDynamicDelegate; } && std::is_base_of_v<FScriptDelegate, T>;
template <typename T>
concept CDynamicMulticastDelegate = requires { T::TW_bIsDynamicDelegate; } && std::is_base_of_v<FMulticastScriptDelegate, T>;
// Looks for a GetTypeHash callable on a const value. Property flags and struct operations both
// rely on this one test, so they agree on whether a type is hashable.
template <typename T>
concept CHashable = requires(const T& V) { { GetTypeHash(V) } -> std::convertible_to<uint32>; };
template <typename T>
concept CEqualityComparable = requires(const T& A, const T& B) { { A == B } -> std::convertible_to<bool>; };

// Matches templates that take exactly one type parameter. Templates with more, such as sets and
// maps, need the traits above.
template <template <typename> class Tmpl, typename T>
struct TIsInstanceOf : std::false_type
{
};
template <template <typename> class Tmpl, typename A>
struct TIsInstanceOf<Tmpl, Tmpl<A>> : std::true_type
{
    using Arg = A;
};
template <template <typename> class Tmpl, typename T>
inline constexpr bool TIsInstanceOf_V = TIsInstanceOf<Tmpl, T>::value;

// The primary template has no Type member, so asking for the argument of a non-matching type is a
// substitution failure and not a wrong answer.
template <typename T>
struct TTemplateArg
{
};
template <template <typename> class Tmpl, typename A>
struct TTemplateArg<Tmpl<A>>
{
    using Type = A;
};

// Derives flags from what the compiler knows of T. Example: TEnumAsByte has a default member
// initializer, so it is not trivially default constructible and gets no CPF_ZeroConstructor; it is
// trivially copyable and destructible and has a hash, so it gets CPF_NoDestructor,
// CPF_IsPlainOldData and CPF_HasGetValueTypeHash.
template <typename T>
constexpr EPropertyFlags AutoPropertyFlags()
{
    EPropertyFlags Flags = CPF_None;
    // FName and object pointers are listed by name because the triviality test alone would miss
    // them if their default constructors are user-written. A type added here must be validly
    // default-constructed by zeroed memory.
    if constexpr (std::is_trivially_default_constructible_v<T> || std::is_arithmetic_v<T> || std::is_enum_v<T> ||
                  std::is_pointer_v<T> || std::is_same_v<T, FName> || TIsTObjectPtr<T>::value)
    {
        Flags |= CPF_ZeroConstructor;
    }
    if constexpr (std::is_trivially_destructible_v<T>) Flags |= CPF_NoDestructor;
    // Plain old data means that bytes may be copied without running constructors or destructors,
    // so both traits are required.
    if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>) Flags |= CPF_IsPlainOldData;
    if constexpr (CHashable<T>) Flags |= CPF_HasGetValueTypeHash;
    return Flags;
}

// ---------------------------------------------------------------------------------------------
// Struct operations from the C++ type.

template <typename T>
class TCppStructOps final : public ICppStructOps
{
public:
    TCppStructOps() : ICppStructOps(static_cast<int32>(sizeof(T)), static_cast<int32>(alignof(T))) {}

    // Placement new into raw memory of suitable size and alignment. The parentheses
    // value-initialize, so a struct without a user-written constructor comes out zeroed.
    void Construct(void* Dest) const override { new (Dest) T(); }
    void Destruct(void* Dest) const override { static_cast<T*>(Dest)->~T(); }
    // Assigns element by element, so Dest must already hold ArrayDim constructed values. An
    // ArrayDim of 0 copies nothing.
    void Copy(void* Dest, const void* Src, int32 ArrayDim) const override
    {
        for (int32 I = 0; I < ArrayDim; ++I) static_cast<T*>(Dest)[I] = static_cast<const T*>(Src)[I];
    }
    // This is stricter than being zero in practice: a struct with a member written as int32 X = 0
    // has a non-trivial constructor and answers false.
    bool HasZeroConstructor() const override { return std::is_trivially_default_constructible_v<T>; }
    bool HasDestructor() const override { return !std::is_trivially_destructible_v<T>; }
    bool IsPlainOldData() const override { return std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>; }
    bool HasIdentical() const override { return CEqualityComparable<T>; }
    // The return value tells whether a comparison was made, and bOutResult holds its outcome. When
    // T has no operator==, false is returned and bOutResult is left untouched, so test the return
    // value first.
    bool Identical(const void* A, const void* B, uint32 PortFlags, bool& bOutResult) const override
    {
        if constexpr (CEqualityComparable<T>)
        {
            bOutResult = *static_cast<const T*>(A) == *static_cast<const T*>(B);
            return true;
        }
        else
        {
            return false;
        }
    }
    bool HasExportTextItem() const override
    {
        return requires(const T& V, FString& S) { V.ExportTextItem(S, V, nullptr, 0, nullptr); } ||
               requires(const T& V, FString& S) { ExportStructTextItem(S, V, 0); };
    }
    // True when the text comes from the free function alone. A member ExportTextItem takes
    // precedence, here and in ExportTextItem below.
    bool ExportsMemberwiseText() const override
    {
        return !requires(const T& V, FString& S) { V.ExportTextItem(S, V, nullptr, 0, nullptr); } &&
               requires(const T& V, FString& S) { ExportStructTextItem(S, V, 0); };
    }
    bool ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
                        int32 PortFlags, UObject* ExportRootScope) const override
    {
        if constexpr (requires(const T& V, FString& S) { V.ExportTextItem(S, V, nullptr, 0, nullptr); })
        {
            // The member function takes its default by reference, so a null DefaultValue needs a
            // real object to refer to. This one is built on first use and shared by later calls.
            static const T Empty{};
            return static_cast<const T*>(PropertyValue)
                ->ExportTextItem(ValueStr, DefaultValue ? *static_cast<const T*>(DefaultValue) : Empty, Parent, PortFlags, ExportRootScope);
        }
        else if constexpr (requires(const T& V, FString& S) { ExportStructTextItem(S, V, 0); })
        {
            // A value type whose text form is written by a free function (Core's math types).
            return ExportStructTextItem(ValueStr, *static_cast<const T*>(PropertyValue), PortFlags);
        }
        else
        {
            return false;
        }
    }
    bool HasImportTextItem() const override
    {
        return requires(T& V, const TCHAR*& B) { V.ImportTextItem(B, 0, nullptr, nullptr); };
    }
    bool ImportTextItem(const TCHAR*& Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override
    {
        if constexpr (requires(T& V, const TCHAR*& B) { V.ImportTextItem(B, 0, nullptr, nullptr); })
        {
            return static_cast<T*>(Data)->ImportTextItem(Buffer, PortFlags, OwnerObject, ErrorText);
        }
        else
        {
            return false;
        }
    }
    bool HasAddStructReferencedObjects() const override
    {
        return requires(T& V, FReferenceCollector& C) { V.AddStructReferencedObjects(C); };
    }
    // Does nothing for a type without the member, so calling it without asking
    // HasAddStructReferencedObjects first is harmless but reports no references.
    void AddStructReferencedObjects(void* Data, FReferenceCollector& Collector) const override
    {
        if constexpr (requires(T& V, FReferenceCollector& C) { V.AddStructReferencedObjects(C); })
        {
            static_cast<T*>(Data)->AddStructReferencedObjects(Collector);
        }
    }
    bool HasGetTypeHash() const override { return CHashable<T>; }
    uint32 GetStructTypeHash(const void* Src) const override
    {
        // The fallback 0 is also a possible real hash, so HasGetTypeHash is the way to tell the
        // two apart.
        if constexpr (CHashable<T>) return GetTypeHash(*static_cast<const T*>(Src));
        else return 0;
    }
    bool HasNetSerializer() const override
    {
        return requires(T& V, FBitArchive& Ar, UPackageMap* Map, bool& bOk) { { V.NetSerialize(Ar, Map, bOk) } -> std::convertible_to<bool>; };
    }
    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess, void* Data) const override
    {
        if constexpr (requires(T& V, FBitArchive& A, UPackageMap* M, bool& bOk) { { V.NetSerialize(A, M, bOk) } -> std::convertible_to<bool>; })
        {
            return static_cast<T*>(Data)->NetSerialize(Ar, Map, bOutSuccess);
        }
        else
        {
            // Both the result and the out flag are set, so a caller that looks at either one sees
            // that nothing was serialized.
            bOutSuccess = false;
            return false;
        }
    }
    bool HasNetDeltaSerializer() const override
    {
        return requires(T& V, FNetDeltaSerializeInfo& Parms) { { V.NetDeltaSerialize(Parms) } -> std::convertible_to<bool>; };
    }
    bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms, void* Data) const override
    {
        // The probe also requires a result convertible to bool; a NetDeltaSerialize returning void
        // counts as absent.
        if constexpr (requires(T& V, FNetDeltaSerializeInfo& P) { { V.NetDeltaSerialize(P) } -> std::convertible_to<bool>; })
        {
            return static_cast<T*>(Data)->NetDeltaSerialize(DeltaParms);
        }
        else
        {
            return false;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Container operations from the C++ type.

template <typename ClassType, typename MemberType>
int32 OffsetOfMember(MemberType ClassType::*Member)
{
    // The offset is the distance between the member's address and the start of aligned storage in
    // which no object is constructed, so T needs no default constructor. Example: for a struct of
    // two int32 members, the second gives 4. The storage is static, so large classes take no stack
    // space.
    alignas(ClassType) static unsigned char Storage[sizeof(ClassType)];
    const ClassType* Fake = reinterpret_cast<const ClassType*>(Storage);
    return static_cast<int32>(reinterpret_cast<const unsigned char*>(&(Fake->*Member)) - Storage);
}

// These free templates give the operation tables plain function addresses. Destination memory is
// raw here, whereas CopyValue assigns and needs a constructed destination.
template <typename T>
void ConstructValue(void* Dest)
{
    new (Dest) T();
}
template <typename T>
void DestructValue(void* Dest)
{
    static_cast<T*>(Dest)->~T();
}
template <typename T>
void CopyValue(void* Dest, const void* Src)
{
    *static_cast<T*>(Dest) = *static_cast<const T*>(Src);
}
// Fills the part that array, set, map and optional tables have in common. Size and Alignment
// describe the container object itself, not its elements.
template <typename T, typename OpsType>
void FillValueOps(OpsType& Ops)
{
    Ops.Construct = &ConstructValue<T>;
    Ops.Destruct = &DestructValue<T>;
    Ops.Copy = &CopyValue<T>;
    Ops.Size = static_cast<int32>(sizeof(T));
    Ops.Alignment = static_cast<int32>(alignof(T));
}

template <typename ArrayType>
const FScriptArrayOps* GetArrayOps()
{
    // One table for each container type, built on the first call. As a function-local static it
    // outlives the properties that keep a pointer to it, and its initialization runs once even
    // with several threads.
    static const FScriptArrayOps Ops = []
    {
        FScriptArrayOps O;
        FillValueOps<ArrayType>(O);
        O.Num = [](const void* A) { return static_cast<const ArrayType*>(A)->Num(); };
        O.GetData = [](void* A) -> void* { return static_cast<ArrayType*>(A)->GetData(); };
        O.SetNum = [](void* A, int32 N) { static_cast<ArrayType*>(A)->SetNum(N); };
        O.Insert = [](void* A, int32 Index, int32 Count)
        {
            auto& Arr = *static_cast<ArrayType*>(A);
            // Each pass inserts a default element at the same Index and pushes the earlier ones
            // up. Inserting 2 at index 1 of [a, b] gives [a, new, b] and then [a, new, new, b].
            for (int32 I = 0; I < Count; ++I) Arr.Insert(typename ArrayType::ElementType(), Index);
        };
        O.Remove = [](void* A, int32 Index, int32 Count) { static_cast<ArrayType*>(A)->RemoveAt(Index, Count); };
        O.Swap = [](void* A, int32 X, int32 Y) { static_cast<ArrayType*>(A)->Swap(X, Y); };
        O.Empty = [](void* A, int32 Slack) { static_cast<ArrayType*>(A)->Empty(Slack); };
        return O;
    }();
    return &Ops;
}

template <typename SetType>
const FScriptSetOps* GetSetOps()
{
    using E = typename SetType::ElementType;
    using FId = FSetElementId;
    static const FScriptSetOps Ops = []
    {
        FScriptSetOps O;
        FillValueOps<SetType>(O);
        O.Num = [](const void* S) { return static_cast<int32>(static_cast<const SetType*>(S)->Num()); };
        // Sets are sparse: removal leaves holes, so indices run up to GetMaxIndex and not Num. A
        // walk goes from 0 to GetMaxIndex - 1 and asks IsValidIndex before touching a slot.
        O.GetMaxIndex = [](const void* S) { return static_cast<int32>(static_cast<const SetType*>(S)->GetMaxIndex()); };
        O.IsValidIndex = [](const void* S, int32 I)
        {
            // The sign is tested first, so INDEX_NONE or another negative value never reaches the
            // set as an element id.
            return I >= 0 && static_cast<const SetType*>(S)->IsValidId(FId::FromInteger(I));
        };
        O.GetElement = [](void* S, int32 I) -> void*
        {
            // The const is cast away so that reflection can write into the element. A write that
            // changes the element's hash leaves it in the wrong bucket until Rehash runs.
            return const_cast<E*>(&(*static_cast<SetType*>(S))[FId::FromInteger(I)]);
        };
        O.RemoveAt = [](void* S, int32 I) { static_cast<SetType*>(S)->Remove(FId::FromInteger(I)); };
        O.Empty = [](void* S, int32 Slack) { static_cast<SetType*>(S)->Empty(Slack); };
        O.Rehash = [](void* S) { static_cast<SetType*>(S)->Rehash(); };
        // Moves out of the caller's element, which stays constructed; the caller must still
        // destroy it. The result is the slot index.
        O.AddMove = [](void* S, void* Element)
        {
            return static_cast<SetType*>(S)->Add(std::move(*static_cast<E*>(Element))).AsInteger();
        };
        O.Find = [](const void* S, const void* Element)
        {
            const FId Id = static_cast<const SetType*>(S)->FindId(*static_cast<const E*>(Element));
            // An absent element becomes INDEX_NONE, so callers compare indices and need not know
            // the id type.
            return Id.IsValidId() ? Id.AsInteger() : static_cast<int32>(INDEX_NONE);
        };
        return O;
    }();
    return &Ops;
}

template <typename MapType>
const FScriptMapOps* GetMapOps()
{
    using K = typename TMapTypes<MapType>::Key;
    using P = typename MapType::ElementType;
    using FId = FSetElementId;
    static const FScriptMapOps Ops = []
    {
        FScriptMapOps O;
        FillValueOps<MapType>(O);
        O.Num = [](const void* M) { return static_cast<int32>(static_cast<const MapType*>(M)->Num()); };
        O.GetMaxIndex = [](const void* M) { return static_cast<int32>(static_cast<const MapType*>(M)->GetMaxIndex()); };
        O.IsValidIndex = [](const void* M, int32 I)
        {
            // As for sets, map slots can be holes, so this test comes before GetPair or RemoveAt,
            // and negative indices are turned away before an id is made.
            return I >= 0 && static_cast<const MapType*>(M)->IsValidId(FId::FromInteger(I));
        };
        // Returns the whole pair. The key lies at its start and the value ValueOffset bytes
        // further on, which are the offsets the key and value properties of FMapProperty are
        // given.
        O.GetPair = [](void* M, int32 I) -> void*
        {
            return const_cast<P*>(&static_cast<MapType*>(M)->Get(FId::FromInteger(I)));
        };
        O.RemoveAt = [](void* M, int32 I) { static_cast<MapType*>(M)->Remove(FId::FromInteger(I)); };
        O.Empty = [](void* M, int32 Slack) { static_cast<MapType*>(M)->Empty(Slack); };
        O.Rehash = [](void* M) { static_cast<MapType*>(M)->Rehash(); };
        O.AddMove = [](void* M, void* PairPtr)
        {
            P& Pair = *static_cast<P*>(PairPtr);
            MapType& Map = *static_cast<MapType*>(M);
            Map.Add(std::move(Pair.Key), std::move(Pair.Value));
            const FId Id = Map.FindId(Pair.Key);
            return Id.IsValidId() ? Id.AsInteger() : static_cast<int32>(INDEX_NONE);
        };
        // Takes a pointer to a bare key, not to a pair.
        O.FindKey = [](const void* M, const void* Key)
        {
            const FId Id = static_cast<const MapType*>(M)->FindId(*static_cast<const K*>(Key));
            return Id.IsValidId() ? Id.AsInteger() : static_cast<int32>(INDEX_NONE);
        };
        // Lets a caller without the C++ type build a temporary pair in raw memory of PairSize
        // bytes and PairAlignment alignment. It must be ended with DestructPair.
        O.ConstructPair = [](void* Dest) { new (Dest) P(); };
        O.DestructPair = [](void* Dest) { static_cast<P*>(Dest)->~P(); };
        O.PairSize = static_cast<int32>(sizeof(P));
        O.PairAlignment = static_cast<int32>(alignof(P));
        // Measured rather than computed as sizeof(K), because padding may follow the key. A uint8
        // key followed by an int32 value gives 4, not 1.
        O.ValueOffset = OffsetOfMember<P>(&P::Value);
        return O;
    }();
    return &Ops;
}

template <typename OptionalType>
const FScriptOptionalOps* GetOptionalOps()
{
    static const FScriptOptionalOps Ops = []
    {
        FScriptOptionalOps O;
        FillValueOps<OptionalType>(O);
        O.IsSet = [](const void* Opt) { return static_cast<bool>(static_cast<const OptionalType*>(Opt)->IsSet()); };
        // Null when the optional is unset, so callers need no separate IsSet call.
        O.GetValue = [](void* Opt) -> void* { return static_cast<OptionalType*>(Opt)->GetPtrOrNull(); };
        O.Emplace = [](void* Opt) -> void*
        {
            OptionalType& Optional = *static_cast<OptionalType*>(Opt);
            // An optional that is already set keeps its value; only an unset one receives a
            // default value. Either way the returned pointer is to a live value.
            if (!Optional.IsSet()) Optional.Emplace();
            return Optional.GetPtrOrNull();
        };
        O.Reset = [](void* Opt) { static_cast<OptionalType*>(Opt)->Reset(); };
        return O;
    }();
    return &Ops;
}

// ---------------------------------------------------------------------------------------------
// Property factory: a property of the right kind for a C++ type.

template <typename T>
FProperty* CreatePropertyFor(FFieldVariant Owner, FName Name, int32 Offset, EPropertyFlags Flags);

// Chooses by signedness and size instead of by type name, so distinct C++ types of the same shape
// share a kind. Example: uint16 is neither floating nor signed and has size 2, so it becomes an
// FUInt16Property.
template <typename T>
FNumericProperty* CreateNumericProperty(FFieldVariant Owner, FName Name, int32 Offset, EPropertyFlags Flags)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        // The condition depends on T, so it fires only when this function is instantiated for
        // bool. An enum whose underlying type is bool would reach it.
        static_assert(!std::is_same_v<T, bool>, "bool is not numeric");
        return nullptr;
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        if constexpr (sizeof(T) == 4) return new FFloatProperty(Owner, Name, Offset, Flags);
        else return new FDoubleProperty(Owner, Name, Offset, Flags);
    }
    else if constexpr (std::is_signed_v<T>)
    {
        if constexpr (sizeof(T) == 1) return new FInt8Property(Owner, Name, Offset, Flags);
        else if constexpr (sizeof(T) == 2) return new FInt16Property(Owner, Name, Offset, Flags);
        else if constexpr (sizeof(T) == 4) return new FIntProperty(Owner, Name, Offset, Flags);
        else return new FInt64Property(Owner, Name, Offset, Flags);
    }
    else
    {
        if constexpr (sizeof(T) == 1) return new FByteProperty(Owner, Name, Offset, Flags);
        else if constexpr (sizeof(T) == 2) return new FUInt16Property(Owner, Name, Offset, Flags);
        else if constexpr (sizeof(T) == 4) return new FUInt32Property(Owner, Name, Offset, Flags);
        else return new FUInt64Property(Owner, Name, Offset, Flags);
    }
}

template <typename T>
UClass* ClassOrObject()
{
    // void has no StaticClass, so it stands for any object and maps to UObject.
    if constexpr (std::is_same_v<T, void>) return UObject::StaticClass();
    else return T::StaticClass();
}

// A compile-time chain in which the first match wins, so order counts. bool must come before the
// arithmetic branch, which would also accept it, and reflected enums before plain enums, or they
// would lose their UEnum. To support a new type, add a branch ahead of any broader one that also
// matches it.
template <typename T>
FProperty* CreatePropertyForImpl(FFieldVariant Owner, FName Name, int32 Offset, EPropertyFlags Flags)
{
    using FInnerFlags = EPropertyFlags;
    // Only the flags in this mask pass from a container to its element properties; the others stay
    // on the container.
    const FInnerFlags InnerFlags = Flags & CPF_PropagateToArrayInner;
    if constexpr (std::is_same_v<T, bool>)
    {
        // A native bool owns its whole byte, hence the mask 0xFF, a size of 1 and true as the last
        // argument. BitProperty passes a real mask and false.
        return new FBoolProperty(Owner, Name, Offset, Flags, 0xFF, 1, true);
    }
    else if constexpr (CReflectedEnum<T>)
    {
        using U = std::underlying_type_t<T>;
        FEnumProperty* Prop = new FEnumProperty(Owner, Name, Offset, Flags, StaticEnum<T>());
        // The enum property holds a nested integer property at offset 0 for the stored number, so
        // enums of any integer width work. Example: an enum over uint8 gets an FByteProperty
        // inside.
        FNumericProperty* Underlying = CreateNumericProperty<U>(Prop, FName(TEXT("UnderlyingType")), 0, AutoPropertyFlags<U>());
        // Set by hand because CreateNumericProperty is called directly here, bypassing
        // CreatePropertyFor, which otherwise stamps the type id.
        Underlying->NativeTypeId = TypeIdOf<U>();
        Prop->AddCppProperty(Underlying);
        return Prop;
    }
    else if constexpr (std::is_enum_v<T>)
    {
        // Without a registered UEnum there are no value names to attach, so the property is an
        // ordinary integer.
        return CreateNumericProperty<std::underlying_type_t<T>>(Owner, Name, Offset, Flags);
    }
    else if constexpr (std::is_arithmetic_v<T>)
    {
        return CreateNumericProperty<T>(Owner, Name, Offset, Flags);
    }
    else if constexpr (TIsInstanceOf_V<TEnumAsByte, T>)
    {
        // Stays null when the wrapped enum is not reflected, and the property is then a plain
        // byte.
        UEnum* Enum = nullptr;
        if constexpr (CReflectedEnum<typename T::EnumType>) Enum = StaticEnum<typename T::EnumType>();
        return new FByteProperty(Owner, Name, Offset, Flags, Enum);
    }
    else if constexpr (std::is_same_v<T, FString>)
    {
        return new FStrProperty(Owner, Name, Offset, Flags);
    }
    else if constexpr (std::is_same_v<T, FName>)
    {
        return new FNameProperty(Owner, Name, Offset, Flags);
    }
    else if constexpr (std::is_same_v<T, FText>)
    {
        return new FTextProperty(Owner, Name, Offset, Flags);
    }
    else if constexpr (std::is_pointer_v<T> && CReflectedClass<std::remove_cv_t<std::remove_pointer_t<T>>>)
    {
        using C = std::remove_cv_t<std::remove_pointer_t<T>>;
        // A pointer to UClass refers to a class, so it gets a class property; with no narrower
        // type known, UObject is the base. Constness of the pointee was stripped above, so const
        // UFoo* and UFoo* give the same property.
        if constexpr (std::is_same_v<C, UClass>) return new FClassProperty(Owner, Name, Offset, Flags, UObject::StaticClass());
        else return new FObjectProperty(Owner, Name, Offset, Flags, C::StaticClass());
    }
    else if constexpr (TIsTObjectPtr<T>::value)
    {
        using C = typename T::ElementType;
        if constexpr (std::is_same_v<C, UClass>) return new FClassProperty(Owner, Name, Offset, Flags, UObject::StaticClass());
        else return new FObjectProperty(Owner, Name, Offset, Flags, C::StaticClass());
    }
    else if constexpr (TIsInstanceOf_V<TSubclassOf, T>)
    {
        // Unlike a raw UClass pointer, TSubclassOf names its base class, which becomes the
        // property's limit. CPF_UObjectWrapper records that the C++ member is a wrapper and not a
        // raw pointer.
        return new FClassProperty(Owner, Name, Offset, Flags | CPF_UObjectWrapper, T::ElementType::StaticClass());
    }
    else if constexpr (std::is_same_v<T, FWeakObjectPtr>)
    {
        return new FWeakObjectProperty(Owner, Name, Offset, Flags, UObject::StaticClass());
    }
    else if constexpr (TIsInstanceOf_V<TWeakObjectPtr, T>)
    {
        return new FWeakObjectProperty(Owner, Name, Offset, Flags, T::ElementType::StaticClass());
    }
    else if constexpr (std::is_same_v<T, FLazyObjectPtr>)
    {
        return new FLazyObjectProperty(Owner, Name, Offset, Flags, UObject::StaticClass());
    }
    else if constexpr (TIsInstanceOf_V<TLazyObjectPtr, T>)
    {
        return new FLazyObjectProperty(Owner, Name, Offset, Flags, T::ElementType::StaticClass());
    }
    else if constexpr (std::is_same_v<T, FSoftObjectPtr>)
    {
        return new FSoftObjectProperty(Owner, Name, Offset, Flags, UObject::StaticClass());
    }
    else if constexpr (TIsInstanceOf_V<TSoftObjectPtr, T>)
    {
        return new FSoftObjectProperty(Owner, Name, Offset, Flags, T::ElementType::StaticClass());
    }
    else if constexpr (TIsInstanceOf_V<TSoftClassPtr, T>)
    {
        return new FSoftClassProperty(Owner, Name, Offset, Flags | CPF_UObjectWrapper, T::ElementType::StaticClass());
    }
    else if constexpr (std::is_same_v<T, FScriptInterface>)
    {
        return new FInterfaceProperty(Owner, Name, Offset, Flags, UInterface::StaticClass());
    }
    else if constexpr (TIsInstanceOf_V<TScriptInterface, T>)
    {
        return new FInterfaceProperty(Owner, Name, Offset, Flags | CPF_UObjectWrapper,
                                      TIsInstanceOf<TScriptInterface, T>::Arg::UClassType::StaticClass());
    }
    else if constexpr (CDynamicMulticastDelegate<T>)
    {
        // A declared dynamic delegate type carries its signature; the untyped base in the next
        // branch has none and passes null.
        return new FMulticastInlineDelegateProperty(Owner, Name, Offset, Flags, T::GetSignatureFunction());
    }
    else if constexpr (std::is_same_v<T, FMulticastScriptDelegate>)
    {
        return new FMulticastInlineDelegateProperty(Owner, Name, Offset, Flags, nullptr);
    }
    else if constexpr (CDynamicDelegate<T>)
    {
        return new FDelegateProperty(Owner, Name, Offset, Flags, T::GetSignatureFunction());
    }
    else if constexpr (std::is_same_v<T, FScriptDelegate>)
    {
        return new FDelegateProperty(Owner, Name, Offset, Flags, nullptr);
    }
    else if constexpr (TIsTArrayType<T>::value)
    {
        using E = typename T::ElementType;
        // The array property carries the type-erased table, while the inner property describes one
        // element. Its offset is 0 because it is applied to an element's own address. The inner
        // call goes through CreatePropertyFor again, so nested element types resolve by recursion.
        FArrayProperty* Prop = new FArrayProperty(Owner, Name, Offset, Flags, GetArrayOps<T>());
        Prop->AddCppProperty(CreatePropertyFor<E>(Prop, Name, 0, InnerFlags));
        return Prop;
    }
    else if constexpr (CMapType<T>)
    {
        using K = typename TMapTypes<T>::Key;
        using V = typename TMapTypes<T>::Value;
        const FScriptMapOps* Ops = GetMapOps<T>();
        FMapProperty* Prop = new FMapProperty(Owner, Name, Offset, Flags, Ops);
        // Key and value must not share a name, so the key gets a suffix: a map called Ammo has the
        // inner properties Ammo_Key and Ammo.
        Prop->AddCppProperty(CreatePropertyFor<K>(Prop, FName(*(Name.ToString() + TEXT("_Key"))), 0, InnerFlags));
        // The value property is placed at ValueOffset, so key and value properties can both be
        // applied to the one pointer that GetPair returns.
        Prop->AddCppProperty(CreatePropertyFor<V>(Prop, Name, Ops->ValueOffset, InnerFlags));
        return Prop;
    }
    else if constexpr (CSetType<T>)
    {
        using E = typename T::ElementType;
        FSetProperty* Prop = new FSetProperty(Owner, Name, Offset, Flags, GetSetOps<T>());
        Prop->AddCppProperty(CreatePropertyFor<E>(Prop, Name, 0, InnerFlags));
        return Prop;
    }
    else if constexpr (COptionalType<T>)
    {
        using E = typename T::ElementType;
        FOptionalProperty* Prop = new FOptionalProperty(Owner, Name, Offset, Flags, GetOptionalOps<T>());
        // Offset 0 is relative to the pointer that the optional's GetValue or Emplace returns.
        Prop->SetValueProperty(CreatePropertyFor<E>(Prop, Name, 0, InnerFlags));
        return Prop;
    }
    else if constexpr (CReflectedStruct<T>)
    {
        // Last of the real kinds, so a type with a dedicated property above keeps it even if it
        // also has a static struct.
        return new FStructProperty(Owner, Name, Offset, Flags, StaticStruct<T>());
    }
    else
    {
        // sizeof(T) == 0 is never true but depends on T, so the error appears only when an
        // unsupported type is actually used.
        static_assert(sizeof(T) == 0, "This C++ type has no reflected property kind");
        return nullptr;
    }
}

template <typename T>
FProperty* CreatePropertyFor(FFieldVariant Owner, FName Name, int32 Offset, EPropertyFlags Flags)
{
    // A C array becomes one property of its element type with ArrayDim set. int32[4] gives an
    // FIntProperty with ArrayDim 4, and int32[2][3] is flattened to ArrayDim 6. Automatic flags
    // and the type id are therefore those of the element, set by the recursive call.
    if constexpr (std::is_array_v<T>)
    {
        using E = std::remove_all_extents_t<T>;
        FProperty* Prop = CreatePropertyFor<E>(Owner, Name, Offset, Flags);
        Prop->ArrayDim = static_cast<int32>(sizeof(T) / sizeof(E));
        return Prop;
    }
    else
    {
        // Automatic flags are added to the caller's and never remove any, so every property made
        // here carries the traits of its type.
        FProperty* Prop = CreatePropertyForImpl<T>(Owner, Name, Offset, Flags | AutoPropertyFlags<T>());
        Prop->NativeTypeId = TypeIdOf<T>();
        return Prop;
    }
}


// ---------------------------------------------------------------------------------------------
// Native functions.

template <typename T>
struct TFunctionTraits;
// There are specializations for member, const member and free function pointers only. The primary
// template is undefined, so other forms, such as a noexcept function, whose type is distinct, stop
// at compile time.
template <typename R, typename C, typename... A>
struct TFunctionTraits<R (C::*)(A...)>
{
    using RetType = R;
    using ClassType = C;
    using ArgsTuple = std::tuple<A...>;
    using Layout = TParamLayout<R, A...>;
    static constexpr bool bIsConst = false;
    static constexpr bool bIsStatic = false;
};
// Inherits the types from the non-const form and hides just bIsConst, so a const method has the
// same argument layout.
template <typename R, typename C, typename... A>
struct TFunctionTraits<R (C::*)(A...) const> : TFunctionTraits<R (C::*)(A...)>
{
    static constexpr bool bIsConst = true;
};
// A static function has no object; the void ClassType goes with bIsStatic, which keeps the thunk
// from using Context.
template <typename R, typename... A>
struct TFunctionTraits<R (*)(A...)>
{
    using RetType = R;
    using ClassType = void;
    using ArgsTuple = std::tuple<A...>;
    using Layout = TParamLayout<R, A...>;
    static constexpr bool bIsConst = false;
    static constexpr bool bIsStatic = true;
};

template <typename FuncPtr>
std::array<uint8, 16> MakeNativeKey(FuncPtr Ptr)
{
    static_assert(sizeof(FuncPtr) <= 16, "function pointer too large");
    // Zero-filled first, so that the bytes beyond a shorter pointer are equal in every key and
    // whole keys can be compared to find a function.
    std::array<uint8, 16> Key{};
    // A member function pointer cannot be cast to bytes or to a data pointer, and it can be larger
    // than one; copying its representation keeps all of it. NativeThunk copies it back into the
    // same type.
    std::memcpy(Key.data(), &Ptr, sizeof(FuncPtr));
    return Key;
}

// One instantiation serves all functions of the same pointer type; which of them to call is read
// from the function object being executed. FuncPtr must be exactly the type the key was made from,
// which MakeNativeFunction ensures by using the same FuncPtr for both.
template <typename FuncPtr>
void NativeThunk(UObject* Context, FFrame& Stack, RESULT_DECL)
{
    using Traits = TFunctionTraits<FuncPtr>;
    using R = typename Traits::RetType;
    // AddParameters takes its offsets from the same TParamLayout, so the slots read here are the
    // ones the parameter properties describe.
    constexpr auto Offsets = Traits::Layout::Offsets;
    FuncPtr Ptr;
    std::memcpy(&Ptr, Stack.Node->NativeMethodKey.data(), sizeof(FuncPtr));
    uint8* Locals = Stack.Locals;
    auto Call = [&]<size_t... I>(std::index_sequence<I...>) -> decltype(auto)
    {
        if constexpr (Traits::bIsStatic)
        {
            // A slot holds the value itself even for a reference parameter. It is read as the
            // decayed type and then cast to the declared one: for int32& the callee gets the slot
            // and its writes stay in the frame, while for a plain int32 it gets a copy.
            return Ptr(static_cast<std::tuple_element_t<I, typename Traits::ArgsTuple>>(
                *reinterpret_cast<std::decay_t<std::tuple_element_t<I, typename Traits::ArgsTuple>>*>(Locals + Offsets.Args[I]))...);
        }
        else
        {
            using C = typename Traits::ClassType;
            // C is the class named in the pointer type, which may be a base of the object's class.
            // The cast has no runtime check, so Context must be a non-null instance of C.
            return (static_cast<C*>(Context)->*Ptr)(static_cast<std::tuple_element_t<I, typename Traits::ArgsTuple>>(
                *reinterpret_cast<std::decay_t<std::tuple_element_t<I, typename Traits::ArgsTuple>>*>(Locals + Offsets.Args[I]))...);
        }
    };
    constexpr size_t N = std::tuple_size_v<typename Traits::ArgsTuple>;
    // The result is assigned to the return slot in the frame, so that slot must already hold a
    // constructed value. A function returning a reference has its referent copied, because the
    // slot has the decayed type.
    if constexpr (std::is_void_v<R>)
    {
        Call(std::make_index_sequence<N>());
    }
    else
    {
        *reinterpret_cast<std::decay_t<R>*>(Locals + Offsets.Return) = Call(std::make_index_sequence<N>());
    }
}

// A parameter: its name and the text of its default value.
struct FParamInfo
{
    // Implicit, so a bare string in the braces names a parameter without a default. The pointers
    // are not copied here; AddParameters turns them into FName and FString, so the texts must live
    // until that call returns.
    FParamInfo(const TCHAR* InName) : Name(InName) {}
    FParamInfo(const TCHAR* InName, const TCHAR* InDefault) : Name(InName), Default(InDefault) {}
    const TCHAR* Name = nullptr;
    const TCHAR* Default = nullptr;
};

// Describes how an argument is passed. FString& gives parm, out and reference; const FString&
// gives parm, const and reference; a plain int32 gives only parm. An rvalue reference is treated
// like a value.
template <typename A>
constexpr EPropertyFlags ParamFlagsFor()
{
    EPropertyFlags Flags = CPF_Parm;
    if constexpr (std::is_lvalue_reference_v<A>)
    {
        if constexpr (std::is_const_v<std::remove_reference_t<A>>) Flags |= CPF_ConstParm | CPF_ReferenceParm;
        else Flags |= CPF_OutParm | CPF_ReferenceParm;
    }
    else if constexpr (std::is_const_v<A>)
    {
        Flags |= CPF_ConstParm;
    }
    return Flags;
}

// Adds the parameters of a signature to Function and lays them out.
template <typename R, typename... A>
void AddParameters(UFunction* Function, std::initializer_list<FParamInfo> Params)
{
    using Layout = TParamLayout<R, A...>;
    constexpr auto Offsets = Layout::Offsets;
    [[maybe_unused]] const FParamInfo* Infos = Params.begin();
    const int32 NumInfos = static_cast<int32>(Params.size());
    // Extra names are reported but do not stop registration. With three names for two parameters,
    // the third is never read, because the loop runs over the C++ types.
    if (NumInfos > static_cast<int32>(sizeof...(A)))
    {
        ReportReflectionError(FString::Printf(TEXT("Function %s: %d parameter names given for %d parameters"),
                                              *Function->GetName(), NumInfos, static_cast<int32>(sizeof...(A))));
    }
    // Advanced once for each type in the pack. The comma fold runs left to right, so Index matches
    // the position in the signature; with no parameters it goes unused.
    [[maybe_unused]] int32 Index = 0;
    (
        [&]
        {
            // Names may be left out from the end, or be null; such a parameter gets a generated
            // name from its position.
            const FName ParamName = Index < NumInfos && Infos[Index].Name ? FName(Infos[Index].Name) : MakeParamName(Index);
            // The property is made for the decayed type, because the frame stores values; what
            // decaying removes is kept in the flags from ParamFlagsFor.
            FProperty* Param = CreatePropertyFor<std::decay_t<A>>(Function, ParamName, Offsets.Args[Index], ParamFlagsFor<A>());
            Function->AddCppProperty(Param);
            if (Index < NumInfos && Infos[Index].Default) Function->SetParameterDefault(ParamName, FString(Infos[Index].Default));
            ++Index;
        }(),
        ...);
    if constexpr (!std::is_void_v<R>)
    {
        // The return value is one more property, added after the arguments and also marked as an
        // out parameter. Functions returning void have none.
        FProperty* Ret = CreatePropertyFor<std::decay_t<R>>(Function, FName(TEXT("ReturnValue")), Offsets.Return,
                                                            CPF_Parm | CPF_OutParm | CPF_ReturnParm);
        Function->AddCppProperty(Ret);
    }
    // Sizes come from the layout and not from adding up properties, so padding is included.
    // FinishParameters is called last, when all properties and sizes are in place.
    Function->ParmsSize = static_cast<uint16>(Offsets.Size);
    Function->SetPropertiesSize(Offsets.Size);
    Function->SetMinAlignment(Offsets.Alignment);
    Function->FinishParameters();
}

// Builds a complete function object but does not attach it to a class; AddFunction does that. A
// null result means that creation or the parameter names were refused.
template <typename FuncPtr>
UFunction* MakeNativeFunction(UObject* Outer, FName Name, FuncPtr Ptr, EFunctionFlags Flags, std::initializer_list<FParamInfo> Params)
{
    using Traits = TFunctionTraits<FuncPtr>;
    UFunction* Function = CreateNativeFunction(Outer, Name);
    if (!Function) return nullptr;
    Function->FunctionFlags |= Flags | FUNC_Native;
    // Access defaults to public when the caller names none, so a function ends up with at least
    // one access flag.
    if (!(Flags & (FUNC_Public | FUNC_Private | FUNC_Protected))) Function->FunctionFlags |= FUNC_Public;
    if constexpr (Traits::bIsConst) Function->FunctionFlags |= FUNC_Const;
    if constexpr (Traits::bIsStatic) Function->FunctionFlags |= FUNC_Static;
    // The null tuple pointer serves only to deduce the argument types as a pack; no tuple is
    // created or read.
    [&]<typename... A>(std::tuple<A...>*) { AddParameters<typename Traits::RetType, A...>(Function, Params); }(
        static_cast<typename Traits::ArgsTuple*>(nullptr));
    // The check reads the names from the function's properties, so it has to follow AddParameters.
    if (!CheckParameterNames(Function)) return nullptr;
    // The thunk finds its target in this key, so the key must be set before the function can be
    // called.
    Function->NativeMethodKey = MakeNativeKey(Ptr);
    Function->bHasNativeMethodKey = true;
    Function->SetNativeFunc(&NativeThunk<FuncPtr>);
    return Function;
}

}

// Calling reflected functions by name with C++ arguments (ProcessEventWithArgs).
#include "UObject/ReflectedCall.h"

namespace TW::Reflection
{
// ---------------------------------------------------------------------------------------------
// Class builder.

template <typename T>
class TClassBuilder
{
public:
    using ThisClass = T;

    static UClass* GetClass(const TCHAR* ModuleName)
    {
        // A null-initialized pointer and not a static with an initializer: creation can come back
        // to this function for the same class, and re-entering a static's own initializer is
        // undefined behaviour. A nested call sees the slot already filled and returns it.
        static UClass* Class = nullptr;
        if (!Class)
        {
            FNativeClassParams Params;
            Params.CppName = T::StaticClassCppName();
            Params.ModuleName = ModuleName;
            Params.Size = static_cast<int32>(sizeof(T));
            Params.Alignment = static_cast<int32>(alignof(T));
            if constexpr (!std::is_abstract_v<T>)
            {
                Params.Constructor = &Construct;
            }
            else
            {
                Params.Flags |= CLASS_Abstract;
            }
            Params.AddReferencedObjects = &T::AddReferencedObjects;
            // The root class names itself as Super; without this test it would be registered as
            // its own parent.
            if constexpr (!std::is_same_v<T, typename T::Super>)
            {
                Params.GetSuperClass = &T::Super::StaticClass;
            }
            // UInterface itself is excluded. Its derived types are marked abstract for reflection
            // even though their C++ type may be constructible, so Params.Constructor can be set
            // alongside the flag.
            if constexpr (std::is_base_of_v<UInterface, T> && !std::is_same_v<T, UInterface>)
            {
                Params.Flags |= CLASS_Interface | CLASS_Abstract;
            }
            CreateNativeClass(Class, Params);
            // A class family may note facts of each native class that only its C++ type knows (for
            // example which virtual operations it overrides): a base declaring
            // `template <typename TClass> static void OnNativeClassCreated(UClass*)` is told of every
            // class built here that derives from it, with that class as TClass.
            if constexpr (requires { T::template OnNativeClassCreated<T>(Class); })
            {
                // Inside the null check, so it runs when the class is created and not on later
                // lookups.
                T::template OnNativeClassCreated<T>(Class);
            }
        }
        return Class;
    }

    static TClassBuilder Begin(const TCHAR* ModuleName)
    {
        TClassBuilder Builder;
        // The builder holds a plain pointer to the shared class object, so returning it by value
        // is cheap and copies edit the same class.
        Builder.Class = T::StaticClass();
        return Builder;
    }
    operator FClassRegistrar() const
    {
        // Ending the chain by conversion to a registrar is what hands the finished settings to
        // existing subclasses. Flags, config name and outer restriction must therefore be set
        // before this point in the chain.
        PropagateToSubclasses(Class);
        return FClassRegistrar{};
    }

    template <typename C, typename M>
    TClassBuilder& Property(const TCHAR* Name, M C::*Member, EPropertyFlags Flags = CPF_None)
    {
        // The member may be declared in a base C of T. Converting the pointer to a member of T
        // first makes the offset count from the start of T and not from the base subobject.
        const int32 Offset = OffsetOfMember<T, M>(static_cast<M T::*>(Member));
        AddProperty(CreatePropertyFor<M>(Class, FName(Name), Offset, Flags));
        return *this;
    }
    // One bit of an unsigned integer member that holds flag bits.
    template <typename C, typename M>
    TClassBuilder& BitProperty(const TCHAR* Name, M C::*Storage, uint64 Mask, EPropertyFlags Flags = CPF_None)
    {
        static_assert(std::is_unsigned_v<M>, "bit properties live in an unsigned integer");
        const int32 Offset = OffsetOfMember<T, M>(static_cast<M T::*>(Storage));
        // The flags are listed by hand because this path does not go through CreatePropertyFor.
        // Several bit properties may share one Offset and differ only in Mask: 0x01 and 0x04 are
        // the first and third bits of the same byte.
        FBoolProperty* Prop = new FBoolProperty(Class, FName(Name), Offset, Flags | CPF_ZeroConstructor | CPF_IsPlainOldData | CPF_NoDestructor | CPF_HasGetValueTypeHash,
                                                static_cast<uint32>(Mask), static_cast<int32>(sizeof(M)), false);
        AddProperty(Prop);
        return *this;
    }
    // Binds the last property (a uint8) to an enum.
    TClassBuilder& Enum(UEnum* InEnum)
    {
        // A refused property has been reported already, so its modifiers are skipped without a
        // second error.
        if (!bLastRefused) BindPropertyToEnum(Class, LastProperty, InEnum);
        return *this;
    }
    // Replicates the last property with a condition; a member function to call on change may be given.
    template <typename NotifyPtr = std::nullptr_t>
    TClassBuilder& Replicated(ELifetimeCondition Condition = COND_None, NotifyPtr Notify = nullptr, const TCHAR* NotifyName = nullptr)
    {
        if (bLastRefused) return *this;
        if (!LastProperty || LastWasFunction)
        {
            ReportReflectionError(FString::Printf(TEXT("Class %s: Replicated() follows no property"), *Class->GetName()));
            return *this;
        }
        LastProperty->SetPropertyFlags(CPF_Net);
        LastProperty->RepCondition = Condition;
        if constexpr (!std::is_same_v<NotifyPtr, std::nullptr_t>)
        {
            // Looks the notify up by its pointer bytes, so two properties sharing one notify
            // function register it once and both use the first name.
            UFunction* Existing = Class->FindFunctionByNativeKey(MakeNativeKey(Notify));
            // The name is that of the registered function if there is one, then the given
            // NotifyName, then OnRep_ plus the property's name: Seed gives OnRep_Seed.
            FName FuncName = Existing ? Existing->GetFName()
                                      : FName(NotifyName ? FString(NotifyName) : FString(TEXT("OnRep_")) + LastProperty->GetName());
            // A function already registered under that name in this class is used as it is.
            // Parents are left out of the search, so a subclass can register its own notify under
            // a name its parent uses.
            if (!Existing && !Class->FindFunctionByName(FuncName, EIncludeSuperFlag::ExcludeSuper))
            {
                // AddFunction makes the function the builder's last member, or clears the last
                // property on refusal, so the property is remembered across the call.
                FProperty* Replicated = LastProperty;
                AddFunction(MakeNativeFunction(Class, FuncName, Notify, FUNC_None, {}));
                // What follows (RepNotifyAlways, Meta) is still about the property.
                LastProperty = Replicated;
                LastWasFunction = false;
                bLastRefused = false;
                if (!LastProperty) return *this;
            }
            LastProperty->RepNotifyFunc = FuncName;
            LastProperty->SetPropertyFlags(CPF_RepNotify);
        }
        return *this;
    }
    TClassBuilder& RepNotifyAlways()
    {
        if (bLastRefused) return *this;
        // Sets only the condition for calling the notify; the notify function itself comes from
        // Replicated().
        if (LastProperty && !LastWasFunction) LastProperty->RepNotifyCondition = REPNOTIFY_Always;
        else ReportReflectionError(FString::Printf(TEXT("Class %s: RepNotifyAlways() follows no property"), *Class->GetName()));
        return *this;
    }
    template <typename FuncPtr>
    TClassBuilder& Function(const TCHAR* Name, FuncPtr Ptr, EFunctionFlags Flags = FUNC_None, std::initializer_list<FParamInfo> Params = {})
    {
        // The name is checked before the function object is made, so a refused name leaves no
        // function object behind.
        if (!CheckNewFunction(Class, FName(Name)))
        {
            Refuse();
            return *this;
        }
        AddFunction(MakeNativeFunction(Class, FName(Name), Ptr, Flags, Params));
        return *this;
    }
    // A function that scripts may implement; Ptr is its native default (the _Implementation).
    template <typename FuncPtr>
    TClassBuilder& Event(const TCHAR* Name, FuncPtr Ptr, EFunctionFlags Flags = FUNC_None, std::initializer_list<FParamInfo> Params = {})
    {
        return Function(Name, Ptr, Flags | FUNC_Event | FUNC_BlueprintEvent, Params);
    }
    // Metadata on the last property, or the last function, or the class.
    TClassBuilder& Meta(const TCHAR* Key, const TCHAR* Value)
    {
        if (bLastRefused) return *this;
        // The target depends on what came before: the last function, else the last property, else
        // the class. Metadata meant for the class must therefore come before the first member in
        // the chain.
        if (LastWasFunction && LastFunction) LastFunction->SetMetaData(FName(Key), FString(Value));
        else if (LastProperty) LastProperty->SetMetaData(FName(Key), FString(Value));
        else Class->SetMetaData(FName(Key), FString(Value));
        return *this;
    }

    TClassBuilder& Abstract()
    {
        // These setters only add bits; nothing in the builder removes a flag set earlier or by
        // GetClass.
        Class->ClassFlags |= CLASS_Abstract;
        return *this;
    }
    TClassBuilder& Deprecated()
    {
        Class->ClassFlags |= CLASS_Deprecated;
        return *this;
    }
    TClassBuilder& Transient()
    {
        Class->ClassFlags |= CLASS_Transient;
        return *this;
    }
    TClassBuilder& Config(const TCHAR* ConfigName)
    {
        Class->ClassFlags |= CLASS_Config;
        // The flag and the name are set together; calling this again replaces the name.
        Class->ClassConfigName = FName(ConfigName);
        return *this;
    }
    TClassBuilder& DefaultConfig()
    {
        Class->ClassFlags |= CLASS_DefaultConfig;
        return *this;
    }
    TClassBuilder& ClassFlags(EClassFlags Flags)
    {
        Class->ClassFlags |= Flags;
        return *this;
    }
    TClassBuilder& CastFlags(EClassCastFlags Flags)
    {
        Class->ClassCastFlags |= Flags;
        return *this;
    }
    template <typename WithinType>
    TClassBuilder& ClassWithin()
    {
        // Asking for the outer's StaticClass may create that class at this moment.
        Class->ClassWithin = WithinType::StaticClass();
        return *this;
    }
    template <typename UInterfaceType, typename IInterfaceType>
    TClassBuilder& Implements()
    {
        static_assert(std::is_base_of_v<IInterfaceType, T>, "the class does not derive from the interface");
        alignas(T) static unsigned char Storage[sizeof(T)];
        // A real non-null address is needed: converting a null pointer to a base yields null again
        // and would hide the offset. No T is constructed.
        T* Fake = reinterpret_cast<T*>(Storage);
        // If the interface subobject starts 48 bytes into T, this is 48; adding it to an object's
        // address gives its interface pointer.
        const int32 Offset = static_cast<int32>(reinterpret_cast<unsigned char*>(static_cast<IInterfaceType*>(Fake)) - Storage);
        Class->Interfaces.Add(UClass::FImplementedInterface{UInterfaceType::StaticClass(), Offset, false});
        return *this;
    }

private:
    static void Construct(const FObjectInitializer& ObjectInitializer)
    {
        // Constructs into memory the initializer already points to, so nothing is allocated. A
        // constructor taking the initializer is preferred; otherwise T must have a default
        // constructor.
        if constexpr (std::is_constructible_v<T, const FObjectInitializer&>) new (ObjectInitializer.GetObj()) T(ObjectInitializer);
        else new (ObjectInitializer.GetObj()) T();
    }
    void AddProperty(FProperty* Prop)
    {
        // Owns the new property until the class accepts it, so a refused one is deleted on return.
        // After release() the class holds it, and LastProperty is a non-owning pointer.
        std::unique_ptr<FProperty> Owned(Prop);
        if (!CheckNewProperty(Class, Prop))
        {
            Refuse();
            return;
        }
        Class->AddCppProperty(Owned.release());
        LastProperty = Prop;
        LastWasFunction = false;
        bLastRefused = false;
    }
    void AddFunction(UFunction* Function)
    {
        // Turns a null from MakeNativeFunction into a refusal, so the modifiers that follow are
        // skipped too.
        if (!Function)
        {
            Refuse();
            return;
        }
        // Both steps are needed: the child list is used to walk the members, the map to find a
        // function by name.
        Class->AddChildField(Function);
        Class->AddFunctionToFunctionMap(Function, Function->GetFName());
        LastFunction = Function;
        LastWasFunction = true;
        bLastRefused = false;
    }
    // The member was refused (and reported): what follows for it is skipped.
    void Refuse()
    {
        // Clearing everything keeps a later Meta() or Replicated() from landing on the member
        // before the refused one.
        LastProperty = nullptr;
        LastFunction = nullptr;
        LastWasFunction = false;
        bLastRefused = true;
    }

    UClass* Class = nullptr;
    FProperty* LastProperty = nullptr;
    UFunction* LastFunction = nullptr;
    // Needed because LastProperty keeps its value when a function is added; this tells which of
    // the two came last.
    bool LastWasFunction = false;
    bool bLastRefused = false;
};

// ---------------------------------------------------------------------------------------------
// Struct builder.

template <typename T>
class TStructBuilder
{
public:
    static UScriptStruct* GetStruct(const TCHAR* CppName, const TCHAR* ModuleName)
    {
        static UScriptStruct* Struct = nullptr;
        if (!Struct)
        {
            Struct = CreateNativeStruct(CppName, ModuleName, std::make_unique<TCppStructOps<T>>());
            if (Struct && Struct->GetCppStructOps())
            {
                // The flags follow from what the C++ type offers, so a struct gets native net
                // serialization just by having the matching member function.
                if (Struct->GetCppStructOps()->HasNetSerializer()) Struct->StructFlags |= STRUCT_NetSerializeNative;
                if (Struct->GetCppStructOps()->HasNetDeltaSerializer()) Struct->StructFlags |= STRUCT_NetDeltaSerializeNative;
            }
        }
        return Struct;
    }
    static TStructBuilder Begin(const TCHAR* CppName, const TCHAR* ModuleName)
    {
        TStructBuilder Builder;
        Builder.Struct = StaticStructOf<T>();
        return Builder;
    }
    operator FStructRegistrar() const { return FStructRegistrar{}; }

    template <typename C, typename M>
    TStructBuilder& Property(const TCHAR* Name, M C::*Member, EPropertyFlags Flags = CPF_None)
    {
        // Same conversion as in the class builder: a member inherited from a base struct gets its
        // offset within T.
        const int32 Offset = OffsetOfMember<T, M>(static_cast<M T::*>(Member));
        Add(CreatePropertyFor<M>(Struct, FName(Name), Offset, Flags));
        return *this;
    }
    // A member the struct keeps private, at a byte offset its layout fixes (checked by the caller).
    template <typename M>
    TStructBuilder& PropertyAt(const TCHAR* Name, int32 Offset, EPropertyFlags Flags = CPF_None)
    {
        // M cannot be deduced without a member pointer, so the caller names it. Offset is used as
        // given and must match M's real position.
        Add(CreatePropertyFor<M>(Struct, FName(Name), Offset, Flags));
        return *this;
    }
    template <typename C, typename M>
    TStructBuilder& BitProperty(const TCHAR* Name, M C::*Storage, uint64 Mask, EPropertyFlags Flags = CPF_None)
    {
        static_assert(std::is_unsigned_v<M>, "bit properties live in an unsigned integer");
        const int32 Offset = OffsetOfMember<T, M>(static_cast<M T::*>(Storage));
        Add(new FBoolProperty(Struct, FName(Name), Offset, Flags | CPF_ZeroConstructor | CPF_IsPlainOldData | CPF_NoDestructor | CPF_HasGetValueTypeHash,
                              static_cast<uint32>(Mask), static_cast<int32>(sizeof(M)), false));
        return *this;
    }
    // Binds the last property (a uint8) to an enum.
    TStructBuilder& Enum(UEnum* InEnum)
    {
        if (!bLastRefused) BindPropertyToEnum(Struct, LastProperty, InEnum);
        return *this;
    }
    // The parent struct (the C++ base of T).
    template <typename SuperType>
    TStructBuilder& Super()
    {
        static_assert(std::is_base_of_v<SuperType, T>, "not a base of the struct");
        // CheckNewProperty also looks at the parents' properties, so the parent should be set
        // before the first Property() call.
        Struct->SetSuperStruct(StaticStructOf<SuperType>());
        return *this;
    }
    TStructBuilder& Meta(const TCHAR* Key, const TCHAR* Value)
    {
        if (bLastRefused) return *this;
        // As in the class builder, metadata for the struct itself must come before its first
        // property.
        if (LastProperty) LastProperty->SetMetaData(FName(Key), FString(Value));
        else Struct->SetMetaData(FName(Key), FString(Value));
        return *this;
    }

private:
    void Add(FProperty* Prop)
    {
        // The property belongs to this pointer until the check passes; on refusal it is deleted
        // and the modifiers after it are skipped.
        std::unique_ptr<FProperty> Owned(Prop);
        if (!CheckNewProperty(Struct, Prop))
        {
            LastProperty = nullptr;
            bLastRefused = true;
            return;
        }
        Struct->AddCppProperty(Owned.release());
        LastProperty = Prop;
        bLastRefused = false;
    }
    UScriptStruct* Struct = nullptr;
    FProperty* LastProperty = nullptr;
    // The last property was refused (and reported): what follows for it is skipped.
    bool bLastRefused = false;
};

// ---------------------------------------------------------------------------------------------
// Enum builder.

template <typename T>
class TEnumBuilder
{
public:
    static UEnum* GetEnum(const TCHAR* CppName, const TCHAR* ModuleName)
    {
        static UEnum* Enum = nullptr;
        if (!Enum)
        {
            const FString Name(CppName);
            UEnum::ECppForm Form = UEnum::ECppForm::Regular;
            // A scoped enum does not convert implicitly to an integer, which identifies enum
            // class. Of the unscoped ones, a name such as EFoo::Type marks an enum wrapped in a
            // namespace; the rest are regular. The form has to be known at creation, before values
            // are added.
            if constexpr (!std::is_convertible_v<T, int64>) Form = UEnum::ECppForm::EnumClass;
            else if (Name.EndsWith(TEXT("::Type"), ESearchCase::CaseSensitive)) Form = UEnum::ECppForm::Namespaced;
            Enum = CreateNativeEnum(CppName, ModuleName, Form);
        }
        return Enum;
    }
    static TEnumBuilder Begin(const TCHAR* CppName, const TCHAR* ModuleName)
    {
        TEnumBuilder Builder;
        Builder.Enum = TEnumStatics<T>::Get();
        return Builder;
    }
    operator FEnumRegistrar() const { return FEnumRegistrar{}; }

    // ShortName without the enum's name ("A" for EFoo::A).
    TEnumBuilder& Value(const TCHAR* ShortName, T InValue, const TCHAR* AuthoredName = nullptr)
    {
        // The refused state is set afresh for each value, so one bad entry does not affect those
        // after it.
        bLastRefused = !AddEnumEntry(Enum, FString(ShortName), static_cast<int64>(InValue), AuthoredName);
        // The index is looked up by full name instead of being assumed to be the last position. A
        // refused value leaves INDEX_NONE, so DisplayName cannot rename another entry.
        LastIndex = bLastRefused ? INDEX_NONE : Enum->GetIndexByName(FName(*Enum->GenerateFullEnumName(ShortName)));
        return *this;
    }
    TEnumBuilder& DisplayName(const TCHAR* Name)
    {
        // There are three outcomes: an accepted value gets the name, a refused one is skipped
        // silently because it was already reported, and a call before any value is an error.
        if (LastIndex != INDEX_NONE) Enum->SetDisplayName(LastIndex, FString(Name));
        else if (!bLastRefused) ReportReflectionError(FString::Printf(TEXT("Enum %s: DisplayName(%s) follows no value"), *Enum->GetName(), Name));
        return *this;
    }
    TEnumBuilder& Meta(const TCHAR* Key, const TCHAR* InValue)
    {
        // Always applies to the enum as a whole, even directly after a value, unlike Meta in the
        // other two builders.
        Enum->SetMetaData(FName(Key), FString(InValue));
        return *this;
    }

private:
    UEnum* Enum = nullptr;
    int32 LastIndex = INDEX_NONE;
    bool bLastRefused = false;
};

}

#include "UObject/DynamicDelegates.h"

#endif
