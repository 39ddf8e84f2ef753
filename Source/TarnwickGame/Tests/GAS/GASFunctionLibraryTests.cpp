/*
 * Checks the ability system helper library and the leaf tag cache against pawns and tagged objects
 * spawned in the fixture's world. Null inputs must give neutral answers, and four of the calls
 * must also log an error. Tag queries read an object's tags through the tag interface, while the
 * blocking check looks at the ability system component and uses the actor's own tags where there
 * is none. The effect queries work on handles from effects applied one after another to a single
 * component, so the order of those steps decides what each check expects.
 */
#include "GAS/Library/TarnwickGASFunctionLibrary.h"
#include "GameplayTagAssetInterface.h"
#include "Logging/LogCapture.h"
#include "NativeGameplayTags.h"
#include "TarnwickAbilityTestTypes.h"
#include "UObject/ReflectionBuilder.h"

// An object that owns the tags a test gives it.
class UTwTaggedObject : public UObject, public IGameplayTagAssetInterface
{
    DECLARE_CLASS(UTwTaggedObject, UObject)

public:
    UTwTaggedObject() = default;
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override
    {
        // Counts the calls so that a test can tell how often one query fetches the tags. The
        // counter is mutable because the interface method is const.
        ++Asked;
        // Adds to the caller's container and does not clear it first, so tags already in there
        // remain.
        TagContainer.AppendTags(OwnedTags);
    }
    FGameplayTagContainer OwnedTags;
    mutable int32 Asked = 0;
};

// An actor that owns tags and has no ability system component.
class ATwTaggedActor : public AActor, public IGameplayTagAssetInterface
{
    DECLARE_CLASS(ATwTaggedActor, AActor)

public:
    ATwTaggedActor() = default;
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override { TagContainer.AppendTags(OwnedTags); }
    FGameplayTagContainer OwnedTags;
};

// The C++ base supplies the method; Implements also records the interface in the class's
// reflection data, where a lookup by interface class can find it.
IMPLEMENT_CLASS(UTwTaggedObject).Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>();
IMPLEMENT_CLASS(ATwTaggedActor).Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>();

