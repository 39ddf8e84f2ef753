// Collection: roots, reachability through every container, clearing references, weak pointers
// (their use from other threads is in Threads/GarbageCollectionThreadTests.cpp).

#include "ReflectionTestTypes.h"
#include "UObject/GarbageMarks.h"

#include <gtest/gtest.h>

namespace
{
// Keeps an object in the root set for the scope.
struct FRooted
{
    // The object must not be null, as it is used at once.
    explicit FRooted(UObject* In) : Object(In) { Object->AddToRoot(); }
    // Uses the object again, so it must still exist here. The root set keeps it through any
    // collection during the scope, provided nobody unroots it earlier.
    ~FRooted() { Object->RemoveFromRoot(); }
    UObject* Object;
};

// A native object that takes part in collection: what it reports is kept alive even though no
// UObject refers to it. It has to live as long as Held is needed.
class FHolder : public FGCObject
{
public:
    void AddReferencedObjects(FReferenceCollector& Collector) override { Collector.AddReferencedObject(Held); }
    UObject* Held = nullptr;
};
}

TEST(GarbageCollection, UnreachableChainsAndCyclesAreDestroyed)
{
    // Weak pointers outlive the block below and observe the objects without keeping them alive.
    TWeakObjectPtr<UTestBase> First;
    TWeakObjectPtr<UTestBase> Last;
    TWeakObjectPtr<UTestBase> CycleA;
    {
        UTestBase* Head = NewObject<UTestBase>();
        UTestBase* Cur = Head;
        // Ten links after the head make a chain of eleven objects. First watches one end and Last
        // the other, so a collection that stopped partway along would show.
        for (int32 I = 0; I < 10; ++I)
        {
            UTestBase* N = NewObject<UTestBase>();
            Cur->Next = N;
            Cur = N;
        }
        First = Head;
        Last = Cur;
        UTestBase* A = NewObject<UTestBase>();
        UTestBase* B = NewObject<UTestBase>();
        A->Next = B;
        // Closes the cycle. A and B refer to each other, so counting references would never free
        // them, while nothing outside the pair reaches either one.
        B->Next = A;
        CycleA = A;
    }
    EXPECT_TRUE(First.IsValid());
    CollectGarbage();
    EXPECT_FALSE(First.IsValid());
    EXPECT_FALSE(Last.IsValid());
    EXPECT_FALSE(CycleA.IsValid());
    // A stale pointer once had an object and lost it, which sets it apart from a pointer that was
    // never assigned.
    EXPECT_TRUE(First.IsStale());
}

TEST(GarbageCollection, RootsKeepWhatTheyReferenceThroughEveryContainer)
{
    UTestBase* Root = NewObject<UTestBase>();
    FRooted Guard(Root);
    UTestBase* InArray = NewObject<UTestBase>();
    UTestBase* InMap = NewObject<UTestBase>();
    UTestBase* InSet = NewObject<UTestBase>();
    UTestBase* InOptional = NewObject<UTestBase>();
    UTestBase* InChain = NewObject<UTestBase>();
    UTestBase* InInstanced = NewObject<UTestBase>();
    UTestBase* ViaNative = NewObject<UTestBase>();
    UTestBase* ViaGCObject = NewObject<UTestBase>();
    UTestBase* DeepInChain = NewObject<UTestBase>();
    // Held by this local variable alone. The collector does not look at the stack, so the object
    // is destroyed even though the variable is still in scope.
    UTestBase* Loose = NewObject<UTestBase>();
    Root->Refs.Add(InArray);
    Root->RefMap.Add(TEXT("Key"), InMap);
    Root->RefSet.Add(InSet);
    Root->MaybeRef = TObjectPtr<UObject>(InOptional);
    Root->Next = InChain;
    // Two steps from the root, so it survives only if the collector goes on from the objects it
    // has reached.
    InChain->Next = DeepInChain;
    FTestRefHolder Holder;
    Holder.MoreRefs.Add(InInstanced);
    // Stores a copy of Holder inside the instanced struct. The reference in that copy keeps the
    // object alive, since the local Holder is unknown to the collector.
    Root->InstancedRef.InitializeAs<FTestRefHolder>(Holder);
    Root->HeldOutsideReflection = ViaNative;
    FHolder GCHolder;
    GCHolder.Held = ViaGCObject;
    // A sub-object keeps its outer alive.
    UTestBase* Outer = NewObject<UTestBase>();
    UTestBase* Inner = NewObject<UTestBase>(Outer);
    // Refers to the inner object alone. Outer has no reference of its own and survives through
    // being Inner's outer.
    InArray->Refs.Add(Inner);

    // The checks further down pick entries by position: 0 is InArray, 1 InMap, 7 ViaGCObject and 9
    // Outer. Keep the order when adding to the list.
    const TWeakObjectPtr<UTestBase> Weak[] = {InArray, InMap, InSet, InOptional, InChain, InInstanced, ViaNative, ViaGCObject, DeepInChain, Outer, Inner};
    const TWeakObjectPtr<UTestBase> LooseWeak(Loose);
    CollectGarbage();
    for (const auto& W : Weak) EXPECT_TRUE(W.IsValid());
    EXPECT_FALSE(LooseWeak.IsValid());

    GCHolder.Held = nullptr;
    // Lets go of InArray, which held the sole reference to Inner. InArray, Inner and Outer
    // therefore go together, while the map entry is untouched and keeps its object.
    Root->Refs.Empty();
    CollectGarbage();
    EXPECT_FALSE(Weak[0].IsValid());
    EXPECT_FALSE(Weak[7].IsValid());
    EXPECT_FALSE(Weak[9].IsValid());
    EXPECT_TRUE(Weak[1].IsValid());
}

