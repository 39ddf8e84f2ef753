/*
 * Checks how a grid chunk shows its pieces: support values published for replication, per-instance
 * floats and materials for the renderer, navigation data, and the distance at which the chunk
 * stays relevant. The fixture builds a root piece with cladding on one runtime chunk, and most
 * tests call that chunk directly and read its state back. A mesh layer is created without its
 * mesh, then given the mesh, then its materials, and only then its instances; preparing materials
 * is refused once instances exist. Support visuals are found by piece identifier and disappear
 * with the piece's record.
 */
#include "Components/InstancedStaticMeshComponent.h"
#include "ConstructionTestTypes.h"
#include "Construction/RZ_StructureGridSettings.h"
#include "Construction/RZ_StructureInstanceSubsystem.h"
#include "AI/NavigationSystem.h"
#include "Engine/StaticMesh.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "Templates/Function.h"
#include "Engine/World.h"
#include "UObject/Package.h"
#include "GameplayTagsManager.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{
const FPrimaryAssetId VisualWallId(FPrimaryAssetType(TEXT("StructureDefinition")), FName(TEXT("Wall")));

// A game world with a root piece and a cladding piece on it, both on one runtime chunk.
class FStructureVisuals : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        // The settings object is the class default, shared by the whole process, so the old class
        // is saved here and put back in TearDown; otherwise later tests would spawn this test
        // chunk too.
        URZ_StructureGridSettings* Settings = GetMutableDefault<URZ_StructureGridSettings>();
        SavedChunkClass = Settings->GridActorClass;
        // This has to be set before the first record is added, since adding one is what brings the
        // runtime chunk into being. With another class the cast below would give null.
        Settings->GridActorClass = FSoftObjectPath(ATestStructureGrid::StaticClass()->GetPathName());
        Primary = World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
        Primary->bIsPrimaryGridActor = true;
        // The tag must be registered before it is requested for the panel below, because
        // requesting an unknown tag is reported as an error.
        UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Visual.Socket")));
        Root = Primary->AddStructureRecord(VisualWallId, FTransform::Identity, FGameplayTag(), FGuid(), true, false, FStructureId(), FGameplayTag());
        Panel = Primary->AddStructureRecord(VisualWallId, FTransform::Identity, FGameplayTag(), FGuid(), false, false, Root,
                                            FGameplayTag::RequestGameplayTag(FName(TEXT("Visual.Socket"))));
        Chunk = Cast<ATestStructureGrid>(UTarnwickConstructionSubsystem::Get(World)->FindRecordGrid(Root));
        ASSERT_NE(Chunk, nullptr);
        // The tests reach both pieces through Chunk, so they depend on root and cladding sharing
        // it.
        ASSERT_EQ(UTarnwickConstructionSubsystem::Get(World)->FindRecordGrid(Panel), Chunk);
    }
    void TearDown() override
    {
        GetMutableDefault<URZ_StructureGridSettings>()->GridActorClass = SavedChunkClass;
        FGameWorldTest::TearDown();
    }
    // Counts entries in the test grid's event log that start with "visual", which shows how often
    // a value was really published and not merely what it ended up as.
    int32 VisualEvents() const { return Chunk->Events.FilterByPredicate([](const FString& E) { return E.StartsWith(TEXT("visual")); }).Num(); }

    ATestStructureGrid* Primary = nullptr;
    ATestStructureGrid* Chunk = nullptr;
    FStructureId Root, Panel;
    TSoftClassPtr<ARZ_StructureGridActor> SavedChunkClass;
};

