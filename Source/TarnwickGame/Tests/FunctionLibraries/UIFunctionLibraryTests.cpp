/*
 * Checks the static lookups that lead from a player, a controller or a world to a root layout, and
 * from a layout plus a tag to that layer's container. The fixture starts with a layout for the
 * second player and none for the first, so one world yields both the found and the null answer
 * until a test registers a layout for the first. The last test makes the same calls from a script,
 * which reads its inputs from static functions and hands its answers back through them. Those
 * statics outlast a test, so they are set before the script runs and cleared at the end.
 */
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "FunctionLibraries/TarnwickUIFunctionLibrary.h"
#include "GameFramework/PlayerController.h"
#include "HUD/TarnwickUIManagerSubsystem.h"
#include "NativeGameplayTags.h"
#include "ScriptHost.h"
#include "TwoPlayerLayoutGame.h"
#include "UObject/ReflectionBuilder.h"
#include "Widgets/CommonActivatableWidgetContainer.h"

#include <gtest/gtest.h>

namespace
{
using FUILibraryGame = TTwoPlayerLayoutGame<UTarnwickUIManagerSubsystem>;

TEST_F(FUILibraryGame, EachLookupFindsItsPlayersRootLayoutAndNullWithoutOne)
{
    ASSERT_NE(Second->PlayerController, nullptr);
    // The second player is asked about first because a lookup that ignored its argument and went
    // to the first player would answer null here.
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(Second), SecondLayout);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPlayerController(Second->PlayerController), SecondLayout);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(First), nullptr);
    // The second player's layout exists at this point, so null also shows that the primary lookup
    // does not move on to another player who has one.
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld()), nullptr) << "the first player has none yet";

    UPrimaryGameLayout* FirstLayout = NewObject<UPrimaryGameLayout>();
    // Has to follow the null checks above, which rely on the first player having no layout. From
    // here on both players have one, so returning the wrong player's layout fails the comparison.
    UIManager()->SetRootLayout(First, FirstLayout);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPrimaryPlayer(Loop.GetWorld()), FirstLayout);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPlayerController(First->PlayerController), FirstLayout);
}

TEST_F(FUILibraryGame, MissingPlayersAnswerNull)
{
    // Spawned straight into the world and never tied to a player. The lookup gets a live
    // controller and has to stop one step later than it does for a null one.
    APlayerController* WithoutPlayer = Loop.GetWorld()->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector,
                                                                                      FRotator::ZeroRotator);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(nullptr), nullptr);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPlayerController(nullptr), nullptr);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPlayerController(WithoutPlayer), nullptr) << "a controller of no local player";
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForPrimaryPlayer(nullptr), nullptr);
    // The player itself is not null, so the lookup gets past it and has to cope with the missing
    // game instance behind it.
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(NewObject<ULocalPlayer>()), nullptr) << "a player of no game instance";
}
}

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_UILibraryTest_Layer, "UI.Layer.LibraryTest");
// Never registered as a layer in these tests. It is a real tag beside the first one, so a lookup
// for it has to fail on the layer and not on an invalid tag.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_UILibraryTest_Other, "UI.Layer.LibraryTestOther");
}

// What the layer script reads and where it puts its answers.
class UUILayerScriptSink : public UObject
{
    DECLARE_CLASS(UUILayerScriptSink, UObject)

public:
    static ULocalPlayer* GetPlayer() { return Player; }
    static FGameplayTag GetLayerTag() { return TAG_UILibraryTest_Layer; }
    // Stores null answers too, and in call order, so the test can compare the whole array with the
    // sequence of calls in the script.
    static void Take(UCommonActivatableWidgetContainerBase* Container) { Taken.Add(Container); }
    // Static because the script calls these functions without an object to keep state in.
    static inline ULocalPlayer* Player = nullptr;
    static inline TArray<UCommonActivatableWidgetContainerBase*> Taken;
};
// The functions are bound under the names the script uses. There the class goes by
// UILayerScriptSink, without the leading U.
IMPLEMENT_CLASS(UUILayerScriptSink)
    .Function("GetPlayer", &UUILayerScriptSink::GetPlayer, FUNC_BlueprintCallable)
    .Function("GetLayerTag", &UUILayerScriptSink::GetLayerTag, FUNC_BlueprintCallable)
    .Function("Take", &UUILayerScriptSink::Take, FUNC_BlueprintCallable, {"Container"});

