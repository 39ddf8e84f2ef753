/*
 * Gives ability tests a fixture with a playing world and a set of classes that record what happens
 * to them. A test usually spawns a pawn, grants an ability built with SpecOf, finds the live
 * object with InstanceOf and compares its counters. Listeners and the input binder work the same
 * way: they store calls in public fields or report them through a query, and nothing resets them
 * between steps. Each test therefore reads totals since the object was made, not since the last
 * check.
 */
#pragma once

// Abilities, effects, sets, an input binder and a character-like actor shared by the ability tests.

#include "Engine/World.h"
#include "GAS/TarnwickAbilityInput.h"
#include "GAS/TarnwickAbilitySet.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GAS/TarnwickGameplayAbility.h"
#include "GAS/TarnwickGameplayEffect.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/Pawn.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace TwAbilityTest
{
// Functions rather than shared variables, because the tag objects behind them are private to one
// source file.
FGameplayTag InputJump();
FGameplayTag InputFire();
FGameplayTag Ammo();
FGameplayTag Blocked();
FGameplayTag Watched();
FGameplayTag Other();
}

// Vitals of the game's kind.
class UTwTestVitalsSet : public UTarnwickAttributeSet
{
    DECLARE_CLASS(UTwTestVitalsSet, UTarnwickAttributeSet)

public:
    // A new set starts with these values without any initialising effect, so Health reads 100 and
    // Stamina 10 before modifiers.
    FGameplayAttributeData Health = 100.0f;
    FGameplayAttributeData Stamina = 10.0f;
};

// Best per effect definition.
class UTwTestBestPerDefSet : public URZ_BestPerEffectDefModifierAttributeSet
{
    DECLARE_CLASS(UTwTestBestPerDefSet, URZ_BestPerEffectDefModifierAttributeSet)

public:
    // The base is zero, so with additive modifiers the value read is exactly what the modifiers
    // contribute.
    FGameplayAttributeData Warmth = 0.0f;
};

// Only the best modifier.
class UTwTestOnlyBestSet : public URZ_OnlyBestModifierAttributeSet
{
    DECLARE_CLASS(UTwTestOnlyBestSet, URZ_OnlyBestModifierAttributeSet)

public:
    // Zero for the same reason as Warmth: whatever a test reads here came from modifiers.
    FGameplayAttributeData Speed = 0.0f;
};

// An ability that records what reaches it.
class UTwTestAbility : public UTarnwickGameplayAbility
{
    DECLARE_CLASS(UTwTestAbility, UTarnwickGameplayAbility)

public:
    UTwTestAbility() = default;
    void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                         const FGameplayEventData* TriggerEventData) override;
    void CancelAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                       bool bReplicate) override;
    // These event overrides replace the base bodies without calling them, so only the counting
    // happens. ActivateAbility likewise leaves out the base version, while CancelAbility does call
    // it.
    void OnInputPressed_Implementation() override { ++Pressed; }
    void OnInputReleased_Implementation() override { ++Released; }
    void OnInputHeld_Implementation() override { ++Held; }
    // Assigned, not appended: after several releases only the tags of the last one remain.
    void OnInputReleasedByTags_Implementation(const FGameplayTagContainer& Tags) override { ReleasedTags = Tags; }
    // Counts calls and ignores the time step, so the result does not depend on frame length.
    void ReceiveTickAbility_Implementation(float) override { ++Ticks; }

    // The counters belong to one object. For an instanced ability, read them from the instance
    // that InstanceOf returns and not from the class default object, which is a different object.
    int32 Activations = 0;
    int32 Cancels = 0;
    int32 Pressed = 0;
    int32 Released = 0;
    int32 Held = 0;
    int32 Ticks = 0;
    FGameplayTagContainer ReleasedTags;
    // Commits (pays its costs) when activated.
    bool bCommitOnActivate = false;
};

class UTwTestHoldAbility : public UTwTestAbility
{
    DECLARE_CLASS(UTwTestHoldAbility, UTwTestAbility)

public:
    // Set in the constructor so that the class default object carries it too, which is the object
    // SpecOf places in a grant. The subclasses below select their policies the same way.
    UTwTestHoldAbility() { ActivationPolicy = ETarnwickAbilityActivationPolicy::WhileInputActive; }
};

class UTwTestOnGiveAbility : public UTwTestAbility
{
    DECLARE_CLASS(UTwTestOnGiveAbility, UTwTestAbility)

public:
    UTwTestOnGiveAbility() { ActivationPolicy = ETarnwickAbilityActivationPolicy::OnGive; }
};

class UTwTestOnSpawnAbility : public UTwTestAbility
{
    DECLARE_CLASS(UTwTestOnSpawnAbility, UTwTestAbility)

public:
    UTwTestOnSpawnAbility() { ActivationPolicy = ETarnwickAbilityActivationPolicy::OnSpawn; }
};

// An infinite effect granting Watched.
class UTwTestTagEffect : public UTarnwickGameplayEffect
{
    DECLARE_CLASS(UTwTestTagEffect, UTarnwickGameplayEffect)

public:
    UTwTestTagEffect();
};

