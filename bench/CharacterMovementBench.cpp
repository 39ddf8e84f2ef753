// 10^3 characters walking on the generated voxel terrain for 600 frames of 1/60 s, each along its
// own heading. The engine case moves them with their character movement components (floors, steps,
// slopes, the world ticking them); the reference moves the same capsules by raw sweeps on one
// collision snapshot a frame (a sweep along the walk, a sweep down onto the ground), without the
// component. Figures are game-thread time per frame per character; "ratio" is engine / reference.
#include "BenchPair.h"
#include "Components/CapsuleComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "VoxelCollision.h"
#include "VoxelTerrain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int32 NumCharacters = 1000;
constexpr int32 NumFrames = 600;
constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr double WalkSpeed = 600.0;

struct FBenchWorld
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    TSharedPtr<const FVoxelTerrain> Terrain;
    TArray<ACharacter*> Characters;
    TArray<FVector> Starts;
    TArray<FVector> Headings;
    int32 WalkingAtEnd = 0;

    FBenchWorld()
    {
        if (!Loop.Init(FEngineLoop::FInitParams())) return;
        World = Loop.GetWorld();
        FVoxelTerrainDesc Desc;
        Desc.Seed = 4321;
        Terrain = std::make_shared<const FVoxelTerrain>(Desc);
        AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        World->SetCollisionTerrain(Owner, MakeVoxelTerrainHeightField(Terrain));
        // A grid 4 m apart over about 130 m x 130 m, each starting a little above the ground.
        const int32 Side = 32;
        for (int32 Index = 0; Index < NumCharacters; ++Index)
        {
            const double X = (Index % Side) * 400.0 - 6400.0;
            const double Y = (Index / Side) * 400.0 - 6400.0;
            const FVector Start(X, Y, Terrain->GetHeight(nullptr, X, Y) + 88.0 + 5.0);
            const double Angle = Index * 2.399963;
            Starts.Add(Start);
            Headings.Add(FVector(std::cos(Angle), std::sin(Angle), 0.0));
            Characters.Add(World->SpawnActor<ACharacter>(ACharacter::StaticClass(), Start, FRotator::ZeroRotator));
        }
    }

    void Reset(bool bComponentMoves)
    {
        for (int32 Index = 0; Index < NumCharacters; ++Index)
        {
            ACharacter* Character = Characters[Index];
            Character->SetActorLocation(Starts[Index]);
            UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
            Movement->StopMovementImmediately();
            Movement->SetMovementMode(MOVE_Walking);
            Movement->SetComponentTickEnabled(bComponentMoves);
        }
    }

    // The engine: input for every character, then a world frame.
    double RunComponents(TW::Bench::FStopwatch& Watch)
    {
        Reset(true);
        Watch.Start();
        for (int32 Frame = 0; Frame < NumFrames; ++Frame)
        {
            for (int32 Index = 0; Index < NumCharacters; ++Index) Characters[Index]->AddMovementInput(Headings[Index]);
            World->Tick(LEVELTICK_All, FrameSeconds);
        }
        Watch.Stop();
        WalkingAtEnd = 0;
        for (ACharacter* Character : Characters) WalkingAtEnd += Character->GetCharacterMovement()->IsMovingOnGround() ? 1 : 0;
        return Characters[0]->GetActorLocation().X;
    }

    // The reference: each capsule swept along its walk and down onto the ground, one snapshot a frame.
    double RunRawSweeps(TW::Bench::FStopwatch& Watch)
    {
        Reset(false);
        const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34.0f, 88.0f);
        const FCollisionQueryFilter Filter = FCollisionQueryFilter::ByChannel(ECC_Pawn, FCollisionResponseParams());
        TArray<FHitResult> Hits;
        Watch.Start();
        for (int32 Frame = 0; Frame < NumFrames; ++Frame)
        {
            World->Tick(LEVELTICK_All, FrameSeconds);
            const TSharedPtr<const FWorldCollisionSnapshot> Snapshot = World->GetCollisionSnapshot();
            for (int32 Index = 0; Index < NumCharacters; ++Index)
            {
                UCapsuleComponent* Component = Characters[Index]->GetCapsuleComponent();
                const FCollisionQueryParams Params(FName(TEXT("RawStep")), false, Characters[Index]);
                FVector Location = Component->GetComponentLocation();
                // Along the walk, lifted by a step so that small rises are climbed.
                const FVector Up = Location + FVector(0.0, 0.0, 45.0);
                const FVector Along = Up + Headings[Index] * (WalkSpeed * FrameSeconds);
                Hits.Reset();
                Snapshot->Trace(Filter, Capsule, FQuat::Identity, Up, Along, Params, EPhysicsQueryMode::Single, &Hits);
                Location = Hits.IsEmpty() || !Hits[0].bBlockingHit ? Along : Hits[0].Location;
                // Down onto the ground.
                Hits.Reset();
                const FVector Down = Location - FVector(0.0, 0.0, 45.0 + 60.0);
                Snapshot->Trace(Filter, Capsule, FQuat::Identity, Location, Down, Params, EPhysicsQueryMode::Single, &Hits);
                Location = Hits.IsEmpty() || !Hits[0].bBlockingHit ? Down : Hits[0].Location + FVector(0.0, 0.0, 2.0);
                Component->SetWorldLocation(Location);
            }
        }
        Watch.Stop();
        return Characters[0]->GetActorLocation().X;
    }
};

// The world of the whole run; main shuts its engine down while the task queues and the object tables
// it needs at exit are still there.
std::unique_ptr<FBenchWorld> GBenchWorld;

FBenchWorld& BenchWorld()
{
    if (!GBenchWorld) GBenchWorld = std::make_unique<FBenchWorld>();
    return *GBenchWorld;
}

void BM_CharactersWalkingOnTerrain(benchmark::State& State)
{
    FBenchWorld& Bench = BenchWorld();
    if (!Bench.World)
    {
        State.SkipWithError("the engine did not start");
        return;
    }
    TW::Bench::RunPaired(
        State, static_cast<int64_t>(NumCharacters) * NumFrames,
        [&](TW::Bench::FStopwatch& Watch) { benchmark::DoNotOptimize(Bench.RunComponents(Watch)); },
        [&](TW::Bench::FStopwatch& Watch) { benchmark::DoNotOptimize(Bench.RunRawSweeps(Watch)); });
    // How many of the component's walkers were still walking at the end of their last run.
    State.counters["walking_at_end"] = Bench.WalkingAtEnd;
}
}

BENCHMARK(BM_CharactersWalkingOnTerrain)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GBenchWorld.reset();
    return 0;
}
