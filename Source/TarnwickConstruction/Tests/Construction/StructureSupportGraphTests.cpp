/*
 * Checks how support spreads through a graph of building pieces: sockets lying close enough to a
 * body link two pieces, grounded pieces supply support, and the others receive what is left after
 * a loss for distance. The tests feed records in with UpdateRecord and RemoveRecord, which change
 * the contacts at once, then drive Advance in budgeted steps and draw the outcome with
 * TakeResults. Settle wraps that loop for tests that need supports and not just contacts. A
 * changed record puts work back in hand, so supports and chains are read after settling again.
 */
#include "Construction/RZ_StructureSupportGraph.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// A piece whose body is a 20-unit cube at Location and whose sockets sit Reach units out along each axis.
FRZ_StructureSupportInput Block(int32 Id, const FVector& Location, bool bGrounded = false, double Reach = 100.0)
{
    // Location and BodyTransform are independent: distance loss is measured between Locations,
    // while contact is tested against the body, and some tests move one without the other. With
    // the default Reach of 100, two blocks 100 units apart on an axis each put a socket at the
    // other's centre, so they touch from both sides.
    FRZ_StructureSupportInput Input;
    Input.Id = Id;
    Input.Location = Location;
    Input.BodyTransform.SetTranslation(Location);
    // The bounds are in the body's own space, around zero; the translation carries them to
    // Location. Adding Location here as well would shift the body twice.
    Input.BodyBounds = FBox(FVector(-10.0, -10.0, -10.0), FVector(10.0, 10.0, 10.0));
    Input.bHasBody = true;
    Input.bReady = true;
    Input.bCanCollapse = true;
    Input.bGrounded = bGrounded;
    for (const FVector& Axis : {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)})
    {
        Input.Sockets.Add(Location + Axis * Reach);
        Input.Sockets.Add(Location - Axis * Reach);
    }
    return Input;
}

// Gives each test a fresh graph. Tests that loop over several cases call ResetGraph first, since
// records left from the previous case reuse the same identifiers and places and could still link.
class FSupportGraph : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Graph = NewObject<URZ_StructureSupportGraph>(GetTransientPackage());
        // The fixture holds a plain pointer that the garbage collector cannot see, so the root set
        // is what keeps the graph alive during a test.
        Graph->AddToRoot();
    }
    void TearDown() override
    {
        // Unrooting has to come first: the engine does not accept a rooted object being marked as
        // garbage.
        Graph->RemoveFromRoot();
        Graph->MarkAsGarbage();
        CollectGarbage();
    }

    // Advances until settled and answers every result by identifier (the last one given).
    TMap<int32, FRZ_StructureSupportResult> Settle()
    {
        TMap<int32, FRZ_StructureSupportResult> ById;
        // Untaken results count as pending work, so they must be drained inside the loop or it
        // would not end before the cap. The 1000 rounds turn a graph that fails to settle into a
        // failed expectation instead of a hang.
        for (int32 Round = 0; Round < 1000 && Graph->HasPendingWork(); ++Round)
        {
            Graph->Advance(50.0);
            for (const FRZ_StructureSupportResult& Result : Graph->TakeResults(1000)) ById.Add(Result.Id, Result);
        }
        EXPECT_FALSE(Graph->HasPendingWork());
        return ById;
    }

    URZ_StructureSupportGraph* Graph = nullptr;
};

TEST_F(FSupportGraph, ABudgetOfNothingDoesNothing)
{
    Graph->UpdateRecord(Block(1, FVector(0, 0, 0), true));
    Graph->Advance(0.0);
    Graph->Advance(-3.0);
    // Pending work and phase are separate answers: work can be owed while the phase is still Idle,
    // because no pass has begun. Loops that wait for Idle therefore have to advance once before
    // they test it.
    EXPECT_TRUE(Graph->HasPendingWork());
    EXPECT_EQ(Graph->GetPhase(), ERZ_StructureSupportPhase::Idle);
    EXPECT_TRUE(Graph->TakeResults(10).IsEmpty());

    // A record with identifier -1 is dropped without a trace, so the count stays at the one valid
    // piece.
    FRZ_StructureSupportInput Nobody = Block(-1, FVector(0, 0, 0));
    Graph->UpdateRecord(Nobody);
    EXPECT_EQ(Graph->GetRecordCount(), 1);
}

