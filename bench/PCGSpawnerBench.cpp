// The game's spawner nodes over 10^4, 10^5 and 10^6 input points, in points per second.
//
// Resource spawner: four resources (weights 1, 2, 3, 4) with four meshes each over N origin points:
// one execution allocates, draws a mesh per point, writes the "Mesh" attribute and shuffles the rows.
// Stream stepping: an N-point downhill polyline terraced with the default settings.
// Tree spawner: N / 10 trunks with a pattern of 10 resource points each (N output points).
// Assembly spawner: four assemblies (weights 1, 2, 3, 4) of 5 points and 2 wildcard points each over N
// origin points: allocation, the transform shuffle, stamping with a metadata row per placed point.
//
// The reference, run in the same iterations in alternating order: the same work as a plain loop over
// std::vector (resources: counts, point copies, mesh draws with the same random stream into a vector
// of mesh paths, the same shuffle; stepping: the same terracing over a vector of locations; trees: the
// pattern copied around each trunk into a vector of points). "same" is 1 when both
// produce the same points; "ratio" is node / reference, "points_per_s" the node's rate. Stepping also
// gives "copy_points_per_s", the rate of a bare copy of its input into a fresh array: the floor that
// memory sets at each size; and "ref_fresh_points_per_s", the plain stepping writing into a fresh
// array as the node must (the timed reference reuses its buffer).
#include "BenchReference.h"
#include "Math/RandomStream.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGAssemblyArraySpawner.h"
#include "PCG/RZ_PCGHelperFunctions.h"
#include "PCG/RZ_PCGSpawnResources.h"
#include "PCG/RZ_PCGTreeSpawner.h"
#include "PCG/RZ_StreamPathNodes.h"
#include "Biomes/ResourceSpawnerPrimaryDataAsset.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "PCGDataAsset.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
// Both this count and NumMeshes size the scene and the reference alike: PlainResourcePlacement
// indexes Meshes by resource and draws a mesh index below NumMeshes, so the scene must fill
// exactly that many lists with that many paths.
constexpr int32 NumResources = 4;
constexpr int32 NumMeshes = 4;

// Holds the spawner's input twice: as rooted objects for the node and as vectors for the plain
// loop. The two must stay equal in content and order, since the check compares the results index
// by index.
struct FResourceScene
{
    URZ_PCGSpawnResources* Settings = nullptr;
    UPCGPointData* Origins = nullptr;
    UPCGParamData* Resources = nullptr;
    std::vector<UObject*> Kept;
    std::vector<FPCGPoint> Candidates;
    std::vector<std::vector<FSoftObjectPath>> Meshes;

    // Roots the object and records it for the destructor. The raw pointers of this plain struct do
    // not keep an object alive, and the check collects garbage after each pair of runs, so an
    // unrooted input would be gone by the next run.
    template <typename T>
    T* Keep(T* Object)
    {
        Object->AddToRoot();
        Kept.push_back(Object);
        return Object;
    }

    explicit FResourceScene(int32 NumPoints)
    {
        Settings = Keep(NewObject<URZ_PCGSpawnResources>(GetTransientPackage()));
        Settings->Seed = 1234;
        Settings->bUseSeed = true;
        TArray<FPCGPoint> Points;
        Points.Reserve(NumPoints);
        for (int32 Index = 0; Index < NumPoints; ++Index)
        {
            FPCGPoint& Point = Points.AddDefaulted_GetRef();
            // Rows of 1,000 points, 100 units apart; the integer division gives the row. Index
            // 2500 lands at X = 50000, Y = 200.
            Point.Transform.SetLocation(FVector(100.0 * (Index % 1000), 100.0 * (Index / 1000), 0.0));
            // The copy for the reference is taken here, while Points still holds the data; it is
            // moved into Origins after the loop.
            Candidates.push_back(Point);
        }
        Origins = Keep(NewObject<UPCGPointData>(GetTransientPackage()));
        Origins->SetPoints(MoveTemp(Points));

        Resources = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
        UPCGMetadata* Metadata = Resources->MutableMetadata();
        auto* Resource = Metadata->CreateAttribute<FSoftObjectPath>(FName(TEXT("Resource")), FSoftObjectPath());
        auto* Weight = Metadata->CreateAttribute<double>(FName(TEXT("Weight")), 0.0);
        for (int32 Index = 0; Index < NumResources; ++Index)
        {
            const FString Name = FString::Printf(TEXT("BenchResource%d"), Index);
            UResourceSpawnerPrimaryDataAsset* Asset =
                Keep(NewObject<UResourceSpawnerPrimaryDataAsset>(CreatePackage(*(TEXT("/Game/Bench/") + Name)), FName(*Name)));
            for (int32 Mesh = 0; Mesh < NumMeshes; ++Mesh)
            {
                Asset->HarvestableMeshes.Add(FSoftObjectPath(FString::Printf(TEXT("/Game/Meshes/%s_%d.%s_%d"), *Name, Mesh, *Name, Mesh)));
            }
            // Keeps the asset's own order, so that the same drawn index names the same mesh path
            // on both sides.
            Meshes.push_back(std::vector<FSoftObjectPath>(Asset->HarvestableMeshes.begin(), Asset->HarvestableMeshes.end()));
            const int64 Key = Metadata->AddEntry();
            Resource->SetValue(Key, FSoftObjectPath(Asset));
            // Weights are 1, 2, 3 and 4 in row order. PlainResourcePlacement does not read them
            // but computes Index + 1 itself, so a change here has to be made there too.
            Weight->SetValue(Key, Index + 1.0);
        }
    }

