/*
 * Lets AngelScript classes derive from native reflected classes. Preprocess rewrites the source
 * text, so that reflected properties become accessor calls carrying an id and each native parent
 * gets a script shell; CreateClasses then builds a UClass from the compiled module. When native
 * code calls an overridden event, ScriptEventThunk looks the function up in the process-wide
 * OverrideRecords, finds or creates the instance's script object, runs the method and copies
 * results back. Initialize comes first, and each module goes through Preprocess before
 * CreateClasses. ForgetModule drops what belongs to a loaded module but keeps the UClass, which a
 * later load takes up again.
 */
#include "ScriptClasses.h"

#include "ScriptContainerRefs.h"

#include "ScriptBindings.h"
#include "ScriptMemory.h"
#include "ScriptHost.h"
#include "UObject/Class.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/ScriptCallOutcome.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"
#include "UObject/UnrealType.h"

#include <angelscript/scriptarray.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <memory>
#include <unordered_map>

using namespace AngelScript;

namespace TW::Script
{
namespace
{
// The kinds of values a script class may declare as reflected properties.
struct FPropertyKind
{
    // Compared character by character with the declared type, and pasted into the accessor names,
    // so "int" gives "__ScriptProperty_int" and "__ScriptPropertySet_int".
    const char* ScriptType;
    // Makes the reflected property at a given offset; the caller adds it to the class.
    FProperty* (*Create)(UClass* Owner, FName Name, int32 Offset, EPropertyFlags Flags);
    // Size and Alignment drive the layout in CreateClasses, which places the next property right
    // after this many bytes and must therefore agree with the type Create uses.
    int32 Size;
    int32 Alignment;
};

// Gives the property factories of all types one signature, so that the table below can hold them
// as plain function pointers.
template <typename T>
FProperty* CreateProperty(UClass* Owner, FName Name, int32 Offset, EPropertyFlags Flags)
{
    return ::TW::Reflection::CreatePropertyFor<T>(Owner, Name, Offset, Flags);
}

// Entries are referred to by address: FScriptProperty keeps a pointer to its entry, and a reload
// compares these pointers to tell whether a property's type changed. Initialize registers a getter
// and a setter for each entry. A new entry must also suit GetScriptProperty and SetScriptProperty,
// which treat FString and FName specially and move everything else as bytes.
constexpr FPropertyKind PropertyKinds[] = {
    {"bool", &CreateProperty<bool>, sizeof(bool), alignof(bool)},
    {"int", &CreateProperty<int32>, sizeof(int32), alignof(int32)},
    {"int64", &CreateProperty<int64>, sizeof(int64), alignof(int64)},
    {"float", &CreateProperty<float>, sizeof(float), alignof(float)},
    {"double", &CreateProperty<double>, sizeof(double), alignof(double)},
    {"FString", &CreateProperty<FString>, sizeof(FString), alignof(FString)},
    {"FName", &CreateProperty<FName>, sizeof(FName), alignof(FName)},
};

// Null tells Preprocess to try the type as a struct and then as an array of handles. The text must
// match exactly, so "int64" does not fall back to "int".
const FPropertyKind* FindPropertyKind(const std::string& ScriptType)
{
    for (const FPropertyKind& Kind : PropertyKinds)
    {
        if (ScriptType == Kind.ScriptType) return &Kind;
    }
    return nullptr;
}

// A reflected property declared in a script class ("UPROPERTY(SaveGame) int Count = 3;").
struct FScriptProperty
{
    // The script's own spelling of the class, prefix included. CreateClasses finds a class's
    // properties by comparing this with the declared name.
    std::string ClassName;
    std::string Name;
    const FPropertyKind* Kind = nullptr;
    // A struct-valued property (a kind a module resolves), laid out as its script value.
    UScriptStruct* Struct = nullptr;
    // An array of handles of this class ("array<UObject@>"), reflected as a TArray of object references.
    UClass* ElementClass = nullptr;
    // The array's script type, worked out on the first read.
    std::shared_ptr<FValueType> ContainerType;
    // CPF_BlueprintVisible plus what the words in UPROPERTY(...) add. A reload with other flags
    // counts as a changed layout.
    EPropertyFlags Flags = CPF_None;
    // The text between "=" and ";" as written, perhaps with trailing blanks and quotes, which
    // CreateClasses strips before importing it into the default object. Empty when the declaration
    // gives no default.
    std::string DefaultText;
    // Owner and Property stay null from Preprocess until CreateClasses. That is how CreateClasses
    // tells declarations of the load in progress from those of earlier loads, whose entries remain
    // in the same list.
    UClass* Owner = nullptr;
    // The reflected property in Owner's layout. After a reload, the old and the new entry of a
    // declaration share this pointer, so accessors compiled with either id reach the same storage.
    FProperty* Property = nullptr;
};

// What is known of one script class, kept under its name across reloads. Class and Parent are set
// once, when the class is first made; Module, Type, PropertyIds and Overrides are set again by
// each load.
struct FScriptClassInfo
{
    std::string Name;
    FString Module;
    UClass* Class = nullptr;
    UClass* Parent = nullptr;
    // Null while no loaded module provides the class. Code that would create script objects or
    // look up methods tests this first, since Class stays set after the module is forgotten.
    asITypeInfo* Type = nullptr;
    // Indices into FImpl::Properties in order of declaration, from the latest load. The next load
    // is compared with them position by position.
    std::vector<int32> PropertyIds;
    // The events the script class's methods override, by name.
    std::unordered_map<FName, asIScriptFunction*> Overrides;
};

// The native body of an event override on a script class: finds the instance's script object and
// runs the script method; without one, the parent's native body runs.
struct FOverrideRecord
{
    // The host-side state that made or last claimed the function. Shutdown erases the records
    // whose Owner is its own.
    FScriptClasses::FImpl* Owner = nullptr;
    FScriptClassInfo* Info = nullptr;
    // Describes the parameters the thunk reads from the native buffer: offsets, script types and
    // which of them are out. For a handler made for a delegate it is the binding of the delegate's
    // signature.
    const FFunctionBinding* Binding = nullptr;
    // A function made for a delegate to call (a method of the script class), not an event.
    bool bHandler = false;
};
// One table for the whole process, shared by all instances of FScriptClasses, because the native
// thunk receives just a UFunction and has to find its way back to the owner. A function with no
// record runs the parent's body.
std::unordered_map<const UFunction*, FOverrideRecord>& OverrideRecords()
{
    static std::unordered_map<const UFunction*, FOverrideRecord> Records;
    return Records;
}

// Declared ahead of its definition because the code that builds functions stores its address as
// their native body.
void ScriptEventThunk(UObject* Context, FFrame& Stack, RESULT_DECL);

// Takes off a leading U or A when an upper-case letter follows: "UCreatureGoal" becomes
// "CreatureGoal", while "Unit" stays whole because its second letter is lower case.
std::string StripClassPrefix(const std::string& Name)
{
    if (Name.size() > 1 && (Name[0] == 'U' || Name[0] == 'A') && std::isupper(static_cast<unsigned char>(Name[1]))) return Name.substr(1);
    return Name;
}

// Each host gets its own package root, so two hosts loading a module of the same name do not
// collide. Serial 1 with module "AI/Goal-A" gives "/Script/Angelscript/AI/Goal_A"; serial 2 gives
// "/Script/Angelscript2/AI/Goal_A". Letters, digits and slashes are kept, and any other character
// becomes an underscore.
std::string PackageNameFor(int32 HostSerial, const FString& Module)
{
    std::string Clean;
    for (const char C : Module.ToStdString()) Clean += std::isalnum(static_cast<unsigned char>(C)) || C == '/' ? C : '_';
    const std::string Root = HostSerial <= 1 ? "/Script/Angelscript" : "/Script/Angelscript" + std::to_string(HostSerial);
    return Root + "/" + Clean;
}

// A copy of a parameter property for an override, of the same kind and type.
FProperty* CloneParameter(const FProperty* Source, FFieldVariant Owner)
{
    // Name, offset and flags are taken over unchanged. The copy can therefore read the parameter
    // buffer laid out for the source function, which is what allows an override to be called with
    // the event's own buffer.
    const FName Name = Source->GetFName();
    const int32 Offset = Source->GetOffset_ForUFunction();
    const EPropertyFlags Flags = Source->GetPropertyFlags();
    FProperty* Result = nullptr;
    if (const FBoolProperty* Bool = CastField<FBoolProperty>(Source))
    {
        // A bool packed as a bit shares its byte with others and has no plain bool layout to copy,
        // so the clone is refused and the caller gives up on the function.
        if (!Bool->IsNativeBool()) return nullptr;
        Result = ::TW::Reflection::CreatePropertyFor<bool>(Owner, Name, Offset, Flags);
    }
    else if (const FByteProperty* Byte = CastField<FByteProperty>(Source)) Result = new FByteProperty(Owner, Name, Offset, Flags, Byte->Enum);
    else if (const FEnumProperty* Enum = CastField<FEnumProperty>(Source))
    {
        const FNumericProperty* Underlying = Enum->GetUnderlyingProperty();
        if (!Underlying) return nullptr;
        auto Copy = std::make_unique<FEnumProperty>(Owner, Name, Offset, Flags, Enum->GetEnum());
        // The underlying number is cloned with the new enum property as its owner. Both are held
        // by unique pointers until the number proves to be numeric, so an early return frees the
        // pair.
        std::unique_ptr<FProperty> Inner(CloneParameter(Underlying, Copy.get()));
        FNumericProperty* Numeric = CastField<FNumericProperty>(Inner.get());
        if (!Numeric) return nullptr;
        // Ownership must leave the unique pointer before the property is handed to Copy; otherwise
        // the number would be deleted at the end of this block while the enum still refers to it.
        Inner.release();
        Copy->AddCppProperty(Numeric);
        Result = Copy.release();
    }
    else if (Source->IsA<FInt8Property>()) Result = ::TW::Reflection::CreatePropertyFor<int8>(Owner, Name, Offset, Flags);
    else if (Source->IsA<FInt16Property>()) Result = ::TW::Reflection::CreatePropertyFor<int16>(Owner, Name, Offset, Flags);
    else if (Source->IsA<FIntProperty>()) Result = ::TW::Reflection::CreatePropertyFor<int32>(Owner, Name, Offset, Flags);
    else if (Source->IsA<FInt64Property>()) Result = ::TW::Reflection::CreatePropertyFor<int64>(Owner, Name, Offset, Flags);
    else if (Source->IsA<FUInt16Property>()) Result = ::TW::Reflection::CreatePropertyFor<uint16>(Owner, Name, Offset, Flags);
    else if (Source->IsA<FUInt32Property>()) Result = ::TW::Reflection::CreatePropertyFor<uint32>(Owner, Name, Offset, Flags);
    else if (Source->IsA<FUInt64Property>()) Result = ::TW::Reflection::CreatePropertyFor<uint64>(Owner, Name, Offset, Flags);
    else if (Source->IsA<FFloatProperty>()) Result = ::TW::Reflection::CreatePropertyFor<float>(Owner, Name, Offset, Flags);
    else if (Source->IsA<FDoubleProperty>()) Result = ::TW::Reflection::CreatePropertyFor<double>(Owner, Name, Offset, Flags);
    else if (Source->IsA<FStrProperty>()) Result = new FStrProperty(Owner, Name, Offset, Flags);
    else if (Source->IsA<FTextProperty>()) Result = new FTextProperty(Owner, Name, Offset, Flags);
    else if (Source->IsA<FNameProperty>()) Result = new FNameProperty(Owner, Name, Offset, Flags);
    else if (const FClassProperty* ClassProp = CastField<FClassProperty>(Source))
        Result = new FClassProperty(Owner, Name, Offset, Flags, ClassProp->MetaClass);
    else if (Source->GetClass() == FObjectProperty::StaticClass())
        Result = new FObjectProperty(Owner, Name, Offset, Flags, static_cast<const FObjectProperty*>(Source)->PropertyClass);
    else if (const FStructProperty* Struct = CastField<FStructProperty>(Source)) Result = new FStructProperty(Owner, Name, Offset, Flags, Struct->Struct);
    else if (const FArrayProperty* Array = CastField<FArrayProperty>(Source))
    {
        // The element is cloned by the same function, so an array is accepted exactly when its
        // element kind is. A missing or refused element frees the half-made array and gives null.
        auto Copy = std::make_unique<FArrayProperty>(Owner, Name, Offset, Flags, Array->GetOps());
        FProperty* Inner = Array->Inner ? CloneParameter(Array->Inner, Copy.get()) : nullptr;
        if (!Inner) return nullptr;
        Copy->AddCppProperty(Inner);
        Result = Copy.release();
    }
    // Carried over because the reflection's calls match arguments by this id. A null Result, for a
    // kind none of the branches handles, is passed back for the caller to report.
    if (Result) Result->NativeTypeId = Source->NativeTypeId;
    return Result;
}

// Runs the parent's body of an event with the same parameters.
void CallParentBody(UObject* Context, UFunction* Function, uint8* Locals)
{
    // The search starts above the class that owns Function. Looking the name up on the object's
    // own class would find the override again and recurse without end.
    UClass* Owner = Function->GetOuterUClass();
    UClass* Parent = Owner ? Owner->GetSuperClass() : nullptr;
    UFunction* Body = Parent ? Parent->FindFunctionByName(Function->GetFName()) : nullptr;
    // Climbs past functions that have no native body until one has it or the class chain ends.
    // With no body found the event does nothing.
    while (Body && !Body->GetNativeFunc() && Body->GetOuterUClass() && Body->GetOuterUClass()->GetSuperClass())
    {
        Body = Body->GetOuterUClass()->GetSuperClass()->FindFunctionByName(Function->GetFName());
    }
    if (!Body) return;
    FFrame Stack(Context, Body, Locals);
    // The parent works on the caller's own buffer, so its out values land where the caller reads
    // them. An offset of 0xFFFF marks a function without a result, for which no result address is
    // passed.
    Body->Invoke(Context, Stack, Body->ReturnValueOffset != 0xFFFF ? Locals + Body->ReturnValueOffset : nullptr);
}

// The script values a call needs besides the parameter buffer (out handles, enums, arrays).
struct FCallTemps
{
    // The arrays below have a fixed size and are indexed by parameter. ScriptEventThunk checks the
    // count first and runs the parent's body for a function with more than 16 parameters.
    static constexpr int32 MaxParams = 16;
    // Slots for out handles: the script stores a counted handle here, and the destructor gives the
    // count back. Handles passed in are not kept here.
    FObjectHandle* Handles[MaxParams] = {};
    // The script form of enums and bit bools. A one-byte native enum is widened to the four bytes
    // a script reads, and narrowed again when it is copied back.
    int32 Ints[MaxParams] = {};
    // Containers (arrays, maps) and their script types.
    void* Containers[MaxParams] = {};
    // Set together with the container of the same index, since the destructor needs the type to
    // release it. The types are parts of the binding, which outlives the call.
    const FValueType* ContainerTypes[MaxParams] = {};
    // Boxes of boxed values, pointing at the values in the parameter buffer.
    alignas(4) uint8 Boxes[MaxParams][sizeof(void*)] = {};
    // Runs when the thunk returns, after the context has been given back, so the containers and
    // handles last as long as the script call that uses them.
    ~FCallTemps()
    {
        for (FObjectHandle* Handle : Handles)
            if (Handle) Handle->Release();
        for (int32 Index = 0; Index < MaxParams; ++Index)
            if (Containers[Index]) ReleaseScriptContainer(*ContainerTypes[Index], Containers[Index]);
    }
};
}

// A parameter (or the result) of a script method as a reflected property: numbers, bools,
// strings, names, handles of reflected classes, reflected structs, and arrays and maps of these
// (laid out as a native property of that type is).
struct FMethodParameter
{
    // The engine's type id, with the handle bit set for handles; primitive types have fixed ids
    // and are tested before any lookup by name.
    int TypeId = 0;
    // Reference flags (asTM_INREF, asTM_OUTREF) as the engine reports them. They stay 0 for a
    // result.
    asDWORD Flags = 0;
    std::string Name;
};

// The native type of a reflected struct, as the reflection's calls match arguments by it: taken
// from a property of the struct that native code declared (null when none is known).
const void* NativeTypeIdOf(const UScriptStruct* Struct)
{
    // The search below visits the properties of every reflected type, so its outcome is kept per
    // struct. A null outcome is kept too, and later calls return it without searching again.
    static std::unordered_map<const UScriptStruct*, const void*> Known;
    if (const auto It = Known.find(Struct); It != Known.end()) return It->second;
    const void* Found = nullptr;
    for (UStruct* Type : TObjectRange<UStruct>())
    {
        // Looks at the fields each type declares itself; inherited ones come up when the walk
        // reaches the type that declares them.
        for (FProperty* Property : TFieldRange<FProperty>(Type, EFieldIterationFlags::None))
        {
            const FStructProperty* StructProperty = CastField<FStructProperty>(Property);
            if (StructProperty && StructProperty->Struct == Struct && StructProperty->NativeTypeId) Found = StructProperty->NativeTypeId;
            if (Found) break;
        }
        if (Found) break;
    }
    Known.emplace(Struct, Found);
    return Found;
}

// Whether a native property holds values of the script type: numbers, bools, strings, names, handles
// of a reflected class and reflected structs.
bool HoldsScriptType(const FReflectionBindings& Bindings, asIScriptEngine* Engine, int TypeId, const FProperty* Property)
{
    // Primitive ids are compared directly; a bool property must be a whole byte, as an array
    // element or a map key is read as one. The other types are compared by name below.
    switch (TypeId)
    {
    case asTYPEID_BOOL: return Property->IsA<FBoolProperty>() && static_cast<const FBoolProperty*>(Property)->IsNativeBool();
    case asTYPEID_INT32: return Property->IsA<FIntProperty>();
    case asTYPEID_INT64: return Property->IsA<FInt64Property>();
    case asTYPEID_FLOAT: return Property->IsA<FFloatProperty>();
    case asTYPEID_DOUBLE: return Property->IsA<FDoubleProperty>();
    default: break;
    }
    const asITypeInfo* Type = Engine->GetTypeInfoById(TypeId);
    if (!Type) return false;
    const std::string TypeName = Type->GetName();
    if (TypeId & asTYPEID_OBJHANDLE)
    {
        // The class must be the very same one: a property holding AActor references does not serve
        // for "UObject@", nor the reverse. FClassProperty and other derived kinds are kept out by
        // comparing the property's class exactly.
        return Property->GetClass() == FObjectProperty::StaticClass() &&
               static_cast<const FObjectProperty*>(Property)->PropertyClass == Bindings.FindClassByScriptName(TypeName);
    }
    if (TypeName == "FString") return Property->IsA<FStrProperty>();
    if (TypeName == "FName") return Property->IsA<FNameProperty>();
    const FStructProperty* Struct = CastField<FStructProperty>(Property);
    return Struct && Struct->Struct == Bindings.FindStructByScriptName(TypeName);
}

// A native array or map property of the script container type (array<T>, map<K, V>), whose
// operations a parameter of that type can use; null when no native code declares one.
const FProperty* FindNativeContainerLike(const FReflectionBindings& Bindings, asIScriptEngine* Engine, const asITypeInfo* Type)
{
    // Array and map operations cannot be made from a script type alone, so a native property of
    // the same shape is looked up and its operations are borrowed. The method can take
    // "array<int>", for example, once some reflected type or function declares a TArray<int32>.
    const std::string Name = Type->GetName();
    const bool bArray = Name == "array" && Type->GetSubTypeCount() == 1;
    const bool bMap = Name == "map" && Type->GetSubTypeCount() == 2;
    if (!bArray && !bMap) return nullptr;
    // The element type of an array, or the key type of a map. Value has a meaning for maps alone.
    const int Key = Type->GetSubTypeId(0);
    const int Value = bMap ? Type->GetSubTypeId(1) : 0;
    for (UStruct* Owner : TObjectRange<UStruct>())
    {
        for (FProperty* Property : TFieldRange<FProperty>(Owner, EFieldIterationFlags::None))
        {
            if (const FArrayProperty* Array = CastField<FArrayProperty>(Property); bArray && Array && Array->Inner)
            {
                // The first match is enough, since what is taken from it is the operations and the
                // element kind. Name, offset and flags come from the new parameter.
                if (HoldsScriptType(Bindings, Engine, Key, Array->Inner)) return Array;
            }
            else if (const FMapProperty* Map = CastField<FMapProperty>(Property); bMap && Map && Map->KeyProp && Map->ValueProp)
            {
                if (HoldsScriptType(Bindings, Engine, Key, Map->KeyProp) && HoldsScriptType(Bindings, Engine, Value, Map->ValueProp)) return Map;
            }
        }
    }
    return nullptr;
}

// A container parameter laid out like a native one (its operations and element properties).
FProperty* CloneContainerParameter(const FProperty* Native, UFunction* Owner, FName Name, int32 Offset, EPropertyFlags Flags)
{
    std::unique_ptr<FProperty> Result;
    if (const FArrayProperty* Array = CastField<FArrayProperty>(Native))
    {
        // The element is cloned with the new array as its owner. If the element is of a refused
        // kind, the array is freed on return.
        auto Copy = std::make_unique<FArrayProperty>(Owner, Name, Offset, Flags, Array->GetOps());
        FProperty* Inner = CloneParameter(Array->Inner, Copy.get());
        if (!Inner) return nullptr;
        Copy->AddCppProperty(Inner);
        Result = std::move(Copy);
    }
    else if (const FMapProperty* Map = CastField<FMapProperty>(Native))
    {
        auto Copy = std::make_unique<FMapProperty>(Owner, Name, Offset, Flags, Map->GetOps());
        FProperty* KeyProp = CloneParameter(Map->KeyProp, Copy.get());
        if (!KeyProp) return nullptr;
        // The key goes in before the value: AddCppProperty receives nothing but the property, so
        // the order is what tells the two apart.
        Copy->AddCppProperty(KeyProp);
        FProperty* ValueProp = CloneParameter(Map->ValueProp, Copy.get());
        if (!ValueProp) return nullptr;
        Copy->AddCppProperty(ValueProp);
        Result = std::move(Copy);
    }
    if (Result) Result->NativeTypeId = Native->NativeTypeId;
    return Result.release();
}

// Makes one parameter or the result at the next aligned place and moves Offset past it; Alignment
// grows to the strictest one met. Returns null for a type with no reflected form. The caller adds
// the property to the function, in the order of the calls.
FProperty* CreateMethodParameter(const FReflectionBindings& Bindings, asIScriptEngine* Engine, const FMethodParameter& Param, UFunction* Owner,
                                 int32& Offset, int32& Alignment, EPropertyFlags Flags)
{
    const FName Name(*FString(Param.Name));
    // With Offset 4 after an int, a double is placed at 8, Offset becomes 16 and Alignment 8. A
    // following bool takes 16 and leaves Offset at 17.
    auto Place = [&](int32 Size, int32 Align) {
        Offset = ::TW::Reflection::AlignUp(Offset, Align);
        const int32 At = Offset;
        Offset += Size;
        Alignment = std::max(Alignment, Align);
        return At;
    };
    switch (Param.TypeId)
    {
    case asTYPEID_BOOL: return ::TW::Reflection::CreatePropertyFor<bool>(Owner, Name, Place(sizeof(bool), alignof(bool)), Flags);
    case asTYPEID_INT32: return ::TW::Reflection::CreatePropertyFor<int32>(Owner, Name, Place(sizeof(int32), alignof(int32)), Flags);
    case asTYPEID_INT64: return ::TW::Reflection::CreatePropertyFor<int64>(Owner, Name, Place(sizeof(int64), alignof(int64)), Flags);
    case asTYPEID_FLOAT: return ::TW::Reflection::CreatePropertyFor<float>(Owner, Name, Place(sizeof(float), alignof(float)), Flags);
    case asTYPEID_DOUBLE: return ::TW::Reflection::CreatePropertyFor<double>(Owner, Name, Place(sizeof(double), alignof(double)), Flags);
    default: break;
    }
    const asITypeInfo* Type = Engine->GetTypeInfoById(Param.TypeId);
    if (!Type) return nullptr;
    const std::string TypeName = Type->GetName();
    // Containers, also a result (given as a handle).
    if (const FProperty* Native = FindNativeContainerLike(Bindings, Engine, Type))
    {
        // Size and alignment come from the native property, whose operations the clone uses. An
        // alignment below 1 is raised to 1 before it is used for rounding.
        return CloneContainerParameter(Native, Owner, Name, Place(Native->GetSize(), std::max(Native->GetMinAlignment(), 1)), Flags);
    }
    if (Param.TypeId & asTYPEID_OBJHANDLE)
    {
        UClass* Class = Bindings.FindClassByScriptName(TypeName);
        // Place runs just when the class is known, so an unknown class consumes no room in the
        // layout.
        return Class ? new FObjectProperty(Owner, Name, Place(sizeof(UObject*), alignof(UObject*)), Flags, Class) : nullptr;
    }
    if (TypeName == "FString") return new FStrProperty(Owner, Name, Place(sizeof(FString), alignof(FString)), Flags);
    if (TypeName == "FName") return new FNameProperty(Owner, Name, Place(sizeof(FName), alignof(FName)), Flags);
    if (UScriptStruct* Struct = Bindings.FindStructByScriptName(TypeName))
    {
        FProperty* Property = new FStructProperty(Owner, Name, Place(Struct->GetStructureSize(), std::max(Struct->GetMinAlignment(), 1)), Flags, Struct);
        // The constructor receives the struct but not its native type id; it is looked up so that
        // the reflection's calls accept arguments of that struct.
        Property->NativeTypeId = NativeTypeIdOf(Struct);
        return Property;
    }
    return nullptr;
}

// The reflected function of a script method marked UFUNCTION, laid out from the method's
// parameters; null with the reason when a parameter has no reflected kind.
UFunction* MakeMethodFunction(const FReflectionBindings& Bindings, asIScriptFunction* Method, UClass* Class, std::string& OutReason)
{
    // The parameters are laid out in declaration order, then the result. The function gets the
    // thunk as its body, but is neither added to the class nor recorded; MakeReflectedMethods does
    // both once the declaration has been checked.
    asIScriptEngine* Engine = Method->GetEngine();
    const FName Name(Method->GetName());
    UFunction* Function = NewObject<UFunction>(Class, Name, RF_Public);
    int32 Offset = 0;
    int32 Alignment = 1;
    for (asUINT Index = 0; Index < Method->GetParamCount(); ++Index)
    {
        FMethodParameter Param;
        const char* ParamName = nullptr;
        Method->GetParam(Index, &Param.TypeId, &Param.Flags, &ParamName);
        // A parameter may be declared without a name, but a property needs one: the second
        // nameless parameter of a method becomes "Param1".
        Param.Name = ParamName && *ParamName ? ParamName : "Param" + std::to_string(Index);
        EPropertyFlags Flags = CPF_Parm;
        // The out bit is tested first because "&inout" has both bits set and must count as out. A
        // plain "&in" becomes a const reference, and a value parameter gets neither flag.
        if (Param.Flags & asTM_OUTREF) Flags |= CPF_OutParm | CPF_ReferenceParm;
        else if (Param.Flags & asTM_INREF) Flags |= CPF_ConstParm | CPF_ReferenceParm;
        FProperty* Property = CreateMethodParameter(Bindings, Engine, Param, Function, Offset, Alignment, Flags);
        if (!Property)
        {
            OutReason = "the parameter " + Param.Name + " is of no reflected kind";
            return nullptr;
        }
        Function->AddCppProperty(Property);
    }
    if (Method->GetReturnTypeId() != asTYPEID_VOID)
    {
        FMethodParameter Result;
        Result.TypeId = Method->GetReturnTypeId();
        Result.Name = "ReturnValue";
        // The result lies behind the parameters in the same buffer and is marked out, so the thunk
        // can write it there after the run.
        FProperty* Property = CreateMethodParameter(Bindings, Engine, Result, Function, Offset, Alignment, CPF_Parm | CPF_OutParm | CPF_ReturnParm);
        if (!Property)
        {
            OutReason = "the result is of no reflected kind";
            return nullptr;
        }
        Function->AddCppProperty(Property);
    }
    // The buffer's size is rounded to its alignment: a double and a bool end at 9, which becomes
    // 16. ParmsSize and the properties' size must both have this value.
    Offset = ::TW::Reflection::AlignUp(Offset, Alignment);
    Function->ParmsSize = static_cast<uint16>(Offset);
    Function->SetPropertiesSize(Offset);
    Function->SetMinAlignment(Alignment);
    Function->FunctionFlags = FUNC_Public | FUNC_Event | FUNC_BlueprintCallable;
    // A const script method becomes a const function, so that the two declarations still agree
    // when MakeReflectedMethods compares them.
    if (Method->IsReadOnly()) Function->FunctionFlags |= FUNC_Const;
    Function->FinishParameters();
    Function->SetNativeFunc(&ScriptEventThunk);
    return Function;
}

// ---------------------------------------------------------------------------------------------

struct FScriptClasses::FImpl
{
    FScriptHost* Host = nullptr;
    FReflectionBindings* Bindings = nullptr;
    // The number of this host in the process, starting at 1. It becomes part of the package name
    // of the classes made here.
    int32 Serial = 0;
    // Grows and is never reordered: the index of an entry is the id written into the rewritten
    // script text. A reload appends new entries and leaves the earlier ones in place.
    std::vector<std::unique_ptr<FScriptProperty>> Properties;
    // Keyed by the script's class name. The infos live behind unique pointers because ByClass and
    // OverrideRecords hold their addresses, which must survive a rehash of this map.
    std::unordered_map<std::string, std::unique_ptr<FScriptClassInfo>> Classes;
    // From the generated UClass to its info, for callers that start from an instance. Borrowed
    // pointers into Classes.
    std::unordered_map<const UClass*, FScriptClassInfo*> ByClass;
    // Script objects of script class instances, by the instance's weak key.
    std::unordered_map<uint64, std::pair<FWeakObjectPtr, asIScriptObject*>> Objects;
    // What the single-cast delegate types' BindUFunction calls are given.
    std::vector<std::shared_ptr<void>> SingleDelegateBinders;
    // The script class names "StaticClass()" of a script class's namespace looks up, by id.
    std::vector<std::string> StaticClassNames;
    // The element classes whose array accessor ("__ScriptArrayProperty_UObject") is registered.
    std::vector<std::string> ArrayAccessorClasses;