TEST_F(FStructureVisuals, ASupportIsPublishedOnceAndCladdingShowsItsRoots)
{
    Chunk->PublishStructureSupportVisual(Root, 80.0f);
    // Floats near 80 are about 7.6e-6 apart, so adding 1e-9 gives 80 again. The call repeats the
    // stored value and must raise no second event.
    Chunk->PublishStructureSupportVisual(Root, 80.0f + 1e-9f);
    EXPECT_EQ(VisualEvents(), 1);
    ASSERT_NE(Chunk->FindSupportVisual(Root), nullptr);
    // The replication key changes when an item is marked for sending. An unchanged key after the
    // NaN and infinity calls shows that they were dropped before touching the item.
    const int32 Key = Chunk->FindSupportVisual(Root)->ReplicationKey;
    Chunk->PublishStructureSupportVisual(Root, std::numeric_limits<float>::quiet_NaN());
    Chunk->PublishStructureSupportVisual(Root, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Chunk->FindSupportVisual(Root)->ReplicationKey, Key);

    Chunk->PublishStructureSupportVisual(Panel, 3.0f); // the value is ignored for cladding
    ASSERT_NE(Chunk->FindSupportVisual(Panel), nullptr);
    EXPECT_EQ(Chunk->FindSupportVisual(Panel)->Support, 80.0f);
    // Cladding copies the root's change time along with its support, so both count as active over
    // the same period.
    EXPECT_EQ(Chunk->FindSupportVisual(Panel)->ServerChangeTime, Chunk->FindSupportVisual(Root)->ServerChangeTime);

    // Only the chunk holding the piece publishes; an inactive copy does nothing.
    Primary->PublishStructureSupportVisual(Root, 10.0f);
    EXPECT_EQ(Chunk->FindSupportVisual(Root)->Support, 80.0f);
    Chunk->SetRole(ROLE_SimulatedProxy);
    Chunk->PublishStructureSupportVisual(Root, 10.0f);
    EXPECT_EQ(Chunk->FindSupportVisual(Root)->Support, 80.0f);
}

TEST_F(FStructureVisuals, AVisualIsActiveForTheSecondAfterItChanged)
{
    Chunk->PublishStructureSupportVisual(Root, 55.0f);
    // The -1 start values cannot be mistaken for a real answer, so the checks below show that the
    // call filled in both outputs.
    float Support = -1.0f, Start = -1.0f;
    ASSERT_TRUE(Chunk->GetActiveStructureSupportVisual(Root, Support, Start));
    EXPECT_EQ(Support, 55.0f);
    EXPECT_FLOAT_EQ(Start, static_cast<float>(World->GetTimeSeconds()));

    struct FCase
    {
        double Age;
        bool bActive;
    };
    // The active period includes the moment of change and excludes its end: an age of 0.5 is
    // active, exactly 1.0 is over, and -0.25, a change time still in the future, is not active
    // either.
    for (const FCase& Case : {FCase{0.5, true}, FCase{1.0, false}, FCase{-0.25, false}})
    {
        // The lookup returns a const pointer; the cast lets the test move the change time directly
        // instead of waiting for the world's clock.
        FStructureSupportVisual* Visual = const_cast<FStructureSupportVisual*>(Chunk->FindSupportVisual(Root));
        Visual->ServerChangeTime = static_cast<float>(World->GetTimeSeconds() - Case.Age);
        EXPECT_EQ(Chunk->GetActiveStructureSupportVisual(Root, Support, Start), Case.bActive) << Case.Age;
        // A refusal also resets the support output to 0, so the 55 from an earlier successful call
        // does not linger in the caller's variable.
        EXPECT_EQ(Support, Case.bActive ? 55.0f : 0.0f) << Case.Age;
    }
    EXPECT_FALSE(Chunk->GetActiveStructureSupportVisual(FStructureId(99), Support, Start));
}

TEST_F(FStructureVisuals, AChunkKeepsAtMost128VisualsAndRemovalTakesThem)
{
    for (int32 Index = 0; Index < 130; ++Index)
    {
        FStructureSupportVisual Visual;
        Visual.StructureId = FStructureId(1000 + Index);
        // Fills the list directly, without records behind the identifiers, and stops at MaxItems.
        // The 130 passes must stay at or above that limit, or the list would not be full when the
        // root is published.
        if (Chunk->SupportVisuals.Items.Num() < FStructureSupportVisualArray::MaxItems) Chunk->SupportVisuals.Items.Add(Visual);
    }
    Chunk->PublishStructureSupportVisual(Root, 20.0f);
    // A full list refuses the new visual and does not push out an older one. Once one place is
    // free, the same call succeeds.
    EXPECT_EQ(Chunk->FindSupportVisual(Root), nullptr);
    Chunk->SupportVisuals.Items.RemoveAt(0);
    Chunk->PublishStructureSupportVisual(Root, 20.0f);
    ASSERT_NE(Chunk->FindSupportVisual(Root), nullptr);
    ASSERT_TRUE(Chunk->RemoveStructureRecord(Root));
    EXPECT_EQ(Chunk->FindSupportVisual(Root), nullptr);
}