namespace
{
FGameplayTag LibTag(const char* Name)
{
    // Must come before the request, which finds registered tags only. This lets a test use a tag
    // name that is listed nowhere else.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}
}

class FGASFunctionLibraryTest : public FTwAbilityTest
{
protected:
    // Names the attribute through the set's class and not through an instance, so the value works
    // with whichever pawn carries such a set.
    FGameplayAttribute Health() const { return Attr(UTwTestVitalsSet::StaticClass(), TEXT("Health")); }
    FGameplayAttribute Stamina() const { return Attr(UTwTestVitalsSet::StaticClass(), TEXT("Stamina")); }
};

TEST_F(FGASFunctionLibraryTest, NullInputsAnswerNeutralValues)
{
    using Lib = UTarnwickGASFunctionLibrary;
    const FGameplayTag Tag = LibTag("LibTest.Null");
    const FGameplayTagContainer Tags(Tag);
    // Has to exist before the table below, since the library calls run while the table is being
    // filled and their messages would otherwise be missed.
    FLogCapture Capture;
    struct FCase
    {
        const char* Call;
        bool bAnswer;
        bool bWant;
        const TCHAR* Logged;  // null: nothing logged
    };
    FGameplayEffectSpec Spec;
    TArray<FGameplayEffectSpec> Specs;
    // One entry is put in beforehand so that the null call can be seen to leave the array alone:
    // the count must still be 1, neither cleared nor extended.
    Specs.AddDefaulted();
    // Called outside the table because it answers through its array argument. Its row then records
    // whether the count is unchanged.
    Lib::GetAllActiveGameplayEffectSpecs(nullptr, Specs);
    // Each row holds an answer already computed, next to the wanted one. Neutral means false for
    // the tag queries, an unset optional where a value is returned, and an empty list or
    // container, which is why the IsEmpty rows want true.
    const FCase Cases[] = {
        {"DoesGameplayEffectModifyAttribute", Lib::DoesGameplayEffectModifyAttribute(nullptr, Health()), false,
         TEXT("UTarnwickGASFunctionLibrary::DoesGameplayEffectModifyAttribute Passed a null GameplayEffect")},
        {"HasDuration", Lib::HasDuration(nullptr), false, nullptr},
        {"FindGameplayEffectSpecFromGEHandle", Lib::FindGameplayEffectSpecFromGEHandle(FActiveGameplayEffectHandle(), Spec, true), false, nullptr},
        {"GetActiveGameplayEffectLevel", Lib::GetActiveGameplayEffectLevel(FActiveGameplayEffectHandle()).IsSet(), false, nullptr},
        {"GetActiveGEHandlesWithEqualClassAndLevel", Lib::GetActiveGEHandlesWithEqualClassAndLevel(nullptr, FActiveGameplayEffectHandle(1)).IsEmpty(),
         true, TEXT("UTarnwickGASFunctionLibrary::GetActiveGEHandlesWithEqualClassAndLevel Passed a null AbilitySystemComponent")},
        {"GetAllActiveGameplayEffectSpecs", Specs.Num() == 1, true,
         TEXT("UTarnwickGASFunctionLibrary::GetAllActiveGameplayEffectSpecs Passed a null AbilitySystemComponent")},
        {"GetGameplayEffectSpecFromActiveEffectSpecHandle",
         Lib::GetGameplayEffectSpecFromActiveEffectSpecHandle(nullptr, FActiveGameplayEffectHandle(1)).IsSet(), false,
         TEXT("GetGameplayEffectSpecHandleFromActiveEffectSpecHandle() called with an invalid Ability System Component")},
        {"GetOwnedGameplayTags", Lib::GetOwnedGameplayTags(nullptr).IsEmpty(), true, nullptr},
        {"HasMatchingGameplayTag", Lib::HasMatchingGameplayTag(nullptr, Tag), false, nullptr},
        {"HasExactMatchingGameplayTag", Lib::HasExactMatchingGameplayTag(nullptr, Tag), false, nullptr},
        {"HasAnyMatchingGameplayTags", Lib::HasAnyMatchingGameplayTags(nullptr, Tags), false, nullptr},
        {"HasAllMatchingGameplayTags", Lib::HasAllMatchingGameplayTags(nullptr, Tags), false, nullptr},
        {"HasAnyExactMatchingGameplayTags", Lib::HasAnyExactMatchingGameplayTags(nullptr, Tags), false, nullptr},
        {"IsBlockedByTag", Lib::IsBlockedByTag(nullptr, Tag), false, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Call);
        EXPECT_EQ(Case.bAnswer, Case.bWant);
    }
    for (const FCase& Case : Cases)
    {
        // A row with a message looks for that exact text. A silent row looks for its own name in
        // the library's message form, such as "::HasDuration ", where the closing space keeps a
        // name from matching the start of a longer one.
        const bool bLogged = Capture.Contains(FName(TEXT("LogTarnwickGASLibrary")), ELogVerbosity::Error,
                                              Case.Logged ? FString(Case.Logged) : FString(TEXT("::")) + FString(Case.Call) + TEXT(" "));
        EXPECT_EQ(bLogged, Case.Logged != nullptr) << Case.Call;
    }
    // Equals the number of rows with a message text. The count also catches a call that logs
    // twice, or one that logs in a wording the search above does not look for.
    EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogTarnwickGASLibrary"))).Num(), 4) << "only the calls that say so log";
    Lib::ResetAttributesBaseToDefaultValue(nullptr);  // nothing, and no crash
}

TEST_F(FGASFunctionLibraryTest, ObjectTagQueriesFollowParentsAndExactness)
{
    using Lib = UTarnwickGASFunctionLibrary;
    // The variables are named after the tag's depth: LibTest.Kind has two levels,
    // LibTest.Kind.Stone three and LibTest.Kind.Stone.Wet four.
    const FGameplayTag Three = LibTag("LibTest.Kind.Stone");
    const FGameplayTag Two = LibTag("LibTest.Kind");
    const FGameplayTag Four = LibTag("LibTest.Kind.Stone.Wet");
    const FGameplayTag Outside = LibTag("LibTest.Other");
    UTwTaggedObject* Object = NewObject<UTwTaggedObject>(World);
    // The object owns just the middle tag of the chain, so one parent and one child of it can be
    // asked about.
    Object->OwnedTags.AddTag(Three);

    struct FCase
    {
        const char* Name;
        bool bAnswer;
        bool bWant;
    };
    // Owning LibTest.Kind.Stone implies its parent LibTest.Kind but not its child
    // LibTest.Kind.Stone.Wet, and the exact queries drop the parent as well. For {Two, Outside},
    // "any" succeeds through the parent while "all" fails on the outside tag. An empty tag or an
    // empty container matches nothing in these rows.
    const FCase Cases[] = {
        {"matching: the two-level parent", Lib::HasMatchingGameplayTag(Object, Two), true},
        {"matching: the tag itself", Lib::HasMatchingGameplayTag(Object, Three), true},
        {"matching: a four-level child", Lib::HasMatchingGameplayTag(Object, Four), false},
        {"matching: the empty tag", Lib::HasMatchingGameplayTag(Object, FGameplayTag()), false},
        {"exact: the parent", Lib::HasExactMatchingGameplayTag(Object, Two), false},
        {"exact: the tag", Lib::HasExactMatchingGameplayTag(Object, Three), true},
        {"any: parent or outside", Lib::HasAnyMatchingGameplayTags(Object, FGameplayTagContainer({Two, Outside})), true},
        {"all: parent and outside", Lib::HasAllMatchingGameplayTags(Object, FGameplayTagContainer({Two, Outside})), false},
        {"all: parent and tag", Lib::HasAllMatchingGameplayTags(Object, FGameplayTagContainer({Two, Three})), true},
        {"any exact: parent", Lib::HasAnyExactMatchingGameplayTags(Object, FGameplayTagContainer(Two)), false},
        {"any exact: tag", Lib::HasAnyExactMatchingGameplayTags(Object, FGameplayTagContainer({Outside, Three})), true},
        {"any exact: empty container", Lib::HasAnyExactMatchingGameplayTags(Object, FGameplayTagContainer()), false},
        {"an object without the interface owns nothing", Lib::HasMatchingGameplayTag(World, Two), false},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(Case.bAnswer, Case.bWant) << Case.Name;
    // The table has already queried this object many times, so the check compares with the count
    // taken here and not with zero.
    const int32 Before = Object->Asked;
    Lib::HasAllMatchingGameplayTags(Object, FGameplayTagContainer({Two, Three}));
    // Two tags are looked for, yet the count rises by 1 and not by 2: the owned tags are fetched
    // for the call, not for each tag.
    EXPECT_EQ(Object->Asked, Before + 1) << "the owned tags are asked once per call";
    EXPECT_TRUE(Lib::GetOwnedGameplayTags(Object).HasTagExact(Three));
}

TEST_F(FGASFunctionLibraryTest, BlockedTagsBlockTheirParentsAndChildren)
{
    using Lib = UTarnwickGASFunctionLibrary;
    const FGameplayTag Parent = LibTag("LibTest.Block");
    const FGameplayTag Child = LibTag("LibTest.Block.Jump");
    const FGameplayTag Other = LibTag("LibTest.Free");
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    Pawn->AbilitySystem->BlockAbilitiesWithTags(FGameplayTagContainer(Parent));
    EXPECT_TRUE(Lib::IsBlockedByTag(Pawn, Parent));
    EXPECT_TRUE(Lib::IsBlockedByTag(Pawn, Child)) << "under a blocked tag";
    EXPECT_FALSE(Lib::IsBlockedByTag(Pawn, Other));
    // Lifts the block on the parent before blocking the child. If it stayed, the last check on the
    // parent would pass through the direct block and prove nothing about the child.
    Pawn->AbilitySystem->UnBlockAbilitiesWithTags(FGameplayTagContainer(Parent));
    Pawn->AbilitySystem->BlockAbilitiesWithTags(FGameplayTagContainer(Child));
    EXPECT_TRUE(Lib::IsBlockedByTag(Pawn, Parent)) << "a blocked child blocks its parent";

    // Without a component: the actor's own tags.
    ATwTaggedActor* Tagged = World->SpawnActor<ATwTaggedActor>();
    ASSERT_NE(Tagged, nullptr);
    Tagged->OwnedTags.AddTag(Child);
    // The actor owns just the child tag, and asking for the parent succeeds, so the fallback to
    // owned tags accepts a parent as the component path does.
    EXPECT_TRUE(Lib::IsBlockedByTag(Tagged, Parent));
    EXPECT_FALSE(Lib::IsBlockedByTag(Tagged, Other));
    // A plain actor has neither a component nor the tag interface, so there is nothing that could
    // block.
    EXPECT_FALSE(Lib::IsBlockedByTag(World->SpawnActor<AActor>(), Parent));
}

TEST_F(FGASFunctionLibraryTest, LeafCacheIsKeyedOnTheTagsNotTheirCount)
{
    const FGameplayTag Root = LibTag("LibTest.Leaf");
    const FGameplayTag First = LibTag("LibTest.Leaf.First");
    const FGameplayTag Second = LibTag("LibTest.Leaf.Second");
    const FGameplayTag Outside = LibTag("LibTest.Elsewhere");
    // The same cache goes through all the calls below. The test depends on what earlier calls left
    // in it.
    FRZ_GameplayTags_LeafCache Cache;
    // Also reused, so a call has to replace its contents. The last call expects Outside alone
    // although this held First and Second just before.
    FGameplayTagContainer Leaves;

    URZ_GameplayTags_LeafCacheLibrary::GetAllLeafTagsFrom(Cache, Root, FGameplayTagContainer({First, Outside}), Leaves);
    // Outside does not lie under Root and is dropped, which leaves First as the single leaf.
    EXPECT_EQ(Leaves, FGameplayTagContainer(First));
    // The outside tag replaced by one under the root: same count, other tags.
    URZ_GameplayTags_LeafCacheLibrary::GetAllLeafTagsFrom(Cache, Root, FGameplayTagContainer({First, Second}), Leaves);
    // Both questions pass two tags. A cache that compared counts alone would hand back the earlier
    // answer, which lacks Second.
    EXPECT_EQ(Leaves, FGameplayTagContainer({First, Second}));
    // The same tags in another order are the same question.
    URZ_GameplayTags_LeafCacheLibrary::GetAllLeafTagsFrom(Cache, Root, FGameplayTagContainer({Second, First}), Leaves);
    // Together with the count below this compares the result as a set, so the check does not
    // depend on the order of the leaves.
    EXPECT_TRUE(Leaves.HasAllExact(FGameplayTagContainer({First, Second})));
    EXPECT_EQ(Leaves.Num(), 2);
    // The root itself counts; other roots have their own entries.
    URZ_GameplayTags_LeafCacheLibrary::GetAllLeafTagsFrom(Cache, Outside, FGameplayTagContainer({Root, Outside}), Leaves);
    // Root is not under Outside and is left out, while Outside is its own leaf because nothing in
    // the given tags lies below it.
    EXPECT_EQ(Leaves, FGameplayTagContainer(Outside));
    // Four calls leave two entries, one for Root and one for Outside. A change of tags under the
    // same root renews its entry and does not add another.
    EXPECT_EQ(Cache.Entries.Num(), 2);
}

TEST_F(FGASFunctionLibraryTest, ActiveEffectQueries)
{
    using Lib = UTarnwickGASFunctionLibrary;
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    UTarnwickAbilitySystemComponent* Component = Pawn->AbilitySystem;
    // The effects below change health, which the component has only once a set is added to it.
    Component->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Pawn));
    UGameplayEffect* Effect = MakeEffect(Health(), 5.0f);
    EXPECT_TRUE(Lib::DoesGameplayEffectModifyAttribute(Effect, Health()));
    EXPECT_FALSE(Lib::DoesGameplayEffectModifyAttribute(Effect, Stamina()));
    // An infinite effect has no time limit to report. It also stays active until it is removed,
    // which keeps the handles below usable for the whole test.
    EXPECT_FALSE(Lib::HasDuration(Effect)) << "infinite";

