// Procedural foliage streaming: which partitions of which volumes get elements in which grids, the
// instanced-mesh and impostor elements' hiding and showing (and doing nothing while the partition
// generates), and the settings applier's collision.

#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/World.h"
#include "Foliage/RZ_PCGStreamingSubsystem.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGPartitionActor.h"
#include "PCGVolume.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingSettings.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// Trees is listed under both names, Rocks under the first alone. The name decides the kind of
// element: the first test expects two impostor elements, one for each Trees partition under the
// second name.
const FName StreamGrid(TEXT("PCGStreamGrid"));
const FName ImpostorGrid(TEXT("PCGStreamTestImpostors"));

// The fixture writes to the settings class's default object, which outlives each test, so the
// three fields it changes are saved first and put back in TearDown. The world is left short of
// BeginPlay: a test spawns its volumes and partitions, then begins play itself.
class FPCGStreaming : public ::testing::Test
{
protected:
    // The settings are complete before the world is created, so its subsystems never see them half
    // filled. A failed ASSERT leaves SetUp early and skips the test body, yet TearDown still runs,
    // which is why the saved copies are taken before anything can fail.
    void SetUp() override
    {
        Settings = GetMutableDefault<URZ_SpatialStreamingSettings>();
        SavedGrids = Settings->GridSettings;
        SavedObjectGrids = Settings->ObjectGrids;
        SavedStart = Settings->StartStreamingOnBeginPlay;
        Settings->StartStreamingOnBeginPlay = false;
        for (const FName Name : {StreamGrid, ImpostorGrid})
        {
            // Entries are appended to whatever grids are configured already. The reference holds
            // only until the next add to the array, hence a new one on each pass. A range of 51200
            // spans two cells of 25600.
            FRZ_PartitionedGridSettings& Grid = Settings->GridSettings.AddDefaulted_GetRef();
            Grid.GridName = Name;
            Grid.CellSize = 25600.0f;
            Grid.MaxRange = 51200.0f;
        }
        Trees = NewGraph(TEXT("PCGStreamTestTrees"));
        Rocks = NewGraph(TEXT("PCGStreamTestRocks"));
        // Gets no ObjectGrids entry below, which makes it the negative case: a volume may use it,
        // but no elements come of it.
        Unlisted = NewGraph(TEXT("PCGStreamTestUnlisted"));
        AddObjectGrids(Trees, {StreamGrid, ImpostorGrid});
        AddObjectGrids(Rocks, {StreamGrid});
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("PCGStreamingTestMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        Loading = World->GetSubsystem<URZ_SpatialLoadingSubsystem>();
        ASSERT_NE(Loading, nullptr);
    }
    void TearDown() override
    {
        // The world goes first, while the settings and graphs it may read are still in place.
        // IsValid also covers a world that was never created.
        if (IsValid(World)) World->DestroyWorld(false);
        Settings->GridSettings = SavedGrids;
        Settings->ObjectGrids = SavedObjectGrids;
        Settings->StartStreamingOnBeginPlay = SavedStart;
        // A rooted graph would survive the collection below, and the next test creates graphs
        // under the same names.
        for (UPCGGraph* Graph : Graphs) Graph->RemoveFromRoot();
        CollectGarbage();
    }

    // Each graph sits in a package of its own. The fixture is not a UObject, so the garbage
    // collector does not see its pointers; the root reference keeps the graph alive until
    // TearDown, which walks Graphs to release it.
    UPCGGraph* NewGraph(const TCHAR* Name)
    {
        UPCGGraph* Graph = NewObject<UPCGGraph>(CreatePackage(*(FString(TEXT("/Game/PCG/")) + Name)), FName(Name), RF_Public);
        Graph->AddToRoot();
        Graphs.Add(Graph);
        return Graph;
    }
    // One entry maps a graph to its grid names. Each name gives one element per partition that
    // runs the graph, so Trees with two names counts twice in a partition.
    void AddObjectGrids(UPCGGraph* Graph, const TArray<FName>& Names)
    {
        FRZ_ObjectGridSettings& Entry = Settings->ObjectGrids.AddDefaulted_GetRef();
        Entry.GridObject = Graph;
        Entry.GridNames = Names;
    }

    // The graph is set at once because Partition copies it to the local component; a volume must
    // therefore exist, graph included, before its partitions are made.
    APCGVolume* Volume(UPCGGraph* Graph)
    {
        APCGVolume* Spawned = World->SpawnActor<APCGVolume>(APCGVolume::StaticClass());
        Spawned->GetPCGComponent()->SetGraph(Graph);
        return Spawned;
    }

    // A partition at Location with a local component for each volume and one instanced mesh of three
    // instances.
    APCGPartitionActor* Partition(const FVector& Location, const TArray<APCGVolume*>& Volumes)
    {
        APCGPartitionActor* Spawned = World->SpawnActor<APCGPartitionActor>(APCGPartitionActor::StaticClass(), Location, FRotator::ZeroRotator);
        for (APCGVolume* Of : Volumes)
        {
            UPCGComponent* Local = NewObject<UPCGComponent>(Spawned);
            Local->SetGraph(Of->GetPCGComponent()->GetGraph());
            // The flag is set before registration, so the component is already marked as a
            // partition's local one when the engine first handles it.
            Local->bIsComponentLocal = true;
            Local->RegisterComponent();
            Spawned->LocalToOriginal.Add(Local, Of->GetPCGComponent());
        }
        auto* Mesh = NewObject<UInstancedStaticMeshComponent>(Spawned);
        Mesh->RegisterComponent();
        // Each instance differs in yaw (0, 10, 20 degrees) and in X (0, 100, 200), so a restore
        // that drops the rotation or changes the order shows up when the transforms are compared.
        for (int32 Index = 0; Index < 3; ++Index) Mesh->AddInstance(FTransform(FRotator(0, 10.0 * Index, 0), FVector(100.0 * Index, 5, 0)));
        return Spawned;
    }

    static UInstancedStaticMeshComponent* MeshOf(const AActor* Actor) { return Actor->FindComponentByClass<UInstancedStaticMeshComponent>(); }

    // The registered elements, by their partition's local component.
    TArray<URZ_InstancedMeshStreamingData*> Elements() const
    {
        // The cast lets derived impostor elements through and drops other types and empty
        // pointers. Tests count the result and do not rely on its order.
        TArray<URZ_InstancedMeshStreamingData*> Out;
        for (const auto& [Handle, Element] : Loading->RegisteredElements)
        {
            if (auto* Data = Cast<URZ_InstancedMeshStreamingData>(Element.Get())) Out.Add(Data);
        }
        return Out;
    }

    // Builds an element by hand, with the partition as its outer, and does not register it. A test
    // can then call Load and Unload itself and look at the effect of each call alone.
    template <typename T>
    T* DataFor(APCGPartitionActor* Of, UPCGComponent* Local)
    {
        T* Data = NewObject<T>(Of);
        Data->PCGComponent = Local;
        Data->Actor = Of;
        return Data;
    }

    URZ_SpatialStreamingSettings* Settings = nullptr;
    TArray<FRZ_PartitionedGridSettings> SavedGrids;
    TArray<FRZ_ObjectGridSettings> SavedObjectGrids;
    bool SavedStart = true;
    TArray<UPCGGraph*> Graphs;
    UPCGGraph* Trees = nullptr;
    UPCGGraph* Rocks = nullptr;
    UPCGGraph* Unlisted = nullptr;
    UWorld* World = nullptr;
    URZ_SpatialLoadingSubsystem* Loading = nullptr;
};

TEST_F(FPCGStreaming, EachVolumeRegistersOnlyThePartitionsItGeneratesIn)
{
    APCGVolume* Forest = Volume(Trees);
    APCGVolume* Quarry = Volume(Rocks);
    APCGVolume* Plain = Volume(Unlisted);
    APCGPartitionActor* ForestOnly = Partition(FVector(0, 0, 0), {Forest});
    // Plain's local component shares this partition with Quarry's, so the expected count of 1
    // shows that the choice is made per component and not per partition.
    APCGPartitionActor* QuarryOnly = Partition(FVector(25600, 0, 0), {Quarry, Plain});
    APCGPartitionActor* Both = Partition(FVector(0, 25600, 0), {Forest, Quarry});
    World->BeginPlay();

    URZ_PCGStreamingSubsystem* Streaming = World->GetSubsystem<URZ_PCGStreamingSubsystem>();
    ASSERT_NE(Streaming, nullptr);
    // Trees: two grids x two partitions; rocks: one grid x two partitions; the unlisted graph none.
    EXPECT_EQ(Streaming->GetNumRegisteredElements(), 6);
    const TArray<URZ_InstancedMeshStreamingData*> Registered = Elements();
    ASSERT_EQ(Registered.Num(), 6);
    // Expected per partition: two Trees grids give 2, one Rocks grid gives 1, and the partition
    // with both gives 2 + 1 = 3.
    TMap<AActor*, int32> PerPartition;
    int32 Impostors = 0;
    for (URZ_InstancedMeshStreamingData* Element : Registered)
    {
        UPCGComponent* Local = Element->PCGComponent.Get();
        ASSERT_NE(Local, nullptr);
        EXPECT_EQ(Element->GetActor(), Local->GetOwner());
        EXPECT_NE(Local->GetGraph(), Unlisted);
        // The fixture never sets the trigger, so this value has to come from the registration. On
        // demand, a component waits for an explicit call to generate.
        EXPECT_EQ(Local->GenerationTrigger, EPCGComponentGenerationTrigger::GenerateOnDemand);
        ++PerPartition.FindOrAdd(Element->GetActor());
        if (Element->IsA(URZ_ImpostorStreamingData::StaticClass())) ++Impostors;
    }
    EXPECT_EQ(PerPartition.FindRef(ForestOnly), 2);
    EXPECT_EQ(PerPartition.FindRef(QuarryOnly), 1);
    EXPECT_EQ(PerPartition.FindRef(Both), 3);
    EXPECT_EQ(Impostors, 2) << "the trees' second grid is not the instanced-mesh grid";
}

TEST_F(FPCGStreaming, AnInstancedMeshElementGeneratesOnceThenHidesAndShowsItsInstances)
{
    APCGVolume* Forest = Volume(Trees);
    APCGPartitionActor* Cell = Partition(FVector(1000, 0, 0), {Forest});
    World->BeginPlay();
    UPCGComponent* Local = Cell->GetLocalComponent(Forest->GetPCGComponent());
    ASSERT_NE(Local, nullptr);
    UInstancedStaticMeshComponent* Mesh = MeshOf(Cell);
    TArray<FTransform> Before;
    // Taken in local space and by index before any hiding, to be held against the same index after
    // the instances return.
    for (int32 Index = 0; Index < Mesh->GetInstanceCount(); ++Index) Mesh->GetInstanceTransform(Index, Before.AddDefaulted_GetRef(), false);

    auto* Data = DataFor<URZ_InstancedMeshStreamingData>(Cell, Local);
    Data->Load(nullptr);
    EXPECT_TRUE(Data->bHasGenerated);
    EXPECT_TRUE(Data->IsLoaded());
    // Fatal, because the next check means something only while a generation is running.
    ASSERT_TRUE(Local->IsGenerating());
    // While it generates, nothing changes, the loaded flag included.
    Data->Unload(nullptr);
    EXPECT_TRUE(Data->IsLoaded());
    EXPECT_EQ(Mesh->GetInstanceCount(), 3);
    // Ends the generation without ticking the world. The element still counts as having generated,
    // as the later Load shows by not starting another.
    Local->CancelGeneration();

    Data->Unload(nullptr);
    EXPECT_FALSE(Data->IsLoaded());
    // Hidden here means that the instances are taken out of the component, not that it is made
    // invisible, so the element has to keep their transforms to bring them back.
    EXPECT_EQ(Mesh->GetInstanceCount(), 0);
    Data->Load(nullptr);
    EXPECT_TRUE(Data->IsLoaded());
    EXPECT_FALSE(Local->IsGenerating()) << "a partition that generated once is not generated again";
    ASSERT_EQ(Mesh->GetInstanceCount(), 3);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        FTransform After;
        ASSERT_TRUE(Mesh->GetInstanceTransform(Index, After, false));
        EXPECT_TRUE(After.Equals(Before[Index], 1e-9)) << Index;
    }
}

