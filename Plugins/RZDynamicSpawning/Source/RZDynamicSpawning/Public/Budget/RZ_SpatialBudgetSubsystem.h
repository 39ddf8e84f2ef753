#pragma once

#include "Budget/RZ_CellBudget.h"
#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/ObjectPtr.h"

class URZ_ActorBudgetProvider;
class URZ_ActorTypeSettings;

// One pending request for a cell's budget.
struct FRZ_CellBudgetResolutionRequest
{
    DECLARE_STRUCT(FRZ_CellBudgetResolutionRequest)

    // The answers so far, merged by provider tag.
    FRZ_CellBudget Budget;
    TArray<FOnCellBudgetResolved> Callbacks;
    // Platform seconds at the start of the request.
    double RequestTime = 0.0;
    // The number of providers asked.
    int32 ExpectedResponseCount = 0;
    // The tags that answered.
    TSet<FGameplayTag> RespondedProviders;
    // The providers (by their index in BudgetProviders) that answered: a request completes when every
    // provider answered, also when two share a tag.
    TSet<int32> RespondedProviderIndices;
};

// The budgets of one actor type.
struct FRZ_ArchetypeBudgetCache
{
    DECLARE_STRUCT(FRZ_ArchetypeBudgetCache)

    // Added when a request completes; never changed afterwards.
    TMap<FIntPoint, FRZ_CellBudget> ResolvedCellBudgets;
    TMap<FIntPoint, FRZ_CellBudgetResolutionRequest> PendingRequests;
};

// How many actors of which archetypes a spawn-grid cell may hold for an actor type: asks every budget
// provider once per cell and type, merges the answers by provider tag, caches the result for the
// life of the world, joins repeated requests and checks for requests that never complete. Authority
// worlds only.
class URZ_SpatialBudgetSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_SpatialBudgetSubsystem, UWorldSubsystem)

public:
    URZ_SpatialBudgetSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    // Registers the providers and starts the stall check on the interval set now.
    void Initialize(FSubsystemCollectionBase& Collection) override;

    // An instance of every concrete provider class, in the class registry's order.
    void RegisterBudgetProviders();
    // The cell's budget for the type; the callback may run before this returns.
    void RequestCellBudget(FIntPoint Cell, URZ_ActorTypeSettings* ActorType, FOnCellBudgetResolved OnResolved);
    // A provider's answer (ProviderIndex names the provider that answers).
    void OnProviderBudgetResolved(FIntPoint Cell, FGameplayTag ProviderTag, const FRZ_CellBudgetList& List, FGameplayTag ActorTypeTag,
                                  int32 ProviderIndex);
    // Moves the cell's pending request to the resolved budgets and runs its callbacks.
    void FinalizeRequest(FRZ_ArchetypeBudgetCache& Cache, FIntPoint Cell);
    // Reports requests older than the threshold; finalizes them when so configured.
    void CheckStalledRequests();

    const TArray<TObjectPtr<URZ_ActorBudgetProvider>>& GetBudgetProviders() const { return BudgetProviders; }

    TMap<FGameplayTag, FRZ_ArchetypeBudgetCache> ActorTypeBudgetCaches;
    // Owned; the order in which providers are asked.
    TArray<TObjectPtr<URZ_ActorBudgetProvider>> BudgetProviders;
    FTimerHandle StallCheckTimerHandle;
};