    // Index and serial number together: a new object that reuses the slot of a destroyed one has
    // another serial and so another key. Index 5 with serial 7 gives 0x0000000500000007. The casts
    // to 32 bits keep a negative number from spreading its sign into the other half.
    static uint64 KeyOf(const UObject* Object)
    {
        const FWeakObjectPtr Weak(Object);
        return (static_cast<uint64>(static_cast<uint32>(Weak.GetObjectIndex())) << 32) | static_cast<uint32>(Weak.GetObjectSerialNumber());
    }

    // Lets a script object go, with the reference it holds to its instance.
    static void ReleaseScriptObject(asIScriptObject* ScriptObject)
    {
        // The shell's member is called "Self" and is found by that name. Its handle is cleared
        // before the release, so that a script object still referenced from elsewhere no longer
        // refers to its instance. The slot is read and written through Unbox and SetBox because
        // script members are aligned to four bytes.
        for (asUINT Index = 0; Index < ScriptObject->GetPropertyCount(); ++Index)
        {
            if (std::strcmp(ScriptObject->GetPropertyName(Index), "Self") != 0) continue;
            void* Address = ScriptObject->GetAddressOfProperty(Index);
            FObjectHandle* Slot = static_cast<FObjectHandle*>(Unbox(Address));
            StoreHandle(Slot, nullptr);
            SetBox(Address, Slot);
            break;
        }
        ScriptObject->Release();
    }

