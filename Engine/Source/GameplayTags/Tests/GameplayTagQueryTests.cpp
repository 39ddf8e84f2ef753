/*
 * Checks how tag queries evaluate against containers, first through the ready-made MakeQuery
 * factories and then through expression trees built by hand. The fixture builds the tag tree
 * before each test, because the Tag and Tags helpers look their names up in the manager. The table
 * test puts every case both to the query and to the container, so the two entry points have to
 * agree.
 */
#include "GameplayTagQuery.h"
#include "GameplayTagsTestTags.h"

#include <gtest/gtest.h>

namespace
{
class GameplayTagQueryTest : public ::testing::Test
{
protected:
    void SetUp() override { UGameplayTagsManager::Get().ConstructGameplayTagTree(); }
};
}

TEST_F(GameplayTagQueryTest, TagTestsOverAContainer)
{
    // Two tags are held explicitly; "Test", "Test.Weapon" and "Test.Weapon.Sword" are held by
    // implication, which is what separates the plain cases from the exact ones.
    const FGameplayTagContainer Held = Tags({"Test.Weapon.Sword.Long", "Solo"});
    struct FCase
    {
        const char* Label;
        FGameplayTagQuery Query;
        bool bMatches;
    };
    // "exact all" fails because "Test.Weapon" is merely implied, while "exact any" with the same
    // two tags passes on "Solo" alone. With no tags to test, "any" fails but "all" and "none"
    // hold.
    const FCase Cases[] = {
        {"any, parent held", FGameplayTagQuery::MakeQuery_MatchAnyTags(Tags({"Test.Armor", "Test.Weapon"})), true},
        {"any, none held", FGameplayTagQuery::MakeQuery_MatchAnyTags(Tags({"Test.Armor"})), false},
        {"any of nothing", FGameplayTagQuery::MakeQuery_MatchAnyTags(FGameplayTagContainer()), false},
        {"all held", FGameplayTagQuery::MakeQuery_MatchAllTags(Tags({"Test", "Solo"})), true},
        {"all, one missing", FGameplayTagQuery::MakeQuery_MatchAllTags(Tags({"Solo", "Test.Armor"})), false},
        {"all of nothing", FGameplayTagQuery::MakeQuery_MatchAllTags(FGameplayTagContainer()), true},
        {"none held", FGameplayTagQuery::MakeQuery_MatchNoTags(Tags({"Test.Armor"})), true},
        {"none, parent held", FGameplayTagQuery::MakeQuery_MatchNoTags(Tags({"Test.Weapon"})), false},
        {"none of nothing", FGameplayTagQuery::MakeQuery_MatchNoTags(FGameplayTagContainer()), true},
        {"exact any, parent only", FGameplayTagQuery::MakeQuery_ExactMatchAnyTags(Tags({"Test.Weapon"})), false},
        {"exact any", FGameplayTagQuery::MakeQuery_ExactMatchAnyTags(Tags({"Test.Weapon", "Solo"})), true},
        {"exact all", FGameplayTagQuery::MakeQuery_ExactMatchAllTags(Tags({"Test.Weapon", "Solo"})), false},
        {"one tag", FGameplayTagQuery::MakeQuery_MatchTag(Tag("Test.Weapon.Sword")), true},
        {"empty query", FGameplayTagQuery(), false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        EXPECT_EQ(Case.Query.Matches(Held), Case.bMatches);
        EXPECT_EQ(Held.MatchesQuery(Case.Query), Case.bMatches);
    }
    // An empty query is not a wildcard: it fails even against an empty container.
    EXPECT_TRUE(FGameplayTagQuery::EmptyQuery.IsEmpty());
    EXPECT_FALSE(FGameplayTagQuery::EmptyQuery.Matches(FGameplayTagContainer()));
}

TEST_F(GameplayTagQueryTest, NestedExpressions)
{
    // (any of Weapon) and not (any of Armor), with an empty "any" sub-expression group failing.
    FGameplayTagQueryExpression Root;
    // Both children must hold. A bow alone satisfies them; adding the helmet implies "Test.Armor"
    // and breaks the second; "Solo" already fails the first.
    Root.AllExprMatch()
        .AddExpr(FGameplayTagQueryExpression().AnyTagsMatch().AddTag(Tag("Test.Weapon")))
        .AddExpr(FGameplayTagQueryExpression().NoTagsMatch().AddTag(Tag("Test.Armor")));
    const FGameplayTagQuery Query = FGameplayTagQuery::BuildQuery(Root, TEXT("armed, unarmoured"));
    EXPECT_STREQ(*Query.GetDescription(), "armed, unarmoured");

    EXPECT_TRUE(Query.Matches(Tags({"Test.Weapon.Bow"})));
    EXPECT_FALSE(Query.Matches(Tags({"Test.Weapon.Bow", "Test.Armor.Helmet"})));
    EXPECT_FALSE(Query.Matches(Tags({"Solo"})));
    // Array equality depends on order, so the tags must come out in the order the expressions name
    // them.
    EXPECT_EQ(Query.GetGameplayTagArray(), (TArray<FGameplayTag>{Tag("Test.Weapon"), Tag("Test.Armor")}));

    const FGameplayTagContainer Any = Tags({"Solo"});
    // Groups without sub-expressions follow the same rule as empty tag lists: "any" fails, "all"
    // and "none" hold.
    EXPECT_FALSE(FGameplayTagQuery::BuildQuery(FGameplayTagQueryExpression().AnyExprMatch()).Matches(Any));
    EXPECT_TRUE(FGameplayTagQuery::BuildQuery(FGameplayTagQueryExpression().AllExprMatch()).Matches(Any));
    EXPECT_TRUE(FGameplayTagQuery::BuildQuery(FGameplayTagQueryExpression().NoExprMatch()).Matches(Any));
    // The inner expression matches because "Solo" is held, so the surrounding "none" must fail.
    EXPECT_FALSE(FGameplayTagQuery::BuildQuery(FGameplayTagQueryExpression().NoExprMatch().AddExpr(
                                                   FGameplayTagQueryExpression().AnyTagsMatch().AddTag(Tag("Solo"))))
                     .Matches(Any));

    // Clearing a copy leaves the original filled, which the final inequality depends on.
    FGameplayTagQuery Cleared = Query;
    EXPECT_EQ(Cleared, Query);
    Cleared.Clear();
    EXPECT_TRUE(Cleared.IsEmpty());
    EXPECT_FALSE(Cleared == Query);
}
