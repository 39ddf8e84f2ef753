// Queries of the grids by box, tag, tags and all, their capacity hints, and the four filters.

#include "Components/StaticMeshComponent.h"
#include "GridQueryTestWorld.h"

using namespace GridQueryTest;

namespace
{
// Three tags form one branch, A above A.B above A.B.C, and Other stands apart. QueryAll's ignored
// tags are tested against this hierarchy.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_QueryTest_A, "QueryTest.A");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_QueryTest_A_B, "QueryTest.A.B");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_QueryTest_A_B_C, "QueryTest.A.B.C");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_QueryTest_Other, "QueryTest.Other");

// A child class of AActor with nothing of its own, which lets the class filters tell a derived
// class from its parent.
class AQueryTestPawnLike : public AActor
{
    DECLARE_CLASS(AQueryTestPawnLike, AActor)

public:
    AQueryTestPawnLike() = default;
};

// Builds an item by hand, without a grid. Its manager ID stays -1, so the instance index is what
// tells the results of a filter apart.
FRZ_GridQueryItem ItemWithBox(const FBox& Bounds, int32 InstanceIndex, UClass* ClassType = nullptr)
{
    FRZ_GridQueryItem Item;
    Item.BoundingBox = Bounds;
    Item.InstanceIndex = InstanceIndex;
    Item.ClassType = ClassType;
    return Item;
}

class FGridQueries : public FGridQueryWorld
{
protected:
    // Starts from an empty array each time, because the queries append to the array they are given
    // and their filter also covers what was there before.
    TArray<FRZ_GridQueryItem> QueryTag(const FGameplayTag& Tag, const FBox& Box, float Distance, bool bAABB)
    {
        TArray<FRZ_GridQueryItem> Found;
        Grids()->QueryByTag(Box, Found, Tag, Distance, bAABB);
        return Found;
    }
};
}

IMPLEMENT_CLASS(AQueryTestPawnLike);

TEST_F(FGridQueries, CandidatesComeFromNearbyCellsAndTheFiltersMakeTheChoice)
{
    URZ_GridQueryManager* Manager = NewManager(TAG_QueryTest_A);
    // 0: overlaps the query box; 1: in the next cell, 450 units from the box's edge; 2: far away.
    Manager->AddInstance(CubeAt(500, 500, 0, 100), 0);
    // Spans 1450 to 1550 in X. Its near side is 450 from the query's edge at 1000 and its centre
    // is 1000 from the query's centre, the two limits tried in the rows below.
    Manager->AddInstance(CubeAt(1500, 500, 0, 100), 1);
    Manager->AddInstance(CubeAt(9500, 500, 0, 100), 2);
    // Covers 0 to 1000 in X and Y, so its far edge lies on the border of the cell that holds item
    // 1. That makes item 1 a candidate although the boxes do not meet.
    const FBox Query = CubeAt(500, 500, 0, 1000);

    // The flag chooses the measure: the gap between boxes when true, the distance between centres
    // when false. A distance of 0 means touching or overlapping for boxes, but no filtering at all
    // for centres.
    struct FRow
    {
        const char* Case;
        float Distance;
        bool bAABB;
        TArray<int32> Expected;
    };
    const FRow Rows[] = {
        {"no filtering: the candidates of nearby cells", 0.0f, false, {0, 1}},
        {"boxes touching or overlapping", 0.0f, true, {0}},
        {"box distance short of the neighbour", 449.0f, true, {0}},
        {"box distance reaches the neighbour", 450.0f, true, {0, 1}},
        {"a negative distance acts like its absolute value", -450.0f, true, {0, 1}},
        {"centre distance below the neighbour", 999.0f, false, {0}},
        {"centre distance exactly at the neighbour keeps it", 1000.0f, false, {0, 1}},
    };
    for (const FRow& Row : Rows)
    {
        EXPECT_EQ(InstancesOf(QueryTag(TAG_QueryTest_A, Query, Row.Distance, Row.bAABB)), Row.Expected) << Row.Case;
    }
    // Box queries look at X and Y only: a query box far above still finds the candidates.
    EXPECT_EQ(InstancesOf(QueryTag(TAG_QueryTest_A, CubeAt(500, 500, 90000, 1000), 0.0f, false)), TArray<int32>({0, 1}));
    // An empty tag, or one without a grid, finds nothing.
    EXPECT_TRUE(QueryTag(FGameplayTag(), Query, 0.0f, false).IsEmpty());
    // This tag has no grid because no manager was made for it in this test; the query copes and
    // returns nothing.
    EXPECT_TRUE(QueryTag(TAG_QueryTest_Other, Query, 0.0f, false).IsEmpty());
}

