// The game viewport's widgets live on the game viewport client's content, beside what else is shown
// over the viewport: one list, by z-order.

#include "Blueprint/GameViewportSubsystem.h"
#include "Blueprint/UserWidget.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "LocalPlayerGameFixture.h"
#include "UObject/UObjectGlobals.h"

namespace
{
// Gives each test a local player and its viewport subsystem, but no viewport client. A test that
// needs one calls MakeClient first, which leaves the case without a client open to the last test.
class FGameViewportSubsystemTest : public FLocalPlayerGameFixture
{
protected:
    void SetUp() override
    {
        FLocalPlayerGameFixture::SetUp();
        Player = Controller ? Controller->GetLocalPlayer() : nullptr;
        Viewport = UGameViewportSubsystem::Get(Player);
        ASSERT_TRUE(Player && Viewport);
    }
    void TearDown() override
    {
        // Client is null in a test that never made one. Otherwise the root set by MakeClient has
        // to be undone, or the client would outlive its test.
        if (Client) Client->RemoveFromRoot();
        FLocalPlayerGameFixture::TearDown();
    }

    // Roots the client before anything else so that no collection can take it, then initialises it
    // and adds the player.
    void MakeClient()
    {
        Client = NewObject<UGameViewportClient>(Loop.GetGameInstance());
        Client->AddToRoot();
        Client->Init(Loop.GetGameInstance());
        Client->AddLocalPlayer(Player);
    }
    UUserWidget* MakeWidget()
    {
        UUserWidget* Widget = NewObject<UUserWidget>(World);
        // This is the same player that Viewport was got from, so AddToViewport and the checks on
        // Viewport concern one subsystem.
        Widget->SetOwningLocalPlayer(Player);
        return Widget;
    }

    ULocalPlayer* Player = nullptr;
    UGameViewportSubsystem* Viewport = nullptr;
    UGameViewportClient* Client = nullptr;
};

TEST_F(FGameViewportSubsystemTest, WidgetsAreTheClientsContentInOneZOrder)
{
    MakeClient();
    EXPECT_EQ(Viewport->GetGameViewportClient(), Client);
    const TSharedRef<FViewportWidgetContent> Card = MakeShared<FViewportWidgetContent>();
    // The card goes in first with z-order 5, then the widgets with 1 and 10. The expected order 1,
    // 5, 10 shows that slots are sorted by z-order and not by time of adding.
    Client->AddViewportWidgetContent(Card, 5);

    UUserWidget* Low = MakeWidget();
    UUserWidget* High = MakeWidget();
    Low->AddToViewport(1);
    High->AddToViewport(10);
    // The refused call must not move the widget either: its z-order is still 10 further down.
    EXPECT_FALSE(Viewport->AddWidget(High, 3)) << "a widget is placed once";

    // A reference to the client's own list, so the checks after the removal below see its new
    // state without asking again.
    const TArray<UGameViewportClient::FContentSlot>& Slots = Client->GetViewportWidgets();
    ASSERT_EQ(Slots.Num(), 3);
    EXPECT_EQ(Slots[0].ZOrder, 1);
    EXPECT_EQ(&Slots[1].Content.Get(), &Card.Get());
    EXPECT_EQ(Slots[2].ZOrder, 10);
    // A widget sits in the list inside a content object of its own type, which carries the widget
    // and its position.
    const auto* LowContent = dynamic_cast<const FWidgetViewportContent*>(&Slots[0].Content.Get());
    ASSERT_NE(LowContent, nullptr);
    EXPECT_EQ(LowContent->Widget.Get(), Low);
    EXPECT_EQ(Viewport->GetWidgets(), (TArray<UWidget*>{Low, High}));
    EXPECT_EQ(Viewport->GetWidgetZOrder(High), 10);

    // The position is kept on the client's content.
    Viewport->SetWidgetPosition(Low, FVector2D(30.0, 40.0));
    EXPECT_EQ(LowContent->Position, FVector2D(30.0, 40.0));
    EXPECT_EQ(Viewport->GetWidgetPosition(Low), FVector2D(30.0, 40.0));

    // Removal through the widget leaves the client's other content.
    Low->RemoveFromParent();
    EXPECT_FALSE(Low->IsInViewport());
    ASSERT_EQ(Slots.Num(), 2);
    EXPECT_EQ(&Slots[0].Content.Get(), &Card.Get());
}

TEST_F(FGameViewportSubsystemTest, ContentTheClientDropsIsNoLongerAWidgetOfTheViewport)
{
    MakeClient();
    UUserWidget* Widget = MakeWidget();
    Widget->AddToViewport(2);
    ASSERT_TRUE(Widget->IsInViewport());
    // Copying the shared reference keeps the content alive after its slot is gone from the list.
    const TSharedRef<FViewportWidgetContent> Content = Client->GetViewportWidgets()[0].Content;
    // The removal bypasses the widget, so IsInViewport can only turn false if it follows the
    // client's list.
    Client->RemoveViewportWidgetContent(Content);
    EXPECT_FALSE(Widget->IsInViewport());
    EXPECT_TRUE(Viewport->GetWidgets().IsEmpty());
    EXPECT_EQ(Viewport->GetWidgetPosition(Widget), FVector2D::ZeroVector);
}

TEST_F(FGameViewportSubsystemTest, WithoutAViewportClientNoWidgetIsPlaced)
{
    UUserWidget* Widget = MakeWidget();
    EXPECT_EQ(Viewport->GetGameViewportClient(), nullptr);
    EXPECT_FALSE(Viewport->AddWidget(Widget, 0));
    Widget->AddToViewport(0);
    EXPECT_FALSE(Widget->IsInViewport());
    EXPECT_TRUE(Viewport->GetWidgets().IsEmpty());
    // These last two calls have no expectation after them; they only have to return quietly for a
    // widget that was never placed.
    Viewport->SetWidgetPosition(Widget, FVector2D(1.0, 1.0));
    Widget->RemoveFromParent();
}
}
