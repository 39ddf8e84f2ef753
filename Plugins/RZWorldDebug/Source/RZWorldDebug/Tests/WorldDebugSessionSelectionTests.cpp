// The session's small lookups and the selection: finding observations by key, narrowing the
// primary selection, the PCG original in focus, the layer focus, the legend highlight and the
// query's layers.

#include "Layers/RZ_WorldDebugViewState.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// Every test starts from the same six observations, in a fixed order that some tests rely on:
// pcg:a is entry 4. The session is rooted for the length of a test, and the one shared preference
// used here is put back afterwards.
class FWorldDebugSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session = NewObject<URZ_WorldDebugSession>();
        Session->AddToRoot();
        // The preferences are one object shared by all tests, so a value changed here would leak
        // into the next one.
        SavedFocusCells = GetWorldDebugPreferences().bPCGFocusCells;
        FRZ_WorldDebugEntry& Location = Add(ELayer::Locations, TEXT("location:camp"));
        // Points to another location on purpose: a selected location must give its own key as the
        // query location and not this context.
        Location.Location.LocationContext = TEXT("location:other");
        Add(ELayer::Spawnpoints, TEXT("spawn")).Location.LocationContext = TEXT("location:camp");
        FRZ_WorldDebugEntry& Net = Add(ELayer::Replication, TEXT("net:7"));
        // Only net:7 is marked as a net actor. net:8 also names a client, and the difference shows
        // that the flag decides whether the client is used.
        Net.Replication.bNetActor = true;
        Net.Replication.NetClient = TEXT("player:2");
        FRZ_WorldDebugEntry& Idle = Add(ELayer::Replication, TEXT("net:8"));
        Idle.Replication.NetClient = TEXT("player:3");
        FRZ_WorldDebugEntry& Pcg = Add(ELayer::PCG, TEXT("pcg:a"));
        Pcg.PCG.PCGOriginal = TEXT("/Game/Map.Map:Forest.PCG");
        Add(ELayer::Clients, TEXT("player:1"));
    }
    void TearDown() override
    {
        GetWorldDebugPreferences().bPCGFocusCells = SavedFocusCells;
        Session->RemoveFromRoot();
    }
    // Appends straight to the frame and leaves the entry index as it was. The reference holds
    // until the next Add, which may move the array, so fill an entry before adding another.
    FRZ_WorldDebugEntry& Add(ELayer Layer, const TCHAR* Key)
    {
        FRZ_WorldDebugEntry& Entry = Session->CurrentFrame.Entries.AddDefaulted_GetRef();
        Entry.Layer = Layer;
        Entry.Key = Key;
        return Entry;
    }
    // Everything SetSelectedKey clears, set to something.
    void Dirty()
    {
        Session->HoveredKey = TEXT("spawn");
        Session->CommandArguments = TEXT("arg");
        Session->InspectorMessage = TEXT("Equal");
        Session->bHasContextPoint = true;
        // Not 0, because 0 is the value that makes a capture due at once and the tests look for
        // that reset.
        Session->NextCaptureTime = 100.0;
        Session->SelectedLocation = TEXT("stale");
        Session->SelectedNetClient = TEXT("stale");
    }

    URZ_WorldDebugSession* Session = nullptr;
    bool SavedFocusCells = true;
};
}

TEST_F(FWorldDebugSelectionTest, FindEntryIgnoresCaseAndFindsAnEmptyKeyOnlyWhenObserved)
{
    ASSERT_NE(Session->FindEntry(TEXT("NET:7")), nullptr);
    EXPECT_EQ(Session->FindEntry(TEXT("NET:7"))->Key, TEXT("net:7"));
    // No observation has an empty key yet. The same lookup succeeds below once one has, so an
    // empty key gets no special treatment in FindEntry.
    EXPECT_EQ(Session->FindEntry(TEXT("")), nullptr);
    EXPECT_EQ(Session->FindEntry(TEXT("missing")), nullptr);
    Add(ELayer::Streaming, TEXT(""));
    ASSERT_NE(Session->FindEntry(TEXT("")), nullptr);
    EXPECT_EQ(Session->FindEntry(TEXT(""))->Layer, ELayer::Streaming);
}

