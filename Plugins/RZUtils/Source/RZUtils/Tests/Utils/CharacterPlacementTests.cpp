/*
 * Runs the placement functions against real collision in a small game world, and checks the
 * validation context and the client test beside them. The fixture builds a fresh world and one
 * pawn for each test, and tests add ground boxes where they need a floor. Results are checked both
 * as locations and through captured log text, because refused input and a failed search both
 * return an empty optional and differ only in what they log. Changing a warning's wording
 * therefore means changing these tests as well.
 */
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "Engine/HitResult.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "Logging/LogCapture.h"
#include "UObject/ReflectionBuilder.h"
#include "Utils/RZ_CharacterPlacement.h"
#include "Utils/RZ_ValidationContext.h"

#include <gtest/gtest.h>

#include <limits>

// A pawn standing in a capsule of radius 34 and half height 88, without character movement.
class ATwPlacementPawn : public APawn
{
    DECLARE_CLASS(ATwPlacementPawn, APawn)

public:
    ATwPlacementPawn()
    {
        Capsule = CreateDefaultSubobject<UCapsuleComponent>(TEXT("Capsule"));
        // The expected heights below rest on these sizes: a standing pawn's centre is 88 + 5 = 93
        // above its floor.
        Capsule->SetCapsuleSize(34.0f, 88.0f);
        RootComponent = Capsule.Get();
    }
    TObjectPtr<UCapsuleComponent> Capsule;
};
IMPLEMENT_CLASS(ATwPlacementPawn).Property("Capsule", &ThisClass::Capsule);

// A box of ground.
class ATwPlacementGround : public AActor
{
    DECLARE_CLASS(ATwPlacementGround, AActor)

public:
    ATwPlacementGround()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ATwPlacementGround).Property("Box", &ThisClass::Box);

namespace
{
class FTwPlacementTest : public ::testing::Test
{
protected:
    // The world is initialised and has begun play before the pawn is spawned. The pawn waits at a
    // height of 5000, away from the ground boxes; the tests pass the locations they try as
    // arguments.
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("TwPlacementMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("TwPlacementMap")));
        World->BeginPlay();
        Pawn = World->SpawnActor<ATwPlacementPawn>(ATwPlacementPawn::StaticClass(), FVector(0.0, 0.0, 5000.0), FRotator::ZeroRotator);
        ASSERT_NE(Pawn, nullptr);
    }
    void TearDown() override
    {
        // World is still null if its creation failed in SetUp. The collection afterwards clears
        // out the destroyed world's objects before the next test.
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }
    // A box of ground with its top face at TopZ, centred on (X, Y), turned by Pitch degrees.
    ATwPlacementGround* AddGround(double X, double Y, double TopZ, double HalfSize = 500.0, double Pitch = 0.0)
    {
        // The box is 50 thick to each side of its centre, so for a top at 100 the centre goes to
        // 50. With a pitch the box turns about that centre, and TopZ no longer gives the height of
        // its surface.
        ATwPlacementGround* Ground =
            World->SpawnActor<ATwPlacementGround>(ATwPlacementGround::StaticClass(), FVector(X, Y, TopZ - 50.0), FRotator(Pitch, 0.0, 0.0));
        Ground->Box->SetBoxExtent(FVector(HalfSize, HalfSize, 50.0));
        return Ground;
    }
    // Does no checking, so tests can build extents that the search must refuse.
    static FRZ_FloorSearchExtent Extent(double Above, double Below, double Radius)
    {
        FRZ_FloorSearchExtent Out;
        Out.Above = Above;
        Out.Below = Below;
        Out.Radius = Radius;
        return Out;
    }

    UWorld* World = nullptr;
    ATwPlacementPawn* Pawn = nullptr;
};
}

