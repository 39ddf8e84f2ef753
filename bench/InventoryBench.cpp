// Inventory costs against plain implementations a user would write instead.
//
// BM_AddAndCapacity/W: on an empty W x W grid, W*W/2 adds (every fourth a 2 x 2 crate, the others
// 7 stones stacking to 20) and then the capacity query for each of the two item types; the
// reference is a plain grid of (type, count, top-left) cells with the same placement rules.
// Counters: ns per add (with its share of the queries), and engine / reference.
//
// BM_OneChangedStack/N: an inventory of N cells, each holding its own stack (N item instances),
// replicated to one connection; each iteration changes one stack and writes that connection's
// update. The reference sends the whole list of N counts (what replicating a plain array of the
// cells would send). Counters: bytes per update of each, the time of each, and the ratio.
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "UObject/ReflectionBuilder.h"

#include "BenchPair.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
URZ_ItemFragment_InventoryData* AddData(URZ_InventoryItemDefinition* Definition, int32 Max, FIntPoint Size)
{
    URZ_ItemFragment_InventoryData* Data = Definition->CreateDefaultSubobject<URZ_ItemFragment_InventoryData>(TEXT("InventoryData"));
    Data->MaxStackSize = Max;
    Data->ItemSize = Size;
    Definition->Fragments.Add(Data);
    return Data;
}
}

class UBenchStone : public URZ_InventoryItemDefinition
{
    DECLARE_CLASS(UBenchStone, URZ_InventoryItemDefinition)

public:
    UBenchStone() { AddData(this, 20, FIntPoint(1, 1)); }
};
IMPLEMENT_CLASS(UBenchStone);

class UBenchCrate : public URZ_InventoryItemDefinition
{
    DECLARE_CLASS(UBenchCrate, URZ_InventoryItemDefinition)

public:
    UBenchCrate() { AddData(this, 5, FIntPoint(2, 2)); }
};
IMPLEMENT_CLASS(UBenchCrate);

class ABenchHolder : public AActor
{
    DECLARE_CLASS(ABenchHolder, AActor)

public:
    ABenchHolder()
    {
        bReplicates = true;
        Inventory = CreateDefaultSubobject<URZ_InventoryComponent>(TEXT("Inventory"));
    }
    TObjectPtr<URZ_InventoryComponent> Inventory;
};
IMPLEMENT_CLASS(ABenchHolder).Property("Inventory", &ThisClass::Inventory);

namespace
{
struct FBenchEngine
{
    FEngineLoop Loop;
    FBenchEngine() { Loop.Init({}); }
    ~FBenchEngine() { Loop.Exit(); }
    static std::unique_ptr<FBenchEngine>& Instance()
    {
        static std::unique_ptr<FBenchEngine> Engine;
        return Engine;
    }
    static FBenchEngine& Get()
    {
        if (!Instance()) Instance() = std::make_unique<FBenchEngine>();
        return *Instance();
    }
};

// The plain reference: cells of (type, count, top-left), first-fit placement, merge only when the
// whole share fits.
struct FPlainGrid
{
    struct FType
    {
        int32 Max;
        int32 W;
        int32 H;
    };
    struct FCell
    {
        int32 Type = -1;
        int32 Count = 0;
        int32 Top = -1;
    };
    int32 W = 0;
    int32 H = 0;
    std::vector<FCell> Cells;
    std::vector<FType> Types{{20, 1, 1}, {5, 2, 2}};

