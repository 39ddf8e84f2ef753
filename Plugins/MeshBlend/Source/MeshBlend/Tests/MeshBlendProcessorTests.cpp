// Blend ids: the bands and their counters, conflicts on the overlap grid, the reserve ids and the
// last fallback, the writes into custom data and the resume inside an actor.

#include "GameWorldTestFixture.h"
#include "HAL/PlatformTime.h"
#include "MeshBlendActivatorSubsystem.h"
#include "MeshBlendProcessor.h"
#include "MeshBlendTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A box of 10 units whose corner is at (X, Y, 0).
FBox BoxAt(double X, double Y, double Size = 10.0)
{
    // The extent follows from the corner: BoxAt(10, 0) spans X from 10 to 20 and so shares the
    // plane X = 10 with BoxAt(0, 0).
    return FBox(FVector(X, Y, 0.0), FVector(X + Size, Y + Size, Size));
}

UMeshBlendProcessor* NewProcessor()
{
    // A new processor has its counters at the band starts and no boxes recorded, so no test
    // depends on the ids another has used.
    return NewObject<UMeshBlendProcessor>(GetTransientPackage());
}

// A deadline that is never reached, for activations that must run to their end.
constexpr double FarFuture = 1.0e30;
}

TEST(MeshBlendProcessor, EachBandsCounterStepsByTwoAndWrapsWithinItsBand)
{
    struct FBandCase
    {
        EAutoBlendOption Option;
        int32 Start;
    };
    // Each band has 53 values: 7 to 59, 70 to 122, 133 to 185 and 196 to 248. The gaps between
    // them keep the bands apart, and the reserve ids 61 to 63 lie in the first gap.
    const FBandCase Cases[] = {{EAutoBlendOption::Small, 7}, {EAutoBlendOption::Medium, 70}, {EAutoBlendOption::Large, 133}, {EAutoBlendOption::Extra_Large, 196}};
    for (const FBandCase& Case : Cases)
    {
        UMeshBlendProcessor* Processor = NewProcessor();
        std::vector<int32> Ids;
        // A cycle is 53 ids, and the 54th shows the wrap. For Small the order is 7, 9, ... 59,
        // then 8, 10, ... 58, then 7 again.
        for (int32 Index = 0; Index < 54; ++Index) Ids.push_back(Processor->GetNextBlendId(Case.Option));
        EXPECT_EQ(Ids[0], Case.Start);
        EXPECT_EQ(Ids[1], Case.Start + 2);
        EXPECT_EQ(Ids[26], Case.Start + 52) << "the last even step";
        EXPECT_EQ(Ids[27], Case.Start + 1) << "the 28th id is the band's second value";
        EXPECT_EQ(Ids[52], Case.Start + 51);
        EXPECT_EQ(Ids[53], Case.Start) << "after 53 ids the counter is back at the start";
        std::vector<int32> Cycle(Ids.begin(), Ids.begin() + 53);
        std::sort(Cycle.begin(), Cycle.end());
        // Sorted, one cycle must be the band's values in a row, which rules out both a repeated
        // and a skipped id.
        for (int32 Index = 0; Index < 53; ++Index) EXPECT_EQ(Cycle[Index], Case.Start + Index) << "every value of the band once a cycle";
    }
    UMeshBlendProcessor* Processor = NewProcessor();
    // Disabled has no band: it gives 0, and the small counter stays where it was.
    EXPECT_EQ(Processor->GetNextBlendId(EAutoBlendOption::Disabled), 0);
    EXPECT_EQ(Processor->NextSmallId, 7);
}

