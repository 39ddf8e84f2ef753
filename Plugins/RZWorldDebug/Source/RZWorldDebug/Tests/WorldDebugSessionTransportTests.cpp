// The session with its transport: the transport it makes or is given, the keep-alive it sends, the
// reports it asks for, the server report it shows on a network client that prefers them (and nowhere
// else), the notes of an outdated server report, the status texts, the receipt from the transport,
// and the cheat-manager extension that gives a host's authorised players their transports.

#include "Engine/NetTestSession.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/PlayerState.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Session/RZ_WorldDebugSession.h"
#include "TempSavedFolder.h"
#include "Transport/RZ_WorldDebugTransport.h"
#include "WorldDebugTestSupport.h"

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// The player is put first on purpose: the session's own copy is expected to move players to the
// end, so the entry order tells that copy from the shared report. Each report made here has two
// entries and one fact, Host, to which no id is given; the log test relies on both.
TSharedPtr<const FRZ_WorldDebugFrame> SessionTransport_Report(const FRZ_WorldDebugQuery& Query, const TCHAR* Key, double CapturedAt)
{
    auto Frame = std::make_shared<FRZ_WorldDebugFrame>();
    Frame->Query = Query;
    Frame->CapturedAt = CapturedAt;
    Frame->Observer = TEXT("Server report");
    FRZ_WorldDebugEntry& Player = Frame->Entries.AddDefaulted_GetRef();
    Player.Layer = ELayer::Clients;
    Player.Key = TEXT("player:77");
    FRZ_WorldDebugEntry& Entry = Frame->Entries.AddDefaulted_GetRef();
    Entry.Layer = ELayer::Foliage;
    Entry.Key = Key;
    Frame->Availability.Emplace(TEXT("Host"), TEXT("listen server"));
    return Frame;
}

// Counts instead of looking for one match, so that a note added again on every cycle shows up as 2
// or more.
int32 SessionTransport_Facts(const FRZ_WorldDebugFrame& Frame, FName Id)
{
    int32 Count = 0;
    for (const FRZ_WorldDebugFact& Fact : Frame.Availability) Count += Fact.Id == Id ? 1 : 0;
    return Count;
}

// Goes by the label because facts such as Host are made from a label and a value only.
bool SessionTransport_HasLabel(const FRZ_WorldDebugFrame& Frame, const TCHAR* Label)
{
    return Frame.Availability.ContainsByPredicate([Label](const FRZ_WorldDebugFact& Fact) { return Fact.Label == Label; });
}

// The preferences this file changes, put back afterwards.
struct FSessionTransport_PreferencesGuard
{
    // Members are initialised in the order they are declared, so the reference has to stay first:
    // the three copies below are read through it.
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    bool bServerObservations = Preferences.bServerObservations;
    bool bStats = Preferences.bStats;
    double CaptureInterval = Preferences.CaptureInterval;
    ~FSessionTransport_PreferencesGuard()
    {
        Preferences.bServerObservations = bServerObservations;
        Preferences.bStats = bStats;
        Preferences.CaptureInterval = CaptureInterval;
    }
};
}

// Drives one session by hand against a test clock: nothing happens between ticks, so a test can
// put a report or a status straight into the transport and see what the next tick makes of it.
// World and Controller come from the base fixture, which is therefore set up first. The guard is a
// member, so it reads the preferences before SetUp changes them and puts them back after TearDown.
class FWorldDebugSessionTransportTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        // Statistics in every query, so that only what a test changes changes the query.
        GetWorldDebugPreferences().bStats = true;
        // The same half second that NextCycle moves the clock, so one call of it is one due
        // capture. A change here has to be made there too.
        GetWorldDebugPreferences().CaptureInterval = 0.5;
        Session = NewObject<URZ_WorldDebugSession>();
        // The fixture holds the session by a plain pointer that the garbage collector does not
        // see; the root set keeps it alive until TearDown.
        Session->AddToRoot();
        Session->Initialize(Controller);
    }
    void TearDown() override
    {
        Session->RemoveFromRoot();
        FWorldDebugWorldTest::TearDown();
    }
    // The next capture cycle, half a second on.
    void NextCycle()
    {
        // The clock moves before the tick, since the session decides by the current time whether a
        // capture is due.
        Clock.Now += 0.5;
        Session->Tick();
    }

    FTempSavedFolder Saved{"tw-world-debug-session-transport"};
    FSessionTransport_PreferencesGuard Guard;
    FWorldDebugTestClock Clock;
    URZ_WorldDebugSession* Session = nullptr;
};

