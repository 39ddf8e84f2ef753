/*
 * Drives an ability component from simulated input events through to activation and checks the
 * bookkeeping in between. The fixture fires trigger events at a test binder, the component gathers
 * them into lists of pressed, released and held specs, and a separate input pass turns those lists
 * into activations, releases or cancels. A test therefore grants first, fires events next and runs
 * the pass before it reads an ability's counters. Later tests use the same component for binding
 * counts, refused bindings, tag callbacks and interval ticking.
 */
#include "TarnwickAbilityTestTypes.h"

#include "Logging/LogCapture.h"
#include "System/TarnwickGameplayTags.h"

namespace
{
// A pawn whose component has one input config (Jump and Fire actions) on a test input component.
class FTwAbilityInputTest : public FTwAbilityTest
{
protected:
    void SetUp() override
    {
        FTwAbilityTest::SetUp();
        Pawn = SpawnPawn();
        Component = Pawn->AbilitySystem;
        Jump = NewObject<URZ_AbilityInputAction>(World);
        Jump->InputTag = TwAbilityTest::InputJump();
        Fire = NewObject<URZ_AbilityInputAction>(World);
        Fire->InputTag = TwAbilityTest::InputFire();
        Config = NewObject<UTarnwickInputConfig>(World);
        Config->AbilityInputActions.Add(FTarnwickInputAction{Jump, TwAbilityTest::InputJump()});
        Config->AbilityInputActions.Add(FTarnwickInputAction{Fire, TwAbilityTest::InputFire()});
        UAbilitySystemComponentDataAsset* Data = NewObject<UAbilitySystemComponentDataAsset>(World);
        Data->InputConfigs.Add(Config);
        // SetupInput finds the two actions through this asset, so it has to be assigned first. The
        // four bindings counted in a later test come from here.
        Component->AbilitySystemComponentDataAsset = Data;
        Binder = NewObject<UTwTestInputBinder>(World);
        Component->SetupInput(Binder);
    }
    UTwTestAbility* InstanceOf(FGameplayAbilitySpecHandle Handle) const { return TwAbilityTest::InstanceOf(Component, Handle); }
    void Press(const URZ_AbilityInputAction* Action) { Binder->Fire(Action, ETarnwickInputTriggerEvent::Triggered); }
    void Release(const URZ_AbilityInputAction* Action) { Binder->Fire(Action, ETarnwickInputTriggerEvent::Completed); }
    // Runs one input pass with a step of 1/30 s. Events fired before it wait in the component's
    // lists, so the counters on an ability are read after this call.
    void Pass() { Component->ProcessAbilityInput(1.0f / 30.0f, false); }

    ATwTestAbilityPawn* Pawn = nullptr;
    UTarnwickAbilitySystemComponent* Component = nullptr;
    URZ_AbilityInputAction* Jump = nullptr;
    URZ_AbilityInputAction* Fire = nullptr;
    UTarnwickInputConfig* Config = nullptr;
    UTwTestInputBinder* Binder = nullptr;
};
}

TEST_F(FTwAbilityInputTest, ATapBetweenTwoPassesActivatesAndReleases)
{
    const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass(), TwAbilityTest::InputJump()));
    Press(Jump);
    Release(Jump);
    // The release does not take the press back out: both lists hold the handle until the pass.
    // That keeps a tap shorter than a frame from being lost.
    EXPECT_TRUE(Component->GetInputPressedSpecHandles().Contains(Handle));
    EXPECT_TRUE(Component->GetInputReleasedSpecHandles().Contains(Handle));
    Pass();
    UTwTestAbility* Ability = InstanceOf(Handle);
    ASSERT_NE(Ability, nullptr);
    EXPECT_EQ(Ability->Activations, 1);
    EXPECT_EQ(Ability->Released, 1);
    EXPECT_TRUE(Ability->ReleasedTags.HasTagExact(TwAbilityTest::InputJump()));
    EXPECT_FALSE(Component->GetPressedInputTags().HasTagExact(TwAbilityTest::InputJump()));
    // The pass has to empty both lists, or the next one would handle the same tap again.
    EXPECT_TRUE(Component->GetInputPressedSpecHandles().IsEmpty());
    EXPECT_TRUE(Component->GetInputReleasedSpecHandles().IsEmpty());
    // Another grant's input does not reach it.
    Press(Fire);
    Pass();
    EXPECT_EQ(Ability->Activations, 1);
}

