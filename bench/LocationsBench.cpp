// The locations registry over 10^3 to 10^4 locations of 20 types spread over a generated world of
// 1,600,000 units: registering them all, the radius query a streaming pass makes around one gen
// source (its box reaches the largest streaming distance, 40000), the overlap test the placer makes
// for every candidate, the similar-type distance test, and the placement checksum. The radius query
// goes through the planar hash grid and should cost about the same for every location count; the
// overlap test and the checksum walk every location.
//
// A streaming pass over 10^4 locations: ProcessGenSources with 1 to 8 gen sources, standing still
// (every pass finds what the last one did) or each moving 2000 units a pass (locations come and go).
// The types have no levels, so the pass is measured without the engine's level loading.
//
// Every line runs against the plain reference a user would write instead: the same records (type,
// transform, world box) in a std::vector, scanned from end to end, in the same run and in alternating
// order; "ratio" is engine / reference (below 1 where the grid pays off).
#include "BenchReference.h"
#include "Components/SceneComponent.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "PCGPoint.h"
#include "GameFramework/Actor.h"
#include "Misc/Crc.h"
#include "RZ_Location.h"
#include "RZ_LocationGenSource.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

// A player stand-in carrying a gen source.
class ABenchGenSourceActor : public AActor
{
    DECLARE_CLASS(ABenchGenSourceActor, AActor)

public:
    // The root component gives the actor a transform; without one, SetActorLocation in the
    // streaming benchmark would have nothing to move.
    ABenchGenSourceActor()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Source = CreateDefaultSubobject<URZ_LocationGenSource>(TEXT("GenSource"));
    }
    TObjectPtr<URZ_LocationGenSource> Source;
};
// Lists Source as a reflected property, much as UPROPERTY would, so code that works from
// reflection data can find the reference.
IMPLEMENT_CLASS(ABenchGenSourceActor).Property("Source", &ThisClass::Source, CPF_None);

namespace
{
// Coordinates run from -800000 to 800000 on X and Y.
constexpr double WorldHalfSize = 800000.0;
constexpr int32 NumTypes = 20;

struct FLocationsScene
{
    UWorld* World = nullptr;
    URZ_LocationsWorldSubsystem* Subsystem = nullptr;
    std::vector<URZ_LocationPrimaryDataAsset*> Types;
    std::vector<FPCGPoint> Points;

    // With bRegister false the points are generated but not registered, which lets the
    // registration benchmark time RegisterAll by itself.
    explicit FLocationsScene(int32 NumLocations, bool bRegister = true)
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("LocationsBench")));
        // The world is initialised, its actors are readied and play is begun before the subsystem
        // is fetched and used.
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Subsystem = URZ_LocationsWorldSubsystem::Get(World);

        // A fixed seed gives the same scene for the same count, so runs can be compared.
        std::mt19937 Random(1234);
        for (int32 Index = 0; Index < NumTypes; ++Index)
        {
            URZ_LocationPrimaryDataAsset* Type =
                NewObject<URZ_LocationPrimaryDataAsset>(GetTransientPackage(), FName(*FString::Printf(TEXT("BenchType%02d"), Index)));
            // Footprints from 2000 to 21000 units across.
            const double Half = 1000.0 + 500.0 * Index;
            // The height is the same for each type, and points lie at Z = 0 with yaw only, so
            // placed boxes all span -500 to 3000 and overlaps between them are decided on X and Y.
            Type->LevelBounds = FBox(FVector(-Half, -Half, -500.0), FVector(Half, Half, 3000.0));
            // 10000 locations over 20 types make 500 of each, which stays below this amount.
            Type->MaxAmount = 1000;
            Types.push_back(Type);
        }
        std::uniform_real_distribution<double> Coordinate(-WorldHalfSize, WorldHalfSize);
        std::uniform_real_distribution<double> Yaw(-180.0, 180.0);
        for (int32 Index = 0; Index < NumLocations; ++Index)
        {
            FPCGPoint Point;
            Point.Transform = FTransform(FRotator(0.0, Yaw(Random), 0.0), FVector(Coordinate(Random), Coordinate(Random), 0.0));
            Points.push_back(Point);
        }
        if (bRegister) RegisterAll();
    }

    void RegisterAll()
    {
        for (size_t Index = 0; Index < Points.size(); ++Index)
        {
            // Types are dealt out in turn: point 23 gets type 3.
            Subsystem->RegisterLocation(Types[Index % Types.size()], Points[Index]);
        }
    }

    ~FLocationsScene()
    {
        // The world is destroyed before the collection, so that its objects are no longer held by
        // it when the garbage collector runs.
        World->DestroyWorld(false);
        CollectGarbage();
    }
};