TEST(GarbageCollection, ReferencesToGarbageAreClearedEverywhere)
{
    UTestBase* Root = NewObject<UTestBase>();
    FRooted Guard(Root);
    UTestBase* Doomed = NewObject<UTestBase>();
    UTestBase* Kept = NewObject<UTestBase>();
    Root->Next = Doomed;
    // The doomed object stands on both sides of the kept one, so the checks can tell clearing in
    // place from removing and closing the gap.
    Root->Refs = {Doomed, Kept, Doomed};
    Root->RefMap.Add(TEXT("Doomed"), Doomed);
    Root->RefSet.Add(Doomed);
    Root->RefSet.Add(Kept);
    Root->MaybeRef = TObjectPtr<UObject>(Doomed);
    FTestRefHolder Holder;
    Holder.Ref = Doomed;
    Root->InstancedRef.InitializeAs<FTestRefHolder>(Holder);
    Root->HeldOutsideReflection = Doomed;
    const TWeakObjectPtr<UTestBase> Weak(Doomed);

    Doomed->MarkAsGarbage();
    EXPECT_FALSE(Weak.IsValid());
    // Passing true also accepts an object that is marked as garbage but not yet destroyed. After
    // the collection this form fails as well.
    EXPECT_TRUE(Weak.IsValid(true));
    EXPECT_FALSE(IsValid(Doomed));
    // Until the collection the memory stays and the pointer may still be tested.
    EXPECT_EQ(Root->Next, Doomed);
    CollectGarbage();
    EXPECT_EQ(Root->Next, nullptr);
    // An array keeps its length and its order: the references to the doomed object become null at
    // indices 0 and 2, and Kept stays at index 1.
    ASSERT_EQ(Root->Refs.Num(), 3);
    EXPECT_EQ(Root->Refs[0], nullptr);
    EXPECT_EQ(Root->Refs[1], Kept);
    EXPECT_EQ(Root->Refs[2], nullptr);
    EXPECT_EQ(Root->RefMap.FindRef(TEXT("Doomed")), nullptr);
    // A set element whose object is gone is removed, not kept as null.
    EXPECT_TRUE(Root->RefSet.Contains(TObjectPtr<UObject>(Kept)));
    EXPECT_FALSE(Root->RefSet.Contains(TObjectPtr<UObject>(nullptr)));
    EXPECT_EQ(Root->RefSet.Num(), 1);
    // The optional still counts as set after its reference is cleared. It holds a null, which is
    // different from holding no value.
    ASSERT_TRUE(Root->MaybeRef.IsSet());
    EXPECT_EQ(Root->MaybeRef.GetValue(), nullptr);
    EXPECT_EQ(Root->InstancedRef.Get<FTestRefHolder>().Ref, nullptr);
    EXPECT_EQ(Root->HeldOutsideReflection, nullptr);
    EXPECT_FALSE(Weak.IsValid(true));
    EXPECT_TRUE(IsValid(Kept));
}

