/*
 * Runs the stage tasks that frame world generation in a test world and checks what each one leaves
 * behind. Begin takes two holds, one on new voxel states and one on PCG runtime generation, starts
 * a boost and moves the player's camera to the start location. Before Foliage gives the holds
 * back, while the boost stays until End, which also releases holds that are still in place, unpins
 * locations and can run a profiler command. The tests hand the stages to the task system through
 * one fixture helper and read the console variable, the boost subsystem, the actors and the
 * captured log straight afterwards. State lasts between runs inside a test, so the order of the
 * runs matters.
 */
#include "Camera/PlayerCameraManager.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "GameFramework/PlayerStart.h"
#include "PCG/RZ_PCGGenerationBoostSubsystem.h"
#include "RZ_Location.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "RZ_PlayerStartSubsystem.h"
#include "PCGPoint.h"
#include "TaskSystem/RZ_WorldGenerationStage_Task.h"
#include "VoxelStampComponent.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
const FName LogTarnwickName(TEXT("LogTarnwick"));

// Starts each test with both hold settings on and the terrain probe off, so a test that wants
// other behaviour has to set its own values before it runs a stage.
class FWorldGenerationStages : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the lines below already use its World and its
        // console variable helper.
        FWorldGenerationFixture::SetUp();
        SetCVar(TEXT("tw.Voxel.HoldStatesUntilFoliage"), TEXT("1"));
        SetCVar(TEXT("tw.PCG.HoldRuntimeGenerationUntilFoliage"), TEXT("1"));
        SetCVar(TEXT("tw.Voxel.TerrainProbe.Enabled"), TEXT("0"));
        Boost = World->GetSubsystem<URZ_PCGGenerationBoostSubsystem>();
        // A fatal failure in SetUp keeps the test body from running, so the tests use Boost
        // without checking it again.
        ASSERT_NE(Boost, nullptr);
    }

    // Starts the given stages as one group and expects its handle to be gone from RegisteredTasks
    // by the time RunTasks returns. That is what lets callers check results without running a
    // frame; a stage that needed a later tick would fail here first.
    void RunStages(const TArray<URZ_Task*>& Stages)
    {
        const FRZ_TaskHandle Handle = Tasks->RunTasks(FName(TEXT("Stages")), Stages, FRZ_OnTasksFinished());
        EXPECT_FALSE(Tasks->RegisteredTasks.Contains(Handle)) << "stages finish within their start";
    }

    // Reads the engine-wide console variable instead of asking a subsystem, so it shows the value
    // actually in force.
    static bool VoxelStatesHeld() { return IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.HoldNewStates"))->GetBool(); }

    URZ_PCGGenerationBoostSubsystem* Boost = nullptr;
};
}

// The two names differ in form: the task name has a prefix and spaces ("Before Foliage"), the
// stage name is one word ("BeforeFoliage").
TEST_F(FWorldGenerationStages, StagesCarryTheirNames)
{
    const struct
    {
        URZ_WorldGenerationStage_Task* Stage;
        const TCHAR* TaskName;
        const TCHAR* StageName;
    } Cases[] = {
        {MakeTemplate<URZ_WorldGenerationStageBegin_Task>(), TEXT("World Generation Stage: Begin"), TEXT("Begin")},
        {MakeTemplate<URZ_WorldGenerationStageBeforeFoliage_Task>(), TEXT("World Generation Stage: Before Foliage"), TEXT("BeforeFoliage")},
        {MakeTemplate<URZ_WorldGenerationStageEnd_Task>(), TEXT("World Generation Stage: End"), TEXT("End")},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Case.Stage->GetTaskName(), FName(Case.TaskName));
        // Compares the characters; EXPECT_EQ on two TCHAR pointers would compare addresses.
        EXPECT_STREQ(Case.Stage->GetStageName(), Case.StageName);
    }
}

