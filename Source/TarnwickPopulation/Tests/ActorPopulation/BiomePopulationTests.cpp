/*
 * Checks that a cell's microbiome mix becomes actor budgets, and that those budgets become
 * candidate spawn places. The fixture registers a populated forest and an empty marsh, and helpers
 * build a mix by hand and run the static gathering step on it without a world query. The provider
 * test goes the whole way, through a voxel world and the asynchronous sampling of the mix. The
 * resolver test feeds a gathered budget back in with hand-placed spatial points. Mix and
 * collections are matched by shared metadata objects, so both must come from the same fixture run.
 */
#include "ActorPopulation/RZ_BiomePopulation.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "Biomes/RZ_MicrobiomeActorPopulationSettings.h"
#include "Engine/AssetManager.h"
#include "GameplayTagsManager.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_SpatialPointsWorldSubsystem.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"
#include "VoxelWorld.h"
#include "World/RZ_BiomeDistributionWorldSubsystem.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

// Populators name an archetype class, not an object, so the actor type is set on this class's
// default object. A second class is needed for a population that mixes two types.
class UTwBiomeTestArchetype : public URZ_ActorArchetypeSettings
{
    DECLARE_CLASS(UTwBiomeTestArchetype, URZ_ActorArchetypeSettings)
};
IMPLEMENT_CLASS(UTwBiomeTestArchetype);

class UTwBiomeOtherArchetype : public URZ_ActorArchetypeSettings
{
    DECLARE_CLASS(UTwBiomeOtherArchetype, URZ_ActorArchetypeSettings)
};
IMPLEMENT_CLASS(UTwBiomeOtherArchetype);

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_BiomeTest_Forest, "BiomeTest.Biome.Forest");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_BiomeTest_Marsh, "BiomeTest.Biome.Marsh");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_BiomeTest_Type, "ActorType.BiomeTest");

