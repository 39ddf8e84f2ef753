/*
 * Checks the sparse array, set, map, multimap and sorted map. In the first three, removal leaves a
 * free slot, a later add takes the most recently freed one, and iteration follows slot order, so
 * many tests compare the exact layout. Small helpers turn a container into a std::vector for that
 * purpose, and two fixtures start from a layout with two holes. Long random runs are compared with
 * standard containers instead, and instance counts show that elements are destroyed. Where
 * TW_CHECK_SLOW is on, the last test expects loops that change their own container to stop the
 * process.
 */
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Containers/SortedMap.h"
#include "Containers/SparseArray.h"
#include "Containers/UnrealString.h"
#include "Templates/Greater.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// Counts live instances, so that tests can see every element constructed is destroyed exactly once.
struct FTracked
{
    // One counter serves all tests that use this type, and they expect it back at zero at the end,
    // so an instance left over in one test also fails the next.
    static inline int32 Live = 0;

    explicit FTracked(int32 InValue = 0) : Value(InValue) { ++Live; }
    FTracked(const FTracked& Other) : Value(Other.Value) { ++Live; }
    // A moved-from object still has to be destroyed, so move construction counts as one more live
    // instance. Assignment creates nothing and leaves the counter alone.
    FTracked(FTracked&& Other) noexcept : Value(Other.Value) { ++Live; }
    FTracked& operator=(const FTracked&) = default;
    FTracked& operator=(FTracked&&) noexcept = default;
    ~FTracked() { --Live; }

    // Equality and the hash let the type be a set element, and the less-than operator serves Sort
    // when it is called without a predicate.
    friend bool operator==(const FTracked& A, const FTracked& B) { return A.Value == B.Value; }
    friend bool operator<(const FTracked& A, const FTracked& B) { return A.Value < B.Value; }
    friend uint32 GetTypeHash(const FTracked& T) { return GetTypeHash(T.Value); }

    int32 Value;
};

template <typename ContainerT>
std::vector<int32> ValuesInOrder(const ContainerT& Container)
{
    std::vector<int32> Result;
    for (const auto& Element : Container) Result.push_back(Element);
    return Result;
}

// The star on a key gives its characters, and the std::string made from them compares with case. A
// test can therefore tell "C" from "c", which the map's own lookup treats as equal.
template <typename MapT>
std::vector<std::string> KeysInOrder(const MapT& Map)
{
    std::vector<std::string> Result;
    for (const auto& Pair : Map) Result.push_back(*Pair.Key);
    return Result;
}

// Slots with the values given; -1 stands for a free slot.
template <typename ElementT>
std::vector<int32> Slots(const TSparseArray<ElementT>& Array)
{
    std::vector<int32> Result;
    // The element is read only after IsAllocated, because a free slot holds no value.
    for (int32 Index = 0; Index < Array.GetMaxIndex(); ++Index) Result.push_back(Array.IsAllocated(Index) ? static_cast<int32>(Array[Index]) : -1);
    return Result;
}
// This gives the same picture for a set, going through element ids. As -1 marks a free slot, sets
// shown this way should not contain -1.
template <typename SetT>
std::vector<int32> SetSlots(const SetT& Set)
{
    std::vector<int32> Result;
    for (int32 Index = 0; Index < Set.GetMaxIndex(); ++Index)
    {
        const FSetElementId Id = FSetElementId::FromInteger(Index);
        Result.push_back(Set.IsValidId(Id) ? Set[Id] : -1);
    }
    return Result;
}
}

// ---------------------------------------------------------------------------------------------------
// TSparseArray

class FSparseArrayWithHoles : public ::testing::Test
{
protected:
    // Slots 0..5 hold 10..15; then slots 1 and 3 are freed, 3 last.
    void SetUp() override
    {
        for (int32 I = 0; I < 6; ++I) Array.Add(10 + I);
        Array.RemoveAt(1);
        Array.RemoveAt(3);
    }
    // GoogleTest builds a new fixture for each test, so a test may change the array freely. It
    // starts as 10, free, 12, free, 14, 15.
    TSparseArray<int32> Array;
};

TEST_F(FSparseArrayWithHoles, CountsFreeSlotsInMaxIndexAndIteratesLiveOnesInIndexOrder)
{
    EXPECT_EQ(Array.Num(), 4);
    EXPECT_EQ(Array.GetMaxIndex(), 6);
    EXPECT_FALSE(Array.IsValidIndex(1));
    EXPECT_FALSE(Array.IsValidIndex(3));
    EXPECT_TRUE(Array.IsValidIndex(5));
    // Index 6 is one past the last slot. Like -1, it is reported as invalid and does not trigger a
    // check.
    EXPECT_FALSE(Array.IsValidIndex(6));
    EXPECT_FALSE(Array.IsValidIndex(-1));
    EXPECT_EQ(ValuesInOrder(Array), (std::vector<int32>{10, 12, 14, 15}));
}

TEST_F(FSparseArrayWithHoles, AddReusesTheMostRecentlyFreedSlotFirst)
{
    EXPECT_EQ(Array.Add(100), 3);
    EXPECT_EQ(Array.Add(101), 1);
    // Slots 3 and 1 are taken by now, so the third add has to extend the array.
    EXPECT_EQ(Array.Add(102), 6);
    EXPECT_EQ(Slots(Array), (std::vector<int32>{10, 101, 12, 100, 14, 15, 102}));
}

