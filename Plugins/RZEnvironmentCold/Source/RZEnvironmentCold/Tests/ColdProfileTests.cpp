/*
 * Checks the cold profile from height to multiplier and on to the material parameters. The plain
 * tests build a profile with MakeProfile, optionally give it a squared bake, and compare the
 * results with hand-computed values. The squared shape is chosen because it departs from the
 * linear one between the ends, which shows which path was taken. The fixture adds a game world,
 * since parameter values are written and read through a world, and counts the writes to prove that
 * nothing was touched.
 */
#include "RZ_EnvironmentColdProfile.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Materials/MaterialParameterCollection.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

URZ_EnvironmentColdProfile* MakeProfile(double TopZ, double BottomZ, float BottomMultiplier)
{
    URZ_EnvironmentColdProfile* Profile = NewObject<URZ_EnvironmentColdProfile>();
    Profile->TopZ = TopZ;
    Profile->BottomZ = BottomZ;
    Profile->BottomColdMultiplier = BottomMultiplier;
    return Profile;
}

// A valid bake whose shape is t squared, so that it differs from the linear fallback.
void BakeSquared(URZ_EnvironmentColdProfile& Profile, int32 NumSamples = URZ_EnvironmentColdProfile::NumBakedSamples)
{
    Profile.HeightCurveTexture = NewObject<UTexture2D>();
    Profile.BakedTexture = Profile.HeightCurveTexture;
    Profile.BakedSamples.Reset();
    // The divisor stays 255 whatever NumSamples is, so a bake of 255 or 257 samples follows the
    // same curve and differs from a valid one only in its size.
    for (int32 Index = 0; Index < NumSamples; ++Index)
    {
        const float T = static_cast<float>(Index) / 255.0f;
        Profile.BakedSamples.Add(T * T);
    }
}

// X and Y are arbitrary, because only Z enters the multiplier.
FVector At(double Z) { return FVector(12.0, -40.0, Z); }
}

