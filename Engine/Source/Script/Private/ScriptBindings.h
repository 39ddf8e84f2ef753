#pragma once

// Generates the script interface from the reflection (see ScriptHost.h), and converts values
// between their script form and their reflected form.

#include "CoreMinimal.h"
#include "UObject/ScriptDelegates.h"
#include "UObject/WeakObjectPtr.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <angelscript.h>

class FOptionalProperty;

class FMulticastDelegateProperty;
class FProperty;
class UClass;
class UEnum;
class UFunction;
class UScriptStruct;
class UStruct;

namespace TW::Script
{
// What a script handle of a reflected object points at: one shared, counted record per object,
// holding a weak reference, so a handle reads as invalid once its object is destroyed or
// collected and never dangles.
struct FObjectHandle
{
    FWeakObjectPtr Weak;
    uint64 Key = 0;
    int32 RefCount = 0;

    // The object, while it exists and is not garbage; a garbage object only while one of its own
    // events runs (an override of "OnDestroyed" reads its own properties).
    UObject* Get() const
    {
        if (UObject* Object = Weak.Get()) return Object;
        return GetIfEventTarget();
    }
    UObject* GetIfEventTarget() const;
    void AddRef() { ++RefCount; }
    void Release();
};
// While it lives, handles of Object reach it even when it is garbage (a script event of the object
// runs).
class FEventTargetScope
{
public:
    explicit FEventTargetScope(const UObject* Object);
    ~FEventTargetScope();
    FEventTargetScope(const FEventTargetScope&) = delete;
    FEventTargetScope& operator=(const FEventTargetScope&) = delete;
};
// The record of an object (null for null); its count is not raised.
FObjectHandle* HandleFor(const UObject* Object);
// Lets go of a handle a registered function received: the function owns its handle arguments.
inline void ReleaseHandleArg(void* Handle)
{
    if (Handle) static_cast<FObjectHandle*>(Handle)->Release();
}
// Lets go of the slots behind references to boxed struct properties (once no script runs).
void ForgetStructReferenceSlots();
// Stores a handle into a script handle slot, counting references.
void StoreHandle(FObjectHandle*& Slot, FObjectHandle* Handle);

// The script stack keeps 4-byte alignment, so a value whose C++ type needs more (FString, structs
// with 8-byte members) is held by scripts boxed: the script value is a pointer (stored as 4-byte
// words) to the value on the heap.
constexpr int32 MaxUnboxedAlignment = 4;
inline void* Unbox(const void* Script)
{
    void* Value;
    std::memcpy(&Value, Script, sizeof(Value));
    return Value;
}
inline void SetBox(void* Script, void* Value)
{
    std::memcpy(Script, &Value, sizeof(Value));
}
// Whether scripts hold values of the struct boxed.
bool IsBoxedStruct(const UScriptStruct* Struct);
// Constructs a default value of the struct in a script value's memory (boxed when scripts hold it
// so); returns the native value.
void* ConstructStructScriptValue(const UScriptStruct* Struct, void* Memory);

enum class EValueKind : uint8
{
    Bool,
    BitBool,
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
    Enum,
    String,
    Name,
    // An FText, made from and read as a string by scripts.
    Text,
    Object,
    Struct,
    Array,
    // A TSet, seen by scripts as an array of its elements.
    Set,
    // A TMap, seen by scripts as a map<K, V> (ScriptMap.h).
    Map,
    // A single-cast dynamic delegate: a value of the delegate's own script type ("FOnSpawned"),
    // holding the object and the name of the function it calls.
    Delegate,
};

// How one reflected value looks to scripts.
struct FValueType
{
    EValueKind Kind = EValueKind::Int32;
    // The script type ("int", "FString", "AActor", "array<FName>").
    std::string Decl;
    const FProperty* Property = nullptr;
    // The element of an array or a set; the key of a map.
    std::shared_ptr<FValueType> Inner;
    // The value of a map.
    std::shared_ptr<FValueType> MapValue;
    // The script type of an array, a set or a map (resolved once the types exist).
    AngelScript::asITypeInfo* ArrayType = nullptr;
    int32 EnumSize = 4;
    // Held boxed by scripts (see Unbox).
    bool bBoxed = false;

