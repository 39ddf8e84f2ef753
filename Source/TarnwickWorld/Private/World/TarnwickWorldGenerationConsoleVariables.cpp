/*
 * Console switches and tuning values for world generation, plus one command that runs the terrain
 * probe by hand. The namespace-scope objects register their names when the module loads, and
 * nothing here reads a value back, so the code that uses a setting decides when a change takes
 * effect. The groups lean on each other: the waits bound how long loading stalls, the holds
 * postpone voxel and PCG work until the foliage stage, and the stamp tie report rides along with
 * the terrain probe. Names are the lookup keys for config files and the console, so renaming one
 * drops existing settings.
 */
#include "World/TarnwickWorldGenerationConsoleVariables.h"

#include "Voxel/RZ_VoxelTerrainProbe.h"

namespace TarnwickWorldGenCVars
{
// Mode 1 returns without pinning, so steps after the task cannot count on the location levels
// being shown. The timeout and log interval below matter for mode 0.
TAutoConsoleVariable<int32> WaitForLocationsMode(
    TEXT("tw.Tasks.WaitForLocations.Mode"), 0,
    TEXT("0 = 'Wait For Locations' waits until every placed location's generation level is shown. 1 = finish at once without pinning "
         "anything (the pre-split behaviour, for comparison runs)."),
    ECVF_Default);
// With the default log interval of 1 second, a stuck wait writes roughly 300 progress lines before
// it gives up. Generation then continues, so later tasks must cope with levels that are still not
// shown.
TAutoConsoleVariable<float> WaitForLocationsTimeoutSeconds(
    TEXT("tw.Tasks.WaitForLocations.TimeoutSeconds"), 300.0f,
    TEXT("Seconds after which 'Wait For Locations' gives up, logs an error and lets world generation continue. 0 = no timeout."),
    ECVF_Default);
TAutoConsoleVariable<float> WaitForLocationsLogIntervalSeconds(
    TEXT("tw.Tasks.WaitForLocations.LogIntervalSeconds"), 1.0f,
    TEXT("Seconds between log lines saying how many generation levels 'Wait For Locations' is still waiting for. 0 = silent."),
    ECVF_Default);
// Example with three such tasks in one collection and no Force Wait: mode 0 waits at all three,
// mode 1 at the third, mode 2 at none.
TAutoConsoleVariable<int32> WaitVoxelLandscapeMode(
    TEXT("tw.Tasks.WaitVoxelLandscape.Mode"), 0,
    TEXT("0 = every 'Wait For Voxel Landscape' task waits for the voxel worlds to finish their new state (mesh, collision, navigation). "
         "1 = only the last one in its task collection waits; the earlier ones finish at once, since the PCG world graphs sample the voxel "
         "layers, not the mesh, and 'Enable World Rendering' waits for the mesh on its own. 2 = never wait. A task with Force Wait set "
         "always waits."),
    ECVF_Default);
TAutoConsoleVariable<float> WaitForAllPCGTasksLogIntervalSeconds(
    TEXT("tw.Tasks.WaitForAllPCGTasks.LogIntervalSeconds"), 1.0f,
    TEXT("Seconds between log lines listing what 'Wait For All PCG Tasks' is still waiting on. 0 = silent."), ECVF_Default);
// Separate from the log interval above, so silencing the log does not stop the memory checks. It
// also limits how far memory can overshoot a limit before anyone looks.
TAutoConsoleVariable<float> WaitForAllPCGTasksMemoryCheckIntervalSeconds(
    TEXT("tw.Tasks.WaitForAllPCGTasks.MemoryCheckIntervalSeconds"), 1.0f,
    TEXT("Seconds between the memory checks of tw.Tasks.WaitForAllPCGTasks.GCThresholdMB and GCBelowFreeMB while waiting. A shorter "
         "interval catches a fast-growing generation burst closer to the threshold."),
    ECVF_Default);
// Measures this process, while GCBelowFreeMB measures the machine. With the defaults this trigger
// is off and the free-memory one is on.
TAutoConsoleVariable<int32> WaitForAllPCGTasksGCThresholdMB(
    TEXT("tw.Tasks.WaitForAllPCGTasks.GCThresholdMB"), 0,
    TEXT("While 'Wait For All PCG Tasks' waits, run a full garbage collection whenever the process uses more physical memory than this "
         "many megabytes (checked every tw.Tasks.WaitForAllPCGTasks.MemoryCheckIntervalSeconds). Caps the peak of a generation burst that "
         "would otherwise only be collected by the periodic collection or at the end of the task. 0 (default) = never."),
    ECVF_Default);
// The default of 4096 MB is 4 GB: a machine with 6 GB free is left alone, one with 3 GB free
// qualifies for a collection at the next check.
TAutoConsoleVariable<int32> WaitForAllPCGTasksGCBelowFreeMB(
    TEXT("tw.Tasks.WaitForAllPCGTasks.GCBelowFreeMB"), 4096,
    TEXT("While 'Wait For All PCG Tasks' waits, run a full garbage collection whenever the machine has less free physical memory than "
         "this many megabytes (checked like tw.Tasks.WaitForAllPCGTasks.GCThresholdMB). Only machines that run short of memory during "
         "the generation burst pay for the collections. 0 = never."),
    ECVF_Default);
// Keeps a limit that stays exceeded from causing a full collection at every check. With checks
// each second and 5 seconds here, that is at most about 12 collections a minute instead of 60.
TAutoConsoleVariable<float> WaitForAllPCGTasksGCMinIntervalSeconds(
    TEXT("tw.Tasks.WaitForAllPCGTasks.GCMinIntervalSeconds"), 5.0f,
    TEXT("Shortest time between two garbage collections started by tw.Tasks.WaitForAllPCGTasks.GCThresholdMB or GCBelowFreeMB."),
    ECVF_Default);
// Tied to the end of the wait rather than to a memory limit, so the minimum interval above is not
// described as covering it. It trades one longer frame for memory that is free sooner.
TAutoConsoleVariable<bool> WaitForAllPCGTasksFullPurgeWhenDone(
    TEXT("tw.Tasks.WaitForAllPCGTasks.FullPurgeWhenDone"), false,
    TEXT("When the wait is over, run a full garbage collection at the end of that frame. The collection a 'Generate PCG' task starts "
         "after its wait only purges the generation garbage in slices over the next frames, so after Generate Foliage most of it is "
         "still allocated through the first frames that render the world. Off (default) = no extra collection."),
    ECVF_Default);
// The file depends on the End stage being reached; a run killed before that gets nothing from this
// switch.
TAutoConsoleVariable<int32> WorldGenerationStageWriteProfilerCsvAtEnd(
    TEXT("tw.Tasks.WorldGenerationStage.WriteProfilerCsvAtEnd"), 0,
    TEXT("1 = 'World Generation Stage: End' runs tw.PCGProfiler.WriteCsv, so a run that is killed instead of quitting still leaves the "
         "per-generation rows of the load window on disk."),
    ECVF_Default);

// Begin and Before Foliage work as a pair, so a stage list that uses one needs the other. While
// the hold is on, WaitVoxelLandscapeMode has no say, because those waits pass at once.
TAutoConsoleVariable<int32> VoxelHoldStatesUntilFoliage(
    TEXT("tw.Voxel.HoldStatesUntilFoliage"), 1,
    TEXT("1 (default) = 'World Generation Stage: Begin' sets voxel.HoldNewStates and 'World Generation Stage: Before Foliage' clears it, "
         "so terrain stamps, paths, streams and caves are carved without a voxel state (mesh, collision, navigation) per pass and one "
         "state recomputes everything before foliage. The 'Wait For Voxel Landscape' tasks pass at once while held."),
    ECVF_Default);
// The PCG counterpart of the voxel hold, with the same two stages as its start and end. Setting
// one of the two to 0 leaves the other in force.
TAutoConsoleVariable<int32> PCGHoldRuntimeGenerationUntilFoliage(
    TEXT("tw.PCG.HoldRuntimeGenerationUntilFoliage"), 1,
    TEXT("1 (default) = 'World Generation Stage: Begin' holds the PCG runtime generation scheduler and 'World Generation Stage: Before "
         "Foliage' releases it, so no POI tool generates while forest paths, streams or caves are still being carved."),
    ECVF_Default);
// Starts earlier than the hold above, at begin play instead of the Begin stage, but shares its
// release point. A client therefore depends on world generation getting as far as Before Foliage.
TAutoConsoleVariable<int32> PCGHoldClientRuntimeGenerationUntilSeed(
    TEXT("tw.PCG.HoldClientRuntimeGenerationUntilSeed"), 1,
    TEXT("1 (default) = a client world with a voxel world holds PCG runtime generation from begin play, so no runtime cell generates "
         "before the world seed has replicated; world generation releases it at Before Foliage. 0 = start at begin play."),
    ECVF_Default);
// Covers cells that were generated before their volume was activated, which the holds above are
// there to prevent. Keeping it on costs repeated work for such cells.
TAutoConsoleVariable<int32> PCGRegenerateEarlyRuntimeCells(
    TEXT("tw.PCG.RegenerateEarlyRuntimeCells"), 1,
    TEXT("1 (default) = activating a runtime-generated PCG Volume sends the cells the runtime scheduler already generated back to it, so "
         "they regenerate with the world seed on the finished terrain. 0 = keep them (to reproduce the client-only difference)."),
    ECVF_Default);
TAutoConsoleVariable<int32> PCGDeactivateOnLevelRemoval(
    TEXT("tw.PCG.DeactivateOnLevelRemoval"), 1,
    TEXT("1 (default) = deactivate the runtime-managed PCG components of a level when its removal from the world begins (reactivated if "
         "the level is added back), so the PCG scheduler cannot generate them while the level leaves. 0 = off."),
    ECVF_Default);
// Gates both boost values below: at 0 neither is applied, whatever it is set to.
TAutoConsoleVariable<int32> PCGBoostEnabled(
    TEXT("tw.PCG.Boost.Enabled"), 1,
    TEXT("1 = BeginBoost lifts the PCG throttles, 0 = BeginBoost/EndBoost do nothing (to time a load without the boost)."), ECVF_Default);
// This is a budget per frame, so 50 ms used in full keeps the game at or below 20 frames a second.
// That suits a loading screen rather than play.
TAutoConsoleVariable<float> PCGBoostFrameTimeMs(
    TEXT("tw.PCG.Boost.FrameTimeMs"), 50.0f,
    TEXT("pcg.FrameTime while a boost is active: game-thread milliseconds per frame the PCG graph executor may use. 0 = the boost leaves "
         "pcg.FrameTime at its in-game value (to time a load, or a loading screen, without the extra frame budget)."),
    ECVF_Default);
// Applies separately from the frame time: with FrameTimeMs at 0 a boost still changes the number
// of tiles generating at once.
TAutoConsoleVariable<int32> PCGBoostNumGeneratingComponents(
    TEXT("tw.PCG.Boost.NumGeneratingComponents"), 8,
    TEXT("pcg.RuntimeGeneration.NumGeneratingComponents while a boost is active: runtime tiles generating at once."), ECVF_Default);

// Governs the automatic probes at stages and PCG tasks. The console command at the end of the file
// does not test it before calling the probe.
TAutoConsoleVariable<int32> TerrainProbeEnabled(
    TEXT("tw.Voxel.TerrainProbe.Enabled"), 0,
    TEXT("1 = at each World Generation Stage and after each Generate PCG Volumes task, sample the voxel height layer on a grid around "
         "the start and log a CRC of the heights."),
    ECVF_Default);
// The pair 0, 0 doubles as "not set", so the exact world origin cannot be chosen; X = 1 probes 1
// cm beside it. One nonzero coordinate is enough, so 5000, 0 is an explicit centre.
TAutoConsoleVariable<float> TerrainProbeCenterX(
    TEXT("tw.Voxel.TerrainProbe.CenterX"), 0.0f,
    TEXT("With CenterY, an explicit probe centre in world centimetres. Both 0 = the world start location."), ECVF_Default);
TAutoConsoleVariable<float> TerrainProbeCenterY(TEXT("tw.Voxel.TerrainProbe.CenterY"), 0.0f,
                                                TEXT("See tw.Voxel.TerrainProbe.CenterX."), ECVF_Default);
// Half a side, not a whole one: 100000 cm gives a square 2 km wide.
TAutoConsoleVariable<float> TerrainProbeHalfExtentCm(TEXT("tw.Voxel.TerrainProbe.HalfExtentCm"), 100000.0f,
                                                     TEXT("Half side of the square the terrain probe samples, centimetres."), ECVF_Default);
// Cost grows with the square of the resolution. The defaults give 200000 / 1000 = 200 steps a
// side, about 40,000 samples; halving the spacing makes that about 160,000.
TAutoConsoleVariable<float> TerrainProbeSpacingCm(TEXT("tw.Voxel.TerrainProbe.SpacingCm"), 1000.0f,
                                                  TEXT("Distance between terrain probe samples, centimetres."), ECVF_Default);
TAutoConsoleVariable<FString> TerrainProbeLayerPath(
    TEXT("tw.Voxel.TerrainProbe.LayerPath"), TEXT(""),
    TEXT("Object path of the voxel height layer to sample, e.g. /Game/Voxel/Layers/TWL_WildlifePaths.TWL_WildlifePaths. Several paths "
         "separated by ';' probe each layer (one log line per layer). Empty = the layer from the Character Population settings."),
    ECVF_Default);
TAutoConsoleVariable<FString> TerrainProbeMetadataPaths(
    TEXT("tw.Voxel.TerrainProbe.MetadataPaths"), TEXT(""),
    TEXT("Object paths of voxel metadata assets, separated by ';', whose sampled values the probe fingerprints next to the heights (one "
         "CRC per metadata, plus one of the surface types), e.g. /Game/Voxel/MetaData/MetaData_BiomeWater.MetaData_BiomeWater. Empty = "
         "heights only."),
    ECVF_Default);
// The layer is part of the file name, so probing several layers under one label gives separate
// files.
TAutoConsoleVariable<FString> TerrainProbeDumpDirectory(
    TEXT("tw.Voxel.TerrainProbe.DumpDirectory"), TEXT(""),
    TEXT("Directory each probe also writes its samples to, one 'X Y Height' line per sample in <label>_<layer>.txt, so the heights can "
         "be compared with what PCG placed. Empty (default) = no files."),
    ECVF_Default);
// Narrows the files written, not the probes run or their log lines, and has no effect while no
// dump directory is set.
TAutoConsoleVariable<FString> TerrainProbeDumpLabel(
    TEXT("tw.Voxel.TerrainProbe.DumpLabel"), TEXT(""),
    TEXT("With tw.Voxel.TerrainProbe.DumpDirectory, only probes whose label contains this text are written, e.g. 'stage End'. Empty = "
         "every probe."),
    ECVF_Default);

// The report has no trigger of its own: it needs the terrain probe to run, through
// TerrainProbeEnabled or the console command. Mode 2 adds sampling around each pair, bounded by
// the MaxProbes, extent and spacing values below.
TAutoConsoleVariable<int32> StampTiesMode(
    TEXT("tw.Voxel.StampTies.Mode"), 0,
    TEXT("0 = off. 1 = wherever the terrain probe runs, log the groups of registered voxel stamps that share the whole sort key of the "
         "voxel plugin (layer, priority, blend mode, location, property hash) and the pairs among them whose bounds overlap. 2 = also "
         "probe the terrain around each overlapping pair."),
    ECVF_Default);
// Two stamps alike in all but their hash count as no tie at 0 and as one group at 1. Use 1 to find
// groups whose order may differ between runs.
TAutoConsoleVariable<int32> StampTiesIgnoreHash(
    TEXT("tw.Voxel.StampTies.IgnoreHash"), 0,
    TEXT("1 = group stamps that agree on layer, priority, blend mode and location whatever their property hash. Stamps spawned at runtime "
         "get a random seed (FVoxelStamp::FixupProperties), so their hashes, and with them their order within such a group, change from "
         "run to run."),
    ECVF_Default);
TAutoConsoleVariable<int32> StampTiesMaxLogged(TEXT("tw.Voxel.StampTies.MaxLogged"), 40,
                                               TEXT("Most tie groups and overlapping pairs logged per report."), ECVF_Default);
// Taking pairs by position makes the choice repeatable between runs. With 20 overlapping pairs,
// the first 8 are probed and 12 are not.
TAutoConsoleVariable<int32> StampTiesMaxProbes(
    TEXT("tw.Voxel.StampTies.MaxProbes"), 8,
    TEXT("Most overlapping pairs probed per report (mode 2), taken in order of their overlap centre."), ECVF_Default);
TAutoConsoleVariable<float> StampTiesProbeHalfExtentCm(TEXT("tw.Voxel.StampTies.ProbeHalfExtentCm"), 5000.0f,
                                                       TEXT("Half side of the square probed around an overlapping pair, centimetres."),
                                                       ECVF_Default);
// A finer grid than the terrain probe's: 10000 / 200 = 50 steps a side, about 2,500 samples a
// pair, so about 20,000 for 8 pairs.
TAutoConsoleVariable<float> StampTiesProbeSpacingCm(TEXT("tw.Voxel.StampTies.ProbeSpacingCm"), 200.0f,
                                                    TEXT("Distance between samples of a pair probe, centimetres."), ECVF_Default);
TAutoConsoleVariable<FString> StampTiesDumpLabels(
    TEXT("tw.Voxel.StampTies.DumpLabels"), TEXT(""),
    TEXT("Semicolon-separated probe labels (substring match) at which every registered stamp is logged with its whole sort key, so two "
         "runs can be diffed for keys that drift between runs. Empty = never."),
    ECVF_Default);
}

namespace
{
// Joins the arguments with single spaces; "console" without any.
void RunTerrainProbeCommand(const TArray<FString>& Args, UWorld* World)
{
    // The label is what the DumpLabel and DumpLabels filters match by substring. Running the
    // command with the arguments "before caves" gives that text as the label, which a filter of
    // "caves" accepts.
    URZ_VoxelTerrainProbe::Run(World, URZ_VoxelTerrainProbe::MakeCommandLabel(Args));
}

// Registers the command for as long as this static object lives. The handler is a free function,
// so the delegate depends on no object's lifetime, and the WithWorldAndArgs form supplies the
// world the probe needs.
FAutoConsoleCommandWithWorldAndArgs GTerrainProbeRunCommand(
    TEXT("tw.Voxel.TerrainProbe.Run"),
    TEXT("Runs the terrain probe now with the tw.Voxel.TerrainProbe.* settings; the arguments are its label (default 'console')."),
    FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&RunTerrainProbeCommand), ECVF_Default);
}
