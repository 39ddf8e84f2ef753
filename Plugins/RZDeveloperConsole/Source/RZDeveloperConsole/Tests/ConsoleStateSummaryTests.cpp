// The state summary of a player's console: when the local sampler runs, how a client's request
// reaches the server and its answer joins the local rows, the status line, and what the server
// refuses.

#include "Async/TaskGraphInterfaces.h"
#include "Engine/DebugCameraController.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsolePersistence.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleTransport.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// How many always-true local states the "many" declaration adds.
int32 GLocalMany = 0;
}

class ATwSummaryController : public APlayerController
{
    DECLARE_CLASS(ATwSummaryController, APlayerController)

public:
    // Created in the constructor, so the server's and the client's copies of the controller each
    // own a transport, which is what ForPlayer finds in SetUp.
    ATwSummaryController() { CreateDefaultSubobject<URZ_ConsoleTransport>(TEXT("DeveloperConsole")); }
};
IMPLEMENT_CLASS(ATwSummaryController);

class ATwSummaryGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwSummaryGameMode, AGameModeBase)

public:
    ATwSummaryGameMode() { PlayerControllerClass = ATwSummaryController::StaticClass(); }
    // Lets every player have a cheat manager, which the server demands before it samples for a
    // client. The refusal test takes the manager away by hand.
    bool AllowCheats(APlayerController* P) override { return true; }
};
IMPLEMENT_CLASS(ATwSummaryGameMode);

// A local state and a server state that are always on, and GLocalMany more local ones.
class UTwSummaryCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwSummaryCheat, URZ_ConsoleCheat)

public:
    UTwSummaryCheat() = default;
    // Reads GLocalMany while the registry is being built, so a test has to set the count before it
    // calls BuildFrom; a later change has no effect on a registry already installed.
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Summary.Flags"))->Local()->ExecuteByName(TEXT("Run"));
        Command->State(Networking(URZ_ConsoleState::Boolean(TEXT("Summary.Local")))->Local());
        Command->State(Networking(URZ_ConsoleState::Boolean(TEXT("Summary.Server")))->OnServer());
        for (int32 Index = 0; Index < GLocalMany; ++Index)
        {
            // Three padded digits keep the ids unique and make their text order match their number
            // order: 000 up to 130 for a count of 131.
            Command->State(Networking(URZ_ConsoleState::Boolean(*FString::Printf(TEXT("Summary.Many.%03d"), Index)))->Local());
        }
    }
    // Gives a state the one category the fixture switches on and the shared reader. It returns the
    // builder, so the caller can still chain the scope.
    static URZ_ConsoleStateBuilder* Networking(URZ_ConsoleStateBuilder* State)
    {
        return State->Category(ERZ_ConsoleStateCategory::Networking)->ReadByName(TEXT("ReadOn"));
    }
    void Run(URZ_ConsoleExecution*) {}
    // A Boolean state starts with the default "false", so reporting true always makes it a
    // non-default state, and only those are listed.
    void ReadOn(URZ_ConsoleStateContext* Context) const { Context->Boolean(true); }
};
IMPLEMENT_CLASS(UTwSummaryCheat)
    .Function("Run", &ThisClass::Run, FUNC_None, {"Context"})
    .Function("ReadOn", &ThisClass::ReadOn, FUNC_Const, {"Context"});

