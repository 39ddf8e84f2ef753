// The marker paint: which pass draws what, feature paths and leader lines, cell frames with their
// demand frames, indicators, labels and emphasis, and the point markers with their rings, icons,
// culling margin and labels.

#include "WorldDebugPaintTestSupport.h"

// Checks what the marker stage paints by placing observations at chosen pixels, running one pass
// and searching the drawn elements for exact shapes, colours, widths and layers. A test fills the
// session's current frame through Add, sets view, selection, hover or focus, calls Paint and then
// reads Elements() and the painter's queued labels. At the usual scale 100 world units make one
// pixel, so an extent of 5000 reaches 50 px from the centre. Tests with case tables share one
// session across their cases, so each case must set again the state an earlier one changed.
class FWorldDebugMarkerPaintTest : public FWorldDebugPaintTest
{
protected:
    // Runs the marker stage for one pass, 0 or 1. Prepare is handed on to PaintStage; the tests
    // use it to fill scene data, such as stack positions, that does not come from the session's
    // entries. Assertions after a call concern that paint alone: a line drawn by pass 0 is
    // expected to be gone after Paint(1).
    void Paint(uint8 Pass, const TFunction<void(FRZ_WorldDebugScene&)>& Prepare = nullptr)
    {
        PaintStage([Pass](FRZ_WorldDebugScene& Scene, FRZ_WorldDebugPainter& P) { Scene.PaintMarkers(P, ViewSize, Pass); }, Prepare);
    }
};

// ---- The frame of the paint

TEST_F(FWorldDebugMarkerPaintTest, EachObservationIsDrawnInTheOnePassItsEmphasisNamesAndPathsOnlyInTheFirst)
{
    Add(ELayer::Foliage, TEXT("plain"), 300.0, 300.0);
    // Being active is what moves this identity into the second pass. Selection and hover do not do
    // that to the other markers: the tests below select foliage, locations and walls and still
    // find them in pass 0.
    Add(ELayer::Identities, TEXT("live"), 700.0, 700.0).bActive = true;
    FRZ_WorldDebugEntry& Cave = Add(ELayer::Caves, TEXT("cave"), 100.0, 900.0);
    Cave.FeaturePath = {WorldAt(100.0, 900.0), WorldAt(400.0, 900.0)};

    Paint(0);
    // The painter must end on the marker layer in both passes. Shadows and parent lines go one
    // layer lower for a moment, so a missing restore would shift whatever is painted next.
    EXPECT_EQ(Painter->LayerId, StartLayer + 1);
    EXPECT_GT(CountNear(FVector2D(300.0, 300.0), 20.0), 0);
    EXPECT_EQ(CountNear(FVector2D(700.0, 700.0), 30.0), 0);
    EXPECT_NE(Line({FVector2D(100.0, 900.0), FVector2D(400.0, 900.0)}), nullptr);
    for (const FPaintedElement& Element : Elements()) EXPECT_EQ(Element.LayerId, StartLayer + 1);

    Paint(1);
    EXPECT_EQ(Painter->LayerId, StartLayer + 1);
    EXPECT_EQ(CountNear(FVector2D(300.0, 300.0), 20.0), 0);
    EXPECT_EQ(Line({FVector2D(100.0, 900.0), FVector2D(400.0, 900.0)}), nullptr);
    // The emphasised marker gets its dark backdrop in the second pass.
    const FPaintedElement* Backdrop = Box(FVector2D(700.0, 700.0) - 11.75, FVector2D(23.5, 23.5));
    // A disc of radius 11.75 px centred on the marker, hence the corner at 700 - 11.75 and the
    // side of 23.5.
    ASSERT_NE(Backdrop, nullptr);
    EXPECT_TRUE(SamePaintColor(Backdrop->Tint, FLinearColor(0.009f, 0.013f, 0.02f, 0.95f)));
    EXPECT_EQ(Backdrop->Brush, ERZ_WorldDebugBrush::Disc);
}

TEST_F(FWorldDebugMarkerPaintTest, ObservationsOtherStagesDrawAreLeftOut)
{
    // Each entry here is left out for a different reason: the net actor flag, the population
    // source flag, a PCG observation with a radius, the location sources layer, and a layer that
    // is not visible.
    Add(ELayer::Replication, TEXT("net"), 100.0, 100.0).Replication.bNetActor = true;
    Add(ELayer::PopulationSources, TEXT("psource"), 200.0, 200.0).Population.bPopulationSource = true;
    // The radius makes the difference here. A PCG observation without one is drawn by this stage
    // with its scope glyph, as the icon test further down expects.
    Add(ELayer::PCG, TEXT("pcg-range"), 300.0, 300.0).Radius = 5000.0;
    Add(ELayer::LocationSources, TEXT("threshold"), 400.0, 400.0);
    FRZ_WorldDebugEntry& Hidden = Add(ELayer::Foliage, TEXT("hidden"), 500.0, 500.0);
    View->VisibleLayers.Remove(ELayer::Foliage);
    (void)Hidden;
    Paint(0);
    EXPECT_EQ(Elements().Num(), 0);
}

