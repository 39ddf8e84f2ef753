/*
 * Turns reflected property values into bits and back, with one code path for both directions: the
 * archive's IsSaving and IsLoading decide which way data moves. NetSerializeProperty and
 * NetSerializeFunctionParms are the outer entries; they hand single elements to NetSerializeItem,
 * which picks the wire form by property type and recurses through containers, and through
 * NetSerializeStruct for structs. Failures are kept in the archive's error state as well as in the
 * result, so a caller must stop at false. Both ends need the same property layout, because no
 * names or types of properties are written. CopyBits stands apart and extracts a bit range from a
 * reader.
 */
#include "Net/NetSerialization.h"

#include "Net/NetLog.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <memory>

namespace UE::Net
{
namespace
{
// The fewest bits one element of Property can take on the wire; 0 when it may take none (so that a
// count read from the wire can be checked against the bits that are left).
int64 MinWireBits(const FProperty* Property)
{
    // This is a lower bound, not a size. An array of 100 int32 elements needs at least 3200 bits,
    // while structs, names and object references fall through to 0, which turns the check in
    // CheckCount off for them.
    if (Property->IsA<FBoolProperty>()) return 1;
    if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property)) return static_cast<int64>(Numeric->ElementSize) * 8;
    if (const FEnumProperty* Enum = CastField<FEnumProperty>(Property))
    {
        return Enum->GetUnderlyingProperty() ? static_cast<int64>(Enum->GetUnderlyingProperty()->ElementSize) * 8 : 0;
    }
    if (Property->IsA<FStrProperty>() || Property->IsA<FTextProperty>() || Property->IsA<FArrayProperty>() ||
        Property->IsA<FSetProperty>() || Property->IsA<FMapProperty>() || Property->IsA<FSoftObjectProperty>())
    {
        return 8; // a packed count or length
    }
    if (Property->IsA<FOptionalProperty>()) return 1;
    return 0;
}

// Whether Count elements of Inner can be in what is left of the archive (always true when writing).
bool CheckCount(FBitArchive& Ar, uint32 Count, const FProperty* Inner)
{
    if (!Ar.IsLoading()) return true;
    // This cap also covers elements whose smallest size is 0, where the bits left say nothing
    // about the count. Callers check before they size the container, so a bad count does not cause
    // a large allocation.
    if (Count > static_cast<uint32>(MaxNetContainerElements))
    {
        Ar.SetError();
        return false;
    }
    const int64 MinBits = Inner ? MinWireBits(Inner) : 0;
    const FBitReader* Reader = dynamic_cast<const FBitReader*>(&Ar);
    if (MinBits > 0 && Reader)
    {
        const int64 Left = Reader->GetBitsLeft();
        if (static_cast<int64>(Count) * MinBits > Left)
        {
            Ar.SetError();
            return false;
        }
    }
    return true;
}

// The value passes through a local of type T, so ValuePtr is only touched as raw bytes. That lets
// one unsigned type carry signed and unsigned properties of the same size.
template <typename T>
void SerializeFixed(FBitArchive& Ar, void* ValuePtr)
{
    T Value{};
    if (Ar.IsSaving()) std::memcpy(&Value, ValuePtr, sizeof(T));
    Ar << Value;
    if (Ar.IsLoading()) std::memcpy(ValuePtr, &Value, sizeof(T));
}

// The width on the wire is the property's ElementSize. Integers go by their bit pattern, so an
// int16 of -1 travels as the uint16 65535 and comes back as -1.
bool SerializeNumeric(FBitArchive& Ar, const FNumericProperty* Property, void* ValuePtr)
{
    if (Property->IsFloatingPoint())
    {
        if (Property->ElementSize == 4) SerializeFixed<float>(Ar, ValuePtr);
        else SerializeFixed<double>(Ar, ValuePtr);
        return true;
    }
    switch (Property->ElementSize)
    {
    case 1: SerializeFixed<uint8>(Ar, ValuePtr); break;
    case 2: SerializeFixed<uint16>(Ar, ValuePtr); break;
    case 4: SerializeFixed<uint32>(Ar, ValuePtr); break;
    case 8: SerializeFixed<uint64>(Ar, ValuePtr); break;
    default: Ar.SetError(); return false;
    }
    return true;
}

