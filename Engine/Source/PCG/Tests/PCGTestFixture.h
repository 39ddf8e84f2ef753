/*
 * Gives tests a playing game world with its PCG subsystem, plus helpers to spawn volumes, load
 * graphs and step frames. SetUp sets the console variables, brings the world into play and hands
 * the subsystem a clock that reads ClockSeconds; TearDown destroys the world and puts the
 * variables back. Time has two sources: Frame advances the world by a thirtieth of a second, while
 * ClockSeconds moves only when a test assigns it. A derived fixture calls SetUp of this class
 * first, because its objects need World.
 */
#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "Elements/PCGBasicElements.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "PCGComponent.h"
#include "PCGGenSourceComponent.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

// A playing game world with the generation scheduler on a clock that only moves when told to.
class FPCGWorldFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetVariable(TEXT("pcg.FrameTime"), TEXT("5"));
        SetVariable(TEXT("pcg.RuntimeGeneration.Enable"), TEXT("1"));
        SetVariable(TEXT("pcg.RuntimeGeneration.NumGeneratingComponents"), TEXT("2"));
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("PCGMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("PCGMap")));
        World->BeginPlay();
        Subsystem = UPCGSubsystem::GetInstance(World);
        ASSERT_NE(Subsystem, nullptr);
        // The lambda reads the member through this on each call, so a new value in ClockSeconds
        // counts at once, without setting the clock again.
        Subsystem->SetClock([this]() { return ClockSeconds; });
    }

    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        // Cleared before the collection so that the fixture no longer holds a pointer to a
        // destroyed world.
        World = nullptr;
        CollectGarbage();
        // Console variables belong to the process, not to the world, so a value changed by one
        // test would otherwise reach the next.
        SetVariable(TEXT("pcg.FrameTime"), TEXT("5"));
        SetVariable(TEXT("pcg.RuntimeGeneration.Enable"), TEXT("1"));
        SetVariable(TEXT("pcg.RuntimeGeneration.NumGeneratingComponents"), TEXT("2"));
    }

    static void SetVariable(const TCHAR* Name, const TCHAR* Value)
    {
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
        // Ends only this helper on an unknown name; the calling test runs on, marked as failed.
        ASSERT_NE(Variable, nullptr) << Name;
        Variable->Set(Value, ECVF_SetByConsole);
    }

    void Frame()
    {
        // Queued game-thread tasks run before the tick, so their results are there when the world
        // ticks.
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        World->Tick(LEVELTICK_All, 1.0f / 30.0f);
    }
    // Frames until the component stops generating (at most Limit); answers the frames taken.
    int32 FramesUntilGenerated(UPCGComponent* Component, int32 Limit = 100)
    {
        int32 Count = 0;
        // A component that is already idle gives 0. A result equal to Limit can mean that it is
        // still generating, so callers should compare against the limit.
        while (Component->IsGenerating() && Count < Limit)
        {
            Frame();
            ++Count;
        }
        return Count;
    }

    APCGVolume* SpawnVolume(UPCGGraph* Graph, EPCGComponentGenerationTrigger Trigger, const FVector& Location = FVector::ZeroVector,
                            const FVector& Extent = FVector(1000.0, 1000.0, 100.0))
    {
        // Spawning is deferred so that extent, graph and trigger are in place before
        // FinishSpawning completes the actor.
        APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(Location));
        Volume->BoxExtent = Extent;
        Volume->GetPCGComponent()->Graph = Graph;
        Volume->GetPCGComponent()->GenerationTrigger = Trigger;
        Volume->FinishSpawning(FTransform(Location));
        return Volume;
    }

    UPCGGraph* LoadGraph(const FString& Json)
    {
        FString Error;
        UPCGGraph* Graph = UPCGGraph::LoadFromJson(Json, World, NAME_None, Error);
        // Not fatal, since the function returns a value: a caller has to check for null before
        // using the graph.
        EXPECT_NE(Graph, nullptr) << *Error;
        return Graph;
    }

    // Grid -> density noise -> density filter -> offset -> attribute.
    static FString FiveNodeGraphJson(float CellSize = 100.0f)
    {
        // The text is a printf format with one placeholder, so 100 is written as 100.0, and a
        // literal percent sign added to the JSON would have to be doubled.
        return FString::Printf(R"({
            "Nodes": [
                {"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": %.1f, "PointExtent": 25}},
                {"Name": "Noise", "Class": "UPCGDensityNoiseSettings", "Settings": {"DensityMin": 0, "DensityMax": 1}},
                {"Name": "Filter", "Class": "UPCGDensityFilterSettings", "Settings": {"LowerBound": 0.5, "UpperBound": 1}},
                {"Name": "Offset", "Class": "UPCGTransformPointsSettings", "Settings": {"OffsetMin": {"X": 0, "Y": 0, "Z": 10}, "OffsetMax": {"X": 0, "Y": 0, "Z": 10}}},
                {"Name": "Tag", "Class": "UPCGAddAttributeSettings", "Settings": {"AttributeName": "Height", "Value": 2.5}}
            ],
            "Edges": [
                {"From": "Grid", "FromPin": "Out", "To": "Noise", "ToPin": "In"},
                {"From": "Noise", "To": "Filter"},
                {"From": "Filter", "To": "Offset"},
                {"From": "Offset", "To": "Tag"}
            ]
        })",
                               CellSize);
    }

    static const UPCGPointData* FirstPoints(const UPCGComponent* Component)
    {
        const TArray<FPCGTaggedData>& Items = Component->GetGeneratedGraphOutput().TaggedData;
        // Null both when nothing was generated and when the first item is not point data; later
        // items are not looked at.
        return Items.IsEmpty() ? nullptr : Cast<UPCGPointData>(Items[0].Data);
    }

    UWorld* World = nullptr;
    UPCGSubsystem* Subsystem = nullptr;
    double ClockSeconds = 0.0;
};
