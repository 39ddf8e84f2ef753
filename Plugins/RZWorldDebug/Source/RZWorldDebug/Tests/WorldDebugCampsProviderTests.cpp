// The campsites hook over a world of the real campsite service: anchors claimed, loading and idle,
// their sockets, the capture-bounds edge, the selected anchor's and socket's facts, the "Campsites"
// table, and the editor and client worlds where runtime claims cannot be read.

#include "Capture/RZ_WorldDebugCapture.h"
#include "CampsiteTestFixture.h"
#include "NativeGameplayTags.h"
#include "WorldDebugTestSupport.h"

using namespace WorldDebugTest;

namespace
{
// Native tags local to this file. StartCampWorld adds campsite data for Fire and Tent but none for
// Idle, which is what keeps an anchor with only that tag unclaimed.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_WDCamp_Fire, "WDCamp.Fire");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_WDCamp_Tent, "WDCamp.Tent");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_WDCamp_Idle, "WDCamp.Idle");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_WDCamp_Seat, "WDCamp.Seat");

// The tests compare this text exactly with the entry's note, the table row's note and the reason
// of the capture issue, so a change of the provider's wording must be made here too.
const TCHAR* const CampNote = TEXT("Campsite anchors counted; runtime claim state is unavailable in this world.");
// A square of 2000 units a side around the origin. Its edges count as inside: the idle anchor of
// StartCampWorld stands exactly on a corner and must still be captured.
const FBox2D CampBounds(FVector2D(-1000.0, -1000.0), FVector2D(1000.0, 1000.0));

// One "Label|Value" text per fact, in capture order. A fact without a label starts with the bar,
// and one with an empty value ends with it.
TArray<FString> FactTexts(const FRZ_WorldDebugEntry& Entry)
{
    TArray<FString> Texts;
    for (const FRZ_WorldDebugFact& Fact : Entry.Facts) Texts.Add(Fact.Label + TEXT("|") + Fact.Value);
    return Texts;
}


// Returns a pointer into the frame's own tables, or null when no table has the id, so the frame
// must outlive the result.
const FRZ_WorldDebugStatGroup* FindCampTable(const FRZ_WorldDebugFrame& Frame, const FString& Id)
{
    for (const FRZ_WorldDebugStatGroup& Table : Frame.Stats)
    {
        if (Table.Id == Id) return &Table;
    }
    return nullptr;
}

// Adds a capture call and a ready-made camp world to the campsite service's fixture. No world is
// started on its own: each test calls StartCampWorld, StartWorld or makes its own world, because
// the net mode and world type decide whether claims can be read.
class FWorldDebugCampsTest : public FCampsiteTest
{
protected:
    // Captures whatever World points to at the time of the call, which lets the editor test put
    // its own world there. By default nothing is selected, no statistics are gathered and all
    // layers are asked for.
    FRZ_WorldDebugFrame Capture(const FString& Selected = FString(), bool bStats = false, uint32 Mask = RZWorldDebug::AllLayersMask)
    {
        FRZ_WorldDebugQuery Query;
        Query.SelectedKey = Selected;
        Query.bStats = bStats;
        Query.LayerMask = Mask;
        return FRZ_WorldDebugCapture::Capture(World, CampBounds, Query);
    }

