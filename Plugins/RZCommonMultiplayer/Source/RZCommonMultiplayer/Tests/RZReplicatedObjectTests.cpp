/*
 * Tests replicated objects and their manager in a standalone world, without any connection. The
 * fixture builds a world, an owner actor and a manager inside that actor; the tests then create
 * objects under one of these outers, since the outer chain decides the owning actor and the world.
 * They cover registration and refusal, destruction that is announced once, and how the replication
 * state changes where calls run.
 */
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_ObjectReplicationManager.h"
#include "RZ_ReplicatedObject.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Counts destruction events, so a test can tell one firing from none or two.
class URZTestReplicatedObject : public URZ_ReplicatedObject
{
    DECLARE_CLASS(URZTestReplicatedObject, URZ_ReplicatedObject)

public:
    int32 DestroyedCount = 0;
    void OnDestroyed_Implementation() override { ++DestroyedCount; }
};
IMPLEMENT_CLASS(URZTestReplicatedObject);

class ARZTestReplicatedObjectOwner : public AActor
{
    DECLARE_CLASS(ARZTestReplicatedObjectOwner, AActor)
};
IMPLEMENT_CLASS(ARZTestReplicatedObjectOwner);

namespace
{
class FReplicatedObjectFixture : public ::testing::Test
{
protected:
    UWorld* World = nullptr;
    ARZTestReplicatedObjectOwner* Owner = nullptr;
    URZ_ObjectReplicationManager* Manager = nullptr;

    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ReplicatedObjectMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        Owner = World->SpawnActor<ARZTestReplicatedObjectOwner>();
        ASSERT_NE(Owner, nullptr);
        // The manager is only given Owner as its outer, which is what lets objects created inside
        // it find their owning actor.
        Manager = NewObject<URZ_ObjectReplicationManager>(Owner);
        ASSERT_NE(Manager, nullptr);
    }

    void TearDown() override
    {
        // World stays null when SetUp failed at its first step, so this must cope with a partly
        // built fixture.
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        // Collecting here clears the destroyed world and its objects before the next test creates
        // a world under the same name.
        CollectGarbage();
    }
};
}

TEST_F(FReplicatedObjectFixture, ManagerDefaults)
{
    EXPECT_TRUE(Manager->GetIsReplicated());
    EXPECT_TRUE(Manager->bReplicateUsingRegisteredSubObjectList);
    EXPECT_TRUE(Manager->PrimaryComponentTick.bCanEverTick);
}

// Refusal has to leave no trace: the list stays empty and the destruction event stays silent.
TEST_F(FReplicatedObjectFixture, RegisterRefusesNullAndGarbageObjects)
{
    EXPECT_FALSE(Manager->RegisterReplicatedObject(nullptr));
    URZTestReplicatedObject* Dead = NewObject<URZTestReplicatedObject>(Manager);
    // Marked directly and not through DestroyObject, so DestroyedCount is still 0 and any later
    // event would show.
    Dead->MarkAsGarbage();
    EXPECT_FALSE(Manager->RegisterReplicatedObject(Dead));
    EXPECT_FALSE(Manager->IsReplicatedSubObjectRegistered(Dead));
    EXPECT_EQ(Manager->GetReplicatedSubObjects().Num(), 0);
    EXPECT_FALSE(Manager->UnregisterReplicatedObject(nullptr, true));
    // Even with destruction requested, an object that is already garbage is turned away before its
    // event could fire.
    EXPECT_FALSE(Manager->UnregisterReplicatedObject(Dead, true));
    EXPECT_EQ(Dead->DestroyedCount, 0);
}

// Two objects take the two values of bDestroyObject: both leave the list, but only one is
// destroyed.
TEST_F(FReplicatedObjectFixture, UnregisterKeepsOrDestroysTheObject)
{
    URZTestReplicatedObject* Kept = NewObject<URZTestReplicatedObject>(Manager);
    URZTestReplicatedObject* Destroyed = NewObject<URZTestReplicatedObject>(Manager);
    ASSERT_TRUE(Manager->RegisterReplicatedObject(Kept));
    ASSERT_TRUE(Manager->RegisterReplicatedObject(Destroyed));
    EXPECT_TRUE(Manager->IsReplicatedSubObjectRegistered(Kept));
    EXPECT_TRUE(Manager->IsReplicatedSubObjectRegistered(Destroyed));

    EXPECT_TRUE(Manager->UnregisterReplicatedObject(Kept, false));
    EXPECT_FALSE(Manager->IsReplicatedSubObjectRegistered(Kept));
    // Leaving the list does not end the object's life; the caller can go on using it.
    EXPECT_TRUE(IsValid(Kept));
    EXPECT_EQ(Kept->DestroyedCount, 0);

    EXPECT_TRUE(Manager->UnregisterReplicatedObject(Destroyed, true));
    EXPECT_FALSE(Manager->IsReplicatedSubObjectRegistered(Destroyed));
    EXPECT_TRUE(Destroyed->IsGarbage());
    EXPECT_EQ(Destroyed->DestroyedCount, 1);
    // Already destroyed: refused, and the event does not fire again.
    EXPECT_FALSE(Manager->UnregisterReplicatedObject(Destroyed, true));
    EXPECT_EQ(Destroyed->DestroyedCount, 1);
}