TEST_F(FSupportGraph, ALonePieceStandsOnlyOnTheGround)
{
    Graph->UpdateRecord(Block(1, FVector(0, 0, 0), true));
    Graph->UpdateRecord(Block(2, FVector(5000, 0, 0), false));
    const TMap<int32, FRZ_StructureSupportResult> Results = Settle();
    // Indexing a TMap with a missing key halts the program, so the count is asserted before the
    // results are read.
    ASSERT_EQ(Results.Num(), 2);
    EXPECT_EQ(Results[1].Support, 100.0f);
    EXPECT_FALSE(Results[1].bFailing);
    EXPECT_TRUE(Results[1].bGrounded);
    EXPECT_EQ(Results[2].Support, 0.0f);
    EXPECT_TRUE(Results[2].bFailing);
    EXPECT_EQ(Results[2].Location, FVector(5000, 0, 0));
    EXPECT_EQ(Graph->GetContactCount(), 0);
}

TEST_F(FSupportGraph, SupportFallsWithDistanceAndLessSoStraightUp)
{
    struct FCase
    {
        const char* Name;
        FVector Offset;
        double Reach;
        float Expected;
    };
    // Level and downward links keep 1 - distance / 500 of the support, so 100 units leave 100 *
    // 0.8 = 80. Straight up, the same 100 units cost 12.5 instead of 20. At 500 units the result
    // reaches 0, and at 600 it stays 0 instead of going to -20.
    const FCase Cases[] = {
        {"level", FVector(100, 0, 0), 100.0, 80.0f},
        {"straight up", FVector(0, 0, 100), 100.0, 87.5f},
        {"straight down", FVector(0, 0, -100), 100.0, 80.0f},
        {"exactly 500 units", FVector(500, 0, 0), 500.0, 0.0f},
        {"beyond 500 units", FVector(600, 0, 0), 600.0, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        Graph->ResetGraph();
        FRZ_StructureSupportInput Ground = Block(1, FVector(0, 0, 0), true, Case.Reach);
        // The ground's one socket sits at the other piece's centre, and that piece also has a
        // socket reaching back to the ground. Contact from both sides must still give a single
        // neighbour, which the neighbour count below checks.
        Ground.Sockets = {Case.Offset};
        Graph->UpdateRecord(Ground);
        Graph->UpdateRecord(Block(2, Case.Offset, false, Case.Reach));
        const TMap<int32, FRZ_StructureSupportResult> Results = Settle();
        ASSERT_TRUE(Results.Contains(2)) << Case.Name;
        ASSERT_EQ(Graph->GetNeighborLocations(2).Num(), 1) << Case.Name;
        const float Expected = Case.Expected;
        EXPECT_NEAR(Results[2].Support, Expected, 1e-3) << Case.Name;
        // A piece fails below a support of 10, so 80 and 87.5 stand while both 0 cases fail.
        EXPECT_EQ(Results[2].bFailing, Expected < 10.0f) << Case.Name;
    }
}

TEST_F(FSupportGraph, AGainOfOneHundredthOrLessIsNotTaken)
{
    struct FCase
    {
        float SecondGround;
        float Expected;
        int32 SupportedBy;
    };
    // Both grounds stand at the target's own location (no loss); the first one found supports it first.
    for (const FCase& Case : {FCase{50.01f, 50.0f, 1}, FCase{50.02f, 50.02f, 2}})
    {
        Graph->ResetGraph();
        FRZ_StructureSupportInput First = Block(1, FVector(0, 0, 0), true);
        First.MaxSupport = 50.0f;
        FRZ_StructureSupportInput Second = Block(2, FVector(0, 0, 0), true);
        // Moving just the body keeps the loss at zero but parts the contacts: the target's body is
        // at 100 and this one at 200. The first ground's nearest socket, at x = 100, is 90 units
        // from this body's face at 190, so the two grounds do not link to each other.
        Second.BodyTransform.SetTranslation(FVector(200, 0, 0));
        Second.Sockets = {};
        Second.MaxSupport = Case.SecondGround;
        FRZ_StructureSupportInput Target = Block(3, FVector(0, 0, 0));
        Target.BodyTransform.SetTranslation(FVector(100, 0, 0));
        Target.Sockets = {FVector(0, 0, 0), FVector(200, 0, 0)};
        Graph->UpdateRecord(First);
        Graph->UpdateRecord(Second);
        Graph->UpdateRecord(Target);
        const TMap<int32, FRZ_StructureSupportResult> Results = Settle();
        ASSERT_TRUE(Results.Contains(3));
        // The target first holds 50 from piece 1. An offer of 50.01 is a gain of about 0.01 and is
        // refused, so both value and supporter stay; 50.02 exceeds the threshold and replaces
        // both.
        EXPECT_EQ(Results[3].Support, Case.Expected) << Case.SecondGround;
        const TArray<FRZ_StructureSupportResult> Chain = Graph->GetSupportChain(3);
        ASSERT_EQ(Chain.Num(), 2);
        EXPECT_EQ(Chain[1].Id, Case.SupportedBy) << Case.SecondGround;
    }
}

TEST_F(FSupportGraph, AGroupWithAPieceNotReadyReportsNoFailure)
{
    FRZ_StructureSupportInput Waiting = Block(1, FVector(0, 0, 0));
    Waiting.bReady = false;
    Graph->UpdateRecord(Waiting);
    Graph->UpdateRecord(Block(2, FVector(100, 0, 0)));
    TMap<int32, FRZ_StructureSupportResult> Results = Settle();
    ASSERT_EQ(Results.Num(), 2);
    // Neither piece is grounded and the support is 0, which would normally mean failure. One
    // unready member holds back the verdict for its whole group, including the ready piece 2.
    EXPECT_FALSE(Results[1].bFailing);
    EXPECT_FALSE(Results[2].bFailing);
    EXPECT_EQ(Results[2].Support, 0.0f);

    // Readiness alone counts as a change: nothing has moved, yet both pieces are computed again
    // and now fail.
    Waiting.bReady = true;
    Graph->UpdateRecord(Waiting);
    Results = Settle();
    EXPECT_TRUE(Results[1].bFailing);
    EXPECT_TRUE(Results[2].bFailing);
}

TEST_F(FSupportGraph, ResultsWaitUntilTakenAndAChangeDiscardsThem)
{
    Graph->UpdateRecord(Block(1, FVector(0, 0, 0), true));
    Graph->UpdateRecord(Block(2, FVector(100, 0, 0)));
    // One pass over the (single) group, however many calls it takes.
    do Graph->Advance(50.0);
    while (Graph->GetPhase() != ERZ_StructureSupportPhase::Idle);
    ASSERT_TRUE(Graph->HasPendingWork()); // two results wait
    // Asking for zero results takes none and leaves both waiting.
    EXPECT_TRUE(Graph->TakeResults(0).IsEmpty());
    const TArray<FRZ_StructureSupportResult> One = Graph->TakeResults(1);
    ASSERT_EQ(One.Num(), 1);
    EXPECT_TRUE(Graph->HasPendingWork());

    // A change throws the untaken result away; the group is reported again.
    Graph->UpdateRecord(Block(3, FVector(0, 100, 0)));
    // Piece 3 touches the ground piece and joins its group, so three results come back: the new
    // piece, the one already taken and the one discarded.
    const TMap<int32, FRZ_StructureSupportResult> Again = Settle();
    EXPECT_EQ(Again.Num(), 3);
    EXPECT_NEAR(Again[3].Support, 80.0f, 1e-4);

    const TArray<FRZ_StructureSupportResult> None = Graph->TakeResults(5);
    EXPECT_TRUE(None.IsEmpty());
    EXPECT_FALSE(Graph->HasPendingWork());
}

TEST_F(FSupportGraph, ASocketOnACladdingBodyLinksToItsRootPiece)
{
    FRZ_StructureSupportInput Root = Block(1, FVector(0, 0, 0), true);
    Root.Sockets = {};
    FRZ_StructureSupportInput Cladding = Block(2, FVector(0, 0, 50));
    Cladding.ParentId = 1;
    Cladding.Sockets = {};
    FRZ_StructureSupportInput Beam = Block(3, FVector(0, 0, 100));
    // The socket at z = 55 is inside the cladding's body, which spans 40 to 60, but 45 units above
    // the root's top face at 10. That is beyond the 40-unit reach, so the link can come about only
    // through the cladding.
    Beam.Sockets = {FVector(0, 0, 55)};
    Graph->UpdateRecord(Cladding);
    Graph->UpdateRecord(Beam);
    EXPECT_EQ(Graph->GetContactCount(), 0); // the root is not there yet
    Graph->UpdateRecord(Root);
    // The neighbour is the root's Location, not the cladding's at z = 50. The loss therefore
    // covers the full 100 units up from the root, giving 87.5. The cladding itself gets no link
    // and a support of 0.
    ASSERT_EQ(Graph->GetNeighborLocations(3), TArray<FVector>{FVector(0, 0, 0)});
    EXPECT_TRUE(Graph->GetNeighborLocations(2).IsEmpty());
    TMap<int32, FRZ_StructureSupportResult> Results = Settle();
    EXPECT_NEAR(Results[3].Support, 87.5f, 1e-4);
    EXPECT_EQ(Results[2].Support, 0.0f);

    // Removing the root also drops the link made through its cladding, although the cladding's
    // record remains. Adding the root again restores that link without the beam or cladding being
    // updated.
    Graph->RemoveRecord(1);
    EXPECT_TRUE(Graph->GetNeighborLocations(3).IsEmpty());
    Results = Settle();
    EXPECT_TRUE(Results.Contains(2));
    EXPECT_TRUE(Results[3].bFailing);

    Graph->UpdateRecord(Root);
    EXPECT_EQ(Graph->GetNeighborLocations(3), TArray<FVector>{FVector(0, 0, 0)});
    Graph->RemoveRecord(77); // unknown: ignored
    EXPECT_EQ(Graph->GetRecordCount(), 3);
}

TEST_F(FSupportGraph, ASocketTouchesWithinFortyUnitsOfABodyInTheBodysOwnSpace)
{
    struct FCase
    {
        double Scale;
        double Gap; // in world units, from the body's face
        bool bTouches;
    };
    // Distances are measured in the body's space: a body scaled by 2 lets a socket twice as far touch.
    for (const FCase& Case : {FCase{1.0, 40.0, true}, FCase{1.0, 40.01, false}, FCase{1.0, 0.0, true}, FCase{2.0, 80.0, true},
                              FCase{2.0, 80.02, false}})
    {
        Graph->ResetGraph();
        FRZ_StructureSupportInput Plate = Block(1, FVector(0, 0, 0));
        Plate.Sockets = {};
        Plate.BodyTransform.SetScale3D(FVector(Case.Scale, 1.0, 1.0));
        FRZ_StructureSupportInput Probe = Block(2, FVector(300, 0, 0));
        // With no body on the probe and no sockets on the plate, the probe's socket against the
        // plate is the one contact that can arise.
        Probe.bHasBody = false;
        // At scale 2 the face is at x = 20, so a gap of 80 puts the socket at 100, which is 50 in
        // body space and 40 from the face at 10. A gap of 80.02 becomes 40.01 and misses.
        Probe.Sockets = {FVector(10.0 * Case.Scale + Case.Gap, 0, 0)};
        Graph->UpdateRecord(Plate);
        Graph->UpdateRecord(Probe);
        EXPECT_EQ(Graph->GetContactCount(), Case.bTouches ? 1 : 0) << Case.Scale << " " << Case.Gap;
    }
}

TEST_F(FSupportGraph, TheChainRunsToTheGroundOnceSettled)
{
    for (int32 Id = 1; Id <= 4; ++Id) Graph->UpdateRecord(Block(Id, FVector(0, 0, 100.0 * (Id - 1)), Id == 1));
    EXPECT_TRUE(Graph->GetSupportChain(4).IsEmpty()); // work pending
    Settle();
    const TArray<FRZ_StructureSupportResult> Chain = Graph->GetSupportChain(4);
    ASSERT_EQ(Chain.Num(), 4);
    EXPECT_EQ(Chain[0].Id, 4);
    EXPECT_EQ(Chain[3].Id, 1);
    EXPECT_TRUE(Chain[3].bGrounded);
    // Losses multiply along the chain. Entry 1 is piece 3, two steps above the ground: 100 * 0.875
    // * 0.875 = 76.5625.
    EXPECT_NEAR(Chain[1].Support, 100.0f * 0.875f * 0.875f, 1e-3);
    EXPECT_TRUE(Graph->GetSupportChain(40).IsEmpty());

    FRZ_StructureSupportInput Unready = Block(3, FVector(0, 0, 200));
    Unready.bReady = false;
    Graph->UpdateRecord(Unready);
    Settle();
    EXPECT_EQ(Graph->GetSupportChain(4).Num(), 1); // stops at the piece that is not ready
}

TEST_F(FSupportGraph, APieceCoveringManyCellsIsTestedAgainstEveryPiece)
{
    FRZ_StructureSupportInput Slab = Block(1, FVector(0, 0, 0), true);
    Slab.BodyBounds = FBox(FVector(-20000, -20000, -10), FVector(20000, 20000, 10));
    Slab.Sockets = {};
    // One piece is added before the slab and one after it, so the contact must be found from
    // either side. Their level sockets at z = 30 are 20 units above the slab's top face; several
    // sockets touching it still count as one contact per piece.
    Graph->UpdateRecord(Block(2, FVector(15000, 15000, 30)));
    Graph->UpdateRecord(Slab);
    Graph->UpdateRecord(Block(3, FVector(-15000, 12000, 30)));
    EXPECT_EQ(Graph->GetContactCount(), 2);
    EXPECT_EQ(Graph->GetNeighborLocations(2), TArray<FVector>{FVector(0, 0, 0)});
    EXPECT_EQ(Graph->GetNeighborLocations(3), TArray<FVector>{FVector(0, 0, 0)});
    Graph->RemoveRecord(1);
    EXPECT_EQ(Graph->GetContactCount(), 0);
}
}

