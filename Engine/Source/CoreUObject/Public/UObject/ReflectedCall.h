#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_REFLECTEDCALL_H
#define TW_COREUOBJECT_REFLECTEDCALL_H

// Calling a reflected function by name with C++ arguments:
//
//   ProcessEventWithArgs(this, TEXT("ReceiveOpened"), ByWhom);                 // an event
//   const TReflectedCallResult<int32> Sum = ProcessEventWithArgs<int32>(O, Name, 2, 3.0);
//   if (!Sum.WasCalled()) ...                                                  // Sum.GetResult() says why
//
// An argument is taken as C++ would take it for the parameter: numbers convert to any number type
// (wider or narrower, as script calls do) and to bool, texts (string literals, FString) to FString
// and FName where C++ converts them, object pointers to a parameter of their class or a base class
// (raw, TObjectPtr, weak, soft or lazy), an enumerator to its TEnumAsByte. Anything else must be the
// parameter's own type. An out parameter (a non-const reference) is written back to an lvalue of its
// own type. Argument types that no reflected parameter can hold are refused at compile time.
//
// The function and the way each argument goes into its parameter are resolved once per class,
// name and argument types (a small cache per thread), and resolved again after reflection changes
// (a function added, a type destroyed).

#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "UObject/ObjectPtr.h"
#include "Templates/SubclassOf.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// What became of a call by name.
enum class EReflectedCallResult : uint8
{
    Called,
    NoObject,
    NoFunction,
    WrongArgumentCount,
    // An argument neither has the parameter's type nor converts to it.
    WrongArgumentType,
    // The function returns nothing, or a value that does not convert to the type asked for.
    WrongReturnType,
};
const TCHAR* LexToString(EReflectedCallResult Result);

// The outcome of ProcessEventWithArgs<R>: whether the call was made, and its return value
// (default-constructed when it was not). Converts to the value, so `return ProcessEventWithArgs<bool>(...)`
// reads the return value.
template <typename R>
class TReflectedCallResult
{
public:
    TReflectedCallResult(EReflectedCallResult InResult) : Result(InResult) {}
    TReflectedCallResult(EReflectedCallResult InResult, R&& InValue) : Result(InResult), Value(std::move(InValue)) {}

    bool WasCalled() const { return Result == EReflectedCallResult::Called; }
    EReflectedCallResult GetResult() const { return Result; }
    const R& GetValue() const& { return Value; }
    R GetValue() && { return std::move(Value); }
    operator const R&() const& { return Value; }

private:
    EReflectedCallResult Result;
    R Value{};
};

template <>
class TReflectedCallResult<void>
{
public:
    TReflectedCallResult(EReflectedCallResult InResult) : Result(InResult) {}

    bool WasCalled() const { return Result == EReflectedCallResult::Called; }
    EReflectedCallResult GetResult() const { return Result; }
    explicit operator bool() const { return WasCalled(); }

private:
    EReflectedCallResult Result;
};

