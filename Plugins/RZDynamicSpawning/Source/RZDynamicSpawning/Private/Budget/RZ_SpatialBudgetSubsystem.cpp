/*
 * Resolves the spawn budget of a grid cell for an actor type by asking the registered providers,
 * merging their answers and caching the result per type tag and cell. A request is answered from
 * the cache, joins a pending one for the same cell, or starts a new one. Answers come back through
 * OnProviderBudgetResolved, and the last one expected leads to FinalizeRequest, which moves the
 * budget from pending to resolved and runs the waiting callbacks. A repeating timer reports
 * requests that have waited too long and can finalise them with what has arrived.
 */
#include "Budget/RZ_SpatialBudgetSubsystem.h"

#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "RZDynamicSpawningLog.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_DynamicSpawningConsoleVariables.h"
#include "RZ_SpawnRegistries.h"
#include "RZ_SpawnRules.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_CellBudgetResolutionRequest);
IMPLEMENT_STRUCT(FRZ_ArchetypeBudgetCache);

IMPLEMENT_CLASS(URZ_SpatialBudgetSubsystem)
    .Property("ActorTypeBudgetCaches", &ThisClass::ActorTypeBudgetCaches)
    .Property("BudgetProviders", &ThisClass::BudgetProviders);

bool URZ_SpatialBudgetSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    return Super::ShouldCreateSubsystem(Outer) && RZ_DynamicSpawning::IsSpawningAuthorityWorld(Outer);
}

void URZ_SpatialBudgetSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    RegisterBudgetProviders();
    if (UWorld* World = GetWorld())
    {
        // The interval is read once, when the timer is set; the threshold for a stalled request is
        // read anew at each check.
        World->GetTimerManager().SetTimer(StallCheckTimerHandle, this, &ThisClass::CheckStalledRequests,
                                          RZ_DynamicSpawningCVars::BudgetStallCheckInterval, true);
    }
}

void URZ_SpatialBudgetSubsystem::RegisterBudgetProviders()
{
    TArray<UClass*> Classes;
    GetDerivedClasses(URZ_ActorBudgetProvider::StaticClass(), Classes, true);
    for (UClass* Class : Classes)
    {
        // The search above is recursive, so it also finds intermediate base classes, and abstract
        // ones can't be instantiated.
        if (!Class || Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated)) continue;
        BudgetProviders.Add(NewObject<URZ_ActorBudgetProvider>(this, Class));
    }
    UE_LOG(LogRZ_SpatialBudgetSubsystem, Log, TEXT("Budget subsystem registered %d providers."), BudgetProviders.Num());
}

void URZ_SpatialBudgetSubsystem::RequestCellBudget(FIntPoint Cell, URZ_ActorTypeSettings* ActorType, FOnCellBudgetResolved OnResolved)
{
    // Without a type there is no cache to file the request under, so it is dropped and OnResolved
    // is not called.
    if (!ActorType) return;
    const FGameplayTag TypeTag = ActorType->Tag;
    FRZ_ArchetypeBudgetCache& Cache = ActorTypeBudgetCaches.FindOrAdd(TypeTag);
    // A cached cell runs the callback before this method returns, so callers must be ready for the
    // answer when they ask.
    if (const FRZ_CellBudget* Cached = Cache.ResolvedCellBudgets.Find(Cell))
    {
        OnResolved.ExecuteIfBound(Cell, *Cached);
        return;
    }
    if (FRZ_CellBudgetResolutionRequest* Pending = Cache.PendingRequests.Find(Cell))
    {
        Pending->Callbacks.Add(std::move(OnResolved));
        return;
    }
    // With no providers no answer would ever arrive, so an empty budget is stored as resolved
    // straight away.
    if (BudgetProviders.IsEmpty())
    {
        const FRZ_CellBudget& Stored = Cache.ResolvedCellBudgets.Add(Cell, FRZ_CellBudget());
        OnResolved.ExecuteIfBound(Cell, Stored);
        return;
    }
    // The request is filled in completely before the first provider is called. A provider that
    // answers at once can finish and remove it within the loop below, so this reference must not
    // be used there.
    FRZ_CellBudgetResolutionRequest& Request = Cache.PendingRequests.Add(Cell, FRZ_CellBudgetResolutionRequest());
    Request.Callbacks.Add(std::move(OnResolved));
    Request.RequestTime = FPlatformTime::Seconds();
    Request.ExpectedResponseCount = BudgetProviders.Num();
    // A provider may answer inside its call, so the providers are walked over a copy.
    const TArray<TObjectPtr<URZ_ActorBudgetProvider>> Providers = BudgetProviders;
    for (int32 Index = 0; Index < Providers.Num(); ++Index)
    {
        if (!Providers[Index]) continue;
        FOnProviderBudgetResolved Answer;
        // The type tag and index are bound to the delegate because the answer itself brings only
        // the cell, the provider tag and the list.
        Answer.BindUObject(this, &ThisClass::OnProviderBudgetResolved, TypeTag, Index);
        Providers[Index]->ResolveCellBudget(Cell, ActorType, std::move(Answer));
    }
}

