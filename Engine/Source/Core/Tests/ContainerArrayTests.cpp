/*
 * Checks the array, array view and bit array containers by building small instances, changing them
 * and comparing the contents with literal lists. The harder cases feed a container its own
 * elements, remove ranges near the end, or cross word boundaries, because that is where shifting
 * and reallocating can read the wrong data. The heap test keeps a std::vector in step as its
 * reference, while a table of cases drives the swap removals. The last test depends on
 * TW_CHECK_SLOW: with the checks on, it runs loops that must stop the process, otherwise it is
 * skipped.
 */
#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Containers/BitArray.h"
#include "Containers/UnrealString.h"
#include "Templates/Greater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// Name and Rank order the objects differently in the sorting test, so the result shows which field
// a predicate read.
struct FNamed
{
    FString Name;
    int32 Rank = 0;
};
}

TEST(TArray, BoolElementsHaveRealAddresses)
{
    TArray<bool> Flags;
    Flags.Add(true);
    Flags.Add(false);
    // A bool pointer into the array needs one real bool for each element. Packed bits, as in
    // std::vector<bool>, would have no address to give here.
    bool* First = &Flags[0];
    *First = false;
    Flags[1] = true;
    EXPECT_FALSE(Flags[0]);
    EXPECT_TRUE(Flags[1]);
    EXPECT_EQ(Flags.GetData() + 1, &Flags[1]);
    TArrayView<bool> View(Flags);
    View[0] = true;
    EXPECT_TRUE(Flags[0]);
}

TEST(TArray, InsertArraysAndRanges)
{
    TArray<int32> Array{1, 2, 3};
    EXPECT_EQ(Array.Insert(TArray<int32>{8, 9}, 1), 1);
    EXPECT_EQ(Array, (TArray<int32>{1, 8, 9, 2, 3}));
    // Index 5 equals the count, so this inserts at the end. Source and target are the same
    // storage, and growing may move it before the five values have been copied.
    Array.Insert(Array, 5); // inserting itself
    EXPECT_EQ(Array, (TArray<int32>{1, 8, 9, 2, 3, 1, 8, 9, 2, 3}));
    // The source is 8 and 9 at indices 1 and 2, behind the insertion point. Opening a gap of two
    // at the front shifts them to indices 3 and 4, so the insertion must not read them from their
    // old place after the shift.
    Array.Insert(Array.GetData() + 1, 2, 0); // a part of itself
    EXPECT_EQ(Array.Num(), 12);
    EXPECT_EQ(Array[0], 8);
    EXPECT_EQ(Array[1], 9);
    // The index may equal the count, here 12, which puts the new elements last.
    Array.Insert({4, 5}, 12);
    EXPECT_EQ(Array.Last(), 5);
    EXPECT_EQ(Array.InsertDefaulted(0, 2), 0);
    EXPECT_EQ(Array[0], 0);
    EXPECT_EQ(Array[1], 0);
    // The count is 12 + 2 + 2 = 16 at this point, so appending the array to itself gives 32.
    Array.Append(Array);
    EXPECT_EQ(Array.Num(), 32);
    // Elements 30 and 31 are 4 and 5, the end of the copy just appended. The pointer leads into
    // storage that this very append may have to move.
    Array.Append(Array.GetData() + 30, 2); // its own last two
    EXPECT_EQ(Array.Num(), 34);
    EXPECT_EQ(Array[32], 4);
    EXPECT_EQ(Array[33], 5);
}