    // With null every script object goes; with a class, those of its instances and also those
    // whose instance no longer exists. The class is compared exactly. Get(true) still returns an
    // object marked as garbage, so such an object keeps its script part until it is really gone or
    // its class matches.
    void ReleaseObjects(const FScriptClassInfo* OnlyOf)
    {
        for (auto It = Objects.begin(); It != Objects.end();)
        {
            UObject* Object = It->second.first.Get(true);
            const bool bDead = !Object;
            const bool bMatch = OnlyOf && Object && Object->GetClass() == OnlyOf->Class;
            if (!OnlyOf || bDead || bMatch)
            {
                ReleaseScriptObject(It->second.second);
                It = Objects.erase(It);
            }
            else
            {
                ++It;
            }
        }
    }

    // Drops the script parts whose instance is gone. An instance that is garbage but not yet freed
    // keeps its part, since its events may still run.
    void ReleaseDead()
    {
        for (auto It = Objects.begin(); It != Objects.end();)
        {
            if (It->second.first.Get(true))
            {
                ++It;
                continue;
            }
            ReleaseScriptObject(It->second.second);
            It = Objects.erase(It);
        }
    }

    // Walks up from Class to the nearest generated class, so an instance of a class derived from
    // one is found as well. Null for a purely native chain.
    FScriptClassInfo* InfoOf(const UClass* Class) const
    {
        for (; Class; Class = Class->GetSuperClass())
        {
            if (const auto It = ByClass.find(Class); It != ByClass.end()) return It->second;
        }
        return nullptr;
    }

    // A reflected function on a script class that runs a method of the script class with a
    // delegate's parameters, so that the delegate can name it like a native function.
    bool MakeHandler(FScriptClassInfo& Info, FName Name, asIScriptFunction* Method, const FFunctionBinding& SignatureBinding, const UFunction* Signature)
    {
        // Searches this class alone. A native function of the same name further up is not a
        // handler and must not be reused as one.
        UFunction* Handler = Info.Class->FindFunctionByName(Name, EIncludeSuperFlag::ExcludeSuper);
        if (Handler)
        {
            const auto Record = OverrideRecords().find(Handler);
            // A function without a record was not made for scripts, and one of another signature
            // would misread the delegate's parameter buffer; either refuses the binding. Otherwise
            // the function is kept and just pointed at the current method.
            if (Record == OverrideRecords().end() || !Handler->IsSignatureCompatibleWith(Signature)) return false;
            Record->second.Owner = this;
            Info.Overrides[Name] = Method;
            return true;
        }
        Handler = NewObject<UFunction>(Info.Class, Name, RF_Public);
        // The copies keep the signature's offsets, and the sizes below are the signature's too, so
        // the handler reads the buffer a broadcast prepares without any conversion.
        for (FProperty* Param : TFieldRange<FProperty>(Signature))
        {
            FProperty* Copy = CloneParameter(Param, Handler);
            if (!Copy) return false;
            Handler->AddCppProperty(Copy);
        }
        Handler->ParmsSize = Signature->ParmsSize;
        Handler->SetPropertiesSize(Signature->GetPropertiesSize());
        Handler->SetMinAlignment(Signature->GetMinAlignment());
        Handler->FunctionFlags = FUNC_Public | FUNC_Event;
        Handler->FinishParameters();
        Handler->SetNativeFunc(&ScriptEventThunk);
        // A delegate stores an object and a function name, so the handler must be found by name on
        // the class before anything is bound to it.
        Info.Class->AddChildField(Handler);
        Info.Class->AddFunctionToFunctionMap(Handler, Name);
        // Marked as a handler, so that CreateClasses repoints it at the method of the same
        // declaration after a reload and existing bindings go on working.
        OverrideRecords()[Handler] = FOverrideRecord{this, &Info, &SignatureBinding, true};
        Info.Overrides[Name] = Method;
        return true;
    }

    // Whether the listener has a function of the name that the delegate can call: a method of its
    // script class taking the delegate's parameters, or a reflected function of the same signature.
    bool PrepareHandler(UObject* Listener, FName Name, const FFunctionBinding& SignatureBinding, const UFunction* Signature)
    {
        FScriptClassInfo* Info = InfoOf(Listener->GetClass());
        // The listener must be of the script class itself: the handler is added to that class and
        // run with its script type. Type is null while the module is not loaded, and then just
        // reflected functions can match.
        if (Info && Info->Type && Info->Class == Listener->GetClass())
        {
            const std::string Decl = Bindings->Declare(SignatureBinding, Name.ToString().ToStdString(), false);
            // The signature is written out as a script declaration under the requested name, so
            // overloads with other parameters do not match. Once a method does match,
            // MakeHandler's answer is final and the reflected functions are not tried.
            if (asIScriptFunction* Method = Info->Type->GetMethodByDecl(Decl.c_str())) return MakeHandler(*Info, Name, Method, SignatureBinding, Signature);
        }
        const UFunction* Function = Listener->FindFunction(Name);
        return Function && Function->IsSignatureCompatibleWith(Signature);
    }