namespace TW::Reflection
{
// A parameter buffer of a function, constructed and destroyed through its parameter properties.
class FParamBuffer
{
public:
    explicit FParamBuffer(const UFunction* InFunction);
    ~FParamBuffer();
    FParamBuffer(const FParamBuffer&) = delete;
    FParamBuffer& operator=(const FParamBuffer&) = delete;
    uint8* Get() { return Data; }

private:
    const UFunction* Function;
    uint8* Data;
    alignas(16) uint8 Inline[256];
};

// The parameter properties in order (return value last, when present).
TArray<FProperty*> GetParameters(const UFunction* Function);

// Counts changes of reflection that resolved calls depend on (functions added, parameters added,
// parents changed, types destroyed).
extern std::atomic<uint32> GReflectionGeneration;

// How a value goes into a parameter (or comes out of the return value).
enum class ECallValueKind : uint8
{
    Exact, // the C++ type of the parameter: copied as it is
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    UInt16,
    UInt32,
    UInt64,
    Float,
    Double,
    Bool,
    String,
    Name,
    Text,
    Object,  // FObjectProperty, weak, soft and lazy object properties
    Class,   // FClassProperty (UClass*, TSubclassOf)
    EnumByte, // TEnumAsByte<E>
    Other,   // only its own type
    Num
};

// What the compiler knows of an argument (or of the return type asked for).
struct FCallValueType
{
    const void* TypeId = nullptr;
    // Bit per ECallValueKind the value converts to (for the return type: converts from).
    uint32 ConvertMask = 0;
    // For an object or class argument: the class its pointer type names (null for nullptr).
    UClass* (*StaticClassOf)() = nullptr;
    // For an enumerator argument: its reflected enum.
    UEnum* (*StaticEnumOf)() = nullptr;
    // A non-const lvalue: an out parameter of its own type is written back to it.
    bool bWritable = false;
};

struct FCallPlanArg
{
    uint16 Offset = 0;
    ECallValueKind Kind = ECallValueKind::Exact;
    bool bWriteBack = false;
    const FProperty* Property = nullptr;
};

// A call resolved for one class, function name and argument types.
struct FCallPlan
{
    const UClass* Class = nullptr;
    uint32 NameIndex = 0;
    int32 NameNumber = 0;
    uint32 Generation = 0;
    UFunction* Function = nullptr;
    EReflectedCallResult Result = EReflectedCallResult::NoFunction;
    // Every parameter is zero when constructed and needs no destruction.
    bool bTrivialParms = false;
    ECallValueKind ReturnKind = ECallValueKind::Exact;
    uint16 ReturnOffset = 0;
    const FProperty* ReturnProperty = nullptr;
};

// Resolves a call of Function (or of the function of that name on Class, when Function is null):
// fills Plan and Args (NumArgs entries) and reports what makes the call impossible.
void BuildCallPlan(const UClass* Class, FName Name, UFunction* Function, const FCallValueType* ArgTypes, int32 NumArgs,
                   const FCallValueType* ReturnType, FCallPlan& Plan, FCallPlanArg* Args);
void ReportCallWithoutObject(FName Name);
// Whether Function may run on Object (the object is of the function's class); logs when not.
bool IsFunctionOfObject(const UObject* Object, const UFunction* Function, const TCHAR* Caller);

template <typename T>
concept CNumberLike = std::is_arithmetic_v<T> || (std::is_enum_v<T> && std::is_convertible_v<T, int64>);

template <typename T>
struct TObjectArgClass
{
    using Type = void;
};
template <typename T>
    requires std::is_pointer_v<T> && std::is_base_of_v<UObject, std::remove_cv_t<std::remove_pointer_t<T>>>
struct TObjectArgClass<T>
{
    using Type = std::remove_cv_t<std::remove_pointer_t<T>>;
};
template <typename T>
struct TObjectArgClass<TObjectPtr<T>>
{
    using Type = T;
};
template <typename T>
struct TClassArgClass
{
    using Type = void;
};
template <typename T>
struct TClassArgClass<TSubclassOf<T>>
{
    using Type = T;
};

constexpr bool IsNumberKind(ECallValueKind K)
{
    return K >= ECallValueKind::Int8 && K <= ECallValueKind::Bool;
}

// Whether a value of type V goes into a parameter of kind K.
template <typename V>
constexpr bool ConvertsTo(ECallValueKind K)
{
    constexpr bool bNumber = CNumberLike<V>;
    if (IsNumberKind(K)) return bNumber;
    switch (K)
    {
    case ECallValueKind::String:
        return !bNumber && !std::is_null_pointer_v<V> && std::is_convertible_v<const V&, FString>;
    case ECallValueKind::Name:
        return !bNumber && !std::is_null_pointer_v<V> && std::is_convertible_v<const V&, FName>;
    case ECallValueKind::Text:
        return !bNumber && !std::is_null_pointer_v<V> && std::is_convertible_v<const V&, FText>;
    case ECallValueKind::Object:
        return std::is_null_pointer_v<V> || !std::is_void_v<typename TObjectArgClass<V>::Type>;
    case ECallValueKind::Class:
        return std::is_null_pointer_v<V> || std::is_same_v<typename TObjectArgClass<V>::Type, UClass> ||
               !std::is_void_v<typename TClassArgClass<V>::Type>;
    case ECallValueKind::EnumByte:
        return std::is_enum_v<V>;
    default:
        return false;
    }
}

// Whether the return value of a parameter of kind K converts to R.
template <typename R>
constexpr bool ConvertsFrom(ECallValueKind K)
{
    if (IsNumberKind(K)) return std::is_arithmetic_v<R>;
    switch (K)
    {
    case ECallValueKind::String:
        return std::is_convertible_v<const FString&, R>;
    case ECallValueKind::Name:
        return std::is_convertible_v<const FName&, R>;
    case ECallValueKind::Text:
        return std::is_convertible_v<const FText&, R>;
    case ECallValueKind::Object:
        return !std::is_void_v<typename TObjectArgClass<R>::Type>;
    default:
        return false;
    }
}

template <typename V, bool bReturn>
constexpr uint32 MakeConvertMask()
{
    uint32 Mask = 0;
    for (uint8 K = 1; K < static_cast<uint8>(ECallValueKind::Num); ++K)
    {
        const bool bConverts = bReturn ? ConvertsFrom<V>(static_cast<ECallValueKind>(K)) : ConvertsTo<V>(static_cast<ECallValueKind>(K));
        if (bConverts) Mask |= 1u << K;
    }
    return Mask;
}

template <typename V>
UClass* ArgStaticClass()
{
    if constexpr (!std::is_void_v<typename TClassArgClass<V>::Type>) return TClassArgClass<V>::Type::StaticClass();
    else if constexpr (!std::is_void_v<typename TObjectArgClass<V>::Type>) return TObjectArgClass<V>::Type::StaticClass();
    else return nullptr;
}

template <typename A, bool bReturn = false>
FCallValueType MakeCallValueType()
{
    using V = std::decay_t<A>;
    FCallValueType Type;
    Type.TypeId = TypeIdOf<V>();
    Type.ConvertMask = MakeConvertMask<V, bReturn>();
    if constexpr (!std::is_void_v<typename TObjectArgClass<V>::Type> || !std::is_void_v<typename TClassArgClass<V>::Type>)
    {
        Type.StaticClassOf = &ArgStaticClass<V>;
    }
    if constexpr (CReflectedEnum<V>) Type.StaticEnumOf = &TEnumStatics<V>::Get;
    Type.bWritable = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    return Type;
}

// The types a reflected parameter can have (besides the texts and pointers that convert to one).
template <typename T>
constexpr bool IsReflectableValueType()
{
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_null_pointer_v<T>) return true;
    else if constexpr (std::is_pointer_v<T>)
        return std::is_base_of_v<UObject, std::remove_cv_t<std::remove_pointer_t<T>>> || std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, TCHAR>;
    else if constexpr (TIsTArrayType<T>::value || CSetType<T> || COptionalType<T>) return IsReflectableValueType<typename T::ElementType>();
    else if constexpr (CMapType<T>)
        return IsReflectableValueType<typename TMapTypes<T>::Key>() && IsReflectableValueType<typename TMapTypes<T>::Value>();
    else if constexpr (std::is_class_v<T>)
        return CReflectedStruct<T> || std::is_convertible_v<const T&, FString> || std::is_same_v<T, FName> || std::is_same_v<T, FText> ||
               TIsTObjectPtr<T>::value || TIsInstanceOf_V<TSubclassOf, T> || TIsInstanceOf_V<TEnumAsByte, T> ||
               TIsInstanceOf_V<TWeakObjectPtr, T> || TIsInstanceOf_V<TSoftObjectPtr, T> || TIsInstanceOf_V<TSoftClassPtr, T> ||
               TIsInstanceOf_V<TLazyObjectPtr, T> || TIsInstanceOf_V<TScriptInterface, T> || std::is_same_v<T, FWeakObjectPtr> ||
               std::is_same_v<T, FSoftObjectPtr> || std::is_same_v<T, FLazyObjectPtr> || std::is_same_v<T, FScriptInterface> ||
               CDynamicDelegate<T> || CDynamicMulticastDelegate<T> || std::is_same_v<T, FScriptDelegate> ||
               std::is_same_v<T, FMulticastScriptDelegate>;
    else return false;
}

