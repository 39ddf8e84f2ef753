/*
 * Checks how an actor lives in a world: destruction, network roles and defaults, ownership, tags,
 * transforms and the way back to its world. Each test calls MakeWorld before it spawns, because
 * the later steps work on the fixture's World. The destruction test also reads the log behind
 * WorldTestEvents, which has to be emptied before the calls it is meant to record.
 */
#include "GameFramework/WorldSettings.h"
#include "Kismet/GameplayStatics.h"
#include "UObject/WeakObjectPtr.h"
#include "WorldTestTypes.h"

using FActorTest = FWorldFixture;

TEST_F(FActorTest, DestroyEndsPlayLeavesTheLevelAndBecomesGarbage)
{
    MakeWorld(true);
    AWorldTestTickingActor* Actor = Spawn<AWorldTestTickingActor>(TEXT("Doomed"));
    AWorldTestActor* Owned = Spawn<AWorldTestActor>(TEXT("Owned"));
    Owned->SetOwner(Actor);
    int32 DestroyedCalls = 0;
    Actor->OnDestroyed.AddLambda([&DestroyedCalls](AActor*) { ++DestroyedCalls; });
    UWorldTestComponent* Part = Actor->Part;
    TWeakObjectPtr<AActor> Weak(Actor);
    TWeakObjectPtr<UWorldTestComponent> WeakPart(Part);

    // Emptied here so that the comparison below sees just what Destroy logs.
    WorldTestEvents().clear();
    EXPECT_TRUE(Actor->Destroy());
    EXPECT_TRUE(Actor->IsActorBeingDestroyed());
    EXPECT_EQ(Actor->LastEndPlayReason, EEndPlayReason::Destroyed);
    EXPECT_EQ(DestroyedCalls, 1);
    EXPECT_FALSE(World->PersistentLevel->Actors.Contains(Actor));
    // Being garbage is only a mark at this point: the actor and its component can still be read
    // through the raw pointers until CollectGarbage runs.
    EXPECT_TRUE(Actor->IsGarbage());
    EXPECT_FALSE(Part->IsRegistered());
    EXPECT_TRUE(Part->IsGarbage());
    EXPECT_EQ(Owned->GetOwner(), nullptr);
    // The actor ends play before its component does, and comparing whole vectors makes that order
    // part of the test.
    const std::vector<std::string> Expected = {"EndPlay Doomed", "EndPlay Doomed.Part"};
    EXPECT_EQ(WorldTestEvents(), Expected);

    // A second destroy changes nothing.
    EXPECT_TRUE(Actor->Destroy());
    // The repeated call answers true as well, so the counters are what shows that neither EndPlay
    // nor OnDestroyed ran twice.
    EXPECT_EQ(Actor->EndPlayCount, 1);
    EXPECT_EQ(DestroyedCalls, 1);

    // After this the raw Actor and Part must not be used, so the weak pointers are asked instead.
    // Owned survives, since losing its owner does not destroy it.
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_FALSE(WeakPart.IsValid());
    EXPECT_TRUE(IsValid(Owned));
}

TEST_F(FActorTest, ReplicatedActorWithoutAuthorityIsNotDestroyedUnlessForced)
{
    MakeWorld(true);
    AWorldTestActor* Actor = Spawn<AWorldTestActor>(TEXT("Proxy"));
    Actor->SetReplicates(true);
    EXPECT_EQ(Actor->GetRemoteRole(), ROLE_SimulatedProxy);
    // Swaps the two roles: local authority with a remote simulated proxy becomes the reverse. That
    // takes authority from this side, which is why the plain Destroy is refused.
    Actor->ExchangeNetRoles(true);
    EXPECT_EQ(Actor->GetLocalRole(), ROLE_SimulatedProxy);
    EXPECT_EQ(Actor->GetRemoteRole(), ROLE_Authority);
    EXPECT_FALSE(Actor->HasAuthority());
    EXPECT_FALSE(Actor->Destroy());
    EXPECT_FALSE(Actor->IsActorBeingDestroyed());
    EXPECT_TRUE(Actor->Destroy(true));
    EXPECT_TRUE(Actor->IsActorBeingDestroyed());
}

