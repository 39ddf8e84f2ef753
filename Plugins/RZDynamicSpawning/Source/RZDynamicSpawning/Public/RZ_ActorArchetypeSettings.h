#pragma once

#include "Budget/RZ_CellBudget.h"
#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

class URZ_ActorSpawnHandler;
class URZ_ActorTypeSettings;
class URZ_BudgetScaler;
class URZ_SpawnCondition;
struct FRZ_BudgetScaleContext;

// One archetype of an actor type: who spawns it, where it may stand and how its budget scales. An
// archetype is a subclass (normally a script class); the spawn system reads its class default object.
class URZ_ActorArchetypeSettings : public UObject
{
    DECLARE_CLASS(URZ_ActorArchetypeSettings, UObject)

public:
    URZ_ActorArchetypeSettings() = default;

    // The Tag of the archetype's actor type (none without a type).
    FGameplayTag GetActorTypeTag() const;
    // Whether ArchetypeClass is an archetype whose default object's type Tag equals Tag exactly.
    static bool IsOfActorType(TSubclassOf<URZ_ActorArchetypeSettings> ArchetypeClass, const FGameplayTag& Tag);
    // The product of the budget scalers (1 without any).
    float GetBudgetScale(const FRZ_BudgetScaleContext& Context) const;

    TObjectPtr<URZ_ActorTypeSettings> ActorTypeSettings;
    TSubclassOf<URZ_ActorSpawnHandler> SpawnHandler;
    // All must pass for a candidate location; their class default objects are evaluated.
    TArray<TSubclassOf<URZ_SpawnCondition>> SpawnConditions;
    bool CanRespawn = true;
    // Seconds a torn-down record keeps its budget slot.
    int32 RespawnTime = 180;
    // Owned by the archetype.
    TArray<TObjectPtr<URZ_BudgetScaler>> BudgetScalers;
};

// One populator of a population-settings asset: an archetype and the handle its budgets go under.
struct FRZ_PopulatorArchetypeEntry
{
    DECLARE_STRUCT(FRZ_PopulatorArchetypeEntry)

    // A new entry gets a new handle; the stored one identifies the entry in budgets and saved records.
    FRZ_PopulatorArchetypeEntry() : ArchetypeHandle(FRZ_ArchetypeHandle::MakeNew()) {}

    TSubclassOf<URZ_ActorArchetypeSettings> ArchetypeSettings;
    FRZ_ArchetypeHandle ArchetypeHandle;
};

// The base of the game's population settings.
class URZ_ActorPopulationSettings : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_ActorPopulationSettings, UPrimaryDataAsset)

public:
    URZ_ActorPopulationSettings() = default;
};
