/*
 * Resolves the tracked location once per tick and keeps a voxel ground height up to date beneath
 * it or beneath another chosen point. Followers and queries read the cached location, while the
 * ground height comes from asynchronous queries, of which at most one is in flight. No query
 * starts until a tagged voxel world has supplied a height layer; that search repeats at the query
 * interval. The last good height is published to a material parameter collection in each tick. A
 * change of target is broadcast so that listeners can react at once.
 */
#include "Components/LD_TrackingSourceComponent.h"

#include "Camera/PlayerCameraManager.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Kismet/GameplayStatics.h"
#include "LD_ConsoleVariables.h"
#include "Logging/LogMacros.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelSubsystem.h"
#include "VoxelWorld.h"

#include <cmath>

IMPLEMENT_CLASS(ULD_TrackingSourceComponent)
    .Property("TrackingMode", &ThisClass::TrackingMode, CPF_Edit | CPF_BlueprintVisible)
    .Property("OverrideVolumeQueryMode", &ThisClass::OverrideVolumeQueryMode, CPF_Edit | CPF_BlueprintVisible)
    .Property("VolumeQueryMode", &ThisClass::VolumeQueryMode, CPF_Edit | CPF_BlueprintVisible)
    .Property("OverrideGroundQueryMode", &ThisClass::OverrideGroundQueryMode, CPF_Edit | CPF_BlueprintVisible)
    .Property("GroundQueryMode", &ThisClass::GroundQueryMode, CPF_Edit | CPF_BlueprintVisible)
    .Property("GroundHeightMPC", &ThisClass::GroundHeightMPC, CPF_Edit | CPF_BlueprintVisible)
    .Property("GroundHeightParameterName", &ThisClass::GroundHeightParameterName, CPF_Edit | CPF_BlueprintVisible)
    .Property("GroundQueryInterval", &ThisClass::GroundQueryInterval, CPF_Edit)
    .Property("TrackingTarget", &ThisClass::TrackingTarget, CPF_Transient)
    .Function("SetTrackingTarget", &ThisClass::SetTrackingTarget, FUNC_BlueprintCallable, {"NewTarget"})
    .Function("ClearTrackingTarget", &ThisClass::ClearTrackingTarget, FUNC_BlueprintCallable)
    .Function("GetTrackedActor", &ThisClass::GetTrackedActor, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("HasExplicitTarget", &ThisClass::HasExplicitTarget, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("TryGetTrackedLocation", &ThisClass::TryGetTrackedLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"OutLocation"})
    .Function("TryGetVolumeQueryLocation", &ThisClass::TryGetVolumeQueryLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"OutLocation"})
    .Function("TryGetActiveCameraLocation", &ThisClass::TryGetActiveCameraLocation, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"OutLocation"});

namespace
{
const FName GroundHeightSourceTag(TEXT("GroundHeightSource"));

AActor* LocalPlayerPawn(const UObject* Context) { return UGameplayStatics::GetPlayerPawn(Context, 0); }

bool LocationOf(const AActor* Actor, FVector& OutLocation)
{
    // The output is written only on success, so a caller's earlier value survives a failure. An
    // actor without a root component counts as a success at the world origin.
    if (!IsValid(Actor) || Actor->IsActorBeingDestroyed()) return false;
    const USceneComponent* Root = Actor->GetRootComponent();
    OutLocation = Root ? Root->GetComponentLocation() : FVector(0.0, 0.0, 0.0);
    return true;
}

// A stack and one of its own layers, or the default layer of a world without a stack of its own.
bool IsValidHeightLayer(const FVoxelStackHeightLayer& Layer)
{
    // A null layer is accepted only when there is nothing to choose from. A stack whose last entry
    // is null has a non-empty list, so it is rejected here.
    if (!Layer.Layer) return !Layer.Stack || Layer.Stack->Layers.IsEmpty();
    return Layer.Stack && Layer.Stack->Layers.Contains(Layer.Layer);
}

const TCHAR* ModeName(ELD_TrackingMode Mode)
{
    switch (Mode)
    {
    case ELD_TrackingMode::PlayerPawn: return TEXT("PlayerPawn");
    case ELD_TrackingMode::ActiveCamera: return TEXT("ActiveCamera");
    default: return TEXT("TargetActor");
    }
}
}

ULD_TrackingSourceComponent::ULD_TrackingSourceComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // Ticks after the player camera has been updated, so ActiveCamera mode caches the current
    // frame's view.
    PrimaryComponentTick.TickGroup = TG_PostUpdateWork;
}

