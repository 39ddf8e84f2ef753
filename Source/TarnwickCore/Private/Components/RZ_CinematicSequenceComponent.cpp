/*
 * Records the owner's transform and its controller's rotation as timed keyframes, then replays
 * them by blending between neighbouring keys. SequenceState decides what TickComponent does:
 * TickRecording adds keys, TickPlayback moves the owner, and Idle does neither. Both share
 * Keyframes, whose timestamps start at 0 and do not decrease, which the search in TickPlayback
 * relies on. StartPlayback notes the owner's transform, and StopPlayback or a new recording puts
 * it back. State changes go through SetState, which tells the listeners.
 */
#include "Components/RZ_CinematicSequenceComponent.h"

#include "System/TarnwickFrameLog.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "Math/Quat.h"
#include "UObject/ReflectionBuilder.h"

using TarnwickFrameLog::LogTemp;

IMPLEMENT_ENUM(ESequenceState).Value("Idle", ESequenceState::Idle).Value("Recording", ESequenceState::Recording).Value("Playing", ESequenceState::Playing);

IMPLEMENT_STRUCT(FSequenceKeyframe)
    .Property("Transform", &FSequenceKeyframe::Transform)
    .Property("ControlRotation", &FSequenceKeyframe::ControlRotation)
    .Property("Timestamp", &FSequenceKeyframe::Timestamp);

IMPLEMENT_CLASS(URZ_CinematicSequenceComponent)
    .Property("PlaybackSpeedScale", &ThisClass::PlaybackSpeedScale, CPF_Edit)
    .Property("RecordingRate", &ThisClass::RecordingRate, CPF_Edit)
    .Property("MaxRecordTime", &ThisClass::MaxRecordTime, CPF_Edit)
    .Property("OnSequenceStateChanged", &ThisClass::OnSequenceStateChanged, CPF_BlueprintAssignable)
    .Property("SequenceState", &ThisClass::SequenceState, CPF_Transient)
    .Property("Keyframes", &ThisClass::Keyframes, CPF_Transient)
    .Function("StartRecording", &ThisClass::StartRecording, FUNC_BlueprintCallable)
    .Function("StopRecording", &ThisClass::StopRecording, FUNC_BlueprintCallable)
    .Function("StartPlayback", &ThisClass::StartPlayback, FUNC_BlueprintCallable)
    .Function("StopPlayback", &ThisClass::StopPlayback, FUNC_BlueprintCallable)
    .Function("GetPlaybackProgress", &ThisClass::GetPlaybackProgress, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetRecordingDuration", &ThisClass::GetRecordingDuration, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("HasRecording", &ThisClass::HasRecording, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsPlaying", &ThisClass::IsPlaying, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSequenceState", &ThisClass::GetSequenceState, FUNC_BlueprintCallable | FUNC_BlueprintPure);

namespace
{
// The controller of a pawn owner; null otherwise.
AController* CinematicController(AActor* Owner)
{
    const APawn* Pawn = Cast<APawn>(Owner);
    return Pawn ? Pawn->GetController() : nullptr;
}

// The shorter way from A to B, the difference normalised into (-180, 180].
double CinematicAngleLerp(double A, double B, double Alpha)
{
    // From 170 to -170 the raw difference is -340, which normalises to 20, so halfway is 180 and
    // not 0. The result is not wrapped again: at Alpha 1 it is 190.
    double Delta = FRotator::NormalizeAxis(B - A);
    if (Delta <= -180.0) Delta += 360.0;
    return A + Delta * Alpha;
}

FTransform CinematicBlend(const FTransform& A, const FTransform& B, double Alpha)
{
    // A linear blend of two unit quaternions is in general shorter than unit length, so it is
    // normalised before it goes into a transform.
    const FQuat Rotation = FQuat::FastLerp(A.GetRotation(), B.GetRotation(), Alpha).GetNormalized();
    return FTransform(Rotation, FMath::Lerp(A.GetTranslation(), B.GetTranslation(), Alpha), FMath::Lerp(A.GetScale3D(), B.GetScale3D(), Alpha));
}
}

URZ_CinematicSequenceComponent::URZ_CinematicSequenceComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = true;
}

