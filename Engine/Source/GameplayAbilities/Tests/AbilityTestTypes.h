#pragma once

#include "AbilitySystemComponent.h"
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

    UWorld* World = nullptr;
};
