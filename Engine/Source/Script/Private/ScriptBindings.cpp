/*
 * Makes the engine's reflected enums, structs, classes, delegates and functions usable from
 * AngelScript. Register walks the reflection tables and gives the script engine type names,
 * members and functions; each registration carries a small record (a binding, an accessor or a
 * struct description) as its auxiliary pointer, which the generic callbacks read back at run time.
 * Values cross between the two sides through ScriptToNative and NativeToScript, driven by the
 * FValueType that DescribeProperty fills in. Types have to be named before the properties that use
 * them are described, and container types are looked up last, by ResolvePendingTypes. Objects
 * reach scripts as counted FObjectHandle records over weak pointers, so a callback has to cope
 * with an object that is gone.
 */
#include "ScriptBindings.h"

#include "ScriptContainerRefs.h"
#include "ScriptHost.h"
#include "ScriptMap.h"
#include "ScriptMemory.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectIterator.h"

#include <angelscript/scriptarray.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

using namespace AngelScript;

namespace TW::Script
{
namespace
{
// The width an enum takes in native memory, which may be less than the 4-byte integer scripts hold
// for it. An FEnumProperty is asked through its underlying integer, so an enum over uint8 gives 1.
int32 NativeEnumSize(const FProperty* Property)
{
    if (const FEnumProperty* EnumProp = CastField<FEnumProperty>(Property)) return EnumProp->GetUnderlyingProperty()->ElementSize;
    return Property->ElementSize;
}

// One and two byte values are read unsigned, so a stored byte 0xFF gives 255 and not -1; four and
// eight byte values keep their sign. A size other than 1, 2 or 8 is read as four bytes.
int64 ReadInteger(const void* Data, int32 Size)
{
    switch (Size)
    {
    case 1: return *static_cast<const uint8*>(Data);
    case 2: return *static_cast<const uint16*>(Data);
    case 8: return *static_cast<const int64*>(Data);
    default: return *static_cast<const int32*>(Data);
    }
}

// The counterpart of ReadInteger: a value too large for the width keeps only its low bytes, so 300
// written with size 1 is stored as 44. Only the bytes of that width are touched, so neighbouring
// members stay as they were.
void WriteInteger(void* Data, int32 Size, int64 Value)
{
    switch (Size)
    {
    case 1: *static_cast<uint8*>(Data) = static_cast<uint8>(Value); break;
    case 2: *static_cast<uint16*>(Data) = static_cast<uint16>(Value); break;
    case 8: *static_cast<int64*>(Data) = Value; break;
    default: *static_cast<int32*>(Data) = static_cast<int32>(Value); break;
    }
}

// The registered names of the types, for describing properties.
struct FTypeNames
{
    // Holds classes as well as script structs, since both are a UStruct; Register fills it for
    // both, and FindTypeName serves object and struct properties alike.
    std::unordered_map<const UStruct*, std::string> Structs;
    std::unordered_map<const UEnum*, std::string> Enums;
    // Single-cast delegate signatures.
    std::unordered_map<const UFunction*, std::string> Delegates;
};
// One table for the whole process, outside FReflectionBindings, so that the free function
// DescribeProperty can reach it.
FTypeNames& TypeNames()
{
    static FTypeNames Names;
    return Names;
}

// Null means that the type has no script name, which makes DescribeProperty refuse properties of
// that type. The pointer leads into the map's own entry, so it holds until that entry is erased.
const std::string* FindTypeName(const UStruct* Type)
{
    const auto It = TypeNames().Structs.find(Type);
    return It == TypeNames().Structs.end() ? nullptr : &It->second;
}
const std::string* FindEnumName(const UEnum* Enum)
{
    const auto It = TypeNames().Enums.find(Enum);
    return It == TypeNames().Enums.end() ? nullptr : &It->second;
}

// A struct value on the heap at the struct's alignment.
void* NewStructValue(const UScriptStruct* Struct)
{
    // Rounded up to at least 8, so a struct aligned to 4 is allocated at 8 and one aligned to 16
    // at 16. DeleteStructValue works out the same number again: aligned memory has to be freed
    // with the alignment it was allocated with, so the two expressions must change together.
    const size_t Align = static_cast<size_t>(std::max(Struct->GetMinAlignment(), 8));
    // An empty struct still gets one byte, so its value has an address of its own.
    void* Memory = ::operator new(static_cast<size_t>(std::max(Struct->GetStructureSize(), 1)), std::align_val_t(Align));
    Struct->InitializeStruct(Memory);
    return Memory;
}
// Takes back what NewStructValue made, and needs the same Struct: it tells how to destroy the
// value and with which alignment to free it. Null is ignored.
void DeleteStructValue(const UScriptStruct* Struct, void* Memory)
{
    if (!Memory) return;
    Struct->DestroyStruct(Memory);
    ::operator delete(Memory, std::align_val_t(static_cast<size_t>(std::max(Struct->GetMinAlignment(), 8))));
}

// The records of the objects scripts hold, by the object's index and serial number.
std::unordered_map<uint64, FObjectHandle*>& HandleTable()
{
    // The table holds plain pointers and counts nothing. HandleFor adds an entry and
    // FObjectHandle::Release erases it with the last count, so an entry found here is a living
    // record, even when its object is gone.
    static std::unordered_map<uint64, FObjectHandle*> Table;
    return Table;
}

// ---------------------------------------------------------------------------------------------
// Calls.

}

// Turns raw script memory into a valid empty value, which NativeToScript can then assign to. A
// boxed kind puts its value on the heap and leaves only the pointer in Memory. Calling it on
// memory that already holds a value would leak that value.
void ConstructScriptValue(const FValueType& Type, void* Memory)
{
    switch (Type.Kind)
    {
    case EValueKind::String:
    {
        // Strings are put behind a box here without asking Type.bBoxed, so the slot holds a
        // pointer to the FString.
        FString* Value = new FString();
        ChargeNewScriptString(*Value);
        SetBox(Memory, Value);
        break;
    }
    case EValueKind::Name: new (Memory) FName(); break;
    case EValueKind::Text:
        if (Type.bBoxed) SetBox(Memory, new FText());
        else new (Memory) FText();
        break;
    case EValueKind::Struct:
    {
        // The cast is unchecked: Kind is Struct only where DescribeProperty found an
        // FStructProperty.
        const UScriptStruct* Struct = static_cast<const FStructProperty*>(Type.Property)->Struct;
        if (Type.bBoxed) SetBox(Memory, NewStructValue(Struct));
        else Struct->InitializeStruct(Memory);
        break;
    }
    case EValueKind::Delegate:
        if (Type.bBoxed) SetBox(Memory, new FScriptDelegate());
        else new (Memory) FScriptDelegate();
        break;
    // Numbers start as zero and handles as null. All eight bytes are cleared whatever the kind, so
    // Memory needs room for eight.
    default: std::memset(Memory, 0, 8); break;
    }
}

namespace
{
// Counts script runs for the process. CallReflected compares it before and after a native call;
// only whether it moved matters, not by how much.
uint64 GScriptRunSerial = 0;
}

void NoteScriptRun()
{
    ++GScriptRunSerial;
}

uint64 GetScriptRunSerial()
{
    return GScriptRunSerial;
}

bool HasInOutParameter(const FFunctionBinding& Binding)
{
    return std::any_of(Binding.Params.begin(), Binding.Params.end(), [](const FParamBinding& Param) { return Param.bInOut; });
}

namespace
{
// The callback behind every reflected function, member, static or mixin. It finds the target,
// builds the native parameter block, converts the arguments into it, runs the function, converts
// the out arguments and the result back, and destroys the block. A script exception raised on the
// way does not unwind this code, so it checks for one before the call and again before giving a
// result.
void CallReflected(asIScriptGeneric* Gen)
{
    const FFunctionBinding& Binding = *static_cast<const FFunctionBinding*>(Gen->GetAuxiliary());
    UFunction* Function = Binding.Function;
    UObject* Target = Binding.DefaultObject;
    UObject* Self = nullptr;
    const size_t NumParams = Binding.Params.size();
    // A mixin's Params[0] is the object the method is called on. Scripts pass no argument for it,
    // so the script arguments start at Params[1] and the stack offsets count from there.
    const size_t First = Binding.bMixin ? 1 : 0;
    // The arguments lie one after the other on the script stack, at offsets known in advance.
    uint8* Stack = NumParams > First ? static_cast<uint8*>(Gen->GetAddressOfArg(0)) : nullptr;
    // The function owns the handles it is given.
    struct FReleaseHandles
    {
        const FFunctionBinding& Binding;
        uint8* Stack;
        size_t First;
        ~FReleaseHandles()
        {
            for (size_t Index = First; Index < Binding.Params.size(); ++Index)
            {
                const FParamBinding& Param = Binding.Params[Index];
                // Runs on every way out of CallReflected, the early returns included. An out
                // argument is skipped: its slot holds the address of the caller's variable, not a
                // handle given to this call.
                if (Param.Type.Kind == EValueKind::Object && !Param.bOut) ReleaseHandleArg(Unbox(Stack + Param.StackOffset));
            }
        }
    } ReleaseHandles{Binding, Stack, First};
    // A plain static function has no object: Self stays null and the call runs on the class's
    // default object. Members and mixins both need a living object.
    if (!Binding.bStatic || Binding.bMixin)
    {
        Self = static_cast<FObjectHandle*>(Gen->GetObject())->Get();
        if (!Self)
        {
            RaiseScriptException("Null handle: " + Binding.Title + " called on an object that does not exist");
            return;
        }
        // A mixin is a static function of its library, so it still runs on the library's default
        // object; Self goes in as its first parameter instead.
        if (!Binding.bStatic) Target = Self;
    }
    // Native code sees what scripts did to bound containers, and scripts see what it does to them.
    const FNativeCallSync Sync;
    // The calling script's context, looked up once: scripts the function runs use contexts of their
    // own and leave this one active again when they return.
    const asIScriptContext* Caller = asGetActiveContext();
    // RaiseScriptException only marks the context, and a failed conversion returns like any other,
    // so the state has to be asked for. Without a calling context nothing counts as stopped.
    const auto Stopped = [Caller] { return Caller && Caller->GetState() == asEXECUTION_EXCEPTION; };

    const int32 Size = Function->ParmsSize;
    alignas(16) uint8 Inline[256];
    std::unique_ptr<uint8[]> Heap;
    uint8* Buffer = Inline;
    if (Size > static_cast<int32>(sizeof(Inline)))
    {
        Heap.reset(new uint8[static_cast<size_t>(Size) + 16]);
        // The 16 spare bytes make room to round the address up to a multiple of 16: a block at
        // 0x1008 becomes (0x1008 + 15) & ~15 = 0x1010. Heap keeps the original address, which is
        // the one to free.
        Buffer = reinterpret_cast<uint8*>((reinterpret_cast<uintptr_t>(Heap.get()) + 15) & ~uintptr_t(15));
    }
    // MakeBinding sets bTrivialParms when all zero bytes are a valid value for each parameter and
    // nothing needs destroying. Such a block is just cleared here, and DestroyParms is skipped on
    // the ways out as well.
    if (Binding.bTrivialParms) std::memset(Buffer, 0, static_cast<size_t>(Size));
    else Function->InitializeParms(Buffer);

    if (Binding.bMixin)
    {
        static_cast<const FObjectPropertyBase*>(Binding.Params[0].Type.Property)->SetObjectPropertyValue(Buffer + Binding.Params[0].Offset, Self);
    }
    for (size_t Index = First; Index < NumParams; ++Index)
    {
        const FParamBinding& Param = Binding.Params[Index];
        // An in/out parameter has bOut set too, so it has to be tested before the line that skips
        // out parameters; otherwise the function would see an empty value in place of the
        // caller's.
        if (Param.bInOut)
        {
            ScriptToNative(Param.Type, Unbox(Stack + Param.StackOffset), Buffer + Param.Offset);
            continue;
        }
        // A pure out argument keeps the empty value the block was prepared with, so what the
        // caller's variable held before does not reach the function.
        if (Param.bOut) continue;
        uint8* Slot = Stack + Param.StackOffset;
        // Values passed in the slot are read from the stack itself. For the others the slot holds
        // an address, which Unbox reads as bytes because slots are only 4-byte aligned.
        const void* Source = Param.Type.IsPassedInSlot() ? Slot : Unbox(Slot);
        ScriptToNative(Param.Type, Source, Buffer + Param.Offset);
    }

    // An argument was refused and the script stops: the function does not run.
    if (Stopped())
    {
        // The block is plain memory and nothing destroys its values by itself, so each return
        // after this point has to do it. The handles are let go by ReleaseHandles.
        if (!Binding.bTrivialParms) Function->DestroyParms(Buffer);
        return;
    }
    // Taken after the arguments are converted and right before the call, so that only scripts run
    // by the function itself count.
    const uint64 RunsBefore = GetScriptRunSerial();
    if (Binding.bDispatch)
    {
        // ProcessEvent looks up the implementation that belongs to the object and handles remote
        // calls, so overridden events and network functions go this way. The other branch runs
        // exactly this function.
        Target->ProcessEvent(Function, Buffer);
    }
    else
    {
        // This Stack is the native call frame and hides the argument pointer of the same name
        // inside this block. An offset of 0xFFFF marks a function without a return value, which
        // gets a null result address.
        FFrame Stack(Target, Function, Buffer);
        Function->Invoke(Target, Stack, Function->ReturnValueOffset != 0xFFFF ? Buffer + Function->ReturnValueOffset : nullptr);
    }

    // An "&inout" argument is the caller's own value (maybe an element of a container): once scripts
    // ran during the call, the container may have changed under it, and the value is not written.
    const bool bScriptsRan = GetScriptRunSerial() != RunsBefore;
    bool bInOutDropped = false;
    bool bOptionalWasSet = false;
    for (size_t Index = First; Index < NumParams; ++Index)
    {
        const FParamBinding& Param = Binding.Params[Index];
        if (!Param.bOut) continue;
        if (Param.bOptionalValue)
        {
            // The value, or a default one when the result held none: an out argument is always written.
            const FOptionalProperty* Optional = CastField<FOptionalProperty>(Function->GetReturnProperty());
            if (!Optional) continue;
            // Has to be read before the next line, which marks the optional as set and would make
            // the answer always true. The answer becomes the script's bool result further down.
            bOptionalWasSet = Optional->IsSet(Buffer + Param.Offset);
            NativeToScript(Param.Type, Optional->MarkSetAndGetInitializedValuePointerToReplace(Buffer + Param.Offset), Unbox(Stack + Param.StackOffset));
            continue;
        }
        if (Param.bInOut && bScriptsRan)
        {
            bInOutDropped = true;
            continue;
        }
        NativeToScript(Param.Type, Buffer + Param.Offset, Unbox(Stack + Param.StackOffset));
    }
    // Raised after the loop, so the plain out arguments have been written by then. The check that
    // follows sees the exception and leaves the result out.
    if (bInOutDropped) RaiseScriptException(Binding.Title + ": an in/out argument was not written back: scripts ran during the call");
    // A stopped script takes no result (a value made for it would never be released).
    if (Stopped())
    {
        if (!Binding.bTrivialParms) Function->DestroyParms(Buffer);
        return;
    }
    if (Binding.bOptionalResult)
    {
        Gen->SetReturnByte(bOptionalWasSet ? 1 : 0);
    }
    else if (Binding.bHasReturn)
    {
        const FValueType& Type = Binding.Return.Type;
        const void* Value = Buffer + Binding.Return.Offset;
        if (Type.IsContainer())
        {
            // The new container carries one count. The return value takes a second and the release
            // below gives the first one back, so the script ends up as the only owner.
            void* Container = CreateScriptContainer(Type);
            NativeToScript(Type, Value, Container);
            Gen->SetReturnObject(Container);
            ReleaseScriptContainer(Type, Container);
        }
        else if (Type.Kind == EValueKind::Object)
        {
            // HandleFor adds no count of its own, so unlike the container above there is none to
            // give back.
            Gen->SetReturnObject(HandleFor(ReadObjectValue(Type, Value)));
        }
        else
        {
            void* Location = Gen->GetAddressOfReturnLocation();
            // The return location is raw memory. A string or struct has to be constructed there
            // before NativeToScript can assign to it; a number is simply written.
            if (!Type.IsPrimitive()) ConstructScriptValue(Type, Location);
            NativeToScript(Type, Value, Location);
        }
    }
    if (!Binding.bTrivialParms) Function->DestroyParms(Buffer);
}

// ---------------------------------------------------------------------------------------------
// Properties.

struct FAccessor
{
    FValueType Type;
    // The accessor's object is a handle (classes) or the value itself (structs), maybe boxed.
    bool bOnHandle = true;
    // Used only when bOnHandle is false: the owning struct is itself boxed, so the script's object
    // is a pointer that has to be followed before the property's offset is added.
    bool bBoxedContainer = false;
    std::string Title;
    // A struct property's stand-in value, handed out when the object is gone (the script stops).
    std::shared_ptr<void> Scratch;
};

// Gives the address the property's offset counts from: the object, or the struct value behind its
// box. Null means that the object is gone and that the exception is already raised, so callers
// only have to stop without raising another.
void* AccessorContainer(asIScriptGeneric* Gen, const FAccessor& Accessor)
{
    void* Object = Gen->GetObject();
    if (!Accessor.bOnHandle) return Accessor.bBoxedContainer ? Unbox(Object) : Object;
    UObject* Resolved = static_cast<FObjectHandle*>(Object)->Get();
    if (!Resolved) RaiseScriptException("Null handle: " + Accessor.Title + " read or written on an object that does not exist");
    return Resolved;
}

// Reads a property by value: the script gets a copy, and changing it leaves the object alone.
// Containers, handles and other values are returned in the same three ways as in CallReflected.
// When the object is gone no result is set.
void GetProperty(asIScriptGeneric* Gen)
{
    const FAccessor& Accessor = *static_cast<const FAccessor*>(Gen->GetAuxiliary());
    void* Container = AccessorContainer(Gen, Accessor);
    if (!Container) return;
    const void* Value = Accessor.Type.Property->ContainerPtrToValuePtr<void>(Container);
    if (Accessor.Type.IsContainer())
    {
        void* Container = CreateScriptContainer(Accessor.Type);
        NativeToScript(Accessor.Type, Value, Container);
        Gen->SetReturnObject(Container);
        ReleaseScriptContainer(Accessor.Type, Container);
        return;
    }
    if (Accessor.Type.Kind == EValueKind::Object)
    {
        Gen->SetReturnObject(HandleFor(ReadObjectValue(Accessor.Type, Value)));
        return;
    }
    void* Location = Gen->GetAddressOfReturnLocation();
    if (!Accessor.Type.IsPrimitive()) ConstructScriptValue(Accessor.Type, Location);
    NativeToScript(Accessor.Type, Value, Location);
}

// Struct properties are read through a reference to the member itself, so that a script changes a
// member of it in place ("Actor.Request.Target.Type = X" writes the actor's request, not a copy that
// is then lost). A boxed struct's script value is a pointer to the native value, so its reference
// is a slot holding the member's address; slots are kept per address until the outermost script
// call returns (a script cannot keep a reference past a statement or the call it is passed to).
std::unordered_map<void*, void*>& ReferenceSlots()
{
    static std::unordered_map<void*, void*> Slots;
    return Slots;
}

// Made at the first failed read and kept by the accessor, so that the reference returned to the
// script still points at a valid struct of the right type. The deleter remembers the struct, as
// shared_ptr<void> does not know what it holds.
void* ScratchValueOf(FAccessor& Accessor)
{
    if (!Accessor.Scratch)
    {
        const UScriptStruct* Struct = CastField<FStructProperty>(Accessor.Type.Property)->Struct;
        Accessor.Scratch = std::shared_ptr<void>(NewStructValue(Struct), [Struct](void* Value) { DeleteStructValue(Struct, Value); });
    }
    return Accessor.Scratch.get();
}

// The script function returns a reference, so an address has to be set even when the object is
// gone. AccessorContainer has raised the exception by then, and the scratch value stands in for
// the member.
void GetStructPropertyReference(asIScriptGeneric* Gen)
{
    FAccessor& Accessor = *static_cast<FAccessor*>(Gen->GetAuxiliary());
    void* Container = AccessorContainer(Gen, Accessor);
    void* Value = Container ? Accessor.Type.Property->ContainerPtrToValuePtr<void>(Container) : ScratchValueOf(Accessor);
    if (Container && Accessor.bOnHandle)
    {
        // Records which object this stretch of memory belongs to. A container read through the
        // struct later has only the struct's address to go by, and GetContainerPropertyReference
        // asks FindStructRangeOwner for the object.
        NoteObjectStructRange(Value, Accessor.Type.Property->GetSize(), static_cast<const UObject*>(Container));
    }
    if (!Accessor.Type.bBoxed)
    {
        Gen->SetReturnAddress(Value);
        return;
    }
    // The slot's content is the member's address, so the reference reads like any boxed struct.
    // Asking again for the same member finds the same slot. An unordered_map does not move its
    // entries when it grows, so references handed out earlier in the statement still hold.
    Gen->SetReturnAddress(&ReferenceSlots().try_emplace(Value, Value).first->second);
}

// The object a reference function reads next: "__StructReferenceTarget(Self)" names it in one
// statement, "return __StructReference_AActor_Request();" takes it in the next (a reference to
// a call's result with a handle argument cannot be returned by a script function).
FWeakObjectPtr& StructReferenceTarget()
{
    // A weak pointer: naming a target does not keep the object alive, and an object destroyed
    // between the two statements reads as null.
    thread_local FWeakObjectPtr Target;
    return Target;
}

// A null handle is stored as no object and raises nothing here; the read that follows reports it
// with the property's title. The object is taken out of the handle before the argument's count is
// released.
void SetStructReferenceTarget(asIScriptGeneric* Gen)
{
    auto* Handle = static_cast<FObjectHandle*>(Gen->GetArgObject(0));
    StructReferenceTarget() = FWeakObjectPtr(Handle ? Handle->Get() : nullptr);
    ReleaseHandleArg(Handle);
}

// The struct property of the target object by reference, as the handle's accessor gives it.
void GetStructPropertyReferenceOfTarget(asIScriptGeneric* Gen)
{
    FAccessor& Accessor = *static_cast<FAccessor*>(Gen->GetAuxiliary());
    UObject* Object = StructReferenceTarget().Get();
    // A target serves one read. Clearing it means that a read without a new
    // __StructReferenceTarget before it fails, and does not reach an object named earlier.
    StructReferenceTarget() = FWeakObjectPtr();
    const UClass* Owner = Accessor.Type.Property->GetOwnerClass();
    // The property's offset is only valid inside objects of the class that declares it, so an
    // object of another class is treated like a missing one before any address is worked out.
    if (Object && Owner && !Object->IsA(Owner)) Object = nullptr;
    if (!Object) RaiseScriptException("Null handle: " + Accessor.Title + " read or written on an object that does not exist");
    void* Value = Object ? Accessor.Type.Property->ContainerPtrToValuePtr<void>(Object) : ScratchValueOf(Accessor);
    if (Object) NoteObjectStructRange(Value, Accessor.Type.Property->GetSize(), Object);
    if (!Accessor.Type.bBoxed)
    {
        Gen->SetReturnAddress(Value);
        return;
    }
    Gen->SetReturnAddress(&ReferenceSlots().try_emplace(Value, Value).first->second);
}

// Array, set and map properties read as the script container bound to them (ScriptContainerRefs.h),
// so a script changes the property itself; on a const value they read as a copy.
void GetContainerPropertyReference(asIScriptGeneric* Gen)
{
    const FAccessor& Accessor = *static_cast<const FAccessor*>(Gen->GetAuxiliary());
    void* Container = AccessorContainer(Gen, Accessor);
    if (!Container) return;
    void* Value = Accessor.Type.Property->ContainerPtrToValuePtr<void>(Container);
    // An accessor on a handle has the object itself. For a struct member, Container is only an
    // address inside some value, so the owner is looked up among the ranges noted when struct
    // properties were read.
    const UObject* Owner = Accessor.bOnHandle ? static_cast<const UObject*>(Container) : FindStructRangeOwner(Container);
    Gen->SetReturnObject(BindContainerProperty(Accessor.Type, Value, Owner, Accessor.Title));
}

void SetProperty(asIScriptGeneric* Gen)
{
    const FAccessor& Accessor = *static_cast<const FAccessor*>(Gen->GetAuxiliary());
    void* Container = AccessorContainer(Gen, Accessor);
    if (!Container)
    {
        // The setter owns the handle it is given, so its count has to be let go even when nothing
        // is written.
        if (Accessor.Type.Kind == EValueKind::Object) ReleaseHandleArg(Unbox(Gen->GetAddressOfArg(0)));
        return;
    }
    // GetAddressOfArg gives the slot, GetArgAddress the address stored in it. The choice has to
    // match the parameter form RegisterAccessors declared, by value or as "const T&in", and both
    // ask IsPassedInSlot.
    const void* Source = Accessor.Type.IsPassedInSlot() ? Gen->GetAddressOfArg(0) : Gen->GetArgAddress(0);
    void* Value = Accessor.Type.Property->ContainerPtrToValuePtr<void>(Container);
    ScriptToNative(Accessor.Type, Source, Value);
    // The handle is released only after the conversion has read the object from it. A struct,
    // string or container was overwritten whole, so script containers bound to memory inside it
    // are read again.
    if (Accessor.Type.Kind == EValueKind::Object) ReleaseHandleArg(Unbox(Source));
    else if (!Accessor.Type.IsPrimitive()) RefreshBoundContainersIn(Value, Accessor.Type.Property->GetSize());
}

// ---------------------------------------------------------------------------------------------
// Handles.

// A handle of a parent class: the same record.
void HandleUpcast(asIScriptGeneric* Gen)
{
    // A record does not know the class its handle was declared with, so nothing is checked or
    // changed, and a handle whose object is gone passes through as well.
    Gen->SetReturnObject(Gen->GetObject());
}

// A handle of a child class: the same record when the object is of that class, else null.
void HandleDowncast(asIScriptGeneric* Gen)
{
    // The auxiliary pointer is the child class, given by RegisterClassMembers. An object that is
    // gone gives null too, without an exception.
    const UClass* Class = static_cast<const UClass*>(Gen->GetAuxiliary());
    FObjectHandle* Handle = static_cast<FObjectHandle*>(Gen->GetObject());
    const UObject* Object = Handle->Get();
    Gen->SetReturnObject(Object && Object->IsA(Class) ? Handle : nullptr);
}

// "cast<UScriptCrate>(Handle)": a handle of a script class (or script interface) from a handle of its
// native parent, the object's script part when the object is of that script class, else null.
void HandleCastToScriptClass(asIScriptGeneric* Gen)
{
    void* Out = Gen->GetArgAddress(0);
    const int TypeId = Gen->GetArgTypeId(0);
    // The script declares this cast with a "?&out" parameter, so any variable type can arrive.
    // Only a handle to a script class or interface is served; in every refused case Out is left
    // untouched.
    if (!Out || !(TypeId & asTYPEID_OBJHANDLE) || !(TypeId & asTYPEID_SCRIPTOBJECT)) return;
    const asITypeInfo* Target = Gen->GetEngine()->GetTypeInfoById(TypeId);
    UObject* Object = static_cast<FObjectHandle*>(Gen->GetObject())->Get();
    FScriptHost* Host = FScriptHost::FromEngine(Gen->GetEngine());
    asIScriptObject* ScriptObject = Object && Host && Target ? Host->FindOrCreateScriptObject(Object) : nullptr;
    if (!ScriptObject) return;
    const asITypeInfo* Type = ScriptObject->GetObjectType();
    // DerivesFrom answers for script classes and Implements for script interfaces; one of the two
    // is enough.
    if (!Type->DerivesFrom(Target) && !Type->Implements(Target)) return;
    // The variable written below becomes an owner of the script object, so it needs a count of its
    // own.
    ScriptObject->AddRef();
    // The script's variable may sit at any 4-byte boundary of its stack frame.
    std::memcpy(Out, &ScriptObject, sizeof(ScriptObject));
}

// "UClass@ StaticClass()" of a class's namespace: the class itself.
void ReturnStaticClass(asIScriptGeneric* Gen)
{
    Gen->SetReturnObject(HandleFor(static_cast<const UClass*>(Gen->GetAuxiliary())));
}

// Why scripts may not make an object of Class (null when they may): reflection objects and packages
// are the program's own, and an abstract class has no instances.
const char* RefusedNewObjectClass(const UClass* Class)
{
    // Null has to be ruled out first, as the later checks read the class. ScriptNewObject also
    // adds the class's name to the message only when there is a class.
    if (!Class) return "no class";
    if (Class->HasAnyClassFlags(CLASS_Abstract)) return "the class is abstract";
    if (Class->HasAnyClassFlags(CLASS_Deprecated)) return "the class is deprecated";
    if (Class->IsChildOf(UField::StaticClass()) || Class->IsChildOf(UPackage::StaticClass())) return "the class is part of the reflection";
    return nullptr;
}

// "UObject@ NewObject(const UObject@ Outer, UClass@ Class)": a new object of the class inside Outer (the
// transient package when null); a refused class raises a script exception and gives null.
void ScriptNewObject(asIScriptGeneric* Gen)
{
    auto* OuterHandle = static_cast<FObjectHandle*>(Gen->GetArgObject(0));
    auto* ClassHandle = static_cast<FObjectHandle*>(Gen->GetArgObject(1));
    UObject* Outer = OuterHandle ? OuterHandle->Get() : nullptr;
    // A handle to an object that is not a class gives null here, the same as no handle, and is
    // refused with "no class".
    const UClass* Class = ClassHandle ? Cast<UClass>(ClassHandle->Get()) : nullptr;
    // Tells a handle whose object is gone from no handle at all. Without this the new object would
    // quietly land in the transient package when the script named an outer that no longer exists.
    const bool bOuterGone = OuterHandle && !Outer;
    // Both objects have been read, so the argument counts can go before the checks, and none of
    // the returns below has to release them.
    ReleaseHandleArg(OuterHandle);
    ReleaseHandleArg(ClassHandle);
    if (bOuterGone)
    {
        RaiseScriptException("NewObject: the outer object does not exist");
        return;
    }
    if (const char* Reason = RefusedNewObjectClass(Class))
    {
        RaiseScriptException(std::string("NewObject: ") + Reason + (Class ? " (" + Class->GetName().ToStdString() + ")" : std::string()));
        return;
    }
    Gen->SetReturnObject(HandleFor(NewObject<UObject>(Outer ? Outer : GetTransientPackage(), Class)));
}

void HandleIsValid(asIScriptGeneric* Gen)
{
    *static_cast<bool*>(Gen->GetAddressOfReturnLocation()) = static_cast<const FObjectHandle*>(Gen->GetObject())->Get() != nullptr;
}

// Unlike a property read, an object that is gone raises nothing here and is named "None". The
// return slot is raw memory and takes ownership of the new string.
void HandleGetName(asIScriptGeneric* Gen)
{
    const UObject* Object = static_cast<const FObjectHandle*>(Gen->GetObject())->Get();
    FString* Name = new FString(Object ? Object->GetName() : FString(TEXT("None")));
    ChargeNewScriptString(*Name);
    SetBox(Gen->GetAddressOfReturnLocation(), Name);
}

// ---------------------------------------------------------------------------------------------
// Struct values.

// The script form of a struct type: the struct, and whether it is boxed.
struct FStructInfo
{
    // One such record per struct type serves all its behaviours as their auxiliary pointer.
    const UScriptStruct* Struct = nullptr;
    bool bBoxed = false;
    // Turns the address scripts use into the native value's address: for a boxed struct it follows
    // the pointer in the slot, otherwise the two are the same.
    void* Data(void* Script) const { return bBoxed ? Unbox(Script) : Script; }
};

void StructConstruct(asIScriptGeneric* Gen)
{
    ConstructStructScriptValue(static_cast<const FStructInfo*>(Gen->GetAuxiliary())->Struct, Gen->GetObject());
}
// A struct value's bound containers are written back before it is read whole, read again after it
// is written whole, and let go when it is destroyed.
void StructCopyConstruct(asIScriptGeneric* Gen)
{
    // CopyScriptStruct assigns to a value that already exists, so the new one is constructed empty
    // first.
    StructConstruct(Gen);
    const FStructInfo& Info = *static_cast<const FStructInfo*>(Gen->GetAuxiliary());
    const void* Source = Info.Data(Gen->GetArgAddress(0));
    FlushBoundContainersIn(Source, Info.Struct->GetStructureSize());
    Info.Struct->CopyScriptStruct(Info.Data(Gen->GetObject()), Source);
}
void StructDestruct(asIScriptGeneric* Gen)
{
    const FStructInfo& Info = *static_cast<const FStructInfo*>(Gen->GetAuxiliary());
    void* Value = Info.Data(Gen->GetObject());
    // The bound containers have to be dropped while the value still exists; afterwards they would
    // refer to memory that is gone.
    DropBoundContainersIn(Value, Info.Struct->GetStructureSize());
    // A boxed value owns its heap block and frees it. An unboxed one lies in memory the script
    // engine owns, so only its contents are destroyed.
    if (Info.bBoxed) DeleteStructValue(Info.Struct, Value);
    else Info.Struct->DestroyStruct(Value);
}
void StructAssign(asIScriptGeneric* Gen)
{
    const FStructInfo& Info = *static_cast<const FStructInfo*>(Gen->GetAuxiliary());
    void* Dest = Info.Data(Gen->GetObject());
    const void* Source = Info.Data(Gen->GetArgAddress(0));
    // Scripts may have changed a container bound to a member of the source, and those changes have
    // to reach the native value before it is copied.
    FlushBoundContainersIn(Source, Info.Struct->GetStructureSize());
    Info.Struct->CopyScriptStruct(Dest, Source);
    RefreshBoundContainersIn(Dest, Info.Struct->GetStructureSize());
    // Returns the script's address of the object, which for a boxed struct is the slot and not
    // Dest: scripts expect a reference to lead to the box.
    Gen->SetReturnAddress(Gen->GetObject());
}
void StructEquals(asIScriptGeneric* Gen)
{
    const FStructInfo& Info = *static_cast<const FStructInfo*>(Gen->GetAuxiliary());
    const void* A = Info.Data(Gen->GetObject());
    const void* B = Info.Data(Gen->GetArgAddress(0));
    // Both sides are written back first, or the comparison would see containers as they were
    // before the script changed them.
    FlushBoundContainersIn(A, Info.Struct->GetStructureSize());
    FlushBoundContainersIn(B, Info.Struct->GetStructureSize());
    *static_cast<bool*>(Gen->GetAddressOfReturnLocation()) = Info.Struct->CompareScriptStruct(A, B);
}

// Applied to class properties; RegisterStructMembers does not ask it.
bool IsScriptVisibleProperty(const FProperty* Property)
{
    return Property->HasAnyPropertyFlags(CPF_BlueprintVisible) && !Property->HasAnyPropertyFlags(CPF_Parm);
}

// The "ScriptInOut" metadata lists parameter names separated by commas: "Hits, Count" splits into
// "Hits" and " Count", and the trim removes the blank before the names are compared. Without the
// metadata no parameter is in/out.
bool IsInOutParameter(const UFunction* Function, FName ParamName)
{
    const FString* Names = Function->FindMetaData(FName(TEXT("ScriptInOut")));
    if (!Names) return false;
    TArray<FString> Listed;
    Names->ParseIntoArray(Listed, TEXT(","), true);
    for (const FString& Name : Listed)
    {
        if (FName(*Name.TrimStartAndEnd()) == ParamName) return true;
    }
    return false;
}

// Callable or pure functions, and reflected functions without those flags whose "ScriptCallable"
// metadata opens them to scripts (not to visual scripting).
bool IsScriptCallable(const UFunction* Function)
{
    const bool bOpened = Function->HasAnyFunctionFlags(FUNC_BlueprintCallable | FUNC_BlueprintPure) ||
                         Function->FindMetaData(FName(TEXT("ScriptCallable"))) != nullptr;
    // Delegate signatures are reflected as functions too, but they only describe parameters and
    // have no body to call.
    return bOpened && !Function->HasAnyFunctionFlags(FUNC_Delegate | FUNC_MulticastDelegate);
}

// The metadata may give the class with or without its prefix: "AActor" and "Actor" find the same
// one. Null means either that there is no metadata or that no class has that name; RegisterStatics
// then treats the library as an ordinary one with a namespace.
const UClass* MixinTarget(const UClass* Library)
{
    const FString* Target = Library->FindMetaData(FName(TEXT("ScriptMixin")));
    if (!Target) return nullptr;
    for (UClass* Class : TObjectRange<UClass>())
    {
        if (Class->GetStructCPPName() == *Target || Class->GetName() == *Target) return Class;
    }
    return nullptr;
}
}

// ---------------------------------------------------------------------------------------------

bool IsBoxedStruct(const UScriptStruct* Struct)
{
    // Script memory does not keep larger alignments, so such a struct lives on the heap and the
    // script holds a pointer. Registration, construction, destruction and conversion all go by
    // this one test and have to agree, since it decides what the script's bytes mean. A null
    // struct counts as not boxed.
    return Struct && Struct->GetMinAlignment() > MaxUnboxedAlignment;
}

// Returns the native value's address in both cases: Memory itself, or the heap value whose pointer
// was put into Memory.
void* ConstructStructScriptValue(const UScriptStruct* Struct, void* Memory)
{
    if (!IsBoxedStruct(Struct))
    {
        Struct->InitializeStruct(Memory);
        return Memory;
    }
    void* Value = NewStructValue(Struct);
    SetBox(Memory, Value);
    return Value;
}

namespace
{
std::vector<const UObject*>& EventTargets()
{
    // Used as a stack of the objects whose events are running. Nested events push on top, so the
    // scopes have to end in reverse order, as local variables do.
    static std::vector<const UObject*> Targets;
    return Targets;
}
}

FEventTargetScope::FEventTargetScope(const UObject* Object)
{
    EventTargets().push_back(Object);
}

FEventTargetScope::~FEventTargetScope()
{
    EventTargets().pop_back();
}

// Gives the object only while an FEventTargetScope for it is open. Passing true to Get also
// accepts an object already marked for destruction, so its own event can still reach it; outside
// such an event the answer is null.
UObject* FObjectHandle::GetIfEventTarget() const
{
    const std::vector<const UObject*>& Targets = EventTargets();
    if (Targets.empty()) return nullptr;
    UObject* Object = Weak.Get(true);
    return Object && std::find(Targets.begin(), Targets.end(), Object) != Targets.end() ? Object : nullptr;
}

void FObjectHandle::Release()
{
    if (--RefCount > 0) return;
    // The entry has to go before the record does: Key is a member of this object, and an entry
    // left behind would make HandleFor hand out a deleted record.
    HandleTable().erase(Key);
    delete this;
}

void ForgetStructReferenceSlots()
{
    ReferenceSlots().clear();
}

// Gives the one record of an object, making it on first use, so two handles to the same object are
// the same pointer. It adds no count; whoever stores the result has to, as StoreHandle does.
FObjectHandle* HandleFor(const UObject* Object)
{
    if (!Object) return nullptr;
    FWeakObjectPtr Weak(Object);
    // Index 5 with serial 7 gives 0x0000000500000007. The serial sets apart a later object that
    // reuses the index, so an old record does not come to mean the new object. Casting to uint32
    // first keeps a negative number from spreading into the other half.
    const uint64 Key = (static_cast<uint64>(static_cast<uint32>(Weak.GetObjectIndex())) << 32) | static_cast<uint32>(Weak.GetObjectSerialNumber());
    // Indexing adds a null entry when there is none, and the reference lets the new record be
    // stored without a second lookup.
    FObjectHandle*& Slot = HandleTable()[Key];
    if (!Slot)
    {
        Slot = new FObjectHandle();
        Slot->Weak = Weak;
        Slot->Key = Key;
    }
    return Slot;
}

// The new handle is counted before the old one is released. When both are the same record with a
// single count, the other order would delete it and then store a dangling pointer.
void StoreHandle(FObjectHandle*& Slot, FObjectHandle* Handle)
{
    if (Handle) Handle->AddRef();
    if (Slot) Slot->Release();
    Slot = Handle;
}

bool IsScriptExceptionRaised()
{
    const asIScriptContext* Context = asGetActiveContext();
    return Context && Context->GetState() == asEXECUTION_EXCEPTION;
}

// Setting the exception does not leave the native function: the script stops once control is back
// in it, so callers have to return by themselves. Outside a running script there is nothing to
// stop and the message is logged.
void RaiseScriptException(const std::string& Message)
{
    if (asIScriptContext* Context = asGetActiveContext())
    {
        Context->SetException(Message.c_str());
    }
    else
    {
        UE_LOG(LogAngelscript, Error, TEXT("%s"), Message.c_str());
    }
}

bool IsScriptIdentifier(const std::string& Name)
{
    // Accepts "Vec2D" but not "2DVec" or an empty name. The casts are needed because the character
    // functions are undefined for the negative values a plain char may have.
    if (Name.empty() || std::isdigit(static_cast<unsigned char>(Name[0]))) return false;
    return std::all_of(Name.begin(), Name.end(), [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; });
}

// An empty result means that the type cannot be named in scripts, and Register leaves such types
// out.
std::string ScriptNameOf(const UStruct* Type)
{
    if (!Type) return {};
    const std::string Name = Type->GetStructCPPName().ToStdString();
    return IsScriptIdentifier(Name) ? Name : std::string();
}

std::string ScriptNameOf(const UEnum* Enum)
{
    if (!Enum) return {};
    std::string Name = Enum->GetName().ToStdString();
    // An enum in a namespace of its own ("ECollisionEnabled::Type") goes by the namespace's name.
    constexpr std::string_view TypeSuffix = "::Type";
    // Has to come before the step that keeps only the part after the last colon, which would
    // otherwise turn "ECollisionEnabled::Type" into "Type". Any other "Space::EKind" passes this
    // line and becomes "EKind" below.
    if (Name.size() > TypeSuffix.size() && Name.ends_with(TypeSuffix)) Name.resize(Name.size() - TypeSuffix.size());
    const size_t Colon = Name.rfind(':');
    if (Colon != std::string::npos) Name = Name.substr(Colon + 1);
    return IsScriptIdentifier(Name) ? Name : std::string();
}

// Decides whether scripts can hold a property and in which form: its kind, its script declaration
// and whether it is boxed. False means it has no script form, and callers then leave the member or
// the whole function out. Named types are found only once registered, so the answer depends on how
// far Register has come. ArrayType stays unset here; ResolveScriptTypes fills it.
bool DescribeProperty(const FProperty* Property, FValueType& Out)
{
    Out = FValueType();
    Out.Property = Property;
    // Changes only Kind and Decl, so bBoxed can be set before it is called, and returns true so
    // that a simple case fits in one return.
    auto Set = [&](EValueKind Kind, const char* Decl) {
        Out.Kind = Kind;
        Out.Decl = Decl;
        return true;
    };
    // A native bool has a whole byte and is copied directly. Any other bool is a bit in a shared
    // byte and has to go through the property's mask, so it gets a kind of its own.
    if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
        return Set(Bool->IsNativeBool() ? EValueKind::Bool : EValueKind::BitBool, "bool");
    if (const FByteProperty* Byte = CastField<FByteProperty>(Property))
    {
        if (Byte->Enum)
        {
            // A byte that carries an enum without a script name is refused, and is not offered as
            // a plain uint8.
            const std::string* Name = FindEnumName(Byte->Enum);
            if (!Name) return false;
            Out.Kind = EValueKind::Enum;
            Out.Decl = *Name;
            Out.EnumSize = 1;
            return true;
        }
        return Set(EValueKind::UInt8, "uint8");
    }
    if (const FEnumProperty* Enum = CastField<FEnumProperty>(Property))
    {
        const std::string* Name = FindEnumName(Enum->GetEnum());
        if (!Name) return false;
        Out.Kind = EValueKind::Enum;
        Out.Decl = *Name;
        Out.EnumSize = NativeEnumSize(Property);
        return true;
    }
    if (Property->IsA<FInt8Property>()) return Set(EValueKind::Int8, "int8");
    if (Property->IsA<FInt16Property>()) return Set(EValueKind::Int16, "int16");
    if (Property->IsA<FIntProperty>()) return Set(EValueKind::Int32, "int");
    if (Property->IsA<FInt64Property>()) return Set(EValueKind::Int64, "int64");
    if (Property->IsA<FUInt16Property>()) return Set(EValueKind::UInt16, "uint16");
    if (Property->IsA<FUInt32Property>()) return Set(EValueKind::UInt32, "uint");
    if (Property->IsA<FUInt64Property>()) return Set(EValueKind::UInt64, "uint64");
    if (Property->IsA<FFloatProperty>()) return Set(EValueKind::Float, "float");
    if (Property->IsA<FDoubleProperty>()) return Set(EValueKind::Double, "double");
    if (Property->IsA<FStrProperty>())
    {
        Out.bBoxed = alignof(FString) > MaxUnboxedAlignment;
        return Set(EValueKind::String, "FString");
    }
    if (Property->IsA<FNameProperty>()) return Set(EValueKind::Name, "FName");
    if (Property->IsA<FTextProperty>())
    {
        Out.bBoxed = alignof(FText) > MaxUnboxedAlignment;
        return Set(EValueKind::Text, "FText");
    }
    // FClassProperty derives from FObjectPropertyBase, so it has to be tested before the general
    // case below. Whatever base class the property is limited to, scripts see a plain class
    // handle.
    if (const FClassProperty* ClassProp = CastField<FClassProperty>(Property))
    {
        (void)ClassProp;
        const std::string* Name = FindTypeName(UClass::StaticClass());
        if (!Name) return false;
        Out.Kind = EValueKind::Object;
        Out.Decl = *Name + "@";
        return true;
    }
    // Object references of every kind, soft ones included, are handles: a soft reference reads as its
    // object when that is loaded (else null), and an object written to it stores the object's path.
    if (const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(Property))
    {
        // The declared class itself needs a script name; there is no falling back to a parent
        // class.
        const std::string* Name = FindTypeName(Object->PropertyClass);
        if (!Name) return false;
        Out.Kind = EValueKind::Object;
        Out.Decl = *Name + "@";
        return true;
    }
    if (const FDelegateProperty* Delegate = CastField<FDelegateProperty>(Property))
    {
        // Only signatures that RegisterSingleDelegateTypes has named are found, so delegate
        // properties described before that call are refused.
        const auto It = TypeNames().Delegates.find(Delegate->SignatureFunction);
        if (It == TypeNames().Delegates.end()) return false;
        Out.Kind = EValueKind::Delegate;
        Out.Decl = It->second;
        Out.bBoxed = alignof(FScriptDelegate) > MaxUnboxedAlignment;
        return true;
    }
    // An interface is a handle of the object that implements it.
    if (Property->IsA<FInterfaceProperty>())
    {
        // Scripts see only a UObject handle, so whether the object implements the interface is
        // checked when it is written, in WriteObjectValue.
        const std::string* Name = FindTypeName(UObject::StaticClass());
        if (!Name) return false;
        Out.Kind = EValueKind::Object;
        Out.Decl = *Name + "@";
        return true;
    }
    if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
    {
        const std::string* Name = FindTypeName(Struct->Struct);
        if (!Name) return false;
        Out.Kind = EValueKind::Struct;
        Out.Decl = *Name;
        Out.bBoxed = IsBoxedStruct(Struct->Struct);
        return true;
    }
    // Arrays and sets: an array<T> of the element's script type.
    const FSetProperty* SetProperty = CastField<FSetProperty>(Property);
    const FArrayProperty* ArrayProperty = CastField<FArrayProperty>(Property);
    if (SetProperty || ArrayProperty)
    {
        auto Inner = std::make_shared<FValueType>();
        // The element is described by the same function, so whatever is refused as a property is
        // refused as an element too.
        if (!DescribeProperty(SetProperty ? SetProperty->ElementProp : ArrayProperty->Inner, *Inner) || Inner->Kind == EValueKind::BitBool) return false;
        Out.Kind = SetProperty ? EValueKind::Set : EValueKind::Array;
        // An array and a set of int both read "array<int>"; Kind alone tells them apart, and the
        // conversions choose the native helper by it.
        Out.Decl = "array<" + Inner->Decl + ">";
        Out.Inner = std::move(Inner);
        return true;
    }
    // Maps: a map<K, V> of the key's and the value's script types.
    if (const FMapProperty* MapProperty = CastField<FMapProperty>(Property))
    {
        auto Key = std::make_shared<FValueType>();
        auto Value = std::make_shared<FValueType>();
        if (!DescribeProperty(MapProperty->KeyProp, *Key) || !DescribeProperty(MapProperty->ValueProp, *Value) ||
            Key->Kind == EValueKind::BitBool || Value->Kind == EValueKind::BitBool)
        {
            return false;
        }
        Out.Kind = EValueKind::Map;
        // A native map from FName to int32 gives "map<FName, int>". Inner holds the key's type and
        // MapValue the value's, which is the order the conversions rely on.
        Out.Decl = "map<" + Key->Decl + ", " + Value->Decl + ">";
        Out.Inner = std::move(Key);
        Out.MapValue = std::move(Value);
        return true;
    }
    return false;
}

// Needs Type.ArrayType, so ResolveScriptTypes has to have run on this type. The caller owns one
// count and gives it back through ReleaseScriptContainer.
void* CreateScriptContainer(const FValueType& Type)
{
    if (Type.Kind == EValueKind::Map) return FScriptMapObject::Create(Type.ArrayType);
    return CScriptArray::Create(Type.ArrayType);
}

void ReleaseScriptContainer(const FValueType& Type, void* Container)
{
    if (Container) Type.ArrayType->GetEngine()->ReleaseScriptObject(Container, Type.ArrayType);
}

void ResolveScriptTypes(asIScriptEngine* Engine, FValueType& Type)
{
    if (!Type.IsContainer()) return;
    // Works from the inside out, so an array of arrays has its element type ready as well.
    // NativeToScript and ScriptToNative go down the same Inner chain.
    ResolveScriptTypes(Engine, *Type.Inner);
    if (Type.MapValue) ResolveScriptTypes(Engine, *Type.MapValue);
    Type.ArrayType = Engine->GetTypeInfoByDecl(Type.Decl.c_str());
}

namespace
{
// A native value of a property made for one conversion: inline when small, on the heap otherwise.
struct FNativeTemp
{
    // Only reserves memory. Initialize and Destroy have to be called in pairs by the user, once
    // for each element converted; the destructor frees a heap block but does not destroy a value
    // left in it. Value may point into the object itself, so a temporary must stay where it was
    // made.
    explicit FNativeTemp(const FProperty* InProperty) : Property(InProperty)
    {
        // A property of 64 bytes fits inline, one of 80 goes to the heap.
        if (Property->GetSize() > static_cast<int32>(sizeof(Inline)) || Property->GetMinAlignment() > 16)
        {
            Heap.reset(new uint8[static_cast<size_t>(Property->GetSize()) + 16]);
            Value = reinterpret_cast<uint8*>((reinterpret_cast<uintptr_t>(Heap.get()) + 15) & ~uintptr_t(15));
        }
    }
    void Initialize() { Property->InitializeValue(Value); }
    void Destroy() { Property->DestroyValue(Value); }