TEST_F(FWorldDebugSessionTransportTest, AnAuthorityControllerGetsItsTransportAndKeepsItObserving)
{
    // Initialize alone makes no transport, so the one found below is the work of the tick.
    ASSERT_EQ(GetWorldDebugTransport(Controller), nullptr);
    Session->Tick();
    URZ_WorldDebugTransport* Transport = GetWorldDebugTransport(Controller);
    ASSERT_NE(Transport, nullptr) << "made by the first tick";
    // The time of the next attempt is set even though this one succeeded. The receipt test relies
    // on that: a transport that goes within the two seconds is not replaced at once.
    EXPECT_EQ(Session->NextTransportAttempt, Clock.Now + 2.0);
    ASSERT_TRUE(Transport->ObserveUntil.has_value());
    EXPECT_EQ(*Transport->ObserveUntil, Clock.Now + 6.0);
    ASSERT_TRUE(Transport->LastObserveSent.has_value());
    EXPECT_EQ(*Transport->LastObserveSent, Clock.Now);
    EXPECT_TRUE(Transport->IsComponentTickEnabled());
    EXPECT_FALSE(SessionTransport_HasLabel(Session->CurrentFrame, TEXT("Transport"))) << "a transport exists";
    // One tick does it all: it makes the transport, sends the keep-alive and asks for a report, so
    // all three times equal the clock.
    ASSERT_TRUE(Transport->LastRequestTime.has_value()) << "the cycle asked it for a report";
    EXPECT_EQ(*Transport->LastRequestTime, Clock.Now);
    EXPECT_EQ(Transport->RequestCenter, Session->ViewCenter);
    EXPECT_EQ(Transport->RequestExtent, FVector2D(104000.0, 65000.0));
    EXPECT_TRUE(Transport->LastRequestQuery == Session->LastQuery);

    // The keep-alive goes out at most once a second; the deadline moves with every tick.
    const double FirstSent = *Transport->LastObserveSent;
    // 0.4 s after the first send no new one is due, yet the deadline already moves to 6 s from
    // this tick. Another 0.6 s makes a full second, and that is enough for the next send.
    Clock.Now += 0.4;
    Session->Tick();
    EXPECT_EQ(*Transport->LastObserveSent, FirstSent);
    EXPECT_EQ(*Transport->ObserveUntil, Clock.Now + 6.0);
    Clock.Now += 0.6;
    Session->Tick();
    EXPECT_EQ(*Transport->LastObserveSent, Clock.Now);
}

TEST_F(FWorldDebugSessionTransportTest, ANegativeClientIdSendsNoKeepAliveAndTheRejectionIsShown)
{
    // The key still parses: the query has a client, with the id -1. The keep-alive is held back
    // for it, but the capture request does reach the transport, whose rejection then becomes the
    // session's status text.
    Session->SelectKey(TEXT("player:-1"));
    Session->Tick();
    URZ_WorldDebugTransport* Transport = GetWorldDebugTransport(Controller);
    ASSERT_NE(Transport, nullptr);
    EXPECT_TRUE(Session->LastQuery.bHasClient);
    EXPECT_EQ(Session->LastQuery.ClientId, -1);
    EXPECT_FALSE(Transport->LastObserveSent.has_value());
    EXPECT_FALSE(Transport->ObserveUntil.has_value());
    EXPECT_EQ(Transport->TransportStatus, TEXT("Capture request rejected: invalid bounds or query."));
    EXPECT_EQ(Session->StatusText, TEXT("Capture request rejected: invalid bounds or query."));
}

