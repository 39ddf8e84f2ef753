// The engine loop finishes an incremental purge over frames.

#include "Engine/EngineLoop.h"
#include "HAL/IConsoleManager.h"
#include "UObject/GarbageCollection.h"
#include "UObject/WeakObjectPtr.h"

#include <gtest/gtest.h>

#include <vector>

TEST(EngineLoopPurge, TheLoopFinishesAnIncrementalPurgeOverFrames)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    IConsoleVariable* TimePerFrame = IConsoleManager::Get().FindConsoleVariable(TEXT("gc.IncrementalGCTimePerFrame"));
    ASSERT_NE(TimePerFrame, nullptr);
    const FString Before = TimePerFrame->GetString();
    // No time to spare: one batch a frame, so the purge takes many frames whatever the machine.
    TimePerFrame->Set(TEXT("0"));

    std::vector<TWeakObjectPtr<UObject>> Weak;
    for (int32 I = 0; I < 1000; ++I) Weak.emplace_back(NewObject<UObject>());
    const int32 LiveBefore = GUObjectArray.GetObjectArrayNumMinusAvailable();
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, false);
    for (const TWeakObjectPtr<UObject>& W : Weak) EXPECT_FALSE(W.IsValid());
    ASSERT_TRUE(IsIncrementalPurgePending());

    int32 Frames = 0;
    while (IsIncrementalPurgePending() && Frames < 1000)
    {
        Loop.Tick(1.0f / 30.0f);
        ++Frames;
    }
    EXPECT_FALSE(IsIncrementalPurgePending());
    EXPECT_GT(Frames, 10);
    EXPECT_LE(GUObjectArray.GetObjectArrayNumMinusAvailable(), LiveBefore - 1000);

    TimePerFrame->Set(*Before);
    Loop.Exit();
}
