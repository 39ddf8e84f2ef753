// Inventory costs against plain implementations a user would write instead.
//
// BM_AddAndCapacity/W: on an empty W x W grid, W*W/2 adds (every fourth a 2 x 2 crate, the others
// 7 stones stacking to 20) and then the capacity query for each of the two item types; the
// reference is a plain grid of (type, count, top-left) cells with the same placement rules.
// Counters: ns per add (with its share of the queries), and engine / reference.
//
// BM_AddInstancesAndEmpty/W: the same adds made with item instances of the inventory's owner, then
// every item taken out; the reference is the plain grid's adds and its clearing. Counters as above.
//
// BM_OneChangedStack/N: an inventory of about N cells, each holding its own stack of 20 (N item
// instances, 20 N items), replicated to one client; each iteration changes one stack and runs the
// server's frame. The reference is the same counts as a plain replicated array with one element
// changed. Counters: bytes the server sent per frame for each, the frame time of each, and the
// ratio. (An actor's first bunch holds all its sub-objects, and the driver sends at most 256 KiB in
// one bunch: about 2,000 instances.)
#include "Engine/EngineLoop.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Inventory/RZ_InventoryComponent.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "UObject/ReflectionBuilder.h"

#include "BenchPair.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
        bAlwaysRelevant = true;
        NetUpdateFrequency = 1000.0f;
        Inventory = CreateDefaultSubobject<URZ_InventoryComponent>(TEXT("Inventory"));
    }
    TObjectPtr<URZ_InventoryComponent> Inventory;
};
IMPLEMENT_CLASS(ABenchHolder).Property("Inventory", &ThisClass::Inventory);

// What a user would write instead: the counts as a plain replicated array.
class ABenchPlainHolder : public AActor
{
    DECLARE_CLASS(ABenchPlainHolder, AActor)

public:
    ABenchPlainHolder()
    {
        bReplicates = true;
        bAlwaysRelevant = true;
        NetUpdateFrequency = 1000.0f;
    }
    TArray<int32> Counts;
};
IMPLEMENT_CLASS(ABenchPlainHolder).Property("Counts", &ThisClass::Counts).Replicated();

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

