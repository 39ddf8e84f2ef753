/*
 * Checks the small wrapper templates: optionals, pairs and longer tuples, owning and non-owning
 * function wrappers, and the move, exchange, swap and guard helpers. The tests take a wrapper
 * through its states, such as empty, set, moved from and reset, and read it back after each
 * change. Types that cannot be default constructed or copied are stored as well, so a wrapper that
 * needs either of these fails to compile.
 */
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "Misc/Optional.h"
#include "Templates/Function.h"
#include "Templates/Tuple.h"
#include "Templates/UnrealTemplate.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Without a default constructor, an optional of this type can only be unset if it builds no value
// at all. The comparison operator is there because comparing optionals compares their values.
struct FNoDefault
{
    explicit FNoDefault(int32 InValue) : Value(InValue) {}
    int32 Value;
    friend bool operator==(const FNoDefault& A, const FNoDefault& B) { return A.Value == B.Value; }
};

int32 AddOne(int32 Value) { return Value + 1; }
// The result of the first call is the argument of the second, so doubling 3 gives 6 and then 12.
int32 CallTwice(TFunctionRef<int32(int32)> Func, int32 Value) { return Func(Func(Value)); }
}

TEST(TOptional, SetUnsetAndDefaults)
{
    TOptional<int32> Value;
    EXPECT_FALSE(Value.IsSet());
    EXPECT_FALSE(static_cast<bool>(Value));
    EXPECT_EQ(Value.Get(7), 7);
    EXPECT_EQ(Value.GetPtrOrNull(), nullptr);

    Value = 3;
    EXPECT_TRUE(Value.IsSet());
    EXPECT_EQ(Value.GetValue(), 3);
    EXPECT_EQ(Value.Get(7), 3);
    // This has to be an ASSERT, because the next statement writes through the pointer.
    ASSERT_NE(Value.GetPtrOrNull(), nullptr);
    *Value.GetPtrOrNull() = 4;
    EXPECT_EQ(*Value, 4);

    Value.Reset();
    EXPECT_FALSE(Value.IsSet());
    // The optional is already unset here, and assigning NullOpt again must leave it so.
    Value = NullOpt;
    EXPECT_FALSE(Value.IsSet());
    EXPECT_EQ(Value.Emplace(9), 9);
    Value = NullOpt;
    EXPECT_FALSE(Value.IsSet());

    const TOptional<FString> Text(FString("a"));
    EXPECT_EQ(Text->Len(), 1);
    const TOptional<FString> NoText = NullOpt;
    EXPECT_TRUE(NoText.Get(FString("fallback")) == "fallback");
}

TEST(TOptional, EqualityHashingAndAwkwardTypes)
{
    EXPECT_EQ(TOptional<int32>(), TOptional<int32>());
    EXPECT_EQ(TOptional<int32>(2), TOptional<int32>(2));
    EXPECT_NE(TOptional<int32>(2), TOptional<int32>(3));
    // An unset optional differs from one that holds zero.
    EXPECT_NE(TOptional<int32>(), TOptional<int32>(0));
    EXPECT_EQ(GetTypeHash(TOptional<int32>(5)), GetTypeHash(5));

    TOptional<FNoDefault> NoDefault;
    NoDefault.Emplace(4);
    EXPECT_EQ(NoDefault.GetValue().Value, 4);
    EXPECT_EQ(TOptional<FNoDefault>(InPlace, 4), NoDefault);

    // A unique_ptr cannot be copied, so the optional must move it in and out. Below, the first
    // star reaches the pointer and the second the number.
    TOptional<std::unique_ptr<int32>> Owner;
    Owner.Emplace(std::make_unique<int32>(8));
    TOptional<std::unique_ptr<int32>> Moved = MoveTemp(Owner);
    EXPECT_EQ(**Moved, 8);
}

TEST(TTuple, PairsHaveKeyAndValueAndBindStructurally)
{
    TPair<FString, int32> Pair("a", 1);
    EXPECT_TRUE(Pair.Key == "a");
    EXPECT_EQ(Pair.Value, 1);
    // The names are bound by reference, so assigning to Value changes the pair itself.
    auto& [Key, Value] = Pair;
    Value = 2;
    EXPECT_EQ(Pair.Value, 2);
    EXPECT_EQ(Pair.Get<1>(), 2);
    // FString equality ignores case, and so do the pair's equality and hash that build on it.
    EXPECT_TRUE(Key == "A");
    EXPECT_EQ(Pair, (TPair<FString, int32>("A", 2)));
    EXPECT_EQ(GetTypeHash(Pair), GetTypeHash(TPair<FString, int32>("A", 2)));
    // The keys decide first: 1 is less than 2, so the values 5 and 0 are not compared.
    EXPECT_TRUE((TPair<int32, int32>(1, 5) < TPair<int32, int32>(2, 0)));

    const TPair<int64, double> Converted = TPair<int32, float>(3, 0.5f);
    EXPECT_EQ(Converted.Key, 3);

    TMap<FString, int32> Map{{"x", 1}};
    for (const auto& [MapKey, MapValue] : Map)
    {
        EXPECT_TRUE(MapKey == "x");
        EXPECT_EQ(MapValue, 1);
    }
}

