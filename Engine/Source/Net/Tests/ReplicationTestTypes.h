#pragma once

// Reflected types and a small package map shared by the replication tests.

#include "CoreMinimal.h"
#include "Net/DataReplication.h"
#include "Net/PackageMap.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "StructUtils/InstancedStruct.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <climits>
#include <map>

enum class ERepTestMode : uint8
{
    Idle,
    Walk,
    Run = 7,
};
DECLARE_ENUM(ERepTestMode)

struct FRepTestInner
{
    DECLARE_STRUCT(FRepTestInner)

    int32 Number = 0;
    FString Label;
    TArray<int32> Values;

    bool operator==(const FRepTestInner& Other) const
    {
        return Number == Other.Number && Label.Equals(Other.Label, ESearchCase::CaseSensitive) && Values == Other.Values;
    }
};

struct FRepTestOuter
{
    DECLARE_STRUCT(FRepTestOuter)

    FRepTestInner Inner;
    float Scale = 1.f;
    // Not replicated: keeps its local value on the receiver.
    int32 LocalOnly = 0;
};

// Travels in its own compact form: the value as a packed integer.
struct FRepTestPacked
{
    DECLARE_STRUCT(FRepTestPacked)

    uint32 Value = 0;

    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
    {
        Ar.SerializeIntPacked(Value);
        bOutSuccess = Value != 0xDEADu; // a value the type refuses to read
        return true;
    }
};

struct FRepTestList;

struct FRepTestItem : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FRepTestItem)

    int32 Value = 0;
    FString Label;
    TObjectPtr<UObject> Ref;
    // Not replicated.
    int32 LocalOnly = -1;

    void PreReplicatedRemove(const FRepTestList& List);
    void PostReplicatedAdd(const FRepTestList& List);
    void PostReplicatedChange(const FRepTestList& List);
};

struct FRepTestList : public FFastArraySerializer
{
    DECLARE_STRUCT(FRepTestList)

    TArray<FRepTestItem> Items;

    // Items whose Value is above this are held back by the write filter.
    int32 WriteLimit = INT_MAX;
    // What the callbacks saw, in order.
    mutable TArray<FString> Log;

    FRepTestItem& AddItem(int32 Value, const FString& Label = FString())
    {
        FRepTestItem& Item = Items.AddDefaulted_GetRef();
        Item.Value = Value;
        Item.Label = Label;
        MarkItemDirty(Item);
        return Item;
    }
    TArray<int32> Values() const
    {
        TArray<int32> Out;
        for (const FRepTestItem& Item : Items) Out.Add(Item.Value);
        return Out;
    }

    void PreReplicatedRemove(const TArrayView<int32>& RemovedIndices, int32 FinalSize);
    void PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize);
    void PostReplicatedChange(const TArrayView<int32>& ChangedIndices, int32 FinalSize);
    void PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters);

    template <typename Type>
    bool ShouldWriteFastArrayItem(const Type& Item, const bool bIsWritingOnClient) const
    {
        return Item.Value <= WriteLimit;
    }

    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FRepTestItem, FRepTestList>(Items, Parms, *this);
    }
};

// One replicated property of every kind.
class URepTestKinds : public UObject
{
    DECLARE_CLASS(URepTestKinds, UObject)

public:
    bool bFlag = false;
    uint8 FlagBits = 0; // bit 0x04 is the bit property "bPacked"
    int8 I8 = 0;
    int16 I16 = 0;
    int32 I32 = 0;
    int64 I64 = 0;
    uint8 U8 = 0;
    uint16 U16 = 0;
    uint32 U32 = 0;
    uint64 U64 = 0;
    float F32 = 0.f;
    double F64 = 0.0;
    ERepTestMode Mode = ERepTestMode::Idle;
    TEnumAsByte<ERepTestMode> ModeByte;
    FString Str;
    FName Name;
    FText Text;
    FRepTestOuter Outer;
    FRepTestPacked Packed;
    TArray<FRepTestInner> InnerArray;
    TArray<bool> BoolArray;
    TSet<int32> IntSet;
    TMap<FString, int32> StringMap;
    TOptional<int32> MaybeInt;
    TOptional<FString> MaybeString;
    FInstancedStruct Instanced;
    TObjectPtr<UObject> Ref;
    TWeakObjectPtr<UObject> WeakRef;
    TSoftObjectPtr<UObject> SoftRef;
    TSubclassOf<UObject> ClassRef;
    int32 NotReplicated = 0;
};

// Replication callbacks of each shape.
class URepTestNotifies : public UObject
{
    DECLARE_CLASS(URepTestNotifies, UObject)

public:
    int32 Health = 100;
    int32 Armor = 0;
    int32 Pulse = 0;
    TObjectPtr<UObject> Target;
    FRepTestList List;

    int32 HealthCalls = 0;
    TArray<int32> ArmorOldValues;
    int32 PulseCalls = 0;
    int32 TargetCalls = 0;
    int32 ListCalls = 0;
    int32 HealthSawArmor = -1;
    // The order in which callbacks ran.
    TArray<FString> Calls;

    void OnRep_Health();
    void OnRep_Armor(int32 OldArmor);
    void OnRep_Pulse();
    void OnRep_Target();
    void OnRep_List();
};