TEST_F(FWorldDebugSessionTransportTest, TravelFeedbackIsShownEveryTickOverTheTransportStatus)
{
    Session->Tick();
    URZ_WorldDebugTransport* Transport = GetWorldDebugTransport(Controller);
    ASSERT_NE(Transport, nullptr);
    // Written straight into the transport in place of a real timeout; the session only copies the
    // text at its next cycle.
    Transport->TransportStatus = TEXT("Report timed out. Last completed observations may be stale.");
    NextCycle();
    EXPECT_EQ(Session->StatusText, TEXT("Report timed out. Last completed observations may be stale."));
    Transport->TravelFeedback = TEXT("Fast travel: arrived.");
    // 0.1 s is less than the capture interval, so this tick is no cycle; the travel text has to
    // get through without one.
    Clock.Now += 0.1;
    Session->Tick();
    EXPECT_EQ(Session->StatusText, TEXT("Fast travel: arrived.")) << "between cycles too";
    NextCycle();
    EXPECT_EQ(Session->StatusText, TEXT("Fast travel: arrived.")) << "the status waits while travel feedback is there";
}

TEST_F(FWorldDebugSessionTransportTest, AServerReportIsShownOnlyOnANetworkClientThatPrefersServerObservations)
{
    // The first row meets all the conditions. Each of the others breaks exactly one: no report
    // yet, no preference, or a net mode other than client.
    struct FCase
    {
        const char* Name;
        ENetMode NetMode;
        bool bPrefer;
        bool bReport;
        bool bShown;
    };
    const FCase Cases[] = {
        {"a client that prefers them", NM_Client, true, true, true},
        {"a client before the first report", NM_Client, true, false, false},
        {"a client that does not prefer them", NM_Client, false, true, false},
        {"a listen server", NM_ListenServer, true, true, false},
        {"standalone", NM_Standalone, true, true, false},
    };
    for (const FCase& Case : Cases)
    {
        World->SetNetMode(Case.NetMode);
        GetWorldDebugPreferences().bServerObservations = Case.bPrefer;
        // A new session for each case, so that no shown report or revision carries over. The
        // fixture's own session is never ticked here and so makes no transport of its own.
        URZ_WorldDebugSession* Each = NewObject<URZ_WorldDebugSession>();
        Each->Initialize(Controller);
        // This tick makes the transport and fills LastQuery. The report below needs that query, or
        // it would count as outdated and get the capture.server note.
        Each->Tick();
        URZ_WorldDebugTransport* Transport = GetWorldDebugTransport(Controller);
        ASSERT_NE(Transport, nullptr) << Case.Name;
        Transport->ServerReport = Case.bReport ? SessionTransport_Report(Each->LastQuery, TEXT("server:tree"), Clock.Now - 0.2) : nullptr;
        Clock.Now += 0.5;
        Each->Tick();
        // The flag, the entries on display and the kept pointer have to agree in every case; one
        // without the others would be a half-finished switch between local and server frames.
        EXPECT_EQ(Each->bShowingServerReport, Case.bShown) << Case.Name;
        EXPECT_EQ(Each->FindEntry(TEXT("server:tree")) != nullptr, Case.bShown) << Case.Name;
        EXPECT_EQ(Each->ShownServerReport != nullptr, Case.bShown) << Case.Name;
        if (Case.bShown)
        {
            // Compares pointers: the session keeps the transport's own report object, while
            // CurrentFrame is a copy. The reordering and added notes belong in the copy only.
            EXPECT_EQ(Each->ShownServerReport, Transport->ServerReport) << Case.Name << ": shared";
            EXPECT_EQ(Each->CurrentFrame.Observer, TEXT("Server report")) << Case.Name;
            EXPECT_EQ(Each->CurrentFrame.Entries.Last().Key, TEXT("player:77")) << Case.Name << ": players last";
            EXPECT_EQ(Transport->ServerReport->Entries[0].Key, TEXT("player:77")) << Case.Name << ": the shared report keeps its order";
            EXPECT_EQ(SessionTransport_Facts(Each->CurrentFrame, FName(TEXT("capture.server"))), 0) << Case.Name << ": the current query's";
        }
        // The transport belongs to the controller, not to the session, so it would outlive this
        // case and hand its report to the next one.
        Transport->DestroyComponent();
        ASSERT_EQ(GetWorldDebugTransport(Controller), nullptr);
        Clock.Now += 5.0;
    }
}