TEST(MeshBlendProcessor, IdsOfMeshesThatMeetDifferAndTouchingCounts)
{
    UMeshBlendProcessor* Processor = NewProcessor();
    EXPECT_EQ(Processor->AssignAutoBlendId(BoxAt(0, 0), EAutoBlendOption::Small), 7);
    EXPECT_EQ(Processor->AssignAutoBlendId(BoxAt(0, 0), EAutoBlendOption::Small), 9) << "the next counter value, meeting or not";

    // Medium: the 54th box takes 70 again, unless it meets the first box recorded under 70.
    UMeshBlendProcessor* Medium = NewProcessor();
    EXPECT_EQ(Medium->AssignAutoBlendId(BoxAt(0, 0), EAutoBlendOption::Medium), 70);
    // These 52 boxes lie 100000 units apart, so each gets its id at the first attempt: 72, 74 and
    // so on. That uses up the cycle and brings the counter back to 70.
    for (int32 Index = 1; Index < 53; ++Index) Medium->AssignAutoBlendId(BoxAt(100000.0 * Index, 0), EAutoBlendOption::Medium);
    // The counter offers 70 first, but this box starts at X = 10, where 70's box ends. The next
    // value, 72, has its only box at X = 100000 and is taken.
    EXPECT_EQ(Medium->AssignAutoBlendId(BoxAt(10, 0), EAutoBlendOption::Medium), 72) << "a box touching the face of 70's box conflicts";
    EXPECT_EQ(Medium->AssignAutoBlendId(BoxAt(10.001 + 1000, 0), EAutoBlendOption::Medium), 74) << "apart from the boxes of 74";
}

TEST(MeshBlendProcessor, GridCellsFloorTowardsNegativeInfinityAndBoxesAcrossABorderAreFoundFromEitherSide)
{
    struct FCellCase
    {
        double Coordinate;
        int32 Cell;
    };
    // Cells are 10000 units wide. Truncating instead of flooring would put -0.5 into cell 0 and
    // make that cell twice as wide as the others.
    const FCellCase Cases[] = {{0.0, 0}, {9999.0, 0}, {10000.0, 1}, {-0.5, -1}, {-10000.0, -1}, {-10000.5, -2}};
    for (const FCellCase& Case : Cases) EXPECT_EQ(FBlendValueBucket::CellOf(Case.Coordinate), Case.Cell) << Case.Coordinate;

    FBlendValueBucket Bucket;
    // The box crosses the border at X = 10000 and the one at Y = 0, so it is entered in four
    // cells. A query then finds it from whichever of them it lies in.
    Bucket.AddBox(FBox(FVector(9990, -5, 0), FVector(10010, 5, 10)));
    EXPECT_EQ(Bucket.GridCells.Num(), 4) << "cells (0,-1) (1,-1) (0,0) (1,0)";
    EXPECT_TRUE(Bucket.Overlaps(FBox(FVector(9980, 0, 0), FVector(9991, 1, 1)))) << "found from the left cell";
    EXPECT_TRUE(Bucket.Overlaps(FBox(FVector(10005, -3, 0), FVector(10020, -2, 1)))) << "found from the right cell";
    // The grid divides X and Y only. This query reaches the same cells, so the boxes themselves
    // must be compared to tell Z 11 to 20 from Z 0 to 10.
    EXPECT_FALSE(Bucket.Overlaps(FBox(FVector(9990, -5, 11), FVector(10010, 5, 20)))) << "height apart";
}

