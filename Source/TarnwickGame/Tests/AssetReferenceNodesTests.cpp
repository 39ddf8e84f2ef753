/*
 * Checks how asset references are turned into versioned snapshot paths and how two PCG nodes
 * handle good and unusable input. The RZSnapshotAssets functions are called directly, with a
 * static set of paths deciding which snapshots exist. The node tests build parameter data, push it
 * through the fixture's Run and read the metadata that comes out. Where a node is expected to give
 * up, the test checks both the empty output and the captured log message.
 */
#include "Logging/LogCapture.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGAssetReferenceNodes.h"
#include "PCGNodeTestFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
TEST(SnapshotAssets, PathsAndNames)
{
    // The name is used as the folder, and name plus number serves as both the package and the
    // object after the dot.
    EXPECT_EQ(RZSnapshotAssets::VersionedPath(TEXT("Rock01"), 1234), TEXT("/Game/Versioning/Rock01/Rock01_CL-1234.Rock01_CL-1234"));
    // The name is what follows the dot in the last path segment, up to a colon if there is one.
    // Without such a dot the result is empty, and a dot in a folder, as in Props.x, does not
    // count.
    const TPair<const TCHAR*, const TCHAR*> Names[] = {
        {TEXT("/Game/Props/Rock01.Rock01"), TEXT("Rock01")},
        {TEXT("/Game/Props/Rock01.Rock01:Sub"), TEXT("Rock01")},
        {TEXT("Rock01"), TEXT("")},
        {TEXT("/Game/Props/Rock01"), TEXT("")},
        {TEXT("/Game/Props.x/Rock01"), TEXT("")},
        {TEXT(""), TEXT("")},
    };
    for (const auto& [Path, Name] : Names) EXPECT_EQ(RZSnapshotAssets::AssetNameOfPath(Path), FString(Name)) << Path;
}

// The existence check is passed as a plain function that receives only a path, so the known
// snapshots have to live in static state. The set survives between tests; assign it whole rather
// than adding to it.
std::set<FString>& ExistingSnapshots()
{
    static std::set<FString> Paths;
    return Paths;
}

bool SnapshotExistsForTest(const FString& Path)
{
    return ExistingSnapshots().count(Path) > 0;
}

TEST(SnapshotAssets, EveryEntryKeepsItsOwnReference)
{
    UPCGMetadata* Input = NewObject<UPCGMetadata>(GetTransientPackage());
    FPCGMetadataAttribute<FSoftObjectPath>* Meshes = Input->CreateAttribute<FSoftObjectPath>(FName(TEXT("Mesh")), FSoftObjectPath());
    Input->CreateAttribute<float>(FName(TEXT("Weight")), 1.0f);
    const TCHAR* Paths[] = {TEXT("/Game/Props/Rock01.Rock01"), TEXT("/Game/Props/Tree02.Tree02"), TEXT("/Game/Props/Bush03.Bush03")};
    // Entries get the keys 0, 1 and 2 in this order, and the checks below read them back by those
    // keys.
    for (const TCHAR* Path : Paths) Meshes->SetValue(Input->AddEntry(), FSoftObjectPath(Path));
    // Only Tree02 at number 7 exists, so entry 1 is replaced while entries 0 and 2 keep their
    // original paths.
    ExistingSnapshots() = {RZSnapshotAssets::VersionedPath(TEXT("Tree02"), 7)};

    UPCGMetadata* Output = NewObject<UPCGMetadata>(GetTransientPackage());
    FLogCapture Capture;
    RZSnapshotAssets::ReplaceWithSnapshots(*Input, 7, *Output, &SnapshotExistsForTest);
    ASSERT_EQ(Output->GetNumEntries(), 3);
    const FPCGMetadataAttribute<FSoftObjectPath>* Replaced = Output->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("Mesh")));
    ASSERT_NE(Replaced, nullptr);
    EXPECT_EQ(Replaced->GetValueFromItemKey(0).ToString(), TEXT("/Game/Props/Rock01.Rock01"));
    EXPECT_EQ(Replaced->GetValueFromItemKey(1).ToString(), TEXT("/Game/Versioning/Tree02/Tree02_CL-7.Tree02_CL-7"));
    EXPECT_EQ(Replaced->GetValueFromItemKey(2).ToString(), TEXT("/Game/Props/Bush03.Bush03"));
    // An attribute that holds no references is left out, with a warning naming it.
    EXPECT_FALSE(Output->HasAttribute(FName(TEXT("Weight"))));
    EXPECT_TRUE(Capture.Contains(TEXT("Failed to find or create attribute Weight"), ELogVerbosity::Warning));
}

