// The grids' storage: the level a box is filed on, managers, adding, removing and moving instances.

#include "GridQueryTestWorld.h"
#include "Logging/LogCapture.h"

using namespace GridQueryTest;

namespace
{
// The grid most tests here store into. Storage is looked up by this tag, and TreeGrid reads back
// the same one.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_StorageTest_Trees, "StorageTest.Trees");
// A second tag for the manager of the other world, so that its id is seen to follow on although
// both world and tag differ.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_StorageTest_Rocks, "StorageTest.Rocks");

// Lets the tests look at the stored grid directly instead of going through queries, whose own
// filtering could hide where an item is filed.
class FGridQueryStorage : public FGridQueryWorld
{
protected:
    // Finds the grid afresh on each call. A grid that was never created is recorded as a test
    // failure, and the caller still gets a valid reference.
    const FRZ_GridQueryGrid& TreeGrid() const
    {
        const FRZ_GridQueryGrid* Grid = Grids()->FindGrid(TAG_StorageTest_Trees);
        EXPECT_NE(Grid, nullptr);
        // Static, because the function returns a reference that must outlive the call.
        static const FRZ_GridQueryGrid Empty;
        return Grid ? *Grid : Empty;
    }
    // Reads just the one cell that the box itself would be filed in, on the level its width
    // selects. A box of another width or centre may therefore show an empty cell although the item
    // is in the grid.
    TArray<FRZ_GridQueryItem> CellItems(const FBox& Bounds) const
    {
        TArray<FRZ_GridQueryItem> Items;
        TreeGrid().GetCellItems(FRZ_GridQueryGrid::GetCellLocation(Bounds), Items);
        return Items;
    }
};
}

// Cell sides start at 1000 and grow fourfold per level, up to 1,024,000 on level 5. A box must be
// narrower than the side: 3999 fits level 1 (4000), while 16,000 does not fit level 2 and goes to
// level 3 (64,000). There the centre (-40000, 70000) gives cell (-1, 1), as division rounds down.
// Level -1 means that no level fits.
TEST(GridQueryLevels, BoxesGoToTheFinestLevelTheirWidthFitsAndTheCellOfTheirCentre)
{
    struct FRow
    {
        const char* Case;
        FBox Bounds;
        FRZ_GridCellLocation Expected;
    };
    const FRow Rows[] = {
        {"999 wide", CubeAt(500, 500, 0, 999), {0, 0, 0}},
        {"exactly one cell wide goes a level up", CubeAt(500, 500, 0, 1000), {0, 0, 1}},
        {"a point", CubeAt(-1, 2500, 0, 0), {-1, 2, 0}},
        {"tall and thin: height is ignored", BoxAt(10, 10, 0, 1, 1, 100000), {0, 0, 0}},
        {"wide in Y only", BoxAt(0, 0, 0, 10, 3999, 10), {0, 0, 1}},
        {"16,000 wide", CubeAt(-40000, 70000, 0, 16000), {-1, 1, 3}},
        {"just under the largest cell", CubeAt(0, 0, 0, 1023000), {0, 0, 5}},
        {"the largest cell side", CubeAt(0, 0, 0, 1024000), {0, 0, -1}},
        {"2,000,000 wide", CubeAt(0, 0, 0, 2000000), {0, 0, -1}},
    };
    for (const FRow& Row : Rows)
    {
        const FRZ_GridCellLocation Location = FRZ_GridQueryGrid::GetCellLocation(Row.Bounds);
        EXPECT_EQ(Location.Level, Row.Expected.Level) << Row.Case;
        EXPECT_EQ(Location.X, Row.Expected.X) << Row.Case;
        EXPECT_EQ(Location.Y, Row.Expected.Y) << Row.Case;
    }
}