TEST_F(FStructureVisuals, RemovingAPieceLeavesTheOtherVisualsInOrder)
{
    Chunk->PublishStructureSupportVisual(Root, 20.0f);
    for (const int32 Id : {1001, 1002})
    {
        FStructureSupportVisual Visual;
        Visual.StructureId = FStructureId(Id);
        Chunk->SupportVisuals.Items.Add(Visual);
    }
    ASSERT_TRUE(Chunk->RemoveStructureRecord(Root));
    // The root's visual is first in the list, so removal has to shift the others down. Filling the
    // gap with the last item would leave 1002 before 1001.
    ASSERT_EQ(Chunk->SupportVisuals.Items.Num(), 2);
    EXPECT_EQ(Chunk->SupportVisuals.Items[0].StructureId.Id, 1001);
    EXPECT_EQ(Chunk->SupportVisuals.Items[1].StructureId.Id, 1002);
}

TEST_F(FStructureVisuals, CladdingFollowsItsRootsChangeTimeEvenAtTheSameSupport)
{
    Chunk->PublishStructureSupportVisual(Root, 40.0f);
    Chunk->CopyStructureSupportVisual(Panel);
    ASSERT_NE(Chunk->FindSupportVisual(Panel), nullptr);
    // The root's value was published again later: same support, a new change time.
    const_cast<FStructureSupportVisual*>(Chunk->FindSupportVisual(Root))->ServerChangeTime += 5.0f;
    Chunk->CopyStructureSupportVisual(Panel);
    EXPECT_EQ(Chunk->FindSupportVisual(Panel)->ServerChangeTime, Chunk->FindSupportVisual(Root)->ServerChangeTime);
    EXPECT_EQ(Chunk->FindSupportVisual(Panel)->Support, 40.0f);
}

TEST_F(FStructureVisuals, AChangedInstanceVisualMarksTheRenderStateDirtyAndAnUnchangedOneDoesNot)
{
    UInstancedStaticMeshComponent* Layer = NewObject<UInstancedStaticMeshComponent>(Chunk, TEXT("DirtyLayer"));
    Layer->AddInstance(FTransform::Identity);
    Layer->SetNumCustomDataFloats(32);
    // Read after the instance and the float count are set, so that render updates caused by the
    // setup are not counted.
    const int32 Before = Layer->RenderStateDirtyCount;
    Chunk->WriteStructureInstanceVisuals(Layer, 0, 0.5f, 75.0f, 3.0f, true);
    EXPECT_EQ(Layer->RenderStateDirtyCount, Before + 1) << "the new floats reach the renderer";
    Chunk->WriteStructureInstanceVisuals(Layer, 0, 0.5f, 75.0f, 3.0f, true);
    EXPECT_EQ(Layer->RenderStateDirtyCount, Before + 1) << "equal floats issue no update";
}

