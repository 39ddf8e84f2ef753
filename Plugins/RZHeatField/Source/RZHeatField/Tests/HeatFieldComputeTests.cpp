#include "Engine/TextureRenderTargetVolume.h"
#include "RZ_HeatFalloffCache.h"
#include "RZ_HeatFieldKernel.h"
#include "RZ_HeatFieldRenderState.h"
#include "Rendering/RenderingThread.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Runs updates the way the rendering thread would, on the test's thread, over a volume of its own.
class FHeatFieldCompute : public ::testing::Test
{
protected:
    void SetUp() override { MakeVolume(16); }
    void TearDown() override
    {
        FlushRenderingCommands();
        if (Volume) Volume->RemoveFromRoot();
        CollectGarbage();
    }

    void MakeVolume(int32 InResolution)
    {
        if (!Volume)
        {
            Volume = NewObject<UTextureRenderTargetVolume>();
            Volume->AddToRoot();
            Volume->ClearColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
        }
        Resolution = InResolution;
        Volume->Init(Resolution, Resolution, Resolution, PF_R32_FLOAT);
        Volume->UpdateResourceImmediate(true);
        FlushRenderingCommands();
    }

    // A source at cell (I, J, K)'s centre, radius in cells, flat falloff at the strength.
    void AddSource(float I, float J, float K, float RadiusCells, float Strength = 1.0f, float Inner = 0.0f)
    {
        const float CellSize = WorldSize / static_cast<float>(Resolution);
        for (float Value : {(I + 0.5f) * CellSize, (J + 0.5f) * CellSize, (K + 0.5f) * CellSize, RadiusCells * CellSize, Inner, 0.0f, 0.0f, 0.0f})
        {
            SourceData.Add(Value);
        }
        for (int32 Sample = 0; Sample < RZHeatFalloffSampleCount; ++Sample) Falloff.Add(Strength);
    }

    FRZ_HeatFieldUpdateInputs Inputs(float Buildup = 1.0f, float Cooldown = 1.0f, bool bHadHistory = true, FIntVector Offset = FIntVector(0, 0, 0))
    {
        FRZ_HeatFieldUpdateInputs Made;
        Made.Resource = Volume->GameThread_GetRenderTargetResource();
        Made.Resolution = Resolution;
        Made.SourceCount = SourceData.Num() / RZHeatFieldCS::FloatsPerSource;
        Made.WorldSize = WorldSize;
        Made.BuildupStep = Buildup;
        Made.CooldownStep = Cooldown;
        Made.bHadHistory = bHadHistory;
        Made.HistoryOffset = Offset;
        for (int32 Axis = 0; Axis < 3; ++Axis) Made.Center[Axis] = Center[Axis];
        Made.State = State;
        Made.SourceData = SourceData;
        Made.FalloffSamples = Falloff;
        return Made;
    }

    void Run(FRZ_HeatFieldUpdateInputs&& Update)
    {
        FRHICommandListImmediate CommandList;
        RenderHeatField(CommandList, MoveTemp(Update));
    }

    const float* Field() const { return Volume->GameThread_GetRenderTargetResource()->GetTextureRHI()->GetTexels(); }
    float At(int32 I, int32 J, int32 K) const { return Field()[(K * Resolution + J) * Resolution + I]; }
    TArray<int32> Permutations() const
    {
        TArray<int32> Ids;
        for (const FRZ_HeatFieldGraphRecord::FDispatch& Dispatch : State->LastGraph.Dispatches) Ids.Add(Dispatch.PermutationId);
        return Ids;
    }

    UTextureRenderTargetVolume* Volume = nullptr;
    int32 Resolution = 16;
    float WorldSize = 1600.0f;
    double Center[3] = {0.0, 0.0, 0.0};
    TArray<float> SourceData;
    TArray<float> Falloff;
    TSharedPtr<FRZ_HeatFieldRenderState> State = std::make_shared<FRZ_HeatFieldRenderState>();
};
}

