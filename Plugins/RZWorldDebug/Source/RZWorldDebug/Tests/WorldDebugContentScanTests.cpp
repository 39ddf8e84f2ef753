// The generated-content scan over what a real generation left: a volume's graph lays a grid of points
// and the static mesh spawner places them as instanced meshes (one managed component per mesh), run
// by the world's generation scheduler; actors and components the component records as its generated
// content stand in the world beside them.

#include "Capture/RZ_WorldDebugContentScan.h"
#include "Async/TaskGraphInterfaces.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Elements/PCGBasicElements.h"
#include "Elements/PCGStaticMeshSpawner.h"
#include "Engine/StaticMesh.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "PCGGraph.h"
#include "PCGManagedResource.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "UObject/Package.h"
#include "WorldDebugTestSupport.h"

// Gives the points the meshes in turn: point I takes mesh I modulo their number.
class UTwWorldDebugRoundRobinMeshes : public UPCGMeshSelectorBase
{
    DECLARE_CLASS(UTwWorldDebugRoundRobinMeshes, UPCGMeshSelectorBase)

public:
    // An empty list is allowed and makes SelectInstances add nothing; otherwise the order here
    // decides which mesh takes the first point and so the larger share.
    TArray<TSoftObjectPtr<UStaticMesh>> Meshes;

    // Appends one list per mesh and then deals the points out by index. With three meshes, point 0
    // goes to mesh 0, point 4 to mesh 1 (4 % 3) and point 5 to mesh 2. With fewer points than
    // meshes, the last lists stay empty.
    void SelectInstances(FPCGContext& Context, const UPCGPointData& InPointData, TArray<FPCGMeshInstanceList>& OutMeshInstances) const override
    {
        // Without this return the modulo in the loop below would divide by zero.
        if (Meshes.IsEmpty()) return;
        // The array may already hold lists, so the lists of this call are addressed from its
        // length on entry.
        const int32 First = OutMeshInstances.Num();
        // All lists are added before any is filled, because growing the array can move its
        // elements and would invalidate the List reference taken in the loop.
        for (const TSoftObjectPtr<UStaticMesh>& Mesh : Meshes) OutMeshInstances.AddDefaulted_GetRef().Mesh = Mesh;
        const TArray<FPCGPoint>& Points = InPointData.GetPoints();
        for (int32 Index = 0; Index < Points.Num(); ++Index)
        {
            FPCGMeshInstanceList& List = OutMeshInstances[First + Index % Meshes.Num()];
            List.Instances.Add(Points[Index].Transform);
            // Kept in step with Instances: entry N of both arrays describes the same point.
            List.PointIndices.Add(Index);
        }
    }
};
IMPLEMENT_CLASS(UTwWorldDebugRoundRobinMeshes);

namespace
{
// Gives the mesh of that name, creating it on first use. Its path repeats the name, as in
// /Game/Tests/ContentScan/SM_ScanRock.SM_ScanRock. The mesh carries no geometry; the tests need
// only its name, its path and its identity.
UStaticMesh* TestMesh(const TCHAR* Name)
{
    UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Game/Tests/ContentScan/%s"), Name));
    // Tests share mesh names, and NewObject with a name already taken in the package would
    // construct over the existing object, so that one is returned instead.
    if (UStaticMesh* Found = FindObject<UStaticMesh>(Package, Name)) return Found;
    return NewObject<UStaticMesh>(Package, FName(Name));
}

// Keeps the order in which the outputs were appended, so a test can compare the order of sampling
// as well as the set.
TArray<FString> OutputKeys(const FRZ_WorldDebugPCGData& Content)
{
    TArray<FString> Keys;
    for (const FRZ_WorldDebugPCGOutput& Output : Content.PCGContent) Keys.Add(Output.Key);
    return Keys;
}

// A selected biome observation whose footprint is the box of that centre and half size.
FRZ_WorldDebugEntry Biome(const TCHAR* Key, const FVector& Center, const FVector2D& HalfSize, double Yaw = 0.0)
{
    FRZ_WorldDebugEntry Entry;
    Entry.Key = Key;
    Entry.Layer = ERZ_WorldDebugLayer::Biomes;
    Entry.Position = Center;
    Entry.Extent = HalfSize;
    Entry.Yaw = Yaw;
    return Entry;
}
}

// Fixture for one scan of one component. A test builds content with Generate or RecordActors,
// calls BeginComponent, sets what selects and limits the attribution, and runs ScanAll. Scan holds
// pointers to Query, Content, Observation and Allowances, so these are changed in place and must
// outlive the scan.
class FWorldDebugContentScanTest : public FWorldDebugWorldTest
{
protected:
    void SetUp() override
    {
        FWorldDebugWorldTest::SetUp();
        ASSERT_TRUE(IsWorldDebugGameWorld(World));
        Generation = UPCGSubsystem::GetInstance(World);
        ASSERT_NE(Generation, nullptr);
        // The scheduler's clock stands still, so no time it measures by this clock ever passes and
        // the generation does not depend on the speed of the machine.
        Generation->SetClock([] { return 0.0; });
        Scan.World = World;
        // Scan keeps the address of the member, so a test that wants empty content assigns a fresh
        // value to Content and need not set this pointer again.
        Scan.Content = &Content;
        Scan.Query = &Query;
    }