    const FActiveGameplayEffectHandle Only = Component->ApplyGameplayEffectToSelf(Effect, 1.0f, Component->MakeEffectContext());
    ASSERT_TRUE(Only.IsValid());
    // The handle asked about is left out of its own result, so a single active effect gives an
    // empty list.
    EXPECT_TRUE(Lib::GetActiveGEHandlesWithEqualClassAndLevel(Component, Only).IsEmpty()) << "the only one";
    // The fallback of 0 differs from the expected level, so an unset answer fails the comparison
    // and is not taken for a level.
    EXPECT_EQ(Lib::GetActiveGameplayEffectLevel(Only).Get(0.0f), 1.0f);
    FGameplayEffectSpec Spec;
    EXPECT_TRUE(Lib::FindGameplayEffectSpecFromGEHandle(Only, Spec, false));
    EXPECT_EQ(Spec.GetDef(), Effect);

    // The same effect at another level. Neither handle may list the other, so both directions are
    // checked.
    const FActiveGameplayEffectHandle LevelTwo = Component->ApplyGameplayEffectToSelf(Effect, 2.0f, Component->MakeEffectContext());
    EXPECT_TRUE(Lib::GetActiveGEHandlesWithEqualClassAndLevel(Component, Only).IsEmpty()) << "levels 1 and 2";
    EXPECT_TRUE(Lib::GetActiveGEHandlesWithEqualClassAndLevel(Component, LevelTwo).IsEmpty());
    const FActiveGameplayEffectHandle AgainOne = Component->ApplyGameplayEffectToSelf(Effect, 1.0f, Component->MakeEffectContext());
    // Same level but a separately made effect, so it must not count as equal on the strength of
    // its level.
    const FActiveGameplayEffectHandle OtherDefinition = Component->ApplyGameplayEffectToSelf(MakeEffect(Health(), 1.0f), 1.0f, Component->MakeEffectContext());
    ASSERT_TRUE(OtherDefinition.IsValid());
    // Of the four active effects just AgainOne qualifies: Only is the one asked about, LevelTwo
    // differs in level and OtherDefinition in its definition.
    EXPECT_EQ(Lib::GetActiveGEHandlesWithEqualClassAndLevel(Component, Only), (TArray<FActiveGameplayEffectHandle>{AgainOne}));

