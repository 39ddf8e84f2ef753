/*
 * Moves a scene component after the location that a tracking source resolves, with XY and height
 * chosen separately, and holds listed children below a world height. Each tick reads the source,
 * builds a target that starts as the current position, eases or jumps to it, then corrects the
 * capped children and optionally prints debug text. A source has to be set first, as the tick
 * moves nothing without one. Setting it also makes the source tick before the follower, so both
 * work from the same frame's data.
 */
#include "Components/LD_TargetFollowerComponent.h"

#include "LD_ConsoleVariables.h"
#include "Components/LD_TrackingSourceComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FLD_FollowerChildHeightCap)
    .Property("Child", &ThisStruct::Child, CPF_None)
    .Property("MaxHeightZ", &ThisStruct::MaxHeightZ, CPF_None);
IMPLEMENT_CLASS(ULD_TargetFollowerComponent)
    .Property("FollowXY", &ThisClass::FollowXY, CPF_Edit | CPF_BlueprintVisible)
    .Property("OverrideTrackingMode", &ThisClass::OverrideTrackingMode, CPF_Edit | CPF_BlueprintVisible)
    .Property("TrackingMode", &ThisClass::TrackingMode, CPF_Edit | CPF_BlueprintVisible)
    .Property("HeightMode", &ThisClass::HeightMode, CPF_Edit | CPF_BlueprintVisible)
    .Property("HeightOffset", &ThisClass::HeightOffset, CPF_Edit | CPF_BlueprintVisible)
    .Property("HeightClampZ", &ThisClass::HeightClampZ, CPF_Edit | CPF_BlueprintVisible)
    .Property("InterpSpeed", &ThisClass::InterpSpeed, CPF_Edit | CPF_BlueprintVisible)
    .Property("TrackingSource", &ThisClass::TrackingSource, CPF_Transient)
    .Property("ChildHeightCaps", &ThisClass::ChildHeightCaps, CPF_Transient)
    .Function("SetTrackingSource", &ThisClass::SetTrackingSource, FUNC_BlueprintCallable, {"InSource"})
    .Function("SetHeightOffset", &ThisClass::SetHeightOffset, FUNC_BlueprintCallable, {"NewHeightOffset"})
    .Function("SetHeightClampZ", &ThisClass::SetHeightClampZ, FUNC_BlueprintCallable, {"InHeightClampZ"});

namespace
{
const TCHAR* HeightModeName(ELD_FollowerHeightMode Mode)
{
    switch (Mode)
    {
    case ELD_FollowerHeightMode::KeepOwnHeight: return TEXT("KeepOwnHeight");
    case ELD_FollowerHeightMode::SnapToGround: return TEXT("SnapToGround");
    default: return TEXT("FollowTarget");
    }
}

const TCHAR* TrackingModeName(ELD_TrackingMode Mode)
{
    switch (Mode)
    {
    case ELD_TrackingMode::PlayerPawn: return TEXT("PlayerPawn");
    case ELD_TrackingMode::ActiveCamera: return TEXT("ActiveCamera");
    default: return TEXT("TargetActor");
    }
}
}

ULD_TargetFollowerComponent::ULD_TargetFollowerComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // This group runs after the player camera has been updated, so a camera location read here
    // belongs to the current frame.
    PrimaryComponentTick.TickGroup = TG_PostUpdateWork;
}

void ULD_TargetFollowerComponent::SetTrackingSource(ULD_TrackingSourceComponent* InSource)
{
    // Source and follower tick in the same group, which gives no order by itself, so the
    // prerequisite does. The old one has to go before the pointer is replaced, or the follower
    // would keep waiting on a source it no longer reads.
    if (ULD_TrackingSourceComponent* Old = TrackingSource.Get()) PrimaryComponentTick.RemovePrerequisite(Old, Old->PrimaryComponentTick);
    TrackingSource = InSource;
    if (InSource) AddTickPrerequisiteComponent(InSource);
}

void ULD_TargetFollowerComponent::SetHeightOffset(float NewHeightOffset)
{
    HeightOffset = FMath::Clamp(NewHeightOffset, -ULD_TargetFollowerComponent::MaxHeightOffset, ULD_TargetFollowerComponent::MaxHeightOffset);
}

