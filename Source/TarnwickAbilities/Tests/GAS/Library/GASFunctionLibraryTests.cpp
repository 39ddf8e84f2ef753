/*
 * Checks the static helpers that answer questions about gameplay effects, tags, blocking, target
 * data, montage sections, collision profiles and asset user data. Most tests build a small world
 * state, call the helper directly and compare its answer; several collect answers in a table first
 * and check them in a loop that names the failing row. Two tagged test types supply owned tags
 * without an ability system component, and a plain scene component serves as a root that can carry
 * user data. Blocking draws on three sources, and the tests together fix their order: tag data on
 * the root component, then the component's blocked tags, then the actor's own tags.
 */
#include "GAS/Library/TarnwickGASFunctionLibrary.h"
#include "Animation/AnimMontage.h"
#include "Components/SceneComponent.h"
#include "Engine/AssetUserData.h"
#include "Engine/StaticMesh.h"
#include "Libraries/RZ_AssetUserDataFunctionLibrary.h"
#include "Libraries/RZ_StaticMeshFunctionLibrary.h"
#include "PhysicsEngine/BodySetup.h"
#include "GAS/Library/TarnwickTagAssetUserData.h"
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
        // Counts queries so that a test can tell how often a helper fetches the tags during one
        // call.
        ++Asked;
        // Appends to the caller's container, so anything already in it stays.
        TagContainer.AppendTags(OwnedTags);
    }
    FGameplayTagContainer OwnedTags;
    // Mutable because the interface method that raises it is const.
    mutable int32 Asked = 0;
};

// An actor that owns tags and has no ability system component.
class ATwTaggedActor : public AActor, public IGameplayTagAssetInterface
{
    DECLARE_CLASS(ATwTaggedActor, AActor)

public:
    ATwTaggedActor() = default;
    // With no component to consult, these tags are what a blocking query on this actor has to go
    // by.
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override { TagContainer.AppendTags(OwnedTags); }
    FGameplayTagContainer OwnedTags;
};

// A root component: components carry asset user data.
class UTwUserDataComponent : public USceneComponent
{
    DECLARE_CLASS(UTwUserDataComponent, USceneComponent)

public:
    UTwUserDataComponent() = default;
};

IMPLEMENT_CLASS(UTwUserDataComponent);
// Inheriting the C++ interface is not enough for lookups through reflection; this links the class
// to the interface's reflected type as well. The tagged actor below needs the same.
IMPLEMENT_CLASS(UTwTaggedObject).Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>();
IMPLEMENT_CLASS(ATwTaggedActor).Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>();

namespace
{
// Adds the name to the tag manager before requesting it, so the request finds a known tag. Dotted
// names also give the parent and child relations the tests rely on.
FGameplayTag LibTag(const char* Name)
{
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}
}

// Builds on the plain ability fixture, so a test that needs a pawn or a vitals set makes its own.
// The getters return attribute identifiers, not values.
class FGASFunctionLibraryTest : public FTwAbilityTest
{
protected:
    FGameplayAttribute Health() const { return Attr(UTwTestVitalsSet::StaticClass(), TEXT("Health")); }
    FGameplayAttribute Stamina() const { return Attr(UTwTestVitalsSet::StaticClass(), TEXT("Stamina")); }
};

// Passes null or empty input to the helpers and checks that each gives a neutral answer and that
// only certain ones log an error.
TEST_F(FGASFunctionLibraryTest, NullInputsAnswerNeutralValues)
{
    using Lib = UTarnwickGASFunctionLibrary;
    const FGameplayTag Tag = LibTag("LibTest.Null");
    const FGameplayTagContainer Tags(Tag);
    // Must exist before the table below, because the calls run while the table is being filled.
    FLogCapture Capture;
    // One row holds an answer already obtained, the answer wanted and the error text expected.
    struct FCase
    {
        const char* Call;
        bool bAnswer;
        bool bWant;
        const TCHAR* Logged;  // null: nothing logged
    };
    FGameplayEffectSpec Spec;
    TArray<FGameplayEffectSpec> Specs;
    // The array starts with one element, so the row that checks for a count of 1 shows that the
    // null call neither empties nor extends it.
    Specs.AddDefaulted();
    Lib::GetAllActiveGameplayEffectSpecs(nullptr, Specs);
    // The calls run here, in row order, and only their results are kept. Both loops below then
    // work on finished answers and one shared log.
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
        // For a row without a message the search text is built from the call name, such as
        // "::HasDuration ", which must not occur in the log. The colons and the space mark off the
        // whole name, so one call's message is not taken for another's.
        const bool bLogged = Capture.Contains(FName(TEXT("LogTarnwickGASLibrary")), ELogVerbosity::Error,
                                              Case.Logged ? FString(Case.Logged) : FString(TEXT("::")) + FString(Case.Call) + TEXT(" "));
        EXPECT_EQ(bLogged, Case.Logged != nullptr) << Case.Call;
    }
    // Four rows carry a message. The total also catches an extra error whose wording the search
    // above would not find.
    EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogTarnwickGASLibrary"))).Num(), 4) << "only the calls that say so log";
    Lib::ResetAttributesBaseToDefaultValue(nullptr);  // nothing, and no crash
}

