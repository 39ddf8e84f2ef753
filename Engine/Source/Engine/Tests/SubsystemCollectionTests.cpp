/*
 * Checks which subsystems a collection creates for an owner, in what order it starts and stops
 * them, and how long it keeps them alive. The test classes form a small family under one abstract
 * base, whose Initialize and Deinitialize append their class name to a shared event log. Tests run
 * a collection's Initialize and Deinitialize and then compare lookups or the log. The log is
 * shared by all collections in the process, so the fixture clears it before each test.
 */
#include "Subsystems/SubsystemCollection.h"

#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// A subsystem family of its own, owned by a plain object, as a game object owns its collection.
namespace
{
// The list is built on the first call, so it exists whenever a subsystem writes to it, whatever
// the order of static initialization.
std::vector<FString>& Events()
{
    static std::vector<FString> Log;
    return Log;
}
}

class UCollectionTestOwner : public UObject
{
    DECLARE_CLASS(UCollectionTestOwner, UObject)

public:
    // Read by UCollectionTestOptional to decide whether this owner gets one, so set it before the
    // collection is initialized.
    bool bRefuseOptional = false;
};
IMPLEMENT_CLASS(UCollectionTestOwner);

class UCollectionTestSubsystem : public USubsystem
{
    DECLARE_CLASS(UCollectionTestSubsystem, USubsystem)

public:
    void Initialize(FSubsystemCollectionBase& Collection) override
    {
        // The logged class name has no U prefix, for example "Init CollectionTestStorage". Tests
        // compare these strings exactly.
        Events().push_back(TEXT("Init ") + GetClass()->GetName());
    }
    void Deinitialize() override { Events().push_back(TEXT("Deinit ") + GetClass()->GetName()); }
};
IMPLEMENT_CLASS(UCollectionTestSubsystem)
    .Abstract();

class UCollectionTestStorage : public UCollectionTestSubsystem
{
    DECLARE_CLASS(UCollectionTestStorage, UCollectionTestSubsystem)
};
IMPLEMENT_CLASS(UCollectionTestStorage);

// Needs the storage before it can start.
class UCollectionTestInventory : public UCollectionTestSubsystem
{
    DECLARE_CLASS(UCollectionTestInventory, UCollectionTestSubsystem)

public:
    UCollectionTestStorage* Storage = nullptr;
    void Initialize(FSubsystemCollectionBase& Collection) override
    {
        // The dependency is requested before the parent's Initialize writes the event, so the log
        // shows the storage first, whichever class the collection reaches first.
        Storage = Collection.InitializeDependency<UCollectionTestStorage>();
        Super::Initialize(Collection);
    }
};
IMPLEMENT_CLASS(UCollectionTestInventory);

// Abstract in the middle of the hierarchy: never created itself.
class UCollectionTestAbstractMiddle : public UCollectionTestSubsystem
{
    DECLARE_CLASS(UCollectionTestAbstractMiddle, UCollectionTestSubsystem)
};
IMPLEMENT_CLASS(UCollectionTestAbstractMiddle)
    .Abstract();

class UCollectionTestConcreteLeaf : public UCollectionTestAbstractMiddle
{
    DECLARE_CLASS(UCollectionTestConcreteLeaf, UCollectionTestAbstractMiddle)
};
IMPLEMENT_CLASS(UCollectionTestConcreteLeaf);

// Created only for owners that do not refuse it.
class UCollectionTestOptional : public UCollectionTestSubsystem
{
    DECLARE_CLASS(UCollectionTestOptional, UCollectionTestSubsystem)

public:
    bool ShouldCreateSubsystem(UObject* Outer) const override
    {
        // The class is checked before the cast. A null outer or an owner of another class gives
        // null, and the subsystem is then not created.
        const UCollectionTestOwner* Owner = Outer && Outer->IsA<UCollectionTestOwner>() ? static_cast<UCollectionTestOwner*>(Outer) : nullptr;
        return Owner && !Owner->bRefuseOptional;
    }
};
IMPLEMENT_CLASS(UCollectionTestOptional);

