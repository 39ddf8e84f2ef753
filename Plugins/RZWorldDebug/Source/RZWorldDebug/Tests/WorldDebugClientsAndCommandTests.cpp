// The clients provider in a listen server's world, the capture's availability notes, the module's
// start-up and console command, queued fast travel, and what the host serves a peer.

#include "AngelscriptSettings.h"
#include "ImGuiIntegration.h"
#include "MM.h"
#include "MMWidget.h"
#include "GameFramework/CheatManager.h"
#include "HAL/IConsoleManager.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Misc/OutputDevice.h"
#include "RZWorldDebugModule.h"
#include "Session/RZ_WorldDebugSession.h"
#include "WorldDebugTestSupport.h"

#include <limits>

namespace
{
// The result is looked up again after every new capture: the tests that assign Frame a second time
// call this again and keep no pointer from the earlier frame.
const FRZ_WorldDebugEntry* Find(const FRZ_WorldDebugFrame& Frame, const TCHAR* Key)
{
    return Frame.FindEntry(Key);
}

// Label and value must match on one and the same fact. An empty label is matched like any other,
// which is how the tests reach facts that carry a value alone, such as "Controlled locally".
bool HasFact(const FRZ_WorldDebugEntry& Entry, const TCHAR* Label, const TCHAR* Value)
{
    return Entry.Facts.ContainsByPredicate([&](const FRZ_WorldDebugFact& Fact) { return Fact.Label == Label && Fact.Value == Value; });
}
}

// A listen server with three players and four checked situations: the local host with a pawn (id
// 0), a remote guest with a pawn far away (id 1), a remote player without a pawn (id 2), and one
// pawn that nobody controls. The ids matter, because the expected keys are built from them, as in
// "player:1".
class FWorldDebugClientsTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since World and Controller are inherited and used
        // straight after it.
        FWorldDebugWorldTest::SetUp();
        World->SetNetMode(NM_ListenServer);
        NamePlayer(Controller, 0, TEXT("Host"));
        HostPawn = AddPawn(FVector(100.0, 200.0, 30.0), Controller);
        Remote = AddRemoteController(1, TEXT("Guest"));
        RemotePawn = AddPawn(FVector(-5000.0, 0.0, 0.0), Remote);
        Spectator = AddRemoteController(2, TEXT("Watcher"));
        // This pawn has no controller. It is the negative case: a provider that walked pawns
        // instead of players would list it.
        AddPawn(FVector(1.0, 1.0, 0.0));
    }
    FWorldDebugTestClock Clock;
    APawn* HostPawn = nullptr;
    APlayerController* Remote = nullptr;
    APawn* RemotePawn = nullptr;
    APlayerController* Spectator = nullptr;
};

TEST_F(FWorldDebugClientsTest, EachPlayerIsOneObservationKeyedByItsPlayerId)
{
    FRZ_WorldDebugQuery Query;
    // Only the host is selected, so the facts further down must be filled for "player:0" and stay
    // empty for the guest.
    Query.SelectedKey = TEXT("player:0");
    // A small map rectangle: players are offered wherever they are.
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, FBox2D(FVector2D(0.0, 0.0), FVector2D(10.0, 10.0)), Query);
    EXPECT_EQ(Frame.Observer, TEXT("Authority"));
    TArray<const FRZ_WorldDebugEntry*> Clients;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (Entry.Layer == ERZ_WorldDebugLayer::Clients) Clients.Add(&Entry);
    }
    // The 10 by 10 rectangle leaves out the host at (100, 200) and the guest at (-5000, 0), yet
    // both count. The uncontrolled pawn at (1, 1) lies inside it and still does not.
    ASSERT_EQ(Clients.Num(), 3) << "the host, the guest and the player without a pawn; no pawn without a player";

    const FRZ_WorldDebugEntry* Host = Find(Frame, TEXT("player:0"));
    ASSERT_NE(Host, nullptr);
    EXPECT_EQ(Host->Label, TEXT("Host / 0"));
    EXPECT_EQ(Host->Position, FVector(100.0, 200.0, 30.0));
    EXPECT_EQ(Host->State, ERZ_WorldDebugState::Present);
    EXPECT_TRUE(Host->bActive && Host->bHasPosition && Host->bDetailsAvailable);
    EXPECT_EQ(Host->Object.Get(), HostPawn);
    EXPECT_TRUE(HasFact(*Host, TEXT(""), TEXT("Controlled locally")));
    EXPECT_TRUE(HasFact(*Host, TEXT("Remote client receipt"), TEXT("unavailable without a report")));
    EXPECT_TRUE(HasFact(*Host, TEXT("Spatial source component"), TEXT("None on this pawn")));
    // The count is exact, so a fact added to or dropped from the host's details has to be matched
    // here, even if the three checked above are untouched.
    EXPECT_EQ(Host->Facts.Num(), 7);

    const FRZ_WorldDebugEntry* Guest = Find(Frame, TEXT("player:1"));
    ASSERT_NE(Guest, nullptr);
    EXPECT_EQ(Guest->Label, TEXT("Guest / 1"));
    EXPECT_TRUE(Guest->Facts.IsEmpty()) << "facts only for the selected observation";

    const FRZ_WorldDebugEntry* Watcher = Find(Frame, TEXT("player:2"));
    ASSERT_NE(Watcher, nullptr);
    EXPECT_EQ(Watcher->Label, TEXT("Watcher / no pawn"));
    EXPECT_FALSE(Watcher->bHasPosition);
    // With no pawn to point at, the entry falls back to the controller for both its context name
    // and its object.
    EXPECT_EQ(Watcher->ContextName, Spectator->GetName());
    EXPECT_EQ(Watcher->Object.Get(), Spectator);
}

