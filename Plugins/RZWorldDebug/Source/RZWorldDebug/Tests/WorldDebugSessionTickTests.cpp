// The session's tick: the query it builds from the preferences and the selection, the capture cycle
// and its early restarts, the capture area, the notes it adds, the player order, the statistics
// refresh, the receipt with its age and freshness, the map background, and the frame's assignments.

#include "Engine/LocalPlayer.h"
#include "GameFramework/GameStateBase.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "RZ_MapManager.h"
#include "Session/RZ_WorldDebugSession.h"
#include "Containers/Ticker.h"
#include "TempSavedFolder.h"
#include "UObject/UnrealType.h"
#include "WorldDebugTestSupport.h"

#include <cmath>
#include <limits>

// A map manager whose generation the test finishes.
class URZWorldDebugSessionTestMapManager : public URZ_MapManager
{
    // Stands in for a real map manager in the background test. Finish calls SetMapGenerated, so
    // the test chooses the moment at which the map counts as generated.
    DECLARE_CLASS(URZWorldDebugSessionTestMapManager, URZ_MapManager)

public:
    URZWorldDebugSessionTestMapManager() = default;
    void Finish() { SetMapGenerated(); }
};
IMPLEMENT_CLASS(URZWorldDebugSessionTestMapManager);

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// Positions lie along X with Y and Z at 0, which is enough for entries that just need to be told
// apart.
FRZ_WorldDebugEntry SessionTick_Entry(ELayer Layer, const FString& Key, double X = 0.0)
{
    FRZ_WorldDebugEntry Entry;
    Entry.Layer = Layer;
    Entry.Key = Key;
    Entry.Position = FVector(X, 0.0, 0.0);
    return Entry;
}

bool SessionTick_HasFact(const FRZ_WorldDebugFrame& Frame, const TCHAR* Label, const TCHAR* Value)
{
    // Label and value must match in the same fact; a label in one and the value in another don't
    // count.
    return Frame.Availability.ContainsByPredicate([&](const FRZ_WorldDebugFact& Fact) { return Fact.Label == Label && Fact.Value == Value; });
}

// Every preference as it was before the test, with no save left pending.
class FSessionTick_PreferencesGuard
{
public:
    // Exports each reflected property as text, so a preference added later is covered without a
    // change here. The layer set and the revision are kept next to the texts and restored by hand.
    FSessionTick_PreferencesGuard()
    {
        URZ_WorldDebugPreferences& P = GetWorldDebugPreferences();
        for (FProperty* Property : P.GetClass()->GetPropertyLink())
        {
            FString Text;
            Property->ExportText_InContainer(0, Text, &P, nullptr, &P, PPF_None);
            Saved.Add(Property, Text);
        }
        Layers = P.VisibleLayers;
        Revision = P.Revision;
    }
    ~FSessionTick_PreferencesGuard()
    {
        URZ_WorldDebugPreferences& P = GetWorldDebugPreferences();
        // A save still waiting would run after the test and write the test's values, so its ticker
        // goes before anything is restored.
        if (P.SaveTicker.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(P.SaveTicker);
        P.SaveTicker.Reset();
        P.bSaveDirty = false;
        for (const auto& [Property, Text] : Saved) Property->ImportText_InContainer(*Text, &P, &P, PPF_None);
        // Set after the imports, so that the layers and the revision end at their saved values
        // whatever the imports did.
        P.VisibleLayers = Layers;
        P.Revision = Revision;
    }

private:
    TMap<FProperty*, FString> Saved;
    FRZ_WorldDebugLayerSet Layers;
    uint64 Revision = 0;
};

// Counts instead of looking for one, so the tests can show that a note is missing or that it isn't
// added twice.
int32 SessionTick_CountFacts(const FRZ_WorldDebugFrame& Frame, const TCHAR* Label)
{
    int32 Count = 0;
    for (const FRZ_WorldDebugFact& Fact : Frame.Availability) Count += Fact.Label == Label ? 1 : 0;
    return Count;
}
}

// A session bound to the test world's controller, with a clock that moves when a test moves it.
// Captures are then due at exact times, and a tick without a clock change shows what other
// conditions start one.
class FWorldDebugSessionTickTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        // The base makes the world and the controller that Initialize takes, so it comes first;
        // TearDown goes the other way round.
        FWorldDebugWorldTest::SetUp();
        Session = NewObject<URZ_WorldDebugSession>();
        Session->AddToRoot();
        Session->Initialize(Controller);
    }
    void TearDown() override
    {
        Session->RemoveFromRoot();
        FWorldDebugWorldTest::TearDown();
    }
    // Ticks once and tells whether a frame was taken over (nothing else raises the revision here).
    bool TickCaptured()
    {
        // The revision is compared and not the capture time, because two captures at the same
        // clock value carry the same time.
        const uint64 Before = Session->Revision;
        Session->Tick();
        return Session->Revision != Before;
    }

    // Members are built in this order before SetUp and destroyed in reverse after TearDown, so the
    // preferences are restored while the temporary folder still stands.
    FTempSavedFolder Saved{"tw-world-debug-session-tick"};
    FSessionTick_PreferencesGuard Guard;
    FWorldDebugTestClock Clock;
    URZ_WorldDebugSession* Session = nullptr;
};