// An item is counted in each coarser cell above its own, and a removal has to undo precisely that
// chain of counts.
TEST(GridQueryLevels, ParentCellsCountTheItemsBeneathThemAndRemovalTakesThemBack)
{
    FRZ_GridQueryGrid Grid;
    FRZ_GridQueryItem Item;
    Item.ManagerID = 7;
    // Cells (-1, -1) and (-5, 3) of level 0: parents (-1, -1) and (-2, 0) on level 1, then (-1, -1) and (-1, 0) on level 2.
    const FRZ_GridCellLocation First = FRZ_GridQueryGrid::GetCellLocation(CubeAt(-500, -500, 0, 10));
    // Y is positive here and negative for the first box. Rounding down keeps the two in separate
    // parents up to level 5, so each count can be checked alone.
    const FRZ_GridCellLocation Second = FRZ_GridQueryGrid::GetCellLocation(CubeAt(-4500, 3500, 0, 10));
    Item.InstanceIndex = 0;
    Grid.Add(Item, First);
    Item.InstanceIndex = 1;
    Grid.Add(Item, Second);
    EXPECT_EQ(Grid.GetLevelItemCount(0), 2);
    EXPECT_EQ(Grid.GetItemsBeneath({-1, -1, 1}), 1);
    EXPECT_EQ(Grid.GetItemsBeneath({-2, 0, 1}), 1);
    EXPECT_EQ(Grid.GetItemsBeneath({-1, -1, 2}), 1);
    EXPECT_EQ(Grid.GetItemsBeneath({-1, 0, 2}), 1);
    EXPECT_EQ(Grid.GetItemsBeneath({-1, -1, 5}), 1);
    EXPECT_EQ(Grid.GetItemsBeneath({-1, 0, 5}), 1);

    EXPECT_TRUE(Grid.Remove(Item, Second));
    // The second removal finds nothing and must leave the parent counts alone, or they would drift
    // below the true number.
    EXPECT_FALSE(Grid.Remove(Item, Second));
    EXPECT_EQ(Grid.GetLevelItemCount(0), 1);
    EXPECT_EQ(Grid.GetItemsBeneath({-2, 0, 1}), 0);
    EXPECT_EQ(Grid.GetItemsBeneath({-1, -1, 5}), 1);
    EXPECT_EQ(Grid.Num(), 1);
}

TEST(GridQueryLevels, FreedSlotsAreReusedAndManyCellsStayFindable)
{
    // Enough cells to grow the cell table several times; every item is found again in its cell.
    FRZ_GridQueryGrid Grid;
    FRZ_GridQueryItem Item;
    Item.ManagerID = 3;
    for (int32 Index = 0; Index < 3000; ++Index)
    {
        Item.InstanceIndex = Index;
        // Spreads the items over 60 columns and 50 rows, one per cell. Index 61 is column 1, row
        // 1, centred at (-28500, -23500), which is cell (-29, -24).
        Item.BoundingBox = CubeAt((Index % 60) * 1000.0 - 30000.0 + 500.0, (Index / 60) * 1000.0 - 25000.0 + 500.0, 0, 100);
        Grid.Add(Item, FRZ_GridQueryGrid::GetCellLocation(Item.BoundingBox));
    }
    for (int32 Index = 0; Index < 3000; Index += 7)
    {
        TArray<FRZ_GridQueryItem> Found;
        const FBox Bounds = CubeAt((Index % 60) * 1000.0 - 30000.0 + 500.0, (Index / 60) * 1000.0 - 25000.0 + 500.0, 0, 100);
        Grid.GetCellItems(FRZ_GridQueryGrid::GetCellLocation(Bounds), Found);
        ASSERT_EQ(Found.Num(), 1) << Index;
        EXPECT_EQ(Found[0].InstanceIndex, Index);
    }
    // Item still carries the box of the last item added, index 2999. The removal succeeds all the
    // same, so the match rests on the ids and the given cell, not on the stored box.
    Item.InstanceIndex = 42;
    const FRZ_GridCellLocation Where = FRZ_GridQueryGrid::GetCellLocation(CubeAt(42 * 1000.0 - 30000.0 + 500.0, -25000.0 + 500.0, 0, 100));
    ASSERT_TRUE(Grid.Remove(Item, Where));
    Item.InstanceIndex = 5000;
    Grid.Add(Item, Where);
    // One out and one in: the total returns to 3000.
    EXPECT_EQ(Grid.Num(), 3000);
}