TEST(TTuple, LongerTuplesTieAndApply)
{
    auto Tuple = MakeTuple(1, FString("two"), 3.0);
    EXPECT_EQ(Tuple.Get<0>(), 1);
    EXPECT_TRUE(Tuple.Get<1>() == "two");
    auto& [One, Two, Three] = Tuple;
    One = 10;
    EXPECT_EQ(Tuple.Get<0>(), 10);
    EXPECT_EQ(Three, 3.0);
    // The extra argument comes before the tuple's elements: 100 + 10 + 3 + 3 = 116, where 10 was
    // written through One and "two" has length 3.
    EXPECT_EQ(Tuple.ApplyAfter([](int32 Prefix, int32 A, const FString& B, double C) { return Prefix + A + B.Len() + static_cast<int32>(C); }, 100), 116);
    (void)Two;

    int32 A = 0;
    FString B;
    // Tie makes a tuple of references, so the assignment writes straight into A and B.
    Tie(A, B) = MakeTuple(5, FString("five"));
    EXPECT_EQ(A, 5);
    EXPECT_TRUE(B == "five");
    static_assert(TTupleArity<decltype(Tuple)>::value == 3);
}

TEST(TFunction, OwningWrappersCallAndReportWhetherSet)
{
    TFunction<int32(int32)> Func;
    EXPECT_FALSE(Func.IsSet());
    EXPECT_TRUE(Func == nullptr);
    Func = [](int32 V) { return V * 3; };
    EXPECT_TRUE(Func.IsSet());
    EXPECT_EQ(Func(2), 6);
    TFunction<int32(int32)> Copy = Func;
    EXPECT_EQ(Copy(3), 9);
    Func.Reset();
    EXPECT_FALSE(Func);
    int32 (*Null)(int32) = nullptr;
    // A null function pointer gives an unset wrapper, not one that would crash when called.
    EXPECT_FALSE(TFunction<int32(int32)>(Null).IsSet());
    EXPECT_EQ(TFunction<int32(int32)>(&AddOne)(1), 2);

    // The lambda owns a unique_ptr and so can be moved but not copied, which only the unique
    // wrapper accepts.
    TUniqueFunction<int32()> Unique = [Owned = std::make_unique<int32>(11)] { return *Owned; };
    EXPECT_EQ(Unique(), 11);
    TUniqueFunction<int32()> MovedUnique = MoveTemp(Unique);
    EXPECT_FALSE(Unique.IsSet());
    EXPECT_EQ(MovedUnique(), 11);
    TUniqueFunction<int32(int32)> FromCopyable = Copy;
    EXPECT_EQ(FromCopyable(1), 3);
    // Wrapping an empty TFunction gives an empty wrapper, not a set one with an empty callable
    // inside.
    EXPECT_FALSE(TUniqueFunction<void()>(TFunction<void()>()).IsSet());
}

TEST(TFunctionRef, RefersToLambdasFunctionsAndWrappers)
{
    int32 Calls = 0;
    // The lambda is used by reference, so both calls count in the same variable.
    EXPECT_EQ(CallTwice([&Calls](int32 V) { ++Calls; return V * 2; }, 3), 12);
    EXPECT_EQ(Calls, 2);
    EXPECT_EQ(CallTwice(AddOne, 3), 5);
    const TFunction<int32(int32)> Func = [](int32 V) { return V - 1; };
    EXPECT_EQ(CallTwice(Func, 3), 1);
}

TEST(UnrealTemplate, MoveExchangeSwapAndGuards)
{
    FString Source("moved");
    const FString Target = MoveTemp(Source);
    EXPECT_TRUE(Target == "moved");

    int32 Value = 1;
    EXPECT_EQ(Exchange(Value, 2), 1);
    EXPECT_EQ(Value, 2);
    int32 Other = 3;
    Swap(Value, Other);
    EXPECT_EQ(Value, 3);
    EXPECT_EQ(Other, 2);
    {
        // The guard stores the old value 3, writes 10, and puts 3 back when the scope ends.
        TGuardValue<int32> Guard(Value, 10);
        EXPECT_EQ(Value, 10);
        EXPECT_EQ(Guard.GetOriginalValue(), 3);
    }
    EXPECT_EQ(Value, 3);
    const int32 Numbers[] = {1, 2, 3, 4};
    static_assert(UE_ARRAY_COUNT(Numbers) == 4);
}
