// The stateless libraries scripts call: their answers, and their neutral answers for missing input.

#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "FunctionLibraries/FO_OverlapResultFunctionLibrary.h"
#include "FunctionLibraries/RZ_InteractionFunctionLibrary.h"
#include "FunctionLibraries/RZ_MathFunctionLibrary.h"
#include "FunctionLibraries/RZ_PhysTraceFunctionLibrary.h"
#include "FunctionLibraries/RZ_VoxelFunctionLibrary.h"
#include "FunctionLibraries/RZ_VoxelQueryFunctionLibrary.h"
#include "FunctionLibraries/TarnwickActorFunctionLibrary.h"
#include "FunctionLibraries/TarnwickPawnFunctionLibrary.h"
#include "FunctionLibraries/TarnwickPlayerFunctionLibrary.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "Player/TarnwickPlayerController.h"
#include "RZ_VoxelWorldSettings.h"
#include "RZ_WorldSeedSubsystemActor.h"
#include "ScriptMixins/RZ_ActorComponentScriptMixinLibrary.h"
#include "ScriptMixins/RZ_ActorScriptMixinLibrary.h"
#include "ScriptHost.h"
#include "ScriptLibraryTestTypes.h"
#include "ScriptMixins/RZ_PawnScriptMixinLibrary.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "VoxelAssets.h"
#include "PCGVolume.h"
#include "VoxelStamp.h"
#include "VoxelStampComponent.h"
#include "VoxelTerrain.h"
#include "World/RZ_WorldFunctionLibrary.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

IMPLEMENT_CLASS(USLibTestMesh);

// A blocking box of half size 50 at its actor's location.
class ASLibTestCrate : public AActor
{
    DECLARE_CLASS(ASLibTestCrate, AActor)

public:
    ASLibTestCrate()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        // Extents are half sizes, so at the origin the faces lie at -50 and 50 on each axis. The
        // trace tests count on these numbers.
        Box->SetBoxExtent(FVector(50.0));
        // As the root, the box takes the spawn transform, which puts the blocking shape where the
        // actor was spawned.
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ASLibTestCrate)
    .Property("Box", &ThisClass::Box, CPF_None);

// Where the scaled-axis script puts its answers.
class UScaledAxisTestSink : public UObject
{
    DECLARE_CLASS(UScaledAxisTestSink, UObject)

public:
    static void Take(const FVector& Value) { Taken.Add(Value); }
    // Static, so the answers can be read after the script host is gone. The list also outlives the
    // test, which therefore empties it before and after use.
    static inline TArray<FVector> Taken;
};
IMPLEMENT_CLASS(UScaledAxisTestSink).Function("Take", &UScaledAxisTestSink::Take, FUNC_BlueprintCallable, {"Value"});

namespace
{
bool SLibNear(const FVector& A, const FVector& B)
{
    // An absolute tolerance on the distance between the two points, wide enough for rounding in
    // sines and square roots. It suits values of ordinary size like the ones used here.
    return (A - B).Size() < 1e-6;
}

// ---------------------------------------------------------------------------------------------
// Math

TEST(MathFunctionLibrary, RoundsUpToPowersOfTwoAndRefusesWhatDoesNotFit)
{
    // Exact powers stay as they are and others go up: 1024 stays, 1025 becomes 2048. Argument 0
    // gives 1, so in these rows a result of 0 stands for refusal alone. The largest int32 power is
    // 2^30; the next, 2^31, is one more than int32 can hold.
    const struct
    {
        uint32 Arg;
        int32 Expected;
    } Rows[] = {
        {0, 1},           {1, 1},       {2, 2}, {3, 4}, {1024, 1024}, {1025, 2048}, {(1u << 30) - 1, 1 << 30}, {1u << 30, 1 << 30},
        // Above 2^30 the power does not fit the result.
        {(1u << 30) + 1, 0}, {0xFFFFFFFFu, 0},
    };
    for (const auto& Row : Rows)
    {
        EXPECT_EQ(URZ_MathFunctionLibrary::RoundUpToPowerOfTwo(Row.Arg), Row.Expected) << Row.Arg;
    }
}

TEST(MathFunctionLibrary, LimitsAndTheSmallestOfThree)
{
    // One above the lowest int32, which is -2147483648. The value used here can be negated without
    // overflow.
    EXPECT_EQ(URZ_MathFunctionLibrary::MinInt(), -2147483647);
    EXPECT_EQ(URZ_MathFunctionLibrary::MaxInt(), 2147483647);
    // The most negative finite float, not the smallest positive one that FLT_MIN denotes in C++.
    EXPECT_EQ(URZ_MathFunctionLibrary::MinFloat(), -3.4028235e38f);
    EXPECT_EQ(URZ_MathFunctionLibrary::MaxFloat(), 3.4028235e38f);
    // The smallest value stands in each of the three places in turn, then comes a tie, then a
    // negative fraction that would be lost if the values passed through integers.
    const struct
    {
        float A, B, C, Expected;
    } Rows[] = {{1, 2, 3, 1}, {3, 1, 2, 1}, {2, 3, 1, 1}, {-1, -1, 5, -1}, {0, -0.5f, 0.5f, -0.5f}};
    for (const auto& Row : Rows)
    {
        EXPECT_EQ(URZ_MathFunctionLibrary::Min3(Row.A, Row.B, Row.C), Row.Expected) << Row.A << " " << Row.B << " " << Row.C;
    }
}

TEST(MathFunctionLibrary, SafeUnitKeepsUnitsScalesOthersAndZeroesTinyVectors)
{
    // (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). The limit is tested from both sides: 1e-4
    // squared is 1e-8 and is still scaled up to a unit, 9e-5 squared is 8.1e-9 and gives zero.
    // Callers must therefore expect a zero vector, not assume length 1.
    const struct
    {
        FVector In, Expected;
    } Rows[] = {
        {FVector(0.0, 0.0, 1.0), FVector(0.0, 0.0, 1.0)},
        {FVector(3.0, 4.0, 0.0), FVector(0.6, 0.8, 0.0)},
        {FVector(0.0, 0.0, 1e-4), FVector(0.0, 0.0, 1.0)},
        // Squared length below 1e-8.
        {FVector(0.0, 0.0, 9e-5), FVector(0.0, 0.0, 0.0)},
        {FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 0.0)},
    };
    for (const auto& Row : Rows)
    {
        EXPECT_TRUE(SLibNear(URZ_MathFunctionLibrary::SafeUnit(Row.In), Row.Expected)) << *Row.In.ToString();
    }
}

