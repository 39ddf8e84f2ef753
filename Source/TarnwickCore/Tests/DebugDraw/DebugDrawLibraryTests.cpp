/*
 * Checks the debug-draw library by what it leaves behind: the fields of a drawer and the lines the
 * world's debug-draw subsystem shows. A drawer is a plain record that a factory call fills, the
 * setters change and the draw calls read, so a setter acts on the draws that come after it. The
 * fixture runs a real engine loop to have a world to draw in. The last test needs no world: it
 * compiles script snippets that call the same library, to show that the names scripts use are
 * bound.
 */
#include "DebugDraw/RZ_DebugDrawFunctionLibrary.h"
#include "DrawDebugHelpers.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
// Starts a whole engine loop for one test and ends it afterwards, so shapes drawn by one test are
// not counted by the next.
struct FDebugDrawLibrary : ::testing::Test
{
    // Must outlive World and Shapes, which point into the world this loop runs.
    FEngineLoop Loop;
    UWorld* World = nullptr;
    // Borrowed from World, like World from Loop: valid from SetUp until Loop.Exit.
    UDebugDrawSubsystem* Shapes = nullptr;

    // The ASSERTs stop SetUp at the first failure, and googletest then skips the test body, so the
    // tests use World and Shapes without checking them for null.
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        Shapes = World->GetSubsystem<UDebugDrawSubsystem>();
        ASSERT_NE(Shapes, nullptr);
        // Runs one frame of a thirtieth of a second, so a test body begins in a world that has
        // already ticked. The bodies tick no further.
        Loop.Tick(1.0f / 30.0f);
    }
    // Googletest calls this even when an ASSERT in SetUp failed, so Exit also follows an Init that
    // returned false.
    void TearDown() override { Loop.Exit(); }

    // The spawned actor serves only as the context from which the library finds the world; each
    // call spawns a new one.
    FRZ_DebugDrawer WorldDrawer() const { return URZ_DebugDrawFunctionLibrary::CreateWorldDrawer(World->SpawnActor<AActor>(AActor::StaticClass())); }
};

// Compares field by field with EXPECT, so one run reports every field that differs. A new drawer
// field with a default needs a line here, or the tests below will not notice a factory that
// changes it.
void ExpectDefault(const FRZ_DebugDrawer& Drawer)
{
    EXPECT_EQ(Drawer.World.Get(), nullptr);
    EXPECT_EQ(Drawer.LogOwner.Get(), nullptr);
    EXPECT_TRUE(Drawer.Category.IsNone());
    EXPECT_TRUE(Drawer.Rotation.Equals(FQuat::Identity));
    EXPECT_EQ(Drawer.Color, FColor(255, 255, 255, 255));
    EXPECT_EQ(Drawer.Duration, -1.0f);
    EXPECT_EQ(Drawer.DepthPriority, 0);
    EXPECT_EQ(Drawer.SegmentCount, 16);
    EXPECT_EQ(Drawer.Thickness, 0.0f);
}
}

