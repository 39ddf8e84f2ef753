// Object lifetime around a collection: objects made while collecting, containers keyed by objects
// that die.

#include "ReflectionTestTypes.h"

#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

// Tries to make a sub-object of itself while it is being destroyed.
class UTestMakesWhileDying : public UObject
{
    DECLARE_CLASS(UTestMakesWhileDying, UObject)

public:
    static inline int32 NumTries = 0;
    static inline UObject* MadeInBeginDestroy = nullptr;
    static inline UObject* MadeInFinishDestroy = nullptr;

    void BeginDestroy() override
    {
        ++NumTries;
        MadeInBeginDestroy = NewObject<UTestBase>(this);
        Super::BeginDestroy();
    }
    void FinishDestroy() override
    {
        ++NumTries;
        MadeInFinishDestroy = NewObject<UTestBase>(this);
        Super::FinishDestroy();
    }
};
IMPLEMENT_CLASS(UTestMakesWhileDying);

// Counts the objects of its class that were finished.
class UTestCountsFinish : public UObject
{
    DECLARE_CLASS(UTestCountsFinish, UObject)

public:
    static inline int32 NumFinished = 0;
    void FinishDestroy() override
    {
        ++NumFinished;
        Super::FinishDestroy();
    }
};
IMPLEMENT_CLASS(UTestCountsFinish);

// Containers keyed by objects, reflected and native.
class UTestKeyedByObjects : public UObject
{
    DECLARE_CLASS(UTestKeyedByObjects, UObject)

public:
    TMap<TObjectPtr<UObject>, int32> Scores;
    TSet<TObjectPtr<UObject>> Members;
    TMap<UObject*, FString> NativeLabels;
    TSet<UObject*> NativeMembers;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
    {
        Super::AddReferencedObjects(InThis, Collector);
        UTestKeyedByObjects* This = static_cast<UTestKeyedByObjects*>(InThis);
        Collector.AddReferencedObjects(This->NativeLabels, This);
        Collector.AddReferencedObjects(This->NativeMembers, This);
    }
};
IMPLEMENT_CLASS(UTestKeyedByObjects)
    .Property("Scores", &ThisClass::Scores)
    .Property("Members", &ThisClass::Members);

// Refused in BeginDestroy (during the collection) and in FinishDestroy (during the purge, at once
// or in a later step).
TEST(GarbageCollectionLifetime, ObjectsAreNotMadeWhileCollecting)
{
    for (const bool bFullPurge : {true, false})
    {
        SCOPED_TRACE(bFullPurge ? "full purge" : "incremental purge");
        UTestMakesWhileDying::NumTries = 0;
        FLogCapture Capture;
        const TWeakObjectPtr<UTestMakesWhileDying> Dying(NewObject<UTestMakesWhileDying>());
        CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, bFullPurge);
        EXPECT_FALSE(Dying.IsValid());
        IncrementalPurgeGarbage(false);
        EXPECT_EQ(UTestMakesWhileDying::NumTries, 2);
        EXPECT_EQ(UTestMakesWhileDying::MadeInBeginDestroy, nullptr);
        EXPECT_EQ(UTestMakesWhileDying::MadeInFinishDestroy, nullptr);
        EXPECT_EQ(Capture.Count(TEXT("while garbage is being collected")), 2);
        // A survivor would point at its freed outer; the next collection follows every live object's
        // outer (the address sanitizer catches the use after free).
        CollectGarbage();
        // Outside a collection objects are made as ever.
        EXPECT_NE(NewObject<UTestBase>(), nullptr);
    }
}

