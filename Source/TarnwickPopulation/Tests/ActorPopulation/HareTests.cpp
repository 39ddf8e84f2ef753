/*
 * Runs the content's hare class in a world with a flat floor and watches its grazing task frame by
 * frame. A test spawns a hare, lets a few frames pass so that its controller and state tree are
 * running, then fetches the task through GrazeOf and compares its hop count and home with the
 * actor's position. Time is counted in frames of 1/30 s, so frame limits follow from the task's
 * graze and hop durations.
 */
#include "ActorPopulation/Wildlife/RZ_Hare.h"
#include "AIController.h"
#include "AISystem/Components/RZ_StateTreeComponent.h"
#include "AISystem/TarnwickAIController.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

// A box 10000 units square and 100 thick. SetBoxExtent takes half sizes, so the actor has to be
// spawned at Z -50 for its top to lie at Z 0.
class ATwHareTestFloor : public AActor
{
    DECLARE_CLASS(ATwHareTestFloor, AActor)

public:
    ATwHareTestFloor()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        Box->SetBoxExtent(FVector(5000.0, 5000.0, 50.0));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
IMPLEMENT_CLASS(ATwHareTestFloor).Property("Box", &ThisClass::Box, CPF_None);

namespace
{
// The _C suffix names the class generated from the Blueprint, which is what LoadClass needs,
// rather than the Blueprint asset.
constexpr const TCHAR* HareClassPath = TEXT("/Game/Population/Hare/BP_Hare.BP_Hare_C");

// The content's hare on a flat floor whose top is at Z 0, spawned as population spawns it.
class FHare : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        FWorldGenerationFixture::SetUp();
        if (HasFatalFailure()) return;
        World->SpawnActor<ATwHareTestFloor>(ATwHareTestFloor::StaticClass(), FTransform(FVector(0.0, 0.0, -50.0)));
        HareClass = LoadClass<ARZ_HareCharacter>(nullptr, HareClassPath);
        ASSERT_NE(HareClass, nullptr) << HareClassPath;
    }

    // Feet is a point on the ground, while an actor's location is the centre of its capsule. The
    // hare is therefore raised by half the capsule's height plus 2 units, which starts it just
    // above the floor. Returns null when the spawn fails, which callers must check.
    ARZ_HareCharacter* SpawnHare(const FVector& Feet)
    {
        FActorSpawnParameters Params;
        // At the moment of spawning the capsule is still half sunk in the floor, so the spawn must
        // go ahead in spite of the overlap; the move below lifts it out.
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        ARZ_HareCharacter* Hare = World->SpawnActor<ARZ_HareCharacter>(HareClass, Feet, FRotator::ZeroRotator, Params);
        if (Hare) Hare->SetActorLocation(Feet + FVector(0.0, 0.0, Hare->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 2.0));
        return Hare;
    }

    // Returns the first task instance of the running tree, or null when the hare, its component or
    // the instances are missing or the first task is of another class. Call it only after some
    // frames have run, as the instances belong to a run of the tree.
    static URZ_HareGrazeTask* GrazeOf(const ARZ_HareCharacter* Hare)
    {
        const URZ_StateTreeComponent* Brain = Hare ? Hare->StateTreeComponent.Get() : nullptr;
        return Brain && !Brain->GetTaskInstances().IsEmpty() ? Cast<URZ_HareGrazeTask>(Brain->GetTaskInstances()[0].Get()) : nullptr;
    }

    UClass* HareClass = nullptr;
};
}

TEST_F(FHare, ContentHareIsPossessedAndRunsItsGrazingTree)
{
    ARZ_HareCharacter* Hare = SpawnHare(FVector(100.0, 200.0, 0.0));
    ASSERT_NE(Hare, nullptr);
    Frames(2);
    EXPECT_NE(Cast<ATarnwickAIController>(Hare->GetController()), nullptr);
    ASSERT_NE(Hare->StateTreeComponent, nullptr);
    EXPECT_TRUE(Hare->StateTreeComponent->IsRunning());
    const URZ_HareGrazeTask* Graze = GrazeOf(Hare);
    ASSERT_NE(Graze, nullptr);
    // The content's tuning reached the run's copy of the task.
    EXPECT_FLOAT_EQ(Graze->GrazeRadius, 800.0f);
    EXPECT_FLOAT_EQ(Graze->MaxGrazeSeconds, 6.0f);
    // Home is the place where the run began, compared in X and Y only because the capsule's centre
    // is above the ground.
    EXPECT_NEAR(Graze->GetHome().X, 100.0, 1.0);
    EXPECT_NEAR(Graze->GetHome().Y, 200.0, 1.0);
}

