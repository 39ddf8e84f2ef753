#include "Engine/Level.h"
#include "GameFramework/WorldSettings.h"
#include "WorldTestTypes.h"

using FLevelActorRemovalTest = FWorldFixture;

TEST_F(FLevelActorRemovalTest, DestroyingInPlayKeepsTheOrderOfTheOthers)
{
    MakeWorld(true);
    TArray<AActor*> Spawned;
    for (int32 Index = 0; Index < 8; ++Index) Spawned.Add(Spawn<AWorldTestActor>(*FString::Printf(TEXT("A%d"), Index)));
    // Front, middle and back, in an order that leaves the hints of the rest behind.
    for (const int32 Index : {0, 4, 7, 2})
    {
        ASSERT_TRUE(World->DestroyActor(Spawned[Index]));
    }
    const TArray<TObjectPtr<AActor>>& Actors = World->PersistentLevel->Actors;
    ASSERT_EQ(Actors.Num(), 5); // the world settings and four
    EXPECT_EQ(Actors[1], Spawned[1]);
    EXPECT_EQ(Actors[2], Spawned[3]);
    EXPECT_EQ(Actors[3], Spawned[5]);
    EXPECT_EQ(Actors[4], Spawned[6]);
    // An actor the level no longer lists is not removed again.
    EXPECT_FALSE(World->PersistentLevel->RemoveActor(Spawned[0], true));
}

TEST_F(FLevelActorRemovalTest, DestroyingEveryActorOfATearingDownWorldLeavesNoneBehind)
{
    MakeWorld(true);
    TArray<AActor*> Spawned;
    for (int32 Index = 0; Index < 2000; ++Index) Spawned.Add(Spawn<AWorldTestActor>(*FString::Printf(TEXT("T%d"), Index)));
    World->BeginTearingDown(EEndPlayReason::Quit);
    // Front to back: the order in which an ordered removal costs the most.
    for (AActor* Actor : Spawned) ASSERT_TRUE(World->DestroyActor(Actor));
    const TArray<TObjectPtr<AActor>>& Actors = World->PersistentLevel->Actors;
    ASSERT_EQ(Actors.Num(), 1);
    EXPECT_EQ(Actors[0].Get(), static_cast<AActor*>(World->GetWorldSettings()));
}
