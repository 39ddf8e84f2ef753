// A dialogue between a listen server and its clients: the server decides, the clients replay.

#include "DialogueTestGraph.h"
#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Two clients; the first one's player leads a dialogue of three choices whose third leads on.
class FDialogueNetTest : public ::testing::Test
{
protected:
    // Graph already exists here, since its member initializer runs when the fixture is built; the
    // session is started per test. A fatal assertion in SetUp makes gtest skip the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        FNetTestSession::FParams Params;
        Params.NumClients = 2;
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        Hello = Graph->Content(DialogueTestTags::Gnome, {TEXT("Hello")}, {TEXT("a"), TEXT("b"), TEXT("c")});
        Third = Graph->Content(DialogueTestTags::Gnome, {TEXT("Chose c")});
        FDialogueTestGraph::Link(Graph->Start, Hello);
        FDialogueTestGraph::Link(Hello, Graph->Content(DialogueTestTags::Gnome, {TEXT("Chose a")}), 0);
        // The last argument is the index of the choice the link leaves from, so choice 0 leads to
        // "Chose a" and choice 2 to Third. Choice 1 is a valid choice of Hello with nothing linked
        // behind it.
        FDialogueTestGraph::Link(Hello, Third, 2);
    }
    // The instances in the session's worlds hold Graph->Asset in their context, so the session
    // goes down before the graph that owns the asset.
    void TearDown() override
    {
        Session.reset();
        Graph.reset();
    }
    // The server's instance, started, and both clients' copies once they know the dialogue.
    bool StartOnServer()
    {
        UWorld* Server = Session->Server();
        ADialogueTestParticipant* Gnome = Server->SpawnActor<ADialogueTestParticipant>();
        Gnome->Tag = DialogueTestTags::Gnome;
        // The controller of client 0 becomes the owner of the instance. The tests rely on that:
        // only the owning client's copy can send calls to the server, which makes client 0 the
        // leader and client 1 a bystander.
        Instance = Cast<ADialogueRecordingInstance>(URZ_DialogueSubsystem::Get(Server)->CreateDialogueInstance(
            Graph->Asset, ADialogueRecordingInstance::StaticClass(), Session->ServerControllerOf(0), {Gnome}));
        if (!Instance || !Instance->StartDialogue()) return false;
        // Replication takes several ticks, and a copy can exist before its context has arrived.
        // The condition therefore looks both copies up again on each tick and holds only when both
        // know the asset; a false result means the wait ran out.
        return Session->TickUntil([&] {
            for (int32 Client = 0; Client < 2; ++Client)
            {
                Copies[Client] = Session->FindClientCopy(Client, Instance);
                if (!Copies[Client] || Copies[Client]->Context.Dialogue != Graph->Asset) return false;
            }
            return true;
        });
    }

    std::unique_ptr<FDialogueTestGraph> Graph = std::make_unique<FDialogueTestGraph>(TEXT("NetTest"));
    std::unique_ptr<FNetTestSession> Session;
    URZ_DialogueContentNode* Hello = nullptr;
    URZ_DialogueContentNode* Third = nullptr;
    ADialogueRecordingInstance* Instance = nullptr;
    // Indexed by client: Copies[0] belongs to the leader, Copies[1] to the other player. Both are
    // filled in by StartOnServer and stay null until then.
    ADialogueRecordingInstance* Copies[2] = {};
};
}

TEST_F(FDialogueNetTest, ClientsReplayTheChoicesTheServerRegistered)
{
    ASSERT_TRUE(StartOnServer());
    // Starting on the server alone does not start the copies; they have no choice to replay yet.
    EXPECT_FALSE(Copies[0]->HasStarted());
    // Choice 0 at the start node leads to Hello, so the recorded path becomes {0}.
    Instance->RegisterChoice(0, false);
    ASSERT_TRUE(Session->TickUntil([&] { return Copies[0]->GetCurrentNode() == Hello && Copies[1]->GetCurrentNode() == Hello; }));
    // Both copies have reached Hello, so what they logged on the way is dropped. Without this the
    // journal check below could not tell a replay of the new choice from a replay of the whole
    // path.
    for (ADialogueRecordingInstance* Copy : Copies) Copy->Journal.Reset();
    Instance->RegisterChoice(2, false);
    ASSERT_TRUE(Session->TickUntil([&] { return Copies[0]->Choices.Num() == 2 && Copies[1]->Choices.Num() == 2; }));
    for (ADialogueRecordingInstance* Copy : Copies)
    {
        EXPECT_EQ(Copy->Choices, (TArray<int32>{0, 2}));
        EXPECT_EQ(Copy->GetCurrentNode(), Third);
        // Only the new choice was replayed.
        EXPECT_EQ(Copy->Journal, (TArray<FString>{TEXT("end:Hello"), TEXT("start:Chose c"), TEXT("advanced")}));
    }
}