TEST(MathFunctionLibrary, CameraBasisIsTheRotationsAxes)
{
    // FRotator takes pitch, yaw, roll in that order. Yaw 90 turns forward to +Y and right to -X;
    // pitch 90 turns forward straight up and up to -X. Between them the rows catch swapped angles,
    // swapped outputs and a wrong sign.
    const struct
    {
        FRotator Rotation;
        FVector Forward, Right, Up;
    } Rows[] = {
        {FRotator(0.0, 0.0, 0.0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)},
        {FRotator(0.0, 90.0, 0.0), FVector(0, 1, 0), FVector(-1, 0, 0), FVector(0, 0, 1)},
        {FRotator(90.0, 0.0, 0.0), FVector(0, 0, 1), FVector(0, 1, 0), FVector(-1, 0, 0)},
    };
    for (const auto& Row : Rows)
    {
        FVector Forward, Right, Up;
        // The three axes come back through the reference arguments, in the order forward, right,
        // up.
        URZ_MathFunctionLibrary::BuildCameraBasis(Row.Rotation, Forward, Right, Up);
        EXPECT_TRUE(SLibNear(Forward, Row.Forward)) << *Row.Rotation.ToString() << " " << *Forward.ToString();
        EXPECT_TRUE(SLibNear(Right, Row.Right)) << *Row.Rotation.ToString() << " " << *Right.ToString();
        EXPECT_TRUE(SLibNear(Up, Row.Up)) << *Row.Rotation.ToString() << " " << *Up.ToString();
    }
}

TEST(MathFunctionLibrary, TheScaledAxisIsTheChosenAxisWithoutItsSigns)
{
    // The result is the absolute value of each component of the turned axis. For yaw -135 the X
    // axis is (-0.707, -0.707, 0), which becomes (0.707, 0.707, 0). The last row casts 7, which is
    // no axis, and expects the same zero vector as None.
    const struct
    {
        FRotator Rotation;
        EAxis::Type Axis;
        FVector Expected;
    } Rows[] = {
        {FRotator(0.0, 90.0, 0.0), EAxis::X, FVector(0.0, 1.0, 0.0)},
        // The Y axis turns to -X: its sign goes.
        {FRotator(0.0, 90.0, 0.0), EAxis::Y, FVector(1.0, 0.0, 0.0)},
        {FRotator(0.0, 90.0, 0.0), EAxis::Z, FVector(0.0, 0.0, 1.0)},
        {FRotator(0.0, 90.0, 0.0), EAxis::None, FVector(0.0, 0.0, 0.0)},
        {FRotator(0.0, 180.0, 0.0), EAxis::X, FVector(1.0, 0.0, 0.0)},
        {FRotator(0.0, -135.0, 0.0), EAxis::X, FVector(std::sqrt(0.5), std::sqrt(0.5), 0.0)},
        {FRotator::ZeroRotator, static_cast<EAxis::Type>(7), FVector(0.0, 0.0, 0.0)},
    };
    for (const auto& Row : Rows)
    {
        const FVector Got = URZ_MathFunctionLibrary::GetScaledAxis(Row.Rotation, Row.Axis);
        EXPECT_TRUE(SLibNear(Got, Row.Expected)) << *Row.Rotation.ToString() << " axis " << int(Row.Axis) << ": " << *Got.ToString();
    }
}