TEST_F(FWorldDebugSessionTransportTest, EachNewServerReportReplacesTheFrameAtTheNextTickAndOnlyThen)
{
    World->SetNetMode(NM_Client);
    Session->ViewScale = 20000.0; // the area is cut: a note the session adds to its own copy
    Session->Tick();
    URZ_WorldDebugTransport* Transport = GetWorldDebugTransport(Controller);
    ASSERT_NE(Transport, nullptr);
    const TSharedPtr<const FRZ_WorldDebugFrame> First = SessionTransport_Report(Session->LastQuery, TEXT("first"), Clock.Now);
    // Set directly, as if the report had just arrived; the session notices it at its next tick.
    Transport->ServerReport = First;

    // The new report restarts the interval: the very next tick shows it.
    Clock.Now += 0.01;
    Session->Tick();
    ASSERT_NE(Session->FindEntry(TEXT("first")), nullptr);
    EXPECT_TRUE(SessionTransport_HasLabel(Session->CurrentFrame, TEXT("Coverage")));
    EXPECT_FALSE(SessionTransport_HasLabel(*First, TEXT("Coverage"))) << "the transport's report is never changed";
    // Still only the Host fact. The Coverage note went into the session's copy, although both come
    // from the same report.
    EXPECT_EQ(First->Availability.Num(), 1);
    const uint64 Shown = Session->Revision;

    // The same report is not taken again, cycle after cycle.
    for (int32 Cycle = 0; Cycle < 3; ++Cycle) NextCycle();
    EXPECT_EQ(Session->Revision, Shown);
    EXPECT_EQ(Session->ShownServerReport, First);

    const TSharedPtr<const FRZ_WorldDebugFrame> Second = SessionTransport_Report(Session->LastQuery, TEXT("second"), Clock.Now);
    Transport->ServerReport = Second;
    // Again far less than the interval. The second report replaces the whole frame and is not
    // merged into it, so the first one's entry is gone and the revision rises by exactly one.
    Clock.Now += 0.01;
    Session->Tick();
    EXPECT_NE(Session->FindEntry(TEXT("second")), nullptr);
    EXPECT_EQ(Session->FindEntry(TEXT("first")), nullptr);
    EXPECT_EQ(Session->Revision, Shown + 1);

    // Without the preference the next cycle captures locally again.
    GetWorldDebugPreferences().bServerObservations = false;
    Clock.Now += 0.01;
    Session->Tick();
    EXPECT_FALSE(Session->bShowingServerReport);
    EXPECT_EQ(Session->FindEntry(TEXT("second")), nullptr);
    EXPECT_EQ(Session->Revision, Shown + 2);
}

TEST_F(FWorldDebugSessionTransportTest, AnOutdatedServerReportSaysSoOnceUntilOneForTheCurrentQueryIsShown)
{
    World->SetNetMode(NM_Client);
    Session->Tick();
    URZ_WorldDebugTransport* Transport = GetWorldDebugTransport(Controller);
    ASSERT_NE(Transport, nullptr);
    // A copy of the current query with another selection: one differing field is enough to make
    // the report an outdated one.
    FRZ_WorldDebugQuery Older = Session->LastQuery;
    Older.SelectedKey = TEXT("something else");
    const TSharedPtr<const FRZ_WorldDebugFrame> Outdated = SessionTransport_Report(Older, TEXT("old"), Clock.Now);
    Transport->ServerReport = Outdated;
    const FName ServerCapture(TEXT("capture.server"));
    // An outdated report stays on display, since old observations are kept until newer ones come.
    // The note must be there once after each cycle, not four times after the fourth.
    for (int32 Cycle = 0; Cycle < 4; ++Cycle)
    {
        NextCycle();
        ASSERT_NE(Session->FindEntry(TEXT("old")), nullptr);
        EXPECT_EQ(SessionTransport_Facts(Session->CurrentFrame, ServerCapture), 1) << "cycle " << Cycle;
    }
    // Points into CurrentFrame, so it is only good until a later tick replaces the frame; it is
    // read before the next cycle for that reason.
    const FRZ_WorldDebugFact* Fact = Session->CurrentFrame.Availability.FindByPredicate([&](const FRZ_WorldDebugFact& Each) { return Each.Id == ServerCapture; });
    ASSERT_NE(Fact, nullptr);
    EXPECT_EQ(Fact->Label, TEXT("Server capture"));
    EXPECT_EQ(Fact->Value, TEXT("Previous snapshot; update pending"));
    EXPECT_EQ(SessionTransport_Facts(*Outdated, ServerCapture), 0);

    // A report whose own facts carry the id loses them too once it matches the query.
    auto Current = std::make_shared<FRZ_WorldDebugFrame>(*SessionTransport_Report(Session->LastQuery, TEXT("new"), Clock.Now));
    // The id decides what is removed, not the text: this fact has another value than the session's
    // own note and must go all the same, while Host stays.
    Current->Availability.Emplace_GetRef(TEXT("Server capture"), TEXT("stale")).Id = ServerCapture;
    Transport->ServerReport = Current;
    NextCycle();
    ASSERT_NE(Session->FindEntry(TEXT("new")), nullptr);
    EXPECT_EQ(SessionTransport_Facts(Session->CurrentFrame, ServerCapture), 0);
    EXPECT_TRUE(SessionTransport_HasLabel(Session->CurrentFrame, TEXT("Host")));
}

