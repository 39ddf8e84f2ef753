/*
 * Exercises an ability system component in a playing test world: which attribute sets it finds,
 * how it reads and writes base and current values, and when a modification is let through. The
 * tests get their actor from SpawnHolder; its constructor makes the component and a vitals set
 * together, so Health, Mana and Stamina are there from the start. They then act through the
 * component and check either its answers or the fields of the set itself. The fixture makes a
 * world for each test, so changes to a holder do not carry over to the next one.
 */
#include "AbilitySystemLog.h"
#include "AbilityTestTypes.h"
#include "Logging/LogCapture.h"
#include "UObject/Package.h"

#include <cmath>

#include <gtest/gtest.h>

using FAbilitySystemComponentTest = FAbilityWorldTest;

TEST_F(FAbilitySystemComponentTest, TheComponentKnowsTheSetsOfItsOwnerAndItselfAndThoseItIsGiven)
{
    AAbilityTestActor* Holder = SpawnHolder(TEXT("Holder"));
    ASSERT_NE(Holder, nullptr);
    UAbilitySystemComponent* Abilities = Holder->AbilitySystem;
    ASSERT_EQ(Abilities->GetSpawnedAttributes().Num(), 1);
    EXPECT_EQ(Abilities->GetSet<UAbilityTestVitalsSet>(), Holder->Vitals);
    EXPECT_EQ(Abilities->GetSet<UAbilityTestSpeedSet>(), nullptr);

    // A set made inside the component, and one given to it; a set given twice, and null, change nothing.
    UAbilityTestSpeedSet* Speed = NewObject<UAbilityTestSpeedSet>(Abilities);
    UAbilityTestArmouredSet* Armoured = NewObject<UAbilityTestArmouredSet>(Holder);
    Abilities->AddSpawnedAttribute(Armoured);
    Abilities->AddSpawnedAttribute(Armoured);
    Abilities->AddSpawnedAttribute(nullptr);
    EXPECT_EQ(Abilities->GetSpawnedAttributes().Num(), 2);
    EXPECT_EQ(Abilities->GetSet<UAbilityTestSpeedSet>(), nullptr);
    // Speed was only created with the component as its outer and never handed over, so the look-up
    // above still misses it. Registering again makes the component pick up such sets, which takes
    // the list from 2 to 3: Vitals, Armoured and Speed.
    Abilities->UnregisterComponent();
    Abilities->RegisterComponent();
    EXPECT_EQ(Abilities->GetSet<UAbilityTestSpeedSet>(), Speed);
    EXPECT_EQ(Abilities->GetSpawnedAttributes().Num(), 3);

    // Look-ups by class take the first set of that class or of a class derived from it.
    EXPECT_EQ(Abilities->GetSet<UAbilityTestArmouredSet>(), Armoured);
    // Two sets qualify here, because the armoured set derives from the vitals. Vitals was known
    // first, so it must win over the later one.
    EXPECT_EQ(Abilities->GetSet<UAbilityTestVitalsSet>(), Holder->Vitals);
    EXPECT_EQ(Abilities->GetAttributeSet(UAttributeSet::StaticClass()), Holder->Vitals);
    EXPECT_EQ(Abilities->GetAttributeSet(nullptr), nullptr);
}

TEST_F(FAbilitySystemComponentTest, TheSetsOfADeferredSpawnAreKnownBeforeTheSpawnFinishes)
{
    // The true defers construction: the constructor has run and made the subobjects, but
    // initialization waits for FinishSpawning.
    AAbilityTestActor* Holder = SpawnHolder(TEXT("Deferred"), true);
    ASSERT_NE(Holder, nullptr);
    EXPECT_FALSE(Holder->AbilitySystem->HasBeenInitialized());
    EXPECT_EQ(Holder->AbilitySystem->GetSet<UAbilityTestVitalsSet>(), Holder->Vitals);
    Holder->FinishSpawning(FTransform::Identity);
    EXPECT_TRUE(Holder->AbilitySystem->HasBeenInitialized());
    // Finishing the spawn must not list the vitals a second time, so the count stays at 1.
    EXPECT_EQ(Holder->AbilitySystem->GetSpawnedAttributes().Num(), 1);
}

TEST_F(FAbilitySystemComponentTest, AllAttributesAreListedSetBySet)
{
    AAbilityTestActor* Holder = SpawnHolder(TEXT("Holder"));
    Holder->AbilitySystem->AddSpawnedAttribute(NewObject<UAbilityTestSpeedSet>(Holder));
    TArray<FGameplayAttribute> Attributes;
    Holder->AbilitySystem->GetAllAttributes(Attributes);
    TArray<FString> Names;
    for (const FGameplayAttribute& Each : Attributes) Names.Add(Each.GetName());
    // The order is that of the sets as they were added and, within a set, that of its registered
    // properties. Level (an integer) and Label (a string) are registered too, but they are not
    // attributes and must not show up.
    EXPECT_EQ(Names, (TArray<FString>{TEXT("Health"), TEXT("Mana"), TEXT("Stamina"), TEXT("Speed")}));
}

