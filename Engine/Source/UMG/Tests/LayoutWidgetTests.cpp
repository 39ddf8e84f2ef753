#include "Blueprint/UserWidget.h"
#include "Components/MenuAnchor.h"
#include "Components/TextBlock.h"
#include "Components/WrapBox.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/Input/SComboButton.h"

#include <gtest/gtest.h>

// A menu that counts how often it left the screen.
class UTwComboTestMenu : public UUserWidget
{
    DECLARE_CLASS(UTwComboTestMenu, UUserWidget)

public:
    inline static int32 Destructed = 0;
    void NativeDestruct() override { ++Destructed; }
};
IMPLEMENT_CLASS(UTwComboTestMenu);

// An anchor whose Slate widget is a combo button bound to the anchor's handlers.
class UTwComboTestAnchor : public UMenuAnchor
{
    DECLARE_CLASS(UTwComboTestAnchor, UMenuAnchor)

public:
    TSharedRef<SWidget> RebuildWidget() override
    {
        TWeakObjectPtr<UTwComboTestAnchor> Weak(this);
        const TSharedRef<SComboButton> Combo = MakeShared<SComboButton>(
            FComboButtonStyle::GetDefault(), MakeShared<SLeafWidget>(),
            [Weak]() -> TSharedRef<SWidget> {
                UTwComboTestAnchor* Self = Weak.Get();
                return Self ? Self->HandleGetMenuContent() : MakeShared<SLeafWidget>();
            },
            [Weak](bool bOpen) {
                if (UTwComboTestAnchor* Self = Weak.Get()) Self->HandleMenuOpenChanged(bOpen);
            });
        MyMenuAnchor = Combo.ToSharedPtr();
        return Combo;
    }
};
IMPLEMENT_CLASS(UTwComboTestAnchor);

namespace
{
// Children wrap onto a new line where the next one would pass the width; the first child of a line
// stays on it however wide it is.
TEST(LayoutWidgetTests, AWrapBoxBreaksLinesAtItsWidth)
{
    struct FCase
    {
        const char* Name;
        float Width;
        TArray<FVector2D> Sizes;
        TArray<FVector2D> Positions;
        FVector2D Desired;
    };
    const FCase Cases[] = {
        {"one line", 100.0f, {{30, 10}, {30, 20}}, {{0, 0}, {36, 0}}, {66, 20}},
        {"exactly fits", 66.0f, {{30, 10}, {30, 20}}, {{0, 0}, {36, 0}}, {66, 20}},
        {"wraps", 65.0f, {{30, 10}, {30, 20}}, {{0, 0}, {0, 14}}, {30, 34}},
        {"too wide alone", 10.0f, {{30, 10}}, {{0, 0}}, {30, 10}},
        {"zero width is one", 0.0f, {{1, 5}, {1, 5}}, {{0, 0}, {0, 9}}, {1, 14}},
        {"empty", 100.0f, {}, {}, {0, 0}},
    };
    UWrapBox* Box = NewObject<UWrapBox>();
    Box->SetInnerSlotPadding(FVector2D(6.0, 4.0));
    for (const FCase& Case : Cases)
    {
        const UWrapBox::FArrangement Arranged = Box->Arrange(Case.Sizes, Case.Width);
        EXPECT_EQ(Arranged.Positions, Case.Positions) << Case.Name;
        EXPECT_EQ(Arranged.DesiredSize, Case.Desired) << Case.Name;
    }
    // An explicit wrap size wins over the width given.
    Box->SetExplicitWrapSize(true);
    Box->SetWrapSize(100.0f);
    EXPECT_EQ(Box->Arrange({{30, 10}, {30, 20}}, 10.0f).Positions, (TArray<FVector2D>{{0, 0}, {36, 0}}));
}

// The menu is made when the anchor opens (by its handler, else of its class) and dropped when it
// closes; without either nothing opens.
TEST(LayoutWidgetTests, AMenuAnchorMakesItsMenuOnOpening)
{
    UMenuAnchor* Anchor = NewObject<UMenuAnchor>();
    Anchor->Open(true);
    EXPECT_FALSE(Anchor->IsOpen());
    EXPECT_TRUE(Anchor->ShouldOpenDueToClick());

    Anchor->MenuClass = UTextBlock::StaticClass();
    Anchor->Open(true);
    ASSERT_TRUE(Anchor->IsOpen());
    EXPECT_TRUE(Anchor->GetMenuWidget()->IsA(UTextBlock::StaticClass()));
    EXPECT_TRUE(Anchor->IsMenuFocused());
    EXPECT_FALSE(Anchor->ShouldOpenDueToClick());
    Anchor->Close();
    EXPECT_FALSE(Anchor->IsOpen());

    int32 Made = 0;
    Anchor->OnGetUserMenuContent = [&]() -> UWidget* {
        ++Made;
        return NewObject<UTextBlock>(Anchor);
    };
    Anchor->ToggleOpen(false);
    Anchor->ToggleOpen(false);
    Anchor->ToggleOpen(false);
    EXPECT_EQ(Made, 2);
    EXPECT_TRUE(Anchor->IsOpen());
    EXPECT_FALSE(Anchor->IsMenuFocused());
}
}

// Once an anchor's Slate anchor is built, opening, closing and asking go through it: the menu's
// widget is made as the Slate anchor opens (its Slate widget is the menu's content) and let go when
// the Slate anchor closes on its own (a click on the combo button); without a menu nothing opens.
TEST(LayoutWidgetTests, AMenuAnchorActsOnItsSlateAnchorOnceBuilt)
{
    UTwComboTestAnchor* Anchor = NewObject<UTwComboTestAnchor>();
    Anchor->AddToRoot();
    const TSharedRef<SWidget> Built = Anchor->TakeWidget();
    SComboButton* Combo = static_cast<SComboButton*>(&Built.Get());
    Anchor->Open(true);
    EXPECT_FALSE(Anchor->IsOpen()) << "nothing makes a menu yet";
    EXPECT_FALSE(Combo->IsOpen());

    int32 Made = 0;
    UTwComboTestMenu::Destructed = 0;
    Anchor->OnGetUserMenuContent = [&]() -> UWidget* {
        ++Made;
        return NewObject<UTwComboTestMenu>(Anchor);
    };
    Anchor->Open(false);
    ASSERT_TRUE(Combo->IsOpen());
    EXPECT_TRUE(Anchor->IsOpen());
    EXPECT_FALSE(Anchor->IsMenuFocused());
    ASSERT_NE(Anchor->GetMenuWidget(), nullptr);
    EXPECT_EQ(Combo->GetMenuContent(), Anchor->GetMenuWidget()->GetCachedWidget());
    Anchor->Close();
    EXPECT_FALSE(Combo->IsOpen());
    EXPECT_EQ(Anchor->GetMenuWidget(), nullptr);

    Anchor->ToggleOpen(true);
    EXPECT_TRUE(Anchor->IsMenuFocused());
    Combo->SetIsOpen(false);
    EXPECT_FALSE(Anchor->IsOpen());
    EXPECT_EQ(Anchor->GetMenuWidget(), nullptr) << "the Slate anchor closing lets the menu go";
    EXPECT_EQ(Made, 2);
    EXPECT_EQ(UTwComboTestMenu::Destructed, 2) << "each menu let go left the screen once";
    Anchor->RemoveFromRoot();
}