TEST(MeshBlendProcessor, WhenEveryBandAttemptAndReserveConflictsTheNextCounterValueIsReturnedUnrecorded)
{
    UMeshBlendProcessor* Processor = NewProcessor();
    const FBox Box = BoxAt(0, 0);
    // 53 band ids and the three reserves all hold a box that meets Box.
    for (int32 Id = 7; Id <= 59; ++Id) Processor->BlendValueBucket.FindOrAdd(static_cast<uint8>(Id)).AddBox(Box);
    // The reserves are still empty here. Each of these three calls records the box under the
    // reserve it returns, which makes the next call move on to the following one.
    EXPECT_EQ(Processor->AssignAutoBlendId(Box, EAutoBlendOption::Small), 61) << "the band conflicts: the first reserve";
    EXPECT_EQ(Processor->AssignAutoBlendId(Box, EAutoBlendOption::Small), 62);
    EXPECT_EQ(Processor->AssignAutoBlendId(Box, EAutoBlendOption::Small), 63);
    const int32 CounterBefore = Processor->NextSmallId;
    // 21 attempts consume 21 counter values; the fallback is the 22nd.
    UMeshBlendProcessor* Reference = NewProcessor();
    // A second processor replays the counter from the same position, because the counter wraps
    // inside the band and the expected id is not a plain sum.
    Reference->NextSmallId = CounterBefore;
    for (int32 Attempt = 0; Attempt < 21; ++Attempt) Reference->GetNextBlendId(EAutoBlendOption::Small);
    const uint8 Fallback = Reference->GetNextBlendId(EAutoBlendOption::Small);
    TMap<uint8, int32> CellsBefore;
    // Box lies wholly in cell (0, 0), so each bucket that holds it has that cell and its count
    // there shows whether a box was added.
    for (const auto& [Id, Bucket] : Processor->BlendValueBucket) CellsBefore.Add(Id, Bucket.GridCells.FindChecked(FIntPoint(0, 0)).Num());
    EXPECT_EQ(Processor->AssignAutoBlendId(Box, EAutoBlendOption::Small), Fallback);
    for (const auto& [Id, Bucket] : Processor->BlendValueBucket)
    {
        // The lookup in CellsBefore also fails if the call has created a bucket for a new id.
        EXPECT_EQ(Bucket.GridCells.FindChecked(FIntPoint(0, 0)).Num(), CellsBefore.FindChecked(Id)) << "no bucket records the box, id " << Id;
    }
}

TEST(MeshBlendProcessor, TheWrittenValueIsTheIdOver255)
{
    // Exact equality pins the arithmetic: the product is formed in double and narrowed to float
    // once, at the end.
    EXPECT_EQ(UMeshBlendProcessor::BlendIdToFloat(7), static_cast<float>(7.0 * (1.0 / 255.0)));
    // Scaling by 255 and rounding must give back the same id, or two neighbouring ids could be
    // read as one.
    for (int32 Id = 7; Id <= 252; ++Id) EXPECT_EQ(std::lround(UMeshBlendProcessor::BlendIdToFloat(static_cast<uint8>(Id)) * 255.0), Id);
}

using FMeshBlendProcessorWorldTest = FPlayingGameWorldTest;

TEST_F(FMeshBlendProcessorWorldTest, ActivatingAnActorWritesItsIdsAndMarksItOnce)
{
    UStaticMesh* Mesh = MakeBlendMesh();
    AActor* Actor = SpawnBlendActor(World, Mesh, FVector(0, 0, 0));
    UStaticMeshComponent* Component = Cast<UStaticMeshComponent>(Actor->GetRootComponent());
    UMeshBlendProcessor* Processor = NewProcessor();
    // The processor is new and the actor is its first, so the actor's component gets 7, the first
    // small id.
    ASSERT_TRUE(Processor->ActivateActor(Actor, FarFuture));
    ASSERT_GE(Component->GetCustomPrimitiveData().Data.Num(), 1);
    EXPECT_EQ(Component->GetCustomPrimitiveData().Data[0], UMeshBlendProcessor::BlendIdToFloat(7));
    EXPECT_TRUE(Component->ComponentHasTag(MeshBlendNames::AutoBlendHasPrimitiveData));

    // Finished again (after its marker went), the actor keeps a single marker.
    Component->ComponentTags.Remove(MeshBlendNames::AutoBlendHasPrimitiveData);
    ASSERT_TRUE(Processor->ActivateActor(Actor, FarFuture));
    int32 Markers = 0;
    for (const FName& Tag : Actor->Tags) Markers += Tag == MeshBlendNames::AutoBlendHasPrimitiveData ? 1 : 0;
    EXPECT_EQ(Markers, 1);
}