TEST_F(FStructureVisuals, InstanceVisualsWriteFourFloatsOnlyWhenTheyChange)
{
    UInstancedStaticMeshComponent* Layer = NewObject<UInstancedStaticMeshComponent>(Chunk, TEXT("Layer"));
    Layer->AddInstance(FTransform::Identity);
    Layer->AddInstance(FTransform::Identity);
    // Index 31 is the highest one written, so an instance needs at least 32 floats. This layer has
    // not been given any yet, and the call must leave it alone.
    Chunk->WriteStructureInstanceVisuals(Layer, 0, 1.0f, 50.0f, 2.0f, true); // too few floats: nothing
    EXPECT_TRUE(Layer->GetCustomData(0).IsEmpty() || Layer->GetCustomData(0)[11] == 0.0f);

    Layer->SetNumCustomDataFloats(34);
    TArray<float> Seed;
    // Every float gets its own value, 100 plus its index, so a write to a wrong place shows up:
    // index 10 must still read 110 and index 33 must still read 133.
    for (int32 I = 0; I < 34; ++I) Seed.Add(100.0f + I);
    Layer->SetCustomData(1, Seed);
    Chunk->WriteStructureInstanceVisuals(Layer, 1, 0.5f, 75.0f, 3.0f, true);
    const TArrayView<const float> Floats = Layer->GetCustomData(1);
    // The order of the arguments is not the order of the floats: 0.5 goes to index 11, 75 to index
    // 30, 3 to index 29, and the flag to index 31 as 1 or 0.
    EXPECT_EQ(Floats[11], 0.5f);
    EXPECT_EQ(Floats[29], 3.0f);
    EXPECT_EQ(Floats[30], 75.0f);
    EXPECT_EQ(Floats[31], 1.0f);
    EXPECT_EQ(Floats[10], 110.0f);
    EXPECT_EQ(Floats[33], 133.0f);
    Chunk->WriteStructureInstanceVisuals(Layer, 1, 0.5f, 75.0f, 3.0f, false);
    EXPECT_EQ(Layer->GetCustomData(1)[31], 0.0f);
    // The layer has instances 0 and 1, so index 2 is one past the end. This call and the null
    // layer below have to return without doing anything.
    Chunk->WriteStructureInstanceVisuals(Layer, 2, 0.5f, 75.0f, 3.0f, true); // no such instance
    Chunk->WriteStructureInstanceVisuals(nullptr, 0, 0.5f, 75.0f, 3.0f, true);
}
}

namespace
{
// Name of the scalar parameter by which a material declares that it can show these visuals.
// Materials lacking it are refused, and instances made from a marked one set it to 1.
const TCHAR* const Marker = TEXT("RZ_StructureInstanceVisualsV1");

UMaterial* MarkedMaterial(const TCHAR* Name, bool bMarked = true)
{
    UMaterial* Material = NewObject<UMaterial>(GetTransientPackage(), FName(Name));
    // The parent's default is 0, so reading 1 from an instance proves that the instance itself was
    // given the value.
    if (bMarked) Material->ScalarParameterDefaults.Add(FName(Marker), 0.0f);
    return Material;
}

UStaticMesh* MeshWithSlots(std::initializer_list<UMaterialInterface*> Materials)
{
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    // A null material still adds a slot, which is how the refusal case with an empty slot is
    // built.
    for (UMaterialInterface* Material : Materials) Mesh->StaticMaterials.AddDefaulted_GetRef().MaterialInterface = Material;
    return Mesh;
}
}

