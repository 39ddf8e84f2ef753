/*
 * Checks that a device added to the global log receives lines only while it is registered, and
 * that a capture collects lines logged by other threads.
 */
#include "CoreMinimal.h"
#include "Logging/LogCapture.h"
#include "Logging/LogMacros.h"
#include "Misc/OutputDeviceRedirector.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogTestThreads, Log, All);

TEST(OutputDeviceRedirector, DevicesComeAndGoAndCapturesTakeAnyThread)
{
    FStringOutputDevice Device;
    GLog->AddOutputDevice(&Device);
    // The second add must change nothing: a second entry would record "one" twice.
    GLog->AddOutputDevice(&Device);
    EXPECT_TRUE(GLog->IsRedirectingTo(&Device));
    UE_LOG(LogTestThreads, Log, TEXT("one"));
    GLog->RemoveOutputDevice(&Device);
    UE_LOG(LogTestThreads, Log, TEXT("two"));
    EXPECT_EQ(Device.GetLines(), TArray<FString>({FString("one")})) << "added once, removed once";

    FLogCapture Capture;
    std::vector<std::thread> Threads;
    for (int32 T = 0; T < 4; ++T)
    {
        Threads.emplace_back([T] {
            for (int32 I = 0; I < 25; ++I)
            {
                UE_LOG(LogTestThreads, Log, TEXT("thread %d message %d"), T, I);
            }
        });
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    // Four threads log 25 messages each, and all are joined before the count.
    EXPECT_EQ(Capture.Count(TEXT("thread ")), 100);
}
