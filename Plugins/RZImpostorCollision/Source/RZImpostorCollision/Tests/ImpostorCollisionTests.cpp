// The impostor pool: its start in game worlds, locking actors onto instanced-mesh instances found in
// the grids near a point, and unlocking them again.

#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Logging/LogCapture.h"
#include "NativeGameplayTags.h"
#include "RZ_GridQuerySubsystem.h"
#include "RZ_ImpostorCollisionSubsystem.h"
#include "RZ_PooledActor.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace
{
// Two tags keep the grids apart: Lock queries foliage unless told otherwise, so pawn entries stay
// out of foliage queries.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_ImpostorTest_Foliage, "ImpostorTest.Foliage");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_ImpostorTest_Pawns, "ImpostorTest.Pawns");

// Gives each test a freshly started game world and remembers the worlds it starts, including those
// a test adds, so that TearDown can end them. The helpers Impostors, AddFoliage and Lock work on
// World, the first one, only.
class FImpostorCollision : public ::testing::Test
{
protected:
    void SetUp() override { World = StartWorld(TEXT("ImpostorTestMap")); }
    void TearDown() override
    {
        for (UWorld* Started : Worlds)
        {
            // A test may have destroyed one of its worlds itself, so a world that is no longer
            // valid is skipped here.
            if (IsValid(Started)) Started->DestroyWorld(false);
        }
        // Collects after the worlds are destroyed, so that their objects do not linger into the
        // next test.
        CollectGarbage();
    }

    // Takes a world through its whole start, because the pool gets its actors when a game world
    // starts; a world that was merely created would not do for these tests.
    UWorld* StartWorld(const TCHAR* Name, EWorldType::Type Type = EWorldType::Game)
    {
        UWorld* Started = UWorld::CreateWorld(Type, false, FName(Name));
        // EXPECT and not ASSERT, since a fatal gtest assertion can only be used in a function that
        // returns void.
        EXPECT_NE(Started, nullptr);
        Started->InitWorld();
        Started->InitializeActorsForPlay(FURL());
        Started->BeginPlay();
        Worlds.Add(Started);
        return Started;
    }

    URZ_ImpostorCollisionSubsystem* Impostors() const { return World->GetSubsystem<URZ_ImpostorCollisionSubsystem>(); }

    // A foliage component with one instance at each location, each registered as a 100-unit box.
    UInstancedStaticMeshComponent* AddFoliage(const TArray<FVector>& Locations, const FGameplayTag& Tag = TAG_ImpostorTest_Foliage)
    {
        AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        UInstancedStaticMeshComponent* Component = NewObject<UInstancedStaticMeshComponent>(Owner);
        // Each component gets a mesh object of its own, so an actor that shows this mesh can only
        // have taken it from this component.
        Component->SetStaticMesh(NewObject<UStaticMesh>(Owner));
        Component->RegisterComponent();
        URZ_GridQueryManager* Manager =
            URZ_GridQuerySubsystem::Get(World)->AddNewManager(Component, URZ_GridQueryManager::StaticClass(), Tag);
        for (const FVector& Location : Locations)
        {
            const int32 Index = Component->AddInstance(FTransform(FRotator(0, 30, 0), Location));
            // The box is built from the location alone and ignores the instance's 30 degree yaw:
            // an instance at the origin covers -50 to 50 on each axis. Passing Index ties the grid
            // entry to the component's instance.
            Manager->AddInstance(FBox(Location - FVector(50), Location + FVector(50)), Index);
        }
        return Component;
    }

    // The query appends to the array it is given, so a fresh one is used here and the result holds
    // the handles of this call alone.
    TArray<FRZ_ImpostorHandle> Lock(const FVector& At, float Radius, const FGameplayTag& Tag = TAG_ImpostorTest_Foliage)
    {
        TArray<FRZ_ImpostorHandle> Handles;
        Impostors()->QueryAndLockImpostorCollision(At, Radius, FGameplayTagContainer(Tag), Handles);
        return Handles;
    }

    // Answers null for a handle that is not locked, which lets tests check for that without a
    // crash in the lookup.
    ARZ_ImpostorCollisionActor* ActorOf(const FRZ_ImpostorHandle& Handle) const
    {
        const FRZ_PooledObject* Reserved = Impostors()->GetPool().ReservedActors.Find(Handle.Value);
        return Reserved ? Reserved->PooledActor.Get() : nullptr;
    }

    // Reads the running number at the end of a pool actor's name: "ImpostorPooledActor_12" gives
    // 12. A name with another prefix fails the test, though the function still returns.
    static int32 NumberOf(const AActor* Actor)
    {
        const FString Name = Actor->GetName();
        const FString Prefix = TEXT("ImpostorPooledActor_");
        EXPECT_TRUE(Name.StartsWith(Prefix)) << TCHAR_TO_UTF8(*Name);
        return FCString::Atoi(*Name.RightChop(Prefix.Len()));
    }

    UWorld* World = nullptr;
    TArray<UWorld*> Worlds;
};
}

