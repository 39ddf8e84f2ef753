// The inspector sections of the replication, streaming and terrain adapters, the client report
// summary, and the session's player focus and remote-report checks they read.

#include "Layers/RZ_WorldDebugInspector.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Session/RZ_WorldDebugSession.h"
#include "WorldDebugTestSupport.h"

#include <cmath>

namespace
{
// The rows of a drawing pass, one to a line: "# header", "~ muted (tooltip)", "[button](id)", "label" or "label|value".
FString RowLines(const FRZ_WorldDebugInspectorRows& Rows)
{
    TArray<FString> Lines;
    for (const FRZ_WorldDebugInspectorRow& Row : Rows.Rows)
    {
        switch (Row.Kind)
        {
        case FRZ_WorldDebugInspectorRow::EKind::Header: Lines.Add(TEXT("# ") + Row.Label); break;
        case FRZ_WorldDebugInspectorRow::EKind::Muted: Lines.Add(TEXT("~ ") + Row.Label + TEXT(" (") + Row.Tooltip + TEXT(")")); break;
        case FRZ_WorldDebugInspectorRow::EKind::Toggle: Lines.Add(TEXT("[") + Row.Label + TEXT("](") + Row.Id + TEXT(")")); break;
        case FRZ_WorldDebugInspectorRow::EKind::Label: Lines.Add(Row.Label); break;
        // Each kind not named above is written with its value, so a row kind added later lands
        // here as well until it gets its own case.
        default: Lines.Add(Row.Label + TEXT("|") + Row.Value); break;
        }
    }
    // Join adds no newline at the end, and a pass without rows gives an empty string. The tests
    // compare with that to check that a section drew nothing.
    return FString::Join(Lines, TEXT("\n"));
}

// Client is the player whose connection the entry describes, and State is the channel text for
// that player. An empty Client stands for an actor not yet captured for any player.
FRZ_WorldDebugEntry NetActor(const TCHAR* Key, const TCHAR* Client, const TCHAR* State)
{
    FRZ_WorldDebugEntry Entry;
    Entry.Key = Key;
    // Reports are matched by ReceiptKey, not by Key. Both start out equal here, and a test changes
    // only ReceiptKey to break the match.
    Entry.ReceiptKey = Key;
    Entry.Layer = ERZ_WorldDebugLayer::Replication;
    Entry.Replication.bNetActor = true;
    Entry.Replication.NetKind = ERZ_WorldDebugNetKind::Item;
    Entry.Replication.NetActorClass = TEXT("/Script/Test.Crate");
    Entry.Replication.NetRelevancyPolicy = TEXT("Distance / custom");
    // World units are centimetres: 15000 is shown as "150 m" in the configured cull row.
    Entry.Replication.NetCullDistance = 15000.0;
    Entry.Replication.bNetDistanceRelevancy = true;
    Entry.Replication.NetClient = Client;
    Entry.Replication.NetConnectionState = State;
    return Entry;
}

// bNetActor is left unset: the Clients layer is what makes this entry a player to the section and
// to the player focus.
FRZ_WorldDebugEntry ClientEntry(const TCHAR* Key)
{
    FRZ_WorldDebugEntry Entry;
    Entry.Key = Key;
    Entry.Label = Key;
    Entry.Layer = ERZ_WorldDebugLayer::Clients;
    return Entry;
}

// A client's report listing what it received.
std::shared_ptr<FRZ_WorldDebugFrame> ReportOf(std::initializer_list<const TCHAR*> Received)
{
    auto Report = std::make_shared<FRZ_WorldDebugFrame>();
    Report->CapturedAt = WorldDebugNow();
    for (const TCHAR* Key : Received)
    {
        // The entry names no client. Whose report it is comes from the player key given to
        // UpdateReceipt along with the frame.
        FRZ_WorldDebugEntry Entry = NetActor(Key, TEXT(""), TEXT("Client observed"));
        Entry.Replication.bNetClientObserved = true;
        Report->Entries.Add(MoveTemp(Entry));
    }
    return Report;
}
}