// The object owns one three-level tag. Plain matching accepts that tag and its parents, exact
// matching accepts only the tag itself, and neither accepts a child of it.
TEST_F(FGASFunctionLibraryTest, ObjectTagQueriesFollowParentsAndExactness)
{
    using Lib = UTarnwickGASFunctionLibrary;
    // The variable names give the number of levels: Two is the parent of Three, Four is a child of
    // Three, and Outside shares only the root.
    const FGameplayTag Three = LibTag("LibTest.Kind.Stone");
    const FGameplayTag Two = LibTag("LibTest.Kind");
    const FGameplayTag Four = LibTag("LibTest.Kind.Stone.Wet");
    const FGameplayTag Outside = LibTag("LibTest.Other");
    UTwTaggedObject* Object = NewObject<UTwTaggedObject>(World);
    Object->OwnedTags.AddTag(Three);

    struct FCase
    {
        const char* Name;
        bool bAnswer;
        bool bWant;
    };
    // Owning the stone tag satisfies its parent, so "any" succeeds for parent or outside while
    // "all" fails on the outside tag. The exact forms drop the parent relation, and the empty tag
    // and the empty container match nothing. The last row queries the world, which has no tag
    // interface here.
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
    // Read after the table, whose calls have already raised the counter. The next call asks for
    // two tags yet may raise it by one only.
    const int32 Before = Object->Asked;
    Lib::HasAllMatchingGameplayTags(Object, FGameplayTagContainer({Two, Three}));
    EXPECT_EQ(Object->Asked, Before + 1) << "the owned tags are asked once per call";
    EXPECT_TRUE(Lib::GetOwnedGameplayTags(Object).HasTagExact(Three));
}

// Checks blocking in both directions of the tag tree, first through the component's blocked tags
// and then through the tags of an actor without a component.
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
    // The parent is released before the child is blocked. Otherwise the parent would still be
    // blocked by itself and the next check would prove nothing.
    Pawn->AbilitySystem->UnBlockAbilitiesWithTags(FGameplayTagContainer(Parent));
    Pawn->AbilitySystem->BlockAbilitiesWithTags(FGameplayTagContainer(Child));
    EXPECT_TRUE(Lib::IsBlockedByTag(Pawn, Parent)) << "a blocked child blocks its parent";

    // Without a component: the actor's own tags.
    ATwTaggedActor* Tagged = World->SpawnActor<ATwTaggedActor>();
    ASSERT_NE(Tagged, nullptr);
    // Owning the child is enough to block its parent, just as a blocked child does on the
    // component.
    Tagged->OwnedTags.AddTag(Child);
    EXPECT_TRUE(Lib::IsBlockedByTag(Tagged, Parent));
    EXPECT_FALSE(Lib::IsBlockedByTag(Tagged, Other));
    // An actor with neither a component nor tags of its own blocks nothing.
    EXPECT_FALSE(Lib::IsBlockedByTag(World->SpawnActor<AActor>(), Parent));
}