// Records the tag callbacks it receives.
class UTwTestTagListener : public UObject
{
    DECLARE_CLASS(UTwTestTagListener, UObject)

public:
    UTwTestTagListener() = default;
    // Every call is kept in order, repeats included, so a test can check the sequence of counts as
    // well as the last one.
    void OnTagChanged(FGameplayTag Tag, int32 NewCount) { Calls.Add(TPair<FGameplayTag, int32>(Tag, NewCount)); }
    TArray<TPair<FGameplayTag, int32>> Calls;
};

// Records what an ability system component announces.
class UTwTestAnnouncementListener : public UObject
{
    DECLARE_CLASS(UTwTestAnnouncementListener, UObject)

public:
    // These are plain pointers in an array that is not registered as a property, so they do not
    // keep an ended effect alive. Compare them while the effect still exists.
    void OnEffectEnded(const UGameplayEffect* EndedGameplayEffect) { EndedEffects.Add(EndedGameplayEffect); }
    void OnModifiersChanged(const FGameplayAttribute& Attribute) { ChangedAttributes.Add(Attribute); }
    void OnTickDone(float DeltaTime) { ++TicksDone; }
    TArray<const UGameplayEffect*> EndedEffects;
    TArray<FGameplayAttribute> ChangedAttributes;
    int32 TicksDone = 0;
};

// An input component that records its bindings and fires them on demand.
class UTwTestInputBinder : public UObject, public ITarnwickAbilityInputBinder
{
    DECLARE_CLASS(UTwTestInputBinder, UObject)

public:
    UTwTestInputBinder() = default;
    int32 BindAbilityAction(const UObject* Action, ETarnwickInputTriggerEvent TriggerEvent, FGameplayTag Tag, FTagHandler Handler) override;
    bool RemoveBindingByHandle(int32 Handle) override;
    // Calls every binding of the action and event.
    void Fire(const UObject* Action, ETarnwickInputTriggerEvent TriggerEvent);
    // Counts the bindings present now, not all ever made, so a test can tell whether unbinding
    // left any behind.
    int32 NumBindings() const { return Bindings.Num(); }

private:
    // The tag is stored next to the handler because Fire passes each handler the tag it was bound
    // with.
    struct FBinding
    {
        int32 Handle = 0;
        // Used only for comparing identity in Fire and never dereferenced.
        const UObject* Action = nullptr;
        ETarnwickInputTriggerEvent Event = ETarnwickInputTriggerEvent::Started;
        FGameplayTag Tag;
        FTagHandler Handler;
    };
    TArray<FBinding> Bindings;
    // Starts at 1, so 0, the default in FBinding, is never handed out as a handle.
    int32 NextHandle = 1;
};

// A pawn with the game's ability system component (not initialised at begin play unless asked).
class ATwTestAbilityPawn : public APawn
{
    DECLARE_CLASS(ATwTestAbilityPawn, APawn)

public:
    ATwTestAbilityPawn();
    TObjectPtr<UTarnwickAbilitySystemComponent> AbilitySystem;
};

// A game mode that allows no cheats.
class ATwTestNoCheatsGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwTestNoCheatsGameMode, AGameModeBase)

public:
    ATwTestNoCheatsGameMode() = default;
    // The answer does not depend on the controller, so null gets the same refusal.
    bool AllowCheats(APlayerController*) override { return false; }
};

// A playing world for one test.
class FTwAbilityTest : public ::testing::Test
{
protected:
    // Starts a world without choosing a game mode. A derived fixture can override this and pass a
    // class to StartWorld.
    void SetUp() override { StartWorld(nullptr); }
    void StartWorld(UClass* GameModeClass);
    void TearDown() override;

    ATwTestAbilityPawn* SpawnPawn(bool bDeferred = false);
    // Name has to match the string given at registration, as in
    // Attr(UTwTestVitalsSet::StaticClass(), TEXT("Health")). A misspelt name finds no property,
    // and the attribute is then built from null. SetClass itself must not be null.
    static FGameplayAttribute Attr(UClass* SetClass, const TCHAR* Name) { return FGameplayAttribute(SetClass->FindPropertyByName(FName(Name))); }
    UGameplayEffect* MakeEffect(const FGameplayAttribute& Attribute, float Magnitude);
    // The world is the outer, so the set belongs to this test's world.
    UTarnwickAbilitySet* MakeSet() { return NewObject<UTarnwickAbilitySet>(World); }
    static FGameplayAbilitySpec SpecOf(UClass* AbilityClass, FGameplayTag InputTag = FGameplayTag(), UObject* Source = nullptr);

    // Not an owning pointer. It is null before StartWorld and again after TearDown, and SpawnPawn
    // dereferences it without a check.
    UWorld* World = nullptr;
};

namespace TwAbilityTest
{
// The primary instance of a grant of a test ability; null when the handle names none.
inline UTwTestAbility* InstanceOf(const UAbilitySystemComponent* Component, FGameplayAbilitySpecHandle Handle)
{
    // The grant is used only within this function, because a pointer into the component's list may
    // not survive later grants or removals.
    const FGameplayAbilitySpec* Grant = Component ? Component->FindAbilitySpecFromHandle(Handle) : nullptr;
    // Also null when the grant has no instance yet or its ability is not a UTwTestAbility, so a
    // null result does not prove that the grant is missing.
    return Grant ? Cast<UTwTestAbility>(Grant->GetPrimaryInstance()) : nullptr;
}
}