TEST_F(FWorldDebugClientsTest, TheRemotePawnAndThePawnlessPlayerTellWhatTheyAreWhenSelected)
{
    FRZ_WorldDebugQuery Query;
    // The key is in upper case on purpose: the guest's facts are still filled in, so the selection
    // matches keys without regard to case.
    Query.SelectedKey = TEXT("PLAYER:1");
    FRZ_WorldDebugFrame Frame = CaptureAll(Query);
    const FRZ_WorldDebugEntry* Guest = Find(Frame, TEXT("player:1"));
    ASSERT_NE(Guest, nullptr);
    EXPECT_TRUE(HasFact(*Guest, TEXT(""), TEXT("Remote pawn observed in this process")));

    // Details are gathered during the capture for the key selected at that time, so each change of
    // selection needs a capture of its own.
    Query.SelectedKey = TEXT("player:2");
    Frame = CaptureAll(Query);
    const FRZ_WorldDebugEntry* Watcher = Find(Frame, TEXT("player:2"));
    ASSERT_NE(Watcher, nullptr);
    EXPECT_TRUE(HasFact(*Watcher, TEXT("Pawn"), TEXT("None")));
    EXPECT_TRUE(HasFact(*Watcher, TEXT("Controller"), *Spectator->GetPathName()));

    // The guest loses its pawn: the same key names it, now without a position.
    RemotePawn->Destroy();
    // The key comes from the player's id and not from the pawn, so it still finds the guest after
    // the pawn is destroyed. Only the label and the position flag change.
    Query.SelectedKey = TEXT("player:1");
    Frame = CaptureAll(Query);
    const FRZ_WorldDebugEntry* Lost = Find(Frame, TEXT("player:1"));
    ASSERT_NE(Lost, nullptr);
    EXPECT_EQ(Lost->Label, TEXT("Guest / no pawn"));
    EXPECT_FALSE(Lost->bHasPosition);
}

TEST_F(FWorldDebugClientsTest, TheClientsLayerOffIsEmptyAndAClientWorldSaysSo)
{
    FRZ_WorldDebugQuery Query;
    // Clears just the Clients bit and leaves every other layer on. The frame must then be wholly
    // empty, so this also relies on the fixture's world giving the other layers nothing to report.
    Query.LayerMask = RZWorldDebug::AllLayersMask & ~RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Clients);
    EXPECT_TRUE(CaptureAll(Query).Entries.IsEmpty());
    // The observer's name follows the net mode of the world: the same world read "Authority" as a
    // listen server in the first test.
    World->SetNetMode(NM_Client);
    EXPECT_EQ(CaptureAll().Observer, TEXT("Local client"));
}

// Three captures share one query: without a world, in an editor world, and in that same editor
// world while a commandlet is said to run. The first and last must name no observer, which tells
// an empty frame from a capture that ran and found nothing.
TEST(WorldDebugCapture, NoWorldOrACommandletGivesAnEmptyFrameThatCarriesTheQuery)
{
    FRZ_WorldDebugQuery Query;
    Query.SelectedKey = TEXT("x");
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(nullptr, FBox2D(FVector2D(0.0, 0.0), FVector2D(1.0, 1.0)), Query);
    EXPECT_TRUE(Frame.Entries.IsEmpty());
    EXPECT_TRUE(Frame.Observer.IsEmpty());
    EXPECT_EQ(Frame.Query.SelectedKey, TEXT("x"));

    UWorld* Editor = UWorld::CreateWorld(EWorldType::Editor, false, TEXT("WorldDebugEditor"));
    Editor->InitWorld();
    const FRZ_WorldDebugFrame EditorFrame = FRZ_WorldDebugCapture::Capture(Editor, FBox2D(FVector2D(-2.0, -4.0), FVector2D(2.0, 4.0)), Query);
    EXPECT_EQ(EditorFrame.Observer, TEXT("Editor world"));
    // The editor's two notes come first; the location registry's counts follow them.
    ASSERT_EQ(EditorFrame.Availability.Num(), 4);
    EXPECT_EQ(EditorFrame.Availability[0].Label, TEXT("Editor"));
    EXPECT_EQ(EditorFrame.Availability[1].Value,
              TEXT("Streaming / population\nReplication / identities / foliage replacements\nPersistence / generated map"));
    EXPECT_EQ(EditorFrame.Availability[2].Label, TEXT("Registered locations"));
    EXPECT_EQ(EditorFrame.Availability[3].Label, TEXT("Inside capture"));
    // The extent is half the size of the rectangle: from (-2, -4) to (2, 4) it spans 4 by 8, which
    // gives (2, 4).
    EXPECT_EQ(EditorFrame.CoverageExtent, FVector2D(2.0, 4.0));
    // This switch belongs to no fixture, so it is turned off directly after the one capture that
    // needs it and before the check, and cannot leak into later tests.
    SetRunningCommandletForTesting(true);
    const FRZ_WorldDebugFrame Commandlet = FRZ_WorldDebugCapture::Capture(Editor, FBox2D(FVector2D(0.0, 0.0), FVector2D(1.0, 1.0)), Query);
    SetRunningCommandletForTesting(false);
    EXPECT_TRUE(Commandlet.Observer.IsEmpty());
    Editor->DestroyWorld(false);
}

