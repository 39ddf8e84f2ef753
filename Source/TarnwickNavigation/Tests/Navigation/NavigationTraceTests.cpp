/*
 * Checks line traces, sweeps, overlaps and the debug trace tester against one crate at the origin
 * of a throwaway world. The fixture registers that world with PurroTrace, captures its collision
 * into a snapshot, and the first two tests pass that snapshot to each query by pointer. The trace
 * type decides both the returned bool and how many results are written, so the tests check the two
 * separately. The last test drives the tester actor instead and reads back the lines it drew. The
 * registered world is held outside the fixture, so it must be cleared before the world is
 * destroyed.
 */
#include "Navigation/PurroTrace.h"

#include "Components/BoxComponent.h"
#include "GameFramework/Actor.h"
#include "Engine/CollisionProfile.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A blocking box of half size 50 at its actor's location.
class ANavigationTestCrate : public AActor
{
    DECLARE_CLASS(ANavigationTestCrate, AActor)

public:
    ANavigationTestCrate()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        Box->SetBoxExtent(FVector(50.0));
        // With the box as root, the actor's spawn transform places the box itself.
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ANavigationTestCrate)
    .Property("Box", &ThisClass::Box, CPF_None);

namespace
{
// Builds a fresh world, crate and snapshot for each test; Profile starts as BlockAll and tests
// change its trace type freely.
class NavigationTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("NavTraceMap")));
        World->InitWorld();
        World->SpawnActor<ANavigationTestCrate>(ANavigationTestCrate::StaticClass(), FTransform(FVector(0, 0, 0)));
        PurroTrace::SetNavigationWorld(World);
        // The order matters: the crate must exist before its collision is captured, and without a
        // registered world the capture returns null.
        Collision = PurroTrace::CaptureNavigationCollision();
        Profile.CollisionProfile = FName(TEXT("BlockAll"));
    }

    void TearDown() override
    {
        // Unregister first, so that PurroTrace never keeps a pointer to a destroyed world.
        PurroTrace::SetNavigationWorld(nullptr);
        World->DestroyWorld(false);
        CollectGarbage();
    }

    UWorld* World = nullptr;
    TSharedPtr<const FWorldCollisionSnapshot> Collision;
    FTraceProfile Profile;
};

TEST_F(NavigationTrace, LinesAndSweepsByTraceType)
{
    ASSERT_NE(Collision, nullptr);
    struct FCase
    {
        ETraceType Type;
        bool bExpected;
        int32 ExpectedHits;
    };
    // Any reports that something was hit but fills no results. Blocking and a value outside the
    // enum report nothing, even with the crate in the way.
    const FCase Cases[] = {
        {ETraceType::Single, true, 1},
        {ETraceType::Multi, true, 1},
        {ETraceType::Any, true, 0},
        {ETraceType::Blocking, false, 0},
        {static_cast<ETraceType>(9), false, 0},
    };
    const FTraceShapeArgs Sphere = PurroTrace::MakeAgentShape(FTraceProfile{.ShapeType = ETraceShape::Sphere}, 10.0f);
    for (const FCase& C : Cases)
    {
        Profile.TraceType = C.Type;
        TArray<FHitResult> Hits;
        EXPECT_EQ(PurroTrace::DoLineTrace(Collision.get(), Hits, FVector(-300, 0, 0), FVector(300, 0, 0), Profile), C.bExpected);
        // Stops the test before Hits[0] is read from an array of the wrong size.
        ASSERT_EQ(Hits.Num(), C.ExpectedHits) << static_cast<int>(C.Type);
        if (C.ExpectedHits > 0)
        {
            // The line travels along +X from -300 and enters the crate at its near face, 50 before
            // the centre.
            EXPECT_NEAR(Hits[0].ImpactPoint.X, -50.0, 0.01);
        }
        TArray<FHitResult> SweepHits;
        EXPECT_EQ(PurroTrace::DoSweepTrace(Collision.get(), SweepHits, FVector(-300, 0, 0), FVector(300, 0, 0), Profile, Sphere), C.bExpected);
        EXPECT_EQ(SweepHits.Num(), C.ExpectedHits);
    }

    // Misses, an unknown profile and no navigation world find nothing; results are appended.
    Profile.TraceType = ETraceType::Multi;
    // Shared by the calls that must fail, so one check afterwards shows that none of them wrote a
    // result.
    TArray<FHitResult> Hits;
    EXPECT_FALSE(PurroTrace::DoLineTrace(Collision.get(), Hits, FVector(-300, 200, 0), FVector(300, 200, 0), Profile));
    FTraceProfile Unknown = Profile;
    Unknown.CollisionProfile = FName(TEXT("NoSuchProfile"));
    EXPECT_FALSE(PurroTrace::DoLineTrace(Collision.get(), Hits, FVector(-300, 0, 0), FVector(300, 0, 0), Unknown));
    EXPECT_FALSE(PurroTrace::DoLineTrace(nullptr, Hits, FVector(-300, 0, 0), FVector(300, 0, 0), Profile));
    EXPECT_TRUE(Hits.IsEmpty());
    PurroTrace::DoLineTrace(Collision.get(), Hits, FVector(-300, 0, 0), FVector(300, 0, 0), Profile);
    // The reverse trace enters at X = 50 instead of -50, so it adds a second, distinct hit to the
    // first.
    PurroTrace::DoLineTrace(Collision.get(), Hits, FVector(300, 0, 0), FVector(-300, 0, 0), Profile);
    EXPECT_EQ(Hits.Num(), 2);

    // Both passes of complex-and-simple hit the same point of the same actor: reported once.
    Profile.TraceComplexAndSimple = true;
    TArray<FHitResult> Twice;
    EXPECT_TRUE(PurroTrace::DoLineTrace(Collision.get(), Twice, FVector(-300, 0, 0), FVector(300, 0, 0), Profile));
    EXPECT_EQ(Twice.Num(), 1);

    // Done last, because nothing can be captured once the world is unregistered.
    PurroTrace::SetNavigationWorld(nullptr);
    EXPECT_EQ(PurroTrace::CaptureNavigationCollision(), nullptr);
}

