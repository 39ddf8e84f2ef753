// The identities and spawn points of the program's own generated world: the player's gnome carries
// the player's identity, the content's gnomes stand as definitions until an avatar carries them, and
// a game script's spawner placed in the playing world is one of its spawn points.

#include "GeneratedWorldRun.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugStatsCapture.h"
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "Model/RZ_WorldDebugStats.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "System/TarnwickHeadlessSession.h"
#include "TempSavedFolder.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Plays the program's generated world and inspects it from inside through a callback handed to
// RunGeneratedWorld. On each usable call CaptureOnce makes sure the current play world holds one
// script-made spawner, captures the identity and spawn point layers, and folds what it finds into
// FSeen. The test checks FSeen only after the run has returned, so everything it needs is kept
// there as plain values. The script module has to be loaded before the run starts, because
// CaptureOnce looks up its class and calls its Stock function.
const char* const SpawnerScript = R"(
class UProgramTestSpawnSettings : UObject
{
    UPROPERTY() FRZ_TovelkIdentityDescription Identity;
}

class AProgramTestSpawner : AActor
{
    UPROPERTY() array<UObject@> SpawnCharacterSettingsOnLevelStart;
}

int Stock(AActor@ Actor)
{
    AProgramTestSpawner@ Spawner = cast<AProgramTestSpawner>(Actor);
    if (Spawner is null) return -1;
    UProgramTestSpawnSettings@ Settings = cast<UProgramTestSpawnSettings>(NewObject(Spawner, ProgramTestSpawnSettings::StaticClass()));
    FRZ_TovelkIdentityDescription Description;
    Description.IdentityType = ERZ_TovelkIdentityType::Gnome;
    Description.IdentityName = FName("Wanderer");
    Settings.Identity = Description;
    Spawner.SpawnCharacterSettingsOnLevelStart.insertLast(Settings);
    return Spawner.SpawnCharacterSettingsOnLevelStart.length();
}
)";

// What the captures of the playing world saw.
struct FSeen
{
    // The world the spawner was placed in: the play world changes while the world is made.
    TWeakObjectPtr<UWorld> SpawnerWorld;
    int32 Worlds = 0;
    // What Stock returned: 1 once the single settings object is in the fresh array, -1 when the
    // actor is not the script's spawner, -2 when the call gave no value.
    int32 Stocked = 0;
    FString SpawnerKey;
    int32 Captures = 0;
    // Captures of the spawner's world.
    int32 SpawnerWorldCaptures = 0;
    // The player's identity observation: its row key (the identity key), label, state and parent.
    FString PlayerIdentityKey;
    FString PlayerLabel;
    FString PlayerSummary;
    bool bPlayerActive = false;
    bool bPlayerPresent = false;
    // Overwritten by each capture, so it holds the latest count and not a sum.
    int32 Definitions = 0;
    // Starts true and is only ever and-ed, so one definition with a position, in whichever
    // capture, leaves it false. It also stays true when no definition was seen, which is why the
    // test asks for Definitions above 0 as well.
    bool bDefinitionsWithoutPosition = true;
    // Summed over the captures of the current spawner world, so it can be compared with
    // SpawnerWorldCaptures.
    int32 Spawners = 0;
    FString ConfiguredIdentity;
    // The "Character identities" and "Spawnpoints" tables of one statistics capture.
    int32 PlayerRowAvatars = -1;
    // -1 means that no row of the table was read yet, which differs from a read count of 0.
    int32 SpawnpointRecords = -1;
};

const FBox2D WholeWorld(FVector2D(-2.0e6, -2.0e6), FVector2D(2.0e6, 2.0e6));

