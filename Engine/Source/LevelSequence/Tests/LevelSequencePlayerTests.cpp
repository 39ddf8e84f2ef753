/*
 * Runs the player and the tag bindings inside a real engine loop. The first test ticks the world
 * by hand, so the actor's own tick moves the time, and checks idling, finishing and replaying. The
 * second checks which actors a tag yields after adding, replacing and destroying, then creation
 * without a sequence.
 */
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "LevelSequencePlayer.h"

#include <gtest/gtest.h>

namespace
{
struct FFinishCounter
{
    int32 Finished = 0;
    // Starts at a time this playback never reports, so a handler that never ran shows up.
    float TimeAtFinish = -1.0f;
};
}

TEST(LevelSequencePlayer, PlaysInGameTimeAndFinishesOnceAtItsEnd)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    {
        UWorld* World = Loop.GetWorld();
        ULevelSequence* Sequence = NewObject<ULevelSequence>();
        // Rooted against garbage collection while the loop ticks, as the player's own reference is
        // weak.
        Sequence->AddToRoot();
        Sequence->Duration = 0.5f;
        ALevelSequenceActor* Actor = nullptr;
        // Default settings leave bAutoPlay off, so the player starts idle.
        ULevelSequencePlayer* Player = ULevelSequencePlayer::CreateLevelSequencePlayer(World, Sequence, FMovieSceneSequencePlaybackSettings(), Actor);
        ASSERT_NE(Player, nullptr);
        ASSERT_NE(Actor, nullptr);
        EXPECT_EQ(Actor->GetSequencePlayer(), Player);
        EXPECT_EQ(Actor->LevelSequenceAsset, Sequence);
        EXPECT_NE(Cast<UDefaultLevelSequenceInstanceData>(Actor->DefaultInstanceData.Get()), nullptr);
        EXPECT_FALSE(Player->IsPlaying());

        FFinishCounter Counter;
        Player->OnFinished.AddLambda([&] {
            ++Counter.Finished;
            // Read during the broadcast, which shows that time is already clamped when handlers
            // run.
            Counter.TimeAtFinish = Player->GetCurrentTime();
        });
        // Not playing: time stands still.
        for (int32 Frame = 0; Frame < 10; ++Frame) Loop.Tick(0.1f);
        EXPECT_EQ(Player->GetCurrentTime(), 0.0f);
        Player->Play();
        // Three ticks make about 0.3 of the 0.5 seconds, short of the end.
        for (int32 Frame = 0; Frame < 3; ++Frame) Loop.Tick(0.1f);
        EXPECT_TRUE(Player->IsPlaying());
        EXPECT_EQ(Counter.Finished, 0);
        // Far more ticks than needed: those after the finish must neither move time nor broadcast
        // again.
        for (int32 Frame = 0; Frame < 10; ++Frame) Loop.Tick(0.1f);
        EXPECT_FALSE(Player->IsPlaying());
        EXPECT_EQ(Counter.Finished, 1);
        EXPECT_FLOAT_EQ(Counter.TimeAtFinish, 0.5f);
        // Played again, it starts over.
        Player->Play();
        EXPECT_EQ(Player->GetPlayCount(), 2);
        EXPECT_EQ(Player->GetCurrentTime(), 0.0f);
        Sequence->RemoveFromRoot();
    }
    Loop.Exit();
}

TEST(LevelSequencePlayer, BindingsByTagAddOrReplaceAndForgetDestroyedActors)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    {
        UWorld* World = Loop.GetWorld();
        ALevelSequenceActor* Actor = World->SpawnActor<ALevelSequenceActor>();
        AActor* A = World->SpawnActor<AActor>();
        AActor* B = World->SpawnActor<AActor>();
        AActor* C = World->SpawnActor<AActor>();
        Actor->AddBindingByTag(TEXT("Scene"), A);
        Actor->AddBindingByTag(TEXT("Scene"), B, false);
        // A null actor without replacement leaves the list as it was.
        Actor->AddBindingByTag(TEXT("Scene"), nullptr);
        EXPECT_EQ(Actor->FindBoundActors(TEXT("Scene")), (TArray<AActor*>{A, B}));
        Actor->AddBindingByTag(TEXT("Scene"), C, true);
        EXPECT_EQ(Actor->FindBoundActors(TEXT("Scene")), TArray<AActor*>{C});
        C->Destroy();
        // The weak entry for C no longer resolves, so the lookup leaves it out.
        EXPECT_TRUE(Actor->FindBoundActors(TEXT("Scene")).IsEmpty());
        EXPECT_TRUE(Actor->FindBoundActors(TEXT("Other")).IsEmpty());
        // Without a sequence there is no player.
        ALevelSequenceActor* None = nullptr;
        EXPECT_EQ(ULevelSequencePlayer::CreateLevelSequencePlayer(World, nullptr, FMovieSceneSequencePlaybackSettings(), None), nullptr);
        EXPECT_EQ(None, nullptr);
    }
    Loop.Exit();
}
