/*
 * Paints the live overlay of the debug map: completion flashes, spinning arcs, camera, pawn, view
 * footprint and labels. FRZ_WorldDebugScene::PaintLiveMap finds the flash and arc items anew on
 * each call, while FRZ_WorldDebugLivePaintKeep::Paint reuses its item list as long as a stamp of
 * the scene, session and view state stays equal. Both lay out brushes and points first, then hand
 * their items to PaintLiveOverlay. Items hold no time-dependent values; fading and rotation are
 * worked out from the clock while drawing, so a reused list still animates.
 */
#include "Map/RZ_WorldDebugLivePaint.h"

#include "Camera/PlayerCameraManager.h"
#include "Components/SceneComponent.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugMapMath.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Session/RZ_WorldDebugSession.h"
#include "Templates/Casts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const FLinearColor LiveAccent(0.28f, 0.84f, 1.f, 1.f);
const FLinearColor LiveGenerating(1.f, 0.66f, 0.16f, 1.f);
const FLinearColor LiveWhite(1.f, 1.f, 1.f, 1.f);
// Map pixels by which a flash may lie outside the view before it is skipped, so that a line
// running along the border is not lost.
constexpr double LiveFlashMargin = 4.0;
constexpr double LiveArcRadius = 13.0;
// Radians per second, so one full turn takes 2 * pi / 4, or about 1.57 seconds.
constexpr double LiveArcTurnPerSecond = 4.0;
// Three quarters of a turn, as a single-precision value.
constexpr double LiveArcSweep = static_cast<double>(4.712389f);

// Would the observation be drawn as a point marker (rather than an outline, a ring, a cell or a source)?
bool GetsPointMarker(const FRZ_WorldDebugScene& Scene, const FRZ_WorldDebugEntry& Entry)
{
    // An outline wins over everything below: an entry drawn that way gets no marker, and therefore
    // no spinning arc.
    if (Scene.ShouldDrawOutline(Entry)) return false;
    if (Entry.Replication.bNetActor || Entry.Population.bPopulationSource || Entry.Population.bPopulationCell || Entry.Spatial.bNativeSource
        || Entry.bCell)
    {
        return false;
    }
    // A PCG entry with a radius is drawn as a ring; with a radius of zero it falls through and
    // counts as a point.
    if (Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius > 0.0) return false;
    return Entry.Layer != ERZ_WorldDebugLayer::LocationSources;
}

// Whether the observation can show a completion flash: a completed area with an event age (the
// flash itself fades with the time since).
bool CanFlash(const FRZ_WorldDebugEntry& Entry)
{
    const FRZ_WorldDebugPCGData& PCG = Entry.PCG;
    // Without an event age there is nothing to fade from. The event name is compared without
    // regard to case.
    if (PCG.bPCGPartitionBoundsOnly || !PCG.bHasEventAge || !PCG.PCGLastEvent.Equals(TEXT("Completed"), ESearchCase::IgnoreCase)) return false;
    const bool bFlashes = Entry.Layer == ERZ_WorldDebugLayer::PCG || Entry.Layer == ERZ_WorldDebugLayer::Biomes || Entry.Population.bPopulationCell;
    // Both extents must be positive, since the flash is the outline of the entry's box. The age
    // itself is not tested here, because it changes between paints while this answer may be kept.
    return bFlashes && Entry.Extent.X > 0.0 && Entry.Extent.Y > 0.0;
}

