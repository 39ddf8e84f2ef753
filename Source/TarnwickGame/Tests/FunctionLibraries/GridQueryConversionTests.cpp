// Grid-query results turned into actors and into instanced components with their instances.

#include "Components/InstancedStaticMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "FunctionLibraries/RZ_InteractionFunctionLibrary.h"
#include "HAL/IConsoleManager.h"
#include "RZ_GridQueryFunctionLibrary.h"
#include "RZ_GridQuerySubsystem.h"
#include "UObject/Package.h"
#include "NativeGameplayTags.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_ConversionTest_Foliage, "ConversionTest.Foliage");

using FComponentMap = TMap<UInstancedStaticMeshComponent*, TArray<int32>>;

// Two foliage actors (one instanced component each, 400 instances) and a rock actor with a plain
// mesh, all registered with the world's grid-query subsystem.
class FGridQueryConversions : public FWorldGenerationFixture
{
protected:
    // The base fixture has to be set up first, because World is used right after it.
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        Grid = URZ_GridQuerySubsystem::Get(World);
        ASSERT_NE(Grid, nullptr);
        for (int32 Index = 0; Index < 2; ++Index)
        {
            AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
            UInstancedStaticMeshComponent* Component = NewObject<UInstancedStaticMeshComponent>(Owner);
            // The component already holds its 400 instances, with indices 0 to 399, when its
            // manager is made. The X position equals the index.
            for (int32 Instance = 0; Instance < 400; ++Instance) Component->AddInstance(FTransform(FVector(Instance, 0, 0)));
            Component->RegisterComponent();
            Owners.Add(Owner);
            Foliage.Add(Component);
            // Ids are kept rather than manager pointers, because a query item names its manager by
            // id.
            FoliageIDs.Add(Grid->AddNewManager(Component, URZ_GridQueryManager::StaticClass(), TAG_ConversionTest_Foliage)->GetManagerID());
        }
        Rock = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        UStaticMeshComponent* RockMesh = NewObject<UStaticMeshComponent>(Rock);
        RockMesh->RegisterComponent();
        // The rock gets two managers, one for its mesh component and one for the actor itself, so
        // a test can name either kind of source.
        RockID = Grid->AddNewManager(RockMesh, URZ_GridQueryManager::StaticClass(), TAG_ConversionTest_Foliage)->GetManagerID();
        RockActorID = Grid->AddNewManager(Rock, URZ_GridQueryManager::StaticClass(), TAG_ConversionTest_Foliage)->GetManagerID();
        // OwnerIDs, Owners, Foliage and FoliageIDs run in parallel: index 1 means the second
        // foliage actor, its component and the ids of both.
        for (AActor* Owner : Owners) OwnerIDs.Add(Grid->AddNewManager(Owner, URZ_GridQueryManager::StaticClass(), TAG_ConversionTest_Foliage)->GetManagerID());
    }

    // Takes the class, id and index as given, without checking that they fit together. Tests use
    // this to build contradictory items, such as an actor class with the id of a component's
    // manager.
    static FRZ_GridQueryItem Item(UClass* ClassType, int32 ManagerID, int32 InstanceIndex)
    {
        FRZ_GridQueryItem Result;
        Result.ClassType = ClassType;
        Result.ManagerID = ManagerID;
        Result.InstanceIndex = InstanceIndex;
        return Result;
    }
    // Which is 0 or 1 and picks the foliage component. The instance index is passed on unchecked,
    // so a negative one can be tried too.
    FRZ_GridQueryItem Bush(int32 Which, int32 InstanceIndex) const
    {
        return Item(UInstancedStaticMeshComponent::StaticClass(), FoliageIDs[Which], InstanceIndex);
    }

    URZ_GridQuerySubsystem* Grid = nullptr;
    TArray<AActor*> Owners;
    TArray<UInstancedStaticMeshComponent*> Foliage;
    TArray<int32> FoliageIDs;
    AActor* Rock = nullptr;
    // INDEX_NONE finds no manager, so an id that was not filled in cannot be mistaken for a real
    // one.
    int32 RockID = INDEX_NONE;
    int32 RockActorID = INDEX_NONE;
    TArray<int32> OwnerIDs;
};
}