// Sets up a rooted session and a known state of the preferences. These are shared by the whole
// process, so what a test changes in them must be put back in TearDown. Tests write to the
// session's fields directly, which lets them reach states such as a stale report without a running
// capture.
class FWorldDebugNetSectionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session = NewObject<URZ_WorldDebugSession>();
        Session->AddToRoot();
        // Both values must be saved before the lines below overwrite them, or TearDown would
        // restore the test's own settings.
        SavedLayers = GetWorldDebugPreferences().VisibleLayers;
        SavedInterval = GetWorldDebugPreferences().CaptureInterval;
        ShowAllWorldDebugLayers(GetWorldDebugPreferences());
        // Three intervals of 0.5 s make 1.5 s, which is below the five-second minimum, so in tests
        // that keep this value a report stays fresh for 5 s.
        GetWorldDebugPreferences().CaptureInterval = 0.5;
    }
    void TearDown() override
    {
        GetWorldDebugPreferences().VisibleLayers = SavedLayers;
        GetWorldDebugPreferences().CaptureInterval = SavedInterval;
        Session->RemoveFromRoot();
    }
    FString DrawReplication(const FRZ_WorldDebugEntry& Entry)
    {
        FRZ_WorldDebugInspectorRows Rows;
        // Rows drawn while the scope lives are collected in Rows. The scope is declared second and
        // so destroyed first, and never outlives the list it writes to.
        FRZ_WorldDebugInspectorScope Scope(Rows);
        DrawReplicationEntryDetails(*Session, Entry);
        return RowLines(Rows);
    }
    FString DrawReport()
    {
        FRZ_WorldDebugInspectorRows Rows;
        FRZ_WorldDebugInspectorScope Scope(Rows);
        DrawWorldDebugClientReport(*Session);
        return RowLines(Rows);
    }

    // As a member, the clock is in place before SetUp runs. Tests move time by changing Now, so
    // the ages in the rows are exact.
    FWorldDebugTestClock Clock;
    URZ_WorldDebugSession* Session = nullptr;
    FRZ_WorldDebugLayerSet SavedLayers;
    double SavedInterval = 0.0;
};

TEST_F(FWorldDebugNetSectionsTest, AReplicatedActorWithoutASelectedPlayerAwaitsAClientCapture)
{
    // No player is selected, so the entry's own "Select client" state is not shown: the channel
    // row says that a capture is awaited, and presence stays unknown.
    EXPECT_EQ(DrawReplication(NetActor(TEXT("net:7"), TEXT(""), TEXT("Select client"))),
              WorldDebugTest::Lines({
                  TEXT("# Client replication"),
                  TEXT("Connection|Select player"),
                  TEXT("Category|Items / loot"),
                  TEXT("Class|/Script/Test.Crate"),
                  TEXT("Relevance|Distance / custom"),
                  TEXT("Distance checks|Enabled"),
                  TEXT("Configured cull|150 m"),
                  TEXT("~ Configuration only (Configured cull sphere at actor height\nCustom rules may override\nAlways/owner relevance has no circle)"),
                  TEXT("Channel|Awaiting client capture"),
                  TEXT("Client presence|Unknown"),
                  TEXT("~ Separate observations (Acknowledged: server channel state\nCheck: client reported actor\nProperty delivery unverified)"),
              }));
    // Hidden layer, or an observation of neither kind: nothing.
    FRZ_WorldDebugEntry Plain;
    // The entry is neither a replicated actor nor a client, so the section leaves it alone even
    // with all layers shown.
    Plain.Key = TEXT("cell");
    EXPECT_EQ(DrawReplication(Plain), TEXT(""));
    GetWorldDebugPreferences().VisibleLayers.Remove(ERZ_WorldDebugLayer::Replication);
    // The same entry gave a full section above; only the hidden Replication layer makes the
    // difference.
    EXPECT_EQ(DrawReplication(NetActor(TEXT("net:7"), TEXT(""), TEXT("Select client"))), TEXT(""));
}

