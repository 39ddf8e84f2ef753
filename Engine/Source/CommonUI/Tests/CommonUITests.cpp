#include "RZ_CommonUIStandIns.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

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
    void NativeOnActivated() override { Hooks.push_back("Activated"); }
    void NativeOnDeactivated() override { Hooks.push_back("Deactivated"); }
};
IMPLEMENT_CLASS(UCommonUITestScreen);

class UCommonUITestEntry : public UCommonButtonBase
{
    DECLARE_CLASS(UCommonUITestEntry, UCommonButtonBase)

public:
    UCommonUITestEntry() = default;
};
IMPLEMENT_CLASS(UCommonUITestEntry);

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
    EXPECT_EQ(Screen->Hooks, (std::vector<std::string>{"Activated", "Deactivated"}));
}

TEST(DynamicEntryBox, MakesEntriesOfAUserWidgetClassOnly)
{
    UDynamicEntryBox* Box = NewObject<UDynamicEntryBox>(GetTransientPackage());
    EXPECT_EQ(Box->CreateEntry(), nullptr) << "no entry class";
    Box->EntryWidgetClass = UWidget::StaticClass();
    EXPECT_EQ(Box->CreateEntry(), nullptr) << "a widget that is no user widget";
    EXPECT_EQ(Box->GetNumEntries(), 0);

    Box->EntryWidgetClass = UCommonUITestEntry::StaticClass();
    UUserWidget* First = Box->CreateEntry();
    UCommonUITestScreen* Second = Box->CreateEntry<UCommonUITestScreen>(UCommonUITestScreen::StaticClass());
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(First->GetClass(), UCommonUITestEntry::StaticClass());
    EXPECT_EQ(First->GetOuter(), Box);
    EXPECT_EQ(Box->GetAllEntries(), (TArray<TObjectPtr<UUserWidget>>{First, Second}));
}

TEST(DynamicEntryBox, ResetRunsOnEntriesOfTheClassAndKeepsThemOnlyWhenNotDeleting)
{
    UDynamicEntryBox* Box = NewObject<UDynamicEntryBox>(GetTransientPackage());
    Box->EntryWidgetClass = UCommonUITestEntry::StaticClass();
    UCommonUITestEntry* Button = Box->CreateEntry<UCommonUITestEntry>();
    Box->CreateEntry(UCommonUITestScreen::StaticClass());
    ASSERT_NE(Button, nullptr);

    int32 ResetButtons = 0;
    Box->Reset<UCommonButtonBase>([&](UCommonButtonBase&) { ++ResetButtons; });
    EXPECT_EQ(ResetButtons, 1);
    EXPECT_EQ(Box->GetNumEntries(), 0);
    EXPECT_EQ(Box->GetNumPooledEntries(), 2);
    EXPECT_EQ(Box->CreateEntry(), Button) << "a kept entry of the class is used again";

    Box->Reset(true);
    EXPECT_EQ(Box->GetNumEntries(), 0);
    EXPECT_EQ(Box->GetNumPooledEntries(), 1) << "the screen kept before; the button is let go";
    EXPECT_NE(Box->CreateEntry(), Button);
}