TEST_F(FSparseArrayWithHoles, CompactFillsHolesFromTheEndAndCompactStableKeepsOrder)
{
    // The copy is made before compacting, so that both ways of compacting start from the same two
    // holes.
    TSparseArray<int32> Stable = Array;
    EXPECT_TRUE(Array.Compact());
    // Holes are filled from the end in the order they were freed: slot 3 (freed last) takes the last
    // element, slot 1 the one before it.
    EXPECT_EQ(Slots(Array), (std::vector<int32>{10, 14, 12, 15}));
    // The array has no holes left, and Compact reports that it had nothing to do.
    EXPECT_FALSE(Array.Compact());

    EXPECT_TRUE(Stable.CompactStable());
    EXPECT_EQ(Slots(Stable), (std::vector<int32>{10, 12, 14, 15}));
    // Compacting also has to forget the old free slots. If it did not, this add would be given
    // slot 1 or 3, which now hold elements.
    EXPECT_EQ(Stable.Add(7), 4);
}

TEST_F(FSparseArrayWithHoles, ShrinkDropsOnlyTrailingFreeSlots)
{
    Array.RemoveAt(5);
    Array.RemoveAt(4);
    // Slots 3, 4 and 5 are free at the end and are dropped, while slot 1 stays because slot 2 is
    // in use.
    Array.Shrink();
    EXPECT_EQ(Array.GetMaxIndex(), 3);
    EXPECT_EQ(Slots(Array), (std::vector<int32>{10, -1, 12}));
    // The free slot in the middle is still reused before the array grows.
    EXPECT_EQ(Array.Add(1), 1);
    // The dropped slots must have left the free list too: with slot 1 filled, the next add extends
    // the array to slot 3.
    EXPECT_EQ(Array.Add(2), 3);
}

TEST_F(FSparseArrayWithHoles, CopiesKeepTheHolesAndTheirReuseOrder)
{
    TSparseArray<int32> Copy = Array;
    EXPECT_EQ(Copy, Array);
    EXPECT_EQ(Copy.Add(1), 3);
    EXPECT_EQ(Copy.Add(2), 1);

    // A moved-from array has no elements and no slots, and the new owner takes over the holes with
    // their order.
    TSparseArray<int32> Moved = std::move(Array);
    EXPECT_EQ(Moved.Add(1), 3);
    EXPECT_EQ(Array.Num(), 0);
    EXPECT_EQ(Array.GetMaxIndex(), 0);
}

TEST_F(FSparseArrayWithHoles, InsertTakesAGivenFreeSlotOrExtendsWithFreeSlots)
{
    // Slot 3 was freed last and would be the next one reused, so taking slot 1 means removing it
    // from behind the front of the free list.
    EXPECT_EQ(Array.Insert(1, 50), 1);
    // Slot 8 lies beyond the six existing ones. The array grows to nine slots, and 6 and 7 in
    // between become free ones.
    EXPECT_EQ(Array.Insert(8, 80), 8);
    EXPECT_EQ(Slots(Array), (std::vector<int32>{10, 50, 12, -1, 14, 15, -1, -1, 80}));
    EXPECT_EQ(Array.Num(), 6);
    // Three free slots remain, all reusable.
    std::vector<int32> Reused = {Array.Add(1), Array.Add(2), Array.Add(3)};
    // The order in which the three free slots come back is left open here, so they are sorted
    // before the comparison.
    std::sort(Reused.begin(), Reused.end());
    EXPECT_EQ(Reused, (std::vector<int32>{3, 6, 7}));
    EXPECT_EQ(Array.Add(4), 9);
}

TEST_F(FSparseArrayWithHoles, IteratorRemoveCurrentVisitsEveryElementOnce)
{
    std::vector<int32> Visited;
    for (TSparseArray<int32>::TIterator It = Array.CreateIterator(); It; ++It)
    {
        Visited.push_back(*It);
        // Removal frees the slot without moving the others, so the next increment simply goes on
        // to the next live element.
        if (*It % 2 == 0) It.RemoveCurrent();
    }
    EXPECT_EQ(Visited, (std::vector<int32>{10, 12, 14, 15}));
    EXPECT_EQ(ValuesInOrder(Array), (std::vector<int32>{15}));
    // Removed slots still count, even though only the one element in slot 5 is left.
    EXPECT_EQ(Array.GetMaxIndex(), 6);
}

TEST_F(FSparseArrayWithHoles, SortClosesHolesThenOrders)
{
    // This fills slot 3, and slot 1 stays free. Sorting therefore has a hole to close as well as
    // five elements to order.
    Array.Add(1);
    Array.Sort(TGreater<>());
    EXPECT_EQ(Slots(Array), (std::vector<int32>{15, 14, 12, 10, 1}));
}

TEST(TSparseArray, EmptyAndResetForgetAllSlots)
{
    TSparseArray<int32> Array;
    for (int32 I = 0; I < 4; ++I) Array.Add(I);
    Array.RemoveAt(2);
    Array.Reset();
    EXPECT_EQ(Array.GetMaxIndex(), 0);
    // If Reset had kept the free slot, this would return 2.
    EXPECT_EQ(Array.Add(9), 0);
    Array.Empty();
    EXPECT_EQ(Array.GetMaxIndex(), 0);
    // Empty gives back the storage as well, so the capacity is zero.
    EXPECT_EQ(Array.Max(), 0);
}

