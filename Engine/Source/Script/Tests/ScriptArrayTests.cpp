// The sorts of script arrays: every element kind in order, equal elements in the order they came, a
// number of comparisons that grows as n log n, and a sort that runs past the time limit stopping its
// script with the array left as it was.

#include "ScriptHost.h"
#include "ScriptTestTypes.h"

#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ScriptArrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Counter = NewObject<UScriptTestCounter>(GetTransientPackage(), TEXT("ArrayTestCounter"));
        Counter->AddToRoot();
        UScriptTestLibrary::Counter = Counter;
        Host.SetTimeLimitSeconds(5.0);
    }
    void TearDown() override
    {
        UScriptTestLibrary::Counter = nullptr;
        Counter->RemoveFromRoot();
        CollectGarbage();
    }

    bool Load(const std::string& Source) { return Host.LoadModuleSource(TEXT("Sorts"), TEXT("Sorts.as"), FString(Source)); }
    bool Call(const char* Declaration) { return Host.CallFunction(TEXT("Sorts"), FString(Declaration)); }

    FScriptHost Host;
    UScriptTestCounter* Counter = nullptr;
};

// Joins an array's elements into the counter's label.
const char* const GHelpers = R"(
class FItem
{
    int Key;
    FString Tag;
    FItem() {}
    FItem(int InKey, const FString&in InTag) { Key = InKey; Tag = InTag; }
    int opCmp(const FItem&in Other) const { return Key - Other.Key; }
}
class FPlain
{
    int Key;
}
void Show(const FString&in Text) { ScriptTestLibrary::GetCounter().Label = Text; }
FString Join(const array<int>&in A) { FString S; for (uint I = 0; I < A.length(); ++I) S += (I > 0 ? "," : "") + A[I]; return S; }
FString Join(const array<double>&in A) { FString S; for (uint I = 0; I < A.length(); ++I) S += (I > 0 ? "," : "") + A[I]; return S; }
FString Join(const array<uint8>&in A) { FString S; for (uint I = 0; I < A.length(); ++I) S += (I > 0 ? "," : "") + A[I]; return S; }
FString Join(const array<FString>&in A) { FString S; for (uint I = 0; I < A.length(); ++I) S += (I > 0 ? "," : "") + A[I]; return S; }
FString Join(const array<FItem>&in A) { FString S; for (uint I = 0; I < A.length(); ++I) S += (I > 0 ? "," : "") + A[I].Key + A[I].Tag; return S; }
FString Join(const array<FItem@>&in A) { FString S; for (uint I = 0; I < A.length(); ++I) S += (I > 0 ? "," : "") + (A[I] is null ? "null" : ("" + A[I].Key)); return S; }
bool ByLength(const FString&in A, const FString&in B) { return A.Len() < B.Len(); }
)";

// The helpers and then Text.
std::string WithHelpers(const char* Text)
{
    std::string Source(GHelpers);
    Source.append(Text);
    return Source;
}
// The helpers and a main running Body.
std::string MainWithHelpers(const char* Body)
{
    std::string Source(GHelpers);
    Source.append("void main() { ").append(Body).append(" }");
    return Source;
}
}

TEST_F(ScriptArrayTest, SortsOrderEveryElementKindAndKeepEqualElementsInOrder)
{
    struct FCase
    {
        const char* Name;
        const char* Body;
        const TCHAR* Expected;
    };
    const FCase Cases[] = {
        {"ints ascending", "array<int> A = {5, -3, 9, 0, -3, 7}; A.sortAsc(); Show(Join(A));", TEXT("-3,-3,0,5,7,9")},
        {"ints descending", "array<int> A = {5, -3, 9, 0, -3, 7}; A.sortDesc(); Show(Join(A));", TEXT("9,7,5,0,-3,-3")},
        {"a range ascending", "array<int> A = {9, 8, 7, 6, 5}; A.sortAsc(1, 3); Show(Join(A));", TEXT("9,6,7,8,5")},
        {"a range descending", "array<int> A = {1, 2, 3, 4, 5}; A.sortDesc(0, 2); Show(Join(A));", TEXT("2,1,3,4,5")},
        {"doubles", "array<double> A = {2.5, -1, 0.25}; A.sortDesc(); Show(Join(A));", TEXT("2.5,0.25,-1")},
        {"bytes", "array<uint8> A = {200, 3, 17}; A.sortAsc(); Show(Join(A));", TEXT("3,17,200")},
        {"strings", "array<FString> A = {\"pear\", \"apple\", \"fig\"}; A.sortAsc(); Show(Join(A));", TEXT("apple,fig,pear")},
        {"objects ascending, equal keys in order",
         "array<FItem> A = {FItem(2, 'a'), FItem(1, 'b'), FItem(2, 'c'), FItem(1, 'd')}; A.sortAsc(); Show(Join(A));", TEXT("1b,1d,2a,2c")},
        {"objects descending, equal keys in order",
         "array<FItem> A = {FItem(2, 'a'), FItem(1, 'b'), FItem(2, 'c'), FItem(1, 'd')}; A.sortDesc(); Show(Join(A));", TEXT("2a,2c,1b,1d")},
        {"handles, null first", "array<FItem@> A = {FItem(2, 'x'), null, FItem(1, 'y')}; A.sortAsc(); Show(Join(A));", TEXT("null,1,2")},
        {"a comparison function", "array<FString> A = {\"apple\", \"pear\", \"fig\", \"plum\"}; A.sort(ByLength); Show(Join(A));",
         TEXT("fig,pear,plum,apple")},
        {"one element and none", "array<int> A = {4}; A.sortAsc(); array<int> B; B.sortDesc(); Show(Join(A) + '|' + Join(B));", TEXT("4|")},
    };
    for (const FCase& Case : Cases)
    {
        Counter->Label = TEXT("not run");
        ASSERT_TRUE(Load(MainWithHelpers(Case.Body))) << Case.Name;
        EXPECT_TRUE(Call("void main()")) << Case.Name;
        EXPECT_EQ(Counter->Label, Case.Expected) << Case.Name;
    }
}

