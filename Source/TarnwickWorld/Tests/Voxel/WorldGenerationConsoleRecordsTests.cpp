/*
 * Lists the world-generation console entries as a table of expected records and hands that table
 * to a shared test macro, then tests separately how the terrain probe command builds its label. A
 * row gives an entry's name, kind, default written as text, flags, a boolean and the full help
 * text. The short constants below exist to keep those rows readable. Because defaults and help are
 * spelled out here a second time, a deliberate change to a registered entry needs the same change
 * in its row. The label tests call the probe's static function directly, so they need no world and
 * run no probe.
 */
#include "CoreMinimal.h"
#include "TarnwickRecordTesting.h"
#include "Voxel/RZ_VoxelTerrainProbe.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
// Every row uses this value, meaning no console flag such as cheat or read-only is expected on an
// entry. ECVF_Default is zero, so a row that does expect a flag can name that flag alone instead
// of combining it with this.
constexpr uint32 None = ECVF_Default;
// Whole-number entries, which include most on/off switches as well as modes, counts and megabyte
// limits. An Int switch is therefore written "1" or "0", not "true" or "false". Zero does not mean
// off throughout: for tw.Tasks.WaitForLocations.Mode it selects the full wait, and for
// tw.Tasks.WaitVoxelLandscape.Mode it makes every task wait, while 2 never waits unless a task has
// Force Wait set.
constexpr auto Int = EConsoleKind::Int;
// Times, distances and coordinates, with defaults written with a decimal point, as in "300.0".
// Distances are in centimetres: a half extent of 100000.0 gives the terrain probe a square 200000
// cm wide, which is 200 steps at a spacing of 1000.0. A pair probe with 5000.0 and 200.0 covers
// 10000 cm in 50 steps. Zero often has its own meaning, such as no timeout or no log lines, and a
// probe centre of 0, 0 selects the world start location rather than the origin.
constexpr auto Float = EConsoleKind::Float;
// Used by one row, tw.Tasks.WaitForAllPCGTasks.FullPurgeWhenDone, whose default is therefore the
// word "false". The other switches are Int rows, so the kind and the spelling of the default have
// to change together.
constexpr auto Bool = EConsoleKind::Bool;
constexpr auto String = EConsoleKind::String;
// Marks an entry that is run rather than holding a value. Only tw.Voxel.TerrainProbe.Run uses it,
// and the label test at the end of the file covers how that command treats its arguments.
constexpr auto Command = EConsoleKind::Command;