// An enumerator read from the wire must be one the enum has.
void CheckEnumValue(FBitArchive& Ar, const UEnum* Enum, int64 Value)
{
    if (Ar.IsLoading() && Enum && !Ar.IsError() && !Enum->IsValidEnumValue(Value)) Ar.SetError();
}

// Writes or reads an object reference through the map. Reading a reference the map cannot resolve
// yet leaves null and records its GUID with the map.
UObject* SerializeObjectReference(FBitArchive& Ar, UClass* RequiredClass, UObject* Current, UPackageMap* Map, bool bClassOnly,
                                  UClass* MetaClass)
{
    // When reading, the old value is not offered to the map, so a failed look-up cannot hand it
    // back as if it had been received.
    UObject* Object = Ar.IsSaving() ? Current : nullptr;
    FNetworkGUID Guid;
    bool bMapped = false;
    if (Map)
    {
        bMapped = Map->SerializeObject(Ar, RequiredClass, Object, &Guid);
    }
    else
    {
        // No map: references travel as null.
        uint32 Value = 0;
        Ar.SerializeIntPacked(Value);
        Object = nullptr;
        Guid = FNetworkGUID(Value);
        // Only 0 counts as a resolved null. Any other number read here is a reference that cannot
        // be resolved without a map, so the result is null and nothing is tracked.
        bMapped = Value == 0;
    }
    if (!Ar.IsLoading()) return Current;
    if (Ar.IsError()) return nullptr;
    if (!bMapped)
    {
        if (Map && Guid.IsValid()) Map->TrackUnmappedGUID(Guid);
        Object = nullptr;
    }
    // A reference to an object of the wrong type reads as null: the value must stay what the property allows.
    if (Object && RequiredClass && !Object->IsA(RequiredClass)) Object = nullptr;
    // For a class reference the object is itself a class, so the type test above only proves that
    // it is a UClass. Here it must also be MetaClass or derive from it, or it reads as null.
    if (Object && bClassOnly && MetaClass)
    {
        const UClass* AsClass = Object->IsA(UClass::StaticClass()) ? static_cast<const UClass*>(Object) : nullptr;
        if (!AsClass || !AsClass->IsChildOf(MetaClass)) Object = nullptr;
    }
    return Object;
}

// Wire form: one bit for "has a value", then the full path of the struct type, then its contents.
// The type goes first because the reader must create the right memory before it can read into it.
bool SerializeInstancedStruct(FBitArchive& Ar, FInstancedStruct& Value, UPackageMap* Map, int32 Depth)
{
    bool bValid = Ar.IsSaving() && Value.IsValid();
    Ar.SerializeBit(bValid);
    if (Ar.IsSaving())
    {
        if (!bValid) return true;
        FString Path = Value.GetScriptStruct()->GetPathName();
        Ar << Path;
        return NetSerializeStruct(Ar, Value.GetScriptStruct(), Value.GetMutableMemory(), Map, Depth + 1);
    }
    if (Ar.IsError()) return false;
    if (!bValid)
    {
        Value.Reset();
        return true;
    }
    FString Path;
    Ar << Path;
    if (Ar.IsError()) return false;
    // Only a struct type that exists here, named by its full path, is accepted; nothing is loaded
    // and nothing searched for a name from the wire.
    const UScriptStruct* Struct = static_cast<const UScriptStruct*>(StaticFindObjectByFullPath(UScriptStruct::StaticClass(), Path));
    if (!Struct)
    {
        UE_LOG(LogNet, Warning, "NetSerializeStruct: unknown struct type '%s' in an instanced struct", *Path);
        Ar.SetError();
        return false;
    }
    // With an unchanged type the existing memory is kept and read over, so properties that
    // NetSerializeStruct skips keep their local values. A different type starts from fresh memory.
    if (Value.GetScriptStruct() != Struct) Value.InitializeAs(Struct, nullptr);
    return NetSerializeStruct(Ar, Struct, Value.GetMutableMemory(), Map, Depth + 1);
}
}