// Four entries in each container; the keys listed die. A dead key used to stay as null, so two
// dead keys merged into one entry and a value was lost.
TEST(GarbageCollectionLifetime, EntriesWhoseKeyDiedAreRemoved)
{
    const std::vector<std::vector<int32>> Cases = {{2}, {1, 3}, {0, 1, 2, 3}};
    for (const std::vector<int32>& Dead : Cases)
    {
        SCOPED_TRACE(testing::Message() << Dead.size() << " dead keys");
        UTestKeyedByObjects* Holder = NewObject<UTestKeyedByObjects>();
        Holder->AddToRoot();
        UTestBase* Keys[4];
        for (int32 I = 0; I < 4; ++I)
        {
            Keys[I] = NewObject<UTestBase>();
            Keys[I]->AddToRoot();
            Holder->Scores.Add(Keys[I], 10 * (I + 1));
            Holder->Members.Add(Keys[I]);
            Holder->NativeLabels.Add(Keys[I], FString::Printf(TEXT("Key%d"), I));
            Holder->NativeMembers.Add(Keys[I]);
        }
        auto IsDead = [&Dead](int32 I) { return std::find(Dead.begin(), Dead.end(), I) != Dead.end(); };
        for (int32 I : Dead)
        {
            Keys[I]->RemoveFromRoot();
            Keys[I]->MarkAsGarbage();
        }
        CollectGarbage();

        const int32 NumLeft = 4 - static_cast<int32>(Dead.size());
        EXPECT_EQ(Holder->Scores.Num(), NumLeft);
        EXPECT_EQ(Holder->Members.Num(), NumLeft);
        EXPECT_EQ(Holder->NativeLabels.Num(), NumLeft);
        EXPECT_EQ(Holder->NativeMembers.Num(), NumLeft);
        EXPECT_FALSE(Holder->Scores.Contains(nullptr));
        EXPECT_FALSE(Holder->Members.Contains(nullptr));
        EXPECT_FALSE(Holder->NativeLabels.Contains(nullptr));
        EXPECT_FALSE(Holder->NativeMembers.Contains(nullptr));
        TArray<UObject*> Left;
        for (int32 I = 0; I < 4; ++I)
        {
            if (IsDead(I)) continue;
            Left.Add(Keys[I]);
            EXPECT_EQ(Holder->Scores.FindRef(Keys[I]), 10 * (I + 1));
            EXPECT_TRUE(Holder->Members.Contains(Keys[I]));
            EXPECT_EQ(Holder->NativeLabels.FindRef(Keys[I]), FString::Printf(TEXT("Key%d"), I));
            EXPECT_TRUE(Holder->NativeMembers.Contains(Keys[I]));
        }
        // The hash index still holds: entries added afterwards and the old ones are both found.
        UTestBase* Later = NewObject<UTestBase>();
        Holder->Scores.Add(Later, 50);
        Holder->NativeMembers.Add(Later);
        EXPECT_EQ(Holder->Scores.FindRef(Later), 50);
        EXPECT_TRUE(Holder->NativeMembers.Contains(Later));
        for (UObject* O : Left) EXPECT_TRUE(Holder->NativeMembers.Contains(O));

        for (UObject* O : Left) O->RemoveFromRoot();
        Holder->RemoveFromRoot();
        CollectGarbage();
    }
}

// A collection that does not purge at once: the unreachable objects are gone for everyone at once
// (weak pointers, lookups, their names), while their memory stays until purge steps release it,
// a batch at a time.
TEST(GarbageCollectionLifetime, AnIncrementalPurgeDestroysInStepsAfterTheCollection)
{
    CollectGarbage();
    UTestCountsFinish::NumFinished = 0;
    constexpr int32 Count = 1000;
    UObject* Outer = NewObject<UTestBase>();
    std::vector<UTestCountsFinish*> Raw;
    std::vector<TWeakObjectPtr<UTestCountsFinish>> Weak;
    for (int32 I = 0; I < Count; ++I)
    {
        Raw.push_back(NewObject<UTestCountsFinish>(Outer, FName(*FString::Printf(TEXT("Doomed%d"), I))));
        Weak.emplace_back(Raw.back());
    }
    const int32 LiveBefore = GUObjectArray.GetObjectArrayNumMinusAvailable();
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, false);
    ASSERT_TRUE(IsIncrementalPurgePending());
    EXPECT_EQ(UTestCountsFinish::NumFinished, 0);
    EXPECT_EQ(GUObjectArray.GetObjectArrayNumMinusAvailable(), LiveBefore);
    for (int32 I = 0; I < Count; ++I)
    {
        EXPECT_FALSE(Weak[I].IsValid());
        // The memory is still there: testing the pointer is safe.
        EXPECT_FALSE(IsValid(Raw[I]));
        EXPECT_TRUE(Raw[I]->IsUnreachable());
    }
    EXPECT_EQ(FindObject<UTestCountsFinish>(Outer, TEXT("Doomed0")), nullptr);

    // Without time to spare each step does one batch.
    int32 Steps = 0;
    while (IsIncrementalPurgePending() && Steps < 10000)
    {
        IncrementalPurgeGarbage(true, 0.0);
        ++Steps;
    }
    EXPECT_FALSE(IsIncrementalPurgePending());
    EXPECT_GT(Steps, 10);
    EXPECT_EQ(UTestCountsFinish::NumFinished, Count);
    EXPECT_EQ(GUObjectArray.GetObjectArrayNumMinusAvailable(), LiveBefore - Count - 1);
}

