/*
 * Checks the order, timing and lifetime of world ticks. Most tests register tick functions or
 * spawn recording actors, run frames through the fixture, and compare the shared event log with a
 * list worked out by hand. They cover groups, prerequisites, intervals, switching, destruction,
 * spawning, life spans and pausing. The last test draws random steps and compares the engine,
 * frame by frame, with a simple model of the walk kept here. Tick functions declared in a test are
 * owned by the test, and the level refers to them by pointer while they are registered.
 */
#include "WorldTestTypes.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace
{
// A bare tick function that records its name.
struct FNamedTick : public FTickFunction
{
    std::string Name;
    // One entry per run, so its length counts the runs and its values show the time each run was
    // given.
    TArray<float> Deltas;
    explicit FNamedTick(std::string InName, ETickingGroup Group = TG_PrePhysics) : Name(std::move(InName))
    {
        bCanEverTick = true;
        TickGroup = Group;
    }
    void ExecuteTick(float DeltaTime, ELevelTick TickType) override
    {
        Deltas.Add(DeltaTime);
        RecordWorldTestEvent(Name);
    }
};
}

using FTickTest = FWorldFixture;

TEST_F(FTickTest, GroupsRunInOrderAndRegistrationOrderInsideAGroup)
{
    MakeWorld(true);
    FNamedTick Last("LastDemotable", TG_LastDemotable);
    FNamedTick Post("PostPhysics", TG_PostPhysics);
    FNamedTick During1("DuringPhysics1", TG_DuringPhysics);
    FNamedTick Pre("PrePhysics", TG_PrePhysics);
    FNamedTick During2("DuringPhysics2", TG_DuringPhysics);
    FNamedTick Work("PostUpdateWork", TG_PostUpdateWork);
    FNamedTick Start("StartPhysics", TG_StartPhysics);
    FNamedTick End("EndPhysics", TG_EndPhysics);
    // Registered in an order unlike that of the groups, so the result cannot come from
    // registration alone. The two DuringPhysics functions share a group, and there registration
    // order has to decide: DuringPhysics1 before DuringPhysics2.
    for (FNamedTick* Tick : {&Last, &Post, &During1, &Pre, &During2, &Work, &Start, &End}) Tick->RegisterTickFunction(World->PersistentLevel);

    TickFrames(1);
    const std::vector<std::string> Expected = {"PrePhysics",     "StartPhysics", "DuringPhysics1", "DuringPhysics2",
                                               "EndPhysics",     "PostPhysics",  "PostUpdateWork", "LastDemotable"};
    EXPECT_EQ(WorldTestEvents(), Expected);
}

TEST_F(FTickTest, PrerequisitesRunFirstAndPullDependentsIntoLaterGroups)
{
    MakeWorld(true);
    AWorldTestActor* Anchor = Spawn<AWorldTestActor>(TEXT("Anchor"));
    FNamedTick A("A"), B("B"), C("C"), Late("Late", TG_PostPhysics), Dependent("DependsOnLate", TG_PrePhysics), Other("Other", TG_DuringPhysics);
    // Dependent is registered before Late, so running after it can only be due to the
    // prerequisite.
    for (FNamedTick* Tick : {&A, &B, &C, &Dependent, &Other, &Late}) Tick->RegisterTickFunction(World->PersistentLevel);
    // A after C, C after B: B, C, A.
    A.AddPrerequisite(Anchor, C);
    // The first argument is the object the prerequisite is tied to; the same actor serves for all
    // three, so that destroying it later drops them together.
    C.AddPrerequisite(Anchor, B);
    // A prerequisite in a later group moves its dependent there.
    Dependent.AddPrerequisite(Anchor, Late);

    // Removes what spawning the anchor may have recorded, leaving only the frame's events.
    WorldTestEvents().clear();
    TickFrames(1);
    // PrePhysics gives B, C, A; DuringPhysics gives Other. DependsOnLate asked for PrePhysics but
    // was moved to PostPhysics, where it still waits for Late.
    const std::vector<std::string> Expected = {"B", "C", "A", "Other", "Late", "DependsOnLate"};
    EXPECT_EQ(WorldTestEvents(), Expected);

    // A prerequisite whose object is gone no longer counts.
    WorldTestEvents().clear();
    Anchor->Destroy();
    CollectGarbage();
    // Cleared again after the collection, so that events from the anchor's end do not mix with the
    // frame's.
    WorldTestEvents().clear();
    TickFrames(1);
    // With no prerequisites left, DependsOnLate is back in PrePhysics and runs there in
    // registration order, ahead of Other and Late.
    const std::vector<std::string> Unordered = {"A", "B", "C", "DependsOnLate", "Other", "Late"};
    EXPECT_EQ(WorldTestEvents(), Unordered);
}

TEST_F(FTickTest, PrerequisiteCycleStillTicksEachOnce)
{
    MakeWorld(true);
    AWorldTestActor* Anchor = Spawn<AWorldTestActor>(TEXT("Anchor"));
    FNamedTick A("A"), B("B");
    A.RegisterTickFunction(World->PersistentLevel);
    B.RegisterTickFunction(World->PersistentLevel);
    A.AddPrerequisite(Anchor, B);
    B.AddPrerequisite(Anchor, A);
    WorldTestEvents().clear();
    TickFrames(1);
    // Only the number of runs is checked. A cycle has no right order, but it must neither hang the
    // frame nor make a function run twice or drop out.
    EXPECT_EQ(WorldTestEvents().size(), 2u);
}

TEST_F(FTickTest, IntervalsDisableAndUnregister)
{
    MakeWorld(true);
    FNamedTick Every("Every"), Interval("Interval");
    Interval.TickInterval = 0.1f;
    Every.RegisterTickFunction(World->PersistentLevel);
    Interval.RegisterTickFunction(World->PersistentLevel);

    // 30 frames of 1/30 s: the interval function runs at its first frame and then every 3 frames.
    TickFrames(30);
    EXPECT_EQ(Every.Deltas.Num(), 30);
    EXPECT_EQ(Interval.Deltas.Num(), 10);
    ASSERT_GE(Interval.Deltas.Num(), 2);
    // The first run has no earlier run to measure from, so it gets the frame's own delta; later
    // runs get the time since the previous run, here three frames or 0.1 s.
    EXPECT_NEAR(Interval.Deltas[0], 1.0f / 30.0f, 1e-5);
    EXPECT_NEAR(Interval.Deltas[1], 0.1f, 1e-4);

    // The interval function ran in frames 1, 4 and so on up to 28, which makes 10. Frame 31 falls
    // in this disabled stretch and adds its 11th run, while Every stays at 30.
    Every.SetTickFunctionEnable(false);
    TickFrames(3);
    EXPECT_EQ(Every.Deltas.Num(), 30);
    Every.SetTickFunctionEnable(true);
    Interval.UnRegisterTickFunction();
    TickFrames(3);
    EXPECT_EQ(Every.Deltas.Num(), 33);
    // 10, one more during the three frames above, none after unregistering.
    EXPECT_EQ(Interval.Deltas.Num(), 11);
    EXPECT_FALSE(Interval.IsTickFunctionRegistered());
}

