/*
 * Carries an arbitrary instanced struct through a gameplay event by wrapping it in a target data
 * entry, and unwraps it again on the receiving side.
 */
#include "AISystem/StateTree/RZ_InstancedStructEventData.h"

#include "UObject/ReflectionBuilder.h"

#include <typeinfo>

IMPLEMENT_CLASS(URZ_InstancedStructEventDataLibrary)
    .Function("CreateEventDataFromInstancedStruct", &ThisClass::CreateEventDataFromInstancedStruct, FUNC_BlueprintCallable | FUNC_Static, {"InstancedStruct"})
    .Function("GetInstancedStructFromEventData", &ThisClass::GetInstancedStructFromEventData, FUNC_BlueprintCallable | FUNC_Static, {"EventData"});

FGameplayEventData URZ_InstancedStructEventDataLibrary::CreateEventDataFromInstancedStruct(FInstancedStruct InstancedStruct)
{
    FGameplayEventData EventData;
    TSharedPtr<FRZ_InstancedStructEventData> Entry = MakeShared<FRZ_InstancedStructEventData>();
    Entry->InstancedStruct = InstancedStruct;
    EventData.TargetData.Add(Entry);
    return EventData;
}

FInstancedStruct URZ_InstancedStructEventDataLibrary::GetInstancedStructFromEventData(FGameplayEventData EventData)
{
    // The first matching entry wins, and an event without one yields an empty struct. Null entries
    // are skipped before typeid dereferences them. The comparison is exact, which makes the
    // static_cast valid but also means that a class derived from the wrapper would not be found.
    for (const TSharedPtr<FGameplayAbilityTargetData>& Entry : EventData.TargetData.Data)
    {
        if (Entry && typeid(*Entry) == typeid(FRZ_InstancedStructEventData)) return static_cast<const FRZ_InstancedStructEventData&>(*Entry).InstancedStruct;
    }
    return FInstancedStruct();
}
