/*
 * Registers the editable settings of an actor archetype and answers questions from them: its type
 * tag, whether an archetype class belongs to a type, and the factor its scalers apply to a budget.
 * The class check reads the default object, so it needs no instance.
 */
#include "RZ_ActorArchetypeSettings.h"

#include "RZ_ActorTypeSettings.h"
#include "RZ_SpawnRules.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ActorArchetypeSettings)
    .Property("ActorTypeSettings", &ThisClass::ActorTypeSettings, CPF_Edit)
    .Property("SpawnHandler", &ThisClass::SpawnHandler, CPF_Edit)
    .Property("SpawnConditions", &ThisClass::SpawnConditions, CPF_Edit)
    .Property("CanRespawn", &ThisClass::CanRespawn, CPF_Edit)
    .Property("RespawnTime", &ThisClass::RespawnTime, CPF_Edit)
    .Property("BudgetScalers", &ThisClass::BudgetScalers, CPF_Edit | CPF_InstancedReference)
    .Function("GetActorTypeTag", &ThisClass::GetActorTypeTag, FUNC_BlueprintCallable | FUNC_BlueprintPure);

IMPLEMENT_STRUCT(FRZ_PopulatorArchetypeEntry)
    .Property("ArchetypeSettings", &FRZ_PopulatorArchetypeEntry::ArchetypeSettings, CPF_Edit)
    .Property("ArchetypeHandle", &FRZ_PopulatorArchetypeEntry::ArchetypeHandle);

IMPLEMENT_CLASS(URZ_ActorPopulationSettings).Abstract();

FGameplayTag URZ_ActorArchetypeSettings::GetActorTypeTag() const
{
    return ActorTypeSettings ? ActorTypeSettings->Tag : FGameplayTag();
}

bool URZ_ActorArchetypeSettings::IsOfActorType(TSubclassOf<URZ_ActorArchetypeSettings> ArchetypeClass, const FGameplayTag& Tag)
{
    const UClass* Class = ArchetypeClass.Get();
    if (!Class || !Class->IsChildOf(URZ_ActorArchetypeSettings::StaticClass())) return false;
    const URZ_ActorArchetypeSettings* Defaults = Class->GetDefaultObject<URZ_ActorArchetypeSettings>();
    // A class without type settings matches no tag at all, not even an empty one, whereas
    // GetActorTypeTag returns an empty tag in that case.
    return Defaults && Defaults->ActorTypeSettings && Defaults->ActorTypeSettings->Tag == Tag;
}

float URZ_ActorArchetypeSettings::GetBudgetScale(const FRZ_BudgetScaleContext& Context) const
{
    // Scalers multiply, starting from 1: factors of 0.5 and 3 give 1.5, a single 0 makes the
    // result 0, and with no scalers the scale stays 1. Null entries are skipped.
    float Scale = 1.0f;
    for (const URZ_BudgetScaler* Scaler : BudgetScalers)
    {
        if (Scaler) Scale *= Scaler->GetScale(Context);
    }
    return Scale;
}
