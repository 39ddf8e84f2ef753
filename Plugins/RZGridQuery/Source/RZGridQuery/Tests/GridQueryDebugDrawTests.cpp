// The anisotropic filter's debug shapes: the view cone and the per-item tests, drawn into the game
// world and never changing the result.

#include "DrawDebugHelpers.h"
#include "Engine/EngineLoop.h"
#include "GridQueryTestWorld.h"
#include "RZ_GridQueryConsoleVariables.h"

using namespace GridQueryTest;

namespace
{
FRZ_GridQueryItem Cube(double X, double Y, double Z, int32 InstanceIndex)
{
    FRZ_GridQueryItem Item;
    Item.BoundingBox = CubeAt(X, Y, Z, 100);
    Item.InstanceIndex = InstanceIndex;
    return Item;
}

// A running game world, its debug shapes, and the debug switches back at their defaults after.
class FGridDebugDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        UWorld* World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        Shapes = World->GetSubsystem<UDebugDrawSubsystem>();
        ASSERT_NE(Shapes, nullptr);
    }
    void TearDown() override
    {
        for (IConsoleVariable* Variable : {&*RZ_GridQueryCVars::AnisoShow, &*RZ_GridQueryCVars::AnisoRange, &*RZ_GridQueryCVars::AnisoSlices,
                                           &*RZ_GridQueryCVars::AnisoSegments, &*RZ_GridQueryCVars::AnisoVisualStartOffset,
                                           &*RZ_GridQueryCVars::AnisoPerItemAll, &*RZ_GridQueryCVars::AnisoPerItemAccepted,
                                           &*RZ_GridQueryCVars::AnisoPerItemRejected})
        {
            Variable->Set(*Variable->GetDefaultValue());
        }
        Loop.Exit();
    }
    // A new frame: the shapes of the last one are no longer shown.
    void NextFrame() { Loop.Tick(1.0f / 30.0f); }
    // Camera at the origin looking along +X: 45 degrees to each side (tan 1), 30 up and down.
    TArray<FRZ_GridQueryItem> Filter(TArray<FRZ_GridQueryItem> Items, float PitchHalfDeg = 30.0f, float YawHalfDeg = 45.0f)
    {
        URZ_GridQuerySubsystem::FilterByAnisotropicAngle(Items, FVector::ZeroVector, FRotator::ZeroRotator, PitchHalfDeg, YawHalfDeg);
        return Items;
    }

    FEngineLoop Loop;
    UDebugDrawSubsystem* Shapes = nullptr;
};

void ExpectNear(const FVector& Actual, const FVector& Expected, const char* What)
{
    EXPECT_NEAR(Actual.X, Expected.X, 0.01) << What;
    EXPECT_NEAR(Actual.Y, Expected.Y, 0.01) << What;
    EXPECT_NEAR(Actual.Z, Expected.Z, 0.01) << What;
}
}

TEST_F(FGridDebugDraw, TheConeIsSlicesOfEllipsesSpacedQuadraticallyAndTwelveLinesAlongItsSurface)
{
    RZ_GridQueryCVars::AnisoShow->Set(TEXT("1"));
    RZ_GridQueryCVars::AnisoRange->Set(TEXT("1000"));
    RZ_GridQueryCVars::AnisoSlices->Set(TEXT("4"));
    RZ_GridQueryCVars::AnisoSegments->Set(TEXT("16"));
    RZ_GridQueryCVars::AnisoVisualStartOffset->Set(TEXT("100"));
    const TArray<FRZ_GridQueryItem> Items = {Cube(1000, 0, 0, 0), Cube(-1000, 0, 0, 1)};
    EXPECT_EQ(InstancesOf(Filter(Items)), TArray<int32>({0}));
    const TArray<FDebugDrawnLine> Lines = Shapes->GetShownLines();
    ASSERT_EQ(Lines.Num(), 4 * 16 + 12);
    const double TanPitch = std::tan(30.0 * UE_PI / 180.0);
    // Slice 1 lies at 1000 x (1/4)^2 = 62.5 beyond the apex (100 ahead of the camera), slice 4 at 1000.
    ExpectNear(Lines[0].Start, FVector(162.5, 62.5, 0), "first slice, first segment");
    ExpectNear(Lines[16].Start, FVector(350, 250, 0), "second slice at 250");
    ExpectNear(Lines[3 * 16].Start, FVector(1100, 1000, 0), "last slice: right half-axis");
    ExpectNear(Lines[3 * 16 + 3].End, FVector(1100, 0, 1000 * TanPitch), "last slice: up half-axis after a quarter");
    // The surface lines: from the first slice to the last, at 30-degree steps around the axis.
    ExpectNear(Lines[64].Start, FVector(162.5, 62.5, 0), "surface line 0 start");
    ExpectNear(Lines[64].End, FVector(1100, 1000, 0), "surface line 0 end");
    ExpectNear(Lines[64 + 3].End, FVector(1100, 0, 1000 * TanPitch), "surface line 3 end");
    EXPECT_TRUE(Shapes->GetShownBoxes().IsEmpty());
}