// A layer's slots get dynamic instances of their materials, marked, named after them and owned by
// the layer, and the layer carries 32 custom data floats; any refusal leaves the layer as it was.
TEST_F(FStructureVisuals, LayerMaterialsBecomeMarkedInstancesBeforeTheFirstPiece)
{
    UMaterial* Stone = MarkedMaterial(TEXT("M_StructureStone"));
    UMaterial* Moss = MarkedMaterial(TEXT("M_StructureMoss"));
    UInstancedStaticMeshComponent* Layer = NewObject<UInstancedStaticMeshComponent>(Chunk, TEXT("Layer"));
    Layer->SetStaticMesh(MeshWithSlots({Stone, Moss}));
    ASSERT_TRUE(Chunk->InitializeStructureInstanceMaterials(Layer));
    EXPECT_EQ(Layer->GetNumCustomDataFloats(), 32);
    for (int32 Slot = 0; Slot < 2; ++Slot)
    {
        const UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Layer->GetMaterial(Slot));
        ASSERT_NE(Instance, nullptr) << Slot;
        EXPECT_EQ(Instance->Parent.Get(), Slot == 0 ? Stone : Moss);
        EXPECT_EQ(Instance->GetOuter(), Layer);
        // Just the start of the name is compared, which leaves room for a suffix that keeps
        // instance names unique.
        EXPECT_TRUE(Instance->GetName().StartsWith(FString(TEXT("MID_")) + Instance->Parent->GetName()));
        EXPECT_EQ(Instance->K2_GetScalarParameterValue(FName(Marker)), 1.0f);
    }
    // More floats than 32 are kept.
    UInstancedStaticMeshComponent* Wide = NewObject<UInstancedStaticMeshComponent>(Chunk, TEXT("Wide"));
    Wide->SetStaticMesh(MeshWithSlots({Stone}));
    // The count is raised to 32 where it is lower and is not cut down, so a layer that already
    // carries 40 floats keeps them.
    Wide->SetNumCustomDataFloats(40);
    EXPECT_TRUE(Chunk->InitializeStructureInstanceMaterials(Wide));
    EXPECT_EQ(Wide->GetNumCustomDataFloats(), 40);

    struct FCase
    {
        const char* Name;
        TFunction<void(UInstancedStaticMeshComponent&)> Prepare;
    };
    // In the last two cases the first slot is acceptable and the second is not. Every slot must
    // therefore be checked before one is replaced; otherwise slot 0 would keep an override after
    // the refusal.
    const FCase Refused[] = {
        {"has instances", [&](UInstancedStaticMeshComponent& C) { C.SetStaticMesh(MeshWithSlots({Stone})); C.AddInstance(FTransform::Identity); }},
        {"no slots", [&](UInstancedStaticMeshComponent& C) { C.SetStaticMesh(MeshWithSlots({})); }},
        {"a slot without material", [&](UInstancedStaticMeshComponent& C) { C.SetStaticMesh(MeshWithSlots({Stone, nullptr})); }},
        {"an unmarked material", [&](UInstancedStaticMeshComponent& C) { C.SetStaticMesh(MeshWithSlots({Stone, MarkedMaterial(TEXT("M_Plain"), false)})); }},
    };
    for (const FCase& Case : Refused)
    {
        UInstancedStaticMeshComponent* Component = NewObject<UInstancedStaticMeshComponent>(Chunk);
        Case.Prepare(*Component);
        // Read after Prepare, so the comparison covers what the refused call did and not the
        // setup.
        const int32 Floats = Component->GetNumCustomDataFloats();
        EXPECT_FALSE(Chunk->InitializeStructureInstanceMaterials(Component)) << Case.Name;
        EXPECT_EQ(Component->GetNumCustomDataFloats(), Floats) << Case.Name;
        EXPECT_TRUE(Component->OverrideMaterials.IsEmpty()) << Case.Name;
    }
    EXPECT_FALSE(Chunk->InitializeStructureInstanceMaterials(nullptr));

    // A dedicated server draws nothing: its layers are left alone.
    UInstancedStaticMeshComponent* OnServer = NewObject<UInstancedStaticMeshComponent>(Chunk, TEXT("OnServer"));
    OnServer->SetStaticMesh(MeshWithSlots({Stone}));
    // The mode belongs to the world, so it is restored right after the call. The check in between
    // is an EXPECT, which does not leave the test early and skip the restore.
    const ENetMode Mode = World->GetNetMode();
    World->SetNetMode(NM_DedicatedServer);
    EXPECT_FALSE(Chunk->InitializeStructureInstanceMaterials(OnServer));
    World->SetNetMode(Mode);
    EXPECT_EQ(OnServer->GetNumCustomDataFloats(), 0);
    EXPECT_TRUE(OnServer->OverrideMaterials.IsEmpty());
}

// The flag follows the call, and a registered layer joins and leaves the world's navigation data.
TEST_F(FStructureVisuals, ALayerJoinsAndLeavesTheNavigationData)
{
    UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(World);
    ASSERT_NE(Navigation, nullptr);
    UInstancedStaticMeshComponent* Layer = Chunk->CreateStructureMeshLayerComponent(MeshWithSlots({}));
    ASSERT_NE(Layer, nullptr);
    // A layer is in the navigation data as soon as it has been created, so callers that do not
    // want it there have to take it out.
    EXPECT_TRUE(Navigation->HasComponentData(Layer));
    // The call has to do both things: change the flag and update the data already gathered. The
    // flag alone would leave the layer's old entry in place.
    Chunk->SetComponentAffectsNavigation(Layer, false);
    EXPECT_FALSE(Layer->bCanEverAffectNavigation);
    EXPECT_FALSE(Navigation->HasComponentData(Layer));
    Chunk->SetComponentAffectsNavigation(Layer, true);
    EXPECT_TRUE(Layer->bCanEverAffectNavigation);
    EXPECT_TRUE(Navigation->HasComponentData(Layer));
    // A null layer is accepted and ignored.
    Chunk->SetComponentAffectsNavigation(nullptr, false);
}