// The completion flash of an observation that can flash: its rotated box, fading out over the
// completion time.
void PaintCompletionFlash(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugScene& Scene, const FRZ_WorldDebugEntry& Entry, double Opacity,
                          double Now, double CapturedAt)
{
    const double Seconds = Scene.GetView().PCGCompletionSeconds;
    // The event age was measured when the frame was captured, so the time since capture is added.
    // An age of 0.5 painted 0.25 seconds later gives 0.75; with a completion time of 1.5 the flash
    // is at half strength. The max keeps a Now earlier than the capture from making the event
    // younger.
    const double Age = std::max(Now - CapturedAt, 0.0) + Entry.PCG.PCGEventAge;
    // Written as a negated comparison so that a NaN age is rejected too. For a non-negative age,
    // getting past this also means Seconds is above zero, which the division in the fade relies
    // on.
    if (!(Age < Seconds)) return;

    const FVector2D View = Painter.ViewSize();
    const FRotator Turn(0.0, Entry.Yaw, 0.0);
    const FVector2D Corners[4] = {FVector2D(-Entry.Extent.X, -Entry.Extent.Y), FVector2D(Entry.Extent.X, -Entry.Extent.Y),
                                  FVector2D(Entry.Extent.X, Entry.Extent.Y), FVector2D(-Entry.Extent.X, Entry.Extent.Y)};
    TArray<FVector2D> Points;
    Points.Reserve(5);
    // The bounds start inside out, so the first corner sets both Min and Max.
    FVector2D Min(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    FVector2D Max(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest());
    for (const FVector2D& Corner : Corners)
    {
        // Corners are turned by yaw only and offset from the entry's position, so the box matches
        // its heading on the flat map.
        const FVector World = Entry.Position + Turn.RotateVector(FVector(Corner.X, Corner.Y, 0.0));
        const FVector2D Pixel = Scene.WorldToMap(World.X, World.Y, View);
        Min = FVector2D(std::min(Min.X, Pixel.X), std::min(Min.Y, Pixel.Y));
        Max = FVector2D(std::max(Max.X, Pixel.X), std::max(Max.Y, Pixel.Y));
        Points.Add(Pixel);
    }
    // Tests the bounds of the turned corners, not the corners one by one: a box larger than the
    // view has all corners outside and must still be drawn.
    if (Max.X < -LiveFlashMargin || Min.X > View.X + LiveFlashMargin || Max.Y < -LiveFlashMargin || Min.Y > View.Y + LiveFlashMargin) return;
    // Repeats the first corner to close the outline; this is the fifth point reserved above.
    Points.Add(Points[0]);
    Painter.DrawLines(Points, RZWorldDebugMap::WithAlpha(LiveAccent, (1.0 - Age / Seconds) * Opacity), 2.f);
}

// Visits the scene's active observations the overlay draws, in the scene's order: the visible ones
// that can flash or spin.
template <typename FVisit>
void ForEachLiveItem(const FRZ_WorldDebugScene& Scene, const FVector2D& ViewSize, FVisit&& Visit)
{
    const URZ_WorldDebugSession& Session = Scene.GetSession();
    const FString Focused = Session.GetFocusedPCGOriginal();
    const TArray<FRZ_WorldDebugEntry>& Entries = Session.CurrentFrame.Entries;
    for (const int32 Index : Scene.ActivePCGEntries)
    {
        // The active indices are kept apart from the entries, so each one is checked before it is
        // used.
        if (!Entries.IsValidIndex(Index)) continue;
        const FRZ_WorldDebugEntry& Entry = Entries[Index];
        if (!Scene.IsEntryVisible(Entry)) continue;
        FRZ_WorldDebugLivePaintKeep::FItem Item;
        Item.Index = Index;
        // Dimming applies only while an original is focused, and only to PCG entries without a
        // radius; others keep the item's default opacity.
        if (!Focused.IsEmpty() && Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius <= 0.0)
        {
            Item.Opacity = Entry.PCG.PCGOriginal.Equals(Focused, ESearchCase::IgnoreCase) ? 1.0 : Scene.GetView().PCGUnfocusedOpacity;
        }
        // Only eligibility is recorded. Whether the flash has already run out is decided in
        // PaintCompletionFlash at paint time.
        Item.bFlash = CanFlash(Entry);
        Item.bArc = Entry.State == ERZ_WorldDebugState::Generating && GetsPointMarker(Scene, Entry);
        // The centre is stored in map pixels for this view size, so an item stops being valid when
        // the map is panned, zoomed or resized.
        if (Item.bArc) Item.Centre = Scene.GetDrawnPosition(Entry, ViewSize);
        if (Item.bFlash || Item.bArc) Visit(Item);
    }
}

// The camera's view-projection, when the player looks through a viewport of some size.
bool MakePlayerViewProjection(const APlayerController& Controller, const APlayerCameraManager& Camera, FRZ_WorldDebugViewProjection& Out)
{
    const ULocalPlayer* Player = Controller.GetLocalPlayer();
    const UGameViewportClient* Viewport = Player ? Player->ViewportClient.Get() : nullptr;
    if (!Viewport) return false;
    FVector2D Size(0.0, 0.0);
    Viewport->GetViewportSize(Size);
    // The projection divides by the height, so an empty viewport yields no matrix. Out is left
    // untouched on failure.
    if (!(Size.X > 0.0) || !(Size.Y > 0.0)) return false;
    Out = MakeWorldDebugViewProjection(Camera.GetCameraLocation(), Camera.GetCameraRotation(), Camera.GetFOVAngle(), Size);
    return true;
}

// A polygon corner in both spaces: the clip coordinates decide which side of a plane it is on, the
// world position is what gets interpolated and mapped.
struct FClipPoint
{
    FVector World;
    std::array<double, 4> Clip;
};

// Signed distance to one of six clip planes, zero or more meaning inside: 0 to 3 are left, right,
// bottom and top, 4 and 5 bound the depth. With a matrix from MakeWorldDebugViewProjection, z is
// the constant NearPlane and w the forward distance, so plane 5 is the one that cuts off points
// nearer than NearPlane or behind the camera.
double PlaneDistance(const std::array<double, 4>& C, int32 Plane)
{
    switch (Plane)
    {
    case 0: return C[0] + C[3];
    case 1: return C[3] - C[0];
    case 2: return C[1] + C[3];
    case 3: return C[3] - C[1];
    case 4: return C[2];
    default: return C[3] - C[2];
    }
}
}

