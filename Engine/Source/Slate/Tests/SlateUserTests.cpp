/*
 * Checks one user's focus, the focus and activation notifications, and the mouse capture state,
 * all through the single FSlateApplication instance. The widgets are bare SWidget nodes: focus is
 * answered from parent links, so no painting or geometry is needed. Users are addressed by index,
 * and their state lives in the application rather than in the test, which is why the fixture
 * resets them around the test body.
 */
#include "Framework/Application/SlateApplication.h"
#include "Widgets/SWidget.h"

#include <gtest/gtest.h>

namespace
{
struct FSlateUserTest : ::testing::Test
{
    void SetUp() override { FSlateApplication::Get().ResetUsers(); }
    void TearDown() override { FSlateApplication::Get().ResetUsers(); }
};
} // namespace

TEST_F(FSlateUserTest, FocusWithinFollowsTheTreeAndMovesWithReparenting)
{
    const TSharedRef<SWidget> Root = MakeShared<SWidget>();
    const TSharedRef<SWidget> Panel = MakeShared<SWidget>();
    const TSharedRef<SWidget> Leaf = MakeShared<SWidget>();
    const TSharedRef<SWidget> Other = MakeShared<SWidget>();
    Root->AddChild(Panel);
    Panel->AddChild(Leaf);

    FSlateApplication& Slate = FSlateApplication::Get();
    Slate.SetUserFocus(0, Leaf.ToSharedPtr(), EFocusCause::SetDirectly);
    const FSlateUser* User = Slate.GetUser(0);
    ASSERT_NE(User, nullptr);
    EXPECT_TRUE(User->HasFocusWithin(*Root));
    EXPECT_TRUE(User->HasFocusWithin(*Leaf));
    EXPECT_FALSE(User->HasFocusWithin(*Other));

    Other->AddChild(Leaf); // taken from its old parent
    EXPECT_EQ(Panel->GetChildren().Num(), 0);
    // Nobody sets the focus again here: it stays on Leaf, and only Leaf's ancestors changed, so
    // the answers for Root and Other flip with the tree.
    EXPECT_FALSE(User->HasFocusWithin(*Root));
    EXPECT_TRUE(User->HasFocusWithin(*Other));
    EXPECT_EQ(Slate.GetUser(-1), nullptr);
}

TEST_F(FSlateUserTest, FocusChangesAreToldBeforeTheyHappenAndActivationOnlyWhenItChanges)
{
    FSlateApplication& Slate = FSlateApplication::Get();
    const TSharedRef<SWidget> First = MakeShared<SWidget>();
    const TSharedRef<SWidget> Second = MakeShared<SWidget>();
    // Focused before the handler is added, so this change is not counted and First is the old
    // widget seen later.
    Slate.SetUserFocus(1, First.ToSharedPtr(), EFocusCause::Mouse);

    int32 FocusEvents = 0;
    bool bSawOldFocus = false;
    const FDelegateHandle FocusHandle = Slate.OnFocusChanging().AddLambda(
        [&](int32 UserIndex, const TSharedPtr<SWidget>& Old, const TSharedPtr<SWidget>& New, EFocusCause Cause) {
            ++FocusEvents;
            // Reading the user's focused widget inside the handler is what proves the order: it
            // must still be First while New is already Second.
            bSawOldFocus = UserIndex == 1 && Old.get() == &First.Get() && New.get() == &Second.Get() &&
                           Slate.GetUser(1)->GetFocusedWidget().get() == &First.Get() && Cause == EFocusCause::Navigation;
        });
    TArray<bool> Activations;
    const FDelegateHandle ActivationHandle = Slate.OnApplicationActivationStateChanged().AddLambda([&](bool bActive) { Activations.Add(bActive); });

    Slate.SetUserFocus(1, Second.ToSharedPtr(), EFocusCause::Navigation);
    Slate.SetActive(true); // already active
    Slate.SetActive(false);
    Slate.SetActive(true);

    EXPECT_EQ(FocusEvents, 1);
    EXPECT_TRUE(bSawOldFocus);
    EXPECT_EQ(Activations, (TArray<bool>{false, true}));
    // Both lambdas capture locals by reference and the application outlives the test, so they must
    // be removed before returning.
    Slate.OnFocusChanging().Remove(FocusHandle);
    Slate.OnApplicationActivationStateChanged().Remove(ActivationHandle);
}

TEST_F(FSlateUserTest, ReleasingTheCaptureEndsHighPrecisionMovement)
{
    // User 0 is used without a SetUserFocus first, so ResetUsers has to leave that user in place.
    FSlateUser* User = FSlateApplication::Get().GetUser(0);
    const TSharedRef<SWidget> Viewport = MakeShared<SWidget>();
    User->UseHighPrecisionMouseMovement(Viewport);
    User->SetMouseCaptor(Viewport);
    User->LockCursorToWidget(Viewport);
    User->ReleaseMouseCapture();
    EXPECT_FALSE(User->IsUsingHighPrecisionMouseMovement());
    EXPECT_EQ(User->GetMouseCaptor(), nullptr);
    EXPECT_EQ(User->GetCursorLockWidget().get(), &Viewport.Get()) << "the lock is its own";
}
