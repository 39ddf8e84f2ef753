#include "BehaviorTree/BtControls.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtRuntimeSubsystem.h"
#include "BehaviorTree/RZ_BtComponent.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

#include <gtest/gtest.h>

#include <limits>

// A brain whose context readiness the test sets.
class UBtTestGatedBrain : public URZ_BtComponent
{
    DECLARE_CLASS(UBtTestGatedBrain, URZ_BtComponent)

public:
    UBtTestGatedBrain() = default;
    bool IsContextReady_Implementation() const override { return bReady; }
    bool bReady = true;
};
IMPLEMENT_CLASS(UBtTestGatedBrain);

namespace
{
class FBtBrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        Subsystem = UBtRuntimeSubsystem::Get();
        ASSERT_NE(Subsystem, nullptr);
        Actor = Loop.GetWorld()->SpawnActor<AActor>();
        ASSERT_NE(Actor, nullptr);
    }
    void TearDown() override
    {
        Subsystem = nullptr;
        Loop.Exit();
    }

    // A brain on Actor that the test advances itself.
    template <typename TBrain = URZ_BtComponent>
    TBrain* MakeBrain(AActor* Owner = nullptr)
    {
        TBrain* Brain = NewObject<TBrain>(Owner ? Owner : Actor);
        Brain->bAutomaticTick = false;
        Brain->RegisterComponent();
        if (!Brain->HasBegunPlay()) Brain->BeginPlay();
        return Brain;
    }
    // A brain running a one-task tree configured directly.
    template <typename TBrain = URZ_BtComponent>
    TBrain* RunningBrain(AActor* Owner = nullptr)
    {
        TBrain* Brain = MakeBrain<TBrain>(Owner);
        UBtDefinition* Definition = NewObject<UBtDefinition>();
        EXPECT_TRUE(Definition->Compile(BtTest::ScriptedTask(TEXT("Root"))));
        UBtContext* Context = NewObject<UBtContext>();
        Context->Owner = Brain->GetOwner();
        EXPECT_TRUE(Brain->Configure(Definition, Context)) << *Brain->GetLastError();
        Brain->StartLogic();
        Brain->Advance(0.0);
        EXPECT_EQ(Brain->GetState(), EBtComponentState::Running);
        return Brain;
    }
    static UBtTestScriptedTask* Root(const URZ_BtComponent* Brain) { return Cast<UBtTestScriptedTask>(Brain->GetInstance()->GetNode(0)); }

    FEngineLoop Loop;
    UBtRuntimeSubsystem* Subsystem = nullptr;
    AActor* Actor = nullptr;
};
}

TEST_F(FBtBrainTest, SetTickRateTakesOnlyUsableRates)
{
    URZ_BtComponent* Brain = MakeBrain();
    for (double Hertz : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1001.0, std::numeric_limits<double>::infinity()})
    {
        EXPECT_FALSE(Brain->SetTickRate(Hertz)) << Hertz;
        EXPECT_EQ(Brain->GetTickRate(), 20.0);
    }
    EXPECT_TRUE(Brain->SetTickRate(1000.0));
    EXPECT_EQ(Brain->GetTickRate(), 1000.0);
}

TEST_F(FBtBrainTest, TheTreeTicksAtItsRateWithoutCatchingUp)
{
    URZ_BtComponent* Brain = RunningBrain();
    UBtInstance* Instance = Brain->GetInstance();
    const int64 Start = Instance->GetTickNumber();
    for (int32 Frame = 1; Frame <= 9; ++Frame)
    {
        Brain->Advance(1.0 / 60.0);
        EXPECT_EQ(Instance->GetTickNumber() - Start, Frame / 3) << Frame;
    }
    EXPECT_NEAR(Instance->GetGameTime(), 0.15, 1e-9);
    Brain->Advance(2.0);
    EXPECT_EQ(Instance->GetTickNumber() - Start, 4);
    EXPECT_NEAR(Root(Brain)->LastTickTime, 2.0, 1e-9);
}