TEST_F(FTickTest, ActorsTickAfterBeginPlayAndBeforeTheirComponents)
{
    MakeWorld(false);
    // Spawned before begin play, so the first frame below has an actor in the world that must not
    // tick yet.
    AWorldTestTickingActor* Actor = Spawn<AWorldTestTickingActor>(TEXT("Ticker"));
    WorldTestEvents().clear();
    TickFrames(1);
    EXPECT_TRUE(WorldTestEvents().empty()) << "nothing ticks before begin play";
    World->BeginPlay();
    WorldTestEvents().clear();
    TickFrames(1);
    // The actor ticks in the pre-physics group, its component in the during-physics group.
    const std::vector<std::string> Expected = {"Tick Ticker", "Tick Ticker.Part"};
    EXPECT_EQ(WorldTestEvents(), Expected);

    // In the same group the actor still goes first: it registered first.
    Actor->Part->PrimaryComponentTick.TickGroup = TG_PrePhysics;
    // Unregistering and registering again puts the component into its new group with a later place
    // in registration order than its actor, so the expected events stay the same.
    Actor->Part->RegisterComponentTickFunctions(false);
    Actor->Part->RegisterComponentTickFunctions(true);
    WorldTestEvents().clear();
    TickFrames(1);
    EXPECT_EQ(WorldTestEvents(), Expected);

    Actor->SetActorTickEnabled(false);
    Actor->Part->SetComponentTickEnabled(false);
    WorldTestEvents().clear();
    TickFrames(2);
    EXPECT_TRUE(WorldTestEvents().empty());
}

TEST_F(FTickTest, DestroyDuringTickStopsTheDestroyedActor)
{
    MakeWorld(true);
    // The killer is spawned first, so its tick comes first and the victim is gone before its own
    // turn in the same frame.
    AWorldTestTickingActor* Killer = Spawn<AWorldTestTickingActor>(TEXT("Killer"));
    AWorldTestTickingActor* Victim = Spawn<AWorldTestTickingActor>(TEXT("Victim"));
    Killer->DestroyOnTick = Victim;
    // The killer's component is silenced; only the killer's own tick is of interest here.
    Killer->Part->SetComponentTickEnabled(false);
    WorldTestEvents().clear();
    TickFrames(1);
    // A copy, so the checks below keep looking at this one frame.
    std::vector<std::string> Events = WorldTestEvents();
    EXPECT_EQ(Events.front(), "Tick Killer");
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "Tick Victim"), 0);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "Tick Victim.Part"), 0);
    EXPECT_TRUE(Victim->IsActorBeingDestroyed());
    EXPECT_FALSE(Victim->PrimaryActorTick.IsTickFunctionRegistered());
    TickFrames(2);
    // One frame above and two here: the killer itself goes on ticking after the destruction.
    EXPECT_EQ(Killer->TickDeltas.Num(), 3);
}

// A tick function's target that has been marked as garbage, made unreachable or begun its
// destruction since the last frame does not tick; one whose mark is cleared ticks again.
TEST_F(FTickTest, ATargetMarkedBetweenFramesDoesNotTickThroughEveryWayItIsMarked)
{
    MakeWorld(true);
    // Mark is applied between two frames to the actor or to its component, as bActor says. Clear
    // undoes it, and is null where there is no way back.
    struct FWay
    {
        const char* Name;
        bool bActor;
        void (*Mark)(UObject*);
        void (*Clear)(UObject*);
    };
    // The component rows hand their functions the actor's Part, which is why the static_cast to
    // UActorComponent in the destroy row holds.
    const FWay Ways[] = {
        {"component MarkAsGarbage", false, [](UObject* O) { O->MarkAsGarbage(); }, [](UObject* O) { O->ClearGarbage(); }},
        {"component garbage flag", false, [](UObject* O) { O->SetInternalFlags(EInternalObjectFlags::Garbage); },
         [](UObject* O) { O->ClearInternalFlags(EInternalObjectFlags::Garbage); }},
        {"component unreachable flag", false, [](UObject* O) { O->SetInternalFlags(EInternalObjectFlags::Unreachable); },
         [](UObject* O) { O->ClearInternalFlags(EInternalObjectFlags::Unreachable); }},
        {"component destroyed", false, [](UObject* O) { static_cast<UActorComponent*>(O)->DestroyComponent(); }, nullptr},
        {"actor MarkAsGarbage", true, [](UObject* O) { O->MarkAsGarbage(); }, [](UObject* O) { O->ClearGarbage(); }},
        {"actor unreachable flag", true, [](UObject* O) { O->SetInternalFlags(EInternalObjectFlags::Unreachable); },
         [](UObject* O) { O->ClearInternalFlags(EInternalObjectFlags::Unreachable); }},
    };
    int32 Number = 0;
    for (const FWay& Way : Ways)
    {
        SCOPED_TRACE(Way.Name);
        // Actors of the earlier rows stay in the world and may still record events, so a number
        // makes each name, and with it the events counted, unique to its row.
        const std::string Name = "Ticker" + std::to_string(Number++);
        AWorldTestTickingActor* Actor = Spawn<AWorldTestTickingActor>(FString(Name.c_str()));
        ASSERT_NE(Actor, nullptr);
        UObject* Target = Way.bActor ? static_cast<UObject*>(Actor) : static_cast<UObject*>(Actor->Part.Get());
        const std::string Marked = Way.bActor ? "Tick " + Name : "Tick " + Name + ".Part";
        // The other one of the actor and component pair. It is left unmarked and must still tick,
        // which proves that a missing event means the target was skipped and not that the frame
        // did nothing.
        const std::string Witness = Way.bActor ? "Tick " + Name + ".Part" : "Tick " + Name;
        const auto Count = [](const std::string& Event) { return std::count(WorldTestEvents().begin(), WorldTestEvents().end(), Event); };

        WorldTestEvents().clear();
        TickFrames(1);
        // Makes sure the target ticks at all before it is marked; otherwise the later count of 0
        // would prove nothing.
        ASSERT_EQ(Count(Marked), 1);

        Way.Mark(Target);
        WorldTestEvents().clear();
        TickFrames(1);
        EXPECT_EQ(Count(Witness), 1) << "the frame ran";
        EXPECT_EQ(Count(Marked), 0);

        if (!Way.Clear) continue;
        Way.Clear(Target);
        WorldTestEvents().clear();
        TickFrames(1);
        EXPECT_EQ(Count(Marked), 1);
    }
}

