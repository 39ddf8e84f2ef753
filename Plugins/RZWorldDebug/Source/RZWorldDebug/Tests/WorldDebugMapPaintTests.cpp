// The map's repaint: the layers its steps draw on, the cells' opacities, the world boundary with its
// label, and the colours and focus opacity PCG observations are drawn with.

#include "Materials/MaterialInstanceDynamic.h"
#include "WorldDebugMapPaintTestSupport.h"

namespace
{
using ELayer = ERZ_WorldDebugLayer;
using EKind = ERZ_WorldDebugDrawKind;

// A change to what a scene paints from, named for the failure message.
struct FPaintSourceChange
{
    const char* What;
    // Runs once and nothing undoes it, so in a list of changes each one starts from the state the
    // earlier ones left behind.
    std::function<void()> Apply;
};
}

// Layers are counted from the first layer, 10. The background takes 10, the map image 11 if it
// could be shown, then come the cells and the darkening. The one cell is the probe: it sits on 11
// when no layer was set aside for the image and on 12 when one was. A new scene is made for each
// setup, after the session and view have been changed.
TEST_F(FWorldDebugMapPaintTest, EachStepDrawsOnItsLayerAndTheMapImageTakesOneWheneverItCouldBeShown)
{
    AddCell(TEXT("cell"), 500, 500);
    View->bMapBackground = false;
    {
        FRZ_WorldDebugScene Scene = MakeScene();
        const uint32 Last = Paint(Scene);
        ASSERT_FALSE(PaintedOf(List).IsEmpty());
        // Elements are recorded in the order they are drawn, so the background has to be the first
        // one.
        const FPaintedElement& Background = PaintedOf(List)[0];
        EXPECT_EQ(Background.LayerId, 10u);
        EXPECT_EQ(Background.Position, FVector2D(0.0, 0.0));
        EXPECT_EQ(Background.Size, ViewSize);
        EXPECT_TRUE(SamePaintColor(Background.Tint, FLinearColor(0.009f, 0.013f, 0.02f, 1.f)));
        ASSERT_EQ(CellFills().Num(), 1);
        EXPECT_EQ(CellFills()[0]->LayerId, 11u) << "without the map image the cells are on first + 1";
        // Darkening() gives null unless exactly one black box of the view's size was recorded, so
        // this also catches a second one. The background does not count, as its red and green are
        // not zero.
        ASSERT_NE(Darkening(), nullptr);
        EXPECT_EQ(Darkening()->LayerId, 12u);
        EXPECT_TRUE(SamePaintColor(Darkening()->Tint, FLinearColor(0.f, 0.f, 0.f, static_cast<float>(View->GridDarkening))));
        // The returned layer is one past the last one used, so a caller can go on drawing from it
        // without covering or going under the map.
        for (const FPaintedElement& Element : PaintedOf(List)) EXPECT_LT(Element.LayerId, Last);
    }

    // On, with a material and valid bounds: one more layer, even when the image lies outside the view.
    UMaterialInstanceDynamic* Material = NewObject<UMaterialInstanceDynamic>();
    Session->BackgroundMapMaterial = Material;
    View->bMapBackground = true;
    // At 100 world units per pixel these bounds start at pixel 1e7 / 100 + 500 = 100500, far
    // outside the view of 1000 pixels.
    Session->MapBounds = FBox2D(FVector2D(1e7, 1e7), FVector2D(2e7, 2e7));
    {
        FRZ_WorldDebugScene Scene = MakeScene();
        Paint(Scene);
        EXPECT_TRUE(PaintElementsWhere(List, [](const FPaintedElement& E) { return E.Brush == ERZ_WorldDebugBrush::Image; }).IsEmpty());
        ASSERT_EQ(CellFills().Num(), 1);
        // The layer depends on whether the image could be shown, not on whether it is in view, so
        // the cells do not jump between layers while the map is panned.
        EXPECT_EQ(CellFills()[0]->LayerId, 12u);
    }

    // Within the view: one image box over the projected bounds, tinted by brightness and opacity (clamped).
    Session->MapBounds = FBox2D(FVector2D(-20000.0, -10000.0), FVector2D(30000.0, 40000.0));
    View->MapBackgroundBrightness = 0.45;
    // Above 1 on purpose: the tint's alpha below must come out as 1, not 1.7. Brightness goes into
    // the three colour channels and leaves alpha alone.
    View->MapBackgroundOpacity = 1.7;
    {
        FRZ_WorldDebugScene Scene = MakeScene();
        Paint(Scene);
        const TArray<const FPaintedElement*> Images =
            PaintElementsWhere(List, [](const FPaintedElement& E) { return E.Brush == ERZ_WorldDebugBrush::Image; });
        ASSERT_EQ(Images.Num(), 1);
        EXPECT_EQ(Images[0]->LayerId, 11u);
        EXPECT_EQ(Images[0]->Resource, Material);
        // The lower corner projects to -20000 / 100 + 500 = 300 and -10000 / 100 + 500 = 400; the
        // bounds are 50000 units wide and high, which gives 500 pixels each way.
        EXPECT_EQ(Images[0]->Position, FVector2D(300.0, 400.0));
        EXPECT_EQ(Images[0]->Size, FVector2D(500.0, 500.0));
        EXPECT_TRUE(SamePaintColor(Images[0]->Tint, FLinearColor(0.45f, 0.45f, 0.45f, 1.f)));
        EXPECT_EQ(CellFills()[0]->LayerId, 12u);
    }

    // A material marked as garbage, or invalid bounds: no image and no layer for it.
    Material->MarkAsGarbage();
    {
        // The session still holds the pointer and the bounds still lie in view, so only the
        // garbage mark can take the image away. A test for null alone would keep it.
        FRZ_WorldDebugScene Scene = MakeScene();
        Paint(Scene);
        EXPECT_TRUE(PaintElementsWhere(List, [](const FPaintedElement& E) { return E.Brush == ERZ_WorldDebugBrush::Image; }).IsEmpty());
        EXPECT_EQ(CellFills()[0]->LayerId, 11u);
    }
    // A live material again, so that in this step only the bounds can rule the image out.
    Session->BackgroundMapMaterial = NewObject<UMaterialInstanceDynamic>();
    Session->MapBounds = FBox2D();
    {
        FRZ_WorldDebugScene Scene = MakeScene();
        Paint(Scene);
        EXPECT_EQ(CellFills()[0]->LayerId, 11u);
    }
    Session->BackgroundMapMaterial = nullptr;
}