    const FProperty* Property;
    alignas(16) uint8 Inline[64];
    std::unique_ptr<uint8[]> Heap;
    uint8* Value = Inline;
};

// Numbers, native bools, strings, names and structs have one layout on both sides (a boxed value
// is reached through its box, Script).
void CopySameLayout(const FValueType& Type, void* Dest, const void* Src, const void* Script)
{
    switch (Type.Kind)
    {
    case EValueKind::Bool:
    case EValueKind::Int8:
    case EValueKind::UInt8: std::memcpy(Dest, Src, 1); break;
    case EValueKind::Int16:
    case EValueKind::UInt16: std::memcpy(Dest, Src, 2); break;
    case EValueKind::Int32:
    case EValueKind::UInt32:
    case EValueKind::Float: std::memcpy(Dest, Src, 4); break;
    case EValueKind::Int64:
    case EValueKind::UInt64:
    case EValueKind::Double: std::memcpy(Dest, Src, 8); break;
    default:
    {
        // Script names the side that may be boxed. ScriptToNative passes it as the source and
        // NativeToScript as the destination, so comparing it with Dest and Src shows which of them
        // to replace by the value behind the box. Unboxed values use both addresses as given.
        void* Boxed = Type.bBoxed ? Unbox(Script) : nullptr;
        Type.Property->CopySingleValue(Boxed && Dest == Script ? Boxed : Dest, Boxed && Src == Script ? Boxed : Src);
        break;
    }
    }
}
}

UObject* ReadObjectValue(const FValueType& Type, const void* Native)
{
    if (Type.Property->IsA<FInterfaceProperty>()) return static_cast<const FScriptInterface*>(Native)->GetObject();
    return static_cast<const FObjectPropertyBase*>(Type.Property)->GetObjectPropertyValue(Native);
}

// False means that the object does not implement the interface; the native value has then been set
// to empty and does not keep its old object. Writing null succeeds.
bool WriteObjectValue(const FValueType& Type, void* Native, UObject* Object)
{
    if (const FInterfaceProperty* Interface = CastField<FInterfaceProperty>(Type.Property))
    {
        FScriptInterface& Value = *static_cast<FScriptInterface*>(Native);
        void* Address = Object && Interface->InterfaceClass ? Object->GetInterfaceAddress(Interface->InterfaceClass) : nullptr;
        Value = FScriptInterface(Address ? Object : nullptr, Address);
        return !Object || Address;
    }
    static_cast<const FObjectPropertyBase*>(Type.Property)->SetObjectPropertyValue(Native, Object);
    return true;
}

// Assigns a script value to a native one that has to be initialized already. Containers convert
// element by element through the same function. An object that does not fit its interface raises a
// script exception but does not stop the conversion, so CallReflected checks for one afterwards.
void ScriptToNative(const FValueType& Type, const void* Script, void* Native)
{
    switch (Type.Kind)
    {
    case EValueKind::BitBool:
        // Sets only the property's own bit; the other flags sharing the byte keep their values.
        static_cast<const FBoolProperty*>(Type.Property)->SetPropertyValue(Native, *static_cast<const bool*>(Script));
        break;
    case EValueKind::Enum:
        WriteInteger(Native, Type.EnumSize, *static_cast<const int32*>(Script));
        break;
    case EValueKind::Object:
    {
        // Script slots are 4-byte aligned: the handle is read as bytes.
        const FObjectHandle* Handle = static_cast<const FObjectHandle*>(Unbox(Script));
        UObject* Object = Handle ? Handle->Get() : nullptr;
        if (!WriteObjectValue(Type, Native, Object))
        {
            const FInterfaceProperty* Interface = CastField<FInterfaceProperty>(Type.Property);
            // Object is not null here: WriteObjectValue returns false only for an object that
            // lacks the interface.
            RaiseScriptException(std::string("The object ") + Object->GetName().ToStdString() + " does not implement " +
                                 (Interface && Interface->InterfaceClass ? Interface->InterfaceClass->GetName().ToStdString() : std::string("the interface")));
        }
        break;
    }
    case EValueKind::Array:
    {
        const CScriptArray* Array = static_cast<const CScriptArray*>(Script);
        FScriptArrayHelper Helper(static_cast<const FArrayProperty*>(Type.Property), Native);
        const int32 Num = static_cast<int32>(Array->GetSize());
        // The native array gets the script array's length first, and each element, old or new, is
        // then assigned in place.
        Helper.Resize(Num);
        for (int32 Index = 0; Index < Num; ++Index) ScriptToNative(*Type.Inner, Array->At(static_cast<asUINT>(Index)), Helper.GetRawPtr(Index));
        break;
    }
    case EValueKind::Set:
    {
        // Each element is made as a native value, then added (equal elements once).
        const CScriptArray* Array = static_cast<const CScriptArray*>(Script);
        FScriptSetHelper Helper(static_cast<const FSetProperty*>(Type.Property), Native);
        Helper.EmptyElements(static_cast<int32>(Array->GetSize()));
        // One temporary serves all elements, each round initializing and destroying its value. The
        // set keeps its own copy, so the value can be destroyed right after it is added.
        FNativeTemp Element(Type.Inner->Property);
        for (asUINT Index = 0; Index < Array->GetSize(); ++Index)
        {
            Element.Initialize();
            ScriptToNative(*Type.Inner, Array->At(Index), Element.Value);
            Helper.AddElement(Element.Value);
            Element.Destroy();
        }
        break;
    }
    case EValueKind::Map:
    {
        // Each pair is made as native values, then added (a later equal key replaces the value).
        const FScriptMapObject* Map = static_cast<const FScriptMapObject*>(Script);
        FScriptMapHelper Helper(static_cast<const FMapProperty*>(Type.Property), Native);
        Helper.EmptyValues(static_cast<int32>(Map->Num()));
        FNativeTemp Key(Type.Inner->Property);
        FNativeTemp Value(Type.MapValue->Property);
        for (asUINT Index = 0; Index < Map->Num(); ++Index)
        {
            Key.Initialize();
            Value.Initialize();
            // The map's keys and values lie in two arrays of equal length, and the same index in
            // both makes a pair.
            ScriptToNative(*Type.Inner, Map->GetKeyArray()->At(Index), Key.Value);
            ScriptToNative(*Type.MapValue, Map->GetValueArray()->At(Index), Value.Value);
            Helper.AddPair(Key.Value, Value.Value);
            Key.Destroy();
            Value.Destroy();
        }
        break;
    }
    default:
        CopySameLayout(Type, Native, Script, Script);
        break;
    }
}

// Assigns a native value to a script one that has to be constructed already: callers with raw
// memory call ConstructScriptValue first. Enums widen to the script's int, and containers are
// filled element by element.
void NativeToScript(const FValueType& Type, const void* Native, void* Script)
{
    switch (Type.Kind)
    {
    case EValueKind::BitBool:
        *static_cast<bool*>(Script) = static_cast<const FBoolProperty*>(Type.Property)->GetPropertyValue(Native);
        break;
    case EValueKind::Enum:
        *static_cast<int32*>(Script) = static_cast<int32>(ReadInteger(Native, Type.EnumSize));
        break;
    case EValueKind::Object:
    {
        // The slot may lie at a 4-byte boundary, so the handle is read as bytes into a local,
        // exchanged there with the right counts, and written back as bytes.
        FObjectHandle* Slot = static_cast<FObjectHandle*>(Unbox(Script));
        StoreHandle(Slot, HandleFor(ReadObjectValue(Type, Native)));
        SetBox(Script, Slot);
        break;
    }
    case EValueKind::Array:
    {
        CScriptArray* Array = static_cast<CScriptArray*>(Script);
        const FScriptArrayHelper Helper(static_cast<const FArrayProperty*>(Type.Property), Native);
        const int32 Num = Helper.Num();
        Array->Resize(static_cast<asUINT>(Num));
        for (int32 Index = 0; Index < Num; ++Index) NativeToScript(*Type.Inner, Helper.GetRawPtr(Index), Array->At(static_cast<asUINT>(Index)));
        break;
    }
    case EValueKind::Set:
    {
        CScriptArray* Array = static_cast<CScriptArray*>(Script);
        const FScriptSetHelper Helper(static_cast<const FSetProperty*>(Type.Property), Native);
        Array->Resize(0);
        // A native set may have holes where elements were removed, so the loop runs to the highest
        // index and not to the count. With elements at 0 and 2, index 1 is skipped and the script
        // array ends with two elements.
        for (int32 Index = 0; Index < Helper.GetMaxIndex(); ++Index)
        {
            if (!Helper.IsValidIndex(Index)) continue;
            Array->Resize(Array->GetSize() + 1);
            NativeToScript(*Type.Inner, Helper.GetElementPtr(Index), Array->At(Array->GetSize() - 1));
        }
        break;
    }
    case EValueKind::Map:
    {
        FScriptMapObject* Map = static_cast<FScriptMapObject*>(Script);
        const FScriptMapHelper Helper(static_cast<const FMapProperty*>(Type.Property), Native);
        CScriptArray* Keys = Map->GetKeyArray();
        CScriptArray* Values = Map->GetValueArray();
        Map->Empty();
        for (int32 Index = 0; Index < Helper.GetMaxIndex(); ++Index)
        {
            if (!Helper.IsValidIndex(Index)) continue;
            // Both arrays grow by one in step, so that key and value end at the same index. The
            // keys need no test for duplicates, as they come from a map.
            const asUINT Last = Keys->GetSize();
            Keys->Resize(Last + 1);
            Values->Resize(Last + 1);
            NativeToScript(*Type.Inner, Helper.GetKeyPtr(Index), Keys->At(Last));
            NativeToScript(*Type.MapValue, Helper.GetValuePtr(Index), Values->At(Last));
        }
        break;
    }
    case EValueKind::String:
        CopySameLayout(Type, Script, Native, Script);
        // The charge was made for the string as constructed, and the copy may have changed its
        // length.
        RechargeScriptString(*static_cast<const FString*>(Unbox(Script)));
        break;
    default:
        CopySameLayout(Type, Script, Native, Script);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Registration.

const std::string* FReflectionBindings::FindClassName(const UClass* Class) const
{
    const auto It = ClassNames.find(Class);
    return It == ClassNames.end() ? nullptr : &It->second;
}

UClass* FReflectionBindings::FindClassByScriptName(const std::string& Name) const
{
    const auto It = ClassesByName.find(Name);
    return It == ClassesByName.end() ? nullptr : It->second;
}

UScriptStruct* FReflectionBindings::FindStructByScriptName(const std::string& Name) const
{
    const auto It = StructsByName.find(Name);
    return It == StructsByName.end() ? nullptr : It->second;
}

// Finds bindings made by MakeBinding, null if there is none. For an event this is the dispatching
// one; the direct call is kept apart and found by FindNativeEventBinding.
const FFunctionBinding* FReflectionBindings::FindBinding(const UFunction* Function) const
{
    const auto It = Bindings.find(Function);
    return It == Bindings.end() ? nullptr : It->second.get();
}

// Scripts have no optional type, so the result is split in two: a function returning
// TOptional<int32> is declared as "bool Name(int&out)". False leaves Binding unchanged, and
// MakeBinding then gives up on the function.
bool FReflectionBindings::AddOptionalResult(FFunctionBinding& Binding, const FOptionalProperty* Optional)
{
    FParamBinding Value;
    if (!Optional->GetValueProperty() || !DescribeProperty(Optional->GetValueProperty(), Value.Type) || Value.Type.Kind == EValueKind::BitBool) return false;
    // Both the out value and the bool result point at the optional itself in the parameter block;
    // CallReflected takes the flag and the value out of it.
    Value.Offset = Optional->GetOffset_ForUFunction();
    Value.bOut = true;
    Value.bOptionalValue = true;
    Binding.Params.push_back(std::move(Value));
    // An optional has to be initialized and destroyed through its property, so the block cannot
    // just be cleared.
    Binding.bTrivialParms = false;
    Binding.bOptionalResult = true;
    Binding.bHasReturn = true;
    Binding.Return = FParamBinding();
    Binding.Return.Type.Kind = EValueKind::Bool;
    Binding.Return.Type.Decl = "bool";
    Binding.Return.Offset = Optional->GetOffset_ForUFunction();
    return true;
}

// Describes a function once and gives the same binding on later calls. A single parameter without
// a script form makes the whole function unavailable; that failure is not remembered, so a later
// call tries again.
FFunctionBinding* FReflectionBindings::MakeBinding(UFunction* Function)
{
    if (const auto It = Bindings.find(Function); It != Bindings.end()) return It->second.get();
    auto Binding = std::make_unique<FFunctionBinding>();
    Binding->Function = Function;
    Binding->bStatic = Function->HasAnyFunctionFlags(FUNC_Static);
    // Events may be overridden, and network or authority-only functions may have to run elsewhere
    // or not at all, so these go through ProcessEvent.
    Binding->bDispatch = Function->HasAnyFunctionFlags(FUNC_BlueprintEvent | FUNC_Net | FUNC_BlueprintAuthorityOnly);
    Binding->bTrivialParms = true;
    UClass* Owner = Function->GetOwnerClass();
    Binding->Title = (Owner ? ScriptNameOf(Owner) : std::string()) + "." + Function->GetName().ToStdString();
    for (FProperty* Param : TFieldRange<FProperty>(Function))
    {
        if (!Param->HasAnyPropertyFlags(CPF_Parm)) continue;
        if (Param->HasAnyPropertyFlags(CPF_ReturnParm) && Param->IsA<FOptionalProperty>())
        {
            // Plain functions only: events and delegates are called from native code with the optional.
            if (Function->HasAnyFunctionFlags(FUNC_BlueprintEvent | FUNC_Delegate | FUNC_MulticastDelegate) ||
                !AddOptionalResult(*Binding, static_cast<const FOptionalProperty*>(Param)))
            {
                return nullptr;
            }
            continue;
        }
        FParamBinding Entry;
        if (!DescribeProperty(Param, Entry.Type)) return nullptr;
        Entry.Offset = Param->GetOffset_ForUFunction();
        // A "const T&" parameter carries the out flag as well, and the const flag is what marks it
        // as input. The return value is left out here because it is handled on its own.
        Entry.bOut = Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ConstParm | CPF_ReturnParm);
        Entry.bInOut = Entry.bOut && IsInOutParameter(Function, Param->GetFName());
        // One parameter that needs a real constructor or destructor is enough to have the whole
        // block initialized and destroyed through reflection.
        if (!Param->HasZeroConstructor() || Entry.Type.Kind == EValueKind::String || Entry.Type.IsContainer() ||
            Entry.Type.Kind == EValueKind::Struct || Entry.Type.Kind == EValueKind::Name || Entry.Type.Kind == EValueKind::Text)
        {
            Binding->bTrivialParms = false;
        }
        if (Param->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            Binding->bHasReturn = true;
            Binding->Return = std::move(Entry);
        }
        else
        {
            Binding->Params.push_back(std::move(Entry));
        }
    }
    // The optional's value is the last script parameter, after every declared one.
    const auto OptionalValue = std::find_if(Binding->Params.begin(), Binding->Params.end(), [](const FParamBinding& Param) { return Param.bOptionalValue; });
    // The optional may be met before other parameters. Rotating by one moves it to the end and
    // keeps the rest in order: [Opt, A, B] becomes [A, B, Opt].
    if (OptionalValue != Binding->Params.end()) std::rotate(OptionalValue, OptionalValue + 1, Binding->Params.end());
    if (Binding->bStatic && Owner) Binding->DefaultObject = Owner->GetDefaultObject();
    // A mixin's first parameter is the object the method is called on, not an argument.
    const bool bFirstIsSelf = Owner && Owner->FindMetaData(FName(TEXT("ScriptMixin"))) && Binding->bStatic;
    // Offsets count bytes on the script stack, where an argument takes 4 bytes or 8. Arguments of
    // 4, 8 and 8 bytes lie at 0, 4 and 12, and a bool of one byte still takes 4. CallReflected
    // reads by these numbers, so they have to follow the declaration exactly; a mixin's own object
    // takes no place.
    int32 StackOffset = 0;
    for (size_t Index = bFirstIsSelf ? 1 : 0; Index < Binding->Params.size(); ++Index)
    {
        FParamBinding& Param = Binding->Params[Index];
        Param.StackOffset = StackOffset;
        const bool bInSlot = Param.Type.IsPassedInSlot() && !Param.bOut;
        // An enum passed by value is a 4-byte integer for scripts whatever its native width.
        // Handles, out arguments and values passed by reference take a pointer.
        const int32 Size = bInSlot && Param.Type.Kind != EValueKind::Object ? (Param.Type.Kind == EValueKind::Enum ? 4 : Param.Type.Property->ElementSize)
                                                                           : static_cast<int32>(sizeof(void*));
        StackOffset += Size > 4 ? 8 : 4;
    }
    // These pointers lead into the binding's vector, so Params must not grow or be replaced before
    // ResolvePendingTypes has run. The binding lives on the heap, so moving its owner into the map
    // leaves them valid.
    for (FParamBinding& Param : Binding->Params) PendingArrays.push_back(&Param.Type);
    if (Binding->bHasReturn) PendingArrays.push_back(&Binding->Return.Type);
    FFunctionBinding* Result = Binding.get();
    Bindings.emplace(Function, std::move(Binding));
    return Result;
}

void FDelegateRef::Release()
{
    if (--RefCount == 0) std::unique_ptr<FDelegateRef> Last(this);
}

// The delegate is looked up in the object at each use, so a reference a script has kept notices
// when the object goes. Null comes with an exception already raised, and callers still have to
// test for it.
FMulticastScriptDelegate* FDelegateRef::Resolve() const
{
    UObject* Object = Owner.Get();
    if (!Object)
    {
        RaiseScriptException("Null handle: the delegate " + Title() + " of an object that does not exist");
        return nullptr;
    }
    return Property->ContainerPtrToValuePtr<FMulticastScriptDelegate>(Object);
}

std::string FDelegateRef::Title() const
{
    const UClass* Class = Property->GetOwnerClass();
    return (Class ? ScriptNameOf(Class) : std::string()) + "." + Property->GetName().ToStdString();
}

namespace
{
struct FDelegateAccessor
{
    const FMulticastDelegateProperty* Property = nullptr;
    const FFunctionBinding* Signature = nullptr;
};

void GetDelegate(asIScriptGeneric* Gen)
{
    const auto& Accessor = *static_cast<const FDelegateAccessor*>(Gen->GetAuxiliary());
    UObject* Self = static_cast<FObjectHandle*>(Gen->GetObject())->Get();
    if (!Self)
    {
        RaiseScriptException("Null handle: the delegate " + ScriptNameOf(Accessor.Property->GetOwnerClass()) + "." +
                             Accessor.Property->GetName().ToStdString() + " of an object that does not exist");
        return;
    }
    // A new reference for each read; it holds the object weakly, so keeping it does not keep the
    // object alive.
    auto Ref = std::make_unique<FDelegateRef>();
    Ref->Owner = FWeakObjectPtr(Self);
    Ref->Property = Accessor.Property;
    Ref->Signature = Accessor.Signature;
    // The return takes its own count; the one made with the value is let go here.
    Gen->SetReturnObject(Ref.get());
    Ref.release()->Release();
}
}

void FReflectionBindings::RegisterDelegateType()
{
    Engine->RegisterObjectType("FMulticastDelegate", 0, asOBJ_REF);
    Engine->RegisterObjectBehaviour("FMulticastDelegate", asBEHAVE_ADDREF, "void f()", asMETHOD(FDelegateRef, AddRef), asCALL_THISCALL);
    Engine->RegisterObjectBehaviour("FMulticastDelegate", asBEHAVE_RELEASE, "void f()", asMETHOD(FDelegateRef, Release), asCALL_THISCALL);
    Engine->RegisterObjectMethod("FMulticastDelegate", "bool IsBound() const", asFUNCTION(+[](asIScriptGeneric* Gen) {
                                     const FMulticastScriptDelegate* Delegate = static_cast<FDelegateRef*>(Gen->GetObject())->Resolve();
                                     // When the object is gone Resolve has raised the exception,
                                     // and false is returned so that the result is set all the
                                     // same.
                                     Gen->SetReturnByte(Delegate && Delegate->IsBound() ? 1 : 0);
                                 }),
                                 asCALL_GENERIC);
}

void FReflectionBindings::RegisterSingleDelegateTypes()
{
    constexpr std::string_view Suffix = "__DelegateSignature";
    // Done in two passes: the first names all signatures, the second builds their bindings. A
    // signature may take another delegate as a parameter, and MakeBinding can describe that one
    // only when its name is already in the table.
    std::vector<std::pair<UFunction*, std::string>> Found;
    for (UFunction* Signature : TObjectRange<UFunction>())
    {
        if (!Signature->HasAnyFunctionFlags(FUNC_Delegate) || Signature->HasAnyFunctionFlags(FUNC_MulticastDelegate)) continue;
        // The delegate type's own name ("FOnDone", "K2_OnEvent"), else the signature's without its suffix.
        const FString* Declared = Signature->FindMetaData(FName(TEXT("DelegateName")));
        const std::string Raw = Signature->GetName().ToStdString();
        if (!Declared && (Raw.size() <= Suffix.size() || !Raw.ends_with(Suffix))) continue;
        // "OnDone__DelegateSignature" gives "FOnDone". A name declared in the metadata is used as
        // it stands.
        const std::string Name = Declared ? Declared->ToStdString() : "F" + Raw.substr(0, Raw.size() - Suffix.size());
        // A name two signatures share, or that another type has, is left out.
        if (!IsScriptIdentifier(Name) || Engine->GetTypeInfoByName(Name.c_str())) continue;
        RegisterDelegateValueType(Engine, Name.c_str());
        TypeNames().Delegates[Signature] = Name;
        Found.emplace_back(Signature, Name);
    }
    // Bound methods take the signature's parameters: a delegate whose parameters scripts cannot hold
    // has no script type.
    for (const auto& [Signature, Name] : Found)
    {
        const FFunctionBinding* Binding = MakeBinding(Signature);
        if (!Binding)
        {
            // Taking the name out of the table makes DescribeProperty refuse properties of this
            // delegate from here on. The type name itself stays registered with the engine.
            TypeNames().Delegates.erase(Signature);
            continue;
        }
        auto Type = std::make_unique<FSingleDelegateType>();
        Type->Name = Name;
        Type->Signature = Signature;
        Type->Binding = Binding;
        SingleDelegateTypes.push_back(std::move(Type));
    }
}

void FReflectionBindings::RegisterDelegateAccessor(const std::string& TypeName, const FMulticastDelegateProperty* Property)
{
    UFunction* Signature = Property->SignatureFunction;
    const FFunctionBinding* Binding = Signature ? MakeBinding(Signature) : nullptr;
    // A delegate whose parameters scripts cannot hold gets no accessor at all.
    if (!Binding) return;
    auto Accessor = std::make_shared<FDelegateAccessor>(FDelegateAccessor{Property, Binding});
    const std::string Decl = "FMulticastDelegate@ get_" + Property->GetName().ToStdString() + "() const";
    Engine->RegisterObjectMethod(TypeName.c_str(), Decl.c_str(), asFUNCTION(GetDelegate), asCALL_GENERIC, Accessor.get());
    // The engine stores only the raw auxiliary pointer, so Owned keeps the accessor alive for as
    // long as these bindings exist.
    Owned.push_back(std::move(Accessor));
}

const FFunctionBinding* FReflectionBindings::FindNativeEventBinding(const UFunction* Function) const
{
    const auto It = NativeEventBindings.find(Function);
    return It == NativeEventBindings.end() ? nullptr : It->second.get();
}

// Adds a "__Native_" method for each event, which runs the event's native body directly. A script
// that overrides the event can call it without being dispatched back to its own override, as
// ProcessEvent would do.
void FReflectionBindings::RegisterNativeEventCalls(const UClass* Class, const std::string& Name)
{
    std::vector<FName> Seen;
    for (UFunction* Function : TFieldRange<UFunction>(Class))
    {
        if (!Function->HasAnyFunctionFlags(FUNC_BlueprintEvent) || Function->HasAnyFunctionFlags(FUNC_Static | FUNC_Net)) continue;
        // The class's own functions come before its parents', so the first one met under a name is
        // the most derived and the later ones are skipped.
        if (std::find(Seen.begin(), Seen.end(), Function->GetFName()) != Seen.end()) continue;
        Seen.push_back(Function->GetFName());
        const std::string FunctionName = Function->GetName().ToStdString();
        if (!IsScriptIdentifier(FunctionName)) continue;
        FFunctionBinding* Binding = nullptr;
        if (const auto It = NativeEventBindings.find(Function); It != NativeEventBindings.end())
        {
            Binding = It->second.get();
        }
        else
        {
            const FFunctionBinding* Dispatching = MakeBinding(Function);
            if (!Dispatching) continue;
            // A copy, because the ordinary binding has to go on dispatching. It is made once per
            // function and shared by the classes that inherit it.
            auto Copy = std::make_unique<FFunctionBinding>(*Dispatching);
            Copy->bDispatch = false;
            // The copy has FValueType objects of its own, which may have been copied before their
            // container types were resolved, so they are queued separately.
            for (FParamBinding& Param : Copy->Params) PendingArrays.push_back(&Param.Type);
            if (Copy->bHasReturn) PendingArrays.push_back(&Copy->Return.Type);
            Binding = Copy.get();
            NativeEventBindings.emplace(Function, std::move(Copy));
        }
        Engine->RegisterObjectMethod(Name.c_str(), Declare(*Binding, "__Native_" + FunctionName, false).c_str(), asFUNCTION(CallReflected),
                                     asCALL_GENERIC, Binding);
    }
}

// Writes the script declaration from a binding, such as "int Count(const FString&in) const". The
// way each parameter is passed here has to match how CallReflected reads it, since the engine lays
// out the arguments by this text. bSkipFirst leaves out the object of a mixin.
std::string FReflectionBindings::Declare(const FFunctionBinding& Binding, const std::string& Name, bool bSkipFirst, bool bWithNames) const
{
    std::string Decl;
    if (!Binding.bHasReturn) Decl = "void";
    else if (Binding.Return.Type.IsContainer()) Decl = Binding.Return.Type.Decl + "@";
    else Decl = Binding.Return.Type.Decl;
    Decl += " " + Name + "(";
    bool bFirst = true;
    for (size_t Index = bSkipFirst ? 1 : 0; Index < Binding.Params.size(); ++Index)
    {
        const FParamBinding& Param = Binding.Params[Index];
        if (!bFirst) Decl += ", ";
        bFirst = false;
        if (Param.bInOut) Decl += Param.Type.Decl + "&inout";
        else if (Param.bOut) Decl += Param.Type.Decl + "&out";
        else if (Param.Type.IsPassedInSlot()) Decl += Param.Type.Decl;
        else Decl += "const " + Param.Type.Decl + "&in";
        if (bWithNames) Decl += " " + Param.Type.Property->GetName().ToStdString();
    }
    Decl += ")";
    // Only a member function can be const in a script; on a static one the flag is ignored.
    if (Binding.Function->HasAnyFunctionFlags(FUNC_Const) && !Binding.bStatic) Decl += " const";
    return Decl;
}

// Registers, when first asked, a global function giving one struct property of the object named by
// __StructReferenceTarget, and returns its name. An empty string means that the property has no
// struct accessor, that its class has no script name, or that the engine refused; a refusal is not
// stored.
std::string FReflectionBindings::EnsureStructReferenceFunction(asIScriptEngine* Engine, const FProperty* Property)
{
    if (const auto Made = StructReferenceFunctions.find(Property); Made != StructReferenceFunctions.end()) return Made->second;
    const auto Found = StructAccessors.find(Property);
    const UClass* Owner = Property->GetOwnerClass();
    const std::string* OwnerName = Owner ? FindClassName(Owner) : nullptr;
    if (Found == StructAccessors.end() || !OwnerName) return {};
    // StructAccessors keeps the pointer untyped, as FAccessor is local to this source file.
    // RegisterAccessors stores nothing else there.
    FAccessor* Accessor = static_cast<FAccessor*>(Found->second);
    // The function that names the target is shared by all properties, so it is registered only
    // when the engine does not have it yet.
    if (!Engine->GetGlobalFunctionByDecl("void __StructReferenceTarget(const UObject@)") &&
        Engine->RegisterGlobalFunction("void __StructReferenceTarget(const UObject@)", asFUNCTION(SetStructReferenceTarget), asCALL_GENERIC) < 0)
    {
        return {};
    }
    const std::string Name = "__StructReference_" + *OwnerName + "_" + Property->GetName().ToStdString();
    const std::string Decl = Accessor->Type.Decl + "& " + Name + "()";
    if (Engine->RegisterGlobalFunction(Decl.c_str(), asFUNCTION(GetStructPropertyReferenceOfTarget), asCALL_GENERIC, Accessor) < 0) return {};
    StructReferenceFunctions.emplace(Property, Name);
    return Name;
}

// Gives one property its get_ and set_ methods on one type, with a single accessor as the
// auxiliary pointer of them all. A property without a script form or with an unusable name is left
// out quietly. Structs are returned by reference, containers as handles and the rest by value.
void FReflectionBindings::RegisterAccessors(const std::string& TypeName, const FProperty* Property, bool bOnHandle)
{
    auto Accessor = std::make_unique<FAccessor>();
    if (!DescribeProperty(Property, Accessor->Type)) return;
    Accessor->bOnHandle = bOnHandle;
    if (!bOnHandle)
    {
        const UScriptStruct* Owner = Property->GetOwner<UScriptStruct>();
        Accessor->bBoxedContainer = IsBoxedStruct(Owner);
    }
    Accessor->Title = TypeName + "." + Property->GetName().ToStdString();
    const std::string Name = Property->GetName().ToStdString();
    if (!IsScriptIdentifier(Name)) return;
    const FValueType& Type = Accessor->Type;
    const bool bReadOnly = Property->HasAnyPropertyFlags(CPF_BlueprintReadOnly);
    if (Type.Kind == EValueKind::Struct)
    {
        // An inherited property is registered again for each class below its owner; emplace keeps
        // the first accessor, and one is enough, since they all describe the same property.
        if (bOnHandle) StructAccessors.emplace(Property, Accessor.get());
        // A read-only property has only the const form, so scripts cannot change its members
        // through the reference. Both forms use the same callback and differ only in their
        // declaration.
        if (!bReadOnly)
        {
            Engine->RegisterObjectMethod(TypeName.c_str(), (Type.Decl + "& get_" + Name + "()").c_str(), asFUNCTION(GetStructPropertyReference),
                                         asCALL_GENERIC, Accessor.get());
        }
        Engine->RegisterObjectMethod(TypeName.c_str(), ("const " + Type.Decl + "& get_" + Name + "() const").c_str(),
                                     asFUNCTION(GetStructPropertyReference), asCALL_GENERIC, Accessor.get());
    }
    else if (Type.IsContainer())
    {
        if (!bReadOnly)
        {
            Engine->RegisterObjectMethod(TypeName.c_str(), (Type.Decl + "@ get_" + Name + "()").c_str(), asFUNCTION(GetContainerPropertyReference),
                                         asCALL_GENERIC, Accessor.get());
        }
        // Through a const object the getter is GetProperty, which returns a new container with the
        // contents copied, not one bound to the property.
        Engine->RegisterObjectMethod(TypeName.c_str(), ("const " + Type.Decl + "@ get_" + Name + "() const").c_str(), asFUNCTION(GetProperty),
                                     asCALL_GENERIC, Accessor.get());
    }
    else
    {
        Engine->RegisterObjectMethod(TypeName.c_str(), (Type.Decl + " get_" + Name + "() const").c_str(), asFUNCTION(GetProperty),
                                     asCALL_GENERIC, Accessor.get());
    }
    if (!bReadOnly)
    {
        const std::string Param = Type.IsPassedInSlot() ? Type.Decl : "const " + Type.Decl + "&in";
        Engine->RegisterObjectMethod(TypeName.c_str(), ("void set_" + Name + "(" + Param + ")").c_str(), asFUNCTION(SetProperty),
                                     asCALL_GENERIC, Accessor.get());
    }
    // The queued pointer leads into the accessor on the heap; handing it over to a shared_ptr does
    // not move it, so the pointer stays valid until the types are resolved.
    PendingArrays.push_back(&Accessor->Type);
    Owned.push_back(std::shared_ptr<FAccessor>(std::move(Accessor)));
}

// Registers what a value type needs to live in scripts: construction, copy, destruction,
// assignment and comparison. All of them share one Info record, which Owned keeps alive for the
// engine.
void FReflectionBindings::RegisterStructBehaviours(const UScriptStruct* Struct, const std::string& Name)
{
    auto Info = std::make_shared<FStructInfo>();
    Info->Struct = Struct;
    Info->bBoxed = IsBoxedStruct(Struct);
    Owned.push_back(Info);
    void* Aux = Info.get();
    const char* Type = Name.c_str();
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(StructConstruct), asCALL_GENERIC, Aux);
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_CONSTRUCT, ("void f(const " + Name + "&in)").c_str(), asFUNCTION(StructCopyConstruct),
                                    asCALL_GENERIC, Aux);
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(StructDestruct), asCALL_GENERIC, Aux);
    Engine->RegisterObjectMethod(Type, (Name + "& opAssign(const " + Name + "&in)").c_str(), asFUNCTION(StructAssign), asCALL_GENERIC, Aux);
    Engine->RegisterObjectMethod(Type, ("bool opEquals(const " + Name + "&in) const").c_str(), asFUNCTION(StructEquals), asCALL_GENERIC, Aux);
}

