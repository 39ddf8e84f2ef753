// What scripts reach of the world developer settings: the height-layer lookup. A script looks up a
// configured layer and a missing one, which leaves its value as it was.

#include "RZ_WorldDeveloperSettings.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/Package.h"
#include "VoxelAssets.h"

#include <gtest/gtest.h>

namespace
{
// The settings' height-layer lookup, the one name they give scripts.
const FScriptNameEntry WorldSettingsNames[] = {
    {"URZ_WorldDeveloperSettings", "GetHeightLayer", EScriptName::Function},
};
const FScriptReachEntry WorldSettingsReach[] = {
    {"URZ_WorldDeveloperSettings", "FVoxelStackHeightLayer L; bool Found = Self.GetHeightLayer(FName(\"Surface\"), L);"},
};

// Found in any case of the name (1), and a missing name keeps the stack the script had (10).
const char* const LookupScript = R"(
int Look(URZ_WorldDeveloperSettings@ Settings)
{
    FVoxelStackHeightLayer Found;
    int Result = Settings.GetHeightLayer(FName("SURFACE"), Found) && Found.Stack !is null ? 1 : 0;
    FVoxelStackHeightLayer Kept = Found;
    if (!Settings.GetHeightLayer(FName("Caves"), Kept) && Kept.Stack is Found.Stack) Result += 10;
    return Result;
}
)";
}

TEST(WorldSettingsScripts, EveryNameTheWorldSettingsGiveScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(WorldSettingsNames), TArray<FString>());
}

TEST(WorldSettingsScripts, EveryNameTheWorldSettingsGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("WorldSettingsReach"), WorldSettingsReach));
}

TEST(WorldSettingsScripts, AScriptLooksUpAHeightLayerAndKeepsItsValueForAMissingOne)
{
    URZ_WorldDeveloperSettings* Settings = NewObject<URZ_WorldDeveloperSettings>(GetTransientPackage());
    Settings->AddToRoot();
    FVoxelStackHeightLayer Layer;
    Layer.Stack = NewObject<UVoxelLayerStack>(Settings);
    Settings->HeightLayers.Add(FName(TEXT("Surface")), Layer);
    {
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Lookup"), TEXT("Lookup.as"), LookupScript));
        EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Lookup"), "int Look(URZ_WorldDeveloperSettings@)", {Settings}), TOptional<int32>(11));
    }
    Settings->RemoveFromRoot();
}