// Asks four questions of one cache and checks that a remembered answer is reused only for the same
// root and the same set of tags.
TEST_F(FGASFunctionLibraryTest, LeafCacheIsKeyedOnTheTagsNotTheirCount)
{
    const FGameplayTag Root = LibTag("LibTest.Leaf");
    const FGameplayTag First = LibTag("LibTest.Leaf.First");
    const FGameplayTag Second = LibTag("LibTest.Leaf.Second");
    const FGameplayTag Outside = LibTag("LibTest.Elsewhere");
    FRZ_GameplayTags_LeafCache Cache;
    FGameplayTagContainer Leaves;

    // The outside tag is not under the root and is filtered out, leaving one leaf. The answer is
    // now cached for a container of two tags.
    URZ_GameplayTags_LeafCacheLibrary::GetAllLeafTagsFrom(Cache, Root, FGameplayTagContainer({First, Outside}), Leaves);
    EXPECT_EQ(Leaves, FGameplayTagContainer(First));
    // The outside tag replaced by one under the root: same count, other tags.
    URZ_GameplayTags_LeafCacheLibrary::GetAllLeafTagsFrom(Cache, Root, FGameplayTagContainer({First, Second}), Leaves);
    // The container again holds two tags. A cache that compared only the count would repeat the
    // earlier answer with the first leaf alone.
    EXPECT_EQ(Leaves, FGameplayTagContainer({First, Second}));
    // The same tags in another order are the same question.
    URZ_GameplayTags_LeafCacheLibrary::GetAllLeafTagsFrom(Cache, Root, FGameplayTagContainer({Second, First}), Leaves);
    // Compared as a set, since the order of the result is not what matters here. Together with the
    // count of 2 this means exactly these two tags.
    EXPECT_TRUE(Leaves.HasAllExact(FGameplayTagContainer({First, Second})));
    EXPECT_EQ(Leaves.Num(), 2);
    // The root itself counts; other roots have their own entries.
    URZ_GameplayTags_LeafCacheLibrary::GetAllLeafTagsFrom(Cache, Outside, FGameplayTagContainer({Root, Outside}), Leaves);
    // Asked with another tag as root, only that tag remains: it counts as its own leaf, and the
    // first root is not below it.
    EXPECT_EQ(Leaves, FGameplayTagContainer(Outside));
    // Four questions with two different roots leave two entries, so a new set of tags under a
    // known root replaces its entry instead of adding one.
    EXPECT_EQ(Cache.Entries.Num(), 2);
}

// Follows several active effects on one pawn and checks the lookups by handle, by definition and
// level, and across the whole component, before and after a removal.
TEST_F(FGASFunctionLibraryTest, ActiveEffectQueries)
{
    using Lib = UTarnwickGASFunctionLibrary;
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    UTarnwickAbilitySystemComponent* Component = Pawn->AbilitySystem;
    Component->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Pawn));
    UGameplayEffect* Effect = MakeEffect(Health(), 5.0f);
    EXPECT_TRUE(Lib::DoesGameplayEffectModifyAttribute(Effect, Health()));
    EXPECT_FALSE(Lib::DoesGameplayEffectModifyAttribute(Effect, Stamina()));
    // An effect without an end does not count as having a duration.
    EXPECT_FALSE(Lib::HasDuration(Effect)) << "infinite";

    const FActiveGameplayEffectHandle Only = Component->ApplyGameplayEffectToSelf(Effect, 1.0f, Component->MakeEffectContext());
    ASSERT_TRUE(Only.IsValid());
    // The handle passed in is left out of its own result, so a single active effect gives an empty
    // list.
    EXPECT_TRUE(Lib::GetActiveGEHandlesWithEqualClassAndLevel(Component, Only).IsEmpty()) << "the only one";
    EXPECT_EQ(Lib::GetActiveGameplayEffectLevel(Only).Get(0.0f), 1.0f);
    FGameplayEffectSpec Spec;
    EXPECT_TRUE(Lib::FindGameplayEffectSpecFromGEHandle(Only, Spec, false));
    EXPECT_EQ(Spec.GetDef(), Effect);

    // Same definition at another level. Neither effect lists the other, because definition and
    // level must both agree.
    const FActiveGameplayEffectHandle LevelTwo = Component->ApplyGameplayEffectToSelf(Effect, 2.0f, Component->MakeEffectContext());
    EXPECT_TRUE(Lib::GetActiveGEHandlesWithEqualClassAndLevel(Component, Only).IsEmpty()) << "levels 1 and 2";
    EXPECT_TRUE(Lib::GetActiveGEHandlesWithEqualClassAndLevel(Component, LevelTwo).IsEmpty());
    const FActiveGameplayEffectHandle AgainOne = Component->ApplyGameplayEffectToSelf(Effect, 1.0f, Component->MakeEffectContext());
    // A separate definition at level 1, so that the level alone agrees with the first effect.
    const FActiveGameplayEffectHandle OtherDefinition = Component->ApplyGameplayEffectToSelf(MakeEffect(Health(), 1.0f), 1.0f, Component->MakeEffectContext());
    ASSERT_TRUE(OtherDefinition.IsValid());
    // Of the four active effects, the queried one is skipped, one differs in level and one in
    // definition, which leaves the second level 1 application.
    EXPECT_EQ(Lib::GetActiveGEHandlesWithEqualClassAndLevel(Component, Only), (TArray<FActiveGameplayEffectHandle>{AgainOne}));

    TArray<FGameplayEffectSpec> Specs;
    Lib::GetAllActiveGameplayEffectSpecs(Component, Specs);
    // The component-wide query has no such filter and returns a spec for each of the four active
    // effects.
    EXPECT_EQ(Specs.Num(), 4);
    EXPECT_TRUE(Lib::GetGameplayEffectSpecFromActiveEffectSpecHandle(Component, LevelTwo).IsSet());

    // Removal leaves the caller's handle as it was, but it no longer leads to an active effect.
    // The three lookups below must report that as unset or false, not with the old spec.
    Component->RemoveActiveGameplayEffect(LevelTwo);
    EXPECT_FALSE(Lib::GetActiveGameplayEffectLevel(LevelTwo).IsSet()) << "no longer active";
    EXPECT_FALSE(Lib::FindGameplayEffectSpecFromGEHandle(LevelTwo, Spec, true));
    EXPECT_FALSE(Lib::GetGameplayEffectSpecFromActiveEffectSpecHandle(Component, LevelTwo).IsSet());
    // Two default handles refer to no ability and compare equal.
    EXPECT_TRUE(Lib::Equal_GameplayAbilitySpecHandle(FGameplayAbilitySpecHandle(), FGameplayAbilitySpecHandle()));
}

