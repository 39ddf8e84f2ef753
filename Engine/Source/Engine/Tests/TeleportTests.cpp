/*
 * Checks when AActor::TeleportTo accepts a destination, using boxes whose overlaps can be worked
 * out by hand. The fixture makes a world for each test and spawns box-rooted actors; a test then
 * teleports one of them and checks the answer and, where it matters, the resulting place. Boxes
 * are given by half size, so two unrotated ones overlap when their centres are closer than the sum
 * of the half sizes on all three axes. Many calls pass bIsATest, which leaves the mover where it
 * was and lets one actor be asked several times.
 */
#include "Components/BoxComponent.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldTestTypes.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

// An actor whose root is a box (the fixture gives it its size).
class ATeleportTestBox : public AActor
{
    DECLARE_CLASS(ATeleportTestBox, AActor)

public:
    ATeleportTestBox()
    {
        // The box is the root itself, so its shape is what a teleport tests for fit.
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ATeleportTestBox)
    .Property("Box", &ThisClass::Box, CPF_None);

class FTeleportTest : public FWorldFixture
{
protected:
    void SetUp() override
    {
        FWorldFixture::SetUp();
        MakeWorld(true);
    }
    // The size is set after spawning, so the actor enters the world with the box's default size
    // and takes Extent only afterwards. Callers that go on to use the result should allow for
    // null.
    ATeleportTestBox* SpawnBox(const FVector& Location, const FVector& Extent = FVector(50.0), const FRotator& Rotation = FRotator::ZeroRotator)
    {
        ATeleportTestBox* Actor = World->SpawnActor<ATeleportTestBox>(ATeleportTestBox::StaticClass(), Location, Rotation);
        if (Actor) Actor->Box->SetBoxExtent(Extent);
        return Actor;
    }
    // A box attached under Actor's root at Offset.
    UBoxComponent* AddChildBox(AActor* Actor, const FVector& Offset, const FVector& Extent)
    {
        // The fixed name allows for one such child per actor.
        UBoxComponent* Child = NewObject<UBoxComponent>(Actor, FName(TEXT("ChildBox")));
        Child->SetupAttachment(Actor->GetRootComponent());
        Child->SetBoxExtent(Extent);
        Child->RegisterComponent();
        // The offset is relative to the root, so the child follows the root's location and
        // rotation, which the rotation test below relies on.
        Child->SetRelativeLocation(Offset);
        return Child;
    }
};

TEST_F(FTeleportTest, MovesToAFreeSpotAndStaysOutOfABlockedOne)
{
    ATeleportTestBox* Mover = SpawnBox(FVector(0.0));
    SpawnBox(FVector(1000.0, 0.0, 0.0), FVector(100.0));
    ASSERT_NE(Mover, nullptr);

    // Free: moved and turned.
    EXPECT_TRUE(Mover->TeleportTo(FVector(0.0, 500.0, 0.0), FRotator(0.0, 90.0, 0.0)));
    // The new place is also the starting point of the refusals below, which must leave both it and
    // the yaw of 90 untouched.
    EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector(0.0, 500.0, 0.0), 1e-9));
    EXPECT_NEAR(Mover->GetActorRotation().Yaw, 90.0, 1e-6);

    // Inside the blocker, or overlapping it by a hair: refused, nothing changes.
    for (const FVector& Blocked : {FVector(1000.0, 0.0, 0.0), FVector(1000.0 - 149.0, 0.0, 0.0), FVector(1000.0, 149.0, 149.0)})
    {
        // The half sizes add up to 50 + 100 = 150. At a distance of 149 the boxes still share 1
        // unit, on X in the second spot and on both Y and Z in the third.
        EXPECT_FALSE(Mover->TeleportTo(Blocked, FRotator::ZeroRotator)) << *Blocked.ToString();
        EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector(0.0, 500.0, 0.0), 1e-9));
        EXPECT_NEAR(Mover->GetActorRotation().Yaw, 90.0, 1e-6);
    }

    // Flush against a face (standing on the blocker) is not encroaching.
    EXPECT_TRUE(Mover->TeleportTo(FVector(1000.0, 0.0, 150.0), FRotator::ZeroRotator));
    // Here the distance on Z is exactly 150, so the faces touch without sharing volume.
    EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector(1000.0, 0.0, 150.0), 1e-9));
}

TEST_F(FTeleportTest, ATestOnlyAnswersAndNoCheckSkipsTheFit)
{
    ATeleportTestBox* Mover = SpawnBox(FVector(0.0));
    SpawnBox(FVector(1000.0, 0.0, 0.0));

    EXPECT_TRUE(Mover->TeleportTo(FVector(0.0, 500.0, 0.0), FRotator::ZeroRotator, /*bIsATest*/ true));
    EXPECT_FALSE(Mover->TeleportTo(FVector(1000.0, 0.0, 0.0), FRotator::ZeroRotator, /*bIsATest*/ true));
    // One answer was yes and the other no, yet neither test call moved the actor.
    EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector(0.0), 1e-9));

    // The same spot that was refused above is accepted with bNoCheck, and this time the actor
    // really goes there, inside the blocker.
    EXPECT_TRUE(Mover->TeleportTo(FVector(1000.0, 0.0, 0.0), FRotator(0.0, 45.0, 0.0), false, /*bNoCheck*/ true));
    EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector(1000.0, 0.0, 0.0), 1e-9));
}