namespace
{
// Compared with the status line as a whole, so these must match the console's wording exactly.
const TCHAR* const Waiting = TEXT("Waiting for server state");
const TCHAR* const Unavailable = TEXT("Server state unavailable");

// A listen server with one client, the summary declarations as the registry, the summary showing
// the project's Networking states only, and clocks the test moves.
class FTwStateSummaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep parallel runs and neighbouring tests from sharing
        // saved files.
        Folder = std::filesystem::temp_directory_path() / ("tw_console_summary_" + std::to_string(::getpid()) + "_" + Info->name());
        PreviousSavedDir = FPaths::ProjectSavedDir();
        FPaths::SetProjectSavedDir(UTF8_TO_TCHAR(Folder.string().c_str()));
        // The settings object is shared by the whole process, so the old values are kept before
        // any is changed and TearDown puts them back.
        URZ_ConsoleEditorSettings& Settings = *URZ_ConsoleEditorSettings::Get();
        SavedProject = Settings.MirefoldState;
        SavedEngine = Settings.UnrealState;
        bSavedShow = Settings.bShowStateSummary;
        Settings.MirefoldState = Only(ERZ_ConsoleStateCategory::Networking);
        Settings.UnrealState = Only(std::nullopt);
        Settings.bShowStateSummary = true;
        // Installed before the session exists, so both ends start with the test's declarations.
        URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwSummaryCheat::StaticClass()}));
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));

        FNetTestSession::FParams Params;
        Params.GameModeClass = ATwSummaryGameMode::StaticClass();
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        // Three ends of one session: the remote player's console on the client, the listen
        // server's own player's console, and the transport on the server's copy of the remote
        // player's controller, where the client's requests arrive.
        Client = URZ_ConsoleSubsystem::ForPlayer(Session->ClientController(0));
        Host = URZ_ConsoleSubsystem::ForPlayer(RZ_Console::FindLocalPlayer(Session->Server()));
        ServerSide = URZ_ConsoleTransport::ForPlayer(Session->ServerControllerOf(0));
        ASSERT_NE(Client, nullptr);
        ASSERT_NE(Host, nullptr);
        ASSERT_NE(ServerSide, nullptr);
        // The two consoles share ClientTime while the server's transport reads ServerTime, so a
        // test can let the client time out without ageing the server's side, or the reverse. The
        // lambdas hold this, so the session must not outlive the fixture.
        Client->StateClock = [this] { return ClientTime; };
        Host->StateClock = [this] { return ClientTime; };
        ServerSide->StateClock = [this] { return ServerTime; };
    }
    void TearDown() override
    {
        // The session ends first, so that nothing in it still uses the registry, the settings or
        // the folder. The storage queue is then drained before the saved directory is switched
        // back and the folder deleted, or a late write could land in the wrong place.
        Session.reset();
        FRZ_ConsoleStorageQueue::Get().WaitUntilIdle();
        URZ_ConsoleRegistry::Reset();
        URZ_ConsoleEditorSettings& Settings = *URZ_ConsoleEditorSettings::Get();
        Settings.MirefoldState = SavedProject;
        Settings.UnrealState = SavedEngine;
        Settings.bShowStateSummary = bSavedShow;
        GLocalMany = 0;
        FPaths::SetProjectSavedDir(PreviousSavedDir);
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }
    // Starts with every category off and turns on the one asked for. nullopt leaves all of them
    // off, which is how SetUp hides the engine's states. Only Networking and Audio are handled;
    // another category would also give an empty set.
    static FRZ_ConsoleStateCategories Only(std::optional<ERZ_ConsoleStateCategory> Category)
    {
        FRZ_ConsoleStateCategories Categories;
        Categories.Gameplay = Categories.DebugTools = Categories.Rendering = Categories.Scalability = false;
        Categories.Audio = Categories.Networking = Categories.Other = false;
        if (Category == ERZ_ConsoleStateCategory::Networking) Categories.Networking = true;
        if (Category == ERZ_ConsoleStateCategory::Audio) Categories.Audio = true;
        return Categories;
    }
    // One frame: both summaries updated, a tenth of a second on both clocks, the network ticked.
    void Frame(URZ_ConsoleSubsystem* Console)
    {
        // The summary is updated before the clocks move and the network ticks, so a request made
        // here can travel within the same frame.
        Console->UpdateStateSummary();
        ClientTime += 0.1;
        ServerTime += 0.1;
        Session->Tick();
    }
    // Tests the condition before each frame and once more after the last. The default 100 frames
    // amount to ten seconds on the test clocks, twice the five-second limit for an answer.
    bool FrameUntil(URZ_ConsoleSubsystem* Console, TFunctionRef<bool()> Pred, int32 MaxFrames = 100)
    {
        for (int32 Index = 0; Index < MaxFrames; ++Index)
        {
            if (Pred()) return true;
            Frame(Console);
        }
        return Pred();
    }
    static TArray<FString> Ids(const URZ_ConsoleSubsystem* Console)
    {
        TArray<FString> Result;
        for (const FRZ_ConsoleStateEntry& Entry : Console->GetStateEntries()) Result.Add(Entry.Id);
        return Result;
    }
    // Makes rows as a server would send them, with ids Remote.000, Remote.001 and so on, each
    // available and different from its default. They go straight into HandleServerState, so no
    // declaration needs to exist for them.
    static TArray<FRZ_ConsoleStateEntry> ServerRows(int32 Count)
    {
        TArray<FRZ_ConsoleStateEntry> Rows;
        for (int32 Index = 0; Index < Count; ++Index)
        {
            FRZ_ConsoleStateEntry Row;
            Row.Id = Row.Label = FString::Printf(TEXT("Remote.%03d"), Index);
            Row.Value = TEXT("true");
            Row.DefaultValue = TEXT("false");
            Row.Origin = ERZ_ConsoleOrigin::Project;
            Row.bServer = Row.bAvailable = true;
            Rows.Add(Row);
        }
        return Rows;
    }

    std::filesystem::path Folder;
    FString PreviousSavedDir;
    FRZ_ConsoleStateCategories SavedProject;
    FRZ_ConsoleStateCategories SavedEngine;
    bool bSavedShow = true;
    std::unique_ptr<FNetTestSession> Session;
    URZ_ConsoleSubsystem* Client = nullptr;
    URZ_ConsoleSubsystem* Host = nullptr;
    URZ_ConsoleTransport* ServerSide = nullptr;
    // The clocks start 4000 seconds apart, so an age worked out from one end's time and the
    // other's would be plainly wrong.
    double ClientTime = 1000.0;
    double ServerTime = 5000.0;
};
} // namespace