TEST_F(FTickTest, ActorSpawnedDuringTickStartsTickingNextFrame)
{
    MakeWorld(true);
    struct FSpawner : public FTickFunction
    {
        UWorld* World = nullptr;
        AWorldTestTickingActor* Spawned = nullptr;
        void ExecuteTick(float, ELevelTick) override
        {
            // Spawns once only, so the second frame cannot replace the actor being watched.
            if (!Spawned)
            {
                FActorSpawnParameters Params;
                Params.Name = FName(TEXT("Newcomer"));
                Spawned = World->SpawnActor<AWorldTestTickingActor>(AWorldTestTickingActor::StaticClass(), Params);
                Spawned->Label = TEXT("Newcomer");
            }
        }
    } Spawner;
    Spawner.bCanEverTick = true;
    Spawner.World = World;
    Spawner.RegisterTickFunction(World->PersistentLevel);
    TickFrames(1);
    ASSERT_NE(Spawner.Spawned, nullptr);
    // The newcomer began play within the frame that spawned it but was given no tick in that
    // frame; its first tick comes with the next one.
    EXPECT_TRUE(Spawner.Spawned->HasActorBegunPlay());
    EXPECT_EQ(Spawner.Spawned->TickDeltas.Num(), 0);
    TickFrames(1);
    EXPECT_EQ(Spawner.Spawned->TickDeltas.Num(), 1);
}

TEST_F(FTickTest, LifeSpanDestroysAfterThatMuchGameTime)
{
    MakeWorld(true);
    AWorldTestActor* Brief = Spawn<AWorldTestActor>(TEXT("Brief"));
    Brief->SetLifeSpan(1.0f);
    EXPECT_NEAR(Brief->GetLifeSpan(), 1.0f, 1e-6);
    // 29 frames of 1/30 s leave 1/30 s of the one-second span, and the 30th frame uses it up.
    TickFrames(29, 1.0f / 30.0f);
    EXPECT_FALSE(Brief->IsActorBeingDestroyed());
    EXPECT_NEAR(Brief->GetLifeSpan(), 1.0f / 30.0f, 1e-4);
    TickFrames(1, 1.0f / 30.0f);
    EXPECT_TRUE(Brief->IsActorBeingDestroyed());
    EXPECT_EQ(Brief->LastEndPlayReason, EEndPlayReason::Destroyed);

    // Clearing the life span keeps the actor; a life span from the class starts at begin play.
    AWorldTestActor* Kept = Spawn<AWorldTestActor>(TEXT("Kept"));
    Kept->SetLifeSpan(0.5f);
    // Zero cancels the running span, so 30 further frames, about one second, pass the old 0.5 s
    // without effect.
    Kept->SetLifeSpan(0.0f);
    TickFrames(30);
    EXPECT_FALSE(Kept->IsActorBeingDestroyed());

    FActorSpawnParameters Params;
    AWorldTestActor* Template = Spawn<AWorldTestActor>(TEXT("Template"));
    // Set after the template was spawned into a playing world, so the value matters for actors
    // copied from it. A span of 0.2 s is six frames of 1/30 s: the copy is alive after five and
    // gone after seven, and the exact sixth frame is left unchecked to keep clear of rounding.
    Template->InitialLifeSpan = 0.2f;
    Params.Template = Template;
    AWorldTestActor* FromClass = Spawn<AWorldTestActor>(TEXT("FromClass"), Params);
    TickFrames(5);
    EXPECT_FALSE(FromClass->IsActorBeingDestroyed());
    TickFrames(2);
    EXPECT_TRUE(FromClass->IsActorBeingDestroyed());
}

TEST_F(FTickTest, TimeAdvancesWithTicksAndStopsWhilePaused)
{
    MakeWorld(true);
    TickFrames(10, 0.1f);
    EXPECT_NEAR(World->GetTimeSeconds(), 1.0, 1e-6);
    EXPECT_NEAR(World->GetDeltaSeconds(), 0.1f, 1e-6);
    // Ten frames of 0.1 s ran before the pause. The five after it leave game time at 1.0 but still
    // add to real time, giving 1.5, and to the frame counter, giving 15.
    World->SetPaused(true);
    TickFrames(5, 0.1f);
    EXPECT_NEAR(World->GetTimeSeconds(), 1.0, 1e-6);
    EXPECT_NEAR(World->GetRealTimeSeconds(), 1.5, 1e-6);
    EXPECT_EQ(World->GetFrameCounter(), 15u);
}

