/*
 * Plays the part of the biome stamp spawner, so that a test can feed the observation exact numbers
 * and check what it makes of them. A test calls Observe, sends an execution's events with
 * RunSpawner, and reads the outcome as raw reports through ReportsOf or as tables through
 * CaptureStats and the Find helpers. Observe has to come first, because events sent while nothing
 * listens leave no report. FindRow, FindIssue and FindFinding pass a null table or row on as null,
 * so lookups can be nested and checked once at the end.
 */
#pragma once

// A running game world in which the biome view's tests place instanced biome stamps, PCG producers
// and the biome stamp spawner's events, with the world debugger's clock held still.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugServices.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "PCG/RZ_BiomeStampSpawner.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGGraph.h"
#include "Providers/RZ_GameWorldDebugResources.h"
#include "Providers/RZ_WorldDebugBiomesView.h"
#include "UObject/Package.h"
#include "VoxelAssets.h"
#include "VoxelStamp.h"
#include "VoxelStampComponent.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

// One biome type of a spawner execution: the events' target, candidates left and stamps built.
struct FBiomePass
{
    UObject* Metadata = nullptr;
    int32 Target = 0;
    // The expected shortfall is measured against this number and not against Placed: a target of
    // 10 with 6 available is 4 short.
    int32 Available = 0;
    int32 Placed = 0;
};

