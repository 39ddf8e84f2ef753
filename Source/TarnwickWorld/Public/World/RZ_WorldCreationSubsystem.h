#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "RZ_TaskHandle.h"
#include "Subsystems/WorldSubsystem.h"

DECLARE_MULTICAST_DELEGATE(FRZ_OnWorldCreationFinished);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnAnyWorldCreationFinished, UWorld*);

// Starts creating the procedural world when a game world begins play. The server chooses the seed
// (the current world's, a drawn one when it has none, or the mutators' override) and hands it to the
// replicated world seed; every machine then waits for the seed and runs the tasks collection the
// voxel world settings name. Maps without a voxel world never create a world.
class URZ_WorldCreationSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_WorldCreationSubsystem, UWorldSubsystem)

public:
    URZ_WorldCreationSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void OnWorldBeginPlay(UWorld& InWorld) override;

    void OnWorldCreated(FRZ_TaskHandle CompletedTaskHandle);
    bool GetHasFinishedWorldCreation() const { return bHasFinishedWorldCreation; }
    // Raised once the world's creation tasks have all finished (a continued world's save is loaded
    // by then), on every machine that creates the world.
    FRZ_OnWorldCreationFinished& OnWorldCreationFinished() { return WorldCreationFinished; }
    // Raised for every world whose creation has finished, with that world, before its own
    // OnWorldCreationFinished: how the modules above this one that keep per-world services hear of it (the
    // game restarts the mesh-blend activator).
    static FRZ_OnAnyWorldCreationFinished& OnAnyWorldCreationFinished();
    FRZ_TaskHandle GetWorldCreationTaskHandle() const { return WorldCreationTaskHandle; }

    // The seed a server picks: StoredSeed unless it is 0 (none), then a draw from RandomValue (15
    // random bits are used) in 1..32767; a MutatorSeed other than -1 wins over both.
    static int32 ChooseSeed(int32 StoredSeed, int32 MutatorSeed, int32 RandomValue);
    // A seed drawn from the system's entropy source, 1 to 32767: every process draws its own.
    static int32 DrawRandomSeed();

    bool bHasFinishedWorldCreation = false;
    FRZ_TaskHandle WorldCreationTaskHandle;

private:
    FRZ_OnWorldCreationFinished WorldCreationFinished;

    void ChooseAndSetSeed(UWorld& InWorld);
    void OnSeedReady(int32 Seed);
    void StartWorldCreation(int32 Seed, bool bForce);
};
