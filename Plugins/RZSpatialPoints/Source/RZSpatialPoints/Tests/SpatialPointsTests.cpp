/*
 * Runs the spatial points subsystem in a real game world and checks adding, removing, and the box,
 * tag and radius queries against expected results. The fixture creates a fresh world for each test
 * and destroys it afterwards, and helpers build boxes and reduce results to centre coordinates,
 * mostly sorted because the order found depends on the grid. Small hand-built layouts pin the
 * edges, a random layout is compared with a plain scan, and the last tests cover ids across worlds
 * and points registered by actors.
 */
#include "Components/BoxComponent.h"
#include "Engine/World.h"
#include "NativeGameplayTags.h"
#include "RZ_SpatialPointsWorldSubsystem.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// Camp.Fire lies below Camp in the tag hierarchy and Den stands apart, which gives the tests a
// parent, a child and an unrelated tag.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_SpatialTest_Camp, "SpatialTest.Camp");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_SpatialTest_Camp_Fire, "SpatialTest.Camp.Fire");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_SpatialTest_Den, "SpatialTest.Den");

FGameplayTagContainer TagsOf(std::initializer_list<FGameplayTag> Tags)
{
    FGameplayTagContainer Container;
    for (const FGameplayTag& Tag : Tags) Container.AddTag(Tag);
    return Container;
}

// A box of the given size centred at (X, Y, Z).
FBox BoxAround(double X, double Y, double Z, double Size)
{
    // Size is the full edge length, so a size of 400 around 0 spans -200 to 200.
    const FVector Half(Size * 0.5);
    return FBox(FVector(X, Y, Z) - Half, FVector(X, Y, Z) + Half);
}

// The X of the centres of the found points, in the order found.
std::vector<double> CentresX(const TArray<FRZ_SpatialPoint>& Points)
{
    std::vector<double> Xs;
    for (const FRZ_SpatialPoint& Point : Points) Xs.push_back(Point.Bounds.GetCenter().X);
    return Xs;
}

std::vector<double> Sorted(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values;
}

class FSpatialPointsTest : public ::testing::Test
{
protected:
    void SetUp() override { StartWorld(TEXT("SpatialPointsMap")); }
    void TearDown() override
    {
        // The world has to be destroyed first, so that the collection that follows can free it and
        // its objects before the next test.
        EndWorld();
        CollectGarbage();
    }

    // Play has begun by the time this returns, so actors spawned by a test get BeginPlay as part
    // of spawning. A failed ASSERT leaves only this function, not the test that called it.
    void StartWorld(const TCHAR* Name)
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(Name));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Points = URZ_SpatialPointsWorldSubsystem::Get(World);
        ASSERT_NE(Points, nullptr);
    }

    // Clears both pointers, since the subsystem goes with its world; a second call then does
    // nothing.
    void EndWorld()
    {
        if (World) World->DestroyWorld(false);
        World = nullptr;
        Points = nullptr;
    }

    UWorld* World = nullptr;
    URZ_SpatialPointsWorldSubsystem* Points = nullptr;
};