TEST_F(FBtBrainTest, AStopReasonStopsTheTreeUntilItIsCleared)
{
    URZ_BtComponent* Brain = RunningBrain();
    Brain->Advance(0.05);
    UBtTestScriptedTask* Node = Root(Brain);
    ASSERT_EQ(Node->Enters, 1);
    Brain->SetStopCount(TEXT("Death"), 2);
    EXPECT_TRUE(Brain->HasStopReasons());
    EXPECT_EQ(Node->LastCancelReason, EBtExitReason::Shutdown);
    Brain->Advance(0.05);
    EXPECT_EQ(Brain->GetState(), EBtComponentState::Stopped);
    Brain->SetStopCount(TEXT("Death"), 0);
    Brain->Advance(0.05);
    Brain->Advance(0.05);
    EXPECT_EQ(Brain->GetState(), EBtComponentState::Running);
    EXPECT_EQ(Node->Enters, 2);
    EXPECT_EQ(Brain->GetDebugInfoString(), TEXT("RZBehaviorTree state=2 rate=20 Hz stop sources=0 error="));
}

// The brain answers whether any stop reason is set from a flag beside its other fields: each change of a
// count, in any order, must leave the answer (and the tree) as the reasons themselves say. No name sets
// nothing.
TEST_F(FBtBrainTest, TheStopReasonsAnswerFollowsEveryCountSetOrCleared)
{
    URZ_BtComponent* Brain = RunningBrain();
    struct FStep
    {
        const TCHAR* Source;
        int32 Count;
        int32 Kept;
        bool bHeld;
    };
    const FStep Steps[] = {
        {TEXT("Death"), 1, 1, true},    {TEXT("Load"), 3, 3, true},  {TEXT("Death"), 0, 0, true}, {TEXT("Unknown"), 0, 0, true},
        {TEXT("Load"), 0, 0, false},    {TEXT("Unknown"), 0, 0, false}, {TEXT("Load"), -2, 0, false}, {TEXT("None"), 1, 0, false},
        {TEXT("Death"), 2, 2, true},    {TEXT("Death"), 5, 5, true}, {TEXT("Save"), 1, 1, true},  {TEXT("Death"), 0, 0, true},
        {TEXT("Save"), 0, 0, false},
    };
    int32 Index = 0;
    for (const FStep& Step : Steps)
    {
        Brain->SetStopCount(FName(Step.Source), Step.Count);
        EXPECT_EQ(Brain->HasStopReasons(), Step.bHeld) << Index;
        EXPECT_EQ(Brain->GetStopCount(FName(Step.Source)), Step.Kept) << Index;
        Brain->Advance(0.05);
        Brain->Advance(0.05);
        EXPECT_EQ(Brain->GetState(), Step.bHeld ? EBtComponentState::Stopped : EBtComponentState::Running) << Index;
        ++Index;
    }
}

TEST_F(FBtBrainTest, ADestroyedBrainWhoseNodeNeverAcknowledgesIsForcedOutAfterTheTimeout)
{
    URZ_BtComponent* Brain = RunningBrain();
    Brain->Advance(0.05);
    UBtTestScriptedTask* Node = Root(Brain);
    Node->bCancelDone = false;
    Brain->EndPlay(EEndPlayReason::Destroyed);
    EXPECT_EQ(Subsystem->GetPendingCleanupCount(), 1);
    EXPECT_EQ(Node->Exits, 0);

    // The subsystem ticks it with the world's frame time.
    for (int32 Second = 0; Second < 4; ++Second) Loop.Tick(1.0f);
    EXPECT_EQ(Subsystem->GetPendingCleanupCount(), 1);
    Loop.Tick(1.0f);
    Loop.Tick(1.0f);
    EXPECT_EQ(Subsystem->GetPendingCleanupCount(), 0);
    EXPECT_EQ(Node->Exits, 1);
    EXPECT_EQ(Node->LastExitReason, EBtExitReason::Faulted);
}

TEST_F(FBtBrainTest, ANewBrainOfAnOwnerStartsOnlyOnceTheRetiredTreeIsGone)
{
    URZ_BtComponent* Brain = RunningBrain();
    Brain->Advance(0.05);
    Root(Brain)->bCancelDone = false;
    Brain->EndPlay(EEndPlayReason::Destroyed);

    URZ_BtComponent* Next = MakeBrain();
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->Compile(BtTest::ScriptedTask(TEXT("Root"))));
    UBtContext* Context = NewObject<UBtContext>();
    Context->Owner = Actor;
    ASSERT_TRUE(Next->Configure(Definition, Context));
    Next->StartLogic();
    Next->Advance(0.05);
    EXPECT_EQ(Next->GetState(), EBtComponentState::Stopped);
    for (int32 Second = 0; Second < 6; ++Second) Loop.Tick(1.0f);
    Next->Advance(0.05);
    EXPECT_EQ(Next->GetState(), EBtComponentState::Running);
}

