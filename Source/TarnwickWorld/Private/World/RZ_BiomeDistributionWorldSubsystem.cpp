#include "World/RZ_BiomeDistributionWorldSubsystem.h"

#include "UObject/ReflectionBuilder.h"
#include "VoxelSubsystem.h"

#include <cmath>

TArray<FVector> URZ_BiomeDistributionWorldSubsystem::MakeSamplePoints(const FRZ_VoxelSampleSettings& Settings)
{
    TArray<FVector> Points;
    const double Step = Settings.Step;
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
    const EVoxelFutureThread Thread = Request.Settings.bCompleteOffGameThread ? EVoxelFutureThread::AnyThread : EVoxelFutureThread::GameThread;
    Voxel->MultiQuery(QueryData.StackLayer, MakeSamplePoints(Request.Settings), MoveTemp(Metadata), GradientStep, Thread)
        .Next([OnCompleted = MoveTemp(Request.OnCompleted)](FVoxelQueryResults Results) mutable
              {
                  if (Results.Num() > 0 && OnCompleted) OnCompleted(MoveTemp(Results));
              });
}

IMPLEMENT_CLASS(URZ_BiomeDistributionWorldSubsystem);
