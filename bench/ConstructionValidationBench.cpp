// Validating a structure template's records: URZ_StructureAsset::ValidateRecords (duplicate pieces
// found through a hash of translation cells) against what a user would write first, the walk that
// compares every piece with every earlier one (the duplicate check alone, the part whose cost grows
// with the square of the records). Both report the same duplicates.
#include "BenchPair.h"
#include "Construction/RZ_StructureAsset.h"
#include "Engine/AssetManager.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
const FPrimaryAssetId BenchWallId(FPrimaryAssetType(TEXT("StructureDefinition")), FName(TEXT("Wall")));

// A template of Count root pieces on a 300-unit grid, one in fifty a duplicate of an earlier piece.
URZ_StructureAsset* MakeTemplate(int32 Count)
{
    URZ_StructureAsset* Asset = NewObject<URZ_StructureAsset>(GetTransientPackage(), URZ_StructureAsset::StaticClass(), NAME_None);
    Asset->AddToRoot();
    Asset->TemplateVersion = 1;
    Asset->LocalBounds = FBox(FVector(-1e6, -1e6, -1e6), FVector(1e6, 1e6, 1e6));
    for (int32 Index = 0; Index < Count; ++Index)
    {
        FStructureRecord Record;
        Record.StructureId = FStructureId(Index + 1);
        Record.AssetId = BenchWallId;
        const int32 Spot = (Index % 50 == 49) ? Index / 2 : Index;
        Record.Transform.SetTranslation(FVector(300.0 * (Spot % 100), 300.0 * (Spot / 100), 0.0));
        Asset->Records.Add(Record);
    }
    return Asset;
}

bool Near(double A, double B) { return std::abs(A - B) <= 0.01; }

// The pairwise walk over plain values: for each piece, the first earlier piece it duplicates.
int32 PairwiseDuplicates(const std::vector<FTransform>& Transforms)
{
    int32 Duplicates = 0;
    for (size_t I = 0; I < Transforms.size(); ++I)
    {
        const FVector& T = Transforms[I].GetTranslation();
        const FQuat& Q = Transforms[I].GetRotation();
        for (size_t J = 0; J < I; ++J)
        {
            const FVector& U = Transforms[J].GetTranslation();
            const FQuat& R = Transforms[J].GetRotation();
            const bool bSameRotation = (Near(Q.X, R.X) && Near(Q.Y, R.Y) && Near(Q.Z, R.Z) && Near(Q.W, R.W)) ||
                                       (Near(Q.X, -R.X) && Near(Q.Y, -R.Y) && Near(Q.Z, -R.Z) && Near(Q.W, -R.W));
            if (Near(T.X, U.X) && Near(T.Y, U.Y) && Near(T.Z, U.Z) && bSameRotation)
            {
                ++Duplicates;
                break;
            }
        }
    }
    return Duplicates;
}

void BM_ValidateRecords(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    UAssetManager::InstallAssetManager();
    UAssetManager::Get().AddPrimaryAsset(BenchWallId, FSoftObjectPath(TEXT("/Game/Structures/Wall.Wall")));
    URZ_StructureAsset* Asset = MakeTemplate(Count);
    std::vector<FTransform> Transforms;
    for (const FStructureRecord& Record : Asset->Records) Transforms.push_back(Record.Transform);
    TW::Bench::RunPaired(
        State, Count,
        [&](TW::Bench::FStopwatch& Watch) {
            TArray<FString> Errors;
            Watch.Start();
            Asset->ValidateRecords(Errors);
            Watch.Stop();
            benchmark::DoNotOptimize(Errors.Num());
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            const int32 Duplicates = PairwiseDuplicates(Transforms);
            Watch.Stop();
            benchmark::DoNotOptimize(Duplicates);
        });
    Asset->RemoveFromRoot();
}
BENCHMARK(BM_ValidateRecords)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