TEST_F(FTwPlacementTest, ACapsuleFitsWhereNothingBlocksAndWithinTheCoordinateLimit)
{
    AddGround(0.0, 0.0, 0.0);
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct FCase
    {
        const char* What;
        FVector Location;
        bool bFits;
        const TCHAR* Log;
    };
    // The capsule reaches 88 up and down: at 200 its bottom is at 112, clear of the ground's top
    // at 0, while at 20 it reaches down to -68. The coordinate limit itself is still accepted, and
    // one more is not. Only the blocked case logs the blocking warning.
    const FCase Cases[] = {
        {"clear air above the ground", FVector(0.0, 0.0, 200.0), true, nullptr},
        {"inside the ground", FVector(0.0, 0.0, 20.0), false, TEXT("Capsule blocked: pawn=")},
        {"exactly at the limit", FVector(0.0, 0.0, 1e9), true, nullptr},
        {"past the limit", FVector(0.0, 0.0, 1e9 + 1.0), false, nullptr},
        {"not a number", FVector(NaN, 0.0, 200.0), false, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FLogCapture Capture;
        const TOptional<FVector> Placed = RZ_CharacterPlacement::TestCapsuleAtLocation(Pawn, Case.Location);
        // Stands for no placement. It equals none of the locations in the table, so a wrongly
        // filled result cannot pass for an empty one.
        const FVector None(-1.0, -1.0, -1.0);
        EXPECT_EQ(Placed.IsSet(), Case.bFits);
        EXPECT_EQ(Placed.Get(None), Case.bFits ? Case.Location : None);
        EXPECT_EQ(Capture.Contains(TEXT("Capsule blocked")), Case.Log != nullptr);
    }
    FLogCapture Capture;
    EXPECT_FALSE(RZ_CharacterPlacement::TestCapsuleAtLocation(Pawn, FVector(0.0, 0.0, 20.0)).IsSet());
    // Fixes the warning's format: three decimals for the location, then the blocking component's
    // name, the collision kind and the capsule's size.
    EXPECT_TRUE(Capture.Contains(TEXT(" at X=0.000 Y=0.000 Z=20.000 by ")));
    EXPECT_TRUE(Capture.Contains(TEXT(".Box (complex=0 radius=34.0 half-height=88.0).")));
    // A profile that does not exist gives nothing, silently.
    FLogCapture Silent;
    EXPECT_FALSE(RZ_CharacterPlacement::TestCapsuleAtLocation(Pawn, FVector(0.0, 0.0, 200.0), FName(TEXT("NoSuchProfile"))).IsSet());
    EXPECT_FALSE(Silent.Contains(TEXT("CharacterPlacement")));
}

TEST_F(FTwPlacementTest, ACapsuleWithoutRadiusIsRefusedWithTheInvalidCapsuleWarning)
{
    // The half height of 50 would pass on its own; the radius of 0 is enough to refuse the
    // capsule.
    Pawn->Capsule->SetCapsuleSize(0.0f, 50.0f);
    FLogCapture Capture;
    EXPECT_FALSE(RZ_CharacterPlacement::TestCapsuleAtLocation(Pawn, FVector(0.0, 0.0, 200.0)).IsSet());
    EXPECT_TRUE(Capture.Contains(TEXT("Invalid capsule: pawn=")));
    EXPECT_TRUE(Capture.Contains(TEXT("radius=0.0 half-height=")));
}

TEST_F(FTwPlacementTest, FloorWalkabilityWithoutCharacterMovementIsANormalZOfAtLeast067)
{
    struct FCase
    {
        double NormalZ;
        bool bWalkable;
    };
    // The pawn is not a character, so the fixed limit decides. The value 0.67 itself still counts
    // as walkable and 0.6699 does not.
    for (const FCase Case : {FCase{1.0, true}, FCase{0.67, true}, FCase{0.6699, false}, FCase{0.0, false}})
    {
        SCOPED_TRACE(Case.NormalZ);
        FHitResult Hit;
        Hit.bBlockingHit = true;
        Hit.ImpactNormal = FVector(0.0, 0.0, Case.NormalZ);
        EXPECT_EQ(RZ_CharacterPlacement::IsWalkableFloor(Pawn, Hit), Case.bWalkable);
    }
}

TEST_F(FTwPlacementTest, AFloorPlacementStandsTheCapsuleFiveCentimetresAboveTheFloor)
{
    AddGround(0.0, 0.0, 100.0);
    // The probe runs from 150 down to -50 and meets the top at 100. X and Y stay those of the
    // point asked for, since a radius of 0 searches nowhere else.
    const TOptional<FVector> Placed = RZ_CharacterPlacement::FindFloorPlacement(Pawn, FVector(10.0, 20.0, 150.0), Extent(0.0, 200.0, 0.0));
    ASSERT_TRUE(Placed.IsSet());
    EXPECT_NEAR(Placed->X, 10.0, 1e-6);
    EXPECT_NEAR(Placed->Y, 20.0, 1e-6);
    EXPECT_NEAR(Placed->Z, 100.0 + 88.0 + 5.0, 0.01);
}

TEST_F(FTwPlacementTest, FloorSearchRefusesBadExtentsAndLogsWhenNoFloorIsFound)
{
    AddGround(0.0, 0.0, 0.0);
    struct FCase
    {
        const char* What;
        FRZ_FloorSearchExtent SearchExtent;
    };
    const FCase Refused[] = {
        {"nothing below", Extent(0.0, 0.0, 0.0)},
        {"negative below", Extent(0.0, -10.0, 0.0)},
        {"negative above", Extent(-1.0, 100.0, 0.0)},
        {"negative radius", Extent(0.0, 100.0, -1.0)},
        {"infinite below", Extent(0.0, std::numeric_limits<double>::infinity(), 0.0)},
    };
    for (const FCase& Case : Refused)
    {
        SCOPED_TRACE(Case.What);
        FLogCapture Capture;
        EXPECT_FALSE(RZ_CharacterPlacement::FindFloorPlacement(Pawn, FVector(0.0, 0.0, 50.0), Case.SearchExtent).IsSet());
        // A bad extent is turned away before the search begins, so the warning about a missing
        // floor must not appear.
        EXPECT_FALSE(Capture.Contains(TEXT("No usable floor")));
    }
    // Far from the ground: every probe misses.
    FLogCapture Capture;
    // The ground ends at X = 500, while the widest ring comes no nearer than 4800.
    EXPECT_FALSE(RZ_CharacterPlacement::FindFloorPlacement(Pawn, FVector(5000.0, 0.0, 50.0), Extent(10.0, 100.0, 200.0)).IsSet());
    EXPECT_TRUE(Capture.Contains(TEXT("No usable floor: pawn=")));
    EXPECT_TRUE(Capture.Contains(TEXT(" at X=5000.000 Y=0.000 Z=50.000 above=10.0 below=100.0 channel=")));
}

TEST_F(FTwPlacementTest, TheRingSearchFindsAFloorOnlyOffToTheSideAtHalfTheRadius)
{
    // A narrow floor 250 cm along +X; the point itself has nothing below it.
    AddGround(250.0, 0.0, 0.0, 60.0);
    // The floor spans X from 190 to 310. The centre probe misses it, and the first point of the
    // ring at 500 / 2 = 250 lies at angle 0, right over its middle. The floor is at 0, so the
    // centre ends at 88 + 5 = 93.
    const TOptional<FVector> Placed = RZ_CharacterPlacement::FindFloorPlacement(Pawn, FVector(0.0, 0.0, 50.0), Extent(0.0, 100.0, 500.0));
    ASSERT_TRUE(Placed.IsSet());
    EXPECT_NEAR(Placed->X, 250.0, 0.01);
    EXPECT_NEAR(Placed->Y, 0.0, 0.01);
    EXPECT_NEAR(Placed->Z, 93.0, 0.01);
}

TEST_F(FTwPlacementTest, ASteepFloorIsRejectedWithItsNormal)
{
    // Turned by 60 degrees, the top face has a normal Z of cos 60 = 0.5, below the limit of 0.67.
    AddGround(0.0, 0.0, 0.0, 500.0, 60.0);
    FLogCapture Capture;
    EXPECT_FALSE(RZ_CharacterPlacement::FindFloorPlacement(Pawn, FVector(0.0, 0.0, 300.0), Extent(0.0, 1000.0, 0.0)).IsSet());
    EXPECT_TRUE(Capture.Contains(TEXT("Floor rejected: ")));
    // The rejected hit was the only probe, so the search still ends with its closing warning.
    EXPECT_TRUE(Capture.Contains(TEXT("No usable floor")));
}

TEST(TwValidationContext, ReportsKeepTheirOrderAndAnEmptyContextIsValid)
{
    FRZ_ValidationContext Context;
    EXPECT_TRUE(Context.IsValid());
    // The script function and the member function append to the same list, so mixing them keeps
    // the order of the calls.
    URZ_ValidationFunctionLibrary::AddError(Context, TEXT("first"));
    URZ_ValidationFunctionLibrary::AddWarning(Context, TEXT("careful"));
    Context.AddError(TEXT("second"));
    EXPECT_FALSE(Context.IsValid());
    EXPECT_EQ(Context.Errors, (TArray<FString>{TEXT("first"), TEXT("second")}));
    EXPECT_EQ(Context.Warnings, (TArray<FString>{TEXT("careful")}));
}

TEST(TwNetUtils, OnlyAnObjectDirectlyInAWorldThatIsNoClientCountsAsServerSide)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("TwNetUtilsMap")));
    ASSERT_NE(World, nullptr);
    UObject* InWorld = NewObject<UObject>(World);
    // Its outer is the level, not the world, so it gives false although that level belongs to a
    // world that is no client.
    UObject* InLevel = NewObject<UObject>(World->PersistentLevel.Get());
    EXPECT_TRUE(RZ_NetUtils::IsNotPureClient(InWorld));
    EXPECT_FALSE(RZ_NetUtils::IsNotPureClient(InLevel));
    EXPECT_FALSE(RZ_NetUtils::IsNotPureClient(nullptr));
    // The same object is asked again after each change, so the answer follows the world's current
    // mode.
    World->SetNetMode(NM_ListenServer);
    EXPECT_TRUE(RZ_NetUtils::IsNotPureClient(InWorld));
    World->SetNetMode(NM_Client);
    EXPECT_FALSE(RZ_NetUtils::IsNotPureClient(InWorld));
    // This test has no fixture, so it destroys its own world and collects what is left.
    World->DestroyWorld(false);
    CollectGarbage();
}