// The same adds made with item instances the inventory's owner holds (each asks whether the cells
// hold its instance already), and then every item taken out again (each stack's instance is let go
// once no cell holds it). The reference is the plain grid's same adds and its clearing.
void BM_AddInstancesAndEmpty(benchmark::State& State)
{
    FBenchEngine& Engine = FBenchEngine::Get();
    const int32 Side = static_cast<int32>(State.range(0));
    const int32 Adds = Side * Side / 2;
    ABenchHolder* Holder = Engine.Loop.GetWorld()->SpawnActor<ABenchHolder>();
    URZ_InventoryComponent* Inventory = Holder->Inventory;
    Inventory->SetInventorySize(FIntPoint(Side, Side));
    // Made once: an instance taken out is free to go in again.
    std::vector<URZ_InventoryItemInstance*> Instances;
    for (int32 I = 0; I < Adds; ++I)
    {
        Instances.push_back(URZ_InventoryItemInstance::CreateForDefinition(Holder, I % 4 == 0 ? UBenchCrate::StaticClass() : UBenchStone::StaticClass()));
    }
    FPlainGrid Plain;
    Plain.Reset(Side, Side);
    int64_t Check = 0;
    TW::Bench::RunPaired(
        State, Adds,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            for (int32 I = 0; I < Adds; ++I) Check += Inventory->AddItemInstance(Instances[static_cast<size_t>(I)], I % 4 == 0 ? 1 : 7) ? 1 : 0;
            Inventory->RemoveAllItemsFromInventory();
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            for (int32 I = 0; I < Adds; ++I) Check -= Plain.Add(I % 4 == 0 ? 1 : 0, I % 4 == 0 ? 1 : 7) ? 1 : 0;
            Plain.Reset(Side, Side);
            Watch.Stop();
        });
    // Both sides took every add, and the inventory ends empty.
    if (Check != 0 || !Inventory->IsEmpty()) State.SkipWithError("the inventory and the plain grid disagree");
    Holder->Destroy();
}
BENCHMARK(BM_AddInstancesAndEmpty)->Arg(10)->Arg(30)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Both actors live in one session; each iteration changes one stack of the inventory and runs the
// server's frame, then changes one element of the plain array and runs the server's frame again
// (in alternating order), so each frame sends only the actor that changed.
void BM_OneChangedStack(benchmark::State& State)
{
    // A grid of 10 x (Stacks / 10) cells, one stack of 20 in each.
    const int32 Stacks = static_cast<int32>(State.range(0));
    const int32 Width = 10;
    const int32 Height = Stacks / Width;
    // The session runs its own engine.
    FBenchEngine::Instance().reset();
    FNetTestSession::FParams Params;
    Params.NumClients = 1;
    FNetTestSession Session(Params);
    if (!Session.IsReady())
    {
        State.SkipWithError("the session did not start");
        return;
    }
    Session.ServerDriver()->MaxClientRate = 0.0f;
    UWorld* Server = Session.Server();
    ABenchHolder* Holder = Server->SpawnActor<ABenchHolder>();
    URZ_InventoryComponent* Inventory = Holder->Inventory;
    Inventory->SetInventorySize(FIntPoint(Width, Height));
    // One stack per cell: a new 20 never merges into a full stack of 20.
    for (int32 I = 0; I < Width * Height; ++I) Inventory->AddItemDefinition(UBenchStone::StaticClass(), 20);
    ABenchPlainHolder* Plain = Server->SpawnActor<ABenchPlainHolder>();
    Plain->Counts.Init(20, Width * Height);
    const bool bArrived = Session.TickUntil(
        [&] {
            const ABenchHolder* OnClient = Session.FindClientCopy(0, Holder);
            const ABenchPlainHolder* PlainOnClient = Session.FindClientCopy(0, Plain);
            return OnClient && PlainOnClient && PlainOnClient->Counts.Num() == Width * Height && OnClient->Inventory->GetAllEntries().Num() == Width * Height &&
                   OnClient->Inventory->GetAllEntries().Last().Instance.Get() != nullptr;
        },
        3000);
    if (!bArrived)
    {
        const ABenchHolder* OnClient = Session.FindClientCopy(0, Holder);
        int32 Resolved = 0;
        const int32 Entries = OnClient ? OnClient->Inventory->GetAllEntries().Num() : -1;
        if (OnClient)
        {
            for (const FRZ_InventoryEntry& Entry : OnClient->Inventory->GetAllEntries()) Resolved += Entry.Instance.Get() ? 1 : 0;
        }
        const std::string Message = "the inventory did not reach the client: " + std::to_string(Entries) + " cells, " + std::to_string(Resolved) + " with their instance";
        State.SkipWithError(Message.c_str());
        return;
    }
    Session.Tick(5);
    UNetDriver* Driver = Session.ServerDriver();
    auto ServerFrame = [&] {
        const auto Begin = std::chrono::steady_clock::now();
        Server->Tick(LEVELTICK_All, Session.GetDeltaSeconds());
        const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
        const int64 Bits = Driver->LastFlushBits;
        Session.Network().Pump();
        Session.Client(0)->Tick(LEVELTICK_All, Session.GetDeltaSeconds());
        Session.Network().Pump();
        return std::make_pair(Seconds, Bits);
    };
    double EngineSeconds = 0.0, ReferenceSeconds = 0.0;
    int64 EngineBits = 0, ReferenceBits = 0;
    int64 Round = 0;
    for (auto _ : State)
    {
        const int32 Cell = static_cast<int32>((Round * 7919) % (Width * Height));
        const int32 Delta = (Round % 2 == 0) ? -1 : 1;
        std::pair<double, int64> Engine, Reference;
        auto RunEngine = [&] {
            const auto Begin = std::chrono::steady_clock::now();
            Inventory->AddToExistingStack(Cell, Delta);
            const double Change = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
            Engine = ServerFrame();
            Engine.first += Change;
        };
        auto RunReference = [&] {
            Plain->Counts[Cell] += Delta;
            Reference = ServerFrame();
        };
        if (Round % 2 == 0)
        {
            RunEngine();
            RunReference();
        }
        else
        {
            RunReference();
            RunEngine();
        }
        EngineSeconds += Engine.first;
        ReferenceSeconds += Reference.first;
        EngineBits += Engine.second;
        ReferenceBits += Reference.second;
        State.SetIterationTime(Engine.first);
        ++Round;
    }
    const double Rounds = Round > 0 ? static_cast<double>(Round) : 1.0;
    State.counters["stacks"] = Width * Height;
    State.counters["items"] = Width * Height * 20;
    State.counters["engine_bytes"] = static_cast<double>(EngineBits) / 8.0 / Rounds;
    State.counters["ref_bytes"] = static_cast<double>(ReferenceBits) / 8.0 / Rounds;
    State.counters["engine_us"] = EngineSeconds * 1e6 / Rounds;
    State.counters["ref_us"] = ReferenceSeconds * 1e6 / Rounds;
    State.counters["ratio"] = ReferenceSeconds > 0.0 ? EngineSeconds / ReferenceSeconds : 0.0;
}
BENCHMARK(BM_OneChangedStack)->Arg(50)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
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