void ULD_TrackingSourceComponent::SetTrackingTarget(AActor* NewTarget)
{
    // Setting the same target again must not broadcast, since a listener may restart timers in
    // response. Null is accepted and returns tracking to the player pawn.
    if (TrackingTarget.Get() == NewTarget) return;
    TrackingTarget = NewTarget;
    // Comes after the assignment because listeners read the new target back from this component.
    OnTrackingTargetChanged.Broadcast();
}

void ULD_TrackingSourceComponent::ClearTrackingTarget()
{
    if (!TrackingTarget.IsValid()) return;
    TrackingTarget = nullptr;
    OnTrackingTargetChanged.Broadcast();
}

AActor* ULD_TrackingSourceComponent::GetTrackedActor() const
{
    // An explicit target wins; the first player's pawn is the fallback, so the result is null only
    // when neither exists.
    if (AActor* Target = TrackingTarget.Get()) return Target;
    return LocalPlayerPawn(this);
}

bool ULD_TrackingSourceComponent::TryGetTrackedLocation(FVector& OutLocation) const
{
    // Hands out the value cached by the last tick, not a fresh one. It fails before the first tick
    // and whenever that tick could not resolve the mode.
    if (!bTrackedLocationValid) return false;
    OutLocation = TrackedLocation;
    return true;
}

bool ULD_TrackingSourceComponent::TryGetVolumeQueryLocation(FVector& OutLocation) const
{
    // An override that can't be resolved falls through to the tracked location, so volume queries
    // keep a position where one is known. StartGroundQuery has no such fallback for its own
    // override.
    if (OverrideVolumeQueryMode && TryGetLocationForMode(VolumeQueryMode, OutLocation)) return true;
    return TryGetTrackedLocation(OutLocation);
}

bool ULD_TrackingSourceComponent::TryGetActiveCameraLocation(FVector& OutLocation) const
{
    const UWorld* World = GetWorld();
    const APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    const APlayerCameraManager* Camera = Controller ? Controller->PlayerCameraManager.Get() : nullptr;
    // The chain is null when there is no world, no local controller yet or no camera manager;
    // callers see that as an unresolved location.
    if (!Camera) return false;
    OutLocation = Camera->GetCameraLocation();
    return true;
}

bool ULD_TrackingSourceComponent::TryGetLocationForMode(ELD_TrackingMode Mode, FVector& OutLocation) const
{
    switch (Mode)
    {
    case ELD_TrackingMode::ActiveCamera: return TryGetActiveCameraLocation(OutLocation);
    // PlayerPawn ignores an explicit target, whereas the default branch prefers it and uses the
    // pawn only as a fallback.
    case ELD_TrackingMode::PlayerPawn: return LocationOf(LocalPlayerPawn(this), OutLocation);
    default: return LocationOf(GetTrackedActor(), OutLocation);
    }
}

void ULD_TrackingSourceComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // On failure TrackedLocation keeps its old value, so the flag decides whether it may be used.
    bTrackedLocationValid = TryGetLocationForMode(TrackingMode, TrackedLocation);
    // Publishing and debug output stand before the interval check so that they run in each tick,
    // not only when a query is due.
    PublishGroundHeight();
    if (LightDirectorConsole::CVarDebugTracking.GetValueOnGameThread() != 0) LightDirectorConsole::ShowDebugText(this, BuildDebugText());
    GroundQueryTimer += DeltaTime;
    if (GroundQueryTimer < GroundQueryInterval) return;
    if (!bLayerBound)
    {
        // Resetting here spaces out the binding attempts, as each one walks the world's actors.
        // After a successful bind the first query waits one more interval.
        GroundQueryTimer = 0.0f;
        TryBindHeightLayer();
        return;
    }
    // The timer is left running while a result is pending. With an interval of 0.5 s and an answer
    // after 0.7 s, the next query starts on the first tick after the answer.
    if (bQueryInFlight) return;
    GroundQueryTimer = 0.0f;
    StartGroundQuery();
}

void ULD_TrackingSourceComponent::PublishGroundHeight() const
{
    // Nothing is written before the first good result, so the collection keeps its own default
    // until then.
    if (!GroundHeightMPC || !bGroundHeightValid || GroundHeightParameterName.IsNone()) return;
    GroundHeightMPC->SetWorldScalarValue(GetWorld(), GroundHeightParameterName, static_cast<float>(GroundHeight));
}