// Moves both attributes away from their defaults in opposite directions and expects the reset to
// bring back the class values.
TEST_F(FGASFunctionLibraryTest, ResetReturnsEveryAttributeToItsClassDefault)
{
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    UTarnwickAbilitySystemComponent* Component = Pawn->AbilitySystem;
    Component->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Pawn));
    // The written values, 250 and 1, differ from the defaults of 100 and 10, so an attribute the
    // reset misses is noticed.
    Component->SetNumericAttributeBase(Health(), 250.0f);
    Component->SetNumericAttributeBase(Stamina(), 1.0f);
    UTarnwickGASFunctionLibrary::ResetAttributesBaseToDefaultValue(Component);
    EXPECT_EQ(Component->GetNumericAttributeBase(Health()), 100.0f);
    EXPECT_EQ(Component->GetNumericAttributeBase(Stamina()), 10.0f);
}

// Packs several kinds of target data into one handle and reads them back, first from the handle
// and then from an event it was added to. A reader has to find data by type, since its position
// varies.
TEST_F(FGASFunctionLibraryTest, TargetDataReadsBackTheFirstDatumOfItsType)
{
    using Lib = UTarnwickGASFunctionLibrary;
    FRZ_ClimbData Climb;
    Climb.ClimbPosition = FVector(1, 2, 3);
    Climb.ClimbNormal = FVector(0, 0, 1);
    Climb.ClimbDifficulty = 0.75f;
    // A copy that differs only in difficulty, so that value alone tells which climb target was
    // read.
    FRZ_ClimbData SecondClimb = Climb;
    SecondClimb.ClimbDifficulty = 2.0f;
    FRZ_InteractableTargetData Interactable;
    Interactable.InteractableActor = World->SpawnActor<AActor>();
    Interactable.InteractableComponentTargetData.Location = FVector(4, 5, 6);
    FRZ_RangedFireTargetData Ranged;
    Ranged.TargetedAim.SetTranslation(FVector(7, 8, 9));
    Ranged.ProjectileLaunchSpeed = 1200.0f;
    Ranged.ZeroDropTime = 0.5f;
    Ranged.ChargeAmount = 0.25f;
    FRZ_InventoryItemTargetData Item;
    Item.TargetedStackCount = 3;

    // Interactable, climb, climb, ranged, item: each reader takes the first of its own type.
    FGameplayAbilityTargetDataHandle Handle = Lib::AbilityTargetDataFromInteractableTarget(Interactable);
    ASSERT_EQ(Handle.Num(), 1);
    // Appends the entries of a temporary handle. They are shared pointers, so the data lives on
    // after that handle is gone.
    Handle.Data.Append(Lib::AbilityTargetDataFromClimbTarget(Climb).Data);
    Handle.Data.Append(Lib::AbilityTargetDataFromClimbTarget(SecondClimb).Data);
    // Placed ahead of the ranged and item data, so their readers have to get past it to succeed.
    Handle.Data.Add(nullptr);  // empty entries are skipped
    Handle.Data.Append(Lib::AbilityTargetDataFromRangedFireTarget(Ranged).Data);
    Handle.Data.Append(Lib::AbilityTargetDataFromInventoryItemTarget(Item).Data);

    FRZ_ClimbData OutClimb;
    // Two climb targets match; a difficulty of 0.75 means the search stopped at the first, while
    // 2.0 would mean the second.
    ASSERT_TRUE(Lib::TryGetClimbTargetByHandle(Handle, OutClimb));
    EXPECT_EQ(OutClimb.ClimbPosition, Climb.ClimbPosition);
    EXPECT_EQ(OutClimb.ClimbNormal, Climb.ClimbNormal);
    EXPECT_FLOAT_EQ(OutClimb.ClimbDifficulty, 0.75f) << "the first climb target, not the second";
    FRZ_InteractableTargetData OutInteractable;
    ASSERT_TRUE(Lib::TryGetInteractableDataByHandle(Handle, OutInteractable));
    EXPECT_EQ(OutInteractable.InteractableActor, Interactable.InteractableActor);
    EXPECT_EQ(OutInteractable.InteractableComponentTargetData.Location, FVector(4, 5, 6));
    FRZ_RangedFireTargetData OutRanged;
    ASSERT_TRUE(Lib::TryGetRangedFireTargetByHandle(Handle, OutRanged));
    EXPECT_EQ(OutRanged.TargetedAim.GetTranslation(), FVector(7, 8, 9));
    EXPECT_FLOAT_EQ(OutRanged.ProjectileLaunchSpeed, 1200.0f);
    EXPECT_FLOAT_EQ(OutRanged.ZeroDropTime, 0.5f);
    EXPECT_FLOAT_EQ(OutRanged.ChargeAmount, 0.25f);

    // The same through an event, whose data is shared with the handle rather than copied.
    FGameplayEventData Event;
    // Adds into the event's own array, which starts empty. The empty handle added next contributes
    // nothing and must leave the earlier data in place.
    Lib::AddTargetDataHandle(Event, Handle);
    Lib::AddTargetDataHandle(Event, FGameplayAbilityTargetDataHandle());
    // Six entries minus the empty one leaves five.
    ASSERT_EQ(Event.TargetData.Num(), Handle.Num() - 1) << "every datum but the empty entry";
    // Compares the pointers, not the contents. Index 1 is the first climb target in both arrays,
    // because the dropped entry comes later. A change made through one holder is therefore visible
    // through the other.
    EXPECT_EQ(Event.TargetData.Data[1], Handle.Data[1]) << "shared, not copied";
    FRZ_ClimbData EventClimb;
    // These readers take the event instead of the handle and must give the same answers, again
    // with the first climb target winning.
    ASSERT_TRUE(Lib::TryGetTargetingClimbData(Event, EventClimb));
    EXPECT_FLOAT_EQ(EventClimb.ClimbDifficulty, 0.75f);
    FRZ_InteractableTargetData EventInteractable;
    ASSERT_TRUE(Lib::TryGetTargetingInteractableData(Event, EventInteractable));
    EXPECT_EQ(EventInteractable.InteractableActor, Interactable.InteractableActor);
    FRZ_InventoryItemTargetData EventItem;
    ASSERT_TRUE(Lib::TryGetTargetingInventoryItemTarget(Event, EventItem));
    EXPECT_EQ(EventItem.TargetedStackCount, 3);
    FRZ_RangedFireTargetData EventRanged;
    ASSERT_TRUE(Lib::TryGetTargetingRangedFireTarget(Event, EventRanged));
    EXPECT_FLOAT_EQ(EventRanged.ProjectileLaunchSpeed, 1200.0f);

    // A location datum appended later is found among the others.
    auto Location = MakeShared<FGameplayAbilityTargetData_LocationInfo>();
    Location->SourceLocation.LiteralTransform.SetTranslation(FVector(1, 0, 0));
    Location->TargetLocation.LiteralTransform.SetTranslation(FVector(0, 0, 5));
    // Goes in at the end of the event's data, behind five entries of other types, so the reader
    // has to search the whole array.
    Event.TargetData.Add(Location);
    FGameplayAbilityTargetData_LocationInfo OutLocation;
    ASSERT_TRUE(Lib::TryGetTargetingLocationInfo(Event, OutLocation));
    // The location type was left at its default, the literal transform, so the targeting transform
    // gives back the translation set above.
    EXPECT_EQ(OutLocation.SourceLocation.GetTargetingTransform().GetTranslation(), FVector(1, 0, 0));
    EXPECT_EQ(OutLocation.TargetLocation.GetTargetingTransform().GetTranslation(), FVector(0, 0, 5));
}

