#pragma once

#include "Budget/RZ_CellBudget.h"
#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "Templates/SharedPointer.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class AActor;
class UWorld;
class URZ_ActorArchetypeSettings;
class URZ_ActorTypeSettings;
class URZ_ProximitySpawnManager;

// What a budget scaler sees of the cell it scales.
struct FRZ_BudgetScaleContext
{
    DECLARE_STRUCT(FRZ_BudgetScaleContext)

    FIntPoint Cell = FIntPoint(0, 0);
    TWeakObjectPtr<URZ_ActorTypeSettings> ActorTypeSettings;
    // Set per budget entry.
    TWeakObjectPtr<URZ_ActorArchetypeSettings> ArchetypeSettings;
    TWeakObjectPtr<UWorld> World;
    // Player positions strictly inside the cell.
    int32 PlayersInCell = 0;
    int32 TotalPlayers = 0;
};

// One candidate location asked of the spawn conditions.
struct FRZ_SpawnConditionEvaluationContext
{
    DECLARE_STRUCT(FRZ_SpawnConditionEvaluationContext)

    FVector SpawnLocation = FVector::ZeroVector;
    TObjectPtr<URZ_ActorArchetypeSettings> ArchetypeSettings;
    // The manager asking; conditions reach the world, the players and the records through it.
    TObjectPtr<URZ_ProximitySpawnManager> ActorController;
};

// The candidate transforms a resolver found for one entry of a provider's list.
struct FRZ_ArchetypeSpawnTransforms
{
    FRZ_ArchetypeHandle ArchetypeHandle;
    TArray<FTransform> Transforms;
};

DECLARE_DELEGATE_ThreeParams(FOnSpawnTransformsResolved, FIntPoint, FGameplayTag, const TArray<FRZ_ArchetypeSpawnTransforms>&);
DECLARE_DELEGATE_OneParam(FOnActorSpawned, AActor*);

// What a resolver is asked: candidates for the list of ProviderTag in the cell's budget.
struct FRZ_SpawnTransformRequest
{
    FIntPoint Cell = FIntPoint(0, 0);
    FGameplayTag ProviderTag;
    // The spawn manager's copy of the cell budget; holds a list under ProviderTag.
    TSharedPtr<FRZ_CellBudget> Budget;
    TWeakObjectPtr<URZ_ActorTypeSettings> ActorTypeSettings;
    FOnSpawnTransformsResolved OnResolved;
};

// What a spawn handler is asked to spawn.
struct FRZ_ActorSpawnRequest
{
    DECLARE_STRUCT(FRZ_ActorSpawnRequest)

    TObjectPtr<URZ_ActorArchetypeSettings> ActorArchetypeSettings;
    FVector SpawnLocation = FVector::ZeroVector;
    FRZ_BudgetEntryHandle BudgetEntryHandle;
    FRZ_CellBudgetListEntry BudgetEntry;
    // The spawn manager's completion (not reflected).
    FOnActorSpawned OnSpawned;
};

// Answers how many actors of which archetypes a cell may hold. A subclass sets ProviderTag in its
// constructor and answers each call once through the answer delegate, at once or later on the game
// thread; the base never answers.
class URZ_ActorBudgetProvider : public UObject
{
    DECLARE_CLASS(URZ_ActorBudgetProvider, UObject)

public:
    URZ_ActorBudgetProvider() = default;

    // The world of the owning subsystem.
    UWorld* GetWorld() const override { return GetOuter() ? GetOuter()->GetWorld() : nullptr; }

    virtual void ResolveCellBudget(FIntPoint Cell, URZ_ActorTypeSettings* ActorType, FOnProviderBudgetResolved OnResolved);

    FGameplayTag ProviderTag;
};

// Scales an archetype's budget. A script subclass answers through ReceiveOnGetScale.
class URZ_BudgetScaler : public UObject
{
    DECLARE_CLASS(URZ_BudgetScaler, UObject)

public:
    URZ_BudgetScaler();

    // The script event when the class implements it, else OnGetScale.
    float GetScale(const FRZ_BudgetScaleContext& Context) const;
    virtual float OnGetScale(const FRZ_BudgetScaleContext& Context) const { return 1.0f; }

    bool bImplementsReceiveOnGetScale = false;

protected:
    float ReceiveOnGetScale(FRZ_BudgetScaleContext Context) const { return 1.0f; }
};

// Decides whether a candidate location may take an actor. A script subclass answers through
// ReceiveOnEvaluateCondition.
class URZ_SpawnCondition : public UObject
{
    DECLARE_CLASS(URZ_SpawnCondition, UObject)

public:
    URZ_SpawnCondition();

    // The one entry point: the script event when the class implements it, else OnEvaluateCondition.
    bool EvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const;
    virtual bool OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const { return true; }

    bool bImplementsReceiveOnEvaluateCondition = false;

protected:
    bool ReceiveOnEvaluateCondition(FRZ_SpawnConditionEvaluationContext EvaluationContext) const { return true; }
};

// The AND of its valid sub-conditions, all of them evaluated.
class URZ_SpawnConditionCollection : public URZ_SpawnCondition
{
    DECLARE_CLASS(URZ_SpawnConditionCollection, URZ_SpawnCondition)

public:
    URZ_SpawnConditionCollection() = default;

    bool OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const override;

    TArray<TObjectPtr<URZ_SpawnCondition>> SpawnConditions;
};

// Finds candidate transforms for the entries of its provider's list. A subclass sets ProviderTag in
// its constructor; the base never answers.
class URZ_SpawnPointResolver : public UObject
{
    DECLARE_CLASS(URZ_SpawnPointResolver, UObject)

public:
    URZ_SpawnPointResolver() = default;

    // The world of the owning subsystem.
    UWorld* GetWorld() const override { return GetOuter() ? GetOuter()->GetWorld() : nullptr; }

    virtual void ResolveSpawnTransforms(const FRZ_SpawnTransformRequest& Request) {}

    FGameplayTag ProviderTag;
};

// Spawns the actor of a request (deferred) and reports it with NotifyActorSpawned.
class URZ_ActorSpawnHandler : public UObject
{
    DECLARE_CLASS(URZ_ActorSpawnHandler, UObject)

public:
    URZ_ActorSpawnHandler() = default;

    // The world of the owning subsystem.
    UWorld* GetWorld() const override { return GetOuter() ? GetOuter()->GetWorld() : nullptr; }

    virtual void OnRequestSpawnActor(const FRZ_ActorSpawnRequest& Request) {}
    // Raises ReceiveActorSpawned, then runs the request's OnSpawned.
    void NotifyActorSpawned(const FRZ_ActorSpawnRequest& Request, AActor* SpawnedActor);

protected:
    void ReceiveActorSpawned(FRZ_ActorSpawnRequest OriginalRequest, AActor* SpawnedActor) {}
};