TEST_F(FGridDebugDraw, TheConesRangeSlicesAndSegmentsAreClamped)
{
    RZ_GridQueryCVars::AnisoShow->Set(TEXT("1"));
    RZ_GridQueryCVars::AnisoVisualStartOffset->Set(TEXT("0"));
    struct FCase
    {
        const TCHAR* Range;
        const TCHAR* Slices;
        const TCHAR* Segments;
        int32 Lines;
        double Reach; // the last slice's distance from the apex
    };
    const FCase Cases[] = {
        {TEXT("100"), TEXT("1"), TEXT("4"), 2 * 16 + 12, 350.0},
        {TEXT("5000"), TEXT("100"), TEXT("1000"), 64 * 256 + 12, 5000.0},
        {TEXT("2000"), TEXT("7"), TEXT("64"), 7 * 64 + 12, 2000.0},
    };
    for (const FCase& Case : Cases)
    {
        NextFrame();
        RZ_GridQueryCVars::AnisoRange->Set(Case.Range);
        RZ_GridQueryCVars::AnisoSlices->Set(Case.Slices);
        RZ_GridQueryCVars::AnisoSegments->Set(Case.Segments);
        Filter({Cube(1000, 0, 0, 0)});
        const TArray<FDebugDrawnLine> Lines = Shapes->GetShownLines();
        ASSERT_EQ(Lines.Num(), Case.Lines) << Case.Range;
        // The first surface line ends on the last slice's right half-axis (tan 45 = 1).
        ExpectNear(Lines[Case.Lines - 12].End, FVector(Case.Reach, Case.Reach, 0), "last slice");
    }
}

TEST_F(FGridDebugDraw, NothingIsDrawnWhenSwitchedOffOrWhenTheAnglesEmptyTheArray)
{
    const TArray<FRZ_GridQueryItem> Items = {Cube(1000, 0, 0, 0)};
    Filter(Items);
    RZ_GridQueryCVars::AnisoPerItemAll->Set(TEXT("2")); // only 1 switches the per-item shapes on
    Filter(Items);
    EXPECT_TRUE(Shapes->GetShownLines().IsEmpty());
    EXPECT_TRUE(Shapes->GetShownBoxes().IsEmpty());
    RZ_GridQueryCVars::AnisoShow->Set(TEXT("1"));
    RZ_GridQueryCVars::AnisoPerItemAll->Set(TEXT("1"));
    EXPECT_TRUE(Filter(Items, 0.0f).IsEmpty());
    EXPECT_TRUE(Filter(Items, 30.0f, -45.0f).IsEmpty());
    EXPECT_TRUE(Shapes->GetShownLines().IsEmpty());
    EXPECT_TRUE(Shapes->GetShownBoxes().IsEmpty());
}

TEST_F(FGridDebugDraw, EachItemsBoxAndTestPointAreDrawnInTheColourOfItsOutcome)
{
    // Ahead: kept, measured at its far depth 1050 on the axis. Beside: removed, measured at its
    // nearest side (1150 out) at depth 1050. Behind: removed.
    const TArray<FRZ_GridQueryItem> Items = {Cube(1000, 0, 0, 0), Cube(1000, 1200, 0, 1), Cube(-1000, 0, 0, 2)};
    const TArray<FRZ_GridQueryItem> Undrawn = Filter(Items);
    struct FCase
    {
        const TCHAR* Variable;
        TArray<int32> Drawn; // indices of Items, in order
    };
    const FCase Cases[] = {
        {TEXT("tw.GridFilter.Aniso.PerItemAll"), {0, 1, 2}},
        {TEXT("tw.GridFilter.Aniso.PerItemAccepted"), {0}},
        {TEXT("tw.GridFilter.Aniso.PerItemRejected"), {1, 2}},
    };
    const FVector TestPoints[] = {FVector(1050, 0, 0), FVector(1050, 1150, 0), FVector(-950, 0, 0)};
    for (const FCase& Case : Cases)
    {
        NextFrame();
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Case.Variable);
        ASSERT_NE(Variable, nullptr) << Case.Variable;
        Variable->Set(TEXT("1"));
        EXPECT_EQ(InstancesOf(Filter(Items)), InstancesOf(Undrawn)) << Case.Variable;
        Variable->Set(TEXT("0"));
        const TArray<FDebugDrawnBox> Boxes = Shapes->GetShownBoxes();
        const TArray<FDebugDrawnPoint> Points = Shapes->GetShownPoints();
        ASSERT_EQ(Boxes.Num(), Case.Drawn.Num()) << Case.Variable;
        ASSERT_EQ(Points.Num(), Case.Drawn.Num()) << Case.Variable;
        for (int32 Index = 0; Index < Case.Drawn.Num(); ++Index)
        {
            const int32 Drawn = Case.Drawn[Index];
            const bool bKept = Drawn == 0;
            EXPECT_EQ(Boxes[Index].Center, Items[Drawn].BoundingBox.GetCenter()) << Case.Variable;
            EXPECT_EQ(Boxes[Index].Extent, Items[Drawn].BoundingBox.GetExtent()) << Case.Variable;
            ExpectNear(Points[Index].Position, TestPoints[Drawn], "test point");
            EXPECT_EQ(Boxes[Index].Color, bKept ? FColor::Green : FColor::Red) << Case.Variable;
            EXPECT_EQ(Points[Index].Color, Boxes[Index].Color) << Case.Variable;
        }
        EXPECT_TRUE(Shapes->GetShownLines().IsEmpty()) << "no cone without its own switch";
    }
}