TEST_F(FAbilitySystemComponentTest, ACollectedSetIsNoLongerFound)
{
    AAbilityTestActor* Holder = SpawnHolder(TEXT("Holder"));
    UAbilityTestSpeedSet* Speed = NewObject<UAbilityTestSpeedSet>(Holder);
    Holder->AbilitySystem->AddSpawnedAttribute(Speed);
    const FGameplayAttribute SpeedAttribute = AttributeOf(UAbilityTestSpeedSet::StaticClass(), TEXT("Speed"));
    EXPECT_FLOAT_EQ(Holder->AbilitySystem->GetNumericAttribute(SpeedAttribute), 600.0f);
    // The holder stays alive, so the set is marked to let the collection take it regardless. After
    // that the local Speed pointer must not be dereferenced; the checks go through SpeedAttribute,
    // which names a property of the class and not the object.
    Speed->MarkAsGarbage();
    CollectGarbage();
    EXPECT_EQ(Holder->AbilitySystem->GetSet<UAbilityTestSpeedSet>(), nullptr);
    EXPECT_FLOAT_EQ(Holder->AbilitySystem->GetNumericAttribute(SpeedAttribute), 0.0f);
    TArray<FGameplayAttribute> Attributes;
    Holder->AbilitySystem->GetAllAttributes(Attributes);
    // Health, Mana and Stamina of the vitals are left; the collected set adds nothing and does not
    // break the listing.
    EXPECT_EQ(Attributes.Num(), 3);
}

TEST_F(FAbilitySystemComponentTest, BaseAndCurrentValuesOfDataAndFloatAttributes)
{
    AAbilityTestActor* Holder = SpawnHolder(TEXT("Holder"));
    UAbilitySystemComponent* Abilities = Holder->AbilitySystem;
    const FGameplayAttribute Health = AttributeOf(UAbilityTestVitalsSet::StaticClass(), TEXT("Health"));
    const FGameplayAttribute Stamina = AttributeOf(UAbilityTestVitalsSet::StaticClass(), TEXT("Stamina"));

    // Only the current value is written, past the component, so that base (100) and current (120)
    // differ and a mix-up of the two getters would show. Stamina is a plain float with a single
    // number, which has to serve as both.
    Holder->Vitals->Health.SetCurrentValue(120.0f);
    EXPECT_FLOAT_EQ(Abilities->GetNumericAttributeBase(Health), 100.0f);
    EXPECT_FLOAT_EQ(Abilities->GetNumericAttribute(Health), 120.0f);
    EXPECT_FLOAT_EQ(Abilities->GetNumericAttributeBase(Stamina), 10.0f);
    EXPECT_FLOAT_EQ(Abilities->GetNumericAttribute(Stamina), 10.0f);

    // Setting the base carries the current value along (no modifiers are held).
    Abilities->SetNumericAttributeBase(Health, 64.0f);
    Abilities->SetNumericAttributeBase(Stamina, 3.0f);
    EXPECT_FLOAT_EQ(Holder->Vitals->Health.GetBaseValue(), 64.0f);
    EXPECT_FLOAT_EQ(Holder->Vitals->Health.GetCurrentValue(), 64.0f);
    EXPECT_FLOAT_EQ(Holder->Vitals->Stamina, 3.0f);

    // Not authority-bound: a simulated copy's base is set too.
    Holder->SetRole(ROLE_SimulatedProxy);
    Abilities->SetNumericAttributeBase(Health, 12.0f);
    EXPECT_FLOAT_EQ(Holder->Vitals->Health.GetBaseValue(), 12.0f);
}

TEST_F(FAbilitySystemComponentTest, AnAttributeWithoutASetReadsZeroAndIsNotSet)
{
    AAbilityTestActor* Holder = SpawnHolder(TEXT("Holder"));
    const FGameplayAttribute Speed = AttributeOf(UAbilityTestSpeedSet::StaticClass(), TEXT("Speed"));
    EXPECT_FALSE(Holder->AbilitySystem->HasAttributeSetForAttribute(Speed));
    // A default-constructed attribute names no property, so it must match no set, even though the
    // holder has one.
    EXPECT_FALSE(Holder->AbilitySystem->HasAttributeSetForAttribute(FGameplayAttribute()));
    EXPECT_FLOAT_EQ(Holder->AbilitySystem->GetNumericAttributeBase(Speed), 0.0f);
    EXPECT_FLOAT_EQ(Holder->AbilitySystem->GetNumericAttribute(Speed), 0.0f);

    // The capture begins after the reads, so the warning found below comes from the write.
    FLogCapture Capture;
    Holder->AbilitySystem->SetNumericAttributeBase(Speed, 5.0f);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogAbilitySystemComponent")), ELogVerbosity::Warning,
                                 TEXT("UAbilitySystemComponent::SetNumericAttributeBase: No attribute set holds the attribute Speed")));
    // A direct modification of it does nothing, quietly.
    Capture.Clear();
    Holder->AbilitySystem->ApplyModToAttribute(Speed, EGameplayModOp::Override, 5.0f);
    // The capture was cleared after the expected warning, so a count of 0 speaks for
    // ApplyModToAttribute alone.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
    // With no set to write to, the value must not end up in the class default object either: that
    // object is shared, and its 600 is what new speed sets start from.
    EXPECT_FLOAT_EQ(GetDefault<UAbilityTestSpeedSet>()->Speed.GetBaseValue(), 600.0f);
}