TEST_F(FSpatialPointsTest, BoxQueryFindsNarrowAndWidePointsThatOverlapInThePlane)
{
    // 400 wide fits a 500 cell; 600 wide spills; 499 at a cell corner is filed by its centre.
    const FRZ_SpatialPointHandle Narrow = Points->AddSpatialPoint(BoxAround(0, 0, 0, 400), {});
    const FRZ_SpatialPointHandle Wide = Points->AddSpatialPoint(BoxAround(2000, 0, 0, 600), {});
    const FRZ_SpatialPointHandle Corner = Points->AddSpatialPoint(FBox(FVector(4001, 4001, 0), FVector(4500, 4500, 10)), {});
    // Far above: the box query ignores height.
    Points->AddSpatialPoint(BoxAround(-3000, 0, 90000, 100), {});
    ASSERT_EQ(Points->Num(), 4);
    EXPECT_FALSE(Points->IsInSpillList(Narrow));
    EXPECT_TRUE(Points->IsInSpillList(Wide));
    EXPECT_FALSE(Points->IsInSpillList(Corner));

    struct FCase
    {
        const char* Name;
        FBox Query;
        std::vector<double> Found;
    };
    // The first three boxes span -200 to 200, 1700 to 2300 and 4001 to 4500, so the first three
    // queries meet an edge or corner exactly and the fourth misses by 0.001. The query 2e7 units
    // wide covers far more blocks than are filled and takes the walk over the filled blocks.
    const FCase Cases[] = {
        {"touching the narrow point's right edge", FBox(FVector(200, -10, 0), FVector(300, 10, 0)), {0}},
        {"touching the wide point's left edge", FBox(FVector(1600, -10, 0), FVector(1700, 10, 0)), {2000}},
        {"sharing only a corner", FBox(FVector(4500, 4500, 0), FVector(4600, 4600, 0)), {4250.5}},
        {"just short of the narrow point", FBox(FVector(200.001, -10, 0), FVector(300, 10, 0)), {}},
        {"inside the wide point, far from its centre cell", FBox(FVector(2290, 0, 0), FVector(2295, 1, 0)), {2000}},
        {"height is not compared", FBox(FVector(-3010, -10, -5), FVector(-2990, 10, 5)), {-3000}},
        {"everything, wider than the filled cells", FBox(FVector(-1e7, -1e7, 0), FVector(1e7, 1e7, 0)), {-3000, 0, 2000, 4250.5}},
        {"nothing near", FBox(FVector(-9000, -9000, 0), FVector(-8000, -8000, 0)), {}},
    };
    TArray<FRZ_SpatialPoint> Found;
    for (const FCase& Case : Cases)
    {
        Found.Add(FRZ_SpatialPoint{}); // the output is emptied first
        Points->QuerySpatialPoints(Case.Query, Found);
        EXPECT_EQ(Sorted(CentresX(Found)), Sorted(Case.Found)) << Case.Name;
    }
}

TEST_F(FSpatialPointsTest, TagQueryMatchesRequiredTagsHierarchically)
{
    Points->AddSpatialPoint(BoxAround(0, 0, 0, 10), TagsOf({TAG_SpatialTest_Camp}));
    Points->AddSpatialPoint(BoxAround(100, 0, 0, 10), TagsOf({TAG_SpatialTest_Camp_Fire}));
    Points->AddSpatialPoint(BoxAround(200, 0, 0, 10), TagsOf({TAG_SpatialTest_Den}));
    Points->AddSpatialPoint(BoxAround(300, 0, 0, 10), TagsOf({TAG_SpatialTest_Camp_Fire, TAG_SpatialTest_Den}));
    Points->AddSpatialPoint(BoxAround(400, 0, 0, 10), {});
    // Covers all five boxes, so the tags alone decide what each case finds.
    const FBox All(FVector(-50, -50, 0), FVector(450, 50, 0));
    struct FCase
    {
        const char* Name;
        FGameplayTagContainer Required;
        std::vector<double> Found;
    };
    // The expected lists are written in ascending order, because only the found side is sorted
    // below.
    const FCase Cases[] = {
        {"a parent matches its children", TagsOf({TAG_SpatialTest_Camp}), {0, 100, 300}},
        {"a child does not match its parent", TagsOf({TAG_SpatialTest_Camp_Fire}), {100, 300}},
        {"all required tags", TagsOf({TAG_SpatialTest_Camp, TAG_SpatialTest_Den}), {300}},
        {"no requirement keeps everything", {}, {0, 100, 200, 300, 400}},
    };
    TArray<FRZ_SpatialPoint> Found;
    for (const FCase& Case : Cases)
    {
        // Found still holds the previous case's points, so this also relies on the query emptying
        // it.
        Points->QuerySpatialPointWithTags(All, Case.Required, Found);
        EXPECT_EQ(Sorted(CentresX(Found)), Case.Found) << Case.Name;
    }
}

