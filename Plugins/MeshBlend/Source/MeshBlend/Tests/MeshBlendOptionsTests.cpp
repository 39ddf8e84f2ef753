// Blend options from tags and mesh user data, and the pooled actors' periodic re-check.

#include "GameWorldTestFixture.h"
#include "Landscape/Landscape.h"
#include "MeshBlendOptions.h"
#include "MeshBlendPooledActors.h"
#include "MeshBlendTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using FMeshBlendOptionsTest = FPlayingGameWorldTest;
// Later than any clock reading, so a walk given this deadline is never cut short; 0.0 serves as
// one long past.
constexpr double NoDeadline = 1.0e30;
}

TEST_F(FMeshBlendOptionsTest, TheFirstOptionTagInTestOrderDecides)
{
    // Option is what the variable must hold after the call. Where bFound is false that is Medium,
    // the value it held before, so a failed lookup has to leave it alone.
    struct FCase
    {
        TArray<FName> Tags;
        bool bFound;
        EAutoBlendOption Option;
    };
    // Each pair lists the winning tag second, so its place at the front of the array is not what
    // decides. Disabled beats Small, Small beats Large and Large beats Extra_Large.
    const FCase Cases[] = {
        {{MeshBlendNames::AutoBlendSmall, MeshBlendNames::AutoBlendDisabled}, true, EAutoBlendOption::Disabled},
        {{MeshBlendNames::AutoBlendLarge, MeshBlendNames::AutoBlendSmall}, true, EAutoBlendOption::Small},
        {{MeshBlendNames::AutoBlendExtraLarge, MeshBlendNames::AutoBlendLarge}, true, EAutoBlendOption::Large},
        {{MeshBlendNames::AutoBlendExtraLarge}, true, EAutoBlendOption::Extra_Large},
        {{FName(TEXT("Other"))}, false, EAutoBlendOption::Medium},
    };
    for (const FCase& Case : Cases)
    {
        AActor* Actor = World->SpawnActor<AActor>();
        Actor->Tags = Case.Tags;
        // Medium is not the result of any case with bFound true, so a lookup that reports success
        // without writing the option is noticed.
        EAutoBlendOption Option = EAutoBlendOption::Medium;
        EXPECT_EQ(FUAutoBlendHelper::TryGetBlendOptionFromActorTag(Actor, Option), Case.bFound);
        EXPECT_EQ(Option, Case.Option);
        UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(Actor);
        Component->ComponentTags = Case.Tags;
        // Set back to Medium, or the actor lookup's result would still be there and could pass for
        // the component's.
        Option = EAutoBlendOption::Medium;
        EXPECT_EQ(FUAutoBlendHelper::TryGetBlendOptionFromComponentTag(Component, Option), Case.bFound);
        EXPECT_EQ(Option, Case.Option);
    }
}

TEST_F(FMeshBlendOptionsTest, AnActorWithoutOptionTagsTakesItsOwnersUpTheChain)
{
    AActor* Top = World->SpawnActor<AActor>();
    AActor* Middle = World->SpawnActor<AActor>();
    AActor* Bottom = World->SpawnActor<AActor>();
    // Only the top of the chain has a tag. Bottom reaches it in two steps, through Middle, so
    // looking at the direct owner alone would find nothing.
    Top->Tags.Add(MeshBlendNames::AutoBlendLarge);
    Middle->SetOwner(Top);
    Bottom->SetOwner(Middle);
    EAutoBlendOption Option = EAutoBlendOption::Medium;
    EXPECT_TRUE(FUAutoBlendHelper::TryGetBlendOptionFromActorTag(Bottom, Option));
    EXPECT_EQ(Option, EAutoBlendOption::Large);
    EXPECT_TRUE(FUAutoBlendHelper::DoesItBlend(Bottom));
}

TEST_F(FMeshBlendOptionsTest, WhetherAnActorBlends)
{
    UStaticMesh* Plain = MakeBlendMesh();
    UStaticMesh* WithUserData = MakeBlendMesh();
    UAutoBlendUserData* UserData = NewObject<UAutoBlendUserData>(WithUserData);
    UserData->AutoBlendOption = EAutoBlendOption::Large;
    WithUserData->AddAssetUserData(UserData);

    EXPECT_FALSE(FUAutoBlendHelper::DoesItBlend(SpawnBlendActor(World, Plain, FVector(0, 0, 0), NAME_None))) << "no option anywhere";
    EXPECT_FALSE(FUAutoBlendHelper::DoesItBlend(SpawnBlendActor(World, Plain, FVector(0, 0, 0), MeshBlendNames::AutoBlendDisabled)));
    EXPECT_TRUE(FUAutoBlendHelper::DoesItBlend(SpawnBlendActor(World, WithUserData, FVector(0, 0, 0), NAME_None))) << "the mesh's user data";
    AActor* TaggedComponent = SpawnBlendActor(World, Plain, FVector(0, 0, 0), NAME_None);
    // The actor has no option tag and the mesh no user data, so the component's tag alone must
    // give the answer.
    TaggedComponent->GetRootComponent()->ComponentTags.Add(MeshBlendNames::AutoBlendMedium);
    EXPECT_TRUE(FUAutoBlendHelper::DoesItBlend(TaggedComponent));
    AActor* DisabledWithData = SpawnBlendActor(World, WithUserData, FVector(0, 0, 0), NAME_None);
    // Here the mesh's data outweighs the component's Disabled tag, whereas the plain mesh above,
    // with Disabled on its actor, did not blend.
    DisabledWithData->GetRootComponent()->ComponentTags.Add(MeshBlendNames::AutoBlendDisabled);
    EXPECT_TRUE(FUAutoBlendHelper::DoesItBlend(DisabledWithData)) << "a component disabled by tag whose mesh carries user data still counts";
    ALandscapeProxy* Landscape = World->SpawnActor<ALandscapeProxy>();
    // The tag would make an ordinary actor blend, so the false below comes from the actor's type.
    Landscape->Tags.Add(MeshBlendNames::AutoBlendSmall);
    EXPECT_FALSE(FUAutoBlendHelper::DoesItBlend(Landscape)) << "a landscape never blends";
}