FRZ_WorldDebugViewProjection FRZ_WorldDebugViewProjection::Identity()
{
    FRZ_WorldDebugViewProjection Result;
    // Only the diagonal is written; the other cells rely on a default-constructed matrix being all
    // zeros.
    for (int32 Index = 0; Index < 4; ++Index) Result.M[Index][Index] = 1.0;
    return Result;
}

// Points are row vectors, so the product applies A first and B second. Swapping the arguments
// gives a different transform.
FRZ_WorldDebugViewProjection FRZ_WorldDebugViewProjection::Multiply(const FRZ_WorldDebugViewProjection& A, const FRZ_WorldDebugViewProjection& B)
{
    FRZ_WorldDebugViewProjection Result;
    for (int32 Row = 0; Row < 4; ++Row)
    {
        for (int32 Column = 0; Column < 4; ++Column)
        {
            double Sum = 0.0;
            for (int32 K = 0; K < 4; ++K) Sum += A.M[Row][K] * B.M[K][Column];
            Result.M[Row][Column] = Sum;
        }
    }
    return Result;
}

// Multiplies the row vector (X, Y, Z, 1) by the matrix. The result is not divided by w, because
// clipping needs w with its sign.
std::array<double, 4> FRZ_WorldDebugViewProjection::Transform(const FVector& Point) const
{
    const double In[4] = {Point.X, Point.Y, Point.Z, 1.0};
    std::array<double, 4> Out{};
    for (int32 Column = 0; Column < 4; ++Column)
    {
        for (int32 K = 0; K < 4; ++K) Out[Column] += In[K] * M[K][Column];
    }
    return Out;
}

