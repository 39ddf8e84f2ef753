/*
 * Keeps a cube of heat centred on the local player's camera and tells materials where it lies.
 * BeginPlay checks the assets, claims the volume and creates the shared state; Tick then decides
 * when an update is due, and Update gathers, ranks and packs the sources, queues the render
 * command and writes the collection vectors. The renderer shares FRZ_HeatFieldRenderState with the
 * queued commands, and EndPlay hands over its own reference. One map for the process and one
 * pointer in the world's subsystem keep two renderers from writing the same field.
 */
#include "RZ_HeatFieldRenderer.h"

#include "Camera/PlayerCameraManager.h"
#include "Components/SphereComponent.h"
#include "Engine/TextureRenderTargetVolume.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "RZ_HeatFalloffCache.h"
#include "RZ_HeatFieldKernel.h"
#include "RZ_HeatFieldRenderState.h"
#include "RZ_HeatSourceComponent.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Materials/MaterialParameterCollection.h"
#include "Misc/QueuedThreadPool.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>

DEFINE_LOG_CATEGORY(LogRZHeatField);

TAutoConsoleVariable<int32> CVarHeatFieldUpdateEnabled(
    TEXT("tw.HeatField.UpdateEnabled"), 1,
    TEXT("Enable heat volume updates. 0 freezes the last field and its world-space bounds; 1 resumes updates (default)."), ECVF_Default);