TEST(GarbageCollection, RootedAndKeepFlagObjectsSurvive)
{
    UTestBase* Rooted = NewObject<UTestBase>();
    Rooted->AddToRoot();
    UTestBase* Standalone = NewObject<UTestBase>(nullptr, NAME_None, RF_Standalone);
    const TWeakObjectPtr<UTestBase> WRooted(Rooted);
    const TWeakObjectPtr<UTestBase> WStandalone(Standalone);
    // Objects carrying one of the flags passed in are treated as roots for this collection. The
    // later call without the flag lets the same standalone object go, while the rooted one needs
    // no flag.
    CollectGarbage(RF_Standalone);
    EXPECT_TRUE(WRooted.IsValid());
    EXPECT_TRUE(WStandalone.IsValid());
    CollectGarbage();
    EXPECT_TRUE(WRooted.IsValid());
    EXPECT_FALSE(WStandalone.IsValid());
    EXPECT_TRUE(Rooted->IsRooted());
    Rooted->RemoveFromRoot();
    CollectGarbage();
    EXPECT_FALSE(WRooted.IsValid());
    // Types, their packages and default objects are never collected.
    EXPECT_TRUE(IsValid(UTestBase::StaticClass()));
    EXPECT_TRUE(IsValid(GetDefault<UTestBase>()));
    EXPECT_TRUE(IsValid(UTestBase::StaticClass()->GetOutermost()));
}

TEST(GarbageCollection, DestructionHooksRunAndIndicesAreReused)
{
    // Clears what earlier tests left behind. Other garbage freed together with O could put a
    // different slot first in line for reuse, and the index check below would fail.
    CollectGarbage();
    UTestBase* O = NewObject<UTestBase>();
    const int32 Index = O->GetInternalIndex();
    const TWeakObjectPtr<UTestBase> Weak(O);
    int32 Pre = 0;
    int32 Post = 0;
    const int32 PreHandle = FCoreUObjectDelegates::GetPreGarbageCollectDelegate().Add([&Pre] { ++Pre; });
    // By the time this hook runs the collection must be over, so a handler that asks is told that
    // none is in progress.
    const int32 PostHandle = FCoreUObjectDelegates::GetPostGarbageCollect().Add([&Post] { EXPECT_FALSE(IsGarbageCollecting()); ++Post; });
    CollectGarbage();
    // Both handlers hold references to local counters, so they have to be removed before the test
    // returns. Later collections would otherwise write to dead variables.
    FCoreUObjectDelegates::GetPreGarbageCollectDelegate().Remove(PreHandle);
    FCoreUObjectDelegates::GetPostGarbageCollect().Remove(PostHandle);
    EXPECT_EQ(Pre, 1);
    EXPECT_EQ(Post, 1);
    // The freed slot goes to the next object; the old weak pointer does not see it.
    UTestBase* Reuser = NewObject<UTestBase>();
    EXPECT_EQ(Reuser->GetInternalIndex(), Index);
    // The new object sits at the same index as the old one, so the index alone cannot identify an
    // object. The old weak pointer must reject the newcomer.
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_EQ(Weak.Get(), nullptr);
    const TWeakObjectPtr<UTestBase> New(Reuser);
    EXPECT_TRUE(New.IsValid());
    EXPECT_FALSE(New == Weak && New.IsValid());
}