// A cell's opacity is one factor used twice: the fill's alpha is the factor times AreaOpacity, the
// outline's alpha is 0.18 times the factor. Each row of the table sets up a single cell and gives
// the factor expected for it.
TEST_F(FWorldDebugMapPaintTest, CellOpacityFollowsSelectionTargetsLoadsAndTheLayerFocus)
{
    struct FCase
    {
        const char* Name;
        bool bSelected;
        bool bHovered;
        // Zero targets make a cell empty only if the targets were observed; the "plain" row has
        // none and no observation, and stays at full opacity.
        bool bObserved;
        int32 Targets;
        int32 Loaded;
        bool bOtherLayerFocused;
        // The expected factor before AreaOpacity or the outline's 0.18 is applied.
        double Opacity;
    };
    // Different from UnloadedCellOpacity, so that a row taking the wrong one of the two values
    // fails.
    View->EmptyCellOpacity = 0.2;
    View->UnloadedCellOpacity = 0.35;
    // Each row, the observed empty ones included, must yield one fill to measure.
    View->bShowEmptyCells = true;
    // Selection or hover lifts an empty cell to 1, and selection does the same for an unloaded
    // one. Focus on another layer then multiplies whatever came out by 0.16, so an empty cell ends
    // at 0.2 * 0.16 = 0.032 and a selected one at 0.16: selecting a cell does not exempt it from
    // the focus.
    const FCase Cases[] = {
        {"plain", false, false, false, 0, 0, false, 1.0},
        {"observed empty", false, false, true, 0, 0, false, 0.2},
        {"empty, selected", true, false, true, 0, 0, false, 1.0},
        {"empty, hovered", false, true, true, 0, 0, false, 1.0},
        {"unloaded", false, false, false, 3, 0, false, 0.35},
        {"unloaded, selected", true, false, true, 3, 0, false, 1.0},
        {"loaded", false, false, true, 3, 2, false, 1.0},
        {"negative targets count as loaded", false, false, true, -1, 0, false, 1.0},
        {"empty outside the focused layer", false, false, true, 0, 0, true, 0.2 * 0.16},
        {"selected outside the focused layer", true, false, false, 0, 0, true, 0.16},
    };
    for (const FCase& Case : Cases)
    {
        // Drops the previous row's cell; otherwise the count of one fill below would fail from the
        // second row on.
        Session->CurrentFrame.Entries.Reset();
        FRZ_WorldDebugEntry& Cell = AddCell(TEXT("cell"), 500, 500);
        Cell.State = ERZ_WorldDebugState::Absent;
        Cell.Spatial.bTargetsObserved = Case.bObserved;
        Cell.Spatial.NativeTargets = Case.Targets;
        Cell.Spatial.NativeLoaded = Case.Loaded;
        // The selection is written "CELL" and the hover "Cell" while the entry's key is "cell", so
        // both rows also show that keys match whatever their case.
        if (Case.bSelected) Select({TEXT("CELL")});
        else Select({});
        // Set in each row, since the session is shared by all of them; "nothing" matches no entry.
        Session->HoveredKey = Case.bHovered ? TEXT("Cell") : TEXT("nothing");
        Session->FocusedLayer.reset();
        // The cell belongs to the Streaming layer, so focus on PCG leaves it outside the focused
        // layer.
        if (Case.bOtherLayerFocused) Session->FocusedLayer = ELayer::PCG;
        FRZ_WorldDebugScene Scene = MakeScene();
        Paint(Scene);

        // These point into the list's own records and are good only until the next Paint, which
        // resets the list.
        const TArray<const FPaintedElement*> Fills = CellFills();
        ASSERT_EQ(Fills.Num(), 1) << Case.Name;
        EXPECT_EQ(Fills[0]->Position, FVector2D(480.0, 480.0)) << Case.Name;
        EXPECT_EQ(Fills[0]->Size, FVector2D(40.0, 40.0)) << Case.Name;
        EXPECT_TRUE(SamePaintColor(Fills[0]->Tint, FLinearColor(0.8f, 0.25f, 0.28f, static_cast<float>(Case.Opacity * View->AreaOpacity)))) << Case.Name;
        // The outline is found by the fill's layer: both are drawn on the same one, and no other
        // lines may be there. Five points, the last equal to the first, close the rectangle.
        const TArray<const FPaintedElement*> Outlines =
            PaintElementsWhere(List, [Fills](const FPaintedElement& E) { return E.Kind == EKind::Lines && E.LayerId == Fills[0]->LayerId; });
        ASSERT_EQ(Outlines.Num(), 1) << Case.Name;
        EXPECT_EQ(Outlines[0]->Points.Num(), 5) << Case.Name;
        EXPECT_EQ(Outlines[0]->Points[0], Outlines[0]->Points[4]) << Case.Name;
        EXPECT_FLOAT_EQ(Outlines[0]->Thickness, 0.5f) << Case.Name;
        EXPECT_TRUE(SamePaintColor(Outlines[0]->Tint, FLinearColor(0.3f, 0.38f, 0.46f, static_cast<float>(0.18 * Case.Opacity)))) << Case.Name;
    }
}

// The first part changes only the state of one cell with no targets, so the fill's alpha is plain
// AreaOpacity and any difference comes from the colour. The second part checks which cells are
// left out at the view's borders.
TEST_F(FWorldDebugMapPaintTest, CellsTakeTheirStateColourAndThoseMissingTheViewAreSkipped)
{
    struct FStateCase
    {
        ERZ_WorldDebugState State;
        FLinearColor Color;
    };
    // Pending, Generating and Different share one colour, so the map does not tell them apart by
    // fill.
    const FStateCase States[] = {
        {ERZ_WorldDebugState::Present, FLinearColor(0.28f, 0.84f, 1.f)},   {ERZ_WorldDebugState::Pending, FLinearColor(1.f, 0.66f, 0.16f)},
        {ERZ_WorldDebugState::Generating, FLinearColor(1.f, 0.66f, 0.16f)}, {ERZ_WorldDebugState::Different, FLinearColor(1.f, 0.66f, 0.16f)},
        {ERZ_WorldDebugState::Absent, FLinearColor(0.8f, 0.25f, 0.28f)},    {ERZ_WorldDebugState::Unknown, FLinearColor(0.3f, 0.38f, 0.46f)},
    };
    for (const FStateCase& Case : States)
    {
        Session->CurrentFrame.Entries.Reset();
        AddCell(TEXT("cell"), 500, 500).State = Case.State;
        FRZ_WorldDebugScene Scene = MakeScene();
        Paint(Scene);
        ASSERT_EQ(CellFills().Num(), 1);
        FLinearColor Expected = Case.Color;
        Expected.A = static_cast<float>(View->AreaOpacity);
        EXPECT_TRUE(SamePaintColor(CellFills()[0]->Tint, Expected)) << static_cast<int>(Case.State);
    }

    // The right edge exactly on the view's left border still touches it; one pixel further does not.
    Session->CurrentFrame.Entries.Reset();
    // Cells reach 20 pixels from their centre: -20 + 20 = 0 lies on the border and is drawn, -21 +
    // 20 = -1 is not.
    AddCell(TEXT("touching"), -20, 500);
    AddCell(TEXT("outside"), -21, 500);
    // The same rule at the bottom: 1020 - 20 = 1000 is the border of the view, 1021 - 20 = 1001 is
    // past it.
    AddCell(TEXT("below"), 500, 1020);
    AddCell(TEXT("beyond"), 500, 1021);
    FRZ_WorldDebugScene Scene = MakeScene();
    Paint(Scene);
    const TArray<const FPaintedElement*> Fills = CellFills();
    ASSERT_EQ(Fills.Num(), 2);
    // Fills come in the order the cells were added, so index 0 is "touching" and index 1 is
    // "below". Positions are not cut at the view's edge: the first box starts at -40.
    EXPECT_EQ(Fills[0]->Position, FVector2D(-40.0, 480.0));
    EXPECT_EQ(Fills[1]->Position, FVector2D(480.0, 1000.0));
}

