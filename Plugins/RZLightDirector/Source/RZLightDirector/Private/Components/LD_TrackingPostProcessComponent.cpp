/*
 * Drives depth of field from the camera's distance to the tracked actor and publishes that actor's
 * position to a material parameter collection. Measuring and showing are split: a repeating timer
 * and target changes write TargetDistanceToTarget, while the tick eases DistanceToTarget toward it
 * and turns the result into post-process settings. Binding a source only subscribes to its target
 * changes; the first measurement and timer start come from BeginPlay or the next change. EndPlay
 * unbinds before it touches the timer.
 */
#include "Components/LD_TrackingPostProcessComponent.h"

#include "Camera/PlayerCameraManager.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Kismet/GameplayStatics.h"
#include "LD_ConsoleVariables.h"
#include "Components/LD_TrackingSourceComponent.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

// The distances are transient and read-only to Blueprint because the timer and the tick overwrite
// them.
IMPLEMENT_CLASS(ULD_TrackingPostProcessComponent)
    .Property("PostProcessInternal", &ThisClass::PostProcessInternal, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("DistanceToTarget", &ThisClass::DistanceToTarget, CPF_Transient | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("TargetDistanceToTarget", &ThisClass::TargetDistanceToTarget, CPF_Transient | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("TrackingSource", &ThisClass::TrackingSource, CPF_Transient);

namespace
{
// Moves toward the target by the eased share of the difference; jumps without a speed or once close.
float Ease(float Current, float Target, float DeltaSeconds, float Speed)
{
    // From 100 toward 200 at speed 2 and 0.1 s the result is 120. The clamp keeps a long frame
    // from overshooting, and the squared test snaps once the gap is below 0.0001, so the easing
    // really ends.
    const float Difference = Target - Current;
    if (Speed > 0.0f && Difference * Difference >= 1.e-8f) return Current + Difference * FMath::Clamp(DeltaSeconds * Speed, 0.0f, 1.0f);
    return Target;
}

FVector RootLocationOf(const AActor* Actor)
{
    // A missing actor and an actor without a root component both yield the world origin, so
    // callers that must tell them apart check the actor first.
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentLocation() : FVector(0.0, 0.0, 0.0);
}
}

ULD_TrackingPostProcessComponent::ULD_TrackingPostProcessComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PostProcessInternal = CreateDefaultSubobject<UPostProcessComponent>(TEXT("InternalPostProcess"));
    PostProcessInternal->SetupAttachment(this);
}

AActor* ULD_TrackingPostProcessComponent::TrackedActor() const
{
    // Reads only the source's explicit target and ignores its tracking mode. Without a source or
    // target the first player's pawn stands in, and that may be null too.
    if (const ULD_TrackingSourceComponent* Source = TrackingSource.Get())
    {
        if (AActor* Target = Source->TrackingTarget.Get()) return Target;
    }
    return UGameplayStatics::GetPlayerPawn(this, 0);
}

void ULD_TrackingPostProcessComponent::BindTrackingSource(ULD_TrackingSourceComponent* InSource)
{
    // The handle belongs to the old source's delegate, so it has to be removed there before
    // pointer and handle are replaced. Otherwise the old source would go on calling
    // OnTargetChanged.
    if (ULD_TrackingSourceComponent* Old = TrackingSource.Get()) Old->OnTrackingTargetChanged.Remove(TargetChangedHandle);
    TargetChangedHandle.Reset();
    TrackingSource = InSource;
    if (InSource) TargetChangedHandle = InSource->OnTrackingTargetChanged.AddUObject(this, &ThisClass::OnTargetChanged);
}

void ULD_TrackingPostProcessComponent::OnTargetChanged()
{
    // Measures at once rather than after the first timer interval. DistanceToTarget is not
    // touched, so focus eases over to the new target instead of jumping.
    UpdateDistanceToTarget();
    RestartDistanceTimer();
}

void ULD_TrackingPostProcessComponent::UpdateDistanceToTarget()
{
    const AActor* Target = TrackedActor();
    const ULD_TrackingSourceComponent* Source = TrackingSource.Get();
    const UWorld* World = Source ? Source->GetWorld() : GetWorld();
    const APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    const APlayerCameraManager* Camera = Controller ? Controller->PlayerCameraManager.Get() : nullptr;
    if (!IsValid(Target) || Target->IsActorBeingDestroyed() || !Camera)
    {
        // Zero stands for no measurable distance; ApplyDepthOfField then ends up at MinFocalDepth
        // once the easing has finished.
        TargetDistanceToTarget = 0.0f;
        return;
    }
    TargetDistanceToTarget = static_cast<float>(FVector::Distance(RootLocationOf(Target), Camera->GetCameraLocation()));
}

void ULD_TrackingPostProcessComponent::RestartDistanceTimer()
{
    UWorld* World = GetWorld();
    if (!World) return;
    // Cleared before the checks, so a call without an explicit target works as a stop. The last
    // measured distance then stays until something measures again.
    World->GetTimerManager().ClearTimer(DistanceTimer);
    const ULD_TrackingSourceComponent* Source = TrackingSource.Get();
    if (!Source || !Source->HasExplicitTarget()) return;
    // A looping timer needs a positive rate, as SetTimer treats zero or less as a request to
    // clear. An interval of 0 therefore becomes 0.01 s.
    const float Interval = DepthOfFieldSettings.UpdateIntervalSeconds <= 0.01f ? 0.01f : DepthOfFieldSettings.UpdateIntervalSeconds;
    World->GetTimerManager().SetTimer(DistanceTimer, this, &ThisClass::UpdateDistanceToTarget, Interval, true);
}

bool ULD_TrackingPostProcessComponent::IsDistanceTimerActive() const
{
    const UWorld* World = GetWorld();
    return World && World->GetTimerManager().IsTimerActive(DistanceTimer);
}

float ULD_TrackingPostProcessComponent::GetDistanceTimerRate() const
{
    const UWorld* World = GetWorld();
    // An active timer implies a world, so the pointer needs no test of its own here.
    return IsDistanceTimerActive() ? World->GetTimerManager().GetTimerRate(DistanceTimer) : 0.0f;
}

void ULD_TrackingPostProcessComponent::ApplyDepthOfField()
{
    if (!PostProcessInternal) return;
    FPostProcessSettings& Settings = PostProcessInternal->Settings;
    if (LightDirectorConsole::CVarDisableDOF.GetValueOnGameThread() != 0)
    {
        // Only the override flags are dropped; the values stay behind. As this runs each tick,
        // setting the variable back to 0 restores the effect on the next one.
        Settings.bOverride_DepthOfFieldFocalDistance = false;
        Settings.bOverride_DepthOfFieldSensorWidth = false;
        return;
    }
    const FLD_PostProcessDepthOfFieldSettings& D = DepthOfFieldSettings;
    const float Span = D.MaxFocalDepth - D.MinFocalDepth;
    // The distance's place in the focal range: with 100 to 1100, a distance of 600 gives 0.5. A
    // range that is empty or reversed gives 0 instead of a division by zero or a flipped blend.
    float T = Span > 0.0001f ? (DistanceToTarget - D.MinFocalDepth) / Span : 0.0f;
    T = FMath::Clamp(T, 0.0f, 1.0f);
    // A curve may return values outside 0 to 1, so its result is clamped again to keep the sensor
    // width between its two ends.
    if (D.BlendCurve) T = FMath::Clamp(D.BlendCurve->GetFloatValue(T), 0.0f, 1.0f);
    const float Sensor = D.MinSensorWidth + T * (D.MaxSensorWidth - D.MinSensorWidth);
    // Only the near end limits focus; beyond MaxFocalDepth the sensor width stops changing but the
    // focal distance still follows the target.
    const float Focal = FMath::Max(D.MinFocalDepth, DistanceToTarget);
    const float W = DistantFocusCurrentWeight;
    // Distant focus is blended over the tracked result: sensor 20 with distant width 40 and weight
    // 0.25 gives 25, and focal 600 with distant distance 2600 gives 1100. Weight 0 leaves tracking
    // alone, weight 1 replaces it.
    Settings.DepthOfFieldSensorWidth = Sensor + (D.DistantFocusSensorWidth - Sensor) * W;
    Settings.DepthOfFieldFocalDistance = Focal + (D.DistantFocusDistance - Focal) * W;
    Settings.bOverride_DepthOfFieldSensorWidth = true;
    Settings.bOverride_DepthOfFieldFocalDistance = true;
}

void ULD_TrackingPostProcessComponent::PublishTargetPosition() const
{
    const FLD_PostProcessDepthOfFieldSettings& D = DepthOfFieldSettings;
    if (!D.bOverride_TrackingTargetMPC || !D.TrackingTargetMPC) return;
    UMaterialParameterCollection* Values = D.TrackingTargetMPC;
    const AActor* Target = TrackedActor();
    // Without a target the collection receives the origin, so materials don't keep the position of
    // an actor that is gone.
    const FVector Location = IsValid(Target) ? RootLocationOf(Target) : FVector(0.0, 0.0, 0.0);
    Values->SetWorldVectorValue(GetWorld(), D.TargetPosParameterName,
                                    FLinearColor(static_cast<float>(Location.X), static_cast<float>(Location.Y), static_cast<float>(Location.Z), 1.0f));
}

void ULD_TrackingPostProcessComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // Both easings come before ApplyDepthOfField, which reads their results; the other way round
    // the picture would lag by one frame.
    DistanceToTarget = Ease(DistanceToTarget, TargetDistanceToTarget, DeltaTime, DepthOfFieldSettings.DistanceEasingSpeed);
    DistantFocusCurrentWeight = Ease(DistantFocusCurrentWeight, DistantFocusTargetWeight, DeltaTime, DepthOfFieldSettings.DistantFocusEasingSpeed);
    ApplyDepthOfField();
    PublishTargetPosition();
}

void ULD_TrackingPostProcessComponent::BeginPlay()
{
    Super::BeginPlay();
    UpdateDistanceToTarget();
    // Eased values start at their targets, so play doesn't open with a focus pull from the initial
    // values.
    DistanceToTarget = TargetDistanceToTarget;
    DistantFocusCurrentWeight = DistantFocusTargetWeight;
    RestartDistanceTimer();
    ApplyDepthOfField();
}

void ULD_TrackingPostProcessComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    // With the source gone, RestartDistanceTimer clears the timer and returns before setting a new
    // one. In the opposite order an explicit target would start it again.
    BindTrackingSource(nullptr);
    RestartDistanceTimer();
}