template <typename T>
void StoreNumber(void* Dest, const auto& Value)
{
    *static_cast<T*>(Dest) = static_cast<T>(Value);
}

// Writes a converted argument into its parameter (the plan checked that it converts).
template <typename V>
void WriteConverted(const FCallPlanArg& Arg, void* Dest, const V& Value)
{
    switch (Arg.Kind)
    {
    case ECallValueKind::Int8: if constexpr (CNumberLike<V>) StoreNumber<int8>(Dest, Value); break;
    case ECallValueKind::Int16: if constexpr (CNumberLike<V>) StoreNumber<int16>(Dest, Value); break;
    case ECallValueKind::Int32: if constexpr (CNumberLike<V>) StoreNumber<int32>(Dest, Value); break;
    case ECallValueKind::Int64: if constexpr (CNumberLike<V>) StoreNumber<int64>(Dest, Value); break;
    case ECallValueKind::UInt8: if constexpr (CNumberLike<V>) StoreNumber<uint8>(Dest, Value); break;
    case ECallValueKind::UInt16: if constexpr (CNumberLike<V>) StoreNumber<uint16>(Dest, Value); break;
    case ECallValueKind::UInt32: if constexpr (CNumberLike<V>) StoreNumber<uint32>(Dest, Value); break;
    case ECallValueKind::UInt64: if constexpr (CNumberLike<V>) StoreNumber<uint64>(Dest, Value); break;
    case ECallValueKind::Float: if constexpr (CNumberLike<V>) StoreNumber<float>(Dest, Value); break;
    case ECallValueKind::Double: if constexpr (CNumberLike<V>) StoreNumber<double>(Dest, Value); break;
    case ECallValueKind::Bool: if constexpr (CNumberLike<V>) StoreNumber<bool>(Dest, Value); break;
    case ECallValueKind::String:
        if constexpr (ConvertsTo<V>(ECallValueKind::String)) *static_cast<FString*>(Dest) = Value;
        break;
    case ECallValueKind::Name:
        if constexpr (ConvertsTo<V>(ECallValueKind::Name)) *static_cast<FName*>(Dest) = Value;
        break;
    case ECallValueKind::Text:
        if constexpr (ConvertsTo<V>(ECallValueKind::Text)) *static_cast<FText*>(Dest) = Value;
        break;
    case ECallValueKind::Object:
    case ECallValueKind::Class:
        if constexpr (std::is_null_pointer_v<V>)
            static_cast<const FObjectPropertyBase*>(Arg.Property)->SetObjectPropertyValue(Dest, nullptr);
        else if constexpr (!std::is_void_v<typename TClassArgClass<V>::Type>)
            static_cast<const FObjectPropertyBase*>(Arg.Property)->SetObjectPropertyValue(Dest, Value.Get());
        else if constexpr (TIsTObjectPtr<V>::value)
            static_cast<const FObjectPropertyBase*>(Arg.Property)->SetObjectPropertyValue(Dest, Value.Get());
        else if constexpr (!std::is_void_v<typename TObjectArgClass<V>::Type>)
            static_cast<const FObjectPropertyBase*>(Arg.Property)->SetObjectPropertyValue(Dest, const_cast<UObject*>(static_cast<const UObject*>(Value)));
        break;
    case ECallValueKind::EnumByte:
        if constexpr (std::is_enum_v<V>) StoreNumber<uint8>(Dest, Value);
        break;
    default:
        break;
    }
}

