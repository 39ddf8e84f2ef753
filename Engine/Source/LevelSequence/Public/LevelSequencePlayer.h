#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameFramework/Actor.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

class ALevelSequenceActor;
class ULevelSequencePlayer;

// A level sequence asset: only its length is known here.
class ULevelSequence : public UObject
{
    DECLARE_CLASS(ULevelSequence, UObject)

public:
    ULevelSequence() = default;

    // Seconds at a play rate of 1.
    float Duration = 1.0f;
};

// How a player plays its sequence.
struct FMovieSceneSequencePlaybackSettings
{
    DECLARE_STRUCT(FMovieSceneSequencePlaybackSettings)

    bool bAutoPlay = false;
    float PlayRate = 1.0f;
};

// The engine's default instance data of a sequence actor: the origin the sequence plays relative to.
class UDefaultLevelSequenceInstanceData : public UObject
{
    DECLARE_CLASS(UDefaultLevelSequenceInstanceData, UObject)

public:
    UDefaultLevelSequenceInstanceData() = default;

    FTransform TransformOrigin = FTransform::Identity;
};

DECLARE_MULTICAST_DELEGATE(FOnMovieSceneSequencePlayerEvent);

// Plays one sequence in game time, driven by its actor's tick. Play starts from the beginning (or
// goes on from a pause); at the end the player stops and raises OnFinished.
class ULevelSequencePlayer : public UObject
{
    DECLARE_CLASS(ULevelSequencePlayer, UObject)

public:
    ULevelSequencePlayer() = default;

    // Spawns a sequence actor for the sequence in the context's world and answers its player; both
    // null without a sequence or a world.
    static ULevelSequencePlayer* CreateLevelSequencePlayer(const UObject* WorldContextObject, ULevelSequence* LevelSequence,
                                                           FMovieSceneSequencePlaybackSettings Settings, ALevelSequenceActor*& OutActor);

    void Play();
    void Stop();
    bool IsPlaying() const { return bPlaying; }
    // Seconds played so far.
    float GetCurrentTime() const { return CurrentTime; }
    ULevelSequence* GetSequence() const { return Sequence.Get(); }
    // How many times Play started playback.
    int32 GetPlayCount() const { return PlayCount; }

    // Advances a playing sequence; finishing it raises OnFinished.
    void Update(float DeltaSeconds);

    FOnMovieSceneSequencePlayerEvent OnFinished;

private:
    friend class ALevelSequenceActor;

    TWeakObjectPtr<ULevelSequence> Sequence;
    FMovieSceneSequencePlaybackSettings PlaybackSettings;
    float CurrentTime = 0.0f;
    int32 PlayCount = 0;
    bool bPlaying = false;
};

// The actor that carries a sequence player in a world.
class ALevelSequenceActor : public AActor
{
    DECLARE_CLASS(ALevelSequenceActor, AActor)

public:
    ALevelSequenceActor();

    void Tick(float DeltaSeconds) override;

    ULevelSequencePlayer* GetSequencePlayer() const { return SequencePlayer; }
    // Binds an actor to the tag; with bReplaceExisting the tag's earlier bindings go.
    void AddBindingByTag(FName BindingTag, AActor* Actor, bool bReplaceExisting = false);
    // The live actors bound to the tag, in binding order.
    TArray<AActor*> FindBoundActors(FName BindingTag) const;
    void SetReplicatePlayback(bool ReplicatePlayback) { bReplicatePlayback = ReplicatePlayback; }
    bool GetReplicatePlayback() const { return bReplicatePlayback; }

    TObjectPtr<ULevelSequence> LevelSequenceAsset;
    TObjectPtr<ULevelSequencePlayer> SequencePlayer;
    // A UDefaultLevelSequenceInstanceData, made with the actor.
    TObjectPtr<UObject> DefaultInstanceData;
    bool bOverrideInstanceData = false;

private:
    TMap<FName, TArray<TWeakObjectPtr<AActor>>> BindingsByTag;
    bool bReplicatePlayback = false;
};
