/*
 * Registers with reflection the enum, structs and classes that the replication tests send, and
 * defines their callbacks and the package map's object lookup. The registration chains decide what
 * replicates, under which condition and with which notify, and their order gives each replicated
 * property its index. When an update is applied, the callbacks leave traces in counters and string
 * logs, which the tests read afterwards. Object references travel as packed GUIDs that the package
 * map writes on the sending side and looks up on the receiving side, where an unknown GUID counts
 * as not yet resolved.
 */
#include "ReplicationTestTypes.h"

#include "UObject/ReflectionBuilder.h"

// The values are not contiguous: Run is 7 in the header, so 2 to 6 have no name.
IMPLEMENT_ENUM(ERepTestMode).Value("Idle", ERepTestMode::Idle).Value("Walk", ERepTestMode::Walk).Value("Run", ERepTestMode::Run);

IMPLEMENT_STRUCT(FRepTestInner)
    .Property("Number", &FRepTestInner::Number)
    .Property("Label", &FRepTestInner::Label)
    .Property("Values", &FRepTestInner::Values);

// The skip flag keeps LocalOnly known to reflection but out of updates, so Inner and Scale are
// what a receiver gets.
IMPLEMENT_STRUCT(FRepTestOuter)
    .Property("Inner", &FRepTestOuter::Inner)
    .Property("Scale", &FRepTestOuter::Scale)
    .Property("LocalOnly", &FRepTestOuter::LocalOnly, CPF_RepSkip);

IMPLEMENT_STRUCT(FRepTestPacked).Property("Value", &FRepTestPacked::Value);

IMPLEMENT_STRUCT(FRepTestItem)
    .Super<FFastArraySerializerItem>()
    .Property("Value", &FRepTestItem::Value)
    .Property("Label", &FRepTestItem::Label)
    .Property("Ref", &FRepTestItem::Ref)
    .Property("LocalOnly", &FRepTestItem::LocalOnly, CPF_RepSkip);

// WriteLimit and Log are not registered: they steer and observe one list instance and are no part
// of its replicated state.
IMPLEMENT_STRUCT(FRepTestList).Super<FFastArraySerializer>().Property("Items", &FRepTestList::Items);

namespace
{
// Formats indices for the list log: 0, 2 and 5 give "0,2,5", and an empty view gives an empty
// string.
FString JoinIndices(const TArrayView<int32>& Indices)
{
    FString Out;
    for (int32 I = 0; I < Indices.Num(); ++I)
    {
        if (I > 0) Out += TEXT(",");
        Out += FString::Printf(TEXT("%d"), Indices[I]);
    }
    return Out;
}
}

// The item callbacks get a const list and can still append because Log is mutable. An item with
// Value 7 adds "ItemRemove 7".
void FRepTestItem::PreReplicatedRemove(const FRepTestList& List)
{
    List.Log.Add(FString::Printf(TEXT("ItemRemove %d"), Value));
}
void FRepTestItem::PostReplicatedAdd(const FRepTestList& List)
{
    List.Log.Add(FString::Printf(TEXT("ItemAdd %d"), Value));
}
void FRepTestItem::PostReplicatedChange(const FRepTestList& List)
{
    List.Log.Add(FString::Printf(TEXT("ItemChange %d"), Value));
}

// The list callbacks write to the same Log as the item callbacks, so one array shows how both
// kinds interleave. Indices 0 and 2 with a final size of 3 read "Remove [0,2] 3".
void FRepTestList::PreReplicatedRemove(const TArrayView<int32>& RemovedIndices, int32 FinalSize)
{
    Log.Add(FString::Printf(TEXT("Remove [%s] %d"), *JoinIndices(RemovedIndices), FinalSize));
}
void FRepTestList::PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize)
{
    Log.Add(FString::Printf(TEXT("Add [%s] %d"), *JoinIndices(AddedIndices), FinalSize));
}
void FRepTestList::PostReplicatedChange(const TArrayView<int32>& ChangedIndices, int32 FinalSize)
{
    Log.Add(FString::Printf(TEXT("Change [%s] %d"), *JoinIndices(ChangedIndices), FinalSize));
}
// Records the end of a receive, and whether references in the list still wait for their objects.
void FRepTestList::PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters)
{
    Log.Add(Parameters.bHasMoreUnmappedReferences ? TEXT("Receive unmapped") : TEXT("Receive"));
}