// Nobody but the open view calls the update here: it runs on every frame until the view closes.
TEST_F(FTwStateSummaryTest, TheOpenViewUpdatesTheSummaryOnEveryFrameUntilItCloses)
{
    EXPECT_FALSE(Host->IsStateSummaryDriven());
    Host->OpenView();
    EXPECT_TRUE(Host->IsStateSummaryDriven());
    // Moves the clocks and the session but never calls UpdateStateSummary, unlike Frame, so rows
    // can come only from the view's own updates. It stops early once both rows are there.
    auto Ticks = [&](int32 Count) {
        for (int32 Index = 0; Index < Count && Host->GetStateEntries().Num() < 2; ++Index)
        {
            ClientTime += 0.1;
            ServerTime += 0.1;
            Session->Tick();
        }
    };
    Ticks(100);
    EXPECT_EQ(Ids(Host), (TArray<FString>{TEXT("Summary.Local"), TEXT("Summary.Server")}));

    Host->CloseView();
    EXPECT_FALSE(Host->IsStateSummaryDriven());
    // The list is empty after closing, so all five frames run and would bring the rows back if
    // something were still updating.
    Ticks(5);
    EXPECT_TRUE(Host->GetStateEntries().IsEmpty());
    EXPECT_EQ(Host->GetStateSampler(), nullptr);
}

TEST_F(FTwStateSummaryTest, TheHostSamplesServerStatesItselfAndSendsNoRequest)
{
    // Called by hand with the view closed: the update itself has to decline, not merely go
    // uncalled.
    Host->UpdateStateSummary();
    EXPECT_EQ(Host->GetStateSampler(), nullptr) << "nothing while the view is closed";

    Host->OpenView();
    ASSERT_TRUE(FrameUntil(Host, [&] { return Host->GetStateEntries().Num() == 2; }));
    EXPECT_EQ(Ids(Host), (TArray<FString>{TEXT("Summary.Local"), TEXT("Summary.Server")}));
    // The row is marked as a server state although the host read it locally; the mark follows the
    // declared scope.
    EXPECT_TRUE(Host->GetStateEntries()[1].bServer);
    EXPECT_TRUE(Host->GetStateStatus().IsEmpty());
    // Neither transport on the server has a sampler, the host's own or the remote player's, so no
    // request was served.
    EXPECT_EQ(URZ_ConsoleTransport::ForPlayer(RZ_Console::FindLocalPlayer(Session->Server()))->GetStateSampler(), nullptr);
    EXPECT_EQ(ServerSide->GetStateSampler(), nullptr);

    // Closing ends the summary.
    const int32 Revision = Host->GetStateRevision();
    Host->CloseView();
    EXPECT_TRUE(Host->GetStateEntries().IsEmpty());
    EXPECT_EQ(Host->GetStateSampler(), nullptr);
    // Exactly one step: dropping the rows and the sampler together counts as a single change for
    // whoever watches the revision.
    EXPECT_EQ(Host->GetStateRevision(), Revision + 1);
}