    // A volume at Center whose grid of CellSize is spawned as instances of the meshes in turn; generated.
    UPCGComponent* Generate(const FVector& Center, const FVector& Extent, float CellSize, std::initializer_list<const TCHAR*> MeshNames)
    {
        UPCGGraph* Graph = NewObject<UPCGGraph>(World);
        UPCGCreatePointsGridSettings* Grid = Graph->AddNode<UPCGCreatePointsGridSettings>(FName(TEXT("Grid")));
        Grid->CellSize = CellSize;
        UPCGStaticMeshSpawnerSettings* Spawner = Graph->AddNode<UPCGStaticMeshSpawnerSettings>(FName(TEXT("Spawner")));
        UTwWorldDebugRoundRobinMeshes* Selector = NewObject<UTwWorldDebugRoundRobinMeshes>(Graph);
        for (const TCHAR* Name : MeshNames) Selector->Meshes.Add(TestMesh(Name));
        Spawner->MeshSelectorParameters = Selector;
        FString Error;
        EXPECT_TRUE(Graph->AddEdge(FName(TEXT("Grid")), FName(TEXT("Out")), FName(TEXT("Spawner")), FName(TEXT("In")), &Error)) << *Error;

        // Spawning is deferred so that extent, graph and trigger are in place before the volume
        // finishes spawning.
        APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform(Center));
        Volume->BoxExtent = Extent;
        Volume->GetPCGComponent()->Graph = Graph;
        // Generation on demand leaves the explicit Generate call below as the one that starts the
        // work.
        Volume->GetPCGComponent()->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
        Volume->FinishSpawning(FTransform(Center));
        UPCGComponent* Component = Volume->GetPCGComponent();
        EXPECT_TRUE(Component->Generate());
        // Generation runs over several frames, so queued game thread tasks and the world are
        // pumped until it ends. The bound of 100 frames turns a generation that never finishes
        // into a failed expectation instead of a hang.
        for (int32 Frame = 0; Frame < 100 && Component->IsGenerating(); ++Frame)
        {
            FTaskGraphInterface::Get().ProcessGameThreadTasks();
            World->Tick(LEVELTICK_All, 1.0f / 30.0f);
        }
        EXPECT_TRUE(Component->IsGenerated());
        return Component;
    }

    // The instanced components in the order of the managed resources, skipping resources of other
    // kinds. Tests that index the result rely on this order matching that of the meshes.
    static TArray<UInstancedStaticMeshComponent*> Instances(const UPCGComponent* Component)
    {
        TArray<UInstancedStaticMeshComponent*> Found;
        for (UPCGManagedResource* Resource : Component->GetManagedResources())
        {
            if (const UPCGManagedISMComponent* Managed = Cast<UPCGManagedISMComponent>(Resource)) Found.Add(Managed->GetComponent());
        }
        return Found;
    }

    // Actors standing where the component put them, recorded as its generated actors.
    UPCGManagedActors* RecordActors(UPCGComponent* Component, int32 Count)
    {
        UPCGManagedActors* Managed = NewObject<UPCGManagedActors>(Component);
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Managed->GeneratedActorsArray.Add(AddPawn(FVector(10.0 * Index, 0.0, 0.0)));
        }
        Component->AddToManagedResources(Managed);
        return Managed;
    }

    // Resets the members of one component and sets the observation the scan builds for it.
    void BeginComponent(UPCGComponent* Component, bool bDetails, bool bSample, int32 SampleLimit = 0)
    {
        Scan.ResetComponentMembers();
        Observation = FRZ_WorldDebugEntry();
        Observation.Key = WorldDebugObjectKey(Component);
        Scan.Observation = &Observation;
        Scan.Component = Component;
        Scan.bDetails = bDetails;
        Scan.bSample = bSample;
        Scan.SampleLimit = SampleLimit;
        // The items are counted before the scan because the share of transforms per item depends
        // on their total. The reference points into the map, so nothing may be added to the map
        // while it is in use.
        int32& Items = Scan.ItemCounts.FindOrAdd(Component);
        // A test may begin the same component more than once, and without this the counts would
        // add up: 101 items would become 202 on the second pass.
        Items = 0;
        for (UPCGManagedResource* Resource : Component->GetManagedResources()) CountPCGManagedItems(Items, Resource);
    }

    // Visits the resources in their recorded order, which the expected names, facts and outputs
    // follow.
    void ScanAll(UPCGComponent* Component)
    {
        for (UPCGManagedResource* Resource : Component->GetManagedResources()) ScanPCGManagedResource(Scan, Resource);
    }

    // Owned by the world; the fixture only borrows it.
    UPCGSubsystem* Generation = nullptr;
    FRZ_WorldDebugQuery Query;
    FRZ_WorldDebugPCGData Content;
    FRZ_WorldDebugContentScan Scan;
    FRZ_WorldDebugEntry Observation;
    // Keyed by entry key. Each value holds, in this order, the number of items a key may draw
    // from, the transforms shared among them and the outputs it may take. Scan sees the map only
    // once a test sets Scan.Allowances.
    TMap<FString, FRZ_WorldDebugContentAllowance> Allowances;
};