// Ids come from one counter shared by all worlds, but each subsystem finds just the managers it
// made.
TEST_F(FGridQueryStorage, ManagerIdsCountOnAcrossWorldsAndEveryCallMakesANewManager)
{
    AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    URZ_GridQueryManager* First = Grids()->AddNewManager(Owner, URZ_GridQueryManager::StaticClass(), TAG_StorageTest_Trees);
    URZ_GridQueryManager* Second = Grids()->AddNewManager(Owner, URZ_GridQueryManager::StaticClass(), TAG_StorageTest_Trees);
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    EXPECT_GT(First->GetManagerID(), 0);
    EXPECT_EQ(Second->GetManagerID(), First->GetManagerID() + 1);
    EXPECT_EQ(First->GetOwner(), Owner);
    EXPECT_EQ(First->GetGridTag(), TAG_StorageTest_Trees);
    EXPECT_EQ(First->GetOuter(), Grids());
    EXPECT_EQ(Grids()->GetManager(First->GetManagerID()), First);
    // An empty tag is refused and uses up no id, as the third manager below still gets the number
    // right after the second.
    EXPECT_EQ(Grids()->AddNewManager(Owner, URZ_GridQueryManager::StaticClass(), FGameplayTag()), nullptr);

    // The fixture destroys this world too in TearDown. World is not changed, so Grids() goes on
    // meaning the first world's subsystem.
    UWorld* Other = StartWorld(TEXT("GridQueryOtherMap"));
    URZ_GridQueryManager* Third = URZ_GridQuerySubsystem::Get(Other)->AddNewManager(Owner, URZ_GridQueryManager::StaticClass(), TAG_StorageTest_Rocks);
    ASSERT_NE(Third, nullptr);
    EXPECT_EQ(Third->GetManagerID(), Second->GetManagerID() + 1);
    EXPECT_EQ(Grids()->GetManager(Third->GetManagerID()), nullptr);
}

TEST_F(FGridQueryStorage, RefusedBoxesStoreNothingAndSayWhy)
{
    URZ_GridQueryManager* Manager = NewManager(TAG_StorageTest_Trees);
    // Capturing has to start before the calls whose messages are checked.
    FLogCapture Capture;
    // The message gives half widths: a cube 2,000,000 wide is reported as 1,000,000 on each axis.
    const FRZ_GridQueryItem TooWide = Manager->AddInstance(CubeAt(0, 0, 0, 2000000), 4);
    EXPECT_EQ(TooWide.ManagerID, INDEX_NONE);
    EXPECT_EQ(TooWide.InstanceIndex, INDEX_NONE);
    EXPECT_FALSE(TooWide.BoundingBox.IsValid);
    EXPECT_TRUE(Capture.Contains(TEXT("LogRZGridQuery"), ELogVerbosity::Error,
                                 TEXT("Bounds X=1000000.000 Y=1000000.000 Z=1000000.000 exceed grid extents (MaxCellSize=4)")));
    EXPECT_TRUE(Capture.Contains(TEXT("LogRZGridQuery"), ELogVerbosity::Warning,
                                 FString::Printf(TEXT("URZ_GridQueryManager::AddInstance - Failed to add instance to grid query subsystem. "
                                                      "ManagerID: %d, InstanceIndex: 4"),
                                                 Manager->GetManagerID())));
    // Even a refused add creates the grid.
    EXPECT_EQ(TreeGrid().Num(), 0);

    // A default FBox is not valid, so it is turned away with a warning of its own before its size
    // matters.
    const FRZ_GridQueryItem Invalid = Manager->AddInstance(FBox(), 1);
    EXPECT_EQ(Invalid.ManagerID, INDEX_NONE);
    EXPECT_TRUE(Capture.Contains(TEXT("LogRZGridQuery"), ELogVerbosity::Warning, TEXT("URZ_GridQueryManager::AddInstance - Invalid bounds provided")));
    EXPECT_EQ(TreeGrid().Num(), 0);
}

// Both boxes have their centre in cell (0, 0) of level 0. The box passed to RemoveInstance picks
// the cell to search, and the instance index picks the item in it.
TEST_F(FGridQueryStorage, InstancesOfOneCellAreRemovedOneAtATimeAndOnlyThroughTheirOwnCell)
{
    URZ_GridQueryManager* Manager = NewManager(TAG_StorageTest_Trees);
    const FBox A = CubeAt(100, 100, 0, 50);
    const FBox B = CubeAt(300, 200, 0, 80);
    const FRZ_GridQueryItem First = Manager->AddInstance(A, 1);
    const FRZ_GridQueryItem Second = Manager->AddInstance(B, 2);
    EXPECT_EQ(Second.InstanceIndex, 2);
    EXPECT_EQ(First.ClassType, AActor::StaticClass());
    EXPECT_EQ(First.ManagerID, Manager->GetManagerID());
    EXPECT_EQ(First.BoundingBox, A);
    // Newest first.
    EXPECT_EQ(InstancesOf(CellItems(A)), TArray<int32>({2, 1}));

    // A box of another cell misses the item, which stays.
    Manager->RemoveInstance(CubeAt(5100, 100, 0, 50), 1);
    EXPECT_EQ(InstancesOf(CellItems(A)), TArray<int32>({2, 1}));
    Manager->RemoveInstance(A, 1);
    EXPECT_EQ(InstancesOf(CellItems(A)), TArray<int32>({2}));
    Manager->RemoveInstance(B, 2);
    EXPECT_EQ(TreeGrid().Num(), 0);
    EXPECT_EQ(TreeGrid().GetLevelItemCount(0), 0);
}

