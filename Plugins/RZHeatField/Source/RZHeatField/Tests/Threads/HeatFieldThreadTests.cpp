// The heat field across threads: updates travel to the rendering thread as render commands, the kernel
// spreads its groups over the worker pool, and the state dies on the rendering thread.

#include "Engine/TextureRenderTargetVolume.h"
#include "HAL/PlatformTLS.h"
#include "RZ_HeatFalloffCache.h"
#include "RZ_HeatFieldKernel.h"
#include "RZ_HeatFieldRenderState.h"
#include "Misc/QueuedThreadPool.h"
#include "Rendering/RenderingThread.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <vector>

namespace
{
constexpr int32 Resolution = 24;
constexpr float WorldSize = 2400.0f;

// Appends, per source, eight floats to SourceData and one table of samples to FalloffSamples. The
// same count and seed give the same data, which lets two volumes be fed alike; the braced list
// keeps the draws in order, since its elements are evaluated from left to right.
void AddRandomSources(FRZ_HeatFieldUpdateInputs& Inputs, int32 Count, uint32 Seed)
{
    std::mt19937 Random(Seed);
    std::uniform_real_distribution<float> Position(0.0f, WorldSize), Radius(50.0f, 600.0f), Unit(0.0f, 1.0f);
    for (int32 Source = 0; Source < Count; ++Source)
    {
        for (float Value : {Position(Random), Position(Random), Position(Random), Radius(Random), Unit(Random) * 0.5f, 0.0f, 0.0f, 0.0f})
        {
            Inputs.SourceData.Add(Value);
        }
        for (int32 Sample = 0; Sample < RZHeatFalloffSampleCount; ++Sample) Inputs.FalloffSamples.Add(Unit(Random));
    }
    Inputs.SourceCount = Count;
}

// The caller must take the volume off the root again when done with it.
UTextureRenderTargetVolume* MakeVolume()
{
    UTextureRenderTargetVolume* Volume = NewObject<UTextureRenderTargetVolume>();
    Volume->AddToRoot();
    Volume->ClearColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    Volume->Init(Resolution, Resolution, Resolution, PF_R32_FLOAT);
    Volume->UpdateResourceImmediate(true);
    return Volume;
}

FRZ_HeatFieldUpdateInputs MakeInputs(UTextureRenderTargetVolume& Volume, const TSharedPtr<FRZ_HeatFieldRenderState>& State, bool bHadHistory)
{
    FRZ_HeatFieldUpdateInputs Inputs;
    Inputs.Resource = Volume.GameThread_GetRenderTargetResource();
    Inputs.Resolution = Resolution;
    Inputs.WorldSize = WorldSize;
    Inputs.BuildupStep = 0.3f;
    Inputs.CooldownStep = 0.1f;
    Inputs.bHadHistory = bHadHistory;
    Inputs.State = State;
    return Inputs;
}

// The flush comes first: the texels are read on the test thread and must not change while they are
// copied.
std::vector<float> ReadBack(UTextureRenderTargetVolume& Volume)
{
    FlushRenderingCommands();
    const TSharedPtr<FRHITextureVolume> Texture = Volume.GameThread_GetRenderTargetResource()->GetTextureRHI();
    return std::vector<float>(Texture->GetTexels(), Texture->GetTexels() + Texture->GetNumTexels());
}
}

// Commands run one at a time, in order, on one thread that is not the caller's; a flush waits for them.
TEST(RenderingThread, CommandsRunInOrderOnTheirOwnThread)
{
    const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
    std::vector<int32> Order;
    std::atomic<int32> Running{0};
    bool bOverlapped = false;
    bool bOnCaller = false;
    bool bKnowsItsThread = true;
    for (int32 Index = 0; Index < 50; ++Index)
    {
        // Index is captured by value because the loop may move on before the command runs. The
        // other locals are captured by reference, which works because the flush after the loop
        // waits for the commands while those locals still exist.
        ENQUEUE_RENDER_COMMAND(RenderingThreadOrderTest)(
            [&, Index](FRHICommandListImmediate&)
            {
                // fetch_add returns the earlier value, so anything but 0 means another command was
                // between its add and its subtract.
                if (Running.fetch_add(1) != 0) bOverlapped = true;
                if (FPlatformTLS::GetCurrentThreadId() == Caller) bOnCaller = true;
                if (!IsInRenderingThread()) bKnowsItsThread = false;
                // Waiting here would be a deadlock, as the queue could not drain before this very
                // command ended.
                FlushRenderingCommands();  // returns at once on the rendering thread
                Order.push_back(Index);
                Running.fetch_sub(1);
            });
    }
    FlushRenderingCommands();
    ASSERT_EQ(Order.size(), 50u);
    for (int32 Index = 0; Index < 50; ++Index) EXPECT_EQ(Order[Index], Index);
    EXPECT_FALSE(bOverlapped);
    EXPECT_FALSE(bOnCaller);
    EXPECT_TRUE(bKnowsItsThread);
    EXPECT_FALSE(IsInRenderingThread());
    EXPECT_GE(GetNumRenderCommandsRun(TEXT("RenderingThreadOrderTest")), 50);
}