TEST(HeatFieldShader, PermutationsAndDispatchSizes)
{
    EXPECT_EQ(RZHeatFieldCS::GetPermutationId(true, false, 0), 1);
    EXPECT_EQ(RZHeatFieldCS::GetPermutationId(true, true, 0), 3);
    EXPECT_EQ(RZHeatFieldCS::GetPermutationId(false, false, 2), 8);
    EXPECT_EQ(RZHeatFieldCS::GetPermutationId(true, true, 2), 11);
    TArray<int32> Compiled;
    for (int32 Id = 0; Id < RZHeatFieldCS::NumPermutations; ++Id)
    {
        if (RZHeatFieldCS::ShouldCompilePermutation(Id, 5)) Compiled.Add(Id);
        EXPECT_FALSE(RZHeatFieldCS::ShouldCompilePermutation(Id, 4)) << Id;
    }
    EXPECT_EQ(Compiled, (TArray<int32>{0, 1, 3, 4, 8}));
    EXPECT_EQ(RZHeatFieldCS::GetGroupCount(30), FIntVector(8, 8, 8));
    EXPECT_EQ(RZHeatFieldCS::GetGroupCount(32), FIntVector(8, 8, 8));
    EXPECT_EQ(RZHeatFieldCS::GetGroupCount(33), FIntVector(9, 9, 9));
    EXPECT_STREQ(RZHeatFieldCS::ShaderFile, "HeatField");
    EXPECT_STREQ(RZHeatFieldCS::ShaderDirectory, "/Plugin/RZHeatField");
    EXPECT_STREQ(RZHeatFieldCS::EntryPoint, "MainCS");
}

// The first update builds the target (one source: permutation 1) and blends without history; the
// graph names its resources.
TEST_F(FHeatFieldCompute, FirstUpdateBuildsAndBlendsWithDispatchSizes)
{
    MakeVolume(30);
    AddSource(15, 15, 15, 3.0f, 0.8f);
    Run(Inputs(1.0f, 1.0f, false));
    EXPECT_TRUE(State->LastGraph.bRebuilt);
    EXPECT_EQ(Permutations(), (TArray<int32>{1, 0}));
    for (const FRZ_HeatFieldGraphRecord::FDispatch& Dispatch : State->LastGraph.Dispatches) EXPECT_EQ(Dispatch.GroupCount, FIntVector(8, 8, 8));
    EXPECT_EQ(State->LastGraph.Resources, (TArray<FString>{TEXT("RZHeatField"), TEXT("RZHeatFieldTarget"), TEXT("RZHeatSources"), TEXT("RZHeatFalloff")}));
    EXPECT_FLOAT_EQ(At(15, 15, 15), 0.8f);
    EXPECT_EQ(At(15, 15, 19), 0.0f);
    EXPECT_EQ(At(0, 0, 0), 0.0f);
}

// Unchanged inputs blend only; any change of sources, falloffs, centre or size rebuilds; two sources
// take the multiple-source build.
TEST_F(FHeatFieldCompute, RebuildDetection)
{
    AddSource(8, 8, 8, 2.0f);
    Run(Inputs());
    Run(Inputs());
    EXPECT_FALSE(State->LastGraph.bRebuilt);
    EXPECT_EQ(Permutations(), (TArray<int32>{4}));

    Falloff[0] = 0.5f;  // a strength change reaches the samples
    Run(Inputs());
    EXPECT_TRUE(State->LastGraph.bRebuilt);
    Run(Inputs());
    EXPECT_FALSE(State->LastGraph.bRebuilt);

    SourceData[0] += 1.0f;
    Run(Inputs());
    EXPECT_TRUE(State->LastGraph.bRebuilt);

    Center[2] = 100.0;
    Run(Inputs());
    EXPECT_TRUE(State->LastGraph.bRebuilt);

    WorldSize = 1700.0f;
    Run(Inputs());
    EXPECT_TRUE(State->LastGraph.bRebuilt);

    AddSource(2, 2, 2, 2.0f);
    Run(Inputs());
    EXPECT_EQ(Permutations(), (TArray<int32>{3, 4}));

    // A new texture: rebuild, and no history.
    MakeVolume(16);
    Run(Inputs());
    EXPECT_TRUE(State->LastGraph.bRebuilt);
    EXPECT_EQ(State->LastGraph.HistoryMode, 0);
}