TEST_F(FMeshBlendOptionsTest, PooledActorsAreLookedAtOnceInAHundredCallsAndChangedCountsReportAChange)
{
    UStaticMesh* Mesh = MakeBlendMesh();
    AActor* Actor = SpawnBlendActor(World, Mesh, FVector(0, 0, 0));
    // The actor now has two mesh components, its root and this one. A change in either is reported
    // for the actor as a whole, which is why one walk adds a single entry to Refreshed.
    UInstancedStaticMeshComponent* Instances = NewObject<UInstancedStaticMeshComponent>(Actor);
    Instances->SetStaticMesh(Mesh);
    Instances->AddInstance(FTransform(FVector(0, 0, 0)));
    Instances->RegisterComponent();

    FMeshBlendPooledActors Pooled;
    TArray<AActor*> Refreshed;
    Pooled.OnRefreshActor.BindLambda([&Refreshed](AActor* Changed) { Refreshed.Add(Changed); });
    Pooled.AddActor(Actor);
    Pooled.AddActor(Actor);
    EXPECT_EQ(Pooled.ActorQueue.Num(), 1) << "an actor is pooled once";

    // These are calls 1 to 99, which return true without looking at an actor. The call after the
    // loop is the hundredth and does the walk, so each later loop of 100 calls holds exactly one
    // walk.
    for (int32 Call = 1; Call < 100; ++Call) ASSERT_TRUE(Pooled.ProcessActorQueue(NoDeadline));
    EXPECT_TRUE(Refreshed.IsEmpty()) << "99 calls do nothing";
    EXPECT_TRUE(Pooled.ProcessActorQueue(NoDeadline));
    EXPECT_EQ(Refreshed.Num(), 1) << "the first sight of its meshes is a change";

    // Unchanged: no refresh; marked and changed: the marker goes and the actor is refreshed.
    for (int32 Call = 0; Call < 100; ++Call) Pooled.ProcessActorQueue(NoDeadline);
    EXPECT_EQ(Refreshed.Num(), 1);
    Instances->ComponentTags.Add(MeshBlendNames::AutoBlendHasPrimitiveData);
    // The instance count goes from 1 to 2. The marker added above stands for ids already written,
    // which no longer cover every instance, so the walk has to take it off before the actor is
    // processed again.
    Instances->AddInstance(FTransform(FVector(100, 0, 0)));
    for (int32 Call = 0; Call < 100; ++Call) Pooled.ProcessActorQueue(NoDeadline);
    EXPECT_EQ(Refreshed.Num(), 2);
    EXPECT_FALSE(Instances->ComponentHasTag(MeshBlendNames::AutoBlendHasPrimitiveData));

    // A mesh first seen with its marker is no change; a destroyed actor leaves the pool.
    UStaticMeshComponent* Marked = NewObject<UStaticMeshComponent>(Actor);
    Marked->ComponentTags.Add(MeshBlendNames::AutoBlendHasPrimitiveData);
    // Asked directly, without the call counter. The marker says the component has been dealt with,
    // so first sight alone must not send its actor round again.
    EXPECT_FALSE(Pooled.CheckMeshComponent(Marked));
    Actor->Destroy();
    // One more walk is enough to notice the destroyed actor and drop its entry.
    for (int32 Call = 0; Call < 100; ++Call) Pooled.ProcessActorQueue(NoDeadline);
    EXPECT_EQ(Pooled.ActorQueue.Num(), 0);
}

TEST_F(FMeshBlendOptionsTest, APastDeadlineStopsThePooledWalkWhereItWas)
{
    UStaticMesh* Mesh = MakeBlendMesh();
    FMeshBlendPooledActors Pooled;
    int32 Refreshes = 0;
    Pooled.OnRefreshActor.BindLambda([&Refreshes](AActor*) { ++Refreshes; });
    for (int32 Index = 0; Index < 3; ++Index) Pooled.AddActor(SpawnBlendActor(World, Mesh, FVector(0, 0, 0)));
    // Calls that skip the walk do not look at the deadline, so only the hundredth can return
    // false.
    for (int32 Call = 1; Call < 100; ++Call) Pooled.ProcessActorQueue(0.0);
    EXPECT_FALSE(Pooled.ProcessActorQueue(0.0)) << "the hundredth call stops at its first actor";
    EXPECT_EQ(Refreshes, 0) << "a check cut short at its first component finds nothing yet";
    for (int32 Call = 0; Call < 100; ++Call) Pooled.ProcessActorQueue(NoDeadline);
    // The actor whose check was cut short must still count as unseen. Had its mesh been recorded
    // then, this pass would find it unchanged and the total would be 2.
    EXPECT_EQ(Refreshes, 3) << "the next pass goes through all three";
}