    // A claimed anchor (Fire, loads at once), a loading one (Tent, its occupant waits for an asset)
    // and an idle one (no data of its tag); two sockets on the claimed one.
    void StartCampWorld(ENetMode NetMode = NM_Standalone)
    {
        URZCampsiteTestOccupant* Loader = MakeOccupant(TEXT("Loader"));
        // The object gets a package and a name of its own so that a soft path can refer to it; the
        // tent's occupant waits for that path, which holds its claim in the pending state.
        UObject* Needed = NewObject<URZ_CampsiteStreamingSettings>(CreatePackage(TEXT("/Game/WDCampTest/Needed")), FName(TEXT("Needed")));
        Keep(Needed);
        Loader->NeededAsset = FSoftObjectPath(Needed);
        Fire = AddData(TEXT("Fire"), TAG_WDCamp_Fire);
        Tent = AddData(TEXT("Tent"), TAG_WDCamp_Tent, 1.0f, Loader);
        Settings->ClaimRadius = 1500.0f;
        Settings->ReleaseRadius = 2500.0f;
        StartWorld(NetMode);
        // The player stands at the origin. The anchors are 100, about 361 and about 1414 units
        // away, all within the claim radius of 1500, so the idle one stays unclaimed for want of
        // data and not because of its distance.
        Players = {FVector::ZeroVector};
        Claimed = AddAnchor(FVector(100.0, 0.0, 0.0), {TAG_WDCamp_Fire}, Settings);
        Loading = AddAnchor(FVector(-200.0, 300.0, 0.0), {TAG_WDCamp_Tent}, Settings);
        Idle = AddAnchor(FVector(1000.0, -1000.0, 0.0), {TAG_WDCamp_Idle}, Settings);
        // ASSERT needs a function returning void, and a failure returns from this helper only, not
        // from the test that called it.
        ASSERT_TRUE(Claimed && Loading && Idle);
        // The offsets are relative to the anchor at (100, 0, 0), so the seats stand at (110, 0, 0)
        // and (100, 20, 0). SeatA is added first, and the order check depends on that.
        SeatA = AddCampsiteSocket(Claimed, TAG_WDCamp_Seat, FVector(10.0, 0.0, 0.0));
        SeatB = AddCampsiteSocket(Claimed, TAG_WDCamp_Seat, FVector(0.0, 20.0, 0.0));
    }

    FWorldDebugTestClock Clock;
    URZ_CampsiteData* Fire = nullptr;
    URZ_CampsiteData* Tent = nullptr;
    ARZ_CampsiteAnchorActor* Claimed = nullptr;
    ARZ_CampsiteAnchorActor* Loading = nullptr;
    ARZ_CampsiteAnchorActor* Idle = nullptr;
    URZ_TaggedSceneComponent* SeatA = nullptr;
    URZ_TaggedSceneComponent* SeatB = nullptr;
};
}

