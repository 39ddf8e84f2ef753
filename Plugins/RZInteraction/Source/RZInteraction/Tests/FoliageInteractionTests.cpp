// The foliage the scripts choose: every call names the wanted instances of each instanced mesh
// component, and exactly those carry pooled interactable foliage actors afterwards.

#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "InteractionTestWorld.h"
#include "RZ_InteractableFoliage.h"
#include "RZ_InteractableObjectPool.h"
#include "UObject/GarbageCollection.h"

namespace
{
using FFoliageMap = TMap<UInstancedStaticMeshComponent*, FMeshInstancedSnapshots>;

FMeshInstancedSnapshots Wanted(std::initializer_list<int32> Indices)
{
    FMeshInstancedSnapshots Entry;
    Entry.Indices = TArray<int32>(Indices);
    return Entry;
}

class FFoliageInteractionTest : public FInteractionWorldTest
{
protected:
    void SetUp() override
    {
        FInteractionWorldTest::SetUp();
        if (HasFatalFailure()) return;
        Bush = MakeMesh(TEXT("Bush"));
        Fern = MakeMesh(TEXT("Fern"));
        Bushes = MakeFoliage(Bush, 10);
        Ferns = MakeFoliage(Fern, 4, FVector(0.0, 2000.0, 0.0));
    }
    void Apply(FFoliageMap& Map) { Subsystem().ApplyCollisionToFoliage(Map, Settings); }
    void Apply(FFoliageMap&& Map) { Apply(Map); }
    // The actors of a component's instances by index, checking each stands on its own instance.
    TMap<int32, ARZ_InteractableFoliage*> ActorsOf(UInstancedStaticMeshComponent* Component)
    {
        TMap<int32, ARZ_InteractableFoliage*> Actors;
        const FMeshInstancedSnapshots* Entry = Subsystem().FindMeshInstances(Component);
        if (!Entry) return Actors;
        for (const TPair<int32, TObjectPtr<ARZ_InteractableFoliage>>& Held : Entry->InteractableFoliage)
        {
            ARZ_InteractableFoliage* Actor = Held.Value.Get();
            UInstancedStaticMeshComponent* Source = nullptr;
            int32 Index = INDEX_NONE;
            Actor->GetComponentAndIndex(Source, Index);
            EXPECT_EQ(Source, Component);
            EXPECT_EQ(Index, Held.Key);
            FTransform Instance;
            Component->GetInstanceTransform(Held.Key, Instance, true);
            EXPECT_TRUE(Actor->GetActorLocation().Equals(Instance.GetLocation())) << Held.Key;
            Actors.Add(Held.Key, Actor);
        }
        return Actors;
    }
    TArray<int32> IndicesOf(UInstancedStaticMeshComponent* Component)
    {
        const FMeshInstancedSnapshots* Entry = Subsystem().FindMeshInstances(Component);
        return Entry ? Entry->Indices : TArray<int32>();
    }
    URZ_InteractableFoliageActorPool& Pool() { return *Subsystem().GetActorPool(); }

    FInteractableCollisionSettings Settings;
    UStaticMesh* Bush = nullptr;
    UStaticMesh* Fern = nullptr;
    UInstancedStaticMeshComponent* Bushes = nullptr;
    UInstancedStaticMeshComponent* Ferns = nullptr;
};
}

// Negative, out-of-range and repeated indices are dropped, in the caller's map too; each remaining
// index gets one actor standing on its instance.
TEST_F(FFoliageInteractionTest, WantedIndicesAreClampedSortedAndMadeDistinct)
{
    FFoliageMap Map;
    Map.Add(Bushes, Wanted({5, 3, 3, -1, 12}));
    Apply(Map);
    EXPECT_EQ(Map[Bushes].Indices, (TArray<int32>{3, 5}));
    EXPECT_EQ(IndicesOf(Bushes), (TArray<int32>{3, 5}));
    const TMap<int32, ARZ_InteractableFoliage*> Actors = ActorsOf(Bushes);
    ASSERT_EQ(Actors.Num(), 2);
    EXPECT_NE(Actors[3], Actors[5]);
    EXPECT_EQ(Pool().GetCreatedActorCount(), 2);
}

// The same call again changes nothing; a move keeps the actors of the indices that stay and moves
// the actor of the one that left to the one that joined.
TEST_F(FFoliageInteractionTest, OnlyIndicesThatLeaveOrJoinTouchActors)
{
    Apply(FFoliageMap{{Bushes, Wanted({1, 2, 3})}});
    const TMap<int32, ARZ_InteractableFoliage*> Before = ActorsOf(Bushes);
    ASSERT_EQ(Before.Num(), 3);
    Apply(FFoliageMap{{Bushes, Wanted({1, 2, 3})}});
    EXPECT_EQ(ActorsOf(Bushes), Before);

    Apply(FFoliageMap{{Bushes, Wanted({4, 3, 2})}});
    const TMap<int32, ARZ_InteractableFoliage*> After = ActorsOf(Bushes);
    EXPECT_EQ(IndicesOf(Bushes), (TArray<int32>{2, 3, 4}));
    ASSERT_EQ(After.Num(), 3);
    EXPECT_EQ(After[2], Before[2]);
    EXPECT_EQ(After[3], Before[3]);
    // The actor of 1 went back to the pool and, returned last, was the one handed out for 4.
    EXPECT_EQ(After[4], Before[1]);
    EXPECT_EQ(Pool().GetCreatedActorCount(), 3);
    EXPECT_EQ(Pool().GetPooledCount(Bush), 0);
}