// Covers the factories: a bad target must give back an untouched drawer rather than a half-filled
// one, and a good target must set its own fields and nothing of the other kind.
TEST_F(FDebugDrawLibrary, DrawersStartFromTheDefaultsAndOnlyAValidTargetMakesThemDraw)
{
    ExpectDefault(FRZ_DebugDrawer());
    // A context without a world, an object with the category None: default drawers.
    ExpectDefault(URZ_DebugDrawFunctionLibrary::CreateWorldDrawer(nullptr));
    // An object made without an outer lives in the transient package, which leads to no world.
    ExpectDefault(URZ_DebugDrawFunctionLibrary::CreateWorldDrawer(NewObject<UObject>()));
    AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass());
    // Owner is valid here, yet the missing category alone is enough: LogOwner must stay null as
    // well.
    ExpectDefault(URZ_DebugDrawFunctionLibrary::CreateVisualLogDrawer(Owner, NAME_None));
    ExpectDefault(URZ_DebugDrawFunctionLibrary::CreateVisualLogDrawer(nullptr, TEXT("Nav")));

    const FRZ_DebugDrawer InWorld = URZ_DebugDrawFunctionLibrary::CreateWorldDrawer(Owner);
    EXPECT_EQ(InWorld.World.Get(), World);
    const FRZ_DebugDrawer Logged = URZ_DebugDrawFunctionLibrary::CreateVisualLogDrawer(Owner, TEXT("Nav"));
    EXPECT_EQ(Logged.LogOwner.Get(), Owner);
    EXPECT_EQ(Logged.Category, FName(TEXT("Nav")));
    // A log drawer carries no world, which is what keeps its shapes out of the world's subsystem
    // in the loop below.
    EXPECT_EQ(Logged.World.Get(), nullptr);

    // Only the world drawer puts shapes anywhere.
    for (const FRZ_DebugDrawer& Drawer : {FRZ_DebugDrawer(), Logged, InWorld}) URZ_DebugDrawFunctionLibrary::DrawLine(Drawer, FVector(0.0), FVector(1.0));
    // Three drawers each draw the same line, but one line is shown: the default drawer has no
    // target and Logged has only a log owner.
    EXPECT_EQ(Shapes->GetShownLines().Num(), 1);
}

