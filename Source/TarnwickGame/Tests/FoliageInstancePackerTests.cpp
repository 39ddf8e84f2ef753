/*
 * Checks how foliage values become per-instance custom floats, both through the PCG spawner hook
 * PackInstances and through PackFoliage directly. A small packer subclass supplies values for one
 * mesh name, which lets the hook be tested with meshes made in memory. The output is one flat
 * array in which each instance owns a row of NumCustomData floats, so every check indexes it as
 * instance times row width plus offset. The last test covers the value that stands in for a zero
 * senescence.
 */
#include "Engine/StaticMesh.h"
#include "PCG/PCGInstanceDataPackerFixedNumCustomData.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <cstring>

// A packer whose meshes named "Fern" carry foliage values.
class UFoliagePackerWithValues : public UPCGInstanceDataPackerFixedNumCustomData
{
    DECLARE_CLASS(UFoliagePackerWithValues, UPCGInstanceDataPackerFixedNumCustomData)

public:
    // FindFoliageValues hands out a pointer to this member, so the values live as long as the
    // packer, and a test may change them up to the call that packs.
    FRZ_FoliageInstanceValues Fern;

protected:
    // The match is on the object name, not the path, so a test mesh must be created with the name
    // Fern to get values.
    const FRZ_FoliageInstanceValues* FindFoliageValues(const UStaticMesh& Mesh) const override
    {
        return Mesh.GetName() == TEXT("Fern") ? &Fern : nullptr;
    }
};
IMPLEMENT_CLASS(UFoliagePackerWithValues);