    // All roots are removed before the single collection, which can then free the whole scene at
    // once.
    ~FResourceScene()
    {
        for (UObject* Object : Kept) Object->RemoveFromRoot();
        CollectGarbage();
    }
};

// The plain placement: what the node computes, over vectors.
struct FPlainPlacement
{
    std::vector<FPCGPoint> Points;
    std::vector<FSoftObjectPath> Mesh;
};

// Works in three passes: a share of the candidates per resource by weight, a point copy and a mesh
// draw for each placed point, then a shuffle of the metadata entries. Out is cleared rather than
// replaced, so its vectors keep their capacity from run to run.
void PlainResourcePlacement(const std::vector<FPCGPoint>& Candidates, const std::vector<std::vector<FSoftObjectPath>>& Meshes, int32 Seed,
                            FPlainPlacement& Out)
{
    const int32 Num = static_cast<int32>(Candidates.size());
    float Sum = 0.0f;
    for (int32 Index = 0; Index < NumResources; ++Index) Sum += Index + 1.0f;
    Out.Points.clear();
    Out.Mesh.clear();
    const FRandomStream MeshStream(Seed);
    int32 Total = 0;
    for (int32 Index = 0; Index < NumResources; ++Index)
    {
        // The share is weight / sum * points, rounded to the nearest whole number. With 10,000
        // candidates and a sum of 10 the counts are 1000, 2000, 3000 and 4000.
        int32 Count = static_cast<int32>(std::nearbyint((1.0f / Sum) * (Index + 1.0f) * static_cast<float>(Num)));
        // Rounding up may ask for more than is left; the cap keeps Candidates[Total + Placed] in
        // range. If the shares round down instead, the last candidates stay unplaced.
        if (Total + Count >= Num) Count = Num - Total;
        for (int32 Placed = 0; Placed < Count; ++Placed)
        {
            // One stream serves all resources, one draw per point in placement order. An added,
            // skipped or reordered draw would change every later mesh.
            Out.Mesh.push_back(Meshes[Index][MeshStream.RandHelper(NumMeshes)]);
            FPCGPoint& Point = Out.Points.emplace_back(Candidates[Total + Placed]);
            // The entry starts as the point's own index, which is also its row in Mesh. The
            // shuffle below relies on this pairing.
            Point.MetadataEntry = static_cast<int64>(Out.Points.size()) - 1;
        }
        Total += Count;
    }
    // A second stream from the same seed, so the shuffle starts at the beginning of the sequence
    // however many meshes were drawn.
    const FRandomStream ShuffleStream(Seed);
    const int32 Placed = static_cast<int32>(Out.Points.size());
    for (int32 Position = 0; Position < Placed; ++Position)
    {
        // Only the entries trade places; points and Mesh rows stay where they are. The entries
        // thus remain a permutation of 0 to Placed - 1, and each point finds its mesh through its
        // entry. The partner is drawn from the whole range at every position, itself included, and
        // narrowing that range would give another order.
        std::swap(Out.Points[Position].MetadataEntry, Out.Points[ShuffleStream.RandHelper(Placed)].MetadataEntry);
    }
}

