/*
 * Checks widgets that hold styled text, a click, one child or a list of options, through their
 * public calls and without a window. The rich text test walks a table of inputs and expected runs,
 * the button test counts clicks through a bound object, and the others look at the state left
 * after each change. The objects are not rooted, which works because no test here runs a
 * collection.
 */
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ComboBoxString.h"
#include "Components/RichTextBlock.h"
#include "Components/VerticalBox.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Counts the clicks of the buttons it is bound to.
class UTwClickCounter : public UObject
{
    DECLARE_CLASS(UTwClickCounter, UObject)

public:
    UTwClickCounter() = default;
    void OnClicked() { ++Clicks; }
    int32 Clicks = 0;
};
// OnClicked is registered as a reflected function because AddDynamic binds to functions of that
// kind.
IMPLEMENT_CLASS(UTwClickCounter).Function("OnClicked", &ThisClass::OnClicked, FUNC_None);

namespace
{
TEST(ContentWidgetTests, RichTextIsCutIntoItsStyledRuns)
{
    struct FCase
    {
        const char* Text;
        std::vector<std::pair<const char*, const char*>> Runs;
    };
    // In the third case the newline between two tags becomes a run of its own with an empty style,
    // and the spaces before b are kept. The last case expects no run, since a tag around nothing
    // adds none.
    const FCase Cases[] = {
        {"plain", {{"", "plain"}}},
        {"<Headline>Performance</>", {{"Headline", "Performance"}}},
        {"<Title>A</>\n<Paragraph>   b</>", {{"Title", "A"}, {"", "\n"}, {"Paragraph", "   b"}}},
        // A tag left open runs to the end; a "<" that opens no tag is text.
        {"<Small>open", {{"Small", "open"}}},
        {"a < b and c<d e>", {{"", "a < b and c<d e>"}}},
        {"<A></>", {}},
    };
    for (const FCase& Case : Cases)
    {
        const TArray<URichTextBlock::FRun> Runs = URichTextBlock::ParseRuns(FString(Case.Text));
        // A wrong count has to stop the test here, because the loop below uses the same index on
        // the expected runs.
        ASSERT_EQ(Runs.Num(), static_cast<int32>(Case.Runs.size())) << Case.Text;
        for (int32 Index = 0; Index < Runs.Num(); ++Index)
        {
            EXPECT_EQ(Runs[Index].Style, FString(Case.Runs[Index].first)) << Case.Text;
            EXPECT_EQ(Runs[Index].Text, FString(Case.Runs[Index].second)) << Case.Text;
        }
    }
    URichTextBlock* Block = NewObject<URichTextBlock>();
    Block->SetText(FText::FromString(TEXT("<SmallButton>Force GC</>")));
    EXPECT_EQ(Block->GetPlainText(), TEXT("Force GC"));
}

TEST(ContentWidgetTests, AButtonTellsItsClicksUnlessItIsDisabled)
{
    UButton* Button = NewObject<UButton>();
    UTwClickCounter* Counter = NewObject<UTwClickCounter>();
    Button->OnClicked.AddDynamic(Counter, &UTwClickCounter::OnClicked);
    Button->HandleClicked();
    EXPECT_EQ(Counter->Clicks, 1);
    Button->SetIsEnabled(false);
    Button->HandleClicked();
    // The count stays at 1 although HandleClicked is called directly, so the handler itself has to
    // check the enabled state.
    EXPECT_EQ(Counter->Clicks, 1);
    EXPECT_EQ(Button->GetStyle(), FButtonStyle::GetDefault());
}

TEST(ContentWidgetTests, AContentWidgetHoldsOneChild)
{
    UBorder* Border = NewObject<UBorder>();
    UButton* Button = NewObject<UButton>();
    UWidget* First = NewObject<UWidget>();
    UWidget* Second = NewObject<UWidget>();
    for (UPanelWidget* Panel : {static_cast<UPanelWidget*>(Border), static_cast<UPanelWidget*>(Button)})
    {
        // UPanelWidget has no SetContent, so the call is made on the concrete type.
        auto SetContent = [&](UWidget* Content) {
            if (Panel == Border) Border->SetContent(Content);
            else Button->SetContent(Content);
        };
        SetContent(First);
        SetContent(Second);
        EXPECT_EQ(Panel->GetChildrenCount(), 1);
        EXPECT_EQ(Panel->GetChildAt(0), Second);
        EXPECT_EQ(First->GetParent(), nullptr);
        SetContent(nullptr);
        EXPECT_EQ(Panel->GetChildrenCount(), 0);
    }
}

TEST(ContentWidgetTests, AComboBoxSelectsOnlyAnOptionItHas)
{
    UComboBoxString* Box = NewObject<UComboBoxString>();
    EXPECT_EQ(Box->GetSelectedIndex(), INDEX_NONE);
    Box->AddOption(TEXT("Debug.A"));
    Box->AddOption(TEXT("Debug.B"));
    Box->SetSelectedIndex(1);
    EXPECT_EQ(Box->GetSelectedOption(), TEXT("Debug.B"));
    // With two options, index 2 is one past the end: it clears the earlier selection of 1 instead
    // of keeping it.
    Box->SetSelectedIndex(2);
    EXPECT_EQ(Box->GetSelectedIndex(), INDEX_NONE);
    // An option is selected first, so that INDEX_NONE afterwards proves that clearing the options
    // drops the selection too.
    Box->SetSelectedIndex(0);
    Box->ClearOptions();
    EXPECT_EQ(Box->GetSelectedIndex(), INDEX_NONE);
    EXPECT_EQ(Box->GetOptionCount(), 0);
}
} // namespace