// The label tries the top edge, then the right, then the bottom, and takes the first one that
// keeps 16 pixels from the view's border. It is placed 8 pixels right of and below that edge's
// midpoint. The rows move the view rather than the boundary, to push one edge after another out of
// reach.
TEST_F(FWorldDebugMapPaintTest, TheWorldBoundaryIsOutlinedTwiceAndLabelledOnItsFirstEdgeClearOfTheViewsBorder)
{
    struct FCase
    {
        const char* Name;
        double WorldSize;
        // The view centre in pixels of the unmoved view.
        double CentreX;
        double CentreY;
        bool bLabel;
        // The corner of the label's box, before the inset of its text.
        FVector2D LabelPosition;
    };
    // The square of side 600 m spans pixels 200..800 around the unmoved centre (500, 500).
    const FCase Cases[] = {
        {"the top edge first", 60000.0, 500, 500, true, FVector2D(500.0 + 8.0, 200.0 + 8.0)},
        {"top edge 16 px from the border still counts", 60000.0, 500, 684, true, FVector2D(508.0, 24.0)},
        {"top edge 15 px from the border: the right edge", 60000.0, 500, 685, true, FVector2D(808.0, 315.0 + 8.0)},
        {"right edge beyond W - 16: the bottom edge, its midpoint clamped to W - 160", 60000.0, 100, 685, true, FVector2D(848.0, 623.0)},
        {"every edge beyond the view: no label", 1.0e7, 500, 500, false, FVector2D()},
    };
    View->bWorldBounds = true;
    for (const FCase& Case : Cases)
    {
        Session->CurrentFrame.WorldSize = Case.WorldSize;
        // WorldAt works from the unmoved view, not from the session's present centre, so the
        // shifts do not add up from row to row.
        Session->ViewCenter = FVector2D(WorldAt(Case.CentreX, Case.CentreY));
        FRZ_WorldDebugScene Scene = MakeScene();
        Paint(Scene);
        // No cells are in the frame, so the boundary's two strokes are the only closed five-point
        // lines.
        const TArray<const FPaintedElement*> Outlines =
            PaintElementsWhere(List, [](const FPaintedElement& E) { return E.Kind == EKind::Lines && E.Points.Num() == 5; });
        ASSERT_EQ(Outlines.Num(), 2) << Case.Name;
        // The wide dark stroke has to be recorded first: both are on one layer, and the narrower
        // red one is drawn over it so that the dark shows as a rim.
        EXPECT_FLOAT_EQ(Outlines[0]->Thickness, 7.f) << Case.Name;
        EXPECT_TRUE(SamePaintColor(Outlines[0]->Tint, FLinearColor(0.05f, 0.f, 0.f, 0.9f))) << Case.Name;
        EXPECT_FLOAT_EQ(Outlines[1]->Thickness, 3.5f) << Case.Name;
        EXPECT_TRUE(SamePaintColor(Outlines[1]->Tint, FLinearColor(1.f, 0.12f, 0.08f, 1.f))) << Case.Name;
        EXPECT_EQ(Outlines[0]->LayerId, Outlines[1]->LayerId);
        if (Case.WorldSize == 60000.0)
        {
            // Moving the centre one way moves the boundary the other way: a centre at y = 684
            // gives a shift of -184 and a top edge at 200 - 184 = 16.
            const FVector2D Shift(500.0 - Case.CentreX, 500.0 - Case.CentreY);
            EXPECT_EQ(Outlines[1]->Points[0], FVector2D(200.0, 200.0) + Shift) << Case.Name;
            EXPECT_EQ(Outlines[1]->Points[2], FVector2D(800.0, 800.0) + Shift) << Case.Name;
        }

        const TArray<const FPaintedElement*> Labels =
            PaintElementsWhere(List, [](const FPaintedElement& E) { return E.Kind == EKind::Text && E.Text == TEXT("Gloom boundary"); });
        ASSERT_EQ(Labels.Num(), Case.bLabel ? 1 : 0) << Case.Name;
        if (!Case.bLabel) continue;
        // Nothing else competes for the place: the label's text sits 5, 2 into its box.
        EXPECT_EQ(Labels[0]->Position, Case.LabelPosition + FVector2D(5.0, 2.0)) << Case.Name;
        EXPECT_TRUE(SamePaintColor(Labels[0]->Tint, FLinearColor(1.f, 0.12f, 0.08f, 1.f))) << Case.Name;
        EXPECT_GT(Labels[0]->LayerId, Outlines[0]->LayerId) << Case.Name;
    }

    // Off, or no world size: nothing.
    for (const auto& [bOn, Size] : {std::pair{false, 60000.0}, std::pair{true, 0.0}})
    {
        // Each pair breaks one condition and keeps the other: first the switch is off with a good
        // size, then it is on with a size of zero.
        View->bWorldBounds = bOn;
        Session->CurrentFrame.WorldSize = Size;
        Session->ViewCenter = FVector2D(0.0, 0.0);
        FRZ_WorldDebugScene Scene = MakeScene();
        Paint(Scene);
        // The frame has no entries, so any line at all would have to come from the boundary.
        EXPECT_TRUE(PaintElementsWhere(List, [](const FPaintedElement& E) { return E.Kind == EKind::Lines; }).IsEmpty());
    }
}