TEST(TSparseArray, ConstructsAndDestroysEachElementOnce)
{
    {
        TSparseArray<FTracked> Array;
        for (int32 I = 0; I < 100; ++I) Array.Emplace(I); // several reallocations
        for (int32 I = 0; I < 100; I += 3) Array.RemoveAt(I);
        // The loop removes indices 0, 3 and so on up to 99, which is 34 elements, so 66 stay
        // alive.
        EXPECT_EQ(FTracked::Live, Array.Num());
        TSparseArray<FTracked> Copy = Array;
        EXPECT_EQ(FTracked::Live, 2 * Array.Num());
        // Compacting, shrinking and sorting move elements about. Each move that constructs a
        // target must also destroy its source, so the total stays at 2 * 66 = 132.
        Copy.Compact();
        Array.CompactStable();
        Array.Shrink();
        Array.Sort();
        EXPECT_EQ(FTracked::Live, 2 * Array.Num());
        // An element of the array used as the source of an add that reallocates.
        TSparseArray<FTracked> Full;
        Full.Emplace(42);
        for (int32 I = 0; I < 20; ++I) Full.Add(Full[0]);
        EXPECT_EQ(Full[20].Value, 42);
    }
    // The containers went out of scope with the block above, so an element destroyed twice or not
    // at all shows here as a count other than zero.
    EXPECT_EQ(FTracked::Live, 0);
}

// ---------------------------------------------------------------------------------------------------
// TSet

TEST(TSet, RemovalLeavesAFreeSlotThatTheNextAddReuses)
{
    TSet<int32> Set;
    for (int32 Value : {5, 1, 9, 3, 7}) Set.Add(Value);
    EXPECT_EQ(ValuesInOrder(Set), (std::vector<int32>{5, 1, 9, 3, 7})); // insertion order, not sorted

    EXPECT_EQ(Set.Remove(1), 1);
    EXPECT_EQ(Set.Remove(3), 1);
    // The key is already gone. Removing it again reports zero and must not free its slot a second
    // time.
    EXPECT_EQ(Set.Remove(3), 0);
    EXPECT_EQ(Set.Num(), 3);
    EXPECT_EQ(Set.GetMaxIndex(), 5);
    EXPECT_EQ(SetSlots(Set), (std::vector<int32>{5, -1, 9, -1, 7}));

    // Slot 3 was freed after slot 1 and is reused first. Once both are filled, the value 300 opens
    // slot 5.
    const FSetElementId First = Set.Add(100);
    const FSetElementId Second = Set.Add(200);
    EXPECT_EQ(First.AsInteger(), 3);
    EXPECT_EQ(Second.AsInteger(), 1);
    EXPECT_EQ(Set.Add(300).AsInteger(), 5);
    EXPECT_EQ(ValuesInOrder(Set), (std::vector<int32>{5, 200, 9, 100, 7, 300}));
    EXPECT_TRUE(Set.Contains(200));
    EXPECT_FALSE(Set.Contains(1));
}

TEST(TSet, AddOfAPresentKeyReplacesTheElementInItsSlot)
{
    TSet<FString> Set;
    Set.Add("Alpha");
    const FSetElementId Id = Set.Add("Beta");
    Set.Add("Gamma");
    bool bAlreadyInSet = false;
    // FString keys match without regard to case, so this counts as the same key and returns the
    // slot of "Beta".
    EXPECT_EQ(Set.Add("BETA", &bAlreadyInSet), Id);
    EXPECT_TRUE(bAlreadyInSet);
    EXPECT_EQ(Set.Num(), 3);
    EXPECT_EQ(Set.GetMaxIndex(), 3);
    EXPECT_TRUE(Set[Id].Equals("BETA")); // the new element, case and all
    EXPECT_EQ(Set.Emplace("gamma").AsInteger(), 2);
    EXPECT_TRUE(Set.Find("GAMMA")->Equals("gamma"));

    // FindOrAdd keeps what is there.
    EXPECT_TRUE(Set.FindOrAdd("alpha").Equals("Alpha"));
    EXPECT_EQ(Set.Num(), 3);
}

TEST(TSet, SlotAccessById)
{
    TSet<int32> Set{4, 8, 15};
    const FSetElementId Id = Set.FindId(8);
    ASSERT_TRUE(Id.IsValidId());
    EXPECT_EQ(Set.Get(Id), 8);
    EXPECT_EQ(FSetElementId::FromInteger(Id.AsInteger()), Id);
    // Removing by id needs no further lookup. The id then becomes invalid, although its slot still
    // counts in GetMaxIndex.
    Set.Remove(Id);
    EXPECT_FALSE(Set.IsValidId(Id));
    EXPECT_FALSE(Set.FindId(8).IsValidId());
    EXPECT_FALSE(FSetElementId().IsValidId());
    // An id past the end may be asked about and is merely not valid.
    EXPECT_FALSE(Set.IsValidId(FSetElementId::FromInteger(99)));
    EXPECT_EQ(Set.GetMaxIndex(), 3);
}

TEST(TSet, IteratorRemoveCurrentRemovesWhileIterating)
{
    TSet<int32> Set;
    for (int32 I = 0; I < 50; ++I) Set.Add(I);
    int32 Visits = 0;
    for (TSet<int32>::TIterator It = Set.CreateIterator(); It; ++It)
    {
        ++Visits;
        // Removing the current element must not disturb the walk: all 50 elements are still
        // visited and the 25 odd ones stay.
        if (*It % 2 == 0) It.RemoveCurrent();
    }
    EXPECT_EQ(Visits, 50);
    EXPECT_EQ(Set.Num(), 25);
    for (int32 I = 0; I < 50; ++I) EXPECT_EQ(Set.Contains(I), I % 2 == 1) << I;
    // The freed slots are reused, most recently freed (48) first.
    EXPECT_EQ(Set.Add(1000).AsInteger(), 48);
}