// Uses three separate runs so that the state between the stages can be seen: after Begin both
// holds and the boost are on, after Before Foliage only the boost is left, after End that is gone
// too.
TEST_F(FWorldGenerationStages, BeginHoldsAndBeforeFoliageReleases)
{
    FLogCapture Capture;
    RunStages({MakeTemplate<URZ_WorldGenerationStageBegin_Task>()});
    EXPECT_TRUE(VoxelStatesHeld());
    EXPECT_TRUE(Boost->IsRuntimeGenerationHeld());
    EXPECT_TRUE(Boost->IsBoostActive(URZ_WorldGenerationStage_Task::GetBoostReason()));
    EXPECT_TRUE(Capture.Contains(LogTarnwickName, ELogVerbosity::Display, TEXT("World generation stage: Begin")));
    EXPECT_TRUE(Capture.Contains(LogTarnwickName, ELogVerbosity::Display, TEXT("World generation stage: voxel.HoldNewStates set")));
    // The expected text stops before the figure, so the check does not depend on how much memory
    // is in use.
    EXPECT_TRUE(Capture.Contains(LogTarnwickName, ELogVerbosity::Display, TEXT("Memory 'stage Begin': used ")));

    RunStages({MakeTemplate<URZ_WorldGenerationStageBeforeFoliage_Task>()});
    EXPECT_FALSE(VoxelStatesHeld());
    EXPECT_FALSE(Boost->IsRuntimeGenerationHeld());
    EXPECT_TRUE(Boost->IsBoostActive(URZ_WorldGenerationStage_Task::GetBoostReason())) << "the boost lasts until End";

    RunStages({MakeTemplate<URZ_WorldGenerationStageEnd_Task>()});
    EXPECT_FALSE(Boost->IsBoostActive(URZ_WorldGenerationStage_Task::GetBoostReason()));
}

// Leaves Before Foliage out on purpose: a generation without that stage must not end with voxel
// states or PCG generation still held.
TEST_F(FWorldGenerationStages, EndAloneReleasesBothHolds)
{
    RunStages({MakeTemplate<URZ_WorldGenerationStageBegin_Task>(), MakeTemplate<URZ_WorldGenerationStageEnd_Task>()});
    EXPECT_FALSE(VoxelStatesHeld());
    EXPECT_FALSE(Boost->IsRuntimeGenerationHeld());
    // Counts all boost reasons, not just the one the stages use, so a reason left under another
    // name would show too.
    EXPECT_EQ(Boost->GetNumActiveReasons(), 0);
}

// The boost does not depend on the hold settings. With nothing held, Before Foliage has nothing to
// release, so neither the "set" nor the "cleared" message may appear.
TEST_F(FWorldGenerationStages, WithBothHoldSettingsOffBeginOnlyBoostsAndAnUnchangedHoldLogsNothing)
{
    // Replaces the 1 that SetUp gave both settings; this has to happen before Begin runs.
    SetCVar(TEXT("tw.Voxel.HoldStatesUntilFoliage"), TEXT("0"));
    SetCVar(TEXT("tw.PCG.HoldRuntimeGenerationUntilFoliage"), TEXT("0"));
    FLogCapture Capture;
    RunStages({MakeTemplate<URZ_WorldGenerationStageBegin_Task>(), MakeTemplate<URZ_WorldGenerationStageBeforeFoliage_Task>()});
    EXPECT_FALSE(VoxelStatesHeld());
    EXPECT_FALSE(Boost->IsRuntimeGenerationHeld());
    EXPECT_TRUE(Boost->IsBoostActive(URZ_WorldGenerationStage_Task::GetBoostReason()));
    EXPECT_FALSE(Capture.Contains(TEXT("voxel.HoldNewStates set")));
    EXPECT_FALSE(Capture.Contains(TEXT("voxel.HoldNewStates cleared")));
}

