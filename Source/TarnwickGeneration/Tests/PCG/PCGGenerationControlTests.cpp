/*
 * Checks two world subsystems that change PCG state for a while and then put it back. One raises
 * generation limits while a named reason is active and can hold runtime generation off; the other
 * deactivates the runtime components of a level that leaves its world until that level returns.
 * Console variables are shared by the whole process, so the fixture saves them, writes a known
 * baseline before a world exists, and destroys its worlds before writing the saved values back.
 * Results are read from live variables, component flags and captured log text.
 */
#include "Engine/Level.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "PCG/RZ_PCGGenerationBoostSubsystem.h"
#include "PCG/RZ_PCGLevelRemovalSubsystem.h"
#include "PCGComponent.h"
#include "PCGVolume.h"
#include "UObject/GarbageCollection.h"
#include "VoxelWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// A missing name is recorded as a non-fatal failure and null is returned. The fatal ASSERT macros
// cannot be used here, because they return without a value and this function has to return a
// pointer.
IConsoleVariable* Variable(const TCHAR* Name)
{
    IConsoleVariable* Found = IConsoleManager::Get().FindConsoleVariable(Name);
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
}

// Sets a value and leaves the variable at the set-by-code priority, the one the boost writes with, so
// that a test that set it from the console before cannot make the boost's writes be refused.
void SetAtCodePriority(const TCHAR* Name, const TCHAR* Value)
{
    // A missing variable has already been reported by the lookup, so there is nothing more to do
    // than leave.
    IConsoleVariable* Found = Variable(Name);
    if (!Found) return;
    // Unreal refuses a write whose priority is below the one recorded in the flags. Replacing the
    // recorded priority with the constructor one, the lowest, lets the following write through
    // whatever set the variable before.
    Found->SetFlags((Found->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
    Found->Set(Value, ECVF_SetByCode);
}

// These three readers look the variable up on each call, so an expectation sees the value in force
// at that moment and not one cached before the subsystem wrote.
float FrameTime() { return Variable(TEXT("pcg.FrameTime"))->GetFloat(); }
int32 NumGenerating() { return Variable(TEXT("pcg.RuntimeGeneration.NumGeneratingComponents"))->GetInt(); }
bool RuntimeEnabled() { return Variable(TEXT("pcg.RuntimeGeneration.Enable"))->GetBool(); }

// Two different reasons are needed to show that the boost lasts until the last one ends, since the
// same reason begun twice counts once.
const FName LoadingScreen(TEXT("LoadingScreen"));
const FName WorldGeneration(TEXT("WorldGeneration"));
}

// Game worlds of one process, each with its own boost subsystem, over the process's engine variables.
class FPCGGenerationControlTest : public ::testing::Test
{
protected:
    // Saves the eight variables and then writes the baseline: 5 ms and 2 components at rest, 50 ms
    // and 8 components when boosted. The resting and boosted numbers differ, so a failed apply or
    // restore cannot pass unnoticed.
    void SetUp() override
    {
        const TCHAR* Names[] = {TEXT("pcg.FrameTime"), TEXT("pcg.RuntimeGeneration.NumGeneratingComponents"),
                                TEXT("pcg.RuntimeGeneration.Enable"), TEXT("tw.PCG.Boost.Enabled"), TEXT("tw.PCG.Boost.FrameTimeMs"),
                                TEXT("tw.PCG.Boost.NumGeneratingComponents"), TEXT("tw.PCG.HoldClientRuntimeGenerationUntilSeed"),
                                TEXT("tw.PCG.DeactivateOnLevelRemoval")};
        // Reading the old values has to come before the first write below, or the baseline would
        // be saved in place of what the process had.
        for (const TCHAR* Name : Names) Saved.try_emplace(Name, Variable(Name)->GetString());
        SetAtCodePriority(TEXT("pcg.FrameTime"), TEXT("5"));
        SetAtCodePriority(TEXT("pcg.RuntimeGeneration.NumGeneratingComponents"), TEXT("2"));
        SetAtCodePriority(TEXT("pcg.RuntimeGeneration.Enable"), TEXT("1"));
        SetAtCodePriority(TEXT("tw.PCG.Boost.Enabled"), TEXT("1"));
        SetAtCodePriority(TEXT("tw.PCG.Boost.FrameTimeMs"), TEXT("50"));
        SetAtCodePriority(TEXT("tw.PCG.Boost.NumGeneratingComponents"), TEXT("8"));
        SetAtCodePriority(TEXT("tw.PCG.HoldClientRuntimeGenerationUntilSeed"), TEXT("1"));
        SetAtCodePriority(TEXT("tw.PCG.DeactivateOnLevelRemoval"), TEXT("1"));
    }

    // The order matters: a world that still boosts or holds writes variables during its
    // destruction, so the worlds go first and the saved values are written last.
    void TearDown() override
    {
        for (UWorld* World : Worlds)
        {
            // Some tests destroy a world themselves while its pointer stays in the array, so
            // validity is checked to avoid destroying it a second time.
            if (IsValid(World)) World->DestroyWorld(false);
        }
        // The raw pointers are dropped before the collection, which may free the worlds they point
        // to.
        Worlds.Reset();
        CollectGarbage();
        for (const auto& [Name, Value] : Saved) SetAtCodePriority(Name.c_str(), *Value);
    }

    // Brings a world up to begun play. Net mode and voxel world have to be in place before that
    // point, because the decision to hold runtime generation is taken at begin play.
    UWorld* MakeWorld(ENetMode NetMode = NM_Standalone, bool bWithVoxelWorld = false)
    {
        // The number of worlds made so far goes into the name, so two worlds of one test become
        // ControlMap0 and ControlMap1.
        UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(*FString::Printf(TEXT("ControlMap%d"), Worlds.Num())));
        World->SetNetMode(NetMode);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("ControlMap")));
        if (bWithVoxelWorld)
        {
            // Spawning is deferred so that the flag is already false when the actor finishes
            // spawning; the test needs the actor's presence, not a running voxel runtime.
            AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
            VoxelWorld->bCreateRuntimeOnBeginPlay = false;
            VoxelWorld->FinishSpawning(FTransform());
        }
        // Comes last of the start-up steps, since a voxel world added afterwards would be too late
        // for the hold decision.
        World->BeginPlay();
        Worlds.Add(World);
        return World;
    }

    static URZ_PCGGenerationBoostSubsystem* Boost(UWorld* World) { return World->GetSubsystem<URZ_PCGGenerationBoostSubsystem>(); }

    // Variable name to its value as text, which serves float, integer and boolean variables alike.
    std::map<std::string, FString> Saved;
    // Worlds in order of creation. Destroyed ones stay listed until teardown, which also keeps the
    // count used for naming from falling back to a number already given.
    TArray<UWorld*> Worlds;
};