// Pins what a pass with details but no sampling records, and that a second pass without details
// keeps only the names.
TEST_F(FWorldDebugContentScanTest, DetailsNameEveryMeshAndItsInstancesOfTheGeneration)
{
    UPCGComponent* Component = Generate(FVector::ZeroVector, FVector(400.0, 400.0, 100.0), 100.0f, {TEXT("SM_ScanRock"), TEXT("SM_ScanTree"), TEXT("SM_ScanBush")});
    ASSERT_EQ(Instances(Component).Num(), 3) << "one instanced component per mesh";
    BeginComponent(Component, true, false);
    ScanAll(Component);

    EXPECT_EQ(Observation.PCG.PCGResources, 3);
    // An instanced component is one item however many instances it holds, so 64 instances in three
    // components make three visits.
    EXPECT_EQ(Scan.ItemsVisited, 3);
    EXPECT_EQ(Scan.ItemsOmitted, 0);
    EXPECT_EQ(WorldDebugTest::Lines(Scan.ContentNames), TEXT("SM_ScanRock\nSM_ScanTree\nSM_ScanBush"));
    // The kinds are distinct class names: three resources of the same class leave one entry.
    EXPECT_EQ(Scan.ResourceKinds.Num(), 1);
    EXPECT_TRUE(Scan.ResourceKinds.Contains(TEXT("PCGManagedISMComponent")));
    // 64 points over three meshes: 22, 21 and 21 instances.
    FRZ_WorldDebugEntry Facts;
    Facts.Facts = Scan.Facts;
    EXPECT_EQ(WorldDebugTest::FactLines(Facts), FString::Printf(TEXT("Mesh|%s\nMesh instances|SM_ScanRock: 22\nMesh|%s\nMesh instances|SM_ScanTree: 21\n"
                                                                     "Mesh|%s\nMesh instances|SM_ScanBush: 21"),
                                                                *TestMesh(TEXT("SM_ScanRock"))->GetPathName(), *TestMesh(TEXT("SM_ScanTree"))->GetPathName(),
                                                                *TestMesh(TEXT("SM_ScanBush"))->GetPathName()));
    for (const FRZ_WorldDebugFact& Fact : Scan.Facts)
    {
        EXPECT_TRUE(Fact.Id.IsNone());
        EXPECT_EQ(Fact.Severity, ERZ_WorldDebugSeverity::Normal);
        EXPECT_TRUE(Fact.bShowInInspector);
        EXPECT_FALSE(Fact.bRetainInSummary);
    }
    // Scan.Allowances was not set in this test, so the content stays empty although the items were
    // visited.
    EXPECT_TRUE(Content.PCGContent.IsEmpty()) << "without allowances nothing is attributed";
    EXPECT_EQ(Content.PCGContentUnresolved, 0);

    // The same component again without details: the names, but no facts and no resource kinds.
    BeginComponent(Component, false, false);
    ScanAll(Component);
    EXPECT_EQ(Scan.ContentNames.Num(), 3);
    EXPECT_TRUE(Scan.Facts.IsEmpty());
    EXPECT_TRUE(Scan.ResourceKinds.IsEmpty());
}

// Shows that a pass examines the smaller of 64 and, while sampling, the sample limit, and that the
// items left over are counted rather than lost.
TEST_F(FWorldDebugContentScanTest, AtMostSixtyFourItemsAndTheSampleLimitAreExamined)
{
    // One instanced component plus the 100 actors below make the 101 items; its five instances do
    // not count separately.
    UPCGComponent* Component = Generate(FVector::ZeroVector, FVector(250.0, 50.0, 100.0), 100.0f, {TEXT("SM_ScanRock")});
    RecordActors(Component, 100);

    struct FCase
    {
        const TCHAR* Name;
        bool bSample;
        int32 SampleLimit;
        int32 Visited;
        int32 Omitted;
        int32 OmittedWhileSampling;
        int32 Sampled;
    };
    // Visited and omitted add up to 101 in each case: 64 + 37 without sampling, 10 + 91 under a
    // limit of 10, and 64 + 37 again under a limit of 500, where the cap of 64 applies first.
    const FCase Cases[] = {
        {TEXT("outside sampling: the first 64 of the 101 items"), false, 0, 64, 37, 0, 0},
        {TEXT("sampling with a limit of 10"), true, 10, 10, 91, 91, 10},
        {TEXT("sampling with a limit past 64"), true, 500, 64, 37, 37, 64},
    };
    for (const FCase& Case : Cases)
    {
        // These two totals run on across components and BeginComponent leaves them alone. Not
        // reset, the third case would report 91 + 37 omitted instead of 37.
        Scan.ItemsOmittedWhileSampling = 0;
        Scan.ItemsSampledTotal = 0;
        BeginComponent(Component, false, Case.bSample, Case.SampleLimit);
        ScanAll(Component);
        EXPECT_EQ(Scan.ItemCounts.FindChecked(Component), 101) << Case.Name;
        EXPECT_EQ(Scan.ItemsVisited, Case.Visited) << Case.Name;
        EXPECT_EQ(Scan.ItemsOmitted, Case.Omitted) << Case.Name;
        EXPECT_EQ(Scan.ItemsOmittedWhileSampling, Case.OmittedWhileSampling) << Case.Name;
        EXPECT_EQ(Scan.ItemsSampledTotal, Case.Sampled) << Case.Name;
        EXPECT_EQ(Observation.PCG.PCGResources, 2) << Case.Name;
        // Names are listed once each: the many pawns examined share their class name, so two names
        // remain whatever the limit.
        EXPECT_EQ(WorldDebugTest::Lines(Scan.ContentNames), FString(TEXT("SM_ScanRock\n")) + ATwWorldDebugTestPawn::StaticClass()->GetName()) << Case.Name;
    }
}

// Here all items sit in a single resource, so the cap has to take effect in the middle of that
// resource and not merely between resources.
TEST_F(FWorldDebugContentScanTest, AComponentOfActorsOnlyExaminesSixtyFourOfAHundred)
{
    AActor* Owner = World->SpawnActor<AActor>();
    UPCGComponent* Component = NewObject<UPCGComponent>(Owner);
    Component->RegisterComponent();
    RecordActors(Component, 100);
    BeginComponent(Component, false, false);
    ScanAll(Component);
    EXPECT_EQ(Scan.ItemsVisited, 64);
    EXPECT_EQ(Scan.ItemsOmitted, 36);
    EXPECT_EQ(Scan.ItemsOmittedWhileSampling, 0);
}

