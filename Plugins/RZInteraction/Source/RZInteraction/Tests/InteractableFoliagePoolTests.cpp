// Interactable foliage actors and their pool: actors are handed out per mesh, last returned first,
// stand on their instance while handed out and wait at the origin while pooled.

#include "DrawDebugHelpers.h"
#include "InteractionTestWorld.h"
#include "Logging/LogCapture.h"
#include "RZ_InteractableFoliage.h"
#include "RZ_InteractableObjectPool.h"
#include "RZ_InteractionConsoleVariables.h"

namespace
{
class FFoliagePoolTest : public FInteractionWorldTest
{
protected:
    void SetUp() override
    {
        FInteractionWorldTest::SetUp();
        if (HasFatalFailure()) return;
        Pool = NewObject<URZ_InteractableFoliageActorPool>(World, FName(TEXT("TestPool")));
        Pool->AddToRoot();
        Pool->Setup();
        MeshA = MakeMesh(TEXT("MeshA"));
        MeshB = MakeMesh(TEXT("MeshB"), FVector(10.0, 20.0, 30.0));
    }
    void TearDown() override
    {
        if (Pool) Pool->RemoveFromRoot();
        FInteractionWorldTest::TearDown();
    }
    FTransform InstanceTransform(UInstancedStaticMeshComponent* Component, int32 Index)
    {
        FTransform Transform;
        EXPECT_TRUE(Component->GetInstanceTransform(Index, Transform, true));
        return Transform;
    }
    ARZ_InteractableFoliage* Take(UInstancedStaticMeshComponent* Component, int32 Index)
    {
        return Pool->DequeueActor(Component, Index, InstanceTransform(Component, Index));
    }
    TArray<FString> ScreenTexts() const
    {
        TArray<FString> Texts;
        for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages()) Texts.Add(Message.ScreenMessage);
        return Texts;
    }

    URZ_InteractableFoliageActorPool* Pool = nullptr;
    UStaticMesh* MeshA = nullptr;
    UStaticMesh* MeshB = nullptr;
};
}

// A handed-out actor stands on its instance with the instance's mesh; a returned one waits at the
// origin unbound, and the two returned last come back first, without new spawns.
TEST_F(FFoliagePoolTest, ReturnedActorsComeBackLastInFirstOut)
{
    UInstancedStaticMeshComponent* Bushes = MakeFoliage(MeshA, 4, FVector(1000.0, 0.0, 0.0));
    ARZ_InteractableFoliage* First = Take(Bushes, 1);
    ARZ_InteractableFoliage* Second = Take(Bushes, 2);
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    ASSERT_NE(First, Second);
    EXPECT_EQ(Pool->GetCreatedActorCount(), 2);
    EXPECT_TRUE(First->GetActorLocation().Equals(FVector(1100.0, 0.0, 0.0)));
    EXPECT_EQ(First->GetMeshComponent()->GetStaticMesh(), MeshA);
    EXPECT_EQ(First->GetMesh(), MeshA);
    EXPECT_EQ(First->GetDebugColor(), ARZ_InteractableFoliage::ActiveColor);
    EXPECT_TRUE(First->GetDebugBox().Equals(FBox(FVector(1060.0, -40.0, -100.0), FVector(1140.0, 40.0, 100.0))));
    UInstancedStaticMeshComponent* Component = nullptr;
    int32 Index = -7;
    First->GetComponentAndIndex(Component, Index);
    EXPECT_EQ(Component, Bushes);
    EXPECT_EQ(Index, 1);

    Pool->EnqueueActor(First);
    Pool->EnqueueActor(Second);
    EXPECT_EQ(Pool->GetPooledCount(MeshA), 2);
    Second->GetComponentAndIndex(Component, Index);
    EXPECT_EQ(Component, nullptr);
    EXPECT_EQ(Index, INDEX_NONE);
    EXPECT_TRUE(Second->GetActorLocation().Equals(FVector::ZeroVector));
    EXPECT_EQ(Second->GetDebugColor(), ARZ_InteractableFoliage::PooledColor);

    EXPECT_EQ(Take(Bushes, 3), Second);
    EXPECT_EQ(Take(Bushes, 0), First);
    EXPECT_TRUE(First->GetActorLocation().Equals(FVector(1000.0, 0.0, 0.0)));
    EXPECT_EQ(Pool->GetCreatedActorCount(), 2);
    EXPECT_EQ(Pool->GetPooledCount(MeshA), 0);
}

// Actors are pooled by mesh: one of mesh B is never handed out for mesh A.
TEST_F(FFoliagePoolTest, ActorsArePooledByTheirMesh)
{
    UInstancedStaticMeshComponent* Bushes = MakeFoliage(MeshA, 2);
    UInstancedStaticMeshComponent* Ferns = MakeFoliage(MeshB, 2, FVector(0.0, 500.0, 0.0));
    ARZ_InteractableFoliage* Fern = Take(Ferns, 0);
    Pool->EnqueueActor(Fern);
    ARZ_InteractableFoliage* Bush = Take(Bushes, 0);
    EXPECT_NE(Bush, Fern);
    EXPECT_EQ(Pool->GetPooledCount(MeshB), 1);
    EXPECT_EQ(Pool->GetCreatedActorCount(), 2);
}