// A property without Replicated(), like the last one, is reflected but gets no place in the
// replication layout. For bPacked the mask selects bit 0x04 of FlagBits; the other bits of that
// byte are not registered.
IMPLEMENT_CLASS(URepTestKinds)
    .Property("bFlag", &ThisClass::bFlag).Replicated()
    .BitProperty("bPacked", &ThisClass::FlagBits, 0x04).Replicated()
    .Property("I8", &ThisClass::I8).Replicated()
    .Property("I16", &ThisClass::I16).Replicated()
    .Property("I32", &ThisClass::I32).Replicated()
    .Property("I64", &ThisClass::I64).Replicated()
    .Property("U8", &ThisClass::U8).Replicated()
    .Property("U16", &ThisClass::U16).Replicated()
    .Property("U32", &ThisClass::U32).Replicated()
    .Property("U64", &ThisClass::U64).Replicated()
    .Property("F32", &ThisClass::F32).Replicated()
    .Property("F64", &ThisClass::F64).Replicated()
    .Property("Mode", &ThisClass::Mode).Replicated()
    .Property("ModeByte", &ThisClass::ModeByte).Replicated()
    .Property("Str", &ThisClass::Str).Replicated()
    .Property("Name", &ThisClass::Name).Replicated()
    .Property("Text", &ThisClass::Text).Replicated()
    .Property("Outer", &ThisClass::Outer).Replicated()
    .Property("Packed", &ThisClass::Packed).Replicated()
    .Property("InnerArray", &ThisClass::InnerArray).Replicated()
    .Property("BoolArray", &ThisClass::BoolArray).Replicated()
    .Property("IntSet", &ThisClass::IntSet).Replicated()
    .Property("StringMap", &ThisClass::StringMap).Replicated()
    .Property("MaybeInt", &ThisClass::MaybeInt).Replicated()
    .Property("MaybeString", &ThisClass::MaybeString).Replicated()
    .Property("Instanced", &ThisClass::Instanced).Replicated()
    .Property("Ref", &ThisClass::Ref).Replicated()
    .Property("WeakRef", &ThisClass::WeakRef).Replicated()
    .Property("SoftRef", &ThisClass::SoftRef).Replicated()
    .Property("ClassRef", &ThisClass::ClassRef).Replicated()
    .Property("NotReplicated", &ThisClass::NotReplicated);

// Copies Armor as it stands when the callback runs. Health is registered before Armor, so seeing
// the new Armor here proves that the callbacks wait until the whole update is applied.
void URepTestNotifies::OnRep_Health()
{
    ++HealthCalls;
    HealthSawArmor = Armor;
    Calls.Add(TEXT("Health"));
}
// Keeps one old value per call, so the array's length also tells how often the callback ran.
void URepTestNotifies::OnRep_Armor(int32 OldArmor)
{
    ArmorOldValues.Add(OldArmor);
    Calls.Add(TEXT("Armor"));
}
void URepTestNotifies::OnRep_Pulse()
{
    ++PulseCalls;
    Calls.Add(TEXT("Pulse"));
}
void URepTestNotifies::OnRep_Target()
{
    ++TargetCalls;
    Calls.Add(TEXT("Target"));
}
void URepTestNotifies::OnRep_List()
{
    ++ListCalls;
    Calls.Add(TEXT("List"));
}

// The handlers differ in shape: OnRep_Armor has a parameter and receives the previous value, the
// others have none. RepNotifyAlways makes Pulse report even a received value equal to the one
// already held.
IMPLEMENT_CLASS(URepTestNotifies)
    .Property("Health", &ThisClass::Health).Replicated(COND_None, &ThisClass::OnRep_Health)
    .Property("Armor", &ThisClass::Armor).Replicated(COND_None, &ThisClass::OnRep_Armor)
    .Property("Pulse", &ThisClass::Pulse).Replicated(COND_None, &ThisClass::OnRep_Pulse).RepNotifyAlways()
    .Property("Target", &ThisClass::Target).Replicated(COND_None, &ThisClass::OnRep_Target)
    .Property("List", &ThisClass::List).Replicated(COND_None, &ThisClass::OnRep_List);

