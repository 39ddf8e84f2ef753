// Objects on other threads: weak pointers resolved and objects made off the game thread, and
// collection while other threads make and root objects (the collection lock and the Async flag).

#include "ReflectionTestTypes.h"

#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Keeps an object in the root set for the scope.
struct FRooted
{
    explicit FRooted(UObject* In) : Object(In) { Object->AddToRoot(); }
    ~FRooted() { Object->RemoveFromRoot(); }
    UObject* Object;
};

// Spins (without sleeping) until Counter has moved by at least Steps from its value at the call.
void WaitForProgress(const std::atomic<int32>& Counter, int32 Steps)
{
    const int32 Target = Counter.load() + Steps;
    while (Counter.load() < Target) std::this_thread::yield();
}

int32 CountLost(const std::vector<TWeakObjectPtr<UTestBase>>& Weak)
{
    int32 Lost = 0;
    for (const TWeakObjectPtr<UTestBase>& W : Weak) Lost += W.IsValid() ? 0 : 1;
    return Lost;
}

bool IsAsync(const UObject* Object)
{
    return Object->HasAnyInternalFlags(EInternalObjectFlags::Async);
}
}

TEST(GarbageCollection, WeakPointersResolveFromWorkerThreads)
{
    UTestBase* O = NewObject<UTestBase>();
    FRooted Guard(O);
    const TWeakObjectPtr<UTestBase> Weak(O);
    std::atomic<int32> Resolved{0};
    std::thread Worker(
        [&]
        {
            for (int32 I = 0; I < 1000; ++I)
            {
                if (Weak.Get() == O) ++Resolved;
            }
        });
    Worker.join();
    EXPECT_EQ(Resolved.load(), 1000);
}

TEST(GarbageCollection, ObjectsMayBeCreatedOnWorkerThreads)
{
    UTestBase* Root = NewObject<UTestBase>();
    FRooted Guard(Root);
    constexpr int32 NumThreads = 4;
    constexpr int32 PerThread = 500;
    TArray<UTestBase*> Made[NumThreads];
    std::thread Workers[NumThreads];
    for (int32 T = 0; T < NumThreads; ++T)
    {
        Workers[T] = std::thread(
            [&Made, T, Root]
            {
                for (int32 I = 0; I < PerThread; ++I) Made[T].Add(NewObject<UTestBase>(Root));
            });
    }
    for (std::thread& W : Workers) W.join();
    TSet<FName> Names;
    for (const auto& List : Made)
    {
        for (UTestBase* O : List)
        {
            ASSERT_NE(O, nullptr);
            EXPECT_EQ(O->GetOuter(), Root);
            Names.Add(O->GetFName());
            Root->Refs.Add(O);
        }
    }
    EXPECT_EQ(Names.Num(), NumThreads * PerThread);
    CollectGarbage();
    for (UObject* O : Root->Refs) EXPECT_TRUE(IsValid(O));
}

// Threads that ask for the same explicit names in one outer: each name is given once, to one of them;
// the others are refused.
TEST(GarbageCollection, AnExplicitNameIsGivenOnceAcrossThreads)
{
    UTestBase* Root = NewObject<UTestBase>();
    FRooted Guard(Root);
    constexpr int32 NumThreads = 3;
    constexpr int32 NumNames = 3000;
    TArray<UTestBase*> Made[NumThreads];
    std::thread Workers[NumThreads];
    {
        FLogCapture Quiet;
        for (int32 T = 0; T < NumThreads; ++T)
        {
            Workers[T] = std::thread(
                [&Made, T, Root]
                {
                    for (int32 I = 0; I < NumNames; ++I)
                    {
                        if (UTestBase* O = NewObject<UTestBase>(Root, FName(*FString::Printf(TEXT("Shared_%d"), I)))) Made[T].Add(O);
                    }
                });
        }
        for (std::thread& W : Workers) W.join();
    }
    TSet<FName> Names;
    int32 Total = 0;
    for (const auto& List : Made)
    {
        for (UTestBase* O : List)
        {
            Names.Add(O->GetFName());
            Root->Refs.Add(O);
            ++Total;
        }
    }
    EXPECT_EQ(Total, NumNames);
    EXPECT_EQ(Names.Num(), NumNames);
    CollectGarbage();
}