TEST_F(FWorldDebugNetSectionsTest, TheSelectedPlayersChannelAndItsFreshReportShowPresence)
{
    Session->SelectedKey = TEXT("player:3");
    const FRZ_WorldDebugEntry Actor = NetActor(TEXT("net:7"), TEXT("player:3"), TEXT("Open acknowledged"));
    // Both the reported actor and the player are spelled in capitals here and in lower case
    // elsewhere, so the match has to ignore case.
    Session->UpdateReceipt(ReportOf({TEXT("NET:7")}), TEXT("PLAYER:3"), WorldDebugNow());
    FString Rows = DrawReplication(Actor);
    EXPECT_NE(Rows.Find(TEXT("Connection|player:3")), INDEX_NONE) << *Rows;
    EXPECT_NE(Rows.Find(TEXT("Channel|Open acknowledged")), INDEX_NONE) << *Rows;
    EXPECT_NE(Rows.Find(TEXT("Client presence|Reported present")), INDEX_NONE) << *Rows;

    // Shown for another client: its channel is not this player's.
    Rows = DrawReplication(NetActor(TEXT("net:7"), TEXT("player:4"), TEXT("Open acknowledged")));
    EXPECT_NE(Rows.Find(TEXT("Channel|Awaiting client capture")), INDEX_NONE) << *Rows;
    // A stale report, or one from another client, says nothing of presence.
    Session->ReceiptAge = 5.01;
    // An age of 5.01 s is just past the limit of 5 s. The result is "Unknown", not absent: an old
    // report proves nothing either way.
    EXPECT_NE(DrawReplication(Actor).Find(TEXT("Client presence|Unknown")), INDEX_NONE);
    // This report is new and lists the actor, but it belongs to player:4, so it must not answer
    // for the selected player:3.
    Session->UpdateReceipt(ReportOf({TEXT("net:7")}), TEXT("player:4"), WorldDebugNow());
    EXPECT_NE(DrawReplication(Actor).Find(TEXT("Client presence|Unknown")), INDEX_NONE);
}

TEST_F(FWorldDebugNetSectionsTest, AClientObservationCountsTheChannelsShownForIt)
{
    Session->SelectedKey = TEXT("player:3");
    TArray<FRZ_WorldDebugEntry>& Entries = Session->CurrentFrame.Entries;
    // For player:3, net:10 and net:11 are open (case is ignored in client and state), net:12 is
    // dormant, and net:13 with "Opening" falls under other. net:14 is shown for player:4 and is
    // left out.
    Entries.Add(NetActor(TEXT("net:10"), TEXT("player:3"), TEXT("Open acknowledged")));
    Entries.Add(NetActor(TEXT("net:11"), TEXT("PLAYER:3"), TEXT("open ACKNOWLEDGED")));
    Entries.Add(NetActor(TEXT("net:12"), TEXT("player:3"), TEXT("Dormant")));
    Entries.Add(NetActor(TEXT("net:13"), TEXT("player:3"), TEXT("Opening")));
    Entries.Add(NetActor(TEXT("net:14"), TEXT("player:4"), TEXT("Open acknowledged")));
    Entries.Add(ClientEntry(TEXT("player:3")));
    // Three actors are reported but "Client reported" is 2: net:10 and net:13 count, while net:14
    // is not among the entries shown for this player.
    Session->UpdateReceipt(ReportOf({TEXT("net:10"), TEXT("net:13"), TEXT("net:14")}), TEXT("player:3"), WorldDebugNow());
    // FindEntry gives a pointer into the frame's entries, so it is called after the last Add;
    // growing the array could move them.
    EXPECT_EQ(DrawReplication(*Session->CurrentFrame.FindEntry(TEXT("player:3"))),
              WorldDebugTest::Lines({
                  TEXT("# Client replication"),
                  TEXT("Connection|player:3"),
                  TEXT("Open channels|2"),
                  TEXT("Dormant|1"),
                  TEXT("Other / unknown|1"),
                  TEXT("Client reported|2"),
                  TEXT("~ Captured actors only (Current capture only\nDormant client actors may have no channel)"),
              }));
    // A player with no replicated actors in the frame: four zeros.
    Session->SelectedKey = TEXT("player:9");
    // The client entry is made on the spot and is not in the frame, so the section works from the
    // entry given to it. Zero counts are written out rather than left away.
    const FString Rows = DrawReplication(ClientEntry(TEXT("player:9")));
    EXPECT_NE(Rows.Find(TEXT("Open channels|0\nDormant|0\nOther / unknown|0\nClient reported|0")), INDEX_NONE) << *Rows;
}

