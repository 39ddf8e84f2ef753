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
#include "Math/Vector.h"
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

// What the generation preview reports of itself.
struct FRZ_WorldDebugGenerationStatus
{
    FString Text = TEXT("Generation unavailable");
    int32 Step = 0;
    int32 StepCount = 0;
    float Progress = 0.0f;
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
