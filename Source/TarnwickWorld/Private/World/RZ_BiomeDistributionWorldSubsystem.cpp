/*
 * Samples voxel metadata on a regular grid and turns it into the share each biome has in an area.
 * RequestBiomeDistribution answers from a per-cell cache or sends an asynchronous voxel query,
 * whose samples ComputeBiomeDistribution sums into fractions and StoreBiomeDistribution caches
 * before telling the caller. RequestSamples uses the same grid but hands over the raw results
 * without caching them. Initialize gathers the biome metadata up front, since a query without
 * explicit sources is built from that list. The HUD debug hook reads the same cache and starts no
 * query of its own.
 */
#include "World/RZ_BiomeDistributionWorldSubsystem.h"

#include "Engine/AssetManager.h"
#include "Engine/Canvas.h"
#include "GameFramework/HUD.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Libraries/RZ_ActorGridBlueprintFunctionLibrary.h"
#include "PCG/RZ_LocationsPlacer.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelSubsystem.h"

#include <cmath>

IMPLEMENT_STRUCT(FRZ_BiomeDistributionResult).Property("BiomeDistribution", &FRZ_BiomeDistributionResult::BiomeDistribution);

namespace
{
// Sample values below this count as absent.
constexpr float MinimumSampleValue = 0.0001f;
}

// Points lie on multiples of Step in world space, not relative to the centre, so overlapping areas
// with the same step share their points. With centre 0, half extent 250 and step 100 the indices
// run from ceil(-2.5) = -2 to floor(2.5) = 2 on each axis, giving 5 x 5 = 25 points from -200 to
// 200. An area that fits between two multiples yields no points. Z is 0 throughout.
TArray<FVector> URZ_BiomeDistributionWorldSubsystem::MakeSamplePoints(const FRZ_VoxelSampleSettings& Settings)
{
    TArray<FVector> Points;
    const double Step = Settings.Step;
    // The negated comparison refuses NaN along with zero and negative steps; the divisions below
    // need a finite, positive step.
    if (!(Step > 0.0) || !std::isfinite(Step)) return Points;
    const int64 FirstI = static_cast<int64>(std::ceil((Settings.Center.X - Settings.HalfExtent.X) / Step));
    const int64 LastI = static_cast<int64>(std::floor((Settings.Center.X + Settings.HalfExtent.X) / Step));
    const int64 FirstJ = static_cast<int64>(std::ceil((Settings.Center.Y - Settings.HalfExtent.Y) / Step));
    const int64 LastJ = static_cast<int64>(std::floor((Settings.Center.Y + Settings.HalfExtent.Y) / Step));
    if (LastI < FirstI || LastJ < FirstJ) return Points;
    Points.Reserve(static_cast<int32>((LastI - FirstI + 1) * (LastJ - FirstJ + 1)));
    for (int64 I = FirstI; I <= LastI; ++I)
    {
        for (int64 J = FirstJ; J <= LastJ; ++J)
        {
            Points.Add(FVector(static_cast<double>(I) * Step, static_cast<double>(J) * Step, 0.0));
        }
    }
    return Points;
}

// Sends one query and passes the raw samples on. OnCompleted is called only for a non-empty
// result: without a voxel subsystem, or when no sample comes back, the request ends without a
// call.
void URZ_BiomeDistributionWorldSubsystem::RequestSamples(FRZ_VoxelSampleRequest Request) const
{
    const UVoxelSubsystem* Voxel = UVoxelSubsystem::Get(GetWorld());
    if (!Voxel) return;
    const FRZ_VoxelQueryData QueryData = Request.Settings.VoxelQueryData.IsSet() ? Request.Settings.VoxelQueryData.GetValue()
                                                                                  : FRZ_VoxelQueryData();
    TArray<const UVoxelMetadata*> Metadata;
    for (const TObjectPtr<UVoxelMetadata>& Entry : QueryData.MetadataToQuery)
    {
        if (Entry) Metadata.Add(Entry.Get());
    }
    // With bCompleteOffGameThread set, the callback may run on any thread, so it must not touch
    // state that belongs to the game thread.
    const EVoxelFutureThread Thread = Request.Settings.bCompleteOffGameThread ? EVoxelFutureThread::AnyThread : EVoxelFutureThread::GameThread;
    Voxel->MultiQuery(QueryData.StackLayer, MakeSamplePoints(Request.Settings), MoveTemp(Metadata), GradientStep, Thread)
        .Next([OnCompleted = MoveTemp(Request.OnCompleted)](FVoxelQueryResults Results) mutable
              {
                  if (Results.Num() > 0 && OnCompleted) OnCompleted(MoveTemp(Results));
              });
}