TEST_F(FBtBrainTest, BrainsOfOneFactoryShareItsDefinitionAndARebuildNeedsAFactory)
{
    UBtTestDefinitionFactory::BuildCount = 0;
    AActor* Other = Loop.GetWorld()->SpawnActor<AActor>();
    URZ_BtComponent* First = MakeBrain();
    URZ_BtComponent* Second = MakeBrain(Other);
    ASSERT_TRUE(First->ConfigureFactories(UBtTestDefinitionFactory::StaticClass(), UBtContextFactory::StaticClass())) << *First->GetLastError();
    ASSERT_TRUE(Second->ConfigureFactories(UBtTestDefinitionFactory::StaticClass(), UBtContextFactory::StaticClass()));
    First->StartLogic();
    Second->StartLogic();
    First->Advance(0.05);
    Second->Advance(0.05);
    EXPECT_EQ(UBtTestDefinitionFactory::BuildCount, 1);
    EXPECT_EQ(First->GetInstance()->GetDefinition(), Second->GetInstance()->GetDefinition());

    URZ_BtComponent* Direct = RunningBrain(Loop.GetWorld()->SpawnActor<AActor>());
    Subsystem->InvalidateDefinitions();
    First->Advance(0.05);
    First->Advance(0.05);
    EXPECT_EQ(UBtTestDefinitionFactory::BuildCount, 2);
    EXPECT_EQ(First->GetState(), EBtComponentState::Running);
    EXPECT_EQ(Direct->GetState(), EBtComponentState::Faulted);
    EXPECT_EQ(Direct->GetLastError(), TEXT("Cannot rebuild a directly configured definition; configure a new definition or a factory."));

    URZ_BtComponent* Broken = MakeBrain(Loop.GetWorld()->SpawnActor<AActor>());
    EXPECT_FALSE(Broken->ConfigureFactories(UBtTestBrokenFactory::StaticClass(), UBtContextFactory::StaticClass()));
    EXPECT_EQ(Broken->GetLastError(), TEXT("Root: Missing node declaration."));
    EXPECT_FALSE(Broken->ConfigureFactories(UBtDefinitionFactory::StaticClass(), UBtContextFactory::StaticClass()));
    EXPECT_EQ(Broken->GetLastError(), TEXT("A concrete definition factory is required."));
}

// Brains that vanish without unregistering leave entries the registrations drop in sweeps; a rebuild
// still reaches every live brain and none that is gone.
TEST_F(FBtBrainTest, ARebuildReachesEveryLiveBrainAfterVanishedOnesWereSwept)
{
    TArray<URZ_BtComponent*> Live;
    for (int32 Index = 0; Index < 300; ++Index)
    {
        URZ_BtComponent* Brain = RunningBrain();
        if (Index % 3 == 0)
            Brain->MarkAsGarbage();
        else
            Live.Add(Brain);
    }
    Subsystem->InvalidateDefinitions();
    for (const URZ_BtComponent* Brain : Live)
    {
        ASSERT_EQ(Brain->GetState(), EBtComponentState::Faulted);
        EXPECT_EQ(Brain->GetLastError(), TEXT("Cannot rebuild a directly configured definition; configure a new definition or a factory."));
    }
}

TEST_F(FBtBrainTest, ABadAdvanceLatchesAnErrorAndAForeignContextIsRefused)
{
    URZ_BtComponent* Brain = RunningBrain();
    Brain->Advance(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Brain->GetState(), EBtComponentState::Faulted);
    EXPECT_EQ(Brain->GetLastError(), TEXT("Advance requires finite nonnegative elapsed game time."));
    Brain->RestartLogic();
    Brain->Advance(0.05);
    EXPECT_EQ(Brain->GetState(), EBtComponentState::Running);

    UBtDefinition* Definition = Brain->GetInstance()->GetDefinition();
    UBtContext* Foreign = NewObject<UBtContext>();
    Foreign->Owner = Loop.GetWorld()->SpawnActor<AActor>();
    EXPECT_FALSE(Brain->Configure(Definition, Foreign));
    EXPECT_EQ(Brain->GetLastError(), TEXT("Configuration requires authority, this owner and a non-reentrant call."));
    EXPECT_FALSE(Brain->DebugStep());
}

