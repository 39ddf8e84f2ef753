// The content statistics over a world whose generated content shares a mesh component between two
// producers, holds references that no longer resolve and a resource no counting knows.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "PCGComponent.h"
#include "PCGManagedResource.h"
#include "WorldDebugTestSupport.h"

namespace
{
// Looks a row up by its key with a plain walk and returns the first match, or null when the table
// has no such row. FString's == ignores case, so path names match whatever their casing. The
// pointer reaches into Table.Rows and holds only while that array is left unchanged.
const FRZ_WorldDebugStatRow* FindContentRow(const FRZ_WorldDebugStatGroup& Table, const FString& Key)
{
    for (const FRZ_WorldDebugStatRow& Row : Table.Rows)
    {
        if (Row.Key == Key) return &Row;
    }
    return nullptr;
}
}

TEST_F(FWorldDebugWorldTest, ContentTablesCountASharedMeshOnceAndLinkBothProducers)
{
    UStaticMesh* Rock = NewObject<UStaticMesh>(GetTransientPackage(), TEXT("Rock"));
    UStaticMesh* Tree = NewObject<UStaticMesh>(GetTransientPackage(), TEXT("Tree"));

    AActor* Host = World->SpawnActor<AActor>();
    UInstancedStaticMeshComponent* Shared = NewObject<UInstancedStaticMeshComponent>(Host);
    Shared->SetStaticMesh(Rock);
    Shared->RegisterComponent();
    // Instances stand at X = 0, 100 and 200. The count of 3 checked below shows them counted once,
    // although two producers refer to this component; counting per producer would give 6.
    for (int32 Index = 0; Index < 3; ++Index) Shared->AddInstance(FTransform(FVector(Index * 100.0, 0.0, 0.0)));

    AActor* Spawned = World->SpawnActor<ATwWorldDebugTestPawn>();
    UStaticMeshComponent* TreeMesh = NewObject<UStaticMeshComponent>(Spawned);
    TreeMesh->SetStaticMesh(Tree);
    // This mesh component is in no managed resource itself. It can be reached only through its
    // actor, which the first producer lists as generated.
    TreeMesh->RegisterComponent();

    AActor* ProducerOwner = World->SpawnActor<AActor>();
    UPCGComponent* First = NewObject<UPCGComponent>(ProducerOwner);
    UPCGComponent* Second = NewObject<UPCGComponent>(ProducerOwner);

    UPCGManagedComponent* One = NewObject<UPCGManagedComponent>(First);
    // The first link to the shared component, through a resource that holds a single component.
    // The second producer links the same one through a component list, so both resource kinds must
    // lead to one row.
    One->GeneratedComponent = Shared;
    First->AddToManagedResources(One);
    UPCGManagedActors* Actors = NewObject<UPCGManagedActors>(First);
    Actors->GeneratedActorsArray.Add(Spawned);
    // An empty soft pointer beside a live actor: the first of the two unresolved references that
    // the capture issues must add up.
    Actors->GeneratedActorsArray.Add(TSoftObjectPtr<AActor>());
    First->AddToManagedResources(Actors);

    UPCGManagedComponentList* List = NewObject<UPCGManagedComponentList>(Second);
    List->GeneratedComponents.Add(Shared);
    // The second unresolved reference. The list also holds a live component, so one record is
    // partly usable and partly unresolved.
    List->GeneratedComponents.Add(TSoftObjectPtr<UActorComponent>());
    Second->AddToManagedResources(List);
    // The base resource class names neither components nor actors, so there is no output to count
    // and it must be reported as unsupported instead of as zero.
    Second->AddToManagedResources(NewObject<UPCGManagedResource>(Second));

    FRZ_WorldDebugFrame Frame;
    Frame.GetCaptureContext(World);
    FRZ_WorldDebugCapture::CaptureContentStats(World, Frame);
    // The tables are read by fixed index from here on, so a wrong number has to end the test
    // before Stats[3] is touched.
    ASSERT_EQ(Frame.Stats.Num(), 4);
    EXPECT_EQ(Frame.Stats[0].Id, TEXT("content.meshes"));
    EXPECT_EQ(Frame.Stats[1].Id, TEXT("content.actors"));
    EXPECT_EQ(Frame.Stats[2].Id, TEXT("content.resources"));
    EXPECT_EQ(Frame.Stats[3].Id, TEXT("content.coverage"));

    const FRZ_WorldDebugStatGroup& Meshes = Frame.Stats[0];
    const FRZ_WorldDebugStatRow* RockRow = FindContentRow(Meshes, Rock->GetPathName());
    ASSERT_NE(RockRow, nullptr);
    // One component with three instances and two producers: sharing raises only the producer
    // count, never the instance or component count.
    EXPECT_EQ(RockRow->GetCount(TEXT("Instances")), 3);
    EXPECT_EQ(RockRow->GetCount(TEXT("Components")), 1);
    EXPECT_EQ(RockRow->GetCount(TEXT("Producers")), 2);
    EXPECT_EQ(RockRow->GetCount(TEXT("Owners")), 1);
    // The row's key is the path of the mesh asset, while its object path leads to the component
    // that uses the mesh.
    EXPECT_EQ(RockRow->ObjectPath, Shared->GetPathName());
    EXPECT_TRUE(RockRow->Note.StartsWith(TEXT("Asset/class: ") + Rock->GetPathName() + TEXT("\nRecorded producer graphs: None")));
    EXPECT_TRUE(RockRow->Note.Contains(TEXT("\nLocation level ownership: No recorded link\n")));
    const FRZ_WorldDebugStatRow* TreeRow = FindContentRow(Meshes, Tree->GetPathName());
    ASSERT_NE(TreeRow, nullptr);
    // A static mesh component without instancing counts as one instance.
    EXPECT_EQ(TreeRow->GetCount(TEXT("Instances")), 1);

    const FRZ_WorldDebugStatRow* ActorRow = FindContentRow(Frame.Stats[1], Spawned->GetClass()->GetPathName());
    ASSERT_NE(ActorRow, nullptr);
    // The actors resource held two entries, one live and one empty; only the live one is counted.
    EXPECT_EQ(ActorRow->GetCount(TEXT("Actors")), 1);
    EXPECT_EQ(ActorRow->GetCount(TEXT("Locations")), 0);

    const FRZ_WorldDebugStatGroup& Coverage = Frame.Stats[3];
    const FRZ_WorldDebugStatRow* ListRow = FindContentRow(Coverage, UPCGManagedComponentList::StaticClass()->GetPathName());
    ASSERT_NE(ListRow, nullptr);
    EXPECT_EQ(ListRow->GetCount(TEXT("Records")), 1);
    // The record counts once as a whole, and its empty entry is tallied beside it. The shared
    // component in the same list resolves and adds nothing here.
    EXPECT_EQ(ListRow->GetCount(TEXT("Unresolved")), 1);
    EXPECT_EQ(ListRow->Severity, static_cast<uint8>(ERZ_WorldDebugHealth::Unchecked));
    EXPECT_EQ(ListRow->Note, TEXT("Referenced objects unavailable."));
    const FRZ_WorldDebugStatRow* BaseRow = FindContentRow(Coverage, UPCGManagedResource::StaticClass()->GetPathName());
    ASSERT_NE(BaseRow, nullptr);
    EXPECT_EQ(BaseRow->GetCount(TEXT("Unsupported")), 1);
    EXPECT_EQ(BaseRow->Note, TEXT("Output-count adapter missing."));

    // Every content table carries the same issues: two unresolved references and one unsupported resource.
    for (const FRZ_WorldDebugStatGroup& Table : Frame.Stats)
    {
        EXPECT_STREQ(Table.GetCompletenessLabel(), "Incomplete") << *Table.Id;
        ASSERT_EQ(Table.CaptureIssues.Num(), 2) << *Table.Id;
        EXPECT_EQ(Table.CaptureIssues[0].Reason, TEXT("Reference unresolved, destroyed or in another world."));
        // Issues are grouped by reason: the empty actor and the empty component make one issue
        // with a count of 2, and each keeps its own entry in Sources.
        EXPECT_EQ(Table.CaptureIssues[0].Count, 2);
        ASSERT_EQ(Table.CaptureIssues[0].Sources.Num(), 2);
        EXPECT_EQ(Table.CaptureIssues[0].Sources[0].Path, TEXT("Null reference"));
        EXPECT_EQ(Table.CaptureIssues[1].Reason, TEXT("No output-count adapter."));
        EXPECT_EQ(Table.CaptureIssues[1].State, ERZ_WorldDebugCaptureState::Unsupported);
    }
}