// Moves the camera to the origin, turns world axes into view axes, then projects. With Origin
// (100, 0, 0) and no rotation, the point (300, 0, 0) becomes (0, 0, 200) in view space and (0, 0,
// NearPlane, 200) in clip space.
FRZ_WorldDebugViewProjection MakeWorldDebugViewProjection(const FVector& Origin, const FRotator& Rotation, double FOVDegrees,
                                                          const FVector2D& ViewportSize, double NearPlane)
{
    FRZ_WorldDebugViewProjection Translation = FRZ_WorldDebugViewProjection::Identity();
    Translation.M[3][0] = -Origin.X;
    Translation.M[3][1] = -Origin.Y;
    Translation.M[3][2] = -Origin.Z;

    // View space: X right, Y up, Z forward; column j of the matrix gives view component j.
    const FQuat Turn = Rotation.Quaternion();
    const FVector Axes[3] = {Turn.GetRightVector(), Turn.GetUpVector(), Turn.GetForwardVector()};
    FRZ_WorldDebugViewProjection ViewRotation = FRZ_WorldDebugViewProjection::Identity();
    for (int32 Column = 0; Column < 3; ++Column)
    {
        ViewRotation.M[0][Column] = Axes[Column].X;
        ViewRotation.M[1][Column] = Axes[Column].Y;
        ViewRotation.M[2][Column] = Axes[Column].Z;
    }

    // The clamp keeps the half angle between 0.5 and 85 degrees, where the tangent is neither zero
    // nor unbounded.
    const double HalfAngle = FMath::DegreesToRadians(FMath::Clamp(FOVDegrees, 1.0, 170.0)) * 0.5;
    const double InvTan = 1.0 / std::tan(HalfAngle);
    FRZ_WorldDebugViewProjection Projection;
    Projection.M[0][0] = InvTan;
    // The angle is horizontal, so the vertical scale is the horizontal one times the aspect ratio:
    // 90 degrees at 1920 by 1080 gives 1 across and about 1.78 up.
    Projection.M[1][1] = InvTan * ViewportSize.X / ViewportSize.Y;
    Projection.M[2][3] = 1.0;
    // With w equal to the forward distance, z / w is 1 at the near plane and falls towards 0 with
    // distance. There is no far limit.
    Projection.M[3][2] = NearPlane;
    return FRZ_WorldDebugViewProjection::Multiply(FRZ_WorldDebugViewProjection::Multiply(Translation, ViewRotation), Projection);
}