TEST_F(FTwAbilityInputTest, TheInputBlockedTagEmptiesTheListsAndKeepsTheTags)
{
    const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass(), TwAbilityTest::InputJump()));
    Component->AddLooseGameplayTag(TarnwickGameplayTags::Gameplay_AbilityInputBlocked);
    Press(Jump);
    Pass();
    EXPECT_EQ(InstanceOf(Handle)->Activations, 0);
    EXPECT_TRUE(Component->GetInputPressedSpecHandles().IsEmpty());
    EXPECT_TRUE(Component->GetInputHeldSpecHandles().IsEmpty());
    // Jump was not released, so its tag still counts as held even though the blocked pass cleared
    // the spec lists.
    EXPECT_TRUE(Component->GetHeldInputTags().HasTagExact(TwAbilityTest::InputJump()));
    Component->RemoveLooseGameplayTag(TarnwickGameplayTags::Gameplay_AbilityInputBlocked);
    // The blocked press was dropped, not stored for later, so a new press is needed once the tag
    // is gone.
    Press(Jump);
    Pass();
    EXPECT_EQ(InstanceOf(Handle)->Activations, 1);
}

TEST_F(FTwAbilityInputTest, WhileInputActiveAbilitiesRunWhileHeldAndCancelOnRelease)
{
    const FGameplayAbilitySpecHandle Hold = Component->GiveAbility(SpecOf(UTwTestHoldAbility::StaticClass(), TwAbilityTest::InputFire()));
    const FGameplayAbilitySpecHandle Tap = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass(), TwAbilityTest::InputJump()));
    Press(Fire);
    Pass();
    UTwTestAbility* Held = InstanceOf(Hold);
    ASSERT_TRUE(Held->IsActive());
    Pass();
    Pass();
    // The activating pass is not counted as held: three passes with Fire down give one activation
    // and two held calls.
    EXPECT_EQ(Held->Held, 2);
    Release(Fire);
    Pass();
    EXPECT_FALSE(Held->IsActive());
    EXPECT_EQ(Held->Cancels, 1);

    // A triggered ability already active gets the press, not a second activation.
    Press(Jump);
    Release(Jump);
    Pass();
    // The first tap left the ability active, so this press reaches it as an input event. Pressed
    // ends at 1, which shows that the press that activated it was not counted there.
    Press(Jump);
    Pass();
    EXPECT_EQ(InstanceOf(Tap)->Activations, 1);
    EXPECT_EQ(InstanceOf(Tap)->Pressed, 1);
}

TEST_F(FTwAbilityInputTest, ConfigsBindOnceAndDirectBindingsFollowTheirAbility)
{
    const int32 Bound = Binder->NumBindings();
    // Two configured actions with two bindings apiece, one for the press and one for the release.
    EXPECT_EQ(Bound, 4);
    // SetUp already registered this config, so a second registration leaves the count at 4.
    Component->RegisterInputConfigs(Binder, {Config});
    EXPECT_EQ(Binder->NumBindings(), Bound);
    EXPECT_EQ(Component->FindInputActionFromTag(TwAbilityTest::InputFire()), Fire);

    // A grant without an input tag, bound to an action directly.
    const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass()));
    URZ_AbilityInputAction* Extra = NewObject<URZ_AbilityInputAction>(World);
    Extra->InputTag = TwAbilityTest::Other();
    Component->AddToInput(Handle, Extra);
    // Repeating the same ability and action adds nothing: 4 + 2 = 6, not 8. One RemoveFromInput
    // below is then enough to return to 4.
    Component->AddToInput(Handle, Extra);
    EXPECT_EQ(Binder->NumBindings(), Bound + 2);
    EXPECT_TRUE(InstanceOf(Handle)->IsInputBound(Extra));
    EXPECT_EQ(InstanceOf(Handle)->FindInputAction(), Extra);
    // The direct binding answers to Started, while the fixture drives configured actions with
    // Triggered.
    Binder->Fire(Extra, ETarnwickInputTriggerEvent::Started);
    Pass();
    EXPECT_EQ(InstanceOf(Handle)->Activations, 1);
    Component->RemoveFromInput(Handle, Extra);
    EXPECT_EQ(Binder->NumBindings(), Bound);
    EXPECT_FALSE(InstanceOf(Handle)->IsInputBound(Extra));

    // Removing the grant removes what it bound.
    Component->AddToInput(Handle, Extra);
    Component->ClearAbility(Handle);
    EXPECT_EQ(Binder->NumBindings(), Bound);
    // One call undoes the config although it was registered twice, since the second registration
    // bound nothing.
    Component->UnregisterInputConfigs(Binder, {Config});
    EXPECT_EQ(Binder->NumBindings(), 0);
}