void FReflectionBindings::RegisterStructMembers(const UScriptStruct* Struct, const std::string& Name)
{
    const char* Type = Name.c_str();
    const bool bBoxedStruct = IsBoxedStruct(Struct);
    // A struct is plain data: all its members are visible.
    for (FProperty* Property : TFieldRange<FProperty>(Struct))
    {
        const std::string Member = Property->GetName().ToStdString();
        FValueType Value;
        // Fixed-size native arrays have an ArrayDim above 1 and no script form, so they are left
        // out.
        if (!IsScriptIdentifier(Member) || Property->ArrayDim != 1 || !DescribeProperty(Property, Value)) continue;
        // A member whose bytes mean the same on both sides is exposed directly at its offset. The
        // rest go through accessors: bit bools, handles, containers, delegates, boxed values and
        // enums not 4 bytes wide. A one-byte enum read as the script's int would take in the three
        // bytes after it.
        const bool bSameLayout = !Value.bBoxed && (Value.Kind == EValueKind::Bool || (Value.IsPrimitive() && Value.Kind != EValueKind::BitBool &&
                                                                     (Value.Kind != EValueKind::Enum || Value.EnumSize == 4)) ||
                                 Value.Kind == EValueKind::String || Value.Kind == EValueKind::Name || Value.Kind == EValueKind::Text ||
                                 Value.Kind == EValueKind::Struct);
        if (bSameLayout)
        {
            // A boxed struct's script value is a pointer to the native value: the member lies at its
            // offset from there (so it takes references and compound assignments like any member).
            Engine->RegisterObjectProperty(Type, (Value.Decl + " " + Member).c_str(), Property->GetOffset_ForInternal(), 0, bBoxedStruct);
        }
        else
        {
            RegisterAccessors(Name, Property, false);
        }
    }
}

