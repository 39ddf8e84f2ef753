#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
IConsoleManager& Console() { return IConsoleManager::Get(); }

int32 GTestThreadBoundInt = 1;
FAutoConsoleVariableRef CVarTestThreadBoundInt(TEXT("test.Console.Threads.BoundInt"), GTestThreadBoundInt, TEXT("A bound int"), ECVF_Default);
}

// Worker threads read variables while the console sets them: every read sees one of the values set,
// whole, for owned and bound numbers and for strings long enough to live on the heap. Run under the
// address and thread sanitizers too (a torn or freed string shows there).
TEST(ConsoleVariableThreadTest, ReadsOnWorkerThreadsSeeWholeValuesWhileTheConsoleSets)
{
    TAutoConsoleVariable<int32> OwnedInt(TEXT("test.Console.Threads.Int"), 1, TEXT("help"));
    TAutoConsoleVariable<float> OwnedFloat(TEXT("test.Console.Threads.Float"), 0.5f, TEXT("help"));
    TAutoConsoleVariable<FString> OwnedString(TEXT("test.Console.Threads.String"), FString(48, 'a'), TEXT("help"));
    const FString StringA(48, 'a');
    const FString StringB(64, 'b');
    IConsoleVariable* BoundInt = Console().FindConsoleVariable(TEXT("test.Console.Threads.BoundInt"));
    ASSERT_NE(BoundInt, nullptr);

    constexpr int32 Sets = 20000;
    std::atomic<bool> bDone{false};
    std::atomic<int32> BadReads{0};
    std::atomic<int64> Reads{0};
    const auto Reader = [&] {
        int64 Count = 0;
        // At least a few thousand reads even if the writer finishes first.
        while (!bDone.load(std::memory_order_acquire) || Count < 4000)
        {
            const int32 I = OwnedInt.GetValueOnAnyThread();
            const float F = OwnedFloat.GetValueOnAnyThread();
            const FString S = OwnedString.GetValueOnAnyThread();
            const FString ViaInterface = OwnedString->GetString();
            const int32 B = ReadBoundConsoleValue(GTestThreadBoundInt);
            const int32 ViaBoundInterface = BoundInt->GetInt();
            const bool bStringOk = (S.ToStdString() == StringA.ToStdString() || S.ToStdString() == StringB.ToStdString()) &&
                                   (ViaInterface.ToStdString() == StringA.ToStdString() ||
                                    ViaInterface.ToStdString() == StringB.ToStdString());
            if ((I != 1 && I != 2) || (F != 0.5f && F != 1.5f) || !bStringOk || (B != 1 && B != 2) ||
                (ViaBoundInterface != 1 && ViaBoundInterface != 2))
            {
                BadReads.fetch_add(1);
            }
            ++Count;
        }
        Reads.fetch_add(Count);
    };
    std::thread ReaderA(Reader);
    std::thread ReaderB(Reader);
    std::thread Writer([&] {
        for (int32 K = 0; K < Sets; ++K)
        {
            const bool bOdd = (K & 1) != 0;
            OwnedInt->Set(bOdd ? TEXT("2") : TEXT("1"), ECVF_SetByCode);
            OwnedFloat->Set(bOdd ? TEXT("1.5") : TEXT("0.5"), ECVF_SetByCode);
            OwnedString->Set(bOdd ? *StringB : *StringA, ECVF_SetByCode);
            BoundInt->Set(bOdd ? TEXT("2") : TEXT("1"), ECVF_SetByCode);
        }
        bDone.store(true, std::memory_order_release);
    });
    Writer.join();
    ReaderA.join();
    ReaderB.join();

    EXPECT_EQ(BadReads.load(), 0);
    EXPECT_GE(Reads.load(), 8000);
    EXPECT_EQ(OwnedInt.GetValueOnGameThread(), 2); // the writer's last set
    EXPECT_EQ(OwnedString.GetValueOnGameThread().ToStdString(), StringB.ToStdString());
    EXPECT_EQ(ReadBoundConsoleValue(GTestThreadBoundInt), 2);
    EXPECT_EQ(OwnedInt->GetSetBy(), ECVF_SetByCode);
}