// Bit reversal spreads a small sample over the whole array. Five instances need three bits, and
// the ordinals 0, 1, 2, 3, 4 reverse to 0, 4, 2, 6, 1; values of 5 and above name no instance and
// are passed over. A quota of three therefore takes 0, 4 and 2.
TEST_F(FWorldDebugContentScanTest, InstancesAreTakenInBitReversedOrder)
{
    // Five points in a row: one instanced component of five instances.
    UPCGComponent* Component = Generate(FVector::ZeroVector, FVector(250.0, 50.0, 100.0), 100.0f, {TEXT("SM_ScanRock")});
    const TArray<UInstancedStaticMeshComponent*> Placed = Instances(Component);
    ASSERT_EQ(Placed.Num(), 1);
    ASSERT_EQ(Placed[0]->GetInstanceCount(), 5);
    const FString Path = Placed[0]->GetPathName();

    BeginComponent(Component, false, true, 1);
    // The observation takes outputs under its own key only while that key is selected.
    Query.SelectedKey = Observation.Key;
    // One item, three transforms and up to ten outputs, so the transforms are what ends the
    // sampling here.
    Allowances.Add(Observation.Key, FRZ_WorldDebugContentAllowance{1, 3, 10});
    Scan.Allowances = &Allowances;
    ScanAll(Component);

    EXPECT_EQ(WorldDebugTest::Lines(OutputKeys(Content)), Path + TEXT("#0\n") + Path + TEXT("#4\n") + Path + TEXT("#2"));
    ASSERT_EQ(Content.PCGContent.Num(), 3);
    for (const int32 Slot : {0, 1, 2})
    {
        const FRZ_WorldDebugPCGOutput& Output = Content.PCGContent[Slot];
        // The expected instance for each slot, written out so that the test does not repeat the
        // bit reversal it checks.
        const int32 Index = Slot == 0 ? 0 : Slot == 1 ? 4 : 2;
        FTransform Transform;
        // The last argument asks for world space, the space in which output positions are given.
        ASSERT_TRUE(Placed[0]->GetInstanceTransform(Index, Transform, true));
        EXPECT_EQ(Output.Position, Transform.GetTranslation());
        EXPECT_EQ(Output.Kind, FString::Printf(TEXT("Mesh instance %d"), Index));
        EXPECT_EQ(Output.Label, TEXT("SM_ScanRock"));
        EXPECT_EQ(Output.Resource, Path);
    }
    EXPECT_EQ(Scan.InstancesSampled, 3);
    // The two instances of the five that the quota of three did not reach.
    EXPECT_EQ(Scan.InstancesSkipped, 2);
    EXPECT_FALSE(Scan.bInstanceOrdinalActive);
    // The two maps mirror each other: OutputsOf leads from a selected key to its outputs,
    // AttributedTo from an output to the keys that took it.
    EXPECT_EQ(Scan.OutputsOf.FindChecked(Observation.Key).Num(), 3);
    EXPECT_EQ(Scan.AttributedTo.FindChecked(Path + TEXT("#4")).Num(), 1);
}

// First checks the split as plain arithmetic, then checks that a real scan samples by it.
TEST_F(FWorldDebugContentScanTest, AKeysTransformsAreSplitOverItsFirstItems)
{
    struct FCase
    {
        int32 References;
        int32 Transforms;
        int32 Items;
        TArray<int32> PerOrdinal;
    };
    // The transforms are divided over the smaller of references and items, and the remainder goes
    // to the first ones. Ten over four gives 2 each with 2 left, hence 3, 3, 2, 2; eight
    // references change nothing, as there are only four items. Ordinals count from 1, so ordinal 0
    // and those past the share get 0. Two transforms over three items give 1, 1, 0.
    const FCase Cases[] = {
        {4, 10, 4, {0, 3, 3, 2, 2, 0}},
        {8, 10, 4, {0, 3, 3, 2, 2, 0}},
        {2, 10, 4, {0, 5, 5, 0, 0, 0}},
        {4, 10, 0, {0, 0, 0, 0, 0, 0}},
        {0, 10, 4, {0, 0, 0, 0, 0, 0}},
        {3, 2, 3, {0, 1, 1, 0}},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_WorldDebugContentScan Quota;
        // This scan is given no component, so its item count is filed under the null key.
        Quota.ItemCounts.Add(nullptr, Case.Items);
        for (int32 Ordinal = 0; Ordinal < Case.PerOrdinal.Num(); ++Ordinal)
        {
            Quota.ItemOrdinal = Ordinal;
            // The outputs allowance is 0 here and the shares still come out whole: the quota does
            // not look at it.
            EXPECT_EQ(GetPCGContentQuota(Quota, FRZ_WorldDebugContentAllowance{Case.References, Case.Transforms, 0}), Case.PerOrdinal[Ordinal])
                << Case.References << " references, " << Case.Transforms << " transforms, " << Case.Items << " items, ordinal " << Ordinal;
        }
    }

    // Four meshes of the generation share ten instance samples: 3, 3, 2 and 2.
    UPCGComponent* Component =
        Generate(FVector::ZeroVector, FVector(400.0, 400.0, 100.0), 100.0f, {TEXT("SM_ScanRock"), TEXT("SM_ScanTree"), TEXT("SM_ScanBush"), TEXT("SM_ScanFern")});
    BeginComponent(Component, false, true, 4);
    Query.SelectedKey = Observation.Key;
    // The outputs allowance of 100 lies well above the ten transforms, so only the transforms
    // limit the sample.
    Allowances.Add(Observation.Key, FRZ_WorldDebugContentAllowance{4, 10, 100});
    Scan.Allowances = &Allowances;
    ScanAll(Component);
    TMap<FString, int32> PerResource;
    for (const FRZ_WorldDebugPCGOutput& Output : Content.PCGContent) PerResource.FindOrAdd(Output.Resource) += 1;
    const TArray<UInstancedStaticMeshComponent*> Placed = Instances(Component);
    ASSERT_EQ(Placed.Num(), 4);
    // Each mesh holds 16 of the 64 instances, more than its share, so no share is cut short by a
    // lack of instances.
    const int32 Expected[] = {3, 3, 2, 2};
    for (int32 Index = 0; Index < 4; ++Index) EXPECT_EQ(PerResource.FindRef(Placed[Index]->GetPathName()), Expected[Index]) << Index;
    EXPECT_EQ(Scan.InstancesSampled, 10);
    EXPECT_EQ(Scan.InstancesSkipped, 64 - 10);
}