TEST_F(FWorldDebugSessionTickTest, TheQueryCarriesThePreferencesTheSelectionAndTheSelectedPlayer)
{
    FRZ_WorldDebugEntry Hovered = SessionTick_Entry(ELayer::Clients, TEXT("player:9"));
    // Its key looks like a player's but its layer is Foliage, so a check of the key alone would
    // wrongly take it for a player marker.
    FRZ_WorldDebugEntry NotAClient = SessionTick_Entry(ELayer::Foliage, TEXT("player:8"));
    Session->CurrentFrame.Entries = {Hovered, NotAClient};
    // The entries were assigned directly, so the index is rebuilt before the hovered key is looked
    // up.
    Session->RebuildEntryIndex();

    // Limit, Selected, HoveredKey and NetClient go in; bHasClient, ClientId and SentLimit are what
    // the query must carry.
    struct FCase
    {
        const char* Name;
        int32 Limit;
        const TCHAR* Selected;
        const TCHAR* HoveredKey;
        const TCHAR* NetClient;
        bool bHasClient;
        int32 ClientId;
        int32 SentLimit;
    };
    // The limit is clamped to 1024 to 65536. The player number is read from the digits after the
    // prefix, so player:12x7 gives 12 and abc gives 0, and a number too large for int32 stops at
    // its maximum. A hovered player marker goes before the selected one.
    const FCase Cases[] = {
        {"nothing selected", 16384, TEXT(""), TEXT(""), TEXT(""), false, 0, 16384},
        {"a low limit is raised", 100, TEXT(""), TEXT(""), TEXT(""), false, 0, 1024},
        {"a high limit is cut", 1000000, TEXT(""), TEXT(""), TEXT(""), false, 0, 65536},
        {"a selected player", 16384, TEXT("player:3"), TEXT(""), TEXT(""), true, 3, 16384},
        {"letters after the prefix give 0", 16384, TEXT("PLAYER:abc"), TEXT(""), TEXT(""), true, 0, 16384},
        {"a negative id", 16384, TEXT("player:-1"), TEXT(""), TEXT(""), true, -1, 16384},
        {"digits then anything", 16384, TEXT("player:12x7"), TEXT(""), TEXT(""), true, 12, 16384},
        {"an id beyond int32 stops at its bound", 16384, TEXT("player:99999999999"), TEXT(""), TEXT(""), true, std::numeric_limits<int32>::max(), 16384},
        {"a hovered player marker wins", 16384, TEXT("player:3"), TEXT("player:9"), TEXT(""), true, 9, 16384},
        {"a hovered observation of another layer does not", 16384, TEXT("player:3"), TEXT("player:8"), TEXT(""), true, 3, 16384},
        {"the selected actor's client", 16384, TEXT("net:5"), TEXT(""), TEXT("player:4"), true, 4, 16384},
        {"a key that names no player", 16384, TEXT("net:5"), TEXT(""), TEXT("camp:1"), false, 0, 16384},
    };
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    Preferences.Grid = TEXT("GridA");
    Preferences.VisibleLayers = FRZ_WorldDebugLayerSet({ELayer::PCG, ELayer::Paths});
    for (const FCase& Case : Cases)
    {
        Preferences.ObservationLimit = Case.Limit;
        Session->SelectedKey = Case.Selected;
        // Two keys, so that the query's primary key and its whole selection can be told apart.
        Session->SelectedKeys = {Case.Selected, TEXT("other")};
        Session->SelectedLocation = TEXT("location:a");
        Session->HoveredKey = Case.HoveredKey;
        Session->SelectedNetClient = Case.NetClient;
        const FRZ_WorldDebugQuery Query = Session->BuildQuery();
        EXPECT_EQ(Query.ObservationLimit, Case.SentLimit) << Case.Name;
        EXPECT_EQ(Query.bHasClient, Case.bHasClient) << Case.Name;
        EXPECT_EQ(Query.ClientId, Case.ClientId) << Case.Name;
        EXPECT_EQ(Query.SelectedKey, Case.Selected) << Case.Name;
        EXPECT_EQ(Query.SelectedKeys, Session->SelectedKeys) << Case.Name;
        EXPECT_EQ(Query.SelectedLocation, TEXT("location:a")) << Case.Name;
        EXPECT_EQ(Query.Grid, TEXT("GridA")) << Case.Name;
        // PCG is bit 1 and Paths bit 18. Bit 7, Clients, is not among the visible layers set above
        // and must be added by BuildQuery.
        EXPECT_EQ(Query.LayerMask, (1u << 1) | (1u << 18) | (1u << 7)) << Case.Name << ": the visible layers and always Clients";
    }
}

TEST_F(FWorldDebugSessionTickTest, AStartingSessionCentresOnThePawnAndAppliesTheSavedView)
{
    URZ_WorldDebugPreferences& Saved = GetWorldDebugPreferences();
    // Placed before a session starts, since the centre is taken from the pawn in Initialize.
    AddPawn(FVector(1200.0, -3400.0, 50.0), Controller);
    // The custom view: its layers come back, whatever was shown before.
    Saved.View = TEXT("custom");
    Saved.CustomLayers = {ERZ_WorldDebugLayer::Foliage, ERZ_WorldDebugLayer::Clients};
    // Caves is shown now but isn't part of the custom layers. It must be gone afterwards, which
    // shows that the layers are replaced and not merged.
    Saved.VisibleLayers = FRZ_WorldDebugLayerSet::FromSet(TSet<ERZ_WorldDebugLayer>{ERZ_WorldDebugLayer::Caves});
    // An older settings file's construction dot size.
    Saved.ConstructionDetailVersion = 0;
    Saved.ConstructionDotMetersPerPixel = 1.0;
    const uint64 Before = Saved.Revision;

    // A second session, because the fixture's own one was initialized before these preferences
    // were set.
    URZ_WorldDebugSession* Started = NewObject<URZ_WorldDebugSession>();
    Started->Initialize(Controller);
    // The view is flat: X and Y of the pawn are taken and its height of 50 is dropped.
    EXPECT_EQ(Started->ViewCenter, FVector2D(1200.0, -3400.0));
    EXPECT_EQ(Saved.View, TEXT("custom"));
    EXPECT_EQ(Saved.VisibleLayers.GetMask(), FRZ_WorldDebugLayerSet::FromSet(Saved.CustomLayers).GetMask());
    EXPECT_TRUE(Saved.VisibleLayers.Contains(ERZ_WorldDebugLayer::Foliage));
    EXPECT_FALSE(Saved.VisibleLayers.Contains(ERZ_WorldDebugLayer::Caves));
    EXPECT_EQ(Saved.ConstructionDetailVersion, 1);
    EXPECT_DOUBLE_EQ(Saved.ConstructionDotMetersPerPixel, 0.1);
    EXPECT_GT(Saved.Revision, Before) << "the map redraws with the restored view";

    // A preset named in another case is that preset again, its layers applied over what was shown.
    const FRZ_WorldDebugViewPreset& First = GetWorldDebugViewPresetRegistry().GetSorted()[0];
    // Upper case, so the saved name matches the preset's id only when case is ignored.
    Saved.View = First.Id.ToString().ToUpper();
    Saved.VisibleLayers = FRZ_WorldDebugLayerSet();
    URZ_WorldDebugSession* Again = NewObject<URZ_WorldDebugSession>();
    Again->Initialize(Controller);
    // The expected layers come from applying the preset to a separate view state that also starts
    // empty, so the test doesn't depend on which layers the preset holds.
    URZ_WorldDebugViewState* Expected = NewObject<URZ_WorldDebugViewState>();
    Expected->VisibleLayers = FRZ_WorldDebugLayerSet();
    First.Apply(*Expected);
    EXPECT_EQ(Saved.VisibleLayers.GetMask(), Expected->VisibleLayers.GetMask()) << *Saved.View;
    // Rules out that the two masks are equal merely because both are empty.
    EXPECT_GT(Saved.VisibleLayers.GetMask(), 0u);
}