void FReflectionBindings::RegisterClassMembers(const UClass* Class, const std::string& Name)
{
    const char* Type = Name.c_str();
    void* Aux = const_cast<UClass*>(Class);
    // Native calls: the engine counts handles around every method call.
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_ADDREF, "void f()", asMETHOD(FObjectHandle, AddRef), asCALL_THISCALL);
    Engine->RegisterObjectBehaviour(Type, asBEHAVE_RELEASE, "void f()", asMETHOD(FObjectHandle, Release), asCALL_THISCALL);
    // Goes through all ancestors, not only the direct parent, so a pawn's handle turns into an
    // actor's or an object's in one step, and each of those can be cast back down. An ancestor
    // without a script name is passed over. All class names have to be known by now.
    for (const UClass* Parent = Class->GetSuperClass(); Parent; Parent = Parent->GetSuperClass())
    {
        if (const std::string* ParentName = FindClassName(Parent))
        {
            Engine->RegisterObjectMethod(Type, (*ParentName + "@ opImplCast()").c_str(), asFUNCTION(HandleUpcast), asCALL_GENERIC);
            Engine->RegisterObjectMethod(ParentName->c_str(), (Name + "@ opCast()").c_str(), asFUNCTION(HandleDowncast), asCALL_GENERIC, Aux);
        }
    }
    Engine->RegisterObjectMethod(Type, "void opCast(?&out)", asFUNCTION(HandleCastToScriptClass), asCALL_GENERIC);
    Engine->RegisterObjectMethod(Type, "bool IsValid() const", asFUNCTION(HandleIsValid), asCALL_GENERIC);
    // Only when the class has no reflected GetName, which is registered further down with the
    // other functions.
    if (!Class->FindFunctionByName(FName(TEXT("GetName"))))
    {
        Engine->RegisterObjectMethod(Type, "FString GetName() const", asFUNCTION(HandleGetName), asCALL_GENERIC);
    }

    // Members of the class and its parents; a name met again below is hidden by the one above.
    std::vector<FName> Seen;
    // Answers and records in one step, so it has to stand last in its conditions: a member refused
    // by an earlier test then does not use up the name. Properties and functions share the list.
    auto FirstTime = [&](FName Member) {
        if (std::find(Seen.begin(), Seen.end(), Member) != Seen.end()) return false;
        Seen.push_back(Member);
        return true;
    };
    for (FProperty* Property : TFieldRange<FProperty>(Class))
    {
        const FMulticastDelegateProperty* Delegate = CastField<FMulticastDelegateProperty>(Property);
        if (Delegate && Property->HasAnyPropertyFlags(CPF_BlueprintAssignable) && FirstTime(Property->GetFName()))
        {
            RegisterDelegateAccessor(Name, Delegate);
        }
        else if (IsScriptVisibleProperty(Property) && Property->ArrayDim == 1 && FirstTime(Property->GetFName()))
        {
            RegisterAccessors(Name, Property, true);
        }
    }
    for (UFunction* Function : TFieldRange<UFunction>(Class))
    {
        if (!IsScriptCallable(Function) || Function->HasAnyFunctionFlags(FUNC_Static) || !FirstTime(Function->GetFName())) continue;
        const std::string FunctionName = Function->GetName().ToStdString();
        if (!IsScriptIdentifier(FunctionName)) continue;
        // No binding means that some parameter has no script form; the function is then simply
        // missing from scripts.
        if (FFunctionBinding* Binding = MakeBinding(Function))
        {
            Engine->RegisterObjectMethod(Type, Declare(*Binding, FunctionName, false).c_str(), asFUNCTION(CallReflected), asCALL_GENERIC, Binding);
        }
    }
}

