/*
 * Checks how the construction subsystem indexes structure records by identifier and which grid it
 * names as the holder, along with its identifier counter, its console switches and its
 * world-created event. The fixture takes the subsystem from a fresh world and spawns grids whose
 * record lists are filled by hand. Filling a list registers nothing, so each test calls
 * RegisterRecord itself and can make the index and the lists disagree. A grid's role decides
 * whether the client or the server rules apply to it, and its chunk serial decides which of two
 * client copies wins. The switch tests need no world: they set a console variable, read the
 * matching static getter and let a scope object restore the value.
 */
#include "ConstructionTestTypes.h"
#include "Construction/TarnwickConstructionConsoleVariables.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "World/RZ_WorldCreationSubsystem.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

namespace
{
FStructureRecord IndexPiece(int32 Id, int32 Parent = -1)
{
    FStructureRecord Record;
    Record.StructureId = FStructureId(Id);
    Record.ParentStructureId = FStructureId(Parent);
    return Record;
}

class FConstructionSubsystem : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        // The base SetUp has to run first, because it provides the World that is asked for the
        // subsystem. A failed assertion here also keeps the test body from running with a null
        // pointer.
        Construction = UTarnwickConstructionSubsystem::Get(World);
        ASSERT_NE(Construction, nullptr);
    }

    // A grid holding Records as it would after they arrived; a client copy unless bServer.
    ATestStructureGrid* Grid(int32 Serial, std::initializer_list<FStructureRecord> Records, bool bServer = false)
    {
        ATestStructureGrid* Result = World->SpawnActor<ATestStructureGrid>(ATestStructureGrid::StaticClass());
        Result->bIsRuntimeChunk = true;
        Result->ChunkSerial = Serial;
        // A spawned grid has the authority role, which stands for the server; the simulated proxy
        // role is what makes it a client copy.
        if (!bServer) Result->SetRole(ROLE_SimulatedProxy);
        // The records go straight into the list, so the subsystem does not know them until a test
        // registers them.
        for (const FStructureRecord& Record : Records) Result->StructureRecords.Items.Add(Record);
        return Result;
    }

    UTarnwickConstructionSubsystem* Construction = nullptr;
};

TEST_F(FConstructionSubsystem, OnlyAScriptClassThatAsksIsCreated)
{
    EXPECT_TRUE(Construction->IsA(UTestConstructionSubsystem::StaticClass()));
    EXPECT_EQ(World->GetSubsystem<USilentConstructionSubsystem>(), nullptr);
    // The native class itself declines, which is why a world only gets the subsystem through a
    // subclass that answers yes.
    EXPECT_FALSE(GetDefault<UTarnwickConstructionSubsystem>()->ShouldCreateSubsystem(World));
}

TEST_F(FConstructionSubsystem, IdsStartAtOneAndTheCounterOnlyRises)
{
    EXPECT_EQ(Construction->AllocateStructureId().Id, 1);
    Construction->EnsureStructureIdAtLeast(FStructureId(500));
    EXPECT_EQ(Construction->AllocateStructureId().Id, 501);
    // A floor below the counter changes nothing: 20 is under 501, so the highest stays 501 and the
    // next identifier is 502. Lowering it would hand out identifiers already in use.
    Construction->EnsureStructureIdAtLeast(FStructureId(20));
    EXPECT_EQ(Construction->GetHighestStructureId(), 501);
    EXPECT_EQ(Construction->AllocateStructureId().Id, 502);
}

TEST_F(FConstructionSubsystem, AClientKeepsTheNewestChunkAndTheOldOneLetsGo)
{
    // Three chunks carry the same piece 7 and differ in serial only, so the serial alone decides
    // each registration below.
    ATestStructureGrid* Three = Grid(3, {IndexPiece(7)});
    ATestStructureGrid* Two = Grid(2, {IndexPiece(7)});
    ATestStructureGrid* Four = Grid(4, {IndexPiece(7)});

    EXPECT_TRUE(Construction->RegisterRecord(Three, IndexPiece(7)));
    // Serial 2 is older than the holder's 3, so the call returns false and the holder neither
    // changes nor hears of the attempt.
    EXPECT_FALSE(Construction->RegisterRecord(Two, IndexPiece(7)));
    EXPECT_EQ(Construction->FindRecordGrid(FStructureId(7)), Three);
    EXPECT_TRUE(Three->Events.IsEmpty());

    EXPECT_TRUE(Construction->RegisterRecord(Four, IndexPiece(7)));
    EXPECT_EQ(Construction->FindRecordGrid(FStructureId(7)), Four);
    // Serial 4 beats 3. The losing grid gets the removal event from the subsystem, while the
    // winner gets no event from registering.
    EXPECT_EQ(Three->Events, TArray<FString>{FString(TEXT("removed 7"))});
    EXPECT_TRUE(Four->Events.IsEmpty());

    // The client keeps the entry after the grid lets go, so an older chunk still cannot take it.
    Construction->UnregisterRecord(Four, 7);
    EXPECT_EQ(Construction->FindRecordGrid(FStructureId(7)), nullptr);
    // Serial 3 is measured against the remembered 4 and refused, although no grid is found for the
    // piece at this point.
    EXPECT_FALSE(Construction->RegisterRecord(Three, IndexPiece(7)));
}

