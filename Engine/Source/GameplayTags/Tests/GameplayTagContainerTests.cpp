/*
 * Checks how tags match each other and how containers hold, add, remove, filter, compare and print
 * them. The fixture makes sure the shared tag dictionary is built before each test, and the tests
 * then make their own containers from names under "Test" and the separate root "Solo". Most checks
 * turn on one distinction: a container's explicit tags are listed in order, while the parents they
 * imply show up only in the non-exact queries. Expected lists are therefore compared as names in
 * order, and implied parents are probed with HasTag.
 */
#include "GameplayTagContainer.h"
#include "GameplayTagsTestTags.h"

#include <gtest/gtest.h>

namespace
{
class GameplayTagContainerTest : public ::testing::Test
{
protected:
    // googletest calls this before each test. The first call builds the tree and later ones do
    // nothing while it stands, so the tests share one dictionary.
    void SetUp() override { UGameplayTagsManager::Get().ConstructGameplayTagTree(); }

    // Iteration yields the explicit tags in order of adding, so comparing this list also catches a
    // wrong order or an implied parent that slipped in as explicit.
    static TArray<FString> Names(const FGameplayTagContainer& Container)
    {
        TArray<FString> Result;
        for (const FGameplayTag& T : Container) Result.Add(T.ToString());
        return Result;
    }
};
}