    // The property and object of an accessor call; lets go of the handle argument.
    FScriptProperty* PropertyOf(asIScriptGeneric* Gen, UObject*& OutObject)
    {
        // Accessors pass the object as argument 0 and the property id as argument 1. A registered
        // function owns the handles it receives, so the handle is released here on every path;
        // callers must not release it again.
        const int32 Id = static_cast<int32>(Gen->GetArgDWord(1));
        FObjectHandle* Handle = static_cast<FObjectHandle*>(Gen->GetArgObject(0));
        OutObject = Handle ? Handle->Get() : nullptr;
        ReleaseHandleArg(Handle);
        if (Id < 0 || Id >= static_cast<int32>(Properties.size())) return nullptr;
        FScriptProperty* Property = Properties[static_cast<size_t>(Id)].get();
        // Stops the script unless the object exists, the class has been built and the object is of
        // that class. The owner check matters because the property's offset is valid in that
        // layout alone: applied to another class, it would address foreign memory.
        if (!OutObject || !Property->Property || !OutObject->IsA(Property->Owner))
        {
            RaiseScriptException("Null handle: the property " + Property->ClassName + "." + Property->Name + " of an object that does not exist");
            return nullptr;
        }
        return Property;
    }
};

namespace
{
void GetScriptProperty(asIScriptGeneric* Gen)
{
    auto* Impl = static_cast<FScriptClasses::FImpl*>(Gen->GetAuxiliary());
    UObject* Object = nullptr;
    FScriptProperty* Property = Impl->PropertyOf(Gen, Object);
    // The return location is raw memory, so the value has to be constructed there and not merely
    // assigned.
    void* Location = Gen->GetAddressOfReturnLocation();
    if (!Property)
    {
        return;
    }
    const void* Value = Property->Property->ContainerPtrToValuePtr<void>(Object);
    if (Property->Property->IsA<FStrProperty>())
    {
        // Scripts hold strings boxed, so the returned value is a pointer to a heap copy that the
        // script value owns. The object's own string is not shared.
        FString* Copy = new FString(*static_cast<const FString*>(Value));
        ChargeNewScriptString(*Copy);
        SetBox(Location, Copy);
        return;
    }
    // CopySingleValue assigns to an existing value, so the name is constructed first. Numbers and
    // bools need no construction.
    if (Property->Property->IsA<FNameProperty>()) new (Location) FName();
    Property->Property->CopySingleValue(Location, Value);
}

void SetScriptProperty(asIScriptGeneric* Gen)
{
    auto* Impl = static_cast<FScriptClasses::FImpl*>(Gen->GetAuxiliary());
    UObject* Object = nullptr;
    FScriptProperty* Property = Impl->PropertyOf(Gen, Object);
    if (!Property) return;
    const bool bString = Property->Property->IsA<FStrProperty>();
    // Strings and names are registered as "const T&in" and arrive as an address; the other kinds
    // arrive in the argument slot itself. This must agree with bByRef in Initialize.
    const bool bByRef = bString || Property->Property->IsA<FNameProperty>();
    void* Dest = Property->Property->ContainerPtrToValuePtr<void>(Object);
    if (!bByRef)
    {
        // A number or a bool is passed in its script stack slot, which is only 4-byte aligned: an 8-byte value
        // there is copied as bytes, never read as its type.
        std::memcpy(Dest, Gen->GetAddressOfArg(2), static_cast<size_t>(Property->Property->GetElementSize()));
        return;
    }
    // For a string the address leads to the script value, which is a pointer to the FString, so it
    // is followed once more. A name lies at the address directly.
    const void* Source = bString ? Unbox(Gen->GetArgAddress(2)) : Gen->GetArgAddress(2);
    Property->Property->CopySingleValue(Dest, Source);
}

// The native value of a struct-valued property's script value: a script type of its own has the
// struct's layout; a reflected struct that scripts hold boxed is behind its box.
void* StructArgument(asIScriptGeneric* Gen, const FScriptClasses::FImpl& Impl, const FScriptProperty& Property)
{
    // Argument 2 is declared "?", so its type comes with the call. If the type's name leads to the
    // property's own struct, the value may be boxed and StructValueOf finds it; for any other type
    // the address already is the value.
    void* Address = Gen->GetArgAddress(2);
    const asITypeInfo* Type = Gen->GetEngine()->GetTypeInfoById(Gen->GetArgTypeId(2));
    if (Type && Impl.Bindings->FindStructByScriptName(Type->GetName()) == Property.Struct) return FScriptHost::StructValueOf(Property.Struct, Address);
    return Address;
}

// A struct-valued property.
void GetStructProperty(asIScriptGeneric* Gen)
{
    auto* Impl = static_cast<FScriptClasses::FImpl*>(Gen->GetAuxiliary());
    UObject* Object = nullptr;
    FScriptProperty* Property = Impl->PropertyOf(Gen, Object);
    if (!Property || !Property->Struct) return;
    // Destination first: copies from the object into the local "Value" that the generated getter
    // has already constructed. SetStructProperty makes the same call with the two sides exchanged.
    Property->Struct->CopyScriptStruct(StructArgument(Gen, *Impl, *Property), Property->Property->ContainerPtrToValuePtr<void>(Object));
}

void SetStructProperty(asIScriptGeneric* Gen)
{
    auto* Impl = static_cast<FScriptClasses::FImpl*>(Gen->GetAuxiliary());
    UObject* Object = nullptr;
    FScriptProperty* Property = Impl->PropertyOf(Gen, Object);
    if (!Property || !Property->Struct) return;
    Property->Struct->CopyScriptStruct(Property->Property->ContainerPtrToValuePtr<void>(Object), StructArgument(Gen, *Impl, *Property));
}

// An array-of-handles property: the script array bound to the object's own array (ScriptContainerRefs.h),
// so "Spawner.Settings.insertLast(X)" changes the object.
void GetArrayProperty(asIScriptGeneric* Gen)
{
    auto* Impl = static_cast<FScriptClasses::FImpl*>(Gen->GetAuxiliary());
    UObject* Object = nullptr;
    FScriptProperty* Property = Impl->PropertyOf(Gen, Object);
    if (!Property || !Property->ElementClass) return;
    // The description is worked out once per property entry and reused. It waits for the first
    // read because the reflected property does not exist until CreateClasses has run.
    if (!Property->ContainerType)
    {
        auto Type = std::make_shared<FValueType>();
        if (!DescribeProperty(Property->Property, *Type)) return;
        ResolveScriptTypes(Gen->GetEngine(), *Type);
        Property->ContainerType = std::move(Type);
    }
    void* Value = Property->Property->ContainerPtrToValuePtr<void>(Object);
    // The script gets a container tied to Value inside the object. Object is passed along with it,
    // and the "Class.Property" text names the property.
    Gen->SetReturnObject(BindContainerProperty(*Property->ContainerType, Value, Object, Property->ClassName + "." + Property->Name));
}

// Native body of each override and handler. It takes the parameters from the caller's buffer,
// converts those whose script form differs, runs the method, and writes out values and the result
// back into the same buffer. Whatever keeps the script from being started ends in the parent's
// body.
void ScriptEventThunk(UObject* Context, FFrame& Stack, RESULT_DECL)
{
    UFunction* Function = Stack.Node;
    const auto Found = OverrideRecords().find(Function);
    FScriptClassInfo* Info = Found != OverrideRecords().end() ? Found->second.Info : nullptr;
    const auto Method = Info ? Info->Overrides.find(Function->GetFName()) : decltype(Info->Overrides.end()){};
    // Overrides is emptied when the module is forgotten, while the UClass and its functions live
    // on. Instances that still exist then get the parent's behaviour.
    if (!Info || Method == Info->Overrides.end() || !Method->second)
    {
        CallParentBody(Context, Function, Stack.Locals);
        return;
    }
    FScriptClasses::FImpl& Impl = *Found->second.Owner;
    const FFunctionBinding& Binding = *Found->second.Binding;
    // The script part of an instance is made at the first event that needs it. Null when no loaded
    // module provides the class or the object could not be created.
    asIScriptObject* ScriptObject = Impl.Host->FindOrCreateScriptObject(Context);
    if (!ScriptObject || Binding.Params.size() > static_cast<size_t>(FCallTemps::MaxParams))
    {
        CallParentBody(Context, Function, Stack.Locals);
        return;
    }

    uint8* Locals = Stack.Locals;
    // Declared before the context is acquired and destroyed after it is released, so what the
    // arguments point at stays valid for the whole run.
    FCallTemps Temps;
    asIScriptContext* Call = Impl.Host->AcquireContext();
    Call->Prepare(Method->second);
    Call->SetObject(ScriptObject);
    for (size_t Index = 0; Index < Binding.Params.size(); ++Index)
    {
        const FParamBinding& Param = Binding.Params[Index];
        const asUINT Arg = static_cast<asUINT>(Index);
        uint8* Native = Locals + Param.Offset;
        const FValueType& Type = Param.Type;
        if (Type.Kind == EValueKind::Object)
        {
            if (Param.bOut)
            {
                // The script writes its handle into this slot, which starts as null. It is
                // converted to an object reference after the run, and the count is returned by the
                // destructor.
                Call->SetArgAddress(Arg, &Temps.Handles[Index]);
            }
            else
            {
                // HandleFor does not raise the count; SetArgObject adds the reference that the
                // called function holds for a handle parameter.
                Call->SetArgObject(Arg, HandleFor(ReadObjectValue(Type, Native)));
            }
        }
        else if (Type.IsContainer())
        {
            // Container and type are stored together before the conversion, so the destructor can
            // release the container on every way out.
            Temps.Containers[Index] = CreateScriptContainer(Type);
            Temps.ContainerTypes[Index] = &Type;
            // An out container reaches the script empty; what the caller had in it is not passed
            // in.
            if (!Param.bOut) NativeToScript(Type, Native, Temps.Containers[Index]);
            Call->SetArgAddress(Arg, Temps.Containers[Index]);
        }
        else if (Type.Kind == EValueKind::Enum || Type.Kind == EValueKind::BitBool)
        {
            // The current value is converted for out parameters too, so the slot holds a defined
            // value before the script touches it. Passed by value, an enum fills four bytes of the
            // argument and a bit bool one.
            NativeToScript(Type, Native, &Temps.Ints[Index]);
            if (Param.bOut) Call->SetArgAddress(Arg, &Temps.Ints[Index]);
            else std::memcpy(Call->GetAddressOfArg(Arg), &Temps.Ints[Index], Type.Kind == EValueKind::Enum ? 4 : 1);
        }
        else if (Type.IsPrimitive() && !Param.bOut)
        {
            // Copied by the property's own size into the argument slot, which is aligned to four
            // bytes only; a double or an int64 must therefore go in as bytes.
            std::memcpy(Call->GetAddressOfArg(Arg), Native, static_cast<size_t>(Type.Property->ElementSize));
        }
        else if (Type.bBoxed)
        {
            // The box points straight at the value in the caller's buffer, so nothing is copied
            // and a script that writes to an out string changes the caller's string at once.
            SetBox(Temps.Boxes[Index], Native);
            Call->SetArgAddress(Arg, Temps.Boxes[Index]);
        }
        else
        {
            // Names, small structs and out numbers have one layout on both sides.
            Call->SetArgAddress(Arg, Native);
        }
    }
    bool bRan = false;
    {
        // A caller waiting to hear whether this override ran hears it from this run alone.
        FScriptCallOutcome* const Outcome = FScriptCallOutcome::Take();
        // Lets handles reach the object even when it is garbage, as it can be while an event such
        // as its destruction runs.
        const FEventTargetScope Target(Context);
        bRan = Impl.Host->Execute(Call);
        FScriptCallOutcome::Restore(Outcome);
        // The earlier waiting outcome is put back before the failure is noted on it, and nothing
        // is noted when no caller was waiting.
        if (!bRan && Outcome) Outcome->NoteFailure(Impl.Host->GetLastRunError());
    }
    // After a failed run the converted out values and the result are not copied, so the buffer
    // keeps what the caller put there. Values passed by their native address may have been written
    // already.
    if (bRan)
    {
        // Copies back just the kinds that went through Temps. Boxed values, names, structs and
        // numbers were written in place.
        for (size_t Index = 0; Index < Binding.Params.size(); ++Index)
        {
            const FParamBinding& Param = Binding.Params[Index];
            if (!Param.bOut) continue;
            uint8* Native = Locals + Param.Offset;
            if (Param.Type.Kind == EValueKind::Object) ScriptToNative(Param.Type, &Temps.Handles[Index], Native);
            else if (Param.Type.IsContainer()) ScriptToNative(Param.Type, Temps.Containers[Index], Native);
            else if (Param.Type.Kind == EValueKind::Enum || Param.Type.Kind == EValueKind::BitBool) ScriptToNative(Param.Type, &Temps.Ints[Index], Native);
        }
        if (Binding.bHasReturn)
        {
            const FValueType& Type = Binding.Return.Type;
            uint8* Native = Locals + Binding.Return.Offset;
            if (Type.Kind == EValueKind::Object)
            {
                FObjectHandle* Handle = static_cast<FObjectHandle*>(Call->GetReturnObject());
                // The script form of an object is the slot that holds the handle, hence the
                // address of the local pointer. A null handle is passed on the same way.
                ScriptToNative(Type, &Handle, Native);
            }
            else if (Type.IsPrimitive())
            {
                ScriptToNative(Type, Call->GetAddressOfReturnValue(), Native);
            }
            else if (const void* Returned = Call->GetReturnObject())
            {
                ScriptToNative(Type, Returned, Native);
            }
        }
    }
    // Must follow the reading of the result, which belongs to the context until it is released or
    // prepared again.
    Impl.Host->ReleaseContext(Call);
}
}

namespace
{
// The listener and function name of a delegate method call; lets go of the handle argument.
UObject* ListenerOf(asIScriptGeneric* Gen, FName& OutName)
{
    // Releases the handle argument, so each delegate function calls this exactly once, before any
    // early return. The result is null for a null handle and for an object that no longer exists.
    FObjectHandle* Handle = static_cast<FObjectHandle*>(Gen->GetArgObject(0));
    UObject* Listener = Handle ? Handle->Get() : nullptr;
    ReleaseHandleArg(Handle);
    OutName = *static_cast<const FName*>(Gen->GetArgAddress(1));
    return Listener;
}

void AddDelegateFunction(asIScriptGeneric* Gen)
{
    auto* Impl = static_cast<FScriptClasses::FImpl*>(Gen->GetAuxiliary());
    const FDelegateRef& Ref = *static_cast<FDelegateRef*>(Gen->GetObject());
    FName Name;
    UObject* Listener = ListenerOf(Gen, Name);
    FMulticastScriptDelegate* Delegate = Ref.Resolve();
    // Resolve has already raised the exception when the delegate's object is gone, so nothing more
    // is reported.
    if (!Delegate) return;
    if (!Listener)
    {
        RaiseScriptException("Null handle: " + Ref.Title() + ".AddUFunction given an object that does not exist");
        return;
    }
    // This comes before the binding because it may have to create the reflected function the
    // delegate will look up by name. A refusal leaves the delegate unchanged.
    if (!Impl->PrepareHandler(Listener, Name, *Ref.Signature, Ref.Property->SignatureFunction))
    {
        RaiseScriptException(Ref.Title() + ".AddUFunction: " + Listener->GetClass()->GetName().ToStdString() + " has no function " +
                             Name.ToString().ToStdString() + " taking the delegate's parameters");
        return;
    }
    FScriptDelegate Binding;
    Binding.BindUFunction(Listener, Name);
    // Adding the same object and function a second time leaves one entry, so a broadcast calls the
    // function once.
    Delegate->AddUnique(Binding);
}

void RemoveDelegateFunction(asIScriptGeneric* Gen)
{
    const FDelegateRef& Ref = *static_cast<FDelegateRef*>(Gen->GetObject());
    FName Name;
    UObject* Listener = ListenerOf(Gen, Name);
    FMulticastScriptDelegate* Delegate = Ref.Resolve();
    // A listener that is gone, or one that was not bound, is no error here, unlike in
    // AddUFunction.
    if (Delegate && Listener) Delegate->Remove(Listener, Name);
}

void ContainsDelegateFunction(asIScriptGeneric* Gen)
{
    const FDelegateRef& Ref = *static_cast<FDelegateRef*>(Gen->GetObject());
    FName Name;
    UObject* Listener = ListenerOf(Gen, Name);
    const FMulticastScriptDelegate* Delegate = Ref.Resolve();
    Gen->SetReturnByte(Delegate && Listener && Delegate->Contains(Listener, Name) ? 1 : 0);
}

void RegisterDelegateMethods(asIScriptEngine* Engine, FScriptClasses::FImpl* Impl)
{
    // Needs Impl to look up script classes and make handlers. Remove and Contains compare just an
    // object and a name, and are registered without it.
    Engine->RegisterObjectMethod("FMulticastDelegate", "void AddUFunction(UObject@, const FName&in)", asFUNCTION(AddDelegateFunction),
                                 asCALL_GENERIC, Impl);
    Engine->RegisterObjectMethod("FMulticastDelegate", "void Remove(UObject@, const FName&in)", asFUNCTION(RemoveDelegateFunction), asCALL_GENERIC);
    Engine->RegisterObjectMethod("FMulticastDelegate", "bool Contains(UObject@, const FName&in) const", asFUNCTION(ContainsDelegateFunction),
                                 asCALL_GENERIC);
}

// A single-cast delegate value's BindUFunction: the listener must have a function the delegate can
// call (a method of its script class taking the delegate's parameters, or a reflected function of the
// same signature); otherwise the delegate is left as it was and the script stops.
struct FSingleDelegateBinder
{
    FScriptClasses::FImpl* Impl = nullptr;
    const FSingleDelegateType* Type = nullptr;
};

void BindSingleDelegate(asIScriptGeneric* Gen)
{
    const auto& Binder = *static_cast<const FSingleDelegateBinder*>(Gen->GetAuxiliary());
    FName Name;
    UObject* Listener = ListenerOf(Gen, Name);
    void* Script = Gen->GetObject();
    // Decided by the delegate's alignment, as for every script value: above four bytes the script
    // holds a pointer to the delegate, otherwise the delegate itself.
    auto* Delegate = static_cast<FScriptDelegate*>(alignof(FScriptDelegate) > MaxUnboxedAlignment ? Unbox(Script) : Script);
    if (!Listener)
    {
        RaiseScriptException("Null handle: " + Binder.Type->Name + ".BindUFunction given an object that does not exist");
        return;
    }
    if (!Binder.Impl->PrepareHandler(Listener, Name, *Binder.Type->Binding, Binder.Type->Signature))
    {
        RaiseScriptException(Binder.Type->Name + ".BindUFunction: " + Listener->GetClass()->GetName().ToStdString() + " has no function " +
                             Name.ToString().ToStdString() + " taking the delegate's parameters");
        return;
    }
    Delegate->BindUFunction(Listener, Name);
}

void RegisterSingleDelegateMethods(asIScriptEngine* Engine, FScriptClasses::FImpl* Impl, const FReflectionBindings& Bindings,
                                   std::vector<std::shared_ptr<void>>& Binders)
{
    for (const std::unique_ptr<FSingleDelegateType>& Type : Bindings.GetSingleDelegateTypes())
    {
        // The engine keeps just the raw address as the function's auxiliary pointer. Binders holds
        // the shared ownership, and the address stays put when that vector grows.
        auto Binder = std::make_shared<FSingleDelegateBinder>(FSingleDelegateBinder{Impl, Type.get()});
        Engine->RegisterObjectMethod(Type->Name.c_str(), "void BindUFunction(UObject@, const FName&in)", asFUNCTION(BindSingleDelegate), asCALL_GENERIC,
                                     Binder.get());
        Binders.push_back(std::move(Binder));
    }
}

// "UClass@ StaticClass()" of a script class's namespace (written into the module as a call of this
// with the class's id): the class made for the script class now, null before the module has made it.
void ReturnScriptStaticClass(asIScriptGeneric* Gen)
{
    const auto* Impl = static_cast<const FScriptClasses::FImpl*>(Gen->GetAuxiliary());
    const int32 Id = static_cast<int32>(Gen->GetArgDWord(0));
    const UClass* Class = nullptr;
    if (Id >= 0 && static_cast<size_t>(Id) < Impl->StaticClassNames.size())
    {
        const auto It = Impl->Classes.find(Impl->StaticClassNames[static_cast<size_t>(Id)]);
        // Type is null after the module was forgotten, so the script gets null then, although the
        // UClass itself still exists.
        if (It != Impl->Classes.end() && It->second->Type) Class = It->second->Class;
    }
    // HandleFor gives null for null and does not raise the count; SetReturnObject adds the
    // reference the script receives.
    Gen->SetReturnObject(HandleFor(Class));
}

void RegisterStructPropertyAccessors(asIScriptEngine* Engine, FScriptClasses::FImpl* Impl)
{
    // The "?" parameter takes a value of any type together with its type id, so one pair of
    // functions serves every struct and nothing has to be registered per type.
    Engine->RegisterGlobalFunction("void __ScriptStructPropertyGet(const UObject@, int, ?&out)", asFUNCTION(GetStructProperty), asCALL_GENERIC, Impl);
    Engine->RegisterGlobalFunction("void __ScriptStructPropertySet(const UObject@, int, const ?&in)", asFUNCTION(SetStructProperty), asCALL_GENERIC, Impl);
}
}

// Registers what the rewritten text calls. The declarations name UObject, UClass,
// FMulticastDelegate and the single-cast delegate types, so the bindings must have registered
// these before. It must also run before any text is preprocessed, because Preprocess uses Impl.
void FScriptClasses::Initialize(FScriptHost& InHost, FReflectionBindings& InBindings)
{
    static int32 NextSerial = 0;
    Impl = std::make_shared<FImpl>();
    // Every registered function receives the address of Impl as its auxiliary pointer, so Impl has
    // to outlive the engine's use of these functions.
    Impl->Host = &InHost;
    Impl->Bindings = &InBindings;
    Impl->Serial = ++NextSerial;
    asIScriptEngine* Engine = InHost.GetEngine();
    for (const FPropertyKind& Kind : PropertyKinds)
    {
        const std::string Type = Kind.ScriptType;
        const bool bByRef = Type == "FString" || Type == "FName";
        // For "int" this declares "int __ScriptProperty_int(const UObject@, int)", where the last
        // argument is the property id, and below it the matching "__ScriptPropertySet_int". One
        // pair serves all properties of a kind.
        Engine->RegisterGlobalFunction((Type + " __ScriptProperty_" + Type + "(const UObject@, int)").c_str(), asFUNCTION(GetScriptProperty),
                                       asCALL_GENERIC, Impl.get());
        Engine->RegisterGlobalFunction(
            ("void __ScriptPropertySet_" + Type + "(const UObject@, int, " + (bByRef ? "const " + Type + "&in" : Type) + ")").c_str(),
            asFUNCTION(SetScriptProperty), asCALL_GENERIC, Impl.get());
    }
    RegisterStructPropertyAccessors(Engine, Impl.get());
    Engine->RegisterGlobalFunction("UClass@ __ScriptStaticClass(int)", asFUNCTION(ReturnScriptStaticClass), asCALL_GENERIC, Impl.get());
    RegisterDelegateMethods(Engine, Impl.get());
    RegisterSingleDelegateMethods(Engine, Impl.get(), InBindings, Impl->SingleDelegateBinders);
}

// Lets go of the script objects first, while their infos still exist, then of the records, and
// last of the infos the records point to. Impl itself stays allocated, as the engine's functions
// hold its address. Without an earlier Initialize nothing happens.
void FScriptClasses::Shutdown()
{
    if (!Impl) return;
    Impl->ReleaseObjects(nullptr);
    // The classes outlive the host (objects of them may still exist); their events fall back to
    // the native bodies.
    for (auto It = OverrideRecords().begin(); It != OverrideRecords().end();)
    {
        if (It->second.Owner == Impl.get()) It = OverrideRecords().erase(It);
        else ++It;
    }
    Impl->Classes.clear();
    Impl->ByClass.clear();
}

// Rewrites one script file and lists the classes it declares over native parents. Text is replaced
// at the very end, so a false return leaves it as it was. Entries added to Impl->Properties, and
// accessors registered on the way, remain in either case.
bool FScriptClasses::Preprocess(const FString& Section, std::string& Text, FScriptClassDeclarations& Out)
{
    // Captures the class name and its first base. The base decides: a name the bindings do not
    // know as a native class leaves the declaration untouched.
    static const std::regex ClassPattern(R"(\bclass\s+([A-Za-z_]\w*)\s*:\s*([A-Za-z_]\w*))");
    // Groups are the flags, the type, the name and the optional default. "UPROPERTY(SaveGame) int
    // Count = 3;" gives "SaveGame", "int", "Count" and "3". The type may carry one template
    // argument list and a handle sign, and the default ends at the first semicolon.
    static const std::regex PropertyPattern(R"(UPROPERTY\s*\(([^)]*)\)\s*([A-Za-z_][\w:]*(?:<[^;{}]*>)?@?)\s+([A-Za-z_]\w*)\s*(?:=\s*([^;]*))?;)");
    Out.Section = Section;
    std::vector<UClass*> Parents;
    std::string Result;
    // Everything of Text before Cursor has been dealt with in Result. Text is not changed during
    // the loop, so match positions stay valid, and a match that starts before Cursor lies in a
    // body already handled and is skipped.
    size_t Cursor = 0;
    for (std::sregex_iterator It(Text.begin(), Text.end(), ClassPattern), End; It != End; ++It)
    {
        const std::smatch& Match = *It;
        UClass* Parent = Impl->Bindings->FindClassByScriptName(Match[2].str());
        if (!Parent || static_cast<size_t>(Match.position(0)) < Cursor) continue;
        const std::string Name = Match[1].str();
        Out.Classes.push_back({Name, Parent, {}, 1 + static_cast<int32>(std::count(Text.begin(), Text.begin() + Match.position(0), '\n'))});
        if (std::find(Parents.begin(), Parents.end(), Parent) == Parents.end()) Parents.push_back(Parent);
        // The native parent becomes its script shell.
        Result.append(Text, Cursor, static_cast<size_t>(Match.position(2)) - Cursor);
        // "class UCreatureGoal : UObject" becomes "class UCreatureGoal : __NativeBase_UObject".
        // The shell of that name is appended at the end of the file.
        Result += "__NativeBase_" + Match[2].str();
        Cursor = static_cast<size_t>(Match.position(2) + Match.length(2));

        // The class body: reflected properties become accessors of the object's own storage.
        const size_t Open = Text.find('{', Cursor);
        if (Open == std::string::npos) continue;
        int32 Depth = 0;
        size_t Close = Open;
        // Stops at the brace that brings the depth back to 0: in "{ a { b } }" the first closing
        // brace leaves depth 1, the second ends the body.
        for (; Close < Text.size(); ++Close)
        {
            if (Text[Close] == '{') ++Depth;
            else if (Text[Close] == '}' && --Depth == 0) break;
        }
        Result.append(Text, Cursor, Open - Cursor);
        // Runs from the opening brace up to, but not including, the closing one, which is copied
        // with the text that follows the class.
        std::string Body = Text.substr(Open, Close - Open);
        // "UFUNCTION()" marks a method native code may call; the mark leaves the text (blanks keep the
        // columns).
        static const std::regex FunctionPattern(R"(UFUNCTION\s*\(([^)]*)\)[^;{}()]*?\b([A-Za-z_]\w*)\s*\()");
        for (std::sregex_iterator F(Body.begin(), Body.end(), FunctionPattern), FEnd; F != FEnd; ++F)
        {
            static const std::regex Word(R"([A-Za-z_]\w*)");
            const std::string Flags = (*F)[1].str();
            for (std::sregex_iterator W(Flags.begin(), Flags.end(), Word), WEnd; W != WEnd; ++W)
            {
                // The one accepted word. It changes nothing, as every function made from a script
                // method is callable anyway; any other word rejects the file.
                if (W->str() == "BlueprintCallable") continue;
                const int32 Line = 1 + static_cast<int32>(std::count(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(Open + F->position(0)), '\n'));
                UE_LOG(LogAngelscript, Error, TEXT("%s(%d): error: unknown function flag '%s' (BlueprintCallable)"), *Section, Line, W->str().c_str());
                return false;
            }
            // Just the name is kept. Parameters are taken from the compiled method later, which is
            // why an overloaded name is refused there.
            Out.Classes.back().Functions.push_back((*F)[2].str());
        }
        static const std::regex FunctionMark(R"(UFUNCTION\s*\([^)]*\))");
        for (std::sregex_iterator F(Body.begin(), Body.end(), FunctionMark), FEnd; F != FEnd; ++F)
        {
            // Overwrites in place, so Body keeps its length and the positions of the remaining
            // matches stay right. Line breaks are kept so that compiler messages name the right
            // line.
            for (size_t At = static_cast<size_t>(F->position(0)); At < static_cast<size_t>(F->position(0) + F->length(0)); ++At)
            {
                if (Body[At] != '\n') Body[At] = ' ';
            }
        }
        // Defaults of reflected properties leave the script text (their lines stay, empty).
        static const std::regex DefaultPattern(R"(\bdefault\s+([A-Za-z_]\w*)\s*=\s*([^;]*);)");
        std::string WithoutDefaults;
        size_t DefaultCursor = 0;
        for (std::sregex_iterator D(Body.begin(), Body.end(), DefaultPattern), DEnd; D != DEnd; ++D)
        {
            // Name and value are kept as text. CreateClasses checks them against the native
            // parent's properties, which a script class cannot assign in its own declaration.
            Out.Classes.back().Defaults.emplace_back((*D)[1].str(), (*D)[2].str());
            WithoutDefaults.append(Body, DefaultCursor, static_cast<size_t>(D->position(0)) - DefaultCursor);
            const std::string Original = (*D)[0].str();
            // The statement is removed but its line breaks stay, so a default spread over three
            // lines still leaves two breaks behind.
            WithoutDefaults += std::string(static_cast<size_t>(std::count(Original.begin(), Original.end(), '\n')), '\n');
            DefaultCursor = static_cast<size_t>(D->position(0) + D->length(0));
        }
        WithoutDefaults.append(Body, DefaultCursor, std::string::npos);
        Body = std::move(WithoutDefaults);
        std::string Rewritten;
        size_t BodyCursor = 0;
        for (std::sregex_iterator P(Body.begin(), Body.end(), PropertyPattern), PEnd; P != PEnd; ++P)
        {
            const std::smatch& Decl = *P;
            const std::string Type = Decl[2].str();
            const std::string PropertyName = Decl[3].str();
            const FPropertyKind* Kind = FindPropertyKind(Type);
            // The built-in kinds come first, then structs known to the host, then arrays of
            // handles below. Exactly one of the three is set for an accepted property, and later
            // code relies on that.
            UScriptStruct* Struct = Kind ? nullptr : Impl->Host->ResolvePropertyStruct(FString(Type));
            // "array<UFoo@>": an array of handles of a reflected native class.
            std::string ElementName;
            UClass* ElementClass = nullptr;
            if (!Kind && !Struct)
            {
                std::string Compact;
                for (const char C : Type)
                    if (!std::isspace(static_cast<unsigned char>(C))) Compact += C;
                static const std::string Prefix = "array<";
                static const std::string Suffix = "@>";
                // Blanks are removed first, so "array< UObject @ >" is read as "array<UObject@>".
                // More than 8 characters are required, the 6 of "array<" and the 2 of "@>", which
                // leaves at least one for the class name.
                if (Compact.size() > Prefix.size() + Suffix.size() && Compact.compare(0, Prefix.size(), Prefix) == 0 &&
                    Compact.compare(Compact.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
                {
                    ElementName = Compact.substr(Prefix.size(), Compact.size() - Prefix.size() - Suffix.size());
                    ElementClass = Impl->Bindings->FindClassByScriptName(ElementName);
                }
            }
            if (!Kind && !Struct && !ElementClass)
            {
                int32 Line = 1 + static_cast<int32>(std::count(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(Open + Decl.position(0)), '\n'));
                UE_LOG(LogAngelscript, Error,
                       TEXT("%s(%d): error: a reflected property of a script class is bool, int, int64, float, double, FString, FName, a struct "
                            "scripts declare properties of, or an array of handles of a native class (array<UObject@>), not '%s'"),
                       *Section, Line, Type.c_str());
                return false;
            }
            // The accessor's return type depends on the element class, so one is registered per
            // class when it is first met. The list prevents a second registration, which the
            // engine would refuse as a duplicate.
            if (ElementClass &&
                std::find(Impl->ArrayAccessorClasses.begin(), Impl->ArrayAccessorClasses.end(), ElementName) == Impl->ArrayAccessorClasses.end())
            {
                const std::string Declaration = "array<" + ElementName + "@>@ __ScriptArrayProperty_" + ElementName + "(const UObject@, int)";
                if (Impl->Host->GetEngine()->RegisterGlobalFunction(Declaration.c_str(), asFUNCTION(GetArrayProperty), asCALL_GENERIC, Impl.get()) < 0)
                {
                    UE_LOG(LogAngelscript, Error, TEXT("%s: error: no array accessor for '%s'"), *Section, Type.c_str());
                    return false;
                }
                Impl->ArrayAccessorClasses.push_back(ElementName);
            }
            auto Property = std::make_unique<FScriptProperty>();
            Property->ClassName = Name;
            Property->Name = PropertyName;
            Property->Kind = Kind;
            Property->Struct = Struct;
            Property->ElementClass = ElementClass;
            // Every declared property is visible to scripts; the flag words add to this.
            Property->Flags = CPF_BlueprintVisible;
            Property->DefaultText = Decl[4].matched ? Decl[4].str() : std::string();
            std::string Flags = Decl[1].str();
            static const std::regex Word(R"([A-Za-z_]\w*)");
            for (std::sregex_iterator W(Flags.begin(), Flags.end(), Word), WEnd; W != WEnd; ++W)
            {
                const std::string Flag = W->str();
                if (Flag == "SaveGame") Property->Flags |= CPF_SaveGame;
                else if (Flag == "Replicated") Property->Flags |= CPF_Net;
                else if (Flag == "Transient") Property->Flags |= CPF_Transient;
                else if (Flag == "EditAnywhere") Property->Flags |= CPF_Edit;
                else
                {
                    int32 Line = 1 + static_cast<int32>(std::count(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(Open + Decl.position(0)), '\n'));
                    UE_LOG(LogAngelscript, Error, TEXT("%s(%d): error: unknown property flag '%s' (SaveGame, Replicated, Transient, EditAnywhere)"),
                           *Section, Line, Flag.c_str());
                    return false;
                }
            }
            // Taken before the entry is appended, so the id is its index. Each load of a file gets
            // new ids, and CreateClasses ties them to the properties that exist already.
            const int32 Id = static_cast<int32>(Impl->Properties.size());
            Impl->Properties.push_back(std::move(Property));
            const std::string IdText = std::to_string(Id);
            Rewritten.append(Body, BodyCursor, static_cast<size_t>(Decl.position(0)) - BodyCursor);
            // One line, so that the lines after it keep their numbers.
            if (Kind)
            {
                // With id 7, "UPROPERTY() int Count = 3;" turns into "int Count { get const {
                // return __ScriptProperty_int(Self, 7); } set { __ScriptPropertySet_int(Self, 7,
                // value); } }". The value thus lives in the native object and not in the script
                // object.
                Rewritten += Type + " " + PropertyName + " { get const { return __ScriptProperty_" + Type + "(Self, " + IdText + "); } set { __ScriptPropertySet_" +
                             Type + "(Self, " + IdText + ", value); } }";
            }
            else if (ElementClass)
            {
                // Read only as a whole: the array itself is changed in place.
                Rewritten += "array<" + ElementName + "@>@ " + PropertyName + " { get const { return __ScriptArrayProperty_" + ElementName + "(Self, " + IdText +
                             "); } }";
            }
            else
            {
                // The getter declares a local of the struct type and has it filled through the out
                // argument, since the shared accessor cannot return a type that varies.
                Rewritten += Type + " " + PropertyName + " { get const { " + Type + " Value; __ScriptStructPropertyGet(Self, " + IdText +
                             ", Value); return Value; } set { __ScriptStructPropertySet(Self, " + IdText + ", value); } }";
            }
            std::string Original = Decl[0].str();
            // The accessor text is a single line, so the line breaks of the original declaration
            // are added after it.
            Rewritten += std::string(static_cast<size_t>(std::count(Original.begin(), Original.end(), '\n')), '\n');
            BodyCursor = static_cast<size_t>(Decl.position(0) + Decl.length(0));
        }
        Rewritten.append(Body, BodyCursor, std::string::npos);
        Result += Rewritten;
        // Points at the closing brace, so the next piece copied starts with it.
        Cursor = Close;
    }
    Result.append(Text, Cursor, std::string::npos);

    // The native classes the file casts to ("cast<UFoo>(...)").
    std::vector<std::string> CastTargets;
    static const std::regex CastPattern(R"(\bcast\s*<\s*(?:const\s+)?(?:::\s*)?([A-Za-z_]\w*)\s*>)");
    // Searches the original text. Each native class is listed once, and names that are not native
    // classes are left to the engine's own casts.
    for (std::sregex_iterator It(Text.begin(), Text.end(), CastPattern), End; It != End; ++It)
    {
        const std::string Target = (*It)[1].str();
        if (Impl->Bindings->FindClassByScriptName(Target) && std::find(CastTargets.begin(), CastTargets.end(), Target) == CastTargets.end())
        {
            CastTargets.push_back(Target);
        }
    }
    // The shells: a script class per native parent that forwards to the object.
    for (UClass* Parent : Parents)
    {
        // The parent came from a lookup by script name, so it has one to find here.
        const std::string ParentName = *Impl->Bindings->FindClassName(Parent);
        std::string Shell = "\nclass __NativeBase_" + ParentName + "\n{\n    " + ParentName + "@ Self;\n";
        // Names already declared in the shell. A field that repeats a name, such as an inherited
        // function overridden further down, is left out, and a function does not take a name used
        // by a property.
        std::vector<FName> Seen;
        for (FProperty* Property : TFieldRange<FProperty>(Parent))
        {
            FValueType Type;
            const std::string PropertyName = Property->GetName().ToStdString();
            // Skips what a script could not use through a handle: fields not visible to scripts,
            // fixed-size arrays, names that are no script identifier and types without a script
            // form.
            if (!Property->HasAnyPropertyFlags(CPF_BlueprintVisible) || Property->HasAnyPropertyFlags(CPF_Parm) || Property->ArrayDim != 1 ||
                !IsScriptIdentifier(PropertyName) || !DescribeProperty(Property, Type) ||
                std::find(Seen.begin(), Seen.end(), Property->GetFName()) != Seen.end())
            {
                continue;
            }
            Seen.push_back(Property->GetFName());
            if (Type.IsContainer())
            {
                // The property's own container where the object may be changed (as on a handle), a copy
                // where it may not.
                const bool bReadOnly = Property->HasAnyPropertyFlags(CPF_BlueprintReadOnly);
                const std::string Held = Type.Decl + "@";
                if (!bReadOnly) Shell += "    " + Held + " get_" + PropertyName + "() property { return Self." + PropertyName + "; }";
                Shell += " const " + Held + " get_" + PropertyName + "() const property { return Self." + PropertyName + "; }";
                if (!bReadOnly) Shell += " void set_" + PropertyName + "(const " + Type.Decl + "&in value) property { Self." + PropertyName + " = value; }";
                Shell += "\n";
                continue;
            }
            if (Type.Kind == EValueKind::Struct)
            {
                // The member itself, as through a handle: "Request.Count = 2" writes the object's struct.
                const bool bReadOnly = Property->HasAnyPropertyFlags(CPF_BlueprintReadOnly);
                const std::string Reference = Impl->Bindings->EnsureStructReferenceFunction(Impl->Host->GetEngine(), Property);
                // The reference function is called without arguments, so the object is handed over
                // by __StructReferenceTarget immediately before it; the two calls must stay
                // together and in this order.
                const std::string Target = "{ __StructReferenceTarget(Self); return " + Reference + "(); }";
                // Without a reference function the getter returns a copy, and a change to a member
                // of that copy does not reach the object. The setter below still writes the struct
                // as a whole.
                if (Reference.empty()) Shell += "    " + Type.Decl + " get_" + PropertyName + "() const property { return Self." + PropertyName + "; }";
                else Shell += "    const " + Type.Decl + "& get_" + PropertyName + "() const property " + Target;
                if (!bReadOnly && !Reference.empty()) Shell += " " + Type.Decl + "& get_" + PropertyName + "() property " + Target;
                if (!bReadOnly) Shell += " void set_" + PropertyName + "(const " + Type.Decl + "&in value) property { Self." + PropertyName + " = value; }";
                Shell += "\n";
                continue;
            }
            const std::string Returned = Type.Decl;
            Shell += "    " + Returned + " " + PropertyName + " { get const { return Self." + PropertyName + "; }";
            if (!Property->HasAnyPropertyFlags(CPF_BlueprintReadOnly))
            {
                // For an object the "@" makes this an assignment of the handle; without it the
                // script would try to assign the value of the object behind it.
                Shell += std::string(" set { ") + (Type.Kind == EValueKind::Object ? "@" : "") + "Self." + PropertyName + " = value; }";
            }
            Shell += " }\n";
        }
        for (UFunction* Function : TFieldRange<UFunction>(Parent))
        {
            if (Function->HasAnyFunctionFlags(FUNC_Static) || std::find(Seen.begin(), Seen.end(), Function->GetFName()) != Seen.end()) continue;
            // Events go through "__Native_<Event>", which runs the native body. A script override
            // that calls the parent's version would otherwise be dispatched to itself again.
            // Remote functions are not treated as events here.
            const bool bEvent = Function->HasAnyFunctionFlags(FUNC_BlueprintEvent) && !Function->HasAnyFunctionFlags(FUNC_Net);
            const FFunctionBinding* Binding = bEvent ? Impl->Bindings->FindNativeEventBinding(Function)
                                              : Function->HasAnyFunctionFlags(FUNC_BlueprintCallable | FUNC_BlueprintPure)
                                                  ? Impl->Bindings->FindBinding(Function)
                                                  : nullptr;
            // Script methods take no "&inout" values: such a function is reached through Self.
            if (!Binding || HasInOutParameter(*Binding)) continue;
            Seen.push_back(Function->GetFName());
            const std::string FunctionName = Function->GetName().ToStdString();
            std::string Args;
            for (const FParamBinding& Param : Binding->Params) Args += (Args.empty() ? "" : ", ") + Param.Type.Property->GetName().ToStdString();
            // A function "int Add(int A, int B)" becomes "int Add(int A, int B) { return
            // Self.Add(A, B); }". The parameters need their names here because the body passes
            // them on.
            Shell += "    " + Impl->Bindings->Declare(*Binding, FunctionName, false, true) + " { " + (Binding->bHasReturn ? "return " : "") + "Self." +
                     (bEvent ? "__Native_" : "") + FunctionName + "(" + Args + "); }\n";
        }
        // The object is every native class it derives from: a handle of the script class (and "this")
        // converts to a handle of each, the object itself. A cast to another native class is the object's
        // cast (null); without these the engine would take it for a cast between script classes.
        std::vector<const UClass*> Bases;
        for (const UClass* Base = Parent; Base; Base = Base->GetSuperClass())
        {
            const std::string* BaseName = Impl->Bindings->FindClassName(Base);
            if (!BaseName) continue;
            Bases.push_back(Base);
            Shell += "    " + *BaseName + "@ opImplCast() { return Self; } const " + *BaseName + "@ opImplCast() const { return Self; }\n";
        }
        for (const std::string& Target : CastTargets)
        {
            const UClass* Class = Impl->Bindings->FindClassByScriptName(Target);
            // A base class already has its opImplCast, which returns the object itself, so no
            // opCast is added for it.
            if (std::find(Bases.begin(), Bases.end(), Class) != Bases.end()) continue;
            Shell += "    " + Target + "@ opCast() { return cast<" + Target + ">(Self); } const " + Target + "@ opCast() const { return cast<" + Target +
                     ">(Self); }\n";
        }
        Shell += "}\n";
        Result += Shell;
    }
    // Like a native class, each script class names itself in its namespace ("CreatureGoal::StaticClass()"
    // for UCreatureGoal), unless a native class has that namespace already.
    for (const FScriptClassDeclarations::FEntry& Entry : Out.Classes)
    {
        const std::string Namespace = StripClassPrefix(Entry.Name);
        // A class whose name has no prefix to strip gets no namespace, as it would have the name
        // of the class itself.
        if (Namespace == Entry.Name || Impl->Bindings->FindClassByScriptName("U" + Namespace) || Impl->Bindings->FindClassByScriptName("A" + Namespace)) continue;
        const auto Known = std::find(Impl->StaticClassNames.begin(), Impl->StaticClassNames.end(), Entry.Name);
        // For a name not listed yet this equals the current size, which is the index push_back
        // gives it on the next line. A name seen in an earlier load keeps its id.
        const size_t Id = static_cast<size_t>(Known - Impl->StaticClassNames.begin());
        if (Known == Impl->StaticClassNames.end()) Impl->StaticClassNames.push_back(Entry.Name);
        Result += "\nnamespace " + Namespace + " { UClass@ StaticClass() { return __ScriptStaticClass(" + std::to_string(Id) + "); } }\n";
    }
    Text = std::move(Result);
    return true;
}

namespace
{
// Gives the methods marked UFUNCTION reflected functions on the class that run them.
bool MakeReflectedMethods(FScriptClasses::FImpl* Owner, FScriptClassInfo& Info, const FScriptClassDeclarations::FEntry& Entry, const FString& ModuleName)
{
    // For each marked name, finds the one script method, makes or reuses the reflected function,
    // and checks that the binding built from it declares exactly that method. The first refusal
    // ends the load with an error.
    for (const std::string& Name : Entry.Functions)
    {
        asIScriptFunction* Method = nullptr;
        int32 Found = 0;
        for (asUINT Index = 0; Index < Info.Type->GetMethodCount(); ++Index)
        {
            asIScriptFunction* Candidate = Info.Type->GetMethodByIndex(Index, false);
            // The list also contains methods inherited from the shell; the owner check leaves
            // those the class declares itself.
            if (!Candidate || Candidate->GetObjectType() != Info.Type || Name != Candidate->GetName()) continue;
            Method = Candidate;
            ++Found;
        }
        const FName FunctionName(*FString(Name));
        std::string Reason;
        // A class finds its functions by name alone, so a marked method cannot have overloads.
        if (Found != 1) Reason = Found == 0 ? "no method of that name" : "more than one method of that name";
        else if (Entry.Parent->FindFunctionByName(FunctionName)) Reason = "the native class has a function of that name";
        // Finds the function of an earlier load, or the handler made when a delegate was bound to
        // this method. It is used again, because callers may hold it.
        UFunction* Function = Info.Class->FindFunctionByName(FunctionName, EIncludeSuperFlag::ExcludeSuper);
        const bool bMadeBefore = Function != nullptr;
        if (Reason.empty() && !Function) Function = MakeMethodFunction(*Owner->Bindings, Method, Info.Class, Reason);
        const FFunctionBinding* Binding = Reason.empty() ? Owner->Bindings->MakeBinding(Function) : nullptr;
        // Container types in a binding made after registration have no script type yet. They are
        // resolved here, before the thunk can need them to create containers.
        Owner->Bindings->ResolvePendingTypes(Owner->Host->GetEngine());
        if (Reason.empty() && !Binding) Reason = "a parameter scripts cannot take";
        // The thunk hands the arguments over as the reflection's calls take them.
        const std::string Expected = Binding ? Owner->Bindings->Declare(*Binding, Name, false) : std::string();
        // The declaration is generated from the reflected function and looked up again. It must
        // lead back to the same method; otherwise the thunk would pass arguments in another form
        // than the method takes. For a function of an earlier load a mismatch means that the
        // declaration has changed.
        if (Reason.empty() && Info.Type->GetMethodByDecl(Expected.c_str(), false) != Method)
        {
            Reason = bMadeBefore ? "its declaration changed; restart to load it" : "declare it as '" + Expected + "'";
        }
        if (!Reason.empty())
        {
            // A function made for the refused method leaves the class's names free for the next load.
            if (Function && !bMadeBefore)
            {
                // Moved to the transient package under another name, so that the next load can
                // create a function of this name on the class.
                Function->Rename(nullptr, GetTransientPackage());
                Function->MarkAsGarbage();
            }
            UE_LOG(LogAngelscript, Error, TEXT("%s(%d): error: UFUNCTION %s.%s: %s"), *ModuleName, Entry.Line, Entry.Name.c_str(), Name.c_str(), Reason.c_str());
            return false;
        }
        if (!bMadeBefore)
        {
            Info.Class->AddChildField(Function);
            Info.Class->AddFunctionToFunctionMap(Function, FunctionName);
        }
        // Written on every load, since the binding may be new. The handler mark lets CreateClasses
        // treat it like a method bound by a delegate.
        OverrideRecords()[Function] = FOverrideRecord{Owner, &Info, Binding, true};
        Info.Overrides[FunctionName] = Method;
    }
    return true;
}
}

// Scans the compiled bytecode of the module for casts between script classes whose target is a
// native class. All functions are checked before the result is returned, so one load reports every
// such cast.
bool CheckCastsToNativeClasses(const FString& Section, asIScriptModule* Module)
{
    asIScriptEngine* Engine = Module->GetEngine();
    bool bFine = true;
    const auto Check = [&](asIScriptFunction* Function) {
        asUINT Length = 0;
        asDWORD* Code = Function ? Function->GetByteCode(&Length) : nullptr;
        for (asUINT At = 0; Code && At < Length;)
        {
            const asDWORD* Instruction = Code + At;
            // The opcode is the first byte of the instruction. Its type gives the length in 32-bit
            // words, which is also the unit of At.
            const asEBCInstr Op = static_cast<asEBCInstr>(*reinterpret_cast<const asBYTE*>(Instruction));
            const int Size = asBCTypeSize[asBCInfo[Op].type];
            // A length of 0 would keep At on the same instruction for ever, so the scan of this
            // function ends.
            if (Size <= 0) break;
            if (Op == asBC_Cast)
            {
                const asITypeInfo* Target = Engine->GetTypeInfoById(static_cast<int>(asBC_DWORDARG(Instruction)));
                // The instruction carries the id of the target type. Types declared in scripts
                // have the script object flag; one without it was registered by native code.
                if (Target && !(Target->GetFlags() & asOBJ_SCRIPT_OBJECT))
                {
                    UE_LOG(LogAngelscript, Error,
                           TEXT("%s: error: %s: a cast to the native class %s takes a native object or a script class deriving from a native class, "
                                "not a script interface or a class of its own"),
                           *Section, Function->GetDeclaration(true, true), Target->GetName());
                    bFine = false;
                }
            }
            At += static_cast<asUINT>(Size);
        }
    };
    for (asUINT Index = 0; Index < Module->GetFunctionCount(); ++Index) Check(Module->GetFunctionByIndex(Index));
    for (asUINT TypeIndex = 0; TypeIndex < Module->GetObjectTypeCount(); ++TypeIndex)
    {
        asITypeInfo* Type = Module->GetObjectTypeByIndex(TypeIndex);
        for (asUINT Index = 0; Index < Type->GetMethodCount(); ++Index)
        {
            asIScriptFunction* Method = Type->GetMethodByIndex(Index, false);
            // Inherited methods are skipped here because they are checked with the type that
            // declares them.
            if (Method && Method->GetObjectType() == Type) Check(Method);
        }
        // Constructors, destructors and the like are not among the methods and need a pass of
        // their own.
        for (asUINT Index = 0; Index < Type->GetBehaviourCount(); ++Index) Check(Type->GetBehaviourByIndex(Index, nullptr));
    }
    return bFine;
}

// Builds the UClass of each declared class, or checks a reloaded one against the class that
// exists, and then ties events and marked methods to the new script type. Module must be compiled
// from the text Preprocess produced. A false return stops at the class concerned; classes handled
// before it stay as they are.
bool FScriptClasses::CreateClasses(const FString& ModuleName, asIScriptModule* Module, const FScriptClassDeclarations& Declarations)
{
    for (const FScriptClassDeclarations::FEntry& Entry : Declarations.Classes)
    {
        asITypeInfo* Type = Module->GetTypeInfoByName(Entry.Name.c_str());
        if (!Type) continue;
        std::unique_ptr<FScriptClassInfo>& Slot = Impl->Classes[Entry.Name];
        // Refuses a class name that another loaded module provides. Once that module has been
        // forgotten, Type is null and this module may take the name over.
        if (Slot && Slot->Module != ModuleName && Slot->Type)
        {
            UE_LOG(LogAngelscript, Error, TEXT("%s: the script class %s is declared by the module %s already"), *ModuleName, Entry.Name.c_str(), *Slot->Module);
            return false;
        }
        if (!Slot) Slot = std::make_unique<FScriptClassInfo>();
        FScriptClassInfo& Info = *Slot;
        std::vector<int32> Ids;
        for (int32 Id = 0; Id < static_cast<int32>(Impl->Properties.size()); ++Id)
        {
            const FScriptProperty& Property = *Impl->Properties[static_cast<size_t>(Id)];
            // Entries without a property and an owner are those the latest Preprocess added;
            // entries of earlier loads are already tied to a class.
            if (Property.ClassName == Entry.Name && !Property.Property && !Property.Owner) Ids.push_back(Id);
        }
        if (Info.Class)
        {
            // A module loaded again keeps its class (instances may exist); its layout cannot change.
            bool bSameLayout = Info.Parent == Entry.Parent && Ids.size() == Info.PropertyIds.size();
            for (size_t Index = 0; bSameLayout && Index < Ids.size(); ++Index)
            {
                const FScriptProperty& Old = *Impl->Properties[static_cast<size_t>(Info.PropertyIds[Index])];
                FScriptProperty& New = *Impl->Properties[static_cast<size_t>(Ids[Index])];
                // Compared position by position, so a changed order counts as a changed layout.
                // Default values are not compared: they are applied when the class is first made
                // and have no effect on a reload.
                bSameLayout = Old.Name == New.Name && Old.Kind == New.Kind && Old.Struct == New.Struct && Old.ElementClass == New.ElementClass &&
                              Old.Flags == New.Flags;
                // The new ids are compiled into the reloaded script, so their entries take over
                // the existing property and its storage.
                New.Owner = Old.Owner;
                New.Property = Old.Property;
            }
            if (!bSameLayout)
            {
                UE_LOG(LogAngelscript, Error, TEXT("%s: the script class %s changed its parent or its properties; restart to load it"), *ModuleName,
                       Entry.Name.c_str());
                return false;
            }
        }
        else
        {
            // Defaults name properties of the native parent; each is checked before the class is made.
            std::vector<std::pair<const FProperty*, std::string>> Defaults;
            for (const auto& [PropertyName, ValueText] : Entry.Defaults)
            {
                std::string Value = ValueText;
                while (!Value.empty() && std::isspace(static_cast<unsigned char>(Value.back()))) Value.pop_back();
                // A quoted value loses its outer quotes, since the import expects the bare text. A
                // single quote character is too short to be a pair and stays.
                if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"') Value = Value.substr(1, Value.size() - 2);
                const FProperty* Property = Entry.Parent->FindPropertyByName(FName(*FString(PropertyName)));
                bool bValid = false;
                if (Property)
                {
                    std::vector<uint8> Scratch(static_cast<size_t>(Property->GetSize()) + 16);
                    // Rounds the address up to a multiple of 16: a buffer at an address ending in
                    // 08 is used from the next one ending in 10. The 16 extra bytes allocated
                    // above leave room for this shift.
                    void* Trial = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(Scratch.data()) + 15) & ~uintptr_t(15));
                    Property->InitializeValue(Trial);
                    // The value is tried on a scratch copy, so a wrong default is reported before
                    // any package or class has been created.
                    bValid = Property->ImportText_Direct(Value.c_str(), Trial, nullptr, 0) != nullptr;
                    Property->DestroyValue(Trial);
                }
                if (!bValid)
                {
                    UE_LOG(LogAngelscript, Error, TEXT("%s(%d): error: default %s = %s: %s"), *Declarations.Section, Entry.Line, PropertyName.c_str(),
                           Value.c_str(), Property ? "no value of the property's type" : "no reflected property of that name");
                    return false;
                }
                Defaults.emplace_back(Property, Value);
            }
            UPackage* Package = CreatePackage(*FString(PackageNameFor(Impl->Serial, ModuleName)));
            UClass* Class = NewObject<UClass>(Package, FName(*FString(StripClassPrefix(Entry.Name))), RF_Public | RF_Standalone);
            Class->SetSuperStruct(Entry.Parent);
            // Inherited by hand, because the class is put together here and not by the native
            // registration that would otherwise do it.
            Class->ClassFlags |= Entry.Parent->ClassFlags & CLASS_Inherit;
            Class->ClassCastFlags |= Entry.Parent->ClassCastFlags;
            // The script's properties follow the native part of the object. With a parent of 40
            // bytes, a bool goes to 40 and an int64 after it to 48, and the class ends at 56.
            int32 Offset = Entry.Parent->GetPropertiesSize();
            int32 Alignment = Entry.Parent->GetMinAlignment();
            for (const int32 Id : Ids)
            {
                FScriptProperty& Property = *Impl->Properties[static_cast<size_t>(Id)];
                using FHandleArray = TArray<TObjectPtr<UObject>>;
                const int32 Size = Property.Kind          ? Property.Kind->Size
                                   : Property.ElementClass ? static_cast<int32>(sizeof(FHandleArray))
                                                           : Property.Struct->GetStructureSize();
                const int32 PropertyAlignment = Property.Kind          ? Property.Kind->Alignment
                                                : Property.ElementClass ? static_cast<int32>(alignof(FHandleArray))
                                                                        : std::max(Property.Struct->GetMinAlignment(), 1);
                Offset = ::TW::Reflection::AlignUp(Offset, PropertyAlignment);
                const FName PropertyName(*FString(Property.Name));
                if (Property.Kind)
                {
                    Property.Property = Property.Kind->Create(Class, PropertyName, Offset, Property.Flags);
                }
                else if (Property.ElementClass)
                {
                    FProperty* Created = ::TW::Reflection::CreatePropertyFor<FHandleArray>(Class, PropertyName, Offset, Property.Flags);
                    // The array type gives elements of plain UObject; the element property is
                    // narrowed to the declared class, so reflection sees the type the script
                    // named.
                    if (FObjectProperty* Element = CastField<FObjectProperty>(CastField<FArrayProperty>(Created)->Inner))
                    {
                        Element->PropertyClass = Property.ElementClass;
                    }
                    Property.Property = Created;
                }
                else
                {
                    Property.Property = new FStructProperty(Class, PropertyName, Offset, Property.Flags, Property.Struct);
                }
                // Marks the entry as used, so the next load does not take it for a new
                // declaration.
                Property.Owner = Class;
                Class->AddCppProperty(Property.Property);
                Offset += Size;
                Alignment = std::max(Alignment, PropertyAlignment);
            }
            Class->SetPropertiesSize(Offset);
            Class->SetMinAlignment(Alignment);
            // Keeps the class from being collected while no instance exists; Impl holds plain
            // pointers to it, which collection would leave dangling.
            Class->AddToRoot();
            // Must come after the size, the alignment and all properties are set, since the
            // default object is allocated and constructed from them.
            UObject* DefaultObject = Class->GetDefaultObject();
            for (const int32 Id : Ids)
            {
                FScriptProperty& Property = *Impl->Properties[static_cast<size_t>(Id)];
                std::string Default = Property.DefaultText;
                while (!Default.empty() && std::isspace(static_cast<unsigned char>(Default.back()))) Default.pop_back();
                if (Default.size() >= 2 && Default.front() == '"' && Default.back() == '"') Default = Default.substr(1, Default.size() - 2);
                // No default, or an empty string in quotes, leaves the value the default object
                // was constructed with.
                if (Default.empty()) continue;
                // Unlike a "default" statement, a value that does not fit gives a warning here and
                // the class is still made.
                if (!Property.Property->ImportText_Direct(Default.c_str(), Property.Property->ContainerPtrToValuePtr<void>(DefaultObject), DefaultObject, 0))
                {
                    UE_LOG(LogAngelscript, Warning, TEXT("%s: the default '%s' of %s.%s is no value of its type"), *ModuleName, Default.c_str(),
                           Entry.Name.c_str(), Property.Name.c_str());
                }
            }
            // Written to the default object of the new class, so the native parent's own defaults
            // stay unchanged. The offsets are the same in both, as the parent's part comes first.
            for (const auto& [Property, Value] : Defaults) Property->ImportText_Direct(Value.c_str(), Property->ContainerPtrToValuePtr<void>(DefaultObject), DefaultObject, 0);
            Info.Class = Class;
            Info.Parent = Entry.Parent;
            Info.PropertyIds = Ids;
            Info.Name = Entry.Name;
            Impl->ByClass[Class] = &Info;
        }
        Info.Module = ModuleName;
        // Every load compiles a new type, so the old pointer must be replaced before any method is
        // looked up.
        Info.Type = Type;
        Info.PropertyIds = Ids;

        // Methods that override an event of the parent get a body on the class that runs them.
        Info.Overrides.clear();
        for (asUINT Index = 0; Index < Type->GetMethodCount(); ++Index)
        {
            asIScriptFunction* Method = Type->GetMethodByIndex(Index, false);
            if (!Method || Method->GetObjectType() != Type) continue;
            UFunction* Event = Entry.Parent->FindFunctionByName(FName(Method->GetName()));
            // A method that has the name of a plain native function, or of none, is an ordinary
            // script method and gets no reflected override.
            if (!Event || !Event->HasAnyFunctionFlags(FUNC_BlueprintEvent)) continue;
            const FFunctionBinding* Binding = Impl->Bindings->FindNativeEventBinding(Event);
            if (!Binding) continue;
            // Only the method the shell declares for the event, with its parameters.
            asITypeInfo* Shell = Type->GetBaseType();
            // The shell declares the event with its full parameter list. A method of the same name
            // with other parameters does not override it and is left alone.
            if (!Shell || !Shell->GetMethodByDecl(Method->GetDeclaration(false, false, false))) continue;
            UFunction* Override = Info.Class->FindFunctionByName(Event->GetFName(), EIncludeSuperFlag::ExcludeSuper);
            if (!Override)
            {
                Override = NewObject<UFunction>(Info.Class, Event->GetFName(), RF_Public);
                bool bCloned = true;
                // The copies keep the event's offsets and the sizes below are the event's, so
                // callers may pass the buffer they built for the native event.
                for (FProperty* Param : TFieldRange<FProperty>(Event))
                {
                    FProperty* Copy = CloneParameter(Param, Override);
                    if (!Copy)
                    {
                        bCloned = false;
                        break;
                    }
                    Override->AddCppProperty(Copy);
                }
                if (!bCloned)
                {
                    UE_LOG(LogAngelscript, Warning, TEXT("%s: %s.%s cannot override the native event (a parameter kind scripts cannot take)"),
                           *ModuleName, Entry.Name.c_str(), Method->GetName());
                    // Just this method is passed over. The native body keeps running for the
                    // event, and the rest of the class is still set up.
                    continue;
                }
                Override->ParmsSize = Event->ParmsSize;
                Override->SetPropertiesSize(Event->GetPropertiesSize());
                Override->SetMinAlignment(Event->GetMinAlignment());
                // Keeps the event's other flags, but not the native mark, as the body is the
                // script thunk and not the event's own.
                Override->FunctionFlags = (Event->FunctionFlags & ~FUNC_Native) | FUNC_Event | FUNC_BlueprintEvent;
                Override->FinishParameters();
                Override->SetNativeFunc(&ScriptEventThunk);
                Info.Class->AddChildField(Override);
                // A lookup by name on the class now finds the override before the parent's event.
                Info.Class->AddFunctionToFunctionMap(Override, Override->GetFName());
            }
            OverrideRecords()[Override] = FOverrideRecord{Impl.get(), &Info, Binding};
            Info.Overrides[Event->GetFName()] = Method;
        }
        if (!MakeReflectedMethods(Impl.get(), Info, Entry, ModuleName)) return false;
        // Delegates bound to methods of an earlier load of the class call the methods of this one.
        for (auto& [Function, Record] : OverrideRecords())
        {
            if (Record.Info != &Info || !Record.bHandler) continue;
            const std::string Decl = Impl->Bindings->Declare(*Record.Binding, Function->GetName().ToStdString(), false);
            // Clearing Overrides above also removed the handlers' methods, so they are entered
            // again here. A handler whose method is gone or takes other parameters stays without
            // one; the thunk then looks for a parent's body, and with none the call does nothing.
            if (asIScriptFunction* Method = Type->GetMethodByDecl(Decl.c_str())) Info.Overrides[Function->GetFName()] = Method;
        }
    }
    return true;
}

// To be called while the module's types still exist, as script objects of these types are released
// here. Class, Parent and PropertyIds are kept for the next load; with Overrides empty, events of
// living instances run their parent's bodies.
void FScriptClasses::ForgetModule(const FString& ModuleName)
{
    for (auto& [Name, Info] : Impl->Classes)
    {
        if (Info->Module != ModuleName) continue;
        Impl->ReleaseObjects(Info.get());
        Info->Overrides.clear();
        Info->Type = nullptr;
    }
}

// Looks up the script's spelling, prefix included. The class is still returned after its module
// was forgotten, since instances may exist.
UClass* FScriptClasses::FindClass(const std::string& Name) const
{
    const auto It = Impl->Classes.find(Name);
    return It == Impl->Classes.end() ? nullptr : It->second->Class;
}

// Looks through the class and its ancestors for a generated class with a method under the name.
// The map also holds methods marked UFUNCTION and delegate handlers, so their names give true as
// well. After ForgetModule it is empty and the answer is false.
bool FScriptClasses::DoesOverride(const UClass* Class, FName EventName) const
{
    for (const UClass* Current = Class; Current; Current = Current->GetSuperClass())
    {
        const auto It = Impl->ByClass.find(Current);
        if (It == Impl->ByClass.end()) continue;
        const auto Method = It->second->Overrides.find(EventName);
        if (Method != It->second->Overrides.end() && Method->second) return true;
    }
    return false;
}

// Gives the script part of an instance, making it on first use. Null for a null object, for an
// object with no script class in its chain, and while the class's module is not loaded.
asIScriptObject* FScriptClasses::FindOrCreateScriptObject(UObject* Object)
{
    if (!Object) return nullptr;
    const uint64 Key = FImpl::KeyOf(Object);
    if (const auto It = Impl->Objects.find(Key); It != Impl->Objects.end()) return It->second.second;
    const UClass* Class = Object->GetClass();
    FScriptClassInfo* Info = nullptr;
    // The nearest generated class in the chain decides which script type is created, so an
    // instance of a class derived from it is served too.
    for (; Class && !Info; Class = Class->GetSuperClass())
    {
        const auto It = Impl->ByClass.find(Class);
        if (It != Impl->ByClass.end()) Info = It->second;
    }
    if (!Info || !Info->Type) return nullptr;
    // Script objects of instances that are gone are let go now and then.
    if (Impl->Objects.size() >= 256 && (Impl->Objects.size() & 255) == 0) Impl->ReleaseDead();
    // The constructor runs before the object is attached: it must not reach the native part.
    asIScriptObject* ScriptObject = static_cast<asIScriptObject*>(Impl->Host->GetEngine()->CreateScriptObject(Info->Type));
    if (!ScriptObject) return nullptr;
    for (asUINT Index = 0; Index < ScriptObject->GetPropertyCount(); ++Index)
    {
        if (std::strcmp(ScriptObject->GetPropertyName(Index), "Self") == 0)
        {
            void* Address = ScriptObject->GetAddressOfProperty(Index);
            FObjectHandle* Slot = static_cast<FObjectHandle*>(Unbox(Address));
            // Ties the two together: the accessors and the shell's methods reach the native object
            // through this counted handle. The handle is weak towards the object and does not keep
            // it alive.
            StoreHandle(Slot, HandleFor(Object));
            SetBox(Address, Slot);
            break;
        }
    }
    // The map takes over the reference CreateScriptObject returned; ReleaseScriptObject gives it
    // back. The weak pointer stored beside it later shows whether the instance still exists.
    Impl->Objects.emplace(Key, std::make_pair(FWeakObjectPtr(Object), ScriptObject));
    return ScriptObject;
}
}