TEST_F(FGridQueries, CellsAreVisitedRowByRowNewestFirstAndOverflowComesLast)
{
    URZ_GridQueryManager* Manager = NewManager(TAG_QueryTest_A);
    // The items are added in an order unlike the expected one, so the result can only come from
    // the order in which cells are visited.
    Manager->AddInstance(CubeAt(1500, 1500, 0, 10), 0);  // cell (1, 1)
    Manager->AddInstance(CubeAt(500, 1500, 0, 10), 1);   // cell (0, 1)
    Manager->AddInstance(CubeAt(1500, 500, 0, 10), 2);   // cell (1, 0)
    Manager->AddInstance(CubeAt(1600, 500, 0, 10), 3);   // cell (1, 0), newer
    // A box 2000 wide is stored apart from the small ones, in a coarser level that is visited
    // after them.
    const FRZ_GridQueryItem Level1 = Manager->AddInstance(CubeAt(2000, 2000, 0, 2000), 4);
    // A move may put an item on the overflow list; every query of the grid returns it.
    FRZ_GridQueryItem Huge = Level1;
    Huge.BoundingBox = CubeAt(5000000, 5000000, 0, 1500000);
    // The item keeps its manager and instance number, so it is still number 4 after the move, only
    // with a box too large for the cells.
    Manager->Move(Level1, Huge, Level1.BoundingBox, Huge.BoundingBox);
    Manager->AddInstance(CubeAt(2500, 2500, 0, 2000), 5);

    // Row Y 0 comes first, where cell (1, 0) gives 3 before the older 2. Row Y 1 follows with 1
    // from cell (0, 1) and 0 from cell (1, 1). Then comes 5 from the coarser level, and last the
    // overflow item 4.
    EXPECT_EQ(InstancesOf(QueryTag(TAG_QueryTest_A, FBox(FVector(0, 0, 0), FVector(1999, 1999, 0)), 0.0f, false)),
              TArray<int32>({3, 2, 1, 0, 5, 4}));
    // Nothing is stored near this place, so the overflow item comes back alone, though its own box
    // is millions of units away.
    EXPECT_EQ(InstancesOf(QueryTag(TAG_QueryTest_A, CubeAt(-900000, -900000, 0, 10), 0.0f, false)), TArray<int32>({4}));
    // The distance filter removes it like any other item.
    EXPECT_TRUE(QueryTag(TAG_QueryTest_A, CubeAt(-900000, -900000, 0, 10), 1000.0f, false).IsEmpty());
}

TEST_F(FGridQueries, AQueryWiderThanTheOccupiedCellsFindsTheSameInTheSameOrder)
{
    // A few items spread over a very wide area: the query spans far more cells than exist.
    URZ_GridQueryManager* Manager = NewManager(TAG_QueryTest_A);
    const FVector Centres[] = {{-3e6, 2e6, 0}, {4e6, -1e6, 0}, {-2e6, -2e6, 0}, {1e6, 2e6, 0}, {1.5e6, 2e6, 0}};
    for (int32 Index = 0; Index < 5; ++Index) Manager->AddInstance(CubeAt(Centres[Index].X, Centres[Index].Y, 0, 10), Index);
    // With cells 1000 wide this query spans about 20,000 of them each way, some 400 million, while
    // five items exist. Walking every cell in the range would be far too slow.
    const TArray<int32> Found = InstancesOf(QueryTag(TAG_QueryTest_A, CubeAt(0, 0, 0, 2e7), 0.0f, false));
    // The order is still by row and then by column: Y -2,000,000 gives 2, Y -1,000,000 gives 1,
    // and the shared row at Y 2,000,000 gives 0, 3 and 4 by rising X.
    EXPECT_EQ(Found, TArray<int32>({2, 1, 0, 3, 4}));
}