// Covers the footprints of candidates: which of them hold a point, that a shared output is stored
// once with all its keys, and what happens when a key has used up its outputs.
TEST_F(FWorldDebugContentScanTest, AnOutputInTwoBiomesIsAppendedOnceAndAFullKeyOverflows)
{
    // Two instances at X = -100 and 0 (Y = 0).
    UPCGComponent* Component = Generate(FVector::ZeroVector, FVector(100.0, 50.0, 100.0), 100.0f, {TEXT("SM_ScanRock")});
    const TArray<UInstancedStaticMeshComponent*> Placed = Instances(Component);
    ASSERT_EQ(Placed.Num(), 1);
    ASSERT_EQ(Placed[0]->GetInstanceCount(), 2);
    const FString Path = Placed[0]->GetPathName();

    Scan.Candidates.Add(Biome(TEXT("biome:meadow"), FVector(0.0, 0.0, 0.0), FVector2D(500.0, 500.0)));
    // A narrow strip turned a quarter: its long side runs along X and holds both; unturned it holds neither.
    Scan.Candidates.Add(Biome(TEXT("biome:marsh"), FVector(-50.0, 0.0, 0.0), FVector2D(10.0, 100.0), 90.0));
    // The same strip without the turn covers X from -60 to -40 and misses both instances, while
    // turned by 90 degrees it covers -150 to 50 and holds both.
    Scan.Candidates.Add(Biome(TEXT("biome:unturned"), FVector(-50.0, 0.0, 0.0), FVector2D(10.0, 100.0)));
    Scan.Candidates.Add(Biome(TEXT("biome:scree"), FVector(0.0, 0.0, 0.0), FVector2D(500.0, 500.0)));
    Scan.Candidates.Add(Biome(TEXT("biome:elsewhere"), FVector(5000.0, 0.0, 0.0), FVector2D(100.0, 100.0)));
    // Written in capitals on purpose: FString map keys compare without regard to case, so this
    // allowance still belongs to biome:meadow.
    Allowances.Add(TEXT("BIOME:MEADOW"), FRZ_WorldDebugContentAllowance{1, 2, 10});
    Allowances.Add(TEXT("biome:marsh"), FRZ_WorldDebugContentAllowance{1, 2, 10});
    // Two transforms but only one output, so scree is offered the second instance and has no room
    // left for it.
    Allowances.Add(TEXT("biome:scree"), FRZ_WorldDebugContentAllowance{1, 2, 1});
    Allowances.Add(TEXT("biome:unturned"), FRZ_WorldDebugContentAllowance{1, 2, 10});
    Allowances.Add(TEXT("biome:elsewhere"), FRZ_WorldDebugContentAllowance{1, 2, 10});
    BeginComponent(Component, false, true, 1);
    Scan.Allowances = &Allowances;
    ScanAll(Component);

    ASSERT_EQ(Content.PCGContent.Num(), 2) << "each instance once, however many keys take it";
    const FString First = Content.PCGContent[0].Key;
    const FString Second = Content.PCGContent[1].Key;
    EXPECT_EQ(First, Path + TEXT("#0"));
    EXPECT_EQ(Second, Path + TEXT("#1"));
    const TArray<FString>& FirstKeys = Scan.AttributedTo.FindChecked(First);
    // Meadow, the turned marsh and scree; the unturned strip and the distant biome do not reach
    // the instance.
    EXPECT_EQ(FirstKeys.Num(), 3);
    EXPECT_TRUE(FirstKeys.Contains(TEXT("biome:meadow")) && FirstKeys.Contains(TEXT("biome:marsh")) && FirstKeys.Contains(TEXT("biome:scree")));
    const TArray<FString>& SecondKeys = Scan.AttributedTo.FindChecked(Second);
    EXPECT_EQ(SecondKeys.Num(), 2);
    EXPECT_FALSE(SecondKeys.Contains(TEXT("biome:scree"))) << "scree's one marker went to the first instance";
    // An output that a full key could not take is remembered under that key, so it can be told
    // apart from one that lay outside the footprint.
    ASSERT_NE(Scan.Overflow.Find(TEXT("biome:scree")), nullptr);
    EXPECT_TRUE(Scan.Overflow.FindChecked(TEXT("biome:scree")).Contains(Second));
    EXPECT_EQ(Scan.OutputsOf.FindChecked(TEXT("biome:meadow")).Num(), 2);
    EXPECT_EQ(Scan.OutputsOf.Find(TEXT("biome:elsewhere")), nullptr) << "a footprint that holds neither takes nothing";
    EXPECT_EQ(Scan.OutputsOf.Find(TEXT("biome:unturned")), nullptr) << "the footprint is turned by the observation's yaw";

    // A key without an allowance takes nothing, even when its footprint holds the output.
    Scan.Candidates.Add(Biome(TEXT("biome:unbudgeted"), FVector::ZeroVector, FVector2D(500.0, 500.0)));
    AttributePCGOutput(Scan, TEXT("late"), TEXT("late"), TEXT("Actor origin"), TEXT("none"), FVector::ZeroVector);
    // Meadow and marsh both hold the origin and have outputs left, so the entry that FindChecked
    // requires exists and the absence of the one key is meaningful.
    EXPECT_FALSE(Scan.AttributedTo.FindChecked(TEXT("late")).Contains(TEXT("biome:unbudgeted")));
}