// Shows that changes made during the hold are put off and then merged: three stamps are added, yet
// the release leads to one new state. If 2 states were complete before, the test expects 3 at the
// end, not 5.
TEST_F(FWorldGenerationStages, HeldVoxelStatesLetTheLandscapeWaitPassAndTheReleaseRebuildsOnce)
{
    AVoxelWorld* VoxelWorld = SpawnVoxelWorld(3);
    // The world's first build has to finish before the count is taken, or its states would be
    // added to the difference checked at the end.
    FramesUntilIdle();
    const int32 StatesBefore = VoxelWorld->GetRuntime()->GetNumCompletedStates();
    RunStages({MakeTemplate<URZ_WorldGenerationStageBegin_Task>()});
    for (int32 Index = 0; Index < 3; ++Index)
    {
        AVoxelStampActor* Stamp = World->SpawnActor<AVoxelStampActor>(AVoxelStampActor::StaticClass(), FVector(Index * 1000.0, 0.0, 0.0),
                                                                       FRotator::ZeroRotator);
        Stamp->GetStampComponent()->SetStamp(MakeShared<FVoxelHeightGraphStamp>());
        // Each stamp gets a frame of its own, so the voxel world has the chance to react to each
        // one; otherwise a single rebuild could simply come from all three arriving in the same
        // frame.
        Frame();
    }
    // Not processing although stamps are waiting: this is what lets a wait for the landscape pass
    // during the hold.
    EXPECT_FALSE(VoxelWorld->IsProcessingNewState());
    RunStages({MakeTemplate<URZ_WorldGenerationStageBeforeFoliage_Task>()});
    // No frame has run since the release, so the rebuild must have been started by the stage
    // itself.
    EXPECT_TRUE(VoxelWorld->IsProcessingNewState());
    FramesUntilIdle();
    EXPECT_EQ(VoxelWorld->GetRuntime()->GetNumCompletedStates(), StatesBefore + 1);
}

// Runs Begin three times with the same controller: with no start actor, with one at the origin and
// with one elsewhere. Only the last run may move anything.
TEST_F(FWorldGenerationStages, BeginMovesAControllerWithoutPawnToTheStartPOI)
{
    // Spawns a controller only when the world has none, so the one set up here is also the one
    // GetFirstPlayerController returns.
    if (!World->GetFirstPlayerController())
    {
        World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector(10.0, 20.0, 30.0), FRotator::ZeroRotator);
    }
    APlayerController* Controller = World->GetFirstPlayerController();
    ASSERT_NE(Controller, nullptr);
    // A possessed pawn would lead Begin down another path, which the next test covers.
    ASSERT_EQ(Controller->GetPawn(), nullptr);

    FLogCapture Missing;
    RunStages({MakeTemplate<URZ_WorldGenerationStageBegin_Task>()});
    EXPECT_TRUE(Missing.Contains(LogTarnwickName, ELogVerbosity::Warning,
                                 TEXT("World generation stage: no player start or StartPOI actor found, camera not moved.")));

    // A StartPOI actor at the origin counts as not found; elsewhere it is the start.
    AActor* Start = World->SpawnActor<AVoxelStampActor>(AVoxelStampActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    // The tag marks the actor as the start; its class does not matter here, so a plain stamp actor
    // will do.
    Start->Tags.Add(FName(TEXT("StartPOI")));
    FLogCapture AtOrigin;
    RunStages({MakeTemplate<URZ_WorldGenerationStageBegin_Task>()});
    EXPECT_TRUE(AtOrigin.Contains(TEXT("no player start or StartPOI actor found")));

    // The actor is moved, not replaced: the next Begin has to look up its present location and not
    // reuse the earlier "not found" result.
    Start->SetActorLocation(FVector(4000.0, 5000.0, 600.0));
    // A new capture for this run keeps the messages of the two earlier runs out of the counts
    // below.
    FLogCapture Moved;
    RunStages({MakeTemplate<URZ_WorldGenerationStageBegin_Task>()});
    EXPECT_EQ(Moved.Count(FString::Printf(TEXT("World generation stage: moved '%s' from "), *Controller->GetName())), 1);
    EXPECT_EQ(Moved.Count(TEXT("to start location X=4000.000 Y=5000.000 Z=600.000 (actor tagged StartPOI).")), 1)
        << "the controller is its own view target and moves once";
    EXPECT_EQ(Controller->GetActorLocation(), FVector(4000.0, 5000.0, 600.0));
    ASSERT_NE(Controller->PlayerCameraManager, nullptr);
    EXPECT_EQ(Controller->PlayerCameraManager->GetCameraLocation(), FVector(4000.0, 5000.0, 600.0)) << "the camera updates at once";
    EXPECT_TRUE(Moved.Contains(LogTarnwickName, ELogVerbosity::Log,
                               FString::Printf(TEXT("World generation stage (after move): camera at X=4000.000 Y=5000.000 Z=600.000, view target '%s', pawn 'none'."),
                                               *Controller->GetName())));
}

