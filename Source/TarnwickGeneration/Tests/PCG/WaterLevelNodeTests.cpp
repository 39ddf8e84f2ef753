/*
 * Checks that the water level node, which takes no input, publishes the level of the voxel world
 * settings as a parameter set with one "WaterLevel" entry.
 */
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGGetWaterLevelSettings.h"
#include "PCGNodeTestFixture.h"
#include "RZ_VoxelWorldSettings.h"

#include <gtest/gtest.h>

namespace
{
class FWaterLevelNodeTest : public FPCGNodeTest
{
};

TEST_F(FWaterLevelNodeTest, PublishesTheConfiguredWaterLevel)
{
    URZ_PCGGetWaterLevelSettings* Settings = MakeSettings<URZ_PCGGetWaterLevelSettings>();
    URZ_VoxelWorldSettings* WorldSettings = GetMutableDefault<URZ_VoxelWorldSettings>();
    // The class default object is shared by the whole process, so a level written here would also
    // be seen by other code that reads the settings.
    const float Saved = WorldSettings->WaterLevel;
    EXPECT_TRUE(Settings->InputPinProperties().IsEmpty());
    // All three levels are exact in single precision, so they can be compared without a tolerance.
    for (const float Level : {-20000.0f, 0.0f, 350.5f})
    {
        WorldSettings->WaterLevel = Level;
        const TArray<FPCGTaggedData> Outputs = Run(Settings, {}, FName(TEXT("Out")));
        ASSERT_EQ(Outputs.Num(), 1) << Level;
        const UPCGParamData* Data = Cast<UPCGParamData>(Outputs[0].Data);
        ASSERT_NE(Data, nullptr) << Level;
        ASSERT_EQ(Data->ConstMetadata()->GetNumEntries(), 1) << Level;
        const FPCGMetadataAttribute<float>* WaterLevel = Data->ConstMetadata()->GetConstTypedAttribute<float>(FName(TEXT("WaterLevel")));
        ASSERT_NE(WaterLevel, nullptr) << Level;
        EXPECT_EQ(WaterLevel->GetValueFromItemKey(0), Level);
        EXPECT_EQ(WaterLevel->GetDefaultValue(), Level);
    }
    WorldSettings->WaterLevel = Saved;
}
}