// Draws from its own fixed seed, so the benchmarks ask about the same places whatever the number
// of locations. A smaller count gives the first points of a larger one.
std::vector<FVector> QueryPoints(int32 Count)
{
    std::mt19937 Random(99);
    std::uniform_real_distribution<double> Coordinate(-WorldHalfSize, WorldHalfSize);
    std::vector<FVector> Result;
    for (int32 Index = 0; Index < Count; ++Index) Result.emplace_back(Coordinate(Random), Coordinate(Random), 0.0);
    return Result;
}

// The plain reference: the same locations as records in one array, every query a scan of all of them.
struct FPlainLocations
{
    struct FRecord
    {
        // Index into the scene's Types, which here stands for the type's identity.
        int32 Type = 0;
        FTransform Transform;
        FBox Bounds;
    };
    std::vector<FRecord> Records;

    void RegisterAll(const FLocationsScene& Scene)
    {
        // The registration benchmark calls this repeatedly, so the old records must go first or
        // the list would grow with each iteration. clear() keeps the capacity, so with an equal
        // count the reserve below allocates only the first time.
        Records.clear();
        Records.reserve(Scene.Points.size());
        for (size_t Index = 0; Index < Scene.Points.size(); ++Index)
        {
            const int32 Type = static_cast<int32>(Index % Scene.Types.size());
            const FTransform& Transform = Scene.Points[Index].Transform;
            // The result is an axis-aligned box around the rotated footprint, so it can grow: a
            // square with half size 1000 turned by 45 degrees gets a half size of about 1414.
            Records.push_back({Type, Transform, Scene.Types[static_cast<size_t>(Type)]->LevelBounds.TransformBy(Transform)});
        }
    }

    int32 CountWithinRadius(const FVector& Centre, double Radius) const
    {
        // The query area is a square, not a circle. With a radius of 40000 its corners lie about
        // 56569 units from the centre, and a box that touches there still counts; height is
        // ignored.
        const FBox Query = FBox::BuildAABB(Centre, FVector(Radius));
        int32 Found = 0;
        for (const FRecord& Record : Records) Found += Query.IntersectXY(Record.Bounds) ? 1 : 0;
        return Found;
    }

    bool IsIntersectingWithAny(const FBox& Box) const
    {
        // Stops at the first overlap, so the cost depends on the hit rate: a miss reads all
        // records, a hit only those up to it.
        return std::any_of(Records.begin(), Records.end(), [&Box](const FRecord& Record) { return Record.Bounds.Intersect(Box); });
    }

    // Measures from position to position in three dimensions and takes no account of the boxes.
    // The comparison is strict, so a location exactly Radius away is not close.
    bool IsCloseToType(int32 Type, const FVector& Position, float Radius) const
    {
        const float RadiusSquared = Radius * Radius;
        return std::any_of(Records.begin(), Records.end(),
                           [&](const FRecord& Record)
                           {
                               // The type is compared first, which spares the distance calculation
                               // for records of other types. The cast to float matches the
                               // precision of RadiusSquared.
                               return Record.Type == Type && static_cast<float>(FVector::DistSquared(Record.Transform.GetLocation(), Position)) < RadiusSquared;
                           });
    }

    // The same records, order and checksum as the registry's, with std::string and std::sort.
    uint32 PlacementCrc(const FLocationsScene& Scene) const
    {
        // Rounds to the nearest whole number with halves going up: 2.5 gives 3 and -2.5 gives -2.
        auto Round = [](double Value) { return static_cast<long long>(std::floor(Value + 0.5)); };
        std::vector<std::string> Texts;
        Texts.reserve(Records.size());
        char Buffer[512];
        for (const FRecord& Record : Records)
        {
            const FVector Position = Record.Transform.GetLocation();
            // A text longer than 511 characters would be cut to fit the buffer, not written past
            // its end.
            std::snprintf(Buffer, sizeof(Buffer), "%s|%lld|%lld|%lld|%d", *Scene.Types[static_cast<size_t>(Record.Type)]->GetPathName(),
                          Round(Position.X), Round(Position.Y), Round(Position.Z), static_cast<int>(Round(Record.Transform.Rotator().Yaw)));
            Texts.emplace_back(Buffer);
        }
        // Sorting makes the checksum independent of the order in which locations were registered.
        std::sort(Texts.begin(), Texts.end(), [](const std::string& A, const std::string& B) { return ::strcasecmp(A.c_str(), B.c_str()) < 0; });
        uint32 Crc = 0;
        // Each checksum seeds the next, so the result covers the whole sequence; with no records
        // it stays 0.
        for (const std::string& Text : Texts) Crc = FCrc::StrCrc32(Text.c_str(), Crc);
        return Crc;
    }
};