// Covers both sides of the choice: a spectator pawn only watches and may be moved along with the
// view target, while a pawn the player plays keeps its place and so does the camera.
TEST_F(FWorldGenerationStages, BeginMovesTheViewingPawnAndTheViewTargetButLeavesAPlayedPawnAlone)
{
    if (!World->GetFirstPlayerController())
    {
        World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    }
    APlayerController* Controller = World->GetFirstPlayerController();
    ASSERT_NE(Controller, nullptr);
    ASSERT_NE(Controller->PlayerCameraManager, nullptr);
    AActor* POI = World->SpawnActor<AVoxelStampActor>(AVoxelStampActor::StaticClass(), FVector(700.0, 800.0, 90.0), FRotator::ZeroRotator);
    POI->Tags.Add(FName(TEXT("StartPOI")));

    // A spectator pawn moves; a view target elsewhere (a camera actor) moves with it.
    ASpectatorPawn* Spectator = World->SpawnActor<ASpectatorPawn>(ASpectatorPawn::StaticClass(), FVector(1.0, 2.0, 3.0), FRotator::ZeroRotator);
    Controller->Possess(Spectator);
    ASSERT_EQ(Controller->GetViewTarget(), Spectator);
    // A player start actor serves as the separate view target. It is not added to the player start
    // subsystem, so the tagged actor still decides where Begin moves things.
    AActor* CameraActor = World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(-50.0, 0.0, 0.0), FRotator::ZeroRotator);
    Controller->SetViewTarget(CameraActor);
    FLogCapture Moved;
    RunStages({MakeTemplate<URZ_WorldGenerationStageBegin_Task>()});
    EXPECT_EQ(Spectator->GetActorLocation(), FVector(700.0, 800.0, 90.0));
    EXPECT_EQ(CameraActor->GetActorLocation(), FVector(700.0, 800.0, 90.0));
    EXPECT_EQ(Controller->PlayerCameraManager->GetCameraLocation(), FVector(700.0, 800.0, 90.0));
    // One message for the spectator and one for the view target, which are different actors here;
    // in the test before, both roles fell to the controller and gave one message.
    EXPECT_EQ(Moved.Count(TEXT("World generation stage: moved '")), 2);
    EXPECT_TRUE(Moved.Contains(FString::Printf(TEXT("view target '%s', pawn '%s'."), *CameraActor->GetName(), *Spectator->GetName())));

    // A pawn the player plays is not moved, and neither is the camera.
    ADefaultPawn* Played = World->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), FVector(5.0, 6.0, 7.0), FRotator::ZeroRotator);
    Controller->Possess(Played);
    EXPECT_EQ(Controller->GetViewTarget(), Played);
    // The camera manager still holds the location from the first run. Updating it now puts it at
    // the played pawn, so the check after Begin compares against 5, 6, 7 and not 700, 800, 90.
    Controller->PlayerCameraManager->UpdateCamera(0.0f);
    // Gives the start a new location, so that a wrong move would be visible in the pawn and in the
    // camera.
    POI->SetActorLocation(FVector(1500.0, 0.0, 0.0));
    FLogCapture Kept;
    RunStages({MakeTemplate<URZ_WorldGenerationStageBegin_Task>()});
    EXPECT_EQ(Played->GetActorLocation(), FVector(5.0, 6.0, 7.0));
    EXPECT_EQ(Controller->PlayerCameraManager->GetCameraLocation(), FVector(5.0, 6.0, 7.0));
    EXPECT_EQ(Kept.Count(TEXT("World generation stage: moved '")), 0);
    EXPECT_TRUE(Kept.Contains(FString::Printf(TEXT("World generation stage: player already possesses '%s' at X=5.000 Y=6.000 Z=7.000, camera not moved"),
                                              *Played->GetName())));
}