// The same updates through render commands with the kernel on the worker pool give, cell for cell,
// what the kernel gives inline.
TEST(HeatFieldThreads, PooledUpdatesThroughCommandsMatchInlineUpdates)
{
    UTextureRenderTargetVolume* Pooled = MakeVolume();
    UTextureRenderTargetVolume* Inline = MakeVolume();
    FlushRenderingCommands();
    TSharedPtr<FRZ_HeatFieldRenderState> PooledState = std::make_shared<FRZ_HeatFieldRenderState>();
    PooledState->Pool = GThreadPool.Get();
    TSharedPtr<FRZ_HeatFieldRenderState> InlineState = std::make_shared<FRZ_HeatFieldRenderState>();
    const int32 Builds = GetNumRenderCommandsRun(TEXT("RZBuildHeatField"));
    for (int32 Update = 0; Update < 6; ++Update)
    {
        for (const auto& [Volume, State, bQueued] : {std::tuple{Pooled, PooledState, true}, std::tuple{Inline, InlineState, false}})
        {
            FRZ_HeatFieldUpdateInputs Inputs = MakeInputs(*Volume, State, Update > 0);
            // Updates 0 to 3 bring 40, 41, 42 and 43 sources; updates 4 and 5 bring none, so the
            // field there comes from history alone. Update 0 starts without history and update 2
            // shifts it. The seed depends on the update and not on the volume, so both paths get
            // equal input.
            AddRandomSources(Inputs, Update < 4 ? 40 + Update : 0, 7 + static_cast<uint32>(Update));
            Inputs.HistoryOffset = Update == 2 ? FIntVector(2, -1, 0) : FIntVector(0, 0, 0);
            if (bQueued)
            {
                EnqueueBuildHeatField(MoveTemp(Inputs));
            }
            else
            {
                // RenderHeatField runs on the test thread here, so the pooled update queued just
                // before has to finish first, or the two would run at the same time.
                FlushRenderingCommands();
                FRHICommandListImmediate CommandList;
                RenderHeatField(CommandList, MoveTemp(Inputs));
            }
        }
        EXPECT_EQ(ReadBack(*Pooled), ReadBack(*Inline)) << "update " << Update;
    }
    // Six, not twelve, because the inline path calls RenderHeatField directly and queues no
    // command.
    EXPECT_EQ(GetNumRenderCommandsRun(TEXT("RZBuildHeatField")), Builds + 6);
    FlushRenderingCommands();
    EXPECT_EQ(PooledState->NumGraphs, InlineState->NumGraphs);
    EXPECT_EQ(PooledState->ResidualHeat, InlineState->ResidualHeat);
    Pooled->RemoveFromRoot();
    Inline->RemoveFromRoot();
    CollectGarbage();
}

// The release command takes the last reference: the state is destroyed on the rendering thread.
TEST(HeatFieldThreads, ReleaseDropsTheStateOnTheRenderingThread)
{
    struct FWatchedState : FRZ_HeatFieldRenderState
    {
        std::atomic<bool>* bDiedOnRenderingThread = nullptr;
        // make_shared remembers the concrete type, so this destructor runs even when the last
        // reference is a pointer to the base.
        ~FWatchedState() { bDiedOnRenderingThread->store(IsInRenderingThread()); }
    };
    std::atomic<bool> bDiedOnRenderingThread{false};
    auto Watched = std::make_shared<FWatchedState>();
    Watched->bDiedOnRenderingThread = &bDiedOnRenderingThread;
    TSharedPtr<FRZ_HeatFieldRenderState> State = Watched;
    // State must hold the only reference; with Watched still alive the object would die on the
    // test thread at the end of the test.
    Watched.reset();
    const int32 Releases = GetNumRenderCommandsRun(TEXT("RZReleaseHeatField"));
    EnqueueReleaseHeatField(MoveTemp(State));
    EXPECT_EQ(State, nullptr);
    FlushRenderingCommands();
    // The flag starts as false, so this also fails if the state was not destroyed at all by the
    // time of the flush.
    EXPECT_TRUE(bDiedOnRenderingThread.load());
    EXPECT_EQ(GetNumRenderCommandsRun(TEXT("RZReleaseHeatField")), Releases + 1);
}
