#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"
#include "UObject/UnrealType.h"
#include "Net/NetworkGuid.h"
#include "Net/PackageMap.h"
#include "Serialization/BitArchive.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"

// Network serialization of reflected values. One function writes (a saving archive) and reads (a
// loading archive) a value of any property kind. Reading never trusts the wire: counts are bounded,
// a read past the data sets the archive's error state, and nothing is allocated for data that is
// not there.

// The most elements an array, set or map may carry on the wire.
inline constexpr int32 MaxNetContainerElements = 65535;
// How deep structs and containers may nest on the wire (a deeper value is refused, not recursed into).
inline constexpr int32 MaxNetSerializeDepth = 32;

// The state a delta serializer last sent to one connection, kept by the replication layer and
// handed back on the next send as the base to compare with.
class INetDeltaBaseState
{
public:
    virtual ~INetDeltaBaseState() = default;
    // Whether two states describe the same content (an unchanged value produces an equal state).
    virtual bool IsStateEqual(INetDeltaBaseState* Other) = 0;
    // Whether the send that made this state left something out for a later one (too many changes
    // for one send).
    virtual bool HasHeldBackChanges() const { return false; }
};

// The parameters of a struct's NetDeltaSerialize. Exactly one of Writer and Reader is set for a send
// or a receive; both are null when bUpdateUnmappedObjects asks to retry unresolved references.
struct FNetDeltaSerializeInfo
{
    // Sending: where to write, the state of the last send to this connection (null: none), and
    // where to put the state after this send.
    FBitWriter* Writer = nullptr;
    INetDeltaBaseState* OldState = nullptr;
    TSharedPtr<INetDeltaBaseState>* NewState = nullptr;
    // Receiving.
    FBitReader* Reader = nullptr;
    UPackageMap* Map = nullptr;
    // The object that holds the value (may be null in isolated use).
    UObject* Object = nullptr;
    // The struct and the value, for generic delta serializers.
    const UScriptStruct* Struct = nullptr;
    void* Data = nullptr;

    bool bIsWritingOnClient = false;
    // The base is being made from the class defaults, not for a real send.
    bool bIsInitializingBaseFromDefault = false;
    // Retry references that were unresolved when read.
    bool bUpdateUnmappedObjects = false;
    // Out: a retry resolved at least one reference.
    bool bOutSomeObjectsWereMapped = false;
    // Out: unresolved references remain after this receive or retry.
    bool bOutHasMoreUnmapped = false;
};

namespace UE::Net
{
// Writes or reads the whole value of Property (every element of a fixed array) at ValuePtr.
// Returns false when the archive is in error afterwards.
bool NetSerializeProperty(FBitArchive& Ar, const FProperty* Property, void* ValuePtr, UPackageMap* Map);
// One element of Property.
bool NetSerializeItem(FBitArchive& Ar, const FProperty* Property, void* ValuePtr, UPackageMap* Map, int32 Depth = 0);
// A value of Struct: its own NetSerialize when it has one, else its replicable members in order
// (members marked CPF_RepSkip stay out).
bool NetSerializeStruct(FBitArchive& Ar, const UScriptStruct* Struct, void* Data, UPackageMap* Map, int32 Depth = 0);
// The input parameters of Function in order (the return value and pure out parameters stay out).
bool NetSerializeFunctionParms(FBitArchive& Ar, const UFunction* Function, void* Parms, UPackageMap* Map);

// Copies NumBits bits of Reader's data, starting at bit StartBit, into Out (whole bytes, zero padded).
// False when the range lies outside the data.
bool CopyBits(const FBitReader& Reader, int64 StartBit, int64 NumBits, TArray<uint8>& Out);
}

// The engine's spellings.
inline bool NetSerializeProperty(FBitArchive& Ar, const FProperty* Property, void* ValuePtr, UPackageMap* Map)
{
    return UE::Net::NetSerializeProperty(Ar, Property, ValuePtr, Map);
}
inline bool NetSerializeFunctionParms(FBitArchive& Ar, const UFunction* Function, void* Parms, UPackageMap* Map)
{
    return UE::Net::NetSerializeFunctionParms(Ar, Function, Parms, Map);
}