TEST_F(FSpatialPointsTest, RadiusQueryMeasuresToTheBoxIn3D)
{
    Points->AddSpatialPoint(BoxAround(0, 0, 0, 100), {});        // distance 0 from the origin
    Points->AddSpatialPoint(BoxAround(350, 0, 0, 100), {});      // nearest face 300 away
    Points->AddSpatialPoint(BoxAround(0, 0, 5000, 100), {});     // straight above, 4950 away
    Points->AddSpatialPoint(BoxAround(-1000, 0, 0, 1200), {});   // wide, its face 400 away
    struct FCase
    {
        float Radius;
        std::vector<double> Found;
    };
    // A radius of 300 reaches the face at 300 exactly, as 90000 <= 90000, and 299 does not. At
    // 4950 the value 0 appears twice, for the origin and the point overhead; the square, 24502500,
    // is even and below 2^25, so a float holds it exactly.
    const FCase Cases[] = {{10.0f, {0}}, {300.0f, {0, 350}}, {299.0f, {0}}, {400.0f, {-1000, 0, 350}}, {4950.0f, {-1000, 0, 0, 350}}};
    TArray<FRZ_SpatialPoint> Found;
    for (const FCase& Case : Cases)
    {
        Points->QuerySpatialPointsInRadius(FVector::ZeroVector, Case.Radius, Found);
        EXPECT_EQ(Sorted(CentresX(Found)), Case.Found) << "radius " << Case.Radius;
    }
    // The box query over the same cube keeps the point overhead.
    Points->QuerySpatialPoints(BoxAround(0, 0, 0, 20), Found);
    // The query spans -10 to 10, which meets the origin box and, with height ignored, the one at
    // 5000.
    EXPECT_EQ(Found.Num(), 2);
}

TEST_F(FSpatialPointsTest, RemovingTakesThePointOutOfItsCellOrTheSpillList)
{
    const FRZ_SpatialPointHandle Narrow = Points->AddSpatialPoint(BoxAround(0, 0, 0, 100), {});
    const FRZ_SpatialPointHandle Wide = Points->AddSpatialPoint(BoxAround(0, 0, 0, 1000), {});
    // Filed in the same block as Narrow and last in the slots, so removing Narrow moves this point
    // from slot 2 to slot 0. The queries below then find it only if its entry was renumbered.
    const FRZ_SpatialPointHandle Kept = Points->AddSpatialPoint(BoxAround(10, 0, 0, 100), {});
    const FBox Query = BoxAround(0, 0, 0, 50);
    TArray<FRZ_SpatialPoint> Found;

    Points->RemoveSpatialPoint(Narrow);
    Points->RemoveSpatialPoint(Wide);
    Points->QuerySpatialPoints(Query, Found);
    EXPECT_EQ(CentresX(Found), std::vector<double>{10});

    // Removed twice, never added: nothing changes.
    FRZ_SpatialPointHandle Unknown;
    // Ids count up one at a time, so one this far ahead has not been given out.
    Unknown.Id = Kept.Id + 1000;
    Points->RemoveSpatialPoint(Narrow);
    Points->RemoveSpatialPoint(Unknown);
    Points->QuerySpatialPoints(Query, Found);
    EXPECT_EQ(CentresX(Found), std::vector<double>{10});
    EXPECT_EQ(Points->Num(), 1);
}

