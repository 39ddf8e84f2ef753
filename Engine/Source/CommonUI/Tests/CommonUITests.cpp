/*
 * Tests how screens activate, how buttons track selection, hover and clicks, and how a widget
 * stack decides which widget is active. The helper classes override the widgets' hooks and append
 * a string to Hooks per call, so one vector comparison checks which hooks ran, how often and in
 * what order. Each test makes its own widgets in the transient package. The stack tests follow a
 * widget from creation through covering, deactivation and pooling to its reuse.
 */
#include "CommonActivatableWidget.h"
#include "CommonButtonBase.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/CommonActivatableWidgetContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Counts its activation hooks.
class UCommonUITestScreen : public UCommonActivatableWidget
{
    DECLARE_CLASS(UCommonUITestScreen, UCommonActivatableWidget)

public:
    UCommonUITestScreen() = default;
    std::vector<std::string> Hooks;

protected:
    void NativeOnInitialized() override
    {
        // Records whether the screen was already active when initialization ran. Its place in
        // Hooks alone would not show an active flag that was set before this hook.
        Hooks.push_back(IsActivated() ? "Initialized while active" : "Initialized");
        Super::NativeOnInitialized();
    }
    void NativeOnActivated() override { Hooks.push_back("Activated"); }
    void NativeOnDeactivated() override { Hooks.push_back("Deactivated"); }
};
IMPLEMENT_CLASS(UCommonUITestScreen);

// Hears the clicks of the buttons it listens to, as a script would.
class UCommonUITestClickListener : public UObject
{
    DECLARE_CLASS(UCommonUITestClickListener, UObject)

public:
    UCommonUITestClickListener() = default;
    void HandleClicked(UCommonButtonBase* Button) { Clicked.Add(Button); }
    TArray<UCommonButtonBase*> Clicked;
};
IMPLEMENT_CLASS(UCommonUITestClickListener).Function("HandleClicked", &ThisClass::HandleClicked, FUNC_None, {"Button"});

// Counts its selection and hover hooks.
class UCommonUITestButton : public UCommonButtonBase
{
    DECLARE_CLASS(UCommonUITestButton, UCommonButtonBase)

public:
    UCommonUITestButton() = default;
    std::vector<std::string> Hooks;

protected:
    void NativeOnSelected(bool) override { Hooks.push_back("Selected"); }
    void NativeOnDeselected(bool) override { Hooks.push_back("Deselected"); }
    void NativeOnHovered() override { Hooks.push_back("Hovered"); }
    void NativeOnUnhovered() override { Hooks.push_back("Unhovered"); }
};
IMPLEMENT_CLASS(UCommonUITestButton);

// Makes text styles with nothing in them but a class of their own. The test compares class
// pointers, so distinct classes are enough to tell which style the button chose.
#define COMMON_UI_TEST_TEXT_STYLE(Name)                  \
    class Name : public UCommonTextStyle                 \
    {                                                    \
        DECLARE_CLASS(Name, UCommonTextStyle)            \
    };                                                   \
    IMPLEMENT_CLASS(Name);
COMMON_UI_TEST_TEXT_STYLE(UCommonUITestNormalText)
COMMON_UI_TEST_TEXT_STYLE(UCommonUITestNormalHoveredText)
COMMON_UI_TEST_TEXT_STYLE(UCommonUITestSelectedText)
COMMON_UI_TEST_TEXT_STYLE(UCommonUITestSelectedHoveredText)
#undef COMMON_UI_TEST_TEXT_STYLE

class UCommonUITestButtonStyle : public UCommonButtonStyle
{
    DECLARE_CLASS(UCommonUITestButtonStyle, UCommonButtonStyle)

public:
    UCommonUITestButtonStyle()
    {
        NormalTextStyle = UCommonUITestNormalText::StaticClass();
        NormalHoveredTextStyle = UCommonUITestNormalHoveredText::StaticClass();
        SelectedTextStyle = UCommonUITestSelectedText::StaticClass();
        SelectedHoveredTextStyle = UCommonUITestSelectedHoveredText::StaticClass();
    }
};
IMPLEMENT_CLASS(UCommonUITestButtonStyle);