// What cannot stand on an instance is refused, and what cannot be pooled is not: no component, a
// component without a mesh (nothing is spawned and no pooled actor is bound to it), an actor
// returned without a mesh (destroyed), and a dead actor found in the pool (replaced).
TEST_F(FFoliagePoolTest, WhatCannotStandOnAnInstanceIsRefused)
{
    UInstancedStaticMeshComponent* Bushes = MakeFoliage(MeshA, 2);
    UInstancedStaticMeshComponent* Bare = MakeFoliage(nullptr, 2, FVector(0.0, 800.0, 0.0));
    ARZ_InteractableFoliage* Pooled = Take(Bushes, 0);
    Pool->EnqueueActor(Pooled);

    EXPECT_EQ(Pool->DequeueActor(nullptr, 0, FTransform()), nullptr);
    EXPECT_EQ(Take(Bare, 1), nullptr);
    EXPECT_EQ(Pool->GetCreatedActorCount(), 1);
    EXPECT_EQ(Pool->GetPooledCount(MeshA), 1);

    ARZ_InteractableFoliage* NoMesh = World->SpawnActor<ARZ_InteractableFoliage>(ARZ_InteractableFoliage::StaticClass());
    ASSERT_NE(NoMesh, nullptr);
    Pool->EnqueueActor(NoMesh);
    EXPECT_TRUE(NoMesh->IsActorBeingDestroyed() || !IsValid(NoMesh));

    Pooled->Destroy();
    ARZ_InteractableFoliage* Fresh = Take(Bushes, 1);
    ASSERT_NE(Fresh, nullptr);
    EXPECT_NE(Fresh, Pooled);
    EXPECT_EQ(Pool->GetCreatedActorCount(), 2);
    EXPECT_EQ(Pool->GetPooledCount(MeshA), 0);
}

// An actor handed a component whose mesh is gone keeps what it stood on and only shows the
// invalid colour, with a 100-unit box around where it is.
TEST_F(FFoliagePoolTest, AnActorHandedAComponentWithoutMeshOnlyShowsItIsInvalid)
{
    UInstancedStaticMeshComponent* Bushes = MakeFoliage(MeshA, 3, FVector(0.0, 0.0, 0.0));
    UInstancedStaticMeshComponent* Bare = MakeFoliage(nullptr, 2, FVector(0.0, 800.0, 0.0));
    ARZ_InteractableFoliage* Actor = Take(Bushes, 2);
    ASSERT_NE(Actor, nullptr);
    Actor->InitializeFrom(Bare, 1, FTransform(FVector(5.0, 5.0, 5.0)));
    UInstancedStaticMeshComponent* Component = nullptr;
    int32 Index = INDEX_NONE;
    Actor->GetComponentAndIndex(Component, Index);
    EXPECT_EQ(Component, Bushes);
    EXPECT_EQ(Index, 2);
    EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(200.0, 0.0, 0.0)));
    EXPECT_EQ(Actor->GetDebugColor(), ARZ_InteractableFoliage::InvalidColor);
    EXPECT_TRUE(Actor->GetDebugBox().Equals(FBox(FVector(150.0, -50.0, -50.0), FVector(250.0, 50.0, 50.0))));
}

// The state text counts meshes and pooled actors of all created, largest count first; a mesh whose
// actors are all handed out keeps a line of 0. It is posted under the pool's key (one message,
// replaced at each change) only while "tw.Interactable.ShowPoolState" is on.
TEST_F(FFoliagePoolTest, ThePoolStateListsEachMeshByCount)
{
    UInstancedStaticMeshComponent* Bushes = MakeFoliage(MeshA, 4);
    UInstancedStaticMeshComponent* Ferns = MakeFoliage(MeshB, 2, FVector(0.0, 500.0, 0.0));
    TArray<ARZ_InteractableFoliage*> A;
    TArray<ARZ_InteractableFoliage*> B;
    for (int32 Index = 0; Index < 4; ++Index) A.Add(Take(Bushes, Index));
    for (int32 Index = 0; Index < 2; ++Index) B.Add(Take(Ferns, Index));
    EXPECT_TRUE(ScreenTexts().IsEmpty());

    const FConsoleValueScope Show(RZ_InteractionCVars::ShowPoolState.AsVariable(), TEXT("1"));
    Pool->EnqueueActor(B[0]);
    for (int32 Index = 0; Index < 3; ++Index) Pool->EnqueueActor(A[Index]);
    const FString Expected = FString::Printf(TEXT("[Pool:] UniqueMeshes=2 PooledCount=4/6\n     3  %s\n     1  %s"), *MeshA->GetPathName(), *MeshB->GetPathName());
    EXPECT_EQ(Pool->GetPoolStateText(), Expected);
    ASSERT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 1);
    const FScreenMessageString& Posted = GEngine->GetOnScreenDebugMessages()[0];
    EXPECT_EQ(Posted.ScreenMessage, Expected);
    EXPECT_EQ(Posted.Key, uint64(Pool->GetUniqueID()));
    EXPECT_EQ(Posted.DisplayColor, FColor::Green);
    EXPECT_EQ(Posted.TimeToDisplay, 30.0f);

    ASSERT_EQ(Take(Ferns, 1), B[0]);
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages().Num(), 1);
    EXPECT_EQ(GEngine->GetOnScreenDebugMessages()[0].ScreenMessage,
              FString::Printf(TEXT("[Pool:] UniqueMeshes=2 PooledCount=3/6\n     3  %s\n     0  %s"), *MeshA->GetPathName(), *MeshB->GetPathName()));
}