// Outputs can also go to the component's own observation and to the entry it names as its
// original, each under its own allowance and only while its key is selected.
TEST_F(FWorldDebugContentScanTest, TheObservationAndItsOriginalTakeOutputsWhenSelected)
{
    UPCGComponent* Component = Generate(FVector::ZeroVector, FVector(100.0, 50.0, 100.0), 100.0f, {TEXT("SM_ScanRock")});
    BeginComponent(Component, false, true, 1);
    // Set after BeginComponent, which replaces the observation and would drop this value.
    Observation.PCG.PCGOriginal = TEXT("original:forest");
    // One key is given in capitals, so the test also requires the selection to match without
    // regard to case.
    Query.SelectedKeys = {TEXT("original:forest"), Observation.Key.ToUpper()};
    Allowances.Add(Observation.Key, FRZ_WorldDebugContentAllowance{1, 2, 10});
    Allowances.Add(TEXT("original:forest"), FRZ_WorldDebugContentAllowance{1, 1, 10});
    Scan.Allowances = &Allowances;
    ScanAll(Component);
    ASSERT_EQ(Content.PCGContent.Num(), 2);
    // The instances are sampled for the larger quota of two. The original's quota of one covers
    // the first instance only, so the first carries two keys and the second one.
    EXPECT_EQ(Scan.AttributedTo.FindChecked(Content.PCGContent[0].Key).Num(), 2);
    EXPECT_EQ(Scan.AttributedTo.FindChecked(Content.PCGContent[1].Key).Num(), 1) << "the original's one transform went to the first instance";

    // Unselected, neither takes anything.
    Content = FRZ_WorldDebugPCGData();
    Scan.AttributedTo.Reset();
    // The allowances stay in place, so the missing selection is enough to leave the content empty.
    Query.SelectedKeys.Reset();
    BeginComponent(Component, false, true, 1);
    ScanAll(Component);
    EXPECT_TRUE(Content.PCGContent.IsEmpty());
}