namespace
{
// The layer lookups: the layout's container for the tag, none for a missing or dying layout or
// container.
TEST_F(FUILibraryGame, TheLayerLookupsFindTheLayersContainerAndNoneForAMissingOrDyingOne)
{
    SecondLayout->RegisterLayer(TAG_UILibraryTest_Layer);
    UCommonActivatableWidgetContainerBase* Container = SecondLayout->GetLayerWidget(TAG_UILibraryTest_Layer);
    // Without this stop, a layout that made no container would still pass the found cases, since
    // they would compare null with null.
    ASSERT_NE(Container, nullptr);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetLayerWidget(SecondLayout, TAG_UILibraryTest_Layer), Container);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetLayerWidget(SecondLayout, TAG_UILibraryTest_Other), nullptr);
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetLayerWidget(nullptr, TAG_UILibraryTest_Layer), nullptr);

    struct FCase
    {
        const char* Name;
        // A pointer to a fixture member, so a row can name a player without holding its address.
        // The loop resolves it with this->*, for example &FUILibraryGame::Second gives the value
        // of Second.
        ULocalPlayer* FUILibraryGame::* Player;
        FGameplayTag Tag;
        bool bFound;
    };
    const FCase Cases[] = {
        {"the layer of a player's layout", &FUILibraryGame::Second, TAG_UILibraryTest_Layer, true},
        {"a tag the layout has no layer for", &FUILibraryGame::Second, TAG_UILibraryTest_Other, false},
        {"a player without a layout", &FUILibraryGame::First, TAG_UILibraryTest_Layer, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UCommonActivatableWidgetContainerBase* Found = UTarnwickUIFunctionLibrary::GetLayerWidgetInPrimaryLayout(this->*Case.Player, Case.Tag);
        EXPECT_EQ(Found, Case.bFound ? Container : nullptr);
    }
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetLayerWidgetInPrimaryLayout(nullptr, TAG_UILibraryTest_Layer), nullptr);

    // Comes after the table, whose first row needs a live container. The layout stays alive and
    // registered, so the null below can come only from the container's state.
    Container->MarkAsGarbage();
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetLayerWidgetInPrimaryLayout(Second, TAG_UILibraryTest_Layer), nullptr) << "a dying container";
    UPrimaryGameLayout* Dying = NewObject<UPrimaryGameLayout>();
    Dying->RegisterLayer(TAG_UILibraryTest_Layer);
    UIManager()->SetRootLayout(First, Dying);
    // Shows that the lookup works through this layout while it is alive. Otherwise the null after
    // marking it could just as well come from a registration that failed.
    ASSERT_NE(UTarnwickUIFunctionLibrary::GetLayerWidgetInPrimaryLayout(First, TAG_UILibraryTest_Layer), nullptr);
    Dying->MarkAsGarbage();
    EXPECT_EQ(UTarnwickUIFunctionLibrary::GetLayerWidgetInPrimaryLayout(First, TAG_UILibraryTest_Layer), nullptr) << "a dying layout";
}

TEST_F(FUILibraryGame, AScriptFindsAPlayersLayerWidget)
{
    SecondLayout->RegisterLayer(TAG_UILibraryTest_Layer);
    // The script reads this through GetPlayer, so it has to be set before main runs.
    UUILayerScriptSink::Player = Second;
    UUILayerScriptSink::Taken.Reset();
    {
        // Destroyed at the end of the inner block, before the answers are compared. They survive
        // because they sit in the sink's static array and not in the script.
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Layers"), TEXT("Layers.as"), R"(
            void main()
            {
                ULocalPlayer@ Player = UILayerScriptSink::GetPlayer();
                FGameplayTag Layer = UILayerScriptSink::GetLayerTag();
                UILayerScriptSink::Take(TarnwickUIFunctionLibrary::GetLayerWidgetInPrimaryLayout(Player, Layer));
                UPrimaryGameLayout@ Layout = TarnwickUIFunctionLibrary::GetPrimaryGameLayoutForLocalPlayer(Player);
                UILayerScriptSink::Take(TarnwickUIFunctionLibrary::GetLayerWidget(Layout, Layer));
                UILayerScriptSink::Take(TarnwickUIFunctionLibrary::GetLayerWidget(Layout, FGameplayTag()));
            }
        )"));
        EXPECT_TRUE(Host.CallFunction(TEXT("Layers"), TEXT("void main()")));
    }
    UCommonActivatableWidgetContainerBase* Container = SecondLayout->GetLayerWidget(TAG_UILibraryTest_Layer);
    // One element for each Take in the script: the lookup by player, the lookup by layout, and the
    // empty tag, which has no container.
    EXPECT_EQ(UUILayerScriptSink::Taken, (TArray<UCommonActivatableWidgetContainerBase*>{Container, Container, nullptr}));
    // Cleared so that no pointer to this test's player or containers stays behind in the statics.
    UUILayerScriptSink::Player = nullptr;
    UUILayerScriptSink::Taken.Reset();
}
}