// The world walks only the enabled functions, still in registration order however they were switched;
// a function switched on during a frame starts at the next one, one switched off during a frame does
// not run in it.
TEST_F(FTickTest, SwitchedFunctionsKeepRegistrationOrderAndOnlyEnabledOnesAreWalked)
{
    MakeWorld(true);
    struct FSwitchingTick : public FNamedTick
    {
        using FNamedTick::FNamedTick;
        TArray<std::pair<FTickFunction*, bool>> Switches;
        void ExecuteTick(float DeltaTime, ELevelTick TickType) override
        {
            FNamedTick::ExecuteTick(DeltaTime, TickType);
            // Applied after A has recorded its own run, then dropped, so one set of switches acts
            // in one frame only.
            for (const auto& [Function, bEnabled] : Switches) Function->SetTickFunctionEnable(bEnabled);
            Switches.Reset();
        }
    };
    FSwitchingTick A("A");
    FNamedTick B("B"), C("C"), D("D"), E("E");
    // Switched off before it is registered, so C takes its place among the registered functions
    // but not among the enabled ones: 5 and 4.
    C.SetTickFunctionEnable(false);
    for (FNamedTick* Tick : {static_cast<FNamedTick*>(&A), &B, &C, &D, &E}) Tick->RegisterTickFunction(World->PersistentLevel);
    ULevel* Level = World->PersistentLevel;
    EXPECT_EQ(Level->GetTickFunctions().Num(), 5);
    EXPECT_EQ(Level->GetEnabledTickFunctions().Num(), 4);

    // Before is applied between frames and DuringA from inside A's tick. Expected is that frame's
    // log, and NextFrame is the log of a further frame without changes.
    struct FCase
    {
        std::vector<std::pair<FTickFunction*, bool>> Before;
        std::vector<std::pair<FTickFunction*, bool>> DuringA;
        std::vector<std::string> Expected;
        std::vector<std::string> NextFrame;
    };
    // The rows build on each other, as the switches are not undone. The third leaves A and D off,
    // so the fourth turns them on again; A then switches C off before C's turn, and the frame
    // gives A, B, D, E. Switching B on there changes nothing, as it is on already.
    const FCase Cases[] = {
        {{}, {}, {"A", "B", "D", "E"}, {"A", "B", "D", "E"}},
        // Switched in an order other than registration's.
        {{{&E, false}, {&B, false}, {&C, true}, {&B, true}, {&E, true}}, {}, {"A", "B", "C", "D", "E"}, {"A", "B", "C", "D", "E"}},
        {{{&D, false}, {&D, false}, {&A, false}}, {}, {"B", "C", "E"}, {"B", "C", "E"}},
        {{{&A, true}, {&D, true}}, {{&C, false}, {&B, true}}, {"A", "B", "D", "E"}, {"A", "B", "D", "E"}},
        // Switched on during the frame: runs from the next one.
        {{{&B, false}}, {{&B, true}, {&C, true}}, {"A", "D", "E"}, {"A", "B", "C", "D", "E"}},
    };
    for (int32 Index = 0; Index < static_cast<int32>(std::size(Cases)); ++Index)
    {
        const FCase& Case = Cases[Index];
        for (const auto& [Function, bEnabled] : Case.Before) Function->SetTickFunctionEnable(bEnabled);
        for (const auto& Switch : Case.DuringA) A.Switches.Add(Switch);
        WorldTestEvents().clear();
        TickFrames(1);
        EXPECT_EQ(WorldTestEvents(), Case.Expected) << "case " << Index;
        // Had A been off, its switches would still be waiting; they must not leak into the next
        // frame.
        A.Switches.Reset();
        WorldTestEvents().clear();
        TickFrames(1);
        EXPECT_EQ(WorldTestEvents(), Case.NextFrame) << "case " << Index << ", next frame";
        // Counts the enabled functions from the full list and compares, so the separately kept
        // enabled list cannot drift from the functions' own flags.
        int32 Enabled = 0;
        for (const FTickFunction* Function : Level->GetTickFunctions()) Enabled += Function->IsTickFunctionEnabled() ? 1 : 0;
        EXPECT_EQ(Level->GetEnabledTickFunctions().Num(), Enabled) << "case " << Index;
    }

    // Unregistered, a function leaves both lists, and switching it then changes neither; registered
    // again it comes last.
    B.UnRegisterTickFunction();
    // B ends up enabled while it is unregistered, so registering it below puts it straight into
    // both lists, at the end.
    B.SetTickFunctionEnable(false);
    B.SetTickFunctionEnable(true);
    EXPECT_EQ(Level->GetTickFunctions().Num(), 4);
    EXPECT_EQ(Level->GetEnabledTickFunctions().Num(), 4);
    B.RegisterTickFunction(Level);
    WorldTestEvents().clear();
    TickFrames(1);
    const std::vector<std::string> Again = {"A", "C", "D", "E", "B"};
    EXPECT_EQ(WorldTestEvents(), Again);
    EXPECT_EQ(Level->GetEnabledTickFunctions().Last(), &B);
}