// A script prepares a layer it made: its materials, its navigation flag, the chunk's relevance.
TEST_F(FStructureVisuals, AScriptPreparesALayerThroughTheGrid)
{
    UMaterial* Stone = MarkedMaterial(TEXT("M_ScriptStone"));
    UStaticMesh* Mesh = MeshWithSlots({Stone});
    // The box gives the mesh an extent, from which the relevance refresh at the end works out how
    // far the chunk reaches.
    Mesh->BoundingBox = FBox(FVector(-50, -50, 0), FVector(50, 50, 100));
    FScriptHost Host;
    // The script sets the mesh itself, because a new layer has none and the material slots come
    // from the mesh. Each step returns its own code, so a result of 1 or 2 tells which one failed.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Layers"), TEXT("Layers.as"), R"(
        int Run(ARZ_StructureGridActor@ Grid, UStaticMesh@ Mesh)
        {
            UInstancedStaticMeshComponent@ Layer = Grid.CreateStructureMeshLayerComponent(Mesh);
            if (Layer is null) return 1;
            Layer.SetStaticMesh(Mesh);
            if (!Grid.InitializeStructureInstanceMaterials(Layer)) return 2;
            Grid.SetComponentAffectsNavigation(Layer, false);
            return 0;
        }
        int Refresh(ARZ_StructureGridActor@ Grid)
        {
            Grid.RefreshChunkRelevance();
            return 0;
        }
    )"));
    // Comparing with an optional holding 0 also fails when the optional comes back empty, so a
    // missing result cannot pass for success.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Layers"), "int Run(ARZ_StructureGridActor@, UStaticMesh@)", {Chunk, Mesh}), TOptional<int32>(0));
    UInstancedStaticMeshComponent* Layer = Chunk->FindComponentByClass<UInstancedStaticMeshComponent>();
    ASSERT_NE(Layer, nullptr);
    EXPECT_NE(Cast<UMaterialInstanceDynamic>(Layer->GetMaterial(0)), nullptr);
    EXPECT_EQ(Layer->GetNumCustomDataFloats(), 32);
    EXPECT_FALSE(Layer->bCanEverAffectNavigation);

    // The pieces are placed natively (instances are not a script's to add).
    Layer->AddInstance(FTransform(FVector(40000, 0, 0)));
    const float Before = Chunk->NetCullDistanceSquared;
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Layers"), "int Refresh(ARZ_StructureGridActor@)", {Chunk}), TOptional<int32>(0));
    EXPECT_GT(Chunk->NetCullDistanceSquared, Before);
}