// The sense is the reverse of the instanced-mesh element: loaded means near and empties the mesh,
// unloaded means far and fills it.
TEST_F(FPCGStreaming, AnImpostorElementShowsWhenUnloadedAndStillFlipsWhileGenerating)
{
    APCGVolume* Forest = Volume(Trees);
    APCGPartitionActor* Cell = Partition(FVector(0, 0, 0), {Forest});
    World->BeginPlay();
    UPCGComponent* Local = Cell->GetLocalComponent(Forest->GetPCGComponent());
    UInstancedStaticMeshComponent* Mesh = MeshOf(Cell);
    auto* Data = DataFor<URZ_ImpostorStreamingData>(Cell, Local);
    Data->Load(nullptr);
    EXPECT_TRUE(Data->IsLoaded());
    EXPECT_EQ(Mesh->GetInstanceCount(), 0) << "near: impostors hidden";
    // Set by hand, so the element counts as generated although this test has not started a
    // generation yet.
    Data->bHasGenerated = true;
    Data->Unload(nullptr);
    EXPECT_FALSE(Data->IsLoaded());
    EXPECT_EQ(Mesh->GetInstanceCount(), 3) << "far: impostors shown";

    ASSERT_TRUE(Local->Generate(true));
    ASSERT_TRUE(Local->IsGenerating());
    // Outside a generation this call would empty the mesh, as the first Load did. Now only the
    // loaded flag changes and the three instances stay, whereas the instanced-mesh element keeps
    // its flag as well.
    Data->Load(nullptr);
    EXPECT_TRUE(Data->IsLoaded());
    EXPECT_EQ(Mesh->GetInstanceCount(), 3);
}