TEST_F(FGridQueryConversions, ManagersAreFoundByTheirIdUntilTheyAreRemoved)
{
    EXPECT_NE(FoliageIDs[0], FoliageIDs[1]);
    ASSERT_NE(Grid->GetManager(FoliageIDs[1]), nullptr);
    EXPECT_EQ(Grid->GetManager(FoliageIDs[1])->GetOwner(), Foliage[1]);
    EXPECT_EQ(Grid->GetManager(INDEX_NONE), nullptr);
    // With an empty tag the result is null. SetUp uses the returned manager at once, which relies
    // on its tag being valid.
    EXPECT_EQ(Grid->AddNewManager(Foliage[0], URZ_GridQueryManager::StaticClass(), FGameplayTag()), nullptr);
    // Removal takes the manager, not its id. Afterwards that id finds nothing, while the other
    // manager keeps its own.
    Grid->RemoveManager(Grid->GetManager(FoliageIDs[1]));
    EXPECT_EQ(Grid->GetManager(FoliageIDs[1]), nullptr);
    EXPECT_NE(Grid->GetManager(FoliageIDs[0]), nullptr);
}

TEST_F(FGridQueryConversions, ItemsBecomeTheirOwningActorsOncePerItemInItemOrder)
{
    // The rocks already in the array must be gone afterwards; if the conversion appended, they
    // would stand before the results.
    TArray<AActor*> Actors = {Rock, Rock, Rock};
    UClass* const ActorClass = AActor::StaticClass();
    const TArray<FRZ_GridQueryItem> Items = {Item(ActorClass, OwnerIDs[1], INDEX_NONE), Item(ActorClass, RockActorID, INDEX_NONE),
                                             Item(ActorClass, OwnerIDs[1], INDEX_NONE), Item(ActorClass, OwnerIDs[0], INDEX_NONE),
                                             // A manager nobody has, a component class, a component owner.
                                             Item(ActorClass, 999, INDEX_NONE), Bush(0, 2), Item(ActorClass, FoliageIDs[0], INDEX_NONE)};
    URZ_InteractionFunctionLibrary::ConvertToActorArray(World, Actors, Items);
    // Four of the seven items give an actor. Owners[1] comes twice because repeats are kept,
    // unlike in the instance map.
    EXPECT_EQ(Actors, TArray<AActor*>({Owners[1], Rock, Owners[1], Owners[0]}));

    // An actor that went away is left out.
    Owners[1]->Destroy();
    // The items are unchanged and two of them still name the destroyed actor's manager. Both drop
    // out, so four actors become two.
    URZ_InteractionFunctionLibrary::ConvertToActorArray(World, Actors, Items);
    EXPECT_EQ(Actors, TArray<AActor*>({Rock, Owners[0]}));
}

TEST_F(FGridQueryConversions, InstancesAreListedOncePerComponentAscendingAndOtherItemsAreSkipped)
{
    const TArray<FRZ_GridQueryItem> Items = {
        Bush(0, 7), Bush(0, 3), Bush(0, 7), Bush(1, 0),
        // A plain mesh, a class that is no component, no class, a manager nobody has.
        Item(UStaticMeshComponent::StaticClass(), RockID, 1), Item(AActor::StaticClass(), FoliageIDs[0], 5), Item(nullptr, FoliageIDs[0], 6),
        Item(UInstancedStaticMeshComponent::StaticClass(), 999, 8),
        // An instanced class named for a manager whose source is no instanced component.
        Item(UInstancedStaticMeshComponent::StaticClass(), RockID, 2)};
    FComponentMap Map;
    // A stale entry under a null key: it has to disappear, or the count of two below would be
    // three.
    Map.Add(nullptr, {1});
    URZ_InteractionFunctionLibrary::ConvertToInstancedComponentMapAndNormalize(World, Map, Items);
    ASSERT_EQ(Map.Num(), 2);
    ASSERT_NE(Map.Find(Foliage[0]), nullptr);
    // The items came as 7, 3, 7 and are now sorted with the repeat dropped. Indices 5 and 6 name
    // this component's manager too, and would show up here if the class of an item were ignored.
    EXPECT_EQ(*Map.Find(Foliage[0]), TArray<int32>({3, 7}));
    EXPECT_EQ(*Map.Find(Foliage[1]), TArray<int32>({0}));
}