// Context and Plain live outside the callbacks because the third one compares what the first two
// left in them. Scene is declared before Context, so the context is destroyed first and the inputs
// it points to outlive it.
void BM_ResourceSpawner(benchmark::State& State)
{
    const int32 NumPoints = static_cast<int32>(State.range(0));
    FResourceScene Scene(NumPoints);
    const FPCGElementPtr Element = Scene.Settings->GetElement();
    TUniquePtr<FPCGContext> Context;
    FPlainPlacement Plain;
    TW::Bench::RunAgainstReference(
        State,
        [&]
        {
            Context = Element->CreateContext();
            Context->Settings = Scene.Settings;
            Context->InputData.Add(Scene.Origins, FName(TEXT("OriginPoints")));
            Context->InputData.Add(Scene.Resources, FName(TEXT("ResourceData")));
            Element->Execute(Context.get());
            benchmark::DoNotOptimize(Context->OutputData.TaggedData.Num());
        },
        [&]
        {
            PlainResourcePlacement(Scene.Candidates, Scene.Meshes, Scene.Settings->Seed, Plain);
            benchmark::DoNotOptimize(Plain.Points.data());
        },
        [&]
        {
            // Compared, then dropped before the next pair (untimed).
            const UPCGPointData* Output = Cast<UPCGPointData>(Context->OutputData.TaggedData[0].Data);
            // A missing output or attribute leaves Mesh null, which makes bSame false and skips
            // the loop, so the comparison below never reads through a null pointer.
            const auto* Mesh = Output ? Output->ConstMetadata()->GetConstTypedAttribute<FSoftObjectPath>(FName(TEXT("Mesh"))) : nullptr;
            bool bSame = Mesh && Output->GetNumPoints() == static_cast<int32>(Plain.Points.size());
            for (int32 Index = 0; bSame && Index < Output->GetNumPoints(); ++Index)
            {
                const FPCGPoint& Point = Output->GetPoints()[Index];
                // The entries are compared first, then the meshes they lead to: the node's through
                // its attribute, the reference's through its row. Exact equality of the entries
                // means that both shuffles made the same swaps.
                bSame = Point.MetadataEntry == Plain.Points[Index].MetadataEntry &&
                        Mesh->GetValueFromItemKey(Point.MetadataEntry) == Plain.Mesh[Plain.Points[Index].MetadataEntry];
            }
            State.counters["same"] = bSame ? 1.0 : 0.0;
            // Output and Mesh point into data owned through the context, so neither may be used
            // from here on. The reset comes before the collection so that this run's output can be
            // freed by it.
            Context.reset();
            CollectGarbage();
        });
    State.counters["points_per_s"] = benchmark::Counter(static_cast<double>(NumPoints) * State.iterations(), benchmark::Counter::kIsRate);
}