TEST_F(FWorldDebugSelectionTest, SetSelectedKeyNarrowsWithinTheSelectionAndRefreshesTheQuery)
{
    // "gone" is selected without being in the frame, and player:1 is in the frame without being
    // selected; the cases below need both.
    Session->SelectedKeys = {TEXT("location:camp"), TEXT("spawn"), TEXT("net:7"), TEXT("net:8"), TEXT("gone")};
    const struct
    {
        const TCHAR* Key;
        const TCHAR* Location;
        const TCHAR* Client;
    } Cases[] = {
        {TEXT("LOCATION:CAMP"), TEXT("location:camp"), TEXT("")}, // a location is its own query location
        {TEXT("spawn"), TEXT("location:camp"), TEXT("")},         // others carry their context
        {TEXT("net:7"), TEXT(""), TEXT("player:2")},              // a replicated actor's client
        {TEXT("net:8"), TEXT(""), TEXT("")},                      // not a net actor: no client
        {TEXT("gone"), TEXT(""), TEXT("")},                       // selected but not observed
        {TEXT(""), TEXT(""), TEXT("")},                           // clears the primary selection
    };
    for (const auto& Case : Cases)
    {
        // Dirtied before each case, so a field that SetSelectedKey leaves alone shows up as a
        // stale value.
        Dirty();
        Session->SetSelectedKey(Case.Key);
        const FString Name(Case.Key);
        EXPECT_EQ(Session->SelectedKey, Case.Key) << *Name;
        EXPECT_EQ(Session->SelectedLocation, Case.Location) << *Name;
        EXPECT_EQ(Session->SelectedNetClient, Case.Client) << *Name;
        EXPECT_TRUE(Session->HoveredKey.IsEmpty()) << *Name;
        EXPECT_TRUE(Session->CommandArguments.IsEmpty()) << *Name;
        EXPECT_TRUE(Session->InspectorMessage.IsEmpty()) << *Name;
        EXPECT_FALSE(Session->bHasContextPoint) << *Name;
        // Zero makes the next tick capture at once, so the observer's view follows the new primary
        // key without waiting out the interval.
        EXPECT_EQ(Session->NextCaptureTime, 0.0) << *Name;
        // Narrowing picks a primary key and leaves the five selected keys in place.
        EXPECT_EQ(Session->SelectedKeys.Num(), 5) << *Name;
    }

    // A key outside the selection changes nothing and forces no capture.
    Session->SelectedKey = TEXT("spawn");
    Dirty();
    // Observed, but not among the selected keys. The call must return before it clears anything,
    // so the values set by Dirty survive.
    Session->SetSelectedKey(TEXT("player:1"));
    EXPECT_EQ(Session->SelectedKey, TEXT("spawn"));
    EXPECT_EQ(Session->HoveredKey, TEXT("spawn"));
    EXPECT_EQ(Session->NextCaptureTime, 100.0);
    EXPECT_EQ(Session->SelectedLocation, TEXT("stale"));
}

TEST_F(FWorldDebugSelectionTest, SelectKeyReplacesTheSelectionByOneKeyOrClearsIt)
{
    // net:7 is not in this selection. SetSelectedKey alone would refuse it, so SelectKey has to
    // replace the selection first.
    Session->SelectedKeys = {TEXT("spawn"), TEXT("net:8")};
    Dirty();
    Session->SelectKey(TEXT("net:7"));
    ASSERT_EQ(Session->SelectedKeys.Num(), 1);
    EXPECT_EQ(Session->SelectedKeys[0], TEXT("net:7"));
    EXPECT_EQ(Session->SelectedKey, TEXT("net:7"));
    EXPECT_EQ(Session->SelectedNetClient, TEXT("player:2"));
    EXPECT_TRUE(Session->HoveredKey.IsEmpty());
    EXPECT_EQ(Session->NextCaptureTime, 0.0);

    Dirty();
    // An empty key empties the selection and doesn't select an observation with an empty name.
    Session->SelectKey(TEXT(""));
    EXPECT_TRUE(Session->SelectedKeys.IsEmpty());
    EXPECT_TRUE(Session->SelectedKey.IsEmpty());
    EXPECT_TRUE(Session->SelectedLocation.IsEmpty());
    EXPECT_TRUE(Session->SelectedNetClient.IsEmpty());
}

