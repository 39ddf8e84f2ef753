// The world's navigation answers asynchronous path queries on its next tick, from its main navigation
// data; an aborted query is never answered and a world without data answers Fail.

#include "AI/NavigationData.h"
#include "AI/NavigationSystem.h"
#include "Components/BoxComponent.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

class ATwStraightNavigation : public ANavigationData
{
    DECLARE_CLASS(ATwStraightNavigation, ANavigationData)

public:
    FNavPathSharedPtr FindPath(const FVector& Start, const FVector& End, UClass*, const AActor*) const override
    {
        return MakeShared<FNavigationPath>(TArray<FVector>{Start, End});
    }
};
IMPLEMENT_CLASS(ATwStraightNavigation);

namespace
{
TEST(NavigationQueries, AQueryIsAnsweredOnTheNextTickUnlessAborted)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("NavigationQueryMap")));
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(TEXT("NavigationQueryMap")));
    World->BeginPlay();
    UNavigationSystemV1* System = UNavigationSystemV1::GetCurrent(World);
    ASSERT_NE(System, nullptr);
    TArray<FString> Answers;
    const auto Listen = [&Answers] {
        return FNavPathQueryDelegate::CreateLambda([&Answers](uint32 Id, ENavigationQueryResult::Type Result, FNavPathSharedPtr Path) {
            Answers.Add(FString::Printf(TEXT("%u %d %d"), Id, static_cast<int32>(Result), Path ? Path->GetPathPoints().Num() : -1));
        });
    };
    FPathFindingQuery Query;
    Query.EndLocation = FVector(100, 0, 0);
    const uint32 NoData = System->FindPathAsync(Query, Listen());
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_EQ(Answers, TArray<FString>({FString::Printf(TEXT("%u %d -1"), NoData, static_cast<int32>(ENavigationQueryResult::Fail))}));

    System->SetDefaultNavDataInstance(World->SpawnActor<ATwStraightNavigation>(ATwStraightNavigation::StaticClass(), FTransform()));
    Answers.Reset();
    const uint32 Kept = System->FindPathAsync(Query, Listen());
    const uint32 Aborted = System->FindPathAsync(Query, Listen());
    EXPECT_NE(Kept, 0u);
    EXPECT_NE(Kept, Aborted);
    System->AbortAsyncFindPathRequest(Aborted);
    EXPECT_TRUE(Answers.IsEmpty()) << "not before the next tick";
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_EQ(Answers, TArray<FString>({FString::Printf(TEXT("%u %d 2"), Kept, static_cast<int32>(ENavigationQueryResult::Success))}));
    World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_EQ(Answers.Num(), 1);
    World->DestroyWorld(false);
}
}

// The navigation data holds the registered components that can affect navigation; switching the flag
// or registering and unregistering a component keeps it up to date.
TEST(NavigationComponentData, RegisteredRelevantComponentsAreInTheNavigationData)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("NavigationDataMap")));
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(TEXT("NavigationDataMap")));
    World->BeginPlay();
    UNavigationSystemV1* System = UNavigationSystemV1::GetCurrent(World);
    ASSERT_NE(System, nullptr);
    AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform());
    const int32 Before = System->GetNumComponentData();

    UBoxComponent* Box = NewObject<UBoxComponent>(Owner);
    EXPECT_TRUE(Box->bCanEverAffectNavigation); // primitives can by default
    EXPECT_FALSE(System->HasComponentData(Box));
    Box->RegisterComponent();
    EXPECT_TRUE(System->HasComponentData(Box));
    Box->SetCanEverAffectNavigation(false);
    EXPECT_FALSE(System->HasComponentData(Box));
    Box->SetCanEverAffectNavigation(true);
    EXPECT_TRUE(System->HasComponentData(Box));
    Box->UnregisterComponent();
    EXPECT_FALSE(System->HasComponentData(Box));

    // A plain component takes no part until it is told it can.
    UActorComponent* Plain = NewObject<UActorComponent>(Owner);
    Plain->SetCanEverAffectNavigation(true); // not registered yet: nothing to update
    EXPECT_FALSE(System->HasComponentData(Plain));
    Plain->RegisterComponent();
    EXPECT_TRUE(System->HasComponentData(Plain));

    // A primitive marked as not relevant stays out whatever the flag says.
    UBoxComponent* Ghost = NewObject<UBoxComponent>(Owner);
    Ghost->bNavigationRelevant = false;
    Ghost->RegisterComponent();
    EXPECT_FALSE(System->HasComponentData(Ghost));
    EXPECT_EQ(System->GetNumComponentData(), Before + 1);
    World->DestroyWorld(false);
}