TEST_F(FWorldDebugCampsTest, AnchorsCarryTheirClaimStateAndRangesAndTheirSocketsFollowThem)
{
    StartCampWorld();
    ASSERT_NE(Campsites, nullptr);
    ASSERT_EQ(Claimed->ActiveCampsiteData, Fire);
    // The table of cases below rests on these two states: Fire already claimed, and Tent still
    // waiting for its asset.
    ASSERT_TRUE(Campsites->IsPending(Loading));

    const FRZ_WorldDebugFrame Frame = Capture();
    struct FCase
    {
        const ARZ_CampsiteAnchorActor* Anchor;
        ERZ_WorldDebugState State;
        bool bActive;
    };
    const FCase Cases[] = {
        {Claimed, ERZ_WorldDebugState::Present, true},
        {Loading, ERZ_WorldDebugState::Pending, false},
        {Idle, ERZ_WorldDebugState::Absent, false},
    };
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Case.Anchor->GetPathName());
        ASSERT_NE(Entry, nullptr) << *Case.Anchor->GetName();
        EXPECT_EQ(Entry->Layer, ERZ_WorldDebugLayer::Campsites);
        EXPECT_EQ(Entry->Label, Case.Anchor->GetName());
        EXPECT_EQ(Entry->ContextName, Case.Anchor->GetName());
        EXPECT_EQ(Entry->State, Case.State) << *Case.Anchor->GetName();
        EXPECT_EQ(Entry->bActive, Case.bActive) << *Case.Anchor->GetName();
        ASSERT_TRUE(Entry->StatsActive.has_value());
        EXPECT_EQ(*Entry->StatsActive, Case.bActive);
        EXPECT_TRUE(Entry->bCampDetail);
        // Both ranges are copied from the streaming settings, so they are the same for claimed,
        // loading and idle anchors.
        EXPECT_DOUBLE_EQ(Entry->Radius, 1500.0);
        EXPECT_DOUBLE_EQ(Entry->OuterRadius, 2500.0);
        EXPECT_TRUE(Entry->UnavailableNote.IsEmpty());
        EXPECT_TRUE(Entry->Facts.IsEmpty()) << "only the selected observation carries facts";
        EXPECT_EQ(Entry->Position, Case.Anchor->GetActorLocation());
    }

    // The sockets come right after their anchor, in component order.
    int32 AnchorAt = INDEX_NONE;
    // FindEntry returns an entry and not its position, so the index is searched here; the sockets
    // are then checked by their place relative to the anchor.
    for (int32 Index = 0; Index < Frame.Entries.Num(); ++Index)
    {
        if (Frame.Entries[Index].Key == Claimed->GetPathName()) AnchorAt = Index;
    }
    ASSERT_NE(AnchorAt, INDEX_NONE);
    // Makes sure that both entries after the anchor exist before the loop reads them.
    ASSERT_LT(AnchorAt + 2, Frame.Entries.Num());
    const URZ_TaggedSceneComponent* Sockets[] = {SeatA, SeatB};
    for (int32 Offset = 0; Offset < 2; ++Offset)
    {
        const FRZ_WorldDebugEntry& Socket = Frame.Entries[AnchorAt + 1 + Offset];
        EXPECT_EQ(Socket.Key, Sockets[Offset]->GetPathName());
        EXPECT_EQ(Socket.Label, Sockets[Offset]->GetName());
        EXPECT_EQ(Socket.ContextName, Claimed->GetName());
        EXPECT_EQ(Socket.Layer, ERZ_WorldDebugLayer::Spawnpoints);
        // The parent is the anchor's path, the same text as the anchor entry's key, whereas
        // ContextName holds its short name.
        EXPECT_EQ(Socket.Parent, Claimed->GetPathName());
        EXPECT_EQ(Socket.State, ERZ_WorldDebugState::Present);
        EXPECT_TRUE(Socket.bCampDetail);
        EXPECT_EQ(Socket.Position, Sockets[Offset]->GetComponentLocation());
        EXPECT_EQ(Socket.Object.Get(), Sockets[Offset]);
    }
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::Spawnpoints), 2);
}

TEST_F(FWorldDebugCampsTest, TheCaptureBoundsEdgeKeepsAnAnchorAndJustBeyondItDropsItWithItsSockets)
{
    StartWorld();
    // Stands on the upper edge in both X and Y; the other two anchors are half a unit outside, one
    // in X and one in Y.
    ARZ_CampsiteAnchorActor* OnEdge = AddAnchor(FVector(1000.0, 1000.0, 0.0), {TAG_WDCamp_Idle}, Settings);
    ARZ_CampsiteAnchorActor* Beyond = AddAnchor(FVector(1000.5, 0.0, 0.0), {TAG_WDCamp_Idle}, Settings);
    ARZ_CampsiteAnchorActor* Below = AddAnchor(FVector(0.0, -1000.5, 0.0), {TAG_WDCamp_Idle}, Settings);
    // A socket of the edge anchor lies outside the bounds: sockets are not tested against them.
    URZ_TaggedSceneComponent* Outside = AddCampsiteSocket(OnEdge, TAG_WDCamp_Seat, FVector(500.0, 0.0, 0.0));
    // This socket stands at X = 1000.5 - 500 = 500.5, inside the bounds, yet it is dropped because
    // its anchor is. The single spawnpoint counted below is therefore the edge anchor's.
    AddCampsiteSocket(Beyond, TAG_WDCamp_Seat, FVector(-500.0, 0.0, 0.0));

    const FRZ_WorldDebugFrame Frame = Capture();
    EXPECT_NE(Frame.FindEntry(OnEdge->GetPathName()), nullptr);
    EXPECT_NE(Frame.FindEntry(Outside->GetPathName()), nullptr);
    EXPECT_EQ(Frame.FindEntry(Beyond->GetPathName()), nullptr);
    EXPECT_EQ(Frame.FindEntry(Below->GetPathName()), nullptr);
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::Campsites), 1);
    EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::Spawnpoints), 1);
}

