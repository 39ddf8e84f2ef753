// The behaviour-tree move node's pieces: its typed inputs, read inside the node's Enter, and its move
// request's handling of ended requests.

#include "AISystem/Actions/RZ_BtMoveRequest.h"

#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtProviders.h"
#include "BtTestNodes.h"

#include "AIController.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

#include <limits>

// Takes request ends directly and marks its followed path partial.
class UTestBtMoveRequest : public URZ_BtMoveRequest
{
    DECLARE_CLASS(UTestBtMoveRequest, URZ_BtMoveRequest)

public:
    // Calls the end handler directly, so a test can choose the id, code and flags itself, without
    // path following taking part.
    void Finish(FAIRequestID Id, const FPathFollowingResult& Result) { OnRequestFinished(Id, Result); }
    // Dereferences Path unchecked, so it may only be called once the move has started and has a
    // path.
    void MarkPathPartial() { Path->bIsPartial = true; }
};
IMPLEMENT_CLASS(UTestBtMoveRequest);

namespace
{
// Holds the answer and both values, so a case also shows that the value it did not read kept its
// start.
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
    UBtNodeDefinition* Root = BtTest::ScriptedTask(TEXT("Root"));
    if (Provider) Root = Root->With(TEXT("In"), Provider);
    BtTest::FRunningTree Tree = BtTest::StartTree(Root);
    // These starts differ from the member defaults and from the constants that are read
    // successfully, so a kept 1 or 42 can be told from a written value.
    FRead Read{false, 1, 42.0};
    // The lambda holds Read by reference, so the tick that runs it has to come before this
    // function returns.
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
    // A provider of the wrong kind leaves the start value alone: the bool provider read as a float
    // still gives 42. The NaN row has the right kind but fails in its read, and there 42 has
    // become 0, so the value is not to be used after a false answer.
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

namespace
{
// Starts a real move 900 units away and marks its path partial, so each test begins with an active
// request whose end it can choose.
class FBtMoveRequest : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        ACharacter* Character = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FVector(0, 0, 100), FRotator::ZeroRotator);
        Controller = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Controller->Possess(Character);
        Request = NewObject<UTestBtMoveRequest>(GetTransientPackage());
        Request->InitAITask(*Controller, *Controller, EAITaskPriority::High);
        Request->SetUp(Controller, FAIMoveRequest(FVector(900, 0, 0)));
        // Both delegates are bound before activation, so an event fired while the move starts
        // would be counted too. They share one counter, and zero therefore rules out both.
        Request->OnRequestFailed.AddLambda([this] { ++Events; });
        Request->OnMoveFinished.AddLambda([this](EPathFollowingResult::Type, AAIController*) { ++Events; });
        Request->ReadyForActivation();
        // The id is read after activation, which is what starts the move and gives the request an
        // id to compare ends against.
        Id = Request->GetMoveRequestID();
        ASSERT_TRUE(Id.IsValid());
        // WasPartialPath stays false until the request handles its own end, so the mark shows
        // whether an end was taken.
        Request->MarkPathPartial();
    }
    AAIController* Controller = nullptr;
    UTestBtMoveRequest* Request = nullptr;
    FAIRequestID Id;
    int32 Events = 0;
};

TEST_F(FBtMoveRequest, AnotherRequestsEndChangesNothing)
{
    // One more than the request's own id is sure to be another id. The NewRequest flag is the same
    // as in the next test, so the id has to make the difference.
    Request->Finish(FAIRequestID(Id.GetID() + 1), FPathFollowingResult(EPathFollowingResult::Success, FPathFollowingResultFlags::NewRequest));
    EXPECT_TRUE(Request->IsActive());
    EXPECT_FALSE(Request->WasPartialPath()) << "not even the partial flag";
    EXPECT_EQ(Request->GetMoveRequestID(), Id);
    EXPECT_EQ(Events, 0);
}

TEST_F(FBtMoveRequest, ANewRequestEndsItAbortedWithoutAnEvent)
{
    Request->Finish(Id, FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::NewRequest));
    EXPECT_TRUE(Request->IsFinished());
    EXPECT_EQ(Request->GetMoveResult(), EPathFollowingResult::Aborted);
    // The id is dropped with the end, so a later end carrying the old id can no longer be taken
    // for this request's.
    EXPECT_FALSE(Request->GetMoveRequestID().IsValid());
    EXPECT_TRUE(Request->WasPartialPath());
    EXPECT_EQ(Events, 0);
}

TEST_F(FBtMoveRequest, OtherEndsOfItsRequestAreTheGameTasks)
{
    Request->Finish(Id, FPathFollowingResult(EPathFollowingResult::Blocked, FPathFollowingResultFlags::None));
    EXPECT_TRUE(Request->IsFinished());
    EXPECT_EQ(Request->GetMoveResult(), EPathFollowingResult::Blocked);
    EXPECT_TRUE(Request->WasPartialPath());
    // The same id without the NewRequest flag does raise an event: one count, where the aborted
    // end above leaves zero.
    EXPECT_EQ(Events, 1) << "the finished-move event";
}
}