TEST(GarbageCollection, ObjectIteratorSkipsGarbage)
{
    UTestDeprecated* A = NewObject<UTestDeprecated>();
    UTestDeprecated* B = NewObject<UTestDeprecated>();
    FRooted GA(A);
    FRooted GB(B);
    // Both objects are rooted, so B stays in memory with its mark and the lookups have to skip it
    // on the mark alone.
    B->MarkAsGarbage();
    int32 Seen = 0;
    bool bSawB = false;
    for (TObjectIterator<UTestDeprecated> It; It; ++It)
    {
        ++Seen;
        bSawB |= *It == B;
    }
    // A lower bound, because other objects of this class may still exist. What matters is that B
    // is not among those seen.
    EXPECT_GE(Seen, 1);
    EXPECT_FALSE(bSawB);
    TArray<UObject*> Found;
    GetObjectsOfClass(UTestDeprecated::StaticClass(), Found);
    EXPECT_TRUE(Found.Contains(A));
    EXPECT_FALSE(Found.Contains(B));
    Found.Empty();
    // With no internal flags excluded the garbage object is returned too, which shows that the
    // plain call above left it out because of its mark. Default objects are still filtered out.
    GetObjectsOfClass(UTestDeprecated::StaticClass(), Found, true, RF_ClassDefaultObject, EInternalObjectFlags::None);
    EXPECT_TRUE(Found.Contains(B));
    B->ClearGarbage();
}

TEST(GarbageCollection, ObjectsWithOuter)
{
    UTestBase* Outer = NewObject<UTestBase>();
    UTestBase* Child = NewObject<UTestBase>(Outer);
    UTestBase* Grandchild = NewObject<UTestBase>(Child);
    TArray<UObject*> Direct;
    // Passing false stops at direct children, so just Child is found. With true the search goes
    // through nested outers and finds Child and Grandchild, two in all.
    GetObjectsWithOuter(Outer, Direct, false);
    EXPECT_EQ(Direct.Num(), 1);
    TArray<UObject*> All;
    GetObjectsWithOuter(Outer, All, true);
    EXPECT_EQ(All.Num(), 2);
    EXPECT_TRUE(All.Contains(Grandchild));
    int32 Count = 0;
    // Includes nested objects when not told otherwise, hence the same count of two.
    ForEachObjectWithOuter(Outer, [&Count](UObject*) { ++Count; });
    EXPECT_EQ(Count, 2);
}

TEST(GarbageCollection, TheGarbageMarkSerialMovesWithEveryMarkSetOrCleared)
{
    UTestBase* Object = NewObject<UTestBase>();
    FRooted Keep(Object);
    const uint64 Before = GetGarbageMarkSerial();
    Object->MarkAsGarbage();
    const uint64 Marked = GetGarbageMarkSerial();
    // Compared for change and not for a step of one, so the serial may move by any amount for a
    // single mark.
    EXPECT_NE(Marked, Before);
    Object->ClearGarbage();
    EXPECT_NE(GetGarbageMarkSerial(), Marked);
    // A native type refuses the mark, and nothing moves.
    const uint64 Cleared = GetGarbageMarkSerial();
    UTestBase::StaticClass()->MarkAsGarbage();
    EXPECT_EQ(GetGarbageMarkSerial(), Cleared);
    EXPECT_FALSE(UTestBase::StaticClass()->IsGarbage());
}