// A component left out of the next call, one destroyed meanwhile, and every component at an empty
// call lose all their actors to the pool.
TEST_F(FFoliageInteractionTest, ComponentsLeftOutOrDestroyedLoseTheirActors)
{
    Apply(FFoliageMap{{Bushes, Wanted({0, 1})}, {Ferns, Wanted({2})}});
    ASSERT_EQ(ActorsOf(Ferns).Num(), 1);

    Apply(FFoliageMap{{Bushes, Wanted({0, 1})}});
    EXPECT_EQ(Subsystem().FindMeshInstances(Ferns), nullptr);
    EXPECT_EQ(Pool().GetPooledCount(Fern), 1);
    EXPECT_EQ(ActorsOf(Bushes).Num(), 2);

    UInstancedStaticMeshComponent* Shrubs = MakeFoliage(Bush, 3, FVector(0.0, -2000.0, 0.0));
    Apply(FFoliageMap{{Bushes, Wanted({0, 1})}, {Shrubs, Wanted({0})}});
    Shrubs->DestroyComponent();
    Apply(FFoliageMap{{Bushes, Wanted({0, 1})}, {Shrubs, Wanted({0, 1})}});
    EXPECT_EQ(Subsystem().FindMeshInstances(Shrubs), nullptr);
    EXPECT_EQ(Pool().GetPooledCount(Bush), 1);

    Apply(FFoliageMap());
    EXPECT_EQ(Subsystem().FindMeshInstances(Bushes), nullptr);
    EXPECT_EQ(Pool().GetPooledCount(Bush), 3);
    EXPECT_EQ(Pool().GetCreatedActorCount(), 4);
}

// A component collected while held (its key is cleared) is dropped at the next call and its actors
// are pooled; so is an actor whose applied collision outlived it.
TEST_F(FFoliageInteractionTest, HeldComponentsAndActorsCollectedMeanwhileAreDropped)
{
    UInstancedStaticMeshComponent* Shrubs = MakeFoliage(Bush, 3, FVector(0.0, -2000.0, 0.0));
    Apply(FFoliageMap{{Bushes, Wanted({0})}, {Shrubs, Wanted({0, 2})}});
    AActor* Owner = Shrubs->GetOwner();
    Owner->Destroy();
    CollectGarbage();
    Apply(FFoliageMap{{Bushes, Wanted({0})}});
    EXPECT_EQ(ActorsOf(Bushes).Num(), 1);
    EXPECT_EQ(Pool().GetPooledCount(Bush), 2);
    Apply(FFoliageMap{{Bushes, Wanted({0, 1, 2})}});
    EXPECT_EQ(ActorsOf(Bushes).Num(), 3);
    EXPECT_EQ(Pool().GetCreatedActorCount(), 3);
}

// An actor destroyed by someone else is dropped, not pooled, and its index gets a fresh one; an
// index the pool can give no actor (a component without a mesh) stays wanted without one.
TEST_F(FFoliageInteractionTest, ADestroyedActorIsReplacedAndAnIndexMayStayWithoutActor)
{
    Apply(FFoliageMap{{Bushes, Wanted({2, 6})}});
    ARZ_InteractableFoliage* Lost = ActorsOf(Bushes)[6];
    Lost->Destroy();
    Apply(FFoliageMap{{Bushes, Wanted({2, 6})}});
    const TMap<int32, ARZ_InteractableFoliage*> Actors = ActorsOf(Bushes);
    ASSERT_EQ(Actors.Num(), 2);
    EXPECT_NE(Actors[6], Lost);
    EXPECT_EQ(Pool().GetCreatedActorCount(), 3);

    UInstancedStaticMeshComponent* Bare = MakeFoliage(nullptr, 3, FVector(0.0, -2000.0, 0.0));
    Apply(FFoliageMap{{Bare, Wanted({1})}});
    EXPECT_EQ(IndicesOf(Bare), TArray<int32>{1});
    EXPECT_TRUE(ActorsOf(Bare).IsEmpty());
    EXPECT_EQ(Pool().GetPooledCount(Bush), 2);
}

// Trace results keep, in order, the hits on applied actors and on foliage actors of tracked
// components; hits on nothing, on other actors and on foliage actors of dropped components go.
TEST_F(FFoliageInteractionTest, TraceResultsAreNarrowedToWhatWasMadeInteractable)
{
    AActor* Applied = World->SpawnActor<AActor>(AActor::StaticClass());
    AActor* Other = World->SpawnActor<AActor>(AActor::StaticClass());
    UBoxComponent* Box = NewObject<UBoxComponent>(Applied, FName(TEXT("Box")));
    Applied->SetRootComponent(Box);
    Box->RegisterComponent();
    Box->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
    Subsystem().ApplyCollisionToActor(TArray<AActor*>{Applied}, Settings);
    ASSERT_EQ(Subsystem().GetActorsWithEnabledCollision(), TArray<AActor*>{Applied});
    Apply(FFoliageMap{{Bushes, Wanted({1})}, {Ferns, Wanted({0})}});
    ARZ_InteractableFoliage* BushActor = ActorsOf(Bushes)[1];
    ARZ_InteractableFoliage* FernActor = ActorsOf(Ferns)[0];
    Apply(FFoliageMap{{Bushes, Wanted({1})}});

    auto HitOn = [](AActor* Actor, float Distance) {
        FHitResult Hit;
        Hit.HitObjectHandle = Actor;
        Hit.Distance = Distance;
        return Hit;
    };
    TArray<FHitResult> Hits = {HitOn(Other, 1.0f), HitOn(BushActor, 2.0f), HitOn(nullptr, 3.0f), HitOn(FernActor, 4.0f), HitOn(Applied, 5.0f)};
    Subsystem().FilterTraceResultByValidSnapshots(Hits);
    ASSERT_EQ(Hits.Num(), 2);
    EXPECT_EQ(Hits[0].GetActor(), BushActor);
    EXPECT_EQ(Hits[1].GetActor(), Applied);
}
