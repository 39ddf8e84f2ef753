/*
 * Checks that a PCG component gives up what its graph made when it generates again, is cleaned up,
 * or loses its actor. A test node spawns an actor during execution and registers it with the
 * component, and the tests then follow that actor through the component's resource list. A second
 * test resource refuses its first release, which shows how the list treats resources that must
 * stay. The last test leaves generation aside and checks how a mesh resource finds its component
 * and how instance positions convert between local and world space.
 */
#include "Components/InstancedStaticMeshComponent.h"
#include "PCGManagedResource.h"
#include "PCGTestFixture.h"
#include "UObject/ReflectionBuilder.h"

// A node that spawns one actor per execution and hands it to its component as a managed resource.
class UPCGTestSpawnActorSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGTestSpawnActorSettings, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override { return {}; }
    // Defined further down, once the element class it creates has been declared.
    FPCGElementPtr CreateElement() const override;
};

// A resource that refuses to be discarded once.
class UPCGTestStickyResource : public UPCGManagedResource
{
    DECLARE_CLASS(UPCGTestStickyResource, UPCGManagedResource)

public:
    int32 Releases = 0;
    // False keeps the resource with its component, true lets it go. The counter rises before the
    // comparison: the first call compares 1 > 1 and refuses, the second compares 2 > 1 and agrees.
    bool Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete) override { return ++Releases > 1; }
};

namespace
{
class FPCGTestSpawnActorElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        UPCGComponent* Component = Context->SourceComponent.Get();
        AActor* Spawned = Context->GetWorld()->SpawnActor<AActor>(AActor::StaticClass(), FActorSpawnParameters{.NameMode = ESpawnActorNameMode::Requested});
        UPCGManagedActors* Resource = NewObject<UPCGManagedActors>(Component);
        Resource->GeneratedActorsArray.Add(Spawned);
        // From here on the component can find the actor through the resource and destroy it on
        // release.
        Component->AddToManagedResources(Resource);
        return true;
    }
};
}

FPCGElementPtr UPCGTestSpawnActorSettings::CreateElement() const { return MakeShared<FPCGTestSpawnActorElement>(); }
IMPLEMENT_CLASS(UPCGTestSpawnActorSettings);
IMPLEMENT_CLASS(UPCGTestStickyResource);

TEST_F(FPCGWorldFixture, ManagedResourcesAreReleasedWhenTheComponentGeneratesAgainOrCleansUp)
{
    UPCGGraph* Graph = LoadGraph(TEXT(R"({"Nodes": [{"Name": "Spawn", "Class": "UPCGTestSpawnActorSettings"}]})"));
    UPCGComponent* Component = SpawnVolume(Graph, EPCGComponentGenerationTrigger::GenerateOnDemand)->GetPCGComponent();
    // Reads the list afresh at each call, since generating again replaces the resource. Gives null
    // when the list is empty, its first entry is of another kind, or that entry holds no actor.
    auto SpawnedActor = [Component]() -> AActor*
    {
        const UPCGManagedActors* Actors = Component->GetManagedResources().IsEmpty() ? nullptr : Cast<UPCGManagedActors>(Component->GetManagedResources()[0].Get());
        return Actors && !Actors->GeneratedActorsArray.IsEmpty() ? Actors->GeneratedActorsArray[0].Get() : nullptr;
    };
    ASSERT_TRUE(Component->Generate());
    // Generate only starts the work; the spawned actor can be looked up once these frames have
    // run.
    FramesUntilGenerated(Component);
    AActor* First = SpawnedActor();
    ASSERT_NE(First, nullptr);
    ASSERT_EQ(Component->GetManagedResources().Num(), 1);

    ASSERT_TRUE(Component->Generate());
    // Checked before any further frame runs, so the old actor must be released within the Generate
    // call itself.
    EXPECT_TRUE(First->IsActorBeingDestroyed());
    FramesUntilGenerated(Component);
    AActor* Second = SpawnedActor();
    ASSERT_NE(Second, nullptr);
    EXPECT_NE(Second, First);
    // Still one: the old resource left the list and the new one took its place.
    EXPECT_EQ(Component->GetManagedResources().Num(), 1);

    UPCGTestStickyResource* Sticky = NewObject<UPCGTestStickyResource>(Component);
    Component->AddToManagedResources(Sticky);
    // Adding the same resource again has no effect: one actor resource plus one sticky resource
    // makes 2, not 3.
    Component->AddToManagedResources(Sticky);
    EXPECT_EQ(Component->GetManagedResources().Num(), 2);
    Component->Cleanup();
    EXPECT_TRUE(Second->IsActorBeingDestroyed());
    // A resource that may not be discarded yet stays until a later release lets it go.
    ASSERT_EQ(Component->GetManagedResources().Num(), 1);
    EXPECT_EQ(Component->GetManagedResources()[0].Get(), Sticky);
    Component->Cleanup();
    EXPECT_TRUE(Component->GetManagedResources().IsEmpty());
    // One release per cleanup. A duplicate entry in the list would have pushed the count higher.
    EXPECT_EQ(Sticky->Releases, 2);
}