// Reads the return value into R (the plan checked that it converts).
template <typename R>
R ReadConverted(const FCallPlan& Plan, const void* Src)
{
    if constexpr (std::is_arithmetic_v<R>)
    {
        switch (Plan.ReturnKind)
        {
        case ECallValueKind::Int8: return static_cast<R>(*static_cast<const int8*>(Src));
        case ECallValueKind::Int16: return static_cast<R>(*static_cast<const int16*>(Src));
        case ECallValueKind::Int32: return static_cast<R>(*static_cast<const int32*>(Src));
        case ECallValueKind::Int64: return static_cast<R>(*static_cast<const int64*>(Src));
        case ECallValueKind::UInt8: return static_cast<R>(*static_cast<const uint8*>(Src));
        case ECallValueKind::UInt16: return static_cast<R>(*static_cast<const uint16*>(Src));
        case ECallValueKind::UInt32: return static_cast<R>(*static_cast<const uint32*>(Src));
        case ECallValueKind::UInt64: return static_cast<R>(*static_cast<const uint64*>(Src));
        case ECallValueKind::Float: return static_cast<R>(*static_cast<const float*>(Src));
        case ECallValueKind::Double: return static_cast<R>(*static_cast<const double*>(Src));
        case ECallValueKind::Bool: return static_cast<R>(*static_cast<const bool*>(Src));
        default: return R();
        }
    }
    else
    {
        if constexpr (ConvertsFrom<R>(ECallValueKind::String))
            if (Plan.ReturnKind == ECallValueKind::String) return *static_cast<const FString*>(Src);
        if constexpr (ConvertsFrom<R>(ECallValueKind::Name))
            if (Plan.ReturnKind == ECallValueKind::Name) return *static_cast<const FName*>(Src);
        if constexpr (ConvertsFrom<R>(ECallValueKind::Text))
            if (Plan.ReturnKind == ECallValueKind::Text) return *static_cast<const FText*>(Src);
        if constexpr (ConvertsFrom<R>(ECallValueKind::Object))
        {
            // The plan checked that the parameter's class derives from the one asked for.
            if (Plan.ReturnKind == ECallValueKind::Object)
                return static_cast<R>(static_cast<const FObjectPropertyBase*>(Plan.ReturnProperty)->GetObjectPropertyValue(Src));
        }
        return R();
    }
}

