#pragma once

// What the tests of the ability actions share: a playing world with one actor holding an ability system
// component, and a running tree whose one scripted task is the node the action serves.
#include "AbilitySystemComponent.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

#include <gtest/gtest.h>

class ATwAbilityHolder : public AActor
{
    DECLARE_CLASS(ATwAbilityHolder, AActor)

public:
    ATwAbilityHolder() { AbilitySystem = CreateDefaultSubobject<UAbilitySystemComponent>(TEXT("AbilitySystemComponent")); }
    TObjectPtr<UAbilitySystemComponent> AbilitySystem;
};

class FBtAbilityWorldTest : public ::testing::Test
{
protected:
    // Makes the world (named MapName), the holder and the running tree, whose node has entered.
    void SetUpWorld(const TCHAR* MapName);
    void TearDown() override;

    UWorld* World = nullptr;
    ATwAbilityHolder* Holder = nullptr;
    UAbilitySystemComponent* ASC = nullptr;
    BtTest::FRunningTree Tree;
    UBtTestScriptedTask* Node = nullptr;
};