// A chunk's cull distance grows to reach the box around its layers' pieces, on the server's chunks only.
TEST_F(FStructureVisuals, RefreshingRelevanceReachesEveryPieceTheLayersShow)
{
    UStaticMesh* Mesh = MeshWithSlots({});
    Mesh->BoundingBox = FBox(FVector(-50, -50, 0), FVector(50, 50, 100));
    UInstancedStaticMeshComponent* Layer = Chunk->CreateStructureMeshLayerComponent(Mesh);
    ASSERT_NE(Layer, nullptr);
    // Creating the layer used the mesh to name it but did not assign it; without this line the
    // instance would have no box to reach.
    Layer->SetStaticMesh(Mesh);
    // With collision off, the layer still has to count towards the chunk's extent, since what
    // matters is what is shown and not what can be hit.
    Layer->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Layer->AddInstance(FTransform(FVector(40000, 0, 0)));
    // The expected distance is measured from the origin, so it holds only while the chunk stands
    // there.
    ASSERT_TRUE(Chunk->GetActorLocation().IsNearlyZero());

    // Box centre (40000, 0, 50), half diagonal 50 * sqrt(3), and the 20,000-unit margin.
    const double Expected = FVector(40000, 0, 50).Size() + 50.0 * std::sqrt(3.0) + 20000.0;
    const float Before = Chunk->NetCullDistanceSquared;
    // Makes sure there is room to grow. If the starting distance already reached this far, the
    // checks below could not tell a working refresh from one that did nothing.
    ASSERT_LT(Before, Expected * Expected * 0.99);
    // Both refusals, first a copy without authority and then a grid that is not a runtime chunk,
    // are tried before the distance has grown. Afterwards a refresh would give the same value and
    // the checks would prove nothing.
    Chunk->SetRole(ROLE_SimulatedProxy);
    Chunk->RefreshChunkRelevance();
    EXPECT_EQ(Chunk->NetCullDistanceSquared, Before);
    Chunk->SetRole(ROLE_Authority);
    Chunk->bIsRuntimeChunk = false;
    Chunk->RefreshChunkRelevance();
    EXPECT_EQ(Chunk->NetCullDistanceSquared, Before);
    Chunk->bIsRuntimeChunk = true;
    Chunk->RefreshChunkRelevance();
    // The square is kept as a float, whose steps near 3.6e9 are 256 wide. That is only about 0.002
    // units of distance, well inside the tolerance of 1.
    EXPECT_NEAR(std::sqrt(Chunk->NetCullDistanceSquared), Expected, 1.0);

    // A chunk with nothing to bound keeps its distance.
    Layer->ClearInstances();
    const float Grown = Chunk->NetCullDistanceSquared;
    Chunk->RefreshChunkRelevance();
    EXPECT_EQ(Chunk->NetCullDistanceSquared, Grown);
}

namespace
{
// One layer component per mesh: named by the MD5 of the mesh's path (the digest md5sum gives for
// "/Engine/Transient.LayerWall"), under the root, registered; asking again for that mesh gives none.
TEST_F(FGameWorldTest, AGridMakesOneLayerComponentPerMesh)
{
    ATestChunkGrid* Grid = World->SpawnActor<ATestChunkGrid>(ATestChunkGrid::StaticClass());
    UStaticMesh* Wall = NewObject<UStaticMesh>(GetTransientPackage(), UStaticMesh::StaticClass(), FName(TEXT("LayerWall")));
    UStaticMesh* Roof = NewObject<UStaticMesh>(GetTransientPackage(), UStaticMesh::StaticClass(), FName(TEXT("LayerRoof")));
    // The component's name is derived from this path, so a mesh created in another package or
    // under another name would not match the digest expected below.
    ASSERT_EQ(Wall->GetPathName(), TEXT("/Engine/Transient.LayerWall"));

    UInstancedStaticMeshComponent* Layer = Grid->CreateStructureMeshLayerComponent(Wall);
    ASSERT_NE(Layer, nullptr);
    EXPECT_EQ(Layer->GetName(), TEXT("StructureMesh_2f3254ed2018e49cb719bd9c2b5bb5a1"));
    EXPECT_EQ(Layer->GetOwner(), Grid);
    EXPECT_EQ(Layer->GetAttachParent(), Grid->GetRootComponent());
    EXPECT_TRUE(Layer->IsRegistered());
    EXPECT_EQ(Layer->GetStaticMesh(), nullptr) << "the caller sets the mesh";
    EXPECT_TRUE(Grid->GetComponents().Contains(Layer));

    // A second request returns null, not the existing layer, so a caller has to keep the first
    // pointer or look the component up.
    EXPECT_EQ(Grid->CreateStructureMeshLayerComponent(Wall), nullptr);
    // A different mesh path gives a different name, so the refusal above applies per mesh and not
    // to the grid as a whole.
    UInstancedStaticMeshComponent* Other = Grid->CreateStructureMeshLayerComponent(Roof);
    ASSERT_NE(Other, nullptr);
    EXPECT_NE(Other, Layer);
}
}