TEST_F(FDialogueNetTest, TheLeadersChoiceIsRecordedForEveryoneAndOthersChangeNothing)
{
    ASSERT_TRUE(StartOnServer());
    // The rest of the test depends on this ownership, so a wrong owner stops it here and not as a
    // puzzling refusal later.
    ASSERT_EQ(Instance->GetOwner(), Session->ServerControllerOf(0));

    // The leader goes on from the start node: recorded and replayed everywhere.
    Copies[0]->Server_AdvanceDialogue(0, false);
    ASSERT_TRUE(Session->TickUntil([&] { return Copies[0]->GetCurrentNode() == Hello && Copies[1]->GetCurrentNode() == Hello; }));
    EXPECT_EQ(Instance->Choices, TArray<int32>{0});
    EXPECT_EQ(Instance->GetCurrentNode(), Hello);

    // A choice out of the node's range, from the leader; any choice from the other client.
    struct FCase
    {
        int32 Client;
        int32 Choice;
        const TCHAR* Log;
    };
    // Hello offers choices 0 to 2, so 3 is one past the end and -1 is below the range. Choice 2
    // from client 1 is in range and would lead to Third, so its refusal comes from the missing
    // ownership alone.
    const FCase Cases[] = {{0, 3, TEXT("Refused choice 3")}, {0, -1, TEXT("Refused choice -1")}, {1, 2, TEXT("No owning connection for actor")}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Log);
        // A fresh capture for each case keeps a message from an earlier case from satisfying this
        // one.
        FLogCapture Capture;
        Copies[Case.Client]->Server_AdvanceDialogue(Case.Choice, false);
        // The result is left unused because the next line checks the same condition and reports it
        // under the case's trace.
        Session->TickUntil([&] { return Capture.Contains(Case.Log); }, 60);
        EXPECT_TRUE(Capture.Contains(Case.Log));
        // Extra ticks give a wrongly accepted choice time to reach the clients; checking at once
        // could pass before the change had arrived.
        Session->Tick(5);
        EXPECT_EQ(Instance->Choices, TArray<int32>{0});
        EXPECT_EQ(Instance->GetCurrentNode(), Hello);
        EXPECT_EQ(Copies[0]->GetCurrentNode(), Hello);
        EXPECT_EQ(Copies[1]->GetCurrentNode(), Hello);
    }

    // The leader's valid choice goes through.
    Copies[0]->Server_AdvanceDialogue(2, false);
    // The wait is on the client that did not choose, so the choice must have gone through the
    // server and back out.
    ASSERT_TRUE(Session->TickUntil([&] { return Copies[1]->GetCurrentNode() == Third; }));
    EXPECT_EQ(Instance->Choices, (TArray<int32>{0, 2}));
    EXPECT_EQ(Instance->GetCurrentNode(), Third);
}

TEST_F(FDialogueNetTest, AClientCannotCreateAnInstance)
{
    UWorld* Client = Session->Client(0);
    ADialogueTestParticipant* Gnome = Client->SpawnActor<ADialogueTestParticipant>();
    // The participant is properly tagged, so the call fails for being made in a client's world and
    // not for its arguments.
    Gnome->Tag = DialogueTestTags::Gnome;
    FLogCapture Capture;
    EXPECT_EQ(URZ_DialogueSubsystem::Get(Client)->CreateDialogueInstance(Graph->Asset, ARZ_DialogueInstance::StaticClass(),
                                                                        Session->ClientController(0), {Gnome}),
              nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("Cannot create a dialogue instance on a client."), ELogVerbosity::Error));
    // The refusal leaves no record at all, unlike the refusals for a bad dialogue or bad
    // participants on a server, which leave a record without an instance.
    EXPECT_TRUE(URZ_DialogueSubsystem::Get(Client)->GetDialogueInstances().IsEmpty());
}