// A world whose asset manager knows two microbiomes, forest and marsh; the forest's population
// holds a populator of the test type, the marsh has none yet.
class FBiomePopulation : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // lines below would run on a half-built world.
        if (HasFatalFailure()) return;
        ASSERT_NE(UAssetManager::GetIfInitialized(), nullptr);
        Type = Keep(NewObject<URZ_ActorTypeSettings>());
        Type->Tag = TAG_BiomeTest_Type;
        OtherType = Keep(NewObject<URZ_ActorTypeSettings>());
        // Class defaults live as long as the process, so each SetUp must point them at its own
        // fresh types; otherwise they would still name those of the test before.
        GetMutableDefault<UTwBiomeTestArchetype>()->ActorTypeSettings = Type;
        GetMutableDefault<UTwBiomeOtherArchetype>()->ActorTypeSettings = OtherType;
        Forest = AddMicrobiome(TEXT("Forest"), TAG_BiomeTest_Forest);
        Marsh = AddMicrobiome(TEXT("Marsh"), TAG_BiomeTest_Marsh);
        Forest->ActorPopulationSettings = Keep(NewObject<URZ_MicrobiomeActorPopulationSettings>());
        AddPopulator(Forest, UTwBiomeTestArchetype::StaticClass(), 100.0f);
        Distributions = World->GetSubsystem<URZ_BiomeDistributionWorldSubsystem>();
        ASSERT_NE(Distributions, nullptr);
        // These are the very metadata objects the collections hold. The mix is keyed by metadata,
        // so equal-looking copies would match no collection.
        Distributions->BiomeMetadataList = {Forest->MicroBiomeMetaData, Marsh->MicroBiomeMetaData};
        Points = World->GetSubsystem<URZ_SpatialPointsWorldSubsystem>();
        ASSERT_NE(Points, nullptr);
    }

    // Names are unique in the process: the test binary runs its tests one after another in one process.
    UPCGMicroBiomeDataCollection* AddMicrobiome(const TCHAR* Name, const FGameplayTag& Tag)
    {
        // The count runs on across tests and both microbiomes: the first SetUp makes
        // BiomeTestForest1 and BiomeTestMarsh2, the next one BiomeTestForest3 and BiomeTestMarsh4.
        static int32 Serial = 0;
        const FString Base = FString::Printf(TEXT("BiomeTest%s%d"), Name, ++Serial);
        UPCGMicroBiomeDataCollection* Collection =
            Keep(NewObject<UPCGMicroBiomeDataCollection>(CreatePackage(*(TEXT("/Game/BiomeTest/") + Base + TEXT("Data"))), FName(*(Base + TEXT("Data")))));
        Collection->MicroBiomeMetaData = Keep(NewObject<UVoxelFloatMetadata>(CreatePackage(*(TEXT("/Game/BiomeTest/") + Base)), FName(*Base)));
        Collection->BiomeTags.AddTag(Tag);
        // Gathering is given only a type and a mix, so a collection must be registered here to be
        // found for its metadata.
        UAssetManager::Get().AddPrimaryAsset(Collection->GetPrimaryAssetId(), FSoftObjectPath(Collection));
        return Collection;
    }

    // The collection must already have population settings; the marsh has none until a test gives
    // it some. The returned reference points into the array, so adding another populator to the
    // same collection may leave it dangling.
    static FRZ_MicrobiomePopulatorEntry& AddPopulator(UPCGMicroBiomeDataCollection* Collection, UClass* Archetype, float Density)
    {
        FRZ_MicrobiomePopulatorEntry& Entry = Collection->ActorPopulationSettings->Populators.AddDefaulted_GetRef();
        Entry.ArchetypeSettings = Archetype;
        Entry.ActorsPerKilometerSquared = Density;
        return Entry;
    }

    // A share of 0 leaves the microbiome out of the mix instead of listing it with 0. Shares are
    // taken as given and need not add up to 1. The forest goes in before the marsh, the order in
    // which they were registered too.
    FRZ_BiomeDistributionResult Mix(float ForestShare, float MarshShare) const
    {
        FRZ_BiomeDistributionResult Result;
        if (ForestShare > 0.0f) Result.BiomeDistribution.Add(Forest->MicroBiomeMetaData, ForestShare);
        if (MarshShare > 0.0f) Result.BiomeDistribution.Add(Marsh->MicroBiomeMetaData, MarshShare);
        return Result;
    }

    // Without ForType the fixture's own test type is asked for.
    FRZ_CellBudgetList Gather(const FRZ_BiomeDistributionResult& Distribution, const URZ_ActorTypeSettings* ForType = nullptr) const
    {
        FRZ_CellBudgetList List;
        URZ_Biome_ActorBudgetProvider::GatherBudgetEntries(ForType ? ForType : Type, Distribution, List);
        return List;
    }

    const FRZ_MicrobiomePopulatorEntry& ForestPopulator(int32 Index) const { return Forest->ActorPopulationSettings->Populators[Index]; }

    URZ_ActorTypeSettings* Type = nullptr;
    URZ_ActorTypeSettings* OtherType = nullptr;
    UPCGMicroBiomeDataCollection* Forest = nullptr;
    UPCGMicroBiomeDataCollection* Marsh = nullptr;
    URZ_BiomeDistributionWorldSubsystem* Distributions = nullptr;
    URZ_SpatialPointsWorldSubsystem* Points = nullptr;
};
}

