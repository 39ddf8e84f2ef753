#include "AbilityTestTypes.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UAbilityTestVitalsSet)
    .Property("Health", &ThisClass::Health, CPF_SaveGame)
    .Property("Mana", &ThisClass::Mana, CPF_None)
    .Property("Stamina", &ThisClass::Stamina, CPF_SaveGame)
    .Property("Level", &ThisClass::Level, CPF_SaveGame)
    .Property("Label", &ThisClass::Label, CPF_None);

IMPLEMENT_CLASS(UAbilityTestArmouredSet).Property("Armour", &ThisClass::Armour, CPF_SaveGame);

IMPLEMENT_CLASS(UAbilityTestSpeedSet).Property("Speed", &ThisClass::Speed, CPF_None);

AAbilityTestActor::AAbilityTestActor()
{
    AbilitySystem = CreateDefaultSubobject<UAbilitySystemComponent>(TEXT("AbilitySystemComponent"));
    Vitals = CreateDefaultSubobject<UAbilityTestVitalsSet>(TEXT("Vitals"));
}

IMPLEMENT_CLASS(AAbilityTestActor)
    .Property("AbilitySystem", &ThisClass::AbilitySystem)
    .Property("Vitals", &ThisClass::Vitals);
