/*
 * Checks how UPCGInstanceDataPackerFixedNumCustomData turns the foliage settings stored on a mesh
 * into custom floats for each instance. The same packer is exercised at three levels:
 * PackInstances called directly on hand-made instance lists, a static mesh spawner run in a
 * playing world, and PackFoliage called with bare values. All of them rely on one layout per
 * instance: four floats of StemTint, four of StemGroundTint, the tint height at index 8,
 * senescence at index 9, then zeros up to NumCustomData. A senescence of zero is replaced by a
 * fraction derived from the mesh name.
 */
#include "Components/InstancedStaticMeshComponent.h"
#include "Elements/PCGStaticMeshSpawner.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Libraries/RZ_StaticMeshActorSettings.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/PCGInstanceDataPackerFixedNumCustomData.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "PCGManagedResource.h"
#include "PCGVolume.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A mesh at /Game/Tests/PackerMeshes/<Name>, carrying the given asset user data (none when null).
UStaticMesh* PackerMesh(const TCHAR* Name, UAssetUserData* UserData)
{
    // Package and object share the name, so the mesh is found under a path such as
    // /Game/Tests/PackerMeshes/Fern.Fern, the form the spawner test passes to Spawn.
    UStaticMesh* Mesh = NewObject<UStaticMesh>(CreatePackage(*FString::Printf(TEXT("/Game/Tests/PackerMeshes/%s"), Name)), FName(Name));
    if (UserData)
    {
        // Makes the mesh the outer of the user data, which the callers create in the transient
        // package.
        UserData->Rename(nullptr, Mesh);
        Mesh->AddAssetUserData(UserData);
    }
    return Mesh;
}

// Every component has a different value, so a float written to the wrong index is noticed.
// Senescence is left to the caller because zero takes a separate path in the packer.
URZ_FoliageStaticMeshActorSettings* FernSettings(float Senescence)
{
    URZ_FoliageStaticMeshActorSettings* Foliage = NewObject<URZ_FoliageStaticMeshActorSettings>(GetTransientPackage());
    Foliage->StemTint = FLinearColor(0.1f, 0.2f, 0.3f, 0.4f);
    Foliage->StemGroundTint = FLinearColor(0.5f, 0.6f, 0.7f, 0.8f);
    Foliage->StremGroundTintHeight = 42.0f;
    Foliage->Senescence = Senescence;
    return Foliage;
}

