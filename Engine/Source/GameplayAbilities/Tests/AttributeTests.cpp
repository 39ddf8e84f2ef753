/*
 * Checks how an attribute is made from a reflected property, named, compared, and used to reach a
 * value inside a set object. Attribute() looks a property up by name on a class and wraps it, and
 * the tests then question the wrapper. Several expected numbers are not written by the tests but
 * come from the vitals set's own defaults, a base health of 100 and a stamina of 10. NamesOf turns
 * a list of attributes into strings, so the listing test compares names and order.
 */
#include "AbilityTestTypes.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
// The lookup result is passed on unchecked. A name the class lacks gives a null property and so an
// invalid attribute, which the first test rules out with ASSERT_TRUE before using Health.
FGameplayAttribute Attribute(UClass* SetClass, const TCHAR* PropertyName)
{
    return FGameplayAttribute(SetClass->FindPropertyByName(FName(PropertyName)));
}

TArray<FString> NamesOf(const TArray<FGameplayAttribute>& Attributes)
{
    TArray<FString> Names;
    for (const FGameplayAttribute& Each : Attributes) Names.Add(Each.GetName());
    return Names;
}
}

TEST(GameplayAttribute, OnlyDataAndNumericPropertiesMakeAttributes)
{
    const FGameplayAttribute Health = Attribute(UAbilityTestVitalsSet::StaticClass(), TEXT("Health"));
    ASSERT_TRUE(Health.IsValid());
    EXPECT_EQ(Health.GetUProperty(), UAbilityTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Health"))));
    EXPECT_EQ(Health.GetAttributeSetClass(), UAbilityTestVitalsSet::StaticClass());
    EXPECT_TRUE(FGameplayAttribute::IsGameplayAttributeDataProperty(Health.GetUProperty()));

    EXPECT_TRUE(Attribute(UAbilityTestVitalsSet::StaticClass(), TEXT("Stamina")).IsValid());
    // Stamina is a plain number without the data struct. It still makes a valid attribute, but
    // there is no separate base and current value behind it.
    EXPECT_FALSE(FGameplayAttribute::IsGameplayAttributeDataProperty(Attribute(UAbilityTestVitalsSet::StaticClass(), TEXT("Stamina")).GetUProperty()));
    EXPECT_FALSE(Attribute(UAbilityTestVitalsSet::StaticClass(), TEXT("Label")).IsValid());
    EXPECT_FALSE(FGameplayAttribute(nullptr).IsValid());
    EXPECT_FALSE(FGameplayAttribute().IsValid());

    // An inherited attribute belongs to the class that declares it.
    EXPECT_EQ(Attribute(UAbilityTestArmouredSet::StaticClass(), TEXT("Health")).GetAttributeSetClass(), UAbilityTestVitalsSet::StaticClass());
    EXPECT_EQ(Attribute(UAbilityTestArmouredSet::StaticClass(), TEXT("Armour")).GetAttributeSetClass(), UAbilityTestArmouredSet::StaticClass());
}

TEST(GameplayAttribute, TheNameIsItsOwnThenItsPropertysThenNone)
{
    FGameplayAttribute Renamed = Attribute(UAbilityTestVitalsSet::StaticClass(), TEXT("Health"));
    Renamed.AttributeName = TEXT("Vigour");
    FGameplayAttribute Unnamed = Attribute(UAbilityTestVitalsSet::StaticClass(), TEXT("Health"));
    // Only the name is cleared and the property stays, so GetName has to fall back on "Health".
    // NamedOnly below is the reverse case, a name with no property at all.
    Unnamed.AttributeName.Reset();
    FGameplayAttribute NamedOnly;
    NamedOnly.AttributeName = TEXT("Loose");

    struct FRow
    {
        const FGameplayAttribute* Attribute;
        const TCHAR* Expected;
    };
    const FGameplayAttribute FromProperty = Attribute(UAbilityTestVitalsSet::StaticClass(), TEXT("Health"));
    const FGameplayAttribute Empty;
    const FRow Rows[] = {
        {&FromProperty, TEXT("Health")}, {&Renamed, TEXT("Vigour")}, {&Unnamed, TEXT("Health")},
        {&NamedOnly, TEXT("Loose")},     {&Empty, TEXT("none")},
    };
    for (const FRow& Row : Rows)
    {
        // FString's own == ignores case, so the comparison asks for case explicitly; otherwise
        // "None" would pass for "none".
        EXPECT_TRUE(Row.Attribute->GetName().Equals(Row.Expected, ESearchCase::CaseSensitive)) << *Row.Attribute->GetName() << " / " << Row.Expected;
    }
}

TEST(GameplayAttribute, AttributesAreEqualWhenTheyNameTheSameProperty)
{
    FGameplayAttribute Health = Attribute(UAbilityTestVitalsSet::StaticClass(), TEXT("Health"));
    FGameplayAttribute Renamed = Health;
    Renamed.AttributeName = TEXT("Vigour");
    EXPECT_EQ(Health, Renamed);
    // Values that compare equal must hash alike, or a map keyed by attribute could hold the same
    // property twice. The display name therefore must not enter the hash.
    EXPECT_EQ(GetTypeHash(Health), GetTypeHash(Renamed));
    EXPECT_NE(Health, Attribute(UAbilityTestVitalsSet::StaticClass(), TEXT("Mana")));
    // Found through a subclass, the inherited property is still the same attribute.
    EXPECT_EQ(Health, Attribute(UAbilityTestArmouredSet::StaticClass(), TEXT("Health")));
    EXPECT_NE(Health, FGameplayAttribute());
}

TEST(GameplayAttribute, ValuesAreReadAndWrittenOnlyInSetsOfTheDeclaringClass)
{
    UAbilityTestVitalsSet* Vitals = NewObject<UAbilityTestVitalsSet>(GetTransientPackage());
    UAbilityTestSpeedSet* Speed = NewObject<UAbilityTestSpeedSet>(GetTransientPackage());
    const FGameplayAttribute Health = Attribute(UAbilityTestVitalsSet::StaticClass(), TEXT("Health"));
    const FGameplayAttribute Stamina = Attribute(UAbilityTestVitalsSet::StaticClass(), TEXT("Stamina"));

    // Moves the current value alone; the base stays at 100, which the check after the writes
    // depends on.
    Vitals->Health.SetCurrentValue(80.0f);
    EXPECT_FLOAT_EQ(Health.GetNumericValue(Vitals), 80.0f);
    EXPECT_FLOAT_EQ(Stamina.GetNumericValue(Vitals), 10.0f);
    // Compares addresses: the accessor must point at the member inside this very set, not at a
    // copy.
    ASSERT_EQ(Health.GetGameplayAttributeData(Vitals), &Vitals->Health);
    EXPECT_EQ(Stamina.GetGameplayAttributeData(Vitals), nullptr);

    // Writing through the attribute replaces the current value, 80 by 42, and leaves the base at
    // 100. For Stamina the number itself is overwritten.
    Health.SetNumericValueChecked(42.0f, Vitals);
    Stamina.SetNumericValueChecked(7.5f, Vitals);
    EXPECT_FLOAT_EQ(Vitals->Health.GetCurrentValue(), 42.0f);
    EXPECT_FLOAT_EQ(Vitals->Health.GetBaseValue(), 100.0f);
    EXPECT_FLOAT_EQ(Vitals->Stamina, 7.5f);

    // A set of another class has no such value: nothing is read from it.
    EXPECT_FLOAT_EQ(Health.GetNumericValue(Speed), 0.0f);
    EXPECT_EQ(Health.GetGameplayAttributeData(Speed), nullptr);
    EXPECT_FLOAT_EQ(Health.GetNumericValue(nullptr), 0.0f);
}

TEST(AttributeSet, ASetClassListsItsOwnAttributesFirstThenItsParents)
{
    TArray<FGameplayAttribute> Attributes;
    UAttributeSet::GetAttributesFromSetClass(UAbilityTestArmouredSet::StaticClass(), Attributes);
    EXPECT_EQ(NamesOf(Attributes), (TArray<FString>{TEXT("Armour"), TEXT("Health"), TEXT("Mana"), TEXT("Stamina")}));

    // Cleared so that the four names from the first call cannot be taken for results of the next
    // one.
    Attributes.Reset();
    UAttributeSet::GetAttributesFromSetClass(UAttributeSet::StaticClass(), Attributes);
    EXPECT_TRUE(Attributes.IsEmpty());
    UAttributeSet::GetAttributesFromSetClass(nullptr, Attributes);
    EXPECT_TRUE(Attributes.IsEmpty());
}