TEST_F(FMeshBlendProcessorWorldTest, AnInstancedComponentCutShortByTheDeadlineResumesAtItsInstance)
{
    UStaticMesh* Mesh = MakeBlendMesh(5.0, 2);
    AActor* Actor = SpawnBlendActor(World, Mesh, FVector(0, 0, 0));
    UInstancedStaticMeshComponent* Instances = NewObject<UInstancedStaticMeshComponent>(Actor);
    Instances->SetStaticMesh(Mesh);
    // Room for indices 0 and 1 only. The id goes to index 2, so the processor has to widen the
    // custom data to 3 floats before it writes.
    Instances->SetNumCustomDataFloats(2);
    for (int32 Index = 0; Index < 50; ++Index) Instances->AddInstance(FTransform(FVector(0, 1000.0 * Index, 0)));
    Instances->RegisterComponent();

    UMeshBlendProcessor* Processor = NewProcessor();
    EXPECT_FALSE(Processor->ActivateActor(Actor, FPlatformTime::Seconds() - 1.0)) << "a deadline already past stops at once";
    EXPECT_EQ(Processor->NextComponentIndex, 0);
    // Stop before instance 40, then go on.
    Processor->ActiveActor = Actor;
    // These fields form the resume point: the actor, the component in its list and the instance in
    // that component. Components before this index are passed over, so the root uses up no id and
    // instance 40 gets 7, the first one.
    Processor->NextComponentIndex = Actor->GetComponents().IndexOfByKey(Instances);
    Processor->NextInstanceIndex = 40;
    ASSERT_TRUE(Processor->ActivateActor(Actor, FarFuture));
    EXPECT_EQ(Instances->GetNumCustomDataFloats(), 3) << "room for data index 2, the floats before kept";
    EXPECT_EQ(Instances->GetCustomData(39)[2], 0.0f) << "instances before the resume point are not written again";
    EXPECT_EQ(Instances->GetCustomData(40)[2], UMeshBlendProcessor::BlendIdToFloat(7));
    EXPECT_EQ(Instances->GetCustomData(41)[2], UMeshBlendProcessor::BlendIdToFloat(9)) << "each instance its own id";
    EXPECT_TRUE(Instances->ComponentHasTag(MeshBlendNames::AutoBlendHasPrimitiveData));
}

// The boxes of an actor whose ids are reset or who is destroyed no longer count as conflicts.
TEST_F(FMeshBlendProcessorWorldTest, AResetOrDestroyedActorsBoxesLeaveTheBuckets)
{
    UStaticMesh* Mesh = MakeBlendMesh();
    UMeshBlendActivatorSubsystem* Activator = UMeshBlendActivatorSubsystem::GetInstance(World);
    ASSERT_NE(Activator, nullptr);
    UMeshBlendActivatorLogic* Logic = Activator->GetLogic();
    // The activator's own processor, since ResetActor and the destruction of an actor have to
    // reach the buckets through the activator.
    UMeshBlendProcessor* Processor = Logic->MeshBlendProcessor;
    const FBox Where(FVector(-50, -50, -50), FVector(50, 50, 50));

    struct FCase
    {
        const char* Name;
        bool bDestroy;
        bool bSoftReset;
    };
    const FCase Cases[] = {{"hard reset", false, false}, {"soft reset", false, true}, {"destroyed", true, false}};
    for (const FCase& Case : Cases)
    {
        // Boxes left from the case before lie at the same place and could make the first id
        // conflict.
        Processor->Reset();
        AActor* Actor = SpawnBlendActor(World, Mesh, FVector(0, 0, 0));
        // The counter holds the id to be given next, so reading it before the activation tells
        // which bucket to look in. With the buckets reset, nothing makes the processor skip that
        // id.
        const int32 Counter = Processor->NextSmallId;
        ASSERT_TRUE(Processor->ActivateActor(Actor, FarFuture)) << Case.Name;
        const uint8 Id = static_cast<uint8>(Counter);
        // Without a recorded box here, the check after the reset would pass for nothing.
        ASSERT_TRUE(Processor->BlendValueBucket.FindChecked(Id).Overlaps(Where)) << Case.Name;
        if (Case.bDestroy) Actor->Destroy();
        else EXPECT_TRUE(Logic->ResetActor(Actor, Case.bSoftReset)) << Case.Name;
        // The bucket itself must still exist, as FindChecked requires; only the actor's box has
        // left it.
        EXPECT_FALSE(Processor->BlendValueBucket.FindChecked(Id).Overlaps(Where)) << Case.Name;
    }
}