TEST_F(FPCGGenerationControlTest, BoostAppliesOnFirstReasonAndRestoresWhenTheLastEnds)
{
    URZ_PCGGenerationBoostSubsystem* Subsystem = Boost(MakeWorld());
    ASSERT_NE(Subsystem, nullptr);
    FLogCapture Capture;

    // The first reason moves the variables from 5 to 50 ms and from 2 to 8 components, and both
    // the reason and the change are logged.
    Subsystem->BeginBoost(LoadingScreen);
    EXPECT_FLOAT_EQ(FrameTime(), 50.0f);
    EXPECT_EQ(NumGenerating(), 8);
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PCG generation boost begin: 'LoadingScreen' (1 active)")));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTWLandscape")), ELogVerbosity::Display,
                                 TEXT("PCG generation boost applied: pcg.FrameTime 5.0 -> 50.0 ms, pcg.RuntimeGeneration.NumGeneratingComponents 2 -> 8")));

    // A reason is kept once: beginning it again changes and logs nothing.
    Capture.Clear();
    Subsystem->BeginBoost(LoadingScreen);
    EXPECT_EQ(Capture.Num(), 0);

    // The second reason begins before the first ends, so the number of active reasons goes 1, 2, 1
    // and does not reach zero. The boosted values therefore have to survive the first end.
    Subsystem->BeginBoost(WorldGeneration);
    Subsystem->EndBoost(LoadingScreen);
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PCG generation boost end: 'LoadingScreen' (1 still active)")));
    EXPECT_FLOAT_EQ(FrameTime(), 50.0f);
    EXPECT_TRUE(Subsystem->IsBoosting());

    // A console change while boosted is overwritten by the value found before the boost.
    Variable(TEXT("pcg.FrameTime"))->Set(TEXT("20"), ECVF_SetByCode);
    Subsystem->EndBoost(WorldGeneration);
    EXPECT_FLOAT_EQ(FrameTime(), 5.0f);
    EXPECT_EQ(NumGenerating(), 2);
    EXPECT_FALSE(Subsystem->IsBoosting());
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PCG generation boost restored: pcg.FrameTime 5.0 ms, pcg.RuntimeGeneration.NumGeneratingComponents 2")));
}