// Presets each output with nines, calls readers on data that lacks their type, and checks that
// they return false and leave the nines in place. A caller may thus keep a fallback value in the
// output.
TEST_F(FGASFunctionLibraryTest, TargetDataReadersLeaveTheOutputAloneWithoutAMatch)
{
    using Lib = UTarnwickGASFunctionLibrary;
    FRZ_ClimbData Climb;
    Climb.ClimbDifficulty = 9.0f;
    FRZ_RangedFireTargetData Ranged;
    Ranged.ChargeAmount = 9.0f;
    FRZ_InteractableTargetData Interactable;
    Interactable.InteractableComponentTargetData.Location = FVector(9, 9, 9);
    FRZ_InventoryItemTargetData Item;
    Item.TargetedStackCount = 9;
    FGameplayAbilityTargetData_LocationInfo Location;
    Location.TargetLocation.LiteralTransform.SetTranslation(FVector(9, 9, 9));

    FRZ_ClimbData OtherClimb;
    // Differs from the preset of 9, so a value copied from this climb target by mistake would show
    // up.
    OtherClimb.ClimbDifficulty = 1.0f;
    // Climb data is the only kind in this handle and in the event below. It serves as a non-empty
    // mismatch for the other readers; the climb readers get input with no data.
    const FGameplayAbilityTargetDataHandle OnlyClimb = Lib::AbilityTargetDataFromClimbTarget(OtherClimb);
    FGameplayEventData ClimbEvent;
    Lib::AddTargetDataHandle(ClimbEvent, OnlyClimb);
    const FGameplayEventData NoData;
    struct FCase
    {
        const char* Call;
        bool bFound;
    };
    // The readers run while the table is filled, so by the time of the loop the outputs have been
    // through all eight calls.
    const FCase Cases[] = {
        {"TryGetClimbTargetByHandle (empty)", Lib::TryGetClimbTargetByHandle(FGameplayAbilityTargetDataHandle(), Climb)},
        {"TryGetInteractableDataByHandle", Lib::TryGetInteractableDataByHandle(OnlyClimb, Interactable)},
        {"TryGetRangedFireTargetByHandle", Lib::TryGetRangedFireTargetByHandle(OnlyClimb, Ranged)},
        {"TryGetTargetingClimbData (no data)", Lib::TryGetTargetingClimbData(NoData, Climb)},
        {"TryGetTargetingInteractableData", Lib::TryGetTargetingInteractableData(ClimbEvent, Interactable)},
        {"TryGetTargetingInventoryItemTarget", Lib::TryGetTargetingInventoryItemTarget(ClimbEvent, Item)},
        {"TryGetTargetingRangedFireTarget", Lib::TryGetTargetingRangedFireTarget(ClimbEvent, Ranged)},
        {"TryGetTargetingLocationInfo", Lib::TryGetTargetingLocationInfo(ClimbEvent, Location)},
    };
    for (const FCase& Case : Cases) EXPECT_FALSE(Case.bFound) << Case.Call;
    // Two climb readers and two ranged readers share an output each, so one check covers both
    // calls.
    EXPECT_FLOAT_EQ(Climb.ClimbDifficulty, 9.0f);
    EXPECT_FLOAT_EQ(Ranged.ChargeAmount, 9.0f);
    EXPECT_EQ(Interactable.InteractableComponentTargetData.Location, FVector(9, 9, 9));
    EXPECT_EQ(Item.TargetedStackCount, 9);
    EXPECT_EQ(Location.TargetLocation.LiteralTransform.GetTranslation(), FVector(9, 9, 9));
}

