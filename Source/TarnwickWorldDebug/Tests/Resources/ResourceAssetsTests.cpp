// The resource data assets a generated object references, as the resource provider hands them to the
// content statistics.

#include "Biomes/ResourcePrimaryDataAsset.h"
#include "Biomes/ResourceSpawnerPrimaryDataAsset.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Providers/RZ_GameWorldDebugResources.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// A resource kind of its own, to show that derived classes count.
class UTwTestOreAsset : public UResourcePrimaryDataAsset
{
    DECLARE_CLASS(UTwTestOreAsset, UResourcePrimaryDataAsset)
};
IMPLEMENT_CLASS(UTwTestOreAsset);

// A generated object with every kind of reference the provider looks at.
class UTwTestGeneratedObject : public UObject
{
    DECLARE_CLASS(UTwTestGeneratedObject, UObject)

public:
    TObjectPtr<UResourcePrimaryDataAsset> Resource;
    TObjectPtr<UResourceSpawnerPrimaryDataAsset> Spawner;
    TObjectPtr<UResourcePrimaryDataAsset> Fixed[2];
    TObjectPtr<UObject> Anything;
};
IMPLEMENT_CLASS(UTwTestGeneratedObject)
    .Property("Resource", &ThisClass::Resource)
    .Property("Spawner", &ThisClass::Spawner)
    .Property("Fixed", &ThisClass::Fixed)
    .Property("Anything", &ThisClass::Anything);

// A subclass: the inherited references count too.
class UTwTestGeneratedChild : public UTwTestGeneratedObject
{
    DECLARE_CLASS(UTwTestGeneratedChild, UTwTestGeneratedObject)

public:
    TObjectPtr<UTwTestOreAsset> Ore;
};
IMPLEMENT_CLASS(UTwTestGeneratedChild).Property("Ore", &ThisClass::Ore);

namespace
{
class FResourceAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        Resources = Loop.GetWorld()->GetSubsystem<URZ_GameWorldDebugResources>();
        ASSERT_NE(Resources, nullptr);
    }
    void TearDown() override
    {
        for (UObject* Object : Rooted) Object->RemoveFromRoot();
        Loop.Exit();
    }
    template <typename T>
    T* Make()
    {
        T* Object = NewObject<T>(GetTransientPackage());
        Object->AddToRoot();
        Rooted.Add(Object);
        return Object;
    }

    FEngineLoop Loop;
    URZ_GameWorldDebugResources* Resources = nullptr;
    TArray<UObject*> Rooted;
};
}

// Single references of the resource classes (and their subclasses, inherited properties included)
// are collected once each across calls; fixed-size arrays, other classes, nulls and garbage are not.
TEST_F(FResourceAssetsTest, SingleResourceReferencesAreCollectedOnceEach)
{
    UResourcePrimaryDataAsset* Stone = Make<UResourcePrimaryDataAsset>();
    UResourceSpawnerPrimaryDataAsset* Bushes = Make<UResourceSpawnerPrimaryDataAsset>();
    UTwTestOreAsset* Copper = Make<UTwTestOreAsset>();
    UResourcePrimaryDataAsset* InArray = Make<UResourcePrimaryDataAsset>();

    UTwTestGeneratedChild* First = Make<UTwTestGeneratedChild>();
    First->Resource = Stone;
    First->Spawner = Bushes;
    First->Ore = Copper;
    First->Fixed[0] = InArray;
    First->Fixed[1] = InArray;
    First->Anything = Make<UResourcePrimaryDataAsset>(); // declared as a plain object: not a resource reference
    UTwTestGeneratedObject* Second = Make<UTwTestGeneratedObject>();
    Second->Resource = Stone;

    TArray<UObject*> Collected;
    Resources->CollectReferences(First, Collected);
    Resources->CollectReferences(Second, Collected);
    EXPECT_EQ(Collected.Num(), 3);
    EXPECT_TRUE(Collected.Contains(Stone));
    EXPECT_TRUE(Collected.Contains(Bushes));
    EXPECT_TRUE(Collected.Contains(Copper));
    EXPECT_FALSE(Collected.Contains(InArray));

    TArray<UObject*> None;
    Resources->CollectReferences(nullptr, None);
    UTwTestGeneratedObject* Garbage = Make<UTwTestGeneratedObject>();
    Garbage->Resource = Stone;
    Garbage->MarkAsGarbage();
    Resources->CollectReferences(Garbage, None);
    UTwTestGeneratedObject* HoldsGarbage = Make<UTwTestGeneratedObject>();
    HoldsGarbage->Resource = Make<UResourcePrimaryDataAsset>();
    HoldsGarbage->Resource->MarkAsGarbage();
    Resources->CollectReferences(HoldsGarbage, None);
    EXPECT_TRUE(None.IsEmpty());
}