TEST_F(FHeatFieldCompute, HistoryModes)
{
    Resolution = 32;
    MakeVolume(32);
    AddSource(16, 16, 16, 2.0f);
    Run(Inputs());
    struct FCase
    {
        bool bHadHistory;
        FIntVector Offset;
        int32 Mode;
    };
    const FCase Cases[] = {
        {true, FIntVector(0, 0, 0), 1},   {true, FIntVector(31, 0, 0), 2},  {true, FIntVector(32, 0, 0), 0},
        {true, FIntVector(0, -32, 0), 0}, {true, FIntVector(0, 0, -31), 2}, {false, FIntVector(0, 0, 0), 0},
        {false, FIntVector(3, 0, 0), 0},
    };
    for (const FCase& Case : Cases)
    {
        Run(Inputs(1.0f, 1.0f, Case.bHadHistory, Case.Offset));
        EXPECT_EQ(State->LastGraph.HistoryMode, Case.Mode) << Case.Offset.X << " " << Case.Offset.Y << " " << Case.Offset.Z;
        EXPECT_EQ(Permutations().Last(), 4 * Case.Mode);
        EXPECT_EQ(State->LastGraph.Resources.Contains(FString(TEXT("RZHeatFieldHistory"))), Case.Mode == 2);
    }
}

// Heat rises by at most the buildup step and falls by at most the cooldown step; without history the
// previous heat is a cleared field.
TEST_F(FHeatFieldCompute, BlendMovesTowardTheTargetByTheSteps)
{
    AddSource(8, 8, 8, 2.0f, 1.0f);
    Run(Inputs(0.25f, 0.1f, false));
    EXPECT_FLOAT_EQ(At(8, 8, 8), 0.25f);
    Run(Inputs(0.25f, 0.1f));
    EXPECT_FLOAT_EQ(At(8, 8, 8), 0.5f);
    SourceData.Reset();
    Falloff.Reset();
    Run(Inputs(0.25f, 0.1f));
    EXPECT_FLOAT_EQ(At(8, 8, 8), 0.4f);
    Run(Inputs(0.25f, 0.1f, false));
    EXPECT_EQ(At(8, 8, 8), 0.0f);
}

// A moved cube reads its previous heat HistoryOffset cells away; cells from outside start cold.
TEST_F(FHeatFieldCompute, MovedCubeShiftsTheField)
{
    AddSource(8, 8, 8, 1.0f, 1.0f);
    Run(Inputs(1.0f, 0.0f, false));
    ASSERT_FLOAT_EQ(At(8, 8, 8), 1.0f);
    // Moving the cube by +3 cells in x: the warm cell is now at 5; the new target is elsewhere and
    // nothing cools (cooldown 0).
    SourceData.Reset();
    Falloff.Reset();
    AddSource(1, 1, 1, 0.4f, 0.0f);
    Center[0] = 300.0;
    Run(Inputs(0.0f, 0.0f, true, FIntVector(3, 0, 0)));
    EXPECT_EQ(State->LastGraph.HistoryMode, 2);
    EXPECT_FLOAT_EQ(At(5, 8, 8), 1.0f);
    EXPECT_EQ(At(8, 8, 8), 0.0f);
    EXPECT_EQ(At(15, 8, 8), 0.0f);
}