TEST(TSet, StaysConsistentWithAStandardSetUnderRandomWork)
{
    // Keys that share low bits and keys that do not, many removals and re-adds, growth and rehashing.
    std::mt19937 Random(1234);
    TSet<int32> Set;
    std::unordered_set<int32> Model;
    for (int32 Step = 0; Step < 60000; ++Step)
    {
        // About a quarter of the keys are multiples of 1024, so their low ten bits are all zero
        // and a table indexed by the plain low bits would pile them up. The others are packed
        // between 0 and 2999, which makes repeats frequent.
        const int32 Key = (Random() % 4 == 0) ? static_cast<int32>(Random() % 512) * 1024 : static_cast<int32>(Random() % 3000);
        // Half of the steps add, a quarter remove and a quarter look up, so the set grows over the
        // run while slots keep being freed and reused. The fixed seed repeats the same sequence on
        // each run.
        switch (Random() % 4)
        {
        case 0:
        case 1:
            Set.Add(Key);
            Model.insert(Key);
            break;
        case 2:
            EXPECT_EQ(Set.Remove(Key), static_cast<int32>(Model.erase(Key)));
            break;
        default:
            EXPECT_EQ(Set.Contains(Key), Model.count(Key) == 1);
            break;
        }
        // This happens at steps 19999, 39999 and 59999. After the first two, the random work goes
        // on with elements that compaction has moved.
        if (Step % 20000 == 19999)
        {
            Set.Compact();
            Set.Shrink();
        }
    }
    EXPECT_EQ(Set.Num(), static_cast<int32>(Model.size()));
    // The two loops check opposite directions: what the model holds is found in the set, and what
    // the set yields is in the model. The count then shows that iteration covered as many elements
    // as Num reports.
    for (int32 Key : Model) EXPECT_TRUE(Set.Contains(Key)) << Key;
    int32 Count = 0;
    for (int32 Key : Set)
    {
        ++Count;
        EXPECT_EQ(Model.count(Key), 1u) << Key;
    }
    EXPECT_EQ(Count, Set.Num());
}

TEST(TSet, CompactionAndSortingReorderStorageAndKeepLookups)
{
    TSet<int32> Set{50, 10, 40, 20, 30};
    // Slot 2 is freed first and slot 1 last. Compact fills slot 1 with the last element, 30, and
    // slot 2 with the one before it, 20, whereas CompactStable keeps 20 ahead of 30.
    Set.Remove(40);
    Set.Remove(10);

    TSet<int32> Stable = Set;
    Stable.CompactStable();
    EXPECT_EQ(SetSlots(Stable), (std::vector<int32>{50, 20, 30}));

    Set.Compact();
    EXPECT_EQ(SetSlots(Set), (std::vector<int32>{50, 30, 20}));
    // The moved elements have new slots, so a lookup only works if the hash entries were updated
    // with them.
    EXPECT_TRUE(Set.Contains(30) && Set.Contains(20) && Set.Contains(50));

    Set.Add(5);
    Set.Sort(TLess<>());
    EXPECT_EQ(SetSlots(Set), (std::vector<int32>{5, 20, 30, 50}));
    // The lookup has to return the slot after sorting, which is 2, and not the one 30 had before.
    EXPECT_EQ(Set.FindId(30).AsInteger(), 2);
    EXPECT_EQ(Set.Array(), (TArray<int32>{5, 20, 30, 50}));
}

TEST(TSet, RehashAfterKeysChangedInPlace)
{
    TSet<int32> Set;
    const FSetElementId A = Set.Add(1);
    // The slot id is usable at once. The real key, 20, is written into the slot further down and
    // becomes findable through Rehash.
    const FSetElementId B = Set.AddUnhashed(0);
    Set.Add(3);
    // Writing through an id changes the key but not the hash entries, which were made for 1.
    // Lookups can be relied on again only after Rehash.
    Set[A] = 10;
    Set[B] = 20;
    Set.Rehash();
    EXPECT_TRUE(Set.Contains(10));
    EXPECT_TRUE(Set.Contains(20));
    EXPECT_FALSE(Set.Contains(1));
    EXPECT_EQ(Set.FindId(20), B);

    // A key changed into another present key: the later slot's element goes into the earlier slot.
    Set[Set.FindId(3)] = 10;
    Set.Rehash();
    // Two slots held 10 after the change, so the rehash merges them and the count goes from three
    // to two.
    EXPECT_EQ(Set.Num(), 2);
    EXPECT_EQ(Set.Remove(10), 1);
    // Had a second 10 survived the rehash, removing one would leave the other to be found.
    EXPECT_FALSE(Set.Contains(10));
}

TEST(TSet, SetAlgebraAndEquality)
{
    const TSet<int32> A{1, 2, 3, 4};
    const TSet<int32> B{6, 4, 3, 5, 7};
    // The union keeps the order of A and then adds what only B has, in B's order: 6, 5, 7.
    EXPECT_EQ(ValuesInOrder(A.Union(B)), (std::vector<int32>{1, 2, 3, 4, 6, 5, 7}));
    EXPECT_EQ(ValuesInOrder(A.Intersect(B)), (std::vector<int32>{3, 4})); // in the smaller set's order
    // The order follows A here too, since A has four elements and B five. B's own order would give
    // 4, 3.
    EXPECT_EQ(ValuesInOrder(B.Intersect(A)), (std::vector<int32>{3, 4}));
    EXPECT_EQ(ValuesInOrder(A.Difference(B)), (std::vector<int32>{1, 2}));
    EXPECT_TRUE(A.Includes(TSet<int32>{4, 1}));
    EXPECT_FALSE(A.Includes(TSet<int32>{4, 5}));
    // The empty set is included in any set.
    EXPECT_TRUE(A.Includes(TSet<int32>()));

    EXPECT_EQ(A, (TSet<int32>{4, 3, 2, 1})); // order does not matter
    EXPECT_NE(A, (TSet<int32>{1, 2, 3}));
    // The sizes are equal here, so the comparison has to look at the elements.
    EXPECT_NE(A, (TSet<int32>{1, 2, 3, 5}));
}