// Registering, unregistering and switching functions anywhere in the lists (front, middle, back, many at
// once so that the emptied places outnumber the rest, during a frame and between frames): every frame runs
// each registered, enabled function once, in registration order, and both lists hold exactly those
// functions in that order.
TEST_F(FTickTest, AddingRemovingAndSwitchingInTheMiddleKeepsEveryRemainingTickRunningOnceAFrameInOrder)
{
    MakeWorld(true);
    ULevel* Level = World->PersistentLevel;
    struct FChangingTick : public FNamedTick
    {
        using FNamedTick::FNamedTick;
        // Run once, from inside the tick, after the function has recorded itself.
        std::function<void()> During;
        void ExecuteTick(float DeltaTime, ELevelTick TickType) override
        {
            FNamedTick::ExecuteTick(DeltaTime, TickType);
            // The callable is taken out of the member before it is called, so it cannot run again
            // in a later frame.
            if (During) std::exchange(During, nullptr)();
        }
    };
    // The level keeps pointers to registered functions, so each is allocated on its own; growing
    // the vector later must not move them.
    std::vector<std::unique_ptr<FChangingTick>> Ticks;
    const auto Make = [&Ticks](int32 Count)
    {
        // The number in the name is the index in Ticks, so T35 is Ticks[35]. It continues from the
        // current size when more are made.
        for (int32 Index = 0; Index < Count; ++Index) Ticks.push_back(std::make_unique<FChangingTick>("T" + std::to_string(Ticks.size())));
    };
    Make(64);
    for (const auto& Tick : Ticks) Tick->RegisterTickFunction(Level);

    // What a frame must run: the registered, enabled ones in registration order.
    const auto Expected = [&Ticks]()
    {
        std::vector<const FChangingTick*> Listed;
        for (const auto& Tick : Ticks)
        {
            if (Tick->IsTickFunctionRegistered()) Listed.push_back(Tick.get());
        }
        // Sorted by registration serial and not by index, because functions registered again move
        // behind the others.
        std::sort(Listed.begin(), Listed.end(), [](const FChangingTick* A, const FChangingTick* B) { return A->GetRegistrationSerial() < B->GetRegistrationSerial(); });
        return Listed;
    };
    // RunThisFrame is worked out by the caller before the frame runs, while the two lists are
    // compared afterwards. That is what lets a step change functions during the frame: the log
    // follows the old state and the lists the new one.
    const auto Check = [&](const std::string& Step, const std::vector<std::string>& RunThisFrame)
    {
        WorldTestEvents().clear();
        TickFrames(1);
        EXPECT_EQ(WorldTestEvents(), RunThisFrame) << Step;
        std::vector<std::string> Names;
        std::vector<const FTickFunction*> All, Enabled;
        for (const FChangingTick* Tick : Expected())
        {
            All.push_back(Tick);
            if (Tick->IsTickFunctionEnabled()) Enabled.push_back(Tick);
        }
        const TArray<FTickFunction*>& LevelAll = Level->GetTickFunctions();
        const TArray<FTickFunction*>& LevelEnabled = Level->GetEnabledTickFunctions();
        EXPECT_EQ(std::vector<const FTickFunction*>(LevelAll.begin(), LevelAll.end()), All) << Step;
        EXPECT_EQ(std::vector<const FTickFunction*>(LevelEnabled.begin(), LevelEnabled.end()), Enabled) << Step;
    };
    const auto RunNow = [&Expected]()
    {
        std::vector<std::string> Names;
        for (const FChangingTick* Tick : Expected())
        {
            if (Tick->IsTickFunctionEnabled()) Names.push_back(Tick->Name);
        }
        return Names;
    };
    Check("all registered", RunNow());

    // Off and on again in an order other than registration's, with removals from the front, middle and back.
    for (const int32 Index : {40, 3, 63, 17, 0, 30}) Ticks[Index]->SetTickFunctionEnable(false);
    for (const int32 Index : {30, 3}) Ticks[Index]->SetTickFunctionEnable(true);
    // 60 of the 64 remain registered. T17 and T40 are still switched off, so the frame runs 58.
    for (const int32 Index : {31, 0, 63, 3}) Ticks[Index]->UnRegisterTickFunction();
    Check("switched and removed", RunNow());
    for (const int32 Index : {17, 40}) Ticks[Index]->SetTickFunctionEnable(true);
    Check("switched on again", RunNow());

    // Most of them removed (the emptied places outnumber the rest), then new ones and old ones registered
    // again and some switched while the lists are out of order.
    for (int32 Index = 5; Index < 60; ++Index)
    {
        // Keeps the multiples of seven from 7 to 56. With T1, T2, T4, T60, T61 and T62 that leaves
        // 14 registered out of 60. T31 is already gone, so unregistering a function twice is
        // covered as well.
        if (Index % 7 != 0) Ticks[Index]->UnRegisterTickFunction();
    }
    Make(8);
    for (size_t Index = 64; Index < Ticks.size(); ++Index) Ticks[Index]->RegisterTickFunction(Level);
    // T66 stays off for the frame, whereas T21 goes off here and on again below, and so has to
    // return to its old place in the order.
    Ticks[66]->SetTickFunctionEnable(false);
    Ticks[21]->SetTickFunctionEnable(false);
    // These three were registered before. They now line up behind the new ones as T50, T3, T12,
    // which makes 25 registered functions, 24 of them enabled.
    for (const int32 Index : {50, 3, 12}) Ticks[Index]->RegisterTickFunction(Level);
    Ticks[21]->SetTickFunctionEnable(true);
    Check("most removed, new and old registered", RunNow());

    // Changed during a frame: a function switched off or removed later in the frame does not run in it,
    // one switched on or registered in it runs from the next frame; each runs once.
    const std::vector<std::string> Before = RunNow();
    // T1 is first in registration order, T0 being gone, so its changes come before the turns of
    // all the others. T2, the very next one, is removed to test the spot right after the running
    // function.
    Ticks[1]->During = [&Ticks]()
    {
        Ticks[35]->SetTickFunctionEnable(false);
        Ticks[70]->UnRegisterTickFunction();
        Ticks[66]->SetTickFunctionEnable(true);
        // T35 was only switched off, so it is still registered and can supply the level.
        Ticks[8]->RegisterTickFunction(Ticks[35]->GetRegisteredLevel());
        Ticks[2]->UnRegisterTickFunction();
    };
    std::vector<std::string> DuringFrame;
    for (const std::string& Name : Before)
    {
        // T66 and T8 need no handling here: they were not due to run, and being switched on or
        // registered in mid-frame does not add them to it.
        if (Name != "T35" && Name != "T70" && Name != "T2") DuringFrame.push_back(Name);
    }
    Check("changed during a frame", DuringFrame);
    Check("the frame after", RunNow());
    // T8 was the last to be registered, so it closes the order from now on.
    EXPECT_EQ(RunNow().back(), "T8");

    // Every function gone: both lists empty, and registering again starts them over.
    for (const auto& Tick : Ticks) Tick->UnRegisterTickFunction();
    Check("all removed", {});
    // Registered as 9 then 4, so the expected order shows registration deciding and not the index
    // or the functions' earlier places.
    for (const int32 Index : {9, 4}) Ticks[Index]->RegisterTickFunction(Level);
    Check("registered again", {"T9", "T4"});
}

namespace
{
// The table test of the world's walk: the engine's functions and a plain model of the walk (every
// registered, enabled function taken at the frame's start in registration order, the groups and the
// prerequisites' moves worked out on the functions themselves, each group walked in full) are given
// the same registrations, groups, intervals, prerequisites and switches, between frames and from
// inside running ticks; every frame must run the same functions in the same order with the same
// delta times.
enum class ETickStep : uint8
{
    Enable,
    Disable,
    Unregister,
    Register,
    AddPrerequisite,
    RemovePrerequisite,
    Interval,
};

// One change to one function, applied alike to the engine and to the model. Other matters only for
// prerequisite steps and Interval only for interval steps, but Other must always be a valid index
// because the engine side looks it up for each kind.
struct FTickStep
{
    ETickStep Kind = ETickStep::Enable;
    int32 Target = 0;
    int32 Other = 0;
    float Interval = 0.0f;
};

struct FTickRun
{
    int32 Id = 0;
    float Delta = 0.0f;
    // Deltas are compared exactly, without tolerance, so the model has to reach them by the same
    // arithmetic as the engine.
    bool operator==(const FTickRun& Other) const { return Id == Other.Id && Delta == Other.Delta; }
};

// Lets a failed comparison print runs as id@delta.
std::ostream& operator<<(std::ostream& Stream, const FTickRun& Run)
{
    return Stream << Run.Id << "@" << Run.Delta;
}

// The model's picture of one tick function. Its first fields mirror the engine's settings; the
// rest is the state of the walk.
struct FModelTick
{
    ETickingGroup Group = TG_PrePhysics;
    float Interval = 0.0f;
    bool bTickEvenWhenPaused = false;
    bool bAllowTickOnDedicatedServer = true;
    bool bRegistered = false;
    bool bEnabled = true;
    uint64 Serial = 0;
    // Negative means not run since it was last registered or switched on; the next run is then not
    // held back by an interval.
    double LastTick = -1.0;
    double NextDue = 0.0;
    std::vector<int32> Prerequisites;
    // Visited and Done hold the number of the frame in which the function was taken into the walk
    // and had its turn. Comparing them with the current frame number saves resetting them.
    uint64 Visited = 0;
    uint64 Done = 0;
    // The group for the current frame, after prerequisites have moved it; Group itself keeps the
    // requested one.
    ETickingGroup Actual = TG_PrePhysics;
    std::vector<FTickStep> During;
};

struct FTickModel
{
    std::vector<FModelTick> Ticks;
    uint64 NextSerial = 1;
    // Raised at the start of each walk, so the first frame is 1 and the initial zero stamps match
    // no frame.
    uint64 Frame = 0;

