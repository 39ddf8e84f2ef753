/*
 * Checks tags and containers as the reflection system sees them: their properties, their text
 * form, and the interface through which an object exposes its tags. The fixture's Export and
 * Import helpers go through each type's StaticStruct, so text takes the route that reflected
 * properties use. UTestTagOwner supplies the object side and counts how often it is asked, which
 * lets the last test check the number of fetches as well as the answers.
 */
#include "GameplayTagAssetInterface.h"
#include "GameplayTagContainer.h"
#include "GameplayTagsTestTags.h"
#include "Logging/LogCapture.h"
#include "UObject/Object.h"

#include <gtest/gtest.h>

// An object that owns tags, as actors of the game do.
class UTestTagOwner : public UObject, public IGameplayTagAssetInterface
{
    DECLARE_CLASS(UTestTagOwner, UObject)

public:
    void GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const override
    {
        ++Asked;
        // Appends, so tags already in the caller's container are kept.
        TagContainer.AppendTags(OwnedTags);
    }

    FGameplayTagContainer OwnedTags;
    // Mutable because the getter that counts its own calls is const.
    mutable int32 Asked = 0;
};

IMPLEMENT_CLASS(UTestTagOwner)
    .Implements<UGameplayTagAssetInterface, IGameplayTagAssetInterface>()
    .Property("OwnedTags", &ThisClass::OwnedTags, CPF_SaveGame);

namespace
{
class GameplayTagsReflectionTest : public ::testing::Test
{
protected:
    void SetUp() override { UGameplayTagsManager::Get().ConstructGameplayTagTree(); }

    static FString Export(const FGameplayTagContainer& Container)
    {
        FString Text;
        FGameplayTagContainer::StaticStruct()->ExportText(Text, &Container, nullptr, nullptr, PPF_None, nullptr);
        return Text;
    }
    // ImportText returns a read position on success and null on failure, which is reduced to a
    // bool here.
    static bool Import(const TCHAR* Text, FGameplayTagContainer& Container)
    {
        return FGameplayTagContainer::StaticStruct()->ImportText(Text, &Container, nullptr, PPF_None, nullptr,
                                                                 TEXT("GameplayTagContainer")) != nullptr;
    }
    static bool Import(const TCHAR* Text, FGameplayTag& Tag)
    {
        return FGameplayTag::StaticStruct()->ImportText(Text, &Tag, nullptr, PPF_None, nullptr, TEXT("GameplayTag")) != nullptr;
    }
};
}

TEST_F(GameplayTagsReflectionTest, StructsReflectTheirSavedMembers)
{
    UScriptStruct* TagStruct = FGameplayTag::StaticStruct();
    ASSERT_NE(TagStruct, nullptr);
    const FProperty* TagName = TagStruct->FindPropertyByName(FName("TagName"));
    ASSERT_NE(TagName, nullptr);
    // CastField gives null for a property of another kind, so a non-null result proves that this
    // is a name property.
    EXPECT_NE(CastField<FNameProperty>(TagName), nullptr);
    EXPECT_TRUE(TagName->HasAnyPropertyFlags(CPF_SaveGame));

    UScriptStruct* ContainerStruct = FGameplayTagContainer::StaticStruct();
    ASSERT_NE(ContainerStruct, nullptr);
    const FArrayProperty* Tags = CastField<FArrayProperty>(ContainerStruct->FindPropertyByName(FName("GameplayTags")));
    ASSERT_NE(Tags, nullptr);
    EXPECT_TRUE(Tags->HasAnyPropertyFlags(CPF_SaveGame));
    const FStructProperty* Inner = CastField<FStructProperty>(Tags->Inner);
    ASSERT_NE(Inner, nullptr);
    // Compares struct pointers, so the array's elements must be of the very type examined above,
    // not just one of the same shape.
    EXPECT_EQ(Inner->Struct, TagStruct);
    // Only the explicit tags are the value.
    EXPECT_EQ(ContainerStruct->FindPropertyByName(FName("ParentTags")), nullptr);
}