// The linear shape between the top and the bottom, and the ends held beyond them.
TEST(ColdProfile, LinearShapeBetweenTopAndBottom)
{
    URZ_EnvironmentColdProfile* Profile = MakeProfile(0.0, -10000.0, 3.0f);
    struct FCase
    {
        double Z;
        float Expected;
    };
    // With these heights T is -Z / 10000: 500 gives -0.05 and clamps to 0, -2500 gives 0.25 and so
    // 1.5, and -20000 gives 2 and clamps to 1.
    const FCase Cases[] = {{500.0, 1.0f}, {0.0, 1.0f}, {-2500.0, 1.5f}, {-5000.0, 2.0f}, {-10000.0, 3.0f}, {-20000.0, 3.0f}};
    for (const FCase& Case : Cases)
    {
        EXPECT_FLOAT_EQ(Profile->GetHeightColdMultiplierAtLocation(At(Case.Z)), Case.Expected) << "Z " << Case.Z;
    }
    // 1.5 times a base cold of 4. The next two lines show that a base of zero stays zero at either
    // end, since the height only multiplies.
    EXPECT_FLOAT_EQ(Profile->GetColdAtLocation(At(-2500.0), 4.0f), 6.0f);
    EXPECT_FLOAT_EQ(Profile->GetColdAtLocation(At(-20000.0), 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Profile->GetColdAtLocation(At(800.0), 0.0f), 0.0f);
}

// Each unusable profile, and a position that is no number, gives 1 everywhere; the first row is the
// usable control.
TEST(ColdProfile, UnusableProfilesGiveOne)
{
    struct FCase
    {
        double TopZ;
        double BottomZ;
        float Multiplier;
        double Z;
        float Expected;
    };
    // Several rows would give another number if the guard were gone. A multiplier of 0.5 would
    // give 0.75, equal heights would divide by zero, and the swapped heights would still reach T =
    // 0.5 and a plausible 2.
    const FCase Cases[] = {
        {0.0, -10000.0, 3.0f, -5000.0, 2.0f},
        {0.0, -10000.0, 1.0f, -5000.0, 1.0f},
        {0.0, -10000.0, 0.5f, -5000.0, 1.0f},
        {0.0, -10000.0, std::numeric_limits<float>::infinity(), -5000.0, 1.0f},
        {0.0, 0.0, 3.0f, -5000.0, 1.0f},
        {-10000.0, 0.0, 3.0f, -5000.0, 1.0f},
        {NaN, -10000.0, 3.0f, -5000.0, 1.0f},
        {0.0, NaN, 3.0f, -5000.0, 1.0f},
        {0.0, -10000.0, 3.0f, NaN, 1.0f},
    };
    for (const FCase& Case : Cases)
    {
        URZ_EnvironmentColdProfile* Profile = MakeProfile(Case.TopZ, Case.BottomZ, Case.Multiplier);
        EXPECT_FLOAT_EQ(Profile->GetHeightColdMultiplierAtLocation(At(Case.Z)), Case.Expected)
            << Case.TopZ << " " << Case.BottomZ << " " << Case.Multiplier << " " << Case.Z;
    }
}

// A valid bake shapes the multiplier, interpolating between samples and ending on the last sample;
// a bake of the wrong size or from another texture falls back to the linear shape.
TEST(ColdProfile, BakedShapeAndInvalidBakes)
{
    URZ_EnvironmentColdProfile* Profile = MakeProfile(0.0, -10000.0, 3.0f);
    BakeSquared(*Profile);
    ASSERT_TRUE(Profile->IsBakeValid());
    // Squaring leaves 0 and 1 where they are, so both ends agree with the linear shape.
    EXPECT_FLOAT_EQ(Profile->GetHeightColdMultiplierAtLocation(At(-10000.0)), 3.0f);
    EXPECT_FLOAT_EQ(Profile->GetHeightColdMultiplierAtLocation(At(0.0)), 1.0f);
    // Halfway between samples 127 and 128.
    const float T = 127.5f / 255.0f;
    // The mean of the two neighbouring squares is about 0.25, so the multiplier is about 1.5,
    // where the linear shape would give 2.
    const float Between = 0.5f * ((127.0f / 255.0f) * (127.0f / 255.0f) + (128.0f / 255.0f) * (128.0f / 255.0f));
    EXPECT_NEAR(Profile->GetHeightColdMultiplierAtLocation(At(-10000.0 * T)), 1.0f + 2.0f * Between, 1e-5f);
    // The last sample exactly, even when it breaks the shape.
    Profile->BakedSamples.Last() = 0.25f;
    // 1 + 2 * 0.25 = 1.5; a result of 3 would mean that the edited last sample was not used.
    EXPECT_FLOAT_EQ(Profile->GetHeightColdMultiplierAtLocation(At(-10000.0)), 1.5f);

    // One sample too few and one too many, so the size test has to be an exact match.
    for (int32 Count : {255, 257})
    {
        BakeSquared(*Profile, Count);
        EXPECT_FALSE(Profile->IsBakeValid()) << Count;
        // The linear 1.5 proves the fallback: the squared shape would give 1 + 2 * 0.0625 = 1.125
        // at this height.
        EXPECT_FLOAT_EQ(Profile->GetHeightColdMultiplierAtLocation(At(-2500.0)), 1.5f) << Count;
    }
    BakeSquared(*Profile);
    // The 256 samples are still in place, but BakedTexture names the earlier texture, so the bake
    // is stale.
    Profile->HeightCurveTexture = NewObject<UTexture2D>();
    EXPECT_FALSE(Profile->IsBakeValid());
    EXPECT_FLOAT_EQ(Profile->GetHeightColdMultiplierAtLocation(At(-2500.0)), 1.5f);
    BakeSquared(*Profile);
    // Full samples and two equal null pointers: only the test for a valid texture can refuse this
    // bake.
    Profile->HeightCurveTexture = nullptr;
    Profile->BakedTexture = nullptr;
    EXPECT_FALSE(Profile->IsBakeValid());
}

// Gives each test its own game world, so values written to a collection in one test do not reach
// the next.
class FColdProfileMaterials : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ColdProfileMap")));
        World->InitWorld();
    }
    void TearDown() override
    {
        // The world is destroyed before the collection runs, so that it can be reclaimed in the
        // same pass.
        if (IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }

    static UMaterialParameterCollection* MakeCollection(std::initializer_list<const TCHAR*> VectorNames)
    {
        UMaterialParameterCollection* Collection = NewObject<UMaterialParameterCollection>();
        for (const TCHAR* Name : VectorNames)
        {
            FCollectionVectorParameter Parameter;
            Parameter.ParameterName = FName(Name);
            // No test writes -1 to any channel, so reading it back means that the vector was left
            // alone.
            Parameter.DefaultValue = FLinearColor(-1.0f, -1.0f, -1.0f, -1.0f);
            Collection->VectorParameters.Add(Parameter);
        }
        return Collection;
    }

    FLinearColor Read(UMaterialParameterCollection* Collection, const TCHAR* Name) const
    {
        return UKismetMaterialLibrary::GetVectorParameterValue(World, Collection, FName(Name));
    }

    UWorld* World = nullptr;
};