TEST_F(FGridQueryConversions, TheWorkerPathGivesTheSameMapAsThePlainLoop)
{
    // 700 items (above the plain-loop limit): every instance of the first component, read twice
    // over with a negative index, and every third of the second.
    TArray<FRZ_GridQueryItem> Items;
    // Both expected lists are filled in ascending order without repeats, which is the form the
    // conversion has to produce.
    TArray<int32> FirstExpected;
    TArray<int32> SecondExpected;
    for (int32 Instance = 0; Instance < 400; ++Instance)
    {
        // Counting down from 399 to 0 means that the result is right only if it gets sorted.
        Items.Add(Bush(0, 399 - Instance));
        FirstExpected.Add(Instance);
        if (Instance % 3 == 0)
        {
            Items.Add(Bush(1, Instance));
            SecondExpected.Add(Instance);
        }
        // Every fifth instance is added a second time, 80 repeats in all, and none may appear
        // twice in the result.
        if (Instance % 5 == 0) Items.Add(Bush(0, Instance));
    }
    // The negative index has no counterpart in SecondExpected, so it has to be dropped.
    Items.Add(Bush(1, -3));
    // The loop adds 400, 134 and 80 items and the line above one more, 615 together. If the limit
    // were raised to that number or beyond, this test would no longer reach the workers.
    ASSERT_GT(Items.Num(), URZ_InteractionFunctionLibrary::ParallelItemThreshold);
    FComponentMap Map;
    URZ_InteractionFunctionLibrary::ConvertToInstancedComponentMapAndNormalize(World, Map, Items);
    ASSERT_EQ(Map.Num(), 2);
    EXPECT_EQ(*Map.Find(Foliage[0]), FirstExpected);
    EXPECT_EQ(*Map.Find(Foliage[1]), SecondExpected);

    // The switch sends even a few items to the workers.
    SetCVar(TEXT("FoliageParallelFor"), TEXT("1"));
    // The indices come unsorted and with a repeat, so the workers' results need the same clean-up
    // for small input. The entry for the first component from the call before must be gone, which
    // leaves one key.
    URZ_InteractionFunctionLibrary::ConvertToInstancedComponentMapAndNormalize(World, Map, {Bush(1, 5), Bush(1, 2), Bush(1, 5)});
    ASSERT_EQ(Map.Num(), 1);
    EXPECT_EQ(*Map.Find(Foliage[1]), TArray<int32>({2, 5}));
}

TEST_F(FGridQueryConversions, WithoutAContextOrGridTheResultsAreEmpty)
{
    // A component in the transient package belongs to no world, so no grid subsystem can be
    // reached from it.
    UObject* Loose = NewObject<UStaticMeshComponent>(GetTransientPackage());
    // The casts give both list elements the same type; a bare nullptr beside a pointer would keep
    // the list's type from being deduced.
    for (const UObject* Context : {static_cast<const UObject*>(nullptr), static_cast<const UObject*>(Loose)})
    {
        TArray<AActor*> Actors = {Rock};
        URZ_InteractionFunctionLibrary::ConvertToActorArray(Context, Actors, {Bush(0, 1)});
        EXPECT_TRUE(Actors.IsEmpty());
        FComponentMap Map;
        // Actors and Map start with content, so finding them empty shows that they are cleared
        // even when there is nothing to look up.
        Map.Add(Foliage[0], {1});
        URZ_InteractionFunctionLibrary::ConvertToInstancedComponentMapAndNormalize(Context, Map, {Bush(0, 1)});
        EXPECT_TRUE(Map.IsEmpty());
        EXPECT_TRUE(URZ_GridQueryFunctionLibrary::ConvertToActorArray(Context, {Bush(0, 1)}).IsEmpty());
    }
}