void URZ_SpatialBudgetSubsystem::OnProviderBudgetResolved(FIntPoint Cell, FGameplayTag ProviderTag, const FRZ_CellBudgetList& List,
                                                          FGameplayTag ActorTypeTag, int32 ProviderIndex)
{
    FRZ_ArchetypeBudgetCache* Cache = ActorTypeBudgetCaches.Find(ActorTypeTag);
    FRZ_CellBudgetResolutionRequest* Request = Cache ? Cache->PendingRequests.Find(Cell) : nullptr;
    // An answer that comes after the request was finalised finds nothing pending and is ignored;
    // the stored budget stays as it is.
    if (!Request) return;
    Request->RespondedProviders.Add(ProviderTag);
    // Completion is counted by provider index, not by tag, so two providers sharing a tag count as
    // two. Their entries merge into one list, where a later answer replaces an earlier one for the
    // same archetype handle.
    Request->RespondedProviderIndices.Add(ProviderIndex);
    FRZ_CellBudgetList& Merged = Request->Budget.ProviderLists.FindOrAdd(ProviderTag);
    for (const auto& Pair : List.Entries) Merged.Entries.Add(Pair.Key, Pair.Value);
    // This has to come last: finalising removes the request that Request and Merged refer to.
    if (Request->RespondedProviderIndices.Num() >= Request->ExpectedResponseCount) FinalizeRequest(*Cache, Cell);
}

void URZ_SpatialBudgetSubsystem::FinalizeRequest(FRZ_ArchetypeBudgetCache& Cache, FIntPoint Cell)
{
    FRZ_CellBudgetResolutionRequest Request;
    // The request leaves the pending map and its budget is stored before any callback runs, so a
    // callback asking for the same cell gets the resolved budget instead of joining a finished
    // request.
    if (!Cache.PendingRequests.RemoveAndCopyValue(Cell, Request)) return;
    const FRZ_CellBudget& Stored = Cache.ResolvedCellBudgets.Add(Cell, std::move(Request.Budget));
    // A callback may request more cells; the stored budget is copied so that it stays valid.
    const FRZ_CellBudget Budget = Stored;
    for (const FOnCellBudgetResolved& Callback : Request.Callbacks) Callback.ExecuteIfBound(Cell, Budget);
}

void URZ_SpatialBudgetSubsystem::CheckStalledRequests()
{
    const double Now = FPlatformTime::Seconds();
    TArray<FGameplayTag> TypeTags;
    ActorTypeBudgetCaches.GetKeys(TypeTags);
    for (const FGameplayTag& TypeTag : TypeTags)
    {
        FRZ_ArchetypeBudgetCache* Cache = ActorTypeBudgetCaches.Find(TypeTag);
        if (!Cache) continue;
        const double Threshold = static_cast<double>(RZ_DynamicSpawningCVars::BudgetStuckRequestThreshold);
        // Collected first, because finalising removes from PendingRequests, which must not happen
        // while that map is being walked.
        TArray<FIntPoint> Stalled;
        for (const auto& Pair : Cache->PendingRequests)
        {
            if (Now - Pair.Value.RequestTime >= Threshold) Stalled.Add(Pair.Key);
        }
        for (const FIntPoint& Cell : Stalled)
        {
            const FRZ_CellBudgetResolutionRequest* Request = Cache->PendingRequests.Find(Cell);
            if (!Request) continue;
            UE_LOG(LogRZ_SpatialBudgetSubsystem, Warning,
                   TEXT("Cell budget request for cell %s and actor type %s stalled (%d/%d providers responded)."),
                   *FString::Printf(TEXT("X=%d Y=%d"), Cell.X, Cell.Y), *TypeTag.GetTagName().ToString(),
                   Request->RespondedProviderIndices.Num(), Request->ExpectedResponseCount);
            // Finalising stores the partial budget as the resolved one. Otherwise the request
            // stays pending, can still complete, and is reported again at each check until it
            // does.
            if (RZ_DynamicSpawningCVars::bBudgetDropStuckRequests) FinalizeRequest(*Cache, Cell);
        }
    }
}
