// The game's content dialogue, run by a joined player through the player's dialogue component.

#include "Dialogue/RZ_Dialogue.h"
#include "Dialogue/RZ_DialogueScene.h"
#include "Dialogue/RZ_DialogueSettings.h"
#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/Pawn.h"
#include "Player/RZ_DialogueWidget.h"
#include "Player/RZ_PlayerDialogueComponent.h"
#include "Player/TarnwickPlayerController.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Reads the text of the line an instance currently holds. It takes the base class, so the server's
// scene and the client's copy are compared in the same way.
FString LineOf(const ARZ_DialogueInstance* Instance)
{
    return Instance->GetCurrentDialogueLine().Line.Line.ToString();
}
}

// Follows one dialogue from loading the asset to its end. The choices go in through the client's
// component, and each step waits until both the server's scene and the client's copy show the
// expected text.
TEST(DialogueContent, TheWelcomeDialogueSpeaksTheSameThreeLinesAndChoiceOnHostAndClient)
{
    URZ_Dialogue* Welcome = LoadObject<URZ_Dialogue>(nullptr, TEXT("/Game/Dialogue/DLG_Welcome.DLG_Welcome"));
    ASSERT_NE(Welcome, nullptr);
    ASSERT_EQ(Welcome->CompilationState, ERZ_CompilationState::Compiled);
    ASSERT_NE(Cast<URZ_DialogueStartNode>(Welcome->StartNode.Get()), nullptr);
    ASSERT_EQ(Welcome->AllNodes.Num(), 2);
    // A content asset can be named on the network (the scene's context carries it to clients).
    EXPECT_TRUE(Welcome->IsFullNameStableForNetworking());

    // Set before the session exists, so it is in place whenever a player's dialogue component
    // comes to read it.
    URZ_DialogueSettings::GetDefaultSettings()->DialogueWidget = URZ_DialogueWidget::StaticClass();
    FNetTestSession::FParams Params;
    Params.GameModeClass = ATarnwickGameMode::StaticClass();
    auto Session = std::make_unique<FNetTestSession>(Params);
    ASSERT_TRUE(Session->IsReady());
    // Two sides of the same joined player: the server's controller for client 0, and that client's
    // own controller.
    ATarnwickPlayerController* Host = Cast<ATarnwickPlayerController>(Session->ServerControllerOf(0));
    ATarnwickPlayerController* Client = Cast<ATarnwickPlayerController>(Session->ClientController(0));
    ASSERT_NE(Host, nullptr);
    ASSERT_NE(Client, nullptr);
    APawn* Pawn = Session->Server()->SpawnActor<APawn>();
    // The test gives the player a pawn it knows, so the end can check that this very pawn comes
    // back.
    Host->Possess(Pawn);
    ARZ_DialogueExampleParticipant* Elder = Session->Server()->SpawnActor<ARZ_DialogueExampleParticipant>();
    ARZ_DialogueScene* Scene = Cast<ARZ_DialogueScene>(
        URZ_DialogueSubsystem::Get(Session->Server())->CreateDialogueInstance(Welcome, ARZ_DialogueScene::StaticClass(), Host, {Elder}));
    ASSERT_NE(Scene, nullptr);
    ARZ_DialogueScene* Copy = nullptr;
    // The copy can exist before its replicated context has arrived, so the wait asks for both.
    ASSERT_TRUE(Session->TickUntil([&] { return (Copy = Session->FindClientCopy(0, Scene)) != nullptr && Copy->Context.Dialogue == Welcome; }));

    // The host hands the scene to the joined player, whose client starts the first line after its blend.
    Scene->EnterDialogueScene(Host, true);
    URZ_PlayerDialogueComponent* Dialogue = Client->GetDialogueComponent();
    const TCHAR* const Lines[] = {TEXT("Welcome to the meadow, little one."), TEXT("The Revel camps by the old oak tonight."),
                                  TEXT("Mind the cold once the sun is down.")};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        SCOPED_TRACE(Index);
        // Entering the scene already brings up the first line, so only the second and third need
        // an advance.
        if (Index > 0) Dialogue->AdvanceDialogue(0);
        ASSERT_TRUE(Session->TickUntil([&] { return LineOf(Scene) == Lines[Index] && LineOf(Copy) == Lines[Index]; }, 120))
            << "host: " << *LineOf(Scene) << " client: " << *LineOf(Copy);
    }
    // The last line offers the one choice on both sides.
    for (const ARZ_DialogueInstance* Side : {static_cast<ARZ_DialogueInstance*>(Scene), static_cast<ARZ_DialogueInstance*>(Copy)})
    {
        const TArray<FRZ_DialogueChoice> Choices = Side->GetCurrentDialogueLine().Choices;
        ASSERT_EQ(Choices.Num(), 1);
        EXPECT_EQ(Choices[0].ChoiceText.ToString(), TEXT("I will. Goodbye!"));
    }
    // The widget is filled separately from the scene's copy, so it gets a wait of its own before
    // the choice is taken.
    ASSERT_TRUE(Session->TickUntil([&] { return Dialogue->DialogueWidget && Dialogue->DialogueWidget->LastLine.Choices.Num() == 1; }));
    // Taking it ends the dialogue: the host's player gets the pawn back.
    Dialogue->AdvanceDialogue(0);
    ASSERT_TRUE(Session->TickUntil([&] { return Host->GetPawn() == Pawn && !Dialogue->IsWidgetEnabled(); }));
    // One choice leaves the start node, two advance between the three lines and one takes the
    // final answer, which makes four, all with index 0.
    EXPECT_EQ(Scene->Choices, (TArray<int32>{0, 0, 0, 0}));
    // The session ends before the widget class is reset, so no player is left running when the
    // shared setting changes.
    Session.reset();
    URZ_DialogueSettings::GetDefaultSettings()->DialogueWidget.Reset();
}