TEST_F(FWorldDebugCampsTest, TheSelectedAnchorTellsItsDataTagsRangesPendingAssetsAndDormancy)
{
    StartCampWorld();
    ASSERT_NE(Campsites, nullptr);
    // World time does not advance between this reading and the capture, so a tag dormant until Now
    // + 12.5 is reported with exactly 12.5 s left.
    const float Now = static_cast<float>(World->GetTimeSeconds());
    // The claimed anchor also gets a second, loading claim, and one of its tags rests.
    Claimed->SupportedCampsiteTags.AddTag(TAG_WDCamp_Idle);
    FPendingCampsiteClaim Extra;
    Extra.AnchorActor = Claimed;
    Extra.CampsiteData = Tent;
    Extra.Tag = TAG_WDCamp_Tent;
    // The claim is put straight into the service's list, which gives one anchor active data and a
    // pending claim at the same time.
    Campsites->PendingClaims.Add(Extra);
    Campsites->DormantTags.Add(TAG_WDCamp_Idle, Now + 12.5f);
    // Seat is dormant too, but the anchor does not support that tag, so no line for it may appear
    // among the facts.
    Campsites->DormantTags.Add(TAG_WDCamp_Seat, Now + 40.0f);

    // The key is passed in upper case to show that the selection is matched without regard to
    // case.
    const FRZ_WorldDebugFrame Frame = Capture(Claimed->GetPathName().ToUpper());
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Claimed->GetPathName());
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Pending) << "a pending claim overrides the claimed state";
    EXPECT_TRUE(Entry->bActive);
    // The order of the lines is part of the check. The ranges are shown in metres, so 1500 and
    // 2500 units read 15.0 and 25.0, and the third dormant-tag line would appear here if Seat were
    // wrongly included.
    const TArray<FString> Expected = {
        TEXT("Active data|") + Fire->GetName(),
        TEXT("Supported tags|WDCamp.Fire, WDCamp.Idle"),
        TEXT("Claim / release|15.0 / 25.0 m"),
        TEXT("|Unclaimed camps retry automatically after tag dormancy ends"),
        TEXT("Pending assets|") + Tent->GetName(),
        TEXT("Tag WDCamp.Idle dormant|12.5 s at capture"),
    };
    EXPECT_EQ(FactLines(*Entry), Lines(Expected)) << *FactLines(*Entry);
    for (const FRZ_WorldDebugFact& Fact : Entry->Facts)
    {
        EXPECT_TRUE(Fact.Id.IsNone());
        EXPECT_EQ(Fact.Severity, ERZ_WorldDebugSeverity::Normal);
        EXPECT_TRUE(Fact.bShowInInspector);
        EXPECT_FALSE(Fact.bRetainInSummary);
    }
    EXPECT_TRUE(Frame.FindEntry(Loading->GetPathName())->Facts.IsEmpty());
    EXPECT_TRUE(Frame.FindEntry(SeatA->GetPathName())->Facts.IsEmpty());
}