TEST_F(FTeleportTest, OnlyQueryCollisionBlocksAndIsChecked)
{
    struct FCase
    {
        const char* Label;
        ECollisionEnabled::Type Blocker;
        ECollisionEnabled::Type Mover;
        bool bAccepted;
    };
    // A teleport is refused only when both shapes take part in queries. Physics-only collision on
    // the blocker counts as no obstacle, and a mover without collision fits anywhere.
    const FCase Cases[] = {
        {"both query and physics", ECollisionEnabled::QueryAndPhysics, ECollisionEnabled::QueryAndPhysics, false},
        {"blocker query only", ECollisionEnabled::QueryOnly, ECollisionEnabled::QueryAndPhysics, false},
        {"blocker without collision", ECollisionEnabled::NoCollision, ECollisionEnabled::QueryAndPhysics, true},
        {"blocker physics only", ECollisionEnabled::PhysicsOnly, ECollisionEnabled::QueryAndPhysics, true},
        {"mover without collision", ECollisionEnabled::QueryAndPhysics, ECollisionEnabled::NoCollision, true},
    };
    for (const FCase& Case : Cases)
    {
        // The mover starts 5000 above the blocker so that they do not touch at first. The target
        // is 20 from the blocker's centre, far less than 50 + 50, so only the collision settings
        // decide the answer.
        ATeleportTestBox* Mover = SpawnBox(FVector(0.0, 0.0, 5000.0));
        ATeleportTestBox* Blocker = SpawnBox(FVector(0.0));
        Mover->Box->SetCollisionEnabled(Case.Mover);
        Blocker->Box->SetCollisionEnabled(Case.Blocker);
        EXPECT_EQ(Mover->TeleportTo(FVector(20.0, 0.0, 0.0), FRotator::ZeroRotator), Case.bAccepted) << Case.Label;
        // Both are removed so that the next case is not blocked by boxes left at the origin.
        Mover->Destroy();
        Blocker->Destroy();
    }
}

TEST_F(FTeleportTest, TheMoversShapesArePlacedWithItsNewRotation)
{
    // A long box (half 300 along X), and a blocker 250 away along Y: it fits pointing along X and
    // encroaches when turned to point along Y.
    ATeleportTestBox* Mover = SpawnBox(FVector(0.0, 0.0, 5000.0), FVector(300.0, 20.0, 20.0));
    // The blocker covers Y from 230 to 270. Unturned, the mover reaches 20 along Y and misses it;
    // at a yaw of 90 it reaches 300 and hits it.
    SpawnBox(FVector(0.0, 250.0, 0.0), FVector(20.0));
    EXPECT_TRUE(Mover->TeleportTo(FVector(0.0), FRotator::ZeroRotator, true));
    EXPECT_FALSE(Mover->TeleportTo(FVector(0.0), FRotator(0.0, 90.0, 0.0), true));

    // A child shape keeps its offset from the root: at 400 along X it reaches a blocker the root misses.
    ATeleportTestBox* Walker = SpawnBox(FVector(0.0, 0.0, -5000.0), FVector(10.0));
    // With the root at X 2000 the child covers 2390 to 2410, inside the blocker's 2380 to 2420,
    // while the root itself ends at 2010. At a yaw of 180 the child sits around 1600 instead.
    AddChildBox(Walker, FVector(400.0, 0.0, 0.0), FVector(10.0));
    SpawnBox(FVector(2400.0, 0.0, 0.0), FVector(20.0));
    EXPECT_FALSE(Walker->TeleportTo(FVector(2000.0, 0.0, 0.0), FRotator::ZeroRotator));
    // Turned round, the child points away from the blocker.
    EXPECT_TRUE(Walker->TeleportTo(FVector(2000.0, 0.0, 0.0), FRotator(0.0, 180.0, 0.0)));
}

TEST_F(FTeleportTest, ActorsWithoutAPrimitiveRootAreNotCheckedOrCannotMove)
{
    SpawnBox(FVector(0.0), FVector(100.0));

    // A scene root with a box under it: the teleport does not check the fit.
    AWorldTestActor* SceneRooted = Spawn<AWorldTestActor>(TEXT("SceneRooted"));
    // The child box reaches 50 around the actor, well inside the blocker of half size 100. The
    // teleport is accepted all the same, because the root has no shape to test.
    AddChildBox(SceneRooted, FVector(0.0), FVector(50.0));
    EXPECT_TRUE(SceneRooted->TeleportTo(FVector(10.0, 0.0, 0.0), FRotator::ZeroRotator));
    EXPECT_TRUE(SceneRooted->GetActorLocation().Equals(FVector(10.0, 0.0, 0.0), 1e-9));
    // The world still sees it encroach.
    EXPECT_TRUE(World->EncroachingBlockingGeometry(SceneRooted, FVector(10.0, 0.0, 0.0), FRotator::ZeroRotator));

    AActor* Rootless = World->SpawnActor<AActor>(AActor::StaticClass());
    ASSERT_NE(Rootless, nullptr);
    // Confirms the premise: a plain AActor gets no root component, and so has nothing to place.
    ASSERT_EQ(Rootless->GetRootComponent(), nullptr);
    EXPECT_FALSE(Rootless->TeleportTo(FVector(5000.0), FRotator::ZeroRotator));

    ATeleportTestBox* Mover = SpawnBox(FVector(5000.0));
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // bNoCheck is set in both NaN calls, so the refusal cannot come from the fit test; it has to
    // come from the location or the rotation itself.
    EXPECT_FALSE(Mover->TeleportTo(FVector(NaN, 0.0, 0.0), FRotator::ZeroRotator, false, true));
    EXPECT_FALSE(Mover->TeleportTo(FVector(6000.0), FRotator(0.0, NaN, 0.0), false, true));
    EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector(5000.0), 1e-9));
}