TEST(CommonActivatableWidget, HooksRunOnlyWhenTheStateChanges)
{
    UCommonUITestScreen* Screen = NewObject<UCommonUITestScreen>(GetTransientPackage());
    Screen->DeactivateWidget();
    Screen->ActivateWidget();
    Screen->ActivateWidget();
    EXPECT_TRUE(Screen->IsActivated());
    Screen->DeactivateWidget();
    Screen->DeactivateWidget();
    EXPECT_FALSE(Screen->IsActivated());
    // Five calls leave two entries, because the first deactivation, the second activation and the
    // last deactivation find the state already as asked. There is no "Initialized" either:
    // NewObject alone does not initialize the screen, unlike AddWidget of a stack.
    EXPECT_EQ(Screen->Hooks, (std::vector<std::string>{"Activated", "Deactivated"}));
}

TEST(CommonButtonBase, StateHooksRunOnlyOnChangesAndTheTextStyleFollowsTheState)
{
    UCommonUITestButton* Button = NewObject<UCommonUITestButton>(GetTransientPackage());
    EXPECT_EQ(Button->GetStyle(), nullptr);
    EXPECT_EQ(Button->GetCurrentTextStyleClass().Get(), nullptr) << "no style, no text style";

    Button->SetStyle(UCommonUITestButtonStyle::StaticClass());
    EXPECT_EQ(Button->GetStyle(), GetDefault<UCommonUITestButtonStyle>());
    struct FCase
    {
        bool bSelected;
        bool bHovered;
        UClass* Expected;
    };
    // Neighbouring rows differ in one flag, so each move to the next row causes a single hook and
    // the order in Hooks is fixed. The first row is the state of a new button and causes none; the
    // last returns to it.
    const FCase Cases[] = {
        {false, false, UCommonUITestNormalText::StaticClass()},
        {false, true, UCommonUITestNormalHoveredText::StaticClass()},
        {true, true, UCommonUITestSelectedHoveredText::StaticClass()},
        {true, false, UCommonUITestSelectedText::StaticClass()},
        {false, false, UCommonUITestNormalText::StaticClass()},
    };
    for (const FCase& Case : Cases)
    {
        Button->SetIsSelected(Case.bSelected);
        Button->SetHovered(Case.bHovered);
        EXPECT_EQ(Button->GetSelected(), Case.bSelected);
        EXPECT_EQ(Button->IsHovered(), Case.bHovered);
        EXPECT_EQ(Button->GetCurrentTextStyleClass().Get(), Case.Expected) << Case.bSelected << Case.bHovered;
    }
    // Both flags are already false after the last row, so these calls must add nothing. In all,
    // twelve setter calls leave four hooks: hover in row two, select in row three, unhover in row
    // four, deselect in row five.
    Button->SetIsSelected(false);
    Button->SetHovered(false);
    EXPECT_EQ(Button->Hooks, (std::vector<std::string>{"Hovered", "Selected", "Unhovered", "Deselected"}));

    int32 Clicks = 0;
    Button->OnClicked().AddLambda([&Clicks] { ++Clicks; });
    Button->HandleButtonClicked();
    EXPECT_EQ(Clicks, 1);
}

