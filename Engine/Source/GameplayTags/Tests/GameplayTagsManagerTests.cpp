/*
 * Checks the tag dictionary: lookup, the order of children and parents, comments and sources,
 * validation of names, and rebuilding after destruction. All tests work on the one manager
 * returned by Get, so tags needed for a moment are mostly made as local FNativeGameplayTag
 * objects, which take their tags out again when they are destroyed. The other expectations rest on
 * the tags defined in GameplayTagsTestTags.cpp, including which parents are left undefined there.
 */
#include "GameplayTagsManager.h"
#include "GameplayTagsTestTags.h"
#include "Logging/LogCapture.h"
#include "NativeGameplayTags.h"

#include <gtest/gtest.h>

namespace
{
class GameplayTagsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { Manager().ConstructGameplayTagTree(); }
    static UGameplayTagsManager& Manager() { return UGameplayTagsManager::Get(); }

    // Keeps the container's iteration order, so callers compare the order of tags as well as their
    // presence.
    static TArray<FString> Names(const FGameplayTagContainer& Container)
    {
        TArray<FString> Result;
        for (const FGameplayTag& T : Container) Result.Add(T.ToString());
        return Result;
    }
};
}

TEST_F(GameplayTagsManagerTest, NativeTagsAndTheirParentsAreInTheDictionary)
{
    // The first six names are defined in code; the last three exist because longer names contain
    // them.
    for (const char* Name : {"Test.Weapon.Sword.Long", "Test.Weapon.Sword.Short", "Test.Weapon.Bow", "Test.Armor",
                             "Test.Armor.Helmet", "Solo", "Test.Weapon.Sword", "Test.Weapon", "Test"})
    {
        SCOPED_TRACE(Name);
        const FGameplayTag Found = Manager().RequestGameplayTag(FName(Name));
        EXPECT_TRUE(Found.IsValid());
        EXPECT_STREQ(*Found.ToString(), Name);
        EXPECT_TRUE(Manager().IsDictionaryTag(FName(Name)));
    }
    // Parents that no source names exist implicitly; named ones are explicit.
    EXPECT_FALSE(Manager().FindTagNode(FName("Test.Weapon"))->IsExplicitTag());
    // "Test.Armor" is a parent too, of "Test.Armor.Helmet", but it has a definition of its own and
    // that makes it explicit.
    EXPECT_TRUE(Manager().FindTagNode(FName("Test.Armor"))->IsExplicitTag());
    EXPECT_EQ(Manager().FindTagNode(FName("Test.Armor"))->GetFirstSourceName(), FGameplayTagSource::GetNativeName());
}

TEST_F(GameplayTagsManagerTest, RequestIgnoresCaseAndGivesTheDictionarySpelling)
{
    const FGameplayTag Lower = Manager().RequestGameplayTag(FName("test.weapon.SWORD.long"));
    EXPECT_EQ(Lower, TestTags::Sword_Long.GetTag());
    // FName equality ignores case, so the tag comparison above cannot tell the spellings apart.
    // This case-sensitive string comparison shows that the result carries the defined spelling and
    // not the requested one.
    EXPECT_STREQ(*Lower.ToString(), "Test.Weapon.Sword.Long");
}

TEST_F(GameplayTagsManagerTest, UnknownTagIsEmptyAndLoggedOnlyWhenAsked)
{
    FLogCapture Capture;
    // Passing false turns the error report off. The request through FGameplayTag below leaves that
    // argument at its default, which does report.
    EXPECT_FALSE(Manager().RequestGameplayTag(FName("Test.Nowhere"), false).IsValid());
    EXPECT_EQ(Capture.Num(), 0);

    EXPECT_FALSE(FGameplayTag::RequestGameplayTag(FName("Test.Nowhere")).IsValid());
    EXPECT_TRUE(Capture.Contains(FName("LogGameplayTags"), ELogVerbosity::Error,
                                 TEXT("Requested Gameplay Tag Test.Nowhere was not found, tags must be loaded from config or registered as a native tag")));

    // Emptied so that the count below covers the None requests alone. They give an invalid tag
    // without an error, even though reporting was not turned off.
    Capture.Clear();
    EXPECT_FALSE(Manager().RequestGameplayTag(NAME_None).IsValid());
    EXPECT_FALSE(Manager().IsDictionaryTag(NAME_None));
    EXPECT_EQ(Capture.Num(), 0);
}