TEST_F(FTeleportTest, ActorsAttachedToTheMoverAndDestroyedActorsDoNotBlock)
{
    ATeleportTestBox* Mover = SpawnBox(FVector(0.0));
    ATeleportTestBox* Rider = SpawnBox(FVector(0.0, 0.0, 100.0));
    // KeepWorld leaves the rider at Z 100, where its lower face just touches the mover's upper
    // face at 50. Moving the mover to Z 60 makes it cover 10 to 110, which cuts into the rider's
    // old place from 50 to 150.
    Rider->AttachToActor(Mover, FAttachmentTransformRules(EAttachmentRule::KeepWorld, false));
    // The rider overlaps wherever the mover goes, yet moves with it.
    EXPECT_TRUE(Mover->TeleportTo(FVector(0.0, 0.0, 60.0), FRotator::ZeroRotator));

    ATeleportTestBox* Blocker = SpawnBox(FVector(3000.0, 0.0, 0.0));
    EXPECT_FALSE(Mover->TeleportTo(FVector(3000.0, 0.0, 0.0), FRotator::ZeroRotator, true));
    Blocker->Destroy();
    // Same spot and same mover as the refusal above; only the blocker's destruction differs.
    EXPECT_TRUE(Mover->TeleportTo(FVector(3000.0, 0.0, 0.0), FRotator::ZeroRotator, true));
}

TEST_F(FTeleportTest, OnlyShownLevelsBlock)
{
    // A streamed level holding one box (its default half size, 32) at its origin.
    struct FTemporaryProject
    {
        // Members are initialised before the constructor body runs, so the old project directory
        // is saved before SetProjectDir replaces it.
        FString Previous = FPaths::ProjectDir();
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        FString Dir = (std::filesystem::temp_directory_path() / ("tw_teleport_" + std::to_string(::getpid()))).string().c_str();
        FTemporaryProject() { FPaths::SetProjectDir(Dir + TEXT("/")); }
        ~FTemporaryProject()
        {
            // Restored in the destructor, so a failed ASSERT that leaves the test early still puts
            // the directory back. The error_code overload of remove_all reports failure without
            // throwing.
            FPaths::SetProjectDir(Previous);
            std::error_code Ignored;
            std::filesystem::remove_all(std::filesystem::path(*Dir), Ignored);
        }
    } Project;
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT(R"({ "Actors": [ { "Class": "TeleportTestBox", "Name": "Crate" } ] })"),
                                              *FPaths::Combine(FPaths::ProjectContentDir(), TEXT("Maps/Crate.json"))));
    // The level is placed at X 2000, and the crate at its origin goes with it.
    FLoadLevelInstanceParams Params(World, TEXT("/Game/Maps/Crate"), FTransform(FVector(2000.0, 0.0, 0.0)));
    Params.bInitiallyVisible = false;
    bool bSuccess = false;
    ULevelStreamingDynamic* Crate = ULevelStreamingDynamic::LoadLevelInstance(Params, bSuccess);
    ASSERT_TRUE(bSuccess && Crate);
    ATeleportTestBox* Mover = SpawnBox(FVector(0.0), FVector(10.0));
    // The mover would cover Z from 10 to 30 here, inside the crate's -32 to 32, so the spot is
    // blocked whenever the crate counts.
    const FVector Spot(2000.0, 0.0, 20.0);

    // Loading and visibility changes are carried out over frames, so each is followed by a few
    // frames and a check that the wanted state was reached before the teleport is asked.
    TickFrames(3);
    ASSERT_EQ(Crate->GetLevelStreamingState(), ELevelStreamingState::LoadedNotVisible);
    EXPECT_TRUE(Mover->TeleportTo(Spot, FRotator::ZeroRotator, true));

    Crate->SetShouldBeVisible(true);
    TickFrames(3);
    ASSERT_TRUE(Crate->IsLevelVisible());
    EXPECT_FALSE(Mover->TeleportTo(Spot, FRotator::ZeroRotator, true));

    Crate->SetShouldBeVisible(false);
    TickFrames(3);
    ASSERT_FALSE(Crate->IsLevelVisible());
    EXPECT_TRUE(Mover->TeleportTo(Spot, FRotator::ZeroRotator, true));
}