// A node that ends its own brain's play (its creature despawns, or the brain goes) inside the tick:
// the tick ends on the instance it started with, which stops with OwnerInvalidated; the brain is left
// without an instance and nothing of the old tree waits for cleanup.
TEST_F(FBtBrainTest, ANodeThatEndsItsBrainInsideTheTickEndsTheTickCleanly)
{
    struct FCase
    {
        const TCHAR* Name;
        bool bInTick;
        bool bDestroyBrainOnly;
    };
    const FCase Cases[] = {
        {TEXT("owner destroyed in Enter"), false, false},
        {TEXT("owner destroyed in Tick"), true, false},
        {TEXT("brain destroyed in Enter"), false, true},
        {TEXT("brain destroyed in Tick"), true, true},
    };
    for (const FCase& Case : Cases)
    {
        AActor* Owner = Loop.GetWorld()->SpawnActor<AActor>();
        URZ_BtComponent* Brain = RunningBrain(Owner);
        UBtInstance* Instance = Brain->GetInstance();
        UBtTestScriptedTask* Node = Root(Brain);
        const auto EndPlay = [Owner, Brain, &Case](UBtTestScriptedTask&) {
            if (Case.bDestroyBrainOnly) Brain->DestroyComponent();
            else Owner->Destroy();
        };
        if (Case.bInTick) Node->OnTick = EndPlay;
        else Node->OnEnter = EndPlay;
        Brain->Advance(0.05);
        if (Case.bInTick) Brain->Advance(0.05);

        EXPECT_EQ(Brain->GetInstance(), nullptr) << Case.Name;
        EXPECT_EQ(Brain->GetState(), EBtComponentState::Uninitialized) << Case.Name;
        EXPECT_EQ(Node->Exits, 1) << Case.Name;
        EXPECT_EQ(Node->LastExitReason, EBtExitReason::OwnerInvalidated) << Case.Name;
        EXPECT_FALSE(Instance->HasActiveWork()) << Case.Name;
        EXPECT_EQ(Instance->GetState(), EBtInstanceState::Stopped) << Case.Name;
        // Later frames tick nothing of the old tree and release it.
        Brain->Advance(0.05);
        Loop.Tick(0.05f);
        EXPECT_EQ(Subsystem->GetPendingCleanupCount(), 0) << Case.Name;
    }
}

// Brains that unregister leave their schedule slots empty; the sweep of a later registration packs the
// slots of those left. Each brain keeps its own rate and gathered time through that.
TEST_F(FBtBrainTest, EachBrainKeepsItsOwnRateThroughUnregistrationsAndSweeps)
{
    const double Rates[] = {5.0, 20.0, 40.0};
    TArray<URZ_BtComponent*> Live;
    TArray<double> LiveRates;
    for (int32 Index = 0; Index < 240; ++Index)
    {
        URZ_BtComponent* Brain = RunningBrain();
        const double Rate = Rates[Index % 3];
        ASSERT_TRUE(Brain->SetTickRate(Rate));
        // Half of the first 160 go; the later ones come after the gaps and make the sweep happen.
        if (Index < 160 && Index % 2 == 0)
        {
            Brain->EndPlay(EEndPlayReason::RemovedFromWorld);
            continue;
        }
        Live.Add(Brain);
        LiveRates.Add(Rate);
    }
    TArray<int64> Before;
    for (const URZ_BtComponent* Brain : Live) Before.Add(Brain->GetInstance()->GetTickNumber());
    // 0.2 s in eight frames: 1, 4 and 8 ticks at 5, 20 and 40 Hz.
    for (int32 Frame = 0; Frame < 8; ++Frame)
    {
        for (URZ_BtComponent* Brain : Live) Brain->Advance(0.025);
    }
    for (int32 Index = 0; Index < Live.Num(); ++Index)
    {
        const int64 Ticks = Live[Index]->GetInstance()->GetTickNumber() - Before[Index];
        EXPECT_EQ(Ticks, static_cast<int64>(LiveRates[Index] * 0.2 + 0.5)) << "brain " << Index << " at " << LiveRates[Index] << " Hz";
    }
}