TEST(MathFunctionLibrary, AScriptAsksForAScaledAxis)
{
    UScaledAxisTestSink::Taken.Reset();
    {
        // The inner block ends the host's life before the answers are read, so what is checked
        // below does not depend on the script still being loaded.
        FScriptHost Host;
        // The first call repeats the sign case from the table above, yaw 90 on Y, and the second
        // the None case. The sink records them in call order, which the indices below rely on.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Axis"), TEXT("Axis.as"), R"(
            void main()
            {
                FRotator Turned;
                Turned.Yaw = 90.0;
                ScaledAxisTestSink::Take(RZ_MathFunctionLibrary::GetScaledAxis(Turned, EAxis::Y));
                ScaledAxisTestSink::Take(RZ_MathFunctionLibrary::GetScaledAxis(Turned, EAxis::None));
            }
        )"));
        EXPECT_TRUE(Host.CallFunction(TEXT("Axis"), TEXT("void main()")));
    }
    // An assert, because the next two lines index the list.
    ASSERT_EQ(UScaledAxisTestSink::Taken.Num(), 2);
    EXPECT_TRUE(SLibNear(UScaledAxisTestSink::Taken[0], FVector(1.0, 0.0, 0.0)));
    EXPECT_TRUE(SLibNear(UScaledAxisTestSink::Taken[1], FVector(0.0, 0.0, 0.0)));
    UScaledAxisTestSink::Taken.Reset();
}

// ---------------------------------------------------------------------------------------------
// Voxel graph values

TEST(VoxelFunctionLibrary, GraphsReadTheCurrentSeedAndTheSettingsWaterLevel)
{
    // The seed is a static member and the settings are the class default object, so both are
    // shared with other code in the process. They are saved here and put back at the end; the
    // checks in between use EXPECT, which does not leave the function early and skip the
    // restoring.
    const int32 SavedSeed = ARZ_WorldSeedSubsystemActor::CurrentWorldSeed;
    URZ_VoxelWorldSettings* Settings = GetMutableDefault<URZ_VoxelWorldSettings>();
    const float SavedLevel = Settings->WaterLevel;
    // Read once before anything is changed: the library has to agree with the setting as it
    // stands.
    EXPECT_EQ(URZ_VoxelFunctionLibrary::GetWaterLevel(), SavedLevel);
    for (const auto& [Seed, Level] : {std::pair{17, -150.0f}, {32767, 0.0f}, {1, 2500.5f}})
    {
        ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = Seed;
        Settings->WaterLevel = Level;
        // Read straight after the change, so a library that kept the first value it saw would fail
        // on the second pair.
        EXPECT_EQ(URZ_VoxelFunctionLibrary::GetSeed(), Seed);
        EXPECT_EQ(URZ_VoxelFunctionLibrary::GetWaterLevel(), Level);
    }
    ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = SavedSeed;
    Settings->WaterLevel = SavedLevel;
}