TEST(GarbageCollectionLifetime, ACollectionFinishesThePurgeTheLastOneLeft)
{
    CollectGarbage();
    UTestCountsFinish::NumFinished = 0;
    for (int32 I = 0; I < 500; ++I) NewObject<UTestCountsFinish>();
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, false);
    IncrementalPurgeGarbage(true, 0.0);
    EXPECT_TRUE(IsIncrementalPurgePending());
    NewObject<UTestCountsFinish>();
    CollectGarbage();
    EXPECT_FALSE(IsIncrementalPurgePending());
    EXPECT_EQ(UTestCountsFinish::NumFinished, 501);
    // A name held by an object waiting for its purge is free for a new one.
    UTestBase* Package = NewObject<UTestBase>();
    Package->AddToRoot();
    NewObject<UTestBase>(Package, FName(TEXT("Reused")));
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, false);
    UTestBase* Reused = NewObject<UTestBase>(Package, FName(TEXT("Reused")));
    ASSERT_NE(Reused, nullptr);
    EXPECT_EQ(FindObject<UTestBase>(Package, TEXT("Reused")), Reused);
    Package->RemoveFromRoot();
    CollectGarbage();
}

// The collector walks the dense list of live slots rather than every slot ever used: after churn
// (slots freed in the middle, reused, freed at the end) the list holds exactly the live objects.
TEST(GarbageCollectionLifetime, TheLiveListHoldsExactlyTheLiveObjects)
{
    auto ExpectListMatchesSlots = [](const char* When)
    {
        SCOPED_TRACE(When);
        std::vector<int32> FromList(GUObjectArray.GetLiveObjectIndices(),
                                    GUObjectArray.GetLiveObjectIndices() + GUObjectArray.GetObjectArrayNumMinusAvailable());
        std::vector<int32> FromSlots;
        for (int32 I = 0; I < GUObjectArray.GetObjectArrayNum(); ++I)
        {
            if (GUObjectArray.IndexToObject(I)->GetObject()) FromSlots.push_back(I);
        }
        std::sort(FromList.begin(), FromList.end());
        EXPECT_EQ(FromList, FromSlots);
    };
    UTestBase* Root = NewObject<UTestBase>();
    Root->AddToRoot();
    for (int32 Round = 0; Round < 3; ++Round)
    {
        for (int32 I = 0; I < 3000; ++I)
        {
            UTestBase* O = NewObject<UTestBase>();
            if (I % 3 == 0) Root->Refs.Add(O);
        }
        ExpectListMatchesSlots("after making");
        CollectGarbage();
        ExpectListMatchesSlots("after collecting");
        // Drop every other kept one.
        for (int32 I = 0; I < Root->Refs.Num(); I += 2) Root->Refs[I] = nullptr;
    }
    Root->RemoveFromRoot();
    CollectGarbage();
    ExpectListMatchesSlots("after releasing");
}

// The count of destroyed objects moves with each object freed, and only then: making objects, marking
// them unreachable and collecting while nothing is freed leave it where it was.
TEST(GarbageCollectionLifetime, TheFreedCountMovesWithEachObjectDestroyedAndOnlyThen)
{
    CollectGarbage();
    UTestBase* Kept = NewObject<UTestBase>();
    Kept->AddToRoot();
    const uint64 Start = GUObjectArray.GetFreedObjectCount();
    for (int32 I = 0; I < 5; ++I) NewObject<UTestBase>();
    EXPECT_EQ(GUObjectArray.GetFreedObjectCount(), Start) << "made, none freed";
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, false);
    EXPECT_EQ(GUObjectArray.GetFreedObjectCount(), Start) << "unreachable, not yet freed";
    IncrementalPurgeGarbage(false);
    EXPECT_EQ(GUObjectArray.GetFreedObjectCount(), Start + 5);
    CollectGarbage();
    EXPECT_EQ(GUObjectArray.GetFreedObjectCount(), Start + 5) << "a collection that frees nothing";
    Kept->RemoveFromRoot();
    CollectGarbage();
    EXPECT_EQ(GUObjectArray.GetFreedObjectCount(), Start + 6);
}

