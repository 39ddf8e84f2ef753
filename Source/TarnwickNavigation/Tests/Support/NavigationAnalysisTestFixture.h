#pragma once

#include "Navigation/NavGenerationData.h"
#include "Navigation/PurroNavGridSurface.h"
#include "Navigation/PurroSurfaceAnalyzerWorker.h"

#include "Components/BoxComponent.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "GameFramework/Actor.h"

#include <gtest/gtest.h>

class UWorld;

// A blocking box whose extent the test sets before the collision is captured.
class ANavigationAnalyzerBlock : public AActor
{
    DECLARE_CLASS(ANavigationAnalyzerBlock, AActor)

public:
    ANavigationAnalyzerBlock();

    TObjectPtr<UBoxComponent> Box;
};

// A game world with blocking boxes, the trace profiles of a navigation asset and the collision the
// analysis reads.
class NavigationAnalysis : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void AddBlock(const FVector& Centre, const FVector& Extent);

    // The collision as it stands now; the context reads it.
    FNavAnalysisContext Capture();

    // A floor whose top is at TopZ under the whole grid tile (0,0,0) and its neighbours.
    void AddFloor(double TopZ) { AddBlock(FVector(800, 800, TopZ - 250), FVector(2500, 2500, 250)); }

    UWorld* World = nullptr;
    UNavGenerationDataTraceProfiles* Asset = nullptr;
    FNavGenerationData Data;
    FNavTraceProfileSet Profiles;
    TSharedPtr<const FWorldCollisionSnapshot> Collision;
};

// Runs a whole analysis of the grid tile at Location on this thread.
TSharedPtr<PurroSurfaceAnalyzerWorker> RunAnalysis(const FVector& Location, const FNavGenerationData& Data,
                                                   TSharedPtr<const FWorldCollisionSnapshot> Collision,
                                                   const TArray<ESurfaceAnalyzeTask>* Tasks = nullptr);