TEST_F(FGridQueries, QueriesAppendAndTheFilterRunsOverEarlierEntriesToo)
{
    URZ_GridQueryManager* Manager = NewManager(TAG_QueryTest_A);
    Manager->AddInstance(CubeAt(100, 100, 0, 10), 0);
    TArray<FRZ_GridQueryItem> Found;
    Grids()->QueryByTag(CubeAt(100, 100, 0, 10), Found, TAG_QueryTest_A, 0.0f, false);
    Grids()->QueryByTag(CubeAt(100, 100, 0, 10), Found, TAG_QueryTest_A, 0.0f, false);
    EXPECT_EQ(InstancesOf(Found), TArray<int32>({0, 0}));

    // This item is in no grid; it stands for an entry left in the array by earlier work, and sits
    // first to show that the filter starts at the beginning.
    Found.Insert(ItemWithBox(CubeAt(50000, 0, 0, 10), 9), 0);
    // The query appends a third copy of item 0, then filters the whole array by centre distance.
    // Item 9 lies about 49,900 away and is removed, leaving the three copies.
    Grids()->QueryByTag(CubeAt(100, 100, 0, 10), Found, TAG_QueryTest_A, 100.0f, false);
    EXPECT_EQ(InstancesOf(Found), TArray<int32>({0, 0, 0}));
}

TEST_F(FGridQueries, TheCapacityHintStartsAt128AndGrowsInPowersOfTwoOnly)
{
    URZ_GridQueryManager* Manager = NewManager(TAG_QueryTest_A);
    // Items 4000 apart fall into separate cells, so the size of the query box controls how many
    // candidates are found.
    for (int32 Index = 0; Index < 200; ++Index) Manager->AddInstance(CubeAt(10.0 + Index * 4000.0, 0, 0, 10), Index);
    // The hint is 0 until the tag has been queried for the first time.
    EXPECT_EQ(Grids()->GetQueryCapacityHint(TAG_QueryTest_A), 0);

    TArray<FRZ_GridQueryItem> Found;
    // One small query finds few candidates, so the hint takes its lowest value, 128, and the array
    // is reserved to match.
    Grids()->QueryByTag(CubeAt(10, 0, 0, 10), Found, TAG_QueryTest_A, 0.0f, false);
    EXPECT_EQ(Grids()->GetQueryCapacityHint(TAG_QueryTest_A), 128);
    EXPECT_GE(Found.Max(), 128);

    TArray<FRZ_GridQueryItem> Everything;
    Grids()->QueryByTag(FBox(FVector(-1000, -1000, 0), FVector(900000, 1000, 0)), Everything, TAG_QueryTest_A, 0.0f, false);
    ASSERT_EQ(Everything.Num(), 200);
    // 200 candidates do not fit in 128, so the hint rises to the next power of two.
    EXPECT_EQ(Grids()->GetQueryCapacityHint(TAG_QueryTest_A), 256);

    TArray<FRZ_GridQueryItem> Small;
    Grids()->QueryByTag(CubeAt(10, 0, 0, 10), Small, TAG_QueryTest_A, 0.0f, false);
    // A small result does not lower the hint again, and a new array is reserved at the larger size
    // from the start.
    EXPECT_EQ(Grids()->GetQueryCapacityHint(TAG_QueryTest_A), 256);
    EXPECT_GE(Small.Max(), 256);

    // The hint follows the candidates the grid returned, before the filter narrowed them.
    URZ_GridQueryManager* Crowded = NewManager(TAG_QueryTest_Other);
    // 300 items 3 units apart end at X 907, all within one cell, so a query of that cell meets
    // every one of them as a candidate.
    for (int32 Index = 0; Index < 300; ++Index) Crowded->AddInstance(CubeAt(10.0 + Index * 3.0, 500, 0, 1), Index);
    TArray<FRZ_GridQueryItem> Narrowed;
    Grids()->QueryByTag(CubeAt(10, 500, 0, 1), Narrowed, TAG_QueryTest_Other, 0.0f, true);
    EXPECT_EQ(InstancesOf(Narrowed), TArray<int32>({0}));
    // One item is left after the filter, but the hint follows the 300 candidates, and the next
    // power of two is 512. Each tag has its own hint, so the 256 of the other grid plays no part.
    EXPECT_EQ(Grids()->GetQueryCapacityHint(TAG_QueryTest_Other), 512);
}