TEST_F(ScriptArrayTest, ASortThatCannotBeMadeStopsTheScript)
{
    struct FCase
    {
        const char* Name;
        const char* Body;
        const TCHAR* Error;
    };
    const FCase Cases[] = {
        {"a range past the end", "array<int> A = {3, 2, 1, 0}; A.sortAsc(3, 5);", TEXT("Index out of bounds")},
        {"a range starting past the end", "array<int> A = {3, 2, 1, 0}; A.sortDesc(4, 2);", TEXT("Index out of bounds")},
        {"elements without an order", "array<FPlain> A(3); A.sortAsc();", TEXT("does not have a matching opCmp method")},
        {"no comparison function", "array<int> A = {2, 1}; array<int>::less@ None = null; A.sort(None);", TEXT("Null pointer access")},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        ASSERT_TRUE(Load(MainWithHelpers(Case.Body))) << Case.Name;
        EXPECT_FALSE(Call("void main()")) << Case.Name;
        EXPECT_TRUE(Capture.Contains(Case.Error, ELogVerbosity::Error)) << Case.Name;
    }
    // The control: a range that ends at the last element.
    ASSERT_TRUE(Load(MainWithHelpers("array<int> A = {3, 2, 1, 0}; A.sortAsc(2, 2); Show(Join(A));")));
    EXPECT_TRUE(Call("void main()"));
    EXPECT_EQ(Counter->Label, TEXT("3,2,0,1"));
}

// Sorting n elements asks at most about n log2 n comparisons (an insertion sort asks n^2 / 4 of
// shuffled elements: a million here), whatever order the elements come in.
TEST_F(ScriptArrayTest, ASortAsksAboutNLogNComparisons)
{
    ASSERT_TRUE(Load(WithHelpers(R"(
int Comparisons = 0;
class FCounted
{
    int Key;
    int opCmp(const FCounted&in Other) const { Comparisons += 1; return Key - Other.Key; }
}
void Run(int Order)
{
    array<FCounted> A(2000);
    uint Seed = 7;
    for (uint I = 0; I < A.length(); ++I)
    {
        Seed = Seed * 1103515245 + 12345;
        A[I].Key = Order == 0 ? int((Seed >> 8) % 100000) : (Order == 1 ? int(I) : 2000 - int(I));
    }
    Comparisons = 0;
    A.sortAsc();
    bool Sorted = true;
    for (uint I = 1; I < A.length(); ++I) Sorted = Sorted && A[I - 1].Key <= A[I].Key;
    ScriptTestLibrary::GetCounter().Count = Sorted ? Comparisons : -1;
}
void Shuffled() { Run(0); }
void Ascending() { Run(1); }
void Descending() { Run(2); }
)")));
    for (const char* Order : {"void Shuffled()", "void Ascending()", "void Descending()"})
    {
        Counter->Count = 0;
        ASSERT_TRUE(Call(Order)) << Order;
        EXPECT_GT(Counter->Count, 0) << Order;
        // 2000 * log2(2000) is about 21950.
        EXPECT_LE(Counter->Count, 22000) << Order;
    }
}

// A sort of elements compared natively (strings) runs no script statement the clock is read at: the
// sort reads the clock itself, and a sort past the limit stops its script, with the array untouched.
TEST_F(ScriptArrayTest, ASortPastTheTimeLimitStopsItsScriptAndLeavesTheArray)
{
    ASSERT_TRUE(Load(WithHelpers(R"(
array<FString> Names;
void Fill()
{
    uint Seed = 11;
    for (int I = 0; I < 30000; ++I)
    {
        Seed = Seed * 1103515245 + 12345;
        Names.insertLast("name-" + int((Seed >> 8) % 1000000));
    }
}
void SortNames() { Names.sortAsc(); }
void Check()
{
    bool Sorted = true;
    for (uint I = 1; I < Names.length(); ++I) Sorted = Sorted && !(Names[I] < Names[I - 1]);
    ScriptTestLibrary::GetCounter().Count = Sorted ? 1 : 0;
    ScriptTestLibrary::GetCounter().Label = Names[0];
}
)")));
    // Filling and checking are not what is timed: a slow machine (a sanitizer build under load) gets
    // all the time it needs for them.
    Host.SetTimeLimitSeconds(600.0);
    ASSERT_TRUE(Call("void Fill()"));
    ASSERT_TRUE(Call("void Check()"));
    ASSERT_EQ(Counter->Count, 0);
    const FString First = Counter->Label;

    Host.SetTimeLimitSeconds(0.002);
    {
        FLogCapture Capture;
        EXPECT_FALSE(Call("void SortNames()"));
        EXPECT_TRUE(Capture.Contains(TEXT("Sorts.as"), ELogVerbosity::Error));
        EXPECT_TRUE(Capture.Contains(TEXT("ran longer than the time limit"), ELogVerbosity::Error));
    }
    Host.SetTimeLimitSeconds(600.0);
    ASSERT_TRUE(Call("void Check()"));
    EXPECT_EQ(Counter->Count, 0);
    EXPECT_EQ(Counter->Label, First);

    // The control: within the limit the same sort completes.
    ASSERT_TRUE(Call("void SortNames()"));
    ASSERT_TRUE(Call("void Check()"));
    EXPECT_EQ(Counter->Count, 1);
}