TEST_F(GameplayTagsManagerTest, ChildrenComeDepthFirstInAlphabeticalOrder)
{
    // Siblings are alphabetical and each is followed by its whole subtree, so "Test.Armor.Helmet"
    // comes before "Test.Weapon". The requested tag itself is not part of the result.
    EXPECT_EQ(Names(Manager().RequestGameplayTagChildren(Tag("Test"))),
              (TArray<FString>{"Test.Armor", "Test.Armor.Helmet", "Test.Weapon", "Test.Weapon.Bow", "Test.Weapon.Sword",
                               "Test.Weapon.Sword.Long", "Test.Weapon.Sword.Short"}));
    EXPECT_TRUE(Manager().RequestGameplayTagChildren(Tag("Solo")).IsEmpty());
    EXPECT_TRUE(Manager().RequestGameplayTagChildren(FGameplayTag()).IsEmpty());
    // The children's container implies their parents.
    EXPECT_TRUE(Manager().RequestGameplayTagChildren(Tag("Test.Weapon")).HasTag(Tag("Test")));

    // Order by name without regard to case, whatever the order of adding.
    FNativeGameplayTag C(FName(), FName(), FName("Sorted.charlie"), FString(), ENativeGameplayTagToken::PRIVATE_USE_MACRO_INSTEAD);
    FNativeGameplayTag A(FName(), FName(), FName("Sorted.Alpha"), FString(), ENativeGameplayTagToken::PRIVATE_USE_MACRO_INSTEAD);
    FNativeGameplayTag B(FName(), FName(), FName("Sorted.bravo"), FString(), ENativeGameplayTagToken::PRIVATE_USE_MACRO_INSTEAD);
    EXPECT_EQ(Names(Manager().RequestGameplayTagChildren(Tag("Sorted"))),
              (TArray<FString>{"Sorted.Alpha", "Sorted.bravo", "Sorted.charlie"}));
    const TSharedPtr<FGameplayTagNode> Node = Manager().FindTagNode(FName("Sorted"));
    ASSERT_TRUE(Node);
    // Held in a named variable so that it lasts through the reads of the child array instead of
    // ending with this statement. Being declared after the three records, it is also destroyed
    // before them, so their removal does not run under it.
    auto Lock = Manager().LockTagMap();
    ASSERT_EQ(Node->GetChildTagNodes().Num(), 3);
    EXPECT_EQ(Node->GetChildTagNodes()[0]->GetSimpleTagName(), FName("Alpha"));
    // The links must agree in both directions: the parent lists the child, and the child points
    // back to the same node.
    EXPECT_EQ(Node->GetChildTagNodes()[0]->GetParentTagNode(), Node);
}

TEST_F(GameplayTagsManagerTest, ParentsComeNearestFirstWithTheTagItself)
{
    // The tag itself leads this list, unlike the request for children, which leaves its own tag
    // out.
    EXPECT_EQ(Names(Manager().RequestGameplayTagParents(Tag("Test.Weapon.Sword.Long"))),
              (TArray<FString>{"Test.Weapon.Sword.Long", "Test.Weapon.Sword", "Test.Weapon", "Test"}));
    EXPECT_EQ(Names(Manager().RequestGameplayTagParents(Tag("Solo"))), (TArray<FString>{"Solo"}));
    EXPECT_TRUE(Manager().RequestGameplayTagParents(FGameplayTag()).IsEmpty());
    EXPECT_EQ(Manager().RequestGameplayTagDirectParent(Tag("Test.Weapon.Bow")), Tag("Test.Weapon"));
    // A tag without a dot has no parent, and the answer is an invalid tag.
    EXPECT_FALSE(Manager().RequestGameplayTagDirectParent(Tag("Test")).IsValid());
}