TEST_F(FBiomePopulation, ABudgetIsTheCellAreaTimesTheShareTimesTheDensityRoundedUp)
{
    // Worked rows: 0.09 × 0.5 × 100 = 4.5 gives 5, 0.09 × 0.25 × 100 = 2.25 gives 3, and 0.09 ×
    // 0.5 × 1 = 0.045 still gives 1. The full-share row lands on exactly 9, where a product even
    // slightly too large would round up to 10.
    struct FCase
    {
        float Share;
        float Density;
        int32 MaxBudget;
    };
    // A cell of 30000 units is 0.09 km².
    const FCase Cases[] = {{0.5f, 100.0f, 5}, {1.0f, 100.0f, 9}, {0.5f, 1.0f, 1}, {0.5f, 10.0f, 1}, {0.25f, 100.0f, 3}, {1.0f, 0.0f, 0}};
    for (const FCase& Case : Cases)
    {
        // The density changes in place, so the populator keeps its handle and the lookup below
        // works for every row.
        Forest->ActorPopulationSettings->Populators[0].ActorsPerKilometerSquared = Case.Density;
        const FRZ_CellBudgetList List = Gather(Mix(Case.Share, 1.0f - Case.Share));
        ASSERT_EQ(List.Entries.Num(), 1) << Case.Share << " " << Case.Density << ": the marsh has no population";
        const FRZ_CellBudgetListEntry* Entry = List.Entries.Find(ForestPopulator(0).ArchetypeHandle);
        ASSERT_NE(Entry, nullptr);
        EXPECT_EQ(Entry->MaxBudget, Case.MaxBudget) << Case.Share << " " << Case.Density;
        // Gathering sets only the ceiling; the remaining budget stays 0 even where the maximum is
        // 9.
        EXPECT_EQ(Entry->RemainingBudget, 0);
        EXPECT_EQ(Entry->ActorArchetypeSettings.Get(), GetDefault<UTwBiomeTestArchetype>());
        const FRZ_Biome_ActorBudgetPayload* Payload = Entry->Payload.GetPtr<FRZ_Biome_ActorBudgetPayload>();
        ASSERT_NE(Payload, nullptr);
        EXPECT_EQ(Payload->MicroBiomeDataCollection.Get(), Forest);
    }
}

TEST_F(FBiomePopulation, OnlyPopulatorsOfTheAskedTypeInKnownPopulatedMicrobiomesAreBudgeted)
{
    // This populator becomes index 1 of the forest; index 0 stays the one from SetUp.
    AddPopulator(Forest, UTwBiomeOtherArchetype::StaticClass(), 100.0f);
    FRZ_CellBudgetList List = Gather(Mix(0.5f, 0.5f));
    ASSERT_EQ(List.Entries.Num(), 1) << "the other type's populator is left out";
    EXPECT_TRUE(List.Entries.Contains(ForestPopulator(0).ArchetypeHandle));
    List = Gather(Mix(0.5f, 0.5f), OtherType);
    ASSERT_EQ(List.Entries.Num(), 1);
    EXPECT_TRUE(List.Entries.Contains(ForestPopulator(1).ArchetypeHandle));

    // A share of metadata no collection names, and a collection without population, add nothing.
    FRZ_BiomeDistributionResult Unknown;
    Unknown.BiomeDistribution.Add(Keep(NewObject<UVoxelFloatMetadata>()), 1.0f);
    EXPECT_TRUE(Gather(Unknown).Entries.IsEmpty());
    EXPECT_TRUE(Gather(Mix(0.0f, 1.0f)).Entries.IsEmpty());
    EXPECT_TRUE(Gather(FRZ_BiomeDistributionResult()).Entries.IsEmpty());
    // The collection still points at the settings, so a plain null check would let them through;
    // they have to be tested for validity.
    Forest->ActorPopulationSettings->MarkAsGarbage();
    EXPECT_TRUE(Gather(Mix(1.0f, 0.0f)).Entries.IsEmpty()) << "population settings being destroyed";
}

TEST_F(FBiomePopulation, TwoMicrobiomesListingOneHandleKeepTheOneVisitedLast)
{
    Marsh->ActorPopulationSettings = Keep(NewObject<URZ_MicrobiomeActorPopulationSettings>());
    FRZ_MicrobiomePopulatorEntry& Shared = AddPopulator(Marsh, UTwBiomeTestArchetype::StaticClass(), 10.0f);
    // Sharing the handle makes the two populators compete for one entry. The reference is still
    // good because nothing is added to the marsh's array after it was taken.
    Shared.ArchetypeHandle = ForestPopulator(0).ArchetypeHandle;
    const FRZ_CellBudgetList List = Gather(Mix(0.5f, 0.5f));
    ASSERT_EQ(List.Entries.Num(), 1);
    const FRZ_CellBudgetListEntry& Entry = List.Entries.FindChecked(Shared.ArchetypeHandle);
    // 0.09 × 0.5 × 10 = 0.45 rounds up to 1. The forest alone would give 5, and a sum would give
    // 6, so 1 shows that the entry was replaced, payload included.
    EXPECT_EQ(Entry.MaxBudget, 1) << "the marsh's 10 per km² over half the cell";
    EXPECT_EQ(Entry.Payload.GetPtr<FRZ_Biome_ActorBudgetPayload>()->MicroBiomeDataCollection.Get(), Marsh);
}