TEST_F(FTwStateSummaryTest, AClientWaitsForTheServersRowsAndShowsThemAfterItsOwn)
{
    Client->OpenView();
    Client->UpdateStateSummary();
    // The session has not ticked since the update, so no answer can have arrived yet.
    EXPECT_EQ(Client->GetStateStatus(), Waiting);
    ASSERT_TRUE(FrameUntil(Client, [&] { return Client->GetStateEntries().Num() == 2; }));
    EXPECT_EQ(Ids(Client), (TArray<FString>{TEXT("Summary.Local"), TEXT("Summary.Server")}));
    EXPECT_FALSE(Client->GetStateEntries()[0].bServer);
    EXPECT_TRUE(Client->GetStateEntries()[1].bServer);
    EXPECT_TRUE(Client->GetStateStatus().IsEmpty()) << *Client->GetStateStatus();
    // The server row came from a sampler on the player's server-side transport, created by the
    // request.
    ASSERT_NE(ServerSide->GetStateSampler(), nullptr);

    // The server stops answering: after five seconds without a reply the status says so and the
    // local rows stay.
    const int32 Revision = Client->GetStateRevision();
    // Only the client's clock moves and the session is not ticked, so the server gets no chance to
    // answer. The last reply is now at least 5.5 seconds old, past the limit of five.
    ClientTime += 5.5;
    Client->UpdateStateSummary();
    EXPECT_EQ(Client->GetStateStatus(), Unavailable);
    // The server's row is removed as soon as its answer is too old, and the new status and the
    // shorter list share one revision step.
    EXPECT_EQ(Ids(Client), (TArray<FString>{TEXT("Summary.Local")}));
    EXPECT_EQ(Client->GetStateRevision(), Revision + 1);
}

TEST_F(FTwStateSummaryTest, ANewMaskEndsTheOldRequestAndTheServerStartsANewSampler)
{
    Client->OpenView();
    ASSERT_TRUE(FrameUntil(Client, [&] { return Client->GetStateEntries().Num() == 2; }));
    // Copied by value, so it can still be compared once the request has been replaced.
    const FGuid First = Client->GetStateRequestId().GetValue();
    const FRZ_ConsoleStateSampler* FirstSampler = ServerSide->GetStateSampler();
    ASSERT_NE(FirstSampler, nullptr);

    // Changes the mask from Networking alone to Networking and Audio. No Audio state is declared,
    // so the same two rows return and only the request id shows that the client asked anew.
    URZ_ConsoleEditorSettings::Get()->MirefoldState.Audio = true;
    Client->UpdateStateSummary();
    ASSERT_TRUE(Client->GetStateRequestId().IsSet());
    EXPECT_NE(Client->GetStateRequestId().GetValue(), First);
    // The end of the old request reaches the server before the new one.
    Session->Tick(2);
    ASSERT_TRUE(FrameUntil(Client, [&] { return ServerSide->GetStateSampler() != nullptr; }));
    ASSERT_TRUE(FrameUntil(Client, [&] { return Client->GetStateEntries().Num() == 2; }));

    // Turning the summary off tells the server to drop its sampler.
    Client->SetStateSummary(false);
    EXPECT_FALSE(URZ_ConsoleEditorSettings::Get()->bShowStateSummary);
    EXPECT_TRUE(Client->GetStateEntries().IsEmpty());
    EXPECT_FALSE(Client->GetStateRequestId().IsSet());
    Session->Tick(3);
    EXPECT_EQ(ServerSide->GetStateSampler(), nullptr);
    URZ_ConsoleEditorSettings::Get()->bShowStateSummary = true;
}

