// The terrain view on the program's own generated world: its cave hall and its stream, as
// observations and in the three terrain tables.

#include "GeneratedWorldRun.h"
#include "Actors/RZ_CaveHallActor.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "System/TarnwickHeadlessSession.h"
#include "TempSavedFolder.h"
#include "UObject/GarbageCollection.h"
#include "VoxelSplineComponent.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using L = ERZ_WorldDebugLayer;

// Paths is asked for although the world has none, so that the empty layer's note and its empty
// table can be checked too.
constexpr uint32 TerrainMask = RZWorldDebug::LayerBit(L::Caves) | RZWorldDebug::LayerBit(L::Streams) | RZWorldDebug::LayerBit(L::Paths);
const FBox2D WholeMap(FVector2D(-2.0e6, -2.0e6), FVector2D(2.0e6, 2.0e6));

// What the captures of the playing world saw.
struct FTerrainSeen
{
    // The first capture, with nothing selected. While it is empty no usable world has been
    // captured.
    std::optional<FRZ_WorldDebugFrame> Frame;
    // The second capture, with the stream selected. Once it is filled the later calls do nothing.
    std::optional<FRZ_WorldDebugFrame> Selected;
    FString StreamKey;
};

// Gives the first entry that matches both layer and label, or null. The pointer leads into the
// frame's own array, so it is good only while that frame lives unchanged.
const FRZ_WorldDebugEntry* FindOn(const FRZ_WorldDebugFrame& Frame, L Layer, const TCHAR* Label)
{
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (Entry.Layer == Layer && Entry.Label == Label) return &Entry;
    }
    return nullptr;
}

// Null means that the table is missing, which the test keeps apart from a table that is there
// without rows.
const FRZ_WorldDebugStatGroup* FindTable(const FRZ_WorldDebugFrame& Frame, const TCHAR* Id)
{
    for (const FRZ_WorldDebugStatGroup& Table : Frame.Stats)
    {
        if (Table.Id == Id) return &Table;
    }
    return nullptr;
}

// Works in two steps over separate calls: the first usable call fills Frame and notes the stream's
// key, the next one fills Selected with that key.
void CaptureOnce(FTerrainSeen& Seen)
{
    if (Seen.Selected) return;
    UWorld* World = GEngine ? GEngine->GetCurrentPlayWorld() : nullptr;
    // The generated world's map, not the start-up world before it.
    if (!World || World->IsTearingDown() || !World->HasBegunPlay() || World->GetMapName() != TEXT("TarnwickWorld")) return;
    FRZ_WorldDebugQuery Query;
    Query.LayerMask = TerrainMask;
    // The statistics tables come with the same frame as the observations, so both describe the
    // same moment.
    Query.bStats = true;
    if (!Seen.Frame)
    {
        Seen.Frame = FRZ_WorldDebugCapture::Capture(World, WholeMap, Query);
        const FRZ_WorldDebugEntry* Stream = FindOn(*Seen.Frame, L::Streams, TEXT("Stream_1"));
        // Without a stream the key stays empty and the second capture selects nothing; the test
        // then already fails on the first frame.
        if (Stream) Seen.StreamKey = Stream->Key;
        return;
    }
    // The key is turned to upper case on purpose: the selection has to find the stream whatever
    // the case of its key.
    Query.SelectedKey = Seen.StreamKey.ToUpper();
    Seen.Selected = FRZ_WorldDebugCapture::Capture(World, WholeMap, Query);
}
}