TEST_F(FSpatialPointsTest, QueriesAgreeWithAPlainScanAfterPointsComeAndGo)
{
    // Points of every size over a few blocks of cells, half of them removed again in a shuffled
    // order: every query must still find exactly what a scan of the remaining points finds.
    std::mt19937 Random(7);
    // With 500 unit cells this spreads the centres over cells -12 to 11, which is blocks -2 to 1
    // on each axis.
    std::uniform_real_distribution<double> Place(-6000.0, 6000.0);
    // Sizes above 500 go to the spill list, so both kinds of storage get a good share.
    std::uniform_real_distribution<double> Size(1.0, 1400.0);
    struct FKept
    {
        FRZ_SpatialPointHandle Handle;
        FBox Bounds;
        bool bTagged = false;
    };
    std::vector<FKept> All;
    for (int32 Index = 0; Index < 400; ++Index)
    {
        const FBox Bounds = BoxAround(Place(Random), Place(Random), Place(Random), Size(Random));
        const bool bTagged = Index % 2 == 0;
        All.push_back({Points->AddSpatialPoint(Bounds, bTagged ? TagsOf({TAG_SpatialTest_Camp_Fire}) : FGameplayTagContainer()), Bounds, bTagged});
    }
    std::shuffle(All.begin(), All.end(), Random);
    // After the shuffle the first 200 go and the last 200 stay, so holes open all over the slots.
    for (size_t Index = 0; Index < All.size() / 2; ++Index) Points->RemoveSpatialPoint(All[Index].Handle);
    const std::vector<FKept> Remaining(All.begin() + All.size() / 2, All.end());
    ASSERT_EQ(Points->Num(), static_cast<int32>(Remaining.size()));

    // Folds a box into one number so that results can be compared as sorted lists. Stored bounds
    // come back unchanged, so equal boxes give equal doubles and no tolerance is needed.
    auto Key = [](const FBox& Box) { return Box.Min.X * 1e-3 + Box.Min.Y + Box.Max.Z * 1e3; };
    TArray<FRZ_SpatialPoint> Found;
    for (int32 Query = 0; Query < 60; ++Query)
    {
        const FBox Box = BoxAround(Place(Random), Place(Random), 0.0, Size(Random) * 4.0);
        const FVector Centre(Place(Random), Place(Random), Place(Random));
        const float Radius = static_cast<float>(Size(Random));
        std::vector<double> InBox, Tagged, InRadius;
        for (const FKept& Point : Remaining)
        {
            const bool bOverlaps = Point.Bounds.Min.X <= Box.Max.X && Point.Bounds.Max.X >= Box.Min.X && Point.Bounds.Min.Y <= Box.Max.Y &&
                                   Point.Bounds.Max.Y >= Box.Min.Y;
            if (bOverlaps) InBox.push_back(Key(Point.Bounds));
            if (bOverlaps && Point.bTagged) Tagged.push_back(Key(Point.Bounds));
            // Squares the radius in float, as the query does, so rounding cannot make the two
            // disagree at the border.
            if (Point.Bounds.ComputeSquaredDistanceToPoint(Centre) <= Radius * Radius) InRadius.push_back(Key(Point.Bounds));
        }
        auto Keys = [&Key](const TArray<FRZ_SpatialPoint>& Points) {
            std::vector<double> Out;
            for (const FRZ_SpatialPoint& Point : Points) Out.push_back(Key(Point.Bounds));
            return Sorted(Out);
        };
        Points->QuerySpatialPoints(Box, Found);
        EXPECT_EQ(Keys(Found), Sorted(InBox)) << "box query " << Query;
        // Asks for the parent tag while the points carry Camp.Fire, so the hierarchy is exercised
        // too.
        Points->QuerySpatialPointWithTags(Box, TagsOf({TAG_SpatialTest_Camp}), Found);
        EXPECT_EQ(Keys(Found), Sorted(Tagged)) << "tag query " << Query;
        Points->QuerySpatialPointsInRadius(Centre, Radius, Found);
        EXPECT_EQ(Keys(Found), Sorted(InRadius)) << "radius query " << Query;
    }
    // Removing the rest must leave neither the cells nor the spill list with entries, which the
    // wide query afterwards checks.
    for (const FKept& Point : Remaining) Points->RemoveSpatialPoint(Point.Handle);
    EXPECT_EQ(Points->Num(), 0);
    Points->QuerySpatialPoints(FBox(FVector(-1e6), FVector(1e6)), Found);
    EXPECT_TRUE(Found.IsEmpty());
}