// The world-generation console entries: task waits, holds and boosts, terrain probe and stamp ties.
const FConsoleRow GWorldGenerationRows[] = {
    {"tw.Tasks.WaitForLocations.Mode", Int, "0", None, false,
     "0 = 'Wait For Locations' waits until every placed location's generation level is shown. 1 = finish at once without pinning anything (the pre-split behaviour, for comparison runs)."},
    {"tw.Tasks.WaitForLocations.TimeoutSeconds", Float, "300.0", None, false,
     "Seconds after which 'Wait For Locations' gives up, logs an error and lets world generation continue. 0 = no timeout."},
    {"tw.Tasks.WaitForLocations.LogIntervalSeconds", Float, "1.0", None, false,
     "Seconds between log lines saying how many generation levels 'Wait For Locations' is still waiting for. 0 = silent."},
    {"tw.Tasks.WaitVoxelLandscape.Mode", Int, "0", None, false,
     "0 = every 'Wait For Voxel Landscape' task waits for the voxel worlds to finish their new state (mesh, collision, navigation). 1 = only the last one in its task collection waits; the earlier ones finish at once, since the PCG world graphs sample the voxel layers, not the mesh, and 'Enable World Rendering' waits for the mesh on its own. 2 = never wait. A task with Force Wait set always waits."},
    {"tw.Tasks.WaitForAllPCGTasks.LogIntervalSeconds", Float, "1.0", None, false,
     "Seconds between log lines listing what 'Wait For All PCG Tasks' is still waiting on. 0 = silent."},
    {"tw.Tasks.WaitForAllPCGTasks.MemoryCheckIntervalSeconds", Float, "1.0", None, false,
     "Seconds between the memory checks of tw.Tasks.WaitForAllPCGTasks.GCThresholdMB and GCBelowFreeMB while waiting. A shorter interval catches a fast-growing generation burst closer to the threshold."},
    {"tw.Tasks.WaitForAllPCGTasks.GCThresholdMB", Int, "0", None, false,
     "While 'Wait For All PCG Tasks' waits, run a full garbage collection whenever the process uses more physical memory than this many megabytes (checked every tw.Tasks.WaitForAllPCGTasks.MemoryCheckIntervalSeconds). Caps the peak of a generation burst that would otherwise only be collected by the periodic collection or at the end of the task. 0 (default) = never."},
    {"tw.Tasks.WaitForAllPCGTasks.GCBelowFreeMB", Int, "4096", None, false,
     "While 'Wait For All PCG Tasks' waits, run a full garbage collection whenever the machine has less free physical memory than this many megabytes (checked like tw.Tasks.WaitForAllPCGTasks.GCThresholdMB). Only machines that run short of memory during the generation burst pay for the collections. 0 = never."},
    {"tw.Tasks.WaitForAllPCGTasks.GCMinIntervalSeconds", Float, "5.0", None, false,
     "Shortest time between two garbage collections started by tw.Tasks.WaitForAllPCGTasks.GCThresholdMB or GCBelowFreeMB."},
    {"tw.Tasks.WaitForAllPCGTasks.FullPurgeWhenDone", Bool, "false", None, false,
     "When the wait is over, run a full garbage collection at the end of that frame. The collection a 'Generate PCG' task starts after its wait only purges the generation garbage in slices over the next frames, so after Generate Foliage most of it is still allocated through the first frames that render the world. Off (default) = no extra collection."},
    {"tw.Tasks.WorldGenerationStage.WriteProfilerCsvAtEnd", Int, "0", None, false,
     "1 = 'World Generation Stage: End' runs tw.PCGProfiler.WriteCsv, so a run that is killed instead of quitting still leaves the per-generation rows of the load window on disk."},
    {"tw.Voxel.HoldStatesUntilFoliage", Int, "1", None, false,
     "1 (default) = 'World Generation Stage: Begin' sets voxel.HoldNewStates and 'World Generation Stage: Before Foliage' clears it, so terrain stamps, paths, streams and caves are carved without a voxel state (mesh, collision, navigation) per pass and one state recomputes everything before foliage. The 'Wait For Voxel Landscape' tasks pass at once while held."},
    {"tw.PCG.HoldRuntimeGenerationUntilFoliage", Int, "1", None, false,
     "1 (default) = 'World Generation Stage: Begin' holds the PCG runtime generation scheduler and 'World Generation Stage: Before Foliage' releases it, so no POI tool generates while forest paths, streams or caves are still being carved."},
    {"tw.PCG.HoldClientRuntimeGenerationUntilSeed", Int, "1", None, false,
     "1 (default) = a client world with a voxel world holds PCG runtime generation from begin play, so no runtime cell generates before the world seed has replicated; world generation releases it at Before Foliage. 0 = start at begin play."},
    {"tw.PCG.RegenerateEarlyRuntimeCells", Int, "1", None, false,
     "1 (default) = activating a runtime-generated PCG Volume sends the cells the runtime scheduler already generated back to it, so they regenerate with the world seed on the finished terrain. 0 = keep them (to reproduce the client-only difference)."},
    {"tw.PCG.DeactivateOnLevelRemoval", Int, "1", None, false,
     "1 (default) = deactivate the runtime-managed PCG components of a level when its removal from the world begins (reactivated if the level is added back), so the PCG scheduler cannot generate them while the level leaves. 0 = off."},
    {"tw.PCG.Boost.Enabled", Int, "1", None, false,
     "1 = BeginBoost lifts the PCG throttles, 0 = BeginBoost/EndBoost do nothing (to time a load without the boost)."},
    {"tw.PCG.Boost.FrameTimeMs", Float, "50.0", None, false,
     "pcg.FrameTime while a boost is active: game-thread milliseconds per frame the PCG graph executor may use. 0 = the boost leaves pcg.FrameTime at its in-game value (to time a load, or a loading screen, without the extra frame budget)."},
    {"tw.PCG.Boost.NumGeneratingComponents", Int, "8", None, false,
     "pcg.RuntimeGeneration.NumGeneratingComponents while a boost is active: runtime tiles generating at once."},
    {"tw.Voxel.TerrainProbe.Enabled", Int, "0", None, false,
     "1 = at each World Generation Stage and after each Generate PCG Volumes task, sample the voxel height layer on a grid around the start and log a CRC of the heights."},
    {"tw.Voxel.TerrainProbe.CenterX", Float, "0.0", None, false,
     "With CenterY, an explicit probe centre in world centimetres. Both 0 = the world start location."},
    {"tw.Voxel.TerrainProbe.CenterY", Float, "0.0", None, false,
     "See tw.Voxel.TerrainProbe.CenterX."},
    {"tw.Voxel.TerrainProbe.HalfExtentCm", Float, "100000.0", None, false,
     "Half side of the square the terrain probe samples, centimetres."},
    {"tw.Voxel.TerrainProbe.SpacingCm", Float, "1000.0", None, false,
     "Distance between terrain probe samples, centimetres."},
    {"tw.Voxel.TerrainProbe.LayerPath", String, "", None, false,
     "Object path of the voxel height layer to sample, e.g. /Game/Voxel/Layers/TWL_WildlifePaths.TWL_WildlifePaths. Several paths separated by ';' probe each layer (one log line per layer). Empty = the layer from the Character Population settings."},
    {"tw.Voxel.TerrainProbe.MetadataPaths", String, "", None, false,
     "Object paths of voxel metadata assets, separated by ';', whose sampled values the probe fingerprints next to the heights (one CRC per metadata, plus one of the surface types), e.g. /Game/Voxel/MetaData/MetaData_BiomeWater.MetaData_BiomeWater. Empty = heights only."},
    {"tw.Voxel.TerrainProbe.DumpDirectory", String, "", None, false,
     "Directory each probe also writes its samples to, one 'X Y Height' line per sample in <label>_<layer>.txt, so the heights can be compared with what PCG placed. Empty (default) = no files."},
    {"tw.Voxel.TerrainProbe.DumpLabel", String, "", None, false,
     "With tw.Voxel.TerrainProbe.DumpDirectory, only probes whose label contains this text are written, e.g. 'stage End'. Empty = every probe."},
    {"tw.Voxel.StampTies.Mode", Int, "0", None, false,
     "0 = off. 1 = wherever the terrain probe runs, log the groups of registered voxel stamps that share the whole sort key of the voxel plugin (layer, priority, blend mode, location, property hash) and the pairs among them whose bounds overlap. 2 = also probe the terrain around each overlapping pair."},
    {"tw.Voxel.StampTies.IgnoreHash", Int, "0", None, false,
     "1 = group stamps that agree on layer, priority, blend mode and location whatever their property hash. Stamps spawned at runtime get a random seed (FVoxelStamp::FixupProperties), so their hashes, and with them their order within such a group, change from run to run."},
    {"tw.Voxel.StampTies.MaxLogged", Int, "40", None, false,
     "Most tie groups and overlapping pairs logged per report."},
    {"tw.Voxel.StampTies.MaxProbes", Int, "8", None, false,
     "Most overlapping pairs probed per report (mode 2), taken in order of their overlap centre."},
    {"tw.Voxel.StampTies.ProbeHalfExtentCm", Float, "5000.0", None, false,
     "Half side of the square probed around an overlapping pair, centimetres."},
    {"tw.Voxel.StampTies.ProbeSpacingCm", Float, "200.0", None, false,
     "Distance between samples of a pair probe, centimetres."},
    {"tw.Voxel.StampTies.DumpLabels", String, "", None, false,
     "Semicolon-separated probe labels (substring match) at which every registered stamp is logged with its whole sort key, so two runs can be diffed for keys that drift between runs. Empty = never."},
    {"tw.Voxel.TerrainProbe.Run", Command, "", None, false,
     "Runs the terrain probe now with the tw.Voxel.TerrainProbe.* settings; the arguments are its label (default 'console')."},
};
}

