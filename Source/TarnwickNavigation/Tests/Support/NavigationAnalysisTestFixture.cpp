/*
 * Builds the world, trace profiles and collision snapshot that an analysis reads, and runs an
 * analysis to its end on the calling thread. A test places its blocks first, then calls Capture,
 * and passes the resulting Collision to RunAnalysis.
 */
#include "NavigationAnalysisTestFixture.h"

#include "Navigation/PurroTrace.h"

#include "Engine/World.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

ANavigationAnalyzerBlock::ANavigationAnalyzerBlock()
{
    Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
    Box->SetBoxExtent(FVector(50.0));
    RootComponent = Box.Get();
}
IMPLEMENT_CLASS(ANavigationAnalyzerBlock)
    .Property("Box", &ThisClass::Box, CPF_None);

void NavigationAnalysis::SetUp()
{
    World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("NavAnalysisMap")));
    World->InitWorld();
    Asset = NewObject<UNavGenerationDataTraceProfiles>();
    FNavTraceProfileSet& P = Asset->Profiles;
    P.OctreeOverlapProfile.ShapeType = ETraceShape::Box;
    P.NeighborTraceProfile.ShapeType = ETraceShape::Sphere;
    P.SurfaceTraceProfile.ShapeType = ETraceShape::Sphere;
    P.CharacterCapsuleOverlapProfile.ShapeType = ETraceShape::Capsule;
    P.GridConnectionProfile.ShapeType = ETraceShape::Capsule;
    Data.TraceProfiles = Asset;
    Data.CollisionProfile = FName(TEXT("BlockAll"));
    Profiles = Data.MakeWorkerTraceProfiles();
}

void NavigationAnalysis::TearDown()
{
    // Cleared before the world is destroyed, so that PurroTrace is not left pointing at a dead
    // world.
    PurroTrace::SetNavigationWorld(nullptr);
    World->DestroyWorld(false);
    CollectGarbage();
}

void NavigationAnalysis::AddBlock(const FVector& Centre, const FVector& Extent)
{
    ANavigationAnalyzerBlock* Block =
        World->SpawnActor<ANavigationAnalyzerBlock>(ANavigationAnalyzerBlock::StaticClass(), FTransform(Centre));
    // Extent is a half-size: AddFloor(520) centres the block at Z 270 with 250 above and below,
    // which puts its top at 520.
    Block->Box->SetBoxExtent(Extent);
}

FNavAnalysisContext NavigationAnalysis::Capture()
{
    PurroTrace::SetNavigationWorld(World);
    Collision = PurroTrace::CaptureNavigationCollision();
    // The context holds plain pointers into this fixture, so it must not outlive it, and a second
    // Capture replaces the snapshot that an earlier context points to.
    return FNavAnalysisContext{Collision.get(), &Profiles, &Data};
}

TSharedPtr<PurroSurfaceAnalyzerWorker> RunAnalysis(const FVector& Location, const FNavGenerationData& Data,
                                                   TSharedPtr<const FWorldCollisionSnapshot> Collision,
                                                   const TArray<ESurfaceAnalyzeTask>* Tasks)
{
    TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
    // ASSERT_TRUE needs a function returning void, so a refusal is only recorded here and the run
    // goes on.
    EXPECT_TRUE(Worker->AnalyzeLocation(Location, Data, MoveTemp(Collision)));
    if (Tasks)
    {
        // Replaces the task list after AnalyzeLocation and before the work starts; a null Tasks
        // leaves the worker's own list.
        Worker->SetTasksForTest(*Tasks);
    }
    Worker->MarkQueued();
    Worker->DoThreadedWork();
    EXPECT_FALSE(Worker->IsRunning());
    return Worker;
}