TEST(TSet, EmptyResetAndReserve)
{
    TSet<int32> Set;
    Set.Reserve(100);
    for (int32 I = 0; I < 100; ++I) Set.Add(I);
    // This leaves a free slot behind before the reset. The add below must still get slot 0 and not
    // slot 50.
    Set.Remove(50);
    Set.Reset();
    EXPECT_EQ(Set.Num(), 0);
    EXPECT_EQ(Set.GetMaxIndex(), 0);
    EXPECT_FALSE(Set.Contains(3));
    EXPECT_EQ(Set.Add(7).AsInteger(), 0);
    Set.Empty();
    EXPECT_EQ(Set.Num(), 0);
    EXPECT_FALSE(Set.Contains(7));
    // Lookup and removal have to work on a set that has given up its storage, and the set can be
    // filled again afterwards.
    EXPECT_EQ(Set.Find(7), nullptr);
    EXPECT_EQ(Set.Remove(7), 0);
    Set.Add(8);
    EXPECT_TRUE(Set.Contains(8));
}

TEST(TSet, ElementsAreDestroyedExactlyOnce)
{
    {
        TSet<FTracked> Set;
        for (int32 I = 0; I < 200; ++I) Set.Emplace(FTracked(I));
        for (int32 I = 0; I < 200; I += 2) Set.Remove(FTracked(I));
        // The new element replaces the equal one, so the count in the set stays at 100. Together
        // with the copy that makes the 200 live instances expected below.
        Set.Add(FTracked(1)); // replace
        TSet<FTracked> Copy(Set);
        Copy.Sort();
        Set.Compact();
        EXPECT_EQ(FTracked::Live, 200);
    }
    EXPECT_EQ(FTracked::Live, 0);
}

TEST(TSet, PointerKeysHashByAddress)
{
    int32 Values[64] = {};
    TSet<int32*> Set;
    // All 64 numbers are zero, so a set that compared the pointees would end up with a single
    // element.
    for (int32& Value : Values) Set.Add(&Value);
    EXPECT_EQ(Set.Num(), 64);
    for (int32& Value : Values) EXPECT_TRUE(Set.Contains(&Value));
    int32 Other = 0;
    EXPECT_FALSE(Set.Contains(&Other));
}

// ---------------------------------------------------------------------------------------------------
// TMap

class FMapWithRemovals : public ::testing::Test
{
protected:
    // Keys a..e in slots 0..4, then b and d removed (d last).
    void SetUp() override
    {
        int32 Value = 1;
        for (const char* Key : {"a", "b", "c", "d", "e"}) Map.Add(Key, Value++);
        Map.Remove("b");
        Map.Remove("d");
    }
    // After the setup the slots are a = 1, free, c = 3, free, e = 5, with slot 3 next to be
    // reused.
    TMap<FString, int32> Map;
};

TEST_F(FMapWithRemovals, WalkingSlotsFindsTheFreeOnes)
{
    EXPECT_EQ(Map.Num(), 3);
    EXPECT_EQ(Map.GetMaxIndex(), 5);
    std::vector<int32> FreeSlots;
    for (int32 Index = 0; Index < Map.GetMaxIndex(); ++Index)
    {
        const FSetElementId Id = FSetElementId::FromInteger(Index);
        // The values were numbered from 1 in slot order, so a pair still in place has the value
        // Index + 1.
        if (!Map.IsValidId(Id)) FreeSlots.push_back(Index);
        else EXPECT_EQ(Map[Id].Value, Index + 1);
    }
    EXPECT_EQ(FreeSlots, (std::vector<int32>{1, 3}));
    EXPECT_EQ(KeysInOrder(Map), (std::vector<std::string>{"a", "c", "e"}));
}

TEST_F(FMapWithRemovals, AddingReusesFreedSlotsMostRecentFirst)
{
    // x goes to slot 3, y to slot 1 and z to a new slot 5, which gives the order a, y, c, x, e, z.
    Map.Add("x", 10);
    Map.Add("y", 20);
    Map.Add("z", 30);
    EXPECT_EQ(KeysInOrder(Map), (std::vector<std::string>{"a", "y", "c", "x", "e", "z"}));
    EXPECT_EQ(Map.FindId("x").AsInteger(), 3);
}

TEST_F(FMapWithRemovals, AddOfAPresentKeyReplacesKeyAndValueInTheSameSlot)
{
    const FSetElementId Before = Map.FindId("c");
    // "C" matches "c" without regard to case. The pair keeps its slot but takes the new spelling
    // and value, and Add returns a reference to the stored value.
    int32& Value = Map.Add("C", 33);
    EXPECT_EQ(Value, 33);
    EXPECT_EQ(Map.FindId("c"), Before);
    EXPECT_EQ(Map.Num(), 3);
    EXPECT_EQ(Map.GetMaxIndex(), 5);
    EXPECT_TRUE(Map.Get(Before).Key.Equals("C"));
    EXPECT_EQ(Map.Emplace("e", 55), 55);
    EXPECT_EQ(KeysInOrder(Map), (std::vector<std::string>{"a", "C", "e"}));
}

