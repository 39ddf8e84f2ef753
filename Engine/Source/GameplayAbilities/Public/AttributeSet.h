#pragma once

#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class FProperty;
class UAttributeSet;
class UAbilitySystemComponent;
struct FAggregator;

// The value of one attribute: the base value, which permanent changes move, and the current value,
// the base with the temporary modifiers applied.
struct FGameplayAttributeData
{
    DECLARE_STRUCT(FGameplayAttributeData)

    FGameplayAttributeData() = default;
    FGameplayAttributeData(float DefaultValue) : BaseValue(DefaultValue), CurrentValue(DefaultValue) {}

    float GetCurrentValue() const { return CurrentValue; }
    void SetCurrentValue(float NewValue) { CurrentValue = NewValue; }
    float GetBaseValue() const { return BaseValue; }
    void SetBaseValue(float NewValue) { BaseValue = NewValue; }

protected:
    float BaseValue = 0.0f;
    float CurrentValue = 0.0f;
};

// Names one attribute: a property of an attribute set class that holds a FGameplayAttributeData or a
// number (sets list their float properties as attributes). Two attributes are equal when they name
// the same property.
struct FGameplayAttribute
{
    DECLARE_STRUCT(FGameplayAttribute)

    FGameplayAttribute() = default;
    // The attribute of a FGameplayAttributeData or numeric property; an invalid attribute for any
    // other property (or null).
    FGameplayAttribute(FProperty* NewProperty);

    bool IsValid() const { return Attribute != nullptr; }
    FProperty* GetUProperty() const { return Attribute; }
    // The attribute set class that declares the property; null for an invalid attribute.
    UClass* GetAttributeSetClass() const;

    // Whether the property holds a FGameplayAttributeData (or a struct derived from it).
    static bool IsGameplayAttributeDataProperty(const FProperty* Property);

    // The current value in Src: the data's current value, or the number itself. 0 for an invalid
    // attribute and for a Src that is not a set of the declaring class.
    float GetNumericValue(const UAttributeSet* Src) const;
    // Sets the current value in Dest (the data's current value, or the number itself). Dest must be
    // a set of the declaring class.
    void SetNumericValueChecked(float NewValue, UAttributeSet* Dest) const;
    // The data the attribute names in Src; null for a number attribute and for a Src that is not a
    // set of the declaring class.
    FGameplayAttributeData* GetGameplayAttributeData(UAttributeSet* Src) const;
    const FGameplayAttributeData* GetGameplayAttributeData(const UAttributeSet* Src) const;

    // The attribute's own name when it has one, else its property's name, else "none".
    FString GetName() const;

    friend bool operator==(const FGameplayAttribute& A, const FGameplayAttribute& B) { return A.Attribute == B.Attribute; }
    friend bool operator!=(const FGameplayAttribute& A, const FGameplayAttribute& B) { return !(A == B); }
    friend uint32 GetTypeHash(const FGameplayAttribute& InAttribute) { return ::GetTypeHash(InAttribute.Attribute); }

    // The attribute's name as it was given; the property's name for an attribute made from a property.
    FString AttributeName;

private:
    // Whether Set is an object of the class that declares the property, so that the property's
    // offset addresses Set's own value.
    bool IsPropertyOf(const UAttributeSet* Set) const;

    FProperty* Attribute = nullptr;
};

// The base of attribute sets: objects whose FGameplayAttributeData (and float) properties are the
// attributes an ability system component works on. A set is a sub-object of the component's owner
// (or of the component) and is known to the component through its spawned attributes.
class UAttributeSet : public UObject
{
    DECLARE_CLASS(UAttributeSet, UObject)

public:
    UAttributeSet() = default;

    // Sets replicate as sub-objects of their owner.
    bool IsSupportedForNetworking() const override { return true; }
    // Called when the owning component makes the aggregator of one of this set's attributes; a set
    // may install its evaluation rule there.
    virtual void OnAttributeAggregatorCreated(const FGameplayAttribute& Attribute, FAggregator* NewAggregator) const {}
    // The component whose owner (or which) holds this set; null when there is none.
    UAbilitySystemComponent* GetOwningAbilitySystemComponent() const;

    // The attributes a set class declares, its own properties first, then its parents': every
    // FGameplayAttributeData property and every float property.
    static void GetAttributesFromSetClass(const TSubclassOf<UAttributeSet>& AttributeSetClass, TArray<FGameplayAttribute>& Attributes);
};
