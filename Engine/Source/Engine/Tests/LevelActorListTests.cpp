// The level's actor list: removals in play leave the others in their order, whatever is read between them.

#include "Engine/Level.h"
#include "GameFramework/WorldSettings.h"
#include "WorldTestTypes.h"

using FLevelActorListTest = FWorldFixture;

namespace
{
// The list as a range-for, Num(), positions and look-ups each give it.
void ExpectListIs(const ULevel& Level, const TArray<AActor*>& Expected, const TCHAR* Label)
{
    ASSERT_EQ(Level.Actors.Num(), Expected.Num()) << Label;
    TArray<AActor*> Iterated;
    for (AActor* Actor : Level.Actors) Iterated.Add(Actor);
    EXPECT_EQ(Iterated, Expected) << Label;
    for (int32 Index = 0; Index < Expected.Num(); ++Index)
    {
        EXPECT_EQ(Level.Actors[Index].Get(), Expected[Index]) << Label << " at " << Index;
        EXPECT_EQ(Level.Actors.Find(Expected[Index]), Index) << Label << " at " << Index;
        EXPECT_TRUE(Level.Actors.Contains(Expected[Index])) << Label << " at " << Index;
    }
    const TArray<TObjectPtr<AActor>>& AsArray = Level.Actors;
    EXPECT_EQ(AsArray.Num(), Expected.Num()) << Label;
}
}

TEST_F(FLevelActorListTest, RemovalsInPlayKeepTheOrderWhateverIsReadBetweenThem)
{
    struct FRow
    {
        const TCHAR* Label;
        TArray<int32> Destroyed; // positions among the spawned actors, in the order of destruction
        bool bReadBetween;       // the list read after every removal, or only at the end
    };
    const FRow Rows[] = {
        {TEXT("a few, read at the end"), {3, 0, 9, 5}, false},
        {TEXT("a few, read between"), {3, 0, 9, 5}, true},
        {TEXT("most of them, read at the end"), {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9}, false},
        {TEXT("the last ones first"), {15, 14, 13, 0}, true},
    };
    for (const FRow& Row : Rows)
    {
        MakeWorld(true);
        TArray<AActor*> Spawned;
        for (int32 Index = 0; Index < 16; ++Index) Spawned.Add(Spawn<AWorldTestActor>(*FString::Printf(TEXT("A%d"), Index)));
        TArray<AActor*> Expected;
        Expected.Add(World->GetWorldSettings());
        Expected.Append(Spawned);
        for (const int32 Index : Row.Destroyed)
        {
            ASSERT_TRUE(World->DestroyActor(Spawned[Index])) << Row.Label;
            Expected.Remove(Spawned[Index]);
            EXPECT_FALSE(World->PersistentLevel->Actors.Contains(Spawned[Index])) << Row.Label;
            EXPECT_EQ(World->PersistentLevel->Actors.Num(), Expected.Num()) << Row.Label;
            if (Row.bReadBetween) ExpectListIs(*World->PersistentLevel, Expected, Row.Label);
        }
        // An actor spawned afterwards comes last (when the emptied places outnumber the actors, its
        // addition closes them up); a removed one is not removed twice.
        Expected.Add(Spawn<AWorldTestActor>(TEXT("Late")));
        ExpectListIs(*World->PersistentLevel, Expected, Row.Label);
        EXPECT_FALSE(World->PersistentLevel->RemoveActor(Spawned[Row.Destroyed[0]], true)) << Row.Label;
        EXPECT_EQ(World->PersistentLevel->Actors.Find(Spawned[Row.Destroyed[0]]), INDEX_NONE) << Row.Label;
        World->DestroyWorld(false);
        World = nullptr;
    }
}

TEST_F(FLevelActorListTest, AnActorDestroyedWhileTheListIsIteratedLeavesAnEmptyPlaceThatLoopPassesBy)
{
    MakeWorld(true);
    TArray<AActor*> Spawned;
    for (int32 Index = 0; Index < 6; ++Index) Spawned.Add(Spawn<AWorldTestActor>(*FString::Printf(TEXT("B%d"), Index)));
    TArray<AActor*> Visited;
    for (AActor* Actor : World->PersistentLevel->Actors)
    {
        if (!Actor) continue;
        Visited.Add(Actor);
        // Each actor takes the next one with it.
        const int32 Index = Spawned.Find(Actor);
        if (Index != INDEX_NONE && Index % 2 == 0) World->DestroyActor(Spawned[Index + 1]);
    }
    EXPECT_EQ(Visited, (TArray<AActor*>{World->GetWorldSettings(), Spawned[0], Spawned[2], Spawned[4]}));
    ExpectListIs(*World->PersistentLevel, {World->GetWorldSettings(), Spawned[0], Spawned[2], Spawned[4]}, TEXT("after the loop"));
}

// A loop over the list passes by the places of actors destroyed before it or ahead of it (it meets
// no null), and the actors spawned in it come after what it runs over.
TEST_F(FLevelActorListTest, ALoopMeetsOnlyTheActorsItBeganWith)
{
    MakeWorld(true);
    TArray<AActor*> Spawned;
    for (int32 Index = 0; Index < 8; ++Index) Spawned.Add(Spawn<AWorldTestActor>(*FString::Printf(TEXT("C%d"), Index)));
    for (const int32 Index : {1, 4, 7}) ASSERT_TRUE(World->DestroyActor(Spawned[Index]));
    TArray<AActor*> Visited;
    TArray<AActor*> SpawnedInLoop;
    int32 NullsMet = 0;
    for (AActor* Actor : World->PersistentLevel->Actors)
    {
        NullsMet += Actor == nullptr ? 1 : 0;
        Visited.Add(Actor);
        if (Actor == Spawned[2]) World->DestroyActor(Spawned[5]);
        SpawnedInLoop.Add(Spawn<AWorldTestActor>(*FString::Printf(TEXT("D%d"), SpawnedInLoop.Num())));
    }
    EXPECT_EQ(NullsMet, 0);
    const TArray<AActor*> Kept = {World->GetWorldSettings(), Spawned[0], Spawned[2], Spawned[3], Spawned[6]};
    EXPECT_EQ(Visited, Kept);
    TArray<AActor*> After = Kept;
    After.Append(SpawnedInLoop);
    ExpectListIs(*World->PersistentLevel, After, TEXT("after the loop"));
}
