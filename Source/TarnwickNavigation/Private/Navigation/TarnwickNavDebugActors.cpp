/*
 * Runs at most one collision query per tick from a start point, or between a start and an end
 * point, and draws the result in the world. Tick reads both points from the scene components,
 * captures a collision snapshot, runs the first enabled test and stores its kind and result count
 * in LastTest and LastResultCount. DrawLastTest chooses what to draw from those two fields, so
 * they must be set before it is called. The second class is a component that ticks at an interval
 * and caches its owner as a character when play begins.
 */
#include "Navigation/TarnwickNavDebugActors.h"

#include "Navigation/PurroTrace.h"
#include "DebugDraw/RZ_DebugDrawFunctionLibrary.h"
#include "Components/SceneComponent.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickTraceTester)
    .Property("StartPosition", &ThisClass::StartPosition, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("EndPosition", &ThisClass::EndPosition, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CollisionProfile", &ThisClass::CollisionProfile, CPF_Edit)
    .Property("DoOverlapTest", &ThisClass::DoOverlapTest, CPF_Edit)
    .Property("DoLineTrace", &ThisClass::DoLineTrace, CPF_Edit)
    .Property("DoSweepTrace", &ThisClass::DoSweepTrace, CPF_Edit)
    .Property("ShapeSize", &ThisClass::ShapeSize, CPF_Edit)
    .Property("TraceProfileDebugData", &ThisClass::TraceProfileDebugData, CPF_Edit);
IMPLEMENT_CLASS(URZ_AIMovementTracer);

ATarnwickTraceTester::ATarnwickTraceTester()
{
    PrimaryActorTick.bCanEverTick = true;
    StartPosition = CreateDefaultSubobject<USceneComponent>(TEXT("Start Position"));
    // The start point is the root, so moving the actor moves the start, and the attached end point
    // follows.
    RootComponent = StartPosition.Get();
    EndPosition = CreateDefaultSubobject<USceneComponent>(TEXT("End Position"));
    EndPosition->SetupAttachment(StartPosition);
}

void ATarnwickTraceTester::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // Set before the capture below, which takes no world argument of its own.
    PurroTrace::SetNavigationWorld(GetWorld());
    // Cleared ahead of the early return, so a tick that runs no test leaves None and 0 instead of
    // the previous tick's result.
    LastTest = ERanTest::None;
    LastResultCount = 0;
    if (!EndPosition)
    {
        return;
    }
    const FVector Start = GetRootComponent() ? GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
    const FVector End = EndPosition->GetComponentLocation();
    TraceProfile.CollisionProfile = CollisionProfile;
    // One ShapeSize fills both size fields, so a single property scales whichever shape the
    // profile selects.
    const FTraceShapeArgs Shape{TraceProfile.ShapeType, ShapeSize, ShapeSize};
    // The local shared pointer keeps the snapshot alive while the tests below use it through a raw
    // pointer.
    const TSharedPtr<const FWorldCollisionSnapshot> Collision = PurroTrace::CaptureNavigationCollision();
    // The flags are tried in the order overlap, line, sweep, and only the first one set runs. With
    // DoOverlapTest and DoLineTrace both on, no line is traced.
    if (DoOverlapTest)
    {
        TArray<FOverlapResult> Overlaps;
        PurroTrace::DoOverlappingTest(Collision.get(), Overlaps, Start, TraceProfile, Shape);
        LastTest = ERanTest::Overlap;
        LastResultCount = Overlaps.Num();
        DrawLastTest(Start, End, Shape, {});
    }
    else if (DoLineTrace)
    {
        TArray<FHitResult> Hits;
        PurroTrace::DoLineTrace(Collision.get(), Hits, Start, End, TraceProfile);
        LastTest = ERanTest::Line;
        LastResultCount = Hits.Num();
        DrawLastTest(Start, End, Shape, Hits);
    }
    else if (DoSweepTrace)
    {
        TArray<FHitResult> Hits;
        PurroTrace::DoSweepTrace(Collision.get(), Hits, Start, End, TraceProfile, Shape);
        LastTest = ERanTest::Sweep;
        LastResultCount = Hits.Num();
        DrawLastTest(Start, End, Shape, Hits);
    }
}

namespace
{
using FDraw = URZ_DebugDrawFunctionLibrary;

// The query's shape placed at a point: a box, a sphere or a capsule of the shape's sizes; a line
// query places none.
void DrawTraceShape(const FRZ_DebugDrawer& Drawer, const FTraceShapeArgs& Shape, const FVector& At)
{
    switch (Shape.CollisionShapeType)
    {
    case ETraceShape::Box: FDraw::DrawBox(Drawer, At, FVector(Shape.Extent)); break;
    case ETraceShape::Sphere: FDraw::DrawSphere(Drawer, At, Shape.Radius); break;
    case ETraceShape::Capsule: FDraw::DrawCapsule(Drawer, At, Shape.Extent, Shape.Radius); break;
    case ETraceShape::Line: break;
    }
}

// Thickness and colour change for each hit, and they change on this by-value copy of the drawer.
void DrawHits(FRZ_DebugDrawer Drawer, const FTraceProfileDebugData& Debug, const TArray<FHitResult>& Hits, const FVector& Start,
              const FVector& End)
{
    const FVector Along = End - Start;
    for (const FHitResult& Hit : Hits)
    {
        const FVector Impact = Hit.ImpactPoint;
        // A surface hit from the front has a normal pointing against the trace. For Along (100, 0,
        // 0), normal (-1, 0, 0) gives -100 and the usual colour, while (1, 0, 0) gives 100 and the
        // wrong-normal colour. A perpendicular normal gives 0 and counts as usual.
        const bool bWrongNormal = FVector::DotProduct(Hit.ImpactNormal, Along) > 0.0;
        FDraw::SetThickness(Drawer, 1.0f);
        FDraw::SetColor(Drawer, bWrongNormal ? Debug.ImpactPointWrongNormalColor : Debug.ImpactPointColor);
        // ImpactPointThickness sizes all the marks: at 10 the sphere has radius 5, and a unit
        // normal is drawn as an arrow 25 long.
        FDraw::DrawSphere(Drawer, Impact, Debug.ImpactPointThickness * 0.5f);
        FDraw::SetColor(Drawer, Debug.ArrowColorImpactPoint);
        FDraw::DrawArrow(Drawer, Start, Impact, Debug.ImpactPointThickness);
        FDraw::SetColor(Drawer, Debug.ArrowColorImpactNormal);
        FDraw::DrawArrowDelta(Drawer, Impact, FVector(Hit.ImpactNormal) * (Debug.ImpactPointThickness * 2.5), Debug.ImpactPointThickness * 0.5f);
    }
}
}

void ATarnwickTraceTester::DrawLastTest(const FVector& Start, const FVector& End, const FTraceShapeArgs& Shape, const TArray<FHitResult>& Hits) const
{
    FRZ_DebugDrawer Drawer = FDraw::CreateWorldDrawer(this);
    const FTraceProfileDebugData& Debug = TraceProfileDebugData;
    // An overlap happens at one place, so only the shape at Start is drawn, coloured by whether
    // anything was found. End and Hits play no part.
    if (LastTest == ERanTest::Overlap)
    {
        FDraw::SetThickness(Drawer, Debug.BoxThickness);
        FDraw::SetColor(Drawer, LastResultCount > 0 ? Debug.OverlapSuccessColor : Debug.OverlapFailureColor);
        DrawTraceShape(Drawer, Shape, Start);
        return;
    }
    FDraw::SetThickness(Drawer, Debug.LineThickness);
    FDraw::SetColor(Drawer, Debug.LineColor);
    FDraw::DrawLine(Drawer, Start, End);
    if (LastTest == ERanTest::Sweep)
    {
        FDraw::SetThickness(Drawer, Debug.BoxThickness);
        FDraw::SetColor(Drawer, Debug.BoxColor);
        DrawTraceShape(Drawer, Shape, Start);
        DrawTraceShape(Drawer, Shape, End);
    }
    DrawHits(Drawer, Debug, Hits, Start, End);
}

URZ_AIMovementTracer::URZ_AIMovementTracer()
{
    PrimaryComponentTick.bCanEverTick = true;
    // At 0.1 seconds the component ticks about ten times a second, however high the frame rate.
    SetComponentTickInterval(0.1f);
}

void URZ_AIMovementTracer::BeginPlay()
{
    Super::BeginPlay();
    OwnerPawn = Cast<ACharacter>(GetOwner());
}