TEST_F(FGridQueries, QueryAllSkipsIgnoredTagsAndTheTagsBelowThemOnly)
{
    // One item per grid, created in the order A.B.C, Other, A, A.B.
    const FGameplayTag Tags[] = {TAG_QueryTest_A_B_C, TAG_QueryTest_Other, TAG_QueryTest_A, TAG_QueryTest_A_B};
    // The instance index equals the position in Tags, so a result can be read as the list of grids
    // visited.
    for (int32 Index = 0; Index < 4; ++Index) NewManager(Tags[Index])->AddInstance(CubeAt(100, 100, 0, 10), Index);

    struct FRow
    {
        const char* Case;
        FGameplayTagContainer Ignored;
        TArray<int32> Expected;
    };
    const FRow Rows[] = {
        {"nothing ignored: grids in the order of creation", {}, {0, 1, 2, 3}},
        {"A.B ignores A.B and A.B.C, not A", FGameplayTagContainer(TAG_QueryTest_A_B), {1, 2}},
        {"A ignores the whole branch", FGameplayTagContainer(TAG_QueryTest_A), {1}},
        {"A.B.C ignores itself only", FGameplayTagContainer(TAG_QueryTest_A_B_C), {1, 2, 3}},
    };
    for (const FRow& Row : Rows)
    {
        TArray<FRZ_GridQueryItem> Found;
        Grids()->QueryAll(CubeAt(100, 100, 0, 10), Found, 0.0f, Row.Ignored, false);
        EXPECT_EQ(InstancesOf(Found), Row.Expected) << Row.Case;
    }

    TArray<FRZ_GridQueryItem> ByTags;
    Grids()->QueryByTags(CubeAt(100, 100, 0, 10), ByTags, FGameplayTagContainer({TAG_QueryTest_A_B, TAG_QueryTest_Other}), 0.0f, true);
    // The grids are visited in the order of the container, not of their creation, hence 3 before
    // 1. Asking for A.B does not bring in item 0 from A.B.C below it: the tags are matched exactly
    // here.
    EXPECT_EQ(InstancesOf(ByTags), TArray<int32>({3, 1}));
}

TEST_F(FGridQueries, ActorResultsListAnOwnerOncePerItemAndSkipRemovedManagers)
{
    URZ_GridQueryManager* Pawn = Grids()->AddNewManager(World->SpawnActor<AQueryTestPawnLike>(AQueryTestPawnLike::StaticClass(), FVector::ZeroVector,
                                                                                               FRotator::ZeroRotator),
                                                        URZ_GridQueryManager::StaticClass(), TAG_QueryTest_A);
    URZ_GridQueryManager* Plain = NewManager(TAG_QueryTest_A);
    URZ_GridQueryManager* Gone = NewManager(TAG_QueryTest_A);
    AActor* MeshOwner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    // The manager made for this mesh is owned by a component and not by an actor, so its item can
    // appear in the mesh results but not among the actors.
    UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(MeshOwner);
    Mesh->RegisterComponent();
    URZ_GridQueryManager* MeshManager = Grids()->AddNewManager(Mesh, URZ_GridQueryManager::StaticClass(), TAG_QueryTest_A);
    Pawn->AddInstance(CubeAt(100, 100, 0, 10), 0);
    Pawn->AddInstance(CubeAt(120, 100, 0, 10), 1);
    Plain->AddInstance(CubeAt(140, 100, 0, 10), INDEX_NONE);
    Gone->AddInstance(CubeAt(160, 100, 0, 10), INDEX_NONE);
    MeshManager->AddInstance(CubeAt(180, 100, 0, 10), 7);
    // Removed after its item was added, so that the queries below would show it if anything of the
    // manager were left behind.
    Grids()->RemoveManager(Gone);
    AActor* const PawnActor = Cast<AActor>(Pawn->GetOwner());
    AActor* const PlainActor = Cast<AActor>(Plain->GetOwner());
    const FBox Query = CubeAt(100, 100, 0, 400);

    // Items are walked from last to first (the cell lists are newest first).
    TArray<AActor*> Actors;
    Grids()->QueryByTagGetActors(Query, Actors, TAG_QueryTest_A, 0.0f, true);
    // The pawn owns two items and is listed twice. The mesh item and the removed manager's item
    // add nothing.
    EXPECT_EQ(Actors, TArray<AActor*>({PawnActor, PawnActor, PlainActor}));

    // The array starts with an actor that does not match the class, which shows that the results
    // are appended and earlier entries are not filtered.
    TArray<AActor*> ByClass = {PlainActor};
    Grids()->QueryByClassGetActors(Query, ByClass, {AQueryTestPawnLike::StaticClass()}, TAG_QueryTest_A, 0.0f, true);
    EXPECT_EQ(ByClass, TArray<AActor*>({PlainActor, PawnActor, PawnActor}));
    TArray<AActor*> ByClassEverywhere;
    // A null class in the list is passed over, and AActor also matches its child class. The empty
    // tag searches all grids here, whereas QueryByTag finds nothing with one.
    Grids()->QueryByClassGetActors(Query, ByClassEverywhere, {nullptr, AActor::StaticClass()}, FGameplayTag(), 0.0f, true);
    EXPECT_EQ(ByClassEverywhere, TArray<AActor*>({PawnActor, PawnActor, PlainActor}));

    TArray<AActor*> All;
    Grids()->QueryAllGetActors(Query, All, 0.0f, {});
    EXPECT_EQ(All.Num(), 3);

    TArray<UStaticMeshComponent*> Meshes;
    Grids()->QueryByTagGetStaticMeshComponent(Query, Meshes, TAG_QueryTest_A, 0.0f, true);
    EXPECT_EQ(Meshes, TArray<UStaticMeshComponent*>({Mesh}));
}

