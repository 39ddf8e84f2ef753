// The PCG overlap preview: which partition cells a source's range reaches, drawn once per repaint,
// with the zoom, size, profile and focus limits.

#include "WorldDebugMapPaintTestSupport.h"

namespace
{
class FWorldDebugPCGPreviewTest : public FWorldDebugMapPaintTest
{
protected:
    // A PCG source at a world point with one grid preview of cell size G over [Min, Max].
    FRZ_WorldDebugEntry& AddSource(const FString& Key, double WorldX, double WorldY, double Radius, uint32 GridSize,
                                   const FVector2D& Min = FVector2D(-1e6, -1e6), const FVector2D& Max = FVector2D(1e6, 1e6))
    {
        FRZ_WorldDebugEntry& Source = Session->CurrentFrame.Entries.AddDefaulted_GetRef();
        Source.Layer = ERZ_WorldDebugLayer::PCG;
        Source.Key = Key;
        Source.Position = FVector(WorldX, WorldY, 0.0);
        Source.Radius = Radius;
        FRZ_WorldDebugPCGGridPreview& Grid = Source.PCG.PCGPreviewGrids.AddDefaulted_GetRef();
        Grid.GridSize = GridSize;
        Grid.Min = Min;
        Grid.Max = Max;
        Grid.Original = TEXT("/Game/Forest.PCG");
        return Source;
    }
    void Preview()
    {
        FRZ_WorldDebugScene Scene = MakeScene();
        FRZ_WorldDebugPainter Painter = MakePainter();
        Scene.PaintPCGPreview(*Session, Painter);
    }
    // Cells of 100 px have 98 px edges of nine dashes: 36 dashes a cell.
    int32 LargeCells() const { return List.Elements.Num() / 36; }
};
}

TEST_F(FWorldDebugPCGPreviewTest, TheCellsARangeReachesAreOutlinedOneInsideTheirEdges)
{
    View->PCGOverlapOpacity = 0.08;
    AddSource(TEXT("source"), 5000.0, 5000.0, 4000.0, 10000);
    Preview();
    ASSERT_EQ(List.Elements.Num(), 36);
    const FRZ_WorldDebugDrawElement& First = List.Elements[0];
    EXPECT_TRUE(SamePaintPoint(First.Points[0], FVector2D(501.0, 501.0))) << "the top edge of cell (0, 0), shrunk by a pixel";
    EXPECT_TRUE(SamePaintColor(First.Tint, FLinearColor(0.48f, 0.43f, 0.52f, 0.08f)));
    EXPECT_FLOAT_EQ(First.Thickness, 0.6f);
    EXPECT_TRUE(SamePaintPoint(List.Elements[8].Points[1], FVector2D(501.0 + 98.0 * 8.55 / 9.0, 501.0)));
    EXPECT_TRUE(SamePaintPoint(List.Elements[9].Points[0], FVector2D(599.0, 501.0))) << "then the right edge";
}

TEST_F(FWorldDebugPCGPreviewTest, ACellCountsWhenItsNearestPointIsInRange)
{
    struct FCase
    {
        const char* Name;
        double Radius;
        int32 Cells;
    };
    // The source sits 150 cm left of and above the corner shared by four cells; that corner is 212 cm away.
    const FCase Cases[] = {{"the corner cell out of reach", 200.0, 3}, {"the corner cell just reached", 220.0, 4}};
    for (const FCase& Case : Cases)
    {
        Session->CurrentFrame.Entries.Reset();
        AddSource(TEXT("source"), -150.0, -150.0, Case.Radius, 10000);
        Preview();
        EXPECT_EQ(LargeCells(), Case.Cells) << Case.Name;
    }
}

TEST_F(FWorldDebugPCGPreviewTest, OverlappingSourcesDrawSharedCellsOnceAndGridsWithoutPreviewsNothing)
{
    AddSource(TEXT("a"), 5000.0, 5000.0, 4000.0, 10000);
    AddSource(TEXT("b"), 5000.0, 5000.0, 4000.0, 10000);
    Preview();
    EXPECT_EQ(LargeCells(), 1);
    EXPECT_EQ(List.Elements.Num(), 36);

    // Another grid size is another cell, even at the same place.
    AddSource(TEXT("c"), 5000.0, 5000.0, 4000.0, 20000);
    Preview();
    EXPECT_EQ(List.Elements.Num(), 36 + 4 * 17);

    Session->CurrentFrame.Entries.Reset();
    AddSource(TEXT("unbounded"), 5000.0, 5000.0, 4000.0, 10000).PCG.PCGPreviewGrids.Reset();
    Preview();
    EXPECT_TRUE(List.Elements.IsEmpty());
}

TEST_F(FWorldDebugPCGPreviewTest, CellsUnderEightPixelsAndGridsOverFourThousandCellsAreSkipped)
{
    struct FCase
    {
        const char* Name;
        uint32 GridSize;
        FVector2D Max;
        int32 Elements;
    };
    // Centred on (32000, 32000) with a huge range, the grid's own bounds decide the cell count. Cells of
    // 10 px have 8 px edges: one dash an edge.
    const FCase Cases[] = {
        {"64 x 64 cells are drawn", 1000, FVector2D(63500.0, 63500.0), 4096 * 4},
        {"65 x 64 cells are not", 1000, FVector2D(64500.0, 63500.0), 0},
        {"cells of 8 px are drawn", 800, FVector2D(8000.0, 8000.0), 100 * 4},
        {"cells of 7 px are not", 700, FVector2D(7000.0, 7000.0), 0},
    };
    Session->ViewCenter = FVector2D(32000.0, 32000.0);
    for (const FCase& Case : Cases)
    {
        Session->CurrentFrame.Entries.Reset();
        AddSource(TEXT("wide"), 32000.0, 32000.0, 1e6, Case.GridSize, FVector2D(0.0, 0.0), Case.Max);
        Preview();
        EXPECT_EQ(List.Elements.Num(), Case.Elements) << Case.Name;
    }
}

TEST_F(FWorldDebugPCGPreviewTest, TheProfileMatchesEitherProfileAndTheFocusTheOriginal)
{
    View->PCGProfile = TEXT("Dense");
    FRZ_WorldDebugEntry& Domain = AddSource(TEXT("domain"), 5000.0, 5000.0, 4000.0, 10000);
    Domain.PCG.PCGPreviewGrids[0].Profile = TEXT("Sparse");
    Domain.PCG.PCGPreviewGrids[0].DomainProfile = TEXT("dense");
    FRZ_WorldDebugEntry& Other = AddSource(TEXT("other"), -5000.0, -5000.0, 4000.0, 10000);
    Other.PCG.PCGPreviewGrids[0].Profile = TEXT("Sparse");
    Preview();
    ASSERT_EQ(LargeCells(), 1);
    EXPECT_TRUE(SamePaintPoint(List.Elements[0].Points[0], FVector2D(501.0, 501.0)));

    View->PCGProfile.Reset();
    View->bPCGOverlapPreview = false;
    Preview();
    EXPECT_TRUE(List.Elements.IsEmpty());
    View->bPCGOverlapPreview = true;
    View->PCGOverlapOpacity = 0.0;
    Preview();
    EXPECT_TRUE(List.Elements.IsEmpty());
}