// Frames whose tick is not due only gather time; a change made to the tree or the brain from outside
// is still acted on at the next frame, and a context that stops being ready by the frame the tick is
// due at the latest.
TEST_F(FBtBrainTest, ASteadyBrainStillActsOnChangesBetweenItsTicks)
{
    URZ_BtComponent* Brain = RunningBrain();
    for (int32 Frame = 0; Frame < 4; ++Frame) Brain->Advance(1.0 / 60.0);
    UBtInstance* Instance = Brain->GetInstance();
    Instance->Stop(EBtExitReason::Shutdown);
    ASSERT_EQ(Instance->GetState(), EBtInstanceState::Stopped);
    Brain->Advance(1.0 / 60.0);
    EXPECT_EQ(Instance->GetState(), EBtInstanceState::Running) << "the stopped tree starts again at the next frame";

    for (int32 Frame = 0; Frame < 4; ++Frame) Brain->Advance(1.0 / 60.0);
    Brain->PauseLogic(TEXT("test"));
    Brain->Advance(1.0 / 60.0);
    EXPECT_EQ(Brain->GetState(), EBtComponentState::Paused);
    Brain->ResumeLogic(TEXT("test"));
    Brain->Advance(1.0 / 60.0);
    EXPECT_EQ(Brain->GetState(), EBtComponentState::Running);

    UBtTestGatedBrain* Gated = RunningBrain<UBtTestGatedBrain>(Loop.GetWorld()->SpawnActor<AActor>());
    for (int32 Frame = 0; Frame < 4; ++Frame) Gated->Advance(1.0 / 60.0);
    const int32 Ticks = Root(Gated)->Ticks;
    UBtTestScriptedTask* Node = Root(Gated);
    Gated->bReady = false;
    for (int32 Frame = 0; Frame < 3; ++Frame) Gated->Advance(1.0 / 60.0);
    EXPECT_EQ(Gated->GetState(), EBtComponentState::Stopped);
    EXPECT_EQ(Node->Ticks, Ticks) << "a tree whose context is not ready does not tick";
    EXPECT_EQ(Node->LastExitReason, EBtExitReason::Shutdown);
}

// A brain collected without unregistering loses its slot at a sweep while it still exists; its own end
// afterwards must not empty the slot another brain has been given since.
TEST_F(FBtBrainTest, AGarbageBrainsEndAfterASweepLeavesTheOtherBrainsRegistered)
{
    TArray<URZ_BtComponent*> Live;
    TArray<URZ_BtComponent*> Garbage;
    for (int32 Index = 0; Index < 200; ++Index)
    {
        URZ_BtComponent* Brain = RunningBrain();
        if (Index % 3 == 0 && Index < 120)
        {
            Brain->MarkAsGarbage();
            Garbage.Add(Brain);
        }
        else
        {
            Live.Add(Brain);
        }
    }
    for (URZ_BtComponent* Brain : Garbage) Brain->EndPlay(EEndPlayReason::Destroyed);
    Subsystem->InvalidateDefinitions();
    for (int32 Index = 0; Index < Live.Num(); ++Index)
    {
        EXPECT_EQ(Live[Index]->GetState(), EBtComponentState::Faulted) << "brain " << Index << " missed the rebuild";
    }
}