TEST_F(FWorldDebugSessionTickTest, StatisticsAreAskedForUntilAFrameWithNewerStatisticsArrives)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    Preferences.bStats = false;
    struct FCase
    {
        const char* Name;
        bool bPreference;
        bool bRequested;
        double CapturedAt;
        bool bStats;
    };
    // Any one of three reasons asks for statistics: the preference, a refresh asked for, or a
    // statistics time of 0, which means that none have arrived yet.
    const FCase Cases[] = {
        {"no statistics yet", false, false, 0.0, true},
        {"a refresh asked for", false, true, 5.0, true},
        {"the preference", true, false, 5.0, true},
        {"statistics there and nothing asked", false, false, 5.0, false},
    };
    for (const FCase& Case : Cases)
    {
        Preferences.bStats = Case.bPreference;
        Session->bStatsRefreshRequested = Case.bRequested;
        Session->CurrentFrame.StatsCapturedAt = Case.CapturedAt;
        EXPECT_EQ(Session->BuildQuery().bStats, Case.bStats) << Case.Name;
    }

    // A new session asks at its first tick, and the frame with statistics ends the request.
    Preferences.bStats = false;
    URZ_WorldDebugSession* Fresh = NewObject<URZ_WorldDebugSession>();
    Fresh->Initialize(Controller);
    EXPECT_TRUE(Fresh->bStatsRefreshRequested);
    Fresh->Tick();
    EXPECT_TRUE(Fresh->CurrentFrame.Query.bStats);
    // The frame's statistics time is newer than the request's baseline, and that ends the request.
    ASSERT_GT(Fresh->CurrentFrame.StatsCapturedAt, 0.0);
    EXPECT_FALSE(Fresh->bStatsRefreshRequested);

    // A refresh whose baseline equals the next frame's statistics time stays asked for.
    Fresh->bStatsRefreshRequested = true;
    // The clock stands still, so the next frame's statistics time equals this baseline. Only a
    // later time counts as newer.
    Fresh->StatsRefreshBaseline = Clock.Now;
    // Makes the capture due at once without moving the clock, which would spoil the equal times.
    Fresh->NextCaptureTime = 0.0;
    Fresh->Tick();
    EXPECT_EQ(Fresh->CurrentFrame.StatsCapturedAt, Clock.Now);
    EXPECT_TRUE(Fresh->bStatsRefreshRequested);
    // Now the statistics time is one second past the baseline, so the same kind of tick ends the
    // request.
    Clock.Now += 1.0;
    Fresh->NextCaptureTime = 0.0;
    Fresh->Tick();
    EXPECT_FALSE(Fresh->bStatsRefreshRequested);
}

TEST_F(FWorldDebugSessionTickTest, ACycleRunsAtTheFirstTickThenOncePerClampedInterval)
{
    // Statistics in every query: the frame's statistics do not change the query.
    GetWorldDebugPreferences().bStats = true;
    struct FCase
    {
        double Interval;
        double Cycle;
    };
    // The interval is clamped to 0.25 to 5 s: 0.5 is used as it is, 0.1 becomes 0.25 and 60
    // becomes 5.
    for (const FCase Case : {FCase{0.5, 0.5}, FCase{0.1, 0.25}, FCase{60.0, 5.0}})
    {
        GetWorldDebugPreferences().CaptureInterval = Case.Interval;
        // A due time of 0 stands for a first tick, so each case starts its own cycle whatever the
        // one before left behind.
        Session->NextCaptureTime = 0.0;
        EXPECT_TRUE(TickCaptured()) << Case.Interval << ": the first tick captures";
        EXPECT_EQ(Session->NextCaptureTime, Clock.Now + Case.Cycle) << Case.Interval;
        Clock.Now += Case.Cycle * 0.5;
        EXPECT_FALSE(TickCaptured()) << Case.Interval << ": not within the interval";
        // The clock now equals the due time exactly, which already counts as passed.
        Clock.Now += Case.Cycle * 0.5;
        EXPECT_TRUE(TickCaptured()) << Case.Interval << ": again once it has passed";
        Clock.Now += 0.01;
    }
}

