/*
 * Checks how an entry box makes, pools and drops its entry widgets. CreateEntry uses the class it
 * is given, or else the box's EntryWidgetClass, and prefers a pooled entry of that class to a new
 * one. Reset moves the active entries to the pool, or lets them go when told to delete.
 */
#include "Blueprint/UserWidget.h"
#include "Components/DynamicEntryBox.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Two entry classes, so that a box can hold entries of more than one class.
class UDynamicEntryBoxTestButton : public UUserWidget
{
    DECLARE_CLASS(UDynamicEntryBoxTestButton, UUserWidget)

public:
    UDynamicEntryBoxTestButton() = default;
};
IMPLEMENT_CLASS(UDynamicEntryBoxTestButton);

class UDynamicEntryBoxTestLabel : public UUserWidget
{
    DECLARE_CLASS(UDynamicEntryBoxTestLabel, UUserWidget)

public:
    UDynamicEntryBoxTestLabel() = default;
};
IMPLEMENT_CLASS(UDynamicEntryBoxTestLabel);

TEST(DynamicEntryBox, MakesEntriesOfAUserWidgetClassOnly)
{
    UDynamicEntryBox* Box = NewObject<UDynamicEntryBox>(GetTransientPackage());
    EXPECT_EQ(Box->CreateEntry(), nullptr) << "no entry class";
    Box->EntryWidgetClass = UWidget::StaticClass();
    // A refused class must leave no trace, hence the count of 0 after both failed calls.
    EXPECT_EQ(Box->CreateEntry(), nullptr) << "a widget that is no user widget";
    EXPECT_EQ(Box->GetNumEntries(), 0);

    Box->EntryWidgetClass = UDynamicEntryBoxTestButton::StaticClass();
    UUserWidget* First = Box->CreateEntry();
    // The class passed in wins over EntryWidgetClass, which still names the button.
    UDynamicEntryBoxTestLabel* Second = Box->CreateEntry<UDynamicEntryBoxTestLabel>(UDynamicEntryBoxTestLabel::StaticClass());
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(First->GetClass(), UDynamicEntryBoxTestButton::StaticClass());
    EXPECT_EQ(First->GetOuter(), Box);
    EXPECT_EQ(Box->GetAllEntries(), (TArray<TObjectPtr<UUserWidget>>{First, Second}));
}

TEST(DynamicEntryBox, ResetRunsOnEntriesOfTheClassAndKeepsThemOnlyWhenNotDeleting)
{
    UDynamicEntryBox* Box = NewObject<UDynamicEntryBox>(GetTransientPackage());
    Box->EntryWidgetClass = UDynamicEntryBoxTestButton::StaticClass();
    UDynamicEntryBoxTestButton* Button = Box->CreateEntry<UDynamicEntryBoxTestButton>();
    Box->CreateEntry(UDynamicEntryBoxTestLabel::StaticClass());
    ASSERT_NE(Button, nullptr);

    int32 ResetButtons = 0;
    // The callback runs for the button only, yet both entries leave the active list, so the pool
    // holds 2.
    Box->Reset<UDynamicEntryBoxTestButton>([&](UDynamicEntryBoxTestButton&) { ++ResetButtons; });
    EXPECT_EQ(ResetButtons, 1);
    EXPECT_EQ(Box->GetNumEntries(), 0);
    EXPECT_EQ(Box->GetNumPooledEntries(), 2);
    EXPECT_EQ(Box->CreateEntry(), Button) << "a kept entry of the class is used again";

    // Only the button is active here, having been taken back from the pool. Deleting does not
    // touch the pooled label, so 1 remains.
    Box->Reset(true);
    EXPECT_EQ(Box->GetNumEntries(), 0);
    EXPECT_EQ(Box->GetNumPooledEntries(), 1) << "the label kept before; the button is let go";
    // The label left in the pool is of another class, so a new button has to be made.
    EXPECT_NE(Box->CreateEntry(), Button);
}
