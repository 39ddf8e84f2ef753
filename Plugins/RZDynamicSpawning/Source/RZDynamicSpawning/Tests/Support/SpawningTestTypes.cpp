/*
 * Stands in for the rule objects of the spawning system, so that a test decides each answer
 * through public fields and then reads back counters or recorded requests. Budget requests are
 * answered at once or kept until Flush, the resolver turns a budget list and the candidates of a
 * cell into transform groups, and the handler records each request before it spawns. Set the
 * fields before the call that should see them.
 */
#include "SpawningTestTypes.h"

#include "SpawningTestFixture.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATwSpawnedTestActor).Property("Health", &ThisClass::Health, CPF_SaveGame);
IMPLEMENT_CLASS(UTwTestBudgetProvider);
IMPLEMENT_CLASS(UTwTestResolver);
IMPLEMENT_CLASS(UTwTestSpawnHandler);
IMPLEMENT_CLASS(UTwTestCondition);
IMPLEMENT_CLASS(UTwTestScaler);
IMPLEMENT_CLASS(UTwTestArchetype);
IMPLEMENT_CLASS(UTwTestOtherArchetype);
IMPLEMENT_CLASS(UTwTestOtherSpawnHandler);
IMPLEMENT_CLASS(ATwPopulationTestPawn);
IMPLEMENT_CLASS(UTwTestConditionCollection);

ATwSpawnedTestActor::ATwSpawnedTestActor()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
}

void ATwSpawnedTestActor::BeginPlay()
{
    Super::BeginPlay();
    HealthAtBeginPlay = Health;
}

void UTwTestBudgetProvider::ResolveCellBudget(FIntPoint Cell, URZ_ActorTypeSettings* ActorType, FOnProviderBudgetResolved OnResolved)
{
    ++Calls;
    if (bAnswerAtOnce)
    {
        OnResolved.ExecuteIfBound(Cell, ProviderTag, NextList);
        return;
    }
    // Only the cell and the callback are kept. NextList is read when Flush runs, so a test can
    // still change the answer after the request was made.
    Held.Add(TPair<FIntPoint, FOnProviderBudgetResolved>(Cell, std::move(OnResolved)));
}

void UTwTestBudgetProvider::Flush()
{
    // Taken out of Held before any callback runs: a callback that requests another budget then
    // adds to an empty Held instead of growing the array being walked.
    TArray<TPair<FIntPoint, FOnProviderBudgetResolved>> Answers = std::move(Held);
    Held.Reset();
    for (const auto& Answer : Answers) Answer.Value.ExecuteIfBound(Answer.Key, ProviderTag, NextList);
}

void UTwTestResolver::ResolveSpawnTransforms(const FRZ_SpawnTransformRequest& Request)
{
    ++Calls;
    if (!bAnswer) return;
    TArray<FRZ_ArchetypeSpawnTransforms> Groups;
    const FRZ_CellBudgetList* List = Request.Budget ? Request.Budget->ProviderLists.Find(Request.ProviderTag) : nullptr;
    const TArray<FVector>* Locations = Candidates.Find(Request.Cell);
    if (List)
    {
        for (const auto& Pair : List->Entries)
        {
            FRZ_ArchetypeSpawnTransforms& Group = Groups.AddDefaulted_GetRef();
            Group.ArchetypeHandle = Pair.Key;
            // An entry without candidates still yields its group, with no transforms in it.
            if (!Locations) continue;
            for (const FVector& Location : *Locations) Group.Transforms.Add(FTransform(Location));
        }
    }
    Request.OnResolved.ExecuteIfBound(Request.Cell, Request.ProviderTag, Groups);
}

void UTwTestSpawnHandler::OnRequestSpawnActor(const FRZ_ActorSpawnRequest& Request)
{
    Requests.Add(Request);
    if (bHold) return;
    UWorld* World = GetWorld();
    if (!World) return;
    // Construction is deferred and not finished here; the unfinished actor goes to
    // NotifyActorSpawned.
    ATwSpawnedTestActor* Actor =
        World->SpawnActorDeferred<ATwSpawnedTestActor>(ATwSpawnedTestActor::StaticClass(), FTransform(Request.SpawnLocation));
    if (Actor) NotifyActorSpawned(Request, Actor);
}

bool UTwTestCondition::OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const
{
    ++Evaluations;
    return bPass;
}
