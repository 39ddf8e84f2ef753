/*
 * Registers the test classes with reflection and gives bodies to the shared test kit: recording
 * abilities, a tag-granting effect, an input binder, a pawn and the world fixture. A test gets a
 * playing world from StartWorld, spawns a pawn into it, builds effects and grants with the
 * fixture's helpers, and then reads what the recording classes counted. Effects are made with the
 * world as their outer, so StartWorld has to succeed before the helpers are used. TearDown
 * destroys the world and collects garbage, which keeps one test's objects out of the next.
 */
#include "TarnwickAbilityTestTypes.h"

#include "GameFramework/WorldSettings.h"
#include "NativeGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// The tag objects are local to this source file; tests reach them through the TwAbilityTest
// accessors below. The duration tag has no accessor there.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwTest_Input_Jump, "TwTest.Input.Jump");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwTest_Input_Fire, "TwTest.Input.Fire");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwTest_Ammo, "TwTest.Stat.Ammo");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwTest_Blocked, "TwTest.Ability.Blocked");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwTest_Watched, "TwTest.Watched");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwTest_Other, "TwTest.Other");
// The set-by-caller tag timed attribute effects take their duration from.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwTest_Duration, "Magnitudes.Effect.Duration");
}

FGameplayTag TwAbilityTest::InputJump() { return TAG_TwTest_Input_Jump; }
FGameplayTag TwAbilityTest::InputFire() { return TAG_TwTest_Input_Fire; }
FGameplayTag TwAbilityTest::Ammo() { return TAG_TwTest_Ammo; }
FGameplayTag TwAbilityTest::Blocked() { return TAG_TwTest_Blocked; }
FGameplayTag TwAbilityTest::Watched() { return TAG_TwTest_Watched; }
FGameplayTag TwAbilityTest::Other() { return TAG_TwTest_Other; }

// FTwAbilityTest::Attr finds attributes by these registered names, so a field left out of the
// registration cannot be turned into an attribute by a test.
IMPLEMENT_CLASS(UTwTestVitalsSet)
    .Property("Health", &ThisClass::Health, CPF_SaveGame)
    .Property("Stamina", &ThisClass::Stamina, CPF_SaveGame);
IMPLEMENT_CLASS(UTwTestBestPerDefSet).Property("Warmth", &ThisClass::Warmth);
IMPLEMENT_CLASS(UTwTestOnlyBestSet).Property("Speed", &ThisClass::Speed);
IMPLEMENT_CLASS(UTwTestAbility).Property("bCommitOnActivate", &ThisClass::bCommitOnActivate);
IMPLEMENT_CLASS(UTwTestHoldAbility);
IMPLEMENT_CLASS(UTwTestOnGiveAbility);
IMPLEMENT_CLASS(UTwTestOnSpawnAbility);
IMPLEMENT_CLASS(UTwTestTagEffect);
IMPLEMENT_CLASS(UTwTestTagListener).Function("OnTagChanged", &ThisClass::OnTagChanged, FUNC_None, {"Tag", "NewCount"});
IMPLEMENT_CLASS(UTwTestAnnouncementListener)
    .Function("OnEffectEnded", &ThisClass::OnEffectEnded, FUNC_None, {"EndedGameplayEffect"})
    .Function("OnModifiersChanged", &ThisClass::OnModifiersChanged, FUNC_None, {"Attribute"})
    .Function("OnTickDone", &ThisClass::OnTickDone, FUNC_None, {"DeltaTime"});
IMPLEMENT_CLASS(UTwTestInputBinder);
IMPLEMENT_CLASS(ATwTestAbilityPawn).Property("AbilitySystem", &ThisClass::AbilitySystem);
IMPLEMENT_CLASS(ATwTestNoCheatsGameMode);

void UTwTestAbility::ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                                     const FGameplayEventData*)
{
    // Counted before the commit, so an activation whose commit fails still counts. Nothing here
    // ends the ability: it stays active until something else ends or cancels it.
    ++Activations;
    if (bCommitOnActivate) CommitAbility(Handle, ActorInfo, ActivationInfo);
}

void UTwTestAbility::CancelAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                                   bool bReplicate)
{
    // The active state is read before the base call, which may end the ability. Cancelling an
    // ability that is not active leaves the count alone.
    if (IsActive()) ++Cancels;
    Super::CancelAbility(Handle, ActorInfo, ActivationInfo, bReplicate);
}

UTwTestTagEffect::UTwTestTagEffect()
{
    DurationPolicy = EGameplayEffectDurationType::Infinite;
    // The tags live in a component of the effect. It is filled first and then added to the
    // effect's component list, since being a subobject alone would not put it there.
    UTargetTagsGameplayEffectComponent* Tags = CreateDefaultSubobject<UTargetTagsGameplayEffectComponent>(TEXT("Tags"));
    FInheritedTagContainer Granted;
    Granted.AddTag(TwAbilityTest::Watched());
    Tags->SetAndApplyTargetTagChanges(Granted);
    AddGEComponent(Tags);
}

