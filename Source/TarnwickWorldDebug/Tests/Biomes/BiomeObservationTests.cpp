// Biome stamps as Biomes observations: which stamps are drawn, their keys, rectangles and detail
// facts, and when the capture hook runs.

#include "Biomes/BiomesViewTestSupport.h"
#include "Capture/RZ_WorldDebugStatsCapture.h"

namespace
{
// Spans 1e7 units either way from the origin. The farthest stamp placed in this file sits at X =
// 9300, so with these bounds a missing entry is never a matter of position.
const FBox2D BiomeMapEverywhere(FVector2D(-1.0e7, -1.0e7), FVector2D(1.0e7, 1.0e7));

// Picks the Biomes entries in frame order. The pointers lead into Frame.Entries, so they hold only
// while the frame lives and its array is left alone; a call on a temporary frame may read nothing
// beyond Num().
TArray<const FRZ_WorldDebugEntry*> BiomeEntries(const FRZ_WorldDebugFrame& Frame)
{
    TArray<const FRZ_WorldDebugEntry*> Out;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (Entry.Layer == ERZ_WorldDebugLayer::Biomes) Out.Add(&Entry);
    }
    return Out;
}
}

// The rectangle of a stamp and whether the map rectangle takes it: the square of side 2r around the
// stamp, r the half diagonal, decides; touching counts as inside.
TEST_F(FBiomesViewTest, AStampsRectangleComesFromItsScaleAndAuthoredSizeAndMeetsTheBoundsWithinItsHalfDiagonal)
{
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UVoxelInstancedStampComponent* Stamps = SpawnStamps();
    // The scale differs per axis, so swapped or ignored factors change the result: half extents
    // are 1000 * 2.0 / 2 = 1000 and 400 * 0.5 / 2 = 100. The yaw turns the drawn rectangle but
    // leaves the square used for the bounds test as it is.
    const FTransform Scaled(FRotator(0.0, 30.0, 0.0), FVector(0.0, 0.0, 50.0), FVector(2.0, 0.5, 1.0));
    AddStamp(*Stamps, Meadow, Scaled, 1000.0f, 400.0f);
    const double Radius = std::sqrt(1000.0 * 1000.0 + 100.0 * 100.0);
    // Checks the worked number itself: sqrt(1000000 + 10000) is about 1004.988, within 0.01 of the
    // literal.
    ASSERT_NEAR(Radius, 1004.99, 0.01);

    struct FCase
    {
        const char* Name;
        FBox2D Bounds;
        bool bObserved;
    };
    // The edges are derived from Radius, so the touching case and the two misses lie only 0.01
    // apart. The last case starts at (1002, 102), beyond both half extents (1000 and 100) yet
    // below 1004.99 on each axis, so a test against the unrotated rectangle would reject it.
    const FCase Cases[] = {
        {"everywhere", BiomeMapEverywhere, true},
        {"bounds touching the square on the right", FBox2D(FVector2D(Radius, -10.0), FVector2D(Radius + 100.0, 10.0)), true},
        {"bounds just past the square on the right", FBox2D(FVector2D(Radius + 0.01, -10.0), FVector2D(Radius + 100.0, 10.0)), false},
        {"bounds just past the square below", FBox2D(FVector2D(-10.0, -Radius - 100.0), FVector2D(10.0, -Radius - 0.01)), false},
        {"bounds inside the half extents' reach only by the diagonal", FBox2D(FVector2D(1002.0, 102.0), FVector2D(1100.0, 200.0)), true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new frame for each case, so entries of an earlier case cannot add to the count.
        FRZ_WorldDebugFrame Frame;
        // Walks the stamps directly instead of running a capture, which leaves the bounds passed
        // to AddBiomeStampEntry as the only thing that varies between cases.
        ForEachBiomeStamp(Frame.GetCaptureContext(World), [&](UVoxelInstancedStampComponent& Component, const FVoxelHeightGraphStamp& Stamp,
                                                               UObject& Metadata, const FVector2D& Size) {
            AddBiomeStampEntry(Component, Stamp, Metadata, Size, Case.Bounds, Frame);
        });
        const TArray<const FRZ_WorldDebugEntry*> Entries = BiomeEntries(Frame);
        // Guards the Entries[0] access below. A failed ASSERT leaves the whole test, so the
        // remaining cases do not run after it.
        ASSERT_EQ(Entries.Num(), Case.bObserved ? 1 : 0);
        if (!Case.bObserved) continue;
        const FRZ_WorldDebugEntry& Entry = *Entries[0];
        EXPECT_DOUBLE_EQ(Entry.Extent.X, 1000.0);
        EXPECT_DOUBLE_EQ(Entry.Extent.Y, 100.0);
        // Compared with a tolerance because the angle passes through the transform's quaternion
        // and back.
        EXPECT_NEAR(Entry.Yaw, 30.0, 1e-6);
        EXPECT_EQ(Entry.Position, FVector(0.0, 0.0, 50.0));
        EXPECT_EQ(Entry.State, ERZ_WorldDebugState::Present);
        EXPECT_EQ(Entry.Label, TEXT("MB_Meadow"));
        // The same metadata path finds the biome type's row in the statistics table, which links a
        // drawn stamp to its row.
        EXPECT_EQ(Entry.StatsRowKey, Meadow->GetPathName());
        EXPECT_EQ(Entry.Object.Get(), Stamps);
    }
}

// Only stamps that name live metadata and have a positive authored size are drawn; two stamps of one
// biome type are two observations keyed by their places.
TEST_F(FBiomesViewTest, EachLiveSizedStampIsOneObservationKeyedByItsMetadataAndTranslation)
{
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UObject* Dead = MakeMetadata(TEXT("MB_Dead"));
    UVoxelInstancedStampComponent* Stamps = SpawnStamps();
    // The first two stamps are the only ones expected. Each reject below has its own X inside the
    // bounds, so one let through by mistake shows up in the joined keys by its position.
    AddStamp(*Stamps, Meadow, FTransform(FVector(100.0, -50.0, 0.0)), 800.0f, 600.0f);
    AddStamp(*Stamps, Meadow, FTransform(FVector(-2500.25, 4000.0, 12.5)), 800.0f, 600.0f);
    AddStamp(*Stamps, Meadow, FTransform(FVector(9000.0, 0.0, 0.0)), 0.0f, 600.0f);  // no SizeX override
    AddStamp(*Stamps, Meadow, FTransform(FVector(9100.0, 0.0, 0.0)), -5.0f, 600.0f); // not above 0
    AddStamp(*Stamps, nullptr, FTransform(FVector(9200.0, 0.0, 0.0)), 800.0f, 600.0f);
    AddStamp(*Stamps, Dead, FTransform(FVector(9300.0, 0.0, 0.0)), 800.0f, 600.0f);
    // Marked only after its stamp was added, so the stamp still names the object and the check for
    // a live one has to happen during the capture.
    Dead->MarkAsGarbage();
    // A stamp of another kind is no biome stamp.
    struct FOtherStamp : FVoxelStamp
    {
        TSharedPtr<FVoxelStamp> Clone() const override { return MakeShared<FOtherStamp>(*this); }
        FBox GetLocalBounds() const override { return FBox(FVector(-1.0), FVector(1.0)); }
        bool Evaluate(double, double, double& OutAlpha, double& OutTargetHeight) const override
        {
            OutAlpha = 0.0;
            OutTargetHeight = 0.0;
            return false;
        }
    };
    Stamps->AddStamp(MakeShared<FOtherStamp>());
    // This stamp has live metadata and a positive size; the component's missing registration is
    // the sole reason to leave it out.
    UVoxelInstancedStampComponent* Unregistered = SpawnStamps();
    AddStamp(*Unregistered, Meadow, FTransform(FVector(7000.0, 0.0, 0.0)), 800.0f, 600.0f);
    Unregistered->UnregisterComponent();

    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, BiomeMapEverywhere, FRZ_WorldDebugQuery());
    const TArray<const FRZ_WorldDebugEntry*> Entries = BiomeEntries(Frame);
    TArray<FString> Keys;
    for (const FRZ_WorldDebugEntry* Entry : Entries) Keys.Add(Entry->Key);
    const FString Path = Meadow->GetPathName();
    // One joined comparison pins count, order and format together. Coordinates carry three
    // decimals, so -2500.25 reads -2500.250.
    EXPECT_EQ(FString::Join(Keys, TEXT("\n")), Path + TEXT(":stamp:X=100.000 Y=-50.000 Z=0.000\n") + Path + TEXT(":stamp:X=-2500.250 Y=4000.000 Z=12.500"));
    for (const FRZ_WorldDebugEntry* Entry : Entries) EXPECT_TRUE(Entry->Facts.IsEmpty()) << "nothing selected";
}