// The plain terracing of a downhill polyline, as the stepping node does it: the walk over a plain array
// of the points' locations, then whole points written out (each keeps its own data, a step copies the
// point after it), as the node writes them.
void PlainStepping(const std::vector<FPCGPoint>& In, const URZ_StreamPathStepping& S, int32 Seed, std::vector<FPCGPoint>& Out)
{
    // The input needs at least one point, because the walk starts from Path[Num - 1]. A single
    // point makes no step and comes out alone.
    const int32 Num = static_cast<int32>(In.size());
    // A working copy that the walk changes in place. Going down the indices, it reads Path[Index +
    // 1] already terraced and Path[Index - 1] still untouched; the opposite direction would give
    // other steps.
    std::vector<FVector> Path(In.size());
    for (int32 Index = 0; Index < Num; ++Index) Path[Index] = In[Index].Transform.GetLocation();
    std::vector<std::pair<int32, FVector>> Steps;
    double Threshold = S.StepHeightMin;
    // Height is the level of the current terrace, beginning at the low end of the path. The casts
    // to float here and below belong to the result: the check compares locations exactly, so
    // keeping full double precision could make it fail.
    double Height = static_cast<float>(Path[Num - 1].Z);
    // Projects P onto the endless line through A and B, without clamping to the segment: for A =
    // (0,0,0), B = (10,0,0) and P = (15,5,0) the factor is 1.5 and the answer (15,0,0). Coinciding
    // ends answer A, which avoids a division by zero.
    auto Closest = [](const FVector& A, const FVector& B, const FVector& P)
    {
        const FVector D = B - A;
        const double L = D.SizeSquared();
        return L < 1e-8 ? A : A + D * ((P - A).Dot(D) / L);
    };
    // Stops at index 1, so the first point keeps its location and Path[Index - 1] always exists.
    for (int32 Index = Num - 1; Index >= 1; --Index)
    {
        FVector& P = Path[Index];
        // A new terrace begins where the path has left the current level by more than the
        // threshold. The last point is excluded because it has no Index + 1.
        if (Index < Num - 1 && std::abs(P.Z - Height) > Threshold)
        {
            const FVector A = Path[Index + 1];
            const FVector B = Path[Index - 1];
            // Q lies between the lower neighbour A and this point, at A's height: a factor of 0
            // puts it on A, 1 above or below P. With A.X = 100, P.X = 200 and a factor of 0.25,
            // Q.X is 125.
            const FVector Q(A.X + S.StepPointsPositionFactor * (P.X - A.X), A.Y + S.StepPointsPositionFactor * (P.Y - A.Y), A.Z);
            const FVector K = Closest(A, B, Q);
            // Recorded under Index + 1 because the new point goes between this point and A. Its X
            // and Y are pulled from Q towards the line, and its height is a blend of the two
            // neighbours' heights.
            Steps.emplace_back(Index + 1, FVector(Q.X + S.StraightenStepSections * (K.X - Q.X), Q.Y + S.StraightenStepSections * (K.Y - Q.Y),
                                                  static_cast<float>(A.Z + S.StepPointsHeightFactor * (B.Z - A.Z))));
            // The projection is taken before P moves, so both coordinates are pulled towards the
            // same target. Z is left alone, as it becomes the new terrace level.
            const FVector K2 = Closest(A, B, P);
            P.X += S.StraightenStepSections * (K2.X - P.X);
            P.Y += S.StraightenStepSections * (K2.Y - P.Y);
            Height = static_cast<float>(P.Z);
            // Seeding from Seed + Index makes each threshold depend on the point alone, not on how
            // many steps came before; seed 42 at index 30 gives 72. The sum is done unsigned so
            // that it wraps instead of overflowing a signed integer.
            const FRandomStream Stream(static_cast<int32>(static_cast<uint32>(Seed) + static_cast<uint32>(Index)));
            // The draw is over whole numbers with both ends included, so fractions in the height
            // settings are cut off here, though not in the starting threshold.
            Threshold = Stream.RandRange(static_cast<int32>(S.StepHeightMin), static_cast<int32>(S.StepHeightMax));
        }
        // Runs for every visited point, step or not, and blends its height towards the terrace: 0
        // leaves it, 1 flattens it. With Height 100, Z 112 and a factor of 0.5 it becomes 106. At
        // a fresh step Height is the point's own Z, so the point stays put apart from rounding.
        P.Z = static_cast<float>(P.Z + S.SnapToStepHeight * (Height - P.Z));
    }
    // Step points recorded from the highest index down: build the result in one pass from the end.
    Out.clear();
    Out.reserve(Path.size() + Steps.size());
    size_t Next = Steps.size();
    for (int32 Index = 0; Index < Num; ++Index)
    {
        // Steps is read from its back, where the lowest index is. Steps recorded at 90 and then 40
        // are met as 40 and 90, each written just before the point with that index.
        while (Next > 0 && Steps[Next - 1].first == Index)
        {
            Out.push_back(In[Index]);
            Out.back().Transform.SetLocation(Steps[--Next].second);
        }
        Out.push_back(In[Index]);
        Out.back().Transform.SetLocation(Path[Index]);
    }
}