// A thickness is a whole number of 0 to 255: values beyond are held there, not wrapped.
TEST_F(FDebugDrawLibrary, ThicknessIsTheWholePartHeldToAByte)
{
    // Pairs of the thickness given and the one stored. The fraction is cut, not rounded: 2.7 gives
    // 2 and 255.9 gives 255. Cast straight to a byte, 256 could wrap to 0, so it has to be held at
    // 255 first. NaN compares false with every bound, so a clamp needs care to turn it into 0.
    const std::pair<float, float> Cases[] = {
        {2.7f, 2.0f},     {0.0f, 0.0f},   {255.0f, 255.0f}, {255.9f, 255.0f},
        {256.0f, 255.0f}, {300.0f, 255.0f}, {-3.5f, 0.0f},  {-0.5f, 0.0f},
        {std::numeric_limits<float>::infinity(), 255.0f},   {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& [Given, Stored] : Cases)
    {
        FRZ_DebugDrawer Drawer;
        URZ_DebugDrawFunctionLibrary::SetThickness(Drawer, Given);
        // An exact comparison is right here, since whole numbers from 0 to 255 have exact float
        // values.
        EXPECT_EQ(Drawer.Thickness, Stored) << Given;
    }
}

// The setters shape what is drawn: colour, life, depth, segments, thickness and the rotation that
// turns deltas, boxes and round shapes.
TEST_F(FDebugDrawLibrary, TheDrawersSettingsReachTheShapes)
{
    FRZ_DebugDrawer Drawer = WorldDrawer();
    URZ_DebugDrawFunctionLibrary::SetColor(Drawer, FColor::Orange);
    URZ_DebugDrawFunctionLibrary::SetDuration(Drawer, 2.0f);
    URZ_DebugDrawFunctionLibrary::SetDepthPriority(Drawer, 1);
    // The line counts in the table below follow from these 8 segments; changing the number means
    // changing them and the index ranges after the loop.
    URZ_DebugDrawFunctionLibrary::SetSegmentCount(Drawer, 8);
    URZ_DebugDrawFunctionLibrary::SetThickness(Drawer, 3.0f);
    URZ_DebugDrawFunctionLibrary::SetRotationWithRotator(Drawer, FRotator(0.0, 90.0, 0.0));

    URZ_DebugDrawFunctionLibrary::DrawLineDelta(Drawer, FVector(10.0, 0.0, 0.0), FVector(100.0, 0.0, 0.0));
    // A copy of the list, not a view: shapes drawn later do not appear in it until it is fetched
    // again.
    TArray<FDebugDrawnLine> Lines = Shapes->GetShownLines();
    ASSERT_EQ(Lines.Num(), 1);
    // Turned a quarter left: the delta along X goes along Y.
    EXPECT_TRUE(Lines[0].End.Equals(FVector(10.0, 100.0, 0.0), 1e-6)) << *Lines[0].End.ToString();
    EXPECT_EQ(Lines[0].Color, FColor::Orange);
    EXPECT_EQ(Lines[0].LifeTime, 2.0f);
    EXPECT_EQ(Lines[0].DepthPriority, 1);
    EXPECT_EQ(Lines[0].Thickness, 3.0f);

    // One kind of shape: the name shown on failure, the call that draws it and the number of lines
    // it must add.
    struct FCase
    {
        const char* Name;
        std::function<void()> Draw;
        int32 Lines;
    };
    // The 8 segments are spread over whatever part of the circle is drawn, so a quarter has as
    // many lines as a full circle. A sphere takes 24, three times the segment count, and a box one
    // line for each of its 12 edges. The order of the rows matters, as the checks below find the
    // circle and the box by their index.
    const FCase Cases[] = {
        {"circle", [&] { URZ_DebugDrawFunctionLibrary::DrawCircle(Drawer, FVector(0.0), 50.0f); }, 8},
        {"half circle", [&] { URZ_DebugDrawFunctionLibrary::DrawHalfCircle(Drawer, FVector(0.0), 50.0f); }, 8},
        {"quarter", [&] { URZ_DebugDrawFunctionLibrary::DrawCirclePercentage(Drawer, FVector(0.0), 50.0f, 0.25f); }, 8},
        {"arc", [&] { URZ_DebugDrawFunctionLibrary::DrawArc(Drawer, FVector(0.0), 50.0f, 1.0f); }, 8},
        {"sphere", [&] { URZ_DebugDrawFunctionLibrary::DrawSphere(Drawer, FVector(0.0), 50.0f); }, 24},
        {"box", [&] { URZ_DebugDrawFunctionLibrary::DrawBox(Drawer, FVector(0.0), FVector(10.0, 20.0, 30.0)); }, 12},
        {"arrow", [&] { URZ_DebugDrawFunctionLibrary::DrawArrow(Drawer, FVector(0.0), FVector(0.0, 0.0, 100.0), 10.0f); }, 3},
        {"axes", [&] { URZ_DebugDrawFunctionLibrary::DrawCoordinateSystem(Drawer, FVector(0.0), 20.0f); }, 3},
    };
    for (const FCase& Case : Cases)
    {
        // Counting the difference works because the drawer's life is 2 seconds and the loop does
        // not tick here, so no earlier line runs out in between.
        const int32 Before = Shapes->GetShownLines().Num();
        Case.Draw();
        EXPECT_EQ(Shapes->GetShownLines().Num() - Before, Case.Lines) << Case.Name;
    }
    // The circle faces along the rotation's forward axis (now Y): its points keep Y at 0.
    Lines = Shapes->GetShownLines();
    // Index 0 is the line from DrawLineDelta, so the circle, the first row, holds 1 to 8.
    for (int32 Index = 1; Index <= 8; ++Index) EXPECT_NEAR(Lines[Index].End.Y, 0.0, 1e-6) << Index;
    // The turned box is 20 long along X (its Y extent) and 10 along Y.
    double MaxX = 0.0, MaxY = 0.0;
    // The box comes after the delta line (1), four round shapes of 8 lines and the sphere's 24: 1
    // + 32 + 24 = 57, so its lines are 57 to 68.
    for (int32 Index = 1 + 8 * 4 + 24; Index < 1 + 8 * 4 + 24 + 12; ++Index)
    {
        // The box is centred on the origin, so the largest absolute coordinate of its corners is
        // its half size along that axis.
        MaxX = FMath::Max(MaxX, FMath::Abs(Lines[Index].Start.X));
        MaxY = FMath::Max(MaxY, FMath::Abs(Lines[Index].Start.Y));
    }
    EXPECT_NEAR(MaxX, 20.0, 1e-6);
    EXPECT_NEAR(MaxY, 10.0, 1e-6);

    // Facing a direction turns the forward axis along it; a zero direction leaves the rotation.
    URZ_DebugDrawFunctionLibrary::SetFacingRotation(Drawer, FVector(0.0, 0.0, 5.0));
    // The direction given is 5 long while the forward vector has length 1: only the direction
    // counts.
    EXPECT_TRUE(Drawer.Rotation.GetForwardVector().Equals(FVector(0.0, 0.0, 1.0), 1e-6));
    const FQuat Kept = Drawer.Rotation;
    URZ_DebugDrawFunctionLibrary::SetFacingRotation(Drawer, FVector::ZeroVector);
    EXPECT_TRUE(Drawer.Rotation.Equals(Kept));
    FTransform Transform;
    Transform.SetRotation(FRotator(45.0, 0.0, 0.0).Quaternion());
    URZ_DebugDrawFunctionLibrary::SetRotationWithTransform(Drawer, Transform);
    EXPECT_TRUE(Drawer.Rotation.Equals(Transform.GetRotation()));
}

namespace
{
// Each row gives the type of Self and the statements to compile with it. Together they call the
// two factories, the setters and the draw functions; a function added to the library for scripts
// needs a row here to be covered. Scripts name the class without its leading U.
const FScriptReachEntry DebugDrawReach[] = {
    {"FRZ_DebugDrawer", "Self = RZ_DebugDrawFunctionLibrary::CreateVisualLogDrawer(null, FName(\"Nav\"));"},
    {"FRZ_DebugDrawer", "Self = RZ_DebugDrawFunctionLibrary::CreateWorldDrawer(null);"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::SetColor(Self, FColor()); RZ_DebugDrawFunctionLibrary::SetDuration(Self, 1.0f);"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::SetDepthPriority(Self, 1); RZ_DebugDrawFunctionLibrary::SetSegmentCount(Self, 8);"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::SetThickness(Self, 2.0f); RZ_DebugDrawFunctionLibrary::SetRotation(Self, FQuat());"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::SetRotationWithRotator(Self, FRotator());"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::SetRotationWithTransform(Self, FTransform()); RZ_DebugDrawFunctionLibrary::SetFacingRotation(Self, FVector());"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::DrawLine(Self, FVector(), FVector()); RZ_DebugDrawFunctionLibrary::DrawLineDelta(Self, FVector(), FVector());"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::DrawArrow(Self, FVector(), FVector(), 2.0f); RZ_DebugDrawFunctionLibrary::DrawArrowDelta(Self, FVector(), FVector(), 2.0f);"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::DrawBox(Self, FVector(), FVector()); RZ_DebugDrawFunctionLibrary::DrawSphere(Self, FVector(), 1.0f);"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::DrawCapsule(Self, FVector(), 2.0f, 1.0f); RZ_DebugDrawFunctionLibrary::DrawCircle(Self, FVector(), 1.0f);"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::DrawHalfCircle(Self, FVector(), 1.0f); RZ_DebugDrawFunctionLibrary::DrawCirclePercentage(Self, FVector(), 1.0f, 0.5f);"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::DrawArc(Self, FVector(), 1.0f, 1.0f); RZ_DebugDrawFunctionLibrary::DrawCoordinateSystem(Self, FVector(), 1.0f);"},
    {"FRZ_DebugDrawer", "RZ_DebugDrawFunctionLibrary::DrawCoordinateSystemWithRotation(Self, FVector(), FRotator(), 1.0f); RZ_DebugDrawFunctionLibrary::DrawCoordinateSystemTransform(Self, FTransform(), 1.0f);"},
};
}

// Uses a script host of its own and no engine loop, so it does not depend on the fixture above.
TEST(DebugDrawScripts, EveryNameTheDebugDrawLibraryGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("DebugDrawReach"), DebugDrawReach));
}
