// The live overlay: PCG completion flashes and generating arcs, the player's camera, pawn and
// camera footprint, as recorded draw elements.

#include "Camera/PlayerCameraManager.h"
#include "Engine/GameViewportClient.h"
#include "Map/RZ_WorldDebugLivePaint.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "WorldDebugMapTestSupport.h"
#include "WorldDebugPaintedElements.h"
#include "TempSavedFolder.h"
#include "WorldDebugTestSupport.h"

#include <cmath>
#include <functional>
#include <optional>

namespace
{
using EKind = ERZ_WorldDebugDrawKind;

// Compares red, green and blue exactly but not alpha, so a test can find a faded element by its
// colour and then check how far it has faded. Returns the first match in drawing order, or null.
// Read the result before the list is painted again or reset.
const FPaintedElement* FindElement(const FRZ_WorldDebugDrawList& List, EKind Kind, const FLinearColor& RGB)
{
    for (const FPaintedElement& Element : PaintedOf(List))
    {
        if (Element.Kind == Kind && Element.Tint.R == RGB.R && Element.Tint.G == RGB.G && Element.Tint.B == RGB.B) return &Element;
    }
    return nullptr;
}

int32 CountKind(const FRZ_WorldDebugDrawList& List, EKind Kind)
{
    int32 Count = 0;
    for (const FPaintedElement& Element : PaintedOf(List)) Count += Element.Kind == Kind ? 1 : 0;
    return Count;
}

// Shared by the completion flashes and the camera's footprint, so a test that looks for one of
// them must not have the other in the same list.
const FLinearColor Accent(0.28f, 0.84f, 1.f, 1.f);
// The colour of the generating arcs; none of the flashes or camera elements looked for here use
// it.
const FLinearColor Orange(1.f, 0.66f, 0.16f, 1.f);
const FLinearColor White(1.f, 1.f, 1.f, 1.f);
}

// Paints the overlay without a player, so PCG flashes and arcs can be examined alone. Each paint
// builds a new scene from the session and view, but adds to one list that the tests reset
// themselves.
class FWorldDebugLivePaintTest : public FWorldDebugMapTest
{
protected:
    // A PCG box of half size Half px (both sides) that completed Age seconds before its capture.
    FRZ_WorldDebugEntry& AddCompleted(const FString& Key, double PixelX, double PixelY, double Half, double Age)
    {
        FRZ_WorldDebugEntry& Entry = Add(ERZ_WorldDebugLayer::PCG, Key, PixelX, PixelY);
        Entry.State = ERZ_WorldDebugState::Present;
        // The map shows 100 world units per pixel, so a half size of 10 px becomes an extent of
        // 1000. A half size of 0 gives an entry without extent.
        Entry.Extent = FVector2D(Half * 100.0, Half * 100.0);
        Entry.PCG.PCGLastEvent = TEXT("completed");
        Entry.PCG.bHasEventAge = true;
        // The age at the moment of capture. The time from the capture to the paint is added to it,
        // so the age shown keeps growing between two captures.
        Entry.PCG.PCGEventAge = Age;
        return Entry;
    }
    // Paints the overlay at Now, the frame captured at CapturedAt.
    uint32 Paint(double Now = 100.0, double CapturedAt = 100.0)
    {
        Session->CurrentFrame.CapturedAt = CapturedAt;
        FRZ_WorldDebugScene Scene = MakeScene();
        // Paints on layer 10 and returns the layer of the labels, one higher.
        return Scene.PaintLiveMap(Geometry, List, 10, nullptr, Now);
    }
    // No offset and a scale of 1, so the points recorded are the map's own pixels and can be
    // compared directly.
    FRZ_WorldDebugGeometry Geometry{ViewSize, FVector2D(0.0, 0.0), 1.0};
    FRZ_WorldDebugDrawList List;
};