// Appending a few elements at a time grows the storage geometrically, not to the exact size each
// time (which copies the whole array on every append).
TEST(TArray, AppendingPiecesGrowsTheStorageGeometrically)
{
    // Pieces of one go through the overload that takes a braced list, pieces of three through
    // pointer and count, so both ways of appending are held to the same growth rule.
    for (const int32 Piece : {1, 3})
    {
        TArray<int32> Array;
        int32 Growths = 0;
        int32 Capacity = Array.Max();
        const int32 Values[3] = {7, 8, 9};
        for (int32 I = 0; I < 10000; ++I)
        {
            if (Piece == 1) Array.Append({Values[0]});
            else Array.Append(Values, Piece);
            if (Array.Max() != Capacity) ++Growths;
            Capacity = Array.Max();
        }
        EXPECT_EQ(Array.Num(), 10000 * Piece);
        // The last value of a piece is 7 when only Values[0] is added and 9 when all three are.
        EXPECT_EQ(Array.Last(), Piece == 1 ? 7 : 9);
        // Growing by a factor needs few steps: doubling from 1 passes 30000 elements after 15
        // growths. Growing to the exact size would count about 10000, one for each append, so the
        // bound leaves room for smaller factors and still catches that.
        EXPECT_LE(Growths, 40) << "pieces of " << Piece;
    }
}

