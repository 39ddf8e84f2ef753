/*
 * Stores an ability system component's attributes as one JSON object inside the component's
 * record, and applies them again on load. Both directions take their attributes from the same
 * filter, so a member the filter would not write is not read back either. Loading walks the
 * component's attributes, not the file's members, checks each value and applies it as an override.
 * A bad member costs only its own attribute and leaves a warning.
 */
#include "RZ_SaveLoadHandler_ASC.h"

#include "GameFramework/Actor.h"
#include "AbilitySystemComponent.h"
#include "AttributeSet.h"
#include "Dom/JsonBlockPool.h"
#include "Dom/JsonObject.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveLoadFieldNames.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

#include <cmath>
#include <limits>

IMPLEMENT_CLASS(URZ_SaveLoadHandler_ASC);

namespace
{
// The component's attributes whose property is flagged SaveGame, set by set.
TArray<FGameplayAttribute> GetSavedAttributes(const UAbilitySystemComponent& AbilitySystem)
{
    TArray<FGameplayAttribute> Attributes;
    AbilitySystem.GetAllAttributes(Attributes);
    // Attributes without a reflected property are dropped too, and that test comes first so the
    // flag check never sees a null pointer.
    Attributes.RemoveAll([](const FGameplayAttribute& Attribute) {
        const FProperty* Property = Attribute.GetUProperty();
        return !Property || !Property->HasAnyPropertyFlags(CPF_SaveGame);
    });
    return Attributes;
}
}

void URZ_SaveLoadHandler_ASC::OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnSaved(Object, Record);
    const UAbilitySystemComponent* AbilitySystem = Cast<UAbilitySystemComponent>(Object);
    if (!AbilitySystem || !Record)
    {
        return;
    }
    TSharedPtr<FJsonObject> Attributes;
    for (const FGameplayAttribute& Attribute : GetSavedAttributes(*AbilitySystem))
    {
        // Created at the first attribute, so a component with nothing to save gets no member
        // instead of an empty object.
        if (!Attributes)
        {
            Attributes = TW::Json::MakeJsonShared<FJsonObject>();
        }
        Attributes->SetNumberField(Attribute.GetName(), AbilitySystem->GetNumericAttributeBase(Attribute));
    }
    if (Attributes)
    {
        Record->SetObjectField(RZ_SaveLoadFieldNames::Attributes, Attributes);
    }
}

void URZ_SaveLoadHandler_ASC::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnLoaded(Object, Record);
    UAbilitySystemComponent* AbilitySystem = Cast<UAbilitySystemComponent>(Object);
    if (!AbilitySystem || !Record)
    {
        return;
    }
    const TSharedPtr<FJsonObject>* Attributes = nullptr;
    if (!Record->TryGetObjectField(RZ_SaveLoadFieldNames::Attributes, Attributes) || !Attributes || !*Attributes)
    {
        // The lookup above fails both for a missing member and for one of another type. Only the
        // second deserves a warning; a missing one is what OnSaved leaves when nothing qualifies.
        if (Record->HasField(RZ_SaveLoadFieldNames::Attributes))
        {
            UE_LOG(LogRZ_SaveLoad, Warning, TEXT("URZ_SaveLoadHandler_ASC::OnLoaded: Attributes of %s is not an object; no attribute is loaded."),
                   *AbilitySystem->GetPathName());
        }
        return;
    }
    for (const FGameplayAttribute& Attribute : GetSavedAttributes(*AbilitySystem))
    {
        const FString Name = Attribute.GetName();
        const TSharedPtr<FJsonValue> Value = (*Attributes)->TryGetField(Name);
        if (!Value)
        {
            // Not saved (an attribute added since, for example): it keeps its value.
            continue;
        }
        double Number = 0.0;
        // Read as the JSON values read numbers: numeric text and booleans convert.
        if (!Value->TryGetNumber(Number))
        {
            UE_LOG(LogRZ_SaveLoad, Warning, TEXT("URZ_SaveLoadHandler_ASC::OnLoaded: Attribute %s of %s is not a number; it keeps its value."),
                   *Name, *AbilitySystem->GetPathName());
            continue;
        }
        // Checked while still a double, because converting 1e300 to float is undefined behaviour.
        // NaN and infinities are caught by the first half.
        if (!std::isfinite(Number) || std::fabs(Number) > static_cast<double>(std::numeric_limits<float>::max()))
        {
            UE_LOG(LogRZ_SaveLoad, Warning,
                   TEXT("URZ_SaveLoadHandler_ASC::OnLoaded: Attribute %s of %s is beyond the range of a float; it keeps its value."), *Name,
                   *AbilitySystem->GetPathName());
            continue;
        }
        // Override replaces the base instead of adding to it, so loading the same record twice
        // gives the same value.
        AbilitySystem->ApplyModToAttribute(Attribute, EGameplayModOp::Override, static_cast<float>(Number));
    }
}