// Setting "tw.Interactable.LogPoolState" to a non-zero value writes the state to the pool's log
// once; setting it to 0 writes nothing.
TEST_F(FFoliagePoolTest, LogPoolStateWritesTheStateOnceWhenSet)
{
    UInstancedStaticMeshComponent* Bushes = MakeFoliage(MeshA, 2);
    Pool->EnqueueActor(Take(Bushes, 0));
    FLogCapture Capture;
    {
        const FConsoleValueScope Log(RZ_InteractionCVars::LogPoolState.AsVariable(), TEXT("1"));
    }
    TArray<FString> Lines;
    for (const FCapturedLogMessage& Message : Capture.GetMessages())
    {
        if (Message.Category == FName(TEXT("LogInteractableFoliageActorPool")))
        {
            EXPECT_EQ(Message.Verbosity, ELogVerbosity::Display);
            Lines.Add(Message.Message);
        }
    }
    // The world's own interaction subsystem has a pool too, which writes its (empty) state as well.
    const FString MeshLine = FString::Printf(TEXT("       1  %s"), *MeshA->GetPathName());
    const int32 At = Lines.Find(MeshLine);
    ASSERT_GE(At, 1);
    EXPECT_EQ(Lines[At - 1], TEXT("[Pool:] UniqueMeshes=1"));
    EXPECT_EQ(Lines.FilterByPredicate([&MeshLine](const FString& Line) { return Line == MeshLine; }).Num(), 1);
}

// A new actor's mesh answers queries only, blocking visibility and nothing else, with overlaps;
// it is hidden in game and does not tick until "tw.Interactable.ShowFoliageActor" shows it.
TEST_F(FFoliagePoolTest, AFoliageActorCarriesQueryCollisionAndFollowsTheShowSwitch)
{
    UInstancedStaticMeshComponent* Bushes = MakeFoliage(MeshA, 1);
    ARZ_InteractableFoliage* Actor = Take(Bushes, 0);
    ASSERT_NE(Actor, nullptr);
    UStaticMeshComponent* Mesh = Actor->GetMeshComponent();
    EXPECT_EQ(Actor->GetRootComponent(), Mesh);
    EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::QueryOnly);
    EXPECT_EQ(Mesh->GetCollisionResponseToChannel(ECC_Visibility), ECR_Block);
    EXPECT_EQ(Mesh->GetCollisionResponseToChannel(ECC_Camera), ECR_Ignore);
    EXPECT_EQ(Mesh->GetCollisionResponseToChannel(ECC_Pawn), ECR_Ignore);
    EXPECT_TRUE(Mesh->GetGenerateOverlapEvents());
    EXPECT_TRUE(Mesh->bHiddenInGame);
    EXPECT_TRUE(Actor->HasActorBegunPlay());
    EXPECT_TRUE(Mesh->bOnlyOwnerSee);
    EXPECT_FALSE(Actor->IsActorTickEnabled());

    {
        const FConsoleValueScope Show(RZ_InteractionCVars::ShowFoliageActor.AsVariable(), TEXT("1"));
        EXPECT_FALSE(Mesh->bOnlyOwnerSee);
        EXPECT_TRUE(Actor->IsActorTickEnabled());
        // Each frame the actor draws its box at 95 % of the mesh's size, in its colour.
        TickFrame();
        const TArray<FDebugDrawnBox> Boxes = World->GetSubsystem<UDebugDrawSubsystem>()->GetShownBoxes();
        ASSERT_EQ(Boxes.Num(), 1);
        EXPECT_TRUE(Boxes[0].Center.Equals(Actor->GetActorLocation()));
        EXPECT_TRUE(Boxes[0].Extent.Equals(FVector(38.0, 38.0, 95.0)));
        EXPECT_EQ(Boxes[0].Color, ARZ_InteractableFoliage::ActiveColor.ToFColor(true));
        EXPECT_EQ(Boxes[0].Thickness, 1.0f);
    }
    TickFrame();
    EXPECT_TRUE(World->GetSubsystem<UDebugDrawSubsystem>()->GetShownBoxes().IsEmpty());
    EXPECT_TRUE(Mesh->bOnlyOwnerSee);
    EXPECT_FALSE(Actor->IsActorTickEnabled());
}