TEST(VoxelQueryFunctionLibrary, TheLargestPositiveMetadataWinsAndMissingValuesReadAsZero)
{
    UVoxelMetadata* Forest = NewObject<UVoxelMetadata>(GetTransientPackage(), FName(TEXT("SLibForest")));
    UVoxelMetadata* Desert = NewObject<UVoxelMetadata>(GetTransientPackage(), FName(TEXT("SLibDesert")));
    // Left out of the query below, so no point has a slot for it, which is a different case from a
    // slot without a value.
    UVoxelMetadata* Unqueried = NewObject<UVoxelMetadata>(GetTransientPackage(), FName(TEXT("SLibSwamp")));
    // A marker inside the table, turned into a null value pointer when the results are filled. It
    // must differ from each real value in the rows.
    const float Unset = -99.0f;
    // Per point: the forest and desert values (Unset leaves the value out) and the expected winner.
    const struct
    {
        float ForestValue, DesertValue;
        const UVoxelMetadata* Winner;
    } Rows[] = {
        {0.2f, 0.7f, Desert}, {0.7f, 0.2f, Forest}, {0.5f, 0.5f, Forest}, {0.0f, 0.0f, nullptr},
        {-1.0f, -0.5f, nullptr}, {Unset, 0.3f, Desert}, {Unset, Unset, nullptr},
    };
    // One point per row and two slots, Forest in slot 0 and Desert in slot 1. The order matters
    // twice: the fill loop pairs values with slots by it, and the tie goes to the first.
    FVoxelQueryResults Results(UE_ARRAY_COUNT(Rows), {Forest, Desert});
    for (int32 Index = 0; Index < Results.Num(); ++Index)
    {
        const float Values[2] = {Rows[Index].ForestValue, Rows[Index].DesertValue};
        for (int32 Slot = 0; Slot < 2; ++Slot)
        {
            FVoxelMetadataValue Value;
            Value.Float = Values[Slot];
            Results.SetMetadataValue(Index, Slot, Values[Slot] == Unset ? nullptr : &Value);
        }
    }
    for (int32 Index = 0; Index < Results.Num(); ++Index)
    {
        EXPECT_EQ(URZ_VoxelQueryFunctionLibrary::GetMetadataFromQueryResult(Results, Index), Rows[Index].Winner) << Index;
        // A value left out reads as 0, so from the float alone a caller cannot tell it from a
        // stored 0.
        const float ExpectedForest = Rows[Index].ForestValue == Unset ? 0.0f : Rows[Index].ForestValue;
        EXPECT_EQ(URZ_VoxelQueryFunctionLibrary::GetFloatFromQueryResult(Results, Index, Forest), ExpectedForest) << Index;
        EXPECT_EQ(URZ_VoxelQueryFunctionLibrary::GetFloatFromQueryResult(Results, Index, Unqueried), 0.0f) << Index;
    }
    // Outside the results and without metadata.
    for (const int32 Index : {-1, Results.Num()})
    {
        // One step before the first point and one past the last are answered like a point without
        // values, instead of reading outside the results.
        EXPECT_EQ(URZ_VoxelQueryFunctionLibrary::GetMetadataFromQueryResult(Results, Index), nullptr) << Index;
        EXPECT_EQ(URZ_VoxelQueryFunctionLibrary::GetFloatFromQueryResult(Results, Index, Forest), 0.0f) << Index;
    }
    EXPECT_EQ(URZ_VoxelQueryFunctionLibrary::GetFloatFromQueryResult(Results, 0, nullptr), 0.0f);
    // In empty results even index 0 is out of range.
    EXPECT_EQ(URZ_VoxelQueryFunctionLibrary::GetMetadataFromQueryResult(FVoxelQueryResults(), 0), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Interaction and overlaps

TEST(InteractionFunctionLibrary, NormalizeLeavesTheDistinctNonNegativeValuesAscending)
{
    // Negatives are dropped, duplicates merged and the rest sorted, while 0 is kept. From {5, 4,
    // -1, 4, 5, 1, -7, 0} remain 5, 4, 4, 5, 1, 0, and finally {0, 1, 4, 5}. An array of negatives
    // ends up empty.
    const struct
    {
        TArray<int32> In, Expected;
    } Rows[] = {
        {{3, -1, 3, 0}, {0, 3}}, {{-5}, {}}, {{7}, {7}}, {{}, {}}, {{-1, -2, -3}, {}},
        {{5, 4, -1, 4, 5, 1, -7, 0}, {0, 1, 4, 5}}, {{-1, 9}, {9}}, {{2, 2, 2}, {2}},
    };
    for (const auto& Row : Rows)
    {
        // The call works in place, so it gets a copy and the row keeps its input.
        TArray<int32> Values = Row.In;
        URZ_InteractionFunctionLibrary::NormalizeArray(Values);
        EXPECT_EQ(Values, Row.Expected) << "of " << Row.In.Num() << " entries";
    }
}

TEST(OverlapResultFunctionLibrary, AnyBlockingOverlapCounts)
{
    FOverlapResult Touch;
    FOverlapResult Block;
    Block.bBlockingHit = true;
    // One blocking entry is enough wherever it stands, here behind a mere touch; touches alone and
    // an empty list count as no block.
    const struct
    {
        TArray<FOverlapResult> Overlaps;
        bool bExpected;
    } Rows[] = {{{}, false}, {{Touch}, false}, {{Touch, Touch}, false}, {{Block}, true}, {{Touch, Block}, true}};
    for (const auto& Row : Rows)
    {
        EXPECT_EQ(UFO_OverlapResultFunctionLibrary::HasBlocks(Row.Overlaps), Row.bExpected) << Row.Overlaps.Num();
    }
}

// ---------------------------------------------------------------------------------------------
// Worlds: traces, world queries, actors

class ScriptLibraryWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("SLibMap")));
        World->InitWorld();
        // The crate has two jobs: it is the target at the origin for the traces, and the object
        // from which the library calls find their world.
        Crate = World->SpawnActor<ASLibTestCrate>(ASLibTestCrate::StaticClass(), FTransform(FVector(0, 0, 0)));
        ASSERT_NE(Crate, nullptr);
    }
    void TearDown() override
    {
        // World is null when a test has already destroyed it itself and cleared the pointer.
        if (World) World->DestroyWorld(false);
        CollectGarbage();
    }

    UWorld* World = nullptr;
    ASLibTestCrate* Crate = nullptr;
};

TEST_F(ScriptLibraryWorld, TracersWithoutAWorldAreTheDefaultAndTraceNothing)
{
    // Null context in each way of making a tracer. The channel and profile asked for are dropped
    // as well: the first row asks for ECC_Pawn, yet the loop expects the default ECC_WorldStatic.
    const FRZ_PhysTracer Tracers[] = {
        URZ_PhysTraceFunctionLibrary::CreateTracerForCollisionChannel(nullptr, ECC_Pawn),
        URZ_PhysTraceFunctionLibrary::CreateTraceForCollisionProfile(nullptr, FName(TEXT("BlockAll"))),
        URZ_PhysTraceFunctionLibrary::CreateTracerForPrimitive(nullptr),
    };
    for (const FRZ_PhysTracer& Tracer : Tracers)
    {
        EXPECT_EQ(Tracer.World.Get(), nullptr);
        EXPECT_TRUE(Tracer.Shape.IsLine());
        EXPECT_EQ(Tracer.Channel, ECC_WorldStatic);
        EXPECT_TRUE(Tracer.Rotation.Equals(FQuat::Identity));
        // The same segment hits the crate in the next test, so the miss here comes from the tracer
        // having no world, not from an empty path.
        EXPECT_FALSE(URZ_PhysTraceFunctionLibrary::Trace(Tracer, FVector(-200, 0, 0), FVector(200, 0, 0)).bBlockingHit);
    }
}