class FAssetNameNodeTest : public FPCGNodeTest
{
};

TEST_F(FAssetNameNodeTest, NamesTheFirstEntrysAssetAndStopsWithoutTheAttribute)
{
    URZ_GetNameFromSoftObjectPath* Settings = MakeSettings<URZ_GetNameFromSoftObjectPath>();
    // Builds a parameter set with one string attribute and a single entry holding Value.
    auto MakeSet = [this](const TCHAR* Attribute, const TCHAR* Value) {
        UPCGParamData* Data = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        Data->MutableMetadata()->CreateAttribute<FString>(FName(Attribute), FString())->SetValue(Data->MutableMetadata()->AddEntry(), Value);
        return Data;
    };
    const TArray<FPCGTaggedData> Outputs = Run(Settings,
                                               {{FName(TEXT("InputData")), MakeSet(TEXT("MetadataName"), TEXT("/Game/Props/Rock01.Rock01"))},
                                                {FName(TEXT("InputData")), MakeSet(TEXT("MetadataName"), TEXT("not a path"))}},
                                               FName(TEXT("OutputData")));
    ASSERT_EQ(Outputs.Num(), 2);
    EXPECT_EQ(Outputs[0].Data->ConstMetadata()->GetConstTypedAttribute<FString>(FName(TEXT("Name")))->GetValueFromItemKey(0), TEXT("Rock01"));
    // Text that is not a path still produces an output, with an empty name, so outputs stay
    // matched to inputs.
    EXPECT_EQ(Outputs[1].Data->ConstMetadata()->GetConstTypedAttribute<FString>(FName(TEXT("Name")))->GetValueFromItemKey(0), TEXT(""));

    FLogCapture Capture;
    const TArray<FPCGTaggedData> Stopped = Run(Settings,
                                               {{FName(TEXT("InputData")), MakeSet(TEXT("Other"), TEXT("/Game/A.A"))},
                                                {FName(TEXT("InputData")), MakeSet(TEXT("MetadataName"), TEXT("/Game/B.B"))}},
                                               FName(TEXT("OutputData")));
    // The second input is valid, yet nothing comes out: a missing attribute on one input ends the
    // whole run instead of skipping that input.
    EXPECT_TRUE(Stopped.IsEmpty());
    EXPECT_TRUE(Capture.Contains(TEXT("MetadataName"), ELogVerbosity::Error));
}

TEST_F(FAssetNameNodeTest, SnapshotNodeNeedsAPartitionCell)
{
    UPCGParamData* Data = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
    Data->MutableMetadata()->CreateAttribute<FSoftObjectPath>(FName(TEXT("Mesh")), FSoftObjectPath())->SetValue(Data->MutableMetadata()->AddEntry(),
                                                                                                              FSoftObjectPath(TEXT("/Game/A.A")));
    FLogCapture Capture;
    // The input holds a proper reference, so the empty result comes from running without a
    // partition actor, as the warning confirms.
    EXPECT_TRUE(Run(MakeSettings<URZ_GetSnapshotAssets>(), {{FName(TEXT("In")), Data}}, FName(TEXT("Out"))).IsEmpty());
    EXPECT_TRUE(Capture.Contains(TEXT("Failed to get Partition Actor from Source Component in FRZ_GetSnapshotAssetsElement::ExecuteInternal"), ELogVerbosity::Warning));
}
}