namespace
{
struct FCollectionFixture : ::testing::Test
{
    void SetUp() override { Events().clear(); }
    UCollectionTestOwner* MakeOwner(bool bRefuse = false)
    {
        UCollectionTestOwner* Owner = NewObject<UCollectionTestOwner>();
        Owner->bRefuseOptional = bRefuse;
        return Owner;
    }
    // Position of the first matching event. An event that is absent gives the size of the log,
    // which is larger than any real position.
    static size_t IndexOf(const FString& Event)
    {
        const auto& E = Events();
        for (size_t I = 0; I < E.size(); ++I)
            if (E[I] == Event) return I;
        return E.size();
    }
};
}

TEST_F(FCollectionFixture, CreatesEveryConcreteSubclassThatAgreesWithTheOwnerAsOuter)
{
    UCollectionTestOwner* Owner = MakeOwner();
    FSubsystemCollection<UCollectionTestSubsystem> Collection;
    Collection.Initialize(Owner);
    ASSERT_TRUE(Collection.IsInitialized());

    TArray<UCollectionTestSubsystem*> All = Collection.GetSubsystemArray<UCollectionTestSubsystem>();
    // Storage, Inventory, ConcreteLeaf and Optional. The base and the middle class are abstract
    // and are left out.
    EXPECT_EQ(All.Num(), 4);
    for (UCollectionTestSubsystem* S : All)
    {
        EXPECT_EQ(S->GetOuter(), Owner);
        EXPECT_EQ(S->GetOwningCollection(), &Collection);
        EXPECT_FALSE(S->GetClass()->HasAnyClassFlags(CLASS_Abstract));
    }
    EXPECT_NE(Collection.GetSubsystem<UCollectionTestStorage>(), nullptr);
    EXPECT_NE(Collection.GetSubsystem<UCollectionTestInventory>(), nullptr);
    EXPECT_NE(Collection.GetSubsystem<UCollectionTestOptional>(), nullptr);
    // Looking up by an abstract base finds the concrete subclass.
    EXPECT_EQ(Collection.GetSubsystem<UCollectionTestAbstractMiddle>(), Collection.GetSubsystem<UCollectionTestConcreteLeaf>());
    // The middle class has no instance of its own, so the leaf is the one entry.
    EXPECT_EQ(Collection.GetSubsystemArray<UCollectionTestAbstractMiddle>().Num(), 1);
    Collection.Deinitialize();
}

// Two collections of the same type share nothing: each makes its own storage with its own owner as
// outer. B refuses the optional subsystem and so ends up with three where A has four.
TEST_F(FCollectionFixture, EachOwnerGetsItsOwnInstancesAndShouldCreateIsAskedPerOwner)
{
    UCollectionTestOwner* A = MakeOwner(false);
    UCollectionTestOwner* B = MakeOwner(true);
    FSubsystemCollection<UCollectionTestSubsystem> CA, CB;
    CA.Initialize(A);
    CB.Initialize(B);
    EXPECT_NE(CA.GetSubsystem<UCollectionTestStorage>(), CB.GetSubsystem<UCollectionTestStorage>());
    EXPECT_EQ(CB.GetSubsystem<UCollectionTestStorage>()->GetOuter(), B);
    EXPECT_NE(CA.GetSubsystem<UCollectionTestOptional>(), nullptr);
    EXPECT_EQ(CB.GetSubsystem<UCollectionTestOptional>(), nullptr);
    EXPECT_EQ(CB.GetSubsystemArray<UCollectionTestSubsystem>().Num(), 3);
    CA.Deinitialize();
    CB.Deinitialize();
}

TEST_F(FCollectionFixture, DependencyInitializesFirstAndDeinitializesLast)
{
    FSubsystemCollection<UCollectionTestSubsystem> Collection;
    Collection.Initialize(MakeOwner());
    UCollectionTestInventory* Inventory = Collection.GetSubsystem<UCollectionTestInventory>();
    ASSERT_NE(Inventory, nullptr);
    EXPECT_EQ(Inventory->Storage, Collection.GetSubsystem<UCollectionTestStorage>());
    // Created once although asked for twice (by the dependency and by the class walk).
    EXPECT_EQ(std::count(Events().begin(), Events().end(), FString(TEXT("Init CollectionTestStorage"))), 1);
    EXPECT_LT(IndexOf(TEXT("Init CollectionTestStorage")), IndexOf(TEXT("Init CollectionTestInventory")));

    Collection.Deinitialize();
    // The inventory may still use its storage while it shuts down, so the storage has to stop
    // after it.
    EXPECT_LT(IndexOf(TEXT("Deinit CollectionTestInventory")), IndexOf(TEXT("Deinit CollectionTestStorage")));
    EXPECT_FALSE(Collection.IsInitialized());
    EXPECT_EQ(Collection.GetSubsystem<UCollectionTestStorage>(), nullptr);
    // The local pointer still reaches the inventory after shutdown because no garbage collection
    // was requested. Its link to the collection must be gone by then.
    EXPECT_EQ(Inventory->GetOwningCollection(), nullptr);
}