namespace
{
uint64 LineOf(const void* Address)
{
    return reinterpret_cast<uintptr_t>(Address) & ~uint64(63);
}

// Whether runs [From, To) of Lines ask for the cache line that holds Address.
bool AsksFor(const FBtBrainLines& Lines, int32 From, int32 To, const void* Address)
{
    const uint64 Line = LineOf(Address);
    for (int32 Run = From; Run < To; ++Run)
    {
        const uint64 First = Lines.Runs[Run] & ~uint64(63);
        const uint64 Count = (Lines.Runs[Run] & 63) + 1;
        if (Line >= First && Line < First + 64 * Count) return true;
    }
    return false;
}

// The noted record of Brain in Schedule (its first run is the brain's own first line), or null.
const FBtBrainLines* RecordOf(const FBtBrainSchedule& Schedule, const URZ_BtComponent* Brain)
{
    for (const FBtBrainLines& Lines : Schedule.Lines)
    {
        if (Lines.Count > 0 && (Lines.Runs[0] & ~uint64(63)) == LineOf(Brain)) return &Lines;
    }
    return nullptr;
}

// Every frame of Brain asks for the brain's start through its class (its class's table, the flags the
// tick function's validity check reads, the class a due frame's readiness check reads) and its frame
// fields; a due frame asks for the memory of its instance's tick: the brain's own fields, the instance's
// fields from the first to the last a tick reads, its first and last occurrence tick states, its root
// node's own fields and what a tick reads and writes of its context (the owner, the elapsed time).
void ExpectAsksForInstance(const FBtBrainLines& Lines, const URZ_BtComponent* Brain, const FString& What)
{
    const UBtInstance* Instance = Brain->GetInstance();
    ASSERT_NE(Instance, nullptr) << *What;
    const UBtContext* Context = Instance->GetContext();
    ASSERT_NE(Context, nullptr) << *What;
    EXPECT_TRUE(AsksFor(Lines, 0, Lines.EveryFrame, Brain)) << *What;
    EXPECT_TRUE(AsksFor(Lines, 0, Lines.EveryFrame, static_cast<const char*>(Brain->GetFieldsThroughClass()) - 1)) << *What << " through its class";
    EXPECT_TRUE(AsksFor(Lines, 0, Lines.EveryFrame, &Brain->bAutomaticTick)) << *What;
    const struct
    {
        const void* Address;
        const TCHAR* Name;
    } Due[] = {
        {&Brain->Instance, TEXT("the brain's instance field")},
        {&Instance->MaxWorkPerTick, TEXT("the instance's first field")},
        {reinterpret_cast<const char*>(&Instance->TraceEvents) - 1, TEXT("the last instance field a tick reads")},
        {Instance->GetOccurrenceTickState(0), TEXT("the first tick state")},
        {reinterpret_cast<const char*>(Instance->GetOccurrenceTickState(Instance->GetNodeCount() - 1) + 1) - 1, TEXT("the last tick state")},
        {reinterpret_cast<const char*>(Instance->GetNode(0)) + Instance->GetNode(0)->GetClass()->GetPropertiesSize() - 1, TEXT("the root's last field")},
        {&Context->Owner, TEXT("the context's owner")},
        {reinterpret_cast<const char*>(&Context->DeltaTime + 1) - 1, TEXT("the context's elapsed time")},
    };
    for (const auto& Case : Due)
    {
        EXPECT_TRUE(AsksFor(Lines, Lines.EveryFrame, Lines.Count, Case.Address)) << *What << ": " << Case.Name;
    }
    // Every node from the first of the base's fields that its calls read (the occurrence, the attached
    // instance and the context) to its class's last field.
    for (int32 Occurrence = 0; Occurrence < Instance->GetNodeCount(); ++Occurrence)
    {
        const UBtRuntimeNode* Node = Instance->GetNode(Occurrence);
        const char* const Object = reinterpret_cast<const char*>(Node);
        const UBtRuntimeNode::FFieldRange Called = Node->GetCalledFields();
        ASSERT_LT(Called.Begin, Called.End) << *What;
        for (const size_t Offset : {Called.Begin, Called.End - 1, static_cast<size_t>(Node->GetClass()->GetPropertiesSize()) - 1})
        {
            EXPECT_TRUE(AsksFor(Lines, Lines.EveryFrame, Lines.Count, Object + Offset)) << *What << " node " << Occurrence << " +" << Offset;
        }
    }
}
}

