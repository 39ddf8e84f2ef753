/*
 * Checks that a panel and its children agree about each other: adding sets the child's slot and
 * parent, and moving, removing or clearing undoes both sides. The last test covers lifetime, with
 * a rooted panel as the sole holder of the widgets nested below it.
 */
#include "Components/CanvasPanel.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
TEST(PanelWidgetTests, ChildMovesBetweenPanelsAndLeavesOnRemoval)
{
    UCanvasPanel* First = NewObject<UCanvasPanel>();
    UCanvasPanel* Second = NewObject<UCanvasPanel>();
    UWidget* Child = NewObject<UWidget>();

    UCanvasPanelSlot* FirstSlot = First->AddChildToCanvas(Child);
    ASSERT_NE(FirstSlot, nullptr);
    EXPECT_EQ(Child->GetParent(), First);
    // The slot handed back and the one the child points to must be the same object.
    EXPECT_EQ(Child->Slot, FirstSlot);

    // Adding to another panel takes it out of the first.
    ASSERT_NE(Second->AddChildToCanvas(Child), nullptr);
    EXPECT_EQ(First->GetChildrenCount(), 0);
    EXPECT_EQ(Second->GetChildAt(0), Child);

    Child->RemoveFromParent();
    EXPECT_EQ(Child->GetParent(), nullptr);
    EXPECT_EQ(Child->Slot, nullptr);
    EXPECT_EQ(Second->GetChildrenCount(), 0);
    // The child has already left, so a second removal reports false.
    EXPECT_FALSE(Second->RemoveChild(Child));
    // A widget without a parent is left alone.
    Child->RemoveFromParent();
    EXPECT_EQ(Second->AddChild(nullptr), nullptr);
}

TEST(PanelWidgetTests, ClearChildrenDetachesEveryChild)
{
    UCanvasPanel* Panel = NewObject<UCanvasPanel>();
    UWidget* A = NewObject<UWidget>();
    UWidget* B = NewObject<UWidget>();
    Panel->AddChild(A);
    Panel->AddChild(B);
    EXPECT_EQ(Panel->GetChildIndex(B), 1);
    Panel->ClearChildren();
    EXPECT_EQ(Panel->GetChildrenCount(), 0);
    EXPECT_EQ(A->GetParent(), nullptr);
    EXPECT_EQ(B->GetParent(), nullptr);
}
} // namespace

#include "Components/VerticalBox.h"
#include "UObject/GarbageCollection.h"

// Nothing but the panel holds its children: they live as long as it does, nested panels included.
TEST(PanelWidgetTests, APanelKeepsItsChildrenThroughACollection)
{
    UVerticalBox* Root = NewObject<UVerticalBox>();
    Root->AddToRoot();
    UVerticalBox* Middle = NewObject<UVerticalBox>();
    Root->AddChild(Middle);
    Middle->AddChild(NewObject<UWidget>());
    // Weak pointers do not keep their objects alive, so what is still valid after the collection
    // was held by the panels.
    TWeakObjectPtr<UVerticalBox> WeakMiddle(Middle);
    TWeakObjectPtr<UWidget> WeakLeaf(Middle->GetChildAt(0));
    TWeakObjectPtr<UWidget> Removed(NewObject<UWidget>());
    Root->AddChild(Removed.Get());
    // Once removed, this widget has no holder left; a slot that stayed behind in Root would keep
    // it alive and fail the check below.
    Root->RemoveChild(Removed.Get());
    CollectGarbage();
    EXPECT_TRUE(WeakMiddle.IsValid());
    EXPECT_TRUE(WeakLeaf.IsValid());
    EXPECT_FALSE(Removed.IsValid());
    // Without its root the whole chain goes, down to the leaf two levels below.
    Root->RemoveFromRoot();
    CollectGarbage();
    EXPECT_FALSE(WeakLeaf.IsValid());
}