TEST_F(GameplayTagsManagerTest, AllTagsWithOrWithoutImplicitParents)
{
    FGameplayTagContainer All;
    // With false the result takes in implicit parents; with true it is limited to tags that some
    // source names.
    Manager().RequestAllGameplayTags(All, /*OnlyIncludeDictionaryTags*/ false);
    FGameplayTagContainer Explicit;
    Manager().RequestAllGameplayTags(Explicit, /*OnlyIncludeDictionaryTags*/ true);

    EXPECT_TRUE(All.HasTagExact(Tag("Test.Weapon")));
    // The exact test is essential here. HasTag would also accept "Test.Weapon" in this container,
    // since "Test.Weapon.Bow" implies it.
    EXPECT_FALSE(Explicit.HasTagExact(Tag("Test.Weapon")));
    for (const char* Name : {"Test.Armor", "Test.Weapon.Bow", "Solo"})
    {
        EXPECT_TRUE(Explicit.HasTagExact(Tag(Name))) << Name;
    }
    EXPECT_EQ(Manager().GetAllTags().Num(), All.Num());
    const TArray<FGameplayTag> Listed = Manager().GetAllTags();
    // Find returns an index, so the comparison says that a parent is listed ahead of its child.
    EXPECT_LT(Listed.Find(Tag("Test")), Listed.Find(Tag("Test.Armor")));
}

TEST_F(GameplayTagsManagerTest, DevCommentsAndSources)
{
    FString Comment;
    FName Source;
    bool bExplicit = false;
    // Asserted rather than expected, because the checks below read the three output values.
    ASSERT_TRUE(Manager().GetTagEditorData(FName("Test.Weapon.Sword.Long"), Comment, Source, bExplicit));
    EXPECT_STREQ(*Comment, "Two-handed blades");
    EXPECT_EQ(Source, FGameplayTagSource::GetNativeName());
    EXPECT_TRUE(bExplicit);
    EXPECT_STREQ(*Manager().FindTagNode(TestTags::Sword_Long)->GetDevComment(), "Two-handed blades");
    EXPECT_TRUE(Manager().GetTagDevComment(FName("Test.Weapon.Bow")).IsEmpty());
    EXPECT_FALSE(Manager().GetTagEditorData(FName("Test.Nowhere"), Comment, Source, bExplicit));

    // A second definition keeps the first comment; an empty first comment takes a later one,
    // and a comment goes with the record that gave it.
    {
        // The enclosing block ends both records before the last two checks. Bow therefore goes
        // from no comment to "Ranged" and back to none, while the sword keeps its first text
        // throughout.
        FNativeGameplayTag Again(FName(), FName(), FName("Test.Weapon.Sword.Long"), FString("Other text"),
                                 ENativeGameplayTagToken::PRIVATE_USE_MACRO_INSTEAD);
        FNativeGameplayTag Later(FName(), FName(), FName("Test.Weapon.Bow"), FString("Ranged"),
                                 ENativeGameplayTagToken::PRIVATE_USE_MACRO_INSTEAD);
        EXPECT_STREQ(*Manager().GetTagDevComment(FName("Test.Weapon.Sword.Long")), "Two-handed blades");
        EXPECT_STREQ(*Manager().GetTagDevComment(FName("Test.Weapon.Bow")), "Ranged");
    }
    EXPECT_STREQ(*Manager().GetTagDevComment(FName("Test.Weapon.Sword.Long")), "Two-handed blades");
    EXPECT_TRUE(Manager().GetTagDevComment(FName("Test.Weapon.Bow")).IsEmpty());
}