// A section's length is the start of the next section minus its own start. A missing section or a
// null montage gives -1, which cannot be mistaken for a length.
TEST_F(FGASFunctionLibraryTest, MontageSectionLengthsRunToTheNextSection)
{
    UAnimMontage* Montage = NewObject<UAnimMontage>(World);
    Montage->SequenceLength = 3.0f;
    // With a total of 3.0 the lengths are 0.5 - 0 = 0.5, 2.25 - 0.5 = 1.75 and 3.0 - 2.25 = 0.75,
    // so they add up to the whole montage.
    Montage->CompositeSections = {{FName(TEXT("Start")), 0.0f}, {FName(TEXT("Loop")), 0.5f}, {FName(TEXT("End")), 2.25f}};
    struct FCase
    {
        const UAnimMontage* Montage;
        const TCHAR* Section;
        float Want;
    };
    const FCase Cases[] = {
        {Montage, TEXT("Start"), 0.5f},
        {Montage, TEXT("Loop"), 1.75f},
        {Montage, TEXT("End"), 0.75f},  // the last one runs to the montage's end
        {Montage, TEXT("Missing"), -1.0f},
        {nullptr, TEXT("Start"), -1.0f},
    };
    for (const FCase& Case : Cases)
    {
        // The name is streamed because the rows have no label. The null montage row shares "Start"
        // with the first row and is told apart by its wanted value of -1.
        EXPECT_FLOAT_EQ(UTarnwickGASFunctionLibrary::GetMontageSectionLength(Case.Montage, FName(Case.Section)), Case.Want) << TCHAR_TO_UTF8(Case.Section);
    }
}

