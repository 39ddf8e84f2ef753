/*
 * Takes the player's dialogue component through whole scenes and checks the pawn and view the
 * player holds, the choices the scene records and the line the widget shows. The fixture runs a
 * standalone world, so a choice takes effect within the call that makes it. Time passes as a test
 * ticks the world: it enters a scene, ticks past the blend, then advances or ends the dialogue.
 * The last test runs a server and a client, where results have to be waited for.
 */
#include "Dialogue/RZ_DialogueScene.h"
#include "Dialogue/RZ_DialogueSettings.h"
#include "DialogueSceneTestSupport.h"
#include "Player/RZ_DialogueWidget.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/Pawn.h"
#include "Logging/LogCapture.h"
#include "Player/RZ_PlayerDialogueComponent.h"
#include "Player/TarnwickPlayerController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A standalone game (the player's controller is local and the authority, as the host's is) with
// the dialogue widget class set and the player possessing a pawn.
class FTwDialogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the controller is spawned, so that its component can pick the class up. A
        // test that changes the class later spawns a second controller.
        URZ_DialogueSettings::GetDefaultSettings()->DialogueWidget = URZ_DialogueWidget::StaticClass();
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("TwDialogueMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("TwDialogueMap")));
        World->BeginPlay();
        Controller = World->SpawnActor<ATarnwickPlayerController>();
        ASSERT_NE(Controller, nullptr);
        Dialogue = Controller->GetDialogueComponent();
        ASSERT_NE(Dialogue, nullptr);
        Pawn = World->SpawnActor<APawn>();
        Controller->Possess(Pawn);
    }
    void TearDown() override
    {
        // The settings object is shared, so a class left in it would carry over into later tests.
        URZ_DialogueSettings::GetDefaultSettings()->DialogueWidget.Reset();
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }
    // A started scene of lines offering these numbers of choices (each choice leads to the next line).
    ARZ_DialogueScene* MakeScene(std::initializer_list<int32> ChoicesPerLine)
    {
        // The fixture keeps the graphs until the test is over. Holding them by pointer leaves
        // earlier ones in place when the vector grows.
        Graphs.push_back(std::make_unique<FTwDialogueGraph>(TEXT("PlayerDialogue")));
        Graphs.back()->Chain(ChoicesPerLine);
        ARZ_DialogueScene* Scene = Graphs.back()->MakeScene(World, Controller);
        if (Scene) Scene->StartDialogue();
        return Scene;
    }
    // Takes two signs together: the scene is no longer active and has a life span set. The actor
    // still exists right after the end, so its Choices can be read.
    static bool HasFinished(const ARZ_DialogueScene* Scene) { return !Scene->IsActive() && Scene->GetLifeSpan() > 0.0f; }
    void Seconds(float Time)
    {
        // Simulated time, in steps of a thirtieth of a second. Seconds(1.6f) takes about 48 ticks
        // and passes the 1.5 second blend, while Seconds(0.5f) takes about 15 and stops inside it.
        for (float Passed = 0.0f; Passed < Time; Passed += 1.0f / 30.0f) World->Tick(LEVELTICK_All, 1.0f / 30.0f);
    }

    UWorld* World = nullptr;
    ATarnwickPlayerController* Controller = nullptr;
    URZ_PlayerDialogueComponent* Dialogue = nullptr;
    APawn* Pawn = nullptr;
    std::vector<std::unique_ptr<FTwDialogueGraph>> Graphs;
};
}

TEST_F(FTwDialogueTest, TheHostEntersWithoutARemoteCallAndTheFirstLineStartsAfterTheBlend)
{
    ARZ_DialogueScene* Scene = MakeScene({1, 1});
    // True makes the player a participant, whose choices count; false makes a watcher. Pawn and
    // view change within this call, but the first choice waits for the blend.
    Dialogue->EnterDialogueScene(Scene, true);
    EXPECT_EQ(Controller->GetPawn(), nullptr);
    EXPECT_EQ(Controller->GetViewTarget(), Scene);
    EXPECT_FALSE(Controller->bAutoManageActiveCameraTarget);
    EXPECT_FLOAT_EQ(Dialogue->GetLastViewBlend().BlendTime, 1.5f);
    EXPECT_TRUE(Dialogue->IsTransitionPending());
    EXPECT_TRUE(Scene->Choices.IsEmpty());
    Seconds(1.6f);
    EXPECT_EQ(Scene->Choices, TArray<int32>{0});
    ASSERT_NE(Dialogue->DialogueWidget, nullptr);
    EXPECT_TRUE(Dialogue->DialogueWidget->bInViewport);
    EXPECT_EQ(Dialogue->DialogueWidget->LastLine.Line.Line.ToString(), TEXT("line 0"));
    Dialogue->AdvanceDialogue(0);
    EXPECT_EQ(Dialogue->DialogueWidget->LastLine.Line.Line.ToString(), TEXT("line 1"));
    // The choice on the last line ends it: the pawn comes back and the widget goes.
    URZ_DialogueWidget* Widget = Dialogue->DialogueWidget;
    Dialogue->AdvanceDialogue(0);
    EXPECT_TRUE(HasFinished(Scene));
    EXPECT_EQ(Controller->GetPawn(), Pawn);
    EXPECT_EQ(Dialogue->DialogueWidget, nullptr);
    EXPECT_FALSE(Widget->bInViewport);
}