// ---- The module and its command

class FWorldDebugCommandTest : public FWorldDebugWorldTest
{
protected:
    // Adds a viewport for the game and starts the module on top of the base world. The input
    // layer's class path is set before the command exists, so no toggle can run with another path
    // unless a test sets one itself.
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        GiveGameViewport();
        Subsystem = LocalPlayer->GetSubsystem<URZ_WorldDebugSubsystem>();
        ASSERT_NE(Subsystem, nullptr);
        // Taking the path from the class itself guarantees that it resolves, so the tests of the
        // command do not depend on a script class being there.
        Subsystem->InputLayerClassPath = URZ_WorldDebugInputLayer::StaticClass()->GetPathName();
        Module.StartupModule();
    }
    void TearDown() override
    {
        // Shutting down comes before the base tear-down, the reverse of the set-up, so the command
        // is gone before the world it acts on.
        Module.ShutdownModule();
        FWorldDebugWorldTest::TearDown();
    }
    FRZWorldDebugModule Module;
    // Looks the command up by name each time and runs it without arguments for the fixture's
    // world. This only queues the toggle; the caller has to tick the core ticker to see an effect.
    // A failed assertion here ends the helper, not the calling test.
    void RunCommand()
    {
        IConsoleCommand* Command = IConsoleManager::Get().FindConsoleObject(TEXT("tw.WorldDebug"))->AsCommand();
        ASSERT_NE(Command, nullptr);
        FOutputDeviceNull Output;
        Command->Execute(TArray<FString>(), World, Output);
    }
    URZ_WorldDebugSubsystem* Subsystem = nullptr;
};

TEST_F(FWorldDebugCommandTest, TheCommandTogglesOnTheNextCoreTickOncePerUse)
{
    RunCommand();
    EXPECT_FALSE(Subsystem->IsOpen()) << "never at once";
    // A step of zero seconds is enough, because the toggle waits for the next tick and not for an
    // amount of time.
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_TRUE(Subsystem->IsOpen());
    ASSERT_NE(Subsystem->GetSession(), nullptr);
    EXPECT_EQ(Subsystem->GetSession()->GetPlayerController(), Controller);
    // Two uses before one tick must queue two toggles and not merge into one: open, closed, open
    // again. The count tells this apart from doing nothing, since it goes from 1 to 3 while the
    // window ends as it began.
    RunCommand();
    RunCommand();
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_TRUE(Subsystem->IsOpen()) << "toggled twice: as it was";
    EXPECT_EQ(Subsystem->ToggleCount, 3);
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_EQ(Subsystem->ToggleCount, 3) << "each ticker runs once";
}

TEST_F(FWorldDebugCommandTest, TheFirstLocalControllerIsUsedAndAWorldWithoutOneIsLeftAlone)
{
    World->SetNetMode(NM_ListenServer);
    AddRemoteController(5, TEXT("Guest"));
    // The remote controller comes first in the list.
    World->RemoveController(Controller);
    World->AddController(Controller);
    RunCommand();
    FTSTicker::GetCoreTicker().Tick(0.0f);
    // The command skips the guest at the head of the list and picks the first controller that is
    // local, not simply the first one.
    EXPECT_TRUE(Subsystem->IsOpen());

    World->SetNetMode(NM_DedicatedServer);
    World->RemoveController(Controller);
    // The window is still open from the first half, so IsOpen could not show that nothing
    // happened. Comparing the number of toggles does. The guest is still in the world, but it is
    // remote and must not be used instead.
    const int32 Before = Subsystem->ToggleCount;
    RunCommand();
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_EQ(Subsystem->ToggleCount, Before);
}

TEST_F(FWorldDebugCommandTest, WithoutTheInputLayerClassNothingOpens)
{
    // A path that resolves to nothing opens nothing here. The fallback to the debugger's own
    // layer, tested next, applies to the default path.
    Subsystem->InputLayerClassPath = TEXT("/Script/Angelscript.NoSuchWorldDebugInputLayer");
    Subsystem->ToggleWindow();
    EXPECT_FALSE(Subsystem->IsOpen());
    // This path does resolve, but to a class that is not an input layer, so finding a class is not
    // enough: its base is checked as well.
    Subsystem->InputLayerClassPath = AActor::StaticClass()->GetPathName();
    Subsystem->ToggleWindow();
    EXPECT_FALSE(Subsystem->IsOpen()) << "a class of another base";
}

