// The activatable screen base and focus: focus that arrives through the mouse is announced before the
// usual handling (other causes get the usual handling only), and the desired focus target comes from
// the content's script when its class implements it, else from the widget's own desired focus widget.

#include "Framework/Application/SlateApplication.h"
#include "ScriptHost.h"
#include "UI/TarnwickActivatableWidget.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// A screen that notes, in order, the mouse-focus notification and its usual focus handling (the
// content's OnFocusReceived); ScriptTarget is what its script subclasses name as focus target.
class UTwFocusTestScreen : public UTarnwickActivatableWidget
{
    DECLARE_CLASS(UTwFocusTestScreen, UTarnwickActivatableWidget)

public:
    UTwFocusTestScreen() = default;
    FEventReply OnFocusReceived_Implementation(FGeometry MyGeometry, FFocusEvent InFocusEvent) override
    {
        Heard.Add(TEXT("base"));
        return FEventReply::Handled();
    }
    TArray<FString> Heard;
    TObjectPtr<UWidget> ScriptTarget;
};
IMPLEMENT_CLASS(UTwFocusTestScreen).Property("ScriptTarget", &ThisClass::ScriptTarget, CPF_BlueprintVisible);

class UTwFocusTestChild : public UUserWidget
{
    DECLARE_CLASS(UTwFocusTestChild, UUserWidget)

public:
    UTwFocusTestChild() = default;
};
IMPLEMENT_CLASS(UTwFocusTestChild);

namespace
{
const char* const FocusScript = R"(
class UTwScriptFocusScreen : UTwFocusTestScreen
{
    UWidget@ BP_GetDesiredFocusTarget() const override
    {
        return ScriptTarget;
    }
}
class UTwScriptPlainScreen : UTwFocusTestScreen
{
}
)";

class FActivatableWidgetFocusTest : public ::testing::Test
{
protected:
    void TearDown() override { FSlateApplication::Get().ResetUsers(); }

    UTwFocusTestScreen* MakeScreen(UClass* Class = UTwFocusTestScreen::StaticClass())
    {
        UTwFocusTestScreen* Screen = NewObject<UTwFocusTestScreen>(GetTransientPackage(), Class);
        Screen->OnFocusedByMouse().AddLambda([Screen] { Screen->Heard.Add(TEXT("mouse")); });
        return Screen;
    }
    static UWidget* MakeChild() { return NewObject<UTwFocusTestChild>(GetTransientPackage()); }
};
}

TEST_F(FActivatableWidgetFocusTest, MouseFocusIsAnnouncedBeforeTheUsualHandlingOtherCausesGetTheHandlingOnly)
{
    struct FCase
    {
        const char* Name;
        EFocusCause Cause;
        TArray<FString> Expected;
    };
    const FCase Cases[] = {
        {"mouse", EFocusCause::Mouse, {TEXT("mouse"), TEXT("base")}},
        {"navigation", EFocusCause::Navigation, {TEXT("base")}},
        {"set directly", EFocusCause::SetDirectly, {TEXT("base")}},
        {"window activation", EFocusCause::WindowActivate, {TEXT("base")}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UTwFocusTestScreen* Screen = MakeScreen();
        FSlateApplication::Get().SetUserFocus(0, Screen->TakeWidget().ToSharedPtr(), Case.Cause);
        EXPECT_EQ(Screen->Heard, Case.Expected);
        EXPECT_EQ(FSlateApplication::Get().GetUser(0)->GetFocusedWidget(), Screen->GetCachedWidget());

        // Focus given again to the widget that has it is no new arrival.
        FSlateApplication::Get().SetUserFocus(0, Screen->TakeWidget().ToSharedPtr(), EFocusCause::Mouse);
        EXPECT_EQ(Screen->Heard, Case.Expected);
        FSlateApplication::Get().SetUserFocus(0, nullptr, EFocusCause::Cleared);
    }
}

TEST_F(FActivatableWidgetFocusTest, AnotherUsersMouseFocusIsAnnouncedToo)
{
    UTwFocusTestScreen* Screen = MakeScreen();
    const TSharedRef<SWidget> Slate = Screen->TakeWidget();
    EXPECT_EQ(Screen->TakeWidget(), Slate) << "one Slate widget for the widget's life";
    FSlateApplication::Get().SetUserFocus(1, Slate.ToSharedPtr(), EFocusCause::Mouse);
    EXPECT_EQ(Screen->Heard, (TArray<FString>{TEXT("mouse"), TEXT("base")}));
}

TEST_F(FActivatableWidgetFocusTest, TheDesiredFocusTargetIsTheScriptsWhenItsClassImplementsItElseTheWidgetsOwn)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("FocusScreens"), TEXT("FocusScreens.as"), FocusScript));
    UClass* Implementing = Host.FindScriptClass(TEXT("UTwScriptFocusScreen"));
    UClass* Plain = Host.FindScriptClass(TEXT("UTwScriptPlainScreen"));
    ASSERT_NE(Implementing, nullptr);
    ASSERT_NE(Plain, nullptr);

    struct FCase
    {
        const char* Name;
        UClass* Class;
        bool bScriptAnswers;
    };
    const FCase Cases[] = {
        {"a script class that implements it", Implementing, true},
        {"a script class that does not", Plain, false},
        {"a native class", UTwFocusTestScreen::StaticClass(), false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UTwFocusTestScreen* Screen = MakeScreen(Case.Class);
        UWidget* Own = MakeChild();
        UWidget* Scripted = MakeChild();
        Screen->SetDesiredFocusWidget(Own);
        Screen->ScriptTarget = Scripted;
        EXPECT_EQ(Screen->GetDesiredFocusTarget(), Case.bScriptAnswers ? Scripted : Own);

        // The script's answer stands even when it names nothing.
        Screen->ScriptTarget = nullptr;
        EXPECT_EQ(Screen->GetDesiredFocusTarget(), Case.bScriptAnswers ? nullptr : Own);
        Screen->SetDesiredFocusWidget(nullptr);
        EXPECT_EQ(Screen->GetDesiredFocusTarget(), nullptr);
    }
}