// The resolved calls of one argument signature on this thread: a few entries, each for a class and
// function name.
template <typename R, typename... V>
struct TCallPlanCache
{
    static constexpr int32 NumEntries = 8;
    struct FEntry
    {
        FCallPlan Plan;
        FCallPlanArg Args[sizeof...(V) + 1];
    };
    static constinit inline thread_local FEntry Entries[NumEntries]{};

    static FEntry& Find(const UClass* Class, FName Name)
    {
        const uint32 Generation = GReflectionGeneration.load(std::memory_order_acquire);
        const uint32 Hash = static_cast<uint32>(reinterpret_cast<uintptr_t>(Class) >> 4) ^ (Name.GetComparisonIndex() * 0x9E3779B1u);
        FEntry& Entry = Entries[(Hash >> 7 ^ Hash) & (NumEntries - 1)];
        FCallPlan& Plan = Entry.Plan;
        if (Plan.Class != Class || Plan.NameIndex != Name.GetComparisonIndex() || Plan.NameNumber != Name.GetNumber() ||
            Plan.Generation != Generation)
        {
            Build(Class, Name, nullptr, Entry);
            Plan.Generation = Generation;
        }
        return Entry;
    }

    static void Build(const UClass* Class, FName Name, UFunction* Function, FEntry& Entry)
    {
        const FCallValueType ArgTypes[sizeof...(V) + 1] = {MakeCallValueType<V>()..., FCallValueType{}};
        FCallValueType ReturnType;
        if constexpr (!std::is_void_v<R>) ReturnType = MakeCallValueType<R, true>();
        BuildCallPlan(Class, Name, Function, ArgTypes, static_cast<int32>(sizeof...(V)), std::is_void_v<R> ? nullptr : &ReturnType,
                      Entry.Plan, Entry.Args);
    }
};