TEST_F(FWorldDebugSelectionTest, SetSelectionKeepsKnownKeysOnceInOrderUpToTheLimit)
{
    // Known keys once (case ignored), unknown ones dropped, the primary kept while it stays.
    Session->SelectKey(TEXT("spawn"));
    // net:7 comes twice in different case, "gone" and the empty key are not observed. What remains
    // keeps the order given and the spelling of the first occurrence.
    Session->SetSelection({TEXT("net:7"), TEXT("NET:7"), TEXT("gone"), TEXT("Spawn"), TEXT("")});
    EXPECT_EQ(Session->SelectedKeys, TArray<FString>({TEXT("net:7"), TEXT("Spawn")}));
    // The old primary is found again as "Spawn", since the comparison ignores case, so it is kept
    // although net:7 comes first.
    EXPECT_EQ(Session->SelectedKey, TEXT("spawn"));
    EXPECT_TRUE(Session->StatusText.IsEmpty());

    // A key already selected stays even when the frame no longer holds it; the first key becomes
    // the primary once the old one is gone.
    Session->SelectedKeys.Add(TEXT("earlier"));
    // spawn is no longer in the list, so the primary falls to the first key, which is the one the
    // frame doesn't hold.
    Session->SetSelection({TEXT("earlier"), TEXT("pcg:a")});
    EXPECT_EQ(Session->SelectedKeys, TArray<FString>({TEXT("earlier"), TEXT("pcg:a")}));
    EXPECT_EQ(Session->SelectedKey, TEXT("earlier"));

    // At most 512: the rest are counted in the feedback.
    TArray<FString> Many;
    // The key is copied into Many right away, so it doesn't matter that the next Add may move the
    // entries.
    for (int32 Index = 0; Index < 520; ++Index) Many.Add(Add(ELayer::Locations, *FString::Printf(TEXT("many:%d"), Index)).Key);
    // Brings the index up to date with the 520 new observations before they are looked up by key.
    Session->RebuildEntryIndex();
    Session->SetSelection(Many);
    ASSERT_EQ(Session->SelectedKeys.Num(), 512);
    EXPECT_EQ(Session->SelectedKeys.Last(), TEXT("many:511"));
    EXPECT_EQ(Session->SelectedKey, TEXT("many:0"));
    // 520 - 512 = 8 keys are left out; many:511 is the last one that fits.
    EXPECT_EQ(Session->StatusText, TEXT("Selection limit: 8 items omitted"));

    // An empty selection is within the limit, so the feedback about left-out items has to go as
    // well.
    Session->SetSelection({});
    EXPECT_TRUE(Session->SelectedKeys.IsEmpty());
    EXPECT_TRUE(Session->SelectedKey.IsEmpty());
    EXPECT_TRUE(Session->StatusText.IsEmpty());
}