// The falloff's sample 0 is the rim and 31 the centre; the inner fraction holds the centre's sample;
// several sources keep the strongest.
TEST_F(FHeatFieldCompute, FalloffOrientationInnerRadiusAndOverlap)
{
    const float CellSize = WorldSize / static_cast<float>(Resolution);
    auto Ramp = [&](float I, float RadiusCells, float Inner)
    {
        for (float Value : {(I + 0.5f) * CellSize, 8.5f * CellSize, 8.5f * CellSize, RadiusCells * CellSize, Inner, 0.0f, 0.0f, 0.0f})
        {
            SourceData.Add(Value);
        }
        for (int32 Sample = 0; Sample < RZHeatFalloffSampleCount; ++Sample) Falloff.Add(static_cast<float>(Sample) / 31.0f);
    };
    Ramp(4, 4.0f, 0.0f);
    Run(Inputs(1.0f, 1.0f, false));
    EXPECT_FLOAT_EQ(At(4, 8, 8), 1.0f);
    EXPECT_NEAR(At(6, 8, 8), 0.5f, 1e-5f);
    EXPECT_NEAR(At(7, 8, 8), 0.25f, 1e-5f);
    EXPECT_EQ(At(8, 8, 8), 0.0f);

    SourceData.Reset();
    Falloff.Reset();
    Ramp(4, 4.0f, 0.5f);
    Ramp(9, 2.0f, 0.0f);
    Run(Inputs(1.0f, 1.0f, false));
    EXPECT_FLOAT_EQ(At(6, 8, 8), 1.0f);
    EXPECT_NEAR(At(7, 8, 8), 0.5f, 1e-5f);
    // Cell 8: 0 from the first, 0.5 from the second.
    EXPECT_NEAR(At(8, 8, 8), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(At(9, 8, 8), 1.0f);
}

// After the last source goes, with a cooldown of 0.25 each update, the estimate runs 1, just above 0.75,
// 0.5 and 0.25, a tiny positive value, then 0; only then do updates with nothing warm skip all work.
TEST_F(FHeatFieldCompute, ResidualHeatRunsOutThenUpdatesSkip)
{
    AddSource(8, 8, 8, 2.0f);
    Run(Inputs(1.0f, 0.25f));
    EXPECT_EQ(State->ResidualHeat, 1.0f);
    SourceData.Reset();
    Falloff.Reset();
    float Expected = 1.0f;
    for (float Floor : {0.75f, 0.5f, 0.25f})
    {
        Run(Inputs(1.0f, 0.25f));
        Expected = std::nextafter(Expected - 0.25f, 2.0f);
        EXPECT_EQ(State->ResidualHeat, Expected);
        EXPECT_GT(State->ResidualHeat, Floor);
        EXPECT_LT(State->ResidualHeat, Floor + 1e-6f);
    }
    Run(Inputs(1.0f, 0.25f));
    EXPECT_GT(State->ResidualHeat, 0.0f);
    EXPECT_NEAR(State->ResidualHeat, 1.5e-7f, 1e-7f);
    const int32 Graphs = State->NumGraphs;
    Run(Inputs(1.0f, 0.25f));
    EXPECT_EQ(State->ResidualHeat, 0.0f);
    EXPECT_EQ(State->NumGraphs, Graphs + 1);
    Run(Inputs(1.0f, 0.25f));
    Run(Inputs(1.0f, 0.25f));
    EXPECT_EQ(State->NumGraphs, Graphs + 1);
    EXPECT_EQ(State->NumSkipped, 2);
    // A cold update without history drops the estimate at once.
    AddSource(8, 8, 8, 2.0f);
    Run(Inputs(1.0f, 0.25f));
    SourceData.Reset();
    Falloff.Reset();
    Run(Inputs(1.0f, 0.25f, false));
    EXPECT_EQ(State->ResidualHeat, 0.0f);
}

// A volume whose size differs from the update's resolution, or no texture, is left alone.
TEST_F(FHeatFieldCompute, MismatchedOrMissingTextureDoesNothing)
{
    AddSource(8, 8, 8, 2.0f);
    FRZ_HeatFieldUpdateInputs Update = Inputs(1.0f, 1.0f, false);
    Update.Resolution = 32;
    Run(MoveTemp(Update));
    EXPECT_EQ(State->NumGraphs, 0);
    Volume->Init(0, 0, 0, PF_R32_FLOAT);
    Volume->UpdateResourceImmediate(true);
    FlushRenderingCommands();
    Run(Inputs());
    EXPECT_EQ(State->NumGraphs, 0);
}