TEST(FoliageInstancePacker, TheSpawnerHookPacksLoadedMeshesWithActorSettingsOfPointData)
{
    UPCGInstanceDataPackerFixedNumCustomData* Packer = NewObject<UPCGInstanceDataPackerFixedNumCustomData>(GetTransientPackage());
    // Two more than the ten foliage values, so the last two floats of each instance show the
    // padding.
    Packer->NumCustomData = 12;
    UStaticMesh* Fern = PackerMesh(TEXT("Fern"), FernSettings(0.5f));
    UStaticMesh* Rock = PackerMesh(TEXT("Rock"), NewObject<URZ_StaticMeshActorSettings>(GetTransientPackage()));
    UStaticMesh* Pebble = PackerMesh(TEXT("Pebble"), nullptr);
    UPCGPointData* Points = NewObject<UPCGPointData>(GetTransientPackage());
    // An object of the base class of point data; the packer is expected to pack nothing for it.
    UPCGSpatialData* Spatial = NewObject<UPCGSpatialData>(GetTransientPackage());
    const float FernFloats[12] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 42.0f, 0.5f, 0.0f, 0.0f};
    const float Zeros[12] = {};

    struct FCase
    {
        const char* What;
        TSoftObjectPtr<UStaticMesh> Mesh;
        const UPCGSpatialData* Data;
        // Null: nothing packed.
        const float* Floats;
    };
    // Compare Rock with Pebble: having any actor settings decides whether floats are packed at
    // all, and having foliage settings decides whether they are more than zeros. The Gone path
    // names a mesh that was never created, so its soft pointer cannot resolve.
    const FCase Cases[] = {
        {"a loaded foliage mesh of point data", TSoftObjectPtr<UStaticMesh>(Fern), Points, FernFloats},
        {"a mesh with other actor settings gets zeros", TSoftObjectPtr<UStaticMesh>(Rock), Points, Zeros},
        {"a mesh without actor settings", TSoftObjectPtr<UStaticMesh>(Pebble), Points, nullptr},
        {"a mesh that is not loaded", TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Game/Tests/PackerMeshes/Gone.Gone"))), Points, nullptr},
        {"spatial data that is no point data", TSoftObjectPtr<UStaticMesh>(Fern), Spatial, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        FPCGMeshInstanceList List;
        List.Mesh = Case.Mesh;
        List.Instances.SetNum(3);
        List.PointIndices = {0, 1, 2};
        // New for each case, so a case that packs nothing is compared with an empty result and not
        // with floats of the case before.
        FPCGPackedCustomData Packed;
        FPCGContext Context;
        Packer->PackInstances(Context, Case.Data, List, Packed);
        // Three instances therefore hold 36 floats or none.
        const int32 PerInstance = Case.Floats ? 12 : 0;
        EXPECT_EQ(Packed.NumCustomDataFloats, PerInstance) << Case.What;
        ASSERT_EQ(Packed.CustomData.Num(), 3 * PerInstance) << Case.What;
        // The floats of all instances lie one after another, so index 21 is float 9 of the second
        // instance, its senescence. When Case.Floats is null the length asserted above is zero and
        // the pointer is not read.
        for (int32 Index = 0; Index < Packed.CustomData.Num(); ++Index) EXPECT_EQ(Packed.CustomData[Index], Case.Floats[Index % 12]) << Case.What << " " << Index;
    }
}

// A playing world with a generation volume whose static mesh spawner packs foliage data.
class FFoliagePackerSpawnerTest : public ::testing::Test
{
protected:
    // The world must already be playing when the volume is spawned, so that the volume and its PCG
    // component start up as they would in a game.
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("PackerMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(FVector::ZeroVector));
        // Set between the deferred spawn and FinishSpawning, so that it holds before the volume
        // begins play. On demand, the component waits for a request, and the spawner runs only
        // when Spawn executes it.
        Volume->GetPCGComponent()->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
        Volume->FinishSpawning(FTransform(FVector::ZeroVector));
        Spawner = NewObject<UPCGStaticMeshSpawnerSettings>(World);
        // Must equal the name of the attribute that Spawn creates on the points.
        Spawner->MeshAttribute = FName(TEXT("Mesh"));
        Packer = NewObject<UPCGInstanceDataPackerFixedNumCustomData>(Spawner);
        Spawner->InstanceDataPackerParameters = Packer;
    }

    void TearDown() override
    {
        if (World) World->DestroyWorld(false);
        // Collected after the world is destroyed, when its objects are no longer held by it.
        CollectGarbage();
    }

    // Runs the spawner on one point per mesh path given; answers the instanced components it placed.
    TArray<UInstancedStaticMeshComponent*> Spawn(std::initializer_list<const TCHAR*> Meshes)
    {
        UPCGPointData* Data = NewObject<UPCGPointData>(World);
        FPCGMetadataAttribute<FSoftObjectPath>* Mesh = Data->MutableMetadata()->CreateAttribute<FSoftObjectPath>(FName(TEXT("Mesh")), FSoftObjectPath());
        for (const TCHAR* Path : Meshes)
        {
            FPCGPoint& Point = Data->GetMutablePoints().AddDefaulted_GetRef();
            // The new point is already counted, so the points lie at x = 100, 200, 300 and so on,
            // and no two instances coincide.
            Point.Transform.SetLocation(FVector(100.0 * Data->GetNumPoints(), 0.0, 0.0));
            Point.MetadataEntry = Data->MutableMetadata()->AddEntry();
            Mesh->SetValue(Point.MetadataEntry, FSoftObjectPath(Path));
        }
        // Supplies by hand what a graph run would give the element: the points on the default
        // input pin, the settings, and the component that takes ownership of what is spawned.
        FPCGContext Context;
        Context.InputData.Add(Data, PCGPinConstants::DefaultInputLabel());
        Context.SourceComponent = Volume->GetPCGComponent();
        Context.Settings = Spawner;
        // True means the element finished in this one call, so the components can be read straight
        // away.
        EXPECT_TRUE(Spawner->GetElement()->Execute(&Context));
        TArray<UInstancedStaticMeshComponent*> Found;
        // Goes through everything the component manages, without telling one run from another. The
        // indices used by the test therefore assume a single Spawn call per volume.
        for (UPCGManagedResource* Resource : Volume->GetPCGComponent()->GetManagedResources())
        {
            if (const UPCGManagedISMComponent* Managed = Cast<UPCGManagedISMComponent>(Resource)) Found.Add(Managed->GetComponent());
        }
        return Found;
    }

    UWorld* World = nullptr;
    APCGVolume* Volume = nullptr;
    UPCGStaticMeshSpawnerSettings* Spawner = nullptr;
    UPCGInstanceDataPackerFixedNumCustomData* Packer = nullptr;
};

TEST_F(FFoliagePackerSpawnerTest, EachFoliageInstanceCarriesItsMeshsValuesAndOtherActorSettingsZeros)
{
    // Eleven is the ten foliage values and one float of padding.
    Packer->NumCustomData = 11;
    // Zero senescence makes the packer fall back to the fraction of the mesh name.
    PackerMesh(TEXT("SpawnedFern"), FernSettings(0.0f));
    PackerMesh(TEXT("SpawnedRock"), NewObject<URZ_StaticMeshActorSettings>(GetTransientPackage()));
    PackerMesh(TEXT("SpawnedPebble"), nullptr);
    // Four points but three meshes. The fern is given first and third to show that its points
    // share one component even when another mesh lies between them; the components follow the
    // first appearance of each mesh.
    const TArray<UInstancedStaticMeshComponent*> Instances =
        Spawn({TEXT("/Game/Tests/PackerMeshes/SpawnedFern.SpawnedFern"), TEXT("/Game/Tests/PackerMeshes/SpawnedRock.SpawnedRock"),
               TEXT("/Game/Tests/PackerMeshes/SpawnedFern.SpawnedFern"), TEXT("/Game/Tests/PackerMeshes/SpawnedPebble.SpawnedPebble")});
    ASSERT_EQ(Instances.Num(), 3);
    ASSERT_TRUE(Instances[0] && Instances[1] && Instances[2]);

    // The fern's two instances: its tints and height, and for its zero senescence the fraction of its name.
    const UInstancedStaticMeshComponent* Fern = Instances[0];
    ASSERT_EQ(Fern->GetStaticMesh()->GetName(), FString(TEXT("SpawnedFern")));
    ASSERT_EQ(Fern->GetInstanceCount(), 2);
    EXPECT_EQ(Fern->GetNumCustomDataFloats(), 11);
    // Taken from the packer's own function, so this test checks only that the value reaches the
    // instances. The number itself is pinned in ZeroSenescenceIsFixedPerMesh.
    const float Fraction = UPCGInstanceDataPackerFixedNumCustomData::MeshSenescenceFraction(TEXT("SpawnedFern"));
    const float Expected[11] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 42.0f, Fraction, 0.0f};
    for (int32 Instance = 0; Instance < 2; ++Instance)
    {
        const TArrayView<const float> Floats = Fern->GetCustomData(Instance);
        ASSERT_EQ(Floats.Num(), 11) << Instance;
        for (int32 Index = 0; Index < 11; ++Index) EXPECT_EQ(Floats[Index], Expected[Index]) << Instance << " " << Index;
    }

    // The rock's actor settings are not foliage settings: its instance carries zeros.
    const UInstancedStaticMeshComponent* Rock = Instances[1];
    ASSERT_EQ(Rock->GetStaticMesh()->GetName(), FString(TEXT("SpawnedRock")));
    EXPECT_EQ(Rock->GetNumCustomDataFloats(), 11);
    const TArrayView<const float> RockFloats = Rock->GetCustomData(0);
    ASSERT_EQ(RockFloats.Num(), 11);
    for (const float Value : RockFloats) EXPECT_EQ(Value, 0.0f);

    // A mesh without actor settings gets no custom data.
    EXPECT_EQ(Instances[2]->GetStaticMesh()->GetName(), FString(TEXT("SpawnedPebble")));
    EXPECT_EQ(Instances[2]->GetNumCustomDataFloats(), 0);
}