void FReflectionBindings::RegisterStatics(const UClass* Class)
{
    const UClass* Mixin = MixinTarget(Class);
    const std::string Namespace = Class->GetName().ToStdString();
    if (!Mixin && !IsScriptIdentifier(Namespace)) return;
    // With these flags only the functions the class declares itself are visited, so an inherited
    // static is found in its parent's namespace and not repeated here.
    for (UFunction* Function : TFieldRange<UFunction>(Class, EFieldIterationFlags::None))
    {
        if (!IsScriptCallable(Function) || !Function->HasAnyFunctionFlags(FUNC_Static)) continue;
        const std::string FunctionName = Function->GetName().ToStdString();
        if (!IsScriptIdentifier(FunctionName)) continue;
        FFunctionBinding* Binding = MakeBinding(Function);
        if (!Binding) continue;
        if (Mixin)
        {
            // A method of the first parameter's class and of every class below it.
            const FObjectPropertyBase* First = Binding->Params.empty() ? nullptr : CastField<FObjectPropertyBase>(Binding->Params[0].Type.Property);
            if (!First) continue;
            // The class comes from the parameter's type and not from the metadata, so each
            // function of the library can extend a class of its own.
            const UClass* Target = First->PropertyClass;
            // MakeBinding does not set this flag. CallReflected needs it to take the object from
            // the call and to start the script arguments at the second parameter.
            Binding->bMixin = true;
            const std::string Decl = Declare(*Binding, FunctionName, true);
            for (const auto& [Registered, TypeName] : ClassNames)
            {
                if (Registered->IsChildOf(Target))
                {
                    Engine->RegisterObjectMethod(TypeName.c_str(), Decl.c_str(), asFUNCTION(CallReflected), asCALL_GENERIC, Binding);
                }
            }
            continue;
        }
        // The default namespace is a setting of the engine that applies to whatever is registered
        // next, so it is put back right after each function.
        Engine->SetDefaultNamespace(Namespace.c_str());
        Engine->RegisterGlobalFunction(Declare(*Binding, FunctionName, false).c_str(), asFUNCTION(CallReflected), asCALL_GENERIC, Binding);
        Engine->SetDefaultNamespace("");
    }
    // The class itself, for the functions that take a class ("NewObject(Outer, UMyThing::StaticClass())"
    // reads "NewObject(Outer, MyThing::StaticClass())").
    if (!Mixin && !Class->FindFunctionByName(FName(TEXT("StaticClass"))))
    {
        Engine->SetDefaultNamespace(Namespace.c_str());
        Engine->RegisterGlobalFunction("UClass@ StaticClass()", asFUNCTION(ReturnStaticClass), asCALL_GENERIC, const_cast<UClass*>(Class));
        Engine->SetDefaultNamespace("");
    }
}

