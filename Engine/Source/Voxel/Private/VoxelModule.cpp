/*
 * Defines the voxel log category, the console variables that hold back new voxel states or pin the
 * view worlds build around, and the module's default entry point.
 */
#include "Modules/ModuleManager.h"
#include "VoxelLog.h"

DEFINE_LOG_CATEGORY(LogVoxel);

TAutoConsoleVariable<int32> CVarVoxelHoldNewStates(
    TEXT("voxel.HoldNewStates"), 0,
    TEXT("1 = voxel worlds start no new state (mesh, collision, navigation) and pause the one being built; the layers still follow edits."),
    ECVF_Default);

TAutoConsoleVariable<int32> CVarVoxelFreezeCamera(
    TEXT("voxel.FreezeCamera"), 0, TEXT("1 = voxel worlds keep building around the view they last saw."), ECVF_Default);

IMPLEMENT_MODULE(FDefaultModuleImpl, Voxel)