TEST_F(FConstructionSubsystem, TheServerForgetsAnUnregisteredRecord)
{
    ATestStructureGrid* Server = Grid(1, {IndexPiece(5)}, true);
    // This grid's list stays empty throughout. The registration at the end still succeeds, because
    // the record is handed over as an argument.
    ATestStructureGrid* Other = Grid(2, {}, true);
    ASSERT_TRUE(Construction->RegisterRecord(Server, IndexPiece(5)));
    Construction->UnregisterRecord(Other, 5); // not the holder: ignored
    EXPECT_EQ(Construction->FindRecordGrid(FStructureId(5)), Server);
    Construction->UnregisterRecord(Server, 5);
    EXPECT_EQ(Construction->FindRecordGrid(FStructureId(5)), nullptr);
    FStructureRecord Out;
    EXPECT_FALSE(Construction->FindGridRecord(FStructureId(5), Out));
    // The entry is gone: a chunk of any serial may take the identifier again.
    EXPECT_TRUE(Construction->RegisterRecord(Other, IndexPiece(5)));
}

TEST_F(FConstructionSubsystem, AttachedRecordsAreCopiesAndMissingOnesAreSkipped)
{
    ATestStructureGrid* Server = Grid(1, {IndexPiece(1), IndexPiece(2, 1), IndexPiece(3, 1)}, true);
    for (FStructureRecord& Record : Server->StructureRecords.Items)
    {
        // Marking an item dirty gives it a replication identifier and key. Without this step the
        // originals would hold -1 as well, and the checks for -1 on the copies would prove
        // nothing. The loop takes references so that the list's own items are marked.
        Server->StructureRecords.MarkItemDirty(Record);
        ASSERT_TRUE(Construction->RegisterRecord(Server, Record));
    }
    TArray<FStructureRecord> Attached = Construction->GetAttachedGridRecords(FStructureId(1));
    ASSERT_EQ(Attached.Num(), 2);
    for (const FStructureRecord& Record : Attached)
    {
        EXPECT_EQ(Record.ParentStructureId.Id, 1);
        // A copied fast array item starts with both replication fields at -1, so a caller can add
        // the copy to another list without carrying over the source list's bookkeeping.
        EXPECT_EQ(Record.ReplicationID, -1);
        EXPECT_EQ(Record.ReplicationKey, -1);
    }
    FStructureRecord Found;
    ASSERT_TRUE(Construction->FindGridRecord(FStructureId(2), Found));
    EXPECT_EQ(Found.ReplicationID, -1);

    // Record 3 leaves the grid's list without unregistering: the index still names it, the lookup skips it.
    Server->StructureRecords.Items.RemoveAll([](const FStructureRecord& R) { return R.StructureId.Id == 3; });
    Attached = Construction->GetAttachedGridRecords(FStructureId(1));
    ASSERT_EQ(Attached.Num(), 1);
    EXPECT_EQ(Attached[0].StructureId.Id, 2);
    EXPECT_TRUE(Construction->GetAttachedGridRecords(FStructureId(9)).IsEmpty());

    // Re-registering a piece under another parent moves it between the parents' sets.
    ASSERT_TRUE(Construction->RegisterRecord(Server, IndexPiece(2, 9)));
    // Piece 2 now belongs to parent 9 and piece 3 is no longer in the list, so nothing is left for
    // parent 1. The new parent comes from the record passed in; the test does not edit the list.
    EXPECT_TRUE(Construction->GetAttachedGridRecords(FStructureId(1)).IsEmpty());
}

