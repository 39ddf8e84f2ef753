#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

// The console variables that steer world creation: how its waiting tasks wait, log and collect
// garbage; whether voxel states and runtime generation are held during the heavy stages; how runtime
// generation is boosted and regenerated; and the voxel terrain diagnostics. All are held by the
// console registry and read on the game thread when their reader runs.
namespace TarnwickWorldGenCVars
{
// World-creation task waits.
extern TAutoConsoleVariable<int32> WaitForLocationsMode;                  // "tw.Tasks.WaitForLocations.Mode"
extern TAutoConsoleVariable<float> WaitForLocationsTimeoutSeconds;        // "tw.Tasks.WaitForLocations.TimeoutSeconds"
extern TAutoConsoleVariable<float> WaitForLocationsLogIntervalSeconds;    // "tw.Tasks.WaitForLocations.LogIntervalSeconds"
extern TAutoConsoleVariable<int32> WaitVoxelLandscapeMode;                // "tw.Tasks.WaitVoxelLandscape.Mode"
extern TAutoConsoleVariable<float> WaitForAllPCGTasksLogIntervalSeconds;  // "tw.Tasks.WaitForAllPCGTasks.LogIntervalSeconds"
extern TAutoConsoleVariable<float> WaitForAllPCGTasksMemoryCheckIntervalSeconds; // "tw.Tasks.WaitForAllPCGTasks.MemoryCheckIntervalSeconds"
extern TAutoConsoleVariable<int32> WaitForAllPCGTasksGCThresholdMB;       // "tw.Tasks.WaitForAllPCGTasks.GCThresholdMB"
extern TAutoConsoleVariable<int32> WaitForAllPCGTasksGCBelowFreeMB;       // "tw.Tasks.WaitForAllPCGTasks.GCBelowFreeMB"
extern TAutoConsoleVariable<float> WaitForAllPCGTasksGCMinIntervalSeconds; // "tw.Tasks.WaitForAllPCGTasks.GCMinIntervalSeconds"
extern TAutoConsoleVariable<bool> WaitForAllPCGTasksFullPurgeWhenDone;    // "tw.Tasks.WaitForAllPCGTasks.FullPurgeWhenDone"
extern TAutoConsoleVariable<int32> WorldGenerationStageWriteProfilerCsvAtEnd; // "tw.Tasks.WorldGenerationStage.WriteProfilerCsvAtEnd"

// Holding and boosting generation.
extern TAutoConsoleVariable<int32> VoxelHoldStatesUntilFoliage;           // "tw.Voxel.HoldStatesUntilFoliage"
extern TAutoConsoleVariable<int32> PCGHoldRuntimeGenerationUntilFoliage;  // "tw.PCG.HoldRuntimeGenerationUntilFoliage"
extern TAutoConsoleVariable<int32> PCGHoldClientRuntimeGenerationUntilSeed; // "tw.PCG.HoldClientRuntimeGenerationUntilSeed"
extern TAutoConsoleVariable<int32> PCGRegenerateEarlyRuntimeCells;        // "tw.PCG.RegenerateEarlyRuntimeCells"
extern TAutoConsoleVariable<int32> PCGDeactivateOnLevelRemoval;           // "tw.PCG.DeactivateOnLevelRemoval"
extern TAutoConsoleVariable<int32> PCGBoostEnabled;                       // "tw.PCG.Boost.Enabled"
extern TAutoConsoleVariable<float> PCGBoostFrameTimeMs;                   // "tw.PCG.Boost.FrameTimeMs"
extern TAutoConsoleVariable<int32> PCGBoostNumGeneratingComponents;       // "tw.PCG.Boost.NumGeneratingComponents"

// Terrain probe.
extern TAutoConsoleVariable<int32> TerrainProbeEnabled;                   // "tw.Voxel.TerrainProbe.Enabled"
extern TAutoConsoleVariable<float> TerrainProbeCenterX;                   // "tw.Voxel.TerrainProbe.CenterX"
extern TAutoConsoleVariable<float> TerrainProbeCenterY;                   // "tw.Voxel.TerrainProbe.CenterY"
extern TAutoConsoleVariable<float> TerrainProbeHalfExtentCm;              // "tw.Voxel.TerrainProbe.HalfExtentCm"
extern TAutoConsoleVariable<float> TerrainProbeSpacingCm;                 // "tw.Voxel.TerrainProbe.SpacingCm"
extern TAutoConsoleVariable<FString> TerrainProbeLayerPath;               // "tw.Voxel.TerrainProbe.LayerPath"
extern TAutoConsoleVariable<FString> TerrainProbeMetadataPaths;           // "tw.Voxel.TerrainProbe.MetadataPaths"
extern TAutoConsoleVariable<FString> TerrainProbeDumpDirectory;           // "tw.Voxel.TerrainProbe.DumpDirectory"
extern TAutoConsoleVariable<FString> TerrainProbeDumpLabel;               // "tw.Voxel.TerrainProbe.DumpLabel"

// Stamp ties.
extern TAutoConsoleVariable<int32> StampTiesMode;                         // "tw.Voxel.StampTies.Mode"
extern TAutoConsoleVariable<int32> StampTiesIgnoreHash;                   // "tw.Voxel.StampTies.IgnoreHash"
extern TAutoConsoleVariable<int32> StampTiesMaxLogged;                    // "tw.Voxel.StampTies.MaxLogged"
extern TAutoConsoleVariable<int32> StampTiesMaxProbes;                    // "tw.Voxel.StampTies.MaxProbes"
extern TAutoConsoleVariable<float> StampTiesProbeHalfExtentCm;            // "tw.Voxel.StampTies.ProbeHalfExtentCm"
extern TAutoConsoleVariable<float> StampTiesProbeSpacingCm;               // "tw.Voxel.StampTies.ProbeSpacingCm"
extern TAutoConsoleVariable<FString> StampTiesDumpLabels;                 // "tw.Voxel.StampTies.DumpLabels"
}
