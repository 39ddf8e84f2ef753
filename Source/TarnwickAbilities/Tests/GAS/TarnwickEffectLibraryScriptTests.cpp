// Scripts build effect definitions through the effect library.

#include "GameFramework/PlayerController.h"
#include "ScriptHost.h"
#include "TarnwickAbilityTestTypes.h"
#include "UObject/ReflectionBuilder.h"

// What the script reaches: the effect it edits, a tag, an attribute, and a sink for magnitudes.
class UTwEffectScriptTestLibrary : public UObject
{
    DECLARE_CLASS(UTwEffectScriptTestLibrary, UObject)

public:
    // The getters are static so that a script can call them without an object. They hand out
    // whatever the running test stored in the static fields below, which must therefore be set
    // before the script is called.
    static UGameplayEffect* GetEffect() { return Effect; }
    static FGameplayTagContainer GetWatched() { return FGameplayTagContainer(TwAbilityTest::Watched()); }
    // The attribute is resolved through reflection by name, so it depends on the set keeping a
    // property called Stamina.
    static FGameplayAttribute GetStamina() { return FGameplayAttribute(UTwTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Stamina")))); }
    // Values are appended, so an index in Taken equals the order of the script's calls.
    static void Take(const FGameplayEffectModifierMagnitude& Magnitude) { Taken.Add(Magnitude); }
    static UTarnwickAbilitySystemComponent* GetComponent() { return Component; }
    static UTarnwickGameplayAbility* GetAbility() { return Ability; }
    static FGameplayTag GetWatchedTag() { return TwAbilityTest::Watched(); }
    static void Answer(bool bAnswer) { Answers.Add(bAnswer); }

    // These statics are shared by all tests in the process. The tests clear the pointers at their
    // end, so that no later script gets an object from a finished world, and empty the array they
    // use before running.
    static inline UGameplayEffect* Effect = nullptr;
    static inline UTarnwickAbilitySystemComponent* Component = nullptr;
    static inline UTarnwickGameplayAbility* Ability = nullptr;
    static inline TArray<bool> Answers;
    static inline TArray<FGameplayEffectModifierMagnitude> Taken;
};

// Scripts reach only what is registered here, under the class name without its U prefix. Functions
// that take an argument also list its name.
IMPLEMENT_CLASS(UTwEffectScriptTestLibrary)
    .Function("GetEffect", &UTwEffectScriptTestLibrary::GetEffect, FUNC_BlueprintCallable)
    .Function("GetWatched", &UTwEffectScriptTestLibrary::GetWatched, FUNC_BlueprintCallable)
    .Function("GetStamina", &UTwEffectScriptTestLibrary::GetStamina, FUNC_BlueprintCallable)
    .Function("Take", &UTwEffectScriptTestLibrary::Take, FUNC_BlueprintCallable, {"Magnitude"})
    .Function("GetComponent", &UTwEffectScriptTestLibrary::GetComponent, FUNC_BlueprintCallable)
    .Function("GetAbility", &UTwEffectScriptTestLibrary::GetAbility, FUNC_BlueprintCallable)
    .Function("GetWatchedTag", &UTwEffectScriptTestLibrary::GetWatchedTag, FUNC_BlueprintCallable)
    .Function("Answer", &UTwEffectScriptTestLibrary::Answer, FUNC_BlueprintCallable, {"bAnswer"});

TEST_F(FTwAbilityTest, ScriptsBuildEffectsThroughTheLibrary)
{
    UTwEffectScriptTestLibrary::Effect = NewObject<UTarnwickGameplayEffect>(World);
    // Results from an earlier run would shift the indices checked below.
    UTwEffectScriptTestLibrary::Taken.Empty();
    FScriptHost Host;
    // Loading compiles the script, so a library function with a changed name or signature fails
    // here, before anything runs. In the script, None is simply an empty container that fills the
    // arguments the test does not use.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Effects"), TEXT("Effects.as"), R"(
        void main()
        {
            UGameplayEffect@ Effect = TwEffectScriptTestLibrary::GetEffect();
            FGameplayTagContainer Watched = TwEffectScriptTestLibrary::GetWatched();
            FGameplayTagContainer None;
            RZ_GameplayEffectLibrary::AddGrantedTargetTags(Effect, Watched, None);
            RZ_GameplayEffectLibrary::TargetTagsRequirements(Effect, None, None, Watched, None, None, None);
            FAttributeBasedFloat Based = RZ_GameplayEffectLibrary::AttributeBasedFloat_Source(TwEffectScriptTestLibrary::GetStamina(), true, 2.0);
            TwEffectScriptTestLibrary::Take(RZ_GameplayEffectLibrary::ModifierMagnitudeAttributeBasedFloat(Based));
            TwEffectScriptTestLibrary::Take(RZ_GameplayEffectLibrary::ModifierMagnitudeScalableFloat(RZ_GameplayEffectLibrary::ScalableFloatValue(5.0)));
        }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("Effects"), TEXT("void main()")));

