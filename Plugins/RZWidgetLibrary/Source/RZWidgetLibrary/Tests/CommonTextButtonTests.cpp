/*
 * Drives a text button through construction, selection and hover, then checks which text style its
 * label ends up with, which styles its script event was told of and which errors were logged. The
 * text styles are empty marker classes compared by identity alone. One button style names all
 * four, and its subclasses each take one away to provoke an error. The button subclass records
 * each style it is told of, so tests can check the number of refreshes as well as the last result.
 */
#include "Logging/LogCapture.h"
#include "RZ_CommonTextButtonBase.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Text styles of the four states, and button styles that lack one of them.
#define TEXT_BUTTON_TEST_STYLE(Name)                     \
    class Name : public UCommonTextStyle                 \
    {                                                    \
        DECLARE_CLASS(Name, UCommonTextStyle)            \
    };                                                   \
    IMPLEMENT_CLASS(Name);
TEXT_BUTTON_TEST_STYLE(UTextButtonTestNormal)
TEXT_BUTTON_TEST_STYLE(UTextButtonTestNormalHovered)
TEXT_BUTTON_TEST_STYLE(UTextButtonTestSelected)
TEXT_BUTTON_TEST_STYLE(UTextButtonTestSelectedHovered)
#undef TEXT_BUTTON_TEST_STYLE

class UTextButtonTestFullStyle : public UCommonButtonStyle
{
    DECLARE_CLASS(UTextButtonTestFullStyle, UCommonButtonStyle)

public:
    UTextButtonTestFullStyle()
    {
        NormalTextStyle = UTextButtonTestNormal::StaticClass();
        NormalHoveredTextStyle = UTextButtonTestNormalHovered::StaticClass();
        SelectedTextStyle = UTextButtonTestSelected::StaticClass();
        SelectedHoveredTextStyle = UTextButtonTestSelectedHovered::StaticClass();
    }
};
IMPLEMENT_CLASS(UTextButtonTestFullStyle);

// The full style's constructor runs before the derived one, so clearing Member here leaves the
// other three styles set and the error can be traced to one gap.
#define TEXT_BUTTON_TEST_LACKING(Name, Member)                 \
    class Name : public UTextButtonTestFullStyle               \
    {                                                          \
        DECLARE_CLASS(Name, UTextButtonTestFullStyle)          \
                                                               \
    public:                                                    \
        Name() { Member = nullptr; }                           \
    };                                                         \
    IMPLEMENT_CLASS(Name);
TEXT_BUTTON_TEST_LACKING(UTextButtonTestNoNormal, NormalTextStyle)
TEXT_BUTTON_TEST_LACKING(UTextButtonTestNoNormalHovered, NormalHoveredTextStyle)
TEXT_BUTTON_TEST_LACKING(UTextButtonTestNoSelected, SelectedTextStyle)
TEXT_BUTTON_TEST_LACKING(UTextButtonTestNoSelectedHovered, SelectedHoveredTextStyle)
#undef TEXT_BUTTON_TEST_LACKING

// A button whose script side records the styles it was told of.
class UTextButtonTestButton : public URZ_CommonTextButtonBase
{
    DECLARE_CLASS(UTextButtonTestButton, URZ_CommonTextButtonBase)

public:
    // Stores the bare class, so an entry can be compared directly with a StaticClass() value.
    void ReceiveApplyTextStyle_Implementation(TSubclassOf<UCommonTextStyle> TextStyle) override { Applied.Add(TextStyle.Get()); }
    TArray<UClass*> Applied;
};
IMPLEMENT_CLASS(UTextButtonTestButton);

namespace
{
// The label is created by hand and the style is set before any construct call, because
// NativePreConstruct already resolves a text style. Callers pass a name only when the log text
// depends on it; otherwise a unique one is generated.
UTextButtonTestButton* MakeTextButton(UClass* StyleClass, const TCHAR* Name = nullptr)
{
    const FName ObjectName = Name ? FName(Name) : MakeUniqueObjectName(GetTransientPackage(), UTextButtonTestButton::StaticClass());
    UTextButtonTestButton* Button = NewObject<UTextButtonTestButton>(GetTransientPackage(), ObjectName);
    if (!Button) return nullptr;
    Button->TextContent = NewObject<UCommonTextBlock>(Button);
    Button->SetStyle(StyleClass);
    return Button;
}
}