TEST_F(FWorldDebugLivePaintTest, AFlashOutlinesTheRotatedBoxAndFadesOverTheCompletionTime)
{
    View->PCGCompletionSeconds = 4.0;
    FRZ_WorldDebugEntry& Entry = AddCompleted(TEXT("pcg:a"), 500.0, 500.0, 0.0, 1.0);
    // Replaces the zero extent given above with unequal sides, because the quarter turn would not
    // show on a square.
    Entry.Extent = FVector2D(2000.0, 1000.0);
    Entry.Yaw = 90.0;
    // Captured 1 s ago, completed 1 s before that: 2 of 4 seconds gone.
    EXPECT_EQ(Paint(101.0, 100.0), 11u) << "the labels' layer";
    const FPaintedElement* Flash = FindElement(List, EKind::Lines, Accent);
    ASSERT_NE(Flash, nullptr);
    // One second before the capture and one since make 2, and 1 - 2/4 leaves half the opacity.
    EXPECT_FLOAT_EQ(Flash->Tint.A, 0.5f);
    EXPECT_EQ(Flash->Thickness, 2.f);
    EXPECT_TRUE(Flash->bAntialias);
    EXPECT_EQ(Flash->LayerId, 10u);
    // Four corners and the first one again, which closes the outline.
    ASSERT_EQ(Flash->Points.Num(), 5);
    // Turned a quarter: the 20 px half side now runs along Y.
    const FVector2D Expected[5] = {FVector2D(510, 480), FVector2D(510, 520), FVector2D(490, 520), FVector2D(490, 480), FVector2D(510, 480)};
    for (int32 Index = 0; Index < 5; ++Index)
    {
        EXPECT_NEAR(Flash->Points[Index].X, Expected[Index].X, 1e-6) << Index;
        EXPECT_NEAR(Flash->Points[Index].Y, Expected[Index].Y, 1e-6) << Index;
    }
}

TEST_F(FWorldDebugLivePaintTest, WhichCompletionsFlash)
{
    View->PCGCompletionSeconds = 3.0;
    struct FCase
    {
        // A case gives the entry's age, half size, kind and place, and whether a flash is drawn
        // with which alpha. Alpha is 1 - Age / 3: an age of 1.5 gives 0.5, and at 3.0 nothing is
        // left, so no element is recorded at all.
        const TCHAR* Name;
        double Age;
        double Half;
        bool bBoundsOnly;
        ERZ_WorldDebugLayer Layer;
        bool bPopulationCell;
        double PixelX;
        bool bDrawn;
        float Alpha;
    };
    const FCase Cases[] = {
        {TEXT("fresh"), 0.0, 10.0, false, ERZ_WorldDebugLayer::PCG, false, 500.0, true, 1.f},
        {TEXT("at the completion time"), 3.0, 10.0, false, ERZ_WorldDebugLayer::PCG, false, 500.0, false, 0.f},
        {TEXT("bounds only"), 0.0, 10.0, true, ERZ_WorldDebugLayer::PCG, false, 500.0, false, 0.f},
        {TEXT("no extent"), 0.0, 0.0, false, ERZ_WorldDebugLayer::PCG, false, 500.0, false, 0.f},
        {TEXT("a biome"), 1.5, 10.0, false, ERZ_WorldDebugLayer::Biomes, false, 500.0, true, 0.5f},
        {TEXT("a population cell"), 0.0, 10.0, false, ERZ_WorldDebugLayer::Population, true, 500.0, true, 1.f},
        {TEXT("a location"), 0.0, 10.0, false, ERZ_WorldDebugLayer::Locations, false, 500.0, false, 0.f},
        // Right edge at x -3: within the 4 px margin; at -5: outside it.
        {TEXT("within the margin"), 0.0, 10.0, false, ERZ_WorldDebugLayer::PCG, false, -13.0, true, 1.f},
        {TEXT("beyond the margin"), 0.0, 10.0, false, ERZ_WorldDebugLayer::PCG, false, -15.0, false, 0.f},
    };
    for (const FCase& Case : Cases)
    {
        // Entries and list are both emptied, or the flash of an earlier case would be found again
        // and a case without one would fail.
        Session->CurrentFrame.Entries.Reset();
        List.Reset();
        FRZ_WorldDebugEntry& Entry = AddCompleted(TEXT("pcg:case"), Case.PixelX, 500.0, Case.Half, Case.Age);
        // AddCompleted makes a PCG entry, so the case's layer and flags are put in afterwards.
        Entry.Layer = Case.Layer;
        Entry.PCG.bPCGPartitionBoundsOnly = Case.bBoundsOnly;
        Entry.Population.bPopulationCell = Case.bPopulationCell;
        // The capture is in the future: its age counts as 0.
        Paint(100.0, 200.0);
        const FPaintedElement* Flash = FindElement(List, EKind::Lines, Accent);
        EXPECT_EQ(Flash != nullptr, Case.bDrawn) << Case.Name;
        if (!Case.bDrawn) continue;
        ASSERT_NE(Flash, nullptr) << Case.Name;
        EXPECT_FLOAT_EQ(Flash->Tint.A, Case.Alpha) << Case.Name;
    }
}