TEST_F(FActorTest, NetDefaultsAndStableNames)
{
    MakeWorld(true);
    AWorldTestActor* Actor = Spawn<AWorldTestActor>(TEXT("Plain"));
    EXPECT_FALSE(Actor->bReplicates);
    EXPECT_FALSE(Actor->bAlwaysRelevant);
    EXPECT_FLOAT_EQ(Actor->NetUpdateFrequency, 100.0f);
    // A squared distance: 15000 * 15000 = 225000000.
    EXPECT_FLOAT_EQ(Actor->NetCullDistanceSquared, 225000000.0f);
    EXPECT_EQ(Actor->NetDormancy, DORM_Awake);
    EXPECT_EQ(Actor->GetNetMode(), NM_Standalone);
    EXPECT_FALSE(Actor->IsNetStartupActor());
    EXPECT_FALSE(Actor->IsNameStableForNetworking());
    EXPECT_EQ(Actor->GetNetConnection(), nullptr);
    // With no owner set, the actor counts as its own net owner.
    EXPECT_EQ(Actor->GetNetOwner(), Actor);
    Actor->SetNetStartup(true);
    EXPECT_TRUE(Actor->IsNameStableForNetworking());
    EXPECT_TRUE(Actor->IsFullNameStableForNetworking());
    World->SetNetMode(NM_ListenServer);
    EXPECT_EQ(Actor->GetNetMode(), NM_ListenServer);
    // The world settings replicate to everyone.
    EXPECT_TRUE(World->GetWorldSettings()->bReplicates);
    EXPECT_TRUE(World->GetWorldSettings()->bAlwaysRelevant);

    UObject* Sub = NewObject<UWorldTestOtherComponent>(Actor, FName(TEXT("Sub")));
    // Registering the same object twice keeps one entry and takes the later condition, so
    // COND_None replaces COND_OwnerOnly.
    Actor->AddReplicatedSubObject(Sub, COND_OwnerOnly);
    Actor->AddReplicatedSubObject(Sub, COND_None);
    ASSERT_EQ(Actor->GetReplicatedSubObjects().Num(), 1);
    EXPECT_EQ(Actor->GetReplicatedSubObjects()[0].NetCondition, COND_None);
    EXPECT_TRUE(Actor->IsReplicatedSubObjectRegistered(Sub));
    Actor->RemoveReplicatedSubObject(Sub);
    EXPECT_FALSE(Actor->IsReplicatedSubObjectRegistered(Sub));
}

TEST_F(FActorTest, OwnershipTagsAndHidden)
{
    MakeWorld(true);
    AWorldTestActor* A = Spawn<AWorldTestActor>(TEXT("A"));
    AWorldTestActor* B = Spawn<AWorldTestActor>(TEXT("B"));
    AWorldTestActor* C = Spawn<AWorldTestActor>(TEXT("C"));
    B->SetOwner(A);
    C->SetOwner(B);
    // C belongs to B and B to A, so the answer has to come from climbing two links.
    EXPECT_TRUE(C->IsOwnedBy(A));
    EXPECT_EQ(C->GetOwner<AWorldTestActor>(), B);
    // An ownership loop is refused.
    A->SetOwner(C);
    EXPECT_EQ(A->GetOwner(), nullptr);
    B->SetOwner(nullptr);
    EXPECT_FALSE(A->GetChildren().Contains(B));

    A->Tags.Add(FName(TEXT("Door")));
    // FName compares without regard to case, so "door" finds the tag "Door".
    EXPECT_TRUE(A->ActorHasTag(FName(TEXT("door"))));
    EXPECT_FALSE(A->ActorHasTag(NAME_None));
    TArray<AActor*> Tagged;
    UGameplayStatics::GetAllActorsWithTag(World, FName(TEXT("Door")), Tagged);
    EXPECT_EQ(Tagged, (TArray<AActor*>{A}));

    EXPECT_FALSE(A->IsHidden());
    A->SetActorHiddenInGame(true);
    EXPECT_TRUE(A->IsHidden());
}

TEST_F(FActorTest, TransformWithoutARootIsIdentity)
{
    MakeWorld(true);
    AActor* Bare = World->SpawnActor(AActor::StaticClass());
    ASSERT_NE(Bare, nullptr);
    EXPECT_EQ(Bare->GetRootComponent(), nullptr);
    // There is no root component to move, so the call reports false and the getters fall back to
    // zero and identity.
    EXPECT_FALSE(Bare->SetActorLocation(FVector(1, 2, 3)));
    EXPECT_TRUE(Bare->GetActorLocation().Equals(FVector::ZeroVector));
    EXPECT_TRUE(Bare->GetActorTransform().Equals(FTransform::Identity));
}

TEST_F(FActorTest, ActorReachesItsWorldAndGameInstance)
{
    MakeWorld(true);
    AWorldTestActor* Actor = Spawn<AWorldTestActor>(TEXT("Finder"));
    EXPECT_EQ(Actor->GetWorld(), World);
    EXPECT_EQ(Actor->GetLevel(), World->GetCurrentLevel());
    EXPECT_EQ(Actor->GetGameInstance(), nullptr);
    EXPECT_EQ(UGameplayStatics::GetWorldFromContext(Actor), World);
    // The class default object lives in no world, unlike the spawned actor.
    EXPECT_EQ(GetDefault<AWorldTestActor>()->GetWorld(), nullptr);
    // Three frames of 0.5 s make the 1.5 s expected below.
    TickFrames(3, 0.5f);
    EXPECT_NEAR(Actor->GetGameTimeSinceCreation(), 1.5, 1e-6);
}
