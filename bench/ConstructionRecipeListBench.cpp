// The replicated recipe list's two costs beside a plain byte copy of the same data, which is what a
// user would reach for to ship a list of known ids:
//   - building the recipe catalog of 5,000 ids (sorted, hashed and digested) against copying the
//     ids' texts;
//   - a client receiving 2,000 recipes from scratch (written and read as compact ids, at most 512
//     per update, so four updates) against copying their 2,000 compact ids out and back.
#include "BenchPair.h"
#include "Crafting/RZ_ReplicatedRecipeList.h"
#include "Engine/AssetManager.h"
#include "Net/PackageMap.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The same index gives the same id in each call, for example BenchRecipe_7 for 7, so the catalog
// and the published list agree on their ids without sharing an array.
FPrimaryAssetId BenchRecipe(int32 Index)
{
    return FPrimaryAssetId(FPrimaryAssetType(RZRecipeIds::RecipeAssetType), FName(*(FString(TEXT("BenchRecipe_")) + FString::FromInt(Index))));
}

TArray<FPrimaryAssetId> CatalogIds(int32 Count)
{
    TArray<FPrimaryAssetId> Ids;
    // Out of order, as a content scan finds them.
    for (int32 I = 0; I < Count; ++I) Ids.Add(BenchRecipe((I * 7919) % Count));
    return Ids;
}

// Starts from a fresh asset manager, so ids of an earlier call are not carried over. Each id gets
// a package.object path such as /Game/Crafting/BenchRecipe_7.BenchRecipe_7.
void InstallCatalog(const TArray<FPrimaryAssetId>& Ids)
{
    UAssetManager::UninstallAssetManager();
    UAssetManager::InstallAssetManager(UAssetManager::StaticClass());
    for (const FPrimaryAssetId& Id : Ids)
    {
        const FString Name = Id.PrimaryAssetName.ToString();
        UAssetManager::Get().AddPrimaryAsset(Id, FSoftObjectPath(FString(TEXT("/Game/Crafting/")) + Name + TEXT(".") + Name));
    }
}

void BM_RecipeCatalogBuild(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    const TArray<FPrimaryAssetId> Ids = CatalogIds(Count);
    // The reference's data: the id texts end to end, each closed by a zero byte, so one memcpy
    // moves them all.
    std::string Texts;
    for (const FPrimaryAssetId& Id : Ids)
    {
        Texts += RZRecipeIds::GetIdentifierText(Id).ToStdString();
        Texts.push_back('\0');
    }
    std::vector<char> Copy(Texts.size());
    TW::Bench::RunPaired(
        State, Count,
        [&](TW::Bench::FStopwatch& Watch) {
            // A new catalog each round, made before the clock starts, so Rebuild never meets the
            // result of an earlier round.
            FRZ_RecipeCatalog Catalog;
            Watch.Start();
            Catalog.Rebuild(Ids);
            Watch.Stop();
            benchmark::DoNotOptimize(Catalog.Digest);
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            std::memcpy(Copy.data(), Texts.data(), Texts.size());
            // Makes the compiler treat the copied bytes as observed, so it cannot drop the memcpy.
            benchmark::ClobberMemory();
            Watch.Stop();
            benchmark::DoNotOptimize(Copy.data());
        });
}
BENCHMARK(BM_RecipeCatalogBuild)->Arg(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RecipeListDelta(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    InstallCatalog(CatalogIds(5000));
    UPackageMap* Connection = NewObject<UPackageMap>(GetTransientPackage(), UPackageMap::StaticClass(), NAME_None);
    // Only a raw pointer holds the map, so rooting keeps it from garbage collection until
    // RemoveFromRoot below.
    Connection->AddToRoot();
    // Confirms the local catalog's own digest for this connection, so the catalog has to be
    // installed first.
    FRZ_RecipeCatalog::Get().ConfirmPeerDigest(Connection, GetRecipeCatalog()->Digest);

    FRZ_ReplicatedRecipeList Server;
    std::vector<uint32> CompactIds;
    for (int32 I = 0; I < Count; ++I)
    {
        URZ_ReplicatedRecipeListMixin::Add(Server, BenchRecipe(I));
        CompactIds.push_back(RZRecipeIds::GetCompactRecipeId(BenchRecipe(I)));
    }
    URZ_ReplicatedRecipeListMixin::Publish(Server);
    std::vector<uint8> Wire(CompactIds.size() * sizeof(uint32));
    std::vector<uint32> Received(CompactIds.size());
    bool bComplete = true;

    TW::Bench::RunPaired(
        State, Count,
        [&](TW::Bench::FStopwatch& Watch) {
            // An empty client and a null base each round make every round a full transfer.
            FRZ_ReplicatedRecipeList Client;
            TSharedPtr<INetDeltaBaseState> Base;
            Watch.Start();
            // The bound ends the loop if the client never becomes ready; 2000 ids at 512 per
            // update need only 4 of the 16 passes.
            for (int32 Update = 0; Update < 16 && !URZ_ReplicatedRecipeListMixin::IsReady(Client); ++Update)
            {
                FBitWriter Out;
                FNetDeltaSerializeInfo Write;
                Write.Writer = &Out;
                // Null on the first pass, then the state the previous pass produced. Base keeps
                // that state alive while the raw pointer is in use.
                Write.OldState = Base.get();
                TSharedPtr<INetDeltaBaseState> NewState;
                Write.NewState = &NewState;
                Write.Map = Connection;
                if (!Server.NetDeltaSerialize(Write)) break;
                Base = NewState;
                // The length is in bits, since the writer may end inside a byte.
                FBitReader In(Out.GetData(), Out.GetNumBits());
                FNetDeltaSerializeInfo Read;
                Read.Reader = &In;
                Client.NetDeltaSerialize(Read);
            }
            Watch.Stop();
            // One short round keeps this false for good, and the benchmark then reports an error
            // after the runs.
            bComplete = bComplete && Client.GetItems().Num() == Count;
            benchmark::DoNotOptimize(Client.GetItems().Num());
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            // Out and back, 2000 ids of 4 bytes are 8000 bytes each way.
            std::memcpy(Wire.data(), CompactIds.data(), Wire.size());
            benchmark::ClobberMemory();
            std::memcpy(Received.data(), Wire.data(), Wire.size());
            benchmark::ClobberMemory();
            Watch.Stop();
            benchmark::DoNotOptimize(Received.data());
        });
    if (!bComplete) State.SkipWithError("the client did not receive every recipe");
    Connection->RemoveFromRoot();
    UAssetManager::UninstallAssetManager();
}
BENCHMARK(BM_RecipeListDelta)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