// Outlines the part of the horizontal plane at Depth that the camera sees. It starts from the
// map's visible rectangle and cuts it by the six clip planes, which keeps the shape finite even
// when the camera looks at the horizon.
void PaintWorldDebugCameraFootprint(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugScene& Scene,
                                    const FRZ_WorldDebugViewProjection& ViewProjection, const FVector& CameraLocation, double Depth,
                                    const FLinearColor& Tint)
{
    const URZ_WorldDebugSession& Session = Scene.GetSession();
    const FVector2D View = Painter.ViewSize();
    TArray<FClipPoint> Polygon;
    for (const FVector2D& Corner : {FVector2D(0.0, 0.0), FVector2D(View.X, 0.0), FVector2D(View.X, View.Y), FVector2D(0.0, View.Y)})
    {
        // Turns a map pixel back into world coordinates. In an 800 by 600 view at scale 10 centred
        // on the origin, the corner (0, 0) becomes (-4000, -3000).
        const FVector2D Ground = (Corner - View / 2.0) * Session.ViewScale + Session.ViewCenter;
        const FVector World(Ground.X, Ground.Y, Depth);
        Polygon.Add({World, ViewProjection.Transform(World)});
    }

    TArray<FClipPoint> Clipped;
    // Each pass clips the polygon by one plane and feeds the next. The loop ends on an empty
    // polygon, as Last() below needs an element.
    for (int32 Plane = 0; Plane < 6 && !Polygon.IsEmpty(); ++Plane)
    {
        Clipped.Reset();
        // Starting from the last corner makes the closing edge the first one tested.
        const FClipPoint* Previous = &Polygon.Last();
        double PreviousDistance = PlaneDistance(Previous->Clip, Plane);
        for (const FClipPoint& Current : Polygon)
        {
            const double Distance = PlaneDistance(Current.Clip, Plane);
            if ((PreviousDistance >= 0.0) != (Distance >= 0.0))
            {
                // The signs differ here, so the divisor cannot be zero. Distances of 3 and -1 give
                // T = 0.75, three quarters of the way to the current corner.
                const double T = PreviousDistance / (PreviousDistance - Distance);
                const FVector World = Previous->World + (Current.World - Previous->World) * T;
                Clipped.Add({World, ViewProjection.Transform(World)});
            }
            // Added after any crossing point, so the corners stay in order around the polygon.
            if (Distance >= 0.0) Clipped.Add(Current);
            Previous = &Current;
            PreviousDistance = Distance;
        }
        Swap(Polygon, Clipped);
    }
    // Fewer than three corners enclose no area, so neither outline nor sight lines are drawn.
    if (Polygon.Num() <= 2) return;

    TArray<FVector2D> Points;
    Points.Reserve(Polygon.Num() + 1);
    for (const FClipPoint& Point : Polygon) Points.Add(Scene.WorldToMap(Point.World.X, Point.World.Y, View));
    const FVector2D Camera = Scene.WorldToMap(CameraLocation.X, CameraLocation.Y, View);
    int32 Nearest = 0;
    double NearestDistance = std::numeric_limits<double>::infinity();
    for (int32 Index = 0; Index < Points.Num(); ++Index)
    {
        const FVector2D& A = Points[Index];
        const FVector2D& B = Points[(Index + 1) % Points.Num()];
        const FVector2D Edge = B - A;
        const double Length2 = Edge.SizeSquared();
        // Projects the camera onto the edge and clamps to its ends. For A (0, 0), B (10, 0) and a
        // camera at (4, 3), T is 0.4 and the squared distance 9. An edge of zero length uses A,
        // avoiding a division by zero.
        const double T = Length2 > 0.0 ? std::clamp(((Camera - A) | Edge) / Length2, 0.0, 1.0) : 0.0;
        const double Distance = FVector2D::DistSquared(A + Edge * T, Camera);
        if (Distance < NearestDistance)
        {
            NearestDistance = Distance;
            Nearest = Index;
        }
    }
    // Faint lines join the camera to both ends of the nearest edge. This must come before the
    // closing point is appended, since the wrap-around counts on each corner appearing once.
    Painter.DrawLines({Points[Nearest], Camera, Points[(Nearest + 1) % Points.Num()]}, RZWorldDebugMap::WithAlpha(Tint, 0.15), 1.f);
    Points.Add(Points[0]);
    Painter.DrawLines(Points, RZWorldDebugMap::WithAlpha(Tint, 0.6), 1.f);
}

