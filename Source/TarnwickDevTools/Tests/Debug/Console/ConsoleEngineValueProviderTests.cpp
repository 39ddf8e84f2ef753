// The engine value provider's twelve sources over a listen host's world, and its class and actor
// scans spread over calls within their per-call step budget.

#include "AbilitySystemComponent.h"
#include "ConsoleProviderTestFixture.h"
#include "Debug/Console/Providers/RZ_ConsoleEngineValueProvider.h"
#include "Engine/LevelStreaming.h"
#include "GameFramework/DefaultPawn.h"
#include "GameplayAbility.h"
#include "GameplayAbilityTypes.h"
#include "GameplayEffect.h"
#include "GameplayTagsManager.h"
#include "HAL/FileManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "UObject/ReflectionBuilder.h"

// A small class tree for the class sources: a base, an abstract branch, a concrete leaf and a deprecated one.
class ATwEngineValueBase : public AActor
{
    DECLARE_CLASS(ATwEngineValueBase, AActor)
};
IMPLEMENT_CLASS(ATwEngineValueBase);
class ATwEngineValueAbstract : public ATwEngineValueBase
{
    DECLARE_CLASS(ATwEngineValueAbstract, ATwEngineValueBase)
};
IMPLEMENT_CLASS(ATwEngineValueAbstract).Abstract();
class ATwEngineValueLeaf : public ATwEngineValueAbstract
{
    DECLARE_CLASS(ATwEngineValueLeaf, ATwEngineValueAbstract)
};
IMPLEMENT_CLASS(ATwEngineValueLeaf);
class ATwEngineValueOld : public ATwEngineValueBase
{
    DECLARE_CLASS(ATwEngineValueOld, ATwEngineValueBase)
};
IMPLEMENT_CLASS(ATwEngineValueOld);

class UTwEngineValueDash : public UGameplayAbility
{
    DECLARE_CLASS(UTwEngineValueDash, UGameplayAbility)
};
IMPLEMENT_CLASS(UTwEngineValueDash);

class UTwEngineValueHaste : public UGameplayEffect
{
    DECLARE_CLASS(UTwEngineValueHaste, UGameplayEffect)

public:
    UTwEngineValueHaste() { DurationPolicy = EGameplayEffectDurationType::Infinite; }
};
IMPLEMENT_CLASS(UTwEngineValueHaste);

