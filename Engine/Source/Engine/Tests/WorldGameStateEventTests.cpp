/*
 * Checks that a world announces its game state to listeners on each set, through either setter,
 * with null and a repeated actor included.
 */
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

TEST(UWorldGameState, SettingTheGameStateTellsItsListenersEachTime)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("GameStateEventMap")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    AGameStateBase* GameState = World->SpawnActor<AGameStateBase>();
    ASSERT_NE(GameState, nullptr);

    TArray<AGameStateBase*> Seen;
    const FDelegateHandle Handle = World->GameStateSetEvent.AddLambda([&](AGameStateBase* Set) {
        // Listeners see the new game state already in place.
        EXPECT_EQ(World->GetGameState(), Set);
        Seen.Add(Set);
    });
    World->SetGameState(GameState);
    World->SetGameStateActor(nullptr);
    World->SetGameStateActor(GameState);
    // Clearing is announced as well, hence the null between the two sets.
    EXPECT_EQ(Seen, TArray<AGameStateBase*>({GameState, nullptr, GameState}));

    World->GameStateSetEvent.Remove(Handle);
    // Set after the handle is removed, so the count below stays at 3.
    World->SetGameState(nullptr);
    EXPECT_EQ(Seen.Num(), 3);
    World->DestroyWorld(false);
    CollectGarbage();
}
