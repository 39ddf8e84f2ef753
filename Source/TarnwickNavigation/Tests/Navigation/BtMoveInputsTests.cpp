// The typed inputs of a behaviour-tree move node, read inside the node's Enter.

#include "Navigation/RZ_BtMoveInputs.h"

#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtProviders.h"
#include "BtTestNodes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Carries both output values whichever reader ran, so a case can also check that the value it did
// not ask for keeps its default.
struct FRead
{
    bool bAnswer = false;
    uint8 Bool = 0;
    double Float = 0.0;
};

// Reads the input "In" of a one-task tree (bound to Provider, or unbound) as a bool and as a float,
// starting from the defaults 1 and 42.
FRead ReadIn(UBtProvider* Provider, bool bAsFloat)
{
    // A null Provider skips With, which leaves "In" unbound.
    UBtNodeDefinition* Root = BtTest::ScriptedTask(TEXT("Root"));
    if (Provider) Root = Root->With(TEXT("In"), Provider);
    BtTest::FRunningTree Tree = BtTest::StartTree(Root);
    FRead Read{false, 1, 42.0};
    // The lambda only stores the read. It runs during the Tick below and writes through a
    // reference to Read, so Read has to outlive that Tick. If Enter never ran, bAnswer would stay
    // false and the defaults would come back.
    Tree.Node(0)->OnEnter = [&Read, bAsFloat](UBtTestScriptedTask& Node) {
        Read.bAnswer = bAsFloat ? BtReadFloatInput(&Node, TEXT("In"), Read.Float) : BtReadBoolInput(&Node, TEXT("In"), Read.Bool);
    };
    Tree.Instance->Tick(0.1);
    return Read;
}

TEST(BtMoveInputs, UnboundInputsKeepTheDefaultAndProvidersOfAnotherKindAreRefused)
{
    struct FCase
    {
        const char* Name;
        UBtProvider* Provider;
        bool bAsFloat;
        bool bAnswer;
        uint8 Bool;
        double Float;
    };
    // An unbound input answers true and leaves the default alone, while a provider of the other
    // kind answers false and also leaves it alone. The NaN row differs: it answers false, yet the
    // float has gone from 42 to 0.
    const FCase Cases[] = {
        {"unbound bool", nullptr, false, true, 1, 42.0},
        {"unbound float", nullptr, true, true, 1, 42.0},
        {"a bool", UBtBoolProvider::Constant(false), false, true, 0, 42.0},
        {"a float", UBtFloatProvider::Constant(2.5), true, true, 1, 2.5},
        {"a float read from a bool provider", UBtBoolProvider::Constant(true), true, false, 1, 42.0},
        {"a bool read from a float provider", UBtFloatProvider::Constant(1.0), false, false, 1, 42.0},
        {"a float that fails its read", UBtFloatProvider::Constant(std::numeric_limits<double>::quiet_NaN()), true, false, 1, 0.0},
    };
    for (const FCase& C : Cases)
    {
        const FRead Read = ReadIn(C.Provider, C.bAsFloat);
        EXPECT_EQ(Read.bAnswer, C.bAnswer) << C.Name;
        EXPECT_EQ(Read.Bool, C.Bool) << C.Name;
        EXPECT_EQ(Read.Float, C.Float) << C.Name;
    }
}
}