TEST(CommonTextButton, TheLabelFollowsSelectionAndHover)
{
    UTextButtonTestButton* Button = MakeTextButton(UTextButtonTestFullStyle::StaticClass());
    Button->NativePreConstruct();
    EXPECT_EQ(Button->TextContent->GetStyle().Get(), UTextButtonTestNormal::StaticClass());

    struct FStep
    {
        const TCHAR* Name;
        bool bSelected;
        bool bHovered;
        UClass* Expected;
    };
    // Each row changes just one of the two flags from the row before, starting from neither set.
    // That is what makes the six rows equal six refreshes in the final count.
    const FStep Steps[] = {
        {TEXT("hovered"), false, true, UTextButtonTestNormalHovered::StaticClass()},
        {TEXT("selected while hovered"), true, true, UTextButtonTestSelectedHovered::StaticClass()},
        {TEXT("unhovered"), true, false, UTextButtonTestSelected::StaticClass()},
        {TEXT("hovered again"), true, true, UTextButtonTestSelectedHovered::StaticClass()},
        {TEXT("deselected"), false, true, UTextButtonTestNormalHovered::StaticClass()},
        {TEXT("unhovered again"), false, false, UTextButtonTestNormal::StaticClass()},
    };
    for (const FStep& Step : Steps)
    {
        // Both setters run on each row, though one of them repeats the current value. The count of
        // 7 at the end holds only if such a repeat triggers no refresh.
        Button->SetIsSelected(Step.bSelected);
        Button->SetHovered(Step.bHovered);
        EXPECT_EQ(Button->TextContent->GetStyle().Get(), Step.Expected) << Step.Name;
        // Last() needs a non-empty array, so an empty one ends the test here.
        ASSERT_FALSE(Button->Applied.IsEmpty());
        EXPECT_EQ(Button->Applied.Last(), Step.Expected) << Step.Name;
    }
    // Pre-construction and one refresh per state change.
    EXPECT_EQ(Button->Applied.Num(), 1 + 6);
}

TEST(CommonTextButton, EachMissingStyleIsLoggedAndTheLabelKeepsItsStyle)
{
    struct FCase
    {
        UClass* Style;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {nullptr, TEXT("[PlainButton] Does not have a button style set!")},
        {UTextButtonTestNoNormal::StaticClass(), TEXT("[PlainButton] Button Style does not have a normal text style set!")},
        {UTextButtonTestNoNormalHovered::StaticClass(), TEXT("[PlainButton] Button Style does not have a normal hovered text style set!")},
        {UTextButtonTestNoSelected::StaticClass(), TEXT("[PlainButton] Button Style does not have a selected text style set!")},
        {UTextButtonTestNoSelectedHovered::StaticClass(),
         TEXT("[PlainButton] Button Style does not have a selected hovered text style set!")},
    };
    for (const FCase& Case : Cases)
    {
        // The expected messages begin with the object's name, so the button needs exactly this
        // one.
        UTextButtonTestButton* Button = MakeTextButton(Case.Style, TEXT("PlainButton"));
        ASSERT_NE(Button, nullptr);
        ASSERT_EQ(Button->GetName(), TEXT("PlainButton"));
        // Capture starts after the button is made, so whatever SetStyle may log is not counted.
        FLogCapture Log;
        // Four calls, each trying one refresh, give the count of 4 below. The button is neither
        // hovered nor selected at first, yet a lacking selected style must already be reported, so
        // a refresh needs all four styles whatever the state.
        Button->NativePreConstruct();
        Button->NativeConstruct();
        Button->SetHovered(true);
        Button->SetIsSelected(true);
        EXPECT_EQ(Log.Count(FString(Case.Message)), 4) << Case.Message;
        EXPECT_TRUE(Log.Contains(FName(TEXT("LogCommonTextButtonBase")), ELogVerbosity::Error, Case.Message)) << Case.Message;
        // Counting errors of any text as well shows that no second error accompanies the expected
        // one.
        EXPECT_EQ(Log.Count(ELogVerbosity::Error), 4) << Case.Message;
        // The label was new and never styled, so keeping its style means staying null.
        EXPECT_EQ(Button->TextContent->GetStyle().Get(), nullptr) << Case.Message;
        EXPECT_TRUE(Button->Applied.IsEmpty()) << Case.Message;
        // Gives up the fixed name, so that the next case can create its own PlainButton in the
        // same package.
        Button->Rename(*MakeUniqueObjectName(GetTransientPackage(), UTextButtonTestButton::StaticClass()).ToString());
    }
}

TEST(CommonTextButton, TheButtonTextReplacesTheLabelOnlyWhenOverridden)
{
    UTextButtonTestButton* Button = MakeTextButton(UTextButtonTestFullStyle::StaticClass());
    Button->TextContent->SetText(FText::FromString(TEXT("From layout")));
    Button->ButtonText = FText::FromString(TEXT("Play"));
    Button->NativePreConstruct();
    // ButtonText is already set here, but without the override flag the text from the layout must
    // survive.
    EXPECT_EQ(Button->TextContent->GetText().ToString(), TEXT("From layout"));

    Button->Override_ButtonText = true;
    // The flag takes effect when pre-construction runs again, not when it is set.
    Button->NativePreConstruct();
    EXPECT_EQ(Button->TextContent->GetText().ToString(), TEXT("Play"));

    Button->SetText(FText::FromString(TEXT("Quit")));
    EXPECT_EQ(Button->TextContent->GetText().ToString(), TEXT("Quit"));
}

TEST(CommonTextButton, AButtonWithoutLabelRestylesNothing)
{
    UTextButtonTestButton* Button = MakeTextButton(UTextButtonTestFullStyle::StaticClass());
    // The style stays complete, so the missing label is the only reason for a refresh to do
    // nothing, and it must do so without an error.
    Button->TextContent = nullptr;
    FLogCapture Log;
    Button->SetText(FText::FromString(TEXT("Play")));
    Button->NativeConstruct();
    Button->SetHovered(true);
    EXPECT_TRUE(Button->Applied.IsEmpty());
    EXPECT_EQ(Log.Count(ELogVerbosity::Error), 0);
}