// The macro receives the whole array, so a new console entry needs only a new row above and no
// change here. The second argument is the same suite name that the handwritten test below uses.
TW_CONSOLE_RECORD_TABLE_TESTS(WorldGeneration, WorldGenerationConsoleRecords, GWorldGenerationRows)

TEST(WorldGenerationConsoleRecords, TheProbeCommandLabelsItsProbeWithItsArguments)
{
    // With no arguments the label falls back to the default that the help text of
    // tw.Voxel.TerrainProbe.Run promises, so a probe started by hand still has a name in its
    // output.
    EXPECT_EQ(URZ_VoxelTerrainProbe::MakeCommandLabel({}), FString(TEXT("console")));
    // The console splits what the user types at spaces, so a label of two words arrives as two
    // arguments and has to be joined again with one space. The comparison is case-sensitive on
    // purpose: FString's == ignores case and would also accept "stage end". The capital E matters
    // here because it shows the label is passed on as typed.
    EXPECT_TRUE(URZ_VoxelTerrainProbe::MakeCommandLabel({TEXT("stage"), TEXT("End")}).Equals(TEXT("stage End"), ESearchCase::CaseSensitive));
    // A single argument must come back unchanged; a separator added before or after it would make
    // this comparison fail.
    EXPECT_TRUE(URZ_VoxelTerrainProbe::MakeCommandLabel({TEXT("one")}).Equals(TEXT("one"), ESearchCase::CaseSensitive));
}