TEST_F(ScriptLibraryWorld, LinesAndSweepsHitWhatIsInTheWayButNotTheTracersOwnPrimitive)
{
    // The crate only lends its world here. It is not ignored by this tracer, as the hit on it
    // below shows.
    const FRZ_PhysTracer Line = URZ_PhysTraceFunctionLibrary::CreateTracerForCollisionChannel(Crate, ECC_Visibility);
    ASSERT_EQ(Line.World.Get(), World);
    const FHitResult Hit = URZ_PhysTraceFunctionLibrary::Trace(Line, FVector(-200, 0, 0), FVector(200, 0, 0));
    EXPECT_TRUE(Hit.bBlockingHit);
    // Coming from X = -200 the line meets the crate's near face at -50.
    EXPECT_NEAR(Hit.ImpactPoint.X, -50.0, 1e-3);
    // At Z = 200 the line passes 150 above the top face.
    EXPECT_FALSE(URZ_PhysTraceFunctionLibrary::Trace(Line, FVector(-200, 0, 200), FVector(200, 0, 200)).bBlockingHit);

    // A sphere of radius 60 passing 100 above the crate's centre touches its top.
    FRZ_PhysTracer Sphere = Line;
    // The crate's top is at 50. At height 100 a radius of 60 reaches down to 40 and hits, while
    // the 40 used next reaches down to 60 and passes 10 above. A plain line would miss in both
    // cases, so the hit shows that the shape is really swept.
    Sphere.Shape = FCollisionShape::MakeSphere(60.0f);
    // TraceDelta takes a start and an offset, not an end point: from X = -200, an offset of 400
    // ends at 200.
    EXPECT_TRUE(URZ_PhysTraceFunctionLibrary::TraceDelta(Sphere, FVector(-200, 0, 100), FVector(400, 0, 0)).bBlockingHit);
    Sphere.Shape = FCollisionShape::MakeSphere(40.0f);
    EXPECT_FALSE(URZ_PhysTraceFunctionLibrary::TraceDelta(Sphere, FVector(-200, 0, 100), FVector(400, 0, 0)).bBlockingHit);

    // The crate's own tracer sweeps its box and ignores the crate; another crate is still hit.
    const FRZ_PhysTracer Own = URZ_PhysTraceFunctionLibrary::CreateTracerForPrimitive(Crate->Box);
    EXPECT_EQ(Own.World.Get(), World);
    EXPECT_TRUE(Own.Shape.IsBox());
    EXPECT_FALSE(Own.QueryParams.bTraceComplex);
    // The sweep starts inside the crate itself, so it would hit at once if the tracer did not
    // ignore its own primitive.
    EXPECT_FALSE(URZ_PhysTraceFunctionLibrary::Trace(Own, FVector(0, 0, 0), FVector(0, 0, 10)).bBlockingHit);
    World->SpawnActor<ASLibTestCrate>(ASLibTestCrate::StaticClass(), FTransform(FVector(0, 300, 0)));
    // The second crate spans Y 250 to 350. The swept box reaches 50 ahead of its centre and so
    // touches it at about Y = 200, before the end of the path. This shows that the one primitive
    // is ignored, not its whole class.
    EXPECT_TRUE(URZ_PhysTraceFunctionLibrary::Trace(Own, FVector(0, 0, 0), FVector(0, 300, 0)).bBlockingHit);
}

TEST_F(ScriptLibraryWorld, ATracerWhoseWorldIsGoneTracesNothing)
{
    const FRZ_PhysTracer Line = URZ_PhysTraceFunctionLibrary::CreateTracerForCollisionChannel(Crate, ECC_Visibility);
    // The hit while the world lives is the control for the miss at the end; without it a badly set
    // up trace would pass too.
    ASSERT_TRUE(URZ_PhysTraceFunctionLibrary::Trace(Line, FVector(-200, 0, 0), FVector(200, 0, 0)).bBlockingHit);
    World->DestroyWorld(false);
    // Cleared so that TearDown does not destroy the world a second time. Crate belonged to that
    // world and must not be used after this point either.
    World = nullptr;
    CollectGarbage();
    const FHitResult Hit = URZ_PhysTraceFunctionLibrary::Trace(Line, FVector(-200, 0, 0), FVector(200, 0, 0));
    EXPECT_FALSE(Hit.bBlockingHit);
    EXPECT_EQ(Hit.GetActor(), nullptr);
}