TEST_F(FWorldDebugCommandTest, WithoutAScriptClassAtTheDefaultPathTheDebuggersOwnLayerOpensOnThePawn)
{
    AddPawn(FVector(1200.0, -300.0, 50.0), Controller);
    // Replaces the path set by the fixture with the default one, where no class is found in this
    // test, so the toggle has to fall back to URZ_WorldDebugInputLayer.
    Subsystem->InputLayerClassPath = URZ_WorldDebugSubsystem::DefaultInputLayerClassPath;
    Subsystem->ToggleWindow();
    ASSERT_TRUE(Subsystem->IsOpen());
    EXPECT_EQ(Subsystem->InputLayer->GetClass(), URZ_WorldDebugInputLayer::StaticClass());
    ASSERT_NE(Subsystem->GetSession(), nullptr);
    // The view centre is the pawn's X and Y. Its height of 50 plays no part.
    EXPECT_EQ(Subsystem->GetSession()->ViewCenter, FVector2D(1200.0, -300.0)) << "the map opens on the player's pawn";
    Subsystem->ToggleWindow();
    EXPECT_FALSE(Subsystem->IsOpen());
}

TEST(WorldDebugModule, StartUpAddsTheScriptDefineOnceAndShutDownRemovesTheCommand)
{
    // These are the default object's settings, shared by the whole process. The flags are saved
    // here and put back at the end, or later tests would see the changed list.
    UAngelscriptSettings* Settings = GetMutableDefault<UAngelscriptSettings>();
    const TArray<FString> Saved = Settings->PreprocessorFlags;
    Settings->PreprocessorFlags = {TEXT("rz_world_debug")};
    FRZWorldDebugModule Module;
    Module.StartupModule();
    Module.ShutdownModule();
    EXPECT_EQ(Settings->PreprocessorFlags, TArray<FString>({TEXT("rz_world_debug")})) << "an entry equal but for case is enough";
    EXPECT_EQ(IConsoleManager::Get().FindConsoleObject(TEXT("tw.WorldDebug")), nullptr);
    Settings->PreprocessorFlags.Reset();
    // Started twice without a shutdown in between: the flag is still added once, and the single
    // shutdown below is enough to remove the command.
    Module.StartupModule();
    Module.StartupModule();
    EXPECT_EQ(Settings->PreprocessorFlags, TArray<FString>({TEXT("RZ_WORLD_DEBUG")}));
    IConsoleObject* Command = IConsoleManager::Get().FindConsoleObject(TEXT("tw.WorldDebug"));
    ASSERT_NE(Command, nullptr);
    EXPECT_EQ(Command->GetHelp(), FString(TEXT("Toggle the VuduVI world debugger for the local player.")));
    Module.ShutdownModule();
    EXPECT_EQ(IConsoleManager::Get().FindConsoleObject(TEXT("tw.WorldDebug")), nullptr);
    Settings->PreprocessorFlags = Saved;
}

// ---- Queued fast travel and what the host serves

namespace
{
// Travels wherever asked and remembers it.
class UTwWorldDebugTestActions : public URZ_WorldDebugActionProvider
{
    DECLARE_CLASS(UTwWorldDebugTestActions, URZ_WorldDebugActionProvider)

public:
    UTwWorldDebugTestActions() = default;
    // Agrees for every controller, so any refusal seen in these tests comes from the transport and
    // not from the provider.
    bool CanQuickTravel(APlayerController* InController) const override { return true; }
    // Records the travel first and then answers through OnDone before it returns, so tests can
    // check the feedback right after the call. The return value says the travel was taken on;
    // whether it worked is told by the callback alone. bSkipLoading is ignored.
    bool RequestQuickTravel(APlayerController* InController, const FVector2D& Destination, bool bSkipLoading,
                            TFunction<void(bool, const FString&)> OnDone) override
    {
        Travels.Add(Destination);
        Travellers.Add(InController);
        if (OnDone) OnDone(bSucceed, bSucceed ? TEXT("Fast travel: arrived.") : TEXT("No floor here."));
        return true;
    }
    // Changes only the answer. A travel that is told to fail is still recorded and still counts in
    // Travels.
    bool bSucceed = true;
    // Travels and Travellers get one element each per request, so equal indices belong together
    // until a test resets one of them.
    TArray<FVector2D> Travels;
    TArray<APlayerController*> Travellers;
};
}
IMPLEMENT_CLASS(UTwWorldDebugTestActions);

// Gives a session with a known target point and the provider that records what is asked of it. No
// transport is added here, so a test can choose which players have one, or leave a player without.
class FWorldDebugTravelTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        Session = NewObject<URZ_WorldDebugSession>();
        Session->Initialize(Controller);
        // The height of 75 is there to be dropped: the requests that reach the provider must hold
        // X and Y only.
        Session->ContextPoint = FVector(1200.0, -300.0, 75.0);
        Actions = World->GetSubsystem<UTwWorldDebugTestActions>();
        ASSERT_NE(Actions, nullptr);
    }
    // Makes the transport a component of the given controller and replaces its clock with the
    // fixture's Now. Time then moves only when a test changes Now, which makes the spacing between
    // requests exact.
    URZ_WorldDebugTransport* AddTransport(APlayerController* Owner)
    {
        URZ_WorldDebugTransport* Transport = NewObject<URZ_WorldDebugTransport>(Owner);
        Transport->RegisterComponent();
        Transport->Clock = [this] { return Now; };
        return Transport;
    }
    // Test time in seconds, read by every transport made through AddTransport. Ticking the core
    // ticker does not move it.
    double Now = 0.0;
    URZ_WorldDebugSession* Session = nullptr;
    UTwWorldDebugTestActions* Actions = nullptr;
};