class FBiomesViewTest : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function; without this check
        // the lines below would go on with a World that may not exist.
        if (HasFatalFailure()) return;
        ResetWorldDebugObservationForTesting();
        // The lambda reads Now at each call, so a test moves time by changing the member. It also
        // holds this, so it must be removed before the fixture is destroyed.
        SetWorldDebugClockForTesting([this] { return Now; });
        // Names of their own per test: objects of earlier tests may not be collected yet.
        static int32 Run = 0;
        ++Run;
        // The process id keeps test processes that run side by side apart, and Run the tests
        // within one: the second test of process 4211 gets /Game/BiomesViewTests4211_2.
        Package = FString::Printf(TEXT("/Game/BiomesViewTests%d_%d"), static_cast<int32>(getpid()), Run);
        Observation = World->GetSubsystem<URZ_WorldDebugBiomeObservation>();
        Resources = World->GetSubsystem<URZ_GameWorldDebugResources>();
        // A fatal failure here makes GoogleTest skip the test body, which is why the helpers use
        // both pointers without a check.
        ASSERT_NE(Observation, nullptr);
        ASSERT_NE(Resources, nullptr);
    }

    void TearDown() override
    {
        FWorldGenerationFixture::TearDown();
        // The clock stays in place while the base class takes the world down, and goes before the
        // fixture that its lambda points to.
        SetWorldDebugClockForTesting(nullptr);
        ResetWorldDebugObservationForTesting();
    }

    UObject* MakeMetadata(const FString& Name)
    {
        UPackage* Outer = CreatePackage(*(Package + TEXT("/") + Name));
        return Keep(NewObject<UVoxelFloatMetadata>(Outer, FName(*Name)));
    }

    UVoxelInstancedStampComponent* SpawnStamps()
    {
        AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        // The fixed name can repeat because the outer is a new actor in each call.
        UVoxelInstancedStampComponent* Component = NewObject<UVoxelInstancedStampComponent>(Actor, FName(TEXT("Stamps")));
        Actor->AddOwnedComponent(Component);
        Component->RegisterComponent();
        return Component;
    }

    // A height-graph stamp; a size of 0 is left out of the overrides.
    static void AddStamp(UVoxelInstancedStampComponent& Component, UObject* Metadata, const FTransform& Transform, float SizeX, float SizeY)
    {
        TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
        Stamp->Transform = Transform;
        if (Metadata) Stamp->ParameterOverrides.Add(FName(TEXT("MicrobiomeMetadata")), FVoxelPinValue::MakeObject(Metadata));
        if (SizeX != 0.0f) Stamp->ParameterOverrides.Add(FName(TEXT("SizeX")), FVoxelPinValue::MakeFloat(SizeX));
        if (SizeY != 0.0f) Stamp->ParameterOverrides.Add(FName(TEXT("SizeY")), FVoxelPinValue::MakeFloat(SizeY));
        Component.AddStamp(Stamp);
    }

    // An actor with a PCG component that has finished a generation.
    UPCGComponent* SpawnProducer(const TCHAR* Name)
    {
        AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        UPCGComponent* Component = NewObject<UPCGComponent>(Actor, FName(Name));
        Actor->AddOwnedComponent(Component);
        Component->RegisterComponent();
        // Set by hand, so no graph runs. A test that needs a busy producer sets a graph and calls
        // Generate itself.
        Component->bGenerated = true;
        return Component;
    }

    // Reports are kept per node: running the spawner again on the same node replaces its report,
    // while a new node adds another.
    UPCGNode* MakeNode() { return Keep(NewObject<UPCGNode>(GetTransientPackage())); }

    void Observe() { URZ_WorldDebugObserver::ObserveWorld(World, 6.0); }

    // One execution of the spawner on the component's node, as the spawner broadcasts it.
    static void RunSpawner(UPCGComponent* Component, const UPCGNode* Node, const TArray<FBiomePass>& Passes, bool bEnd = true)
    {
        using namespace BiomeStampSpawnerDebugEvents;
        FPCGContext Context;
        Context.SourceComponent = Component;
        Context.Node = Node;
        OnBegin().Broadcast(&Context);
        // All origin points go out before the first candidate, because they create the entries;
        // counts for an index without an entry are ignored.
        for (int32 Index = 0; Index < Passes.Num(); ++Index)
        {
            FRZ_BiomeStampRow Row;
            Row.VoxelMetadata = FSoftObjectPath(Passes[Index].Metadata);
            OnOriginPoint().Broadcast(&Context, Index, Row, Passes[Index].Target);
        }
        for (int32 Index = 0; Index < Passes.Num(); ++Index)
        {
            OnStampCandidate().Broadcast(&Context, Index, Passes[Index].Available);
            OnStampBuilt().Broadcast(&Context, Index, Passes[Index].Placed);
        }
        if (bEnd) OnEnd().Broadcast(&Context);
    }

    // The component's reports, copied.
    TArray<URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementReport> ReportsOf(const UPCGComponent* Component)
    {
        TArray<URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementReport> Out;
        Observation->ForEachReport(Component, [&Out](const URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementReport& Report) { Out.Add(Report); });
        return Out;
    }

    // A statistics frame as the statistics capture hands it to the resource providers.
    FRZ_WorldDebugFrame CaptureStats()
    {
        FRZ_WorldDebugFrame Frame;
        Frame.Query.bStats = true;
        // The provider works on a table that is already in the frame. Without this group the
        // capture would add nothing, not even the placement table.
        Frame.Stats.Add(MicroBiomesStatGroup());
        Resources->CaptureResourceStats(Frame);
        return Frame;
    }

    static const FRZ_WorldDebugStatGroup* FindTable(const FRZ_WorldDebugFrame& Frame, const FString& Id)
    {
        return Frame.Stats.FindByPredicate([&Id](const FRZ_WorldDebugStatGroup& Table) { return Table.Id == Id; });
    }
    static const FRZ_WorldDebugStatRow* FindRow(const FRZ_WorldDebugStatGroup* Table, const FString& Key)
    {
        return Table ? Table->Rows.FindByPredicate([&Key](const FRZ_WorldDebugStatRow& Row) { return Row.Key.Equals(Key, ESearchCase::IgnoreCase); })
                     : nullptr;
    }
    static const FRZ_WorldDebugCaptureIssue* FindIssue(const FRZ_WorldDebugStatGroup* Table, const FString& Reason)
    {
        return Table ? Table->CaptureIssues.FindByPredicate([&Reason](const FRZ_WorldDebugCaptureIssue& Issue) { return Issue.Reason == Reason; })
                     : nullptr;
    }
    static const FRZ_WorldDebugStatFinding* FindFinding(const FRZ_WorldDebugStatRow* Row, const TCHAR* Rule)
    {
        return Row ? Row->Findings.FindByPredicate([Rule](const FRZ_WorldDebugStatFinding& Finding) { return Finding.RuleId == FName(Rule); }) : nullptr;
    }
    static FString PlacementKey(const UPCGComponent* Component, const UObject* Metadata)
    {
        return Component->GetPathName() + TEXT(":") + Metadata->GetPathName();
    }

    double Now = 1000.0;
    FString Package;
    // Both subsystems belong to World, so these pointers are good only until the base TearDown.
    URZ_WorldDebugBiomeObservation* Observation = nullptr;
    URZ_GameWorldDebugResources* Resources = nullptr;
};
