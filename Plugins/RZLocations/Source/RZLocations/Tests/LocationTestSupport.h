#pragma once

// What the locations tests share: a playing world with its locations subsystem, a temporary
// project whose content folder holds level documents, console variables set for a scope, an
// activation counter and location types.

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "HAL/IConsoleManager.h"
#include "LocationTestActors.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "Math/Vector.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class UWorld;
class URZ_Location;
class URZ_LocationsWorldSubsystem;

// Counts a location's activations (a dynamic event, bound by function name) and keeps the profiler
// scopes open at the last one.
class URZTestActivationCounter : public UObject
{
    DECLARE_CLASS(URZTestActivationCounter, UObject)

public:
    void HandleActivated();
    int32 Activations = 0;
    std::vector<std::string> ScopesAtActivation;
};

// Sets a console variable for the length of a scope, then puts back the value it had.
class FScopedCVar
{
public:
    FScopedCVar(TAutoConsoleVariable<FString>& InVariable, const TCHAR* Value);
    FScopedCVar(TAutoConsoleVariable<bool>& InVariable, bool bValue);
    ~FScopedCVar();
    FScopedCVar(const FScopedCVar&) = delete;
    FScopedCVar& operator=(const FScopedCVar&) = delete;

private:
    IConsoleVariable* Variable;
    FString Saved;
};

// A temporary project folder (named after Prefix and the process) for the length of a scope; level
// documents written to it are found as "/Game/Locations/<Name>". The previous project folder comes
// back, and the temporary one is removed, when it goes.
class FScopedLocationsProject
{
public:
    explicit FScopedLocationsProject(const char* Prefix);
    ~FScopedLocationsProject();
    FScopedLocationsProject(const FScopedLocationsProject&) = delete;
    FScopedLocationsProject& operator=(const FScopedLocationsProject&) = delete;

    // Writes Content/Locations/<Name>.json.
    static bool WriteLevel(const TCHAR* Name, const TCHAR* Text);

private:
    FString PreviousProjectDir;
    FString ProjectDir;
};

// The level "/Game/Locations/<Name>.<Name>".
TSoftObjectPtr<UWorld> LocationLevelRef(const TCHAR* Name);

// Name with a serial number of its own, for assets made while objects of earlier tests may not have
// been collected yet.
FName UniqueTestName(const TCHAR* Name);

// A location type in the transient package whose bounds reach HalfSize around its origin (no bounds
// when HalfSize is negative).
URZ_LocationPrimaryDataAsset* MakeLocationType(FName Name, double HalfSize);

// A playing world with its locations subsystem. Counters made by CountActivations stay rooted until
// the world is ended.
class FLocationsWorldTest : public ::testing::Test
{
protected:
    UWorld* World = nullptr;
    URZ_LocationsWorldSubsystem* Subsystem = nullptr;

    void TearDown() override;

    void StartWorld(const TCHAR* MapName);
    void EndWorld();

    void Tick(int32 Frames = 1);

    URZ_Location* Place(URZ_LocationPrimaryDataAsset* Type, const FTransform& Transform);
    URZ_Location* Place(URZ_LocationPrimaryDataAsset* Type, const FVector& Position, const FRotator& Rotation = FRotator::ZeroRotator);

    URZTestActivationCounter* CountActivations(URZ_Location* Location);

    ARZTestGenSourceActor* SpawnSource(const FVector& Position);

    TArray<URZ_Location*> Active() const;

private:
    TArray<URZTestActivationCounter*> Counters;
};
