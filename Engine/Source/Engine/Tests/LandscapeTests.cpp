/*
 * Checks the 2D Perlin noise for its zeros, bounds, repeatability and smoothness, and checks how
 * landscape proxies register with a shared landscape info, create components and leave again.
 */
#include "Landscape/Landscape.h"
#include "Math/PerlinNoise.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
TEST(PerlinNoise, ZeroOnWholePointsSmoothAndBoundedBetween)
{
    EXPECT_FLOAT_EQ(FPerlinNoise::Noise2D(FVector2D(0.0, 0.0)), 0.0f);
    EXPECT_FLOAT_EQ(FPerlinNoise::Noise2D(FVector2D(17.0, -3.0)), 0.0f);
    bool bAnyNonZero = false;
    for (int32 Step = 0; Step < 400; ++Step)
    {
        // The uneven steps keep the samples off the whole points, where the noise is zero, and
        // take Y from negative to positive.
        const FVector2D At(Step * 0.137 + 0.01, Step * 0.071 - 5.0);
        const float Value = FPerlinNoise::Noise2D(At);
        EXPECT_LE(FMath::Abs(Value), 1.0f) << Step;
        EXPECT_FLOAT_EQ(Value, FPerlinNoise::Noise2D(At)) << "the same location, the same value";
        // A shift of 0.0001 may change the value by 0.001 at most, so a jump at a cell border
        // would show.
        EXPECT_NEAR(Value, FPerlinNoise::Noise2D(At + FVector2D(1e-4, 0.0)), 1e-3) << "smooth at " << Step;
        bAnyNonZero |= Value != 0.0f;
    }
    // A function that returned zero everywhere would pass the checks in the loop; this one rules
    // it out.
    EXPECT_TRUE(bAnyNonZero);
}

TEST(LandscapeProxies, ShareAnInfoAndLeaveIt)
{
    ULandscapeInfo* Info = NewObject<ULandscapeInfo>(GetTransientPackage());
    Info->ComponentSizeQuads = 31;
    ALandscapeProxy* First = NewObject<ALandscapeProxy>(GetTransientPackage());
    ALandscapeProxy* Second = NewObject<ALandscape>(GetTransientPackage());
    First->SetLandscapeInfo(Info);
    Second->SetLandscapeInfo(Info);
    // Setting the same info again must not list the proxy twice.
    First->SetLandscapeInfo(Info);
    const TArray<ALandscapeProxy*> Both = {First, Second};
    EXPECT_EQ(Info->GetProxies(), Both);

    ULandscapeComponent* Component = First->AddLandscapeComponent(31, 62);
    EXPECT_EQ(Component->ComponentSizeQuads, 31);
    EXPECT_EQ(Component->SectionBaseY, 62);
    ASSERT_NE(Component->CollisionComponent, nullptr);

    First->SetLandscapeInfo(nullptr);
    // Leaving takes out only the proxy that left; the info keeps the other.
    const TArray<ALandscapeProxy*> OnlySecond = {Second};
    EXPECT_EQ(Info->GetProxies(), OnlySecond);
}
}