TEST_F(FImpostorCollision, AGameWorldStartsWithTenFreeHiddenActorsNumberedOnAcrossWorlds)
{
    ASSERT_NE(Impostors(), nullptr);
    EXPECT_EQ(GetDefault<URZ_ImpostorCollisionSettings>()->ActorPoolStartCount, 10);
    // A reference into the first world's pool, not a copy; it is read again below, after the
    // second world has started.
    const TArray<TObjectPtr<ARZ_ImpostorCollisionActor>>& Free = Impostors()->GetPool().AvailableActors;
    ASSERT_EQ(Free.Num(), 10);
    for (int32 Index = 0; Index < Free.Num(); ++Index)
    {
        const ARZ_ImpostorCollisionActor* Actor = Free[Index].Get();
        // Numbers are compared with the first actor's and not with fixed values, because earlier
        // tests in the same process may already have used some up.
        EXPECT_EQ(NumberOf(Actor), NumberOf(Free[0].Get()) + Index);
        EXPECT_TRUE(Actor->IsHidden());
        EXPECT_FALSE(Actor->IsImpostorCollisionEnabled());
        EXPECT_FALSE(Actor->GetStaticMeshComponent()->IsCollisionEnabled());
        EXPECT_EQ(Actor->OwnerObject, nullptr);
        EXPECT_EQ(Actor->InstanceIndex, INDEX_NONE);
    }
    EXPECT_EQ(Impostors()->GridQuerySubsystem, URZ_GridQuerySubsystem::Get(World));

    UWorld* Second = StartWorld(TEXT("ImpostorSecondMap"));
    const URZ_ImpostorCollisionSubsystem* SecondImpostors = Second->GetSubsystem<URZ_ImpostorCollisionSubsystem>();
    ASSERT_NE(SecondImpostors, nullptr);
    ASSERT_EQ(SecondImpostors->GetPool().AvailableActors.Num(), 10);
    // The numbering is shared by all worlds: if the first pool holds N to N+9, the second one
    // starts at N+10.
    EXPECT_EQ(NumberOf(SecondImpostors->GetPool().AvailableActors[0].Get()), NumberOf(Free.Last().Get()) + 1);

    // An editor world gets no subsystem at all, so there is no pool to look at either.
    UWorld* Editor = StartWorld(TEXT("ImpostorEditorMap"), EWorldType::Editor);
    EXPECT_EQ(Editor->GetSubsystem<URZ_ImpostorCollisionSubsystem>(), nullptr);
}