// Follows the kinds of generated content side by side: an instance, a mesh component, a plain
// scene component and an actor. Each gets its own sort of label, kind and position.
TEST_F(FWorldDebugContentScanTest, GeneratedActorsAndComponentsBecomeOutputsWhereTheyStand)
{
    UPCGComponent* Component = Generate(FVector::ZeroVector, FVector(50.0, 50.0, 100.0), 100.0f, {TEXT("SM_ScanRock")});
    AActor* Host = AddPawn(FVector(300.0, 0.0, 0.0));
    UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Host);
    Mesh->SetStaticMesh(TestMesh(TEXT("SM_ScanTree")));
    // The relative transform is left at identity, so the mesh stands at the pawn, at (300, 0, 0).
    Mesh->AttachToComponent(Host->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
    Mesh->RegisterComponent();
    USceneComponent* Marker = NewObject<USceneComponent>(Host);
    Marker->AttachToComponent(Host->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
    // An offset from the host, so the expected world position (300, 40, 0) shows that the output
    // uses the world location and not the relative one.
    Marker->SetRelativeLocation(FVector(0.0, 40.0, 0.0));
    Marker->RegisterComponent();
    UPCGManagedComponentList* List = NewObject<UPCGManagedComponentList>(Component);
    List->GeneratedComponents.Add(Mesh);
    List->GeneratedComponents.Add(Marker);
    Component->AddToManagedResources(List);
    UPCGManagedActors* Actors = RecordActors(Component, 1);
    AActor* Spawned = Actors->GeneratedActorsArray[0].Get();
    // Moved after it was recorded: the output has to show where the actor stands when it is
    // scanned, not where it was spawned.
    Spawned->GetRootComponent()->SetWorldLocation(FVector(-700.0, 20.0, 5.0));

    BeginComponent(Component, true, true, 10);
    // The footprint reaches 1000 units each way and so holds all four outputs, the farthest of
    // them at X = -700.
    Scan.Candidates.Add(Biome(TEXT("biome:all"), FVector::ZeroVector, FVector2D(1000.0, 1000.0)));
    Allowances.Add(TEXT("biome:all"), FRZ_WorldDebugContentAllowance{10, 10, 10});
    Scan.Allowances = &Allowances;
    ScanAll(Component);

    // One instanced component, two listed components and one actor.
    EXPECT_EQ(Scan.ItemCounts.FindChecked(Component), 4);
    EXPECT_EQ(WorldDebugTest::Lines(Scan.ContentNames),
              FString(TEXT("SM_ScanRock\nSM_ScanTree\n")) + USceneComponent::StaticClass()->GetName() + TEXT("\n") + ATwWorldDebugTestPawn::StaticClass()->GetName());
    TMap<FString, const FRZ_WorldDebugPCGOutput*> ByKey;
    // The map points into Content.PCGContent, so nothing may be appended to that array while these
    // pointers are in use.
    for (const FRZ_WorldDebugPCGOutput& Output : Content.PCGContent) ByKey.Add(Output.Key, &Output);
    ASSERT_EQ(ByKey.Num(), 4) << *WorldDebugTest::Lines(OutputKeys(Content));

    const FRZ_WorldDebugPCGOutput* MeshOutput = ByKey.FindRef(Mesh->GetPathName());
    ASSERT_NE(MeshOutput, nullptr);
    EXPECT_EQ(MeshOutput->Kind, TEXT("Mesh bounds center"));
    EXPECT_EQ(MeshOutput->Label, TEXT("SM_ScanTree"));
    EXPECT_EQ(MeshOutput->Position, Mesh->GetComponentLocation()) << "a mesh without a box of its own centres on its origin";
    const FRZ_WorldDebugPCGOutput* MarkerOutput = ByKey.FindRef(Marker->GetPathName());
    ASSERT_NE(MarkerOutput, nullptr);
    EXPECT_EQ(MarkerOutput->Kind, TEXT("Component origin"));
    EXPECT_EQ(MarkerOutput->Label, Marker->GetName());
    EXPECT_EQ(MarkerOutput->Position, FVector(300.0, 40.0, 0.0));
    const FRZ_WorldDebugPCGOutput* ActorOutput = ByKey.FindRef(Spawned->GetPathName());
    ASSERT_NE(ActorOutput, nullptr);
    EXPECT_EQ(ActorOutput->Kind, TEXT("Actor origin"));
    EXPECT_EQ(ActorOutput->Label, Spawned->GetName());
    // An actor's output names its class as the resource, whereas an instance names the component
    // that holds it.
    EXPECT_EQ(ActorOutput->Resource, Spawned->GetClass()->GetPathName());
    EXPECT_EQ(ActorOutput->Position, FVector(-700.0, 20.0, 5.0));
    EXPECT_EQ(Content.PCGContentUnresolved, 0);

    // The details: a fact per mesh, the instances, the component class, the actor class.
    FRZ_WorldDebugEntry Facts;
    Facts.Facts = Scan.Facts;
    EXPECT_EQ(WorldDebugTest::FactLines(Facts),
              FString::Printf(TEXT("Mesh|%s\nMesh instances|SM_ScanRock: 1\nMesh|%s\nComponent class|%s\nActor class|%s"),
                              *TestMesh(TEXT("SM_ScanRock"))->GetPathName(), *TestMesh(TEXT("SM_ScanTree"))->GetPathName(),
                              *USceneComponent::StaticClass()->GetPathName(), *ATwWorldDebugTestPawn::StaticClass()->GetPathName()));
}

// Collects the ways in which recorded content can fail to stand in the scanned world. While
// sampling, each is counted as unresolved and none becomes an output.
TEST_F(FWorldDebugContentScanTest, WhatCannotBeFollowedCountsAsUnresolvedWhileSampling)
{
    UPCGComponent* Component = Generate(FVector::ZeroVector, FVector(50.0, 50.0, 100.0), 100.0f, {TEXT("SM_ScanRock")});
    const TArray<UInstancedStaticMeshComponent*> Placed = Instances(Component);
    ASSERT_EQ(Placed.Num(), 1);
    // The component still exists and keeps its instance, so the details below can still name its
    // mesh; it merely no longer stands in the world.
    Placed[0]->UnregisterComponent();

    // Actors that cannot stand for content: gone, being destroyed, in another world, not yet playing.
    UPCGManagedActors* Actors = NewObject<UPCGManagedActors>(Component);
    Actors->GeneratedActorsArray.Add(TSoftObjectPtr<AActor>(FSoftObjectPath(TEXT("/Game/Gone.Gone:PersistentLevel.Nobody"))));
    AActor* Dying = AddPawn(FVector::ZeroVector);
    // Recorded while still alive and destroyed further down, so the reference is a proper one that
    // stops resolving later.
    Actors->GeneratedActorsArray.Add(Dying);
    UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ContentScanElsewhere")));
    Other->InitWorld();
    Other->InitializeActorsForPlay(FURL(TEXT("ContentScanElsewhere")));
    // The other world is brought all the way into play, so its actor differs from a usable one
    // only by the world it is in.
    Other->BeginPlay();
    Actors->GeneratedActorsArray.Add(Other->SpawnActor<ATwWorldDebugTestPawn>());
    // FinishSpawning is never called, so this actor exists in the right world but has not begun
    // play.
    ATwWorldDebugTestPawn* Waiting = World->SpawnActorDeferred<ATwWorldDebugTestPawn>(ATwWorldDebugTestPawn::StaticClass(), FTransform());
    Actors->GeneratedActorsArray.Add(Waiting);
    Component->AddToManagedResources(Actors);
    // A component that went away and a resource kind the scan cannot follow.
    UPCGManagedComponent* Lost = NewObject<UPCGManagedComponent>(Component);
    Lost->GeneratedComponent = TSoftObjectPtr<UActorComponent>(FSoftObjectPath(TEXT("/Game/Gone.Gone:PersistentLevel.Nobody.Mesh")));
    Component->AddToManagedResources(Lost);
    // The base class itself, which tells the scan neither of an actor nor of a component.
    Component->AddToManagedResources(NewObject<UPCGManagedResource>(Component));
    // Taken while the actor is still alive, for comparison with the fact that names the reference
    // afterwards.
    const FString DyingPath = Dying->GetPathName();
    Dying->Destroy();

    Scan.Candidates.Add(Biome(TEXT("biome:all"), FVector::ZeroVector, FVector2D(1000.0, 1000.0)));
    Allowances.Add(TEXT("biome:all"), FRZ_WorldDebugContentAllowance{10, 10, 10});
    Scan.Allowances = &Allowances;
    BeginComponent(Component, true, true, 10);
    ScanAll(Component);
    // The unregistered instances, four actors, the lost component and the unknown resource.
    EXPECT_EQ(Content.PCGContentUnresolved, 7);
    EXPECT_TRUE(Content.PCGContent.IsEmpty());
    EXPECT_EQ(Observation.PCG.PCGResources, 4);
    // Each of the four resources has a class of its own, and a kind is listed even when its
    // content does not resolve.
    EXPECT_EQ(Scan.ResourceKinds.Num(), 4);
    // The unresolved references are named; actors that resolved name their class, usable or not.
    FRZ_WorldDebugEntry Facts;
    Facts.Facts = Scan.Facts;
    const FString PawnClass = ATwWorldDebugTestPawn::StaticClass()->GetPathName();
    // The facts follow the order of the items. The actor in the other world and the waiting one
    // resolve as objects and so give their class, although both were counted as unresolved; the
    // lost component and the plain resource add no fact.
    EXPECT_EQ(WorldDebugTest::FactLines(Facts),
              FString::Printf(TEXT("Mesh|%s\nMesh instances|SM_ScanRock: 1\nActor reference (unresolved)|/Game/Gone.Gone:PersistentLevel.Nobody\n"
                                   "Actor reference (unresolved)|%s\nActor class|%s\nActor class|%s"),
                              *TestMesh(TEXT("SM_ScanRock"))->GetPathName(), *DyingPath, *PawnClass, *PawnClass));

    // Outside sampling nothing counts, whatever is unresolved.
    Content = FRZ_WorldDebugPCGData();
    BeginComponent(Component, false, false);
    ScanAll(Component);
    EXPECT_EQ(Content.PCGContentUnresolved, 0);

    // A position that is not finite is unresolved and attributed nowhere.
    AttributePCGOutput(Scan, TEXT("nan"), TEXT("nan"), TEXT("Actor origin"), TEXT("none"), FVector(std::nan(""), 0.0, 0.0));
    // The count goes from 0 to 1 although the last pass was begun without sampling: for a direct
    // call the position alone decides.
    EXPECT_EQ(Content.PCGContentUnresolved, 1);
    EXPECT_EQ(Scan.AttributedTo.Find(TEXT("nan")), nullptr);
    // The checks made since this world was created are EXPECTs, so this line is reached even when
    // one fails; an ASSERT would return early and leave the world behind.
    Other->DestroyWorld(false);
}

// Each plain mesh component adds one fact, so twenty of them would make twenty facts without the
// limit.
TEST_F(FWorldDebugContentScanTest, FactsStopAtSixteen)
{
    AActor* Owner = World->SpawnActor<AActor>();
    UPCGComponent* Component = NewObject<UPCGComponent>(Owner);
    Component->RegisterComponent();
    UPCGManagedComponentList* List = NewObject<UPCGManagedComponentList>(Component);
    for (int32 Index = 0; Index < 20; ++Index)
    {
        UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Owner);
        // Every component gets a mesh of its own, because names are listed once each and a shared
        // mesh would leave a single name to count.
        Mesh->SetStaticMesh(TestMesh(*FString::Printf(TEXT("SM_ScanMany%d"), Index)));
        Mesh->RegisterComponent();
        List->GeneratedComponents.Add(Mesh);
    }
    Component->AddToManagedResources(List);
    BeginComponent(Component, true, false);
    ScanAll(Component);
    EXPECT_EQ(Scan.Facts.Num(), 16);
    EXPECT_EQ(Scan.ContentNames.Num(), 20) << "the names go on after the facts stop";
}

