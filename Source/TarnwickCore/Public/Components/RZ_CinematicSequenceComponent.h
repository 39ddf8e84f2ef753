#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Math/Transform.h"
#include "UObject/DynamicDelegates.h"

enum class ESequenceState : uint8
{
    Idle = 0,
    Recording = 1,
    Playing = 2,
};
DECLARE_ENUM(ESequenceState)

// One recorded pose of the owner.
struct FSequenceKeyframe
{
    DECLARE_STRUCT(FSequenceKeyframe)

    FTransform Transform;
    FRotator ControlRotation = FRotator::ZeroRotator;
    // Seconds since the recording started.
    float Timestamp = 0.0f;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnSequenceStateChanged, ESequenceState, NewState);

// Records the owner's movement (and its controller's view rotation) as keyframes and plays it back,
// for cinematic captures. Driven by the component's tick.
class URZ_CinematicSequenceComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_CinematicSequenceComponent, UActorComponent)

public:
    URZ_CinematicSequenceComponent();

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    void StartRecording();
    void StopRecording();
    void StartPlayback();
    void StopPlayback();

    // Playback time over the last keyframe's time, 0..1 (0 without a usable recording).
    float GetPlaybackProgress() const;
    // The last keyframe's time (0 without keyframes).
    float GetRecordingDuration() const;
    bool HasRecording() const { return Keyframes.Num() > 0; }
    bool IsPlaying() const { return SequenceState == ESequenceState::Playing; }
    ESequenceState GetSequenceState() const { return SequenceState; }
    const TArray<FSequenceKeyframe>& GetKeyframes() const { return Keyframes; }

    float PlaybackSpeedScale = 1.0f;
    // Keyframes per second (raised to at least 1).
    float RecordingRate = 4.0f;
    float MaxRecordTime = 300.0f;

    FOnSequenceStateChanged OnSequenceStateChanged;

private:
    void SetState(ESequenceState NewState);
    void AddKeyframe(float Time);
    void ApplyPose(const FTransform& Transform, const FRotator& ControlRotation);
    void TickRecording(float DeltaTime);
    void TickPlayback(float DeltaTime);

    ESequenceState SequenceState = ESequenceState::Idle;
    TArray<FSequenceKeyframe> Keyframes;
    float TimeSinceLastKeyframe = 0.0f;
    float KeyframeInterval = 0.25f;
    float RecordingElapsed = 0.0f;
    double PlaybackTime = 0.0;
    FTransform PlaybackStartTransform;
};