// An end without a matching begin must not run the restore, as no values were saved for it. The
// variables stay at 5 and 2, and a warning names the reason.
TEST_F(FPCGGenerationControlTest, EndingAReasonThatIsNotActiveOnlyWarns)
{
    URZ_PCGGenerationBoostSubsystem* Subsystem = Boost(MakeWorld());
    FLogCapture Capture;
    Subsystem->EndBoost(LoadingScreen);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTWLandscape")), ELogVerbosity::Warning, TEXT("PCG generation boost end: 'LoadingScreen' was not active.")));
    EXPECT_FLOAT_EQ(FrameTime(), 5.0f);
    EXPECT_EQ(NumGenerating(), 2);
}

// The reason set and the applied state are separate: with the switch off a reason is still
// recorded, so its later end matches, but no variable is written.
TEST_F(FPCGGenerationControlTest, DisabledBoostIsCountedButWritesNothingUntilTheNextNewReason)
{
    SetAtCodePriority(TEXT("tw.PCG.Boost.Enabled"), TEXT("0"));
    URZ_PCGGenerationBoostSubsystem* Subsystem = Boost(MakeWorld());
    FLogCapture Capture;
    Subsystem->BeginBoost(LoadingScreen);
    EXPECT_TRUE(Subsystem->IsBoosting());
    EXPECT_FALSE(Subsystem->IsBoostApplied());
    EXPECT_FLOAT_EQ(FrameTime(), 5.0f);
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PCG generation boost begin: 'LoadingScreen' (1 active)")));

    // Flipping the switch does not apply anything by itself, although a reason is active; the
    // frame time is still 5 afterwards.
    SetAtCodePriority(TEXT("tw.PCG.Boost.Enabled"), TEXT("1"));
    EXPECT_FLOAT_EQ(FrameTime(), 5.0f);
    // Beginning a new reason reads the switch again. The boost is applied here although this is
    // the second active reason, not the first.
    Subsystem->BeginBoost(WorldGeneration);
    EXPECT_FLOAT_EQ(FrameTime(), 50.0f);
    // Both reasons have to end before the restore, including the one that began while the boost
    // was disabled.
    Subsystem->EndBoost(LoadingScreen);
    Subsystem->EndBoost(WorldGeneration);
    EXPECT_FLOAT_EQ(FrameTime(), 5.0f);
}

