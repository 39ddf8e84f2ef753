/*
 * Applies buff effects between ability system components and checks what reaches the callback
 * subsystem and what is logged when nothing does. The fixture registers a native callback in SetUp
 * that copies each granted-tags payload into Received, so a test applies a buff through ApplyFrom
 * and then inspects that array. Reporting depends on a chain from effect context to instigating
 * component to owning pawn to player state, and the tests cut it at different links. The last test
 * needs no world and covers looking up the UI data component of an effect.
 */
#include "TarnwickAbilityTestTypes.h"

#include "GAS/RZ_BuffGameplayEffect.h"
#include "GAS/RZ_GameplayEffectUIData.h"
#include "GAS/RZ_TriggerCallbackGrantedTags.h"
#include "GameFramework/PlayerState.h"
#include "Logging/LogCapture.h"
#include "RZ_CallbackSubsystem.h"
#include "System/TarnwickGameplayTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

// An actor (no pawn) with the game's ability system component.
class ATwTestAbilityHolder : public AActor
{
    DECLARE_CLASS(ATwTestAbilityHolder, AActor)

public:
    // The component is a default subobject, so a spawned holder can instigate effects at once
    // while still failing a check for a pawn owner.
    ATwTestAbilityHolder() { AbilitySystem = CreateDefaultSubobject<UTarnwickAbilitySystemComponent>(TEXT("AbilitySystemComponent")); }
    TObjectPtr<UTarnwickAbilitySystemComponent> AbilitySystem;
};
IMPLEMENT_CLASS(ATwTestAbilityHolder).Property("AbilitySystem", &ThisClass::AbilitySystem);

// A buff granting Watched.
class UTwTestWatchedBuff : public URZ_BuffGameplayEffect
{
    DECLARE_CLASS(UTwTestWatchedBuff, URZ_BuffGameplayEffect)

public:
    UTwTestWatchedBuff()
    {
        // Granted tags belong to an effect that stays active on its target, which an instant one
        // does not.
        DurationPolicy = EGameplayEffectDurationType::Infinite;
        FInheritedTagContainer Granted;
        Granted.AddTag(TwAbilityTest::Watched());
        FindOrAddComponent<UTargetTagsGameplayEffectComponent>(FName(TEXT("Tags"))).SetAndApplyTargetTagChanges(Granted);
    }
};
IMPLEMENT_CLASS(UTwTestWatchedBuff);

// A buff granting nothing.
class UTwTestEmptyBuff : public URZ_BuffGameplayEffect
{
    DECLARE_CLASS(UTwTestEmptyBuff, URZ_BuffGameplayEffect)

public:
    // With no tags component added, the set of granted tags stays empty, which is the case the
    // no-tags test needs.
    UTwTestEmptyBuff() { DurationPolicy = EGameplayEffectDurationType::Instant; }
};
IMPLEMENT_CLASS(UTwTestEmptyBuff);

namespace
{
class FTwEffectCallbackTest : public FTwAbilityTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the subsystem lookup below already uses World.
        FTwAbilityTest::SetUp();
        Callbacks = URZ_CallbackSubsystem::Get(World);
        ASSERT_NE(Callbacks, nullptr);
        // The lambda captures this and writes to Received, so it relies on the fixture outliving
        // any broadcast.
        Callbacks->RegisterNativeCallback(TarnwickGameplayTags::Triggers_Tags_Granted, StaticStruct<FTriggerPayload_Tags_Granted>(),
                                          FRZ_NativeCallbackDelegate::CreateLambda([this](UWorld*, const FInstancedStruct& Payload) {
                                              // GetPtr gives null when the payload holds another
                                              // struct type, so only matching payloads are
                                              // counted. The payload is copied because the tests
                                              // read it after the callback has returned.
                                              if (const FTriggerPayload_Tags_Granted* Granted = Payload.GetPtr<FTriggerPayload_Tags_Granted>()) Received.Add(*Granted);
                                          }));
    }
    void TearDown() override
    {
        // The log category is a global that outlives the fixture, so a raised verbosity would leak
        // into later tests. Doing this in TearDown covers a test that stops early at a failed
        // ASSERT.
        LogTarnwickGameplayEffect.ResetToDefaultVerbosity();
        FTwAbilityTest::TearDown();
    }
    // Applies the buff from Instigator's component to Target's.
    void ApplyFrom(UAbilitySystemComponent* Instigator, UAbilitySystemComponent* Target, UClass* BuffClass)
    {
        // A null Instigator yields an empty context, which is how a test produces an effect
        // without a source component.
        const FGameplayEffectContextHandle Context = Instigator ? Instigator->MakeEffectContext() : FGameplayEffectContextHandle();
        // The spec is built on the class default object and applied by the target itself, so the
        // instigator is known only through the context.
        Target->ApplyGameplayEffectSpecToSelf(FGameplayEffectSpec(GetDefault<UGameplayEffect>(BuffClass), Context));
    }

    URZ_CallbackSubsystem* Callbacks = nullptr;
    TArray<FTriggerPayload_Tags_Granted> Received;
};
}