// A record of memory is runs of whole cache lines: each run covers every line its bytes touch, at most
// 64; nothing is noted for no address, no bytes or past the record's capacity.
TEST(FBtBrainLinesTest, ARunCoversEveryLineItsBytesTouch)
{
    alignas(64) static char Block[64 * 80];
    struct FCase
    {
        size_t Offset;
        size_t Bytes;
        uint64 Lines;
    };
    const FCase Cases[] = {{0, 1, 1}, {0, 64, 1}, {63, 2, 2}, {10, 64, 2}, {64, 128, 2}, {130, 200, 4}, {120, 210, 5}, {1, 64 * 70, 64}};
    for (const FCase& Case : Cases)
    {
        FBtBrainLines Lines;
        Lines.Add(Block + Case.Offset, Case.Bytes);
        ASSERT_EQ(Lines.Count, 1) << Case.Offset << "+" << Case.Bytes;
        EXPECT_EQ(Lines.Runs[0] & ~uint64(63), LineOf(Block + Case.Offset)) << Case.Offset << "+" << Case.Bytes;
        EXPECT_EQ((Lines.Runs[0] & 63) + 1, Case.Lines) << Case.Offset << "+" << Case.Bytes;
        if (Case.Lines < 64)
        {
            EXPECT_TRUE(AsksFor(Lines, 0, 1, Block + Case.Offset + Case.Bytes - 1)) << "the last byte's line";
        }
    }
    FBtBrainLines Lines;
    Lines.Add(nullptr, 8);
    Lines.Add(Block, 0);
    EXPECT_EQ(Lines.Count, 0);
    for (int32 Index = 0; Index < FBtBrainLines::Capacity + 3; ++Index) Lines.Add(Block + 64 * Index, 1);
    EXPECT_EQ(Lines.Count, FBtBrainLines::Capacity);
    EXPECT_TRUE(AsksFor(Lines, 0, Lines.Count, Block + 64 * (FBtBrainLines::Capacity - 1)));
    EXPECT_FALSE(AsksFor(Lines, 0, Lines.Count, Block + 64 * FBtBrainLines::Capacity));
}

// A node's object begins on a cache line whatever its class (a task, one with overrides, the controls)
// and however many are made, so the fields its calls read, from the base's to its class's last, lie on
// the fewest lines their bytes need and a brain's record asks that many for every node.
TEST_F(FBtBrainTest, ANodeBeginsOnACacheLineSoTheFieldsItsCallsReadTakeTheFewestLines)
{
    const struct
    {
        UClass* Class;
        const TCHAR* Name;
    } Classes[] = {
        {UBtTestTask::StaticClass(), TEXT("task")},
        {UBtTestScriptedTask::StaticClass(), TEXT("task with overrides")},
        {UBtControl_Sequence::StaticClass(), TEXT("sequence")},
        {UBtControl_ParallelAll::StaticClass(), TEXT("parallel")},
    };
    for (const auto& Case : Classes)
    {
        EXPECT_GE(Case.Class->GetMinAlignment(), UBtRuntimeNode::NodeAlignment) << Case.Name;
        TSet<uint64> Counts;
        for (int32 Index = 0; Index < 16; ++Index)
        {
            const UBtRuntimeNode* Node = NewObject<UBtRuntimeNode>(GetTransientPackage(), Case.Class);
            ASSERT_NE(Node, nullptr) << Case.Name;
            const char* const Object = reinterpret_cast<const char*>(Node);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(Object) % 64, 0u) << Case.Name << " " << Index;
            const size_t Begin = Node->GetCalledFields().Begin;
            const size_t End = static_cast<size_t>(Case.Class->GetPropertiesSize());
            FBtBrainLines Lines;
            Lines.Add(Object + Begin, End - Begin);
            ASSERT_EQ(Lines.Count, 1) << Case.Name;
            const uint64 Noted = (Lines.Runs[0] & 63) + 1;
            // The lines the fields' offsets span from a line start.
            EXPECT_EQ(Noted, (End - 1) / 64 - Begin / 64 + 1)
                << Case.Name << " " << Index;
            Counts.Add(Noted);
        }
        EXPECT_EQ(Counts.Num(), 1) << Case.Name << ": the same lines in every placement";
    }
    const URZ_BtComponent* Brain = RunningBrain();
    const UBtInstance* Instance = Brain->GetInstance();
    ASSERT_NE(Instance, nullptr);
    for (int32 Occurrence = 0; Occurrence < Instance->GetNodeCount(); ++Occurrence)
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(Instance->GetNode(Occurrence)) % 64, 0u) << "an instance's node " << Occurrence;
    }
}

