/*
 * Runs one table of struct-text entries through ParseGameplayTagTableRow, each into a fresh row,
 * and checks whether the text was accepted and what the row then holds.
 */
#include "GameplayTagConfig.h"

#include <gtest/gtest.h>

TEST(GameplayTagConfigRow, ParsesTagListEntries)
{
    struct FCase
    {
        const char* Text;
        bool bParses;
        const char* Tag;
        const char* Comment;
    };
    const FCase Cases[] = {
        {R"((Tag="Biome.Data.Forest",DevComment="Forest biome"))", true, "Biome.Data.Forest", "Forest biome"},
        {R"((Tag="A.B"))", true, "A.B", ""},
        {R"(  ( tag = "A.B" , devcomment = "x" )  )", true, "A.B", "x"},
        {R"((DevComment="Says \"hi\", a \\ b",Tag="A"))", true, "A", R"(Says "hi", a \ b)"},
        {R"((Tag=Bare.Tag,DevComment=""))", true, "Bare.Tag", ""},
        {R"((Tag="A",Unknown=(X=1,Y=2),DevComment="kept"))", true, "A", "kept"},
        {R"((Tag="A",DevComment="with, comma and ) paren"))", true, "A", "with, comma and ) paren"},
        {R"((DevComment="no tag"))", false, "", ""},
        {R"((Tag=""))", false, "", ""},
        {R"(Tag="A")", false, "", ""},
        {R"((Tag="A")", false, "", ""},
        {R"((Tag="A))", false, "", ""},
        {R"((Tag="A") trailing)", false, "", ""},
        {R"((Tag))", false, "", ""},
        {R"((="A"))", false, "", ""},
        {"", false, "", ""},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        FGameplayTagTableRow Row;
        // A marker that serves both outcomes: a rejected text must leave it in place, while an
        // accepted one without a comment, such as (Tag="A.B"), must replace it with an empty
        // string.
        Row.DevComment = "untouched";
        // ASSERT_EQ ends the whole test at the first wrong answer, because the branch below would
        // then compare a row that was not filled as expected.
        ASSERT_EQ(UE::GameplayTags::Private::ParseGameplayTagTableRow(FString(Case.Text), Row), Case.bParses);
        if (Case.bParses)
        {
            EXPECT_STREQ(*Row.Tag.ToString(), Case.Tag);
            EXPECT_STREQ(*Row.DevComment, Case.Comment);
        }
        else
        {
            EXPECT_STREQ(*Row.DevComment, "untouched");
        }
    }
}