    void Reset(int32 InW, int32 InH)
    {
        W = InW;
        H = InH;
        Cells.assign(static_cast<size_t>(W * H), FCell());
    }
    bool Free(int32 X, int32 Y, const FType& T) const
    {
        if (X + T.W > W || Y + T.H > H) return false;
        for (int32 R = 0; R < T.H; ++R)
            for (int32 C = 0; C < T.W; ++C)
                if (Cells[static_cast<size_t>((X + C) + (Y + R) * W)].Type >= 0) return false;
        return true;
    }
    bool Add(int32 Type, int32 Count)
    {
        const FType& T = Types[static_cast<size_t>(Type)];
        while (Count > 0)
        {
            const int32 K = std::min(Count, T.Max);
            int32 At = -1;
            for (int32 I = 0; I < W * H && At < 0; ++I)
            {
                const FCell& Cell = Cells[static_cast<size_t>(I)];
                if (Cell.Type == Type && Cell.Top == I && Cell.Count + K <= T.Max) At = I;
            }
            if (At >= 0)
            {
                for (int32 R = 0; R < T.H; ++R)
                    for (int32 C = 0; C < T.W; ++C) Cells[static_cast<size_t>(At + C + R * W)].Count += K;
            }
            else
            {
                for (int32 I = 0; I < W * H && At < 0; ++I)
                    if (Free(I % W, I / W, T)) At = I;
                if (At < 0) return false;
                for (int32 R = 0; R < T.H; ++R)
                    for (int32 C = 0; C < T.W; ++C) Cells[static_cast<size_t>(At + C + R * W)] = {Type, K, At};
            }
            Count -= K;
        }
        return true;
    }
    int32 Capacity(int32 Type) const
    {
        const FType& T = Types[static_cast<size_t>(Type)];
        int32 Room = 0;
        for (int32 I = 0; I < W * H; ++I)
        {
            const FCell& Cell = Cells[static_cast<size_t>(I)];
            if (Cell.Type == Type && Cell.Top == I) Room += T.Max - Cell.Count;
        }
        std::vector<char> Taken(Cells.size(), 0);
        for (size_t I = 0; I < Cells.size(); ++I) Taken[I] = Cells[I].Type >= 0;
        int32 Stacks = 0;
        for (int32 Y = 0; Y + T.H <= H; ++Y)
        {
            for (int32 X = 0; X + T.W <= W; ++X)
            {
                bool bFree = true;
                for (int32 R = 0; R < T.H && bFree; ++R)
                    for (int32 C = 0; C < T.W && bFree; ++C) bFree = !Taken[static_cast<size_t>((X + C) + (Y + R) * W)];
                if (!bFree) continue;
                for (int32 R = 0; R < T.H; ++R)
                    for (int32 C = 0; C < T.W; ++C) Taken[static_cast<size_t>((X + C) + (Y + R) * W)] = 1;
                ++Stacks;
            }
        }
        return Room + Stacks * T.Max;
    }
};

void BM_AddAndCapacity(benchmark::State& State)
{
    FBenchEngine& Engine = FBenchEngine::Get();
    const int32 Side = static_cast<int32>(State.range(0));
    const int32 Adds = Side * Side / 2;
    ABenchHolder* Holder = Engine.Loop.GetWorld()->SpawnActor<ABenchHolder>();
    URZ_InventoryComponent* Inventory = Holder->Inventory;
    Inventory->SetInventorySize(FIntPoint(Side, Side));
    FPlainGrid Plain;
    int64_t Check = 0;
    TW::Bench::RunPaired(
        State, Adds,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            for (int32 I = 0; I < Adds; ++I)
            {
                if (I % 4 == 0) Inventory->AddItemDefinition(UBenchCrate::StaticClass(), 1);
                else Inventory->AddItemDefinition(UBenchStone::StaticClass(), 7);
            }
            Check += Inventory->GetAvailableCapacityForItemDefinition(UBenchStone::StaticClass());
            Check += Inventory->GetAvailableCapacityForItemDefinition(UBenchCrate::StaticClass());
            Watch.Stop();
            Inventory->RemoveAllItemsFromInventory();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Plain.Reset(Side, Side);
            Watch.Start();
            for (int32 I = 0; I < Adds; ++I) Plain.Add(I % 4 == 0 ? 1 : 0, I % 4 == 0 ? 1 : 7);
            Check -= Plain.Capacity(0);
            Check -= Plain.Capacity(1);
            Watch.Stop();
        });
    // Both sides place and count alike.
    if (Check != 0) State.SkipWithError("the inventory and the plain grid disagree on capacity");
    Holder->Destroy();
}
BENCHMARK(BM_AddAndCapacity)->Arg(10)->Arg(20)->Arg(30)->Arg(40)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_OneChangedStack(benchmark::State& State)
{
    FBenchEngine& Engine = FBenchEngine::Get();
    const int32 Cells = static_cast<int32>(State.range(0));
    const int32 Side = static_cast<int32>(std::lround(std::sqrt(static_cast<double>(Cells))));
    ABenchHolder* Holder = Engine.Loop.GetWorld()->SpawnActor<ABenchHolder>();
    URZ_InventoryComponent* Inventory = Holder->Inventory;
    Inventory->SetInventorySize(FIntPoint(Side, Side));
    // One stack per cell: the merge rule puts a new 20 into a cell of its own each time.
    for (int32 I = 0; I < Side * Side; ++I) Inventory->AddItemDefinition(UBenchStone::StaticClass(), 20);
    FRZ_InventoryList& List = const_cast<FRZ_InventoryList&>(Inventory->GetInventoryList());

    // The connection's state after the first full send.
    TSharedPtr<INetDeltaBaseState> State0;
    {
        FBitWriter Writer;
        FNetDeltaSerializeInfo Parms;
        Parms.Writer = &Writer;
        Parms.NewState = &State0;
        List.NetDeltaSerialize(Parms);
    }
    std::vector<int32> PlainCounts(static_cast<size_t>(Side * Side), 20);
    std::vector<uint8> PlainBytes;
    double EngineBytes = 0.0;
    double ReferenceBytes = 0.0;
    int64_t Round = 0;
    TW::Bench::RunPaired(
        State, 1,
        [&](TW::Bench::FStopwatch& Watch) {
            const int32 Cell = static_cast<int32>((Round * 7919) % (Side * Side));
            Watch.Start();
            Inventory->AddToExistingStack(Cell, (Round % 2 == 0) ? -1 : 1);
            FBitWriter Writer;
            FNetDeltaSerializeInfo Parms;
            Parms.Writer = &Writer;
            Parms.OldState = State0.get();
            TSharedPtr<INetDeltaBaseState> Next;
            Parms.NewState = &Next;
            List.NetDeltaSerialize(Parms);
            Watch.Stop();
            State0 = Next;
            EngineBytes += static_cast<double>((Writer.GetNumBits() + 7) / 8);
        },
        [&](TW::Bench::FStopwatch& Watch) {
            const size_t Cell = static_cast<size_t>((Round * 7919) % (Side * Side));
            Watch.Start();
            PlainCounts[Cell] += (Round % 2 == 0) ? -1 : 1;
            PlainBytes.clear();
            for (const int32 Count : PlainCounts)
            {
                uint32 V = static_cast<uint32>(Count);
                do
                {
                    PlainBytes.push_back(static_cast<uint8>((V & 0x7f) | (V > 0x7f ? 0x80 : 0)));
                    V >>= 7;
                } while (V);
            }
            benchmark::DoNotOptimize(PlainBytes.data());
            Watch.Stop();
            ReferenceBytes += static_cast<double>(PlainBytes.size());
            ++Round;
        });
    const double Iterations = static_cast<double>(State.iterations());
    State.counters["engine_bytes"] = Iterations > 0 ? EngineBytes / Iterations : 0.0;
    State.counters["ref_bytes"] = Iterations > 0 ? ReferenceBytes / Iterations : 0.0;
    State.counters["items"] = Side * Side;
    Holder->Destroy();
}
BENCHMARK(BM_OneChangedStack)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FBenchEngine::Instance().reset();
    return 0;
}