void URZ_BiomeDistributionWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    GatherQuerySources();
    // The delegate is static and outlives this subsystem, so the handle is kept for Deinitialize
    // to remove the listener again. The lambda selects the canvas overload of OnShowDebugInfo.
    ShowDebugInfoHandle = AHUD::OnShowDebugInfo.AddWeakLambda(
        this, [this](AHUD* HUD, UCanvas* Canvas, const FDebugDisplayInfo& DisplayInfo, float& YL, float& YPos) { OnShowDebugInfo(HUD, Canvas, DisplayInfo, YL, YPos); });
}

void URZ_BiomeDistributionWorldSubsystem::Deinitialize()
{
    AHUD::OnShowDebugInfo.Remove(ShowDebugInfoHandle);
    ShowDebugInfoHandle.Reset();
    Super::Deinitialize();
}

void URZ_BiomeDistributionWorldSubsystem::GatherQuerySources()
{
    BiomeMetadataList.Reset();
    const UAssetManager* Manager = UAssetManager::GetIfInitialized();
    if (!Manager) return;
    TArray<FPrimaryAssetId> Ids;
    Manager->GetPrimaryAssetIdList(URZ_LocationsPlacer::BiomeAssetType, Ids);
    // A lookup that yields no float metadata adds a null entry; RequestBiomeDistribution drops
    // those before it queries.
    for (const FPrimaryAssetId& Id : Ids) BiomeMetadataList.Add(Manager->GetPrimaryAssetObject<UVoxelFloatMetadata>(Id));
}

// OnReady runs before this method returns on a cache hit or without a voxel subsystem, and
// otherwise once the samples arrive, so callers must cope with both. The cache key is the grid
// cell that holds Query.Center.
void URZ_BiomeDistributionWorldSubsystem::RequestBiomeDistribution(const FRZ_BiomeDistributionQuery& Query, FOnBiomeDistributionReady OnReady)
{
    const FIntPoint Cell = URZ_ActorGridBlueprintFunctionLibrary::GetGridCoordinatesForLocation(Query.Center);
    if (const FRZ_BiomeDistributionResult* Cached = CachedBiomeDistributions.Find(Cell))
    {
        OnReady.ExecuteIfBound(*Cached);
        return;
    }
    const UVoxelSubsystem* Voxel = UVoxelSubsystem::Get(GetWorld());
    if (!Voxel)
    {
        OnReady.ExecuteIfBound(FRZ_BiomeDistributionResult());
        return;
    }
    FRZ_VoxelSampleSettings Settings;
    Settings.Center = FVector2D(Query.Center.X, Query.Center.Y);
    Settings.HalfExtent = FVector2D(Query.Extent.X, Query.Extent.Y);
    Settings.Step = Query.SampleSpacing;
    FRZ_VoxelQueryData Sources;
    if (Query.ExplicitSources.IsSet())
    {
        Sources = Query.ExplicitSources.GetValue();
    }
    else
    {
        Sources.StackLayer.Stack = SampledLayerStack;
        Sources.StackLayer.Layer = SampledLayer;
        for (const TObjectPtr<UVoxelFloatMetadata>& Metadata : BiomeMetadataList) Sources.MetadataToQuery.Add(Metadata);
    }
    TArray<const UVoxelMetadata*> Metadata;
    for (const TObjectPtr<UVoxelMetadata>& Entry : Sources.MetadataToQuery)
    {
        if (Entry) Metadata.Add(Entry.Get());
    }
    // The mix is computed and stored on the game thread, whatever thread the samples arrive on.
    Voxel->MultiQuery(Sources.StackLayer, MakeSamplePoints(Settings), MoveTemp(Metadata), GradientStep, EVoxelFutureThread::GameThread)
        .Next([WeakThis = TWeakObjectPtr<URZ_BiomeDistributionWorldSubsystem>(this), Cell, OnReady = MoveTemp(OnReady)](FVoxelQueryResults Samples)
              {
                  // The subsystem can be gone by the time the samples arrive; OnReady is then not
                  // called.
                  URZ_BiomeDistributionWorldSubsystem* This = WeakThis.Get();
                  if (!This) return;
                  // No samples gives an empty answer that is not cached, so the next request for
                  // this cell queries again.
                  if (Samples.IsEmpty())
                  {
                      OnReady.ExecuteIfBound(FRZ_BiomeDistributionResult());
                      return;
                  }
                  This->StoreBiomeDistribution(Cell, ComputeBiomeDistribution(Samples), OnReady);
              });
}