// Called again and again during the run, and must cope with being called too early or after a
// change of world. An early return just leaves the work to a later call.
void CaptureOnce(FSeen& Seen, FScriptHost& Host)
{
    UWorld* World = GEngine ? GEngine->GetCurrentPlayWorld() : nullptr;
    if (!World || World->IsTearingDown() || !World->HasBegunPlay()) return;
    // The weak pointer gives null once its world is gone, so a new world never passes for the old
    // one and gets a spawner of its own.
    if (Seen.SpawnerWorld.Get() != World)
    {
        UClass* SpawnerClass = Host.FindScriptClass(TEXT("AProgramTestSpawner"));
        AActor* Spawner = SpawnerClass ? World->SpawnActor<AActor>(SpawnerClass, FVector::ZeroVector, FRotator::ZeroRotator) : nullptr;
        // SpawnerWorld is not set yet at this point, so a failed spawn is tried again on the next
        // call.
        if (!Spawner) return;
        Seen.SpawnerWorld = World;
        ++Seen.Worlds;
        Seen.Stocked = RunScriptIntFunction(Host, TEXT("ProgramSpawners"), "int Stock(AActor@)", {Spawner}).Get(-2);
        Seen.SpawnerKey = WorldDebugObjectKey(Spawner);
        // These counts belong to one world and start over together. If only one of them were
        // reset, Spawners and SpawnerWorldCaptures could no longer be equal after a change of
        // world.
        Seen.SpawnerWorldCaptures = 0;
        Seen.Spawners = 0;
        // Back to -1, which lets the statistics part below run again for the new world.
        Seen.PlayerRowAvatars = -1;
        Seen.SpawnpointRecords = -1;
    }

    FRZ_WorldDebugQuery Query;
    Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Identities) | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Spawnpoints);
    // The spawner is the selected object because its "Configured identity" fact is read from its
    // entry below.
    Query.SelectedKey = Seen.SpawnerKey;
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, WholeWorld, Query);
    ++Seen.Captures;
    ++Seen.SpawnerWorldCaptures;
    int32 Definitions = 0;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        // The row key is "3:" followed by the label: a key "3:player:x" goes with the label
        // "player:x". The test checks that relation.
        if (Entry.Layer == ERZ_WorldDebugLayer::Identities && Entry.StatsRowKey.StartsWith(TEXT("3:player:")))
        {
            Seen.PlayerIdentityKey = Entry.StatsRowKey;
            Seen.PlayerLabel = Entry.Label;
            Seen.PlayerSummary = Entry.ContentSummary;
            Seen.bPlayerActive = Entry.bActive;
            // Both must hold: the state is Present and the observed object is still alive and a
            // pawn. Another kind of actor as the source would give false.
            Seen.bPlayerPresent = Entry.State == ERZ_WorldDebugState::Present && Cast<APawn>(Entry.Object.Get()) != nullptr;
        }
        // Definitions are told from carried identities by the prefix of the entry's own key, not
        // by the row key used above.
        if (Entry.Layer == ERZ_WorldDebugLayer::Identities && Entry.Key.StartsWith(TEXT("identity:")))
        {
            ++Definitions;
            Seen.bDefinitionsWithoutPosition &= !Entry.bHasPosition && Entry.State == ERZ_WorldDebugState::Absent;
        }
        // Keys are compared without regard to case. An entry counts once per capture, so a spawner
        // listed twice would make the sum too large and fail the test.
        if (Entry.Layer == ERZ_WorldDebugLayer::Spawnpoints && Entry.Key.Equals(Seen.SpawnerKey, ESearchCase::IgnoreCase))
        {
            ++Seen.Spawners;
            for (const FRZ_WorldDebugFact& Fact : Entry.Facts)
                if (Fact.Label == TEXT("Configured identity")) Seen.ConfiguredIdentity = Fact.Value;
        }
    }
    Seen.Definitions = Definitions;

    // The tables are matched against the player's key, so that key has to be known first. Once the
    // player's row has been found the statistics are not captured again for this world; until then
    // each call retries.
    if (Seen.PlayerIdentityKey.IsEmpty() || Seen.PlayerRowAvatars >= 0) return;
    URZ_WorldDebugStatsCapture* Stats = World->GetSubsystem<URZ_WorldDebugStatsCapture>();
    if (!Stats) return;
    FRZ_WorldDebugFrame StatsFrame;
    StatsFrame.Query.bStats = true;
    Stats->CaptureStats(StatsFrame);
    for (const FRZ_WorldDebugStatGroup& Table : StatsFrame.Stats)
    {
        for (const FRZ_WorldDebugStatRow& Row : Table.Rows)
        {
            // Only the row of the player's own identity is of interest; the other identities in
            // this table are passed over.
            if (Table.Id == TEXT("layer:10") && Row.Key == Seen.PlayerIdentityKey) Seen.PlayerRowAvatars = Row.GetCount(TEXT("Active"));
            if (Table.Id == TEXT("layer:11"))
            {
                // The Max drops the -1 marker before adding. With rows of 3 and 2 the value goes
                // from -1 to 0 + 3 = 3, then to 5.
                Seen.SpawnpointRecords = FMath::Max(0, Seen.SpawnpointRecords) + Row.GetCount(TEXT("Observed"));
            }
        }
    }
}
}

TEST(WorldDebugIdentitiesProgram, TheGeneratedWorldsPlayerIdentityDefinitionsAndAScriptSpawnerAreObserved)
{
    const FTempSavedFolder Saved("tw-wd-identities-program");
    // Held by pointer so that the test can end the host's life itself, before the last garbage
    // collection.
    auto Host = std::make_unique<FScriptHost>();
    ASSERT_TRUE(Host->LoadModuleSource(TEXT("ProgramSpawners"), TEXT("ProgramSpawners.as"), SpawnerScript));
    FSeen Seen;
    // The callback holds references to locals of this test, so both have to outlive the run.
    const FGeneratedWorldRun Program = RunGeneratedWorld(TEXT("Identities"), 1234, 2.0, [&Seen, &Host] { CaptureOnce(Seen, *Host); });
    const std::string& Out = Program.Out;
    // Stops here on a failed run, whose half-filled results would only add misleading failures
    // below.
    ASSERT_EQ(Program.ExitCode, ETarnwickExitCode::Success) << Program.Err;

    EXPECT_GT(Seen.Captures, 0);
    EXPECT_EQ(Seen.Stocked, 1);
    EXPECT_FALSE(Seen.PlayerIdentityKey.IsEmpty()) << "the player's gnome carries the player's identity\n" << Out;
    EXPECT_EQ(TEXT("3:") + Seen.PlayerLabel, Seen.PlayerIdentityKey);
    EXPECT_EQ(Seen.PlayerSummary, TEXT("Valid identity; avatar observed in this world."));
    EXPECT_TRUE(Seen.bPlayerActive);
    EXPECT_TRUE(Seen.bPlayerPresent) << "the observation's source is the player's pawn";
    EXPECT_GT(Seen.Definitions, 0) << "the content's gnomes without an avatar";
    EXPECT_TRUE(Seen.bDefinitionsWithoutPosition);
    EXPECT_EQ(Seen.PlayerRowAvatars, 1);
    EXPECT_GE(Seen.SpawnpointRecords, 1);
    EXPECT_GT(Seen.SpawnerWorldCaptures, 0);
    // One spawner entry per capture: 40 captures of its world must have counted 40. A missed
    // capture makes the sum smaller, a duplicate entry makes it larger.
    EXPECT_EQ(Seen.Spawners, Seen.SpawnerWorldCaptures) << "the script spawner in every capture of its world (" << Seen.Worlds << " worlds)";
    EXPECT_EQ(Seen.ConfiguredIdentity, TEXT("Wanderer"));
    // The host goes first, so the collection that follows already runs without it.
    Host.reset();
    CollectGarbage();
}
