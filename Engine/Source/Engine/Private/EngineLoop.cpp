#include "Engine/EngineLoop.h"

#include "ChartingPerformance.h"

#include "Async/TaskGraphInterfaces.h"
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Misc/CoreDelegates.h"
#include "Misc/QueuedThreadPool.h"
#include "Rendering/RenderingThread.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "WorldLogs.h"

FEngineLoop::FEngineLoop()
{
    FTaskGraphInterface::Get();
}

FEngineLoop::~FEngineLoop()
{
    if (bRunning) Exit();
}

bool FEngineLoop::Init(const FInitParams& Params)
{
    if (bRunning || GEngine)
    {
        UE_LOG(LogWorld, Error, TEXT("FEngineLoop::Init: an engine is already running"));
        return false;
    }
    if (!IsInGameThread()) FTaskGraphInterface::Get().AttachToThread(ENamedThreads::GameThread);

    UClass* EngineClass = Params.EngineClass && Params.EngineClass->IsChildOf(UEngine::StaticClass()) ? Params.EngineClass : UEngine::StaticClass();
    GEngine = NewObject<UEngine>(GetTransientPackage(), EngineClass, FName(TEXT("GameEngine")));
    if (!GEngine) return false;
    GEngine->AddToRoot();
    GEngine->Init();
    bRunning = true;

    UClass* InstanceClass = Params.GameInstanceClass && Params.GameInstanceClass->IsChildOf(UGameInstance::StaticClass())
                                ? Params.GameInstanceClass
                                : UGameInstance::StaticClass();
    GameInstance = NewObject<UGameInstance>(GEngine, InstanceClass, FName(TEXT("GameInstance")));
    if (!GameInstance)
    {
        Exit();
        return false;
    }
    if (Params.GameModeClass) GameInstance->SetDefaultGameModeClass(Params.GameModeClass);
    GameInstance->DefaultMap = Params.Map.IsEmpty() ? FString(TEXT("Untitled")) : Params.Map;
    GameInstance->InitializeStandalone();
    GameInstance->StartGameInstance();
    if (!GameInstance->GetWorld())
    {
        UE_LOG(LogWorld, Error, TEXT("FEngineLoop::Init: could not open %s"), *GameInstance->DefaultMap);
        Exit();
        return false;
    }
    LastTime = FPlatformTime::Seconds();
    FCoreDelegates::GetOnFEngineLoopInitComplete().Broadcast();
    return true;
}

void FEngineLoop::Tick(float DeltaSeconds)
{
    if (!bRunning || !GEngine) return;
    const float Delta = DeltaSeconds < 0.0f ? 0.0f : DeltaSeconds;
    FCoreDelegates::GetOnBeginFrame().Broadcast();
    FTaskGraphInterface::Get().ProcessGameThreadTasks();
    FTSTicker::GetCoreTicker().Tick(Delta);
    const double GameThreadStart = FPlatformTime::Seconds();
    GEngine->Tick(Delta);
    FFrameData Frame;
    Frame.TrueDeltaSeconds = Delta;
    Frame.GameThreadTimeSeconds = FPlatformTime::Seconds() - GameThreadStart;
    GEngine->NotifyPerformanceDataConsumers(Frame);
    FCoreDelegates::GetOnEndFrame().Broadcast();
    // A collection that did not purge at once is finished over the frames, a time slice each.
    if (IsIncrementalPurgePending()) IncrementalPurgeGarbage(true);
    ++FrameCount;
}

void FEngineLoop::TickMeasured(float MaxDeltaSeconds)
{
    const double Now = FPlatformTime::Seconds();
    double Delta = LastTime < 0.0 ? 0.0 : Now - LastTime;
    LastTime = Now;
    if (Delta > MaxDeltaSeconds) Delta = MaxDeltaSeconds;
    Tick(static_cast<float>(Delta));
}

namespace
{
// Waits until the pool has nothing running or queued and the game thread nothing to run, as what
// one reports may start more (a save object's next write); bounded, so work that keeps making work
// cannot hold the exit for ever.
void FinishBackgroundWork()
{
    constexpr int32 MaxRounds = 1000;
    for (int32 Round = 0; Round < MaxRounds; ++Round)
    {
        // Render commands may spread work over the pool, so they finish first.
        FlushRenderingCommands();
        GThreadPool->WaitForIdle();
        if (FTaskGraphInterface::Get().ProcessGameThreadTasks() == 0 && GThreadPool->GetNumQueuedJobs() == 0) return;
    }
    UE_LOG(LogWorld, Warning, TEXT("FEngineLoop::Exit: background work still comes after %d rounds; exiting without it"), MaxRounds);
}
}

void FEngineLoop::Exit()
{
    if (!bRunning) return;
    bRunning = false;
    // Background work (a save being written, terrain being generated) finishes and reports back before the worlds go.
    FinishBackgroundWork();
    if (GEngine)
    {
        GEngine->PreExit();
        GEngine->RemoveFromRoot();
        GEngine->MarkAsGarbage();
        GEngine = nullptr;
    }
    GameInstance = nullptr;
    // And so does what the worlds' end started (the players' last saves): left running, it would go on
    // while the process's statics are torn down, and what it reports would never arrive.
    FinishBackgroundWork();
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
    FinishBackgroundWork();
}

UWorld* FEngineLoop::GetWorld() const
{
    return GameInstance ? GameInstance->GetWorld() : nullptr;
}