void BM_StreamStepping(benchmark::State& State)
{
    const int32 NumPoints = static_cast<int32>(State.range(0));
    URZ_StreamPathStepping* Settings = NewObject<URZ_StreamPathStepping>(GetTransientPackage());
    Settings->AddToRoot();
    TArray<FPCGPoint> Points;
    for (int32 Index = 0; Index < NumPoints; ++Index)
    {
        // Downhill with a wobble, so that steps happen every few dozen points.
        const FVector Location(100.0 * Index, 300.0 * std::sin(Index * 0.05), 50.0 * (NumPoints - Index) + 20.0 * std::sin(Index * 0.3));
        FPCGPoint& Point = Points.AddDefaulted_GetRef();
        Point.Transform.SetLocation(Location);
        // The seed doubles as a tag: the check compares it to see which input point each output
        // point was copied from, which the location alone would not show.
        Point.Seed = Index;
    }
    const std::vector<FPCGPoint> PlainPoints(Points.GetData(), Points.GetData() + Points.Num());
    std::vector<FPCGPoint> Plain;
    TArray<FPCGPoint> Stepped;
    double CopySeconds = 0.0;
    double FreshSeconds = 0.0;
    int64 Copies = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&]
        {
            Stepped = RZStreamPath::StepPath(Points, *Settings, 42);
            benchmark::DoNotOptimize(Stepped.GetData());
        },
        [&]
        {
            PlainStepping(PlainPoints, *Settings, 42, Plain);
            benchmark::DoNotOptimize(Plain.data());
        },
        [&]
        {
            bool bSame = Stepped.Num() == static_cast<int32>(Plain.size());
            // Locations must match to the last bit, so the order of the arithmetic in
            // PlainStepping matters, not only its formulas.
            for (int32 Index = 0; bSame && Index < Stepped.Num(); ++Index)
                bSame = Stepped[Index].Transform.GetLocation() == Plain[Index].Transform.GetLocation() && Stepped[Index].Seed == Plain[Index].Seed;
            State.counters["same"] = bSame ? 1.0 : 0.0;
            // The floor at this size: one plain copy of the input points into a fresh array, which
            // the node cannot avoid (its output is a new array of the same points).
            const auto Start = std::chrono::steady_clock::now();
            TArray<FPCGPoint> Copy = Points;
            benchmark::DoNotOptimize(Copy.GetData());
            // The clock is read while Copy is still alive, so freeing it is not counted. The same
            // holds for Fresh below.
            CopySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
            ++Copies;
            // The plain stepping into a fresh array, as the node must give one: what the reused
            // buffer of the reference saves (at 10^6 points, the fresh memory's first touch).
            const auto FreshStart = std::chrono::steady_clock::now();
            std::vector<FPCGPoint> Fresh;
            PlainStepping(PlainPoints, *Settings, 42, Fresh);
            benchmark::DoNotOptimize(Fresh.data());
            FreshSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - FreshStart).count();
        });
    // Total points over total seconds across all pairs: 10,000 points copied 5 times in 1 ms give
    // 50 million per second. Copies counts the fresh stepping runs as well, as each check does one
    // of both.
    State.counters["copy_points_per_s"] = CopySeconds > 0.0 ? static_cast<double>(NumPoints) * Copies / CopySeconds : 0.0;
    State.counters["ref_fresh_points_per_s"] = FreshSeconds > 0.0 ? static_cast<double>(NumPoints) * Copies / FreshSeconds : 0.0;
    // The node's own rate: from its time alone, not the reference's or the check's.
    const double EngineSeconds = State.counters["engine_us"].value * 1e-6;
    // engine_us is read as the time of one run in microseconds, so this must follow
    // RunAgainstReference: 10,000 points in 500 us give 20 million per second. A zero time answers
    // 0 instead of dividing.
    State.counters["points_per_s"] = EngineSeconds > 0.0 ? static_cast<double>(NumPoints) / EngineSeconds : 0.0;
    State.counters["ref_points_per_s"] = State.counters["ref_us"].value > 0.0 ? static_cast<double>(NumPoints) / (State.counters["ref_us"].value * 1e-6) : 0.0;
    Settings->RemoveFromRoot();
}