TEST(PhysTraceFunctionLibrary, TheRotationFacesTheDirectionWithUpAsCloseAsItGoes)
{
    // The second row faces (0, 0, -2) to show that the length of the direction does not matter. In
    // the last row the up vector (1, 0, 1) loses its part along the facing direction (1, 0, 0),
    // which leaves (0, 0, 1).
    const struct
    {
        FVector Facing, Up, ExpectedX, ExpectedZ;
    } Rows[] = {
        {FVector(0, 1, 0), FVector(0, 0, 1), FVector(0, 1, 0), FVector(0, 0, 1)},
        {FVector(0, 0, -2), FVector(1, 0, 0), FVector(0, 0, -1), FVector(1, 0, 0)},
        {FVector(-1, 0, 0), FVector(0, 0, 1), FVector(-1, 0, 0), FVector(0, 0, 1)},
        // An up that leans towards the facing direction is straightened.
        {FVector(1, 0, 0), FVector(1, 0, 1), FVector(1, 0, 0), FVector(0, 0, 1)},
    };
    for (const auto& Row : Rows)
    {
        FRZ_PhysTracer Tracer;
        URZ_PhysTraceFunctionLibrary::SetRotationFromFacingDirection(Tracer, Row.Facing, Row.Up);
        EXPECT_TRUE(SLibNear(Tracer.Rotation.GetAxisX(), Row.ExpectedX)) << *Row.Facing.ToString() << " " << *Tracer.Rotation.GetAxisX().ToString();
        EXPECT_TRUE(SLibNear(Tracer.Rotation.GetAxisZ(), Row.ExpectedZ)) << *Row.Facing.ToString() << " " << *Tracer.Rotation.GetAxisZ().ToString();
    }
    // Directions that give no frame keep the rotation.
    for (const auto& [Facing, Up] : {std::pair{FVector(0, 0, 0), FVector(0, 0, 1)}, {FVector(0, 0, 1), FVector(0, 0, 3)}, {FVector(1, 0, 0), FVector(0, 0, 0)}})
    {
        FRZ_PhysTracer Tracer;
        // Half a radian about Z, not the identity, so that a rotation left alone can be told from
        // one reset to the default.
        Tracer.Rotation = FQuat(FVector(0, 0, 1), 0.5);
        URZ_PhysTraceFunctionLibrary::SetRotationFromFacingDirection(Tracer, Facing, Up);
        EXPECT_TRUE(Tracer.Rotation.Equals(FQuat(FVector(0, 0, 1), 0.5))) << *Facing.ToString();
    }
}

TEST_F(ScriptLibraryWorld, BiomeLocationsComeFromTheSteppingVolumesStamps)
{
    // No volume exists yet, which has to give an empty list.
    EXPECT_TRUE(URZ_VoxelQueryFunctionLibrary::GetBiomeLocations(Crate, TEXT("Forest")).IsEmpty());
    // An untagged volume comes first and is passed over.
    APCGVolume* Untagged = World->SpawnActor<APCGVolume>();
    APCGVolume* Stepping = World->SpawnActor<APCGVolume>();
    ASSERT_TRUE(Untagged && Stepping);
    // The tag is what selects the volume. It sits on the second one spawned, so taking simply the
    // first volume in the world would give the wrong stamps.
    Stepping->Tags.Add(FName(TEXT("StepTerrain")));
    // Both volumes get the same four stamps, but those of the untagged one are moved by 1000 in X.
    // A location above 1000 in the result would show at once that the wrong volume was read.
    const auto AddStamps = [&](APCGVolume* Volume, double Offset) {
        UVoxelInstancedStampComponent* Stamps = NewObject<UVoxelInstancedStampComponent>(Volume);
        Stamps->RegisterComponent();
        const auto Stamp = [&](double X, std::initializer_list<const TCHAR*> Biomes) {
            TSharedPtr<FVoxelHeightGraphStamp> Made = MakeShared<FVoxelHeightGraphStamp>();
            Made->Transform = FTransform(FVector(X + Offset, 0, 0));
            int32 Parameter = 0;
            for (const TCHAR* Biome : Biomes)
            {
                // The biome is recognised by the name of the object in the override. Both volumes'
                // objects share the transient package, so the offset goes into the name; equal
                // names there would make the second NewObject take over the first object.
                UObject* Value = NewObject<UVoxelMetadata>(GetTransientPackage(), FName(*FString::Printf(TEXT("%s_%d"), Biome, static_cast<int32>(Offset))));
                // Keys P0, P1 and so on keep several biomes of one stamp apart; under one key the
                // second would replace the first.
                Made->ParameterOverrides.Add(FName(*FString::Printf(TEXT("P%d"), Parameter++)), FVoxelPinValue::MakeObject(Value));
            }
            // Each stamp also has an override that is a number and no object, which the search has
            // to step over.
            Made->ParameterOverrides.Add(FName(TEXT("Strength")), FVoxelPinValue::MakeFloat(2.0f));
            Stamps->AddStamp(Made);
        };
        Stamp(1, {TEXT("SLibBiome_Forest_A")});
        Stamp(2, {TEXT("SLibBiome_Desert")});
        // Two overrides name the biome: the stamp is listed twice.
        Stamp(3, {TEXT("SLibBiome_FOREST_B"), TEXT("SLibBiome_forest_C")});
        Stamp(4, {});
    };
    AddStamps(Untagged, 1000.0);
    AddStamps(Stepping, 0.0);
    ASSERT_NE(Stepping->FindComponentByClass<UVoxelInstancedStampComponent>(), nullptr);
    // Confirms that all four stamps, including the one without a biome, are on the volume before
    // the results are counted.
    ASSERT_EQ(Stepping->FindComponentByClass<UVoxelInstancedStampComponent>()->GetNumStamps(), 4);

    // The search text is a part of the name and its case does not matter. It matches
    // SLibBiome_Forest_A at X = 1, and both FOREST_B and forest_C at X = 3, which gives 1, 3, 3 in
    // stamp order.
    const TArray<FVector> Forest = URZ_VoxelQueryFunctionLibrary::GetBiomeLocations(Crate, TEXT("forest"));
    ASSERT_EQ(Forest.Num(), 3);
    EXPECT_EQ(Forest[0], FVector(1, 0, 0));
    EXPECT_EQ(Forest[1], FVector(3, 0, 0));
    EXPECT_EQ(Forest[2], FVector(3, 0, 0));
    EXPECT_EQ(URZ_VoxelQueryFunctionLibrary::GetBiomeLocations(Crate, TEXT("Desert")).Num(), 1);
    EXPECT_TRUE(URZ_VoxelQueryFunctionLibrary::GetBiomeLocations(Crate, TEXT("")).IsEmpty());
    EXPECT_TRUE(URZ_VoxelQueryFunctionLibrary::GetBiomeLocations(Crate, TEXT("Tundra")).IsEmpty());
    EXPECT_TRUE(URZ_VoxelQueryFunctionLibrary::GetBiomeLocations(nullptr, TEXT("Forest")).IsEmpty());
}