TEST_F(FWorldDebugTravelTest, ATravelIsQueuedOnceAndSentOnTheNextTick)
{
    URZ_WorldDebugTransport* Transport = AddTransport(Controller);
    ASSERT_EQ(URZ_WorldDebugTransport::ForPlayer(Controller), Transport);
    AddPawn(FVector(0.0, 0.0, 0.0), Controller);
    // This preference lives outside the fixture. It is switched back right after the tick, before
    // the next assertion that could leave the test early.
    GetWorldDebugPreferences().bSkipTeleportLoading = true;
    Session->QueueTravel(false);
    EXPECT_TRUE(Session->bTravelPending);
    // Ignored because a travel is already pending; the single recorded travel below proves it.
    Session->QueueTravel(false);
    EXPECT_EQ(Session->FeedbackText, TEXT("Fast travel: queued."));
    EXPECT_TRUE(Actions->Travels.IsEmpty());
    FTSTicker::GetCoreTicker().Tick(0.0f);
    GetWorldDebugPreferences().bSkipTeleportLoading = false;
    EXPECT_FALSE(Session->bTravelPending);
    ASSERT_EQ(Actions->Travels.Num(), 1);
    EXPECT_EQ(Actions->Travels[0], FVector2D(1200.0, -300.0)) << "one request, X and Y only";
    EXPECT_EQ(Transport->ServedTeleports, 1);
    // The feedback is put together from the controller's name and the text the provider passed to
    // its callback.
    EXPECT_EQ(Transport->TravelFeedback, Controller->GetName() + TEXT(": Fast travel: arrived."));
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_EQ(Actions->Travels.Num(), 1) << "the task runs once";
}

TEST_F(FWorldDebugTravelTest, AClosedWindowSendsNothingAndAPlayerWithoutTransportIsTold)
{
    AddTransport(Controller);
    Session->QueueTravel(false);
    ASSERT_TRUE(Session->bTravelPending);
    // The window closes between queuing and the tick. The queued task still runs, but it checks
    // the window and sends nothing.
    Session->bWindowOpen = false;
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_TRUE(Actions->Travels.IsEmpty());
    EXPECT_EQ(Session->FeedbackText, TEXT("Fast travel: queued."));
    // The cancelled task left the flag set. It is cleared by hand so that the next call can only
    // be turned down for the closed window, not for a travel already pending.
    Session->bTravelPending = false;
    Session->QueueTravel(false);
    EXPECT_FALSE(Session->bTravelPending) << "an inactive session queues nothing";

    URZ_WorldDebugSession* Bare = NewObject<URZ_WorldDebugSession>();
    Bare->Initialize(AddRemoteController(3, TEXT("NoTransport")));
    // Queuing does not look for a transport. Its absence is found when the task runs, so the
    // travel is pending first and the feedback changes on the tick.
    Bare->QueueTravel(false);
    ASSERT_TRUE(Bare->bTravelPending);
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_EQ(Bare->FeedbackText, TEXT("Fast travel unavailable: no debug transport."));
}

TEST_F(FWorldDebugTravelTest, TheHostServesOnlyPlayersItAuthorisesAndMovesEveryoneOnlyForItself)
{
    World->SetNetMode(NM_ListenServer);
    APlayerController* Guest = AddRemoteController(4, TEXT("Guest"));
    APlayerController* Cheater = AddRemoteController(5, TEXT("Cheater"));
    // The cheat manager is the only difference between this player and the guest, and it is what
    // gives a remote player debug authority here.
    Cheater->CheatManager = NewObject<UCheatManager>(Cheater);
    struct FCase
    {
        const char* Name;
        APlayerController* Owner;
        bool bAll;
        bool bServed;
    };
    const FCase Cases[] = {
        {"host", Controller, false, true},
        {"host moves everyone", Controller, true, true},
        {"client with cheats", Cheater, false, true},
        {"client with cheats moves everyone", Cheater, true, false},
        {"client without cheats", Guest, false, false},
    };
    for (const FCase& Case : Cases)
    {
        // Each case gets a fresh transport, so its counters start at zero and the spacing rule
        // from the case before does not apply, though Now stands still.
        URZ_WorldDebugTransport* Transport = AddTransport(Case.Owner);
        Transport->ServerTeleport_Implementation(FVector2D(1.0, 2.0), Case.bAll, false);
        EXPECT_EQ(Transport->ServedTeleports, Case.bServed ? 1 : 0) << Case.Name;
        EXPECT_EQ(Transport->RefusedTeleports, Case.bServed ? 0 : 1) << Case.Name;
        Transport->ServerRequest_Implementation(FGuid(1, 2, 3, 4), FVector2D(0.0, 0.0), FVector2D(1.0, 1.0), FRZ_WorldDebugQuery());
        // Inspection is judged apart from travel: the client with cheats is served here even in
        // the case where its request to move everyone was just refused. Only the guest gets
        // neither.
        EXPECT_EQ(Transport->ServedRequests, Case.Owner == Guest ? 0 : 1) << Case.Name;
        Transport->DestroyComponent();
    }
}

