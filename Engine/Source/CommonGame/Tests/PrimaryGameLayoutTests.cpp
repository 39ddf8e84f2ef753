/*
 * Exercises root layouts, their layers and the UI policies in a running game with two local
 * players. The tests count on the fixture's starting state: the second player has SecondLayout,
 * and the first has no layout. Lookups go from a player, controller or world to the manager's
 * current policy, while pushes go through a layer's tag to the container registered for it.
 * Asynchronous pushes finish only when the test ticks the loop, and layouts are freed only when it
 * collects garbage.
 */
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameUIManagerSubsystem.h"
#include "GameUIPolicy.h"
#include "PrimaryGameLayout.h"
#include "TwoPlayerLayoutGame.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "CommonActivatableWidget.h"
#include "GameplayTagContainer.h"
#include "NativeGameplayTags.h"
#include "UObject/SoftObjectPtr.h"
#include "Widgets/CommonActivatableWidgetContainer.h"

#include <gtest/gtest.h>

#include <vector>

// A game's UI manager: the base is abstract, so a game instance makes only a derived one.
class UPrimaryGameLayoutTestUIManager : public UGameUIManagerSubsystem
{
    DECLARE_CLASS(UPrimaryGameLayoutTestUIManager, UGameUIManagerSubsystem)

public:
    UPrimaryGameLayoutTestUIManager() = default;
};
// No test creates this manager by hand. The game instance finds the class and makes it, which the
// first test confirms.
IMPLEMENT_CLASS(UPrimaryGameLayoutTestUIManager);

namespace
{
using FPrimaryGameLayoutGame = TTwoPlayerLayoutGame<UGameUIManagerSubsystem>;

TEST_F(FPrimaryGameLayoutGame, OnlyTheGamesDerivedManagerIsMade)
{
    // Compares the exact class, as IsA would also accept a class derived further.
    EXPECT_EQ(UIManager()->GetClass(), UPrimaryGameLayoutTestUIManager::StaticClass());
}

TEST_F(FPrimaryGameLayoutGame, EachLookupFindsItsPlayersRootLayoutAndNullWithoutOne)
{
    // Without a controller, the controller lookup below would answer null for a reason that has
    // nothing to do with layouts.
    ASSERT_NE(Second->PlayerController, nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Second), SecondLayout);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Second->PlayerController), SecondLayout);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(First), nullptr);
    // The primary player is the first one, so the lookup must not fall back to the second player's
    // layout.
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld()), nullptr) << "the first player has none yet";

    UPrimaryGameLayout* FirstLayout = NewObject<UPrimaryGameLayout>();
    UIManager()->SetRootLayout(First, FirstLayout);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld()), FirstLayout);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(First->PlayerController), FirstLayout);

    UIManager()->SetRootLayout(First, nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(First), nullptr) << "null removes the layout";
    // Layouts are kept per player, so removing the first player's entry must leave the second's
    // alone.
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Second), SecondLayout);
}

TEST_F(FPrimaryGameLayoutGame, TheManagerKeepsItsLayoutsAliveUntilTheyAreRemoved)
{
    // A weak pointer doesn't keep the layout alive, so it can tell whether the collector took it.
    const TWeakObjectPtr<UPrimaryGameLayout> Weak(SecondLayout);
    CollectGarbage();
    EXPECT_TRUE(Weak.IsValid()) << "held by the manager only";
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Second), SecondLayout);

    UIManager()->SetRootLayout(Second, nullptr);
    // SecondLayout dangles after this collection, so only the weak pointer may be asked about the
    // layout.
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
}

TEST_F(FPrimaryGameLayoutGame, MissingPlayersAnswerNull)
{
    // Spawned straight into the world, so no local player is attached to this controller.
    APlayerController* WithoutPlayer = Loop.GetWorld()->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector,
                                                                                      FRotator::ZeroRotator);
    // The casts choose the overload; a bare nullptr would be ambiguous between the player and
    // controller versions.
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(static_cast<const ULocalPlayer*>(nullptr)), nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(static_cast<const APlayerController*>(nullptr)), nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(WithoutPlayer), nullptr) << "a controller of no local player";
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(nullptr), nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(NewObject<ULocalPlayer>()), nullptr) << "a player of no game instance";
    // Null must not become a key of its own, or the lookup on the next line would find this
    // layout.
    UIManager()->SetRootLayout(nullptr, NewObject<UPrimaryGameLayout>());
    EXPECT_EQ(UIManager()->GetRootLayout(nullptr), nullptr) << "a layout of no player is not kept";
}
}

// A container that keeps its widgets in order and displays the newest.
class ULayoutTestQueue : public UCommonActivatableWidgetContainerBase
{
    DECLARE_CLASS(ULayoutTestQueue, UCommonActivatableWidgetContainerBase)

public:
    ULayoutTestQueue() = default;

protected:
    void OnWidgetAddedToList(UCommonActivatableWidget& AddedWidget) override
    {
        // Activates the newcomer without deactivating the widgets added before it, unlike a stack.
        // That difference lets the tests tell a registered container from the layout's own.
        AddedWidget.ActivateWidget();
        SetDisplayedWidget(&AddedWidget);
    }
};
IMPLEMENT_CLASS(ULayoutTestQueue);