// A kept weak pointer answers as a plain weak pointer to the same object does through every change that
// can alter the answer without touching the pointer: the garbage mark set and cleared (by MarkAsGarbage
// and ClearGarbage or by the internal flag), the unreachable mark, the object freed and its slot taken by
// another, and assignments (to another object, to null, back again).
TEST(GarbageCollectionLifetime, AKeptWeakPointerAnswersAsTheWeakPointerThroughEveryChange)
{
    CollectGarbage();
    UTestBase* Holder = NewObject<UTestBase>();
    Holder->AddToRoot();
    UTestBase* First = NewObject<UTestBase>();
    UTestBase* Second = NewObject<UTestBase>();
    Holder->Refs.Add(First);
    Holder->Refs.Add(Second);
    TKeptWeakObjectPtr<UTestBase> Kept;
    TWeakObjectPtr<UTestBase> Plain;
    const auto Assign = [&](UTestBase* Object) {
        Kept = Object;
        Plain = Object;
    };
    const auto Garbage = [](UTestBase* Object, bool bSet) {
        if (bSet) Object->SetInternalFlags(EInternalObjectFlags::Garbage);
        else Object->ClearInternalFlags(EInternalObjectFlags::Garbage);
    };
    const auto Unreachable = [](UTestBase* Object, bool bSet) {
        if (bSet) Object->SetInternalFlags(EInternalObjectFlags::Unreachable);
        else Object->ClearInternalFlags(EInternalObjectFlags::Unreachable);
    };
    struct FStep
    {
        const char* What;
        std::function<void()> Change;
    };
    const FStep Steps[] = {
        {"found", [&] { Assign(First); }},
        {"asked again", [] {}},
        {"marked as garbage", [&] { First->MarkAsGarbage(); }},
        {"garbage cleared", [&] { First->ClearGarbage(); }},
        {"the garbage flag set", [&] { Garbage(First, true); }},
        {"the garbage flag cleared", [&] { Garbage(First, false); }},
        {"unreachable", [&] { Unreachable(First, true); }},
        {"reachable again", [&] { Unreachable(First, false); }},
        {"garbage and unreachable", [&] { Garbage(First, true); Unreachable(First, true); }},
        {"only unreachable", [&] { Garbage(First, false); }},
        {"neither", [&] { Unreachable(First, false); }},
        {"another object", [&] { Assign(Second); }},
        {"null", [&] { Assign(nullptr); }},
        {"the first again", [&] { Assign(First); }},
        {"the other one freed", [&] {
             Holder->Refs.Remove(Second);
             CollectGarbage();
         }},
        {"its own object freed, its slot taken by a new one", [&] {
             const int32 Slot = First->GetInternalIndex();
             Holder->Refs.Remove(First);
             CollectGarbage();
             // Freed slots are taken again before new ones: one of the next objects made takes it.
             UTestBase* Taker = nullptr;
             for (int32 Made = 0; Made < 100000 && (!Taker || Taker->GetInternalIndex() != Slot); ++Made) Taker = NewObject<UTestBase>();
             Holder->Refs.Add(Taker);
             EXPECT_EQ(Taker->GetInternalIndex(), Slot);
         }},
    };
    for (const FStep& Step : Steps)
    {
        Step.Change();
        EXPECT_EQ(Kept.Get(), Plain.Get()) << Step.What;
        EXPECT_EQ(Kept.IsValid(), Plain.IsValid()) << Step.What;
        EXPECT_EQ(Kept.Get(), Plain.Get()) << Step.What << ", asked twice";
    }
    EXPECT_EQ(Kept.Get(), nullptr);
    Holder->RemoveFromRoot();
    CollectGarbage();
}