    const UGameplayEffect* Effect = UTwEffectScriptTestLibrary::Effect;
    // The script changed the effect through a handle, so its edits are visible on the very object
    // created above.
    EXPECT_TRUE(Effect->GetGrantedTags().HasTagExact(TwAbilityTest::Watched()));
    const UTargetTagRequirementsGameplayEffectComponent* Requirements = Effect->FindComponent<UTargetTagRequirementsGameplayEffectComponent>();
    ASSERT_NE(Requirements, nullptr);
    // Watched was the third container passed to TargetTagsRequirements, and this pins that
    // position to the required tags of the ongoing requirements. Swapping arguments in the library
    // would show up here.
    EXPECT_TRUE(Requirements->OngoingTagRequirements.RequireTags.HasTagExact(TwAbilityTest::Watched()));
    // Entry 0 is the attribute-based magnitude and entry 1 the scalable one, following the two
    // Take calls. The count is asserted first because the lines below index into the array.
    ASSERT_EQ(UTwEffectScriptTestLibrary::Taken.Num(), 2);
    EXPECT_EQ(UTwEffectScriptTestLibrary::Taken[0].MagnitudeCalculationType, EGameplayEffectMagnitudeCalculation::AttributeBased);
    // The 2.0 given in the script arrives as a scalable coefficient, so it is read at a level; at
    // level 1 it gives 2.
    EXPECT_FLOAT_EQ(UTwEffectScriptTestLibrary::Taken[0].AttributeBasedMagnitude.Coefficient.GetValueAtLevel(1.f), 2.f);
    EXPECT_EQ(UTwEffectScriptTestLibrary::Taken[0].AttributeBasedMagnitude.BackingAttribute.AttributeToCapture.GetName(), TEXT("Stamina"));
    EXPECT_FLOAT_EQ(UTwEffectScriptTestLibrary::Taken[1].ScalableFloatMagnitude.GetValueAtLevel(1.f), 5.f);
    UTwEffectScriptTestLibrary::Effect = nullptr;
}

// Runs on its definition, with an owned-tag trigger on Watched.
class UTwScriptTriggeredAbility : public UTarnwickGameplayAbility
{
    DECLARE_CLASS(UTwScriptTriggeredAbility, UTarnwickGameplayAbility)

public:
    UTwScriptTriggeredAbility()
    {
        InstancingPolicy = EGameplayAbilityInstancingPolicy::NonInstanced;
        // The trigger source is GameplayEvent, the same source the script below asks about. A
        // query needs both the tag and the source to match.
        AbilityTriggers.Add(FAbilityTriggerData{TwAbilityTest::Watched(), EGameplayAbilityTriggerSource::GameplayEvent});
    }
};
IMPLEMENT_CLASS(UTwScriptTriggeredAbility);

