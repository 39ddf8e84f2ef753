/*
 * Turns play requests into records in the PlayedSounds list of the world's playback subsystem,
 * stamped with the world time of the request. Both entry points drop the request silently when the
 * sound is not valid or when the context leads to no world or no subsystem.
 */
#include "Sound/SoundBase.h"

#include "Kismet/GameplayStatics.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(USoundBase).Property("Duration", &ThisClass::Duration, CPF_Edit);
IMPLEMENT_CLASS(USoundPlaybackSubsystem);

void USoundPlaybackSubsystem::PlaySoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, FVector Location, FRotator Rotation,
                                                  float VolumeMultiplier, float PitchMultiplier, float StartTime)
{
    if (!IsValid(Sound)) return;
    UWorld* World = UGameplayStatics::GetWorldFromContext(WorldContextObject);
    USoundPlaybackSubsystem* Playback = World ? World->GetSubsystem<USoundPlaybackSubsystem>() : nullptr;
    if (!Playback) return;
    Playback->PlayedSounds.Add({Sound, Location, Rotation, VolumeMultiplier, PitchMultiplier, StartTime, World->GetTimeSeconds()});
}

void USoundPlaybackSubsystem::PlaySound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier, float PitchMultiplier,
                                          float StartTime)
{
    if (!IsValid(Sound)) return;
    UWorld* World = UGameplayStatics::GetWorldFromContext(WorldContextObject);
    USoundPlaybackSubsystem* Playback = World ? World->GetSubsystem<USoundPlaybackSubsystem>() : nullptr;
    if (!Playback) return;
    FPlayedSound Played{Sound, FVector::ZeroVector, FRotator::ZeroRotator, VolumeMultiplier, PitchMultiplier, StartTime, World->GetTimeSeconds()};
    // The zero location and rotation above are placeholders; this flag is what tells the record
    // apart from a sound played at the world origin.
    Played.bIs2D = true;
    Playback->PlayedSounds.Add(Played);
}
