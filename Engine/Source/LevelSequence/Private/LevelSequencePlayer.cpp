/*
 * Advances a sequence as a clock: the actor's tick drives its player, which adds scaled time until
 * the sequence's duration, then stops and broadcasts. CreateLevelSequencePlayer connects actor,
 * sequence and settings before any automatic start. The player holds its sequence weakly, so
 * starting and advancing both check that it still resolves. Separately, the actor keeps weak lists
 * of actors by tag.
 */
#include "LevelSequencePlayer.h"

#include "Engine/World.h"
#include "Kismet/GameplayStatics.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ULevelSequence).Property("Duration", &ThisClass::Duration, CPF_Edit);
IMPLEMENT_STRUCT(FMovieSceneSequencePlaybackSettings)
    .Property("bAutoPlay", &ThisStruct::bAutoPlay, CPF_Edit)
    .Property("PlayRate", &ThisStruct::PlayRate, CPF_Edit);
IMPLEMENT_CLASS(UDefaultLevelSequenceInstanceData).Property("TransformOrigin", &ThisClass::TransformOrigin, CPF_Edit);
IMPLEMENT_CLASS(ULevelSequencePlayer);
IMPLEMENT_CLASS(ALevelSequenceActor)
    .Property("LevelSequenceAsset", &ThisClass::LevelSequenceAsset, CPF_Edit)
    .Property("SequencePlayer", &ThisClass::SequencePlayer, CPF_None)
    .Property("DefaultInstanceData", &ThisClass::DefaultInstanceData, CPF_Edit)
    .Property("bOverrideInstanceData", &ThisClass::bOverrideInstanceData, CPF_Edit);

ULevelSequencePlayer* ULevelSequencePlayer::CreateLevelSequencePlayer(const UObject* WorldContextObject, ULevelSequence* LevelSequence,
                                                                      FMovieSceneSequencePlaybackSettings Settings, ALevelSequenceActor*& OutActor)
{
    // Cleared first, so each early return leaves the caller with null, not a stale pointer.
    OutActor = nullptr;
    UWorld* World = UGameplayStatics::GetWorldFromContext(WorldContextObject);
    if (!IsValid(LevelSequence) || !World) return nullptr;
    ALevelSequenceActor* Actor = World->SpawnActor<ALevelSequenceActor>();
    if (!Actor) return nullptr;
    Actor->LevelSequenceAsset = LevelSequence;
    ULevelSequencePlayer* Player = Actor->SequencePlayer;
    Player->Sequence = LevelSequence;
    Player->PlaybackSettings = Settings;
    OutActor = Actor;
    // Has to follow the assignments above, since Play does nothing while Sequence is unset.
    if (Settings.bAutoPlay) Player->Play();
    return Player;
}

void ULevelSequencePlayer::Play()
{
    if (bPlaying || !Sequence.IsValid()) return;
    // A finished run rests at Duration, so playing again rewinds; an earlier time is kept.
    if (CurrentTime >= Sequence->Duration) CurrentTime = 0.0f;
    bPlaying = true;
    ++PlayCount;
}

void ULevelSequencePlayer::Stop()
{
    bPlaying = false;
    CurrentTime = 0.0f;
}

void ULevelSequencePlayer::Update(float DeltaSeconds)
{
    if (!bPlaying) return;
    const ULevelSequence* Played = Sequence.Get();
    if (!Played)
    {
        // The sequence went away during playback: rewind without raising OnFinished.
        Stop();
        return;
    }
    CurrentTime += DeltaSeconds * PlaybackSettings.PlayRate;
    if (CurrentTime < Played->Duration) return;
    // Drops the overshoot: from 0.25 with a 0.25 second tick at rate 2, time reaches 0.75 and a
    // Duration of 0.5 pulls it back. Both fields settle before the broadcast, so a handler may
    // call Play.
    CurrentTime = Played->Duration;
    bPlaying = false;
    OnFinished.Broadcast();
}

ALevelSequenceActor::ALevelSequenceActor()
{
    PrimaryActorTick.bCanEverTick = true;
    SequencePlayer = CreateDefaultSubobject<ULevelSequencePlayer>(TEXT("AnimationPlayer"));
    DefaultInstanceData = CreateDefaultSubobject<UDefaultLevelSequenceInstanceData>(TEXT("InstanceData"));
}

void ALevelSequenceActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (SequencePlayer) SequencePlayer->Update(DeltaSeconds);
}

void ALevelSequenceActor::AddBindingByTag(FName BindingTag, AActor* Actor, bool bReplaceExisting)
{
    TArray<TWeakObjectPtr<AActor>>& Bound = BindingsByTag.FindOrAdd(BindingTag);
    // Happens even for a null Actor, which then just empties the tag.
    if (bReplaceExisting) Bound.Reset();
    if (IsValid(Actor)) Bound.Add(Actor);
}

TArray<AActor*> ALevelSequenceActor::FindBoundActors(FName BindingTag) const
{
    TArray<AActor*> Result;
    if (const TArray<TWeakObjectPtr<AActor>>* Bound = BindingsByTag.Find(BindingTag))
    {
        for (const TWeakObjectPtr<AActor>& Actor : *Bound)
        {
            // Dead entries are skipped here but stay in the stored list.
            if (AActor* Live = Actor.Get()) Result.Add(Live);
        }
    }
    return Result;
}