void ULD_TargetFollowerComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    const ULD_TrackingSourceComponent* Source = TrackingSource.Get();
    if (!Source) return;
    const FVector Current = GetComponentLocation();
    // An axis that no branch below sets keeps its current value. KeepOwnHeight relies on that, and
    // so does a tick without a known location or ground height.
    FVector Target = Current;
    FVector Location;
    // The override resolves its own mode on the spot, while the other path reads what the source
    // cached in its tick. Location has no meaning on failure, so it is read only behind
    // bHasLocation.
    const bool bHasLocation = OverrideTrackingMode ? Source->TryGetLocationForMode(TrackingMode, Location) : Source->TryGetTrackedLocation(Location);
    if (FollowXY && bHasLocation)
    {
        Target.X = Location.X;
        Target.Y = Location.Y;
    }
    // HeightClampZ is a floor and counts only for SnapToGround: ground 120 with offset 50 gives
    // 170, but a clamp of 200 raises that to 200. Snapping needs a ground height, not a tracked
    // location.
    if (HeightMode == ELD_FollowerHeightMode::FollowTarget && bHasLocation) Target.Z = Location.Z + HeightOffset;
    else if (HeightMode == ELD_FollowerHeightMode::SnapToGround && Source->HasGroundHeight())
        Target.Z = FMath::Max(Source->GetGroundHeight() + HeightOffset, static_cast<double>(HeightClampZ));
    // VInterpTo covers DeltaTime times InterpSpeed of the gap and at most all of it: from 0 to 100
    // at speed 5 and 0.02 s it moves 10.
    const FVector New = InterpSpeed > 0.0f ? FMath::VInterpTo(Current, Target, DeltaTime, InterpSpeed) : Target;
    SetWorldLocation(New);
    ApplyHeightCaps(New.Z);
    if (LightDirectorConsole::CVarDebugTracking.GetValueOnGameThread() != 0) LightDirectorConsole::ShowDebugText(this, BuildDebugText(Target.Z));
}

// A capped child stays with the follower but never above its height in the world.
void ULD_TargetFollowerComponent::ApplyHeightCaps(double NewZ)
{
    // Runs backwards because RemoveAt shifts the later entries down, which would make a forward
    // loop skip one.
    for (int32 Index = ChildHeightCaps.Num() - 1; Index >= 0; --Index)
    {
        USceneComponent* Child = ChildHeightCaps[Index].Child.Get();
        if (!Child)
        {
            ChildHeightCaps.RemoveAt(Index);
            continue;
        }
        FVector Relative = Child->GetRelativeLocation();
        // With a cap of 300 and the follower at 500 the child gets -200 and sits at 300; with the
        // follower at 250 it gets 0. Any other relative Z the child had is replaced. The sum holds
        // in world space for a child attached directly to a follower without tilt or scale.
        Relative.Z = FMath::Min(static_cast<double>(ChildHeightCaps[Index].MaxHeightZ), NewZ) - NewZ;
        Child->SetRelativeLocationAndRotation(Relative, Child->GetRelativeRotation());
    }
}

FString ULD_TargetFollowerComponent::BuildDebugText(double TargetZ) const
{
    const ULD_TrackingSourceComponent* Source = TrackingSource.Get();
    const FString Ground = Source && Source->HasGroundHeight() ? FString::Printf(TEXT("%.1f"), Source->GetGroundHeight()) : FString(TEXT("NONE"));
    FString Text = FString::Printf(TEXT("[Follower %s] HeightMode=%s FollowXY=%d ModeOverride=%s\n  TargetZ=%.1f CurrentZ=%.1f Ground=%s HeightOffset=%.1f ClampZ=%.1f InterpSpeed=%.1f"),
                                   *GetName(), HeightModeName(HeightMode), FollowXY ? 1 : 0,
                                   OverrideTrackingMode ? TrackingModeName(TrackingMode) : TEXT("(source)"), TargetZ, GetComponentLocation().Z, *Ground,
                                   HeightOffset, HeightClampZ, InterpSpeed);
    for (const FLD_FollowerChildHeightCap& Cap : ChildHeightCaps)
    {
        if (const USceneComponent* Child = Cap.Child.Get())
            Text += FString::Printf(TEXT("\n  cap %s MaxZ=%.1f Z=%.1f"), *Child->GetName(), Cap.MaxHeightZ, Child->GetComponentLocation().Z);
    }
    return Text;
}