// Each step removes the source that won before, so the next in the order shows: the hovered
// client, the selected player, then SelectedNetClient, and at last an empty key.
TEST_F(FWorldDebugNetSectionsTest, TheSelectedPlayerIsTheHoveredClientThenAPlayerSelectionThenTheSelectedClient)
{
    Session->CurrentFrame.Entries.Add(ClientEntry(TEXT("player:5")));
    Session->CurrentFrame.Entries.Add(NetActor(TEXT("net:20"), TEXT("player:6"), TEXT("Dormant")));
    // No entry in the frame has this key, yet it is accepted as a player and returned in the
    // spelling it was set with.
    Session->SelectedKey = TEXT("PLAYER:2");
    Session->SelectedNetClient = TEXT("player:7");
    Session->HoveredKey = TEXT("player:5");
    EXPECT_EQ(Session->GetSelectedPlayerKey(), TEXT("player:5"));
    Session->HoveredKey = TEXT("net:20");
    // net:20 is shown for player:6, but hovering it does not bring that player into focus; the
    // answer goes on to the selection.
    EXPECT_EQ(Session->GetSelectedPlayerKey(), TEXT("PLAYER:2")) << "a hovered actor is no player";
    Session->SelectedKey = TEXT("net:20");
    // Selecting the actor does not lead to its player:6 either. SelectedNetClient decides once the
    // selected key is no player.
    EXPECT_EQ(Session->GetSelectedPlayerKey(), TEXT("player:7"));
    Session->SelectedNetClient.Empty();
    EXPECT_EQ(Session->GetSelectedPlayerKey(), TEXT(""));
}

TEST_F(FWorldDebugNetSectionsTest, AReportIsFreshWithinThreeCaptureIntervalsOrFiveSeconds)
{
    const FRZ_WorldDebugEntry Actor = NetActor(TEXT("net:7"), TEXT("player:3"), TEXT("Open acknowledged"));
    EXPECT_FALSE(Session->HasFreshRemoteReport()) << "no report";
    Session->UpdateReceipt(ReportOf({TEXT("net:7")}), TEXT("player:3"), WorldDebugNow());
    // Three intervals of 2 s make 6 s, which is more than the minimum of 5 s, so here the interval
    // sets the limit.
    GetWorldDebugPreferences().CaptureInterval = 2.0;
    struct FCase
    {
        double Age;
        bool bFresh;
    };
    // An age of exactly 6 s still counts as fresh and 6.01 does not. Comparisons with NaN are
    // false, so the check must be written such that an unusable age comes out as not fresh.
    for (const FCase Case : {FCase{0.0, true}, FCase{6.0, true}, FCase{6.01, false}, FCase{std::nan(""), false}})
    {
        Session->ReceiptAge = Case.Age;
        EXPECT_EQ(Session->HasFreshRemoteReport(), Case.bFresh) << Case.Age;
        EXPECT_EQ(Session->IsReportedByClient(Actor, TEXT("player:3")), Case.bFresh) << Case.Age;
    }
    Session->ReceiptAge = 0.0;
    EXPECT_FALSE(Session->IsReportedByClient(Actor, TEXT(""))) << "no client key";
    FRZ_WorldDebugEntry Unreceived = Actor;
    // Key is still net:7, which the report lists; only ReceiptKey differs, and that alone ends the
    // match.
    Unreceived.ReceiptKey = TEXT("net:8");
    EXPECT_FALSE(Session->IsReportedByClient(Unreceived, TEXT("player:3")));
    // The request's player stays while its report is missing.
    Session->UpdateReceipt(nullptr, TEXT("player:3"), WorldDebugNow());
    EXPECT_FALSE(Session->IsReportedByClient(Actor, TEXT("player:3")));
    EXPECT_EQ(Session->Receipt, nullptr);
    // An unset age tells a missing report from one that has just arrived, whose age is 0.
    EXPECT_FALSE(Session->ReceiptAge.has_value());
    EXPECT_EQ(Session->ReceiptPlayerKey, TEXT("player:3"));
}