TEST_F(FWorldDebugSessionTickTest, AChangedQueryOrAFocusedKeyRestartsTheInterval)
{
    // Otherwise the first frame's statistics would change the next query, and the second tick
    // below would capture for that reason.
    GetWorldDebugPreferences().bStats = true;
    AddPawn(FVector(100.0, 0.0, 0.0), Controller);
    // Player number 0 gives the key player:0 that is hovered below.
    NamePlayer(Controller, 0, TEXT("Host"));
    ASSERT_TRUE(TickCaptured());
    // The clock doesn't move from here on, so later captures come from a changed query or a reset
    // due time and not from the interval.
    ASSERT_FALSE(TickCaptured());

    // Hovering a player's marker retargets the client part of the query.
    Session->HoveredKey = TEXT("player:0");
    ASSERT_NE(Session->GetHoveredEntry(), nullptr);
    EXPECT_TRUE(TickCaptured());
    EXPECT_TRUE(Session->LastQuery.bHasClient);
    EXPECT_EQ(Session->LastQuery.ClientId, 0);
    // The changed query is remembered once it has been captured, so the same hover doesn't capture
    // again on the next tick.
    EXPECT_FALSE(TickCaptured());

    // Only the letter case of a key differs: the same query.
    Session->HoveredKey.Reset();
    EXPECT_TRUE(TickCaptured());
    Session->SelectedKeys = {TEXT("a")};
    Session->SelectedKey = TEXT("a");
    EXPECT_TRUE(TickCaptured());
    Session->SelectedKeys = {TEXT("A")};
    Session->SelectedKey = TEXT("A");
    EXPECT_FALSE(TickCaptured());

    Session->SelectKey(TEXT("b"));
    // SelectKey itself makes the capture due; the assignments to the selection fields above rely
    // on the comparison of queries.
    EXPECT_EQ(Session->NextCaptureTime, 0.0);
    EXPECT_TRUE(TickCaptured());
    // Set without any notice to the session: the tick builds the query anew and finds the
    // difference itself.
    GetWorldDebugPreferences().Grid = TEXT("Other");
    EXPECT_TRUE(TickCaptured());
}

TEST_F(FWorldDebugSessionTickTest, NothingHappensWhileTheWindowIsClosedHiddenOrPausedOrWithoutAWorld)
{
    // Each case takes away one condition that a capture needs; the last one drops the world by
    // initializing again without a controller.
    const struct
    {
        const char* Name;
        TFunction<void(URZ_WorldDebugSession&)> Set;
    } Cases[] = {
        {"closed", [](URZ_WorldDebugSession& S) { S.bWindowOpen = false; }},
        {"hidden", [](URZ_WorldDebugSession& S) { S.bWindowVisible = false; }},
        {"paused", [](URZ_WorldDebugSession& S) { S.bCapturePaused = true; }},
        {"no world", [](URZ_WorldDebugSession& S) { S.Initialize(nullptr); }},
    };
    for (const auto& Case : Cases)
    {
        // A new session per case, so its revision, frame and due time are still at their starting
        // values and a stray capture would show.
        URZ_WorldDebugSession* Idle = NewObject<URZ_WorldDebugSession>();
        Idle->Initialize(Controller);
        Case.Set(*Idle);
        Idle->Tick();
        EXPECT_EQ(Idle->Revision, 0u) << Case.Name;
        EXPECT_EQ(Idle->CurrentFrame.CapturedAt, 0.0) << Case.Name;
        // The due time isn't moved on while idle, so a session that becomes active again captures
        // at its next tick.
        EXPECT_EQ(Idle->NextCaptureTime, 0.0) << Case.Name;
    }
}

TEST_F(FWorldDebugSessionTickTest, TheAreaFollowsTheViewAndIsCutAtTwentyKilometres)
{
    // The expected extents depend on these starting values, so a change of the defaults stops the
    // test here.
    ASSERT_EQ(Session->ViewSize, FVector2D(800.0, 500.0));
    ASSERT_EQ(Session->ViewScale, 200.0);
    Session->ViewCenter = FVector2D(1000.0, -2000.0);
    Session->Tick();
    EXPECT_EQ(Session->CurrentFrame.CoverageCenter, FVector2D(1000.0, -2000.0));
    // Half of 800 px at 200 units per pixel is 80,000 units, and the area reaches 1.3 times that:
    // 104,000. For the height it is 250 x 200 x 1.3 = 65,000.
    EXPECT_DOUBLE_EQ(Session->CurrentFrame.CoverageExtent.X, 104000.0);
    EXPECT_DOUBLE_EQ(Session->CurrentFrame.CoverageExtent.Y, 65000.0);
    EXPECT_EQ(SessionTick_CountFacts(Session->CurrentFrame, TEXT("Coverage")), 0);

    // A hundred times the scale takes both half extents past the limit of 2,000,000 units, which
    // is 20 km at 1 cm per unit. Both sides are cut, so the area becomes square.
    Session->ViewScale = 20000.0;
    Session->NextCaptureTime = 0.0;
    Session->Tick();
    EXPECT_EQ(Session->CurrentFrame.CoverageExtent, FVector2D(2000000.0, 2000000.0)) << "10,400,000 and 6,500,000 cut";
    EXPECT_TRUE(SessionTick_HasFact(Session->CurrentFrame, TEXT("Coverage"), TEXT("Limited to 20 km half-extent")));
    const FRZ_WorldDebugFact& Fact = *Session->CurrentFrame.Availability.FindByPredicate([](const FRZ_WorldDebugFact& F) { return F.Label == TEXT("Coverage"); });
    // The note carries no id and the normal severity. It is meant for the inspector and is not
    // kept in the summary.
    EXPECT_TRUE(Fact.Id.IsNone());
    EXPECT_EQ(Fact.Severity, ERZ_WorldDebugSeverity::Normal);
    EXPECT_TRUE(Fact.bShowInInspector);
    EXPECT_FALSE(Fact.bRetainInSummary);
}

TEST_F(FWorldDebugSessionTickTest, AGameWorldWithoutATransportSaysSoAndAnEditorWorldDoesNot)
{
    // No controller: nothing can give this session a transport.
    URZ_WorldDebugSession* Bare = NewObject<URZ_WorldDebugSession>();
    // The world is passed directly, so the session can capture although it has no controller.
    Bare->Initialize(nullptr, World);
    Bare->Tick();
    EXPECT_TRUE(SessionTick_HasFact(Bare->CurrentFrame, TEXT("Transport"), TEXT("No local controller; travel and reports unavailable")));
    EXPECT_EQ(SessionTick_CountFacts(Bare->CurrentFrame, TEXT("Transport")), 1);

    UWorld* Editor = UWorld::CreateWorld(EWorldType::Editor, false, FName(TEXT("SessionEditorWorld")));
    ASSERT_NE(Editor, nullptr);
    // Has to come before the session captures, as an uninitialized world is not ready to be
    // walked. It is destroyed again at the end of the test.
    Editor->InitWorld();
    URZ_WorldDebugSession* InEditor = NewObject<URZ_WorldDebugSession>();
    InEditor->Initialize(nullptr, Editor);
    EXPECT_TRUE(InEditor->IsEditorWorld());
    InEditor->Tick();
    // Shows that a frame was taken, so the missing note below is a real result and not an empty
    // starting frame.
    EXPECT_GT(InEditor->Revision, 0u);
    EXPECT_EQ(SessionTick_CountFacts(InEditor->CurrentFrame, TEXT("Transport")), 0);
    Editor->DestroyWorld(false);
}