TEST_F(FWorldDebugCampsTest, APastDormancyReadsZeroAndEmptyTagsAndAStaleClaimReadNoneOrNothing)
{
    StartWorld();
    ASSERT_NE(Campsites, nullptr);
    ARZ_CampsiteAnchorActor* Resting = AddAnchor(FVector(0.0, 0.0, 0.0), {TAG_WDCamp_Idle}, Settings);
    ARZ_CampsiteAnchorActor* Bare = AddAnchor(FVector(10.0, 0.0, 0.0), {}, Settings);
    // This dormancy ended 30 s ago but is still in the list; the time left is held at zero instead
    // of being shown as -30.
    Campsites->DormantTags.Add(TAG_WDCamp_Idle, static_cast<float>(World->GetTimeSeconds()) - 30.0f);
    FPendingCampsiteClaim NoData;
    // This claim names an anchor but no data: it still makes the anchor pending, and its asset
    // line reads None.
    NoData.AnchorActor = Resting;
    Campsites->PendingClaims.Add(NoData);
    // A claim with neither anchor nor data. It must attach to no anchor, which the Absent state of
    // Bare confirms.
    FPendingCampsiteClaim Gone;
    Campsites->PendingClaims.Add(Gone);

    const FRZ_WorldDebugFrame RestingFrame = Capture(Resting->GetPathName());
    const FRZ_WorldDebugEntry* Entry = RestingFrame.FindEntry(Resting->GetPathName());
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Pending);
    EXPECT_FALSE(Entry->bActive);
    // The fixture's settings are left unchanged in this test, so the ranges are their 15000 and
    // 20000 units, shown as 150.0 and 200.0 m.
    const TArray<FString> Expected = {
        TEXT("Active data|None"),
        TEXT("Supported tags|WDCamp.Idle"),
        TEXT("Claim / release|150.0 / 200.0 m"),
        TEXT("|Unclaimed camps retry automatically after tag dormancy ends"),
        TEXT("Pending assets|None"),
        TEXT("Tag WDCamp.Idle dormant|0.0 s at capture"),
    };
    EXPECT_EQ(FactLines(*Entry), Lines(Expected)) << *FactLines(*Entry);
    EXPECT_EQ(RestingFrame.FindEntry(Bare->GetPathName())->State, ERZ_WorldDebugState::Absent);

    const FRZ_WorldDebugFrame BareFrame = Capture(Bare->GetPathName());
    const TArray<FString> BareFacts = FactTexts(*BareFrame.FindEntry(Bare->GetPathName()));
    ASSERT_GE(BareFacts.Num(), 2);
    EXPECT_EQ(BareFacts[1], TEXT("Supported tags|"));
    // The four are the active data, the supported tags, the ranges and the retry note; pending and
    // dormant lines are added only when there is something to tell.
    EXPECT_EQ(BareFacts.Num(), 4) << "no pending claim and no resting tag of its own";
}

TEST_F(FWorldDebugCampsTest, ASelectedSocketHasItsFourFactsAndItsAnchorNone)
{
    StartCampWorld();
    // Selecting a socket gives facts to that socket alone; neither its anchor nor the other seat
    // on the same anchor gets them.
    const FRZ_WorldDebugFrame Frame = Capture(SeatB->GetPathName());
    const FRZ_WorldDebugEntry* Socket = Frame.FindEntry(SeatB->GetPathName());
    ASSERT_NE(Socket, nullptr);
    const TArray<FString> Expected = {
        TEXT("Socket tag|WDCamp.Seat"),
        TEXT("Position|tagged component transform"),
        TEXT("|Configured occupant offset is separate"),
        TEXT("Spawn result / exact actor provenance|not captured"),
    };
    EXPECT_EQ(FactLines(*Socket), Lines(Expected)) << *FactLines(*Socket);
    EXPECT_TRUE(Frame.FindEntry(Claimed->GetPathName())->Facts.IsEmpty());
    EXPECT_TRUE(Frame.FindEntry(SeatA->GetPathName())->Facts.IsEmpty());
}

TEST_F(FWorldDebugCampsTest, AnAnchorWithoutStreamingSettingsHasNoRangesAndSaysSo)
{
    StartWorld();
    // With no settings to read, both ranges are reported as 0, and an extra fact explains that
    // this means unknown rather than a range of nothing.
    ARZ_CampsiteAnchorActor* Unset = AddAnchor(FVector::ZeroVector, {TAG_WDCamp_Idle}, nullptr);
    ASSERT_NE(Unset, nullptr);
    const FRZ_WorldDebugFrame Frame = Capture(Unset->GetPathName());
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Unset->GetPathName());
    ASSERT_NE(Entry, nullptr);
    EXPECT_DOUBLE_EQ(Entry->Radius, 0.0);
    EXPECT_DOUBLE_EQ(Entry->OuterRadius, 0.0);
    const TArray<FString> Facts = FactTexts(*Entry);
    EXPECT_TRUE(Facts.Contains(TEXT("Claim / release|0.0 / 0.0 m")));
    EXPECT_TRUE(Facts.Contains(TEXT("Streaming settings|None; claim and release ranges unknown")));
}