// A worker loops NewObject + AddToRoot while the game thread collects several times, with a live
// graph to mark and garbage to sweep: no rooted object may be lost.
TEST(GarbageCollectionThreads, RootedObjectsMadeByAWorkerDuringCollectionsSurvive)
{
    UTestBase* Live = NewObject<UTestBase>();
    Live->AddToRoot();
    for (int32 I = 0; I < 20000; ++I) Live->Refs.Add(NewObject<UTestBase>());

    std::atomic<bool> bStop{false};
    std::atomic<int32> NumMade{0};
    std::vector<UTestBase*> Made;
    std::vector<TWeakObjectPtr<UTestBase>> Weak;
    std::thread Worker(
        [&]
        {
            while (!bStop.load())
            {
                UTestBase* Object = NewObject<UTestBase>();
                Object->AddToRoot();
                Made.push_back(Object);
                Weak.emplace_back(Object);
                NumMade.fetch_add(1);
            }
        });
    // Each round frees many slots, then collects again at once: the worker reuses the freed slots
    // while that collection marks.
    constexpr int32 NumRounds = 5;
    for (int32 C = 0; C < NumRounds; ++C)
    {
        WaitForProgress(NumMade, 500);
        for (int32 I = 0; I < 20000; ++I) NewObject<UTestBase>();
        CollectGarbage();
        CollectGarbage();
    }
    bStop.store(true);
    Worker.join();
    CollectGarbage();

    ASSERT_EQ(CountLost(Weak), 0) << "of " << Weak.size() << " rooted objects";
    EXPECT_GE(Weak.size(), static_cast<size_t>(NumRounds * 500));
    // Rooted objects are handed over at the first collection that sees them rooted.
    for (UTestBase* Object : Made)
    {
        EXPECT_FALSE(IsAsync(Object));
        Object->RemoveFromRoot();
    }
    Live->RemoveFromRoot();
    CollectGarbage();
    for (const TWeakObjectPtr<UTestBase>& W : Weak) EXPECT_FALSE(W.IsValid());
}

// An object made off the game thread is kept, with what it references, until it is handed over:
// reached from a root of the game thread, or its Async flag cleared by the code that hands it over.
TEST(GarbageCollectionThreads, ObjectsMadeOffTheGameThreadAreKeptUntilHandedOver)
{
    UTestBase* Made = nullptr;
    UTestBase* Child = nullptr;
    UTestBase* Other = nullptr;
    std::thread Worker(
        [&]
        {
            Made = NewObject<UTestBase>();
            Child = NewObject<UTestBase>(Made);
            Made->Next = Child;
            Other = NewObject<UTestBase>();
        });
    Worker.join();
    const TWeakObjectPtr<UTestBase> WeakMade(Made);
    const TWeakObjectPtr<UTestBase> WeakChild(Child);
    const TWeakObjectPtr<UTestBase> WeakOther(Other);
    UTestBase* OnGameThread = NewObject<UTestBase>();
    const TWeakObjectPtr<UTestBase> WeakOnGameThread(OnGameThread);
    EXPECT_TRUE(IsAsync(Made));
    EXPECT_TRUE(IsAsync(Child));
    EXPECT_FALSE(IsAsync(OnGameThread));

    CollectGarbage();
    EXPECT_FALSE(WeakOnGameThread.IsValid());
    EXPECT_TRUE(WeakMade.IsValid());
    EXPECT_TRUE(WeakChild.IsValid());
    EXPECT_TRUE(WeakOther.IsValid());
    EXPECT_TRUE(IsAsync(Made));

    // Handed over through a reference from a rooted object.
    UTestBase* Root = NewObject<UTestBase>();
    Root->AddToRoot();
    Root->Refs.Add(Made);
    CollectGarbage();
    EXPECT_FALSE(IsAsync(Made));
    EXPECT_FALSE(IsAsync(Child));
    EXPECT_TRUE(IsAsync(Other));
    // Handed over by clearing the flag.
    Other->ClearInternalFlags(EInternalObjectFlags::Async);
    Root->Refs.Empty();
    CollectGarbage();
    EXPECT_FALSE(WeakMade.IsValid());
    EXPECT_FALSE(WeakChild.IsValid());
    EXPECT_FALSE(WeakOther.IsValid());
    Root->RemoveFromRoot();
}

// A worker that holds the collection lock over making, linking and rooting two objects never has a
// collection fall between those steps, however the threads interleave.
TEST(GarbageCollectionThreads, AGuardedSequenceIsNeverSplitByACollection)
{
    std::atomic<bool> bStop{false};
    std::atomic<int32> NumMade{0};
    std::vector<TWeakObjectPtr<UTestBase>> Weak;
    std::vector<UTestBase*> Made;
    std::thread Worker(
        [&]
        {
            while (!bStop.load())
            {
                const FGCScopeGuard Guard;
                UTestBase* Head = NewObject<UTestBase>();
                UTestBase* Tail = NewObject<UTestBase>();
                // Handed over by hand: from here on only the root keeps them.
                Head->ClearInternalFlags(EInternalObjectFlags::Async);
                Tail->ClearInternalFlags(EInternalObjectFlags::Async);
                Head->Next = Tail;
                Head->AddToRoot();
                Made.push_back(Head);
                Weak.emplace_back(Tail);
                NumMade.fetch_add(1);
            }
        });
    for (int32 C = 0; C < 5; ++C)
    {
        WaitForProgress(NumMade, 200);
        CollectGarbage();
    }
    bStop.store(true);
    Worker.join();
    CollectGarbage();
    EXPECT_EQ(CountLost(Weak), 0);
    for (UTestBase* Head : Made) Head->RemoveFromRoot();
    CollectGarbage();
}

TEST(GarbageCollectionThreads, CollectionOffTheGameThreadIsRefused)
{
    const int32 Before = GetNumGarbageCollections();
    FLogCapture Capture;
    std::thread Worker([] { CollectGarbage(); });
    Worker.join();
    EXPECT_EQ(GetNumGarbageCollections(), Before);
    EXPECT_TRUE(Capture.Contains(TEXT("CollectGarbage may only run on the game thread"), ELogVerbosity::Error));
}