// The selected stamp (its key in any letter case) carries the three detail facts; the others none.
TEST_F(FBiomesViewTest, TheSelectedStampCarriesItsDetailFacts)
{
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UVoxelInstancedStampComponent* Stamps = SpawnStamps();
    // The X scale of 1.5 must not reach the "Authored dimensions" fact: 1250 units read 12.5 m,
    // not 18.75 m.
    const FTransform Transform(FRotator(0.0, 90.0, 0.0), FVector(100.0, 200.0, 0.0), FVector(1.5, 1.0, 1.0));
    AddStamp(*Stamps, Meadow, Transform, 1250.0f, 800.0f);
    AddStamp(*Stamps, Meadow, FTransform(FVector(5000.0, 0.0, 0.0)), 1000.0f, 1000.0f);

    FRZ_WorldDebugQuery Query;
    // Upper case also turns ":stamp:" into ":STAMP:", so a case-sensitive comparison would select
    // nothing.
    Query.SelectedKey = (Meadow->GetPathName() + TEXT(":stamp:X=100.000 Y=200.000 Z=0.000")).ToUpper();
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, BiomeMapEverywhere, Query);
    const TArray<const FRZ_WorldDebugEntry*> Entries = BiomeEntries(Frame);
    ASSERT_EQ(Entries.Num(), 2);
    // Finds the selected entry by key rather than by index, so this test does not depend on the
    // capture's order.
    const FRZ_WorldDebugEntry* Selected = Entries[0]->Key.Equals(Query.SelectedKey, ESearchCase::IgnoreCase) ? Entries[0] : Entries[1];
    const FRZ_WorldDebugEntry* Other = Selected == Entries[0] ? Entries[1] : Entries[0];
    // The view's three come first; the capture's PCG selection adds its own after them.
    ASSERT_GE(Selected->Facts.Num(), 3);
    const TPair<FString, FString> Expected[] = {
        {TEXT("Authored dimensions"), TEXT("12.5 x 8.0 m")},
        {TEXT("Footprint"), TEXT("oriented stamp parameters, not exact influence mask")},
        {TEXT("Transform"), Transform.ToString()},
    };
    for (int32 Index = 0; Index < 3; ++Index)
    {
        EXPECT_EQ(Selected->Facts[Index].Label, Expected[Index].Key);
        EXPECT_EQ(Selected->Facts[Index].Value, Expected[Index].Value);
        EXPECT_TRUE(Selected->Facts[Index].bShowInInspector);
        EXPECT_FALSE(Selected->Facts[Index].bRetainInSummary);
    }
    EXPECT_TRUE(Selected->bDetailsAvailable);
    EXPECT_TRUE(Other->Facts.IsEmpty());
}