// The garbage mark is what guards the event, whether it was set by DestroyObject itself or by
// someone else beforehand.
TEST_F(FReplicatedObjectFixture, DestroyObjectFiresOnDestroyedOnce)
{
    URZTestReplicatedObject* Object = NewObject<URZTestReplicatedObject>(Owner);
    Object->DestroyObject();
    Object->DestroyObject();
    EXPECT_TRUE(Object->IsGarbage());
    EXPECT_EQ(Object->DestroyedCount, 1);

    // Garbage from the start, so DestroyObject returns early and the count stays at 0.
    URZTestReplicatedObject* AlreadyGarbage = NewObject<URZTestReplicatedObject>(Owner);
    AlreadyGarbage->MarkAsGarbage();
    AlreadyGarbage->DestroyObject();
    EXPECT_EQ(AlreadyGarbage->DestroyedCount, 0);
}

TEST_F(FReplicatedObjectFixture, OwningActorAndWorldComeFromTheOuterChain)
{
    // Three depths of outer: directly in the actor, inside its component, and inside another
    // replicated object that sits in the component. All must lead to the same actor.
    URZTestReplicatedObject* Direct = NewObject<URZTestReplicatedObject>(Owner);
    URZTestReplicatedObject* InComponent = NewObject<URZTestReplicatedObject>(Manager);
    URZTestReplicatedObject* Nested = NewObject<URZTestReplicatedObject>(InComponent);
    for (URZTestReplicatedObject* Object : {Direct, InComponent, Nested})
    {
        EXPECT_EQ(Object->GetOwningActor(), Owner);
        EXPECT_EQ(Object->GetWorld(), World);
        // No net driver in a standalone world: the call is run locally.
        EXPECT_FALSE(Object->CallRemoteFunction(nullptr, nullptr, nullptr, nullptr));
    }

    // A package is no actor and belongs to no world, so the walk up the outer chain ends without
    // an owner and each query has to cope with null.
    UPackage* Package = NewObject<UPackage>(nullptr, FName(TEXT("/Temp/RZReplicatedObjectHolder")));
    URZTestReplicatedObject* NoActor = NewObject<URZTestReplicatedObject>(Package);
    EXPECT_EQ(NoActor->GetOwningActor(), nullptr);
    EXPECT_EQ(NoActor->GetWorld(), nullptr);
    EXPECT_FALSE(NoActor->CallRemoteFunction(nullptr, nullptr, nullptr, nullptr));

    // The class default object also lives outside any world; GetWorld must answer null for it and
    // not fail.
    const URZ_ReplicatedObject* Default = URZTestReplicatedObject::StaticClass()->GetDefaultObject<URZTestReplicatedObject>();
    ASSERT_NE(Default, nullptr);
    EXPECT_EQ(Default->GetWorld(), nullptr);
}

// While the object replicates it takes its owner's callspace; once switched off it runs calls
// locally, whatever the owner would answer.
TEST_F(FReplicatedObjectFixture, ReplicationStateDecidesNetworkingSupportAndCallspace)
{
    URZTestReplicatedObject* Object = NewObject<URZTestReplicatedObject>(Owner);
    EXPECT_EQ(Object->ReplicationState, ERZ_ReplicationState::Replicates);
    EXPECT_TRUE(Object->IsSupportedForNetworking());
    // Compared with the owner's own answer and not with a fixed value, because what matters is
    // that the question is passed on.
    EXPECT_EQ(Object->GetFunctionCallspace(nullptr, nullptr), Owner->GetFunctionCallspace(nullptr, nullptr));

    Object->ReplicationState = ERZ_ReplicationState::DoNotReplicate;
    EXPECT_FALSE(Object->IsSupportedForNetworking());
    EXPECT_EQ(Object->GetFunctionCallspace(nullptr, nullptr), FunctionCallspace::Local);
}