// IsValid, IsGarbage and IsUnreachable read the object's own copy of its slot's flags: every way
// those flags are set or cleared must leave the copy answering as the slot does.
TEST(GarbageCollection, AnObjectsValidityFollowsItsSlotThroughEveryWayItsMarksChange)
{
    CollectGarbage();
    UTestBase* Root = NewObject<UTestBase>();
    FRooted Guard(Root);
    // Compares the plain queries with the flags read from the slot. For an object that is
    // unreachable but not garbage, IsGarbage must be false, IsUnreachable and
    // IsPendingKillOrUnreachable true, and IsValid false.
    const auto Agrees = [](const UObject* Object)
    {
        const bool bGarbage = Object->HasAnyInternalFlags(EInternalObjectFlags::Garbage);
        const bool bUnreachable = Object->HasAnyInternalFlags(EInternalObjectFlags::Unreachable);
        return Object->IsGarbage() == bGarbage && Object->IsUnreachable() == bUnreachable &&
               Object->IsPendingKillOrUnreachable() == (bGarbage || bUnreachable) && IsValid(Object) == !(bGarbage || bUnreachable);
    };
    // One way to set the marks, paired with the way to undo it. The functions are plain pointers,
    // so the lambdas in the table must not capture anything. bGarbage says whether the way touches
    // the garbage mark, and so whether the serial has to move.
    struct FWay
    {
        const TCHAR* Name;
        bool bGarbage;
        void (*Mark)(UObject*);
        void (*Clear)(UObject*);
    };
    const FWay Ways[] = {
        {TEXT("MarkAsGarbage"), true, [](UObject* O) { O->MarkAsGarbage(); }, [](UObject* O) { O->ClearGarbage(); }},
        {TEXT("internal garbage flag"), true, [](UObject* O) { O->SetInternalFlags(EInternalObjectFlags::Garbage); },
         [](UObject* O) { O->ClearInternalFlags(EInternalObjectFlags::Garbage); }},
        {TEXT("internal unreachable flag"), false, [](UObject* O) { O->SetInternalFlags(EInternalObjectFlags::Unreachable); },
         [](UObject* O) { O->ClearInternalFlags(EInternalObjectFlags::Unreachable); }},
        {TEXT("both flags with another"), true, [](UObject* O) { O->SetInternalFlags(EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable | EInternalObjectFlags::AsyncLoading); },
         [](UObject* O) { O->ClearInternalFlags(EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable | EInternalObjectFlags::AsyncLoading); }},
    };
    for (const FWay& Way : Ways)
    {
        SCOPED_TRACE(Way.Name);
        // A fresh object for each way, so marks left by one way cannot hide a failure in the next.
        UTestBase* Object = NewObject<UTestBase>(Root);
        Root->Refs.Add(Object);
        ASSERT_TRUE(IsValid(Object));
        const bool bGarbageWay = Way.bGarbage;
        const uint64 SerialBefore = GetGarbageMarkSerial();
        Way.Mark(Object);
        EXPECT_FALSE(IsValid(Object));
        EXPECT_TRUE(Agrees(Object));
        // A cache of validity answers hears of every garbage mark, however it was set.
        EXPECT_TRUE(!bGarbageWay || GetGarbageMarkSerial() != SerialBefore);
        // A flag the copy does not keep leaves it as it was.
        Object->SetInternalFlags(EInternalObjectFlags::AsyncLoading);
        Object->ClearInternalFlags(EInternalObjectFlags::AsyncLoading);
        EXPECT_FALSE(IsValid(Object));
        // Read after the unrelated flag was switched on and off, so the change checked below can
        // come only from clearing the mark.
        const uint64 SerialMarked = GetGarbageMarkSerial();
        Way.Clear(Object);
        EXPECT_TRUE(IsValid(Object));
        EXPECT_TRUE(Agrees(Object));
        // Requires a change just for the ways that touch the garbage mark. For the unreachable
        // flag alone the condition holds whether or not the serial moved.
        EXPECT_TRUE(!bGarbageWay || GetGarbageMarkSerial() != SerialMarked);
    }

    // Made marked.
    FStaticConstructObjectParameters Params(UTestBase::StaticClass());
    Params.Outer = Root;
    // The object is born with the mark and no marking function is called on it. Its own copy of
    // the flags and the serial must both be right as soon as construction ends.
    Params.InternalSetFlags = EInternalObjectFlags::Garbage;
    const uint64 SerialBeforeMade = GetGarbageMarkSerial();
    UObject* MadeMarked = StaticConstructObject_Internal(Params);
    EXPECT_NE(GetGarbageMarkSerial(), SerialBeforeMade);
    ASSERT_NE(MadeMarked, nullptr);
    EXPECT_FALSE(IsValid(MadeMarked));
    EXPECT_TRUE(MadeMarked->IsGarbage());
    EXPECT_TRUE(Agrees(MadeMarked));

    // Found unreachable by the collector, memory kept until the purge.
    UTestBase* Dropped = NewObject<UTestBase>();
    ASSERT_TRUE(IsValid(Dropped));
    // Passing false leaves the purge for later, so Dropped is found unreachable but its memory
    // remains. The checks that follow read through the raw pointer and would touch freed memory
    // after a full purge.
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, false);
    ASSERT_TRUE(IsIncrementalPurgePending());
    EXPECT_FALSE(IsValid(Dropped));
    EXPECT_TRUE(Dropped->IsUnreachable());
    EXPECT_TRUE(Agrees(Dropped));
    // Finishes the pending purge so that nothing is left over for the next test. Dropped must not
    // be used after this.
    CollectGarbage();
}
