#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "Engine/AssetManager.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "RZ_CampsiteConsoleVariables.h"
#include "RZ_CampsiteOccupantSpec.h"
#include "RZ_CampsiteSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

// A registered tagged socket of the anchor at Offset from its root.
URZ_TaggedSceneComponent* AddCampsiteSocket(ARZ_CampsiteAnchorActor* Anchor, FGameplayTag Tag, const FVector& Offset);

// An occupant actor with a place of its own.
class ARZCampsiteTestActor : public AActor
{
    DECLARE_CLASS(ARZCampsiteTestActor, AActor)

public:
    ARZCampsiteTestActor();
};

// An occupant that writes what it is asked to do into the log of its fixture, optionally needs an
// asset loaded first, and spawns a plain actor at its sockets.
class URZCampsiteTestOccupant : public URZ_CampsiteOccupantSpec
{
    DECLARE_CLASS(URZCampsiteTestOccupant, URZ_CampsiteOccupantSpec)

public:
    void Populate(ARZ_CampsiteAnchorActor* Anchor) override;
    void Depopulate(ARZ_CampsiteAnchorActor* Anchor) override;
    void GatherAssetsToLoad(TArray<FSoftObjectPath>& OutAssets) const override;

    TArray<FString>* Log = nullptr;
    FSoftObjectPath NeededAsset;
    FGameplayTag SpawnAtSockets;
};

// A standalone game world with an asset manager of its own, campsite data known to it before play
// begins, and tracked player locations fed through the provider.
class FCampsiteTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Campsite data of Tag known to the asset manager (call before StartWorld).
    URZ_CampsiteData* AddData(const TCHAR* Name, FGameplayTag Tag, float Weight = 1.0f, URZ_CampsiteOccupantSpec* Occupant = nullptr);
    URZCampsiteTestOccupant* MakeOccupant(const TCHAR* Name);
    URZ_CampsiteStreamingSettings* MakeSettings(float Dormancy = 300.0f, bool bCanGoDormant = true);
    void StartWorld(ENetMode NetMode = NM_Standalone);
    ARZ_CampsiteAnchorActor* AddAnchor(const FVector& Location, std::initializer_list<FGameplayTag> Tags, URZ_CampsiteStreamingSettings* Settings);
    // Runs the world's timers for Seconds, in steps of Step.
    void Advance(float Seconds, float Step = 1.0f);
    // Lets the queued asynchronous loads complete.
    static void FinishLoads() { FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread); }
    int32 ActiveCount(FGameplayTag Tag) const;

    // Keeps an object of the test alive until the test ends.
    void Keep(UObject* Object)
    {
        Object->AddToRoot();
        Kept.Add(Object);
    }

    TArray<UObject*> Kept;
    UWorld* World = nullptr;
    URZ_CampsiteSubsystem* Campsites = nullptr;
    URZ_CampsiteStreamingSettings* Settings = nullptr;
    TArray<FVector> Players;
    // Whether StartWorld binds the tracked players to Players.
    bool bFeedPlayers = true;
    TArray<FString> Log;
    int32 NextName = 0;
};