void URZ_CinematicSequenceComponent::SetState(ESequenceState NewState)
{
    // Setting the current state again is silent, so restarting a recording in progress sends no
    // event.
    if (SequenceState == NewState) return;
    SequenceState = NewState;
    OnSequenceStateChanged.Broadcast(NewState);
}

void URZ_CinematicSequenceComponent::AddKeyframe(float Time)
{
    AActor* Owner = GetOwner();
    FSequenceKeyframe& Key = Keyframes.Emplace_GetRef();
    // An owner without a root component is recorded with a default transform.
    Key.Transform = Owner && Owner->GetRootComponent() ? Owner->GetActorTransform() : FTransform();
    // The controller's rotation stands for its control rotation (the engine stand-in's controllers
    // aim with their actor rotation).
    if (const AController* Controller = CinematicController(Owner)) Key.ControlRotation = Controller->GetActorRotation();
    Key.Timestamp = Time;
}

void URZ_CinematicSequenceComponent::ApplyPose(const FTransform& Transform, const FRotator& ControlRotation)
{
    AActor* Owner = GetOwner();
    if (!Owner) return;
    Owner->SetActorTransform(Transform);
    if (AController* Controller = CinematicController(Owner)) Controller->SetActorRotation(ControlRotation);
}

void URZ_CinematicSequenceComponent::StartRecording()
{
    AActor* Owner = GetOwner();
    if (!Owner) return;
    // Playback has moved the owner, so it is put back first; otherwise the key at time 0 would
    // hold a replayed pose.
    if (SequenceState == ESequenceState::Playing)
    {
        Owner->SetActorTransform(PlaybackStartTransform);
        SetState(ESequenceState::Idle);
    }
    Keyframes.Empty();
    RecordingElapsed = 0.0f;
    TimeSinceLastKeyframe = 0.0f;
    // The rate is held to at least 1, which keeps the divisor and the interval positive; with an
    // interval of 0 the loop in TickRecording would not end. A rate of 20 gives 0.05 s, a rate of
    // 0.5 gives 1 s.
    KeyframeInterval = 1.0f / FMath::Max(RecordingRate, 1.0f);
    AddKeyframe(0.0f);
    SetState(ESequenceState::Recording);
    UE_LOG(LogTemp, Log, TEXT("CinematicSequence: Recording started on %s (%.0f kf/sec)"), *Owner->GetName(), RecordingRate);
}

void URZ_CinematicSequenceComponent::StopRecording()
{
    if (SequenceState != ESequenceState::Recording) return;
    // The closing key makes the recording last until the moment it was stopped, not just until the
    // last interval. It is added before SetState, so listeners see the finished recording.
    AddKeyframe(RecordingElapsed);
    SetState(ESequenceState::Idle);
}

void URZ_CinematicSequenceComponent::StartPlayback()
{
    AActor* Owner = GetOwner();
    if (Keyframes.Num() == 0 || !Owner)
    {
        if (Keyframes.Num() == 0) UE_LOG(LogTemp, Warning, TEXT("CinematicSequence: No recording to play back."));
        return;
    }
    // Playing straight from a recording closes it as StopRecording does, so listeners get Idle
    // before Playing.
    if (SequenceState == ESequenceState::Recording)
    {
        AddKeyframe(RecordingElapsed);
        SetState(ESequenceState::Idle);
    }
    PlaybackStartTransform = Owner->GetActorTransform();
    PlaybackTime = 0.0;
    SetState(ESequenceState::Playing);
}

void URZ_CinematicSequenceComponent::StopPlayback()
{
    if (SequenceState != ESequenceState::Playing) return;
    if (AActor* Owner = GetOwner()) Owner->SetActorTransform(PlaybackStartTransform);
    SetState(ESequenceState::Idle);
}