// No cleanup is called here; destroying the volume alone must release the resources of its
// component.
TEST_F(FPCGWorldFixture, DestroyingTheComponentsActorReleasesWhatItMade)
{
    UPCGGraph* Graph = LoadGraph(TEXT(R"({"Nodes": [{"Name": "Spawn", "Class": "UPCGTestSpawnActorSettings"}]})"));
    APCGVolume* Volume = SpawnVolume(Graph, EPCGComponentGenerationTrigger::GenerateOnDemand);
    UPCGComponent* Component = Volume->GetPCGComponent();
    ASSERT_TRUE(Component->Generate());
    FramesUntilGenerated(Component);
    ASSERT_EQ(Component->GetManagedResources().Num(), 1);
    const UPCGManagedActors* Actors = Cast<UPCGManagedActors>(Component->GetManagedResources()[0].Get());
    ASSERT_TRUE(Actors && Actors->GeneratedActorsArray.Num() == 1);
    // Fetched before the volume is destroyed, because the list that leads to it is empty
    // afterwards.
    AActor* Spawned = Actors->GeneratedActorsArray[0].Get();
    ASSERT_NE(Spawned, nullptr);

    Volume->Destroy();
    EXPECT_TRUE(Spawned->IsActorBeingDestroyed());
    EXPECT_TRUE(Component->GetManagedResources().IsEmpty());
}

TEST_F(FPCGWorldFixture, AManagedInstancedMeshResourceAnswersItsComponentInWorldSpace)
{
    AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FActorSpawnParameters{});
    UInstancedStaticMeshComponent* Instances = NewObject<UInstancedStaticMeshComponent>(Owner);
    // The actor's location is that of its root component, so this has to precede the move below
    // for the instances to shift with it.
    Owner->SetRootComponent(Instances);
    Instances->RegisterComponent();
    Owner->SetActorLocation(FVector(100.0, 0.0, 0.0));
    Instances->AddInstance(FTransform(FVector(0.0, 10.0, 0.0)));
    // The flag marks the transform as world space. With the owner at X = 100, the instance is
    // stored at local X = 300 - 100 = 200, while the one above is taken as local.
    Instances->AddInstance(FTransform(FVector(300.0, 0.0, 5.0)), true);

    UPCGManagedISMComponent* Resource = NewObject<UPCGManagedISMComponent>(Owner);
    EXPECT_EQ(Resource->GetComponent(), nullptr);
    Resource->GeneratedComponent = Instances;
    ASSERT_EQ(Resource->GetComponent(), Instances);

    FTransform Read;
    // The last argument asks for world space: local (0, 10, 0) plus the owner's offset gives (100,
    // 10, 0). The second instance is read back in local space instead.
    ASSERT_TRUE(Instances->GetInstanceTransform(0, Read, true));
    EXPECT_EQ(Read.GetLocation(), FVector(100.0, 10.0, 0.0));
    ASSERT_TRUE(Instances->GetInstanceTransform(1, Read, false));
    EXPECT_EQ(Read.GetLocation(), FVector(200.0, 0.0, 5.0));
    // Two instances exist, so index 2 is just past the end and the call reports failure.
    EXPECT_FALSE(Instances->GetInstanceTransform(2, Read, true));

    // Another kind of component is not an instanced mesh.
    Resource->GeneratedComponent = NewObject<USceneComponent>(Owner);
    // The field is set this time, so null comes from the component's type and not from an empty
    // reference as before.
    EXPECT_EQ(Resource->GetComponent(), nullptr);
}