    void Apply(const FTickStep& Step)
    {
        FModelTick& Tick = Ticks[static_cast<size_t>(Step.Target)];
        switch (Step.Kind)
        {
        case ETickStep::Enable:
            // Only a real change from off to on forgets the last run. Enabling a function that is
            // already on must not restart its interval.
            if (!Tick.bEnabled)
            {
                Tick.LastTick = -1.0;
                Tick.NextDue = 0.0;
            }
            Tick.bEnabled = true;
            break;
        case ETickStep::Disable:
            Tick.bEnabled = false;
            break;
        case ETickStep::Unregister:
            // The enabled flag and the prerequisites survive, and come back into force when it is
            // registered again.
            Tick.bRegistered = false;
            break;
        case ETickStep::Register:
            // Registering twice keeps the old place. A fresh registration takes a new serial,
            // which puts the function behind all the others, and starts its interval over.
            if (Tick.bRegistered) break;
            Tick.bRegistered = true;
            Tick.LastTick = -1.0;
            Tick.NextDue = 0.0;
            Tick.Serial = NextSerial++;
            break;
        case ETickStep::AddPrerequisite:
            // A function cannot be its own prerequisite, and a duplicate is not added; one removal
            // is therefore enough to drop it.
            if (Step.Other != Step.Target && std::find(Tick.Prerequisites.begin(), Tick.Prerequisites.end(), Step.Other) == Tick.Prerequisites.end())
            {
                Tick.Prerequisites.push_back(Step.Other);
            }
            break;
        case ETickStep::RemovePrerequisite:
            std::erase(Tick.Prerequisites, Step.Other);
            break;
        case ETickStep::Interval:
            Tick.Interval = Step.Interval;
            // The new interval counts from the last run, not from now: after a run at 2.0 s, a
            // change to 0.25 makes the next one due at 2.25 s. A function that has not run yet has
            // nothing to count from.
            if (Tick.LastTick >= 0.0) Tick.NextDue = Tick.LastTick + std::max(0.0f, Step.Interval);
            break;
        }
    }

    void Execute(int32 Id, double Now, float Delta, std::vector<FTickRun>& Log)
    {
        FModelTick& Tick = Ticks[static_cast<size_t>(Id)];
        // Checked again at its turn, as functions that ran earlier in the frame may have switched
        // it off or removed it. One that was removed and registered again in the meantime passes,
        // and so keeps its turn.
        if (!Tick.bRegistered || !Tick.bEnabled) return;
        double RunDelta = Delta;
        if (Tick.Interval > 0.0f)
        {
            if (Tick.LastTick >= 0.0)
            {
                // The small margin lets a function run when rounding puts the time just short of
                // the due moment.
                if (Now + 1e-6 < Tick.NextDue) return;
                RunDelta = Now - Tick.LastTick;
                // Counting on from the due time, not from now, keeps the average rate. With an
                // interval of 0.05 due at 1.05 and a run at 1.067, the next is due at 1.10.
                Tick.NextDue += Tick.Interval;
                // When frames are longer than the interval, the due time falls behind and is set
                // anew. Due at 1.10 with the time at 1.2, the line above gives 1.15, which is past
                // as well, so it becomes 1.25 and missed runs do not pile up.
                if (Tick.NextDue + 1e-6 <= Now) Tick.NextDue = Now + Tick.Interval;
            }
            else
            {
                Tick.NextDue = Now + Tick.Interval;
            }
        }
        // Noted for functions without an interval too, since a later interval step counts from it.
        Tick.LastTick = Now;
        Log.push_back({Id, static_cast<float>(RunDelta)});
        // The steps are moved out first, so they are applied once and leave the list empty.
        for (const FTickStep& Step : std::exchange(Tick.During, {})) Apply(Step);
    }

    void Run(int32 Id, ETickingGroup Group, double Now, float Delta, std::vector<FTickRun>& Log)
    {
        if (Ticks[static_cast<size_t>(Id)].Done == Frame) return;
        // Marked before the prerequisites are followed. In a cycle the walk comes back to this
        // function, finds it done and returns, which ends the recursion.
        Ticks[static_cast<size_t>(Id)].Done = Frame;
        // Goes by index and looks the list up anew each time, because a prerequisite that runs
        // here may apply steps that add to or remove from this very list.
        for (size_t Entry = 0; Entry < Ticks[static_cast<size_t>(Id)].Prerequisites.size(); ++Entry)
        {
            const FModelTick& Before = Ticks[static_cast<size_t>(Ticks[static_cast<size_t>(Id)].Prerequisites[Entry])];
            // Only a prerequisite taken into this frame and placed in the same group is pulled
            // forward. One in an earlier group has already had its turn; one that is paused, off
            // or unregistered at the frame's start does not hold this function back.
            if (Before.Visited == Frame && Before.Actual == Group) Run(Ticks[static_cast<size_t>(Id)].Prerequisites[Entry], Group, Now, Delta, Log);
        }
        Execute(Id, Now, Delta, Log);
    }