TEST_F(FWorldDebugTravelTest, EveryPlayerWithAPawnTravels150UnitsApartAndEachAnswerComesBack)
{
    World->SetNetMode(NM_ListenServer);
    URZ_WorldDebugTransport* Transport = AddTransport(Controller);
    AddPawn(FVector(0.0, 0.0, 0.0), Controller);
    APlayerController* Walker = AddRemoteController(4, TEXT("Walker"));
    AddPawn(FVector(0.0, 0.0, 0.0), Walker);
    APlayerController* Ghost = AddRemoteController(5, TEXT("Ghost"));
    APlayerController* Third = AddRemoteController(6, TEXT("Third"));
    AddPawn(FVector(0.0, 0.0, 0.0), Third);
    Transport->ServerTeleport_Implementation(FVector2D(100.0, 200.0), true, true);
    // Each traveller is placed 150 further along X: 100, 250, 400. Ghost has no pawn and takes up
    // no place; if it did, Third would land at 550.
    EXPECT_EQ(Actions->Travels, TArray<FVector2D>({FVector2D(100.0, 200.0), FVector2D(250.0, 200.0), FVector2D(400.0, 200.0)}));
    EXPECT_EQ(Actions->Travellers, TArray<APlayerController*>({Controller, Walker, Third})) << "a player without a pawn stays";
    // Each answer overwrites the one before, so the text left over is that of the last player
    // moved.
    EXPECT_EQ(Transport->TravelFeedback, Third->GetName() + TEXT(": Fast travel: arrived."));

    // Too soon after the last, then in time again.
    Now += 0.4;
    Transport->ServerTeleport_Implementation(FVector2D(100.0, 200.0), false, false);
    EXPECT_EQ(Transport->TravelFeedback, TEXT("Fast travel: retry in a moment."));
    // Now 0.5 s have passed since the last served travel, but only 0.1 s since the refused one.
    // Being served shows that a refusal does not start the wait again.
    Now += 0.1;
    Transport->ServerTeleport_Implementation(FVector2D(100.0, 200.0), false, false);
    EXPECT_EQ(Actions->Travels.Num(), 4);
    // A travel the provider took on but could not hand on reads as failed, with its reason.
    Now += 0.5;
    Actions->bSucceed = false;
    Transport->ServerTeleport_Implementation(FVector2D(100.0, 200.0), false, false);
    EXPECT_EQ(Transport->TravelFeedback, Controller->GetName() + TEXT(": travel failed: No floor here."));
    Actions->bSucceed = true;

    // A player of its own without a pawn, and destinations beyond the map.
    Ghost->CheatManager = NewObject<UCheatManager>(Ghost);
    // The spacing is kept per transport: Now has not moved since the host's last travel, yet this
    // request gets as far as the check for a pawn.
    URZ_WorldDebugTransport* Ghostly = AddTransport(Ghost);
    Ghostly->ServerTeleport_Implementation(FVector2D(0.0, 0.0), false, false);
    EXPECT_EQ(Ghostly->TravelFeedback, Ghost->GetName() + TEXT(": fast travel unavailable: no controlled pawn."));
    for (const FVector2D& Position : {FVector2D(1.0e9 + 1.0, 0.0), FVector2D(0.0, std::numeric_limits<double>::infinity())})
    {
        // Moves time on well past the spacing, so the refusal can only come from the destination.
        Now += 1.0;
        Transport->ServerTeleport_Implementation(Position, false, false);
        EXPECT_EQ(Transport->TravelFeedback, TEXT("Fast travel rejected: debug authority or valid destination required.")) << Position.X;
    }
    // Three from moving everyone, one after the wait and one that was told to fail, which makes
    // five.
    EXPECT_EQ(Actions->Travels.Num(), 5) << "refused destinations reach no provider";
}