TEST_F(FCollectionFixture, DeinitializeRunsInReverseInitializationOrder)
{
    FSubsystemCollection<UCollectionTestSubsystem> Collection;
    Collection.Initialize(MakeOwner());
    std::vector<FString> Inits, Deinits;
    // Mid(5) cuts off "Init " and Mid(7) below cuts off "Deinit ", leaving bare class names that
    // can be compared.
    for (const FString& E : Events()) Inits.push_back(E.Mid(5));
    // Cleared so that the second loop sees shutdown events only.
    Events().clear();
    Collection.Deinitialize();
    for (const FString& E : Events()) Deinits.push_back(E.Mid(7));
    std::reverse(Deinits.begin(), Deinits.end());
    EXPECT_EQ(Inits, Deinits);
    EXPECT_EQ(Inits.size(), 4u);
}

TEST_F(FCollectionFixture, DependencyOutsideTheBaseIsRefused)
{
    FSubsystemCollection<UCollectionTestSubsystem> Collection;
    Collection.Initialize(MakeOwner());
    // The owner's class is not a subsystem of this collection's base, so nothing is created and
    // null comes back, just as for a null class.
    EXPECT_EQ(Collection.InitializeDependency(UCollectionTestOwner::StaticClass()), nullptr);
    EXPECT_EQ(Collection.InitializeDependency(nullptr), nullptr);
    Collection.Deinitialize();
}

TEST_F(FCollectionFixture, SecondInitializeIsIgnoredAndReinitializeAfterDeinitializeWorks)
{
    UCollectionTestOwner* Owner = MakeOwner();
    FSubsystemCollection<UCollectionTestSubsystem> Collection;
    Collection.Initialize(Owner);
    UCollectionTestStorage* First = Collection.GetSubsystem<UCollectionTestStorage>();
    // Given a different owner on purpose: the collection must keep the first owner and the
    // subsystems it already has.
    Collection.Initialize(MakeOwner());
    EXPECT_EQ(Collection.GetOuter(), Owner);
    EXPECT_EQ(Collection.GetSubsystem<UCollectionTestStorage>(), First);
    Collection.Deinitialize();
    Collection.Initialize(Owner);
    EXPECT_NE(Collection.GetSubsystem<UCollectionTestStorage>(), nullptr);
    // First is only compared here, not used, since its collection has let go of it. The second
    // start must create a new object.
    EXPECT_NE(Collection.GetSubsystem<UCollectionTestStorage>(), First);
    Collection.Deinitialize();
}

TEST_F(FCollectionFixture, NullOwnerLeavesTheCollectionEmpty)
{
    FSubsystemCollection<UCollectionTestSubsystem> Collection;
    Collection.Initialize(nullptr);
    EXPECT_FALSE(Collection.IsInitialized());
    EXPECT_EQ(Collection.GetSubsystemArray<UCollectionTestSubsystem>().Num(), 0);
    // Deinitialize must also be harmless on a collection that never started.
    Collection.Deinitialize();
}

TEST_F(FCollectionFixture, CollectionKeepsItsSubsystemsThroughAGarbageCollection)
{
    UCollectionTestOwner* Owner = MakeOwner();
    // Roots the owner only. Being the outer does not keep a subsystem alive, so its survival below
    // has to come from the collection.
    Owner->AddToRoot();
    FSubsystemCollection<UCollectionTestSubsystem> Collection;
    Collection.Initialize(Owner);
    // A weak pointer does not keep the storage alive, so it can show whether the object survived.
    FWeakObjectPtr Weak(Collection.GetSubsystem<UCollectionTestStorage>());
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
    EXPECT_TRUE(Weak.IsValid());
    Collection.Deinitialize();
    // After Deinitialize the collection no longer holds the storage, so this pass frees it
    // although the owner is still rooted.
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
    EXPECT_FALSE(Weak.IsValid());
    Owner->RemoveFromRoot();
}
