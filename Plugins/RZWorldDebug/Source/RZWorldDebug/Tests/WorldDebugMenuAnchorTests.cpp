// The combo-button menu anchor: its Slate widget is a combo button in the debugger's look that shows
// the anchor's content and opens the menu a reflected function makes (bound by object and name);
// the anchor's open and close act on it. The view selector's highlighted style, and the debugger's
// menu class without a window.

#include "Components/TextBlock.h"
#include "UI/RZ_WorldDebugMenus.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"
#include "UI/RZ_WorldDebugViewSelector.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/Input/SComboButton.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/SNullWidget.h"

#include <gtest/gtest.h>

// An owner of menus: its reflected function makes one, and it counts them.
class UTwWorldDebugMenuOwner : public UObject
{
    DECLARE_CLASS(UTwWorldDebugMenuOwner, UObject)

public:
    int32 Made = 0;
    UWidget* MakeMenu()
    {
        ++Made;
        return NewObject<UTextBlock>(this);
    }
};
IMPLEMENT_CLASS(UTwWorldDebugMenuOwner).Function("MakeMenu", &ThisClass::MakeMenu, FUNC_None);

namespace
{
bool MenuAnchor_SameBrush(const FSlateBrush& A, const FSlateBrush& B)
{
    return A.TintColor == B.TintColor && A.DrawAs == B.DrawAs && A.OutlineSettings.CornerRadius == B.OutlineSettings.CornerRadius &&
           A.OutlineSettings.Color == B.OutlineSettings.Color && A.OutlineSettings.Width == B.OutlineSettings.Width;
}
}

TEST(WorldDebugMenuAnchor, TheComboButtonShowsTheContentAndOpensTheMenuOfTheBoundFunction)
{
    URZ_WorldDebugMenuAnchor* Anchor = NewObject<URZ_WorldDebugMenuAnchor>();
    Anchor->AddToRoot();
    UTwWorldDebugMenuOwner* Owner = NewObject<UTwWorldDebugMenuOwner>();
    Owner->AddToRoot();
    EXPECT_EQ(Anchor->GetComboButton(), nullptr) << "nothing before the first rebuild";
    EXPECT_EQ(Anchor->ContentBox, nullptr);

    // Without content the button is empty.
    const TSharedRef<SWidget> Built = Anchor->TakeWidget();
    SComboButton* Combo = Anchor->GetComboButton();
    ASSERT_NE(Combo, nullptr);
    EXPECT_EQ(Combo, &Built.Get());
    ASSERT_NE(Anchor->ContentBox, nullptr);
    EXPECT_EQ(Combo->GetButtonContent(), Anchor->ContentBox);
    EXPECT_EQ(Anchor->ContentBox->GetChildSlot(), SNullWidget::NullWidget.ToSharedPtr());
    EXPECT_EQ(Combo->GetStyle(), MakeWorldDebugComboButtonStyle());
    EXPECT_EQ(Anchor->ComboButtonStyle, MakeWorldDebugComboButtonStyle());

    // Content put in (and taken out) after the rebuild goes into the box.
    UTextBlock* Label = NewObject<UTextBlock>(Anchor);
    Anchor->SetContent(Label);
    EXPECT_EQ(Anchor->ContentBox->GetChildSlot(), Label->GetCachedWidget());
    Anchor->ClearChildren();
    EXPECT_EQ(Anchor->ContentBox->GetChildSlot(), SNullWidget::NullWidget.ToSharedPtr());
    Anchor->SetContent(Label);

    // The menu comes from the bound function, made each time the combo button opens.
    Anchor->BindMenuContent(Owner, FName(TEXT("MakeMenu")));
    Anchor->Open(true);
    ASSERT_TRUE(Combo->IsOpen());
    EXPECT_TRUE(Anchor->IsOpen());
    EXPECT_TRUE(Anchor->IsMenuFocused());
    ASSERT_NE(Anchor->GetMenuWidget(), nullptr);
    EXPECT_EQ(Anchor->GetMenuWidget()->GetOuter(), Owner);
    EXPECT_EQ(Combo->GetMenuContent(), Anchor->GetMenuWidget()->GetCachedWidget());
    Anchor->Close();
    EXPECT_FALSE(Combo->IsOpen());
    // The combo button's own toggle is the anchor's too.
    Combo->SetIsOpen(Combo->ShouldOpenDueToClick());
    EXPECT_TRUE(Anchor->IsOpen());
    Anchor->ToggleOpen(false);
    EXPECT_FALSE(Combo->IsOpen());
    EXPECT_EQ(Anchor->GetMenuWidget(), nullptr);
    EXPECT_EQ(Owner->Made, 2);

    // A name the object has no function of makes no menu.
    Anchor->BindMenuContent(Owner, FName(TEXT("MakeNothing")));
    Anchor->Open(true);
    EXPECT_FALSE(Anchor->IsOpen());
    Anchor->BindMenuContent(nullptr, FName(TEXT("MakeMenu")));
    Anchor->Open(true);
    EXPECT_FALSE(Anchor->IsOpen());

    // Released, the anchor forgets its combo button and box.
    Anchor->ReleaseSlateResources(true);
    EXPECT_EQ(Anchor->GetComboButton(), nullptr);
    EXPECT_EQ(Anchor->ContentBox, nullptr);
    Owner->RemoveFromRoot();
    Anchor->RemoveFromRoot();
}

