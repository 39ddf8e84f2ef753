#pragma once

#include "AttributeSet.h"
#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameplayEffectTypes.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"

// The component through which an actor takes part in the ability system. Here: its attribute sets
// and the reading and changing of their attributes.
//
// The component knows the attribute sets it was given (AddSpawnedAttribute) and the sets that are
// sub-objects of its owner or of itself: those are gathered when it is registered and again when it
// is initialized, so the sets of an actor whose spawn is still deferred are known as well.
class UAbilitySystemComponent : public UActorComponent
{
    DECLARE_CLASS(UAbilitySystemComponent, UActorComponent)

public:
    UAbilitySystemComponent();

    void OnRegister() override;
    void InitializeComponent() override;

    // ---- Attribute sets.
    // Adds a set to the spawned attributes (once; null and garbage sets are ignored).
    void AddSpawnedAttribute(UAttributeSet* Attribute);
    const TArray<TObjectPtr<UAttributeSet>>& GetSpawnedAttributes() const { return SpawnedAttributes; }
    // The first spawned set of that class (or of a class derived from it); null when there is none.
    const UAttributeSet* GetAttributeSet(TSubclassOf<UAttributeSet> AttributeSetClass) const;
    template <typename T>
    const T* GetSet() const
    {
        return static_cast<const T*>(GetAttributeSet(T::StaticClass()));
    }
    // Whether a spawned set holds the attribute.
    bool HasAttributeSetForAttribute(const FGameplayAttribute& Attribute) const;

    // ---- Attributes.
    // The attributes of every spawned set, set by set in the order they were added.
    void GetAllAttributes(TArray<FGameplayAttribute>& OutAttributes) const;
    // The attribute's base value; 0 when no spawned set holds it.
    float GetNumericAttributeBase(const FGameplayAttribute& Attribute) const;
    // The attribute's current value; 0 when no spawned set holds it.
    float GetNumericAttribute(const FGameplayAttribute& Attribute) const;
    // Sets the base value. With no modifier on the attribute, the current value follows it. Logs a
    // warning and changes nothing when no spawned set holds the attribute.
    void SetNumericAttributeBase(const FGameplayAttribute& Attribute, float NewBaseValue);
    // Changes the attribute's base value by one modifier operation. Only the authority changes
    // attributes this way; elsewhere, and for an attribute no spawned set holds, nothing happens.
    void ApplyModToAttribute(const FGameplayAttribute& Attribute, TEnumAsByte<EGameplayModOp::Type> ModifierOp, float ModifierMagnitude);

    // Whether the owning actor has authority. A component without an owner has none.
    bool IsOwnerActorAuthoritative() const;

protected:
    // The first spawned set that is of AttributeClass; null when there is none.
    UAttributeSet* GetAttributeSubobject(const UClass* AttributeClass) const;

    // The sets this component works with. Entries of sets that were collected read null.
    TArray<TObjectPtr<UAttributeSet>> SpawnedAttributes;

private:
    // Adds the sets that are direct sub-objects of the owner and of this component.
    void GatherAttributeSubobjects();
};