// Registered player starts take precedence over the tagged actor, which is placed far off at 9000,
// 9000, 900 so that using it or mixing it in would change the result.
TEST_F(FWorldGenerationStages, BeginTakesTheAverageOfTheRegisteredPlayerStartsBeforeTheStartPOI)
{
    if (!World->GetFirstPlayerController())
    {
        World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    }
    APlayerController* Controller = World->GetFirstPlayerController();
    ASSERT_NE(Controller, nullptr);
    ASSERT_EQ(Controller->GetPawn(), nullptr);
    AActor* POI = World->SpawnActor<AVoxelStampActor>(AVoxelStampActor::StaticClass(), FVector(9000.0, 9000.0, 900.0), FRotator::ZeroRotator);
    POI->Tags.Add(FName(TEXT("StartPOI")));
    URZ_PlayerStartSubsystem* Starts = World->GetSubsystem<URZ_PlayerStartSubsystem>();
    ASSERT_NE(Starts, nullptr);
    Starts->AddPlayerStart(World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(1000.0, 2000.0, 300.0), FRotator::ZeroRotator));
    Starts->AddPlayerStart(World->SpawnActor<APlayerStart>(APlayerStart::StaticClass(), FVector(3000.0, 0.0, 500.0), FRotator::ZeroRotator));

    FLogCapture Moved;
    RunStages({MakeTemplate<URZ_WorldGenerationStageBegin_Task>()});
    // Averaged per axis: X (1000 + 3000) / 2 = 2000, Y (2000 + 0) / 2 = 1000, Z (300 + 500) / 2 =
    // 400.
    EXPECT_EQ(Moved.Count(TEXT("to start location X=2000.000 Y=1000.000 Z=400.000 (average of 2 player start(s)).")), 1);
}

// Sets the pin directly on a registered location and runs End without a Begin before it, so
// unpinning does not depend on the earlier stages.
TEST_F(FWorldGenerationStages, EndUnpinsThePinnedLocations)
{
    URZ_LocationsWorldSubsystem* Locations = World->GetSubsystem<URZ_LocationsWorldSubsystem>();
    ASSERT_NE(Locations, nullptr);
    URZ_LocationPrimaryDataAsset* Type = MakeTemplate<URZ_LocationPrimaryDataAsset>();
    URZ_Location* Location = Locations->RegisterLocation(Type, FPCGPoint());
    ASSERT_NE(Location, nullptr);
    Location->bPinned = true;
    RunStages({MakeTemplate<URZ_WorldGenerationStageEnd_Task>()});
    EXPECT_FALSE(Location->IsPinned());
}

// Registers a command that records the world it is called with, then runs End with the setting
// off, with it on, and with it on after the command is gone.
TEST_F(FWorldGenerationStages, EndRunsTheProfilerCsvCommandForItsWorldOnlyWhenAsked)
{
    const TCHAR* const CommandName = TEXT("tw.PCGProfiler.WriteCsv");
    TArray<UWorld*> Calls;
    IConsoleCommand* Command = IConsoleManager::Get().RegisterConsoleCommand(
        CommandName, TEXT("test stand-in"), FConsoleCommandWithWorldDelegate::CreateLambda([&Calls](UWorld* InWorld) { Calls.Add(InWorld); }));
    ASSERT_NE(Command, nullptr) << "the stand-in takes the name until the generation profiler registers it";

    SetCVar(TEXT("tw.Tasks.WorldGenerationStage.WriteProfilerCsvAtEnd"), TEXT("0"));
    RunStages({MakeTemplate<URZ_WorldGenerationStageEnd_Task>()});
    EXPECT_EQ(Calls.Num(), 0);

    SetCVar(TEXT("tw.Tasks.WorldGenerationStage.WriteProfilerCsvAtEnd"), TEXT("1"));
    RunStages({MakeTemplate<URZ_WorldGenerationStageEnd_Task>()});
    // Has to come before the ASSERT below, which leaves the function on failure: the lambda refers
    // to the local Calls, and a command still registered would outlive it.
    IConsoleManager::Get().UnregisterConsoleObject(Command, false);
    ASSERT_EQ(Calls.Num(), 1);
    EXPECT_EQ(Calls[0], World);

    // Without the command the engine says so in the log.
    FLogCapture Missing;
    // The setting is still 1, so End issues the command again, this time with nobody to answer it.
    RunStages({MakeTemplate<URZ_WorldGenerationStageEnd_Task>()});
    EXPECT_TRUE(Missing.Contains(TEXT("Command not recognized: tw.PCGProfiler.WriteCsv")));
}
