/*
 * Tests the 3D noise in layers: Perlin noise by its properties, the fractal sum by comparing it
 * with a Perlin sample, and the point node by comparing its output with the fractal sum at the
 * same locations. The first two call the noise functions directly, while the node test runs the
 * element through the fixture's context.
 */
#include "Metadata/PCGMetadata.h"
#include "PCG/PCGNoise3D.h"
#include "PCGNodeTestFixture.h"

#include <gtest/gtest.h>

namespace
{
TEST(Noise3D, PerlinNoiseIsBoundedSmoothAndZeroOnTheLattice)
{
    float Lowest = 1.0f;
    float Highest = -1.0f;
    for (int32 Index = 0; Index < 2000; ++Index)
    {
        const FVector Location(Index * 0.137, Index * -0.291 + 3.0, Index * 0.053 - 40.0);
        const float Value = RZNoise3D::PerlinNoise3D(Location);
        Lowest = FMath::Min(Lowest, Value);
        Highest = FMath::Max(Highest, Value);
        EXPECT_LE(FMath::Abs(Value), 1.0f);
        // A step of 1e-4 may move the value by at most 1e-3, so a jump between the two samples
        // fails.
        EXPECT_NEAR(RZNoise3D::PerlinNoise3D(Location + FVector(1e-4, 0.0, 0.0)), Value, 1e-3);
        // Whole-number coordinates, some of them negative: gradient noise is exactly 0 there
        // because the offset from the lattice corner is zero.
        EXPECT_EQ(RZNoise3D::PerlinNoise3D(FVector(Index % 300 - 150, Index % 7, -(Index % 11))), 0.0f);
    }
    // A function that returned 0 everywhere would pass the checks in the loop; these two require
    // real variation both ways.
    EXPECT_LT(Lowest, -0.2f);
    EXPECT_GT(Highest, 0.2f);
    // Far and negative coordinates stay defined.
    EXPECT_LE(FMath::Abs(RZNoise3D::PerlinNoise3D(FVector(-1.0e12 - 0.5, 1.0e15 + 0.25, 0.75))), 1.0f);
}

TEST(Noise3D, FractalSettingsAreClamped)
{
    UPCGNoise3DSettings* Settings = NewObject<UPCGNoise3DSettings>(GetTransientPackage());
    // This test has no fixture to hold the object, so it is rooted against garbage collection
    // until RemoveFromRoot at the end.
    Settings->AddToRoot();
    const FVector Location(1234.5, -678.25, 91.0);
    Settings->Octaves = 1;
    const float Single = RZNoise3D::FractalNoise(*Settings, Location);
    // With one octave the sum is a single Perlin sample at the location divided by the default
    // NoiseScale, 100 here.
    EXPECT_EQ(Single, RZNoise3D::PerlinNoise3D(Location / 100.0));

    struct FCase
    {
        const char* Name;
        int32 Octaves;
        float Persistence;
        float Lacunarity;
    };
    // Each samples the same single frequency at full amplitude, so the normalised sum is one sample.
    const FCase SameAsOne[] = {
        {"no octaves sample once", 0, 0.5f, 2.0f},
        {"negative octaves sample once", -3, 0.5f, 2.0f},
        {"a lacunarity below 1 keeps the frequency", 4, 0.5f, 0.25f},
        {"a persistence above 1 keeps the amplitude", 3, 7.0f, 1.0f},
    };
    for (const FCase& Case : SameAsOne)
    {
        Settings->Octaves = Case.Octaves;
        Settings->Persistence = Case.Persistence;
        Settings->Lacunarity = Case.Lacunarity;
        // With lacunarity held at 1, four octaves at persistence 0.5 add up to 1.875 times the
        // sample and are divided by 1.875 again. Such rounding is why the check allows 1e-6.
        EXPECT_NEAR(RZNoise3D::FractalNoise(*Settings, Location), Single, 1e-6) << Case.Name;
    }
    Settings->Octaves = 4;
    Settings->Persistence = 0.5f;
    Settings->Lacunarity = 2.0f;
    EXPECT_NE(RZNoise3D::FractalNoise(*Settings, Location), Single);
    // A zero scale is taken as the smallest scale, not a division by zero.
    Settings->NoiseScale = 0.0f;
    EXPECT_TRUE(std::isfinite(RZNoise3D::FractalNoise(*Settings, Location)));
    Settings->RemoveFromRoot();
}

// GoogleTest wants one fixture class per suite name, so the fixture test needs a name other than
// Noise3D.
class FNoise3DTest : public FPCGNodeTest
{
};

TEST_F(FNoise3DTest, WritesTheDensityOrANamedAttribute)
{
    UPCGNoise3DSettings* Settings = MakeSettings<UPCGNoise3DSettings>();
    Settings->NoiseScale = 37.0f;
    UPCGPointData* Input = MakeData(PCGTestPointsAt({FVector(10, 20, 30), FVector(-55.5, 7, 0), FVector(300, 1, 2)}));

    // Builds the context by hand so that the input carries a tag, which the output must keep.
    const auto RunWithTag = [&]
    {
        Context = Settings->GetElement()->CreateContext();
        Context->Settings = Settings;
        Context->InputData.Add(Input, FName(TEXT("Points")), {TEXT("Meadow")});
        EXPECT_TRUE(Settings->GetElement()->Execute(Context.get()));
        const TArray<FPCGTaggedData> Outputs = Context->OutputData.GetInputsByPin(FName(TEXT("Points")));
        EXPECT_EQ(Outputs.Num(), 1);
        EXPECT_TRUE(!Outputs.IsEmpty() && Outputs[0].Tags.Contains(TEXT("Meadow")));
        return Outputs.IsEmpty() ? nullptr : Cast<UPCGPointData>(Outputs[0].Data);
    };

    const UPCGPointData* Densities = RunWithTag();
    ASSERT_NE(Densities, nullptr);
    ASSERT_EQ(Densities->GetNumPoints(), 3);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        const FPCGPoint& Point = Densities->GetPoints()[Index];
        EXPECT_EQ(Point.Density, RZNoise3D::FractalNoise(*Settings, Point.Transform.GetLocation()));
        EXPECT_GE(Point.MetadataEntry, 0);
        // The input keeps its density of 1, so the node must write to a copy.
        EXPECT_EQ(Input->GetPoints()[Index].Density, 1.0f);
    }

    // Naming an attribute redirects the noise there, and the point density then stays at 1.
    Settings->OutputAttribute = FName(TEXT("Noise"));
    const UPCGPointData* Named = RunWithTag();
    ASSERT_NE(Named, nullptr);
    const FPCGMetadataAttribute<float>* Noise = Named->ConstMetadata()->GetConstTypedAttribute<float>(FName(TEXT("Noise")));
    ASSERT_NE(Noise, nullptr);
    for (const FPCGPoint& Point : Named->GetPoints())
    {
        EXPECT_EQ(Point.Density, 1.0f);
        EXPECT_EQ(Noise->GetValueFromItemKey(Point.MetadataEntry), RZNoise3D::FractalNoise(*Settings, Point.Transform.GetLocation()));
    }
}
}