TEST_F(FSpatialPointsTest, IdsRunOnAcrossWorlds)
{
    // Compared only with each other, since earlier tests in the same process may have taken ids
    // already.
    const int32 First = Points->AddSpatialPoint(BoxAround(0, 0, 0, 10), {}).Id;
    const int32 Second = Points->AddSpatialPoint(BoxAround(0, 0, 0, 10), {}).Id;
    EXPECT_EQ(Second, First + 1);
    EndWorld();
    StartWorld(TEXT("SpatialPointsSecondMap"));
    EXPECT_EQ(Points->Num(), 0) << "every world has points of its own";
    // The counter is not reset by the new world, so a handle from the first world cannot match a
    // point in the second.
    EXPECT_EQ(Points->AddSpatialPoint(BoxAround(0, 0, 0, 10), {}).Id, Second + 1);
}

// A placed actor registers its box once, when play begins; the point is the world's from then on: it
// keeps the bounds it was registered with when the actor moves, and outlives the actor.
TEST_F(FSpatialPointsTest, APlacedActorsPointStaysQueryableAfterTheActorIsDestroyed)
{
    // Spawning is deferred because the actor registers in BeginPlay, which FinishSpawning
    // triggers: the tags and extent set in between are the ones registered.
    auto SpawnPointActor = [this](double X) {
        ARZ_SpatialPointActor* Actor = World->SpawnActorDeferred<ARZ_SpatialPointActor>(ARZ_SpatialPointActor::StaticClass(), FTransform(FVector(X, 0, 0)));
        Actor->PointTags = TagsOf({TAG_SpatialTest_Den});
        Actor->BoxComponent->SetBoxExtent(FVector(50, 60, 70));
        Actor->FinishSpawning(FTransform(FVector(X, 0, 0)));
        return Actor;
    };
    ARZ_SpatialPointActor* Going = SpawnPointActor(1000);
    ARZ_SpatialPointActor* Moving = SpawnPointActor(3000);
    ASSERT_NE(Going, nullptr);
    ASSERT_NE(Moving, nullptr);
    ASSERT_EQ(Points->Num(), 2);

    TArray<FRZ_SpatialPoint> Found;
    Points->QuerySpatialPointWithTags(BoxAround(1000, 0, 0, 10), TagsOf({TAG_SpatialTest_Den}), Found);
    ASSERT_EQ(Found.Num(), 1);
    // The extent is half the size, so 50, 60, 70 around (1000, 0, 0) gives these corners.
    EXPECT_EQ(Found[0].Bounds.Min, FVector(950, -60, -70));
    EXPECT_EQ(Found[0].Bounds.Max, FVector(1050, 60, 70));

    Going->Destroy();
    EXPECT_TRUE(Going->IsActorBeingDestroyed());
    EXPECT_EQ(Points->Num(), 2);
    Points->QuerySpatialPointWithTags(BoxAround(1000, 0, 0, 10), TagsOf({TAG_SpatialTest_Den}), Found);
    ASSERT_EQ(Found.Num(), 1) << "the destroyed actor's point is still found";
    EXPECT_EQ(Found[0].Bounds.Min, FVector(950, -60, -70));
    EXPECT_TRUE(Found[0].Tags.HasTagExact(TAG_SpatialTest_Den));

    // A moved actor's point stays where it was registered, and stays when that actor goes too.
    Moving->SetActorLocation(FVector(6000, 0, 0));
    Points->QuerySpatialPoints(BoxAround(6000, 0, 0, 10), Found);
    EXPECT_TRUE(Found.IsEmpty());
    Moving->Destroy();
    Points->QuerySpatialPoints(BoxAround(3000, 0, 0, 10), Found);
    ASSERT_EQ(Found.Num(), 1);
    EXPECT_EQ(Found[0].Bounds.GetCenter().X, 3000);
    EXPECT_EQ(Points->Num(), 2);
}
}
