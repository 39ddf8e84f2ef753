// The scaled axis of a rotator: the axis chosen, its components made non-negative, from native code
// and from a script.

#include "FunctionLibraries/RZ_MathFunctionLibrary.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Where the script below puts its answers.
class UScaledAxisTestSink : public UObject
{
    DECLARE_CLASS(UScaledAxisTestSink, UObject)

public:
    // Static, because the script calls it on the class and has no object to call it on.
    static void Take(const FVector& Value) { Taken.Add(Value); }
    // Keeps its values between tests and after the script host is gone, so a test has to empty it
    // before counting.
    static inline TArray<FVector> Taken;
};
// Makes Take callable from scripts, which know the class as ScaledAxisTestSink, without the
// leading U.
IMPLEMENT_CLASS(UScaledAxisTestSink).Function("Take", &UScaledAxisTestSink::Take, FUNC_BlueprintCallable, {"Value"});

namespace
{
bool Near(const FVector& A, const FVector& B)
{
    // Allows a tiny distance, because turning by 90 degrees goes through sine and cosine and
    // leaves rounding remainders where zeros are expected.
    return (A - B).Size() < 1e-6;
}
}

TEST(MathFunctionLibrary, TheScaledAxisIsTheChosenAxisWithoutItsSigns)
{
    const struct
    {
        FRotator Rotation;
        EAxis::Type Axis;
        // Holds absolute values: a yaw of -135 turns X to about (-0.707, -0.707, 0), and the row
        // expects both as positive. None and the value 7, which names no axis, give the zero
        // vector.
        FVector Expected;
    } Rows[] = {
        {FRotator(0.0, 90.0, 0.0), EAxis::X, FVector(0.0, 1.0, 0.0)},
        // The Y axis turns to -X: its sign goes.
        {FRotator(0.0, 90.0, 0.0), EAxis::Y, FVector(1.0, 0.0, 0.0)},
        {FRotator(0.0, 90.0, 0.0), EAxis::Z, FVector(0.0, 0.0, 1.0)},
        {FRotator(0.0, 90.0, 0.0), EAxis::None, FVector(0.0, 0.0, 0.0)},
        {FRotator(0.0, 180.0, 0.0), EAxis::X, FVector(1.0, 0.0, 0.0)},
        {FRotator(0.0, -135.0, 0.0), EAxis::X, FVector(std::sqrt(0.5), std::sqrt(0.5), 0.0)},
        {FRotator::ZeroRotator, static_cast<EAxis::Type>(7), FVector(0.0, 0.0, 0.0)},
    };
    for (const auto& Row : Rows)
    {
        const FVector Got = URZ_MathFunctionLibrary::GetScaledAxis(Row.Rotation, Row.Axis);
        EXPECT_TRUE(Near(Got, Row.Expected)) << *Row.Rotation.ToString() << " axis " << int(Row.Axis) << ": " << *Got.ToString();
    }
}

TEST(MathFunctionLibrary, AScriptAsksForAScaledAxis)
{
    UScaledAxisTestSink::Taken.Reset();
    {
        // The inner scope ends the host before the answers are checked; they survive in the static
        // array.
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Axis"), TEXT("Axis.as"), R"(
            void main()
            {
                FRotator Turned;
                Turned.Yaw = 90.0;
                ScaledAxisTestSink::Take(RZ_MathFunctionLibrary::GetScaledAxis(Turned, EAxis::Y));
                ScaledAxisTestSink::Take(RZ_MathFunctionLibrary::GetScaledAxis(Turned, EAxis::None));
            }
        )"));
        // The function is named by its whole declaration, return type included.
        EXPECT_TRUE(Host.CallFunction(TEXT("Axis"), TEXT("void main()")));
    }
    ASSERT_EQ(UScaledAxisTestSink::Taken.Num(), 2);
    // Answers come in the order of the script's calls, so the first is the Y axis, turned to -X
    // and stripped of its sign.
    EXPECT_TRUE(Near(UScaledAxisTestSink::Taken[0], FVector(1.0, 0.0, 0.0)));
    EXPECT_TRUE(Near(UScaledAxisTestSink::Taken[1], FVector(0.0, 0.0, 0.0)));
    UScaledAxisTestSink::Taken.Reset();
}