TEST_F(FWorldDebugLivePaintTest, AGeneratingPointTurnsItsArcAtFourRadiansASecond)
{
    FRZ_WorldDebugEntry& Entry = Add(ERZ_WorldDebugLayer::PCG, TEXT("pcg:busy"), 300.0, 200.0);
    Entry.State = ERZ_WorldDebugState::Generating;
    // Now is the only clock the arc follows: 4 radians a second times 0.25 seconds give a start
    // angle of 1 radian. The capture time left at 100 plays no part in it.
    Paint(0.25);
    const FPaintedElement* Arc = FindElement(List, EKind::Lines, Orange);
    ASSERT_NE(Arc, nullptr);
    EXPECT_FLOAT_EQ(Arc->Tint.A, 1.f);
    EXPECT_EQ(Arc->Thickness, 2.5f);
    // Radius 13: 8 segments, 9 points, from 1 rad over three quarters of a turn.
    ASSERT_EQ(Arc->Points.Num(), 9);
    EXPECT_NEAR(Arc->Points[0].X, 300.0 + 13.0 * std::cos(1.0), 1e-9);
    EXPECT_NEAR(Arc->Points[0].Y, 200.0 + 13.0 * std::sin(1.0), 1e-9);
    // Three quarters of a full turn, as a float widened to double. A double constant could differ
    // from it by more than the tolerance of 1e-9 below allows once multiplied by the radius.
    const double End = 1.0 + static_cast<double>(4.712389f);
    EXPECT_NEAR(Arc->Points[8].X, 300.0 + 13.0 * std::cos(End), 1e-9);
    EXPECT_NEAR(Arc->Points[8].Y, 200.0 + 13.0 * std::sin(End), 1e-9);
}

TEST_F(FWorldDebugLivePaintTest, OnlyWhatGetsAPointMarkerGetsAnArc)
{
    struct FCase
    {
        const TCHAR* Name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*Setup)(FRZ_WorldDebugEntry&);
        bool bArc;
    };
    const FCase Cases[] = {
        {TEXT("a PCG point"), [](FRZ_WorldDebugEntry&) {}, true},
        {TEXT("a native source"), [](FRZ_WorldDebugEntry& E) { E.Spatial.bNativeSource = true; }, false},
        {TEXT("a cell"), [](FRZ_WorldDebugEntry& E) { E.bCell = true; E.Extent = FVector2D(5000.0, 5000.0); }, false},
        {TEXT("a replicated actor"), [](FRZ_WorldDebugEntry& E) { E.Replication.bNetActor = true; }, false},
        {TEXT("a population source"), [](FRZ_WorldDebugEntry& E) { E.Population.bPopulationSource = true; }, false},
        {TEXT("a PCG range"), [](FRZ_WorldDebugEntry& E) { E.Radius = 500.0; }, false},
        {TEXT("a location source"), [](FRZ_WorldDebugEntry& E) { E.Layer = ERZ_WorldDebugLayer::LocationSources; }, false},
    };
    for (const FCase& Case : Cases)
    {
        Session->CurrentFrame.Entries.Reset();
        List.Reset();
        FRZ_WorldDebugEntry& Entry = Add(ERZ_WorldDebugLayer::PCG, TEXT("pcg:busy"), 400.0, 400.0);
        Entry.State = ERZ_WorldDebugState::Generating;
        // Runs last, so a case can override whatever was set before, even the layer.
        Case.Setup(Entry);
        Paint();
        // Orange lines stand for the arc alone here; what else an entry may draw is not judged.
        EXPECT_EQ(FindElement(List, EKind::Lines, Orange) != nullptr, Case.bArc) << Case.Name;
    }
}