    std::vector<FTickRun> Walk(double Now, float Delta, bool bPaused, bool bDedicated)
    {
        ++Frame;
        std::vector<int32> Candidates;
        for (int32 Id = 0; Id < static_cast<int32>(Ticks.size()); ++Id)
        {
            const FModelTick& Tick = Ticks[static_cast<size_t>(Id)];
            // The candidates are fixed here, before anything runs, so a function switched on or
            // registered during the frame waits for the next one.
            if (!Tick.bRegistered || !Tick.bEnabled) continue;
            if (bPaused && !Tick.bTickEvenWhenPaused) continue;
            if (bDedicated && !Tick.bAllowTickOnDedicatedServer) continue;
            Candidates.push_back(Id);
        }
        std::sort(Candidates.begin(), Candidates.end(), [this](int32 A, int32 B) { return Ticks[static_cast<size_t>(A)].Serial < Ticks[static_cast<size_t>(B)].Serial; });
        for (const int32 Id : Candidates)
        {
            Ticks[static_cast<size_t>(Id)].Visited = Frame;
            Ticks[static_cast<size_t>(Id)].Actual = Ticks[static_cast<size_t>(Id)].Group;
        }
        // Groups are raised until a pass changes nothing. If A needs B and B needs a late C,
        // visited in the order A, B, C, the first pass moves B, the second moves A and the third
        // finds nothing to do. Groups only ever rise and the passes are capped at the number of
        // candidates, so cycles end as well.
        for (size_t Pass = 0; Pass < Candidates.size(); ++Pass)
        {
            bool bMoved = false;
            for (const int32 Id : Candidates)
            {
                FModelTick& Tick = Ticks[static_cast<size_t>(Id)];
                for (const int32 Other : Tick.Prerequisites)
                {
                    const FModelTick& Before = Ticks[static_cast<size_t>(Other)];
                    if (Before.Visited == Frame && Before.Actual > Tick.Actual)
                    {
                        Tick.Actual = Before.Actual;
                        bMoved = true;
                    }
                }
            }
            if (!bMoved) break;
        }
        std::vector<FTickRun> Log;
        // Each group is walked in full in registration order. Functions already run as someone's
        // prerequisite are skipped by the Done stamp.
        for (int32 Group = TG_PrePhysics; Group <= TG_LastDemotable; ++Group)
        {
            for (const int32 Id : Candidates)
            {
                if (Ticks[static_cast<size_t>(Id)].Actual == Group) Run(Id, static_cast<ETickingGroup>(Group), Now, Delta, Log);
            }
        }
        // Groups numbered after TG_LastDemotable come last, in a single pass by registration order
        // and not group by group.
        for (const int32 Id : Candidates)
        {
            if (Ticks[static_cast<size_t>(Id)].Actual > TG_LastDemotable) Run(Id, Ticks[static_cast<size_t>(Id)].Actual, Now, Delta, Log);
        }
        // Steps given to functions that did not run this frame are dropped, just as the test drops
        // them on the engine side.
        for (FModelTick& Tick : Ticks) Tick.During.clear();
        return Log;
    }
};

// An engine tick function that notes its runs and takes the steps given to it for the frame.
struct FScriptedTick : public FTickFunction
{
    int32 Id = 0;
    // Shared by all functions of a case, so the entries stand in the order in which the engine ran
    // them.
    std::vector<FTickRun>* Log = nullptr;
    std::vector<FTickStep> During;
    std::function<void(const FTickStep&)> Apply;
    void ExecuteTick(float DeltaTime, ELevelTick) override
    {
        Log->push_back({Id, DeltaTime});
        // Records first and then applies its steps, the same order as in the model's Execute.
        for (const FTickStep& Step : std::exchange(During, {})) Apply(Step);
    }
};
}

