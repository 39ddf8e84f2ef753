// The stable transform hash: its snapping to the single-precision tenth, golden hashes worked out
// apart from the code (a CRC-32/BZIP2 over the snapped doubles, combined), what it ignores and what
// it does not, and a script that calls it.

#include "Environment/RZ_FoliageReplacementLibrary.h"
#include "Misc/Crc.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

TEST(StableTransformHash, SnapsToWholeStepsOfTheSinglePrecisionTenth)
{
    struct FCase
    {
        double Value;
        double Length;
    };
    // A tenth is 0.10000000149011612 here, and its inverse a hair below 10.
    const FCase Lengths[] = {
        {1.0, 1.0000000149011612},   {1.04, 1.0000000149011612},  {1.06, 1.1000000163912773},
        {0.05, 0.0},                 {0.15, 0.10000000149011612}, {0.0500001, 0.10000000149011612},
        {-0.0500001, -0.10000000149011612}, {0.0, 0.0},
    };
    for (const FCase& Case : Lengths)
    {
        EXPECT_EQ(URZ_FoliageReplacementLibrary::SnapLength(Case.Value), Case.Length) << Case.Value;
    }
    EXPECT_EQ(URZ_FoliageReplacementLibrary::SnapAngle(90.0), 90.00000134110451);
    EXPECT_EQ(URZ_FoliageReplacementLibrary::SnapAngle(0.0), 0.0);
}

TEST(StableTransformHash, UsesTheBzip2Crc)
{
    EXPECT_EQ(FCrc::MemCrc_DEPRECATED("123456789", 9), 0xFC891918u);
}

TEST(StableTransformHash, GivesTheGoldenHashes)
{
    // The identity: its rotator turns back into (0, -0, 0, 1), the sign of that zero included.
    EXPECT_EQ(URZ_FoliageReplacementLibrary::GetStableTransformHash(FTransform()), 0xA5B35BFBu);
    const FTransform Placed(FRotator(0.0, 90.0, 0.0), FVector(100.03, -250.0, 12.5), FVector(1.0, 2.0, 0.5));
    EXPECT_EQ(URZ_FoliageReplacementLibrary::GetStableTransformHash(Placed), 0x20055F9Du);
}

TEST(StableTransformHash, IgnoresDifferencesWithinAStepOnly)
{
    const FTransform Base(FRotator(10.0, 45.0, -20.0), FVector(1234.02, 55.51, -7.0), FVector(1.0));
    const uint32 Hash = URZ_FoliageReplacementLibrary::GetStableTransformHash(Base);
    // Translation 0.01 over, angles and scale a hair off: the same hash.
    const FTransform Near(FRotator(10.0001, 44.9999, -20.0), FVector(1234.03, 55.51, -7.0), FVector(1.0 + 1e-7));
    EXPECT_EQ(URZ_FoliageReplacementLibrary::GetStableTransformHash(Near), Hash);
    // Across a snapping boundary in each of translation, rotation and scale: another hash.
    const FTransform Moved(FRotator(10.0, 45.0, -20.0), FVector(1234.1, 55.51, -7.0), FVector(1.0));
    const FTransform Turned(FRotator(10.0, 45.2, -20.0), FVector(1234.02, 55.51, -7.0), FVector(1.0));
    const FTransform Scaled(FRotator(10.0, 45.0, -20.0), FVector(1234.02, 55.51, -7.0), FVector(1.0, 1.0, 1.2));
    EXPECT_NE(URZ_FoliageReplacementLibrary::GetStableTransformHash(Moved), Hash);
    EXPECT_NE(URZ_FoliageReplacementLibrary::GetStableTransformHash(Turned), Hash);
    EXPECT_NE(URZ_FoliageReplacementLibrary::GetStableTransformHash(Scaled), Hash);
}

// Hands the script a place to leave what it computed.
class UStableHashTestSink : public UObject
{
    DECLARE_CLASS(UStableHashTestSink, UObject)

public:
    static void Report(int64 Value) { Reported = Value; }
    static inline int64 Reported = -1;
};
IMPLEMENT_CLASS(UStableHashTestSink).Function("Report", &UStableHashTestSink::Report, FUNC_BlueprintCallable, {"Value"});

TEST(StableTransformHash, AScriptHashesATransform)
{
    UStableHashTestSink::Reported = -1;
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Hash"), TEXT("Hash.as"), R"(
        void main()
        {
            FTransform T;
            StableHashTestSink::Report(RZ_FoliageReplacementLibrary::GetStableTransformHash(T));
        }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("Hash"), TEXT("void main()")));
    EXPECT_EQ(UStableHashTestSink::Reported, static_cast<int64>(URZ_FoliageReplacementLibrary::GetStableTransformHash(FTransform())));
}