namespace
{
// The overlay drawn from its items (ForEachItem hands each to the callable it is given): flashes and
// arcs in the items' order, then the camera, the pawn and the labels.
template <typename FForEachItem>
uint32 PaintLiveOverlay(FRZ_WorldDebugScene& Scene, const FRZ_WorldDebugGeometry& Geometry, FRZ_WorldDebugDrawList& ElementList, uint32 LayerId,
                        const IRZ_WorldDebugTextMetrics* Metrics, double Time, FForEachItem&& ForEachItem)
{
    const FVector2D ViewSize = Geometry.LocalSize;
    FRZ_WorldDebugPainter Painter(Geometry, ElementList, Metrics ? *Metrics : FRZ_WorldDebugFixedTextMetrics::Get(), LayerId);
    for (const FRZ_WorldDebugStackLabel& Label : Scene.StackLabels) Painter.LabelObstacles.Add(Label.Box);
    Painter.bDetailed = !Scene.ShouldSimplify();

    const URZ_WorldDebugSession& Session = Scene.GetSession();
    const FRZ_WorldDebugFrame& Frame = Session.CurrentFrame;
    ForEachItem([&](const FRZ_WorldDebugLivePaintKeep::FItem& Item) {
        // Items carry an index rather than the entry, so the entry is looked up in the current
        // frame. The arc below needs no lookup, as its centre is in the item.
        if (Item.bFlash && Frame.Entries.IsValidIndex(Item.Index))
        {
            PaintCompletionFlash(Painter, Scene, Frame.Entries[Item.Index], Item.Opacity, Time, Frame.CapturedAt);
        }
        if (Item.bArc)
        {
            // The start angle comes straight from the clock, so no rotation state is carried from
            // one paint to the next.
            Painter.DrawArc(Item.Centre, LiveArcRadius, RZWorldDebugMap::WithAlpha(LiveGenerating, Item.Opacity), 2.5f, false, Time * LiveArcTurnPerSecond,
                            LiveArcSweep);
        }
    });

    const APlayerController* Controller = Session.GetPlayerController();
    // Without a controller or camera manager the camera, pawn and footprint are skipped, but the
    // labels are still painted.
    const APlayerCameraManager* Camera = Controller ? Controller->PlayerCameraManager.Get() : nullptr;
    if (Camera)
    {
        const FVector CameraLocation = Camera->GetCameraLocation();
        const FVector2D C = Scene.WorldToMap(CameraLocation.X, CameraLocation.Y, ViewSize);
        Painter.DrawRect(FVector2D(C.X - 3.0, C.Y - 3.0), FVector2D(6.0, 6.0), LiveWhite);
        Painter.AddLabel(FVector2D(C.X + 7.0, C.Y + 4.0), TEXT("Camera"), LiveWhite, 1);
        if (const APawn* Pawn = Controller->GetPawn())
        {
            const USceneComponent* Root = Pawn->GetRootComponent();
            // A pawn without a root component is placed at the world origin, and the footprint
            // then uses height 0.
            const FVector PawnLocation = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
            const FVector2D P = Scene.WorldToMap(PawnLocation.X, PawnLocation.Y, ViewSize);
            Painter.DrawLines({FVector2D(P.X - 5.0, P.Y + 5.0), FVector2D(P.X, P.Y - 7.0), FVector2D(P.X + 5.0, P.Y + 5.0), FVector2D(P.X - 5.0, P.Y + 5.0)},
                              LiveWhite, 2.f);
            FRZ_WorldDebugViewProjection ViewProjection;
            // The footprint is taken at the pawn's height, so it is drawn only when there is a
            // pawn as well as a usable viewport.
            if (Scene.GetView().bCamera && MakePlayerViewProjection(*Controller, *Camera, ViewProjection))
            {
                PaintWorldDebugCameraFootprint(Painter, Scene, ViewProjection, CameraLocation, PawnLocation.Z, LiveAccent);
            }
        }
    }

    // Runs last, after the "Camera" label and the obstacles have been collected.
    PaintWorldDebugLabels(Painter);
    return Painter.LayerId;
}
}

// Draws without keeping anything between calls. A given Now must come from the same clock as the
// frame's CapturedAt, because flash ages are their difference; the default is the platform time.
uint32 FRZ_WorldDebugScene::PaintLiveMap(const FRZ_WorldDebugGeometry& Geometry, FRZ_WorldDebugDrawList& ElementList, uint32 LayerId,
                                         const IRZ_WorldDebugTextMetrics* Metrics, std::optional<double> Now)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_MapLivePaint");
    // Both layouts run before the walk, which asks the scene for drawn positions.
    LayoutBrushes(Geometry.LocalSize);
    LayoutPoints(Geometry.LocalSize);
    // Each item drawn as it is found.
    const FVector2D ViewSize = Geometry.LocalSize;
    return PaintLiveOverlay(*this, Geometry, ElementList, LayerId, Metrics, Now.value_or(FPlatformTime::Seconds()),
                            [this, &ViewSize](auto&& Draw) { ForEachLiveItem(*this, ViewSize, Draw); });
}

// ---- The kept overlay