TEST(GridQueryFilters, ClassTypeKeepsTheClassAndItsChildrenAndEmptiesWithoutAClass)
{
    // The last item has no class, as the empty item does, and none of the class filters may keep
    // it.
    TArray<FRZ_GridQueryItem> Items = {ItemWithBox(FBox(), 0, AActor::StaticClass()), ItemWithBox(FBox(), 1, AQueryTestPawnLike::StaticClass()),
                                       ItemWithBox(FBox(), 2, UStaticMeshComponent::StaticClass()), ItemWithBox(FBox(), 3, nullptr)};
    // The filters change the array in place, so each one gets a fresh copy of the items.
    TArray<FRZ_GridQueryItem> Filtered = Items;
    URZ_GridQuerySubsystem::FilterByClassType(Filtered, AActor::StaticClass());
    EXPECT_EQ(InstancesOf(Filtered), TArray<int32>({0, 1}));
    Filtered = Items;
    URZ_GridQuerySubsystem::FilterByClassType(Filtered, AQueryTestPawnLike::StaticClass());
    EXPECT_EQ(InstancesOf(Filtered), TArray<int32>({1}));
    Filtered = Items;
    URZ_GridQuerySubsystem::FilterByClassType(Filtered, nullptr);
    EXPECT_TRUE(Filtered.IsEmpty());
}

TEST(GridQueryFilters, BoxDistanceMeasuresTheGapOnEveryAxisAndIgnoresAnInvalidQueryBox)
{
    // Spans -50 to 50 on each axis; the gaps noted beside the items are measured from these faces.
    const FBox Query = CubeAt(0, 0, 0, 100);
    TArray<FRZ_GridQueryItem> Items = {
        ItemWithBox(CubeAt(0, 0, 0, 10), 0),      // inside
        ItemWithBox(CubeAt(100, 0, 0, 100), 1),   // touching
        ItemWithBox(CubeAt(130, 0, 0, 100), 2),   // 30 away in X
        ItemWithBox(CubeAt(130, 140, 0, 100), 3), // 30 and 40 away: 50
        ItemWithBox(CubeAt(0, 0, 160, 100), 4),   // 60 away in Z
    };
    struct FRow
    {
        float Distance;
        TArray<int32> Expected;
    };
    // The limit is inclusive: the item with gaps 30 and 40, so 50 in all, is kept at 50 and
    // dropped at 49.9. The rows need not keep the same order as the distances.
    const FRow Rows[] = {{0.0f, {0, 1}}, {30.0f, {0, 1, 2}}, {50.0f, {0, 1, 2, 3}}, {49.9f, {0, 1, 2}}, {60.0f, {0, 1, 2, 3, 4}}};
    for (const FRow& Row : Rows)
    {
        TArray<FRZ_GridQueryItem> Filtered = Items;
        URZ_GridQuerySubsystem::FilterByAABBDistance(Filtered, Query, Row.Distance);
        EXPECT_EQ(InstancesOf(Filtered), Row.Expected) << Row.Distance;
    }
    // With an invalid query box there is nothing to measure from, and the filter leaves the array
    // alone instead of emptying it.
    TArray<FRZ_GridQueryItem> Unchanged = Items;
    URZ_GridQuerySubsystem::FilterByAABBDistance(Unchanged, FBox(), 0.0f);
    EXPECT_EQ(Unchanged.Num(), Items.Num());
}