TEST_F(FTickTest, TheWalkRunsWhatAFullWalkOfEveryFunctionRunsInTheSameOrderWithTheSameDeltas)
{
    struct FCase
    {
        uint32 Seed;
        int32 Functions;
        int32 Frames;
        bool bDedicated;
        // Percent chances: a frame paused, a step between frames, a step from inside a tick.
        int32 Paused;
        int32 Between;
        int32 During;
    };
    // The rows vary the number of functions and frames, the share of paused frames, dedicated
    // servers, and whether changes come mostly between frames or mostly from running ticks.
    const FCase Cases[] = {
        {1, 6, 60, false, 0, 30, 30},     {2, 24, 80, false, 10, 40, 40}, {3, 48, 60, true, 0, 50, 50},
        {4, 16, 120, false, 20, 20, 60},  {5, 64, 40, false, 5, 80, 80},  {6, 32, 90, true, 15, 35, 45},
        {7, 12, 150, false, 0, 10, 90},   {8, 40, 70, false, 0, 60, 20},
    };
    // Zero is listed three times in seven, so a good part of the functions tick in each frame they
    // are allowed to. The others mix intervals longer and shorter than the frame times below.
    const float Intervals[] = {0.0f, 0.0f, 0.0f, 0.05f, 0.1f, 0.25f, 1.0f / 30.0f};
    const float Deltas[] = {1.0f / 30.0f, 1.0f / 60.0f, 0.05f, 0.1f};
    for (const FCase& Case : Cases)
    {
        MakeWorld(true);
        ULevel* Level = World->PersistentLevel;
        World->SetNetMode(Case.bDedicated ? NM_DedicatedServer : NM_Standalone);
        // The prerequisites are tied to this actor. It is left alive for the whole case, because
        // the model has no notion of a prerequisite whose object is gone.
        AWorldTestActor* Anchor = Spawn<AWorldTestActor>(TEXT("Anchor"));
        uint32 State = Case.Seed * 2654435761u + 1u;
        // A small generator whose whole state comes from the seed, so the seed printed on failure
        // repeats the same case. Unsigned arithmetic wraps without harm, and the result lies from
        // 0 to Bound - 1.
        const auto Next = [&State](int32 Bound)
        {
            State = State * 1664525u + 1013904223u;
            return static_cast<int32>((State >> 8) % static_cast<uint32>(Bound));
        };
        FTickModel Model;
        // Declared before Ticks and so destroyed after them, as each function keeps a pointer to
        // it.
        std::vector<FTickRun> EngineLog;
        std::vector<std::unique_ptr<FScriptedTick>> Ticks;
        // Makes the same change as the model's Apply, but through the engine's own calls.
        const auto ApplyToEngine = [&](const FTickStep& Step)
        {
            FScriptedTick& Tick = *Ticks[static_cast<size_t>(Step.Target)];
            FScriptedTick& Other = *Ticks[static_cast<size_t>(Step.Other)];
            switch (Step.Kind)
            {
            case ETickStep::Enable:
                Tick.SetTickFunctionEnable(true);
                break;
            case ETickStep::Disable:
                Tick.SetTickFunctionEnable(false);
                break;
            case ETickStep::Unregister:
                Tick.UnRegisterTickFunction();
                break;
            case ETickStep::Register:
                Tick.RegisterTickFunction(Level);
                break;
            case ETickStep::AddPrerequisite:
                Tick.AddPrerequisite(Anchor, Other);
                break;
            case ETickStep::RemovePrerequisite:
                Tick.RemovePrerequisite(Anchor, Other);
                break;
            case ETickStep::Interval:
                Tick.UpdateTickIntervalAndCoolDown(Step.Interval);
                break;
            }
        };
        for (int32 Id = 0; Id < Case.Functions; ++Id)
        {
            auto Tick = std::make_unique<FScriptedTick>();
            FModelTick Modelled;
            Tick->Id = Id;
            Tick->Log = &EngineLog;
            Tick->Apply = ApplyToEngine;
            Tick->bCanEverTick = true;
            // Each setting is drawn once, into the model, and copied to the engine's function
            // below, so both start out equal.
            Modelled.Group = static_cast<ETickingGroup>(Next(TG_MAX));
            Modelled.Interval = Intervals[Next(static_cast<int32>(std::size(Intervals)))];
            Modelled.bTickEvenWhenPaused = Next(3) == 0;
            Modelled.bAllowTickOnDedicatedServer = Next(4) != 0;
            Tick->TickGroup = Modelled.Group;
            Tick->TickInterval = Modelled.Interval;
            Tick->bTickEvenWhenPaused = Modelled.bTickEvenWhenPaused;
            Tick->bAllowTickOnDedicatedServer = Modelled.bAllowTickOnDedicatedServer;
            Ticks.push_back(std::move(Tick));
            Model.Ticks.push_back(Modelled);
        }
        // Used between frames only. Steps inside a frame are queued on both sides, so that each
        // side applies them when its own function runs.
        const auto Both = [&](const FTickStep& Step)
        {
            ApplyToEngine(Step);
            Model.Apply(Step);
        };
        const auto RandomStep = [&]()
        {
            FTickStep Step;
            // Out of ten draws, two each enable, disable or add a prerequisite, and one each
            // unregisters, registers, removes a prerequisite or changes the interval.
            const int32 Kind = Next(10);
            Step.Kind = Kind < 2 ? ETickStep::Enable
                        : Kind < 4 ? ETickStep::Disable
                        : Kind == 4 ? ETickStep::Unregister
                        : Kind == 5 ? ETickStep::Register
                        : Kind < 8 ? ETickStep::AddPrerequisite
                        : Kind == 8 ? ETickStep::RemovePrerequisite
                                    : ETickStep::Interval;
            Step.Target = Next(Case.Functions);
            Step.Other = Next(Case.Functions);
            Step.Interval = Intervals[Next(static_cast<int32>(std::size(Intervals)))];
            return Step;
        };
        // A step, or a function switched off and on again or unregistered and registered again
        // (it then starts afresh, and in a frame whose walk took it still has its turn).
        const auto RandomSteps = [&]()
        {
            const int32 Kind = Next(4);
            const int32 Target = Next(Case.Functions);
            // One time in four a function is switched off and on, and one time in four it is
            // removed and registered again; half the time a single random step is returned.
            if (Kind == 0) return std::vector<FTickStep>{{ETickStep::Disable, Target, 0, 0.0f}, {ETickStep::Enable, Target, 0, 0.0f}};
            if (Kind == 1) return std::vector<FTickStep>{{ETickStep::Unregister, Target, 0, 0.0f}, {ETickStep::Register, Target, 0, 0.0f}};
            return std::vector<FTickStep>{RandomStep()};
        };
        // Most registered, some switched off first; a few prerequisites (cycles among them) to start with.
        for (int32 Id = 0; Id < Case.Functions; ++Id)
        {
            // About one in five is switched off before registering, and about one in six is left
            // unregistered for a later step to pick up.
            if (Next(5) == 0) Both({ETickStep::Disable, Id, 0, 0.0f});
            if (Next(6) != 0) Both({ETickStep::Register, Id, 0, 0.0f});
        }
        for (int32 Index = 0; Index < Case.Functions / 2; ++Index) Both({ETickStep::AddPrerequisite, Next(Case.Functions), Next(Case.Functions), 0.0f});

        size_t Runs = 0;
        for (int32 Frame = 0; Frame < Case.Frames; ++Frame)
        {
            // Keeps going while the draw succeeds, so one frame may get several changes or none.
            // At 80 percent the average is four rounds, at 20 percent a quarter of one.
            while (Next(100) < Case.Between)
            {
                for (const FTickStep& Step : RandomSteps()) Both(Step);
            }
            while (Next(100) < Case.During)
            {
                const int32 Runner = Next(Case.Functions);
                for (const FTickStep& Step : RandomSteps())
                {
                    // The same step goes to the same function on both sides. If that function does
                    // not run this frame, the step is dropped on both.
                    Ticks[static_cast<size_t>(Runner)]->During.push_back(Step);
                    Model.Ticks[static_cast<size_t>(Runner)].During.push_back(Step);
                }
            }
            const bool bPaused = Next(100) < Case.Paused;
            const float Delta = Deltas[Next(static_cast<int32>(std::size(Deltas)))];
            World->SetPaused(bPaused);
            EngineLog.clear();
            World->Tick(LEVELTICK_All, Delta);
            // Leftover steps must go before the next frame, to match the end of the model's walk.
            for (const auto& Tick : Ticks) Tick->During.clear();
            // The model runs second because it needs the world's time as this frame left it, which
            // is the time the engine's intervals are measured against. It starts from its own
            // state and never reads the engine's log.
            const std::vector<FTickRun> Expected = Model.Walk(World->GetTimeSeconds(), Delta, bPaused, Case.bDedicated);
            EXPECT_EQ(EngineLog, Expected) << "seed " << Case.Seed << ", frame " << Frame;
            Runs += Expected.size();
            // After a mismatch the two sides hold different states, so later frames would only add
            // noise.
            if (HasFailure()) break;
        }
        // Two empty logs would agree as well; needing more than one run per frame on average shows
        // that the case exercised something.
        EXPECT_GT(Runs, static_cast<size_t>(Case.Frames)) << "seed " << Case.Seed;
        // The functions live in this scope, so they leave the level before the world is destroyed
        // and before they are freed themselves.
        for (const auto& Tick : Ticks) Tick->UnRegisterTickFunction();
        World->DestroyWorld(false);
        // Leaves no pointer to the destroyed world behind; the next case makes its own.
        World = nullptr;
        if (HasFailure()) break;
    }
}