TEST_F(FWorldDebugSelectionTest, TheFocusedPCGOriginalNeedsASelectedPositionedComponentWithoutRange)
{
    // Entry 4 is pcg:a from SetUp. The reference stays valid because nothing is added to the frame
    // in this test.
    FRZ_WorldDebugEntry& Pcg = Session->CurrentFrame.Entries[4];
    Session->SelectedKey = TEXT("PCG:A");
    EXPECT_EQ(Session->GetFocusedPCGOriginal(), TEXT("/Game/Map.Map:Forest.PCG"));

    const struct
    {
        const char* Name;
        // Each change alone must be enough to leave nothing in focus.
        TFunction<void()> Change;
    } Cases[] = {
        {"a generation source", [&Pcg] { Pcg.Radius = 100.0; }},
        {"a NaN radius", [&Pcg] { Pcg.Radius = std::numeric_limits<double>::quiet_NaN(); }},
        {"partition bounds", [&Pcg] { Pcg.PCG.bPCGPartitionBoundsOnly = true; }},
        {"no position", [&Pcg] { Pcg.bHasPosition = false; }},
        {"focus cells off", [] { GetWorldDebugPreferences().bPCGFocusCells = false; }},
        {"another layer selected", [this] { Session->SelectedKey = TEXT("spawn"); }},
    };
    for (const auto& Case : Cases)
    {
        // Taken before the change and put back after the check, so the cases don't add up.
        const FRZ_WorldDebugEntry Saved = Pcg;
        const FString SavedKey = Session->SelectedKey;
        Case.Change();
        EXPECT_TRUE(Session->GetFocusedPCGOriginal().IsEmpty()) << Case.Name;
        Pcg = Saved;
        Session->SelectedKey = SavedKey;
        GetWorldDebugPreferences().bPCGFocusCells = true;
    }
}

TEST_F(FWorldDebugSelectionTest, LayerFocusAndLegendHighlightFilterOnlyWhileSet)
{
    const FRZ_WorldDebugEntry& Spawn = *Session->FindEntry(TEXT("spawn"));
    const FRZ_WorldDebugEntry& Net = *Session->FindEntry(TEXT("net:7"));
    // With no layer in focus the filter lets both layers through; with one set it keeps that layer
    // alone.
    EXPECT_TRUE(Session->IsInFocusedLayer(Spawn));
    EXPECT_TRUE(Session->IsInFocusedLayer(Net));
    Session->FocusedLayer = ELayer::Replication;
    EXPECT_FALSE(Session->IsInFocusedLayer(Spawn));
    EXPECT_TRUE(Session->IsInFocusedLayer(Net));

    // The highlight works the other way round from the focus: while unset it matches nothing,
    // where an unset focus matches everything tried here.
    EXPECT_FALSE(Session->IsLegendHighlighted(Spawn));
    Session->SetLegendHighlight(TArray<FString>());
    EXPECT_FALSE(Session->IsLegendHighlighted(Spawn)) << "an empty highlight spotlights nothing";
    Session->SetLegendHighlight({TEXT("SPAWN")});
    EXPECT_TRUE(Session->IsLegendHighlighted(Spawn));
    EXPECT_FALSE(Session->IsLegendHighlighted(Net));
    Session->ClearLegendHighlight();
    EXPECT_FALSE(Session->IsLegendHighlighted(Spawn));
}

TEST(WorldDebugQueryLayers, AddLayersSetsBitsAndClearsNone)
{
    FRZ_WorldDebugQuery Query;
    // Started from zero so that the mask shows just the bits that AddLayers puts in.
    Query.LayerMask = 0;
    EXPECT_EQ(Query.AddLayers({}).LayerMask, 0u);
    // PCG is bit 1 and Paths bit 18. Adding PCG a second time must leave its bit set and not
    // toggle it.
    Query.AddLayers({ELayer::PCG, ELayer::Paths}).AddLayers({ELayer::PCG});
    EXPECT_EQ(Query.LayerMask, (1u << 1) | (1u << 18));
    // Bit 7 stands for layers set earlier; adding Streaming, bit 0, must keep it: 128 + 1 = 129.
    Query.LayerMask = 1u << 7;
    Query.AddLayers({ELayer::Streaming});
    EXPECT_EQ(Query.LayerMask, (1u << 7) | 1u);
}

namespace
{
// What FindEntry must give: the first observation whose key equals Key, case ignored.
const FRZ_WorldDebugEntry* FindByWalk(const URZ_WorldDebugSession& Session, const FString& Key)
{
    // Walks in frame order, so of two equal keys the earlier observation is returned. The index is
    // measured against this.
    for (const FRZ_WorldDebugEntry& Entry : Session.CurrentFrame.Entries)
    {
        if (Entry.Key.Equals(Key, ESearchCase::IgnoreCase)) return &Entry;
    }
    return nullptr;
}
}