// One int32 per replication condition, each a distinct bit of a mask when set.
class URepTestConditions : public UObject
{
    DECLARE_CLASS(URepTestConditions, UObject)

public:
    int32 AlwaysValue = 0;
    int32 InitialOnlyValue = 0;
    int32 OwnerOnlyValue = 0;
    int32 SkipOwnerValue = 0;
    int32 SimulatedOnlyValue = 0;
    int32 AutonomousOnlyValue = 0;
    int32 InitialOrOwnerValue = 0;
    int32 CustomValue = 0;
    int32 NeverValue = 0;
    int32 DynamicValue = 0;

    // What PreReplication switches the custom property to.
    bool bShowCustom = true;
    void PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker);
    // Fixes the condition of DynamicValue for every connection, as BeginPlay code would.
    void SetDynamicCondition(ELifetimeCondition Condition);
};

class URepTestBase : public UObject
{
    DECLARE_CLASS(URepTestBase, UObject)

public:
    int32 BaseA = 0;
    int32 Local = 0;
    int32 BaseB = 0;
};

class URepTestDerived : public URepTestBase
{
    DECLARE_CLASS(URepTestDerived, URepTestBase)

public:
    int32 DerivedA = 0;
    int32 Counter = 0;
    TArray<int32> Numbers;
    FString Note;
};

class URepTestListHolder : public UObject
{
    DECLARE_CLASS(URepTestListHolder, UObject)

public:
    FRepTestList List;
    int32 Counter = 0;
};

// A remote call's parameters of several kinds.
class URepTestRemoteCalls : public UObject
{
    DECLARE_CLASS(URepTestRemoteCalls, UObject)

public:
    void ServerDoThing(int32 Count, const FString& What, const FRepTestInner& Inner, UObject* Target, bool bFlag);
    int32 ComputeWithOut(int32 In, int32& InOut);
};

// Maps objects to GUIDs the way a net driver would: the sender assigns, the receiver resolves what it
// has been told about.
class URepTestPackageMap : public UPackageMap
{
    DECLARE_CLASS(URepTestPackageMap, UPackageMap)

public:
    void Register(UObject* Object, uint32 Guid)
    {
        ObjectToGuid[Object] = Guid;
        GuidToObject[Guid] = Object;
    }
    void Forget(uint32 Guid)
    {
        auto Found = GuidToObject.find(Guid);
        if (Found == GuidToObject.end()) return;
        ObjectToGuid.erase(Found->second);
        GuidToObject.erase(Found);
    }

    bool SerializeObject(FBitArchive& Ar, UClass* InClass, UObject*& Obj, FNetworkGUID* OutNetGUID = nullptr) override;

    int32 NameCalls = 0;
    bool SerializeName(FBitArchive& Ar, FName& Name) override
    {
        ++NameCalls;
        return UPackageMap::SerializeName(Ar, Name);
    }

private:
    std::map<UObject*, uint32> ObjectToGuid;
    std::map<uint32, UObject*> GuidToObject;
};

namespace RepTest
{
// A sender object and a receiver object of one class with their replicators and maps, and the last
// update that went between them.
template <typename T>
struct TRepPair
{
    T* Server = nullptr;
    T* Client = nullptr;
    URepTestPackageMap* ServerMap = nullptr;
    URepTestPackageMap* ClientMap = nullptr;
    FObjectReplicator Sender;
    FObjectReplicator Receiver;
    FRepChangedPropertyTracker Tracker;
    TArray<uint8> LastBytes;
    int64 LastBits = 0;
    bool bLastHasUnmapped = false;

    TRepPair()
    {
        Server = NewObject<T>(GetTransientPackage());
        Client = NewObject<T>(GetTransientPackage());
        ServerMap = NewObject<URepTestPackageMap>(GetTransientPackage());
        ClientMap = NewObject<URepTestPackageMap>(GetTransientPackage());
        Sender.InitWithObject(Server, true);
        Receiver.InitWithObject(Client, false);
    }

    static FReplicationFlags Flags(bool bOwner = false, bool bSimulated = true, bool bInitial = false)
    {
        FReplicationFlags F;
        F.bNetOwner = bOwner;
        F.bNetSimulated = bSimulated;
        F.bNetInitial = bInitial;
        return F;
    }

    // Writes the sender's update; false when nothing was written.
    bool Write(const FReplicationFlags& InFlags, bool bUseTracker = true)
    {
        FBitWriter Writer;
        const bool bWrote = Sender.ReplicateProperties(Writer, InFlags, ServerMap, bUseTracker ? &Tracker : nullptr);
        LastBytes = Writer.GetBuffer();
        LastBits = Writer.GetNumBits();
        return bWrote;
    }
    // Hands the last update to the receiver and runs its callbacks.
    bool Deliver()
    {
        FBitReader Reader(LastBytes.GetData(), LastBits);
        const bool bOk = Receiver.ReceivedBunch(Reader, ClientMap, bLastHasUnmapped);
        Receiver.CallRepNotifies();
        return bOk;
    }
    bool Send(const FReplicationFlags& InFlags = Flags())
    {
        if (!Write(InFlags)) return false;
        return Deliver();
    }
};
}
