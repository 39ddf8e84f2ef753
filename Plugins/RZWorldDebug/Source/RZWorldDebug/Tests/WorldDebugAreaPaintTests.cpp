// The area stage: rotated fills and their culling, the outline kinds of PCG areas, biome stamps and
// their siblings, population cells and the focused original's outline.

#include "Layers/RZ_WorldDebugLayers.h"
#include "WorldDebugMapPaintTestSupport.h"

#include <cmath>

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// Runs the scene's area stage over the session's current entries and sorts the drawn elements by
// shape, so a test sets up entries and view values, calls PaintAreas and then checks counts,
// points and tints. The helpers return pointers into List, so a result describes the latest pass
// and must not be used after the next one.
class FWorldDebugAreaPaintTest : public FWorldDebugMapPaintTest
{
protected:
    // Builds a new scene and painter on each call, so entries, selection, view and focus changed
    // since the last call take effect. The tests count the elements of one pass, so List must
    // start each pass empty.
    void PaintAreas()
    {
        FRZ_WorldDebugScene Scene = MakeScene();
        // While FocusedOriginal is empty, the scene keeps the value MakeScene gave it.
        if (!FocusedOriginal.IsEmpty()) Scene.FocusedPCGOriginal = FocusedOriginal;
        FRZ_WorldDebugPainter Painter = MakePainter();
        Scene.PaintAreas(Painter, ViewSize);
        for (const FRZ_WorldDebugDrawElement& Element : List.Elements) EXPECT_EQ(Element.LayerId, 10u) << "one layer for the whole stage";
    }
    // Fills are the custom-vertex elements; outlines and dashes are both Lines and are told apart
    // by their number of points.
    TArray<const FRZ_WorldDebugDrawElement*> Fills() const
    {
        return Where([](const FRZ_WorldDebugDrawElement& E) { return E.Kind == EKind::CustomVerts; });
    }
    // Closed solid polygons: five points, the last the first.
    TArray<const FRZ_WorldDebugDrawElement*> SolidOutlines() const
    {
        return Where([](const FRZ_WorldDebugDrawElement& E) { return E.Kind == EKind::Lines && E.Points.Num() == 5 && E.Points[0] == E.Points[4]; });
    }
    // Each dash is a line element of its own with two points, so this counts single dashes, not
    // dashed outlines.
    int32 Dashes() const
    {
        return Where([](const FRZ_WorldDebugDrawElement& E) { return E.Kind == EKind::Lines && E.Points.Num() == 2; }).Num();
    }
    // The expected hue of a biome, hashed from its label text. Population types are hashed with
    // other arguments (95 and 210), so their test builds its hue itself.
    static FLinearColor LabelHue(const FString& Label) { return MakeWorldDebugHashColor(WorldDebugTextCrc32(Label), 180, 230); }

    FString FocusedOriginal;
};
}

TEST_F(FWorldDebugAreaPaintTest, ARotatedBiomeFillsADiamondAndIsCulledByItsRotatedCorners)
{
    // A darkening of 0.38 leaves 1 - 0.38 = 0.62 of a biome's alpha: the fill gets 0.13 * 0.62 =
    // 0.0806 and the outline 0.65 * 0.62 = 0.403.
    View->BiomeDarkening = 0.38;
    View->AreaOpacity = 0.13;
    FRZ_WorldDebugEntry& Biome = Add(ELayer::Biomes, TEXT("biome"), 500, 500);
    Biome.Extent = FVector2D(10000.0, 10000.0);
    Biome.Yaw = 45.0;
    Biome.Label = TEXT("Mossy hollow");
    PaintAreas();

    ASSERT_EQ(Fills().Num(), 1);
    const FRZ_WorldDebugDrawElement& Fill = *Fills()[0];
    ASSERT_EQ(Fill.Points.Num(), 4);
    // The extent of 10000 units is 100 px here, so a corner lies 100 * sqrt(2) = 141.4 px from the
    // centre, and the 45 degree turn puts the corners straight above, right, below and left of it.
    const double Diagonal = 100.0 * std::sqrt(2.0);
    EXPECT_TRUE(SamePaintPoint(Fill.Points[0], FVector2D(500.0, 500.0 - Diagonal))) << "(-ex, -ey) turned 45 degrees toward +Y";
    EXPECT_TRUE(SamePaintPoint(Fill.Points[1], FVector2D(500.0 + Diagonal, 500.0)));
    EXPECT_TRUE(SamePaintPoint(Fill.Points[2], FVector2D(500.0, 500.0 + Diagonal)));
    EXPECT_TRUE(SamePaintPoint(Fill.Points[3], FVector2D(500.0 - Diagonal, 500.0)));
    EXPECT_TRUE(SamePaintColor(Fill.Tint, WithAlphaOf(LabelHue(TEXT("Mossy hollow")), 0.13 * 0.62))) << "always the label's hue";
    ASSERT_EQ(SolidOutlines().Num(), 1);
    // The outline has a fixed purple instead of the label's hue, and the area opacity does not
    // enter its alpha.
    EXPECT_TRUE(SamePaintColor(SolidOutlines()[0]->Tint, FLinearColor(0.65f, 0.42f, 0.9f, static_cast<float>(0.65 * 0.62))));

    // Centred 105 px left of the view: the unturned box would end at x = -5 (culled), the diamond reaches 36.
    Session->CurrentFrame.Entries.Reset();
    FRZ_WorldDebugEntry& Left = Add(ELayer::Biomes, TEXT("left"), -105, 500);
    Left.Extent = FVector2D(10000.0, 10000.0);
    Left.Yaw = 45.0;
    PaintAreas();
    EXPECT_EQ(Fills().Num(), 1);
    // Unturned, the box ends at -105 + 100 = -5 px, one pixel beyond the 4 px margin, and is
    // culled. Moved to -104 it ends at exactly -4 and is drawn, so the margin's edge counts as
    // inside.
    Session->CurrentFrame.Entries[0].Yaw = 0.0;
    PaintAreas();
    EXPECT_TRUE(List.Elements.IsEmpty());
    Session->CurrentFrame.Entries[0].Position = WorldAt(-104, 500);
    PaintAreas();
    EXPECT_EQ(Fills().Num(), 1) << "the view grown by 4 px";
}