// Copies NumBits bits from StartBit so that they begin at bit 0 of Out, lowest bit of each byte
// first. Out is emptied before the range check, so it holds nothing stale when the result is
// false.
bool CopyBits(const FBitReader& Reader, int64 StartBit, int64 NumBits, TArray<uint8>& Out)
{
    Out.Reset();
    if (StartBit < 0 || NumBits < 0 || StartBit + NumBits > Reader.GetNumBits()) return false;
    // Rounded up to whole bytes: 13 bits take 2. The bytes must start at zero because the bit loop
    // below only sets bits and does not clear any.
    Out.AddZeroed(static_cast<int32>((NumBits + 7) >> 3));
    const uint8* Src = Reader.GetData();
    if (StartBit % 8 == 0)
    {
        std::memcpy(Out.GetData(), Src + StartBit / 8, static_cast<size_t>((NumBits + 7) >> 3));
        // Clears the bits past the range that came along with the last byte. For 13 bits, 13 % 8
        // is 5 and the mask is 0x1F. A range of 0 bits skips this, so Last is not called on an
        // empty array.
        if (NumBits % 8 != 0) Out.Last() &= static_cast<uint8>((1u << (NumBits % 8)) - 1u);
        return true;
    }
    for (int64 I = 0; I < NumBits; ++I)
    {
        const int64 From = StartBit + I;
        // With StartBit 3 and I 6, From is 9: bit 1 of source byte 1 goes to bit 6 of output byte
        // 0.
        if ((Src[From >> 3] >> (From & 7)) & 1) Out[static_cast<int32>(I >> 3)] |= static_cast<uint8>(1u << (I & 7));
    }
    return true;
}

// Chooses one of three wire forms: the instanced struct, the struct's own native serializer, or a
// walk over its properties. Writer and reader must make the same choice, since nothing on the wire
// tells which was used.
bool NetSerializeStruct(FBitArchive& Ar, const UScriptStruct* Struct, void* Data, UPackageMap* Map, int32 Depth)
{
    if (!Struct || !Data)
    {
        Ar.SetError();
        return false;
    }
    // Depth grows at every call in the recursion, not once per struct. A property at depth 0 that
    // is a struct enters here at 1 and its members are read at 2, so one level of struct nesting
    // uses two steps.
    if (Depth > MaxNetSerializeDepth)
    {
        Ar.SetError();
        return false;
    }
    if (Struct == TBaseStructure<FInstancedStruct>::Get())
    {
        return SerializeInstancedStruct(Ar, *static_cast<FInstancedStruct*>(Data), Map, Depth) && !Ar.IsError();
    }
    if (Struct->HasStructFlags(STRUCT_NetSerializeNative) && Struct->GetCppStructOps())
    {
        bool bSuccess = true;
        const bool bHandled = Struct->GetCppStructOps()->NetSerialize(Ar, Map, bSuccess, Data);
        // Both an unhandled call and a reported failure become an archive error. The position in
        // the stream can no longer be relied on then, and the callers stop instead of reading the
        // following properties from the wrong bits.
        if (!bHandled || !bSuccess) Ar.SetError();
        return !Ar.IsError();
    }
    for (FProperty* Property : Struct->GetPropertyLink())
    {
        // A skipped property takes no bits, and on the reader its value is left as it was.
        if (Property->HasAnyPropertyFlags(CPF_RepSkip)) continue;
        for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
        {
            if (!NetSerializeItem(Ar, Property, Property->ContainerPtrToValuePtr<void>(Data, Index), Map, Depth + 1)) return false;
        }
    }
    return !Ar.IsError();
}

