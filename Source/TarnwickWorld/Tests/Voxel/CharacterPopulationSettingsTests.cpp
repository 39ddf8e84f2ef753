// The character population settings' terrain layer, as it is in memory: nothing is loaded, and an
// asset of another class counts as none.

#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "Voxel/RZ_CharacterPopulationSettings.h"

#include <gtest/gtest.h>

namespace
{
// An asset of the class under /Game/PopulationSettingsTests/<Name>, made once per process.
template <typename T>
T* MakeAsset(const TCHAR* Name)
{
    // For the name Stack the package is /Game/PopulationSettingsTests/Stack and the object in it
    // Stack.Stack, the same path that PathOf builds.
    const FString Path = FString::Printf(TEXT("/Game/PopulationSettingsTests/%s"), Name);
    // A second call in the process gets the first asset back, which is still there because it is
    // rooted below and not unrooted by these tests.
    if (T* Found = FindObject<T>(nullptr, *(Path + TEXT(".") + Name))) return Found;
    UPackage* Package = CreatePackage(*Path);
    T* Asset = NewObject<T>(Package, FName(Name), RF_Public);
    Asset->AddToRoot();
    return Asset;
}

// Names an asset without needing it to exist, so a case can point at one that was not made.
FSoftObjectPath PathOf(const TCHAR* Name)
{
    return FSoftObjectPath(FString::Printf(TEXT("/Game/PopulationSettingsTests/%s.%s"), Name, Name));
}

// The settings under test are the class default object, shared by the whole process, so both
// layers are saved before a test and put back after it.
class FCharacterPopulationSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings = GetMutableDefault<URZ_CharacterPopulationSettings>();
        ASSERT_NE(Settings, nullptr);
        SavedStack = Settings->Stack;
        SavedLayer = Settings->Layer;
    }
    void TearDown() override
    {
        Settings->Stack = SavedStack;
        Settings->Layer = SavedLayer;
    }

    URZ_CharacterPopulationSettings* Settings = nullptr;
    TSoftObjectPtr<UVoxelLayerStack> SavedStack;
    TSoftObjectPtr<UVoxelLayer> SavedLayer;
};
}

TEST_F(FCharacterPopulationSettingsTest, TheLayersAreTheLoadedAssetsOfTheirClassesOrNone)
{
    UVoxelLayerStack* Stack = MakeAsset<UVoxelLayerStack>(TEXT("Stack"));
    UVoxelLayer* Layer = MakeAsset<UVoxelLayer>(TEXT("Height"));
    // These two have the wrong class for the setting they are put in: a layer for Stack, a stack
    // for Layer.
    MakeAsset<UVoxelLayer>(TEXT("NotAStack"));
    MakeAsset<UVoxelLayerStack>(TEXT("NotALayer"));
    struct FCase
    {
        const char* Label;
        const TCHAR* StackName;
        const TCHAR* LayerName;
        UVoxelLayerStack* ExpectedStack;
        UVoxelLayer* ExpectedLayer;
    };
    // A null name stands for an unset path. The last case shows that the two settings resolve
    // apart: a missing stack does not cost the layer.
    const FCase Cases[] = {
        {"both loaded", TEXT("Stack"), TEXT("Height"), Stack, Layer},
        {"neither set", nullptr, nullptr, nullptr, nullptr},
        {"not in memory", TEXT("MissingStack"), TEXT("MissingLayer"), nullptr, nullptr},
        {"each of the other class", TEXT("NotAStack"), TEXT("NotALayer"), nullptr, nullptr},
        {"only the layer", nullptr, TEXT("Height"), nullptr, Layer},
    };
    for (const FCase& Case : Cases)
    {
        // Both settings are written in each round, so nothing carries over from the case before.
        Settings->Stack = Case.StackName ? TSoftObjectPtr<UVoxelLayerStack>(PathOf(Case.StackName)) : TSoftObjectPtr<UVoxelLayerStack>();
        Settings->Layer = Case.LayerName ? TSoftObjectPtr<UVoxelLayer>(PathOf(Case.LayerName)) : TSoftObjectPtr<UVoxelLayer>();
        const FVoxelStackHeightLayer Got = URZ_CharacterPopulationSettings::GetVoxelLayers();
        EXPECT_EQ(Got.Stack.Get(), Case.ExpectedStack) << Case.Label;
        EXPECT_EQ(Got.Layer.Get(), Case.ExpectedLayer) << Case.Label;
    }
    // FindObject searches memory without loading, so null here means GetVoxelLayers did not bring
    // the missing path in.
    EXPECT_EQ(FindObject<UObject>(nullptr, TEXT("/Game/PopulationSettingsTests/MissingStack.MissingStack")), nullptr) << "nothing was loaded";
}

TEST_F(FCharacterPopulationSettingsTest, ScriptsCallItAndTheSettingsComeFromTheGameConfiguration)
{
    UClass* Class = URZ_CharacterPopulationSettings::StaticClass();
    const UFunction* Function = Class->FindFunctionByName(FName(TEXT("GetVoxelLayers")));
    ASSERT_NE(Function, nullptr);
    EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_BlueprintCallable));
    EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_Static));
    EXPECT_EQ(Class->GetPathName(), TEXT("/Script/TarnwickGame.RZ_CharacterPopulationSettings"));
    // CPF_Config marks a property whose value is read from the configuration files; without it a
    // configured stack or layer would be ignored.
    for (const TCHAR* Name : {TEXT("Stack"), TEXT("Layer")})
    {
        const FProperty* Property = Class->FindPropertyByName(FName(Name));
        ASSERT_NE(Property, nullptr) << Name;
        EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_Config)) << Name;
    }
}