TEST_F(FWorldDebugNetSectionsTest, TheClientReportSectionSummarisesTheLastReport)
{
    // ReceiptPlayerKey, not the report, decides whether the section appears: the next check sets
    // only the key and gets rows.
    EXPECT_EQ(DrawReport(), TEXT("")) << "no client named";
    Session->ReceiptPlayerKey = TEXT("player:3");
    // Without a report the two coverage rows are left out, as there is no rectangle to tell of,
    // while the omissions row stays and shows 0.
    EXPECT_EQ(DrawReport(), WorldDebugTest::Lines({
                                TEXT("# Client report"),
                                TEXT("Client|player:3"),
                                TEXT("Capture age|No report"),
                                TEXT("~ Report: map rectangle (Requested map area / captured identities\nMissing or stale reports remain unknown)"),
                                TEXT("Report omissions|0"),
                            }));
    auto Report = ReportOf({});
    // Centimetres become rounded metres: 12345 is 123 and -6789 is -68. The extent is half the
    // size, so 5000 by 2500 is shown as 100 x 50 m.
    Report->CoverageCenter = FVector2D(12345.0, -6789.0);
    Report->CoverageExtent = FVector2D(5000.0, 2500.0);
    Report->Omitted = 17;
    // Captured 1.5 s before the clock's present time, which gives "At most 1.5 s" in the age row.
    Report->CapturedAt = Clock.Now - 1.5;
    Session->UpdateReceipt(Report, TEXT("player:3"), WorldDebugNow());
    EXPECT_EQ(DrawReport(), WorldDebugTest::Lines({
                                TEXT("# Client report"),
                                TEXT("Client|player:3"),
                                TEXT("Capture age|At most 1.5 s"),
                                TEXT("Coverage center XY|123, -68 m"),
                                TEXT("Coverage width / height|100 x 50 m"),
                                TEXT("~ Report: map rectangle (Requested map area / captured identities\nMissing or stale reports remain unknown)"),
                                TEXT("Report omissions|17"),
                            }));
    // The replication adapter draws it at the end of the inspector.
    FRZ_WorldDebugInspectorRows Rows;
    {
        FRZ_WorldDebugInspectorScope Scope(Rows);
        NotifyWorldDebugInspectorAdaptersForSession(*Session);
    }
    // Only one row is looked for, since this call goes to the session's inspector adapters in
    // general and others may add rows of their own.
    EXPECT_NE(RowLines(Rows).Find(TEXT("Report omissions|17")), INDEX_NONE);
    // Showing the Clients layer is not enough: the report section needs the Replication layer,
    // although it tells of a client.
    GetWorldDebugPreferences().VisibleLayers = {ERZ_WorldDebugLayer::Clients};
    EXPECT_EQ(DrawReport(), TEXT(""));
}