// A client's player turns the debug camera on and off while the summary shows: the camera stands for
// the player's own controller, so the summary keeps its sampler and its request, and its local
// rows never take the server's states.
TEST_F(FTwStateSummaryTest, AClientsDebugCameraKeepsItsSummaryAndLocalRows)
{
    Client->OpenView();
    ASSERT_TRUE(FrameUntil(Client, [&] { return Client->GetStateEntries().Num() == 2; }));
    const FGuid Request = Client->GetStateRequestId().GetValue();
    const FRZ_ConsoleStateSampler* Sampler = Client->GetStateSampler();
    ASSERT_NE(Sampler, nullptr);
    APlayerController* Own = Session->ClientController(0);
    // The player's own controller has no authority on a client, but an actor spawned there, as the
    // debug camera controller is, does. Deciding by the current controller's authority would make
    // the client sample server states itself while the camera is on.
    ASSERT_FALSE(Own->HasAuthority());
    // Forced, because a client has no game mode to ask for permission, and the toggle below needs
    // a cheat manager.
    Own->AddCheats(true);
    ULocalPlayer* Viewer = Own->GetLocalPlayer();
    ASSERT_NE(Viewer, nullptr);
    // Reads the sampler directly. GetStateEntries also holds the rows the server sent, which would
    // hide a server state wrongly sampled here.
    auto LocalIds = [&] {
        TArray<FString> Result;
        for (const FRZ_ConsoleStateEntry& Entry : Client->GetStateSampler()->GetEntries()) Result.Add(Entry.Id);
        return Result;
    };
    for (const bool bCameraOn : {true, false})
    {
        SCOPED_TRACE(bCameraOn ? "camera on" : "camera off");
        // Fetched again in each round, because the toggle swaps the player's controller: the
        // second round switches the camera off through the camera controller's own cheat manager.
        APlayerController* Current = Viewer->PlayerController;
        Current->CheatManager->ToggleDebugCamera();
        ASSERT_EQ(Viewer->PlayerController->IsA<ADebugCameraController>(), bCameraOn);
        // Three seconds of updates, enough for a wrong restart or a new request to show.
        for (int32 Index = 0; Index < 30; ++Index) Frame(Client);
        EXPECT_EQ(Client->GetStateSampler(), Sampler) << "the same sampler";
        ASSERT_TRUE(Client->GetStateRequestId().IsSet());
        EXPECT_EQ(Client->GetStateRequestId().GetValue(), Request) << "the same request";
        EXPECT_FALSE(Sampler->IsBuilding());
        EXPECT_EQ(LocalIds(), TArray<FString>({TEXT("Summary.Local")})) << "no server state sampled on the client";
    }
    EXPECT_EQ(Viewer->PlayerController, Own);
}

TEST_F(FTwStateSummaryTest, TheServerRefusesBadMasksPlayersWithoutCheatsAndRequestsTooSoon)
{
    // The requests below call the server's handlers directly, so neither the client nor the
    // network has a part, and only ServerTime matters for the spacing.
    const FGuid Request = FGuid::NewGuid();
    const uint32 Good = 1u << static_cast<uint32>(ERZ_ConsoleStateCategory::Networking);
    struct FCase
    {
        const char* Name;
        uint32 Mask;
        double Wait;
        bool bAccepted;
    };
    // The waits add up from row to row. "Too soon" comes 0.1 seconds after an accepted request and
    // must leave no sampler, so a refusal also drops the one already running. "Good again" is 0.2
    // seconds after that and passes. Bits 0 to 13 are valid; one bit beyond them refuses the whole
    // mask, even with a good bit beside it.
    const FCase Cases[] = {
        {"good", Good, 1.0, true},
        {"too soon", Good, 0.1, false},
        {"good again", Good, 0.2, true},
        {"no category", 0, 1.0, false},
        {"bit 14", Good | (1u << 14), 1.0, false},
        {"the last engine bit", 1u << 13, 1.0, true},
    };
    for (const FCase& Case : Cases)
    {
        ServerTime += Case.Wait;
        ServerSide->ServerState_Implementation(Request, Case.Mask);
        EXPECT_EQ(ServerSide->GetStateSampler() != nullptr, Case.bAccepted) << Case.Name;
    }
    // The last case left a sampler running, so there is something for a foreign id to spare and
    // for the right id to end.
    ServerSide->ServerEndState_Implementation(FGuid::NewGuid());
    EXPECT_NE(ServerSide->GetStateSampler(), nullptr) << "another request's end";
    ServerSide->ServerEndState_Implementation(Request);
    EXPECT_EQ(ServerSide->GetStateSampler(), nullptr);

    // A player without a cheat manager.
    Session->ServerControllerOf(0)->CheatManager = nullptr;
    // Waits long enough and sends a good mask, so the missing cheat manager is the one reason left
    // for a refusal.
    ServerTime += 1.0;
    ServerSide->ServerState_Implementation(Request, Good);
    EXPECT_EQ(ServerSide->GetStateSampler(), nullptr);
}