    bool IsPrimitive() const { return Kind <= EValueKind::Enum; }
    // Held by scripts as a counted object of ArrayType (array<T> or map<K, V>).
    bool IsContainer() const { return Kind == EValueKind::Array || Kind == EValueKind::Set || Kind == EValueKind::Map; }
    // Passed by value and read from the argument's own slot (numbers, enums, handles).
    bool IsPassedInSlot() const { return IsPrimitive() || Kind == EValueKind::Object; }
};

// Describes a property; false when scripts cannot hold its kind of value.
bool DescribeProperty(const FProperty* Property, FValueType& Out);
// Resolves the script types of containers (after every type is registered).
void ResolveScriptTypes(AngelScript::asIScriptEngine* Engine, FValueType& Type);
// The script value at Script into the reflected value at Native, and back. A container's script form
// is the container object itself (CScriptArray, FScriptMapObject).
void ScriptToNative(const FValueType& Type, const void* Script, void* Native);
void NativeToScript(const FValueType& Type, const void* Native, void* Script);
// The object of a reflected value scripts hold as a handle (an object reference of any kind, or an
// interface), and writing one; an object that does not implement an interface is refused (false,
// and the value set to none).
UObject* ReadObjectValue(const FValueType& Type, const void* Native);
bool WriteObjectValue(const FValueType& Type, void* Native, UObject* Object);
// A new empty script container of a container type (counted once), and its release.
void* CreateScriptContainer(const FValueType& Type);
void ReleaseScriptContainer(const FValueType& Type, void* Container);
// Constructs a default script value of the type in uninitialised script memory.
void ConstructScriptValue(const FValueType& Type, void* Memory);

// The name scripts know a reflected type by (empty when it has none).
std::string ScriptNameOf(const UStruct* Type);
std::string ScriptNameOf(const UEnum* Enum);
bool IsScriptIdentifier(const std::string& Name);

// A reflected function as scripts call it.
struct FParamBinding
{
    FValueType Type;
    int32 Offset = 0;
    // Where the script argument lies on the script stack, in bytes from the first argument.
    int32 StackOffset = 0;
    bool bOut = false;
    // An out parameter that also takes the caller's value ("&inout"): named by the function's
    // "ScriptInOut" metadata (parameter names separated by commas).
    bool bInOut = false;    // The value of an optional result, handed to scripts as the last, out, parameter (Offset is the
    // optional's): written only when the result holds a value.
    bool bOptionalValue = false;
};
struct FFunctionBinding
{
    UFunction* Function = nullptr;
    // The object static functions run on (their class's default object).
    UObject* DefaultObject = nullptr;
    std::vector<FParamBinding> Params;
    bool bHasReturn = false;
    FParamBinding Return;
    // The native function returns an optional: scripts get "bool Name(..., T&out Value)", true when
    // it held a value (Return describes that bool; the value is the last parameter).
    bool bOptionalResult = false;
    bool bStatic = false;
    // A static function called as a method of its first parameter.
    bool bMixin = false;
    // Run through the object's most derived body (events that scripts may override, remote calls,
    // functions only the authority runs).
    bool bDispatch = false;
    // The parameter buffer needs no construction beyond zeroes and no destruction.
    bool bTrivialParms = false;
    // Text for a null-handle error ("AActor.GetName").
    std::string Title;
};

// The script type of a single-cast dynamic delegate signature.
struct FSingleDelegateType
{
    // The delegate type's name as declared ("FOnSpawned", "K2_OnEvent").
    std::string Name;
    const UFunction* Signature = nullptr;
    // The signature's parameters as scripts see them (what a bound method takes).
    const FFunctionBinding* Binding = nullptr;
};
// Registers a value type of that name holding a delegate (made by the host, with its other value types).
void RegisterDelegateValueType(AngelScript::asIScriptEngine* Engine, const char* Name);

// The generated interface of one engine.
class FReflectionBindings
{
public:
    // Registers every reflected type and its members. Returns false when the engine refused a type.
    bool Register(AngelScript::asIScriptEngine* Engine);