TEST_F(FWorldDebugTravelTest, APeersRequestsAreSpacedAndItsQueriesBounded)
{
    URZ_WorldDebugTransport* Transport = AddTransport(Controller);
    const FVector2D Center(0.0, 0.0);
    const FVector2D Extent(1.0, 1.0);
    // The first request is served at time zero, so a transport with no earlier request has nothing
    // to wait for. The second comes at the same moment and is refused.
    Transport->ServerRequest_Implementation(FGuid(1, 1, 1, 1), Center, Extent, FRZ_WorldDebugQuery());
    Transport->ServerRequest_Implementation(FGuid(1, 1, 1, 2), Center, Extent, FRZ_WorldDebugQuery());
    EXPECT_EQ(Transport->ServedRequests, 1);
    EXPECT_EQ(Transport->RefusedRequests, 1) << "within 0.8 s of the last";
    // A gap of exactly 0.8 s is already enough.
    Now += 0.8;
    Transport->ServerRequest_Implementation(FGuid(1, 1, 1, 3), Center, Extent, FRZ_WorldDebugQuery());
    EXPECT_EQ(Transport->ServedRequests, 2);

    // A query beyond what a peer may ask for is not served at all, and the peer is told.
    FRZ_WorldDebugQuery Query;
    Query.SelectedKey = FString::ChrN(513, TEXT('k'));
    Now += 1.0;
    Transport->ServerRequest_Implementation(FGuid(1, 1, 1, 4), Center, Extent, Query);
    // The query is reset before each attempt so that just one field is out of bounds at a time: a
    // key of 513 characters, 513 selected keys, a mask with all 32 bits set, and a huge
    // observation limit.
    Query = FRZ_WorldDebugQuery();
    for (int32 Index = 0; Index < 513; ++Index) Query.SelectedKeys.Add(FString::Printf(TEXT("key%d"), Index));
    Transport->ServerRequest_Implementation(FGuid(1, 1, 1, 5), Center, Extent, Query);
    Query = FRZ_WorldDebugQuery();
    Query.LayerMask = 0xFFFFFFFFu;
    Transport->ServerRequest_Implementation(FGuid(1, 1, 1, 6), Center, Extent, Query);
    Query = FRZ_WorldDebugQuery();
    Query.ObservationLimit = 1 << 30;
    Transport->ServerRequest_Implementation(FGuid(1, 1, 1, 7), Center, Extent, Query);
    EXPECT_EQ(Transport->ServedRequests, 2);
    // One refusal for spacing and four for the queries.
    EXPECT_EQ(Transport->RefusedRequests, 5);
    EXPECT_EQ(Transport->TransportStatus, TEXT("Server inspection unavailable: debug authority or valid query required."));
}

TEST_F(FWorldDebugTravelTest, TheSessionsWorldIsItsHostWhenGivenOneElseItsPlayersWorld)
{
    EXPECT_EQ(Session->GetWorld(), World);

    UWorld* Host = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("WorldDebugHost")));
    ASSERT_NE(Host, nullptr);
    URZ_WorldDebugSession* Hosted = NewObject<URZ_WorldDebugSession>();
    // Rooted because the test collects garbage while it still needs this session. It is taken off
    // the root at the end so that it can be freed.
    Hosted->AddToRoot();
    Hosted->Initialize(Controller, Host);
    EXPECT_EQ(Hosted->GetWorld(), Host);

    // A host that is gone gives no world, though the player's world is still there.
    Host->DestroyWorld(false);
    CollectGarbage();
    // A session that was given a host does not fall back to its player's world when the host goes
    // away.
    EXPECT_EQ(Hosted->GetWorld(), nullptr);
    EXPECT_NE(Controller->GetWorld(), nullptr);
    Hosted->RemoveFromRoot();
}

// ---- Camera and travel actions

namespace
{
// Draws the session's travel actions as the content of a widget, so the tests can search the
// resulting declarations for texts, buttons and drawn rectangles. Without a session it draws
// nothing.
class UTwWorldDebugTravelLayout : public UMMWidget
{
    DECLARE_CLASS(UTwWorldDebugTravelLayout, UMMWidget)

public:
    UTwWorldDebugTravelLayout() = default;
    URZ_WorldDebugSession* Session = nullptr;
    void DrawWidget_Implementation() override
    {
        if (Session) Session->DrawTravelActions();
    }
};

}
IMPLEMENT_CLASS(UTwWorldDebugTravelLayout);

class FWorldDebugTravelActionsTest : public FWorldDebugTravelTest
{
protected:
    void SetUp() override
    {
        FWorldDebugTravelTest::SetUp();
        Session->ContextPoint = FVector(1200.0, -300.0, 75.0);
        Layout = NewObject<UTwWorldDebugTravelLayout>();
        Layout->AddToRoot();
        Layout->Session = Session;
        Transport = AddTransport(Controller);
    }
    void TearDown() override
    {
        Layout->RemoveFromRoot();
        FWorldDebugTravelTest::TearDown();
    }
    // Runs one complete frame. By default the mouse is outside the window, so nothing is hovered.
    // The window fills the 400 by 300 context from its origin and cannot be dragged, which keeps
    // the drawn positions steady from frame to frame.
    void Draw(ImVec2 Mouse = ImVec2(-100.0f, -100.0f), bool bDown = false)
    {
        Context.GetIO().MousePos = Mouse;
        Context.GetIO().MouseDown[0] = bDown;
        Context.BeginFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f));
        ImGui::Begin("Travel", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
        Layout->DrawFrame();
        ImGui::End();
        Context.EndFrame();
    }
    // Finds the text first and then climbs through its parents to the nearest button. It gives
    // null if the text is absent or no button encloses it. The pointer leads into the layout's
    // declarations, so callers finish with it before they draw again.
    const FMMDeclaration* ButtonOf(const FString& Label) const
    {
        const FMMDeclaration* Text = Layout->FindText(Label);
        if (!Text) return nullptr;
        const TArray<FMMDeclaration>& Declarations = Layout->GetDeclarations();
        int32 Index = Text->Parent;
        while (Index != INDEX_NONE && Declarations[Index].Kind != EMMDeclarationKind::Button) Index = Declarations[Index].Parent;
        return Index == INDEX_NONE ? nullptr : &Declarations[Index];
    }
    // Needs an earlier Draw, since the position comes from the rectangle drawn last. Press and
    // release take a frame each because a button reacts to the change between frames; the third
    // frame moves the mouse away again.
    void Click(const FString& Label)
    {
        const FMMDeclaration* Button = ButtonOf(Label);
        ASSERT_NE(Button, nullptr) << *Label;
        const FVector2D Centre = Layout->GetDrawnRect(Button->Widget)->GetCenter();
        const ImVec2 At(float(Centre.X), float(Centre.Y));
        Draw(At, true);
        Draw(At, false);
        Draw();
    }
    FImGuiOffscreenContext Context{400.0f, 300.0f};
    UTwWorldDebugTravelLayout* Layout = nullptr;
    URZ_WorldDebugTransport* Transport = nullptr;
};

