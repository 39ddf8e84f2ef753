/*
 * Drives actor components through a live test world: how they are made, registered, activated,
 * attached, placed, measured and destroyed. The tests share the world fixture: MakeWorld comes
 * first and says whether play has already begun, then Spawn puts actors into that world.
 * Components added by hand follow one path, from NewObject with the actor as outer, through
 * attachment and settings, to RegisterComponent, which brings them into the world. Locations are
 * compared with a small tolerance because turned transforms do not give exact numbers.
 */
#include "Components/BoxComponent.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "WorldTestTypes.h"

using FComponentTest = FWorldFixture;

TEST_F(FComponentTest, DefaultSubobjectsAreMadePerActorAndFoundByClass)
{
    MakeWorld(true);
    AWorldTestTickingActor* A = Spawn<AWorldTestTickingActor>(TEXT("A"));
    AWorldTestTickingActor* B = Spawn<AWorldTestTickingActor>(TEXT("B"));
    const AWorldTestTickingActor* Default = GetDefault<AWorldTestTickingActor>();
    // Both actors and the class default object must hold a Part before the checks below follow
    // those pointers; an ASSERT leaves the test here if one is missing.
    ASSERT_TRUE(A->Part && B->Part && Default->Part);
    EXPECT_NE(A->Part, B->Part);
    EXPECT_NE(A->Part, Default->Part);
    EXPECT_EQ(A->Part->GetOwner(), A);
    EXPECT_EQ(A->Part->GetAttachParent(), A->GetRootComponent());
    EXPECT_TRUE(A->GetRootComponent()->GetAttachChildren().Contains(A->Part));
    EXPECT_TRUE(A->Part->IsRegistered());
    EXPECT_TRUE(A->Part->HasBeenInitialized());
    EXPECT_TRUE(A->Part->HasBegunPlay());
    // The default object's Part serves only as a template, so it stays unregistered and belongs to
    // no world.
    EXPECT_FALSE(Default->Part->IsRegistered());
    EXPECT_EQ(Default->Part->GetWorld(), nullptr);

    EXPECT_EQ(A->FindComponentByClass<UWorldTestComponent>(), A->Part);
    // Root and Part are both scene components, as the count of two below shows; a search for a
    // single one by the shared base class yields the root.
    EXPECT_EQ(A->GetComponentByClass(USceneComponent::StaticClass()), A->GetRootComponent());
    EXPECT_EQ(A->FindComponentByClass<UWorldTestOtherComponent>(), nullptr);
    EXPECT_EQ(A->K2_GetComponentsByClass(USceneComponent::StaticClass()).Num(), 2);
    TArray<UWorldTestComponent*> Typed;
    A->GetComponents(Typed);
    EXPECT_EQ(Typed, (TArray<UWorldTestComponent*>{A->Part}));

    // A component made at run time joins its owner once registered.
    UWorldTestOtherComponent* Extra = NewObject<UWorldTestOtherComponent>(A, FName(TEXT("Extra")));
    // Having the actor as outer is enough to be listed by it. Registration is the separate step
    // that puts the component into the world and, because this actor is already playing, begins
    // its play at once.
    EXPECT_TRUE(A->GetComponents().Contains(Extra));
    EXPECT_FALSE(Extra->IsRegistered());
    Extra->ComponentTags.Add(FName(TEXT("Marked")));
    Extra->RegisterComponent();
    EXPECT_TRUE(Extra->IsRegistered());
    EXPECT_TRUE(Extra->HasBegunPlay());
    EXPECT_EQ(A->GetComponentsByTag(UActorComponent::StaticClass(), FName(TEXT("Marked"))), (TArray<UActorComponent*>{Extra}));

    Extra->DestroyComponent();
    EXPECT_FALSE(Extra->IsRegistered());
    // Destroying marks the object as garbage but does not free it, so Extra can still be read
    // until a collection runs.
    EXPECT_TRUE(Extra->IsGarbage());
    EXPECT_FALSE(A->GetComponents().Contains(Extra));
}

TEST_F(FComponentTest, LifeCycleOrderWithTheWorld)
{
    // Play has not begun yet, so the initialize events and the begin-play events fall into two
    // separate steps.
    MakeWorld(false);
    Spawn<AWorldTestTickingActor>(TEXT("A"));
    // Spawned after the world initialized its actors: initialized at once, begun with the world.
    World->BeginPlay();
    AWorldTestTickingActor* A = Cast<AWorldTestTickingActor>(World->PersistentLevel->Actors.Last());
    A->Destroy();
    // Construction runs before component initialization; components begin and end play after their actor.
    const std::vector<std::string> Expected = {"Construct A", "Initialize A.Part", "BeginPlay A", "BeginPlay A.Part",
                                               "EndPlay A",   "EndPlay A.Part"};
    // The whole log is compared: the first two events come from the spawn, the next two from the
    // world's BeginPlay and the last two from Destroy. An extra or repeated event fails the test
    // too.
    EXPECT_EQ(WorldTestEvents(), Expected);
}

