/*
 * Lets code read and write attributes by reflection. An FGameplayAttribute wraps a property, which
 * is either a plain number or an FGameplayAttributeData struct, and the accessors pick the
 * matching path after checking that the given set really has that property. UAttributeSet lists
 * the attributes of a set class and finds the component a set belongs to.
 */
#include "AttributeSet.h"

#include "AbilitySystemComponent.h"
#include "GameFramework/Actor.h"

#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

IMPLEMENT_STRUCT(FGameplayAttributeData)
    .Property("BaseValue", &ThisStruct::BaseValue, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CurrentValue", &ThisStruct::CurrentValue, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_STRUCT(FGameplayAttribute)
    .Property("AttributeName", &ThisStruct::AttributeName, CPF_Edit);

IMPLEMENT_CLASS(UAttributeSet);

// Any other property, or null, is not taken, and the attribute keeps its default state.
FGameplayAttribute::FGameplayAttribute(FProperty* NewProperty)
{
    if (CastField<FNumericProperty>(NewProperty) || IsGameplayAttributeDataProperty(NewProperty))
    {
        Attribute = NewProperty;
        AttributeName = NewProperty->GetName();
    }
}

UClass* FGameplayAttribute::GetAttributeSetClass() const
{
    return Attribute ? Attribute->GetOwnerClass() : nullptr;
}

// Structs derived from FGameplayAttributeData count as well. Null gives false because CastField
// passes null through.
bool FGameplayAttribute::IsGameplayAttributeDataProperty(const FProperty* Property)
{
    const FStructProperty* StructProperty = CastField<FStructProperty>(Property);
    return StructProperty && StructProperty->Struct && StructProperty->Struct->IsChildOf(FGameplayAttributeData::StaticStruct());
}

bool FGameplayAttribute::IsPropertyOf(const UAttributeSet* Set) const
{
    const UClass* SetClass = GetAttributeSetClass();
    return Set && SetClass && Set->IsA(SetClass);
}

// A set of the wrong class gives 0, which a caller can't tell from a real value of 0; IsPropertyOf
// makes the difference visible.
float FGameplayAttribute::GetNumericValue(const UAttributeSet* Src) const
{
    if (!IsPropertyOf(Src))
    {
        return 0.0f;
    }
    if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Attribute))
    {
        return static_cast<float>(Numeric->GetFloatingPointPropertyValue(Numeric->ContainerPtrToValuePtr<void>(Src)));
    }
    const FGameplayAttributeData* Data = GetGameplayAttributeData(Src);
    return Data ? Data->GetCurrentValue() : 0.0f;
}

void FGameplayAttribute::SetNumericValueChecked(float NewValue, UAttributeSet* Dest) const
{
    check(IsPropertyOf(Dest));
    if (const FNumericProperty* Numeric = CastField<FNumericProperty>(Attribute))
    {
        Numeric->SetFloatingPointPropertyValue(Numeric->ContainerPtrToValuePtr<void>(Dest), NewValue);
    }
    else if (FGameplayAttributeData* Data = GetGameplayAttributeData(Dest))
    {
        // Only the current value changes here; the base value of the struct stays as it was.
        Data->SetCurrentValue(NewValue);
    }
}

FGameplayAttributeData* FGameplayAttribute::GetGameplayAttributeData(UAttributeSet* Src) const
{
    // Casting const away is sound because the caller passed in a mutable set.
    return const_cast<FGameplayAttributeData*>(GetGameplayAttributeData(static_cast<const UAttributeSet*>(Src)));
}

const FGameplayAttributeData* FGameplayAttribute::GetGameplayAttributeData(const UAttributeSet* Src) const
{
    if (!IsGameplayAttributeDataProperty(Attribute) || !IsPropertyOf(Src))
    {
        return nullptr;
    }
    return Attribute->ContainerPtrToValuePtr<FGameplayAttributeData>(Src);
}

FString FGameplayAttribute::GetName() const
{
    // The stored name wins over the property's own, so an attribute that has a name but no
    // property still reports it.
    if (!AttributeName.IsEmpty())
    {
        return AttributeName;
    }
    return Attribute ? Attribute->GetName() : FString(TEXT("none"));
}

void UAttributeSet::GetAttributesFromSetClass(const TSubclassOf<UAttributeSet>& AttributeSetClass, TArray<FGameplayAttribute>& Attributes)
{
    const UClass* SetClass = AttributeSetClass.Get();
    if (!SetClass)
    {
        return;
    }
    for (TFieldIterator<FProperty> It(SetClass); It; ++It)
    {
        FProperty* Property = *It;
        // Narrower than the constructor, which accepts every numeric property: an integer property
        // can be wrapped by hand but is not listed here. Results are appended, so entries already
        // in Attributes stay.
        if (FGameplayAttribute::IsGameplayAttributeDataProperty(Property) || CastField<FFloatProperty>(Property))
        {
            Attributes.Add(FGameplayAttribute(Property));
        }
    }
}

// A set may be created inside the component itself or inside the actor that carries it, so both
// kinds of outer are tried. Any other outer gives null.
UAbilitySystemComponent* UAttributeSet::GetOwningAbilitySystemComponent() const
{
    if (UAbilitySystemComponent* Direct = Cast<UAbilitySystemComponent>(GetOuter())) return Direct;
    const AActor* Owner = Cast<AActor>(GetOuter());
    return Owner ? Cast<UAbilitySystemComponent>(Owner->FindComponentByClass(UAbilitySystemComponent::StaticClass())) : nullptr;
}