TEST_F(FTwAbilityTest, ScriptsQueryAndChangeTheComponent)
{
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    // The component needs a set that holds Stamina before the script can set and read that
    // attribute.
    Pawn->AbilitySystem->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Pawn));
    Pawn->AbilitySystem->GiveAbility(SpecOf(UTwScriptTriggeredAbility::StaticClass()));
    UTwEffectScriptTestLibrary::Component = Pawn->AbilitySystem;
    UTwEffectScriptTestLibrary::Answers.Empty();
    const FGameplayAbilitySpecHandle Granted = Pawn->AbilitySystem->GiveAbility(SpecOf(UTwTestAbility::StaticClass()));
    // The script edits the ability's triggers and blocked tags, so the test takes the granted
    // instance, and the checks at the end read that same object.
    UTarnwickGameplayAbility* Ability = Cast<UTarnwickGameplayAbility>(Pawn->AbilitySystem->FindAbilitySpecFromHandle(Granted)->GetPrimaryInstance());
    ASSERT_NE(Ability, nullptr);
    UTwEffectScriptTestLibrary::Ability = Ability;
    FScriptHost Host;
    // The script records three answers. The trigger query gives true, then false while Watched is
    // blocked; the tag is unblocked again, and Stamina set to 42 reads back as 42, giving true. No
    // effect modifies the attribute, so base and current value agree, and 42 is exact in floating
    // point, so comparing with == works.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Component"), TEXT("Component.as"), R"(
        void main()
        {
            UTarnwickAbilitySystemComponent@ Component = TwEffectScriptTestLibrary::GetComponent();
            FGameplayTag Watched = TwEffectScriptTestLibrary::GetWatchedTag();
            TwEffectScriptTestLibrary::Answer(Component.HasAbilityThatRespondsToTrigger(Watched, EGameplayAbilityTriggerSource::GameplayEvent));
            Component.BlockTag(Watched);
            TwEffectScriptTestLibrary::Answer(Component.HasAbilityThatRespondsToTrigger(Watched, EGameplayAbilityTriggerSource::GameplayEvent));
            Component.UnblockTag(Watched);
            Component.SetAttributeBase(TwEffectScriptTestLibrary::GetStamina(), 42.0);
            UTarnwickGameplayAbility@ Ability = TwEffectScriptTestLibrary::GetAbility();
            Ability.AddAbilityTrigger(Watched, EGameplayAbilityTriggerSource::OwnedTagPresent);
            Ability.AddActivationBlockedTag(Watched);
            TwEffectScriptTestLibrary::Answer(Component.GetGameplayAttributeCurrentValue(TwEffectScriptTestLibrary::GetStamina()) == 42.0);
        }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("Component"), TEXT("void main()")));
    const TArray<bool> Expected = {true, false, true};
    EXPECT_EQ(UTwEffectScriptTestLibrary::Answers, Expected);
    // BlockTag and UnblockTag must balance out; a leftover tag would keep blocking abilities after
    // the script ends.
    EXPECT_TRUE(Pawn->AbilitySystem->GetBlockedAbilityTags().IsEmpty());
    // The script adds this trigger with OwnedTagPresent, a different source from the one it
    // queried, so it has no part in the recorded answers.
    EXPECT_TRUE(Ability->HasAbilityTrigger(TwAbilityTest::Watched(), EGameplayAbilityTriggerSource::OwnedTagPresent));
    EXPECT_TRUE(Ability->ActivationBlockedTags.HasTagExact(TwAbilityTest::Watched()));
    UTwEffectScriptTestLibrary::Component = nullptr;
    UTwEffectScriptTestLibrary::Ability = nullptr;
}

TEST_F(FTwAbilityTest, AControllerChangeRetriesOnlyASpawnAbilityOfALocallyControlledAvatar)
{
    struct FControllerCase
    {
        const char* Name;
        UClass* AbilityClass;
        bool bWithController;
        bool bActivated;
    };
    // The first row meets both conditions for a retry. The second takes away only the controller
    // and the third changes only the ability, so each condition is tested by itself.
    const FControllerCase Cases[] = {
        {"spawn ability, new controller", UTwTestOnSpawnAbility::StaticClass(), true, true},
        {"spawn ability, controller gone", UTwTestOnSpawnAbility::StaticClass(), false, false},
        {"input ability", UTwTestAbility::StaticClass(), true, false},
    };
    for (const FControllerCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new pawn per row keeps grants and activation counts from carrying over to the next
        // case.
        ATwTestAbilityPawn* Pawn = SpawnPawn();
        APlayerController* Controller = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
        ASSERT_NE(Controller, nullptr);
        const FGameplayAbilitySpecHandle Handle = Pawn->AbilitySystem->GiveAbility(SpecOf(Case.AbilityClass));
        // The cast to UTwTestAbility gives access to the Activations counter, which both ability
        // classes in the table must therefore provide.
        UTwTestAbility* Instance = Cast<UTwTestAbility>(Pawn->AbilitySystem->FindAbilitySpecFromHandle(Handle)->GetPrimaryInstance());
        ASSERT_NE(Instance, nullptr);
        // The instance knows its grant once it ran; it has ended since.
        ASSERT_TRUE(Pawn->AbilitySystem->TryActivateAbility(Handle));
        // Cancelling ends the run, so the ability is inactive when the controller change arrives
        // and a retry can show up as a new activation.
        Pawn->AbilitySystem->CancelAbilityHandle(Handle);
        // The count is taken after the preparatory run, so only activations caused by the handler
        // are measured. If it stands at 1 here, a retry makes it 2 and the difference is 1.
        const int32 Before = Instance->Activations;
        // The handler is called directly with no old controller, so the pawn is not actually
        // possessed in this test. The null new controller stands for losing control.
        Instance->OnControllerChanged_Response(Pawn, nullptr, Case.bWithController ? Controller : nullptr);
        EXPECT_EQ(Instance->Activations - Before, Case.bActivated ? 1 : 0);
    }
}