TEST_F(ScriptLibraryWorld, TeleportSpotsAndGravityNeedAWorld)
{
    EXPECT_EQ(URZ_WorldFunctionLibrary::GetGravityZ(Crate), -980.0f);
    EXPECT_EQ(URZ_WorldFunctionLibrary::GetGravityZ(nullptr), 0.0f);
    FVector Spot(0, 0, 500);
    // The spot goes in by reference, so a failed search must leave it as it was. The world is an
    // argument of its own: the crate has one, yet without the last argument there is no answer.
    EXPECT_FALSE(URZ_WorldFunctionLibrary::FindTeleportSpot(Crate, Spot, FRotator(0, 0, 0), nullptr));
    EXPECT_EQ(Spot, FVector(0, 0, 500));
    // Free space high above the crate is a spot as it stands.
    EXPECT_TRUE(URZ_WorldFunctionLibrary::FindTeleportSpot(Crate, Spot, FRotator(0, 0, 0), World));
    EXPECT_EQ(Spot, FVector(0, 0, 500));
}

TEST_F(ScriptLibraryWorld, DelayedDestroyHidesStopsCollisionAndDestroysWhenTheSpanEnds)
{
    // Set 500 aside in Y so that it stays out of the line traced through the origin further down.
    ASLibTestCrate* Kept = World->SpawnActor<ASLibTestCrate>(ASLibTestCrate::StaticClass(), FTransform(FVector(0, 500, 0)));
    ASSERT_NE(Kept, nullptr);
    // A span of 0 hides the actor and stops its collision but sets no destruction: it does not
    // count as being destroyed, and it is still valid after all the ticks below. Zero therefore
    // does not mean "at once".
    UTarnwickActorFunctionLibrary::DelayedDestroyActor(Kept, 0.0f);
    EXPECT_FALSE(UTarnwickActorFunctionLibrary::IsBeingDelayedDestroyed(Kept));
    EXPECT_TRUE(Kept->IsHidden());
    EXPECT_FALSE(Kept->Box->IsCollisionEnabled());

    UTarnwickActorFunctionLibrary::DelayedDestroyActor(Crate, 5.0f);
    EXPECT_TRUE(UTarnwickActorFunctionLibrary::IsBeingDelayedDestroyed(Crate));
    EXPECT_TRUE(Crate->IsHidden());
    // The tracer takes its world from Kept, the actor that outlasts the span. The line is the one
    // that hits the crate in the trace test, so the miss shows that collision ended at the start
    // of the span, not with the destruction.
    const FRZ_PhysTracer Line = URZ_PhysTraceFunctionLibrary::CreateTracerForCollisionChannel(Kept, ECC_Visibility);
    EXPECT_FALSE(URZ_PhysTraceFunctionLibrary::Trace(Line, FVector(-200, 0, 0), FVector(200, 0, 0)).bBlockingHit);

    // The raw pointer would dangle once the actor is collected; the weak one can still be asked.
    const TWeakObjectPtr<ASLibTestCrate> Watched(Crate);
    // 60 frames of 0.1 s make 6 s, past the span of 5 s with room for rounding in the summed frame
    // times.
    for (int32 Frame = 0; Frame < 60; ++Frame) World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_FALSE(Watched.IsValid());
    EXPECT_TRUE(IsValid(Kept));
    EXPECT_FALSE(UTarnwickActorFunctionLibrary::IsBeingDelayedDestroyed(nullptr));
    // Nothing to compare: a null actor has to be passed over.
    UTarnwickActorFunctionLibrary::DelayedDestroyActor(nullptr, 1.0f);
}