TEST_F(FWorldDebugCampsTest, TheCampsitesTableCountsAnchorsClaimedAndPending)
{
    StartCampWorld();
    FPendingCampsiteClaim Extra;
    Extra.AnchorActor = Claimed;
    Extra.CampsiteData = Tent;
    // Claimed now has a loading claim beside its active data, so the pending count becomes 2
    // (Tent's anchor and this one) while the active count stays 1.
    Campsites->PendingClaims.Add(Extra);
    // The statistics capture covers the whole world, also an anchor outside the map rectangle.
    AddAnchor(FVector(50000.0, 0.0, 0.0), {TAG_WDCamp_Idle}, Settings);

    const FRZ_WorldDebugFrame Frame = Capture(FString(), true);
    const FRZ_WorldDebugStatGroup* Table = FindCampTable(Frame, TEXT("layer:12"));
    ASSERT_NE(Table, nullptr);
    ASSERT_EQ(Table->Rows.Num(), 1) << "one row for the anchor class";
    const FRZ_WorldDebugStatRow& Row = Table->Rows[0];
    // The three anchors of StartCampWorld plus the distant one, which the map bounds ending at
    // 1000 would leave out.
    EXPECT_EQ(Row.GetCount(TEXT("Observed")), 4);
    EXPECT_EQ(Row.GetCount(TEXT("Active")), 1);
    EXPECT_EQ(Row.GetCount(TEXT("Pending")), 2) << "the claimed anchor with a loading claim counts in both";
    EXPECT_TRUE(Table->CaptureIssues.IsEmpty());
    const FRZ_WorldDebugStatGroup* SpawnTable = FindCampTable(Frame, TEXT("layer:11"));
    ASSERT_NE(SpawnTable, nullptr);
    int32 Sockets = 0;
    // Sums over all rows, so the check holds however the sockets are divided into rows.
    for (const FRZ_WorldDebugStatRow& SocketRow : SpawnTable->Rows) Sockets += SocketRow.GetCount(TEXT("Observed"));
    EXPECT_EQ(Sockets, 2);
}

TEST_F(FWorldDebugCampsTest, AClientWorldWithoutTheServiceMarksEveryAnchorUnavailable)
{
    StartCampWorld(NM_Client);
    // The service does not exist on a client, so no anchor is claimed there; the radii can still
    // be read because they come from the settings.
    ASSERT_EQ(Campsites, nullptr);
    const FRZ_WorldDebugFrame Frame = Capture(Claimed->GetPathName(), true);
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Claimed->GetPathName());
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->UnavailableNote, CampNote);
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Absent) << "a game world: unclaimed on this machine";
    EXPECT_DOUBLE_EQ(Entry->Radius, 1500.0);
    const TArray<FString> Facts = FactTexts(*Entry);
    ASSERT_FALSE(Facts.IsEmpty());
    EXPECT_EQ(Facts.Last(), TEXT("Server pending claims / dormancy|unavailable"));

    const FRZ_WorldDebugStatGroup* Table = FindCampTable(Frame, TEXT("layer:12"));
    ASSERT_NE(Table, nullptr);
    ASSERT_EQ(Table->Rows.Num(), 1);
    EXPECT_EQ(Table->Rows[0].GetCount(TEXT("Observed")), 3);
    // The columns have no value at all instead of a 0, which keeps "cannot be read" apart from
    // "none claimed".
    EXPECT_FALSE(Table->Rows[0].HasValue(TEXT("Active")));
    EXPECT_FALSE(Table->Rows[0].HasValue(TEXT("Pending")));
    EXPECT_EQ(Table->Rows[0].Note, CampNote);
    ASSERT_EQ(Table->CaptureIssues.Num(), 1);
    EXPECT_EQ(Table->CaptureIssues[0].State, ERZ_WorldDebugCaptureState::Unavailable);
    EXPECT_EQ(Table->CaptureIssues[0].Unit, TEXT("records"));
    EXPECT_EQ(Table->CaptureIssues[0].Reason, CampNote);
    // A single issue covers all three anchors through its count instead of one issue for each
    // anchor.
    EXPECT_EQ(Table->CaptureIssues[0].Count, 3);
}