// A walk over the brains asks ahead only when the walk before it reached AskFromBrains brains (a walk
// starts again at a slot at or before the last one that asked).
TEST(FBtBrainScheduleTest, OnlyAWalkAfterALongEnoughOneAsksAhead)
{
    FBtBrainSchedule Schedule;
    const int32 Count = FBtBrainSchedule::AskFromBrains;
    Schedule.Intervals.Init(0.05, Count);
    Schedule.Accumulators.Init(0.0, Count);
    Schedule.Steady.Init(0, Count);
    Schedule.Lines.SetNum(Count);
    const auto Walk = [&Schedule](int32 From, int32 To) {
        for (int32 Slot = From; Slot < To; ++Slot) Schedule.AskAhead(Slot, 1.0 / 30.0);
    };
    Walk(0, Count - 1);
    EXPECT_FALSE(Schedule.bAsking) << "the first walk";
    Walk(0, 1);
    EXPECT_FALSE(Schedule.bAsking) << "after a walk one brain short";
    Walk(1, Count);
    Walk(0, Count / 2);
    EXPECT_TRUE(Schedule.bAsking) << "after a walk of every brain";
    Walk(Count / 2 - 1, Count / 2);
    EXPECT_FALSE(Schedule.bAsking) << "after half the brains";
}

// Each brain notes the memory its frames read in its own schedule slot at its instance's first tick.
// The slot's record names that brain through unregistrations and sweeps (in slot order, the noted
// records are those of the live brains in registration order), and a brain whose instance stops or is
// replaced forgets it until the instance it then runs ticks.
TEST_F(FBtBrainTest, EachSlotsRecordOfMemoryNamesItsOwnBrainAndTheInstanceItRuns)
{
    TArray<URZ_BtComponent*> Live;
    for (int32 Index = 0; Index < 240; ++Index)
    {
        URZ_BtComponent* Brain = RunningBrain();
        Brain->Advance(0.05);
        if (Index < 160 && Index % 2 == 0)
        {
            Brain->EndPlay(EEndPlayReason::RemovedFromWorld);
            continue;
        }
        Live.Add(Brain);
    }
    const FBtBrainSchedule& Schedule = Subsystem->GetSchedule();
    ASSERT_EQ(Schedule.Lines.Num(), Schedule.Steady.Num());
    TArray<const FBtBrainLines*> Noted;
    for (const FBtBrainLines& Lines : Schedule.Lines)
    {
        if (Lines.Count > 0) Noted.Add(&Lines);
    }
    ASSERT_EQ(Noted.Num(), Live.Num());
    for (int32 Index = 0; Index < Live.Num(); ++Index)
    {
        EXPECT_EQ(Noted[Index]->Runs[0] & ~uint64(63), LineOf(Live[Index])) << "slot order, brain " << Index;
        ExpectAsksForInstance(*Noted[Index], Live[Index], FString::Printf(TEXT("brain %d"), Index));
    }

    URZ_BtComponent* Brain = Live[0];
    Brain->SetStopCount(TEXT("Test"), 1);
    EXPECT_EQ(RecordOf(Schedule, Brain), nullptr) << "a stopped brain forgets its record";
    Brain->SetStopCount(TEXT("Test"), 0);
    Brain->Advance(0.0);
    ASSERT_EQ(Brain->GetState(), EBtComponentState::Running);
    EXPECT_EQ(RecordOf(Schedule, Brain), nullptr) << "noted again at the first tick";
    Brain->Advance(0.05);
    const FBtBrainLines* Restarted = RecordOf(Schedule, Brain);
    ASSERT_NE(Restarted, nullptr);
    ExpectAsksForInstance(*Restarted, Brain, TEXT("restarted"));

    const UBtInstance* Old = Brain->GetInstance();
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->Compile(BtTest::ScriptedTask(TEXT("Other"))));
    UBtContext* Context = NewObject<UBtContext>();
    Context->Owner = Brain->GetOwner();
    ASSERT_TRUE(Brain->Configure(Definition, Context)) << *Brain->GetLastError();
    Brain->Advance(0.0);
    ASSERT_NE(Brain->GetInstance(), Old);
    ASSERT_EQ(Brain->GetState(), EBtComponentState::Running);
    Brain->Advance(0.05);
    const FBtBrainLines* Replaced = RecordOf(Schedule, Brain);
    ASSERT_NE(Replaced, nullptr);
    ExpectAsksForInstance(*Replaced, Brain, TEXT("replaced"));
}