    TArray<FGameplayEffectSpec> Specs;
    Lib::GetAllActiveGameplayEffectSpecs(Component, Specs);
    // Levels 1, 2 and 1 of the first effect plus the separately made one. Applying the same effect
    // again added a new active effect each time and did not merge with the earlier one.
    EXPECT_EQ(Specs.Num(), 4);
    EXPECT_TRUE(Lib::GetGameplayEffectSpecFromActiveEffectSpecHandle(Component, LevelTwo).IsSet());

    // The handle value lives on in the test but no longer leads to an active effect. The queries
    // below have to notice that and not rely on the handle looking valid.
    Component->RemoveActiveGameplayEffect(LevelTwo);
    EXPECT_FALSE(Lib::GetActiveGameplayEffectLevel(LevelTwo).IsSet()) << "no longer active";
    // Spec was filled by the successful lookup earlier, so the return value, not the content of
    // Spec, tells that this lookup failed.
    EXPECT_FALSE(Lib::FindGameplayEffectSpecFromGEHandle(LevelTwo, Spec, true));
    EXPECT_FALSE(Lib::GetGameplayEffectSpecFromActiveEffectSpecHandle(Component, LevelTwo).IsSet());
    // Two default handles, neither of which refers to an ability, still compare as equal.
    EXPECT_TRUE(Lib::Equal_GameplayAbilitySpecHandle(FGameplayAbilitySpecHandle(), FGameplayAbilitySpecHandle()));
}

TEST_F(FGASFunctionLibraryTest, ResetReturnsEveryAttributeToItsClassDefault)
{
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    UTarnwickAbilitySystemComponent* Component = Pawn->AbilitySystem;
    Component->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Pawn));
    // The two values are moved away from their defaults in opposite directions, health up from 100
    // and stamina down from 10, so the reset has to lower one and raise the other.
    Component->SetNumericAttributeBase(Health(), 250.0f);
    Component->SetNumericAttributeBase(Stamina(), 1.0f);
    UTarnwickGASFunctionLibrary::ResetAttributesBaseToDefaultValue(Component);
    // 100 and 10 are the base values the set starts with. The differing numbers show that each
    // attribute gets its own default back.
    EXPECT_EQ(Component->GetNumericAttributeBase(Health()), 100.0f);
    EXPECT_EQ(Component->GetNumericAttributeBase(Stamina()), 10.0f);
}