// Enters a second scene without leaving the first, then ends the first. If the component still
// listened to the first scene, that end would give the pawn back and switch the widget off in the
// middle of the second.
TEST_F(FTwDialogueTest, ANewSceneLetsGoOfTheOldScenesEvents)
{
    ARZ_DialogueScene* First = MakeScene({1, 1});
    ARZ_DialogueScene* Second = MakeScene({1, 1});
    Dialogue->EnterDialogueScene(First, true);
    Seconds(1.6f);
    Dialogue->EnterDialogueScene(Second, true);
    Seconds(1.6f);
    EXPECT_EQ(Second->Choices, TArray<int32>{0});
    // The first scene runs to its end elsewhere: this player stays in the second.
    First->RegisterChoice(0, false);
    First->RegisterChoice(0, false);
    ASSERT_TRUE(HasFinished(First));
    EXPECT_EQ(Controller->GetPawn(), nullptr);
    EXPECT_TRUE(Dialogue->IsWidgetEnabled());
    EXPECT_EQ(Dialogue->DialogueWidget->LastLine.Line.Line.ToString(), TEXT("line 0"));
    Dialogue->AdvanceDialogue(0);
    Dialogue->AdvanceDialogue(0);
    EXPECT_TRUE(HasFinished(Second));
    EXPECT_EQ(Controller->GetPawn(), Pawn);
    EXPECT_FALSE(Dialogue->IsWidgetEnabled());
}

TEST_F(FTwDialogueTest, TheServerRegistersOnlyChoicesTheCurrentLineOffers)
{
    ARZ_DialogueScene* Scene = MakeScene({2, 1});
    Dialogue->EnterDialogueScene(Scene, true);
    Seconds(1.6f);
    ASSERT_EQ(Scene->Choices, TArray<int32>{0});
    for (const int32 Refused : {2, 5, -1, 1000000})
    {
        SCOPED_TRACE(Refused);
        FLogCapture Capture;
        Dialogue->Server_AdvanceDialogue_Implementation(Refused);
        EXPECT_EQ(Scene->Choices, TArray<int32>{0});
        EXPECT_EQ(Scene->GetCurrentDialogueLine().Line.Line.ToString(), TEXT("line 0"));
        EXPECT_TRUE(Capture.Contains(TEXT("refused")));
    }
    Dialogue->Server_AdvanceDialogue_Implementation(1);
    EXPECT_EQ(Scene->Choices, (TArray<int32>{0, 1}));
    EXPECT_EQ(Scene->GetCurrentDialogueLine().Line.Line.ToString(), TEXT("line 1"));
}

TEST_F(FTwDialogueTest, AWatcherSeesTheWidgetButSendsNoChoices)
{
    ARZ_DialogueScene* Scene = MakeScene({1, 1});
    Dialogue->EnterDialogueScene(Scene, false);
    Seconds(1.6f);
    EXPECT_TRUE(Dialogue->IsWidgetEnabled());
    EXPECT_NE(Dialogue->DialogueWidget, nullptr);
    Dialogue->AdvanceDialogue(0);
    // The server's body has to turn a watcher away by itself, whatever AdvanceDialogue holds back.
    Dialogue->Server_AdvanceDialogue_Implementation(0);
    EXPECT_TRUE(Scene->Choices.IsEmpty());
}

TEST_F(FTwDialogueTest, ADialogueEndingDuringTheBlendSendsNoFirstChoice)
{
    ARZ_DialogueScene* Scene = MakeScene({});
    Dialogue->EnterDialogueScene(Scene, true);
    Seconds(0.5f);
    // The graph has no lines, so one choice ends the dialogue. The number 3 tells it apart from
    // the 0 the component would send. The scene records it though no line offers it, so the range
    // check is not made at this level.
    Scene->RegisterChoice(3, false);
    ASSERT_TRUE(HasFinished(Scene));
    EXPECT_FALSE(Dialogue->IsTransitionPending());
    EXPECT_EQ(Controller->GetPawn(), Pawn);
    // Two seconds in all, past the end of the blend. An entry choice still pending would add a 0
    // after the 3.
    Seconds(1.5f);
    EXPECT_EQ(Scene->Choices, TArray<int32>{3});
    EXPECT_FALSE(Dialogue->IsWidgetEnabled());
}