TEST_F(FWorldDebugMapPaintTest, TheBoundaryAddsALayerAndLabelsGetShadowsOnlyWhenTheViewIsDetailed)
{
    View->bWorldBounds = true;
    Session->CurrentFrame.WorldSize = 60000.0;
    // Made while a world size is set, but painted after it was cleared. The size is read at the
    // paint, so this one draws no boundary; if the scene took it when made, both paints would end
    // on the same layer and the comparison below would fail.
    FRZ_WorldDebugScene Without = MakeScene();
    Session->CurrentFrame.WorldSize = 0.0;
    const uint32 Plain = Paint(Without);
    Session->CurrentFrame.WorldSize = 60000.0;
    FRZ_WorldDebugScene With = MakeScene();
    EXPECT_EQ(Paint(With), Plain + 1);
    // A shadow is recognised by its tint alone, black at alpha 0.65.
    const auto Shadows = [this]() {
        return PaintElementsWhere(List, [](const FPaintedElement& E) { return E.Kind == EKind::Box && SamePaintColor(E.Tint, FLinearColor(0.f, 0.f, 0.f, 0.65f)); });
    };
    EXPECT_EQ(Shadows().Num(), 1);

    // 1.5 m per pixel is past a 1 m simplification threshold; the boundary spans pixels 300..700.
    View->SimplifyAboveMetersPerPixel = 1.0;
    // 150 world units per pixel is 1.5 m, above the threshold of 1.0 set before it; the label must
    // stay while its shadow goes.
    Session->ViewScale = 150.0;
    FRZ_WorldDebugScene Simplified = MakeScene();
    Paint(Simplified);
    EXPECT_EQ(PaintElementsWhere(List, [](const FPaintedElement& E) { return E.Kind == EKind::Text; }).Num(), 1);
    EXPECT_TRUE(Shadows().IsEmpty());
}

// GetPCGEntryColor is called directly and nothing is painted, so the plain map fixture is enough.
// The idle and generated saturations and opacities come from the shared preferences, which are set
// to known values first.
TEST_F(FWorldDebugMapTest, PCGColoursFollowResultsDomainsAndTheCellContext)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    // The preferences outlive this test, so the four values changed here are put back at its end.
    // The checks in between are EXPECT and not ASSERT, because a fatal one would return before the
    // restore.
    const double SavedIdleSaturation = Preferences.PCGIdleSaturation;
    const double SavedGeneratedSaturation = Preferences.PCGGeneratedSaturation;
    const double SavedIdleOpacity = Preferences.PCGIdleOpacity;
    const double SavedDomainOpacity = Preferences.PCGDomainOpacity;
    // As a byte this is 0.1 * 255 = 25.5, rounded to the 26 in the table.
    Preferences.PCGIdleSaturation = 0.1;
    // Above 1 on purpose: it must be clamped to the byte 255 and not wrap round.
    Preferences.PCGGeneratedSaturation = 1.4;
    Preferences.PCGIdleOpacity = 0.12;
    Preferences.PCGDomainOpacity = 0.2;

    struct FCase
    {
        const char* Name;
        // False in each row; the case where it is set has a colour of its own and is checked after
        // the loop.
        bool bPartitionOnly;
        bool bDomain;
        bool bGenerated;
        int32 Outputs;
        int32 Resources;
        bool bCellEntry;
        bool bCellContext;
        uint8 Saturation;
        float Alpha;
    };
    // Full colour needs both the generated flag and some output or resource. A domain is muted
    // even when it has both. In the cell context an entry that is not a cell loses its saturation
    // but keeps alpha 0.85, so it stays visible as a pale area behind the cells.
    const FCase Cases[] = {
        {"generated with outputs", false, false, true, 3, 0, false, false, 255, 0.85f},
        {"generated with resources only", false, false, true, 0, 2, false, false, 255, 0.85f},
        {"generated without outputs or resources is idle", false, false, true, 0, 0, false, false, 26, 0.12f},
        {"outputs but not generated is idle", false, false, false, 3, 0, false, false, 26, 0.12f},
        {"a domain", false, true, true, 3, 0, false, false, 26, 0.2f},
        {"cell context, not a cell", false, false, true, 3, 0, false, true, 26, 0.85f},
        {"cell context, a cell", false, false, true, 3, 0, true, true, 255, 0.85f},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_WorldDebugEntry Entry;
        Entry.Layer = ELayer::PCG;
        Entry.PCG.PCGIdentity = TEXT("/Game/Forest.PCG");
        Entry.PCG.bPCGPartitionBoundsOnly = Case.bPartitionOnly;
        Entry.PCG.bPCGDomain = Case.bDomain;
        Entry.PCG.bPCGGenerated = Case.bGenerated;
        Entry.PCG.PCGOutputs = Case.Outputs;
        Entry.PCG.PCGResources = Case.Resources;
        Entry.PCG.bPCGCell = Case.bCellEntry;
        // The hue is the low byte of the identity's CRC, so a given identity keeps its hue across
        // results, domains and contexts; only saturation and alpha carry the state.
        FLinearColor Expected = FLinearColor::MakeFromHSV8(static_cast<uint8>(WorldDebugTextCrc32(Entry.PCG.PCGIdentity) & 0xFF), Case.Saturation, 215);
        Expected.A = Case.Alpha;
        EXPECT_TRUE(SamePaintColor(GetPCGEntryColor(Entry, Case.bCellContext), Expected)) << Case.Name;
    }
    // With only partition bounds known, a fixed grey wins over the generated flag, the outputs and
    // the cell context alike, and its alpha is the idle opacity set above. No identity is given,
    // so no hue could be derived.
    FRZ_WorldDebugEntry Unresolved;
    Unresolved.PCG.bPCGPartitionBoundsOnly = true;
    Unresolved.PCG.bPCGGenerated = true;
    Unresolved.PCG.PCGOutputs = 4;
    EXPECT_TRUE(SamePaintColor(GetPCGEntryColor(Unresolved, true), FLinearColor(0.42f, 0.46f, 0.49f, 0.12f)));

    Preferences.PCGIdleSaturation = SavedIdleSaturation;
    Preferences.PCGGeneratedSaturation = SavedGeneratedSaturation;
    Preferences.PCGIdleOpacity = SavedIdleOpacity;
    Preferences.PCGDomainOpacity = SavedDomainOpacity;
}