void BM_RegisterLocations(benchmark::State& State)
{
    const int32 NumLocations = static_cast<int32>(State.range(0));
    std::unique_ptr<FLocationsScene> Scene;
    FPlainLocations Plain;
    // Makes an unregistered scene, since registering is the work being measured.
    auto NewScene = [&] { Scene = std::make_unique<FLocationsScene>(NumLocations, false); };
    NewScene();
    TW::Bench::RunAgainstReference(
        State, [&] { Scene->RegisterAll(); }, [&] { Plain.RegisterAll(*Scene); },
        [&]
        {
            // The old scene is destroyed before the new one is built. Assigning over it would
            // construct the second world while the first was still alive.
            Scene.reset();
            NewScene();
        });
    State.SetItemsProcessed(State.iterations() * NumLocations);
}

void BM_LocationsWithinStreamingRadius(benchmark::State& State)
{
    FLocationsScene Scene(static_cast<int32>(State.range(0)));
    FPlainLocations Plain;
    Plain.RegisterAll(Scene);
    const std::vector<FVector> Centres = QueryPoints(256);
    // Both sides read this index and only the last callable advances it, so they get the same
    // centre within an iteration. The 256 centres are reused in turn.
    size_t Next = 0;
    int64 Found = 0;
    int64 PlainFound = 0;
    TArray<URZ_Location*> Out;
    TW::Bench::RunAgainstReference(
        State,
        [&]
        {
            // Empties the array but keeps its memory, so later queries need not allocate again for
            // results of similar size.
            Out.Reset();
            Scene.Subsystem->GetLocationsWithinRadius(Centres[Next % Centres.size()], 40000.0f, Out);
            Found += Out.Num();
        },
        [&] { PlainFound += Plain.CountWithinRadius(Centres[Next % Centres.size()], 40000.0f); }, [&] { ++Next; });
    State.counters["found/query"] = static_cast<double>(Found) / static_cast<double>(State.iterations());
    // Compares the totals over the whole run, not the individual locations found.
    State.counters["same"] = Found == PlainFound ? 1 : 0;
}

void BM_IsIntersectingWithAnyLocation(benchmark::State& State)
{
    FLocationsScene Scene(static_cast<int32>(State.range(0)));
    FPlainLocations Plain;
    Plain.RegisterAll(Scene);
    const std::vector<FVector> Centres = QueryPoints(256);
    // Type 5 has a half size of 1000 + 5 * 500 = 3500, a footprint 7000 units across. The query
    // transforms only translate it, so it is tested unrotated.
    const FBox Footprint = Scene.Types[5]->LevelBounds;
    size_t Next = 0;
    int64 Hits = 0;
    int64 PlainHits = 0;
    TW::Bench::RunAgainstReference(
        State, [&] { Hits += Scene.Subsystem->IsIntersectingWithAnyLocation(Footprint.TransformBy(FTransform(Centres[Next % Centres.size()]))); },
        [&] { PlainHits += Plain.IsIntersectingWithAny(Footprint.TransformBy(FTransform(Centres[Next % Centres.size()]))); }, [&] { ++Next; });
    State.counters["hit rate"] = static_cast<double>(Hits) / static_cast<double>(State.iterations());
    State.counters["same"] = Hits == PlainHits ? 1 : 0;
}

void BM_IsCloseToLocationType(benchmark::State& State)
{
    FLocationsScene Scene(static_cast<int32>(State.range(0)));
    FPlainLocations Plain;
    Plain.RegisterAll(Scene);
    const std::vector<FVector> Centres = QueryPoints(256);
    size_t Next = 0;
    int64 Hits = 0;
    int64 PlainHits = 0;
    // Types repeat after 20 steps and centres after 256, so the pairs of the two repeat only after
    // 1280 iterations.
    TW::Bench::RunAgainstReference(
        State, [&] { Hits += Scene.Subsystem->IsCloseToLocationType(Scene.Types[Next % NumTypes], Centres[Next % Centres.size()], 1000.0f); },
        [&] { PlainHits += Plain.IsCloseToType(static_cast<int32>(Next % NumTypes), Centres[Next % Centres.size()], 1000.0f); }, [&] { ++Next; });
    State.counters["same"] = Hits == PlainHits ? 1 : 0;
}