// Shows which source decides when a pawn has both blocked tags on its component and tag data on
// its root: once tag data exists, it alone is consulted.
TEST_F(FGASFunctionLibraryTest, RootComponentTagDataDecidesBlockingAlone)
{
    using Lib = UTarnwickGASFunctionLibrary;
    const FGameplayTag Door = LibTag("LibTest.Data.Door");
    const FGameplayTag DoorLock = LibTag("LibTest.Data.Door.Lock");
    const FGameplayTag Jump = LibTag("LibTest.Data.Jump");
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    // Stays in force for the whole test, so the later change of answer for this tag can only come
    // from the tag data.
    Pawn->AbilitySystem->BlockAbilitiesWithTags(FGameplayTagContainer(Jump));
    ASSERT_TRUE(Lib::IsBlockedByTag(Pawn, Jump)) << "blocked by the component before tag data exists";

    UTwUserDataComponent* Root = NewObject<UTwUserDataComponent>(Pawn, TEXT("TaggedRoot"));
    ASSERT_TRUE(Pawn->SetRootComponent(Root));
    Root->RegisterComponent();
    EXPECT_EQ(UTarnwickAssetUserDataBlueprintFunctionLibrary::FindTagAssetUserData(Pawn), nullptr) << "a carrier without tag data";
    // A root that can carry user data but has no tag data changes nothing: the component's blocked
    // tags still apply.
    EXPECT_TRUE(Lib::IsBlockedByTag(Pawn, Jump));

    UTarnwickTagAssetUserData* TagData = NewObject<UTarnwickTagAssetUserData>(Root);
    TagData->BlockingTags.AddTag(DoorLock);
    // Ordinary user data goes in ahead of the tag data, so the lookup has to choose by type and
    // not take the first entry.
    Root->AddAssetUserData(NewObject<UAssetUserData>(Root));
    Root->AddAssetUserData(TagData);
    EXPECT_EQ(UTarnwickAssetUserDataBlueprintFunctionLibrary::FindTagAssetUserData(Pawn), TagData) << "an actor's data is its root component's";
    EXPECT_EQ(UTarnwickAssetUserDataBlueprintFunctionLibrary::FindTagAssetUserData(Root), TagData);
    EXPECT_TRUE(Lib::IsBlockedByTag(Pawn, DoorLock));
    // The parent relation holds for tag data too: blocking the lock tag also blocks the door tag
    // above it.
    EXPECT_TRUE(Lib::IsBlockedByTag(Pawn, Door)) << "a parent of a blocking tag";
    EXPECT_FALSE(Lib::IsBlockedByTag(Pawn, Jump)) << "the tag data ignores the component's blocked tags";
    // An empty tag is not blocked, even though blocking tags are present.
    EXPECT_FALSE(Lib::IsBlockedByTag(Pawn, FGameplayTag()));

    // Null, an actor without a root component, an object without asset user data.
    EXPECT_EQ(UTarnwickAssetUserDataBlueprintFunctionLibrary::FindTagAssetUserData(nullptr), nullptr);
    EXPECT_EQ(UTarnwickAssetUserDataBlueprintFunctionLibrary::FindTagAssetUserData(World->SpawnActor<AActor>()), nullptr);
    // The tag data object serves as the example of something that cannot carry user data, although
    // it is user data itself.
    EXPECT_EQ(UTarnwickAssetUserDataBlueprintFunctionLibrary::FindTagAssetUserData(TagData), nullptr);
}