TEST_F(FPCGGenerationControlTest, ZeroFrameTimeLeavesTheFrameTimeAlone)
{
    // Zero means that the frame time is not part of the boost. The component count is handled on
    // its own and still goes from 2 to 8.
    SetAtCodePriority(TEXT("tw.PCG.Boost.FrameTimeMs"), TEXT("0"));
    URZ_PCGGenerationBoostSubsystem* Subsystem = Boost(MakeWorld());
    FLogCapture Capture;
    Subsystem->BeginBoost(LoadingScreen);
    EXPECT_FLOAT_EQ(FrameTime(), 5.0f);
    EXPECT_EQ(NumGenerating(), 8);
    EXPECT_TRUE(Capture.Contains(TEXT("pcg.FrameTime left at 5.0 ms, pcg.RuntimeGeneration.NumGeneratingComponents 2 -> 8")));
    // The restore remembers that the frame time was skipped: it reports it as not touched and
    // writes back the component count alone.
    Subsystem->EndBoost(LoadingScreen);
    EXPECT_EQ(NumGenerating(), 2);
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PCG generation boost restored: pcg.FrameTime not touched, pcg.RuntimeGeneration.NumGeneratingComponents 2")));
}

TEST_F(FPCGGenerationControlTest, HoldSavesTheValueAndReleaseWritesItBack)
{
    URZ_PCGGenerationBoostSubsystem* Subsystem = Boost(MakeWorld());
    FLogCapture Capture;
    Subsystem->HoldRuntimeGeneration(true);
    EXPECT_FALSE(RuntimeEnabled());
    EXPECT_TRUE(Subsystem->IsRuntimeGenerationHeld());
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTWLandscape")), ELogVerbosity::Display, TEXT("PCG runtime generation held (pcg.RuntimeGeneration.Enable=0).")));

    Capture.Clear();
    // A repeated hold has to be ignored. Were it to save again, it would store the 0 written by
    // the first hold, and the release would leave generation off.
    Subsystem->HoldRuntimeGeneration(true);
    EXPECT_EQ(Capture.Num(), 0);

    Subsystem->HoldRuntimeGeneration(false);
    EXPECT_TRUE(RuntimeEnabled());
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PCG runtime generation released (pcg.RuntimeGeneration.Enable=1).")));
    Capture.Clear();
    // A release without a hold is silent, unlike the end of an inactive boost reason, which warns.
    Subsystem->HoldRuntimeGeneration(false);
    EXPECT_EQ(Capture.Num(), 0);

    // A value of 0 found at the hold is what the release gives back.
    SetAtCodePriority(TEXT("pcg.RuntimeGeneration.Enable"), TEXT("0"));
    Subsystem->HoldRuntimeGeneration(true);
    Subsystem->HoldRuntimeGeneration(false);
    EXPECT_FALSE(RuntimeEnabled());
}

TEST_F(FPCGGenerationControlTest, HoldsOfTwoWorldsEndWhenTheLastIsReleased)
{
    UWorld* First = MakeWorld();
    UWorld* Second = MakeWorld();
    Boost(First)->HoldRuntimeGeneration(true);
    Boost(Second)->HoldRuntimeGeneration(true);
    // The count is static and goes by world, so it covers holds made through different subsystem
    // instances.
    EXPECT_EQ(URZ_PCGGenerationBoostSubsystem::GetNumHoldingWorlds(), 2);

    // The world that made the first hold leaves first on purpose: the saved value must outlive it,
    // because the second world found 0 and has no useful value of its own.
    Boost(First)->HoldRuntimeGeneration(false);
    EXPECT_FALSE(RuntimeEnabled()) << "the second world still holds";

    // The second world found generation already off, yet the last release gives back the value from
    // before the first hold.
    Second->DestroyWorld(false);
    // Destroying the second world counts as its release. The holders go from 1 to 0, and the 1
    // found before the first hold is written back.
    EXPECT_TRUE(RuntimeEnabled());
    EXPECT_EQ(URZ_PCGGenerationBoostSubsystem::GetNumHoldingWorlds(), 0);
}