TEST_F(FAbilitySystemComponentTest, ModifierOperationsChangeTheBaseValue)
{
    struct FRow
    {
        EGameplayModOp::Type Op;
        float Magnitude;
        float Expected;
    };
    // Every row starts from 100. Adding -130 gives -30, so nothing clamps at zero; dividing by 4
    // gives 25, while dividing by 0 leaves 100 in place of an infinity. Override with 0 does write
    // 0, so a zero magnitude is not taken for "no change". The Max row leaves 100 as well.
    const FRow Rows[] = {
        {EGameplayModOp::Additive, 15.0f, 115.0f},       {EGameplayModOp::Additive, -130.0f, -30.0f},
        {EGameplayModOp::Multiplicitive, 0.5f, 50.0f},   {EGameplayModOp::Division, 4.0f, 25.0f},
        {EGameplayModOp::Division, 0.0f, 100.0f},        {EGameplayModOp::Override, 7.25f, 7.25f},
        {EGameplayModOp::Override, 0.0f, 0.0f},          {EGameplayModOp::Max, 9.0f, 100.0f},
    };
    AAbilityTestActor* Holder = SpawnHolder(TEXT("Holder"));
    UAbilitySystemComponent* Abilities = Holder->AbilitySystem;
    // Without authority ApplyModToAttribute changes nothing, and the rows would fail for a reason
    // that has nothing to do with their operation.
    ASSERT_TRUE(Abilities->IsOwnerActorAuthoritative());
    const FGameplayAttribute Health = AttributeOf(UAbilityTestVitalsSet::StaticClass(), TEXT("Health"));
    const FGameplayAttribute Stamina = AttributeOf(UAbilityTestVitalsSet::StaticClass(), TEXT("Stamina"));
    for (const FRow& Row : Rows)
    {
        // Both attributes go back to 100 for each row, since an operation changes the base for
        // good: otherwise the second row would start from 115 and not from 100.
        Abilities->SetNumericAttributeBase(Health, 100.0f);
        Abilities->SetNumericAttributeBase(Stamina, 100.0f);
        Abilities->ApplyModToAttribute(Health, Row.Op, Row.Magnitude);
        // The same operation on a plain float must give the same result as on attribute data.
        Abilities->ApplyModToAttribute(Stamina, Row.Op, Row.Magnitude);
        EXPECT_FLOAT_EQ(Holder->Vitals->Health.GetBaseValue(), Row.Expected) << static_cast<int>(Row.Op) << " " << Row.Magnitude;
        EXPECT_FLOAT_EQ(Holder->Vitals->Health.GetCurrentValue(), Row.Expected) << static_cast<int>(Row.Op) << " " << Row.Magnitude;
        EXPECT_FLOAT_EQ(Holder->Vitals->Stamina, Row.Expected) << static_cast<int>(Row.Op) << " " << Row.Magnitude;
    }
}

TEST_F(FAbilitySystemComponentTest, OnlyTheAuthorityModifiesAttributes)
{
    AAbilityTestActor* Holder = SpawnHolder(TEXT("Holder"));
    UAbilitySystemComponent* Abilities = Holder->AbilitySystem;
    const FGameplayAttribute Health = AttributeOf(UAbilityTestVitalsSet::StaticClass(), TEXT("Health"));
    // Both proxy roles are refused. The holder is reused, so a change that slipped through for the
    // first role would still show in the second pass.
    for (ENetRole Role : {ROLE_SimulatedProxy, ROLE_AutonomousProxy})
    {
        Holder->SetRole(Role);
        EXPECT_FALSE(Abilities->IsOwnerActorAuthoritative());
        Abilities->ApplyModToAttribute(Health, EGameplayModOp::Override, 1.0f);
        EXPECT_FLOAT_EQ(Holder->Vitals->Health.GetBaseValue(), 100.0f);
    }
    // The same call on the same holder now succeeds, which shows that the role alone held it back.
    Holder->SetRole(ROLE_Authority);
    Abilities->ApplyModToAttribute(Health, EGameplayModOp::Override, 1.0f);
    EXPECT_FLOAT_EQ(Holder->Vitals->Health.GetBaseValue(), 1.0f);

    // A component without an owner has no authority.
    UAbilitySystemComponent* Ownerless = NewObject<UAbilitySystemComponent>(GetTransientPackage());
    UAbilityTestVitalsSet* Loose = NewObject<UAbilityTestVitalsSet>(Ownerless);
    // The set is added by hand so that Health can be found. Otherwise an unchanged 100 could just
    // as well come from a missing set as from the missing authority.
    Ownerless->AddSpawnedAttribute(Loose);
    EXPECT_FALSE(Ownerless->IsOwnerActorAuthoritative());
    Ownerless->ApplyModToAttribute(Health, EGameplayModOp::Override, 1.0f);
    EXPECT_FLOAT_EQ(Loose->Health.GetBaseValue(), 100.0f);
}
