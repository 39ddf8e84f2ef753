/*
 * Checks how a debug page's data grows: where paragraphs land among its sections, and in which
 * order its button groups are walked.
 */
#include "DebugMenu/TarnwickDebugData.h"
#include "DebugMenu/TarnwickDebugMenuFunctionLibrary.h"

#include <gtest/gtest.h>

namespace
{
// Turns texts into plain strings, so that whole lists can be compared in one EXPECT_EQ, order
// included.
TArray<FString> Texts(const TArray<FText>& In)
{
    TArray<FString> Out;
    for (const FText& Text : In) Out.Add(Text.ToString());
    return Out;
}
}

// A paragraph goes to the last section; without one an untitled section is made for it, once.
TEST(DebugData, ParagraphsJoinTheLastSectionOrAnUntitledOne)
{
    FDebugData Data;
    UTarnwickDebugMenuFunctionLibrary::AddParagraph(Data, FText::FromString(TEXT("first")));
    UTarnwickDebugMenuFunctionLibrary::AddParagraph(Data, FText::FromString(TEXT("second")));
    ASSERT_EQ(Data.TitlesWithParagraphs.Num(), 1);
    EXPECT_TRUE(Data.TitlesWithParagraphs[0].Title.IsEmpty());
    EXPECT_EQ(Texts(Data.TitlesWithParagraphs[0].Paragraphs), (TArray<FString>{TEXT("first"), TEXT("second")}));

    // With a titled section now last, the third paragraph must go there and leave the untitled
    // section at its two.
    Data.AddTitle(FText::FromString(TEXT("Grids")));
    UTarnwickDebugMenuFunctionLibrary::AddParagraph(Data, FText::FromString(TEXT("third")));
    ASSERT_EQ(Data.TitlesWithParagraphs.Num(), 2);
    EXPECT_EQ(Data.TitlesWithParagraphs[0].Paragraphs.Num(), 2);
    EXPECT_EQ(Texts(Data.TitlesWithParagraphs[1].Paragraphs), TArray<FString>{TEXT("third")});
}

// Listed groups keep the order they were made in, whatever their names.
TEST(DebugData, ListedGroupsKeepTheOrderTheyWereMadeIn)
{
    FDebugData Data;
    const TCHAR* Names[] = {TEXT("Zeta"), TEXT("Alpha"), TEXT("Mid")};
    // Add answers a reference to the new group's entries, which gets one default entry. The names
    // are deliberately neither in rising nor falling order, so a container sorted by name would
    // fail.
    for (const TCHAR* Name : Names) Data.ListedButtonData.Add(Name).AddDefaulted();
    TArray<FName> Order;
    for (const auto& [Group, Entries] : Data.ListedButtonData) Order.Add(Group);
    EXPECT_EQ(Order, (TArray<FName>{TEXT("Zeta"), TEXT("Alpha"), TEXT("Mid")}));
}