TEST_F(FTwStateSummaryTest, RepliesForOtherRequestsOrWithTooManyRowsAreIgnored)
{
    Client->OpenView();
    Client->UpdateStateSummary();
    const FGuid Current = Client->GetStateRequestId().GetValue();
    // Well-formed rows under an unknown id: the client must stay waiting, as if nothing had come.
    Client->HandleServerState(FGuid::NewGuid(), ServerRows(3), 0, true, false);
    EXPECT_EQ(Client->GetStateStatus(), Waiting);
    // One row over the limit discards the whole reply instead of trimming it to 128.
    Client->HandleServerState(Current, ServerRows(129), 0, true, false);
    EXPECT_EQ(Client->GetStateStatus(), Waiting);
    // Exactly 128 rows are accepted. The limit holds for the server's part alone, so the client's
    // own rows come on top, and the 2 is the server's count of rows it left out.
    Client->HandleServerState(Current, ServerRows(128), 2, true, false);
    EXPECT_EQ(Client->GetStateEntries().Num(), 128 + Client->GetStateSampler()->GetEntries().Num());
    EXPECT_EQ(Client->GetStateStatus(), TEXT("2 more non-default states; narrow the categories in preferences."));
}

TEST_F(FTwStateSummaryTest, TheStatusCountsOmittedRowsBesideAnUnavailableServer)
{
    // 131 local rows beside the local flag: 128 shown, 4 omitted.
    Session.reset();
    GLocalMany = 131;
    URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwSummaryCheat::StaticClass()}));
    FNetTestSession::FParams Params;
    Params.GameModeClass = ATwSummaryGameMode::StaticClass();
    Session = std::make_unique<FNetTestSession>(Params);
    ASSERT_TRUE(Session->IsReady());
    Client = URZ_ConsoleSubsystem::ForPlayer(Session->ClientController(0));
    ASSERT_NE(Client, nullptr);
    // A new session brings a new console, which needs the test clock again.
    Client->StateClock = [this] { return ClientTime; };

    Client->OpenView();
    // Fifty updates let the sampler work through all 132 states while only half a second passes,
    // well short of the five-second limit. The session is not ticked, so no real answer from the
    // server interferes.
    for (int32 Call = 0; Call < 50; ++Call)
    {
        Client->UpdateStateSummary();
        ClientTime += 0.01;
    }
    ASSERT_EQ(Client->GetStateSampler()->GetOmitted(), 4);
    // The server reports itself unavailable yet gives 7 omitted rows. The status still says 4, so
    // an unavailable server's count is left out and only the local one is shown.
    Client->HandleServerState(Client->GetStateRequestId().GetValue(), {}, 7, false, false);
    EXPECT_EQ(Client->GetStateStatus(), TEXT("Server state unavailable | 4 more non-default states; narrow the categories in preferences."));
    EXPECT_EQ(Client->GetStateEntries().Num(), 128);

    // The server answers available again, then unchanged within five seconds: nothing to compose.
    Client->HandleServerState(Client->GetStateRequestId().GetValue(), {}, 0, true, false);
    EXPECT_EQ(Client->GetStateStatus(), TEXT("4 more non-default states; narrow the categories in preferences."));
    const int32 Revision = Client->GetStateRevision();
    ClientTime += 1.0;
    // The last argument marks the answer as unchanged. One second after the previous reply the
    // status is still right, so the revision must stay put and spare the view a rebuild.
    Client->HandleServerState(Client->GetStateRequestId().GetValue(), {}, 0, true, true);
    EXPECT_EQ(Client->GetStateRevision(), Revision);

    // Six seconds of silence, then an unchanged answer: it still refreshes the status.
    ClientTime += 6.0;
    Client->UpdateStateSummary();
    EXPECT_EQ(Client->GetStateStatus(), TEXT("Server state unavailable | 4 more non-default states; narrow the categories in preferences."));
    ClientTime += 0.5;
    // Unchanged rows do not mean an unchanged status: had this answer been skipped like the
    // earlier one, the line would go on calling the server unavailable.
    Client->HandleServerState(Client->GetStateRequestId().GetValue(), {}, 0, true, true);
    EXPECT_EQ(Client->GetStateStatus(), TEXT("4 more non-default states; narrow the categories in preferences."));
}