// A stack keeps one active widget: a push deactivates the widget it covers, only the top widget
// leaves when it deactivates, and a widget taken again from the pool is not dropped by the binding
// it got the first time.
TEST(CommonActivatableWidgetStack, KeepsOnlyItsTopWidgetActiveAlsoWithPooledWidgets)
{
    UCommonActivatableWidgetStack* Stack = NewObject<UCommonActivatableWidgetStack>(GetTransientPackage());
    UCommonActivatableWidget* Bottom = Stack->AddWidget(UCommonUITestScreen::StaticClass());
    bool bSetUpBeforeActivation = false;
    UCommonActivatableWidget* Top = Stack->AddWidget(UCommonUITestScreen::StaticClass(), [&](UCommonActivatableWidget& Widget) {
        // The flag starts false, so the test also fails if the callback never runs. The callback
        // must see the widget inactive and not yet in the list.
        bSetUpBeforeActivation = !Widget.IsActivated() && !Stack->GetWidgetList().Contains(&Widget);
    });
    ASSERT_NE(Top, nullptr);
    EXPECT_TRUE(bSetUpBeforeActivation);
    EXPECT_TRUE(Top->IsActivated());
    EXPECT_FALSE(Bottom->IsActivated()) << "covered";
    EXPECT_EQ(Stack->GetNumWidgets(), 2) << "a covered widget stays on the stack";

    // Deactivating the top widget takes it off: the list goes from Bottom, Top to Bottom alone,
    // and Bottom becomes active again. Top moves to the pool, from which the next AddWidget of
    // this class takes it.
    Top->DeactivateWidget();
    EXPECT_EQ(Stack->GetNumWidgets(), 1);
    EXPECT_EQ(Stack->GetActiveWidget(), Bottom);
    EXPECT_TRUE(Bottom->IsActivated());

    UCommonActivatableWidget* Again = Stack->AddWidget(UCommonUITestScreen::StaticClass());
    EXPECT_EQ(Again, Top) << "taken from the pool";
    // The pool held only Top, which is back on the stack, so Cover is a new widget. Pushing it
    // deactivates Again; if a binding left from the first stay took that for a departure, the
    // count would be 2 instead of 3.
    UCommonActivatableWidget* Cover = Stack->AddWidget(UCommonUITestScreen::StaticClass());
    EXPECT_EQ(Stack->GetNumWidgets(), 3) << "the pooled widget, covered, stays";
    Cover->DeactivateWidget();
    EXPECT_EQ(Stack->GetWidgetList().Last().Get(), Again);
    EXPECT_TRUE(Again->IsActivated());
    Again->DeactivateWidget();
    EXPECT_EQ(Stack->GetNumWidgets(), 1);
    EXPECT_EQ(Stack->GetActiveWidget(), Bottom);
    EXPECT_TRUE(Bottom->IsActivated());
}

// A widget the container makes is initialized (its tree made, its content run) before it is set up
// and activated; one taken from the pool keeps its tree.
TEST(CommonActivatableWidgetStack, NewWidgetsAreInitializedBeforeTheyAreSetUpAndPooledOnesAreNot)
{
    UCommonActivatableWidgetStack* Stack = NewObject<UCommonActivatableWidgetStack>(GetTransientPackage());
    bool bInitializedWhenSetUp = false;
    auto* First = Cast<UCommonUITestScreen>(Stack->AddWidget(UCommonUITestScreen::StaticClass(), [&](UCommonActivatableWidget& Widget) {
        // Captured inside the callback, because after AddWidget returns nothing would show whether
        // initialization came before the set-up.
        bInitializedWhenSetUp = Widget.IsInitialized() && Widget.WidgetTree != nullptr;
    }));
    ASSERT_NE(First, nullptr);
    EXPECT_TRUE(bInitializedWhenSetUp);
    EXPECT_EQ(First->Hooks, (std::vector<std::string>{"Initialized", "Activated"}));
    First->DeactivateWidget();
    UCommonActivatableWidget* Again = Stack->AddWidget(UCommonUITestScreen::StaticClass());
    ASSERT_EQ(Again, First) << "taken from the pool";
    // Reuse adds a single entry, "Activated"; a second "Initialized" would mean that the pooled
    // widget was set up from scratch.
    EXPECT_EQ(First->Hooks, (std::vector<std::string>{"Initialized", "Activated", "Deactivated", "Activated"}));
}

// A click reaches the native listeners and then those bound to OnButtonBaseClicked, with the button.
TEST(CommonButtonBase, AClickIsBroadcastNativelyAndToBoundListeners)
{
    UCommonUITestButton* Button = NewObject<UCommonUITestButton>(GetTransientPackage());
    UCommonUITestButton* Other = NewObject<UCommonUITestButton>(GetTransientPackage());
    UCommonUITestClickListener* Listener = NewObject<UCommonUITestClickListener>(GetTransientPackage());
    std::vector<std::string> Order;
    // Runs during the broadcast and looks at what Listener has heard so far: an empty list means
    // that the bound listeners have not been called yet.
    Button->OnClicked().AddLambda([&] { Order.push_back(Listener->Clicked.IsEmpty() ? "native first" : "native after"); });
    Button->OnButtonBaseClicked.AddDynamic(Listener, &UCommonUITestClickListener::HandleClicked);
    Button->HandleButtonClicked();
    // Nothing is bound to Other, so its click must leave both Clicked and Order at one entry.
    Other->HandleButtonClicked();
    ASSERT_EQ(Listener->Clicked.Num(), 1) << "only the button it listens to";
    EXPECT_EQ(Listener->Clicked[0], Button);
    EXPECT_EQ(Order, (std::vector<std::string>{"native first"}));
}
