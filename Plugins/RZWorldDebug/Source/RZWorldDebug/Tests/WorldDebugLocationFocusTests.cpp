// A selected location narrows a capture to what belongs to it: observations inside its bounds, ones
// of its type, selected ones, and what the caller's own query asked for.

#include "PCGPoint.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "WorldDebugTestSupport.h"

namespace
{
// Puts the entry on the Foliage layer, which the test's query leaves off, so such an entry can
// reach the frame only through the location focus. The key doubles as the expected name in the
// result list.
FRZ_WorldDebugEntry MakeFoliage(const TCHAR* Key, double X, double Y)
{
    FRZ_WorldDebugEntry Entry;
    Entry.Key = Key;
    Entry.Layer = ERZ_WorldDebugLayer::Foliage;
    Entry.Position = FVector(X, Y, 0.0);
    return Entry;
}
}

class FWorldDebugLocationFocusTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        URZ_LocationsWorldSubsystem* Locations = World->GetSubsystem<URZ_LocationsWorldSubsystem>();
        ASSERT_NE(Locations, nullptr);
        Type = NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), TEXT("FocusCamp"));
        // The box is relative to the location. Placed at X 10000 it spans X 9500 to 10500 and Y
        // -500 to 500, and the hook's positions below are chosen against those numbers.
        Type->LevelBounds = FBox(FVector(-500.0, -500.0, -100.0), FVector(500.0, 500.0, 100.0));
        Location = Locations->RegisterLocation(Type, FPCGPoint(FTransform(FVector(10000.0, 0.0, 0.0)), 1.0f, 1));
        ASSERT_NE(Location, nullptr);
        LocationKey = WorldDebugObjectKey(Location);
    }
    URZ_LocationPrimaryDataAsset* Type = nullptr;
    URZ_Location* Location = nullptr;
    FString LocationKey;
    FWorldDebugTestClock Clock;
};

TEST_F(FWorldDebugLocationFocusTest, ASelectedLocationKeepsWhatLiesInItsBoundsOrIsOfItsTypeAndWhatTheCallerAskedFor)
{
    const FString TypePath = Type->GetPathName();
    FRZ_WorldDebugCaptureHook Hook;
    // The type path is captured by value because the hook is moved into the registration and runs
    // later, inside CaptureAll.
    Hook.Capture = [TypePath](UWorld*, const FBox2D&, FRZ_WorldDebugFrame& Frame) {
        Frame.AddEntry(MakeFoliage(TEXT("inside"), 10200.0, 100.0));
        // Exactly the corner of the placed bounds: 10000 + 500 and 0 - 500.
        Frame.AddEntry(MakeFoliage(TEXT("edge"), 10500.0, -500.0));
        Frame.AddEntry(MakeFoliage(TEXT("outside"), 0.0, 0.0));
        FRZ_WorldDebugEntry OfType = MakeFoliage(TEXT("of-type"), -9000.0, 0.0);
        OfType.Location.LocationType = TypePath;
        Frame.AddEntry(MoveTemp(OfType));
        FRZ_WorldDebugEntry Unplaced = MakeFoliage(TEXT("unplaced"), 10000.0, 0.0);
        // The coordinates lie at the centre of the bounds, so only this flag keeps the entry out:
        // a position that is not valid must not count as inside.
        Unplaced.bHasPosition = false;
        Frame.AddEntry(MoveTemp(Unplaced));
    };
    const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> Registration(GetWorldDebugCaptureHookRegistry(), TEXT("test.Focus"), MoveTemp(Hook), 500);
    AddPawn(FVector(-70000.0, 0.0, 0.0), Controller);
    NamePlayer(Controller, 0, TEXT("Host"));

    FRZ_WorldDebugQuery Query;
    // Upper case on purpose: the selection has to match without regard to case, while the expected
    // list below holds the key as it was made.
    Query.SelectedKey = LocationKey.ToUpper();
    Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Clients);
    Query.Grid = TEXT("SomeGrid");
    const FRZ_WorldDebugFrame Frame = CaptureAll(Query);

    TArray<FString> Kept;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries) Kept.Add(Entry.Key);
    // The comparison covers order as well as content, so a change in the order of capture fails
    // here too.
    EXPECT_EQ(Kept, TArray<FString>({TEXT("player:0"), LocationKey, TEXT("inside"), TEXT("edge"), TEXT("of-type")}))
        << "the player by the caller's mask, the selected location itself, the overlaps (edges inclusive) and the location's "
           "type; not the rest";
    EXPECT_EQ(Frame.FindEntry(TEXT("inside"))->Location.LocationContext, LocationKey);
    EXPECT_FALSE(Frame.FindEntry(TEXT("inside"))->Location.bLocationOwned) << "an overlap, not level-owned";
    // Kept for its type alone: it lies far outside the bounds, so it gets no location context.
    EXPECT_TRUE(Frame.FindEntry(TEXT("of-type"))->Location.LocationContext.IsEmpty());
    EXPECT_EQ(Frame.Query.LayerMask, Query.LayerMask) << "the caller's query goes back into the frame";
    EXPECT_EQ(Frame.Query.Grid, TEXT("SomeGrid"));
    ASSERT_FALSE(Frame.Availability.IsEmpty());
    EXPECT_EQ(Frame.Availability.Last().Label, TEXT("Location focus"));
    EXPECT_EQ(Frame.Availability.Last().Value, TEXT("Level-owned objects and XY overlaps"));

    // Without a selection nothing is narrowed: the foliage layer is simply off.
    Query.SelectedKey.Empty();
    // Same hook and same mask, so the one entry left is the player.
    const FRZ_WorldDebugFrame Plain = CaptureAll(Query);
    EXPECT_EQ(Plain.Entries.Num(), 1);
    EXPECT_TRUE(Plain.Availability.IsEmpty());
}