TEST_F(FWorldDebugSessionTransportTest, EachShownServerReportIsLoggedWithItsObservationsAndAvailability)
{
    // The lines of the session's log category, in order.
    struct FSessionLines : public FOutputDevice
    {
        TArray<FString> Lines;
        void Serialize(const TCHAR* Text, ELogVerbosity::Type, const FName& Category) override
        {
            if (Category == FName(TEXT("LogRZWorldDebugSession"))) Lines.Add(Text);
        }
    } Log;
    GLog->AddOutputDevice(&Log);
    // Declared after Log and so destroyed before it: the device leaves GLog while it still exists,
    // also when a failed ASSERT ends the test early.
    struct FDetach
    {
        FOutputDevice* Device;
        ~FDetach() { GLog->RemoveOutputDevice(Device); }
    } Detach{&Log};

    World->SetNetMode(NM_Client);
    Session->Tick();
    URZ_WorldDebugTransport* Transport = GetWorldDebugTransport(Controller);
    ASSERT_NE(Transport, nullptr);
    auto First = std::make_shared<FRZ_WorldDebugFrame>(*SessionTransport_Report(Session->LastQuery, TEXT("first"), Clock.Now));
    // The log line lists the ids of the facts, so this one appears in it and Host, which was given
    // none, does not. The two observations are the player and the foliage entry.
    First->Availability.Emplace_GetRef(TEXT("Streaming"), TEXT("ready")).Id = FName(TEXT("world.streaming"));
    Transport->ServerReport = First;
    NextCycle();
    NextCycle();
    // The first tick, a local capture, and the second cycle with the same report added no line.
    ASSERT_EQ(Log.Lines.Num(), 1) << "one line for a report shown cycle after cycle";
    EXPECT_EQ(Log.Lines[0], TEXT("Server report shown: 2 observations; availability: world.streaming"));

    // The query moves on (another selection) while the same report is on display: it is now an
    // older query's, and the line says so once.
    Session->SelectKey(TEXT("first"));
    NextCycle();
    NextCycle();
    ASSERT_EQ(Log.Lines.Num(), 2);
    EXPECT_EQ(Log.Lines[1], TEXT("Server report shown: 2 observations; availability: world.streaming, capture.server"));

    // The answer to the current query: a line without the note.
    Transport->ServerReport = SessionTransport_Report(Session->LastQuery, TEXT("second"), Clock.Now);
    NextCycle();
    ASSERT_EQ(Log.Lines.Num(), 3);
    EXPECT_EQ(Log.Lines[2], TEXT("Server report shown: 2 observations; availability: "));

    // A local capture is not logged.
    GetWorldDebugPreferences().bServerObservations = false;
    NextCycle();
    EXPECT_EQ(Log.Lines.Num(), 3);
}