TEST(TArray, RemoveAtSwapFillsTheHoleWithTheLastElements)
{
    struct FCase
    {
        int32 Index;
        int32 Count;
        std::vector<int32> Expected;
    };
    // The number of elements moved is the smaller of the hole and the tail behind it. Removing 2,
    // 3 and 4 leaves a tail of five, so the last three, 7, 8 and 9, fill the hole in their own
    // order. Removing 5 to 8 leaves only 9 to move. With {6, 4} and {0, 10} the hole reaches the
    // end and nothing moves.
    const FCase Cases[] = {
        {2, 1, {0, 1, 9, 3, 4, 5, 6, 7, 8}},
        {2, 3, {0, 1, 7, 8, 9, 5, 6}},
        {5, 4, {0, 1, 2, 3, 4, 9}},
        {6, 4, {0, 1, 2, 3, 4, 5}},
        {0, 10, {}},
    };
    for (const FCase& Case : Cases)
    {
        TArray<int32> Array{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        Array.RemoveAtSwap(Case.Index, Case.Count, EAllowShrinking::No);
        EXPECT_EQ(std::vector<int32>(Array.begin(), Array.end()), Case.Expected) << Case.Index << "," << Case.Count;
    }
}

TEST(TArray, RemovalAndSizingSignatures)
{
    TArray<FString> Array{"a", "b", "a", "c"};
    // Both "a" elements must go, although the reference passed in leads to the first of them.
    // Comparing against that slot after it was overwritten or destroyed would miss the second one.
    EXPECT_EQ(Array.Remove(Array[0]), 2); // the item is an element of the array itself
    EXPECT_EQ(Array, (TArray<FString>{"b", "c"}));
    // The choice to shrink may be given as a bool, as here, or as EAllowShrinking, as further
    // down. Both forms have to compile.
    Array.RemoveAt(0, 1, false);
    EXPECT_EQ(Array, (TArray<FString>{"c"}));
    Array.SetNum(3, false);
    EXPECT_EQ(Array.Num(), 3);
    EXPECT_TRUE(Array[2].IsEmpty());
    Array.SetNum(1, EAllowShrinking::Yes);
    EXPECT_EQ(Array.Num(), 1);
    // One string is left, so the storage must hold at least that much; the exact capacity is left
    // open.
    EXPECT_GE(Array.GetAllocatedSize(), sizeof(FString));
    EXPECT_EQ(Array.Pop(false), "c");
    TArray<int32> Numbers{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Numbers.RemoveAllSwap([](int32 V) { return V % 2 == 0; }), 3);
    // Removal by swapping does not keep the order of what remains, so the array is sorted before
    // it is compared.
    Numbers.Sort();
    EXPECT_EQ(Numbers, (TArray<int32>{1, 3, 5}));
    EXPECT_EQ(Numbers.RemoveSingleSwap(1), 1);
    EXPECT_EQ(Numbers.Num(), 2);
}

TEST(TArray, HeapOperationsKeepTheSmallestOnTop)
{
    std::mt19937 Random(7);
    TArray<int32> Heap;
    std::vector<int32> Model;
    for (int32 I = 0; I < 200; ++I)
    {
        const int32 Value = static_cast<int32>(Random() % 1000);
        Heap.HeapPush(Value);
        Model.push_back(Value);
    }
    // Removing from the middle keeps the heap valid.
    for (int32 I = 0; I < 20; ++I)
    {
        const int32 Index = static_cast<int32>(Random() % Heap.Num());
        // The value is taken out of the model first, because after HeapRemoveAt another element
        // sits at this index. Values can repeat, and erasing the first equal one is enough since
        // equal numbers are interchangeable.
        Model.erase(std::find(Model.begin(), Model.end(), Heap[Index]));
        Heap.HeapRemoveAt(Index);
    }
    // Once sorted, the model lists the values in the order the heap has to release them, so
    // Popped.size() is the index of the next expected top.
    std::sort(Model.begin(), Model.end());
    std::vector<int32> Popped;
    while (!Heap.IsEmpty())
    {
        int32 Top = 0;
        EXPECT_EQ(Heap.HeapTop(), Model[Popped.size()]);
        Heap.HeapPop(Top);
        Popped.push_back(Top);
    }
    EXPECT_EQ(Popped, Model);

    TArray<int32> Unordered{5, 1, 4, 2, 3};
    Unordered.Heapify(TGreater<>());
    EXPECT_EQ(Unordered.HeapTop(), 5);
    // The array is still arranged as a heap with the greatest on top. HeapSort must not rely on
    // that arrangement, as it sorts here by the default order.
    Unordered.HeapSort();
    EXPECT_EQ(Unordered, (TArray<int32>{1, 2, 3, 4, 5}));
    Unordered.HeapSort(TGreater<>());
    EXPECT_EQ(Unordered, (TArray<int32>{5, 4, 3, 2, 1}));
}

TEST(TArray, SortingPointersGivesPredicatesThePointees)
{
    FNamed A{"a", 3}, B{"b", 1}, C{"c", 2};
    TArray<FNamed*> Array{&A, &B, &C};
    // The elements are pointers but the predicate takes references, so the sort has to dereference
    // before calling it. Ranks 1, 2 and 3 belong to B, C and A.
    Array.Sort([](const FNamed& L, const FNamed& R) { return L.Rank < R.Rank; });
    EXPECT_EQ(Array, (TArray<FNamed*>{&B, &C, &A}));
    // A predicate on the pointers themselves is called with the pointers.
    Array.StableSort([](const FNamed* L, const FNamed* R) { return L->Name < R->Name; });
    EXPECT_EQ(Array, (TArray<FNamed*>{&A, &B, &C}));
    Array.HeapSort([](const FNamed& L, const FNamed& R) { return L.Rank > R.Rank; });
    EXPECT_EQ(Array, (TArray<FNamed*>{&A, &C, &B}));
}

TEST(TArray, IteratorRemoveCurrentAndConversions)
{
    TArray<int32> Array{1, 2, 3, 4, 5};
    for (auto It = Array.CreateIterator(); It; ++It)
    {
        // Removal through the iterator leaves the loop usable: 1, 3 and 5 go, and the rest keep
        // their order.
        if (*It % 2 == 1) It.RemoveCurrent();
    }
    EXPECT_EQ(Array, (TArray<int32>{2, 4}));

    // The two arrays differ in allocator type, so this copies the elements into the inline storage
    // and cannot take over a heap block. The way back below and the comparison cross the same type
    // boundary.
    TArray<int32, TInlineAllocator<8>> Inline = Array;
    Inline.Add(6);
    TArray<int32> Back(Inline);
    EXPECT_EQ(Back, (TArray<int32>{2, 4, 6}));
    EXPECT_TRUE(Back == Inline);
    const TArray<int64> Wide(Back);
    EXPECT_EQ(Wide[2], 6);
    EXPECT_EQ(GetTypeHash(Back), GetTypeHash(TArray<int32>{2, 4, 6}));
    // The hash depends on the order of the elements, as equality does.
    EXPECT_NE(GetTypeHash(Back), GetTypeHash(TArray<int32>{6, 4, 2}));
    TArray<FString> Names{"x", "y"};
    // FString compares without regard to case, and Contains follows that comparison.
    EXPECT_TRUE(Names.Contains("Y"));
}

TEST(TArrayView, ViewsArraysWithoutCopying)
{
    TArray<int32> Array{1, 2, 3, 4, 5};
    TArrayView<int32> View = Array;
    // The view refers to the array's own storage, so a write through it shows in the array.
    View[0] = 10;
    EXPECT_EQ(Array[0], 10);
    TConstArrayView<int32> Const = View;
    EXPECT_EQ(Const.Num(), 5);
    EXPECT_EQ(Const.Slice(1, 3), MakeArrayView(Array.GetData() + 1, 3));
    // Only two elements follow index 3, so a request for ten is cut to those two.
    EXPECT_EQ(TArray<int32>(Const.Mid(3, 10)), (TArray<int32>{4, 5}));
    EXPECT_EQ(TArray<int32>(Const.Left(2)), (TArray<int32>{10, 2}));
    EXPECT_EQ(TArray<int32>(Const.RightChop(3)), (TArray<int32>{4, 5}));
    EXPECT_EQ(Const.Find(3), 2);
    EXPECT_EQ(Const.Find(7), INDEX_NONE);
    EXPECT_TRUE(Const.ContainsByPredicate([](int32 V) { return V > 4; }));
    int32 CArray[] = {7, 8};
    EXPECT_EQ(MakeArrayView(CArray).Num(), 2);
    TArray<int32> Appended;
    Appended.Append(Const);
    EXPECT_EQ(Appended, Array);
    EXPECT_TRUE(TConstArrayView<int32>().IsEmpty());
}

TEST(TBitArray, FindsAndCountsAcrossWordBoundaries)
{
    // Bits 0, 33 and 69 lie in three different 32-bit words, so the searches have to carry on from
    // one word into the next.
    TBitArray<> Bits(false, 70);
    Bits[0] = true;
    Bits[33] = true;
    Bits[69] = true;
    EXPECT_EQ(Bits.Find(true), 0);
    EXPECT_EQ(Bits.FindFrom(true, 1), 33);
    EXPECT_EQ(Bits.FindFrom(true, 34), 69);
    // A search may start at the count itself, where no bits are left, and then finds nothing.
    EXPECT_EQ(Bits.FindFrom(true, 70), INDEX_NONE);
    EXPECT_EQ(Bits.FindLast(true), 69);
    EXPECT_EQ(Bits.CountSetBits(), 3);
    // The end of the range is exclusive: bits 1 to 68 contain only bit 33.
    EXPECT_EQ(Bits.CountSetBits(1, 69), 1);

    // Growing with set bits fills exactly the new bits; shrinking clears what lies past the end.
    Bits.SetNum(100, true);
    // Bits 70 to 99 are 30 new set bits, and with the three from before that makes 33.
    EXPECT_EQ(Bits.CountSetBits(), 33);
    EXPECT_EQ(Bits.FindFrom(false, 69), INDEX_NONE);
    // Only bits 0 to 33 remain, and of these 0 and 33 are set.
    Bits.SetNum(34, false);
    EXPECT_EQ(Bits.CountSetBits(), 2);
    Bits.SetNum(64, false);
    EXPECT_EQ(Bits.CountSetBits(), 2);
    EXPECT_EQ(Bits.Find(false), 1);

    // Removing a bit moves the later ones down by one, so 33 becomes 32, and the insertion below
    // moves it back up.
    Bits.RemoveAt(0);
    EXPECT_EQ(Bits.Find(true), 32);
    Bits.Insert(true, 0);
    EXPECT_EQ(Bits.FindFrom(true, 1), 33);
    EXPECT_EQ(Bits.FindAndSetFirstZeroBit(), 1);
    EXPECT_TRUE(Bits[1]);
    std::vector<int32> SetIndices;
    for (TConstSetBitIterator<> It(Bits); It; ++It) SetIndices.push_back(It.GetIndex());
    EXPECT_EQ(SetIndices, (std::vector<int32>{0, 1, 33}));
    EXPECT_EQ(Bits, Bits);
    // Both arrays are 64 bits long again after one removal and one insertion, so only the set bits
    // make them differ.
    EXPECT_FALSE(Bits == TBitArray<>(false, 64));
}

namespace
{
// No default constructor: removal must not need one.
struct FNoDefault
{
    explicit FNoDefault(int32 InValue) : Value(InValue) {}
    int32 Value;
};
}

TEST(TArray, RemoveAtSwapMovesTheLastElementWithoutDefaultConstruction)
{
    TArray<FNoDefault> Array;
    for (int32 I = 0; I < 5; ++I) Array.Emplace(I);
    // The array goes from {0, 1, 2, 3, 4} to {0, 4, 2, 3}, then to {0, 4, 2}, and at last to {2,
    // 4}.
    Array.RemoveAtSwap(1);
    Array.RemoveAtSwap(3); // the last element: nothing to move
    Array.RemoveAtSwap(0, 1, EAllowShrinking::No);
    std::vector<int32> Values;
    for (const FNoDefault& E : Array) Values.push_back(E.Value);
    EXPECT_EQ(Values, (std::vector<int32>{2, 4}));
}

// Changing an array inside a ranged for over it frees or shifts the elements under the loop; checked
// builds (debug, sanitizers) stop with a message instead.
TEST(TArrayDeathTest, ChangingAnArrayInsideItsRangedForStops)
{
#if !TW_CHECK_SLOW
    GTEST_SKIP() << "container checks are off in this build (NDEBUG without sanitizers)";
#else
    // In this style the child process runs the test binary again from the start instead of going
    // on from a plain fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // These lambdas run only inside EXPECT_DEATH, so the abort ends a child process and not the
    // test run.
    const auto GrowWhileIterating = [] {
        TArray<int32> Array = {1, 2, 3};
        for (int32 Value : Array) Array.Add(Value);
    };
    const auto GrowWithinCapacityWhileIterating = [] {
        TArray<FString> Array = {"a", "b", "c"};
        Array.Reserve(16); // no reallocation: the size alone gives it away
        for (const FString& Value : Array) Array.Add(Value);
    };
    const auto RemoveWhileIterating = [] {
        TArray<int32> Array = {1, 2, 3};
        for (int32 Value : Array)
            if (Value == 1) Array.RemoveAtSwap(0);
    };
    const auto IndexOutOfBounds = [] {
        TArray<int32> Array = {1, 2, 3};
        // Index 3 equals the count and is the first one out of range. The volatile variables keep
        // the compiler from working out the access in advance or dropping the unused read.
        volatile int32 Index = 3;
        [[maybe_unused]] volatile int32 Read = Array[Index];
    };
    EXPECT_DEATH(GrowWhileIterating(), "Array has changed during ranged-for iteration");
    EXPECT_DEATH(GrowWithinCapacityWhileIterating(), "Array has changed during ranged-for iteration");
    EXPECT_DEATH(RemoveWhileIterating(), "Array has changed during ranged-for iteration");
    EXPECT_DEATH(IndexOutOfBounds(), "Array index out of bounds");
    // Changing elements in place is fine, and so is iterating a copy while the original grows.
    TArray<int32> Array{1, 2, 3};
    for (int32& Value : Array) Value *= 2;
    // The temporary copy lives until the loop ends and never changes, so the loop runs three times
    // while Array grows from three to six.
    for (int32 Value : TArray<int32>(Array)) Array.Add(Value);
    EXPECT_EQ(Array, (TArray<int32>{2, 4, 6, 2, 4, 6}));
#endif
}