TEST_F(NavigationTrace, OverlapsAndAgentShapes)
{
    ASSERT_NE(Collision, nullptr);
    const FTraceShapeArgs Capsule = PurroTrace::MakeAgentShape(FTraceProfile{.ShapeType = ETraceShape::Capsule}, 25.0f);
    EXPECT_EQ(Capsule.CollisionShapeType, ETraceShape::Capsule);
    EXPECT_EQ(Capsule.Extent, 25.0f);
    // The optional third argument becomes Extent; without it, as for the capsule above, Extent
    // equals the radius.
    EXPECT_EQ(PurroTrace::MakeAgentShape(FTraceProfile{.ShapeType = ETraceShape::Box}, 10.0f, 40.0f).Extent, 40.0f);

    struct FCase
    {
        ETraceType Type;
        FTraceShapeArgs Shape;
        bool bExpected;
        int32 ExpectedOverlaps;
    };
    // A default shape and a shape type outside the enum must both find nothing where the capsule
    // finds the crate.
    const FTraceShapeArgs Line{};
    const FTraceShapeArgs Outside{static_cast<ETraceShape>(7), 10.0f, 10.0f};
    // Unlike the traces above, Blocking returns true for an overlap, though like Any it leaves the
    // results empty.
    const FCase Cases[] = {
        {ETraceType::Multi, Capsule, true, 1},   {ETraceType::Single, Capsule, true, 1}, {ETraceType::Any, Capsule, true, 0},
        {ETraceType::Blocking, Capsule, true, 0}, {ETraceType::Multi, Line, false, 0},   {ETraceType::Multi, Outside, false, 0},
    };
    for (const FCase& C : Cases)
    {
        Profile.TraceType = C.Type;
        TArray<FOverlapResult> Overlaps;
        // The crate's top is at Z = 50. A capsule centred at 60 with extent 25 reaches down to 35
        // and overlaps it.
        EXPECT_EQ(PurroTrace::DoOverlappingTest(Collision.get(), Overlaps, FVector(0, 0, 60), Profile, C.Shape), C.bExpected)
            << static_cast<int>(C.Type);
        EXPECT_EQ(Overlaps.Num(), C.ExpectedOverlaps);
    }
    Profile.TraceType = ETraceType::Multi;
    Profile.TraceComplexAndSimple = true;
    TArray<FOverlapResult> Overlaps;
    EXPECT_TRUE(PurroTrace::DoOverlappingTest(Collision.get(), Overlaps, FVector(0, 0, 60), Profile, Capsule));
    // The simple and complex passes both find the crate, but it is reported once.
    EXPECT_EQ(Overlaps.Num(), 1);
    EXPECT_FALSE(PurroTrace::DoOverlappingTest(Collision.get(), Overlaps, FVector(0, 0, 500), Profile, Capsule));
    EXPECT_FALSE(PurroTrace::DoOverlappingTest(nullptr, Overlaps, FVector(0, 0, 60), Profile, Capsule));
}
}

