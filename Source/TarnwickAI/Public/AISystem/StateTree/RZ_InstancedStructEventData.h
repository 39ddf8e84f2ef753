#pragma once

#include "GameplayAbilityTargetTypes.h"
#include "CoreMinimal.h"
#include "GameplayAbilityTypes.h"
#include "StructUtils/InstancedStruct.h"

// Target data that carries any structure value inside a gameplay event. It stays on the machine
// that made it: it does not travel over the network.
struct FRZ_InstancedStructEventData : public FGameplayAbilityTargetData
{
    FName GetTypeName() const override { return FName(TEXT("RZ_InstancedStructEventData")); }
    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess) override
    {
        bOutSuccess = false;
        return false;
    }

    FInstancedStruct InstancedStruct;
};

// Puts a structure value into gameplay event data and takes it out again.
class URZ_InstancedStructEventDataLibrary : public UObject
{
    DECLARE_CLASS(URZ_InstancedStructEventDataLibrary, UObject)

public:
    URZ_InstancedStructEventDataLibrary() = default;

    // Event data at its defaults whose target data is one entry holding a copy of the value.
    static FGameplayEventData CreateEventDataFromInstancedStruct(FInstancedStruct InstancedStruct);
    // The value of the first entry that is exactly this kind of target data; empty without one.
    static FInstancedStruct GetInstancedStructFromEventData(FGameplayEventData EventData);
};