TEST_F(FPCGGenerationControlTest, BoostsOfTwoWorldsRestoreTheValuesFoundBeforeTheFirst)
{
    UWorld* First = MakeWorld();
    UWorld* Second = MakeWorld();
    Boost(First)->BeginBoost(WorldGeneration);
    // The variables already read 50 and 8 when the second world begins. Saving them again here
    // would make the last restore keep the boosted values in place of 5 and 2.
    Boost(Second)->BeginBoost(WorldGeneration);
    EXPECT_EQ(URZ_PCGGenerationBoostSubsystem::GetNumBoostingWorlds(), 2);

    Boost(First)->EndBoost(WorldGeneration);
    EXPECT_FLOAT_EQ(FrameTime(), 50.0f) << "the second world still boosts";
    EXPECT_EQ(NumGenerating(), 8);

    Boost(Second)->EndBoost(WorldGeneration);
    EXPECT_FLOAT_EQ(FrameTime(), 5.0f);
    EXPECT_EQ(NumGenerating(), 2);
}

// A world that goes away with a boost and a hold still open must end both itself, because the
// variables outlive the world and would stay changed for the process.
TEST_F(FPCGGenerationControlTest, TeardownRestoresWhatTheWorldStillBoostsAndHolds)
{
    UWorld* World = MakeWorld();
    Boost(World)->BeginBoost(LoadingScreen);
    Boost(World)->HoldRuntimeGeneration(true);
    // Capturing starts after the boost and the hold, so the messages checked below come from the
    // teardown.
    FLogCapture Capture;
    World->DestroyWorld(false);
    EXPECT_FLOAT_EQ(FrameTime(), 5.0f);
    EXPECT_EQ(NumGenerating(), 2);
    EXPECT_TRUE(RuntimeEnabled());
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PCG generation boost still active at world teardown (1 reason(s)); restoring.")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PCG runtime generation still held at world teardown; releasing.")));
    EXPECT_TRUE(Capture.ContainsExact(TEXT("PCG runtime generation released (pcg.RuntimeGeneration.Enable=1).")));
}

TEST_F(FPCGGenerationControlTest, OnlyClientWorldsWithAVoxelWorldHoldAtBeginPlay)
{
    struct FCase
    {
        ENetMode NetMode;
        bool bVoxelWorld;
        bool bExpectHeld;
    };
    // A client with a voxel world is the one combination that holds. The second case takes away
    // the voxel world, the last two keep it and change the net mode.
    const FCase Cases[] = {{NM_Client, true, true}, {NM_Client, false, false}, {NM_ListenServer, true, false}, {NM_Standalone, true, false}};
    for (const FCase& Case : Cases)
    {
        UWorld* World = MakeWorld(Case.NetMode, Case.bVoxelWorld);
        EXPECT_EQ(Boost(World)->IsRuntimeGenerationHeld(), Case.bExpectHeld) << static_cast<int32>(Case.NetMode) << " " << Case.bVoxelWorld;
        EXPECT_EQ(RuntimeEnabled(), !Case.bExpectHeld);
        // Destroying the world inside the loop releases its hold. Left alive, the client of the
        // first case would keep the variable at 0 and the second case would fail.
        World->DestroyWorld(false);
        EXPECT_TRUE(RuntimeEnabled());
    }
}

// A world with two streamed levels holding PCG volumes of several triggers.
class FPCGLevelRemovalTest : public FPCGGenerationControlTest
{
protected:
    // The base setup runs first so that the world is made under the baseline variables. If the
    // guard is missing, the fatal failure keeps the test body from running.
    void SetUp() override
    {
        FPCGGenerationControlTest::SetUp();
        World = MakeWorld();
        Guard = World->GetSubsystem<URZ_PCGLevelRemovalSubsystem>();
        ASSERT_NE(Guard, nullptr);
        LevelA = MakeLevel(TEXT("LevelA"));
        LevelB = MakeLevel(TEXT("LevelB"));
    }

    // Builds a level by hand, without streaming: the world is its outer and owning world, and it
    // is listed among the world's levels. The tests announce its removal and return themselves.
    ULevel* MakeLevel(const TCHAR* Name)
    {
        ULevel* Level = NewObject<ULevel>(World, FName(Name));
        Level->OwningWorld = World;
        World->Levels.Add(Level);
        return Level;
    }