    // The registered script name of a class, and the class of a script name.
    const std::string* FindClassName(const UClass* Class) const;
    UClass* FindClassByScriptName(const std::string& Name) const;
    UScriptStruct* FindStructByScriptName(const std::string& Name) const;
    const FFunctionBinding* FindBinding(const UFunction* Function) const;
    // Builds a binding for a function (its parameters described); null when some type has no script form.
    FFunctionBinding* MakeBinding(UFunction* Function);
    // Gives the container types of bindings made after Register their script types.
    void ResolvePendingTypes(AngelScript::asIScriptEngine* Engine);
    // Gives scripts an optional result as a bool and a last out parameter of the value's type;
    // false when scripts cannot hold the value.
    bool AddOptionalResult(FFunctionBinding& Binding, const FOptionalProperty* Optional);
    // The script declaration of a binding ("int Add(int, int)"), named as given; with the
    // parameters' names when asked ("int Add(int A, int B)").
    std::string Declare(const FFunctionBinding& Binding, const std::string& Name, bool bSkipFirst, bool bWithNames = false) const;
    // The binding that runs an event's own body, never a script override (the hidden method
    // "__Native_<Event>" of every class that has the event).
    const FFunctionBinding* FindNativeEventBinding(const UFunction* Function) const;
    // The name of a global function "T& Name(Class@ Object)" that gives the struct property of an
    // object by reference, as the handle's accessor does (registered on first use; empty when the
    // property has no such accessor). Script classes reach their inherited struct properties with it.
    std::string EnsureStructReferenceFunction(AngelScript::asIScriptEngine* Engine, const FProperty* Property);
    // The script types of the single-cast delegate signatures (each with its binding).
    const std::vector<std::unique_ptr<FSingleDelegateType>>& GetSingleDelegateTypes() const { return SingleDelegateTypes; }

private:
    void RegisterSingleDelegateTypes();
    void RegisterClassMembers(const UClass* Class, const std::string& Name);
    void RegisterStructBehaviours(const UScriptStruct* Struct, const std::string& Name);
    void RegisterStructMembers(const UScriptStruct* Struct, const std::string& Name);
    void RegisterStatics(const UClass* Class);
    void RegisterAccessors(const std::string& TypeName, const FProperty* Property, bool bOnHandle);
    void RegisterNativeEventCalls(const UClass* Class, const std::string& Name);
    // "FMulticastDelegate": what a script-assignable multicast delegate property reads as.
    void RegisterDelegateType();
    void RegisterDelegateAccessor(const std::string& TypeName, const FMulticastDelegateProperty* Property);

    AngelScript::asIScriptEngine* Engine = nullptr;
    std::unordered_map<const UClass*, std::string> ClassNames;
    std::unordered_map<std::string, UClass*> ClassesByName;
    std::unordered_map<std::string, UScriptStruct*> StructsByName;
    std::unordered_map<const UFunction*, std::unique_ptr<FFunctionBinding>> Bindings;
    std::unordered_map<const UFunction*, std::unique_ptr<FFunctionBinding>> NativeEventBindings;
    std::vector<std::shared_ptr<void>> Owned;
    std::vector<FValueType*> PendingArrays;
    std::vector<std::unique_ptr<FSingleDelegateType>> SingleDelegateTypes;
    // The handles' struct property accessors, and the reference functions made of them.
    std::unordered_map<const FProperty*, void*> StructAccessors;
    std::unordered_map<const FProperty*, std::string> StructReferenceFunctions;
};

// A multicast delegate property of an object as scripts hold it ("FMulticastDelegate@"), counted:
// the object is held weakly, so a delegate a script keeps never reaches a freed object.
struct FDelegateRef
{
    FWeakObjectPtr Owner;
    const FMulticastDelegateProperty* Property = nullptr;
    // The signature's parameters as scripts see them (what a bound method takes).
    const FFunctionBinding* Signature = nullptr;
    int32 RefCount = 1;

    void AddRef() { ++RefCount; }
    void Release();
    // The delegate in its object, or null (a script exception raised) when the object is gone.
    FMulticastScriptDelegate* Resolve() const;
    // "UScriptTestSignal.OnSignal", for messages.
    std::string Title() const;
};

// Reports a script error at the running script's line (an exception of the active context).
void RaiseScriptException(const std::string& Message);
// Whether the running script has been stopped by an exception (one raised by a native call it made).
bool IsScriptExceptionRaised();

// Counts script runs (every execution of a context), so that a native call can tell whether scripts
// ran while it did.
void NoteScriptRun();
uint64 GetScriptRunSerial();
// Whether a binding takes a parameter "&inout" (a script function of the same declaration would not
// compile).
bool HasInOutParameter(const FFunctionBinding& Binding);
}