// An area fades only if all of these hold: a focused original is set, the area is on the PCG
// layer, its original is a different one, it has no radius and it is not selected. Each entry but
// "other" breaks just one of them.
TEST_F(FWorldDebugMapTest, PCGAreasOutsideTheFocusedOriginalFadeUnlessSelected)
{
    View->PCGUnfocusedOpacity = 0.18;
    // Each entry is finished before the next Add, since adding to the frame's array can move the
    // ones already in it.
    FRZ_WorldDebugEntry& Other = Add(ELayer::PCG, TEXT("other"), 100, 100);
    Other.PCG.PCGOriginal = TEXT("/Game/B.PCG");
    FRZ_WorldDebugEntry& Same = Add(ELayer::PCG, TEXT("same"), 100, 100);
    Same.PCG.PCGOriginal = TEXT("/game/a.pcg");
    FRZ_WorldDebugEntry& Source = Add(ELayer::PCG, TEXT("source"), 100, 100);
    Source.Radius = 5000.0;
    Source.PCG.PCGOriginal = TEXT("/Game/B.PCG");
    FRZ_WorldDebugEntry& Biome = Add(ELayer::Biomes, TEXT("biome"), 100, 100);
    Biome.PCG.PCGOriginal = TEXT("/Game/B.PCG");
    FRZ_WorldDebugEntry& Chosen = Add(ELayer::PCG, TEXT("chosen"), 100, 100);
    Chosen.PCG.PCGOriginal = TEXT("/Game/B.PCG");
    Select({TEXT("chosen")});

    FRZ_WorldDebugScene Unfocused = MakeScene();
    // An empty focus means no focus, not "differs from everything", so nothing fades.
    Unfocused.FocusedPCGOriginal.Reset();
    EXPECT_DOUBLE_EQ(Unfocused.GetPCGFocusOpacity(EntryOf(TEXT("other"))), 1.0);

    FRZ_WorldDebugScene Scene = MakeScene();
    Scene.FocusedPCGOriginal = TEXT("/Game/A.PCG");
    EXPECT_DOUBLE_EQ(Scene.GetPCGFocusOpacity(EntryOf(TEXT("other"))), 0.18);
    EXPECT_DOUBLE_EQ(Scene.GetPCGFocusOpacity(EntryOf(TEXT("same"))), 1.0) << "the original compared ignoring case";
    EXPECT_DOUBLE_EQ(Scene.GetPCGFocusOpacity(EntryOf(TEXT("source"))), 1.0) << "a generation source keeps its opacity";
    EXPECT_DOUBLE_EQ(Scene.GetPCGFocusOpacity(EntryOf(TEXT("biome"))), 1.0);
    EXPECT_DOUBLE_EQ(Scene.GetPCGFocusOpacity(EntryOf(TEXT("chosen"))), 1.0);
}

// One entry is added for each stage, chosen so that its drawings can be told apart by tint, size,
// thickness or kind. The expected layers are absolute numbers from 10 up; a stage added, dropped
// or taking another layer shifts each one after it, and the numbers here must then be worked out
// again.
TEST_F(FWorldDebugMapPaintTest, TheStagesPaintInTheirFixedOrderEachAboveTheOneBefore)
{
    View->bMapBackground = false;
    View->bWorldBounds = true;
    // This value is also the alpha by which the overlap preview is found below.
    View->PCGOverlapOpacity = 0.08;
    Session->CurrentFrame.WorldSize = 60000.0;

    FRZ_WorldDebugEntry& Source = Add(ELayer::PCG, TEXT("pcg-source"), 550, 550);
    Source.Radius = 4000.0;
    FRZ_WorldDebugPCGGridPreview& Grid = Source.PCG.PCGPreviewGrids.AddDefaulted_GetRef();
    // 10000 units are 100 pixels at this scale, and the bounds reach far past the view, so grid
    // lines are sure to fall inside it.
    Grid.GridSize = 10000;
    Grid.Min = FVector2D(-1e6, -1e6);
    Grid.Max = FVector2D(1e6, 1e6);
    Add(ELayer::Biomes, TEXT("biome"), 300, 300).Extent = FVector2D(3000.0, 3000.0);
    Add(ELayer::LocationSources, TEXT("location-source"), 700, 300).Radius = 3000.0;
    FRZ_WorldDebugEntry& Population = Add(ELayer::PopulationSources, TEXT("population-source"), 300, 700);
    Population.Population.bPopulationSource = true;
    FRZ_WorldDebugEntry& Actor = Add(ELayer::Replication, TEXT("net:1"), 700, 700);
    Actor.Replication.bNetActor = true;
    Actor.Replication.NetKind = ERZ_WorldDebugNetKind::Vehicle;

    FRZ_WorldDebugScene Scene = MakeScene();
    // One past the labels, which are the topmost stage on layer 28.
    EXPECT_EQ(Paint(Scene), 29u);
    // Gathers the distinct layers of the matching elements. Comparing with a list of one number
    // therefore says two things: something matched, and all that matched lies on that single
    // layer.
    const auto LayersOf = [this](const std::function<bool(const FPaintedElement&)>& Predicate) {
        TSet<uint32> Layers;
        for (const FPaintedElement* Element : PaintElementsWhere(List, Predicate)) Layers.Add(Element->LayerId);
        return Layers.Array();
    };
    using FLayers = TArray<uint32>;
    EXPECT_EQ(LayersOf([](const FPaintedElement& E) { return SamePaintColor(E.Tint, FLinearColor(0.48f, 0.43f, 0.52f, 0.08f)); }), FLayers({13u}))
        << "the overlap preview right above the darkening";
    EXPECT_EQ(LayersOf([](const FPaintedElement& E) { return E.Kind == EKind::CustomVerts; }), FLayers({14u})) << "areas";
    EXPECT_EQ(LayersOf([](const FPaintedElement& E) { return SamePaintColor(E.Tint, FLinearColor(0.65f, 0.39f, 0.68f, 0.6f)); }),
              FLayers({17u}))
        << "PCG ranges, above the first marker pass";
    EXPECT_EQ(LayersOf([](const FPaintedElement& E) {
                  return E.Kind == EKind::Lines && SamePaintColor(E.Tint, WithAlphaOf(GetWorldDebugDistanceThresholdColor(), 0.18));
              }),
              FLayers({18u}))
        << "location sources";
    EXPECT_EQ(LayersOf([](const FPaintedElement& E) { return E.Kind == EKind::Box && E.Size == FVector2D(4.0, 4.0); }), FLayers({20u}))
        << "population sources";
    EXPECT_EQ(LayersOf([](const FPaintedElement& E) { return SamePaintColor(E.Tint, GetWorldDebugNetKindColor(ERZ_WorldDebugNetKind::Vehicle)); }),
              FLayers({22u}))
        << "replicated actors";
    // The thickness of 3.5 picks the boundary's upper stroke.
    EXPECT_EQ(LayersOf([](const FPaintedElement& E) { return E.Kind == EKind::Lines && E.Thickness == 3.5f; }), FLayers({23u}))
        << "the world boundary";
    EXPECT_EQ(LayersOf([](const FPaintedElement& E) { return E.Kind == EKind::Text && E.Text == TEXT("Gloom boundary"); }), FLayers({28u}))
        << "labels, above the selection overlays, the second marker pass and the legend highlight";
}