// The hook adds nothing without the Biomes layer, nothing into an entry sink, and the statistics
// capture counts live stamps once (through the resource provider, not through the hook).
TEST_F(FBiomesViewTest, TheHookRunsOnlyInObservationCapturesThatAskForBiomes)
{
    UObject* Meadow = MakeMetadata(TEXT("MB_Meadow"));
    UVoxelInstancedStampComponent* Stamps = SpawnStamps();
    AddStamp(*Stamps, Meadow, FTransform(FVector(0.0, 0.0, 0.0)), 800.0f, 600.0f);
    AddStamp(*Stamps, Meadow, FTransform(FVector(3000.0, 0.0, 0.0)), 800.0f, 600.0f);

    FRZ_WorldDebugQuery NoBiomes;
    // Clears one bit and keeps the rest of the default mask, so the other layers are still
    // captured and only Biomes must be absent.
    NoBiomes.LayerMask &= ~RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Biomes);
    EXPECT_EQ(BiomeEntries(FRZ_WorldDebugCapture::Capture(World, BiomeMapEverywhere, NoBiomes)).Num(), 0);
    FRZ_WorldDebugQuery OnlyBiomes;
    OnlyBiomes.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Biomes);
    EXPECT_EQ(BiomeEntries(FRZ_WorldDebugCapture::Capture(World, BiomeMapEverywhere, OnlyBiomes)).Num(), 2);

    FRZ_WorldDebugFrame Sinking;
    int32 Sunk = 0;
    // Having a sink is what marks the frame as one of a statistics capture. The hook is called
    // directly here, and both the counter and Entries are checked, since an entry could end up in
    // either.
    Sinking.EntrySink = [&Sunk](FRZ_WorldDebugEntry&&) { ++Sunk; };
    GameBiomesHook(World, BiomeMapEverywhere, Sinking);
    EXPECT_EQ(Sunk, 0);
    EXPECT_TRUE(Sinking.Entries.IsEmpty());

    URZ_WorldDebugStatsCapture* Stats = World->GetSubsystem<URZ_WorldDebugStatsCapture>();
    ASSERT_NE(Stats, nullptr);
    FRZ_WorldDebugFrame Frame;
    Frame.Query.bStats = true;
    Stats->CaptureStats(Frame);
    // Both stamps name the same metadata, so they share one row, keyed by its path.
    const FRZ_WorldDebugStatRow* Row = FindRow(FindTable(Frame, MicroBiomesStatGroup().Id), Meadow->GetPathName());
    ASSERT_NE(Row, nullptr);
    // Counting the two stamps a second time would give 4.
    EXPECT_EQ(Row->GetCount(TEXT("Observed")), 2) << "counted by the provider only";
    EXPECT_NE(FindTable(Frame, TEXT("placement.biomes")), nullptr);
}
