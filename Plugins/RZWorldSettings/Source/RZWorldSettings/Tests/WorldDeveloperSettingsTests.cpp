/*
 * Checks the default world size on the class default object and the lookup of height layers by
 * name on a fresh settings object.
 */
#include "RZ_WorldDeveloperSettings.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelAssets.h"

#include <gtest/gtest.h>

TEST(RZWorldDeveloperSettings, DefaultsAndHeightLayerLookUpByName)
{
    URZ_WorldDeveloperSettings* Settings = NewObject<URZ_WorldDeveloperSettings>();
    EXPECT_EQ(GetDefault<URZ_WorldDeveloperSettings>()->WorldSize, 1600000);

    UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>(Settings);
    FVoxelStackHeightLayer Layer;
    Layer.Stack = Stack;
    Settings->HeightLayers.Add(FName(TEXT("Surface")), Layer);

    FVoxelStackHeightLayer Out;
    // Stored as "Surface" and asked for as "surface", since FName comparison ignores case.
    EXPECT_TRUE(Settings->GetHeightLayer(FName(TEXT("surface")), Out));
    EXPECT_EQ(Out.Stack, Stack);

    // Given a stack beforehand, so that a failed lookup that wrote to it would show.
    FVoxelStackHeightLayer Untouched;
    Untouched.Stack = Stack;
    EXPECT_FALSE(Settings->GetHeightLayer(FName(TEXT("Caves")), Untouched));
    EXPECT_EQ(Untouched.Stack, Stack);
}