TEST_F(FWorldDebugLivePaintTest, AFocusedOriginalDimsTheOtherPCGWork)
{
    View->PCGUnfocusedOpacity = 0.25;
    // The focus switch is read from the global preferences, while the opacity above comes from the
    // view state.
    GetWorldDebugPreferences().bPCGFocusCells = true;
    // The focused entry is completed and not generating, so it draws a flash and no orange arc.
    // The two alphas collected below therefore belong to the other two entries.
    FRZ_WorldDebugEntry& Focus = AddCompleted(TEXT("pcg:focus"), 100.0, 100.0, 5.0, 0.0);
    Focus.PCG.PCGOriginal = TEXT("Original_A");
    FRZ_WorldDebugEntry& Same = Add(ERZ_WorldDebugLayer::PCG, TEXT("pcg:same"), 300.0, 300.0);
    Same.State = ERZ_WorldDebugState::Generating;
    // Spelled in another case than the focus, yet it has to count as the same original.
    Same.PCG.PCGOriginal = TEXT("original_a");
    FRZ_WorldDebugEntry& Other = Add(ERZ_WorldDebugLayer::PCG, TEXT("pcg:other"), 600.0, 600.0);
    Other.State = ERZ_WorldDebugState::Generating;
    Other.PCG.PCGOriginal = TEXT("Original_B");
    Select({TEXT("pcg:focus")});
    Paint();
    // Gathers the arcs' alphas in drawing order, which is the frame's order: the entry of the same
    // original first, the foreign one second.
    TArray<float> Alphas;
    for (const FPaintedElement& Element : PaintedOf(List))
    {
        if (Element.Kind == EKind::Lines && Element.Tint.R == Orange.R && Element.Tint.G == Orange.G) Alphas.Add(Element.Tint.A);
    }
    ASSERT_EQ(Alphas.Num(), 2);
    EXPECT_FLOAT_EQ(Alphas[0], 1.f) << "the same original, its case aside";
    EXPECT_FLOAT_EQ(Alphas[1], 0.25f);
}

TEST_F(FWorldDebugLivePaintTest, WithoutAPlayerOnlyThePCGWorkIsDrawn)
{
    AddCompleted(TEXT("pcg:a"), 500.0, 500.0, 10.0, 0.0);
    Paint();
    EXPECT_NE(FindElement(List, EKind::Lines, Accent), nullptr);
    // The camera's square would be a box and its label a text, so zero of both means that no part
    // of the camera was drawn.
    EXPECT_EQ(CountKind(List, EKind::Box), 0);
    EXPECT_EQ(CountKind(List, EKind::Text), 0);
}

