#include "AbilitySystemComponent.h"

#include "AbilitySystemLog.h"
#include "GameFramework/Actor.h"
#include "Math/UnrealMathUtility.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UAbilitySystemComponent)
    .Property("SpawnedAttributes", &ThisClass::SpawnedAttributes, CPF_Transient);

namespace
{
// The value one modifier operation makes of a base value; an operation that is none leaves it.
float ExecModOnBaseValue(float BaseValue, EGameplayModOp::Type ModifierOp, float Magnitude)
{
    switch (ModifierOp)
    {
    case EGameplayModOp::Additive:
        return BaseValue + Magnitude;
    case EGameplayModOp::Multiplicitive:
        return BaseValue * Magnitude;
    case EGameplayModOp::Division:
        return FMath::IsNearlyZero(Magnitude) ? BaseValue : BaseValue / Magnitude;
    case EGameplayModOp::Override:
        return Magnitude;
    default:
        return BaseValue;
    }
}
}

UAbilitySystemComponent::UAbilitySystemComponent()
{
    bWantsInitializeComponent = true;
}

void UAbilitySystemComponent::OnRegister()
{
    Super::OnRegister();
    GatherAttributeSubobjects();
}

void UAbilitySystemComponent::InitializeComponent()
{
    Super::InitializeComponent();
    GatherAttributeSubobjects();
}

void UAbilitySystemComponent::GatherAttributeSubobjects()
{
    // Entries of sets that were collected meanwhile are dropped.
    SpawnedAttributes.RemoveAll([](const TObjectPtr<UAttributeSet>& Set) { return !IsValid(Set.Get()); });
    TArray<UObject*> Children;
    if (AActor* Owner = GetOwner())
    {
        GetObjectsWithOuter(Owner, Children, false);
    }
    GetObjectsWithOuter(this, Children, false);
    for (UObject* Child : Children)
    {
        if (UAttributeSet* Set = Cast<UAttributeSet>(Child))
        {
            AddSpawnedAttribute(Set);
        }
    }
}

void UAbilitySystemComponent::AddSpawnedAttribute(UAttributeSet* Attribute)
{
    if (!IsValid(Attribute) || SpawnedAttributes.Contains(Attribute))
    {
        return;
    }
    SpawnedAttributes.Add(Attribute);
}

UAttributeSet* UAbilitySystemComponent::GetAttributeSubobject(const UClass* AttributeClass) const
{
    if (!AttributeClass)
    {
        return nullptr;
    }
    for (const TObjectPtr<UAttributeSet>& Set : SpawnedAttributes)
    {
        if (IsValid(Set.Get()) && Set->IsA(AttributeClass))
        {
            return Set.Get();
        }
    }
    return nullptr;
}

const UAttributeSet* UAbilitySystemComponent::GetAttributeSet(TSubclassOf<UAttributeSet> AttributeSetClass) const
{
    return GetAttributeSubobject(AttributeSetClass.Get());
}

bool UAbilitySystemComponent::HasAttributeSetForAttribute(const FGameplayAttribute& Attribute) const
{
    return Attribute.IsValid() && GetAttributeSubobject(Attribute.GetAttributeSetClass()) != nullptr;
}

void UAbilitySystemComponent::GetAllAttributes(TArray<FGameplayAttribute>& OutAttributes) const
{
    for (const TObjectPtr<UAttributeSet>& Set : SpawnedAttributes)
    {
        if (IsValid(Set.Get()))
        {
            UAttributeSet::GetAttributesFromSetClass(Set->GetClass(), OutAttributes);
        }
    }
}

float UAbilitySystemComponent::GetNumericAttributeBase(const FGameplayAttribute& Attribute) const
{
    const UAttributeSet* Set = Attribute.IsValid() ? GetAttributeSubobject(Attribute.GetAttributeSetClass()) : nullptr;
    if (!Set)
    {
        return 0.0f;
    }
    // No modifiers are kept here, so the base of a float attribute is its value.
    if (const FGameplayAttributeData* Data = Attribute.GetGameplayAttributeData(Set))
    {
        return Data->GetBaseValue();
    }
    return Attribute.GetNumericValue(Set);
}

float UAbilitySystemComponent::GetNumericAttribute(const FGameplayAttribute& Attribute) const
{
    const UAttributeSet* Set = Attribute.IsValid() ? GetAttributeSubobject(Attribute.GetAttributeSetClass()) : nullptr;
    return Set ? Attribute.GetNumericValue(Set) : 0.0f;
}

void UAbilitySystemComponent::SetNumericAttributeBase(const FGameplayAttribute& Attribute, float NewBaseValue)
{
    UAttributeSet* Set = Attribute.IsValid() ? GetAttributeSubobject(Attribute.GetAttributeSetClass()) : nullptr;
    if (!Set)
    {
        UE_LOG(LogAbilitySystemComponent, Warning,
               TEXT("UAbilitySystemComponent::SetNumericAttributeBase: No attribute set holds the attribute %s on %s."), *Attribute.GetName(),
               *GetPathName());
        return;
    }
    if (FGameplayAttributeData* Data = Attribute.GetGameplayAttributeData(Set))
    {
        Data->SetBaseValue(NewBaseValue);
    }
    // Without modifiers on the attribute its current value is its base value.
    Attribute.SetNumericValueChecked(NewBaseValue, Set);
}

void UAbilitySystemComponent::ApplyModToAttribute(const FGameplayAttribute& Attribute, TEnumAsByte<EGameplayModOp::Type> ModifierOp,
                                                  float ModifierMagnitude)
{
    // Direct modifications are not predicted: only the authority makes them.
    if (!IsOwnerActorAuthoritative() || !HasAttributeSetForAttribute(Attribute))
    {
        return;
    }
    const float NewBase = ExecModOnBaseValue(GetNumericAttributeBase(Attribute), ModifierOp.GetValue(), ModifierMagnitude);
    SetNumericAttributeBase(Attribute, NewBase);
}

bool UAbilitySystemComponent::IsOwnerActorAuthoritative() const
{
    const AActor* Owner = GetOwner();
    return Owner && Owner->HasAuthority();
}