TEST_F(FPCGStreaming, TheSettingsApplierSwitchesCollisionOnOnceTheGenerationEnds)
{
    APCGVolume* Forest = Volume(Trees);
    APCGPartitionActor* Cell = Partition(FVector(0, 0, 0), {Forest});
    World->BeginPlay();
    UPCGComponent* Local = Cell->GetLocalComponent(Forest->GetPCGComponent());
    UInstancedStaticMeshComponent* Mesh = MeshOf(Cell);
    // A known starting state, so that a later QueryOnly can only come from the applier.
    Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    ASSERT_TRUE(Local->Generate(true));
    auto* Data = DataFor<URZ_SettingsApplier>(Cell, Local);
    // Loaded during a generation, the applier sets its flag at once but puts off the collision
    // change until the component reports that it has generated.
    Data->Load(nullptr);
    EXPECT_TRUE(Data->IsLoaded());
    EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision) << "not before the generation ends";
    Local->CancelGeneration();
    // The test never ticks the world, so it sends the completion event itself. The cancel comes
    // first, so the component is no longer generating when the applier hears of it.
    Local->OnPCGGraphGeneratedExternal.Broadcast(Local);
    EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
    EXPECT_EQ(Mesh->GetCollisionProfileName(), FName(TEXT("BlockAll")));
    Data->Unload(nullptr);
    EXPECT_FALSE(Data->IsLoaded());
    EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    // Not generating: at once.
    Data->Load(nullptr);
    EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
}
}