TEST_F(FBiomePopulation, TheProviderAnswersOnceTheCellsMixIsKnown)
{
    // Spawning is deferred so that seed and biomes are in place before the voxel world finishes
    // spawning.
    AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
    VoxelWorld->Seed = 3;
    // With the forest as the only biome, a cell's forest share is 1, which the budget of 9 below
    // relies on.
    VoxelWorld->Biomes = {Forest->MicroBiomeMetaData};
    VoxelWorld->FinishSpawning(FTransform());
    FramesUntilIdle();

    // The subsystem as outer gives the provider a way to its world.
    URZ_Biome_ActorBudgetProvider* Provider = NewObject<URZ_Biome_ActorBudgetProvider>(Points);
    URZ_ActorTypeSettings* GoneType = NewObject<URZ_ActorTypeSettings>();
    URZ_Biome_ActorBudgetProvider* GoneProvider = NewObject<URZ_Biome_ActorBudgetProvider>(Points);
    struct FAnswer
    {
        FIntPoint Cell;
        FGameplayTag Tag;
        FRZ_CellBudgetList List;
    };
    TArray<FAnswer> Answers;
    const auto Answer = [&Answers]() {
        // The list is copied because the reference is only good during the call. Answers is
        // captured by reference and must outlive every pending query.
        return FOnProviderBudgetResolved::CreateLambda(
            [&Answers](FIntPoint Cell, FGameplayTag Tag, const FRZ_CellBudgetList& List) { Answers.Add({Cell, Tag, List}); });
    };
    Provider->ResolveCellBudget(FIntPoint(2, -1), Type, Answer());
    Provider->ResolveCellBudget(FIntPoint(0, 0), GoneType, Answer());
    GoneProvider->ResolveCellBudget(FIntPoint(0, 0), Type, Answer());
    EXPECT_TRUE(Answers.IsEmpty()) << "the mix is sampled first";
    // Both are marked after the requests and before the queries settle, so they vanish while the
    // sampling is under way.
    GoneType->MarkAsGarbage();
    GoneProvider->MarkAsGarbage();
    SettleQueries();

    // A lost type still gets its answer, an empty list, while a lost provider stays silent. Both
    // asked about cell (0, 0), so an answer from the lost provider would show up as a third.
    ASSERT_EQ(Answers.Num(), 2) << "a provider that is gone does not answer";
    // The two samplings may finish in either order.
    const FAnswer* ForType = Answers.FindByPredicate([](const FAnswer& Each) { return Each.Cell == FIntPoint(2, -1); });
    // Both pointers look into Answers, and the request at the end of the test may move that array,
    // so they must not be used after it.
    const FAnswer* ForGoneType = Answers.FindByPredicate([](const FAnswer& Each) { return Each.Cell == FIntPoint(0, 0); });
    ASSERT_NE(ForType, nullptr);
    ASSERT_NE(ForGoneType, nullptr);
    EXPECT_EQ(ForType->Tag, TarnwickGameplayTags::ActorBudgetSource_Biome.GetTag());
    ASSERT_EQ(ForType->List.Entries.Num(), 1);
    EXPECT_EQ(ForType->List.Entries.FindChecked(ForestPopulator(0).ArchetypeHandle).MaxBudget, 9) << "a cell all forest";
    EXPECT_EQ(ForGoneType->Tag, TarnwickGameplayTags::ActorBudgetSource_Biome.GetTag());
    EXPECT_TRUE(ForGoneType->List.Entries.IsEmpty()) << "the type went away before the mix came";
    EXPECT_TRUE(Distributions->CachedBiomeDistributions.Contains(FIntPoint(2, -1)));

    // The cell's mix is cached: the next answer comes inside the call.
    Provider->ResolveCellBudget(FIntPoint(2, -1), Type, Answer());
    // No queries are settled between the request and this check, so a late answer would fail it.
    ASSERT_EQ(Answers.Num(), 3);
    EXPECT_EQ(Answers[2].List.Entries.Num(), 1);
}

