#pragma once

#include "CoreMinimal.h"
#include "RZ_SpawnRules.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UPCGMicroBiomeDataCollection;
struct FRZ_BiomeDistributionResult;

// The microbiome a biome budget entry came from.
struct FRZ_Biome_ActorBudgetPayload
{
    DECLARE_STRUCT(FRZ_Biome_ActorBudgetPayload)

    TWeakObjectPtr<UPCGMicroBiomeDataCollection> MicroBiomeDataCollection;
};

// Budgets a cell by its microbiome mix: each microbiome's share of the cell, times the cell's area
// in square kilometres, times the density of each of its populators of the asked type. The mix comes
// from the biome distribution subsystem (sampled once per cell, then cached), so the answer may come
// in a later frame.
class URZ_Biome_ActorBudgetProvider : public URZ_ActorBudgetProvider
{
    DECLARE_CLASS(URZ_Biome_ActorBudgetProvider, URZ_ActorBudgetProvider)

public:
    URZ_Biome_ActorBudgetProvider();

    void ResolveCellBudget(FIntPoint Cell, URZ_ActorTypeSettings* ActorType, FOnProviderBudgetResolved OnResolved) override;
    // Answers with the entries of the mix for the type, or with an empty list once the type is gone.
    void OnBiomeDistributionReady(const FRZ_BiomeDistributionResult& Distribution, FOnProviderBudgetResolved OnResolved, FIntPoint Cell,
                                  TWeakObjectPtr<URZ_ActorTypeSettings> ActorType) const;
    // Adds the budget entries of the known microbiome collections for the mix and the type's Tag:
    // MaxBudget = ceil(CellSize² × 1e-10 × share × ActorsPerKilometerSquared) in single precision
    // (0 still gives an entry). A later entry under the same handle replaces an earlier one.
    static void GatherBudgetEntries(const URZ_ActorTypeSettings* ActorType, const FRZ_BiomeDistributionResult& Distribution,
                                    FRZ_CellBudgetList& OutList);
};

// Candidate transforms of a microbiome's entries: the centres of the spatial points in the cell (Z
// within ± the cell size) that carry the microbiome's tags.
class URZ_Biome_SpawnPointResolver : public URZ_SpawnPointResolver
{
    DECLARE_CLASS(URZ_Biome_SpawnPointResolver, URZ_SpawnPointResolver)

public:
    URZ_Biome_SpawnPointResolver();

    void ResolveSpawnTransforms(const FRZ_SpawnTransformRequest& Request) override;
};