// One scene paints into two lists, so a difference can only come from what a list keeps after
// Reset.
TEST_F(FWorldDebugMapPaintTest, APaintIntoAKeptListRecordsWhatAPaintIntoAFreshOneDoes)
{
    AddCell(TEXT("cell:1"), 200.0, 200.0);
    Add(ERZ_WorldDebugLayer::Locations, TEXT("location:1"), 300.0, 250.0);
    View->bWorldBounds = true;
    Session->CurrentFrame.WorldSize = 20000.0;
    FRZ_WorldDebugScene Scene(*Session, *View);
    FRZ_WorldDebugDrawList Fresh;
    const uint32 FreshLayer = Scene.PaintMap(Geometry, Fresh, 10);

    // The window's list: a larger paint before, emptied, then painted into again.
    FRZ_WorldDebugDrawList Kept;
    FRZ_WorldDebugPainter Before(Geometry, Kept);
    // Gives the kept list drawings of its own to reuse, unlike anything the map paints at these
    // places, so that leftovers would show.
    for (int32 Index = 0; Index < 64; ++Index) Before.DrawRect(FVector2D(1.0, 1.0), FVector2D(2.0, 2.0), FLinearColor::White);
    Kept.Reset();
    EXPECT_EQ(Scene.PaintMap(Geometry, Kept, 10), FreshLayer);
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(PaintedOf(Kept).Num(), PaintedOf(Fresh).Num());
    for (int32 Index = 0; Index < PaintedOf(Fresh).Num(); ++Index)
    {
        const FPaintedElement& A = PaintedOf(Kept)[Index];
        const FPaintedElement& B = PaintedOf(Fresh)[Index];
        // Compared exactly, without the tolerance used elsewhere, as the same scene does the same
        // sums twice. Text goes through Equals because == on strings ignores case.
        EXPECT_TRUE(A.Kind == B.Kind && A.LayerId == B.LayerId && A.Tint == B.Tint && A.Position == B.Position && A.Size == B.Size
                    && A.Points == B.Points && A.Text.Equals(B.Text))
            << "element " << Index;
    }
}

// Each change in turn: a scene kept from before it repaints what a scene made after it paints, and the
// change does change the paint.
class FWorldDebugKeptScenePaintTest : public FWorldDebugMapPaintTest
{
protected:
    // Applies the changes in order and, after each one, paints a new scene and the kept one and
    // compares the two records element by element. The kept scene lives through the whole list, so
    // it also has to cope with several changes in a row.
    template <size_t N>
    void ExpectKeptSceneFollows(const FPaintSourceChange (&Changes)[N])
    {
        FRZ_WorldDebugScene Kept = MakeScene();
        // This first paint fills what the scene keeps; without it the first change would be tested
        // against a scene with nothing stale in it.
        Paint(Kept);
        // A copy, since the next Paint resets the list it is read from.
        TArray<FPaintedElement> Before = PaintedOf(List);
        for (const FPaintSourceChange& Change : Changes)
        {
            Change.Apply();
            FRZ_WorldDebugScene Fresh = MakeScene();
            Paint(Fresh);
            const TArray<FPaintedElement> Expected = PaintedOf(List);
            // Guards the check below: a change that leaves the paint as it was would let a stale
            // scene pass unnoticed.
            EXPECT_FALSE(Expected == Before) << Change.What << " changes the paint";
            Paint(Kept);
            EXPECT_TRUE(PaintedOf(List) == Expected) << Change.What;
            // Each change is measured against the one before it, not against the start, because a
            // later change may bring back an earlier look.
            Before = Expected;
        }
    }

    FRZ_WorldDebugEntry& Find(const TCHAR* Key)
    {
        // The key must be in the frame, as the result is dereferenced without a check. Looking it
        // up each time avoids holding a reference into an array that may have moved.
        return *Session->CurrentFrame.Entries.FindByPredicate([Key](const FRZ_WorldDebugEntry& Entry) { return Entry.Key == Key; });
    }

    // A change made to one observation in place, with the frame's revision moved as a capture does.
    std::function<void()> Changed(const TCHAR* Key, std::function<void(FRZ_WorldDebugEntry&)> Change)
    {
        // Key is kept as a bare pointer until the change is applied, so pass a literal or
        // something else that lives as long. The entry is looked up only then, not when the list
        // is built.
        return [this, Key, Change = std::move(Change)] {
            Change(Find(Key));
            // An entry edited in place leaves the array's size and address alone, so the revision
            // is what announces it. Changes to the hover, the zoom and the view's settings below
            // do not move it, and must show all the same.
            ++Session->Revision;
        };
    }
};

TEST_F(FWorldDebugKeptScenePaintTest, ARepaintOfAKeptSceneAfterAChangeRecordsWhatAFreshSceneDoes)
{
    // The scene keeps what it sorted out of the frame from one paint to the next: every change to
    // what that is made of must show in the next paint, as a scene made after the change paints it.
    FRZ_WorldDebugEntry& Empty = AddCell(TEXT("cell:empty"), 150.0, 150.0);
    // Observed with no targets, so this is an empty cell, while "cell:full" below has targets and
    // is not.
    Empty.Spatial.bTargetsObserved = true;
    AddCell(TEXT("cell:full"), 850.0, 150.0).Spatial.NativeTargets = 2;
    Add(ELayer::Identities, TEXT("identity:1"), 500.0, 500.0).Grid = TEXT("g1");
    FRZ_WorldDebugEntry& Range = Add(ELayer::PCG, TEXT("pcg:range"), 150.0, 850.0);
    Range.Radius = 6000.0;
    FRZ_WorldDebugEntry& Area = Add(ELayer::PCG, TEXT("pcg:area"), 850.0, 850.0);
    Area.Extent = FVector2D(3000.0, 2000.0);
    Area.PCG.PCGProfile = TEXT("a");
    FRZ_WorldDebugEntry& Cell = Add(ELayer::Population, TEXT("population:cell"), 500.0, 150.0);
    Cell.Population.bPopulationCell = true;
    Cell.Extent = FVector2D(2500.0, 2500.0);
    Add(ELayer::Campsites, TEXT("camp:detail"), 500.0, 850.0).bCampDetail = true;
    Add(ELayer::Spawnpoints, TEXT("spawn:1"), 150.0, 500.0);

    // The order matters, as later rows lean on earlier ones. The zoom leaves 1.5 m per pixel,
    // which is what takes the map past the camp detail limit of 1.0. It also shrinks the cells to
    // 4000 / 150, about 27 pixels, below the smallest size of 60 set afterwards.
    const FPaintSourceChange Changes[] = {
        {"hover", [this] { Session->HoveredKey = TEXT("identity:1"); }},
        {"selection", [this] { Select({TEXT("cell:empty")}); }},
        {"a layer hidden", [this] { View->VisibleLayers.Remove(ELayer::Spawnpoints); }},
        {"empty cells shown", [this] {
             // The selection from the earlier row is cleared here, so that the empty cell now
             // depends on the option and not on being selected.
             Select({});
             View->bShowEmptyCells = true;
         }},
        {"PCG profile", [this] { View->PCGProfile = TEXT("b"); }},
        {"grid", [this] { View->Grid = TEXT("g2"); }},
        {"PCG ranges hidden", [this] { View->bPCGRanges = false; }},
        {"population cells hidden", [this] { View->bPopulationCells = false; }},
        {"zoom", [this] { Session->ViewScale = 150.0; }},
        {"pan", [this] { Session->ViewCenter = FVector2D(2000.0, 0.0); }},
        {"camp detail limit", [this] { View->CampDetailMaxMetersPerPixel = 1.0; }},
        {"smallest cell", [this] { View->CellMinPixels = 60.0; }},
        {"simplified", [this] {
             // Goes back to the profile "pcg:area" carries, after an earlier row chose another.
             // The threshold of 1.2 is below the 1.5 m per pixel the zoom row left, so the view is
             // simplified without zooming again.
             View->PCGProfile = TEXT("a");
             View->SimplifyAboveMetersPerPixel = 1.2;
         }},
    };

    ExpectKeptSceneFollows(Changes);
}