TEST_F(FBiomePopulation, TheResolverOffersTheTaggedSpatialPointsOfTheCell)
{
    // The cell (1, 0) spans 30000 to 60000 in X and 0 to 30000 in Y.
    Points->AddSpatialPoint(FBox(FVector(40000.0, 100.0, 0.0), FVector(40200.0, 300.0, 20.0)), FGameplayTagContainer(TAG_BiomeTest_Forest));
    // Its centre lies at Z -28950, just inside the 30000 units allowed below zero.
    Points->AddSpatialPoint(FBox(FVector(50000.0, 100.0, -29000.0), FVector(50100.0, 200.0, -28900.0)), FGameplayTagContainer(TAG_BiomeTest_Forest));
    // Inside the cell but tagged for the marsh, so it must be left out.
    Points->AddSpatialPoint(FBox(FVector(41000.0, 100.0, 0.0), FVector(41100.0, 200.0, 10.0)), FGameplayTagContainer(TAG_BiomeTest_Marsh));
    // Rightly tagged, but its centre at X 10050 lies in cell (0, 0).
    Points->AddSpatialPoint(FBox(FVector(10000.0, 100.0, 0.0), FVector(10100.0, 200.0, 10.0)), FGameplayTagContainer(TAG_BiomeTest_Forest));

    FRZ_SpawnTransformRequest Request;
    Request.Cell = FIntPoint(1, 0);
    Request.ProviderTag = TarnwickGameplayTags::ActorBudgetSource_Biome;
    Request.Budget = MakeShared<FRZ_CellBudget>();
    // The budget is filed under the provider's tag, the same tag the request carries, so the
    // resolver can find the list meant for it.
    Request.Budget->ProviderLists.Add(Request.ProviderTag, Gather(Mix(1.0f, 0.0f)));
    Request.ActorTypeSettings = Type;
    TArray<FRZ_ArchetypeSpawnTransforms> Groups;
    int32 Calls = 0;
    Request.OnResolved = FOnSpawnTransformsResolved::CreateLambda([&](FIntPoint Cell, FGameplayTag Tag, const TArray<FRZ_ArchetypeSpawnTransforms>& InGroups) {
        ++Calls;
        EXPECT_EQ(Cell, FIntPoint(1, 0));
        EXPECT_EQ(Tag, TarnwickGameplayTags::ActorBudgetSource_Biome.GetTag());
        Groups = InGroups;
    });
    URZ_Biome_SpawnPointResolver* Resolver = NewObject<URZ_Biome_SpawnPointResolver>(Points);
    // The tag is set on construction, so a provider without a world is enough for the comparison.
    EXPECT_EQ(Resolver->ProviderTag, NewObject<URZ_Biome_ActorBudgetProvider>()->ProviderTag) << "the pair shares its tag";
    Resolver->ResolveSpawnTransforms(Request);
    ASSERT_EQ(Calls, 1);
    ASSERT_EQ(Groups.Num(), 1);
    EXPECT_EQ(Groups[0].ArchetypeHandle, ForestPopulator(0).ArchetypeHandle);
    ASSERT_EQ(Groups[0].Transforms.Num(), 2) << "the forest's points in the cell, deep ones included";
    // The two centres are looked up by value because the order of the candidates is not part of
    // the rule.
    TArray<FVector> Found = {Groups[0].Transforms[0].GetLocation(), Groups[0].Transforms[1].GetLocation()};
    EXPECT_TRUE(Found.Contains(FVector(40100.0, 200.0, 10.0)));
    EXPECT_TRUE(Found.Contains(FVector(50050.0, 150.0, -28950.0)));

    // A collection that is gone leaves its entry without candidates.
    Forest->MarkAsGarbage();
    // The request still carries the budget gathered earlier, whose payload holds the collection
    // weakly. The resolver must answer all the same, with the group present and empty.
    Resolver->ResolveSpawnTransforms(Request);
    ASSERT_EQ(Calls, 2);
    ASSERT_EQ(Groups.Num(), 1);
    EXPECT_TRUE(Groups[0].Transforms.IsEmpty());
}