// Builds a small streaming frame: one cell, one source and two targets that refer to one another
// by key. The entries in the frame are copies, so a test may change Cell, Source or a copy of them
// without changing what the session looks up.
class FWorldDebugSpatialSectionTest : public FWorldDebugNetSectionsTest
{
protected:
    void SetUp() override
    {
        // The base class makes the session, so it has to run before the frame is filled.
        FWorldDebugNetSectionsTest::SetUp();
        Session->CurrentFrame.CapturedAt = Clock.Now;
        Cell.Key = TEXT("cell:a");
        Cell.Label = TEXT("Cell A");
        Cell.Grid = TEXT("Props");
        Cell.bCell = true;
        Cell.Spatial.bTargetsObserved = true;
        // The registry counts three targets but the frame holds only two, which gives "Listed /
        // total|2 / 3" in the cell's section.
        Cell.Spatial.NativeTargets = 3;
        Cell.Spatial.NativeLoaded = 1;
        // source:gone has no entry in the frame. It is counted but gets no link, so the row reads
        // "Listed / recorded|1 / 2".
        Cell.Spatial.NativeSources = {TEXT("source:p"), TEXT("source:gone")};
        Source.Key = TEXT("source:p");
        Source.Label = TEXT("Player source");
        Source.Grid = TEXT("Props");
        Source.bActive = true;
        Source.Spatial.bNativeSource = true;
        Source.Spatial.bTargetsObserved = true;
        Source.Spatial.NativeTargets = 2;
        Source.Spatial.NativeLoaded = 1;
        Source.Spatial.bDemandObserved = true;
        // The age holds for the moment of capture; the time passed since then is added when it is
        // shown.
        Source.Spatial.NativeDemandAge = 1.0;
        for (int32 Index = 0; Index < 2; ++Index)
        {
            FRZ_WorldDebugEntry Target;
            Target.Key = FString::Printf(TEXT("target:%d"), Index);
            Target.Label = FString::Printf(TEXT("Crate %d"), Index);
            Target.Grid = TEXT("Props");
            // The parent and the source below are written in capitals while the entries' own keys
            // are in lower case, so these links also have to be found without regard to case.
            Target.Parent = TEXT("CELL:A");
            // The first target is loaded and the second is not, so each of the two groups in the
            // content list gets one row.
            Target.bActive = Index == 0;
            Target.State = Index == 0 ? ERZ_WorldDebugState::Present : ERZ_WorldDebugState::Absent;
            Target.Spatial.bNativeTarget = true;
            Target.Spatial.NativeSources = {TEXT("SOURCE:P")};
            Targets.Add(Target);
        }
        Session->CurrentFrame.Entries.Add(Cell);
        Session->CurrentFrame.Entries.Add(Source);
        for (const FRZ_WorldDebugEntry& Target : Targets) Session->CurrentFrame.Entries.Add(Target);
    }
    // Pressed names the button ids that count as clicked during this pass. OutSelected receives
    // the key the section wants selected, and stays without a value if no link was pressed.
    FString Draw(const FRZ_WorldDebugEntry& Entry, std::optional<FString>* OutSelected = nullptr, TSet<FString> Pressed = {})
    {
        FRZ_WorldDebugInspectorRows Rows;
        Rows.Pressed = MoveTemp(Pressed);
        FRZ_WorldDebugInspectorScope Scope(Rows);
        std::optional<FString> Selected = DrawSpatialEntryDetails(*Session, Entry);
        if (OutSelected) *OutSelected = Selected;
        return RowLines(Rows);
    }
    FRZ_WorldDebugEntry Cell;
    FRZ_WorldDebugEntry Source;
    TArray<FRZ_WorldDebugEntry> Targets;
};

TEST_F(FWorldDebugSpatialSectionTest, ACellListsItsRequestingSourcesAndItsRegisteredContent)
{
    const FString Capture = TEXT("~ Capture-limited (Missing rows can be outside capture coverage or report capacity. Counts come from the registry; a "
                                 "missing row is not proof of absence.)");
    std::optional<FString> Selected;
    EXPECT_EQ(Draw(Cell, &Selected), WorldDebugTest::Lines({
                                         TEXT("SPATIAL STREAMING"),
                                         TEXT("System|RZSpatialStreaming"),
                                         TEXT("Grid ID|Props"),
                                         TEXT("Loaded / registered|1 / 3"),
                                         TEXT("# Requesting sources"),
                                         TEXT("[Player source](requester:source:p)"),
                                         TEXT("Listed / recorded|1 / 2"),
                                         TEXT("~ Demand contributors (Sources from last demand calculation\nHistorical load cause unavailable)"),
                                         TEXT("REGISTERED CONTENT"),
                                         TEXT("Loaded"),
                                         TEXT("[Crate 0](target:target:0)"),
                                         TEXT("Unloaded"),
                                         TEXT("[Crate 1](target:target:1)"),
                                         TEXT("Listed / total|2 / 3"),
                                         Capture,
                                     }));
    // Drawing alone must not change the selection; a key comes back only for a pressed link.
    EXPECT_FALSE(Selected.has_value());
    // Two links pressed in one pass: the later one wins.
    Draw(Cell, &Selected, {TEXT("requester:source:p"), TEXT("target:target:1")});
    // The requester links are drawn before the targets, so target:1 replaces source:p. The result
    // is the entry's key, without the "target:" that the button id puts before it.
    EXPECT_EQ(Selected.value_or(TEXT("<none>")), TEXT("target:1"));
    // The streaming adapter hands the click to the inspector.
    FRZ_WorldDebugInspectorRows Rows;
    Rows.Pressed = {TEXT("requester:source:p")};
    FRZ_WorldDebugInspectorScope Scope(Rows);
    EXPECT_EQ(GetWorldDebugInspectorSectionText(*Session, Cell, 1).value_or(TEXT("<none>")), TEXT("source:p"));
}