TEST_F(FTwDialogueTest, AWidgetClassThatIsNoDialogueWidgetShowsNothing)
{
    // The fixture's controller already exists, so a second one is spawned to meet the changed
    // setting.
    URZ_DialogueSettings::GetDefaultSettings()->DialogueWidget = APawn::StaticClass();
    ATarnwickPlayerController* Other = World->SpawnActor<ATarnwickPlayerController>();
    URZ_PlayerDialogueComponent* OtherDialogue = Other->GetDialogueComponent();
    EXPECT_EQ(OtherDialogue->DialogueWidgetClass, nullptr);
    ARZ_DialogueScene* Scene = MakeScene({1});
    OtherDialogue->EnterDialogueScene(Scene, true);
    Seconds(1.6f);
    // Enabled is a state of its own and does not mean that a widget exists, so the pointer needs
    // its own check.
    EXPECT_TRUE(OtherDialogue->IsWidgetEnabled());
    EXPECT_EQ(OtherDialogue->DialogueWidget, nullptr);
    // A client told to enter no scene says so.
    FLogCapture Capture;
    OtherDialogue->Client_EnterDialogueScene_Implementation(nullptr, true);
    EXPECT_TRUE(Capture.Contains(TEXT("Invalid dialogue scene in: URZ_PlayerDialogueComponent::Client_EnterDialogueScene_Implementation")));
}

// The same path over a network: the server enters the scene, the client blends and sends the entry
// choice, and the server checks later choices against the current line before the scene records
// them. The client learns the outcome after further ticks.
TEST(TwDialogueNet, AClientsChoicesReachTheSceneOnlyWhenItsCurrentLineOffersThem)
{
    URZ_DialogueSettings::GetDefaultSettings()->DialogueWidget = URZ_DialogueWidget::StaticClass();
    FNetTestSession::FParams Params;
    Params.GameModeClass = ATarnwickGameMode::StaticClass();
    auto Session = std::make_unique<FNetTestSession>(Params);
    ASSERT_TRUE(Session->IsReady());
    ATarnwickPlayerController* ServerController = Cast<ATarnwickPlayerController>(Session->ServerControllerOf(0));
    ATarnwickPlayerController* ClientController = Cast<ATarnwickPlayerController>(Session->ClientController(0));
    ASSERT_NE(ServerController, nullptr);
    ASSERT_NE(ClientController, nullptr);
    APawn* Pawn = Session->Server()->SpawnActor<APawn>();
    ServerController->Possess(Pawn);
    FTwDialogueGraph Graph(TEXT("ClientChoices"));
    Graph.Chain({2, 1});
    ARZ_DialogueScene* Scene = Graph.MakeScene(Session->Server(), ServerController);
    ASSERT_NE(Scene, nullptr);
    Scene->StartDialogue();
    ARZ_DialogueScene* ClientScene = nullptr;
    // The client's copy of the scene may exist before its dialogue asset has arrived, so both are
    // waited for before the player enters.
    ASSERT_TRUE(Session->TickUntil([&] { return (ClientScene = Session->FindClientCopy(0, Scene)) != nullptr && ClientScene->Context.Dialogue == Graph.Asset; }));

    URZ_PlayerDialogueComponent* ClientDialogue = ClientController->GetDialogueComponent();
    ServerController->GetDialogueComponent()->EnterDialogueScene(Scene, true);
    EXPECT_EQ(ServerController->GetPawn(), nullptr);
    // The client blends to the scene, then its first choice starts the first line.
    ASSERT_TRUE(Session->TickUntil([&] { return Scene->Choices.Num() == 1; }, 120))
        << "client scene " << (ClientDialogue->DialogueScene != nullptr) << " owning " << (ClientDialogue->OwningController != nullptr)
        << " participant " << ClientDialogue->IsParticipant() << " widget " << ClientDialogue->IsWidgetEnabled();
    // The server's record runs ahead of the client. Waiting for a second line update keeps the
    // checks below from reading the widget too early.
    ASSERT_TRUE(Session->TickUntil([&] { return ClientDialogue->DialogueWidget && ClientDialogue->DialogueWidget->LineUpdates > 1; }));
    EXPECT_EQ(ClientController->GetViewTarget(), ClientScene);
    EXPECT_EQ(ClientDialogue->DialogueWidget->LastLine.Line.Line.ToString(), TEXT("line 0"));

    // A choice the line does not offer, sent as a client could send any number.
    {
        FLogCapture Capture;
        ClientDialogue->Server_AdvanceDialogue(7);
        Session->TickUntil([&] { return Capture.Contains(TEXT("refused")); }, 30);
        EXPECT_TRUE(Capture.Contains(TEXT("Dialogue choice 7 refused")));
        EXPECT_EQ(Scene->Choices, TArray<int32>{0});
    }
    ClientDialogue->AdvanceDialogue(1);
    ASSERT_TRUE(Session->TickUntil([&] { return Scene->Choices.Num() == 2; }));
    EXPECT_EQ(Scene->Choices, (TArray<int32>{0, 1}));
    ASSERT_TRUE(Session->TickUntil([&] { return ClientDialogue->DialogueWidget->LastLine.Line.Line.ToString() == TEXT("line 1"); }));
    // The last choice ends it on both sides.
    ClientDialogue->AdvanceDialogue(0);
    ASSERT_TRUE(Session->TickUntil([&] { return ServerController->GetPawn() == Pawn && !ClientDialogue->IsWidgetEnabled(); }));
    // Ends the session while Graph, which holds the asset its scene plays, is still alive, and
    // before the shared setting is cleared.
    Session.reset();
    URZ_DialogueSettings::GetDefaultSettings()->DialogueWidget.Reset();
}