    // The volume is placed in the given level through the spawn parameters, otherwise the world
    // would choose the level. Trigger and activation are set after spawning, so the call must come
    // before the removal a test announces.
    UPCGComponent* Spawn(ULevel* Level, EPCGComponentGenerationTrigger Trigger, bool bActivated = true)
    {
        FActorSpawnParameters Params;
        Params.OverrideLevel = Level;
        APCGVolume* Volume = Cast<APCGVolume>(World->SpawnActor(APCGVolume::StaticClass(), nullptr, Params));
        UPCGComponent* Component = Volume->GetPCGComponent();
        Component->GenerationTrigger = Trigger;
        Component->bActivated = bActivated;
        return Component;
    }

    UWorld* World = nullptr;
    URZ_PCGLevelRemovalSubsystem* Guard = nullptr;
    ULevel* LevelA = nullptr;
    ULevel* LevelB = nullptr;
};

// Level A holds four components, of which one is both runtime triggered and active; level B holds
// one such component. Each removal therefore takes exactly one.
TEST_F(FPCGLevelRemovalTest, RemovalDeactivatesActiveRuntimeComponentsAndTheirLevelsReturnGivesThemBack)
{
    UPCGComponent* RuntimeA = Spawn(LevelA, EPCGComponentGenerationTrigger::GenerateAtRuntime);
    UPCGComponent* DesignerOff = Spawn(LevelA, EPCGComponentGenerationTrigger::GenerateAtRuntime, false);
    UPCGComponent* OnLoad = Spawn(LevelA, EPCGComponentGenerationTrigger::GenerateOnLoad);
    UPCGComponent* OnDemand = Spawn(LevelA, EPCGComponentGenerationTrigger::GenerateOnDemand);
    UPCGComponent* RuntimeB = Spawn(LevelB, EPCGComponentGenerationTrigger::GenerateAtRuntime);

    FLogCapture Capture;
    Guard->OnPreLevelRemoved(LevelA, World);
    Guard->OnPreLevelRemoved(LevelB, World);
    EXPECT_FALSE(RuntimeA->bActivated);
    EXPECT_FALSE(RuntimeB->bActivated);
    EXPECT_TRUE(OnLoad->bActivated);
    EXPECT_TRUE(OnDemand->bActivated);
    // Two messages, each with a count of 1. The component that was already off is not counted, and
    // must not be, as it would otherwise be switched on at the return.
    EXPECT_EQ(Capture.Count(TEXT("PCG level removal: deactivated 1 runtime PCG component(s) in ")), 2);

    Guard->OnLevelAdded(LevelA, World);
    EXPECT_TRUE(RuntimeA->bActivated);
    EXPECT_FALSE(DesignerOff->bActivated) << "a component deactivated before the removal stays off";
    EXPECT_FALSE(RuntimeB->bActivated) << "its level has not come back";
    Guard->OnLevelAdded(LevelB, World);
    EXPECT_TRUE(RuntimeB->bActivated);
    EXPECT_EQ(Guard->GetNumDeactivatedComponents(), 0);
}

// The other tests call the guard directly. This one goes through the engine delegates and so
// proves that the guard is bound to them.
TEST_F(FPCGLevelRemovalTest, TheGuardHearsTheEnginesLevelNotifications)
{
    UPCGComponent* Runtime = Spawn(LevelA, EPCGComponentGenerationTrigger::GenerateAtRuntime);
    FWorldDelegates::PreLevelRemovedFromWorld.Broadcast(LevelA, World);
    EXPECT_FALSE(Runtime->bActivated);
    FWorldDelegates::LevelAddedToWorld.Broadcast(LevelA, World);
    EXPECT_TRUE(Runtime->bActivated);
}