// With a running engine: the player's camera and pawn.
class FWorldDebugLiveCameraTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        // Has to come first, because the world and the Controller used below are set up there.
        FWorldDebugWorldTest::SetUp();
        Session = NewObject<URZ_WorldDebugSession>();
        View = NewObject<URZ_WorldDebugViewState>();
        Session->AddToRoot();
        View->AddToRoot();
        // The camera is read from this manager, so a test without it would draw no camera and
        // prove nothing.
        Controller->SpawnPlayerCameraManager();
        ASSERT_NE(Controller->PlayerCameraManager.Get(), nullptr);
    }
    void TearDown() override
    {
        // Undone before the base class, in the reverse order of SetUp.
        Session->RemoveFromRoot();
        View->RemoveFromRoot();
        FWorldDebugWorldTest::TearDown();
    }
    // The pawn at the world origin; the camera at Eye looking along Rotation.
    void PlaceCamera(const FVector& Eye, const FRotator& Rotation)
    {
        AddPawn(FVector(0.0, 0.0, 0.0), Controller);
        // A second actor carries the view, so the camera can be placed and turned without moving
        // the pawn at the origin.
        AActor* Eyes = World->SpawnActor<ATwWorldDebugTestPawn>();
        Eyes->GetRootComponent()->SetWorldLocation(Eye);
        Eyes->GetRootComponent()->SetWorldRotation(Rotation);
        Controller->PlayerCameraManager->SetViewTarget(Eyes);
        // No world tick runs here, so the camera's view has to be computed by hand after the
        // target changes, or it would still be the old one.
        Controller->PlayerCameraManager->UpdateCamera(0.f);
        // Hands the session the controller from which the overlay gets camera and pawn. The map's
        // centre and scale are set after it, so the test's values are the ones that stand.
        Session->Initialize(Controller);
        // 1,000 x 1,000 px at 1 m a pixel around the origin.
        Session->ViewCenter = FVector2D(0.0, 0.0);
        Session->ViewScale = 100.0;
    }
    void GiveViewport()
    {
        // The footprint needs the viewport's size for its aspect ratio. A square of 800 by 800
        // makes the horizontal and vertical fields of view equal.
        UGameViewportClient* Viewport = NewObject<UGameViewportClient>(LocalPlayer);
        Viewport->SetViewportSize(FVector2D(800.0, 800.0));
        LocalPlayer->ViewportClient = Viewport;
    }
    void Paint()
    {
        FRZ_WorldDebugScene Scene(*Session, *View);
        Scene.PaintLiveMap(Geometry, List, 0, nullptr, 0.0);
    }
    // Collects the footprint's lines in drawing order. Both parts have the same colour and differ
    // only in alpha, so the tests tell them apart by position.
    TArray<const FPaintedElement*> AccentLines() const
    {
        TArray<const FPaintedElement*> Lines;
        for (const FPaintedElement& Element : PaintedOf(List))
        {
            if (Element.Kind == EKind::Lines && Element.Tint.R == Accent.R && Element.Tint.B == Accent.B) Lines.Add(&Element);
        }
        return Lines;
    }
    URZ_WorldDebugSession* Session = nullptr;
    URZ_WorldDebugViewState* View = nullptr;
    FRZ_WorldDebugGeometry Geometry{FVector2D(1000.0, 1000.0), FVector2D(0.0, 0.0), 1.0};
    FRZ_WorldDebugDrawList List;
};

TEST_F(FWorldDebugLiveCameraTest, TheCameraSquareItsLabelAndThePawnTrianglePointingUp)
{
    PlaceCamera(FVector(3000.0, -2000.0, 500.0), FRotator(0.0, 0.0, 0.0));
    Paint();
    const FPaintedElement* Square = FindElement(List, EKind::Box, White);
    ASSERT_NE(Square, nullptr);
    // The camera at X 3000, Y -2000 lies 30 px right of and 20 px above the centre at 500, that is
    // at (530, 480). A 6 px square around it starts 3 px less on both axes.
    EXPECT_EQ(Square->Position, FVector2D(527.0, 477.0));
    EXPECT_EQ(Square->Size, FVector2D(6.0, 6.0));
    const FPaintedElement* Label = FindElement(List, EKind::Text, White);
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->Text, TEXT("Camera"));
    EXPECT_GT(Label->LayerId, Square->LayerId) << "labels go on their own layer above";

    const FPaintedElement* Triangle = FindElement(List, EKind::Lines, White);
    ASSERT_NE(Triangle, nullptr);
    // The pawn is at the centre (500, 500). The tip at Y 493 is above it because Y grows downwards
    // on the map, and the first point is repeated to close the outline.
    const TArray<FVector2D> Expected = {FVector2D(495, 505), FVector2D(500, 493), FVector2D(505, 505), FVector2D(495, 505)};
    EXPECT_EQ(Triangle->Points, Expected);
    EXPECT_EQ(Triangle->Thickness, 2.f);
    EXPECT_TRUE(AccentLines().IsEmpty()) << "no viewport: no footprint";
}

