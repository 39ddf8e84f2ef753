/*
 * Tests node lookup, output lists and the ancestor walk on small graphs built by hand. The fixture
 * owns one rooted asset per test; Node adds named nodes to it and Link joins them. Visit then runs
 * the walk and returns the names in the order they were offered, so the expected arrays check
 * order as well as content.
 */
#include "RZ_CommonGraphAsset.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// A concrete node type, since the base node class is registered as abstract.
class URZTestGraphNode : public URZ_CommonGraphNode
{
    DECLARE_CLASS(URZTestGraphNode, URZ_CommonGraphNode)
};
IMPLEMENT_CLASS(URZTestGraphNode);

namespace
{
class FCommonGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Asset = NewObject<URZ_CommonGraphAsset>(GetTransientPackage());
        // Rooted so that a garbage collection during the test can't take the asset.
        Asset->AddToRoot();
    }
    void TearDown() override
    {
        Asset->RemoveFromRoot();
        CollectGarbage();
    }
    URZ_CommonGraphNode* Node(const TCHAR* Name)
    {
        URZTestGraphNode* Made = NewObject<URZTestGraphNode>(Asset, URZTestGraphNode::StaticClass(), FName(Name));
        // The first word counts up from 1 and the others stay 7, so the first node gets (1, 7, 7,
        // 7) and the second (2, 7, 7, 7).
        Made->NodeID = FGuid(uint32(Asset->AllNodes.Num() + 1), 7, 7, 7);
        Asset->AllNodes.Add(Made);
        return Made;
    }
    // Writes both directions, because the ancestor walk reads only IngoingNodes while
    // GetOutgoingNodes reads only the outputs.
    static void Link(URZ_CommonGraphNode* From, URZ_CommonGraphNode* To)
    {
        From->OutgoingNodes[0].OutgoingNodes.Add(To);
        To->IngoingNodes.Add(From);
    }
    static TArray<FString> Visit(URZ_CommonGraphNode* Start, TFunction<bool(URZ_CommonGraphNode*)> Predicate = nullptr)
    {
        TArray<FString> Seen;
        Start->VisitIngoingNodes([&](URZ_CommonGraphNode* Visited) {
            // Noted before the predicate answers, so refused nodes appear in the result too.
            Seen.Add(Visited->GetName());
            return Predicate ? Predicate(Visited) : true;
        });
        return Seen;
    }
    URZ_CommonGraphAsset* Asset = nullptr;
};
}

TEST_F(FCommonGraphTest, OutputsOutOfRangeAreOneSharedEmptyList)
{
    URZ_CommonGraphNode* A = Node(TEXT("A"));
    Link(A, Node(TEXT("B")));
    EXPECT_EQ(A->OutgoingNodes.Num(), 1);
    EXPECT_EQ(A->GetOutgoingNodes(0).OutgoingNodes.Num(), 1);
    EXPECT_TRUE(A->GetOutgoingNodes(-1).OutgoingNodes.IsEmpty());
    EXPECT_TRUE(A->GetOutgoingNodes(1).OutgoingNodes.IsEmpty());
    // Compares addresses: both bad indices give the same static list.
    EXPECT_EQ(&A->GetOutgoingNodes(-1), &A->GetOutgoingNodes(1));
}

TEST_F(FCommonGraphTest, NodesAreFoundByEveryWordOfTheirId)
{
    URZ_CommonGraphNode* A = Node(TEXT("A"));
    URZ_CommonGraphNode* B = Node(TEXT("B"));
    EXPECT_EQ(Asset->FindNodeByID(A->NodeID), A);
    EXPECT_EQ(Asset->FindNodeByID(B->NodeID), B);
    // Differs from A's id in the last word only, so a comparison that stopped early would find A.
    EXPECT_EQ(Asset->FindNodeByID(FGuid(1, 7, 7, 8)), nullptr);
    EXPECT_EQ(Asset->FindNodeByID(FGuid()), nullptr);
    // Two nodes with one id (a copied node the editor has not renumbered yet): the earlier answers.
    URZ_CommonGraphNode* Copy = Node(TEXT("Copy"));
    Copy->NodeID = A->NodeID;
    EXPECT_EQ(Asset->FindNodeByID(A->NodeID), A);
    // Puts Copy at index 0 and A at index 2, so the same id now finds Copy.
    Asset->AllNodes.Swap(0, 2);
    EXPECT_EQ(Asset->FindNodeByID(A->NodeID), Copy);
}

TEST_F(FCommonGraphTest, ANewGraphIsUncompiledAndANewNodeHasAZeroId)
{
    // Made directly, without the fixture's Node helper, which would assign an id.
    const URZ_CommonGraphAsset* Fresh = NewObject<URZ_CommonGraphAsset>(Asset);
    EXPECT_EQ(Fresh->CompilationState, ERZ_CompilationState::Uncompiled);
    const URZTestGraphNode* Made = NewObject<URZTestGraphNode>(Asset);
    EXPECT_EQ(Made->NodeID, FGuid());
    EXPECT_TRUE(Made->CanUserDeleteNode());
}

TEST_F(FCommonGraphTest, VisitingIngoingNodesOffersEachAncestorOnceAndNeverTheStart)
{
    // S <- A <- B <- S (a cycle through S), and S <- C <- B.
    URZ_CommonGraphNode* S = Node(TEXT("S"));
    URZ_CommonGraphNode* A = Node(TEXT("A"));
    URZ_CommonGraphNode* B = Node(TEXT("B"));
    URZ_CommonGraphNode* C = Node(TEXT("C"));
    Link(A, S);
    Link(B, A);
    Link(S, B);
    Link(C, S);
    Link(B, C);
    // S offers A first; A leads to B, whose ingoing S is already visited. C comes last, and its
    // ingoing B has been seen.
    EXPECT_EQ(Visit(S), (TArray<FString>{TEXT("A"), TEXT("B"), TEXT("C")}));
}

TEST_F(FCommonGraphTest, ARefusedNodeHidesItsAncestorsUnlessAnotherPathReachesThem)
{
    // S <- A <- Hidden, S <- R <- Shared, R <- ... and A <- Shared.
    URZ_CommonGraphNode* S = Node(TEXT("S"));
    URZ_CommonGraphNode* R = Node(TEXT("R"));
    URZ_CommonGraphNode* A = Node(TEXT("A"));
    URZ_CommonGraphNode* Hidden = Node(TEXT("Hidden"));
    URZ_CommonGraphNode* Shared = Node(TEXT("Shared"));
    Link(R, S);
    Link(A, S);
    Link(Hidden, R);
    Link(Shared, R);
    Link(Shared, A);
    // R is refused, so Hidden, reachable only through R, is not offered. Shared still turns up
    // through A.
    const TArray<FString> Seen = Visit(S, [](URZ_CommonGraphNode* Visited) { return Visited->GetName() != TEXT("R"); });
    EXPECT_EQ(Seen, (TArray<FString>{TEXT("R"), TEXT("A"), TEXT("Shared")}));
}