namespace
{
using ESource = ERZ_ConsoleEngineValueSource;

class FTwConsoleEngineValueTest : public FTwConsoleProviderTest
{
protected:
    URZ_ConsoleEngineValueProvider* Make(ESource Source, UClass* Constraint = nullptr)
    {
        URZ_ConsoleEngineValueProvider* Provider = FTwConsoleProviderTest::Make<URZ_ConsoleEngineValueProvider>();
        Provider->Source = Source;
        Provider->ClassConstraint = Constraint;
        return Provider;
    }
    // Asks until the scan has published (bounded), returning the last answer.
    TArray<FRZ_ConsoleOption> CompleteFully(const URZ_ConsoleEngineValueProvider& Provider, const FRZ_ConsoleValueContext& Query, int32* OutCalls = nullptr)
    {
        TArray<FRZ_ConsoleOption> Options = Provider.Complete(Query);
        int32 Calls = 1;
        while (Provider.IsPending(Query) && Calls < 10000)
        {
            Options = Provider.Complete(Query);
            ++Calls;
        }
        EXPECT_FALSE(Provider.IsPending(Query));
        if (OutCalls) *OutCalls = Calls;
        return Options;
    }
    UAbilitySystemComponent* GivePawnAbilities()
    {
        APawn* Pawn = World->SpawnActor<ADefaultPawn>();
        Controller->Possess(Pawn);
        UAbilitySystemComponent* Abilities = NewObject<UAbilitySystemComponent>(Pawn, TEXT("Abilities"));
        Pawn->AddOwnedComponent(Abilities);
        Abilities->RegisterComponent();
        return Abilities;
    }
};

TEST(TwConsoleEngineValues, TheDefaultsOfferClassesWithoutATypeAndRefreshEachSecond)
{
    const URZ_ConsoleEngineValueProvider* Defaults = GetDefault<URZ_ConsoleEngineValueProvider>();
    EXPECT_EQ(Defaults->Source, ESource::Classes);
    EXPECT_TRUE(Defaults->TypeId.IsNone());
    EXPECT_EQ(Defaults->RefreshSeconds, TOptional<float>(1.0f));
    EXPECT_EQ(Defaults->ClassConstraint, nullptr);
    EXPECT_FALSE(Defaults->bConcreteClassesOnly);
    EXPECT_FALSE(Defaults->bClassNameOnly);
}

// The class sources: paths or names, abstract classes kept or skipped, deprecated ones never offered,
// nothing without a filter, and a changed filter starting over.
TEST_F(FTwConsoleEngineValueTest, ClassValuesFollowTheFilterAndTheClassOptions)
{
    // The old class is deprecated for this test only.
    struct FDeprecated
    {
        FDeprecated() { ATwEngineValueOld::StaticClass()->ClassFlags = EClassFlags(ATwEngineValueOld::StaticClass()->ClassFlags | CLASS_Deprecated); }
        ~FDeprecated() { ATwEngineValueOld::StaticClass()->ClassFlags = EClassFlags(ATwEngineValueOld::StaticClass()->ClassFlags & ~CLASS_Deprecated); }
    } const Deprecated;
    URZ_ConsoleEngineValueProvider* Provider = Make(ESource::Classes, ATwEngineValueBase::StaticClass());
    EXPECT_TRUE(Provider->Complete(FRZ_ConsoleValueContext()).IsEmpty());
    TArray<FString> Paths = Values(CompleteFully(*Provider, Context()));
    Paths.Sort();
    EXPECT_EQ(Paths, (TArray<FString>{ATwEngineValueAbstract::StaticClass()->GetPathName(), ATwEngineValueBase::StaticClass()->GetPathName(),
                                      ATwEngineValueLeaf::StaticClass()->GetPathName()}));

    URZ_ConsoleEngineValueProvider* Names = Make(ESource::Classes, ATwEngineValueBase::StaticClass());
    Names->bClassNameOnly = true;
    Names->bConcreteClassesOnly = true;
    TArray<FString> Concrete = Values(CompleteFully(*Names, Context()));
    Concrete.Sort();
    EXPECT_EQ(Concrete, (TArray<FString>{TEXT("TwEngineValueBase"), TEXT("TwEngineValueLeaf")}));
    const TArray<FRZ_ConsoleOption> Options = CompleteFully(*Names, Context());
    ASSERT_FALSE(Options.IsEmpty());
    EXPECT_EQ(Options[0].Detail, Options[0].Value);

    // The query's parameter class stands before the constraint; a new filter starts the scan again.
    FRZ_ConsoleValueContext Narrow = Context();
    Narrow.ParameterClass = ATwEngineValueLeaf::StaticClass();
    Names->Complete(Narrow);
    EXPECT_EQ(Values(CompleteFully(*Names, Narrow)), (TArray<FString>{TEXT("TwEngineValueLeaf")}));
    EXPECT_TRUE(CompleteFully(*Make(ESource::Classes), Context()).IsEmpty()) << "no filter, no classes";
}

// Each call takes at most 1024 steps of the scan; the list grows call by call until it is published.
TEST_F(FTwConsoleEngineValueTest, ActorScansStayWithinTheirStepsPerCall)
{
    for (int32 Index = 0; Index < 3000; ++Index) World->SpawnActor<ATwEngineValueLeaf>();
    URZ_ConsoleEngineValueProvider* Provider = Make(ESource::ActorNames, ATwEngineValueBase::StaticClass());
    const TArray<FRZ_ConsoleOption> First = Provider->Complete(Context());
    EXPECT_TRUE(Provider->IsPending(Context()));
    EXPECT_LE(First.Num(), URZ_ConsoleEngineValueProvider::ScanStepsPerCall);
    int32 Calls = 0;
    const TArray<FRZ_ConsoleOption> All = CompleteFully(*Provider, Context(), &Calls);
    EXPECT_EQ(All.Num(), 3000);
    // 3000 actors at 1024 steps a call: the first call and at least two more.
    EXPECT_GE(1 + Calls, 3);
    EXPECT_EQ(All[0].Detail, TEXT("TwEngineValueLeaf"));

    // Actor classes: each actor's class and its parents down to the filter, once each.
    URZ_ConsoleEngineValueProvider* Classes = Make(ESource::ActorClasses, ATwEngineValueBase::StaticClass());
    Classes->bClassNameOnly = true;
    TArray<FString> Names = Values(CompleteFully(*Classes, Context()));
    Names.Sort();
    EXPECT_EQ(Names, (TArray<FString>{TEXT("TwEngineValueAbstract"), TEXT("TwEngineValueBase"), TEXT("TwEngineValueLeaf")}));
    EXPECT_TRUE(CompleteFully(*Make(ESource::ActorClasses), Context()).IsEmpty()) << "no filter, no classes";
}

// The scanned sources hand out their list itself: a list held by a caller never changes under it,
// the finished list is the same one on every call until the next scan, and Complete gives the same values.
TEST_F(FTwConsoleEngineValueTest, ScannedListsAreSharedAndNeverChangeUnderTheirHolder)
{
    for (int32 Index = 0; Index < 3000; ++Index) World->SpawnActor<ATwEngineValueLeaf>();
    URZ_ConsoleEngineValueProvider* Provider = Make(ESource::ActorNames, ATwEngineValueBase::StaticClass());
    Provider->RefreshSeconds.Reset();
    // A call scans for about 1 ms after its first step, so on a busy machine the first calls may find
    // nothing yet: the list held is the first one with values (the steps' cap keeps the scan going).
    TSharedRef<const TArray<FRZ_ConsoleOption>> Partial = Provider->CompleteShared(Context());
    for (int32 Calls = 0; Partial->IsEmpty() && Provider->IsPending(Context()) && Calls < 10000; ++Calls)
    {
        Partial = Provider->CompleteShared(Context());
    }
    ASSERT_TRUE(Provider->IsPending(Context()));
    const TArray<FString> PartialValues = Values(*Partial);
    ASSERT_FALSE(PartialValues.IsEmpty());
    // Only the first list is held while the scan goes on, so the scan copies its list once.
    for (int32 Calls = 0; Provider->IsPending(Context()) && Calls < 10000; ++Calls) Provider->CompleteShared(Context());
    ASSERT_FALSE(Provider->IsPending(Context()));
    const TSharedRef<const TArray<FRZ_ConsoleOption>> Last = Provider->CompleteShared(Context());
    EXPECT_EQ(Values(*Partial), PartialValues) << "the list handed out first stays as it was";
    EXPECT_EQ(Last->Num(), 3000);

    const TSharedRef<const TArray<FRZ_ConsoleOption>> Again = Provider->CompleteShared(Context());
    EXPECT_EQ(Again.ToSharedPtr().get(), Last.ToSharedPtr().get()) << "the finished list is handed out without a copy";
    EXPECT_EQ(Values(Provider->Complete(Context())), Values(*Last));

    // A source that adds to the scan's values answers the same both ways too.
    URZ_ConsoleEngineValueProvider* Classes = Make(ESource::Classes, ATwEngineValueBase::StaticClass());
    const TArray<FString> ClassValues = Values(CompleteFully(*Classes, Context()));
    EXPECT_FALSE(ClassValues.IsEmpty());
    EXPECT_EQ(Values(*Classes->CompleteShared(Context())), ClassValues);
    EXPECT_EQ(Values(Classes->Complete(Context())), ClassValues);
}

TEST_F(FTwConsoleEngineValueTest, AbilitiesAndEffectsComeFromThePawnsAbilitySystem)
{
    EXPECT_TRUE(Make(ESource::ActiveAbilities)->Complete(Context()).IsEmpty()) << "no pawn";
    UAbilitySystemComponent* Abilities = GivePawnAbilities();
    UGameplayTagsManager& Tags = UGameplayTagsManager::Get();
    UTwEngineValueDash* Dash = NewObject<UTwEngineValueDash>(Abilities, TEXT("Dash"));
    Dash->AbilityTags.AddTag(Tags.AddNativeGameplayTag(TEXT("Ability.TwDash")));
    Abilities->GiveAbility(FGameplayAbilitySpec(Dash));
    Abilities->GiveAbility(FGameplayAbilitySpec(NewObject<UTwEngineValueDash>(Abilities, TEXT("Idle"))));
    Abilities->GetActivatableAbilities()[0].ActiveCount = 1;

    const TArray<FRZ_ConsoleOption> Granted = CompleteFully(*Make(ESource::AbilityActivation, UTwEngineValueDash::StaticClass()), Context());
    const FRZ_ConsoleOption* ByClass = Granted.FindByPredicate([](const FRZ_ConsoleOption& O) { return O.Value == TEXT("TwEngineValueDash"); });
    const FRZ_ConsoleOption* ByTag = Granted.FindByPredicate([](const FRZ_ConsoleOption& O) { return O.Value == TEXT("Ability.TwDash"); });
    ASSERT_NE(ByClass, nullptr);
    ASSERT_NE(ByTag, nullptr);
    EXPECT_EQ(ByTag->Detail, TEXT("Granted ability tag"));
    // The class scan found the class first (its path); the granted ability adds its bare name once.
    EXPECT_EQ(Values(Granted).FilterByPredicate([](const FString& V) { return V == TEXT("TwEngineValueDash"); }).Num(), 1);
    EXPECT_TRUE(Values(Granted).Contains(UTwEngineValueDash::StaticClass()->GetPathName()));

    EXPECT_EQ(Values(Make(ESource::ActiveAbilities)->Complete(Context())), (TArray<FString>{TEXT("Dash")}));

    const FActiveGameplayEffectHandle Handle = Abilities->ApplyGameplayEffectToSelf(GetDefault<UTwEngineValueHaste>(), 1.0f, Abilities->MakeEffectContext());
    ASSERT_TRUE(Handle.IsValid());
    const FString HandleText = FString::Printf(TEXT("%u"), static_cast<uint32>(Handle.Handle));
    const TArray<FRZ_ConsoleOption> Local = Make(ESource::ActiveEffects)->Complete(Context());
    const FString EffectName = GetDefault<UTwEngineValueHaste>()->GetName();
    EXPECT_EQ(Values(Local), (TArray<FString>{EffectName, HandleText}));
    ASSERT_EQ(Local.Num(), 2);
    EXPECT_EQ(Local[0].Detail, TEXT("Active effect name"));
    EXPECT_EQ(Local[1].Detail, EffectName);
    FRZ_ConsoleValueContext Remote = Context();
    Remote.bRemoteValues = true;
    EXPECT_EQ(Values(Make(ESource::ActiveEffects)->Complete(Remote)), (TArray<FString>{EffectName}));
}

TEST_F(FTwConsoleEngineValueTest, ListSourcesAreReadOnEveryCall)
{
    // Maps: one per map document of the content folder.
    TArray<FString> MapFiles;
    IFileManager::Get().FindFiles(MapFiles, *FPaths::Combine(FPaths::ProjectContentDir(), TEXT("Maps")), TEXT(".json"));
    const TArray<FRZ_ConsoleOption> Maps = Make(ESource::Maps)->Complete(Context());
    EXPECT_EQ(Maps.Num(), MapFiles.Num());
    ASSERT_FALSE(Maps.IsEmpty());
    EXPECT_TRUE(Maps[0].Value.StartsWith(TEXT("/Game/Maps/")));
    EXPECT_TRUE(Maps[0].Value.EndsWith(Maps[0].Detail));

    // Streaming levels: "All" first.
    const TArray<FRZ_ConsoleOption> Levels = Make(ESource::StreamingLevels)->Complete(Context());
    ASSERT_FALSE(Levels.IsEmpty());
    EXPECT_EQ(Levels[0].Value, TEXT("All"));
    EXPECT_EQ(Levels[0].Detail, TEXT("All streaming levels"));
    EXPECT_EQ(Levels.Num(), 1 + World->GetStreamingLevels().FilterByPredicate([](const ULevelStreaming* L) { return L != nullptr; }).Num());

    // Keys: a chord keeps what is typed up to its last plus sign.
    FRZ_ConsoleValueContext Chord = Context();
    Chord.Input = TEXT("LeftControl+LeftShift+W");
    const TArray<FString> Keys = Values(Make(ESource::Keys)->Complete(Chord));
    EXPECT_TRUE(Keys.Contains(TEXT("LeftControl+LeftShift+SpaceBar")));
    EXPECT_TRUE(Keys.ContainsByPredicate([](const FString& Key) { return !Key.StartsWith(TEXT("LeftControl+LeftShift+")); }) == false);
    EXPECT_TRUE(Values(Make(ESource::Keys)->Complete(Context())).Contains(TEXT("SpaceBar")));

    // Axis keys and axes: this engine has no axis configuration.
    EXPECT_TRUE(Make(ESource::AxisKeys)->Complete(Context()).IsEmpty());
    EXPECT_TRUE(Make(ESource::Axes)->Complete(Context()).IsEmpty());

    // Cheat scripts: the game configuration's sections named CheatScript.*, in any case.
    GConfig->SetString(TEXT("cheatscript.TwFlyAround"), TEXT("Cmd"), TEXT("Fly"), GGameIni);
    GConfig->SetString(TEXT("TwNotACheatScript"), TEXT("Cmd"), TEXT("Fly"), GGameIni);
    const TArray<FRZ_ConsoleOption> Scripts = Make(ESource::CheatScripts)->Complete(Context());
    if (FConfigFile* Game = GConfig->Find(GGameIni))
    {
        Game->RemoveSection(TEXT("cheatscript.TwFlyAround"));
        Game->RemoveSection(TEXT("TwNotACheatScript"));
    }
    EXPECT_EQ(Values(Scripts), (TArray<FString>{TEXT("cheatscript.TwFlyAround")}));
    ASSERT_EQ(Scripts.Num(), 1);
    EXPECT_EQ(Scripts[0].Detail, TEXT("Game config cheat script"));

    // Without a player every source is empty.
    for (int32 Source = 0; Source <= static_cast<int32>(ESource::CheatScripts); ++Source)
    {
        SCOPED_TRACE(Source);
        EXPECT_TRUE(Make(static_cast<ESource>(Source), AActor::StaticClass())->Complete(FRZ_ConsoleValueContext()).IsEmpty());
    }
}
}
