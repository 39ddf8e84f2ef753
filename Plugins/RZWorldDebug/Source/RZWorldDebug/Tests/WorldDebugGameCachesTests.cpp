// The capture context's game caches: what a view reads of the world once per capture is shared by
// the observation pass and the statistics pass of that capture, and read again by the next one.

#include "Capture/RZ_WorldDebugCapture.h"
#include "GameWorldTestFixture.h"
#include "Model/RZ_WorldDebugTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class FWorldDebugGameCachesTest : public FGameWorldTest
{
};
}

TEST_F(FWorldDebugGameCachesTest, BothPassesOfOneCaptureShareAnEntryAndTheNextCaptureStartsEmpty)
{
    int32 Reads = 0;
    TArray<int32> Seen;
    FRZ_WorldDebugCaptureHook Hook;
    Hook.bStats = true;
    Hook.Capture = [&Reads, &Seen](UWorld* InWorld, const FBox2D&, FRZ_WorldDebugFrame& Frame) {
        std::shared_ptr<void>& Entry = Frame.GetCaptureContext(InWorld).GameCaches.FindOrAdd(TEXT("test.Read"));
        if (!Entry) Entry = std::make_shared<int32>(++Reads);
        Seen.Add(*static_cast<const int32*>(Entry.get()));
    };
    const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> Registration(GetWorldDebugCaptureHookRegistry(), TEXT("test.GameCaches"),
                                                                             MoveTemp(Hook), 900);
    const FBox2D Bounds(FVector2D(-100.0, -100.0), FVector2D(100.0, 100.0));
    FRZ_WorldDebugQuery Query;
    Query.bStats = true;
    FRZ_WorldDebugCapture::Capture(World, Bounds, Query);
    EXPECT_EQ(Seen, TArray<int32>({1, 1})) << "the observation pass, then the statistics pass, one read";
    FRZ_WorldDebugCapture::Capture(World, Bounds, FRZ_WorldDebugQuery());
    EXPECT_EQ(Seen, TArray<int32>({1, 1, 2})) << "a new capture reads again";
}
