/*
 * Gives the effect a default component that reports its granted tags on application, which
 * subclasses inherit.
 */
#include "GAS/RZ_BuffGameplayEffect.h"

#include "GAS/RZ_TriggerCallbackGrantedTags.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_BuffGameplayEffect);

URZ_BuffGameplayEffect::URZ_BuffGameplayEffect()
{
    AddGEComponent(CreateDefaultSubobject<URZ_TriggerCallbackGrantedTags>(TEXT("URZ_TriggerCallbackGrantedTags")));
}