TEST_F(FTwAbilityInputTest, AddToInputRefusesWhatItCannotBind)
{
    FLogCapture Capture;
    // Handle and action are both invalid here. The warning is about the action, so that is checked
    // before the spec lookup.
    Component->AddToInput(FGameplayAbilitySpecHandle(), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("InInputAction was nullptr when trying to add an input on"), ELogVerbosity::Warning));
    Component->AddToInput(FGameplayAbilitySpecHandle(), Jump);
    EXPECT_TRUE(Capture.Contains(TEXT("No AbilitySpec Found when trying to add input TwTest.Input.Jump"), ELogVerbosity::Warning));
    // An action without an input tag binds nothing.
    const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass()));
    const int32 Bound = Binder->NumBindings();
    Component->AddToInput(Handle, NewObject<URZ_AbilityInputAction>(World));
    EXPECT_EQ(Binder->NumBindings(), Bound);
}

TEST_F(FTwAbilityInputTest, TagCallbacksAreReplacedByObjectAndFunctionWhateverTheirTag)
{
    UTwTestTagListener* Listener = NewObject<UTwTestTagListener>(World);
    const FName Function(TEXT("OnTagChanged"));
    Component->RegisterGameplayTagEventCallback(TwAbilityTest::Watched(), EGameplayTagEventType::NewOrRemoved, Listener, Function);
    // The same object and function replace their earlier entry, so the tag change below makes one
    // call and not two.
    Component->RegisterGameplayTagEventCallback(TwAbilityTest::Watched(), EGameplayTagEventType::NewOrRemoved, Listener, Function);
    EXPECT_EQ(Component->GetGameplayTagEventRegistrationCount(), 1);
    Component->AddLooseGameplayTag(TwAbilityTest::Watched());
    ASSERT_EQ(Listener->Calls.Num(), 1);
    EXPECT_EQ(Listener->Calls[0].Value, 1);

    // Registering for another tag takes the first binding away.
    Component->RegisterGameplayTagEventCallback(TwAbilityTest::Other(), EGameplayTagEventType::NewOrRemoved, Listener, Function);
    // Watched goes from 1 to 0, which is a NewOrRemoved change, yet the listener hears nothing
    // because its binding now sits on the other tag.
    Component->RemoveLooseGameplayTag(TwAbilityTest::Watched());
    EXPECT_EQ(Listener->Calls.Num(), 1);
    Component->AddLooseGameplayTag(TwAbilityTest::Other());
    ASSERT_EQ(Listener->Calls.Num(), 2);
    EXPECT_EQ(Listener->Calls[1].Key, TwAbilityTest::Other());

    Component->UnregisterGameplayTagEventCallback(TwAbilityTest::Other(), EGameplayTagEventType::NewOrRemoved, Listener, Function);
    EXPECT_EQ(Component->GetGameplayTagEventRegistrationCount(), 0);
    Component->RemoveLooseGameplayTag(TwAbilityTest::Other());
    EXPECT_EQ(Listener->Calls.Num(), 2);
}

TEST_F(FTwAbilityInputTest, TickingAbilitiesTickAtTheirInterval)
{
    UTwTestAbility* Definition = GetMutableDefault<UTwTestAbility>();
    Definition->ShouldTick = true;
    Definition->TickInterval = 0.25f;
    const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass()));
    // The grant has already created the instance with both values. Restoring the class default
    // right away keeps later tests from getting a ticking ability.
    Definition->ShouldTick = false;
    Definition->TickInterval = 0.0f;
    UTwTestAnnouncementListener* Listener = NewObject<UTwTestAnnouncementListener>(World);
    Component->OnTickDone.AddDynamic(Listener, &UTwTestAnnouncementListener::OnTickDone);
    for (int32 Frame = 0; Frame < 5; ++Frame) World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_EQ(InstanceOf(Handle)->Ticks, 0);
    ASSERT_TRUE(Component->TryActivateAbility(Handle));
    for (int32 Frame = 0; Frame < 10; ++Frame) World->Tick(LEVELTICK_All, 0.1f);
    // One frame in three over a second of 0.1 s frames.
    EXPECT_EQ(InstanceOf(Handle)->Ticks, 4);
    // The component announces its tick whether or not an ability ticked, so the five idle frames
    // count too: 5 + 10 = 15.
    EXPECT_EQ(Listener->TicksDone, 15);
}