// Four removals that must change nothing: the persistent level, a level without runtime
// components, a level announced for another world, and a null level.
TEST_F(FPCGLevelRemovalTest, PersistentLevelOtherWorldsAndLevelsWithoutRuntimeComponentsAreLeftAlone)
{
    UPCGComponent* Persistent = Spawn(World->PersistentLevel, EPCGComponentGenerationTrigger::GenerateAtRuntime);
    Spawn(LevelA, EPCGComponentGenerationTrigger::GenerateOnLoad);
    UPCGComponent* RuntimeB = Spawn(LevelB, EPCGComponentGenerationTrigger::GenerateAtRuntime);
    UWorld* Other = MakeWorld();

    FLogCapture Capture;
    Guard->OnPreLevelRemoved(World->PersistentLevel, World);
    Guard->OnPreLevelRemoved(LevelA, World);
    // The engine delegates are shared by all worlds, so a guard also hears removals that are not
    // its own. Level B belongs to the guard's world, but the world passed with it decides.
    Guard->OnPreLevelRemoved(LevelB, Other);
    Guard->OnPreLevelRemoved(nullptr, World);
    EXPECT_TRUE(Persistent->bActivated);
    EXPECT_TRUE(RuntimeB->bActivated);
    EXPECT_EQ(Capture.Count(TEXT("PCG level removal")), 0);
    EXPECT_EQ(Guard->GetNumDeactivatedComponents(), 0);
}

TEST_F(FPCGLevelRemovalTest, SwitchedOffGuardDeactivatesNothingButStillGivesBackWhatItTook)
{
    UPCGComponent* RuntimeA = Spawn(LevelA, EPCGComponentGenerationTrigger::GenerateAtRuntime);
    UPCGComponent* RuntimeB = Spawn(LevelB, EPCGComponentGenerationTrigger::GenerateAtRuntime);
    Guard->OnPreLevelRemoved(LevelA, World);
    // The switch is turned off between the two removals. It is read when a level is removed and
    // not when one returns, so level A's component comes back while level B's is left active.
    SetAtCodePriority(TEXT("tw.PCG.DeactivateOnLevelRemoval"), TEXT("0"));
    Guard->OnPreLevelRemoved(LevelB, World);
    EXPECT_TRUE(RuntimeB->bActivated);
    Guard->OnLevelAdded(LevelA, World);
    EXPECT_TRUE(RuntimeA->bActivated);
}

TEST_F(FPCGLevelRemovalTest, ComponentsDestroyedWhileTheirLevelWasAwayAreForgotten)
{
    UPCGComponent* RuntimeA = Spawn(LevelA, EPCGComponentGenerationTrigger::GenerateAtRuntime);
    Guard->OnPreLevelRemoved(LevelA, World);
    ASSERT_EQ(Guard->GetNumDeactivatedComponents(), 1);
    RuntimeA->GetOwner()->Destroy();
    // The collection frees the destroyed component, so the guard has to cope with an entry whose
    // object no longer exists.
    CollectGarbage();
    // A different level returns here, which shows that stale entries are dropped on any return and
    // not just on that of their own level.
    Guard->OnLevelAdded(LevelB, World);
    EXPECT_EQ(Guard->GetNumDeactivatedComponents(), 0);
}

TEST(PCGLevelRemovalWorldTypes, OnlyGameAndPlayInEditorWorldsHaveTheGuard)
{
    // The class default object can answer for a world type without a world being made, so this
    // test needs no fixture.
    const URZ_PCGLevelRemovalSubsystem* Guard = GetDefault<URZ_PCGLevelRemovalSubsystem>();
    EXPECT_TRUE(Guard->DoesSupportWorldType(EWorldType::Game));
    EXPECT_TRUE(Guard->DoesSupportWorldType(EWorldType::PIE));
    EXPECT_FALSE(Guard->DoesSupportWorldType(EWorldType::Editor));
    EXPECT_FALSE(Guard->DoesSupportWorldType(EWorldType::EditorPreview));
}