#include "DrawDebugHelpers.h"
#include "Navigation/TarnwickNavDebugActors.h"

// The trace tester draws what it ran in its debug colours: an overlap's box in the colour of what it
// found, a line in the line colour with the impact point on the crate's top.
TEST_F(NavigationTrace, TheTraceTesterDrawsItsTestInItsDebugColours)
{
    ATarnwickTraceTester* Tester = World->SpawnActor<ATarnwickTraceTester>(ATarnwickTraceTester::StaticClass(), FTransform(FVector(0, 0, 200)));
    ASSERT_NE(Tester, nullptr);
    // Keeps World->Tick from running the tester, so the explicit Tick below is the one that draws.
    Tester->SetActorTickEnabled(false);
    Tester->CollisionProfile = FName(TEXT("BlockAll"));
    Tester->TraceProfile.ShapeType = ETraceShape::Box;
    Tester->ShapeSize = 10.0f;
    // A reference, so the colours set here are the tester's own. They must be set before Cases is
    // built, since Cases copies them.
    FTraceProfileDebugData& Debug = Tester->TraceProfileDebugData;
    Debug.LineColor = FColor(1, 2, 3);
    Debug.ImpactPointColor = FColor(4, 5, 6);
    const UDebugDrawSubsystem* Shapes = World->GetSubsystem<UDebugDrawSubsystem>();
    ASSERT_NE(Shapes, nullptr);
    // Counts the lines shown at the moment of the call; shapes are recognised by colour alone.
    const auto CountOf = [&](const FColor& Color) {
        int32 Count = 0;
        Shapes->ForEachShownLine([&](const FDebugDrawnLine& Line) { Count += Line.Color == Color ? 1 : 0; });
        return Count;
    };

    // The line case must stay last, because the checks after the loop read what it left on show.
    const struct
    {
        const TCHAR* Name;
        FVector Start;
        bool bOverlap;
        FColor Drawn;
        FColor NotDrawn;
    } Cases[] = {
        {TEXT("an overlap inside the crate"), FVector(0, 0, 0), true, Debug.OverlapSuccessColor, Debug.OverlapFailureColor},
        {TEXT("an overlap far from it"), FVector(0, 0, 900), true, Debug.OverlapFailureColor, Debug.OverlapSuccessColor},
        {TEXT("a line through it"), FVector(0, 0, 200), false, Debug.ImpactPointColor, Debug.OverlapSuccessColor},
    };
    for (const auto& Case : Cases)
    {
        // Lets the previous case's drawing expire. Otherwise the success colour from the first
        // case would still be counted in the second, which expects none.
        World->Tick(LEVELTICK_All, 0.01f);
        Tester->SetActorLocation(Case.Start);
        // Set in world space after the actor has moved, so the end stays at Z = -200 wherever the
        // case starts.
        Tester->EndPosition->SetWorldLocation(FVector(0, 0, -200));
        // Exactly one of the two modes is on in each case.
        Tester->DoOverlapTest = Case.bOverlap;
        Tester->DoLineTrace = !Case.bOverlap;
        Tester->Tick(0.01f);
        EXPECT_GT(CountOf(Case.Drawn), 0) << Case.Name;
        EXPECT_EQ(CountOf(Case.NotDrawn), 0) << Case.Name;
    }
    // The line runs from the start to the end, as thick as asked; the impact point sits on the top.
    bool bLine = false;
    bool bImpactOnTop = false;
    Shapes->ForEachShownLine([&](const FDebugDrawnLine& Line) {
        bLine |= Line.Color == Debug.LineColor && Line.Start.Equals(FVector(0, 0, 200)) && Line.End.Equals(FVector(0, 0, -200)) &&
                 Line.Thickness == Debug.LineThickness;
        // The crate's top is at Z = 50. The marker is made of lines around the impact point, so a
        // line may start up to the marker's thickness away from it.
        bImpactOnTop |= Line.Color == Debug.ImpactPointColor && FMath::Abs(Line.Start.Z - 50.0) <= Debug.ImpactPointThickness;
    });
    EXPECT_TRUE(bLine);
    EXPECT_TRUE(bImpactOnTop);
}