TEST_F(GameplayTagsManagerTest, ValidTagStrings)
{
    // Fixed is compared for invalid texts alone, so the valid rows leave it blank.
    struct FCase
    {
        const char* Text;
        bool bValid;
        const char* Fixed;
    };
    // Surplus dots are dropped, blanks at the ends are trimmed and forbidden characters become
    // underscores, one for one: A."B" turns into A._B_ because it has two quotes. Position matters
    // for whitespace: the tab at the end is removed, the newline in the middle is replaced, and a
    // space in the middle is allowed.
    const FCase Cases[] = {
        {"A", true, ""},
        {"A.B.C", true, ""},
        {"With Space.Inside", true, ""},
        {"", false, ""},
        {".A", false, "A"},
        {"A.", false, "A"},
        {"A..B", false, "A.B"},
        {" A.B", false, "A.B"},
        {"A.B\t", false, "A.B"},
        {"A,B", false, "A_B"},
        {"A.\"B\"", false, "A._B_"},
        {"It's", false, "It_s"},
        {"A\nB", false, "A_B"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        FString Error;
        FString Fixed;
        EXPECT_EQ(UGameplayTagsManager::IsValidGameplayTagString(FString(Case.Text), &Error, &Fixed), Case.bValid);
        // An error text must be present exactly when the string is rejected.
        EXPECT_EQ(Error.IsEmpty(), Case.bValid);
        if (!Case.bValid)
        {
            EXPECT_STREQ(*Fixed, Case.Fixed);
        }
    }
}

TEST_F(GameplayTagsManagerTest, InvalidNativeTagNamesAreLeftOutWithAWarning)
{
    FLogCapture Capture;
    // The record object is still constructed, but neither its name nor the would-be parent
    // "Broken" may reach the dictionary.
    FNativeGameplayTag Broken(FName(), FName(), FName("Broken..Tag"), FString(), ENativeGameplayTagToken::PRIVATE_USE_MACRO_INSTEAD);
    EXPECT_FALSE(Manager().IsDictionaryTag(FName("Broken..Tag")));
    EXPECT_FALSE(Manager().IsDictionaryTag(FName("Broken")));
    EXPECT_TRUE(Capture.Contains(FName("LogGameplayTags"), ELogVerbosity::Warning, TEXT("Invalid tag \"Broken..Tag\"")));

    // Adding by name applies the same check and answers with an invalid tag.
    EXPECT_FALSE(Manager().AddNativeGameplayTag(FName("Also,Broken")).IsValid());
    EXPECT_FALSE(Manager().IsDictionaryTag(FName("Also,Broken")));
}

TEST_F(GameplayTagsManagerTest, TreeBuildsOnFirstRequestAndKeepsTagsDefinedInCode)
{
    // Unlike a record object, a tag added this way has no owner in the test whose destruction
    // would remove it. It must survive the rebuild below, and since nothing here takes it out,
    // later tests in the same process may see it as well.
    const FGameplayTag Legacy = Manager().AddNativeGameplayTag(FName("Legacy.Added.ByName"), FString("From code"));
    EXPECT_TRUE(Legacy.IsValid());

    Manager().DestroyGameplayTagTree();
    EXPECT_FALSE(Manager().IsGameplayTagTreeConstructed());
    // No explicit construction comes before this request; the request itself has to build the
    // tree, as the checks on either side of it show.
    EXPECT_TRUE(Manager().RequestGameplayTag(FName("Test.Armor.Helmet")).IsValid());
    EXPECT_TRUE(Manager().IsGameplayTagTreeConstructed());
    EXPECT_TRUE(Manager().IsDictionaryTag(FName("Legacy.Added")));
    EXPECT_STREQ(*Manager().GetTagDevComment(FName("Legacy.Added.ByName")), "From code");
}

TEST_F(GameplayTagsManagerTest, SplitsTagNames)
{
    TArray<FName> Parts;
    UGameplayTagsManager::SplitGameplayTagFName(Tag("Test.Weapon.Sword.Long"), Parts);
    EXPECT_EQ(Parts, (TArray<FName>{FName("Test"), FName("Weapon"), FName("Sword"), FName("Long")}));
    // Parts still holds the four names from above, so an empty result shows that the output array
    // is reset and not appended to.
    UGameplayTagsManager::SplitGameplayTagFName(FGameplayTag(), Parts);
    EXPECT_TRUE(Parts.IsEmpty());
}