TEST_F(FHare, HareGrazesThenHopsAroundItsHomeAndNeverStrays)
{
    ARZ_HareCharacter* Hare = SpawnHare(FVector(-300.0, 400.0, 0.0));
    ASSERT_NE(Hare, nullptr);
    Frames(2);
    const URZ_HareGrazeTask* Graze = GrazeOf(Hare);
    ASSERT_NE(Graze, nullptr);
    const FVector Home = Graze->GetHome();
    // Grazing first: it stays put for at least the shortest graze (2 s).
    Frames(50);
    // 1500 frames stand for 50 s, so the 52 frames run so far are about 1.7 s, still inside the
    // shortest graze of 2 s.
    EXPECT_EQ(Graze->GetHopCount(), 0);
    EXPECT_LT(FVector::Dist2D(Hare->GetActorLocation(), Home), 5.0);
    // The first hop starts within 6 s; each graze after it lasts at most 6 s and each hop, at most
    // 16 m at 2 m/s, 8 s: 50 s hold at least three hops.
    double Farthest = 0.0;
    int32 FramesHopping = 0;
    constexpr int32 Seconds50 = 1500;
    for (int32 Frame = 0; Frame < Seconds50; ++Frame)
    {
        FWorldGenerationFixture::Frame();
        Farthest = std::max(Farthest, FVector::Dist2D(Hare->GetActorLocation(), Home));
        if (Graze->IsHopping()) ++FramesHopping;
    }
    EXPECT_GE(Graze->GetHopCount(), 3);
    EXPECT_GT(Farthest, 50.0) << "the hare never left its home";
    // The bound is the 800 grazing radius plus 60 units of slack, 860 in all.
    EXPECT_LE(Farthest, 800.0 + 50.0 + 10.0) << "the hare strayed beyond its grazing radius";
    EXPECT_GT(FramesHopping, 0);
    // Together with the check above, this shows that the hare alternates: some frames are spent
    // hopping, but not all of them.
    EXPECT_LT(FramesHopping, Seconds50) << "the hare never stopped to graze";
    // It walks on the floor: neither falls through nor flies off.
    EXPECT_NEAR(Hare->GetActorLocation().Z - Hare->GetCapsuleComponent()->GetScaledCapsuleHalfHeight(), 0.0, 5.0);
}

TEST_F(FHare, HarePlacedWithItsCapsuleInTheFloorStandsUpOnItAndHops)
{
    // As population places it: the actor at the spawn point on the ground.
    FActorSpawnParameters Params;
    // This test goes around SpawnHare because that would lift the hare clear. Here the capsule's
    // centre is put at Z 0, so its lower half begins inside the floor.
    Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButAlwaysSpawn;
    ARZ_HareCharacter* Hare = World->SpawnActor<ARZ_HareCharacter>(HareClass, FVector(500.0, -500.0, 0.0), FRotator::ZeroRotator, Params);
    ASSERT_NE(Hare, nullptr);
    const double HalfHeight = Hare->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
    Frames(3);
    // The height of the capsule's lowest point, which should lie between the floor and 5 units
    // above it once the hare has stood up.
    const double Feet = Hare->GetActorLocation().Z - HalfHeight;
    EXPECT_GE(Feet, 0.0);
    EXPECT_LE(Feet, 5.0);
    EXPECT_FALSE(Hare->StandClearOfFloor()) << "standing on the floor is not being stuck in it";
    const URZ_HareGrazeTask* Graze = GrazeOf(Hare);
    ASSERT_NE(Graze, nullptr);
    double Farthest = 0.0;
    // 400 frames are about 13 s, more than twice the longest graze of 6 s, so a hop has to begin
    // within them.
    for (int32 Frame = 0; Frame < 400; ++Frame)
    {
        FWorldGenerationFixture::Frame();
        Farthest = std::max(Farthest, FVector::Dist2D(Hare->GetActorLocation(), Graze->GetHome()));
    }
    EXPECT_GE(Graze->GetHopCount(), 1);
    EXPECT_GT(Farthest, 50.0) << "the hare did not get going after it stood up";
}

TEST_F(FHare, LeavingTheStateStopsAHopUnderWay)
{
    ARZ_HareCharacter* Hare = SpawnHare(FVector(0.0, 0.0, 0.0));
    ASSERT_NE(Hare, nullptr);
    Frames(2);
    const URZ_HareGrazeTask* Graze = GrazeOf(Hare);
    ASSERT_NE(Graze, nullptr);
    // Declared outside the loop so that the failure message can tell how many frames were tried.
    int32 Frame = 0;
    for (; Frame < 400 && !Graze->IsHopping(); ++Frame) FWorldGenerationFixture::Frame();
    ASSERT_TRUE(Graze->IsHopping()) << "no hop within " << Frame << " frames";
    AAIController* Controller = Cast<AAIController>(Hare->GetController());
    ASSERT_NE(Controller, nullptr);
    // Confirms that the move is under way, so the Idle status below can only come from stopping
    // the tree.
    EXPECT_EQ(Controller->GetMoveStatus(), EPathFollowingStatus::Moving);
    Hare->StateTreeComponent->StopStateTree();
    EXPECT_FALSE(Hare->StateTreeComponent->IsRunning());
    // No frame runs between the stop and this check: leaving the state must end the move inside
    // the call.
    EXPECT_EQ(Controller->GetMoveStatus(), EPathFollowingStatus::Idle);
}

TEST_F(FHare, TwoHaresInOneSpotGrazeAlikeAndAnotherSpotDiffers)
{
    // The draws follow where the run began, not the order hares were made in.
    auto HopsAt = [this](const FVector& Feet) {
        ARZ_HareCharacter* Hare = SpawnHare(Feet);
        Frames(2);
        const URZ_HareGrazeTask* Graze = GrazeOf(Hare);
        TArray<int32> FirstHopFrames;
        int32 Hops = 0;
        for (int32 Frame = 0; Frame < 600 && Graze; ++Frame)
        {
            FWorldGenerationFixture::Frame();
            if (Graze->GetHopCount() != Hops) FirstHopFrames.Add(Frame);
            Hops = Graze->GetHopCount();
        }
        // The hare is removed before the next run, so that a second one at the same spot does not
        // start inside it.
        Hare->Destroy();
        return FirstHopFrames;
    };
    const TArray<int32> First = HopsAt(FVector(1000.0, 1000.0, 0.0));
    const TArray<int32> Again = HopsAt(FVector(1000.0, 1000.0, 0.0));
    const TArray<int32> Elsewhere = HopsAt(FVector(-2000.0, 1500.0, 0.0));
    // Two empty lists would also be equal, so there must be at least one hop before the comparison
    // means anything.
    ASSERT_FALSE(First.IsEmpty());
    EXPECT_EQ(First, Again);
    EXPECT_NE(First, Elsewhere);
}