TEST_F(FWorldDebugSessionTickTest, PlayersGoLastInTheirOrderAndTheIndexKeepsTheFirstOfEqualKeys)
{
    FRZ_WorldDebugCaptureHook Hook;
    // Players are mixed in between the others on purpose, and the two twins differ in case and in
    // layer. A sort that isn't stable, or an index that keeps the later twin, would show.
    Hook.Capture = [](UWorld*, const FBox2D&, FRZ_WorldDebugFrame& Frame) {
        Frame.AddEntry(SessionTick_Entry(ELayer::Clients, TEXT("player:41"), 10.0));
        Frame.AddEntry(SessionTick_Entry(ELayer::Foliage, TEXT("tree:1"), 20.0));
        Frame.AddEntry(SessionTick_Entry(ELayer::Clients, TEXT("player:42"), 30.0));
        Frame.AddEntry(SessionTick_Entry(ELayer::Foliage, TEXT("TWIN"), 40.0));
        Frame.AddEntry(SessionTick_Entry(ELayer::Spawnpoints, TEXT("twin"), 50.0));
        Frame.AddEntry(SessionTick_Entry(ELayer::Clients, TEXT("player:43"), 60.0));
    };
    // Held to the end of the test, because the direct capture below needs the same hook as the
    // tick.
    const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> Registration(GetWorldDebugCaptureHookRegistry(), TEXT("test.SessionOrder"),
                                                                             MoveTemp(Hook), 900);
    Session->Tick();
    // What the capture itself gives for the same query and area, partitioned stably.
    FRZ_WorldDebugFrame Captured = FRZ_WorldDebugCapture::Capture(World, Session->GetCaptureBounds(), Session->LastQuery);
    // Two passes over the captured entries give the stable order: first the others as they came,
    // then the players as they came. Among the hook's players that is 41, 42, 43.
    TArray<FString> Expected;
    for (const FRZ_WorldDebugEntry& Entry : Captured.Entries)
    {
        if (Entry.Layer != ELayer::Clients) Expected.Add(Entry.Key);
    }
    for (const FRZ_WorldDebugEntry& Entry : Captured.Entries)
    {
        if (Entry.Layer == ELayer::Clients) Expected.Add(Entry.Key);
    }
    TArray<FString> Shown;
    for (const FRZ_WorldDebugEntry& Entry : Session->CurrentFrame.Entries) Shown.Add(Entry.Key);
    ASSERT_EQ(Shown, Expected);
    // Starts at the number of entries, so the loop further down would check nothing if no player
    // were shown.
    int32 FirstClient = Shown.Num();
    for (int32 Index = 0; Index < Shown.Num(); ++Index)
    {
        if (Session->CurrentFrame.Entries[Index].Layer == ELayer::Clients)
        {
            FirstClient = Index;
            break;
        }
    }
    // From the first player to the end there may be nothing but players.
    for (int32 Index = FirstClient; Index < Shown.Num(); ++Index)
    {
        EXPECT_EQ(Session->CurrentFrame.Entries[Index].Layer, ELayer::Clients) << "index " << Index;
    }
    ASSERT_TRUE(Session->HasEntryIndex());
    const FRZ_WorldDebugEntry* Twin = Session->FindEntry(TEXT("Twin"));
    ASSERT_NE(Twin, nullptr);
    const int32 TwinIndex = Shown.IndexOfByPredicate([](const FString& Key) { return Key.Equals(TEXT("twin"), ESearchCase::IgnoreCase); });
    // Compares the address, since both twins would satisfy a comparison of keys. The position is
    // looked up in the shown order because the reordering may have moved them.
    EXPECT_EQ(Twin, &Session->CurrentFrame.Entries[TwinIndex]) << "the first of the two";
    Session->SelectedKey = TEXT("TWIN");
    EXPECT_EQ(Session->GetSelectedEntry(), Twin);
}

TEST_F(FWorldDebugSessionTickTest, TheSelectionIsHeldByKeyAcrossFrames)
{
    FRZ_WorldDebugEntry Shown = SessionTick_Entry(ELayer::Foliage, TEXT("tree:7"));
    bool bPresent = true;
    FRZ_WorldDebugCaptureHook Hook;
    // bPresent is captured by reference so that the test can switch the observation on and off
    // between ticks; the entry itself is a copy kept in the hook.
    Hook.Capture = [&bPresent, Shown](UWorld*, const FBox2D&, FRZ_WorldDebugFrame& Frame) {
        if (bPresent) Frame.AddEntry(FRZ_WorldDebugEntry(Shown));
    };
    const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> Registration(GetWorldDebugCaptureHookRegistry(), TEXT("test.SessionHeld"),
                                                                             MoveTemp(Hook), 900);
    Session->Tick();
    Session->SelectKey(TEXT("TREE:7"));
    Session->HoveredKey = TEXT("tree:7");
    // No reset of the due time is needed here, because SelectKey has just made the capture due.
    Session->Tick();
    ASSERT_NE(Session->GetSelectedEntry(), nullptr);
    EXPECT_EQ(Session->GetSelectedEntry()->Key, TEXT("tree:7"));

    bPresent = false;
    Session->NextCaptureTime = 0.0;
    Session->Tick();
    // The entry is looked up again on each call, so when the observation is missing the selection
    // gives null and not a pointer into the old frame.
    EXPECT_EQ(Session->GetSelectedEntry(), nullptr) << "not in the frame";
    // The key is kept, in the spelling it was selected with, so the selection comes back when the
    // observation does.
    EXPECT_EQ(Session->SelectedKey, TEXT("TREE:7"));
    EXPECT_EQ(Session->SelectedKeys, TArray<FString>({TEXT("TREE:7")}));
    EXPECT_EQ(Session->HoveredKey, TEXT("tree:7")) << "a frame taken over leaves the hover";

    bPresent = true;
    Session->NextCaptureTime = 0.0;
    Session->Tick();
    EXPECT_NE(Session->GetSelectedEntry(), nullptr) << "found again";
}

