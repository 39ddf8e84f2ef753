/*
 * Runs the metadata value filter node on points built in memory and checks which of them reach its
 * OutputPoints pin. Before each test the fixture creates three microbiome collections, so the
 * target has known competitors. A test then passes points on the Points pin and an attribute set
 * naming the target on the Metadata pin. Points that fail the comparison only shrink the output,
 * while an unusable Metadata input logs an error and yields no output at all.
 */
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "PCG/RZ_MicrobiomeMetadataValueFilter.h"
#include "PCGNodeTestFixture.h"
#include "UObject/Package.h"
#include "VoxelAssets.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class FMetadataValueFilterTest : public FPCGNodeTest
{
protected:
    void SetUp() override
    {
        // Three microbiomes known to the game.
        for (const TCHAR* Name : {TEXT("FilterMeadow"), TEXT("FilterForest"), TEXT("FilterMarsh")})
        {
            // The float metadata object carries the bare name, such as FilterMeadow, and its
            // collection adds the suffix Data. The point attributes below use the bare name, so
            // that is the name that must stay in step with them.
            UPCGMicroBiomeDataCollection* Collection =
                Keep(NewObject<UPCGMicroBiomeDataCollection>(CreatePackage(*FString::Printf(TEXT("/Game/FilterTest/%sData"), Name)), FName(*(FString(Name) + TEXT("Data")))));
            Collection->MicroBiomeMetaData = Keep(NewObject<UVoxelFloatMetadata>(CreatePackage(*FString::Printf(TEXT("/Game/FilterTest/%s"), Name)), FName(Name)));
        }
        Settings = MakeSettings<URZ_MicrobiomeMetadataValueFilter>();
    }

    UPCGParamData* MakeTarget(const TCHAR* Name)
    {
        UPCGParamData* Data = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        Data->MutableMetadata()->CreateAttribute<FString>(FName(TEXT("MicrobiomeMetadataName")), FString())->SetValue(Data->MutableMetadata()->AddEntry(), Name);
        return Data;
    }

    URZ_MicrobiomeMetadataValueFilter* Settings = nullptr;
};