TEST(GridQueryFilters, CentreDistanceIsThreeDimensionalAndInclusive)
{
    // Item 0 is exactly 500 away (300 and 400 on two axes). Item 1 has a face at 496 but its
    // centre at 501, so it shows that the centre is what counts.
    TArray<FRZ_GridQueryItem> Items = {ItemWithBox(CubeAt(300, 0, 400, 10), 0), ItemWithBox(CubeAt(0, 0, 501, 10), 1),
                                       ItemWithBox(CubeAt(-100, 0, 0, 10), 2)};
    TArray<FRZ_GridQueryItem> Filtered = Items;
    URZ_GridQuerySubsystem::FilterByDistance(nullptr, Filtered, FVector::ZeroVector, 500.0f);
    EXPECT_EQ(InstancesOf(Filtered), TArray<int32>({0, 2}));
    Filtered = Items;
    // A distance of 0 switches this filter off, so all three items stay.
    URZ_GridQuerySubsystem::FilterByDistance(nullptr, Filtered, FVector::ZeroVector, 0.0f);
    EXPECT_EQ(Filtered.Num(), 3);
}

TEST(GridQueryFilters, TheAnisotropicFilterKeepsWhatReachesIntoTheViewCone)
{
    // Camera at the origin looking along +X, 45 degrees to each side and 30 up and down.
    TArray<FRZ_GridQueryItem> Items = {
        ItemWithBox(CubeAt(1000, 0, 0, 100), 0),    // straight ahead
        ItemWithBox(CubeAt(-1000, 0, 0, 100), 1),   // behind
        ItemWithBox(CubeAt(1000, 1040, 0, 100), 2), // straddles the side of the cone
        ItemWithBox(CubeAt(1000, 1200, 0, 100), 3), // beside the cone
        ItemWithBox(CubeAt(1000, 0, 560, 100), 4),  // straddles the top (tan 30 x depth 1050 = 606)
        ItemWithBox(CubeAt(1000, 0, 700, 100), 5),  // above
        ItemWithBox(CubeAt(1000, 890, 535, 100), 6), // within each half-angle alone, outside the ellipse
        ItemWithBox(CubeAt(-40, 0, 0, 100), 7),     // around the camera: its far side is ahead
    };
    TArray<FRZ_GridQueryItem> Filtered = Items;
    URZ_GridQuerySubsystem::FilterByAnisotropicAngle(Filtered, FVector::ZeroVector, FRotator::ZeroRotator, 30.0f, 45.0f);
    // Items are measured at their far depth, here 1050, where the cone reaches 1050 sideways and
    // 606 up. Item 2 begins at 990 and stays; item 3 begins at 1150 and goes. Item 6 is at 840 /
    // 1050 and 485 / 606, each 0.8, but 0.64 + 0.64 is 1.28, above the ellipse's limit of 1.
    EXPECT_EQ(InstancesOf(Filtered), TArray<int32>({0, 2, 4, 7}));

    // From (1000, 0, 0) turned to look along +Y: the items beside the first view are ahead, the one
    // around the camera stays, the rest are far to the side or above at little depth.
    Filtered = Items;
    URZ_GridQuerySubsystem::FilterByAnisotropicAngle(Filtered, FVector(1000, 0, 0), FRotator(0, 90, 0), 30.0f, 45.0f);
    // Item 6 is now straight ahead with its far side at depth 940, where the cone reaches about
    // 543 up. Its underside at 485 is below that, so it is kept this time. Item 4 has a depth of
    // only 50 and lies far above the cone.
    EXPECT_EQ(InstancesOf(Filtered), TArray<int32>({0, 2, 3, 6}));

    struct FRow
    {
        float Pitch;
        float Yaw;
    };
    // Each row has one half-angle outside the open range from 0 to 90 degrees and one that is
    // usable, so a single bad angle is enough to empty the array.
    const FRow Unusable[] = {{0.0f, 45.0f}, {30.0f, 0.0f}, {-30.0f, 45.0f}, {30.0f, -45.0f}, {90.0f, 45.0f}, {30.0f, 90.0f}};
    for (const FRow& Row : Unusable)
    {
        TArray<FRZ_GridQueryItem> Emptied = Items;
        URZ_GridQuerySubsystem::FilterByAnisotropicAngle(Emptied, FVector::ZeroVector, FRotator::ZeroRotator, Row.Pitch, Row.Yaw);
        EXPECT_TRUE(Emptied.IsEmpty()) << Row.Pitch << " " << Row.Yaw;
    }
}