TEST_F(FMapWithRemovals, LookupFlavours)
{
    ASSERT_NE(Map.Find("A"), nullptr);
    EXPECT_EQ(*Map.Find("A"), 1);
    EXPECT_EQ(Map.Find("b"), nullptr);
    // FindRef returns the value itself. For a missing key it gives a default value, zero here, or
    // the one passed as second argument.
    EXPECT_EQ(Map.FindRef("c"), 3);
    EXPECT_EQ(Map.FindRef("b"), 0);
    EXPECT_EQ(Map.FindRef("b", -1), -1);
    EXPECT_EQ(Map.FindChecked("e"), 5);
    EXPECT_EQ(Map["e"], 5);
    ASSERT_NE(Map.FindKey(3), nullptr);
    // The first star follows the returned pointer to the key, and the second gives the key's
    // characters.
    EXPECT_STREQ(**Map.FindKey(3), "c");
    // The value 2 belonged to b, which was removed, so the search by value must skip its free
    // slot.
    EXPECT_EQ(Map.FindKey(2), nullptr);
    EXPECT_TRUE(Map.Contains("E"));
    EXPECT_FALSE(Map.Contains("d"));

    // FindOrAdd adds a default value once and fills a free slot.
    int32& Added = Map.FindOrAdd("n");
    EXPECT_EQ(Added, 0);
    // The reference is used before the next add, which may move the storage it leads into.
    Added = 7;
    EXPECT_EQ(Map.FindOrAdd("n"), 7);
    EXPECT_EQ(Map.FindOrAdd("m", 9), 9);
    // The second argument only matters when the key is missing, so the stored 9 stays.
    EXPECT_EQ(Map.FindOrAdd("m", 10), 9);
    // n took slot 3, which was freed last, and m took slot 1.
    EXPECT_EQ(KeysInOrder(Map), (std::vector<std::string>{"a", "m", "c", "n", "e"}));
}

TEST_F(FMapWithRemovals, RemovalFlavours)
{
    EXPECT_EQ(Map.Remove("x"), 0);
    int32 Removed = 0;
    EXPECT_TRUE(Map.RemoveAndCopyValue("c", Removed));
    EXPECT_EQ(Removed, 3);
    // When the key is gone the result is false, so the return value is what tells a copied value
    // from a stale one.
    EXPECT_FALSE(Map.RemoveAndCopyValue("c", Removed));
    EXPECT_EQ(Map.FindAndRemoveChecked("a"), 1);
    EXPECT_EQ(Map.Num(), 1);
    EXPECT_EQ(Map.GetMaxIndex(), 5);
    EXPECT_EQ(Map.Add("q", 0), 0);
    EXPECT_EQ(Map.FindId("q").AsInteger(), 0); // "a" was freed last
}

TEST_F(FMapWithRemovals, KeysAndValuesComeInStorageOrder)
{
    // The pair lands in the free slot 3, between c and e, so the keys and values below come out in
    // slot order and not in the order they were added.
    Map.Add("z", 26);
    TArray<FString> Keys;
    EXPECT_EQ(Map.GetKeys(Keys), 4);
    EXPECT_EQ(Keys, (TArray<FString>{"a", "c", "z", "e"}));
    TSet<FString> KeySet;
    EXPECT_EQ(Map.GetKeys(KeySet), 4);
    EXPECT_TRUE(KeySet.Contains("z"));
    TArray<FString> KeyArray;
    Map.GenerateKeyArray(KeyArray);
    EXPECT_EQ(KeyArray, Keys);
    TArray<int32> Values;
    Map.GenerateValueArray(Values);
    EXPECT_EQ(Values, (TArray<int32>{1, 3, 26, 5}));
}

TEST_F(FMapWithRemovals, SortingReordersStorage)
{
    Map.Add("b", 50);
    Map.KeySort(TGreater<>());
    EXPECT_EQ(KeysInOrder(Map), (std::vector<std::string>{"e", "c", "b", "a"}));
    // Sorting closes the remaining hole: four pairs now take four slots, where there were five.
    EXPECT_EQ(Map.GetMaxIndex(), 4);
    EXPECT_EQ(Map.FindRef("b"), 50);
    Map.ValueSort(TLess<>());
    // The values are 1, 3, 5 and 50, so b comes last although its key is second in the alphabet.
    EXPECT_EQ(KeysInOrder(Map), (std::vector<std::string>{"a", "c", "e", "b"}));

    TMap<int32, int32> Stable{{1, 0}, {2, 1}, {3, 0}, {4, 1}};
    // Keys 1 and 3 share the value 0, and 2 and 4 share the value 1. A stable sort keeps the order
    // inside each group and gives 1, 3, 2, 4.
    Stable.ValueStableSort(TLess<>());
    TArray<int32> Keys;
    Stable.GetKeys(Keys);
    EXPECT_EQ(Keys, (TArray<int32>{1, 3, 2, 4}));
    Stable.KeyStableSort(TGreater<>());
    // Keys still holds the four keys from before, and GetKeys replaces them instead of adding to
    // them.
    Stable.GetKeys(Keys);
    EXPECT_EQ(Keys, (TArray<int32>{4, 3, 2, 1}));
}