void BM_ComputePlacementCrc(benchmark::State& State)
{
    FLocationsScene Scene(static_cast<int32>(State.range(0)));
    FPlainLocations Plain;
    Plain.RegisterAll(Scene);
    uint32 Crc = 0;
    uint32 PlainCrc = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&]
        {
            int32 Count = 0;
            Crc = Scene.Subsystem->ComputePlacementCrc(Count);
        },
        [&] { PlainCrc = Plain.PlacementCrc(Scene); });
    // Equal only if both sides produce the same texts in the same order, which makes this a
    // stricter check than comparing counts.
    State.counters["same"] = Crc == PlainCrc ? 1 : 0;
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// Args: number of gen sources, whether they move between passes.
void BM_StreamingPass(benchmark::State& State)
{
    FLocationsScene Scene(10000);
    const int32 NumSources = static_cast<int32>(State.range(0));
    const bool bMoving = State.range(1) != 0;
    std::vector<ABenchGenSourceActor*> Sources;
    // The one record of where the sources are: the plain pass reads it directly, and the actors
    // are moved to match it.
    std::vector<FVector> Positions = QueryPoints(NumSources);
    std::vector<FVector> Steps;
    std::mt19937 Random(7);
    std::uniform_real_distribution<double> Heading(0.0, 2.0 * UE_PI);
    for (int32 Index = 0; Index < NumSources; ++Index)
    {
        Sources.push_back(Scene.World->SpawnActor<ABenchGenSourceActor>(ABenchGenSourceActor::StaticClass(), FTransform(Positions[Index])));
        const double Angle = Heading(Random);
        // A step of length 2000 in a random direction on the ground plane.
        Steps.emplace_back(2000.0 * std::cos(Angle), 2000.0 * std::sin(Angle), 0.0);
    }
    // An untimed first pass takes in the locations around the starting positions, so with standing
    // sources the timed passes find nothing new.
    Scene.Subsystem->ProcessGenSources();
    // The reference pass: every record against every source, an active flag per record.
    FPlainLocations Plain;
    Plain.RegisterAll(Scene);
    std::vector<uint8> InRange(Plain.Records.size(), 0);
    std::vector<uint8> Active(Plain.Records.size(), 0);
    auto PlainPass = [&]
    {
        // Flags from the last pass are cleared, then any source in reach sets them again; a
        // location no source reaches ends up 0.
        std::fill(InRange.begin(), InRange.end(), uint8(0));
        for (const FVector& Source : Positions)
        {
            for (size_t Index = 0; Index < Plain.Records.size(); ++Index)
            {
                // In the registry's single precision, so that both find the same locations.
                const FVector Position = Plain.Records[Index].Transform.GetLocation();
                const float DeltaX = static_cast<float>(Position.X - Source.X);
                const float DeltaY = static_cast<float>(Position.Y - Source.Y);
                const float Distance = static_cast<float>(Scene.Types[static_cast<size_t>(Plain.Records[Index].Type)]->StreamingDistance);
                // The limit is inclusive and applies to the flat distance between positions, with
                // the streaming distance of the record's own type.
                if (std::sqrt(DeltaX * DeltaX + DeltaY * DeltaY) <= Distance) InRange[Index] = 1;
            }
        }
        int64 Count = 0;
        for (size_t Index = 0; Index < Active.size(); ++Index)
        {
            // Stands for switching locations on and off. Flags are 0 or 1, so a location within
            // reach of several sources is counted once.
            Active[Index] = InRange[Index];
            Count += Active[Index];
        }
        return Count;
    };
    PlainPass();
    int64 ActiveTotal = 0;
    int64 PlainActiveTotal = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&]
        {
            Scene.Subsystem->ProcessGenSources();
            ActiveTotal += Scene.Subsystem->ActiveLocations.Num();
        },
        [&] { PlainActiveTotal += PlainPass(); },
        [&]
        {
            // Standing sources keep their positions, so each pass repeats the last one.
            if (!bMoving) return;
            for (int32 Index = 0; Index < NumSources; ++Index)
            {
                FVector& Position = Positions[Index];
                Position += Steps[Index];
                // Walk back and forth across the world.
                if (FMath::Abs(Position.X) > WorldHalfSize) Steps[Index].X = -Steps[Index].X;
                // X and Y turn back separately, like a bounce off a wall. A source may overshoot
                // by one step: at 799500 with a step of 1500 it reaches 801000, the step becomes
                // -1500 and the next move returns it to 799500.
                if (FMath::Abs(Position.Y) > WorldHalfSize) Steps[Index].Y = -Steps[Index].Y;
                // Keeps the actor the engine sees on the position the plain pass reads; otherwise
                // the two would count different locations.
                Sources[Index]->SetActorLocation(Position);
            }
        });
    // The average number of active locations per pass.
    State.counters["active"] = static_cast<double>(ActiveTotal) / static_cast<double>(State.iterations());
    State.counters["same"] = ActiveTotal == PlainActiveTotal ? 1 : 0;
}
}

// The product of both lists gives eight runs; {4, 1} means four moving sources.
BENCHMARK(BM_StreamingPass)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->ArgNames({"sources", "moving"})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
BENCHMARK(BM_RegisterLocations)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LocationsWithinStreamingRadius)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_IsIntersectingWithAnyLocation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_IsCloseToLocationType)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_ComputePlacementCrc)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