void BM_TreeSpawner(benchmark::State& State)
{
    const int32 NumPoints = static_cast<int32>(State.range(0));
    constexpr int32 PatternSize = 10;
    // Integer division, so the sizes should be multiples of PatternSize: the rate below counts
    // NumPoints, while the loops place NumTrunks * PatternSize points.
    const int32 NumTrunks = NumPoints / PatternSize;
    std::vector<UObject*> Kept;
    auto Keep = [&](auto* Object)
    {
        Object->AddToRoot();
        Kept.push_back(Object);
        return Object;
    };
    URZ_PCGTreeSpawner* Settings = Keep(NewObject<URZ_PCGTreeSpawner>(GetTransientPackage()));
    UPCGPointData* Trunks = Keep(NewObject<UPCGPointData>(GetTransientPackage()));
    UPCGPointData* Pattern = Keep(NewObject<UPCGPointData>(GetTransientPackage()));
    std::vector<FVector> TrunkLocations;
    std::vector<FPCGPoint> PatternPoints;
    for (int32 Index = 0; Index < NumTrunks; ++Index)
    {
        const FVector Location(500.0 * (Index % 1000), 500.0 * (Index / 1000), 0.0);
        Trunks->GetMutablePoints().AddDefaulted_GetRef().Transform.SetLocation(Location);
        TrunkLocations.push_back(Location);
    }
    for (int32 Index = 0; Index < PatternSize; ++Index)
    {
        FPCGPoint& Point = Pattern->GetMutablePoints().AddDefaulted_GetRef();
        // Each pattern point has its own X and Z, so a swapped order within a trunk shows up in
        // the check.
        Point.Transform.SetLocation(FVector(30.0 * Index, 0.0, 200.0 + Index));
        PatternPoints.push_back(Point);
    }
    const FPCGElementPtr Element = Settings->GetElement();
    TUniquePtr<FPCGContext> Context;
    std::vector<FPCGPoint> Plain;
    TW::Bench::RunAgainstReference(
        State,
        [&]
        {
            Context = Element->CreateContext();
            Context->Settings = Settings;
            Context->InputData.Add(Trunks, FName(TEXT("TrunkPoints")));
            Context->InputData.Add(Pattern, FName(TEXT("ResourcePoints")));
            Element->Execute(Context.get());
            benchmark::DoNotOptimize(Context->OutputData.TaggedData.Num());
        },
        [&]
        {
            Plain.clear();
            Plain.reserve(TrunkLocations.size() * PatternPoints.size());
            // Trunks outside, pattern inside: this order fixes the index of each output point.
            // Resource 3 of trunk 2 is point 23, at (1000 + 90, 0, 203).
            for (const FVector& Trunk : TrunkLocations)
            {
                for (const FPCGPoint& Resource : PatternPoints)
                {
                    FPCGPoint& Point = Plain.emplace_back(Resource);
                    Point.Transform.SetLocation(Resource.Transform.GetLocation() + Trunk);
                }
            }
            benchmark::DoNotOptimize(Plain.data());
        },
        [&]
        {
            const UPCGPointData* Output = Cast<UPCGPointData>(Context->OutputData.TaggedData[0].Data);
            bool bSame = Output && Output->GetNumPoints() == static_cast<int32>(Plain.size());
            for (int32 Index = 0; bSame && Index < Output->GetNumPoints(); ++Index)
            {
                bSame = Output->GetPoints()[Index].Transform.GetLocation() == Plain[Index].Transform.GetLocation();
            }
            State.counters["same"] = bSame ? 1.0 : 0.0;
            Context.reset();
            CollectGarbage();
        });
    State.counters["points_per_s"] = benchmark::Counter(static_cast<double>(NumPoints) * State.iterations(), benchmark::Counter::kIsRate);
    for (UObject* Object : Kept) Object->RemoveFromRoot();
    CollectGarbage();
}

// With the two sizes below, each origin gives one base point, four further points and two wildcard
// points, so a run over N origins places 7 * N points while points_per_s counts only the origins.
constexpr int32 NumAssemblies = 4;
constexpr int32 AssemblySize = 5;
constexpr int32 AssemblyWildcards = 2;