namespace
{
TEST(FoliageInstancePacker, TheSpawnerHookPacksLoadedFoliageMeshesOfPointData)
{
    UFoliagePackerWithValues* Packer = NewObject<UFoliagePackerWithValues>(GetTransientPackage());
    // Twelve floats leave two spare places behind the ten foliage values.
    Packer->NumCustomData = 12;
    Packer->Fern.Senescence = 0.5f;
    // Each mesh sits in a package of its own name, so its soft path has the usual form, such as
    // /Game/Tests/PackerMeshes/Fern.Fern.
    UStaticMesh* Fern = NewObject<UStaticMesh>(CreatePackage(TEXT("/Game/Tests/PackerMeshes/Fern")), FName(TEXT("Fern")));
    UStaticMesh* Rock = NewObject<UStaticMesh>(CreatePackage(TEXT("/Game/Tests/PackerMeshes/Rock")), FName(TEXT("Rock")));
    UPCGPointData* Points = NewObject<UPCGPointData>(GetTransientPackage());
    UPCGSpatialData* Spatial = NewObject<UPCGSpatialData>(GetTransientPackage());

    struct FCase
    {
        const char* What;
        TSoftObjectPtr<UStaticMesh> Mesh;
        const UPCGSpatialData* Data;
        // Zero means that the hook must leave the packed data empty.
        int32 FloatsPerInstance;
    };
    const FCase Cases[] = {
        {"a loaded foliage mesh of point data", TSoftObjectPtr<UStaticMesh>(Fern), Points, 12},
        {"a mesh without foliage values", TSoftObjectPtr<UStaticMesh>(Rock), Points, 0},
        {"a mesh that is not loaded", TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Game/Tests/PackerMeshes/Gone.Gone"))), Points, 0},
        {"spatial data that is no point data", TSoftObjectPtr<UStaticMesh>(Fern), Spatial, 0},
    };
    for (const FCase& Case : Cases)
    {
        FPCGMeshInstanceList List;
        List.Mesh = Case.Mesh;
        List.Instances.SetNum(3);
        // The indices run parallel to Instances, one point for each of the three instances.
        List.PointIndices = {0, 1, 2};
        FPCGPackedCustomData Packed;
        FPCGContext Context;
        Packer->PackInstances(Context, Case.Data, List, Packed);
        EXPECT_EQ(Packed.NumCustomDataFloats, Case.FloatsPerInstance) << Case.What;
        ASSERT_EQ(Packed.CustomData.Num(), 3 * Case.FloatsPerInstance) << Case.What;
        // An empty result has no rows to look into.
        if (Case.FloatsPerInstance == 0) continue;
        for (int32 Instance = 0; Instance < 3; ++Instance)
        {
            // Offset 9 is the senescence and offset 11 a spare place. For the last instance these
            // are 2 * 12 + 9 = 33 and 35, out of 36 floats.
            EXPECT_EQ(Packed.CustomData[Instance * 12 + 9], 0.5f) << Case.What;
            EXPECT_EQ(Packed.CustomData[Instance * 12 + 11], 0.0f) << Case.What;
        }
    }
}

TEST(FoliageInstancePacker, FloatsRoundTripPerInstance)
{
    UPCGInstanceDataPackerFixedNumCustomData* Packer = NewObject<UPCGInstanceDataPackerFixedNumCustomData>(GetTransientPackage());
    FRZ_FoliageInstanceValues Foliage;
    Foliage.StemTint = FLinearColor(0.1f, 0.2f, 0.3f, 0.4f);
    Foliage.StemGroundTint = FLinearColor(0.5f, 0.6f, 0.7f, 0.8f);
    Foliage.StremGroundTintHeight = 123.456f;
    Foliage.Senescence = 0.37f;
    // The row layout: stem tint at 0 to 3, ground tint at 4 to 7, height at 8 and senescence at 9.
    // All ten values differ, so a swapped pair would show.
    const float Expected[10] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 123.456f, 0.37f};

    struct FCase
    {
        int32 N;
        // How many leading floats of a row hold foliage values; the rest must be zero. With {11,
        // 10} that is one zero at the end of each row.
        int32 Written;
    };
    const FCase Cases[] = {{12, 10}, {11, 10}, {10, 0}, {0, 0}};
    for (const FCase& Case : Cases)
    {
        Packer->NumCustomData = Case.N;
        int32 PerInstance = 0;
        TArray<float> Floats;
        Packer->PackFoliage(&Foliage, TEXT("Fern"), 3, PerInstance, Floats);
        EXPECT_EQ(PerInstance, Case.N);
        ASSERT_EQ(Floats.Num(), 3 * Case.N);
        for (int32 Instance = 0; Instance < 3; ++Instance)
        {
            for (int32 Index = 0; Index < Case.N; ++Index)
            {
                const float Value = Floats[Instance * Case.N + Index];
                const float Want = Index < Case.Written ? Expected[Index] : 0.0f;
                // Bit for bit: what the material reads is what the mesh stores.
                EXPECT_EQ(std::memcmp(&Value, &Want, sizeof(float)), 0) << Case.N << " " << Instance << " " << Index;
            }
        }
    }

    // Data that already holds more floats per instance is left alone; a mesh without foliage values gets zeros.
    Packer->NumCustomData = 12;
    // A row width of 16 is above the packer's 12, and the two floats are a marker that must
    // survive the call.
    int32 PerInstance = 16;
    TArray<float> Floats = {1.0f, 2.0f};
    Packer->PackFoliage(&Foliage, TEXT("Fern"), 3, PerInstance, Floats);
    EXPECT_EQ(PerInstance, 16);
    EXPECT_EQ(Floats, (TArray<float>{1.0f, 2.0f}));
    // The width is also an input, so it must go back to zero or the next call would again leave
    // the data alone.
    PerInstance = 0;
    Floats.Reset();
    Packer->PackFoliage(nullptr, TEXT("Fern"), 2, PerInstance, Floats);
    ASSERT_EQ(Floats.Num(), 24);
    for (const float Value : Floats) EXPECT_EQ(Value, 0.0f);
}

TEST(FoliageInstancePacker, ZeroSenescenceIsFixedPerMesh)
{
    UPCGInstanceDataPackerFixedNumCustomData* Packer = NewObject<UPCGInstanceDataPackerFixedNumCustomData>(GetTransientPackage());
    Packer->NumCustomData = 11;
    // Senescence is left at its default here, which is the case where the mesh's own fraction
    // takes its place.
    FRZ_FoliageInstanceValues Foliage;
    int32 PerInstance = 0;
    TArray<float> Floats;
    Packer->PackFoliage(&Foliage, TEXT("Fern"), 4, PerInstance, Floats);
    const float Fraction = UPCGInstanceDataPackerFixedNumCustomData::MeshSenescenceFraction(TEXT("Fern"));
    EXPECT_GE(Fraction, 0.0f);
    EXPECT_LT(Fraction, 1.0f);
    // All four instances share the fraction; the last one sits at 3 * 11 + 9 = 42.
    for (int32 Instance = 0; Instance < 4; ++Instance) EXPECT_EQ(Floats[Instance * 11 + 9], Fraction);
    EXPECT_NE(UPCGInstanceDataPackerFixedNumCustomData::MeshSenescenceFraction(TEXT("Birch")), Fraction);
    // Fixed by the name's text alone: the same value in every run and on every machine.
    EXPECT_FLOAT_EQ(Fraction, 0.901236176f);
}
}