TEST_F(FWorldDebugTravelActionsTest, AGameWorldOffersBothTeleportsKeyedByTheTargetWithTheirLabelsAsTooltips)
{
    Draw();
    ASSERT_TRUE(Layout->FindText(TEXT("Fast travel: terrain surface")));
    EXPECT_EQ(Layout->FindText(TEXT("Fast travel: terrain surface"))->FontSize, 9.0f);
    EXPECT_EQ(Layout->FindText(TEXT("Move Editor Camera")), nullptr);
    for (const TCHAR* Label : {TEXT("Teleport Local Player"), TEXT("Teleport All Players")})
    {
        const FMMDeclaration* Button = ButtonOf(Label);
        ASSERT_NE(Button, nullptr) << *FString(Label);
        EXPECT_EQ(Button->ToolTip, Label);
        EXPECT_EQ(Layout->FindText(Label)->FontSize, 10.0f);
    }
    // A new target makes a new button.
    const FString Local = ButtonOf(TEXT("Teleport Local Player"))->Identity;
    const int32 Keyed = Layout->GetKeyIdentity(TEXT("teleport:local:X=1200.000 Y=-300.000 Z=75.000"));
    // Height alone is changed. It is never sent with a travel, but it is part of the key, so the
    // button must still get a new identity.
    Session->ContextPoint.Z = 80.0;
    Draw();
    EXPECT_NE(ButtonOf(TEXT("Teleport Local Player"))->Identity, Local);
    EXPECT_EQ(Layout->GetKeyIdentity(TEXT("teleport:local:X=1200.000 Y=-300.000 Z=75.000")), Keyed) << "the first target's key was seen";
}

TEST_F(FWorldDebugTravelActionsTest, TeleportAllSendsOneRequestThatMovesEveryPlayerToXAndY)
{
    World->SetNetMode(NM_ListenServer);
    APlayerController* Guest = AddRemoteController(4, TEXT("Guest"));
    AddPawn(FVector(0.0, 0.0, 0.0), Controller);
    AddPawn(FVector(0.0, 0.0, 0.0), Guest);
    Draw();
    Click(TEXT("Teleport All Players"));
    EXPECT_TRUE(Session->bTravelPending);
    EXPECT_EQ(Session->FeedbackText, TEXT("Fast travel: queued."));
    // A request for the local player alone must not replace the pending one for everyone. Both
    // players travelling below shows that the first request stood.
    Session->QueueTravel(false);
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_FALSE(Session->bTravelPending);
    EXPECT_EQ(Transport->ServedTeleports, 1) << "one request";
    EXPECT_TRUE(Actions->Travellers.Contains(Controller));
    EXPECT_TRUE(Actions->Travellers.Contains(Guest)) << "everyone travels";
    // The target's Z is not sent; the players stand 150 apart along X.
    EXPECT_EQ(Actions->Travels, TArray<FVector2D>({FVector2D(1200.0, -300.0), FVector2D(1350.0, -300.0)}));

    Actions->Travellers.Reset();
    // Steps over the spacing between travels, or the second click would be refused as too soon.
    Now += 1.0;
    Click(TEXT("Teleport Local Player"));
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_EQ(Actions->Travellers, TArray<APlayerController*>({Controller}));
}

TEST_F(FWorldDebugTravelActionsTest, AnEditorWorldOffersTheCameraRowsAndQueuesACameraMove)
{
    // Turns the fixture's game world into an editor world in place. It is set back at the end so
    // that the tear-down meets the kind of world it was given.
    World->WorldType = EWorldType::Editor;
    ASSERT_TRUE(Session->IsEditorWorld());
    Draw();
    EXPECT_TRUE(Layout->FindText(TEXT("Move preserves height and rotation.")));
    ASSERT_NE(ButtonOf(TEXT("Rotate Editor Camera Towards")), nullptr);
    EXPECT_EQ(Layout->FindText(TEXT("Teleport Local Player")), nullptr);
    Click(TEXT("Rotate Editor Camera Towards"));
    EXPECT_FALSE(Session->bTravelPending) << "turning the camera queues nothing";
    Click(TEXT("Move Editor Camera"));
    EXPECT_TRUE(Session->bTravelPending);
    EXPECT_EQ(Session->FeedbackText, TEXT("Camera move: queued."));
    // Closed before the tick, so the queued move finds no open window. The pending flag stays set,
    // as it does for a cancelled fast travel.
    Session->bWindowOpen = false;
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_TRUE(Session->bTravelPending) << "a closed debugger cancels the request";
    EXPECT_TRUE(Actions->Travellers.IsEmpty());
    World->WorldType = EWorldType::Game;
}


