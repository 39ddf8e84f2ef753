// The world debugger captures the program's own generated world while it is made and plays: a
// capture each frame (as a debugger session would) keeps the world observed, so its observers record
// the location placement, the population passes and the streaming demand of the real systems.

#include "GeneratedWorldRun.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugObservation.h"
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "RZ_ProximitySpawningSubsystem.h"
#include "GameFramework/Pawn.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "System/TarnwickHeadlessSession.h"
#include "TempSavedFolder.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

namespace
{
// What the captures saw over the run.
struct FSeen
{
    int32 Captures = 0;
    int32 MostClients = 0;
    FString PlayerKey;
    int32 MostPlacementReports = 0;
    int32 MostPlacementResults = 0;
    bool bPopulationSampled = false;
    int32 MostSampledSources = 0;
    bool bDemandPublished = false;
    int32 MostDemandSources = 0;
    bool bSourceAdded = false;
    bool bStreamingUpdates = false;
    int32 MostStreamingSources = 0;
};

void CaptureEachFrame(FSeen& Seen)
{
    UWorld* World = GEngine ? GEngine->GetCurrentPlayWorld() : nullptr;
    if (!World || World->IsTearingDown()) return;
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, FBox2D(FVector2D(-2.0e6, -2.0e6), FVector2D(2.0e6, 2.0e6)), FRZ_WorldDebugQuery());
    ++Seen.Captures;
    int32 Clients = 0;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (Entry.Layer != ERZ_WorldDebugLayer::Clients || !Entry.bHasPosition) continue;
        ++Clients;
        Seen.PlayerKey = Entry.Key;
    }
    Seen.MostClients = FMath::Max(Seen.MostClients, Clients);

    // The content's gnome is no streaming source, so the world's spatial streaming never updates;
    // the player's pawn becomes one, as a streamed level's source actor would be.
    URZ_SpatialLoadingSubsystem* Streaming = World->GetSubsystem<URZ_SpatialLoadingSubsystem>();
    if (Streaming && Streaming->StreamingSources.IsEmpty())
    {
        for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
        {
            APawn* Pawn = Cast<APawn>(Entry.Object.Get());
            if (Entry.Layer != ERZ_WorldDebugLayer::Clients || !Pawn || !Pawn->HasActorBegunPlay()) continue;
            URZ_SpatialStreamingSourceComponent* Source = NewObject<URZ_SpatialStreamingSourceComponent>(Pawn);
            Source->RegisterComponent();
            if (!Source->HasBegunPlay()) Source->BeginPlay();
            Seen.bSourceAdded = true;
            break;
        }
    }

    if (const URZ_WorldDebugLocationObservation* Locations = World->GetSubsystem<URZ_WorldDebugLocationObservation>())
    {
        Seen.MostPlacementReports = FMath::Max(Seen.MostPlacementReports, Locations->NumReports());
    }
    // A provider asks for every spawn manager's sample, which keeps the managers sampled.
    if (const URZ_ProximitySpawningSubsystem* Spawning = World->GetSubsystem<URZ_ProximitySpawningSubsystem>())
    {
        for (const URZ_ProximitySpawnManager* Manager : Spawning->GetProximitySpawnManagers())
        {
            const FRZ_WorldDebugPopulationSample& Sample = GetPopulationSample(Manager);
            if (!Sample.bSampled) continue;
            Seen.bPopulationSampled = true;
            Seen.MostSampledSources = FMath::Max(Seen.MostSampledSources, Sample.Sources.Num());
        }
    }
    if (Streaming)
    {
        Seen.bStreamingUpdates |= Streaming->IsUpdateTimerRunning();
        Seen.MostStreamingSources = FMath::Max(Seen.MostStreamingSources, Streaming->StreamingSources.Num());
    }
    if (const URZ_WorldDebugSpatialObservation* Spatial = World->GetSubsystem<URZ_WorldDebugSpatialObservation>())
    {
        const FRZ_WorldDebugSpatialDemand& Demand = Spatial->GetDemand();
        Seen.bDemandPublished |= Demand.DemandTime.has_value();
        Seen.MostDemandSources = FMath::Max(Seen.MostDemandSources, Demand.Samples.Num());
    }
}
}

TEST(WorldDebugProgramCapture, TheGeneratedWorldsPlayerPlacementPopulationAndStreamingAreObserved)
{
    const FTempSavedFolder Saved("tw-world-debug-capture");
    FSeen Seen;
    // Real seconds: longer than one period of the streaming update (2 s), and long enough for a few
    // proximity passes on a slow machine (a sanitizer build under load makes frames of a second).
    const FGeneratedWorldRun Program = RunGeneratedWorld(TEXT("Debugged"), 1234, 6.0, [&Seen] { CaptureEachFrame(Seen); });
    const std::string& Out = Program.Out;
    ASSERT_EQ(Program.ExitCode, ETarnwickExitCode::Success) << Program.Err;

    EXPECT_GT(Seen.Captures, 0);
    EXPECT_EQ(Seen.MostClients, 1) << "the player's gnome";
    EXPECT_EQ(Seen.PlayerKey.Left(7), TEXT("player:"));
    EXPECT_GT(Seen.MostPlacementReports, 0) << "the location placer's pass, recorded while observed\n" << Out;
    EXPECT_TRUE(Seen.bPopulationSampled) << "a proximity pass over the player";
    EXPECT_EQ(Seen.MostSampledSources, 1);
    EXPECT_TRUE(Seen.bSourceAdded);
    EXPECT_TRUE(Seen.bDemandPublished) << "a streaming update's demand; updates " << Seen.bStreamingUpdates << ", sources "
                                       << Seen.MostStreamingSources;
    EXPECT_GE(Seen.MostDemandSources, 1);
}