TEST(FoliageInstancePacker, FloatsRoundTripPerInstance)
{
    UPCGInstanceDataPackerFixedNumCustomData* Packer = NewObject<UPCGInstanceDataPackerFixedNumCustomData>(GetTransientPackage());
    FRZ_FoliageInstanceValues Foliage;
    Foliage.StemTint = FLinearColor(0.1f, 0.2f, 0.3f, 0.4f);
    Foliage.StemGroundTint = FLinearColor(0.5f, 0.6f, 0.7f, 0.8f);
    Foliage.StremGroundTintHeight = 123.456f;
    Foliage.Senescence = 0.37f;
    const float Expected[10] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 123.456f, 0.37f};

    struct FCase
    {
        int32 N;
        // How many leading floats come from the foliage values; the rest of each instance must be
        // zero.
        int32 Written;
    };
    // The step lies between 10 and 11. With a count of 10 the packer still sizes the array, 30
    // floats for three instances, but fills it with zeros. With a count of 0 the array stays
    // empty.
    const FCase Cases[] = {{12, 10}, {11, 10}, {10, 0}, {0, 0}};
    for (const FCase& Case : Cases)
    {
        Packer->NumCustomData = Case.N;
        // Zero floats per instance and an empty array are the state in which the packer may set
        // both itself.
        int32 PerInstance = 0;
        TArray<float> Floats;
        Packer->PackFoliage(&Foliage, TEXT("Fern"), 3, PerInstance, Floats);
        EXPECT_EQ(PerInstance, Case.N);
        ASSERT_EQ(Floats.Num(), 3 * Case.N);
        for (int32 Instance = 0; Instance < 3; ++Instance)
        {
            for (int32 Index = 0; Index < Case.N; ++Index)
            {
                // With a count of 12, float 9 of the third instance is at 2 * 12 + 9 = 33.
                const float Value = Floats[Instance * Case.N + Index];
                const float Want = Index < Case.Written ? Expected[Index] : 0.0f;
                // Bit for bit: what the material reads is what the mesh stores.
                EXPECT_EQ(std::memcmp(&Value, &Want, sizeof(float)), 0) << Case.N << " " << Instance << " " << Index;
            }
        }
    }

    // Data that already holds more floats per instance is left alone; a mesh without foliage values gets zeros.
    Packer->NumCustomData = 12;
    // More than the 12 requested. The two floats below do not match three instances of 16; they
    // are only there to reveal any write.
    int32 PerInstance = 16;
    TArray<float> Floats = {1.0f, 2.0f};
    Packer->PackFoliage(&Foliage, TEXT("Fern"), 3, PerInstance, Floats);
    EXPECT_EQ(PerInstance, 16);
    EXPECT_EQ(Floats, (TArray<float>{1.0f, 2.0f}));
    PerInstance = 0;
    Floats.Reset();
    // Two instances of 12 zeros make the 24 floats.
    Packer->PackFoliage(nullptr, TEXT("Fern"), 2, PerInstance, Floats);
    ASSERT_EQ(Floats.Num(), 24);
    for (const float Value : Floats) EXPECT_EQ(Value, 0.0f);
}

