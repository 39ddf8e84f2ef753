#pragma once

// The capture services: world subsystems of one abstract base, one instance of each concrete
// service per world (game worlds and the editor world, never in a commandlet). Providers add
// observations, resource providers contribute to the statistics, the action provider performs the
// debugger's actions, and observers listen to a system only while a debugger watches the world.
//
// Keep-alive: every capture keeps its world observed for 6 s. ObserveWorld raises the deadline of
// the world (a process-wide map guarded by a reader-writer lock, plus the latest deadline as an
// atomic so that IsWorldObserved answers without the lock once every deadline has passed) and of
// each observer of the world; an observer starts on its first keep-alive and stops within 0.25 s
// of its deadline.

#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "Internationalization/Text.h"
#include "Math/Vector.h"
#include "Misc/Optional.h"
#include "Math/Vector2D.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"

class APlayerController;
class UPCGManagedResource;
struct FRZ_WorldDebugFrame;

class URZ_WorldDebugService : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_WorldDebugService, UWorldSubsystem)

public:
    URZ_WorldDebugService() = default;
    // Only when the debugger is enabled and the outer's world is a game world or the editor world.
    bool ShouldCreateSubsystem(UObject* Outer) const override;
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
};

// Adds observations during a capture.
class URZ_WorldDebugProvider : public URZ_WorldDebugService
{
    DECLARE_CLASS(URZ_WorldDebugProvider, URZ_WorldDebugService)

public:
    URZ_WorldDebugProvider() = default;
    virtual void Capture(FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds) {}
    virtual void PostCapture(FRZ_WorldDebugFrame& Frame) {}
};

// Contributes to the statistics capture.
class URZ_WorldDebugResourceProvider : public URZ_WorldDebugService
{
    DECLARE_CLASS(URZ_WorldDebugResourceProvider, URZ_WorldDebugService)

public:
    URZ_WorldDebugResourceProvider() = default;
    virtual void CaptureResourceStats(FRZ_WorldDebugFrame& Frame) {}
    // True when this service counted the outputs of a generated resource the built-in counting does not know.
    virtual bool CountManagedResource(UPCGManagedResource* Resource) { return false; }
    // Adds the objects that an object's generated content references.
    virtual void CollectReferences(UObject* Object, TArray<UObject*>& References) {}
};

// Where the generation preview stands. No state uses 1.
enum class ERZ_WorldDebugGenerationState : uint8
{
    // No run can start here: no preview controller, not an editor world, or no task collection.
    Unavailable = 0,
    // Nothing runs, the world holds no results and a task collection is configured.
    Ready = 2,
    Queued = 3,
    Preparing = 4,
    Generating = 5,
    Cancelling = 6,
    CleaningUp = 7,
    // A run is active while the world's game is paused.
    Paused = 8,
    // The run ended and its results stay in the world.
    Retained = 9,
    // The run ended with results, without retention.
    Completed = 10,
    // A run exists but neither runs nor holds results.
    Idle = 11,
    // The controller's message or the run's error is set.
    Failed = 12,
};

// One step of a preview run as the status shows it.
struct FRZ_WorldDebugGenerationStepRow
{
    // Filled by the front end when it prepares the run.
    FText Label;
    FText Detail;
    FText Tooltip;
    uint8 Kind = 0;
    // The row's preview task in the run's task list.
    TOptional<int32> TaskIndex;
    // From the task's progress and flags.
    int32 Completed = 0;
    int32 InProgress = 0;
    bool bStarted = false;
    bool bFinished = false;
    int32 Retained = 0;
    // The task has not started while the run runs and does not clean up.
    bool bPending = false;
    // Filled by the front end.
    uint8 Marker = 0;
};

// What the generation preview reports of itself. The default is the unavailable status.
struct FRZ_WorldDebugGenerationStatus
{
    ERZ_WorldDebugGenerationState State = ERZ_WorldDebugGenerationState::Unavailable;
    bool bHasResults = false;
    bool bCanGenerate = false;
    bool bRunning = false;
    bool bCanCancel = false;
    bool bCanCleanup = false;
    FText Label = FText::FromString(TEXT("Generation unavailable"));
    FText Detail;
    FText SecondaryDetail;
    TOptional<int32> ReportedNumber;
    bool bPreviewOption = false;
    TArray<FRZ_WorldDebugGenerationStepRow> Steps;
};

// Performs the debugger's actions; the game's own actions define what they do.
class URZ_WorldDebugActionProvider : public URZ_WorldDebugService
{
    DECLARE_CLASS(URZ_WorldDebugActionProvider, URZ_WorldDebugService)

public:
    URZ_WorldDebugActionProvider() = default;
    virtual bool CanQuickTravel(APlayerController* Controller) const { return false; }
    // Travels the controller's pawn to a map position (X and Y; the height is the provider's to find).
    // True when the travel was taken on: OnDone is then told once whether it was handed on and why
    // not. False leaves OnDone uncalled; the base travels nowhere.
    virtual bool RequestQuickTravel(APlayerController* Controller, const FVector2D& Destination, bool bSkipLoading,
                                    TFunction<void(bool bSuccess, const FString& Message)> OnDone)
    {
        return false;
    }
    virtual int32 GetGenerationOption() const { return 0; }
    virtual void SetGenerationOption(int32 Option) {}
    virtual bool IsGenerationRunning() const { return false; }
    virtual void StartGeneration() {}
    virtual FRZ_WorldDebugGenerationStatus GetGenerationStatus() const { return FRZ_WorldDebugGenerationStatus(); }
    virtual void StopGeneration() {}
};

// Listens to a system while a debugger keeps the world observed.
class URZ_WorldDebugObserver : public URZ_WorldDebugService
{
    DECLARE_CLASS(URZ_WorldDebugObserver, URZ_WorldDebugService)

public:
    URZ_WorldDebugObserver() = default;

    virtual void StartObserving() {}
    virtual void StopObserving() {}

    // Keeps World observed for Seconds (clamped to 0.1..6): its observers and the process-wide map.
    static void ObserveWorld(UWorld* World, double Seconds);
    // Whether a debugger observed the world recently; safe from any thread.
    static bool IsWorldObserved(const UWorld* World);
    // Keeps this observer running for Seconds (clamped to 0.1..6) from now.
    void KeepAlive(double Seconds);
    bool IsRunning() const { return TickerHandle.IsValid(); }
    double GetDeadline() const { return Deadline; }

    void Deinitialize() override;

protected:
    double Deadline = 0.0;

private:
    bool TickKeepAlive(float DeltaSeconds);
    FTSTicker::FDelegateHandle TickerHandle;
};

// The world's subsystems of the class, in the world's subsystem order.
TArray<URZ_WorldDebugProvider*> GetWorldDebugProviders(const UWorld* World);
TArray<URZ_WorldDebugResourceProvider*> GetWorldDebugResourceProviders(const UWorld* World);
// Out-of-line IsWorldObserved for the game-side providers.
bool IsWorldDebugObserved(const UWorld* World);
// Forgets every observed world (tests start from a process that nobody observed).
void ResetWorldDebugObservationForTesting();