// The view selector's button is the highlighted debugger button with a rounded, accent-outlined
// hover, no resting padding and a one-pixel pressed shift; its content is padded 10 x 5 and its menu
// sits on the darkest rounded box with an accent outline. The rest is the debugger's style.
TEST(WorldDebugMenuAnchor, TheViewSelectorBuildsWithItsHighlightedStyle)
{
    URZ_WorldDebugViewSelector* Selector = NewObject<URZ_WorldDebugViewSelector>();
    Selector->AddToRoot();
    const FComboButtonStyle Style = Selector->GetComboButtonStyle();
    const FComboButtonStyle Base = MakeWorldDebugComboButtonStyle();
    EXPECT_TRUE(MenuAnchor_SameBrush(Style.ButtonStyle.Normal, MakeWorldDebugButtonStyle(true).Normal));
    EXPECT_TRUE(MenuAnchor_SameBrush(Style.ButtonStyle.Hovered,
                                     FSlateRoundedBoxBrush(FLinearColor(0.045f, 0.14f, 0.19f, 1.0f), 4.0f, FLinearColor(0.28f, 0.84f, 1.0f, 1.0f), 1.5f)));
    EXPECT_EQ(Style.ButtonStyle.NormalPadding, FMargin(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Style.ButtonStyle.PressedPadding, FMargin(1.0f, 1.0f, -1.0f, -1.0f));
    EXPECT_EQ(Style.ContentPadding, FMargin(10.0f, 5.0f, 10.0f, 5.0f));
    EXPECT_TRUE(MenuAnchor_SameBrush(Style.MenuBorderBrush,
                                     FSlateRoundedBoxBrush(FLinearColor(0.009f, 0.013f, 0.02f, 1.0f), 4.0f, FLinearColor(0.28f, 0.84f, 1.0f, 0.65f), 1.0f)));
    EXPECT_EQ(Style.DownArrowPadding, Base.DownArrowPadding);
    EXPECT_EQ(Style.MenuBorderPadding, Base.MenuBorderPadding);
    EXPECT_FALSE(Style == Base);

    Selector->TakeWidget();
    ASSERT_NE(Selector->GetComboButton(), nullptr);
    EXPECT_EQ(Selector->GetComboButton()->GetStyle(), Style) << "the style is copied at the rebuild";
    EXPECT_EQ(Selector->ComboButtonStyle, Style);
    // Its menu is the preset menu's view, made by its function of that name.
    Selector->Open(true);
    ASSERT_TRUE(Selector->IsOpen());
    EXPECT_NE(Cast<URZ_WorldDebugEmmsView>(Selector->GetMenuWidget()), nullptr);
    Selector->Close();
    Selector->RemoveFromRoot();
}

// A menu without a window draws nothing, the Quick-Select one too; a new menu is the canvas menu.
TEST(WorldDebugMenuAnchor, AMenuWithoutItsWindowIsEmpty)
{
    URZ_WorldDebugMenu* Menu = NewObject<URZ_WorldDebugMenu>();
    Menu->AddToRoot();
    EXPECT_EQ(Menu->MenuKind, 0);
    EXPECT_FALSE(Menu->bQuickSelect);
    EXPECT_EQ(Menu->Window, nullptr);
    Menu->DrawFrame();
    EXPECT_TRUE(Menu->GetDeclarations().IsEmpty());
    Menu->bQuickSelect = true;
    Menu->DrawFrame();
    EXPECT_TRUE(Menu->GetDeclarations().IsEmpty());
    Menu->NativeDestruct();
    Menu->RemoveFromRoot();
}