TEST_F(FComponentTest, AutoActivateAndActivation)
{
    MakeWorld(true);
    AWorldTestActor* Actor = Spawn<AWorldTestActor>(TEXT("Holder"));
    UWorldTestOtherComponent* Component = NewObject<UWorldTestOtherComponent>(Actor, FName(TEXT("Auto")));
    // The flag has to be set before registering, because in a playing world that is when it takes
    // effect. Manual below leaves it alone and stays inactive.
    Component->bAutoActivate = true;
    Component->RegisterComponent();
    EXPECT_TRUE(Component->IsActive());
    Component->Deactivate();
    EXPECT_FALSE(Component->IsActive());
    Component->ToggleActive();
    EXPECT_TRUE(Component->IsActive());
    UWorldTestOtherComponent* Manual = NewObject<UWorldTestOtherComponent>(Actor, FName(TEXT("Manual")));
    Manual->RegisterComponent();
    EXPECT_FALSE(Manual->IsActive());
}

namespace
{
struct FPlacement
{
    FVector Location;
    FRotator Rotation;
    FVector Scale;
};
}

TEST_F(FComponentTest, WorldTransformsFollowTheParentChain)
{
    MakeWorld(true);
    AWorldTestActor* Actor = Spawn<AWorldTestActor>(TEXT("Base"));
    USceneComponent* Root = Actor->GetRootComponent();
    USceneComponent* Arm = NewObject<USceneComponent>(Actor, FName(TEXT("Arm")));
    USceneComponent* Hand = NewObject<USceneComponent>(Actor, FName(TEXT("Hand")));
    // The chain is Root, then Arm, then Hand. Parents are set before the components are
    // registered.
    Arm->SetupAttachment(Root);
    Hand->SetupAttachment(Arm);
    Arm->RegisterComponent();
    Hand->RegisterComponent();

    Actor->SetActorLocation(FVector(100, 0, 0));
    Actor->SetActorRotation(FRotator(0, 90, 0));
    Arm->SetRelativeLocation(FVector(10, 0, 0));
    Hand->SetRelativeLocation(FVector(0, 0, 5));
    Hand->SetRelativeScale3D(FVector(2, 2, 2));

    // The root turned 90 degrees of yaw: the arm's +X offset points along +Y.
    EXPECT_TRUE(Arm->GetComponentLocation().Equals(FVector(100, 10, 0), 1e-6));
    // Hand's offset in the root's space is (10, 0, 5). Yaw turns it to (0, 10, 5), and the root's
    // (100, 0, 0) is added. Hand's own scale of 2 does not stretch its own offset.
    EXPECT_TRUE(Hand->GetComponentLocation().Equals(FVector(100, 10, 5), 1e-6));
    EXPECT_NEAR(Hand->GetComponentRotation().Yaw, 90.0, 1e-6);
    EXPECT_TRUE(Hand->GetForwardVector().Equals(FVector(0, 1, 0), 1e-6));
    EXPECT_TRUE(Hand->K2_GetComponentScale().Equals(FVector(2, 2, 2), 1e-6));

    // Setting a world location computes the relative one.
    Hand->SetWorldLocation(FVector(100, 20, 0));
    // World (100, 20, 0) less Arm's (100, 10, 0) leaves (0, 10, 0); turning that back by 90
    // degrees gives (10, 0, 0) in Arm's space.
    EXPECT_TRUE(Hand->GetRelativeLocation().Equals(FVector(10, 0, 0), 1e-6));
    EXPECT_TRUE(Hand->K2_GetComponentLocation().Equals(FVector(100, 20, 0), 1e-6));

    // Detach keeping the world placement.
    Hand->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    EXPECT_EQ(Hand->GetAttachParent(), nullptr);
    EXPECT_FALSE(Arm->GetAttachChildren().Contains(Hand));
    // Had the relative location been kept instead, Hand would now stand at (10, 0, 0).
    EXPECT_TRUE(Hand->GetComponentLocation().Equals(FVector(100, 20, 0), 1e-6));
}