// Runs a resolved call.
template <typename R, typename... A>
TReflectedCallResult<R> RunCallPlan(UObject* Object, const FCallPlan& Plan, [[maybe_unused]] const FCallPlanArg* PlanArgs, A&&... Args)
{
    UFunction* Function = Plan.Function;
    const int32 Size = Function->ParmsSize;
    const int32 Align = Function->GetMinAlignment();
    alignas(16) uint8 Inline[256];
    uint8* Buffer = Inline;
    struct FHeap
    {
        uint8* Data = nullptr;
        int32 Align = 16;
        ~FHeap()
        {
            if (Data) ::operator delete(Data, std::align_val_t(Align));
        }
    } Heap;
    if (Size > static_cast<int32>(sizeof(Inline)) || Align > 16)
    {
        Heap.Align = Align > 16 ? Align : 16;
        Heap.Data = static_cast<uint8*>(::operator new(static_cast<std::size_t>(Size), std::align_val_t(Heap.Align)));
        Buffer = Heap.Data;
    }
    if (Plan.bTrivialParms) std::memset(Buffer, 0, static_cast<std::size_t>(Size));
    else Function->InitializeParms(Buffer);
    struct FDestroy
    {
        const UFunction* Function;
        uint8* Buffer;
        bool bTrivial;
        ~FDestroy()
        {
            if (!bTrivial) Function->DestroyParms(Buffer);
        }
    } Destroy{Function, Buffer, Plan.bTrivialParms};

    [[maybe_unused]] int32 Index = 0;
    (
        [&]
        {
            using V = std::decay_t<A>;
            const FCallPlanArg& Arg = PlanArgs[Index++];
            void* Dest = Buffer + Arg.Offset;
            if (Arg.Kind == ECallValueKind::Exact)
            {
                if constexpr (std::is_copy_assignable_v<V>) *static_cast<V*>(Dest) = std::forward<A>(Args);
            }
            else
            {
                WriteConverted<V>(Arg, Dest, Args);
            }
        }(),
        ...);
    Object->ProcessEvent(Function, Buffer);
    Index = 0;
    (
        [&]
        {
            const FCallPlanArg& Arg = PlanArgs[Index++];
            if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>)
            {
                if (Arg.bWriteBack) Args = *reinterpret_cast<std::decay_t<A>*>(Buffer + Arg.Offset);
            }
        }(),
        ...);
    if constexpr (std::is_void_v<R>)
    {
        return TReflectedCallResult<void>(EReflectedCallResult::Called);
    }
    else
    {
        const uint8* Src = Buffer + Plan.ReturnOffset;
        if (Plan.ReturnKind == ECallValueKind::Exact)
            return TReflectedCallResult<R>(EReflectedCallResult::Called, R(*reinterpret_cast<const std::decay_t<R>*>(Src)));
        return TReflectedCallResult<R>(EReflectedCallResult::Called, ReadConverted<R>(Plan, Src));
    }
}

template <typename R, typename... A>
constexpr void CheckCallTypes()
{
    static_assert((IsReflectableValueType<std::decay_t<A>>() && ...),
                  "ProcessEventWithArgs: an argument has a type no reflected parameter takes (numbers, enums, texts, names, "
                  "object pointers and the reflected value types do)");
    static_assert(std::is_void_v<R> || (IsReflectableValueType<R>() && std::is_default_constructible_v<R>),
                  "ProcessEventWithArgs: the return type asked for is no reflected value type");
}

// Calls Function on Object with C++ arguments (resolved for this one call, without the cache).
template <typename R = void, typename... A>
TReflectedCallResult<R> CallFunctionWithArgs(UObject* Object, UFunction* Function, A&&... Args)
{
    CheckCallTypes<R, A...>();
    if (!Function)
    {
        ReportReflectionError(TEXT("CallFunctionWithArgs: no function"));
        return EReflectedCallResult::NoFunction;
    }
    using FCache = TCallPlanCache<R, A...>;
    typename FCache::FEntry Entry;
    FCache::Build(Object ? Object->GetClass() : nullptr, Function->GetFName(), Function, Entry);
    if (!Object) return EReflectedCallResult::NoObject;
    if (Entry.Plan.Result != EReflectedCallResult::Called) return Entry.Plan.Result;
    if (!IsFunctionOfObject(Object, Function, TEXT("CallFunctionWithArgs"))) return EReflectedCallResult::NoFunction;
    return RunCallPlan<R>(Object, Entry.Plan, Entry.Args, std::forward<A>(Args)...);
}
}

// Calls the reflected function of that name on Object with C++ arguments; out parameters are written
// back. Used by the C++ side of events and remote calls:
//   void AFoo::ReceiveOpened(AActor* ByWhom) { ProcessEventWithArgs(this, TEXT("ReceiveOpened"), ByWhom); }
// A call that cannot be made is reported in the log and in the result.
template <typename R = void, typename... A>
TReflectedCallResult<R> ProcessEventWithArgs(UObject* Object, FName FunctionName, A&&... Args)
{
    ::TW::Reflection::CheckCallTypes<R, A...>();
    if (!Object)
    {
        ::TW::Reflection::ReportCallWithoutObject(FunctionName);
        return EReflectedCallResult::NoObject;
    }
    auto& Entry = ::TW::Reflection::TCallPlanCache<R, A...>::Find(Object->GetClass(), FunctionName);
    if (Entry.Plan.Result != EReflectedCallResult::Called) return Entry.Plan.Result;
    return ::TW::Reflection::RunCallPlan<R>(Object, Entry.Plan, Entry.Args, std::forward<A>(Args)...);
}

#endif