TEST_F(FWorldDebugSessionTickTest, TheReceiptIsTakenOnceAndItsFreshnessFollowsItsAge)
{
    // Builds a report with three observations. Only the first has both a receipt key and the
    // observed flag; the second lacks the flag and the third the key, so a single key is taken.
    auto Report = [](double CapturedAt) {
        auto Frame = std::make_shared<FRZ_WorldDebugFrame>();
        Frame->CapturedAt = CapturedAt;
        FRZ_WorldDebugEntry& Seen = Frame->Entries.Add_GetRef(SessionTick_Entry(ELayer::Replication, TEXT("a")));
        Seen.ReceiptKey = TEXT("NET:1");
        Seen.Replication.bNetClientObserved = true;
        FRZ_WorldDebugEntry& Unseen = Frame->Entries.Add_GetRef(SessionTick_Entry(ELayer::Replication, TEXT("b")));
        Unseen.ReceiptKey = TEXT("net:2");
        FRZ_WorldDebugEntry& Unkeyed = Frame->Entries.Add_GetRef(SessionTick_Entry(ELayer::Replication, TEXT("c")));
        Unkeyed.Replication.bNetClientObserved = true;
        return std::shared_ptr<const FRZ_WorldDebugFrame>(Frame);
    };
    GetWorldDebugPreferences().CaptureInterval = 0.5;
    // Already two seconds old when it is taken, so the age must come from the capture time and not
    // from the arrival.
    const std::shared_ptr<const FRZ_WorldDebugFrame> First = Report(Clock.Now - 2.0);

    Session->UpdateReceipt(First, TEXT("player:3"), Clock.Now);
    EXPECT_EQ(Session->Receipt, First);
    EXPECT_EQ(Session->ReceiptPlayerKey, TEXT("player:3"));
    EXPECT_EQ(Session->ClientObservedKeys.Num(), 1);
    // Stored from "NET:1" and found as "net:1": the set of FString keys ignores case.
    EXPECT_TRUE(Session->ClientObservedKeys.Contains(TEXT("net:1")));
    ASSERT_TRUE(Session->ReceiptAge.has_value());
    EXPECT_DOUBLE_EQ(*Session->ReceiptAge, 2.0);
    EXPECT_TRUE(Session->bReceiptFresh);
    // Taking the receipt raises the revision once and its turning fresh raises it again.
    EXPECT_EQ(Session->Revision, 2u) << "a new receipt and its freshness";

    // The same report under the same player (letter case aside) is not taken again.
    Session->UpdateReceipt(First, TEXT("PLAYER:3"), Clock.Now + 1.0);
    EXPECT_EQ(Session->Revision, 2u);
    EXPECT_DOUBLE_EQ(*Session->ReceiptAge, 3.0);
    EXPECT_EQ(Session->ReceiptPlayerKey, TEXT("player:3"));

    // Older than max(3 x 0.5, 5) = 5 s: stale, once.
    Session->UpdateReceipt(First, TEXT("player:3"), Clock.Now + 3.01);
    EXPECT_FALSE(Session->bReceiptFresh);
    EXPECT_FALSE(Session->HasFreshRemoteReport());
    EXPECT_EQ(Session->Revision, 3u);
    // Older still, but stale already: the revision counts the change of freshness and not the
    // passing of time.
    Session->UpdateReceipt(First, TEXT("player:3"), Clock.Now + 4.0);
    EXPECT_EQ(Session->Revision, 3u);

    // The limit takes the interval as set: 3 x 60 = 180 s.
    GetWorldDebugPreferences().CaptureInterval = 60.0;
    // 178 + 2 = 180 s is exactly the limit and still fresh. The interval isn't clamped to 5 s here
    // as it is for the capture cycle, or the limit would be 15 s.
    Session->UpdateReceipt(First, TEXT("player:3"), Clock.Now + 178.0);
    EXPECT_TRUE(Session->bReceiptFresh);
    Session->UpdateReceipt(First, TEXT("player:3"), Clock.Now + 182.5);
    EXPECT_FALSE(Session->bReceiptFresh);
    // Taken while the receipt is stale, so the steps below include the changes of freshness.
    const uint64 Before = Session->Revision;

    // Another player: taken (with the same frame), and without a report everything goes.
    Session->UpdateReceipt(First, TEXT("player:4"), Clock.Now);
    EXPECT_EQ(Session->ReceiptPlayerKey, TEXT("player:4"));
    EXPECT_EQ(Session->Revision, Before + 2);
    // Losing the receipt and its freshness are again two changes, which makes Before + 4. The age
    // is unset and not zero, since zero would mean a report of this moment.
    Session->UpdateReceipt(nullptr, FString(), Clock.Now);
    EXPECT_EQ(Session->Receipt, nullptr);
    EXPECT_TRUE(Session->ClientObservedKeys.IsEmpty());
    EXPECT_FALSE(Session->ReceiptAge.has_value());
    EXPECT_FALSE(Session->bReceiptFresh);
    EXPECT_EQ(Session->Revision, Before + 4);
}