TEST_F(FComponentTest, AttachRulesAndRefusedAttachments)
{
    MakeWorld(true);
    AWorldTestActor* Parent = Spawn<AWorldTestActor>(TEXT("Parent"));
    AWorldTestActor* Child = Spawn<AWorldTestActor>(TEXT("Child"));
    Parent->SetActorLocation(FVector(0, 0, 100));
    Child->SetActorLocation(FVector(50, 0, 0));

    struct FCase
    {
        const FAttachmentTransformRules* Rules;
        FVector ExpectedWorld;
    };
    const FCase Cases[] = {
        {&FAttachmentTransformRules::KeepWorldTransform, FVector(50, 0, 0)},
        {&FAttachmentTransformRules::KeepRelativeTransform, FVector(50, 0, 100)},
        {&FAttachmentTransformRules::SnapToTargetIncludingScale, FVector(0, 0, 100)},
    };
    for (const FCase& Case : Cases)
    {
        // Each case starts detached and back at (50, 0, 0), so the placement left by the case
        // before cannot leak in. Detaching comes first, since the relative location is a world
        // location only without a parent.
        Child->DetachFromActor(FDetachmentTransformRules::KeepRelativeTransform);
        Child->GetRootComponent()->SetRelativeLocation(FVector(50, 0, 0));
        Child->AttachToActor(Parent, *Case.Rules);
        EXPECT_EQ(Child->GetAttachParentActor(), Parent);
        // With the parent at (0, 0, 100), keeping the world place gives (50, 0, 0), keeping the
        // offset adds up to (50, 0, 100), and snapping drops the offset.
        EXPECT_TRUE(Child->GetActorLocation().Equals(Case.ExpectedWorld, 1e-6)) << *Child->GetActorLocation().ToString();
    }

    // No loops and no self attachment.
    USceneComponent* ParentRoot = Parent->GetRootComponent();
    USceneComponent* ChildRoot = Child->GetRootComponent();
    // The child still hangs on the parent from the last case, so this attachment would close a
    // loop.
    EXPECT_FALSE(ParentRoot->AttachToComponent(ChildRoot, FAttachmentTransformRules::KeepWorldTransform));
    EXPECT_FALSE(ParentRoot->AttachToComponent(ParentRoot, FAttachmentTransformRules::KeepWorldTransform));
    EXPECT_FALSE(ParentRoot->AttachToComponent(nullptr, FAttachmentTransformRules::KeepWorldTransform));
    // The refused calls must leave the existing attachment as it was.
    EXPECT_TRUE(ChildRoot->IsAttachedTo(ParentRoot));

    // Destroying the parent leaves the child where it is, detached.
    const FVector Before = Child->GetActorLocation();
    Parent->Destroy();
    // The child was snapped to (0, 0, 100) with no offset of its own; losing the parent without
    // converting to world space would drop it to the origin.
    EXPECT_EQ(ChildRoot->GetAttachParent(), nullptr);
    EXPECT_TRUE(Child->GetActorLocation().Equals(Before, 1e-6));
}

TEST_F(FComponentTest, TheComponentsBoundingBoxTakesShapesAndShownMeshes)
{
    MakeWorld(true);
    AWorldTestActor* Actor = Spawn<AWorldTestActor>(TEXT("Bounded"));
    USceneComponent* Root = NewObject<USceneComponent>(Actor);
    Actor->SetRootComponent(Root);
    Root->RegisterComponent();
    Actor->SetActorLocation(FVector(1000, 0, 0));
    // A plain scene component has no extent to offer, so the box is marked invalid rather than
    // being an empty box at the actor's location.
    EXPECT_FALSE(Actor->GetComponentsBoundingBox(true).IsValid);

    UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
    Box->SetupAttachment(Root);
    Box->SetBoxExtent(FVector(10, 10, 10));
    Box->RegisterComponent();
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    Mesh->BoundingBox = FBox(FVector(-50, -50, 0), FVector(50, 50, 100));
    UInstancedStaticMeshComponent* Pieces = NewObject<UInstancedStaticMeshComponent>(Actor);
    Pieces->SetupAttachment(Root);
    Pieces->SetStaticMesh(Mesh);
    // Without collision the pieces are left out of the default box and count only when true is
    // passed.
    Pieces->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Pieces->RegisterComponent();
    Pieces->AddInstance(FTransform(FVector(0, 500, 0)));
    Pieces->AddInstance(FTransform(FVector(0, -500, 200)));

    const FBox ShapesOnly(FVector(990, -10, -10), FVector(1010, 10, 10));
    EXPECT_TRUE(Actor->GetComponentsBoundingBox().Equals(ShapesOnly)) << TCHAR_TO_UTF8(*Actor->GetComponentsBoundingBox().ToString());
    // The instances span Y 450 to 550 at Z 0 to 100, and Y -550 to -450 at Z 200 to 300. Only the
    // box shape reaches down to Z -10, which is why the minimum rises to 0 once it is
    // unregistered.
    const FBox All(FVector(950, -550, -10), FVector(1050, 550, 300));
    EXPECT_TRUE(Actor->GetComponentsBoundingBox(true).Equals(All)) << TCHAR_TO_UTF8(*Actor->GetComponentsBoundingBox(true).ToString());
    // An unregistered component counts for nothing.
    Box->UnregisterComponent();
    EXPECT_TRUE(Actor->GetComponentsBoundingBox(true).Equals(FBox(FVector(950, -550, 0), FVector(1050, 550, 300))));
}