FRZ_BiomeDistributionResult URZ_BiomeDistributionWorldSubsystem::ComputeBiomeDistribution(const FVoxelQueryResults& Samples)
{
    const TArrayView<const UVoxelMetadata* const> Queried = Samples.GetMetadata();
    TArray<double> Sums;
    Sums.SetNumZeroed(Queried.Num());
    double Total = 0.0;
    for (int32 Point = 0; Point < Samples.Num(); ++Point)
    {
        const FVoxelMetadataValues Values = Samples.MetadataToValue(Point);
        for (int32 Index = 0; Index < Queried.Num(); ++Index)
        {
            if (!Cast<UVoxelFloatMetadata>(Queried[Index])) continue;
            const FVoxelMetadataValue* Value = Values.Find(Queried[Index]);
            // Negated so that a NaN sample is skipped too; one NaN would otherwise spoil the total
            // and with it every share.
            if (!Value || !(Value->GetFloat() >= MinimumSampleValue)) continue;
            Sums[Index] += Value->GetFloat();
            Total += Value->GetFloat();
        }
    }
    FRZ_BiomeDistributionResult Result;
    // Nothing counted means an empty mix, and no division by zero.
    if (!(Total > 0.0)) return Result;
    for (int32 Index = 0; Index < Queried.Num(); ++Index)
    {
        if (Sums[Index] <= 0.0) continue;
        UVoxelFloatMetadata* Metadata = const_cast<UVoxelFloatMetadata*>(Cast<UVoxelFloatMetadata>(Queried[Index]));
        // Adding to the entry instead of assigning it merges metadata that was queried twice.
        Result.BiomeDistribution.FindOrAdd(Metadata) += static_cast<float>(Sums[Index] / Total);
    }
    return Result;
}

// Caches before calling back, so a listener that asks for the same cell again gets the stored
// result. An older entry for the cell is replaced.
void URZ_BiomeDistributionWorldSubsystem::StoreBiomeDistribution(FIntPoint Cell, const FRZ_BiomeDistributionResult& Result,
                                                                 const FOnBiomeDistributionReady& OnReady)
{
    CachedBiomeDistributions.Add(Cell, Result);
    OnReady.ExecuteIfBound(Result);
}

// Without a HUD, controller or pawn the viewer counts as standing at the world origin.
FIntPoint URZ_BiomeDistributionWorldSubsystem::GetViewerCell(const AHUD* HUD) const
{
    FVector Viewer = FVector::ZeroVector;
    const APlayerController* Controller = HUD ? HUD->GetOwningPlayerController() : nullptr;
    if (const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr) Viewer = Pawn->GetActorLocation();
    return URZ_ActorGridBlueprintFunctionLibrary::GetGridCoordinatesForLocation(Viewer);
}

void URZ_BiomeDistributionWorldSubsystem::OnShowDebugInfo(const AHUD* HUD, TArray<FString>& OutLines) const
{
    if (!HUD || !HUD->ShouldDisplayDebug(FName(TEXT("BiomeDistribution")))) return;
    OutLines.Append(BuildDebugLines(GetViewerCell(HUD)));
}

void URZ_BiomeDistributionWorldSubsystem::OnShowDebugInfo(AHUD* HUD, UCanvas* Canvas, const FDebugDisplayInfo& DisplayInfo, float& YL, float& YPos)
{
    if (!Canvas || !DisplayInfo.IsDisplayOn(FName(TEXT("BiomeDistribution")))) return;
    // Only the HUDs of this world's players show this world's cells.
    if (HUD && HUD->GetWorld() != GetWorld()) return;
    const FIntPoint Cell = GetViewerCell(HUD);
    const TArray<FString> Lines = BuildDebugLines(Cell);
    const bool bCached = CachedBiomeDistributions.Contains(Cell);
    FDisplayDebugManager& Display = Canvas->DisplayDebugManager;
    for (int32 Index = 0; Index < Lines.Num(); ++Index)
    {
        // The title is yellow; the lines below it are green for a cached cell and red for the line
        // that says nothing is cached.
        Display.SetDrawColor(Index == 0 ? FColor::Yellow : bCached ? FColor::Green : FColor::Red);
        Display.DrawString(Lines[Index]);
    }
    // Hands the new drawing position back, so that whatever is drawn next starts below these
    // lines.
    YPos = Display.GetYPos();
}

// Fractions are stored from 0 to 1 and printed as percentages, so 0.25 reads 25.00%.
TArray<FString> URZ_BiomeDistributionWorldSubsystem::BuildDebugLines(FIntPoint Cell) const
{
    TArray<FString> Lines;
    Lines.Add(FString::Printf(TEXT("--- Biome Distribution for Cell (%d, %d) ---"), Cell.X, Cell.Y));
    const FRZ_BiomeDistributionResult* Cached = CachedBiomeDistributions.Find(Cell);
    if (!Cached)
    {
        Lines.Add(TEXT("No cached biome distribution result for this cell."));
        return Lines;
    }
    for (const auto& [Metadata, Fraction] : Cached->BiomeDistribution)
    {
        Lines.Add(FString::Printf(TEXT("  %s: %.2f%%"), Metadata ? *Metadata->GetName() : TEXT("None"), Fraction * 100.0f));
    }
    return Lines;
}

IMPLEMENT_CLASS(URZ_BiomeDistributionWorldSubsystem)
    .Property("CachedBiomeDistributions", &ThisClass::CachedBiomeDistributions)
    .Property("SampledLayerStack", &ThisClass::SampledLayerStack)
    .Property("SampledLayer", &ThisClass::SampledLayer)
    .Property("BiomeMetadataList", &ThisClass::BiomeMetadataList);