TEST_F(FImpostorCollision, APoolFillsOnceAndNotForASubsystemThatIsGoing)
{
    FRZ_ImpostorPool Pool;
    FLogCapture Capture;
    // This pool belongs to the test. It borrows the subsystem only to spawn in its world, and the
    // subsystem's own pool is not the one being filled.
    Pool.Initialize(*Impostors());
    EXPECT_EQ(Pool.AvailableActors.Num(), 10);
    Pool.Initialize(*Impostors());
    // Still 10 and not 20: the second call adds nothing and leaves a warning.
    EXPECT_EQ(Pool.AvailableActors.Num(), 10);
    EXPECT_TRUE(Capture.Contains(TEXT("LogImpostorCollision"), ELogVerbosity::Warning, TEXT("Pool is already initialized in FRZ_ImpostorPool::Initialize")));

    UWorld* Going = StartWorld(TEXT("ImpostorGoingMap"));
    URZ_ImpostorCollisionSubsystem* GoingImpostors = Going->GetSubsystem<URZ_ImpostorCollisionSubsystem>();
    ASSERT_NE(GoingImpostors, nullptr);
    // GoingImpostors is a plain pointer that is still used after its world is destroyed, so no
    // garbage collection may run between here and the end of the test.
    Going->DestroyWorld(false);
    ASSERT_TRUE(GoingImpostors->IsBeingDestroyed());
    FRZ_ImpostorPool Late;
    Late.Initialize(*GoingImpostors);
    EXPECT_TRUE(Late.AvailableActors.IsEmpty());
    EXPECT_TRUE(Capture.Contains(TEXT("LogImpostorCollision"), ELogVerbosity::Error, TEXT("WorldContextObject is invalid FRZ_ImpostorPool::Initialize")));
    // Spawning directly is refused as well, with an error that names this function, so the check
    // does not depend on going through Initialize.
    EXPECT_EQ(FRZ_ImpostorPool::SpawnNewPooledActor(*GoingImpostors), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("LogImpostorCollision"), ELogVerbosity::Error,
                                 TEXT("WorldContextObject is invalid FRZ_ImpostorPool::SpawnNewPooledActor")));
}

TEST_F(FImpostorCollision, LockedActorsStandOnTheirInstancesAndThePoolGrowsWhenItRunsOut)
{
    TArray<FVector> Locations;
    // Instances stand at X 0 to 220. Seen from X 100 the farthest centre is 120 away, so all
    // twelve lie well within the radius of 300.
    for (int32 Index = 0; Index < 12; ++Index) Locations.Add(FVector(Index * 20.0, 0, 0));
    UInstancedStaticMeshComponent* Foliage = AddFoliage(Locations);
    const TArray<FRZ_ImpostorHandle> Handles = Lock(FVector(100, 0, 0), 300.0f);
    ASSERT_EQ(Handles.Num(), 12);
    // The ten starting actors are used up and two more had to be spawned for the twelve instances.
    EXPECT_TRUE(Impostors()->GetPool().AvailableActors.IsEmpty());

    // Sets drop repeats, so a size of 12 for each proves that no handle value and no instance was
    // given out twice.
    std::set<int32> Values;
    std::set<int32> Instances;
    for (const FRZ_ImpostorHandle& Handle : Handles)
    {
        Values.insert(Handle.Value);
        const ARZ_ImpostorCollisionActor* Actor = ActorOf(Handle);
        ASSERT_NE(Actor, nullptr);
        EXPECT_EQ(Actor->OwnerObject, Foliage);
        Instances.insert(Actor->InstanceIndex);
        FTransform Expected;
        // The last argument asks for the transform in world space, the space GetActorLocation
        // answers in.
        ASSERT_TRUE(Foliage->GetInstanceTransform(Actor->InstanceIndex, Expected, true));
        EXPECT_TRUE(Actor->GetActorLocation().Equals(Expected.GetLocation()));
        EXPECT_EQ(Actor->GetStaticMeshComponent()->GetStaticMesh(), Foliage->GetStaticMesh());
        EXPECT_EQ(Actor->GetStaticMeshComponent()->GetCollisionProfileName(), FName(TEXT("IntangibleVisionBlocker")));
        EXPECT_TRUE(Actor->GetStaticMeshComponent()->IsQueryCollisionEnabled());
    }
    EXPECT_EQ(Values.size(), 12u);
    EXPECT_EQ(Instances.size(), 12u);

    Impostors()->UnlockImpostorCollisions(Handles);
    // Twelve and not ten: the two actors spawned on demand join the free list and stay there.
    EXPECT_EQ(Impostors()->GetPool().AvailableActors.Num(), 12);
    EXPECT_TRUE(Impostors()->GetPool().ReservedActors.IsEmpty());
    for (const TObjectPtr<ARZ_ImpostorCollisionActor>& Actor : Impostors()->GetPool().AvailableActors)
    {
        EXPECT_FALSE(Actor->GetStaticMeshComponent()->IsCollisionEnabled());
        EXPECT_EQ(Actor->OwnerObject, nullptr);
        EXPECT_EQ(Actor->InstanceIndex, INDEX_NONE);
        // The last mesh and profile stay.
        EXPECT_EQ(Actor->GetStaticMeshComponent()->GetCollisionProfileName(), FName(TEXT("IntangibleVisionBlocker")));
    }
}