// The order of the type tests matters where one property class derives from another: the narrower
// kind has to come first. Containers, structs and optionals recurse with a larger Depth, which
// bounds nested data.
bool NetSerializeItem(FBitArchive& Ar, const FProperty* Property, void* ValuePtr, UPackageMap* Map, int32 Depth)
{
    if (Ar.IsError()) return false;
    if (Depth > MaxNetSerializeDepth)
    {
        Ar.SetError();
        return false;
    }

    if (const FBoolProperty* Bool = CastField<FBoolProperty>(Property))
    {
        // Goes through the property's accessors because a bool may be one bit of a shared byte;
        // writing the whole byte would change its neighbours.
        bool bValue = Ar.IsSaving() && Bool->GetPropertyValue(ValuePtr);
        Ar.SerializeBit(bValue);
        if (Ar.IsLoading() && !Ar.IsError()) Bool->SetPropertyValue(ValuePtr, bValue);
    }
    else if (const FEnumProperty* EnumProp = CastField<FEnumProperty>(Property))
    {
        FNumericProperty* Underlying = EnumProp->GetUnderlyingProperty();
        if (!Underlying)
        {
            Ar.SetError();
            return false;
        }
        SerializeNumeric(Ar, Underlying, ValuePtr);
        // The check comes after the value is stored, so on failure it is the archive's error, not
        // the value in memory, that tells the caller the read was refused.
        CheckEnumValue(Ar, EnumProp->GetEnum(), Underlying->GetSignedIntPropertyValue(ValuePtr));
    }
    else if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Property))
    {
        SerializeNumeric(Ar, Numeric, ValuePtr);
        // A plain numeric property may still carry an enum, such as a byte enum; its value gets
        // the same check as an FEnumProperty.
        if (const UEnum* Enum = Numeric->GetIntPropertyEnum()) CheckEnumValue(Ar, Enum, Numeric->GetSignedIntPropertyValue(ValuePtr));
    }
    else if (Property->IsA<FStrProperty>())
    {
        Ar << *static_cast<FString*>(ValuePtr);
    }
    else if (Property->IsA<FNameProperty>())
    {
        FName& Name = *static_cast<FName*>(ValuePtr);
        // The map may choose its own form for names, so both ends must agree on whether a map is
        // passed.
        if (Map) Map->SerializeName(Ar, Name);
        else Ar << Name;
    }
    else if (Property->IsA<FTextProperty>())
    {
        FText& Text = *static_cast<FText*>(ValuePtr);
        // Only the displayed string travels. The reader builds plain text from it, without the
        // localization identity that the sender's text may have had.
        FString String = Ar.IsSaving() ? Text.ToString() : FString();
        Ar << String;
        if (Ar.IsLoading() && !Ar.IsError()) Text = FText::FromString(std::move(String));
    }
    else if (const FStructProperty* StructProp = CastField<FStructProperty>(Property))
    {
        return NetSerializeStruct(Ar, StructProp->Struct, ValuePtr, Map, Depth + 1);
    }
    else if (const FArrayProperty* ArrayProp = CastField<FArrayProperty>(Property))
    {
        FScriptArrayHelper Helper(ArrayProp, ValuePtr);
        uint32 Count = Ar.IsSaving() ? static_cast<uint32>(Helper.Num()) : 0;
        // The reader refuses counts above this limit in CheckCount, so the writer fails here,
        // before any bits of the array are written.
        if (Ar.IsSaving() && Count > static_cast<uint32>(MaxNetContainerElements))
        {
            Ar.SetError();
            return false;
        }
        Ar.SerializeIntPacked(Count);
        if (Ar.IsError() || !CheckCount(Ar, Count, ArrayProp->Inner)) return false;
        // Elements that are already there are kept and read over in place, unlike sets and maps,
        // which are emptied first.
        if (Ar.IsLoading()) Helper.Resize(static_cast<int32>(Count));
        for (int32 Index = 0; Index < static_cast<int32>(Count); ++Index)
        {
            if (!NetSerializeItem(Ar, ArrayProp->Inner, Helper.GetRawPtr(Index), Map, Depth + 1)) return false;
        }
    }
    else if (const FSetProperty* SetProp = CastField<FSetProperty>(Property))
    {
        FScriptSetHelper Helper(SetProp, ValuePtr);
        uint32 Count = Ar.IsSaving() ? static_cast<uint32>(Helper.Num()) : 0;
        if (Ar.IsSaving() && Count > static_cast<uint32>(MaxNetContainerElements))
        {
            Ar.SetError();
            return false;
        }
        Ar.SerializeIntPacked(Count);
        if (Ar.IsError() || !CheckCount(Ar, Count, SetProp->ElementProp)) return false;
        if (Ar.IsSaving())
        {
            // Storage is sparse: removed elements leave holes below GetMaxIndex. With 5 slots and
            // 2 holes, Count is 3 and just the 3 valid slots are written, so the count matches
            // what follows.
            for (int32 Index = 0; Index < Helper.GetMaxIndex(); ++Index)
            {
                if (!Helper.IsValidIndex(Index)) continue;
                if (!NetSerializeItem(Ar, SetProp->ElementProp, Helper.GetElementPtr(Index), Map, Depth + 1)) return false;
            }
        }
        else
        {
            Helper.EmptyElements(static_cast<int32>(Count));
            for (uint32 I = 0; I < Count; ++I)
            {
                // The element is added before its value is known, so it cannot be hashed yet.
                // Rehash must run once the values are in, and also on the failure path, or
                // look-ups would work on a stale hash.
                const int32 Index = Helper.AddDefaultValue_Invalid_NeedsRehash();
                if (!NetSerializeItem(Ar, SetProp->ElementProp, Helper.GetElementPtr(Index), Map, Depth + 1))
                {
                    Helper.Rehash();
                    return false;
                }
            }
            Helper.Rehash();
        }
    }
    else if (const FMapProperty* MapProp = CastField<FMapProperty>(Property))
    {
        FScriptMapHelper Helper(MapProp, ValuePtr);
        uint32 Count = Ar.IsSaving() ? static_cast<uint32>(Helper.Num()) : 0;
        if (Ar.IsSaving() && Count > static_cast<uint32>(MaxNetContainerElements))
        {
            Ar.SetError();
            return false;
        }
        Ar.SerializeIntPacked(Count);
        // Only the key is measured, which keeps the bound low enough for any value type, including
        // one that may take no bits.
        if (Ar.IsError() || !CheckCount(Ar, Count, MapProp->KeyProp)) return false;
        if (Ar.IsSaving())
        {
            for (int32 Index = 0; Index < Helper.GetMaxIndex(); ++Index)
            {
                if (!Helper.IsValidIndex(Index)) continue;
                // Each key is followed directly by its value, and the reader below takes them in
                // the same order.
                if (!NetSerializeItem(Ar, MapProp->KeyProp, Helper.GetKeyPtr(Index), Map, Depth + 1)) return false;
                if (!NetSerializeItem(Ar, MapProp->ValueProp, Helper.GetValuePtr(Index), Map, Depth + 1)) return false;
            }
        }
        else
        {
            Helper.EmptyValues(static_cast<int32>(Count));
            for (uint32 I = 0; I < Count; ++I)
            {
                const int32 Index = Helper.AddDefaultValue_Invalid_NeedsRehash();
                // The short circuit keeps the value from being read after a failed key. The pair
                // stays in the map with whatever was read, so the map is rehashed before
                // returning.
                if (!NetSerializeItem(Ar, MapProp->KeyProp, Helper.GetKeyPtr(Index), Map, Depth + 1) ||
                    !NetSerializeItem(Ar, MapProp->ValueProp, Helper.GetValuePtr(Index), Map, Depth + 1))
                {
                    Helper.Rehash();
                    return false;
                }
            }
            Helper.Rehash();
        }
    }
    else if (const FOptionalProperty* OptionalProp = CastField<FOptionalProperty>(Property))
    {
        // An unset optional costs one bit and no value. That single bit is the minimum which
        // MinWireBits reports for optionals.
        bool bSet = Ar.IsSaving() && OptionalProp->IsSet(ValuePtr);
        Ar.SerializeBit(bSet);
        if (Ar.IsError()) return false;
        if (!bSet)
        {
            if (Ar.IsLoading()) OptionalProp->MarkUnset(ValuePtr);
        }
        else
        {
            // When loading, the optional must be marked set first, so that there is an initialized
            // value to read into; when saving, the existing value is used.
            void* Inner = Ar.IsLoading() ? OptionalProp->MarkSetAndGetInitializedValuePointerToReplace(ValuePtr)
                                         : OptionalProp->GetValuePointerForReplace(ValuePtr);
            return NetSerializeItem(Ar, OptionalProp->GetValueProperty(), Inner, Map, Depth + 1);
        }
    }
    else if (const FSoftObjectProperty* SoftProp = CastField<FSoftObjectProperty>(Property))
    {
        // Soft references travel as their path; the receiver resolves or loads it when it needs to.
        FSoftObjectPtr& Soft = *static_cast<FSoftObjectPtr*>(ValuePtr);
        FString Path = Ar.IsSaving() ? Soft.ToSoftObjectPath().ToString() : FString();
        Ar << Path;
        if (Ar.IsLoading() && !Ar.IsError()) Soft = FSoftObjectPath(Path);
        (void)SoftProp;
    }
    else if (const FClassProperty* ClassProp = CastField<FClassProperty>(Property))
    {
        // Class references are tested before FObjectPropertyBase, which would match them too but
        // would pass no MetaClass, and a class of the wrong family could then be stored.
        UObject* Value = SerializeObjectReference(Ar, UClass::StaticClass(), ClassProp->GetObjectPropertyValue(ValuePtr), Map, true,
                                                  ClassProp->MetaClass);
        if (Ar.IsLoading() && !Ar.IsError()) ClassProp->SetObjectPropertyValue(ValuePtr, Value);
    }
    else if (const FObjectPropertyBase* ObjectProp = CastField<FObjectPropertyBase>(Property))
    {
        // Strong, weak and lazy references.
        UObject* Value = SerializeObjectReference(Ar, ObjectProp->PropertyClass, ObjectProp->GetObjectPropertyValue(ValuePtr), Map, false,
                                                  nullptr);
        if (Ar.IsLoading() && !Ar.IsError()) ObjectProp->SetObjectPropertyValue(ValuePtr, Value);
    }
    else if (const FInterfaceProperty* InterfaceProp = CastField<FInterfaceProperty>(Property))
    {
        FScriptInterface& Interface = *static_cast<FScriptInterface*>(ValuePtr);
        // No required class is passed, because an interface is implemented rather than derived
        // from. The test for it follows below, on the reading side.
        UObject* Value = SerializeObjectReference(Ar, nullptr, Interface.GetObject(), Map, false, nullptr);
        if (Ar.IsLoading() && !Ar.IsError())
        {
            if (Value && InterfaceProp->InterfaceClass && !Value->GetClass()->ImplementsInterface(InterfaceProp->InterfaceClass)) Value = nullptr;
            Interface.SetObject(Value);
            // The object and its interface address must change together: the address points into
            // that object, so a null object gets a null address.
            Interface.SetInterface(Value && InterfaceProp->InterfaceClass ? Value->GetInterfaceAddress(InterfaceProp->InterfaceClass) : nullptr);
        }
    }
    else
    {
        // Delegates and other kinds do not replicate: they take no bits either way.
    }
    return !Ar.IsError();
}