TEST_F(FWorldDebugSpatialSectionTest, ASourceShowsItsDemandAgeUpdatesAndContentAndATargetItsCell)
{
    // The demand was 1.0 s old at capture and the clock moves on by 0.5 s, so the source shows 1.5
    // s.
    Clock.Now += 0.5;
    const FString SourceRows = Draw(Source);
    EXPECT_NE(SourceRows.Find(TEXT("Demand age|1.5 s\nLoaded / registered|1 / 2\nPeriodic updates|On\nREGISTERED CONTENT")), INDEX_NONE) << *SourceRows;
    EXPECT_EQ(SourceRows.Find(TEXT("Requesting sources")), INDEX_NONE);
    // The source counts two targets and both name it as their source, so the list is complete at 2
    // / 2.
    EXPECT_NE(SourceRows.Find(TEXT("[Crate 1](target:target:1)\nListed / total|2 / 2")), INDEX_NONE) << *SourceRows;

    std::optional<FString> Selected;
    const FString TargetRows = Draw(Targets[1], &Selected, {TEXT("cell:cell:a")});
    // The second target is inactive and absent, hence "Loaded|No". Its parent is shown as a link
    // with the cell's label, and its sources are listed as they are for a cell.
    EXPECT_NE(TargetRows.Find(TEXT("Loaded|No\nRequested|Unknown\nPlacement|Live actor\n[Cell A](cell:cell:a)\n# Requesting sources\n[Player source]")), INDEX_NONE)
        << *TargetRows;
    EXPECT_EQ(TargetRows.Find(TEXT("REGISTERED CONTENT")), INDEX_NONE);
    EXPECT_EQ(Selected.value_or(TEXT("<none>")), TEXT("cell:a"));

    // Unknown counts, and an empty demand.
    FRZ_WorldDebugEntry Unobserved = Source;
    // The counts 2 and 1 are still in the entry, but without this flag they are not to be trusted
    // and both rows say "Unknown".
    Unobserved.Spatial.bTargetsObserved = false;
    Unobserved.bActive = false;
    const FString UnknownRows = Draw(Unobserved);
    EXPECT_NE(UnknownRows.Find(TEXT("Loaded / registered|Unknown\nPeriodic updates|Off")), INDEX_NONE) << *UnknownRows;
    EXPECT_NE(UnknownRows.Find(TEXT("Listed / total|Unknown")), INDEX_NONE) << *UnknownRows;
    FRZ_WorldDebugEntry Empty = Source;
    // Zero targets that were observed are a finding of their own, an empty demand, and differ from
    // the unknown counts above.
    Empty.Spatial.NativeTargets = 0;
    EXPECT_NE(Draw(Empty).Find(TEXT("~ Empty demand (A source requested")), INDEX_NONE);

    FRZ_WorldDebugEntry Other;
    Other.Key = TEXT("other");
    // An entry that is no cell, source or target draws nothing at all.
    EXPECT_EQ(Draw(Other), TEXT(""));
}

TEST_F(FWorldDebugNetSectionsTest, ATerrainLineOfTwoPointsTellsItsDirection)
{
    FRZ_WorldDebugEntry Path;
    Path.bTerrainSpline = true;
    // Two points are the fewest that have a direction, so this path is just long enough for the
    // row.
    Path.FeaturePath = {FVector(0.0), FVector(100.0, 0.0, 0.0)};
    FRZ_WorldDebugInspectorRows Rows;
    {
        FRZ_WorldDebugInspectorScope Scope(Rows);
        // The section draws its row yet returns no value, as it has no link that could change the
        // selection.
        EXPECT_FALSE(GetWorldDebugInspectorSectionText(*Session, Path, 1).has_value());
        // With one point left, the second draw must add nothing. Both draws write to the same
        // Rows, so the single line expected at the end proves it.
        Path.FeaturePath.SetNum(1);
        DrawWorldDebugPathDirection(Path);
    }
    EXPECT_EQ(RowLines(Rows), TEXT("Direction|Arrows follow increasing spline distance: start -> end."));
}