TEST_F(GameplayTagContainerTest, TagMatching)
{
    struct FCase
    {
        const char* Tag;
        const char* Other;
        bool bMatches;
        bool bExact;
        // How many leading name parts the two tags share, whether or not they match: Long and
        // Short under "Test.Weapon.Sword" share 3, "Solo" and "Test" share 0.
        int32 Depth;
    };
    const FCase Cases[] = {
        {"Test.Weapon.Sword.Long", "Test.Weapon.Sword.Long", true, true, 4},
        {"Test.Weapon.Sword.Long", "Test.Weapon", true, false, 2},
        {"Test.Weapon.Sword.Long", "Test", true, false, 1},
        {"Test.Weapon", "Test.Weapon.Sword.Long", false, false, 2},
        {"Test.Weapon.Sword.Long", "Test.Weapon.Sword.Short", false, false, 3},
        {"Test.Weapon.Bow", "Test.Armor", false, false, 1},
        {"Solo", "Test", false, false, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(*(FString(Case.Tag) + " / " + Case.Other));
        EXPECT_EQ(Tag(Case.Tag).MatchesTag(Tag(Case.Other)), Case.bMatches);
        EXPECT_EQ(Tag(Case.Tag).MatchesTagExact(Tag(Case.Other)), Case.bExact);
        EXPECT_EQ(Tag(Case.Tag).MatchesTagDepth(Tag(Case.Other)), Case.Depth);
    }
    // The empty tag matches nothing and nothing matches it.
    EXPECT_FALSE(FGameplayTag().MatchesTag(FGameplayTag()));
    EXPECT_FALSE(FGameplayTag().MatchesTagExact(FGameplayTag()));
    EXPECT_FALSE(Tag("Test").MatchesTag(FGameplayTag()));
    EXPECT_FALSE(FGameplayTag::EmptyTag.IsValid());
    EXPECT_STREQ(*FGameplayTag().ToString(), "None");
}

TEST_F(GameplayTagContainerTest, TagAgainstContainers)
{
    const FGameplayTag Long = Tag("Test.Weapon.Sword.Long");
    EXPECT_TRUE(Long.MatchesAny(Tags({"Test.Armor", "Test.Weapon"})));
    // Both sides have "Test.Weapon" as a parent, but that is no match: the tag's own parents
    // count, the container's implied ones do not.
    EXPECT_FALSE(Long.MatchesAny(Tags({"Test.Armor", "Test.Weapon.Bow"})));
    EXPECT_FALSE(Long.MatchesAny(FGameplayTagContainer()));
    EXPECT_FALSE(Long.MatchesAnyExact(Tags({"Test.Weapon"})));
    // The container's implied parents do not count for the exact test.
    EXPECT_FALSE(Tag("Test.Weapon").MatchesAnyExact(Tags({"Test.Weapon.Bow"})));
    EXPECT_TRUE(Long.MatchesAnyExact(Tags({"Test.Armor", "Test.Weapon.Sword.Long"})));
    EXPECT_FALSE(Long.MatchesAnyExact(FGameplayTagContainer()));
    // The tag itself comes first, then its parents from nearest to root. The parentheses around
    // the array keep the preprocessor from splitting the macro's arguments at the commas inside
    // the braces.
    EXPECT_EQ(Names(Long.GetGameplayTagParents()),
              (TArray<FString>{"Test.Weapon.Sword.Long", "Test.Weapon.Sword", "Test.Weapon", "Test"}));
    EXPECT_EQ(Long.RequestDirectParent(), Tag("Test.Weapon.Sword"));
}

TEST_F(GameplayTagContainerTest, HasTestsSeeParentsUnlessExact)
{
    const FGameplayTagContainer Held = Tags({"Test.Weapon.Sword.Long", "Solo"});
    EXPECT_TRUE(Held.HasTag(Tag("Test.Weapon.Sword.Long")));
    EXPECT_TRUE(Held.HasTag(Tag("Test.Weapon")));
    EXPECT_TRUE(Held.HasTag(Tag("Test")));
    EXPECT_FALSE(Held.HasTag(Tag("Test.Weapon.Sword.Short")));
    EXPECT_FALSE(Held.HasTag(FGameplayTag()));
    EXPECT_TRUE(Held.HasTagExact(Tag("Solo")));
    EXPECT_FALSE(Held.HasTagExact(Tag("Test.Weapon")));

    EXPECT_TRUE(Held.HasAny(Tags({"Test.Armor", "Test.Weapon"})));
    // "Test.Weapon" is only implied by the held "Test.Weapon.Sword.Long", so the same list that
    // satisfied HasAny fails here.
    EXPECT_FALSE(Held.HasAnyExact(Tags({"Test.Armor", "Test.Weapon"})));
    EXPECT_TRUE(Held.HasAll(Tags({"Test", "Solo"})));
    EXPECT_FALSE(Held.HasAllExact(Tags({"Test", "Solo"})));
    // "Test" is held as a parent, so the missing "Test.Armor" alone decides the answer.
    EXPECT_FALSE(Held.HasAll(Tags({"Test", "Test.Armor"})));

    // Against an empty container: "any" is false and "all" is true, as the engine answers.
    const FGameplayTagContainer Empty;
    EXPECT_FALSE(Held.HasAny(Empty));
    EXPECT_FALSE(Held.HasAnyExact(Empty));
    EXPECT_TRUE(Held.HasAll(Empty));
    EXPECT_TRUE(Held.HasAllExact(Empty));
    EXPECT_TRUE(Empty.HasAll(Empty));
    EXPECT_FALSE(Empty.HasAny(Held));
}

TEST_F(GameplayTagContainerTest, AddingKeepsOrderAndSkipsDuplicatesAndEmptyTags)
{
    FGameplayTagContainer Held;
    Held.AddTag(Tag("Test.Weapon.Bow"));
    Held.AddTag(Tag("Solo"));
    Held.AddTag(Tag("Test.Weapon.Bow"));
    Held.AddTag(FGameplayTag());
    // AddTagFast skips the duplicate check but still has to drop the empty tag, or the count below
    // would be 3.
    Held.AddTagFast(FGameplayTag());
    EXPECT_EQ(Names(Held), (TArray<FString>{"Test.Weapon.Bow", "Solo"}));
    EXPECT_EQ(Held.Num(), 2);
    EXPECT_EQ(Held.First(), Tag("Test.Weapon.Bow"));
    EXPECT_EQ(Held.Last(), Tag("Solo"));
    EXPECT_EQ(Held.GetByIndex(1), Tag("Solo"));
    // Index 2 is one past the end of two tags and yields the empty tag.
    EXPECT_FALSE(Held.GetByIndex(2).IsValid());
    EXPECT_FALSE(FGameplayTagContainer().First().IsValid());
    EXPECT_FALSE(FGameplayTagContainer().Last().IsValid());

    // Adding an explicit parent of a held tag makes it explicit.
    Held.AddTag(Tag("Test.Weapon"));
    EXPECT_TRUE(Held.HasTagExact(Tag("Test.Weapon")));
    EXPECT_EQ(Held.Num(), 3);
}

TEST_F(GameplayTagContainerTest, AddLeafTagReplacesParentsAndSkipsCoveredTags)
{
    FGameplayTagContainer Held = Tags({"Test.Weapon", "Solo"});
    EXPECT_TRUE(Held.AddLeafTag(Tag("Test.Weapon.Sword.Long")));
    // The explicit "Test.Weapon" gave way to the tag below it, and the new tag went to the end,
    // which leaves "Solo" first.
    EXPECT_EQ(Names(Held), (TArray<FString>{"Solo", "Test.Weapon.Sword.Long"}));
    // The removed parent is still held, now implied by the new leaf.
    EXPECT_TRUE(Held.HasTag(Tag("Test.Weapon")));

    // Already held, or a parent of a held tag: nothing changes.
    EXPECT_FALSE(Held.AddLeafTag(Tag("Test.Weapon.Sword.Long")));
    EXPECT_FALSE(Held.AddLeafTag(Tag("Test.Weapon.Sword")));
    EXPECT_FALSE(Held.AddLeafTag(FGameplayTag()));
    EXPECT_EQ(Held.Num(), 2);
}

TEST_F(GameplayTagContainerTest, RemovingRefreshesImpliedParents)
{
    FGameplayTagContainer Held = Tags({"Test.Weapon.Sword.Long", "Test.Weapon.Bow", "Solo"});
    EXPECT_TRUE(Held.RemoveTag(Tag("Test.Weapon.Sword.Long")));
    // No remaining tag lies below "Test.Weapon.Sword", so this parent goes with the tag that
    // implied it.
    EXPECT_FALSE(Held.HasTag(Tag("Test.Weapon.Sword")));
    EXPECT_TRUE(Held.HasTag(Tag("Test.Weapon")));   // still implied by the bow
    EXPECT_FALSE(Held.RemoveTag(Tag("Test.Weapon"))); // only implied, not removable
    EXPECT_FALSE(Held.RemoveTag(FGameplayTag()));

    // "Test.Armor" is not held and is passed over. Removing the bow takes away the last tag under
    // "Test", so that parent must vanish too.
    Held.RemoveTags(Tags({"Test.Weapon.Bow", "Test.Armor"}));
    EXPECT_EQ(Names(Held), (TArray<FString>{"Solo"}));
    EXPECT_FALSE(Held.HasTag(Tag("Test")));

    // With the refresh deferred, queries already answer for the remaining tags.
    FGameplayTagContainer Deferred = Tags({"Test.Armor.Helmet", "Solo"});
    Deferred.RemoveTag(Tag("Test.Armor.Helmet"), /*bDeferParentTags*/ true);
    EXPECT_FALSE(Deferred.HasTag(Tag("Test.Armor")));
    // A change between the deferred removal and FillParentTags must neither bring "Test.Armor"
    // back nor lose the parents of the newly added tag.
    Deferred.AddTag(Tag("Test.Weapon.Bow"));
    Deferred.FillParentTags();
    EXPECT_FALSE(Deferred.HasTag(Tag("Test.Armor")));
    EXPECT_TRUE(Deferred.HasTag(Tag("Test.Weapon")));

    Held.Reset();
    EXPECT_TRUE(Held.IsEmpty());
    EXPECT_FALSE(Held.IsValid());
    EXPECT_FALSE(Held.HasTag(Tag("Solo")));
}

TEST_F(GameplayTagContainerTest, AppendFilterAndParents)
{
    FGameplayTagContainer Held = Tags({"Test.Weapon.Bow"});
    // The bow is already held and keeps its place; the other two follow in the order of the
    // appended container.
    Held.AppendTags(Tags({"Solo", "Test.Weapon.Bow", "Test.Armor.Helmet"}));
    EXPECT_EQ(Names(Held), (TArray<FString>{"Test.Weapon.Bow", "Solo", "Test.Armor.Helmet"}));
    EXPECT_TRUE(Held.HasTag(Tag("Test.Armor")));

    const FGameplayTagContainer Filter = Tags({"Test.Weapon", "Test.Armor.Helmet"});
    // The result keeps the order of Held. The bow passes through its parent "Test.Weapon", which
    // the exact variant below does not accept.
    EXPECT_EQ(Names(Held.Filter(Filter)), (TArray<FString>{"Test.Weapon.Bow", "Test.Armor.Helmet"}));
    EXPECT_EQ(Names(Held.FilterExact(Filter)), (TArray<FString>{"Test.Armor.Helmet"}));
    EXPECT_TRUE(Held.Filter(FGameplayTagContainer()).IsEmpty());

    FGameplayTagContainer Matching;
    Matching.AppendMatchingTags(Held, Tags({"Test.Weapon"}));
    EXPECT_EQ(Names(Matching), (TArray<FString>{"Test.Weapon.Bow"}));

    // The explicit tags come first in their own order, then the parents. "Test" is a parent of
    // both tags but appears once.
    EXPECT_EQ(Names(Tags({"Test.Weapon.Bow", "Test.Armor"}).GetGameplayTagParents()),
              (TArray<FString>{"Test.Weapon.Bow", "Test.Armor", "Test.Weapon", "Test"}));
}

TEST_F(GameplayTagContainerTest, EqualityIgnoresOrderAndText)
{
    EXPECT_EQ(Tags({"Solo", "Test.Armor"}), Tags({"Test.Armor", "Solo"}));
    // Every tag on the right is held on the left, so it is the differing count, 2 against 1, that
    // makes these unequal.
    EXPECT_FALSE(Tags({"Solo", "Test.Armor"}) == Tags({"Solo"}));
    // The counts agree here; the implied "Test.Weapon" does not stand in for an explicit one.
    EXPECT_FALSE(Tags({"Test.Weapon.Bow"}) == Tags({"Test.Weapon"}));
    EXPECT_EQ(FGameplayTagContainer(), FGameplayTagContainer::EmptyContainer);

    const FGameplayTagContainer Held = Tags({"Test.Weapon.Bow", "Solo"});
    EXPECT_STREQ(*Held.ToString(), "(GameplayTags=((TagName=\"Test.Weapon.Bow\"),(TagName=\"Solo\")))");
    // An empty container prints nothing after the equals sign, not an empty pair of parentheses.
    EXPECT_STREQ(*FGameplayTagContainer().ToString(), "(GameplayTags=)");
    EXPECT_STREQ(*Held.ToStringSimple(), "Test.Weapon.Bow, Solo");
    EXPECT_STREQ(*Held.ToStringSimple(true), "\"Test.Weapon.Bow\", \"Solo\"");
    EXPECT_TRUE(FGameplayTagContainer().ToStringSimple().IsEmpty());
}

TEST_F(GameplayTagContainerTest, MadeFromArraysAndLists)
{
    // The repeated "Solo" and the empty tag must both be dropped, which leaves two of the four
    // entries.
    const TArray<FGameplayTag> Source{Tag("Solo"), Tag("Test.Armor"), Tag("Solo"), FGameplayTag()};
    const FGameplayTagContainer FromArray = FGameplayTagContainer::CreateFromArray(Source);
    EXPECT_EQ(Names(FromArray), (TArray<FString>{"Solo", "Test.Armor"}));
    EXPECT_EQ((FGameplayTagContainer{Tag("Solo"), Tag("Test.Armor")}), FromArray);
    EXPECT_TRUE(FGameplayTagContainer(FGameplayTag()).IsEmpty());

    TArray<FGameplayTag> Out{Tag("Test")};
    FromArray.GetGameplayTagArray(Out);
    // The array is appended to, not replaced: one tag was there and two are added.
    EXPECT_EQ(Out.Num(), 3);
}