void URZ_CinematicSequenceComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (SequenceState == ESequenceState::Recording) TickRecording(DeltaTime);
    else if (SequenceState == ESequenceState::Playing) TickPlayback(DeltaTime);
}

void URZ_CinematicSequenceComponent::TickRecording(float DeltaTime)
{
    RecordingElapsed += DeltaTime;
    TimeSinceLastKeyframe += DeltaTime;
    // The limit is tested before the loop because StopRecording adds its own key for this frame.
    // That last timestamp can lie past MaxRecordTime by part of a frame.
    if (RecordingElapsed >= MaxRecordTime)
    {
        StopRecording();
        return;
    }
    // The remainder is carried over to keep the average rate. At an interval of 0.25 s a frame of
    // 0.6 s adds two keys, both with the current pose and time, and leaves 0.1 s.
    while (TimeSinceLastKeyframe >= KeyframeInterval)
    {
        TimeSinceLastKeyframe -= KeyframeInterval;
        AddKeyframe(RecordingElapsed);
    }
}

void URZ_CinematicSequenceComponent::TickPlayback(float DeltaTime)
{
    if (Keyframes.Num() == 0)
    {
        StopPlayback();
        return;
    }
    // The clamp means playback cannot pause, run backwards or go faster than it was recorded: a
    // scale of 2 plays at 1.
    PlaybackTime += DeltaTime * FMath::Clamp(PlaybackSpeedScale, 0.001f, 1.0f);
    const FSequenceKeyframe& Last = Keyframes.Last();
    if (PlaybackTime >= Last.Timestamp)
    {
        ApplyPose(Last.Transform, Last.ControlRotation);
        StopPlayback();
        return;
    }
    int32 Index = Keyframes.Num() - 1;
    // Finds the first key at or after PlaybackTime; the key before it is the other end of the
    // blend.
    for (int32 Candidate = 1; Candidate < Keyframes.Num(); ++Candidate)
    {
        if (Keyframes[Candidate].Timestamp >= PlaybackTime)
        {
            Index = Candidate;
            break;
        }
    }
    const int32 Previous = Index < 2 ? 0 : Index - 1;
    const FSequenceKeyframe& A = Keyframes[Previous];
    const FSequenceKeyframe& B = Keyframes[Index];
    const double Span = double(B.Timestamp) - double(A.Timestamp);
    // With keys at 1.0 and 1.5, a PlaybackTime of 1.25 gives 0.5. Keys that share a timestamp
    // would divide by zero, so they use the earlier key.
    const double Alpha = Span > 1e-8 ? FMath::Clamp((PlaybackTime - A.Timestamp) / Span, 0.0, 1.0) : 0.0;
    const FRotator Control(CinematicAngleLerp(A.ControlRotation.Pitch, B.ControlRotation.Pitch, Alpha),
                           CinematicAngleLerp(A.ControlRotation.Yaw, B.ControlRotation.Yaw, Alpha),
                           CinematicAngleLerp(A.ControlRotation.Roll, B.ControlRotation.Roll, Alpha));
    ApplyPose(CinematicBlend(A.Transform, B.Transform, Alpha), Control);
}

float URZ_CinematicSequenceComponent::GetPlaybackProgress() const
{
    // A recording of zero length reports 0 rather than dividing by it. StopPlayback leaves
    // PlaybackTime alone, so after a full run the value stays at 1 while that recording is kept.
    if (Keyframes.Num() == 0 || Keyframes.Last().Timestamp <= 0.0f) return 0.0f;
    return FMath::Clamp(float(PlaybackTime / Keyframes.Last().Timestamp), 0.0f, 1.0f);
}

float URZ_CinematicSequenceComponent::GetRecordingDuration() const
{
    return Keyframes.Num() > 0 ? Keyframes.Last().Timestamp : 0.0f;
}