TEST_F(FMapWithRemovals, IteratorsGiveKeysAndValuesAndRemoveCurrent)
{
    // The names refer to the stored pair, so the values in the map itself become 10, 30 and 50.
    for (auto& [Key, Value] : Map) Value *= 10;
    EXPECT_EQ(Map.FindRef("c"), 30);

    std::vector<std::string> Seen;
    for (TMap<FString, int32>::TIterator It = Map.CreateIterator(); It; ++It)
    {
        Seen.push_back(*It.Key());
        if (It.Value() == 30) It.RemoveCurrent();
    }
    EXPECT_EQ(Seen, (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(KeysInOrder(Map), (std::vector<std::string>{"a", "e"}));

    int32 Sum = 0;
    for (TMap<FString, int32>::TConstIterator It = Map.CreateConstIterator(); It; ++It) Sum += It->Value;
    // The pair with 30 was removed, which leaves 10 + 50.
    EXPECT_EQ(Sum, 60);
}

TEST_F(FMapWithRemovals, CopiesKeepSlotsAndEqualityIgnoresOrder)
{
    TMap<FString, int32> Copy = Map;
    EXPECT_EQ(Copy.GetMaxIndex(), 5);
    EXPECT_EQ(Copy, Map);
    Copy.Add("d", 4);
    EXPECT_NE(Copy, Map);

    // This map has no holes and another order, yet it is equal, because only keys and their values
    // count.
    TMap<FString, int32> Reordered{{"e", 5}, {"c", 3}, {"a", 1}};
    EXPECT_EQ(Reordered, Map);
    Reordered["c"] = 4;
    EXPECT_NE(Reordered, Map);

    // Three pairs need slots 0 to 2, so e leaves slot 4 and ends up in slot 1, while a and c stay
    // where they are.
    Map.Compact();
    EXPECT_EQ(Map.GetMaxIndex(), 3);
    EXPECT_EQ(KeysInOrder(Map), (std::vector<std::string>{"a", "e", "c"}));
    EXPECT_EQ(Map.FindRef("c"), 3);
}

TEST(TMap, StaysConsistentWithAStandardMapUnderRandomWork)
{
    std::mt19937 Random(99);
    TMap<int32, int32> Map;
    std::unordered_map<int32, int32> Model;
    for (int32 Step = 0; Step < 50000; ++Step)
    {
        // With 2000 keys and 50000 steps a key comes up about 25 times on average, so keys are
        // often removed and added again.
        const int32 Key = static_cast<int32>(Random() % 2000);
        const int32 Value = static_cast<int32>(Random());
        switch (Random() % 5)
        {
        case 0:
        case 1:
            Map.Add(Key, Value);
            Model[Key] = Value;
            break;
        case 2:
            EXPECT_EQ(Map.Remove(Key), static_cast<int32>(Model.erase(Key)));
            break;
        case 3:
            // For a missing key both sides start from zero, since FindOrAdd and the standard map's
            // operator[] each create a zero value, and both end up at 1.
            Map.FindOrAdd(Key) += 1;
            Model[Key] += 1;
            break;
        default:
        {
            const int32* Found = Map.Find(Key);
            const auto It = Model.find(Key);
            // The test stops here if the two disagree, because the next comparison reads through
            // the iterator, which must not be done at the end.
            ASSERT_EQ(Found != nullptr, It != Model.end());
            if (Found)
            {
                EXPECT_EQ(*Found, It->second);
            }
            break;
        }
        }
    }
    EXPECT_EQ(Map.Num(), static_cast<int32>(Model.size()));
    for (const auto& [Key, Value] : Model) EXPECT_EQ(Map.FindRef(Key), Value);
}

TEST(TMap, ValuesThatOwnResources)
{
    TMap<int32, TArray<FString>> Map;
    Map.Add(1, {"a", "b"});
    // The missing key gets an empty array, and the string is added to it through the returned
    // reference.
    Map.FindOrAdd(2).Add("c");
    // Adding an existing key replaces its whole array: {"a", "b"} becomes {"z"} and nothing is
    // appended.
    Map.Add(1, {"z"});
    EXPECT_EQ(Map[1], (TArray<FString>{"z"}));
    TMap<int32, TArray<FString>> Moved = std::move(Map);
    EXPECT_EQ(Moved.Num(), 2);
    EXPECT_EQ(Map.Num(), 0);
    // The moved-from map is empty but can still be assigned to, and it gets its own copy of the
    // pairs.
    Map = Moved;
    EXPECT_EQ(Map[2], (TArray<FString>{"c"}));
    Map.Append(TMap<int32, TArray<FString>>{{3, {"d"}}});
    EXPECT_EQ(Map.Num(), 3);
    // The filter returns a new map with keys 2 and 3 and leaves the source unchanged.
    const TMap<int32, TArray<FString>> Filtered = Map.FilterByPredicate([](const TPair<int32, TArray<FString>>& Pair) { return Pair.Key > 1; });
    EXPECT_EQ(Filtered.Num(), 2);
}

TEST(TMultiMap, KeepsEveryPairOfAKey)
{
    TMultiMap<FString, int32> Map;
    Map.Add("a", 1);
    Map.Add("b", 2);
    Map.Add("a", 3);
    Map.Add("a", 4);
    EXPECT_EQ(Map.Num(), 4);
    // The overload that takes a key counts only the pairs of that key, here without regard to
    // case.
    EXPECT_EQ(Map.Num("A"), 3);

    TArray<int32> Values;
    Map.MultiFind("a", Values, /*bMaintainOrder*/ true);
    EXPECT_EQ(Values, (TArray<int32>{1, 3, 4}));
    Values.Reset();
    Map.MultiFind("a", Values);
    // Unless order is asked for, the most recently added value comes first.
    EXPECT_EQ(Values, (TArray<int32>{4, 3, 1}));
    EXPECT_EQ(*Map.Find("b"), 2);
    // FindPair needs both key and value to match: "a" exists, but not with 5.
    EXPECT_NE(Map.FindPair("a", 3), nullptr);
    EXPECT_EQ(Map.FindPair("a", 5), nullptr);

    EXPECT_EQ(Map.RemoveSingle("a", 1), 1);
    EXPECT_EQ(Map.Num("a"), 2);
    EXPECT_EQ(Map.Remove("a", 4), 1);
    // The pair "a", 3 is the only one left of that key and is already present, so nothing is
    // added.
    Map.AddUnique("a", 3);
    EXPECT_EQ(Map.Num("a"), 1);
    TArray<FString> Keys;
    Map.Add("b", 5);
    // There are three pairs here, one for "a" and two for "b", but a key is listed once.
    EXPECT_EQ(Map.GetKeys(Keys), 2);
    EXPECT_EQ(Map.Remove("b"), 2);
    EXPECT_EQ(Map.Num(), 1);
}

// ---------------------------------------------------------------------------------------------------
// TSortedMap

TEST(TSortedMap, KeepsKeyOrderWhateverTheInsertionOrder)
{
    TSortedMap<FString, int32> Map;
    // The value is the length of the key, which makes the results below easy to check: 4 for
    // "pear" and 6 for "banana".
    for (const char* Key : {"pear", "apple", "fig", "banana"}) Map.Add(Key, static_cast<int32>(std::strlen(Key)));
    EXPECT_EQ(KeysInOrder(Map), (std::vector<std::string>{"apple", "banana", "fig", "pear"}));

    // The order of keys ignores case as well, so this replaces "fig" in place, spelling included,
    // and does not add a fifth pair.
    Map.Add("FIG", 30);
    EXPECT_EQ(Map.Num(), 4);
    EXPECT_EQ(Map.FindRef("fig"), 30);
    EXPECT_EQ(Map.Remove("apple"), 1);
    EXPECT_EQ(Map.Remove("apple"), 0);
    // The new key gets the value zero and is put between "banana" and "FIG", not at the end.
    EXPECT_EQ(Map.FindOrAdd("cherry"), 0);
    EXPECT_EQ(KeysInOrder(Map), (std::vector<std::string>{"banana", "cherry", "FIG", "pear"}));
    EXPECT_TRUE(Map.Contains("Pear"));
    EXPECT_EQ(Map.Find("kiwi"), nullptr);
    int32 Value = 0;
    EXPECT_TRUE(Map.RemoveAndCopyValue("pear", Value));
    EXPECT_EQ(Value, 4);
    EXPECT_EQ(Map.FindAndRemoveChecked("banana"), 6);
    EXPECT_EQ(Map.Num(), 2);
}

TEST(TSortedMap, CustomOrderIteratorsAndEquality)
{
    // The fourth template argument sets the order, so the greatest key comes first whatever order
    // the list has.
    TSortedMap<int32, int32, FDefaultAllocator, TGreater<int32>> Map{{1, 10}, {5, 50}, {3, 30}};
    TArray<int32> Keys;
    Map.GetKeys(Keys);
    EXPECT_EQ(Keys, (TArray<int32>{5, 3, 1}));
    for (auto It = Map.CreateIterator(); It; ++It)
    {
        if (It.Key() == 3) It.RemoveCurrent();
    }
    Map.GetKeys(Keys);
    EXPECT_EQ(Keys, (TArray<int32>{5, 1}));
    TArray<int32> Values;
    Map.GenerateValueArray(Values);
    EXPECT_EQ(Values, (TArray<int32>{50, 10}));
    // The list here is written in another order, but both maps sort it the same way before they
    // are compared.
    EXPECT_EQ(Map, (TSortedMap<int32, int32, FDefaultAllocator, TGreater<int32>>{{1, 10}, {5, 50}}));
    EXPECT_EQ(*Map.FindKey(10), 1);
}

// Adding to or removing from a map or a set inside a ranged for over it visits the new elements or
// moves the storage under the loop; checked builds (debug, sanitizers) stop with a message instead,
// as they do for arrays.
TEST(TMapDeathTest, ChangingAMapOrSetInsideItsRangedForStops)
{
#if !TW_CHECK_SLOW
    GTEST_SKIP() << "container checks are off in this build (NDEBUG without sanitizers)";
#else
    // As the child process starts the test from the beginning in this style, the code before each
    // death check runs again there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto AddToMap = [] {
        TMap<int32, int32> Map = {{1, 1}, {2, 2}};
        // The keys 11 and 12 are new ones, so the first pass already changes the number of pairs.
        for (const auto& Pair : Map) Map.Add(Pair.Key + 10, Pair.Value);
    };
    const auto RemoveFromMap = [] {
        TMap<int32, int32> Map = {{1, 1}, {2, 2}, {3, 3}};
        // The pair removed is not the current one but the one ahead of the loop, and that too has
        // to be noticed.
        for (const auto& Pair : Map)
            if (Pair.Key == 1) Map.Remove(2);
    };
    const auto AddToSet = [] {
        TSet<int32> Set = {1, 2, 3};
        Set.Reserve(64); // no reallocation: the count alone gives it away
        for (const int32 Value : Set) Set.Add(Value + 100);
    };
    const auto RemoveFromSparseArray = [] {
        TSparseArray<int32> Array = {1, 2, 3};
        for (const int32 Value : Array)
            if (Value == 1) Array.RemoveAt(2);
    };
    EXPECT_DEATH(AddToMap(), "Container has changed during ranged-for iteration");
    EXPECT_DEATH(RemoveFromMap(), "Container has changed during ranged-for iteration");
    EXPECT_DEATH(AddToSet(), "Container has changed during ranged-for iteration");
    EXPECT_DEATH(RemoveFromSparseArray(), "Container has changed during ranged-for iteration");
    // Changing values in place is fine, and so is removing through the iterator or iterating a copy.
    TMap<int32, int32> Map = {{1, 1}, {2, 2}};
    for (auto& Pair : Map) Pair.Value *= 10;
    for (auto It = Map.CreateIterator(); It; ++It)
        if (It.Key() == 1) It.RemoveCurrent();
    // Only the pair 2, 20 is left by now. The loop walks a copy of it and adds 3, 20 to the map
    // itself.
    for (const auto& Pair : TMap<int32, int32>(Map)) Map.Add(Pair.Key + 1, Pair.Value);
    EXPECT_EQ(Map.Num(), 2);
    EXPECT_EQ(Map.FindRef(2), 20);
    EXPECT_EQ(Map.FindRef(3), 20);
#endif
}