// The tests compare the names that arrived with lists in this order, so moving a line here means
// reordering those lists.
IMPLEMENT_CLASS(URepTestConditions)
    .Property("AlwaysValue", &ThisClass::AlwaysValue).Replicated(COND_None)
    .Property("InitialOnlyValue", &ThisClass::InitialOnlyValue).Replicated(COND_InitialOnly)
    .Property("OwnerOnlyValue", &ThisClass::OwnerOnlyValue).Replicated(COND_OwnerOnly)
    .Property("SkipOwnerValue", &ThisClass::SkipOwnerValue).Replicated(COND_SkipOwner)
    .Property("SimulatedOnlyValue", &ThisClass::SimulatedOnlyValue).Replicated(COND_SimulatedOnly)
    .Property("AutonomousOnlyValue", &ThisClass::AutonomousOnlyValue).Replicated(COND_AutonomousOnly)
    .Property("InitialOrOwnerValue", &ThisClass::InitialOrOwnerValue).Replicated(COND_InitialOrOwner)
    .Property("CustomValue", &ThisClass::CustomValue).Replicated(COND_Custom)
    .Property("NeverValue", &ThisClass::NeverValue).Replicated(COND_Never)
    .Property("DynamicValue", &ThisClass::DynamicValue).Replicated(COND_Dynamic);

// Passes bShowCustom on to the tracker. Changing the flag alone has no effect on sending until
// this runs, so the tests call it by hand after each change.
void URepTestConditions::PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker)
{
    DOREPLIFETIME_ACTIVE_OVERRIDE(URepTestConditions, CustomValue, bShowCustom);
}

// Sets the condition without a tracker, so it belongs to the object and not to one tracker. A
// condition set on a tracker takes precedence over it.
void URepTestConditions::SetDynamicCondition(ELifetimeCondition Condition)
{
    DOREPDYNAMICCONDITION_SETCONDITION_FAST(URepTestConditions, DynamicValue, Condition);
}

// Local sits between two replicated properties to show that it takes no index: BaseA is 0 and
// BaseB is 1.
IMPLEMENT_CLASS(URepTestBase)
    .Property("BaseA", &ThisClass::BaseA).Replicated()
    .Property("Local", &ThisClass::Local)
    .Property("BaseB", &ThisClass::BaseB).Replicated();

// Indices continue after the parent's: DerivedA 2, Counter 3, Numbers 4, Note 5.
IMPLEMENT_CLASS(URepTestDerived)
    .Property("DerivedA", &ThisClass::DerivedA).Replicated()
    .Property("Counter", &ThisClass::Counter).Replicated()
    .Property("Numbers", &ThisClass::Numbers).Replicated()
    .Property("Note", &ThisClass::Note).Replicated();

IMPLEMENT_CLASS(URepTestListHolder)
    .Property("List", &ThisClass::List).Replicated()
    .Property("Counter", &ThisClass::Counter).Replicated();

void URepTestRemoteCalls::ServerDoThing(int32 Count, const FString& What, const FRepTestInner& Inner, UObject* Target, bool bFlag) {}
int32 URepTestRemoteCalls::ComputeWithOut(int32 In, int32& InOut)
{
    return In;
}

// A member function pointer carries parameter types but no names, so the names are listed by hand
// and must follow the signature's order.
IMPLEMENT_CLASS(URepTestRemoteCalls)
    .Function("ServerDoThing", &ThisClass::ServerDoThing, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
              {"Count", "What", "Inner", "Target", "bFlag"})
    .Function("ComputeWithOut", &ThisClass::ComputeWithOut, FUNC_None, {"In", "InOut"});

IMPLEMENT_CLASS(URepTestPackageMap);

// Writes or reads one object reference as a packed GUID, where 0 stands for null. If the server
// has registered an object as 50 and the client has not, the client gets a null Obj, 50 in
// OutNetGUID and false, which is enough to resolve the reference later.
bool URepTestPackageMap::SerializeObject(FBitArchive& Ar, UClass* InClass, UObject*& Obj, FNetworkGUID* OutNetGUID)
{
    uint32 Guid = 0;
    if (Ar.IsSaving())
    {
        if (Obj)
        {
            auto Found = ObjectToGuid.find(Obj);
            Guid = Found != ObjectToGuid.end() ? Found->second : 0;
        }
        // The GUID is written even for an unregistered object, as 0, so the reader finds a number
        // here in every case. The return value then separates that failure from a real null.
        Ar.SerializeIntPacked(Guid);
        return Obj == nullptr || Guid != 0;
    }
    Ar.SerializeIntPacked(Guid);
    // Set before the lookup so that the caller learns the GUID even when no object is found for
    // it.
    if (OutNetGUID) *OutNetGUID = FNetworkGUID(Guid);
    if (Guid == 0)
    {
        Obj = nullptr;
        return true;
    }
    // Uses find because operator[] would insert a null entry for each unknown GUID, and Forget
    // would then find an object that was never registered.
    auto Found = GuidToObject.find(Guid);
    Obj = Found != GuidToObject.end() ? Found->second : nullptr;
    return Obj != nullptr;
}