TEST_F(FWorldDebugLiveCameraTest, ACameraLookingDownOutlinesTheGroundItSees)
{
    // 10 m above the pawn, looking straight down with 90 degrees over a square viewport: the ground
    // seen is 20 m across, 20 px on the map.
    GiveViewport();
    // The camera maps to (520, 510). At a height of 1000 the half angle of 45 degrees reaches 1000
    // units to each side, which is 10 px.
    PlaceCamera(FVector(2000.0, 1000.0, 1000.0), FRotator(-90.0, 0.0, 0.0));
    Paint();
    const TArray<const FPaintedElement*> Lines = AccentLines();
    ASSERT_EQ(Lines.Num(), 2);
    // The wedge is drawn before the outline, and these two references depend on that order.
    const FPaintedElement& Wedge = *Lines[0];
    const FPaintedElement& Outline = *Lines[1];
    EXPECT_FLOAT_EQ(Wedge.Tint.A, 0.15f);
    EXPECT_FLOAT_EQ(Outline.Tint.A, 0.6f);
    // An open line of three points whose middle one is the camera, so the wedge's two sides meet
    // there.
    ASSERT_EQ(Wedge.Points.Num(), 3);
    EXPECT_NEAR(Wedge.Points[1].X, 520.0, 1e-6) << "through the camera";
    EXPECT_NEAR(Wedge.Points[1].Y, 510.0, 1e-6);
    ASSERT_GE(Outline.Points.Num(), 5);
    EXPECT_EQ(Outline.Points[0], Outline.Points.Last()) << "closed";
    // Only the extent is compared, so the corner at which the outline starts and its direction do
    // not matter.
    FBox2D Bounds(ForceInit);
    for (const FVector2D& Point : Outline.Points) Bounds += Point;
    EXPECT_NEAR(Bounds.Min.X, 510.0, 1e-6);
    EXPECT_NEAR(Bounds.Max.X, 530.0, 1e-6);
    EXPECT_NEAR(Bounds.Min.Y, 500.0, 1e-6);
    EXPECT_NEAR(Bounds.Max.Y, 520.0, 1e-6);

    View->bCamera = false;
    // Paint adds to the list, so the lines of the first paint would still be found without this.
    List.Reset();
    Paint();
    EXPECT_TRUE(AccentLines().IsEmpty()) << "the footprint is off";
}

TEST_F(FWorldDebugLiveCameraTest, ACameraLookingUpDrawsNoFootprintButStillItsSquare)
{
    GiveViewport();
    // Looking straight up, no ray through the view meets the ground, so there is no area to
    // outline. The square depends only on where the camera is.
    PlaceCamera(FVector(0.0, 0.0, 1000.0), FRotator(90.0, 0.0, 0.0));
    Paint();
    EXPECT_TRUE(AccentLines().IsEmpty());
    EXPECT_NE(FindElement(List, EKind::Box, White), nullptr);
    const FPaintedElement* Label = FindElement(List, EKind::Text, White);
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->Text, TEXT("Camera"));
}

TEST(WorldDebugViewProjection, MapsTheViewDirectionToTheMiddleOfClipSpace)
{
    // The camera stands at X 100 and is turned by 90 degrees to look along +Y. The horizontal
    // field is 90 degrees, the aspect 1600 to 800 and the near distance 10.
    const FRZ_WorldDebugViewProjection VP =
        MakeWorldDebugViewProjection(FVector(100.0, 0.0, 0.0), FRotator(0.0, 90.0, 0.0), 90.0, FVector2D(1600.0, 800.0), 10.0);
    // Looking along +Y: a point 500 ahead is in the middle, at depth w = 500.
    const std::array<double, 4> Ahead = VP.Transform(FVector(100.0, 500.0, 0.0));
    EXPECT_NEAR(Ahead[0], 0.0, 1e-9);
    EXPECT_NEAR(Ahead[1], 0.0, 1e-9);
    // The depth value stays at the near distance while w grows with the distance ahead, so their
    // quotient falls from 1 at the near plane towards 0: here 10 / 500, or 0.02.
    EXPECT_NEAR(Ahead[2], 10.0, 1e-9);
    EXPECT_NEAR(Ahead[3], 500.0, 1e-9);
    // 45 degrees to the right is the right edge (x = w); up by the same is twice the edge (aspect 2).
    const std::array<double, 4> Right = VP.Transform(FVector(100.0 - 500.0, 500.0, 0.0));
    const std::array<double, 4> Up = VP.Transform(FVector(100.0, 500.0, 500.0));
    // The absolute value is taken because only the distance to the edge is checked, not on which
    // side the point lies.
    EXPECT_NEAR(std::abs(Right[0]), Right[3], 1e-9);
    EXPECT_NEAR(Up[1], 2.0 * Up[3], 1e-9);
}

