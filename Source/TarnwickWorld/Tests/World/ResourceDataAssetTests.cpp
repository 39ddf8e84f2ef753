// The resource data asset class content names and the asset manager scans as primary assets.

#include "Biomes/ResourcePrimaryDataAsset.h"
#include "Engine/DataAsset.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(ResourceDataAsset, IsAPrimaryDataAssetKnownByItsScriptPathAndItsOwnType)
{
    // Reflection paths leave out the C++ prefix U; FindObject only looks among objects in memory
    // and loads nothing.
    const UClass* Class = FindObject<UClass>(nullptr, TEXT("/Script/TarnwickGame.ResourcePrimaryDataAsset"));
    ASSERT_EQ(Class, UResourcePrimaryDataAsset::StaticClass());
    EXPECT_TRUE(Class->IsChildOf(UPrimaryDataAsset::StaticClass()));

    UResourcePrimaryDataAsset* Stone = NewObject<UResourcePrimaryDataAsset>(CreatePackage(TEXT("/Game/ResourceDataAssetTests/Stone")), FName(TEXT("Stone")));
    // The identifier joins the native class's name and the asset's own name.
    EXPECT_EQ(Stone->GetPrimaryAssetId().ToString(), TEXT("ResourcePrimaryDataAsset:Stone"));
    // Releases the asset for collection once the test is done.
    Stone->MarkAsGarbage();
}