TEST_F(FWorldDebugKeptScenePaintTest, AKeptScenesMarkersFollowWhatTheirRecordsAreMadeFromAndWhatTheyAreNot)
{
    // The marker passes read records kept with the paint's lists: what those hold (the observation's
    // own flags, its drawn position, the selection's requests) must follow a change as a scene made
    // after it paints, and what the passes still read live (the focused layer, the biome darkening)
    // must too.
    // 300 x 200 px: its marker sits inside its top-left corner.
    FRZ_WorldDebugEntry& Area = Add(ELayer::PCG, TEXT("pcg:area"), 700.0, 700.0);
    Area.Extent = FVector2D(15000.0, 10000.0);
    Add(ELayer::Spawnpoints, TEXT("spawn:idle"), 150.0, 500.0);
    // Names the camp added next as its requester, so selecting that camp changes how this
    // spawnpoint is drawn although the spawnpoint itself is not selected.
    Add(ELayer::Spawnpoints, TEXT("spawn:asked"), 300.0, 200.0).Requesters = {TEXT("camp:asker")};
    Add(ELayer::Campsites, TEXT("camp:asker"), 500.0, 300.0);
    Add(ELayer::Biomes, TEXT("biome:1"), 300.0, 700.0);
    Add(ELayer::Locations, TEXT("location:1"), 800.0, 200.0);

    // The first two rows edit entries and move the revision; the others change only the session or
    // the view, where no revision tells the kept scene to look again.
    const FPaintSourceChange Changes[] = {
        {"an observation changed in place with the frame's revision", [&] {
             Find(TEXT("spawn:idle")).bActive = true;
             ++Session->Revision;
         }},
        {"a location out of its sources' range", [&] {
             FRZ_WorldDebugEntry& Location = Find(TEXT("location:1"));
             Location.State = ERZ_WorldDebugState::Present;
             Location.Location.bHasDistance = true;
             ++Session->Revision;
         }},
        {"the requester selected", [this] { Select({TEXT("camp:asker")}); }},
        {"the corner rule's smallest box", [this] { View->PCGCornerMinPixels = 1.0e6; }},
        {"a focused layer", [this] { Session->FocusedLayer = ELayer::Spawnpoints; }},
        {"the biome darkening", [this] { View->BiomeDarkening = 0.8; }},
        {"the marker size", [this] { View->MarkerSize = 1.6; }},
    };

    ExpectKeptSceneFollows(Changes);
}

TEST_F(FWorldDebugKeptScenePaintTest, AKeptScenesLayerIconsFollowTheObservationsTheyAreDrawnFrom)
{
    // The PCG and Population icons are drawn from the marker records: the character icon of the
    // population type, the PCG scope and its output square, and whether the observation is live.
    Add(ELayer::Population, TEXT("population:1"), 300.0, 300.0);
    Add(ELayer::PCG, TEXT("pcg:1"), 700.0, 300.0);

    // Two population types follow each other, so the second must replace an icon already kept and
    // not merely fill in a missing one.
    const FPaintSourceChange Changes[] = {
        {"a population type", Changed(TEXT("population:1"), [](FRZ_WorldDebugEntry& E) { E.Population.PopulationType = TEXT("Character.Animal.Owl"); })},
        {"another population type", Changed(TEXT("population:1"), [](FRZ_WorldDebugEntry& E) { E.Population.PopulationType = TEXT("Character.Faerie.Fire"); })},
        {"a live population observation", Changed(TEXT("population:1"), [](FRZ_WorldDebugEntry& E) { E.bActive = true; })},
        {"a PCG scope", Changed(TEXT("pcg:1"), [](FRZ_WorldDebugEntry& E) { E.PCG.PCGScope = ERZ_WorldDebugPCGScope::GlobalGrid; })},
        {"a PCG output", Changed(TEXT("pcg:1"), [](FRZ_WorldDebugEntry& E) {
             // Both fields are needed: an entry with outputs that is not generated, or generated
             // with none, still counts as idle.
             E.PCG.bPCGGenerated = true;
             E.PCG.PCGOutputs = 1;
         })},
        {"a live PCG observation", Changed(TEXT("pcg:1"), [](FRZ_WorldDebugEntry& E) { E.bActive = true; })},
    };

    ExpectKeptSceneFollows(Changes);
}

TEST_F(FWorldDebugKeptScenePaintTest, AKeptScenesLocationSourcesFollowWhatTheirRecordsAreMadeFrom)
{
    // The location sources' rings and glyphs are drawn from records kept with the paint's lists.
    FRZ_WorldDebugEntry& Location = Add(ELayer::Locations, TEXT("location:1"), 500.0, 500.0);
    // Differs from the distance of 2 given to "source:near", until a later row makes them equal.
    Location.Location.LocationDistance = 3;
    FRZ_WorldDebugEntry& Near = Add(ELayer::LocationSources, TEXT("source:near"), 450.0, 450.0);
    // 150 pixels, so the location about 71 pixels away lies within this range; "source:far" is
    // some 424 pixels from it with a range of only 80.
    Near.Radius = 15000.0;
    Near.Location.LocationDistance = 2;
    Add(ELayer::LocationSources, TEXT("source:far"), 200.0, 800.0).Radius = 8000.0;

    // The row that matches the near source's distance to the location's comes right after the
    // location is selected and relies on it still being so.
    const FPaintSourceChange Changes[] = {
        {"a source enabled", Changed(TEXT("source:far"), [](FRZ_WorldDebugEntry& E) { E.bActive = true; })},
        {"a source's range", Changed(TEXT("source:far"), [](FRZ_WorldDebugEntry& E) { E.Radius = 12000.0; })},
        {"a source moved", Changed(TEXT("source:far"), [](FRZ_WorldDebugEntry& E) { E.Position = WorldAt(300.0, 700.0); })},
        {"a source hovered", [this] { Session->HoveredKey = TEXT("source:far"); }},
        {"a source selected", [this] {
             // The hover from the row before is dropped, so that what changes now is due to the
             // selection of another source.
             Session->HoveredKey.Reset();
             Select({TEXT("source:near")});
         }},
        {"the location selected", [this] { Select({TEXT("location:1")}); }},
        {"a source at the location's distance", Changed(TEXT("source:near"), [](FRZ_WorldDebugEntry& E) { E.Location.LocationDistance = 3; })},
        {"a focused layer", [this] { Session->FocusedLayer = ELayer::Locations; }},
    };

    ExpectKeptSceneFollows(Changes);
}

