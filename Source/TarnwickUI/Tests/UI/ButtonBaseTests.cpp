// The game's button base: which text it hands its content, and when.

#include "CommonInputSettings.h"
#include "Engine/DataTable.h"
#include "UI/TarnwickButtonBase.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Content that records what the button asked of it, in order.
class UTwButtonBaseTestButton : public UTarnwickButtonBase
{
    DECLARE_CLASS(UTwButtonBaseTestButton, UTarnwickButtonBase)

public:
    UTwButtonBaseTestButton() = default;
    // Both overrides log into one array, so a test can check which refresh ran, with what text and
    // in which order, by comparing a single list.
    void UpdateButtonStyle_Implementation() override { Calls.Add(TEXT("style")); }
    void UpdateButtonText_Implementation(const FText& InText) override { Calls.Add(TEXT("text:") + InText.ToString()); }
    TArray<FString> Calls;
};
IMPLEMENT_CLASS(UTwButtonBaseTestButton);

namespace
{
// Makes a new table with the single row Jump on each call, so two handles from here share the row
// name and differ by table. That is enough for the button to take the second one as a new action.
FDataTableRowHandle JumpAction(const TCHAR* DisplayName)
{
    UDataTable* Table = NewObject<UDataTable>(GetTransientPackage());
    Table->AddRow(FName("Jump"), FCommonInputActionDataBase{FText::FromString(DisplayName)});
    return {Table, FName("Jump")};
}
}

TEST(TarnwickButtonBase, SetButtonTextShowsItsTextOrTheInputActionsName)
{
    const struct
    {
        const char* Name;
        const TCHAR* Text;
        const TCHAR* ActionName; // null: no input action
        const TCHAR* Shown;
        bool bOverride;
    } Cases[] = {
        {"empty text, action", TEXT(""), TEXT("Jump"), TEXT("Jump"), true},
        {"own text, action", TEXT("Leap"), TEXT("Jump"), TEXT("Leap"), false},
        {"own text, no action", TEXT("Leap"), nullptr, TEXT("Leap"), false},
        {"empty text, no action", TEXT(""), nullptr, TEXT(""), true},
        {"empty text, action without a name", TEXT(""), TEXT(""), TEXT(""), true},
    };
    for (const auto& Case : Cases)
    {
        UTwButtonBaseTestButton* Button = NewObject<UTwButtonBaseTestButton>(GetTransientPackage());
        if (Case.ActionName) Button->SetTriggeringInputAction(JumpAction(Case.ActionName));
        // Setting the action has already refreshed the button, so its calls are dropped and only
        // those of SetButtonText are counted.
        Button->Calls.Reset();
        Button->SetButtonText(FText::FromString(Case.Text));
        // The flag follows the text alone: an empty text sets it even where no action can supply a
        // name.
        EXPECT_EQ(Button->Override_ButtonText, Case.bOverride) << Case.Name;
        EXPECT_EQ(Button->ButtonText.ToString(), Case.Text) << Case.Name;
        // The whole list is compared, so a second text call or a style call would fail the case
        // too.
        EXPECT_EQ(Button->Calls, (TArray<FString>{FString(TEXT("text:")) + Case.Shown})) << Case.Name;
    }
}

TEST(TarnwickButtonBase, PreConstructionANewInputActionAndANewInputMethodRefreshTheButton)
{
    UTwButtonBaseTestButton* Button = NewObject<UTwButtonBaseTestButton>(GetTransientPackage());
    Button->NativePreConstruct();
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(Button->Calls, (TArray<FString>{TEXT("style"), TEXT("text:")}));

    Button->Calls.Reset();
    Button->SetTriggeringInputAction(JumpAction(TEXT("Jump")));
    EXPECT_EQ(Button->Calls, (TArray<FString>{TEXT("style"), TEXT("text:Jump")})) << "no text of its own: the action's name";

    // From here the button has its own text, so the next action, Hop, must refresh both parts yet
    // leave Leap showing.
    Button->SetButtonText(FText::FromString(TEXT("Leap")));
    Button->Calls.Reset();
    Button->SetTriggeringInputAction(JumpAction(TEXT("Hop")));
    EXPECT_EQ(Button->Calls, (TArray<FString>{TEXT("style"), TEXT("text:Leap")}));

    Button->Calls.Reset();
    Button->SetTriggeringInputAction(Button->GetTriggeringInputAction());
    EXPECT_TRUE(Button->Calls.IsEmpty()) << "the same action changes nothing";

    Button->HandleInputMethodChanged(ECommonInputType::Gamepad);
    EXPECT_EQ(Button->Calls, (TArray<FString>{TEXT("style")})) << "a new input method refreshes only the look";
}