// Sets a console variable for one test and puts it back afterwards.
class FScopedCVar
{
public:
    // An unknown name gives a null variable. The object then does nothing, so a test that depends
    // on the change should ask IsFound first.
    FScopedCVar(const TCHAR* Name, const TCHAR* Value) : Variable(IConsoleManager::Get().FindConsoleVariable(Name))
    {
        if (!Variable) return;
        // The old value must be read before the new one is set. It is kept as text, which lets one
        // class serve integer, float and boolean variables.
        Saved = Variable->GetString();
        Variable->Set(Value, ECVF_SetByCode);
    }
    ~FScopedCVar()
    {
        // Restoring uses the same priority as the change; a lower one would be ignored by the
        // console. As a destructor it also runs when a fatal assertion leaves the test early.
        if (Variable) Variable->Set(*Saved, ECVF_SetByCode);
    }
    bool IsFound() const { return Variable != nullptr; }

private:
    IConsoleVariable* Variable;
    FString Saved;
};

TEST(ConstructionSwitches, ReportTheirConsoleVariables)
{
    {
        // The two drawing modes exclude each other: 2 turns on the hovered one alone, 1 the
        // general one alone.
        FScopedCVar Stability(TEXT("building.DebugDrawStability"), TEXT("2"));
        ASSERT_TRUE(Stability.IsFound());
        EXPECT_TRUE(UTarnwickConstructionSubsystem::IsDebugDrawingHoveredStabilityEnabled());
        EXPECT_FALSE(UTarnwickConstructionSubsystem::IsDebugDrawingStabilityEnabled());
    }
    {
        FScopedCVar Stability(TEXT("building.DebugDrawStability"), TEXT("1"));
        EXPECT_TRUE(UTarnwickConstructionSubsystem::IsDebugDrawingStabilityEnabled());
        EXPECT_FALSE(UTarnwickConstructionSubsystem::IsDebugDrawingHoveredStabilityEnabled());
    }
    {
        // The variable is in milliseconds and the getter in seconds. A negative value is raised to
        // zero, so -5 gives 0.0 and not -0.005.
        FScopedCVar Threshold(TEXT("tw.Construction.SlowOperationThresholdMs"), TEXT("-5"));
        EXPECT_EQ(UTarnwickConstructionSubsystem::GetSlowOperationThresholdSeconds(), 0.0);
    }
    // The block above has ended, so this reads the restored default: 16 ms, or 0.016 s.
    EXPECT_NEAR(UTarnwickConstructionSubsystem::GetSlowOperationThresholdSeconds(), 0.016, 1e-9);
    EXPECT_TRUE(UTarnwickConstructionSubsystem::IsUsingInstancedStructures());
    {
        FScopedCVar Instanced(TEXT("tw.Construction.UseInstancedStructures"), TEXT("0"));
        EXPECT_FALSE(UTarnwickConstructionSubsystem::IsUsingInstancedStructures());
    }
    {
        FScopedCVar Free(TEXT("tw.Construction.Free"), TEXT("1"));
        EXPECT_TRUE(UTarnwickConstructionSubsystem::IsConstructionFree());
    }
    EXPECT_FALSE(UTarnwickConstructionSubsystem::IsConstructionFree());
}
}

namespace
{
// Content scripts place the world's first structures when its creation has finished: the event
// comes once, from the world that began play, not before.
TEST_F(FConstructionSubsystem, TheEndOfTheWorldsCreationReachesScriptsOnce)
{
    UTestConstructionSubsystem* Scripted = Cast<UTestConstructionSubsystem>(Construction);
    ASSERT_NE(Scripted, nullptr);
    URZ_WorldCreationSubsystem* Creation = UWorld::GetSubsystem<URZ_WorldCreationSubsystem>(World);
    ASSERT_NE(Creation, nullptr);
    // This call comes too early and is dropped. It does not use up the one event, since the call
    // after BeginPlay still counts.
    Creation->OnWorldCreated(FRZ_TaskHandle(0));
    EXPECT_EQ(Scripted->WorldCreatedEvents, 0) << "the world had not begun play";

    World->BeginPlay();
    // Beginning play does not deliver the earlier, dropped notice later on.
    EXPECT_EQ(Scripted->WorldCreatedEvents, 0);
    Creation->OnWorldCreated(FRZ_TaskHandle(0));
    EXPECT_EQ(Scripted->WorldCreatedEvents, 1);
    Creation->OnWorldCreated(FRZ_TaskHandle(0));
    EXPECT_EQ(Scripted->WorldCreatedEvents, 1) << "once per world";
}
}