TEST_F(FWorldDebugKeptScenePaintTest, AKeptScenesCellsFollowWhatTheirRecordsAreMadeFrom)
{
    // The cells under the grid darkening are drawn from records kept with the paint's lists.
    AddCell(TEXT("cell:1"), 300.0, 300.0);
    AddCell(TEXT("cell:2"), 700.0, 600.0);

    // Three targets with none loaded dim the cell, and one loaded brings it back to full opacity,
    // so the second row may look like the start. That is why each paint is compared with the one
    // just before it.
    const FPaintSourceChange Changes[] = {
        {"targets, none loaded", Changed(TEXT("cell:2"), [](FRZ_WorldDebugEntry& E) { E.Spatial.NativeTargets = 3; })},
        {"a target loaded", Changed(TEXT("cell:2"), [](FRZ_WorldDebugEntry& E) { E.Spatial.NativeLoaded = 1; })},
        {"a cell's state", Changed(TEXT("cell:1"), [](FRZ_WorldDebugEntry& E) { E.State = ERZ_WorldDebugState::Absent; })},
        {"a cell's extent", Changed(TEXT("cell:1"), [](FRZ_WorldDebugEntry& E) { E.Extent = FVector2D(3000.0, 1500.0); })},
        {"a cell moved", Changed(TEXT("cell:2"), [](FRZ_WorldDebugEntry& E) { E.Position = WorldAt(650.0, 550.0); })},
        {"a cell hovered", [this] { Session->HoveredKey = TEXT("cell:1"); }},
        {"a focused layer", [this] { Session->FocusedLayer = ELayer::Locations; }},
        {"empty cells shown, one's targets observed and none there", [this] {
             // A hovered empty cell is drawn at full opacity, so the hover left by an earlier row
             // would hide the effect of this one.
             Session->HoveredKey.Reset();
             View->bShowEmptyCells = true;
             Find(TEXT("cell:1")).Spatial.bTargetsObserved = true;
             ++Session->Revision;
         }},
    };

    ExpectKeptSceneFollows(Changes);
}

// The full paint is compared with each marker pass run alone. If a marker were drawn by both
// passes, the full paint would show more drawings near it than its own pass makes.
TEST_F(FWorldDebugMapPaintTest, EmphasisedMarkersAreDrawnOnceByTheSecondPassAndTheOthersByTheFirst)
{
    // A live identity is emphasised (drawn by the second marker pass), an idle one is not.
    FRZ_WorldDebugEntry& Live = Add(ELayer::Identities, TEXT("identity:live"), 300.0, 300.0);
    Live.bActive = true;
    Live.bHasPosition = true;
    Add(ELayer::Identities, TEXT("identity:idle"), 600.0, 600.0).bHasPosition = true;
    const FVector2D LiveAt(300.0, 300.0);
    const FVector2D IdleAt(600.0, 600.0);

    // The marker drawings near a point (lines and discs; the labels' layer aside), by layer.
    const auto MarkerLayersNear = [this](const FVector2D& At, int32& Count) {
        // Text layers are gathered in a first round, because a label's box or line may be recorded
        // before the text that marks its layer.
        TSet<uint32> TextLayers;
        for (const FPaintedElement& Element : PaintedOf(List))
        {
            if (Element.Kind == EKind::Text) TextLayers.Add(Element.LayerId);
        }
        TSet<uint32> Layers;
        Count = 0;
        for (const FPaintedElement& Element : PaintedOf(List))
        {
            if (TextLayers.Contains(Element.LayerId)) continue;
            // A disc counts by its centre, within 1 pixel; lines count if any of their points is
            // within 20. The two markers are about 424 pixels apart, so neither is counted for the
            // other.
            bool bNear = Element.Brush == ERZ_WorldDebugBrush::Disc && FVector2D::Distance(Element.Position + Element.Size / 2.0, At) < 1.0;
            for (const FVector2D& Point : Element.Points) bNear = bNear || FVector2D::Distance(Point, At) <= 20.0;
            if (!bNear) continue;
            Layers.Add(Element.LayerId);
            ++Count;
        }
        return Layers.Array();
    };

    FRZ_WorldDebugScene Scene = MakeScene();
    // The second round paints from what the scene kept after the first, where a marker could be
    // lost or doubled.
    for (int32 Repaint = 0; Repaint < 2; ++Repaint)
    {
        Paint(Scene);
        int32 LiveCount = 0;
        int32 IdleCount = 0;
        const TArray<uint32> LiveLayers = MarkerLayersNear(LiveAt, LiveCount);
        const TArray<uint32> IdleLayers = MarkerLayersNear(IdleAt, IdleCount);
        // The live marker's glyph shadow lies one layer below it.
        ASSERT_FALSE(LiveLayers.IsEmpty()) << "repaint " << Repaint;
        // The idle marker must lie on exactly one layer, which also makes index 0 below valid.
        ASSERT_EQ(IdleLayers.Num(), 1);
        for (const uint32 Layer : LiveLayers) EXPECT_GT(Layer, IdleLayers[0]) << "the second pass lies above the first";

        // As many drawings as the second pass draws on its own, and the first pass's as its own.
        for (const uint8 Pass : {uint8(1), uint8(0)})
        {
            FRZ_WorldDebugScene Alone = MakeScene();
            // PaintMap is not called for this scene, so the layout steps are run by hand before
            // the marker pass is asked to draw.
            Alone.LayoutBrushes(ViewSize);
            Alone.LayoutPoints(ViewSize);
            // This empties the shared list. The counts and layers taken from the full paint are
            // plain values and stay good; pointers into the list would not.
            FRZ_WorldDebugPainter Painter = MakePainter();
            Alone.PaintMarkers(Painter, ViewSize, Pass);
            int32 AloneCount = 0;
            MarkerLayersNear(Pass == 1 ? LiveAt : IdleAt, AloneCount);
            EXPECT_EQ(AloneCount, Pass == 1 ? LiveCount : IdleCount) << "pass " << int32(Pass);
            // Without this, a pass that draws nothing would agree with a full paint that draws
            // nothing.
            EXPECT_GT(AloneCount, 0);
        }
    }
}