bool FRZ_WorldDebugLivePaintKeep::FStamp::operator==(const FStamp& Other) const
{
    // Comparing the counts first keeps the loop within both arrays.
    if (SelectedKeys.Num() != Other.SelectedKeys.Num()) return false;
    for (int32 Index = 0; Index < SelectedKeys.Num(); ++Index)
    {
        // Keys are compared with case, since FString's own == ignores it and would treat keys
        // differing only in case as the same.
        if (!SelectedKeys[Index].Equals(Other.SelectedKeys[Index], ESearchCase::CaseSensitive)) return false;
    }
    return Scene == Other.Scene && Session == Other.Session && FrameRevision == Other.FrameRevision && FrameEntries == Other.FrameEntries
           && FrameEntryCount == Other.FrameEntryCount && CapturedAt == Other.CapturedAt && View == Other.View && ViewRevision == Other.ViewRevision
           && ViewCenter == Other.ViewCenter && ViewScale == Other.ViewScale && ViewSize == Other.ViewSize && Metrics == Other.Metrics
           && SelectedKey.Equals(Other.SelectedKey, ESearchCase::CaseSensitive) && SelectedLocation.Equals(Other.SelectedLocation, ESearchCase::CaseSensitive)
           && HoveredKey.Equals(Other.HoveredKey, ESearchCase::CaseSensitive) && FocusedPCG.Equals(Other.FocusedPCG, ESearchCase::CaseSensitive);
}

// Rebuilds the item list only when the stamp differs from the last one, then draws from the list.
// Anything new that ForEachLiveItem depends on must also change the stamp, or old items will be
// drawn.
uint32 FRZ_WorldDebugLivePaintKeep::Paint(FRZ_WorldDebugScene& Scene, const FRZ_WorldDebugGeometry& Geometry, FRZ_WorldDebugDrawList& ElementList,
                                          uint32 LayerId, const IRZ_WorldDebugTextMetrics* Metrics, std::optional<double> Now)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_MapLivePaint");
    const FVector2D ViewSize = Geometry.LocalSize;
    Scene.LayoutBrushes(ViewSize);
    Scene.LayoutPoints(ViewSize);

    const URZ_WorldDebugSession& Session = Scene.GetSession();
    // The cast gives null when the view is not a preferences object. Such a view offers no
    // revision to compare, so its items are never reused.
    const URZ_WorldDebugPreferences* Preferences = Cast<URZ_WorldDebugPreferences>(&Scene.GetView());
    FStamp Made;
    Made.Scene = &Scene;
    Made.Session = &Session;
    Made.FrameRevision = Session.Revision;
    // The array's address and count stand in for its contents, which are not compared; the
    // revision and capture time accompany them.
    Made.FrameEntries = Session.CurrentFrame.Entries.GetData();
    Made.FrameEntryCount = Session.CurrentFrame.Entries.Num();
    Made.CapturedAt = Session.CurrentFrame.CapturedAt;
    Made.View = &Scene.GetView();
    Made.ViewRevision = Preferences ? Preferences->Revision : 0;
    Made.ViewCenter = Session.ViewCenter;
    Made.ViewScale = Session.ViewScale;
    Made.ViewSize = ViewSize;
    Made.SelectedKey = Session.SelectedKey;
    Made.SelectedKeys = Session.SelectedKeys;
    Made.SelectedLocation = Session.SelectedLocation;
    Made.HoveredKey = Session.HoveredKey;
    Made.FocusedPCG = Session.GetFocusedPCGOriginal();
    Made.Metrics = &Scene.GetTextMetrics();
    // bKept is false until a walk has been made with preferences, so an unfilled stamp is never
    // relied on.
    if (!bKept || !Preferences || !(Made == Stamp))
    {
        Items.Reset();
        ForEachLiveItem(Scene, ViewSize, [this](const FItem& Item) { Items.Add(Item); });
        ++Walks;
        // Made is moved from here and must not be read afterwards.
        Stamp = MoveTemp(Made);
        bKept = Preferences != nullptr;
    }
    // The current time is passed on every call, so flashes fade and arcs turn even when the items
    // were not rebuilt.
    return PaintLiveOverlay(Scene, Geometry, ElementList, LayerId, Metrics, Now.value_or(FPlatformTime::Seconds()), [this](auto&& Draw) {
        for (const FItem& Item : Items) Draw(Item);
    });
}