TEST_F(FWorldDebugAreaPaintTest, AnAreaWithoutBothExtentsDrawsNothing)
{
    Add(ELayer::PCG, TEXT("flat"), 500, 500).Extent = FVector2D(0.0, 500.0);
    Add(ELayer::Biomes, TEXT("line"), 500, 500).Extent = FVector2D(500.0, 0.0);
    // This entry has both extents, but neither bCell nor bPopulationCell is set, so it is a marker
    // and the area stage leaves it out.
    FRZ_WorldDebugEntry& Marker = Add(ELayer::Population, TEXT("pawn"), 500, 500);
    Marker.Extent = FVector2D(500.0, 500.0);
    PaintAreas();
    EXPECT_TRUE(List.Elements.IsEmpty());
}

TEST_F(FWorldDebugAreaPaintTest, PCGAreasAreOutlinedSolidOnlyWhenGeneratedAndNeitherLocalNorADomainNorPartitionBoundsOnly)
{
    struct FCase
    {
        const char* Name;
        bool bGenerated;
        ERZ_WorldDebugPCGScope Scope;
        bool bDomain;
        bool bPartitionOnly;
        bool bSolid;
    };
    // Each dashed row differs from the first in a single field, which shows that each condition by
    // itself turns the solid outline into dashes.
    const FCase Cases[] = {
        {"generated grid cell", true, ERZ_WorldDebugPCGScope::GlobalGrid, false, false, true},
        {"ungenerated grid cell", false, ERZ_WorldDebugPCGScope::GlobalGrid, false, false, false},
        {"a domain", true, ERZ_WorldDebugPCGScope::GlobalGrid, true, false, false},
        {"partition bounds only", true, ERZ_WorldDebugPCGScope::GlobalGrid, false, true, false},
        {"a local component", true, ERZ_WorldDebugPCGScope::LocalComponent, false, false, false},
    };
    for (const FCase& Case : Cases)
    {
        Session->CurrentFrame.Entries.Reset();
        FRZ_WorldDebugEntry& Cell = Add(ELayer::PCG, TEXT("pcg"), 500, 500);
        Cell.Extent = FVector2D(6000.0, 6000.0);
        Cell.bCell = true;
        Cell.PCG.bPCGCell = true;
        Cell.PCG.bPCGGenerated = Case.bGenerated;
        Cell.PCG.PCGOutputs = 2;
        Cell.PCG.PCGScope = Case.Scope;
        Cell.PCG.bPCGDomain = Case.bDomain;
        Cell.PCG.bPCGPartitionBoundsOnly = Case.bPartitionOnly;
        PaintAreas();
        // The base alpha comes from the colour function itself, so the checks below pin only the
        // factors on top of it: 0.65 for a solid outline, 0.8 for a dash.
        const float Alpha = GetPCGEntryColor(Cell, true).A;
        if (Case.bSolid)
        {
            ASSERT_EQ(SolidOutlines().Num(), 1) << Case.Name;
            EXPECT_EQ(Dashes(), 0) << Case.Name;
            EXPECT_NEAR(SolidOutlines()[0]->Tint.A, 0.65f * Alpha, 1e-5f) << Case.Name;
        }
        else
        {
            EXPECT_TRUE(SolidOutlines().IsEmpty()) << Case.Name;
            // Four 120 px edges of ten dashes each.
            ASSERT_EQ(Dashes(), 40) << Case.Name;
            EXPECT_NEAR(List.Elements.Last().Tint.A, 0.8f * Alpha, 1e-5f) << Case.Name;
        }
    }
}