void ULD_TrackingSourceComponent::TryBindHeightLayer()
{
    AVoxelWorld* Source = nullptr;
    if (UWorld* World = GetWorld())
    {
        for (TActorIterator<AVoxelWorld> It(World); It; ++It)
        {
            // The first tagged world found wins, so with several tagged ones the choice depends on
            // iteration order.
            if (It->ActorHasTag(GroundHeightSourceTag))
            {
                Source = *It;
                break;
            }
        }
    }
    if (!IsValid(Source) || Source->IsActorBeingDestroyed())
    {
        // Attempts repeat at the query interval, so the flag limits this warning to one instead of
        // filling the log.
        if (!bWarnedNoLayer) UE_LOG(LogTemp, Warning, TEXT("TrackingSource: no valid voxel height layer found, retrying"));
        bWarnedNoLayer = true;
        return;
    }
    // The stack's last height layer; a world without layers of its own has the kit's default layer.
    HeightLayer.Stack = Source->LayerStack;
    HeightLayer.Layer = Source->LayerStack && !Source->LayerStack->Layers.IsEmpty() ? Source->LayerStack->Layers.Last() : nullptr;
    // Returning with bLayerBound still false leaves the rejected layer unused and lets a later
    // tick try again.
    if (!IsValidHeightLayer(HeightLayer))
    {
        UE_LOG(LogTemp, Warning, TEXT("TrackingSource: VoxelHeightLayer is invalid"));
        return;
    }
    bLayerBound = true;
    UE_LOG(LogTemp, Log, TEXT("TrackingSource bound to VoxelWorld='%s'"), *Source->GetName());
}

void ULD_TrackingSourceComponent::StartGroundQuery()
{
    // The tracked location is required only when no ground query mode overrides it. The timer was
    // already reset by the caller, so a query that can't start is tried again a full interval
    // later.
    if (!bLayerBound || (!bTrackedLocationValid && !OverrideGroundQueryMode) || !GetOwner()) return;
    FVector Location = TrackedLocation;
    if (OverrideGroundQueryMode && !TryGetLocationForMode(GroundQueryMode, Location)) return;
    UVoxelSubsystem* Voxels = UVoxelSubsystem::Get(this);
    if (!Voxels) return;
    LastGroundQueryLocation = Location;
    // Set before the call, so that a result delivered immediately can still clear it.
    bQueryInFlight = true;
    // The answer may arrive after the component is gone; the weak pointer lets the callback notice
    // that without keeping the component alive.
    TWeakObjectPtr<ULD_TrackingSourceComponent> WeakThis(this);
    Voxels->Query(HeightLayer, Location, {}, 10.0, EVoxelFutureThread::GameThread)
        .Next(
            [WeakThis](const FVoxelQueryResults& Results)
            {
                ULD_TrackingSourceComponent* Self = WeakThis.Get();
                if (!Self) return;
                // Cleared before the result is judged, or one unusable answer would block all
                // later queries.
                Self->bQueryInFlight = false;
                // An empty or non-finite answer keeps the last good height and its flag, so
                // followers hold their level rather than drop.
                if (Results.IsEmpty() || !std::isfinite(Results[0].Value)) return;
                Self->GroundHeight = Results[0].Value;
                Self->bGroundHeightValid = true;
            });
}

FString ULD_TrackingSourceComponent::BuildDebugText() const
{
    const AActor* Tracked = GetTrackedActor();
    FString Text = FString::Printf(TEXT("[TrackingSource] Mode=%s TrackedActor=%s"), ModeName(TrackingMode), Tracked ? *Tracked->GetName() : TEXT("None"));
    if (bTrackedLocationValid)
        Text += FString::Printf(TEXT("\n  TrackedLocation=(%.0f, %.0f, %.0f)"), TrackedLocation.X, TrackedLocation.Y, TrackedLocation.Z);
    else Text += TEXT("\n  TrackedLocation=UNRESOLVED");
    Text += FString::Printf(TEXT("\n  VoxelLayer=%s GroundQuery: %s @ %s"), bLayerBound ? TEXT("bound") : TEXT("MISSING"),
                            bQueryInFlight ? TEXT("in flight") : TEXT("idle"), OverrideGroundQueryMode ? ModeName(GroundQueryMode) : TEXT("tracked location"));
    if (bGroundHeightValid)
    {
        // For a tracked Z of 250 over ground at 100 this shows 150; without a tracked location it
        // shows 0.
        const double Delta = bTrackedLocationValid ? TrackedLocation.Z - GroundHeight : 0.0;
        Text += FString::Printf(TEXT(" GroundHeight=%.1f (delta to tracked Z: %.1f)"), GroundHeight, Delta);
    }
    else Text += TEXT(" GroundHeight=NONE");
    return Text;
}