TEST_F(FTwEffectCallbackTest, ABuffAppliedByAPlayersPawnReportsItsGrantedTags)
{
    ATwTestAbilityPawn* Player = SpawnPawn();
    APlayerState* State = World->SpawnActor<APlayerState>(APlayerState::StaticClass());
    ASSERT_NE(State, nullptr);
    // The player state is what tells this pawn from Creature, which is spawned the same way but
    // never gets one.
    Player->SetPlayerState(State);
    ATwTestAbilityPawn* Creature = SpawnPawn();

    // Every buff carries the reporting component under its class's name.
    const URZ_TriggerCallbackGrantedTags* Reporter = GetDefault<UGameplayEffect>(UTwTestWatchedBuff::StaticClass())->FindComponent<URZ_TriggerCallbackGrantedTags>();
    ASSERT_NE(Reporter, nullptr);
    EXPECT_EQ(Reporter->GetName(), TEXT("URZ_TriggerCallbackGrantedTags"));

    ApplyFrom(Player->AbilitySystem, Creature->AbilitySystem, UTwTestWatchedBuff::StaticClass());
    ASSERT_EQ(Received.Num(), 1);
    EXPECT_TRUE(Received[0].GrantedTags.HasTagExact(TwAbilityTest::Watched()));
    EXPECT_EQ(Received[0].GrantedTags.Num(), 1);
    EXPECT_EQ(Received[0].PlayerContext.Get(), State);
    // The subsystem keeps its own record of the broadcast, checked here apart from the delegate.
    ASSERT_EQ(Callbacks->GetHistory().Num(), 1);
    EXPECT_EQ(Callbacks->GetHistory()[0].Category, TarnwickGameplayTags::Triggers_Tags_Granted);

    // A creature's buff concerns no player: nothing, and nothing logged.
    FLogCapture Capture;
    // The roles are swapped: the target now has a player state and the instigator has none, so the
    // instigator decides whether a report is made.
    ApplyFrom(Creature->AbilitySystem, Player->AbilitySystem, UTwTestWatchedBuff::StaticClass());
    // The count is still the 1 left by the first application, so the second added nothing.
    EXPECT_EQ(Received.Num(), 1);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
}

TEST_F(FTwEffectCallbackTest, ABrokenChainFromContextToCallbacksWarnsAndEmitsNothing)
{
    ATwTestAbilityPawn* Target = SpawnPawn();
    ATwTestAbilityHolder* Holder = World->SpawnActor<ATwTestAbilityHolder>(ATwTestAbilityHolder::StaticClass());
    ASSERT_NE(Holder, nullptr);
    struct FChainCase
    {
        const char* Name;
        UAbilitySystemComponent* Instigator;
        const TCHAR* Message;
    };
    // Each row breaks the chain one link later: first the context has no source component, then
    // the component exists but its owner is a plain actor.
    const FChainCase Cases[] = {
        {"no instigator", nullptr, TEXT("URZ_TriggerCallbackGrantedTags::OnGameplayEffectApplied: The SourceASC was null")},
        {"instigator not a pawn", Holder->AbilitySystem, TEXT("URZ_TriggerCallbackGrantedTags::OnGameplayEffectApplied: The OwnerActor was not a Pawn")},
    };
    for (const FChainCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A fresh capture per row keeps one case's warning from satisfying the next.
        FLogCapture Capture;
        ApplyFrom(Case.Instigator, Target->AbilitySystem, UTwTestWatchedBuff::StaticClass());
        EXPECT_TRUE(Capture.Contains(Case.Message, ELogVerbosity::Warning));
    }
    EXPECT_TRUE(Received.IsEmpty());
}

TEST_F(FTwEffectCallbackTest, ABuffGrantingNoTagsSaysSoAndEmitsNothing)
{
    ATwTestAbilityPawn* Player = SpawnPawn();
    // With a valid pawn and player state, the missing tags are the only reason left for silence.
    Player->SetPlayerState(World->SpawnActor<APlayerState>(APlayerState::StaticClass()));
    // The expected message is logged at Verbose, so the category must let that level through
    // before the buff is applied.
    LogTarnwickGameplayEffect.SetVerbosity(ELogVerbosity::Verbose);
    FLogCapture Capture;
    ApplyFrom(Player->AbilitySystem, Player->AbilitySystem, UTwTestEmptyBuff::StaticClass());
    EXPECT_TRUE(Received.IsEmpty());
    // The message is matched in two fragments, leaving the text between them unchecked.
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_TriggerCallbackGrantedTags::OnGameplayEffectApplied, "), ELogVerbosity::Verbose));
    EXPECT_TRUE(Capture.Contains(TEXT(": There were no granted tags in this gameplay effect"), ELogVerbosity::Verbose));
}

TEST(TwGameplayEffectUIData, UIDataIsFoundAsAComponentOfItsEffect)
{
    UGameplayEffect* Effect = NewObject<UTarnwickGameplayEffect>();
    URZ_GameplayEffectUIData& UIData = Effect->FindOrAddComponent<URZ_GameplayEffectUIData>(FName(TEXT("UIData")));
    UIData.DisplayName = FText::FromString(TEXT("Warm"));
    UIData.UICategory = TwAbilityTest::Watched();
    UIData.UILevelMaximum = 3;
    // The lookup asks for the base class although the derived one was added, so it must match
    // subclasses. Comparing addresses shows that the same object comes back, not a copy.
    const UGameplayEffectUIData* Found = Effect->FindComponent<UGameplayEffectUIData>();
    ASSERT_EQ(Found, &UIData);
    const URZ_GameplayEffectUIData* Typed = Cast<URZ_GameplayEffectUIData>(Found);
    ASSERT_NE(Typed, nullptr);
    EXPECT_EQ(Typed->DisplayName.ToString(), TEXT("Warm"));
    EXPECT_EQ(Typed->UILevelMaximum, 3);
    // The interface reads its fields by name.
    for (const TCHAR* Name : {TEXT("DisplayName"), TEXT("Description"), TEXT("Icon"), TEXT("UICategory"), TEXT("UITags"), TEXT("UIIntensityStyle"),
                              TEXT("UILevelStyle"), TEXT("UILevelMaximum")})
    {
        // Renaming a field or dropping it from reflection would still compile, but a lookup by
        // name would then return null.
        EXPECT_NE(URZ_GameplayEffectUIData::StaticClass()->FindPropertyByName(FName(Name)), nullptr) << Name;
    }
}