TEST_F(FWorldDebugAreaPaintTest, WithAStampSelectedItsSiblingsShowInTheirHueAndOtherBiomesFade)
{
    View->BiomeDarkening = 0.5;
    View->AreaOpacity = 0.2;
    // The returned reference points at an entry of the growing frame, so it is used up before the
    // next biome is added.
    auto AddBiome = [this](const TCHAR* Key, double X) -> FRZ_WorldDebugEntry& {
        FRZ_WorldDebugEntry& Biome = Add(ELayer::Biomes, Key, X, 500);
        Biome.Extent = FVector2D(3000.0, 3000.0);
        return Biome;
    };
    AddBiome(TEXT("world:stamp:1"), 200);
    AddBiome(TEXT("world:stamp:2"), 500);
    AddBiome(TEXT("meadow"), 800);
    Select({TEXT("world:stamp:1")});
    PaintAreas();

    ASSERT_EQ(Fills().Num(), 3);
    // Fills come in the order the entries were added. The darkening of 0.5 does not touch the
    // selected stamp or its sibling; the unrelated biome gets both factors, 0.2 * 0.5 * 0.3 =
    // 0.03.
    EXPECT_NEAR(Fills()[0]->Tint.A, 0.2f, 1e-5f) << "the selected stamp at full alpha";
    EXPECT_NEAR(Fills()[1]->Tint.A, 0.2f, 1e-5f) << "its sibling too";
    EXPECT_NEAR(Fills()[2]->Tint.A, 0.2f * 0.5f * 0.3f, 1e-5f) << "an unrelated biome at 0.3";

    const TArray<const FRZ_WorldDebugDrawElement*> Outlines = SolidOutlines();
    // Selected: outline and white emphasis; sibling: outline and its 2.5 px emphasis; unrelated: outline.
    ASSERT_EQ(Outlines.Num(), 5);
    EXPECT_TRUE(SamePaintColor(Outlines[1]->Tint, FLinearColor(1.f, 1.f, 1.f, 1.f)));
    EXPECT_FLOAT_EQ(Outlines[1]->Thickness, 3.f);
    // No label is set on these biomes, so the hue is hashed from the key text.
    EXPECT_TRUE(SamePaintColor(Outlines[3]->Tint, WithAlphaOf(LabelHue(TEXT("world:stamp:2")), 0.95)));
    EXPECT_FLOAT_EQ(Outlines[3]->Thickness, 2.5f);
    EXPECT_TRUE(SamePaintColor(Outlines[4]->Tint, FLinearColor(0.65f, 0.42f, 0.9f, 0.65f * 0.5f * 0.3f)));
}

TEST_F(FWorldDebugAreaPaintTest, APopulationCellFillsWithItsTypesHueAndTheFocusedOriginalsOutlineKeepsItsFloor)
{
    View->AreaOpacity = 0.25;
    FRZ_WorldDebugEntry& Cell = Add(ELayer::Population, TEXT("budget"), 500, 500);
    Cell.bCell = true;
    Cell.Population.bPopulationCell = true;
    Cell.Population.PopulationType = TEXT("Character.Troll.Moss");
    Cell.Extent = FVector2D(2000.0, 2000.0);
    PaintAreas();
    ASSERT_EQ(Fills().Num(), 1);
    FLinearColor Hue = MakeWorldDebugHashColor(WorldDebugTextCrc32(TEXT("Character.Troll.Moss")), 95, 210);
    // A population cell fills at 0.3 of the area opacity, here 0.3 * 0.25 = 0.075.
    EXPECT_TRUE(SamePaintColor(Fills()[0]->Tint, WithAlphaOf(Hue, 0.3 * 0.25)));

    // A generated PCG cell of the focused original, outside the focused layer: dimmed to 0.16 of its alpha,
    // but its focus outline stays at 0.45 and is drawn with the border width.
    Session->CurrentFrame.Entries.Reset();
    View->BorderWidth = 3.0;
    FRZ_WorldDebugEntry& PCGCell = Add(ELayer::PCG, TEXT("cell"), 500, 500);
    PCGCell.Extent = FVector2D(2000.0, 2000.0);
    PCGCell.bCell = true;
    PCGCell.PCG.bPCGCell = true;
    PCGCell.PCG.bPCGGenerated = true;
    PCGCell.PCG.PCGOutputs = 1;
    PCGCell.PCG.PCGScope = ERZ_WorldDebugPCGScope::GlobalGrid;
    PCGCell.PCG.PCGOriginal = TEXT("/Game/Forest.PCG");
    Session->FocusedLayer = ELayer::Biomes;
    // The case differs from the entry's PCGOriginal, so the focus outline appears only if the two
    // paths are compared without regard to case.
    FocusedOriginal = TEXT("/game/forest.pcg");
    PaintAreas();
    const TArray<const FRZ_WorldDebugDrawElement*> Outlines = SolidOutlines();
    ASSERT_EQ(Outlines.Num(), 2);
    // The cell's own outline is dimmed to 0.65 * 0.85 * 0.16 = 0.0884, far below the 0.45 that the
    // focus outline drawn after it keeps.
    EXPECT_NEAR(Outlines[0]->Tint.A, 0.65f * 0.85f * 0.16f, 1e-5f);
    EXPECT_NEAR(Outlines[1]->Tint.A, 0.45f, 1e-5f);
    EXPECT_FLOAT_EQ(Outlines[1]->Thickness, 3.f);
}