TEST_F(FWorldDebugMarkerPaintTest, FeaturePathsTakeTheirOpacityAndWidthFromSelectionHoverAndFocus)
{
    const FLinearColor CaveColor = FindWorldDebugLayerDefinition(ELayer::Caves)->Color;
    const FLinearColor Halo(1.f, 1.f, 1.f, 0.65f);
    struct FCase
    {
        const TCHAR* Name;
        bool bSelect;
        bool bHover;
        bool bOtherFocus;
        double Alpha;
        float Width;
        bool bHalo;
    };
    // Hover and selection both raise the path to full opacity and 3 px, but only selection adds
    // the white halo. Focus on another layer multiplies the plain opacity: 0.75 * 0.16 = 0.12.
    const FCase Cases[] = {
        {TEXT("plain"), false, false, false, 0.75, 2.f, false},
        {TEXT("hovered"), false, true, false, 1.0, 3.f, false},
        {TEXT("selected"), true, false, false, 1.0, 3.f, true},
        {TEXT("other layer focused"), false, false, true, 0.75 * 0.16, 2.f, false},
    };
    FRZ_WorldDebugEntry& Cave = Add(ELayer::Caves, TEXT("cave"), 100.0, 500.0);
    Cave.FeaturePath = {WorldAt(100.0, 500.0), WorldAt(400.0, 500.0), WorldAt(400.0, 800.0)};
    const TArray<FVector2D> Points = {FVector2D(100.0, 500.0), FVector2D(400.0, 500.0), FVector2D(400.0, 800.0)};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Clears the selection left by the previous case, since the cases share one session and
        // one cave.
        Select({});
        if (Case.bSelect) Select({TEXT("cave")});
        Session->HoveredKey = Case.bHover ? TEXT("cave") : TEXT("");
        Session->FocusedLayer = Case.bOtherFocus ? std::optional<ELayer>(ELayer::Streams) : std::nullopt;
        Paint(0);
        int32 Halos = 0;
        int32 Paths = 0;
        for (const FPaintedElement& Element : Elements())
        {
            // The halo and the path run through the same three points, so a search by points could
            // not tell them apart. Elements that do not end at the third point are skipped, and
            // the rest are sorted by colour and width.
            if (Element.Points.Num() != 3 || !SamePaintPoint(Element.Points[2], Points[2])) continue;
            // The halo is 5 px wide against the 3 px path, which leaves one white pixel showing on
            // either side.
            if (SamePaintColor(Element.Tint, Halo) && Element.Thickness == 5.f) ++Halos;
            if (SamePaintColor(Element.Tint, WithAlphaOf(CaveColor, Case.Alpha)) && Element.Thickness == Case.Width) ++Paths;
        }
        EXPECT_EQ(Halos, Case.bHalo ? 1 : 0);
        EXPECT_EQ(Paths, 1);
    }
}

TEST_F(FWorldDebugMarkerPaintTest, SelectedPathsShowTheirSamplesWhenAsked)
{
    FRZ_WorldDebugEntry& Cave = Add(ELayer::Caves, TEXT("cave"), 100.0, 500.0);
    Cave.FeaturePath = {WorldAt(100.0, 500.0), WorldAt(400.0, 500.0)};
    View->bTerrainSamples = true;
    Paint(0);
    // A sample is a 4 px square centred on a path point, so the point (100, 500) gives the corner
    // (98, 498). The view option alone is not enough; the path has to be selected as well.
    EXPECT_EQ(Box(FVector2D(98.0, 498.0), FVector2D(4.0, 4.0)), nullptr);
    Select({TEXT("cave")});
    Paint(0);
    EXPECT_NE(Box(FVector2D(98.0, 498.0), FVector2D(4.0, 4.0)), nullptr);
    EXPECT_NE(Box(FVector2D(398.0, 498.0), FVector2D(4.0, 4.0)), nullptr);
}

TEST_F(FWorldDebugMarkerPaintTest, StackLeaderLinesJoinEachMarkerToItsFannedOutPlace)
{
    Add(ELayer::Clients, TEXT("player:1"), 500.0, 500.0);
    // StackEntries and StackPositions run in parallel: the position at an index belongs to the
    // entry at the same index, so both must grow together. The entry is a pointer into the scene's
    // own current frame, which is why it is taken inside the callback.
    const auto Fan = [](FRZ_WorldDebugScene& Scene) {
        Scene.StackEntries.Add(&Scene.GetSession().CurrentFrame.Entries[0]);
        Scene.StackPositions.Add(FVector2D(560.0, 470.0));
    };
    Paint(0, Fan);
    const FPaintedElement* Leader = Line({FVector2D(500.0, 500.0), FVector2D(560.0, 470.0)});
    ASSERT_NE(Leader, nullptr);
    // The leader uses the layer's defined colour at 0.35, not the marker's style colour.
    EXPECT_TRUE(SamePaintColor(Leader->Tint, WithAlphaOf(FindWorldDebugLayerDefinition(ELayer::Clients)->Color, 0.35)));
    // The dot marks the true place at (500, 500), while the other end of the line is the fanned
    // out place.
    const FPaintedElement* Dot = Box(FVector2D(498.0, 498.0), FVector2D(4.0, 4.0));
    ASSERT_NE(Dot, nullptr);
    EXPECT_TRUE(SamePaintColor(Dot->Tint, FLinearColor(0.3f, 0.38f, 0.46f, 1.f)));

    // The same stack is prepared again for the second pass, so the missing line shows that leaders
    // belong to pass 0 and not that the stack was empty.
    Paint(1, Fan);
    EXPECT_EQ(Line({FVector2D(500.0, 500.0), FVector2D(560.0, 470.0)}), nullptr);
}

// ---- Colour rules

TEST_F(FWorldDebugMarkerPaintTest, AnotherFocusedLayerAndAnotherPlayersFocusDimTheMarker)
{
    FRZ_WorldDebugEntry& Mine = Add(ELayer::Clients, TEXT("player:1"), 300.0, 500.0);
    FRZ_WorldDebugEntry& Theirs = Add(ELayer::Clients, TEXT("player:2"), 700.0, 500.0);
    const FLinearColor MineColor = StyleColor(Mine);
    const FLinearColor TheirColor = StyleColor(Theirs);
    // Reads the marker's dimming from the alpha of its name label. This works without switching
    // labels on because the clients layer is labelled anyway. A missing label gives -1, which no
    // expected alpha matches, so it fails the check.
    const auto LabelAlpha = [this](const TCHAR* Text) {
        for (const FRZ_WorldDebugLabelRecord& Label : Painter->Labels)
        {
            if (Label.Text == Text) return static_cast<double>(Label.Color.A);
        }
        return -1.0;
    };
    Paint(0);
    EXPECT_NEAR(LabelAlpha(TEXT("player:2")), TheirColor.A, 1e-4);

    // The selected player is the focus: the other player's marker drops to a quarter.
    Select({TEXT("player:1")});
    Paint(0);
    // This step measures the focused player, who keeps full opacity. The quarter for the other
    // player is measured at the end of the test, where hover sets the focus.
    EXPECT_NEAR(LabelAlpha(TEXT("player:1")), MineColor.A, 1e-4);
    EXPECT_TRUE(Painter->Labels.ContainsByPredicate([](const FRZ_WorldDebugLabelRecord& L) { return L.Text == TEXT("player:1"); }));
    Select({});
    Session->FocusedLayer = ELayer::Locations;
    Paint(0);
    EXPECT_NEAR(LabelAlpha(TEXT("player:2")), TheirColor.A * 0.16, 1e-4);

    // The layer focus has to go first, or its factor of 0.16 could mix with the 0.25 that comes
    // from the hovered player.
    Session->FocusedLayer.reset();
    Session->HoveredKey = TEXT("player:1");
    Paint(0);
    EXPECT_NEAR(LabelAlpha(TEXT("player:2")), TheirColor.A * 0.25, 1e-4);
}