TEST(WorldDebugTerrainProgram, TheGeneratedWorldsCaveHallAndStreamAreObservedAndCounted)
{
    const FTempSavedFolder Saved("tw-world-debug-terrain");
    FTerrainSeen Seen;
    const FGeneratedWorldRun Program = RunGeneratedWorld(TEXT("Terrain"), 1234, 0.5, [&Seen] { CaptureOnce(Seen); });
    ASSERT_EQ(Program.ExitCode, ETarnwickExitCode::Success) << Program.Err;
    ASSERT_TRUE(Seen.Frame.has_value()) << "the world played";
    ASSERT_TRUE(Seen.Selected.has_value()) << "a second capture";
    const FRZ_WorldDebugFrame& Frame = *Seen.Frame;

    // The hall's brush box on Caves, the stream's spline on Streams; no path is in the world.
    const FRZ_WorldDebugEntry* Hall = FindOn(Frame, L::Caves, TEXT("CaveHall_1"));
    ASSERT_NE(Hall, nullptr);
    EXPECT_EQ(Hall->ContentSummary, TEXT("Box component edges"));
    // A box has 12 edges, and one unbroken line over all of them must retrace at least three: 15
    // strokes, hence 16 points.
    ASSERT_EQ(Hall->FeaturePath.Num(), 16);
    EXPECT_NEAR(Hall->FeaturePath[0].Z, -11000.0, 1e-6);
    const FRZ_WorldDebugEntry* Stream = FindOn(Frame, L::Streams, TEXT("Stream_1"));
    ASSERT_NE(Stream, nullptr);
    EXPECT_TRUE(Stream->bTerrainSpline);
    EXPECT_EQ(Stream->FeaturePath.Num(), 25) << "three segments, eight samples each, and the last point";
    EXPECT_TRUE(Stream->FeaturePath[0].Equals(FVector(6000.0, -4000.0, 0.0), 1e-3));
    EXPECT_TRUE(Stream->FeaturePath.Last().Equals(FVector(14000.0, 500.0, -200.0), 1e-2));
    // Nothing was selected in this capture. The same stream has 12 facts in the second one, where
    // it is selected.
    EXPECT_TRUE(Stream->Facts.IsEmpty());
    // A single note for three requested layers: Caves and Streams have something to show, so only
    // Paths explains its absence.
    ASSERT_EQ(Frame.Availability.Num(), 1);
    EXPECT_EQ(Frame.Availability[0].Label, TEXT("Paths"));
    EXPECT_EQ(Frame.Availability[0].Value, TEXT("No classified splines"));

    const FRZ_WorldDebugEntry* Selected = FindOn(*Seen.Selected, L::Streams, TEXT("Stream_1"));
    ASSERT_NE(Selected, nullptr);
    // Must stop the test on a mismatch, since facts 3 and 10 are read by index below.
    ASSERT_EQ(Selected->Facts.Num(), 12);
    EXPECT_EQ(Selected->Facts[3].Value, TEXT("Explicit producer classification"));
    EXPECT_EQ(Selected->Facts[10].Value, TEXT("Open"));

    const FRZ_WorldDebugStatGroup* Caves = FindTable(Frame, TEXT("layer:16"));
    const FRZ_WorldDebugStatGroup* Streams = FindTable(Frame, TEXT("layer:17"));
    const FRZ_WorldDebugStatGroup* Paths = FindTable(Frame, TEXT("layer:18"));
    ASSERT_NE(Caves, nullptr);
    ASSERT_NE(Streams, nullptr);
    ASSERT_NE(Paths, nullptr);
    ASSERT_EQ(Caves->Rows.Num(), 1);
    EXPECT_EQ(Caves->Rows[0].Label, TEXT("Explicit producer classification / ") + AARZ_CaveHallActor::StaticClass()->GetName() + TEXT(" (all)"));
    EXPECT_EQ(Caves->Rows[0].GetCount(TEXT("Halls")), 1);
    EXPECT_EQ(Caves->Rows[0].GetCount(TEXT("Boxes")), 1);
    EXPECT_EQ(Caves->Rows[0].GetCount(TEXT("Invalid")), 0);
    EXPECT_EQ(Caves->Rows[0].Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Healthy));
    ASSERT_EQ(Streams->Rows.Num(), 1);
    const FRZ_WorldDebugStatRow& StreamRow = Streams->Rows[0];
    EXPECT_EQ(StreamRow.GetCount(TEXT("Splines")), 1);
    // Four points on an open spline make the three segments behind the 25 samples above: 3 * 8 +
    // 1.
    EXPECT_EQ(StreamRow.GetCount(TEXT("Points")), 4);
    // With a single stream in the world neither of its two ends can meet another one, so both are
    // open and the spline counts as isolated.
    EXPECT_EQ(StreamRow.GetCount(TEXT("OpenEnds")), 2);
    EXPECT_EQ(StreamRow.GetCount(TEXT("Isolated")), 1);
    EXPECT_EQ(StreamRow.GetCount(TEXT("NearEnds")), 0);
    EXPECT_EQ(StreamRow.GetCount(TEXT("Unregistered")), 0);
    EXPECT_TRUE(StreamRow.Findings.IsEmpty());
    EXPECT_EQ(StreamRow.SelectionKey, Stream->Key);
    // The ends are 8000, 4500 and 200 units apart along the axes, about 9181 in a straight line or
    // 91.8 metres at 100 units each. A curve between them cannot be shorter. A missing value
    // becomes 0 and fails.
    EXPECT_GT(StreamRow.GetNumericValue(TEXT("Length")).value_or(0.0), 90.0);
    EXPECT_TRUE(Paths->Rows.IsEmpty());
}