// Binding the same action and event twice gives two entries with separate handles, and Fire then
// calls both handlers.
int32 UTwTestInputBinder::BindAbilityAction(const UObject* Action, ETarnwickInputTriggerEvent TriggerEvent, FGameplayTag Tag, FTagHandler Handler)
{
    const int32 Handle = NextHandle++;
    Bindings.Add(FBinding{Handle, Action, TriggerEvent, Tag, std::move(Handler)});
    return Handle;
}

bool UTwTestInputBinder::RemoveBindingByHandle(int32 Handle)
{
    // True only when an entry was really removed. Handles are not reused, so removing the same one
    // twice gives true and then false.
    return Bindings.RemoveAll([Handle](const FBinding& Binding) { return Binding.Handle == Handle; }) > 0;
}

void UTwTestInputBinder::Fire(const UObject* Action, ETarnwickInputTriggerEvent TriggerEvent)
{
    // Handlers may bind or unbind while they run, which would disturb a loop over Bindings itself.
    // With the copy, a binding removed during this call still fires once more, and one added waits
    // for the next Fire.
    const TArray<FBinding> Snapshot = Bindings;
    for (const FBinding& Binding : Snapshot)
    {
        if (Binding.Action == Action && Binding.Event == TriggerEvent) Binding.Handler(Binding.Tag);
    }
}

ATwTestAbilityPawn::ATwTestAbilityPawn()
{
    AbilitySystem = CreateDefaultSubobject<UTarnwickAbilitySystemComponent>(TEXT("AbilitySystemComponent"));
    // Switched off in the constructor, before begin play can read it, so that a test decides
    // itself when abilities are granted.
    AbilitySystem->GrantAbilitiesOnBeginPlay = false;
}

// The steps follow the engine's start order: create, initialise, choose the game mode, initialise
// actors, begin play. A failing ASSERT leaves this function only, so a caller other than SetUp
// carries on after it.
void FTwAbilityTest::StartWorld(UClass* GameModeClass)
{
    World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("TwAbilityTestMap")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    if (GameModeClass)
    {
        // The class must be in the world settings before SetGameMode runs, because the mode is
        // chosen from there. With a null class the whole step is skipped.
        World->GetWorldSettings()->DefaultGameMode = GameModeClass;
        ASSERT_TRUE(World->SetGameMode(FURL(TEXT("TwAbilityTestMap"))));
    }
    World->InitializeActorsForPlay(FURL(TEXT("TwAbilityTestMap")));
    World->BeginPlay();
}

void FTwAbilityTest::TearDown()
{
    // World may still be null here when StartWorld failed early. Garbage is collected after the
    // world is destroyed, so that what was made inside it can go too.
    if (World && IsValid(World)) World->DestroyWorld(false);
    World = nullptr;
    CollectGarbage();
}

ATwTestAbilityPawn* FTwAbilityTest::SpawnPawn(bool bDeferred)
{
    FActorSpawnParameters Parameters;
    // Deferring leaves the pawn's construction unfinished, so a test can change it first and must
    // then finish the spawn itself.
    Parameters.bDeferConstruction = bDeferred;
    return World->SpawnActor<ATwTestAbilityPawn>(Parameters);
}

// Builds an effect with one modifier on one attribute. Being infinite, it does not expire during a
// test, and the modifier's operation is left at its default.
UGameplayEffect* FTwAbilityTest::MakeEffect(const FGameplayAttribute& Attribute, float Magnitude)
{
    UGameplayEffect* Effect = NewObject<UTarnwickGameplayEffect>(World);
    Effect->DurationPolicy = EGameplayEffectDurationType::Infinite;
    FGameplayModifierInfo Info;
    Info.Attribute = Attribute;
    Info.ModifierMagnitude = FScalableFloat(Magnitude);
    Effect->Modifiers.Add(Info);
    return Effect;
}

FGameplayAbilitySpec FTwAbilityTest::SpecOf(UClass* AbilityClass, FGameplayTag InputTag, UObject* Source)
{
    // The grant refers to the class default object, which is const to its readers, while the spec
    // takes a non-const ability; hence the cast. The level is 1 and no input ID is set, since
    // input is matched by the tag added below.
    FGameplayAbilitySpec Spec(const_cast<UGameplayAbility*>(GetDefault<UGameplayAbility>(AbilityClass)), 1, INDEX_NONE, Source);
    Spec.DynamicAbilityTags.AddTag(InputTag);
    return Spec;
}