// The last three properties lack CPF_Edit because they are results that Update overwrites.
IMPLEMENT_CLASS(ARZ_HeatFieldRenderer)
    .Property("HeatVolume", &ThisClass::HeatVolume, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ParameterCollection", &ThisClass::ParameterCollection, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Resolution", &ThisClass::Resolution, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("WorldSize", &ThisClass::WorldSize, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("UpdateInterval", &ThisClass::UpdateInterval, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("BuildupTime", &ThisClass::BuildupTime, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CooldownTime", &ThisClass::CooldownTime, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("EdgeFadeFraction", &ThisClass::EdgeFadeFraction, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("MaxSources", &ThisClass::MaxSources, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ActiveSourceCount", &ThisClass::ActiveSourceCount, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("DroppedSourceCount", &ThisClass::DroppedSourceCount, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("VolumeMin", &ThisClass::VolumeMin, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

namespace
{
// CheckRequirements and the code that writes the vector share this name, so the parameter checked
// is the one written.
const FName& HeatFieldMinName()
{
    static const FName Name(TEXT("HeatFieldMin"));
    return Name;
}

const FName& HeatFieldParamsName()
{
    static const FName Name(TEXT("HeatFieldParams"));
    return Name;
}

// Which renderer writes which volume, across every world of the process. Game thread only.
TMap<TWeakObjectPtr<UTextureRenderTargetVolume>, TWeakObjectPtr<ARZ_HeatFieldRenderer>>& HeatFieldOwners()
{
    static TMap<TWeakObjectPtr<UTextureRenderTargetVolume>, TWeakObjectPtr<ARZ_HeatFieldRenderer>> Owners;
    return Owners;
}

float FiniteOr(float Value, float Fallback) { return std::isfinite(Value) ? Value : Fallback; }

bool IsFinite(const FVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); }

// Squared distance from a point to the box [Min, Min + Size]; 0 inside.
double DistanceSquaredToCube(const FVector& Point, const FVector& Min, double Size)
{
    double Sum = 0.0;
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        const double Low = Min[Axis], High = Min[Axis] + Size, Value = Point[Axis];
        const double Outside = Value < Low ? Low - Value : (Value > High ? Value - High : 0.0);
        Sum += Outside * Outside;
    }
    return Sum;
}

// The first valid local controller decides: if its camera manager is not valid the result is null,
// and later local players are not tried.
APlayerCameraManager* FindViewerCamera(UWorld& World)
{
    for (APlayerController* Controller : World.GetPlayerControllers())
    {
        if (!IsValid(Controller) || !Controller->IsLocalController()) continue;
        return IsValid(Controller->PlayerCameraManager.Get()) ? Controller->PlayerCameraManager.Get() : nullptr;
    }
    return nullptr;
}

// Rounds to the nearest multiple of CellSize, halves upward: with cells of 100, 149 gives 100, 150
// gives 200 and -150 gives -100. Snapped centres lie whole cells apart, so old heat can be shifted
// by an integer offset without resampling.
double SnapToCell(double Location, double CellSize) { return CellSize == 0.0 ? Location : std::floor((Location + CellSize / 2.0) / CellSize) * CellSize; }

// The share of the full 0..1 range that heat may change in this update. For example, 0.05 s of a 2
// s duration gives 0.025; a duration of 0 gives the whole range at once.
float StepFor(float AccumulatedTime, float Duration) { return Duration == 0.0f ? 1.0f : FMath::Min(AccumulatedTime / Duration, 1.0f); }
}

// Cuts the list to the nearest MaxSources entries and returns how many were dropped: five
// candidates with a limit of three return 2. A list within the limit keeps its gathering order,
// while a cut list comes back nearest first. Distances must not be NaN, which would break the sort
// order; GatherCandidates filters out positions that are not finite.
int32 RankHeatSourceCandidates(TArray<FRZ_HeatSourceCandidate>& Candidates, int32 MaxSources)
{
    const int32 Keep = FMath::Max(MaxSources, 0);
    if (Candidates.Num() <= Keep) return 0;
    // Ties keep their gathering order: the key is the distance and then the position in the list.
    TArray<std::pair<double, int32>> Keys;
    Keys.Reserve(Candidates.Num());
    for (int32 Index = 0; Index < Candidates.Num(); ++Index) Keys.Add({Candidates[Index].DistanceSquared, Index});
    std::partial_sort(Keys.GetData(), Keys.GetData() + Keep, Keys.GetData() + Keys.Num());
    TArray<FRZ_HeatSourceCandidate> Kept;
    Kept.Reserve(Keep);
    for (int32 Index = 0; Index < Keep; ++Index) Kept.Add(Candidates[Keys[Index].second]);
    const int32 Dropped = Candidates.Num() - Keep;
    Candidates = MoveTemp(Kept);
    return Dropped;
}

ARZ_HeatFieldRenderer::ARZ_HeatFieldRenderer()
{
    PrimaryActorTick.bCanEverTick = true;
    // This late tick group runs after the frame's camera update, so Tick reads the current camera
    // location.
    PrimaryActorTick.TickGroup = TG_PostUpdateWork;
    bReplicates = false;
}

ARZ_HeatFieldRenderer::~ARZ_HeatFieldRenderer() = default;

bool ARZ_HeatFieldRenderer::CheckRequirements() const
{
    // The stand-in renderer always offers shader model 5, so only the assets are checked.
    if (!IsValid(HeatVolume.Get()) || !IsValid(ParameterCollection.Get())) return false;
    TArray<FName> Names;
    ParameterCollection->GetVectorParameterNames(Names);
    return Names.Contains(HeatFieldMinName()) && Names.Contains(HeatFieldParamsName());
}

// Refuses when another live renderer holds this volume in any world, or when another one is active
// in this world. An owner entry whose actor is gone does not block, and nothing is written until
// both checks pass. HeatVolume must already have been checked.
bool ARZ_HeatFieldRenderer::ClaimOwnership()
{
    URZ_HeatFieldSubsystem* Subsystem = GetWorld() ? GetWorld()->GetSubsystem<URZ_HeatFieldSubsystem>() : nullptr;
    if (!Subsystem) return false;
    const TWeakObjectPtr<UTextureRenderTargetVolume> Volume(HeatVolume.Get());
    const TWeakObjectPtr<ARZ_HeatFieldRenderer>* Owner = HeatFieldOwners().Find(Volume);
    ARZ_HeatFieldRenderer* Active = Subsystem->ActiveRenderer.Get();
    if ((Owner && Owner->IsValid() && Owner->Get() != this) || (IsValid(Active) && Active != this))
    {
        UE_LOG(LogRZHeatField, Error, TEXT("Heat field already owned. Use one renderer per world and separate processes for multiplayer PIE."));
        return false;
    }
    Subsystem->ActiveRenderer = this;
    HeatFieldOwners().Add(Volume, TWeakObjectPtr<ARZ_HeatFieldRenderer>(this));
    return true;
}

// FiniteOr comes before each float clamp because comparisons with NaN are false and could let it
// through. The limits also keep the cell size well above zero: the smallest is 100 / 64 = 1.5625,
// so the divisions by it are sound.
void ARZ_HeatFieldRenderer::ApplyLimits()
{
    Resolution = FMath::Clamp(Resolution, 8, 64);
    WorldSize = FMath::Max(FiniteOr(WorldSize, 3200.0f), 100.0f);
    UpdateInterval = FMath::Clamp(FiniteOr(UpdateInterval, 0.05f), 0.016f, 1.0f);
    BuildupTime = FMath::Max(FiniteOr(BuildupTime, 2.0f), 0.0f);
    CooldownTime = FMath::Max(FiniteOr(CooldownTime, 8.0f), 0.0f);
    EdgeFadeFraction = FMath::Clamp(FiniteOr(EdgeFadeFraction, 0.1f), 0.01f, 0.5f);
    MaxSources = FMath::Clamp(MaxSources, 1, 256);
}

// The settings come before Init and the resource update so that the resource is created with them.
// The kernel writes one float per cell, hence the single channel 32-bit format.
void ARZ_HeatFieldRenderer::PrepareVolume()
{
    HeatVolume->bCanCreateUAV = true;
    HeatVolume->bForceLinearGamma = true;
    HeatVolume->ClearColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    HeatVolume->Filter = TF_Bilinear;
    HeatVolume->Init(Resolution, Resolution, Resolution, PF_R32_FLOAT);
    HeatVolume->UpdateResourceImmediate(true);
}

// Packs the width of one cell in 0..1 volume coordinates (32 cells give 0.03125), the edge fade
// and the live flag. Live is 1 after an update and 0 while there is no field to show.
void ARZ_HeatFieldRenderer::WriteParams(float Live)
{
    UKismetMaterialLibrary::SetVectorParameterValue(this, ParameterCollection.Get(), HeatFieldParamsName(),
                                                    FLinearColor(1.0f / static_cast<float>(Resolution), EdgeFadeFraction, Live, 0.0f));
}

void ARZ_HeatFieldRenderer::BeginPlay()
{
    Super::BeginPlay();
    UWorld* World = GetWorld();
    if (!World || World->IsNetMode(NM_DedicatedServer))
    {
        SetActorTickEnabled(false);
        return;
    }
    if (!CheckRequirements())
    {
        UE_LOG(LogRZHeatField, Error, TEXT("%s needs a volume render target, HeatFieldMin/HeatFieldParams collection vectors and SM5."), *GetPathName());
        SetActorTickEnabled(false);
        return;
    }
    if (!ClaimOwnership())
    {
        SetActorTickEnabled(false);
        return;
    }
    // Set only once ownership is held, so a renderer that was refused does not release another
    // one's claim in EndPlay.
    bInitialized = true;
    // The limits must be applied before PrepareVolume, which sizes the texture from Resolution.
    ApplyLimits();
    PrepareVolume();
    FalloffCache = std::make_shared<FRZ_HeatFalloffCache>();
    RenderState = std::make_shared<FRZ_HeatFieldRenderState>();
    RenderState->ResidualHeat = 1.0f;
    RenderState->Pool = GThreadPool.Get();
    AccumulatedTime = 0.0f;
    // Without history the first update starts from a cleared field, and its offset from LastCenter
    // is ignored.
    bHasHistory = false;
    WriteParams(0.0f);
}

void ARZ_HeatFieldRenderer::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (bInitialized)
    {
        // The live flag goes to 0 before the volume is given up, so materials are told first that
        // the field has ended.
        WriteParams(0.0f);
        HeatFieldOwners().Remove(TWeakObjectPtr<UTextureRenderTargetVolume>(HeatVolume.Get()));
        URZ_HeatFieldSubsystem* Subsystem = GetWorld() ? GetWorld()->GetSubsystem<URZ_HeatFieldSubsystem>() : nullptr;
        if (Subsystem && Subsystem->ActiveRenderer.Get() == this) Subsystem->ActiveRenderer = nullptr;
        FalloffCache.reset();
        // Updates still in the queue hold their own references to the state, so giving up this one
        // does not pull it from under them.
        EnqueueReleaseHeatField(MoveTemp(RenderState));
        RenderState.reset();
        if (IsValid(HeatVolume.Get())) HeatVolume->UpdateResourceImmediate(true);
        bInitialized = false;
    }
    Super::EndPlay(EndPlayReason);
}

void ARZ_HeatFieldRenderer::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    // A volume or collection destroyed while playing leaves nothing to update.
    if (!bInitialized || !IsValid(HeatVolume.Get()) || !IsValid(ParameterCollection.Get())) return;
    if (CVarHeatFieldUpdateEnabled.GetValueOnGameThread() == 0)
    {
        // Time spent frozen is not counted, so the first update after resuming does not make one
        // large jump. History and LastCenter stay, so the old field can still be shifted to the
        // new centre.
        AccumulatedTime = 0.0f;
        return;
    }
    APlayerCameraManager* Camera = GetWorld() ? FindViewerCamera(*GetWorld()) : nullptr;
    if (!Camera)
    {
        WriteParams(0.0f);
        AccumulatedTime = 0.0f;
        // Dropping the history makes the field start cleared when a camera is found again.
        bHasHistory = false;
        return;
    }
    const double CellSize = static_cast<double>(WorldSize) / static_cast<double>(Resolution);
    const FVector Location = Camera->GetCameraLocation();
    const FVector Center(SnapToCell(Location.X, CellSize), SnapToCell(Location.Y, CellSize), SnapToCell(Location.Z, CellSize));
    AccumulatedTime += DeltaSeconds;
    // An update runs when the interval has passed, or at once when the camera enters another cell.
    // Since the steps come from the time gathered so far, early updates take smaller steps and the
    // rate of change stays the same.
    if (bHasHistory && AccumulatedTime < UpdateInterval && Center.Equals(LastCenter, 0.01)) return;
    Update(Center, StepFor(AccumulatedTime, BuildupTime), StepFor(AccumulatedTime, CooldownTime));
}

// Reads VolumeMin and LastCenter, so Update must set both before the call. A valid sphere
// component replaces the source's own position and radius.
void ARZ_HeatFieldRenderer::GatherCandidates(TArray<FRZ_HeatSourceCandidate>& OutCandidates) const
{
    URZ_HeatFieldSubsystem* Subsystem = GetWorld()->GetSubsystem<URZ_HeatFieldSubsystem>();
    if (!Subsystem) return;
    for (const TWeakObjectPtr<URZ_HeatSourceComponent>& Entry : Subsystem->Sources)
    {
        const URZ_HeatSourceComponent* Source = Entry.Get();
        if (!IsValid(Source) || !Source->bHeatEnabled) continue;
        const USphereComponent* Sphere = Source->SourceSphere.Get();
        const bool bSphere = IsValid(Sphere);
        float Radius = Source->Radius;
        if (bSphere)
        {
            const FVector Scale = Sphere->GetComponentScale();
            // The smallest axis scale is used, with its sign ignored: a radius of 50 scaled by (2,
            // -1, 3) stays 50.
            Radius = Sphere->SphereRadius * static_cast<float>(FMath::Min(FMath::Abs(Scale.X), FMath::Min(FMath::Abs(Scale.Y), FMath::Abs(Scale.Z))));
        }
        const FVector Position = bSphere ? Sphere->GetComponentLocation() : Source->GetComponentLocation();
        if (!std::isfinite(Radius) || !(Radius > 0.0f) || !IsFinite(Position)) continue;
        // Skips spheres that do not reach the cube: a centre 120 outside one face with a radius of
        // 100 gives 14400 > 10000. This comes before GetHeatStrength, which may run an overriding
        // event.
        if (DistanceSquaredToCube(Position, VolumeMin, WorldSize) > static_cast<double>(Radius) * Radius) continue;
        const float Strength = Source->GetHeatStrength();
        if (!std::isfinite(Strength) || !(Strength > 0.0f)) continue;
        // Strength is capped at 1 because the residual heat estimate takes 1 as the most a cell
        // can hold.
        OutCandidates.Add({Source, Position, Radius, FMath::Min(Strength, 1.0f), FVector::DistSquared(Position, LastCenter)});
    }
}

void ARZ_HeatFieldRenderer::Update(const FVector& Center, float BuildupStep, float CooldownStep)
{
    const double CellSize = static_cast<double>(WorldSize) / static_cast<double>(Resolution);
    FIntVector HistoryOffset;
    for (int32 Axis = 0; Axis < 3; ++Axis)
    {
        // The clamp keeps a long teleport from overflowing the integer cast, and an offset of
        // Resolution already means no overlap. With cells of 100, a move of 300 gives 3.
        const double Cells = FMath::Clamp((Center[Axis] - LastCenter[Axis]) / CellSize, -static_cast<double>(Resolution), static_cast<double>(Resolution));
        HistoryOffset[Axis] = static_cast<int32>(std::floor(Cells + 0.5));
    }
    AccumulatedTime = 0.0f;
    // The offset above needs the old centre, while gathering below needs the new one, so the
    // change belongs between them.
    LastCenter = Center;
    VolumeMin = Center - FVector(WorldSize / 2.0);

    TArray<FRZ_HeatSourceCandidate> Candidates;
    GatherCandidates(Candidates);
    DroppedSourceCount = RankHeatSourceCandidates(Candidates, MaxSources);
    ActiveSourceCount = Candidates.Num();

    FalloffCache->BeginUpdate();
    FRZ_HeatFieldUpdateInputs Inputs;
    Inputs.SourceData.Reserve(Candidates.Num() * RZHeatFieldCS::FloatsPerSource);
    Inputs.FalloffSamples.Reserve(Candidates.Num() * RZHeatFalloffSampleCount);
    for (const FRZ_HeatSourceCandidate& Candidate : Candidates)
    {
        // Positions relative to the cube's corner stay small, which keeps float precision when the
        // world location is large.
        const FVector Local = Candidate.Position - VolumeMin;
        const float Inner = Candidate.Source->InnerRadiusFraction;
        const float Record[RZHeatFieldCS::FloatsPerSource] = {static_cast<float>(Local.X), static_cast<float>(Local.Y), static_cast<float>(Local.Z),
                                                               Candidate.Radius, std::isfinite(Inner) ? FMath::Clamp(Inner, 0.0f, 1.0f) : 0.0f,
                                                               0.0f, 0.0f, 0.0f};
        for (float Value : Record) Inputs.SourceData.Add(Value);
        // Strength is folded into the samples, so a change in strength alters them and causes a
        // rebuild. They are copied at once because the reference is valid only until the cache
        // changes.
        for (float Sample : GetHeatFalloffSamples(*FalloffCache, *Candidate.Source)) Inputs.FalloffSamples.Add(Sample * Candidate.Strength);
    }
    Inputs.Resource = HeatVolume->GameThread_GetRenderTargetResource();
    Inputs.Resolution = Resolution;
    Inputs.SourceCount = ActiveSourceCount;
    Inputs.WorldSize = WorldSize;
    Inputs.BuildupStep = BuildupStep;
    Inputs.CooldownStep = CooldownStep;
    Inputs.bHadHistory = bHasHistory;
    Inputs.HistoryOffset = HistoryOffset;
    for (int32 Axis = 0; Axis < 3; ++Axis) Inputs.Center[Axis] = Center[Axis];
    Inputs.State = RenderState;
    EnqueueBuildHeatField(MoveTemp(Inputs));
    bHasHistory = true;

    // These values let a material turn a world position into volume coordinates as (Position -
    // VolumeMin) / WorldSize. They must match the placement of the update just queued.
    UKismetMaterialLibrary::SetVectorParameterValue(this, ParameterCollection.Get(), HeatFieldMinName(),
                                                    FLinearColor(static_cast<float>(VolumeMin.X), static_cast<float>(VolumeMin.Y),
                                                                 static_cast<float>(VolumeMin.Z), 1.0f / WorldSize));
    WriteParams(1.0f);
}