TEST_F(FWorldDebugSessionTickTest, TheLegendHighlightCountsOnlyChangesAndConsumesItsArgument)
{
    std::optional<TSet<FString>> Highlight = TSet<FString>({TEXT("A"), TEXT("b")});
    Session->SetLegendHighlight(MoveTemp(Highlight));
    // A moved-from std::optional normally still holds a value, so the session has to reset the
    // argument explicitly.
    EXPECT_FALSE(Highlight.has_value()) << "the argument is left empty";
    EXPECT_EQ(Session->LegendRevision, 1u);
    ASSERT_TRUE(Session->LegendHighlight.has_value());
    EXPECT_TRUE(Session->LegendHighlight->Contains(TEXT("a")));

    // The cases run on one session in this order, and each starts from the highlight that the one
    // before left. The revision given is the running total after the step.
    const struct
    {
        const char* Name;
        std::optional<TSet<FString>> Next;
        uint64 Revision;
    } Cases[] = {
        {"the same keys in another case", TSet<FString>({TEXT("B"), TEXT("a")}), 1},
        {"a key fewer", TSet<FString>({TEXT("a")}), 2},
        {"another key", TSet<FString>({TEXT("c")}), 3},
        {"an empty set", TSet<FString>(), 4},
        {"unset", std::nullopt, 5},
        {"unset again", std::nullopt, 5},
        {"an empty set after unset", TSet<FString>(), 6},
    };
    for (const auto& Case : Cases)
    {
        // A copy, because the call empties its argument and the case is still needed for the
        // comparison below.
        std::optional<TSet<FString>> Next = Case.Next;
        Session->SetLegendHighlight(MoveTemp(Next));
        EXPECT_EQ(Session->LegendRevision, Case.Revision) << Case.Name;
        EXPECT_EQ(Session->LegendHighlight.has_value(), Case.Next.has_value()) << Case.Name;
        EXPECT_FALSE(Next.has_value()) << Case.Name;
    }
}

