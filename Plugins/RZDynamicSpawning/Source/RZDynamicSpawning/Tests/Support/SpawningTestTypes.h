#pragma once

// Rule classes for the spawning tests: a provider, resolver, handler, condition and scaler whose
// answers the tests set, an archetype class, and the actor it spawns.

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_SpawnRules.h"

// An actor with a root; counts how often its construction was finished.
class ATwSpawnedTestActor : public AActor
{
    DECLARE_CLASS(ATwSpawnedTestActor, AActor)

public:
    ATwSpawnedTestActor();
    void BeginPlay() override;

    // Saved with the actor's own file.
    int32 Health = 100;
    // The health this actor had when it began play (after its save was loaded).
    int32 HealthAtBeginPlay = -1;
};

// Answers what the test put into NextList, at once or when Flush is called.
class UTwTestBudgetProvider : public URZ_ActorBudgetProvider
{
    DECLARE_CLASS(UTwTestBudgetProvider, URZ_ActorBudgetProvider)

public:
    UTwTestBudgetProvider() = default;

    void ResolveCellBudget(FIntPoint Cell, URZ_ActorTypeSettings* ActorType, FOnProviderBudgetResolved OnResolved) override;
    // Answers every held request.
    void Flush();

    bool bAnswerAtOnce = true;
    FRZ_CellBudgetList NextList;
    int32 Calls = 0;
    TArray<TPair<FIntPoint, FOnProviderBudgetResolved>> Held;
};

// Answers one group per entry of its list with the transforms the test set.
class UTwTestResolver : public URZ_SpawnPointResolver
{
    DECLARE_CLASS(UTwTestResolver, URZ_SpawnPointResolver)

public:
    UTwTestResolver() = default;

    void ResolveSpawnTransforms(const FRZ_SpawnTransformRequest& Request) override;

    // Candidate locations per cell (none for other cells).
    TMap<FIntPoint, TArray<FVector>> Candidates;
    bool bAnswer = true;
    int32 Calls = 0;
};

// Spawns ATwSpawnedTestActor deferred and reports it at once (unless bHold).
class UTwTestSpawnHandler : public URZ_ActorSpawnHandler
{
    DECLARE_CLASS(UTwTestSpawnHandler, URZ_ActorSpawnHandler)

public:
    UTwTestSpawnHandler() = default;

    void OnRequestSpawnActor(const FRZ_ActorSpawnRequest& Request) override;

    bool bHold = false;
    TArray<FRZ_ActorSpawnRequest> Requests;
};

// Passes while bPass; counts its evaluations.
class UTwTestCondition : public URZ_SpawnCondition
{
    DECLARE_CLASS(UTwTestCondition, URZ_SpawnCondition)

public:
    UTwTestCondition() = default;

    bool OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const override;

    bool bPass = true;
    mutable int32 Evaluations = 0;
};

// Scales by Scale.
class UTwTestScaler : public URZ_BudgetScaler
{
    DECLARE_CLASS(UTwTestScaler, URZ_BudgetScaler)

public:
    UTwTestScaler() = default;

    float OnGetScale(const FRZ_BudgetScaleContext& Context) const override { return Scale; }

    float Scale = 1.0f;
};

// Archetype classes whose defaults the tests set.
class UTwTestArchetype : public URZ_ActorArchetypeSettings
{
    DECLARE_CLASS(UTwTestArchetype, URZ_ActorArchetypeSettings)

public:
    UTwTestArchetype() = default;
};

class UTwTestOtherArchetype : public URZ_ActorArchetypeSettings
{
    DECLARE_CLASS(UTwTestOtherArchetype, URZ_ActorArchetypeSettings)

public:
    UTwTestOtherArchetype() = default;
};

class UTwTestOtherSpawnHandler : public UTwTestSpawnHandler
{
    DECLARE_CLASS(UTwTestOtherSpawnHandler, UTwTestSpawnHandler)

public:
    UTwTestOtherSpawnHandler() = default;
};

class UTwTestConditionCollection : public URZ_SpawnConditionCollection
{
    DECLARE_CLASS(UTwTestConditionCollection, URZ_SpawnConditionCollection)

public:
    UTwTestConditionCollection() = default;
};