// A change anywhere interrupts the work in hand: the results not yet taken and the group being
// computed go back to the dirty pieces, so their pieces are reported again even when the change
// touches another group.
TEST_F(FSupportGraph, AnInterruptedGroupAndItsUntakenResultsAreComputedAgain)
{
    struct FCase
    {
        const char* What;
        bool bFinishTheGroup;
    };
    for (const FCase& Case : {FCase{"results waiting, one taken", true}, FCase{"the group collected, its support propagating", false}})
    {
        SCOPED_TRACE(Case.What);
        Graph->ResetGraph();
        // One group: a grounded piece and a chain of pieces beside it.
        constexpr int32 Chain = 400;
        for (int32 Id = 1; Id <= Chain; ++Id) Graph->UpdateRecord(Block(Id, FVector(100.0 * (Id - 1), 0.0, 0.0), Id == 1));
        int32 Taken = 0;
        if (Case.bFinishTheGroup)
        {
            // The phase is Idle before the first step, so the loop has to advance before testing.
            // HasPendingWork would not serve as the condition, because the waiting results keep it
            // true.
            do Graph->Advance(50.0);
            while (Graph->GetPhase() != ERZ_StructureSupportPhase::Idle);
            Taken = Graph->TakeResults(1).Num();
            ASSERT_EQ(Taken, 1);
        }
        else
        {
            // Small slices until the whole group is collected (its pieces are no longer dirty) and
            // its support is on its way.
            for (int32 Round = 0; Round < 1000000 && Graph->GetPhase() != ERZ_StructureSupportPhase::Propagate; ++Round) Graph->Advance(0.001);
            ASSERT_EQ(Graph->GetPhase(), ERZ_StructureSupportPhase::Propagate);
        }
        // A piece far away, in a group of its own.
        Graph->UpdateRecord(Block(5000, FVector(0.0, 900000.0, 0.0), true));
        // The far piece links to nothing here, yet all 400 pieces must come back, including the
        // one whose result was already taken in the first case.
        const TMap<int32, FRZ_StructureSupportResult> Again = Settle();
        for (int32 Id = 1; Id <= Chain; ++Id) ASSERT_TRUE(Again.Contains(Id)) << "piece " << Id << " was never reported again";
        EXPECT_TRUE(Again.Contains(5000));
    }
}