TEST_F(FGridQueryStorage, AMoveLeavesTheOldCellAndEntersTheNewOneOrTheOverflowList)
{
    URZ_GridQueryManager* Manager = NewManager(TAG_StorageTest_Trees);
    const FBox Start = CubeAt(100, 100, 0, 50);
    const FRZ_GridQueryItem Item = Manager->AddInstance(Start, INDEX_NONE);

    // Within the same cell the stored box still follows.
    FRZ_GridQueryItem Nudged = Item;
    Nudged.BoundingBox = CubeAt(140, 100, 0, 50);
    // Move takes the old and new item and the old and new box. The old box has to be the one last
    // stored, as it locates the item.
    EXPECT_TRUE(Manager->Move(Item, Nudged, Start, Nudged.BoundingBox));
    ASSERT_EQ(CellItems(Start).Num(), 1);
    EXPECT_EQ(CellItems(Start)[0].BoundingBox, Nudged.BoundingBox);

    FRZ_GridQueryItem Far = Item;
    // A width of 3000 needs level 1, so the item changes level as well as cell: -20000 / 4000 and
    // 9000 / 4000 give (-5, 2).
    Far.BoundingBox = CubeAt(-20000, 9000, 0, 3000);
    Manager->Move(Nudged, Far, Nudged.BoundingBox, Far.BoundingBox);
    EXPECT_TRUE(CellItems(Start).IsEmpty());
    EXPECT_EQ(CellItems(Far.BoundingBox).Num(), 1);
    EXPECT_EQ(TreeGrid().GetLevelItemCount(0), 0);
    EXPECT_EQ(TreeGrid().GetLevelItemCount(1), 1);

    // A move does not check the size: too wide for every level, the item overflows, quietly.
    FLogCapture Capture;
    FRZ_GridQueryItem Huge = Item;
    Huge.BoundingBox = CubeAt(0, 0, 0, 1100000);
    Manager->Move(Far, Huge, Far.BoundingBox, Huge.BoundingBox);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    EXPECT_EQ(TreeGrid().GetOverflowCount(), 1);
    EXPECT_EQ(TreeGrid().Num(), 1);
    // The box maps to level -1 again, which leads the removal to the overflow list.
    Manager->RemoveInstance(Huge.BoundingBox, INDEX_NONE);
    EXPECT_EQ(TreeGrid().Num(), 0);
}

TEST_F(FGridQueryStorage, RemovedManagersLeaveTheirItemsInTheGrid)
{
    URZ_GridQueryManager* Manager = NewManager(TAG_StorageTest_Trees);
    Manager->AddInstance(CubeAt(0, 0, 0, 10), 0);
    // Ends the lookup by id and nothing more. An owner that wants its items gone has to remove
    // each instance itself.
    Grids()->RemoveManager(Manager);
    EXPECT_EQ(Grids()->GetManager(Manager->GetManagerID()), nullptr);
    TArray<FRZ_GridQueryItem> Found;
    Grids()->QueryByTag(CubeAt(0, 0, 0, 10), Found, TAG_StorageTest_Trees, 0.0f, false);
    ASSERT_EQ(Found.Num(), 1);
    EXPECT_EQ(Found[0].ManagerID, Manager->GetManagerID());
}

TEST_F(FGridQueryStorage, IsOfTypeNeedsAClassAndALiveOwnerOfIt)
{
    URZ_GridQueryManager* Manager = NewManager(TAG_StorageTest_Trees);
    EXPECT_TRUE(Manager->IsOfType(AActor::StaticClass()));
    EXPECT_TRUE(Manager->IsOfType(UObject::StaticClass()));
    EXPECT_FALSE(Manager->IsOfType(URZ_GridQueryManager::StaticClass()));
    EXPECT_FALSE(Manager->IsOfType(nullptr));
    // The class would still match, so the false below comes from the owner no longer being alive.
    Cast<AActor>(Manager->GetOwner())->Destroy();
    EXPECT_FALSE(Manager->IsOfType(AActor::StaticClass()));
}