TEST_F(FMetadataValueFilterTest, KeepsPointsWhereTheTargetStrictlyLeads)
{
    constexpr float None = std::numeric_limits<float>::quiet_NaN();
    struct FCase
    {
        const char* Name;
        float Meadow;
        float Forest;
        float Marsh;
        float Density;
        // A point stays only if its Meadow value is strictly above those of Forest and Marsh: 0.6
        // beats 0.3 and 0.5, while 0.5 against 0.5 fails. With unset rivals reading 0, 1e-6 still
        // passes and 0 does not.
        bool bKept;
    };
    // NaN: the point has no value of its own (it reads the default 0).
    const FCase Cases[] = {
        {"leads both", 0.6f, 0.3f, 0.5f, 0.0f, true},
        {"a tie drops the point", 0.5f, 0.5f, 0.1f, 0.0f, false},
        {"zero is dropped without competitors", 0.0f, None, None, 0.0f, false},
        {"any positive value leads alone", 1e-6f, None, None, 0.0f, true},
        {"attributes that name no microbiome never compete", 0.2f, 0.1f, 0.1f, 9.0f, true},
        {"a competitor above", 0.4f, 0.2f, 0.9f, 0.0f, false},
    };
    TArray<FPCGPoint> Points;
    UPCGPointData* Input = MakeData({});
    UPCGMetadata* Metadata = Input->MutableMetadata();
    auto* Meadow = Metadata->CreateAttribute<float>(FName(TEXT("FilterMeadow")), 0.0f);
    auto* Forest = Metadata->CreateAttribute<float>(FName(TEXT("FilterForest")), 0.0f);
    auto* Marsh = Metadata->CreateAttribute<float>(FName(TEXT("FilterMarsh")), 0.0f);
    // A metadata attribute, separate from the point's own Density property. No collection above is
    // named after it, so its 9.0 must not outrank the target's 0.2.
    auto* Density = Metadata->CreateAttribute<float>(FName(TEXT("Density")), 0.0f);
    for (int32 Index = 0; Index < static_cast<int32>(UE_ARRAY_COUNT(Cases)); ++Index)
    {
        // The case index becomes the X coordinate, which is how surviving points are matched to
        // their cases after the run.
        FPCGPoint& Point = Points.Add_GetRef(PCGTestPointAt(Index, 0.0, 0.0));
        Point.MetadataEntry = Metadata->AddEntry();
        // NaN never equals itself, so the marker needs IsNaN; skipping SetValue leaves the entry
        // on the attribute's default 0.
        auto Set = [&](FPCGMetadataAttribute<float>* Attribute, float Value) { if (!FMath::IsNaN(Value)) Attribute->SetValue(Point.MetadataEntry, Value); };
        Set(Meadow, Cases[Index].Meadow);
        Set(Forest, Cases[Index].Forest);
        Set(Marsh, Cases[Index].Marsh);
        Set(Density, Cases[Index].Density);
    }
    Input->SetPoints(Points);

    const TArray<FPCGTaggedData> Outputs = Run(Settings, {{FName(TEXT("Points")), Input}, {FName(TEXT("Metadata")), MakeTarget(TEXT("FilterMeadow"))}},
                                               FName(TEXT("OutputPoints")));
    ASSERT_EQ(Outputs.Num(), 1);
    TSet<int32> Kept;
    for (const FPCGPoint& Point : Cast<UPCGPointData>(Outputs[0].Data)->GetPoints()) Kept.Add(static_cast<int32>(Point.GetLocation().X));
    for (int32 Index = 0; Index < static_cast<int32>(UE_ARRAY_COUNT(Cases)); ++Index) EXPECT_EQ(Kept.Contains(Index), Cases[Index].bKept) << Cases[Index].Name;

    // Points without the target attribute are all dropped, silently.
    FLogCapture Capture;
    // The target names neither a collection nor an attribute on the points. One output with zero
    // points is expected, in contrast to the empty result for bad metadata.
    const TArray<FPCGTaggedData> Missing = Run(Settings, {{FName(TEXT("Points")), Input}, {FName(TEXT("Metadata")), MakeTarget(TEXT("Unsampled"))}},
                                               FName(TEXT("OutputPoints")));
    ASSERT_EQ(Missing.Num(), 1);
    EXPECT_EQ(Cast<UPCGPointData>(Missing[0].Data)->GetNumPoints(), 0);
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
}

TEST_F(FMetadataValueFilterTest, BadMetadataGivesNoOutput)
{
    UPCGPointData* Points = MakeData({PCGTestPointAt(0, 0, 0)});
    UPCGParamData* Unnamed = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
    // The entry exists but has no MicrobiomeMetadataName attribute, so it is the name lookup that
    // fails, not the count of sets.
    Unnamed->MutableMetadata()->AddEntry();
    struct FCase
    {
        const char* Name;
        TArray<TPair<FName, const UPCGData*>> Inputs;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {"two sets", {{FName(TEXT("Points")), Points}, {FName(TEXT("Metadata")), MakeTarget(TEXT("FilterMeadow"))}, {FName(TEXT("Metadata")), MakeTarget(TEXT("FilterMeadow"))}},
         TEXT("Expected one metadata attribute set shared by all point data sets.")},
        {"point data", {{FName(TEXT("Points")), Points}, {FName(TEXT("Metadata")), Points}}, TEXT("Expected one metadata attribute set shared by all point data sets.")},
        {"no name", {{FName(TEXT("Points")), Points}, {FName(TEXT("Metadata")), Unnamed}}, TEXT("Failed to read a biome name from attribute 'MicrobiomeMetadataName'.")},
    };
    for (const FCase& Case : Cases)
    {
        // Created per case, so an error logged by one case cannot satisfy the check of the next.
        FLogCapture Capture;
        EXPECT_TRUE(Run(Settings, Case.Inputs, FName(TEXT("OutputPoints"))).IsEmpty()) << Case.Name;
        EXPECT_TRUE(Capture.Contains(Case.Message, ELogVerbosity::Error)) << Case.Name;
    }
}
}