TEST(FoliageInstancePacker, ZeroSenescenceIsFixedPerMesh)
{
    UPCGInstanceDataPackerFixedNumCustomData* Packer = NewObject<UPCGInstanceDataPackerFixedNumCustomData>(GetTransientPackage());
    Packer->NumCustomData = 11;
    // Left at its defaults, whose senescence is zero, which is what the test needs.
    FRZ_FoliageInstanceValues Foliage;
    int32 PerInstance = 0;
    TArray<float> Floats;
    Packer->PackFoliage(&Foliage, TEXT("Fern"), 4, PerInstance, Floats);
    const float Fraction = UPCGInstanceDataPackerFixedNumCustomData::MeshSenescenceFraction(TEXT("Fern"));
    EXPECT_GE(Fraction, 0.0f);
    EXPECT_LT(Fraction, 1.0f);
    // Senescence is float 9 of each group of 11, at indices 9, 20, 31 and 42. All instances of a
    // mesh share the value, so it does not vary from plant to plant.
    for (int32 Instance = 0; Instance < 4; ++Instance) EXPECT_EQ(Floats[Instance * 11 + 9], Fraction);
    // Another name gives another fraction, so the value is not a constant.
    EXPECT_NE(UPCGInstanceDataPackerFixedNumCustomData::MeshSenescenceFraction(TEXT("Birch")), Fraction);
    // Fixed by the name's text alone: the same value in every run and on every machine.
    EXPECT_FLOAT_EQ(Fraction, 0.901236176f);
}
}