// The order matters: enums, structs and classes are named first, then delegates, whose signatures
// use those names, and only then members and functions, which may use any of them. False means
// that UObject could not be registered, and what was registered before stays in the engine.
bool FReflectionBindings::Register(asIScriptEngine* InEngine)
{
    Engine = InEngine;
    FTypeNames& Names = TypeNames();

    for (UEnum* Enum : TObjectRange<UEnum>())
    {
        const std::string Name = ScriptNameOf(Enum);
        // A name the engine already has, such as a type the host registered itself, is left alone,
        // and the reflected type gets no entry in the tables.
        if (Name.empty() || Engine->GetTypeInfoByName(Name.c_str())) continue;
        if (Engine->RegisterEnum(Name.c_str()) < 0) continue;
        Names.Enums[Enum] = Name;
        for (int32 Index = 0; Index < Enum->NumEnums(); ++Index)
        {
            std::string Value = Enum->GetNameByIndex(Index).ToString().ToStdString();
            const size_t Colon = Value.rfind(':');
            // "EColor::Red" is registered as "Red"; scripts write the enum's name in front of it
            // themselves.
            if (Colon != std::string::npos) Value = Value.substr(Colon + 1);
            if (IsScriptIdentifier(Value)) Engine->RegisterEnumValue(Name.c_str(), Value.c_str(), static_cast<int>(Enum->GetValueByIndex(Index)));
        }
    }
    std::vector<std::pair<const UScriptStruct*, std::string>> Structs;
    for (UScriptStruct* Struct : TObjectRange<UScriptStruct>())
    {
        const std::string Name = ScriptNameOf(Struct);
        // For a boxed struct the script's value is only the pointer, so that is the size the
        // engine has to reserve.
        const int32 Size = IsBoxedStruct(Struct) ? static_cast<int32>(sizeof(void*)) : Struct->GetStructureSize();
        if (Name.empty() || Struct->GetStructureSize() <= 0 || Engine->GetTypeInfoByName(Name.c_str())) continue;
        // The flags tell the engine that the type has a constructor, destructor, assignment and
        // copy constructor; RegisterStructBehaviours supplies them.
        if (Engine->RegisterObjectType(Name.c_str(), Size, asOBJ_VALUE | asOBJ_APP_CLASS_CDAK) < 0) continue;
        Names.Structs[Struct] = Name;
        StructsByName[Name] = Struct;
        Structs.emplace_back(Struct, Name);
    }
    std::vector<std::pair<const UClass*, std::string>> Classes;
    for (UClass* Class : TObjectRange<UClass>())
    {
        const std::string Name = ScriptNameOf(Class);
        // Only native classes get a type here.
        if (Name.empty() || !Class->IsNative() || Engine->GetTypeInfoByName(Name.c_str())) continue;
        if (Engine->RegisterObjectType(Name.c_str(), 0, asOBJ_REF) < 0) continue;
        Names.Structs[Class] = Name;
        ClassNames[Class] = Name;
        ClassesByName[Name] = Class;
        Classes.emplace_back(Class, Name);
    }
    // Interfaces, NewObject and the struct reference functions are all declared with UObject
    // handles, so nothing further could work without it.
    if (!FindClassName(UObject::StaticClass())) return false;
    RegisterDelegateType();
    RegisterSingleDelegateTypes();

    // Every struct can be made before any member names it: an array of a struct needs the struct's
    // constructors, whatever order the structs were found in.
    for (const auto& [Struct, Name] : Structs) RegisterStructBehaviours(Struct, Name);
    for (const auto& [Struct, Name] : Structs) RegisterStructMembers(Struct, Name);
    for (const auto& [Class, Name] : Classes) RegisterClassMembers(Class, Name);
    // Mixins add methods to all registered classes below their target, so this needs the full
    // ClassNames table.
    for (const auto& [Class, Name] : Classes) RegisterStatics(Class);
    Engine->RegisterGlobalFunction("UObject@ NewObject(const UObject@ Outer, UClass@ Class)", asFUNCTION(ScriptNewObject), asCALL_GENERIC);
    for (const auto& [Class, Name] : Classes) RegisterNativeEventCalls(Class, Name);
    ResolvePendingTypes(Engine);
    return true;
}

// Looking up "array<T>" needs T to be registered, so the lookups wait in a queue until the types
// are there. A binding made after Register adds new entries, and this has to run again before that
// function is called, as CreateScriptContainer needs the resolved type. The queue is emptied so
// that its pointers are not used again.
void FReflectionBindings::ResolvePendingTypes(asIScriptEngine* Engine)
{
    for (FValueType* Type : PendingArrays) ResolveScriptTypes(Engine, *Type);
    PendingArrays.clear();
}
}