// ---- Cell frames

TEST_F(FWorldDebugMarkerPaintTest, CellBordersFollowTheStateAndVanishBelowFourPixels)
{
    // With no minimum cell size, the tiny cell is not held back by this setting, and its missing
    // border can be put down to the border's own size rule.
    View->CellMinPixels = 0.0;
    struct FCase
    {
        const TCHAR* Name;
        ERZ_WorldDebugState State;
        double HalfPixels;
        double Alpha;
        float Thickness;
        bool bBorder;
    };
    // Present cells get a 2 px border and the other states a thin one; unknown also drops to 0.3
    // of the style alpha. The tiny cell has a side of 4 px, which is 2 px after the inset, and
    // gets no border.
    const FCase Cases[] = {
        {TEXT("present"), ERZ_WorldDebugState::Present, 50.0, 1.0, 2.f, true},
        {TEXT("pending"), ERZ_WorldDebugState::Pending, 50.0, 1.0, 0.75f, true},
        {TEXT("unknown"), ERZ_WorldDebugState::Unknown, 50.0, 0.3, 0.75f, true},
        {TEXT("tiny"), ERZ_WorldDebugState::Present, 2.0, 1.0, 2.f, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Session->CurrentFrame.Entries.Reset();
        FRZ_WorldDebugEntry& Cell = Add(ELayer::Streaming, TEXT("cell"), 500.0, 500.0);
        Cell.bCell = true;
        Cell.State = Case.State;
        // Extent is the half size in world units, so 50 px becomes 5000.
        Cell.Extent = FVector2D(Case.HalfPixels * 100.0, Case.HalfPixels * 100.0);
        const FLinearColor Base = StyleColor(Cell);
        Paint(0);
        const double Q = Case.HalfPixels;
        // The border lies one pixel inside the cell. For a half size of 50 the corner is 500 - 50
        // + 1 = 451 and the side 100 - 2 = 98.
        const FPaintedElement* Border = Outline(FVector2D(500.0 - Q + 1.0, 500.0 - Q + 1.0), FVector2D(2.0 * Q - 2.0, 2.0 * Q - 2.0));
        // The colour and width given for the tiny case are not checked, because the case ends
        // here.
        if (!Case.bBorder)
        {
            EXPECT_EQ(Border, nullptr);
            continue;
        }
        ASSERT_NE(Border, nullptr);
        EXPECT_TRUE(SamePaintColor(Border->Tint, WithAlphaOf(Base, Base.A * Case.Alpha)));
        EXPECT_FLOAT_EQ(Border->Thickness, Case.Thickness);
    }
}

TEST_F(FWorldDebugMarkerPaintTest, CellsWithoutTargetsOrUnloadedFadeUnlessEmphasised)
{
    View->bShowEmptyCells = true;
    struct FCase
    {
        const TCHAR* Name;
        int32 Targets;
        int32 Loaded;
        bool bHover;
        double Opacity;
    };
    // One loaded target is enough to avoid the fade: 2 of 4 counts as loaded and keeps full
    // opacity. No targets gives 0.12, targets with none loaded 0.35, and hover overrides the fade
    // for an empty cell.
    const FCase Cases[] = {
        {TEXT("empty"), 0, 0, false, 0.12},
        {TEXT("empty hovered"), 0, 0, true, 1.0},
        {TEXT("unloaded"), 4, 0, false, 0.35},
        {TEXT("loaded"), 4, 2, false, 1.0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Session->CurrentFrame.Entries.Reset();
        FRZ_WorldDebugEntry& Cell = Add(ELayer::Streaming, TEXT("cell"), 500.0, 500.0);
        Cell.bCell = true;
        Cell.State = ERZ_WorldDebugState::Present;
        Cell.Extent = FVector2D(5000.0, 5000.0);
        // The fades are set up with the targets marked as observed. The border test above leaves
        // this flag alone, and its present cell keeps its full style alpha.
        Cell.Spatial.bTargetsObserved = true;
        Cell.Spatial.NativeTargets = Case.Targets;
        Cell.Spatial.NativeLoaded = Case.Loaded;
        Session->HoveredKey = Case.bHover ? TEXT("cell") : TEXT("");
        const FLinearColor Base = StyleColor(Cell);
        Paint(0);
        const FPaintedElement* Border = Outline(FVector2D(451.0, 451.0), FVector2D(98.0, 98.0));
        ASSERT_NE(Border, nullptr);
        EXPECT_NEAR(Border->Tint.A, Base.A * Case.Opacity, 1e-4);
    }
}

TEST_F(FWorldDebugMarkerPaintTest, DemandFramesShowWhoAsksForACell)
{
    // The demand frame sits 5 px inside the cell, which spans 450 to 550, so it starts at 455 and
    // is 90 px wide. That keeps it apart from the cell border at 451 and the emphasis frame at
    // 450, and lets the checks find it by its rectangle.
    const FVector2D Inset(455.0, 455.0);
    const FVector2D Size(90.0, 90.0);
    FRZ_WorldDebugEntry& Cell = Add(ELayer::Streaming, TEXT("cell"), 500.0, 500.0);
    Cell.bCell = true;
    Cell.State = ERZ_WorldDebugState::Present;
    Cell.Extent = FVector2D(5000.0, 5000.0);

    // Demanded by nobody known: a thin muted frame at the demand opacity.
    Cell.bDemanded = true;
    Paint(0);
    const FPaintedElement* Frame = Outline(Inset, Size);
    ASSERT_NE(Frame, nullptr);
    EXPECT_TRUE(SamePaintColor(Frame->Tint, FLinearColor(0.3f, 0.38f, 0.46f, 0.45f)));
    EXPECT_FLOAT_EQ(Frame->Thickness, 0.65f);

    // Two requesters: the first's colour around, the second's over the first half of the top edge.
    Session->CurrentFrame.Entries[0].Requesters = {TEXT("player:1"), TEXT("player:2")};
    Paint(0);
    Frame = Outline(Inset, Size);
    ASSERT_NE(Frame, nullptr);
    EXPECT_TRUE(SamePaintColor(Frame->Tint, WithAlphaOf(MarkerKeyColor(TEXT("player:1")), 0.45)));
    // The top edge runs from 455 to 545. With two requesters each share is 45 px, so the second
    // requester's line ends at x = 500.
    const FPaintedElement* Share = Line({FVector2D(455.0, 455.0), FVector2D(500.0, 455.0)});
    ASSERT_NE(Share, nullptr);
    EXPECT_TRUE(SamePaintColor(Share->Tint, WithAlphaOf(MarkerKeyColor(TEXT("player:2")), 0.45)));

    // With a player in focus only that player's demand shows, strong and filled.
    Add(ELayer::Clients, TEXT("player:2"), 100.0, 100.0);
    // The selected key must belong to a requester of the cell. Although player:2 is second in the
    // list, its colour now takes the whole frame instead of a share of the top edge.
    Select({TEXT("player:2")});
    Paint(0);
    Frame = Outline(Inset, Size);
    ASSERT_NE(Frame, nullptr);
    EXPECT_TRUE(SamePaintColor(Frame->Tint, WithAlphaOf(MarkerKeyColor(TEXT("player:2")), 1.0)));
    EXPECT_FLOAT_EQ(Frame->Thickness, 3.5f);
    const FPaintedElement* Fill = Box(Inset, Size);
    ASSERT_NE(Fill, nullptr);
    EXPECT_TRUE(SamePaintColor(Fill->Tint, WithAlphaOf(MarkerKeyColor(TEXT("player:2")), 0.13)));

    // A focused player who did not ask: no frame.
    Select({});
    // Entry 1 is the client added above. Renaming it gives a player who can be selected but is not
    // among the cell's requesters, who are still player:1 and player:2.
    Session->CurrentFrame.Entries[1].Key = TEXT("player:3");
    Select({TEXT("player:3")});
    Paint(0);
    EXPECT_EQ(Outline(Inset, Size), nullptr);
}

TEST_F(FWorldDebugMarkerPaintTest, LargeCellsGetIndicatorsForTheirKnownStatesOnly)
{
    FRZ_WorldDebugEntry& Cell = Add(ELayer::Streaming, TEXT("cell"), 500.0, 500.0);
    Cell.bCell = true;
    Cell.State = ERZ_WorldDebugState::Present;
    Cell.Extent = FVector2D(5000.0, 5000.0);
    const TArray<ELayer>& Layers = GetWorldDebugIndicatorLayers();
    // The checks below index the first three indicator layers, so the test stops here if there are
    // fewer.
    ASSERT_GE(Layers.Num(), 3);
    // Each state belongs to the indicator layer at the same index. Unknown takes up no slot, so
    // the third state is drawn in the second place with the glyph of Layers[2].
    Cell.Indicators = {ERZ_WorldDebugState::Present, ERZ_WorldDebugState::Unknown, ERZ_WorldDebugState::Absent};
    Paint(0);
    // Size 4 (clamped): the first at (450 + 10, 450 + 10), the third next to it, 10.4 px on.
    const FLinearColor Present = WithAlphaOf(GetWorldDebugStateColor(ERZ_WorldDebugState::Present), 0.18);
    const FLinearColor Absent = WithAlphaOf(GetWorldDebugStateColor(ERZ_WorldDebugState::Absent), 0.18);
    EXPECT_TRUE(HasDrawing([&](FRZ_WorldDebugPainter& P) { P.DrawLayerGlyph(FVector2D(460.0, 460.0), Layers[0], 4.0, Present, 1.f); }));
    EXPECT_TRUE(HasDrawing([&](FRZ_WorldDebugPainter& P) { P.DrawLayerGlyph(FVector2D(470.4, 460.0), Layers[2], 4.0, Absent, 1.f); }));
    // Looks for the unknown state's glyph at the place it would take if unknown states were drawn
    // in order.
    EXPECT_FALSE(HasDrawing([&](FRZ_WorldDebugPainter& P) {
        P.DrawLayerGlyph(FVector2D(470.4, 460.0), Layers[1], 4.0, WithAlphaOf(GetWorldDebugStateColor(ERZ_WorldDebugState::Unknown), 0.18), 1.f);
    }));

    // Below the minimum cell size on screen no indicator is drawn.
    View->IndicatorMinCellPixels = 101.0;
    // The cell is 100 px wide, one pixel short of the minimum of 101 just set, so the indicator
    // found before must now be missing.
    Paint(0);
    EXPECT_FALSE(HasDrawing([&](FRZ_WorldDebugPainter& P) { P.DrawLayerGlyph(FVector2D(460.0, 460.0), Layers[0], 4.0, Present, 1.f); }));
}

TEST_F(FWorldDebugMarkerPaintTest, EmphasisedCellsGetTheirFrameAndTheTargetsLabelWithOneSelection)
{
    FRZ_WorldDebugEntry& Cell = Add(ELayer::Streaming, TEXT("cell"), 500.0, 500.0);
    Cell.bCell = true;
    Cell.State = ERZ_WorldDebugState::Present;
    Cell.Extent = FVector2D(5000.0, 5000.0);
    Cell.Spatial.NativeTargets = 5;
    Cell.Spatial.NativeLoaded = 3;
    // This entry is here only so that a second key can be selected later.
    Add(ELayer::Foliage, TEXT("other"), 100.0, 100.0);

    Select({TEXT("cell")});
    Paint(0);
    // The emphasis frame follows the full cell edge, 450 and 100 px, while the ordinary border is
    // inset to 451 and 98 px. The rectangle therefore tells which of the two was found.
    const FPaintedElement* Frame = Outline(FVector2D(450.0, 450.0), FVector2D(100.0, 100.0));
    ASSERT_NE(Frame, nullptr);
    EXPECT_TRUE(SamePaintColor(Frame->Tint, FLinearColor(1.f, 1.f, 1.f, 1.f)));
    EXPECT_FLOAT_EQ(Frame->Thickness, 2.5f);
    ASSERT_EQ(Painter->Labels.Num(), 1);
    // Loaded targets come first, then the total.
    EXPECT_EQ(Painter->Labels[0].Text, TEXT("3/5 targets loaded"));
    // The label starts 5 px in from the left edge, 450 + 5, and 18 px above the bottom edge, 550 -
    // 18.
    EXPECT_TRUE(SamePaintPoint(Painter->Labels[0].Position, FVector2D(455.0, 532.0)));
    EXPECT_EQ(Painter->Labels[0].Priority, 2);

    Select({TEXT("cell"), TEXT("other")});
    // With two keys selected the cell is still emphasised, but the targets label is left out.
    Paint(0);
    EXPECT_TRUE(Painter->Labels.IsEmpty());

    Select({});
    Session->HoveredKey = TEXT("cell");
    Paint(0);
    Frame = Outline(FVector2D(450.0, 450.0), FVector2D(100.0, 100.0));
    ASSERT_NE(Frame, nullptr);
    EXPECT_TRUE(SamePaintColor(Frame->Tint, FLinearColor(0.28f, 0.84f, 1.f, 0.8f)));
    EXPECT_FLOAT_EQ(Frame->Thickness, 1.5f);
}

// ---- Point markers

TEST_F(FWorldDebugMarkerPaintTest, AMarkerIsDrawnUpToItsMarginOutsideTheMap)
{
    // Marker radius 3.2: the margin is 32 px.
    struct FCase
    {
        double X;
        double Y;
        bool bDrawn;
    };
    // The margin is measured from the map's edges, 0 and 1000. One pixel inside it, at -31 and
    // 1031, the marker is drawn; one pixel beyond, at -33 and 1033, it is not.
    for (const FCase& Case : {FCase{-31.0, 500.0, true}, FCase{-33.0, 500.0, false}, FCase{500.0, 1031.0, true}, FCase{500.0, 1033.0, false}})
    {
        SCOPED_TRACE(testing::Message() << Case.X << ", " << Case.Y);
        Session->CurrentFrame.Entries.Reset();
        Add(ELayer::Foliage, TEXT("tree"), Case.X, Case.Y);
        Paint(0);
        // The tree is the only entry in the frame, so any element at all means that it was drawn.
        EXPECT_EQ(Elements().Num() > 0, Case.bDrawn);
    }
}

TEST_F(FWorldDebugMarkerPaintTest, NativeSourcesShowTheirCrosshairAndRangesOnlyWithRangesOn)
{
    struct FCase
    {
        const TCHAR* Name;
        bool bRanges;
        bool bSelect;
        bool bRange;
        bool bBigCircle;
    };
    // Selecting a source does not bring out its ranges; it only adds the white circle. The ranges
    // depend on the view option alone.
    const FCase Cases[] = {
        {TEXT("ranges off"), false, false, false, false},
        {TEXT("ranges off, selected"), false, true, false, true},
        {TEXT("ranges on"), true, false, true, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Session->CurrentFrame.Entries.Reset();
        FRZ_WorldDebugEntry& Source = Add(ELayer::SpatialSources, TEXT("source"), 500.0, 500.0);
        Source.Spatial.bNativeSource = true;
        // An active source is still painted in pass 0, unlike the active identity in the first
        // test.
        Source.bActive = true;
        Source.Parent = TEXT("player:1");
        // At 100 units per pixel the radii become 200 px and 300 px on screen.
        Source.Radius = 20000.0;
        Source.OuterRadius = 30000.0;
        View->bRanges = Case.bRanges;
        Select({});
        if (Case.bSelect) Select({TEXT("source")});
        const FLinearColor Base = StyleColor(Source);
        Paint(0);
        EXPECT_TRUE(HasDrawing([&](FRZ_WorldDebugPainter& P) { P.DrawCrosshairCircle(FVector2D(500.0, 500.0), 5.0, Base, true, 1.f); }));
        EXPECT_EQ(Ring(FVector2D(500.0, 500.0), 200.0).Num() > 0, Case.bRange);
        // The outer range is expected in several pieces and the inner one in at least one, so a
        // single closed circle at 300 px would not pass.
        EXPECT_EQ(Ring(FVector2D(500.0, 500.0), 300.0).Num() > 1, Case.bRange);
        // The circle has twice the radius of the 5 px crosshair.
        const TArray<const FPaintedElement*> Big = Ring(FVector2D(500.0, 500.0), 10.0);
        ASSERT_EQ(Big.Num(), Case.bBigCircle ? 1 : 0);
        if (Case.bBigCircle) { EXPECT_TRUE(SamePaintColor(Big[0]->Tint, FLinearColor(1.f, 1.f, 1.f, 1.f))); }
    }
}

TEST_F(FWorldDebugMarkerPaintTest, CampRangesShowOnlyWhileTheCampIsEmphasisedAndCampRangesAreOn)
{
    struct FCase
    {
        bool bCampRanges;
        bool bSelect;
    };
    // Runs all four combinations, because neither the option nor the selection is enough alone.
    for (const FCase& Case : {FCase{false, false}, FCase{false, true}, FCase{true, false}, FCase{true, true}})
    {
        SCOPED_TRACE(testing::Message() << Case.bCampRanges << Case.bSelect);
        Session->CurrentFrame.Entries.Reset();
        FRZ_WorldDebugEntry& Camp = Add(ELayer::Campsites, TEXT("camp"), 500.0, 500.0);
        Camp.Radius = 10000.0;
        Camp.OuterRadius = 15000.0;
        View->bCampRanges = Case.bCampRanges;
        Select({});
        if (Case.bSelect) Select({TEXT("camp")});
        const FLinearColor Base = StyleColor(Camp);
        Paint(0);
        const bool bShown = Case.bCampRanges && Case.bSelect;
        const TArray<const FPaintedElement*> Range = Ring(FVector2D(500.0, 500.0), 100.0);
        // The inner range is one closed ring at half the style alpha. The outer one, at 150 px, is
        // broken into pieces and uses 0.4.
        ASSERT_EQ(Range.Num(), bShown ? 1 : 0);
        if (bShown) { EXPECT_TRUE(SamePaintColor(Range[0]->Tint, WithAlphaOf(Base, Base.A * 0.5))); }
        const TArray<const FPaintedElement*> Outer = Ring(FVector2D(500.0, 500.0), 150.0);
        EXPECT_EQ(Outer.Num() > 1, bShown);
        if (bShown) { EXPECT_TRUE(SamePaintColor(Outer[0]->Tint, WithAlphaOf(Base, Base.A * 0.4))); }
    }
}

TEST_F(FWorldDebugMarkerPaintTest, FarZoomTurnsUnemphasisedConstructionIntoDotsWithoutLabels)
{
    Session->ViewScale = 200.0;
    View->bLabels = true;
    // At 2 m per pixel: pixel (X, Y) is world ((X - 500) * 200, (Y - 500) * 200).
    FRZ_WorldDebugEntry& Piece = Add(ELayer::Construction, TEXT("wall"), 500.0, 500.0);
    // Replaces the position given by Add. At 200 units per pixel, 20000 lies 100 px right of the
    // centre, so the marker appears at (600, 500).
    Piece.Position = FVector(20000.0, 0.0, 0.0);
    const FLinearColor Base = StyleColor(Piece);
    Paint(0);
    // A 3 px square centred on (600, 500), hence the corner at 598.5 and 498.5.
    const FPaintedElement* Dot = Box(FVector2D(598.5, 498.5), FVector2D(3.0, 3.0));
    ASSERT_NE(Dot, nullptr);
    EXPECT_TRUE(SamePaintColor(Dot->Tint, WithAlphaOf(Base, Base.A * 0.65)));
    // The dot must be the whole drawing: no glyph or shadow comes with it, and no label even
    // though labels are on.
    EXPECT_EQ(Elements().Num(), 1);
    EXPECT_TRUE(Painter->Labels.IsEmpty());

    Select({TEXT("wall")});
    Paint(0);
    EXPECT_EQ(Box(FVector2D(598.5, 498.5), FVector2D(3.0, 3.0)), nullptr);
    // Selection lifts the reduction to a dot, so the wall gets its label back at the same zoom.
    EXPECT_EQ(Painter->Labels.Num(), 1);
}

TEST_F(FWorldDebugMarkerPaintTest, NameLabelsTakeTheirPriorityFromHoverSelectionAndTheLayer)
{
    struct FCase
    {
        const TCHAR* Name;
        ELayer Layer;
        bool bLabels;
        bool bSelect;
        bool bHover;
        bool bDisplaced;
        int32 Priority;
    };
    // A priority of -1 means that no label is expected. Hover gives 3, selection 2, an always
    // labelled layer 1 and the view option 0. The last case is selected with labels on and would
    // otherwise be labelled, so only the displaced brush can explain the missing label.
    const FCase Cases[] = {
        {TEXT("labels on"), ELayer::Foliage, true, false, false, false, 0},
        {TEXT("labels off"), ELayer::Foliage, false, false, false, false, -1},
        {TEXT("hovered"), ELayer::Foliage, false, false, true, false, 3},
        {TEXT("selected"), ELayer::Foliage, false, true, false, false, 2},
        {TEXT("always labelled layer"), ELayer::Clients, false, false, false, false, 1},
        {TEXT("displaced brush label"), ELayer::Foliage, true, true, false, true, -1},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Session->CurrentFrame.Entries.Reset();
        Add(Case.Layer, TEXT("thing"), 500.0, 500.0);
        View->bLabels = Case.bLabels;
        Select({});
        if (Case.bSelect) Select({TEXT("thing")});
        Session->HoveredKey = Case.bHover ? TEXT("thing") : TEXT("");
        // DisplacedBrushes maps an entry to its index in BrushRecords, so the record has to exist
        // and point at the same entry before index 0 is stored.
        Paint(0, [&Case](FRZ_WorldDebugScene& Scene) {
            if (!Case.bDisplaced) return;
            Scene.BrushRecords.AddDefaulted();
            Scene.BrushRecords[0].Entry = &Scene.GetSession().CurrentFrame.Entries[0];
            Scene.BrushRecords[0].Position = FVector2D(500.0, 500.0);
            Scene.DisplacedBrushes[&Scene.GetSession().CurrentFrame.Entries[0]] = 0;
        });
        if (Case.Priority < 0)
        {
            EXPECT_TRUE(Painter->Labels.IsEmpty());
            continue;
        }
        ASSERT_EQ(Painter->Labels.Num(), 1);
        const FRZ_WorldDebugLabelRecord& Label = Painter->Labels[0];
        const double R = FindWorldDebugLayerDefinition(Case.Layer)->BaseMarkerSize;
        // The label starts 5 px beyond the marker's radius and 10 px above its centre. For
        // foliage, with a radius of 3.2, that is (508.2, 490). The offset uses the base size even
        // when the marker is selected or hovered.
        EXPECT_TRUE(SamePaintPoint(Label.Position, FVector2D(500.0 + R + 5.0, 490.0)));
        ASSERT_TRUE(Label.Anchor.IsSet());
        EXPECT_TRUE(SamePaintPoint(Label.Anchor.GetValue(), FVector2D(500.0, 500.0)));
        EXPECT_EQ(Label.Priority, Case.Priority);
    }
}

TEST_F(FWorldDebugMarkerPaintTest, NoPointQueuesANameLabelWhileTwoKeysAreSelected)
{
    View->bLabels = true;
    Add(ELayer::Foliage, TEXT("a"), 300.0, 300.0);
    Add(ELayer::Clients, TEXT("player:1"), 600.0, 600.0);
    // Each of the two would be labelled without this selection: the view option covers the first,
    // and the second is a client besides.
    Select({TEXT("a"), TEXT("player:1")});
    Paint(0);
    EXPECT_TRUE(Painter->Labels.IsEmpty());
}

TEST_F(FWorldDebugMarkerPaintTest, SelectedAndRelatedLocationsGetTheirRings)
{
    FRZ_WorldDebugEntry& Chosen = Add(ELayer::Locations, TEXT("loc:a"), 300.0, 500.0);
    Chosen.Location.LocationType = TEXT("Ruin");
    // The type differs from the selected location's only in case, so the match that makes the two
    // related has to ignore case.
    Add(ELayer::Locations, TEXT("loc:b"), 700.0, 500.0).Location.LocationType = TEXT("ruin");
    Select({TEXT("loc:a")});
    Paint(0);

    // A selected location grows to 7 * 1.65 = 11.55 px. Its ring lies 5 px further out, at 16.55.
    const double Selected = 7.0 * 1.65;
    const TArray<const FPaintedElement*> White = Ring(FVector2D(300.0, 500.0), Selected + 5.0);
    ASSERT_EQ(White.Num(), 1);
    EXPECT_FLOAT_EQ(White[0]->Thickness, 3.f);
    for (const FVector2D& Direction : {FVector2D(1.0, 0.0), FVector2D(-1.0, 0.0), FVector2D(0.0, 1.0), FVector2D(0.0, -1.0)})
    {
        const FVector2D Centre(300.0, 500.0);
        // The four ticks point right, left, down and up. Each is 6 px long, from 20.55 to 26.55 px
        // off the centre, and so starts clear of the ring.
        const FPaintedElement* Tick = Line({Centre + Direction * (Selected + 9.0), Centre + Direction * (Selected + 15.0)});
        ASSERT_NE(Tick, nullptr);
        EXPECT_FLOAT_EQ(Tick->Thickness, 2.5f);
    }

    // A related location grows less, to 7 * 1.35 = 9.45 px, with its ring at 13.45.
    const TArray<const FPaintedElement*> Related = Ring(FVector2D(700.0, 500.0), 7.0 * 1.35 + 4.0);
    ASSERT_EQ(Related.Num(), 1);
    EXPECT_TRUE(SamePaintColor(Related[0]->Tint, FLinearColor(0.7f, 0.5f, 0.9f, 1.f)));
    EXPECT_FLOAT_EQ(Related[0]->Thickness, 2.5f);
}

TEST_F(FWorldDebugMarkerPaintTest, UnreachedLocationsAndTheSelectionsRequestsAreRinged)
{
    FRZ_WorldDebugEntry& Far = Add(ELayer::Locations, TEXT("loc:far"), 300.0, 500.0);
    Far.State = ERZ_WorldDebugState::Present;
    Far.Location.bHasDistance = true;
    // The distance is known and no source is in range; together these mark the location as
    // unreached. Its ring is drawn in several pieces and needs no selection.
    Far.Location.LocationSourcesInRange = 0;
    FRZ_WorldDebugEntry& Asked = Add(ELayer::Foliage, TEXT("asked"), 700.0, 500.0);
    // Written in capitals on purpose: the requester must match the selected key player:1
    // regardless of case.
    Asked.Requesters = {TEXT("PLAYER:1")};
    Add(ELayer::Clients, TEXT("player:1"), 100.0, 100.0);
    Paint(0);
    EXPECT_GT(Ring(FVector2D(300.0, 500.0), 10.0).Num(), 1);
    EXPECT_EQ(Ring(FVector2D(700.0, 500.0), 3.2 + 4.0).Num(), 0);

    Select({TEXT("player:1")});
    Paint(0);
    // The ring lies 4 px outside the foliage marker's 3.2 px radius, at 7.2 px, and appears only
    // once the requester is selected.
    const TArray<const FPaintedElement*> Requested = Ring(FVector2D(700.0, 500.0), 3.2 + 4.0);
    ASSERT_EQ(Requested.Num(), 1);
    EXPECT_TRUE(SamePaintColor(Requested[0]->Tint, FLinearColor(0.28f, 0.86f, 0.56f, 1.f)));
}

TEST_F(FWorldDebugMarkerPaintTest, ThePCGAndPopulationLayersDrawTheirOwnIcons)
{
    FRZ_WorldDebugEntry& PCG = Add(ELayer::PCG, TEXT("pcg"), 300.0, 500.0);
    PCG.bActive = true;
    PCG.PCG.PCGScope = ERZ_WorldDebugPCGScope::LocalComponent;
    PCG.PCG.bPCGGenerated = true;
    PCG.PCG.PCGOutputs = 2;
    FRZ_WorldDebugEntry& Troll = Add(ELayer::Population, TEXT("troll"), 700.0, 500.0);
    Troll.Population.PopulationType = TEXT("Character.Troll.Moss");
    const FLinearColor PCGColor = StyleColor(PCG);
    const FLinearColor TrollColor = StyleColor(Troll);
    Paint(0);

    const FLinearColor Black(0.f, 0.f, 0.f, 1.f);
    // An active PCG marker has three parts: a black shadow 2 px lower, 1 px larger and 2 px
    // thicker than the glyph, then the glyph itself, then a 3 px square in the centre for the
    // generated component with outputs.
    EXPECT_TRUE(HasDrawing([&](FRZ_WorldDebugPainter& P) {
        P.DrawPCGScopeGlyph(FVector2D(300.0, 502.0), ERZ_WorldDebugPCGScope::LocalComponent, 8.0, Black, 4.f);
        P.DrawPCGScopeGlyph(FVector2D(300.0, 500.0), ERZ_WorldDebugPCGScope::LocalComponent, 7.0, PCGColor, 2.f);
        P.DrawRect(FVector2D(298.5, 498.5), FVector2D(3.0, 3.0), PCGColor);
    }));
    // The shadow lies one layer below the marker.
    for (const FPaintedElement& Element : Elements())
    {
        if (SamePaintColor(Element.Tint, Black)) { EXPECT_EQ(Element.LayerId, StartLayer); }
    }
    // The troll icon is drawn at 7 * 1.65 = 11.55 px although it is not selected.
    const double TrollRadius = 7.0 * 1.65;
    EXPECT_TRUE(HasDrawing([&](FRZ_WorldDebugPainter& P) {
        P.DrawCharacterIcon(FVector2D(700.0, 500.0), TEXT("Character.Troll.Moss"), TrollRadius, TrollColor, 1.f);
    }));
}

TEST_F(FWorldDebugMarkerPaintTest, TheLayersOwnIconsDrawTheObservationTheyAreGivenWhenTheRecordAtHandIsAnothers)
{
    // The icon hooks read a marker's record only when it is the record of the observation they are
    // given; called for another observation (or with no record at all) they read that observation.
    FRZ_WorldDebugEntry Troll;
    Troll.Layer = ELayer::Population;
    Troll.Key = TEXT("troll");
    Troll.bActive = true;
    Troll.Population.PopulationType = TEXT("Character.Troll.Moss");
    FRZ_WorldDebugEntry PCG;
    PCG.Layer = ELayer::PCG;
    PCG.Key = TEXT("pcg");
    PCG.PCG.PCGScope = ERZ_WorldDebugPCGScope::GlobalGrid;
    PCG.PCG.bPCGGenerated = true;
    PCG.PCG.PCGResources = 1;
    FRZ_WorldDebugEntry Other;
    // The record carries an owl and the local scope, while the observations are a troll and a
    // global grid. A hook that trusted this record would draw visibly different shapes.
    FRZ_WorldDebugMarkerRecord OthersRecord;
    OthersRecord.Entry = &Other;
    OthersRecord.CharacterIcon = ERZ_WorldDebugCharacterIcon::Owl;
    OthersRecord.PCGScope = ERZ_WorldDebugPCGScope::LocalComponent;
    const FLinearColor Tint(0.4f, 0.8f, 0.2f, 1.f);
    const FLinearColor Black(0.f, 0.f, 0.f, 1.f);
    const FVector2D At(400.0, 400.0);
    // Draws on a fresh list with its own painter, so the hooks are called directly, without the
    // scene or its passes.
    const auto DrawingOf = [this](const TFunction<void(FRZ_WorldDebugPainter&)>& Draw) {
        FRZ_WorldDebugDrawList Drawn;
        FRZ_WorldDebugPainter P(Geometry, Drawn, FRZ_WorldDebugFixedTextMetrics::Get(), StartLayer);
        Draw(P);
        return PaintedOf(Drawn);
    };
    const TArray<FPaintedElement> Expected = DrawingOf([&](FRZ_WorldDebugPainter& P) {
        // The active troll gets a shadow one layer down, and the layer has to be restored before
        // the icon. The PCG entry is not active, so it has no shadow and a thinner line of 1.5 px.
        P.LayerId = StartLayer - 1;
        P.DrawCharacterIcon(FVector2D(400.0, 402.0), TEXT("Character.Troll.Moss"), 9.0, Black, 3.f);
        P.LayerId = StartLayer;
        P.DrawCharacterIcon(At, TEXT("Character.Troll.Moss"), 9.0, Tint, 2.f);
        P.DrawPCGScopeGlyph(At, ERZ_WorldDebugPCGScope::GlobalGrid, 9.0, Tint, 1.5f);
        P.DrawRect(At - 1.5, FVector2D(3.0, 3.0), Tint);
    });
    for (const bool bOthersRecord : {false, true})
    {
        const TArray<FPaintedElement> Drawn = DrawingOf([&](FRZ_WorldDebugPainter& P) {
            if (bOthersRecord) P.MarkerRecord = &OthersRecord;
            PaintWorldDebugPopulationMarker(P, Troll, At, 9.0, Tint);
            PaintWorldDebugPCGMarker(P, PCG, At, 9.0, Tint);
        });
        // The two lists are compared whole, so the hooks must match the expected drawing in order
        // and layer as well as in shape, with nothing extra.
        EXPECT_TRUE(Drawn == Expected) << (bOthersRecord ? "with another observation's record" : "without a record");
    }
}

TEST_F(FWorldDebugMarkerPaintTest, TheParentLineOfAnEmphasisedMarkerLiesOneLayerDown)
{
    View->bRelationships = true;
    Add(ELayer::Foliage, TEXT("parent"), 300.0, 300.0);
    FRZ_WorldDebugEntry& Child = Add(ELayer::Identities, TEXT("child"), 600.0, 700.0);
    Child.bActive = true;
    // The parent's key is parent in small letters, so the lookup has to ignore case.
    Child.Parent = TEXT("PARENT");
    const FLinearColor Base = StyleColor(Child);
    // The child is an active identity, so it is painted in the second pass, and its parent line
    // with it.
    Paint(1);
    const FPaintedElement* Link = Line({FVector2D(600.0, 700.0), FVector2D(300.0, 300.0)});
    ASSERT_NE(Link, nullptr);
    EXPECT_TRUE(SamePaintColor(Link->Tint, WithAlphaOf(Base, 0.45)));
    // The line lies under the markers, which are on StartLayer + 1, and the painter must be back
    // on that layer afterwards.
    EXPECT_EQ(Link->LayerId, StartLayer);
    EXPECT_EQ(Painter->LayerId, StartLayer + 1);

    View->bRelationships = false;
    Paint(1);
    EXPECT_EQ(Line({FVector2D(600.0, 700.0), FVector2D(300.0, 300.0)}), nullptr);
}

TEST_F(FWorldDebugMarkerPaintTest, NativeTargetsLinkToTheirSourcesWhenTiedToTheFocus)
{
    FRZ_WorldDebugEntry& Source = Add(ELayer::SpatialSources, TEXT("source"), 300.0, 300.0);
    Source.Spatial.bNativeSource = true;
    // The link takes its colour from the source's parent, not from the source's own key.
    Source.Parent = TEXT("player:1");
    FRZ_WorldDebugEntry& Target = Add(ELayer::Foliage, TEXT("target"), 700.0, 700.0);
    Target.Spatial.bNativeTarget = true;
    Target.Spatial.NativeSources = {TEXT("source")};
    FRZ_WorldDebugEntry& Stranger = Add(ELayer::Foliage, TEXT("stranger"), 700.0, 300.0);
    Stranger.Spatial.bNativeTarget = true;
    Stranger.Spatial.NativeSources = {TEXT("elsewhere")};

    // Counts links rather than dashes: only the first dash of a dashed line starts at the given
    // point, so each link adds one however long it is.
    const auto Dashes = [this](const FVector2D& From) {
        int32 Count = 0;
        for (const FPaintedElement& Element : Elements())
        {
            Count += Element.Points.Num() == 2 && SamePaintPoint(Element.Points[0], From) && SamePaintColor(Element.Tint, WithAlphaOf(MarkerKeyColor(TEXT("player:1")), 0.5));
        }
        return Count;
    };
    Paint(0);
    EXPECT_EQ(Dashes(FVector2D(300.0, 300.0)), 0);

    // Hovering the source ties the target to the focus, and its link appears. The other target
    // names a source that is not in the frame; it gets no link and is dimmed instead.
    Session->HoveredKey = TEXT("source");
    Paint(0);
    EXPECT_EQ(Dashes(FVector2D(300.0, 300.0)), 1);
    // The unrelated target fades to a fifth under the hovered source.
    const FLinearColor Base = StyleColor(Stranger);
    EXPECT_TRUE(HasDrawing([&](FRZ_WorldDebugPainter& P) { P.DrawLayerGlyph(FVector2D(700.0, 300.0), ELayer::Foliage, 3.2, WithAlphaOf(Base, Base.A * 0.2), 1.f); }));
}