// The lookup needs no world, so this is a plain test without the fixture. An entry's reach is the
// length of its half size, laid out as a square around its position, and a box that only touches
// the square counts.
TEST(WorldDebugContentScan, FindEntryNearBoxTakesTheFirstWhoseReachOverlaps)
{
    TArray<FRZ_WorldDebugEntry> Biomes;
    // Reach 5 (a 3-4-5 extent) around (100, 0); reach 0 around (0, 50).
    Biomes.Add(Biome(TEXT("biome:a"), FVector(100.0, 0.0, 0.0), FVector2D(3.0, 4.0)));
    Biomes.Add(Biome(TEXT("biome:b"), FVector(0.0, 50.0, 0.0), FVector2D(0.0, 0.0)));
    // Same centre as b but with a reach of 10, so some boxes overlap both and the order of the
    // list decides.
    Biomes.Add(Biome(TEXT("biome:c"), FVector(0.0, 50.0, 0.0), FVector2D(10.0, 0.0)));
    struct FCase
    {
        FBox2D Box;
        const TCHAR* Expected;
    };
    // The third case shows that the reach is a square: the touching corner (95, -5) lies about
    // 7.07 from the centre (100, 0), beyond a circle of radius 5. The fifth box misses the single
    // point of b at (0, 50) but lies inside the square of c, which runs from (-10, 40) to (10,
    // 60).
    const FCase Cases[] = {
        {FBox2D(FVector2D(105.0, -1.0), FVector2D(110.0, 1.0)), TEXT("biome:a")},  // touches the reach's right edge
        {FBox2D(FVector2D(105.1, -1.0), FVector2D(110.0, 1.0)), nullptr},
        {FBox2D(FVector2D(90.0, -20.0), FVector2D(95.0, -5.0)), TEXT("biome:a")},   // touches the lower left corner
        {FBox2D(FVector2D(-10.0, 40.0), FVector2D(10.0, 60.0)), TEXT("biome:b")},   // b comes before c
        {FBox2D(FVector2D(5.0, 55.0), FVector2D(8.0, 59.0)), TEXT("biome:c")},
        {FBox2D(FVector2D(-500.0, -500.0), FVector2D(-400.0, -400.0)), nullptr},
    };
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugEntry* Found = FindEntryNearBox(Biomes, Case.Box);
        if (!Case.Expected)
        {
            EXPECT_EQ(Found, nullptr) << *Case.Box.ToString();
            continue;
        }
        // An ASSERT, because the next line reads through the pointer.
        ASSERT_NE(Found, nullptr) << *Case.Box.ToString();
        EXPECT_EQ(Found->Key, Case.Expected) << *Case.Box.ToString();
    }
    // An empty list gives null for whatever box is asked.
    EXPECT_EQ(FindEntryNearBox(TArray<FRZ_WorldDebugEntry>(), FBox2D(FVector2D(0.0, 0.0), FVector2D(1.0, 1.0))), nullptr);
}