TEST_F(FWorldDebugSelectionTest, EntryIndexFindsWhatTheWalkFinds)
{
    // Letters outside ASCII: the index has to treat their case as the plain comparison does, or
    // the two would disagree on the variants below.
    Add(ELayer::Streaming, TEXT("Cell:Été"));
    Add(ELayer::Population, TEXT("NET:7")); // the same key again: the first one is found
    Add(ELayer::Streaming, TEXT(""));
    Session->RebuildEntryIndex();
    ASSERT_TRUE(Session->HasEntryIndex());
    // Besides other spellings the list holds near misses: a prefix (net:), a longer key (net:77)
    // and keys with a space before or after. None of them may be taken for a match.
    const TCHAR* Keys[] = {TEXT("net:7"), TEXT("NET:7"), TEXT("Net:7"), TEXT("player:1"), TEXT("PCG:A"), TEXT("cell:été"), TEXT("CELL:ÉTÉ"),
                           TEXT(""),      TEXT("missing"), TEXT("net:"), TEXT("net:77"), TEXT(" net:7"), TEXT("spawn "), TEXT("location:camp")};
    for (const TCHAR* Key : Keys)
    {
        SCOPED_TRACE(Key);
        // Compares addresses and not keys, so finding the second net:7 would fail here although
        // its key is equal.
        EXPECT_EQ(Session->FindEntry(Key), FindByWalk(*Session, Key));
    }
    EXPECT_EQ(Session->FindEntry(TEXT("NET:7"))->Layer, ELayer::Replication);
    EXPECT_EQ(Session->FindEntry(TEXT(""))->Layer, ELayer::Streaming);
    EXPECT_EQ(Session->FindEntry(TEXT("missing")), nullptr);

    // The selected and hovered observations come from the same lookup; an empty key is none.
    Session->SelectedKey = TEXT("PCG:A");
    // The frame does hold an observation with an empty key at this point, yet an empty hovered key
    // must still mean nothing is hovered.
    Session->HoveredKey = TEXT("");
    EXPECT_EQ(Session->GetSelectedEntry(), FindByWalk(*Session, TEXT("pcg:a")));
    EXPECT_EQ(Session->GetHoveredEntry(), nullptr);
}

TEST_F(FWorldDebugSelectionTest, EntryIndexIsLeftForTheWalkOnceTheFrameChanges)
{
    Session->RebuildEntryIndex();
    // A replaced frame: the index no longer matches it until the next rebuild.
    FRZ_WorldDebugFrame Next;
    Next.Entries.AddDefaulted_GetRef().Key = TEXT("next:1");
    // Replacing the frame frees or moves the entries that the old index described, so it must not
    // be used for a lookup any more.
    Session->CurrentFrame = MoveTemp(Next);
    EXPECT_FALSE(Session->HasEntryIndex());
    // Found without a valid index, by walking the new frame. The old frame's net:7 is gone with
    // it.
    ASSERT_NE(Session->FindEntry(TEXT("NEXT:1")), nullptr);
    EXPECT_EQ(Session->FindEntry(TEXT("net:7")), nullptr);
    Session->RebuildEntryIndex();
    EXPECT_TRUE(Session->HasEntryIndex());
    EXPECT_EQ(Session->FindEntry(TEXT("next:1")), &Session->CurrentFrame.Entries[0]);

    // An observation added after the rebuild and a key renamed in place are still found.
    Add(ELayer::Spawnpoints, TEXT("added"));
    EXPECT_NE(Session->FindEntry(TEXT("ADDED")), nullptr);
    Session->RebuildEntryIndex();
    // The number of entries stays the same, so the index still looks current and leads next:1 to
    // entry 0. The key found there has to be compared as well, or the lookup would return the
    // renamed observation.
    Session->CurrentFrame.Entries[0].Key = TEXT("renamed");
    EXPECT_EQ(Session->FindEntry(TEXT("next:1")), nullptr);
}
