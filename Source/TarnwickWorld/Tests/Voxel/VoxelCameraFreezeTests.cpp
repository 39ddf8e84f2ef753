/*
 * Drives the voxel camera freeze subsystem in a test world and checks the result through its state
 * flags, the console variable voxel.FreezeCamera and captured log lines. A freeze takes effect
 * within the call, while a release is only a request that a later tick completes, so the tests
 * step frames between asking and checking. With a player camera manager, the release also waits
 * for a fresh view and for any camera cut to pass.
 */
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "Voxel/RZ_VoxelCameraFreezeSubsystem.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
const TCHAR* const FrozenLine = TEXT("Voxel camera frozen: requested.");
const TCHAR* const ReleasedLine = TEXT("Voxel camera released: released, camera back on the player's view.");

class FVoxelCameraFreeze : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        Freeze = World->GetSubsystem<URZ_VoxelCameraFreezeSubsystem>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // pointer without checking it.
        ASSERT_NE(Freeze, nullptr);
    }

    void TearDown() override
    {
        // The hook is static and outlives a test. One test stores a lambda that refers to a local
        // variable, which must not be called once that test has returned.
        URZ_VoxelCameraFreezeSubsystem::QueryPlayerCamera = nullptr;
        FWorldGenerationFixture::TearDown();
    }

    static int32 KitVariable() { return IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.FreezeCamera"))->GetInt(); }

    // Belongs to World, so it must not be used after the world has ended.
    URZ_VoxelCameraFreezeSubsystem* Freeze = nullptr;
};
}

TEST_F(FVoxelCameraFreeze, FreezingTwiceFreezesOnceAndReleasingWhenNotFrozenDoesNothing)
{
    FLogCapture Capture;
    Freeze->FreezeVoxelCamera(false);
    // Gives a wrongly recorded release request a tick in which to act and log.
    Frame();
    EXPECT_EQ(Capture.Num(), 0);

    Freeze->FreezeVoxelCamera(true);
    Freeze->FreezeVoxelCamera(true);
    EXPECT_TRUE(Freeze->IsVoxelCameraFrozen());
    EXPECT_EQ(KitVariable(), 1);
    EXPECT_EQ(Capture.Count(FrozenLine), 1);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Display, FrozenLine));
}

TEST_F(FVoxelCameraFreeze, ReleaseWaitsForTheNextTickWithoutACameraManager)
{
    Freeze->FreezeVoxelCamera(true);
    // Starts after the freeze, so the frozen line is not captured.
    FLogCapture Capture;
    Freeze->FreezeVoxelCamera(false);
    EXPECT_TRUE(Freeze->IsVoxelCameraFrozen());
    EXPECT_TRUE(Freeze->IsReleasePending());
    EXPECT_EQ(KitVariable(), 1);
    Frame();
    EXPECT_FALSE(Freeze->IsVoxelCameraFrozen());
    EXPECT_EQ(KitVariable(), 0);
    EXPECT_EQ(Capture.Count(ReleasedLine), 1);
}

TEST_F(FVoxelCameraFreeze, AFreezeBeforeTheReleaseTickCancelsTheRelease)
{
    Freeze->FreezeVoxelCamera(true);
    FLogCapture Capture;
    Freeze->FreezeVoxelCamera(false);
    Freeze->FreezeVoxelCamera(true);
    // A release still pending would finish in the first of these frames, as the previous test
    // shows.
    Frames(3);
    EXPECT_TRUE(Freeze->IsVoxelCameraFrozen());
    EXPECT_EQ(KitVariable(), 1);
    EXPECT_EQ(Capture.Num(), 0);
}

TEST_F(FVoxelCameraFreeze, ReleaseWaitsForACameraViewTakenAfterTheRequestWithoutACut)
{
    if (!World->GetFirstPlayerController())
    {
        World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    }
    ASSERT_NE(World->GetFirstPlayerController(), nullptr);
    FRZ_PlayerCameraViewState Camera;
    Camera.bHasCameraManager = true;
    Camera.LastViewTime = -1.0;
    // Captures by reference, so later edits to Camera are what the subsystem sees at its next
    // query.
    URZ_VoxelCameraFreezeSubsystem::QueryPlayerCamera = [&Camera](const APlayerController&) { return Camera; };

    Freeze->FreezeVoxelCamera(true);
    Frame();
    Freeze->FreezeVoxelCamera(false);
    // No frame runs between the request and this read, so both fall on the same world time.
    const double RequestTime = World->GetTimeSeconds();
    Frames(2);
    EXPECT_TRUE(Freeze->IsVoxelCameraFrozen()) << "no view since the request";

    // A view stamped exactly at the request time is new enough; from here only the pending cut
    // holds the release back.
    Camera.LastViewTime = RequestTime;
    Camera.bCameraCutPending = true;
    Frames(2);
    EXPECT_TRUE(Freeze->IsVoxelCameraFrozen()) << "a camera cut is still pending";

    Camera.bCameraCutPending = false;
    Frame();
    EXPECT_FALSE(Freeze->IsVoxelCameraFrozen());
}

TEST_F(FVoxelCameraFreeze, EndingTheWorldWhileFrozenReleasesTheCamera)
{
    Freeze->FreezeVoxelCamera(true);
    FLogCapture Capture;
    // No frame is stepped first: ending the world releases the camera without waiting for a tick
    // or a view.
    Loop.Exit();
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Display, TEXT("Voxel camera released: world teardown.")));
    EXPECT_EQ(KitVariable(), 0);
}