// The plain assembly placement: the same allocation, shuffle and stamping into vectors.
void PlainAssemblyPlacement(const std::vector<FPCGPoint>& Origins, const std::vector<std::vector<FPCGPoint>>& Points,
                            const std::vector<std::vector<FPCGPoint>>& Wildcards, std::vector<FPCGPoint>& Base, std::vector<FPCGPoint>& Rest,
                            std::vector<FPCGPoint>& WildcardOut)
{
    const int32 Num = static_cast<int32>(Origins.size());
    TArray<float> Weights;
    for (int32 Index = 0; Index < NumAssemblies; ++Index) Weights.Add(Index + 1.0f);
    const TArray<int32> Counts = RZSpawnResources::AllocateCounts(Weights, Num);
    std::vector<int32> Groups;
    int32 Allocated = 0;
    for (int32 Index = 0; Index < NumAssemblies; ++Index)
    {
        // Groups names the assembly of each instance, in runs: counts of 1 and 2 give 0, 1, 1.
        Groups.insert(Groups.end(), Counts[Index], Index);
        Allocated += Counts[Index];
    }
    // The hash comes from the first origin's X and Y, and the test keeps an empty input from being
    // read.
    const int32 Hash = Num > 0 ? FMath::FloorToInt(Origins[0].GetLocation().X) + FMath::FloorToInt(Origins[0].GetLocation().Y) : 0;
    // Origins left over by the allocation get a random assembly, each from its own stream seeded
    // with Hash + Extra, until there is a group for every origin.
    for (int32 Extra = 0; Extra < Num - Allocated; ++Extra) Groups.push_back(FRandomStream(Hash + Extra).RandHelper(NumAssemblies));
    TArray<FPCGPoint> Pool(Origins.data(), Num);
    URZ_PCGHelperFunctions::ShufflePointTransforms(Pool);
    Base.clear();
    Rest.clear();
    WildcardOut.clear();
    for (int32 Instance = 0; Instance < static_cast<int32>(Groups.size()); ++Instance)
    {
        const FPCGPoint& Origin = Pool[Instance];
        // Taken once per origin and shared by its arrangement and wildcard points, which therefore
        // turn together.
        const FQuat Turn = RZAssemblySpawner::StampRotation(Origin);
        const std::vector<FPCGPoint>& Assembly = Points[Groups[Instance]];
        for (size_t Index = 0; Index < Assembly.size(); ++Index)
        {
            (Index == 0 ? Base : Rest).push_back(RZAssemblySpawner::StampPoint(Origin, Turn, Assembly[Index]));
        }
        for (const FPCGPoint& Wildcard : Wildcards[Groups[Instance]]) WildcardOut.push_back(RZAssemblySpawner::StampPoint(Origin, Turn, Wildcard));
    }
}