TEST_F(FWorldDebugCampsTest, AnEditorWorldObservesTransformsOnly)
{
    UWorld* Editor = UWorld::CreateWorld(EWorldType::Editor, false, FName(TEXT("WDCampEditorMap")));
    ASSERT_NE(Editor, nullptr);
    Editor->InitWorld();
    // Capture reads World, so the editor world must be in place before the capture is taken.
    World = Editor;
    ARZ_CampsiteAnchorActor* Anchor = AddAnchor(FVector(5.0, 5.0, 0.0), {TAG_WDCamp_Fire}, Settings);
    ASSERT_NE(Anchor, nullptr);
    URZ_CampsiteData* Data = AddData(TEXT("EditorFire"), TAG_WDCamp_Fire);
    // No service runs here, so the data is set directly on the anchor; that alone makes it Present
    // and active.
    Anchor->ActiveCampsiteData = Data;
    URZ_TaggedSceneComponent* Socket = AddCampsiteSocket(Anchor, TAG_WDCamp_Seat, FVector(1.0, 0.0, 0.0));

    const FRZ_WorldDebugFrame Frame = Capture(Anchor->GetPathName());
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Anchor->GetPathName());
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->State, ERZ_WorldDebugState::Present);
    EXPECT_TRUE(Entry->bActive);
    // The anchor does have settings, but in an editor world the ranges are withheld and stay 0.
    EXPECT_DOUBLE_EQ(Entry->Radius, 0.0);
    EXPECT_DOUBLE_EQ(Entry->OuterRadius, 0.0);
    EXPECT_EQ(Entry->UnavailableNote, CampNote);
    const TArray<FString> Expected = {
        TEXT("Active data|") + Data->GetName(),
        TEXT("Supported tags|WDCamp.Fire"),
        TEXT("Claim / release|unavailable in editor capture"),
        TEXT("|Unclaimed camps retry automatically after tag dormancy ends"),
        TEXT("Editor observation|Anchor and socket transforms only; runtime claims and ranges unavailable."),
        TEXT("Server pending claims / dormancy|unavailable"),
    };
    EXPECT_EQ(FactLines(*Entry), Lines(Expected)) << *FactLines(*Entry);
    EXPECT_NE(Frame.FindEntry(Socket->GetPathName()), nullptr);
}

TEST_F(FWorldDebugCampsTest, RunsOnlyWhenTheCampsitesOrSpawnpointsLayerIsAsked)
{
    StartCampWorld();
    const uint32 Camps = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Campsites);
    const uint32 Spawn = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Spawnpoints);
    struct FCase
    {
        uint32 Mask;
        int32 Anchors;
        int32 Sockets;
    };
    // The sockets are found by way of their anchors, yet asking for spawnpoints alone yields the
    // two sockets without any anchor entry, and asking for campsites alone yields the three
    // anchors without sockets. A mask with neither layer yields nothing from this provider.
    const FCase Cases[] = {{Camps, 3, 0}, {Spawn, 0, 2}, {Camps | Spawn, 3, 2}, {RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Locations), 0, 0}};
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugFrame Frame = Capture(FString(), false, Case.Mask);
        EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::Campsites), Case.Anchors) << Case.Mask;
        EXPECT_EQ(CountOf(Frame, ERZ_WorldDebugLayer::Spawnpoints), Case.Sockets) << Case.Mask;
    }
}
