#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

// A sound asset. Nothing is heard headless: only its length is known.
class USoundBase : public UObject
{
    DECLARE_CLASS(USoundBase, UObject)

public:
    USoundBase() = default;

    // Seconds at a pitch of 1.
    float Duration = 1.0f;
};

// One sound a world was asked to play, as asked.
struct FPlayedSound
{
    TWeakObjectPtr<USoundBase> Sound;
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    float VolumeMultiplier = 1.0f;
    float PitchMultiplier = 1.0f;
    float StartTime = 0.0f;
    // The world's game time when it started.
    double WorldTime = 0.0;
    // Played as a 2D sound (not placed in the world: Location and Rotation are zero).
    bool bIs2D = false;
};

// The sounds a world played, in the order they were started (the audio device of a headless game).
class USoundPlaybackSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(USoundPlaybackSubsystem, UWorldSubsystem)

public:
    USoundPlaybackSubsystem() = default;

    // Plays a sound at a place, without attenuation, concurrency or owner. Nothing happens without a
    // sound or without a world that has this subsystem.
    static void PlaySoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, FVector Location, FRotator Rotation,
                                    float VolumeMultiplier = 1.0f, float PitchMultiplier = 1.0f, float StartTime = 0.0f);

    // Plays a sound that is heard the same everywhere (interface sounds). Nothing happens without a
    // sound or without a world that has this subsystem.
    static void PlaySound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier = 1.0f, float PitchMultiplier = 1.0f,
                            float StartTime = 0.0f);

    const TArray<FPlayedSound>& GetPlayedSounds() const { return PlayedSounds; }

private:
    TArray<FPlayedSound> PlayedSounds;
};