void BM_AssemblySpawner(benchmark::State& State)
{
    const int32 NumPoints = static_cast<int32>(State.range(0));
    std::vector<UObject*> Kept;
    auto Keep = [&Kept](auto* Object) {
        Object->AddToRoot();
        Kept.push_back(Object);
        return Object;
    };
    URz_PCGAssemblyArraySpawner* Settings = Keep(NewObject<URz_PCGAssemblyArraySpawner>(GetTransientPackage()));
    UPCGPointData* Origins = Keep(NewObject<UPCGPointData>(GetTransientPackage()));
    std::vector<FPCGPoint> OriginPoints;
    for (int32 Index = 0; Index < NumPoints; ++Index)
    {
        FPCGPoint& Point = Origins->GetMutablePoints().AddDefaulted_GetRef();
        Point.Transform.SetLocation(FVector(300.0 * (Index % 1000), 300.0 * (Index / 1000), 0.0));
        // The second argument is the yaw, from 0 to 343 degrees in steps of 7, repeating every 50
        // origins; index 53 faces 21 degrees.
        Point.Transform.SetRotation(FRotator(0.0, 7.0 * (Index % 50), 0.0).Quaternion());
        OriginPoints.push_back(Point);
    }
    UPCGParamData* Entries = Keep(NewObject<UPCGParamData>(GetTransientPackage()));
    UPCGMetadata* EntryMetadata = Entries->MutableMetadata();
    auto* Path = EntryMetadata->CreateAttribute<FString>(FName(TEXT("PCGDataAsset")), FString());
    auto* Weight = EntryMetadata->CreateAttribute<double>(FName(TEXT("Weight")), 0.0);
    std::vector<std::vector<FPCGPoint>> AssemblyPoints;
    std::vector<std::vector<FPCGPoint>> AssemblyWildcardPoints;
    for (int32 Assembly = 0; Assembly < NumAssemblies; ++Assembly)
    {
        const FString Name = FString::Printf(TEXT("BenchAssembly%d"), Assembly);
        // The table row refers to this asset only by its path text, which keeps nothing alive;
        // hence the named package and the root.
        UPCGDataAsset* Asset = Keep(NewObject<UPCGDataAsset>(CreatePackage(*(TEXT("/Game/Bench/") + Name)), FName(*Name)));
        UPCGPointData* Arrangement = Keep(NewObject<UPCGPointData>(GetTransientPackage()));
        UPCGPointData* Wildcards = Keep(NewObject<UPCGPointData>(GetTransientPackage()));
        auto* Kind = Arrangement->MutableMetadata()->CreateAttribute<int32>(FName(TEXT("Kind")), 0);
        AssemblyPoints.emplace_back();
        AssemblyWildcardPoints.emplace_back();
        for (int32 Index = 0; Index < AssemblySize; ++Index)
        {
            FPCGPoint& Point = Arrangement->GetMutablePoints().AddDefaulted_GetRef();
            // Y depends on the assembly, so stamping the wrong one moves the points and fails the
            // check: point 3 of assembly 2 is at (120, 20, 0).
            Point.Transform.SetLocation(FVector(40.0 * Index, 10.0 * Assembly, 0.0));
            // Adds a metadata row, stores its key in the point and sets Kind on that row, all in
            // one expression. It has to come before the copy below, so that the plain point
            // carries the same entry.
            Kind->SetValue(Point.MetadataEntry = Arrangement->MutableMetadata()->AddEntry(), Assembly);
            AssemblyPoints.back().push_back(Point);
        }
        for (int32 Index = 0; Index < AssemblyWildcards; ++Index)
        {
            FPCGPoint& Point = Wildcards->GetMutablePoints().AddDefaulted_GetRef();
            Point.Transform.SetLocation(FVector(0.0, 60.0 * (Index + 1), 0.0));
            AssemblyWildcardPoints.back().push_back(Point);
        }
        // Both sets are added under NAME_None, so the name does not tell them apart; the
        // arrangement goes first and the wildcards second.
        Asset->Data.Add(Arrangement, NAME_None);
        Asset->Data.Add(Wildcards, NAME_None);
        const int64 Key = EntryMetadata->AddEntry();
        Path->SetValue(Key, FSoftObjectPath(Asset).ToString());
        Weight->SetValue(Key, Assembly + 1.0);
    }

    const FPCGElementPtr Element = Settings->GetElement();
    TUniquePtr<FPCGContext> Context;
    std::vector<FPCGPoint> Base, Rest, WildcardOut;
    TW::Bench::RunAgainstReference(
        State,
        [&]
        {
            Context = Element->CreateContext();
            Context->Settings = Settings;
            Context->InputData.Add(Origins, FName(TEXT("OriginPoints")));
            Context->InputData.Add(Entries, FName(TEXT("AssemblyData")));
            Element->Execute(Context.get());
            benchmark::DoNotOptimize(Context->OutputData.TaggedData.Num());
        },
        [&]
        {
            PlainAssemblyPlacement(OriginPoints, AssemblyPoints, AssemblyWildcardPoints, Base, Rest, WildcardOut);
            benchmark::DoNotOptimize(Base.data());
        },
        [&]
        {
            const auto Output = [&](const TCHAR* Pin) {
                const TArray<FPCGTaggedData> Items = Context->OutputData.GetInputsByPin(FName(Pin));
                // Answers null unless the pin carries exactly one item, and Same turns null into a
                // failed comparison. The data outlives the local Items array because the context
                // is reset only after the checks.
                return Items.Num() == 1 ? Cast<UPCGPointData>(Items[0].Data) : nullptr;
            };
            const auto Same = [](const UPCGPointData* Data, const std::vector<FPCGPoint>& Plain) {
                bool bSame = Data && Data->GetNumPoints() == static_cast<int32>(Plain.size());
                for (int32 Index = 0; bSame && Index < Data->GetNumPoints(); ++Index)
                {
                    bSame = Data->GetPoints()[Index].Transform.GetLocation() == Plain[Index].Transform.GetLocation();
                }
                return bSame;
            };
            State.counters["same"] = Same(Output(TEXT("BaseMeshPoints")), Base) && Same(Output(TEXT("ResultingAssemblyPoints")), Rest) &&
                                             Same(Output(TEXT("WildcardPoints")), WildcardOut)
                                         ? 1.0
                                         : 0.0;
            Context.reset();
            CollectGarbage();
        });
    State.counters["points_per_s"] = benchmark::Counter(static_cast<double>(NumPoints) * State.iterations(), benchmark::Counter::kIsRate);
    for (UObject* Object : Kept) Object->RemoveFromRoot();
    CollectGarbage();
}
}

// The three sizes show whether the rate holds as the points outgrow the caches. UseManualTime
// makes the library take the time reported to it per iteration, which keeps the reference and the
// checks out of the result.
BENCHMARK(BM_ResourceSpawner)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StreamStepping)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TreeSpawner)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_AssemblySpawner)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