bool NetSerializeProperty(FBitArchive& Ar, const FProperty* Property, void* ValuePtr, UPackageMap* Map)
{
    if (!Property || !ValuePtr)
    {
        Ar.SetError();
        return false;
    }
    for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
    {
        // ValuePtr is the first element of a fixed-size array property, and elements lie
        // ElementSize bytes apart. With an ElementSize of 4, index 2 is at byte 8. Each element
        // starts again at depth 0.
        if (!NetSerializeItem(Ar, Property, static_cast<uint8*>(ValuePtr) + static_cast<SIZE_T>(Index) * Property->ElementSize, Map, 0)) return false;
    }
    return !Ar.IsError();
}

// Sends the parameters that carry input, in the order of the function's fields, straight after
// each other. Writer and reader apply the same filter, so no count or marker is needed.
bool NetSerializeFunctionParms(FBitArchive& Ar, const UFunction* Function, void* Parms, UPackageMap* Map)
{
    if (!Function)
    {
        Ar.SetError();
        return false;
    }
    for (TFieldIterator<FProperty> It(Function); It; ++It)
    {
        const FProperty* Property = *It;
        if (!Property->HasAnyPropertyFlags(CPF_Parm) || Property->HasAnyPropertyFlags(CPF_ReturnParm)) continue;
        // A pure output is filled in by the callee and has nothing to send. A parameter passed by
        // reference has the out flag too, but it also brings a value in, so it stays.
        if (Property->HasAnyPropertyFlags(CPF_OutParm) && !Property->HasAnyPropertyFlags(CPF_ReferenceParm)) continue;
        // Tested inside the loop, so a function without parameters to send accepts null Parms and
        // succeeds without using any bits.
        if (!Parms)
        {
            Ar.SetError();
            return false;
        }
        if (!UE::Net::NetSerializeProperty(Ar, Property, Property->ContainerPtrToValuePtr<void>(Parms), Map)) return false;
    }
    return !Ar.IsError();
}
}
