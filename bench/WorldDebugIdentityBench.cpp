// The world debugger's identities view over 1,000 and 10,000 identity components on as many actors:
// every component is read, its identity key formed and grouped, the unique identities' sharing texts
// built, and an observation made for each avatar inside the map (all of them here), with the
// duplicate rule on the shared ones. Mix: 40 % randomized creatures with names of their own, 30 %
// gnomes carried three times each, 20 % authored creatures of their own, 10 % unassigned.
//
// The reference, in the same iterations and in alternating order: a plain loop over plain structs
// (type, name, actor name, position) in a std::vector doing the same grouping with std::unordered_map
// and std::string keys, and making the same records in a std::vector. "ratio" is engine / reference;
// the goal is linear growth and a ratio within 2.
#include "BenchReference.h"
#include "Components/SceneComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentityComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Providers/RZ_WorldDebugIdentityView.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ABenchIdentityActor : public AActor
{
    DECLARE_CLASS(ABenchIdentityActor, AActor)

public:
    ABenchIdentityActor() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(ABenchIdentityActor);

namespace
{
FEngineLoop& BenchLoop()
{
    static FEngineLoop Loop;
    static const bool bStarted = Loop.Init(FEngineLoop::FInitParams());
    check(bStarted);
    return Loop;
}

constexpr double WorldHalf = 100000.0;

// One avatar as the reference holds it.
struct FPlainAvatar
{
    int Type = 0;
    std::string Name;
    std::string ActorName;
    std::string ClassName;
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

struct FPlainRecord
{
    std::string Key;
    std::string Label;
    std::string RowKey;
    std::string Summary;
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    bool bDuplicate = false;
};

FRZ_TovelkIdentityDescription DescriptionOf(int32 Index)
{
    switch (Index % 10)
    {
    case 0: case 1: case 2: case 3: return {ERZ_TovelkIdentityType::RandomizedTovelk, FName(*FString::Printf(TEXT("Creature%d"), Index))};
    case 4: case 5: case 6: return {ERZ_TovelkIdentityType::Gnome, FName(*FString::Printf(TEXT("Gnome%d"), Index / 30))};
    case 7: case 8: return {ERZ_TovelkIdentityType::AuthoredTovelk, FName(*FString::Printf(TEXT("Authored%d"), Index))};
    default: return {ERZ_TovelkIdentityType::Invalid, FName()};
    }
}

// The actors of one size, spawned once and kept for every run of that size.
struct FBenchScene
{
    TArray<AActor*> Actors;
    std::vector<FPlainAvatar> Plain;
};

FBenchScene& SceneOf(UWorld* World, int32 Count)
{
    static std::unordered_map<int32, FBenchScene> Scenes;
    FBenchScene& Scene = Scenes[Count];
    if (!Scene.Actors.IsEmpty()) return Scene;
    // Only one size stands in the world at a time.
    for (auto& [Size, Other] : Scenes)
    {
        for (AActor* Actor : Other.Actors) Actor->Destroy();
        Other.Actors.Reset();
        Other.Plain.clear();
    }
    CollectGarbage();
    uint32 Random = 12345;
    const auto Next = [&Random] {
        Random = Random * 1664525u + 1013904223u;
        return (static_cast<double>(Random >> 8) / 16777216.0) * 2.0 - 1.0;
    };
    for (int32 Index = 0; Index < Count; ++Index)
    {
        const FVector Location(Next() * WorldHalf, Next() * WorldHalf, 0.0);
        AActor* Actor = World->SpawnActor<AActor>(ABenchIdentityActor::StaticClass(), Location, FRotator::ZeroRotator);
        URZ_TovelkIdentityComponent* Component = NewObject<URZ_TovelkIdentityComponent>(Actor);
        const FRZ_TovelkIdentityDescription Description = DescriptionOf(Index);
        Component->SetIdentity(Description);
        Component->RegisterComponent();
        Scene.Actors.Add(Actor);
        Scene.Plain.push_back({static_cast<int>(Description.IdentityType), Description.IdentityName.ToString().ToStdString(), Actor->GetName().ToStdString(),
                               "BenchIdentityActor", Location.X, Location.Y, Location.Z});
    }
    return Scene;
}

// The same grouping over plain structs.
std::vector<FPlainRecord> GroupPlain(const std::vector<FPlainAvatar>& Avatars)
{
    std::unordered_set<std::string> Seen;
    std::unordered_map<std::string, std::vector<size_t>> Groups;
    std::unordered_map<std::string, std::string> Sharing;
    std::vector<FPlainRecord> Records;
    Records.reserve(Avatars.size());
    char Buffer[256];
    for (size_t Index = 0; Index < Avatars.size(); ++Index)
    {
        const FPlainAvatar& Avatar = Avatars[Index];
        std::snprintf(Buffer, sizeof(Buffer), "%d:%s", Avatar.Type, Avatar.Name.empty() ? "None" : Avatar.Name.c_str());
        std::string Key = Buffer;
        Seen.insert(Key);
        std::vector<size_t>& Group = Groups[Key];
        Group.push_back(Index);
        const bool bAssigned = Avatar.Type != 4 && !Avatar.Name.empty();
        if (bAssigned && (Avatar.Type == 1 || Avatar.Type == 2))
        {
            std::string& Text = Sharing[Key];
            if (Group.size() <= 5)
            {
                if (!Text.empty()) Text += "\n";
                Text += Avatar.ActorName;
            }
            else if (Group.size() == 6)
            {
                Text += "\nMore actors omitted; Count includes all.";
            }
        }
        if (Avatar.X < -WorldHalf || Avatar.X > WorldHalf || Avatar.Y < -WorldHalf || Avatar.Y > WorldHalf) continue;
        FPlainRecord& Record = Records.emplace_back();
        Record.Key = "/Game/Bench." + Avatar.ActorName + ".IdentityComponent";
        Record.X = Avatar.X;
        Record.Y = Avatar.Y;
        Record.Z = Avatar.Z;
        if (bAssigned)
        {
            Record.Label = Avatar.Name;
            Record.RowKey = Key;
            Record.Summary = "Valid identity; avatar observed in this world.";
        }
        else
        {
            Record.Label = "Unassigned / " + Avatar.ClassName;
            Record.RowKey = "unassigned:/Script/Bench." + Avatar.ClassName;
            Record.Summary = "Unassigned identity; grouped by actor class.";
        }
    }
    for (FPlainRecord& Record : Records)
    {
        const auto Text = Sharing.find(Record.RowKey);
        const auto Group = Groups.find(Record.RowKey);
        if (Text == Sharing.end() || Group == Groups.end() || Group->second.size() < 2) continue;
        Record.bDuplicate = true;
        Record.Summary = "Actors sharing this unique identity:\n" + Text->second;
    }
    return Records;
}

void BM_IdentitiesView(benchmark::State& State)
{
    UWorld* World = BenchLoop().GetWorld();
    if (URZ_TovelkIdentitySubsystem* Identities = URZ_TovelkIdentitySubsystem::Get(World)) Identities->SetIdentityCollection(nullptr);
    const int32 Count = static_cast<int32>(State.range(0));
    FBenchScene& Scene = SceneOf(World, Count);
    const FBox2D Bounds(FVector2D(-WorldHalf, -WorldHalf), FVector2D(WorldHalf, WorldHalf));
    int64 Observations = 0;
    int64 Duplicates = 0;
    int64 Runs = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            FRZ_WorldDebugFrame Frame;
            Frame.Query.ObservationLimit = 65536;
            CaptureIdentitiesView(World, Frame, Bounds);
            Observations += Frame.Entries.Num();
            for (const FRZ_WorldDebugEntry& Entry : Frame.Entries) Duplicates += Entry.RuleIds.IsEmpty() ? 0 : 1;
            ++Runs;
            benchmark::DoNotOptimize(Frame.Entries.GetData());
        },
        [&] {
            std::vector<FPlainRecord> Records = GroupPlain(Scene.Plain);
            benchmark::DoNotOptimize(Records.data());
        });
    const double PerRun = Runs > 0 ? static_cast<double>(Runs) : 1.0;
    State.counters["observations"] = static_cast<double>(Observations) / PerRun;
    State.counters["duplicates"] = static_cast<double>(Duplicates) / PerRun;
}
}

BENCHMARK(BM_IdentitiesView)->Arg(1000)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

// The engine exits before the program's statics go: loads still pending then complete while
// everything they use is alive.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchLoop().Exit();
    return 0;
}