TEST_F(FImpostorCollision, TheActorFreedLastIsTheFirstReused)
{
    AddFoliage({FVector(0, 0, 0)});
    // Must be noted before locking, which takes this actor off the end of the list.
    const ARZ_ImpostorCollisionActor* LastFree = Impostors()->GetPool().AvailableActors.Last().Get();
    TArray<FRZ_ImpostorHandle> First = Lock(FVector::ZeroVector, 100.0f);
    ASSERT_EQ(First.Num(), 1);
    EXPECT_EQ(ActorOf(First[0]), LastFree);
    EXPECT_EQ(Impostors()->GetPool().AvailableActors.Num(), 9);

    // Free another actor after it: that one comes back first.
    const ARZ_ImpostorCollisionActor* Used = ActorOf(First[0]);
    Impostors()->UnlockImpostorCollisions(First);
    // Unlocking puts the actor back at the end, the end from which the next lock takes.
    EXPECT_EQ(Impostors()->GetPool().AvailableActors.Last().Get(), Used);
    const TArray<FRZ_ImpostorHandle> Again = Lock(FVector::ZeroVector, 100.0f);
    ASSERT_EQ(Again.Num(), 1);
    EXPECT_EQ(ActorOf(Again[0]), Used);
}

TEST_F(FImpostorCollision, ALockedInstanceIsSkippedUntilUnlockedAndADoubleUnlockIsReported)
{
    AddFoliage({FVector(0, 0, 0), FVector(50, 0, 0)});
    const TArray<FRZ_ImpostorHandle> Handles = Lock(FVector::ZeroVector, 100.0f);
    ASSERT_EQ(Handles.Num(), 2);
    // Both instances are still locked, so the same query places nothing and hands out no second
    // handle for them.
    EXPECT_TRUE(Lock(FVector::ZeroVector, 100.0f).IsEmpty());

    FLogCapture Capture;
    Impostors()->UnlockImpostorCollisions({Handles[0]});
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
    Impostors()->UnlockImpostorCollisions({Handles[0]});
    // The number expected in the message is the handle's value.
    EXPECT_TRUE(Capture.Contains(TEXT("LogImpostorCollision"), ELogVerbosity::Warning,
                                 FString::Printf(TEXT("No reserved actor found for InstanceIndex %d"), Handles[0].Value)));
    // Ten less two locked plus one unlocked makes nine; had the second unlock freed the actor
    // again, it would be ten.
    EXPECT_EQ(Impostors()->GetPool().AvailableActors.Num(), 9);
    // Only the unlocked instance is found again.
    EXPECT_EQ(Lock(FVector::ZeroVector, 100.0f).Num(), 1);
}

TEST_F(FImpostorCollision, TheRadiusIsMeasuredFromTheTracePoint)
{
    // Boxes 100 wide; radius 400 around the origin.
    struct FRow
    {
        const char* Case;
        FVector Centre;
        bool bLocked;
    };
    // Distance runs to the nearest point of the box, not to its centre. A centre at Y -450 has its
    // near side at -400, and exactly the radius still counts. The corner row has its nearest point
    // at (300, 300): each axis is below 400, but the straight distance is about 424, so a test
    // against the query cube alone would wrongly lock it.
    const FRow Rows[] = {
        {"box around the point", FVector(0, 0, 0), true},
        {"near side 350 away on X", FVector(400, 0, 0), true},
        {"near side exactly 400 away", FVector(0, -450, 0), true},
        {"near side 450 away on X: between the radius and twice it", FVector(500, 0, 0), false},
        {"700 away above", FVector(0, 0, 750), false},
        {"within the query cube's corner, outside the radius", FVector(350, 350, 0), false},
    };
    // Each row far from the others, so that one row's instance is never near another's point.
    for (int32 Index = 0; Index < static_cast<int32>(std::size(Rows)); ++Index)
    {
        const FRow& Row = Rows[Index];
        const FVector Point(Index * 100000.0, 0, 0);
        UInstancedStaticMeshComponent* Foliage = AddFoliage({Point + Row.Centre});
        const TArray<FRZ_ImpostorHandle> Handles = Lock(Point, 400.0f);
        ASSERT_EQ(Handles.Num(), Row.bLocked ? 1 : 0) << Row.Case;
        if (Row.bLocked)
        {
            EXPECT_EQ(ActorOf(Handles[0])->OwnerObject, Foliage) << Row.Case;
        }
    }
}

