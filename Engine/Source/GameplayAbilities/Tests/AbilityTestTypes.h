#pragma once

#include "AbilitySystemComponent.h"
#include "GameplayAbility.h"
#include "GameplayEffect.h"
#include "AttributeSet.h"
#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

// A set with two data attributes, a float attribute and two properties that are no attributes.
class UAbilityTestVitalsSet : public UAttributeSet
{
    DECLARE_CLASS(UAbilityTestVitalsSet, UAttributeSet)

public:
    FGameplayAttributeData Health = 100.0f;
    FGameplayAttributeData Mana = 50.0f;
    float Stamina = 10.0f;
    int32 Level = 1;
    FString Label;
};

// A set derived from the vitals, with one attribute of its own.
class UAbilityTestArmouredSet : public UAbilityTestVitalsSet
{
    DECLARE_CLASS(UAbilityTestArmouredSet, UAbilityTestVitalsSet)

public:
    FGameplayAttributeData Armour = 5.0f;
};

// An unrelated set.
class UAbilityTestSpeedSet : public UAttributeSet
{
    DECLARE_CLASS(UAbilityTestSpeedSet, UAttributeSet)

public:
    FGameplayAttributeData Speed = 600.0f;
};

// An actor with an ability system component and a vitals set made with it.
class AAbilityTestActor : public AActor
{
    DECLARE_CLASS(AAbilityTestActor, AActor)

public:
    AAbilityTestActor();

    TObjectPtr<UAbilitySystemComponent> AbilitySystem;
    TObjectPtr<UAbilityTestVitalsSet> Vitals;
};

// An ability that counts what happens to it; EndOnActivate ends it at once, CommitOnActivate pays
// its cost first (and ends when that fails).
class UAbilityTestAbility : public UGameplayAbility
{
    DECLARE_CLASS(UAbilityTestAbility, UGameplayAbility)

public:
    UAbilityTestAbility() = default;
    void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                         const FGameplayEventData* TriggerEventData) override;
    void EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                    bool bReplicateEndAbility, bool bWasCancelled) override;
    void InputPressed(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*, FGameplayAbilityActivationInfo) override { ++Pressed; }
    void InputReleased(FGameplayAbilitySpecHandle, const FGameplayAbilityActorInfo*, FGameplayAbilityActivationInfo) override { ++Released; }

    int32 Activations = 0;
    int32 Ends = 0;
    int32 Cancels = 0;
    int32 Pressed = 0;
    int32 Released = 0;
    bool bEndOnActivate = false;
    bool bCommitOnActivate = false;
    // Applied to the owner under the activation's key when set.
    TObjectPtr<UGameplayEffect> EffectOnActivate;
};

// A second ability class (so that grants of two classes can be told apart).
class UAbilityTestOtherAbility : public UAbilityTestAbility
{
    DECLARE_CLASS(UAbilityTestOtherAbility, UAbilityTestAbility)

public:
    UAbilityTestOtherAbility() = default;
};

// An infinite effect: Health +10 and the tag "Test.Effect.Buff".
class UAbilityTestBuffEffect : public UGameplayEffect
{
    DECLARE_CLASS(UAbilityTestBuffEffect, UGameplayEffect)

public:
    UAbilityTestBuffEffect();
};

// An instant cost: Mana -20.
class UAbilityTestManaCost : public UGameplayEffect
{
    DECLARE_CLASS(UAbilityTestManaCost, UGameplayEffect)

public:
    UAbilityTestManaCost();
};

// Test tags.
namespace AbilityTestTags
{
FGameplayTag Buff();
FGameplayTag Block();
FGameplayTag Active();
FGameplayTag Parent();
FGameplayTag Child();
FGameplayTag Magnitude();
}

// A replicated actor with an ability system component and a vitals set.
class AAbilityNetTestActor : public AActor
{
    DECLARE_CLASS(AAbilityNetTestActor, AActor)

public:
    AAbilityNetTestActor();

    TObjectPtr<UAbilitySystemComponent> AbilitySystem;
    TObjectPtr<UAbilityTestVitalsSet> Vitals;
};

// A world that plays, for one test.
class FAbilityWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("AbilityTestMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("AbilityTestMap")));
        World->BeginPlay();
    }
    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        CollectGarbage();
    }
    AAbilityTestActor* SpawnHolder(const TCHAR* Name, bool bDeferConstruction = false)
    {
        FActorSpawnParameters Parameters;
        Parameters.Name = FName(Name);
        Parameters.bDeferConstruction = bDeferConstruction;
        return World->SpawnActor<AAbilityTestActor>(Parameters);
    }
    static FGameplayAttribute AttributeOf(UClass* SetClass, const TCHAR* PropertyName)
    {
        return FGameplayAttribute(SetClass->FindPropertyByName(FName(PropertyName)));
    }
    static FGameplayAttribute Health() { return AttributeOf(UAbilityTestVitalsSet::StaticClass(), TEXT("Health")); }
    static FGameplayAttribute Mana() { return AttributeOf(UAbilityTestVitalsSet::StaticClass(), TEXT("Mana")); }
    // A definition made at run time.
    UGameplayEffect* MakeEffect(EGameplayEffectDurationType Policy, std::initializer_list<FGameplayModifierInfo> Modifiers = {})
    {
        UGameplayEffect* Effect = NewObject<UGameplayEffect>(World);
        Effect->DurationPolicy = Policy;
        for (const FGameplayModifierInfo& Modifier : Modifiers) Effect->Modifiers.Add(Modifier);
        return Effect;
    }
    static FGameplayModifierInfo Mod(const FGameplayAttribute& Attribute, EGameplayModOp::Type Op, float Magnitude)
    {
        FGameplayModifierInfo Info;
        Info.Attribute = Attribute;
        Info.ModifierOp = Op;
        Info.ModifierMagnitude = FScalableFloat(Magnitude);
        return Info;
    }
    FActiveGameplayEffectHandle Apply(UAbilitySystemComponent* Component, const UGameplayEffect* Effect, float Level = 1.0f)
    {
        return Component->ApplyGameplayEffectToSelf(Effect, Level, Component->MakeEffectContext());
    }
    // Advances the world's clock by whole frames of DeltaSeconds.
    void Advance(int32 Frames, float DeltaSeconds = 0.1f)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame) World->Tick(LEVELTICK_All, DeltaSeconds);
    }

    UWorld* World = nullptr;
};