TEST_F(FColdProfileMaterials, WritesHeightAndEnvironmentParameters)
{
    // The extra vector and the reversed order show that the parameters are found by name and not
    // by position.
    UMaterialParameterCollection* Collection = MakeCollection({TEXT("Other"), TEXT("ColdEnvironmentParams"), TEXT("ColdHeightParams")});
    URZ_EnvironmentColdProfile* Profile = MakeProfile(200.0, -9800.0, 2.5f);
    Profile->UpdateMaterialParameters(World, Collection, 0.7f, 0.3f, 0.9f);
    // The last channel is 0 because this profile has no bake yet.
    EXPECT_EQ(Read(Collection, TEXT("ColdHeightParams")), FLinearColor(200.0f, -9800.0f, 2.5f, 0.0f));
    EXPECT_EQ(Read(Collection, TEXT("ColdEnvironmentParams")), FLinearColor(0.7f, 0.3f, 0.9f, 0.0f));
    // One write for each of the two vectors, and none for the unrelated one.
    EXPECT_EQ(Collection->GetNumVectorWrites(World), 2);

    BakeSquared(*Profile);
    Profile->UpdateMaterialParameters(World, Collection, 0.7f, 0.3f, 0.9f);
    EXPECT_EQ(Read(Collection, TEXT("ColdHeightParams")).A, 1.0f);

    // An unusable profile still writes, with zero height parameters.
    Profile->BottomColdMultiplier = 1.0f;
    Profile->UpdateMaterialParameters(World, Collection, 0.2f, 0.1f, 0.4f);
    EXPECT_EQ(Read(Collection, TEXT("ColdHeightParams")), FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Read(Collection, TEXT("ColdEnvironmentParams")), FLinearColor(0.2f, 0.1f, 0.4f, 0.0f));
}

// A collection missing either vector is left as it is; so is a missing collection.
TEST_F(FColdProfileMaterials, CollectionWithoutBothVectorsIsUntouched)
{
    URZ_EnvironmentColdProfile* Profile = MakeProfile(0.0, -10000.0, 3.0f);
    // Each round declares just one of the two names. The profile itself is usable, so the absent
    // name is the only reason for not writing.
    for (const TCHAR* Only : {TEXT("ColdHeightParams"), TEXT("ColdEnvironmentParams")})
    {
        UMaterialParameterCollection* Collection = MakeCollection({Only});
        Profile->UpdateMaterialParameters(World, Collection, 1.0f, 2.0f, 3.0f);
        EXPECT_EQ(Collection->GetNumVectorWrites(World), 0) << Only;
        EXPECT_EQ(Read(Collection, Only), FLinearColor(-1.0f, -1.0f, -1.0f, -1.0f)) << Only;
    }
    // There is nothing to compare here; the call only has to return.
    Profile->UpdateMaterialParameters(World, nullptr, 1.0f, 2.0f, 3.0f);
}
