/*
 * Checks the order of steps, the reuse of flows by owner and name, and nodes that outlive their
 * step, run or flow. Recorded steps store their node instead of acting on it, so a flow stands
 * still at a step until the test continues or cancels it by hand.
 */
#include "ControlFlow.h"
#include "UObject/Object.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Steps that record their run and keep their node for the test to continue or cancel.
struct FRecordedFlow
{
    std::shared_ptr<FControlFlow> Flow;
    std::vector<FString> Ran;
    std::vector<std::shared_ptr<FControlFlowNode>> Nodes;

    explicit FRecordedFlow(std::shared_ptr<FControlFlow> InFlow) : Flow(std::move(InFlow))
    {
        for (const TCHAR* Name : {TEXT("One"), TEXT("Two"), TEXT("Three")})
        {
            // The lambda keeps a pointer to this object, which must therefore stay at its address
            // while the flow can still run.
            Flow->QueueStep(Name, [this, Name](std::shared_ptr<FControlFlowNode> Node) {
                Ran.push_back(Name);
                Nodes.push_back(std::move(Node));
            });
        }
    }
};

FString CurrentStep(const FControlFlow& Flow)
{
    FString Name;
    return Flow.GetCurrentStepDebugName(Name) ? Name : FString(TEXT("<none>"));
}
}

TEST(ControlFlow, StepsRunInOrderAndEachNodeActsOnceWhileItsStepRuns)
{
    UObject* Owner = NewObject<UObject>();
    FRecordedFlow Recorded(FControlFlowStatics::Create(Owner, TEXT("Flow")));
    FControlFlow& Flow = *Recorded.Flow;
    Flow.ExecuteFlow();
    EXPECT_EQ(CurrentStep(Flow), TEXT("One"));
    Recorded.Nodes[0]->ContinueFlow();
    EXPECT_EQ(CurrentStep(Flow), TEXT("Two"));
    // Step 0 is over and CurrentStep is 1, so Advance returns early for both calls.
    Recorded.Nodes[0]->ContinueFlow();
    Recorded.Nodes[0]->CancelFlow();
    EXPECT_EQ(CurrentStep(Flow), TEXT("Two")) << "a node of a finished step does nothing";
    Recorded.Nodes[1]->CancelFlow();
    EXPECT_FALSE(Flow.IsRunning());
    EXPECT_TRUE(Flow.WasCancelled());
    EXPECT_EQ(Recorded.Ran, (std::vector<FString>{TEXT("One"), TEXT("Two")})) << "the step left after a cancel does not run";
}

TEST(ControlFlow, TheSameOwnerAndNameGetTheirFlowBackResetAndOldNodesDoNothing)
{
    UObject* Owner = NewObject<UObject>();
    std::shared_ptr<FControlFlow> First = FControlFlowStatics::Create(Owner, TEXT("Flow"));
    FRecordedFlow Recorded(First);
    First->ExecuteFlow();
    const std::shared_ptr<FControlFlowNode> Stale = Recorded.Nodes[0];

    EXPECT_NE(FControlFlowStatics::Create(Owner, TEXT("Other")), First) << "another name is another flow";
    std::shared_ptr<FControlFlow> Again = FControlFlowStatics::Create(Owner, TEXT("Flow"));
    EXPECT_EQ(Again, First);
    EXPECT_FALSE(Again->IsRunning()) << "reused flows are reset";
    bool bRan = false;
    Again->QueueStep(TEXT("Only"), [&](std::shared_ptr<FControlFlowNode>) { bRan = true; });
    Again->ExecuteFlow();
    // Stale and the step now running both have index 0, so only the serial tells them apart: the
    // first execution made it 1, the reset 2 and the second execution 3, while Stale carries 1.
    Stale->ContinueFlow();
    EXPECT_TRUE(bRan);
    EXPECT_EQ(CurrentStep(*Again), TEXT("Only")) << "a node of the earlier run does nothing";
}

TEST(ControlFlow, AFlowThatIsGoneLeavesItsNodesHarmless)
{
    std::shared_ptr<FControlFlowNode> Kept;
    {
        auto Flow = std::make_shared<FControlFlow>(TEXT("Short"));
        Flow->QueueStep(TEXT("Keep"), [&](std::shared_ptr<FControlFlowNode> Node) { Kept = std::move(Node); });
        // The step returns without continuing, so the flow is still at it when the block ends and
        // the only shared_ptr goes. Kept holds just a weak reference, which can no longer be
        // locked.
        Flow->ExecuteFlow();
    }
    ASSERT_NE(Kept, nullptr);
    Kept->ContinueFlow();
    Kept->CancelFlow();
}