// Checks which meshes count as having a custom collision profile, and that a mesh without a body
// setup, or no mesh, gives false with a warning.
TEST_F(FGASFunctionLibraryTest, StaticMeshCustomCollisionProfile)
{
    UStaticMesh* WithCustom = NewObject<UStaticMesh>(World);
    // The profile is left as the body setup creates it, and that default counts as custom. The
    // next mesh differs only in being given a named profile.
    WithCustom->BodySetup = NewObject<UBodySetup>(WithCustom);
    UStaticMesh* WithProfile = NewObject<UStaticMesh>(World);
    WithProfile->BodySetup = NewObject<UBodySetup>(WithProfile);
    WithProfile->BodySetup->DefaultInstance.SetCollisionProfileName(FName(TEXT("BlockAll")));
    // No body setup is assigned, so there is no body instance to read a profile from. It takes the
    // same path as the null mesh.
    UStaticMesh* WithoutBody = NewObject<UStaticMesh>(World);
    struct FCase
    {
        const char* Name;
        const UStaticMesh* Mesh;
        bool bWant;
        bool bWarns;
    };
    const FCase Cases[] = {
        {"custom profile", WithCustom, true, false},
        {"named profile", WithProfile, false, false},
        {"no body setup", WithoutBody, false, true},
        {"null mesh", nullptr, false, true},
    };
    for (const FCase& Case : Cases)
    {
        // Made anew for each mesh, so the warning from one row cannot count for the next.
        FLogCapture Capture;
        EXPECT_EQ(URZ_StaticMeshFunctionLibrary::IsUsingCustomCollisionProfile(Case.Mesh), Case.bWant) << Case.Name;
        // Compares the presence of the warning with the wanted flag, so a warning on a valid mesh
        // fails the row just as a missing one does on an invalid mesh.
        EXPECT_EQ(Capture.Contains(FName(TEXT("LogStaticMeshFunctionLibrary")), ELogVerbosity::Warning,
                                   TEXT("Invalid Static Mesh or Body Setup in URZ_StaticMeshFunctionLibrary::GetBodyInstance")),
                  Case.bWarns)
            << Case.Name;
    }
}

// Adding tag data makes it once per holder: an actor's sits on its root component; a destroyed one
// is replaced; what cannot hold data gets none.
TEST_F(FGASFunctionLibraryTest, TagDataIsAddedOncePerHolderAndFoundOnTheActorsRoot)
{
    using Tags = UTarnwickAssetUserDataBlueprintFunctionLibrary;
    ATwTestAbilityPawn* Pawn = SpawnPawn();
    UTwUserDataComponent* Root = NewObject<UTwUserDataComponent>(Pawn, TEXT("TaggedRoot"));
    ASSERT_TRUE(Pawn->SetRootComponent(Root));
    Root->RegisterComponent();

    UTarnwickTagAssetUserData* Added = Tags::AddTagAssetUserData(Pawn);
    ASSERT_NE(Added, nullptr);
    // Added through the pawn, yet owned by the root component that stores it.
    EXPECT_EQ(Added->GetOuter(), Root);
    EXPECT_TRUE(Added->HasAllFlags(RF_Public | RF_Transactional));
    // Asking through the component first and the pawn second must both times return the existing
    // object, which the count of 1 below confirms.
    EXPECT_EQ(Tags::AddTagAssetUserData(Root), Added) << "the actor and its root share one";
    EXPECT_EQ(Tags::AddTagAssetUserData(Pawn), Added);
    EXPECT_EQ(Root->AssetUserData.Num(), 1) << "nothing is added twice";
    EXPECT_EQ(Tags::GetTagAssetUserData(Pawn), Added);
    EXPECT_EQ(URZ_AssetUserDataFunctionLibrary::GetAssetUserData(Root, UTarnwickTagAssetUserData::StaticClass()), Added);
    // Asking for the base class also finds the tag data, so a lookup accepts derived types.
    EXPECT_EQ(URZ_AssetUserDataFunctionLibrary::GetAssetUserData_NoTypeEnsure(Root, UAssetUserData::StaticClass()), Added);

    // Marks the object as destroyed without freeing it at once, so the old pointer can still be
    // compared. The next add must not hand it back but make a new one, which later lookups then
    // find.
    Added->MarkAsGarbage();
    UTarnwickTagAssetUserData* Fresh = Tags::AddTagAssetUserData(Pawn);
    ASSERT_NE(Fresh, nullptr);
    EXPECT_NE(Fresh, Added);
    EXPECT_EQ(Tags::GetTagAssetUserData(Pawn), Fresh);

    // Null, an actor without a root component, an object that holds no asset user data.
    EXPECT_EQ(Tags::AddTagAssetUserData(nullptr), nullptr);
    // User data for an actor is kept on its root component, so without a root there is nowhere to
    // store it and the result is null.
    EXPECT_EQ(Tags::AddTagAssetUserData(World->SpawnActor<AActor>()), nullptr);
    // A bare object has no storage for user data. Adding gives null and the lookup below finds
    // nothing, even when asked for the base class.
    UObject* Plain = NewObject<UObject>(World);
    EXPECT_EQ(Tags::AddTagAssetUserData(Plain), nullptr);
    EXPECT_EQ(URZ_AssetUserDataFunctionLibrary::GetAssetUserData(Plain, UAssetUserData::StaticClass()), nullptr);
    EXPECT_EQ(URZ_AssetUserDataFunctionLibrary::GetAssetUserData(nullptr, UAssetUserData::StaticClass()), nullptr);
}