// Compares a kept overlay with a freshly painted one after each of a series of changes, and counts
// how often the keep had to walk the entries again. A missed change shows as a difference from the
// fresh overlay, a needless walk as a wrong count.
TEST_F(FWorldDebugLivePaintTest, AKeptOverlayFollowsWhatItsItemsAreMadeFromAndRedrawsWhatMovesEveryPaint)
{
    // The scene reads the live preferences (their revision follows their changes): the test's own.
    const FTempSavedFolder Folder("tw_wd_live_keep");
    // Made before the first change to the shared preferences. Being declared after Folder, it is
    // also destroyed before it.
    const FWorldDebugPreferencesSnapshot Snapshot;
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    Preferences.VisibleLayers.Add(ERZ_WorldDebugLayer::Spawnpoints);
    Preferences.VisibleLayers.Add(ERZ_WorldDebugLayer::Locations);
    Preferences.VisibleLayers.Add(ERZ_WorldDebugLayer::PCG);
    Preferences.bPCGActivity = true;
    Preferences.bPCGFocusCells = true;
    Preferences.PCGCompletionSeconds = 4.0;
    // Simplified at 1 m per pixel: an area that is neither selected nor hovered is an outline, no arc.
    Preferences.SimplifyAboveMetersPerPixel = 0.5;
    // The fields above are written directly, so the revision that scenes follow has to be raised
    // by hand.
    ++Preferences.Revision;
    // The returned reference is used within the same statement, before another Add can move the
    // entries.
    const auto Generating = [this](ERZ_WorldDebugLayer Layer, const TCHAR* Key, double X, double Y) -> FRZ_WorldDebugEntry& {
        FRZ_WorldDebugEntry& Entry = Add(Layer, Key, X, Y);
        Entry.State = ERZ_WorldDebugState::Generating;
        return Entry;
    };
    Generating(ERZ_WorldDebugLayer::Spawnpoints, TEXT("spawn:a"), 300.0, 200.0);
    Generating(ERZ_WorldDebugLayer::Locations, TEXT("loc:b"), 600.0, 500.0);
    Generating(ERZ_WorldDebugLayer::PCG, TEXT("pcg:area"), 400.0, 400.0).Extent = FVector2D(2000.0, 2000.0);
    Generating(ERZ_WorldDebugLayer::PCG, TEXT("pcg:focus"), 200.0, 700.0).PCG.PCGOriginal = TEXT("original:1");
    Generating(ERZ_WorldDebugLayer::PCG, TEXT("pcg:other"), 250.0, 750.0).PCG.PCGOriginal = TEXT("original:2");
    Generating(ERZ_WorldDebugLayer::Spawnpoints, TEXT("spawn:context"), 800.0, 200.0).Location.LocationContext = TEXT("location:x");
    // Half a second old out of 4, so the flash is visible at the start and fades further when the
    // clock case moves Now.
    AddCompleted(TEXT("pcg:done"), 700.0, 300.0, 20.0, 0.5);
    Session->RebuildEntryIndex();

    // A new scene in the same place each time (as a rebuilt one may be): only the kept overlay's
    // own stamp tells it what changed.
    std::optional<FRZ_WorldDebugScene> Scene;
    FRZ_WorldDebugLivePaintKeep Keep;
    double Now = 100.0;
    // A copy, so that the case for the view's size can change it and leave Geometry alone for the
    // last check.
    FRZ_WorldDebugGeometry Drawn = Geometry;
    const auto Painted = [&] {
        Scene.reset();
        Scene.emplace(*Session);
        List.Reset();
        EXPECT_EQ(Keep.Paint(*Scene, Drawn, List, 10, nullptr, Now), 11u);
        // Copied out, because List is reset and filled again by the next call.
        const TArray<FPaintedElement> Kept = CopyPaintedElements(List);
        // The measure for the kept overlay: a scene and a list with no past, painted with the same
        // geometry, layer and time.
        FRZ_WorldDebugScene Fresh(*Session);
        FRZ_WorldDebugDrawList FreshList;
        Fresh.PaintLiveMap(Drawn, FreshList, 10, nullptr, Now);
        EXPECT_TRUE(Kept == CopyPaintedElements(FreshList)) << "what a fresh scene's overlay records";
        return Kept;
    };
    Session->CurrentFrame.CapturedAt = 100.0;
    TArray<FPaintedElement> Before = Painted();
    EXPECT_EQ(Keep.GetWalkCount(), 1);
    // The arcs belong to spawn:a, loc:b, pcg:focus, pcg:other and spawn:context. With the outline
    // of pcg:area and the flash of pcg:done that makes six.
    EXPECT_EQ(CountKind(List, EKind::Lines), 6) << "five arcs (not the area's outline) and the flash";
    EXPECT_TRUE(Painted() == Before);
    EXPECT_EQ(Keep.GetWalkCount(), 1) << "an unchanged overlay draws from what it kept";

    // The changes add up from case to case, so the order of the table matters: turning the focus
    // off, for instance, has an effect only because the case before selected pcg:focus. bWalks
    // tells whether the entries must be walked again.
    struct FCase
    {
        const char* Name;
        std::function<void()> Change;
        bool bWalks;
    };
    const FCase Cases[] = {
        {"the clock: the arcs turn and the flash fades", [&] { Now += 0.25; }, false},
        {"an observation changed with the frame's revision", [&] { Session->CurrentFrame.Entries[1].State = ERZ_WorldDebugState::Present; ++Session->Revision; }, true},
        {"a new frame of as many observations",
         [&] {
             // The number of entries stays at seven and the session's revision is not raised here,
             // so neither can give the change away. The arc of spawn:a has to move from (300, 200)
             // to (320, 240) all the same.
             TArray<FRZ_WorldDebugEntry> Entries = Session->CurrentFrame.Entries;
             Entries[0].Position = WorldAt(320.0, 240.0);
             Session->CurrentFrame.Entries = MoveTemp(Entries);
             Session->RebuildEntryIndex();
         },
         true},
        {"a pan", [&] { Session->ViewCenter.X += 3000.0; }, true},
        {"a zoom", [&] { Session->ViewScale = 80.0; }, true},
        {"a hover", [&] { Session->HoveredKey = TEXT("pcg:area"); }, true},
        {"the hover gone", [&] { Session->HoveredKey.Empty(); }, true},
        {"a selection", [&] { Select({TEXT("pcg:area")}); }, true},
        {"a selection that focuses an original", [&] { Select({TEXT("pcg:focus")}); }, true},
        {"the focus turned off", [&] { Preferences.bPCGFocusCells = false; }, true},
        {"a layer hidden, with the settings' revision", [&] { Preferences.VisibleLayers.Remove(ERZ_WorldDebugLayer::Spawnpoints); ++Preferences.Revision; }, true},
        {"the selected location", [&] { Session->SelectedLocation = TEXT("location:x"); }, true},
        {"the view's size", [&] { Drawn.LocalSize = FVector2D(800.0, 600.0); }, true},
    };
    for (const FCase& Case : Cases)
    {
        const int32 Walks = Keep.GetWalkCount();
        Case.Change();
        const TArray<FPaintedElement> After = Painted();
        // A change that left the picture as it was would prove nothing about the keep, so each one
        // must be visible.
        EXPECT_FALSE(After == Before) << Case.Name << ": the overlay changed";
        EXPECT_EQ(Keep.GetWalkCount(), Walks + (Case.bWalks ? 1 : 0)) << Case.Name;
        // The next case is measured against this result and not against the first paint.
        Before = After;
    }

    // A scene of view settings with no revision to follow is walked every paint.
    FRZ_WorldDebugScene Plain = MakeScene();
    // A keep of its own, so its count starts at zero. The two paints below are alike in every
    // argument, and yet each has to walk.
    FRZ_WorldDebugLivePaintKeep PlainKeep;
    PlainKeep.Paint(Plain, Geometry, List, 10, nullptr, Now);
    PlainKeep.Paint(Plain, Geometry, List, 10, nullptr, Now);
    EXPECT_EQ(PlainKeep.GetWalkCount(), 2);
}