TEST_F(FWorldDebugSessionTransportTest, TheReceiptComesFromTheTransportAndGoesWithIt)
{
    Session->Tick();
    URZ_WorldDebugTransport* Transport = GetWorldDebugTransport(Controller);
    ASSERT_NE(Transport, nullptr);
    auto Report = std::make_shared<FRZ_WorldDebugFrame>();
    Report->CapturedAt = Clock.Now - 1.0;
    // The key is expected among the observed ones below; the entry carries both a receipt key and
    // the mark that the client saw the object.
    FRZ_WorldDebugEntry& Seen = Report->Entries.AddDefaulted_GetRef();
    Seen.ReceiptKey = TEXT("net:5");
    Seen.Replication.bNetClientObserved = true;
    Transport->ClientReport = Report;
    Transport->RequestKey = TEXT("player:2");
    const uint64 Before = Session->Revision;
    // The report was captured 1.0 s before the old time, so this step makes its age 1.1 s. The
    // step is too short for a capture to fall due, so the interval does not account for the change
    // of revision.
    Clock.Now += 0.1;
    Session->Tick();
    EXPECT_EQ(Session->Receipt, Transport->ClientReport);
    EXPECT_EQ(Session->ReceiptPlayerKey, TEXT("player:2"));
    EXPECT_TRUE(Session->ClientObservedKeys.Contains(TEXT("net:5")));
    EXPECT_NEAR(*Session->ReceiptAge, 1.1, 1e-9);
    EXPECT_TRUE(Session->bReceiptFresh);
    // Two steps within a single tick, and two more when the receipt goes: hence Before + 4 at the
    // end.
    EXPECT_EQ(Session->Revision, Before + 2);

    // The transport goes (and no new one is due yet): the receipt goes with it.
    Transport->DestroyComponent();
    Clock.Now += 0.1;
    Session->Tick();
    EXPECT_EQ(GetWorldDebugTransport(Controller), nullptr);
    EXPECT_EQ(Session->Receipt, nullptr);
    EXPECT_TRUE(Session->ReceiptPlayerKey.IsEmpty());
    EXPECT_TRUE(Session->ClientObservedKeys.IsEmpty());
    EXPECT_FALSE(Session->bReceiptFresh);
    EXPECT_EQ(Session->Revision, Before + 4);
}

TEST_F(FWorldDebugSessionTransportTest, TheCheatExtensionGivesItsControllerATransportAndGoesAtShutdown)
{
    // Comes before AddCheats, so that the new cheat manager gets the extension as it is made. The
    // session is never ticked in this test, so a transport found here cannot be its doing.
    RegisterWorldDebugCheatExtension();
    Controller->AddCheats(true);
    ASSERT_NE(Controller->CheatManager, nullptr);
    UCheatManagerExtension* Found = Controller->CheatManager->FindCheatManagerExtension(URZ_WorldDebugNetwork::StaticClass());
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->GetOuter(), Controller->CheatManager);
    URZ_WorldDebugTransport* Transport = GetWorldDebugTransport(Controller);
    ASSERT_NE(Transport, nullptr) << "given as the extension was added";

    // The exec command, without parameters, makes one again when it has gone.
    Transport->DestroyComponent();
    ASSERT_EQ(GetWorldDebugTransport(Controller), nullptr);
    FOutputDeviceNull Output;
    // The cheat manager passes a command it does not know on to its extensions; true means that
    // one of them handled it.
    EXPECT_TRUE(Controller->CheatManager->ProcessConsoleExec(TEXT("WorldDebugConnect"), Output, nullptr));
    EXPECT_NE(GetWorldDebugTransport(Controller), nullptr);

    // Has two effects, checked in turn: the extension leaves the cheat manager that already has
    // it, and a cheat manager made afterwards no longer gets one.
    UnregisterWorldDebugCheatExtension();
    EXPECT_EQ(Controller->CheatManager->FindCheatManagerExtension(URZ_WorldDebugNetwork::StaticClass()), nullptr);
    APlayerController* Later = AddRemoteController(5, TEXT("Later"));
    Later->AddCheats(true);
    ASSERT_NE(Later->CheatManager, nullptr);
    EXPECT_EQ(Later->CheatManager->FindCheatManagerExtension(URZ_WorldDebugNetwork::StaticClass()), nullptr) << "no longer subscribed";
    EXPECT_EQ(GetWorldDebugTransport(Later), nullptr);
}

// ---- Over the loopback network

class FWorldDebugSessionNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Net.IsReady());
        GetWorldDebugPreferences().bStats = true;
        GetWorldDebugPreferences().bServerObservations = true;
        GetWorldDebugPreferences().CaptureInterval = 0.5;
        RegisterWorldDebugCheatExtension();
    }
    void TearDown() override { UnregisterWorldDebugCheatExtension(); }
    // The client's session, ticked with the network until Done holds; the clock moves a tenth of a
    // second a frame.
    bool RunUntil(URZ_WorldDebugSession& Session, TFunctionRef<bool()> Done)
    {
        for (int32 Frame = 0; Frame < 600; ++Frame)
        {
            if (Done()) return true;
            Clock.Now += 0.1;
            Session.Tick();
            Net.Tick();
        }
        return Done();
    }

    FTempSavedFolder Saved{"tw-world-debug-session-net"};
    FWorldDebugPreferencesSnapshot PreferencesBefore;
    FSessionTransport_PreferencesGuard Guard;
    FWorldDebugTestClock Clock;
    // Declared last and so destroyed first: the network goes down while the test clock and the
    // preference guards still exist. Client 0 is the one allowed to cheat, client 1 the one that
    // is not.
    FNetTestSession Net{FNetTestSession::FParams{.NumClients = 2}};
};

TEST_F(FWorldDebugSessionNetTest, APlayerTheHostLetsCheatGetsItsTransportAndSeesTheHostsReport)
{
    // The host lets the first player cheat: its cheat manager brings the transport.
    Net.ServerControllerOf(0)->AddCheats(true);
    ASSERT_NE(GetWorldDebugTransport(Net.ServerControllerOf(0)), nullptr);

    URZ_WorldDebugSession* Session = NewObject<URZ_WorldDebugSession>();
    Session->AddToRoot();
    APlayerController* OnClient = Net.ClientController(0);
    ASSERT_NE(OnClient, nullptr);
    // Without authority the session cannot make a transport itself, so the one that turns up below
    // must have been replicated.
    ASSERT_NE(OnClient->GetLocalRole(), ROLE_Authority);
    Session->Initialize(OnClient);
    ASSERT_TRUE(RunUntil(*Session, [&] { return GetWorldDebugTransport(OnClient) != nullptr; })) << "replicated to the player";
    // Fetched only after the wait, as there is nothing to find before. The second wait prints the
    // transport's status if no report comes.
    URZ_WorldDebugTransport* Transport = GetWorldDebugTransport(OnClient);
    ASSERT_TRUE(RunUntil(*Session, [&] { return Session->bShowingServerReport; })) << *Transport->TransportStatus;
    EXPECT_EQ(Session->ShownServerReport, Transport->ServerReport);
    EXPECT_EQ(Session->CurrentFrame.Observer, TEXT("Server report"));
    EXPECT_EQ(Session->CurrentFrame.Entries.Num(), Transport->ServerReport->Entries.Num());
    EXPECT_FALSE(SessionTransport_HasLabel(Session->CurrentFrame, TEXT("Transport")));
    Session->RemoveFromRoot();
}

TEST_F(FWorldDebugSessionNetTest, APlayerWithoutCheatsGetsNoTransportAndCapturesItsOwnWorld)
{
    URZ_WorldDebugSession* Session = NewObject<URZ_WorldDebugSession>();
    Session->AddToRoot();
    APlayerController* OnClient = Net.ClientController(1);
    ASSERT_NE(OnClient, nullptr);
    Session->Initialize(OnClient);
    // 4 s on the clock: eight capture intervals and twice the two seconds between attempts, so a
    // session that wrongly made or asked for a transport would have had more than one chance.
    for (int32 Frame = 0; Frame < 40; ++Frame)
    {
        Clock.Now += 0.1;
        Session->Tick();
        Net.Tick();
    }
    EXPECT_EQ(GetWorldDebugTransport(OnClient), nullptr);
    EXPECT_EQ(GetWorldDebugTransport(Net.ServerControllerOf(1)), nullptr) << "the client sent nothing that made one";
    EXPECT_FALSE(Session->bShowingServerReport);
    // No server report on display would also be true of a session that did nothing; the revision
    // shows that it captured its own world.
    EXPECT_GT(Session->Revision, 0u);
    EXPECT_TRUE(SessionTransport_HasLabel(Session->CurrentFrame, TEXT("Transport")));

    // The exec command on the player's own copy of its controller does nothing.
    URZ_WorldDebugNetwork* Local = NewObject<URZ_WorldDebugNetwork>(NewObject<UCheatManager>(OnClient));
    Local->WorldDebugConnect();
    EXPECT_EQ(GetWorldDebugTransport(OnClient), nullptr);
    Session->RemoveFromRoot();
}