TEST_F(FImpostorCollision, TheSameInstanceIndexOfTwoComponentsLocksAndUnlocksSeparately)
{
    // Both components number their single instance 0, so only the owner tells the two apart.
    UInstancedStaticMeshComponent* First = AddFoliage({FVector(0, 0, 0)});
    UInstancedStaticMeshComponent* Second = AddFoliage({FVector(10, 0, 0)});
    const TArray<FRZ_ImpostorHandle> Handles = Lock(FVector::ZeroVector, 100.0f);
    ASSERT_EQ(Handles.Num(), 2);
    EXPECT_NE(Handles[0].Value, Handles[1].Value);
    const ARZ_ImpostorCollisionActor* A = ActorOf(Handles[0]);
    const ARZ_ImpostorCollisionActor* B = ActorOf(Handles[1]);
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(A->InstanceIndex, 0);
    EXPECT_EQ(B->InstanceIndex, 0);
    // Compared as sets, because the test does not rely on which component's instance is found
    // first.
    EXPECT_EQ(std::set<const UObject*>({A->OwnerObject.Get(), B->OwnerObject.Get()}), std::set<const UObject*>({First, Second}));

    // Unlocking one leaves the other locked: only the first is found again.
    const UObject* FirstOwner = A->OwnerObject.Get();
    // The owner was read before this call because unlocking clears the actor's OwnerObject.
    Impostors()->UnlockImpostorCollisions({Handles[0]});
    // The second handle still leads to the same actor, so freeing one reservation did not disturb
    // the other.
    EXPECT_EQ(ActorOf(Handles[1]), B);
    const TArray<FRZ_ImpostorHandle> Relocked = Lock(FVector::ZeroVector, 100.0f);
    ASSERT_EQ(Relocked.Num(), 1);
    EXPECT_EQ(ActorOf(Relocked[0])->OwnerObject, FirstOwner);
}

TEST_F(FImpostorCollision, OwnersThatAreNoInstancedMeshesAndGoneInstancesGetNoImpostor)
{
    // The owner is a plain actor and not an instanced mesh component, so its box is in the grid
    // but no impostor can be placed for it.
    AActor* Pawn = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    URZ_GridQueryManager* PawnManager =
        URZ_GridQuerySubsystem::Get(World)->AddNewManager(Pawn, URZ_GridQueryManager::StaticClass(), TAG_ImpostorTest_Pawns);
    PawnManager->AddInstance(FBox(FVector(-50), FVector(50)), INDEX_NONE);
    EXPECT_TRUE(Lock(FVector::ZeroVector, 100.0f, TAG_ImpostorTest_Pawns).IsEmpty());

    // An instance the component no longer has: the actor goes straight back to the pool.
    UInstancedStaticMeshComponent* Foliage = AddFoliage({FVector(0, 0, 0)});
    // Only the component loses the instance. Its box stays registered with the grid manager, so
    // the query still finds the item and it is the placing that has to fail.
    ASSERT_TRUE(Foliage->RemoveInstance(0));
    EXPECT_TRUE(Lock(FVector::ZeroVector, 100.0f).IsEmpty());
    // All ten are free again, so the failed placement cost the pool no actor.
    EXPECT_EQ(Impostors()->GetPool().AvailableActors.Num(), 10);
    EXPECT_TRUE(Impostors()->GetPool().ReservedActors.IsEmpty());

    // A removed manager's items are skipped too.
    AddFoliage({FVector(0, 0, 0)});
    URZ_GridQuerySubsystem* Grids = URZ_GridQuerySubsystem::Get(World);
    TArray<FRZ_GridQueryItem> Items;
    Grids->QueryByTag(FBox(FVector(-10), FVector(10)), Items, TAG_ImpostorTest_Foliage, 0.0f, true);
    // The query box touches both the leftover entry from above and the new one. Each manager holds
    // a single box and so comes up once, which means none is looked up again after its removal.
    for (const FRZ_GridQueryItem& Item : Items) Grids->RemoveManager(Grids->GetManager(Item.ManagerID));
    EXPECT_TRUE(Lock(FVector::ZeroVector, 100.0f).IsEmpty());
}