TEST_F(GameplayTagsReflectionTest, ContainerTextRoundTripRestoresImpliedParents)
{
    const FGameplayTagContainer Source = Tags({"Test.Weapon.Bow", "Solo"});
    const FString Text = Export(Source);
    EXPECT_STREQ(*Text, *Source.ToString());

    FGameplayTagContainer Loaded;
    ASSERT_TRUE(Import(*Text, Loaded));
    EXPECT_EQ(Loaded, Source);
    // The text names just the bow and "Solo", so this holds only if the import works the parents
    // out again from the explicit tags.
    EXPECT_TRUE(Loaded.HasTag(Tag("Test.Weapon")));
    EXPECT_TRUE(Loaded.HasAll(Tags({"Test", "Solo"})));

    // Written over a container of as many tags: the old tag's parents do not linger.
    FGameplayTagContainer Reused = Tags({"Test.Armor.Helmet", "Test.Weapon.Sword.Long"});
    ASSERT_TRUE(Import(*Text, Reused));
    EXPECT_FALSE(Reused.HasTag(Tag("Test.Armor")));
    EXPECT_TRUE(Reused.HasTag(Tag("Test.Weapon")));
    // Adding the helmet again must bring its parent back too. Three explicit tags result: the bow,
    // "Solo" and the helmet; implied parents are not counted.
    Reused.AddTag(Tag("Test.Armor.Helmet"));
    EXPECT_TRUE(Reused.HasTag(Tag("Test.Armor")));
    EXPECT_EQ(Reused.Num(), 3);

    // Three parentheses open and one closes, so the container text is incomplete and the import
    // must fail.
    EXPECT_FALSE(Import(TEXT("(GameplayTags=((TagName=\"Solo\")"), Loaded));
}

TEST_F(GameplayTagsReflectionTest, TagImportsFromItsNameOrItsStructText)
{
    struct FCase
    {
        const TCHAR* Text;
        bool bImports;
        const char* Name;
    };
    // A tag can be written as a bare name, a quoted name or struct text, and known names take the
    // dictionary's spelling. "None" imports successfully as the empty tag, whereas a doubled dot
    // or an unclosed quote is a failure.
    const FCase Cases[] = {
        {TEXT("Test.Armor"), true, "Test.Armor"},
        {TEXT("\"Test.Weapon.Bow\""), true, "Test.Weapon.Bow"},
        {TEXT("test.armor.helmet"), true, "Test.Armor.Helmet"},
        {TEXT("(TagName=\"Solo\")"), true, "Solo"},
        {TEXT("None"), true, "None"},
        {TEXT("\"\""), true, "None"},
        {TEXT("Broken..Name"), false, ""},
        {TEXT("\"Unclosed"), false, ""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        // Starts from a valid tag that no row expects, so a passing row shows that the import
        // wrote the value; the "None" row has to overwrite it.
        FGameplayTag Imported = Tag("Test");
        EXPECT_EQ(Import(Case.Text, Imported), Case.bImports);
        if (Case.bImports)
        {
            EXPECT_STREQ(*Imported.ToString(), Case.Name);
        }
    }

    // A name the dictionary lacks is kept, and reported.
    FLogCapture Capture;
    FGameplayTag Unknown;
    ASSERT_TRUE(Import(TEXT("Test.Not.Registered"), Unknown));
    EXPECT_STREQ(*Unknown.ToString(), "Test.Not.Registered");
    EXPECT_TRUE(Capture.Contains(FName("LogGameplayTags"), ELogVerbosity::Warning,
                                 TEXT("Invalid GameplayTag Test.Not.Registered found while importing")));
}

TEST_F(GameplayTagsReflectionTest, TagOwnersAnswerThroughTheInterface)
{
    UTestTagOwner* Owner = NewObject<UTestTagOwner>();
    Owner->OwnedTags = Tags({"Test.Weapon.Sword.Long", "Solo"});

    const IGameplayTagAssetInterface* Tagged = Cast<IGameplayTagAssetInterface>(Owner);
    ASSERT_NE(Tagged, nullptr);
    EXPECT_TRUE(Owner->GetClass()->ImplementsInterface(UGameplayTagAssetInterface::StaticClass()));
    // A plain UObject does not implement the interface, so the cast yields null instead of a
    // pointer.
    EXPECT_EQ(Cast<IGameplayTagAssetInterface>(NewObject<UObject>()), nullptr);

    // Matches through the parents of "Test.Weapon.Sword.Long"; the owner does not hold this tag
    // explicitly.
    EXPECT_TRUE(Tagged->HasMatchingGameplayTag(Tag("Test.Weapon")));
    EXPECT_FALSE(Tagged->HasMatchingGameplayTag(Tag("Test.Armor")));
    // The empty tag matches nothing. For empty containers, "all" is true and "any" is false.
    EXPECT_FALSE(Tagged->HasMatchingGameplayTag(FGameplayTag()));
    EXPECT_TRUE(Tagged->HasAllMatchingGameplayTags(Tags({"Test", "Solo"})));
    EXPECT_TRUE(Tagged->HasAllMatchingGameplayTags(FGameplayTagContainer()));
    EXPECT_FALSE(Tagged->HasAnyMatchingGameplayTags(FGameplayTagContainer()));
    EXPECT_TRUE(Tagged->HasAnyMatchingGameplayTags(Tags({"Test.Armor", "Solo"})));
    // Each answer asks for the owned tags once.
    EXPECT_EQ(Owner->Asked, 7);
}