TEST_F(ScriptLibraryWorld, BoundingBoxesOfCapsulesAndVisibleMeshes)
{
    // A plain actor starts without a root, so the X = 100 given here has nothing to hold it. The
    // capsule is moved there explicitly once it is in place.
    AActor* Gnome = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform(FVector(100, 0, 0)));
    ASSERT_NE(Gnome, nullptr);
    // Nothing to enclose gives a box that is not valid. Callers have to look at IsValid before
    // using Min and Max.
    EXPECT_FALSE(UTarnwickActorFunctionLibrary::GetCapsuleBoundingBox(Gnome).IsValid);
    EXPECT_FALSE(UTarnwickActorFunctionLibrary::GetVisibleBoundingBox(Gnome).IsValid);

    UCapsuleComponent* Capsule = NewObject<UCapsuleComponent>(Gnome);
    // Radius 20 and half height 50, the caps included. Around (100, 0, 0) that gives X 80 to 120,
    // Y -20 to 20 and Z -50 to 50.
    Capsule->SetCapsuleSize(20.0f, 50.0f);
    Gnome->SetRootComponent(Capsule);
    Capsule->RegisterComponent();
    Capsule->SetWorldLocation(FVector(100, 0, 0));
    const FBox CapsuleBox = UTarnwickActorFunctionLibrary::GetCapsuleBoundingBox(Gnome);
    ASSERT_TRUE(CapsuleBox.IsValid);
    EXPECT_TRUE(SLibNear(CapsuleBox.Min, FVector(80, -20, -50)));
    EXPECT_TRUE(SLibNear(CapsuleBox.Max, FVector(120, 20, 50)));

    // Meshes count when visible and with a mesh; the capsule is no mesh.
    const auto AddMesh = [&](const FVector& At, bool bVisible, bool bWithAsset)
    {
        // Visibility and the mesh asset are set apart from each other, so each condition can fail
        // alone. The location is set in world space after attaching, so the capsule's own place
        // does not add to it.
        USLibTestMesh* Mesh = NewObject<USLibTestMesh>(Gnome);
        if (bWithAsset) Mesh->SetSkeletalMesh(NewObject<USkeletalMesh>(Gnome));
        Mesh->SetupAttachment(Capsule);
        Mesh->RegisterComponent();
        Mesh->SetWorldLocation(At);
        Mesh->SetVisibility(bVisible);
        return Mesh;
    };
    // Hidden, though it has a mesh. It stays on the actor along with the visible but empty one at
    // X = 500; had either been counted, the final box would reach beyond X 90 to 110.
    AddMesh(FVector(0, 0, 0), false, true);
    EXPECT_FALSE(UTarnwickActorFunctionLibrary::GetVisibleBoundingBox(Gnome).IsValid);
    AddMesh(FVector(500, 0, 0), true, false);
    EXPECT_FALSE(UTarnwickActorFunctionLibrary::GetVisibleBoundingBox(Gnome).IsValid);
    AddMesh(FVector(100, 0, 0), true, true);
    AddMesh(FVector(100, 50, 30), true, true);
    // The expected numbers put 10 around each mesh in every direction. The one at (100, 0, 0)
    // covers Y and Z from -10 to 10, the one at (100, 50, 30) covers Y 40 to 60 and Z 20 to 40.
    // Together they span (90, -10, -10) to (110, 60, 40).
    const FBox Visible = UTarnwickActorFunctionLibrary::GetVisibleBoundingBox(Gnome);
    ASSERT_TRUE(Visible.IsValid);
    EXPECT_TRUE(SLibNear(Visible.Min, FVector(90, -10, -10))) << *Visible.Min.ToString();
    EXPECT_TRUE(SLibNear(Visible.Max, FVector(110, 60, 40))) << *Visible.Max.ToString();
    // The mixin versions, which scripts see as methods of the actor, must agree with the library
    // on the same actor.
    EXPECT_TRUE(SLibNear(URZ_ActorScriptMixinLibrary::GetVisibleBoundingBox(Gnome).Max, Visible.Max));
    EXPECT_TRUE(SLibNear(URZ_ActorScriptMixinLibrary::GetCapsuleBoundingBox(Gnome).Max, CapsuleBox.Max));
}
}