TEST_F(FWorldDebugSessionTickTest, TheMapBackgroundFollowsTheMapManager)
{
    AGameStateBase* GameState = World->GetGameState();
    ASSERT_NE(GameState, nullptr);
    // The game state has no map manager yet, and the session already starts without a background,
    // so nothing changes and the revision stays at 0.
    Session->UpdateMapBackground();
    EXPECT_EQ(Session->MapStatus, TEXT("Unavailable"));
    EXPECT_EQ(Session->BackgroundMapMaterial, nullptr);
    EXPECT_FALSE(Session->MapBounds.bIsValid);
    EXPECT_EQ(Session->Revision, 0u);

    // The manager is created inside the game state and registered as its component, where the
    // session looks for it.
    URZWorldDebugSessionTestMapManager* Manager = NewObject<URZWorldDebugSessionTestMapManager>(GameState);
    Manager->RegisterComponent();
    UMaterial* Parent = NewObject<UMaterial>();
    Manager->MapMaterialInstance = UMaterialInstanceDynamic::Create(Parent, Manager);
    Manager->MapWorldSize = 40000.0f;
    // Three parameters of the source: the reveal value, which the session may override, and a
    // scalar and a vector, which it must copy as they are.
    Manager->MapMaterialInstance->SetScalarParameterValue(TEXT("RevealMapValue"), 0.25f);
    Manager->MapMaterialInstance->SetScalarParameterValue(TEXT("Fog"), 0.5f);
    Manager->MapMaterialInstance->SetVectorParameterValue(TEXT("Tint"), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    // The material is already there, but the map isn't finished, so no background may be shown
    // yet.
    Session->UpdateMapBackground();
    EXPECT_EQ(Session->MapStatus, TEXT("Generating"));
    EXPECT_EQ(Session->BackgroundMapMaterial, nullptr);
    EXPECT_EQ(Session->Revision, 0u);

    Manager->Finish();
    GetWorldDebugPreferences().bMapBackgroundReveal = true;
    Session->UpdateMapBackground();
    EXPECT_EQ(Session->MapStatus, TEXT("Ready"));
    UMaterialInstanceDynamic* Background = Session->BackgroundMapMaterial;
    ASSERT_NE(Background, nullptr);
    EXPECT_NE(Background, Manager->MapMaterialInstance.Get()) << "the session's own copy";
    EXPECT_EQ(Background->Parent, Parent);
    // Owned by the session, so the reveal value can be changed on it without touching the map's
    // own material.
    EXPECT_EQ(Background->GetOuter(), Session);
    EXPECT_EQ(Session->Revision, 1u);
    EXPECT_TRUE(Session->MapBounds.bIsValid);
    // A size of 40,000 centred on the origin reaches 20,000 to each side.
    EXPECT_EQ(Session->MapBounds.Min, FVector2D(-20000.0, -20000.0));
    EXPECT_EQ(Session->MapBounds.Max, FVector2D(20000.0, 20000.0));
    EXPECT_EQ(Background->K2_GetScalarParameterValue(TEXT("Fog")), 0.5f);
    EXPECT_EQ(Background->K2_GetVectorParameterValue(TEXT("Tint")), FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
    // With the reveal preference on, the copy gets 1 in place of the source's 0.25.
    EXPECT_EQ(Background->K2_GetScalarParameterValue(TEXT("RevealMapValue")), 1.0f) << "revealed";
    EXPECT_EQ(Session->NextMapRefresh, Clock.Now + 0.5);

    // Within the interval and with unchanged preferences nothing is copied.
    Manager->MapMaterialInstance->SetScalarParameterValue(TEXT("Fog"), 0.75f);
    Session->UpdateMapBackground();
    EXPECT_EQ(Background->K2_GetScalarParameterValue(TEXT("Fog")), 0.5f);
    // A change of the preferences copies at once: without the reveal the map's own value.
    GetWorldDebugPreferences().bMapBackgroundReveal = false;
    // Announces the change to the session. The clock still stands, so the copy that follows can't
    // come from the refresh interval.
    GetWorldDebugPreferences().NotifyChanged(false);
    Session->UpdateMapBackground();
    // The refresh takes over all values and not just the reveal, so the fog that was held back
    // before arrives too.
    EXPECT_EQ(Background->K2_GetScalarParameterValue(TEXT("Fog")), 0.75f);
    EXPECT_EQ(Background->K2_GetScalarParameterValue(TEXT("RevealMapValue")), 0.25f);
    EXPECT_EQ(Session->BackgroundMapMaterial, Background) << "the same source keeps its copy";
    // Copying values into the same material doesn't raise the revision; it rises when a background
    // appears or goes.
    EXPECT_EQ(Session->Revision, 1u);

    // The interval passed: copied again.
    Manager->MapMaterialInstance->SetScalarParameterValue(TEXT("Fog"), 0.9f);
    // The clock now equals the refresh time exactly, and that already counts as due.
    Clock.Now += 0.5;
    Session->UpdateMapBackground();
    EXPECT_EQ(Background->K2_GetScalarParameterValue(TEXT("Fog")), 0.9f);

    // The map manager's material went: no background, one more revision.
    Manager->MapMaterialInstance = nullptr;
    // The clock hasn't moved since the last refresh, so a vanished material must be noticed at
    // once and not at the next interval.
    Session->UpdateMapBackground();
    EXPECT_EQ(Session->MapStatus, TEXT("Unavailable"));
    EXPECT_EQ(Session->BackgroundMapMaterial, nullptr);
    EXPECT_FALSE(Session->MapBounds.bIsValid);
    EXPECT_EQ(Session->Revision, 2u);
}

TEST(WorldDebugFrameAssignment, ACopySharesTheContextAndAMoveTakesEverythingAndSwapsTheSinks)
{
    FRZ_WorldDebugFrame Source;
    // Held by a shared pointer: a copy of the frame points to the same context, while a move hands
    // the pointer over.
    Source.CaptureContext = std::make_shared<FRZ_WorldDebugCaptureContext>(nullptr);
    Source.Entries.Add(SessionTick_Entry(ELayer::Foliage, TEXT("tree")));
    Source.Availability.Emplace(TEXT("Note"), TEXT("one"));
    Source.Stats.AddDefaulted();
    Source.LayerOmissions.Add(ELayer::Foliage, 3);
    Source.Observer = TEXT("host");
    Source.CapturedAt = 12.0;
    Source.StatsCapturedAt = 11.0;
    Source.Omitted = 3;
    Source.Query.SelectedKey = TEXT("tree");
    Source.Query.bStats = true;
    int32 SourceSinkCalls = 0;
    // Counts its calls, which tells below whose sink a frame holds.
    Source.EntrySink = [&SourceSinkCalls](FRZ_WorldDebugEntry&&) { ++SourceSinkCalls; };

    FRZ_WorldDebugFrame Copy;
    Copy = Source;
    EXPECT_EQ(Copy.CaptureContext, Source.CaptureContext) << "shared";
    // Different storage, so changing the entries of one frame leaves the other alone.
    EXPECT_NE(Copy.Entries.GetData(), Source.Entries.GetData()) << "deep";
    EXPECT_EQ(Copy.Entries[0].Key, TEXT("tree"));
    EXPECT_EQ(Copy.LayerOmissions[ELayer::Foliage], 3);
    EXPECT_EQ(Copy.Query.SelectedKey, TEXT("tree"));
    ASSERT_TRUE(static_cast<bool>(Copy.EntrySink));
    Copy.EntrySink(FRZ_WorldDebugEntry());
    EXPECT_EQ(SourceSinkCalls, 1) << "the sink is copied";

    FRZ_WorldDebugFrame Target;
    int32 TargetSinkCalls = 0;
    Target.EntrySink = [&TargetSinkCalls](FRZ_WorldDebugEntry&&) { ++TargetSinkCalls; };
    // Something for the move to replace; the target must end with the source's entries and not
    // with both.
    Target.Entries.Add(SessionTick_Entry(ELayer::Clients, TEXT("old")));
    // Noted before the move, because the source no longer holds them afterwards.
    const FRZ_WorldDebugEntry* Storage = Source.Entries.GetData();
    const FRZ_WorldDebugCaptureContext* Context = Source.CaptureContext.get();
    Target = MoveTemp(Source);
    EXPECT_EQ(Target.Entries.GetData(), Storage) << "taken over, not copied";
    EXPECT_EQ(Target.CaptureContext.get(), Context);
    EXPECT_EQ(Target.Observer, TEXT("host"));
    EXPECT_EQ(Target.CapturedAt, 12.0);
    EXPECT_EQ(Target.Omitted, 3);
    EXPECT_TRUE(Target.Query.bStats);
    Target.EntrySink(FRZ_WorldDebugEntry());
    // One call came through the copy and this one through the target, so the target now holds the
    // source's sink.
    EXPECT_EQ(SourceSinkCalls, 2);
    // The sink is the exception to the emptied source: it holds the target's former one, which the
    // next call proves.
    ASSERT_TRUE(static_cast<bool>(Source.EntrySink)) << "the sinks are swapped";
    Source.EntrySink(FRZ_WorldDebugEntry());
    EXPECT_EQ(TargetSinkCalls, 1);

    // The source is left an empty frame.
    EXPECT_EQ(Source.CaptureContext, nullptr);
    EXPECT_TRUE(Source.Entries.IsEmpty());
    EXPECT_TRUE(Source.Availability.IsEmpty());
    EXPECT_TRUE(Source.Stats.IsEmpty());
    EXPECT_TRUE(Source.LayerOmissions.IsEmpty());
    EXPECT_TRUE(Source.Observer.IsEmpty());
    EXPECT_EQ(Source.CapturedAt, 0.0);
    EXPECT_EQ(Source.StatsCapturedAt, 0.0);
    EXPECT_EQ(Source.Omitted, 0);
    EXPECT_FALSE(Source.Query.bStats);
    EXPECT_TRUE(Source.Query.SelectedKey.IsEmpty());
    // The query goes back to its defaults, and the default limit is 16384 and not 0.
    EXPECT_EQ(Source.Query.ObservationLimit, 16384);
}

TEST_F(FWorldDebugSessionTickTest, TheDebuggerSubsystemIsMadeWhileTheDebuggerIsEnabled)
{
    // Asked on the class default object and without an outer, so the answer depends on the
    // debugger being enabled and not on a particular player.
    const URZ_WorldDebugSubsystem* Defaults = GetDefault<URZ_WorldDebugSubsystem>();
    EXPECT_TRUE(Defaults->ShouldCreateSubsystem(nullptr));
    // The same rule seen from the other end: the local player of the test world has been given the
    // subsystem.
    EXPECT_NE(LocalPlayer->GetSubsystem<URZ_WorldDebugSubsystem>(), nullptr);
}