namespace
{
// Defined natively, so the tag exists without any configuration, and static, so it stays private
// to this source file.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_LayoutTest_Layer, "UI.Layer.Test");

FGameplayTag LayoutTestLayer()
{
    // The return converts the native tag object to the plain FGameplayTag that the layout's
    // methods take.
    return TAG_LayoutTest_Layer;
}

// A layer is a stack: the top widget is the active one, a push deactivates the one below, and a
// top widget that deactivates leaves and gives the activation back.
TEST_F(FPrimaryGameLayoutGame, ALayerKeepsOnlyItsTopWidgetActive)
{
    EXPECT_EQ(SecondLayout->PushWidgetToLayerStack(LayoutTestLayer(), UCommonActivatableWidget::StaticClass()), nullptr)
        << "no push onto a layer the layout does not have";
    SecondLayout->RegisterLayer(LayoutTestLayer());
    // The layer exists by now, so the null can only come from the class being refused.
    EXPECT_EQ(SecondLayout->PushWidgetToLayerStack(LayoutTestLayer(), UObject::StaticClass()), nullptr) << "only activatable widgets";

    UCommonActivatableWidget* Bottom = SecondLayout->PushWidgetToLayerStack(LayoutTestLayer(), UCommonActivatableWidget::StaticClass());
    ASSERT_NE(Bottom, nullptr);
    EXPECT_EQ(Bottom->GetOwningLocalPlayer(), Second);
    // Starts false, so the check below also fails if the set-up function is never called.
    // Capturing by reference is fine because the function runs before the push returns.
    bool bInitialisedBeforeActivation = false;
    UCommonActivatableWidget* Top = SecondLayout->PushWidgetToLayerStack(
        LayoutTestLayer(), UCommonActivatableWidget::StaticClass(),
        [&](UCommonActivatableWidget& Widget) { bInitialisedBeforeActivation = !Widget.IsActivated(); });
    ASSERT_NE(Top, nullptr);
    EXPECT_TRUE(bInitialisedBeforeActivation);
    EXPECT_TRUE(Top->IsActivated());
    EXPECT_FALSE(Bottom->IsActivated());
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(SecondLayout->GetLayerWidgets(LayoutTestLayer()), (TArray<UCommonActivatableWidget*>{Bottom, Top}));

    // Deactivating is enough to leave the layer: the list goes from Bottom, Top to Bottom alone,
    // with no separate removal call.
    Top->DeactivateWidget();
    EXPECT_EQ(SecondLayout->GetLayerWidgets(LayoutTestLayer()), (TArray<UCommonActivatableWidget*>{Bottom}));
    EXPECT_TRUE(Bottom->IsActivated());
}

// The asynchronous push reports on the next frame: initialise and after-push with the widget, or
// cancelled when the class does not load; input stays suspended until then.
TEST_F(FPrimaryGameLayoutGame, AnAsynchronousPushReportsItsStatesOnTheNextFrame)
{
    // Registered once for both cases, so the class alone decides how each push ends.
    SecondLayout->RegisterLayer(LayoutTestLayer());
    struct FCase
    {
        const char* Name;
        TSoftClassPtr<UCommonActivatableWidget> Class;
        std::vector<EAsyncWidgetLayerState> Expected;
    };
    const FCase Cases[] = {
        {"a loadable class", UCommonActivatableWidget::StaticClass(), {EAsyncWidgetLayerState::Initialize, EAsyncWidgetLayerState::AfterPush}},
        {"a path that loads nothing", FSoftObjectPath(TEXT("/Game/UI/Nothing.Nothing_C")), {EAsyncWidgetLayerState::Canceled}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        std::vector<EAsyncWidgetLayerState> States;
        UCommonActivatableWidget* Reported = nullptr;
        // The callback writes to locals of this iteration, which is sound because the tick below
        // completes the push before they go out of scope.
        SecondLayout->PushWidgetToLayerStackAsync(LayoutTestLayer(), true, Case.Class,
                                                  [&](EAsyncWidgetLayerState State, UCommonActivatableWidget* Widget) {
                                                      States.push_back(State);
                                                      if (State == EAsyncWidgetLayerState::AfterPush) Reported = Widget;
                                                  });
        // Nothing may be reported during the call itself, even for a class that is already loaded,
        // yet the input is suspended at once.
        EXPECT_TRUE(States.empty());
        EXPECT_TRUE(SecondLayout->IsInputSuspended());
        Loop.Tick(1.0f / 30.0f);
        EXPECT_EQ(States, Case.Expected);
        // The cancelled push has to release its suspension too, otherwise one failed load would
        // leave the input blocked.
        EXPECT_FALSE(SecondLayout->IsInputSuspended());
        // Two expected states mark the case that succeeds; the cancelled one has no widget to look
        // for.
        if (Case.Expected.size() == 2)
        {
            ASSERT_NE(Reported, nullptr);
            // Layer widgets are listed bottom first, so the last is the one just pushed.
            EXPECT_EQ(SecondLayout->GetLayerWidgets(LayoutTestLayer()).Last(), Reported);
        }
    }
}

// Each layer is a widget container found by its tag: the layout's own stack, or one registered for
// the tag, which takes the pushes from then on.
TEST_F(FPrimaryGameLayoutGame, EachLayerIsTheContainerRegisteredForItsTag)
{
    EXPECT_EQ(SecondLayout->GetLayerWidget(LayoutTestLayer()), nullptr) << "no layer yet";
    SecondLayout->RegisterLayer(LayoutTestLayer());
    UCommonActivatableWidgetContainerBase* OwnStack = SecondLayout->GetLayerWidget(LayoutTestLayer());
    ASSERT_NE(OwnStack, nullptr);
    EXPECT_TRUE(OwnStack->IsA(UCommonActivatableWidgetStack::StaticClass()));
    UCommonActivatableWidget* Pushed = SecondLayout->PushWidgetToLayerStack(LayoutTestLayer(), UCommonActivatableWidget::StaticClass());
    EXPECT_EQ(OwnStack->GetActiveWidget(), Pushed);
    EXPECT_EQ(OwnStack->GetNumWidgets(), 1);

    // A fresh stack here would lose the widget already pushed, so a repeated registration has to
    // be harmless.
    SecondLayout->RegisterLayer(LayoutTestLayer());
    EXPECT_EQ(SecondLayout->GetLayerWidget(LayoutTestLayer()), OwnStack) << "registering the tag again keeps its layer";
    SecondLayout->RegisterLayer(LayoutTestLayer(), nullptr);
    EXPECT_EQ(SecondLayout->GetLayerWidget(LayoutTestLayer()), OwnStack) << "no container, no change";
    // Passes a real container, so the empty tag is the only reason for the refusal.
    SecondLayout->RegisterLayer(FGameplayTag(), NewObject<ULayoutTestQueue>());
    EXPECT_EQ(SecondLayout->GetLayerWidget(FGameplayTag()), nullptr) << "no layer under the empty tag";

    ULayoutTestQueue* Queue = NewObject<ULayoutTestQueue>();
    // Unlike the registration by tag alone, giving a container replaces the existing layer.
    SecondLayout->RegisterLayer(LayoutTestLayer(), Queue);
    EXPECT_EQ(SecondLayout->GetLayerWidget(LayoutTestLayer()), Queue);
    UCommonActivatableWidget* Queued = SecondLayout->PushWidgetToLayerStack(LayoutTestLayer(), UCommonActivatableWidget::StaticClass());
    ASSERT_NE(Queued, nullptr);
    EXPECT_EQ(Queued->GetOwningLocalPlayer(), Second);
    EXPECT_EQ(Queue->GetActiveWidget(), Queued);
    EXPECT_EQ(SecondLayout->GetLayerWidgets(LayoutTestLayer()), (TArray<UCommonActivatableWidget*>{Queued}));
    // Widgets don't move to the new container: the layer now lists only Queued, while Pushed stays
    // in the old stack and stays active.
    EXPECT_EQ(OwnStack->GetNumWidgets(), 1) << "the replaced container keeps what it had";
    EXPECT_TRUE(Pushed->IsActivated());
}

// The layouts belong to the current UI policy: with none, no player has one; another policy brings
// its own layouts.
TEST_F(FPrimaryGameLayoutGame, TheLayoutsAreThoseOfTheCurrentPolicy)
{
    UGameUIPolicy* Initial = UIManager()->GetCurrentUIPolicy();
    ASSERT_NE(Initial, nullptr) << "a policy is current from initialisation";
    // Shows that a layout set through the manager is stored in the policy rather than in the
    // manager.
    EXPECT_EQ(Initial->GetRootLayout(Second), SecondLayout);

    UIManager()->SwitchToPolicy(nullptr);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Second), nullptr);
    // The layout is dropped, not held back for the next policy.
    UIManager()->SetRootLayout(First, NewObject<UPrimaryGameLayout>());
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(First), nullptr) << "without a policy no layout is kept";

    UGameUIPolicy* Other = NewObject<UGameUIPolicy>(UIManager());
    UPrimaryGameLayout* OtherLayout = NewObject<UPrimaryGameLayout>();
    // A policy accepts layouts before it is current; they become visible to the lookups on the
    // switch.
    Other->SetRootLayout(First, OtherLayout);
    UIManager()->SwitchToPolicy(Other);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld()), OtherLayout);
    // Nobody set the owner here: storing the layout for a player also makes that player its owner.
    EXPECT_EQ(OtherLayout->GetOwningLocalPlayer(), First);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Second), nullptr) << "the first policy's layouts stay with it";

    // Switching away must not clear the outgoing policy, or SecondLayout would be missing when
    // Initial returns.
    UIManager()->SwitchToPolicy(Initial);
    EXPECT_EQ(UPrimaryGameLayout::GetPrimaryGameLayout(Second), SecondLayout);
}
}
